// The writer of the area connections of model.h5: the group
// /area_connections with the single value number_of_connection and the
// table connections (line_id text; from_area, to_area integers), one row
// per connection in connection order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vardolin {

// Area connections (Norwegian): connection k runs from area Omraader[k][0]
// to area Omraader[k][1] over the line Linjer[k] (40 characters).
struct Omraadeforbindelser {
  std::int32_t Antall = 0;
  std::vector<std::array<std::int32_t, 2>> Omraader;  // from, to
  std::vector<std::string> Linjer;
};

// Replaces /area_connections of model.h5 (Standardfilnavn; everything else
// of an existing file stays, a missing file is created) with the record's
// connections: line identifiers upper-cased, area numbers as given. Every
// write step is polled and the first failure kept; after the close it is
// reported by the line " error writing area connections to : <file>" and
// the return value 1, and model.h5 is left as it was (the writer works on
// a copy that replaces the file only after a good write). A record whose lists are shorter than its count is
// refused with a line and 1 before anything is written. 0 on success.
[[nodiscard]] int SkrivOmraadeforbindelserH5(const Omraadeforbindelser& forbindelser);

}  // namespace vardolin
