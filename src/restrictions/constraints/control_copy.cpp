// The section writer of the constraints control copy.
#include "restrictions/constraints/control_copy.hpp"

#include "util/files/units.hpp"
#include "util/xml/xml_variables.hpp"

namespace vardolin {

// Sends the tags and variables of one section to the XML layer and remembers only the first
// failure. Each writing method returns at once when skip() says a write has failed, and otherwise
// passes its status to note(). The caller ends with finish(), which reports the failure. The XML
// file is held by reference and must outlive the writer.
KontrollSeksjon::KontrollSeksjon(XML_FILE& xml, std::string_view label) : xml_(xml), label_(label) {}

void KontrollSeksjon::set_label(std::string_view label) { label_ = std::string(label); }

void KontrollSeksjon::note(int status) {
  // The label is copied at the moment of failure, because set_label may change it before finish()
  // prints it. Later failures never overwrite the first.
  if (status != 0 && status_ == 0) {
    status_ = status;
    failed_label_ = label_;
  }
}

void KontrollSeksjon::open_module(std::string_view tag, std::int32_t module_number, std::string_view module_name) {
  if (skip()) return;
  note(XML_WRITE_MODULE_TAG(module_number, module_name, tag, xml_));
}

void KontrollSeksjon::open_plain(std::string_view tag) {
  if (skip()) return;
  const XmlAttributes none(0, 0);
  note(XML_WRITE_OPEN_TAG(xml_, tag, none, 0));
}

void KontrollSeksjon::close(std::string_view tag) {
  if (skip()) return;
  note(XML_WRITE_CLOSE_TAG(xml_, tag));
}

void KontrollSeksjon::logical(std::string_view name, bool value, std::string_view comment) {
  if (skip()) return;
  int st = 0;
  XML_WRITE_VARIABLE_LOGICAL(xml_, name, value, comment, st);
  note(st);
}

void KontrollSeksjon::real(std::string_view name, float value, std::string_view comment) {
  if (skip()) return;
  int st = 0;
  XML_WRITE_VARIABLE_REAL(xml_, name, value, comment, st);
  note(st);
}

void KontrollSeksjon::text(std::string_view name, std::string_view value, std::string_view comment) {
  if (skip()) return;
  int st = 0;
  XML_WRITE_VARIABLE_TEXT(xml_, name, value, comment, st);
  note(st);
}

void KontrollSeksjon::reals(std::string_view name, std::span<const float> values, std::string_view comment) {
  if (skip()) return;
  int st = 0;
  XML_WRITE_VARIABLE_REALS(xml_, name, values, static_cast<int>(values.size()), comment, st);
  note(st);
}

int KontrollSeksjon::finish() {
  // A second call prints nothing more but returns the same status, so calling it again is
  // harmless.
  if (status_ != 0 && !reported_) {
    reported_ = true;
    (void)write_line(6, " Error writing data: " + failed_label_ + " to xml-file");
  }
  return status_;
}

}  // namespace vardolin
