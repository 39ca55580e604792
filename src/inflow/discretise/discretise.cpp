// PRCDISK and its three rules: two points, three points, equal groups.
#include "inflow/discretise/discretise.hpp"

#include <cmath>
#include <string>

#include "inflow/linalg/linalg.hpp"
#include "inflow/statistics/statistics.hpp"
#include "util/console/console_mode.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_output.hpp"
#include "util/sort/sort_index.hpp"

namespace vardolin {
namespace {

// Condenses a noise sample into a few values with probabilities. PRCDISK is the entry point: it
// checks the buffer lengths, takes the sample's moments and picks a rule by NRALT. The two-point
// and three-point rules see only the moments, while the group rule works on the values themselves
// and leaves the sample sorted. DISK3PKT reports moments it cannot match through p[0], and PRCDISK
// then falls back on the groups.
void say(std::string_view line) { (void)write_line(6, line); }

}  // namespace

void SORTDBL(std::span<double> x, std::int32_t n, std::int32_t direction) {
  auto at = [&](std::int32_t i) -> double& { return x[static_cast<std::size_t>(i - 1)]; };
  auto exchange = [&](std::int32_t a, std::int32_t b) { std::swap(at(a), at(b)); };
  if (direction > 0) {
    // The test is true when the pair already stands in order. Equal values count as ordered and so
    // does a pair with a NaN, so neither is exchanged.
    shell_sort_passes(
        n, [&](std::int32_t a, std::int32_t b) { return !(at(a) > at(b)); }, exchange);
  } else {
    shell_sort_passes(
        n, [&](std::int32_t a, std::int32_t b) { return !(at(a) < at(b)); }, exchange);
  }
}

void DISK2PKT(double /*mean*/, double V, double g, std::span<double> v, std::span<double> p) {
  // The root is larger than |g|, so a is negative and b positive. For g = 1.5 the root is 2.5, a =
  // -0.5 and b = 2, with probabilities 0.8 and 0.2: mean 0, variance 1 and skewness 1.5 before
  // scaling.
  const double a = (g - std::sqrt(g * g + 4.0)) / 2.0;
  const double b = -1.0 / a;
  const double root = std::sqrt(V);
  v[0] = a * root;
  v[1] = b * root;
  p[0] = 1.0 / (1.0 + a * a);
  p[1] = 1.0 / (1.0 + b * b);
}

void DISK3PKT(double sample_mean, double V, double g, double k, std::span<double> v, std::span<double> p,
              int report_unit) {
  const double m4 = k + 3.0;
  // m4 must exceed g squared for the root of D to exceed |g|, which puts x1 below 0 and x3 above
  // it. The negated comparisons also turn NaN moments away.
  if (!(m4 > 0.0) || !(std::sqrt(m4) > std::fabs(g))) {
    if (report_unit > 0) (void)write_line(report_unit, " Ikke mulig aa tilpasse modell via moment ");
    p[0] = 10000.0;
    return;
  }
  // For g = 0 and k = 0, D is 12, the outer points are -1.732 and 1.732, and the probabilities are
  // 1/6, 2/3 and 1/6.
  const double D = 4.0 * m4 - 3.0 * g * g;
  const double x1 = (g - std::sqrt(D)) / 2.0;
  const double x3 = (g + std::sqrt(D)) / 2.0;
  const double p1 = 1.0 / (x1 * (x1 - x3));
  const double p3 = 1.0 / (x3 * (x3 - x1));
  const double p2 = 1.0 - p1 - p3;
  // The residuals of the five moment equations. The middle point is 0, so p2 enters only the first
  // one; the last entry is just padding.
  const double control[6] = {p1 + p2 + p3 - 1.0,
                             p1 * x1 + p3 * x3 - sample_mean,
                             p1 * x1 * x1 + p3 * x3 * x3 - 1.0,
                             p1 * x1 * x1 * x1 + p3 * x3 * x3 * x3 - g,
                             p1 * x1 * x1 * x1 * x1 + p3 * x3 * x3 * x3 * x3 - 3.0 - k,
                             0.0};
  const double norm = linalg::nrm2(6, control);
  if (norm > 1e-4) {
    ListWriter w;
    w.text("KONTROLL: ENDELiG 2-NORM ").text("ER").d(norm);
    say(w.str());
    say(" ENDELIG TILN[RMA L\xD8SNING");
    const double values[6] = {p1, p2, p3, x1, 0.0, x3};
    std::string line = "     ";
    for (int i = 0; i < 6; ++i) {
      line += format_f(values[i], 12, 4);
      if (i == 3) {
        say(line);
        line = "     ";
      }
    }
    say(line);
  }
  const double root = std::sqrt(V);
  v[0] = x1 * root;
  v[1] = 0.0;
  v[2] = x3 * root;
  p[0] = p1;
  p[1] = p2;
  p[2] = p3;
}

int DISKGRUPPER(std::int32_t n, std::span<double> x, std::int32_t NRALT, double V, std::span<double> p,
                std::span<double> v) {
  if (NRALT < 1 || n < NRALT) return 1;
  SORTDBL(x, n, 1);
  // With n = 10 and NRALT = 4, r and q are both 2, so the groups hold 4, 2, 2 and 2 values and the
  // probabilities are 0.4, 0.2, 0.2 and 0.2.
  const std::int32_t r = n % NRALT;
  const std::int32_t q = (n - r) / NRALT;
  // Fits a sample whose squares sum to 1, as the columns of U do: sqrt(n) brings it to unit
  // variance and sqrt(V) to the wanted one.
  const double scale = std::sqrt(static_cast<double>(n) * V);
  std::int32_t first = 1;
  for (std::int32_t g = 1; g <= NRALT; ++g) {
    const std::int32_t size = g == 1 ? q + r : q;
    double sum = 0.0;
    for (std::int32_t i = first; i < first + size; ++i) sum += x[static_cast<std::size_t>(i - 1)];
    p[static_cast<std::size_t>(g - 1)] = static_cast<double>(size) / n;
    v[static_cast<std::size_t>(g - 1)] = sum / size * scale;
    first += size;
  }
  return 0;
}

int PRCDISK(std::int32_t n, std::span<double> x, std::span<double> v, std::span<double> p, std::int32_t NRALT, double V,
            int report_unit) {
  // A sample or outputs shorter than the counts ask would be read or
  // written beyond their ends.
  if (NRALT >= 2 && (n < 0 || static_cast<std::int64_t>(x.size()) < n ||
                     static_cast<std::int64_t>(v.size()) < NRALT || static_cast<std::int64_t>(p.size()) < NRALT)) {
    ListWriter w;
    w.text(" PRCDISK: UTVALG ELLER TABELLER FOR KORTE,").i(n).i(NRALT);
    say(w.str());
    return -1;
  }
  double mean = 0.0;
  double sd = 0.0;
  double cv = 0.0;
  // A sample without spread leaves the moments unset: count it as
  // symmetric with the kurtosis of the normal distribution.
  double g = 0.0;
  double k = 0.0;
  // Taken before any rule runs, since two of them need g and k. A non-zero status is only
  // reported, and the work goes on.
  const int status = DSTAT4(x, n, mean, sd, cv, g, k);
  if (status != 0) {
    ListWriter w;
    w.text(" PRCDISK, KALL TIL DSTAT4 GAV ISTATUS ").i(status);
    (void)write_unit_line(report_unit, w.str());
  }
  bool groups = false;
  if (NRALT == 2) {
    DISK2PKT(mean, V, g, v, p);
  } else if (NRALT == 3) {
    DISK3PKT(mean, V, g, k, v, p, report_unit);
    // No probability comes near 9999, so this recognises the failure mark. The sample is still
    // unsorted and v unset, and the group rule fills all three places anew.
    if (p[0] > 9999.0) {
      groups = true;
      if (report_unit > 0) (void)write_line(report_unit, " NRALT = 3, bruker inndeling i grupper ");
    }
  } else if (NRALT >= 4) {
    groups = true;
  } else {
    if (report_unit > 0) (void)write_line(report_unit, " FOR FAA DISKRETE ALTERNATIV KRAVT");
    say(" FOR FAA DISKRETE ALTERNATIV I PRCDISK");
    PAUSE_LINES(0);
    return -1;
  }
  if (groups && DISKGRUPPER(n, x, NRALT, V, p, v) != 0) {
    ListWriter w;
    w.text(" PRCDISK: FAERRE VERDIER I UTVALGET ENN GRUPPER,").i(n).text(" <").i(NRALT);
    say(w.str());
    return -1;
  }
  return 0;
}

}  // namespace vardolin
