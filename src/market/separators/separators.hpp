// Decimal sign and column separator of the ASCII files of the market data.
#pragma once

namespace vardolin {

// decimal: the KWO_DESIMALTEGN setting when it is not blank (a control
// character counts as blank), else "."; column: the KWO_KOLONNETEGN setting
// under the same rule, else ";". Reads the environment settings only;
// cannot fail.
void DesimalOgKolonnetegn(char& decimal, char& column);

}  // namespace vardolin
