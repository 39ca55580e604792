// Tests of the temperature archive: the header and its profile files, the
// extension of short profiles by one-year repetition and the refusal of
// profiles too short to repeat, the single-profile readers and writers, the
// older layout, and the start-up of the three archives.
#include "area/profiles/profile_archive.hpp"
#include "area/profiles/profile_lookup.hpp"
#include "area/profiles/temperature_archive.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// A message line of the archive reader: one blank and the text in 100.
std::string line100(const std::string& text) { return " " + text + std::string(100 - text.size(), ' ') + "\n"; }

// A profile file with values 1, 2, ..., n.
void profile_file(const std::string& file, const std::string& name, const std::string& res, int n) {
  // The opening line gives the number of values, the quoted name and the quoted resolution. The
  // words after them, and after each value below, check that the reader stops at what it needs.
  std::string text = "  1," + std::to_string(n) + ", '" + name + "', '" + res + "', comment\n";
  for (int k = 1; k <= n; ++k) text += " " + std::to_string(k) + ".0, ignored\n";
  write_file(file, text);
}

// The version line comes first and then one quoted file name per line. The file has a fixed
// relative name, so a test sets up its TempDir before calling this.
void header(const std::vector<std::string>& names, int version = 3) {
  std::string text = std::to_string(version) + " filversjon\n";
  for (const std::string& n : names) text += " '" + n + "'\n";
  write_file("TEMPPROFIL_HODE.ARCH", text);
}

// The status starts at -1, a value that none of the tests expects, and the result owns the archive
// that the reader creates.
struct ReadResult {
  int status = -1;
  std::string out;
  std::unique_ptr<Profilarkiv> arkiv;
};

// A weeks value of 0 asks for no minimum length, so profiles are kept as long as their files have
// them.
ReadResult read_archive(int weeks) {
  ReadResult r;
  r.out = stdout_of([&] { r.status = LesTemperaturarkiv(r.arkiv, weeks); });
  return r;
}

TEST(TemperatureArchive, ChpNamesAreSkipped) {
  TempDir dir(true);
  // No file is written for CHP_x.ARCH. Were the name not skipped, the read would fail on the
  // missing file.
  header({"CHP_x.ARCH", "T1.ARCH"});
  profile_file("T1.ARCH", "T1", "WEEK", 52);
  const ReadResult r = read_archive(0);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.arkiv->AntallProfiler, 1);
  const Temperaturprofil& t = r.arkiv->Temperaturprofiler[0];
  EXPECT_EQ(t.Navn, profile_name("T1"));
  EXPECT_EQ(t.Opplosning, "WEEK      ");
  EXPECT_EQ(t.AntallVerdier, 52);
  EXPECT_EQ(t.Verdier[51], 52.0F);
  // The lookup counts from 1, while the vector above is indexed from 0: both point to the same
  // profile.
  EXPECT_EQ(FinnProfilNr(*r.arkiv, "T1"), 1);
}

TEST(TemperatureArchive, WrongVersionAndNameWithoutArch) {
  TempDir dir(true);
  // The same header with version 3 is accepted in the other tests, so the version alone causes the
  // refusal.
  header({"T1.ARCH"}, 2);
  ReadResult r = read_archive(0);
  EXPECT_EQ(r.status, 1);
  // The escape is one byte, and line100 pads by bytes. Written as a two-byte UTF-8 character, the
  // line would get one blank too few.
  EXPECT_EQ(r.out, line100("Feil filformat p\xe5 temperaturprofilene"));
  header({"T1.DAT"});
  r = read_archive(0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, line100("Feil ved lesing av profilnavn"));
  // A missing header is an empty archive.
  std::filesystem::remove("TEMPPROFIL_HODE.ARCH");
  // Ten weeks are asked for, but with no profiles there is nothing to be too short, so the status
  // stays 0.
  r = read_archive(10);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.arkiv->AntallProfiler, 0);
}

// The length in the file is counted in the profile's own resolution, the length asked for in
// weeks; a daily profile thus needs seven values for each week.
struct ExtendCase {
  const char* what;
  const char* res;
  int values;
  int weeks;
  int status;
  int count;  // values after the read (status 0)
};

TEST(TemperatureArchive, ShortProfilesAreExtendedOrRefused) {
  // Repetition needs a full year to copy from, which is 52 values for WEEK and 364 for DAY. Thirty
  // weeks or 300 days are refused. Twelve months are refused as well, although they cover a year.
  const std::vector<ExtendCase> cases = {
      {"weekly, 104 of 156", "WEEK", 104, 156, 0, 156},
      {"weekly, 104 of 104", "WEEK", 104, 104, 0, 104},
      {"weekly, no weeks asked", "WEEK", 10, 0, 0, 10},
      {"month cannot be extended", "MONTH", 12, 52, 1, 0},
      {"weekly, less than a year", "WEEK", 30, 40, 1, 0},
      {"daily, less than a year", "DAY", 300, 310, 1, 0},
      {"daily, a year", "DAY", 364, 400, 0, 2800},
  };
  for (const ExtendCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case keeps the files of the previous one from being read.
    TempDir dir(true);
    header({"T1.ARCH"});
    profile_file("T1.ARCH", "T1", c.res, c.values);
    const ReadResult r = read_archive(c.weeks);
    ASSERT_EQ(r.status, c.status) << r.out;
    if (c.status != 0) {
      EXPECT_EQ(r.out, line100("Feil, ikke nok uker i profil: T1.ARCH"));
      continue;
    }
    const Temperaturprofil& t = r.arkiv->Temperaturprofiler[0];
    ASSERT_EQ(t.AntallVerdier, c.count);
    ASSERT_EQ(t.Verdier.size(), static_cast<std::size_t>(c.count));
    if (std::string(c.res) == "WEEK" && c.count == 156) {
      // The last 52 weeks repeat values 53..104.
      for (int k = 105; k <= 156; ++k) EXPECT_EQ(t.Verdier[k - 1], static_cast<float>(k - 52));
    }
    if (std::string(c.res) == "DAY") {
      // 400 weeks are 2800 days. Seven whole years of 364 days make 2548, so the last day falls on
      // day 252 of the file and must hold 252.
      EXPECT_EQ(t.Verdier[2799], static_cast<float>(2800 - 7 * 364));
    }
  }
}

TEST(TemperatureArchive, ListedProfileWithoutFile) {
  // The missing file is reported the same way in both rounds, but the closing message depends on
  // weeks: a minimum length turns it into a complaint about too few weeks.
  for (int weeks : {5, 0}) {
    SCOPED_TRACE(weeks);
    TempDir dir(true);
    header({"T1.ARCH"});
    const ReadResult r = read_archive(weeks);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " file for profile does not exist: T1.ARCH\n" +
                         (weeks > 0 ? line100("Feil, ikke nok uker i profil: T1.ARCH")
                                    : line100("Feil ved lesing av profilnavn")));
  }
}

TEST(TemperatureArchive, HeaderLineLongerThanTheNameCountsAsListed) {
  TempDir dir(true);
  // The listed name is one character longer than the file asked for. The check is satisfied by the
  // matching start, so T1.ARCH counts as registered.
  header({"T1.ARCH2"});
  profile_file("T1.ARCH", "T1", "HOUR", 3);
  EXPECT_TRUE(TemperaturprofilRegistrert("T1.ARCH"));
  EXPECT_FALSE(TemperaturprofilRegistrert("T2.ARCH"));
  std::int32_t n = 0;
  std::vector<float> values;
  std::string res;
  std::string name;
  ASSERT_EQ(LesTemperaturprofil("T1.ARCH", n, values, res, name), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(values, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(res, "HOUR      ");
  // The header decides first: a name not listed there gives status 1, whereas a listed file that
  // cannot be read to its end gives 3 further down.
  std::string out = stdout_of([&] { EXPECT_EQ(LesTemperaturprofil("T2.ARCH", n, values, res, name), 1); });
  EXPECT_EQ(out, " profile does not exist in: TEMPPROFIL_HODE.ARCH\n");
  // A file whose values stop short.
  write_file("T1.ARCH", "  1, 5, 'T1', 'HOUR'\n 1\n 2\n");
  out = stdout_of([&] { EXPECT_EQ(LesTemperaturprofil("T1.ARCH", n, values, res, name), 3); });
  EXPECT_EQ(out, " error reading profile-values for: T1.ARCH\n");
  // The values-only reader refuses more values than it can take.
  profile_file("T1.ARCH", "T1", "HOUR", 3);
  // Two places for three values: the reader refuses with 3 and does not hand back a cut profile as
  // a success.
  std::vector<float> room(2);
  out = stdout_of([&] { EXPECT_EQ(LesTemperaturverdier("T1.ARCH", room), 3); });
  room.resize(4);
  EXPECT_EQ(LesTemperaturverdier("T1.ARCH", room), 0);
  // With four places for three values the read succeeds, and the place left over is 0.
  EXPECT_EQ(room, (std::vector<float>{1, 2, 3, 0}));
}

TEST(TemperatureArchive, WrittenProfilesAreRegisteredOnceAndReadBack) {
  TempDir dir(true);
  // These three values are exact in binary, so they can be compared for equality after the trip
  // through text.
  const std::vector<float> values = {-5.5F, 0.25F, 12.0F};
  // Writing a profile also enters its file in the header, which does not exist yet in this new
  // folder; the first call creates it with its version line.
  ASSERT_EQ(SkrivTemperaturprofil("Oslo", "OSLO.ARCH", "DAY", values), 0);
  ASSERT_EQ(SkrivTemperaturprofil("Bergen", "BERGEN.ARCH", "WEEK", values), 0);
  ASSERT_EQ(RegistrerTemperaturprofil("OSLO.ARCH"), 0);  // already listed
  EXPECT_EQ(read_file("TEMPPROFIL_HODE.ARCH"), " 3  filversjon\n 'OSLO.ARCH'\n 'BERGEN.ARCH'\n");
  const std::string first = read_file("OSLO.ARCH").substr(0, 120);
  EXPECT_EQ(first.substr(0, 10), "  1,    3,");
  // The quoted name stands at the right end of its 41 characters: 34 blanks and the seven of
  // 'Oslo', with its comma.
  EXPECT_EQ(first.substr(10, 41), std::string(34, ' ') + "'Oslo',");
  // No temporary file may remain beside the finished profile.
  EXPECT_FALSE(std::filesystem::exists("OSLO.ARCH.tmp"));
  const ReadResult r = read_archive(0);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.arkiv->AntallProfiler, 2);
  EXPECT_EQ(r.arkiv->Temperaturprofiler[0].Navn, profile_name("Oslo"));
  EXPECT_EQ(r.arkiv->Temperaturprofiler[0].Opplosning, "DAY       ");
  // Profiles are numbered in the order of the header, which is the order in which they were
  // written, not by name.
  EXPECT_EQ(r.arkiv->Temperaturprofiler[1].Verdier, values);
  std::vector<float> found;
  ASSERT_EQ(FinnTemperaturprofil(*r.arkiv, "bergen", found), 0);  // case ignored
  EXPECT_EQ(found, values);
  const std::string out = stdout_of([&] { EXPECT_EQ(FinnTemperaturprofil(*r.arkiv, "Tromso", found), 1); });
  EXPECT_EQ(out, "\n Error: Cannot find profile:" + profile_name("Tromso") + "\n\n");
  // The values of a temperature profile are shown one a line.
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(VisProfil(*r.arkiv, "Bergen", true), 0); }),
            " Uke   Relativ  \n nr    ukeverdi \n      1    -5.500\n      2     0.250\n      3    12.000\n");
  // An empty header gets its version line before the first name.
  write_file("TEMPPROFIL_HODE.ARCH", "");
  ASSERT_EQ(RegistrerTemperaturprofil("OSLO.ARCH"), 0);
  EXPECT_EQ(read_file("TEMPPROFIL_HODE.ARCH"), " 3  filversjon\n 'OSLO.ARCH'\n");
}

TEST(TemperatureArchive, OlderLayout) {
  TempDir dir(true);
  // A line of this layout has the name padded to 40 characters, the resolution padded to 10 and
  // then the count. The same line stands in the header and at the top of each profile file.
  auto line = [](const std::string& name, const std::string& res, int n) {
    return " " + profile_name(name) + "," + std::string(res) + std::string(10 - res.size(), ' ') + "," +
           std::to_string(n) + "  * Profilnavn, tidsopplsning,  Antall elementer\n";
  };
  write_file("TEMPPROFIL_HODE.ARCH", "2\n" + line("A", "WEEK", 2) + line("B", "HOUR", 3));
  write_file("A.ARCH", line("A", "WEEK", 2) + "1.5\n2.5\n");
  // The file claims four values where the header says three. That brings a warning, not a failure,
  // and three values are read as the header says.
  write_file("B.ARCH", line("B", "HOUR", 4) + "1\n2\n3\n");
  std::unique_ptr<Profilarkiv> a;
  const std::string out = stdout_of([&] { EXPECT_EQ(LesEldreTemperaturarkiv(a), 0); });
  EXPECT_EQ(out, "Advarsel: sjekk at varablene   stemmer overens i TEMPPROFIL_HODE.ARCH  og " + profile_name("B") +
                     ".ARCH\n");
  ASSERT_EQ(a->AntallProfiler, 2);
  EXPECT_EQ(a->Temperaturprofiler[0].Verdier, (std::vector<float>{1.5F, 2.5F}));
  EXPECT_EQ(a->Temperaturprofiler[1].Verdier, (std::vector<float>{1, 2, 3}));
  std::filesystem::remove("TEMPPROFIL_HODE.ARCH");
  // In this layout a missing header is an error with status 1, whereas LesTemperaturarkiv treats
  // it as an empty archive.
  EXPECT_NE(stdout_of([&] { EXPECT_EQ(LesEldreTemperaturarkiv(a), 1); }).find("  Feil ved }pning av profilfil."),
            std::string::npos);
}

TEST(TemperatureArchive, InitReadsLoadTemperatureAndPowerInOrder) {
  TempDir dir(true);
  write_file("LAST.ARCH", "    2,   1,\n 'L','WEEK',   2,   1,\n 1, 1.0, 2.0\n");
  header({"T1.ARCH"});
  profile_file("T1.ARCH", "T1", "WEEK", 52);
  Profilarkiver arkiver;
  // The temperature profile is found although the second argument names no file, because the
  // header is read under its fixed name. The folder sub does not exist either, and the power
  // archive still comes out empty without an error.
  ASSERT_EQ(InitProfilarkiver("LAST.ARCH", "ignored", "sub/EFFEKTPROFIL.ARCH", arkiver, 0), 0);
  EXPECT_EQ(arkiver.Lastarkiv->AntallProfiler, 1);
  EXPECT_EQ(arkiver.Lastarkiv->Type, Arkivtype::Last);
  EXPECT_EQ(arkiver.Temperaturarkiv->AntallProfiler, 1);
  EXPECT_EQ(arkiver.Temperaturarkiv->Type, Arkivtype::Temperatur);
  EXPECT_EQ(arkiver.Effektarkiv->AntallProfiler, 0);  // missing: empty
  // An archive with no file behind it still gets room for ten profiles.
  EXPECT_EQ(arkiver.Effektarkiv->Kapasitet, 10);
  EXPECT_EQ(arkiver.Effektarkiv->Type, Arkivtype::Effekt);
  // A broken load archive stops before the temperature archive is read.
  write_file("LAST.ARCH", "    2,   1,\n 'L','WEEK',   2,   1,\n 1, -1.0, 2.0\n");
  Profilarkiver broken;
  (void)stdout_of([&] { EXPECT_EQ(InitProfilarkiver("LAST.ARCH", "", "EFFEKT.ARCH", broken, 0), 1); });
  // The header and T1.ARCH are still in the folder, so a count of 0 shows that the temperature
  // archive was not read. The archive object itself exists even after the failure.
  EXPECT_EQ(broken.Temperaturarkiv->AntallProfiler, 0);
  EXPECT_FALSE(broken.Temperaturarkiv->HarTemperaturtabell);
}

}  // namespace
}  // namespace vardolin::test
