// Tests of the load and power archive files: the version-2 layout written
// byte for byte and read back, the older version 1, the resolution and value
// checks, the table growth, the failure messages, and the column-wise table
// layout.
#include "area/profiles/profile_archive.hpp"
#include "archive_add.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// Splits on newlines and drops them. A closing newline adds no empty line, so "a\n\n" gives "a"
// and "", and the line counts below equal the number of newlines in a written file.
std::vector<std::string> lines_of_text(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Builds a profile whose counts agree with its vectors: one part per label, each with `columns`
// values. `value` gets the column and the part counted from 1, not the label. Empty `labels` give
// a profile without parts.
Profil make_profile(std::string_view name, std::string_view res, std::int32_t columns,
                    std::vector<std::int32_t> labels, float (*value)(std::int32_t k, std::int32_t part)) {
  Profil p;
  p.Navn = profile_name(name);
  // Stored as given, without padding, while a read archive holds four characters ("DAY ").
  // Profiles meant for expect_same after a round trip therefore need a four-letter resolution such
  // as "HOUR".
  p.Opplosning = std::string(res);
  p.AntallKolonner = columns;
  p.AntallDeler = static_cast<std::int32_t>(labels.size());
  for (std::size_t j = 0; j < labels.size(); ++j) {
    Profildel d;
    d.Etikett = labels[j];
    for (std::int32_t k = 1; k <= columns; ++k) d.Verdier.push_back(value(k, static_cast<std::int32_t>(j + 1)));
    p.Deler.push_back(d);
  }
  return p;
}

float ones(std::int32_t, std::int32_t) { return 1.0F; }
// Quarters are exact in binary and at 5 decimals.
float quarters(std::int32_t k, std::int32_t part) { return static_cast<float>(part) * 100.0F + static_cast<float>(k % 400) * 0.25F; }

// Compares content only. Kapasitet and Filnavn are left out because they may differ between a
// built archive and one read back. Values are compared exactly, so they must survive printing with
// 5 decimals, as those of quarters do.
void expect_same(const Profilarkiv& a, const Profilarkiv& b) {
  ASSERT_EQ(a.AntallProfiler, b.AntallProfiler);
  for (std::int32_t i = 1; i <= a.AntallProfiler; ++i) {
    const Profil& p = a.profil(i);
    const Profil& q = b.profil(i);
    EXPECT_EQ(p.Navn, q.Navn);
    EXPECT_EQ(p.Opplosning, q.Opplosning);
    EXPECT_EQ(p.AntallKolonner, q.AntallKolonner);
    // Must stop here on a difference, since the loop below indexes both part lists by the count of
    // `p`.
    ASSERT_EQ(p.AntallDeler, q.AntallDeler);
    for (std::int32_t j = 0; j < p.AntallDeler; ++j) {
      EXPECT_EQ(p.Deler[j].Etikett, q.Deler[j].Etikett);
      EXPECT_EQ(p.Deler[j].Verdier, q.Deler[j].Verdier) << "profile " << i << " part " << j + 1;
    }
  }
}

TEST(ProfileArchive, MissingFileIsAnEmptyArchiveWithTenPlaces) {
  TempDir dir;
  Profilarkiv a;
  std::string out = stdout_of([&] { EXPECT_EQ(LesProfilarkiv(dir.file("LASTPROFIL.ARCH"), a), 0); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(a.AntallProfiler, 0);
  // The table gets ten free places beyond the profiles in the file, here 0 + 10.
  EXPECT_EQ(a.Kapasitet, 10);
  EXPECT_EQ(a.Filnavn, dir.file("LASTPROFIL.ARCH"));
  // A second missing read enlarges the table kept from before.
  EXPECT_EQ(LesProfilarkiv(dir.file("NONE.ARCH"), a), 0);
  // The ten places are added to the capacity the archive already has, 10 + 10, rather than
  // replacing it.
  EXPECT_EQ(a.Kapasitet, 20);
}

TEST(ProfileArchive, SmallArchiveIsWrittenByteForByte) {
  TempDir dir;
  Profilarkiv a;
  add(a, make_profile("FLAT", "WEEK", 3, {104}, ones));
  const std::string file = dir.file("EFFEKTPROFIL.ARCH");
  ASSERT_EQ(SkrivProfilarkiv(file, a), 0);
  // Pins the column widths: a label takes 5 characters and a comma, a value 15 characters with 5
  // decimals and a comma. The explanatory texts after the numbers belong to the layout too, so
  // changing a letter in them fails here.
  EXPECT_EQ(read_file(file),
            "    2,   1,'Versjonsnr p} fil, Antall profiler p} fila'\n"
            " 'FLAT                                    ','WEEK',   3,   1,"
            "'Profilnavn, tidsoppl/sning, Antall kolonner, Antall deler'\n"
            "  104,        1.00000,        1.00000,        1.00000,\n");
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

// A written archive is put in place as the file made, and the process
// keeps nothing of it open, also when a write is refused half way.
TEST(ProfileArchive, WritingKeepsNothingOpen) {
  TempDir dir;
  // Counts the entries of /proc/self/fd, which ties the test to Linux. The iterator's own
  // descriptor is counted as well, but equally in every call, so the counts can be compared.
  const auto open_descriptors = [] {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  const std::string file = dir.file("EFFEKTPROFIL.ARCH");
  Profilarkiv a;
  add(a, make_profile("FLAT", "WEEK", 3, {104}, ones));
  Profilarkiv refused;
  // A part with day resolution is what makes the write fail after the temporary file has been
  // opened.
  add(refused, make_profile("DAGER", "DAY", 7, {1}, ones));
  // Taken after both archives are built and before the first write, so that a difference later can
  // come only from the writes.
  const std::size_t before = open_descriptors();
  ASSERT_EQ(SkrivProfilarkiv(file, a), 0);
  EXPECT_EQ(open_descriptors(), before);
  // Refused half way: the temporary file is closed and removed.
  (void)stdout_of([&] { EXPECT_EQ(SkrivProfilarkiv(file, refused), 1); });
  EXPECT_EQ(open_descriptors(), before);
  // symlink_status does not follow links, so a link put in place of the file would fail here. It
  // also shows that the refused write left the earlier file standing.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
  // Looks at the name itself, so even a dangling link left under the temporary name would be
  // found; a plain exists would miss it.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file + ".tmp")));
}

TEST(ProfileArchive, LongPartIsWrittenInLinesOf200AndReadBack) {
  TempDir dir;
  Profilarkiv a;
  add(a, make_profile("TIMER", "HOUR", 8736, {2001, 2002}, quarters));
  add(a, make_profile("UKER", "WEEK", 52, {7}, quarters));
  // Without parts this profile contributes its header line alone, which is the last 1 in the line
  // count below.
  add(a, make_profile("AVSNITT", "PAVS", 5, {}, quarters));
  const std::string file = dir.file("EFFEKTPROFIL.ARCH");
  ASSERT_EQ(SkrivProfilarkiv(file, a), 0);
  const std::vector<std::string> lines = lines_of_text(read_file(file));
  // Line 1, header, 2 x (1 + 42 + 1) part lines, header + 1 line, header.
  ASSERT_EQ(lines.size(), 1U + 1U + 2U * 44U + 2U + 1U);
  // First part: the label and 200 values, 42 lines of 200, one of 136.
  EXPECT_EQ(lines[2].substr(0, 6), " 2001,");
  // 6 characters of label and 200 values of 16 characters, 3206 in all. The rest of the part is
  // 8736 - 200 = 8536 values, or 42 lines of 200 and one of 136.
  EXPECT_EQ(lines[2].size(), 6U + 200U * 16U);
  for (std::size_t i = 3; i < 45; ++i) {
    EXPECT_EQ(lines[i].size(), 200U * 16U) << i;
    EXPECT_NE(lines[i].substr(0, 5), " 2001");
  }
  EXPECT_EQ(lines[45].size(), 136U * 16U);
  EXPECT_EQ(lines[46].substr(0, 6), " 2002,");
  // Value 201 of part 1 opens the second line: 100 + 201 x 0.25.
  EXPECT_EQ(lines[3].substr(0, 16), "      150.25000,");
  Profilarkiv b;
  ASSERT_EQ(LesProfilarkiv(file, b), 0);
  expect_same(a, b);
  // Three profiles read plus ten free places.
  EXPECT_EQ(b.Kapasitet, 13);
}

TEST(ProfileArchive, VersionOneFileGivesFiftyTwoColumnsAndZeroLabels) {
  TempDir dir;
  const std::string file = dir.file("LASTPROFIL.ARCH");
  // Version 1 starts with a title line and the number of profiles. Its headers have name,
  // resolution and number of parts but no column count, and no label precedes the values.
  std::string text = "Lastprofiler fra gammel versjon\n 2\n 'FLAT','TIME', 1\n";
  // A line break after every tenth value shows that the 52 values of a part may run over several
  // lines.
  for (int k = 1; k <= 52; ++k) text += std::to_string(k) + (k % 10 == 0 ? "\n" : ", ");
  text += "\n 'TO','WEEK', 2\n";
  // Uses the repeat form of list input: "52*1.5" stands for 52 values of 1.5, and the second part
  // becomes 52 values of 2.5.
  for (int j = 1; j <= 2; ++j) text += "52*" + std::to_string(j) + ".5\n";
  write_file(file, text);
  Profilarkiv a;
  ASSERT_EQ(LesProfilarkiv(file, a), 0);
  ASSERT_EQ(a.AntallProfiler, 2);
  EXPECT_EQ(a.Kapasitet, 12);
  const Profil& p = a.profil(1);
  EXPECT_EQ(p.Navn, profile_name("FLAT"));
  EXPECT_EQ(p.Opplosning, "HOUR");  // "TIME" is held as "HOUR"
  EXPECT_EQ(p.AntallKolonner, 52);
  ASSERT_EQ(p.AntallDeler, 1);
  EXPECT_EQ(p.Deler[0].Etikett, 0);
  EXPECT_EQ(p.Deler[0].Verdier[0], 1.0F);
  EXPECT_EQ(p.Deler[0].Verdier[51], 52.0F);
  const Profil& q = a.profil(2);
  ASSERT_EQ(q.AntallDeler, 2);
  EXPECT_EQ(q.Deler[1].Verdier[51], 2.5F);
  EXPECT_EQ(q.Deler[1].Etikett, 0);
}

TEST(ProfileArchive, ThreeProfilesGiveThirteenPlacesAndGrowthKeepsThem) {
  TempDir dir;
  Profilarkiv a;
  for (const char* n : {"A", "B", "C"}) add(a, make_profile(n, "WEEK", 52, {1}, quarters));
  const std::string file = dir.file("LASTPROFIL.ARCH");
  ASSERT_EQ(SkrivProfilarkiv(file, a), 0);
  Profilarkiv b;
  ASSERT_EQ(LesProfilarkiv(file, b), 0);
  EXPECT_EQ(b.Kapasitet, 13);
  EXPECT_EQ(b.Profiler.size(), 13U);
  // Growing adds ten places, 13 to 23, and must carry the three profiles over unchanged, which
  // expect_same then checks.
  UtvidProfilarkiv(b);
  EXPECT_EQ(b.Kapasitet, 23);
  EXPECT_EQ(b.Profiler.size(), 23U);
  expect_same(a, b);
  EXPECT_EQ(b.profil(4).Navn, std::string(40, '\0'));  // a free place
}

// A file of one profile with the given resolution and part lines.
std::string one_profile(std::string_view res, int parts, std::string_view part_lines) {
  // The header promises three columns and `parts` parts, but nothing checks `part_lines` against
  // it. That lets a case pass too few values on purpose.
  return "    2,   1,\n 'P','" + std::string(res) + "',   3," + std::to_string(parts) + ",\n" +
         std::string(part_lines);
}

// An '@' in an expected line stands for the path of the file, which is not known until the case
// has its temporary folder.
struct BadFileCase {
  const char* what;
  std::string text;
  std::vector<std::string> expected;  // the message lines after the first empty line
};

TEST(ProfileArchive, RefusedFilesGiveTheirMessageAndStatusOne) {
  // The texts are compared to the letter. "XY" appears padded to four characters, and the profile
  // name is trimmed in the negative value message but padded in the short part message.
  const std::vector<BadFileCase> cases = {
      {"day resolution with a part", one_profile("DAY", 1, "1, 1, 2, 3\n"),
       {"  Funksjon ikke implementert", " Beklager rutina genererprofiler er ikke tilpasset",
        " data med d/gn oppl/sning.", " Behandlingen avsluttes."}},
      {"month resolution", one_profile("MND", 1, "1, 1, 2, 3\n"),
       {"  Funksjon ikke implementert", " Beklager rutina genererprofiler er ikke tilpasset",
        " data med maaneds oppl/sning.", " Behandlingen avsluttes."}},
      {"other resolution", one_profile("XY", 1, "1, 1, 2, 3\n"),
       {"  Funksjon ikke implementert", " Beklager rutina genererprofiler er ikke tilpasset",
        " data med XY   oppl/sning.", " behandlingen avsluttes."}},
      {"negative value", one_profile("HOUR", 2, "1, 1, 2, 3\n2, 0.5, -0.001, 0\n"),
       {" En profil kan ikke ha negative verdier.", " Filnavn : @", " Profilnavn : P", " Aarnr:    2",
        " Verdi:         -0.0010", " Lesing avsluttes."}},
      {"count unreadable", "Tittel\nmange\n",
       {"  Feil ved lesing av profilfil.", " Antall profiler.", " Filnavn : @", " Lesingen avsluttes."}},
      {"header unreadable", "    2,   1,\n 'P','HOUR', tre, 1\n",
       {"  Feil ved lesing av profilfil.", " Profilnavn, tidsoppl/sning og antall }r.", " Filnavn : @",
        " Lesingen avsluttes."}},
      {"part short", one_profile("HOUR", 1, "1, 1, 2\n"),
       {"  Feil ved lesing av profilfil.", " Data for profil.", " Filnavn : @",
        " Profilnavn : " + profile_name("P"), " Aarnr:    1", " Lesingen avsluttes."}},
  };
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string file = dir.file("LASTPROFIL.ARCH");
    write_file(file, c.text);
    Profilarkiv a;
    // Starts at 0 so that the 1 expected below must come from the call.
    int status = 0;
    const std::vector<std::string> out = lines_of_text(stdout_of([&] { status = LesProfilarkiv(file, a); }));
    EXPECT_EQ(status, 1);
    // Each message is framed by an empty line before and after. Comparing the whole list also
    // catches extra output.
    std::vector<std::string> expected = {""};
    for (std::string line : c.expected) {
      if (line.find('@') != std::string::npos) line.replace(line.find('@'), 1, file);
      expected.push_back(line);
    }
    expected.push_back("");
    EXPECT_EQ(out, expected);
  }
}

TEST(ProfileArchive, DayResolutionWithoutPartsAndZeroValuesAreAccepted) {
  TempDir dir;
  const std::string file = dir.file("LASTPROFIL.ARCH");
  // Day resolution is refused for its data, not in the header, so zero parts pass. Zero is the
  // lowest value accepted, next to the refused -0.001 above.
  write_file(file, "    2,   2,\n 'D','DAY', 3, 0,\n 'Z','HOUR', 3, 1,\n 5, 0, 0, 0\n");
  Profilarkiv a;
  ASSERT_EQ(LesProfilarkiv(file, a), 0);
  EXPECT_EQ(a.profil(1).Opplosning, "DAY ");
  EXPECT_EQ(a.profil(2).Deler[0].Etikett, 5);
}

TEST(ProfileArchive, RefusedWriteLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const std::string file = dir.file("EFFEKTPROFIL.ARCH");
  write_file(file, "old\n");
  Profilarkiv a;
  add(a, make_profile("DAGER", "DAY", 7, {1}, ones));
  std::string out = stdout_of([&] { EXPECT_EQ(SkrivProfilarkiv(file, a), 1); });
  EXPECT_NE(out.find(" data med d/gn oppl/sning."), std::string::npos);
  EXPECT_EQ(read_file(file), "old\n");
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
  // A folder that does not exist: the open message.
  Profilarkiv b;
  // The archive is empty, so the missing folder is the one thing that can stop this write.
  out = stdout_of([&] { EXPECT_EQ(SkrivProfilarkiv(dir.file("no/such/EFFEKTPROFIL.ARCH"), b), 1); });
  EXPECT_NE(out.find("  Feil ved }pning av profilfil."), std::string::npos);
  EXPECT_NE(out.find(" Skriving avsluttes."), std::string::npos);
}

// A table-layout file of two profiles (1 and 2 parts) with value
// 0.5 * row + part number (profile 2's parts are 2 and 3).
std::string table_file(int version, bool negative) {
  // After the version and number of profiles come names, parts per profile and labels. The rows
  // then have the row number and one column per part: A's single part, then B's two.
  std::string text = "  " + std::to_string(version) + ",  2\n'Navn','A','B'\n'Deler', 1, 2\n'Etikett', 10, 20, 21\n";
  for (int k = 1; k <= 8736; ++k) {
    const double v = 0.5 * k;
    // The negative value goes in row 100 of the last column, which is part 2 of profile B.
    text += std::to_string(k) + ", " + std::to_string(v + 1) + ", " + std::to_string(v + 2) + ", " +
            (negative && k == 100 ? std::string("-1") : std::to_string(v + 3)) + "\n";
  }
  return text;
}

TEST(ProfileArchive, TableLayoutVersionOne) {
  TempDir dir;
  const std::string file = dir.file("TABELL.ARCH");
  write_file(file, table_file(1, false));
  Profilarkiv a;
  ASSERT_EQ(LesProfilarkivTabell(file, a), 0);
  ASSERT_EQ(a.AntallProfiler, 2);
  // This reader makes room for exactly the profiles in the file, without the ten free places
  // LesProfilarkiv adds. A missing file still gives ten, as checked at the end.
  EXPECT_EQ(a.Kapasitet, 2);
  const Profil& b = a.profil(2);
  EXPECT_EQ(b.Navn, profile_name("B"));
  EXPECT_EQ(b.Opplosning, "HOUR");
  EXPECT_EQ(b.AntallKolonner, 8736);
  ASSERT_EQ(b.AntallDeler, 2);
  EXPECT_EQ(b.Deler[1].Etikett, 21);
  // Last row of the last column: 0.5 x 8736 + 3 = 4371.
  EXPECT_EQ(b.Deler[1].Verdier[8735], 0.5F * 8736 + 3);
  EXPECT_EQ(a.profil(1).Deler[0].Verdier[0], 1.5F);
  // Missing file: the empty archive.
  Profilarkiv e;
  EXPECT_EQ(LesProfilarkivTabell(dir.file("NONE"), e), 0);
  EXPECT_EQ(e.Kapasitet, 10);
}

TEST(ProfileArchive, TableLayoutRefusesOtherVersionsAndNegativeValues) {
  TempDir dir;
  const std::string file = dir.file("TABELL.ARCH");
  // Version 2 is valid for LesProfilarkiv but is refused in the table layout.
  write_file(file, table_file(2, false));
  Profilarkiv a;
  std::string out = stdout_of([&] { EXPECT_EQ(LesProfilarkivTabell(file, a), 1); });
  EXPECT_NE(out.find("Versjonsnr 2"), std::string::npos);
  write_file(file, table_file(1, true));
  Profilarkiv b;
  out = stdout_of([&] { EXPECT_EQ(LesProfilarkivTabell(file, b), 1); });
  EXPECT_NE(out.find(" En profil kan ikke ha negative verdier."), std::string::npos);
  // The message gives the part's number within the profile, 2, and not its label, which is 21.
  EXPECT_NE(out.find(" Aarnr:    2"), std::string::npos);
  // A file cut short names the data of a profile.
  std::string text = table_file(1, false);
  // Half the text still includes the short heading lines whole, so the cut falls among the 8736
  // rows and the failure concerns values, not the heading.
  write_file(file, text.substr(0, text.size() / 2));
  Profilarkiv c;
  out = stdout_of([&] { EXPECT_EQ(LesProfilarkivTabell(file, c), 1); });
  EXPECT_NE(out.find(" Data for profil."), std::string::npos);
}

}  // namespace
}  // namespace vardolin::test
