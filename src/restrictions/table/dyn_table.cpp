// Restriction table: type codes, week folding, strided copies, extension
// and rounding.
#include "restrictions/table/dyn_table.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "config/message/message.hpp"
#include "util/files/units.hpp"

namespace vardolin {
namespace {

// max_over starts from this value and returns it unchanged when no week or module contributes, so
// a caller can tell an empty range from stored data.
constexpr float kMostNegative = -std::numeric_limits<float>::max();  // -3.4028235E+38

// Control comes back to checked_slot afterwards, so an invalid type doesn't stop the run; the slot
// 0 it returns is what keeps callers from touching the table.
void invalid_type_report() {
  (void)write_line(6, "");
  (void)write_line(6, "");
  (void)write_line(6, "Serious Programming Error:");
  (void)write_line(6, "Wrong data type specified in call to function Tolk_iDynType");
  (void)write_line(6, "");
  Meldingspost rec;
  rec.code = 4100;
  rec.long_texts[0] = "Error in call of function Tolk_iDynType";
  rec.long_texts[1] = "This migth cause serious errors in the calculations";
  SkrivMelding(rec);
}

// KOPDYN calls this before it has changed anything and then returns status 1.
void prerequisite_report() {
  (void)write_line(6, "");
  (void)write_line(6, "   Forutsetninger for modellering av revisjons-");
  (void)write_line(6, "   planer holder ikke (KOPDYN).");
  (void)write_line(6, "");
  Meldingspost rec;
  rec.code = 4000;
  rec.long_texts[0] = "Invalid prerequisites for modelling of revision plans (KOPDYN)";
  SkrivMelding(rec);
}

// The slot of a type, with the report for an invalid code.
std::int32_t checked_slot(std::int32_t type) {
  const std::int32_t slot = DynLeser::slot_of(type);
  if (slot == 0) invalid_type_report();
  return slot;
}

// The pump width has a default because the single-slot and slot-list accesses never use it; only
// read_pumps does.
DynGeometri bare(std::int32_t first_week, std::int32_t last_week, std::int32_t per_week, std::int32_t per_module,
                 std::int32_t per_pump = kDynVerdierPrPumpe) {
  return DynGeometri{first_week, last_week, per_week, per_module, per_pump};
}

}  // namespace

// The window and layout are copied. A view made from them keeps the old window if KOPDYN later
// extends the table, and its span dangles once UtvidDynVerdier replaces Verdier, so views are
// built afresh for each call.
DynGeometri geometri(const DynRestriksjon& t) {
  return DynGeometri{t.Forsteuke, t.Sisteuke, t.VerdierPrUke, t.VerdierPrModul, t.VerdierPrPumpe};
}

// The view is bounded by the real length of Verdier, not by AntVerdier, so a count that disagrees
// with the vector cannot lead the reader past its end.
DynLeser leser(const DynRestriksjon& t) {
  return DynLeser(std::span<const float>(t.Verdier.data(), t.Verdier.size()), geometri(t));
}
DynSkriver skriver(DynRestriksjon& t) { return DynSkriver(std::span<float>(t.Verdier), geometri(t)); }

// With window 1..104 and cycle 52, week 110 becomes 58 and week 157 becomes 53. An empty window
// still yields one of its two bounds, so the table methods test for it separately.
std::int32_t UkeIDatasyklus(std::int32_t week, std::int32_t first, std::int32_t last, std::int32_t cycle) {
  if (week >= first && week <= last) return week;
  // This also keeps a cycle of 0 out of the divisions below.
  if (cycle < 1) return week < first ? first : last;
  // The sums and products are formed in 64 bits because a week far outside the window could
  // overflow 32 bits.
  const std::int64_t w = week;
  const std::int64_t f = first;
  const std::int64_t s = last;
  const std::int64_t l = cycle;
  if (w < f) {
    // The - 1 and + 1 round the number of cycles up, so an exact multiple isn't moved one cycle
    // too far: with window 53..104, week 1 moves one cycle to 53 and week 0 two cycles to 104. In
    // a window shorter than a cycle the result can jump past the end: for 10..20, week 5 gives 57
    // and falls back to 10.
    const std::int64_t e = w + l * ((f - w - 1) / l + 1);
    return e > s ? first : static_cast<std::int32_t>(e);
  }
  // The mirror case: for window 10..20, week 70 gives 18, while week 30 gives -22 and is clamped
  // to 20.
  const std::int64_t e = w - l * ((w - s - 1) / l + 1);
  return e < f ? last : static_cast<std::int32_t>(e);
}

// ------------------------------------------------------------ DynTabell

template <class V>
std::int32_t DynTabell<V>::slot_of(std::int32_t type) {
  // Entry 0 is padding so that the type code is itself the index. The result 0 for other codes is
  // also refused by clamp, which needs a slot of at least 1.
  static constexpr std::array<std::int32_t, 9> slots{0, 1, 2, 5, 6, 8, 3, 4, 7};
  return type >= 1 && type <= 8 ? slots[static_cast<std::size_t>(type)] : 0;
}

// The bounds check shared by read, read_list, write and max_over: they index the values without
// further tests, so whatever range is left here must be valid in both the value list and the
// caller's list.
template <class V>
bool DynTabell<V>::clamp(std::int64_t base, std::int32_t slot, std::int32_t room, std::int32_t& first,
                         std::int32_t& last) const {
  if (empty_window() || slot < 1) return false;
  first = std::max(first, 1);
  last = std::min(last, room);
  const std::int64_t size = static_cast<std::int64_t>(values_.size());
  const std::int64_t start = base + slot - 1;  // 0-based position of module 1
  // If module 1 already lies beyond the values, no later module can fit either.
  if (start >= size || start < 0) return false;
  const std::int64_t stride = g_.VerdierPrModul;
  if (stride > 0) {
    // Modules 1..fit lie inside the value list and inside their own week.
    std::int64_t fit = (size - 1 - start) / stride + 1;
    // A slot wider than the week record would land in the following week.
    if (slot > g_.VerdierPrUke) return false;
    // With 26 values per week, stride 8 and slot 5, (26 - 5) / 8 + 1 = 3 modules fit. The week's
    // width includes its pump values, so the module count itself has to come from the caller's
    // last.
    fit = std::min<std::int64_t>(fit, (g_.VerdierPrUke - slot) / stride + 1);
    if (fit < last) last = static_cast<std::int32_t>(fit);
  }
  return first <= last;
}

// Elements of out for modules that clamp removes keep their previous content; callers that need a
// default must set it beforehand.
template <class V>
void DynTabell<V>::read(std::int32_t week, std::int32_t first, std::int32_t last, std::int32_t slot,
                        std::span<float> out) const {
  const std::int64_t base = week_base(fold(week));
  if (!clamp(base, slot, static_cast<std::int32_t>(std::min<std::size_t>(out.size(), INT32_MAX)), first, last))
    return;
  const std::int64_t stride = g_.VerdierPrModul;
  // With the window starting at week 1 and 26 values per week, module 2, slot 5 of week 2 is at 26
  // + 8 + 5 - 1 = 38.
  std::int64_t p = base + static_cast<std::int64_t>(first - 1) * stride + slot - 1;
  for (std::int32_t m = first; m <= last; ++m, p += stride)
    out[static_cast<std::size_t>(m - 1)] = values_[static_cast<std::size_t>(p)];
}

// Results are placed by module number, not by position in the list: modules {5, 2} fill out[4] and
// out[1]. The order is free and a duplicate just stores the same value again.
template <class V>
void DynTabell<V>::read_list(std::int32_t week, std::span<const std::int32_t> modules, std::int32_t slot,
                             std::span<float> out) const {
  const std::int64_t base = week_base(fold(week));
  for (const std::int32_t m : modules) {
    // Each module is checked as a range of one. Module 0 or below gives lo = 1 above hi, so it is
    // skipped without ending the loop.
    std::int32_t lo = m;
    std::int32_t hi = m;
    if (!clamp(base, slot, static_cast<std::int32_t>(std::min<std::size_t>(out.size(), INT32_MAX)), lo, hi))
      continue;
    const std::int64_t p = base + static_cast<std::int64_t>(m - 1) * g_.VerdierPrModul + slot - 1;
    out[static_cast<std::size_t>(m - 1)] = values_[static_cast<std::size_t>(p)];
  }
}

// Pump values lie outside the module stride, so this method does its own bounds checks instead of
// using clamp.
template <class V>
void DynTabell<V>::read_pumps(std::int32_t week, std::int32_t modules, std::int32_t first, std::int32_t last,
                              std::int32_t j, std::span<float> out) const {
  if (empty_window() || j < 1 || j > g_.VerdierPrPumpe) return;
  // The argument modules must be the table's full module count, since it locates the pump block; a
  // smaller number would return module slots as pump values. For 3 modules of 8 values, pump 2,
  // value 2 is at base + 24 + 2 + 2 - 1 = base + 27.
  const std::int64_t base = week_base(fold(week)) + static_cast<std::int64_t>(modules) * g_.VerdierPrModul;
  const std::int64_t size = static_cast<std::int64_t>(values_.size());
  for (std::int32_t p = std::max(first, 1); p <= last && p <= static_cast<std::int64_t>(out.size()); ++p) {
    const std::int64_t pos = base + static_cast<std::int64_t>(p - 1) * g_.VerdierPrPumpe + j - 1;
    // Positions rise with p, so after the first one past the end no later pump can fit.
    if (pos < 0 || pos >= size) break;
    out[static_cast<std::size_t>(p - 1)] = values_[static_cast<std::size_t>(pos)];
  }
}

// The target week is folded as in read: with window 1..104, writing week 110 overwrites week 58
// and thereby every week that folds onto it. The constraint removes this method from the read-only
// view, which lets the class be instantiated for const float.
template <class V>
void DynTabell<V>::write(std::int32_t week, std::int32_t first, std::int32_t last, std::int32_t slot,
                         std::span<const float> in) const
  requires(!std::is_const_v<V>)
{
  const std::int64_t base = week_base(fold(week));
  if (!clamp(base, slot, static_cast<std::int32_t>(std::min<std::size_t>(in.size(), INT32_MAX)), first, last))
    return;
  const std::int64_t stride = g_.VerdierPrModul;
  std::int64_t p = base + static_cast<std::int64_t>(first - 1) * stride + slot - 1;
  for (std::int32_t m = first; m <= last; ++m, p += stride)
    values_[static_cast<std::size_t>(p)] = in[static_cast<std::size_t>(m - 1)];
}

template <class V>
float DynTabell<V>::max_over(std::int32_t slot, std::int32_t first, std::int32_t last) const {
  float best = kMostNegative;
  // These weeks are inside the window by construction, so no folding is needed.
  for (std::int32_t w = g_.Forsteuke; w <= g_.Sisteuke; ++w) {
    // clamp narrows its arguments, so each week starts again from the requested range.
    std::int32_t lo = first;
    std::int32_t hi = last;
    const std::int64_t base = week_base(w);
    if (!clamp(base, slot, INT32_MAX, lo, hi)) continue;
    std::int64_t p = base + static_cast<std::int64_t>(lo - 1) * g_.VerdierPrModul + slot - 1;
    for (std::int32_t m = lo; m <= hi; ++m, p += g_.VerdierPrModul)
      best = std::max(best, values_[static_cast<std::size_t>(p)]);
  }
  return best;
}

// The member templates are defined in this source file, so other users can link only against these
// two element types.
template class DynTabell<float>;
template class DynTabell<const float>;

// --------------------------------------------------------- by type code

void Tolk_iDynType(std::int32_t, std::int32_t week, std::int32_t first, std::int32_t last, std::int32_t type,
                   std::span<float> out, const DynRestriksjon& table) {
  const std::int32_t slot = checked_slot(type);
  if (slot != 0) leser(table).read(week, first, last, slot, out);
}

void Sett_iDynType(std::int32_t, std::int32_t week, std::int32_t first, std::int32_t last, std::int32_t type,
                   std::span<const float> in, DynRestriksjon& table) {
  const std::int32_t slot = checked_slot(type);
  if (slot != 0) skriver(table).write(week, first, last, slot, in);
}

void Tolk_iDynTypeListe(std::int32_t, std::int32_t week, std::int32_t count, std::span<const std::int32_t> modules,
                        std::int32_t type, std::span<float> out, const DynRestriksjon& table) {
  const std::int32_t slot = checked_slot(type);
  if (slot == 0) return;
  // A negative count is raised to 0 before the unsigned conversion, which would otherwise make it
  // huge, and first(k) requires k to be within the list.
  const std::size_t k = std::min(modules.size(), static_cast<std::size_t>(std::max(count, 0)));
  leser(table).read_list(week, modules.first(k), slot, out);
}

void HentUkeRestriksjoner(std::int32_t n, std::int32_t week, std::span<float> maks_mag, std::span<float> min_mag,
                          std::span<float> styrekurve, std::span<float> ekv, const DynRestriksjon& table) {
  HentUkeRestriksjonerDirekte(n, table.Forsteuke, table.Sisteuke, week, maks_mag, min_mag, styrekurve, ekv,
                              table.Verdier, table.VerdierPrUke, table.VerdierPrModul);
}

void HentAlleUkeRestriksjoner(std::int32_t n, std::int32_t np, std::int32_t week,
                              const std::array<std::span<float>, 8>& slots,
                              const std::array<std::span<float>, 2>& pumps, const DynRestriksjon& table) {
  // Here n is both the last module read and the offset of the pump block, so it must be the
  // table's full module count.
  HentAlleUkeRestriksjonerDirekte(n, 0, 1, n, 1, np, slots, pumps, table.VerdierPrUke, week, table.Forsteuke,
                                  table.Sisteuke, table.Verdier, table.VerdierPrModul, table.VerdierPrPumpe);
}

void DynTypeTilSlot(std::int32_t type, std::int32_t& slot) { slot = checked_slot(type); }

// The slot is not a type code: for maximum discharge pass 5, not 3.
float MaksDynVerdi(const DynRestriksjon& table, std::int32_t slot, std::int32_t first, std::int32_t last) {
  return leser(table).max_over(slot, first, last);
}

float MaksDynVerdi(std::span<const float> values, const DynGeometri& g, std::int32_t slot, std::int32_t first,
                   std::int32_t last) {
  return DynLeser(values, g).max_over(slot, first, last);
}

void UtvidDynVerdier(DynRestriksjon& table, std::int32_t n) {
  if (table.AntVerdier >= n) return;
  std::vector<float> grown(static_cast<std::size_t>(n), 0.0f);
  // Only the first AntVerdier values count as stored; anything Verdier holds beyond them is
  // replaced by 0.
  const std::size_t keep = std::min({table.Verdier.size(), static_cast<std::size_t>(std::max(table.AntVerdier, 0)),
                                     grown.size()});
  std::copy_n(table.Verdier.begin(), keep, grown.begin());
  table.Verdier = std::move(grown);
  table.AntVerdier = n;
}

int KOPDYN(std::int32_t week, bool skip, DynRestriksjon& t) {
  if (skip) return 0;
  // Week 60, for example, needs a window reaching at least week 112.
  if (t.Sisteuke >= static_cast<std::int64_t>(week) + kDynSyklus) return 0;
  // A start at week 1 lets (f - 1) * per serve as the position of week f, and a last week of at
  // least 52 guarantees a full cycle to copy from.
  if (t.Forsteuke != 1 || t.Sisteuke < kDynSyklus || t.Sisteuke % kDynSyklus != 0 || t.VerdierPrUke <= 0 ||
      static_cast<std::int64_t>(t.Verdier.size()) < static_cast<std::int64_t>(t.Sisteuke) * t.VerdierPrUke) {
    prerequisite_report();
    return 1;
  }
  const std::int64_t per = t.VerdierPrUke;
  // Week 60 gives 59 / 52 * 52 + 104 = 156. The result is never less than week + 52, so the loop
  // below has at least one block to handle.
  std::int64_t end = static_cast<std::int64_t>(std::max(week - 1, 0)) / kDynSyklus * kDynSyklus + 2 * kDynSyklus;
  // AntVerdier is a 32-bit count. The test comes before the growth so that a refusal leaves the
  // table untouched.
  if (end * per > INT32_MAX) {
    prerequisite_report();
    return 1;
  }
  if (t.AntVerdier < end * per) UtvidDynVerdier(t, static_cast<std::int32_t>(end * per));
  std::int64_t f = t.Sisteuke + 1;
  // Blocks run upwards, at most one cycle at a time, because each copies the cycle just before it,
  // which the previous pass may only just have filled.
  while (f <= end) {
    std::int64_t block_end = std::min(f + kDynSyklus - 1, end);
    const std::int64_t capacity = std::min<std::int64_t>(t.AntVerdier, static_cast<std::int64_t>(t.Verdier.size()));
    // This applies when AntVerdier was already large enough to skip the growth but Verdier itself
    // is shorter. The end is then cut to whole weeks that fit; the size test above keeps it from
    // falling below the old Sisteuke.
    if (block_end * per > capacity) {
      end = capacity / per;
      block_end = std::min(block_end, end);
    }
    // For f = 105 and 26 values per week, values from position 1352 on are copied to 2704 on. A
    // block is never longer than this distance, so source and target don't overlap.
    const std::int64_t from = (f - kDynSyklus - 1) * per;  // 0-based start of week f - 52
    const std::int64_t to = (f - 1) * per;                 // 0-based start of week f
    const std::int64_t count = (block_end - f + 1) * per;
    for (std::int64_t i = 0; i < count; ++i)
      t.Verdier[static_cast<std::size_t>(to + i)] = t.Verdier[static_cast<std::size_t>(from + i)];
    f = block_end + 1;
  }
  // The window is widened only after the new weeks are filled.
  t.Sisteuke = static_cast<std::int32_t>(end);
  t.AntUker = t.Sisteuke - t.Forsteuke + 1;
  return 0;
}

// ------------------------------------------------- bare value lists

void LesDynSlot(std::int32_t, std::int32_t first, std::int32_t last, std::int32_t slot, std::span<float> out,
                std::int32_t per_week, std::int32_t week, std::int32_t first_week, std::int32_t last_week,
                std::span<const float> values, std::int32_t per_module) {
  DynLeser(values, bare(first_week, last_week, per_week, per_module)).read(week, first, last, slot, out);
}

void SkrivDynSlot(std::int32_t, std::int32_t first, std::int32_t last, std::int32_t slot, std::span<const float> in,
                  std::int32_t per_week, std::int32_t week, std::int32_t first_week, std::int32_t last_week,
                  std::span<float> values, std::int32_t per_module) {
  // The view refers to the caller's values, so the write lands directly in them.
  DynSkriver(values, bare(first_week, last_week, per_week, per_module)).write(week, first, last, slot, in);
}

void LesDynSlotListe(std::int32_t, std::int32_t count, std::span<const std::int32_t> modules, std::int32_t slot,
                     std::span<float> out, std::int32_t per_week, std::int32_t week, std::int32_t first_week,
                     std::int32_t last_week, std::span<const float> values, std::int32_t per_module) {
  const std::size_t k = std::min(modules.size(), static_cast<std::size_t>(std::max(count, 0)));
  DynLeser(values, bare(first_week, last_week, per_week, per_module)).read_list(week, modules.first(k), slot, out);
}

void HentUkeRestriksjonerDirekte(std::int32_t n, std::int32_t first_week, std::int32_t last_week, std::int32_t week,
                                 std::span<float> maks_mag, std::span<float> min_mag, std::span<float> styrekurve,
                                 std::span<float> ekv, std::span<const float> values, std::int32_t per_week,
                                 std::int32_t per_module) {
  const DynLeser t(values, bare(first_week, last_week, per_week, per_module));
  // Each list is bounded by its own length, so lists may differ in size and an empty one skips its
  // slot.
  t.read(week, 1, n, 1, maks_mag);
  t.read(week, 1, n, 2, min_mag);
  t.read(week, 1, n, 3, styrekurve);
  t.read(week, 1, n, 4, ekv);
}

void HentAlleUkeRestriksjonerDirekte(std::int32_t n, std::int32_t, std::int32_t first_module,
                                     std::int32_t last_module, std::int32_t first_pump, std::int32_t last_pump,
                                     const std::array<std::span<float>, 8>& slots,
                                     const std::array<std::span<float>, 2>& pumps, std::int32_t per_week,
                                     std::int32_t week, std::int32_t first_week, std::int32_t last_week,
                                     std::span<const float> values, std::int32_t per_module, std::int32_t per_pump) {
  const DynLeser t(values, bare(first_week, last_week, per_week, per_module, per_pump));
  // The lists are ordered by slot, not by type code: slots[2] receives the buffer control curve.
  for (std::int32_t s = 1; s <= 8; ++s)
    t.read(week, first_module, last_module, s, slots[static_cast<std::size_t>(s - 1)]);
  // The pump block is located with n, not last_module, so a partial module range still finds the
  // right pumps. A layout with fewer than two values per pump leaves the second list unchanged.
  for (std::int32_t j = 1; j <= 2; ++j)
    t.read_pumps(week, n, first_pump, last_pump, j, pumps[static_cast<std::size_t>(j - 1)]);
}

// ------------------------------------------------------------ rounding

namespace {

template <class Round>
void round_values(std::int32_t n, std::span<float> values, std::int32_t d, Round round) {
  if (d < 0 || d > 5) return;
  float scale = 1.0f;
  for (std::int32_t i = 0; i < d; ++i) scale *= 10.0f;
  const std::size_t count = std::min(values.size(), static_cast<std::size_t>(std::max(n, 0)));
  for (std::size_t i = 0; i < count; ++i) {
    const float r = round(values[i] * scale);
    // The check must precede the cast, because converting an out-of-range float to an integer is
    // undefined. The upper test uses >= since 2^31 is exact in single precision while the largest
    // 32-bit integer is not.
    if (!std::isfinite(r) || r < -2147483648.0f || r >= 2147483648.0f) continue;
    values[i] = static_cast<float>(static_cast<std::int32_t>(r)) / scale;
  }
}

}  // namespace

// Halves and other negative values can go towards zero: -0.25 with d = 1 gives trunc(-2.5 + 0.5) =
// -2, hence -0.2.
void AvrundVerdier(std::int32_t n, std::span<float> values, std::int32_t d) {
  round_values(n, values, d, [](float x) { return std::trunc(x + 0.5f); });
}

// Symmetric around zero: -0.25 with d = 1 gives round(-2.5) = -3, hence -0.3. The two routines are
// therefore not interchangeable for negative values.
void AvrundVerdierNint(std::int32_t n, std::span<float> values, std::int32_t d) {
  round_values(n, values, d, [](float x) { return std::round(x); });
}

}  // namespace vardolin
