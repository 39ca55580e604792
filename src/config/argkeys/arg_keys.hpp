// Comma-joined command-line keys: the raw arguments joined with "," and
// searched for a key framed by commas ("HDF5", "HOUR", "STARTAAR=..." style
// switches of the price-series tool). Independent of the option dictionary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vardolin {

inline constexpr std::size_t kJoinedArgsLength = 80;
inline constexpr std::size_t kArgLength = 1000;

// The i-th command-line argument (1-based), cut to kArgLength; empty when
// there is none.
std::string GET_ARG(int index);
// All arguments, each without its trailing blanks, joined with "," (an
// empty argument still gets its ","), cut to 80 characters.
std::string JOIN_ARGS();
// True when "," + key + "," occurs in the prepared argument text (joined,
// upper-cased, every blank and ";" made a ",", framed by commas).
bool HAS_ARG_KEY(std::string_view key);
// 0 when the key is absent; -1 when no "," follows the value; otherwise the
// integer between the key's frame and the next ",". A value that is not an
// integer counts as missing (-1).
std::int32_t ARG_KEY_INT(std::string_view key);
std::int32_t ARG_KEY_INT_DEF(std::string_view key, std::int32_t if_absent = 0, std::int32_t if_no_value = -1);
// True when the upper-cased joined arguments hold "ID" anywhere.
void MeldingAktivKommando(bool& flag);

}  // namespace vardolin
