// Separators from the environment settings.
#include "config/environment/separators.hpp"

#include "config/environment/environment.hpp"

namespace vardolin {
namespace {

char setting_or(const std::string& setting, char fallback) {
  if (setting.empty() || static_cast<unsigned char>(setting[0]) <= 32) return fallback;
  return setting[0];
}

}  // namespace

void environment_separators(char& decimal, char& column) {
  decimal = setting_or(Miljoverdier.KWO_DESIMALTEGN, '.');
  column = setting_or(Miljoverdier.KWO_KOLONNETEGN, ';');
}

}  // namespace vardolin
