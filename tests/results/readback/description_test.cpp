// The description readers on the fixture run's file of the aggregate-result
// writer: SimData with and without its optional items, tolva_data, the run
// times and code, the load-period hours, the simulated years and a rank-4
// dataset; items missing or shorter than asked for leave the outputs; a
// file still held by the writing layer is closed there first.
#include "readback_fixture.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "h5/write/h5_write_file.hpp"
#include "results/enmres/enmres_results.hpp"
#include "results/enmres/enmres_run.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "results/readback/enmres_description_readers.hpp"
#include "util/text/fixed_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace vardolin {
namespace {

class DescriptionTest : public test::EnmresTest {
 protected:
  // The fixture run: NPENM 3 (40, 40, 88), NPENM_U 5, weeks 3..4, NSIM 2.
  std::string fixture_file() {
    const std::string f = file("ENMRES.h5");
    int create_code = -1;
    int error = -1;
    EXPECT_EQ(test::run_fixture(f, 3, 0, create_code, error), 0);
    EXPECT_EQ(create_code, 0);
    return f;
  }
};

TEST_F(DescriptionTest, SimdataRequiredAndOptionalItems) {
  const std::string f = fixture_file();
  std::int32_t NVERK = -1, NSIMSCEN = -1, NUKE = -1, NPENM = -1, NPENM_A = -1, NPENM_U = -1, NFOR = -1;
  std::string RUNKODE;
  std::int32_t JSTART = -1, JSLUTT = -1, STAAR = -1, NSCEN = -1, NAAR = -1, NPRE = -1, NTRINNSUM = -1;
  bool SERIE = false;
  float REALRENTE = -1.0F;
  int status = 99;
  EnmresSimdataOptional opt;
  opt.JSTART = &JSTART;
  opt.JSLUTT = &JSLUTT;
  opt.SERIE = &SERIE;
  opt.STAAR = &STAAR;
  opt.NSCEN = &NSCEN;
  opt.REALRENTE = &REALRENTE;
  opt.NAAR = &NAAR;
  opt.NPRE = &NPRE;
  opt.status = &status;
  opt.NTRINNSUM = &NTRINNSUM;
  EXPECT_EQ(enmres_read_simdata(f, NVERK, NSIMSCEN, NUKE, NPENM, NPENM_A, NPENM_U, NFOR, RUNKODE, opt), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ((std::array{NVERK, NSIMSCEN, NUKE, NPENM, NPENM_A, NPENM_U, NFOR}),
            (std::array<std::int32_t, 7>{1, 2, 52, 3, 3, 5, 1}));
  EXPECT_EQ(RUNKODE, fixed_width(enmres_runkode(true), 40));
  EXPECT_EQ((std::array{JSTART, JSLUTT, STAAR, NSCEN, NAAR, NPRE, NTRINNSUM}),
            (std::array<std::int32_t, 7>{3, 4, 2027, 1, 1, 2, 11}));
  EXPECT_TRUE(SERIE);
  EXPECT_FLOAT_EQ(REALRENTE, 4.5F);

  // Without the optional items only the required ones are read.
  NVERK = -1;
  EXPECT_EQ(enmres_read_simdata(f, NVERK, NSIMSCEN, NUKE, NPENM, NPENM_A, NPENM_U, NFOR, RUNKODE), 0);
  EXPECT_EQ(NVERK, 1);
}

TEST_F(DescriptionTest, FileWithoutSimdataLeavesTheOutputs) {
  const std::string f = file("PARTIAL.h5");
  resfile_add_column_int(1, f, "result_description", "tolva_data", "inflow_prognosis", 2, true);
  resfile_close(1, f);
  std::int32_t n = -5;
  std::string code = "unchanged";
  int status = 0;
  EnmresSimdataOptional opt;
  opt.status = &status;
  EXPECT_EQ(enmres_read_simdata(f, n, n, n, n, n, n, n, code, opt), -1);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(n, -5);
  EXPECT_EQ(code, "unchanged");
  // inflow_prognosis stored as 2 reads as false.
  bool flag = true;
  EXPECT_EQ(enmres_read_inflow_prognosis(f, flag), 0);
  EXPECT_FALSE(flag);
  // A member that is not there: the reading layer's failure, the output kept.
  float gwh = -3.0F;
  EXPECT_NE(enmres_read_start_mag_gwh(f, gwh), 0);
  EXPECT_FLOAT_EQ(gwh, -3.0F);
  EXPECT_NE(enmres_state().status, 0);
}

TEST_F(DescriptionTest, TolvaDataRunTimesAndRunCode) {
  const std::string f = fixture_file();
  bool flag = false;
  EXPECT_EQ(enmres_read_inflow_prognosis(f, flag), 0);
  EXPECT_TRUE(flag);
  float gwh = 0;
  EXPECT_EQ(enmres_read_start_mag_gwh(f, gwh), 0);
  EXPECT_FLOAT_EQ(gwh, 1234.5F);
  std::int32_t year = 0;
  EXPECT_EQ(enmres_read_start_year_datper(f, year), 0);
  EXPECT_EQ(year, 1981);
  EXPECT_EQ(enmres_read_area_file(f), "omr_nordvik.dat");
  std::array<std::int32_t, 7> samtid{}, runtid{};
  EXPECT_EQ(enmres_read_run_times(f, samtid, runtid), 0);
  EXPECT_EQ(samtid, (std::array<std::int32_t, 7>{0, 6, 4, 3, 17, 12, 2026}));
  EXPECT_EQ(runtid, (std::array<std::int32_t, 7>{0, 5, 4, 3, 17, 12, 2026}));
  std::string code;
  EXPECT_EQ(enmres_read_runkode(f, code), 0);
  EXPECT_EQ(code.size(), 40U);
  EXPECT_EQ(code.substr(0, 2), "3P");
  EXPECT_EQ(code[20], 'E');
}

TEST_F(DescriptionTest, TimeResolutionHoursAndSimulatedYears) {
  const std::string f = fixture_file();
  struct Case {
    std::int32_t n;
    std::vector<std::int32_t> expected;
  };
  // n = NPENM_A gives NTIMEN_A; any other n the first n of NTIMEN_U.
  for (const Case& c : {Case{3, {40, 40, 88}}, Case{5, {20, 20, 40, 22, 66}}, Case{2, {20, 20}}}) {
    std::vector<std::int32_t> hours(static_cast<std::size_t>(c.n), -1);
    EXPECT_EQ(enmres_read_time_resolution(f, hours, c.n), 0);
    EXPECT_EQ(hours, c.expected) << c.n;
  }
  // More than stored: refused with a line naming the file, hours kept.
  std::vector<std::int32_t> six(6, -1);
  const std::string text = test::stdout_of([&] { EXPECT_EQ(enmres_read_time_resolution(f, six, 6), 3); });
  EXPECT_THAT(text, ::testing::HasSubstr("NTIMEN_U of file " + f + ": 6 values asked for, 5 stored"));
  EXPECT_EQ(six, std::vector<std::int32_t>(6, -1));
  EXPECT_EQ(enmres_state().status, 3);

  std::vector<std::int32_t> years(2, 0);
  EXPECT_EQ(enmres_read_histsim(f, years, 2), 0);
  EXPECT_EQ(years, (std::vector<std::int32_t>{1981, 1982}));
  std::vector<std::int32_t> three(3, 0);
  test::stdout_of([&] { EXPECT_EQ(enmres_read_histsim(f, three, 3), 3); });
  EXPECT_EQ(three, std::vector<std::int32_t>(3, 0));
  std::int32_t one = 0;
  EXPECT_EQ(enmres_read_histsim_year(f, one, 2), 0);
  EXPECT_EQ(one, 1982);
  test::stdout_of([&] { EXPECT_EQ(enmres_read_histsim_year(f, one, 3), 3); });
  EXPECT_EQ(one, 1982);
  // A dataset name of 20 characters is cut to its first 16.
  EXPECT_EQ(enmres_read_histsim_year(f, one, 1, "HISTSIM         XXXX"), 0);
  EXPECT_EQ(one, 1981);
}

TEST_F(DescriptionTest, RankFourDatasetIsReadOnlyIntoAnEmptyArray) {
  const std::string f = fixture_file();
  PArray<float, 4> data;
  data.allocate_extents({2, 1, 1, 3});
  for (std::int32_t i = 1; i <= 3; ++i) data(2, 1, 1, i) = static_cast<float>(i);
  resfile_open(1, f);  // added to the file, not a new file
  resfile_write_real_4d(1, f, "extra", "cube", data);
  resfile_close(1, f);
  PArray<float, 4> read;
  EXPECT_EQ(enmres_read_dataset_4d(f, "cube", "extra", read), 0);
  EXPECT_EQ(read.extents(), (PArray<float, 4>::Bounds{2, 1, 1, 3}));
  EXPECT_FLOAT_EQ(read(2, 1, 1, 3), 3.0F);
  PArray<float, 4> held;
  held.allocate_extents({1, 1, 1, 1});
  EXPECT_EQ(enmres_read_dataset_4d(f, "cube", "extra", held), 0);
  EXPECT_EQ(held.extents(), (PArray<float, 4>::Bounds{1, 1, 1, 1}));
  EXPECT_FLOAT_EQ(held(1, 1, 1, 1), 0.0F);
}

TEST_F(DescriptionTest, FileHeldForWritingIsClosedThereFirst) {
  const std::string f = file("ENMRES.h5");
  resseries_alloc(test::fixture_definition(), 1);
  EnmresCreateInput in = test::fixture_input();
  ASSERT_EQ(enmres_create(f, in), 0);
  EnmresState& s = enmres_state();
  ASSERT_TRUE(s.write_open);
  // The description tables are still pending in the writing layer; the
  // reader closes the file there (writing them) before it reads.
  std::array<std::int32_t, 7> samtid{}, runtid{};
  EXPECT_EQ(enmres_read_run_times(f, samtid, runtid), 0);
  EXPECT_FALSE(s.write_open);
  EXPECT_TRUE(s.read_open);
  EXPECT_EQ(h5w_find_file(f), nullptr);
  EXPECT_EQ(samtid[6], 2026);
  enmres_close(f);
  EXPECT_FALSE(s.read_open);
}

}  // namespace
}  // namespace vardolin
