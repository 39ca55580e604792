// Readers of the description of detsimres.h5, its reservoir curves and its
// hydraulic exchange group, on files written by the project's own writers:
// run scalars, area and module tables, the IVERK index, the sticky read
// status, a missing file, LESIDPUMP and the cache accessors.
#include "detsim_fixture.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/resfile/resfile.hpp"
#include "readers_fixture.hpp"
#include "results/detsim/detsim_curve_readers.hpp"
#include "results/detsim/detsim_readers.hpp"
#include "results/enmres/resseries_tables.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace vardolin::test {
namespace {

std::vector<std::int32_t> values_of(const PArray<std::int32_t, 1>& a) { return {a.begin(), a.end()}; }
std::vector<float> values_of(const PArray<float, 1>& a) { return {a.begin(), a.end()}; }

TEST_F(DetsimReaders, SimdataAndDescriptionReadBackWhatWasWritten) {
  Watercourse w({2, 1}, {1, 0});
  create(w);
  DetsimresSimdata s;
  DetsimresSimdataWant want;
  want = {true, true, true, true, true, true, true, true, false};
  // This read comes before the description and column reads: it selects the file kind and clears
  // the read status, which those reads depend on.
  ASSERT_EQ(detsimres_read_simdata(1, s, want), 0);
  EXPECT_EQ((std::vector<std::int32_t>{s.JSTART, s.JSLUTT, s.NSIM, s.NPENM, s.NMODSUM, s.NUTV, s.startday}),
            (std::vector<std::int32_t>{1, 4, 2, 2, 3, 2, 3}));
  EXPECT_EQ(values_of(s.NTIMEN), (std::vector<std::int32_t>{100, 68}));
  EXPECT_TRUE(s.SERIE);
  EXPECT_FALSE(s.is_ses);
  EXPECT_EQ(s.AntKurver, 0);  // no curves on file: the count keeps its value

  DetsimresDescriptionRead d;
  ASSERT_EQ(detsimres_read_description("SIMT", d, {true, true, true, true, true}), 0);
  EXPECT_EQ((std::vector<std::int32_t>{d.NMODSUM, d.NUTV, d.NPENM, d.JSTART, d.JSLUTT, d.NSIM}),
            (std::vector<std::int32_t>{3, 2, 2, 1, 4, 2}));
  EXPECT_EQ(values_of(d.IVERK), (std::vector<std::int32_t>{7, 9}));
  EXPECT_EQ(values_of(d.NMOD), (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(values_of(d.NPUMP), (std::vector<std::int32_t>{1, 0}));
  // Module columns run through all areas without a break: entry 3 is the single module of area 2
  // and follows the two modules of area 1.
  EXPECT_EQ(values_of(d.Magma), (std::vector<float>{10, 20, 30}));
  EXPECT_EQ(values_of(d.Startmag), (std::vector<float>{1.5F, 2.5F, 3.5F}));
  EXPECT_EQ(values_of(d.ModulNr), (std::vector<std::int32_t>{101, 102, 103}));
  EXPECT_EQ(values_of(d.HIST), (std::vector<std::int32_t>{1931, 1932}));
  ASSERT_EQ(d.TOPO.extent(1), 3);
  // TOPO is indexed by module, then column, and the test data hold 10 times the column plus the
  // module: TOPO(3, 1) is 13.
  EXPECT_EQ((std::vector<std::int32_t>{d.TOPO(1, 1), d.TOPO(3, 1), d.TOPO(2, 2), d.TOPO(3, 3)}),
            (std::vector<std::int32_t>{11, 13, 22, 33}));
  ASSERT_TRUE(d.IDPUMP.has_storage());
  EXPECT_EQ((std::vector<std::int32_t>{d.IDPUMP.extent(1), d.IDPUMP.extent(2), d.IDPUMP(3, 1)}),
            (std::vector<std::int32_t>{3, 1, 3}));
  // Names come back with the blanks that fill them to 20 characters, so a comparison has to
  // include them.
  EXPECT_EQ(d.module_names[2], "Modul 3             ");
  EXPECT_EQ(d.station_names[0], "Stasjon 1           ");
  EXPECT_EQ(d.area_names[1], "Omr 2               ");
  EXPECT_EQ(d.run_code, "VK        T         ");
  // The cache of the kind (set A, shared by SYST).
  EXPECT_EQ(detsimres_cached_nmodsum(3), 3);
  EXPECT_EQ(detsimres_cached_nmod(1, 1), 2);
  EXPECT_EQ(detsimres_cached_iverk(1, 2), 9);
  // An area number past the last area gives 0 from the cache, not an error.
  EXPECT_EQ(detsimres_cached_iverk(1, 3), 0);
  EXPECT_TRUE(detsimres_reader_state().description_read[0]);
}

TEST_F(DetsimReaders, AnSesFileFillsItsOwnCacheSetAndGivesItsAreaNames) {
  // SIMT first (set A), then an SES file of other areas (set B).
  Watercourse simt({2, 1});
  create(simt);
  DetsimresSimdata s;
  ASSERT_EQ(detsimres_read_simdata(1, s), 0);
  DetsimresDescriptionRead d;
  ASSERT_EQ(detsimres_read_description("SIMT", d), 0);
  reset_h5_read_layer_only();
  Watercourse ses({1, 1, 4}, {0, 0, 0});
  resseries_alloc(ses.periods, 1);
  DetsimresDescription sd = ses.description();
  sd.kind = "SES";
  ASSERT_EQ(detsimres_create(sd), 0);
  detsimres_close(kDetsimSlotSes);
  DetsimresSimdataWant want;
  want.is_ses = true;
  ASSERT_EQ(detsimres_read_simdata(2, s, want), 0);
  EXPECT_TRUE(s.is_ses);
  DetsimresDescriptionRead e;
  DetsimresDescriptionWant names;
  // Asking for the names alone still fills the cache of the kind: the module sum 1 + 1 + 4 = 6 and
  // the 4 modules of area 3 are found there below.
  names.area_names = true;
  (void)stdout_of([&] { EXPECT_EQ(detsimres_read_description("SES", e, names), 0); });
  ASSERT_EQ(e.area_names.size(), 3U);
  EXPECT_EQ(e.area_names[2], "Omr 3               ");
  EXPECT_EQ(detsimres_cached_nmodsum(2), 6);
  EXPECT_EQ(detsimres_cached_nmod(2, 3), 4);
  EXPECT_EQ(detsimres_cached_nmodsum(1), 3);  // set A unchanged
  std::int32_t NUTV = 0;
  std::vector<std::int32_t> iverk(3);
  detsimres_read_areadata_counts(2, NUTV, iverk, false);
  EXPECT_EQ(NUTV, 3);
  EXPECT_EQ(iverk, (std::vector<std::int32_t>{7, 9, 11}));
}

TEST_F(DetsimReaders, AMissingFileGivesStatusOneAndNoOutput) {
  detsimres_reader_state().directory = "nowhere";
  DetsimresSimdata s;
  // A value that the test file does not hold shows that a failed read leaves the caller's fields
  // as they were.
  s.JSTART = -7;
  int status = 0;
  const std::string out = stdout_of([&] { status = detsimres_read_simdata(3, s, {true, true, true}); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(s.JSTART, -7);
  // The kind is recorded although the read failed, so the state now points to the kind whose file
  // is missing.
  EXPECT_EQ(detsimres_reader_state().kind, 3);
}

TEST_F(DetsimReaders, TheIverkIndexIsInvertedOnRequest) {
  struct Case {
    std::vector<std::int32_t> stored;
    bool invert;
    std::vector<std::int32_t> expected;
  };
  // In the first case area 1 carries number 3, so entry 3 becomes 1 and the others 0. In the third
  // case each area already stands at its own number and nothing changes. The last case asks for no
  // inversion and gets the stored list.
  const std::vector<Case> cases = {
      {{3, 0, 0}, true, {0, 0, 1}},
      {{2, 1}, true, {0, 1}},
      {{1, 2}, true, {1, 2}},
      {{3, 0, 0}, false, {3, 0, 0}},
  };
  for (const Case& c : cases) {
    // Without this reset a case could be answered from the cache that the previous case filled,
    // instead of from its own file.
    reset_everything();
    Watercourse w(std::vector<std::int32_t>(c.stored.size(), 1), std::vector<std::int32_t>(c.stored.size(), 0));
    w.IVERK = c.stored;
    create(w);
    DetsimresSimdata s;
    ASSERT_EQ(detsimres_read_simdata(1, s), 0);
    std::int32_t NUTV = 0;
    std::vector<std::int32_t> iverk(c.stored.size(), -1);
    detsimres_read_areadata_counts(1, NUTV, iverk, c.invert);
    EXPECT_EQ(NUTV, static_cast<std::int32_t>(c.stored.size()));
    EXPECT_EQ(iverk, c.expected);
    // The same from the cache after a description read.
    DetsimresDescriptionRead d;
    ASSERT_EQ(detsimres_read_description("SIMT", d), 0);
    std::filesystem::remove("detsimres.h5");
    iverk.assign(c.stored.size(), -1);
    detsimres_read_areadata_counts(1, NUTV, iverk, c.invert);
    EXPECT_EQ(iverk, c.expected);
  }
}

TEST_F(DetsimReaders, AFailedReadStaysInTheReadStatusUntilSimdataIsReadAgain) {
  Watercourse w({1, 1});
  // The inverted form of this list is {0, 1}, so the values returned below tell whether the
  // inversion ran.
  w.IVERK = {2, 1};
  create(w);
  DetsimresSimdata s;
  ASSERT_EQ(detsimres_read_simdata(1, s), 0);
  std::vector<float> values(2, -1.0F);
  (void)stdout_of([&] { detsimres_read_module_real("NoSuchColumn", values); });
  // A failed column read is noticed through the read status. The target array keeps its contents,
  // so those alone do not show whether the read worked.
  EXPECT_NE(detsimres_reader_state().read_status, 0);
  EXPECT_EQ(values, (std::vector<float>{-1.0F, -1.0F}));
  // A later successful read leaves it set; the count reader then skips the
  // inversion, and the area reader reports.
  detsimres_read_module_real("Magma", values);
  EXPECT_EQ(values, (std::vector<float>{10.0F, 20.0F}));
  std::int32_t NUTV = 0;
  std::vector<std::int32_t> iverk(2, 0);
  // The inversion flag is left out and is on by default. The same call at the end of the test,
  // after the status is cleared, does invert.
  detsimres_read_areadata_counts(1, NUTV, iverk);
  EXPECT_EQ(iverk, (std::vector<std::int32_t>{2, 1}));
  std::vector<std::int32_t> a(2), b(2), c(2);
  std::vector<std::string> names;
  const std::string out = stdout_of([&] { detsimres_read_areadata(1, a, b, c, names); });
  EXPECT_NE(out.find(" Error reading OMRDEF from file: detsimres.h5"), std::string::npos) << out;
  // The names arrive although the error line was printed: the report stems from the earlier
  // failure, not from this read.
  EXPECT_EQ(names[1], "Omr 2               ");
  // The description reader sees the failure too.
  DetsimresDescriptionRead d;
  EXPECT_EQ(detsimres_read_description("SIMT", d), kDetsimReadFailed);
  // Read anew: cleared.
  ASSERT_EQ(detsimres_read_simdata(1, s), 0);
  EXPECT_EQ(detsimres_reader_state().read_status, 0);
  detsimres_read_areadata_counts(1, NUTV, iverk);
  EXPECT_EQ(iverk, (std::vector<std::int32_t>{0, 1}));
}

TEST_F(DetsimReaders, ModuleColumnsTopologyAndPumps) {
  Watercourse w({2, 1}, {2, 0});
  create(w);
  DetsimresSimdata s;
  ASSERT_EQ(detsimres_read_simdata(1, s), 0);
  std::vector<float> start(2);
  detsimres_read_startmag(1, start);
  EXPECT_EQ(start, (std::vector<float>{1.5F, 2.5F}));
  std::vector<std::int32_t> numbers(4, -1);  // longer than the column: only its rows
  // No kind is passed here. The column is taken from the file that the simdata read above
  // selected.
  detsimres_read_module_int("ModulNr", numbers);
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{101, 102, 103, -1}));
  std::vector<std::int32_t> topo(6);
  // The table is asked for with 2 modules although the file has 3. The module runs fastest, so 11
  // and 12 are column 1 of modules 1 and 2, followed by 21 and 22 from column 2.
  detsimres_read_topology(2, topo);
  EXPECT_EQ(topo, (std::vector<std::int32_t>{11, 12, 21, 22, 31, 32}));
  std::vector<std::int32_t> idpump(6, 0);
  LESIDPUMP(2, idpump);
  EXPECT_EQ(idpump, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
  std::vector<std::int32_t> other(9, 0);
  // The file holds two pumps, so a count of 3 is refused with one console line. The array and the
  // read status stay unchanged, unlike a failed column read, which sets the status.
  EXPECT_EQ(stdout_of([&] { LESIDPUMP(3, other); }), " error: LESIDPUMP\n");
  EXPECT_EQ(other, std::vector<std::int32_t>(9, 0));
  EXPECT_EQ(detsimres_reader_state().read_status, 0);
  detsimres_set_pair(4, 5);
  EXPECT_EQ(detsimres_reader_state().spare_b, 5);
}

TEST_F(DetsimReaders, CurvesReadBackIntoTheirModules) {
  Watercourse w({2, 1});
  // The file stays open for writing, because the curves are added to it after the description and
  // it is closed afterwards.
  create(w, false);
  std::vector<std::vector<Magasinkurve>> areas(2);
  areas[0].resize(2);
  areas[1].resize(1);
  // Module 2 of area 1 and the single module of area 2 get curves. The reader uses one list for
  // all areas, where these are entries 2 and 3.
  for (Magasinkurve* c : {&areas[0][1], &areas[1][0]}) {
    c->nPkt = 2;
    c->Vol.allocate_extents({2});
    c->Kote.allocate_extents({2});
  }
  areas[0][1].Vol(1) = 1.0F;
  areas[0][1].Vol(2) = 2.0F;
  areas[0][1].Kote(2) = 50.0F;
  areas[1][0].Kote(1) = 7.0F;
  ASSERT_EQ(detsimres_write_curves(2, w.NMOD, areas), 0);
  detsimres_close(1);
  DetsimresSimdata s;
  DetsimresSimdataWant want;
  want.AntKurver = true;
  ASSERT_EQ(detsimres_read_simdata(1, s, want), 0);
  EXPECT_EQ(s.AntKurver, 2);
  std::vector<Magasinkurve> read(3);
  // A leftover count shows that the reader sets modules without a curve to 0 points instead of
  // skipping them.
  read[0].nPkt = 9;
  // The kind follows from the text given here, and lower case is accepted as well as upper case.
  EXPECT_EQ(detsimres_read_curves(read, "simt"), 0);
  EXPECT_EQ(detsimres_reader_state().kind, 1);
  EXPECT_EQ((std::vector<std::int32_t>{read[0].nPkt, read[1].nPkt, read[2].nPkt}),
            (std::vector<std::int32_t>{0, 2, 2}));
  EXPECT_EQ(values_of(read[1].Vol), (std::vector<float>{1.0F, 2.0F}));
  EXPECT_EQ(values_of(read[1].Kote), (std::vector<float>{0.0F, 50.0F}));
  EXPECT_EQ(values_of(read[2].Kote), (std::vector<float>{7.0F, 0.0F}));
  // Any other kind text is SYST, whose file does not exist.
  (void)stdout_of([&] { EXPECT_EQ(detsimres_read_curves(read, "other"), 1); });
  EXPECT_EQ(detsimres_reader_state().kind, 3);
}

TEST_F(DetsimReaders, ExchangeGroupReadsBackAndAMissingTableGives100) {
  Watercourse w({1});
  create(w);
  // Starting from 5 shows that a failed read sets the counts to 0.
  std::int32_t a = 5, b = 5, c = 5;
  (void)stdout_of([&] { EXPECT_EQ(detsimres_read_exchange_counts(a, b, c), kDetsimReadFailed); });
  EXPECT_EQ((std::vector<std::int32_t>{a, b, c}), (std::vector<std::int32_t>{0, 0, 0}));
  reset_h5_read_layer_only();  // the writers open the file for writing

  // The first field of a coupling is its type, read back below as 4 and 6. A coupled module holds
  // its position and the coupling it belongs to, sorted by coupling. The starts count from 1:
  // coupling 1 begins at entry 1 and coupling 2 at entry 3.
  const std::vector<DetsimresCoupling> couplings = {{4, 1}, {6, 2}};
  const std::vector<DetsimresCoupledModule> modules = {{3, 1}, {5, 1}, {8, 2}};
  const std::vector<std::int32_t> starts = {1, 3};
  ASSERT_EQ(detsimres_write_exchange_structure(2, 3, 2, couplings, modules, starts), 0);
  std::vector<float> values(2 * 1 * 3 * 2);
  // Twelve different values are used, so one that comes back in another place is seen.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i + 1);
  ASSERT_EQ(detsimres_write_exchange(2, 1, 5, 7, 2, values), 0);
  detsimres_close(1);
  reset_h5_read_layer_only();

  EXPECT_EQ(detsimres_read_exchange_counts(a, b, c), 0);
  EXPECT_EQ((std::vector<std::int32_t>{a, b, c}), (std::vector<std::int32_t>{2, 3, 2}));
  std::vector<std::int32_t> types;
  std::vector<DetsimresCoupledModule> read_modules(3);
  std::vector<std::int32_t> read_starts(2);
  // The types vector is passed empty and filled by the reader. The modules and starts are sized
  // beforehand, from the counts 3 and 2 that are also passed in.
  EXPECT_EQ(detsimres_read_exchange_structure(3, 2, types, read_modules, read_starts), 0);
  EXPECT_EQ(types, (std::vector<std::int32_t>{4, 6}));
  EXPECT_EQ((std::vector<std::int32_t>{read_modules[1].position, read_modules[2].coupling}),
            (std::vector<std::int32_t>{5, 2}));
  EXPECT_EQ(read_starts, starts);
  std::vector<float> back(values.size(), 0.0F);
  EXPECT_EQ(detsimres_read_exchange(2, 1, 5, 7, 2, back), 0);
  EXPECT_EQ(back, values);
}

}  // namespace
}  // namespace vardolin::test
