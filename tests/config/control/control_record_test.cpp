// Control record of STYREFIL-PB027.YRK: the 16 items at their offsets in
// both directions, the other bytes of the file kept on write-back, the
// empty file, the missing file and a failed write-back.
#include "config/control/control_record.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "../../support/temp_dir.hpp"

namespace vardolin {
namespace {

namespace fs = std::filesystem;

// Builds a control file byte by byte and holds the record's reader and writer against it, so an
// offset that is wrong in the same way in both directions still shows. The helpers encode and
// decode fields without using the code under test, and control_file joins them into one image.
// Each test puts an image, or an empty or absent file, in a temporary folder, calls
// LesStyrefilpost and SkrivStyrefilpost there, and compares the record or the bytes left on disk.
void put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) s[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}
std::uint32_t get32(const std::string& s, std::size_t at) {
  std::uint32_t u = 0;
  // The step through unsigned char matters where char is signed: byte 0xE8 would otherwise widen
  // to 0xFFFFFFE8 and set the higher bytes too.
  for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + k])) << (8 * k);
  return u;
}
void put_text(std::string& s, std::size_t at, std::size_t width, std::string_view t) {
  std::string f(t);
  // resize pads or cuts to exactly the field's width, so the replacement leaves the length of the
  // image and all later offsets unchanged.
  f.resize(width, ' ');
  s.replace(at, width, f);
}

// A control file of two 2048-byte records: the 16 items with distinct
// values, a marked unused tail of record 1 and a marked record 2.
std::string control_file() {
  std::string s(2 * 2048, '\0');
  // The gaps between these offsets are the text fields at 20-79, 80-139, 140-159 and 164-183, and
  // the real at 188.
  const std::uint32_t ints[][2] = {{0, 120},  {4, 7},     {8, 33},    {12, 0xAABBCCDD}, {16, 30}, {160, 161},
                                   {184, 185}, {192, 1951}, {196, 197}, {200, 2024},      {204, 0xFFFFFFFF}};
  for (const auto& [at, v] : ints) put32(s, at, v);
  put_text(s, 20, 60, "enmag.dat");
  put_text(s, 80, 60, "reserved seven");
  put_text(s, 140, 20, "Vassdrag A");
  put_text(s, 164, 20, "reserved ten");
  const float rate = 4.5F;
  std::uint32_t bits = 0;
  // Copies the bit pattern; a plain conversion of 4.5 to an integer would store 4.
  std::memcpy(&bits, &rate, 4);
  put32(s, 188, bits);
  // The last item takes bytes 204-207, so the unused tail begins at 208.
  for (std::size_t k = 208; k < 2048; ++k) s[k] = 'T';
  for (std::size_t k = 2048; k < 4096; ++k) s[k] = 'R';
  return s;
}

TEST(ControlRecord, SixteenItemsAtTheirOffsets) {
  test::TempDir dir(true);
  test::write_file(dir.file("STYREFIL-PB027.YRK"), control_file());
  Styrefilpost p;
  ASSERT_EQ(LesStyrefilpost(p, 0), 0);
  EXPECT_EQ(p.NMOD, 120);
  EXPECT_EQ(p.NPUMP, 7);
  EXPECT_EQ(p.DynForskyvning, 33);
  EXPECT_EQ(static_cast<std::uint32_t>(p.reservert4), 0xAABBCCDDu);
  EXPECT_EQ(p.AntSimAar, 30);
  EXPECT_EQ(p.EnmagFil, "enmag.dat" + std::string(51, ' '));
  EXPECT_EQ(p.reservert7, "reserved seven" + std::string(46, ' '));
  EXPECT_EQ(p.Vassdragsnavn, "Vassdrag A          ");
  EXPECT_EQ(p.reservert9, 161);
  EXPECT_EQ(p.reservert10, "reserved ten        ");
  EXPECT_EQ(p.reservert11, 185);
  EXPECT_EQ(p.Rente, 4.5F);
  EXPECT_EQ(p.ForsteSimAar, 1951);
  EXPECT_EQ(p.reservert14, 197);
  EXPECT_EQ(p.KalenderAar, 2024);
  EXPECT_EQ(p.reservert16, -1);
}

TEST(ControlRecord, WriteBackChangesOnlyTheItemsGiven) {
  test::TempDir dir(true);
  const std::string before = control_file();
  test::write_file(dir.file("STYREFIL-PB027.YRK"), before);
  Styrefilpost p;
  ASSERT_EQ(LesStyrefilpost(p, 0), 0);
  // Unchanged items come back byte for byte.
  ASSERT_EQ(SkrivStyrefilpost(p), 0);
  EXPECT_EQ(test::read_file(dir.file("STYREFIL-PB027.YRK")), before);

  p.NMOD = 5;
  // Given without padding: 9 characters of a 60-character field, which the writer must fill with
  // blanks so that nothing of the old text stays.
  p.EnmagFil = "other.dat";
  p.Rente = 7.25F;
  p.KalenderAar = 2031;
  ASSERT_EQ(SkrivStyrefilpost(p), 0);
  std::string after = test::read_file(dir.file("STYREFIL-PB027.YRK"));
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(get32(after, 0), 5u);
  EXPECT_EQ(after.substr(20, 60), "other.dat" + std::string(51, ' '));
  EXPECT_EQ(get32(after, 188), 0x40E80000u);  // 7.25 as a 4-byte real
  EXPECT_EQ(get32(after, 200), 2031u);
  // Everything else as before: put the four changed fields back and compare.
  std::string restored = after;
  // Each replacement is as long as what it replaces, so the offsets of the later ones still hold.
  restored.replace(0, 4, before.substr(0, 4));
  restored.replace(20, 60, before.substr(20, 60));
  restored.replace(188, 4, before.substr(188, 4));
  restored.replace(200, 4, before.substr(200, 4));
  EXPECT_EQ(restored, before);
  EXPECT_FALSE(fs::exists(dir.file("STYREFIL-PB027.YRK.tmp")));
}

TEST(ControlRecord, EmptyFileGivesBlankTextsZeroRateAndTheLine) {
  test::TempDir dir(true);
  test::write_file(dir.file("STYREFIL-PB027.YRK"), "");
  Styrefilpost p;
  // Values other than zero beforehand, so that the zeros checked below prove that the reader
  // cleared them.
  p.NMOD = 99;
  p.Rente = 3.0F;
  ::testing::internal::CaptureStdout();
  // The 3 is the process number that appears in the printed line.
  EXPECT_EQ(LesStyrefilpost(p, 3), 2);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), " Process  3  feil ved lesing av styrefil\n");
  EXPECT_EQ(p.EnmagFil, std::string(60, ' '));
  EXPECT_EQ(p.reservert7, std::string(60, ' '));
  EXPECT_EQ(p.Vassdragsnavn, std::string(20, ' '));
  EXPECT_EQ(p.reservert10, std::string(20, ' '));
  EXPECT_EQ(p.Rente, 0.0F);
  EXPECT_EQ(p.NMOD, 0);
}

TEST(ControlRecord, MissingFileIsNotCreated) {
  test::TempDir dir(true);
  Styrefilpost p;
  EXPECT_EQ(LesStyrefilpost(p, 0), 1);
  EXPECT_EQ(SkrivStyrefilpost(p), 1);
  EXPECT_FALSE(fs::exists(dir.file("STYREFIL-PB027.YRK")));
  EXPECT_FALSE(fs::exists(dir.file("STYREFIL-PB027.YRK.tmp")));
}

TEST(ControlRecord, FailedWriteBackKeepsTheOldFile) {
  test::TempDir dir(true);
  const std::string before = control_file();
  test::write_file(dir.file("STYREFIL-PB027.YRK"), before);
  fs::create_directory(dir.file("STYREFIL-PB027.YRK.tmp"));  // the temporary name is taken by a folder
  Styrefilpost p;
  ASSERT_EQ(LesStyrefilpost(p, 0), 0);
  // Makes the record differ from the file, so that a write that went through would show in the
  // comparison.
  p.NMOD = 1;
  EXPECT_EQ(SkrivStyrefilpost(p), 3);
  EXPECT_EQ(test::read_file(dir.file("STYREFIL-PB027.YRK")), before);
}

}  // namespace
}  // namespace vardolin
