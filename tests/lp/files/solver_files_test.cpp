// "LPtags" reading and naming, dump names, "Cbc.env" settings and
// convertString.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lp/files/solver_files.hpp"
#include "support/temp_dir.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// A prefix is read as a keyword followed by the next word, wherever the line breaks fall: "CON a
// CON b" on one line gives both a and b. Keywords must be upper case, and a closing CON with no
// word after it adds nothing.
TEST(LpTags, ReadsPrefixesInFileOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> cols, rows;
  };
  // "# " and 78 x's fill exactly 80 characters, so " VAR late" starts at character 81. That is
  // past the part skipped as a comment, so its words are read as ordinary input.
  const std::string long_comment = "# " + std::string(78, 'x') + " VAR late";
  const Case cases[] = {
      {"example", "# names\nVAR q\nVAR p\nCON bal\n", {"q", "p"}, {"bal"}},
      {"only rows", "CON a CON b", {}, {"a", "b"}},
      {"case matters and others skipped", "var x Var y VAR z junk CON", {"z"}, {}},
      {"comment line skipped", "# VAR hidden\nVAR seen", {"seen"}, {}},
      {"words after the 80th comment character are read", long_comment, {"late"}, {}},
      {"empty", "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LpTags t = read_lptags_text(c.text);
    EXPECT_EQ(t.col_prefixes, c.cols);
    EXPECT_EQ(t.row_prefixes, c.rows);
  }
}

TEST(LpTags, MissingFileGivesNoPrefixes) {
  test::TempDir dir;
  const LpTags t = read_lptags_file(dir.file("LPtags"));
  EXPECT_TRUE(t.col_prefixes.empty());
  EXPECT_TRUE(t.row_prefixes.empty());
}

// Tags are 1-based positions in the prefix list, and each prefix has its own counter from 0. The
// refused tags 3, 0 and -4 use up no number, so the second call for tag 2 still gives p1.
TEST(LpTags, NamerCountsPerPrefixAndRefusesUnknownTags) {
  const std::vector<std::string> prefixes{"q", "p"};
  TagNamer n(prefixes);
  EXPECT_EQ(n.next(1), "q0");
  EXPECT_EQ(n.next(2), "p0");
  EXPECT_EQ(n.next(1), "q1");
  EXPECT_EQ(n.next(3), std::nullopt);
  EXPECT_EQ(n.next(0), std::nullopt);
  EXPECT_EQ(n.next(-4), std::nullopt);
  EXPECT_EQ(n.next(2), "p1");
}

// One to six parts give an lpfil_ stem from the parts and the process, without the counter:
// counter 4 is absent from "lpfil_007_p003". Other counts fall back to Osi_model_ with the
// counter. Three digits is a minimum width, so 2017 and 1234 are written whole.
TEST(DumpNames, StemsCarryPartsCounterAndProcess) {
  struct Case {
    const char* name;
    std::vector<int> parts;
    int nparts, counter, process;
    std::string stem;
  };
  const Case cases[] = {
      {"three parts", {12, 5, 2017}, 3, 1, 0, "lpfil_012_005_2017_p000"},
      {"one part", {7}, 1, 4, 3, "lpfil_007_p003"},
      {"six parts", {1, 2, 3, 4, 5, 6}, 6, 1, 0, "lpfil_001_002_003_004_005_006_p000"},
      {"no parts", {}, 0, 2, 0, "Osi_model_002_p000"},
      {"more than six parts", {1, 2, 3, 4, 5, 6, 7}, 7, 9, 12, "Osi_model_009_p012"},
      {"negative count", {}, -1, 1, 0, "Osi_model_001_p000"},
      {"counter above 999", {}, 0, 1234, 0, "Osi_model_1234_p000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lp_dump_stem(c.parts.empty() ? nullptr : c.parts.data(), c.nparts, c.counter, c.process), c.stem);
  }
  EXPECT_EQ(numbered_dump_stem("Cbc_mip_err_", 4, 2), "Cbc_mip_err_004_p002");
  EXPECT_EQ(numbered_dump_stem("coin_model_", 31, 0), "coin_model_031_p000");
}

TEST(ConvertString, ReadsLeadingValueOrThrows) {
  EXPECT_EQ(convertString_int("500"), 500);
  EXPECT_EQ(convertString_int("12abc"), 12);
  EXPECT_DOUBLE_EQ(convertString_real("2.5"), 2.5);
  EXPECT_DOUBLE_EQ(convertString_real("1e3s"), 1000.0);
  // Caught by hand because the message is checked as well as the type: it must quote the rejected
  // text.
  try {
    (void)convertString_int("many");
    FAIL() << "no BadConversion";
  } catch (const BadConversion& e) {
    EXPECT_STREQ(e.what(), "convertString(\"many\")");
  }
  EXPECT_THROW((void)convertString_real("x1"), BadConversion);
}

// Values are taken by position, not by label: "a 2 b 0 c 7 d 1" sets log 2, print 0, nodes 7 and
// seconds 1. A bad value costs just its own setting, so SECONDS 3 still counts after NODES many.
TEST(CbcEnv, SettingsFromPairs) {
  struct Case {
    const char* name;
    std::string text;
    int log, print, nodes;
    double seconds;
    bool warns;
  };
  const Case cases[] = {
      {"all four", "LOG 1\nPRINT 1\nNODES 500\nSECONDS 2.5\n", 1, 1, 500, 2.5, false},
      {"labels ignored", "a 2 b 0 c 7 d 1", 2, 0, 7, 1.0, false},
      {"fewer pairs keep defaults", "LOG 3 PRINT 1", 3, 1, 10000, 10.0, false},
      {"bad node limit keeps its default", "LOG 1 PRINT 1 NODES many SECONDS 3", 1, 1, 10000, 3.0, true},
      {"bad time keeps its default", "LOG 1 PRINT 0 NODES 9 SECONDS soon", 1, 0, 9, 10.0, true},
      {"label without value", "LOG", 0, 0, 10000, 10.0, false},
      {"empty", "", 0, 0, 10000, 10.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The warning count must start from zero in each case, since it is compared with 0 or 1 below.
    trace_init();
    testing::internal::CaptureStderr();
    const CbcSettings s = parse_cbc_env(c.text);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.log_level, c.log);
    EXPECT_EQ(s.print_solved, c.print);
    EXPECT_EQ(s.node_limit, c.nodes);
    EXPECT_DOUBLE_EQ(s.time_limit, c.seconds);
    EXPECT_EQ(!err.empty(), c.warns) << err;
    EXPECT_EQ(trace_warnings().count(), c.warns ? 1 : 0);
    if (c.warns) {
      EXPECT_NE(err.find("Cbc.env"), std::string::npos);
    }
  }
  trace_init();
}

TEST(CbcEnv, FileInWorkingFolderIsAnnounced) {
  // read_cbc_env takes no path, so the temporary directory has to be the working folder. The first
  // read comes before the file exists and must give defaults without printing.
  test::TempDir dir(true);
  testing::internal::CaptureStdout();
  CbcSettings s = read_cbc_env();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(s.node_limit, 10000);
  test::write_file(dir.file("Cbc.env"), "LOG 0 PRINT 0 NODES 42 SECONDS 1.5\n");
  testing::internal::CaptureStdout();
  s = read_cbc_env();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " ... using Cbc parameter file\n");
  EXPECT_EQ(s.node_limit, 42);
  EXPECT_DOUBLE_EQ(s.time_limit, 1.5);
}

}  // namespace
}  // namespace vardolin
