// vardolin-mkdata: writes a demo data set from its description.
//   vardolin-mkdata <description> <folder>
// Exit status 0 when every file was written (or the usage was asked for
// with -h, -help or --help); 1 with a message on standard error when the
// description is refused or a file cannot be written; 2 for a wrong command
// line.
#include "generate.hpp"

#include <iostream>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "usage: vardolin-mkdata <description> <folder>\n"
    "  writes the data set of the description into the folder (demo/demo.spec is an example;\n"
    "  the keys are listed in docs/user-guide.md, A data set)\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    const std::string_view word = argv[1];
    if (word == "-h" || word == "-help" || word == "--help") {
      std::cout << kUsage;
      return 0;
    }
  }
  if (argc != 3) {
    std::cerr << kUsage;
    return 2;
  }
  std::string error;
  std::vector<std::string> files;
  if (vardolin::mkdata::generate(argv[1], argv[2], error, &files) != 0) {
    std::cerr << "vardolin-mkdata: " << error << '\n';
    return 1;
  }
  std::cout << "vardolin-mkdata: " << files.size() << " files written to " << argv[2] << '\n';
  return 0;
}
