// The load-period editor in scripted console sessions over a definition read
// from PRISAVSNITT.DATA: a weekday changed and kept or discarded, a new
// period, a deletion, the sequential listing after a change, the end of the
// input, and the listing order in columns.
#include "price/editor/period_editor.hpp"

#include "price/periods/load_period_files.hpp"
#include "price/periods/load_periods.hpp"
#include "support/temp_dir.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace vardolin::test {
namespace {

// Night 23-06 every day (56 h), weekday daytime (80 h), weekend daytime (32 h).
int three(int h, int d) {
  if (h <= 6 || h >= 23) return 1;
  return d <= 5 ? 2 : 3;
}

class Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    Prisavsnitt def;
    def.TIMDOGN.allocate_extents({24, 7});
    for (int d = 1; d <= 7; ++d)
      for (int h = 1; h <= 24; ++h) def.TIMDOGN(h, d) = three(h, d);
    TellAkkPrisavsnitt(def);
    def.NAVN.set_text("Natt", 1);
    def.NAVN.set_text("Dag", 2);
    def.NAVN.set_text("Helg", 3);
    ASSERT_EQ(SkrivPrisavsnitt(def), 0);
    original = read_file(dir.path() / "PRISAVSNITT.DATA");
    ASSERT_FALSE(original.empty());
  }
  // The editor over the file's definition; the body returns what `report`
  // makes of the definition afterwards, with the editor's status first.
  Session edit(const std::string& input, std::string (*report)(const Prisavsnitt&), int help_mode = 0) {
    const std::string folder = dir.path().string();
    return run_session(Input::kPipe, input, [report, folder, help_mode] {
      // The session starts in a folder of its own; the data set is here.
      if (::chdir(folder.c_str()) != 0) return std::string("chdir failed");
      FLEX_CONTROL(0, help_mode, 1);
      Prisavsnitt def;
      if (LesPrisavsnitt(def) != 0) return std::string("read failed");
      const int st = RedigerPrisavsnitt(def);
      return std::to_string(st) + "|" + report(def);
    });
  }
  // The file as the reader sees it now.
  Prisavsnitt reread() {
    Prisavsnitt def;
    EXPECT_EQ(LesPrisavsnitt(def), 0);
    return def;
  }
  TempDir dir{true};
  std::string original;
};

std::string tuesday(const Prisavsnitt& def) {
  std::string s;
  for (int h = 1; h <= 24; ++h) s += std::to_string(def.TIMDOGN(h, 2));
  return s + "|" + std::to_string(def.NTIMEN(1)) + "," + std::to_string(def.NTIMEN(3));
}
std::string nothing(const Prisavsnitt&) { return ""; }

TEST_F(Editor, EscapeKeepsTuesdayAndTheFile) {
  const auto s = edit("2\n3\n3\n^\n", tuesday);
  EXPECT_EQ(s.exit_code, 0) << s.output;
  EXPECT_EQ(s.result, "0|111111222222222222222211|56,32") << s.output;
  EXPECT_EQ(read_file(dir.path() / "PRISAVSNITT.DATA"), original);
}

TEST_F(Editor, HoursAfterTheLastApplyAndRecount) {
  // Hour 1 becomes 3, hour 2 back to 1 via a step back, the rest kept.
  std::string input = "2\n3\n3\n-\n1\n";
  for (int h = 3; h <= 24; ++h) input += "\n";
  input += "AVSLUTT\n";
  const auto s = edit(input, tuesday);
  EXPECT_EQ(s.exit_code, 0) << s.output;
  EXPECT_EQ(s.result, "0|311111222222222222222211|55,33") << s.output;
  const Prisavsnitt back = reread();
  EXPECT_EQ(back.TIMDOGN(1, 2), 3);
  EXPECT_EQ(back.TIMDOGN(2, 2), 1);
  // Written under a temporary name and renamed: nothing else is left.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(Editor, NewPeriodWrittenWithoutHours) {
  const auto s = edit("NY\nTopp\nAVSLUTT\n", nothing);
  EXPECT_EQ(s.exit_code, 0) << s.output;
  EXPECT_EQ(s.result, "0|") << s.output;
  EXPECT_NE(s.output.find("Nummer p} nytt prisavsnitt:    4"), std::string::npos) << s.output;
  const Prisavsnitt back = reread();
  ASSERT_EQ(back.NPENM, 4);
  EXPECT_EQ(std::string_view(back.NAVN(4)).substr(0, 4), "Topp");
  EXPECT_EQ(back.NTIMEN(4), 0);
  for (int d = 1; d <= 7; ++d)
    for (int h = 1; h <= 24; ++h) EXPECT_NE(back.TIMDOGN(h, d), 4);
}

TEST_F(Editor, DeletingPeriodTwoMergesIntoOne) {
  const auto s = edit("SLETT\n2\nAVSLUTT\n", nothing);
  EXPECT_EQ(s.exit_code, 0) << s.output;
  const Prisavsnitt back = reread();
  ASSERT_EQ(back.NPENM, 2);
  EXPECT_EQ(back.NTIMEN(1), 136);  // night 56 + weekday daytime 80
  EXPECT_EQ(back.NTIMEN(2), 32);   // the old period 3
  EXPECT_EQ(std::string_view(back.NAVN(2)).substr(0, 4), "Helg");
  EXPECT_EQ(back.TIMDOGN(12, 1), 1);
  EXPECT_EQ(back.TIMDOGN(12, 6), 2);
}

TEST_F(Editor, SequentialListingFollowsTheChangedMap) {
  // Monday daytime becomes night: Monday is one stretch of 24 hours.
  std::string input = "1\n";
  for (int h = 1; h <= 6; ++h) input += "\n";
  for (int h = 7; h <= 22; ++h) input += "1\n";
  input += "\n\nSEKV\n^\n";
  const auto s = edit(input, [](const Prisavsnitt& def) { return std::to_string(def.NPENM_U); });
  EXPECT_EQ(s.exit_code, 0) << s.output;
  EXPECT_EQ(s.result, "0|19") << s.output;
  EXPECT_NE(s.output.find("Timer som inng}r i hvert sekvensielle prisavsnitt"), std::string::npos) << s.output;
  // Number in 4, the name in 20, hours in 4, single blanks between.
  EXPECT_NE(s.output.find("\n   1 Man; Natt" + std::string(11, ' ') + "   24   11 Fre; Natt"), std::string::npos)
      << s.output;
  EXPECT_EQ(read_file(dir.path() / "PRISAVSNITT.DATA"), original);
}

TEST_F(Editor, HelpAnswersExplainAndAskAgain) {
  const auto s = edit("?\n2\n?\n^\nNY\n?\n^\n", nothing, 1);
  EXPECT_EQ(s.exit_code, 0) << s.output;
  EXPECT_NE(s.output.find("SEKV Vis timer i sekvensielle prisavsnitt\nCR\nAVSLUTT Avslutter\n"), std::string::npos)
      << s.output;
  EXPECT_NE(s.output.find("Gi verdi for gitt time i gitt ukedag\nCR => Beholde eksisterende verdier\n"),
            std::string::npos)
      << s.output;
  EXPECT_NE(s.output.find("prisavsnitt pluss 1.\n"), std::string::npos) << s.output;
  EXPECT_EQ(read_file(dir.path() / "PRISAVSNITT.DATA"), original);
}

TEST_F(Editor, EndOfInputEndsWithoutWriting) {
  for (const char* input : {"", "NY\n", "3\n2\n"}) {
    const auto s = edit(input, nothing);
    EXPECT_EQ(s.exit_code, 0) << input << s.output;
    EXPECT_EQ(s.result, "0|") << input << s.output;
    EXPECT_EQ(read_file(dir.path() / "PRISAVSNITT.DATA"), original) << input;
  }
}

TEST_F(Editor, QuestionsSkippedByTheLayerStillEnd) {
  // Help mode 2 (the layer may answer a question itself): the editor still
  // ends at the end of the input, without writing.
  const auto s = edit("", nothing, 2);
  EXPECT_EQ(s.exit_code, 0) << s.output;
  EXPECT_EQ(s.result, "0|") << s.output;
  EXPECT_EQ(read_file(dir.path() / "PRISAVSNITT.DATA"), original);
}

TEST(KolonneRekkefolge, ColumnsFilledOneAfterTheOther) {
  std::int32_t order[7] = {};
  KolonneRekkefolge(7, 3, order);  // columns 1-3, 4-5, 6-7
  const std::int32_t expected[7] = {1, 4, 6, 2, 5, 7, 3};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(order[i], expected[i]) << i;
  std::int32_t two[4] = {};
  KolonneRekkefolge(4, 2, two);
  const std::int32_t expected_two[4] = {1, 3, 2, 4};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(two[i], expected_two[i]) << i;
}

TEST(TellTimerFraDag, CountsFromTheGivenWeekday) {
  Prisavsnitt def;
  def.TIMDOGN.allocate_extents({24, 7});
  for (int d = 1; d <= 7; ++d)
    for (int h = 1; h <= 24; ++h) def.TIMDOGN(h, d) = three(h, d);
  def.NPENM = 3;
  TellTimerFraDag(6, def);
  EXPECT_EQ(def.NTIMEN(1), 16);
  EXPECT_EQ(def.NTIMEN(2), 0);
  EXPECT_EQ(def.NTIMEN(3), 32);
  TellTimerFraDag(8, def);
  EXPECT_EQ(def.NTIMEN(3), 0);
}

}  // namespace
}  // namespace vardolin::test
