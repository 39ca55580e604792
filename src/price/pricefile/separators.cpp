// Separator translation and separator collapse of ASCII lines.
#include "price/pricefile/separators.hpp"

#include <algorithm>

namespace vardolin {

void ByttSkilletegn(std::string& line, SeparatorPair from, SeparatorPair to, std::size_t max_length) {
  if (line.size() > max_length) line.resize(max_length);
  const bool column = from.column != to.column;
  const bool decimal = from.decimal != to.decimal;
  if (!column && !decimal) return;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '\'' || c == '"') {
      const std::size_t close = line.find(c, i + 1);
      i = close == std::string::npos ? line.size() : close + 1;
      continue;
    }
    if (column && c == from.column) line[i] = to.column;
    else if (decimal && c == from.decimal) line[i] = to.decimal;
    ++i;
  }
}

void FjernDobbeltTegn(std::string& line, std::string_view set, std::size_t max_length) {
  if (line.size() > max_length) line.resize(max_length);
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    if (!out.empty() && out.back() == c && set.find(c) != std::string_view::npos) continue;
    out.push_back(c);
  }
  // The removed places become blanks at the end, keeping the length.
  out.resize(line.size(), ' ');
  line.swap(out);
}

void FjernDobbeltKomma(std::string& line) { FjernDobbeltTegn(line, ",", 1000); }

namespace {
void replace_all(std::string& line, char from, char to) { std::replace(line.begin(), line.end(), from, to); }
}  // namespace

void ByttSkilletegnData(std::string& line, SeparatorPair from, SeparatorPair to) {
  // The order keeps the file's pair from running into the target pair: a
  // file whose separator is the target decimal sign (or whose decimal sign
  // is the target separator) is translated in the order that frees it first.
  if (from.column == to.decimal) {
    replace_all(line, from.column, to.column);
    replace_all(line, from.decimal, to.decimal);
  } else if (from.decimal == to.column) {
    replace_all(line, from.decimal, to.decimal);
    replace_all(line, from.column, to.column);
  } else if (from.column == to.column) {
    if (from.decimal != to.decimal) replace_all(line, from.decimal, to.decimal);
  } else if (from.decimal == to.decimal) {
    replace_all(line, from.column, to.column);
  } else {
    replace_all(line, from.column, to.column);
    replace_all(line, from.decimal, to.decimal);
  }
}

void ErstattTekst(std::string& text, std::string_view find, std::string_view put) {
  if (find.empty()) return;
  const std::size_t length = text.size();
  std::string work = text;
  work.resize(length + 100, ' ');
  while (true) {
    const std::size_t at = work.find(find);
    if (at == std::string::npos) break;
    std::string next = work;
    next.replace(at, find.size(), put);
    next.resize(length + 100, ' ');
    if (next == work) break;  // the replacement brings the text back: stop
    work.swap(next);
  }
  work.resize(length);
  text.swap(work);
}

}  // namespace vardolin
