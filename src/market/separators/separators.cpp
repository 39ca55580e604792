// The separators of ASCII files, from the environment settings.
#include "market/separators/separators.hpp"

#include "config/environment/separators.hpp"

namespace vardolin {

void DesimalOgKolonnetegn(char& decimal, char& column) { environment_separators(decimal, column); }

}  // namespace vardolin
