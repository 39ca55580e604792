// The writer of one section of the constraints control copy: element tags
// and "Variable" lines through the XML layer, stopping at the first failed
// write of the section and reporting it once.
//
// The same writer serves the start-up cost, reservoir-minimum and ramping
// sections; each section's routine names the section (the label of the
// error line) and writes its elements through it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "util/xml/xml_file.hpp"

namespace vardolin {

class KontrollSeksjon {
 public:
  // `label` is the text of the error line: " Error writing data: " + label
  // + " to xml-file".
  KontrollSeksjon(XML_FILE& xml, std::string_view label);

  // Changes the label for the writes that follow (a pump's element of the
  // start-up cost section is reported under its own name).
  void set_label(std::string_view label);

  // An element opened with the attributes ModulNr and ModulName.
  void open_module(std::string_view tag, std::int32_t module_number, std::string_view module_name);
  // An element opened without attributes.
  void open_plain(std::string_view tag);
  void close(std::string_view tag);

  void logical(std::string_view name, bool value, std::string_view comment);
  void real(std::string_view name, float value, std::string_view comment);
  void text(std::string_view name, std::string_view value, std::string_view comment);
  void reals(std::string_view name, std::span<const float> values, std::string_view comment);

  bool failed() const { return status_ != 0; }
  // Prints the section's error line on standard output when a write failed
  // (once) and returns the failed write's status, 0 when every write
  // succeeded.
  int finish();

 private:
  bool skip() const { return status_ != 0; }
  void note(int status);

  XML_FILE& xml_;
  std::string label_;
  std::string failed_label_;
  int status_ = 0;
  bool reported_ = false;
};

}  // namespace vardolin
