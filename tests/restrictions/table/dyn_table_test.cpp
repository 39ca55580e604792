// The restriction table: week folding, type codes and slots, reads and
// writes by type, the maximum over a slot, the whole-year extension, the
// bare-list variants and the rounding helpers.
#include "restrictions/table/dyn_table.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "util/files/units.hpp"

namespace vardolin {
namespace {

// A loaded window first..last of m modules and p pumps whose value at week
// w and position k (1-based within the week) is w x 100000 + k.
DynRestriksjon table(std::int32_t first, std::int32_t last, std::int32_t m, std::int32_t p) {
  // Each week holds a block of 8 values per module, then 2 per pump. With 2 modules and 1 pump
  // that is 18 values a week, and the pump's are numbers 17 and 18.
  DynRestriksjon t;
  t.Forsteuke = first;
  t.Sisteuke = last;
  t.AntUker = last - first + 1;
  t.VerdierPrModul = 8;
  t.VerdierPrPumpe = 2;
  t.VerdierPrUke = 8 * m + 2 * p;
  t.AntVerdier = t.AntUker * t.VerdierPrUke;
  // The stored numbers must stay below 2^24 = 16777216 to be exact in a float, since the tests
  // compare them with EXPECT_EQ. Week 156 gives about 15.6 million; weeks above 167 would start to
  // be rounded.
  for (std::int32_t w = first; w <= last; ++w)
    for (std::int32_t k = 1; k <= t.VerdierPrUke; ++k) t.Verdier.push_back(static_cast<float>(w * 100000 + k));
  return t;
}

// Gives the number that table() stored for a module's slot, both counted from 1. It takes no pump,
// as pump values lie behind all the modules.
float value(std::int32_t week, std::int32_t module, std::int32_t slot) {
  return static_cast<float>(week * 100000 + (module - 1) * 8 + slot);
}

TEST(RestrictionsTable, WeekFolding) {
  struct Case {
    std::int32_t first, last, week, folded;
  };
  // A week outside the window is moved by whole cycles of 52: 160 - 2 x 52 = 56 and 10 + 52 = 62.
  // The window 10..40 is shorter than a cycle, so 50 - 52 = -2 misses it and the last week, 40, is
  // expected; week 5 likewise gives the first, 10.
  const Case cases[] = {
      {1, 104, 110, 58}, {1, 104, 160, 56}, {1, 104, 0, 52},  {1, 104, 200, 96}, {1, 104, 77, 77},
      {1, 104, -51, 1},  {53, 104, 10, 62}, {53, 104, 120, 68}, {10, 40, 50, 40}, {10, 40, 5, 10},
      {10, 40, 40, 40},  {10, 40, 10, 10},  {1, 156, 157, 105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " week " << c.week);
    EXPECT_EQ(UkeIDatasyklus(c.week, c.first, c.last, 52), c.folded);
    // The table reads the same week.
    const DynRestriksjon t = table(c.first, c.last, 2, 0);
    std::vector<float> out(2, -1.0f);
    Tolk_iDynType(2, c.week, 1, 2, 1, out, t);
    EXPECT_EQ(out[1], value(c.folded, 2, 1));
  }
  // With a cycle of 10, 30 - 10 = 20 and -5 + 10 = 5.
  EXPECT_EQ(UkeIDatasyklus(30, 1, 20, 10), 20);  // any cycle length
  EXPECT_EQ(UkeIDatasyklus(-5, 1, 20, 10), 5);
}

TEST(RestrictionsTable, TypeCodesAddressTheirSlots) {
  // Pairs of type code and slot. The codes do not follow the storage order: type 3 is slot 5 and
  // type 6 is slot 3, so a type must not be used as a slot.
  const std::int32_t slot_of_type[][2] = {{1, 1}, {2, 2}, {3, 5}, {4, 6}, {5, 8}, {6, 3}, {7, 4}, {8, 7}};
  const DynRestriksjon t = table(1, 52, 3, 1);
  for (const auto& ts : slot_of_type) {
    SCOPED_TRACE(testing::Message() << "type " << ts[0]);
    std::vector<float> out(3, 0.0f);
    Tolk_iDynType(3, 20, 2, 3, ts[0], out, t);
    EXPECT_EQ(out[0], 0.0f);  // module 1 not asked for
    EXPECT_EQ(out[1], value(20, 2, ts[1]));
    EXPECT_EQ(out[2], value(20, 3, ts[1]));
    std::int32_t slot = -1;
    DynTypeTilSlot(ts[0], slot);
    EXPECT_EQ(slot, ts[1]);
  }
  testing::internal::CaptureStdout();
  std::vector<float> probe(3, 0.0f);
  Tolk_iDynType(3, 20, 1, 3, 9, probe, t);
  // The message goes through unit 6, which has to be flushed before the captured text is fetched.
  flush_unit(6);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n\nSerious Programming Error:\nWrong data type specified in call to function Tolk_iDynType\n\n");
  // An unknown type must change nothing: the read leaves the output list, the write leaves the
  // table, and the lookup gives slot 0, which no valid type has.
  for (const std::int32_t bad : {0, 9, -1}) {
    std::vector<float> out(3, -7.0f);
    Tolk_iDynType(3, 20, 1, 3, bad, out, t);
    EXPECT_EQ(out, std::vector<float>(3, -7.0f));
    DynRestriksjon w = t;
    Sett_iDynType(3, 20, 1, 3, bad, std::vector<float>(3, 1.0f), w);
    EXPECT_EQ(w.Verdier, t.Verdier);
    std::int32_t slot = -1;
    DynTypeTilSlot(bad, slot);
    EXPECT_EQ(slot, 0);
  }
}

TEST(RestrictionsTable, WriteThenReadTheSameFoldedWeek) {
  DynRestriksjon t = table(1, 104, 4, 2);
  const std::vector<float> in{11.0f, 12.0f, 13.0f, 14.0f};
  // The input list is indexed by module number, not from the first module asked for, so modules 2
  // and 3 take 12 and 13 while 11 and 14 are ignored.
  Sett_iDynType(4, 150, 2, 3, 2, in, t);  // week 150 folds to 98
  std::vector<float> out(4, 0.0f);
  Tolk_iDynType(4, 98, 1, 4, 2, out, t);
  EXPECT_EQ(out[0], value(98, 1, 2));
  EXPECT_EQ(out[1], 12.0f);
  EXPECT_EQ(out[2], 13.0f);
  EXPECT_EQ(out[3], value(98, 4, 2));
  std::vector<float> again(4, 0.0f);
  // Weeks 46 and 98 are one cycle apart, but both lie inside the window and have their own
  // storage. Folding applies only to weeks outside the window.
  Tolk_iDynType(4, 46, 2, 3, 2, again, t);  // week 46 is another week
  EXPECT_EQ(again[1], value(46, 2, 2));
  // Only slot 2 of modules 2 and 3 changed.
  const DynRestriksjon ref = table(1, 104, 4, 2);
  std::size_t changed = 0;
  // Each comparison adds 0 or 1, giving the number of stored values that differ from an untouched
  // table.
  for (std::size_t i = 0; i < t.Verdier.size(); ++i) changed += t.Verdier[i] != ref.Verdier[i];
  EXPECT_EQ(changed, 2u);
  // A last module below the first copies nothing.
  std::vector<float> none(4, -1.0f);
  Tolk_iDynType(4, 98, 3, 2, 2, none, t);
  EXPECT_EQ(none, std::vector<float>(4, -1.0f));
}

TEST(RestrictionsTable, RangesBeyondTheListOrTableAreCut) {
  const DynRestriksjon t = table(1, 2, 2, 0);
  std::vector<float> out(5, -1.0f);
  Tolk_iDynType(2, 1, 1, 5, 1, out, t);  // modules 3..5 lie outside the table
  EXPECT_EQ(out[1], value(1, 2, 1));
  EXPECT_EQ(out[2], -1.0f);
  std::vector<float> small(1, -1.0f);
  // Here the list is the shorter one: module 1 is still delivered, and module 2 is dropped instead
  // of being written past the end.
  Tolk_iDynType(2, 2, 1, 2, 1, small, t);  // module 2 lies outside the list
  EXPECT_EQ(small[0], value(2, 1, 1));
  DynRestriksjon empty;  // never loaded
  std::vector<float> e(2, -1.0f);
  Tolk_iDynType(2, 5, 1, 2, 1, e, empty);
  EXPECT_EQ(e, std::vector<float>(2, -1.0f));
}

TEST(RestrictionsTable, ListAndWholeWeekReads) {
  const DynRestriksjon t = table(1, 52, 3, 2);
  std::vector<float> out(3, 0.0f);
  // The order of the list has no effect on where results land: each value goes to the place of its
  // module number, and the unlisted module 2 keeps its 0.
  const std::vector<std::int32_t> modules{3, 1};
  Tolk_iDynTypeListe(3, 60, 2, modules, 6, out, t);  // week 60 -> 8, type 6 -> slot 3
  EXPECT_EQ(out[0], value(8, 1, 3));
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(out[2], value(8, 3, 3));

  std::vector<float> a(3), b(3), c(3), d(3);
  // The four lists receive slots 1 to 4 in storage order, not types 1 to 4.
  HentUkeRestriksjoner(3, 10, a, b, c, d, t);
  EXPECT_EQ(a[2], value(10, 3, 1));
  EXPECT_EQ(b[0], value(10, 1, 2));
  EXPECT_EQ(c[1], value(10, 2, 3));
  EXPECT_EQ(d[2], value(10, 3, 4));

  std::vector<std::vector<float>> s(8, std::vector<float>(3));
  std::vector<float> p1(2), p2(2);
  HentAlleUkeRestriksjoner(3, 2, 5, {s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]}, {p1, p2}, t);
  for (std::int32_t slot = 1; slot <= 8; ++slot) EXPECT_EQ(s[static_cast<std::size_t>(slot - 1)][1], value(5, 2, slot));
  // Pumps lie behind the 3 x 8 module values: pump 2's values are 27 and 28.
  EXPECT_EQ(p1[1], 5 * 100000.0f + 27);
  EXPECT_EQ(p2[1], 5 * 100000.0f + 28);
  EXPECT_EQ(p1[0], 5 * 100000.0f + 25);
}

TEST(RestrictionsTable, BareListVariantsMatchTheTable) {
  DynRestriksjon t = table(53, 104, 2, 1);
  std::vector<float> out(2, 0.0f);
  // These variants take the slot itself: 7 reads slot 7, whereas type code 7 would mean slot 4.
  LesDynSlot(0, 1, 2, 7, out, t.VerdierPrUke, 10, 53, 104, t.Verdier, 8);  // week 10 -> 62
  EXPECT_EQ(out[0], value(62, 1, 7));
  EXPECT_EQ(out[1], value(62, 2, 7));
  SkrivDynSlot(0, 2, 2, 7, std::vector<float>{0.0f, 5.5f}, t.VerdierPrUke, 62, 53, 104, t.Verdier, 8);
  std::vector<float> back(2, 0.0f);
  const std::vector<std::int32_t> two{2};
  // Week 114 folds back to 62, the week just written, so the list read must find the new 5.5.
  LesDynSlotListe(0, 1, two, 7, back, t.VerdierPrUke, 114, 53, 104, t.Verdier, 8);  // 114 -> 62
  EXPECT_EQ(back[1], 5.5f);
  std::vector<float> a(2), b(2), c(2), d(2);
  HentUkeRestriksjonerDirekte(2, 53, 104, 120, a, b, c, d, t.Verdier, t.VerdierPrUke, 8);  // 120 -> 68
  EXPECT_EQ(d[1], value(68, 2, 4));
  std::vector<std::vector<float>> s(8, std::vector<float>(2, -1.0f));
  std::vector<float> p1(1, -1.0f), p2(1, -1.0f);
  HentAlleUkeRestriksjonerDirekte(2, 0, 2, 2, 1, 1, {s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]}, {p1, p2},
                                  t.VerdierPrUke, 60, 53, 104, t.Verdier, 8, 2);
  EXPECT_EQ(s[0][0], -1.0f);  // module 1 not asked for
  EXPECT_EQ(s[7][1], value(60, 2, 8));
  // The pump values follow 2 modules of 8, so the second value of pump 1 is number 2 x 8 + 2 = 18
  // of the week.
  EXPECT_EQ(p2[0], 60 * 100000.0f + 18);
}

TEST(RestrictionsTable, LargestValueOfASlot) {
  const DynRestriksjon t = table(1, 3, 2, 1);
  // Values rise with week and module, so the largest is found in the last week at the last module
  // of the range.
  EXPECT_EQ(MaksDynVerdi(t, 7, 1, 2), value(3, 2, 7));
  EXPECT_EQ(MaksDynVerdi(t, 7, 1, 1), value(3, 1, 7));
  // A module range that runs backwards has nothing to compare, and the result is the starting
  // value, the lowest finite float. A table without weeks gives the same.
  EXPECT_EQ(MaksDynVerdi(t, 7, 2, 1), -3.4028235E+38f);
  EXPECT_EQ(MaksDynVerdi(t, 7, 2, 1), -FLT_MAX);
  DynRestriksjon empty = t;
  empty.Sisteuke = 0;
  EXPECT_EQ(MaksDynVerdi(empty, 7, 1, 2), -FLT_MAX);
  EXPECT_EQ(MaksDynVerdi(t.Verdier, geometri(t), 1, 1, 2), value(3, 2, 1));
}

TEST(RestrictionsTable, WholeYearExtension) {
  {
    DynRestriksjon t = table(1, 104, 1, 1);
    // The new last week fits 104 plus 52 for each whole cycle in the week given: 100 holds one
    // cycle, so 156, and 30 holds none, so 104, which the table already covers.
    ASSERT_EQ(KOPDYN(100, false, t), 0);
    EXPECT_EQ(t.Sisteuke, 156);
    EXPECT_EQ(t.AntUker, 156);
    EXPECT_EQ(t.AntVerdier, 156 * 10);
    ASSERT_EQ(t.Verdier.size(), 1560u);
    // Each added week repeats the one 52 weeks earlier, modules and pumps alike: week 105 equals
    // week 53 and week 156 equals week 104.
    for (std::int32_t w = 105; w <= 156; ++w)
      for (std::int32_t k = 1; k <= 10; ++k)
        ASSERT_EQ(t.Verdier[static_cast<std::size_t>((w - 1) * 10 + k - 1)], static_cast<float>((w - 52) * 100000 + k));
    EXPECT_EQ(t.Verdier[0], 100001.0f);  // the stored weeks stay
  }
  {
    DynRestriksjon t = table(1, 52, 1, 0);
    ASSERT_EQ(KOPDYN(140, false, t), 0);  // E = 104 + 104 = 208: three cycles copied
    EXPECT_EQ(t.Sisteuke, 208);
    // Only 52 weeks were stored, so the copying passes through added weeks too: 200 goes back to
    // 148, 96 and at last 44.
    EXPECT_EQ(t.Verdier[static_cast<std::size_t>((200 - 1) * 8)], static_cast<float>((200 - 156) * 100000 + 1));
  }
  {
    DynRestriksjon t = table(1, 104, 1, 1);
    const DynRestriksjon before = t;
    EXPECT_EQ(KOPDYN(30, false, t), 0);
    EXPECT_EQ(t.Sisteuke, 104);
    EXPECT_EQ(KOPDYN(100, true, t), 0);  // skipped
    EXPECT_EQ(t.Verdier, before.Verdier);
  }
  // The table must start at week 1 and hold whole cycles. 1..100 is not a multiple of 52, 2..105
  // has 104 weeks but starts too late, and the pair 1000, 0 only stands for a table never loaded.
  for (const auto& [first, last] : {std::pair{1, 100}, std::pair{2, 105}, std::pair{1000, 0}}) {
    SCOPED_TRACE(testing::Message() << first << ".." << last);
    DynRestriksjon t = first <= last ? table(first, last, 1, 1) : DynRestriksjon{};
    const DynRestriksjon before = t;
    testing::internal::CaptureStdout();
    EXPECT_EQ(KOPDYN(100, false, t), 1);
    flush_unit(6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n   Forutsetninger for modellering av revisjons-\n   planer holder ikke (KOPDYN).\n\n");
    EXPECT_EQ(t.Sisteuke, before.Sisteuke);
    EXPECT_EQ(t.Verdier, before.Verdier);
  }
}

TEST(RestrictionsTable, GrowingKeepsStoredValues) {
  DynRestriksjon t = table(1, 1, 1, 0);
  UtvidDynVerdier(t, 4);  // smaller: nothing
  EXPECT_EQ(t.AntVerdier, 8);
  // Growing from 8 to 12 values must keep the first 8 in place, so the last old one is still found
  // at index 7.
  UtvidDynVerdier(t, 12);
  EXPECT_EQ(t.AntVerdier, 12);
  ASSERT_EQ(t.Verdier.size(), 12u);
  EXPECT_EQ(t.Verdier[7], 100008.0f);
}

TEST(RestrictionsTable, DecimalRounding) {
  struct Case {
    float x;
    std::int32_t d;
    float truncated, nearest;
  };
  // The first helper's results fit adding 0.5 and cutting toward zero, the second's fit rounding
  // halves away from zero. They differ only below zero: -1.7 + 0.5 = -1.2 gives -1 against -2. A
  // negative number of decimals and a value too large for a 32-bit integer leave the number as it
  // is.
  const Case cases[] = {
      {2.345f, 2, 2.35f, 2.35f}, {-1.7f, 0, -1.0f, -2.0f}, {2.5f, 0, 3.0f, 3.0f},
      {-2.5f, 0, -2.0f, -3.0f}, {1.23456f, 6, 1.23456f, 1.23456f}, {1.5f, -1, 1.5f, 1.5f},
      {3.0e9f, 0, 3.0e9f, 3.0e9f}, {0.123456f, 5, 0.12346f, 0.12346f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " d=" << c.d);
    std::vector<float> a{c.x, 9.0f};
    std::vector<float> b{c.x, 9.0f};
    AvrundVerdier(1, a, c.d);
    AvrundVerdierNint(1, b, c.d);
    EXPECT_FLOAT_EQ(a[0], c.truncated);
    EXPECT_FLOAT_EQ(b[0], c.nearest);
    EXPECT_EQ(a[1], 9.0f);  // beyond n
  }
}

}  // namespace
}  // namespace vardolin
