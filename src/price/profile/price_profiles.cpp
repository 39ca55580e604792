// Price profiles per price point and the two profile reports.
#include "price/profile/price_profiles.hpp"

#include "util/files/files.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/screen/console_sink.hpp"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vardolin {

namespace {

// One table per process, created at the first call: SkrivPrisprofilSammenlikning fills it and
// PunktPrisprofil hands out a const reference, so a reference taken earlier sees the latest fill.
PArray<float, 3>& table() {
  static PArray<float, 3> profiles;
  return profiles;
}

// Sorted positions lo..hi (1-based, empty when hi < lo) of point l.
struct Group {
  // The default is the empty group: a loop from 1 to 0 does not run, its sums stay 0 and the
  // factor becomes 1.0.
  std::int32_t lo = 1, hi = 0;
};

// With N = 11 and P = 4 the caller passes g = floor(9/2) = 4: point 1 gets position 1, point 2
// positions 2..5, point 3 positions 6..9 and point 4 positions 10..11, so the last point takes the
// remainder. l = 1 is tested before l = P, so a lone point gets the lowest year only.
Group group_of(std::int32_t l, std::int32_t P, std::int32_t N, std::int32_t g) {
  if (l == 1) return {1, std::min(1, N)};
  if (l == P) return {(P - 2) * g + 2, N};
  if (N < 2) return {};
  return {(l - 2) * g + 2, (l - 1) * g + 1};
}

// Writes `values` 12 wide with the given decimals (or as integers when
// decimals < 0) after `lead`: `first` values on the first line, `rest` on
// each following line.
void write_wrapped(int unit, std::string lead, const std::vector<double>& values, int decimals, std::size_t first,
                   std::size_t rest) {
  std::string line = std::move(lead);
  std::size_t on_line = 0, limit = first;
  for (double v : values) {
    // The test comes before the append, so a row that exactly fills a line is not followed by an
    // empty one; 50 values with limits 40 and 20 give lines of 40 and 10.
    if (on_line == limit) {
      (void)write_line(unit, line);
      line.clear();
      on_line = 0;
      limit = rest;
    }
    if (decimals < 0) append_i(line, static_cast<std::int64_t>(v), 12);
    else append_f(line, v, 12, decimals);
    ++on_line;
  }
  (void)write_line(unit, line);
}

// Opens a report under a temporary name; 0 when it cannot be opened (the
// failure line is printed).
int open_report(std::string_view name) {
  const int unit = FREE_UNIT();
  if (opeseq(unit, std::string(name) + ".tmp", "REPLACE", "WRITE") != 0) {
    console_write_line(list_line(" File opening failure: ", name));
    return 0;
  }
  return unit;
}

void close_report(int unit, std::string_view name) {
  (void)CLOSE_UNIT(unit);
  // Put in place only while the temporary file is the one written here.
  if (place_finished_file(std::string(name) + ".tmp", name) != 0) remove_own_file(os_path(std::string(name) + ".tmp"));
}

}  // namespace

const PArray<float, 3>& PunktPrisprofil() { return table(); }
void reset_point_profiles() { table().release(); }

void SkrivPrisprofilSammenlikning(const PrisRekke& r, const Prismodell& m) {
  const std::int32_t K = r.NPENM, W = r.JSLUTT, P = m.NPUNKT, N = r.NSIM;
  PArray<float, 3>& ppp = table();
  ppp.allocate_extents({K, W, P});
  std::vector<float> h(static_cast<std::size_t>(std::max(K, 0)));
  // Each weight is the period's share of a 168-hour week: 42 hours give 0.25.
  for (std::int32_t k = 1; k <= K; ++k) h[static_cast<std::size_t>(k - 1)] = static_cast<float>(r.Ntimen(k)) / 168.0F;

  if (K < 2) {
    for (float& v : ppp) v = 1.0F;
  } else {
    // Middle groups exist only with three points or more and two years or more.
    const std::int32_t g =
        (P >= 3 && N >= 2) ? static_cast<std::int32_t>(std::floor(static_cast<float>(N - 2) / static_cast<float>(P - 2)))
                           : 0;
    std::vector<float> x(static_cast<std::size_t>(std::max(N, 0)));
    std::vector<std::int32_t> order(static_cast<std::size_t>(std::max(N, 0)));
    std::vector<float> sums(static_cast<std::size_t>(K));
    for (std::int32_t w = std::max(r.JSTART, 1); w <= W; ++w) {
      for (std::int32_t s = 1; s <= N; ++s) x[static_cast<std::size_t>(s - 1)] = r.UkeV(w, 1, s);
      for (std::int32_t i = 0; i < N; ++i) {
        std::int32_t best = 0;
        for (std::int32_t s = 1; s < N; ++s)
          if (x[static_cast<std::size_t>(s)] < x[static_cast<std::size_t>(best)]) best = s;
        // order lists 1-based years from cheapest to dearest: prices 30, 10, 20 give 2, 3, 1. The
        // strict comparison lets the earliest year win a tie, and the picked year is set to
        // 1000000 so that cheaper years still waiting go before it.
        order[static_cast<std::size_t>(i)] = best + 1;
        x[static_cast<std::size_t>(best)] = 1000000.0F;
      }
      for (std::int32_t l = 1; l <= P; ++l) {
        const Group grp = group_of(l, P, N, g);
        float weekly = 0.0F;
        for (std::int32_t k = 1; k <= K; ++k) {
          float sum = 0.0F;
          for (std::int32_t pos = grp.lo; pos <= grp.hi; ++pos)
            sum = sum + r.Val(k, w, 1, order[static_cast<std::size_t>(pos - 1)]);
          sums[static_cast<std::size_t>(k - 1)] = sum;
          // The period sums and weekly run over the same years, so the number of years cancels in
          // the ratio and no mean is needed. One year with prices 30 and 10 in two periods of 84
          // hours gives weekly 20 and factors 1.5 and 0.5.
          weekly = weekly + sum * h[static_cast<std::size_t>(k - 1)];
        }
        for (std::int32_t k = 1; k <= K; ++k)
          ppp(k, w, l) = weekly >= 0.01F ? sums[static_cast<std::size_t>(k - 1)] / weekly : 1.0F;
      }
    }
  }

  int rank = 0;
  (void)mpi_world_rank(rank);
  // This test must stay after the fill: every process needs its own table, though only process 0
  // writes the reports.
  if (rank != 0) return;

  int unit = open_report(kProfileReport);
  if (unit == 0) return;
  {
    std::string head = format_a("Ukenummer: ", 11) + format_a("Prispunkt: ", 11) + format_a("Original prisprofil:", 20);
    append_x(head, 44);
    append_a(head, "Ny prisprofil per prispunkt", 20);
    (void)write_line(unit, head);
    std::vector<double> numbers;
    // The period numbers appear twice, over the series' own factors and over the point's profile;
    // the 22 blanks match the two 11-wide columns of week and point.
    for (int twice = 0; twice < 2; ++twice)
      for (std::int32_t k = 1; k <= K; ++k) numbers.push_back(k);
    write_wrapped(unit, std::string(22, ' '), numbers, -1, 40, 20);
    for (std::int32_t w = std::max(r.JSTART, 1); w <= W; ++w)
      for (std::int32_t l = 1; l <= P; ++l) {
        std::vector<double> values;
        for (std::int32_t k = 1; k <= K; ++k) values.push_back(r.PUkeFakt(k, w));
        for (std::int32_t k = 1; k <= K; ++k) values.push_back(ppp(k, w, l));
        write_wrapped(unit, format_i(w, 11) + format_i(l, 11), values, 6, 40, 20);
      }
  }
  close_report(unit, kProfileReport);

  unit = open_report(kProfileComparisonReport);
  if (unit == 0) return;
  {
    std::vector<double> numbers;
    for (std::int32_t k = 1; k <= K; ++k) numbers.push_back(k);
    write_wrapped(unit, format_a("Ukenummer: Prispunkt: MaxAbsForskj: Prisavsnitt->", 45), numbers, -1, 20, 20);
    for (std::int32_t w = std::max(r.JSTART, 1); w <= W; ++w) {
      float best = 0.0F;
      std::int32_t chosen = 0;
      for (std::int32_t l = 1; l <= P; ++l) {
        float d = 0.0F;
        for (std::int32_t k = 1; k <= K; ++k)
          d = d + std::fabs(r.PUkeFakt(k, w) - ppp(k, w, l)) * h[static_cast<std::size_t>(k - 1)];
        // With >= a tie goes to the later point, and a point with distance 0 can still be chosen:
        // distances 0.1, 0.3, 0.3 choose point 3.
        if (d >= best) {
          best = d;
          chosen = l;
        }
      }
      std::vector<double> differences;
      // Without points there is no profile to compare (a failed model head).
      if (chosen > 0)
        for (std::int32_t k = 1; k <= K; ++k) differences.push_back(r.PUkeFakt(k, w) - ppp(k, w, chosen));
      // 10 + 10 + 12 places and 13 blanks make 45, the width of the heading text, so the
      // differences stand under their period numbers.
      std::string lead = format_i(w, 10) + format_i(chosen, 10) + format_f(best, 12, 6);
      append_x(lead, 13);
      write_wrapped(unit, lead, differences, 6, 20, 20);
    }
  }
  close_report(unit, kProfileComparisonReport);
}

}  // namespace vardolin
