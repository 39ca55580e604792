// The fit driver of the inflow model and the series it reads.
#include "inflow/fit/fit.hpp"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <system_error>

#include "hydro/input/hydro_input.hpp"
#include "inflow/components/components.hpp"
#include "inflow/modelfile/model_file.hpp"
#include "inflow/noise/residual_noise.hpp"
#include "inflow/parameters/inflow_parameters.hpp"
#include "inflow/random/uniform.hpp"
#include "inflow/regression/regression.hpp"
#include "inflow/residualfile/residual_file.hpp"
#include "inflow/simulation/simulation.hpp"
#include "inflow/statistics/statistics.hpp"
#include "series/catalog/tidsserie.hpp"
#include "series/periods/prisavsnitt.hpp"
#include "series/week/week_values.hpp"
#include "util/files/files.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

// Fits the weekly inflow model to historical series and writes its result files. Serieutvalg finds
// which listed series are in use and their table rows, Modellserier turns that into the ordered
// row list, and HentHistoriskeTilsig reads the inflows. InitTilsigsmodell drives the rest:
// seasons, standardisation, a lag-1 fit per season, discrete noise from the residuals, the model
// file, the residual noise and optional control simulations. The steps share arrays sized by NSER,
// NUKE and NY, and those by season are addressed through Sesongstart, so the season division must
// be settled before any fitting. A step that returns failure ends the fit there.
constexpr std::int32_t kIP = 1;
constexpr std::int32_t kUker52 = 52;
constexpr const char* kParameterfil = "orvandel.CPAR";
constexpr const char* kStdParameterfil = "Std_orvandel.CPAR";

void say(std::string_view line) { (void)write_line(6, line); }

// Closes the fit report on every way out of the fit.
struct ReportGuard {
  // The closing status is dropped, since a destructor has no way to return it.
  ~ReportGuard() { (void)LukkTilsigsrapport(); }
};

// One control-simulation report: written under a temporary name and put in
// place when the simulation has closed it.
void simulate_to(const char* name, const PArray<double, 3>& noise, std::int32_t NUKE, std::int32_t NY,
                 std::int32_t NSER, std::int32_t NSTOY, const PArray<double, 2>& mean, const PArray<double, 2>& sd,
                 const PArray<double, 2>& lagg, const PArray<double, 2>& weights, std::int32_t NSESONG,
                 const PArray<std::int32_t, 1>& ses_merke, std::int32_t naarsim) {
  // Writing under another name keeps an earlier report with the final name intact until the new
  // one is complete.
  const std::string temp = std::string(name) + ".tmp";
  const int unit = FREE_UNIT();
  // A report that cannot be opened costs only a console message. The function returns nothing, so
  // the fit itself still succeeds.
  if (opeseq_rw(unit, temp, "REPLACE") != 0) {
    say(std::string(" Feil ved aapning av fil ") + name);
    return;
  }
  (void)simuler_tilsig(noise, NUKE, NY, NSER, NSTOY, mean, sd, lagg, weights, NSESONG, ses_merke, naarsim, unit);
  std::error_code ec;
  // Put in place only while the temporary file is the one written here.
  if (place_finished_file(temp, name) != 0) ec = std::make_error_code(std::errc::io_error);
  if (ec) {
    // Runs only when the move into place failed, so that no half-finished temporary file is left
    // behind.
    remove_own_file(os_path(temp));
    say(std::string(" Feil ved skriving av fil ") + name);
  }
}

}  // namespace

// Works on the list entries by position: i_bruk and katalograd run in parallel, one element per
// entry, and a row of 0 means that none was found.
Tilsigsserieutvalg Serieutvalg(const Hydroinndata& set) {
  Tilsigsserieutvalg u;
  u.NSERALLE = set.oppsett(kOppsettSerierAlle);
  u.NSER = set.oppsett(kOppsettTilsigsserier);
  u.NY = set.oppsett(kOppsettAntAar);
  u.forste_aar = set.oppsett(kOppsettForsteAar);
  // The smaller of the stated count and the names actually held, so the loops below stay within
  // Listenavn. A negative count ends as empty lists.
  const std::int32_t lists =
      std::min<std::int32_t>(set.AntListeserier, static_cast<std::int32_t>(set.Listenavn.size()));
  u.i_bruk.assign(static_cast<std::size_t>(std::max(lists, 0)), false);
  u.katalograd.assign(static_cast<std::size_t>(std::max(lists, 0)), 0);
  for (std::int32_t g = 1; g <= lists; ++g) {
    // Entries beyond the stored marks, or all of them when the array has no storage, keep the
    // value false and count as not in use.
    if (set.SerieIBruk.has_storage() && g <= set.SerieIBruk.upper(1)) {
      u.i_bruk[static_cast<std::size_t>(g - 1)] = from_logical(set.SerieIBruk(g));
    }
  }
  // A name may stand in the lists of several watercourses. The lists follow
  // each other in watercourse order, and a list entry is marked in use only
  // when an inflow link of its own watercourse names it: the k-th marked
  // entry of a name belongs to the k-th watercourse (by number) whose inflow
  // links name it.
  for (std::int32_t g = 1; g <= lists; ++g) {
    if (!u.i_bruk[static_cast<std::size_t>(g - 1)]) continue;
    const std::string_view name = trimmed(set.Listenavn[static_cast<std::size_t>(g - 1)]);
    // If a name is marked at entries 2 and 7, they get ranks 0 and 1. With links in watercourses 3
    // and 5, entry 2 takes the row of watercourse 3 and entry 7 that of watercourse 5.
    std::int32_t rank = 0;  // marked entries of the name before g
    for (std::int32_t h = 1; h < g; ++h) {
      const auto hi = static_cast<std::size_t>(h - 1);
      if (u.i_bruk[hi] && trimmed(set.Listenavn[hi]) == name) ++rank;
    }
    // The map must be an ordered one: walking it by ascending key is what makes the rank below
    // mean the watercourse number order.
    std::map<std::int32_t, std::int32_t> row_of_watercourse;  // watercourse -> row (-1: two rows)
    for (std::int32_t m = 1; m <= set.AntModulerTotalt; ++m) {
      for (const int s : {kSlotRegulert, kSlotUregulert}) {
        const SerieRef& ref = set.kobling(m).slot(s);
        // Links without a row are passed over, so a watercourse whose links to the name all lack
        // one takes no place in the ranking.
        if (ref.Rad <= 0 || trimmed(ref.Navn) != name) continue;
        // emplace keeps the first row found for a watercourse. The same row again changes nothing,
        // while a different one marks the watercourse as ambiguous with -1, and no later link can
        // undo that because valid rows are positive.
        const auto [it, fresh] = row_of_watercourse.emplace(ref.Nokkel, ref.Rad);
        if (!fresh && it->second != ref.Rad) it->second = -1;
      }
    }
    // More marked entries than watercourses leaves the surplus at row 0. The test also keeps the
    // step below from running past the end of the map.
    if (rank >= static_cast<std::int32_t>(row_of_watercourse.size())) continue;
    const std::int32_t row = std::next(row_of_watercourse.begin(), rank)->second;
    // An ambiguous -1 becomes 0, which Modellserier reports as a missing row rather than choosing
    // one of the two.
    u.katalograd[static_cast<std::size_t>(g - 1)] = std::max(row, 0);
  }
  return u;
}

// The order of rader is the list order, and it becomes the series number 1 to NSER in every array
// of the fit. After a failure rader may hold the rows found so far.
int Modellserier(const Tilsigsserieutvalg& utvalg, std::vector<std::int32_t>& rader) {
  rader.clear();
  for (std::size_t g = 0; g < utvalg.i_bruk.size(); ++g) {
    if (!utvalg.i_bruk[g]) continue;
    // A shorter katalograd counts as row 0, which the range test then refuses.
    const std::int32_t row = g < utvalg.katalograd.size() ? utvalg.katalograd[g] : 0;
    if (row < 1 || row > utvalg.NSERALLE) {
      say(" Tilsigsserie " + std::to_string(g + 1) + " i bruk mangler rad i serietabellen");
      return 1;
    }
    rader.push_back(row);
  }
  // The driver sizes its arrays by NSER while the inflows are read by the length of rader, so the
  // two must agree before either is used.
  if (static_cast<std::int32_t>(rader.size()) != utvalg.NSER) {
    say(" Feil antall tilsigsserier i bruk: " + std::to_string(rader.size()) + " merket, " +
        std::to_string(utvalg.NSER) + " oppgitt");
    return 1;
  }
  return 0;
}

// Fills Tilsigsdata by week, year and series, with k following the order of rader. On failure the
// array is allocated but only partly filled.
int HentHistoriskeTilsig(std::int32_t NUKE, std::int32_t NY, const std::vector<std::int32_t>& rader,
                         PArray<double, 3>& Tilsigsdata, std::vector<std::string>& navn) {
  const auto nser = static_cast<std::int32_t>(rader.size());
  Tilsigsdata.allocate_extents({NUKE, NY, nser});
  navn.assign(rader.size(), std::string(40, ' '));
  Seriekatalog& table = Tidsserietabell();
  const Prisavsnitt week = make_whole_week_definition();
  double value[1] = {0.0};
  for (std::int32_t k = 1; k <= nser; ++k) {
    const std::int32_t row = rader[static_cast<std::size_t>(k - 1)];
    // Tests the row and the number of years together, before the first table access, so all NY
    // columns read below exist.
    if (row < 1 || row > table.stored_rows || NY > table.stored_columns) {
      say(" Tilsigsserie med rad " + std::to_string(row) + " finnes ikke i serietabellen");
      return 1;
    }
    // The name is taken from the first year's entry and set to exactly 40 characters.
    navn[static_cast<std::size_t>(k - 1)] = fixed_width(table(row, 1).Navn, 40);
    for (std::int32_t y = 1; y <= NY; ++y) {
      const Tidsserie& series = table(row, y);
      for (std::int32_t w = 1; w <= NUKE; ++w) {
        // The first week that cannot be read ends the whole reading with its status; the driver
        // answers any such status with 1.
        const int status = TrekkUtUke(value, series, w, week, false, true);
        if (status != 0) return status;
        Tilsigsdata(w, y, k) = value[0];
      }
    }
  }
  return 0;
}

int InitTilsigsmodell(bool analyse, bool startuke_sesong, std::int32_t NUKE, std::int32_t startuke, bool variant,
                      const Hydroinndata& set) {
  // The selection is a temporary, which lives until the called overload has returned, so passing
  // it by reference is enough.
  return InitTilsigsmodell(analyse, startuke_sesong, NUKE, startuke, variant, Serieutvalg(set));
}

int InitTilsigsmodell(bool analyse, bool startuke_sesong, std::int32_t NUKE, std::int32_t startuke, bool variant,
                      const Tilsigsserieutvalg& utvalg) {
  // 1. The generator from its start state: the same data give the same files.
  // No failure of this fit may leave the residual noise of an earlier one.
  reset_uniform();
  std::error_code ec;
  // The error code form does not throw, and its result is ignored: a file that is not there is no
  // reason to stop.
  std::filesystem::remove(os_path(std::string(kResidualfil)), ec);
  PArray<std::int32_t, 1> Nullsesong;
  // NUKE is not tested until further down, so at least one element is allocated here.
  Nullsesong.allocate_extents({std::max(NUKE, 1)});

  // 2. The series of the model and the fit's season and coefficient arrays.
  std::vector<std::int32_t> rader;
  if (Modellserier(utvalg, rader) != 0) return 1;
  const std::int32_t NSER = utvalg.NSER;
  const std::int32_t NY = utvalg.NY;
  if (NSER < 1 || NUKE < 1 || NY < 1) {
    say(" Ingen tilsigsserier, uker eller aar aa tilpasse modellen til");
    return 1;
  }
  // Rows in one season's coefficient column; with 3 series it is 19.
  const std::int32_t blokk = NSER * NSER + 10;
  PArray<std::int32_t, 1> NRSTKOM;
  NRSTKOM.allocate_extents({std::max(NSER, 3)});
  PArray<double, 2> Laggkoeffisienter;
  // Dimensioned by NUKE because the number of seasons is unknown until the parameters are read.
  // NUKE is also the highest number accepted below.
  Laggkoeffisienter.allocate_extents({blokk, NUKE});
  PArray<double, 3> Residualkovarians;
  Residualkovarians.allocate_extents({NSER, NSER, NUKE});
  PArray<std::int32_t, 1> Sesongslutt;
  // Starts at index 0, since element 0 is kept beside the season ends 1 to NUKE and gets its own
  // default further down.
  Sesongslutt.allocate_bounds({0}, {NUKE});

  // 3. Parameters.
  std::int32_t NPRBRUK = 0;
  std::int32_t NSESONG = 0;
  Simuleringslinje sim{};
  int open_status = 0;
  if (LesTilsigsparametre(kParameterfil, kStdParameterfil, NSER, NPRBRUK, NRSTKOM, Sesongslutt, NSESONG, Nullsesong,
                          sim, open_status) != 0) {
    return 1;
  }
  // There are no more components than series, and pk_analyse refuses a larger number. A request
  // for 5 with 3 series becomes 3.
  NPRBRUK = std::min(NPRBRUK, NSER);
  const std::int32_t naarsim = sim[0];
  const std::int32_t IKLIPP = sim[2];

  // 4. Seasons split at the start week.
  std::int32_t startsesong = 0;
  if (startuke_sesong) {
    if (NUKE < 3) {
      say(" Sesonger fra startuke krever minst 3 uker");
      return 1;
    }
    // Comes before the season checks and the addresses, so that both work on the division as it
    // stands after the start week is taken into account.
    SesongerFraStartuke(NUKE, NSESONG, Sesongslutt, startuke, startsesong);
  }

  // 5. Season checks against the data year.
  if (NSESONG > NUKE) {
    say("");
    say(" Antall sesonger litt i overkant : " + format_i(NSESONG, 5));
    say(" Max er : " + format_i(NUKE, 5));
    return 1;
  }
  if (Sesongslutt(NSESONG) > NUKE) {
    say("");
    say(" Sesonginndelining inkonsistent med system data: ");
    say("Slutt data uke" + format_i(NUKE, 4) + ". Slutt siste sesong uke" + format_i(Sesongslutt(NSESONG), 4));
    say("De ma vere like.");
    return 1;
  }

  // 6. Defaults of the bounds.
  if (NSESONG == 1 && Sesongslutt(1) == 0) Sesongslutt(1) = NUKE;
  if (Sesongslutt(0) == 0) Sesongslutt(0) = 1;

  // 7. The season of every week of every year.
  PArray<std::int32_t, 1> ses_merke;
  ses_merke.allocate_extents({NUKE * NY});
  PArray<std::int32_t, 1> Sesongstart;
  // One element more than there are seasons, so that the size of season s is Sesongstart(s + 1) -
  // Sesongstart(s), also for the last one. Starts of 1, 391 and 1561 give 390 and 1170 vectors.
  Sesongstart.allocate_extents({NSESONG + 1});
  Sesongadresser(Sesongslutt, NSESONG, ses_merke, kIP, NUKE, kUker52, NY, Sesongstart);

  // 8. The fit report.
  int report_unit = 0;
  (void)AapneTilsigsrapport(analyse, report_unit);
  // Declared right after the opening, so every return from here on closes the report, while the
  // earlier returns have none to close.
  const ReportGuard report_guard;

  // 9.-11. Work arrays and the historical inflows.
  std::vector<double> work(static_cast<std::size_t>(NY));
  const std::vector<std::int32_t> koder(static_cast<std::size_t>(NSER), 1);
  PArray<double, 3> Tilsigsdata;
  std::vector<std::string> navn;
  if (HentHistoriskeTilsig(NUKE, NY, rader, Tilsigsdata, navn) != 0) return 1;
  PArray<double, 2> Aarssum;
  Aarssum.allocate_extents({NY, NSER});

  // 12. Annual statistics.
  if (TILSTAT(Tilsigsdata, NUKE, NY, NSER, Aarssum, work, navn, report_unit) != 0) return 1;

  // 13. Standardisation.
  PArray<double, 3> Standardtilsig;
  Standardtilsig.allocate_extents({NUKE, NY, NSER});
  PArray<double, 2> UkeMiddel;
  UkeMiddel.allocate_extents({NUKE, NSER});
  PArray<double, 2> UkeStavv;
  UkeStavv.allocate_extents({NUKE, NSER});
  // The weekly means and deviations set here are needed long after the fit: the model file, the
  // residual noise and both simulations use them as well.
  StandardiserSerier(NSER, Tilsigsdata, UkeMiddel, UkeStavv, Standardtilsig, NUKE, NY, work);

  // 14. The lag-1 fit of every season; residuals kept in season order.
  const std::int32_t steps = NUKE * NY;
  PArray<double, 2> Residualmatrise;
  Residualmatrise.allocate_extents({steps, NSER});
  PArray<double, 2> Residualer;  // (NSER, steps): the transposed copy
  // With the series as first index the NSER values of one vector lie side by side, which is the
  // layout pk_analyse expects from its span.
  Residualer.allocate_extents({NSER, steps});
  for (std::int32_t s = 1; s <= NSESONG; ++s) {
    if (report_unit > 0) {
      (void)write_line(report_unit, "");
      (void)write_line(report_unit, "  ------- Start modelltilpassing sesong " + format_i(s, 3) + "  -------");
      (void)write_line(report_unit, "");
    }
    // Replaces whatever the parameter file gave for this season, and must be done before tilpass
    // receives the value.
    if (startuke_sesong && s == startsesong) Nullsesong(s) = -1;
    // Clears the whole column first, so that entries the fit does not set are 0.
    for (std::int32_t e = 1; e <= blokk; ++e) Laggkoeffisienter(e, s) = 0.0;
    (void)tilpass(NSER, Standardtilsig, kIP, NUKE, NY, Residualkovarians, Residualmatrise, Laggkoeffisienter,
                  Nullsesong(s), ses_merke, s, report_unit);
    const std::int32_t first = Sesongstart(s);
    const std::int32_t n = Sesongstart(s + 1) - first;
    // Residualmatrise starts again at row 1 for each season, so its rows must be saved before the
    // next fit. Row 1 of a season that starts at 391 goes to column 391.
    for (std::int32_t i = 1; i <= n; ++i) {
      for (std::int32_t j = 1; j <= NSER; ++j) Residualer(j, first + i - 1) = Residualmatrise(i, j);
    }
  }

  // 15.-17. Noise alternatives of every season.
  Standardtilsig.release();
  PArray<std::int32_t, 2> Kombinasjonsindeks;
  Kombinasjonsindeks.allocate_extents({kMaksStoyalternativ, NSER});
  PArray<double, 2> Komponentverdier;
  Komponentverdier.allocate_extents({kMaksKomponentverdier, NSER});
  PArray<double, 3> StoyAlternativ;
  StoyAlternativ.allocate_extents({kMaksStoyalternativ, NSER, NSESONG});
  PArray<double, 2> StoySannsynlighet;
  StoySannsynlighet.allocate_extents({kMaksStoyalternativ, NSESONG});
  PArray<double, 2> alternativer;
  alternativer.allocate_extents({kMaksStoyalternativ, NSER});
  PArray<double, 1> sannsynlighet;
  sannsynlighet.allocate_extents({kMaksStoyalternativ});
  // One number serves all seasons: it depends only on NRSTKOM and NPRBRUK, which are the same in
  // every round, so the model file can take a single NSTOY.
  std::int32_t NSTOY = 0;
  for (std::int32_t s = 1; s <= NSESONG; ++s) {
    if (report_unit > 0) {
      (void)write_line(report_unit, "");
      (void)write_line(report_unit, "");
      (void)write_line(report_unit, "  ------- Start prinsipalkomponentanalyse --------");
      (void)write_line(report_unit, "  ------- og diskretisering av stoy, sesong" + format_i(s, 3) + " ---");
      (void)write_line(report_unit, "");
    }
    const std::int32_t first = Sesongstart(s);
    const std::int32_t n = Sesongstart(s + 1) - first;
    // A season holds its weeks once for each year, so 390 vectors over 30 years are 13 weeks. An
    // empty season gives 0 and is refused by pk_analyse.
    const std::int32_t uker = n / NY;
    // Skips the vectors of earlier seasons: with first = 391 and 4 series the span starts at
    // element 1560. Without max, a negative n would turn into a huge unsigned length.
    const std::span<const double> season_residuals =
        Residualer.span().subspan(static_cast<std::size_t>(first - 1) * static_cast<std::size_t>(NSER),
                                  static_cast<std::size_t>(std::max(n, 0)) * static_cast<std::size_t>(NSER));
    // The two buffers are reused for every season, and clearing them keeps values of the season
    // before out of the rows that pk_analyse does not write.
    for (auto& v : alternativer) v = 0.0;
    for (auto& v : sannsynlighet) v = 0.0;
    if (pk_analyse(report_unit, season_residuals, NY, uker, NSER, NRSTKOM, NPRBRUK, Komponentverdier, alternativer,
                   NSTOY, Kombinasjonsindeks, sannsynlighet) != 0) {
      return 1;
    }
    // Only the rows in use are copied. They are in series space by now, so j counts series and no
    // longer components.
    for (std::int32_t a = 1; a <= NSTOY; ++a) {
      StoySannsynlighet(a, s) = sannsynlighet(a);
      for (std::int32_t j = 1; j <= NSER; ++j) StoyAlternativ(a, j, s) = alternativer(a, j);
    }
  }
  // The value indices serve only the analysis and its report; neither the model file nor the
  // simulations take them.
  Kombinasjonsindeks.release();

  // 18. The inflow-model file.
  const int write_status = SkrivTilsigsmodell(NSER, utvalg.forste_aar, utvalg.forste_aar + NY - 1, NY, koder, navn,
                                              UkeStavv, UkeMiddel, Laggkoeffisienter, StoySannsynlighet,
                                              StoyAlternativ, NUKE, NPRBRUK, kIP, NSTOY, Sesongslutt, NSESONG, false,
                                              startuke_sesong, variant);
  // Only the lowest bit stops the fit: a status of 2 goes on, while 1 or 3 ends it.
  if ((write_status & 1) != 0) return 1;

  // 19. Weekly residual noise and residualstoy.dat.
  PArray<double, 3> Residualstoy;
  Residualstoy.allocate_extents({NSTOY, NSER, NUKE});
  PArray<double, 2> vekter;
  vekter.allocate_extents({NSTOY, NUKE});
  // Takes the same file name that was removed at the start, so a fit that ended earlier leaves no
  // residual file behind.
  if (res_lagstoy(Residualer, NSER, NUKE, NY, ses_merke, NSESONG, Sesongstart, Tilsigsdata, UkeMiddel, UkeStavv,
                  Laggkoeffisienter, Residualkovarians, IKLIPP, Residualstoy, NSTOY, kResidualfil) != 0) {
    return 1;
  }

  // 20. Control simulations.
  if (naarsim > 0) {
    // The first simulation draws on the residual noise with equal weights: with NSTOY = 60 each
    // alternative gets 1/60 in every week.
    for (auto& v : vekter) v = 1.0 / NSTOY;
    simulate_to("resmodsim.ut", Residualstoy, NUKE, NY, NSER, NSTOY, UkeMiddel, UkeStavv, Laggkoeffisienter, vekter,
                NSESONG, ses_merke, naarsim);
    // Residualstoy and vekter are now reused for the discrete alternatives, which is possible only
    // because the first simulation has finished with them.
    for (std::int32_t w = 1; w <= NUKE; ++w) {
      // Indices 1 to NUKE of ses_merke are the weeks of the first year. Only the size of the mark
      // is wanted as season number, so the sign is dropped.
      const std::int32_t k = std::abs(ses_merke(w));
      // A week without a season is skipped and keeps the residual noise and equal weights from the
      // first simulation; 0 would be no valid season index below.
      if (k == 0) {
        ListWriter line;
        line.text(" ses_merke = 0 for ").i(w);
        say(line.str());
        continue;
      }
      for (std::int32_t j = 1; j <= NSER; ++j) {
        // All weeks of a season get the same alternatives and probabilities, so the two reports
        // differ only in the noise and weights they were given.
        for (std::int32_t a = 1; a <= NSTOY; ++a) Residualstoy(a, j, w) = StoyAlternativ(a, j, k);
      }
      for (std::int32_t a = 1; a <= NSTOY; ++a) vekter(a, w) = StoySannsynlighet(a, k);
    }
    simulate_to("stmodsim.ut", Residualstoy, NUKE, NY, NSER, NSTOY, UkeMiddel, UkeStavv, Laggkoeffisienter, vekter,
                NSESONG, ses_merke, naarsim);
  }
  // The outcome of the simulations does not count here: a report that could not be written still
  // gives 0.
  return 0;
}

}  // namespace vardolin
