// Shared set-up of the detailed-result tests.
#include "detsim_fixture.hpp"

#include "support/h5dump_run.hpp"
#include "config/message/message.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "results/detsim/detsim_output.hpp"
#include "results/detsim/detsim_series.hpp"
#include "util/files/files.hpp"

#include <sstream>

namespace vardolin::test {
namespace {

void reset_all() {
  reset_h5_write_layer();
  reset_h5_read_layer();
  reset_resfile_state();
  reset_detsimres_layout();
  reset_detsimres_series();
  reset_detsimres_buffer();
  reset_message_system();
  reset_files();
}

}  // namespace

DetsimTest::DetsimTest() = default;
DetsimTest::~DetsimTest() = default;
void DetsimTest::SetUp() { reset_all(); }
void DetsimTest::TearDown() { reset_all(); }

Prisavsnitt periods_of(const std::vector<int>& period_hours, const std::vector<int>& sequential_hours,
                       const std::vector<int>& sequential_period) {
  Prisavsnitt p;
  p.NPENM = static_cast<std::int32_t>(period_hours.size());
  p.NPENM_U = static_cast<std::int32_t>(sequential_hours.size());
  p.NTIMEN.allocate_extents({p.NPENM});
  p.NTIMEN_U.allocate_extents({p.NPENM_U});
  p.KryssTilLAkkAvsn.allocate_extents({p.NPENM_U});
  for (int i = 1; i <= p.NPENM; ++i) p.NTIMEN(i) = period_hours[static_cast<std::size_t>(i - 1)];
  for (int i = 1; i <= p.NPENM_U; ++i) {
    p.NTIMEN_U(i) = sequential_hours[static_cast<std::size_t>(i - 1)];
    p.KryssTilLAkkAvsn(i) = sequential_period[static_cast<std::size_t>(i - 1)];
  }
  p.TIMDOGN.allocate_extents({24, 7});
  p.TIMDOGN_U.allocate_extents({24, 7});
  for (std::int32_t& v : p.TIMDOGN) v = 1;
  for (std::int32_t& v : p.TIMDOGN_U) v = 1;
  return p;
}

std::string h5py(const std::string& script, const std::string& path) {
  const std::string program = "import sys, h5py\nf = h5py.File(sys.argv[1], 'r')\n"
      "def txt(x):\n    return (x[0] if getattr(x, 'shape', ()) else x).decode().strip()\n" + script + "\n";
  return run_program({"/usr/bin/python3", "-c", program, path});
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace vardolin::test
