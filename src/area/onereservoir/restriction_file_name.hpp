// The name of an area's one-reservoir restriction file ("EMAR"): the bare
// name of the watercourse description with the extension "EMAR", in the
// working directory. The existence test, the writer and the reader all take
// this one name, so a description named with a directory can never make the
// run read a stale file from that directory while writing a fresh one here.
#pragma once

#include <string>
#include <string_view>

namespace vardolin {

// The restriction file name for the watercourse description `detd`: its last
// path part (after the last "\" or "/"), without its extension, followed by
// ".EMAR". "VASS.DETD" and "C:\data\VASS.DETD" both give "VASS.EMAR"; a name
// without extension keeps it whole ("VASS" gives "VASS.EMAR"). Trailing
// blanks are ignored. A blank name gives an empty text (the area has no
// description, so no restriction file).
std::string EnmagRestriksjonsfil(std::string_view detd);

}  // namespace vardolin
