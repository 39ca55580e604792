// The last file answer and whether its file could be read.
#include "util/terminal/file_answers.hpp"

#include "util/files/files.hpp"
#include "util/terminal/flex_state.hpp"

#include <filesystem>
#include <system_error>

namespace vardolin {
namespace {

struct FileAnswer {
  bool failed = false;  // the file named last could not be opened or read
  std::string file;     // its name
};

FileAnswer& last_answer() {
  static FileAnswer a;
  return a;
}

bool found(std::string_view file) {
  std::error_code ec;
  return std::filesystem::exists(os_path(file), ec);
}

}  // namespace

void flex_note_file_answer(std::string_view file, bool failed) {
  FileAnswer& a = last_answer();
  // In a row of failed answers the first file is named (the answers after
  // it were meant for the next questions and are read as file names), unless
  // a later file was there but could not be read while the first was not.
  if (failed && a.failed && !(found(file) && !found(a.file))) return;
  a.failed = failed;
  a.file = failed ? std::string(file) : std::string();
}

bool flex_input_ended_after_file_error(std::string& file) {
  const FileAnswer& a = last_answer();
  if (!flex_state().end_of_input || !a.failed) return false;
  file = a.file;
  return true;
}

void reset_file_answers() { last_answer() = FileAnswer{}; }

}  // namespace vardolin
