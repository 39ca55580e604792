// Tests of the profile lookup (FinnProfil) and the maintenance routines:
// the table of asked counts, the weekly-profile switch, long profiles, case,
// rolling the years, the table chosen by the archive's kind, updates, equal
// profiles, the list and the shown values.
#include "area/profiles/profile_archive.hpp"
#include "archive_add.hpp"
#include "area/profiles/profile_lookup.hpp"
#include "config/environment/environment.hpp"
#include "support/stdout_capture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// Value k of part p of every fixture profile: p * 1000 + k.
float value(std::int32_t k, std::int32_t p) { return static_cast<float>(p * 1000 + k); }

// Each value tells its own place: column 5 of part 2 holds 2005. Up to 1000 columns no two cells
// of a profile share a value, so a test that finds the right number has also found the right part
// and column.
Profil make_profile(std::string_view name, std::string_view res, std::int32_t columns, std::int32_t parts,
                    std::int32_t first_label) {
  Profil p;
  p.Navn = profile_name(name);
  p.Opplosning = std::string(res);
  p.AntallKolonner = columns;
  p.AntallDeler = parts;
  for (std::int32_t j = 1; j <= parts; ++j) {
    Profildel d;
    d.Etikett = first_label + j - 1;
    for (std::int32_t k = 1; k <= columns; ++k) d.Verdier.push_back(value(k, j));
    p.Deler.push_back(d);
  }
  return p;
}

// The order of the add calls fixes the 1-based numbers P168 = 1, W52 = 2 and LONG = 3. Later tests
// use these numbers directly, as in a.profil(2) for W52, so a new profile belongs at the end.
Profilarkiv fixture() {
  Profilarkiv a;
  a.Filnavn = "/data/set/LASTPROFIL.ARCH";
  add(a, make_profile("P168", "HOUR", 168, 3, 1990));
  add(a, make_profile("W52", "WEEK", 52, 5, 2001));
  add(a, make_profile("LONG", "HOUR", 8736, 2, 1));
  return a;
}

// The counts with _in are what the caller asks for, 0 meaning the profile's own count; those with
// _out are what FinnProfil must write back into the same variables.
struct LookupCase {
  const char* what;
  const char* name;
  std::int32_t columns_in, parts_in;
  bool per_year;
  std::int32_t columns_out, parts_out;
  int status;
  bool long_flag;
  // Expected value at (k, p) and label of part p of the result.
  std::function<float(std::int32_t, std::int32_t)> expected;
  std::function<std::int32_t(std::int32_t)> label;
};

TEST(ProfileLookup, FinnProfilTable) {
  // Two rows worked through: with 10 parts asked of a 3-part profile, parts 4 to 10 repeat part 3,
  // so cell (5, 7) is 3005 with label 0. With 168 by 7 asked of LONG, the request is overruled and
  // the full 8736 by 2 comes back with the flag set.
  const std::vector<LookupCase> cases = {
      {"counts 0/0", "P168", 0, 0, false, 168, 3, 0, false, value, [](std::int32_t p) { return 1989 + p; }},
      {"52 of 168", "P168", 52, 0, false, 52, 3, 1, false, value, [](std::int32_t p) { return 1989 + p; }},
      {"10 parts of 3", "P168", 0, 10, false, 168, 10, 0, false,
       [](std::int32_t k, std::int32_t p) { return value(k, std::min(p, 3)); },
       [](std::int32_t p) { return p <= 3 ? 1989 + p : 0; }},
      {"WEEK, switch off", "W52", 0, 5, false, 52, 5, 0, false, [](std::int32_t k, std::int32_t) { return value(k, 1); },
       [](std::int32_t p) { return p == 1 ? 2001 : 0; }},
      {"WEEK, switch on", "W52", 0, 5, true, 52, 5, 0, false, value, [](std::int32_t p) { return 2000 + p; }},
      {"8736 columns", "LONG", 168, 7, false, 8736, 2, 0, true, value, [](std::int32_t p) { return p; }},
  };
  const Profilarkiv a = fixture();
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The switch is a global that FinnProfil reads, so each case sets it itself, -1 for on and 0
    // for off, and does not inherit the setting of the case before.
    Miljobrytere.UkeprofilPerAar = c.per_year ? -1 : 0;
    std::int32_t columns = c.columns_in;
    std::int32_t parts = c.parts_in;
    PArray<float, 2> values;
    PArray<std::int32_t, 1> labels;
    // Starting from the opposite of the expected flag makes a lookup that forgets to write it
    // fail, in the true cases as well as the false ones.
    bool long_flag = !c.long_flag;
    const std::string out =
        stdout_of([&] { EXPECT_EQ(FinnProfil(a, c.name, columns, parts, values, labels, long_flag), c.status); });
    // Asking for 52 of 168 columns gives status 1 but no message, and the 52 columns are still
    // filled; the status is the caller's sole sign of the shortened profile.
    EXPECT_EQ(out, "");
    EXPECT_EQ(columns, c.columns_out);
    EXPECT_EQ(parts, c.parts_out);
    EXPECT_EQ(long_flag, c.long_flag);
    // The extents are asserted before the loops because the loops index values up to these bounds.
    ASSERT_EQ(values.extent(1), c.columns_out);
    ASSERT_EQ(values.extent(2), c.parts_out);
    for (std::int32_t p = 1; p <= parts; ++p) {
      EXPECT_EQ(labels(p), c.label(p)) << p;
      // The first wrong value ends the test; with EXPECT a shifted LONG profile could report up to
      // 17472 failures (8736 * 2).
      for (std::int32_t k = 1; k <= columns; ++k) ASSERT_EQ(values(k, p), c.expected(k, p)) << k << "," << p;
    }
  }
  Miljobrytere.UkeprofilPerAar = 0;
}

// FinnProfil compares names with their case, unlike FinnTemperaturprofil, which finds "Bergen"
// when asked for "bergen".
TEST(ProfileLookup, NameInOtherCaseIsNotFound) {
  const Profilarkiv a = fixture();
  // The counts 7 and 2 differ from the 168 and 3 of P168, and the array below holds a marked cell,
  // so a failed lookup that overwrites its arguments is noticed.
  std::int32_t columns = 7;
  std::int32_t parts = 2;
  PArray<float, 2> values;
  values.allocate_extents({1, 1});
  values(1, 1) = 42.0F;
  PArray<std::int32_t, 1> labels;
  bool long_flag = false;
  const std::string out = stdout_of([&] { EXPECT_EQ(FinnProfil(a, "p168", columns, parts, values, labels, long_flag), 1); });
  EXPECT_EQ(out, "\n Error: Cannot find:" + profile_name("p168") + "\n\n");
  EXPECT_EQ(columns, 7);
  EXPECT_EQ(parts, 2);
  EXPECT_EQ(values(1, 1), 42.0F);
  EXPECT_FALSE(labels.has_storage());
}

TEST(ProfileLookup, RullProfilaarMovesValuesAndRelabels) {
  Profilarkiv a;
  add(a, make_profile("R", "WEEK", 2, 3, 1990));  // parts A, B, C
  // The year is the new first label, not a distance to roll. Labels go from 1990-1992 to
  // 2000-2002, yet the values move just one part forward: A is dropped, and C stays in the last
  // part as well as moving to the middle.
  RullProfilaar(a, 2000);
  const Profil& p = a.profil(1);
  EXPECT_EQ(p.Deler[0].Etikett, 2000);
  EXPECT_EQ(p.Deler[1].Etikett, 2001);
  EXPECT_EQ(p.Deler[2].Etikett, 2002);
  EXPECT_EQ(p.Deler[0].Verdier, (std::vector<float>{2001, 2002}));  // B
  EXPECT_EQ(p.Deler[1].Verdier, (std::vector<float>{3001, 3002}));  // C
  EXPECT_EQ(p.Deler[2].Verdier, (std::vector<float>{3001, 3002}));  // C
}

TEST(ProfileLookup, TableChosenByArchiveKindNeverAnAbsentOne) {
  // A load archive read from a folder keeps its load table.
  const Profilarkiv load = fixture();
  EXPECT_EQ(FinnProfilNr(load, "W52"), 2);
  EXPECT_EQ(FinnProfilNr(load, "NONE"), -1);
  // A temperature archive without a table, though it counts profiles.
  Profilarkiv temp;
  temp.Type = Arkivtype::Temperatur;
  temp.Filnavn = "LASTPROFIL.ARCH";
  // The count claims three profiles while the table is absent. The lookup must answer -1 here and
  // not index rows up to the count.
  temp.AntallProfiler = 3;
  EXPECT_EQ(FinnProfilNr(temp, "T1"), -1);
  // The list is captured now, while the table is still absent, and compared further down once the
  // heading text has been built.
  const std::string empty_list = stdout_of([&] { ListProfiler(temp); });
  temp.HarTemperaturtabell = true;
  temp.Temperaturprofiler.resize(1);
  temp.Temperaturprofiler[0].Navn = profile_name("T1");
  // Temperature profiles carry the resolution padded to ten characters, while load profiles made
  // by make_profile carry the bare word.
  temp.Temperaturprofiler[0].Opplosning = "WEEK      ";
  temp.AntallProfiler = 1;
  EXPECT_EQ(FinnProfilNr(temp, "T1"), 1);
  // A load archive whose table was never made.
  Profilarkiv bare;
  bare.AntallProfiler = 2;
  EXPECT_EQ(FinnProfilNr(bare, "P168"), -1);

  const std::string dashes(54, '-');
  const std::string head = " \n Liste med registrerte profiler\n " + dashes + "\n Nr    Navn" + std::string(33, ' ') +
                           "Oppl/sning \n " + dashes + "\n";
  EXPECT_EQ(empty_list, head + " \n");
  // The resolution takes six places after the name in both kinds of list, but the padded
  // temperature text leaves its blank behind the word and the bare load text has it in front.
  EXPECT_EQ(stdout_of([&] { ListProfiler(temp); }), head + "    1 " + profile_name("T1") + " WEEK \n \n");
  EXPECT_EQ(stdout_of([&] { ListProfiler(load); }),
            head + "    1 " + profile_name("P168") + "  HOUR\n    2 " + profile_name("W52") + "  WEEK\n    3 " +
                profile_name("LONG") + "  HOUR\n \n");
}

TEST(ProfileLookup, OppdaterProfilReplacesParts) {
  Profilarkiv a = fixture();
  // Same part count: labels and values replaced in place.
  std::vector<float> v(52 * 5, 0.5F);
  std::vector<std::int32_t> labels = {1, 2, 3, 4, 5};
  // The values lie part after part in one flat array: column k of part p is element (p - 1) * 52 +
  // k - 1, so the last cell checked below, column 52 of part 5, comes from element 259, the end of
  // the array.
  ASSERT_EQ(OppdaterProfil(a, "W52", 52, 5, v, labels), 0);
  EXPECT_EQ(a.profil(2).Deler[4].Etikett, 5);
  EXPECT_EQ(a.profil(2).Deler[4].Verdier[51], 0.5F);
  // Another part count: the profile takes the new counts.
  std::vector<float> w = {1, 2, 3, 4};
  std::vector<std::int32_t> two = {7, 8};
  ASSERT_EQ(OppdaterProfil(a, "P168", 2, 2, w, two), 0);
  EXPECT_EQ(a.profil(1).AntallDeler, 2);
  EXPECT_EQ(a.profil(1).AntallKolonner, 2);
  // With two columns, part 2 starts at element 2 of w, hence 3 and 4. An array read row by row
  // would give 2 and 4.
  EXPECT_EQ(a.profil(1).Deler[1].Verdier, (std::vector<float>{3, 4}));
  EXPECT_EQ(OppdaterProfil(a, "NONE", 2, 2, w, two), 1);
  // Two columns by three parts need six values and three labels, but w has four and two has two,
  // so the update is refused.
  EXPECT_EQ(OppdaterProfil(a, "P168", 2, 3, w, two), 1);  // arrays too short
}

TEST(ProfileLookup, FinnLikProfilComparesResolutionCountsAndValues) {
  Profilarkiv a;
  add(a, make_profile("A", "HOUR", 2, 1, 1));
  // A and B hold the same values 1001 and 1002 and differ in resolution alone, so the search for
  // PAVS has to pass over A to reach B.
  add(a, make_profile("B", "PAVS", 2, 1, 1));
  std::string name;
  const std::vector<float> same = {1001, 1002};
  FinnLikProfil(a, name, "PAVS", 2, 1, same);
  EXPECT_EQ(name, profile_name("B"));
  FinnLikProfil(a, name, "WEEK", 2, 1, same);
  // No match is reported through the name, as 40 blanks, so a caller must test for a blank name.
  EXPECT_EQ(name, std::string(40, ' '));
  a.profil(1).Deler[0].Verdier[0] = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> nan = {std::numeric_limits<float>::quiet_NaN(), 1002};
  FinnLikProfil(a, name, "HOUR", 2, 1, nan);
  EXPECT_EQ(name, std::string(40, ' '));  // a NaN equals nothing
}

TEST(ProfileLookup, VisProfilShowsPartsSideBySide) {
  Profilarkiv a;
  // Six parts are one more than fit side by side, which forces a second block. Value numbers run
  // on through the parts as (part - 1) * 2 + column, so part 6 starts at 11.
  add(a, make_profile("V", "WEEK", 2, 6, 1));
  const std::string out = stdout_of([&] { EXPECT_EQ(VisProfil(a, "V"), 0); });
  // Each part takes 15 characters, so the rule is 75 wide for five parts and 15 wide for the one
  // left over in the second block.
  const std::string d5 = " " + std::string(75, '-') + "\n";
  std::string expected = d5;
  std::string h1 = " ";
  std::string h2 = " ";
  for (int j = 0; j < 5; ++j) {
    h1 += "Uke   Relativ  ";
    h2 += "nr    ukeverdi ";
  }
  expected += h1 + "\n" + h2 + "\n" + d5;
  // Row 1: value numbers 1, 3, 5, 7, 9 with values 1001, 2001, ... 5001.
  expected += "      1  1001.000      3  2001.000      5  3001.000      7  4001.000      9  5001.000 \n";
  expected += "      2  1002.000      4  2002.000      6  3002.000      8  4002.000     10  5002.000 \n";
  expected += " " + std::string(15, '-') + "\n Uke   Relativ  \n nr    ukeverdi \n " + std::string(15, '-') + "\n";
  expected += "     11  6001.000 \n     12  6002.000 \n";
  EXPECT_EQ(out, expected);
  // For an unknown name VisProfil returns 1 and writes nothing; FinnProfil also returns 1 but
  // prints an error.
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(VisProfil(a, "X"), 1); }), "");
}

}  // namespace
}  // namespace vardolin::test
