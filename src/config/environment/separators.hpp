// The decimal sign and column separator of ASCII files, as the environment
// settings give them.
#pragma once

namespace vardolin {

// decimal = the KWO_DESIMALTEGN setting when it is not blank (a control
// character counts as blank), else "."; column = the KWO_KOLONNETEGN setting
// under the same rule, else ";". Only reads Miljoverdier; cannot fail.
void environment_separators(char& decimal, char& column);

}  // namespace vardolin
