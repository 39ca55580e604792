// Text files the SDDP rewrites at the end of a pass (the water-value tables
// and the exports for the short-term model): the lines go to "<name>.tmp",
// which is forced to the storage device and renamed over the old file only
// when every line was written, so a failed write leaves the old file whole.
#pragma once

#include <string>
#include <string_view>

namespace vardolin {

class SddpTextFileWriter {
 public:
  SddpTextFileWriter() = default;
  ~SddpTextFileWriter() { abandon(); }
  SddpTextFileWriter(const SddpTextFileWriter&) = delete;
  SddpTextFileWriter& operator=(const SddpTextFileWriter&) = delete;

  // Opens "<name>.tmp" (the model's form of the name) for writing on a free
  // unit, replacing a stale temporary file. 0, or the open status of
  // util/files/files.hpp (1 when no unit is free); nothing is left behind
  // on failure and `name` is not touched.
  [[nodiscard]] int begin(std::string_view name);
  // Writes one line. The first failing status is kept and returned by
  // commit(); later lines are dropped.
  void line(std::string_view text);
  // Forces the data to the device, closes the unit and renames the
  // temporary file over `name`. 0, the first write status, or 38 when the
  // sync, the close or the rename fails; on failure the temporary file is
  // removed and `name` is as it was.
  [[nodiscard]] int commit();
  // Closes the unit and removes the temporary file (nothing when not begun).
  void abandon();

 private:
  int unit_ = 0;
  int status_ = 0;
  std::string name_;
  std::string temporary_;
};

}  // namespace vardolin
