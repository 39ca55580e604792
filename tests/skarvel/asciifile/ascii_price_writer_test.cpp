// Tests of the ASCII price-file writer: the exact texts of head, counter,
// column-header and data lines (default and "," decimal sign, blank texts,
// zero and negative fields, two and three leading separators), the
// 999-character limit of the head lines, the reports of a line that cannot
// be written, the whole file read back through the tool's reader with ";"
// and "," (twelve data lines for two years, three scenarios, two periods;
// one scenario without scenario line), and the replacement of a file
// through a temporary name that leaves the old file on failure.
#include "skarvel/asciifile/ascii_price_writer.hpp"

#include "skarvel/series/ascii_series.hpp"
#include "skarvel/sources/price_sources.hpp"
#include "support/temp_dir.hpp"
#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/trace/message_record.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

constexpr SeparatorPair kDefault{';', '.'};
constexpr SeparatorPair kComma{';', ','};

std::vector<std::string> lines_of_file(const std::string& path) {
  std::vector<std::string> out;
  std::istringstream in(read_file(path));
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Runs `write` on a unit open on a fresh file and returns the file's lines.
std::vector<std::string> written(const std::function<int(int)>& write, int expected_status = 0) {
  TempDir dir;
  const std::string path = dir.file("p.pri");
  const int unit = FREE_UNIT();
  EXPECT_EQ(opeseq_rw(unit, path, "NEW"), 0);
  EXPECT_EQ(write(unit), expected_status);
  EXPECT_EQ(CLOSE_UNIT(unit), 0);
  return lines_of_file(path);
}

using Lines = std::vector<std::string>;

// The messages sent while the object lives.
std::vector<Meldingspost> g_sent;
void keep_message(Meldingspost& record, bool) { g_sent.push_back(record); }
class SentMessages {
 public:
  SentMessages() {
    g_sent.clear();
    set_message_writer(keep_message);
  }
  ~SentMessages() { set_message_writer(nullptr); }
  SentMessages(const SentMessages&) = delete;
  SentMessages& operator=(const SentMessages&) = delete;
  const std::vector<Meldingspost>& all() const { return g_sent; }
};

// Standard input from /dev/null while the object lives, so the pause after
// a shortened head line never waits for a terminal.
class InputFromNull {
 public:
  InputFromNull() : saved_(::dup(0)) {
    const int fd = ::open("/dev/null", O_RDONLY);
    ::dup2(fd, 0);
    ::close(fd);
    reset_console_mode();
  }
  ~InputFromNull() {
    ::dup2(saved_, 0);
    ::close(saved_);
    reset_console_mode();
  }
  InputFromNull(const InputFromNull&) = delete;
  InputFromNull& operator=(const InputFromNull&) = delete;

 private:
  int saved_;
};

TEST(AsciiPriceWriter, HeadLinesOfTheWorkedExample) {
  const std::vector<std::string> general{"Prices", "Weekly"};
  const std::vector<std::string> texts{"First", "Second"};
  const std::vector<std::int32_t> values{1, 0};
  EXPECT_EQ(written([&](int u) { return SkrivPrisfilHode(u, "p.pri", kComma, 2, general, 2, texts, values); }),
            (Lines{"';,'", "     2;'Prices';;'Weekly'; ", "     2;'First';'Second';", "     2;     1;     0;"}));
}

TEST(AsciiPriceWriter, HeadLineCases) {
  const std::vector<std::string> blank{std::string(40, ' ')};
  const std::vector<std::string> padded{"  Lead", "Type data: Prisrekke          "};
  const std::vector<std::int32_t> values{-12, 1234567};
  const struct {
    SeparatorPair pair;
    std::int32_t G;
    const std::vector<std::string>* general;
    std::int32_t V;
    Lines expected;
  } cases[] = {
      // Default pair and no texts: line 1 only.
      {kDefault, 0, &blank, 0, {"';.'"}},
      // A text of 40 blanks gives two apostrophes.
      {kDefault, 1, &blank, 0, {"';.'", "     1;''; "}},
      // Trailing blanks cut, leading blanks kept; wide YRK values fill I6.
      {kDefault, 2, &padded, 2,
       {"';.'", "     2;'  Lead';;'Type data: Prisrekke'; ", "     2;'  Lead';'Type data: Prisrekke';",
        "     2;   -12;******;"}},
      // Another column separator.
      {SeparatorPair{',', '.'}, 1, &blank, 0, {"',.'", "     1,'', "}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written([&](int u) { return SkrivPrisfilHode(u, "p.pri", c.pair, c.G, *c.general, c.V, *c.general, values); }),
              c.expected);
  }
}

TEST(AsciiPriceWriter, HeadLineTwoStopsAt999Characters) {
  // Prefix 8 characters; each 40-character text but the last adds 44, the
  // last adds its length + 2: 22 long texts and one of 21 make exactly 999.
  const InputFromNull no_terminal;
  std::vector<std::string> texts(22, std::string(40, 'x'));
  texts.push_back(std::string(21, 'y'));
  testing::internal::CaptureStdout();
  Lines lines = written([&](int u) { return SkrivPrisfilHode(u, "p.pri", kDefault, 23, texts, 0, {}, {}); });
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[1].size(), 1000U);
  EXPECT_EQ(lines[1].substr(976), std::string(21, 'y') + "'; ");
  EXPECT_EQ(out.find("Andre linje"), std::string::npos) << out;

  // One character more: the last text is left out, the line is written
  // with the 22 that fit and the warning follows.
  texts.back() = std::string(22, 'y');
  const SentMessages messages;
  testing::internal::CaptureStdout();
  lines = written([&](int u) { return SkrivPrisfilHode(u, "p.pri", kDefault, 23, texts, 0, {}, {}); });
  out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(messages.all().size(), 1U);
  EXPECT_EQ(messages.all()[0].code, 4015);
  EXPECT_EQ(messages.all()[0].values[0], 2);
  EXPECT_EQ(messages.all()[0].texts[0], "p.pri");
  EXPECT_EQ(messages.all()[0].long_texts[0], "Not all information to spreadsheet will be written to file");
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[1].size(), 977U);
  EXPECT_EQ(lines[1].substr(960), std::string(12, 'x') + "';;' ");
  EXPECT_NE(out.find(" Feil med skriving til fil : p.pri\n Andre linje. All informasjonen til regneark blir ikke\n"
                     " skrevet til fil, fordi utskriftstrengen blir for kort.\n\n Gi CR og programmet fortsetter\n"),
            std::string::npos)
      << out;
}

TEST(AsciiPriceWriter, HeadLineFourStopsAt999Characters) {
  // I6 and a separator per value after the 7-character prefix: 141 values
  // fill 994 characters, the 142nd would pass 999.
  const InputFromNull no_terminal;
  const std::vector<std::string> texts(200, "T");
  const std::vector<std::int32_t> values(200, 5);
  testing::internal::CaptureStdout();
  const Lines lines = written([&](int u) { return SkrivPrisfilHode(u, "p.pri", kDefault, 0, {}, 200, texts, values); });
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[1].size(), 7U + 200U * 4U);  // line 3: "'T';" 200 times fits
  EXPECT_EQ(lines[2].size(), 994U);
  EXPECT_EQ(out.find("Tredje linje."), std::string::npos);
  EXPECT_NE(out.find(" Fjerde linje. Alle YRK-Variable\n blir ikke skrevet ut, fordi utskriftstrengen blir\n for kort.\n"),
            std::string::npos)
      << out;
}

// Counter values: row 1 weeks, row 2 years, row 3 hours, row 4 probabilities.
PArray<float, 2> counter_table(std::initializer_list<std::vector<float>> rows) {
  PArray<float, 2> t;
  t.allocate_bounds({1, 1}, {5, 20});
  std::int32_t r = 1;
  for (const auto& row : rows) {
    for (std::size_t k = 0; k < row.size(); ++k) t(r, static_cast<std::int32_t>(k + 1)) = row[k];
    ++r;
  }
  return t;
}

TEST(AsciiPriceWriter, CounterLines) {
  const PArray<float, 2> t = counter_table({{1.0F, 3.0F}, {1991.0F, 1992.0F}, {84.0F, 0.0F}, {-5.5F, 0.25F}});
  const std::vector<std::int32_t> sizes{3, 2, 2, 2};
  EXPECT_EQ(written([&](int u) { return SkrivPrisfilTellerdel(u, "p.pri", 4, kComma, sizes, t); }),
            (Lines{"3;1,00000000 ;3,00000000 ;", "2;1991,00000 ;1992,00000 ;", "2;84,0000000 ;,0 ;",
                   "2;-5,50000000   ;0,25000000 ;"}));
  // Size 0 and a negative size: the size and one separator.
  const std::vector<std::int32_t> empty{3, 0, -2};
  EXPECT_EQ(written([&](int u) { return SkrivPrisfilTellerdel(u, "p.pri", 3, kDefault, empty, t); }),
            (Lines{"3;1.00000000 ;3.00000000 ;", "0;", "-2;"}));
  EXPECT_EQ(written([&](int u) { return SkrivPrisfilTellerdel(u, "p.pri", 0, kDefault, empty, t); }), Lines{});
}

TEST(AsciiPriceWriter, ColumnHeadings) {
  const std::vector<std::int32_t> three{3, 2, 2};
  const std::vector<std::int32_t> two{2, 1, 1, 3};
  EXPECT_EQ(written([&](int u) { return SkrivPrisfilKolonneoverskrift(u, "p.pri", 3, kDefault, three, 1); }),
            Lines{";;1;2;3;"});
  EXPECT_EQ(written([&](int u) { return SkrivPrisfilKolonneoverskrift(u, "p.pri", 4, kComma, two, 52); }),
            Lines{";;;52;53;"});
}

TEST(AsciiPriceWriter, DataLines) {
  const std::vector<std::int32_t> counters{0, 1991, 1, 1};
  const struct {
    SeparatorPair pair;
    std::int32_t q;
    std::vector<float> values;
    const char* line;
  } cases[] = {
      {kComma, 4, {31.5F, 0.25F, 120.0F}, "1991;1;1;31,5000000;0,25000000;120,000000"},
      {kDefault, 4, {31.5F, 0.25F, 120.0F}, "1991;1;1;31.5000000;0.25000000;120.000000"},
      {kDefault, 3, {31.5F, 0.25F, 120.0F}, "1991;1;31.5000000;0.25000000;120.000000"},
      {kComma, 3, {2.5E9F, 0.0F, -7.25F}, "1991;1;2500000000.;,0;-7,25000000"},
      {kComma, 3, {0.0123F, 1.0E10F, -0.0123F}, "1991;1;,0123000000;10000000000.;-,0123000000"},
  };
  for (const auto& c : cases) {
    const std::vector<std::int32_t> sizes{3, 1, 1, 1};
    EXPECT_EQ(written([&](int u) { return SkrivPrisfilDatalinje(u, "p.pri", c.q, c.pair, sizes, counters, c.values); }),
              Lines{c.line});
  }
}

TEST(AsciiPriceWriter, OlderCombinedWriterKeepsItsBlanks) {
  // Two lines of two columns, one load period; the year value is cut.
  PArray<float, 2> table;
  table.allocate_bounds({1, 1}, {2, 2});
  table(1, 1) = 1.5F;
  table(2, 1) = 2.5F;
  table(1, 2) = -3.0F;
  table(2, 2) = 4.0F;
  const std::vector<std::int32_t> sizes{2, 2, 1};
  const std::vector<float> years{1991.7F, 1992.0F};
  EXPECT_EQ(written([&](int u) { return SkrivPrisfilOverskriftOgData(u, "p.pri", 3, kComma, sizes, 1, years, table); }),
            (Lines{";;1;2;", "1991;1; 1,50000000 ;2,50000000 ", "1992;1; -3,00000000   ;4,00000000 "}));
  // A table with too few columns for the lines.
  const std::vector<std::int32_t> more{2, 3, 1};
  testing::internal::CaptureStdout();
  (void)written([&](int u) { return SkrivPrisfilOverskriftOgData(u, "p.pri", 3, kDefault, more, 1, years, table); }, 3);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Skriving til produksjon- /prisfil avsluttes."), std::string::npos);
}

TEST(AsciiPriceWriter, ALineThatCannotBeWrittenIsReported) {
  const std::vector<std::string> general{"G"};
  const std::vector<std::int32_t> sizes{2, 1, 1};
  const std::vector<std::int32_t> counters{0, 1991, 1};
  const std::vector<float> values{1.0F, 2.0F};
  const PArray<float, 2> t = counter_table({{1.0F, 2.0F}, {1991.0F}, {168.0F}});
  const struct {
    std::function<int(int)> write;
    int status;
    const char* report;
    int code;
    const char* message;  // first long text
  } cases[] = {
      {[&](int u) { return SkrivPrisfilHode(u, "p.pri", kDefault, 1, general, 0, {}, {}); }, 1,
       " KJ|RE FEIL, feil med fil}pning.\n -------------------------------------\n Feil med skriving av fil : p.pri\n"
       " F|rste linje informasjon om skille- og desimal-tegn\n\n\n",
       4015, "Separator and decimal character"},
      {[&](int u) { return SkrivPrisfilTellerdel(u, "p.pri", 3, kDefault, sizes, t); }, 1,
       " Feil med skriving til fil : p.pri\n Linje med tellerst|rrelse og data til aktuell teller.\n"
       " Tekst :2;1.00000000 ;2.00000000 ;\n Skriving til produksjon- /prisfil avsluttes.\n\n\n",
       4012, "Line with counter size and data:2;1.00000000 ;2.00000000 ;"},
      {[&](int u) { return SkrivPrisfilKolonneoverskrift(u, "p.pri", 3, kDefault, sizes, 1); }, 1,
       " Linje med kolonneoverskrift.\n Tekst :;;1;2;\n", 4012, "Line with column header:;;1;2;"},
      {[&](int u) { return SkrivPrisfilDatalinje(u, "p.pri", 3, kDefault, sizes, counters, values); }, 1,
       " Linje med linjetellere og data.\n Tekst :1991;1;1.00000000;2.00000000\n", 4012,
       "Line with line counter and data:1991;1;1.00000000;2.00000000"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.file("p.pri");
    write_file(path, "old\n");
    const int unit = FREE_UNIT();
    ASSERT_EQ(opeseq(unit, path, "OLD", "READ"), 0);
    const SentMessages messages;
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.write(unit), c.status);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CLOSE_UNIT(unit), 0);
    EXPECT_NE(out.find(c.report), std::string::npos) << out;
    ASSERT_EQ(messages.all().size(), 1U) << c.message;
    EXPECT_EQ(messages.all()[0].code, c.code);
    EXPECT_EQ(messages.all()[0].texts[0], "p.pri");
    EXPECT_EQ(messages.all()[0].long_texts[0], c.message);
  }
}

// A series of two years, `scenarios` scenarios, two load periods and weeks
// 1..3; price = 1000 y + 100 s + 10 p + w + 0.125.
SkarvelPrisrekke series_of(std::int32_t scenarios) {
  SkarvelPrisrekke s;
  s.SERIE = false;
  s.NUKE = 52;
  s.NSIM = 2;
  s.NPENM = 2;
  s.NSCEN = scenarios;
  s.JSTART = 1;
  s.JSLUTT = 3;
  s.STARTAAR = 1991;
  s.HIST = {1991, 1992};
  s.NTIMEN = {84, 84};
  s.PSANN.assign(static_cast<std::size_t>(scenarios), 1.0F / static_cast<float>(scenarios));
  if (scenarios == 3) s.PSANN = {0.25F, 0.5F, 0.25F};
  s.Priser.allocate_bounds({1, 1, 1}, {2, 3, 2 * scenarios});
  for (int y = 1; y <= 2; ++y)
    for (int c = 1; c <= scenarios; ++c)
      for (int p = 1; p <= 2; ++p)
        for (int w = 1; w <= 3; ++w)
          s.Priser(p, w, (y - 1) * scenarios + c) = static_cast<float>(1000 * y + 100 * c + 10 * p + w) + 0.125F;
  return s;
}

void expect_same(const SkarvelPrisrekke& a, const SkarvelPrisrekke& b) {
  EXPECT_EQ(a.SERIE, b.SERIE);
  EXPECT_EQ(a.NUKE, b.NUKE);
  EXPECT_EQ(a.NSIM, b.NSIM);
  EXPECT_EQ(a.NPENM, b.NPENM);
  EXPECT_EQ(a.NSCEN, b.NSCEN);
  EXPECT_EQ(a.JSTART, b.JSTART);
  EXPECT_EQ(a.JSLUTT, b.JSLUTT);
  EXPECT_EQ(a.STARTAAR, b.STARTAAR);
  EXPECT_EQ(a.HIST, b.HIST);
  EXPECT_EQ(a.NTIMEN, b.NTIMEN);
  EXPECT_EQ(a.PSANN, b.PSANN);
  ASSERT_EQ(a.Priser.extents(), b.Priser.extents());
  for (std::int32_t p = 1; p <= a.NPENM; ++p)
    for (std::int32_t w = a.JSTART; w <= a.JSLUTT; ++w)
      for (std::int32_t k = 1; k <= a.NSIM * a.NSCEN; ++k)
        EXPECT_EQ(a.Priser(p, w, k), b.Priser(p, w, k)) << p << " " << w << " " << k;
}

TEST(AsciiPriceWriter, RoundTripWithBothDecimalSigns) {
  for (SeparatorPair pair : {kDefault, kComma}) {
    TempDir dir(true);
    const SkarvelPrisrekke s = series_of(3);
    Serieoverskrift head;
    // Twice, as the store does: the second call records the final counter count.
    LagSerieOverskrift("test", s, head);
    LagSerieOverskrift("test", s, head);
    ASSERT_EQ(write_ascii_price_file("s.pri", pair, head, s.Priser), kAsciiFilSkrevet);
    const Lines lines = lines_of_file("s.pri");
    // 4 head lines, 4 counter lines, the heading and 2 x 3 x 2 data lines.
    ASSERT_EQ(lines.size(), 4U + 4U + 1U + 12U);
    EXPECT_EQ(lines[0], std::string("';") + pair.decimal + "'");
    EXPECT_EQ(lines[8], ";;;1;2;3;");
    // Year outermost, then scenario, load period innermost.
    const std::string dec(1, pair.decimal);
    EXPECT_EQ(lines[9], "1991;1;1;1111" + dec + "12500;1112" + dec + "12500;1113" + dec + "12500");
    EXPECT_EQ(lines[10], "1991;2;1;1121" + dec + "12500;1122" + dec + "12500;1123" + dec + "12500");
    EXPECT_EQ(lines[11], "1991;1;2;1211" + dec + "12500;1212" + dec + "12500;1213" + dec + "12500");
    EXPECT_EQ(lines[20], "1992;2;3;2321" + dec + "12500;2322" + dec + "12500;2323" + dec + "12500");
    SkarvelPrisrekke back;
    ASSERT_EQ(LesAsciiPrisrekke("s.pri", back), kSerieLest) << read_file("s.pri");
    expect_same(back, s);
  }
}

TEST(AsciiPriceWriter, OneScenarioHasNoScenarioLineAndReadsAsOneScenario) {
  TempDir dir(true);
  const SkarvelPrisrekke s = series_of(1);
  Serieoverskrift head;
  // Twice, as the store does: the second call records the final counter count.
  LagSerieOverskrift("test", s, head);
  LagSerieOverskrift("test", s, head);
  ASSERT_EQ(write_ascii_price_file("one.pri", kComma, head, s.Priser), kAsciiFilSkrevet);
  const Lines lines = lines_of_file("one.pri");
  ASSERT_EQ(lines.size(), 4U + 3U + 1U + 4U);
  EXPECT_EQ(lines[7], ";;1;2;3;");
  EXPECT_EQ(lines[8], "1991;1;1111,12500;1112,12500;1113,12500");
  SkarvelPrisrekke back;
  back.PSANN = {1.0F};  // kept: the file holds no probabilities
  ASSERT_EQ(LesAsciiPrisrekke("one.pri", back), kSerieLest);
  expect_same(back, s);
}

TEST(AsciiPriceWriter, ReplacingAFileLeavesNoTemporaryAndAFailureKeepsTheOldFile) {
  TempDir dir(true);
  const SkarvelPrisrekke s = series_of(3);
  Serieoverskrift head;
  // Twice, as the store does: the second call records the final counter count.
  LagSerieOverskrift("test", s, head);
  LagSerieOverskrift("test", s, head);
  write_file("s.pri", "old contents\n");
  ASSERT_EQ(write_ascii_price_file("s.pri", kDefault, head, s.Priser), kAsciiFilSkrevet);
  EXPECT_NE(read_file("s.pri"), "old contents\n");
  const std::string good = read_file("s.pri");

  // A head that does not describe the table (four weeks for three): the
  // old file stays and no temporary file is left.
  Serieoverskrift wrong = head;
  wrong.Tellerstorrelse[0] = 4;
  SentMessages messages;
  testing::internal::CaptureStdout();
  EXPECT_EQ(write_ascii_price_file("s.pri", kDefault, wrong, s.Priser), kAsciiFilSkrivefeil);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(messages.all().size(), 1U);
  EXPECT_EQ(messages.all()[0].code, 4011);
  EXPECT_EQ(messages.all()[0].texts[0], "s.pri");
  EXPECT_NE(out.find(" KJ|RE FEIL, feil med skriving til fil.\n -------------------------------------\n"
                     " Feil med skriving til fil : s.pri\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(read_file("s.pri"), good);
  // Prices outside the table (a third year) are refused the same way.
  wrong = head;
  wrong.Tellerstorrelse[1] = 3;
  wrong.Tellerverdier(2, 3) = 1993.0F;
  testing::internal::CaptureStdout();
  EXPECT_EQ(write_ascii_price_file("s.pri", kDefault, wrong, s.Priser), kAsciiFilSkrivefeil);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_file("s.pri"), good);
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1U);

  // A folder that does not exist: nothing made, status for "not opened".
  testing::internal::CaptureStdout();
  EXPECT_EQ(write_ascii_price_file("nofolder/s.pri", kDefault, head, s.Priser), kAsciiFilIkkeAapnet);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_FALSE(std::filesystem::exists("nofolder"));
}

}  // namespace
}  // namespace vardolin::test
