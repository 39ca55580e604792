// The time-dependent restriction table of a loaded window of weeks and the
// access to it by restriction type.
//
// A week record holds eight values per module (slots 1..8) and behind all
// modules two per pump. Callers name a restriction by its type code:
//   type 1 -> slot 1 maximum reservoir (Mm3)     type 5 -> slot 8 minimum bypass
//   type 2 -> slot 2 minimum reservoir (Mm3)     type 6 -> slot 3 buffer control curve (%)
//   type 3 -> slot 5 maximum discharge           type 7 -> slot 4 energy equivalent (GWh/Mm3)
//   type 4 -> slot 6 minimum discharge           type 8 -> slot 7 maximum bypass
// A requested week outside the loaded window [F, S] is moved into it by whole
// 52-week cycles (UkeIDatasyklus); a week that no whole number of cycles
// brings inside is clamped to F (before the window) or S (behind it).
//
// Value lists are indexed by module position: module m's value is element
// m - 1 of the span. Modules outside the list or the table are skipped. No
// routine here allocates except UtvidDynVerdier (and KOPDYN through it).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace vardolin {

inline constexpr std::int32_t kDynSyklus = 52;  // weeks of one data cycle
inline constexpr std::int32_t kDynVerdierPrModul = 8;
inline constexpr std::int32_t kDynVerdierPrPumpe = 2;

// The restriction table of one loaded window (Norwegian: time-dependent
// restriction). Value position p (1-based) is Verdier[p - 1].
struct DynRestriksjon {
  std::int32_t Forsteuke = 1000;  // first week of the loaded window
  std::int32_t Sisteuke = 0;      // last week of the loaded window
  std::int32_t AntUker = 0;       // Sisteuke - Forsteuke + 1
  std::int32_t VerdierPrUke = 0;  // 8 x modules + 2 x pumps
  std::int32_t VerdierPrModul = 0;
  std::int32_t VerdierPrPumpe = 0;
  std::int32_t AntVerdier = 0;    // values held: AntUker x VerdierPrUke
  std::vector<float> Verdier;
};

// The window and the layout of a value list.
struct DynGeometri {
  std::int32_t Forsteuke = 1000;
  std::int32_t Sisteuke = 0;
  std::int32_t VerdierPrUke = 0;
  std::int32_t VerdierPrModul = kDynVerdierPrModul;
  std::int32_t VerdierPrPumpe = kDynVerdierPrPumpe;
};

DynGeometri geometri(const DynRestriksjon& table);

// The week w moved into the window [first, last] by whole cycles of
// `cycle` weeks: unchanged inside; before the window the first week at or
// after `first` a whole number of cycles later (clamped to `first` when that
// lies behind `last`); behind it the last week at or before `last` a whole
// number of cycles earlier (clamped to `last` when that lies before `first`).
// A cycle below 1 only clamps to the window.
std::int32_t UkeIDatasyklus(std::int32_t week, std::int32_t first, std::int32_t last, std::int32_t cycle);

// A value list seen through its window and layout: the one place where a
// type becomes a slot, a week is folded and values are copied with the
// module stride. V is float (read and write) or const float (read only).
template <class V>
class DynTabell {
 public:
  DynTabell(std::span<V> values, const DynGeometri& g) : values_(values), g_(g) {}

  // Slot of a restriction type code, 0 for any other code.
  static std::int32_t slot_of(std::int32_t type);
  // The requested week folded into the window with the 52-week cycle.
  std::int32_t fold(std::int32_t week) const { return UkeIDatasyklus(week, g_.Forsteuke, g_.Sisteuke, kDynSyklus); }

  // out(m) = slot of module m, m = first..last, in the folded week.
  void read(std::int32_t week, std::int32_t first, std::int32_t last, std::int32_t slot, std::span<float> out) const;
  // out(p) = slot of module p for every p of `modules`.
  void read_list(std::int32_t week, std::span<const std::int32_t> modules, std::int32_t slot,
                 std::span<float> out) const;
  // Pump value j (1 or 2) of pumps first..last, behind `modules` modules.
  void read_pumps(std::int32_t week, std::int32_t modules, std::int32_t first, std::int32_t last, std::int32_t j,
                  std::span<float> out) const;
  // Slot of module m = in(m), m = first..last, in the folded week.
  void write(std::int32_t week, std::int32_t first, std::int32_t last, std::int32_t slot,
             std::span<const float> in) const
    requires(!std::is_const_v<V>);
  // Largest value of the slot over all weeks of the window and modules
  // first..last; -3.4028235E+38 when either range is empty.
  float max_over(std::int32_t slot, std::int32_t first, std::int32_t last) const;

 private:
  // Clamps first..last to the modules whose slot lies in the value list and
  // whose element lies in a list of `room` elements; base = 0-based start
  // of the week. False when nothing remains.
  bool clamp(std::int64_t base, std::int32_t slot, std::int32_t room, std::int32_t& first,
             std::int32_t& last) const;
  std::int64_t week_base(std::int32_t folded) const {
    return static_cast<std::int64_t>(folded - g_.Forsteuke) * g_.VerdierPrUke;
  }
  bool empty_window() const { return g_.Forsteuke > g_.Sisteuke; }

  std::span<V> values_;
  DynGeometri g_;
};

using DynLeser = DynTabell<const float>;
using DynSkriver = DynTabell<float>;

DynLeser leser(const DynRestriksjon& table);
DynSkriver skriver(DynRestriksjon& table);

// ---------------------------------------------------------- by type code
// An invalid type code gives the invalid-type report (three lines on
// standard output, message 4100) and leaves the list and the table as they
// are. The module count is not used.

// out(m) = the type's value of module m = first..last in the folded week.
void Tolk_iDynType(std::int32_t antall, std::int32_t week, std::int32_t first, std::int32_t last,
                   std::int32_t type, std::span<float> out, const DynRestriksjon& table);
// The type's value of module m = first..last in the folded week = in(m).
void Sett_iDynType(std::int32_t antall, std::int32_t week, std::int32_t first, std::int32_t last,
                   std::int32_t type, std::span<const float> in, DynRestriksjon& table);
// out(p) = the type's value of module p for p = modules(1..count).
void Tolk_iDynTypeListe(std::int32_t antall, std::int32_t week, std::int32_t count,
                        std::span<const std::int32_t> modules, std::int32_t type, std::span<float> out,
                        const DynRestriksjon& table);
// Slots 1..4 (maximum and minimum reservoir, buffer control curve, energy
// equivalent) of modules 1..n in the folded week.
void HentUkeRestriksjoner(std::int32_t n, std::int32_t week, std::span<float> maks_mag, std::span<float> min_mag,
                          std::span<float> styrekurve, std::span<float> ekv, const DynRestriksjon& table);
// All eight slots of modules 1..n and both values of pumps 1..np.
void HentAlleUkeRestriksjoner(std::int32_t n, std::int32_t np, std::int32_t week,
                              const std::array<std::span<float>, 8>& slots,
                              const std::array<std::span<float>, 2>& pumps, const DynRestriksjon& table);
// Slot of a type code; 0 and the invalid-type report for any other code.
void DynTypeTilSlot(std::int32_t type, std::int32_t& slot);

// Largest value of `slot` (given directly) over the window and modules
// first..last; -3.4028235E+38 when either range is empty.
float MaksDynVerdi(const DynRestriksjon& table, std::int32_t slot, std::int32_t first, std::int32_t last);
float MaksDynVerdi(std::span<const float> values, const DynGeometri& g, std::int32_t slot, std::int32_t first,
                   std::int32_t last);

// Grows Verdier to n values keeping the stored ones when AntVerdier < n
// (AntVerdier becomes n); nothing otherwise.
void UtvidDynVerdier(DynRestriksjon& table, std::int32_t n);

// Whole-year extension for the modelling of revision plans: unless skipped
// or the window already reaches week + 52, repeats the last 52-week cycle
// forward up to E = floor((week - 1) / 52) x 52 + 104 (Sisteuke = E).
// Needs a window starting at week 1 whose last week is a positive multiple
// of 52 and a known week layout; otherwise the prerequisite report (standard
// output and message 4000) and status 1, the table unchanged.
[[nodiscard]] int KOPDYN(std::int32_t week, bool skip, DynRestriksjon& table);

// ------------------------------------------- on a bare value list
// The same operations with the window and layout given as arguments and the
// slot given directly; the first argument is not used.
void LesDynSlot(std::int32_t unused, std::int32_t first, std::int32_t last, std::int32_t slot,
                std::span<float> out, std::int32_t per_week, std::int32_t week, std::int32_t first_week,
                std::int32_t last_week, std::span<const float> values, std::int32_t per_module);
void SkrivDynSlot(std::int32_t unused, std::int32_t first, std::int32_t last, std::int32_t slot,
                  std::span<const float> in, std::int32_t per_week, std::int32_t week, std::int32_t first_week,
                  std::int32_t last_week, std::span<float> values, std::int32_t per_module);
void LesDynSlotListe(std::int32_t unused, std::int32_t count, std::span<const std::int32_t> modules,
                     std::int32_t slot, std::span<float> out, std::int32_t per_week, std::int32_t week,
                     std::int32_t first_week, std::int32_t last_week, std::span<const float> values,
                     std::int32_t per_module);
void HentUkeRestriksjonerDirekte(std::int32_t n, std::int32_t first_week, std::int32_t last_week,
                                 std::int32_t week, std::span<float> maks_mag, std::span<float> min_mag,
                                 std::span<float> styrekurve, std::span<float> ekv, std::span<const float> values,
                                 std::int32_t per_week, std::int32_t per_module);
// Pump values start behind all n modules.
void HentAlleUkeRestriksjonerDirekte(std::int32_t n, std::int32_t unused, std::int32_t first_module,
                                     std::int32_t last_module, std::int32_t first_pump, std::int32_t last_pump,
                                     const std::array<std::span<float>, 8>& slots,
                                     const std::array<std::span<float>, 2>& pumps, std::int32_t per_week,
                                     std::int32_t week, std::int32_t first_week, std::int32_t last_week,
                                     std::span<const float> values, std::int32_t per_module,
                                     std::int32_t per_pump);

// ------------------------------------------------------------ rounding
// The first n values brought in place to d decimals (d = 0..5; any other d
// leaves them): AvrundVerdier truncates x x 10^d + 0.5 toward zero,
// AvrundVerdierNint rounds x x 10^d to the nearest integer (halves away from
// zero); both then divide by 10^d (single precision). A value whose scaled
// form does not fit a 32-bit integer (or is not finite) is left as it is.
void AvrundVerdier(std::int32_t n, std::span<float> values, std::int32_t d);
void AvrundVerdierNint(std::int32_t n, std::span<float> values, std::int32_t d);

}  // namespace vardolin
