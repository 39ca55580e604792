// Switching the message system on and off around a test that checks the
// messages a routine sends.
#pragma once

#include "config/message/message.hpp"
#include "support/temp_dir.hpp"

#include <string>

namespace vardolin::test {

// Switches the message system on for program "vardolin" of type "TEST";
// its file Message_vardolin.TEST is made in the working folder.
inline void messages_on() {
  Meldingspost r;
  r.program_name = "vardolin";
  r.program_type = "TEST";
  r.code = 1000;
  SkrivMelding(r);
}

// Switches the message system off again and returns the text of its file
// (empty when there is none).
inline std::string messages_off() {
  Meldingspost r;
  r.program_name = "vardolin";
  r.program_type = "TEST";
  r.code = 2000;
  SkrivMelding(r);
  return read_file("Message_vardolin.TEST");
}

}  // namespace vardolin::test
