// The parameter file "orvandel.CPAR": values, corrections, the standard
// simulation line, standard values and the standard file, and the limits of
// the fit's arrays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "inflow/parameters/inflow_parameters.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Compared byte for byte with the file the reader writes, so column widths and wording count as
// well as the values. It also serves as input in one test: the reader must take the leading
// numbers of each line and ignore the text behind them, although that text has digits and commas
// of its own.
constexpr const char* kStandardFile =
    "    3, Antall prinsipalkomponenter ( 1<=NPRBRUK<=NSER )\n"
    "    3,   2,   2, Antall diskrete verdier ( NRSTKOM(1:NPRBRUK) 2<=NRSTKOM(I) )\n"
    "    1, Antall sesonger. (1<=NSESONG<=NUKE) Foerste sesongstart og alle sesongslutter neste linje. "
    "Viss NSESONG = 1, kan neste linje ha verdiene 0,0. Negativ sesongslutt indikerer at parametermatrisa for "
    "den sesongen skal nullstillest.\n"
    "   0   0\n"
    "          0         0         1        -1 Aar som skal simuleres med funnet modell     , TILFELDIG START, "
    "Klipping negative tilsig?  AVSL MED -1\n";

// The start values are ones no test expects, so an output the reader leaves unset shows up as a
// failed comparison.
struct Read {
  int status = -99;
  int open_status = -99;
  std::int32_t nprbruk = -99;
  // The whole array, which has at least three elements and can be longer than NPRBRUK.
  std::vector<std::int32_t> nrstkom;
  std::int32_t nsesong = -99;
  std::vector<std::int32_t> slutt;       // 0..NSESONG
  std::vector<std::int32_t> nullsesong;  // 1..NSESONG
  Simuleringslinje sim{-9, -9, -9, -9};
  std::string out;
  std::string std_file;  // bytes of Std_orvandel.CPAR, empty when not written
};

// Reads `text` as orvandel.CPAR (no file when null) for NSER series and a
// 52-week year.
Read run(const char* text, std::int32_t nser) {
  // Declared first so that the directory outlives every read below; the results are copied into
  // the returned record before it is destroyed.
  test::TempDir dir(true);
  reset_files();
  if (text != nullptr) test::write_file("orvandel.CPAR", text);
  PArray<std::int32_t, 1> nrstkom;
  PArray<std::int32_t, 1> slutt;
  PArray<std::int32_t, 1> nullsesong;
  // Three elements even for one or two series, because the standard values fill three counts
  // whatever NSER is.
  nrstkom.allocate_bounds({1}, {std::max(nser, 3)});
  // Element 0 holds the start of the first season and elements 1 to 52 the season ends, at most
  // one per week.
  slutt.allocate_bounds({0}, {52});
  nullsesong.allocate_bounds({1}, {52});
  Read r;
  testing::internal::CaptureStdout();
  r.status = LesTilsigsparametre("orvandel.CPAR", "Std_orvandel.CPAR", nser, r.nprbruk, nrstkom, slutt, r.nsesong,
                                 nullsesong, r.sim, r.open_status);
  r.out = testing::internal::GetCapturedStdout();
  for (std::int32_t j = 1; j <= nrstkom.upper(1); ++j) r.nrstkom.push_back(nrstkom(j));
  // A refused file can leave NSESONG at 53, and without the limit the loops would index past the
  // arrays. If NSESONG were still -99, both loops would copy nothing.
  for (std::int32_t k = 0; k <= std::min(r.nsesong, 52); ++k) r.slutt.push_back(slutt(k));
  for (std::int32_t k = 1; k <= std::min(r.nsesong, 52); ++k) r.nullsesong.push_back(nullsesong(k));
  r.std_file = test::read_file("Std_orvandel.CPAR");
  // The standard file is written by way of this temporary name, which must be gone after every
  // run, whether or not a standard file was made.
  EXPECT_FALSE(std::filesystem::exists("Std_orvandel.CPAR.tmp"));
  EXPECT_EQ(FREE_UNIT(), 101) << "every unit must be closed";
  return r;
}

TEST(InflowParameters, FilesThatAreRead) {
  struct Case {
    const char* name;
    const char* text;
    std::int32_t nser;
    std::int32_t nprbruk;
    std::vector<std::int32_t> counts;  // NRSTKOM(1..NPRBRUK)
    std::vector<std::int32_t> slutt;
    // -1 marks a season whose end was negative in the file, 0 any other. The ends "1, -26, 52"
    // give the limits 1, 26, 52 and the marks -1, 0: the sign moves to the mark and the limit
    // becomes positive.
    std::vector<std::int32_t> nullsesong;
    Simuleringslinje sim;
    bool standard_line;  // the step-6 messages
  };
  const std::vector<Case> cases = {
      {"full file with comments",
       "2  komponenter\n3, 2  verdier\n2 sesonger\n1, -26, 52 grenser\n5, 7, 0, -1 sim\n",
       2,
       2,
       {3, 2},
       {1, 26, 52},
       {-1, 0},
       {5, 7, 0, -1},
       false},
      {"four lines", "2\n3 2\n2\n1, -26, 52\n", 2, 2, {3, 2}, {1, 26, 52}, {-1, 0}, {0, 0, 1, -1}, true},
      {"end mark not -1", "1\n4\n1\n0 0\n5, 0, 1, 0\n", 2, 1, {4}, {0, 0}, {0}, {0, 0, 1, -1}, true},
      {"no components: line 2 passed over",
       "0\n7 7 7\n1\n0 0\n0 0 1 -1\n",
       2,
       0,
       {},
       {0, 0},
       {0},
       {0, 0, 1, -1},
       false},
      {"counts over two lines", "3\n3\n2 2\n1\n1 52\n0 0 1 -1\n", 3, 3, {3, 2, 2}, {1, 52}, {0}, {0, 0, 1, -1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = run(c.text, c.nser);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.open_status, 0);
    EXPECT_EQ(r.nprbruk, c.nprbruk);
    // Only the first NPRBRUK counts are compared, since the rest of the array is not given by the
    // file. With no components both sides are empty.
    EXPECT_EQ(std::vector<std::int32_t>(r.nrstkom.begin(), r.nrstkom.begin() + c.nprbruk), c.counts);
    EXPECT_EQ(r.slutt, c.slutt);
    EXPECT_EQ(r.nullsesong, c.nullsesong);
    EXPECT_EQ(r.sim, c.sim);
    EXPECT_EQ(r.std_file, "") << "no standard file";
    if (c.standard_line) {
      EXPECT_THAT(r.out, HasSubstr(" MANGLER LINJE 5 I FIL ORVANDEL.CPAR. (NY VERSJON)\n"
                                   " SATT STANDARDPARAMETRE  0 0 1 -1\n"));
    } else {
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST(InflowParameters, OutOfRangeCountsAreCorrected) {
  // NPRBRUK above NSER becomes min(NSER, 3).
  Read r = run("3\n3 2\n1\n0 0\n0 0 1 -1\n", 2);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.nprbruk, 2);
  EXPECT_EQ(r.out, "\n Feil parameterverdi, antall prinsipalkomponenter\n settes lik (NPRBRUK)    2\n\n\n");
  // A count below 2 becomes 2.
  r = run("2\n1 3\n1\n0 0\n0 0 1 -1\n", 2);
  EXPECT_EQ(r.nrstkom[0], 2);
  EXPECT_EQ(r.nrstkom[1], 3);
  EXPECT_EQ(r.out, "\n Feil parameterverdi, antall diskrete verdier\n settes lik (NRSTKOM(I))    2\n\n\n");
  // No season becomes one season.
  r = run("1\n2\n0\n0 0\n0 0 1 -1\n", 2);
  EXPECT_EQ(r.nsesong, 1);
  EXPECT_EQ(r.out, "\n Feil antall sesonger, 1 sesong brukt\n");
}

TEST(InflowParameters, MissingFileGivesStandardValuesAndTheStandardFile) {
  const Read r = run(nullptr, 2);
  EXPECT_EQ(r.status, 0);
  // A missing file shows only in the open status; the call itself succeeds with standard values.
  EXPECT_NE(r.open_status, 0);
  EXPECT_EQ(r.nprbruk, 2);  // 3, then limited by NSER
  EXPECT_EQ(r.nrstkom, (std::vector<std::int32_t>{3, 2, 2}));
  EXPECT_EQ(r.nsesong, 1);
  EXPECT_EQ(r.slutt, (std::vector<std::int32_t>{0, 0}));
  EXPECT_EQ(r.sim, (Simuleringslinje{0, 0, 1, -1}));
  EXPECT_EQ(r.out, "\n Ingen parameterfil\n Standardverdi settes\n");
  // The file keeps the general standard of 3 components, although NPRBRUK was limited to 2 for
  // this run.
  EXPECT_EQ(r.std_file, kStandardFile);
}

// Calls the reader directly, because run() starts in a fresh directory and requires that no
// temporary name remains, while these cases need something in place beforehand.
TEST(InflowParameters, StandardFileReplacesAnOldOneOrReportsItsFailure) {
  std::int32_t nprbruk = 0, nsesong = 0;
  PArray<std::int32_t, 1> nrstkom, slutt, nullsesong;
  nrstkom.allocate_bounds({1}, {3});
  slutt.allocate_bounds({0}, {52});
  nullsesong.allocate_bounds({1}, {52});
  Simuleringslinje sim{};
  int open_status = 0;
  {
    // A longer old standard file is replaced as a whole.
    test::TempDir dir(true);
    reset_files();
    // Longer than the standard text, so writing over it without truncation would leave a tail of
    // x's.
    test::write_file("Std_orvandel.CPAR", std::string(2000, 'x') + "\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(LesTilsigsparametre("orvandel.CPAR", "Std_orvandel.CPAR", 3, nprbruk, nrstkom, slutt, nsesong, nullsesong,
                                  sim, open_status),
              0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(test::read_file("Std_orvandel.CPAR"), kStandardFile);
  }
  {
    // The temporary name cannot be opened: the message, standard values.
    test::TempDir dir(true);
    reset_files();
    // A directory by that name makes opening it as a file fail.
    std::filesystem::create_directory("Std_orvandel.CPAR.tmp");
    testing::internal::CaptureStdout();
    EXPECT_EQ(LesTilsigsparametre("orvandel.CPAR", "Std_orvandel.CPAR", 3, nprbruk, nrstkom, slutt, nsesong, nullsesong,
                                  sim, open_status),
              0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr(" Feil ved skriving til Std_data-rimvold.CPAR\n"));
    EXPECT_EQ(nprbruk, 3);
    EXPECT_EQ(nsesong, 1);
    EXPECT_EQ(sim, (Simuleringslinje{0, 0, 1, -1}));
    EXPECT_FALSE(std::filesystem::exists("Std_orvandel.CPAR"));
    EXPECT_EQ(FREE_UNIT(), 101);
  }
}

TEST(InflowParameters, StandardFileReadsBackUnchanged) {
  // Five series, so that the 3 components are not cut and the file's own values come through.
  const Read r = run(kStandardFile, 5);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.nprbruk, 3);
  EXPECT_EQ(r.nrstkom[0], 3);
  EXPECT_EQ(r.nrstkom[1], 2);
  EXPECT_EQ(r.nrstkom[2], 2);
  EXPECT_EQ(r.slutt, (std::vector<std::int32_t>{0, 0}));
  EXPECT_EQ(r.sim, (Simuleringslinje{0, 0, 1, -1}));
  EXPECT_EQ(r.out, "");
}

TEST(InflowParameters, FaultyFileGivesStandardValuesAndKeepsTheMarkOfANegativeSeason) {
  // The simulation line cannot be read: everything takes its standard value,
  // but the mark of the negative first season end stays.
  const Read r = run("2\n3 2\n2\n1, -26, 52\nfem 0 1 -1\n", 2);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.nprbruk, 2);
  EXPECT_EQ(r.nsesong, 1);
  EXPECT_EQ(r.slutt, (std::vector<std::int32_t>{0, 0}));
  EXPECT_EQ(r.nullsesong, (std::vector<std::int32_t>{-1}));
  EXPECT_EQ(r.sim, (Simuleringslinje{0, 0, 1, -1}));
  EXPECT_THAT(r.out, HasSubstr(" KJ\\RE  FEIL, Feil i parameterfil\n Standardverdi settes\n"
                               " Fila skal ha f|lgende format:\n"));
  EXPECT_THAT(r.out, HasSubstr("\n              klippe enkelte negative, sluttsignal(-1)\n"
                               " orvandel.CPAR: line 5: bad integer 'fem'\n"));
  EXPECT_EQ(r.std_file, kStandardFile);
}

TEST(InflowParameters, CountsBeyondTheFitArraysAreRefused) {
  struct Case {
    const char* name;
    const char* text;
    std::int32_t nser;
    int status;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"4 components of 10 values", "4\n10 10 10 10\n1\n0 0\n0 0 1 -1\n", 4, 1, "produktet av antall diskrete"},
      {"31 values for one component", "1\n31\n1\n0 0\n0 0 1 -1\n", 2, 1, "Max er    30"},
      {"exactly 1500 alternatives", "3\n15 10 10\n1\n0 0\n0 0 1 -1\n", 3, 0, nullptr},
      {"exactly 30 values", "1\n30\n1\n0 0\n0 0 1 -1\n", 1, 0, nullptr},
      {"more seasons than weeks", "1\n2\n53\n0 1\n", 2, 1, " Antall sesonger litt i overkant :    53\n Max er :    52"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = run(c.text, c.nser);
    EXPECT_EQ(r.status, c.status);
    if (c.message != nullptr) {
      EXPECT_THAT(r.out, HasSubstr(c.message));
    }
    // A refusal writes no standard file, unlike a missing or unreadable parameter file.
    EXPECT_EQ(r.std_file, "");
  }
}

}  // namespace
}  // namespace vardolin
