// Iteration statistics of the forward cost and the statistics file.
#include "sddp/reports/iteration_statistics.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"

namespace vardolin {

namespace {

// Unit 57 on its file, opened on first use like an implicitly opened
// Fortran unit: the FORT57 setting names the file, else "fort.57".
bool statistikkfil_klar() {
  // Once the unit is open, later calls return here, so "REPLACE" acts only on the first opening
  // and lines from earlier iterations are kept.
  if (unit_is_open(kStatistikkenhet)) return true;
  std::string navn = GET_ENV("FORT57");
  if (navn.empty()) navn = "fort.57";
  return opeseq(kStatistikkenhet, navn, "REPLACE", "WRITE") == 0;
}

}  // namespace

Iterasjonsstatistikk SkrivIterasjonsstatistikk(std::int32_t iterasjon, std::int32_t S,
                                               std::span<const double> sannsynlighet, std::span<double> fkostscen,
                                               std::int32_t skala) {
  Iterasjonsstatistikk r;
  const std::size_t T = fkostscen.size();
  auto p = [&](std::size_t i) { return i < sannsynlighet.size() ? sannsynlighet[i] : 0.0; };
  if (T >= 1) {
    const double hundre_s = 100.0 * static_cast<double>(skala < 1 ? 1 : skala);
    const double dS = static_cast<double>(S < 1 ? 1 : S);
    // The scaling overwrites the caller's costs, and the statistics and the file line below both
    // use the scaled values. A cost of 50000 with skala 1 and S 10 becomes 500 and then 50.
    // Passing the same span twice would scale it twice.
    for (double& x : fkostscen) x = (x / hundre_s) / dS;
    double middel = 0.0;
    for (std::size_t i = 0; i < T; ++i) middel += fkostscen[i] * p(i);
    double V = 0.0;
    // Costs 10 and 20 with probability 0.5 each give a mean of 15 and V = 25; with T - 1 = 1 the
    // deviation is 5.
    for (std::size_t i = 0; i < T; ++i) V += (fkostscen[i] - middel) * (fkostscen[i] - middel) * p(i);
    r.Middel = middel;
    r.Avvik = T >= 2 ? std::sqrt(V / static_cast<double>(T - 1)) : 0.0;
    r.Maksimum = fkostscen[0];
    r.Minimum = fkostscen[0];
    for (double x : fkostscen) {
      if (x > r.Maksimum) r.Maksimum = x;
      if (x < r.Minimum) r.Minimum = x;
    }
  } else {
    r.Maksimum = -std::numeric_limits<double>::max();
    r.Minimum = std::numeric_limits<double>::max();
  }

  if (!statistikkfil_klar()) return r;
  std::string linje = "  ";
  append_i(linje, iterasjon, 4);
  std::size_t paa_linjen = 0;
  for (double x : fkostscen) {
    // Testing before the append means a full line goes out only when another cost follows: 250
    // costs give lines of 100, 100 and 50, while exactly 100 give one line and no empty
    // continuation.
    if (paa_linjen == static_cast<std::size_t>(kStatistikkPerLinje)) {
      (void)write_line(kStatistikkenhet, linje);
      linje.assign(6, ' ');
      paa_linjen = 0;
    }
    append_e(linje, x, 15, 5);
    ++paa_linjen;
  }
  (void)write_line(kStatistikkenhet, linje);
  flush_unit(kStatistikkenhet);
  return r;
}

}  // namespace vardolin
