// The demo data-set generator: from a checked description, synthesises the
// inflow series, prices and water values with the generator's own random
// numbers and writes every input file of a run into one folder, through the
// system's own writers where one exists and through the project's
// direct-access records and formatted output for the rest.
#pragma once

#include "spec.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vardolin::mkdata {

// Synthesised content of a data set (everything the files are made from).
struct Content {
  // Weekly volume (Mm3) of gauge g, year y (0-based), week w (0..51):
  // gauge_weeks[g][52 y + w].
  std::vector<std::vector<double>> gauge_weeks;
  std::vector<double> year_anomaly;  // z of every year (dry years negative)
  // Price (øre/kWh) of period k (0-based) in week t (0..U-1) of the data
  // period (U = 52 x its years) of the series of price scenario e (0..S-1,
  // S = the description's scenarios per year) of year y:
  // prices[((y * S + e) * U + t) * periods + k].
  std::vector<double> prices;
  std::int32_t P = 1;  // price points of the price model
  // Point prices and transitions of the price model: point l (0..P-1) of
  // week w (0..U, U = the data period's weeks, week U = week 1 after the
  // period): points[w * P + l];
  // transition l -> m from week w to w + 1: transitions[(w * P + l) * P + m].
  std::vector<double> points;
  std::vector<double> transitions;
};

// The historical year (0-based) whose weeks a price series of year y takes
// in week w (0-based) of the data period: y in the first year of the
// period, the years after it in the later ones, the first years following
// the last.
std::size_t series_year(std::size_t y, std::int32_t w, std::size_t years);

// Energy equivalent of a module's station (GWh/Mm3), and the sum along its
// discharge path to the sea.
double energy_equivalent(const ModuleSpec& m);
double energy_to_sea(const Spec& spec, int module);

// The content of a checked description; the same description gives the
// same numbers bit for bit.
Content synthesise(const Spec& spec);

// Reads and parses the description file, checks it, and writes the data set
// into `out_dir` (made when missing). 0 on success; 1 with `error` set when
// the file cannot be read, does not parse or breaks a consistency rule
// (then no file is written and no folder made), or when a writer fails
// (naming the file). The process works inside `out_dir` while writing and
// returns to its earlier folder at the end. `files` gets the names written.
[[nodiscard]] int generate(const std::string& spec_file, const std::string& out_dir, std::string& error,
                           std::vector<std::string>* files = nullptr);

// The same from a parsed description.
[[nodiscard]] int generate_from(const Spec& spec, const std::string& out_dir, std::string& error,
                                std::vector<std::string>* files = nullptr);

// Lines of the area file <name>.ENMD of the data set.
std::vector<std::string> enmd_lines(const Spec& spec);

// Lines of constraints.xml: the start-up costs and ramping limits of the
// description (written only when it has some).
std::vector<std::string> constraints_lines(const Spec& spec);

// Lines of the answer file of a batch run of the data set.
std::vector<std::string> answer_lines(const Spec& spec);

}  // namespace vardolin::mkdata
