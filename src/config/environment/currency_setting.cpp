// The currency file's directory from the environment settings.
#include "config/environment/currency_setting.hpp"

#include "config/environment/environment.hpp"

namespace vardolin {

void read_currency() { read_currency(Miljostier.KWO_CURRENCY_PATH); }

}  // namespace vardolin
