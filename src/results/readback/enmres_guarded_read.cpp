// The guarded reads of the aggregate result file.
#include "results/readback/enmres_guarded_read.hpp"

#include "h5/write/h5_write_file.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {

// Moves a file from the writing to the reading layer, then reads text members and records how each
// read ended. The close must come before the read-open flag is set, so that pending tables are on
// file when the read starts. The text readers build on one another: the first-row reader calls the
// column reader, which runs this prologue itself.
void enmres_read_prologue(std::string_view file) {
  EnmresState& s = enmres_state();
  if (s.write_open) {
    h5w_close_file(file);
    s.write_open = false;
  }
  s.read_open = true;
}

int enmres_read_result(int status) {
  enmres_state().status = status;
  return status;
}

int enmres_read_short(std::string_view file, std::string_view group, std::string_view name, std::int64_t n,
                      std::int64_t stored) {
  console_write_line(" Error reading " + std::string(trimmed(group)) + "/" + std::string(trimmed(name)) +
                     " of file " + std::string(trimmed(file)) + ": " + std::to_string(n) + " values asked for, " +
                     std::to_string(stored) + " stored");
  // When a count check fails after a successful read, this replaces the 0 already recorded with 3.
  return enmres_read_result(kEnmresItemShort);
}

int enmres_read_text_column(std::string_view file, std::string_view group, std::string_view table,
                            std::string_view member, int length, PArray<FixedText, 1>& out) {
  enmres_read_prologue(file);
  // Reading into a local keeps the caller's array intact until success is known; the move then
  // hands over the storage without copying the rows.
  PArray<FixedText, 1> fresh;
  int status = 0;
  h5r_read_column_ch(file, group, table, member, fresh, length, status);
  if (status == 0 && !fresh.has_storage()) return enmres_read_short(file, group, table, 1, 0);
  if (status == 0) out = std::move(fresh);
  return enmres_read_result(status);
}

int enmres_read_text_first(std::string_view file, std::string_view group, std::string_view table,
                           std::string_view member, int length, std::string& value) {
  PArray<FixedText, 1> rows;
  const int status = enmres_read_text_column(file, group, table, member, length, rows);
  if (status != 0) return status;
  // Guards row(1) below against a column that has storage but no rows.
  if (rows.size() < 1) return enmres_read_short(file, group, table, 1, 0);
  const PArray<FixedText, 1>& row = rows;
  value = std::string(trimmed(row(1)));
  return 0;
}

}  // namespace vardolin
