// The exports for the short-term model: the interpolation weight, keeping
// and averaging the chosen week's cuts, the per-week cut files and the
// module-coupling file (exact lines, price factor, week choice, stars, a
// file that cannot be written) and the water-value file tavo-<area>.dat
// with its exclusion list.
#include "sddp/reports/tavo_export.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/temp_dir.hpp"
#include "sddp/reports/tavo_water_values.hpp"
#include "util/currency/currency.hpp"
#include "util/files/files.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

namespace fs = std::filesystem;

// Price model with levels 1 (20) and 2 (40) in weeks 10..12.
Prismodell priser() {
  // Bounds start at level 1 and week 10, with 2 levels and 3 weeks, so week 13 is the first one
  // past the table.
  Prismodell p;
  p.Punktpris.allocate({1, 10}, {2, 3});
  for (int w = 10; w <= 12; ++w) {
    p.Punktpris(1, w) = 20.0;
    p.Punktpris(2, w) = 40.0;
  }
  return p;
}

TavoValgpost valg(float pris) {
  TavoValgpost v;
  // Week 11 lies inside the price table, and the reference price is the one thing that varies
  // between callers. Tests that need another week or level change the returned copy.
  v.GenererTavo = -1;
  v.JST_Sesong = 11;
  v.PrisnivaaLav = 1;
  v.PrisnivaaHoy = 2;
  v.Referansepris = pris;
  return v;
}

TEST(TavoVekt, AtBelowBetweenAndAboveTheLevels) {
  const Prismodell p = priser();
  struct Case {
    float pris;
    double vekt;
  };
  // The weight is (price - 20) / (40 - 20), held within 0 and 1: 25 gives 5 / 20 = 0.25, while 15
  // and 55 stop at the ends.
  for (const Case& c : {Case{15.0F, 0.0}, Case{20.0F, 0.0}, Case{25.0F, 0.25}, Case{30.0F, 0.5}, Case{40.0F, 1.0},
                        Case{55.0F, 1.0}}) {
    EXPECT_DOUBLE_EQ(tavo_vekt(valg(c.pris), p), c.vekt) << c.pris;
  }
  TavoValgpost utenfor = valg(30.0F);
  // A price of 30 would give 0.5 in a week with prices. Week 13 has none, so the weight falls back
  // to 0.
  utenfor.JST_Sesong = 13;
  EXPECT_EQ(tavo_vekt(utenfor, p), 0.0);
}

// Store of c = 2 cut modules, 3 slots, 2 levels, 2 weeks; kept arrays for
// 3 state rows and 3 cuts.
struct Lagring {
  KuttLager lager;
  PArray<double, 2> koeff, volum;
  PArray<double, 1> konst, ref;
  TavoKuttsett sett;
  Lagring() {
    // Capacities must be set before AllokerKuttLager, which sizes the store's arrays from them.
    // The coefficients are indexed by cut module, slot, price level and week.
    lager.AntKuttmagasin = 2;
    lager.Kuttkapasitet = 3;
    lager.AntPrisnivaa = 2;
    lager.AntKuttuker = 2;
    AllokerKuttLager(lager);
    // Slot 2 of week 1: level 1 (1, 2 | 10), level 2 (3, 6 | 30); slot 3:
    // level 1 (5, 5 | 50), level 2 (5, 5 | 50).
    lager.Kuttkoeff(1, 2, 1, 1) = 1.0;
    lager.Kuttkoeff(2, 2, 1, 1) = 2.0;
    lager.Kuttkonst(2, 1, 1) = 10.0;
    lager.Kuttkoeff(1, 2, 2, 1) = 3.0;
    lager.Kuttkoeff(2, 2, 2, 1) = 6.0;
    lager.Kuttkonst(2, 2, 1) = 30.0;
    // Slot 3 is equal at both levels, so its interpolated cut is the same for every weight.
    for (int k = 1; k <= 2; ++k) {
      lager.Kuttkoeff(1, 3, k, 1) = 5.0;
      lager.Kuttkoeff(2, 3, k, 1) = 5.0;
      lager.Kuttkonst(3, k, 1) = 50.0;
    }
    // Coefficients have one row per cut module, but volumes have one per state row, so the two
    // arrays differ in their first extent. The last extent, 3, is the largest number of cuts that
    // can be kept.
    koeff.allocate_extents({2, 3});
    konst.allocate_extents({3});
    volum.allocate_extents({3, 3});
    ref.allocate_extents({3});
    // The set only points at the arrays of this object. They must outlive it, and a copied Lagring
    // would still point at the arrays of the first one.
    sett.Kuttkoeff = &koeff;
    sett.Kuttkonst = &konst;
    sett.Kuttvolum = &volum;
    sett.Referansevolum = &ref;
  }
};

TEST(TavoLagreKutt, OrdinarySweepRestartsAndExtraStatesAdd) {
  Lagring l;
  const Prismodell p = priser();
  // Trial volumes lie cut by cut, three state rows each: 1, 2, 3 belong to the first cut and 4, 5,
  // 6 to the second.
  const std::vector<double> prove{1, 2, 3, 4, 5, 6};
  ASSERT_EQ(TAVO_lagrekutt(valg(25.0F), p, l.lager, 1, std::vector<std::int32_t>{2, 3}, prove, false, l.sett), 0);
  EXPECT_EQ(l.sett.AntKutt, 2);
  EXPECT_EQ(l.sett.AntOrdinaereKutt, 2);
  // Weight 0.25: 1 + 2 * 0.25, 2 + 4 * 0.25, 10 + 20 * 0.25.
  EXPECT_DOUBLE_EQ(l.koeff(1, 1), 1.5);
  EXPECT_DOUBLE_EQ(l.koeff(2, 1), 3.0);
  EXPECT_DOUBLE_EQ(l.konst(1), 15.0);
  EXPECT_DOUBLE_EQ(l.konst(2), 50.0);
  // Row 3 of cut 1 is the third value and row 1 of cut 2 the fourth, which pins the order in which
  // the flat list is unpacked.
  EXPECT_DOUBLE_EQ(l.volum(3, 1), 3.0);
  EXPECT_DOUBLE_EQ(l.volum(1, 2), 4.0);

  // With the flag true the cut is added after the two already kept. The total grows to 3, but the
  // ordinary count stays at 2.
  ASSERT_EQ(TAVO_lagrekutt(valg(25.0F), p, l.lager, 1, std::vector<std::int32_t>{2},
                           std::vector<double>{7, 8, 9}, true, l.sett),
            0);
  EXPECT_EQ(l.sett.AntKutt, 3);
  EXPECT_EQ(l.sett.AntOrdinaereKutt, 2);
  EXPECT_DOUBLE_EQ(l.volum(2, 3), 8.0);

  // The reference volume averages the two ordinary cuts only.
  TAVO_lagrekutt(l.sett);
  // (1 + 4) / 2 = 2.5. Counting the extra cut as well would give (1 + 4 + 7) / 3 = 4.
  EXPECT_DOUBLE_EQ(l.ref(1), 2.5);
  EXPECT_DOUBLE_EQ(l.ref(2), 3.5);
  EXPECT_DOUBLE_EQ(l.ref(3), 4.5);

  // A new ordinary sweep keeps only its own cuts (upper level at 40).
  ASSERT_EQ(TAVO_lagrekutt(valg(40.0F), p, l.lager, 1, std::vector<std::int32_t>{2},
                           std::vector<double>{1, 1, 1}, false, l.sett),
            0);
  EXPECT_EQ(l.sett.AntKutt, 1);
  EXPECT_EQ(l.sett.AntOrdinaereKutt, 1);
  // At price 40 the weight is 1, so the kept values are exactly those of level 2, and they
  // overwrite column 1 from the earlier sweep.
  EXPECT_DOUBLE_EQ(l.koeff(2, 1), 6.0);
  EXPECT_DOUBLE_EQ(l.konst(1), 30.0);
}

TEST(TavoLagreKutt, RefusedCallsChangeNothing) {
  Lagring l;
  const Prismodell p = priser();
  // Twelve values are enough for four cuts of three rows, so the calls that use this list are
  // refused for their other arguments.
  const std::vector<double> prove(12, 1.0);
  const TavoValgpost v = valg(25.0F);
  // Slot 4 is past the capacity of 3, and in the next call week 3 is past the store's 2 weeks.
  EXPECT_EQ(TAVO_lagrekutt(v, p, l.lager, 1, std::vector<std::int32_t>{4}, prove, false, l.sett), kTavoUtenforTabell);
  EXPECT_EQ(TAVO_lagrekutt(v, p, l.lager, 3, std::vector<std::int32_t>{2}, prove, false, l.sett), kTavoUtenforTabell);
  // All four slot numbers are valid here, but the kept arrays have room for only three cuts.
  EXPECT_EQ(TAVO_lagrekutt(v, p, l.lager, 1, std::vector<std::int32_t>{1, 2, 3, 1}, prove, false, l.sett),
            kTavoUtenforTabell);
  // Two cuts of three state rows need 6 trial volumes, and 5 are given.
  EXPECT_EQ(TAVO_lagrekutt(v, p, l.lager, 1, std::vector<std::int32_t>{2, 3}, std::vector<double>(5, 1.0), false,
                           l.sett),
            kTavoUtenforTabell);
  TavoValgpost hoy = v;
  // Both the store and the price model have just two levels.
  hoy.PrisnivaaHoy = 3;
  EXPECT_EQ(TAVO_lagrekutt(hoy, p, l.lager, 1, std::vector<std::int32_t>{2}, prove, false, l.sett),
            kTavoUtenforTabell);
  // The checks come before any write: the count and the first constant are as they were after
  // allocation.
  EXPECT_EQ(l.sett.AntKutt, 0);
  EXPECT_EQ(l.konst(1), 0.0);
}

TEST(TavoLagreKutt, ReferenceWithoutOrdinaryCutsIsZero) {
  Lagring l;
  // A value other than zero is put in first, so the test can tell that the routine writes the zero
  // and does not merely leave the array alone.
  l.ref(1) = 5.0;
  ::testing::internal::CaptureStdout();
  TAVO_lagrekutt(l.sett);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, " Intern feil i rutine TAVO_lagrekutt Ingen ordin{re kutt, setter referansevolum til null\n");
  EXPECT_EQ(l.ref(1), 0.0);
}

// Three modules 11, 22, 33; modules 1 and 3 carry cuts (cut modules 1, 2);
// one inflow series; a store of 3 weeks from week 40 with one cut in use.
struct Kuttfiler {
  KuttLager lager;
  PArray<double, 4> td;
  Prismodell pm;
  PArray<double, 2> tab1, tab2;
  // Entry 0 is taken as 1: the file is numbered 1 and holds week 40 + 1 = 41.
  std::vector<std::int32_t> uker{0};
  // Indexed by module, not by cut module: the cut modules 1 and 3 have the maxima 60 and 20.
  std::vector<float> maks{60.0F, 10.0F, 20.0F};
  std::vector<std::int32_t> nummer{11, 22, 33};
  std::vector<std::int32_t> kuttmoduler{1, 3};
  std::vector<std::int32_t> reg{1, 1, 0};
  std::vector<std::int32_t> ureg{0, 0, 0};
  // Modules 1 and 2 use inflow series 1, so their values add up to 2 + 2 = 4. Module 3 has no
  // series, and its 9 would show up in the result if it were counted.
  std::vector<float> modulverdi{2.0F, 2.0F, 9.0F};
  TavoKuttfilInndata inn;

  Kuttfiler() {
    lager.AntKuttmagasin = 2;
    lager.AntTilsigsledd = 1;
    lager.Kuttkapasitet = 2;
    lager.AntPrisnivaa = 1;
    lager.Forsteuke = 40;
    lager.AntKuttuker = 3;
    AllokerKuttLager(lager);
    lager.AntKutt(1) = 1;
    lager.Kuttkoeff(1, 1, 1, 1) = 2.0;
    lager.Kuttkoeff(2, 1, 1, 1) = 4.0;
    // The row after the two cut modules holds the coefficient of the single inflow term.
    lager.Kuttkoeff(3, 1, 1, 1) = 0.5;
    lager.Kuttkonst(1, 1, 1) = 100.0;
    td.allocate_extents({2, 2, 1, 1});
    td(1, 1, 1, 1) = 30.0;
    td(2, 1, 1, 1) = 5.0;
    // Prices cover weeks 40 to 43, and the test price of 300 is put in week 41, the week that is
    // exported.
    pm.Punktpris.allocate({1, 40}, {1, 4});
    pm.Punktpris(1, 41) = 300.0;
    tab1.allocate_extents({52, 1});
    tab2.allocate_extents({52, 1});
    for (int w = 1; w <= 52; ++w) {
      tab1(w, 1) = 1.0;
      tab2(w, 1) = 1.0;
    }
    // Reading another week would divide by 1.0: 0.5 * 0.1 * 13 = 0.65 exceeds the limit 0.4 and
    // would print as 0 instead of 0.25.
    tab2(41, 1) = 2.6;  // week of the year of week 41
    // The store, volumes, prices and inflow tables are passed by pointer, so a test can change
    // them after construction and the export sees it. For the same reason a copied Kuttfiler would
    // still refer to the first one's tables.
    inn.Lager = &lager;
    inn.TavokuttUker = uker;
    inn.TavoKuttdata = &td;
    inn.Maksvolum = maks;
    inn.Priser = &pm;
    inn.Modulnummer = nummer;
    inn.Kuttmoduler = kuttmoduler;
    inn.RegulertSerie = reg;
    inn.UregulertSerie = ureg;
    inn.Tilsigstabell1 = &tab1;
    inn.Tilsigstabell2 = &tab2;
    inn.Modulverdi = modulverdi;
    // The folder before the backslash and the extension are dropped, which leaves Omr1 in the file
    // names.
    inn.Omraadefil = "sett\\Omr1.enmd";
  }
};

class TavoFilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Open files and the currency are shared by the whole process, so a currency read in one test
    // would otherwise change the price factor in the next.
    reset_files();
    reset_currency();
  }
  void TearDown() override { reset_currency(); }
  // Prices in kr per MWh, read from a currency file in the working folder
  // as a run reads it.
  static void per_mwh() { valuta({"kr", "|re", "MWh", "70"}); }
  // The file goes to the working folder, so the test must have created its TempDir first. The
  // currency read here stays in force until reset_currency().
  static void valuta(const std::vector<std::string>& linjer) {
    std::string tekst;
    for (const std::string& l : linjer) tekst += l + "\n";
    test::write_file("currency.txt", tekst);
    read_currency("");
  }
};

// The columns are cut index, module number, regulated series and unregulated series. Module 22 has
// index 0 because it is not among the cut modules, although it does use inflow series 1.
const char* const kModulfil =
    "#Oversikt over koblinger mellom internnummerering av moduler, modulnummer og tilsigsserie brukt til regulert og "
    "uregulert tilsig.\n"
    "#Modellen inneholder totalt  3 moduler, med kutt for  2 av dem. Moduler uten kutt har indeks 0.\n"
    "CUTORDER\n"
    "   1      11   1   0 \n"
    "   0      22   1   0 \n"
    "   2      33   0   0 \n";

TEST_F(TavoFilTest, WeekZeroExportsTheFirstWeekInCurrencyPerMWh) {
  test::TempDir dir(true);
  per_mwh();
  Kuttfiler k;
  ASSERT_EQ(SkrivTavoKuttfiler(k.inn), 0);
  // f = 0.1. Cut value -10 * 0.1 * (100 - (2 * 30 + 4 * 5)) = -20; volumes
  // 100 * 30 / 60 and 100 * 5 / 20; inflow r = 52 / (2 + 2), coefficient
  // 0.5 * 0.1 * 13 / 2.6 = 0.25, below the largest 0.1 * 4.
  EXPECT_EQ(test::read_file(dir.file("tavo-Omr1-kuttuke1.dat")),
            "#Print of cut-information from Vardolin week 41: price, cut value, number of module cuts(cut "
            "coefficient, reference volume), number of inflow series(inflow coefficient).\n"
            "#Units are |re/kWh for price, |re/m^3 for coefficients, percent of maximum reservoir capacity for "
            "volume and 10^3kr  for the cut value. Verification number: 0.1\n"
            "TAVO_EXT_WATER_VALUES\n"
            "       30.000000       -20.0000000000   02         0.200000        50.000000         0.400000        "
            "25.000000    01         0.2500000000\n");
  EXPECT_EQ(test::read_file(dir.file("tavo-Omr1-modulserie.dat")), kModulfil);
  // The text is written under a .tmp name first and then takes its final name, so nothing is left
  // under the temporary one.
  EXPECT_FALSE(fs::exists(dir.file("tavo-Omr1-kuttuke1.dat.tmp")));
}

// An export week of the second year (93) takes the inflow table at its
// week of the year (41), the same figures as week 41 of the first year.
TEST_F(TavoFilTest, ExportWeekOfTheSecondYearTakesItsWeekOfTheYear) {
  test::TempDir dir(true);
  per_mwh();
  Kuttfiler k;
  // 92 + 1 = 93, and 93 - 52 = 41. The price is looked up at the running week 93, so the price
  // table has to move along, while the inflow tables keep their 52 rows.
  k.lager.Forsteuke = 92;
  k.pm.Punktpris.allocate({1, 92}, {1, 4});
  k.pm.Punktpris(1, 93) = 300.0;
  ASSERT_EQ(SkrivTavoKuttfiler(k.inn), 0);
  const std::string text = test::read_file(dir.file("tavo-Omr1-kuttuke1.dat"));
  EXPECT_EQ(text.rfind("#Print of cut-information from Vardolin week 93:", 0), 0U) << text;
  EXPECT_NE(text.find("\n       30.000000       -20.0000000000   02         0.200000        50.000000         0.400000        "
                      "25.000000    01         0.2500000000\n"),
            std::string::npos)
      << text;
}

TEST_F(TavoFilTest, SubUnitPricesKeepFactorOneAndLargeInflowTermsBecomeZero) {
  test::TempDir dir(true);
  Kuttfiler k;
  // Without a currency file the factor is 1, so the limit is the largest cut coefficient itself,
  // 4. A term above it is written as 0, not cut down to 4. The cut value becomes -10 * (100 - 80)
  // = -200.
  k.lager.Kuttkoeff(3, 1, 1, 1) = 10.0;  // 10 * 13 / 2.6 = 50 > 4
  ASSERT_EQ(SkrivTavoKuttfiler(k.inn), 0);
  const std::string text = test::read_file(dir.file("tavo-Omr1-kuttuke1.dat"));
  EXPECT_NE(text.find("Verification number: 1.0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n      300.000000      -200.0000000000   02         2.000000        50.000000         "
                      "4.000000        25.000000    01         0.0000000000\n"),
            std::string::npos)
      << text;
}

// The price factor from the currency file: a currency of two letters
// stands right-adjusted in the price unit (" kr/MWh"), one of three fills
// it; an energy unit of kWh (or no file) keeps prices in sub-units.
TEST_F(TavoFilTest, PriceFactorFollowsTheCurrencyFile) {
  struct Case {
    const char* what;
    std::vector<std::string> linjer;  // empty: no currency file
    const char* faktor;
    const char* pris;  // the first cut line's price, 300 in the price model
  };
  const Case cases[] = {
      {"kr per MWh", {"kr", "|re", "MWh", "70"}, "0.1", "       30.000000 "},
      {"EUR per MWh", {"EUR", "cent", "MWh", "10.5"}, "0.1", "       30.000000 "},
      {"kr per kWh", {"kr", "|re", "kWh", "70"}, "1.0", "      300.000000 "},
      {"no currency file", {}, "1.0", "      300.000000 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir(true);
    // Without this the currency of one case would still apply in the next, and the case with no
    // file would not test the default.
    reset_currency();
    if (!c.linjer.empty()) valuta(c.linjer);
    Kuttfiler k;
    ASSERT_EQ(SkrivTavoKuttfiler(k.inn), 0);
    const std::string text = test::read_file(dir.file("tavo-Omr1-kuttuke1.dat"));
    EXPECT_NE(text.find(std::string("Verification number: ") + c.faktor + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("TAVO_EXT_WATER_VALUES\n") + c.pris), std::string::npos) << text;
  }
}

TEST_F(TavoFilTest, WeekBeyondTheStoreWritesOnlyTheModuleFile) {
  test::TempDir dir(true);
  Kuttfiler k;
  // Week 3 means 40 + 3 = 43, past the store's last week 42, even though the price table still
  // reaches it. Such weeks are skipped without an error status.
  k.uker = {3, 7};
  // The list is assigned again because the input does not follow a later change in the vector's
  // length. The last extent of the cut data grows to match the two weeks.
  k.inn.TavokuttUker = k.uker;
  k.td.allocate_extents({2, 2, 1, 2});
  ASSERT_EQ(SkrivTavoKuttfiler(k.inn), 0);
  EXPECT_FALSE(fs::exists(dir.file("tavo-Omr1-kuttuke3.dat")));
  EXPECT_FALSE(fs::exists(dir.file("tavo-Omr1-kuttuke7.dat")));
  EXPECT_EQ(test::read_file(dir.file("tavo-Omr1-modulserie.dat")), kModulfil);
}

TEST_F(TavoFilTest, MoreThan99ModulesGiveStars) {
  test::TempDir dir(true);
  Kuttfiler k;
  std::vector<std::int32_t> nummer(100), serie(100, 0);
  std::vector<float> verdi(100, 1.0F);
  for (int j = 0; j < 100; ++j) nummer[static_cast<std::size_t>(j)] = j + 1;
  // No export weeks, so the module file is the only output. The cut modules are still 1 and 3,
  // which is why module 3 gets index 2 below.
  k.inn.TavokuttUker = {};
  k.inn.Modulnummer = nummer;
  k.inn.Maksvolum = verdi;
  k.inn.Modulverdi = verdi;
  k.inn.RegulertSerie = serie;
  k.inn.UregulertSerie = serie;
  ASSERT_EQ(SkrivTavoKuttfiler(k.inn), 0);
  const std::string text = test::read_file(dir.file("tavo-Omr1-modulserie.dat"));
  // The count in the heading has two positions, too few for 100. The module number column is wider
  // and prints 100 in full.
  EXPECT_NE(text.find("\n#Modellen inneholder totalt ** moduler, med kutt for  2 av dem."), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n   2       3   0   0 \n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n   0     100   0   0 \n"), std::string::npos) << text;
}

TEST_F(TavoFilTest, CutFileThatCannotBeWrittenEndsTheExport) {
  test::TempDir dir(true);
  Kuttfiler k;
  test::write_file(dir.file("tavo-Omr1-kuttuke1.dat"), "old cuts\n");
  // A directory with the temporary name keeps the file from being opened there. The old file under
  // the final name must survive that.
  fs::create_directory(dir.file("tavo-Omr1-kuttuke1.dat.tmp"));
  ::testing::internal::CaptureStdout();
  const int st = SkrivTavoKuttfiler(k.inn);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(st, 0);
  EXPECT_EQ(out.rfind("\n Error when opening: tavo-Omr1-kuttuke1.dat ", 0), 0u) << out;
  EXPECT_EQ(test::read_file(dir.file("tavo-Omr1-kuttuke1.dat")), "old cuts\n");
  // The module file comes after the cut files, so a failed cut file ends the export before it is
  // begun.
  EXPECT_FALSE(fs::exists(dir.file("tavo-Omr1-modulserie.dat")));
}

TEST_F(TavoFilTest, ModuleFileThatCannotBeWrittenIsReported) {
  test::TempDir dir(true);
  Kuttfiler k;
  fs::create_directory(dir.file("tavo-Omr1-modulserie.dat.tmp"));
  ::testing::internal::CaptureStdout();
  const int st = SkrivTavoKuttfiler(k.inn);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(st, 0);
  EXPECT_EQ(out.rfind("\n Error when opening: tavo-Omr1-modulserie.dat\n\n ERROR fra ERMSG", 0), 0u) << out;
  // The cut file was finished before the module file failed, and it is not removed again.
  EXPECT_TRUE(fs::exists(dir.file("tavo-Omr1-kuttuke1.dat")));
}

TEST_F(TavoFilTest, MissingInputsWriteNothingAndSaySo) {
  struct Case {
    const char* what;
    // Each case spoils one input of a fresh Kuttfiler, so the message can be tied to that input
    // alone.
    std::function<void(Kuttfiler&)> fjern;
    const char* melding;
  };
  const Case cases[] = {
      {"no inflow-model tables", [](Kuttfiler& k) { k.inn.Tilsigstabell2 = nullptr; },
       "missing the inflow model's weekly tables"},
      {"no price model", [](Kuttfiler& k) { k.inn.Priser = nullptr; }, "missing the price model"},
      {"no module values", [](Kuttfiler& k) { k.inn.Modulverdi = {}; }, "module lists are shorter"},
      {"tables shorter than the year", [](Kuttfiler& k) { k.tab1.allocate_extents({51, 1}); },
       "weekly tables are smaller than the counts need"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir(true);
    Kuttfiler k;
    c.fjern(k);
    ::testing::internal::CaptureStdout();
    const int st = SkrivTavoKuttfiler(k.inn);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, 1);
    EXPECT_NE(out.find(" Short-term export: no cut files and no module-coupling file written: "), std::string::npos)
        << out;
    EXPECT_NE(out.find(c.melding), std::string::npos) << out;
    // Inputs are checked before the first file is opened, so an error leaves neither a cut file
    // nor a module file.
    EXPECT_FALSE(fs::exists(dir.file("tavo-Omr1-kuttuke1.dat")));
    EXPECT_FALSE(fs::exists(dir.file("tavo-Omr1-modulserie.dat")));
  }
}

// ------------------------------------------------------ tavo-<area>.dat

// The file's records as numbers, one vector per line.
std::vector<std::vector<double>> tall(const std::string& text) {
  std::vector<std::vector<double>> ut;
  std::istringstream in(text);
  std::string linje;
  // An empty line gives an empty vector, so record numbers match line numbers. A word such as the
  // title becomes 0 through strtod, which is why the comparisons start at record 1.
  while (std::getline(in, linje)) {
    std::vector<double> v;
    std::istringstream l(linje);
    std::string ord;
    while (l >> ord) v.push_back(std::strtod(ord.c_str(), nullptr));
    ut.push_back(v);
  }
  return ut;
}

// Modules 11, 22, 33: module 1 is cut module 1 (state row 1), module 3 cut
// module 2 (state row 2), module 2 has no cut (state row 3). Two kept cuts.
struct Rapport {
  PArray<double, 2> a, x;
  PArray<double, 1> b, xref;
  std::vector<std::int32_t> nummer{11, 22, 33};
  std::vector<std::int32_t> kuttmoduler{1, 3};
  // State rows put the modules with cuts first: module 1 has row 1, module 3 has row 2, and module
  // 2, without a cut, has row 3.
  std::vector<std::int32_t> rad{1, 3, 2};
  std::vector<float> kap{40.0F, 0.0F, 50.0F};
  std::vector<float> E{1.1F, 0.5F, 2.25F};
  TavoVannverdiInndata inn;
  Rapport() {
    a.allocate_extents({2, 3});
    b.allocate_extents({3});
    x.allocate_extents({3, 3});
    xref.allocate_extents({3});
    a(1, 1) = 2;
    a(2, 1) = 4;
    a(1, 2) = 1;
    a(2, 2) = 3;
    b(1) = 100;
    b(2) = 50;
    const double xs[2][3] = {{10, 5, 7}, {20, 15, 9}};
    for (int k = 1; k <= 2; ++k) {
      for (int r = 1; r <= 3; ++r) x(r, k) = xs[k - 1][r - 1];
    }
    // These are the means of the two cuts' volumes, for example (10 + 20) / 2 = 15. They take the
    // place of the volume of a module that is left out.
    xref(1) = 15;
    xref(2) = 10;
    xref(3) = 8;
    inn.Uke = 12;
    inn.Forsteuke = 10;
    // The arrays have room for three cuts but only two are in use, and the third column must not
    // reach the file.
    inn.AntKutt = 2;
    inn.Kuttkoeff = &a;
    inn.Kuttkonst = &b;
    inn.Kuttvolum = &x;
    inn.Referansevolum = &xref;
    inn.AntKuttmagasin = 2;
    inn.Modulnummer = nummer;
    inn.Kuttmoduler = kuttmoduler;
    inn.Modulrad = rad;
    inn.Kapasitet = kap;
    inn.Energiekvivalent = E;
    inn.Omraadefil = "data\\Vest.enmd";
  }
};

TEST_F(TavoFilTest, WaterValuesWithoutExclusionList) {
  test::TempDir dir(true);
  Rapport r;
  ASSERT_EQ(SkrivVannverdirapport(r.inn), 0);
  // b' = 100 - (2 * 10 + 4 * 5) = 60 and 50 - (1 * 20 + 3 * 15) = -15.
  EXPECT_DOUBLE_EQ(r.b(1), 60.0);
  EXPECT_DOUBLE_EQ(r.b(2), -15.0);
  const std::string text = test::read_file(dir.file("tavo-Vest.dat"));
  ASSERT_EQ(text.rfind("TAVO_WATER_VALUES\n", 0), 0u) << text;
  const auto t = tall(text);
  // After the title come the counts of cuts and modules. Each cut then has three records: number
  // and -10 * b', coefficients, and volumes in percent, as in 100 * 10 / 40 = 25. Module 22 has
  // capacity 0, and its volume 7 is written as 7e5 instead of being divided by zero. Energy
  // equivalents, module numbers and -1 end the file.
  const std::vector<std::vector<double>> expected{
      {},         {2, 3},  {1, -600}, {2, 0, 4}, {25, 7e5, 10}, {2, 150}, {1, 0, 3}, {50, 9e5, 30},
      {1.1, 0.5, 2.25}, {11, 22, 33}, {-1}};
  ASSERT_EQ(t.size(), expected.size()) << text;
  for (std::size_t i = 1; i < t.size(); ++i) {
    ASSERT_EQ(t[i].size(), expected[i].size()) << "record " << i << "\n" << text;
    for (std::size_t j = 0; j < t[i].size(); ++j) EXPECT_NEAR(t[i][j], expected[i][j], 1e-6) << i;
  }
  EXPECT_FALSE(fs::exists(dir.file("tavo-Vest.dat.tmp")));
}

TEST_F(TavoFilTest, ExclusionListAndPriceScaleTen) {
  test::TempDir dir(true);
  per_mwh();
  // 33 carries cut 2 (its difference moves into the constant); 22 has no
  // cut; 99 matches no module.
  test::write_file(dir.file("mod_ikke_i_tavo.txt"), "moduler\n3\n33 22 99\n");
  Rapport r;
  ASSERT_EQ(SkrivVannverdirapport(r.inn), 0);
  // 60 - 4 * (10 - 5) = 40; -15 - 3 * (10 - 15) = 0.
  EXPECT_DOUBLE_EQ(r.b(1), 40.0);
  EXPECT_DOUBLE_EQ(r.b(2), 0.0);
  const auto t = tall(test::read_file(dir.file("tavo-Vest.dat")));
  // Only module 11 is left. The price factor 0.1 turns -10 * 40 into -40 and coefficient 2 into
  // 0.2, while percentages and energy equivalents are not scaled.
  const std::vector<std::vector<double>> expected{{},    {2, 1},      {1, -40},       {0.2}, {25},
                                                  {2, 0}, {0.1}, {50}, {1.1}, {11}, {-1}};
  ASSERT_EQ(t.size(), expected.size());
  for (std::size_t i = 1; i < t.size(); ++i) {
    ASSERT_EQ(t[i].size(), expected[i].size()) << i;
    for (std::size_t j = 0; j < t[i].size(); ++j) EXPECT_NEAR(t[i][j], expected[i][j], 1e-6) << i;
  }
}

TEST_F(TavoFilTest, EveryModuleListedLeavesEmptyRecords) {
  test::TempDir dir(true);
  test::write_file(dir.file("mod_ikke_i_tavo.txt"), "alle\n3\n11 22 33\n");
  Rapport r;
  ASSERT_EQ(SkrivVannverdirapport(r.inn), 0);
  // All left out: b = 100 - 2*10 - 4*5 - 2*(15-10) - 4*(10-5) = 30.
  EXPECT_DOUBLE_EQ(r.b(1), 30.0);
  // Records without modules are kept as blank lines, two for each cut and two before the -1, so
  // the record count does not change. Cut 2 becomes -15 + 5 + 15 = 5, which is written as -50.
  EXPECT_EQ(test::read_file(dir.file("tavo-Vest.dat")),
            "TAVO_WATER_VALUES\n2 0\n1 -300.00000000000000\n\n\n2 " + list_real(-10.0 * r.b(2)) +
                "\n\n\n\n\n-1\n");
}

TEST_F(TavoFilTest, OneCutOrFirstWeekWritesNoFileButAdjusts) {
  test::TempDir dir(true);
  {
    Rapport r;
    r.inn.AntKutt = 1;
    ASSERT_EQ(SkrivVannverdirapport(r.inn), 0);
    EXPECT_DOUBLE_EQ(r.b(1), 60.0);
    EXPECT_DOUBLE_EQ(r.b(2), 50.0);  // not a kept cut
  }
  {
    Rapport r;
    // In the first week no file is written either, but both constants are still adjusted.
    r.inn.Uke = 10;
    ASSERT_EQ(SkrivVannverdirapport(r.inn), 0);
    EXPECT_DOUBLE_EQ(r.b(2), -15.0);
  }
  EXPECT_FALSE(fs::exists(dir.file("tavo-Vest.dat")));
}

TEST_F(TavoFilTest, WaterValueFileThatCannotBeWrittenKeepsTheOldOne) {
  test::TempDir dir(true);
  test::write_file(dir.file("tavo-Vest.dat"), "old values\n");
  fs::create_directory(dir.file("tavo-Vest.dat.tmp"));
  Rapport r;
  ::testing::internal::CaptureStdout();
  const int st = SkrivVannverdirapport(r.inn);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(st, 0);
  // The constants are adjusted before the file is opened, so the caller has the new values even
  // when the status reports a failure.
  EXPECT_DOUBLE_EQ(r.b(1), 60.0);
  EXPECT_EQ(test::read_file(dir.file("tavo-Vest.dat")), "old values\n");
  // The 13 characters of the name and 47 blanks make a field of 60.
  EXPECT_EQ(out.rfind("\n Error when opening: tavo-Vest.dat" + std::string(47, ' ') +
                          "\n\n Beregningene gaar videre, men ovenstaaende resultat vil ikke bli tatt vare paa.\n\n"
                          " ERROR fra ERMSG",
                      0),
            0u)
      << out;
}

}  // namespace
}  // namespace vardolin
