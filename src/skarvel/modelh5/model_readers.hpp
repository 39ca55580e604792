// Readers of the data set's model.h5 (the file named by
// Standardfilnavn.model) used by the price-series tool: the data-set
// parameters of hydro_data/hydro_parameters, the number of hydraulically
// coupled modules and an area's name from /area_names. They read through
// the HDF5 reading layer, which reports its own failures; these readers
// print nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vardolin {

// Row r (1 first year of the data period, 2 years in the data period, 3
// first historical inflow year, 4 inflow scenarios) of the value column of
// hydro_data/hydro_parameters. The column is read once and kept for the run
// (a failed read keeps nothing, so the next call tries again). -1 for r
// outside 1..4, a table shorter than r rows, or an unreadable table.
std::int32_t LesHydroParameterH5(std::int32_t r);

// Reads the parameter column into the cache again (replacing what it held;
// a failed read leaves the cache empty).
void HentHydroParametreH5();

// Modules with copl_kode not 0 in hydro_data/<W>/Module_data, over the
// watercourses of every area of /area_names (W the upper-cased area name),
// of the first area with the given number, or, without /area_names, of every
// member of hydro_data except the table hydro_parameters. A watercourse
// that cannot be read adds 0.
std::int32_t TellKobledeModulerH5(std::optional<std::int32_t> area = std::nullopt);

// The name (64 characters, blank-padded) of the first row of /area_names
// with the given number, or "Error: name not found" blank-padded.
std::string HentOmraadenavnH5(std::int32_t area);

// Tests: forget the parameter cache.
void reset_model_readers();

}  // namespace vardolin
