// Interactive sessions at a pseudo-terminal: the line editor, typed letters
// in UTF-8, command answers and the end of input at a console.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "session.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/flex_state.hpp"
#include "util/terminal/prompts.hpp"

namespace vardolin {
namespace {

using test::Input;
using test::run_session;

std::string int_question() {
  int values[1] = {123};
  int count = 1;
  const int code = FLEX_INT(values, "Tall", ",<> ,", count, 0, 100000);
  return std::to_string(code) + ":" + std::to_string(values[0]);
}

TEST(ConsoleSessions, LineEditorKeys) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  const struct {
    const char* typed;
    const char* result;
  } cases[] = {
      {"45\n", "3:45"},
      {"\x0c\x0c\n", "3:12"},          // copy two characters of the current value
      {"\x18\x0e\x0c\n", "3:13"},      // copy, skip one ("%"), copy
      {"\x06" "2\n", "3:12"},          // copy up to and including "2"
      {"\x06\x06\n", "3:123"},         // copy the rest
      {"12\x7f" "5\n", "3:15"},        // DEL erases the character before the cursor
      {"99\x1d" "7\n", "3:7"},         // erase the whole line
      {"\x1c\n", "2:123"},             // escape key
      {"\x1b\n", "2:123 E=2"},         // ESC is the exit word
      {"\n", "1:123"},                 // keep
  };
  for (Input kind : {Input::kTerminal, Input::kPipe}) {
    for (const auto& c : cases) {
      const auto s = run_session(kind, c.typed, [] {
        FLEX_CONTROL(0, 0, 1);
        std::string r = int_question();
        if (FLEX_EXIT_CODE('E') == 2) r += " E=2";
        return r;
      });
      EXPECT_EQ(s.result, c.result) << static_cast<int>(kind) << " " << c.typed << s.output;
    }
  }
}

TEST(ConsoleSessions, AbbreviationsTypedAtTheConsole) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  const auto s = run_session(Input::kTerminal, "ne\ny\n^\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::string r;
    for (int k = 0; k < 3; ++k) r += std::to_string(ASK_YESNO("Lagre")) + " ";
    return r;
  });
  EXPECT_EQ(s.result, "2 1 3 ");
  EXPECT_NE(s.output.find("Lagre " + std::string(34, '.') + " : "), std::string::npos) << s.output;
}

TEST(ConsoleSessions, NorwegianLettersTypedInUtf8MatchKeywords) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  const auto s = run_session(Input::kTerminal, "\xc3\xa5p\nl\xc3\xa6r\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::string r;
    std::string answer;
    r += std::to_string(FLEX_YESNO(answer, "Fil", "]PNE LUKK L[R", 0)) + " ";
    r += std::to_string(FLEX_YESNO(answer, "Fil", "]PNE LUKK L[R", 0));
    return r;
  });
  EXPECT_EQ(s.result, "1 3");
}

TEST(ConsoleSessions, HiddenAnswersAreUpperCasedAndNeverShown) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  // At a console and from an answer file (where every other answer is
  // written after its question), the hidden answer never reaches the output.
  for (Input kind : {Input::kTerminal, Input::kFile}) {
    const auto s = run_session(kind, "hemmelig\n", [] {
      FLEX_CONTROL(0, 0, 1);
      FLEX_PARSE_SPEC("", 1);
      std::string texts[1];
      int count = 1;
      FlexArgs args;
      args.texts = texts;
      args.text_length = 20;
      args.count = &count;
      const int code = IVFLEX(9, 0, args, "Passord", "");
      return std::to_string(code) + ":" + texts[0];
    });
    EXPECT_EQ(s.result, "2:HEMMELIG") << static_cast<int>(kind);
    EXPECT_EQ(s.output.find("emmelig"), std::string::npos) << static_cast<int>(kind) << s.output;
    EXPECT_EQ(s.output.find("EMMELIG"), std::string::npos) << static_cast<int>(kind) << s.output;
  }
}

TEST(ConsoleSessions, CommandAnswerRunsOnlyWhenTypedAtTheConsole) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  const auto s = run_session(Input::kTerminal, "@touch laget\n7\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::string r = int_question();
    r += std::ifstream("laget").is_open() ? " ran" : " refused";
    return r;
  });
  EXPECT_EQ(s.result, "3:7 ran") << s.output;
  // The same answer replayed from a journal file is not run.
  const auto t = run_session(Input::kTerminal, ":Rsvar.jou\n7\n", [] {
    { std::ofstream("svar.jou") << "@touch laget\n"; }
    FLEX_CONTROL(0, 0, 1);
    std::string r = int_question();
    r += std::ifstream("laget").is_open() ? " ran" : " refused";
    return r;
  });
  EXPECT_EQ(t.result, "3:7 refused") << t.output;
  EXPECT_EQ(t.output.find("ERMSG"), std::string::npos) << t.output;  // the replay did run
}

TEST(ConsoleSessions, EndOfInputAtTheConsole) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  // Ctrl-D twice: five empty answers once, then the exit word.
  const auto s = run_session(Input::kTerminal, "\x04\x04", [] {
    FLEX_CONTROL(0, 0, 1);
    std::string r;
    for (int k = 0; k < 6; ++k) r += int_question() + " ";
    r += std::to_string(FLEX_EXIT_CODE('E'));
    return r;
  });
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(s.result, "1:123 1:123 1:123 1:123 1:123 2:123 2") << s.output;
  EXPECT_NE(s.output.find("***EOF fra standard input, 5 kommaer gies 1 gang"), std::string::npos);
  EXPECT_NE(s.output.find("***EOF fra standard input andre gang, aborterer"), std::string::npos);
}

}  // namespace
}  // namespace vardolin
