// Tests of the hydro input set read from model.h5: the merge of small
// unregulated inflows, the numbering of inflow variables, the series marks,
// refused inputs and the narrowing of the data period.
#include "hydro_fixture.hpp"

#include "hydro/input/hydro_input.hpp"
#include "util/text/fixed_text.hpp"

#include <hdf5.h>

#include <limits>

namespace vardolin::test {
namespace {

using Input = HydroTest;

// historical.h5 with every named series weekly from 1 January 1950 for ten
// years.
void archive_with(const std::vector<std::string>& names) {
  std::vector<archive::HistoricalEntry> entries;
  for (const std::string& n : names) {
    archive::HistoricalEntry e;
    e.group = "historical_series";
    e.name = n;
    e.start_year = 1950;
    // 520 weeks are 3640 days, 12 short of the ten calendar years 1950-1959. The values are
    // constant because the tests using this archive check names, volumes and links, not amounts.
    e.series = weekly(n, 520, [](int) { return 1.0; });
    entries.push_back(e);
  }
  ASSERT_EQ(archive::write_historical(Standardfilnavn.historical, entries), 0);
}

// Fills the regulated and unregulated slots only; the four discharge and bypass slots keep empty
// names and value 0.
ModuleRow module(int id, const std::string& r, float rv, const std::string& u, float uv) {
  ModuleRow m;
  m.id = id;
  m.names[0] = r;
  m.values[0] = rv;
  m.names[1] = u;
  m.values[1] = uv;
  return m;
}

// The first three fields are input, the last two the expected outcome: whether the unregulated
// volume is added to slot 1, and which series name slot 1 then carries.
struct MergeCase {
  float regulated;
  float unregulated;
  float storage;
  bool merged;
  const char* slot1_name;
};

// The cases pin down the merge rule: an unregulated volume of at most 0.1 or a storage of at most
// 0.1 is enough by itself. As a double, 0.1F is about 0.1000000015, slightly above 0.1, so a limit
// compared in double precision without allowance would fail the second and fifth cases.
TEST_F(Input, SmallUnregulatedInflowsJoinTheRegulatedOne) {
  const std::vector<MergeCase> cases{
      {2.0F, 0.05F, 5.0F, true, "R1"},  // small unregulated value, any storage
      {10.0F, 5.0F, 0.1F, true, "R2"},  // storage at the limit
      {10.0F, 5.0F, 0.2F, false, "R3"},  // storage above the limit
      {1.0F, 3.0F, 0.05F, true, "U4"},  // the larger unregulated value names slot 1
      {1.0F, 0.1F, 5.0F, true, "R5"},   // 0.1 as stored in 4 bytes still merges
      {1.0F, 0.11F, 5.0F, false, "R6"},
  };
  WatercourseData wc;
  wc.group = "WC";
  std::vector<std::string> names;
  std::vector<float> storage;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string k = std::to_string(i + 1);
    wc.modules.push_back(module(static_cast<int>(i) + 1, "R" + k, cases[i].regulated, "U" + k, cases[i].unregulated));
    // The R series get average 4 and scaling 2, the U series 1 and 1, so the scale factor checked
    // below reveals which series it was computed from.
    wc.list.push_back({"R" + k, 4.0F, 2.0F});
    wc.list.push_back({"U" + k, 1.0F, 1.0F});
    names.push_back("R" + k);
    names.push_back("U" + k);
    storage.push_back(cases[i].storage);
  }
  write_model(model(), {wc});
  archive_with(names);
  // The values lie on file as 4-byte floats (the reader widens them).
  {
    // The file is opened with plain HDF5 calls, so the stored member type is checked without going
    // through the reader under test.
    const hid_t f = H5Fopen(model().c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    ASSERT_GE(f, 0);
    const hid_t d = H5Dopen2(f, "hydro_data/WC/Module_data", H5P_DEFAULT);
    const hid_t t = H5Dget_type(d);
    const hid_t m = H5Tget_member_type(t, static_cast<unsigned>(H5Tget_member_index(t, "u_infl_rvol")));
    EXPECT_EQ(H5Tget_class(m), H5T_FLOAT);
    EXPECT_EQ(H5Tget_size(m), 4U);
    // The type and dataset handles are closed before the file, since HDF5 by default keeps a file
    // open while objects in it are still held, and LesHydroData reads the same file next.
    H5Tclose(m);
    H5Tclose(t);
    H5Dclose(d);
    H5Fclose(f);
  }

  std::int32_t first = 0, years = 0, fw = 0, lw = 0;
  HydroTilsigsvariable inflows;
  const std::vector<std::string> watercourses{"WC"};
  ASSERT_EQ(LesHydroData(set_, false, first, years, fw, lw, watercourses, inflows, storage), 0);

  // Counts the inflows that keep a variable of their own. The six regulated ones take numbers 1 to
  // 6, so the unregulated ones of cases 3 and 6 become 7 and 8.
  std::int32_t separate = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const MergeCase& c = cases[i];
    SCOPED_TRACE(i + 1);
    const int m = static_cast<int>(i) + 1;
    const SerieRef& r = set_.kobling(m).slot(kSlotRegulert);
    const SerieRef& u = set_.kobling(m).slot(kSlotUregulert);
    EXPECT_EQ(std::string(trimmed(r.Navn)), c.slot1_name);
    EXPECT_EQ(std::string(trimmed(u.Navn)), "U" + std::to_string(m));  // the slot-2 name stays
    // The values arrive as widened 4-byte reals.
    const double rv = static_cast<double>(c.regulated);
    const double uv = static_cast<double>(c.unregulated);
    if (c.merged) {
      EXPECT_DOUBLE_EQ(r.Referanse, rv + uv);
      // After a merge the slot-2 volume must be exactly zero, or the same water would count twice;
      // inflow variable 0 means the module has no separate unregulated inflow.
      EXPECT_EQ(u.Referanse, 0.0);
      EXPECT_EQ(inflows.Uregulert(m), 0);
    } else {
      ++separate;
      EXPECT_DOUBLE_EQ(r.Referanse, rv);
      EXPECT_DOUBLE_EQ(u.Referanse, uv);
      EXPECT_EQ(inflows.Uregulert(m), 6 + separate);
    }
    // The scale factor divides by average / scaling of the named series.
    const double reference = std::string(trimmed(r.Navn))[0] == 'R' ? 2.0 : 1.0;
    // Case 1 gives (2 + 0.05) / 2 = 1.025. Case 4 carries the name U4, whose reference is 1, and
    // gives (1 + 3) / 1 = 4.
    EXPECT_DOUBLE_EQ(r.Skala, r.Referanse / reference);
    EXPECT_EQ(r.Nokkel, 1);
  }
  // Six regulated inflows plus the two that were not merged.
  EXPECT_EQ(inflows.NTILS, 8);
  // Every list entry named in slot 1 or 2 is marked; R4 lost its slot to U4.
  EXPECT_EQ(set_.oppsett(kOppsettTilsigsserier), 11);
  ASSERT_EQ(set_.SerieIBruk.size(), 12);
  // The list alternates R and U, so R4 is row 2 * 3 + 1 = 7, the only row without a mark. The U
  // series of merged modules stay marked because their slot-2 names remain.
  for (std::int32_t k = 1; k <= 12; ++k) EXPECT_EQ(set_.SerieIBruk(k), k == 7 ? 0 : -1) << k;
  EXPECT_EQ(set_.AntListeserier, 12);
}

// Three watercourses are asked for and the middle one has no group in the file. It adds no modules
// but keeps its position, so B is still watercourse 3.
TEST_F(Input, ModulesAreNumberedAcrossWatercoursesAndAbsentGroupsAddNone) {
  WatercourseData a;
  a.group = "A";
  a.modules = {module(1, "RA1", 1.0F, "", 0.0F), module(2, "RA2", 1.0F, "UA2", 2.0F)};
  a.list = {{"RA1"}, {"RA2"}, {"UA2"}};
  WatercourseData b;
  b.group = "B";
  // The id 7 differs on purpose from the running number: this module is reached as kobling(3),
  // after the two of A.
  b.modules = {module(7, "RB", 1.0F, "UB", 3.0F)};
  b.list = {{"RB"}, {"UB"}};
  write_model(model(), {a, b});
  archive_with({"RA1", "RA2", "UA2", "RB", "UB"});

  std::int32_t first = 0, years = 0, fw = 0, lw = 0;
  HydroTilsigsvariable inflows;
  const std::vector<std::string> watercourses{"A", "MISSING", "B"};
  // One storage value per module, counted across watercourses. At 5 it is far above the merge
  // limit, so UA2 and UB stay separate.
  const std::vector<float> storage(3, 5.0F);
  ASSERT_EQ(LesHydroData(set_, false, first, years, fw, lw, watercourses, inflows, storage), 0);
  EXPECT_EQ(set_.AntModulerTotalt, 3);
  EXPECT_EQ(set_.Vassdragsstart(1), 0);
  // Vassdragsstart holds the number of modules before the watercourse: two from A and none from
  // the absent group.
  EXPECT_EQ(set_.Vassdragsstart(3), 2);
  EXPECT_EQ(inflows.NTILS, 5);
  // Module 1 names no unregulated series and gets 0. The regulated inflows take 1 to 3, and the
  // separate ones follow as 4 for module 2 and 5 for module 3.
  EXPECT_EQ(inflows.Uregulert(1), 0);
  EXPECT_EQ(inflows.Uregulert(2), 4);
  EXPECT_EQ(inflows.Uregulert(3), 5);
  EXPECT_EQ(std::string(trimmed(set_.kobling(3).slot(kSlotRegulert).Navn)), "RB");
  // The key is the watercourse's position in the request, absent groups included; in the merge
  // test all six modules of the single watercourse have key 1.
  EXPECT_EQ(set_.kobling(3).slot(kSlotRegulert).Nokkel, 3);
  EXPECT_EQ(set_.AntListeserier, 5);
  EXPECT_EQ(set_.Prognoseomraader.size(), 3);
  // Slot-2 names of the second watercourse mark its own list entries (4, 5).
  EXPECT_EQ(set_.SerieIBruk(5), -1);
  EXPECT_EQ(set_.oppsett(kOppsettTilsigsserier), 5);
}

// The watercourse is asked for as demo while both files hold DEMO. No historical.h5 is written
// here, so the period must come from the scenario entry: five yearly members from 1980, with weeks
// 1 to 52.
TEST_F(Input, LowerCaseWatercourseFindsItsGroupAndItsScenarioSeries) {
  WatercourseData wc;
  wc.group = "DEMO";
  wc.modules = {module(1, "Q", 1.0F, "", 0.0F)};
  wc.list = {{"Q"}};
  write_model(model(), {wc});
  archive::ScenarioEntry e;
  e.watercourse = "DEMO";
  e.name = "Q";
  e.first_year = 1980;
  for (int y = 0; y < 5; ++y) e.members.push_back(weekly("Q", 52, [](int) { return 2.0; }));
  ASSERT_EQ(archive::write_scenario_data(Standardfilnavn.ScenarioData, std::vector<archive::ScenarioEntry>{e}), 0);

  std::int32_t first = 0, years = 0, fw = 0, lw = 0;
  HydroTilsigsvariable inflows;
  const std::vector<std::string> watercourses{"demo"};
  const std::vector<float> storage(1, 5.0F);
  ASSERT_EQ(LesHydroData(set_, true, first, years, fw, lw, watercourses, inflows, storage), 0);
  EXPECT_EQ(set_.AntModulerTotalt, 1);
  EXPECT_EQ(first, 1980);
  EXPECT_EQ(years, 5);
  EXPECT_EQ(fw, 1);
  EXPECT_EQ(lw, 52);
}

// Three faults must end in the same printed line: no model.h5, a group without numb_of_modules,
// and counts whose sum overflows. The line is a blank, the label padded to 100 characters, and the
// path.
TEST_F(Input, MissingModelFileOrModuleCountGivesTheErrorLine) {
  const std::string line = " " + fixed_width(" Error:", 100) + model() + "\n";
  std::int32_t first = 0, years = 0, fw = 0, lw = 0;
  HydroTilsigsvariable inflows;
  const std::vector<std::string> watercourses{"WC"};
  const std::vector<float> storage(1, 5.0F);
  int status = 0;
  // The lambda writes status by reference, so the same call serves both the absent file and the
  // file without a count.
  auto read = [&] { status = LesHydroData(set_, false, first, years, fw, lw, watercourses, inflows, storage); };
  std::string out = stdout_of(read);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find(line), std::string::npos) << out;

  reset_layers();
  WatercourseData wc;
  wc.group = "WC";
  wc.modules = {module(1, "Q", 1.0F, "", 0.0F)};
  wc.list = {{"Q"}};
  // Module_data is still written, so the absent count is the only thing wrong with this file.
  wc.write_count = false;
  write_model(model(), {wc});
  out = stdout_of(read);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find(line), std::string::npos) << out;

  // Two groups whose counts add up beyond 32 bits are refused in the count.
  reset_layers();
  // The copy also takes over write_count = false. Both count paths are therefore free, which
  // H5Dcreate2 below needs, as it fails on a name that already exists.
  WatercourseData second = wc;
  second.group = "WD";
  write_model(model(), {wc, second});
  {
    const hid_t f = H5Fopen(model().c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    ASSERT_GE(f, 0);
    // Each count fits in 32 bits by itself; 2147483647 + 2147483647 = 4294967294 does not, so only
    // the addition can reveal the fault.
    const std::int32_t huge = std::numeric_limits<std::int32_t>::max();
    const hsize_t one = 1;
    for (const char* path : {"hydro_data/WC/numb_of_modules", "hydro_data/WD/numb_of_modules"}) {
      const hid_t space = H5Screate_simple(1, &one, nullptr);
      const hid_t d = H5Dcreate2(f, path, H5T_STD_I32LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
      ASSERT_GE(d, 0);
      ASSERT_GE(H5Dwrite(d, H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, &huge), 0);
      H5Dclose(d);
      H5Sclose(space);
    }
    // The file is closed here so that the counts are written out before LesHydroData reads them.
    H5Fclose(f);
  }
  const std::vector<std::string> two{"WC", "WD"};
  const std::vector<float> many(4, 5.0F);
  out = stdout_of([&] { status = LesHydroData(set_, false, first, years, fw, lw, two, inflows, many); });
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find(line), std::string::npos) << out;
}

TEST_F(Input, UnusableLinksAndListsAreRefused) {
  // Each case differs from a valid input in one respect. Messages about a module must show its
  // res_id: the cases with ids 4 and 7 have a single module, whose running number is 1.
  struct Case {
    const char* what;
    std::vector<ModuleRow> modules;
    std::vector<ListRow> list;
    const char* shown;
    bool names_the_file = true;  // the lines name model.h5
  };
  // The first case lists two series, just within the limit of 2 per module, so it fails on the
  // name and not on the count. The case with series R shows that scaling factors are checked for
  // the whole list, not only for linked rows. The last case names Q in both slots, so the name is
  // found and only the volume -0.5 can be refused.
  const std::vector<Case> cases{
      {"name missing from the list", {module(1, "Q", 1.0F, "", 0.0F)}, {{"OTHER"}, {"X"}}, "Error connect serie",
       false},
      {"average inflow 0", {module(1, "Q", 1.0F, "", 0.0F)}, {{"Q", 0.0F, 1.0F}}, "Error connect serie",
       false},
      {"more listed series than 2 x modules", {module(1, "Q", 1.0F, "", 0.0F)}, {{"Q"}, {"A"}, {"B"}},
       "more than 2 series"},
      {"scaling factor 0", {module(4, "Q", 1.0F, "", 0.0F)}, {{"Q", 1.0F, 0.0F}},
       " hydro_data/WC/Watermark_data/scaling_factor: series Q (row 1) of module 4 has scaling factor 0, not a "
       "positive number"},
      {"negative scaling factor of a series no module names", {module(1, "Q", 1.0F, "", 0.0F)},
       {{"Q", 1.0F, 1.0F}, {"R", 1.0F, -2.0F}},
       " hydro_data/WC/Watermark_data/scaling_factor: series R (row 2) has scaling factor -2, not a positive number"},
      {"negative regulated inflow volume", {module(7, "Q", -3.0F, "", 0.0F)}, {{"Q"}},
       " hydro_data/WC/Module_data/r_infl_rvol: module 7 has a negative inflow volume -3"},
      {"negative unregulated inflow volume", {module(7, "Q", 1.0F, "Q", -0.5F)}, {{"Q"}},
       " hydro_data/WC/Module_data/u_infl_rvol: module 7 has a negative inflow volume -0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_layers();
    WatercourseData wc;
    wc.group = "WC";
    wc.modules = c.modules;
    wc.list = c.list;
    write_model(model(), {wc});
    // Q is archived in every case, so a refusal cannot come from a series absent from
    // historical.h5.
    archive_with({"Q"});
    std::int32_t first = 0, years = 0, fw = 0, lw = 0;
    HydroTilsigsvariable inflows;
    const std::vector<std::string> watercourses{"WC"};
    const std::vector<float> storage(1, 5.0F);
    int status = 0;
    const std::string out =
        stdout_of([&] { status = LesHydroData(set_, false, first, years, fw, lw, watercourses, inflows, storage); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find(c.shown), std::string::npos) << out;
    if (c.names_the_file) {
      EXPECT_NE(out.find(model()), std::string::npos) << out;
    }
  }
}

// A weekly series of n weeks from the given date in historical.h5.
archive::HistoricalEntry dated(const std::string& name, int y, int m, int d, int weeks) {
  archive::HistoricalEntry e;
  e.group = "historical_series";
  e.name = name;
  e.start_year = y;
  e.start_month = m;
  e.start_day = d;
  // The values are constant because the tests using this helper look only at the start date and
  // the number of weeks.
  e.series = weekly(name, weeks, [](int) { return 1.0; });
  return e;
}

// The period is cut to the whole calendar years that all linked series cover: the latest first
// year and the earliest last year. For A and B together these are 1961 and 2000, giving 40 years.
// A request of 1990 for 30 years would run to 2019 and is cut at 2000, leaving 11.
TEST_F(Input, DataPeriodIsNarrowedToTheLinkedSeries) {
  // A: 1 January 1950 for 2662 weeks (into the first week of 2001);
  // B: 15 March 1960 for 2624 weeks (to the end of June 2010).
  const std::vector<archive::HistoricalEntry> entries{dated("A", 1950, 1, 1, 2662), dated("B", 1960, 3, 15, 2624)};
  ASSERT_EQ(archive::write_historical(Standardfilnavn.historical, entries), 0);
  struct Case {
    std::vector<std::string> links;
    std::int32_t first_in, years_in;
    std::int32_t first, years;
  };
  // Zero for both inputs sets no limit, so the series alone decide. With no links nothing narrows
  // the request: first year -5 is raised to 0, and 0 years become 10000.
  const std::vector<Case> cases{
      {{"A"}, 0, 0, 1950, 51},         // whole years 1950-2000
      {{"B"}, 0, 0, 1961, 49},         // starts in March 1960, ends in June 2010: 1961-2009
      {{"A", "B"}, 0, 0, 1961, 40},    // the later start keeps A's last year 2000
      {{"A"}, 1960, 20, 1960, 20},     // a period inside the series stays
      {{"A"}, 1990, 30, 1990, 11},     // cut at A's end
      {{}, -5, 0, 0, 10000},           // no links: the clamped values
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.links.size() == 0 ? std::string("none") : c.links.front() + std::to_string(c.links.size()));
    reset_layers();
    // The set is reused across the cases, so it is emptied along with the layers; otherwise links
    // and period from the previous case could remain.
    NullstillHydroinndata(set_);
    WatercourseData wc;
    wc.group = "WC";
    // The module has no series names, yet A is in the list and in the archive. A listed series
    // that no module links must not narrow the period.
    if (c.links.empty()) {
      wc.modules = {module(1, "", 0.0F, "", 0.0F)};
      wc.list = {{"A"}};
    } else {
      // Volume 1 and storage 5 are both above the merge limit, so B stays a link of its own in
      // slot 2.
      wc.modules = {module(1, c.links[0], 1.0F, c.links.size() > 1 ? c.links[1] : "", 1.0F)};
      for (const std::string& n : c.links) wc.list.push_back({n});
    }
    write_model(model(), {wc});
    // fw starts at -1 and lw at 0, values that no case expects, so an output left unset is
    // noticed.
    std::int32_t first = c.first_in, years = c.years_in, fw = -1, lw = 0;
    HydroTilsigsvariable inflows;
    const std::vector<std::string> watercourses{"WC"};
    const std::vector<float> storage(1, 5.0F);
    ASSERT_EQ(LesHydroData(set_, false, first, years, fw, lw, watercourses, inflows, storage), 0);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(years, c.years);
    // The narrowed period must reach the caller's variables and the set's own set-up entries
    // alike.
    EXPECT_EQ(set_.oppsett(kOppsettForsteAar), c.first);
    EXPECT_EQ(set_.oppsett(kOppsettAntAar), c.years);
    EXPECT_EQ(fw, c.links.empty() ? 0 : 1);
    EXPECT_EQ(lw, 52000);
  }
}

TEST_F(Input, SeriesWithoutCommonYearsAreRefused) {
  // 530 weeks are 3710 days, a little over ten years, so A covers the whole years 1950-1959 and B
  // 1970-1979. The latest start, 1970, lies after the earliest end, 1959, and no year remains.
  const std::vector<archive::HistoricalEntry> entries{dated("A", 1950, 1, 1, 530), dated("B", 1970, 1, 1, 530)};
  ASSERT_EQ(archive::write_historical(Standardfilnavn.historical, entries), 0);
  WatercourseData wc;
  wc.group = "WC";
  wc.modules = {module(1, "A", 1.0F, "B", 1.0F)};
  wc.list = {{"A"}, {"B"}};
  write_model(model(), {wc});
  std::int32_t first = 0, years = 0, fw = 0, lw = 0;
  HydroTilsigsvariable inflows;
  const std::vector<std::string> watercourses{"WC"};
  const std::vector<float> storage(1, 5.0F);
  int status = 0;
  const std::string out =
      stdout_of([&] { status = LesHydroData(set_, false, first, years, fw, lw, watercourses, inflows, storage); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("no year in common"), std::string::npos) << out;
}

// Two different failures are told apart by status: 91 when there is no historical.h5 at all, and
// 78 when the file exists but does not hold the linked series Q.
TEST_F(Input, MissingArchiveSeriesEndsTheReading) {
  WatercourseData wc;
  wc.group = "WC";
  wc.modules = {module(1, "Q", 1.0F, "", 0.0F)};
  wc.list = {{"Q"}};
  write_model(model(), {wc});
  std::int32_t first = 0, years = 0, fw = 0, lw = 0;
  HydroTilsigsvariable inflows;
  const std::vector<std::string> watercourses{"WC"};
  const std::vector<float> storage(1, 5.0F);
  EXPECT_EQ(LesHydroData(set_, false, first, years, fw, lw, watercourses, inflows, storage), 91);
  archive_with({"OTHER"});
  // Starts the second read afresh after the archive has appeared; model.h5 is not rewritten and
  // serves both reads.
  reset_layers();
  EXPECT_EQ(LesHydroData(set_, false, first, years, fw, lw, watercourses, inflows, storage), 78);
}

// The return value depends on the status alone, true for anything but 0. The optional arguments
// only shape the text: value 1 gives an error and 2 a warning, the longer wording needs the
// reading flag, and any other value falls back to the plain error label.
TEST_F(Input, ReadStatusLines) {
  struct Case {
    int status;
    std::optional<int> value;
    std::optional<std::string_view> file;
    std::optional<bool> reading;
    std::string text;  // empty: nothing printed
  };
  const std::vector<Case> cases{
      {0, 2, "f.h5", true, ""},
      {3, std::nullopt, std::nullopt, std::nullopt, " Error:"},
      {3, 2, "f.h5", std::nullopt, " Warning:"},
      {3, 1, "f.h5", true, " Error when reding file:"},
      {3, 2, "f.h5", true, " Warning when reding file:"},
      {3, 7, "f.h5", true, " Error:"},
  };
  for (const Case& c : cases) {
    bool answer = false;
    const std::string out = stdout_of([&] { answer = RapporterLesestatus(c.status, c.value, c.file, c.reading); });
    EXPECT_EQ(answer, c.status != 0);
    if (c.text.empty()) {
      EXPECT_EQ(out, "");
    } else {
      // The file name is printed only when one is given and the value is absent or at most 2. With
      // value 7 and f.h5 the line ends after the padded label.
      const bool with_file = c.file && (!c.value || *c.value <= 2);
      // The label is padded to 100 characters after one leading blank, so a file name begins in
      // column 102.
      EXPECT_EQ(out, " " + fixed_width(c.text, 100) + (with_file ? std::string(*c.file) : "") + "\n");
    }
  }
}

}  // namespace
}  // namespace vardolin::test
