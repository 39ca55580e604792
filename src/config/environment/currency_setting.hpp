// read_currency as the main program calls it: from the directory of the
// KWO_CURRENCY_PATH setting (read LesMiljo first).
#pragma once

#include "util/currency/currency.hpp"

namespace vardolin {

// Fills Valutaenhet from "currency.txt" in the KWO_CURRENCY_PATH directory
// (blank or "locale": the working directory). See the overload taking the
// directory for the rules.
void read_currency();

}  // namespace vardolin
