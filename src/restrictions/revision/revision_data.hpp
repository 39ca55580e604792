// The revision record (Norwegian: revision data): revision entries, unit
// efficiency curves, week offsets and maximum-reservoir curves as the
// revision-file readers fill them, its release, and the list growth helper.
//
// The lists are std::vector with 1-based accessors (element i at i - 1); a
// list is "allocated" when it holds storage. Capacities are the readers'
// business: users read only up to the counts.
#pragma once

#include <cstdint>
#include <vector>

namespace vardolin {

// Breakpoints of one efficiency curve slot.
inline constexpr std::int32_t kRevisjonKnekkpunkter = 9;

// Revision entries, efficiency curves, week offsets and maximum-reservoir
// curves of one revision source (Norwegian: revision data).
struct Revisjonsdata {
  std::int32_t nRev = 0;            // entries kept (first nRev of the entry lists)
  std::int32_t nKurver = 0;         // efficiency curves stored
  std::int32_t nForskyvninger = 0;  // week offsets in Ukeforskyvning
  std::vector<std::int32_t> StartUke;     // first week of each entry (clamped)
  std::vector<std::int32_t> SluttUke;     // last week of each entry (clamped)
  std::vector<std::int32_t> Modulindeks;  // module position (module mode) / own position (unit mode)
  std::vector<std::int32_t> Enhetsnr;     // unit number (unit mode)
  std::vector<std::int32_t> KurveEier;    // owner of each efficiency curve
  std::vector<std::int32_t> Ukeforskyvning;  // week offsets
  std::vector<float> MWUte;               // MW out of service of each entry
  std::vector<float> Verdi2;              // second value of each entry (pump reductions)
  // 9 x 2 x curves, column-major: (i, j, c) at ((c - 1) * 2 + j - 1) * 9 + i - 1.
  std::vector<float> Virkningsgradskurve;
  std::int32_t nMaksmag = 0;              // maximum-reservoir curves
  std::vector<std::int32_t> MaksmagEier;  // owner of each maximum-reservoir curve
  // curves x weeks, column-major with MaksmagRader rows: (k, w) at (w - 1) * MaksmagRader + k - 1.
  std::vector<float> Maksmag;
  std::int32_t MaksmagRader = 0;          // row extent (curve capacity) of Maksmag

  float& kurve(std::int32_t i, std::int32_t j, std::int32_t c) {
    return Virkningsgradskurve[static_cast<std::size_t>(((c - 1) * 2 + j - 1) * kRevisjonKnekkpunkter + i - 1)];
  }
  float kurve(std::int32_t i, std::int32_t j, std::int32_t c) const {
    return Virkningsgradskurve[static_cast<std::size_t>(((c - 1) * 2 + j - 1) * kRevisjonKnekkpunkter + i - 1)];
  }
  float& maksmag(std::int32_t k, std::int32_t w) {
    return Maksmag[static_cast<std::size_t>((w - 1) * MaksmagRader + k - 1)];
  }
  float maksmag(std::int32_t k, std::int32_t w) const {
    return Maksmag[static_cast<std::size_t>((w - 1) * MaksmagRader + k - 1)];
  }
  // Capacity of the entry lists and of the efficiency-curve lists.
  std::int32_t post_kapasitet() const { return static_cast<std::int32_t>(StartUke.size()); }
  std::int32_t kurve_kapasitet() const { return static_cast<std::int32_t>(KurveEier.size()); }
};

// Releases every list of the record that holds storage; the counts stay as
// they are. Safe on a record never filled or already released.
void FrigiRevisjonsdata(Revisjonsdata& data);

// Grows a list to hold at least `onsket` elements, keeping its contents in
// place. When the list already holds that many nothing happens (not even to
// `onsket`). Otherwise a positive margin is added to the wanted size, the
// enlarged size is written back to `onsket`, and the list is resized to it;
// new elements are value-initialised. Never fails (allocation failure ends
// the program).
template <class T>
void UtvidListe(std::vector<T>& liste, std::int32_t& onsket, std::int32_t margin = 0) {
  if (onsket <= 0 || static_cast<std::int64_t>(liste.size()) >= onsket) return;
  if (margin > 0) onsket += margin;
  liste.resize(static_cast<std::size_t>(onsket));
}

}  // namespace vardolin
