// The option package's interactive menu in scripted console sessions: the
// listing with prompts and hidden entries, changes by number and by option
// text, the dump, the help, refused choices and the ways out.
#include <gtest/gtest.h>

#include <string>

#include "config/options/option_package.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/terminal/session.hpp"

namespace vardolin {
namespace {

using test::Input;
using test::run_session;

// A verb "demo" with three options and the menu's own entry "-?"; "beta"
// has a prompt, "gamma" is hidden.
void declare_demo() {
  reset_mpi_prosess();
  reset_options();
  int status = 0;
  options_from_text("demo", " -alpha 1 -beta yes -gamma .f. -? .f.", "", status);
  set_prompts("demo", " -beta \"Use beta\" -gamma \"#N#\"");
}

std::string run_menu() {
  declare_demo();
  menu("demo");
  return get_string("demo_alpha") + "|" + get_string("demo_beta") + "|" + get_string("demo_gamma");
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(OptionMenu, ListsChangesAndReturnsOnZero) {
  const auto s = run_session(Input::kFile, "2\n42\n-beta no\n-unknown 3\n7\nabc\n?\n\n0\n", run_menu);
  EXPECT_EQ(s.exit_code, 0) << s.output;
  EXPECT_EQ(s.result, "42|no|.f.");
  // Table order (names descending); the hidden entry and "demo_?" are left out.
  EXPECT_TRUE(has(s.output,
                  " #options>:demo parameters are\n"
                  " #options>:   1  Use beta              yes\n"
                  " #options>:   2  alpha                 1\n"))
      << s.output;
  EXPECT_FALSE(has(s.output, "gamma  ")) << s.output;
  // A number asks for the keyword and takes the next line as the value.
  EXPECT_TRUE(has(s.output, "Enter number of parameter to change(0 to finish): 2\nalpha 42\n")) << s.output;
  EXPECT_TRUE(has(s.output, " #options>:ERROR: unknown option demo_unknown\n")) << s.output;
  EXPECT_TRUE(has(s.output, " #options>:illegal menu choice 1 <= 7 <= 2\n")) << s.output;
  EXPECT_TRUE(has(s.output, " #options>:illegal menu choice 1 <= abc <= 2\n")) << s.output;
  EXPECT_TRUE(has(s.output, " #options>:" + std::string(80, '-') + "\n #options>: Enter \n")) << s.output;
  EXPECT_TRUE(has(s.output, "stop the program\n #options>:\n")) << s.output;
}

TEST(OptionMenu, DumpListsEveryEntryWithItsPosition) {
  const auto s = run_session(Input::kFile, "@DUMP\n0\n", run_menu);
  EXPECT_EQ(s.exit_code, 0) << s.output;
  // The verb's entries, then the copies under "_demo", then the prompts.
  EXPECT_TRUE(has(s.output,
                  " #options>:   1 demo_gamma : .f.\n"
                  " #options>:   2 demo_beta : yes\n"
                  " #options>:   3 demo_alpha : 1\n"
                  " #options>:   4 demo_? : .f.\n"
                  " #options>:   5 _demo_gamma : .f.\n"))
      << s.output;
  EXPECT_TRUE(has(s.output, " #options>:   9 ?demo_gamma : #N#\n #options>:  10 ?demo_beta : Use beta\n"))
      << s.output;
}

TEST(OptionMenu, StopAnswersEndTheProgramNormally) {
  for (const char* stop : {".\n", "q\n"}) {
    const auto s = run_session(Input::kFile, stop, run_menu);
    EXPECT_EQ(s.exit_code, 0) << stop << s.output;
    EXPECT_EQ(s.result, "") << stop;  // the menu never returned
    EXPECT_TRUE(has(s.output, "demo parameters are")) << s.output;
  }
}

TEST(OptionMenu, ExhaustedInputAndEscapeReturn) {
  for (const char* input : {"", "\n\n", "^\n2\n"}) {
    const auto s = run_session(Input::kFile, input, run_menu);
    EXPECT_EQ(s.exit_code, 0) << s.output;
    EXPECT_EQ(s.result, "1|yes|.f.") << "[" << input << "]\n" << s.output;
  }
}

}  // namespace
}  // namespace vardolin
