// Series objects (`Tidsserie`), the series catalogue of a process
// (`Tidsserietabell`) and series references (`SerieRef`), with the routines
// that make, grow and reset them and three small routines on change-point and
// run-length lists.
//
// Process-wide state: one catalogue per process, owned by this module; it
// lives until the process ends. Tests call reset_series_catalog().
#pragma once

#include "series/periods/prisavsnitt.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Storage type codes of a series object (the letters "y" to "}").
inline constexpr std::int32_t kTypeFlexible = 121;   // change points
inline constexpr std::int32_t kTypePeriods = 122;    // values fixed by a load-period definition
inline constexpr std::int32_t kTypeWeekly = 123;
inline constexpr std::int32_t kTypeDaily = 124;
inline constexpr std::int32_t kTypeHourly = 125;

// Accumulation types.
inline constexpr std::int32_t kAkkSum = 1;   // a value is an amount
inline constexpr std::int32_t kAkkMean = 2;  // a value is a level

// Width of series names and units in files and records.
inline constexpr std::size_t kSeriesNameWidth = 100;

// A series object (Norwegian: time series): one series, or one year of it.
// Texts are held without trailing blanks. `Steg` and `Val` own their values;
// a series hands them over by move (FlyttTidsserie), never by copy.
struct Tidsserie {
  std::string Navn = "dummy";   // name ("TS_name")
  std::int32_t Id = 0;          // id ("TS_id"); in the catalogue the row's key
  std::string Enhet = "dummy";  // unit ("measurement_unit")
  std::int32_t StartTime = 0;   // hour of the day (1..24) of the first value
  std::int32_t OppdatertAar = 0, OppdatertMnd = 0, OppdatertDag = 0;  // last update
  std::int32_t StartAar = 0, StartMnd = 0, StartDag = 0;              // first value
  std::int32_t TimeStep = 1;    // hours per value: 168, 24, 1
  std::int32_t TypeFunk = 0;    // storage type code 121..125
  std::int32_t AkkType = 0;     // 1 accumulating, 2 averaging
  std::int32_t NSteg = 0;       // number of values (and change points)
  std::vector<std::int32_t> Steg;  // type 121: hour at which value i begins (Steg[i-1])
  std::vector<double> Val;         // the values (Val[i-1] is value i)
  // Reserved words and arrays: never set by the system.
  std::int32_t Reserve1 = 0;
  std::int64_t Reserve2 = 0;
  std::int64_t Reserve3 = 0;
  std::vector<double> ReserveA;
  std::vector<double> ReserveB;
  std::vector<std::int64_t> ReserveC;
  // The series' own load-period definition (type 122); not owned.
  Prisavsnitt* Prisavsn = nullptr;

  // Value and change point i (1-based).
  double& val(int i) { return Val[static_cast<std::size_t>(i - 1)]; }
  double val(int i) const { return Val[static_cast<std::size_t>(i - 1)]; }
  std::int32_t steg(int i) const { return Steg[static_cast<std::size_t>(i - 1)]; }
};

// The series catalogue of a process (Norwegian: time-series table): a table of
// series objects, row r one catalogued series, column k year k of the run's
// series period (one column more for the mean). Counters: `rows` and
// `columns` of the storage, `rows_in_use` catalogued series.
struct Seriekatalog {
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  std::int32_t rows_in_use = 0;
  bool has_storage = false;
  std::int32_t stored_rows = 0;     // shape of `entries`
  std::int32_t stored_columns = 0;
  std::vector<Tidsserie> entries;   // row-major, stored_rows x stored_columns

  // Whether the storage holds entry (r, k); after FrigiSeriekatalog the
  // counters may still name rows that no longer exist.
  bool holds(int r, int k) const {
    return has_storage && r >= 1 && k >= 1 && r <= stored_rows && k <= stored_columns;
  }

  // Entry (r, k), 1-based; within the storage's shape.
  Tidsserie& operator()(int r, int k) {
    return entries[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(stored_columns) +
                   static_cast<std::size_t>(k - 1)];
  }
};

// The catalogue of this process.
Seriekatalog& Tidsserietabell();

// Tests: forgets the catalogue (storage and counters).
void reset_series_catalog();

// Series reference (Norwegian): the link from a module, wind park or price
// series to its catalogue row, with the scaling of the linked series.
struct SerieRef {
  std::string Navn;              // linked series; empty = none
  std::int32_t Rad = 0;          // catalogue row; 0 = not catalogued
  std::int32_t Nokkel = 0;       // second half of the catalogue key
  std::int32_t Omregning = 0;    // week-conversion code (0, 3, 13)
  bool BrukPrognose = false;     // use inflow forecasts
  double Referanse = 0.0;        // reference value of the link
  double Skala = 0.0;            // Referanse / the series' own reference value
  PArray<std::int32_t, 1> Kolonner;  // optional: catalogue column per scenario
};

// Sets the three counters of the catalogue to 0; the storage stays.
void NullstillSerieteller();

// Makes sure the catalogue has at least `rows` rows and `columns` columns.
// With no storage (also after FrigiSeriekatalog, whatever the counters say),
// or counters at 0, storage of exactly that shape is made
// (storage left from before a counter reset is reused when it is large
// enough). Otherwise missing rows grow the table by 100 rows for every row
// asked beyond the current count; columns grow to the number asked; nothing
// ever shrinks. Entries keep their position and contents; new entries are
// default series objects. Never fails.
void DimSeriekatalog(std::int32_t rows, std::int32_t columns);

// Moves `source` into `target` and resets the moved fields of `source`. With
// keep_arrays true the values, change points and count stay in the source
// (and the target keeps its own); with move_reserved true the reserved words
// and arrays move too.
void FlyttTidsserie(Tidsserie& source, Tidsserie& target, std::optional<bool> keep_arrays = std::nullopt,
                    std::optional<bool> move_reserved = std::nullopt);

// Resets every entry of the storage and releases it; the counters stay.
void FrigiSeriekatalog();

// Initialises a reference: name (cut to 100 characters), Referanse = value,
// Skala = value / divisor; the key, forecast flag and a zeroed column list
// of `count` entries when given. A blank name changes nothing and is status
// 0. A divisor of 0 (or a scale that is not finite) is refused: status 1 and
// the reference is left as it was.
[[nodiscard]] int InitSerieRef(SerieRef& ref, std::string_view name, double value, double divisor,
                               std::optional<std::int32_t> key = std::nullopt,
                               std::optional<bool> forecast = std::nullopt,
                               std::optional<std::int32_t> count = std::nullopt);

// Resets a reference: no name, no row, Omregning = code (or 0), no forecast,
// Referanse and Skala 0. Nokkel and Kolonner stay.
void NullstillSerieRef(SerieRef& ref, std::optional<std::int32_t> code = std::nullopt);

// Segment of hour h in a change-point series: the i with Steg(i) <= h <
// Steg(i+1), found by bisection, and i + 1; NSteg and NSteg + 1 at or after
// the last change point; 1 and 2 for a single change point. An hour before
// the first change point gives segment 1.
void FinnSteg(const Tidsserie& series, std::int32_t h, std::int32_t& segment, std::int32_t& next);

// Run-length list of series j (rows of `repeats` and `values`, N(j) runs):
// appends x, extending the last run when x equals its value exactly (a NaN
// never does). Status 1 (nothing changed) when j or the new run lies outside
// the arrays.
[[nodiscard]] int TellRepetisjon(std::int32_t j, PArray<std::int32_t, 1>& runs, PArray<std::int32_t, 2>& repeats,
                                 PArray<double, 2>& values, double x);

// S(j) = (S(j) + sum of repeats x values over the runs of j) / D(j), j = 1..n.
void RepetisjonMiddel(std::int32_t n, const PArray<std::int32_t, 1>& divisors, const PArray<std::int32_t, 1>& runs,
                      const PArray<std::int32_t, 2>& repeats, const PArray<double, 2>& values,
                      PArray<double, 1>& sums);

}  // namespace vardolin
