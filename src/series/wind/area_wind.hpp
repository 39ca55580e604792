// Wind power of the areas of a multi-area data set: for every area the
// hourly series of its wind parks (from the wind-park file's blocks), scaled
// by their factor periods, summed into the area's hourly total and into the
// sequential periods and load periods of every week, per park and per area,
// optionally weighted by each park's share.
//
// Process-wide state (module storage, reused from call to call): the park
// names of the one-reservoir data set's area table, the wind-park list of
// every area and one work record per area; the reader of the wind-park file
// (the list-file reader unless another is installed). Tests call
// reset_area_wind().
#pragma once

#include "series/wind/wind_parks.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vardolin {

// Reader of the wind-park file "VINDSERIER" (extension "ZQM"): fills the
// lists of areas 1..M (each set to its default state first) and returns a
// status (0 when read).
using VindserierLeser =
    std::function<int(std::int32_t areas, std::int32_t factor_limit, std::span<Vindparkliste> lists)>;

// Installs the reader of the wind-park file (an empty function removes it).
// Until one is installed, and again after reset_area_wind(), the reader is
// the list-file reader les_vindserieliste_som_parklister
// (series/wind/wind_list.hpp).
void set_wind_park_file_reader(VindserierLeser reader);

// Reads the wind-park file through the installed reader; after the reader
// was removed, every list is left in its default state and the status is 1.
[[nodiscard]] int LesVindserierFil(std::int32_t areas, std::int32_t factor_limit, std::span<Vindparkliste> lists);

// One wind park of an area, as the area wind preparation leaves it.
struct VindparkSummer {
  bool IAreaTabell = false;      // the park also belongs to the one-reservoir area table
  std::string Navn;              // park name (60)
  bool HarSekvens = false;       // Sekvenssum is stored
  PArray<float, 3> Lastsum;      // (P, W, N) load-period sums
  PArray<float, 3> Sekvenssum;   // (Q, W, N) sequential-period sums, when stored
};

// The wind power of one area (the caller's area record).
struct OmraadeVind {
  bool HarVind = false;            // the area has at least one wind park
  std::int32_t NLast = 0;          // load periods P
  std::int32_t NSekv = 0;          // sequential periods Q
  bool EgenAndel = false;          // given by the caller: form the share-weighted sums too
  PArray<float, 3> Lastsum;        // (P, W, N)
  PArray<float, 3> Sekvenssum;     // (Q, W, N)
  PArray<float, 3> EgenLastsum;    // (P, W, N), with EgenAndel
  PArray<float, 3> EgenSekvenssum; // (Q, W, N), with EgenAndel and when requested
  std::int32_t AntParker = 0;
  std::vector<VindparkSummer> Parker;
};

// Work record of one area (module storage).
struct OmraadeVindArbeid {
  bool HarVind = false;
  bool EgenAndel = false;
  PArray<float, 1> Timer;      // hourly total, 168 W N
  PArray<float, 1> EgenTimer;  // share-weighted hourly total, with EgenAndel
  PArray<float, 3> Sekvens;    // sequential sums formed but not stored (Q, W, N)
};

// The park names of one area of the one-reservoir data set's area table.
struct VindOmraade {
  std::vector<std::string> Vindparker;
};

// Sums, for every year n = 1..N and week w = 1..W, the hourly values (hours
// per day x days per week a week, the week's hours in order) into Q
// sequential periods (period k takes the next H[k - 1] hours; hours beyond
// the week are not taken) and the sequential sums into P load periods
// (period L[k - 1]; a number outside 1..P is not added): seq (Q, W, N),
// load (P, W, N), first index fastest. With N below 1 nothing is summed.
// Returns 0; 1, with nothing written, when an array is too short.
[[nodiscard]] int SummerAvsnitt(std::int32_t N, std::int32_t W, std::int32_t days_per_week,
                                std::int32_t hours_per_day, std::int32_t P, std::int32_t Q,
                                std::span<const std::int32_t> H, std::span<const std::int32_t> L,
                                std::span<const float> hourly, std::span<float> seq, std::span<float> load);

// Releases the hourly totals of every work record with wind.
void FrigiOmraadeTimer(std::span<OmraadeVindArbeid> work);

// When request A is false or request B is true, releases the further arrays
// of every work record with wind.
void FrigiOmraadeVind(bool request_a, bool request_b, std::span<OmraadeVindArbeid> work);

// Prepares the wind power of areas 1..M (areas[0..M-1], names[0..M-1]):
// see the file comment. P load periods, Q sequential periods of H hours
// each belonging to load period L, W weeks a year (also the last week of
// the data period), N years from first_year, data period from first_week;
// park_weeks limits the factor tables when the file is read. The sequential
// sums of the parks and of the share-weighted total are stored when request
// A or B is true. With all_parks every park counts as in the area table;
// otherwise a park is in the table when a name of `table` begins with the
// park's name. An area's name is its park's when it has exactly one.
// Returns 0; the file reader's status (nothing written); 1 after a failed
// park read (areas before it complete), with " Finner ikke filen: <park>"
// after an empty line when that read's status was 4; 1 with nothing
// written when areas, names or H, L hold fewer than M, M, Q entries.
[[nodiscard]] int LesOmraadeVindkraft(std::int32_t M, std::int32_t P, std::int32_t park_weeks, std::int32_t N,
                                      std::int32_t Q, std::span<const std::int32_t> H,
                                      std::span<const std::int32_t> L, std::int32_t first_year,
                                      std::int32_t first_week, std::int32_t W, bool request_a,
                                      std::span<std::string> names, std::span<OmraadeVind> areas, bool request_b,
                                      bool all_parks, const std::vector<VindOmraade>* table = nullptr);

// Tests: forgets the module storage and the installed file reader.
void reset_area_wind();

}  // namespace vardolin
