// Line-oriented XML reader and writer.
#include "util/xml/xml_file.hpp"

#include <algorithm>
#include <filesystem>

#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

// Reads and writes XML one line at a time, on a file unit or on a text in memory, with all
// progress kept in the XML_FILE record: unit above 0 is a file, 0 a text, below 0 closed. Opening
// for reading leaves the first unconsumed line in xml.line. Each XML_GET then takes one tag and
// the data after it from that buffer, fetches more lines through next_input_line, and leaves the
// next tag for the following call. The tag writers build their lines from the record's nesting
// level and send them through xml_write_line. The first error stays in the record, while the
// diagnostic settings are shared by the process.
constexpr std::size_t kMaxIndentLevels = 100;

// Control characters count as blanks along with the space. The cast keeps bytes above 127 from
// turning negative and being taken for blanks where char is signed.
bool is_blank_char(char c) { return static_cast<unsigned char>(c) <= 32; }

bool all_blank(std::string_view s) { return TRIMLEN(s) == 0; }

// 1-based position of `pattern` in `s`, 0 when absent.
std::size_t pos_of(std::string_view s, std::string_view pattern, std::size_t from = 0) {
  // The offset from is 0-based while the result is 1-based, so passing an earlier result continues
  // the search just after that match.
  const std::size_t p = s.find(pattern, from);
  return p == std::string_view::npos ? 0 : p + 1;
}

// 1-based position of the first blank; the blank padding of the buffer
// counts, so a line without blanks gives the position after its text.
std::size_t first_blank(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (is_blank_char(s[i])) return i + 1;
  // The 0 for a full buffer means that no blank fits after the text. XML_GET has to allow for it
  // when it computes where a name ends.
  return s.size() < kXmlLineLength ? s.size() + 1 : 0;
}

// Without leading and trailing blanks.
std::string left_adjusted(std::string_view s) { return std::string(trimmed_both(s)); }

std::string right_trimmed(std::string_view s) { return std::string(trimmed(s)); }

// Characters from..to (1-based, inclusive) of s; blanks beyond its end.
std::string chars(std::string_view s, std::size_t from, std::size_t to) {
  if (from < 1) from = 1;
  // A range with to below from gives an empty text. XML_GET relies on this: for the value "" the
  // quotes stand at 1 and 2, so it asks for characters 2 to 1.
  if (to < from || from > s.size()) return {};
  to = std::min(to, s.size());
  return std::string(s.substr(from - 1, to - from + 1));
}

// Rest of s after position p (1-based), i.e. characters p+1..end.
std::string rest_after(std::string_view s, std::size_t p) { return p >= s.size() ? std::string() : std::string(s.substr(p)); }

std::string cut(std::string_view s, std::size_t width) { return std::string(trimmed(s.substr(0, std::min(width, s.size())))); }

int diagnostic_unit_number() {
  const int u = xml_settings().diagnostic_unit;
  return u < 0 ? 6 : u;
}

void print_line(const std::string& line) { (void)write_line(diagnostic_unit_number(), line); }

// Switching tracing on also switches the error reports on, even when show_errors is off.
bool printing_errors() { return xml_settings().show_errors || xml_settings().show_trace; }

// Where the record stands, for error texts.
std::string where(const XML_FILE& xml) {
  std::string w = xml.file_name.empty() ? std::string("in-memory XML text") : "file " + xml.file_name;
  return w + ", line " + std::to_string(xml.lines_read);
}

void record_error(XML_FILE& xml, std::string_view message) {
  // The failed flag stays set until the record is opened again. Only the first message is kept, so
  // the more general error a caller adds afterwards does not hide the cause, such as a line that
  // was too long.
  xml.failed = true;
  if (xml.error_message.empty()) {
    std::string m(trimmed(message));
    xml.error_message = m + " (" + where(xml) + ")";
  }
}

// Reads the next input line. Returns 0, kIoEnd at the end, or another
// status; a line longer than the buffer is an error of its own (kIoErrRead)
// with the record's error text set.
int next_input_line(XML_FILE& xml, std::string& out) {
  if (xml.unit == 0) {
    if (!XML_NEXT_TEXT_LINE(xml, out)) return kIoEnd;
    xml.lines_read += 1;
    return 0;
  }
  const int st = read_line(xml.unit, out);
  if (st != 0) return st;
  // Counted before the length test, so the error text names the line that is too long.
  xml.lines_read += 1;
  if (out.size() > kXmlLineLength) {
    record_error(xml, "XML_GET - line longer than " + std::to_string(kXmlLineLength) + " characters");
    return kIoErrRead;
  }
  return 0;
}

void close_record(XML_FILE& xml) { XML_CLOSE(xml); }

// True when the rest of a start tag ends as an empty element: its first ">"
// outside double quotes comes directly after a "/".
bool ends_empty_element(std::string_view rest) {
  bool quoted = false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // A ">" inside quotes does not end the tag: in c="1>0"/> the first one is skipped and the
    // second, after "/", gives true.
    if (rest[i] == '"') quoted = !quoted;
    if (rest[i] == '>' && !quoted) return i > 0 && rest[i - 1] == '/';
  }
  return false;
}

// Every field returns to its default, compact_data and overflow_is_error included, so
// XML_SET_OPTIONS has to be called after the record is opened, not before.
void reset_record(XML_FILE& xml) { xml = XML_FILE{}; }

std::string indentation(const XML_FILE& xml) {
  // Opening sets the level to -1 and each open tag raises it by one. The root is therefore written
  // at level -1 and its children at level 0, both without indentation, and the next depth at level
  // 1 gets 3 blanks. Beyond level 100 the indentation stays at 300 blanks.
  if (xml.level < 1) return {};
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(xml.level), kMaxIndentLevels);
  return std::string(3 * n, ' ');
}

// Start of an "open" or "elem" line: indentation, "<", the tag and the
// attributes whose value is not blank. kXmlRefused for a value that cannot
// be written.
int start_tag_text(std::string& out, const XML_FILE& xml, std::string_view tag, const XmlAttributes& attributes,
                   int attribute_count) {
  // The text is left without its closing ">" because the callers choose between ">" and "/>".
  // After kXmlRefused it holds only part of the tag and must not be written.
  out = indentation(xml);
  out += '<';
  out += without_leading_blanks(tag);  // left-adjusted at its full width
  const int n = std::min(attribute_count, attributes.columns());
  for (int k = 0; k < n; ++k) {
    const std::string_view value = trimmed(attributes.values[static_cast<std::size_t>(k)]);
    if (value.empty()) continue;
    if (!xml_attribute_value_ok(value)) return kXmlRefused;
    out += ' ';
    out += trimmed(attributes.names[static_cast<std::size_t>(k)]);
    out += "=\"";
    out += value;
    out += '"';
  }
  return kXmlOk;
}

// Reports on the diagnostic unit whatever the show settings say, and marks the record as failed.
// The callers return before writing, so the output and the nesting level are unchanged.
int refuse(XML_FILE& xml, std::string_view tag) {
  const std::string msg = "XML_WRITE_TAG - attribute value cannot be written in element " + std::string(trimmed(tag));
  record_error(xml, msg);
  print_line(list_line(msg, "-", xml.file_name));
  return kXmlRefused;
}

}  // namespace

// One settings object serves every record in the process: changing the diagnostic unit or the show
// flags for one file changes them for all.
XmlSettings& xml_settings() {
  static XmlSettings s;
  return s;
}

void reset_xml_settings() { xml_settings() = XmlSettings{}; }

void XML_TRACE_NUMBER(std::string_view text, long long number) {
  if (xml_settings().show_trace) print_line(list_line(trimmed(text), static_cast<std::int64_t>(number)));
}

void XML_TRACE_TEXT(std::string_view text1, std::string_view text2) {
  if (xml_settings().show_trace) print_line(" " + std::string(trimmed(text1)) + " " + std::string(trimmed(text2)));
}

// Prints without looking at the show flags, unlike the two reporters below. The number is
// line_count, which XML_GET raises as it fetches lines. The lines XML_OPEN reads count in
// lines_read only, so this number can differ from the one in error_message.
void XML_REPORT_AT_LINE(const XML_FILE& xml, std::string_view text) {
  print_line(list_line(trimmed(text), " - at or near line", static_cast<std::int64_t>(xml.line_count)));
}

// Only prints and leaves the record unmarked. Where the condition is an error the caller also
// calls record_error; for an overflow XML_GET sets the overflow flag instead.
void XML_REPORT_TEXT_ERROR(XML_FILE& xml, std::string_view message, std::string_view text) {
  if (!printing_errors()) return;
  print_line(" " + std::string(trimmed(message)) + " " + std::string(trimmed(text)));
  print_line(list_line("   At or near line", static_cast<std::int64_t>(xml.line_count)));
}

void XML_REPORT_UNIT_ERROR(XML_FILE& xml, std::string_view message) {
  if (!printing_errors()) return;
  print_line(list_line(trimmed(message), static_cast<std::int64_t>(xml.unit)));
  print_line(list_line("   At or near line", static_cast<std::int64_t>(xml.line_count)));
}

// The outcome is found only in the record, so callers test XML_ERROR afterwards. Some failures
// leave unit at -1, while a header that cannot be written or a declaration without "?>" leaves the
// unit open. Calling XML_CLOSE is right in both cases, since it returns at once for a negative
// unit.
void XML_OPEN(XML_FILE& xml, std::string_view file_name, bool read_mode) {
  reset_record(xml);
  xml.unit = kXmlFirstUnit;
  xml.level = -1;
  xml.file_name = std::string(trimmed(file_name));

  int unit = 0;
  for (int u = kXmlFirstUnit; u <= kXmlLastUnit; ++u) {
    if (!unit_is_open(u)) {
      unit = u;
      break;
    }
  }
  if (unit == 0) {
    // Every XML unit is taken: never borrow one that another part holds.
    xml.unit = -1;
    record_error(xml, "XML_OPEN: no free unit from 10 to 99 for " + xml.file_name);
    if (printing_errors()) print_line(" " + xml.error_message);
    return;
  }
  const std::string path = os_path(xml.file_name);
  if (read_mode) {
    std::error_code ec;
    // The overload with an error code returns false instead of throwing when the path cannot be
    // examined. A folder is turned down here as well.
    if (!std::filesystem::is_regular_file(path, ec)) {
      if (printing_errors()) print_line(" XML_OPEN: file does not exist: " + xml.file_name);
      xml.unit = -1;
      record_error(xml, "XML_OPEN: file does not exist:");
      return;
    }
  }
  UnitOpen how;
  how.access = UnitAccess::Sequential;
  how.status = read_mode ? "OLD" : "REPLACE";
  how.read_only = read_mode;
  int err = 0;
  if (open_unit(unit, path, how, err) != 0) {
    xml.unit = -1;
    record_error(xml, "XML_OPEN: cannot open file " + xml.file_name);
    if (printing_errors()) print_line(" " + xml.error_message);
    return;
  }
  xml.unit = unit;
  XML_TRACE_TEXT("XML_OPEN: opened file", xml.file_name);
  XML_TRACE_NUMBER("at LU-number:", unit);

  if (!read_mode) {
    if (write_line(unit, "<?xml version=\"1.0\"?>") != 0) record_error(xml, "XML_OPEN: cannot write file");
    return;
  }
  // Passes over every line that holds both "<?" and "?>", and stops at the first line without
  // "<?", which stays in xml.line as the start of the first XML_GET. A file without a declaration
  // is therefore accepted, while one that ends before such a line is an error.
  for (;;) {
    std::string first;
    const int st = next_input_line(xml, first);
    if (st != 0) {
      if (printing_errors()) {
        print_line(list_line("XML_OPEN: error reading file with LU-number:", static_cast<std::int64_t>(unit)));
        print_line(" Possibly no line starting with \"<?xml\"");
      }
      close_record(xml);
      xml.unit = -1;
      record_error(xml, "XML_OPEN: error reading file; possibly no line starting with \"<?xml\"");
      return;
    }
    xml.line = left_adjusted(first);
    if (pos_of(xml.line, "<?") == 0) return;
    if (pos_of(xml.line, "?>") != 0) continue;
    if (printing_errors()) {
      print_line(list_line("XML_OPEN: error reading file with LU-number:", static_cast<std::int64_t>(unit)));
      print_line(" Line starting with \"<?xml\" should end with \"?>\"");
    }
    record_error(xml, "XML_OPEN: line starting with \"<?xml\" should end with \"?>\"");
    return;
  }
}

void XML_CLOSE(XML_FILE& xml) {
  // Makes a second close harmless. The error state, the message and the end-of-file flag survive
  // closing and can still be tested.
  if (xml.unit < 0) return;
  const int was = xml.unit;
  if (xml.unit != 0) {
    // Buffered lines reach the file only here: a failed close is a failed write.
    if (close_unit(xml.unit) != 0) record_error(xml, "XML_CLOSE: cannot close file");
  } else if (xml.owns_text) {
    // The written text is released here, so the caller has to take it from xml.text before closing
    // the record.
    xml.text.clear();
    xml.text.shrink_to_fit();
    xml.owns_text = false;
  }
  // The text belongs to the caller and may go away after the close, so the pointer to it is
  // dropped.
  xml.text_ref = nullptr;
  XML_TRACE_NUMBER("XML_CLOSE: Closing file with LU-number", was);
  xml.unit = -1;
}

bool XML_OVERFLOWED(const XML_FILE& xml) { return xml.attributes_overflow || xml.data_overflow; }

// A recorded failure lasts, but the overflow flags are cleared at the start of each XML_GET. An
// overflow therefore has to be tested after the call that caused it, and it counts as an error
// only when overflow_is_error is set.
bool XML_ERROR(const XML_FILE& xml) { return xml.failed || (xml.overflow_is_error && XML_OVERFLOWED(xml)); }

bool XML_READ_OK(const XML_FILE& xml) { return !xml.end_of_file && !XML_ERROR(xml); }

// Options that are not given keep their present value. The first two belong to this record, the
// others to the whole process.
void XML_SET_OPTIONS(XML_FILE& xml, const XmlOptions& o) {
  if (o.compact_data) xml.compact_data = *o.compact_data;
  if (o.overflow_is_error) xml.overflow_is_error = *o.overflow_is_error;
  if (o.diagnostic_unit) xml_settings().diagnostic_unit = *o.diagnostic_unit;
  if (o.show_errors) xml_settings().show_errors = *o.show_errors;
  if (o.show_trace) xml_settings().show_trace = *o.show_trace;
}

void XML_COMPACT_DATA(std::vector<std::string>& lines, int& count) {
  int first = 0;
  while (first < count && all_blank(lines[static_cast<std::size_t>(first)])) ++first;
  int last = count - 1;
  while (last >= first && all_blank(lines[static_cast<std::size_t>(last)])) --last;
  int kept = 0;
  // Blank lines in the middle are kept as empty lines. With 5 lines "", " a", "", "b ", "" first
  // is 1 and last is 3, which leaves "a", "", "b" and count 3. Moving in place is possible because
  // kept never passes i. Entries from count on keep their old text.
  for (int i = first; i <= last; ++i) lines[static_cast<std::size_t>(kept++)] = left_adjusted(lines[static_cast<std::size_t>(i)]);
  count = kept;
}

void XML_DECODE_ENTITIES(std::vector<std::string>& lines, int count) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {{"&amp;", '&'}, {"&gt;", '>'}, {"&lt;", '<'}};
  for (int i = 0; i < count && i < static_cast<int>(lines.size()); ++i) {
    std::string& s = lines[static_cast<std::size_t>(i)];
    if (s.find('&') == std::string::npos) continue;
    std::string out;
    out.reserve(s.size());
    // A single pass from the left that never looks again at what it produced, so "&amp;lt;"
    // becomes "&lt;" and not "<". An "&" that starts none of the three names is copied unchanged.
    for (std::size_t p = 0; p < s.size();) {
      bool replaced = false;
      if (s[p] == '&') {
        for (const auto& [name, ch] : kEntities) {
          if (s.compare(p, name.size(), name) == 0) {
            out += ch;
            p += name.size();
            replaced = true;
            break;
          }
        }
      }
      if (!replaced) out += s[p++];
    }
    s = std::move(out);
  }
}

std::string xml_escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

bool xml_attribute_value_ok(std::string_view value) {
  // XML_GET decodes entities in data lines only, so an escaped attribute value would not come back
  // as it was written. Such values are refused instead. A raw quote would end the value early, and
  // a raw ">" can be taken for the end of the tag.
  return value.find_first_of("\"<>&") == std::string_view::npos;
}

// Only the first attribute_count and data_count entries are valid afterwards; later ones may hold
// text from earlier calls. Callers stop once end_of_file is set: the buffer is then empty, and
// another call records an error because it finds no tag.
void XML_GET(XML_FILE& xml, std::string& tag, bool& is_end_tag, XmlAttributes& attributes, int& attribute_count,
             XmlLines& data, int& data_count, std::size_t tag_width) {
  is_end_tag = false;
  attribute_count = 0;
  data_count = 0;
  xml.attributes_overflow = false;
  xml.data_overflow = false;
  if (xml.unit < 0) {
    XML_TRACE_TEXT("XML_GET on closed file", "");
    return;
  }

  // 3. Complete the tag: join input lines until a ">" is in the buffer.
  std::size_t b = first_blank(xml.line);
  std::size_t e = pos_of(xml.line, ">");
  // The name end b stays valid through the joins: first_blank gave the position just after the
  // text, and the join puts its blank there. For "<a" followed by x="1"> b is 3, and the joined
  // line has its blank at 3.
  while (e == 0) {
    std::string next;
    const int st = next_input_line(xml, next);
    if (st == 0) xml.line_count += 1;
    if (st != 0) {
      record_error(xml, "XML_GET - end of tag not found (buffer too small?)");
      XML_REPORT_TEXT_ERROR(xml, "XML_GET - end of tag not found ", "(buffer too small?)");
      close_record(xml);
      return;
    }
    std::string joined = right_trimmed(xml.line);
    joined += ' ';
    joined += left_adjusted(next);
    // Once the buffer is full no later ">" can get in, so the loop reads on to the end of the
    // input and fails there, hence the hint about the buffer size.
    if (joined.size() > kXmlLineLength) joined.resize(kXmlLineLength);
    xml.line = std::move(joined);
    e = pos_of(xml.line, ">");
  }

  // 4. Where the name ends.
  const bool no_attributes = e <= b;
  // From here e is the last character used by the name part. In <a x="1"> the blank at 3 comes
  // before the ">" at 10, so e becomes 3 and the attributes remain. In <a> e stays on the ">" at
  // 3.
  if (!no_attributes) e = b;

  // 5. Classify.
  bool have_tag = true;
  // A copy is needed because step 6 replaces xml.line, while the nesting step still has to know
  // how the tag began.
  const std::string head = xml.line.substr(0, 3);  // the buffer changes below
  const std::string_view ln = xml.line;
  // The name ends before position e; e is 0 when a full buffer holds no
  // blank, and the name is then empty.
  const std::size_t name_end = e > 0 ? e - 1 : 0;
  if (ln.substr(0, 3) == "-->") {
    // The end of a comment arrives as an end tag of its own. For <!-- x --> the first call gives
    // the tag "!--" with data "x" and leaves "-->" in the buffer; the next call gives an end tag
    // with an empty name.
    is_end_tag = true;
    tag = cut(chars(ln, 4, name_end), tag_width);
  } else if (ln.substr(0, 2) == "</") {
    is_end_tag = true;
    tag = cut(chars(ln, 3, name_end), tag_width);
  } else if (ln.substr(0, 1) == "<") {
    tag = cut(chars(ln, 2, name_end), tag_width);
    XML_TRACE_TEXT("XML_GET - tag found:", tag);
  } else {
    // Text that does not begin with "<" is no tag: tag keeps the caller's value, and e = 0 leaves
    // the whole line to be returned as data.
    have_tag = false;
    e = 0;
  }

  // 6. The rest of the line after the name.
  xml.line = left_adjusted(rest_after(xml.line, e));

  // 7. Comments.
  const bool comment = tag.rfind("!--", 0) == 0;

  // 8. Attributes.
  bool dropped_empty_element = false;  // the "/>" was in the part an overflow dropped
  if (have_tag && !all_blank(xml.line) && !no_attributes && !comment) {
    int counter = 0;
    for (;;) {
      const std::size_t q = pos_of(xml.line, "=");
      const std::size_t gt = pos_of(xml.line, ">");
      // An "=" after the ">" belongs to the data, as in >a = b</t>, so the attribute list has
      // ended.
      if (q == 0 || q > gt) {
        if (const std::size_t se = pos_of(xml.line, "/>"); se != 0) {
          is_end_tag = true;
          xml.line = left_adjusted(rest_after(xml.line, se + 1));
        } else if (gt != 0) {
          xml.line = left_adjusted(rest_after(xml.line, gt));
        } else {
          record_error(xml, "XML_GET - wrong ending of tag " + xml.line);
          XML_REPORT_TEXT_ERROR(xml, "XML_GET - wrong ending of tag ", xml.line);
          close_record(xml);
          return;
        }
        break;
      }
      ++counter;
      if (counter > attributes.columns()) {
        XML_REPORT_TEXT_ERROR(xml, "XML_GET - more attributes than could be stored: ", xml.line);
        xml.attributes_overflow = true;
        // Has to be asked before the line is cleared. The dropped part holds the end of the tag,
        // and without this answer an empty element would be counted as still open.
        dropped_empty_element = ends_empty_element(xml.line);
        xml.line.clear();
        break;
      }
      attribute_count = counter;
      attributes.names[static_cast<std::size_t>(counter - 1)] = cut(left_adjusted(chars(xml.line, 1, q - 1)), attributes.width);
      xml.line = left_adjusted(rest_after(xml.line, q));
      const std::size_t d1 = pos_of(xml.line, "\"");
      // The search resumes after the opening quote. With "1"/> in the buffer d1 is 1 and d2 is 3,
      // so the value is character 2.
      const std::size_t d2 = d1 == 0 ? 0 : pos_of(xml.line, "\"", d1);
      if (d1 == 0 || d2 == 0) {
        record_error(xml, "XML_GET - malformed attribute-value pair: " + xml.line);
        XML_REPORT_TEXT_ERROR(xml, "XML_GET - malformed attribute-value pair: ", xml.line);
        close_record(xml);
        return;
      }
      attributes.values[static_cast<std::size_t>(counter - 1)] = cut(chars(xml.line, d1 + 1, d2 - 1), attributes.width);
      xml.line = left_adjusted(rest_after(xml.line, d2));
      if (all_blank(xml.line)) break;
    }
  }

  // Nesting depth, so that the file ending inside an element is an error.
  if (have_tag) {
    // Empty elements come in different shapes: <a/> has no blank and yields the name "a/", while
    // <a x="1"/> yields "a" with is_end_tag set although it began without "</". Neither may change
    // the depth. Declarations have no end tag and are left out too, whereas a comment is pushed
    // here and popped by its "-->".
    const bool self_closing = !is_end_tag && !tag.empty() && tag.back() == '/';
    const bool declaration = !tag.empty() && (tag[0] == '?' || (tag[0] == '!' && !comment));
    const bool was_empty_element = is_end_tag && head.substr(0, 2) != "</" && head != "-->";
    if (was_empty_element || self_closing || declaration || dropped_empty_element) {
      // an empty element opens and closes itself
    } else if (is_end_tag) {
      if (!xml.open_elements.empty()) xml.open_elements.pop_back();
    } else {
      xml.open_elements.push_back(tag);
    }
  }

  // 9. Data lines up to the next tag (or the end of a comment).
  int counter = 0;
  const std::string_view stop = comment ? std::string_view("-->") : std::string_view("<");
  for (;;) {
    const std::size_t k = pos_of(xml.line, stop);
    ++counter;
    if (counter > data.capacity()) {
      XML_REPORT_TEXT_ERROR(xml, "XML_GET - more data lines than could be stored: ", xml.line);
      // The line that found no room stays in the buffer and data_count stays at the capacity, so
      // the next call starts with that line.
      xml.data_overflow = true;
      break;
    }
    data_count = counter;
    if (k > 0) {
      // With abc</t> in the buffer k is 4: "abc" is stored and </t> stays for the next call. A tag
      // that follows directly gives k = 1 and an empty data line, which still counts unless
      // compaction removes it.
      data.lines[static_cast<std::size_t>(counter - 1)] = cut(chars(xml.line, 1, k - 1), data.width);
      xml.line = rest_after(xml.line, k - 1);
      break;
    }
    data.lines[static_cast<std::size_t>(counter - 1)] = cut(xml.line, data.width);
    std::string next;
    const int st = next_input_line(xml, next);
    if (st == kIoEnd) {
      XML_TRACE_NUMBER("XML_GET - end of file found - LU-number:", xml.unit);
      xml.end_of_file = true;
      xml.line.clear();
      // Reaching the end of the input is normal only when every element has been closed. Otherwise
      // the innermost open element is named in the error.
      if (!xml.open_elements.empty()) {
        const std::string msg = "XML_GET - end of file inside element " + xml.open_elements.back();
        record_error(xml, msg);
        XML_REPORT_TEXT_ERROR(xml, msg, "");
      }
      break;
    }
    if (st != 0) {
      record_error(xml, "XML_GET - error reading file");
      XML_REPORT_UNIT_ERROR(xml, "XML_GET - error reading file with LU-number ");
      break;
    }
    xml.line_count += 1;
    xml.line = std::move(next);
  }

  // 10-11.
  if (xml.compact_data) XML_COMPACT_DATA(data.lines, data_count);
  // Decoding comes after the data has been split at "<", so a "<" written as an entity is never
  // mistaken for a tag.
  XML_DECODE_ENTITIES(data.lines, data_count);

  XML_TRACE_NUMBER("XML_GET - number of attributes:", attribute_count);
  XML_TRACE_NUMBER("XML_GET - number of data lines:", data_count);
}

// Returns the 1-based position of the first match, or -1 with value left as it was. XML_GET stores
// names cut to the attribute width, so a longer name does not match them.
int XML_FIND_ATTRIBUTE(const XmlAttributes& attributes, int count, std::string_view name, std::string& value) {
  const std::string_view want = trimmed(name);
  const int n = std::min(count, attributes.columns());
  for (int k = 0; k < n; ++k) {
    if (trimmed(attributes.names[static_cast<std::size_t>(k)]) == want) {
      value = attributes.values[static_cast<std::size_t>(k)];
      return k + 1;
    }
  }
  return -1;
}

int xml_write_line(XML_FILE& xml, std::string_view line) {
  if (xml.unit < 0) return kXmlNotOpen;
  if (xml.unit == 0) {
    // A text opened for reading belongs to the caller and is not written to.
    if (!xml.owns_text) return kXmlNotOpen;
    const std::size_t pos = static_cast<std::size_t>(xml.text_position);
    if (xml.text.size() < pos + line.size() + 1) xml.text.resize(pos + line.size() + 1, ' ');
    xml.text.replace(pos, line.size(), line);
    // Position after the last non-blank character, then the separator.
    std::size_t end = pos + line.size();
    while (end > 0 && is_blank_char(xml.text[end - 1]) && xml.text[end - 1] != kXmlTextSeparator) --end;
    // The separator goes directly after the last non-blank character. Writing "ab" and two blanks
    // at position 30 puts it at 32 and the next line at 33, over the leftover blanks. The loop
    // above stops at an earlier separator so that a blank line does not erase it.
    xml.text[end] = kXmlTextSeparator;
    xml.text_position = static_cast<int>(end + 1);
    return kXmlOk;
  }
  if (write_line(xml.unit, line) != 0) {
    record_error(xml, "XML write failed");
    return kXmlWriteError;
  }
  return kXmlOk;
}

int XML_WRITE_OPEN_TAG(XML_FILE& xml, std::string_view tag, const XmlAttributes& attributes, int attribute_count) {
  std::string out;
  if (start_tag_text(out, xml, tag, attributes, attribute_count) != kXmlOk) return refuse(xml, tag);
  out += '>';
  const int st = xml_write_line(xml, out);
  // Raised only after a successful write, so a refused or failed tag does not shift the
  // indentation of what follows.
  if (st == kXmlOk) xml.level += 1;
  return st;
}

int XML_WRITE_CLOSE_TAG(XML_FILE& xml, std::string_view tag) {
  // Lowered before the line is built, so the end tag gets the same indentation as its start tag.
  xml.level -= 1;
  std::string out = indentation(xml);
  out += "</";
  out += without_leading_blanks(tag);
  out += '>';
  return xml_write_line(xml, out);
}

int XML_WRITE_ELEMENT(XML_FILE& xml, std::string_view tag, const XmlAttributes& attributes, int attribute_count,
                      const XmlLines& data, int data_count) {
  if (attribute_count < 0 || data_count < 0) {
    record_error(xml, "XML_WRITE_ELEMENT - negative count");
    return kXmlRefused;
  }
  const int na = std::min(attribute_count, attributes.columns());
  const int nd = std::min(data_count, data.capacity());
  bool any = false;
  for (int k = 0; k < na && !any; ++k) any = !trimmed(attributes.values[static_cast<std::size_t>(k)]).empty();
  for (int k = 0; k < nd && !any; ++k) any = !trimmed(data.lines[static_cast<std::size_t>(k)]).empty();
  // An element with neither a non-blank attribute value nor a non-blank data line is left out
  // altogether, and that counts as success.
  if (!any) return kXmlOk;

  std::string out;
  if (start_tag_text(out, xml, tag, attributes, na) != kXmlOk) return refuse(xml, tag);
  if (nd == 0) {
    out += "/>";
    return xml_write_line(xml, out);
  }
  out += '>';
  // The first data line shares the line of the start tag and the last one that of the end tag.
  // Data "a" and "b" in element t give "<t> a" and then " b </t>". If a later write fails, the
  // earlier lines have already gone out.
  for (int k = 0; k < nd; ++k) {
    if (k > 0) {
      if (const int st = xml_write_line(xml, out); st != kXmlOk) return st;
      out.clear();
    }
    out += ' ';
    out += xml_escape_text(trimmed(data.lines[static_cast<std::size_t>(k)]));
  }
  out += " </";
  out += tag;
  out += '>';
  return xml_write_line(xml, out);
}

int XML_WRITE_TAG(XML_FILE& xml, std::string_view tag, const XmlAttributes& attributes, int attribute_count,
                  const XmlLines& data, int data_count, std::string_view mode) {
  // Tested before the mode is looked at, so a close tag on a closed record does not change the
  // level. A mode other than the three below writes nothing and returns kXmlOk.
  if (xml.unit < 0) return kXmlNotOpen;
  if (mode == "open") return XML_WRITE_OPEN_TAG(xml, tag, attributes, attribute_count);
  if (mode == "close") return XML_WRITE_CLOSE_TAG(xml, tag);
  if (mode == "elem") return XML_WRITE_ELEMENT(xml, tag, attributes, attribute_count, data, data_count);
  return kXmlOk;
}

void XML_OPEN_TEXT_WRITE(XML_FILE& xml, int capacity) {
  reset_record(xml);
  xml.unit = 0;
  xml.level = -1;
  xml.owns_text = true;
  // The capacity is only a starting size, with a negative one taken as 0; xml_write_line enlarges
  // the text as needed. The part in use ends at text_position, and blanks may follow it.
  xml.text.assign(static_cast<std::size_t>(std::max(capacity, 0)), ' ');
  xml.text_length = capacity;
  static constexpr std::string_view kHeader = "<?xml version=\"1.0\"?>";
  if (xml.text.size() < kHeader.size()) xml.text.resize(kHeader.size(), ' ');
  xml.text.replace(0, kHeader.size(), kHeader);
  xml.text_position = static_cast<int>(kHeader.size());
}

bool XML_NEXT_TEXT_LINE(XML_FILE& xml, std::string& line) {
  const std::string* t = xml.text_ref ? xml.text_ref : &xml.text;
  const std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(std::max(xml.text_length, 0)), t->size());
  std::size_t p = static_cast<std::size_t>(xml.text_position);
  if (p >= len) return false;
  std::size_t q = t->find(kXmlTextSeparator, p);
  // The last line needs no separator. With "ab", a separator and "c" the length is 4: the calls
  // give "ab" and move to 3, give "c" and move to 5, and then return false.
  if (q == std::string::npos || q > len) q = len;
  line.assign(*t, p, q - p);
  xml.text_position = static_cast<int>(q + 1);
  return true;
}

void XML_OPEN_TEXT_READ(XML_FILE& xml, const std::string& text) {
  reset_record(xml);
  xml.unit = 0;
  xml.level = -1;
  // Only the address is kept, so the caller's text has to stay alive and unchanged until
  // XML_CLOSE. An empty text is no error here; the first XML_GET records one because it finds no
  // tag.
  xml.text_ref = &text;
  xml.text_length = TRIMLEN(text);
  std::string first;
  if (XML_NEXT_TEXT_LINE(xml, first)) {
    // A leading declaration line is passed over as when reading a file.
    std::string adj = left_adjusted(first);
    while (pos_of(adj, "<?") != 0 && pos_of(adj, "?>") != 0) {
      if (!XML_NEXT_TEXT_LINE(xml, first)) {
        adj.clear();
        break;
      }
      adj = left_adjusted(first);
    }
    xml.line = adj;
  }
}

void XML_PARSE_FILE(std::string_view file_name, const XmlStartProc& start, const XmlDataProc& data_proc,
                    const XmlEndProc& end, bool& error, const int* diagnostic_unit) {
  if (diagnostic_unit) xml_settings().diagnostic_unit = *diagnostic_unit;
  // Turns tracing off for the whole process and does not restore it. A diagnostic unit given by
  // the caller also stays in force after the return.
  xml_settings().show_trace = false;
  error = false;
  XML_FILE xml;
  XML_OPEN(xml, file_name, true);
  if (XML_ERROR(xml)) {
    print_line(" Error reading XML file!");
    error = true;
    XML_CLOSE(xml);
    return;
  }
  std::string tag(80, ' ');
  tag.clear();
  XmlAttributes attributes;
  XmlLines lines;
  for (;;) {
    bool is_end = false;
    int na = 0;
    int nd = 0;
    XML_GET(xml, tag, is_end, attributes, na, lines, nd, 80);
    // The normal end of the loop. The failed test sends a file that ends inside an element to the
    // error branch below. The tag read in this same call is not passed to the callbacks.
    if (xml.end_of_file && !xml.failed) break;
    if (XML_ERROR(xml)) {
      print_line(" Error reading XML file!");
      error = true;
      break;
    }
    // An empty element with attributes comes from XML_GET as an end tag with na above 0. It goes
    // to start and data_proc so that its attributes are delivered, and gets no call of end. A
    // callback stops the parse by setting error, and the file is still closed below.
    if (!is_end || na > 0) {
      start(tag, attributes, na, error);
      if (error) break;
      data_proc(tag, lines, nd, error);
      if (error) break;
    } else {
      end(tag, error);
      if (error) break;
    }
  }
  XML_CLOSE(xml);
}

}  // namespace vardolin
