// Comma-joined command-line keys.
#include "config/argkeys/arg_keys.hpp"

#include <vector>

#include "config/options/option_package.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

// ",<JOINED ARGUMENTS>," with blanks and ";" turned into ",".
std::string prepared_text() {
  std::string joined = JOIN_ARGS();
  UPCASE(joined);
  std::string framed = "," + fixed_width(joined, kJoinedArgsLength) + ",";
  // The loop leaves out the two frame commas. Because blanks and ";" become commas, one argument
  // "HDF5;HOUR" answers to both keys.
  for (std::size_t i = 1; i + 1 < framed.size(); ++i) {
    if (framed[i] == ' ' || framed[i] == ';') framed[i] = ',';
  }
  return framed;
}

// The commas on both sides make the match a whole-word one: "HOUR" is not found in ",HOURS,". The
// key is upper-cased like the text, so case does not matter.
std::string framed_key(std::string_view key) {
  std::string k(trimmed(key));
  UPCASE(k);
  return "," + k + ",";
}

}  // namespace

std::string GET_ARG(int index) {
  const std::vector<std::string> args = command_arguments();
  if (index < 1 || static_cast<std::size_t>(index) > args.size()) return {};
  const std::string& a = args[static_cast<std::size_t>(index - 1)];
  return a.substr(0, std::min(a.size(), kArgLength));
}

std::string JOIN_ARGS() {
  const std::vector<std::string> args = command_arguments();
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // The test is on the index and not on the text so far, so that an empty first argument still
    // gets its comma.
    if (i > 0) out += ',';
    const std::string a = GET_ARG(static_cast<int>(i + 1));
    out += std::string_view(a).substr(0, static_cast<std::size_t>(TRIMLEN(a)));
  }
  // A key that reaches past the cut loses its end and is not found.
  if (out.size() > kJoinedArgsLength) out.resize(kJoinedArgsLength);
  return out;
}

bool HAS_ARG_KEY(std::string_view key) { return prepared_text().find(framed_key(key)) != std::string::npos; }

// The arguments "START 1990" give ",START,1990,": the frame ",START," begins at 0 and is 7 long,
// so the value runs from 7 up to the comma at 11. If another key follows instead, the text is no
// integer and if_no_value is returned.
std::int32_t ARG_KEY_INT_DEF(std::string_view key, std::int32_t if_absent, std::int32_t if_no_value) {
  const std::string text = prepared_text();
  const std::string frame = framed_key(key);
  const std::size_t at = text.find(frame);
  if (at == std::string::npos) return if_absent;
  const std::size_t from = at + frame.size();
  const std::size_t next = text.find(',', from);
  if (next == std::string::npos || next == from) return if_no_value;
  std::int32_t value = 0;
  if (read_int_field(std::string_view(text).substr(from, next - from), value) != 0) return if_no_value;
  return value;
}

// A given 0 looks like an absent key here and a given -1 like a missing value; callers that must
// tell them apart pass other defaults to ARG_KEY_INT_DEF.
std::int32_t ARG_KEY_INT(std::string_view key) { return ARG_KEY_INT_DEF(key, 0, -1); }

void MeldingAktivKommando(bool& flag) {
  std::string joined = JOIN_ARGS();
  UPCASE(joined);
  flag = joined.find("ID") != std::string::npos;
}

}  // namespace vardolin
