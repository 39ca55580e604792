// Tests of the price-level readers: a whole file, the default level for a
// missing, short or damaged file, and a file with no levels.
#include "watervalues/price_levels/price_levels.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

// Bytes of a price-level file: record 1 (L, n, m), then one record per level
// (60-character name, level value, m values), each record padded to L.
class Prisfil {
 public:
  // Record 1 is a full record of L bytes of which 12 are used; the rest stays zero, so the first
  // level starts at byte L.
  Prisfil(std::int32_t L, std::int32_t n, std::int32_t m) : L_(L) {
    post();
    put(0, L);
    put(4, n);
    put(8, m);
  }
  void nivaa(const std::string& navn, float verdi, const std::vector<float>& verdier) {
    const std::size_t start = post();
    // The resize both pads short names and cuts long ones, so the copy below has exactly 60 bytes
    // to take.
    std::string felt = navn;
    felt.resize(60, ' ');
    std::memcpy(bytes_.data() + start, felt.data(), 60);
    put(start + 60, verdi);
    for (std::size_t j = 0; j < verdier.size(); ++j) put(start + 64 + 4 * j, verdier[j]);
  }
  std::string bytes() const { return bytes_; }

 private:
  // Appends a zeroed record and returns its offset rather than a pointer, since the next append
  // can move the buffer.
  std::size_t post() {
    const std::size_t start = bytes_.size();
    bytes_.resize(start + static_cast<std::size_t>(L_), '\0');
    return start;
  }
  // Copies the raw four bytes in the machine's own byte order, so T has to be a 4-byte type;
  // std::int32_t and float are used here.
  template <class T>
  void put(std::size_t at, T v) {
    std::memcpy(bytes_.data() + at, &v, 4);
  }
  std::int32_t L_;
  std::string bytes_;
};

class PrisnivaaFil : public testing::Test {
 protected:
  void TearDown() override { reset_files(); }
  void skriv(const Prisfil& f) { test::write_file("PRICE_LEVELS.BRUV", f.bytes()); }
  // AntVerdier and Verdier are not looked at, because they depend on how far the reader came;
  // tests that care check them afterwards. A failing ASSERT leaves this helper, not the calling
  // test.
  static void forvent_standard(const Prisnivaaer& p) {
    EXPECT_EQ(p.AntNivaaer, 1);
    ASSERT_TRUE(p.Navn.has_storage());
    ASSERT_EQ(p.Navn.extent(1), 1);
    EXPECT_EQ(p.Navn(1), std::string("SUMPRE.BRUV") + std::string(49, ' '));
    ASSERT_TRUE(p.Nivaaverdi.has_storage());
    EXPECT_EQ(p.Nivaaverdi(1), -50.0f);
  }
  test::TempDir dir_{true};
};

TEST_F(PrisnivaaFil, ReadsNamesLevelValuesAndPerLevelValues) {
  // 72 = 60 + 4 + 2 * 4, an exact fit for two values. Verdier is indexed (level, value), so
  // Verdier(3, 2) is the 6.5 of HOY.
  Prisfil f(72, 3, 2);
  f.nivaa("LAV", 10.5f, {1.0f, 2.0f});
  f.nivaa("MIDDELS", 25.0f, {3.0f, 4.0f});
  f.nivaa("HOY", 60.25f, {5.0f, 6.5f});
  skriv(f);
  EXPECT_EQ(LesAntallPrisnivaaer(), 3);
  Prisnivaaer p;
  LesPrisnivaaer(p);
  EXPECT_EQ(p.AntNivaaer, 3);
  EXPECT_EQ(p.AntVerdier, 2);
  EXPECT_EQ(std::as_const(p).Navn(2), "MIDDELS" + std::string(53, ' '));
  EXPECT_EQ(p.Nivaaverdi(1), 10.5f);
  EXPECT_EQ(p.Nivaaverdi(3), 60.25f);
  EXPECT_EQ(p.Verdier(1, 2), 2.0f);
  EXPECT_EQ(p.Verdier(3, 2), 6.5f);
  EXPECT_EQ(p.Verdier(2, 1), 3.0f);
}

TEST_F(PrisnivaaFil, MissingFileGivesTheDefaultLevel) {
  EXPECT_EQ(LesAntallPrisnivaaer(), 1);
  Prisnivaaer p;
  LesPrisnivaaer(p);
  forvent_standard(p);
}

TEST_F(PrisnivaaFil, RecordShorterThanALevelIsAnUnreadableFile) {
  // m = 2 needs L >= 72; 71 cannot hold a level record.
  Prisfil f(71, 2, 2);
  f.nivaa("A", 1.0f, {1.0f, 2.0f});
  f.nivaa("B", 2.0f, {3.0f, 4.0f});
  skriv(f);
  Prisnivaaer p;
  // 9 differs from the file's m of 2, so the last check can tell a kept value from one read.
  p.AntVerdier = 9;
  LesPrisnivaaer(p);
  forvent_standard(p);
  EXPECT_EQ(p.AntVerdier, 9);  // record 1 was not taken
}

// Name and level value go back to the default (-50 instead of 11), while m and the values of level
// 1 stay as read.
TEST_F(PrisnivaaFil, MissingLevelRecordFallsBackAfterTheLevelsRead) {
  Prisfil f(72, 3, 2);
  f.nivaa("A", 11.0f, {1.5f, 2.5f});
  skriv(f);  // records 3 and 4 are missing
  Prisnivaaer p;
  LesPrisnivaaer(p);
  forvent_standard(p);
  EXPECT_EQ(p.AntVerdier, 2);
  EXPECT_EQ(p.Verdier(1, 2), 2.5f);
}

TEST_F(PrisnivaaFil, CountsBeyondTheFileAreRefusedWithoutTakingStorage) {
  // Both counts still fit in 32 bits, but the file ends after record 1.
  Prisfil f(72, 2000000000, 2000000000);
  skriv(f);
  Prisnivaaer p;
  LesPrisnivaaer(p);
  forvent_standard(p);
}

// A valid header with n = 0 is not a damaged file: the count is 0 and no default level is put in.
TEST_F(PrisnivaaFil, NoLevels) {
  skriv(Prisfil(64, 0, 0));
  EXPECT_EQ(LesAntallPrisnivaaer(), 0);
  Prisnivaaer p;
  LesPrisnivaaer(p);
  EXPECT_EQ(p.AntNivaaer, 0);
  EXPECT_EQ(p.Navn.extent(1), 0);
}

TEST_F(PrisnivaaFil, EmptyFileCountsAsOneLevel) {
  test::write_file("PRICE_LEVELS.BRUV", "");
  EXPECT_EQ(LesAntallPrisnivaaer(), 1);
  Prisnivaaer p;
  LesPrisnivaaer(p);
  forvent_standard(p);
}

}  // namespace
}  // namespace vardolin
