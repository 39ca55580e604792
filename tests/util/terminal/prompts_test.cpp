// The typed prompt routines, the change list, the paged module list and the
// user-file list, in scripted sessions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "session.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/flex_state.hpp"
#include "util/terminal/prompts.hpp"
#include "util/trace/message_record.hpp"

namespace vardolin {
namespace {

using test::Input;
using test::run_session;

// Feeds scripted answers to the prompt routines and checks their return codes, the text they write
// and what they leave in the shared flex_state(). Answers are consumed in the order of the calls,
// and a refused answer uses up a line without ending its call, so the input may hold more lines
// than there are calls. FLEX_CONTROL(0, 0, 1), where used, comes before the first prompt. State
// such as limit_text is read straight after the call that set it, since the next prompt replaces
// it.
TEST(FlexPrompts, CurrentValuesAndLimitTexts) {
  // Four answers for three calls: the first empty line and the 7 both go to FLEX_INT, the other
  // two empty lines keep the reals.
  const auto s = run_session(Input::kFile, "\n7\n\n\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::string r;
    int ints[2] = {52, 12000000};
    int count = 2;
    r += std::to_string(FLEX_INT(ints, "Verdier", "2,<> ,", count, 1, 52)) + "|" + flex_state().limit_text + "|";
    float reals[2] = {1.5F, 2.0F};
    // The count is handed over as a variable, so it is set afresh to keep each call independent of
    // what the one before left in it.
    count = 2;
    r += std::to_string(FLEX_REALS("GWh", reals, "Energi", "2,<> ,", count, 0.0F, 10.0F)) + "|" +
         flex_state().limit_text + "|";
    count = 2;
    // The call before left a limit text behind, so the empty text expected here also shows that an
    // old one is cleared.
    r += std::to_string(FLEX_REAL(reals, "Energi", "2, ,", count, 0.0F, 10.0F)) + "|" +
         flex_state().limit_text + "|";
    return r;
  });
  // Keeping the values is refused: 12000000 is above 52 (the current values
  // are checked against the limits); the new input 7 is taken.
  EXPECT_NE(s.output.find("Verdier (52 0.1200E+08)"), std::string::npos) << s.output;
  EXPECT_NE(s.output.find(" Feil verdi : 0.1200E+08\n"), std::string::npos) << s.output;
  EXPECT_NE(s.output.find("Energi (1.5 2   GWh)"), std::string::npos) << s.output;
  EXPECT_NE(s.result.find("|Tast integer  mellom  1 og 52|"), std::string::npos) << s.result;
  EXPECT_NE(s.result.find("|Tast real  mellom  0 og 10|"), std::string::npos) << s.result;
  EXPECT_EQ(s.result.substr(0, 2), "3|");
  EXPECT_NE(s.result.find("1||"), std::string::npos) << s.result;  // no "<>": no limit text
  // With answers coming from a file, the answer taken is written after its question.
  EXPECT_NE(s.output.find("Gi ny input ...: 7\n"), std::string::npos) << s.output;
}

TEST(FlexPrompts, IntegerValuesBreakTheLineEvery42Columns) {
  const auto s = run_session(Input::kFile, "\n", [] {
    FLEX_CONTROL(0, 0, 1);
    FLEX_CONTROL(-1, 60, 0);
    std::vector<int> v(12);
    // Six digits and a blank take 7 columns, so six values fill the 42 columns and the break falls
    // between 100005 and 100006.
    for (int k = 0; k < 12; ++k) v[static_cast<std::size_t>(k)] = 100000 + k;
    int count = 12;
    // The limits 0 and 0 do not cause a refusal here, although all the kept values are above 0.
    return std::to_string(FLEX_INT(v, "Mange", "12, ,", count, 0, 0)) + "|" + flex_state().current_values;
  });
  EXPECT_EQ(s.result,
            "1|100000 100001 100002 100003 100004 100005  / 100006 100007 100008 100009 100010 100011");
  // The prompt writer breaks the line at "/ ".
  EXPECT_NE(s.output.find("100005\n100006"), std::string::npos) << s.output;
}

TEST(FlexPrompts, YesNoKeepsOrReplacesTheCallersChoice) {
  const auto s = run_session(Input::kFile, "\ny\n^\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::string r;
    std::string answer = "Nei";
    for (int k = 0; k < 3; ++k) {
      r += std::to_string(FLEX_YESNO(answer, "Lagre", ", J JA YES N NEI NO", 0)) + ":" + answer + " ";
    }
    return r;
  });
  // The code is the place in the keyword list, where the comma counts as the first: NEI is 6 and
  // YES 4. The escape gives one more than the 7 keywords. Keeping leaves the caller's own spelling
  // "Nei", "y" is replaced by the full keyword, and the escape leaves the answer as it was.
  EXPECT_EQ(s.result, "6:Nei 4:YES 8:YES ");
  EXPECT_NE(s.output.find("Lagre (Nei)"), std::string::npos) << s.output;
}

TEST(FlexPrompts, AskYesNo) {
  const auto s = run_session(Input::kFile, "j\nne\n^\n?\nyes\nx\nno\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::string r;
    for (int k = 0; k < 5; ++k) r += std::to_string(ASK_YESNO("Fortsette")) + " ";
    return r;
  });
  // Seven lines serve five calls: "?" and "x" give no result, and the same call goes on to read
  // the next line.
  EXPECT_EQ(s.result, "1 2 3 1 2 ");
  EXPECT_NE(s.output.find("Lovlige koder: JA YES N NEI NO\n"), std::string::npos) << s.output;
}

TEST(FlexPrompts, MenuCodesOfEarlierLevelsPrecedeThePrompt) {
  const auto s = run_session(Input::kFile, "ut\npro\nd\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::string r;
    r += std::to_string(FLEX_CODE(1, "Valg", "UTS PRO DET KUTT ,", 0)) + " ";
    r += std::to_string(FLEX_CODE(2, "Valg", "UTS PRO DET KUTT ,", 0)) + " ";
    r += std::to_string(FLEX_CODE(3, "Neste", "DET KUTT", 0)) + " ";
    // Each level stores the full keyword at its number less one, not what was typed: "ut" is kept
    // as UTS. The prompt of level 3 is therefore preceded by the codes of levels 1 and 2.
    r += flex_state().path_codes[0] + flex_state().path_codes[1] + flex_state().path_codes[2];
    return r;
  });
  EXPECT_EQ(s.result, "1 2 1 UTSPRODET");
  EXPECT_NE(s.output.find("\nUTS PRO Neste "), std::string::npos) << s.output;
}

// Holds what record_message receives; that is a plain function without captures, so it reaches the
// list through this one.
std::vector<std::string>& sent_messages() {
  static std::vector<std::string> sent;
  return sent;
}

void record_message(Meldingspost& record, bool /*hold_end*/) {
  // Code, first text and first value run together: "4100:AU0" is text "AU" with value 0, and
  // "4100:Wrong number:99" is text "Wrong number:" with value 99.
  sent_messages().push_back(std::to_string(record.code) + ":" + record.texts[0] + std::to_string(record.values[0]));
}

TEST(FlexPrompts, ChangeListByNumberAndName) {
  const std::vector<int> numbers = {7, 12, 30};
  const std::vector<std::string> names = {"AURLAND", "AUR", "SIMA"};
  const struct {
    const char* input;
    const char* result;  // "code index pending"
    const char* message;
    // Must be given whenever message is, since the check then appends it to a std::string, which
    // does not allow a null pointer.
    const char* sent = nullptr;
  } cases[] = {
      {"AUR\n", "3 2 0", nullptr},
      {"aurl\n", "3 1 0", nullptr},
      {"AUR 5\n", "3 2 1", nullptr},
      {"12\n", "3 2 0", nullptr},
      {"30 7\n", "3 3 1", nullptr},
      {"AU\nSIMA\n", "3 3 0", " Ikke entydig forkortelse ... : AU\n", "4100:AU0"},
      {"99\n12\n", "3 2 0", " Feil nummer ................ :99\n", "4100:Wrong number:99"},
      // Too large for an integer: no entry's number, shown as typed.
      {"4294967303\n12\n", "3 2 0", " Feil nummer ................ :4294967303\n", "4100:Wrong number:"},
      {"BYGDIN\n^\n", "2 0 0", " Feil navn .................. : BYGDIN\n", "4100:BYGDIN0"},
      {"NY 5\n", "1 0 1", nullptr},
  };
  // Code 3 means an entry was chosen, 2 the escape and 1 the word NY, the last two with index 0.
  // More text after the answer, as in "AUR 5", sets the pending flag. The number 4294967303 is
  // 2^32 + 7: cut to 32 bits it would become 7 and wrongly choose AURLAND.
  for (const auto& c : cases) {
    const auto s = run_session(Input::kFile, c.input, [&] {
      FLEX_CONTROL(0, 0, 1);
      set_message_writer(&record_message);
      int index = 0;
      const int code = FLEX_CHANGE(index, numbers, names, "Modul", "NY", 1, 0, 1, 3);
      std::string r = std::to_string(code) + " " + std::to_string(index) + " " + std::to_string(FLEX_EXIT_CODE('?'));
      for (const auto& m : sent_messages()) r += " " + m;
      return r;
    });
    // Three single digits and two blanks make up the 5 characters compared; any sent messages
    // follow them.
    EXPECT_EQ(s.result.substr(0, 5), c.result) << c.input << s.output;
    if (c.message != nullptr) {
      EXPECT_NE(s.output.find(c.message), std::string::npos) << c.input << s.output;
      EXPECT_NE(s.result.find(std::string(" ") + c.sent), std::string::npos) << c.input << s.result;
      EXPECT_NE(s.output.find("Tast ny verdi"), std::string::npos) << c.input;
    }
  }
}

TEST(FlexPrompts, ChangeListNamesAreTakenInOrder) {
  // A second abbreviation met before any whole name is ambiguous at once,
  // even when a later entry's whole name is the typed text; a whole name met
  // first keeps its place against later abbreviations.
  const std::vector<int> numbers = {1, 2, 3};
  const struct {
    std::vector<std::string> names;
    const char* input;
    const char* result;  // "code index"
    bool ambiguous;
  } cases[] = {
      {{"AURA", "AURB", "AUR"}, "AUR\nAURB\n", "3 2", true},
      {{"AUR", "AURA", "AURB"}, "AUR\n", "3 1", false},
      {{"AURA", "AUR", "AURB"}, "AUR\n", "3 2", false},
      {{"AUR", "AURA", "AUR"}, "AUR\nAURA\n", "3 2", true},
  };
  // In the third case AURA is only one abbreviation when the whole name AUR is met, so entry 2 is
  // chosen and AURB no longer matters. In the last case the name AUR occurs twice, and the second
  // whole match makes it ambiguous; the next answer AURA then picks entry 2.
  for (const auto& c : cases) {
    const auto s = run_session(Input::kFile, c.input, [&] {
      FLEX_CONTROL(0, 0, 1);
      int index = 0;
      const int code = FLEX_CHANGE(index, numbers, c.names, "Modul", "NY", 1, 0, 1, 3);
      return std::to_string(code) + " " + std::to_string(index);
    });
    EXPECT_EQ(s.result, c.result) << c.names[0] << c.names[1] << c.names[2] << s.output;
    EXPECT_EQ(s.output.find(" Ikke entydig forkortelse ... : AUR\n") != std::string::npos, c.ambiguous) << s.output;
  }
}

TEST(FlexPrompts, ModuleMenuPagesOf450) {
  const auto s = run_session(Input::kFile, "\n", [] {
    FLEX_CONTROL(0, 0, 1);
    // One more than a page holds, so entry 451 stands alone on page 2. A page is three columns of
    // 150, which puts 1, 151 and 301 in the first row.
    std::vector<int> numbers(451);
    std::vector<std::string> names(451);
    for (int k = 0; k < 451; ++k) {
      numbers[static_cast<std::size_t>(k)] = k + 1;
      names[static_cast<std::size_t>(k)] = "M" + std::to_string(k + 1);
    }
    std::string answer;
    return std::to_string(MODULE_MENU(numbers, names, 1, 451, 0, answer, {}));
  });
  EXPECT_EQ(s.result, "2");
  const std::string heading = std::string(80, '-') + "\n  Nr.  Navn" + std::string(17, ' ') + "Nr.  Navn" +
                              std::string(17, ' ') + "Nr.  Navn\n" + std::string(80, '-') + "\n";
  ASSERT_EQ(s.output.find(heading), 0U) << s.output;
  // First row: entries 1, 151 and 301 side by side.
  const std::string row1 = " " + std::string("    1 M1") + std::string(18, ' ') + "  151 M151" +
                           std::string(16, ' ') + "  301 M301\n";
  EXPECT_EQ(s.output.substr(heading.size(), row1.size()), row1);
  const std::size_t second = s.output.find(heading, 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(s.output.find("(^ = uthopp)"), std::string::npos);
  // Compares everything to the end of the output, so it also proves that no question follows the
  // last page; the single empty answer was used between the pages.
  EXPECT_EQ(s.output.substr(second + heading.size()), "   451 M451\n\n");
}

TEST(FlexPrompts, ModuleMenuEscapeAndTypedAnswer) {
  const auto s = run_session(Input::kFile, "^\n", [] {
    FLEX_CONTROL(0, 0, 1);
    // Only the count matters here: more than 450 entries are needed for a question between pages.
    std::vector<int> numbers(500, 1);
    std::vector<std::string> names(500, "X");
    std::string answer;
    return std::to_string(MODULE_MENU(numbers, names, 1, 500, 0, answer, {}));
  });
  EXPECT_EQ(s.result, "1");
  const auto t = run_session(Input::kFile, "17\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::vector<int> numbers(500, 1);
    std::vector<std::string> names(500, "X");
    std::string answer;
    const int code = MODULE_MENU(numbers, names, 1, 500, 1, answer, {});
    // The typed 17 ends the listing with code 3 and is still pending afterwards, which is what the
    // 1 after the code shows.
    return std::to_string(code) + " " + std::to_string(FLEX_EXIT_CODE('?'));
  });
  EXPECT_EQ(t.result, "3 1");
  EXPECT_NE(t.output.find("\nTast modul eller RETURN "), std::string::npos) << t.output;
}

TEST(FlexPrompts, ModuleMenuContinuesOnlyAPageOfItsOwnList) {
  const auto s = run_session(Input::kFile, "17\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::vector<int> numbers(500, 1);
    std::vector<std::string> names(500, "X");
    std::string answer;
    std::string r = std::to_string(MODULE_MENU(numbers, names, 1, 500, 1, answer, {}));  // page 2 pending
    const std::vector<int> few = {4, 5};
    const std::vector<std::string> few_names = {"ULLA", "VIKA"};
    // The first call stopped with page 2 to come, which would start at entry 451. This list has
    // only two entries, so it must be shown from its own beginning.
    r += " " + std::to_string(MODULE_MENU(few, few_names, 1, 2, 3, answer, {}));
    return r;
  });
  EXPECT_EQ(s.result, "3 2");
  EXPECT_NE(s.output.find("    4 ULLA" + std::string(16, ' ') + "    5 VIKA\n"), std::string::npos) << s.output;
}

TEST(FlexPrompts, CompactModuleList) {
  const std::vector<int> numbers = {5, 0, 9, -1, 3};
  const std::vector<std::string> names = {"A", "B", "C", "D", "E"};
  // The outputs start with values that are not expected anywhere, so a slot left unwritten is
  // noticed.
  std::vector<int> cn(4, 77);
  std::vector<std::string> cnames(4, "zz");
  std::vector<int> pos(4, 77);
  COMPACT_MODULE_LIST(5, numbers, names, 4, cn, cnames, pos);
  EXPECT_EQ(cn, (std::vector<int>{5, 9, 3, 0}));
  // Positions count within the compacted list, not the original one: C was third and is now 2.
  // Entries with number 0 or -1 are dropped, and the unused last slot gets number 0, position 0
  // and a name of 20 blanks.
  EXPECT_EQ(pos, (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(cnames[1], "C" + std::string(19, ' '));
  EXPECT_EQ(cnames[3], std::string(20, ' '));
}

TEST(FlexPrompts, UserFileListReadsTheFolderWithoutAShell) {
  const struct {
    const char* input;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
  } cases[] = {
      {"kari\n", {"kari/a.S\n", "kari/b.S\n"}, {"c.T", "top.S"}},
      {"\n", {"top.S\n"}, {"a.S"}},
      {"kari;touch hacked\n", {}, {"a.S"}},
      {"$(touch hacked)\n", {}, {"a.S"}},
  };
  for (const auto& c : cases) {
    const auto s = run_session(Input::kFile, c.input, [] {
      std::filesystem::create_directory("kari");
      // Each temporary stream is closed at the end of its statement, so the files exist when the
      // listing starts.
      for (const char* f : {"kari/a.S", "kari/b.S", "kari/c.T", "top.S"}) std::ofstream(f) << "x";
      LIST_USER_FILES("S");
      // The file would appear if the typed folder name were run as a command; it must instead be
      // taken as a plain name, which matches no folder and lists nothing.
      return std::filesystem::exists("hacked") ? std::string("hacked") : std::string("clean");
    });
    EXPECT_EQ(s.result, "clean") << c.input;
    // In batch the 7-bit letter of the heading is written in ISO 8859-1.
    EXPECT_NE(s.output.find("     F\xf8lgende filer av typen S finnes:\n\n\n\n"), std::string::npos) << s.output;
    // An empty answer lists the current folder without going into kari, while "kari" lists that
    // folder with its name in front and leaves out c.T, which has another type.
    for (const auto& w : c.shown) EXPECT_NE(s.output.find(w), std::string::npos) << c.input << s.output;
    for (const auto& w : c.hidden) EXPECT_EQ(s.output.find(w), std::string::npos) << c.input << s.output;
  }
}

}  // namespace
}  // namespace vardolin
