// Console output: the start banner, screen clearing, the console size,
// prepared text lines and the terminal's UTF-8.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../terminal/session.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "util/screen/console_output.hpp"
#include "util/screen/console_settings.hpp"
#include "util/screen/console_sink.hpp"

namespace vardolin {
namespace {

using test::Input;
using test::run_session;

// Runs the screen routines inside run_session and compares two things: output, the bytes the
// session wrote, and result, the string its lambda returned. Environment variables and replaceable
// readers or writers set within the lambda steer the banner and the clearing, so they are set
// before the routine is called. The same text is expected in different bytes depending on whether
// it goes to a file, a unit or a terminal.
TEST(ScreenBanner, DateText) {
  // The array runs from small units to large: 3, 5 and 9 become second, minute and hour, then
  // follow day, month and year; the leading 0 does not show. Day and hour are padded with a blank,
  // minute and second with a zero.
  EXPECT_EQ(banner_date_text({0, 3, 5, 9, 16, 12, 2021}), "16. desember 2021, kl  9:05:03");
  EXPECT_EQ(banner_date_text({0, 0, 0, 0, 1, 1, 2020}), " 1. januar 2020, kl  0:00:00");
}

TEST(ScreenBanner, StandardOutputWithTheTestDate) {
  const auto s = run_session(Input::kFile, "", [] {
    ::setenv("KWO_TEST", "1", 1);
    ::unsetenv("KWO_RELEASE");
    ::setenv("KWO_CLEAR_SCREEN", "TRUE", 1);  // a file is never cleared
    // The blanks before the name and after the version are there to be trimmed: the title has its
    // own indent of two and "10.2.0" directly before the next separator.
    START_BANNER("  Vardolin", "2021-11-10", "10.2.0  ", "Brukerveiledning 10", "Ansvarlig", 1);
    return std::string();
  });
  // Title, underline (name 8 + version 6 + 20 + date 10 = 44) and labels.
  const std::string tail =
      "  Vardolin - 10.2.0 - 2021-11-10\n"
      "  " + std::string(44, '-') + "\n"
      "  Brukerveiledning..: Brukerveiledning 10\n"
      "  Talvex Support....: Talvex kundesenter, telefon og e-post i brukerveiledningen\n"
      "  Kj\x9bretidspunkt....:  1. januar 2020, kl  0:00:00\n"
      "\n";
  ASSERT_GE(s.output.size(), tail.size());
  EXPECT_EQ(s.output.substr(s.output.size() - tail.size()), tail);
  EXPECT_EQ(s.output.substr(0, 2), "\n\n");
  EXPECT_EQ(s.output.find("\x1b"), std::string::npos);
  EXPECT_EQ(s.output.find("Ansvarlig"), std::string::npos);
  int newlines = 0;
  for (char c : s.output) newlines += c == '\n';
  // The 6 are the lines of tail, so 7 newlines come before it; the check of the first two
  // characters covers only 2 of those.
  EXPECT_EQ(newlines, 2 + 5 + 6);
}

TEST(ScreenBanner, UnitOutputWithReleaseText) {
  const auto s = run_session(Input::kFile, "", [] {
    ::setenv("KWO_TEST", "1", 1);
    ::setenv("KWO_RELEASE", "R7", 1);
    std::vector<std::string> written;
    // Takes the place of real unit output: each line is kept with its unit number in front, so the
    // result shows both the text and where it was sent.
    set_unit_line_writer([&](int unit, std::string_view line) {
      written.push_back(std::to_string(unit) + "|" + std::string(line));
      return true;
    });
    START_BANNER("Vardolin", "2021-11-10", "10.2.0", "Veil", "", 44);
    std::string r;
    for (const auto& w : written) r += w + "\n";
    return r;
  });
  EXPECT_EQ(s.output, "");  // nothing on standard output
  const std::string title = "44|  Vardolin - 10.2.0/R7 - 2021-11-10\n";
  // Name 8, version 6, date 10, release 2, and 6 more where the separators " - ", "/" and " - "
  // take 7 in the title: 32 dashes under 33 characters.
  const std::string under = "44|  " + std::string(8 + 6 + 10 + 2 + 6, '-') + "\n";
  const std::size_t at = s.result.find(title);
  ASSERT_NE(at, std::string::npos) << s.result;
  EXPECT_EQ(s.result.substr(at + title.size(), under.size()), under);
  // The underline is one character shorter than the title.
  EXPECT_EQ(title.size() - 1, under.size());
}

TEST(ScreenBanner, WrittenToAnOpenUnit) {
  const auto s = run_session(Input::kFile, "", [] {
    ::setenv("KWO_TEST", "1", 1);
    ::unsetenv("KWO_RELEASE");
    if (opeseq(44, "banner.txt", "UNKNOWN", "READWRITE") != 0) return std::string("not opened");
    START_BANNER("Vardolin", "2021-11-10", "10.2.0", "Veil", "", 44);
    (void)CLOSE_UNIT(44);
    // Read only after the unit is closed, so the check does not depend on when the unit's lines
    // reach the file.
    return test::read_file("banner.txt");
  });
  EXPECT_EQ(s.output, "");
  // Without a release the separators take just 6, so the 30 dashes match the title's 30 characters
  // after the indent. On standard output the same title gets 44.
  EXPECT_NE(s.result.find("  Vardolin - 10.2.0 - 2021-11-10\n  " + std::string(8 + 6 + 10 + 6, '-') + "\n"),
            std::string::npos)
      << s.result;
  EXPECT_NE(s.result.find("  Kj\x9bretidspunkt....:  1. januar 2020, kl  0:00:00\n"), std::string::npos);
}

TEST(ScreenBanner, TerminalShowsTheLettersInUtf8) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  const auto s = run_session(Input::kTerminal, "", [] {
    ::setenv("KWO_TEST", "1", 1);
    START_BANNER("Vardolin", "2021-11-10", "10.2.0", "Veil", "", 1);
    return std::string();
  });
  // The letter that is the single byte 9b in the file and unit tests must arrive here as the two
  // bytes c3 b8.
  EXPECT_NE(s.output.find("  Kj\xc3\xb8retidspunkt....:  1. januar 2020"), std::string::npos) << s.output;
}

TEST(ScreenClear, OnlyATerminalWithTheSettingTrue) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  const struct {
    const char* setting;
    Input kind;
    bool cleared;
  } cases[] = {
      {"TRUE", Input::kTerminal, true}, {"TRUE", Input::kFile, false}, {"YES", Input::kTerminal, false},
      {"", Input::kTerminal, false},    {"true", Input::kTerminal, false},
      // The whole value must read TRUE (trailing blanks ignored, leading ones count).
      {"TRUEX", Input::kTerminal, false}, {"TRUE  ", Input::kTerminal, true}, {" TRUE", Input::kTerminal, false},
  };
  for (const auto& c : cases) {
    const auto s = run_session(c.kind, "", [&] {
      ::setenv("KWO_CLEAR_SCREEN", c.setting, 1);
      CLEAR_SCREEN();
      return std::string();
    });
    EXPECT_EQ(s.output == "\x1b[H\x1b[2J", c.cleared) << c.setting << " " << static_cast<int>(c.kind);
    // The comparison above only rules out the exact sequence (cursor home, then erase the
    // display); this one also catches any other stray output when nothing should be cleared.
    if (!c.cleared) {
      EXPECT_EQ(s.output, "") << c.setting;
    }
  }
}

TEST(ScreenClear, SettingsReadersCanBeReplaced) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  const auto s = run_session(Input::kTerminal, "", [] {
    ::unsetenv("KWO_CLEAR_SCREEN");
    ConsoleSettings settings;
    // With the environment variable unset, this reader is the only source of TRUE. flex_mode is
    // left as ConsoleSettings sets it up, and must still be callable and give false.
    settings.clear_screen = [] { return std::string("TRUE"); };
    set_console_settings(settings);
    CLEAR_SCREEN();
    return console_settings().flex_mode() ? std::string("echo") : std::string("plain");
  });
  EXPECT_EQ(s.output, "\x1b[H\x1b[2J");
  EXPECT_EQ(s.result, "plain");
}

TEST(ScreenSize, StatusFollowsTheTerminal) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  for (Input kind : {Input::kTerminal, Input::kFile}) {
    const auto s = run_session(kind, "", [] {
      // Starts at a value that is neither expected answer, so a status that is never set shows up
      // as "-1".
      int status = -1;
      CONSOLE_SIZE(120, 0, status);
      return std::to_string(status);
    });
    EXPECT_EQ(s.result, kind == Input::kTerminal ? "0" : "1");
  }
}

TEST(ScreenLines, WriteTextLinesStopsAtNulAndResetsAll) {
  const auto s = run_session(Input::kFile, "", [] {
    // The fourth entry needs its explicit length 5, or the string would end at the NUL and be
    // empty. That entry stops the writing, so "femte" is not shown, yet it is reset like the
    // others to a NUL and 7 blanks, 8 characters in all.
    std::vector<std::string> lines = {"Bl}b{r  ", "   ", "tredje", std::string("\0rest", 5), "femte"};
    WRITE_TEXT_LINES(0, 2, lines, 5, 8);
    std::string r;
    for (const auto& l : lines) r += (l == std::string("\0       ", 8) ? "reset" : "kept") + std::string(" ");
    return r;
  });
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // escape before it. Trailing blanks are cut, but the all-blank line keeps one.
  EXPECT_EQ(s.output, "Bl\xe5" "b\xe6r\n \ntredje\n");
  EXPECT_EQ(s.result, "reset reset reset reset reset ");
}

TEST(ScreenSink, Utf8Conversions) {
  const struct {
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"\x9b", "\xc3\xb8"},          // code page 865 o-stroke
      {"\xf8", "\xc3\xb8"},          // ISO 8859-1 o-stroke
      {"\x86\x8f", "\xc3\xa5\xc3\x85"},
      {"\x91\x92", "\xc3\xa6\xc3\x86"},
      {"abc|}", "abc|}"},            // 7-bit forms stay
      {"\x80", "?"},                 // no letter
  };
  for (const auto& c : cases) EXPECT_EQ(console_bytes_to_utf8(c.bytes), c.utf8) << c.utf8;
  // The way back gives ISO 8859-1 and not code page 865, so 9b turned into UTF-8 and back comes
  // out as f8.
  EXPECT_EQ(console_utf8_to_bytes("\xc3\xa6\xc3\xb8\xc3\xa5 \xc3\x85"), "\xe6\xf8\xe5 \xc5");
  EXPECT_EQ(console_utf8_to_bytes("\xe2\x82\xac"), "?");  // outside ISO 8859-1
  EXPECT_EQ(console_utf8_to_bytes("\xc3"), "\xc3");        // a cut sequence keeps its byte
}

}  // namespace
}  // namespace vardolin
