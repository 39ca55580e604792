// The revision record (Norwegian: revision data): revision entries, unit
// efficiency curves, week offsets and maximum-reservoir curves as the
// revision-file readers fill them, its release, and the list growth helper.
//
// The lists are std::vector with 1-based accessors (element i at i - 1); a
// list is "allocated" when it holds storage. Capacities are the readers'
// business: users read only up to the counts.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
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

// Grows a column-major table of `rader` x `kolonner` elements to at least
// `onsket_rader` x `onsket_kolonner`. When both extents already suffice
// nothing happens (not even to the wanted sizes). Otherwise the positive
// margin of each short dimension is added to its wanted size, the enlarged
// sizes are written back, the table is rebuilt with the new extents and the
// old rader x kolonner block keeps its (row, column) positions; new elements
// are value-initialised and the extents are updated. A table without storage
// is refused (returns 1, nothing changed); otherwise returns 0.
template <class T>
[[nodiscard]] int UtvidTabell(std::vector<T>& tabell, std::int32_t& rader, std::int32_t& kolonner,
                              std::int32_t& onsket_rader, std::int32_t& onsket_kolonner,
                              std::int32_t margin_rader = 0, std::int32_t margin_kolonner = 0) {
  if (tabell.empty() || rader < 0 || kolonner < 0 ||
      static_cast<std::int64_t>(rader) * kolonner > static_cast<std::int64_t>(tabell.size())) {
    return 1;
  }
  if (rader >= onsket_rader && kolonner >= onsket_kolonner) return 0;
  if (rader < onsket_rader && margin_rader > 0) onsket_rader += margin_rader;
  if (kolonner < onsket_kolonner && margin_kolonner > 0) onsket_kolonner += margin_kolonner;
  const std::int32_t nye_rader = onsket_rader > rader ? onsket_rader : rader;
  const std::int32_t nye_kolonner = onsket_kolonner > kolonner ? onsket_kolonner : kolonner;
  std::vector<T> ny(static_cast<std::size_t>(nye_rader) * static_cast<std::size_t>(nye_kolonner));
  for (std::int32_t j = 0; j < kolonner; ++j) {
    for (std::int32_t i = 0; i < rader; ++i) {
      ny[static_cast<std::size_t>(j) * nye_rader + i] = tabell[static_cast<std::size_t>(j) * rader + i];
    }
  }
  tabell = std::move(ny);
  rader = nye_rader;
  kolonner = nye_kolonner;
  return 0;
}

// The named list and table members of the growth family: 4-byte and 8-byte
// elements over the one list helper and the one table helper above.
inline void UtvidListe4A(std::vector<float>& liste, std::int32_t& onsket, std::int32_t margin = 0) {
  UtvidListe(liste, onsket, margin);
}
inline void UtvidHeltallsliste(std::vector<std::int32_t>& liste, std::int32_t& onsket, std::int32_t margin = 0) {
  UtvidListe(liste, onsket, margin);
}
inline void UtvidListe8(std::vector<double>& liste, std::int32_t& onsket, std::int32_t margin = 0) {
  UtvidListe(liste, onsket, margin);
}
[[nodiscard]] inline int UtvidTabell4A(std::vector<float>& tabell, std::int32_t& rader, std::int32_t& kolonner,
                                       std::int32_t& onsket_rader, std::int32_t& onsket_kolonner,
                                       std::int32_t margin_rader = 0, std::int32_t margin_kolonner = 0) {
  return UtvidTabell(tabell, rader, kolonner, onsket_rader, onsket_kolonner, margin_rader, margin_kolonner);
}
[[nodiscard]] inline int UtvidTabell4B(std::vector<std::int32_t>& tabell, std::int32_t& rader, std::int32_t& kolonner,
                                       std::int32_t& onsket_rader, std::int32_t& onsket_kolonner,
                                       std::int32_t margin_rader = 0, std::int32_t margin_kolonner = 0) {
  return UtvidTabell(tabell, rader, kolonner, onsket_rader, onsket_kolonner, margin_rader, margin_kolonner);
}
[[nodiscard]] inline int UtvidTabell8(std::vector<double>& tabell, std::int32_t& rader, std::int32_t& kolonner,
                                      std::int32_t& onsket_rader, std::int32_t& onsket_kolonner,
                                      std::int32_t margin_rader = 0, std::int32_t margin_kolonner = 0) {
  return UtvidTabell(tabell, rader, kolonner, onsket_rader, onsket_kolonner, margin_rader, margin_kolonner);
}

// Releases a block of six lists when the first of them holds storage;
// otherwise leaves all six as they are.
template <class T>
void FrigiListesett(std::span<std::vector<T>, 6> lister) {
  if (lister[0].empty()) return;
  for (auto& liste : lister) std::vector<T>().swap(liste);
}

// A record that owns two lists (Norwegian: two-list entry).
template <class T>
struct ToListepost {
  std::vector<T> Forste;  // first list
  std::vector<T> Andre;   // second list
};

// When `poster` holds storage: releases both lists of entries 1..antall
// whose first list holds storage (antall is clamped to the entries there
// are), then the list of entries itself.
template <class T>
void FrigiToListeposter(std::int32_t antall, std::vector<ToListepost<T>>& poster) {
  if (poster.empty()) return;
  const std::size_t n = antall < 0 ? 0 : std::min(static_cast<std::size_t>(antall), poster.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (poster[i].Forste.empty()) continue;
    std::vector<T>().swap(poster[i].Forste);
    std::vector<T>().swap(poster[i].Andre);
  }
  std::vector<ToListepost<T>>().swap(poster);
}

// Index set attached to an index record: two integer lists, a third that is
// either a list of its own or the first list under a second name, and the
// three views (third list, first list, the record's own integer list).
struct Indekssett {
  std::vector<std::int32_t> Forste;   // first list
  std::vector<std::int32_t> Andre;    // second list
  std::vector<std::int32_t> Tredje;   // third list when it is a list of its own
  bool TredjeErForste = false;        // the third list is the first list
  std::array<std::span<std::int32_t>, 3> Visninger{};  // third, first, own list
  bool Bygget = false;                // the set's lists exist
};

// Record with a count, a switch, its own integer list and an index set.
struct Indeksrecord {
  std::int32_t Antall = 0;            // count of each list
  bool Bryter = false;                // true: the third list is a list of its own
  std::vector<std::int32_t> Heltall;  // the record's own integer list
  Indekssett Sett;                    // attached index set
};

// Releases the set's lists if they exist, then builds them: two integer
// lists of Antall elements, a third of its own when Bryter is true and
// otherwise the first list under a second name, and the three views.
// A negative count builds empty lists.
void ByggIndekssett(Indeksrecord& record);

// When the set's lists exist: releases the third list unless it is the
// first list, then the first and second lists and the views.
void FrigiIndekssett(Indeksrecord& record);

}  // namespace vardolin
