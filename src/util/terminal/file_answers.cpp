// The last file answer and whether its file could be read.
#include "util/terminal/file_answers.hpp"

#include "util/terminal/flex_state.hpp"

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

}  // namespace

void flex_note_file_answer(std::string_view file, bool failed) {
  FileAnswer& a = last_answer();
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
