// Scripted question sessions through redirected standard input: codes,
// limits and the error dialogue, type-ahead, escapes and exit words, the
// end-of-input rule, answer journals and the prompt layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "session.hpp"
#include "support/temp_dir.hpp"
#include "util/screen/console_settings.hpp"
#include "util/terminal/answer_reader.hpp"
#include "util/terminal/file_answers.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/flex_state.hpp"
#include "util/terminal/prompts.hpp"

namespace vardolin {
namespace {

using test::Input;
using test::run_session;

// One integer question with limits 1..52; "code:value" or "code".
std::string ask_int(const char* format, int& value, int low = 1, int high = 52) {
  int values[1] = {value};
  int count = 1;
  const int code = FLEX_INT(values, "Uke", format, count, low, high);
  value = values[0];
  return std::to_string(code) + ":" + std::to_string(value) + " ";
}

TEST(FlexQuestions, ValueKeywordKeepAndEscapeCodes) {
  // ",<> VALG ,": VALG 1, keep 2, escape 3, typed value 4.
  const auto s = run_session(Input::kFile, "VALG\n\n^\n12\n60\n7\nval\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::string r;
    int v = 5;
    for (int k = 0; k < 6; ++k) r += ask_int(",<> VALG ,", v);
    return r;
  });
  EXPECT_EQ(s.exit_code, 0) << s.output;
  EXPECT_EQ(s.result, "1:5 2:5 3:5 4:12 4:7 1:7 ");
  EXPECT_NE(s.output.find(" Feil verdi : 60\n"), std::string::npos) << s.output;
  EXPECT_NE(s.output.find("Tast integer  mellom  1 og 52"), std::string::npos) << s.output;
}

TEST(FlexQuestions, PromptLayoutInBatch) {
  const auto s = run_session(Input::kFile, "7\n", [] {
    FLEX_CONTROL(0, 0, 1);
    int v = 5;
    return ask_int(",<> , ?", v);
  });
  EXPECT_EQ(s.result, "3:7 ");
  // Prompt, current value, dots up to the answer column 43, the answer echo.
  EXPECT_EQ(s.output, "Uke (5)  " + std::string(31, '.') + " : 7\n");
  EXPECT_EQ(s.output.find(" : "), 40U);
}

TEST(FlexQuestions, LongPromptWrapsAtTheLastBlank) {
  const auto s = run_session(Input::kFile, "\n", [] {
    FLEX_CONTROL(0, 0, 1);
    int values[1] = {3};
    int count = 1;
    return std::to_string(
        FLEX_INT(values, "Antall uker som skal simuleres i hver eneste serie", ",<> ,", count, 1, 52));
  });
  EXPECT_EQ(s.result, "1");
  EXPECT_EQ(s.output, "Antall uker som skal simuleres i hver\n eneste serie (3)  " + std::string(21, '.') + " : \n");
}

TEST(FlexQuestions, CountedItemsLeaveTheRestPending) {
  const auto s = run_session(Input::kFile, "1 2 3 4\n", [] {
    FLEX_CONTROL(0, 0, 1);
    int values[5] = {0, 0, 0, 0, 0};
    int count = 5;
    const int code = FLEX_INT(values, "Tall", "3,<> ,", count, 0, 100);
    std::ostringstream r;
    r << code << " n=" << count << " " << values[0] << values[1] << values[2] << values[3]
      << " pending=" << FLEX_EXIT_CODE('?');
    int next[1] = {0};
    int one = 1;
    const int code2 = FLEX_INT(next, "Neste", ",<> ,", one, 0, 100);
    r << " next=" << code2 << ":" << next[0];
    return r.str();
  });
  EXPECT_EQ(s.result, "3 n=3 1230 pending=1 next=3:4");
  // The pending answer is taken without a new prompt.
  EXPECT_EQ(s.output.find("Neste"), std::string::npos) << s.output;
}

TEST(FlexQuestions, TypeAheadWithCommasAndEmptyAnswers) {
  const auto s = run_session(Input::kFile, "7,,9 , 11 <<kommentar\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::string r;
    int v = 1;
    for (int k = 0; k < 3; ++k) r += ask_int(",<> ,", v);
    return r;
  });
  EXPECT_EQ(s.result, "3:7 1:7 3:9 ");
}

TEST(FlexQuestions, EscapeAndExitWords) {
  const struct {
    const char* answer;
    int exit_code;  // FLEX_EXIT_CODE('E') after the escape
  } cases[] = {{"^", 1}, {"EXIT", 2}, {"EX", 2}, {"exi", 2}};
  for (const auto& c : cases) {
    const auto s = run_session(Input::kFile, std::string(c.answer) + "\n", [] {
      FLEX_CONTROL(0, 0, 1);
      int v = 1;
      std::string r = ask_int(",<> ,", v);
      r += std::to_string(FLEX_EXIT_CODE('E'));
      return r;
    });
    EXPECT_EQ(s.result, "2:1 " + std::to_string(c.exit_code)) << c.answer;
  }
}

TEST(FlexQuestions, ExitWordQueuesTwentyEscapes) {
  const auto s = run_session(Input::kFile, "EXIT\n5\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::string r;
    int escapes = 0;
    int v = 1;
    for (int k = 0; k < 21; ++k) {
      if (ask_int(",<> ,", v) == "2:1 ") ++escapes;
    }
    r = std::to_string(escapes) + " " + std::to_string(v);
    return r;
  });
  EXPECT_EQ(s.result, "21 1");  // the first answer and twenty queued escapes
  const auto s2 = run_session(Input::kFile, "EXIT\n5\n", [] {
    FLEX_CONTROL(0, 0, 1);
    int v = 1;
    for (int k = 0; k < 21; ++k) (void)ask_int(",<> ,", v);
    return ask_int(",<> ,", v);  // a 22nd question is really asked
  });
  EXPECT_EQ(s2.result, "3:5 ");
  EXPECT_NE(s2.output.find(" * * Kom desverre ikke ut, bare hit * *\n"), std::string::npos) << s2.output;
}

TEST(FlexQuestions, EndOfInputGivesFiveEmptyAnswersOnceThenExit) {
  for (Input kind : {Input::kFile, Input::kPipe}) {
    const auto s = run_session(kind, "8\n", [] {
      FLEX_CONTROL(0, 0, 1);
      std::string r;
      int v = 3;
      r += ask_int(",<> ,", v);  // 8
      r += ask_int(",<> ,", v);  // end of input: five empty answers, keep
      for (int k = 0; k < 4; ++k) r += ask_int(",<> ,", v);  // the rest of them
      r += ask_int(",<> ,", v);  // EXIT
      r += std::to_string(FLEX_EXIT_CODE('E'));
      return r;
    });
    EXPECT_EQ(s.exit_code, 0);
    EXPECT_EQ(s.result, "3:8 1:8 1:8 1:8 1:8 1:8 2:8 2") << static_cast<int>(kind) << s.output;
    EXPECT_NE(s.output.find("***EOF fra standard input, 5 kommaer gies 1 gang\n"), std::string::npos);
    EXPECT_NE(s.output.find("\n***EOF fra standard input andre gang, aborterer\n"), std::string::npos);
  }
}

TEST(FlexQuestions, EndlessQuestionLoopEndsAtEndOfInput) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  // A caller that asks again until it gets a value still ends: the exit word
  // after the end of input queues escapes, never a hang or a busy loop; also
  // with /dev/null as standard input, in line mode and in the line editor.
  for (Input kind : {Input::kFile, Input::kPipe, Input::kNull, Input::kNullTerminal}) {
    const auto s = run_session(kind, "", [] {
      FLEX_CONTROL(0, 0, 1);
      int values[1] = {0};
      int count = 1;
      int code = 0;
      int rounds = 0;
      do {
        code = FLEX_INT(values, "Tall", ",<>", count, 1, 9);  // no "," keyword
        ++rounds;
      } while (code != 1 && rounds < 1000);
      return std::to_string(code) + " " + std::to_string(rounds);
    }, 20);
    EXPECT_EQ(s.exit_code, 0) << static_cast<int>(kind);
    EXPECT_EQ(s.result, "1 1") << static_cast<int>(kind) << s.output;  // NKW = 0: escape is code 1
  }
}

TEST(FlexQuestions, EmptyAnswerWithoutKeepKeyword) {
  const auto s = run_session(Input::kFile, "\n\n4\n", [] {
    FLEX_CONTROL(0, 0, 1);
    int v = 1;
    return ask_int(",<> VALG", v);
  });
  EXPECT_EQ(s.result, "3:4 ");
  // First empty answer: asked again silently; second: the legal answers.
  const std::size_t first = s.output.find("Lovlige koder:");
  ASSERT_NE(first, std::string::npos) << s.output;
  EXPECT_EQ(s.output.find("Lovlige koder:", first + 1), std::string::npos);
  EXPECT_NE(s.output.find("\nLovlige koder: VALG\n"), std::string::npos) << s.output;
}

TEST(FlexQuestions, HelpListsLegalAnswersAndLimits) {
  const auto s = run_session(Input::kFile, "?\n3\n", [] {
    FLEX_CONTROL(0, 0, 1);
    int v = 1;
    return ask_int(",<> VALG , ?", v);
  });
  EXPECT_EQ(s.result, "4:3 ");
  EXPECT_NE(s.output.find("\nTast integer  mellom  1 og 52\n\nLovlige koder: VALG ,\n\n"), std::string::npos)
      << s.output;
}

TEST(FlexQuestions, HelpModeTwoSkipsQuestionsWithoutHelpMark) {
  const auto s = run_session(Input::kFile, "?2\n6\n", [] {
    FLEX_CONTROL(0, 0, 1);
    int v = 1;
    std::string r = ask_int(",<> , ?", v);     // ?2 asks again, then 6
    r += ask_int(",<> ,", v);                  // skipped: code 0
    r += ask_int(",<> , ?", v);                // has "?": asked (end of input keeps)
    return r;
  });
  EXPECT_EQ(s.result, "3:6 0:6 1:6 ");
}

TEST(FlexQuestions, LimitsTheWrongWayRoundRejectEveryValue) {
  const auto s = run_session(Input::kFile, "5\n1\n^\n", [] {
    FLEX_CONTROL(0, 0, 1);
    int v = 0;
    return ask_int(",<> ,", v, 10, 1);
  });
  EXPECT_EQ(s.result, "2:0 ");
  EXPECT_EQ(s.output.find("Tast integer"), std::string::npos) << s.output;
  EXPECT_NE(s.output.find(" Feil verdi : 5\n"), std::string::npos);
  EXPECT_NE(s.output.find(" Feil verdi : 1\n"), std::string::npos);
}

TEST(FlexQuestions, SeveralItemsAskForNewInputAfterABadOne) {
  const auto s = run_session(Input::kFile, "1 99\n2\n", [] {
    FLEX_CONTROL(0, 0, 1);
    int values[2] = {0, 0};
    int count = 2;
    const int code = FLEX_INT(values, "To tall", "2,<> ,", count, 0, 50);
    return std::to_string(code) + " " + std::to_string(values[0]) + " " + std::to_string(values[1]) + " n=" +
           std::to_string(count);
  });
  EXPECT_EQ(s.result, "3 1 2 n=2");
  EXPECT_NE(s.output.find(" Feil ved input nr.      2\n Feil verdi : 99\n\nGi ny input ...: "), std::string::npos)
      << s.output;
}

TEST(FlexQuestions, DollarZeroQuestionsReportInsteadOfExplaining) {
  const auto s = run_session(Input::kFile, "77\n:1\nabc\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::string r;
    int values[1] = {0};
    for (int k = 0; k < 3; ++k) {
      int count = 1;
      r += std::to_string(FLEX_INT(values, "$0", ",<> ,", count, 1, 52)) + " ";
    }
    return r;
  });
  // NKW = 1: out of range 4, a control answer 5, unreadable 4; nothing shown.
  EXPECT_EQ(s.result, "4 5 4 ");
  EXPECT_EQ(s.output, "77\n:1\nabc\n");
}

TEST(FlexQuestions, TextItemTakesAbbreviationsAsText) {
  const auto s = run_session(Input::kFile, "SL\nSLETT\n,\naltforlangtekst\nkort\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::string r;
    std::string texts[1] = {"gammel"};
    for (int k = 0; k < 4; ++k) {
      int count = 1;
      const int code = FLEX_TEXT(texts, "Navn", ", NY SLETT", count, 8);
      r += std::to_string(code) + ":" + texts[0] + " ";
    }
    return r;
  });
  // NKW = 3: "SL" is text (5), SLETT the keyword (3), "," blanks the item (5).
  EXPECT_EQ(s.result, "5:SL 3:SL 5: 5:kort ");
  EXPECT_NE(s.output.find("\n Teksten er for lang.\n\n Du mistet: ngtekst\n"), std::string::npos) << s.output;
}

TEST(FlexQuestions, JournalRecordsAndReplays) {
  const auto s = run_session(Input::kFile, ":Wsvar.jou\n12\n13\n:EW\n14\n:Rsvar.jou\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::string r;
    int v = 1;
    for (int k = 0; k < 3; ++k) r += ask_int(",<> ,", v);
    std::ifstream in("svar.jou");
    std::string line;
    r += "|";
    while (std::getline(in, line)) r += line + ";";
    r += "| ";
    for (int k = 0; k < 3; ++k) r += ask_int(",<> ,", v);
    return r;
  });
  // Recorded 12 and 13; after :EW the line 14 is recorded as ":ER", which
  // ends the replay there and hands over to the keyboard (end of input).
  EXPECT_EQ(s.result, "3:12 3:13 3:14 |12;13;:ER;| 3:12 3:13 1:13 ") << s.output;
}

TEST(FlexQuestions, JournalAppendKeepsTheOldAnswers) {
  const auto s = run_session(Input::kFile, ":Asvar.jou\n31\n:EW\n:A\n32\n", [] {
    { std::ofstream("svar.jou") << "30\n"; }
    FLEX_CONTROL(0, 0, 1);
    std::string r;
    int v = 1;
    for (int k = 0; k < 2; ++k) r += ask_int(",<> ,", v);
    std::ifstream in("svar.jou");
    std::string line;
    while (std::getline(in, line)) r += line + ";";
    return r;
  });
  // ":A" with a name appends; ":A" alone resumes the recording after ":EW".
  EXPECT_EQ(s.result, "3:31 3:32 30;31;32;") << s.output;
}

TEST(FlexQuestions, ReplayDoesNotPrintTheQuestions) {
  const auto s = run_session(Input::kFile, ":Rsvar.jou\n", [] {
    { std::ofstream("svar.jou") << "21\n<<kommentar\n22\n"; }
    FLEX_CONTROL(0, 0, 1);
    std::string r;
    int v = 1;
    r += ask_int(",<> ,", v);
    r += ask_int(",<> , ?", v);
    return r;
  });
  EXPECT_EQ(s.result, "3:21 3:22 ");
  const std::size_t after = s.output.find(":Rsvar.jou\n");
  ASSERT_NE(after, std::string::npos);
  EXPECT_EQ(s.output.substr(after), ":Rsvar.jou\n21\n22\n");
}

TEST(FlexQuestions, UnreadableReplayedAnswerEndsABatchDialog) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  // In line-read mode the replay's bad answer becomes "EXIT", which the same
  // question takes, so the answers left in the batch file are not given to
  // the wrong questions; at a console the keyboard takes over.
  const struct {
    Input kind;
    const char* prompt;
    const char* result;  // "code:value exit-code"
  } cases[] = {
      {Input::kFile, "Uke", "2:1 2"},
      {Input::kFile, "+Uke", "2:1 2"},
      {Input::kTerminal, "Uke", "3:33 0"},
      {Input::kPipe, "Uke", "3:33 0"},  // the line editor keeps the file name's case
  };
  for (const auto& c : cases) {
    const auto s = run_session(c.kind, ":Rsvar.jou\n33\n", [&] {
      { std::ofstream("svar.jou") << "abc\n"; }
      FLEX_CONTROL(0, 0, 1);
      int values[1] = {1};
      int count = 1;
      const int code = FLEX_INT(values, c.prompt, ",<> ,", count, 1, 52);
      return std::to_string(code) + ":" + std::to_string(values[0]) + " " + std::to_string(FLEX_EXIT_CODE('E'));
    });
    EXPECT_EQ(s.result, c.result) << c.prompt << " " << static_cast<int>(c.kind) << s.output;
    EXPECT_NE(s.output.find("FLEX; Feil ved lesing fra fil"), std::string::npos) << s.output;
  }
}

TEST(FlexQuestions, MissingReplayFileReportsAndStaysOnStandardInput) {
  const auto s = run_session(Input::kFile, ":Rfinnes.ikke\n9\n", [] {
    FLEX_CONTROL(0, 0, 1);
    int v = 1;
    return ask_int(",<> ,", v);
  });
  EXPECT_EQ(s.result, "3:9 ");
  EXPECT_NE(s.output.find(" ERROR fra ERMSG - kalt med kode =      29\n"), std::string::npos) << s.output;
}

TEST(FlexQuestions, CommandAnswersAreRefusedOutsideAnInteractiveConsole) {
  for (Input kind : {Input::kFile, Input::kPipe}) {
    const auto s = run_session(kind, "@touch laget\n4\n", [] {
      FLEX_CONTROL(0, 0, 1);
      int v = 1;
      std::string r = ask_int(",<> ,", v);
      r += std::ifstream("laget").is_open() ? "ran" : "refused";
      return r;
    });
    EXPECT_EQ(s.result, "3:4 refused") << s.output;
  }
  // Pushed type-ahead is never run either.
  const auto s = run_session(Input::kFile, "", [] {
    FLEX_CONTROL(0, 0, 1);
    FLEX_PUSH("@touch laget");
    int v = 1;
    std::string r = ask_int(",<> ,", v);
    return r + (std::ifstream("laget").is_open() ? "ran" : "refused");
  });
  EXPECT_EQ(s.result, "1:1 refused");
}

TEST(FlexQuestions, HelpTextFilePagesAndTakesTheNextAnswer) {
  const auto s = run_session(Input::kFile, "???\n\n17\n", [] {
    std::filesystem::create_directory("SYSTEM");
    { std::ofstream("SYSTEM/FLEX-INFO1.TEXT") << "Side en\n>\nSide to\n>\nSide tre\n"; }
    FLEX_CONTROL(0, 0, 1);
    int v = 1;
    return ask_int(",<> ,", v);
  });
  // Each page end reads one reply; anything but "U" shows the next page.
  EXPECT_NE(s.output.find("Side en\n>\nSide to\n>\nSide tre\n"), std::string::npos) << s.output;
  const auto t = run_session(Input::kFile, "???\nU\n17\n", [] {
    std::filesystem::create_directory("SYSTEM");
    { std::ofstream("SYSTEM/FLEX-INFO1.TEXT") << "Side en\n>\nSide to\n"; }
    FLEX_CONTROL(0, 0, 1);
    int v = 1;
    return ask_int(",<> ,", v);
  });
  // "U" stops the display; the next line is the answer the question takes.
  EXPECT_EQ(t.result, "3:17 ");
  EXPECT_EQ(t.output.find("Side to"), std::string::npos) << t.output;
}

TEST(FlexQuestions, PlusQuestionsAskAgainWithoutAMessage) {
  const auto s = run_session(Input::kFile, "x\n4\n", [] {
    FLEX_CONTROL(0, 0, 1);
    int values[1] = {1};
    int count = 1;
    const int code = FLEX_INT(values, "+Tall", ",<> ,", count, 0, 9);
    return std::to_string(code) + ":" + std::to_string(values[0]);
  });
  EXPECT_EQ(s.result, "3:4");
  EXPECT_EQ(s.output.find("Lovlige"), std::string::npos) << s.output;
  EXPECT_EQ(s.output.find("+" + std::string(79, ' ') + "\n+\n"), 0U) << s.output;
}

TEST(FlexQuestions, EchoModeFollowsTheLiveSetting) {
  const auto s = run_session(Input::kFile, "3\n4\n", [] {
    ::unsetenv("KWO_FLEX_MODE");
    FLEX_CONTROL(0, 0, 1);
    int v = 1;
    std::string r = ask_int(",<> ,", v);
    ::setenv("KWO_FLEX_MODE", "PARAL", 1);  // switched on after the set-up
    r += ask_int(",<> ,", v);
    return r;
  });
  EXPECT_EQ(s.result, "3:3 3:4 ");
  const std::string dots(31, '.');
  EXPECT_EQ(s.output, "Uke (1)  " + dots + " : 3\nUke (3)  " + dots + " : \n4\n");
}

}  // namespace
}  // namespace vardolin

namespace vardolin {
namespace {

using test::Input;
using test::run_session;

// Answers from a file or a pipe with the refusal switched on (the model's
// run dialog): a refused answer ends the dialog with a line naming its line
// number, its text and the question, instead of taking the next line; at a
// terminal the question is asked again.
TEST(FlexBatchRefusal, RefusedAnswerEndsTheDialogUnlessAtATerminal) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  const struct {
    Input kind;
    const char* input;
    const char* result;
    const char* line;  // the refusal line, null for none
  } cases[] = {
      {Input::kFile, "12\nabc\n7\n", "3:12 2:12 E=2", " Answer refused on line 2 of standard input: 'abc' (question: Uke)"},
      {Input::kFile, "<<kommentar\n60\n7\n", "2:5 2:5 E=2", " Answer refused on line 2 of standard input: '60' (question: Uke)"},
      {Input::kPipe, "12\n60\n7\n", "3:12 2:12 E=2", " Answer refused on line 2 of standard input: '60' (question: Uke)"},
      {Input::kTerminal, "12\n60\n7\n", "3:12 3:7 E=0", nullptr},
      // The end of input gives empty answers, which are not lines of the file.
      {Input::kFile, "12\n", "3:12 1:12 E=0", nullptr},
  };
  for (const auto& c : cases) {
    const auto s = run_session(c.kind, c.input, [] {
      FLEX_CONTROL(0, 0, 1);
      flex_set_refuse_batch_answers(true);
      int v = 5;
      std::string r = ask_int(",<> ,", v);
      r += ask_int(",<> ,", v);
      return r + "E=" + std::to_string(FLEX_EXIT_CODE('E'));
    });
    EXPECT_EQ(s.result, c.result) << static_cast<int>(c.kind) << " " << c.input << s.output;
    if (c.line != nullptr) {
      EXPECT_NE(s.output.find(std::string(c.line) + "\n"), std::string::npos) << s.output;
    } else {
      EXPECT_EQ(s.output.find("Answer refused"), std::string::npos) << s.output;
    }
  }
}

// The change list asks again after an unknown number or name with a line of
// its own: from a file or a pipe the answer is refused there too and the
// next line is left for the next question; at a terminal the new line is
// asked after the legal answers.
TEST(FlexBatchRefusal, ChangeListRefusesAnUnknownEntryUnlessAtATerminal) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  const struct {
    Input kind;
    const char* input;
    const char* result;  // "code index | code of the next question:value"
    const char* line;    // the refusal line, null for none
  } cases[] = {
      {Input::kFile, "BYGDIN\nSIMA\n17\n", "2 0 | 2:5 E=2",
       " Answer refused on line 1 of standard input: 'BYGDIN' (question: Modul)"},
      {Input::kPipe, "99\n30\n17\n", "2 0 | 2:5 E=2",
       " Answer refused on line 1 of standard input: '99' (question: Modul)"},
      {Input::kTerminal, "BYGDIN\nSIMA\n17\n", "3 3 | 3:17 E=0", nullptr},
  };
  const std::vector<int> numbers = {7, 12, 30};
  const std::vector<std::string> names = {"AURLAND", "AUR", "SIMA"};
  for (const auto& c : cases) {
    const auto s = run_session(c.kind, c.input, [&] {
      FLEX_CONTROL(0, 0, 1);
      flex_set_refuse_batch_answers(true);
      int index = 0;
      const int code = FLEX_CHANGE(index, numbers, names, "Modul", "NY", 1, 0, 1, 3);
      int v = 5;
      return std::to_string(code) + " " + std::to_string(index) + " | " + ask_int(",<> ,", v) +
             "E=" + std::to_string(FLEX_EXIT_CODE('E'));
    });
    EXPECT_EQ(s.result, c.result) << static_cast<int>(c.kind) << " " << c.input << s.output;
    if (c.line != nullptr) {
      EXPECT_NE(s.output.find(std::string(c.line) + "\n"), std::string::npos) << s.output;
    } else {
      EXPECT_EQ(s.output.find("Answer refused"), std::string::npos) << s.output;
      const std::size_t legal = s.output.find("Lovlige koder: NY");
      EXPECT_NE(s.output.find("Tast nummer eller navn fra listen, eller en kode"), std::string::npos) << s.output;
      EXPECT_LT(legal, s.output.find("Tast ny verdi")) << s.output;
    }
  }
}

// Answers that run dry: the five empty answers are taken, and when the end
// comes a second time the question then asked is named with the last line
// read; at a terminal the dialog is left as before.
TEST(FlexBatchRefusal, AnswersEndingBeforeTheDialogIsDoneAreNamed) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  const struct {
    Input kind;
    const char* input;
    const char* line;  // the kept line, empty for none
  } cases[] = {
      {Input::kFile, "12\n", "Answers ended after line 1 of standard input before the dialog was done (question: Uke)"},
      {Input::kPipe, "", "Answers ended after line 0 of standard input before the dialog was done (question: Uke)"},
      {Input::kTerminal, "12\n\x04\x04", ""},
  };
  for (const auto& c : cases) {
    const auto s = run_session(c.kind, c.input, [] {
      FLEX_CONTROL(0, 0, 1);
      flex_set_refuse_batch_answers(true);
      int v = 5;
      // Seven questions: the first answer, five empty ones, then the end.
      for (int k = 0; k < 7 && FLEX_EXIT_CODE('E') == 0; ++k) (void)ask_int(",<> , ?", v);
      std::string line;
      return flex_refused_answer(line) ? line : std::string();
    });
    EXPECT_EQ(s.result, c.line) << static_cast<int>(c.kind) << s.output;
    if (*c.line != '\0') EXPECT_NE(s.output.find(" " + std::string(c.line) + "\n"), std::string::npos) << s.output;
  }
}

// With the line-mode switch on (KWO_FLEX_MODE, on in a run of several
// processes) answers from a pipe are read as whole lines and each is written
// after its question, as from a file; without it a pipe takes the line
// editor, which writes no answer.
TEST(FlexBatchRefusal, LineModeSwitchWritesEachAnswerFromAPipe) {
  for (bool line_mode : {true, false}) {
    const auto s = run_session(Input::kPipe, "17\nJA\n", [line_mode] {
      FLEX_CONTROL(0, 0, 1);
      ConsoleSettings settings;
      settings.flex_mode = [line_mode] { return line_mode; };
      set_console_settings(settings);
      int v = 5;
      std::string r = ask_int(",<> ,", v);
      return r + std::to_string(ASK_YESNO("Lagre"));
    });
    EXPECT_EQ(s.result, "3:17 1") << line_mode << s.output;
    EXPECT_EQ(s.output.find("\n17\n") != std::string::npos, line_mode) << s.output;
    EXPECT_EQ(s.output.find("\nJA\n") != std::string::npos, line_mode) << s.output;
  }
}

}  // namespace
}  // namespace vardolin
