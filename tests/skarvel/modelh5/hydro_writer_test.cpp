// Tests of the model.h5 hydro writer, read back through the model's own
// readers (the hydro input set, the reservoir and PQ curve readers, the
// price-series tool's parameter reader) and through python3 h5py: the values
// and member order of the tables (also through h5dump), module rows in the
// caller's order, the upper-cased group, a second call replacing the group,
// watercourses without pumps, curves or modules, refused input and a failing
// write step that a later good step must not hide.
#include "modelh5_fixture.hpp"

#include "archive_fixture.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_group.hpp"
#include "h5/resfile/resfile.hpp"
#include "hydro/input/hydro_input.hpp"
#include "restrictions/curves/model_curves.hpp"
#include "skarvel/modelh5/hydro_writer.hpp"
#include "skarvel/modelh5/model_readers.hpp"
#include "support/h5dump_run.hpp"
#include "util/text/fixed_text.hpp"

#include <filesystem>

namespace vardolin::test {
namespace {

using HydroWriter = ModelH5Test;

// Copies v into a Fortran-style array whose subscripts start at 1, so v[0] lands in a(1). Reading
// a(0) or using a zero-based loop on the result would be off by one.
PArray<float, 1> floats(const std::vector<float>& v) {
  PArray<float, 1> a;
  a.allocate_extents({static_cast<std::int32_t>(v.size())});
  for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<std::int32_t>(i + 1)) = v[i];
  return a;
}

// Builds a curve whose best point is its last one and whose QMax is the last flow, so {12, 22, 30}
// gives iBest 3 and QMax 30. mw and m3s must have the same length, since nPkt is taken from mw
// alone. pmax is passed separately because it need not equal the last MW value: curve 2 of the
// sample ends at 9.0 but has 9.5.
PQKurve curve(std::int32_t number, const std::vector<float>& mw, const std::vector<float>& m3s, float pmax) {
  PQKurve c;
  c.nPkt = static_cast<std::int32_t>(mw.size());
  c.iBest = c.nPkt;
  c.number = number;
  c.first_week = 1;
  c.last_week = 52;
  c.Repeat = -1;
  c.PMax = pmax;
  c.QMax = m3s.empty() ? 0.0F : m3s.back();
  c.local_conv_ = 1.25F;
  // With no points MW and M3s stay unallocated, and the layout test expects curve_0 to have no MW
  // dataset at all.
  if (c.nPkt > 0) {
    c.MW = floats(mw);
    c.M3s = floats(m3s);
  }
  return c;
}

// Three modules written in the row order 101, 205, 307 from positions 2, 3,
// 1; five gauges; curves 0..3; one pump.
HydroDataH5 sample(const std::string& name = "elv") {
  HydroDataH5 d;
  d.Vassdrag = name;
  d.Parametre = {1990, 10, 1950, 3};
  // Entry r is the position in Moduler, counted from 1, that becomes table row r. Positions 2, 3,
  // 1 hold the numbers 101, 205, 307. The order differs from storage on purpose: a writer that
  // mixed up rows and positions would pass with the identity order.
  d.Rekkefolge = {2, 3, 1};
  d.Moduler.resize(3);
  const std::int32_t numbers[] = {307, 101, 205};
  for (int p = 0; p < 3; ++p) {
    HydroModulH5& m = d.Moduler[static_cast<std::size_t>(p)];
    m.Nummer = numbers[p];
    m.Eierandel = 0.5F + static_cast<float>(p);
    // The figures grow with the position, so each value read back shows which module it came from.
    // The regulated inflow of row 1 (position 2) is 20.0, of row 2 it is 30.0 and of row 3 it is
    // 10.0.
    m.Energiekvivalent = 1.1F * static_cast<float>(p + 1);
    m.MaksMagasin = 100.0F * static_cast<float>(p + 1);
    m.Magasinnavn = "Mag" + std::to_string(numbers[p]);
    m.Verksnavn = "Verk" + std::to_string(numbers[p]);
    // Only position 2 gets a nonzero first value, the coupling code, while 7 and 9 are the same
    // for the three modules. The count of coupled modules must therefore come out as 1, from the
    // code and not from the other two.
    m.Kobling = {p == 1 ? 3 : 0, 7, 9};
    m.ForsteTilsigsaar = 1950;
    m.SisteTilsigsaar = 1959;
    m.RegulertTilsig = 10.0F * static_cast<float>(p + 1);
    m.UregulertTilsig = 2.5F;
  }
  // Position 2 (row 1): to row 2 (205), bypass to row 3 (307); position 3
  // (row 2): to row 3; position 1 (row 3): nowhere.
  d.Moduler[1].Topologi = {2, 3, 0};
  // Targets are rows, not positions or module numbers, and 0 means no target. The writer turns
  // them into module numbers: flow_to reads back as 205, 307, 0.
  d.Moduler[2].Topologi = {3, 0, 0};
  // Each gauge is name, average inflow and scaling factor. Links use average divided by scaling as
  // the gauge's own level: 4.0 / 2.0 = 2.0 for R101 and 3.0 / 3.0 = 1.0 for R307.
  d.Maalere = {{"R101", 4.0F, 2.0F}, {"UFELLES", 1.0F, 1.0F}, {"R205", 8.0F, 1.0F}, {"R307", 3.0F, 3.0F},
               {"QMAX205", 5.0F, 1.0F}};
  // Links are gauge numbers counted from 1 in Maalere, with 0 for none. The first two are the
  // regulated and unregulated inflow, so this module uses R101 and UFELLES. UFELLES is shared by
  // the three modules.
  d.Moduler[1].Lenker = {1, 2, 0, 0, 0, 0};
  d.Moduler[2].Lenker = {3, 2, 0, 5, 0, 0};
  d.Moduler[2].Middel = {40.0F, 0.0F, 0.0F, 0.0F};
  d.Moduler[0].Lenker = {4, 2, 0, 0, 0, 0};
  d.Moduler[1].PQIndeks = 1;
  d.Moduler[2].PQIndeks = 2;
  // AntKurver is the highest curve number, not the length of Kurver, which also holds curve 0 and
  // so has one entry more.
  d.AntKurver = 3;
  d.Kurver = {curve(0, {}, {}, 0.0F), curve(1, {10.0F, 20.0F, 24.0F}, {12.0F, 22.0F, 30.0F}, 24.0F),
              curve(2, {5.0F, 9.0F}, {6.0F, 11.0F}, 9.5F), curve(0, {}, {}, 0.0F)};
  // The members are the point count, then the levels, then the volumes. The count must not exceed
  // the points present.
  d.Moduler[1].Kurve = {3, floats({300.0F, 310.0F, 318.0F}), floats({0.0F, 5.0F, 12.5F})};
  d.Moduler[2].Kurve = {2, floats({200.0F, 204.0F}), floats({0.0F, 1.5F})};
  d.Pumperekkefolge = {1};
  // The three connections are rows: the plant the pump belongs to, the reservoir it fills and the
  // one it draws from. Rows 3, 1, 3 are written as the module numbers 307, 101, 307.
  d.Pumper = {{"Pumpe1", 0.75F, {1.0F, 2.0F, 3.0F}, {3, 1, 3}}};
  // The sum of the reservoir curve points over the modules: 3 + 2 + 0.
  d.nMaPktSum = 5;
  return d;
}

// The assertion returns from this helper only. After a failed write the calling test is marked as
// failed but still runs its next statements.
void write(const HydroDataH5& d) {
  int status = 0;
  SkrivHydroDataH5(d, status);
  ASSERT_EQ(status, 0);
}

// historical.h5 with every gauge series weekly from 1950 for ten years.
void archive_of(const HydroDataH5& d) {
  std::vector<archive::HistoricalEntry> entries;
  for (const HydroMaalerH5& g : d.Maalere) {
    archive::HistoricalEntry e;
    e.group = "historical_series";
    e.name = g.Navn;
    e.start_year = 1950;
    e.series.name = g.Navn;
    e.series.akk = 1;
    e.series.per_week = 1;
    e.series.values.assign(530, 1.0);
    entries.push_back(e);
  }
  ASSERT_EQ(archive::write_historical(Standardfilnavn.historical, entries), 0);
}

// The file is closed on both sides of the lookup, so that the answer does not come from a handle
// opened before the latest write, and no handle is left open for the write that may follow.
bool exists(const std::string& path) {
  h5r_close_file(Standardfilnavn.model);
  const bool found = h5r_object_exists(Standardfilnavn.model, path);
  h5r_close_file(Standardfilnavn.model);
  return found;
}

TEST_F(HydroWriter, ModuleTableReadsBackThroughTheHydroInputSet) {
  const HydroDataH5 d = sample();
  write(d);
  archive_of(d);
  Hydroinndata set;
  HydroTilsigsvariable inflows;
  std::int32_t first = 0, years = 0, fw = 0, lw = 0;
  const std::vector<std::string> watercourses{"elv"};
  // One start value for each of the three modules.
  const std::vector<float> storage(3, 5.0F);
  ASSERT_EQ(LesHydroData(set, false, first, years, fw, lw, watercourses, inflows, storage), 0);
  ASSERT_EQ(set.AntModulerTotalt, 3);
  struct Link {
    int module;  // row
    int slot;
    const char* name;
    double reference;
    double own;  // average / scaling of the gauge
  };
  // One line per link that must exist, by row and slot. The reference is the module's own mean and
  // the scale is that mean over the gauge's level: row 1 regulated gives 20.0 / 2.0 = 10, and row
  // 2 maximum discharge gives 40.0 / 5.0 = 8.
  const Link links[] = {
      {1, kSlotRegulert, "R101", 20.0, 2.0},   {1, kSlotUregulert, "UFELLES", 2.5, 1.0},
      {2, kSlotRegulert, "R205", 30.0, 8.0},   {2, kSlotMaksTapping, "QMAX205", 40.0, 5.0},
      {3, kSlotRegulert, "R307", 10.0, 1.0},   {3, kSlotUregulert, "UFELLES", 2.5, 1.0},
  };
  for (const Link& l : links) {
    SCOPED_TRACE(std::to_string(l.module) + "/" + std::to_string(l.slot));
    const SerieRef& r = set.kobling(l.module).slot(l.slot);
    EXPECT_EQ(std::string(trimmed(r.Navn)), l.name);
    EXPECT_DOUBLE_EQ(r.Referanse, l.reference);
    EXPECT_DOUBLE_EQ(r.Skala, l.reference / l.own);
  }
  // Restriction links of 0 are blank names: no link.
  EXPECT_TRUE(trimmed(set.kobling(1).slot(kSlotMinTapping).Navn).empty());
  // Row 2 does have a maximum discharge link, so this also shows that a filled slot does not spill
  // over into its neighbours.
  EXPECT_TRUE(trimmed(set.kobling(2).slot(kSlotMinForbi).Navn).empty());
  ASSERT_EQ(set.AntListeserier, 5);
  EXPECT_EQ(std::string(trimmed(set.Listenavn[4])), "QMAX205");
  // The list keeps the gauge's own level, 4.0 / 2.0, not the 20.0 of the module that uses it.
  EXPECT_DOUBLE_EQ(set.Listereferanse[0], 2.0);
  // The first inflow year is expected here, not 1990, the first year of the data period in the
  // parameters.
  EXPECT_EQ(first, 1950);
  EXPECT_EQ(years, 10);
}

TEST_F(HydroWriter, CurvesAndParametersReadBack) {
  const HydroDataH5 d = sample();
  write(d);
  // Reservoir curves by module number, rows in the written order.
  Magasinkurvesett reservoirs;
  // The reader is given a set already sized to one curve per module, in the same order as the
  // numbers passed below.
  reservoirs.Magasinkurver.resize(3);
  const std::vector<std::int32_t> numbers{101, 205, 307};
  ASSERT_EQ(LesMagasinkurver("elv", 3, numbers, reservoirs), 0);
  struct Res {
    std::int32_t n;
    std::vector<float> vol;
    std::vector<float> kote;
  };
  // Volumes come first here, the reverse of the order in the sample. The third module has no curve
  // and must come back with a count of 0 and not as an error.
  const Res res[] = {{3, {0.0F, 5.0F, 12.5F}, {300.0F, 310.0F, 318.0F}}, {2, {0.0F, 1.5F}, {200.0F, 204.0F}}, {0, {}, {}}};
  for (int m = 1; m <= 3; ++m) {
    SCOPED_TRACE(m);
    const Magasinkurve& k = reservoirs.kurve(m);
    const Res& e = res[m - 1];
    ASSERT_EQ(k.nPkt, e.n);
    for (std::int32_t i = 1; i <= e.n; ++i) {
      EXPECT_EQ(k.Vol(i), e.vol[static_cast<std::size_t>(i - 1)]);
      EXPECT_EQ(k.Kote(i), e.kote[static_cast<std::size_t>(i - 1)]);
    }
  }
  // PQ curves 0..3, every field but id.
  PQKurvesett pq;
  // Set to the same week as the call's argument and as the curves' last week, so the curves cover
  // the whole period asked for.
  pq.DekkesTilUke = 52;
  ASSERT_EQ(LesPQKurver("elv", 52, pq), 0);
  ASSERT_EQ(pq.AntKurver, 3);
  for (std::int32_t k = 0; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const PQKurve& got = pq.kurve(k);
    const PQKurve& put = d.Kurver[static_cast<std::size_t>(k)];
    EXPECT_EQ(got.nPkt, put.nPkt);
    EXPECT_EQ(got.iBest, put.iBest);
    EXPECT_EQ(got.number, put.number);
    EXPECT_EQ(got.first_week, 1);
    EXPECT_EQ(got.last_week, 52);
    // Repeat goes in as -1 and is stored as 1, so the test asks for the truth value and does not
    // compare the raw integers.
    EXPECT_TRUE(got.repeats());
    EXPECT_EQ(got.PMax, put.PMax);
    EXPECT_EQ(got.QMax, put.QMax);
    EXPECT_EQ(got.local_conv_, 1.25F);
    for (std::int32_t i = 1; i <= put.nPkt; ++i) {
      EXPECT_EQ(got.MW(i), put.MW(i));
      EXPECT_EQ(got.M3s(i), put.M3s(i));
    }
  }
  // The price-series tool's parameter reader: rows 1..4, others -1.
  const std::pair<std::int32_t, std::int32_t> rows[] = {{1, 1990}, {2, 10}, {3, 1950}, {4, 3}, {0, -1}, {5, -1}};
  // Rows count from 1. Rows 0 and 5 lie just outside the four parameters and catch an index
  // shifted by one.
  for (const auto& [r, v] : rows) EXPECT_EQ(LesHydroParameterH5(r), v) << r;
  EXPECT_EQ(TellKobledeModulerH5(), 1);
}

TEST_F(HydroWriter, LayoutSeenByAnOutsideReader) {
  write(sample());
  // The first_point and npoint datasets under PQ_curve hold 0 and 3, the first and last curve
  // numbers, not points. prod_cap is the PMax of the curve each module points to: 24.0, 9.5 and
  // 0.0 for curve 0. The id of curve_1 is module number 101, whereas a reservoir curve is named by
  // module number and has the row as its id.
  const std::string out = h5py(
      model(),
      "g = f['hydro_data/ELV']\nm = g['Module_data']\n"
      "print(','.join(m.dtype.names))\n"
      "print(m.dtype['res_name'].itemsize, m.dtype['owner_share'].itemsize, m.dtype['res_id'].itemsize)\n"
      "print(list(m['res_id']), list(m['flow_to']), list(m['bypass_to']), list(m['prod_cap']), list(m['copl_kode']))\n"
      "print(repr(t(m['plant_name'][2])), repr(t(m['qmax_ser_name'][1])), repr(t(m['qmin_ser_name'][1])))\n"
      "p = g['Pumpe_data']\nprint(','.join(p.dtype.names), list(p[0])[5:])\n"
      "print(g['numb_of_modules'][0], g['numb_pumps'][0], g['PQ_curve/first_point'][0], g['PQ_curve/npoint'][0],"
      " sorted(g['PQ_curve'].keys()))\n"
      "c = g['PQ_curve/curve_1']\nprint(c['id'][0], c['Repeat'][0], 'MW' in g['PQ_curve/curve_0'])\n"
      "print(g['res_curves/nMaPktSum'][0], [int(g['res_curves/%d/id' % n][0]) for n in (101, 205, 307)])\n"
      "w = g['Watermark_data']\nprint(','.join(w.dtype.names), w.shape[0])\n"
      "h = f['hydro_data/hydro_parameters']\nprint(','.join(h.dtype.names), [t(x) for x in h['parameter']])\n");
  // Empty output is taken as a missing tool and skips the test, so a run without h5py says nothing
  // about the layout.
  if (out.empty()) GTEST_SKIP() << "python3 h5py not available";
  const std::string expected =
      "res_name,plant_name,r_infl_name,u_infl_name,qmin_ser_name,qmax_ser_name,qfomin_ser_name,qfomax_ser_name,"
      "owner_share,conv_factor,prod_cap,max_res,Undervannstand,nom_elevation,max_flow,max_bypass,res_bottom,reg_level,"
      "r_infl_rvol,u_infl_rvol,qmin_ser_mid,qmax_ser_mid,qfomin_ser_mid,qfomax_ser_mid,"
      "res_id,flow_to,bypass_to,spill_to,copl_kode,copl_cap,copl_number,plant_type,res_up_lim_type,res_low_lim_type,"
      "reg_res,infl_f_year,infl_l_year\n"
      "100 4 4\n"
      "[101, 205, 307] [205, 307, 0] [307, 0, 0] [24.0, 9.5, 0.0] [3, 0, 0]\n"
      "'Verk307' 'QMAX205' ''\n"
      "name,owner_share,Pumpekap_1,Pumpekap_2,Pumpekap_3,con_to_pla,to_res,from_res [307, 101, 307]\n"
      "3 1 0 3 ['curve_0', 'curve_1', 'curve_2', 'curve_3', 'first_point', 'npoint']\n"
      "101 1 False\n"
      "5 [1, 2, 3]\n"
      "infl_name,average_inflow,scaling_factor 5\n"
      "parameter,value ['First year of data period', 'Number of years in data period', "
      "'First year of historical inflow', 'Number of inflow scenarios']\n";
  EXPECT_EQ(out, expected);
}

// The member order and types of the two tables as h5dump lists them (the
// check above needs python3 h5py; this one runs wherever h5dump does).
TEST_F(HydroWriter, MemberOrderSeenByH5dump) {
  write(sample());
  struct Case {
    const char* table;
    const char* members;
  };
  const Case cases[] = {
      {"/hydro_data/ELV/Module_data",
       "res_name plant_name r_infl_name u_infl_name qmin_ser_name qmax_ser_name qfomin_ser_name qfomax_ser_name "
       "owner_share conv_factor prod_cap max_res Undervannstand nom_elevation max_flow max_bypass res_bottom "
       "reg_level r_infl_rvol u_infl_rvol qmin_ser_mid qmax_ser_mid qfomin_ser_mid qfomax_ser_mid res_id flow_to "
       "bypass_to spill_to copl_kode copl_cap copl_number plant_type res_up_lim_type res_low_lim_type reg_res "
       "infl_f_year infl_l_year"},
      {"/hydro_data/ELV/Pumpe_data", "name owner_share Pumpekap_1 Pumpekap_2 Pumpekap_3 con_to_pla to_res from_res"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string out = h5dump({"-H", "-d", c.table}, model());
    if (out.empty()) GTEST_SKIP() << "h5dump not available";
    // Member names follow their types as `} "name";` or `H5T_... "name";`.
    std::string names;
    // Each hit is a closing quote followed by a semicolon, and the search backwards from it finds
    // the opening quote. For `"res_id";` the text between them is res_id. The dataset's own name
    // has no semicolon after its quote and is left out.
    for (std::size_t at = out.find("\";"); at != std::string::npos; at = out.find("\";", at + 1)) {
      const std::size_t open = out.rfind('"', at - 1);
      names += (names.empty() ? "" : " ") + out.substr(open + 1, at - open - 1);
    }
    EXPECT_EQ(names, c.members);
  }
  // Texts of 100 characters, reals 4-byte floats, integers 4 bytes.
  const std::string out = h5dump({"-H", "-d", "/hydro_data/ELV/Module_data"}, model());
  EXPECT_NE(out.find("STRSIZE 100;"), std::string::npos);
  EXPECT_NE(out.find("H5T_IEEE_F32LE \"owner_share\";"), std::string::npos) << out;
  EXPECT_NE(out.find("H5T_STD_I32LE \"res_id\";"), std::string::npos) << out;
}

TEST_F(HydroWriter, GroupNameIsTheUpperCasedWatercourse) {
  struct Case {
    const char* given;
    const char* group;
  };
  const Case cases[] = {{"elv", "ELV"}, {"Nedre elv  ", "NEDRE ELV"}, {"s{r|d}", "S[R\\D]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // Without this the groups of earlier cases would remain in the file.
    std::filesystem::remove(model());
    write(sample(c.given));
    EXPECT_TRUE(exists(std::string("hydro_data/") + c.group + "/Module_data"));
    // The model's curve reader finds it by the name as given.
    PQKurvesett pq;
    ASSERT_EQ(LesPQKurver(c.given, 52, pq), 0);
    EXPECT_EQ(pq.AntKurver, 3);
  }
}

TEST_F(HydroWriter, SecondCallReplacesTheWatercourseAndKeepsOthers) {
  write(sample("elv"));
  write(sample("annen"));
  HydroDataH5 again = sample("elv");
  // The parameters belong to the whole file, not to one watercourse, so these values replace those
  // from both earlier calls.
  again.Parametre = {2001, 5, 1960, 1};
  again.Pumperekkefolge.clear();  // no pumps
  again.AntKurver = 0;            // only curve 0
  again.Kurver.resize(1);
  // The indices must go down with the table: left at 1 and 2 they would point beyond curve 0 and
  // the input would be refused.
  again.Moduler[1].PQIndeks = 0;
  again.Moduler[2].PQIndeks = 0;
  write(again);
  struct Case {
    const char* path;
    bool present;
  };
  const Case cases[] = {
      {"hydro_data/ELV/Module_data", true},  {"hydro_data/ELV/numb_pumps", false},
      {"hydro_data/ELV/Pumpe_data", false},  {"hydro_data/ELV/PQ_curve", false},
      {"hydro_data/ELV/Watermark_data", true}, {"hydro_data/ANNEN/PQ_curve/curve_3", true},
      {"hydro_data/ANNEN/Pumpe_data", true},
  };
  for (const Case& c : cases) EXPECT_EQ(exists(c.path), c.present) << c.path;
  EXPECT_EQ(LesHydroParameterH5(1), 2001);
  EXPECT_EQ(LesHydroParameterH5(4), 1);
  // Only curve 0: the curve reader finds no curves and no fault.
  PQKurvesett pq;
  // A marker value: still 77 after the call, it shows that the reader left the field alone when it
  // found no curves.
  pq.SisteKurveuke = 77;
  ASSERT_EQ(LesPQKurver("elv", 52, pq), 0);
  EXPECT_EQ(pq.AntKurver, 0);
  EXPECT_EQ(pq.SisteKurveuke, 77);
}

TEST_F(HydroWriter, WatercourseWithoutModulesIsAbsentForTheModel) {
  write(sample("tom"));  // an earlier group of the name goes
  HydroDataH5 empty = sample("tom");
  // The row order alone decides how many modules are written. Moduler still holds three, yet the
  // watercourse counts as empty.
  empty.Rekkefolge.clear();
  write(empty);
  EXPECT_FALSE(exists("hydro_data/TOM"));
  EXPECT_TRUE(exists("hydro_data/hydro_parameters"));
  write(sample("elv"));
  archive_of(sample("elv"));
  Hydroinndata set;
  HydroTilsigsvariable inflows;
  std::int32_t first = 0, years = 0, fw = 0, lw = 0;
  const std::vector<std::string> watercourses{"tom", "elv"};
  const std::vector<float> storage(3, 5.0F);
  ASSERT_EQ(LesHydroData(set, false, first, years, fw, lw, watercourses, inflows, storage), 0);
  EXPECT_EQ(set.AntModulerTotalt, 3);
  // The empty watercourse is named first, so a start of 0 for the second one shows that it took up
  // no rows.
  EXPECT_EQ(set.Vassdragsstart(2), 0);
  EXPECT_EQ(std::string(trimmed(set.kobling(1).slot(kSlotRegulert).Navn)), "R101");
}

TEST_F(HydroWriter, InputThatDoesNotFitIsRefusedBeforeWriting) {
  struct Case {
    const char* what;
    std::function<void(HydroDataH5&)> change;
  };
  // Each case spoils one value of an otherwise valid sample, mostly by going one past the limit:
  // row 4 of 3, gauge 6 of 5, curve 4 where the last is 3, 3 points where there are 2.
  const Case cases[] = {
      {"row order beyond the modules", [](HydroDataH5& d) { d.Rekkefolge[0] = 4; }},
      {"target row beyond the rows", [](HydroDataH5& d) { d.Moduler[0].Topologi[2] = 4; }},
      {"regulated inflow without a gauge", [](HydroDataH5& d) { d.Moduler[0].Lenker[kH5LinkRegulert] = 0; }},
      {"restriction link beyond the gauges", [](HydroDataH5& d) { d.Moduler[0].Lenker[kH5LinkMaksForbi] = 6; }},
      {"pump connected to row 0", [](HydroDataH5& d) { d.Pumper[0].Kobling[1] = 0; }},
      {"PQ index beyond the table", [](HydroDataH5& d) { d.Moduler[0].PQIndeks = 4; }},
      {"curve count beyond its points", [](HydroDataH5& d) { d.Kurver[2].nPkt = 3; }},
      {"reservoir curve count beyond its points", [](HydroDataH5& d) { d.Moduler[1].Kurve.nPkt = 4; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HydroDataH5 d = sample();
    c.change(d);
    int status = 0;
    const std::string out = stdout_of([&] { SkrivHydroDataH5(d, status); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find(" error in data about detailed hydro of ELV: "), std::string::npos) << out;
    // Checked in each case, since a refusal must come before the file is even created.
    EXPECT_FALSE(std::filesystem::exists(model()));
  }
}

TEST_F(HydroWriter, FailingStepIsReportedAfterTheClose) {
  // Two modules with the same number share res_curves/<number>: the second,
  // longer curve cannot replace the first, and the third module's good
  // writes come after that failure.
  write(sample());
  HydroDataH5 d = sample();
  // Position 3 is row 2, so rows 1 and 2 both carry 101 and row 3 is written after the clash.
  d.Moduler[2].Nummer = 101;
  // A marker that differs from the first write: reading 1990 afterwards shows that nothing of the
  // failed write reached model.h5.
  d.Parametre[0] = 2222;
  int status = 0;
  std::string out = stdout_of([&] { SkrivHydroDataH5(d, status); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find(" error writing data about detailed hydro to : " + model()), std::string::npos) << out;
  // The interface no longer shows the failure after the close: one check
  // at the end would have taken the file for good.
  EXPECT_FALSE(resfile_error());
  // model.h5 is left as the good write made it, with no working copy beside.
  EXPECT_EQ(LesHydroParameterH5(1), 1990);
  EXPECT_FALSE(std::filesystem::exists(model() + ".tmp"));
  // A file that cannot be written at all.
  std::filesystem::remove(model());
  // A directory in the file's place makes the write fail whatever rights the user running the test
  // has.
  std::filesystem::create_directory(model());
  status = 0;
  out = stdout_of([&] { SkrivHydroDataH5(sample(), status); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find(" error writing data about detailed hydro to : "), std::string::npos) << out;
}

}  // namespace
}  // namespace vardolin::test
