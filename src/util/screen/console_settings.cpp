// Environment settings of the console, with environment-variable defaults.
#include "util/screen/console_settings.hpp"

#include <cstdlib>
#include <utility>

namespace vardolin {
namespace {

std::string env_text(const char* name, std::size_t width) {
  const char* v = std::getenv(name);
  std::string s = v == nullptr ? std::string() : std::string(v);
  if (s.size() > width) s.resize(width);
  return s;
}

// The whole value of a variable without trailing blanks (codes up to 32);
// leading blanks count. Empty when unset.
std::string env_value(const char* name) {
  const char* v = std::getenv(name);
  std::string s = v == nullptr ? std::string() : std::string(v);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.pop_back();
  return s;
}

ConsoleSettings defaults() {
  ConsoleSettings s;
  s.read_environment = [](std::string_view) {};
  s.flex_mode = [] {
    // "PARAL" and "CYGWIN" switch it on (exact, trailing blanks ignored).
    const std::string v = env_value("KWO_FLEX_MODE");
    return v == "PARAL" || v == "CYGWIN";
  };
  // Only the whole value "TRUE" is stored; any other value leaves it blank.
  s.clear_screen = [] { return env_value("KWO_CLEAR_SCREEN") == "TRUE" ? std::string("TRUE") : std::string(); };
  s.release = [] { return env_text("KWO_RELEASE", 80); };
  return s;
}

ConsoleSettings& current() {
  static ConsoleSettings s = defaults();
  return s;
}

}  // namespace

void set_console_settings(ConsoleSettings settings) {
  ConsoleSettings d = defaults();
  if (!settings.read_environment) settings.read_environment = d.read_environment;
  if (!settings.flex_mode) settings.flex_mode = d.flex_mode;
  if (!settings.clear_screen) settings.clear_screen = d.clear_screen;
  if (!settings.release) settings.release = d.release;
  current() = std::move(settings);
}

void reset_console_settings() { current() = defaults(); }

const ConsoleSettings& console_settings() { return current(); }

}  // namespace vardolin
