// Port from the shared utilities to the message system.
#include "util/trace/message_record.hpp"

namespace vardolin {
namespace {

MessageWriter& installed_writer() {
  static MessageWriter writer = nullptr;
  return writer;
}

}  // namespace

void set_message_writer(MessageWriter writer) { installed_writer() = writer; }

void send_message(Meldingspost& record, bool hold_end) {
  if (MessageWriter writer = installed_writer()) writer(record, hold_end);
}

}  // namespace vardolin
