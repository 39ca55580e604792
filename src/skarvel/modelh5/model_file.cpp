// The shared parts of the model.h5 writers (see model_file.hpp).
#include "skarvel/modelh5/model_file.hpp"

#include "config/environment/environment.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "util/files/files.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace vardolin {

// Opens model.h5 for change, deletes old objects from it and hands new tables to the result-file
// layer, with unit 1 used throughout. A writer creates a ModelFileCopy, gives its path to the
// delete and column calls, and collects errors in one WriteSteps, whose outcome decides the
// argument of finish().
std::string modellfil_h5() { return std::string(trimmed(Standardfilnavn.model)); }

bool aapne_modellfil_h5(std::string_view file) {
  // The reading layer may hold the file open read-only from an earlier read.
  h5r_close_file(file);
  // Cleared before the existence test, so a status left by earlier work is not polled as a failure
  // of the new steps, even when the file is missing.
  resfile_status() = 0;
  std::error_code ec;
  // The error_code overload does not throw; a test that fails counts as a missing file.
  if (!std::filesystem::exists(os_path(file), ec)) return false;
  resfile_open(1, file);
  return true;
}

void SlettObjektIModellH5(std::string_view group, std::string_view name, std::optional<std::string_view> to) {
  const std::string file = to ? std::string(*to) : modellfil_h5();
  if (!aapne_modellfil_h5(file)) return;
  // The object is named by its whole path from the root: the writing layer
  // deletes inside a group only when it has that group registered, which a
  // file just opened has not.
  std::string g(trimmed(group));
  while (!g.empty() && g.front() == '/') g.erase(0, 1);
  // Group "/hydro_data" and name "hydro_parameters" give "hydro_data/hydro_parameters"; group "/"
  // is stripped to nothing and leaves the name alone.
  const std::string path = g.empty() ? std::string(trimmed(name)) : g + "/" + std::string(trimmed(name));
  resfile_delete(1, file, "/", path);
}

void SlettHydroParametreH5(std::string_view group, std::optional<std::string_view> file) {
  SlettObjektIModellH5(group, "hydro_parameters", file);
}

void SlettModellgruppeH5(std::string_view name, std::optional<std::string_view> file) {
  SlettObjektIModellH5("/", name, file);
}

ModelFileCopy::ModelFileCopy(std::string file) : file_(std::move(file)), copy_(file_ + ".tmp") {
  for (const std::string* name : {&file_, &copy_}) {
    h5r_close_file(*name);
    resfile_close(1, *name);
  }
  std::error_code ec;
  // A leftover copy must go first: copy_file without options refuses an existing target, and with
  // no original the writer would add to the stale contents.
  std::filesystem::remove(os_path(copy_), ec);
  if (std::filesystem::exists(os_path(file_), ec)) {
    ready_ = std::filesystem::copy_file(os_path(file_), os_path(copy_), ec) && !ec;
  } else {
    // A missing file leaves ec clear and counts as ready; only an existence test that itself
    // failed gives false.
    ready_ = !ec;
  }
}

ModelFileCopy::~ModelFileCopy() {
  if (!finished_) finish(false);
}

// Does not close the copy, so the caller closes it first; columns added without an immediate write
// reach the file only at that close. A failed rename falls through to the removal, which leaves
// the original file in place.
bool ModelFileCopy::finish(bool ok) {
  finished_ = true;
  std::error_code ec;
  if (ok && ready_) {
    std::filesystem::rename(os_path(copy_), os_path(file_), ec);
    if (!ec) return true;
  }
  std::filesystem::remove(os_path(copy_), ec);
  return false;
}

bool WriteSteps::poll(std::string_view what) {
  if (!resfile_error()) return false;
  // An empty first_ means no failure to failed(), so `what` must not be empty. Later errors still
  // return true but do not replace the name.
  if (first_.empty()) first_ = std::string(what);
  return true;
}

TableColumns::TableColumns(std::string file, std::string group, std::string table)
    : file_(std::move(file)), group_(std::move(group)), table_(std::move(table)) {}

void TableColumns::ints(std::string name, std::vector<std::int32_t> values) {
  columns_.push_back({std::move(name), 0, std::move(values), {}, {}});
}
void TableColumns::logicals(std::string name, std::vector<std::int32_t> values) {
  columns_.push_back({std::move(name), 1, std::move(values), {}, {}});
}
void TableColumns::reals(std::string name, std::vector<float> values) {
  columns_.push_back({std::move(name), 2, {}, std::move(values), {}});
}
void TableColumns::texts(std::string name, std::vector<std::string> values) {
  columns_.push_back({std::move(name), 3, {}, {}, std::move(values)});
}

void TableColumns::write(WriteSteps& steps, bool write_now) const {
  const std::size_t n = columns_.size();
  for (std::size_t k = 0; k < n; ++k) {
    // Order of adding: 0, n-1, n-2, ..., 1.
    const Column& c = columns_[k == 0 ? 0 : n - k];
    // Only the last add may trigger the write, since the table must have its columns by then. With
    // four columns the order is 0, 3, 2, 1, so column 1 carries the flag; a single column carries
    // it itself.
    const std::optional<bool> now = (write_now && k + 1 == n) ? std::optional<bool>(true) : std::nullopt;
    switch (c.kind) {
      case 0: resfile_add_column_int_array(1, file_, group_, table_, c.name, c.ints, now); break;
      case 1: resfile_add_column_logical_array(1, file_, group_, table_, c.name, c.ints, now); break;
      case 2: resfile_add_column_real_array(1, file_, group_, table_, c.name, c.reals, now); break;
      default: resfile_add_column_char_array(1, file_, group_, table_, c.name, c.texts, now); break;
    }
    steps.poll(group_ + "/" + table_ + "/" + c.name);
  }
}

std::int32_t StorsteHeltall(std::span<const std::int32_t> values) {
  std::int32_t largest = 0;
  for (const std::int32_t v : values) largest = std::max(largest, v);
  return largest;
}

std::int64_t SumHeltall(std::span<const std::int32_t> values) {
  // Summed in 64 bits, so totals beyond the 32-bit range do not overflow.
  std::int64_t sum = 0;
  for (const std::int32_t v : values) sum += v;
  return sum;
}

std::string upcased(std::string_view text) {
  std::string s(trimmed(text));
  UPCASE(s);
  return s;
}

std::string cut(std::string_view text, std::size_t width) { return std::string(text.substr(0, width)); }

}  // namespace vardolin
