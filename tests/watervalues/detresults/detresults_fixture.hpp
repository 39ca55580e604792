// Shared set-up of the tests of the detailed-result reading module: fresh
// HDF5 layers and reader states in a temporary working folder, a small
// detailed result file written with the detailed-result writers, and a
// recorder of the messages sent.
#pragma once

#include "restrictions/curves/model_curves.hpp"
#include "results/detsim/detsim_layout.hpp"
#include "series/periods/prisavsnitt.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"
#include "util/trace/message_record.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vardolin::test {

// The SIMT file as the readers are given it, relative to the working folder.
inline const std::string kSimt = "DetSimRes\\DetRes_Head.SIMT";

// A detailed result set of the given modules per area: module k is number
// 100 + k, Magma 10 k, PMAX 5 k, Startmag k + 0.5, Eierandel 1, Energiekv
// 0.25 k, topology (k, 20 + k, 30 + k) unless set; area a has IVERK
// 7 + 2 (a - 1) and name "Omr a"; pump p of the file has IDPUMP (3p - 2,
// 3p - 1, 3p). Weeks JSTART..JSLUTT, NSIM years, load periods of 100 and
// 68 hours. reservoir(t, m, y) = 10000 y + 100 m + t when written.
struct DetSet {
  std::vector<std::int32_t> NMOD, NPUMP;
  std::vector<std::int32_t> ModulNr, IVERK, HIST, IDPUMP, topology;
  std::vector<float> Magma, PMAX, Startmag, Eierandel, Energiekv;
  std::vector<std::string> Modulnavn, Stasjonsnavn, OMRNAVN;
  Prisavsnitt periods;
  std::int32_t JSTART = 10, JSLUTT = 13, NSIM = 2;
  bool SERIE = false;
  std::string kind = "SIMT";
  std::vector<std::vector<Magasinkurve>> curves;  // per area, written when given

  explicit DetSet(std::vector<std::int32_t> modules, std::vector<std::int32_t> pumps = {});
  std::int32_t modules() const { return static_cast<std::int32_t>(ModulNr.size()); }
  // Writes the file of the kind in the working folder; with `reservoirs`
  // also hydro_module_results/reservoir/val. Returns 0 on success.
  int write(bool reservoirs = false) const;
  // Writes the SIMT file week by week through the week-block writer: area
  // a's reservoir total of week w in year y is total(a, w, y) and file
  // module m's reservoir is reservoir(m, w, y); every other series is 0.
  // Returns 0 on success.
  static float total(int a, int w, int y) { return static_cast<float>(100000 * y + 1000 * w + a); }
  static float reservoir(int m, int w, int y) { return static_cast<float>(10000 * y + 100 * w + m); }
  int write_weeks() const;
};

// The messages sent while a Recorder lives: "code|value1,value2,value3|
// name1,name2,name3|text1|long1".
class Recorder {
 public:
  Recorder();
  ~Recorder();
  const std::vector<std::string>& sent() const;
};

class DetresultsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  TempDir dir_{true};
};

}  // namespace vardolin::test
