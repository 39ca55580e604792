// Tests of the area table and the archive names: the first call with 0 or
// a negative count, repeated calls with the same, fewer and more areas,
// the defaults of the sub-records, the hours of the load periods, the path
// settings (a file name, a directory, a long setting, a second rewrite),
// and profile or fuel archives that cannot be read.
#include "area/records/area_table.hpp"
#include "area/profiles/profile_archive.hpp"
#include "support/stdout_capture.hpp"

#include "config/environment/environment.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// Every test works in its own empty folder (no archives: they read as
// empty) with the default path settings and bare archive names.
class AreaTable : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Miljostier;
    Miljostier.KWO_BRENSEL_PATH = ".";
    Miljostier.KWO_LASTPROFIL_PATH = ".";
    Miljostier.KWO_TEMPPROFIL_PATH = ".";
    Miljostier.KWO_EFFEKTPROFIL_PATH = ".";
    reset_arkivnavn();
  }
  void TearDown() override {
    Miljostier = saved_;
    reset_arkivnavn();
  }
  TempDir dir_{true};
  MiljostierRecord saved_;
};

TEST_F(AreaTable, FirstCallCreatesTheAreasAndTheDefaultSubRecords) {
  Omraadedata data;
  ASSERT_EQ(InitOmraader(2, data), 0);
  EXPECT_EQ(data.AntallOmraader, 2);
  ASSERT_EQ(data.Omraader.size(), 2U);
  ASSERT_EQ(data.Omraadenavn.size(), 2U);
  EXPECT_EQ(data.Omraadenavn[1], "");
  const Omraade& a = data.omraade(2);
  EXPECT_EQ(a.Heltall73, 73);
  EXPECT_EQ(a.Heltall100, 100);
  EXPECT_EQ(a.Heltall900, 900);
  EXPECT_EQ(a.Heltall400, 400);
  EXPECT_FALSE(a.Magasin || a.Serier || a.Vannverdier || a.Restriksjoner);
  EXPECT_EQ(a.Objekter.Kapasitet, 0);
  EXPECT_TRUE(a.Dellaster.empty());
  ASSERT_TRUE(data.Definisjon);
  EXPECT_EQ(data.Definisjon->NPENM, 0);
  ASSERT_TRUE(data.Dellastparam);
  EXPECT_EQ(data.Dellastparam->Heltall, 59);
  EXPECT_FLOAT_EQ(data.Dellastparam->Reell1, 1.0F);
  EXPECT_FLOAT_EQ(data.Dellastparam->Reell2, 0.5F);
  ASSERT_TRUE(data.Objektkoder);
  const std::array<std::int32_t, 17> koder{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 30, 40};
  EXPECT_EQ(data.Objektkoder->Koder, koder);
  ASSERT_TRUE(data.Profiler && data.Profiler->Lastarkiv && data.Profiler->Effektarkiv);
  ASSERT_TRUE(data.Brensel);
  EXPECT_EQ(data.Lastprofilnavn, "LASTPROFIL.ARCH");
  EXPECT_EQ(data.Temperaturhodenavn, "TEMPPROFIL_HODE.ARCH");
  EXPECT_EQ(data.Effektprofilnavn, "EFFEKTPROFIL.ARCH");
  EXPECT_EQ(data.Brenselarkivnavn, "BRENSEL.ARCH");
  EXPECT_EQ(arkivnavn().Temperaturprognose, "TEMPFOR.ARCH");
  // Without load periods: nothing given, nothing filled.
  EXPECT_FALSE(data.AntallGitt);
  EXPECT_FALSE(data.TimerFylt);
  EXPECT_FALSE(data.FlereLastperioder);
  // The further file names keep their defaults.
  EXPECT_EQ(data.Prisavsnittfil, "PRISAVSNITT.DATA");
  EXPECT_EQ(data.Restfil, "(omradenavn).REST");
}

TEST_F(AreaTable, ZeroOrNegativeAreasGiveEmptyTables) {
  for (std::int32_t n : {0, -3}) {
    Omraadedata data;
    ASSERT_EQ(InitOmraader(n, data), 0) << n;
    EXPECT_TRUE(data.HarOmraadetabell);
    EXPECT_EQ(data.AntallOmraader, n);
    EXPECT_TRUE(data.Omraader.empty());
    EXPECT_TRUE(data.Omraadenavn.empty());
  }
}

// Repeated calls: (first count, second count, second status, count after,
// whether the two-line message is written).
struct RepeatCase {
  std::int32_t forste;
  std::int32_t andre;
  int status;
  std::int32_t etter;
};

class AreaTableRepeat : public AreaTable, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(AreaTableRepeat, LaterCallsMayOnlyLowerTheCount) {
  const RepeatCase& c = GetParam();
  Omraadedata data;
  ASSERT_EQ(InitOmraader(c.forste, data, 1), 0);
  data.omraade(1).Navn = "NORD";
  data.omraade(1).Magasin = std::make_unique<Magasinpost>();
  data.Omraadenavn[0] = "nord.ENMD";
  auto* definisjon = data.Definisjon.get();
  int status = -1;
  const std::string out = stdout_of([&] { status = InitOmraader(c.andre, data); });
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(data.AntallOmraader, c.etter);
  // The table keeps its places and records; the sub-records are kept.
  EXPECT_EQ(data.Omraader.size(), static_cast<std::size_t>(c.forste));
  EXPECT_EQ(data.omraade(1).Navn, "NORD");
  EXPECT_TRUE(data.omraade(1).Magasin);
  EXPECT_EQ(data.Omraadenavn[0], "nord.ENMD");
  EXPECT_EQ(data.Definisjon.get(), definisjon);
  if (c.status == 1) {
    EXPECT_EQ(out, " \n Cannot increase the number of areas.\n Start the program again to do this.\n \n");
    // Nothing else changed: the load periods of the first call stay.
    EXPECT_TRUE(data.AntallGitt);
    EXPECT_TRUE(data.TimerFylt);
  } else {
    EXPECT_EQ(out, "");
    // The load-period fields follow the second call (no count given).
    EXPECT_FALSE(data.AntallGitt);
    EXPECT_FALSE(data.TimerFylt);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, AreaTableRepeat,
                         ::testing::Values(RepeatCase{3, 3, 0, 3}, RepeatCase{3, 1, 0, 1},
                                           RepeatCase{2, 3, 1, 2}, RepeatCase{1, 0, 0, 0}));

TEST_F(AreaTable, GoingBackUpAfterLoweringIsRefused) {
  Omraadedata data;
  ASSERT_EQ(InitOmraader(3, data), 0);
  ASSERT_EQ(InitOmraader(2, data), 0);
  int status = 0;
  const std::string out = stdout_of([&] { status = InitOmraader(3, data); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(data.AntallOmraader, 2);
  EXPECT_EQ(data.Omraader.size(), 3U);
  EXPECT_NE(out.find(" Cannot increase the number of areas.\n"), std::string::npos);
}

struct HoursCase {
  std::optional<std::int32_t> perioder;
  std::vector<std::int32_t> timer;
  bool gi_timer;
  bool gitt;
  bool flere;
  bool fylt;
  std::vector<std::int32_t> forventet;
};

class AreaTableHours : public AreaTable, public ::testing::WithParamInterface<HoursCase> {};

TEST_P(AreaTableHours, LoadPeriodsAreRecordedAsGiven) {
  const HoursCase& c = GetParam();
  Omraadedata data;
  std::optional<std::span<const std::int32_t>> timer;
  if (c.gi_timer) timer = std::span<const std::int32_t>(c.timer);
  ASSERT_EQ(InitOmraader(1, data, c.perioder, timer), 0);
  EXPECT_EQ(data.AntallGitt, c.gitt);
  EXPECT_EQ(data.FlereLastperioder, c.flere);
  EXPECT_EQ(data.TimerFylt, c.fylt);
  if (c.perioder) {
    EXPECT_EQ(data.AntallLastperioder, *c.perioder);
  }
  EXPECT_EQ(std::vector<std::int32_t>(data.TimerPerLastperiode.begin(), data.TimerPerLastperiode.end()),
            c.forventet);
}

INSTANTIATE_TEST_SUITE_P(
    Periods, AreaTableHours,
    ::testing::Values(
        HoursCase{1, {}, false, true, false, true, {168}},
        HoursCase{0, {}, false, true, false, true, {168}},
        HoursCase{1, {100}, true, true, false, true, {168}},  // one period: always the whole week
        HoursCase{3, {60, 60, 48}, true, true, true, true, {60, 60, 48}},
        HoursCase{3, {60, 60}, true, true, true, true, {60, 60, 0}},  // short array: the rest 0
        HoursCase{3, {}, false, true, true, false, {}},
        HoursCase{std::nullopt, {60, 108}, true, false, false, false, {}}));

TEST_F(AreaTable, TheHoursAreTheCallersCopyNotAView) {
  std::vector<std::int32_t> timer{60, 60, 48};
  Omraadedata data;
  ASSERT_EQ(InitOmraader(1, data, 3, std::span<const std::int32_t>(timer)), 0);
  timer[0] = 1;
  EXPECT_EQ(data.TimerPerLastperiode[0], 60);
}

// ------------------------------------------------------------ archive names

struct NameCase {
  const char* setting;
  std::int32_t kind;
  const char* name;
  const char* expected;
};

class ArchiveNames : public AreaTable, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ArchiveNames, SettingDecidesDirectoryOrFile) {
  const NameCase& c = GetParam();
  Miljostier.KWO_BRENSEL_PATH = c.setting;
  Miljostier.KWO_LASTPROFIL_PATH = c.setting;
  Miljostier.KWO_TEMPPROFIL_PATH = c.setting;
  Miljostier.KWO_EFFEKTPROFIL_PATH = c.setting;
  std::string name = c.name;
  SettArkivnavn(c.kind, name);
  EXPECT_EQ(name, c.expected);
  // A second rewrite gives the same name.
  SettArkivnavn(c.kind, name);
  EXPECT_EQ(name, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ArchiveNames,
    ::testing::Values(
        NameCase{".", 2, "LASTPROFIL.ARCH", "LASTPROFIL.ARCH"},
        NameCase{"", 1, "BRENSEL.ARCH", "BRENSEL.ARCH"},
        NameCase{"D:\\profiler\\", 2, "LASTPROFIL.ARCH", "D:\\profiler\\LASTPROFIL.ARCH"},
        NameCase{"D:\\profiler\\", 4, "EFFEKTPROFIL.ARCH", "D:\\profiler\\EFFEKTPROFIL.ARCH"},
        NameCase{"D:\\profiler\\mine.arch", 3, "TEMPPROFIL_HODE.ARCH", "D:\\profiler\\mine.arch"},
        NameCase{"D:\\a\\", 1, "E:\\old\\BRENSEL.ARCH", "D:\\a\\BRENSEL.ARCH"},  // own directory dropped
        NameCase{"D:\\profiler\\x", 2, "LASTPROFIL.ARCH", "D:\\profiler\\LASTPROFIL.ARCH"},  // one character
        NameCase{"D:\\profiler\\mine.arch", 5, "LASTPROFIL.ARCH", "LASTPROFIL.ARCH"},        // unknown kind
        NameCase{"D:\\profiler\\mine.arch", 0, "X.ARCH", "X.ARCH"}));

TEST_F(AreaTable, ALongSettingIsJudgedOnItsFirstSixtyCharacters) {
  // Within the first 60 characters the last part is one character ("x"):
  // the setting counts as a directory, and only the directory found within
  // them goes in front of the archive's name, although the whole setting
  // ends in a file name.
  const std::string prefix = "/" + std::string(57, 'd');  // 58 characters
  Miljostier.KWO_LASTPROFIL_PATH = prefix + "\\x" + "yz\\file.arch";
  std::string name = "LASTPROFIL.ARCH";
  SettArkivnavn(2, name);
  EXPECT_EQ(name, prefix + "\\LASTPROFIL.ARCH");
  // Two characters within the first 60: the whole setting is the file name.
  const std::string whole = std::string(57, 'd') + "\\xy" + std::string(30, 'z') + ".arch";
  Miljostier.KWO_LASTPROFIL_PATH = whole;
  name = "LASTPROFIL.ARCH";
  SettArkivnavn(2, name);
  EXPECT_EQ(name, whole);
}

TEST_F(AreaTable, LoadProfilePathNamingAFileNamesBothLoadAndForecastArchives) {
  const std::string file = dir_.file("mine.arch");
  ScopedEnv env("KWO_LASTPROFIL_PATH", file.c_str());
  Miljostier.KWO_LASTPROFIL_PATH = file;
  Omraadedata data;
  ASSERT_EQ(InitOmraader(1, data), 0);
  EXPECT_EQ(data.Lastprofilnavn, file);
  EXPECT_EQ(arkivnavn().Lastprofil, file);
  EXPECT_EQ(arkivnavn().Temperaturprognose, file);
  // The others stay in the working directory.
  EXPECT_EQ(data.Effektprofilnavn, "EFFEKTPROFIL.ARCH");
  EXPECT_EQ(data.Brenselarkivnavn, "BRENSEL.ARCH");
  // A second call keeps the names.
  ASSERT_EQ(InitOmraader(1, data), 0);
  EXPECT_EQ(data.Lastprofilnavn, file);
}

TEST_F(AreaTable, LoadProfilePathNamingADirectoryPutsTheArchiveThere) {
  const std::string folder = dir_.path().string() + "/profiler";
  std::filesystem::create_directory(folder);
  Miljostier.KWO_LASTPROFIL_PATH = folder + "\\";
  Omraadedata data;
  ASSERT_EQ(InitOmraader(1, data), 0);
  EXPECT_EQ(data.Lastprofilnavn, folder + "\\LASTPROFIL.ARCH");
  EXPECT_EQ(arkivnavn().Temperaturprognose, folder + "\\TEMPFOR.ARCH");
}

TEST_F(AreaTable, TheLoadArchiveIsReadFromTheDirectoryOfTheSetting) {
  const std::string folder = dir_.path().string() + "/profiler";
  std::filesystem::create_directory(folder);
  Profilarkiv arkiv;
  arkiv.HarProfiltabell = true;
  arkiv.Kapasitet = 1;
  arkiv.AntallProfiler = 1;
  arkiv.Profiler.resize(1);
  Profil& p = arkiv.profil(1);
  p.Navn = profile_name("PL_TEST");
  p.Opplosning = "WEEK";
  p.AntallKolonner = 1;
  p.AntallDeler = 1;
  p.Deler = {Profildel{1, {1.0F}}};
  ASSERT_EQ(SkrivProfilarkiv(folder + "/LASTPROFIL.ARCH", arkiv), 0);
  Miljostier.KWO_LASTPROFIL_PATH = folder + "/";
  Omraadedata data;
  ASSERT_EQ(InitOmraader(1, data), 0);
  ASSERT_TRUE(data.Profiler && data.Profiler->Lastarkiv);
  EXPECT_EQ(data.Profiler->Lastarkiv->AntallProfiler, 1);
  EXPECT_EQ(data.Profiler->Effektarkiv->AntallProfiler, 0);  // the power archive stays in the working folder
}

TEST_F(AreaTable, AnUnreadableProfileArchiveStopsBeforeTheFuelArchive) {
  write_file(dir_.file("LASTPROFIL.ARCH"), "not an archive\n");
  Omraadedata data;
  int status = 0;
  (void)stdout_of([&] { status = InitOmraader(1, data); });
  EXPECT_NE(status, 0);
  EXPECT_FALSE(data.Brensel);
  EXPECT_EQ(data.Brenselarkivnavn, "");
  EXPECT_EQ(arkivnavn().Temperaturprognose, "TEMPFOR.ARCH");
  EXPECT_EQ(data.AntallOmraader, 1);  // the table stays
}

TEST_F(AreaTable, AnUnreadableFuelArchiveGivesItsStatus) {
  write_file(dir_.file("BRENSEL.ARCH"), "x\n");
  Omraadedata data;
  int status = 0;
  (void)stdout_of([&] { status = InitOmraader(1, data); });
  EXPECT_NE(status, 0);
  EXPECT_EQ(data.Brenselarkivnavn, "BRENSEL.ARCH");
  EXPECT_TRUE(data.Brensel);
}

// The temperature forecasts are named and handed to their reader, which
// reads nothing: a forecast archive that is no archive at all neither fails
// the set-up nor puts anything into the profile archives, and the reader
// leaves whatever status it is given (the one of an earlier failure too).
TEST_F(AreaTable, TheForecastArchiveIsNamedButNotRead) {
  write_file(dir_.file("TEMPFOR.ARCH"), "not an archive\n");
  Omraadedata data;
  int status = -1;
  const std::string out = stdout_of([&] { status = InitOmraader(1, data); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(arkivnavn().Temperaturprognose, "TEMPFOR.ARCH");
  ASSERT_TRUE(data.Profiler && data.Profiler->Lastarkiv);
  EXPECT_EQ(data.Profiler->Lastarkiv->AntallProfiler, 0);
  ASSERT_TRUE(data.Profiler->Temperaturarkiv);
  EXPECT_EQ(data.Profiler->Temperaturarkiv->AntallProfiler, 0);

  for (const int given : {0, 1, 7}) {
    int st = given;
    LesTemperaturprognoser("TEMPFOR.ARCH", *data.Profiler, st);
    EXPECT_EQ(st, given);
  }
  EXPECT_EQ(data.Profiler->Lastarkiv->AntallProfiler, 0);
  EXPECT_EQ(data.Profiler->Temperaturarkiv->AntallProfiler, 0);
}

}  // namespace
}  // namespace vardolin::test
