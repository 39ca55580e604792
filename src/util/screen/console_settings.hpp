// The environment settings the console and the terminal input consult.
//
// The settings themselves are read by the configuration layer, which sits
// above the utilities; it installs its readers here at start-up. Until it
// does, each setting is taken straight from its environment variable. Every
// reader is called anew on each use, so a setting switched on later in the
// run (the dialog turns KWO_FLEX_MODE on for parallel runs) takes effect.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vardolin {

struct ConsoleSettings {
  // Reads the environment once for the program label given (first use of
  // the terminal input passes "INFO1"); a no-op when already read.
  std::function<void(std::string_view label)> read_environment;
  // KWO_FLEX_MODE switch: prompts written as whole lines (echo mode).
  std::function<bool()> flex_mode;
  // KWO_CLEAR_SCREEN value (4 characters; the screen is cleared on "TRUE",
  // which only the whole value "TRUE" sets).
  std::function<std::string()> clear_screen;
  // KWO_RELEASE text shown in the start banner when not blank.
  std::function<std::string()> release;
};

// Replaces the readers; an empty member keeps the default reader for it.
void set_console_settings(ConsoleSettings settings);
// Back to the environment-variable readers.
void reset_console_settings();
// The readers in force.
const ConsoleSettings& console_settings();

}  // namespace vardolin
