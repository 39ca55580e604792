// Primal active-set method for dense bounded least squares with equality
// rows. Every iteration solves the equality-constrained least-squares
// problem over the free variables (the others held at their bounds) and
// walks towards its solution until a bound blocks; at a stationary point
// the bound multipliers decide whether a held variable is released.
#include "skarvel/pricemodel/bounded_lsq.hpp"

#include <algorithm>
#include <cmath>

extern "C" {
// Least squares with equality constraints by the generalised RQ route.
void dgglse_(const int* m, const int* n, const int* p, double* a, const int* lda, double* b, const int* ldb, double* c,
             double* d, double* x, double* work, const int* lwork, int* info);
// Minimum-norm least squares by singular value decomposition.
void dgelss_(const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b, const int* ldb,
             double* s, const double* rcond, int* rank, double* work, const int* lwork, int* info);
}

namespace vardolin {
namespace {

// Minimum-norm solution of the m x n system M z = r (column-major, ld m).
// Returns false when LAPACK fails.
bool min_norm_solve(int m, int n, std::vector<double> M, std::vector<double> r, std::vector<double>& z) {
  const int ldb = std::max(std::max(m, n), 1);
  std::vector<double> rhs(static_cast<std::size_t>(ldb), 0.0);
  std::copy(r.begin(), r.end(), rhs.begin());
  std::vector<double> s(static_cast<std::size_t>(std::max(1, std::min(m, n))));
  const double rcond = 1e-14;
  int rank = 0;
  int info = 0;
  const int one = 1;
  const int lda = std::max(m, 1);
  int lwork = -1;
  double wq = 0.0;
  dgelss_(&m, &n, &one, M.data(), &lda, rhs.data(), &ldb, s.data(), &rcond, &rank, &wq, &lwork, &info);
  if (info != 0) return false;
  lwork = static_cast<int>(wq) + 1;
  std::vector<double> work(static_cast<std::size_t>(lwork));
  dgelss_(&m, &n, &one, M.data(), &lda, rhs.data(), &ldb, s.data(), &rcond, &rank, work.data(), &lwork, &info);
  if (info != 0) return false;
  z.assign(rhs.begin(), rhs.begin() + n);
  return true;
}

// Solves min |Ef z - f'| subject to Af z = b' (Ef: m x nf, Af: meq x nf).
// The generalised RQ route needs meq <= nf and full ranks; otherwise (or
// when it reports a rank defect) the equalities are appended as heavily
// weighted rows and a minimum-norm solve is used.
bool solve_subproblem(int m, int meq, int nf, const std::vector<double>& Ef, const std::vector<double>& fp,
                      const std::vector<double>& Af, const std::vector<double>& bp, std::vector<double>& z) {
  if (nf == 0) {
    z.clear();
    return true;
  }
  if (meq <= nf && nf <= m + meq) {
    std::vector<double> a = Ef;
    std::vector<double> bb = Af;
    std::vector<double> c = fp;
    std::vector<double> d = bp;
    z.assign(static_cast<std::size_t>(nf), 0.0);
    const int lda = std::max(m, 1);
    const int ldb = std::max(meq, 1);
    if (bb.empty()) bb.assign(1, 0.0);
    if (d.empty()) d.assign(1, 0.0);
    if (c.empty()) c.assign(1, 0.0);
    if (a.empty()) a.assign(1, 0.0);
    int info = 0;
    int lwork = -1;
    double wq = 0.0;
    dgglse_(&m, &nf, &meq, a.data(), &lda, bb.data(), &ldb, c.data(), d.data(), z.data(), &wq, &lwork, &info);
    if (info == 0) {
      lwork = static_cast<int>(wq) + 1;
      std::vector<double> work(static_cast<std::size_t>(lwork));
      dgglse_(&m, &nf, &meq, a.data(), &lda, bb.data(), &ldb, c.data(), d.data(), z.data(), work.data(), &lwork,
              &info);
      if (info == 0 && std::all_of(z.begin(), z.end(), [](double v) { return std::isfinite(v); })) return true;
    }
  }
  // Fallback: weighted equality rows.
  double scale = 1.0;
  for (double v : Ef) scale = std::max(scale, std::fabs(v));
  const double w = 1e6 * scale;
  const int rows = m + meq;
  std::vector<double> M(static_cast<std::size_t>(rows) * static_cast<std::size_t>(nf), 0.0);
  std::vector<double> r(static_cast<std::size_t>(rows), 0.0);
  for (int c = 0; c < nf; ++c) {
    for (int i = 0; i < m; ++i) M[i + static_cast<std::size_t>(c) * rows] = Ef[i + static_cast<std::size_t>(c) * m];
    for (int i = 0; i < meq; ++i)
      M[m + i + static_cast<std::size_t>(c) * rows] = w * Af[i + static_cast<std::size_t>(c) * meq];
  }
  for (int i = 0; i < m; ++i) r[static_cast<std::size_t>(i)] = fp[static_cast<std::size_t>(i)];
  for (int i = 0; i < meq; ++i) r[static_cast<std::size_t>(m + i)] = w * bp[static_cast<std::size_t>(i)];
  return min_norm_solve(rows, nf, std::move(M), std::move(r), z);
}

double residual_norm(const BoundedLsqProblem& p, const std::vector<double>& x) {
  double s = 0.0;
  for (int i = 0; i < p.m; ++i) {
    double r = -p.f[static_cast<std::size_t>(i)];
    for (int c = 0; c < p.n; ++c) r += p.E[i + static_cast<std::size_t>(c) * p.m] * x[static_cast<std::size_t>(c)];
    s += r * r;
  }
  return std::sqrt(s);
}

// The active-set phase from a feasible x (bounds already respected).
//
// Round-off decides two tests. A step towards the subproblem's solution
// that a bound blocks at once (length 0) changes only the free set. At a
// stationary point a held variable is released when its bound multiplier
// has the wrong sign by more than the noise of the multipliers, measured as
// the largest stationarity residual of the free variables (relative to each
// variable's gradient scale); the gradient is summed in long double, so
// that the noise is that of the iterate, not of the sums. A released
// variable that its own subproblem at once sends back to its bound, with
// no move in between, had a multiplier of round-off size: it is held again
// and not offered until the iterate moves, so the method cannot cycle.
int active_set(const BoundedLsqProblem& p, std::vector<double>& x, std::int32_t max_iterations,
               std::int32_t& iterations) {
  const int m = p.m;
  const int meq = p.meq;
  const int n = p.n;
  const auto idx = [](int r, int c, int ld) { return static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * ld; };
  // held: 0 free, -1 at the lower bound, +1 at the upper bound.
  std::vector<int> held(static_cast<std::size_t>(n), 0);
  for (int c = 0; c < n; ++c) {
    if (x[c] <= p.lower[c]) {
      x[c] = p.lower[c];
      held[c] = -1;
    } else if (x[c] >= p.upper[c]) {
      x[c] = p.upper[c];
      held[c] = 1;
    }
  }
  // Variables not to be released again before the iterate moves.
  std::vector<char> barred(static_cast<std::size_t>(n), 0);
  int released = -1;
  std::vector<int> F;
  std::vector<double> Ef, Af, fp, bp, z;
  std::vector<long double> r(static_cast<std::size_t>(m)), rowabs(static_cast<std::size_t>(m));
  std::vector<long double> g(static_cast<std::size_t>(n)), gscale(static_cast<std::size_t>(n));
  for (iterations = 0; iterations < max_iterations; ++iterations) {
    F.clear();
    for (int c = 0; c < n; ++c)
      if (held[c] == 0) F.push_back(c);
    const int nf = static_cast<int>(F.size());
    Ef.assign(static_cast<std::size_t>(m) * nf, 0.0);
    Af.assign(static_cast<std::size_t>(meq) * nf, 0.0);
    fp = p.f;
    bp = p.b;
    for (int c = 0; c < n; ++c) {
      if (held[c] == 0) continue;
      for (int i = 0; i < m; ++i) fp[i] -= p.E[idx(i, c, m)] * x[c];
      for (int i = 0; i < meq; ++i) bp[i] -= p.A[idx(i, c, meq)] * x[c];
    }
    for (int k = 0; k < nf; ++k) {
      for (int i = 0; i < m; ++i) Ef[idx(i, k, m)] = p.E[idx(i, F[k], m)];
      for (int i = 0; i < meq; ++i) Af[idx(i, k, meq)] = p.A[idx(i, F[k], meq)];
    }
    if (!solve_subproblem(m, meq, nf, Ef, fp, Af, bp, z)) return kBlsLapackFailure;
    // Walk towards z until a bound blocks.
    double alpha = 1.0;
    int block = -1;
    int side = 0;
    bool moves = false;
    for (int k = 0; k < nf; ++k) {
      const int c = F[k];
      const double d = z[k] - x[c];
      if (d != 0.0) moves = true;
      if (d < 0.0 && std::isfinite(p.lower[c])) {
        const double a = (p.lower[c] - x[c]) / d;
        if (a < alpha) {
          alpha = a;
          block = c;
          side = -1;
        }
      } else if (d > 0.0 && std::isfinite(p.upper[c])) {
        const double a = (p.upper[c] - x[c]) / d;
        if (a < alpha) {
          alpha = a;
          block = c;
          side = 1;
        }
      }
    }
    alpha = std::max(alpha, 0.0);
    if (block >= 0) {
      if (alpha > 0.0) {
        for (int k = 0; k < nf; ++k) x[F[k]] += alpha * (z[k] - x[F[k]]);
        std::fill(barred.begin(), barred.end(), 0);
      } else if (block == released) {
        barred[static_cast<std::size_t>(block)] = 1;
      }
      x[block] = side < 0 ? p.lower[block] : p.upper[block];
      held[block] = side;
      released = -1;
      continue;
    }
    if (moves) {
      for (int k = 0; k < nf; ++k) x[F[k]] = z[k];
      std::fill(barred.begin(), barred.end(), 0);
    }
    // Refinements of the free variables against residuals summed in long
    // double: the subproblem's error is relative to the whole system, which
    // a small, loosely coupled block of it would otherwise carry.
    for (int refinement = 0; refinement < 3 && nf > 0; ++refinement) {
      for (int i = 0; i < m; ++i) {
        long double s = p.f[i];
        for (int c = 0; c < n; ++c) s -= static_cast<long double>(p.E[idx(i, c, m)]) * x[c];
        fp[i] = static_cast<double>(s);
      }
      for (int i = 0; i < meq; ++i) {
        long double s = p.b[i];
        for (int c = 0; c < n; ++c) s -= static_cast<long double>(p.A[idx(i, c, meq)]) * x[c];
        bp[i] = static_cast<double>(s);
      }
      if (solve_subproblem(m, meq, nf, Ef, fp, Af, bp, z)) {
        bool inside = true;
        for (int k = 0; k < nf && inside; ++k) {
          const double v = x[F[k]] + z[k];
          inside = v >= p.lower[F[k]] && v <= p.upper[F[k]];
        }
        if (inside)
          for (int k = 0; k < nf; ++k) x[F[k]] += z[k];
      }
    }
    released = -1;
    // Stationary over the free variables: the multipliers of the held bounds.
    for (int i = 0; i < m; ++i) {
      long double s = -static_cast<long double>(p.f[i]);
      long double a = std::fabs(static_cast<long double>(p.f[i]));
      for (int c = 0; c < n; ++c) {
        const long double e = static_cast<long double>(p.E[idx(i, c, m)]) * x[c];
        s += e;
        a += std::fabs(e);
      }
      r[i] = s;
      rowabs[i] = a;
    }
    for (int c = 0; c < n; ++c) {
      long double gc = 0.0L;
      long double sc = 0.0L;
      for (int i = 0; i < m; ++i) {
        gc += static_cast<long double>(p.E[idx(i, c, m)]) * r[i];
        sc += std::fabs(static_cast<long double>(p.E[idx(i, c, m)])) * rowabs[i];
      }
      g[c] = gc;
      gscale[c] = sc + 1e-300L;
    }
    std::vector<double> mu(static_cast<std::size_t>(meq), 0.0);
    if (meq > 0 && nf > 0) {
      std::vector<double> At(static_cast<std::size_t>(nf) * meq);
      std::vector<double> gf(static_cast<std::size_t>(nf));
      for (int k = 0; k < nf; ++k) {
        gf[k] = static_cast<double>(g[F[k]]);
        for (int i = 0; i < meq; ++i) At[idx(k, i, nf)] = p.A[idx(i, F[k], meq)];
      }
      if (!min_norm_solve(nf, meq, std::move(At), std::move(gf), mu)) return kBlsLapackFailure;
    }
    const auto multiplier = [&](int c) {
      long double lam = g[c];
      for (int i = 0; i < meq; ++i) lam -= static_cast<long double>(p.A[idx(i, c, meq)]) * mu[i];
      return lam;
    };
    // The noise, as the largest residual and as the largest residual
    // relative to its variable's gradient scale; a held variable's
    // multiplier counts beyond the smaller of the two for it.
    long double noise = 0.0L;
    long double noise_rel = 0.0L;
    for (int k = 0; k < nf; ++k) {
      const long double res = std::fabs(multiplier(F[k]));
      noise = std::max(noise, res);
      noise_rel = std::max(noise_rel, res / gscale[F[k]]);
    }
    int release = -1;
    long double worst = 0.0L;
    for (int c = 0; c < n; ++c) {
      if (held[c] == 0 || barred[static_cast<std::size_t>(c)] != 0) continue;
      const long double lam = multiplier(c);
      const long double tol = 4.0L * std::min(noise, noise_rel * gscale[c]) + 1e-15L * gscale[c];
      const long double viol = ((held[c] < 0 ? -lam : lam) - tol) / gscale[c];
      if (viol > worst) {
        worst = viol;
        release = c;
      }
    }
    if (release < 0) return kBlsOk;
    held[release] = 0;
    released = release;
  }
  return kBlsIterationLimit;
}

}  // namespace

int bounded_lsq(const BoundedLsqProblem& problem, BoundedLsqResult& result, std::span<const double> start,
                std::int32_t max_iterations) {
  const auto& p = problem;
  const auto sz = [](std::int32_t a, std::int32_t b) { return static_cast<std::size_t>(a) * static_cast<std::size_t>(b); };
  if (p.m < 0 || p.meq < 0 || p.n < 1 || p.E.size() != sz(p.m, p.n) || p.f.size() != sz(p.m, 1) ||
      p.A.size() != sz(p.meq, p.n) || p.b.size() != sz(p.meq, 1) || p.lower.size() != sz(p.n, 1) ||
      p.upper.size() != sz(p.n, 1) || (!start.empty() && start.size() != sz(p.n, 1)))
    return kBlsBadArguments;
  for (std::int32_t c = 0; c < p.n; ++c)
    if (p.lower[c] > p.upper[c] || std::isnan(p.lower[c]) || std::isnan(p.upper[c])) return kBlsBadArguments;
  if (max_iterations <= 0) max_iterations = 20 * (p.n + p.meq) + 100;
  std::vector<double> x(static_cast<std::size_t>(p.n));
  if (!start.empty()) {
    for (std::int32_t c = 0; c < p.n; ++c) x[c] = std::clamp(start[c], p.lower[c], p.upper[c]);
  } else {
    for (std::int32_t c = 0; c < p.n; ++c) x[c] = std::clamp(0.0, p.lower[c], p.upper[c]);
    if (p.meq > 0) {
      // First phase: a point of the bounds closest to A x = b.
      BoundedLsqProblem first;
      first.m = p.meq;
      first.n = p.n;
      first.E = p.A;
      first.f = p.b;
      first.lower = p.lower;
      first.upper = p.upper;
      std::int32_t it = 0;
      const int st = active_set(first, x, max_iterations, it);
      if (st != kBlsOk) return st == kBlsIterationLimit ? kBlsInfeasible : st;
      double bnorm = 1.0;
      for (double v : p.b) bnorm = std::max(bnorm, std::fabs(v));
      if (residual_norm(first, x) > 1e-8 * bnorm) return kBlsInfeasible;
    }
  }
  const int status = active_set(p, x, max_iterations, result.iterations);
  if (status != kBlsOk && status != kBlsIterationLimit) return status;
  result.x = std::move(x);
  result.rnorm = residual_norm(p, result.x);
  return status;
}

}  // namespace vardolin
