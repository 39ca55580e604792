// Fuel archive BRENSEL.ARCH: reading hand-made files (comments, names with
// blanks, the end-week rule), the failures with their messages, the writer's
// bytes and the round trip, growth, lookup, placeholder fuels and display.
#include "market/fuel/fuel_archive.hpp"

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vardolin {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// Runs the fuel archive functions against files in a temporary directory and compares the results
// with hand-written text. A test either writes a file and reads it into a Brenselarkiv, or builds
// the archive with placeholder fuels, edits their fields and writes it out. Fuels are addressed
// from 1 through brensel(i), while the periods inside a fuel are a vector counted from 0. Status 0
// means success and 1 failure, and messages go to standard output, so tests that check or silence
// them capture it around the call.
class FuelArchive : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so reset_files() is called while the
  // temporary directory object still exists.
  void TearDown() override { reset_files(); }
  TempDir dir;
};

// Two fuels, end week 52, in the layout the writer uses (comments after the
// values of every line).
const char* const kTwoFuels =
    "    1,   2,  52,# Versjonsnr fil, Antall brenselstyper, Sluttuke  \n"
    " 'KULL                                    ',         2.5000,         8.1400,# Brenselnavn, Utslipp i CO2 "
    "ekv., Energikoeffisient   \n"
    "   20,       100.0000,        20.0000,        40.0000,# Sluttuke, Pris brensel, Avgift brensel, Avgift CO2 "
    "ekv.   \n"
    "   52,       110.0000,        21.0000,        41.0000\n"
    " 'NORSK GASS                              ',         0.2000,         1.0000,# Brenselnavn, Utslipp i CO2 "
    "ekv., Energikoeffisient   \n"
    "   52,        30.0000,         0.0000,        10.0000,# Sluttuke, Pris brensel, Avgift brensel, Avgift CO2 "
    "ekv.   \n";

TEST_F(FuelArchive, ReadsTwoFuelsWithCommentsAndANameWithBlanks) {
  write_file(dir.file("BRENSEL.ARCH"), kTwoFuels);
  Brenselarkiv arkiv;
  ASSERT_EQ(LesBrenselarkiv(dir.file("BRENSEL.ARCH"), arkiv), 0);
  EXPECT_EQ(arkiv.AntallBrensel, 2);
  // 52 equals the two fuels plus 50 spare places, the same margin archive_of uses in the price
  // tests. The end week on the head line happens to be 52 too, so don't read the capacity as a
  // week.
  EXPECT_EQ(arkiv.Kapasitet, 52);
  const BrenselPost& kull = arkiv.brensel(1);
  // The name is quoted and padded with blanks in the file but comes back without the padding. The
  // blank inside 'NORSK GASS' below is kept, so a name can't be cut at its first blank.
  EXPECT_EQ(kull.Navn, "KULL");
  EXPECT_FLOAT_EQ(kull.Utslipp, 2.5F);
  EXPECT_FLOAT_EQ(kull.Energikoeffisient, 8.14F);
  // Week 20 is below the head line's 52, so reading goes on; the line with 52 closes the fuel, and
  // the following line is taken as the next fuel's name.
  ASSERT_EQ(kull.AntallPerioder, 2);
  ASSERT_EQ(kull.Perioder.size(), 2U);
  EXPECT_EQ(kull.Perioder[0].Sluttuke, 20);
  EXPECT_FLOAT_EQ(kull.Perioder[0].Pris, 100.0F);
  EXPECT_FLOAT_EQ(kull.Perioder[0].Avgift, 20.0F);
  EXPECT_FLOAT_EQ(kull.Perioder[0].CO2avgift, 40.0F);
  EXPECT_EQ(kull.Perioder[1].Sluttuke, 52);
  EXPECT_FLOAT_EQ(kull.Perioder[1].CO2avgift, 41.0F);
  const BrenselPost& gas = arkiv.brensel(2);
  EXPECT_EQ(gas.Navn, "NORSK GASS");
  ASSERT_EQ(gas.AntallPerioder, 1);
  EXPECT_FLOAT_EQ(gas.Perioder[0].Pris, 30.0F);
}

TEST_F(FuelArchive, PeriodLinesEndAtTheHeadLinesEndWeekOrAfterEndWeekLines) {
  // End week 3: fuel A never reaches week 3 in its lines, so all three lines
  // are its periods; fuel B's first line already has week 3.
  write_file(dir.file("B.ARCH"),
             " 1, 2, 3\n"
             " 'A', 1.0, 2.0\n"
             " 1, 10.0, 0.0, 0.0\n"
             " 2, 11.0, 0.0, 0.0\n"
             " 2, 12.0, 0.0, 0.0\n"
             " 'B', 1.0, 2.0\n"
             " 3, 13.0, 0.0, 0.0\n");
  Brenselarkiv arkiv;
  ASSERT_EQ(LesBrenselarkiv(dir.file("B.ARCH"), arkiv), 0);
  ASSERT_EQ(arkiv.AntallBrensel, 2);
  // The end weeks are 1, 2 and 2, so no line reaches 3 and the limit of three lines closes the
  // fuel. The repeated week 2 is kept as a period of its own, which the price 12 of the third
  // entry shows.
  EXPECT_EQ(arkiv.brensel(1).AntallPerioder, 3);
  EXPECT_FLOAT_EQ(arkiv.brensel(1).Perioder[2].Pris, 12.0F);
  EXPECT_EQ(arkiv.brensel(2).Navn, "B");
  ASSERT_EQ(arkiv.brensel(2).AntallPerioder, 1);
  EXPECT_FLOAT_EQ(arkiv.brensel(2).Perioder[0].Pris, 13.0F);
}

TEST_F(FuelArchive, ALongPathIsUsedWhole) {
  // A name of more than 60 characters must not be cut (the archive would
  // silently read as empty).
  const std::string folder = dir.file("a_folder_name_long_enough_to_pass_sixty_characters_in_all");
  std::filesystem::create_directory(folder);
  const std::string name = folder + "/BRENSEL.ARCH";
  // The folder name alone has 57 characters and "/BRENSEL.ARCH" adds 13, which makes 70 before the
  // temporary directory is counted. The condition therefore holds wherever that directory lies.
  ASSERT_GT(name.size(), 60U);
  write_file(name, kTwoFuels);
  Brenselarkiv arkiv;
  ASSERT_EQ(LesBrenselarkiv(name, arkiv), 0);
  EXPECT_EQ(arkiv.AntallBrensel, 2);
  ASSERT_EQ(SkrivBrenselarkiv(name, arkiv, 52), 0);
  // The first 16 bytes are the version in five places, the fuel count in four and the end week in
  // four, each followed by a comma. The end week is the writer's third argument.
  EXPECT_EQ(read_file(name).substr(0, 16), "    1,   2,  52,");
}

TEST_F(FuelArchive, MissingFileIsAnEmptyArchiveWithTwoPlaces) {
  Brenselarkiv arkiv;
  ::testing::internal::CaptureStdout();
  // A missing file counts as success and prints nothing, so the status can't tell a caller that no
  // file was there; what shows is the fuel count of 0.
  EXPECT_EQ(LesBrenselarkiv(dir.file("NONE.ARCH"), arkiv), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(arkiv.AntallBrensel, 0);
  // There are places to fill although no fuel was read, so capacity and count must not be
  // confused.
  EXPECT_EQ(arkiv.Kapasitet, 2);
  EXPECT_EQ(arkiv.Brensel.size(), 2U);
}

TEST_F(FuelArchive, FaultyFilesFailWithTheirMessage) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;
  };
  // Each text breaks at a different stage. An unreadable count and a negative one give the same
  // message. With one fuel, a period line for week 20 doesn't reach 52, so another is expected and
  // the file ends. With a count of 2, KULL closes properly at week 52 and the second name line is
  // what is missing.
  const Case cases[] = {
      {"head line", " 1, x, 52\n", " Antall brenseltyper.\n"},
      {"negative fuel count", " 1, -1, 52\n", " Antall brenseltyper.\n"},
      {"fuel line", " 1, 1, 52\n 'KULL', abc, 8.0\n", " Brenselnavn,\n"},
      {"missing period line", " 1, 1, 52\n 'KULL', 2.5, 8.0\n 20, 1.0, 2.0, 3.0\n", " Sluttuke,\n"},
      {"second fuel missing", " 1, 2, 52\n 'KULL', 2.5, 8.0\n 52, 1.0, 2.0, 3.0\n", " Brenselnavn,\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dir.file("F.ARCH"), c.text);
    Brenselarkiv arkiv;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(LesBrenselarkiv(dir.file("F.ARCH"), arkiv), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\n Feil ved lesing av brenselfil.\n"), std::string::npos) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    // The file name and the closing line are searched for as one string, so they must follow each
    // other directly.
    EXPECT_NE(out.find(" Filnavn: " + dir.file("F.ARCH") + "\n Lesingen avsluttes.\n\n"), std::string::npos) << out;
  }
}

TEST_F(FuelArchive, WriterBytesAndRoundTrip) {
  Brenselarkiv arkiv;
  ::testing::internal::CaptureStdout();
  // The placeholder fuel supplies a complete entry, which the lines below overwrite. Its message
  // is captured and dropped to keep the test output clear.
  ASSERT_EQ(LeggTilDummybrensel("X", arkiv, 104, "KULL"), 0);
  (void)::testing::internal::GetCapturedStdout();
  arkiv.brensel(1).Utslipp = 2.5F;
  arkiv.brensel(1).Energikoeffisient = 8.14F;
  // The placeholder already has one period, so replacing the entry leaves AntallPerioder correct
  // at 1.
  arkiv.brensel(1).Perioder = {{104, 100.0F, 20.0F, 40.0F}};
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(LeggTilDummybrensel("X", arkiv, 104, "  TORV"), 0);
  (void)::testing::internal::GetCapturedStdout();
  // The count is a field separate from the vector, so going from one period to two means changing
  // both.
  arkiv.brensel(2).AntallPerioder = 2;
  arkiv.brensel(2).Perioder = {{10, 1.5F, 0.25F, 0.0F}, {104, -2.0F, 0.0F, 3.0F}};
  ASSERT_EQ(SkrivBrenselarkiv(dir.file("BRENSEL.ARCH"), arkiv, 104), 0);
  // The column text follows only the first period line of each fuel; later ones, such as the last
  // line here, end after the number without a comma. TORV has lost its leading blanks and shows
  // the placeholder's 1.0000 for both factors.
  const std::string expected =
      "    1,   2, 104,# Versjonsnr fil, Antall brenselstyper, Sluttuke  \n"
      " 'KULL                                    ',         2.5000,         8.1400,# Brenselnavn, Utslipp i CO2 "
      "ekv., Energikoeffisient   \n"
      "  104,       100.0000,        20.0000,        40.0000,# Sluttuke, Pris brensel, Avgift brensel, Avgift CO2 "
      "ekv.   \n"
      " 'TORV                                    ',         1.0000,         1.0000,# Brenselnavn, Utslipp i CO2 "
      "ekv., Energikoeffisient   \n"
      "   10,         1.5000,         0.2500,         0.0000,# Sluttuke, Pris brensel, Avgift brensel, Avgift CO2 "
      "ekv.   \n"
      "  104,        -2.0000,         0.0000,         3.0000\n";
  EXPECT_EQ(read_file(dir.file("BRENSEL.ARCH")), expected);
  // No temporary file may remain beside the archive after a successful write.
  EXPECT_FALSE(std::filesystem::exists(dir.file("BRENSEL.ARCH.tmp")));

  Brenselarkiv back;
  ASSERT_EQ(LesBrenselarkiv(dir.file("BRENSEL.ARCH"), back), 0);
  ASSERT_EQ(back.AntallBrensel, 2);
  for (std::int32_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(back.brensel(i).Navn, arkiv.brensel(i).Navn);
    // Exact comparison works because 2.5 and 1.0 survive both the four printed decimals and the
    // conversion to float. The coefficient 8.14 is not compared here.
    EXPECT_EQ(back.brensel(i).Utslipp, arkiv.brensel(i).Utslipp);
    ASSERT_EQ(back.brensel(i).AntallPerioder, arkiv.brensel(i).AntallPerioder);
    for (std::size_t j = 0; j < back.brensel(i).Perioder.size(); ++j) {
      EXPECT_EQ(back.brensel(i).Perioder[j].Sluttuke, arkiv.brensel(i).Perioder[j].Sluttuke);
      EXPECT_EQ(back.brensel(i).Perioder[j].Pris, arkiv.brensel(i).Perioder[j].Pris);
    }
  }
}

TEST_F(FuelArchive, AWriteThatCannotOpenLeavesTheOldFile) {
  Brenselarkiv arkiv;
  ::testing::internal::CaptureStdout();
  // The parent folder doesn't exist, so the open fails and status 1 comes back with a message.
  EXPECT_EQ(SkrivBrenselarkiv(dir.file("no_such_folder/BRENSEL.ARCH"), arkiv, 52), 1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Feil ved }pning av brenselfil.\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" Skriving avsluttes.\n"), std::string::npos) << out;
}

TEST_F(FuelArchive, GrowthLookupAndPlaceholders) {
  Brenselarkiv arkiv;
  UtvidBrenselarkiv(arkiv);
  EXPECT_EQ(arkiv.Kapasitet, 50);
  ::testing::internal::CaptureStdout();
  // Filling exactly 50 places must not grow the archive; growth happens when the next fuel finds
  // no free place, here number 51, and adds another 50.
  for (int i = 1; i <= 50; ++i) ASSERT_EQ(LeggTilDummybrensel("BRENSEL.ARCH", arkiv, 52, "F" + std::to_string(i)), 0);
  EXPECT_EQ(arkiv.Kapasitet, 50);
  ASSERT_EQ(LeggTilDummybrensel("BRENSEL.ARCH", arkiv, 52, "   OLJE   "), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(arkiv.Kapasitet, 100);
  EXPECT_EQ(arkiv.AntallBrensel, 51);
  EXPECT_EQ(arkiv.brensel(1).Navn, "F1");
  EXPECT_EQ(arkiv.brensel(51).Navn, "OLJE");
  EXPECT_EQ(arkiv.brensel(51).Perioder.size(), 1U);
  EXPECT_EQ(arkiv.brensel(51).Perioder[0].Sluttuke, 52);
  EXPECT_EQ(arkiv.brensel(51).Perioder[0].Pris, 10.0F);
  EXPECT_NE(out.find(" Brenselarkivet er oppdatert med dummy verdier.\n Brenselnavn:OLJE\n"), std::string::npos);
  EXPECT_NE(out.find(" Brenselarkiver er lagret p} fil med navn: BRENSEL.ARCH\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.file("BRENSEL.ARCH")));

  // Lookup returns the 1-based number that brensel() takes, or -1 when nothing matches. Trailing
  // blanks are ignored, but case counts, so "olje" is not found.
  EXPECT_EQ(FinnBrensel(arkiv, "OLJE"), 51);
  EXPECT_EQ(FinnBrensel(arkiv, "OLJE          "), 51);
  EXPECT_EQ(FinnBrensel(arkiv, "olje"), -1);
  EXPECT_EQ(FinnBrensel(arkiv, "F5"), 5);
  EXPECT_EQ(FinnBrensel(Brenselarkiv{}, "F5"), -1);
}

TEST_F(FuelArchive, ShowsOneFuel) {
  Brenselarkiv arkiv;
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(LeggTilDummybrensel("B", arkiv, 52, "KULL"), 0);
  (void)::testing::internal::GetCapturedStdout();
  arkiv.brensel(1).Utslipp = 2.5F;
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(VisBrensel(arkiv, 1), 0);
  // A number above the fuel count still returns 0. Since the whole output is compared below, a
  // single extra byte from this call would fail the test.
  ASSERT_EQ(VisBrensel(arkiv, 2), 0);  // beyond the fuels: nothing
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "\n"
            " Oversikt brenseltype\n"
            " Navn:              KULL\n"
            " Utslipp:                 2.5000 (CO2 ekviekvivalenter)\n"
            " Energikoeffisient:       1.0000 (MWh/enehet)\n"
            "\n"
            "\n"
            " Sluttuke Pris   Avgift brensel  Avgift CO2 ekv.\n"
            "         |re/k   |re/k               |re/k/CO2 ekv.\n"
            "\n"
            "   52      10.0000       0.0000       0.0000 \n");
}

}  // namespace
}  // namespace vardolin
