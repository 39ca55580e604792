// Tests of the price-model file: PRISMOD texts in the layout the price
// series tool writes, the name check, the head, hours and period checks with
// their messages, the full read (one point, weeks out of order, a truncated
// file), the extension of a series and the table transposition.
#include "price/model/price_model.hpp"
#include "config/message/message.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"
#include "util/format/format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

struct ModelSpec {
  std::string series = "DEMO.pri";
  int points = 3;
  int npenm = 2;
  std::vector<int> hours{56, 112};
  int nscentot = 2;
  int start_year = 1931;
  int jstart = 1, jslutt = 3;
};

// Price of point l in week w, and the probability from l to m.
double point_price(int l, int w) { return 10.0 * l + w + 0.125; }
double transition(int l, int m, int points) { return m == l ? 0.5 : 0.5 / (points - 1); }

// A PRISMOD text: I3 counts, the quoted name, the stamp, the dimensions, the
// hours, then per week the point line (I4 and F11.5, 30 a line), a blank
// line, the FROM/TO heading, the rows (F9.5, 30 a line) and a blank line;
// last the point line of week JSLUTT + 1.
std::string prismod(const ModelSpec& s) {
  std::string t = format_i(s.points, 3) + "," + format_i(0, 3) + ",'" + s.series + "'\n";
  t += "  '20240101 120000.000     '\n";
  t += format_i(s.jslutt - s.jstart + 1, 6) + format_i(s.npenm, 6) + format_i(s.nscentot, 6) +
       format_i(s.start_year, 6) + format_i(s.jstart, 6) + format_i(s.jslutt, 6) + "\n";
  for (int h : s.hours) t += format_i(h, 6);
  t += "\n\n";
  auto point_line = [&](int w) {
    std::string line = "  " + format_i(w, 4);
    for (int l = 1; l <= s.points; ++l) {
      line += format_f(point_price(l, w), 11, 5);
      if (l % 30 == 0 && l < s.points) line += "\n";
    }
    return line + "\n";
  };
  for (int w = s.jstart; w <= s.jslutt; ++w) {
    t += point_line(w);
    t += "\n";
    t += "FROM " + format_i(w, 4) + " TO " + format_i(w + 1, 4) + "\n";
    for (int l = 1; l <= s.points; ++l) {
      for (int m = 1; m <= s.points; ++m) {
        t += format_f(transition(l, m, s.points), 9, 5);
        if (m % 30 == 0 && m < s.points) t += "\n";
      }
      t += "\n";
    }
    t += "\n";
  }
  t += point_line(s.jslutt + 1);
  return t;
}

// A series matching the default model spec.
PrisRekke series_for(const ModelSpec& s) {
  PrisRekke r;
  r.NSIM = s.nscentot;
  r.NSCEN = 1;
  r.NPENM = s.npenm;
  r.JSTART = s.jstart;
  r.JSLUTT = s.jslutt;
  r.STARTAAR = s.start_year;
  r.Serienavn = s.series;
  r.Ntimen.allocate_extents({s.npenm});
  for (int k = 1; k <= s.npenm; ++k) r.Ntimen(k) = s.hours[static_cast<std::size_t>(k - 1)];
  return r;
}

TEST(PriceModel, NameCheck) {
  TempDir dir(true);
  struct Case {
    const char* series;   // the data set's series name
    const char* in_file;  // the name the model was made for
    const char* file;     // the model file that is read
    int status;
  };
  const std::vector<Case> cases{
      {"A.pri", "a.csv", "A.PRISMOD", 0},
      {"A", "B", "A.PRISMOD", 1},
      {"A", "a", "A.PRISMOD", 0},
      {"sys_price", "SYS_PRICE", "sys_price.PRISMOD", 0},
      {"AB.pri", "A.pri", "AB.PRISMOD", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.series) + " / " + c.in_file);
    ModelSpec spec;
    spec.series = c.in_file;
    write_file(c.file, prismod(spec));
    Prismodell m;
    int status = -1;
    const std::string out = stdout_of([&] { status = LesPrismodellHode(c.series, m, true); });
    EXPECT_EQ(status, c.status) << out;
    EXPECT_EQ(m.Filnavn, c.file);
    if (c.status == 1) {
      EXPECT_NE(out.find("   Prismodellen er ikke generert for riktig prisrekkefil.\n"
                         "   Prisrekkefil i bruk    : " +
                         std::string(c.series) + "\n   Prismodell generert for: " + c.in_file + "\n"),
                std::string::npos)
          << out;
    } else {
      EXPECT_EQ(m.NPUNKT, 3);
      EXPECT_EQ(m.Avsnittstimer(2), 112);
    }
  }
}

TEST(PriceModel, ChecksAgainstSeriesAndDataSet) {
  TempDir dir(true);
  ModelSpec spec;
  write_file("DEMO.PRISMOD", prismod(spec));
  struct Case {
    const char* what;
    void (*change)(PrisRekke&);
    int first_week, last_week, data_set_periods;
    std::vector<std::string> console;
  };
  const std::vector<Case> cases{
      {"all agree", [](PrisRekke&) {}, 1, 3, 2, {}},
      {"start year differs", [](PrisRekke& r) { r.STARTAAR = 1930; }, 1, 3, 2,
       {"   Ikke overensstemmelse mellom data i prisrekke og i prismodell."}},
      {"scenarios differ", [](PrisRekke& r) { r.NSCEN = 2; }, 1, 3, 2,
       {"   Ikke overensstemmelse mellom data i prisrekke og i prismodell."}},
      {"hours of period 2 differ", [](PrisRekke& r) { r.Ntimen(2) = 111; }, 1, 3, 2,
       {"   Ikke overenstemmelse mht antall timer i hvert"}},
      {"series starts late and periods differ from the data set", [](PrisRekke&) {}, 0, 3, 3,
       {"   Prisrekken dekker ikke simuleringsperioden.",
        "   Prismodellfil:    1 -    3   DEMO.pri" + std::string(52, ' '),
        "   Enmd-fil:      0 -    3",
        "   Prisrekken og datasett har forskjellig antall prisavsnitt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv id("ID", "USED");
    Meldingspost on;
    on.program_name = "vardolin";
    on.program_type = "TEST";
    on.code = 1000;
    SkrivMelding(on);
    PrisRekke series = series_for(spec);
    c.change(series);
    Prismodell m;
    int status = -1;
    const std::string out =
        stdout_of([&] { status = KontrollerPrismodell(c.first_week, c.last_week, c.data_set_periods, "DEMO.pri", m, series); });
    Meldingspost off = on;
    off.code = 2000;
    SkrivMelding(off);
    const std::string messages = read_file("Message_vardolin.TEST");
    reset_message_system();
    std::filesystem::remove("Message_vardolin.TEST");
    EXPECT_EQ(status, c.console.empty() ? 0 : 1) << out;
    for (const std::string& line : c.console) EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\n" << out;
    // Series hours: the model's array after success, the series' own after a failure.
    ASSERT_TRUE(series.Ntimen.has_storage());
    EXPECT_EQ(m.Avsnittstimer.has_storage(), status != 0);
    if (std::string(c.what) == "hours of period 2 differ") {
      EXPECT_NE(messages.find("4120 ERROR"), std::string::npos) << messages;
      EXPECT_NE(messages.find("111"), std::string::npos) << messages;
      EXPECT_NE(messages.find("112"), std::string::npos) << messages;
    }
    if (c.data_set_periods == 3) {
      EXPECT_NE(messages.find("Price series does not cover simulation period"), std::string::npos) << messages;
      EXPECT_NE(messages.find("Price series and data set have different number of load periods"), std::string::npos);
    }
  }
}

TEST(PriceModel, FullRead) {
  TempDir dir(true);
  struct Case {
    const char* what;
    ModelSpec spec;
    std::string text;  // empty: the written layout of spec
    int status;
    int weeks_stored;  // weeks whose prices were read before a failure
  };
  ModelSpec one;
  one.points = 1;
  ModelSpec many;
  many.points = 33;  // rows continue on a second line
  ModelSpec base;
  const std::string good = prismod(base);
  std::string out_of_order = good;
  out_of_order.replace(out_of_order.find("\n     2 ") + 1, 7, "     3 ");
  std::string npenm0 = good;
  npenm0.replace(npenm0.find("     2     2  1931"), 18, "     0     2  1931");
  const std::vector<Case> cases{
      {"three points", base, good, 0, 3},
      {"one point", one, "", 0, 3},
      {"33 points", many, "", 0, 3},
      {"week 3 where 2 belongs", base, out_of_order, 1, 1},
      {"NPENM 0", base, npenm0, 1, 0},
      {"no points", base, "  0," + good.substr(4), 1, 0},
      {"ends inside the last transition rows", base, good.substr(0, good.rfind("FROM") + 40), 1, 3},
      {"ends after the head", base, good.substr(0, good.find("     1 ")), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("DEMO.PRISMOD", c.text.empty() ? prismod(c.spec) : c.text);
    Prismodell m;
    m.Prisrekkenavn = "DEMO.pri";
    int status = -1;
    const std::string out = stdout_of([&] { status = LesPrismodell(m, false); });
    EXPECT_EQ(status, c.status) << out;
    if (c.status != 0) {
      EXPECT_NE(out.find("   Feil ved lesing fra prismodellfilen DEMO.PRISMOD\n"), std::string::npos) << out;
    }
    const int P = c.spec.points;
    for (int w = 1; w <= c.weeks_stored; ++w)
      EXPECT_DOUBLE_EQ(m.Punktpris(P, w), point_price(P, w)) << w;
    if (c.status == 0) {
      EXPECT_EQ(m.Overgang.extent(1), P);
      EXPECT_EQ(m.Overgang.extent(3), 3);
      EXPECT_DOUBLE_EQ(m.Overgang(1, 1, 3), 0.5);
      // The diagonal of the last row: on the row's second line with 33 points.
      EXPECT_DOUBLE_EQ(m.Overgang(P, P, 2), 0.5);
      if (P == 3) {
        EXPECT_DOUBLE_EQ(m.Overgang(3, 1, 2), 0.25);
      }
    }
  }
  // With the skip flag the transitions are passed over.
  write_file("DEMO.PRISMOD", good);
  Prismodell m;
  m.Prisrekkenavn = "DEMO.pri";
  ASSERT_EQ(LesPrismodell(m, true), 0);
  EXPECT_FALSE(m.Overgang.has_storage());
  EXPECT_DOUBLE_EQ(m.Punktpris(2, 3), point_price(2, 3));
  // No file: the open failure.
  std::filesystem::remove("DEMO.PRISMOD");
  int status = 0;
  const std::string out = stdout_of([&] { status = LesPrismodell(m, false); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("   Feil ved }pning av prismodellfilen:\n DEMO.PRISMOD"), std::string::npos) << out;
}

// A series name longer than a short string holds: the reader's name is its
// own field, which the open replaces while it still builds the file name.
TEST(PriceModel, LongSeriesNameReadsTheModelOfThatName) {
  TempDir dir(true);
  ModelSpec spec;
  spec.series = "REFERANSE_SERIE_MED_LANGT_NAVN.pri";
  write_file("REFERANSE_SERIE_MED_LANGT_NAVN.PRISMOD", prismod(spec));
  Prismodell m;
  m.Prisrekkenavn = spec.series;
  int status = -1;
  const std::string out = stdout_of([&] { status = LesPrismodell(m, false); });
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(m.Filnavn, "REFERANSE_SERIE_MED_LANGT_NAVN.PRISMOD");
  EXPECT_EQ(m.Prisrekkenavn, spec.series);
  EXPECT_DOUBLE_EQ(m.Punktpris(2, 3), point_price(2, 3));
}

TEST(PriceModel, ExtendSeries) {
  PrisRekke r;
  r.NSIM = 1;
  r.NSCEN = 1;
  r.NPENM = 2;
  r.JSTART = 1;
  r.JSLUTT = 104;
  r.Val.allocate_extents({2, 104, 1, 1});
  for (int w = 1; w <= 104; ++w)
    for (int k = 1; k <= 2; ++k) r.Val(k, w, 1, 1) = static_cast<float>(100 * w + k);
  ASSERT_EQ(UtvidPrisrekke(r, 130), 0);
  EXPECT_EQ(r.JSLUTT, 130);
  for (int w = 105; w <= 130; ++w) EXPECT_EQ(r.Val(2, w, 1, 1), static_cast<float>(100 * (w - 52) + 2)) << w;
  EXPECT_EQ(r.Val(1, 104, 1, 1), 10401.0F);
  EXPECT_EQ(UtvidPrisrekke(r, 120), 1);  // shorter: refused
  PrisRekke shortr;
  shortr.NSIM = shortr.NSCEN = 1;
  shortr.NPENM = 1;
  shortr.JSTART = 1;
  shortr.JSLUTT = 40;
  shortr.Val.allocate_extents({1, 40, 1, 1});
  EXPECT_EQ(UtvidPrisrekke(shortr, 60), 1);  // week 41 would need week -11
  EXPECT_EQ(shortr.JSLUTT, 40);
}

TEST(PriceModel, Transpose) {
  std::vector<std::uint32_t> source(15), target(15, 0);
  for (int k = 1; k <= 5; ++k)
    for (int i = 1; i <= 3; ++i) source[static_cast<std::size_t>(i - 1 + (k - 1) * 3)] = std::bit_cast<std::uint32_t>(static_cast<float>(10 * i + k));
  TransponerTabell(3, 5, source, target);
  for (int k = 1; k <= 5; ++k)
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(std::bit_cast<float>(target[static_cast<std::size_t>(k - 1 + (i - 1) * 5)]), static_cast<float>(10 * i + k));
  std::vector<std::uint32_t> untouched(15, 7);
  TransponerTabell(0, 5, source, untouched);
  EXPECT_EQ(untouched, std::vector<std::uint32_t>(15, 7));
  EXPECT_TRUE(PrismodellBryter());
}

}  // namespace
}  // namespace vardolin::test
