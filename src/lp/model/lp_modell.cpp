// The LP problem record's operations: sizing, row and column appends,
// marking and removing slack rows.
#include "lp/model/lp_modell.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "util/format/format.hpp"

namespace vardolin {

namespace {

int g_fjern_calls = 0;  // FJERN_RADER calls in this process

// Sizes one array to n elements: anew (contents dropped) or keeping the
// first elements.
template <class T>
void size_array(LpArray<T>& a, int n, bool keep) {
  if (keep) {
    a.resize_keep(n);
  } else {
    a.allocate(n);
  }
}

// The three groups of arrays, each sized as a whole.
void size_rows(LPModell& lp, int n, bool keep) {
  size_array(lp.row_type, n, keep);
  size_array(lp.rhs, n, keep);
  size_array(lp.row_range, n, keep);
  size_array(lp.row_dual, n, keep);
  size_array(lp.row_activity, n, keep);
  size_array(lp.row_tag, n, keep);
  size_array(lp.delete_flag, n, keep);
  size_array(lp.row_start, n + 1, keep);
  lp.row_cap = n;
}

void size_cols(LPModell& lp, int n, bool keep) {
  size_array(lp.obj, n, keep);
  size_array(lp.col_upper, n, keep);
  size_array(lp.col_lower, n, keep);
  size_array(lp.x, n, keep);
  size_array(lp.reduced_cost, n, keep);
  size_array(lp.col_tag, n, keep);
  lp.col_cap = n;
}

void size_nz(LPModell& lp, int n, bool keep) {
  size_array(lp.nz_row, n, keep);
  size_array(lp.nz_col, n, keep);
  size_array(lp.nz_value, n, keep);
  size_array(lp.changed_list, n, keep);
  lp.nz_cap = n;
}

void allocate_rows(LPModell& lp, int n) { size_rows(lp, n, false); }
void allocate_cols(LPModell& lp, int n) { size_cols(lp, n, false); }
void allocate_nz(LPModell& lp, int n) { size_nz(lp, n, false); }
void grow_rows(LPModell& lp, int n) { size_rows(lp, n, true); }
void grow_cols(LPModell& lp, int n) { size_cols(lp, n, true); }
void grow_nz(LPModell& lp, int n) { size_nz(lp, n, true); }

// List-directed line of a text and an integer.
void say(const char* text, int value) { std::printf("%s\n", list_line(text, value).c_str()); }

// Closes the coefficient gap of rows first..last (a block of deleted rows
// in the current numbering) and renumbers everything after it.
void remove_row_block(LPModell& lp, int first, int last, int nrow_now) {
  const int block = last - first + 1;
  const int p0 = lp.row_start(first);
  const int p1 = lp.row_start(last + 1);
  const int removed = p1 - p0;
  for (int p = p1; p <= lp.nz; ++p) {
    const int q = p - removed;
    lp.nz_value(q) = lp.nz_value(p);
    lp.nz_col(q) = lp.nz_col(p);
    lp.nz_row(q) = lp.nz_row(p) - block;
  }
  lp.nz -= removed;
  // Row starts of the rows after the block move down by the block length.
  for (int r = last + 1; r <= nrow_now + 1; ++r) lp.row_start(r - block) = lp.row_start(r) - removed;
}

}  // namespace

void INIT_LPMODELL(LPModell& lp, int nrow_est, int ncol, int nz_est, int extra) {
  nrow_est = std::max(nrow_est, 0);
  ncol = std::max(ncol, 0);
  nz_est = std::max(nz_est, 0);
  extra = std::max(extra, 0);
  if (lp.col_cap <= 0) {
    allocate_rows(lp, 2 * nrow_est);
    allocate_cols(lp, ncol + extra);
    allocate_nz(lp, 2 * nz_est + extra);
    lp.col_status.allocate(1);
    lp.row_status.allocate(1);
    if (!lp.name_parts.allocated()) lp.name_parts.allocate(1);
    // A record sized for no columns must still count as allocated.
    if (lp.col_cap <= 0) allocate_cols(lp, 1);
  } else {
    if (lp.col_cap < ncol + extra) allocate_cols(lp, ncol + extra);
    if (lp.row_cap < nrow_est) allocate_rows(lp, nrow_est);
    if (lp.nz_cap < 2 * nz_est + extra) allocate_nz(lp, 2 * nz_est + extra);
  }
  lp.nrow = 0;
  lp.ncol = 0;
  lp.nz = 0;
  lp.unsorted_rows = 0;
  lp.new_rows = 0;
  lp.new_cols = 0;
  lp.nchanged = 0;
  lp.ndelete = 0;
  lp.nlogged = 0;
  lp.rows_changed = false;
  lp.obj_changed = false;
  lp.upper_changed = false;
  lp.lower_changed = false;
  lp.delete_flag.fill(0);
  if (lp.row_start.allocated()) lp.row_start(1) = 1;
}

void LEGG_TIL_RAD(LPModell& lp, std::span<const int> cols, std::span<const double> values, double rhs,
                  double range, int type, int tag) {
  assert(cols.size() >= values.size());
  const int k = static_cast<int>(values.size());
  const int d = lp.nrow + 1;
  if (d > lp.row_cap) grow_rows(lp, 2 * lp.nrow + 2);
  if (lp.nz + k > lp.nz_cap) grow_nz(lp, 2 * (lp.nz + k));
  for (int j = 0; j < k; ++j) {
    const int p = lp.nz + 1 + j;
    lp.nz_value(p) = values[static_cast<std::size_t>(j)];
    lp.nz_col(p) = cols[static_cast<std::size_t>(j)];
    lp.nz_row(p) = d;
  }
  lp.row_start(d) = lp.nz + 1;
  lp.row_start(d + 1) = lp.nz + k + 1;
  lp.nz += k;
  lp.nrow = d;
  lp.rhs(d) = rhs;
  lp.row_type(d) = type;
  if (type == kRowRanged) lp.row_range(d) = range;
  if (tag != kNoRowTag) lp.row_tag(d) = tag;
  ++lp.new_rows;
  if (lp.log_added) {
    ++lp.nlogged;
    if (lp.nlogged > lp.added_rows.size()) lp.added_rows.resize_keep(2 * lp.nlogged);
    lp.added_rows(lp.nlogged) = d;
  }
}

namespace {

// Appends one column; its tag only when one is given.
void append_column(LPModell& lp, double lower, double upper, double objective, const int* tag) {
  const int c = lp.ncol + 1;
  if (c > lp.col_cap) grow_cols(lp, 2 * lp.ncol + 2);
  lp.col_lower(c) = lower;
  lp.col_upper(c) = upper;
  lp.obj(c) = objective;
  if (tag != nullptr) lp.col_tag(c) = *tag;
  lp.ncol = c;
  ++lp.new_cols;
}

}  // namespace

void LEGG_TIL_KOLONNE(LPModell& lp, double lower, double upper, double objective, int tag) {
  append_column(lp, lower, upper, objective, &tag);
}

void LEGG_TIL_KOLONNE_R4(LPModell& lp, float lower, float upper, float objective) {
  append_column(lp, lower, upper, objective, nullptr);
}

int FJERN_MATRISEELEMENT(LPModell& lp, int first, int end, int& removed) {
  removed = 0;
  if (first < 1 || end < first || end > lp.nrow + 1 || end > lp.row_start.size()) return 1;
  const int shift = end - first;
  const int old_nz = lp.nz;
  const int p0 = lp.row_start(first);
  const int p1 = lp.row_start(end);
  // Row starts that do not bound a run of coefficients in use are refused
  // before anything moves.
  if (p0 < 1 || p1 < p0 || p1 > old_nz + 1) return 1;
  if (first > lp.unsorted_rows) {
    // Rows in order: the block is one run of positions.
    removed = p1 - p0;
    for (int p = p1; p <= old_nz; ++p) {
      const int q = p - removed;
      lp.nz_value(q) = lp.nz_value(p);
      lp.nz_col(q) = lp.nz_col(p);
      lp.nz_row(q) = lp.nz_row(p) - shift;
    }
    lp.nz = old_nz - removed;
    return 0;
  }
  // Unsorted rows: every coefficient is looked at.
  int ledig = 1;  // next free position
  int neste = 1;  // next position to look at
  for (; neste <= old_nz; ++neste) {
    const int row = lp.nz_row(neste);
    if (row >= first && row < end) continue;
    lp.nz_value(ledig) = lp.nz_value(neste);
    lp.nz_col(ledig) = lp.nz_col(neste);
    lp.nz_row(ledig) = row >= end ? row - shift : row;
    ++ledig;
  }
  lp.nz = ledig - 1;
  removed = old_nz - lp.nz;
  const int expected = old_nz - (p1 - p0);
  if (lp.nz != expected) {
    std::printf("%s\n", list_line("FJERN_MATRISEELEMENT NZ, LEDIG, NESTE ", lp.nz, ledig, neste, old_nz).c_str());
    std::fflush(stdout);
  }
  return 0;
}

void LEGG_TIL_KOLONNER(LPModell& lp, int n, std::span<const double> lower, std::span<const double> upper,
                       std::span<const double> objective, std::span<const int> tags) {
  if (n <= 0) return;
  [[maybe_unused]] const auto un = static_cast<std::size_t>(n);
  assert(lower.size() >= un && upper.size() >= un && objective.size() >= un);
  if (lp.ncol + n > lp.col_cap) grow_cols(lp, 2 * (lp.ncol + n));
  for (int j = 0; j < n; ++j) {
    const int c = lp.ncol + 1 + j;
    const auto uj = static_cast<std::size_t>(j);
    lp.col_lower(c) = lower[uj];
    lp.col_upper(c) = upper[uj];
    lp.obj(c) = objective[uj];
    if (uj < tags.size()) lp.col_tag(c) = tags[uj];
  }
  lp.ncol += n;
  lp.new_cols += n;
}

void SETT_FILNAVNDEL(LPModell& lp, int k, int value) {
  if (k < 1) return;
  if (k > lp.nname_parts) {
    if (lp.name_parts.size() < k) lp.name_parts.resize_keep(k);
    lp.nname_parts = k;
  }
  lp.name_parts(k) = value;
}

void MERK_SLAKKE_RADER(LPModell& lp, std::span<const int> /*rowmap*/, double tol) {
  int marked = 0;
  for (int i = 1; i <= lp.nrow; ++i) {
    lp.delete_flag(i) = 0;
    const int t = lp.row_type(i);
    if (std::fabs(lp.row_dual(i)) < 1e-12 && (t == kRowGreater || t == kRowLess) &&
        std::fabs(lp.row_activity(i)) > tol) {
      lp.delete_flag(i) = 1;
      ++marked;
    }
  }
  lp.ndelete = marked;
}

void FJERN_RADER(LPModell& lp, std::span<int> rowmap) {
  ++g_fjern_calls;
  for (int k = 1; k <= lp.nrow; ++k) {
    if (lp.row_start(k) >= lp.row_start(k + 1)) say("BANZAI 1", g_fjern_calls);
  }
  if (lp.ndelete < 1) return;
  assert(rowmap.size() >= static_cast<std::size_t>(lp.nrow));
  const int nrow_old = lp.nrow;
  const int nrow2 = nrow_old - lp.ndelete;

  int ledig = 1;  // first free position
  while (ledig <= nrow_old && lp.delete_flag(ledig) != 1) ++ledig;

  // Walk the rows after the first flagged one. Rows keep their position in
  // the coefficient arrays until a block is closed, so the current row count
  // shrinks as blocks go; `shift` is how far the current numbering lies
  // below the original one.
  int shift = 0;
  int block_first = 0;  // original number of the first row of the open block
  int kandidat = ledig;
  if (ledig <= nrow_old) block_first = ledig;
  for (kandidat = ledig + 1; kandidat <= nrow_old; ++kandidat) {
    if (lp.delete_flag(kandidat) == 1) {
      if (block_first == 0) block_first = kandidat;
      continue;
    }
    if (block_first != 0) {
      const int first = block_first - shift;
      const int last = kandidat - 1 - shift;
      remove_row_block(lp, first, last, nrow_old - shift);
      shift += last - first + 1;
      block_first = 0;
      const int nrow_now = nrow_old - shift;
      for (int r = 1; r <= nrow_now; ++r) {
        if (lp.row_start(r) >= lp.row_start(r + 1)) say("BANZAI 2", g_fjern_calls);
      }
    }
    // The candidate now sits at kandidat - shift, which is the free position.
    const int from = kandidat;
    const int to = ledig;
    if (from != to) {
      lp.row_type(to) = lp.row_type(from);
      lp.rhs(to) = lp.rhs(from);
      lp.row_range(to) = lp.row_range(from);
      lp.row_tag(to) = lp.row_tag(from);
    }
    rowmap[static_cast<std::size_t>(to - 1)] = rowmap[static_cast<std::size_t>(from - 1)];
    ++ledig;
  }
  if (block_first != 0) {
    const int first = block_first - shift;
    const int last = nrow_old - shift;
    remove_row_block(lp, first, last, nrow_old - shift);
    shift += last - first + 1;
  }
  lp.unsorted_rows = 0;
  if (nrow2 != ledig - 1) {
    // ndelete disagrees with the flags: the flags decide, so the record keeps
    // every unflagged row and the solver layer deletes exactly the flagged ones.
    std::printf("%s\n", list_line("fjern-rader nrow2,ledig,kandidat", nrow2, ledig, kandidat).c_str());
    lp.ndelete = nrow_old - (ledig - 1);
  }
  lp.nrow = ledig - 1;
  std::fflush(stdout);
}

int fjern_rader_calls() { return g_fjern_calls; }
void reset_fjern_rader_calls() { g_fjern_calls = 0; }

}  // namespace vardolin
