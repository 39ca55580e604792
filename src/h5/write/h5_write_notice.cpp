// The HDF5 library notice.
#include "h5/write/h5_write_notice.hpp"

#include "h5/write/h5_write_layer.hpp"
#include "util/files/files.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/screen/console_sink.hpp"

#include <filesystem>
#include <system_error>

namespace vardolin {

namespace {

constexpr std::string_view kNoticeFile = "hdf5_copywrite.dat";

bool is_ruler(std::string_view line) {
  line = h5w_strip(line);
  return line.size() >= 3 && line.find_first_not_of('-') == std::string_view::npos;
}

// The license text of the "Files: *" paragraph, one entry per line.
std::vector<std::string> license_block(std::string_view text) {
  std::vector<std::string> lines;
  bool in_files_all = false;
  bool in_license = false;
  std::size_t pos = 0;
  // The bound includes text.size() so that an empty last line is still visited; a last line
  // without a newline sets pos to size + 1, which ends the loop.
  while (pos <= text.size()) {
    const std::size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (h5_trim(line).empty()) {  // a blank line ends a paragraph of the format
      if (in_license) break;
      in_files_all = false;
      continue;
    }
    // This test stands before the one that sets in_license, so text on the "License:" line itself
    // is never stored. Continuation lines must begin with a blank or tab, of which one is removed.
    if (in_license) {
      if (line.front() != ' ' && line.front() != '\t') break;  // the next field
      line.remove_prefix(1);
      lines.emplace_back(h5_trim(line) == "." ? std::string_view() : h5_trim(line));
      continue;
    }
    if (line.starts_with("Files:")) in_files_all = h5w_strip(line.substr(6)) == "*";
    if (in_files_all && line.starts_with("License:")) in_license = true;
  }
  return lines;
}

}  // namespace

std::vector<std::string> h5w_notice_lines(std::string_view copyright) {
  const std::vector<std::string> raw = license_block(copyright);
  std::vector<std::string> out;
  bool headings = true;
  std::string paragraph;
  auto end_paragraph = [&] {
    if (!paragraph.empty()) out.push_back(paragraph);
    paragraph.clear();
  };
  for (const std::string& line : raw) {
    if (line.empty()) {
      end_paragraph();
      out.emplace_back();
      continue;
    }
    // Rulers count only after the headings, so a dashed line inside the title block is kept as an
    // ordinary line.
    if (!headings && is_ruler(line)) break;  // the notice ends; appendices follow
    if (headings) {
      end_paragraph();
      out.push_back(line);
      if (h5w_strip(line).starts_with("All rights reserved")) headings = false;
      continue;
    }
    if (!paragraph.empty()) paragraph.push_back(' ');
    // The first line of a paragraph keeps its indentation and the following ones lose theirs: " a"
    // and " b" become " a b".
    paragraph.append(paragraph.empty() ? std::string_view(line) : h5w_strip(line));
  }
  // The last paragraph may end at a ruler or at the end of the text, without an empty line to
  // flush it.
  end_paragraph();
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

void h5w_write_hdf5_notice() {
  if (!is_master()) return;
  const std::vector<std::string> lines = h5w_notice_lines(h5w_package_copyright());
  auto list_line = [](std::string_view text) { return text.empty() ? std::string() : " " + std::string(text); };
  console_write_line("");
  // With fewer than two notice lines, empty lines are printed instead, so the console block keeps
  // its height.
  for (std::size_t i = 0; i < 2; ++i) console_write_line(list_line(i < lines.size() ? lines[i] : ""));
  console_write_line("");
  console_write_line(" See: ./hdf5_copywrite.dat");
  console_write_line("");
  console_write_line("");
  // Written under a temporary name and renamed over the old copy.
  const std::string temporary = std::string(kNoticeFile) + ".tmp";
  const int unit = FREE_UNIT();
  if (opeseq(unit, temporary, "REPLACE", "WRITE") != 0) return;
  int status = 0;
  for (const std::string& line : lines) {
    // After the first failure the remaining lines are skipped, but the unit is still closed below.
    if (status == 0) status = write_line(unit, list_line(line));
  }
  const int closed = CLOSE_UNIT(unit);
  std::error_code ec;
  // The close status counts too, because buffered output may fail only then; an incomplete file
  // must not replace the old copy.
  if (status != 0 || closed != 0) {
    std::filesystem::remove(temporary, ec);
    return;
  }
  // Put in place only while the temporary file is the one written here.
  if (place_finished_file(temporary, kNoticeFile) != 0) remove_own_file(os_path(temporary));
}

}  // namespace vardolin
