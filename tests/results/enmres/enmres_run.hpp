// The fixture run of the aggregate-result tests: the inputs of the
// description group, a filled period store and the whole sequence a run
// takes (tables, create, store, result groups, close), and a python3/h5py
// describer of a written file.
#pragma once

#include "results/enmres/enmres_create.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vardolin::test {

// The fixture's dimensions: NPENM 3, NPENM_U 5, weeks 3..4 (W = 2), NSIM 2,
// one price scenario (NSIMSCEN 2).
inline constexpr std::int32_t kJstart = 3;
inline constexpr std::int32_t kJslutt = 4;
inline constexpr std::int32_t kNsim = 2;
inline constexpr std::int32_t kAreaNumber = 7;

// Every input of the model's own variant, all five extra inputs given.
EnmresCreateInput fixture_input();

// The value the fixture stores for (period, week, scenario, result id):
// 1000 id + 100 scenario + 10 week + period, except the worked example in
// week 3 of scenario 1: spillage (10, 20, 40) and price (30, 40, 50).
float fixture_value(int period, int week, int scenario, int id);

// Stores fixture_value for periods 1..`periods`, weeks 1..JSLUTT and
// scenarios 1..NSIM.
void store_fixture_values(int periods);

// The run: resseries_alloc of the fixture definition, enmres_create,
// the store, enmres_write_results (with the given load periods per week and
// own switch; 0 passes none, so the default applies) and enmres_close. Returns the result writer's status; the
// create's code goes to `create_code` and the caller's flag to `error`.
int run_fixture(const std::string& file, int periods_per_week, int own, int& create_code, int& error);

// One line per object of the file in path order, from python3/h5py:
//   "G <path>" / "D <path> <shape> <dtype>" for groups and plain datasets,
//   "C <path> <rows> <member>:<dtype>,..." for compound datasets,
//   "A <path> <name> <shape> <dtype> <repr of the values>" for each attribute
//   (string types followed by their padding: "spacepad", "nullpad",
//   "nullterm", as in "|S3spacepad")
//   in the order the file lists them (after its object's line),
// and "V <path> <values>" for every plain dataset and compound table
// ("<member>=<values>|..." for tables), numbers as Python shows them.
std::vector<std::string> describe_file(const std::string& path);

// The lines of describe_file that begin with `prefix`.
std::vector<std::string> lines_starting(const std::vector<std::string>& lines, const std::string& prefix);

}  // namespace vardolin::test
