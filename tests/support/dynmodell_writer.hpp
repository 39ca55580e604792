// Test fixture writer of the restriction file DYNMODELL: every record of
// the layout (header, week records, nine description records) written with
// plain byte output, each record padded to the chosen record length.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vardolin::test {

// The content of one restriction file. Lists per module hold nmod entries,
// per pump npump entries; `weeks` holds nuker x (8 x nmod + 2 x npump)
// values, week after week.
struct DynModellInnhold {
  std::int32_t record_length = 0;  // 0: the smallest length that holds every record
  std::int32_t unused = 7;
  std::int32_t nmod = 0;
  std::int32_t npump = 0;
  std::int32_t nuker = 0;
  std::vector<std::string> texts;      // 40 characters each
  bool eflagg = false;
  std::vector<std::int32_t> header_list;
  std::vector<float> weeks;
  std::vector<std::int32_t> numbers;   // record 1
  std::vector<std::string> names;      // 20 characters each
  std::vector<std::int32_t> k_list;    // K values: written twice (two lists of K)
  std::vector<std::string> names2;     // record 2
  std::vector<float> real1;
  std::vector<std::vector<std::int32_t>> series = std::vector<std::vector<std::int32_t>>(6);  // record 3
  std::vector<float> outlet, nominal_head, max_volume, real3, real4, limit;  // record 4
  std::vector<std::int32_t> unused5;   // record 5
  std::vector<float> energy;
  std::vector<std::int32_t> code1, code2;
  std::vector<float> real7;
  std::vector<std::int32_t> topology;  // record 6: 3 x nmod, column after column
  std::vector<std::int32_t> coupling;  // 3 x nmod, column after column
  std::vector<float> real6;
  std::vector<float> regulation;       // record 7
  std::vector<std::int32_t> regulated;
  std::vector<std::int32_t> pump_modules;  // record 8: 3 per pump
  std::vector<float> pump_capacity;        // 3 per pump
  std::vector<std::string> pump_names;
  std::vector<float> pump_unused;
  std::vector<std::int32_t> head_modules;  // record 9: one per curve
  std::vector<float> head_axis;            // 10 per curve
  std::vector<float> flow_axis;            // 10 per curve
};

// A file of nmod modules, npump pumps and nuker weeks with recognisable
// values: week value (w, position p) = w x 100000 + p; module m has number
// 100 + m, name "Modul <m>", second name "Navn2 <m>", and every real list k
// of the description records holds k x 1000 + m (see the writer's source);
// the three modules of pump p are 3(p - 1) + 1..3p, taken modulo nmod.
DynModellInnhold standard_dynmodell(std::int32_t nmod, std::int32_t npump, std::int32_t nuker);

// Bytes of each record kind and the smallest record length that holds them.
std::int32_t dynmodell_min_length(const DynModellInnhold& d);

// Writes the file (replacing an old one).
void write_dynmodell(const std::filesystem::path& file, const DynModellInnhold& d);

}  // namespace vardolin::test
