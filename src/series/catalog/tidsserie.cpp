// Series catalogue, series references and the change-point and run-length
// routines.
#include "series/catalog/tidsserie.hpp"

#include "util/text/fixed_text.hpp"

#include <cmath>
#include <utility>

namespace vardolin {

namespace {

// Holds the one process-wide series catalogue, created at its first use, and provides the routines
// that move, refer to and search series. The catalogue's counters are kept apart from its stored
// sizes and storage flag: counters can be zeroed while the storage stays, and storage can be
// released while the counters stay. DimSeriekatalog brings the two together again and moves the
// entries when the table has to grow, so references to entries taken earlier must not be used
// after a growth. The step search and the run-length routines work on their arguments alone. There
// is no locking around the shared catalogue.
Seriekatalog& catalog_state() {
  static Seriekatalog catalog;
  return catalog;
}

// Storage of rows x columns default entries.
void make_storage(Seriekatalog& c, std::int32_t rows, std::int32_t columns) {
  // Clearing before the resize makes each entry a default one; resize alone would keep the old
  // entries.
  c.entries.clear();
  c.entries.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  c.stored_rows = rows;
  c.stored_columns = columns;
  c.has_storage = true;
}

}  // namespace

Seriekatalog& Tidsserietabell() { return catalog_state(); }

void reset_series_catalog() { catalog_state() = Seriekatalog{}; }

void NullstillSerieteller() {
  Seriekatalog& c = catalog_state();
  // The stored sizes and entries are left alone, so the next DimSeriekatalog can reuse the storage
  // if it is large enough.
  c.rows = 0;
  c.columns = 0;
  c.rows_in_use = 0;
}

void DimSeriekatalog(std::int32_t rows, std::int32_t columns) {
  Seriekatalog& c = catalog_state();
  const std::int32_t r = c.rows;
  const std::int32_t k = c.columns;
  // Counters that still name released storage ask for it to be made again.
  if (r >= rows && k >= columns && (c.has_storage || r < 1 || k < 1)) return;
  // Released storage has nothing to move, whatever the counters say.
  if (r < 1 || k < 1 || !c.has_storage) {
    const bool reusable = c.has_storage && c.stored_rows >= rows && c.stored_columns >= columns;
    if (!reusable) make_storage(c, std::max(rows, 0), std::max(columns, 0));
    c.rows = rows;
    c.columns = columns;
    return;
  }
  // Rows grow with ample room so that repeated small requests do not move the table each time:
  // from 10 rows, a request for 12 gives 10 + 100 * 2 = 210. Columns grow only to the number asked
  // for.
  const std::int32_t new_rows = rows > r ? r + 100 * (rows - r) : r;
  const std::int32_t new_columns = std::max(columns, k);
  Seriekatalog grown;
  make_storage(grown, new_rows, new_columns);
  for (std::int32_t i = 1; i <= r; ++i) {
    // The old entries and sizes stay in place until this loop is done, since c(i, j) must still
    // find them; only then does the catalogue take over the new storage.
    for (std::int32_t j = 1; j <= k; ++j) FlyttTidsserie(c(i, j), grown(i, j));
  }
  c.entries = std::move(grown.entries);
  c.stored_rows = new_rows;
  c.stored_columns = new_columns;
  // The counter takes the enlarged number, not the one asked for, so later requests up to it
  // return at once.
  c.rows = new_rows;
  c.columns = new_columns;
}

void FlyttTidsserie(Tidsserie& source, Tidsserie& target, std::optional<bool> keep_arrays,
                    std::optional<bool> move_reserved) {
  target.Navn = std::exchange(source.Navn, "dummy");
  target.Id = std::exchange(source.Id, 0);
  target.Enhet = std::exchange(source.Enhet, "dummy");
  target.StartTime = std::exchange(source.StartTime, 0);
  target.OppdatertAar = std::exchange(source.OppdatertAar, 0);
  target.OppdatertMnd = std::exchange(source.OppdatertMnd, 0);
  target.OppdatertDag = std::exchange(source.OppdatertDag, 0);
  target.StartAar = std::exchange(source.StartAar, 0);
  target.StartMnd = std::exchange(source.StartMnd, 0);
  target.StartDag = std::exchange(source.StartDag, 0);
  target.TimeStep = std::exchange(source.TimeStep, 1);
  target.TypeFunk = std::exchange(source.TypeFunk, 0);
  target.AkkType = std::exchange(source.AkkType, 0);
  // A source without a definition does not erase the one the target already has.
  if (source.Prisavsn != nullptr) target.Prisavsn = std::exchange(source.Prisavsn, nullptr);
  // With keep_arrays, NSteg stays behind together with Steg and Val, so the count still fits the
  // arrays on both sides.
  if (!keep_arrays.value_or(false)) {
    target.NSteg = std::exchange(source.NSteg, 0);
    if (!source.Steg.empty()) target.Steg = std::move(source.Steg);
    if (!source.Val.empty()) target.Val = std::move(source.Val);
    // A moved-from vector has an unspecified content, so it is cleared to make the source
    // definitely empty.
    source.Steg.clear();
    source.Val.clear();
  }
  if (move_reserved.value_or(false)) {
    target.Reserve1 = std::exchange(source.Reserve1, 0);
    target.Reserve2 = std::exchange(source.Reserve2, 0);
    target.Reserve3 = std::exchange(source.Reserve3, 0);
    target.ReserveA = std::move(source.ReserveA);
    target.ReserveB = std::move(source.ReserveB);
    target.ReserveC = std::move(source.ReserveC);
    source.ReserveA.clear();
    source.ReserveB.clear();
    source.ReserveC.clear();
  }
}

void FrigiSeriekatalog() {
  Seriekatalog& c = catalog_state();
  c.entries.clear();
  c.entries.shrink_to_fit();
  // The row and column counters stay, and with this flag off DimSeriekatalog knows that a table of
  // that size has to be made again.
  c.has_storage = false;
  c.stored_rows = 0;
  c.stored_columns = 0;
}

int InitSerieRef(SerieRef& ref, std::string_view name, double value, double divisor,
                 std::optional<std::int32_t> key, std::optional<bool> forecast, std::optional<std::int32_t> count) {
  // A blank name means there is no reference: it is a success and ref keeps its contents.
  if (TRIMLEN(name) == 0) return 0;
  const double scale = value / divisor;
  // Tested before ref is changed, so a zero divisor or a scale that is not finite leaves it
  // untouched. Value 50 and divisor 200 give the scale 0.25.
  if (divisor == 0.0 || !std::isfinite(scale)) return 1;
  const std::string_view cut = name.substr(0, std::min(name.size(), kSeriesNameWidth));
  ref.Navn = std::string(trimmed(cut));
  ref.Referanse = value;
  ref.Skala = scale;
  if (key) ref.Nokkel = *key;
  if (forecast) ref.BrukPrognose = *forecast;
  if (count) ref.Kolonner.allocate_extents({std::max(*count, 0)});
  return 0;
}

void NullstillSerieRef(SerieRef& ref, std::optional<std::int32_t> code) {
  ref.Navn.clear();
  ref.Rad = 0;
  ref.Omregning = code.value_or(0);
  ref.BrukPrognose = false;
  ref.Referanse = 0.0;
  ref.Skala = 0.0;
}

void FinnSteg(const Tidsserie& series, std::int32_t h, std::int32_t& segment, std::int32_t& next) {
  // NSteg may exceed what Steg holds, so the search is limited to the smaller of the two.
  const std::int32_t n = std::min<std::int32_t>(series.NSteg, static_cast<std::int32_t>(series.Steg.size()));
  if (n <= 1) {
    segment = 1;
    next = 2;
    return;
  }
  // At or after the last change point the last segment applies, and next = n + 1 lies outside the
  // array; callers must check it before using it as an index.
  if (h >= series.steg(n)) {
    segment = n;
    next = n + 1;
    return;
  }
  if (h < series.steg(1)) {
    segment = 1;
    next = 2;
    return;
  }
  // Steg(lo) <= h < Steg(hi) holds throughout.
  std::int32_t lo = 1;
  std::int32_t hi = n;
  while (hi - lo > 1) {
    // As hi - lo is at least 2, mid lies strictly between them and the interval shrinks each time.
    // For Steg 1, 25, 97 and h = 30, mid = 2 moves lo to 2, giving segment 2 and next 3.
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (series.steg(mid) <= h) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  segment = lo;
  next = lo + 1;
}

int TellRepetisjon(std::int32_t j, PArray<std::int32_t, 1>& runs, PArray<std::int32_t, 2>& repeats,
                   PArray<double, 2>& values, double x) {
  if (j < 1 || j > runs.extent(1) || j > repeats.extent(1) || j > values.extent(1)) return 1;
  // A reference, so raising n below also raises the stored number of runs for j.
  std::int32_t& n = runs(j);
  // Only an exactly equal value extends the latest run: 5, 5, 8 become two runs with repeats 2 and
  // 1.
  if (n >= 1 && n <= values.extent(2) && values(j, n) == x) {
    repeats(j, n) += 1;
    return 0;
  }
  // Room for a new run is checked before anything is written, so a full table returns 1 unchanged.
  if (n + 1 > repeats.extent(2) || n + 1 > values.extent(2) || n < 0) return 1;
  n += 1;
  values(j, n) = x;
  repeats(j, n) = 1;
  return 0;
}

void RepetisjonMiddel(std::int32_t n, const PArray<std::int32_t, 1>& divisors, const PArray<std::int32_t, 1>& runs,
                      const PArray<std::int32_t, 2>& repeats, const PArray<double, 2>& values,
                      PArray<double, 1>& sums) {
  for (std::int32_t j = 1; j <= n; ++j) {
    // Starts from what sums already holds, so the caller must set it beforehand. From 0, the runs
    // 2 x 5 and 1 x 8 with divisor 3 give 18 / 3 = 6.
    double s = sums(j);
    for (std::int32_t k = 1; k <= runs(j); ++k) s += repeats(j, k) * values(j, k);
    sums(j) = s / divisors(j);
  }
}

}  // namespace vardolin
