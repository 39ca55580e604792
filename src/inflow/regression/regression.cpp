// arest and tilpass: the lag-1 regression of one season by plane rotations
// and a minimum-norm least-squares solve.
#include "inflow/regression/regression.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "inflow/linalg/linalg.hpp"
#include "inflow/random/uniform.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

// Both solves in arest pass this cutoff. With a largest singular value of 200, singular values up
// to 2e-4 count as zero.
constexpr double kRcond = 1e-6;

// Unit 6 takes the console lines. The write status is dropped, so a warning that cannot be written
// never stops the fit.
void say(std::string_view line) { (void)write_line(6, line); }

void say_dgelss_error(int info) {
  ListWriter w;
  w.text("Error in dgelss, info = ").i(info);
  say(w.str());
}

// Writes the values to the report unit after two blanks, `per_line` fields
// to a line, each formatted by `field`.
template <class Field>
void report_row(int unit, std::int32_t count, std::int32_t per_line, Field&& field) {
  std::string line = "  ";
  for (std::int32_t j = 1; j <= count; ++j) {
    line += field(j);
    // The j < count test avoids a line of two blanks after a full last line: 50 fields at 50 per
    // line give one line, 51 give two.
    if (j % per_line == 0 && j < count) {
      (void)write_line(unit, line);
      line = "  ";
    }
  }
  (void)write_line(unit, line);
}

}  // namespace

// The rows of the season are reduced to a small triangular factor, which serves twice: for the
// coefficients and, transposed, for their standard deviations. The residuals are then taken from
// the observations themselves. residualer must have exactly T rows, because T is also its column
// stride in the covariance product.
std::int32_t arest(std::span<const double> z, std::int32_t T, std::int32_t NSER, std::int32_t IP,
                   PArray<double, 2>& kovarians, PArray<double, 2>& residualer, PArray<double, 2>& Theta,
                   PArray<double, 2>& koeff_stavv, std::int32_t nullsesong, const PArray<std::int32_t, 1>& ses_merke,
                   std::int32_t k) {
  const std::int32_t n = NSER * IP;
  const std::int32_t cols = n + NSER;
  auto Z = [&](std::int32_t t, std::int32_t s) {
    // Time runs fastest: with T = 100, Z(3, 2) is z[102].
    return z[static_cast<std::size_t>(t - 1) + static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(T)];
  };

  // 1. Series whose norms differ by many orders of magnitude (a series of
  // zeros among others) make the solve ill-conditioned.
  double smallest = 0.0;
  double largest = 0.0;
  for (std::int32_t s = 1; s <= NSER; ++s) {
    const double norm = linalg::nrm2(T, &z[static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(T)]);
    if (s == 1 || norm < smallest) smallest = norm;
    if (s == 1 || norm > largest) largest = norm;
  }
  // The test on largest comes first so that series of nothing but zeros do not lead to 0 / 0. The
  // finding is only reported and the fit goes on.
  if (NSER > 0 && (largest <= 0.0 || smallest / largest < 1e-12)) {
    say(" Measurement disparity. Check measurement norms");
  }

  // 2. The triangular factor R (n x (n + NSER)), column-major.
  const auto ldr = static_cast<std::size_t>(std::max(n, 1));
  // The zeros matter. Nothing below the diagonal is ever written, yet the copies handed to the
  // solver read those elements, and so they do the rows left over when the season has fewer than n
  // observations.
  std::vector<double> R(ldr * static_cast<std::size_t>(cols), 0.0);
  auto r_at = [&](std::int32_t i, std::int32_t j) -> double& {
    return R[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * ldr];
  };
  // With the zero switch these zeros are the final result, since both solves are skipped.
  for (std::int32_t i = 1; i <= NSER; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) {
      Theta(i, j) = 0.0;
      koeff_stavv(i, j) = 0.0;
    }
  }

  if (nullsesong == 0) {
    // 4. Fold every observation row (-Z(t-1), ..., -Z(t-IP), Z(t)) into R.
    std::vector<double> row(static_cast<std::size_t>(cols));
    std::int32_t rows = 0;
    std::int32_t M = 0;
    // Starting at IP + 1 guarantees that the oldest lag, Z(t - IP), exists. Only step t needs the
    // mark k; its lagged steps may belong to another season.
    for (std::int32_t t = IP + 1; t <= T; ++t) {
      if (ses_merke(t) != k) continue;
      for (std::int32_t l = 1; l <= IP; ++l) {
        // The lags enter negated, so the solution is Theta in Z(t) + Theta Z(t - 1) = e(t), the
        // sign that the residual loop relies on when it adds the products.
        for (std::int32_t s = 1; s <= NSER; ++s) row[static_cast<std::size_t>((l - 1) * NSER + s - 1)] = -Z(t - l, s);
      }
      for (std::int32_t s = 1; s <= NSER; ++s) row[static_cast<std::size_t>(n + s - 1)] = Z(t, s);
      const std::int32_t lim = std::min(rows, n);
      for (std::int32_t i = 1; i <= lim; ++i) {
        // drotg overwrites its first two arguments, so it gets copies. The rotation it returns is
        // applied by drot to the real elements, diagonal included.
        double a = r_at(i, i);
        double b = row[static_cast<std::size_t>(i - 1)];
        double c = 0.0;
        double sn = 0.0;
        drotg_(&a, &b, &c, &sn);
        const int len = cols - i + 1;
        // R is stored by columns, so walking along one of its rows takes a stride of ldr.
        const int incr = static_cast<int>(ldr);
        const int inc1 = 1;
        drot_(&len, &r_at(i, i), &incr, &row[static_cast<std::size_t>(i - 1)], &inc1, &c, &sn);
      }
      // Until R has n rows, what is left of the observation becomes the next one. The rotations
      // have cleared its first entries, so storing starts at the diagonal. Once R is full, the
      // remainder lies in the right-hand columns only and is dropped, as it does not affect the
      // coefficients.
      if (rows < n) {
        ++rows;
        for (std::int32_t j = rows; j <= cols; ++j) r_at(rows, j) = row[static_cast<std::size_t>(j - 1)];
      }
      ++M;
    }

    // 5. Minimum-norm least squares R11 X = R12; Theta = X^T.
    if (n > 0) {
      // The solver works in place, so it gets copies; R itself is needed again for the standard
      // deviations.
      std::vector<double> A(ldr * ldr);
      std::vector<double> B(ldr * static_cast<std::size_t>(NSER));
      for (std::int32_t j = 1; j <= n; ++j) {
        for (std::int32_t i = 1; i <= n; ++i)
          A[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * ldr] = r_at(i, j);
      }
      for (std::int32_t j = 1; j <= NSER; ++j) {
        for (std::int32_t i = 1; i <= n; ++i)
          B[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * ldr] = r_at(i, n + j);
      }
      std::vector<double> S(static_cast<std::size_t>(n));
      int rank = 0;
      // Among equally good solutions the shortest is taken. If R11 has the rows (1, 1) and (0, 0)
      // and R12 is (2, 0), both (2, 0) and (1, 1) fit exactly, and (1, 1) is returned.
      const int info = linalg::gelss(n, n, NSER, A.data(), n, B.data(), n, S.data(), kRcond, rank);
      if (info != 0) say_dgelss_error(info);
      // Column i of the solution belongs to series i and becomes row i of Theta.
      for (std::int32_t i = 1; i <= NSER; ++i) {
        for (std::int32_t j = 1; j <= n; ++j)
          Theta(i, j) = B[static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(i - 1) * ldr];
      }
      // M counts the folded rows here. Fewer than n of them make the rank deficient in any case,
      // so the advice on dependent series is kept for seasons with enough rows.
      if (M < n) {
        say(" Fewer measurements than number of parameters");
        say(" Takes parameter vector of least length");
      } else if (info == 0 && rank < n) {
        say(" Coefficient matrix rank deficient");
        ListWriter w;
        w.text(" Dimension").i(n).text(" Estimated rank ").i(rank);
        say(w.str());
        say(" Linear dependence between inflow");
        say(" series data  detected");
        say(" Model will probably be OK anyway");
        say(" but you may check your input  data");
        say("");
        say(" Dependent series are probably:");
        const double limit = rank >= 1 ? 1e-6 * S[static_cast<std::size_t>(rank - 1)] : 0.0;
        for (std::int32_t i = 1; i <= n; ++i) {
          const double v = A[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(i - 1) * ldr];
          if (std::fabs(v) < limit) {
            ListWriter s;
            s.text("Series no: ").i(i);
            say(s.str());
          }
        }
      }
    }
  }

  // 6. Residuals of the season's steps in time order, and their covariance.
  std::int32_t M = 0;
  // This loop starts at step 1, unlike the folding, so its M may be larger. Lags before the first
  // step are left out: with IP = 1 the residual of step 1 is Z(1, i) itself.
  for (std::int32_t t = 1; t <= T; ++t) {
    if (ses_merke(t) != k) continue;
    ++M;
    for (std::int32_t i = 1; i <= NSER; ++i) {
      double e = Z(t, i);
      if (nullsesong == 0) {
        for (std::int32_t l = 1; l <= IP && t - l >= 1; ++l) {
          for (std::int32_t s = 1; s <= NSER; ++s) e += Theta(i, (l - 1) * NSER + s) * Z(t - l, s);
        }
      }
      residualer(M, i) = e;
    }
  }
  // Clearing the later rows keeps residuals of a previously fitted season out of the array.
  for (std::int32_t i = 1; i <= NSER; ++i) {
    for (std::int32_t t = M + 1; t <= T; ++t) residualer(t, i) = 0.0;
  }
  for (std::int32_t i = 1; i <= NSER; ++i) {
    for (std::int32_t j = 1; j <= NSER; ++j) kovarians(i, j) = 0.0;
  }
  // A season of fewer than two steps has no residual spread to measure.
  if (M >= 2 && NSER > 0) {
    // No mean is subtracted. For one series with residuals 1, -1 and 2 the result is (1 + 1 + 4) /
    // 2 = 3.
    linalg::gemm('T', 'N', NSER, NSER, M, 1.0 / (M - 1), residualer.data(), T, residualer.data(), T, 0.0,
                 kovarians.data(), kovarians.extent(1));
  }

  // 7. Standard deviations of the coefficients from the diagonal of
  // (R^T R)^-1, one solve of R11^T x = e_j per coefficient.
  if (nullsesong == 0 && n > 0) {
    std::vector<double> A(ldr * ldr);
    std::vector<double> b(ldr);
    std::vector<double> S(static_cast<std::size_t>(n));
    // The squared length of x is diagonal element j of (R^T R)^-1. With n = 1, R11 = 2 and a
    // residual variance of 4, x is 0.5, d is 0.25 and the standard deviation is sqrt(0.25 * 4) =
    // 1.
    for (std::int32_t j = 1; j <= n; ++j) {
      for (std::int32_t c = 1; c <= n; ++c) {
        // The indices are swapped to give the transpose. The matrix is refilled for every j
        // because the solve works in place.
        for (std::int32_t r = 1; r <= n; ++r)
          A[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(c - 1) * ldr] = r_at(c, r);
      }
      std::fill(b.begin(), b.end(), 0.0);
      b[static_cast<std::size_t>(j - 1)] = 1.0;
      int rank = 0;
      const int info = linalg::gelss(n, n, 1, A.data(), n, b.data(), n, S.data(), kRcond, rank);
      if (info != 0) say_dgelss_error(info);
      const double norm = linalg::nrm2(n, b.data());
      const double d = norm * norm;
      for (std::int32_t i = 1; i <= NSER; ++i) {
        double var = d * kovarians(i, i);
        if (var < -0.01) {
          ListWriter w;
          w.text(" error arest, negative variance  ").d(var);
          say(w.str());
        }
        // The clamp keeps a slightly negative variance from reaching the square root.
        var = std::max(var, 0.0);
        koeff_stavv(i, j) = std::sqrt(var);
      }
    }
  }
  return M;
}

std::int32_t tilpass(std::int32_t NSER, const PArray<double, 3>& Standardtilsig, std::int32_t IP, std::int32_t NUKE,
                     std::int32_t NY, PArray<double, 3>& Residualkovarians, PArray<double, 2>& residualer,
                     PArray<double, 2>& Laggkoeffisienter, std::int32_t nullsesong,
                     const PArray<std::int32_t, 1>& ses_merke, std::int32_t k, int report_unit) {
  const std::int32_t T = NUKE * NY;
  const std::int32_t n = NSER * IP;
  PArray<double, 2> kovarians;
  PArray<double, 2> Theta;
  PArray<double, 2> stavv;
  kovarians.allocate_extents({NSER, NSER});
  Theta.allocate_extents({NSER, n});
  stavv.allocate_extents({NSER, n});
  // The block is read with the week running fastest, then the year, then the series: with NUKE =
  // 52, week 3 of year 2 is step 55. The array's first two extents must therefore be exactly NUKE
  // and NY.
  const std::span<const double> z(Standardtilsig.data(), static_cast<std::size_t>(T) * static_cast<std::size_t>(NSER));
  const std::int32_t M = arest(z, T, NSER, IP, kovarians, residualer, Theta, stavv, nullsesong, ses_merke, k);

  // 2. A season without residual spread gets a tiny uniform noise instead.
  double qqmax = 0.0;
  for (std::int32_t i = 1; i <= NSER; ++i) qqmax = i == 1 ? kovarians(i, i) : std::max(qqmax, kovarians(i, i));
  // A season with fewer than two residual rows also ends here, as its covariance is zero.
  if (qqmax < 1e-15) {
    for (std::int32_t s = 1; s <= NSER; ++s) {
      // The loop order fixes which draw goes to which element, so changing it changes the noise. A
      // draw of 0.75 gives 2.5e-7. The covariance and the returned M stay as arest left them.
      for (std::int32_t t = 1; t <= T; ++t) residualer(t, s) = (static_cast<double>(uniform_draw()) - 0.5) * 1e-6;
    }
    ListWriter w;
    w.text(" tilpass, addert stoy, qqmax= ").d(qqmax);
    say(w.str());
  }

  // 3. Phi_k = -Theta, row by row into the season's record (0 - Theta: a
  // zero coefficient stays +0 and is written without a sign).
  for (std::int32_t i = 1; i <= NSER; ++i) {
    // With NSER = 2 and IP = 1, the element for series 2 on series 1 goes to row 3 of column k.
    for (std::int32_t j = 1; j <= n; ++j) Laggkoeffisienter((i - 1) * n + j, k) = 0.0 - Theta(i, j);
  }
  for (std::int32_t i = 1; i <= NSER; ++i) {
    for (std::int32_t j = 1; j <= NSER; ++j) Residualkovarians(i, j, k) = kovarians(i, j);
  }

  // 5. The report.
  if (report_unit > 0) {
    (void)write_line(report_unit, "   PARAMETERMATRISE ");
    for (std::int32_t i = 1; i <= NSER; ++i) {
      report_row(report_unit, n, 50, [&](std::int32_t j) { return format_f(0.0 - Theta(i, j), 11, 4); });
      // Two characters, a field of 7 and two more make 11, so each standard deviation stands right
      // below its coefficient.
      report_row(report_unit, n, 50, [&](std::int32_t j) { return "( " + format_f(stavv(i, j), 7, 3) + " )"; });
      (void)write_line(report_unit, "");
    }
    (void)write_line(report_unit, "   KOVARIANSMATRISE FOR RESIDUAL ");
    for (std::int32_t i = 1; i <= NSER; ++i) {
      report_row(report_unit, NSER, 50, [&](std::int32_t j) { return format_f(kovarians(i, j), 11, 4); });
    }
  }
  return M;
}

}  // namespace vardolin
