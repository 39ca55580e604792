// Week readers of the detailed results: LESDET (area totals and module
// values of a week and load period), LESDETMAG (reservoir contents),
// LESDETSTARTMAG (start reservoirs) and DETPERIODE (one load period of a
// week record of the older detailed file).
#include "watervalues/detresults/detresults.hpp"
#include "watervalues/detresults/detresults_report.hpp"

#include "results/detsim/detsim_readers.hpp"
#include "results/detsim/detsim_series_readers.hpp"
#include "results/detsim/detsim_week_reader.hpp"

#include <algorithm>
#include <cctype>

namespace vardolin {

using namespace detresults;

namespace {

// What the first call of LESDET or LESDETMAG keeps: block 1 and the
// modules per area of block 2.
struct Hode {
  OpdetlesBlokk1 b1;
  std::int32_t NPENM = 0;  // NPENM of the checks (the override count when given)
  std::int32_t hours = 0;  // the caller's hours when overridden, else 0
  bool override_periods = false;
  // Entry i - 1 belongs to area i; the sums of the entries ahead of an area give its first module.
  std::vector<std::int32_t> NMOD;
};

// LESDET and LESDETMAG have a head each, so the first call of one does not disturb what the other
// has kept. LESDETSTARTMAG uses a local head and reads anew in each call.
Hode g_lesdet;
Hode g_lesdetmag;
bool g_lesdetmag_first = true;
float g_share = 0.0F;

// Reads block 2 for the head's NUTV areas into its NMOD; false on failure.
bool read_areas(std::string_view name, Hode& h) {
  // Block 1 must have been read into the head before, as its area count sizes the spans that block
  // 2 fills.
  const auto n = static_cast<std::size_t>(std::max<std::int32_t>(h.b1.NUTV, 0));
  std::vector<std::int32_t> IVERK(n), NPUMP(n);
  std::vector<std::string> names;
  h.NMOD.assign(n, 0);
  int st = 0;
  OPDETLES_BLOKK2(name, h.b1.NUTV, IVERK, h.NMOD, NPUMP, names, st);
  return st == 0;
}

// Week and load-period checks with their reports; false when one fails.
bool check_week_period(const Hode& h, std::int32_t week, std::int32_t period) {
  // Both end weeks are accepted. The week is tested first, so when both values are wrong only the
  // week is reported.
  if (week < h.b1.JSTART || week > h.b1.JSLUTT) {
    report_week(week, h.b1.JSTART, h.b1.JSLUTT);
    return false;
  }
  if (period > h.NPENM) {
    report_period(period, h.NPENM);
    return false;
  }
  return true;
}

// The module outputs from element `first` (0-based) for `n` modules; false
// when one of them is too short.
bool module_window(const LesdetModuler& mod, std::size_t first, std::size_t n, DetsimresModuleOutputs& out) {
  std::array<std::span<float>, 6> in = {mod.reservoir, mod.production, mod.draw_down,
                                        mod.bypass,    mod.spillage,   mod.inflow};
  // All six spans are tested before out is assigned, so a failure leaves it unchanged. With first
  // = 4 and n = 3 each span needs 7 elements.
  for (const std::span<float>& s : in)
    if (s.size() < first + n) return false;
  out = {mod.reservoir.subspan(first, n), mod.production.subspan(first, n), mod.draw_down.subspan(first, n),
         mod.bypass.subspan(first, n),    mod.spillage.subspan(first, n),   mod.inflow.subspan(first, n)};
  return true;
}

// The caller's hours take precedence over the file's table; a period outside the table gives 0 and
// no read past its end.
std::int32_t hours_of(const Hode& h, std::int32_t period) {
  if (h.override_periods) return h.hours;
  if (period >= 1 && period <= h.b1.NTIMEN.size()) return h.b1.NTIMEN(period);
  return 0;
}

}  // namespace

void LESDET(const LesdetArgs& a, bool& first_call, std::array<float, 6>& area_values, const LesdetModuler& mod,
            int& status) {
  const std::string head = detresult_head_name(a.kind_text);
  if (first_call) {
    g_lesdet = Hode{};
    OPDETLES_BLOKK1(a.MPENM, head, g_lesdet.b1, status, a.directory);
    // The limit for the period check starts as the file's count and is replaced by the caller's
    // when overridden; the count in b1 stays that of the file.
    g_lesdet.NPENM = g_lesdet.b1.NPENM;
    if (a.override_periods) {
      g_lesdet.override_periods = true;
      g_lesdet.NPENM = a.period_count;
      g_lesdet.hours = a.hours;
    }
    if (status != 0) return;
  } else if (status != 0) {
    return;
  }
  // The check needs only block 1, so a wrong week or period in the first call fails before block 2
  // is read.
  if (!check_week_period(g_lesdet, a.week, a.period)) {
    status = 1;
    return;
  }
  if (first_call) {
    if (!read_areas(head, g_lesdet)) {
      status = 1;
      return;
    }
    // Cleared only when both blocks are in place. After any earlier failure the flag is still
    // true, and the next call starts over with a new head.
    first_call = false;
  }
  const auto areas = static_cast<std::int32_t>(g_lesdet.NMOD.size());
  const std::int32_t hours = hours_of(g_lesdet, a.period);
  auto nmod = [&](std::int32_t i) { return g_lesdet.NMOD[static_cast<std::size_t>(i - 1)]; };
  if (a.all_areas) {
    // The sum starts at zero, as each area adds its six values. If a later area fails, the values
    // hold the sum of the areas before it.
    area_values.fill(0.0F);
    if (a.area > areas) {
      status = 1;
      return;
    }
    // The modules of the areas lie one after the other in the outputs: with 4 and 3 modules, area
    // 1 fills elements 0 to 3 and area 2 elements 4 to 6.
    std::size_t first = 0;
    for (std::int32_t i = 1; i <= a.area; ++i) {
      DetsimresModuleOutputs out;
      const auto n = static_cast<std::size_t>(std::max<std::int32_t>(nmod(i), 0));
      if (!module_window(mod, first, n, out)) {
        status = 1;
        return;
      }
      std::array<float, 6> result{};
      detsimres_convert(nmod(i), a.week, a.year, a.period, i, result, out, true, a.codes, a.kind_text, hours,
                        status);
      if (status != 0) return;
      for (std::size_t k = 0; k < 6; ++k) area_values[k] += result[k];
      first += n;
    }
    return;
  }
  if (a.area < 1 || a.area > areas) {
    status = 1;
    return;
  }
  DetsimresModuleOutputs out;
  // A single area fills the outputs from element 0 whatever its number, so they need room for its
  // own modules only.
  if (!module_window(mod, 0, static_cast<std::size_t>(std::max<std::int32_t>(nmod(a.area), 0)), out)) {
    status = 1;
    return;
  }
  detsimres_convert(nmod(a.area), a.week, a.year, a.period, a.area, area_values, out, false, a.codes, a.kind_text,
                    hours, status);
}

void LESDETMAG(std::string_view code, std::int32_t week, std::int32_t year, std::int32_t period,
               std::int32_t MPENM, std::span<float> values, int& status) {
  if (g_lesdetmag_first) {
    g_lesdetmag_first = false;
    g_lesdetmag = Hode{};
    const std::string head = detresult_head_name("SIMT");
    OPDETLES_BLOKK1(MPENM, head, g_lesdetmag.b1, status);
    if (status != 0) return;
    g_lesdetmag.NPENM = g_lesdetmag.b1.NPENM;
    if (!check_week_period(g_lesdetmag, week, period)) {
      status = 1;
      return;
    }
    if (!read_areas(head, g_lesdetmag)) {
      status = 1;
      return;
    }
  } else {
    status = 0;
  }
  // Only the first three characters count, in any case: "magasin" becomes "MAG". The cast to
  // unsigned char is needed because toupper is undefined for negative character values.
  std::string key(code.substr(0, std::min<std::size_t>(code.size(), 3)));
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Other codes return with status 0 and leave the values untouched.
  if (key != "MAG") return;
  detsimres_read_reservoir(key, week, year, values, status);
}

void LESDETSTARTMAG(std::string_view name, std::int32_t MPENM, bool all_areas, std::int32_t area,
                    std::span<float> values, int& status) {
  status = 0;
  Hode h;
  OPDETLES_BLOKK1(MPENM, name, h.b1, status);
  if (status != 0) return;
  // The hours per period are not used here; only the area count and the module total of block 1
  // are needed from now on.
  h.b1.NTIMEN.release();
  if (!read_areas(name, h)) {
    status = 1;
    return;
  }
  const std::int32_t total = h.b1.NMODSUM;
  std::vector<float> startmag(static_cast<std::size_t>(std::max<std::int32_t>(total, 0)), 0.0F);
  {
    // The scope is opened before the read and asked after it, as this is how a failed read is
    // noticed here.
    ReadScope scope;
    detsimres_read_startmag(detresult_name_kind(name), startmag);
    if (scope.failed()) {
      status = 1;
      return;
    }
  }
  if (all_areas) {
    // The room is tested before anything is copied, so a short output is left unchanged.
    if (values.size() < startmag.size()) {
      status = 1;
      return;
    }
    std::copy(startmag.begin(), startmag.end(), values.begin());
    return;
  }
  const auto areas = static_cast<std::int32_t>(h.NMOD.size());
  if (area < 1 || area > areas) {
    status = 1;
    return;
  }
  // Skips the modules of the areas ahead: with 4, 3 and 5 modules, area 3 starts at offset 7 and
  // takes 5 values, so the total must be at least 12.
  std::size_t first = 0;  // f(k) - 1
  for (std::int32_t k = 1; k < area; ++k) first += static_cast<std::size_t>(h.NMOD[static_cast<std::size_t>(k - 1)]);
  const auto n = static_cast<std::size_t>(h.NMOD[static_cast<std::size_t>(area - 1)]);
  if (first + n > startmag.size() || values.size() < n) {
    status = 1;
    return;
  }
  std::copy_n(startmag.begin() + static_cast<std::ptrdiff_t>(first), n, values.begin());
}

int DETPERIODE(std::int32_t n, std::span<const float> A, std::span<const float> B, std::span<const float> C,
               std::array<float, 6>& area, const LesdetModuler& mod, std::int32_t e, std::int32_t NPENM,
               std::span<const std::int32_t> NTIMEN) {
  // With e at least 1 and at most NPENM, NPENM is positive too, so the conversions to unsigned
  // below cannot wrap.
  if (e < 1 || e > NPENM || n < 0 || NTIMEN.size() < static_cast<std::size_t>(e)) return 1;
  const auto N = static_cast<std::size_t>(NPENM);
  const auto m = static_cast<std::size_t>(n);
  const auto E = static_cast<std::size_t>(e);
  if (A.size() < 2 + 4 * N) return 1;
  // Without modules B, C and the outputs may be empty, since only the area part is read.
  if (n >= 1) {
    if (B.size() < 3 * m || C.size() < 3 * m * N) return 1;
    for (std::span<float> s : {mod.reservoir, mod.production, mod.draw_down, mod.bypass, mod.spillage, mod.inflow})
      if (s.size() < m) return 1;
  }
  // 1-based element access of the record parts.
  auto a = [&](std::size_t i) { return A[i - 1]; };
  // The period's part of a week of 168 hours: 56 hours give a third. It is stored only after all
  // size checks, so a rejected call leaves the former share in place.
  const float share = static_cast<float>(NTIMEN[E - 1]) / 168.0F;
  g_share = share;
  // After two single words, A holds four series of NPENM values. With 3 periods and e = 2 the
  // words taken are 1, 13, 2, 7, 4 and 10; only word 2 has no value per period and is scaled by
  // the share.
  area = {a(1), a(E + 3 * N + 2), a(2) * share, a(E + N + 2), a(E + 2), a(E + 2 * N + 2)};
  if (n < 1) return 0;
  // C holds three series of m values for each period in turn. With 4 modules and e = 2 the base is
  // 12, so production is at 12 to 15, draw-down at 16 to 19 and bypass at 20 to 23.
  const std::size_t base = 3 * m * (E - 1);
  for (std::size_t k = 0; k < m; ++k) {
    // B has one value per module for the whole week. The reservoir is taken as it stands, while
    // spillage and inflow are scaled down to the period.
    mod.reservoir[k] = B[k];
    mod.production[k] = C[base + k];
    mod.draw_down[k] = C[base + m + k];
    mod.bypass[k] = C[base + 2 * m + k];
    mod.spillage[k] = B[m + k] * share;
    mod.inflow[k] = B[2 * m + k] * share;
  }
  return 0;
}

float detperiode_share() { return g_share; }

namespace detresults {
// The first-call flag of LESDET belongs to its caller and is not reset here; the caller must set
// it to true again, or LESDET would check against an empty head.
void reset_weeks() {
  g_lesdet = Hode{};
  g_lesdetmag = Hode{};
  g_lesdetmag_first = true;
  g_share = 0.0F;
}
}  // namespace detresults

}  // namespace vardolin
