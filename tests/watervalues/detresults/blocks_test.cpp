// Tests of the block readers of the detailed results: the kind of a
// nominal name, blocks 1, 2, 3, 6, 7 and 8 on a small written file checked
// against the values the fixture stores, the failure reports and their
// messages, the DetRes_ opener and the area reader.
#include "detresults_fixture.hpp"

#include "results/detsim/detsim_readers.hpp"
#include "util/files/files.hpp"
#include "util/text/fixed_text.hpp"
#include "watervalues/detresults/detresults.hpp"

#include <filesystem>
#include <fstream>

namespace vardolin {
namespace {

using test::DetSet;
using test::Recorder;
using test::stdout_of;

// Adds nothing of its own, but the base class resets the readers, writers and files before and
// after each test, which matters because the block readers keep state between calls.
class DetresultBlocks : public test::DetresultsTest {};

using test::kSimt;

// The kinds are 1 for SIMT, 2 for SES, 3 for SYST and 4 for none of these. The text after the
// first dot decides, without regard to case or trailing blanks. For h5 the characters just before
// the dot decide instead, and a name with no known ending there, such as detsimres.h5, counts as
// 1.
TEST(DetresultNames, KindOfANominalName) {
  const struct {
    const char* name;
    int kind;
  } cases[] = {
      {"DetSimRes\\DetRes_Head.SES", 2},
      {"DetSimRes\\DetRes_Head.SIMT      ", 1},
      {"DetSimRes\\DetRes_Head.syst", 3},
      {"res\\detsimres_SYST.h5", 3},
      {"res\\detsimres_SES.h5", 2},
      {"detsimres.h5", 1},
      {"SES.h5", 1},           // fewer than four characters before the dot
      {"detsimres.H5", 4},     // not "h5": the general rule, no such kind
      {"a.b\\DetRes_Head.SES", 4},  // the first dot decides
      {"DetRes_Head", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(detresult_name_kind(c.name), c.kind) << c.name;
  // The extension is all that follows the first dot, so a dot in a directory name pulls the rest
  // of the path into it and no kind matches.
  EXPECT_EQ(detresult_name_extension("a.b\\DetRes_Head.SES"), "b\\DetRes_Head.SES");
}

TEST(DetresultNames, HeadName) {
  test::ScopedEnv env("DetSimRes", nullptr);
  const std::string name = detresult_head_name("SES");
  // The name has a fixed width whatever its content, so the text is compared over its first 25
  // characters: 9 for the directory, 1 for the separator, 11 for DetRes_Head and 4 for .SES.
  EXPECT_EQ(name.size(), kDetresultNameWidth);
  EXPECT_EQ(std::string(name.c_str(), 25), "DetSimRes\\DetRes_Head.SES");
}

TEST_F(DetresultBlocks, Block1ReadsTheRunScalars) {
  DetSet set({2, 3});
  ASSERT_EQ(set.write(), 0);
  OpdetlesBlokk1 b;
  // Starts at a value that is neither success nor failure, so the 0 checked below must have been
  // set by the call.
  int status = -1;
  const std::string out = stdout_of([&] { OPDETLES_BLOKK1(2, kSimt, b, status); });
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "");
  EXPECT_EQ(b.JSTART, 10);
  EXPECT_EQ(b.JSLUTT, 13);
  EXPECT_EQ(b.NSIM, 2);
  EXPECT_EQ(b.NPENM, 2);
  // The sum over both sub-areas, 2 + 3.
  EXPECT_EQ(b.NMODSUM, 5);
  EXPECT_EQ(b.NUTV, 2);
  ASSERT_EQ(b.NTIMEN.size(), 2);
  EXPECT_EQ(b.NTIMEN(1), 100);
  EXPECT_EQ(b.NTIMEN(2), 68);
  EXPECT_FALSE(b.SERIE);
  EXPECT_FALSE(b.SES);
}

TEST_F(DetresultBlocks, Block1LoadPeriodLimit) {
  DetSet set({2});
  ASSERT_EQ(set.write(), 0);
  // Created before the first call, so the empty list after it proves that a count equal to the
  // limit sends no message.
  Recorder rec;
  OpdetlesBlokk1 b;
  int status = -1;
  OPDETLES_BLOKK1(2, kSimt, b, status);  // NPENM equal to the maximum
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(rec.sent().empty());
  // The file holds 2 periods and the caller allows 1. The reader refuses with status 1, a console
  // text and one message carrying both numbers.
  const std::string out = stdout_of([&] { OPDETLES_BLOKK1(1, kSimt, b, status); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("\n innholder    2 (NPENM) prisperioder i uka.\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" er    1 (MPENM).\n"), std::string::npos) << out;
  ASSERT_EQ(rec.sent().size(), 1U);
  // The third value and the third name are not used by this message and stay 0 and empty, as does
  // the first text, hence the two bars in a row.
  EXPECT_EQ(rec.sent()[0],
            "4110|2,1,0|NPENM,MPENM,||Try to rerun a version of the program with more price periods per week");
}

TEST_F(DetresultBlocks, Block1MissingFileIsReported) {
  Recorder rec;
  OpdetlesBlokk1 b;
  int status = 0;
  const std::string out = stdout_of([&] { OPDETLES_BLOKK1(2, kSimt, b, status); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.substr(0, 4), " \n \n");
  // The search text stops at the p, so the check does not depend on how the next letter is
  // encoded.
  EXPECT_NE(out.find(" Feil ved lesing av blokk  1, p"), std::string::npos) << out;
  EXPECT_NE(out.find("DetRes_Head.SIMT\n i rutine OPDETLES.\n"), std::string::npos) << out;
  ASSERT_EQ(rec.sent().size(), 1U);
  // The message names the nominal DetRes_ file the caller passed, although the data are kept in
  // detsimres.h5.
  EXPECT_EQ(rec.sent()[0], "4011|0,0,0|,,|" + kSimt + "| Routine OPDETLES, block 1");
}

TEST_F(DetresultBlocks, Block1DirectorySticksForLaterReads) {
  std::filesystem::create_directory("res");
  DetSet set({2});
  ASSERT_EQ(set.write(), 0);
  // Moved after writing, so a read that looks in the working directory finds nothing and success
  // shows that the directory argument was used.
  std::filesystem::rename("detsimres.h5", "res/detsimres.h5");
  OpdetlesBlokk1 b;
  int status = 0;
  OPDETLES_BLOKK1(2, kSimt, b, status, std::string_view("res"));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(b.NMODSUM, 2);
  std::vector<std::int32_t> nr(2);
  std::vector<float> magma(2), pmax(2);
  // No directory is passed here. The read succeeds only because the one given to block 1 is
  // remembered, so block 1 has to come first when the file lies elsewhere.
  OPDETLES_BLOKK3(kSimt, 2, nr, magma, pmax, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(nr, (std::vector<std::int32_t>{101, 102}));
}

TEST_F(DetresultBlocks, Block2AndTheModuleBlocks) {
  // The second list holds pump counts: none in sub-area 1 and two in sub-area 2, which gives 3 * 2
  // = 6 stored pump numbers.
  DetSet set({2, 3}, {0, 2});
  ASSERT_EQ(set.write(), 0);
  int status = -1;
  std::vector<std::int32_t> iverk(2), nmod(2), npump(2);
  std::vector<std::string> names;
  OPDETLES_BLOKK2(kSimt, 2, iverk, nmod, npump, names, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(iverk, (std::vector<std::int32_t>{7, 9}));
  EXPECT_EQ(nmod, (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(npump, (std::vector<std::int32_t>{0, 2}));
  ASSERT_EQ(names.size(), 2U);
  EXPECT_EQ(std::string(trimmed(names[1])), "Omr 2");

  // The module blocks run over all sub-areas in one sequence, so the outputs need 2 + 3 = 5
  // places, not one array per sub-area.
  std::vector<std::int32_t> nr(5);
  std::vector<float> magma(5), pmax(5);
  OPDETLES_BLOKK3(kSimt, 5, nr, magma, pmax, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(nr, (std::vector<std::int32_t>{101, 102, 103, 104, 105}));
  EXPECT_EQ(magma, (std::vector<float>{10, 20, 30, 40, 50}));
  EXPECT_EQ(pmax, (std::vector<float>{5, 10, 15, 20, 25}));

  std::vector<float> start(5), eier(5), ekv(5);
  OPDETLES_BLOKK6(kSimt, 5, start, eier, ekv, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(start, (std::vector<float>{1.5F, 2.5F, 3.5F, 4.5F, 5.5F}));
  EXPECT_EQ(eier, (std::vector<float>(5, 1.0F)));
  EXPECT_EQ(ekv, (std::vector<float>{0.25F, 0.5F, 0.75F, 1.0F, 1.25F}));

  // Three columns of five modules, stored column after column: 1 to 5, then 21 to 25, then 31 to
  // 35. Module 2 is therefore found at indices 1, 6 and 11.
  std::vector<std::int32_t> topo(15);
  OPDETLES_BLOKK7(kSimt, 5, topo, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(topo, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 21, 22, 23, 24, 25, 31, 32, 33, 34, 35}));

  // Filled with -1, a number the file does not contain, so each of the six places must have been
  // written by the reader.
  std::vector<std::int32_t> pumps(6, -1);
  OPDETLES_BLOKK8(kSimt, 2, pumps, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(pumps, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));

  // A pump count unlike the stored table: the pump reader's line, the
  // output left as it was, no failure.
  std::vector<std::int32_t> three(9, -1);
  const std::string out = stdout_of([&] { OPDETLES_BLOKK8(kSimt, 3, three, status); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(three, std::vector<std::int32_t>(9, -1));
  EXPECT_NE(out.find("error: LESIDPUMP"), std::string::npos) << out;
}

TEST_F(DetresultBlocks, AFailedBlockIsReportedAndALaterGoodReadIsNot) {
  DetSet set({2, 3});
  ASSERT_EQ(set.write(), 0);
  Recorder rec;
  int status = 0;
  std::vector<std::int32_t> iverk(2), nmod(2), npump(2);
  std::vector<std::string> names;
  // The SES file does not exist.
  std::string out =
      stdout_of([&] { OPDETLES_BLOKK2("DetSimRes\\DetRes_Head.SES", 2, iverk, nmod, npump, names, status); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find(" Feil ved lesing av blokk  2, p"), std::string::npos) << out;
  ASSERT_EQ(rec.sent().size(), 1U);
  EXPECT_EQ(rec.sent()[0], "4011|0,0,0|,,|DetSimRes\\DetRes_Head.SES| Routine OPDETLES, block 2");

  out = stdout_of([&] { OPDETLES_BLOKK2(kSimt, 2, iverk, nmod, npump, names, status); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "");
  // Still the one message from the failed SES read: a good read neither adds a report nor repeats
  // the earlier one.
  EXPECT_EQ(rec.sent().size(), 1U);

  // Module blocks read the current kind: the SIMT file just read.
  std::vector<float> a(5), b(5), c(5);
  out = stdout_of([&] { OPDETLES_BLOKK6(kSimt, 5, a, b, c, status); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(a[4], 5.5F);
  // Too short an output is refused with the block's report.
  std::vector<std::int32_t> topo(14);
  // Five modules need 3 * 5 = 15 places and the vector has 14, so the size is checked against the
  // module count.
  out = stdout_of([&] { OPDETLES_BLOKK7(kSimt, 5, topo, status); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find(" Feil ved lesing av blokk  7, p"), std::string::npos) << out;
  EXPECT_EQ(rec.sent().back(), "4011|0,0,0|,,|" + kSimt + "| Routine OPDETLES, block 7");
}

TEST_F(DetresultBlocks, ReservoirCurves) {
  DetSet set({2, 1});
  Magasinkurve none;
  Magasinkurve three;
  three.nPkt = 3;
  three.Vol.allocate_extents({3});
  three.Kote.allocate_extents({3});
  for (std::int32_t i = 1; i <= 3; ++i) {
    three.Vol(i) = 10.0F * static_cast<float>(i);
    three.Kote(i) = 500.0F + static_cast<float>(i);
  }
  // Curves are given per sub-area and module, but read back in one sequence. The curve of module 2
  // in sub-area 1 therefore lands in entries[1], and the module of sub-area 2 in entries[2].
  set.curves = {{none, three}, {none}};
  ASSERT_EQ(set.write(), 0);
  std::vector<Magasinkurve> entries(3);
  entries[0].nPkt = 5;  // set back to the initial state first
  int status = -1;
  // The kind is accepted in lower case as well.
  LESDETKURVER(entries, "simt", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(entries[0].nPkt, 0);
  EXPECT_FALSE(entries[0].Vol.has_storage());
  ASSERT_EQ(entries[1].nPkt, 3);
  ASSERT_EQ(entries[1].Vol.size(), 3);
  EXPECT_EQ(entries[1].Vol(3), 30.0F);
  EXPECT_EQ(entries[1].Kote(2), 502.0F);
  EXPECT_EQ(entries[2].nPkt, 0);
  // No SES file: a failed read, no report of this module.
  (void)stdout_of([&] { LESDETKURVER(entries, "SES", status); });
  EXPECT_EQ(status, 1);
  // The entries are emptied even when the read fails, 3 points becoming 0, so a caller cannot keep
  // using the curves of an earlier read.
  EXPECT_EQ(entries[1].nPkt, 0);
}

TEST_F(DetresultBlocks, OpenerOfTheOlderDetailedFiles) {
  test::ScopedEnv env("DetSimRes", nullptr);
  std::filesystem::create_directory("DetSimRes");
  {
    std::ofstream f("DetSimRes/DetRes_012.SIMT", std::ios::binary);
    f << std::string(32, 'x');
  }
  int unit = 0;
  // The number 12 is written with three digits in the file name, so DetRes_012.SIMT is the file
  // that must exist.
  EXPECT_EQ(AAPNEDETFIL(unit, 16, 12, "SIMT"), 0);
  EXPECT_GE(unit, 101);
  const int first = unit;
  // The unit given back is closed first and taken again.
  EXPECT_NE(AAPNEDETFIL(unit, 16, 13, "SIMT"), 0);
  // The failed open still hands back the unit number, so the caller's variable is not a sign of
  // success; the status is.
  EXPECT_EQ(unit, first);
  unit = 0;
  // 1000 needs four digits, one more than the name has room for, and gives status 1.
  EXPECT_EQ(AAPNEDETFIL(unit, 16, 1000, "SIMT"), 1);
  std::filesystem::create_directory("other");
  std::filesystem::copy_file("DetSimRes/DetRes_012.SIMT", "other/DetRes_007.SES");
  unit = 0;
  // Same content under another number, kind and directory, so all three must enter the name that
  // is opened.
  EXPECT_EQ(AAPNEDETFIL(unit, 16, 7, "SES", std::string_view("other")), 0);
  (void)CLOSE_UNIT(unit);
}

TEST_F(DetresultBlocks, AreaReaderNeedsTheControlFile) {
  DetSet set({2, 3, 1});
  ASSERT_EQ(set.write(), 0);
  std::vector<std::int32_t> iverk(12, 0);
  std::int32_t nutv = -1;
  bool failed = false;
  LESDETOMRAADER(iverk, nutv, failed);
  EXPECT_TRUE(failed);  // no STYREFIL-PB027.YRK
  // The number of sub-areas is filled in although the call failed, so callers must test the
  // failure flag and not this count.
  EXPECT_EQ(nutv, 3);
  {
    std::ofstream f("STYREFIL-PB027.YRK", std::ios::binary);
    // Ten blocks of 2048 zero bytes are enough for the reader to accept the control file.
    f << std::string(2048 * 10, '\0');
  }
  LESDETOMRAADER(iverk, nutv, failed);
  EXPECT_FALSE(failed);
  std::filesystem::remove("detsimres.h5");
  // The readers hold on to what they have read. Without this reset the next call could succeed
  // although the file has been removed.
  reset_detsimres_readers();
  LESDETOMRAADER(iverk, nutv, failed);
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace vardolin
