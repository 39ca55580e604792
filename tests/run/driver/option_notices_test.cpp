// What the model program says when an option or an answer cannot take
// effect: -tavokutt in a run without an export to the short-term model,
// -bruv without the files of the multi-area coupling, and a series
// simulation asked to end after its one year of weeks; and that a run
// whose options all stand at their defaults says nothing of the kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "small_demo.hpp"

namespace {

using vardolin::test::kjor_modell;
using vardolin::test::read_file;
using vardolin::test::TempDir;
using vardolin::test::write_file;

TEST(OptionNotices, TheRunSaysWhyAnOptionOrAnAnswerTakesNoEffect) {
  TempDir dir;
  const std::filesystem::path small = dir.path() / "small";
  const std::filesystem::path demo = dir.path() / "demo";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), small, out)) << out;
  ASSERT_EQ(WEXITSTATUS(vardolin::test::lag_demodata(dir.path(), demo, out)), 0) << out;
  // The demo's answers with a series simulation (line 2) to week 156.
  std::string serie = read_file(demo / "answers.txt");
  ASSERT_NE(serie.find("\nPARALLELL\n"), std::string::npos) << serie.substr(0, 40);
  serie.replace(serie.find("PARALLELL"), 9, "SERIE");
  const std::filesystem::path serie_svar = dir.path() / "serie.txt";
  write_file(serie_svar, serie);
  // The small data set's answers with the short-term export chosen (code
  // TAVO, its week and price proposed).
  std::string tavo = read_file(small / "answers.txt");
  ASSERT_NE(tavo.find("DET\nJA\n"), std::string::npos) << tavo.substr(0, 40);
  tavo.replace(tavo.find("DET\nJA\n"), 7, "DET\nJA\nTAVO\nJ\n1\n\n");
  const std::filesystem::path tavo_svar = dir.path() / "tavo.txt";
  write_file(tavo_svar, tavo);

  struct Case {
    const char* name;
    std::filesystem::path data;
    std::vector<std::string> options;
    std::string answers;  // empty: the data set's
    int status;
    std::vector<std::string> wanted;  // pieces of the output, in order
    std::string not_wanted;
    const char* file = nullptr;  // a file the run writes
  };
  const Case cases[] = {
      // Every run holds the default -tavokutt week 0.
      {"default options", small, {}, "", 0, {"  Framkost"}, "Warning(s) detected"},
      {"TAVO with the default week", small, {}, tavo_svar.string(), 0, {"  Framkost"}, "Warning(s) detected",
       "tavo-DEMO-kuttuke1.dat"},
      {"-tavokutt without an export",
       small,
       {"-tavokutt", "5,10"},
       "",
       0,
       {" -tavokutt: no cuts written for the short-term model: this run sets up no export to it",
        "Warning(s) detected"},
       "\x01"},
      {"-bruv without the coupling files",
       small,
       {"-bruv"},
       "",
       1,
       {" Missing input file: DATA_OMRADE.BRUV", " Missing input file: vardolin_zqm.link", "Warning(s) detected"},
       "VVERD_000.KIRO"},
      {"SERIE to week 156",
       demo,
       {},
       serie_svar.string(),
       1,
       {" SERIE simulates one year of weeks", "the last week of the simulation is week 52.",
        "Answer refused on line 4 of standard input: '156'"},
       "\x01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kjor_modell(c.data, c.options, out, c.answers), c.status) << out;
    vardolin::test::expect_in_order(out, c.wanted);
    EXPECT_EQ(out.find(c.not_wanted), std::string::npos) << out;
    if (c.file != nullptr) {
      EXPECT_TRUE(std::filesystem::exists(c.data / c.file)) << c.file << "\n" << out;
    }
  }
}

}  // namespace
