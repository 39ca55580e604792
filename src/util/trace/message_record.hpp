// The message record (Meldingspost) and the port through which code below
// the configuration layer sends numbered messages.
//
// The message system itself lives in config/message (SkrivMelding). Shared
// utilities (the file layer's open retry, ERMSG) cannot link upwards, so they
// call send_message(), which forwards to the message system once that has
// been switched on (code 1000 with ID set installs the forwarder). Until then
// send_message does nothing and leaves the record untouched, which is what
// the message system itself does while it is off.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vardolin {

// Widths of the record's texts where they are written.
inline constexpr int kMessageProgramNameLength = 30;
inline constexpr int kMessageProgramTypeLength = 4;
inline constexpr int kMessageNameLength = 20;
inline constexpr int kMessageTextLength = 40;
inline constexpr int kMessageLongTextLength = 80;
// Unit of a record that has never been written.
inline constexpr std::int32_t kMessageNoUnit = 999;

// Meldingspost: one caller's message record. Texts are kept without padding;
// they are cut or padded to their widths when written. Arrays are indexed
// from 0 here: values[0] is "value 1", names[0] "name 1" and so on.
struct Meldingspost {
  std::int32_t code = 0;
  std::string program_name;  // 30; file name and fallback block
  std::string program_type;  // 4; file-name extension and fallback block
  std::int32_t unit = kMessageNoUnit;  // the message unit after a written message
  std::array<std::int32_t, 6> values{};
  std::array<std::string, 4> names;       // 20 each
  std::array<std::string, 4> texts;       // 40 each
  std::array<std::string, 2> long_texts;  // 80 each
};

// Writer installed by the message system while it is on.
using MessageWriter = void (*)(Meldingspost& record, bool hold_end);

// Installs (or, with nullptr, removes) the writer.
void set_message_writer(MessageWriter writer);

// Sends the record through the message system when it is on; otherwise does
// nothing and leaves the record as it is. hold_end: no end line "---".
void send_message(Meldingspost& record, bool hold_end = false);

}  // namespace vardolin
