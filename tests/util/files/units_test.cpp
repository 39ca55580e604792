// Units: opening with the retry rule, the unit table, sequential rewrite,
// direct-access record layout and block transfers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/trace/message_record.hpp"

namespace vardolin {
namespace {

// Drives the unit table through its calls: a file is opened on a unit number, read or written
// there by line, record or block, closed, and its bytes then compared on disk. The table outlives
// a single test, so reset_files() runs before and after each one. Refusals that are hard to bring
// about are supplied by an open-attempt hook, and the resulting message is caught by a replaced
// message writer. Both are global, as are the variables their functions fill, so a test must set
// them up before it opens anything.
class Units : public ::testing::Test {
 protected:
  void SetUp() override { reset_files(); }
  void TearDown() override { reset_files(); }
  // A member of the fixture, so it is destroyed after TearDown: reset_files() still finds the
  // folder in place.
  test::TempDir dir{true};
};

// Builds the string one byte at a time, which keeps zero bytes that a C string would end at; 0xFF
// becomes the byte FF whether char is signed or not.
std::string bytes_of(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s.push_back(static_cast<char>(c));
  return s;
}

TEST_F(Units, DirectRecordsRoundUpToFourBytes) {
  int len = -10;
  ASSERT_EQ(opedir_rw(120, "blocks.dat", "UNKNOWN", len), 0);
  EXPECT_EQ(len, 10);  // made positive in the caller's variable
  EXPECT_EQ(UNIT_RECL_TABLE(120), 10);
  // 22 bytes from record 2: records 2 and 3 carry 10 bytes, record 4 the
  // remaining 2; each record occupies 12 bytes of the file.
  ASSERT_EQ(WDIR_TEXT(120, "abcdefghijKLMNOPQRSTuv", 2, 22), 0);
  ASSERT_EQ(CLOSE_UNIT(120), 0);
  EXPECT_EQ(UNIT_RECL_TABLE(120), 0);
  const std::string zero2 = bytes_of({0, 0});
  // Record 1 was never written and reads as 12 zeros. The last record is padded in full, 2 bytes
  // of text and 10 zeros, so the file has 4 * 12 = 48 bytes.
  const std::string expected = std::string(12, '\0') + "abcdefghij" + zero2 + "KLMNOPQRST" + zero2 + "uv" +
                               std::string(10, '\0');
  EXPECT_EQ(test::read_file(dir.file("blocks.dat")), expected);
}

TEST_F(Units, RecordLengthBeyondFourBytesIsRefused) {
  // length_after and table show what an open leaves behind: a refused one changes neither the
  // caller's length, not even its sign, nor the table.
  struct Case {
    int length;
    int status;
    int length_after;
    int table;
  };
  // 2147483644 is the largest multiple of four that an int holds; 2147483645 would round up to
  // 2147483648. The smallest int is refused too, since it has no positive counterpart.
  const Case cases[] = {
      {2147483647, kIoRecordOverflow, 2147483647, 0},  // rounded up it needs 2^31 bytes
      {-2147483647 - 1, kIoRecordOverflow, -2147483647 - 1, 0},
      {2147483645, kIoRecordOverflow, 2147483645, 0},
      {2147483644, 0, 2147483644, 2147483644},
      {-2147483644, 0, 2147483644, 2147483644},
  };
  for (const Case& c : cases) {
    int len = c.length;
    EXPECT_EQ(opedir_rw(141, "huge.dat", "UNKNOWN", len), c.status) << c.length;
    EXPECT_EQ(len, c.length_after) << c.length;
    EXPECT_EQ(UNIT_RECL_TABLE(141), c.table) << c.length;
    EXPECT_EQ(unit_is_open(141), c.status == 0) << c.length;
    // CLOSE_UNIT returns 0 for a unit whose open was refused as well, so both kinds of case can
    // end here.
    ASSERT_EQ(CLOSE_UNIT(141), 0);
  }
}

TEST_F(Units, BlockReadSplitsIntoRecords) {
  std::string content;
  // Byte i has the value i, so a value read back tells its offset: record 5 of length 8 starts at
  // 4 * 8 = 32.
  for (int i = 0; i < 64; ++i) content.push_back(static_cast<char>(i));
  test::write_file(dir.file("in.dat"), content);
  int len = 8;
  ASSERT_EQ(opedir(121, "in.dat", "OLD", "READ", len), 0);
  // Record length 8, first record 5, 20 bytes: records 5, 6 and 7.
  std::vector<std::uint8_t> got(20, 0xFF);
  ASSERT_EQ(RDIR_NUM(121, std::span<std::uint8_t>(got), 5, 20), 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], 32 + i);
  // Record 9 lies beyond the end of the file.
  std::vector<std::uint8_t> past(16, 0);
  // The 64 bytes make 8 records. 16 bytes from record 8 need records 8 and 9, so the transfer
  // fails although its first half exists.
  EXPECT_EQ(RDIR_NUM(121, std::span<std::uint8_t>(past), 8, 16), kIoNoRecord);
  // A read-only unit refuses writes.
  EXPECT_EQ(WDIR_NUM(121, std::span<const std::uint8_t>(got), 1, 4), kIoReadOnly);
}

TEST_F(Units, NumbersAndLogicalsRoundTrip) {
  int len = 16;
  ASSERT_EQ(opedir_rw(122, "num.dat", "REPLACE", len), 0);
  // The integers 3 and 2 come back unchanged; it is from_logical that gives them a truth value, 3
  // (binary 11) being true and 2 (binary 10) false.
  const std::vector<std::int32_t> flags = {to_logical(true), to_logical(false), 3, 2};
  const std::vector<double> values = {1.5, -2.25};
  // The last argument counts bytes, not elements: four 32-bit flags or two doubles fill one record
  // of 16.
  ASSERT_EQ(WDIR_NUM(122, std::span<const std::int32_t>(flags), 1, 16), 0);
  ASSERT_EQ(WDIR_NUM(122, std::span<const double>(values), 2, 16), 0);
  std::vector<std::int32_t> flags_back(4, 7);
  std::vector<double> values_back(2, 0.0);
  ASSERT_EQ(RDIR_NUM(122, std::span<std::int32_t>(flags_back), 1, 16), 0);
  ASSERT_EQ(RDIR_NUM(122, std::span<double>(values_back), 2, 16), 0);
  EXPECT_EQ(flags_back, flags);
  EXPECT_EQ(values_back, values);
  const std::vector<bool> read_as = {from_logical(flags_back[0]), from_logical(flags_back[1]),
                                     from_logical(flags_back[2]), from_logical(flags_back[3])};
  EXPECT_EQ(read_as, (std::vector<bool>{true, false, true, false}));  // lowest bit
  // Fixes the stored form of true: -1, with all 32 bits set, and not 1.
  EXPECT_EQ(test::read_file(dir.file("num.dat")).substr(0, 4), bytes_of({0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(Units, SingleRecordsCheckLengthAndEnd) {
  int len = 6;
  ASSERT_EQ(opedir_rw(123, "rec.dat", "UNKNOWN", len), 0);
  // 6 bytes occupy 8 in the file; a record transfer holds at most those 8.
  EXPECT_EQ(write_record_text(123, 3, "abcdefghi", 9), kIoRecordOverflow);
  std::string text;
  // The refused write to record 3 must not have lengthened the file, so even record 1 is beyond
  // its end.
  EXPECT_EQ(read_record_text(123, 1, text, 6), kIoNoRecord);
  ASSERT_EQ(write_record_text(123, 2, "hello!", 6), 0);
  ASSERT_EQ(read_record_text(123, 2, text, 6), 0);
  EXPECT_EQ(text, "hello!");
  // Record 2 is now the last one; nothing of the refused record 3 may turn up behind it.
  EXPECT_EQ(read_record_text(123, 3, text, 6), kIoNoRecord);
}

TEST_F(Units, BlockTransferWithoutRecordLength) {
  std::vector<std::int32_t> data(4, 0);
  // Neither unit has been opened, so there is no record length to place a block by. The report
  // goes to standard output, and the capture must start before the calls.
  testing::internal::CaptureStdout();
  EXPECT_EQ(RDIR_NUM(77, std::span<std::int32_t>(data), 3, 16), kIoNoRecl);
  EXPECT_EQ(WDIR_TEXT(600, "x", 1, 1), kIoNoRecl);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" =====> Fra rutine RDIRFI <=====\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" Filunit.................:    77\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" Blokk nr................:     3\n"), std::string::npos) << out;
  // The comparison is byte for byte: the } belongs to the message and must not be changed to
  // another letter.
  EXPECT_NE(out.find(" Blokklengde.............:    16\n Filen er ikke }pnet.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("WDIRFC"), std::string::npos);
}

TEST_F(Units, SameFileOnASecondUnitClosesTheFirst) {
  ASSERT_EQ(opeseq_rw(120, "shared.txt", "UNKNOWN"), 0);
  ASSERT_EQ(write_line(120, "first"), 0);
  ASSERT_EQ(opeseq(130, ".\\shared.txt", "OLD", "READ"), 0);  // the same file by another name
  EXPECT_FALSE(unit_is_open(120));
  std::string line;
  // The test never closes unit 120, so the second open must have brought its line to the file
  // before this read.
  ASSERT_EQ(read_line(130, line), 0);
  EXPECT_EQ(line, "first");
  // A direct unit holding the file loses its record length too.
  int len = 4;
  ASSERT_EQ(opedir_rw(140, "d.dat", "UNKNOWN", len), 0);
  ASSERT_EQ(opeseq_rw(150, "d.dat", "OLD"), 0);
  EXPECT_FALSE(unit_is_open(140));
  EXPECT_EQ(UNIT_RECL_TABLE(140), 0);
}

TEST_F(Units, RewrittenFileIsCutAtTheFirstWrite) {
  struct Case {
    std::string action;
    int lines_read_first;
    std::string after;
  };
  // Each case starts from the same three lines. After one line is read the position lies behind
  // "one", so the write drops "two" and "three"; APPEND in capitals starts at the end and loses
  // nothing.
  const std::vector<Case> cases = {
      {"READWRITE", 0, "new\n"},
      {"WRITE", 0, "new\n"},
      {"append", 0, "new\n"},  // lower case: read-write at the start
      {"READWRITE", 1, "one\nnew\n"},
      {"APPEND", 0, "one\ntwo\nthree\nnew\n"},
  };
  for (const auto& c : cases) {
    // Written again for each case, because the case before has changed the file.
    test::write_file(dir.file("r.txt"), "one\ntwo\nthree\n");
    ASSERT_EQ(opeseq(125, "r.txt", "UNKNOWN", c.action), 0) << c.action;
    std::string line;
    for (int i = 0; i < c.lines_read_first; ++i) ASSERT_EQ(read_line(125, line), 0);
    ASSERT_EQ(write_line(125, "new"), 0) << c.action;
    ASSERT_EQ(CLOSE_UNIT(125), 0);
    EXPECT_EQ(test::read_file(dir.file("r.txt")), c.after) << c.action << " " << c.lines_read_first;
  }
  ASSERT_EQ(opeseq(125, "r.txt", "OLD", "read"), 0);
  EXPECT_EQ(write_line(125, "x"), kIoReadOnly);
}

TEST_F(Units, ReadLinesEndOfFileAndCarriageReturn) {
  // Covers a line ended by CR LF, an empty one, and a last line with no line end, which still
  // counts as a line; kIoEnd comes with the read after it.
  test::write_file(dir.file("crlf.txt"), "a b\r\n\r\nlast");
  ASSERT_EQ(opeseq(126, "crlf.txt", "OLD", "READ"), 0);
  std::string line;
  std::vector<std::string> got;
  int st = 0;
  while ((st = read_line(126, line)) == 0) got.push_back(line);
  EXPECT_EQ(st, kIoEnd);
  EXPECT_EQ(got, (std::vector<std::string>{"a b", "", "last"}));
  EXPECT_EQ(read_line(999, line), kIoNotConnected);
}

TEST_F(Units, StandardUnitsAndTheirReplacement) {
  test::write_file(dir.file("answers.txt"), "first answer\r\nsecond\n");
  const int saved = ::dup(0);
  const int in = ::open(dir.file("answers.txt").c_str(), O_RDONLY);
  ASSERT_GE(in, 0);
  ::dup2(in, 0);
  ::close(in);
  std::string line;
  // Unit 5 reads standard input without being opened. Results are stored and checked after the
  // second dup2, when the process has its own standard input back.
  const int st1 = read_line(5, line);
  const std::string got1 = line;
  const int st2 = read_line(5, line);
  const std::string got2 = line;
  const int st3 = read_line(5, line);
  ::dup2(saved, 0);
  ::close(saved);
  EXPECT_EQ(st1, 0);
  EXPECT_EQ(got1, "first answer");
  EXPECT_EQ(st2, 0);
  EXPECT_EQ(got2, "second");
  EXPECT_EQ(st3, kIoEnd);

  // Unit 6 opened on a file writes there; closed, it is standard output again.
  ASSERT_EQ(opeseq_rw(6, "six.txt", "REPLACE"), 0);
  ASSERT_EQ(write_line(6, "to the file"), 0);
  ASSERT_EQ(CLOSE_UNIT(6), 0);
  EXPECT_EQ(test::read_file(dir.file("six.txt")), "to the file\n");
  testing::internal::CaptureStdout();
  ASSERT_EQ(write_line(6, " to the console"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " to the console\n");
}

TEST_F(Units, ListDirectedReadFromAUnit) {
  // 2*1.5 is a repeat count: it supplies 1.5 twice and so fills both a and b.
  test::write_file(dir.file("straff.CPAR"), "'STRAFF' 2*1.5\n3 /\nbad\n");
  ASSERT_EQ(opeseq(129, "straff.CPAR", "OLD", "READ"), 0);
  ListReader reader(unit_lines(129), unit_name(129));
  std::string key;
  double a = 0, b = 0;
  // The -1 is a marker. The slash after 3 ends the list early, and m must then keep the value it
  // had.
  int n = 0, m = -1;
  ASSERT_EQ(reader.read(key, a, b), 0);
  EXPECT_EQ(key, "STRAFF");
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(b, 1.5);
  ASSERT_EQ(reader.read(n, m), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(m, -1);
  // The third line is no integer. The error has to name file and line, which is why the reader was
  // given unit_name(129).
  EXPECT_EQ(reader.read(n), kIoErrRead);
  EXPECT_NE(reader.message().find("straff.CPAR: line 3"), std::string::npos) << reader.message();
}

// Each hook stores the number of its latest call, counted from 1, so after an open this equals the
// number of tries.
int attempts = 0;
// A hook returning 0 lets the real open go ahead; an errno takes the place of its result. Here
// tries 1 to 3 are busy and the fourth gets through.
int busy_three_times(int attempt) {
  attempts = attempt;
  return attempt <= 3 ? EBUSY : 0;
}
int count_only(int attempt) {
  attempts = attempt;
  return 0;
}
// EACCES is not a passing state, so the open ends at the first try with kIoDenied.
int denied(int attempt) {
  attempts = attempt;
  return EACCES;
}

TEST_F(Units, RetryOnlyTransientRefusals) {
  struct Case {
    int (*hook)(int);
    std::string status_word;
    int status;
    int attempts;
  };
  const std::vector<Case> cases = {
      {busy_three_times, "UNKNOWN", 0, 4},
      {count_only, "OLD", kIoMissing, 1},  // a missing file answers at once
      {denied, "UNKNOWN", kIoDenied, 1},
      {count_only, "NEW", kIoExists, 1},
  };
  test::write_file(dir.file("exists.txt"), "x\n");
  for (const auto& c : cases) {
    attempts = 0;
    set_open_attempt_hook(c.hook);
    // OLD has to meet a missing file and NEW an existing one; the two UNKNOWN cases depend on the
    // hook alone.
    const std::string name = c.status_word == "OLD" ? "missing.txt" : "exists.txt";
    EXPECT_EQ(opeseq_rw(127, name, c.status_word), c.status) << c.status_word;
    EXPECT_EQ(attempts, c.attempts) << c.status_word;
    int len = 4;
    // Back to zero, so that the direct open is counted by itself; it must follow the same retry
    // rule as the sequential one.
    attempts = 0;
    EXPECT_EQ(opedir_rw(128, name, c.status_word, len), c.status) << c.status_word;
    EXPECT_EQ(attempts, c.attempts) << c.status_word;
  }
  // The hook is global and would otherwise be called for the next open too.
  set_open_attempt_hook(nullptr);
  EXPECT_EQ(MAP_IOSTAT(opeseq(127, "missing.txt", "old", "READ")), 46);
}

// EAGAIN counts as passing, like EBUSY, so this hook keeps the open trying until it reaches its
// limit.
int always_busy(int attempt) {
  attempts = attempt;
  return EAGAIN;
}
// Filled by keep_message in place of the usual message output. It lasts from test to test, so a
// test clears it before use.
std::vector<Meldingspost> sent;
void keep_message(Meldingspost& record, bool) { sent.push_back(record); }

TEST_F(Units, LongRefusalReportsOnceAndGivesUp) {
  sent.clear();
  set_message_writer(keep_message);
  // The test goes through all 1,000,000 tries, so there must be no wait between them.
  set_open_retry_pause(0);
  set_open_attempt_hook(always_busy);
  const int st = opeseq_rw(135, "held.txt", "UNKNOWN");
  // Taken out before the checks, as a failed ASSERT would leave the test with keep_message still
  // installed.
  set_message_writer(nullptr);
  EXPECT_EQ(st, kIoRefused);
  EXPECT_EQ(attempts, 1'000'000);
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].code, 4011);
  EXPECT_EQ(sent[0].texts[0], "held.txt");
  EXPECT_EQ(sent[0].long_texts[0], " opeseq>10k, iunit: 135");
  EXPECT_FALSE(unit_is_open(135));
}

TEST_F(Units, UnitRangesAndFreeUnits) {
  // With 101 to 500 taken, the first number FREE_UNIT can give is 501, one more than opeseq
  // accepts.
  for (int u = 101; u <= 500; ++u) {
    int err = 0;
    ASSERT_EQ(open_unit(u, "", UnitOpen{}, err), 0) << u;
  }
  EXPECT_EQ(FREE_UNIT(), 501);
  testing::internal::CaptureStdout();
  EXPECT_EQ(opeseq_rw(501, "x.txt", "UNKNOWN"), kIoUnitRange);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Feil ved fors| p} }pning av sekvensiell fil.Filnummer ved }pning er satt lik:   501\n"
                     " Filnavn : x.txt\n"),
            std::string::npos)
      << out;
  EXPECT_FALSE(unit_is_open(501));
  int err = 0;
  // open_unit itself accepts 501; the lower limit belongs to opeseq.
  ASSERT_EQ(open_unit(501, "", UnitOpen{}, err), 0);
  EXPECT_EQ(FREE_UNIT(), 0);  // everything open: no endless probe

  ASSERT_EQ(close_unit(500), 0);
  EXPECT_EQ(FREE_UNIT(), 500);
  int len = 8;
  testing::internal::CaptureStdout();
  // The limits differ by one: 500 is refused for a direct-access file, while opeseq takes the same
  // number just below.
  EXPECT_EQ(opedir_rw(500, "d.dat", "UNKNOWN", len), kIoUnitRange);
  const std::string dout = testing::internal::GetCapturedStdout();
  EXPECT_NE(dout.find(" Blokklengde:      8\n"), std::string::npos) << dout;
  EXPECT_EQ(opeseq_rw(500, "s.txt", "UNKNOWN"), 0);
  EXPECT_EQ(CLOSE_UNIT(600), 0);
}

TEST_F(Units, UnconnectedUnitWritesAreDropped) {
  // Unlike a read, which gives kIoNotConnected, a write to an unopened unit reports success. The
  // empty folder shows that no file was made for it.
  EXPECT_EQ(write_line(999, "stray line"), 0);
  EXPECT_EQ(write_line(999, "---"), 0);
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 0U);
}

TEST_F(Units, LongNamesAndScratchFiles) {
  const std::string name = std::string(180, 'L') + ".txt";
  ASSERT_EQ(opeseq_rw(131, name, "REPLACE"), 0);
  ASSERT_EQ(write_line(131, "long"), 0);
  ASSERT_EQ(CLOSE_UNIT(131), 0);
  EXPECT_EQ(test::read_file(dir.file(name)), "long\n");
  // The name is given in two parts here, and FILE_EXISTS joins them with a dot.
  EXPECT_TRUE(FILE_EXISTS(std::string(180, 'L'), "txt"));

  ASSERT_EQ(opeseq_rw(132, "   ", "UNKNOWN"), 0);  // no name: a scratch file
  ASSERT_EQ(write_line(132, "tmp"), 0);
  // The position is behind the line just written, so the unit must be rewound before that line can
  // be read.
  ASSERT_EQ(rewind_unit(132), 0);
  std::string line;
  ASSERT_EQ(read_line(132, line), 0);
  EXPECT_EQ(line, "tmp");
  ASSERT_EQ(CLOSE_UNIT(132, "DELETE"), 0);
}

TEST_F(Units, NorwegianLettersInNamesBecomeIso) {
  // 134 is the code of the letter å in code page 865; 229 is the same letter in ISO 8859-1. The
  // open converts the name, and unit_name gives the converted form.
  const std::string cp865_name = std::string("bl") + static_cast<char>(134) + ".txt";
  ASSERT_EQ(opeseq_rw(133, cp865_name, "UNKNOWN"), 0);
  EXPECT_EQ(unit_name(133), std::string("bl") + static_cast<char>(229) + ".txt");
  ASSERT_EQ(CLOSE_UNIT(133, "delete"), 0);
  EXPECT_FALSE(FILE_EXISTS(std::string("bl") + static_cast<char>(229) + ".txt"));
}

TEST_F(Units, FileExists) {
  test::write_file(dir.file("data.txt"), "");
  EXPECT_TRUE(FILE_EXISTS("data", "txt"));
  // The trailing blanks are dropped, and the h5 passed along does not replace the extension the
  // name already has.
  EXPECT_TRUE(FILE_EXISTS("data.txt  ", "h5"));
  EXPECT_FALSE(FILE_EXISTS("data", "h5"));
  EXPECT_FALSE(FILE_EXISTS("nothere"));
}

}  // namespace
}  // namespace vardolin
