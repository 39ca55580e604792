#include "lp/coin/dense_dual.hpp"

#include "lp/coin/dense_kernels.hpp"

#include "lp/coin/osi_common.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace vardolin::coin {

namespace {

// Bounds at or beyond this size are infinite, as the layer hands them to
// the library.
constexpr double kInfinite = kNoBound;
static_assert(DenseDual::kInfiniteDualSize == kNoBound);
// Entries of a pivot row or column below this size are taken as zero.
constexpr double kPivotTolerance = 1e-9;
// A pivot element of the basis inversion below this size: singular.
constexpr double kSingular = 1e-11;
// Row activities must agree with A x to this relative size.
constexpr double kRowResidual = 1e-9;
// Every so many pivots the values are made anew from the inverse.
constexpr int kRefreshEvery = 32;
// The finite bound a slack start gives a column whose cost asks for an
// infinite one; the optimum must leave every such column basic.
constexpr double kArtificialBound = 1e9;

std::size_t z(int i) { return static_cast<std::size_t>(i); }

// Whole rows go through the kernels (lp/coin/dense_kernels.hpp).
using kernels::dot;

// rk . rr before rk -= g rr over the listed places only (in two partial
// sums). rk and rr are different rows.
double dot_then_axpy_at(double* rk, const double* rr, double g, const int* at, std::size_t count) {
  double s0 = 0.0, s1 = 0.0;
  std::size_t t = 0;
  for (; t + 2 <= count; t += 2) {
    const int a = at[t];
    const int b = at[t + 1];
    s0 += rk[a] * rr[a];
    s1 += rk[b] * rr[b];
    rk[a] -= g * rr[a];
    rk[b] -= g * rr[b];
  }
  if (t < count) {
    const int a = at[t];
    s0 += rk[a] * rr[a];
    rk[a] -= g * rr[a];
  }
  return s0 + s1;
}

}  // namespace

namespace kernels {

bool wide_available() {
  static const bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
  }();
  return wide;
}

namespace detail {
bool wide_on = wide_available();
}

void set_wide(bool on) { detail::wide_on = on && wide_available(); }

}  // namespace kernels

void DenseDual::drop() {
  m_ = 0;
  n_ = 0;
  fresh_ = false;
  boxed_.clear();
  for (int t = 0; t < ntouched_; ++t) {
    const int j = touched_[z(t)];
    alpha_row_[z(j)] = 0.0;
    listed_[z(j)] = 0;
  }
  ntouched_ = 0;
  flips_.clear();
}

// Rows first..m-1 of the matrix by rows, after the rows before them, when
// their entries end the columns (rows appended to a column matrix go
// there): each column is read from its end while the entries belong to
// the new rows. The count of entries the columns gained shows that none
// sat elsewhere; false (nothing taken over) when it does not match.
bool DenseDual::rows_from_column_ends(const DenseDualProblem& p, int first) {
  const int m = p.nrow;
  std::size_t total = 0;
  for (int j = 0; j < p.ncol; ++j) total += z(p.length[j]);
  const std::size_t base = z(row_start_[z(first)]);
  if (total < base) return false;
  row_start_.resize(z(m) + 1);
  for (int i = first + 1; i <= m; ++i) row_start_[z(i)] = 0;
  std::size_t found = 0;
  for (int j = 0; j < p.ncol; ++j) {
    for (int e = p.start[j] + p.length[j] - 1; e >= p.start[j] && p.index[e] >= first; --e) {
      if (p.index[e] >= m) return false;
      ++row_start_[z(p.index[e]) + 1];
      ++found;
    }
  }
  if (found != total - base) return false;
  for (int i = first; i < m; ++i) row_start_[z(i) + 1] += row_start_[z(i)];
  row_col_.resize(total);
  row_value_.resize(total);
  nonzero_.assign(row_start_.begin() + first, row_start_.begin() + m);
  for (int j = 0; j < p.ncol; ++j) {
    for (int e = p.start[j] + p.length[j] - 1; e >= p.start[j] && p.index[e] >= first; --e) {
      const auto q = z(nonzero_[z(p.index[e] - first)]++);
      row_col_[q] = j;
      row_value_[q] = p.value[e];
    }
  }
  return true;
}

// Rows first..m-1 of the matrix by rows, after the rows before them.
void DenseDual::rows_from_columns(const DenseDualProblem& p, int first) {
  const int m = p.nrow;
  row_start_.resize(z(m) + 1);
  const std::size_t base = first == 0 ? 0 : z(row_start_[z(first)]);
  for (int i = first; i <= m; ++i) row_start_[z(i)] = 0;
  for (int j = 0; j < p.ncol; ++j)
    for (int e = p.start[j]; e < p.start[j] + p.length[j]; ++e)
      if (p.index[e] >= first) ++row_start_[z(p.index[e]) + 1];
  row_start_[z(first)] = static_cast<int>(base);
  for (int i = first; i < m; ++i) row_start_[z(i) + 1] += row_start_[z(i)];
  const auto total = z(row_start_[z(m)]);
  row_col_.resize(total);
  row_value_.resize(total);
  // Filled through a moving front per row.
  nonzero_.assign(row_start_.begin() + first, row_start_.begin() + m);
  for (int j = 0; j < p.ncol; ++j) {
    for (int e = p.start[j]; e < p.start[j] + p.length[j]; ++e) {
      const int i = p.index[e];
      if (i < first) continue;
      const auto q = z(nonzero_[z(i - first)]++);
      row_col_[q] = j;
      row_value_[q] = p.value[e];
    }
  }
}

// Copies the bounds; true when a nonbasic variable's bound moved (its value
// and so the basic values change).
bool DenseDual::bounds_moved(const DenseDualProblem& p, bool& crossed) {
  crossed = false;
  const int n = n_;
  const int nv = n + m_;
  bool moved = lo_.size() != z(nv) || up_.size() != z(nv);
  lo_.resize(z(nv));
  up_.resize(z(nv));
  auto take = [&](int j, double lo, double up) {
    if (lo_[z(j)] != lo || up_[z(j)] != up) {
      if (state_[z(j)] != DualState::kBasic) moved = true;
      lo_[z(j)] = lo;
      up_[z(j)] = up;
    }
  };
  for (int j = 0; j < n; ++j) take(j, p.col_lower[j], p.col_upper[j]);
  for (int i = 0; i < m_; ++i) take(n + i, p.row_lower[i], p.row_upper[i]);
  // Columns of a slack start that sit on an infinite bound get a finite
  // one far out until they are basic.
  for (const int j : boxed_) {
    const bool lo = lo_[z(j)] > -kInfinite;
    const bool up = up_[z(j)] < kInfinite;
    if (!lo) lo_[z(j)] = up ? up_[z(j)] - kArtificialBound : -kArtificialBound;
    if (!up) up_[z(j)] = lo ? lo_[z(j)] + kArtificialBound : kArtificialBound;
  }
  // Crossed bounds: no point satisfies them, which the library reports.
  for (int j = 0; j < nv; ++j)
    if (!(lo_[z(j)] <= up_[z(j)])) crossed = true;
  return moved;
}

// Room for m rows in the inverse and in every work array, grown by at
// least half each time, so that appending cut rows one at a time
// allocates only now and then.
void DenseDual::reserve_rows(int m, int n) {
  if (m > cap_) {
    const int cap = std::max({m, cap_ + cap_ / 2, 32});
    std::vector<double> grown(z(cap) * z(cap), 0.0);
    for (int p = 0; p < m_; ++p) std::copy_n(row(p), m_, grown.data() + z(p) * z(cap));
    inv_.swap(grown);
    cap_ = cap;
  }
  const std::size_t rows = z(cap_);
  const std::size_t vars = z(n) + rows;
  for (auto* v : {&x_, &d_, &lo_, &up_, &alpha_row_}) v->reserve(vars);
  for (auto* v : {&y_, &alpha_col_, &work_, &flip_, &weight_}) v->reserve(rows);
  cand_.reserve(vars);
  flips_.reserve(vars);
  boxed_.reserve(z(n));
  state_.reserve(vars);
  listed_.reserve(vars);
  head_.reserve(rows);
  nonzero_.reserve(rows);
  row_start_.reserve(rows + 1);
}

bool DenseDual::adopt(const DenseDualProblem& p, const DualState* state) {
  drop();
  const int m = p.nrow;
  const int n = p.ncol;
  if (m <= 0 || n < 0) return false;
  const int nv = n + m;
  reserve_rows(m, n);
  state_.assign(state, state + nv);
  head_.clear();
  for (int j = 0; j < nv; ++j) {
    if (state_[z(j)] != DualState::kBasic) continue;
    if (static_cast<int>(head_.size()) == m) return false;
    head_.push_back(j);
  }
  if (static_cast<int>(head_.size()) != m) return false;
  listed_.assign(z(nv), 0);
  m_ = m;
  n_ = n;
  if (!invert(p)) {
    drop();
    return false;
  }
  rows_from_columns(p, 0);
  lo_.clear();
  up_.clear();
  return true;
}

bool DenseDual::adopt_slack(const DenseDualProblem& p) {
  drop();
  boxed_.clear();
  const int m = p.nrow;
  const int n = p.ncol;
  if (m <= 0 || n < 0) return false;
  const int nv = n + m;
  reserve_rows(m, n);
  state_.resize(z(nv));
  for (int j = 0; j < n; ++j) {
    const double c = p.cost[j];
    const bool lo = p.col_lower[j] > -kInfinite;
    const bool up = p.col_upper[j] < kInfinite;
    DualState& st = state_[z(j)];
    if (lo && up && p.col_lower[j] == p.col_upper[j]) {
      st = DualState::kFixed;
    } else if (c > 0.0) {
      if (!lo) boxed_.push_back(j);
      st = DualState::kLower;
    } else if (c < 0.0) {
      if (!up) boxed_.push_back(j);
      st = DualState::kUpper;
    } else {
      st = lo ? DualState::kLower : up ? DualState::kUpper : DualState::kFree;
    }
  }
  head_.resize(z(m));
  for (int i = 0; i < m; ++i) {
    state_[z(n + i)] = DualState::kBasic;
    head_[z(i)] = n + i;
  }
  listed_.assign(z(nv), 0);
  m_ = m;
  n_ = n;
  for (int i = 0; i < m; ++i) {
    double* r = row(i);
    std::fill_n(r, m, 0.0);
    r[i] = -1.0;
  }
  weight_.assign(z(m), 1.0);
  rows_from_columns(p, 0);
  lo_.clear();
  up_.clear();
  return true;
}

// Gauss-Jordan elimination of [B | I] with partial pivoting; rows whose
// entry in the pivot column is zero are skipped, so a basis of mostly row
// variables costs little.
bool DenseDual::invert(const DenseDualProblem& p) {
  const int m = m_;
  const int n = n_;
  if (work_.capacity() < z(m) * z(m)) work_.reserve(z(cap_) * z(cap_));
  work_.assign(z(m) * z(m), 0.0);
  double* w = work_.data();
  auto wrow = [w, m](int i) { return w + z(i) * z(m); };
  for (int k = 0; k < m; ++k) {
    const int j = head_[z(k)];
    if (j < n) {
      for (int e = p.start[j]; e < p.start[j] + p.length[j]; ++e) wrow(p.index[e])[k] += p.value[e];
    } else {
      wrow(j - n)[k] = -1.0;
    }
  }
  for (int i = 0; i < m; ++i) {
    double* r = row(i);
    std::fill_n(r, m, 0.0);
    r[i] = 1.0;
  }
  for (int k = 0; k < m; ++k) {
    int best = k;
    double big = std::fabs(wrow(k)[k]);
    for (int i = k + 1; i < m; ++i) {
      const double a = std::fabs(wrow(i)[k]);
      if (a > big) {
        big = a;
        best = i;
      }
    }
    if (!(big > kSingular)) return false;
    if (best != k) {
      std::swap_ranges(wrow(k) + k, wrow(k) + m, wrow(best) + k);
      std::swap_ranges(row(k), row(k) + m, row(best));
    }
    const double f = 1.0 / wrow(k)[k];
    double* wk = wrow(k);
    double* ik = row(k);
    for (int c = k; c < m; ++c) wk[c] *= f;
    nonzero_.clear();
    for (int c = 0; c < m; ++c) {
      if (ik[c] != 0.0) {
        ik[c] *= f;
        nonzero_.push_back(c);
      }
    }
    for (int i = 0; i < m; ++i) {
      if (i == k) continue;
      double* wi = wrow(i);
      const double g = wi[k];
      if (g == 0.0) continue;
      for (int c = k; c < m; ++c) wi[c] -= g * wk[c];
      double* ii = row(i);
      for (const int c : nonzero_) ii[c] -= g * ik[c];
    }
  }
  exact_weights();
  return true;
}

// The row choice's weights from the inverse as it stands.
void DenseDual::exact_weights() {
  weight_.resize(z(m_));
  for (int q = 0; q < m_; ++q) weight_[z(q)] = dot(row(q), row(q), m_);
}

bool DenseDual::append_rows(const DenseDualProblem& p) {
  const int old = m_;
  const int m = p.nrow;
  const int n = n_;
  if (!holds() || p.ncol != n || m <= old) return false;
  reserve_rows(m, n);
  // Old rows of the inverse get zeros in the new columns; new row t holds
  // (R B^-1)_t and -1 at its own place, R being the new rows' entries in
  // the basic columns: [B 0; R -I]^-1 = [B^-1 0; R B^-1 -I].
  for (int q = 0; q < old; ++q) std::fill(row(q) + old, row(q) + m, 0.0);
  for (int q = old; q < m; ++q) {
    std::fill_n(row(q), m, 0.0);
    row(q)[q] = -1.0;
  }
  // The new rows' entries, read from the columns' ends where they lie
  // there (then appending costs what the new rows hold), else from the
  // whole columns.
  const bool at_ends = rows_from_column_ends(p, old);
  if (!at_ends) rows_from_columns(p, old);
  for (int q = 0; q < old; ++q) {
    const int j = head_[z(q)];
    if (j >= n) continue;
    const double* src = row(q);
    auto add = [&](int e) {
      const double a = p.value[e];
      double* dst = row(p.index[e]);
      for (int c = 0; c < old; ++c) dst[c] += a * src[c];
    };
    const int begin = p.start[j];
    const int end = begin + p.length[j];
    if (at_ends) {
      for (int e = end - 1; e >= begin && p.index[e] >= old; --e) add(e);
    } else {
      for (int e = begin; e < end; ++e)
        if (p.index[e] >= old) add(e);
    }
  }
  // The row variables were numbered after the columns: the new ones follow.
  const int nv = n + m;
  state_.resize(z(nv), DualState::kBasic);
  listed_.resize(z(nv), 0);
  for (int i = old; i < m; ++i) head_.push_back(n + i);
  m_ = m;
  // The old rows of the inverse kept their entries (zeros were added).
  weight_.resize(z(m));
  for (int q = old; q < m; ++q) weight_[z(q)] = dot(row(q), row(q), m);
  // The new row variables are basic with zero duals; their values are the
  // new rows' activities, and their bounds join the held ones.
  if (fresh_) {
    x_.resize(z(nv));
    d_.resize(z(nv), 0.0);
    y_.resize(z(m), 0.0);
    lo_.resize(z(nv));
    up_.resize(z(nv));
    for (int i = old; i < m; ++i) {
      double s = 0.0;
      for (int e = row_start_[z(i)]; e < row_start_[z(i) + 1]; ++e) s += row_value_[z(e)] * x_[z(row_col_[z(e)])];
      x_[z(n + i)] = s;
      d_[z(n + i)] = 0.0;
      y_[z(i)] = 0.0;
      lo_[z(n + i)] = p.row_lower[i];
      up_[z(n + i)] = p.row_upper[i];
    }
  }
  return true;
}

// Each nonbasic variable between two finite bounds whose reduced cost has
// the wrong sign for its bound goes to the other one (the reduced costs
// must be current).
void DenseDual::sides_by_cost(double tol) {
  const int nv = n_ + m_;
  for (int j = 0; j < nv; ++j) {
    DualState& st = state_[z(j)];
    if ((st != DualState::kLower && st != DualState::kUpper) || dual_feasible(j, tol)) continue;
    if (!(lo_[z(j)] > -kInfinite && up_[z(j)] < kInfinite)) continue;
    st = st == DualState::kLower ? DualState::kUpper : DualState::kLower;
  }
}

// Nonbasic values at their bounds; false when a status cannot stand with
// the bounds (a bound it sits on is infinite). A variable whose bounds
// meet is fixed; a fixed one whose bounds parted goes to the bound its
// reduced cost asks for (the reduced costs must be current).
bool DenseDual::nonbasic_values() {
  const int nv = n_ + m_;
  x_.resize(z(nv));
  for (int j = 0; j < nv; ++j) {
    const double lo = lo_[z(j)];
    const double up = up_[z(j)];
    DualState& st = state_[z(j)];
    if (st != DualState::kBasic && lo == up) st = DualState::kFixed;
    switch (st) {
      case DualState::kBasic:
        break;
      case DualState::kFixed:
        if (lo != up) {
          const bool lower = d_[z(j)] >= 0.0 ? lo > -kInfinite : !(up < kInfinite);
          st = lower ? DualState::kLower : DualState::kUpper;
        }
        [[fallthrough]];
      case DualState::kLower:
      case DualState::kUpper:
        if (st == DualState::kFixed || st == DualState::kLower) {
          if (!(lo > -kInfinite)) return false;
          x_[z(j)] = lo;
        } else {
          if (!(up < kInfinite)) return false;
          x_[z(j)] = up;
        }
        break;
      case DualState::kFree:
        if (lo > -kInfinite || up < kInfinite) return false;
        x_[z(j)] = 0.0;
        break;
    }
  }
  return true;
}

// Basic values: B x_B = r_N - A_N x_N.
void DenseDual::primal_values(const DenseDualProblem& p) {
  const int m = m_;
  const int n = n_;
  work_.resize(std::max(work_.size(), z(m)));
  double* rhs = work_.data();
  std::fill_n(rhs, m, 0.0);
  for (int j = 0; j < n; ++j) {
    if (state_[z(j)] == DualState::kBasic) continue;
    const double v = x_[z(j)];
    if (v == 0.0) continue;
    for (int e = p.start[j]; e < p.start[j] + p.length[j]; ++e) rhs[p.index[e]] -= p.value[e] * v;
  }
  for (int i = 0; i < m; ++i)
    if (state_[z(n + i)] != DualState::kBasic) rhs[i] += x_[z(n + i)];
  for (int q = 0; q < m; ++q) x_[z(head_[z(q)])] = dot(row(q), rhs, m);
}

// Row duals y = c_B B^-1 and reduced costs d = c - A^T y (a row variable's
// reduced cost is its row's dual: its column is -e_i and its cost 0).
void DenseDual::dual_values(const DenseDualProblem& p) {
  const int m = m_;
  const int n = n_;
  y_.assign(z(m), 0.0);
  for (int q = 0; q < m; ++q) {
    const int j = head_[z(q)];
    if (j >= n) continue;
    const double c = p.cost[j];
    if (c == 0.0) continue;
    const double* r = row(q);
    for (int i = 0; i < m; ++i) y_[z(i)] += c * r[i];
  }
  d_.resize(z(n + m));
  for (int j = 0; j < n; ++j) {
    if (state_[z(j)] == DualState::kBasic) {
      d_[z(j)] = 0.0;
      continue;
    }
    double s = p.cost[j];
    for (int e = p.start[j]; e < p.start[j] + p.length[j]; ++e) s -= p.value[e] * y_[z(p.index[e])];
    d_[z(j)] = s;
  }
  for (int i = 0; i < m; ++i) d_[z(n + i)] = state_[z(n + i)] == DualState::kBasic ? 0.0 : y_[z(i)];
}

double DenseDual::answer_at_basis(const DenseDualProblem& p, double* values, double* row_duals,
                                  double* reduced_costs) {
  const int m = m_;
  const int n = n_;
  for (int j = 0; j < n + m; ++j) {
    const double lo = j < n ? p.col_lower[j] : p.row_lower[j - n];
    const double up = j < n ? p.col_upper[j] : p.row_upper[j - n];
    switch (state_[z(j)]) {
      case DualState::kBasic:
        values[j] = 0.0;
        break;
      case DualState::kLower:
      case DualState::kFixed:
        values[j] = lo > -kInfinite ? lo : x_[z(j)];
        break;
      case DualState::kUpper:
        values[j] = up < kInfinite ? up : x_[z(j)];
        break;
      case DualState::kFree:
        values[j] = x_[z(j)];
        break;
    }
  }
  work_.resize(std::max(work_.size(), z(m)));
  double* rhs = work_.data();
  std::fill_n(rhs, m, 0.0);
  for (int j = 0; j < n; ++j) {
    if (state_[z(j)] == DualState::kBasic || values[j] == 0.0) continue;
    for (int e = p.start[j]; e < p.start[j] + p.length[j]; ++e) rhs[p.index[e]] -= p.value[e] * values[j];
  }
  for (int i = 0; i < m; ++i)
    if (state_[z(n + i)] != DualState::kBasic) rhs[i] += values[n + i];
  for (int q = 0; q < m; ++q) values[head_[z(q)]] = dot(row(q), rhs, m);
  std::fill_n(row_duals, m, 0.0);
  for (int q = 0; q < m; ++q) {
    const int j = head_[z(q)];
    if (j >= n || p.cost[j] == 0.0) continue;
    const double c = p.cost[j];
    const double* r = row(q);
    for (int i = 0; i < m; ++i) row_duals[i] += c * r[i];
  }
  double objective = 0.0;
  for (int j = 0; j < n; ++j) {
    objective += p.cost[j] * values[j];
    if (state_[z(j)] == DualState::kBasic) {
      reduced_costs[j] = 0.0;
      continue;
    }
    double s = p.cost[j];
    for (int e = p.start[j]; e < p.start[j] + p.length[j]; ++e) s -= p.value[e] * row_duals[p.index[e]];
    reduced_costs[j] = s;
  }
  return objective;
}

bool DenseDual::dual_feasible(double tol) const {
  const int nv = n_ + m_;
  for (int j = 0; j < nv; ++j)
    if (!dual_feasible(j, tol)) return false;
  return true;
}

// The bounds of a held optimum's problem changed: each variable whose
// bounds moved is compared and taken over; a nonbasic one goes to its new
// bound and the basic values follow it, x_B -= B^-1 a_j dx_j, through the
// inverse's columns at the rows it touches. False when bounds cross or a
// status cannot stand with them (as nonbasic_values()), or a fixed
// variable whose bounds parted has no bound its reduced cost can take.
bool DenseDual::take_moved_bounds(const DenseDualProblem& p, double tol) {
  const int n = n_;
  const int m = m_;
  flip_.assign(z(m), 0.0);
  double* w = flip_.data();
  bool shifted = false;
  auto take = [&](int j, double lo, double up) {
    lo_[z(j)] = lo;
    up_[z(j)] = up;
    if (!(lo <= up)) return false;
    DualState& st = state_[z(j)];
    if (st == DualState::kBasic) return true;
    if (lo == up) {
      st = DualState::kFixed;
    } else if (st == DualState::kFixed) {
      const bool lower = d_[z(j)] >= 0.0 ? lo > -kInfinite : !(up < kInfinite);
      st = lower ? DualState::kLower : DualState::kUpper;
      if (!dual_feasible(j, tol)) return false;
    }
    double v = 0.0;
    if (st == DualState::kFixed || st == DualState::kLower) {
      if (!(lo > -kInfinite)) return false;
      v = lo;
    } else if (st == DualState::kUpper) {
      if (!(up < kInfinite)) return false;
      v = up;
    } else if (lo > -kInfinite || up < kInfinite) {
      return false;
    }
    const double dx = v - x_[z(j)];
    x_[z(j)] = v;
    if (dx == 0.0) return true;
    shifted = true;
    if (j < n) {
      for (int e = p.start[j]; e < p.start[j] + p.length[j]; ++e) w[p.index[e]] += p.value[e] * dx;
    } else {
      w[j - n] -= dx;
    }
    return true;
  };
  // Most bounds stay: they are compared four at a time without a branch,
  // and only a group with a change is taken apart.
  auto scan = [&](int first, int count, const double* plo, const double* pup) {
    const double* hlo = lo_.data() + first;
    const double* hup = up_.data() + first;
    int k = 0;
    for (; k + 4 <= count; k += 4) {
      const bool same = (plo[k] == hlo[k]) & (plo[k + 1] == hlo[k + 1]) & (plo[k + 2] == hlo[k + 2]) &
                        (plo[k + 3] == hlo[k + 3]) & (pup[k] == hup[k]) & (pup[k + 1] == hup[k + 1]) &
                        (pup[k + 2] == hup[k + 2]) & (pup[k + 3] == hup[k + 3]);
      if (same) continue;
      for (int t = k; t < k + 4; ++t)
        if (plo[t] != hlo[t] || pup[t] != hup[t])
          if (!take(first + t, plo[t], pup[t])) return false;
    }
    for (; k < count; ++k)
      if (plo[k] != hlo[k] || pup[k] != hup[k])
        if (!take(first + k, plo[k], pup[k])) return false;
    return true;
  };
  if (!scan(0, n, p.col_lower, p.col_upper) || !scan(n, m, p.row_lower, p.row_upper)) return false;
  if (!shifted) return true;
  exact_ = false;
  nonzero_.clear();
  for (int i = 0; i < m; ++i)
    if (w[i] != 0.0) nonzero_.push_back(i);
  // Few moved rows: each inverse row read at those; many: whole rows in
  // the vectorised product.
  const bool sparse = 8 * nonzero_.size() < z(m);
  for (int k = 0; k < m; ++k) {
    const double* rk = row(k);
    double s = 0.0;
    if (sparse) {
      for (const int i : nonzero_) s += rk[i] * w[i];
    } else {
      s = dot(rk, w, m);
    }
    x_[z(head_[z(k)])] -= s;
  }
  return true;
}

// The leaving basis position: the largest squared infeasibility over the
// squared norm of its inverse row (dual steepest edge; the norms are kept
// through the pivots, see pivot()).
// delta is the basic value less the bound it goes to.
int DenseDual::choose_row(double tol, double& delta) {
  int best = -1;
  double score = 0.0;
  for (int q = 0; q < m_; ++q) {
    const int j = head_[z(q)];
    const double v = x_[z(j)];
    double dl = 0.0;
    if (v < lo_[z(j)] - tol) {
      dl = v - lo_[z(j)];
    } else if (v > up_[z(j)] + tol) {
      dl = v - up_[z(j)];
    } else {
      continue;
    }
    const double s = dl * dl / std::max(weight_[z(q)], 1e-12);
    if (s > score) {
      score = s;
      best = q;
      delta = dl;
    }
  }
  return best;
}

// The entering variable for leaving position r: the pivot row over the
// nonbasic variables, then the two-pass (Harris) ratio test on the reduced
// costs. -1 when no variable can enter (the dual is unbounded: the
// problem has no feasible point, which the caller's simplex reports).
int DenseDual::choose_column(const DenseDualProblem& p, int r, double delta, double tol, double ptol, bool flips) {
  const int n = n_;
  const int m = m_;
  const int nv = n + m;
  const double* rho = row(r);
  // rho^T A through the rows that rho touches; touched_ lists the
  // variables whose entry became nonzero (only those need clearing). The
  // arrays are read through local pointers and filled by count: a store to
  // the byte flags could otherwise alias every member, which the loops
  // would reload at each entry.
  alpha_row_.resize(z(nv), 0.0);
  listed_.resize(z(nv), 0);
  if (touched_.size() <= z(nv)) touched_.resize(z(nv) + 1);
  if (cand_.size() < z(nv)) cand_.resize(z(nv));
  double* ar = alpha_row_.data();
  char* listed = listed_.data();
  int* touched = touched_.data();
  for (int t = 0; t < ntouched_; ++t) {
    ar[touched[t]] = 0.0;
    listed[touched[t]] = 0;
  }
  int nt = 0;
  const DualState* state = state_.data();
  const double* dj = d_.data();
  const double sign = delta < 0.0 ? -1.0 : 1.0;
  std::pair<double, int>* cand = cand_.data();
  int nc = 0;
  // The candidates: nonbasic variables whose reduced cost the step moves
  // towards zero, with their ratios d_j / t_j (sorted, rising, for the
  // bound flips).
  auto consider = [&](int j, double a) {
    const DualState st = state[j];
    if (st == DualState::kFixed) return;
    const double t = sign * a;
    const bool lower_side = (st == DualState::kLower || st == DualState::kFree) && t > kPivotTolerance;
    const bool upper_side = (st == DualState::kUpper || st == DualState::kFree) && t < -kPivotTolerance;
    if (lower_side || upper_side) cand[nc++] = {dj[j] / t, j};
  };
  // Through the rows costs the entries of the rows rho touches; through
  // the columns, every nonbasic column's entries: the cheaper way is taken
  // (the products are the same).
  const int* rs = row_start_.data();
  std::size_t by_rows = 0;
  for (int i = 0; i < m; ++i)
    if (rho[i] != 0.0) by_rows += z(rs[i + 1] - rs[i]) + 2;
  if (2 * by_rows <= z(rs[m])) {
    const int* rc = row_col_.data();
    const double* rv = row_value_.data();
    for (int i = 0; i < m; ++i) {
      const double ri = rho[i];
      if (ri == 0.0) continue;
      for (int e = rs[i]; e < rs[i + 1]; ++e) {
        const int j = rc[e];
        touched[nt] = j;
        nt += listed[j] == 0;
        listed[j] = 1;
        ar[j] += ri * rv[e];
      }
      ar[n + i] = -ri;
      listed[n + i] = 1;
      touched[nt++] = n + i;
    }
    for (int t = 0; t < nt; ++t) {
      const int j = touched[t];
      if (state[j] != DualState::kBasic) consider(j, ar[j]);
    }
  } else {
    const int* cs = p.start;
    const int* cl = p.length;
    const int* ci = p.index;
    const double* cv = p.value;
    for (int j = 0; j < n; ++j) {
      if (state[j] == DualState::kBasic) continue;
      double t = 0.0;
      for (int e = cs[j]; e < cs[j] + cl[j]; ++e) t += rho[ci[e]] * cv[e];
      if (t == 0.0) continue;
      ar[j] = t;
      listed[j] = 1;
      touched[nt++] = j;
      consider(j, t);
    }
    for (int i = 0; i < m; ++i) {
      if (rho[i] == 0.0 || state[n + i] == DualState::kBasic) continue;
      const double t = -rho[i];
      ar[n + i] = t;
      listed[n + i] = 1;
      touched[nt++] = n + i;
      consider(n + i, t);
    }
  }
  ntouched_ = nt;
  if (flips) std::sort(cand, cand + nc);
  // Bound flips: a boxed candidate may be passed by moving it to its other
  // bound, as long as the leaving variable stays infeasible (the slope of
  // the dual objective along the step stays positive).
  flips_.clear();
  double slope = std::fabs(delta);
  std::size_t k = 0;
  for (; flips && k < z(nc); ++k) {
    const int j = cand[k].second;
    const double range = up_[z(j)] - lo_[z(j)];
    if (state_[z(j)] == DualState::kFree || !(range < kInfinite)) break;
    const double fall = std::fabs(ar[j]) * range;
    // A flip that would leave the row feasible to within the tolerance is
    // not taken: the candidate enters instead and ends basic at that bound
    // (the same point; its basis prices the rows the way the step came).
    if (!(slope - fall > ptol)) break;
    slope -= fall;
    flips_.push_back(j);
  }
  // Every candidate flipped and the row still infeasible: no dual step
  // ends, the problem has no feasible point.
  if (k == z(nc)) {
    flips_.clear();
    return -1;
  }
  // Two passes (Harris) over the candidates not flipped: the largest
  // pivot among those within the tolerance-relaxed smallest ratio. Ties go
  // to the lowest variable number.
  double bound = std::numeric_limits<double>::infinity();
  for (std::size_t i = k; i < z(nc); ++i) {
    const int j = cand[i].second;
    const double t = sign * ar[j];
    bound = std::min(bound, (d_[z(j)] + (t > 0.0 ? tol : -tol)) / t);
  }
  int best = -1;
  double size = 0.0;
  for (std::size_t i = k; i < z(nc); ++i) {
    if (cand[i].first > bound) {
      if (flips) break;  // sorted: the rest lie beyond too
      continue;
    }
    const int j = cand[i].second;
    const double a = std::fabs(ar[j]);
    if (a > size || (a == size && j < best)) {
      size = a;
      best = j;
    }
  }
  return best;
}

bool DenseDual::pivot(const DenseDualProblem& p, int r, int q, double delta) {
  const int m = m_;
  const int n = n_;
  // The entering column B^-1 a_q, row by row of the inverse (each row is
  // read where the column has entries).
  alpha_col_.resize(z(m));
  double* ac = alpha_col_.data();
  if (q < n) {
    const int* ix = p.index + p.start[q];
    const double* va = p.value + p.start[q];
    const int len = p.length[q];
    for (int k = 0; k < m; ++k) {
      const double* rk = row(k);
      double s = 0.0;
      for (int e = 0; e < len; ++e) s += rk[ix[e]] * va[e];
      ac[k] = s;
    }
  } else {
    for (int k = 0; k < m; ++k) ac[k] = -row(k)[q - n];
  }
  const double arq = ac[r];
  // The pivot element as the row copy of the matrix gives it and as the
  // columns give it must agree (both read the same inverse row; a
  // mismatch means damaged data, not drift, which the refreshes catch).
  if (!(std::fabs(arq - alpha_row_[z(q)]) <= 1e-7 * (1.0 + std::fabs(arq)))) return false;
  double theta_d = d_[z(q)] / arq;
  // A reduced cost of the wrong sign within the tolerance (the two-pass
  // ratio test admits it) moves the duals by nothing rather than backwards.
  if ((delta < 0.0 && theta_d > 0.0) || (delta > 0.0 && theta_d < 0.0)) theta_d = 0.0;
  const int leaving = head_[z(r)];
  const bool to_lower = delta < 0.0;
  // The flipped candidates move to their other bounds; the basic values
  // follow them (x_B -= B^-1 w, w = sum a_j dx_j), and with them what is
  // left of the leaving variable's infeasibility.
  if (!flips_.empty()) {
    flip_.assign(z(m), 0.0);
    double* w = flip_.data();
    for (const int j : flips_) {
      const bool up = state_[z(j)] == DualState::kLower;
      const double dx = up ? up_[z(j)] - lo_[z(j)] : lo_[z(j)] - up_[z(j)];
      x_[z(j)] = up ? up_[z(j)] : lo_[z(j)];
      state_[z(j)] = up ? DualState::kUpper : DualState::kLower;
      if (j < n) {
        for (int e = p.start[j]; e < p.start[j] + p.length[j]; ++e) w[p.index[e]] += p.value[e] * dx;
      } else {
        w[j - n] -= dx;
      }
    }
    nonzero_.clear();
    for (int i = 0; i < m; ++i)
      if (w[i] != 0.0) nonzero_.push_back(i);
    for (int k = 0; k < m; ++k) {
      const double* rk = row(k);
      double& xk = x_[z(head_[z(k)])];
      for (const int i : nonzero_) xk -= rk[i] * w[i];
    }
    delta = x_[z(leaving)] - (to_lower ? lo_[z(leaving)] : up_[z(leaving)]);
  }
  const double theta_p = delta / arq;
  for (int k = 0; k < m; ++k) x_[z(head_[z(k)])] -= theta_p * ac[k];
  x_[z(q)] += theta_p;
  x_[z(leaving)] = to_lower ? lo_[z(leaving)] : up_[z(leaving)];
  if (theta_d != 0.0) {
    const int* touched = touched_.data();
    const double* ar = alpha_row_.data();
    const DualState* state = state_.data();
    double* dj = d_.data();
    for (int t = 0; t < ntouched_; ++t) {
      const int j = touched[t];
      if (state[j] != DualState::kBasic) dj[j] -= theta_d * ar[j];
    }
    // The row duals move along the leaving position's inverse row:
    // d_j = c_j - a_j^T y falls by theta_d rho^T a_j.
    const double* rho = row(r);
    for (int i = 0; i < m; ++i) y_[z(i)] += theta_d * rho[i];
  }
  d_[z(q)] = 0.0;
  d_[z(leaving)] = -theta_d;
  state_[z(leaving)] = lo_[z(leaving)] == up_[z(leaving)] ? DualState::kFixed
                       : to_lower                           ? DualState::kLower
                                                            : DualState::kUpper;
  state_[z(q)] = DualState::kBasic;
  head_[z(r)] = q;
  // The inverse: row r divided by the pivot, the others less their
  // multiple of it. The squared row norms follow in the same pass:
  // |rho_k - g rho_r|^2 = |rho_k|^2 - 2 g rho_k.rho_r + g^2 |rho_r|^2.
  double* rr = row(r);
  nonzero_.clear();
  const double f = 1.0 / arq;
  double wr = 0.0;
  for (int c = 0; c < m; ++c) {
    if (rr[c] != 0.0) {
      rr[c] *= f;
      wr += rr[c] * rr[c];
      nonzero_.push_back(c);
    }
  }
  weight_[z(r)] = wr;
  if (2 * nonzero_.size() > z(m)) {
    kernels::update_rows(inv_.data(), z(cap_), m, r, ac, rr, wr, weight_.data());
    return true;
  }
  for (int k = 0; k < m; ++k) {
    if (k == r || ac[k] == 0.0) continue;
    const double g = ac[k];
    double* rk = row(k);
    const double s = dot_then_axpy_at(rk, rr, g, nonzero_.data(), nonzero_.size());
    const double before = weight_[z(k)];
    const double after = before - 2.0 * g * s + g * g * wr;
    // Where the update cancels most of the terms its rounding would be
    // most of the result: the norm is taken from the row itself.
    weight_[z(k)] = after > 1e-6 * (before + g * g * wr) ? after : dot(rk, rk, m);
  }
  return true;
}

// The answer checked against the problem itself, without the inverse: the
// values solve A x - r = 0 (each row's residual, and each row's A x
// within its bounds in absolute terms: on a badly scaled row a relative
// test would pass a point the library finds infeasible), every basic value
// lies within its bounds and every nonbasic one on the bound its status
// names; the duals price every basic variable at its cost (c_j = a_j^T y
// for a basic column, y_i = 0 for a basic row) and leave every nonbasic
// reduced cost of the right sign. That is an optimality proof of x with y.
// The reduced costs and the objective are made anew on the way, in one
// pass over the columns.
bool DenseDual::checked(const DenseDualProblem& p, const DenseDualLimits& limits) {
  const int m = m_;
  const int n = n_;
  const double tol = limits.primal_tolerance;
  const double dtol = limits.dual_tolerance;
  const double* x = x_.data();
  const double* lo = lo_.data();
  const double* up = up_.data();
  const DualState* state = state_.data();
  double* d = d_.data();
  // Each variable's value against its status and bounds, in the same pass
  // as its column (or row) below.
  auto placed = [&](int j) {
    const double v = x[j];
    switch (state[j]) {
      case DualState::kBasic:
        return v >= lo[j] - tol && v <= up[j] + tol;
      case DualState::kLower:
      case DualState::kFixed:
        return v == lo[j];
      case DualState::kUpper:
        return v == up[j];
      case DualState::kFree:
        return v == 0.0;
    }
    return false;
  };
  work_.resize(std::max(work_.size(), z(m)));
  double* act = work_.data();
  std::fill_n(act, m, 0.0);
  const double* y = y_.data();
  const int* start = p.start;
  const int* length = p.length;
  const int* index = p.index;
  const double* value = p.value;
  const double* cost = p.cost;
  double obj = 0.0;
  for (int j = 0; j < n; ++j) {
    if (!placed(j)) return false;
    const double v = x[j];
    const double c = cost[j];
    double s = c;
    const int end = start[j] + length[j];
    if (v != 0.0) {
      for (int e = start[j]; e < end; ++e) {
        const int i = index[e];
        act[i] += value[e] * v;
        s -= value[e] * y[i];
      }
    } else {
      // A column at zero adds nothing to the activities (at most the sign
      // of a zero sum, which no test below sees); most nonbasic columns of
      // a stage LP sit there.
      for (int e = start[j]; e < end; ++e) s -= value[e] * y[index[e]];
    }
    obj += c * v;
    if (state[j] == DualState::kBasic) {
      if (!(std::fabs(s) <= dtol * (1.0 + std::fabs(c)))) return false;
      d[j] = 0.0;
    } else {
      d[j] = s;
      if (!dual_feasible(state[j], s, dtol)) return false;
    }
  }
  for (int i = 0; i < m; ++i) {
    if (!placed(n + i)) return false;
    if (!(std::fabs(act[i] - x[n + i]) <= kRowResidual * (1.0 + std::fabs(act[i])))) return false;
    const double rlo = p.row_lower[i];
    const double rup = p.row_upper[i];
    if ((rlo > -kInfinite && !(act[i] >= rlo - tol)) || (rup < kInfinite && !(act[i] <= rup + tol))) return false;
    if (state[n + i] == DualState::kBasic) {
      if (!(std::fabs(y[i]) <= dtol)) return false;
      d[n + i] = 0.0;
    } else {
      d[n + i] = y[i];
      if (!dual_feasible(state[n + i], y[i], dtol)) return false;
    }
  }
  objective_ = obj;
  return true;
}

// The basic values and the row duals made anew from the inverse; true when
// they agree with the updated ones to within rounding drift. A larger gap
// means a damaged held state rather than drift: the solve gives up.
bool DenseDual::values_agree(const DenseDualProblem& p) {
  const int m = m_;
  alpha_col_.resize(z(m));
  flip_.resize(z(m));
  double* held_x = alpha_col_.data();
  double* held_y = flip_.data();
  for (int k = 0; k < m; ++k) held_x[k] = x_[z(head_[z(k)])];
  std::copy_n(y_.data(), m, held_y);
  primal_values(p);
  dual_values(p);
  exact_ = true;
  auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-6 * (1.0 + std::fabs(a)); };
  for (int k = 0; k < m; ++k)
    if (!near(x_[z(head_[z(k)])], held_x[k]) || !near(y_[z(k)], held_y[k])) return false;
  return true;
}

bool DenseDual::solve(const DenseDualProblem& p, const DenseDualLimits& limits) {
  pivots_ = 0;
  if (!holds() || p.nrow != m_ || p.ncol != n_) {
    drop();
    return false;
  }
  const int limit = limits.max_pivots > 0 ? limits.max_pivots : 50 + 4 * (m_ + n_);
  const double ptol = limits.primal_tolerance;
  const double dtol = limits.dual_tolerance;
  const std::size_t nv = z(n_ + m_);
  if (fresh_ && lo_.size() == nv && up_.size() == nv) {
    // A held optimum: only what moved is taken over (appended rows came
    // with their values and zero duals).
    if (!take_moved_bounds(p, dtol)) {
      drop();
      return false;
    }
  } else {
    // Values made anew for this basis and these bounds; the reduced costs
    // depend on the basis alone, the nonbasic values may need their signs.
    bool crossed = false;
    bounds_moved(p, crossed);
    if (crossed) {
      drop();
      return false;
    }
    if (!fresh_) dual_values(p);
    if (limits.sides_by_cost && !fresh_) sides_by_cost(dtol);
    if (!nonbasic_values()) {
      drop();
      return false;
    }
    primal_values(p);
    exact_ = !fresh_;
    if (!dual_feasible(dtol)) {
      drop();
      return false;
    }
  }
  fresh_ = false;
  // Drift of the updated inverse: once per solve, the current basis is
  // inverted afresh and the values made anew from it.
  bool reinverted = false;
  auto reinvert = [&] {
    if (reinverted || !invert(p)) return false;
    reinverted = true;
    primal_values(p);
    dual_values(p);
    exact_ = true;
    return dual_feasible(dtol);
  };
  int since_refresh = 0;
  while (true) {
    double delta = 0.0;
    const int r = choose_row(ptol, delta);
    if (r < 0) {
      if (checked(p, limits)) {
        // A column still on a far-out bound: the problem's own optimum may
        // lie beyond it. (On its real bound it is as good as any.)
        for (const int j : boxed_) {
          const DualState st = state_[z(j)];
          if ((st == DualState::kLower && !(p.col_lower[j] > -kInfinite)) ||
              (st == DualState::kUpper && !(p.col_upper[j] < kInfinite))) {
            drop();
            return false;
          }
        }
        for (const int j : boxed_) {
          lo_[z(j)] = p.col_lower[j];
          up_[z(j)] = p.col_upper[j];
        }
        boxed_.clear();
        fresh_ = true;
        return true;
      }
      // Updated values that fail: made anew from the inverse (they must
      // agree up to drift) and checked again; then once from a fresh
      // inversion.
      if (!exact_) {
        if (!values_agree(p)) break;
        continue;
      }
      if (pivots_ == 0 || !reinvert()) break;
      continue;
    }
    const int q = choose_column(p, r, delta, dtol, ptol, limits.bound_flips);
    if (q < 0 || pivots_ >= limit) break;
    if (!pivot(p, r, q, delta)) {
      if (!reinvert()) break;
      continue;
    }
    ++pivots_;
    exact_ = false;
    // A column leaving its far-out bound leaves rounding of that size in
    // the basic values; they are made anew from the inverse.
    if (!boxed_.empty() && std::find(boxed_.begin(), boxed_.end(), q) != boxed_.end()) primal_values(p);
    if (++since_refresh == kRefreshEvery) {
      // Values made anew from the inverse; when they part from the updated
      // ones the inverse has drifted and is made anew too.
      since_refresh = 0;
      if (!values_agree(p)) {
        if (!reinvert()) break;
      } else {
        exact_weights();
        if (!dual_feasible(dtol)) break;
      }
    }
  }
  drop();
  return false;
}

}  // namespace vardolin::coin
