// Module tables prepared for the run: as-read copies, extension over the run
// period with calendar renumbering (hand-worked ISO years), look-ups and
// releases.
#include "hydro/curves/module_tables.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "util/calendar/calendar.hpp"

namespace vardolin {
namespace {

// The calendar is global state, so it is reset on both sides of a test: a start year or ISO switch
// left by one test would change the week numbers another expects.
class HydroModuleTables : public testing::Test {
 protected:
  void SetUp() override { reset_calendar(); }
  void TearDown() override { reset_calendar(); }
  // ISO calendar starting in `year` (2020 has an ISO week 53; 2016-2019 and
  // 2021-2022 do not).
  static void iso_start(std::int32_t year) {
    set_iso_calendar(true);
    CAL_SET_START(year);
  }
};

// Goes through sett_ukepunkter, which fills the working entries and their count only. The as-read
// fields stay at zero, which lets the tests see whether a later call saved a copy.
std::unique_ptr<Sluttuketabell> table(std::vector<std::int32_t> uker, std::vector<float> verdier) {
  auto t = std::make_unique<Sluttuketabell>();
  sett_ukepunkter(*t, uker, verdier);
  return t;
}

// Reads entries 1..AntPkt and not the whole storage, so the comparison also checks the count that
// an extension leaves behind.
std::vector<std::int32_t> weeks(const Sluttuketabell& t) {
  std::vector<std::int32_t> out;
  for (std::int32_t i = 1; i <= t.AntPkt; ++i) out.push_back(t.Uker(i));
  return out;
}

std::vector<float> values(const Sluttuketabell& t) {
  std::vector<float> out;
  for (std::int32_t i = 1; i <= t.AntPkt; ++i) out.push_back(t.Verdier(i));
  return out;
}

// An extended table repeats its entries year by year, shifted by the weeks already passed, and the
// last entry of a year moves to that year's real last week. For {10, 30, 52} from 2020 over 105
// weeks, 52 becomes 53, and the second year gives 10 + 53 = 63, 30 + 53 = 83 and 52 + 53 = 105.
// From 2021 the shift is 52, which gives 62, 82 and 104.
TEST_F(HydroModuleTables, EndWeekTablesExtendedAndRenumbered) {
  struct Case {
    const char* what;
    std::int32_t start_year, P;
    std::vector<std::int32_t> in;
    std::vector<std::int32_t> out;
  } cases[] = {
      {"one entry ends at P, not renumbered", 2020, 105, {30}, {105}},
      {"52 weeks over two plain years", 2021, 104, {10, 30, 52}, {10, 30, 52, 62, 82, 104}},
      {"first year with a week 53", 2020, 105, {10, 30, 52}, {10, 30, 53, 63, 83, 105}},
      // 104-week cycle over 2016-2020 (P 261): three copies of the entries of
      // weeks 53..104, shifted by 52, 104 and 156; only 2020 has a week 53,
      // so the last entry (cycle week 260) ends in week 261.
      {"longer cycle repeats its last year", 2016, 261, {20, 52, 80, 104},
       {20, 52, 80, 104, 132, 156, 184, 208, 236, 261}},
  };
  for (const Case& c : cases) {
    iso_start(c.start_year);
    std::vector<float> v(c.in.size());
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i + 1);
    auto t = table(c.in, v);
    // A start value other than 0 shows that the extension neither sets nor clears the status.
    std::int32_t status = 7;
    UtvidSluttuketabell(t, c.P, status);
    EXPECT_EQ(status, 7) << c.what;
    EXPECT_EQ(weeks(*t), c.out) << c.what;
    EXPECT_EQ(t->AntPktInnlest, 0) << c.what;  // as-read fields untouched
  }
  // Values follow their entries.
  iso_start(2021);
  auto t = table({10, 30, 52}, {1, 2, 3});
  std::int32_t status = 0;
  UtvidSluttuketabell(t, 104, status);
  EXPECT_EQ(values(*t), (std::vector<float>{1, 2, 3, 1, 2, 3}));
  // A table that was never allocated is accepted and stays null; no empty table is made for it.
  std::unique_ptr<Sluttuketabell> none;
  UtvidSluttuketabell(none, 104, status);
  EXPECT_FALSE(none);
}

// One module carries tables under different flags, so a single preparation shows which are
// extended, which are only saved and which are left alone. The tests depend on these flags and end
// weeks; a change here moves the expected numbers below.
Vannkraftmodul module_with_tables() {
  Vannkraftmodul m;
  m.Modulnr = 12;
  m.Internnr = 3;
  m.HarReferansekurve = kSann;
  m.Referansekurve = table({10, 30, 52}, {40, 60, 80});
  m.MaksMagasinFlagg = 1;
  m.MaksMagasin = table({26, 52}, {90, 100});
  m.MaksVannforingFlagg = 2;  // a gauge series: saved, never extended
  m.MaksVannforingKurve = table({20, 52}, {5, 6});
  m.MinVannforingFlagg = 0;  // not given: neither saved nor extended
  m.MinVannforingKurve = table({20, 52}, {1, 2});
  m.AntPQKurver = 2;
  m.PQKurver.tildel(2);
  for (std::int32_t i = 1; i <= 2; ++i) {
    // The curves end in weeks 20 and 52 and produce 11 and 22, so a copy made by the extension can
    // be traced back to its source curve.
    ModulPQKurve& k = m.PQKurver(i);
    k.AntPkt = 1;
    k.SisteUke = i == 1 ? 20 : 52;
    k.Energiekvivalent = 1.1f * static_cast<float>(i);
    k.Vannforing.allocate_extents({1});
    k.Produksjon.allocate_extents({1});
    k.Vannforing(1) = 10.0f * static_cast<float>(i);
    k.Produksjon(1) = 11.0f * static_cast<float>(i);
  }
  return m;
}

Vassdrag watercourse() {
  Vassdrag v;
  // The list has room for two modules but AntModuler counts one, so the second slot is spare and
  // not part of the watercourse.
  v.Moduler.resize(2);
  v.AntModuler = 1;
  v.modul(1) = module_with_tables();
  v.Pumper.resize(1);
  v.AntPumper = 1;
  v.pumpe(1).Modulnr = 12;
  v.pumpe(1).OvreKurve = table({52}, {70});
  return v;
}

// Prepares the watercourse over P weeks; the week count out must be P and
// the status handed on unchanged.
void prepare(Vassdrag& v, std::int32_t P) {
  std::int32_t uker = 0;
  std::int32_t status = 3;
  KlargjorVassdrag(v, P, uker, status);
  EXPECT_EQ(uker, P);
  EXPECT_EQ(status, 3);
}

TEST_F(HydroModuleTables, PreparationWithTheIsoCalendar) {
  iso_start(2020);
  Vassdrag v = watercourse();
  prepare(v, 105);
  const Vannkraftmodul& m = v.modul(1);
  EXPECT_EQ(weeks(*m.Referansekurve), (std::vector<std::int32_t>{10, 30, 53, 63, 83, 105}));
  // The as-read copy is taken before the extension: it still holds three entries ending in week
  // 52, while the working table now has six and its third ends in week 53.
  EXPECT_EQ(m.Referansekurve->AntPktInnlest, 3);
  EXPECT_EQ(m.Referansekurve->UkerInnlest(3), 52);
  // 26 stays, 52 becomes 53, and the second year adds 53: 26 + 53 = 79 and 52 + 53 = 105.
  EXPECT_EQ(weeks(*m.MaksMagasin), (std::vector<std::int32_t>{26, 53, 79, 105}));
  EXPECT_EQ(weeks(*m.MaksVannforingKurve), (std::vector<std::int32_t>{20, 52}));
  EXPECT_EQ(m.MaksVannforingKurve->AntPktInnlest, 2);
  EXPECT_EQ(m.MinVannforingKurve->AntPktInnlest, 0);
  // Curves ending in weeks 20 and 52: two copies, renumbered like the tables.
  ASSERT_EQ(m.AntPQKurver, 4);
  EXPECT_EQ(m.AntPQKurverInnlest, 2);
  // The size is asserted before element 2 is read.
  ASSERT_EQ(m.PQKurverInnlest.size(), 2);
  EXPECT_EQ(m.PQKurverInnlest(2).SisteUke, 52);
  // The first copy gives 20 and 53, the second 20 + 53 = 73 and 52 + 53 = 105. Odd positions
  // therefore hold the curve producing 11 and even ones the curve producing 22.
  const std::vector<std::int32_t> expected{20, 53, 73, 105};
  for (std::int32_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(m.PQKurver(i).SisteUke, expected[static_cast<std::size_t>(i - 1)]);
    EXPECT_FLOAT_EQ(m.PQKurver(i).Produksjon(1), i % 2 == 1 ? 11.0f : 22.0f);
  }
  // A one-entry pump table ends at P.
  EXPECT_EQ(weeks(*v.pumpe(1).OvreKurve), (std::vector<std::int32_t>{105}));
  EXPECT_EQ(v.pumpe(1).OvreKurve->UkerInnlest(1), 52);
}

TEST_F(HydroModuleTables, PreparationWithoutTheIsoCalendarOnlySavesTheCopies) {
  // Only the start year is set; the ISO switch stays off, as the reset left it.
  CAL_SET_START(2020);
  Vassdrag v = watercourse();
  prepare(v, 104);
  const Vannkraftmodul& m = v.modul(1);
  // Although the run covers two years, the working tables keep their entries, and yet the as-read
  // copies are filled. Saving does not depend on the calendar, extending does.
  EXPECT_EQ(weeks(*m.Referansekurve), (std::vector<std::int32_t>{10, 30, 52}));
  EXPECT_EQ(m.Referansekurve->AntPktInnlest, 3);
  EXPECT_EQ(m.AntPQKurver, 2);
  EXPECT_EQ(m.PQKurverInnlest.size(), 2);
}

// Unlike the end-week tables, a repeated curve may end after the run period: 60 + 52 = 112 and 100
// + 52 = 152 with P = 104. The curve ending in week 40 is not repeated, as it lies before week 49.
TEST_F(HydroModuleTables, CurveListsOverTheRunPeriod) {
  iso_start(2021);
  struct Case {
    const char* what;
    std::vector<std::int32_t> last_weeks;
    std::int32_t P;
    std::vector<std::int32_t> out;
  } cases[] = {
      {"one curve runs to P", {30}, 104, {104}},
      {"a cycle reaching P is kept", {100, 104}, 104, {100, 104}},
      // N = 100 < P = 104: O = 100, r = 1, Q = 1 + 5 / 52 = 1 copy of the
      // curves ending at week 49 or later (60 and 100), shifted by 52.
      {"a longer cycle ending before P repeats its last year", {40, 60, 100}, 104, {40, 60, 100, 112, 152}},
  };
  for (const Case& c : cases) {
    PQKurveliste list;
    list.tildel(static_cast<std::int32_t>(c.last_weeks.size()));
    for (std::int32_t i = 1; i <= list.size(); ++i) list(i).SisteUke = c.last_weeks[static_cast<std::size_t>(i - 1)];
    // The count goes in as the number of curves read and comes out as the number after the
    // extension, so the loop below runs to antall.
    std::int32_t antall = list.size();
    std::int32_t status = 0;
    UtvidModulPQKurver(antall, list, c.P, status);
    std::vector<std::int32_t> got;
    for (std::int32_t i = 1; i <= antall; ++i) got.push_back(list(i).SisteUke);
    EXPECT_EQ(got, c.out) << c.what;
  }
}

// The look-ups return 1-based positions, which leaves 0 free to mean not found.
TEST_F(HydroModuleTables, LookUpsAndLargestProduction) {
  Vassdrag empty;
  EXPECT_EQ(FinnModulIndeks(empty, 5), 0);
  EXPECT_EQ(FinnModulIndeksIntnr(empty, 5), 0);
  EXPECT_EQ(FinnPumpeIndeks(empty, 5), 0);
  Vassdrag v;
  v.Moduler.resize(3);
  v.AntModuler = 3;
  v.modul(1).Modulnr = 4;
  v.modul(2).Modulnr = 7;
  v.modul(2).Internnr = 9;
  // Module number 7 occurs twice; the look-up must return the first position, 2.
  v.modul(3).Modulnr = 7;
  v.Pumper.resize(2);
  v.AntPumper = 2;
  v.pumpe(2).Modulnr = 7;
  EXPECT_EQ(FinnModulIndeks(v, 7), 2);
  EXPECT_EQ(FinnModulIndeksIntnr(v, 9), 2);
  EXPECT_EQ(FinnPumpeIndeks(v, 7), 2);
  // Module 4 exists but no pump belongs to it, so the pump look-up must not answer from the module
  // list.
  EXPECT_EQ(FinnPumpeIndeks(v, 4), 0);

  PQKurveliste list;
  list.tildel(2);
  for (std::int32_t i = 1; i <= 2; ++i) {
    list(i).AntPkt = 2;
    list(i).Produksjon.allocate_extents({2});
    list(i).Produksjon(1) = -5.0f * static_cast<float>(i);
    list(i).Produksjon(2) = -1.0f;
  }
  // The search for the largest production starts from 0, so a list with only negative values gives
  // 0 and not -1.
  EXPECT_EQ(MaksKurveverdi(2, list), 0.0f);
  list(2).Produksjon(1) = 12.5f;
  EXPECT_EQ(MaksKurveverdi(2, list), 12.5f);
  // The count limits the search: with 1, the 12.5 in the second curve is not seen.
  EXPECT_EQ(MaksKurveverdi(1, list), 0.0f);
  EXPECT_EQ(MaksKurveverdi(0, list), 0.0f);
}

TEST_F(HydroModuleTables, MovingAndReleasingCurves) {
  PQKurveliste buffer;
  buffer.tildel(1);
  buffer(1).AntPkt = 3;
  PQKurveliste module_list;
  module_list.tildel(2);
  // The buffer holds one curve and two are asked for. The buffer is released all the same, which
  // is why it is allocated again below.
  FlyttModulPQKurver(2, module_list, buffer);  // fewer in the buffer: nothing copied
  EXPECT_EQ(module_list(1).AntPkt, 0);
  EXPECT_FALSE(buffer.tildelt);
  buffer.tildel(2);
  buffer(2).SisteUke = 33;
  buffer(2).Vannforing.allocate_extents({1});
  FlyttModulPQKurver(2, module_list, buffer);
  EXPECT_EQ(module_list(2).SisteUke, 33);
  EXPECT_TRUE(module_list(2).Vannforing.has_storage());
  EXPECT_FALSE(buffer.tildelt);

  ModulPQKurve copy;
  // The last argument is a shift in weeks added to the curve's last week: 33 + 52 = 85.
  KopierModulPQKurve(module_list(2), copy, 52);
  EXPECT_EQ(copy.SisteUke, 85);

  PQKurveliste empty_list;
  empty_list.tildel(0);
  FrigiModulPQKurver(empty_list);  // a list of length 0 stays allocated
  EXPECT_TRUE(empty_list.tildelt);
  TomModulPQKurver(empty_list);
  EXPECT_FALSE(empty_list.tildelt);
  FrigiModulPQKurver(module_list);
  EXPECT_FALSE(module_list.tildelt);

  auto t = table({52}, {1});
  // Here the status is set to 0 on success, in contrast to the preparation calls, which hand it
  // on.
  std::int32_t status = 5;
  FrigiModulPost(t, &status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(t);
  auto pair = std::make_unique<Punktkurve>();
  pair->AntPkt = 2;
  FrigiKurvepar(pair);
  EXPECT_FALSE(pair);

  // Clearing releases the tables and curves and puts back defaults, some of which are not zero, so
  // a cleared module differs from one filled with zeros.
  Vannkraftmodul m = module_with_tables();
  NullstillModul(m);
  EXPECT_EQ(m.Modulnr, 0);
  EXPECT_EQ(m.Eierandel, 100.0f);
  EXPECT_EQ(m.MaksForbitapping, 10000.0f);
  EXPECT_EQ(m.Reguleringskode, 'R');
  EXPECT_FALSE(m.Referansekurve);
  EXPECT_FALSE(m.PQKurver.tildelt);
}

}  // namespace
}  // namespace vardolin
