// Discretisation of one noise sample into a few values with probabilities.
//
// PRCDISK turns a sample x(1..n) into NRALT values v and probabilities p
// whose variance is the given V: two values match the sample's skewness,
// three values its skewness and kurtosis (both with mean 0), and four or
// more values (or three when the moments cannot be matched) come from
// splitting the sorted sample into NRALT groups of equal size, the first
// group taking the remainder.
#pragma once

#include <cstdint>
#include <span>

namespace vardolin {

// Shell sort of x(1..n) in place (gaps 2^j - 1): ascending when direction
// is positive, descending otherwise.
void SORTDBL(std::span<double> x, std::int32_t n, std::int32_t direction);

// Two points with mean 0, variance V and standardised skewness g:
// a = (g - sqrt(g^2 + 4)) / 2, b = -1 / a, v = sqrt(V) (a, b),
// p = (1 / (1 + a^2), 1 / (1 + b^2)). The mean argument is not used.
void DISK2PKT(double mean, double V, double g, std::span<double> v, std::span<double> p);

// Three points with mean 0, variance V, skewness g and kurtosis k + 3.
// When sqrt(k + 3) <= |g| (or k + 3 is not positive) the moments cannot be
// matched: p(1) = 10000 marks the failure, nothing else is set (with a report
// line when report_unit is positive). A control norm of the moment equations
// above 1e-4 (the sample mean enters it) is a console warning only.
void DISK3PKT(double sample_mean, double V, double g, double k, std::span<double> v, std::span<double> p,
              int report_unit);

// Sorts x(1..n) ascending and splits it into NRALT groups: group 1 holds the
// first q + r values (r = n mod NRALT, q = n div NRALT), every other group q
// values; p(g) = size / n, v(g) = group mean * sqrt(n * V). Returns 0, or 1
// (nothing set, x not sorted) when n < NRALT or NRALT < 1: a group would be
// empty.
[[nodiscard]] int DISKGRUPPER(std::int32_t n, std::span<double> x, std::int32_t NRALT, double V, std::span<double> p,
                              std::span<double> v);

// NRALT values and probabilities of the sample x(1..n) with variance V (see
// above); x may come back sorted (the group rule sorts it). A sample without
// spread counts as skewness 0 and kurtosis 0. Returns 0, or -1 after console
// messages when NRALT < 2, when the group rule has fewer values than groups,
// or when x holds fewer than n values or v or p fewer than NRALT (v and p
// then not set). v and p hold at least NRALT values.
[[nodiscard]] int PRCDISK(std::int32_t n, std::span<double> x, std::span<double> v, std::span<double> p,
                          std::int32_t NRALT, double V, int report_unit);

}  // namespace vardolin
