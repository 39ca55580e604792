// Shared set-up of the detailed-result tests: fresh HDF5 layers and module
// states in a temporary working folder per test, a small watercourse, the
// load-period definition, and an outside reader (python3 with h5py) that
// prints what a written file holds.
#pragma once

#include "results/detsim/detsim_layout.hpp"
#include "series/periods/prisavsnitt.hpp"
#include "support/message_switch.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace vardolin::test {

class DetsimTest : public ::testing::Test {
 protected:
  DetsimTest();
  ~DetsimTest() override;
  void SetUp() override;
  void TearDown() override;

 private:
  TempDir dir_{true};
  ScopedEnv id_{"ID", "USED"};
};

// A load-period definition of NPENM periods whose sequential periods have
// the given hours and accumulated periods (every weekday laid out alike
// hour by hour is not needed by the writers; TIMDOGN tables are filled with
// period 1).
Prisavsnitt periods_of(const std::vector<int>& period_hours, const std::vector<int>& sequential_hours,
                       const std::vector<int>& sequential_period);

// A watercourse for detsimres_create (modules per area, pumps per area),
// owning every array it points to: module k is number 100 + k, area a has
// IVERK 7 + 2(a - 1); weeks 1..4, two simulated years, two load periods
// split into sequential periods of 60, 40 and 68 hours.
struct Watercourse {
  std::vector<std::int32_t> NMOD, ModulNr, IVERK, NPUMP, HIST, IDPUMP, topology;
  std::vector<float> Magma, PMAX, Startmag, Eierandel, Energiekv;
  std::vector<std::string> Modulnavn, Stasjonsnavn, OMRNAVN;
  Prisavsnitt periods = periods_of({100, 68}, {60, 40, 68}, {1, 1, 2});

  explicit Watercourse(std::vector<std::int32_t> modules, std::vector<std::int32_t> pumps = {0, 0})
      : NMOD(std::move(modules)), NPUMP(std::move(pumps)) {
    const int m = std::accumulate(NMOD.begin(), NMOD.end(), 0);
    for (int k = 1; k <= m; ++k) {
      ModulNr.push_back(100 + k);
      Magma.push_back(10.0F * k);
      PMAX.push_back(5.0F * k);
      Startmag.push_back(k + 0.5F);
      Eierandel.push_back(1.0F);
      Energiekv.push_back(0.25F * k);
      Modulnavn.push_back("Modul " + std::to_string(k));
      Stasjonsnavn.push_back("Stasjon " + std::to_string(k));
    }
    for (int c = 1; c <= 3; ++c)
      for (int k = 1; k <= m; ++k) topology.push_back(10 * c + k);
    for (std::size_t a = 0; a < NMOD.size(); ++a) {
      IVERK.push_back(static_cast<std::int32_t>(7 + 2 * a));
      OMRNAVN.push_back("Omr " + std::to_string(a + 1));
    }
    const int pumps_total = std::accumulate(NPUMP.begin(), NPUMP.end(), 0);
    for (int p = 1; p <= 3 * pumps_total; ++p) IDPUMP.push_back(p);
    HIST = {1931, 1932, 1933};
  }

  std::int32_t JSTART = 1, JSLUTT = 4, NSIM = 2;

  DetsimresDescription description() const {
    DetsimresDescription d;
    d.NUTV = static_cast<std::int32_t>(NMOD.size());
    d.NMODSUM = static_cast<std::int32_t>(ModulNr.size());
    d.JSTART = JSTART;
    d.JSLUTT = JSLUTT;
    d.NPENM = periods.NPENM;
    d.NTIMEN = std::span<const std::int32_t>(periods.NTIMEN.data(), static_cast<std::size_t>(periods.NPENM));
    d.NSIM = NSIM;
    d.SERIE = true;
    d.NMOD = NMOD;
    d.ModulNr = ModulNr;
    d.Magma = Magma;
    d.PMAX = PMAX;
    d.Startmag = Startmag;
    d.Eierandel = Eierandel;
    d.Energiekv = Energiekv;
    d.topology = topology;
    d.Modulnavn = Modulnavn;
    d.Stasjonsnavn = Stasjonsnavn;
    d.IVERK = IVERK;
    d.NPUMP = NPUMP;
    d.HIST = HIST;
    d.IDPUMP = IDPUMP;
    d.OMRNAVN = OMRNAVN;
    d.run_code = "VK        T";
    d.periods = &periods;
    d.startday = 3;
    return d;
  }
};

// Runs python3 with h5py on `path`: the script sees the open file as `f`
// and txt(attribute value), the text of a string attribute without padding;
// returns what it prints (empty when python or h5py cannot run).
std::string h5py(const std::string& script, const std::string& path = "detsimres.h5");

// Lines of a text.
std::vector<std::string> lines(const std::string& text);

}  // namespace vardolin::test
