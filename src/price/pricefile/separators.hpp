// Separator translation of ASCII lines: the file's column separator and
// decimal sign turned into another pair, quoted parts left alone, and the
// collapse of repeated separators.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vardolin {

// A column separator and a decimal sign.
struct SeparatorPair {
  char column = ';';
  char decimal = '.';
};

// Cuts the line to max_length, then replaces, outside quoted parts, the
// column separator `from.column` by `to.column` and the decimal sign
// `from.decimal` by `to.decimal` (a character matching the separator is
// taken as the separator). A part in apostrophes or double quotes runs to
// the next quote of its kind (or the end) and is skipped whole. A sign that
// already equals its target is not translated. Never fails.
void ByttSkilletegn(std::string& line, SeparatorPair from, SeparatorPair to, std::size_t max_length);

// Every run of commas becomes one comma (the line is cut to 1000 first).
void FjernDobbeltKomma(std::string& line);

// Every run of one character of `set` becomes one such character (the line
// is cut to max_length first).
void FjernDobbeltTegn(std::string& line, std::string_view set, std::size_t max_length);

// The data-line translation: the pair replaced everywhere, with no regard to
// quotes, in the order that keeps a swapped pair apart (see the .cpp).
void ByttSkilletegnData(std::string& line, SeparatorPair from, SeparatorPair to);

// Replaces the first occurrence of `find` by `put` again and again until
// none is left (at most as many times as the text can take), then cuts the
// result to the text's original length.
void ErstattTekst(std::string& text, std::string_view find, std::string_view put);

}  // namespace vardolin
