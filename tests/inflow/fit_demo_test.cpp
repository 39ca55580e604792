// A fit of a small demo data set: model.h5 with one watercourse whose two
// regulated inflow series are in use and whose discharge series is linked
// but not in use, its series in a scenario archive, the hydro input set read
// and linked, and the fit leaving the inflow-model file and
// "residualstoy.dat", which the model's readers take back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "hydro/hydro_fixture.hpp"
#include "hydro/input/hydro_input.hpp"
#include "hydro/links/series_links.hpp"
#include "inflow/fit/fit.hpp"
#include "inflow/modelfile/model_file.hpp"
#include "inflow/residualfile/residual_file.hpp"
#include "demo_watercourse.hpp"
#include "synthetic.hpp"
#include "util/files/files.hpp"

namespace vardolin::test {
namespace {

using InflowDemo = HydroTest;

constexpr int kYears = 6;

TEST_F(InflowDemo, FitLeavesBothFilesForTheReaders) {
  write_model(model(), {demo_watercourse(6.0F)});

  // Weekly inflows: a seasonal curve and a lag-1 disturbance per series.
  std::vector<std::vector<double>> values(3, std::vector<double>(52 * kYears));
  Normals normals(17);
  for (std::size_t k = 0; k < 3; ++k) {
    double state = 0.0;
    for (int t = 0; t < 52 * kYears; ++t) {
      state = 0.5 * state + normals.next();
      values[k][static_cast<std::size_t>(t)] = 40.0 + 20.0 * std::sin(6.283185307 * (t % 52) / 52.0) + 5.0 * state + k;
    }
  }
  ASSERT_EQ(write_weekly_scenarios({{"DEMO", "R1"}, {"DEMO", "Q"}, {"DEMO", "R2"}}, 2001, kYears, 52,
                                   [&values](std::size_t k, int y, int w) {
                                     return values[k][static_cast<std::size_t>((y - 1) * 52 + w - 1)];
                                   }),
            0);

  const std::vector<std::string> watercourses{"Demo"};
  std::int32_t first = 0, years = 0, fw = 0, lw = 0;
  HydroTilsigsvariable inflows;
  const std::vector<float> storage{50.0F, 50.0F};
  ASSERT_EQ(LesHydroData(set_, false, first, years, fw, lw, watercourses, inflows, storage), 0);
  set_ISO_CALENDAR(false);
  ASSERT_EQ(KoblTidsserier(set_, false, 52, 52, 52, first, first, years, watercourses, false), 0);
  ASSERT_EQ(set_.oppsett(kOppsettTilsigsserier), 2);

  write_file("orvandel.CPAR", "2\n2, 2\n1\n1, 52\n0, 0, 1, -1\n");
  int status = -1;
  const std::string out = stdout_of([&] { status = InitTilsigsmodell(false, false, 52, 1, false, set_); });
  ASSERT_EQ(status, 0) << out;
  ASSERT_TRUE(std::filesystem::exists("TILSIG.SDDP"));
  ASSERT_TRUE(std::filesystem::exists("residualstoy.dat"));

  const std::int32_t nseralle = set_.oppsett(kOppsettSerierAlle);
  TilsigsmodellHode hode;
  std::string read_out = stdout_of([&] { status = LesTilsigsmodellDim(nseralle, 52, false, 1, hode); });
  (void)CLOSE_UNIT(hode.unit);
  ASSERT_EQ(status, 0) << read_out;
  EXPECT_EQ(hode.NSER, 2);
  EXPECT_EQ(hode.STAAR, 2001);
  EXPECT_EQ(hode.ISLAAR, 2000 + kYears);
  EXPECT_EQ(hode.NSTOY, 4);
  EXPECT_EQ(hode.navn[0].substr(0, 3), "R1 ");
  EXPECT_EQ(hode.navn[1].substr(0, 3), "R2 ");

  std::int32_t nser = 0, nsesong = hode.NSESONG, staar = 0, islaar = 0, nprbruk = 0;
  std::vector<std::string> navn;
  std::vector<std::int32_t> delomraade;
  PArray<double, 2> sd, mean, lagg, prob;
  PArray<double, 3> noise, residual;
  sd.allocate_extents({52, nseralle});
  mean.allocate_extents({52, nseralle});
  lagg.allocate_extents({nseralle * nseralle + 10, nsesong});
  prob.allocate_extents({4, nsesong});
  noise.allocate_extents({4, nseralle, nsesong});
  residual.allocate_extents({4, nseralle, 52});
  read_out = stdout_of([&] {
    status = LesTilsigsmodell(nser, nseralle, 4, nsesong, staar, islaar, navn, 52, sd, mean, lagg, prob, noise,
                              nprbruk, false, 1, delomraade);
  });
  ASSERT_EQ(status, 0) << read_out;
  // Model position 2 is the list's third series, R2.
  for (const int w : {1, 30, 52}) {
    double sum = 0.0;
    for (int y = 1; y <= kYears; ++y) sum += values[2][static_cast<std::size_t>((y - 1) * 52 + w - 1)];
    EXPECT_NEAR(mean(w, 2), sum / kYears, 1e-6) << w;
  }
  read_out = stdout_of([&] { status = LesResidualfil(residual, 2, 4, 52, "residualstoy.dat"); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_out, "");
}

}  // namespace
}  // namespace vardolin::test
