// Shared set-up of the tests of the detailed-result reading module.
#include "detresults_fixture.hpp"

#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "results/detsim/detsim_curves.hpp"
#include "results/detsim/detsim_output.hpp"
#include "results/detsim/detsim_readers.hpp"
#include "results/detsim/detsim_series.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "util/files/files.hpp"
#include "watervalues/detresults/detresults.hpp"

#include <numeric>

namespace vardolin::test {
namespace {

// One list for the whole test program, created at first use. It is needed because the message
// writer is a plain function and has no object to store into.
std::vector<std::string>& messages() {
  static std::vector<std::string> sent;
  return sent;
}

// Flattens a message to code|values|names|text|long text so that a test can compare it as one
// string. Only the first text and the first long text are kept.
void record(Meldingspost& m, bool /*hold_end*/) {
  std::string s = std::to_string(m.code) + "|";
  for (int i = 0; i < 3; ++i) s += (i ? "," : "") + std::to_string(m.values[static_cast<std::size_t>(i)]);
  s += "|";
  for (int i = 0; i < 3; ++i) s += (i ? "," : "") + m.names[static_cast<std::size_t>(i)];
  s += "|" + m.texts[0] + "|" + m.long_texts[0];
  messages().push_back(s);
}

// The layers keep their state outside any object, so a test would otherwise see files and layouts
// of the one before. The message writer is removed too, so a Recorder must be created after SetUp
// has run.
void reset_all() {
  reset_h5_write_layer();
  reset_h5_read_layer();
  reset_resfile_state();
  reset_detsimres_layout();
  reset_detsimres_series();
  reset_detsimres_buffer();
  reset_detsimres_readers();
  reset_detresults();
  reset_files();
  set_message_writer(nullptr);
}

}  // namespace

// Each value is computed from the module number k, counted through all sub-areas, so a value read
// into the wrong place shows at once. Module 3 has number 103, Magma 30, PMAX 15 and Startmag 3.5.
DetSet::DetSet(std::vector<std::int32_t> modules, std::vector<std::int32_t> pumps)
    : NMOD(std::move(modules)), NPUMP(std::move(pumps)) {
  // Without pump counts every sub-area gets 0, which keeps the list as long as NMOD.
  if (NPUMP.empty()) NPUMP.assign(NMOD.size(), 0);
  const int m = std::accumulate(NMOD.begin(), NMOD.end(), 0);
  for (int k = 1; k <= m; ++k) {
    ModulNr.push_back(100 + k);
    Magma.push_back(10.0F * static_cast<float>(k));
    PMAX.push_back(5.0F * static_cast<float>(k));
    Startmag.push_back(static_cast<float>(k) + 0.5F);
    Eierandel.push_back(1.0F);
    Energiekv.push_back(0.25F * static_cast<float>(k));
    Modulnavn.push_back("Modul " + std::to_string(k));
    Stasjonsnavn.push_back("Stasjon " + std::to_string(k));
  }
  // Column by column: module 4 gets 4 in the first column, 24 in the second and 34 in the third.
  for (int c = 0; c < 3; ++c)
    for (int k = 1; k <= m; ++k) topology.push_back(c == 0 ? k : 10 * (c + 1) + k);
  for (std::size_t a = 0; a < NMOD.size(); ++a) {
    // Gives 7, 9, 11 and so on, so these numbers cannot be mistaken for the position of the
    // sub-area.
    IVERK.push_back(static_cast<std::int32_t>(7 + 2 * a));
    OMRNAVN.push_back("Omr " + std::to_string(a + 1));
  }
  const int p = std::accumulate(NPUMP.begin(), NPUMP.end(), 0);
  for (int i = 1; i <= 3 * p; ++i) IDPUMP.push_back(i);
  HIST = {1931, 1932, 1933};
  periods.NPENM = 2;
  periods.NPENM_U = 2;
  periods.NTIMEN.allocate_extents({2});
  periods.NTIMEN(1) = 100;
  periods.NTIMEN(2) = 68;
  periods.NTIMEN_U.allocate_extents({2});
  periods.NTIMEN_U(1) = 100;
  periods.NTIMEN_U(2) = 68;
  periods.KryssTilLAkkAvsn.allocate_extents({2});
  periods.KryssTilLAkkAvsn(1) = 1;
  periods.KryssTilLAkkAvsn(2) = 2;
  periods.TIMDOGN.allocate_extents({24, 7});
  periods.TIMDOGN_U.allocate_extents({24, 7});
  for (std::int32_t& v : periods.TIMDOGN) v = 1;
  for (std::int32_t& v : periods.TIMDOGN_U) v = 1;
}

namespace {
// The spans and the periods pointer refer to storage inside s, so the description may only be used
// while s lives and its vectors are not resized.
DetsimresDescription description_of(const DetSet& s) {
  DetsimresDescription d;
  d.NUTV = static_cast<std::int32_t>(s.NMOD.size());
  d.NMODSUM = s.modules();
  d.JSTART = s.JSTART;
  d.JSLUTT = s.JSLUTT;
  d.NPENM = s.periods.NPENM;
  d.NTIMEN = std::span<const std::int32_t>(s.periods.NTIMEN.data(), 2);
  d.NSIM = s.NSIM;
  d.SERIE = s.SERIE;
  d.NMOD = s.NMOD;
  d.ModulNr = s.ModulNr;
  d.Magma = s.Magma;
  d.PMAX = s.PMAX;
  d.Startmag = s.Startmag;
  d.Eierandel = s.Eierandel;
  d.Energiekv = s.Energiekv;
  d.topology = s.topology;
  d.Modulnavn = s.Modulnavn;
  d.Stasjonsnavn = s.Stasjonsnavn;
  d.IVERK = s.IVERK;
  d.NPUMP = s.NPUMP;
  // Takes the first NSIM entries of HIST. The constructor supplies three, so a test with a larger
  // NSIM must extend HIST first.
  d.HIST = std::span<const std::int32_t>(s.HIST.data(), static_cast<std::size_t>(s.NSIM));
  d.IDPUMP = s.IDPUMP;
  d.OMRNAVN = s.OMRNAVN;
  d.run_code = "VK        T";
  d.periods = &s.periods;
  d.kind = s.kind;
  return d;
}
}  // namespace

// Stores one block per week and simulated year through the week buffer, whereas write stores a
// whole reservoir array at once.
int DetSet::write_weeks() const {
  resseries_alloc(periods, static_cast<std::int32_t>(NMOD.size()));
  const DetsimresDescription d = description_of(*this);
  if (detsimres_create(d) != 0) return 1;
  detsimres_week_count() = 1;
  const DetsimresLayoutSet& set = detsimres_description_cache().A;
  const std::int32_t N = periods.NPENM;
  int status = 0;
  for (int y = 1; y <= NSIM; ++y)
    for (int w = JSTART; w <= JSLUTT; ++w) {
      // Starts at zero for each week, so the parts of a section not set below are stored as 0.
      std::vector<float> block(static_cast<std::size_t>(set.block_length), 0.0F);
      for (int a = 1; a <= set.areas; ++a) {
        const int n = set.NMOD[static_cast<std::size_t>(a - 1)];
        const AreaSectionIndex at{N, n};
        // Offset and section index both count from 1, hence the 2. For offset 1 the base wraps
        // around, and adding index 1 brings it back to element 0, which is well defined for an
        // unsigned type.
        const auto base = static_cast<std::size_t>(set.offset[static_cast<std::size_t>(a - 1)] - 2);
        block[base + static_cast<std::size_t>(AreaSectionIndex::totmag())] = total(a, w, y);
        for (int k = 1; k <= n; ++k)
          block[base + static_cast<std::size_t>(at.reservoir(k))] =
              reservoir(set.first[static_cast<std::size_t>(a - 1)] + k - 1, w, y);
      }
      detsimres_store_week_block(w, y, block, status);
      if (status != 0) return 1;
    }
  detsimres_close(1);
  // Read before the resets below, which start the result file state afresh.
  const bool failed = resfile_error();
  reset_h5_write_layer();
  reset_resfile_state();
  reset_detsimres_layout();
  reset_detsimres_series();
  return failed ? 1 : 0;
}

// Creates the file, adds curves only if the test has set them, then the reservoirs if asked for.
// The resets at the end make the readers under test start without the writer's layout.
int DetSet::write(bool reservoirs) const {
  const DetsimresDescription d = description_of(*this);
  if (detsimres_create(d) != 0) return 1;
  const int slot = detsimres_file_kind(kind);
  const std::string file(detsimres_file_name(slot));
  if (!curves.empty() && detsimres_write_curves(d.NUTV, NMOD, curves) != 0) return 1;
  if (reservoirs) {
    const std::int32_t steps = JSLUTT - JSTART + 1;
    PArray<float, 3> val;
    val.allocate_extents({steps, modules(), NSIM});
    for (std::int32_t y = 1; y <= NSIM; ++y)
      for (std::int32_t m = 1; m <= modules(); ++m)
        for (std::int32_t t = 1; t <= steps; ++t) val(t, m, y) = static_cast<float>(10000 * y + 100 * m + t);
    resfile_write_real_3d(1, file, "hydro_module_results/reservoir", "val", val);
  }
  detsimres_close(slot);
  resfile_close(1, file);
  const bool failed = resfile_error();
  reset_h5_write_layer();
  reset_resfile_state();
  reset_detsimres_layout();
  return failed ? 1 : 0;
}

// Clears the list on creation, not on destruction. Since all recorders share the list and the
// writer, only one should exist at a time.
Recorder::Recorder() {
  messages().clear();
  set_message_writer(&record);
}
Recorder::~Recorder() { set_message_writer(nullptr); }
const std::vector<std::string>& Recorder::sent() const { return messages(); }

// Resetting on both sides also protects a test from state left by tests that do not use this
// fixture.
void DetresultsTest::SetUp() { reset_all(); }
void DetresultsTest::TearDown() { reset_all(); }

}  // namespace vardolin::test
