// Tests of the power profiles made from load-period values: the renaming
// table (appended and raised numbers, the wrap after 999, 40-character names,
// every number taken), sharing an equal profile, the two resolutions chosen
// by KWO_EFFEKTPROFIL, and the hourly expansion.
#include "area/profiles/power_profiles.hpp"
#include "area/profiles/profile_archive.hpp"
#include "config/environment/environment.hpp"
#include "support/stdout_capture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// An archive holding one-column profiles of the given names, profile i with
// the value i (so a new profile of value 0 equals none of them).
Profilarkiv archive_of(const std::vector<std::string>& names) {
  Profilarkiv a;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Room is made before the count goes up, since the new profile is then addressed by that
    // count, which has to lie within the table.
    if (a.AntallProfiler >= a.Kapasitet) UtvidProfilarkiv(a);
    a.AntallProfiler += 1;
    Profil& p = a.profil(a.AntallProfiler);
    p.Navn = profile_name(names[i]);
    p.Opplosning = "HOUR";
    p.AntallKolonner = 1;
    p.AntallDeler = 1;
    p.Deler = {Profildel{1, {static_cast<float>(i + 1)}}};
  }
  return a;
}

// Numbers are padded to three digits, 7 becoming stem + "007". Keep last at 999 or below: 3 -
// digits.size() is unsigned and would wrap round for four digits.
std::vector<std::string> numbered(const std::string& stem, int first, int last) {
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n) {
    std::string digits = std::to_string(n);
    names.push_back(stem + std::string(3 - digits.size(), '0') + digits);
  }
  return names;
}

// For the rows with status 1 the result stays empty and is not compared, because the loop leaves
// those cases early.
struct RenameCase {
  const char* what;
  std::vector<std::string> taken;
  std::string proposed;
  int status;
  std::string result;  // the new profile's name without trailing blanks
};

TEST(PowerProfiles, RenamingTable) {
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  // A suffix such as _001 takes four of the 40 characters, so 36 is the longest stem kept whole. A
  // name of 37 would reach 41 and loses its last character; 36 + 4 fits exactly.
  const std::string thirty_seven = forty.substr(0, 37);
  // The 999 numbered names and the bare ABC leave nothing free, so the search has to go through
  // the whole range and then give up instead of circling on.
  std::vector<std::string> abc_all = numbered("ABC_", 1, 999);
  abc_all.push_back("ABC");
  std::vector<std::string> forty_all = numbered(forty.substr(0, 36) + "_", 1, 999);
  forty_all.push_back(forty);
  // A name that already ends in a number is counted on from there: KRAFT_007 becomes KRAFT_008
  // although 001 is free. After 999 the count restarts at 001, and with that taken too the answer
  // is KRAFT_002.
  const std::vector<RenameCase> cases = {
      {"free name kept", {"X"}, "ABC", 0, "ABC"},
      {"ABC taken", {"ABC"}, "ABC", 0, "ABC_001"},
      {"ABC and ABC_001 taken", {"ABC", "ABC_001"}, "ABC", 0, "ABC_002"},
      {"counter below the suffix", {"KRAFT_007"}, "KRAFT_007", 0, "KRAFT_008"},
      {"suffix 999 wraps", {"KRAFT_999"}, "KRAFT_999", 0, "KRAFT_001"},
      {"wrap to the next free", {"KRAFT_999", "KRAFT_001"}, "KRAFT_999", 0, "KRAFT_002"},
      {"long name", {"ABCDEFGHIJ"}, "ABCDEFGHIJ", 0, "ABCDEFGHIJ_001"},
      {"40 characters", {forty}, forty, 0, forty.substr(0, 36) + "_001"},
      {"40 characters, 001 taken", {forty, forty.substr(0, 36) + "_001"}, forty, 0, forty.substr(0, 36) + "_002"},
      {"37 characters", {thirty_seven}, thirty_seven, 0, thirty_seven.substr(0, 36) + "_001"},
      {"36 characters", {forty.substr(0, 36)}, forty.substr(0, 36), 0, forty.substr(0, 36) + "_001"},
      {"blank name", {"X"}, "", 0, ""},
      {"every number taken", abc_all, "ABC", 1, ""},
      {"every number taken, 40 characters", forty_all, forty, 1, ""},
  };
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.what);
    Profilarkiv a = archive_of(c.taken);
    const std::int32_t before = a.AntallProfiler;
    // The name goes in as the proposal and comes back as the name in use, so the call gets a copy
    // and the table row stays unchanged.
    std::string name = c.proposed;
    const std::vector<float> values = {0.0F};
    const std::vector<std::int32_t> labels = {104};
    int status = -1;
    const std::string out = stdout_of([&] { status = FinnEllerLagProfil(a, name, "HOUR", 1, 1, values, labels); });
    // The status is carried out of the lambda and asserted here, since a failed ASSERT inside the
    // lambda would leave just the lambda and let the test run on.
    ASSERT_EQ(status, c.status);
    if (c.status != 0) {
      // A refusal must leave the archive as it was, with no half-made profile counted.
      EXPECT_EQ(a.AntallProfiler, before);
      EXPECT_NE(out.find("Fant ikke ledig profilnavn."), std::string::npos);
      continue;
    }
    EXPECT_EQ(out, "");
    EXPECT_EQ(name, c.result);
    // Asserted before the last profile is read; if the call had shared an existing profile, the
    // checks below would look at the wrong one.
    ASSERT_EQ(a.AntallProfiler, before + 1);
    const Profil& p = a.profil(a.AntallProfiler);
    EXPECT_EQ(p.Navn, profile_name(c.result));
    EXPECT_EQ(p.Navn.size(), 40U);
    EXPECT_EQ(p.Deler[0].Etikett, 104);
  }
}

TEST(PowerProfiles, EqualValuesShareOneProfile) {
  Profilarkiv a = archive_of({"OTHER"});
  const std::vector<float> values = {0.5F, 1.5F};
  const std::vector<std::int32_t> labels = {52};
  std::string first = "PE_A";
  ASSERT_EQ(FinnEllerLagProfil(a, first, "PAVS", 2, 1, values, labels), 0);
  std::string second = "PE_B";
  const std::vector<std::int32_t> other_label = {104};  // labels are not compared
  // PE_B is proposed, but the values and the resolution match PE_A, so second is rewritten to PE_A
  // and nothing is added. The count of 2 below is OTHER and PE_A.
  ASSERT_EQ(FinnEllerLagProfil(a, second, "PAVS", 2, 1, values, other_label), 0);
  EXPECT_EQ(first, "PE_A");
  EXPECT_EQ(second, "PE_A");
  EXPECT_EQ(a.AntallProfiler, 2);
  // Another resolution is another profile.
  std::string third = "PE_A";
  // Here the values match but the resolution does not, so no profile is shared. PE_A is already
  // taken as a name, which leads to PE_A_001.
  ASSERT_EQ(FinnEllerLagProfil(a, third, "HOUR", 2, 1, values, labels), 0);
  EXPECT_EQ(third, "PE_A_001");
  // A refused resolution adds nothing.
  std::string fourth = "PE_D";
  const std::string out = stdout_of([&] { EXPECT_EQ(FinnEllerLagProfil(a, fourth, "DAY", 2, 1, values, labels), 1); });
  EXPECT_NE(out.find(" data med d/gn oppl/sning."), std::string::npos);
  // Still three after the refusal: OTHER, PE_A and PE_A_001.
  EXPECT_EQ(a.AntallProfiler, 3);
}

TEST(PowerProfiles, FullTableGrowsByTen) {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back("P" + std::to_string(i));
  Profilarkiv a = archive_of(names);
  ASSERT_EQ(a.Kapasitet, 10);
  std::string name = "NY";
  // Zero equals none of the values 1 to 10 given out by archive_of, so NY needs a place of its own
  // and the full table has to grow.
  const std::vector<float> values = {0.0F};
  const std::vector<std::int32_t> labels = {1};
  ASSERT_EQ(FinnEllerLagProfil(a, name, "WEEK", 1, 1, values, labels), 0);
  EXPECT_EQ(a.Kapasitet, 20);
  EXPECT_EQ(a.AntallProfiler, 11);
  // An old profile is looked up after the growth to show that the rows kept their contents and
  // their numbers.
  EXPECT_EQ(a.profil(3).Navn, profile_name("P2"));
}

// Five load periods: weekend 5; weekdays 1 (hours 1-6), 2 (7-12), 3 (13-18),
// 4 (19-24).
Prisavsnitt five_periods() {
  Prisavsnitt def;
  def.NPENM = 5;
  // TIMDOGN is indexed as (hour, day), both from 1. On weekdays the whole-number division groups
  // six hours: hour 6 gives 5 / 6 + 1 = 1, hour 7 gives 6 / 6 + 1 = 2 and hour 24 gives 23 / 6 + 1
  // = 4.
  def.TIMDOGN.allocate_extents({24, 7});
  for (int d = 1; d <= 7; ++d)
    for (int h = 1; h <= 24; ++h) def.TIMDOGN(h, d) = d >= 6 ? 5 : (h - 1) / 6 + 1;
  return def;
}

TEST(PowerProfiles, VelgEffektprofilByRunMode) {
  const Prisavsnitt def = five_periods();
  const std::vector<float> values = {0.1F, 0.2F, 0.3F, 0.4F, 0.5F};
  // Both runs below write to this one archive, so the second meets the profile of the first. That
  // is what tests the choice of name between resolutions.
  Profilarkiv a;
  // The setting is a global shared with other tests, so it is kept here and put back at the end.
  const std::string saved = Miljoverdier.KWO_EFFEKTPROFIL;

  Miljoverdier.KWO_EFFEKTPROFIL = "PRIS";
  std::string name = "PE_OBJ";
  ASSERT_EQ(VelgEffektprofil(def, 104, values, a, name), 0);
  EXPECT_EQ(name, "PE_OBJ");
  const Profil& pavs = a.profil(1);
  EXPECT_EQ(pavs.Opplosning, "PAVS");
  // In this mode there is one column per load period, in period order, so the five input values
  // are stored unchanged.
  EXPECT_EQ(pavs.AntallKolonner, 5);
  EXPECT_EQ(pavs.AntallDeler, 1);
  EXPECT_EQ(pavs.Deler[0].Etikett, 104);
  EXPECT_EQ(pavs.Deler[0].Verdier, values);

  Miljoverdier.KWO_EFFEKTPROFIL = "";
  name = "PE_OBJ";
  ASSERT_EQ(VelgEffektprofil(def, 104, values, a, name), 0);
  EXPECT_EQ(name, "PE_OBJ_001");  // same values, other resolution: a second profile
  const Profil& hour = a.profil(2);
  EXPECT_EQ(hour.Opplosning, "HOUR");
  // The week is one row of 7 * 24 hours, and hour h of day d is element (d - 1) * 24 + h - 1.
  // Tuesday's hour 20 is therefore 24 + 19 = 43.
  ASSERT_EQ(hour.AntallKolonner, 168);
  // Monday 03:00 -> period 1, Tuesday 20:00 -> 4, Saturday 10:00 -> 5.
  EXPECT_EQ(hour.Deler[0].Verdier[2], 0.1F);
  EXPECT_EQ(hour.Deler[0].Verdier[24 + 19], 0.4F);
  EXPECT_EQ(hour.Deler[0].Verdier[5 * 24 + 9], 0.5F);
  // The sum should be 30 * 1.0 + 24 = 54. It catches misplaced hours that the three samples miss,
  // with a tolerance because 0.1 and its like are not exact as floats.
  double sum = 0;
  for (float v : hour.Deler[0].Verdier) sum += v;
  // Weekdays: 6 hours each of 0.1..0.4 a day; weekend 48 hours of 0.5.
  EXPECT_NEAR(sum, 5 * 6 * (0.1 + 0.2 + 0.3 + 0.4) + 48 * 0.5, 1e-4);

  // Too few values for the load periods.
  name = "PE_X";
  // Three values cannot cover the five periods of the definition, so the call fails with status 1.
  EXPECT_EQ(VelgEffektprofil(def, 1, std::span<const float>(values).first(3), a, name), 1);
  Miljoverdier.KWO_EFFEKTPROFIL = saved;
}

TEST(PowerProfiles, AvsnittTilTimerClearsThenFillsTheWeek) {
  const Prisavsnitt def = five_periods();
  const std::vector<float> values = {1, 2, 3, 4, 5};
  // The 9s mark what was there before. The 168 hours of the week are filled and the 32 places
  // after them must become 0, not keep the 9.
  std::vector<float> out(200, 9.0F);
  AvsnittTilTimer(200, values, def, out);
  EXPECT_EQ(out[0], 1.0F);
  EXPECT_EQ(out[167], 5.0F);
  EXPECT_EQ(out[168], 0.0F);
  EXPECT_EQ(out[199], 0.0F);
  // A hundred places cannot hold a week of 168 hours, and the call then leaves the array alone
  // without clearing it.
  std::vector<float> short_out(100, 9.0F);
  AvsnittTilTimer(100, values, def, short_out);  // too small: untouched
  EXPECT_EQ(short_out[0], 9.0F);
}

}  // namespace
}  // namespace vardolin::test
