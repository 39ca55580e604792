// How the further result writers take a result file in hand, and the small
// helpers they share.
#pragma once

#include <string>
#include <string_view>

namespace vardolin {

// Takes `file` for writing: when the module holds it in the reading layer
// (read-open flag) it is closed there and the flag cleared; the write-open
// flag is set; a file that exists on disk is opened in the writing layer
// (registered, contents kept) so that the writes add to it instead of
// creating it anew. A missing file is left for the first write to create.
// Leaves resfile_status as it was.
void enmres_take_for_writing(std::string_view file);

// The run's price unit as a series unit: the first 7 characters of the
// currency's price-unit text, without trailing blanks.
[[nodiscard]] std::string enmres_price_unit();

// The text without trailing blanks.
[[nodiscard]] std::string_view enmres_trim(std::string_view s);

}  // namespace vardolin
