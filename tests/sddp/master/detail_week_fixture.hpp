// Shared piece of the master/worker tests with detailed week results: a
// detailed result file (detsimres.h5) of one area of `n` modules in a
// temporary working folder, one load period of 168 hours, weeks
// first..last and `years` simulated years (the store indexes), written by
// the run through LAGREDETUKE/SKDETUKE; and the model's legacy week reader
// giving back one module's six values of a week and year.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "../../results/detsim/detsim_area_tables.hpp"
#include "../../results/detsim/detsim_fixture.hpp"
#include "../../support/temp_dir.hpp"
#include "config/message/message.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_output.hpp"
#include "results/detsim/detsim_readers.hpp"
#include "results/detsim/detsim_series.hpp"
#include "results/detsim/detsim_week_reader.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "util/files/files.hpp"

namespace vardolin::test {

// Fresh HDF5 layers and detailed-result state (before and after a file).
inline void reset_detail_layers() {
  reset_h5_write_layer();
  reset_h5_read_layer();
  reset_resfile_state();
  reset_detsimres_layout();
  reset_detsimres_series();
  reset_detsimres_buffer();
  reset_detsimres_readers();
  reset_message_system();
  reset_files();
}

// The detailed result file of one run in its own temporary folder (the
// working folder while the object lives). Area 1 of `n` modules.
class Detaljfil {
 public:
  Detaljfil(std::int32_t n, std::int32_t first, std::int32_t last, std::int32_t years)
      : n_(n), area_(1, n, 0, 1) {
    reset_detail_layers();
    NULLSTILLDET();
    EXPECT_FALSE(OPDETSKRIV(area_.input));
    resseries_alloc(periods_, 1);
    for (std::int32_t y = 1; y <= years; ++y) hist_.push_back(1930 + y);
    DetsimresHeaderInput h;
    h.first_week = first;
    h.last_week = last;
    h.NSIM = years;
    h.HIST = hist_;
    h.NPENM = 1;
    h.NTIMEN = std::span<const std::int32_t>(periods_.NTIMEN.data(), 1);
    h.periods = &periods_;
    h.startday = 1;
    EXPECT_FALSE(SKDETHODE(h));
    detsimres_week_count() = 1;
  }
  ~Detaljfil() { reset_detail_layers(); }
  Detaljfil(const Detaljfil&) = delete;
  Detaljfil& operator=(const Detaljfil&) = delete;

  // Closes the file after the run (before reading it back).
  void lukk() { detsimres_close(1); }

  // Module `m`'s reference volume, production, discharge, bypass, flood and
  // inflow of week `uke`, simulated year `aar` (-1 each when the reader
  // fails).
  std::array<float, 6> les(std::int32_t uke, std::int32_t aar, std::int32_t m) {
    std::array<float, 6> a{};
    std::vector<std::vector<float>> o(6, std::vector<float>(static_cast<std::size_t>(n_), -1.0f));
    int st = 0;
    detsimres_convert(n_, uke, aar, 1, 1, a, {o[0], o[1], o[2], o[3], o[4], o[5]}, false, {}, "SIMT", 168, st);
    std::array<float, 6> v{};
    for (std::size_t q = 0; q < 6; ++q) v[q] = st == 0 ? o[q][static_cast<std::size_t>(m - 1)] : -1.0f;
    return v;
  }

 private:
  TempDir dir_{true};
  ScopedEnv id_{"ID", "USED"};
  std::int32_t n_;
  AreaTables area_;
  Prisavsnitt periods_ = periods_of({168}, {168}, {1});
  std::vector<std::int32_t> hist_;
};

}  // namespace vardolin::test
