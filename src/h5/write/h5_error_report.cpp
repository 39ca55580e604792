// The HDF5 library's error reports: one line per file the system refused.
#include "h5/write/h5_error_report.hpp"

#include <hdf5.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

#include "util/screen/console_sink.hpp"

namespace vardolin {
namespace {

struct Report {
  H5SystemFailure first;
  std::set<std::string> named;
  bool exiting = false;  // an error end closes what is still open
};

Report& report() {
  static Report r;
  return r;
}

// The text after `key` up to the quote that ends it ("" when absent).
std::string quoted_after(std::string_view text, std::string_view key) {
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return {};
  const std::size_t from = at + key.size();
  const std::size_t to = text.find('\'', from);
  return std::string(text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
}

// The system failure of one stack entry: the low-level drivers describe a
// failed system call with "filename = '...'" (or "name = '...'") and
// "errno = N".
herr_t look_at(unsigned, const H5E_error2_t* e, void* out) {
  auto& f = *static_cast<H5SystemFailure*>(out);
  if (f.error != 0 || e == nullptr || e->desc == nullptr) return 0;
  const std::string_view desc(e->desc);
  const std::size_t at = desc.find("errno = ");
  if (at == std::string_view::npos) return 0;
  const int error = std::atoi(desc.data() + at + 8);
  // A file that cannot be opened or found is reported by the layer that
  // asked for it; here only what refuses a write.
  if (error != ENOSPC && error != EDQUOT && error != EFBIG && error != EIO) return 0;
  f.error = error;
  f.reason = std::strerror(error);
  f.file = quoted_after(desc, "filename = '");
  if (f.file.empty()) f.file = quoted_after(desc, "name = '");
  constexpr std::string_view kStaged = ".tmp";
  if (f.file.size() > kStaged.size() && f.file.ends_with(kStaged)) f.file.resize(f.file.size() - kStaged.size());
  return 0;
}

herr_t on_error(hid_t stack, void*) {
  H5SystemFailure f;
  (void)H5Ewalk2(stack, H5E_WALK_DOWNWARD, look_at, &f);
  if (f.error == 0) return 0;
  Report& r = report();
  if (r.first.error == 0) r.first = f;
  // A file still open at an error end is one the run did not finish (it is
  // thrown away): its failed flush is no news.
  if (r.exiting || !r.named.insert(f.file).second) return 0;
  console_write_line(" Error when writing " + (f.file.empty() ? std::string("an HDF5 file") : f.file) + ": " +
                     f.reason);
  return 0;
}

}  // namespace

void install_h5_error_report() { (void)H5Eset_auto2(H5E_DEFAULT, on_error, nullptr); }

void quiet_h5_error_report() { report().exiting = true; }

const H5SystemFailure& h5_first_system_failure() { return report().first; }

int h5_system_failures_reported() { return static_cast<int>(report().named.size()); }

void reset_h5_error_report() { report() = Report{}; }

}  // namespace vardolin
