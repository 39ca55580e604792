// The temporary-file writer of the SDDP's text outputs.
#include "sddp/reports/text_file.hpp"

#include <filesystem>
#include <system_error>

#include "util/files/files.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"

namespace vardolin {

int SddpTextFileWriter::begin(std::string_view name) {
  abandon();
  name_ = std::string(name);
  temporary_ = name_ + ".tmp";
  status_ = 0;
  const int unit = FREE_UNIT();
  const int st = opeseq(unit, temporary_, "REPLACE", "WRITE");
  if (st != 0) {
    // A held file that cannot be begun is not written: the run's set is not whole.
    spoil_held_file(name_);
    temporary_.clear();
    return st;
  }
  unit_ = unit;
  note_temporary_file(os_path(temporary_));
  return 0;
}

void SddpTextFileWriter::line(std::string_view text) {
  if (unit_ == 0 || status_ != 0) return;
  const int st = write_line(unit_, text);
  if (st != 0) status_ = st;
}

int SddpTextFileWriter::commit() {
  if (unit_ == 0) return kIoNotConnected;
  int st = status_;
  if (st == 0 && sync_unit(unit_) != 0) st = kIoErrWrite;
  if (CLOSE_UNIT(unit_) != 0 && st == 0) st = kIoErrWrite;
  unit_ = 0;
  // A finished file of a held name stays a temporary file until the run's
  // commit: place_finished_file keeps it on the list that a stop signal
  // clears, so it is forgotten here only when it is gone.
  if (st == 0) st = place_finished_file(temporary_, name_);
  if (st != 0) {
    spoil_held_file(name_);
    remove_own_file(os_path(temporary_));
  }
  temporary_.clear();
  return st;
}

void SddpTextFileWriter::abandon() {
  if (unit_ != 0) {
    (void)CLOSE_UNIT(unit_, "DELETE");
    unit_ = 0;
  }
  if (!temporary_.empty()) {
    // Begun and not put in place: the file of the name was not made whole.
    spoil_held_file(name_);
    remove_own_file(os_path(temporary_));
    temporary_.clear();
  }
}

}  // namespace vardolin
