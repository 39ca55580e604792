// Direct-access files of fixed-length records read and written whole: the
// byte image of one record with little-endian fields at byte offsets, a
// reader that opens an existing file read-only and closes it on every way
// out, and a writer that builds the file under "<name>.tmp", forces it to the
// storage device and renames it over the old file, so that a failed write
// never leaves a half-written file in place of the old one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// The bytes of one record. Fields are little-endian at byte offsets; a put
// outside the image is ignored and a get outside it gives 0 (or blanks), so
// callers test holds() where the size comes from a file.
class RecordImage {
 public:
  explicit RecordImage(std::size_t bytes = 0) : bytes_(bytes, std::byte{0}) {}
  // New size; added bytes are 0.
  void resize(std::size_t bytes) { bytes_.resize(bytes, std::byte{0}); }
  std::size_t size() const { return bytes_.size(); }
  // True when `width` bytes from `offset` lie inside the image.
  bool holds(std::size_t offset, std::size_t width) const {
    return offset <= bytes_.size() && width <= bytes_.size() - offset;
  }

  void put_i32(std::size_t offset, std::int32_t value);
  void put_f32(std::size_t offset, float value);
  void put_f64(std::size_t offset, double value);
  // The text cut or blank-padded to `width` bytes.
  void put_text(std::size_t offset, std::size_t width, std::string_view text);

  std::int32_t i32(std::size_t offset) const;
  float f32(std::size_t offset) const;
  double f64(std::size_t offset) const;
  // `width` bytes as they are (blanks outside the image).
  std::string text(std::size_t offset, std::size_t width) const;

  std::span<std::byte> bytes() { return bytes_; }
  std::span<const std::byte> bytes() const { return bytes_; }

 private:
  std::vector<std::byte> bytes_;
};

// Reads records of an existing direct-access file. The unit is closed when
// the object goes or close() is called.
class DirectFileReader {
 public:
  DirectFileReader() = default;
  ~DirectFileReader() { close(); }
  DirectFileReader(const DirectFileReader&) = delete;
  DirectFileReader& operator=(const DirectFileReader&) = delete;

  // Opens `name` (the model's form; turned into an operating-system path by
  // the open) with status "OLD", read-only, on a free unit, with records of
  // `record_bytes` bytes. 0, or the open status of files.hpp (29 missing,
  // 1 no free unit, 66 a record length out of range, ...).
  [[nodiscard]] int open(std::string_view name, int record_bytes);
  // Reads the first image.size() bytes of record `record` (1-based) into the
  // image. 0, 36 when the record lies (even partly) beyond the end of the
  // file, 66 when the image is longer than a record, 32 when not open.
  [[nodiscard]] int read(int record, RecordImage& image) const;
  void close();
  int unit() const { return unit_; }

 private:
  int unit_ = 0;
};

// Writes a direct-access file under "<name>.tmp" and puts it in place with
// commit(). Until commit() succeeds the file `name` is not touched; a writer
// that goes without commit() removes its temporary file.
class DirectFileWriter {
 public:
  DirectFileWriter() = default;
  ~DirectFileWriter() { abandon(); }
  DirectFileWriter(const DirectFileWriter&) = delete;
  DirectFileWriter& operator=(const DirectFileWriter&) = delete;

  // Starts the temporary file "<name>.tmp" on a free unit with records of
  // `record_bytes` bytes. With keep_old the temporary file starts as a copy
  // of `name`, which must exist (status 29 otherwise), so that records not
  // written keep their bytes; without it the file starts empty. 0, or the
  // open status of files.hpp; nothing is left behind on failure.
  [[nodiscard]] int begin(std::string_view name, int record_bytes, bool keep_old = false);
  // Writes the image as record `record` (1-based), zero-padded to the whole
  // record. 0, 38 write error, 66 image longer than a record, 32 no begin().
  [[nodiscard]] int write(int record, const RecordImage& image);
  // Forces the data to the storage device, closes the unit and renames the
  // temporary file over `name`. 0, or 38 when the sync, the close or the
  // rename fails; then the temporary file is removed and `name` is as it was.
  [[nodiscard]] int commit();
  // Closes the unit and removes the temporary file (nothing when not begun).
  void abandon();
  int unit() const { return unit_; }
  // The temporary file's name ("<name>.tmp").
  const std::string& temporary_name() const { return temporary_; }

 private:
  int unit_ = 0;
  std::string name_;
  std::string temporary_;
};

}  // namespace vardolin
