// Reservoir ramping rows: coefficients and slacks in the build, the rows in
// the LP problem, their right-hand sides and their share of the gradient.
#include "stage/lpbuild/ramping_rows.hpp"

#include <algorithm>

namespace vardolin {

namespace {

// Second index into MaxResRamp: column 1 holds the up limit, column 2 the down limit.
constexpr std::int32_t kSideOpp = 1;
constexpr std::int32_t kSideNed = 2;

// Units are matched as exact text. A unit that is neither of the two still gets the time scaling
// of rampe_faktor, but no link to the next step's row in RampeKoeffisient.
bool er_ukeenhet(const MagasinRampingPost& p) { return p.UnitResRamp == "Mm3/week"; }
bool er_timeenhet(const MagasinRampingPost& p) { return p.UnitResRamp == "Mm3/h"; }

// The limit of `side` in week w, or -1 (off) when the week is not in the table.
float grense(const MagasinRampingPost& p, std::int32_t week, std::int32_t side) {
  const auto& t = p.MaxResRamp;
  // The table carries its own index bounds, so both indices are checked before the read; -1 then
  // reads as switched off in gjelder_uke.
  if (!t.has_storage() || week < t.lower(1) || week > t.upper(1) || side < t.lower(2) || side > t.upper(2))
    return -1.0F;
  return t(week, side);
}

// The record applies to week w at all.
bool gjelder_uke(const MagasinRampingPost& p, std::int32_t week) {
  // Only a negative up limit switches the week off. A limit of 0 still gives a row, one that
  // allows no rise without slack.
  return p.Modulindeks >= 1 && grense(p, week, kSideOpp) >= 0.0F;
}

std::int32_t antall_poster(const MagasinRestriksjonsdata& data) {
  // Bounds the record loops by what is stored. The row stride in the build is the uncapped
  // AntMagasinRamping, and every routine that computes a build row must use that same stride.
  return std::min<std::int32_t>(data.AntMagasinRamping, static_cast<std::int32_t>(data.Ramping.size()));
}

}  // namespace

std::int32_t forste_rampe_rad(std::int32_t P, std::int32_t S, std::int32_t M, std::int32_t U, bool oppstart) {
  // With P = S = 3, M = 4 and U = 2 the start-up block takes 18 rows, so the first ramping row is
  // 3 + 24 + 18 + 1 = 46; without start-up rows it is 28.
  const std::int32_t start_rader = (oppstart && P == S) ? 3 * U * P : 0;
  return P + 2 * S * M + start_rader + 1;
}

std::int32_t rampe_post(const MagasinRestriksjonsdata& data, std::int32_t week, std::int32_t module, std::int32_t s,
                        std::int32_t S) {
  if (!data.BrukMagasinRamping) return 0;
  const auto& idx = data.MagasinRampingIndeks;
  if (!idx.has_storage() || module < idx.lower(1) || module > idx.upper(1)) return 0;
  const std::int32_t i = idx(module);
  if (i < 1 || i > antall_poster(data)) return 0;
  const MagasinRampingPost& p = data.ramping(i);
  if (!gjelder_uke(p, week)) return 0;
  // The earlier steps of an end-only record keep their row numbers in the build, but nothing is
  // written to them.
  if (p.OnlyRestEnd && s != S) return 0;
  return i;
}

float rampe_faktor(const Stegkontekst& ctx, const MagasinRampingPost& post, std::int32_t s, std::int32_t S,
                   std::int32_t P) {
  if (er_ukeenhet(post)) return 1.0F;
  // With fewer steps than load periods an hourly limit covers the whole week: 0.5 Mm3/h allows 84
  // Mm3.
  if (S < P) return kTimerPerUke;
  // The recorded count is the bound, not the vector size, because rampe_timer never shrinks and
  // may hold older hours past the count.
  if (s < 1 || s > ctx.rampe_antall_timer) return 0.0F;
  return static_cast<float>(ctx.rampe_timer[static_cast<std::size_t>(s - 1)]);
}

int RampeKoeffisient(Stegkontekst& ctx, const MagasinRestriksjonsdata& data, std::int32_t week, std::int32_t s,
                     std::int32_t S, std::int32_t module, float c, std::span<const std::int32_t> hours) {
  // Recorded before the record lookup, so the week is set even when this module has no ramping
  // record; the row and right-hand-side routines read it later.
  ctx.rampe_uke = week;
  if (!hours.empty()) {
    if (ctx.rampe_timer.size() < hours.size()) ctx.rampe_timer.resize(hours.size());
    std::copy(hours.begin(), hours.end(), ctx.rampe_timer.begin());
    ctx.rampe_antall_timer = static_cast<std::int32_t>(hours.size());
  }
  const std::int32_t i = rampe_post(data, week, module, s, S);
  if (i == 0) return kByggOk;
  const std::int32_t Q = data.AntMagasinRamping;
  // Rows are grouped by step: with first row 28, Q = 5, s = 2 and i = 3 this gives row 35, and the
  // same record's row in step 3 is 40.
  const std::int32_t r = ctx.rader.rampe + (s - 1) * Q + i - 1;
  if (const int st = LeggTilElement(ctx.bygg, c, r); st != kByggOk) return st;
  // The content of step s enters the next row with opposite sign, so that row measures the change
  // from step s to s + 1. Both elements go to the column opened last, so the content column must
  // still be open here.
  if (er_timeenhet(data.ramping(i)) && s < S) return LeggTilElement(ctx.bygg, -c, r + Q);
  return kByggOk;
}

int RampeSlakk(Stegkontekst& ctx, Kolonneinfo& info, const MagasinRestriksjonsdata& data, std::int32_t week,
               std::int32_t s, std::int32_t S, std::int32_t module, float penalty, float upper,
               std::int32_t& column) {
  const std::int32_t i = rampe_post(data, week, module, s, S);
  if (i == 0) return kByggOk;
  const std::int32_t r = ctx.rader.rampe + (s - 1) * data.AntMagasinRamping + i - 1;
  // One slack can raise the row value and the other lower it, so either limit can be broken at the
  // penalty price.
  for (const auto& [kind, coef] : {std::pair{kKolRampeOpp, 1.0F}, std::pair{kKolRampeNed, -1.0F}}) {
    const std::int32_t c = column + 1;
    if (const int st = StartKolonne(ctx.bygg, c, 0.0F, upper, penalty); st != kByggOk) return st;
    column = c;
    if (const int st = MerkKolonne(info, i, s, c, kind); st != kByggOk) return st;
    if (const int st = LeggTilElement(ctx.bygg, coef, r); st != kByggOk) return st;
  }
  return kByggOk;
}

int LeggTilRamperader(const Stegkontekst& ctx, MagasinRestriksjonsdata& data, std::int32_t S, std::int32_t P,
                      std::span<const std::int32_t> row_start, std::span<const std::int32_t> cols,
                      std::span<const double> values, std::vector<int>& rowmap, LPModell& lp) {
  const std::int32_t Q = antall_poster(data);
  const std::int32_t week = ctx.rampe_uke;
  for (std::int32_t i = 1; i <= Q; ++i) {
    MagasinRampingPost& p = data.ramping(i);
    // Cleared before any test, so RampeHoyreside and RampeGradient skip a record without rows this
    // week instead of using an old row number.
    p.LPIndeks = 0;
    if (!data.BrukMagasinRamping || !gjelder_uke(p, week)) continue;
    const float sum = grense(p, week, kSideOpp) + grense(p, week, kSideNed);
    for (std::int32_t l = p.OnlyRestEnd ? S : 1; l <= S; ++l) {
      const std::int32_t r = ctx.rader.rampe + (l - 1) * data.AntMagasinRamping + i - 1;
      // Row r needs the entry after its own start as well, so r must be strictly below the size.
      if (r < 1 || static_cast<std::size_t>(r) >= row_start.size()) return 1;
      const std::int32_t first = row_start[static_cast<std::size_t>(r - 1)];
      const std::int32_t end = row_start[static_cast<std::size_t>(r)];
      if (first < 1 || end < first || static_cast<std::size_t>(end - 1) > cols.size() ||
          static_cast<std::size_t>(end - 1) > values.size())
        return 1;
      const auto n = static_cast<std::size_t>(end - first);
      const auto off = static_cast<std::size_t>(first - 1);
      // Up 3 and down 2 with factor 1 give a range of 5; RampeHoyreside later moves the lower end
      // to V0 - 2, which puts the upper end at V0 + 3.
      const double range = static_cast<double>(rampe_faktor(ctx, p, l, S, P) * sum);
      LEGG_TIL_RAD(lp, cols.subspan(off, n), values.subspan(off, n), 0.0, range, kRowRanged);
      if (rowmap.size() < static_cast<std::size_t>(lp.nrow)) rowmap.resize(static_cast<std::size_t>(lp.nrow));
      rowmap[static_cast<std::size_t>(lp.nrow - 1)] = 0;
      // The inner loop runs over steps, so a record's LP rows are consecutive, unlike in the
      // build. The later routines rely on this when they reach step j + 1 as LPIndeks + j.
      if (p.LPIndeks == 0) p.LPIndeks = lp.nrow;
    }
  }
  return 0;
}

void RampeHoyreside(const Stegkontekst& ctx, const MagasinRestriksjonsdata& data, std::int32_t S, std::int32_t P,
                    std::span<const double> start_volumes, std::span<double> rhs) {
  const std::int32_t week = ctx.rampe_uke;
  for (std::int32_t i = 1; i <= antall_poster(data); ++i) {
    const MagasinRampingPost& p = data.ramping(i);
    const std::int32_t f = p.LPIndeks;
    const std::int32_t g = p.ModulPosisjon;
    if (f < 1 || g < 1 || static_cast<std::size_t>(g) > start_volumes.size()) continue;
    const std::int32_t rows = p.OnlyRestEnd ? 1 : S;
    if (static_cast<std::size_t>(f - 1 + rows) > rhs.size()) continue;
    const double v0 = start_volumes[static_cast<std::size_t>(g - 1)];
    const double down = grense(p, week, kSideNed);
    auto b = [&](std::int32_t j) -> double& { return rhs[static_cast<std::size_t>(f - 1 + j)]; };
    if (p.OnlyRestEnd) {
      b(0) = b(0) - static_cast<double>(rampe_faktor(ctx, p, S, S, P)) * down + v0;
    } else if (er_ukeenhet(p)) {
      // Each weekly row compares its step's content with the start volume, so V0 belongs in all of
      // them.
      for (std::int32_t j = 0; j < S; ++j) b(j) = b(j) - down + v0;
    } else {
      // Later rows compare with the previous step, so V0 enters only the first. With V0 = 100,
      // down 0.5 and hours 40 and 56, the terms are 80 and -28.
      for (std::int32_t j = 0; j < S; ++j) b(j) = b(j) - static_cast<double>(rampe_faktor(ctx, p, j + 1, S, P)) * down;
      b(0) = b(0) + v0;
    }
  }
}

void RampeGradient(const MagasinRestriksjonsdata& data, std::span<const double> duals, std::int32_t S,
                   std::span<double> gradient) {
  for (std::int32_t i = 1; i <= antall_poster(data); ++i) {
    const MagasinRampingPost& p = data.ramping(i);
    const std::int32_t f = p.LPIndeks;
    const std::int32_t g = p.ModulPosisjon;
    if (f < 1 || g < 1 || static_cast<std::size_t>(g) > gradient.size()) continue;
    // Must match the rows where RampeHoyreside adds V0: each has V0 with factor 1, so its dual
    // counts once. Weekly duals 0.1, 0 and 0.4 add 0.5.
    const std::int32_t rows = (!er_ukeenhet(p) || p.OnlyRestEnd) ? 1 : S;
    if (static_cast<std::size_t>(f - 1 + rows) > duals.size()) continue;
    double sum = 0.0;
    for (std::int32_t j = 0; j < rows; ++j) sum += duals[static_cast<std::size_t>(f - 1 + j)];
    gradient[static_cast<std::size_t>(g - 1)] += sum;
  }
}

}  // namespace vardolin
