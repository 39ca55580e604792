// Control record: byte layout, reader and the rewrite through a temporary file.
#include "run/main/control_record.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "util/control/control_file.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

using Bytes = std::array<std::byte, kStyrefilpostBytes>;

// Shifting the unsigned value fixes the byte order whatever the host's: 2048 (0x800) is stored as
// 00 08 00 00. The index is not checked, so at + 4 must stay within the 208 bytes.
void put_int(Bytes& b, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (std::size_t k = 0; k < 4; ++k) b[at + k] = static_cast<std::byte>((u >> (8 * k)) & 0xFFu);
}

std::int32_t get_int(const Bytes& b, std::size_t at) {
  std::uint32_t u = 0;
  // Each byte is widened to 32 unsigned bits before the shift; a signed int could not hold a top
  // byte of 0x80 or more moved up by 24.
  for (std::size_t k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(b[at + k]) << (8 * k);
  return static_cast<std::int32_t>(u);
}

void put_real(Bytes& b, std::size_t at, float v) {
  std::uint32_t u = 0;
  // Copies the bit pattern, not the value, so a real passes through put_int and get_int unchanged;
  // a cast would round 6.5 to 6.
  std::memcpy(&u, &v, 4);
  put_int(b, at, static_cast<std::int32_t>(u));
}

float get_real(const Bytes& b, std::size_t at) {
  const auto u = static_cast<std::uint32_t>(get_int(b, at));
  float v = 0.0f;
  std::memcpy(&v, &u, 4);
  return v;
}

void put_text(Bytes& b, std::size_t at, std::size_t width, std::string_view s) {
  for (std::size_t k = 0; k < width; ++k) {
    // A text longer than width is cut without notice, a shorter one is filled with blanks up to
    // the field's end.
    b[at + k] = static_cast<std::byte>(k < s.size() ? static_cast<unsigned char>(s[k]) : ' ');
  }
}

// The text of the field without its trailing blanks (every code <= 32).
std::string get_text(const Bytes& b, std::size_t at, std::size_t width) {
  std::string s(width, ' ');
  for (std::size_t k = 0; k < width; ++k) s[k] = static_cast<char>(b[at + k]);
  std::size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= 32) --n;
  // For "AB" followed by blanks n ends at 2; a field of only blanks or zero bytes gives an empty
  // string. Leading blanks stay.
  s.resize(n);
  return s;
}

// Writes all bytes to the descriptor; false on any failure.
bool write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    // One call may take fewer bytes than asked, so the loop goes on with the rest.
    const ssize_t w = ::write(fd, data, n);
    if (w <= 0) return false;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

std::string styrefil_navn() {
  std::string name(kControlFileName);
  BUILD_FILENAME(name, "", kControlFileExtension);
  return name;
}

// Each offset is the previous one plus that item's width, ending at 204 + 4 = 208. The offsets
// must match those in dekod_styrefilpost.
Bytes kod_styrefilpost(const Styrefilpost& p) {
  Bytes b{};
  put_int(b, 0, p.NMOD);
  put_int(b, 4, p.NPUMP);
  put_int(b, 8, p.DynForskyvning);
  put_int(b, 12, p.Reservert4);
  put_int(b, 16, p.AntSimAar);
  put_text(b, 20, 60, p.EnmagFil);
  put_text(b, 80, 60, p.Reservert7);
  put_text(b, 140, 20, p.Vassdragsnavn);
  put_int(b, 160, p.Reservert9);
  put_text(b, 164, 20, p.Reservert10);
  put_int(b, 184, p.Reservert11);
  put_real(b, 188, p.Rente);
  put_int(b, 192, p.ForsteSimAar);
  put_int(b, 196, p.Reservert14);
  put_int(b, 200, p.KalenderAar);
  put_int(b, 204, p.Reservert16);
  return b;
}

// Numbers survive a decode and encode unchanged, but texts may not: a field padded with zero bytes
// is written back padded with blanks.
Styrefilpost dekod_styrefilpost(const Bytes& b) {
  Styrefilpost p;
  p.NMOD = get_int(b, 0);
  p.NPUMP = get_int(b, 4);
  p.DynForskyvning = get_int(b, 8);
  p.Reservert4 = get_int(b, 12);
  p.AntSimAar = get_int(b, 16);
  p.EnmagFil = get_text(b, 20, 60);
  p.Reservert7 = get_text(b, 80, 60);
  p.Vassdragsnavn = get_text(b, 140, 20);
  p.Reservert9 = get_int(b, 160);
  p.Reservert10 = get_text(b, 164, 20);
  p.Reservert11 = get_int(b, 184);
  p.Rente = get_real(b, 188);
  p.ForsteSimAar = get_int(b, 192);
  p.Reservert14 = get_int(b, 196);
  p.KalenderAar = get_int(b, 200);
  p.Reservert16 = get_int(b, 204);
  return p;
}

int LesStyrefil(std::string_view name, Styrefilpost& post) {
  std::ifstream in(os_path(name), std::ios::binary);
  if (!in) return kStyrefilIkkeApnet;
  Bytes b{};
  in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
  // Only the 208 item bytes are asked for, so a file shorter than a full record still reads if it
  // holds these.
  if (in.gcount() != static_cast<std::streamsize>(b.size())) {
    // A short record: nothing of it is used.
    post = Styrefilpost{};
    return kStyrefilIkkeLest;
  }
  post = dekod_styrefilpost(b);
  return 0;
}

int SkrivStyrefil(std::string_view name, const Styrefilpost& post) {
  const std::filesystem::path path(os_path(name));
  std::vector<char> content;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return kStyrefilIkkeApnet;
    // The whole file is loaded because the rename replaces all of it, including the records after
    // the first.
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return kStyrefilIkkeApnet;
  }
  // A short file is extended with zeros to one full record, which also gives the copy below room
  // for its 208 bytes.
  if (content.size() < static_cast<std::size_t>(kControlRecordBytes)) {
    content.resize(static_cast<std::size_t>(kControlRecordBytes), '\0');
  }
  const Bytes b = kod_styrefilpost(post);
  std::memcpy(content.data(), b.data(), b.size());

  std::filesystem::path tmp = path;
  // The suffix keeps the temporary file in the same folder, since a rename cannot cross file
  // systems. O_TRUNC below empties one left by an earlier run.
  tmp += ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return kStyrefilIkkeApnet;
  // The data must reach the disk before the rename, or a crash could leave the real name on
  // incomplete content.
  const bool written = write_all(fd, content.data(), content.size()) && ::fsync(fd) == 0;
  // Closed even after a failed write, so the descriptor is released; close can itself report a
  // late write error.
  const bool closed = ::close(fd) == 0;
  std::error_code ec;
  if (!written || !closed) {
    std::filesystem::remove(tmp, ec);
    return kStyrefilIkkeApnet;
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return kStyrefilIkkeApnet;
  }
  return 0;
}

}  // namespace vardolin
