// Iteration statistics: the spread of the forward cost over the scenarios
// after a forward pass, and its line in the statistics file on unit 57.
#pragma once

#include <cstdint>
#include <span>

namespace vardolin {

// The unit of the statistics file.
inline constexpr int kStatistikkenhet = 57;
// Costs per line of the statistics file; more continue on further lines.
inline constexpr std::int32_t kStatistikkPerLinje = 100;

struct Iterasjonsstatistikk {
  double Middel = 0.0;
  double Avvik = 0.0;
  double Minimum = 0.0;
  double Maksimum = 0.0;
};

// SkrivIterasjonsstatistikk: scales every scenario cost in place to
// (cost / (100 s)) / S (s and S below 1 count as 1), and returns the
// probability-weighted mean, the deviation sqrt(sum p (x - mean)^2 / (T - 1))
// (0 for T < 2), the smallest and the largest scaled cost; with no scenario
// the mean and deviation are 0, the maximum the most negative and the
// minimum the largest finite double. T is the length of `fkostscen`
// (`sannsynlighet` must be as long; a shorter one counts as probability 0).
// Appends a line to the statistics file: two blanks, the iteration as I4,
// then the costs as E15.5 — at most 100 per line, the rest on further lines
// that start with six blanks. The file is opened on the first call of the
// run ("fort.57", or the name the environment variable FORT57 gives) and
// stays open on unit 57; a file that cannot be opened or written leaves the
// results as computed and the line unwritten. Nothing goes to the console.
Iterasjonsstatistikk SkrivIterasjonsstatistikk(std::int32_t iterasjon, std::int32_t S,
                                               std::span<const double> sannsynlighet, std::span<double> fkostscen,
                                               std::int32_t skala);

}  // namespace vardolin
