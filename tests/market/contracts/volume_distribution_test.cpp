// Spreading of contract volumes by weekly and power profiles: the week and
// part maps as tables, hourly profiles turned into load-period means, and
// whole contracts against hand-computed cells (factors per load period,
// equal factors and the 1.0 replacement, a type-2 sign, a period over a year
// end, a period beyond the area, one far beyond week 1309 in a one-year
// area, a zero profile and the refusals). Profile archives are stand-ins.
#include "market/contracts/volume_distribution.hpp"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace vardolin {
namespace {

TEST(ProfilUke, WeekOntoProfile) {
  const struct {
    std::int32_t w, L, expected;
  } rows[] = {{1, 52, 1}, {52, 52, 52}, {60, 52, 8}, {104, 52, 52}, {105, 104, 53}, {156, 104, 104}, {53, 52, 1}};
  for (const auto& r : rows) EXPECT_EQ(ProfilUke(r.w, r.L), r.expected) << r.w << " " << r.L;
}

TEST(ProfilDel, PartOfTheWeek) {
  const std::vector<std::int32_t> labels{20, 52};
  const struct {
    std::int32_t w, part;
  } rows[] = {{1, 1}, {20, 1}, {21, 2}, {52, 2}, {53, 1}, {72, 1}, {73, 2}, {104, 2}};
  for (const auto& r : rows) EXPECT_EQ(ProfilDel(2, labels, r.w), r.part) << r.w;
  EXPECT_EQ(ProfilDel(0, labels, 30), 1);                    // no parts
  EXPECT_EQ(ProfilDel(1, std::vector<std::int32_t>{10}, 30), 1);  // no label reaches the week
  // At most 25 years are taken back: week 1560 stays above the label.
  EXPECT_EQ(ProfilDel(2, std::vector<std::int32_t>{300, 52}, 1560), 1);
  EXPECT_EQ(ProfilDel(2, std::vector<std::int32_t>{10, 52}, 1300 + 30), 2);  // 25 x 52 back: week 30
}

// Two load periods: hours 1..84 of the week in period 1, 85..168 in period 2.
Prisavsnitt two_periods(std::int32_t first = 84) {
  std::vector<std::int32_t> map(168);
  for (int h = 1; h <= 168; ++h) map[static_cast<std::size_t>(h - 1)] = h <= first ? 1 : 2;
  const std::vector<std::int32_t> hours{first, 168 - first};
  return make_period_definition(2, hours, map);
}

TEST(TimeprofilTilAvsnitt, MeansOverTheHoursOfEachPeriod) {
  std::vector<float> values(2 * 168);
  for (int h = 1; h <= 168; ++h) {
    values[static_cast<std::size_t>(h - 1)] = static_cast<float>(h);
    values[static_cast<std::size_t>(168 + h - 1)] = 3.0F;
  }
  PArray<float, 2> f;
  TimeprofilTilAvsnitt(168, 2, values, two_periods(), f);
  ASSERT_EQ(f.extent(1), 2);
  ASSERT_EQ(f.extent(2), 2);
  EXPECT_FLOAT_EQ(f(1, 1), 42.5F);   // (1 + 84) / 2
  EXPECT_FLOAT_EQ(f(2, 1), 126.5F);  // (85 + 168) / 2
  EXPECT_FLOAT_EQ(f(1, 2), 3.0F);
  EXPECT_FLOAT_EQ(f(2, 2), 3.0F);
}

// A stand-in archive: name -> (columns, parts, values column-first, labels).
struct Profile {
  std::int32_t columns = 0;
  std::int32_t parts = 0;
  std::vector<float> values;
  std::vector<std::int32_t> labels;
};

Profilfinner archive(std::map<std::string, Profile> profiles) {
  return [profiles](std::string_view name, std::int32_t& k, std::int32_t& d, PArray<float, 2>& v,
                    PArray<std::int32_t, 1>& e) {
    const auto it = profiles.find(std::string(name));
    if (it == profiles.end()) return 1;
    const Profile& p = it->second;
    if (k == 0) k = p.columns;
    if (d == 0) d = p.parts;
    v.allocate({1, 1}, {p.columns, p.parts});
    std::copy(p.values.begin(), p.values.end(), v.begin());
    e.allocate({1}, {p.parts});
    std::copy(p.labels.begin(), p.labels.end(), e.begin());
    return k == p.columns ? 0 : 1;
  };
}

Profile weekly(float value, std::int32_t years = 1) {
  return {52, years, std::vector<float>(static_cast<std::size_t>(52 * years), value),
          std::vector<std::int32_t>(static_cast<std::size_t>(years), 52)};
}

Profiloppslag lookups() {
  Profile hourly{168, 2, std::vector<float>(2 * 168, 1.0F), {20, 52}};
  for (int h = 1; h <= 56; ++h) hourly.values[static_cast<std::size_t>(h - 1)] = 2.0F;  // part 1: 2 then 1
  Profiloppslag o;
  o.Last = archive({{"FLAT", weekly(1.0F)}, {"ZERO", weekly(0.0F)}, {"DAYS", {7, 1, std::vector<float>(7, 1.0F), {52}}}});
  o.Effekt = archive({{"TWO TO ONE", {2, 1, {2.0F, 1.0F}, {52}}},
                      {"EQUAL", {2, 1, {5.0F, 5.0F}, {52}}},
                      {"ODD", {5, 1, {1, 2, 3, 4, 5}, {52}}},
                      {"HOURLY", hourly}});
  o.Effektarkivnavn = "EFFEKTPROFIL.ARCH";
  return o;
}

Avtale contract(std::int32_t type, std::string weekly_name, std::string power_name,
                std::vector<std::tuple<std::int32_t, std::int32_t, float>> periods) {
  Avtale a;
  a.Nummer = 7;
  a.Navn = "LAST";
  a.Type = type;
  a.Ukeprofilnavn = std::move(weekly_name);
  a.Effektprofilnavn = std::move(power_name);
  for (auto [u, e, v] : periods) {
    Avtaleperiode p;
    p.Startuke = u;
    p.Sluttuke = e;
    p.Volum = v;
    a.Perioder.push_back(p);
  }
  a.AntallPerioder = static_cast<std::int32_t>(a.Perioder.size());
  return a;
}

struct Spread {
  std::vector<float> work;
  std::int32_t first = -1, last = -1;
  int status = -1;
  std::string out;
  std::int32_t N;
  Spread(const Avtale& a, std::int32_t weeks = 52, Prisavsnitt def = two_periods(56)) : N(weeks) {
    work.assign(static_cast<std::size_t>(2 * N), 99.0F);
    testing::internal::CaptureStdout();
    status = FordelAvtalevolum(def, N, 0, 0, a, lookups(), first, last, work);
    out = testing::internal::GetCapturedStdout();
  }
  float cell(int l, int w) const { return work[static_cast<std::size_t>(2 * (w - 1) + l - 1)]; }
  float total() const { return std::accumulate(work.begin(), work.end(), 0.0F); }
};

// Load periods of 56 and 112 hours. Factors (2, 1) have the hour-weighted
// mean (56 x 2 + 112 x 1) / 168 = 4/3, so a week's share s goes
// s x (2 / (4/3)) x 56/168 = s/2 and s x (1 / (4/3)) x 112/168 = s/2.
TEST(FordelAvtalevolum, SpreadByWeeklyAndPowerProfile) {
  const struct {
    const char* name;
    Avtale a;
    std::int32_t weeks;
    std::vector<std::tuple<int, int, float>> cells;  // (l, w, value)
    float total;
    std::int32_t first, last;
  } cases[] = {
      {"weeks 10-13 of 8 GWh", contract(1, "FLAT", "TWO TO ONE", {{10, 13, 8.0F}}), 52,
       {{1, 10, 1.0F}, {2, 10, 1.0F}, {1, 13, 1.0F}, {2, 13, 1.0F}, {1, 9, 0.0F}, {1, 14, 0.0F}}, 8.0F, 10, 13},
      {"type 2 sells", contract(2, "FLAT", "TWO TO ONE", {{10, 13, 8.0F}}), 52,
       {{1, 10, -1.0F}, {2, 12, -1.0F}}, -8.0F, 10, 13},
      {"equal factors go by hours", contract(1, "FLAT", "EQUAL", {{1, 1, 3.0F}}), 52,
       {{1, 1, 1.0F}, {2, 1, 2.0F}}, 3.0F, 1, 1},
      {"other column count: 1.0 everywhere", contract(1, "FLAT", "ODD", {{1, 1, 3.0F}}), 52,
       {{1, 1, 1.0F}, {2, 1, 2.0F}}, 3.0F, 1, 1},
      // Weeks 40-52 and 1-10 share 23 GWh, only weeks 1-10 are in the table.
      {"over a year end", contract(4, "FLAT", "EQUAL", {{40, 10, 23.0F}}), 52,
       {{1, 1, 1.0F / 3.0F}, {2, 10, 2.0F / 3.0F}, {1, 40, 0.0F}}, 10.0F, 1, 10},
      // Weeks 50-54: 53 and 54 count as weeks 1 and 2 of the profile.
      {"beyond the area", contract(1, "FLAT", "EQUAL", {{50, 54, 5.0F}}), 52,
       {{1, 50, 1.0F / 3.0F}, {2, 52, 2.0F / 3.0F}}, 3.0F, 50, 52},
      // In a one-year area an end beyond 1309 is taken as 1309: the weeks
      // 50..1309 (1260 of them) share the volume.
      {"far beyond 1309 in one year", contract(1, "FLAT", "EQUAL", {{50, 1400, 1260.0F}}), 52,
       {{1, 50, 1.0F / 3.0F}, {2, 51, 2.0F / 3.0F}}, 3.0F, 50, 52},
      {"zero profile", contract(1, "ZERO", "EQUAL", {{1, 52, 5.0F}}), 52, {{1, 1, 0.0F}}, 0.0F, 52, 1},
      // Hourly profile: part 1 (weeks 1-20) has 2 in period 1's hours and 1
      // after; part 2 is flat.
      {"hourly parts", contract(1, "FLAT", "HOURLY", {{15, 15, 2.0F}, {30, 30, 3.0F}}), 52,
       {{1, 15, 1.0F}, {2, 15, 1.0F}, {1, 30, 1.0F}, {2, 30, 2.0F}}, 5.0F, 15, 30},
  };
  for (const auto& c : cases) {
    Spread s(c.a, c.weeks);
    ASSERT_EQ(s.status, 0) << c.name << s.out;
    for (auto [l, w, v] : c.cells) EXPECT_NEAR(s.cell(l, w), v, 1e-5F) << c.name << " " << l << "," << w;
    EXPECT_NEAR(s.total(), c.total, 1e-4F) << c.name;
    EXPECT_EQ(s.first, c.first) << c.name;
    EXPECT_EQ(s.last, c.last) << c.name;
  }
}

TEST(FordelAvtalevolum, OtherColumnCountIsAnnounced) {
  Spread s(contract(1, "FLAT", "ODD", {{1, 1, 3.0F}}));
  EXPECT_EQ(s.out,
            " Contract no:   7 LAST\n"
            "Error when using profile: ODD\n"
            " Using 1.0 in all price section\n"
            "\n");
}

TEST(FordelAvtalevolum, Refusals) {
  {
    Spread s(contract(1, " ", "EQUAL", {{1, 1, 3.0F}}));
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.out, "\n\n Dellast mangler navn paa lastprofil\n Dellast nr:    7, Navn LAST\n Beregningene avsluttes.\n");
    EXPECT_FLOAT_EQ(s.total(), 0.0F);  // zeroed before the check
  }
  {
    Spread s(contract(1, "FLAT", "MISSING", {{1, 1, 3.0F}}));
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.out,
              "\n\n Feil ved henting av effektfaktorer fra profilarkiv\n\n Dellast nr:    7 Navn LAST\n"
              " Profilnavn: MISSING\n Arkivnavn: EFFEKTPROFIL.ARCH\n Beregningene avsluttes.\n");
  }
  {
    // A weekly profile of other than 52 columns ends the routine quietly
    // with the lookup's status; nothing is spread.
    Spread s(contract(1, "DAYS", "EQUAL", {{1, 1, 3.0F}}));
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.out, "");
    EXPECT_FLOAT_EQ(s.total(), 0.0F);
  }
  {
    Spread s(contract(1, "NOPROFILE", "EQUAL", {{1, 1, 3.0F}}));
    EXPECT_EQ(s.status, 1);
  }
}

}  // namespace
}  // namespace vardolin
