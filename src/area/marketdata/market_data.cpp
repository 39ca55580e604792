// The market reading of the current area: the views of the area record that
// the market routines take, and the steps in their order.
#include "area/marketdata/market_data.hpp"

#include "area/profiles/profile_lookup.hpp"
#include "h5/read/h5_read_file.hpp"
#include "market/contracts/contract_limits.hpp"
#include "market/contracts/contract_profiles.hpp"
#include "market/contracts/partial_loads.hpp"
#include "market/contracts/price_series_list.hpp"
#include "market/pricedep/intervals.hpp"
#include "market/pricedep/reader.hpp"
#include "market/residual/residual_files.hpp"
#include "market/steps/price_steps.hpp"
#include "market/steps/weekly_pattern.hpp"
#include "util/calendar/calendar.hpp"
#include "util/files/files.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace vardolin {

namespace {

// Width of the residual-volume file name in the data set.
constexpr std::size_t kRestvolumnavnLengde = 255;

bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// Closes the series file of the partial loads and preference steps when the
// reading leaves, whichever way it leaves.
struct Tidsseriefillukker {
  Tidsseriefillukker() = default;
  Tidsseriefillukker(const Tidsseriefillukker&) = delete;
  Tidsseriefillukker& operator=(const Tidsseriefillukker&) = delete;
  ~Tidsseriefillukker() { h5r_close_file(tidsseriefil()); }
};

// The area's contracts 1..AntallDellaster (never more than the list holds).
std::span<Avtale> avtaler_av(Omraade& area) {
  const std::size_t n =
      std::min(static_cast<std::size_t>(std::max(area.AntallDellaster, 0)), area.Dellaster.size());
  return {area.Dellaster.data(), n};
}

// The base weekly limit set made from the area's weekly restrictions when
// the area has none yet: upper and lower limit from the highest and lowest
// reservoir (weeks 0..N), the weekly maximum from the highest production
// and the fourth component viewing the lowest production (weeks 1..N).
// Arrays the restrictions do not hold at full length are zeros.
void sikre_basisgrenser(Omraade& area) {
  const std::int32_t N = std::max(area.Uker, 0);
  const auto fit = [](const std::vector<float>* src, std::int32_t n) {
    std::vector<float> v(static_cast<std::size_t>(n), 0.0F);
    if (src != nullptr && src->size() >= v.size()) std::copy_n(src->begin(), v.size(), v.begin());
    return v;
  };
  const Ukerestriksjoner* r = area.Restriksjoner.get();
  const bool fits = area.Basisgrenser && area.Basisgrenser->Ovre.size() == static_cast<std::size_t>(N + 1) &&
                    area.Basisgrenser->Nedre.size() == static_cast<std::size_t>(N + 1) &&
                    area.Basisgrenser->Ukemaks.size() == static_cast<std::size_t>(N);
  if (!fits) {
    auto b = std::make_unique<Ukegrenser>();
    b->Ovre = fit(r ? &r->MaksMagasin : nullptr, N + 1);
    b->Nedre = fit(r ? &r->MinMagasin : nullptr, N + 1);
    b->Ukemaks = fit(r ? &r->MaksProduksjon : nullptr, N);
    if (r != nullptr && r->MinProduksjon.size() >= static_cast<std::size_t>(N))
      b->Fjerde = std::span<const float>(r->MinProduksjon.data(), static_cast<std::size_t>(N));
    area.Basisgrenser = std::move(b);
  }
  area.Grensesett.Basis = area.Basisgrenser.get();
  if (area.Grensesett.Gjeldende == nullptr) area.Grensesett.Gjeldende = area.Grensesett.Basis;
}

// The residual-volume file of the area: the bare name of its area file with
// the extension "RVOL", in the working folder.
std::string restvolumfilnavn(const Omraadedata& data, std::int32_t omraade) {
  std::string navn = static_cast<std::size_t>(omraade) <= data.Omraadenavn.size()
                         ? data.Omraadenavn[static_cast<std::size_t>(omraade - 1)]
                         : std::string();
  std::string katalog;
  std::string ext;
  SPLIT_FILENAME(navn, katalog, ext);
  BUILD_FILENAME(navn, "", "RVOL");
  if (navn.size() > kRestvolumnavnLengde) navn.resize(kRestvolumnavnLengde);
  return navn;
}

// The data set's price series as weekly means (weeks JSTART..JSLUTT).
std::vector<Ukeprisvisning> ukepriser(const Prisrekkeliste& liste) {
  std::vector<Ukeprisvisning> v;
  for (std::int32_t i = 1; i <= liste.Antall && static_cast<std::size_t>(i) <= liste.Rekker.size(); ++i) {
    const PrisRekke& r = liste.rekke(i);
    Ukeprisvisning u;
    u.forste = r.JSTART;
    u.siste = r.JSLUTT;
    if (r.JSTART >= 1 && r.JSLUTT >= r.JSTART && r.UkeM.size() >= static_cast<std::size_t>(r.JSLUTT))
      u.verdier = std::span<const float>(r.UkeM.data() + (r.JSTART - 1), static_cast<std::size_t>(r.JSLUTT - r.JSTART + 1));
    else
      u.siste = u.forste - 1;  // no weeks
    v.push_back(u);
  }
  return v;
}

}  // namespace

Profilfinner profilfinner(const Profilarkiv* arkiv) {
  return [arkiv](std::string_view navn, std::int32_t& kolonner, std::int32_t& deler, PArray<float, 2>& verdier,
                 PArray<std::int32_t, 1>& etiketter) {
    if (arkiv == nullptr) return 1;
    bool lang = false;
    return FinnProfil(*arkiv, navn, kolonner, deler, verdier, etiketter, lang);
  };
}

Ukeprofiloppslag ukeprofiloppslag(const Profilarkiv* lastarkiv) {
  return [lastarkiv](std::string_view navn, std::int32_t /*aar*/, std::int32_t& opplosning, std::int32_t& aar_funnet,
                     std::vector<float>& verdier) {
    if (lastarkiv == nullptr) return 1;
    std::int32_t kolonner = 0;
    std::int32_t deler = 0;
    PArray<float, 2> tabell;
    PArray<std::int32_t, 1> etiketter;
    bool lang = false;
    if (const int s = FinnProfil(*lastarkiv, navn, kolonner, deler, tabell, etiketter, lang); s != 0) return s;
    opplosning = kolonner;
    aar_funnet = deler;
    verdier.clear();
    if (kolonner == 52 && tabell.has_storage() && tabell.extent(1) >= kolonner && tabell.extent(2) >= deler)
      for (std::int32_t d = 1; d <= deler; ++d)
        for (std::int32_t k = 1; k <= kolonner; ++k) verdier.push_back(tabell(k, d));
    return 0;
  };
}

namespace {

// Market data that cannot be read: a console line and an error naming what
// is missing; status 1.
int markedsdata_feil(const std::string& hva) {
  const std::string tekst = "Market data: " + hva;
  console_write_line(" " + tekst);
  trace_add_error(kMarkedsdataFeilkode, tekst);
  return 1;
}

}  // namespace

int LesMarkedsdata(Omraadedata& data, Trinndata& trinn, std::int32_t forste_uke, std::int32_t siste_uke,
                   std::int32_t omraade, std::optional<std::int32_t> restvolumbryter) {
  if (omraade < 1 || static_cast<std::size_t>(omraade) > data.Omraader.size() || !data.Objektkoder ||
      !data.Definisjon) {
    return markedsdata_feil("area " + std::to_string(omraade) + " of " + std::to_string(data.Omraader.size()) +
                            (data.Objektkoder ? "" : ", no category table") +
                            (data.Definisjon ? "" : ", no load-period definition"));
  }
  const Tidsseriefillukker lukker;
  Omraade& area = data.omraade(omraade);
  const Kategoritabell& kategorier = *data.Objektkoder;
  const Profilarkiv* lastarkiv = data.Profiler ? data.Profiler->Lastarkiv.get() : nullptr;
  const Profilarkiv* effektarkiv = data.Profiler ? data.Profiler->Effektarkiv.get() : nullptr;
  const Brenselarkiv tomt_brensel;
  const Brenselarkiv& brensel = data.Brensel ? *data.Brensel : tomt_brensel;

  // 1. The category table and the objects read from the area data.
  trinn.Kategorier = &kategorier;
  area.Objekter.Antall = area.Objekter.AntallLest;
  area.AntallObjekter = area.Objekter.Antall;

  // 2. The price series of the area and of its objects.
  if (data.Prisrekker.Antall == 0) {
    Prisrekkekrav krav;
    krav.Startaar = data.Startaar;
    krav.Aar = data.Aar;
    krav.Startuke = data.VannverdiStartuke;
    krav.Sluttuke = data.VannverdiSluttuke;
    krav.Timer = data.TimerPerLastperiode;
    Prisrekkeomraade po;
    po.Uker = area.Uker;
    po.Timer = area.TimerPerLastperiode;
    po.Prisserienavn = area.Prisserienavn;
    po.Prisserieindeks = area.Prisserieindeks;
    po.Objekter = &area.Objekter;
    const int s = InkluderPrisrekker(data.Prisrekker, krav, po, kategorier);
    area.Prisserieindeks = po.Prisserieindeks;
    if (s != 0) return s;
  }

  // 3. The area's own price series for the residual volumes and profiles.
  Avtaleprisvisning pris;
  if (!blank(area.Prisserienavn)) {
    const std::int32_t i = std::max(area.Prisserieindeks, 1);
    if (i > data.Prisrekker.Antall || static_cast<std::size_t>(i) > data.Prisrekker.Rekker.size()) {
      return markedsdata_feil("the price series " + std::string(trimmed(area.Prisserienavn)) + " of area " +
                              std::to_string(omraade) + " has index " + std::to_string(i) + " in a list of " +
                              std::to_string(data.Prisrekker.Antall) + " series");
    }
    const PrisRekke& r = data.Prisrekker.rekke(i);
    pris.W1 = r.JSTART;
    pris.W2 = r.JSLUTT;
    pris.Priser = &r.Prisavsn;
  }

  // 4. The two load-period x week matrices.
  const std::int32_t nLP = std::max(data.AntallLastperioder, 0);
  const std::size_t celler = static_cast<std::size_t>(nLP) * static_cast<std::size_t>(std::max(area.Uker, 0));
  area.Avtalematrise1.assign(celler, 0.0F);
  area.Avtalematrise2.assign(celler, 0.0F);

  // 5. Weekly limits of the flexible contracts.
  const std::span<Avtale> avtaler = avtaler_av(area);
  sikre_basisgrenser(area);
  if (const int s = BeregnAvtalegrenser(data.AntallOmraader, area.Uker, avtaler, area.Grensesett, area.Avtalevolumer);
      s != 0)
    return s;

  // 6. Given residual volumes and the current periods.
  const std::int32_t bryter = restvolumbryter.value_or(0);
  if (bryter == 0) {
    data.Restvolumfilnavn = restvolumfilnavn(data, omraade);
    std::string filstatus(3, ' ');
    LesRestvolumfil(data.Restvolumfilnavn, avtaler, filstatus);
  } else if (bryter > 0 && !avtaler.empty()) {
    if (const int s = LesRestvolum(avtaler); s != 0) return s;
  }
  area.Restvolumuke = forste_uke;
  FinnGjeldendePeriode(avtaler, forste_uke);

  // 7. Residual volumes of the current periods.
  Restvolumgrunnlag grunnlag;
  grunnlag.lastperioder = nLP;
  grunnlag.timer = data.TimerPerLastperiode;
  grunnlag.uker = area.Uker;
  grunnlag.forste_uke = forste_uke;
  grunnlag.ukeprofil = ukeprofiloppslag(lastarkiv);
  grunnlag.prisstart = pris.W1;
  grunnlag.prisslutt = pris.W2;
  grunnlag.priser = pris.Priser;
  if (const int s = BeregnRestvolumer(grunnlag, avtaler); s != 0) return s;

  // 8. Load periods of the partial loads.
  area.DellastAvsnitt = area.AntallLastperioder;

  // 9. The contracts' load-period profiles and partial loads.
  Profiloppslag profiler;
  profiler.Last = profilfinner(lastarkiv);
  profiler.Effekt = profilfinner(effektarkiv);
  profiler.Effektarkivnavn = data.Effektprofilnavn;
  Avtaleprofilomraade ap;
  ap.Avtaler = avtaler;
  ap.Navn = area.Navn;
  ap.Profiler = &area.Avtaleprofiler;
  ap.Matrise1 = area.Avtalematrise1;
  ap.Matrise2 = area.Avtalematrise2;
  if (const int s = BeregnAvtaleprofiler(area.Uker, *data.Definisjon, forste_uke, siste_uke, pris, 1, "", ap, profiler);
      s != 0)
    return s;

  // 10-12. Price-step, weekly-pattern and flood-power objects.
  const float prosentopplosning = data.Dellastparam ? data.Dellastparam->Reell1 : Dellastparametre{}.Reell1;
  const float prisopplosning = data.Dellastparam ? data.Dellastparam->Reell2 : Dellastparametre{}.Reell2;
  if (const int s = LagDellastPristrinn(area.Objekter, avtaler, area.Heltall400, kategorier, prosentopplosning,
                                        prisopplosning, CAL_WEEKS());
      s != 0)
    return s;
  if (const int s = LagUkemonsterobjekter(area.Objekter, avtaler, area.Heltall900, kategorier, CAL_WEEKS()); s != 0)
    return s;
  if (const int s = LeggTilFlomkraft(area.Objekter, kategorier); s != 0) return s;
  area.AntallObjekter = area.Objekter.Antall;

  // 13. The intervals of the price-dependent market.
  Intervallomraade io;
  io.U = area.Uker;
  io.Y = area.Aar;
  io.objekter = std::span<const Markedsobjekt>(area.Objekter.Objekter.data(),
                                               static_cast<std::size_t>(std::max(area.Objekter.Antall, 0)));
  io.avtaler = avtaler;
  if (const int s = BeregnINTNR(io, kategorier, profiler.Last, brensel, trinn.NPRE, trinn.INTNR); s != 0) return s;

  // 14. The price-dependent market.
  const std::vector<Ukeprisvisning> serier = ukepriser(data.Prisrekker);
  Markedsdatasett ds;
  ds.AntallOmraader = data.AntallOmraader;
  ds.prisavsnitt = data.Definisjon.get();
  ds.kategorier = &kategorier;
  ds.profiler = profiler;
  ds.brensel = &brensel;
  ds.prisrekker = serier;
  Markedsomraade mo;
  mo.Markert = area.ObjektMarkert;
  mo.Navn = area.Navn;
  mo.objekter = &area.Objekter;
  mo.avtaler = avtaler;
  mo.Prisrekkeindeks = area.Prisserieindeks;
  Trinnarbeid arbeid;
  return LesPrisavhengigMarked(ds, mo, area.Uker, trinn, arbeid);
  // 15. The series file is closed by `lukker`.
}

}  // namespace vardolin
