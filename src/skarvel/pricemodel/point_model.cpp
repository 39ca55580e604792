// Point model of one week (see point_model.hpp): sort, split around the
// mean, middle groups, upper and lower fills, checks, redistribution of the
// limits one price at a time, and the point values, each a routine of its
// own that Punktmodell calls in turn.
#include "skarvel/pricemodel/point_model.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "config/message/message.hpp"
#include "util/screen/console_sink.hpp"
#include "util/sort/sort_index.hpp"

namespace vardolin {
namespace {

// The single work record; one week is grouped at a time.
Prisgruppering g_rec;

// Start value of the narrowest-span search in GruppeBredder. The comparison there is strict, so a
// span at or above this value never replaces it and a separate fallback picks the group.
constexpr double kStartMinSpan = 999999995904.0;

// The price at sorted position k, the position held inside 1..N so that a
// grouping with stray limits never reads outside the week's prices.
double Pk(const Prisgruppering& r, std::int32_t k) { return r.P(std::clamp(k, 1, std::max(r.N, 1))); }

// No range check: g must lie in 0..NPPKT+1, the NPPKT + 2 elements Punktmodell allocates.
std::int32_t& lim(Prisgruppering& r, std::int32_t g) { return r.limits[static_cast<std::size_t>(g)]; }

void report(std::string_view console_text, std::string_view message_text) {
  console_write_line("");
  console_write_line("");
  console_write_line(std::string(" ") + std::string(console_text));
  console_write_line("");
  console_write_line("");
  Meldingspost rec;
  rec.code = 4100;
  rec.long_texts[0] = std::string(message_text);
  send_message(rec);
}

// Considered groups of the redistribution.
std::int32_t first_considered(const Prisgruppering&, bool extremes) { return extremes ? 2 : 1; }
// With the extremes flag and NPPKT = 3 this equals first_considered, leaving one group and so no
// pair to even out.
std::int32_t last_considered(const Prisgruppering& r, bool extremes) { return extremes ? r.NPPKT - 1 : r.NPPKT; }

// Limit g+1 is the exclusive end of group g, so its last price sits at hi - 1. An empty group with
// both limits at 4 gives P(3) - P(4), zero or negative, and therefore ranks among the narrowest
// groups.
double span_of(const Prisgruppering& r, std::span<const std::int32_t> limits, std::int32_t g) {
  const std::int32_t hi = limits[static_cast<std::size_t>(g + 1)];
  if (hi < 2) return 0.0;
  return Pk(r, hi - 1) - Pk(r, limits[static_cast<std::size_t>(g)]);
}

// Strictly more than MINGRP, so a donor that gives away one price still holds at least MINGRP.
bool is_donor(const Prisgruppering& r, std::span<const std::int32_t> limits, std::int32_t g) {
  return limits[static_cast<std::size_t>(g + 1)] - limits[static_cast<std::size_t>(g)] > r.MINGRP;
}

// Indexed by the status of Punktmodell, hence the blank element 0. kMessageTexts must keep the
// same order, because one status picks from both tables.
const char* const kConsoleTexts[6] = {"",
                                      "Feil i sortering av data",
                                      "Feil i beregning av antall punkt over og under Pmean",
                                      "Feil i beregning av parametre for behandling av punktverdier ",
                                      "Feil i beregning av grupper i punktmodellen",
                                      "Feil i omfordeling av grupper i punktmodellen"};
const char* const kMessageTexts[6] = {"",
                                      "wrong sorting of data",
                                      "Calculation of number of points above and below Pmean",
                                      "Calculation of parameters for point value processing",
                                      "Calculation of groupt in the point model",
                                      "Redestribution of groups in the point model"};

}  // namespace

// Expects sort_index to be in ascending price order. With prices 10, 20, 30, 40, x = 25 first
// tests position 2, moves lo to 3 and returns 3. With equal prices the first match met is
// returned, not the lowest: 20, 20, 20, 20 and x = 20 give 2.
std::int32_t SokPrisposisjon(const Prisgruppering& r, double x) {
  std::int32_t lo = 1;
  std::int32_t hi = r.N;
  if (r.N <= 1) return 1;
  for (;;) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    // An interval of one or two positions ends the search at its lower end without reading a
    // price. That makes x = 50 in the example give 3, and it guarantees mid >= 2 below, where
    // P(mid - 1) is read.
    if (mid == lo) return mid;
    const double pm = r.P(mid);
    if ((r.P(mid - 1) < x && x <= pm) || pm == x) return mid;
    if (pm > x) hi = mid;
    else lo = mid + 1;
  }
}

// The limits come as an argument so that a trial set can be measured without storing it in the
// record. Only the lower group of a pair has to be a donor: spans 5, 1, 3 with group 1 as sole
// donor give max(4, 2) = 4.
double GruppeSpredning(const Prisgruppering& r, std::span<const std::int32_t> limits, bool extremes) {
  double worst = 0.0;
  const std::int32_t gs = first_considered(r, extremes);
  const std::int32_t ge = last_considered(r, extremes);
  for (std::int32_t g = gs; g <= ge; ++g) {
    if (!is_donor(r, limits, g)) continue;
    for (std::int32_t h = g + 1; h <= ge; ++h)
      worst = std::max(worst, std::fabs(span_of(r, limits, g) - span_of(r, limits, h)));
  }
  return worst;
}

// Copies out of the shared record. The result is empty before the first Punktmodell call and after
// one that rejected its arguments, since the record is reset before they are checked.
std::vector<std::int32_t> punktmodell_last_limits() {
  if (g_rec.limits.size() < 2) return {};
  return {g_rec.limits.begin() + 1, g_rec.limits.end()};
}

// Only the index is ordered; the caller's prices stay in place and are reached through P(k).
int SorterPunktpriser(Prisgruppering& r) {
  SORT_INDEX_DBL(r.prices, r.sort_index, r.N);
  return 0;
}

int DelOverUnderMiddel(Prisgruppering& r, bool extremes) {
  const std::int32_t N = r.N;
  double sum = 0.0;
  for (std::int32_t s = 0; s < N; ++s) sum += r.prices[static_cast<std::size_t>(s)];
  r.Pmean = N > 0 ? sum / N : 0.0;
  // Split around the mean.
  const std::int32_t v = SokPrisposisjon(r, r.Pmean);
  // Position v itself counts as at or above the mean, so the two counts add up to N.
  r.count_below = v - 1;
  r.count_at_or_above = N - r.count_below;
  const int status = r.count_below < 0 ? 1 : 0;
  // M has the parity of NPPKT, which makes the remainder even and lets both sides start equal:
  // NPPKT = 7 with extremes gives (7 - 1 - 2) / 2 = 2 groups on each side.
  const std::int32_t M = r.NPPKT % 2 > 0 ? 1 : 2;
  const std::int32_t E = extremes ? 2 : 0;
  std::int32_t U = (r.NPPKT - M - E) / 2;
  std::int32_t L = U;
  // Each pass hands one group from a side short of prices to the other, so U + L stays constant.
  // With MINGRP = 3, U = L = 2, 5 prices above and 12 below, 5 < 6 gives U = 1, L = 3, and then
  // both sides suffice. The guard ends the exchange when both sides are short and groups would go
  // back and forth.
  for (std::int32_t guard = 0; status == 0 && guard < r.NPPKT + 4; ++guard) {
    if (r.count_at_or_above < r.MINGRP * U) {
      --U;
      ++L;
    } else if (r.count_below < r.MINGRP * L) {
      ++U;
      --L;
    } else {
      break;
    }
  }
  r.upper_groups = U;
  r.lower_groups = L;
  r.middle_groups = M;
  return status;
}

int BeregnGruppegrenser(Prisgruppering& r, bool extremes) {
  const std::int32_t NPPKT = r.NPPKT;
  const std::int32_t N = r.N;
  lim(r, 1) = 1;
  // One past the last price, so the top group follows the same exclusive-end rule as the others.
  lim(r, NPPKT + 1) = N + 1;
  if (NPPKT == 1) return 0;
  if (NPPKT == 2) {
    if (N >= 3) {
      lim(r, 2) = SokPrisposisjon(r, r.Pmean);
    } else if (N == 2) {
      // Set directly because the bisection returns 1 for two prices, which would leave group 1
      // empty.
      lim(r, 2) = 2;
    } else {
      console_write_line("");
      console_write_line("");
      console_write_line(" Feil i inndata");
      console_write_line("");
      console_write_line("");
      Meldingspost rec;
      rec.code = 4100;
      rec.long_texts[0] = "Error in input data";
      send_message(rec);
      // The report has already been made here; Punktmodell must catch this negative value before
      // it uses the status as an index into the text tables.
      return kPunktInndatafeil;
    }
    return 0;
  }
  // The extreme limits come first because MidtGrupper reads them for its price range, and the
  // middle limits come before the fills because those start from them. N = 20 and MINGRP = 3 give
  // limits 4 and 18, that is positions 1..3 and 18..20.
  if (extremes) {
    lim(r, 2) = r.MINGRP + 1;
    lim(r, NPPKT) = N - r.MINGRP + 1;
    if (NPPKT >= 4) {
      MidtGrupper(r, true);
      OvreGrupper(r, true);
      NedreGrupper(r, true);
    }
  } else {
    MidtGrupper(r, false);
    // Three points have no groups to fill unless the balance moved the
    // lower group above the middle one; the fills then place its limit.
    if (NPPKT >= 4 || r.upper_groups > 1 || r.lower_groups > 1) {
      OvreGrupper(r, false);
      NedreGrupper(r, false);
    }
  }
  // The redistribution needs limits inside the sorted positions; with a
  // stray limit the week fails with status 4 before it.
  for (std::int32_t g = 1; g <= NPPKT; ++g)
    if (lim(r, g) < 1 || lim(r, g) > N) return 4;
  // When no group exceeds MINGRP, no price can be given away, so the limits stand as laid out.
  if (HarGiverGruppe(r)) return OmfordelGrupper(r, extremes);
  return 0;
}

void MidtGrupper(Prisgruppering& r, bool extremes) {
  const std::int32_t e = extremes ? 1 : 0;
  const std::int32_t N = r.N;
  const std::int32_t MIN = r.MINGRP;
  const std::int32_t M = r.middle_groups;
  const std::int32_t U = r.upper_groups;
  const std::int32_t L = r.lower_groups;
  double Plo = 0.0;
  double Phi = 0.0;
  std::int32_t K = 0;
  if (extremes) {
    Plo = Pk(r, lim(r, 2) - 1);
    Phi = Pk(r, lim(r, r.NPPKT) - 1);
    K = r.NPPKT - 2;
  } else {
    Plo = Pk(r, lim(r, 1));
    Phi = Pk(r, lim(r, r.NPPKT + 1) - 1);
    K = r.NPPKT;
  }
  // One middle group reaches half a width to each side of the mean, two reach a full width each.
  // With w = 10 and Pmean = 30, one group is sought between 25 and 35, two between 20, 30 and 40.
  const double w = (Phi - Plo) / K;
  const double h = M == 1 ? w * 0.5 : w;
  std::int32_t jlo = SokPrisposisjon(r, r.Pmean - h);
  std::int32_t jhi = SokPrisposisjon(r, r.Pmean + h);
  std::int32_t jmid = M == 2 ? SokPrisposisjon(r, r.Pmean) : 0;
  // Prices needed from jhi upward and below jlo, the extreme groups included.
  const std::int32_t Rhi = (U + e) * MIN;
  const std::int32_t Rlo = (L + e) * MIN;
  // The adjustments repeat until a whole pass moves no limit. No limit is
  // moved up past the room the groups above it need, so with
  // N >= NPPKT * MINGRP they settle inside the prices; the cap on the passes
  // only stops a caller who broke that rule.
  for (std::int32_t pass = 0; pass < 4 * N + 16; ++pass) {
    const std::int32_t lo0 = jlo;
    const std::int32_t mid0 = jmid;
    const std::int32_t hi0 = jhi;
    const bool pushed = HoldOvreGrense(r, Rhi, jhi);
    HoldNedreGrense(Rlo, jlo);
    // With no group below, the middle group starts at the lowest price.
    if (Rlo == 0) jlo = 1;
    // This step may move jlo down again, which is why jlo is pinned once more after it and why the
    // passes repeat until nothing changes.
    HoldMidtStorrelse(r, pushed, Rhi, jlo, jmid, jhi);
    if (Rlo == 0) jlo = 1;
    if (jlo == lo0 && jmid == mid0 && jhi == hi0) break;
  }
  // Without extremes the lower groups are 1..L and the middle starts at L + 1; with extremes every
  // index shifts up by one.
  if (!extremes) {
    lim(r, L + 1) = jlo;
    if (M == 1) {
      lim(r, L + 2) = jhi;
    } else {
      lim(r, L + 2) = jmid;
      lim(r, L + 3) = jhi;
    }
  } else {
    // With no lower group, limit 2 already holds the end of the lowest extreme group and must not
    // be overwritten. Likewise, with no upper group the index of jhi equals NPPKT, the fixed start
    // of the top extreme group.
    if (L > 0) lim(r, L + 2) = jlo;
    if (M == 1) {
      if (L + 3 != r.NPPKT) lim(r, L + 3) = jhi;
    } else {
      lim(r, L + 3) = jmid;
      if (L + 4 != r.NPPKT) lim(r, L + 4) = jhi;
    }
  }
}

// Positions jhi..N are counted inclusively: N = 20, Rhi = 6 and jhi = 17 leave 4 prices, so jhi
// becomes 15 and 15..20 holds six.
bool HoldOvreGrense(const Prisgruppering& r, std::int32_t Rhi, std::int32_t& jhi) {
  if (r.N - jhi + 1 >= Rhi) return false;
  jhi = r.N - Rhi + 1;
  return true;
}

bool HoldNedreGrense(std::int32_t Rlo, std::int32_t& jlo) {
  if (jlo >= Rlo) return false;
  jlo = Rlo + 1;
  return true;
}

void HoldMidtStorrelse(const Prisgruppering& r, bool pushed, std::int32_t Rhi, std::int32_t& jlo, std::int32_t& jmid,
                       std::int32_t& jhi) {
  const std::int32_t MIN = r.MINGRP;
  // Highest places that still leave Rhi prices above jhi, and one middle
  // group more above jmid.
  const std::int32_t hi_cap = r.N - Rhi + 1;
  const std::int32_t mid_cap = hi_cap - MIN;
  if (r.middle_groups == 1) {
    // With MINGRP = 3, jlo = 8, jhi = 9 and a cap of 15, jhi rises to 11. With a cap of 10 it
    // stops at 10 and jlo drops to 7. If the top was pushed, jlo drops to 6 at once, because
    // raising jhi would undo HoldOvreGrense.
    if (jhi - jlo < MIN) {
      if (pushed) jlo = jhi - MIN;
      else jhi = std::max(jhi, std::min(jlo + MIN, hi_cap));
      if (jhi - jlo < MIN) jlo = jhi - MIN;
    }
  } else {
    if (jhi - jmid < MIN) {
      if (pushed) jmid = jhi - MIN;
      else jhi = std::max(jhi, std::min(jmid + MIN, hi_cap));
      // Held at its cap, the top middle group gets its prices from below.
      if (jhi - jmid < MIN) jmid = jhi - MIN;
    }
    // Raising jmid here can shorten the top middle group again; the next pass in MidtGrupper
    // corrects that.
    if (jmid - jlo < MIN) {
      if (pushed) jlo = jmid - MIN;
      else jmid = std::max(jmid, std::min(jlo + MIN, mid_cap));
      if (jmid - jlo < MIN) jlo = jmid - MIN;
    }
  }
}

void OvreGrupper(Prisgruppering& r, bool extremes) {
  const std::int32_t e = extremes ? 1 : 0;
  const std::int32_t U = r.upper_groups;
  if (U <= 1) return;
  const std::int32_t B = r.lower_groups + e;
  const std::int32_t M = r.middle_groups;
  const std::int32_t T = r.NPPKT + 1 - e;
  const std::int32_t G = U + e;
  const double Ptop = Pk(r, lim(r, T) - 1);
  const double p = Pk(r, lim(r, B + M + 1) - 1);
  // From p = 40 to Ptop = 70 with U = 3 the step is 10 and the targets are 50 and 60. Only U - 1
  // limits are placed, as the last upper group ends at the fixed limit T.
  double step = (Ptop - p) / U;
  double t = p + step;
  for (std::int32_t j = 1; j <= U - 1; ++j) {
    const std::int32_t prev = lim(r, B + M + j);
    const std::int32_t R = (G - j) * r.MINGRP;
    const std::int32_t v = SokPrisposisjon(r, t);
    std::int32_t c = v + 1;
    // Leaves R prices from c upward: N = 20, R = 6 and v = 16 leave only 4, so c becomes 15.
    if (r.N - v < R) c = r.N + 1 - R;
    lim(r, B + M + j + 1) = c;
    if (c - prev < r.MINGRP) {
      t = Pk(r, c - 1);
      step = (Ptop - t) / (G - j);
    }
    t = t + step;
  }
}

void NedreGrupper(Prisgruppering& r, bool extremes) {
  const std::int32_t e = extremes ? 1 : 0;
  const std::int32_t L = r.lower_groups;
  const std::int32_t B = L + e;
  const double Pbot = extremes ? Pk(r, lim(r, 2) - 1) : Pk(r, lim(r, 1));
  const double p = Pk(r, lim(r, B + 1));
  // The test on L avoids a division by zero; with L = 0 the loop below does not run.
  double step = L >= 1 ? (p - Pbot) / L : 0.0;
  double t = p - step;
  for (std::int32_t j = 1; j <= L - 1; ++j) {
    const std::int32_t R = (B - j) * r.MINGRP;
    const std::int32_t v = SokPrisposisjon(r, t);
    std::int32_t c = v >= R ? v : R + 1;
    // The limit just above, written by the previous pass or, for j = 1, by MidtGrupper; the loop
    // therefore has to run downward.
    const std::int32_t next = lim(r, B + 2 - j);
    // With next = 12, c = 10 and MINGRP = 3, c moves down to 9 so that the group holds 9..11, and
    // the remaining steps are measured from the price at 11.
    if (next - c < r.MINGRP) {
      c = next - r.MINGRP;
      t = Pk(r, next - 1);
      step = (t - Pbot) / (L - j);
    }
    lim(r, B + 1 - j) = c;
    t = t - step;
  }
}

bool HarGiverGruppe(const Prisgruppering& r) {
  for (std::int32_t g = 1; g <= r.NPPKT; ++g)
    if (is_donor(r, r.limits, g)) return true;
  return false;
}

void GruppeBredder(const Prisgruppering& r, bool extremes, bool up, std::vector<double>& spans, std::int32_t& kmax,
                   double& S, std::int32_t& kmin) {
  const std::int32_t gs = first_considered(r, extremes);
  const std::int32_t ge = last_considered(r, extremes);
  spans.assign(static_cast<std::size_t>(r.NPPKT + 2), 0.0);
  for (std::int32_t g = gs; g <= ge; ++g) spans[static_cast<std::size_t>(g)] = span_of(r, r.limits, g);
  // The widest donor.
  kmax = 0;
  // Starting at 0 with a strict comparison keeps donors whose prices are all equal from being
  // chosen.
  S = 0.0;
  for (std::int32_t g = gs; g <= ge; ++g)
    if (is_donor(r, r.limits, g) && spans[static_cast<std::size_t>(g)] > S) {
      S = spans[static_cast<std::size_t>(g)];
      kmax = g;
    }
  // The narrowest group on the chosen side of it.
  kmin = 0;
  if (kmax == 0) return;
  const std::int32_t a = up ? kmax + 1 : gs;
  const std::int32_t b = up ? ge : kmax - 1;
  double best = kStartMinSpan;
  for (std::int32_t g = a; g <= b; ++g)
    if (spans[static_cast<std::size_t>(g)] < best) {
      best = spans[static_cast<std::size_t>(g)];
      kmin = g;
    }
  // Keeps kmin = 0 reserved for a side without groups, which callers take as a reason to stop.
  if (kmin == 0 && a <= b) kmin = a;  // every span at or above the start value
}

bool MerkMottakere(const Prisgruppering& r, bool extremes, bool up, std::span<const double> spans, double S) {
  const std::int32_t gs = first_considered(r, extremes);
  const std::int32_t ge = last_considered(r, extremes);
  bool both = false;
  bool donor_met = false;
  for (std::int32_t i = 0; i <= ge - gs; ++i) {
    const std::int32_t g = up ? gs + i : ge - i;
    const bool receiver = spans[static_cast<std::size_t>(g)] < S;
    // Tested before the current group is noted as a donor, so a group never counts as lying beyond
    // itself.
    if (receiver && donor_met) both = true;
    if (is_donor(r, r.limits, g)) donor_met = true;
  }
  return both;
}

void FlyttGrenser(Prisgruppering& r, bool extremes, bool up) {
  std::vector<double> spans;
  std::int32_t kmax = 0;
  std::int32_t kmin = 0;
  double S = 0.0;
  GruppeBredder(r, extremes, up, spans, kmax, S, kmin);
  if (kmax == 0) return;  // no donor with a span above 0: nothing to even out
  std::vector<std::int32_t> best_limits = r.limits;
  if (kmin == 0) return;
  // A state whose deviation exceeds this start value is never stored; if the last one exceeds it
  // too and none was stored, the limits held on entry come back.
  double best = 100000.0;
  double d = 0.0;
  const std::int32_t gs = first_considered(r, extremes);
  const std::int32_t ge = last_considered(r, extremes);
  for (std::int32_t guard = 0; guard < r.N * (r.NPPKT + 1) + 16; ++guard) {
    if (up) {
      // Lowering every limit from kmax + 1 to kmin passes one price along the chain while the
      // groups between keep their size. Limits 1, 6, 8, 10 with kmax = 1 and kmin = 3 become 1, 5,
      // 7, 10: sizes 5, 2, 2 turn into 4, 2, 3.
      for (std::int32_t a = kmin; a >= kmax + 1; --a)
        if (lim(r, a) > 2) lim(r, a) -= 1;
    } else {
      // The mirror move raises limits kmin + 1..kmax: 1, 3, 5, 10 with kmin = 1 and kmax = 3
      // becomes 1, 4, 6, 10.
      for (std::int32_t a = kmin; a <= kmax - 1; ++a) lim(r, a + 1) += 1;
    }
    GruppeBredder(r, extremes, up, spans, kmax, S, kmin);
    const bool both = MerkMottakere(r, extremes, up, spans, S);
    const bool cont = kmax != 0 && kmin != 0 && (up ? kmax != ge : kmax != gs) && both;
    d = 0.0;
    for (std::int32_t g = gs; g <= ge; ++g) d = std::max(d, std::fabs(spans[static_cast<std::size_t>(g)] - S));
    // Leaves before the current state is stored, so the comparison after the loop decides between
    // it and the best stored one.
    if (!cont) break;
    // On a tie the later state wins.
    if (best >= d) {
      best_limits = r.limits;
      best = d;
    }
  }
  if (best < d) r.limits = best_limits;
}

int OmfordelGrupper(Prisgruppering& r, bool extremes) {
  std::vector<std::int32_t> best = r.limits;
  double ref = GruppeSpredning(r, r.limits, extremes);
  for (std::int32_t cycle = 1;; ++cycle) {
    bool ended = false;
    FlyttGrenser(r, extremes, true);
    const double a = GruppeSpredning(r, r.limits, extremes);
    if (a < ref) {
      best = r.limits;
    } else {
      r.limits = best;
      // The first cycle may not end the search, so both directions are tried at least once. From
      // the second on, an upward series without gain also skips the downward one.
      if (cycle >= 2) ended = true;
    }
    ref = a;
    if (!ended) {
      FlyttGrenser(r, extremes, false);
      const double b = GruppeSpredning(r, r.limits, extremes);
      if (b < a) {
        best = r.limits;
      } else {
        r.limits = best;
        ref = b;
        if (cycle >= 2) ended = true;
      }
    }
    // Tested before the normal end, so a cycle number above N yields 4 even when that cycle
    // brought no gain.
    if (cycle > r.N) return 4;
    if (ended) return 0;
  }
}

void SettPunktverdier(const Prisgruppering& r, std::span<double> point_values, std::span<std::int32_t> points) {
  const auto limit = [&r](std::int32_t g) { return r.limits[static_cast<std::size_t>(g)]; };
  // The sums build up directly in the caller's column, so old values are cleared first. Element 0
  // is left alone, as an empty group 1 reads it.
  for (std::int32_t g = 1; g <= r.NPPKT; ++g) point_values[static_cast<std::size_t>(g)] = 0.0;
  for (std::int32_t g = 1; g <= r.NPPKT; ++g) {
    for (std::int32_t k = limit(g); k < limit(g + 1); ++k) {
      const std::int32_t s = r.sort_index[static_cast<std::size_t>(k - 1)];
      points[static_cast<std::size_t>(s - 1)] = g;
      point_values[static_cast<std::size_t>(g)] += r.P(k);
    }
    const std::int32_t count = limit(g + 1) - limit(g);
    // Crossed limits give a negative count and the loop above adds nothing for them. Going upward
    // means the value below is already final, so several empty groups in a row all take the same
    // mean.
    if (count > 0) point_values[static_cast<std::size_t>(g)] /= count;
    else point_values[static_cast<std::size_t>(g)] = point_values[static_cast<std::size_t>(g - 1)];
  }
}

int Punktmodell(std::int32_t NPPKT, std::int32_t MINGRP, std::int32_t N, std::span<const double> prices,
                std::span<double> point_values, std::span<std::int32_t> points, bool extremes) {
  // All calls share this one record, so two must not run at the same time, and each call discards
  // the limits of the one before.
  Prisgruppering& r = g_rec;
  r = Prisgruppering{};
  // N < 0 is tested before N is cast to an unsigned size. The column needs NPPKT + 1 elements
  // because of the slot below the first point value.
  if (NPPKT < 1 || N < 0 || prices.size() < static_cast<std::size_t>(N) ||
      point_values.size() < static_cast<std::size_t>(NPPKT + 1) || points.size() < static_cast<std::size_t>(N)) {
    report(kConsoleTexts[3], kMessageTexts[3]);
    return 3;
  }
  r.N = N;
  // Only a view of the caller's array; no prices are copied.
  r.prices = prices;
  r.NPPKT = NPPKT;
  r.MINGRP = MINGRP;
  r.sort_index.assign(static_cast<std::size_t>(std::max(N, 1)), 0);
  r.limits.assign(static_cast<std::size_t>(NPPKT + 2), 0);
  int status = SorterPunktpriser(r);
  if (status == 0) status = DelOverUnderMiddel(r, extremes);
  if (status == 0) status = BeregnGruppegrenser(r, extremes);
  if (status == kPunktInndatafeil) return 0;  // reported; nothing written
  if (status == 0) {
    SettPunktverdier(r, point_values, points);
    return 0;
  }
  report(kConsoleTexts[status], kMessageTexts[status]);
  return status;
}

}  // namespace vardolin
