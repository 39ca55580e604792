// Annual sums of the series (TILSTAT) and the weekly standardisation
// (STAND1, StandardiserSerier).
#include <algorithm>
#include <cmath>
#include <string>

#include "inflow/statistics/statistics.hpp"
#include "util/console/console_mode.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {

// Reduces the weekly inflow data over the years in two separate ways. TILSTAT adds up the weeks of
// each year, describes those sums per series and tells the caller whether there are enough years
// to go on. StandardiserSerier hands one series at a time to STAND1, which replaces each value by
// its distance from the mean of the same week over the years. Both gather one sample at a time in
// the caller's work buffer for DSTAT4, so its contents do not outlast a sample and it must not
// overlap the data.
int TILSTAT(const PArray<double, 3>& Tilsigsdata, std::int32_t NUKE, std::int32_t NY, std::int32_t NSER,
            PArray<double, 2>& Aarssum, std::span<double> work, std::span<const std::string> names, int report_unit) {
  for (std::int32_t s = 1; s <= NSER; ++s) {
    for (std::int32_t y = 1; y <= NY; ++y) {
      double sum = 0.0;
      for (std::int32_t w = 1; w <= NUKE; ++w) sum += Tilsigsdata(w, y, s);
      Aarssum(y, s) = sum;
    }
  }
  if (report_unit > 0) {
    (void)write_line(report_unit, "");
    (void)write_line(report_unit, "");
    (void)write_line(report_unit, "  NR" + std::string(8, ' ') + "SERIENAMN" + std::string(33, ' ') + "MIDDELVERDI" +
                                      std::string(3, ' ') + "ST.AVVIK" + std::string(3, ' ') + "MINST" +
                                      std::string(3, ' ') + "ST\\RST");
    (void)write_line(report_unit, "");
    (void)write_line(report_unit, "");
  }
  // One series is enough to set this. With NY = 1 the standard deviation is 0 and DSTAT4 returns 2
  // for each series, so the flag stays false there only when NSER is 0.
  bool without_spread = false;
  for (std::int32_t s = 1; s <= NSER; ++s) {
    for (std::int32_t y = 1; y <= NY; ++y) work[static_cast<std::size_t>(y - 1)] = Aarssum(y, s);
    double mean = 0.0;
    double sd = 0.0;
    double cv = 0.0;
    double skew = 0.0;
    double kurt = 0.0;
    const int status = DSTAT4(work, NY, mean, sd, cv, skew, kurt);
    if (status != 0) {
      without_spread = true;
      ListWriter w;
      w.text("FEIL I TILSTAT,DSTAT4,KONTAKT Talvex E. ,IFEIL=").i(status);
      (void)write_line(6, w.str());
      PAUSE_LINES(0);
    }
    // A series with status 2 still gets its line, since DSTAT4 has set its mean and a standard
    // deviation of 0 by then.
    if (report_unit > 0) {
      const std::string_view name = s <= static_cast<std::int32_t>(names.size())
                                        ? std::string_view(names[static_cast<std::size_t>(s - 1)])
                                        : std::string_view();
      std::string line = "  " + format_i(s, 2) + std::string(5, ' ');
      line += format_a(fixed_width(without_leading_blanks(name), 20), 40);
      line += format_f(mean, 15, 6) + format_f(sd, 10, 2);
      (void)write_line(report_unit, line);
    }
  }
  // With a single year no weekly spread and no lag can be estimated: the
  // fit cannot go on. Equal annual sums over several years are only noted.
  if (without_spread && NY < 2) return 1;
  return 0;
}

void STAND1(std::span<const double> data, std::span<double> UkeMiddel, std::span<double> UkeStavv,
            std::span<double> Standardtilsig, std::int32_t NUKE, std::int32_t NY, std::span<double> work) {
  const auto nuke = static_cast<std::size_t>(NUKE);
  for (std::size_t w = 0; w < nuke; ++w) {
    // The same week lies nuke values apart from year to year: with 52 weeks, w = 3 and y = 2 read
    // data[107].
    for (std::int32_t y = 0; y < NY; ++y)
      work[static_cast<std::size_t>(y)] = data[w + static_cast<std::size_t>(y) * nuke];
    double mean = 0.0;
    double sd = 0.0;
    double cv = 0.0;
    double skew = 0.0;
    double kurt = 0.0;
    const int status = DSTAT4(work, NY, mean, sd, cv, skew, kurt);
    // Status 2 is let through on purpose of the arithmetic below: mean is valid and sd is 0.
    // Status 1 means NY < 1, where DSTAT4 sets nothing.
    if (status == 1) {
      ListWriter line;
      line.text("STAND1, KALL TIL DSTAT4 GAV ISTATUS ").i(status);
      (void)write_line(6, line.str());
      mean = 0.0;
      sd = 0.0;
    }
    UkeMiddel[w] = mean;
    UkeStavv[w] = sd;
    for (std::int32_t y = 0; y < NY; ++y) {
      const std::size_t t = w + static_cast<std::size_t>(y) * nuke;
      double z = data[t] - mean;
      // Values 4, 6, 8 have mean 6 and sd 2 and become -1, 0, 1. Dividing by a spread near zero
      // would blow rounding noise up into large values.
      if (std::fabs(sd) > 1e-10) z /= sd;
      Standardtilsig[t] = z;
    }
  }
}

void StandardiserSerier(std::int32_t NSER, const PArray<double, 3>& Tilsigsdata, PArray<double, 2>& UkeMiddel,
                        PArray<double, 2>& UkeStavv, PArray<double, 3>& Standardtilsig, std::int32_t NUKE,
                        std::int32_t NY, std::span<double> work) {
  const auto nuke = static_cast<std::size_t>(NUKE);
  const std::size_t block = nuke * static_cast<std::size_t>(NY);
  for (std::int32_t s = 1; s <= NSER; ++s) {
    // Each span starts at the series' first element and relies on the week index running fastest,
    // then the year, without gaps.
    STAND1(std::span<const double>(&Tilsigsdata(1, 1, s), block), std::span<double>(&UkeMiddel(1, s), nuke),
           std::span<double>(&UkeStavv(1, s), nuke), std::span<double>(&Standardtilsig(1, 1, s), block), NUKE, NY,
           work);
  }
}

}  // namespace vardolin
