// Layout and creation of detsimres.h5: file kinds, the index helper of the
// area section, the description group as an outside reader sees it, the
// mapping rows and the refusals.
#include "detsim_fixture.hpp"
#include "h5/resfile/resfile.hpp"
#include "results/detsim/detsim_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <set>

namespace vardolin::test {
namespace {

TEST(DetsimLayoutRules, KindTextSelectsTheSlot) {
  struct Case {
    const char* kind;
    int slot;
  };
  for (const Case c : {Case{"SIMT", 1}, Case{"simt", 1}, Case{"SIMT   ", 1}, Case{"Ses", 2}, Case{"SYST", 3},
                       Case{"SIMTX", 4}, Case{"", 4}, Case{" SIMT", 4}}) {
    EXPECT_EQ(detsimres_file_kind(c.kind), c.slot) << '"' << c.kind << '"';
  }
  EXPECT_EQ(detsimres_file_name(1), "detsimres.h5");
  EXPECT_EQ(detsimres_file_name(2), "detsimres_ses.h5");
  EXPECT_EQ(detsimres_file_name(3), "detsimres_syst.h5");
  EXPECT_EQ(detsimres_file_name(4), "");
}

// Every position of a section is named once: the helper's positions, in
// the section's documented order, are exactly 1..length.
TEST(DetsimLayoutRules, AreaSectionPositionsCoverTheSectionOnce) {
  for (const auto& [N, n] : {std::pair{1, 0}, std::pair{2, 3}, std::pair{3, 1}}) {
    const AreaSectionIndex s{N, n};
    std::vector<std::int64_t> order = {AreaSectionIndex::totmag(), AreaSectionIndex::flosum()};
    for (int j = 1; j <= N; ++j) order.push_back(s.prsum(j));
    for (int j = 1; j <= N; ++j) order.push_back(s.forsum(j));
    for (int j = 1; j <= N; ++j) order.push_back(s.qpump(j));
    for (int j = 1; j <= N; ++j) order.push_back(s.elspump(j));
    for (int k = 1; k <= n; ++k) order.push_back(s.reservoir(k));
    for (int k = 1; k <= n; ++k) order.push_back(s.spillage(k));
    for (int k = 1; k <= n; ++k) order.push_back(s.inflow(k));
    for (int j = 1; j <= N; ++j)
      for (int k = 1; k <= n; ++k) order.push_back(s.production(j, k));
    for (int j = 1; j <= N; ++j)
      for (int k = 1; k <= n; ++k) order.push_back(s.draw_down(j, k));
    for (int j = 1; j <= N; ++j)
      for (int k = 1; k <= n; ++k) order.push_back(s.bypass(j, k));
    std::vector<std::int64_t> expected(static_cast<std::size_t>(s.length()));
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(order, expected) << N << " periods, " << n << " modules";
  }
  // Hand values: N = 2, n = 3 gives 4N + 2 + (3N + 3) n = 37 words; the
  // production of module 3 in period 2 lies at 10 + 9 + 3 + 3.
  EXPECT_EQ((AreaSectionIndex{2, 3}.length()), 37);
  EXPECT_EQ((AreaSectionIndex{2, 3}.production(2, 3)), 25);
  EXPECT_EQ((AreaSectionIndex{168, 3000}.length()), 1521674);
}

TEST_F(DetsimTest, CreateWritesTheDescriptionAnOutsideReaderSees) {
  const Watercourse w({4, 3}, {1, 0});
  ASSERT_EQ(detsimres_create(w.description()), 0);
  detsimres_close(1);
  const std::string out = h5py(R"(
rd = f['result_description']
print('groups', sorted(rd.keys()))
p = rd['PRISAVSNITT.DATA']
print('periods', [k for k in p.keys()], p['NPENM'][0], p['NPENM_U'][0], list(p['NTIMEN_U'][:]), list(p['KryssTilLAkkAvsn'][:]), p['TIMDOGN'].shape)
s = rd['SimData']
print('simdata', s.dtype.names, [int(s[n][0]) for n in ('NMODSUM','JSTART','JSLUTT','NSIM','NPENM','NUTV','startday','SERIE')])
print('runkode', repr(rd['RUNKODE']['Val'][0].decode().rstrip()))
m = rd['ModulData']
print('modul', sorted(m.dtype.names), m.shape[0], m['Modulnavn'][6].decode().strip(), int(m['ModulNr'][6]), int(m['TOPO2'][6]), float(m['Energiekv'][6]), float(m['Magma'][6]))
a = rd['AreaData']
print('area', sorted(a.dtype.names), list(a['IVERK']), list(a['NMOD']), list(a['NPUMP']), [x.decode().strip() for x in a['OMRNAVN']])
print('hist', list(rd['HIST'][:]), list(rd['NTIMEN'][:]), rd['IDPUMP'].shape, list(rd['IDPUMP'][0]))
ti = rd['time_series_info']
print('attrs', list(ti.attrs.keys()))
for t in ('area_results', 'hydro_module_results'):
    c = ti[t]
    print('info', t, [x.decode().strip() for x in c['name_of_result']], list(c['time_series_type']), list(c['type_of_collection']), list(c['timestep']), list(c['numb_of_time_series']))
mp = rd['mapping']
print('amap', [tuple(int(r[n]) for n in ('res_id','map_id','area_id')) for r in mp['area_results']])
print('mmap7', tuple(int(mp['hydro_module_results'][6][n]) for n in ('res_id','map_id','loc_hydro_module_id','hydro_module_id')))
for g in ('hydro_module_results', 'area_results'):
    print('gattr', g, [(k, txt(f[g].attrs[k])) for k in f[g].attrs.keys()])
)");
  const std::vector<std::string> l = lines(out);
  ASSERT_EQ(l.size(), 14U) << out;
  EXPECT_EQ(l[0], "groups ['AreaData', 'HIST', 'IDPUMP', 'ModulData', 'NTIMEN', 'PRISAVSNITT.DATA', 'RUNKODE', "
                  "'SimData', 'mapping', 'time_series_info']");
  EXPECT_EQ(l[1], "periods ['KryssTilLAkkAvsn', 'NPENM', 'NPENM_U', 'NTIMEN', 'NTIMEN_U', 'TIMDOGN', 'TIMDOGN_U'] "
                  "2 3 [60, 40, 68] [1, 1, 2] (7, 24)");
  EXPECT_NE(l[2].find("[7, 1, 4, 2, 2, 2, 3, 1]"), std::string::npos) << l[2];
  EXPECT_EQ(l[3], "runkode 'VK        T'");
  EXPECT_EQ(l[4], "modul ['Eierandel', 'Energiekv', 'Magma', 'ModulNr', 'Modulnavn', 'PMAX', 'Startmag', "
                  "'Stasjonsnavn', 'TOPO1', 'TOPO2', 'TOPO3'] 7 Modul 7 107 27 1.75 70.0");
  EXPECT_EQ(l[5], "area ['IVERK', 'NMOD', 'NPUMP', 'OMRNAVN'] [7, 9] [4, 3] [1, 0] ['Omr 1', 'Omr 2']");
  EXPECT_EQ(l[6], "hist [1931, 1932] [100, 68] (1, 3) [1, 2, 3]");
  EXPECT_EQ(l[7], "attrs ['type_of_collection=  1', 'type_of_collection=  2', 'time_series_type=121', "
                  "'time_series_type=122', 'time_series_type=123', 'Dimension 1, FORTRAN-style', "
                  "'Dimension 2, FORTRAN-style', 'Dimension 3, FORTRAN-style']");
  EXPECT_EQ(l[8], "info area_results ['reservoir', 'spillage', 'hydro_prod', 'bypass', 'pumped_energy', "
                  "'energy_used_for_pumping'] [123, 123, 122, 122, 122, 122] [2, 1, 1, 1, 1, 1] "
                  "[168, 168, 1000, 1000, 1000, 1000] [2, 2, 2, 2, 2, 2]");
  EXPECT_EQ(l[9], "info hydro_module_results ['reservoir', 'spillage', 'reservoir_inflow', 'hydro_prod', "
                  "'draw_down', 'bypass'] [123, 123, 123, 122, 122, 122] [2, 1, 1, 2, 1, 1] "
                  "[168, 168, 168, 1000, 1000, 1000] [7, 7, 7, 7, 7, 7]");
  EXPECT_EQ(l[10], "amap [(1, 7, 7), (2, 9, 9)]");
  EXPECT_EQ(l[11], "mmap7 (7, 7, 3, 107)");
  EXPECT_EQ(l[12], "gattr hydro_module_results [('id_mapping', 'result_description/mapping/hydro_module_results'), "
                   "('time_series_info', 'result_description/time_series_info/hydro_module_results')]");
  EXPECT_EQ(l[13], "gattr area_results [('id_mapping', 'result_description/mapping/area_results'), "
                   "('time_series_info', 'result_description/time_series_info/area_results')]");
  // The layout state: sections of 4N + 2 + (3N + 3) n words.
  const DetsimresLayoutSet& a = detsimres_description_cache().A;
  EXPECT_EQ(a.offset, (std::vector<std::int32_t>{1, 1 + 10 + 9 * 4}));
  EXPECT_EQ(a.first, (std::vector<std::int32_t>{1, 5}));
  EXPECT_EQ(a.block_length, 10 + 36 + 10 + 27);
  EXPECT_EQ(detsimres_week_count(), 4);
  EXPECT_EQ(detsimres_writer_state().week_counters, (std::vector<std::int32_t>{0, 0}));
}

TEST_F(DetsimTest, SingleAreaWithoutPumpsMapsToOneAndHasNoPumpTable) {
  const Watercourse w({2});
  DetsimresDescription d = w.description();
  d.SERIE = false;
  ASSERT_EQ(detsimres_create(d), 0);
  detsimres_close(1);
  const std::string out = h5py(R"(
rd = f['result_description']
print('IDPUMP' in rd, [tuple(int(r[n]) for n in ('res_id','map_id','area_id')) for r in rd['mapping']['area_results']], int(rd['SimData']['SERIE'][0]))
)");
  EXPECT_EQ(out, "False [(1, 1, 7)] 0\n");
}

TEST_F(DetsimTest, OtherProcessesWriteNothingButKeepTheLayout) {
  const Watercourse w({1, 2});
  DetsimresDescription d = w.description();
  d.process_number = 1;
  d.process_count = 3;
  ASSERT_EQ(detsimres_create(d), 0);
  EXPECT_FALSE(std::filesystem::exists("detsimres.h5"));
  EXPECT_EQ(detsimres_writer_state().year_slots, 1);
  EXPECT_EQ(detsimres_description_cache().A.first, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(detsimres_week_count(), 4);
  // Process 0 of three processes holds two year slots.
  d.process_number = 0;
  ASSERT_EQ(detsimres_create(d), 0);
  EXPECT_EQ(detsimres_writer_state().year_slots, 2);
}

TEST_F(DetsimTest, CreateRefusesWhatItCannotWriteWithoutTouchingAFile) {
  const Watercourse w({2, 1});
  struct Case {
    const char* what;
    void (*spoil)(DetsimresDescription&);
  };
  const std::vector<Case> cases = {
      {"unknown kind", [](DetsimresDescription& d) { d.kind = "DET"; }},
      {"no area", [](DetsimresDescription& d) { d.NUTV = 0; }},
      {"module list short", [](DetsimresDescription& d) { d.ModulNr = d.ModulNr.first(2); }},
      {"areas' modules unlike NMODSUM", [](DetsimresDescription& d) { d.NMODSUM = 2; }},
      {"periods unlike NPENM", [](DetsimresDescription& d) { d.NPENM = 3; }},
      {"no load-period definition", [](DetsimresDescription& d) { d.periods = nullptr; }},
  };
  for (const Case& c : cases) {
    DetsimresDescription d = w.description();
    c.spoil(d);
    EXPECT_EQ(detsimres_create(d), kDetsimCreateFailed) << c.what;
    EXPECT_FALSE(std::filesystem::exists("detsimres.h5")) << c.what;
  }
}

TEST(DetsimLayoutRules, TransposeSwapsTheFirstTwoExtents) {
  // N = 2 columns, S = 1 step, weeks 1..3, Y = 1: src (3, 2) -> dst (2, 3).
  const std::vector<float> src = {1, 2, 3, 4, 5, 6};
  std::vector<float> dst(6, 0.0F);
  ASSERT_EQ(detsimres_transpose_block(2, 1, 1, 3, 1, src, dst), 0);
  EXPECT_EQ(dst, (std::vector<float>{1, 4, 2, 5, 3, 6}));
  std::vector<float> small(5, 0.0F);
  EXPECT_EQ(detsimres_transpose_block(2, 1, 1, 3, 1, src, small), 1);
}

}  // namespace
}  // namespace vardolin::test
