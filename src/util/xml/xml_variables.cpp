// Variable elements of XML settings files: section reader and line writers.
#include "util/xml/xml_variables.hpp"
#include "util/screen/console_sink.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

// Names, scalar values and comments are written as fixed fields of 20, 20 and 60 characters. The
// width of 100 applies to reading, where it cuts attributes and data lines.
constexpr std::size_t kFieldWidth = 20;
constexpr std::size_t kCommentWidth = 60;
constexpr std::size_t kTextWidth = 100;

// Text that reaches the width keeps its leading characters and loses the rest, so a 25-character
// name in a field of 20 is stored without its last five.
std::string right_aligned(std::string_view text, std::size_t width) {
  const std::string_view t = trimmed(text);
  if (t.size() >= width) return std::string(t.substr(0, width));
  return std::string(width - t.size(), ' ') + std::string(t);
}

// The whole variable line for an already formatted value text.
int write_variable_line(XML_FILE& xml, std::string_view name, std::string_view value_text, std::size_t value_width,
                        std::string_view comment) {
  std::string line;
  // The fixed pieces below take 82 characters, and the name and comment fields add 20 and 60,
  // which gives 162 before the value. Escaping can lengthen the line beyond this, in which case
  // the string simply grows.
  line.reserve(162 + value_width);
  line += "    <Variable> <NAME> ";
  // Padding and cutting come before escaping, so a cut never splits an entity. A field holding "&"
  // is therefore longer than its nominal width in the file.
  line += xml_escape_text(right_aligned(name, kFieldWidth));
  line += " </NAME> <VALUE> ";
  line += xml_escape_text(right_aligned(value_text, value_width));
  line += " </VALUE> <COMMENT> ";
  line += xml_escape_text(right_aligned(comment, kCommentWidth));
  line += " </COMMENT> </Variable>";
  return xml_write_line(xml, line);
}

// Padding does not affect the match, but letter case does.
bool same_tag(std::string_view a, std::string_view b) { return trimmed(a) == trimmed(b); }

template <class T, class Format>
void write_list(XML_FILE& xml, std::string_view name, std::span<const T> values, int count, std::string_view comment,
                int& status, Format format_one) {
  // An empty list writes no line and leaves status as the caller set it.
  if (count <= 0) return;
  count = std::min<int>(count, static_cast<int>(values.size()));
  std::string list;
  for (int i = 0; i < count; ++i) {
    if (i > 0) list += ',';
    format_one(list, values[static_cast<std::size_t>(i)]);
  }
  // The field is at least five characters wider than the list, so right_aligned never cuts a value
  // off: a list of 40 characters gets 45, while "1,2,3" gets the minimum of 20.
  const std::size_t w = std::max<std::size_t>(list.size() + 5, kFieldWidth);
  status = write_variable_line(xml, name, list, w, comment);
}

}  // namespace

// Rounding first matters when it carries into a new digit: 9.999996 becomes 10.00000 and needs 8
// characters, not 7. A value such as -0.000001 rounds to zero and gets no room for a sign.
int XML_REAL_FORMAT(float value) {
  // Digits before the point of the value as F.5 rounds it, then the point,
  // five decimals and the sign.
  const double rounded = std::round(std::fabs(static_cast<double>(value)) * 1e5) / 1e5;
  int digits = 1;
  // The cap of 30 digits ends the loop for infinity, which no limit exceeds.
  for (double limit = 10.0; rounded >= limit && digits < 30; limit *= 10.0) ++digits;
  return digits + 6 + (std::signbit(value) && rounded != 0.0 ? 1 : 0);
}

int XML_INTEGER_FORMAT(std::int32_t value) {
  // Widening to 64 bits lets the lowest 32-bit value, -2147483648, be negated without overflow;
  // its result is 11.
  std::int64_t v = value;
  int digits = 1;
  for (std::int64_t a = v < 0 ? -v : v; a >= 10; a /= 10) ++digits;
  return digits + (v < 0 ? 1 : 0);
}

bool XML_INT_TO_LOGICAL(std::int32_t value) { return value != 0; }

// Expects the "Variable" start tag to have been consumed already. Each pass reads a child's start
// tag with its data and then its end tag, so children such as COMMENT are passed over. On failure,
// name and value may be only partly filled, and the caller has to test the record.
void XML_READ_VARIABLE(XML_FILE& xml, std::string& name, std::string& value) {
  name.clear();
  value.clear();
  XmlAttributes attributes(50, kTextWidth);
  XmlLines data(100, kTextWidth);
  std::string tag;
  for (;;) {
    bool is_end = false;
    int na = 0;
    int nd = 0;
    XML_GET(xml, tag, is_end, attributes, na, data, nd, kFieldWidth);
    if (XML_ERROR(xml) || xml.unit < 0) return;
    if (same_tag(tag, "Variable") && is_end) return;
    // Only the first data line counts, and an element without data gives an empty text.
    if (same_tag(tag, "NAME")) name = nd > 0 ? data.lines[0] : std::string();
    if (same_tag(tag, "VALUE")) value = nd > 0 ? data.lines[0] : std::string();
    if (xml.end_of_file) return;
    if (!is_end) {
      XML_GET(xml, tag, is_end, attributes, na, data, nd, kFieldWidth);
      if (XML_ERROR(xml) || xml.unit < 0 || xml.end_of_file) return;
    }
  }
}

// The caller's tag and is_end_tag carry the reading position in and out. status is set only on
// failure, so the caller must initialise it.
void XML_READ_VARIABLES(XML_FILE& xml, bool& is_end_tag, std::string& tag, std::string_view section,
                        std::string& name, std::string& value, int& status, const XmlVariableHandler& handler) {
  int stop = 0;
  name.clear();
  XmlAttributes attributes(50, kTextWidth);
  XmlLines data(100, kTextWidth);
  for (;;) {
    // Tested before the end-of-file check, so a section whose end tag is the last thing in the
    // file still counts as complete.
    if (same_tag(tag, section) && is_end_tag) return;
    // The file must not end or fail before the section's end tag.
    if (XML_ERROR(xml) || xml.unit < 0 || xml.end_of_file) {
      console_write_line(" Error reading data:" + std::string(trimmed(section)) + " from xml-file " +
                         (xml.error_message.empty() ? xml.file_name : xml.error_message));
      status = kXmlVariableSectionEnd;
      return;
    }
    int na = 0;
    int nd = 0;
    XML_GET(xml, tag, is_end_tag, attributes, na, data, nd, kFieldWidth);
    // Anything but a "Variable" start tag is skipped, including unknown elements inside the
    // section.
    if (!same_tag(tag, "Variable") || is_end_tag) continue;
    XML_READ_VARIABLE(xml, name, value);
    if (XML_ERROR(xml) || xml.unit < 0) continue;  // reported at the top of the loop
    handler(name, value, stop);
    // A nonzero stop from the handler ends the section at once, leaving name and value at the
    // rejected variable.
    if (stop != 0) {
      console_write_line(" Error reading data:" + std::string(trimmed(section)) + " from xml-file");
      status = kXmlVariableRejected;
      return;
    }
  }
}

void XML_WRITE_VARIABLE_LOGICAL(XML_FILE& xml, std::string_view name, bool value, std::string_view comment,
                                int& status) {
  status = write_variable_line(xml, name, value ? "T" : "F", kFieldWidth, comment);
}

void XML_WRITE_VARIABLE_REAL(XML_FILE& xml, std::string_view name, float value, std::string_view comment,
                             int& status) {
  status = write_variable_line(xml, name, format_d(value, 15, 8), kFieldWidth, comment);
}

void XML_WRITE_VARIABLE_DOUBLE(XML_FILE& xml, std::string_view name, double value, std::string_view comment,
                               int& status) {
  status = write_variable_line(xml, name, format_d(value, 15, 8), kFieldWidth, comment);
}

void XML_WRITE_VARIABLE_INTEGER(XML_FILE& xml, std::string_view name, std::int32_t value, std::string_view comment,
                                int& status) {
  status = write_variable_line(xml, name, std::to_string(value), kFieldWidth, comment);
}

// The value shares the 20-character field of the numbers, so longer text is cut.
void XML_WRITE_VARIABLE_TEXT(XML_FILE& xml, std::string_view name, std::string_view value, std::string_view comment,
                             int& status) {
  status = write_variable_line(xml, name, value, kFieldWidth, comment);
}

// Exact widths keep blanks out of the list: 1.5 and -2 take 7 and 8 characters and give
// "1.50000,-2.00000".
void XML_WRITE_VARIABLE_REALS(XML_FILE& xml, std::string_view name, std::span<const float> values, int count,
                              std::string_view comment, int& status) {
  write_list(xml, name, values, count, comment, status,
             [](std::string& out, float v) { append_f(out, v, XML_REAL_FORMAT(v), 5); });
}

void XML_WRITE_VARIABLE_INTEGERS(XML_FILE& xml, std::string_view name, std::span<const std::int32_t> values,
                                 int count, std::string_view comment, int& status) {
  write_list(xml, name, values, count, comment, status,
             [](std::string& out, std::int32_t v) { append_i(out, v, XML_INTEGER_FORMAT(v)); });
}

// Writes only the opening tag, so the caller must write the matching close tag later. A module
// name containing a double quote, "<", ">" or "&" makes the writer return kXmlRefused with nothing
// written.
int XML_WRITE_MODULE_TAG(std::int32_t module_number, std::string_view module_name, std::string_view tag,
                         XML_FILE& xml) {
  XmlAttributes attributes(2, 50);
  attributes.names[0] = "ModulNr";
  attributes.values[0] = format_i(module_number, 6);
  attributes.names[1] = "ModulName";
  attributes.values[1] = std::string(trimmed(module_name.substr(0, std::min<std::size_t>(module_name.size(), 20))));
  const XmlLines none(0, 0);
  return XML_WRITE_TAG(xml, trimmed(tag), attributes, 2, none, 0, "open");
}

}  // namespace vardolin
