// Tests of the area data file reader: the demo data set with its load
// periods and power profiles written, market-object fields per key, block 1
// load periods (replacement of the default, mismatch, hour sum), block 16
// partial loads (period cuts, 40 and 41 loads), block 3 ISO row weeks,
// block 18 wind parks, unknown block codes, the companion warning and
// missing or truncated files.
#include "area/enmd/area_file.hpp"

#include "area/enmd/area_series_fill.hpp"

#include "area/profiles/profile_archive.hpp"
#include "area/records/area_table.hpp"
#include "price/periods/load_period_files.hpp"
#include "price/periods/load_periods.hpp"
#include "util/calendar/calendar.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"

#include "../demo_area_text.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// A working folder of its own, a fresh calendar and a data set of `areas`
// areas set up by InitOmraader.
struct Fixture {
  // Declared first and so destroyed last: the folder outlives data and, since a destructor's body
  // runs before the members go, also the reset of the files in ~Fixture.
  TempDir dir{true};
  Omraadedata data;
  std::string out;
  explicit Fixture(std::int32_t areas = 1) {
    // The resets take no argument: they act on state outside the fixture that an earlier test in
    // the same process may have changed, so they must come before InitOmraader.
    reset_calendar();
    reset_files();
    reset_arkivnavn();
    reset_uketimer_switch();
    ::testing::internal::CaptureStdout();
    const int status = InitOmraader(areas, data);
    out = ::testing::internal::GetCapturedStdout();
    // EXPECT, not ASSERT, because the fatal macros cannot be used in a constructor. A failed
    // set-up marks the test as failed, but its body still runs.
    EXPECT_EQ(status, 0) << out;
  }
  ~Fixture() {
    reset_calendar();
    reset_files();
  }
  // Writes `text` to NAME.ENMD and reads it; the console output goes to out.
  int read(const std::string& text, std::string name = "TEST") {
    write_file(dir.file(name + ".ENMD"), text);
    ::testing::internal::CaptureStdout();
    // LesEnmd changes the name it is given, which is why read takes `name` by value and passes it
    // on as a variable.
    const int status = LesEnmd(name, "", data);
    out = ::testing::internal::GetCapturedStdout();
    // Kept after the call, so `file` holds the name as the reader left it: "DEMO" comes back as
    // "DEMO.ENMD".
    file = name;
    return status;
  }
  // Areas count from 1, as do the objects in objekt(), while the plain vectors inside the records
  // count from 0.
  Omraade& area(std::int32_t a = 1) { return data.omraade(a); }
  std::string file;
};

// The demo area file of the data-set guide.
const std::string kDemo = std::string(kDemoAreaHead) + R"(17 .t. /
'DEMO.pri' /
99 .t. /
)";

// A label padded to 38 characters and a number in four places, as the
// block-1 mismatch message writes them (after its leading blank).
std::string label_line(const std::string& label, int value) {
  // The label may have at most 38 characters and the number at most four: the differences are
  // unsigned and would wrap to a huge length. "Prisavsnitt nr:" has 15 characters and gets 23
  // blanks, and the value 2 gets 3 more.
  std::string n = std::to_string(value);
  return " " + label + std::string(38 - label.size(), ' ') + std::string(4 - n.size(), ' ') + n;
}

// Takes off trailing blanks only, for names held at a fixed width; a name of nothing but blanks
// becomes empty.
std::string trim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // Returns a copy, so the result does not depend on the record the view pointed into.
  return std::string(s);
}

TEST(AreaFile, DemoFileReads) {
  Fixture f;
  ASSERT_EQ(f.read(kDemo, "DEMO"), 0) << f.out;
  EXPECT_EQ(f.file, "DEMO.ENMD");
  const Omraade& a = f.area();
  EXPECT_EQ(a.Navn, "DEMO");
  EXPECT_EQ(a.Formatkode, 9);
  EXPECT_EQ(a.Aar, 2);
  EXPECT_EQ(a.Startaar, 1990);
  // The data set had no start year yet, so it takes that of the area.
  // CompanionWarningKeepsTheFirstStartYear covers a year set before.
  EXPECT_EQ(f.data.Startaar, 1990);
  // Two years of 52 weeks: 2 x 52 = 104, the end week used by the object tables in the text.
  EXPECT_EQ(a.Uker, 104);
  EXPECT_EQ(a.Prisserienavn, "DEMO.pri");
  // Only SPOT names a price series; SALG and RASJONERING carry their prices in rows of their own.
  EXPECT_EQ(a.AntallPrisserieObjekter, 1);
  EXPECT_FLOAT_EQ(a.Magasin->Magasinstorrelse, 5000.0F);
  EXPECT_FLOAT_EQ(a.Magasin->Stasjonsstorrelse, 800.0F);

  // The file's load period replaced the one-period default and was saved.
  const Prisavsnitt& def = *f.data.Definisjon;
  EXPECT_EQ(def.NPENM, 1);
  EXPECT_EQ(trim(def.NAVN(1)), "HELE UKA");
  // Read into a fresh object, so the values below can only come from the saved definition and not
  // from memory.
  Prisavsnitt back;
  ASSERT_EQ(LesPrisavsnitt(back), 0);
  EXPECT_EQ(back.NPENM, 1);
  EXPECT_EQ(back.NTIMEN(1), 168);
  // `back` is not const; as_const makes the call go through const access, as it does for `def`
  // above.
  EXPECT_EQ(trim(std::as_const(back).NAVN(1)), "HELE UKA");

  ASSERT_EQ(a.Objekter.Antall, 3);
  const Markedsobjekt& salg = a.Objekter.objekt(1);
  EXPECT_EQ(salg.KATNR, 1);
  EXPECT_EQ(salg.Navn, "SALG");
  // Format 9 gives a power factor (1.0) where format 1 gives a profile name. The reader stores a
  // profile made from the factor and names it PE_ plus the name of the object.
  EXPECT_EQ(salg.Profilnavn, "PE_SALG");
  EXPECT_FLOAT_EQ(salg.Prosent1, 100.0F);
  ASSERT_EQ(salg.Pris->Antall, 1);
  // A row holds its last week and a value, so the single row 104 25.0 covers weeks 1 to 104.
  EXPECT_EQ(salg.Pris->Sluttuker[0], 104);
  EXPECT_FLOAT_EQ(salg.Pris->Verdier[0], 25.0F);
  ASSERT_EQ(salg.Mengde->Antall, 1);
  EXPECT_FLOAT_EQ(salg.Mengde->Verdier[0], -400.0F);

  const Markedsobjekt& spot = a.Objekter.objekt(2);
  EXPECT_EQ(spot.KATNR, 6);
  EXPECT_EQ(spot.Prisrekkenavn, "DEMO.pri");
  EXPECT_FLOAT_EQ(spot.Parametre[0], 1.0F);
  EXPECT_FLOAT_EQ(spot.Parametre[1], 0.0F);
  // SPOT has two rows of -800.0 in the text: one goes to Uketabell and the other to Mengde, so
  // both tables must have a row.
  ASSERT_EQ(spot.Uketabell->Antall, 1);
  EXPECT_FLOAT_EQ(spot.Uketabell->Verdier[0], -800.0F);
  ASSERT_EQ(spot.Mengde->Antall, 1);
  EXPECT_FLOAT_EQ(spot.Mengde->Verdier[0], -800.0F);
  // Equal power factors share the first stored profile.
  EXPECT_EQ(spot.Profilnavn, "PE_SALG");

  const Markedsobjekt& rasj = a.Objekter.objekt(3);
  EXPECT_EQ(rasj.KATNR, 40);
  ASSERT_EQ(rasj.Pris->Antall, 1);
  EXPECT_FLOAT_EQ(rasj.Pris->Verdier[0], 3000.0F);
  // A category-40 object has a price row and no volume row. The table object still exists, with a
  // count of 0.
  EXPECT_EQ(rasj.Mengde->Antall, 0);

  // Weekly limits from the block-8 sizes: 800 MW over a week is 134.4 GWh.
  ASSERT_NE(a.RestriksjonerVisning, nullptr);
  const Ukerestriksjoner& r = *a.RestriksjonerVisning;
  // One entry more than there are weeks: index 0 stands before week 1 and index 104 is week 104.
  // Production belongs to the weeks themselves and has 104 entries, with week 1 at index 0.
  ASSERT_EQ(r.MaksMagasin.size(), 105U);
  EXPECT_FLOAT_EQ(r.MaksMagasin[0], 5000.0F);
  EXPECT_FLOAT_EQ(r.MaksMagasin[104], 5000.0F);
  ASSERT_EQ(r.MaksProduksjon.size(), 104U);
  EXPECT_NEAR(r.MaksProduksjon[0], 134.4F, 1e-3);
  EXPECT_NEAR(r.MaksProduksjon[103], 134.4F, 1e-3);
  // Block 8 gives only the two upper sizes, so the lower limit stays at zero.
  EXPECT_FLOAT_EQ(r.MinMagasin[50], 0.0F);

  // The power archive is on disk with the stored profile.
  Profilarkiv archive;
  ASSERT_EQ(LesProfilarkiv("EFFEKTPROFIL.ARCH", archive), 0);
  ASSERT_EQ(archive.AntallProfiler, 1);
  EXPECT_EQ(trim(archive.profil(1).Navn), "PE_SALG");
}

TEST(AreaFile, DifferentPowerFactorsStoreTwoProfiles) {
  std::string text = kDemo;
  // The header of the object is part of the search text because "1.0 /" alone occurs earlier in
  // the file. If the shared head changes and the text is no longer found, replace throws instead
  // of testing the unchanged file.
  const std::string spot_factor = "2 6 'SPOT' .f. /\n1.0 /";
  text.replace(text.find(spot_factor), spot_factor.size(), "2 6 'SPOT' .f. /\n0.8 /");
  Fixture f;
  ASSERT_EQ(f.read(text, "DEMO"), 0) << f.out;
  EXPECT_EQ(f.area().Objekter.objekt(2).Profilnavn, "PE_SPOT");
  Profilarkiv archive;
  ASSERT_EQ(LesProfilarkiv("EFFEKTPROFIL.ARCH", archive), 0);
  // SALG keeps 1.0 and SPOT now has 0.8, so the profile of SALG cannot be shared and a second one
  // is stored, in the order of the objects.
  ASSERT_EQ(archive.AntallProfiler, 2);
  EXPECT_EQ(trim(archive.profil(1).Navn), "PE_SALG");
  EXPECT_EQ(trim(archive.profil(2).Navn), "PE_SPOT");
}

// Header and block 1 of a format-1 file over one year (end week 52).
constexpr const char* kHead1 = "0 .t.\n1 0 0 0 0 0 0 0\n1 'KEYS'\n1 .t.\n1 2000\n1.0\n";

TEST(AreaFile, ObjectFieldsByKey) {
  const std::string text = std::string(kHead1) +
                           "4 .t.\n"
                           "1 3 'VARME' .f.\n'PROF3'\n95.0\n90.0\n1\n52 300.0\n52 -10.0\n"
                           "2 12 'FIL' .t.\n'PRIS.pri'\n1.0 2.0 3.0\n'ABCD'\n"
                           "3 20 'PRIS20' .f.\n52 77.0\n"
                           "0 0 /\n99 .t.\n";
  Fixture f;
  ASSERT_EQ(f.read(text), 0) << f.out;
  const Omraade& a = f.area();
  ASSERT_EQ(a.Objekter.Antall, 3);
  EXPECT_EQ(a.AntallObjekter, 3);
  const Markedsobjekt& k3 = a.Objekter.objekt(1);
  EXPECT_EQ(k3.Profilnavn, "PROF3");
  EXPECT_FLOAT_EQ(k3.Prosent1, 95.0F);
  EXPECT_FLOAT_EQ(k3.Prosent2, 90.0F);
  // Worked out from the second percentage: 1 - 90 / 100 = 0.1.
  EXPECT_NEAR(k3.Komplement, 0.1F, 1e-6);
  EXPECT_FLOAT_EQ(k3.Pris->Verdier[0], 300.0F);
  EXPECT_FLOAT_EQ(k3.Mengde->Verdier[0], -10.0F);

  const Markedsobjekt& k12 = a.Objekter.objekt(2);
  EXPECT_EQ(k12.Prisrekkenavn, "PRIS.pri");
  EXPECT_FLOAT_EQ(k12.Parametre[2], 3.0F);
  EXPECT_EQ(k12.Vannkode, "ABCD");
  // Key 12 takes its prices from the named series and has no rows in the file, so both tables
  // exist but are empty.
  EXPECT_EQ(k12.Mengde->Antall, 0);
  EXPECT_EQ(k12.Pris->Antall, 0);
  // Key 12 counts as a price-series object just as key 6 does in the demo file.
  EXPECT_EQ(a.AntallPrisserieObjekter, 1);

  const Markedsobjekt& k20 = a.Objekter.objekt(3);
  ASSERT_EQ(k20.Pris->Antall, 1);
  EXPECT_FLOAT_EQ(k20.Pris->Verdier[0], 77.0F);
  // The key-12 object carried the flag, so key-20 objects are flagged too.
  EXPECT_TRUE(a.ObjektMarkert);
  EXPECT_TRUE(k20.Markert);
}

TEST(AreaFile, FiftyOneObjectsGrowTheList) {
  std::string text = std::string(kHead1) + "4 .t.\n";
  // Key 20 needs only a header and one price row, which keeps the 51 objects short.
  for (int i = 1; i <= 51; ++i) text += std::to_string(i) + " 20 'P" + std::to_string(i) + "' .f.\n52 1.0\n";
  text += "0 0 /\n99 .t.\n";
  Fixture f;
  ASSERT_EQ(f.read(text), 0) << f.out;
  EXPECT_EQ(f.area().Objekter.Antall, 51);
  // Antall counts the objects in use and Kapasitet the places set aside, so loops must go by
  // Antall: places 52 to 100 hold no object that was read.
  EXPECT_EQ(f.area().Objekter.Kapasitet, 100);
  EXPECT_EQ(f.area().Objekter.objekt(51).Navn, "P51");
}

// Header and block 1 of a format-9 file with the given hours.
std::string format9(const std::string& number, const std::string& hours, int periods) {
  std::string names;
  for (int p = 1; p <= periods; ++p) names += " 'P" + std::to_string(p) + "'";
  return "0 .t.\n9 0 0 0 0 0 0 0\n" + number + " 'OMR'\n1 .t.\n1 2000\n1.0\n" + std::to_string(periods) + "\n" +
         hours + "\n" + names + "\n";
}

TEST(AreaFile, BlockOneReplacesTheDefaultLoadPeriods) {
  Fixture f;
  // The hours must fill the week: 60 + 60 + 48 = 168.
  ASSERT_EQ(f.read(format9("1", "60 60 48", 3) + "99 .t.\n"), 0) << f.out;
  const Prisavsnitt& def = *f.data.Definisjon;
  ASSERT_EQ(def.NPENM, 3);
  // Monday 1 to Wednesday 12, Wednesday 13 to Friday 24, the weekend.
  EXPECT_EQ(def.TIMDOGN(1, 1), 1);
  // The arguments are the hour of the day and the day. Hours are dealt out in order from Monday:
  // (3 - 1) x 24 + 12 = 60 is the last hour of period 1, the next hour opens period 2, and hour
  // 120, the end of Friday, closes it.
  EXPECT_EQ(def.TIMDOGN(12, 3), 1);
  EXPECT_EQ(def.TIMDOGN(13, 3), 2);
  EXPECT_EQ(def.TIMDOGN(24, 5), 2);
  EXPECT_EQ(def.TIMDOGN(1, 6), 3);
  EXPECT_EQ(def.TIMDOGN(24, 7), 3);
  Prisavsnitt back;
  ASSERT_EQ(LesPrisavsnitt(back), 0);
  ASSERT_EQ(back.NPENM, 3);
  EXPECT_EQ(back.NTIMEN(1), 60);
  EXPECT_EQ(back.NTIMEN(2), 60);
  EXPECT_EQ(back.NTIMEN(3), 48);
  // Checks that the hour-by-hour table survives the saving too, not only the hour sums.
  EXPECT_EQ(back.TIMDOGN(12, 3), 1);
  EXPECT_EQ(back.TIMDOGN(13, 3), 2);
  EXPECT_EQ(f.area().AntallLastperioder, 3);
  ASSERT_EQ(f.area().TimerPerLastperiode.size(), 3U);
  EXPECT_EQ(f.area().TimerPerLastperiode[2], 48);
}

TEST(AreaFile, SecondAreaWithOtherHoursIsRefused) {
  // Two places, so that area number 2 is accepted and the reading gets as far as comparing the
  // hours.
  Fixture f(2);
  // Both areas sum to 168, so only the comparison can refuse the second. Period 1 agrees (60 and
  // 60) and period 2 does not (48 against 60), which is the period the message names.
  const std::string text = format9("1", "60 60 48", 3) + format9("2", "60 48 60", 3) + "99 .t.\n";
  EXPECT_EQ(f.read(text), 1);
  EXPECT_NE(f.out.find(label_line("Prisavsnitt nr:", 2)), std::string::npos) << f.out;
  EXPECT_NE(f.out.find(label_line("Antall timer denne ENMD-fil:", 48)), std::string::npos) << f.out;
  EXPECT_NE(f.out.find(label_line("Antall timer forutgaaende ENMD-filer:", 60)), std::string::npos) << f.out;
}

TEST(AreaFile, HoursNotSummingTo168AreRefused) {
  Fixture f;
  // 60 + 60 + 47 = 167, one hour short. The sum is checked before the definition is replaced, so a
  // refused file leaves the data set with its one default period.
  EXPECT_EQ(f.read(format9("1", "60 60 47", 3) + "99 .t.\n"), 1);
  EXPECT_NE(f.out.find("Datagruppe Generell, prisavsnitt"), std::string::npos) << f.out;
  EXPECT_EQ(f.data.Definisjon->NPENM, 1);  // the default stays
}

// Block 16 cases over one year of 52 weeks.
struct PartialCase {
  const char* what;
  const char* periods;  // count line and period lines
  // Periods kept after the cuts, which can be fewer than the count line in `periods` announces.
  std::int32_t count;
  std::vector<std::array<std::int32_t, 3>> weeks;  // first, effective first, last
  bool warning;
};

TEST(AreaFile, PartialLoadPeriods) {
  // The data ends at week 52. Period 40-60 starts inside it and is cut to 40-52 without a warning.
  // Period 60-70 starts beyond it and is dropped with a warning, together with 30-40 behind it,
  // although that one would fit. Period 50-5 starts after its own end, so its effective first week
  // is 50 - 52 = -2 and it runs unbroken from -2 to 5.
  const std::vector<PartialCase> cases = {
      {"last week lowered", "2\n10 20 1.0 2.0\n40 60 3.0 4.0\n", 2, {{10, 10, 20}, {40, 40, 52}}, false},
      {"period beyond the data dropped with the later ones", "3\n10 20 1.0 2.0\n60 70 3.0 4.0\n30 40 5.0 6.0\n", 1,
       {{10, 10, 20}}, true},
      {"period over the turn of the year", "1\n50 5 1.0 2.0\n", 1, {{50, -2, 5}}, false},
  };
  for (const PartialCase& c : cases) {
    // The cases share their checks, so the label tells which one failed.
    SCOPED_TRACE(c.what);
    const std::string text = std::string(kHead1) + "16 .t.\n1 1 'LAST' .f.\n'EPROF'\n" + c.periods +
                             "'UKEPROF'\n0\n0\n99 0 'SLUTT' .f.\n17 .t.\n'PRIS.pri'\n99 .t.\n";
    Fixture f;
    ASSERT_EQ(f.read(text), 0) << f.out;
    const Omraade& a = f.area();
    ASSERT_EQ(a.AntallDellaster, 1);
    const Dellast& d = a.Dellaster[0];
    EXPECT_EQ(d.Effektprofilnavn, "EPROF");
    EXPECT_EQ(d.Ukeprofilnavn, "UKEPROF");
    // Must hold before the loop below, which uses the expected weeks as indexes into Perioder.
    ASSERT_EQ(d.AntallPerioder, c.count);
    for (std::size_t i = 0; i < c.weeks.size(); ++i) {
      EXPECT_EQ(d.Perioder[i].Startuke, c.weeks[i][0]);
      EXPECT_EQ(d.Perioder[i].Omslagsuke, c.weeks[i][1]);
      EXPECT_EQ(d.Perioder[i].Sluttuke, c.weeks[i][2]);
    }
    // Comparing the two truth values also fails the test when a warning turns up that was not
    // expected.
    EXPECT_EQ(f.out.find("Warning: data in TEST.ENMD exceeds data period.") != std::string::npos, c.warning) << f.out;
    // Block 17 comes after the loads, so the name arrives only if block 16 took exactly its own
    // lines, those of the dropped periods included.
    EXPECT_EQ(a.Prisserienavn, "PRIS.pri");
  }
}

TEST(AreaFile, FortyPartialLoadsKeepTheLaterBlocks) {
  // The largest number of loads that is accepted, and one more.
  for (const int loads : {40, 41}) {
    SCOPED_TRACE(loads);
    std::string text = std::string(kHead1) + "16 .t.\n";
    // A load of kind 7 is a single header line here, with no lines to follow.
    for (int i = 1; i <= loads; ++i) text += std::to_string(i) + " 7 'D" + std::to_string(i) + "' .f.\n";
    text += "99 0 'SLUTT' .f.\n17 .t.\n'PRIS.pri'\n99 .t.\n";
    Fixture f;
    const int status = f.read(text);
    if (loads == 40) {
      ASSERT_EQ(status, 0) << f.out;
      EXPECT_EQ(f.area().AntallDellaster, 40);
      EXPECT_EQ(f.area().Dellaster[39].Navn, "D40");
      EXPECT_EQ(f.area().Prisserienavn, "PRIS.pri");
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_NE(f.out.find("Datagruppe Dellaster"), std::string::npos) << f.out;
    }
  }
}

TEST(AreaFile, WaterValueRowsMovePastWeek53) {
  for (const bool iso : {false, true}) {
    SCOPED_TRACE(iso);
    Fixture f;
    // Must follow the Fixture, whose constructor resets the calendar.
    set_iso_calendar(iso);
    // 2020 has an ISO week 53: running week 53 of the calendar.
    const std::string text = "0 .t.\n1 0 0 0 0 0 0 0\n1 'VV'\n1 .t.\n2 2020\n1.0\n3 .t.\n5 60\n40 400 0.5\n"
                             ".f. 2 2\n10 1.0 2.0\n60 3.0 4.0\n99 .t.\n";
    ASSERT_EQ(f.read(text), 0) << f.out;
    const Vannverdipost& vv = *f.area().Vannverdier;
    EXPECT_EQ(vv.Grense1, 40);
    EXPECT_EQ(vv.Grense2, 400);
    ASSERT_EQ(vv.Vekter->Uker.size(), 2U);
    EXPECT_EQ(vv.Vekter->Uker[0], 10);
    // The file counts 52 weeks to a year. With the ISO calendar the extra week takes running week
    // 53, so rows after week 52 move up by one: 60 becomes 61, while week 10 stays. Without it
    // nothing moves.
    EXPECT_EQ(vv.Vekter->Uker[1], iso ? 61 : 60);
    // The week as written in the file is kept beside the moved one.
    EXPECT_EQ(vv.Vekter->UkerLest[1], 60);
    // Two rows of two weights lie in one vector; index 3 is the last, the second weight of week
    // 60.
    EXPECT_FLOAT_EQ(vv.Vekter->Vekter[3], 4.0F);
    EXPECT_EQ(f.data.VannverdiStartuke, 5);
    // The first and last week of the water values stay as the file gives them, also under the ISO
    // calendar.
    EXPECT_EQ(f.data.VannverdiSluttuke, 60);
  }
}

TEST(AreaFile, WindParks) {
  Fixture f;
  std::string parks;
  for (int i = 1; i <= 11; ++i) parks += "'PARK" + std::to_string(i) + "' " + std::to_string(i) + ".0\n52 0.5\n";
  // The list of parks has no count and ends at a name: '#Slutt' here and 'END' further down are
  // both taken as the end, and their numbers are read but make no park.
  ASSERT_EQ(f.read(std::string(kHead1) + "18 .t.\n'#Slutt' 0.0\n99 .t.\n"), 0) << f.out;
  EXPECT_EQ(f.area().Serier->AntallVindparker, 0);
  // The block itself sets the flags, so "given" does not mean that there is a park; the count
  // tells that.
  EXPECT_TRUE(f.area().Serier->VindGitt);
  EXPECT_TRUE(f.area().EnergiserierGitt);

  Fixture g;
  ASSERT_EQ(g.read(std::string(kHead1) + "18 .t.\n" + parks + "'END' 999.9\n99 .t.\n"), 0) << g.out;
  const Energiserier& s = *g.area().Serier;
  EXPECT_EQ(s.AntallVindparker, 11);
  // The list holds 20 places for 11 parks. Only the first AntallVindparker of them are filled.
  EXPECT_EQ(s.Vindparker.size(), 20U);
  EXPECT_EQ(s.Vindparker[10].Navn, "PARK11");
  EXPECT_FLOAT_EQ(s.Vindparker[10].Verdi, 11.0F);
  ASSERT_EQ(s.Vindparker[10].Uketabell->Antall, 1);
  EXPECT_FLOAT_EQ(s.Vindparker[10].Uketabell->Verdier[0], 0.5F);
}

TEST(AreaFile, UnknownBlockCodes) {
  // Numbers with no block behind them: unused ones between valid codes, one far above them and a
  // negative one.
  for (const char* code : {"9", "11", "200", "-1"}) {
    SCOPED_TRACE(code);
    Fixture f;
    EXPECT_EQ(f.read(std::string(kHead1) + code + " .t.\n99 .t.\n"), 1);
    std::string expected = "Datagruppe nr.";
    const std::string c = code;
    // The code stands right-aligned in three places: 9 gets two blanks, -1 gets one and 200 none.
    expected += std::string(3 - c.size(), ' ') + c + " eksisterer ikke.";
    EXPECT_NE(f.out.find(expected), std::string::npos) << f.out;
  }
}

TEST(AreaFile, CompanionWarningKeepsTheFirstStartYear) {
  struct Case {
    std::int32_t number;
    bool warning;
  };
  for (const Case c : {Case{2, true}, Case{1, false}}) {
    SCOPED_TRACE(c.number);
    Fixture f(2);
    // Stands for an area read earlier that has already fixed the start year of the data set.
    f.data.Startaar = 1990;
    const std::string text = "0 .t.\n1 0 0 0 0 0 0 0\n" + std::to_string(c.number) + " 'B'\n1 .t.\n1 1995\n1.0\n99 .t.\n";
    // The differing year is only warned about, so the reading still succeeds.
    ASSERT_EQ(f.read(text), 0) << f.out;
    EXPECT_EQ(f.data.Startaar, 1990);
    // The warning compares area 1 with the area in the file. A file for area 1 itself stays
    // silent, although 1995 differs from 1990 there as well.
    EXPECT_EQ(f.out.find(" WARNING: Inconsistent data period start year\n   Between area number   1 and  2\n") !=
                  std::string::npos,
              c.warning)
        << f.out;
  }
  // Nothing set before: the file's values stay, no warning.
  Fixture g(2);
  ASSERT_EQ(g.read("0 .t.\n1 0 0 0 0 0 0 0\n2 'B'\n1 .t.\n1 1995\n1.0\n99 .t.\n"), 0) << g.out;
  EXPECT_EQ(g.data.Startaar, 1995);
  EXPECT_EQ(g.out.find("WARNING"), std::string::npos);
}

TEST(AreaFile, AreaNumberAboveTheTable) {
  Fixture f(2);
  // The table has two places and the file asks for number 3. The reading ends at the number
  // itself, before the missing block 1 could be reported.
  EXPECT_EQ(f.read("0 .t.\n1 0 0 0 0 0 0 0\n3 'C'\n99 .t.\n"), 1);
  EXPECT_NE(f.out.find(" Program error in LESENMDAT\n IVERK greater than NVERK"), std::string::npos) << f.out;
}

TEST(AreaFile, MissingOrTruncatedFiles) {
  {
    Fixture f;
    std::string name = "NONE";
    ::testing::internal::CaptureStdout();
    // Called directly, because read would first write the file that has to be missing here.
    EXPECT_EQ(LesEnmd(name, "", f.data), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("NONE.ENMD"), std::string::npos) << out;
  }
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  // Each text breaks off or goes wrong at one spot, and the message must name the group being read
  // there. The two cuts in block 4 differ by one line: with 100.0 present the efficiency is read
  // and the failure moves on to the price mode.
  const std::vector<Case> cases = {
      {"no end block", std::string(kHead1), "Feil ved lesing av ENMD-fil"},
      {"cut inside block 4", std::string(kHead1) + "4 .t.\n1 1 'SALG' .f.\n'PROF'\n",
       "Datagruppe Preferanse, Virkningsgrad"},
      {"cut in a price-mode line", std::string(kHead1) + "4 .t.\n1 1 'SALG' .f.\n'PROF'\n100.0\n",
       "Datagruppe Preferanse, prismodus"},
      {"bad block-17 line", std::string(kHead1) + "17 .t.\n", "Datagruppe Prisrekke"},
      {"no block 1, so no calendar", "0 .t.\n1 0 0 0 0 0 0 0\n1 'A'\n99 .t.\n", "Datagruppe nr.  1 mangler."},
      {"data block before any header", "1 .t.\n1 2000\n1.0\n99 .t.\n", "Datagruppe nr. 0"},
      {"bad partial-load price mode", std::string(kHead1) + "16 .t.\n1 6 'D' .f.\n0\nx\n", "tallet 333"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    EXPECT_EQ(f.read(c.text), 1);
    EXPECT_NE(f.out.find(c.message), std::string::npos) << f.out;
    // Whatever group fails, the message also gives the file name with its ending.
    EXPECT_NE(f.out.find("Filnavn : TEST.ENMD"), std::string::npos) << f.out;
    // The unit of the area file was closed.
    EXPECT_EQ(unit_of_file(os_path(f.dir.file("TEST.ENMD"))), 0);
  }
}

TEST(AreaFile, ObjectLinesByFormatCode) {
  // A key-1 object: format 92 adds the local costs and the minimum
  // production line, 93 also the scaling flag before the efficiency.
  struct Case {
    const char* format;
    // The lines of the object after its header, up to and including its price and volume rows.
    const char* lines;
    float efficiency;
    float costs;
    // The first number of the minimum-production line: 2.0 of 2.0 3.0 .t.; zero for a format
    // without that line.
    float minimum;
    bool scaling;
  };
  const std::vector<Case> cases = {
      {"1", "'PROF'\n95.0\n1\n52 10.0\n52 -1.0\n", 95.0F, 0.0F, 0.0F, false},
      {"92", "'PROF'\n95.0\n7.5\n2.0 3.0 .t.\n1\n52 10.0\n52 -1.0\n", 95.0F, 7.5F, 2.0F, false},
      {"93", "'PROF'\n.t.\n95.0\n7.5\n2.0 3.0 .t.\n1\n52 10.0\n52 -1.0\n", 95.0F, 7.5F, 2.0F, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string text = std::string("0 .t.\n") + c.format + " 0 0 0 0 0 0 0\n1 'F'\n1 .t.\n1 2000\n1.0\n" +
                             "4 .t.\n1 1 'OBJ' .f.\n" + c.lines + "0 0 /\n99 .t.\n";
    Fixture f;
    ASSERT_EQ(f.read(text), 0) << f.out;
    const Markedsobjekt& o = f.area().Objekter.objekt(1);
    EXPECT_EQ(o.Profilnavn, "PROF");
    EXPECT_FLOAT_EQ(o.Prosent1, c.efficiency);
    EXPECT_FLOAT_EQ(o.Tilleggskostnad, c.costs);
    EXPECT_FLOAT_EQ(o.Reell1, c.minimum);
    EXPECT_EQ(o.Bryter2, c.scaling);
    // Price and volume come after the extra lines, so they are right only if the reader took
    // exactly the lines that belong to the format.
    EXPECT_FLOAT_EQ(o.Pris->Verdier[0], 10.0F);
    EXPECT_FLOAT_EQ(o.Mengde->Verdier[0], -1.0F);
  }
}

TEST(AreaFile, MinimumProductionLineFailureIsOneMessage) {
  // The group's name of the minimum-production line takes two lines of one
  // message, before the file name.
  const std::string text = std::string("0 .t.\n92 0 0 0 0 0 0 0\n1 'F'\n1 .t.\n1 2000\n1.0\n") +
                           "4 .t.\n1 1 'OBJ' .f.\n'PROF'\n95.0\n7.5\nx y z\n";
  Fixture f;
  EXPECT_EQ(f.read(text), 1);
  EXPECT_NE(f.out.find(" Datagruppe Preferanse, Minimumsproduksjon,\n Startkostnad of Reservekrav.\n Filnavn : TEST.ENMD"),
            std::string::npos)
      << f.out;
  // Guards against the second line of the group's name being written as a message of its own after
  // the closing words.
  EXPECT_EQ(f.out.find("Lesingen avsluttes.\n\n\n Startkostnad"), std::string::npos) << f.out;
}

TEST(AreaFile, EmptyObjectBlockUnnumberedAreaAndKindSixLoad) {
  Fixture f;
  const std::string text = "0 .t.\n1 0 0 0 0 0 0 0\n0 'ingen nummer'\n1 .t.\n1 2000\n1.0\n4 .t.\n0 0 'X' .f.\n"
                           "16 .t.\n1 6 'TEMP' .f.\n0\n2\n3\n1.0 2.0 3.0\n4.0 5.0 6.0\n99 0 'S' .f.\n99 .t.\n";
  ASSERT_EQ(f.read(text), 0) << f.out;
  const Omraade& a = f.area();
  // The name was written in small letters: area names are stored in capitals.
  EXPECT_EQ(a.Navn, "INGEN NUMMER");
  EXPECT_FALSE(a.Nummerert);
  // An area with number 0 is still given a place, the first one, and becomes the current area.
  EXPECT_EQ(f.data.AntallOmraader, 1);
  EXPECT_EQ(f.data.GjeldendeOmraade, 1);
  EXPECT_EQ(a.Objekter.Antall, 0);
  ASSERT_EQ(a.AntallDellaster, 1);
  const Dellast& d = a.Dellaster[0];
  EXPECT_EQ(d.AntallPerioder, 0);
  EXPECT_EQ(d.AntallTillegg, 0);
  // Of the lines after the header, the 2 is the price mode and brings a curve: the 3 is its number
  // of points, followed by three prices and three percentages. The ASSERT stops the test before
  // Kurve is used if no curve was read.
  ASSERT_TRUE(d.Prisavhengig);
  ASSERT_EQ(d.Kurve->Antall, 3);
  EXPECT_FLOAT_EQ(d.Kurve->Priser[2], 3.0F);
  EXPECT_FLOAT_EQ(d.Kurve->Prosenter[0], 4.0F);
}

TEST(AreaFile, SeriesSetFilledFromTheEnergyBlocks) {
  Fixture f;
  const std::string text = std::string(kHead1) + "5 .t.\n'REG.TILS'\n20 0.9\n52 1.1\n7 .t.\n'UREG.TILS'\n52 1.0\n" +
                           "18 .t.\n'VIND1' 40.0\n52 0.5\n'VIND2' 60.0\n30 0.7\n52 0.8\n'#Slutt' 0.0\n99 .t.\n";
  ASSERT_EQ(f.read(text), 0) << f.out;
  Omraadeserier set;
  FyllOmraadeserier(f.area(), 3, set);
  // Block 5 fills inflow slot 1 and block 7 slot 2. No block in this text fills slot 3.
  EXPECT_TRUE(set.har_tilsig(1));
  EXPECT_TRUE(set.har_tilsig(2));
  EXPECT_FALSE(set.har_tilsig(3));
  EXPECT_EQ(set.tilsig(1).Filnavn, "REG.TILS");
  // Rows carry their end week: the factor is 0.9 through week 20 and 1.1 from week 21 to 52.
  ASSERT_EQ(set.tilsig(1).Faktortabell.Antall, 2);
  EXPECT_EQ(set.tilsig(1).Faktortabell.Sluttuke[0], 20);
  EXPECT_FLOAT_EQ(set.tilsig(1).Faktortabell.Faktor[1], 1.1F);
  EXPECT_EQ(set.tilsig(2).Filnavn, "UREG.TILS");
  EXPECT_TRUE(set.HarParker);
  ASSERT_EQ(set.AntParker, 2);
  EXPECT_EQ(set.Parkliste[1].Filnavn, "VIND2");
  // The number after the park's name is taken over as it stands, 60.0, and not turned into a
  // fraction.
  EXPECT_FLOAT_EQ(set.Parkliste[1].Andel, 60.0F);
  ASSERT_EQ(set.Parkliste[1].Faktortabell.Antall, 2);
  EXPECT_FLOAT_EQ(set.Parkliste[1].Faktortabell.Faktor[0], 0.7F);
  EXPECT_EQ(set.AntUkerSerie, 52);
  EXPECT_EQ(set.AntAarSerie, 4);
  EXPECT_EQ(set.GyldigFraUke, 0);
  EXPECT_EQ(set.GyldigTilUke, 52);
}

TEST(AreaFile, WeeklyRestrictionsCutWeeksBeyondTheCalendar) {
  // Built by hand and not read from a file, so the test needs no Fixture, but it must create the
  // reservoir record and its set of tables itself.
  Omraade area;
  area.Magasin = std::make_unique<Magasinpost>();
  area.Magasin->Ukegrenser = lag_uketabellsett();
  for (int k = 1; k <= 4; ++k) {
    // A reference to the slot in the set, so the assignment on the next line puts the new table in
    // place.
    auto& t = area.Magasin->Ukegrenser->tabell(k);
    t = std::make_unique<Ukeverditabell>();
    t->Antall = 2;
    t->Sluttuker = {2, 9};  // week 9 lies beyond the 4 weeks
    // The first value, 10 x k, tells the four tables apart: 10, 20, 30 and 40.
    t->Verdier = {10.0F * static_cast<float>(k), 40.0F};
  }
  LagUkerestriksjoner(4, area);
  const Ukerestriksjoner& r = *area.RestriksjonerVisning;
  ASSERT_EQ(r.MaksMagasin.size(), 5U);
  // Weeks 1-2 take 10, then equal steps to 40 at week 4 (cut from 9).
  EXPECT_FLOAT_EQ(r.MaksMagasin[0], 10.0F);
  EXPECT_FLOAT_EQ(r.MaksMagasin[2], 10.0F);
  // Week 3 lies halfway between the rows: 10 + (40 - 10) / (4 - 2) = 25. If the last row stayed at
  // week 9, the step would be 30 / 7 and week 4 would not reach 40.
  EXPECT_FLOAT_EQ(r.MaksMagasin[3], 25.0F);
  EXPECT_FLOAT_EQ(r.MaksMagasin[4], 40.0F);
  ASSERT_EQ(r.MinProduksjon.size(), 4U);
  // Comes from table 4, whose rows are both 40 (10 x 4 and 40.0), so these two lines show which
  // table is used, not how values run between rows.
  EXPECT_FLOAT_EQ(r.MinProduksjon[0], 40.0F);
  EXPECT_FLOAT_EQ(r.MinProduksjon[3], 40.0F);
}

}  // namespace
}  // namespace vardolin::test
