// vardolin-mkdata: writes a demo data set from its description.
//   vardolin-mkdata <description> <folder>
// Exit status 0 when every file was written; 1 with a message on standard
// error when the description is refused or a file cannot be written; 2 for
// a wrong command line.
#include "generate.hpp"

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vardolin-mkdata <description> <folder>\n";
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
