// The model program on a data set of three reservoirs, two of them coupled
// by their coupling code and group key or not: the start-reservoir entry
// leaves the members of a coupled group out (its listing shows only the
// other modules), and the run goes on to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "small_demo.hpp"

namespace {

using vardolin::test::kjor_i_mappe;
using vardolin::test::kjor_modell;
using vardolin::test::kostnad;
using vardolin::test::read_file;
using vardolin::test::TempDir;
using vardolin::test::write_file;

// Three reservoirs to the sea on one gauge, ten weeks, the start reservoirs
// all at 60 % through "A"; OVRE and NEDRE carry `kobling`.
std::string beskrivelse(const std::string& kobling) {
  return "[system] name=KOBL first_year=1994 years=3 rente=4.0 seed=7 period=1\n"
         "[periods] ALLE=all:1-24\n"
         "[gauge G1] annual=300 cv_year=0.2 noise=0.15 peaks=24:3.5:0.6\n"
         "[module OVRE] nr=101 vmax=100 qmax=20 pmax=50 inflow=G1:150 hnom=100 " + kobling + "\n"
         "[module NEDRE] nr=102 vmax=80 qmax=20 pmax=40 inflow=G1:150 hnom=80 " + kobling + "\n"
         "[module LOSE] nr=103 vmax=50 qmax=10 pmax=20 inflow=G1:50 hnom=50\n"
         "[prices] base=28 season=7 dry=-6 noise=1.0 factors=1.0 nppkt=1\n"
         "[watervalues] points=3 constant=25\n"
         "[sddp] STAITER=2 MINITER=1\n"
         "[penalties] CFLOMFRAM=0.5 CFLOMBAK=0.5 CFORBFRAM=0.2 CFORBBAK=0.2\n"
         "[inflowmodel] nprbruk=1 nrstkom=2\n"
         "[run] start=1 end=10 fill=60 det=yes options=-nohead\n";
}

struct KoblingCase {
  const char* what;
  const char* kobling;
  std::vector<const char*> listet, ikke_listet;  // the listing's module lines
};

TEST(CoupledStartRun, MembersOfACoupledGroupAreLeftOutOfTheStartReservoirs) {
  const std::vector<KoblingCase> cases{
      {"not coupled", "", {":  101: OVRE", ":  102: NEDRE", ":  103: LOSE"}, {}},
      // Code 310 (outside 100-199) and key 7 on both: one code group.
      {"code group", "coupling=310,10,7", {":  103: LOSE"}, {": OVRE ", ": NEDRE "}},
      // The same code under other keys: no group.
      {"different keys", "coupling=310,10,0", {":  101: OVRE", ":  102: NEDRE", ":  103: LOSE"}, {}},
  };
  for (const KoblingCase& c : cases) {
    TempDir dir;
    const std::filesystem::path data = dir.path() / "data";
    const std::filesystem::path spec = dir.path() / "kobl.spec";
    write_file(spec, beskrivelse(c.kobling));
    std::string out;
    const int made = kjor_i_mappe(dir.path(), {VARDOLIN_TEST_MKDATA, spec.string(), data.string()}, "", out);
    ASSERT_TRUE(WIFEXITED(made) && WEXITSTATUS(made) == 0) << c.what << "\n" << out;
    // The data set's answers with the listing "U" after the filling.
    std::string svar = read_file(data / "answers.txt");
    const std::size_t at = svar.find("\n60\n");
    ASSERT_NE(at, std::string::npos) << svar;
    svar.insert(at + 4, "U\n");
    const std::filesystem::path svarfil = dir.path() / "answers_u.txt";
    write_file(svarfil, svar);
    ASSERT_EQ(kjor_modell(data, {}, out, svarfil.string()), 0) << c.what << "\n" << out;
    EXPECT_TRUE(kostnad(out, "Framkost").has_value()) << c.what << "\n" << out;
    const std::size_t listing = out.find("Sum magasinfylling");
    ASSERT_NE(listing, std::string::npos) << c.what << "\n" << out;
    const std::string etter = out.substr(listing, out.find("Startmagasin :", listing) - listing);
    for (const char* l : c.listet) EXPECT_NE(etter.find(l), std::string::npos) << c.what << ": " << l << "\n" << etter;
    for (const char* l : c.ikke_listet) EXPECT_EQ(etter.find(l), std::string::npos) << c.what << ": " << l << "\n" << etter;
  }
}

}  // namespace
