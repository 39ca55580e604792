// Category procedures of the price-dependent market, dispatched through the
// entries of the category table.
#include "market/pricedep/categories.hpp"

#include "config/message/message.hpp"
#include "market/pricedep/intervals.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace vardolin {

namespace {

// Fills row i of the shared price, quantity and owner tables for one market object, with the
// procedure chosen by where its category code stands in the category table. KlargjorTrinndata must
// run first, as it sizes the tables and resets the preference counter that KjorKategoriprosedyre
// raises from object to object. A step procedure sets prices, then fills or clears the work table
// Periodetabell, then distributes quantities that read it. Because that table is reused between
// objects, it has to be renewed before each quantity step. A nonzero return ends the object's
// processing.
constexpr float kFlomkraftMengde = -9999.99F;
constexpr float kRasjoneringMengde = 10000000.0F;

// The position is the category table entry less one, so the order must follow that table: entry 6
// is read from index 5 and gives Preferanse.
constexpr std::array<Kategoriprosedyre, 17> kProsedyrer{
    Kategoriprosedyre::Trinn,      Kategoriprosedyre::Trinn,      Kategoriprosedyre::Trinn,
    Kategoriprosedyre::Trinn,      Kategoriprosedyre::Trinn,      Kategoriprosedyre::Preferanse,
    Kategoriprosedyre::Preferanse, Kategoriprosedyre::Ukeprofil,  Kategoriprosedyre::Ukeprofil,
    Kategoriprosedyre::Tidsserie,  Kategoriprosedyre::Tidsserie,  Kategoriprosedyre::Preferanse,
    Kategoriprosedyre::Preferanse, Kategoriprosedyre::Tidsserie,  Kategoriprosedyre::Fast,
    Kategoriprosedyre::Trinn,      Kategoriprosedyre::Fast,
};

enum class Mangel { Pris, Mengde, Vannverdimengde };

// Returns 1 in every case, so a caller can report and leave in one statement.
int report_missing(const Markedsobjekt& o, Mangel m) {
  console_write_line("");
  console_write_line("");
  console_write_line(" Feil ved bruk av pref/trinndata");
  console_write_line("");
  console_write_line(" Trinn nr: " + format_i(o.Nummer, 4) + " Navn " + fixed_width(o.Navn, 20));
  switch (m) {
    case Mangel::Pris:
      console_write_line(" Det er ikke lagt inn noen prisbeskrivelse for dette trinnet.");
      break;
    case Mangel::Mengde:
      console_write_line(" Det er ikke lagt inn noen mengde til simulering for dette trinnet.");
      break;
    case Mangel::Vannverdimengde:
      console_write_line(" Det er ikke lagt inn noen mengde til vannverdiberegninger for dette trinnet.");
      break;
  }
  console_write_line(" Beregningene avsluttes.");
  console_write_line("");
  return 1;
}

void report_out_of_range(std::int32_t katnr) {
  console_write_line("");
  console_write_line("");
  console_write_line(" Innlesealternativ m} v{re mellom 1 og 11. KATNR = " + format_i(katnr, 3));
  Meldingspost r;
  r.code = 4000;
  r.long_texts[0] = "KATNR must be between 1 and 40";
  r.long_texts[1] = list_line("KATNR:", katnr).substr(1);
  SkrivMelding(r);
}

void clear(PArray<float, 2>& t) { std::fill(t.begin(), t.end(), 0.0F); }

// Step P: prices from the fuel, else from the price steps.
int step_price(Markedsobjekt& o, std::int32_t i, Trinndata& d, const Kategorimiljo& m) {
  std::int32_t feil = 0;
  if (!trimmed(o.Brenselnavn).empty()) {
    if (m.brensel == nullptr) return 1;
    FordelBrenselpris(o.KATNR, d.NPRE, m.NUKE, m.nAvsnitt, *m.brensel, o.Brenselnavn, o.Prosent1, o.Tilleggskostnad,
                      d.INTNR, blokk(d.Pris, i), o.Utslipp, feil);
    return feil;
  }
  // A series without steps is no price description (the area reader gives
  // every object an empty one).
  if (!o.Pris || o.Pris->Antall < 1) return report_missing(o, Mangel::Pris);
  FordelTrinnpris(o.KATNR, d.NPRE, m.NUKE, m.nAvsnitt, *o.Pris, d.INTNR, blokk(d.Pris, i), feil);
  return feil;
}

// Step K: the contract volumes of the object's contract over the intervals.
int step_contract(Markedsobjekt& o, Trinndata& d, Trinnarbeid& w, const Kategorimiljo& m, bool exclude_pattern) {
  // Cleared before any early return, so an object without a contract, or with an unknown contract
  // number, gets zeros and not the volumes of the object before it.
  clear(w.Periodetabell);
  if (o.Avtalenummer <= 0) return 0;
  for (std::size_t p = 0; p < m.avtaler.size(); ++p) {
    const Avtale& a = m.avtaler[p];
    if (a.Nummer != o.Avtalenummer) continue;
    // The index is 1-based and is stored as soon as the number matches, also when no volume
    // follows. Only the first contract with that number is used.
    o.Avtaleindeks = static_cast<std::int32_t>(p + 1);
    // With exclude_pattern set, an object of the weekly pattern category keeps the zero table even
    // though its contract was found.
    if (exclude_pattern && o.KATNR == m.kategorier->ukemonster()) return 0;
    if (m.nAvsnitt < 1 || a.Avtalematrise.empty()) return 0;  // no profile: no volume
    // The matrix holds nAvsnitt values per week, so 156 values with 3 load periods make 52 weeks.
    // The test above keeps the divisor from being zero.
    const auto weeks = static_cast<std::int32_t>(a.Avtalematrise.size() / static_cast<std::size_t>(m.nAvsnitt));
    const Intervalltabell<const float> W{a.Avtalematrise.data(), 1, m.nAvsnitt, m.nAvsnitt, weeks};
    return UkerTilIntervaller(d.NPRE, m.NUKE, m.nAvsnitt, d.INTNR, W, tabell(w.Periodetabell));
  }
  return 0;
}

// Step Q: quantities from a step series into `ut`, owners into Eier(i).
int step_quantity(Markedsobjekt& o, std::int32_t i, const Trinnserie& serie, Intervalltabell<float> ut, Trinndata& d,
                  Trinnarbeid& w, const Kategorimiljo& m) {
  Mengdeinndata in;
  in.X = i;
  in.KATNR = o.KATNR;
  in.timer = m.timer;
  // The quantity step takes Periodetabell as input, so the caller must have filled or cleared it
  // for this object.
  in.P = tabell(std::as_const(w.Periodetabell));
  // Without storage for Delgrenser the count is 0 and the label span is empty, so the two always
  // agree.
  in.nDel = w.Delgrenser.has_storage() ? w.Delgrenser.extent(1) : 0;
  in.etiketter = w.Delgrenser.has_storage() ? std::span<const std::int32_t>(w.Delgrenser.span())
                                            : std::span<const std::int32_t>();
  in.F = tabell(std::as_const(w.Faktortabell));
  in.a = o.Prosent2;
  in.R = m.R;
  in.S = m.flereomraader;
  in.H = o.Bryter2;
  std::int32_t feil = 0;
  FordelTrinnmengde(in, d.NPRE, m.NUKE, m.nAvsnitt, o.Komplement, serie, d.INTNR, *m.kategorier, ut,
                    blokk(d.Eier, i), feil);
  return feil;
}

int read_time_series(Markedsobjekt& o, std::int32_t i, Trinndata& d, const Kategorimiljo& m,
                     Intervalltabell<float>* vv) {
  // The time-series reader is supplied by the caller through the environment; without it the
  // object cannot be read and the call fails.
  if (!m.preferansetrinn) {
    console_write_line(" finner ikke trinn(TS-data): " + std::string(trimmed(o.Navn)));
    return 1;
  }
  return m.preferansetrinn(d.NPRE, m.NUKE, m.nAvsnitt, i, blokk(d.Pris, i), blokk(d.Mengde, i), blokk(d.Eier, i), o,
                           m.omraadenavn, vv);
}

}  // namespace

Kategoriprosedyre kategoriprosedyre_for_entry(int entry) {
  // Entries outside 1..17 are pulled to the nearest end, which keeps the index inside the array.
  return kProsedyrer[static_cast<std::size_t>(std::clamp(entry, 1, 17) - 1)];
}

void KlargjorTrinndata(Trinndata& data, Trinnarbeid& arbeid, std::int32_t antall_objekter, std::int32_t nAvsnitt,
                       std::int32_t antall_pref) {
  const std::int32_t n = std::max(antall_objekter, 0);
  const std::int32_t l = std::max(nAvsnitt, 0);
  // NPRE must already be set in data, because it gives the interval extent of the tables.
  const std::int32_t t = std::max(data.NPRE, 0);
  data.AntObjekter = n;
  data.AntAvsnitt = l;
  data.ObjektNr.allocate_extents({n});
  data.ObjektNavn.allocate_extents({n}, kTrinnNavnLengde);
  data.KATNR.allocate_extents({n});
  data.Avtalenr.allocate_extents({n});
  data.PrefNr.allocate_extents({n});
  data.Komplement.allocate_extents({n});
  data.Eier.allocate_extents({n, l, t});
  data.Pris.allocate_extents({n, l, t});
  data.Mengde.allocate_extents({n, l, t});
  // Without preference objects these tables are not allocated here; the Preferanse branch tests
  // for storage before it uses them.
  if (antall_pref >= 1) {
    data.MengdeVV.allocate_extents({antall_pref, l, t});
    data.Plass.allocate_extents({antall_pref, l, t});
    data.PrefFaktorA.allocate_extents({antall_pref});
    data.PrefFaktorB.allocate_extents({antall_pref});
    data.PrefKonstant.allocate_extents({antall_pref});
    data.PrefRang.allocate_extents({antall_pref});
    data.PrefObjektNr.allocate_extents({antall_pref});
    data.PrefPrisrekke.allocate_extents({antall_pref});
  }
  arbeid.Periodetabell.allocate_extents({l, t});
  // Restarting at 0 makes the first preference object get number 1.
  data.AntPref = 0;
}

int KjorKategoriprosedyre(Markedsobjekt& o, std::int32_t i, Trinndata& d, Trinnarbeid& w, const Kategorimiljo& m,
                          bool& utenfor) {
  utenfor = false;
  if (m.kategorier == nullptr) return 1;
  const Kategoritabell& kat = *m.kategorier;
  // The codes of entries 1 and 17 are the limits. A code outside them is reported but returns 0,
  // so the caller has to look at utenfor and not at the status alone.
  if (o.KATNR < kat.kode(1) || o.KATNR > kat.kode(17)) {
    report_out_of_range(o.KATNR);
    utenfor = true;
    return 0;
  }
  const int entry = kategori_entry(kat, o.KATNR);
  if (entry == 0) return 0;  // a code the table does not hold: no procedure
  switch (kategoriprosedyre_for_entry(entry)) {
    case Kategoriprosedyre::Trinn: {
      d.Avtalenr(i) = o.Avtalenummer;
      if (const int s = step_price(o, i, d, m); s != 0) return s;
      // Contract volumes must be in Periodetabell before step_quantity reads it.
      if (const int s = step_contract(o, d, w, m, true); s != 0) return s;
      if (!o.Mengde) return report_missing(o, Mangel::Mengde);
      return step_quantity(o, i, *o.Mengde, blokk(d.Mengde, i), d, w, m);
    }
    case Kategoriprosedyre::Ukeprofil: {
      if (const int s = step_price(o, i, d, m); s != 0) return s;
      if (!o.Mengde) return report_missing(o, Mangel::Mengde);
      // Here the weekly profile, not a contract, fills Periodetabell.
      if (const int s = ProfilTilIntervaller(d.NPRE, m.NUKE, m.nAvsnitt, d.INTNR, o.Ukeprofilnavn, m.lastarkiv,
                                             tabell(w.Periodetabell));
          s != 0)
        return s;
      return step_quantity(o, i, *o.Mengde, blokk(d.Mengde, i), d, w, m);
    }
    case Kategoriprosedyre::Fast: {
      if (const int s = step_price(o, i, d, m); s != 0) return s;
      // A missing quantity series is created, and an existing one is overwritten: the object is
      // left with a single step that runs to week NUKE and carries the fixed quantity.
      if (!o.Mengde) o.Mengde = std::make_unique<Trinnserie>();
      Trinnserie& q = *o.Mengde;
      q.Antall = 1;
      q.Sluttuker.assign(1, m.NUKE);
      q.Verdier.assign(1, o.KATNR == kat.flomkraft() ? kFlomkraftMengde : kRasjoneringMengde);
      // No contract or profile applies to this procedure, so what an earlier object left in the
      // table must go.
      clear(w.Periodetabell);
      return step_quantity(o, i, q, blokk(d.Mengde, i), d, w, m);
    }
    case Kategoriprosedyre::Tidsserie: {
      if (const int s = read_time_series(o, i, d, m, nullptr); s != 0) return s;
      // Only entry 14 is scaled by a contract; for the other time-series entries the values stand
      // as the reader delivered them.
      if (o.KATNR != kat.kode(14)) return 0;
      if (const int s = step_contract(o, d, w, m, false); s != 0) return s;
      // The quantity is a percentage of the contract volume: 50 with a volume of 8 becomes 50 * 8
      // / 100 = 4. If no contract is found, the volumes are zero and so are the results.
      for (std::int32_t j = 1; j <= d.NPRE; ++j)
        for (std::int32_t k = 1; k <= m.nAvsnitt; ++k)
          d.Mengde(i, k, j) = d.Mengde(i, k, j) * w.Periodetabell(k, j) / 100.0F;
      return 0;
    }
    case Kategoriprosedyre::Preferanse: {
      // Tested before the counter is raised, so p stays within the tables: with room for 3
      // preference objects the fourth call returns 1.
      if (!d.PrefRang.has_storage() || d.AntPref >= d.PrefRang.extent(1)) return 1;
      const std::int32_t p = ++d.AntPref;
      d.PrefNr(i) = p;
      // The rank rises by 0.2 per object, giving 11.3191 for p = 1 and 11.5191 for p = 2, so later
      // objects rank higher.
      d.PrefRang(p) = static_cast<float>(p) * 0.2F + 11.1191F;
      d.PrefFaktorA(p) = o.Parametre[0];
      d.PrefFaktorB(p) = o.Parametre[1];
      d.PrefKonstant(p) = o.Parametre[2];
      d.PrefObjektNr(p) = o.Nummer;
      d.PrefPrisrekke(p) = o.Prisrekkeindeks;
      std::int32_t feil = 0;
      PrisFraPrisrekker(d.NPRE, m.nAvsnitt, o.Parametre[0], o.Parametre[1], o.Parametre[2], d.OmrPrisrekke,
                        o.Prisrekkeindeks, m.prisrekker, d.INTNR, blokk(d.Pris, i), feil);
      if (o.KATNR == kat.kode(6) || o.KATNR == kat.kode(7)) {
        // The weekly table is optional and goes to MengdeVV, which is indexed by preference number
        // p, while Mengde, Pris and Eier use object number i.
        if (o.Uketabell) {
          clear(w.Periodetabell);
          if (const int s = step_quantity(o, i, *o.Uketabell, blokk(d.MengdeVV, p), d, w, m); s != 0) return s;
        }
        if (!o.Mengde) return report_missing(o, Mangel::Vannverdimengde);
        clear(w.Periodetabell);
        return step_quantity(o, i, *o.Mengde, blokk(d.Mengde, i), d, w, m);
      }
      // The remaining preference entries take their quantities from the time-series reader, which
      // also receives row p of MengdeVV.
      Intervalltabell<float> vv = blokk(d.MengdeVV, p);
      return read_time_series(o, i, d, m, &vv);
    }
  }
  return 0;
}

}  // namespace vardolin
