// Tests of the watercourse reservoirs and values: upstream and discharge-in
// lists of a small sub-area, the accumulated values of a watercourse worked
// by hand, and the reservoirs of two watercourses read from a detsimres.h5
// written by the detailed-result writers (content of week step t, file
// module m and year y: 10000 y + 100 m + t), with the season checks.
#include "detresults_fixture.hpp"

#include "h5/read/h5_read_layer.hpp"
#include "results/detsim/detsim_readers.hpp"
#include "watervalues/coursevalues/course_values.hpp"

namespace vardolin {
namespace {

using test::DetSet;
using test::stdout_of;

// A system of sub-areas with the given module counts; links (position, 3)
// all 0; shares 1; values 0.
Delomraadesystem system_of(const std::vector<std::int32_t>& modules) {
  Delomraadesystem sys;
  const auto n = static_cast<std::int32_t>(modules.size());
  sys.antall_delomr = n;
  sys.forste_modul.allocate_extents({n});
  sys.moduler.allocate_extents({n});
  std::int32_t first = 1;
  for (std::int32_t s = 1; s <= n; ++s) {
    sys.forste_modul(s) = first;
    sys.moduler(s) = modules[static_cast<std::size_t>(s - 1)];
    first += sys.moduler(s);
    Delomraade omr;
    if (sys.moduler(s) > 0) {
      omr.nedstrom.allocate_extents({sys.moduler(s), 3});
      for (std::int32_t& v : omr.nedstrom) v = 0;
    }
    sys.delomr.push_back(std::move(omr));
  }
  sys.antall_moduler = first - 1;
  sys.eierandel.allocate_extents({std::max(first - 1, 1)});
  for (float& v : sys.eierandel) v = 1.0F;
  sys.akk_verdi.allocate_extents({std::max(first - 1, 1)});
  for (float& v : sys.akk_verdi) v = 0.0F;
  return sys;
}

void link(Delomraadesystem& sys, std::int32_t s, std::int32_t p, std::int32_t d, std::int32_t f, std::int32_t h) {
  sys.omr(s).nedstrom(p, 1) = d;
  sys.omr(s).nedstrom(p, 2) = f;
  sys.omr(s).nedstrom(p, 3) = h;
}

void course(Delomraadesystem& sys, std::int32_t s, std::int32_t a, std::int32_t b, std::int32_t end_week) {
  Vassdragsvalg v;
  v.forste_pos = a;
  v.siste_pos = b;
  v.sluttuke = end_week;
  sys.omr(s).valg.push_back(std::move(v));
}

TEST(CourseLists, UpstreamListsDropRepeatedReceivers) {
  Delomraadesystem sys = system_of({4, 0});
  link(sys, 1, 1, 3, 3, 3);  // bypass and spill go where the discharge goes
  link(sys, 1, 2, 3, 4, 4);  // spill goes where the bypass goes
  link(sys, 1, 3, 4, 0, 0);
  link(sys, 1, 4, 0, 1, 9);  // 9 lies outside the sub-area
  ByggOppstromslister(sys);
  ASSERT_EQ(sys.omr(1).oppstrom.size(), 4U);
  EXPECT_TRUE(sys.omr(2).oppstrom.empty());
  const Oppstromsliste& third = sys.omr(1).oppstrom[2];
  EXPECT_EQ(third.lister[0], (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(third.lister[1].empty());
  EXPECT_TRUE(third.lister[2].empty());
  const Oppstromsliste& fourth = sys.omr(1).oppstrom[3];
  EXPECT_EQ(fourth.lister[0], (std::vector<std::int32_t>{3}));
  EXPECT_EQ(fourth.lister[1], (std::vector<std::int32_t>{2}));
  EXPECT_TRUE(fourth.lister[2].empty());
  EXPECT_EQ(sys.omr(1).oppstrom[0].lister[1], (std::vector<std::int32_t>{4}));
  EXPECT_TRUE(sys.omr(1).oppstrom[1].tom());
}

TEST(CourseLists, GrowableListAndDischargeInLists) {
  std::vector<std::int32_t> list = {5, 6};
  std::int32_t count = 2;
  LeggTilIndeks(7, count, list);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(list, (std::vector<std::int32_t>{5, 6, 7}));

  Delomraadesystem sys = system_of({5});
  link(sys, 1, 1, 3, 0, 0);  // outside the range lo..hi: not looked at
  link(sys, 1, 2, 3, 0, 0);
  link(sys, 1, 3, 4, 0, 0);
  link(sys, 1, 4, 5, 0, 0);  // to a position beyond hi: not recorded
  std::vector<std::vector<std::int32_t>> in;
  ByggTilforselslister(2, 4, in, sys, 1);
  ASSERT_EQ(in.size(), 3U);
  EXPECT_TRUE(in[0].empty());
  EXPECT_EQ(in[1], (std::vector<std::int32_t>{2}));
  EXPECT_EQ(in[2], (std::vector<std::int32_t>{3}));
}

TEST(CourseValues, AccumulatedValuesStayInsideTheWatercourse) {
  for (const bool share : {false, true}) {
    Delomraadesystem sys = system_of({4});
    link(sys, 1, 1, 2, 0, 0);
    link(sys, 1, 2, 3, 0, 0);  // leaves the watercourse 1..2: cut
    link(sys, 1, 3, 4, 4, 0);
    course(sys, 1, 1, 2, 20);
    const std::vector<float> V = {10, 7, 4, 1};
    for (std::int32_t g = 1; g <= 4; ++g) sys.akk_verdi(g) = V[static_cast<std::size_t>(g - 1)];
    sys.eierandel(2) = 0.0005F;
    // One plant whose rows 2 and 3 are positions 1 and 3.
    sys.omr(1).verk.allocate_extents({3, 1});
    sys.omr(1).verk(1, 1) = 2;
    sys.omr(1).verk(2, 1) = 1;
    sys.omr(1).verk(3, 1) = 3;
    sys.omr(1).verk_niva.allocate_extents({3, 1});
    for (float& v : sys.omr(1).verk_niva) v = -1.0F;
    std::vector<PArray<float, 1>> first(1);
    first[0].allocate_extents({4});
    for (float& v : first[0]) v = 0.0F;
    first[0](1) = 0.02F;
    PArray<float, 1> second;
    second.allocate_extents({4});
    for (float& v : second) v = 0.0F;
    second(3) = 0.05F;

    BeregnVassdragsverdier(sys, share, first, second);
    // Own values: w1 = 10 - 7 = 3, w2 = 7 - 4 = 3 (times 0.0005 with the
    // share flag); V1 = w1 + w2, V2 = w2; positions 3, 4 keep theirs.
    const float w2 = share ? 3.0F * 0.0005F : 3.0F;
    EXPECT_FLOAT_EQ(sys.akk_verdi(1), 3.0F + w2) << share;
    EXPECT_FLOAT_EQ(sys.akk_verdi(2), w2) << share;
    EXPECT_FLOAT_EQ(sys.akk_verdi(3), 4.0F);
    EXPECT_FLOAT_EQ(sys.akk_verdi(4), 1.0F);
    EXPECT_EQ(sys.omr(1).nedstrom(2, 1), 0);
    EXPECT_EQ(sys.omr(1).nedstrom(1, 1), 2);
    // Row 2: position 1 passes its own threshold: its value. Row 3:
    // position 3 fails it but passes the second: its bypass target 4.
    EXPECT_FLOAT_EQ(sys.omr(1).verk_niva(2, 1), 3.0F + w2);
    EXPECT_FLOAT_EQ(sys.omr(1).verk_niva(3, 1), 1.0F);
    EXPECT_EQ(sys.akk_verdi_ref, &sys.akk_verdi);

    // Neither threshold: the spill target, here none, gives 0.
    second(3) = 0.0F;
    BeregnVassdragsverdier(sys, share, first, second);
    EXPECT_FLOAT_EQ(sys.omr(1).verk_niva(3, 1), 0.0F);
  }
}

class CourseReservoirs : public test::DetresultsTest {
 protected:
  // Sub-area 1 (file modules 1..3) with a watercourse 2..3 ending in week
  // 12; sub-area 2 (file modules 4..5) with 1..2 ending in week 13.
  CourseReservoirs() : sys(system_of({3, 2})) {
    course(sys, 1, 2, 3, 12);
    course(sys, 2, 1, 2, 13);
    firsts.allocate_extents({2});
    firsts(1) = 1;
    firsts(2) = 4;
    start.allocate_extents({5, 2});
    end.allocate_extents({5, 2});
    weekly.allocate_bounds({1, 10, 1, 1}, {3, 13, 2, 2});
    for (float& v : start) v = -1.0F;
    for (float& v : end) v = -1.0F;
    for (float& v : weekly) v = -1.0F;
    in.years = 2;
    in.search_count = 2;
    in.subareas = listed;
    in.file_modules = 5;
    in.season_start = 11;
    in.first_file_module = &firsts;
    in.first_week = 11;
    in.last_week = 13;
  }
  DetSet file() {
    DetSet set({3, 2});
    set.IVERK = {1, 2};
    return set;
  }

  Delomraadesystem sys;
  PArray<std::int32_t, 1> firsts;
  std::vector<std::int32_t> listed = {1, 2};
  PArray<float, 2> start, end;
  PArray<float, 4> weekly;
  Magasinlesing in;
};

float content(std::int32_t week, std::int32_t m, std::int32_t y) {
  return static_cast<float>(10000 * y + 100 * m + (week - 10 + 1));
}

TEST_F(CourseReservoirs, StartEndAndWeeklyReservoirs) {
  ASSERT_EQ(file().write(true), 0);
  ASSERT_EQ(LesVassdragsmagasiner(in, sys, start, end, weekly), 0);
  for (std::int32_t y = 1; y <= 2; ++y)
    for (std::int32_t m = 1; m <= 5; ++m) EXPECT_EQ(start(m, y), content(10, m, y)) << m << " " << y;
  EXPECT_EQ(end(1, 1), -1.0F);
  EXPECT_EQ(end(2, 1), content(12, 2, 1));
  EXPECT_EQ(end(3, 2), content(12, 3, 2));
  EXPECT_EQ(end(4, 1), content(13, 4, 1));
  EXPECT_EQ(end(5, 2), content(13, 5, 2));
  // Weeks t..I = 11..13 of the watercourses' positions; week 10 (t - 1)
  // and position 1 of sub-area 1 stay as they were.
  EXPECT_EQ(weekly(2, 11, 1, 1), content(11, 2, 1));
  EXPECT_EQ(weekly(3, 13, 2, 1), content(13, 3, 2));
  EXPECT_EQ(weekly(1, 12, 2, 2), content(12, 4, 2));
  EXPECT_EQ(weekly(2, 13, 1, 2), content(13, 5, 1));
  EXPECT_EQ(weekly(1, 11, 1, 1), -1.0F);
  EXPECT_EQ(weekly(2, 10, 1, 1), -1.0F);
  EXPECT_EQ(weekly(3, 11, 1, 2), -1.0F);
}

TEST_F(CourseReservoirs, AFileStartingAtTheSeasonGivesNoStartReservoirs) {
  ASSERT_EQ(file().write(true), 0);
  in.season_start = 10;
  ASSERT_EQ(LesVassdragsmagasiner(in, sys, start, end, weekly), 0);
  for (float v : start) EXPECT_EQ(v, -1.0F);
  EXPECT_EQ(end(2, 1), content(12, 2, 1));
}

TEST_F(CourseReservoirs, SeasonChecks) {
  const struct {
    const char* what;
    bool serie;
    std::int32_t years, season_start, search;
    std::vector<const char*> lines;  // lines of the console text, in order
  } cases[] = {
      {"series simulation", true, 2, 9, 2, {"Resultater p} DETSIMRES.SIMT beregnet for serie-simulering. Beregning avsluttes"}},
      {"season before the file", false, 2, 9, 2, {"Startuke p} resultatfil er h|yere enn startuke for sesong"}},
      {"season after the file", false, 2, 14, 2, {"Sluttuke p} resultatfil er lavere enn startuke for sesong"}},
      {"other years", false, 1, 11, 2,
       {"Det er ikke overenstemmelse mellom antall simulerings}r for beregning og p} DETSIMRES.SIMT"}},
      {"sub-area not stored", false, 2, 11, 1, {"Ikke lagret detaljresultater for delomr\xE5" "de   2"}},
  };
  for (const auto& c : cases) {
    reset_h5_read_layer();  // the readers keep the last file open
    reset_detsimres_readers();
    DetSet set = file();
    set.SERIE = c.serie;
    ASSERT_EQ(set.write(true), 0);
    in.years = c.years;
    in.season_start = c.season_start;
    in.search_count = c.search;
    start.allocate_extents({5, 3});
    end.allocate_extents({5, 3});
    weekly.allocate_bounds({1, 10, 1, 1}, {3, 13, 3, 2});
    for (float& v : weekly) v = -1.0F;
    int result = 0;
    const std::string out = stdout_of([&] { result = LesVassdragsmagasiner(in, sys, start, end, weekly); });
    EXPECT_EQ(result, 1) << c.what;
    std::string expected;
    for (const char* l : c.lines) expected += std::string("\n\n") + l + "\n\n\n";
    EXPECT_EQ(out, expected) << c.what;
    EXPECT_EQ(weekly(2, 11, 1, 1), -1.0F) << c.what;
  }
}

TEST_F(CourseReservoirs, SeriesSimulationIsRejectedFirst) {
  DetSet set = file();
  set.SERIE = true;
  ASSERT_EQ(set.write(true), 0);
  in.season_start = 9;  // before the file as well
  const std::string out = stdout_of([&] { EXPECT_EQ(LesVassdragsmagasiner(in, sys, start, end, weekly), 1); });
  EXPECT_EQ(out, "\n\nResultater p} DETSIMRES.SIMT beregnet for serie-simulering. Beregning avsluttes\n\n\n");
}

TEST_F(CourseReservoirs, StartBeforeTheFileWithOtherYearsWritesBoth) {
  DetSet set = file();
  set.NSIM = 3;
  ASSERT_EQ(set.write(true), 0);
  in.season_start = 9;
  const std::string out = stdout_of([&] { EXPECT_EQ(LesVassdragsmagasiner(in, sys, start, end, weekly), 1); });
  EXPECT_EQ(out,
            "\n\nStartuke p} resultatfil er h|yere enn startuke for sesong\n\n\n"
            "\n\nDet er ikke overenstemmelse mellom antall simulerings}r for beregning og p} DETSIMRES.SIMT\n\n\n");
}

TEST_F(CourseReservoirs, MissingFileOrEndWeekBeyondTheFile) {
  EXPECT_NE(LesVassdragsmagasiner(in, sys, start, end, weekly), 0);
  ASSERT_EQ(file().write(true), 0);
  reset_detsimres_readers();
  sys.omr(2).valg[0].sluttuke = 14;
  (void)stdout_of([&] { EXPECT_EQ(LesVassdragsmagasiner(in, sys, start, end, weekly), 1); });
  EXPECT_EQ(weekly(2, 11, 1, 1), -1.0F);
}

}  // namespace
}  // namespace vardolin
