// Helpers of the result-file interface tests: console capture helpers and
// h5dump's view of a file, parsed into extents, numbers, texts and names.
#include "resfile_test_support.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

// Turns the printed output of h5dump into values that a test can compare. The readers build an
// absolute object path, run h5dump with the options for a header or for data, and pick the wanted
// lines out by indentation and fixed marks. They share the line splitter, and those that need data
// also share the search for the data block. An object that is missing gives no matching lines and
// so an empty result, which the tests use as proof of absence. The parsing depends on h5dump's
// exact blanks and quotes.
extern char** environ;

namespace vardolin::test {

// Blank lines in the middle are kept, and a final line end adds no extra entry: "a\n\nb\n" gives
// "a", "" and "b". An empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Counts lines, not occurrences: a line that holds the part twice counts once.
int count_lines_with(const std::string& text, const std::string& part) {
  int n = 0;
  for (const std::string& line : lines_of(text)) {
    if (line.find(part) != std::string::npos) ++n;
  }
  return n;
}

namespace {

// "g/a" becomes "/g/a", a path with a leading slash stays, and an empty name becomes the root.
std::string slash_path(const std::string& object) { return object.starts_with('/') ? object : "/" + object; }

// The lines of the first "DATA {" block (without its braces).
std::vector<std::string> first_data_block(const std::string& dump) {
  std::vector<std::string> out;
  bool inside = false;
  std::size_t indent = 0;
  for (const std::string& line : lines_of(dump)) {
    const std::size_t first = line.find_first_not_of(' ');
    if (!inside) {
      if (first != std::string::npos && line.compare(first, 6, "DATA {") == 0) {
        inside = true;
        // Remembers how far the block's head is indented, because its closing brace stands in the
        // same column.
        indent = first;
      }
      continue;
    }
    // Braces that close a compound row are indented deeper and do not end the block. A blank line
    // has no first character, so it fails the first test and the comparison is not reached with an
    // invalid position.
    if (first == indent && line.compare(first, 1, "}") == 0) break;
    out.push_back(line);
  }
  return out;
}

}  // namespace

std::vector<long long> dump_extents(const std::string& path, const std::string& dataset) {
  const std::string dump = h5dump({"-H", "-d", slash_path(dataset)}, path);
  std::vector<long long> out;
  // The first dataspace is the dataset's: "SIMPLE { ( 1, 3, 52 ) / ..."
  const std::size_t simple = dump.find("DATASPACE  SIMPLE { (");
  if (simple == std::string::npos) return out;
  // The first pair of parentheses holds the current extents; the pair after the slash, with the
  // maximum extents, is left out.
  const std::size_t open = dump.find('(', simple);
  const std::size_t close = dump.find(')', open);
  std::string list = dump.substr(open + 1, close - open - 1);
  for (char& c : list) {
    if (c == ',') c = ' ';
  }
  std::istringstream in(list);
  long long v = 0;
  while (in >> v) out.push_back(v);
  return out;
}

std::vector<double> dump_values(const std::string& path, const std::string& dataset) {
  const std::string dump = h5dump({"-d", slash_path(dataset)}, path);
  std::vector<double> out;
  // Taken by copy, since the line is edited in place.
  for (std::string line : first_data_block(dump)) {
    // Index prefixes "(0,1,0):" go.
    for (std::size_t open = line.find('('); open != std::string::npos; open = line.find('(')) {
      const std::size_t close = line.find("):", open);
      // Without this exit, a parenthesis that belongs to no index prefix would be found again
      // forever.
      if (close == std::string::npos) break;
      line.replace(open, close + 2 - open, " ");
    }
    // Turns separators into blanks, so a compound row and a plain list split alike: "(0,1): 4, 5"
    // ends up as 4 and 5.
    for (char& c : line) {
      if (c == ',' || c == '{' || c == '}' || c == '[' || c == ']') c = ' ';
    }
    std::istringstream in(line);
    // A word that is no number would come out as 0, so this reader suits numeric data.
    std::string word;
    while (in >> word) out.push_back(std::strtod(word.c_str(), nullptr));
  }
  return out;
}

std::vector<std::string> dump_attribute_texts(const std::string& path, const std::string& object,
                                              const std::string& attribute) {
  std::string target = slash_path(object);
  // The root already ends in a slash and must not get a second one.
  if (!target.ends_with('/')) target += "/";
  const std::string dump = h5dump({"-a", target + attribute}, path);
  std::vector<std::string> out;
  for (const std::string& line : first_data_block(dump)) {
    const std::size_t first = line.find('"');
    const std::size_t last = line.rfind('"');
    // Takes what lies between the first and last quote of a line, padding included; two quotes are
    // needed.
    if (first != std::string::npos && last > first) out.push_back(line.substr(first + 1, last - first - 1));
  }
  return out;
}

std::vector<std::string> dump_attribute_names(const std::string& path, const std::string& object) {
  std::string dump = h5dump({"-H", "-d", slash_path(object)}, path);
  // A group gives no DATASET header when asked for as a dataset, so it is asked for again as a
  // group.
  if (dump.find("DATASET") == std::string::npos) dump = h5dump({"-H", "-g", slash_path(object)}, path);
  // Attributes of the object itself are indented by three blanks.
  const std::string head = "   ATTRIBUTE \"";
  const std::string tail = "\" {";
  std::vector<std::string> out;
  for (const std::string& line : lines_of(dump)) {
    // Attributes of objects further down are indented deeper and do not match. The length test
    // keeps head and tail from sharing one quote, which would make the length below wrap around.
    if (line.starts_with(head) && line.ends_with(tail) && line.size() >= head.size() + tail.size()) {
      out.push_back(line.substr(head.size(), line.size() - head.size() - tail.size()));
    }
  }
  return out;
}

std::vector<DumpMember> dump_members(const std::string& path, const std::string& dataset) {
  const std::string dump = h5dump({"-H", "-d", slash_path(dataset)}, path);
  // Member lines end in "\"name\";": after "}" for a string member, after
  // the type's name for a number member.
  std::vector<DumpMember> out;
  for (const std::string& raw : lines_of(dump)) {
    const std::size_t first = raw.find_first_not_of(' ');
    if (first == std::string::npos || !raw.ends_with("\";")) continue;
    // Cuts the indentation and the closing quote and semicolon: a line for weight becomes
    // H5T_IEEE_F32LE "weight, which the next step splits at the blank and quote.
    const std::string line = raw.substr(first, raw.size() - first - 2);
    const std::size_t quote = line.find(" \"");
    if (quote == std::string::npos) continue;
    const std::string type = line.substr(0, quote);
    const std::string name = line.substr(quote + 2);
    // A string type spans several lines, so its name follows the closing brace and the type has to
    // be supplied here.
    if (type == "}") {
      out.push_back({name, "H5T_STRING"});
    } else if (type.starts_with("H5T_")) {
      out.push_back({name, type});
    }
  }
  return out;
}

}  // namespace vardolin::test
