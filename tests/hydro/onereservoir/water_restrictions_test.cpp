// Tests of the water-restriction file reader (its edge cases as a table of
// small files) and of the merge of staged entries into the restriction
// curves, checked against weekly values worked out by hand.
#include "hydro/onereservoir/water_restrictions.hpp"
#include "har_text.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/environment/environment.hpp"
#include "hydro/curves/week_curves.hpp"
#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

using test::TempDir;
using test::write_file;

// Switches the water-restriction switch on for the life of the object.
struct Bryter {
  // The initialiser saves the current value before the body overwrites it; the switch is global,
  // so the old value exists nowhere else while the object lives.
  explicit Bryter(std::int32_t verdi) : gammel(Miljobrytere.Vannrestriksjonsbryter) {
    Miljobrytere.Vannrestriksjonsbryter = verdi;
  }
  // Runs also when a fatal assertion returns early from the enclosing function, so a failing test
  // does not pass its switch setting on to the next one.
  ~Bryter() { Miljobrytere.Vannrestriksjonsbryter = gammel; }
  std::int32_t gammel;
};

struct Lest {
  // 99 is neither of the statuses the tests expect, which are 0 and -1.
  int status = 99;
  std::string utskrift;
  std::vector<Vannrestriksjon> poster;
};

// Modules 2031 and 2032, limits volume 400, discharge 50, bypass 10.
Lest les(const std::string* tekst) {
  TempDir dir(true);
  // A null pointer means no file at all, which differs from a pointer to an empty string: that one
  // writes a file of length zero.
  if (tekst != nullptr) write_file(dir.path() / "VANNRESTRIKSJON.DATA", *tekst);
  Lest l;
  l.poster.resize(2);
  // Position here decides the record: blocks for 2031 land in poster[0] and blocks for 2032 in
  // poster[1], whatever order the file has them in.
  const std::vector<std::int32_t> nr{2031, 2032};
  const std::vector<float> volum{400.0f, 400.0f};
  const std::vector<float> vannf{50.0f, 50.0f};
  const std::vector<float> forbi{10.0f, 10.0f};
  ::testing::internal::CaptureStdout();
  l.status = LesVannrestriksjoner(2, nr, 52, l.poster, volum, vannf, forbi);
  // This ends the capture begun before the reader call; GoogleTest allows one stdout capture at a
  // time, so no early return may come between the two.
  l.utskrift = ::testing::internal::GetCapturedStdout();
  return l;
}

using test::har;

const std::string kUtenFeil = " Filen VANNRESTRIKSJON.DATA er lest uten feil";
const std::string kMedFeil = " Filen VANNRESTRIKSJON.DATA er lest med feil ";
const std::string kSluttMangler = " Sluttlinje mangler i  VANNRESTRIKSJON.DATA";

struct Tilfelle {
  const char* navn;
  std::string fil;
  int status;
  std::vector<std::string> med;    // texts the output holds
  // The search is case-sensitive: "Feil" is not found in the closing message "lest uten feil", so
  // both can be asked of one output.
  std::vector<std::string> uten;   // texts it must not hold
  std::function<void(const std::vector<Vannrestriksjon>&)> sjekk;
};

// The lines cover weeks 1 to 2 with 3.0, below the discharge limit of 50, so that the count alone
// decides: 1300 entries are accepted, while 1301 give -1 and leave the table empty.
std::string n_linjer(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "1 2 3.0\n";
  return s;
}

TEST(Vannrestriksjoner, EdgeCasesOfTheFile) {
  // A block header holds module number, type, count, flag and a text, followed by lines of first
  // week, last week and value. Types 1 to 5 are maximum reservoir, minimum reservoir, maximum
  // discharge, minimum discharge and minimum bypass. So "2031 1 2 1 MAKS" announces two maximum
  // reservoir entries with flag 1.
  const std::vector<Tilfelle> tilfeller = {
      {"blank first line", "\n2031 1 1 1 X\n1 2 3\n-1\n", 0, {kUtenFeil}, {kSluttMangler, "Feil"},
       [](const auto& p) { EXPECT_FALSE(p[0].HarRestriksjoner); }},
      {"empty file", "", 0, {kSluttMangler, kUtenFeil}, {}, nullptr},
      {"blocks without end line", "2031 1 2 1 MAKS\n1 20 310.5\n40 52 295.0\n2032 5 1 1 FORBI\n18 35 1.5\n", 0,
       {kSluttMangler, kUtenFeil}, {},
       [](const auto& p) {
         ASSERT_EQ(p[0].MaksMagasinTabell.Antall, 2);
         EXPECT_EQ(p[0].MaksMagasinTabell.Sluttuker[1], 52);
         EXPECT_FLOAT_EQ(p[0].MaksMagasinTabell.Verdier[0], 310.5f);
         EXPECT_EQ(p[0].MaksMagasinFlagg, 1);
         ASSERT_EQ(p[1].MinForbitappingTabell.Antall, 1);
         EXPECT_FLOAT_EQ(p[1].MinForbitappingTabell.Verdier[0], 1.5f);
       }},
      {"only -1", "-1\n", 0, {kUtenFeil}, {kSluttMangler, "Modulnummer"}, nullptr},
      {"-1 as first header is a module", "-1 1 1 1 X\n1 2 3\n2031 2 1 2 MIN\n5 6 7\n-1\n", 0,
       {" Modulnummer eksisterer ikke for modul    -1", kUtenFeil}, {kSluttMangler},
       [](const auto& p) {
         // The unknown module's entry line is passed over with its header, so the 2031 block is
         // still read in step and its flag 2 arrives.
         EXPECT_EQ(p[0].MinMagasinTabell.Antall, 1);
         EXPECT_EQ(p[0].MinMagasinFlagg, 2);
       }},
      {"1300 entries", "2031 3 1300 1 X\n" + n_linjer(1300) + "-1\n", 0, {kUtenFeil}, {"antall"},
       [](const auto& p) { EXPECT_EQ(p[0].MaksVannforingTabell.Antall, 1300); }},
      {"1301 entries", "2031 3 1301 1 X\n" + n_linjer(1301) + "-1\n", -1,
       {" Feil i antall restriksjoner for modul  2031 verdi ikke tillatt:  1301",
        " Lesing av VANNRESTRIKSJON.DATA avsluttes.", kMedFeil},
       {}, [](const auto& p) { EXPECT_EQ(p[0].MaksVannforingTabell.Antall, 0); }},
      {"0 entries", "2031 3 0 1 X\n-1\n", -1, {"verdi ikke tillatt:     0", kMedFeil}, {}, nullptr},
      {"bypass 0 out, minimum discharge 0 in", "2031 5 1 1 X\n1 5 0\n2032 4 1 1 Y\n1 5 0\n-1\n", -1,
       {" for modul  2031 verdi ikke tillatt:     0.0000", kMedFeil}, {" for modul  2032 verdi"},
       [](const auto& p) {
         // A refused value sets status -1 but its entry still counts: the bypass of 0 is stored
         // just as the accepted minimum discharge of 0 is.
         EXPECT_EQ(p[0].MinForbitappingTabell.Antall, 1);
         EXPECT_EQ(p[1].MinVannforingTabell.Antall, 1);
       }},
      {"value above the limit", "2031 1 1 1 X\n1 5 400.5\n-1\n", -1,
       {" Feil, maksimal magasin restriksjon for modul  2031 verdi ikke tillatt:   400.5000"}, {}, nullptr},
      {"reversed weeks", "2031 4 1 1 X\n30 10 5.0\n-1\n", -1,
       {" Ukorrekt ukeintervall for modul  2031 startuke, sluttuke   30/  10", kMedFeil}, {},
       [](const auto& p) {
         // The weeks are stored as read, not swapped; the merge test below shows that such an
         // entry changes no week.
         ASSERT_EQ(p[0].MinVannforingTabell.Antall, 1);
         EXPECT_EQ(p[0].MinVannforingTabell.Startuker[0], 30);
         EXPECT_EQ(p[0].MinVannforingTabell.Sluttuker[0], 10);
       }},
      {"letter O for zero", "2032 1 1 1 X\n1 52 100\n2031 4 2 1 Y\n1 2O 3.0\n5 6 1\n-1\n", -1,
       {" Feil ved lesing av restriksjonsfil for linje \n 1 2O 3.0", " sjekk f.eks. bruk av o istf 0!", kMedFeil},
       {},
       [](const auto& p) {
         // The block before the unreadable line keeps what was read, even though the status is -1.
         EXPECT_EQ(p[1].MaksMagasinTabell.Antall, 1);
         EXPECT_FLOAT_EQ(p[1].MaksMagasinTabell.Verdier[0], 100.0f);
       }},
      {"flag 3", "2031 2 1 3 X\n1 5 10\n-1\n", 0,
       {" Ukorrekt restriksjonsflagg for modul  2031 verdi (1 eller 2)   3", kUtenFeil}, {},
       [](const auto& p) {
         // Flag 3 is replaced by 1 with a message, and the status stays 0.
         EXPECT_EQ(p[0].MinMagasinFlagg, 1);
         EXPECT_EQ(p[0].MinMagasinTabell.Antall, 1);
       }},
      {"type 7 skipped", "2031 7 1 1 X\n1 5 10\n2032 3 1 1 Y\n1 5 10\n-1\n", 0,
       {" Ulovlig type restriksjon for modul 2031 verdi ikke tillatt:    7", kUtenFeil}, {},
       [](const auto& p) {
         // The module is marked as having restrictions although no table received an entry, so
         // code that uses the mark must accept empty tables.
         EXPECT_TRUE(p[0].HarRestriksjoner);
         EXPECT_EQ(p[1].MaksVannforingTabell.Antall, 1);
       }},
      {"short header ends silently", "2031 1 1\n1 5 10\n", 0, {kUtenFeil}, {kSluttMangler, "Feil i"}, nullptr},
  };
  Bryter paa(-1);
  for (const Tilfelle& t : tilfeller) {
    SCOPED_TRACE(t.navn);
    // Each row gets its own folder and new records, so nothing carries over from the row before.
    const Lest l = les(&t.fil);
    EXPECT_EQ(l.status, t.status);
    for (const auto& s : t.med) EXPECT_TRUE(har(l.utskrift, s)) << s << "\n" << l.utskrift;
    for (const auto& s : t.uten) EXPECT_FALSE(har(l.utskrift, s)) << s << "\n" << l.utskrift;
    if (t.sjekk) t.sjekk(l.poster);
  }
}

TEST(Vannrestriksjoner, MissingFileOrSwitchOffReadsNothingSilently) {
  {
    Bryter paa(-1);
    const Lest l = les(nullptr);
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.utskrift, "");
  }
  {
    Bryter av(0);
    // The value 1000 exceeds the limit of 400 and would give -1 with a message if it were read;
    // status 0 and empty output show that the switch stopped the reading.
    const std::string fil = "2031 1 1 1 X\n1 5 1000\n-1\n";
    const Lest l = les(&fil);
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.utskrift, "");
    EXPECT_FALSE(l.poster[0].HarRestriksjoner);
  }
}

// ------------------------------------------------------------------ merge

using Punkter = std::vector<std::pair<int, float>>;

// Points, modules and kinds are numbered from 1. Points come out in stored order with repeats
// kept, since the expected lists contain repeated weeks.
Punkter punkter_av(Restriksjonskurver& k, int m, int t) {
  Punkter p;
  for (int i = 1; i <= k.AntPkt(m, t); ++i) p.emplace_back(k.Uker(i, m, t), k.Verdier(i, m, t));
  return p;
}

// Antall is taken from the list, so it agrees with the three columns. The weeks are not checked,
// which lets the tests pass reversed intervals.
Restriksjonstabell tabell(std::vector<std::tuple<int, int, float>> poster) {
  Restriksjonstabell t;
  t.Antall = static_cast<std::int32_t>(poster.size());
  for (auto [a, b, v] : poster) {
    t.Startuker.push_back(a);
    t.Sluttuker.push_back(b);
    t.Verdier.push_back(v);
  }
  return t;
}

// The expected points start with week 1 twice, then give the last week of the old value and the
// first of the new at a change, and close with week 52. Weeks 10-20 at 5 thus add (9,2), (10,5),
// (20,5) and (21,2).
TEST(FlettRestriksjoner, RebuildsCurvesFromTheWeeklyValues) {
  struct Eksempel {
    const char* navn;
    // Entries are applied in order: with 1-30 at 2.5 and 20-40 at 3, the shared weeks 20 to 30 end
    // up at 3.
    std::vector<std::tuple<int, int, float>> poster;
    Punkter forventet;
  };
  // Kind 4 of a module: no points, first value a = 2 (a constant 2).
  const std::vector<Eksempel> eksempler = {
      {"weeks 10-20", {{10, 20, 5.0f}}, {{1, 2}, {1, 2}, {9, 2}, {10, 5}, {20, 5}, {21, 2}, {52, 2}}},
      {"whole cycle", {{1, 52, 7.0f}}, {{1, 7}, {1, 7}, {52, 7}}},
      {"week 52 alone", {{52, 52, 9.0f}}, {{1, 2}, {1, 2}, {51, 2}, {52, 9}, {52, 9}}},
      {"overlap, later wins", {{1, 30, 2.5f}, {20, 40, 3.0f}}, {{1, 2.5f}, {1, 2.5f}, {19, 2.5f}, {20, 3}, {40, 3}, {41, 2}, {52, 2}}},
      {"reversed entry changes nothing", {{30, 10, 5.0f}}, {{1, 2}, {1, 2}, {52, 2}}},
  };
  for (const Eksempel& e : eksempler) {
    SCOPED_TRACE(e.navn);
    Restriksjonskurver k;
    // Room must be set aside before the merge, because a rebuilt curve can have more points than
    // the cycle has weeks.
    k.tildel(1, flett_kapasitet(52));
    k.Verdier(1, 1, 4) = 2.0f;
    std::vector<Vannrestriksjon> poster(1);
    poster[0].HarRestriksjoner = true;
    poster[0].MinVannforingTabell = tabell(e.poster);
    FlettRestriksjoner(1, 52, poster, k);
    EXPECT_EQ(punkter_av(k, 1, 4), e.forventet);
    // The merge empties the staged list, so the same entries cannot be laid on twice.
    EXPECT_TRUE(poster.empty());
  }
}

TEST(FlettRestriksjoner, ValueChangingEveryOtherWeekNeedsWPlusTwoPoints) {
  // W = 9, weekly values a a b b a a b b a: every change after a two-week run
  // adds two points; read back, each week gives its value.
  constexpr int W = 9;
  Restriksjonskurver k;
  k.tildel(1, flett_kapasitet(W));
  k.Verdier(1, 1, 3) = 1.0f;  // constant 1
  std::vector<Vannrestriksjon> poster(1);
  poster[0].HarRestriksjoner = true;
  poster[0].MaksVannforingTabell = tabell({{3, 4, 2.0f}, {7, 8, 2.0f}});
  FlettRestriksjoner(1, W, poster, k);
  // The value changes at weeks 3, 5, 7 and 9. Two points for week 1, two for each of the four
  // changes and one closing point make 2 + 8 + 1 = 11, which is W + 2.
  EXPECT_EQ(k.AntPkt(1, 3), W + 2);
  const std::vector<float> ventet{1, 1, 2, 2, 1, 1, 2, 2, 1};
  for (int w = 1; w <= W; ++w) EXPECT_FLOAT_EQ(k.verdi(w, 1, 3, W), ventet[static_cast<std::size_t>(w - 1)]) << w;
}

TEST(FlettRestriksjoner, ExistingCurveIsExpandedBeforeTheOverlay) {
  // Kind 1 runs linearly from 100 at week 1 to 48 at week 27 (2 per week
  // down) and back; an entry sets weeks 5 and 6 to 50.
  Restriksjonskurver k;
  k.tildel(2, flett_kapasitet(52));
  k.AntPkt(2, 1) = 2;
  k.Uker(1, 2, 1) = 1;
  k.Verdier(1, 2, 1) = 100.0f;
  k.Uker(2, 2, 1) = 27;
  k.Verdier(2, 2, 1) = 48.0f;
  std::vector<Vannrestriksjon> poster(2);
  poster[1].HarRestriksjoner = true;
  poster[1].MaksMagasinTabell = tabell({{5, 6, 50.0f}});
  poster[0].HarRestriksjoner = true;  // a block of an unknown type: no tables
  FlettRestriksjoner(2, 52, poster, k);
  // Module 1 is marked but has no entries, so its curve stays without points.
  EXPECT_EQ(k.AntPkt(1, 1), 0);
  for (int w = 1; w <= 52; ++w) {
    // After week 27 the curve rises towards week 1 of the next cycle: week 52 gives 48 + 2 * 25 =
    // 98, one step below 100. Weeks 4 and 7 must stay at 94 and 88 beside the overlay.
    const float hand = (w == 5 || w == 6) ? 50.0f : (w <= 27 ? 100.0f - 2.0f * (w - 1) : 48.0f + 2.0f * (w - 27));
    EXPECT_NEAR(k.verdi(w, 2, 1, 52), hand, 1e-4f) << w;
  }
}

TEST(RestriksjonerTilUketabell, EntriesLandInTheirModuleSlotAndWeeks) {
  std::vector<Vannrestriksjon> poster(2);
  poster[0].HarRestriksjoner = true;
  poster[0].MaksMagasinFlagg = 2;
  // The second entry runs backwards and starts after the last week, 4, so it must write nothing.
  poster[0].MinVannforingTabell = tabell({{2, 3, 4.0f}, {5, 1, 9.0f}});
  std::vector<std::int32_t> maks(2), min(2), antall(2);
  constexpr int W = 4;
  // The table runs by module, then week, then kind, with six kinds to a week and the kind varying
  // fastest.
  std::vector<float> tab(2 * W * 6, 0.0f);
  const std::vector<std::int32_t> p{2, 1};  // record 1 is module 2
  RestriksjonerTilUketabell(2, poster, W, maks, min, antall, tab, p);
  // The flag stays at the record's own index, 0, although the weekly values of the same record go
  // to module 2.
  EXPECT_EQ(maks[0], 2);
  for (int w = 1; w <= W; ++w) {
    // Kind 4 sits at offset 3; for module 2 in week 2 the index is (4 + 1) * 6 + 3 = 33.
    EXPECT_FLOAT_EQ(tab[static_cast<std::size_t>(((2 - 1) * W + w - 1) * 6 + 3)], (w == 2 || w == 3) ? 4.0f : 0.0f);
    EXPECT_FLOAT_EQ(tab[static_cast<std::size_t>((w - 1) * 6 + 3)], 0.0f);
  }
  EXPECT_TRUE(poster.empty());
}

}  // namespace
}  // namespace vardolin
