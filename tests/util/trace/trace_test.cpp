// Error and warning lists, the exact bytes of the trace files, the exit
// status of trace_finish, ERMSG and ABJOB.
#include "util/trace/trace.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"
#include "util/console/console_mode.hpp"
#include "util/process/stop.hpp"

namespace vardolin {
namespace {

// Puts the trace state back to the start state around each test.
class Trace : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lists and the process number are separate state, so each needs its own reset call.
    // trace_init alone gives empty lists, and the number set through set_trace_process_number is
    // cleared by the second call.
    trace_init();
    reset_trace_process_number();
  }
  void TearDown() override {
    trace_init();
    reset_trace_process_number();
    // SetUp does not clear this flag. A test that makes trace_finish throw relies on this line to
    // keep the setting from reaching the next test.
    set_stop_throws(false);
  }
};

// Gives the text field of a trace line: exactly 200 characters, filled with blanks on the right. A
// longer text would be cut to the same width.
std::string padded(std::string text) {
  text.resize(200, ' ');
  return text;
}

TEST_F(Trace, ListStateAfterAdditions) {
  EXPECT_FALSE(trace_has_messages());
  EXPECT_FALSE(trace_has_error());
  EXPECT_EQ(trace_error_code(), 0);

  // A warning counts as a message but leaves the error state alone, so the code stays 0 until
  // trace_add_error is called.
  trace_add_warning(12, "only a warning");
  EXPECT_TRUE(trace_has_messages());
  EXPECT_FALSE(trace_has_error());

  trace_add_error(300, "first error");
  EXPECT_TRUE(trace_has_error());
  EXPECT_EQ(trace_error_code(), 300);

  // An error with code 0 is kept in the list but clears the error state.
  trace_add_error(0, "code zero");
  EXPECT_FALSE(trace_has_error());
  EXPECT_EQ(trace_error_code(), 0);
  // The warning went into its own list, so only the two errors count here. Positions start at 1,
  // which makes code(2) the entry with code 0.
  EXPECT_EQ(trace_errors().count(), 2);
  EXPECT_EQ(trace_errors().code(2), 0);

  trace_free();
  EXPECT_EQ(trace_warnings().count(), 0);
  EXPECT_EQ(trace_errors().count(), 0);
  trace_init();
  EXPECT_FALSE(trace_has_messages());
}

TEST_F(Trace, TextsAreCutTo200Characters) {
  const std::string long_text(250, 'a');
  trace_add_warning(1, long_text);
  EXPECT_EQ(trace_warnings().text(1), std::string(200, 'a'));
  MessageList own;
  trace_add_message(own, 5, "own list");
  // The cut comes after the 200th b, so both the 201st b and the closing c are lost. A list owned
  // by the caller follows the same limit as the shared warning list.
  trace_add_message(own, 6, std::string(201, 'b') + "c");
  EXPECT_EQ(own.count(), 2);
  EXPECT_EQ(own.text(2), std::string(200, 'b'));
}

TEST_F(Trace, LineLayout) {
  struct Row {
    std::int32_t code;
    const char* text;
    std::string expected;
  };
  // A line is the code right-aligned in five columns, five blanks and the 200-character text, 210
  // characters in all. The sign takes a column: -1234 just fits, while -12345 needs six and
  // becomes five asterisks. Blanks at the end of a text make no difference, because the field is
  // filled with blanks anyway.
  const Row rows[] = {
      {7, "seven", "    7     " + padded("seven")},
      {12345, "", "12345     " + padded("")},
      {123456, "big", "*****     " + padded("big")},
      {-1234, "negative", "-1234     " + padded("negative")},
      {-12345, "too wide", "*****     " + padded("too wide")},
      {0, "trailing   ", "    0     " + padded("trailing")},
  };
  for (const Row& r : rows) EXPECT_EQ(trace_line(r.code, r.text), r.expected) << r.code;
}

TEST_F(Trace, FileNames) {
  // Unlike the code in a trace line, the number in a file name is not padded, and a negative
  // number keeps its sign.
  EXPECT_EQ(trace_file_name(0, ".warn"), "kwo_trace0.warn");
  EXPECT_EQ(trace_file_name(12, ".err"), "kwo_trace12.err");
  EXPECT_EQ(trace_file_name(-3, ".err"), "kwo_trace-3.err");
}

TEST_F(Trace, ExactBytesOfBothTraceFiles) {
  // The trace files are named without a folder, so the test needs this directory to be the current
  // one. The count over dir.path() below depends on it too.
  test::TempDir dir(true);
  trace_add_warning(101, "Warning one");
  trace_add_warning(123456, "Overflowing code");
  trace_add_error(4, std::string(250, 'e'));
  // The first argument is the process number that goes into the file name, the second is the mode.
  // Mode 1 sends the lines to the file.
  trace_write_warnings(0, 1);
  trace_write_errors(0, 1);
  EXPECT_EQ(test::read_file("kwo_trace0.warn"),
            "  101     " + padded("Warning one") + "\n*****     " + padded("Overflowing code") + "\n");
  EXPECT_EQ(test::read_file("kwo_trace0.err"), "    4     " + std::string(200, 'e') + "\n");
  // No temporary file is left behind.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 2);
}

TEST_F(Trace, WriteListReplacesAnOldFileAndCutsTheExtension) {
  test::TempDir dir(true);
  // If the writer appended to an existing file, these two lines would still stand in front of the
  // new one.
  test::write_file("kwo_trace3.lst", "old contents that must go\nline\n");
  MessageList list;
  trace_add_message(list, 9, "new");
  // The mode is a variable because trace_write_list can change it. It stays 1 when the file was
  // written and becomes 0 when the lines had to go to standard output.
  int mode = 1;
  trace_write_list(list, ".lst  ", mode, 3);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(test::read_file("kwo_trace3.lst"), "    9     " + padded("new") + "\n");
  mode = 1;
  // The extension is cut to five characters including the dot, so ".toolong" gives ".tool". For
  // ".lst  " the blank that survives the cut is dropped as well.
  trace_write_list(list, ".toolong", mode, 3);
  EXPECT_TRUE(std::filesystem::exists("kwo_trace3.tool"));
}

TEST_F(Trace, AFileThatCannotBeWrittenSendsItsLinesToStandardOutput) {
  test::TempDir dir(true);
  std::filesystem::create_directory("kwo_trace0.err");  // a folder in the way
  trace_add_error(55, "no file for me");
  MessageList errors = trace_errors();
  int mode = 1;
  ::testing::internal::CaptureStdout();
  trace_write_list(errors, ".err", mode, 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The change from 1 to 0 is how the caller learns that the file could not be used. The line
  // itself has the same layout it would have had on file.
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(out, "   55     " + padded("no file for me") + "\n");
}

TEST_F(Trace, FinishModesAndFileChoice) {
  struct Row {
    const char* what;
    bool write_files;
    int mode;
    std::optional<int> number;
    std::optional<int> own_number;  // set_trace_process_number
    const char* warn_file;
    std::string warn_bytes;  // "-" when the file must not exist
    std::string out;
  };
  const std::string line = "   77     " + padded("look here") + "\n";
  // Mode 1 writes the lines to the files, 0 prints them and 5 drops them, but in all three the
  // files are created. For the file name a number passed to trace_finish comes first, then the
  // process's own number, then 0.
  const Row rows[] = {
      {"mode 1", true, 1, std::nullopt, std::nullopt, "kwo_trace0.warn", line, ""},
      {"mode 0: stdout, empty files", true, 0, std::nullopt, std::nullopt, "kwo_trace0.warn", "", line},
      {"mode 5: nowhere, empty files", true, 5, std::nullopt, std::nullopt, "kwo_trace0.warn", "", ""},
      {"no files", false, 1, std::nullopt, std::nullopt, "kwo_trace0.warn", "-", ""},
      {"process 12", true, 1, 12, std::nullopt, "kwo_trace12.warn", line, ""},
      {"own number by default", true, 1, std::nullopt, 7, "kwo_trace7.warn", line, ""},
      {"given number wins", true, 1, 2, 7, "kwo_trace2.warn", line, ""},
  };
  for (const Row& r : rows) {
    test::TempDir dir(true);
    // SetUp runs once for the whole table, so each row must clear the lists and the number itself.
    // Otherwise the 7 of one row would still apply in a later row that sets no number.
    trace_init();
    reset_trace_process_number();
    if (r.own_number) set_trace_process_number(*r.own_number);
    trace_add_warning(77, "look here");
    // Makes trace_finish leave by an exception carrying the exit code instead of ending the
    // process, so that all rows can run in one test.
    set_stop_throws(true);
    ::testing::internal::CaptureStdout();
    // Stays -1 if trace_finish returns without throwing, which then fails the check for 0 below.
    int exit_code = -1;
    try {
      trace_finish(r.write_files, r.mode, r.number);
    } catch (const ProcessStopped& e) {
      exit_code = e.exit_code;
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(exit_code, 0) << r.what;
    EXPECT_EQ(out, r.out) << r.what;
    if (r.warn_bytes == "-") {
      EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << r.what;
    } else {
      EXPECT_EQ(test::read_file(r.warn_file), r.warn_bytes) << r.what;
      std::string err_file = r.warn_file;
      // Swaps the five characters of ".warn" for ".err", so kwo_trace12.warn becomes
      // kwo_trace12.err. No row adds an error, yet this second file must exist and be empty.
      err_file.replace(err_file.size() - 5, 5, ".err");
      EXPECT_TRUE(std::filesystem::exists(err_file)) << r.what;
      EXPECT_EQ(test::read_file(err_file), "") << r.what;
    }
    // The lists are released.
    EXPECT_EQ(trace_warnings().count(), 0) << r.what;
  }
}

// Fills the lists in a child and ends it through trace_finish.
[[noreturn]] void finish_in_child(int own_number, bool warning, bool error, bool error_code_zero, bool fatal) {
  trace_init();
  set_trace_process_number(own_number);
  if (warning) trace_add_warning(10, "a warning");
  if (error) trace_add_error(200, "a real error");
  if (error_code_zero) trace_add_error(0, "an error entry with code 0");
  ::close(1);  // keep the child's standard output out of the test log
  ::open("/dev/null", O_WRONLY);
  // Does not come back. If it did, the plain trace_finish below would end a child with empty lists
  // with status 0, where the table expects 1.
  if (fatal) trace_finish_fatal();
  trace_finish();
}

TEST_F(Trace, FinishExitsNonZeroAfterAnErrorAndWritesItsOwnFiles) {
  struct Row {
    const char* what;
    bool warning, error, error_code_zero, fatal;
    int exit_code;
  };
  // The row with code 0 shows that the exit status does not follow trace_has_error: such an entry
  // clears the error state, but its presence in the list still makes the status 1.
  const Row rows[] = {
      {"empty lists", false, false, false, false, 0},
      {"warnings only", true, false, false, false, 0},
      {"an error", true, true, false, false, 1},
      {"an error entry with code 0", false, false, true, false, 1},
      {"fatal with empty lists", false, false, false, true, 1},
  };
  for (const Row& r : rows) {
    test::TempDir dir(true);
    // The child inherits the current directory, so its files appear in this row's temporary
    // directory and the parent can check them after it has ended.
    EXPECT_EXIT(finish_in_child(4, r.warning, r.error, r.error_code_zero, r.fatal),
                ::testing::ExitedWithCode(r.exit_code), "")
        << r.what;
    // The files carry the child's own number; process 0's are never touched.
    EXPECT_TRUE(std::filesystem::exists("kwo_trace4.warn")) << r.what;
    EXPECT_TRUE(std::filesystem::exists("kwo_trace4.err")) << r.what;
    EXPECT_FALSE(std::filesystem::exists("kwo_trace0.warn")) << r.what;
    EXPECT_FALSE(std::filesystem::exists("kwo_trace0.err")) << r.what;
    if (r.error) {
      EXPECT_EQ(test::read_file("kwo_trace4.err"), "  200     " + padded("a real error") + "\n");
    }
  }
}

TEST_F(Trace, FinishRunsTheStopHookWithTheExitCode) {
  test::TempDir dir(true);
  int seen = -1;
  // The hook holds a reference to the local variable, and TearDown does not remove hooks. It
  // therefore has to be cleared at the end of this test, before the variable goes away.
  set_stop_hook([&](int code) { seen = code; });
  set_stop_throws(true);
  trace_add_error(3, "x");
  EXPECT_THROW(trace_finish(), ProcessStopped);
  // The hook gets the exit status 1, not the error's own code 3, and has run by the time the
  // exception arrives here.
  EXPECT_EQ(seen, 1);
  set_stop_hook({});
}

TEST_F(Trace, ErmsgPrintsTheCodeInSevenPositions) {
  struct Row {
    std::int32_t code;
    const char* line;
  };
  // One blank follows the equals sign, then the code right-aligned in seven positions: 4011 gets
  // three more blanks, and the nine digits of 123456789 turn into seven asterisks.
  const Row rows[] = {
      {4011, " ERROR fra ERMSG - kalt med kode =    4011\n"},
      {-5, " ERROR fra ERMSG - kalt med kode =      -5\n"},
      {123456789, " ERROR fra ERMSG - kalt med kode = *******\n"},
  };
  for (const Row& r : rows) {
    ::testing::internal::CaptureStdout();
    ERMSG(r.code);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), r.line);
  }
}

[[noreturn]] void abjob_in_child(const std::string& out_file, const std::string& in_file, const char* input) {
  test::write_file(in_file, input);
  const int in = ::open(in_file.c_str(), O_RDONLY);
  const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(in, 0);
  ::dup2(out, 1);
  // Comes after both redirections, so that a console mode worked out from here on is based on the
  // two files.
  reset_console_mode();
  ABJOB();
  std::string rest;
  // Collects what ABJOB left on standard input. Had it waited for an answer, part of "answer\n"
  // would be gone and the child would end with 3. The child leaves through _exit, which flushes no
  // stdio buffers, so the notice must already be in the output file by then.
  for (int c = std::fgetc(stdin); c != EOF; c = std::fgetc(stdin)) rest += static_cast<char>(c);
  ::_exit(rest == input ? 0 : 3);  // line-read mode: nothing was read
}

TEST_F(Trace, AbjobPrintsTheNoticeAndDoesNotWaitInBatch) {
  test::TempDir dir;
  const std::string out = dir.file("out.txt");
  EXPECT_EXIT(abjob_in_child(out, dir.file("in.txt"), "answer\n"), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(test::read_file(out),
            "\n\n"
            " Avsluttet programkj|ring i ABJOB.\n"
            " Dette er en feil som ikke skal oppstaa.\n"
            " Ta kontakt med programvare leverandooren.\n"
            " Avbryt programutfoorelsen ved aa lukke CMD-vinduet.\n"
            "\n\n"
            "\n\n");
}

}  // namespace
}  // namespace vardolin
