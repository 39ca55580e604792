// Series object reader, the series log and the header copy.
#include "series/reader/series_reader.hpp"
#include "series_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace vardolin {
namespace {

using test::ArchiveFile;
using test::Attrs;
using test::epoch_seconds;
using test::series_attrs;
using test::stdout_of;

// Adds nothing to SeriesTest, whose constructor and destructor give each test reset layers and its
// own temporary working folder. Archive tests write with ArchiveFile and read back through
// LesSerieObjekt; the log tests depend on that folder, because the log has a fixed relative name.
class ReaderTest : public test::SeriesTest {};

TEST_F(ReaderTest, PointTxAverageIsTheOnlyAveragingText) {
  const struct {
    const char* text;
    // Expected AkkType: 2 for the exact text "average", 1 for other texts. Case matters, so
    // "Average" gives 1, while the trailing blank in "average " is ignored.
    int akk;
  } cases[] = {{"average", 2}, {"Average", 1}, {"instant", 1}, {"average ", 2}};
  {
    // The enclosing block is needed: it ends the ArchiveFile, whose destructor closes the archive
    // before LesSerieObjekt reads it.
    ArchiveFile f(file("a.h5"));
    int i = 0;
    for (const auto& c : cases)
      f.series("SERIES", "s" + std::to_string(i++), {1.0}, series_attrs("s", 123, 0, c.text, 604800));
  }
  int i = 0;
  // The object names s0, s1, ... are rebuilt from a counter starting at 0 again, so both loops
  // must walk the cases in the same order.
  for (const auto& c : cases) {
    Tidsserie s;
    ASSERT_EQ(LesSerieObjekt(file("a.h5"), "SERIES", "s" + std::to_string(i++), s), 0);
    EXPECT_EQ(s.AkkType, c.akk) << c.text;
  }
}

TEST_F(ReaderTest, HeaderDatesStepAndValues) {
  {
    ArchiveFile f(file("a.h5"));
    // 604800 seconds divided by 3600 is the TimeStep of 168 hours expected below.
    Attrs with_step = series_attrs("inflow", 123, epoch_seconds(1990, 3, 5, 6), "average", 604800, "Mm3", 17);
    // The time stamp carries a fraction of a second, which the reader must drop and not reject.
    // 23:00 on a leap day also shows that the date does not slip to 1 March.
    with_step.emplace_back("Last_updated_utc", std::to_string(epoch_seconds(2020, 2, 29, 23)) + ".75");
    f.series("HISTORICAL_SERIES", "weekly", {1.5, 2.5, 3.5}, with_step);
    // These three leave the step argument at its default of -1, so no step attribute is written
    // and the reader has to derive TimeStep from the type code: 123 gives 168, 124 gives 24 and
    // 125 gives 1.
    f.series("HISTORICAL_SERIES", "nostep", {1, 2}, series_attrs("nostep", 123, 0));
    f.series("HISTORICAL_SERIES", "daily", {1, 2}, series_attrs("daily", 124, 0));
    f.series("HISTORICAL_SERIES", "hourly", {1, 2}, series_attrs("hourly", 125, 0));
  }
  Tidsserie s;
  ASSERT_EQ(LesSerieObjekt(file("a.h5"), "HISTORICAL_SERIES", "weekly", s), 0);
  EXPECT_EQ(s.Navn, "inflow");
  EXPECT_EQ(s.Id, 17);
  EXPECT_EQ(s.Enhet, "Mm3");
  EXPECT_EQ(s.TypeFunk, 123);
  EXPECT_EQ(s.TimeStep, 168);
  EXPECT_EQ(s.AkkType, 2);
  EXPECT_EQ(s.StartAar, 1990);
  EXPECT_EQ(s.StartMnd, 3);
  EXPECT_EQ(s.StartDag, 5);
  EXPECT_EQ(s.StartTime, 7);  // 06:00-07:00 is hour 7 of the day
  EXPECT_EQ(s.OppdatertAar, 2020);
  EXPECT_EQ(s.OppdatertMnd, 2);
  EXPECT_EQ(s.OppdatertDag, 29);
  EXPECT_EQ(s.NSteg, 3);
  EXPECT_EQ(s.Val, (std::vector<double>{1.5, 2.5, 3.5}));

  const struct {
    const char* name;
    int step;
  } steps[] = {{"nostep", 168}, {"daily", 24}, {"hourly", 1}};
  for (const auto& c : steps) {
    Tidsserie t;  // a fresh object has TimeStep 1
    // 5 matches none of the expected steps, so a read that left the field untouched would fail
    // here; the fresh value 1 would hide that for the hourly series.
    t.TimeStep = 5;
    ASSERT_EQ(LesSerieObjekt(file("a.h5"), "HISTORICAL_SERIES", c.name, t), 0);
    EXPECT_EQ(t.TimeStep, c.step) << c.name;
  }
}

// The hour is the whole hours since midnight plus one, so it runs from 1 to 24. 23 * 3600 + 59
// seconds is 23:00:59 and gives hour 24 of the same day. The 1960 case has negative seconds and
// needs rounding down to the day; the 2038 case lies beyond a signed 32-bit count.
TEST_F(ReaderTest, SecondsSince1970BecomeDateAndHourOfTheDay) {
  const struct {
    std::int64_t seconds;
    int y, m, d, hour;
  } cases[] = {
      {0, 1970, 1, 1, 1},
      {23 * 3600 + 59, 1970, 1, 1, 24},
      {86400, 1970, 1, 2, 1},
      {epoch_seconds(1960, 1, 1), 1960, 1, 1, 1},
      {epoch_seconds(2000, 2, 29, 5), 2000, 2, 29, 6},
      {epoch_seconds(2038, 1, 19, 23), 2038, 1, 19, 24},
  };
  for (const auto& c : cases) {
    std::int32_t y = 0, m = 0, d = 0;
    EXPECT_EQ(SekunderTilDato(c.seconds, y, m, d), c.hour) << c.seconds;
    EXPECT_EQ(y, c.y) << c.seconds;
    EXPECT_EQ(m, c.m) << c.seconds;
    EXPECT_EQ(d, c.d) << c.seconds;
  }
}

TEST_F(ReaderTest, ChangePointAxisBecomesHoursFromTheFirstValue) {
  const std::int64_t start = epoch_seconds(2020, 1, 1);
  // The axis holds absolute seconds, while Steg holds hours counted from 1 at the first value:
  // offsets of 0, 24 and 100 hours become 1, 25 and 101.
  const std::vector<std::int64_t> axis = {start, start + 24 * 3600, start + 100 * 3600};
  {
    ArchiveFile f(file("a.h5"));
    // The empty group written here and the "/" read below both mean the root of the archive. The
    // step of 0 is written as an attribute and comes back as TimeStep 0.
    f.series("", "flex", {4, 5, 6}, series_attrs("flex", 121, start, "average", 0), &axis);
  }
  Tidsserie s;
  ASSERT_EQ(LesSerieObjekt(file("a.h5"), "/", "flex", s), 0);
  EXPECT_EQ(s.TypeFunk, 121);
  EXPECT_EQ(s.TimeStep, 0);
  EXPECT_EQ(s.Steg, (std::vector<std::int32_t>{1, 25, 101}));
  EXPECT_EQ(s.Val, (std::vector<double>{4, 5, 6}));
}

TEST_F(ReaderTest, TextsThatAreNotWholeNumbersFailTheRead) {
  const struct {
    const char* attribute;
    const char* value;
    // Expected status. Blanks around a number and a minus sign are accepted, and Last_updated_utc
    // may have a decimal point after its whole seconds; a point in the type code or an exponent in
    // the start time fails the read.
    int status;
  } cases[] = {
      {"TS_id", "12a", 1},
      {"TS_id", "", 1},
      {"TS_object_type", "123.0", 1},
      {"TS_time_axis_step_size", "week", 1},
      {"TS_start_time", "1.5e9", 1},
      {"Last_updated_utc", "abc.5", 1},
      {"Last_updated_utc", "1583020800.", 0},
      {"TS_id", " -4 ", 0},
  };
  {
    ArchiveFile f(file("a.h5"));
    int i = 0;
    for (const auto& c : cases) {
      Attrs attrs = series_attrs("s", 123, 0, "average", 604800);
      // Apart from Last_updated_utc, the attribute is already in attrs with a valid value, so the
      // expected failures depend on the later entry taking effect when a name is added twice.
      attrs.emplace_back(c.attribute, c.value);
      f.series("GROUP", "s" + std::to_string(i++), {1.0}, attrs);
    }
  }
  int i = 0;
  for (const auto& c : cases) {
    Tidsserie s;
    EXPECT_EQ(LesSerieObjekt(file("a.h5"), "GROUP", "s" + std::to_string(i++), s), c.status)
        << c.attribute << "=" << c.value;
  }
}

TEST_F(ReaderTest, MissingObjectOrFileIsStatusOne) {
  {
    ArchiveFile f(file("a.h5"));
    f.series("GROUP", "s", {1.0}, series_attrs("s", 123, 0));
  }
  Tidsserie s;
  EXPECT_EQ(LesSerieObjekt(file("a.h5"), "GROUP", "other", s), 1);
  EXPECT_EQ(LesSerieObjekt(file("a.h5"), "HGROUP", "s", s), 1);
  EXPECT_EQ(LesSerieObjekt(file("none.h5"), "GROUP", "s", s), 1);
  // A failed read must not leave an empty archive behind.
  EXPECT_FALSE(std::filesystem::exists(file("none.h5")));
}

TEST_F(ReaderTest, HeaderDifferencesGiveTheLastStatusAndNameAll) {
  Tidsserie a = test::make_series(kTypeDaily, kAkkMean, {1});
  Tidsserie b = a;
  b.Navn = "other";
  b.AkkType = kAkkSum;
  int status = 0;
  std::string difference;
  // Differences are examined in the order of the status numbers below. Each one overwrites status
  // and appends its text, so name (1) and AkkType (6) together give 6 with both texts.
  EXPECT_TRUE(SammenlignSerier(a, b, status, difference));
  EXPECT_EQ(status, 6);
  EXPECT_EQ(difference, " inflow vs other AkkType");

  const struct {
    // Applied to a new copy of the series in each turn, so exactly one field differs and the text
    // holds that difference alone.
    void (*change)(Tidsserie&);
    int status;
    const char* text;
  } cases[] = {
      {[](Tidsserie& t) { t.Navn = "x"; }, 1, " inflow vs x"},
      {[](Tidsserie& t) { t.Id = 3; }, 2, " ID"},
      {[](Tidsserie& t) { t.Enhet = "GWh"; }, 3, " dummy vs GWh"},
      {[](Tidsserie& t) { t.TimeStep = 1; }, 4, " TimeStep"},
      {[](Tidsserie& t) { t.TypeFunk = 125; }, 5, " TypeFunk"},
      {[](Tidsserie& t) { t.AkkType = 1; }, 6, " AkkType"},
  };
  for (const auto& c : cases) {
    Tidsserie changed = a;
    c.change(changed);
    int st = 0;
    std::string text;
    ASSERT_TRUE(SammenlignSerier(a, changed, st, text));
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(ReaderTest, LogWithoutReportFlagWritesNothing) {
  Tidsserie a = test::make_series(kTypeDaily, kAkkMean, {1});
  Tidsserie b = a;
  int status = 0;
  EXPECT_FALSE(LoggSeriefeil(false, status, "msg", &a, &b));  // no difference
  EXPECT_FALSE(LoggSeriefeil(true, status, "msg"));          // status 0 without series
  b.Id = 8;
  // With two series the comparison sets status itself, here from 0 to 2 for the Id. The return
  // value still reports the difference although the false flag suppresses console text and log
  // file.
  std::string out = stdout_of([&] { EXPECT_TRUE(LoggSeriefeil(false, status, "msg", &a, &b)); });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(out, "");
  EXPECT_FALSE(std::filesystem::exists("log_tSer.log"));
}

TEST_F(ReaderTest, LogIsOpenedOnceAndTakesOneLinePerError) {
  Tidsserie a = test::make_series(kTypeDaily, kAkkMean, {1});
  Tidsserie b = a;
  b.Enhet = "GWh";
  int status = 0;
  const std::string out = stdout_of([&] {
    // A log line is the message, the difference text and the status, joined by " / ". The
    // difference starts with its own blank, hence two blanks before "dummy"; the second call has
    // no series and leaves that part empty.
    EXPECT_TRUE(LoggSeriefeil(true, status, " No or wrong data for serie: x/2000 on F.h5", &a, &b));
    int read_failure = 1;
    EXPECT_TRUE(LoggSeriefeil(true, read_failure, " No serie: WC/s/2001 on S.h5"));
  });
  EXPECT_EQ(out, "\n See: log_tSer.log for errors in time serie handling\n\n");
  reset_series_log();  // closes the log
  EXPECT_EQ(test::read_file("log_tSer.log"),
            " Program will run with data from an other archive for following series.\n"
            "  No or wrong data for serie: x/2000 on F.h5 /  dummy vs GWh / 3\n"
            "  No serie: WC/s/2001 on S.h5 /  / 1\n");
}

TEST_F(ReaderTest, UnopenableLogIsReportedOnce) {
  std::filesystem::create_directory("log_tSer.log");  // a folder cannot be opened as the log
  int status = 1;
  const std::string out = stdout_of([&] {
    EXPECT_TRUE(LoggSeriefeil(true, status, "first"));
    EXPECT_TRUE(LoggSeriefeil(true, status, "second"));
  });
  EXPECT_EQ(out, " cannot open: log_tSer.log\n");
  // The unit stays 0 after the failed open, yet both calls return true: the caller learns of the
  // series error even when it cannot be logged.
  EXPECT_EQ(series_log_state().unit, 0);
}

TEST_F(ReaderTest, KopierTidsserieCopiesHeaderAndOnRequestTheValues) {
  Tidsserie source = test::make_series(kTypeFlexible, kAkkSum, {3, 4}, {1, 9});
  source.StartTime = 5;
  source.StartAar = 1999;
  source.OppdatertDag = 12;
  Tidsserie header;
  // The third argument limits the copy to the header, so the two values and steps of source must
  // not arrive; the call without it copies them too.
  KopierTidsserie(source, header, true);
  EXPECT_EQ(header.Navn, "inflow");
  EXPECT_EQ(header.StartAar, 1999);
  EXPECT_EQ(header.OppdatertDag, 12);
  EXPECT_EQ(header.TypeFunk, kTypeFlexible);
  EXPECT_EQ(header.StartTime, 0);  // never copied
  EXPECT_EQ(header.NSteg, 0);
  EXPECT_TRUE(header.Val.empty());
  Tidsserie full;
  KopierTidsserie(source, full);
  EXPECT_EQ(full.NSteg, 2);
  EXPECT_EQ(full.Steg, source.Steg);
  EXPECT_EQ(full.Val, source.Val);

  Prisavsnitt own = test::two_period_definition(100);
  Prisavsnitt theirs;
  Tidsserie periods = test::make_series(kTypePeriods, kAkkMean, {1, 2});
  periods.Prisavsn = &own;
  Tidsserie target;
  target.Prisavsn = &theirs;
  // The definition is copied into the object that target.Prisavsn already points to, even in a
  // header-only copy. That is why the checks look at theirs, which was empty before; hour 101 is
  // the first hour of period 2.
  KopierTidsserie(periods, target, true);
  EXPECT_EQ(theirs.NPENM, 2);
  EXPECT_EQ(theirs.NTIMEN(1), 100);
  EXPECT_EQ(theirs.hour_period(101), 2);
}

}  // namespace
}  // namespace vardolin
