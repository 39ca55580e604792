// Record images, the direct-access reader and the writer through a
// temporary file.
#include "util/files/record_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "util/files/files.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/little_endian.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"

namespace vardolin {

// A range that holds() refuses is skipped without a sign, here and in the other put methods, so a
// wrong offset leaves the image unchanged.
void RecordImage::put_i32(std::size_t offset, std::int32_t value) {
  if (holds(offset, 4)) put_le_i32(bytes_.data() + offset, value);
}

void RecordImage::put_f32(std::size_t offset, float value) {
  if (holds(offset, 4)) put_le_f32(bytes_.data() + offset, value);
}

void RecordImage::put_f64(std::size_t offset, double value) {
  if (holds(offset, 8)) put_le_f64(bytes_.data() + offset, value);
}

void RecordImage::put_text(std::size_t offset, std::size_t width, std::string_view text) {
  if (!holds(offset, width)) return;
  // Short text is filled with blanks and long text is cut: in a width of 4, "AB" gives "AB" and
  // two blanks, "ABCDE" gives "ABCD".
  for (std::size_t k = 0; k < width; ++k)
    bytes_[offset + k] = static_cast<std::byte>(k < text.size() ? static_cast<unsigned char>(text[k]) : ' ');
}

// A refused range reads as 0, which the caller cannot tell from a stored 0.
std::int32_t RecordImage::i32(std::size_t offset) const {
  if (!holds(offset, 4)) return 0;
  return get_le_i32(bytes_.data() + offset);
}

float RecordImage::f32(std::size_t offset) const {
  if (!holds(offset, 4)) return 0.0F;
  return get_le_f32(bytes_.data() + offset);
}

double RecordImage::f64(std::size_t offset) const {
  if (!holds(offset, 8)) return 0.0;
  return get_le_f64(bytes_.data() + offset);
}

std::string RecordImage::text(std::size_t offset, std::size_t width) const {
  // The result has exactly `width` characters either way, trailing blanks included.
  if (!holds(offset, width)) return std::string(width, ' ');
  std::string s(width, ' ');
  for (std::size_t k = 0; k < width; ++k) s[k] = static_cast<char>(bytes_[offset + k]);
  return s;
}

// ------------------------------------------------------------------ reader

int DirectFileReader::open(std::string_view name, int record_bytes) {
  close();
  const int unit = FREE_UNIT();
  int length = record_bytes;
  // When no unit is free, FREE_UNIT gives 0 and opedir refuses it with status 1; unit_ is set only
  // after success, so a failed open leaves the reader closed.
  const int st = opedir(unit, name, "OLD", "READ", length);
  if (st != 0) {
    (void)CLOSE_UNIT(unit);
    return st;
  }
  unit_ = unit;
  return 0;
}

int DirectFileReader::read(int record, RecordImage& image) const {
  if (unit_ == 0) return kIoNotConnected;
  // The image's size is the byte count asked for, so an image longer than the unit's record length
  // gives status 66.
  return read_record_num(unit_, record, image.bytes(), static_cast<int>(image.size()));
}

void DirectFileReader::close() {
  if (unit_ != 0) (void)CLOSE_UNIT(unit_);
  unit_ = 0;
}

// ------------------------------------------------------------------ writer

namespace {

// Copies the file `from` into `to`, made afresh (the name removed, the file
// created exclusively without following a link). False when a read, the
// creation or a write fails.
bool copy_afresh(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = create_fresh_file(to, O_WRONLY, 0666);
  bool ok = out >= 0;
  std::array<char, 1 << 16> buf{};
  while (ok) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Zero bytes is the end of the file and the only good way out of the loop; a negative count
      // is a read error.
      ok = n == 0;
      break;
    }
    // A write may take fewer bytes than asked: if 40000 of 65536 are taken, the next call starts
    // at 40000 with 25536 left. A write of zero bytes counts as failure, so the loop cannot spin.
    for (ssize_t at = 0; at < n && ok;) {
      const ssize_t w = ::write(out, buf.data() + at, static_cast<std::size_t>(n - at));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      at += w > 0 ? w : 0;
    }
  }
  (void)::close(in);
  // Some systems report a failed write only at close, so its result counts too.
  if (out >= 0 && ::close(out) != 0) ok = false;
  return ok;
}

}  // namespace

int DirectFileWriter::begin(std::string_view name, int record_bytes, bool keep_old) {
  // This must come before name_ changes, because abandon() still needs the name and temporary of
  // an unfinished earlier file.
  abandon();
  name_ = std::string(name);
  temporary_ = name_ + ".tmp";
  std::error_code ec;
  const std::filesystem::path temp_path(os_path(temporary_));
  if (keep_old) {
    const std::filesystem::path old_path(os_path(name_));
    if (!std::filesystem::is_regular_file(old_path, ec)) {
      temporary_.clear();
      return kIoMissing;
    }
    if (!copy_afresh(old_path.string(), temp_path.string())) {
      remove_own_file(temp_path.string());
      // With temporary_ empty, a later abandon() does nothing for this failed start.
      temporary_.clear();
      return kIoErrWrite;
    }
  }
  const int unit = FREE_UNIT();
  int length = record_bytes;
  // "OLD" keeps the records just copied, so single ones can be rewritten; "REPLACE" starts without
  // any.
  const int st = opedir(unit, temporary_, keep_old ? "OLD" : "REPLACE", "READWRITE", length);
  if (st != 0) {
    (void)CLOSE_UNIT(unit);
    if (keep_old) remove_own_file(temp_path.string());
    temporary_.clear();
    return st;
  }
  unit_ = unit;
  note_temporary_file(os_path(temporary_));
  return 0;
}

int DirectFileWriter::write(int record, const RecordImage& image) {
  if (unit_ == 0) return kIoNotConnected;
  return write_record_num(unit_, record, image.bytes(), static_cast<int>(image.size()));
}

int DirectFileWriter::commit() {
  if (unit_ == 0) return kIoNotConnected;
  int st = sync_unit(unit_);
  // The first failure is the one returned: a close error shows only if the sync succeeded, and
  // either one prevents the placing.
  if (CLOSE_UNIT(unit_) != 0 && st == 0) st = kIoErrWrite;
  unit_ = 0;
  if (st == 0) st = place_finished_file(temporary_, name_);
  // temporary_ is still set here, which makes abandon() remove the unplaced file.
  if (st != 0) {
    abandon();
    return st;
  }
  // An empty temporary_ marks the work as done, so a later abandon() leaves the placed file alone.
  temporary_.clear();
  return 0;
}

void DirectFileWriter::abandon() {
  if (unit_ != 0) (void)CLOSE_UNIT(unit_);
  unit_ = 0;
  if (!temporary_.empty()) {
    // Begun and not put in place: the file of the name was not made whole.
    spoil_held_file(name_);
    remove_own_file(os_path(temporary_));
    temporary_.clear();
  }
}

}  // namespace vardolin
