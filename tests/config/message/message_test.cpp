// The numbered message system: when the message file exists, its name, the
// bytes of its blocks, and what happens to the caller's record.
#include "config/message/message.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/units.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

class Message : public ::testing::Test {
 protected:
  void SetUp() override { reset_message_system(); }
  void TearDown() override {
    reset_message_system();
    reset_units();
  }
};

Meldingspost program_record(const char* name = "skarvel", const char* type = "KIRO") {
  Meldingspost r;
  r.program_name = name;
  r.program_type = type;
  return r;
}

// Sends code 1000 with the given record.
void open_messages(Meldingspost& r) {
  r.code = 1000;
  SkrivMelding(r);
}

std::vector<std::string> file_lines(const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(test::read_file(name));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string pad(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Header line of a block: code and class as given, then the date and time
// in the shape "DD.MM.YYYY hh:mm:ss.sss" (the clock varies).
bool is_header(const std::string& line, const std::string& code_and_class) {
  const std::string shape = " 99.99.9999 99:99:99.999";
  if (line.size() != code_and_class.size() + shape.size()) return false;
  if (line.compare(0, code_and_class.size(), code_and_class) != 0) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = line[code_and_class.size() + i];
    if (shape[i] == '9' ? (c < '0' || c > '9') : c != shape[i]) return false;
  }
  return true;
}

// Compares file lines with expected lines; an expected line starting with
// "~" is a header pattern for the code and class that follow it.
void expect_lines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (!expected[i].empty() && expected[i][0] == '~') {
      EXPECT_TRUE(is_header(actual[i], expected[i].substr(1)))
          << "line " << i + 1 << ": [" << actual[i] << "]";
    } else {
      EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
    }
  }
}

TEST_F(Message, ClassFollowsTheCode) {
  const std::pair<std::int32_t, const char*> rows[] = {
      {-1, "INFORMATION"}, {1000, "INFORMATION"}, {2999, "INFORMATION"}, {3000, "WARNING"},
      {3999, "WARNING"},   {4000, "ERROR"},       {4999, "ERROR"},       {5000, "IMPORTANT"},
      {99999, "IMPORTANT"},
  };
  for (const auto& [code, cls] : rows) EXPECT_EQ(message_class(code), cls) << code;
}

TEST_F(Message, OnlyIdUsedOrUsedSwitchesTheFileOn) {
  struct Row {
    const char* id;  // nullptr: unset
    bool on;
  };
  const Row rows[] = {
      {nullptr, false}, {"", false},     {"Used", false},   {"USE", false},   {"xUSED", false},
      {"USED", true},   {"used", true},  {"usedABC", true}, {"USEDxyz", true},
  };
  for (const Row& r : rows) {
    test::TempDir dir(true);
    reset_message_system();
    test::ScopedEnv env("ID", r.id);
    bool flag = !r.on;
    MeldingAktiv(flag);
    EXPECT_EQ(flag, r.on) << (r.id ? r.id : "(unset)");
    Meldingspost rec = program_record();
    open_messages(rec);
    EXPECT_EQ(message_system_active(), r.on) << (r.id ? r.id : "(unset)");
    EXPECT_EQ(std::filesystem::exists("Message_skarvel.KIRO"), r.on) << (r.id ? r.id : "(unset)");
    if (!r.on) {
      // Nothing written: the record is left as it was.
      EXPECT_EQ(rec.code, 1000);
      EXPECT_EQ(rec.unit, kMessageNoUnit);
    } else {
      EXPECT_EQ(rec.code, -1);
      EXPECT_EQ(rec.unit, message_unit());
    }
    reset_message_system();
  }
}

TEST_F(Message, FileNameFromProgramNameAndType) {
  test::ScopedEnv env("ID", "USED");
  struct Row {
    const char* name;
    const char* type;
    const char* file;
  };
  const Row rows[] = {
      {"skarvel", "KIRO", "Message_skarvel.KIRO"},
      {"skarvel   ", "KIRO", "Message_skarvel.KIRO"},
      {"skarvel", "", "Message_skarvel"},
      {"skarvel", "    ", "Message_skarvel"},
      {"sk.arvel", "KIRO", "Message_sk.arvel"},
  };
  for (const Row& r : rows) {
    test::TempDir dir(true);
    reset_message_system();
    Meldingspost rec = program_record(r.name, r.type);
    open_messages(rec);
    reset_message_system();  // closes the file
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    ASSERT_EQ(names.size(), 1u) << r.file;
    EXPECT_EQ(names[0], r.file);
    expect_lines(file_lines(r.file), {"+++", "~1000 INFORMATION", " The program starts", "---"});
  }
}

TEST_F(Message, BeforeCode1000EveryMessageIsSilent) {
  test::TempDir dir(true);
  test::ScopedEnv env("ID", "USED");
  Meldingspost rec = program_record();
  rec.code = 4013;
  rec.values[0] = 5;
  rec.texts[0] = "data.txt";
  SkrivMelding(rec);
  SkrivMelding(rec, 0);
  send_message(rec);
  EXPECT_EQ(rec.code, 4013);
  EXPECT_EQ(rec.values[0], 5);
  EXPECT_EQ(rec.texts[0], "data.txt");
  EXPECT_EQ(rec.unit, kMessageNoUnit);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Message, BlocksOfARunFromStartToClose) {
  test::TempDir dir(true);
  test::ScopedEnv env("ID", "used");
  Meldingspost rec = program_record();
  open_messages(rec);

  rec.code = 4013;
  rec.texts[0] = "data.txt";
  rec.values[0] = 17;
  rec.texts[1] = "bad value";
  rec.long_texts[0] = "Check the file";
  SkrivMelding(rec);

  rec.code = 4114;
  rec.names = {"Week", "First", "Last", "unused"};
  rec.values = {123456, 1, 52, 0, 0, 0};
  rec.long_texts[0] = "Outside\t\n";  // trailing control characters become blanks
  SkrivMelding(rec);

  rec.code = 4120;
  rec.names[0] = "Count";
  rec.names[1] = "Target";
  rec.values[0] = -4;
  rec.values[1] = 8;
  SkrivMelding(rec);

  rec.code = 2999;  // no catalogue entry; closes the file
  SkrivMelding(rec);

  // After the closing code nothing more reaches the file.
  rec.code = 4000;
  rec.long_texts[0] = "late";
  SkrivMelding(rec);

  const std::string l80 = pad("", 80);
  expect_lines(file_lines("Message_skarvel.KIRO"),
               {"+++", "~1000 INFORMATION", " The program starts", "---",
                "+++", "~4013 ERROR      ", " Error with data on file: " + pad("data.txt", 40),
                " Line number:    17 " + pad("bad value", 40), " " + pad("Check the file", 80), "---",
                "+++", "~4114 ERROR      ", " Error in the calculations !", " The data is outside allowed range.",
                " Data : " + pad("Week", 20) + " *****", " Range: " + pad("First", 20) + "     1 to " +
                    pad("Last", 20) + "    52",
                " " + pad("Outside", 80), "---",
                "+++", "~4120 ERROR      ", " Error in the calculations: Condition not fulfilled",
                " " + pad("Count", 20) + " is    -4",
                " The value should be equal to  " + pad("Target", 20) + " with value     8", " " + l80, "---",
                "+++", "~2999 INFORMATION", " ", "", "Error! Wrong messageID. This is an internal",
                "error in the program. Contact Talvex Energy Research",
                "Program name:          " + pad("skarvel", 30) + " Type:                KIRO", "", "---"});
  EXPECT_TRUE(message_system_active());  // closed, but still on
  EXPECT_EQ(rec.code, -1);
}

TEST_F(Message, AWrittenRecordIsResetAndNamesTheMessageUnit) {
  test::TempDir dir(true);
  test::ScopedEnv env("ID", "USED");
  Meldingspost rec = program_record();
  open_messages(rec);
  rec.code = 5100;
  rec.values = {1, 2, 3, 4, 5, 6};
  rec.names[2] = "n";
  rec.texts[3] = "t";
  rec.long_texts[1] = "l";
  SkrivMelding(rec);
  EXPECT_EQ(rec.code, -1);
  EXPECT_EQ(rec.values, (std::array<std::int32_t, 6>{}));
  for (const auto& t : rec.names) EXPECT_EQ(t, "");
  for (const auto& t : rec.texts) EXPECT_EQ(t, "");
  for (const auto& t : rec.long_texts) EXPECT_EQ(t, "");
  EXPECT_EQ(rec.program_name, "skarvel");
  EXPECT_EQ(rec.program_type, "KIRO");
  EXPECT_EQ(rec.unit, message_unit());
  EXPECT_GE(rec.unit, 101);
}

TEST_F(Message, HeldEndLetsTheCallerAddLines) {
  test::TempDir dir(true);
  test::ScopedEnv env("ID", "USED");
  Meldingspost rec = program_record();
  open_messages(rec);
  rec.code = 4100;
  rec.long_texts = {"first", "second"};
  SkrivMelding(rec, 0);  // any value holds the end line back
  ASSERT_EQ(write_line(rec.unit, " caller's own line"), 0);
  SkrivMeldingSlutt(rec.unit);
  rec.code = 2000;
  SkrivMelding(rec);
  expect_lines(file_lines("Message_skarvel.KIRO"),
               {"+++", "~1000 INFORMATION", " The program starts", "---", "+++", "~4100 ERROR      ",
                " Error in the calculations:", " " + pad("first", 80), " " + pad("second", 80),
                " caller's own line", "---", "+++", "~2000 INFORMATION", " The program ends", "---"});
}

TEST_F(Message, ANewCode1000ReplacesTheFile) {
  test::TempDir dir(true);
  test::ScopedEnv env("ID", "USED");
  Meldingspost rec = program_record();
  open_messages(rec);
  rec.code = 3000;
  rec.long_texts[0] = "first run";
  SkrivMelding(rec);
  open_messages(rec);
  expect_lines(file_lines("Message_skarvel.KIRO"), {"+++", "~1000 INFORMATION", " The program starts", "---"});
}

TEST_F(Message, SharedUtilitiesReachTheFileOnlyWhileItIsOn) {
  test::TempDir dir(true);
  test::ScopedEnv env("ID", "USED");
  ::testing::internal::CaptureStdout();
  ERMSG(77);  // off: console line only
  Meldingspost rec = program_record();
  open_messages(rec);
  ERMSG(78);
  (void)::testing::internal::GetCapturedStdout();
  expect_lines(file_lines("Message_skarvel.KIRO"),
               {"+++", "~1000 INFORMATION", " The program starts", "---", "+++", "~4000 ERROR      ",
                " An error has occured: ", " " + pad(" Error from ERMSG, code: 78", 80), " " + pad("", 80),
                "---"});
}

TEST_F(Message, AFileThatCannotBeOpenedIsNoFailure) {
  test::TempDir dir(true);
  test::ScopedEnv env("ID", "USED");
  std::filesystem::create_directory("Message_skarvel.KIRO");  // a folder in the way
  Meldingspost rec = program_record();
  open_messages(rec);
  EXPECT_TRUE(message_system_active());
  EXPECT_EQ(rec.code, -1);  // the reset still follows
  rec.code = 4000;
  rec.long_texts[0] = "goes nowhere";
  SkrivMelding(rec);
  EXPECT_EQ(rec.code, -1);
  EXPECT_TRUE(std::filesystem::is_directory("Message_skarvel.KIRO"));
}

TEST_F(Message, CleaningAndResettingARecord) {
  Meldingspost rec = program_record();
  rec.code = 4011;
  rec.values[2] = 9;
  rec.names[0] = std::string("abc\0\t ", 6);
  rec.texts[1] = "x\x1f";
  rec.long_texts[0] = "in  side  \r";
  rec.unit = 123;
  RensMelding(rec);
  EXPECT_EQ(rec.names[0], "abc");
  EXPECT_EQ(rec.texts[1], "x");
  EXPECT_EQ(rec.long_texts[0], "in  side");
  EXPECT_EQ(rec.code, 4011);
  NullstillMelding(rec);
  EXPECT_EQ(rec.code, -1);
  EXPECT_EQ(rec.unit, -1);
  EXPECT_EQ(rec.values[2], 0);
  EXPECT_EQ(rec.names[0], "");
  EXPECT_EQ(rec.program_name, "skarvel");
}

}  // namespace
}  // namespace vardolin
