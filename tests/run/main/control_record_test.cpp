// The control record: the 16 items at their byte offsets, read and
// rewritten in place of the old file; an empty file and a missing one.
#include "run/main/control_record.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

// Stores v low byte first whatever the host's byte order: 1500 (0x5DC) becomes DC 05 00 00.
// Indexing does not grow the string, so b must already hold at + 4 bytes.
void put_le(std::string& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFFu);
}

// Inverse of put_le. The cast through unsigned char matters where char is signed: a byte 0xDC
// would otherwise widen to 0xFFFFFFDC and the OR would set all the higher bits.
std::uint32_t get_le(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)])) << (8 * k);
  return v;
}

// Pads with blanks, then cuts to width, so exactly width bytes replace width bytes and no later
// offset moves. "ELVA" in a field of 20 gets 16 blanks.
void put_str(std::string& b, std::size_t at, std::size_t width, const std::string& s) {
  b.replace(at, width, (s + std::string(width, ' ')).substr(0, width));
}

// Two records of 2048 bytes: record 1 with the items by hand, 0xAB bytes
// behind them, record 2 all 0x5C.
std::string fixture() {
  std::string b(4096, '\x5c');
  b.replace(0, 2048, std::string(2048, '\xab'));
  put_le(b, 0, 12);
  put_le(b, 4, 3);
  put_le(b, 8, 40);
  // The two's complement pattern of -2, so the read must treat the item as signed.
  put_le(b, 12, 0xFFFFFFFEu);
  put_le(b, 16, 30);
  put_str(b, 20, 60, "omr.ENMD");
  put_str(b, 80, 60, "reserved seven");
  put_str(b, 140, 20, "ELVA");
  put_le(b, 160, 9);
  put_str(b, 164, 20, "ten");
  put_le(b, 184, 11);
  put_le(b, 188, 0x40A00000u);  // 5.0f
  put_le(b, 192, 1958);
  put_le(b, 196, 14);
  put_le(b, 200, 2024);
  // The last item fills bytes 204 to 207; the 0xAB filler begins at 208.
  put_le(b, 204, 0xFFFFFFFFu);
  return b;
}

TEST(Styrefil, SixteenItemsAtTheirOffsetsAndARewriteThatKeepsTheRest) {
  test::TempDir dir;
  const std::string name = dir.file("STYREFIL-PB027.YRK");
  test::write_file(name, fixture());
  Styrefilpost p;
  ASSERT_EQ(LesStyrefil(name, p), 0);
  EXPECT_EQ(p.NMOD, 12);
  EXPECT_EQ(p.NPUMP, 3);
  EXPECT_EQ(p.DynForskyvning, 40);
  EXPECT_EQ(p.Reservert4, -2);
  EXPECT_EQ(p.AntSimAar, 30);
  // The field holds 60 bytes, so equality here also requires the padding blanks to be dropped on
  // reading.
  EXPECT_EQ(p.EnmagFil, "omr.ENMD");
  EXPECT_EQ(p.Reservert7, "reserved seven");
  EXPECT_EQ(p.Vassdragsnavn, "ELVA");
  EXPECT_EQ(p.Reservert9, 9);
  EXPECT_EQ(p.Reservert10, "ten");
  EXPECT_EQ(p.Reservert11, 11);
  EXPECT_EQ(p.Rente, 5.0f);
  EXPECT_EQ(p.ForsteSimAar, 1958);
  EXPECT_EQ(p.Reservert14, 14);
  EXPECT_EQ(p.KalenderAar, 2024);
  EXPECT_EQ(p.Reservert16, -1);

  // Unchanged items are written back byte for byte.
  ASSERT_EQ(SkrivStyrefil(name, p), 0);
  EXPECT_EQ(test::read_file(name), fixture());

  // 1500 needs two bytes, so a wrong byte order would show, unlike with the old value 12.
  p.NMOD = 1500;
  p.Rente = 2.5f;
  p.KalenderAar = 1999;
  p.EnmagFil = "ny.ENMD";
  ASSERT_EQ(SkrivStyrefil(name, p), 0);
  const std::string after = test::read_file(name);
  ASSERT_EQ(after.size(), 4096u);
  EXPECT_EQ(get_le(after, 0), 1500u);
  EXPECT_EQ(get_le(after, 188), 0x40200000u);  // 2.5f
  EXPECT_EQ(get_le(after, 200), 1999u);
  // The new name is one character shorter than the old one; without padding, the old final D would
  // remain at byte 27.
  EXPECT_EQ(after.substr(20, 60), "ny.ENMD" + std::string(53, ' '));
  EXPECT_EQ(after.substr(140, 20), "ELVA" + std::string(16, ' '));
  // Covers both the filler of record 1 and the whole of record 2.
  EXPECT_EQ(after.substr(208), fixture().substr(208));
  EXPECT_FALSE(std::filesystem::exists(name + ".tmp"));
}

TEST(Styrefil, EmptyFileGivesBlankTextsAndZerosMissingFileIsStatus200) {
  test::TempDir dir;
  const std::string name = dir.file("STYREFIL-PB027.YRK");
  test::write_file(name, "");
  Styrefilpost p;
  // Non-default values beforehand prove that the failed read resets the items instead of leaving
  // them alone.
  p.EnmagFil = "old";
  p.Rente = 3.0f;
  p.NMOD = 5;
  EXPECT_EQ(LesStyrefil(name, p), kStyrefilIkkeLest);
  EXPECT_EQ(p.EnmagFil, "");
  EXPECT_EQ(p.Reservert7, "");
  EXPECT_EQ(p.Vassdragsnavn, "");
  EXPECT_EQ(p.Reservert10, "");
  EXPECT_EQ(p.Rente, 0.0f);
  EXPECT_EQ(p.NMOD, 0);

  // Writing into the empty file gives a whole first record.
  p.NMOD = 4;
  ASSERT_EQ(SkrivStyrefil(name, p), 0);
  const std::string after = test::read_file(name);
  ASSERT_EQ(after.size(), 2048u);
  EXPECT_EQ(get_le(after, 0), 4u);
  // An empty text is stored as blanks, not as zero bytes.
  EXPECT_EQ(after.substr(20, 60), std::string(60, ' '));

  const std::string missing = dir.file("NONE.YRK");
  EXPECT_EQ(LesStyrefil(missing, p), kStyrefilIkkeApnet);
  // Writing needs an existing file: it returns the same status as reading and creates nothing.
  EXPECT_EQ(SkrivStyrefil(missing, p), kStyrefilIkkeApnet);
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(styrefil_navn(), "STYREFIL-PB027.YRK");
}

}  // namespace
}  // namespace vardolin
