// The intervals of the price-dependent market: ends from step series (cut
// to the area's weeks), fuels, weekly profiles and contracts, the categories
// that mark every week, the refused categories and their messages, and the
// weekly-pattern objects of flexible contracts that are read like their
// neighbours.
#include "market/pricedep/intervals.hpp"

#include "market/steps/weekly_pattern.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

const Kategoritabell kIntervalCodes;

// Gives every step the same value, since these tests look at the end weeks and not at what a step
// holds.
std::unique_ptr<Trinnserie> interval_steps(std::vector<std::int32_t> ends, float value = 1.0F) {
  auto s = std::make_unique<Trinnserie>();
  s->Antall = static_cast<std::int32_t>(ends.size());
  s->Sluttuker = ends;
  s->Verdier.assign(ends.size(), value);
  return s;
}

Markedsobjekt object(std::int32_t number, std::int32_t katnr, std::vector<std::int32_t> quantity_ends = {52}) {
  Markedsobjekt o;
  o.Nummer = number;
  // The blanks at the end are deliberate: the expected messages show the name without them.
  o.Navn = "OBJ " + std::to_string(number) + "   ";
  o.KATNR = katnr;
  o.Mengde = interval_steps(std::move(quantity_ends));
  // Price and default quantity both end at 52, so an object marks no further week unless a test
  // gives it other steps.
  o.Pris = interval_steps({52}, 10.0F);
  return o;
}

// Weekly profiles by name: 52 values a year, `years` years.
Profilfinner archive(std::map<std::string, std::vector<float>> profiles, std::int32_t years = 1) {
  // Profiles and years are captured by value, so the finder can be used after the arguments are
  // gone. Each vector must hold 52 x years values, because all of them are copied into an array of
  // exactly that size.
  return [profiles, years](std::string_view name, std::int32_t& k, std::int32_t& d, PArray<float, 2>& v,
                           PArray<std::int32_t, 1>& e) {
    const auto it = profiles.find(std::string(name));
    if (it == profiles.end()) return 2;
    k = 52;
    const std::int32_t asked = d;
    d = years;
    v.allocate_extents({52, years});
    std::copy(it->second.begin(), it->second.end(), v.begin());
    e.allocate_extents({years});
    // The profile is delivered even when the number of years differs from what was asked, but with
    // status 1. An unknown name gives 2, so a test can tell the two failures apart.
    return asked == years ? 0 : 1;
  };
}

// A profile of 0.0 with `value` from week `from` on.
std::vector<float> step_profile(std::int32_t from, float value) {
  std::vector<float> p(52, 0.0F);
  // Week w is stored at index w - 1. A profile that changes from week 21 should therefore end an
  // interval at week 20.
  for (std::int32_t w = from; w <= 52; ++w) p[static_cast<std::size_t>(w - 1)] = value;
  return p;
}

// The starting values are ones that a successful search does not give. An NPRE of -7 after the
// call shows that the search left it alone.
struct Outcome {
  int status = -1;
  std::int32_t NPRE = -7;
  std::vector<std::int32_t> ends;
  std::string out;
};

Outcome run(const std::vector<Markedsobjekt>& objects, const std::vector<Avtale>& contracts = {},
        const Profilfinner& profiles = {}, const Brenselarkiv& fuels = {}, std::int32_t U = 52) {
  Intervallomraade area{U, U / 52, objects, contracts};
  Outcome r;
  PArray<std::int32_t, 1> intnr;
  ::testing::internal::CaptureStdout();
  r.status = BeregnINTNR(area, kIntervalCodes, profiles, fuels, r.NPRE, intnr);
  r.out = ::testing::internal::GetCapturedStdout();
  // After a refused search the array may have no storage; ends then stays empty.
  if (intnr.has_storage())
    for (std::int32_t j = 1; j <= intnr.upper(1); ++j) r.ends.push_back(intnr(j));
  return r;
}

std::vector<std::int32_t> every_week(std::int32_t U) {
  std::vector<std::int32_t> w;
  for (std::int32_t i = 1; i <= U; ++i) w.push_back(i);
  return w;
}

// The ends are the union of the weeks marked by all objects, in rising order, closed by the last
// week of the area. A successful search prints nothing.
TEST(BeregnINTNR, EndsFromSeries) {
  struct Case {
    const char* name;
    std::vector<Markedsobjekt> objects;
    std::vector<std::int32_t> ends;
  };
  std::vector<Case> cases;
  {
    std::vector<Markedsobjekt> v;
    for (std::int32_t c : {1, 2, 3, 20, 30, 40}) v.push_back(object(c, c));
    cases.push_back({"constant series give one interval", std::move(v), {52}});
  }
  {
    std::vector<Markedsobjekt> v;
    v.push_back(object(1, 1, {10, 30, 60}));
    // Week 60 lies beyond the area and is cut to 52, so it adds no interval of its own.
    cases.push_back({"ends 10, 30, 60 give 10, 30, 52", std::move(v), {10, 30, 52}});
  }
  {
    std::vector<Markedsobjekt> v;
    v.push_back(object(1, 2, {0, -3, 52}));
    cases.push_back({"end weeks below 1 mark nothing", std::move(v), {52}});
  }
  {
    std::vector<Markedsobjekt> v;
    Markedsobjekt o = object(1, 3);
    o.Pris = interval_steps({5, 52});
    // Quantity, price and weekly table each contribute: the quantity only 52, the price 5 and the
    // weekly table 40.
    o.Uketabell = interval_steps({40, 52});
    v.push_back(std::move(o));
    cases.push_back({"price steps and weekly table mark too", std::move(v), {5, 40, 52}});
  }
  {
    std::vector<Markedsobjekt> v;
    v.push_back(object(1, 1, {10, 52}));
    v.push_back(object(2, 6));
    // Category 5 would be refused here, so a status of 0 shows that reading stops once category 6
    // has marked every week.
    v.push_back(object(3, 5));  // never reached
    cases.push_back({"category 6 marks every week and stops", std::move(v), every_week(52)});
  }
  {
    std::vector<Markedsobjekt> v;
    v.push_back(object(1, 12));
    cases.push_back({"category 12 marks every week", std::move(v), every_week(52)});
  }
  {
    std::vector<Markedsobjekt> v;
    // With nothing to mark, the last week alone still gives one interval.
    cases.push_back({"no objects", std::move(v), {52}});
  }
  for (Case& c : cases) {
    const Outcome r = run(c.objects);
    EXPECT_EQ(r.status, 0) << c.name << r.out;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.NPRE, static_cast<std::int32_t>(c.ends.size())) << c.name;
    EXPECT_EQ(r.ends, c.ends) << c.name;
  }
}

// A week ends an interval when the profile value of the next week differs enough. A change of
// 0.001 from week 21 gives an end at 20, while 0.0009 is too small and leaves one interval.
TEST(BeregnINTNR, WeeklyProfileChanges) {
  const Profilfinner profiles = archive({{"FLAT", std::vector<float>(52, 3.0F)},
                                         {"STEP", step_profile(21, 0.001F)},
                                         {"SMALL", step_profile(21, 0.0009F)},
                                         {"LATE", step_profile(41, 2.0F)}});
  struct Case {
    const char* profile;
    std::vector<std::int32_t> ends;
  };
  for (const Case& c : std::vector<Case>{{"FLAT", {52}}, {"STEP", {20, 52}}, {"SMALL", {52}}, {"LATE", {40, 52}}}) {
    Markedsobjekt o = object(1, 8);
    o.Ukeprofilnavn = c.profile;
    std::vector<Markedsobjekt> v;
    v.push_back(std::move(o));
    const Outcome r = run(v, {}, profiles);
    EXPECT_EQ(r.status, 0) << c.profile << r.out;
    EXPECT_EQ(r.ends, c.ends) << c.profile;
  }
}

TEST(BeregnINTNR, ProfileThatCannotBeUsed) {
  Markedsobjekt o = object(1, 9);
  o.Ukeprofilnavn = "MISSING";
  std::vector<Markedsobjekt> v;
  v.push_back(std::move(o));
  Outcome r = run(v, {}, archive({}));
  EXPECT_EQ(r.status, 2);  // the lookup's own status
  // Compared as a whole, so heading, indentation and blank lines belong to what is tested.
  EXPECT_EQ(r.out,
            " CRITICAL ERROR:\n\n   Failed to read, or wrongly formatted, profile file:\n     MISSING\n\n");
  EXPECT_EQ(r.NPRE, -7);  // left as it was
  EXPECT_TRUE(r.ends.empty());
  // A profile of two years where one is asked for.
  v[0].Ukeprofilnavn = "TWO";
  r = run(v, {}, archive({{"TWO", std::vector<float>(104, 1.0F)}}, 2));
  // One year is asked for with 52 weeks and the archive holds two, so the lookup answers 1 and the
  // search returns it.
  EXPECT_EQ(r.status, 1);
}

Avtale contract(std::int32_t number, std::int32_t type) {
  Avtale a;
  a.Nummer = number;
  a.Navn = "LOAD " + std::to_string(number);
  a.Type = type;
  return a;
}

// Builds the vector by moving the contracts in one at a time; an initializer list would have to
// copy them.
template <class... A>
std::vector<Avtale> list(A&&... a) {
  std::vector<Avtale> v;
  (v.push_back(std::forward<A>(a)), ...);
  return v;
}

// An object of category 4 takes its intervals from the contract whose number it carries. The same
// object is run with no contract, with one of a type that does not fit, and with two types that
// do.
TEST(BeregnINTNR, RepurchaseObjects) {
  Markedsobjekt o = object(7, 4);
  o.Avtalenummer = 3;
  std::vector<Markedsobjekt> v;
  v.push_back(std::move(o));

  Outcome r = run(v);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            " CRITICAL ERROR:\n\n"
            "   Repurchase power type not associated to any existing load.\n\n"
            "   Power type - (PREF-trinn):\n"
            "   --------------------------\n"
            "   ID  | Category | Name\n"
            " 7 | 4 | OBJ 7\n\n");
  EXPECT_EQ(r.NPRE, -7);

  r = run(v, list(contract(3, 2)));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("   Repurchase power type associated to non-compatible load category.\n"), std::string::npos);
  EXPECT_NE(r.out.find(" 7 | 4 | OBJ 7\n\n   Load - (FAST/dellast):\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 3 | 2 | LOAD 3\n\n"), std::string::npos) << r.out;

  // A contract of type 6 has no weekly volume to compare; it marks every week.
  r = run(v, list(contract(3, 6)));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.ends, every_week(52));

  // Type 1: the contract's weekly volume changes where its period ends.
  Avtale a = contract(3, 1);
  a.Ukeprofilnavn = "FLAT";
  a.AntallPerioder = 1;
  // A volume of 26 over 26 weeks with a flat profile is 1 a week. From week 27 it is 0, and that
  // change puts an end at 26.
  a.Perioder.push_back({.Startuke = 1, .Sluttuke = 26, .Volum = 26.0F});
  r = run(v, list(std::move(a)), archive({{"FLAT", std::vector<float>(52, 1.0F)}}));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.ends, (std::vector<std::int32_t>{26, 52}));
}

// Spreads each period's volume over its weeks by the profile and marks the weeks after which the
// weekly volume changes. Week 52 is not marked here even when a period reaches it; the search adds
// the last week itself.
TEST(MerkAvtaleskift, Periods) {
  struct Case {
    const char* name;
    std::vector<Avtaleperiode> periods;
    std::vector<float> profile;
    std::vector<std::int32_t> marked;
  };
  const std::vector<float> flat(52, 1.0F);
  std::vector<float> half = flat;
  for (std::size_t w = 30; w < 52; ++w) half[w] = 0.5F;
  // Volume 20 over weeks 1-20 is 1 a week, and the second period then puts 2 a week on weeks
  // 11-20, which gives changes after 10 and 20. In the case cut at 52, weeks 41-52 have volume and
  // the only change is after week 40. The halved profile changes from week 31, hence the mark at
  // 30.
  const std::vector<Case> cases{
      {"reversed period covers weeks 1 to its end", {{.Startuke = 40, .Sluttuke = 10, .Volum = 10.0F}}, flat, {10}},
      {"a later period overwrites shared weeks",
       {{.Startuke = 1, .Sluttuke = 20, .Volum = 20.0F}, {.Startuke = 11, .Sluttuke = 20, .Volum = 20.0F}},
       flat,
       {10, 20}},
      {"end beyond the area is cut", {{.Startuke = 41, .Sluttuke = 60, .Volum = 12.0F}}, flat, {40}},
      {"the profile shapes the volume", {{.Startuke = 1, .Sluttuke = 52, .Volum = 52.0F}}, half, {30}},
      {"a profile of zeros marks nothing", {{.Startuke = 1, .Sluttuke = 10, .Volum = 5.0F}},
       std::vector<float>(52, 0.0F), {}},
      {"a period before week 1 covers nothing", {{.Startuke = -5, .Sluttuke = 0, .Volum = 5.0F}}, flat, {}},
  };
  for (const Case& c : cases) {
    Avtale a = contract(1, 1);
    a.AntallPerioder = static_cast<std::int32_t>(c.periods.size());
    a.Perioder = c.periods;
    // One mark per week, with week w at index w - 1, all cleared beforehand because the function
    // adds marks to what is there.
    std::vector<char> M(52, 0);
    MerkAvtaleskift(52, c.profile, a, M);
    std::vector<std::int32_t> marked;
    for (std::int32_t w = 1; w <= 52; ++w)
      if (M[static_cast<std::size_t>(w - 1)] != 0) marked.push_back(w);
    EXPECT_EQ(marked, c.marked) << c.name;
  }
}

TEST(BeregnINTNR, ContractsAfterTheObjects) {
  std::vector<Markedsobjekt> v;
  v.push_back(object(1, 1, {10, 52}));
  // The type 7 contract marks every week, although the object before it gave only 10 and 52.
  Outcome r = run(v, list(contract(1, 2), contract(2, 7)));
  EXPECT_EQ(r.ends, every_week(52));

  Avtale a = contract(4, 2);
  a.Prisavhengig = true;
  a.Ukeprofilnavn = "FLAT";
  a.AntallPerioder = 1;
  a.Perioder.push_back({.Startuke = 20, .Sluttuke = 30, .Volum = 11.0F});
  r = run(v, list(std::move(a)), archive({{"FLAT", std::vector<float>(52, 1.0F)}}));
  EXPECT_EQ(r.status, 0);
  // The object gives 10 and 52. The contract has 1 a week in weeks 20-30 and 0 around them, so it
  // adds 19, the week before its start, and 30.
  EXPECT_EQ(r.ends, (std::vector<std::int32_t>{10, 19, 30, 52}));

  Avtale b = contract(4, 2);
  b.Prisavhengig = true;
  b.Ukeprofilnavn = "NONE";
  r = run(v, list(std::move(b)), archive({}));
  // The lookup answers 2 for the missing name, but for a contract the search returns 1. For a
  // profile named by an object it passes on the lookup's own status.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("     NONE\n"), std::string::npos);
}

// The refused object stands between one that has already marked weeks and one that would mark
// every week. The search must stop at it, name it in the message and leave NPRE untouched.
TEST(BeregnINTNR, RefusedCategories) {
  struct Case {
    std::int32_t katnr;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{{5, "   This power type category is no longer supported.\n"},
                                         {15, "   Unknow power type category.\n"},
                                         {45, "   Unknow power type category.\n"},
                                         {0, "   Unknow power type category.\n"}}) {
    std::vector<Markedsobjekt> v;
    v.push_back(object(1, 1, {10, 52}));
    v.push_back(object(2, c.katnr));
    v.push_back(object(3, 6));
    const Outcome r = run(v);
    EXPECT_EQ(r.status, 1) << c.katnr;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.katnr << r.out;
    EXPECT_NE(r.out.find(" 2 | " + std::to_string(c.katnr) + " | OBJ 2\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.NPRE, -7);
  }
}

// Category 5 is normally refused. It is read like its neighbours when a contract of type 3 lists
// the object's number among its derived objects.
TEST(BeregnINTNR, WeeklyPatternObjectOfFlexibleContract) {
  // Builds the contracts anew for each run: type 3 lists object 901, type 2 lists object 902.
  auto contracts = [] {
    Avtale flexible = contract(8, 3);
    flexible.AntallAvledede = 1;
    flexible.AvlededeObjekter = {901};
    Avtale other = contract(9, 2);
    other.AntallAvledede = 1;
    other.AvlededeObjekter = {902};
    return list(std::move(flexible), std::move(other));
  };

  std::vector<Markedsobjekt> v;
  // The quantity steps of the object become interval ends unchanged, the one-week interval from 19
  // to 20 included.
  v.push_back(object(901, 5, {17, 19, 20, 52}));
  Outcome r = run(v, contracts());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.ends, (std::vector<std::int32_t>{17, 19, 20, 52}));

  v[0].Nummer = 902;  // listed by a contract of another type
  r = run(v, contracts());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("no longer supported"), std::string::npos);
}

TEST(BeregnINTNR, FlexibleContractBelowFullUse) {
  // A type-3 contract used to 80 per cent gets its weekly-pattern object
  // from the pattern builder; the interval search reads it.
  Avtale a = contract(12, 3);
  a.Effektprofilnavn = "PROFIL";
  a.AntallPerioder = 1;
  a.Perioder.push_back({.Sluttuke = 52, .Volum = 10.0F, .Pris = 30.0F, .Effekt = 10.0F, .Prosent = 80.0F});
  // The builder and the search must work on the same contracts, because the object is accepted
  // only through the contract that lists it.
  std::vector<Avtale> contracts = list(std::move(a));
  Markedsobjekter objects;
  ASSERT_EQ(LagUkemonsterobjekter(objects, contracts, 900, kIntervalCodes, 52), 0);
  // Stops the test here if nothing was built, since the next line reads the first object.
  ASSERT_GE(objects.Antall, 1);
  EXPECT_EQ(objects.objekt(1).KATNR, kIntervalCodes.ukemonster());
  // Takes over only the first Antall objects, as the vector may be longer than its count. The
  // objects are moved out, so the category is checked before this.
  const std::vector<Markedsobjekt> made(std::make_move_iterator(objects.Objekter.begin()),
                                        std::make_move_iterator(objects.Objekter.begin() + objects.Antall));
  const Outcome r = run(made, contracts);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.ends.back(), 52);
}

TEST(BeregnINTNR, FuelPeriods) {
  Brenselarkiv fuels;
  fuels.AntallBrensel = 1;
  fuels.Kapasitet = 2;
  fuels.Brensel.resize(2);
  BrenselPost& f = fuels.brensel(1);
  f.Navn = "KULL";
  f.Energikoeffisient = 1.0F;
  f.AntallPerioder = 2;
  f.Perioder = {{.Sluttuke = 20, .Pris = 1.0F}, {.Sluttuke = 60, .Pris = 2.0F}};

  std::vector<Markedsobjekt> v;
  v.push_back(object(1, 1));
  v[0].Brenselnavn = "KULL";
  // Week 33 must not appear among the ends: with a fuel named, its periods take the place of the
  // price steps, and their end at 60 is cut to 52.
  v[0].Pris = interval_steps({33, 52});  // not used beside a fuel
  Outcome r = run(v, {}, {}, fuels);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.ends, (std::vector<std::int32_t>{20, 52}));

  // A fuel that the archive does not hold ends the search with status 1 and no intervals.
  v[0].Brenselnavn = "GASS";
  r = run(v, {}, {}, fuels);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.NPRE, -7);
}

// One function counts the marks up to the first gap, the other counts them all: {1, 1, 0, 1} gives
// 2 and 3. The answer that all weeks are marked requires the leading count to reach all four.
TEST(AlleUkerMerket, CountsLeadingMarks) {
  struct Case {
    std::vector<char> M;
    std::int32_t count;
    bool all;
  };
  for (const Case& c : std::vector<Case>{{{1, 1, 0, 1}, 2, false}, {{1, 1, 1, 1}, 4, true}, {{0, 1, 1, 1}, 0, false}}) {
    std::int32_t n = -1;
    // Starts as the opposite of the expected answer, so the check fails if the function does not
    // set it.
    bool all = !c.all;
    AlleUkerMerket(4, c.M, n, all);
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(all, c.all);
    std::int32_t total = 0;
    TellMerkedeUker(4, c.M, total);
    EXPECT_EQ(total, static_cast<std::int32_t>(std::count(c.M.begin(), c.M.end(), 1)));
  }
}

}  // namespace
}  // namespace vardolin::test
