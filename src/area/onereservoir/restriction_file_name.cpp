// The name of the one-reservoir restriction file in the working directory.
#include "area/onereservoir/restriction_file_name.hpp"

#include "util/text/fixed_text.hpp"

namespace vardolin {

std::string EnmagRestriksjonsfil(std::string_view detd) {
  std::string_view name = trimmed_both(detd);
  const std::size_t slash = name.find_last_of("\\/");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  if (name.empty()) return {};
  return std::string(name) + ".EMAR";
}

}  // namespace vardolin
