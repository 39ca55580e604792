// Shared piece of the master/worker tests with detailed week results: a
// detailed result file (detsimres.h5) of one area of `n` modules in a
// temporary working folder, one load period of 168 hours, weeks
// first..last and `years` simulated years (the store indexes), written by
// the run through LAGREDETUKE/SKDETUKE, and a module series of the file
// read back whole with the HDF5 library (no outside program: the MPI tests
// do not spawn processes).
#pragma once

#include <gtest/gtest.h>
#include <hdf5.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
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
      : area_(1, n, 0, 1) {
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

  // Every value of module series `navn` ("reservoir", "hydro_prod",
  // "draw_down", "bypass", "spillage", "reservoir_inflow") in the file's
  // order, read with the HDF5 library; empty when it cannot be read.
  std::vector<double> serie(const std::string& navn) const {
    std::vector<double> v;
    const hid_t f = H5Fopen("detsimres.h5", H5F_ACC_RDONLY, H5P_DEFAULT);
    if (f < 0) return v;
    const hid_t d = H5Dopen2(f, ("/hydro_module_results/" + navn + "/val").c_str(), H5P_DEFAULT);
    if (d >= 0) {
      const hid_t rom = H5Dget_space(d);
      v.resize(static_cast<std::size_t>(std::max<hssize_t>(H5Sget_simple_extent_npoints(rom), 0)));
      if (H5Dread(d, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data()) < 0) v.clear();
      H5Sclose(rom);
      H5Dclose(d);
    }
    H5Fclose(f);
    return v;
  }

 private:
  TempDir dir_{true};
  ScopedEnv id_{"ID", "USED"};
  AreaTables area_;
  Prisavsnitt periods_ = periods_of({168}, {168}, {1});
  std::vector<std::int32_t> hist_;
};

}  // namespace vardolin::test
