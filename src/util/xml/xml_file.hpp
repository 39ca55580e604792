// Line-oriented XML reading and writing, one tag at a time.
//
// This is not a general XML parser. XML_GET works on a line buffer of 1000
// characters and understands start tags with double-quoted attributes, end
// tags, empty-element tags, comments (returned as the pseudo-tag "!--" and an
// end tag with an empty name) and the three entity references "&amp;",
// "&gt;" and "&lt;" in character data. Text between tags comes back as data
// lines. The writer produces one tag or element per line, indented three
// blanks per level below the root's children.
//
// Caller arrays: attribute names and values, and data lines, are fixed-width
// texts in the files this module serves; in memory each element is a
// std::string cut to the array's width, without trailing blanks.
//
// Errors: every record keeps `failed` and an error text (`error_message`)
// that names the file and the line. Diagnostics are printed (one leading
// blank, list-directed) on the diagnostic unit only when show_errors or
// show_trace is set; the error text is kept either way.
//
// Writing escapes "&", "<" and ">" in data lines, so that XML_GET reads the
// text back unchanged. An attribute value holding a double quote, "<", ">"
// or "&" cannot be stored in a form the reader gives back (attribute values
// are not decoded), so the writer refuses it: nothing is written, the status
// is kXmlRefused and the record is marked failed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

inline constexpr std::size_t kXmlLineLength = 1000;
inline constexpr int kXmlFirstUnit = 10;
inline constexpr int kXmlLastUnit = 99;
inline constexpr char kXmlTextSeparator = '\r';  // code 13 between in-memory lines

// Statuses of the writers.
inline constexpr int kXmlOk = 0;
inline constexpr int kXmlRefused = 2;     // value cannot be represented
inline constexpr int kXmlWriteError = 38;  // the file write failed
inline constexpr int kXmlNotOpen = 32;     // record not open for writing

// State of one XML file being read or written (owned by the caller).
struct XML_FILE {
  int unit = 0;        // 10..99 open file; 0 in-memory text; -1 closed
  int level = 0;       // nesting level while writing (-1 after XML_OPEN)
  int line_count = 0;  // lines XML_GET has read
  bool compact_data = false;
  bool overflow_is_error = false;
  bool attributes_overflow = false;
  bool data_overflow = false;
  bool end_of_file = false;
  bool failed = false;
  std::string line;  // unread rest of the current input line
  bool owns_text = false;
  int text_position = 0;  // 0-based next position in the in-memory text
  int text_length = 0;
  std::string text;                        // owned in-memory text
  const std::string* text_ref = nullptr;   // caller's text when reading from memory
  // Ours: the file name and the text of the first error, naming file and
  // line; lines read from the file so far (the declaration lines too); the
  // elements XML_GET has seen opened and not yet closed (the file ending
  // inside an element is an error).
  std::string file_name;
  std::string error_message;
  int lines_read = 0;
  std::vector<std::string> open_elements;
};

// Attribute columns: names and values, each cut to `width` characters.
struct XmlAttributes {
  explicit XmlAttributes(int columns = 50, std::size_t width_ = 100)
      : width(width_), names(static_cast<std::size_t>(columns)), values(static_cast<std::size_t>(columns)) {}
  std::size_t width;
  std::vector<std::string> names;
  std::vector<std::string> values;
  int columns() const { return static_cast<int>(names.size()); }
};

// Data lines, each cut to `width` characters.
struct XmlLines {
  explicit XmlLines(int count = 100, std::size_t width_ = 100) : width(width_), lines(static_cast<std::size_t>(count)) {}
  std::size_t width;
  std::vector<std::string> lines;
  int capacity() const { return static_cast<int>(lines.size()); }
};

// Shared settings of all records.
struct XmlSettings {
  int diagnostic_unit = -1;  // -1 = standard output
  bool show_errors = false;
  bool show_trace = false;
};
XmlSettings& xml_settings();
void reset_xml_settings();

// Opens `file_name` for reading (read_mode) or writing (the header line is
// written) on the first free unit from 10 to 99. The caller tests
// XML_ERROR afterwards.
void XML_OPEN(XML_FILE& xml, std::string_view file_name, bool read_mode);

// Returns the next tag, its attributes and the data lines up to the next
// tag. `tag` keeps its value when no tag starts the rest of the line; it is
// cut to tag_width characters.
void XML_GET(XML_FILE& xml, std::string& tag, bool& is_end_tag, XmlAttributes& attributes, int& attribute_count,
             XmlLines& data, int& data_count, std::size_t tag_width = kXmlLineLength);

// Closes the file (or frees an owned in-memory text); the record is closed.
// A close that fails (the last buffered lines could not be written) marks
// the record failed, so a writer tests XML_ERROR after closing.
void XML_CLOSE(XML_FILE& xml);

// failed, or an overflow when overflow_is_error is set.
bool XML_ERROR(const XML_FILE& xml);
bool XML_READ_OK(const XML_FILE& xml);
bool XML_OVERFLOWED(const XML_FILE& xml);

// Each given value replaces its setting; the first two belong to the record
// (set them after XML_OPEN, which resets the record).
struct XmlOptions {
  const bool* compact_data = nullptr;
  const bool* overflow_is_error = nullptr;
  const int* diagnostic_unit = nullptr;
  const bool* show_errors = nullptr;
  const bool* show_trace = nullptr;
};
void XML_SET_OPTIONS(XML_FILE& xml, const XmlOptions& options);

// Writing. Mode "open", "elem" or "close"; any other mode writes nothing.
// Returns kXmlOk, kXmlRefused (attribute value that cannot be written),
// kXmlWriteError or kXmlNotOpen.
[[nodiscard]] int XML_WRITE_TAG(XML_FILE& xml, std::string_view tag, const XmlAttributes& attributes,
                                int attribute_count, const XmlLines& data, int data_count, std::string_view mode);
[[nodiscard]] int XML_WRITE_ELEMENT(XML_FILE& xml, std::string_view tag, const XmlAttributes& attributes,
                                    int attribute_count, const XmlLines& data, int data_count);
[[nodiscard]] int XML_WRITE_OPEN_TAG(XML_FILE& xml, std::string_view tag, const XmlAttributes& attributes,
                                     int attribute_count);
[[nodiscard]] int XML_WRITE_CLOSE_TAG(XML_FILE& xml, std::string_view tag);

// Writes one finished line (indentation not added) to the record's file or
// in-memory text. Used by the variable-line writers.
[[nodiscard]] int xml_write_line(XML_FILE& xml, std::string_view line);

// Steps of XML_GET on a caller's lines.
void XML_COMPACT_DATA(std::vector<std::string>& lines, int& count);
void XML_DECODE_ENTITIES(std::vector<std::string>& lines, int count);
// Character data with "&", "<" and ">" written as entities.
std::string xml_escape_text(std::string_view text);
// True when XML_GET gives the value back unchanged from an attribute.
bool xml_attribute_value_ok(std::string_view value);

// The first column 1..count whose name equals `name` (trailing blanks do
// not count), its value copied out; -1 when none.
int XML_FIND_ATTRIBUTE(const XmlAttributes& attributes, int count, std::string_view name, std::string& value);

// In-memory texts: lines separated by the character with code 13.
void XML_OPEN_TEXT_WRITE(XML_FILE& xml, int capacity);
void XML_OPEN_TEXT_READ(XML_FILE& xml, const std::string& text);
// Next line of the in-memory text into `line`; false at its end.
bool XML_NEXT_TEXT_LINE(XML_FILE& xml, std::string& line);

// Whole-file driver: start(tag, attributes, count, error), data(tag, lines,
// count, error), end(tag, error). Stops at the end of the file, at a read
// error ("Error reading XML file!") or when a procedure sets the error flag.
using XmlStartProc = std::function<void(const std::string&, const XmlAttributes&, int, bool&)>;
using XmlDataProc = std::function<void(const std::string&, const XmlLines&, int, bool&)>;
using XmlEndProc = std::function<void(const std::string&, bool&)>;
void XML_PARSE_FILE(std::string_view file_name, const XmlStartProc& start, const XmlDataProc& data,
                    const XmlEndProc& end, bool& error, const int* diagnostic_unit = nullptr);

// Diagnostic lines on the diagnostic unit.
void XML_REPORT_TEXT_ERROR(XML_FILE& xml, std::string_view message, std::string_view text);
void XML_REPORT_UNIT_ERROR(XML_FILE& xml, std::string_view message);
void XML_REPORT_AT_LINE(const XML_FILE& xml, std::string_view text);
void XML_TRACE_NUMBER(std::string_view text, long long number);
void XML_TRACE_TEXT(std::string_view text1, std::string_view text2);

}  // namespace vardolin
