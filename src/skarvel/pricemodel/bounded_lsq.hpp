// Dense bounded least squares with equality rows: minimise |E x - f| subject
// to A x = b and lower <= x <= upper (each bound optional), by a primal
// active-set method whose subproblems are equality-constrained least-squares
// problems solved with LAPACK's generalised RQ route (dgglse). Stands in for
// the bounded least-squares routine the price-model correction needs.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace vardolin {

// Status codes of bounded_lsq.
inline constexpr int kBlsOk = 0;
inline constexpr int kBlsBadArguments = -1;
inline constexpr int kBlsLapackFailure = -2;
inline constexpr int kBlsInfeasible = -3;
inline constexpr int kBlsIterationLimit = -22;

// One problem. Matrices are dense, column-major (element (r, c) at
// r + c * rows). m least-squares rows, meq equality rows, n variables.
struct BoundedLsqProblem {
  std::int32_t m = 0;
  std::int32_t meq = 0;
  std::int32_t n = 0;
  std::vector<double> E;      // m x n
  std::vector<double> f;      // m
  std::vector<double> A;      // meq x n
  std::vector<double> b;      // meq
  std::vector<double> lower;  // n; -infinity for none
  std::vector<double> upper;  // n; +infinity for none
};

struct BoundedLsqResult {
  std::vector<double> x;  // the solution, or the last iterate after -22
  double rnorm = 0.0;     // |E x - f| of x
  std::int32_t iterations = 0;
};

inline constexpr double kBlsNoBound = std::numeric_limits<double>::infinity();

// Solves the problem. `start`, when not empty, is a feasible point to start
// from; otherwise one is found by a first phase (least squares on A x = b
// over the bounds). Returns 0 on success, -22 when the iteration limit
// (max_iterations, or 20 (n + meq) + 100 when 0) stopped the method (the
// last iterate is kept in result.x), -1 for inconsistent sizes or crossed
// bounds, -2 when LAPACK failed (equality rows dependent over the free
// variables), -3 when no feasible point was found.
[[nodiscard]] int bounded_lsq(const BoundedLsqProblem& problem, BoundedLsqResult& result,
                              std::span<const double> start = {}, std::int32_t max_iterations = 0);

}  // namespace vardolin
