// Sections of named settings in XML files: each setting is a "Variable"
// element holding "NAME", "VALUE" and "COMMENT" elements.
//
// Reading: XML_READ_VARIABLES walks one section and hands each name and
// value, as texts, to the caller's handler. Writing: one writer per value
// type puts a whole variable element on one line of fixed columns:
//   1-4 blanks, 5-14 "<Variable>", 15-22 " <NAME> ", 23-42 the name
//   right-aligned in 20 columns, 43-50 " </NAME>", 51-59 " <VALUE> ", the
//   value right-aligned in 20 columns (w for a list), " </VALUE>",
//   " <COMMENT> ", the comment right-aligned in 60 columns, " </COMMENT>",
//   " </Variable>": 182 characters for a single value.
// Names, values and comments longer than their field keep their first
// characters; then their "&", "<" and ">" are written as entities, so the
// reader gives the text back unchanged (such a line is longer by the entity
// letters).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "util/xml/xml_file.hpp"

namespace vardolin {

inline constexpr int kXmlVariableRejected = 100;   // the handler refused a pair
inline constexpr int kXmlVariableSectionEnd = 101;  // file ended or failed inside the section

// Handler: (name, value, stop flag). A non-zero stop flag rejects the pair.
using XmlVariableHandler = std::function<void(const std::string& name, const std::string& value, int& stop)>;

// Called right after XML_GET returned the start tag of `section`. Reads the
// section's variables until its end tag; `tag` and `is_end_tag` then hold
// that end tag. Status: untouched on success; kXmlVariableRejected after a
// rejected pair (with the line " Error reading data:<section> from
// xml-file" on standard output); kXmlVariableSectionEnd when the file ends
// or fails before the section's end tag (the record's error text says
// where).
void XML_READ_VARIABLES(XML_FILE& xml, bool& is_end_tag, std::string& tag, std::string_view section,
                        std::string& name, std::string& value, int& status, const XmlVariableHandler& handler);

// After the start tag of one "Variable" element: its name and value.
void XML_READ_VARIABLE(XML_FILE& xml, std::string& name, std::string& value);

// Writers of one variable line; status 0 or the failing write's status.
void XML_WRITE_VARIABLE_LOGICAL(XML_FILE& xml, std::string_view name, bool value, std::string_view comment, int& status);
void XML_WRITE_VARIABLE_REAL(XML_FILE& xml, std::string_view name, float value, std::string_view comment, int& status);
void XML_WRITE_VARIABLE_DOUBLE(XML_FILE& xml, std::string_view name, double value, std::string_view comment, int& status);
void XML_WRITE_VARIABLE_INTEGER(XML_FILE& xml, std::string_view name, std::int32_t value, std::string_view comment,
                                int& status);
void XML_WRITE_VARIABLE_TEXT(XML_FILE& xml, std::string_view name, std::string_view value, std::string_view comment,
                             int& status);
// Lists: a count of 0 writes nothing and leaves the status as it was.
void XML_WRITE_VARIABLE_REALS(XML_FILE& xml, std::string_view name, std::span<const float> values, int count,
                              std::string_view comment, int& status);
void XML_WRITE_VARIABLE_INTEGERS(XML_FILE& xml, std::string_view name, std::span<const std::int32_t> values, int count,
                                 std::string_view comment, int& status);

// Width of one list value: F(w).5 for a real, Iw for an integer. The width
// holds the rounded value and its sign, so every value reads back.
int XML_REAL_FORMAT(float value);
int XML_INTEGER_FORMAT(std::int32_t value);
bool XML_INT_TO_LOGICAL(std::int32_t value);

// Start tag of one hydro module: ModulNr (the number in 6 characters) and
// ModulName; the caller closes it with mode "close".
[[nodiscard]] int XML_WRITE_MODULE_TAG(std::int32_t module_number, std::string_view module_name,
                                       std::string_view tag, XML_FILE& xml);

}  // namespace vardolin
