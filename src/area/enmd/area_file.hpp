// The area data file (default extension "ENMD") of the one-reservoir data
// set: `LesEnmd` reads it into the area data set, keeps the data period and
// water-value weeks that were set before the call (with a warning when the
// file's own headers name a later area that disagrees), obtains the load
// periods and the area's weekly limits and expands them week by week.
// `LESENMDAT` reads the area headers and hands every data block to its
// reader (a map from block code to reader).
//
// The file is a sequence of blocks, each opened by a block line "code
// logical": 0 area header, 1..8, 10, 16, 17, 18 data blocks, 99 or 100 the
// end of the data. Read errors write a message block on standard output
// (an empty line, the lines each after one blank, an empty line) naming the
// file, and give status 1.
#pragma once

#include "area/records/area_dataset.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Reads the area data file `filnavn` (completed in place with the default
// extension "ENMD") into `data`. Status 0; 1 when the file cannot be opened
// (after a message block); otherwise the status of the step that failed
// (load periods, the file's blocks, the weekly limits). The file's unit is
// closed on every path. `kortnavn` is not used. After a failure `feilfil`
// (when given) names the file that failed: the load-period file when the
// load periods could not be had, else the area file.
[[nodiscard]] int LesEnmd(std::string& filnavn, std::string_view kortnavn, Omraadedata& data,
                          std::string* feilfil = nullptr);

// Reads the blocks of the open area file on `unit` into `data` up to the
// block code 99 or 100; with format code 9 it then writes the power-profile
// archive. Status 0, 1 after a message block, or a block reader's or the
// archive writer's status. The unit is left open.
[[nodiscard]] int LESENMDAT(int unit, std::string_view filnavn, std::string_view kortnavn, Omraadedata& data);

// The area number that the headers of `filnavn` give (the last one before
// the first data block), 0 when there is none; -1 when the file does not
// exist or a read fails; the open status made negative when it cannot be
// opened. The file is opened read-only and closed again.
std::int32_t LesOmraadenummer(std::string_view filnavn);

// Builds the area's weekly restriction record for N weeks from the
// reservoir's weekly limits (tables 1 and 2 over weeks 0..N, week 0 taking
// week 1's value; tables 3 and 4 over weeks 1..N) and points the view at
// it. Table weeks above N are taken as N. Cannot fail; missing limit
// tables leave zeros.
void LagUkerestriksjoner(std::int32_t N, Omraade& area);

}  // namespace vardolin
