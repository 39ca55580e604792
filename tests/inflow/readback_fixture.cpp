// The fitted demo data set of the read-back and stage-inflow tests.
#include "readback_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "hydro/links/series_links.hpp"
#include "inflow/fit/fit.hpp"
#include "inflow/model/inflow_model.hpp"
#include "series/catalog/tidsserie.hpp"
#include "demo_watercourse.hpp"
#include "synthetic.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin::test {

// Builds one reproducible data set on disk and in memory, fits the model to it and gives tests the
// means to read it back. fit_demo must run first: it fills values_, set_ and inflows_, which the
// arguments and the checks rely on, and row_of and parse_model_file look into what it leaves
// behind. Each fatal assertion returns from fit_demo at once, so no later step runs on the result
// of a failed one.
void ReadBackTest::fit_demo() {
  reset_tilsigsmodell();
  write_model(model(), {demo_watercourse(12.0F)});

  values_.assign(3, std::vector<double>(kDemoWeeks * kDemoYears));
  // One seeded stream feeds the three series in turn, so changing the loop order or the number of
  // draws changes the values of the series that follow.
  Normals normals(23);
  for (std::size_t k = 0; k < 3; ++k) {
    double state = 0.0;
    for (int t = 0; t < kDemoWeeks * kDemoYears; ++t) {
      // Half of last week's state carries over, which gives the fit a lag-1 dependence to find;
      // the state restarts at zero for each series.
      state = 0.5 * state + normals.next();
      const int w = t % kDemoWeeks + 1;
      double v = 40.0 + 20.0 * std::sin(6.283185307 * (w - 1) / 52.0) + 5.0 * state + 3.0 * static_cast<double>(k);
      // Overwrites only the value: the state has already advanced, so the following weeks keep
      // their dependence.
      if (k == 0 && w == kFlatWeek) v = 30.0;
      values_[k][static_cast<std::size_t>(t)] = std::round(v * 1000.0) / 1000.0;
    }
  }
  ASSERT_EQ(write_weekly_scenarios({{"DEMO", "R1"}, {"DEMO", "Q"}, {"DEMO", "R2"}}, 2001, kDemoYears, kDemoWeeks,
                                   [this](std::size_t k, int y, int w) {
                                     // Years and weeks count from 1: year 2, week 1 reads index
                                     // 52.
                                     return values_[k][static_cast<std::size_t>((y - 1) * kDemoWeeks + w - 1)];
                                   }),
            0);

  const std::vector<std::string> watercourses{"Demo"};
  std::int32_t first = 0, years = 0, fw = 0, lw = 0;
  const std::vector<float> storage{50.0F, 50.0F};
  ASSERT_EQ(LesHydroData(set_, false, first, years, fw, lw, watercourses, inflows_, storage), 0);
  set_ISO_CALENDAR(false);
  ASSERT_EQ(
      KoblTidsserier(set_, false, kDemoWeeks, kDemoWeeks, kDemoWeeks, first, first, years, watercourses, false), 0);
  // Three series are linked but Q is not in use, hence 2.
  ASSERT_EQ(set_.oppsett(kOppsettTilsigsserier), 2);
  ASSERT_EQ(set_.oppsett(kOppsettAntAar), kDemoYears);
  ASSERT_EQ(inflows_.NTILS, 2);

  write_file("orvandel.CPAR", "2\n2, 2\n1\n1, 52\n0, 0, 1, -1\n");
  int status = -1;
  const std::string out = stdout_of([&] { status = InitTilsigsmodell(false, false, kDemoWeeks, 1, false, set_); });
  ASSERT_EQ(status, 0) << out;
}

Tilbakelesing ReadBackTest::arguments(int scenarios, int resstoy) {
  years_.clear();
  // Scenarios beyond the last year wrap round: with 6 years, scenario 7 gets year 1 again.
  for (int s = 1; s <= scenarios; ++s) years_.push_back((s - 1) % kDemoYears + 1);
  Tilbakelesing inn;
  inn.NMOD = 2;
  inn.NINTV = kDemoWeeks;
  inn.aar = kDemoYears;
  inn.NTILS = ntils_;
  inn.scenarier = scenarios;
  inn.modul = modul_;
  inn.regulert = regulert_;
  inn.uregulert = uregulert_;
  inn.historisk_aar = years_;
  inn.RESSTOY = resstoy;
  return inn;
}

ModelFileValues ReadBackTest::parse_model_file() {
  std::ifstream in("TILSIG.SDDP");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto numbers = [](const std::string& line) {
    std::vector<double> out;
    std::string item;
    std::stringstream ss(line);
    while (std::getline(ss, item, ',')) {
      // Blank fields, such as one left by a trailing comma and spaces, would make std::stod throw.
      if (trimmed_both(item).empty()) continue;
      out.push_back(std::stod(item));
    }
    return out;
  };
  ModelFileValues v;
  // 7 lines of sizes, seasons, names and model sizes; a header and 52 week
  // lines per series; two lag rows; the alternatives.
  std::size_t at = 7;
  for (int s = 0; s < 2; ++s) {
    ++at;  // series header
    v.mean.emplace_back();
    v.sd.emplace_back();
    for (int w = 1; w <= kDemoWeeks; ++w, ++at) {
      // A file that is too short throws here instead of yielding wrong numbers.
      const std::vector<double> n = numbers(lines.at(at));
      v.mean.back().push_back(n.at(1));
      v.sd.back().push_back(n.at(2));
    }
  }
  for (int r = 0; r < 2; ++r, ++at) v.lag.push_back(numbers(lines.at(at)));
  for (; at < lines.size(); ++at) {
    const std::vector<double> n = numbers(lines[at]);
    v.prob.push_back(n.at(0));
    v.noise.emplace_back(n.begin() + 1, n.end());
  }
  return v;
}

// Rows count from 1, so 0 means that no row has the name.
int ReadBackTest::row_of(const std::string& name) {
  Seriekatalog& table = Tidsserietabell();
  for (int r = 1; r <= table.rows_in_use; ++r) {
    if (trimmed(table(r, 1).Navn) == name) return r;
  }
  return 0;
}

}  // namespace vardolin::test
