// The read-back of the fitted inflow model and the scenarios' standardised
// inflow states.
#include "inflow/readback/readback.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "hydro/input/hydro_input.hpp"
#include "inflow/fit/fit.hpp"
#include "inflow/model/inflow_model.hpp"
#include "inflow/modelfile/model_file.hpp"
#include "inflow/residualfile/residual_file.hpp"
#include "series/catalog/tidsserie.hpp"
#include "series/periods/prisavsnitt.hpp"
#include "series/week/week_values.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

// Rebuilds the fitted inflow model in the shared object returned by Tilsigsmodell(), checks it
// against the data set and derives the weights, switches and states that depend on it.
// LesResidualstoy runs the steps in order and stops at the first failure; near the end it calls
// ByggTilsigstilstand, which needs the order maps and weekly statistics in place. Two numberings
// run through the code: L is a row of the series table, while M, i and p are positions in the
// model. Serieposisjon leads from row to position and Posisjonserie back.
void say(std::string_view line) { (void)write_line(6, line); }

// Names compared after the shorter is padded with blanks.
bool same_name(std::string_view a, std::string_view b) { return trimmed(a) == trimmed(b); }

// The single-precision 1.0E-6 taken in 64 bits: the smallest weekly
// standard deviation that is divided by.
const double kMinsteStavv = static_cast<double>(1.0e-6F);

}  // namespace

int ByggTilsigstilstand(const Tilbakelesing& inn, const Hydroinndata& set) {
  Tilsigsmodelldata& d = Tilsigsmodell();
  const std::int32_t nseralle = d.NSERALLE;
  const std::int32_t nintv = d.NINTV;
  const std::int32_t years = inn.aar;
  const std::int32_t scen = inn.scenarier;
  // A longer list is accepted and its tail ignored. This and the range check run before any
  // allocation, and the year lookups further down rely on them.
  if (static_cast<std::int32_t>(inn.historisk_aar.size()) < scen) {
    say(" For faa historiske aar for scenariene: " + std::to_string(inn.historisk_aar.size()));
    return 1;
  }
  for (std::int32_t s = 1; s <= scen; ++s) {
    const std::int32_t y = inn.historisk_aar[static_cast<std::size_t>(s - 1)];
    if (y < 1 || y > years) {
      say(" Scenario " + std::to_string(s) + " har historisk aar " + std::to_string(y) + " utenfor 1.." +
          std::to_string(years));
      return 1;
    }
  }
  d.ModellMiddel.allocate_extents({nintv, nseralle});
  d.ModellStavv.allocate_extents({nintv, nseralle});
  d.StandardisertTilsig.allocate_extents({nintv, years, nseralle});
  Seriekatalog& table = Tidsserietabell();
  const Prisavsnitt week = make_whole_week_definition();
  double value[1] = {0.0};
  // One element extra lets the flags be indexed directly by row number, which starts at 1.
  std::vector<bool> in_use(static_cast<std::size_t>(nseralle) + 1, false);
  for (std::int32_t i = 1; i <= d.NSER; ++i) in_use[static_cast<std::size_t>(d.Posisjonserie(i))] = true;
  for (std::int32_t L = 1; L <= nseralle; ++L) {
    const std::int32_t p = d.Serieposisjon(L);
    // The source is indexed by position and the target by row: if row 5 has position 2,
    // ModellMiddel(w, 5) comes from UkeMiddel(w, 2).
    for (std::int32_t w = 1; w <= nintv; ++w) d.ModellMiddel(w, L) = d.UkeMiddel(w, p);
    // Rows outside the model stop here with just their mean, so their missing history years are
    // not an error.
    if (!in_use[static_cast<std::size_t>(L)]) continue;
    for (std::int32_t w = 1; w <= nintv; ++w) d.ModellStavv(w, L) = d.UkeStavv(w, p);
    for (std::int32_t y = 1; y <= years; ++y) {
      if (!table.holds(L, y)) {
        say(" Tilsigsserie med rad " + std::to_string(L) + " mangler aar " + std::to_string(y));
        return 1;
      }
      for (std::int32_t w = 1; w <= nintv; ++w) {
        // The negated comparison also skips a NaN deviation. A skipped week keeps the state 0,
        // meaning inflow at its mean, and avoids a division by almost nothing.
        if (!(d.UkeStavv(w, p) > kMinsteStavv)) continue;
        const int status = TrekkUtUke(value, table(L, y), w, week, false, true);
        if (status != 0) return status;
        // An inflow of 12 with mean 10 and deviation 4 gives 0.5.
        d.StandardisertTilsig(w, y, L) = (value[0] - d.ModellMiddel(w, L)) / d.ModellStavv(w, L);
      }
    }
  }
  // Weeks start at 0 here, unlike in the history array: week 0 is the state before the first week.
  d.Tilsigstilstand.allocate_bounds({1, 1, 0}, {nseralle, scen, nintv});
  d.Stoyvektor.allocate_extents({nseralle});
  d.Ukestoy.allocate_extents({d.NSTOY, nseralle});
  for (std::int32_t i = 1; i <= d.NSER; ++i) {
    const std::int32_t L = d.Posisjonserie(i);
    for (std::int32_t s = 1; s <= scen; ++s) {
      const std::int32_t y = inn.historisk_aar[static_cast<std::size_t>(s - 1)];
      // Here the numbering changes from row L to position i. Positions above NSER are not filled.
      for (std::int32_t w = 1; w <= nintv; ++w) d.Tilsigstilstand(i, s, w) = d.StandardisertTilsig(w, y, L);
    }
  }
  // At least one week is required so that week 0 and the last week are different elements; the
  // copies then read only last weeks and write only week 0, so their order does not matter.
  if (from_logical(set.oppsett(kOppsettKjede)) && scen >= 1 && nintv >= 1) {
    // The scenarios form a ring: with three, scenario 1 starts from the end of 3, 2 from the end
    // of 1 and 3 from the end of 2.
    for (std::int32_t k = 1; k <= nseralle; ++k) d.Tilsigstilstand(k, 1, 0) = d.Tilsigstilstand(k, scen, nintv);
    for (std::int32_t s = 2; s <= scen; ++s) {
      for (std::int32_t k = 1; k <= nseralle; ++k) d.Tilsigstilstand(k, s, 0) = d.Tilsigstilstand(k, s - 1, nintv);
    }
  }
  return 0;
}

int LesResidualstoy(const Tilbakelesing& inn, const Hydroinndata& set) {
  // The model is emptied first, so nothing from an earlier read mixes with the new one.
  reset_tilsigsmodell();
  Tilsigsmodelldata& d = Tilsigsmodell();
  const std::int32_t nseralle = set.oppsett(kOppsettSerierAlle);
  const std::int32_t nintv = inn.NINTV;
  d.NSERALLE = nseralle;
  d.NINTV = nintv;
  d.NTILS = inn.NTILS;
  d.NMOD = inn.NMOD;

  // 1.-3. The dimension pass and the season list.
  TilsigsmodellHode hode;
  const int dim_status = LesTilsigsmodellDim(nseralle, nintv, false, 1, hode);
  // The unit is closed before the status is tested, so a failed dimension pass does not leave it
  // open.
  if (hode.unit > 0) (void)CLOSE_UNIT(hode.unit);
  if (dim_status != 0) return dim_status;
  d.NSESONG = hode.NSESONG;
  d.NSTOY = hode.NSTOY;
  d.Sesongslutt.allocate_bounds({0}, {d.NSESONG});
  for (std::int32_t k = 0; k <= d.NSESONG; ++k) d.Sesongslutt(k) = hode.Sesongliste[static_cast<std::size_t>(k)];
  // Element 0 is lowered from the first week to the week before it: 1, 20, 52 becomes 0, 20, 52,
  // and season k then runs from element k - 1 plus one through element k.
  d.Sesongslutt(0) -= 1;

  // 4.-5. The model's arrays and the full pass.
  const std::int32_t blokk = nseralle * nseralle + 10;
  // These arrays take their sizes from the dimension pass, so they must be allocated between it
  // and the full pass that fills them.
  d.UkeStavv.allocate_extents({nintv, nseralle});
  d.UkeMiddel.allocate_extents({nintv, nseralle});
  d.Laggkoeffisienter.allocate_extents({blokk, d.NSESONG});
  d.StoySannsynlighet.allocate_extents({d.NSTOY, d.NSESONG});
  d.StoyAlternativ.allocate_extents({d.NSTOY, nseralle, d.NSESONG});
  d.Residualstoy.allocate_extents({d.NSTOY, nseralle, nintv});
  std::vector<std::string> navn;
  std::vector<std::int32_t> delomraade;
  // A copy is handed to the reader, so d.NSESONG keeps the value the arrays were sized with.
  std::int32_t nsesong = d.NSESONG;
  const int full_status =
      LesTilsigsmodell(d.NSER, nseralle, d.NSTOY, nsesong, d.STAAR, d.ISLAAR, navn, nintv, d.UkeStavv, d.UkeMiddel,
                       d.Laggkoeffisienter, d.StoySannsynlighet, d.StoyAlternativ, d.NPRBRUK, false, 1, delomraade);
  if (full_status != 0) return full_status;
  d.IP = hode.IP;
  // The file keeps four decimals of each probability: each season's
  // probabilities are divided by their sum, so that every backward value
  // is weighted by probabilities that sum to 1.
  for (std::int32_t j = 1; j <= d.NSESONG; ++j) {
    double sum = 0.0;
    for (std::int32_t k = 1; k <= d.NSTOY; ++k) sum += d.StoySannsynlighet(k, j);
    // Tested before the division; the negated form also catches a NaN sum. Three probabilities of
    // 0.3333 sum to 0.9999 and each becomes 0.33333.
    if (!(sum > 0.0)) {
      say(" TILSIG.SDDP: sesong " + std::to_string(j) + " har sannsynligheter med sum " + std::to_string(sum));
      return 1;
    }
    for (std::int32_t k = 1; k <= d.NSTOY; ++k) d.StoySannsynlighet(k, j) /= sum;
  }

  // 6.-7. Residual noise: the file's NSTOY must be the model's.
  d.Residualvekt = 1.0 / d.NSTOY;
  const int res_status = HentResidualstoy(inn.RESSTOY, d.Residualstoy, d.NSER, d.NSTOY, nintv, kResidualfil);
  if (res_status != 0) return res_status;

  // 8.-9. The model belongs to this data set.
  const std::int32_t model_years = d.ISLAAR - d.STAAR + 1;
  // Both end years count: 1931 to 1990 is 60 years. Later steps use inn.aar to index the series
  // table, so a mismatch must stop here.
  if (model_years != inn.aar) {
    say("");
    say(" Antall tilsigs}r brukt i tilsigsmodellen kvarnsel er forskjellig");
    say(" fra det som er benyttet i tindrel:");
    say(" Antall }r brukt i kvarnsel:" + format_i(model_years, 6));
    say(" Antall }r brukt i tindrel  :" + format_i(inn.aar, 6));
    say("");
    say(" Disse m} v{re like.");
    say("");
    return 1;
  }
  // Equal counts are required before the rows are looked up, because the loop over 1..NSER takes
  // one entry of rader per model series.
  if (d.NSER != set.oppsett(kOppsettTilsigsserier)) {
    say("");
    say(" Feil antall tilsigsserier brukt i tindrel.");
    say(" Antall serier brukt i kvarnsel:" + format_i(d.NSER, 6));
    say(" Antall serier brukt i tindrel  :" + format_i(set.oppsett(kOppsettTilsigsserier), 6));
    say("");
    return 1;
  }

  // 10.-11. The series in use, through the fit's map, in the fit's order.
  d.Posisjonserie.allocate_extents({nseralle});
  d.Serieposisjon.allocate_extents({nseralle});
  std::vector<std::int32_t> rader;
  if (Modellserier(Serieutvalg(set), rader) != 0) return 1;
  Seriekatalog& table = Tidsserietabell();
  for (std::int32_t M = 1; M <= d.NSER; ++M) {
    const std::int32_t L = rader[static_cast<std::size_t>(M - 1)];
    // A position of 0 means that the row is not yet placed, so a nonzero value here reveals a row
    // listed twice.
    if (d.Serieposisjon(L) != 0) {
      say(" Tilsigsserie med rad " + std::to_string(L) + " er i bruk to ganger");
      return 1;
    }
    // The two maps are kept as inverses: if rader is 4, 1, row 4 gets position 1 and row 1 gets
    // position 2.
    d.Serieposisjon(L) = M;
    d.Posisjonserie(M) = L;
    // Year 1 must exist because the name compared below is taken from its entry.
    if (!table.holds(L, 1)) {
      say(" Tilsigsserie med rad " + std::to_string(L) + " finnes ikke i serietabellen");
      return 1;
    }
    const std::string& model_name = navn[static_cast<std::size_t>(M - 1)];
    const std::string& data_name = table(L, 1).Navn;
    if (!same_name(model_name, data_name)) {
      say("");
      say(" Inkonsistens mellom tilsigsmodellen og tindrel: Forskjellige serier.");
      say(" Serie" + format_i(L, 4) + " i tilsigsmodellen: " + fixed_width(model_name, 40));
      say(" Serie" + format_i(L, 4) + " i datainngang    : " + std::string(trimmed(data_name)));
      say("");
      return 1;
    }
  }

  // 12. The other rows: their weekly mean from the series' mean column.
  if (d.NSER < nseralle) {
    const Prisavsnitt week = make_whole_week_definition();
    double value[1] = {0.0};
    // Numbering continues after the model's series. With five rows and rows 4 and 1 in use, rows
    // 2, 3 and 5 get positions 3, 4 and 5.
    std::int32_t M = d.NSER;
    for (std::int32_t L = 1; L <= nseralle; ++L) {
      if (d.Serieposisjon(L) != 0) continue;
      ++M;
      d.Posisjonserie(M) = L;
      d.Serieposisjon(L) = M;
      // The mean is stored as one year past the history: with 60 historical years it is year 61.
      if (!table.holds(L, inn.aar + 1)) {
        say(" Tilsigsserie med rad " + std::to_string(L) + " mangler middelaaret");
        return 1;
      }
      for (std::int32_t t = 1; t <= nintv; ++t) {
        const int status = TrekkUtUke(value, table(L, inn.aar + 1), t, week, false, true);
        if (status != 0) return status;
        d.UkeMiddel(t, M) = value[0];
      }
    }
  }

  // 13. Series weights of the inflow variables.
  ByggTilsigsvekt(inn.NMOD, inn.regulert, inn.uregulert, set);
  d.TilsigsvektUke.allocate_extents({inn.NTILS, nseralle});

  // 14. Scenario weights: the single-precision quotient, widened.
  d.Scenariovekt.allocate_extents({inn.scenarier, nintv});
  // The quotient is rounded to single precision first, so three scenarios get about 0.33333334
  // each, not the double-precision third. No scenarios gives 0 instead of a division by zero.
  const double vekt = inn.scenarier > 0 ? static_cast<double>(1.0F / static_cast<float>(inn.scenarier)) : 0.0;
  for (auto& v : d.Scenariovekt) v = vekt;

  // 15. Standardised states.
  const int state_status = ByggTilsigstilstand(inn, set);
  if (state_status != 0) return state_status;

  // 16.-19. Negative inflow in a forward pass: negative history or weight.
  d.NegTilsigForlengs.allocate_extents({inn.NMOD});
  d.NegTilsigBaklengs.allocate_extents({inn.NMOD});
  d.NegativeVerdier.allocate_extents({nseralle});
  for (std::int32_t L = 1; L <= nseralle; ++L) {
    // The scan of a row ends with the first year that has a negative value, and missing years are
    // passed over.
    for (std::int32_t y = 1; y <= inn.aar && d.NegativeVerdier(L) == 0; ++y) {
      if (!table.holds(L, y)) continue;
      const Tidsserie& entry = table(L, y);
      if (std::any_of(entry.Val.begin(), entry.Val.end(), [](double v) { return v < 0.0; })) d.NegativeVerdier(L) = 1;
    }
  }
  // The smaller count bounds the loop, since it indexes both NegTilsigForlengs, sized by NMOD, and
  // the module table of the data set.
  const std::int32_t modules = std::min<std::int32_t>(inn.NMOD, set.AntModulerTotalt);
  for (std::int32_t i = 1; i <= modules; ++i) {
    for (const int slot : {kSlotRegulert, kSlotUregulert}) {
      // A module is marked when either of its two slots refers to a row with negative history; a
      // slot value outside 1..nseralle is ignored.
      const std::int32_t c = set.kobling(i).slot(slot).Rad;
      if (c >= 1 && c <= nseralle && d.NegativeVerdier(c) != 0) d.NegTilsigForlengs(i) = 1;
    }
  }
  for (std::int32_t j = 1; j <= nseralle; ++j) {
    for (std::int32_t k = 1; k <= inn.NTILS; ++k) {
      if (!(d.Tilsigsvekt(k, j) < 0.0)) continue;
      // A variable without an entry in modul gets module 0, which the next test rejects. With six
      // entries, variable 7 marks nothing.
      const std::int32_t m = static_cast<std::size_t>(k) <= inn.modul.size() ? inn.modul[static_cast<std::size_t>(k - 1)] : 0;
      if (m >= 1 && m <= inn.NMOD) d.NegTilsigForlengs(m) = 1;
    }
  }

  // 20.
  for (auto& v : d.NegTilsigBaklengs) v = 1;
  return 0;
}

}  // namespace vardolin
