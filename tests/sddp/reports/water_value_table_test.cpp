// The water-value table indvan.vln (its lines, the water values of modules
// with and without a downstream module, the decimal comma, the restricted
// list, a file that cannot be written), the separator settings and the cost
// summary on the console.
#include "sddp/reports/water_value_table.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

#include "../../support/temp_dir.hpp"
#include "config/environment/environment.hpp"
#include "util/currency/currency.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

namespace fs = std::filesystem;

// Four modules: 1 (E 1.5) releases into 2 (E 1.0), which goes to the sea;
// 3 has E = 0; 4 (E 0.8) releases into 2, which has the larger E.
struct Fixture {
  // The blanks around the first name are deliberate: the table is expected to show plain "Nedre".
  // The point inside "St.Elv" lets the decimal-comma test see what happens to points that are not
  // decimal signs.
  std::vector<std::string> navn{"  Nedre ", "Midt", "St.Elv", "Bekk"};
  std::vector<std::int32_t> nummer{101, 7, 33, 4};
  std::vector<float> pris{25.5F};
  std::vector<float> maks{100.0F, 50.0F, 10.0F, 2.0F};
  std::vector<float> start{60.0F, 25.0F, 5.0F, 1.0F};
  std::vector<float> rest{55.5F, 20.25F, 4.0F, 1.5F};
  std::vector<float> E{1.5F, 1.0F, 0.0F, 0.8F};
  std::vector<float> test{1.0F, 0.0F, 1.0F, 1.0F};
  PArray<float, 2> X;
  PArray<std::int32_t, 2> ned;
  IndvanInndata inn;

  Fixture() {
    X.allocate_extents({4, 1});
    X(1, 1) = 30.0F;
    X(2, 1) = 12.0F;
    X(3, 1) = 5.0F;
    X(4, 1) = 8.0F;
    // Column 1 holds the module that receives the release, numbered from 1 like the tables
    // themselves; 0 there means the sea.
    ned.allocate_extents({4, 3});
    ned(1, 1) = 2;
    ned(2, 1) = 0;
    ned(3, 1) = 0;
    ned(4, 1) = 2;
    inn.Modulnavn = navn;
    inn.Sisteuke = 52;
    inn.Forsteuke = 5;
    inn.n = 4;
    inn.Modulnummer = nummer;
    inn.K = 1;
    inn.Prissum = pris;
    inn.ForsteModul = 1;
    inn.SisteModul = 4;
    inn.Begrensverdi = test;
    inn.Maksvolum = maks;
    inn.Startvolum = start;
    inn.Restvolum = rest;
    inn.Energiekvivalent = E;
    // The table reports this divided by m: 3000 / 2 = 1500.000 on the objective line.
    inn.Markedsverdi = 3000.0F;
    inn.m = 2;
    // X and Nedstrom are passed as pointers to members of this same object, so a copied Fixture
    // would still refer to the tables of its source.
    inn.X = &X;
    inn.Nedstrom = &ned;
  }
};

// Nine column titles and a tail of blanks, each title closed by the column separator, matching the
// nine values of a module row. The text holds for the default separator and price unit; tests that
// change either build or search for their own variant.
const char* const kHeading =
    "Modul nr;Magasin navn;Maksimalt magasinvolum (Mm3); Startmagasin (Mm3);Restmagasin (Mm3); "
    "Vannverdi |re/kWh (til havet);Vannverdi |re/kWh (lokalt); Forventet vannverdi (|re/m3, til havet) ;  "
    "Energekvivalent (kWh/m3, til havet) ;        ";

// Currency unit and separators are process-wide state that several tests overwrite. They are reset
// before each test and again after it, so neither a test here nor one outside this class inherits
// a decimal comma or a price scale.
class IndvanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_currency();
    reset_skilletegn();
    reset_files();
  }
  void TearDown() override {
    reset_currency();
    reset_skilletegn();
  }
};

TEST_F(IndvanTest, WholeFileWithPointDecimals) {
  // SkrivIndvan gets no path, yet the table is read back from this folder, so the folder has to
  // exist before the call.
  test::TempDir dir(true);
  Fixture f;
  ASSERT_EQ(SkrivIndvan(f.inn), 0);
  // A = X/E; B: module 1 (30 - 12) / (1.5 - 1.0) = 36, module 2 to the sea
  // = A, module 3 E = 0 gives 0 and 0, module 4 (E 0.8 < 1.0 below) B = 0.
  const std::string expected = std::string("Forste uke i sesongen ;5;\n") +
                               "Siste uke i sesongen ;52;\n"
                               "Forventningsverdi objektfunksjon (kkr );1500.000;\n"
                               "Prisnivaa vannverdiene gjelder for |re/kWh;25.500;\n" +
                               kHeading + "\n" +
                               "101;Nedre;100.000;60.000;55.500;20.000;36.000;30.000;1.500;\n"
                               "7;Midt;50.000;25.000;20.250;12.000;12.000;12.000;1.000;\n"
                               "33;St.Elv;10.000;5.000;4.000;0.000;0.000;5.000;0.000;\n"
                               "4;Bekk;2.000;1.000;1.500;10.000;0.000;8.000;0.800;\n"
                               "\n";
  // Module 3 still shows its X of 5.000 in column 8, although E = 0 turns both quotients before it
  // into zero. Module 4 gets 8.0 / 0.8 = 10.000 in column 6.
  EXPECT_EQ(test::read_file(dir.file("indvan.vln")), expected);
  EXPECT_EQ(std::string(kHeading).size(), 236u);
  // After a good run the temporary name is gone and only the finished table remains.
  EXPECT_FALSE(fs::exists(dir.file("indvan.vln.tmp")));
}

TEST_F(IndvanTest, DecimalCommaSkipsWeekAndHeadingLines) {
  test::TempDir dir(true);
  Miljoverdier.KWO_DESIMALTEGN = ",";
  Miljoverdier.KWO_KOLONNETEGN = "";
  HentSkilletegn();
  // HentSkilletegn has already taken the values over, so the environment can be cleared at once.
  // The class does not reset it, and a comma left there could reach a later test; the two checks
  // below show that Skilletegn keeps what it read.
  reset_environment();
  EXPECT_EQ(Skilletegn.desimal, ',');
  EXPECT_EQ(Skilletegn.kolonne, ';');
  Fixture f;
  f.inn.Forsteuke = 1000;  // I3 overflow
  Valutaenhet.price_scale = 10;
  Valutaenhet.price_unit = "kr/MWh";
  Valutaenhet.sub_unit = "|re";
  ASSERT_EQ(SkrivIndvan(f.inn), 0);
  const std::string text = test::read_file(dir.file("indvan.vln"));
  // 1000 has four digits and the week field only three places, so the field is filled with
  // asterisks.
  EXPECT_NE(text.find("Forste uke i sesongen ;***;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("objektfunksjon (kkr );1500,000;\n"), std::string::npos) << text;
  // The six characters of "kr/MWh" are padded to the seven of "|re/kWh", which explains the blank
  // before the separator.
  EXPECT_NE(text.find("Prisnivaa vannverdiene gjelder for kr/MWh ;25,500;\n"), std::string::npos) << text;
  // Column 8 divided by the price scale 10; the "." of the name becomes ",".
  EXPECT_NE(text.find("\n33;St,Elv;10,000;5,000;4,000;0,000;0,000;0,500;0,000;\n"), std::string::npos) << text;
  // Only column 8 follows the price scale, 30.0 / 10 = 3,000; columns 6 and 7 keep the 20 and 36
  // of the unscaled table.
  EXPECT_NE(text.find("\n101;Nedre;100,000;60,000;55,500;20,000;36,000;3,000;1,500;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Vannverdi kr/MWh  (til havet)"), std::string::npos) << text;
}

TEST_F(IndvanTest, OtherSeparatorEntersTheHeadingPieces) {
  test::TempDir dir(true);
  Skilletegn.kolonne = '\t';
  Fixture f;
  ASSERT_EQ(SkrivIndvan(f.inn), 0);
  const std::string text = test::read_file(dir.file("indvan.vln"));
  // Replacing every ';' in the expected text means that a separator left hard-coded inside any
  // heading piece fails the search.
  std::string heading = kHeading;
  for (char& ch : heading) {
    if (ch == ';') ch = '\t';
  }
  EXPECT_NE(text.find("\n" + heading + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n7\tMidt\t50.000\t"), std::string::npos) << text;
}

TEST_F(IndvanTest, RestrictingLogicalDropsModulesNotAboveZero) {
  test::TempDir dir(true);
  Fixture f;
  // The zero counts only with this switch on: the whole-file test has the same value for module 2
  // and still lists it.
  f.inn.Begrens = true;  // module 2 tests 0
  ASSERT_EQ(SkrivIndvan(f.inn), 0);
  const std::string text = test::read_file(dir.file("indvan.vln"));
  EXPECT_EQ(text.find("\n7;Midt;"), std::string::npos) << text;
  EXPECT_NE(text.find("\n101;Nedre;"), std::string::npos);
  EXPECT_NE(text.find("\n4;Bekk;"), std::string::npos);
}

TEST_F(IndvanTest, TwoValueSetsGiveTwoBlocksAfterOneOpening) {
  test::TempDir dir(true);
  Fixture f;
  // inn.X points to this member, so giving it a second column in place needs no new assignment.
  f.X.allocate_extents({4, 2});
  for (int j = 1; j <= 4; ++j) {
    // Modules 1 and 2 get equal values, so the local value of module 1 is (3 - 3) / (1.5 - 1.0) =
    // 0, while column 6 gives 3 / 1.5 = 2 and, for the second set, 6 / 1.5 = 4.
    f.X(j, 1) = 3.0F;
    f.X(j, 2) = 6.0F;
  }
  std::vector<float> pris{10.0F, 20.0F};
  f.inn.Prissum = pris;
  f.inn.K = 2;
  // Module 2 is no longer listed but still supplies the downstream X and E for module 1.
  f.inn.SisteModul = 1;  // list module 1 only
  ASSERT_EQ(SkrivIndvan(f.inn), 0);
  // The week and objective lines come once; the price line, heading, rows and closing blank line
  // repeat for each value set.
  const std::string expected = std::string("Forste uke i sesongen ;5;\n") +
                               "Siste uke i sesongen ;52;\n"
                               "Forventningsverdi objektfunksjon (kkr );1500.000;\n"
                               "Prisnivaa vannverdiene gjelder for |re/kWh;10.000;\n" +
                               kHeading + "\n101;Nedre;100.000;60.000;55.500;2.000;0.000;3.000;1.500;\n\n" +
                               "Prisnivaa vannverdiene gjelder for |re/kWh;20.000;\n" + kHeading +
                               "\n101;Nedre;100.000;60.000;55.500;4.000;0.000;6.000;1.500;\n\n";
  EXPECT_EQ(test::read_file(dir.file("indvan.vln")), expected);
}

TEST_F(IndvanTest, FileThatCannotBeWrittenKeepsTheOldOne) {
  test::TempDir dir(true);
  test::write_file(dir.file("indvan.vln"), "old table\n");
  // A directory under the temporary name makes opening it for writing fail, whatever rights the
  // user has, and leaves the existing table untouched.
  fs::create_directory(dir.file("indvan.vln.tmp"));
  Fixture f;
  ::testing::internal::CaptureStdout();
  const int st = SkrivIndvan(f.inn);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(st, 0);
  EXPECT_EQ(test::read_file(dir.file("indvan.vln")), "old table\n");
  // The file name is printed in a field of 60 characters: 10 for the name and 50 blanks.
  EXPECT_NE(out.find("\n Feil ved aapning av fil for lagring av individuelle vannverdier:\n indvan.vln" +
                     std::string(50, ' ') + "\n\n Beregningene gaar videre, men ovenstaaende resultat vil ikke bli "
                                            "tatt vare paa.\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" ERROR fra ERMSG"), std::string::npos) << out;
}

TEST_F(IndvanTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  test::TempDir dir(true);
  test::write_file(dir.file("indvan.vln"), "old table\n");
  Fixture f;
  struct rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
  // write fail with an error that SkrivIndvan can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
  // without special rights.
  struct rlimit small = old_limit;
  small.rlim_cur = 100;  // the table needs about 700 bytes
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // (The report goes to the real standard output: a captured one would be
  // a file under the same size limit.)
  const int st = SkrivIndvan(f.inn);
  // The limit is lifted before the checks, since it applies to the whole process and would also
  // cut test output redirected to a file.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(st, 38);
  EXPECT_EQ(test::read_file(dir.file("indvan.vln")), "old table\n");
  EXPECT_FALSE(fs::exists(dir.file("indvan.vln.tmp")));
}

TEST_F(IndvanTest, MissingTablesAreRefused) {
  test::TempDir dir(true);
  Fixture f;
  f.inn.X = nullptr;
  EXPECT_EQ(SkrivIndvan(f.inn), 1);
  Fixture g;
  std::vector<float> kort{1.0F};
  // One value for n = 4 modules. A fresh Fixture is used so that the short list is the only reason
  // for the refusal.
  g.inn.Restvolum = kort;
  EXPECT_EQ(SkrivIndvan(g.inn), 1);
  EXPECT_FALSE(fs::exists(dir.file("indvan.vln")));
}

TEST(ByttTegn, ReplacesWithinTheLength) {
  std::string s = "a;b;c;d";
  // The new character comes before the old one in the argument list. The first 4 characters are
  // "a;b;", so the third ';' at position 6 stays.
  ByttTegn(s, 4, '|', ';');
  EXPECT_EQ(s, "a|b|c;d");
  // A length beyond the 7 characters stops at the end of the string, and a negative one below
  // changes nothing, even though the string starts with 'a'.
  ByttTegn(s, 100, ',', ';');
  EXPECT_EQ(s, "a|b|c,d");
  ByttTegn(s, -1, 'x', 'a');
  EXPECT_EQ(s, "a|b|c,d");
}

// Returns the printed text, while s comes back changed: SkrivKostnadssammendrag scales its fields
// in place, and the tests check both.
std::string summary(std::int32_t kode, std::int32_t m, std::int32_t c, std::int32_t nivaa, Kostnadssummer& s) {
  ::testing::internal::CaptureStdout();
  SkrivKostnadssammendrag(kode, m, c, "kr", nivaa, s);
  return ::testing::internal::GetCapturedStdout();
}

TEST(Kostnadssammendrag, SinglePrecisionHundredthOfTheEndValue) {
  Kostnadssummer s;
  // Driftkost is the scaled Fkost less the scaled Sluttverdi, 500000 - 100000 = 400000, whereas
  // Kkost is printed as given.
  s.Fkost = 5.0e7;
  s.Kkost = 123.5;
  s.Sluttverdi = 1.0e7;
  s.Sluttenergi = 250.0;
  s.Sluttverdi1 = 1.0e8;
  s.Sluttverdi2 = 2.0e6;
  s.Markedsverdi = 700.0F;
  const std::string out = summary(0, 1, 1, 4, s);
  // 5e7 * 0.01 = 500000; 1e7 * 0.01 = 100000; 1e8 * 0.01f = 999999.9776...
  EXPECT_EQ(out,
            "  Framkost  :  500000.00000000000\n"
            "  Bak-kost  :  123.50000000000000\n"
            "  Driftkost :  400000.00000000000\n"
            "\n\n"
            "  Midlere simulert sluttmagasin       :    250.00 (GWh)\n"
            "  Verdi av sluttmagasin               : 999999.98 (Mkr )\n"
            "  Verdi regnet uavhengig av fordeling :  20000.00 (Mkr )\n"
            "\n\n");
  // The long factor is the float nearest to 0.01 widened to double. A double 0.01 would give
  // 1000000.00 in the printed line instead of 999999.98.
  EXPECT_DOUBLE_EQ(s.Sluttverdi1, 1.0e8 * 0.009999999776482582);
  EXPECT_EQ(s.Markedsverdi, 700.0F);  // the price model has price levels
}

TEST(Kostnadssammendrag, PureSimulationHasNoBackwardCost) {
  Kostnadssummer s;
  s.Fkost = 4.0e4;
  const std::string out = summary(10, 2, 10, 4, s);
  EXPECT_EQ(out.find("Bak-kost"), std::string::npos) << out;
  // 4e4 * (0.01 / 10) / 2 = 20.
  EXPECT_EQ(out.rfind("  Framkost  :  20.000000000000000\n", 0), 0u) << out;
}

TEST(Kostnadssammendrag, MarketValueWithoutPriceModel) {
  Kostnadssummer s;
  s.Markedsverdi = 1000.0F;
  s.Sluttverdi1 = 10000.0;
  s.Sluttenergi = 30.0;
  (void)summary(0, 2, 1, 0, s);
  // value = 1e4 * 0.01f / 2 = 49.99999888; market = 1000/2 - 1000 * value.
  EXPECT_DOUBLE_EQ(s.Sluttverdi1, 1.0e4 * 0.009999999776482582 / 2.0);
  // With price level count 0 the end value is subtracted, giving about 500 - 50000 = -49500. The
  // field is a float, hence the comparison in single precision.
  EXPECT_FLOAT_EQ(s.Markedsverdi, static_cast<float>(500.0 - 1000.0 * (1.0e4 * 0.009999999776482582 / 2.0)));
  EXPECT_DOUBLE_EQ(s.Sluttenergi, 15.0);
}

}  // namespace
}  // namespace vardolin
