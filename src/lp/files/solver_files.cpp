// "LPtags" and "Cbc.env" reading, dump names.
#include "lp/files/solver_files.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "util/trace/trace.hpp"

namespace vardolin {

namespace {

// The cast matters where char is signed: a byte above 127 would turn negative and count as blank,
// splitting words that hold such bytes. Tabs, carriage returns and other control characters count
// as blanks, so CRLF files read the same.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Splits the text into words, honouring "#" comments of at most 80
// characters (the rest of a longer line is read as words).
class WordReader {
 public:
  // Keeps only a view, so the text must outlive the reader.
  explicit WordReader(std::string_view text) : t_(text) {}

  bool next(std::string& word) {
    while (pos_ < t_.size() && is_blank(t_[pos_])) ++pos_;
    if (pos_ >= t_.size()) return false;
    const std::size_t start = pos_;
    while (pos_ < t_.size() && !is_blank(t_[pos_])) ++pos_;
    word.assign(t_.substr(start, pos_ - start));
    return true;
  }

  // Skips at most 80 characters of the current line after the last word,
  // stopping at the end of the line.
  void skip_comment() {
    std::size_t n = 0;
    // Runs with pos_ just past the "#". A longer comment leaves pos_ in mid-line, and next() goes
    // on from there.
    while (pos_ < t_.size() && t_[pos_] != '\n' && n < 80) {
      ++pos_;
      ++n;
    }
    // Also taken when exactly 80 characters were skipped and the line ends there.
    if (pos_ < t_.size() && t_[pos_] == '\n') ++pos_;
  }

 private:
  std::string_view t_;
  std::size_t pos_ = 0;
};

}  // namespace

LpTags read_lptags_text(std::string_view text) {
  LpTags tags;
  WordReader r(text);
  std::string w;
  while (r.next(w)) {
    // Only a "#" standing alone opens a comment: "#note VAR x" still adds the prefix x.
    if (w == "#") {
      r.skip_comment();
    } else if (w == "VAR") {
      // The following word is taken whatever it is, even from the next line: "VAR CON x" adds the
      // column prefix "CON" and then skips x.
      if (r.next(w)) tags.col_prefixes.push_back(w);
    } else if (w == "CON") {
      if (r.next(w)) tags.row_prefixes.push_back(w);
    }
  }
  return tags;
}

LpTags read_lptags_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return read_lptags_text(text);
}

// The namer refers to the caller's vector, which must outlive it and keep its length, because the
// counters are sized once here.
TagNamer::TagNamer(const std::vector<std::string>& prefixes)
    : prefixes_(prefixes), counters_(prefixes.size(), 0) {}

// With prefixes {"x", "y"}, the tags 1, 1, 2 give "x0", "x1", "y0".
std::optional<std::string> TagNamer::next(int tag) {
  if (tag < 1 || static_cast<std::size_t>(tag) > prefixes_.size()) return std::nullopt;
  const auto t = static_cast<std::size_t>(tag - 1);
  std::string name = prefixes_[t] + std::to_string(counters_[t]);
  ++counters_[t];
  return name;
}

int dump_process_number() { return trace_process_number(); }

// 7 gives "007", 1234 gives "1234" and -5 gives "-005".
std::string three_digits(int value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%3.3d", value);
  return buf;
}

std::string lp_dump_stem(const int* name_parts, int nname_parts, int dump_counter, int process,
                         std::string_view counter_prefix) {
  // Parts {3, 12} with process 0 give "lpfil_003_012_p000"; no parts and counter 7 give
  // "Osi_model_007_p000" with the default prefix.
  if (nname_parts >= 1 && nname_parts <= 6 && name_parts != nullptr) {
    std::string stem = "lpfil";
    for (int k = 0; k < nname_parts; ++k) stem += "_" + three_digits(name_parts[k]);
    return process_dump_stem(stem, process);
  }
  return numbered_dump_stem(counter_prefix, dump_counter, process);
}

std::string numbered_dump_stem(std::string_view prefix, int number, int process) {
  return process_dump_stem(std::string(prefix) + three_digits(number), process);
}

std::string process_dump_stem(std::string_view stem, int process) {
  return std::string(stem) + "_p" + three_digits(process);
}

BadConversion::BadConversion(std::string_view text)
    : std::runtime_error("convertString(\"" + std::string(text) + "\")") {}

int convertString_int(std::string_view text) {
  std::istringstream in{std::string(text)};
  int v = 0;
  // "12abc" reads as 12 and "1.5" as 1; a number too large for int fails the extraction and
  // throws.
  if (!(in >> v)) throw BadConversion(text);
  return v;
}

double convertString_real(std::string_view text) {
  std::istringstream in{std::string(text)};
  double v = 0.0;
  if (!(in >> v)) throw BadConversion(text);
  return v;
}

CbcSettings parse_cbc_env(std::string_view text, std::string_view file_name) {
  CbcSettings s;
  std::istringstream in{std::string(text)};
  std::string label;
  std::string value;
  for (int pair = 1; pair <= 4; ++pair) {
    // Position alone picks the setting, so a label must be one word: a blank inside it would shift
    // every later pair.
    if (!(in >> label >> value)) break;
    try {
      switch (pair) {
        // The conversion throws before the assignment, which is what keeps the default; both words
        // are already consumed, so the loop goes on with the next pair.
        case 1: s.log_level = convertString_int(value); break;
        case 2: s.print_solved = convertString_int(value); break;
        case 3: s.node_limit = convertString_int(value); break;
        default: s.time_limit = convertString_real(value); break;
      }
    } catch (const BadConversion& e) {
      const std::string text = std::string(file_name) + ": " + e.what() + " for " + label +
                               " is not a number; the default is kept";
      std::cerr << " Warning: " << text << '\n';
      trace_add_warning(0, text);
    }
  }
  return s;
}

CbcSettings read_cbc_env() {
  std::ifstream in("Cbc.env", std::ios::binary);
  if (!in) return {};
  std::cout << " ... using Cbc parameter file" << std::endl;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parse_cbc_env(text);
}

}  // namespace vardolin
