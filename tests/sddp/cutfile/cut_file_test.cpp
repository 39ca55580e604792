// Cut file KUTT.SDDP: golden bytes of the writer, the reader's module
// mapping, slot limits, coverage, validity and index checks, the header
// readers, the start-up question per run code, and that a failed write
// leaves the old file as it was.
#include "sddp/cutfile/cut_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

namespace fs = std::filesystem;

// Little-endian fields appended by hand, independent of the writer.
void le32(std::string& s, std::int32_t v) {
  // Going through unsigned keeps the shifts free of sign trouble for negative values, and picking
  // bytes by shift gives low byte first on whatever host runs the test: 120 becomes 78 00 00 00 in
  // hex.
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
}
void le64(std::string& s, double v) {
  // memcpy takes over the bit pattern of the double unchanged, so the comparison with the file is
  // exact to the last bit.
  std::uint64_t u = 0;
  std::memcpy(&u, &v, 8);
  for (int k = 0; k < 8; ++k) s.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
}
std::int32_t get32(const std::string& s, std::size_t at) {
  // Each byte passes through unsigned char first; a plain char of 0x80 or more could be
  // sign-extended and fill the higher bytes with ones. The caller must keep at + 4 within the
  // string.
  std::uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + k])) << (8 * k);
  return static_cast<std::int32_t>(u);
}
void put32(std::string& s, std::size_t at, std::int32_t v) {
  // Four bytes are exchanged for four, so the string keeps its length and the fields and records
  // after the patch stay where they were.
  std::string b;
  le32(b, v);
  s.replace(at, 4, b);
}

// Distinct values that show where each number went.
double coeff(int i, int n, int k, int w) { return 1000.0 * w + 100.0 * k + 10.0 * n + i + 0.25; }
// Negative and ending in .5, where coefficients are positive and end in .25, so a constant read
// from a coefficient's place shows at once: konst(1, 1, 1) = -1101.5. Both fractions are exact in
// binary, which lets the tests compare with EXPECT_EQ.
double konst(int n, int k, int w) { return -(1000.0 * w + 100.0 * k + n) - 0.5; }
// Distinct while slots and levels stay below 10. With more slots values repeat across levels, e.g.
// score(11, 1, 1) = score(1, 2, 1) = 121, so a test with many slots should keep to one level.
std::int32_t score(int n, int k, int w) { return 100 * w + 10 * k + n; }

// c, d and e count the reservoir, inflow and start-up terms of a cut, f its slots and u its price
// levels. Weeks are absolute and inclusive: 10 to 13 gives 4. The counts must be in place before
// AllokerKuttLager, which is handed nothing but this record.
KuttLager store(int c, int d, int e, int f, int u, int first, int last) {
  KuttLager l;
  l.AntKuttmagasin = c;
  l.AntTilsigsledd = d;
  l.AntStartledd = e;
  l.Kuttkapasitet = f;
  l.AntPrisnivaa = u;
  l.Forsteuke = first;
  l.Sisteuke = last;
  l.AntKuttuker = last - first + 1;
  AllokerKuttLager(l);
  return l;
}

// Fills every slot up to the capacity, also those above the week's count, so the bytes of unused
// slots are known too. The count is min(slots, w + 1): with 3 slots the weeks get 2, 3, 3, 3.
void fill(KuttLager& l) {
  for (int w = 1; w <= l.AntKuttuker; ++w) {
    l.AntKutt(w) = std::min(l.Kuttkapasitet, w + 1);
    for (int k = 1; k <= l.AntPrisnivaa; ++k)
      for (int n = 1; n <= l.Kuttkapasitet; ++n) {
        for (int i = 1; i <= l.Kuttlengde; ++i) l.Kuttkoeff(i, n, k, w) = coeff(i, n, k, w);
        l.Kuttkonst(n, k, w) = konst(n, k, w);
        l.Kuttaktivitet(n, k, w) = score(n, k, w);
      }
  }
}

// The whole expected file, built field by field.
std::string expected_file(const KuttLager& l, const std::vector<std::int32_t>& numbers, std::int32_t code, int length) {
  std::string s;
  // Fifteen 4-byte fields, field i (from 0) at byte 4i: slots at 20, week count at 28, record
  // length at 40, run code at 44. The tests that patch or read single header fields rely on these
  // offsets; the module numbers follow from byte 60.
  for (const std::int32_t v : {1, l.Forsteuke, l.Sisteuke, l.AntKuttmagasin, l.AntTilsigsledd, l.Kuttkapasitet,
                               l.AntPrisnivaa, l.AntKuttuker, 8, 4, length, code, l.AntStartledd, 0, 0})
    le32(s, v);
  for (const std::int32_t m : numbers) le32(s, m);
  s.resize(static_cast<std::size_t>(length), '\0');
  // Weeks run outermost and levels inside them, so with K levels week index w and level k stand in
  // record (w - 1)K + k, counting the header as record 0.
  for (int w = 1; w <= l.AntKuttuker; ++w)
    for (int k = 1; k <= l.AntPrisnivaa; ++k) {
      // A record is built in its own string so that it can be padded to the common length before
      // it joins the file. Coefficients of all slots come first, then the constants, the scores
      // and a tail of count, absolute week and level.
      std::string r;
      for (int n = 1; n <= l.Kuttkapasitet; ++n)
        for (int i = 1; i <= l.Kuttlengde; ++i) le64(r, coeff(i, n, k, w));
      for (int n = 1; n <= l.Kuttkapasitet; ++n) le64(r, konst(n, k, w));
      for (int n = 1; n <= l.Kuttkapasitet; ++n) le32(r, score(n, k, w));
      // Must follow the same rule as the count in fill, or the golden comparison fails.
      le32(r, std::min(l.Kuttkapasitet, w + 1));
      le32(r, l.Forsteuke + w - 1);
      le32(r, k);
      // Zero padding matters when the header is the longer record: one slot with two coefficients
      // needs 16 + 8 + 4 + 12 = 40 bytes, but the record takes 68.
      r.resize(static_cast<std::size_t>(length), '\0');
      s += r;
    }
  return s;
}

// Module numbers by module index and the cut-module index list.
const std::vector<std::int32_t> kModulnr{501, 502, 503, 504};
const std::vector<std::int32_t> kKuttmoduler{2, 4};  // modules 502 and 504

// Neither this helper nor read passes a folder, so a test creates its TempDir first and finds
// KUTT.SDDP there. Output is captured to keep the writer's messages out of the test log.
int write(const KuttLager& l, std::int32_t code = 0) {
  ::testing::internal::CaptureStdout();
  const int st = SkrivKuttfil(l, kModulnr, kKuttmoduler, code);
  (void)::testing::internal::GetCapturedStdout();
  return st;
}

// The starting values are ones the expected outcomes do not share: loaded begins as true, so a
// test that expects false proves that LesKuttfil cleared it.
struct ReadResult {
  int status = -1;
  std::int32_t code = -1;
  bool loaded = true;
  std::string out;
};

// first and last are absolute weeks, limit is the highest slot to take, and kutt lists 1-based
// indices into kModulnr in the order of the model's coefficients.
ReadResult read(KuttLager& l, int first, int last, int limit, const std::vector<std::int32_t>& kutt = kKuttmoduler) {
  ReadResult r;
  ::testing::internal::CaptureStdout();
  r.status = LesKuttfil(l, first, last, kModulnr, kutt, 1, limit, r.code, r.loaded);
  r.out = ::testing::internal::GetCapturedStdout();
  return r;
}

TEST(CutFile, GoldenBytesOfTwoModulesOneInflowTermThreeSlots) {
  test::TempDir dir(true);
  KuttLager l = store(2, 1, 0, 3, 2, 10, 13);
  fill(l);
  ASSERT_EQ(write(l, 123456), 0);
  // Per slot 3 coefficients of 8 bytes, a constant of 8 and a score of 4 make 36; three slots and
  // the 12-byte tail give 3 * 36 + 12 = 120.
  EXPECT_EQ(kuttfil_postlengde(2, 1, 0, 3), 120);
  const std::string bytes = test::read_file(dir.file("KUTT.SDDP"));
  // One header record and 4 weeks * 2 levels = 8 cut records.
  ASSERT_EQ(bytes.size(), 9u * 120u);
  EXPECT_EQ(bytes, expected_file(l, {502, 504}, 123456, 120));
  // Week index 3, level 2 is record 7: its tail names week 12 and level 2.
  const std::size_t tail = 6 * 120 + 36 * 3;
  EXPECT_EQ(get32(bytes, tail), 3);       // count of week 3 = min(3, 4)
  EXPECT_EQ(get32(bytes, tail + 4), 12);  // absolute week
  EXPECT_EQ(get32(bytes, tail + 8), 2);   // level
  EXPECT_FALSE(fs::exists(dir.file("KUTT.SDDP.tmp")));
}

TEST(CutFile, HeaderLongerThanTheCutRecordSetsTheRecordLength) {
  test::TempDir dir(true);
  KuttLager l = store(2, 0, 0, 1, 1, 1, 2);
  fill(l);
  ASSERT_EQ(write(l), 0);
  // Here the header decides: 15 fields and 2 module numbers of 4 bytes are 68, against 40 for the
  // cut record.
  EXPECT_EQ(kuttfil_postlengde(2, 0, 0, 1), 68);
  const std::string bytes = test::read_file(dir.file("KUTT.SDDP"));
  ASSERT_EQ(bytes.size(), 3u * 68u);
  EXPECT_EQ(bytes, expected_file(l, {502, 504}, 0, 68));
  EXPECT_EQ(get32(bytes, 40), 68);
  EXPECT_EQ(get32(bytes, 64), 504);  // the header's last module number fits whole
}

TEST(CutFile, RoundTripMapsCutModulesByNumber) {
  test::TempDir dir(true);
  KuttLager w = store(2, 1, 0, 3, 2, 1, 4);
  fill(w);
  ASSERT_EQ(write(w, 77), 0);

  // Same order: everything back as written.
  KuttLager same = store(2, 1, 0, 3, 2, 1, 4);
  ReadResult r = read(same, 1, 4, 3);
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.loaded);
  EXPECT_EQ(r.code, 77);
  for (int wk = 1; wk <= 4; ++wk) {
    EXPECT_EQ(same.AntKutt(wk), std::min(3, wk + 1));
    for (int k = 1; k <= 2; ++k)
      for (int n = 1; n <= 3; ++n) {
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(same.Kuttkoeff(i, n, k, wk), coeff(i, n, k, wk));
        EXPECT_EQ(same.Kuttkonst(n, k, wk), konst(n, k, wk));
        EXPECT_EQ(same.Kuttaktivitet(n, k, wk), score(n, k, wk));
      }
  }

  // The model lists the two cut modules the other way round.
  KuttLager swapped = store(2, 1, 0, 3, 2, 1, 4);
  // Coefficient 1 now belongs to module 504, which is second in the file. A reader that copied by
  // position would give each reservoir the other one's water value without any error.
  r = read(swapped, 1, 4, 3, {4, 2});
  ASSERT_EQ(r.status, 0);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(swapped.Kuttkoeff(1, n, 2, 3), coeff(2, n, 2, 3));  // module 504
    EXPECT_EQ(swapped.Kuttkoeff(2, n, 2, 3), coeff(1, n, 2, 3));  // module 502
    EXPECT_EQ(swapped.Kuttkoeff(3, n, 2, 3), coeff(3, n, 2, 3));  // inflow term unchanged
    EXPECT_EQ(swapped.Kuttkonst(n, 2, 3), konst(n, 2, 3));
  }
}

TEST(CutFile, SlotLimitTakesTheFirstSlotsAndClearsTheRestOfTheScores) {
  test::TempDir dir(true);
  // The file has 200 slots, the store 150 and the read limit is 120, all different, so the checks
  // around slot 120 show which of the three bounds the copy.
  KuttLager w = store(1, 0, 0, 200, 1, 1, 1);
  fill(w);
  ASSERT_EQ(write(w), 0);
  KuttLager l = store(1, 0, 0, 150, 1, 1, 1);
  // A score no file value matches, so the zeros expected above slot 120 must come from the reader
  // clearing them and not from a fresh store.
  for (int n = 1; n <= 150; ++n) l.Kuttaktivitet(n, 1, 1) = -7;
  const ReadResult r = read(l, 1, 1, 120, {2});
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.loaded);
  EXPECT_EQ(l.Kuttkonst(120, 1, 1), konst(120, 1, 1));
  EXPECT_EQ(l.Kuttaktivitet(120, 1, 1), score(120, 1, 1));
  EXPECT_EQ(l.Kuttkonst(121, 1, 1), 0.0);
  for (int n = 121; n <= 150; ++n) EXPECT_EQ(l.Kuttaktivitet(n, 1, 1), 0) << n;
  EXPECT_EQ(l.AntKutt(1), 2);  // the file's count; the caller lowers it to its limit
}

TEST(CutFile, WeeksReadFromTheMiddleOfALongerFile) {
  test::TempDir dir(true);
  KuttLager w = store(2, 1, 0, 2, 2, 1, 6);
  fill(w);
  ASSERT_EQ(write(w), 0);
  // File weeks 1 to 6, store weeks 3 to 8, wanted weeks 4 to 6. A store index is the week minus 2,
  // so week 6 goes to index 4, while in the file the index equals the week.
  KuttLager l = store(2, 1, 0, 2, 2, 3, 8);  // the store starts at week 3
  const ReadResult r = read(l, 4, 6, 2);
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.loaded);
  EXPECT_EQ(l.Kuttkonst(2, 2, 2), konst(2, 2, 4));  // store week index 2 = week 4
  EXPECT_EQ(l.Kuttkonst(1, 1, 4), konst(1, 1, 6));
  EXPECT_EQ(l.Kuttkonst(1, 1, 1), 0.0);             // week 3 not wanted
}

TEST(CutFile, FileNotCoveringTheWantedWeeksLoadsNothing) {
  test::TempDir dir(true);
  KuttLager w = store(2, 1, 0, 2, 1, 1, 52);
  fill(w);
  ASSERT_EQ(write(w), 0);
  KuttLager l = store(2, 1, 0, 2, 1, 1, 104);
  const ReadResult r = read(l, 1, 104, 2);
  // Lack of coverage is an ordinary outcome with status 0; the caller has to look at loaded.
  // Nothing is taken in part: week 1 is in the file, yet its constant stays 0.
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.loaded);
  EXPECT_EQ(r.out, "\nHar ikke kutt for hele simuleringsperioden.\nBruker ikke gamle kutt\n\n");
  EXPECT_EQ(l.Kuttkonst(1, 1, 1), 0.0);
}

TEST(CutFile, FileOfAnotherModelIsNotValid) {
  struct Case {
    const char* name;
    int file_c, file_d, file_e, file_u;
    int model_c, model_d, model_e, model_u;
    std::vector<std::int32_t> model_cut_modules;
    const char* reason;  // the line that says what does not fit
  };
  // Each case departs from the file in one respect, so the reason printed can be tied to that
  // check. In the last one all counts agree and the module number alone differs: 503 against the
  // file's 502 and 504.
  const std::vector<Case> cases{
      {"other module count", 2, 1, 0, 2, 1, 1, 0, 2, {2}, "its cuts have 2 reservoir modules, this data set's 1"},
      {"other inflow-term count", 2, 1, 0, 2, 2, 2, 0, 2, {2, 4}, "its cuts have 1 inflow terms, this data set's 2"},
      {"other price-level count", 2, 1, 0, 2, 2, 1, 0, 3, {2, 4}, "its cuts have 2 price levels, this data set's 3"},
      {"model with start-up terms", 2, 1, 0, 2, 2, 1, 3, 2, {2, 4},
       "this data set has start-up terms, which stored cuts cannot carry"},
      {"file with start-up terms", 2, 1, 2, 2, 2, 1, 0, 2, {2, 4},
       "its cuts have start-up terms, which stored cuts cannot carry"},
      {"a cut module the file lacks", 2, 1, 0, 2, 2, 1, 0, 2, {2, 3},
       "module 503 of this data set is not among the file's modules"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir(true);
    KuttLager w = store(c.file_c, c.file_d, c.file_e, 2, c.file_u, 1, 4);
    fill(w);
    ::testing::internal::CaptureStdout();
    // Cut to the file's reservoir count so that the header lists as many modules as it declares.
    const std::vector<std::int32_t> file_cut_modules(kKuttmoduler.begin(), kKuttmoduler.begin() + c.file_c);
    ASSERT_EQ(SkrivKuttfil(w, kModulnr, file_cut_modules, 0), 0);
    (void)::testing::internal::GetCapturedStdout();
    KuttLager l = store(c.model_c, c.model_d, c.model_e, 2, c.model_u, 1, 4);
    const ReadResult r = read(l, 1, 4, 2, c.model_cut_modules);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.loaded);
    EXPECT_EQ(r.out, "\nKutt-filen er ikke gyldig\n KUTT.SDDP does not fit this data set: " + std::string(c.reason) +
                         "\nBruker ikke gamle kutt\n\n");
  }
}

TEST(CutFile, RecordOfAnotherWeekOrLevelIsAnIndexError) {
  // Offsets within the record's tail, after the 4-byte count. The cut values stay intact, so the
  // error can come from nothing but the week or level that the record claims.
  for (const std::size_t field : {4u, 8u}) {  // week, level
    test::TempDir dir(true);
    KuttLager w = store(2, 1, 0, 3, 2, 1, 4);
    fill(w);
    ASSERT_EQ(write(w), 0);
    std::string bytes = test::read_file(dir.file("KUTT.SDDP"));
    put32(bytes, 4 * 120 + 36 * 3 + field, 99);  // record 5: week 2, level 2
    test::write_file(dir.file("KUTT.SDDP"), bytes);
    KuttLager l = store(2, 1, 0, 3, 2, 1, 4);
    const ReadResult r = read(l, 1, 4, 3);
    EXPECT_EQ(r.status, 6);
    EXPECT_FALSE(r.loaded);
    EXPECT_EQ(r.out, "  Feil i indeks ved lesing av kutt \n");
  }
}

TEST(CutFile, ImpossibleHeaderOrShortFileIsAReadError) {
  struct Case {
    const char* name;
    std::size_t offset;  // header field patched; npos: file cut short
    std::int32_t value;
  };
  // Each patched value contradicts the rest of the header: the counts give a record of 120 bytes,
  // not 96, and weeks 1 to 4 are 4 weeks, not 9. The value of the shortened file is unused.
  const std::vector<Case> cases{
      {"record length disagrees", 40, 96},
      {"no slots", 20, 0},
      {"week count disagrees", 28, 9},
      {"file cut short", std::string::npos, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir(true);
    KuttLager w = store(2, 1, 0, 3, 2, 1, 4);
    fill(w);
    ASSERT_EQ(write(w), 0);
    std::string bytes = test::read_file(dir.file("KUTT.SDDP"));
    // 650 bytes hold the header, both levels of weeks 1 and 2, and the first 50 bytes of week 3,
    // level 1. The header is valid here, so the failure comes while reading the records.
    if (c.offset == std::string::npos) bytes.resize(5 * 120 + 50);
    else put32(bytes, c.offset, c.value);
    test::write_file(dir.file("KUTT.SDDP"), bytes);
    KuttLager l = store(2, 1, 0, 3, 2, 1, 4);
    const ReadResult r = read(l, 1, 4, 3);
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.loaded);
    EXPECT_EQ(r.out, "\nFeil ved lesing fra filen KUTT.SDDP\n\n");
  }
}

TEST(CutFile, MissingFileIsNoCutsForTheReaderAndStatusFiveForTheHeaderReaders) {
  test::TempDir dir(true);
  KuttLager l = store(2, 1, 0, 3, 2, 1, 4);
  const ReadResult r = read(l, 1, 4, 3);
  // For LesKuttfil a missing file is no error and prints nothing, whereas the header readers
  // report it as status 5 and leave the decision to their caller.
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.loaded);
  EXPECT_EQ(r.out, "");
  std::array<std::int32_t, 15> head{};
  std::vector<std::int32_t> modules;
  EXPECT_EQ(LesKutthode(1, head, modules), 5);
  std::array<std::int32_t, 7> dims{};
  EXPECT_EQ(LesKuttdimensjoner(dims), 5);
}

TEST(CutFile, HeaderReadersGiveTheStoredNumbers) {
  test::TempDir dir(true);
  KuttLager w = store(2, 1, 0, 3, 2, 5, 8);
  fill(w);
  ASSERT_EQ(write(w, 42), 0);
  std::array<std::int32_t, 15> head{};
  std::vector<std::int32_t> modules;
  ASSERT_EQ(LesKutthode(2, head, modules), 0);
  EXPECT_EQ(head, (std::array<std::int32_t, 15>{1, 5, 8, 2, 1, 3, 2, 4, 8, 4, 120, 42, 0, 0, 0}));
  EXPECT_EQ(modules, (std::vector<std::int32_t>{502, 504}));
  std::array<std::int32_t, 7> dims{};
  ASSERT_EQ(LesKuttdimensjoner(dims), 0);
  // The same numbers as the first seven header fields, in the same order.
  EXPECT_EQ(dims, (std::array<std::int32_t, 7>{1, 5, 8, 2, 1, 3, 2}));
}

TEST(CutFile, FailedOpenKeepsTheOldFile) {
  test::TempDir dir(true);
  test::write_file(dir.file("KUTT.SDDP"), "old cuts");
  // A directory under that name makes the open fail for any user, root included, which taking away
  // write permission would not.
  fs::create_directory(dir.file("KUTT.SDDP.tmp"));  // the temporary name cannot be opened as a file
  KuttLager w = store(2, 1, 0, 3, 2, 1, 4);
  fill(w);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(SkrivKuttfil(w, kModulnr, kKuttmoduler, 0), 1);
  // The text is matched byte for byte, the } included.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nFeil ved }pning av filen KUTT.SDDP\n\n");
  EXPECT_EQ(test::read_file(dir.file("KUTT.SDDP")), "old cuts");
}

TEST(CutFile, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  test::TempDir dir(true);
  test::write_file(dir.file("KUTT.SDDP"), "old cuts");
  KuttLager w = store(2, 1, 0, 3, 2, 1, 4);
  fill(w);
  // Files may not grow beyond 300 bytes: the third record fails.
  struct rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that the
  // writer can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  // Lowering the soft limit alone keeps the hard limit as it was, so the process may raise the
  // soft one again without privileges. With records of 120 bytes, the one from byte 240 to 360
  // crosses the 300.
  struct rlimit small = old_limit;
  small.rlim_cur = 300;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ::testing::internal::CaptureStdout();
  const int st = SkrivKuttfil(w, kModulnr, kKuttmoduler, 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The limit holds for every regular file the process writes, a redirected test log too, so it is
  // lifted before the expectations can report anything.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(st, 3);
  // The system's reason follows the line that names the file.
  EXPECT_EQ(out, "\nFeil ved skriving til filen KUTT.SDDP\n File too large\n\n");
  EXPECT_EQ(test::read_file(dir.file("KUTT.SDDP")), "old cuts");
  EXPECT_FALSE(fs::exists(dir.file("KUTT.SDDP.tmp")));
}

TEST(CutFile, EarlierRunsCutsAtStartPerRunCode) {
  // code goes in by reference and may come back changed: a continuation (1) without a file carries
  // on as a normal run (0), while a pure simulation (10) keeps its code and stops with status 5.
  struct Case {
    const char* name;
    bool file;
    std::int32_t code, code_after;
    int status;
    std::int32_t f, first, last;
    std::string out;
  };
  // Without a file the runs that go on get 0 slots and the weeks 10000000 to 0, a range whose
  // first week lies after its last and so contains no week.
  const std::vector<Case> cases{
      {"normal run without a file", false, 0, 0, 0, 0, 10000000, 0, ""},
      {"continuation without a file", false, 1, 0, 0, 0, 10000000, 0,
       "\n  Feil ved lesing av kuttfil.  \n  Fortsetter uten gamle kutt \n\n"},
      {"pure simulation without a file", false, 10, 10, 5, -1, -1, -1,
       "\n  Feilstatus ved lesing av kuttfil =  5\n  Avslutter beregning.\n KUTT.SDDP is missing: -sim simulates "
       "with the cuts an earlier run of this data set wrote to KUTT.SDDP in this folder; make such a run first "
       "(without -sim and -nocutsave).\n\n"},
      {"normal run with a file", true, 0, 0, 0, 300, 1, 52, ""},
      {"continuation with a file", true, 1, 1, 0, 300, 1, 52, ""},
      {"pure simulation with a file", true, 10, 10, 0, 300, 1, 52, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir(true);
    if (c.file) {
      // The store is left unfilled, since the results checked here are the slot count and the week
      // range.
      KuttLager w = store(1, 0, 0, 300, 1, 1, 52);
      ASSERT_EQ(write(w), 0);
    }
    // Starting from -1 shows which results were set: the pure simulation without a file expects
    // all three still at -1.
    std::int32_t code = c.code, f = -1, first = -1, last = -1;
    ::testing::internal::CaptureStdout();
    const int st = LesGamleKutt(code, f, first, last);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(code, c.code_after);
    EXPECT_EQ(f, c.f);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    // The pause of a continuation adds its own empty lines after the message.
    EXPECT_EQ(out.substr(0, c.out.size()), c.out);
  }
}

}  // namespace
}  // namespace vardolin
