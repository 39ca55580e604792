// The restriction file reader and the window loading, on files written by
// the fixture writer (tests/support/dynmodell_writer) and model files
// written through the HDF5 writing layer.
#include "restrictions/model/dyn_model.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "config/environment/environment.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "h5/write/h5_write_array.hpp"
#include "h5/write/h5_write_file.hpp"
#include "support/dynmodell_writer.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"

namespace vardolin {
namespace {

// The caller's lists, filled with a marker so that untouched lists show.
struct Lists {
  // n is the length of the lists per module and p that of the pump names. The tests also pass
  // lengths that do not fit the file, to see that the reader refuses them.
  explicit Lists(std::int32_t n, std::int32_t p)
      : numbers(static_cast<std::size_t>(n), -5), names(static_cast<std::size_t>(n), "x"),
        names2(static_cast<std::size_t>(n), "x"), r1(static_cast<std::size_t>(n), -5.0f),
        volume(static_cast<std::size_t>(n), -5.0f), r3(static_cast<std::size_t>(n), -5.0f),
        r4(static_cast<std::size_t>(n), -5.0f), energy(static_cast<std::size_t>(n), -5.0f),
        r6(static_cast<std::size_t>(n), -5.0f), pumps(static_cast<std::size_t>(p), "x") {}
  DynModellister view() {
    // The order must follow the fields of DynModellister. Several of the lists have the same type,
    // so two swapped names would still compile. The reader's results show up in this object's
    // vectors, which therefore have to outlive the view.
    return {numbers, names, names2, r1, volume, r3, r4, energy, r6, pumps};
  }
  std::vector<std::int32_t> numbers;
  std::vector<std::string> names, names2;
  std::vector<float> r1, volume, r3, r4, energy, r6;
  std::vector<std::string> pumps;
};

// A working folder with DYNMODELL.SIMT and model.h5; the unit is closed and
// the layers reset at the end.
class Fixture {
 public:
  // LesDynModell is given no path, so it must find DYNMODELL.SIMT in the working folder, while the
  // model file is found through the global name set here.
  Fixture() : dir_(true) {
    Standardfilnavn.model = dir_.file("model.h5");
    reset_h5_read_layer();
  }
  ~Fixture() {
    // The destructor body runs before dir_ is destroyed, so the files are let go of while their
    // folder still exists.
    reset_files();
    reset_h5_read_layer();
    Standardfilnavn.model = "model.h5";
  }
  void write(const test::DynModellInnhold& d) { test::write_dynmodell(dir_.file("DYNMODELL.SIMT"), d); }
  std::string dynmodell() const { return dir_.file("DYNMODELL.SIMT"); }
  // Reservoir curves of modules 101..100 + n (module 100 + m: volumes 0 and
  // m, levels 300 and 300 + m), optionally leaving one module out, and one
  // PQ curve ending in week 60.
  void model_file(std::int32_t n, std::int32_t missing = 0, bool curves = true) {
    const std::string file = dir_.file("model.h5");
    int st = 0;
    for (std::int32_t m = 1; m <= n; ++m) {
      // The skipped module gets no group at all, which the curve reader treats as a failure,
      // unlike a group with zero points.
      if (m == missing) continue;
      const std::string g = "hydro_data/ELV/res_curves/" + std::to_string(100 + m);
      // The writer takes a span, so even a single value needs a variable with an address.
      const std::int32_t two = 2;
      h5w_write_i4_1d(file, g, "nPkt", std::span<const std::int32_t>(&two, 1), st);
      const std::vector<float> vol{0.0f, static_cast<float>(m)};
      const std::vector<float> kote{300.0f, 300.0f + static_cast<float>(m)};
      h5w_write_r4_1d(file, g, "Vol", std::span<const float>(vol), st);
      h5w_write_r4_1d(file, g, "Kote", std::span<const float>(kote), st);
    }
    if (curves) {
      const std::string g = "hydro_data/ELV/PQ_curve";
      const std::string c = g + "/curve_1";
      const std::int32_t one = 1, zero = 0, sixty = 60, two = 2;
      const float mw[] = {10.0f, 20.0f};
      const float q[] = {5.0f, 12.0f};
      h5w_write_i4_1d(file, g, "first_point", std::span<const std::int32_t>(&one, 1), st);
      h5w_write_i4_1d(file, g, "npoint", std::span<const std::int32_t>(&one, 1), st);
      // The curve reader needs these items present, but their values play no part in the tests
      // here, so they share one number; PMax, QMax and local_conv_ below likewise share 20.
      for (const char* name : {"iBest", "number", "first_week"})
        h5w_write_i4_1d(file, c, name, std::span<const std::int32_t>(&one, 1), st);
      h5w_write_i4_1d(file, c, "nPkt", std::span<const std::int32_t>(&two, 1), st);
      h5w_write_i4_1d(file, c, "last_week", std::span<const std::int32_t>(&sixty, 1), st);
      h5w_write_i4_1d(file, c, "Repeat", std::span<const std::int32_t>(&zero, 1), st);
      for (const char* name : {"PMax", "QMax", "local_conv_"})
        h5w_write_r4_1d(file, c, name, std::span<const float>(&mw[1], 1), st);
      h5w_write_r4_1d(file, c, "MW", std::span<const float>(mw), st);
      h5w_write_r4_1d(file, c, "M3s", std::span<const float>(q), st);
    }
    h5w_close_file(file);
    ASSERT_EQ(st, 0);
  }

 private:
  test::TempDir dir_;
};

// The initial -1 in status and nuker shows if a call did not set them.
struct Result {
  int status = -1;
  std::int32_t nmod = 0, npump = 0, nuker = -1;
  bool eflagg = false;
};

// The counts are handed over by reference and kept in the result, so a test can check what the
// reader left in them. The open unit 120 is used again afterwards by LastDynVindu.
Result read(Vassdragsmodell& model, Lists& lists, std::int32_t nmod, std::int32_t npump) {
  Result r;
  r.nmod = nmod;
  r.npump = npump;
  r.status = LesDynModell(1, 0, "elv", 120, r.nmod, r.npump, r.nuker, model, lists.view(), r.eflagg);
  return r;
}

// Writes a file with distinct values for each item, reads it back and compares single entries
// chosen so that a shifted record, a swapped axis or an index off by one gives a different number.
TEST(RestrictionsDynModel, RoundTripOfEveryRecord) {
  Fixture fx;
  test::DynModellInnhold d = test::standard_dynmodell(3, 2, 60);
  d.eflagg = true;
  d.real7 = {0.0f, 0.5f, 0.0f};
  d.head_modules = {2, 3};
  // Three places per pump: pump 1 has {1, 2, 3} and pump 2 has {3, 0, 2}.
  d.pump_modules = {1, 2, 3, 3, 0, 2};
  // Column after column with one entry per module: discharge {2, 3, 0}, bypass {0, 1, 0} and spill
  // {3, 0, 1}.
  d.topology = {2, 3, 0, 0, 1, 0, 3, 0, 1};
  // Two head curves of ten points each share these axes: entries 0 to 9 belong to the curve of
  // module 2 and entries 10 to 19 to that of module 3.
  for (int i = 0; i < 20; ++i) {
    d.head_axis.push_back(static_cast<float>(50 + i));
    d.flow_axis.push_back(static_cast<float>(i) * 0.5f);
  }
  fx.write(d);
  // The stored length is not the reader's first guess: the file is reopened.
  ASSERT_NE(test::dynmodell_min_length(d), 4 * (7 * 3 + 2 * 2));
  fx.model_file(3);
  Vassdragsmodell model;
  // The curve in the model file ends in week 60, so covering 1300 weeks forces the extension
  // checked near the end.
  model.PQKurvesett.DekkesTilUke = 1300;
  Lists lists(3, 2);
  const Result r = read(model, lists, 3, 2);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.nmod, 3);
  EXPECT_EQ(r.npump, 2);
  EXPECT_EQ(r.nuker, 60);
  EXPECT_TRUE(r.eflagg);
  // The unit must end up open with the length stored in the file and not with the first guess.
  EXPECT_EQ(UNIT_RECL_TABLE(120), test::dynmodell_min_length(d));

  EXPECT_EQ(lists.numbers, (std::vector<std::int32_t>{101, 102, 103}));
  EXPECT_EQ(lists.names[2], "Modul 3");
  EXPECT_EQ(lists.names2[0], "Navn2 1");
  EXPECT_EQ(lists.r1[1], 1002.0f);
  EXPECT_EQ(lists.volume[2], 4203.0f);
  EXPECT_EQ(lists.r3[0], 4301.0f);
  EXPECT_EQ(lists.r4[1], 4402.0f);
  EXPECT_EQ(lists.energy[2], 5003.0f);
  EXPECT_EQ(lists.r6[0], 6001.0f);
  EXPECT_EQ(lists.pumps[1], "Pumpe 2");

  EXPECT_EQ(model.AntModuler, 3);
  EXPECT_EQ(model.AntPumper, 2);
  EXPECT_EQ(model.Modulnummer.size(), 3u);
  EXPECT_EQ(model.Modulnummer[1], 102);
  EXPECT_EQ(model.MaksVolum[0], 4201.0f);
  // 8 values for each of 3 modules and 2 for each of 2 pumps: 24 + 4 = 28 per week.
  EXPECT_EQ(model.DynRestriksjon.VerdierPrUke, 28);
  EXPECT_EQ(model.DynRestriksjon.VerdierPrModul, 8);
  EXPECT_EQ(model.DynRestriksjon.VerdierPrPumpe, 2);
  ASSERT_TRUE(model.DynIndekser);
  // Liste itself is indexed from 0 but its entries from 1, so this is the sixth list at module 2.
  EXPECT_EQ(model.DynIndekser->Liste[5](2), 60002);
  EXPECT_EQ(model.Magasinkurvesett.Utlopskote(3), 4003.0f);
  EXPECT_EQ(model.Magasinkurvesett.Nominellfallhoyde(1), 4101.0f);
  EXPECT_EQ(model.Grenseverdi(2), 4502.0f);
  ASSERT_TRUE(model.MagRestrKode);
  EXPECT_EQ(model.MagRestrKode->Kode1(2), 2);
  EXPECT_EQ(model.MagRestrKode->Kode2(3), 2);
  EXPECT_EQ(model.Modulreal7(2), 0.5f);
  // The expected {3, 4, 5} differs from head_modules {2, 3}, so a mix-up of the two lists would
  // show.
  EXPECT_EQ(model.Hodeliste, (std::vector<std::int32_t>{3, 4, 5}));  // the head's module list
  // Module 2 has 0.5 in real7, which raises the flag. Masking the lowest bit accepts both 1 and -1
  // as raised.
  EXPECT_EQ(model.HarModulreal7 & 1, 1);
  // Column after column: module 3 discharges nowhere, module 1 spills into 3.
  EXPECT_EQ(model.Avlopsmodul(3, 1), 0);
  EXPECT_EQ(model.Avlopsmodul(1, 3), 3);
  EXPECT_EQ(model.Avlopsmodul(2, 2), 1);
  EXPECT_EQ(model.Koblingskoder(1, 3), 60001);
  EXPECT_EQ(model.Reguleringsgrad(1), 7001.0f);
  EXPECT_EQ(model.Reguleringsflagg(3), 1);
  // The place comes first and the pump second: place 3 of pump 2 is the last of the six numbers
  // written, 2.
  EXPECT_EQ(model.Pumpedata.PumpeModuler(3, 2), 2);
  EXPECT_EQ(model.Pumpedata.PumpeModuler(2, 2), 0);  // 0: no module
  EXPECT_EQ(model.Pumpedata.PumpeKapasitet(1, 2), 812.0f);
  ASSERT_EQ(model.AntFallkurver, 2);
  ASSERT_EQ(model.Fallkurver.size(), 2u);
  EXPECT_EQ(model.Fallkurver[1].Modulindeks, 3);
  EXPECT_EQ(model.Fallkurver[1].AntPkt, 10);
  // The second curve starts at entry 10 of the head axis, 50 + 10 = 60. Below, point 10 of the
  // first curve is entry 9 of the flow axis, 9 x 0.5 = 4.5.
  EXPECT_EQ(model.Fallkurver[1].Fallhoyde(1), 60.0f);
  EXPECT_EQ(model.Fallkurver[0].Vannforing(10), 4.5f);
  // Curves of the model file.
  ASSERT_EQ(model.Magasinkurvesett.Magasinkurver.size(), 3u);
  EXPECT_EQ(model.Magasinkurvesett.kurve(3).Kote(2), 303.0f);
  EXPECT_EQ(model.PQKurvesett.AntKurver, 1);
  EXPECT_EQ(model.PQKurvesett.SisteKurveuke, 60);
  EXPECT_EQ(model.PQKurvesett.kurve(1).last_week, 1300);  // extended to the covered weeks

  // The window of a run ending in week 20: weeks 1..72.
  DynRestriksjon& t = model.DynRestriksjon;
  // The window reaches 52 weeks past the end of the run, 20 + 52 = 72, and is cut at the 60 weeks
  // in the file.
  ASSERT_EQ(LastDynVindu(120, r.nmod, r.npump, r.nuker, 1, 20, false, t), 0);
  EXPECT_EQ(t.Forsteuke, 1);
  EXPECT_EQ(t.Sisteuke, 60);
  ASSERT_EQ(t.Verdier.size(), 60u * 28u);
  // Each week takes 28 consecutive values, so this is value 28 of week 45. The fixture stores week
  // x 100000 + position, here 4500028, which a float holds exactly.
  EXPECT_EQ(t.Verdier[(45 - 1) * 28 + 27], 45 * 100000.0f + 28);
}

TEST(RestrictionsDynModel, CountLimitsAndPumps) {
  struct Case {
    std::int32_t nmod, npump;
    int status;
  };
  // 1500 modules and 50 pumps are the highest counts accepted; one more of either is refused.
  const Case cases[] = {{1500, 50, 0}, {1501, 1, 1}, {4, 51, 1}, {4, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "NMOD " << c.nmod << " NPUMP " << c.npump);
    Fixture fx;
    fx.write(test::standard_dynmodell(c.nmod, c.npump, 2));
    // A refused count gets no model file. For the accepted ones the PQ curves are left out, which
    // gives AntKurver 0 and is no error.
    if (c.status == 0) fx.model_file(c.nmod, 0, false);
    Vassdragsmodell model;
    Lists lists(c.nmod, c.npump);
    const Result r = read(model, lists, c.nmod, c.npump);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.nmod, c.nmod);
    EXPECT_EQ(r.npump, c.npump);
    if (c.status != 0) {
      // A refusal must come before the model record or the caller's lists are touched, while the
      // counts are handed back unchanged.
      EXPECT_EQ(model.AntModuler, 0);
      EXPECT_EQ(lists.numbers.front(), -5);
      continue;
    }
    EXPECT_EQ(lists.numbers.back(), 100 + c.nmod);
    EXPECT_EQ(model.AntFallkurver, 0);
    EXPECT_TRUE(model.Fallkurver.empty());
    EXPECT_EQ(model.PQKurvesett.AntKurver, 0);
    // Without pumps the pump tables must stay unallocated.
    EXPECT_EQ(model.Pumpedata.PumpeModuler.has_storage(), c.npump > 0);
    EXPECT_EQ(model.DynRestriksjon.VerdierPrUke, 8 * c.nmod + 2 * c.npump);
    EXPECT_EQ(model.HarModulreal7, 0);
    ASSERT_EQ(LastDynVindu(120, r.nmod, r.npump, r.nuker, 1, 1, false, model.DynRestriksjon), 0);
    // The file has two weeks, so the last value loaded is the last position of week 2. For 1500
    // modules and 50 pumps that is 200000 + 12100 = 212100.
    EXPECT_EQ(model.DynRestriksjon.Verdier.back(), 2 * 100000.0f + static_cast<float>(8 * c.nmod + 2 * c.npump));
  }
}

// Each kind breaks one thing, in the file, the model file or the call. The status must be
// non-zero, and the record must keep the values set before the call, so a caller never sees a
// half-filled model.
TEST(RestrictionsDynModel, BadFilesLeaveEverythingAsItWas) {
  enum Kind { Truncated, OtherModules, OtherPumps, MissingCurveGroup, NoFile, ShortList, CutHeader, PumpPastModules };
  for (const Kind kind :
       {Truncated, OtherModules, OtherPumps, MissingCurveGroup, NoFile, ShortList, CutHeader, PumpPastModules}) {
    SCOPED_TRACE(testing::Message() << "case " << kind);
    Fixture fx;
    test::DynModellInnhold d = test::standard_dynmodell(3, 1, 10);
    // The pump's "pumped to" module beyond the file's three modules.
    if (kind == PumpPastModules) d.pump_modules[1] = 4;
    if (kind != NoFile) fx.write(d);
    // Here the restriction file is in order and just the curve group of module 2 is missing. The
    // record must stay untouched in this case too.
    fx.model_file(3, kind == MissingCurveGroup ? 2 : 0);
    const std::int64_t length = test::dynmodell_min_length(d);
    // Keeps eighteen whole records and the first ten bytes of the next, so the header can be read
    // and the failure comes later in the file.
    if (kind == Truncated) std::filesystem::resize_file(fx.dynmodell(), length * (10 + 1 + 7) + 10);
    // 30 bytes are less than one record, so the very first read comes up short.
    if (kind == CutHeader) std::filesystem::resize_file(fx.dynmodell(), 30);
    Vassdragsmodell model;
    // Values that neither a new record nor this file would give; they show whether anything was
    // written before the failure.
    model.AntFallkurver = 9;
    model.DynRestriksjon.VerdierPrUke = 77;
    model.Hodeliste = {7};
    Lists lists(3, 1);
    // The file holds 3 modules and 1 pump, so asking for 4 modules or 0 pumps contradicts its
    // header.
    const std::int32_t nmod = kind == OtherModules ? 4 : 3;
    const std::int32_t npump = kind == OtherPumps ? 0 : 1;
    Lists& used = lists;
    // Room for two modules while the call states three: the reader must check the lengths before
    // it fills the lists.
    Lists short_lists(2, 1);
    const Result r = read(model, kind == ShortList ? short_lists : used, nmod, npump);
    EXPECT_NE(r.status, 0);
    // The status for a missing group comes from reading the curves, so here it just has to be
    // non-zero; the other kinds must give 1.
    if (kind != MissingCurveGroup) {
      EXPECT_EQ(r.status, 1);
    }
    EXPECT_EQ(model.AntModuler, 0);
    EXPECT_EQ(model.AntFallkurver, 9);
    EXPECT_EQ(model.DynRestriksjon.VerdierPrUke, 77);
    EXPECT_FALSE(model.Avlopsmodul.has_storage());
    EXPECT_FALSE(model.DynIndekser);
    EXPECT_EQ(model.Hodeliste, std::vector<std::int32_t>{7});
    EXPECT_TRUE(model.Magasinkurvesett.Magasinkurver.empty());
    EXPECT_EQ(lists.numbers, std::vector<std::int32_t>(3, -5));
    EXPECT_EQ(lists.energy, std::vector<float>(3, -5.0f));
    EXPECT_EQ(lists.pumps[0], "x");
  }
}

// Values the model cannot use are refused where the file is read, with a
// line naming the file and the item; the model record stays as it was.
TEST(RestrictionsDynModel, PumpModulesAndNonFiniteValuesAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so NaN and infinity are passed
    // in as arguments.
    void (*damage)(test::DynModellInnhold&, float, float);
    const char* line;  // empty: accepted
  };
  // Indices into the fixture count from 0, the messages from 1. With three places per pump,
  // pump_modules[3] is place 1 of pump 2. With three modules per column, topology[3 + 1] is the
  // bypass of module 2 and topology[6 + 2] the spill of module 3.
  const Case cases[] = {
      {"pump to module 99 of 3", [](test::DynModellInnhold& d, float, float) { d.pump_modules[1] = 99; },
       "pump 1 (Pumpe 1) has module index 99 in place 2, outside 1..3"},
      {"pump station at module 4", [](test::DynModellInnhold& d, float, float) { d.pump_modules[3] = 4; },
       "pump 2 (Pumpe 2) has module index 4 in place 1, outside 1..3"},
      {"pump modules 0 and -1 (none)",
       [](test::DynModellInnhold& d, float, float) {
         // Zero or a negative index means no module and passes; just positive indices are held
         // against the module count.
         d.pump_modules[0] = 0;
         d.pump_modules[5] = -1;
       },
       ""},
      {"pump to the last module", [](test::DynModellInnhold& d, float, float) { d.pump_modules[2] = 3; }, ""},
      {"pump from module 2 into module 2", [](test::DynModellInnhold& d, float, float) { d.pump_modules[5] = 2; },
       "pump 2 (Pumpe 2) pumps from module 2 into the same module"},
      {"discharge into module 99 of 3", [](test::DynModellInnhold& d, float, float) { d.topology[0] = 99; },
       "module 1 (Modul 1) has discharge index 99, outside 1..3"},
      {"bypass into module 4 of 3", [](test::DynModellInnhold& d, float, float) { d.topology[3 + 1] = 4; },
       "module 2 (Modul 2) has bypass index 4, outside 1..3"},
      {"spill into module 7 of 3", [](test::DynModellInnhold& d, float, float) { d.topology[6 + 2] = 7; },
       "module 3 (Modul 3) has spill index 7, outside 1..3"},
      {"spill into the last module, no bypass", [](test::DynModellInnhold& d, float, float) {
         // Entry 6 is the spill of module 1, set to the last valid module, and entry 3 is its
         // bypass, set to none.
         d.topology[6] = 3;
         d.topology[3] = -1;
       },
       ""},
      {"NaN volume", [](test::DynModellInnhold& d, float n, float) { d.max_volume[1] = n; },
       "MaksVolum of module 2 is not a finite number"},
      {"infinite outlet level", [](test::DynModellInnhold& d, float, float i) { d.outlet[2] = -i; },
       "Utlopskote of module 3 is not a finite number"},
      {"NaN energy equivalent", [](test::DynModellInnhold& d, float n, float) { d.energy[0] = n; },
       "Energiekvivalent of module 1 is not a finite number"},
      {"infinite pump capacity", [](test::DynModellInnhold& d, float, float i) { d.pump_capacity[4] = i; },
       "PumpeKapasitet 2 of pump 2 is not a finite number"},
      {"NaN discharge of a head curve",
       [](test::DynModellInnhold& d, float n, float) {
         // One head curve needs ten points on each axis. Entry 6 of the flow axis is then point 7
         // in the message.
         d.head_modules = {1};
         d.head_axis.assign(10, 50.0f);
         d.flow_axis.assign(10, 1.0f);
         d.flow_axis[6] = n;
       },
       "point 7 of head curve 1 is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture fx;
    test::DynModellInnhold d = test::standard_dynmodell(3, 2, 4);
    c.damage(d, nan, inf);
    fx.write(d);
    fx.model_file(3);
    Vassdragsmodell model;
    Lists lists(3, 2);
    Result r;
    // The message goes to standard output, so the call runs inside the capture and its result is
    // carried out by reference.
    const std::string out = test::stdout_of([&] { r = read(model, lists, 3, 2); });
    if (std::string(c.line).empty()) {
      EXPECT_EQ(r.status, 0) << out;
      continue;
    }
    EXPECT_EQ(r.status, 1);
    // The leading blank and the line end are part of the search, so the whole line has to match,
    // not just a piece of it.
    EXPECT_NE(out.find(" DYNMODELL.SIMT: " + std::string(c.line) + "\n"), std::string::npos) << out;
    EXPECT_EQ(model.AntModuler, 0);
    EXPECT_FALSE(model.Pumpedata.PumpeModuler.has_storage());
    // The refused values must not reach the caller's lists either; they still hold the markers.
    EXPECT_EQ(lists.volume, std::vector<float>(3, -5.0f));
  }
}

// A week value that is not a finite number stops the window loading with a
// line naming the file, the week and the module or pump.
TEST(RestrictionsDynModel, NonFiniteWeekValuesAreRefused) {
  struct Case {
    // A week's record holds the modules first and then the pumps, 18 values here. Position 13 is 8
    // + 5, the sixth value of module 2, and position 17 is 16 + 1, the second value of pump 1.
    std::size_t position;  // 0-based in week 3's record
    const char* item;
  };
  // 8 values per module, 2 per pump: 2 modules, 1 pump.
  const Case cases[] = {{0, "value 1 of module 1"}, {13, "value 6 of module 2"}, {17, "value 2 of pump 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Fixture fx;
    test::DynModellInnhold d = test::standard_dynmodell(2, 1, 6);
    // The weeks lie one after another, so 2 x 18 skips weeks 1 and 2.
    d.weeks[2 * 18 + c.position] = c.position == 13 ? std::numeric_limits<float>::infinity()
                                                     : std::numeric_limits<float>::quiet_NaN();
    fx.write(d);
    int length = test::dynmodell_min_length(d);
    // The file is opened directly, without LesDynModell, so the layout has to be filled in by hand
    // below: 2 x 8 + 1 x 2 = 18 values per week.
    ASSERT_EQ(opedir(121, fx.dynmodell(), "OLD", "READ", length), 0);
    DynRestriksjon t;
    t.VerdierPrModul = 8;
    t.VerdierPrPumpe = 2;
    t.VerdierPrUke = 18;
    int st = -1;
    // The run ends in week 1, but the window goes on to the file's last week, 6, so the bad value
    // in week 3 is among those read.
    const std::string out = test::stdout_of([&] { st = LastDynVindu(121, 2, 1, 6, 1, 1, false, t); });
    EXPECT_EQ(st, 1);
    EXPECT_NE(out.find(": week 3, " + std::string(c.item) + " is not a finite number\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("DYNMODELL"), std::string::npos) << out;
  }
}

// A negative reservoir volume in a week record stops the window loading
// with a line naming the file, the week and the module; a zero volume and
// negative values in the other slots pass.
TEST(RestrictionsDynModel, NegativeReservoirVolumesAreRefused) {
  struct Case {
    std::size_t position;  // 0-based in week 4's record (2 modules, 1 pump)
    float value;
    const char* line;      // empty: accepted
  };
  // The first value of a module is its maximum and the second its minimum reservoir volume, so
  // positions 0 and 8 + 1 are refused when negative. Position 2 is another value of module 1 and
  // position 16 belongs to the pump; negative numbers are allowed there.
  const Case cases[] = {
      {0, -500.0F, ": week 4, maximum reservoir volume of module 1 is negative: -500\n"},
      {8 + 1, -0.25F, ": week 4, minimum reservoir volume of module 2 is negative: -0.25\n"},
      {8, 0.0F, ""},
      {2, -3.0F, ""},
      {16, -1.0F, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    Fixture fx;
    test::DynModellInnhold d = test::standard_dynmodell(2, 1, 6);
    // Skips three weeks of 18 values, which puts the value in week 4.
    d.weeks[3 * 18 + c.position] = c.value;
    fx.write(d);
    int length = test::dynmodell_min_length(d);
    ASSERT_EQ(opedir(121, fx.dynmodell(), "OLD", "READ", length), 0);
    DynRestriksjon t;
    t.VerdierPrModul = 8;
    t.VerdierPrPumpe = 2;
    t.VerdierPrUke = 18;
    int st = -1;
    const std::string out = test::stdout_of([&] { st = LastDynVindu(121, 2, 1, 6, 1, 1, false, t); });
    if (*c.line == '\0') {
      EXPECT_EQ(st, 0) << out;
    } else {
      EXPECT_EQ(st, 1);
      EXPECT_NE(out.find("DYNMODELL.SIMT" + std::string(c.line)), std::string::npos) << out;
    }
  }
}

TEST(RestrictionsDynModel, LengthEqualToTheFirstGuessNeedsNoReopen) {
  // Without week records every record fits in 4 x (7 x 3 + 2 x 2) = 100 bytes.
  Fixture fx;
  // No week records, because one would need 28 values x 4 = 112 bytes and not fit in 100. The
  // texts and the header list are emptied for the same reason.
  test::DynModellInnhold d = test::standard_dynmodell(3, 2, 0);
  d.texts.clear();
  d.header_list.clear();
  d.record_length = 100;
  fx.write(d);
  fx.model_file(3, 0, false);
  Vassdragsmodell model;
  Lists lists(3, 2);
  const Result r = read(model, lists, 3, 2);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.nuker, 0);
  // The length still has to be registered for the unit when the first guess was right and no
  // second open took place.
  EXPECT_EQ(UNIT_RECL_TABLE(120), 100);
  EXPECT_EQ(lists.pumps[1], "Pumpe 2");
  EXPECT_EQ(model.Reguleringsgrad(3), 7003.0f);
}

// No model file is written, since the counts must be refused before the curves are needed.
TEST(RestrictionsDynModel, TooLargeCountsAreReported) {
  const struct {
    std::int32_t nmod, npump;
    const char* line;
  } cases[] = {
      {1501, 0, "   For stor innlest parameter i   OPDYN :   NMOD =    1501"},
      {2, 51, "   For stor innlest parameter i   OPDYN :  NPUMP =      51"},
  };
  for (const auto& c : cases) {
    Fixture fx;
    fx.write(test::standard_dynmodell(c.nmod, c.npump, 1));
    Vassdragsmodell model;
    Lists lists(c.nmod, c.npump);
    testing::internal::CaptureStdout();
    const Result r = read(model, lists, c.nmod, c.npump);
    // Output to unit 6 can still be buffered; without the flush part of it could come after the
    // capture has ended.
    flush_unit(6);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, 1);
    // The whole output is compared, so the blank lines around the message count and no further
    // line may follow.
    EXPECT_EQ(out, "\n" + std::string(c.line) + "\n\n");
  }
}

TEST(RestrictionsDynModel, MissingFileIsAnOpenFailure) {
  Fixture fx;
  Vassdragsmodell model;
  Lists lists(1, 0);
  testing::internal::CaptureStdout();
  const Result r = read(model, lists, 1, 0);
  flush_unit(6);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.status, 1);
  // Searching backwards from position 0 finds the text just at the very start, so this tests a
  // prefix; what follows the file name is left open.
  EXPECT_EQ(out.rfind(" Feil ved }pning av DYNMODELL.SIMT", 0), 0u) << out;
}

TEST(RestrictionsDynModel, Modulreal7FlagIsOnlyEverRaised) {
  Fixture fx;
  fx.write(test::standard_dynmodell(2, 0, 1));  // all Modulreal7 0
  fx.model_file(2, 0, false);
  Vassdragsmodell model;
  // The file has no value that would raise the flag, so a reader that assigned the result instead
  // of just raising it would turn -1 into 0.
  model.HarModulreal7 = -1;
  Lists lists(2, 0);
  ASSERT_EQ(read(model, lists, 2, 0).status, 0);
  EXPECT_EQ(model.HarModulreal7, -1);
}

// A table sized as LesDynModell leaves it for 1 module and no pumps.
DynRestriksjon sized() {
  DynRestriksjon t;
  t.VerdierPrModul = 8;
  t.VerdierPrPumpe = 2;
  // 8 x 1 module + 2 x 0 pumps.
  t.VerdierPrUke = 8;
  return t;
}

// Each case keeps one table through its steps, so a later step also depends on the window that the
// earlier ones loaded.
TEST(RestrictionsDynModel, WindowOfWeeks) {
  struct Step {
    bool whole;
    std::int32_t first, last;
    std::int32_t window_first, window_last;
    bool reads;  // false: the loaded window already covers it
  };
  struct Case {
    const char* what;
    std::int32_t nuker;
    std::vector<Step> steps;
  };
  // A run window goes from week 1 to the last week plus 52, capped by the file: 60 + 52 = 112
  // becomes 104. After 1 to 82 is loaded, a run to week 25 needs 77 and reads nothing, while one
  // to week 40 needs 92 and reads again. A whole window of 10 to 60 has just 51 weeks, so the last
  // 52 of 104 are taken, 53 to 104.
  const Case cases[] = {
      {"run window capped by the file", 104, {{false, 0, 60, 1, 104, true}}},
      {"run window a cycle past the last week", 200,
       {{false, 0, 30, 1, 82, true}, {false, 0, 25, 1, 82, false}, {false, 0, 40, 1, 92, true}}},
      {"whole window of 52 weeks", 104, {{true, 10, 61, 10, 61, true}, {true, 10, 61, 10, 61, false}}},
      {"whole window shorter than a cycle: the last 52 weeks", 104, {{true, 10, 60, 53, 104, true}}},
      {"whole window beyond the file: the last 52 weeks", 104, {{true, 10, 105, 53, 104, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture fx;
    fx.write(test::standard_dynmodell(1, 0, c.nuker));
    int length = test::dynmodell_min_length(test::standard_dynmodell(1, 0, c.nuker));
    ASSERT_EQ(opedir(121, fx.dynmodell(), "OLD", "READ", length), 0);
    DynRestriksjon t = sized();
    for (const Step& s : c.steps) {
      // No stored value is negative, so -1 in the first place survives only if the call did not
      // read. It is set before the call and compared after it.
      if (!t.Verdier.empty()) t.Verdier[0] = -1.0f;  // shows whether the window was read again
      ASSERT_EQ(LastDynVindu(121, 1, 0, c.nuker, s.first, s.last, s.whole, t), 0);
      EXPECT_EQ(t.Forsteuke, s.window_first);
      EXPECT_EQ(t.Sisteuke, s.window_last);
      EXPECT_EQ(t.AntUker, s.window_last - s.window_first + 1);
      EXPECT_EQ(t.AntVerdier, t.AntUker * 8);
      ASSERT_EQ(t.Verdier.size(), static_cast<std::size_t>(t.AntVerdier));
      EXPECT_EQ(t.Verdier[0] == -1.0f, !s.reads);
      EXPECT_EQ(t.Verdier.back(), s.window_last * 100000.0f + 8);
      // The first place may hold the marker, so the start of the window is checked through value 1
      // of its second week, at index 8.
      EXPECT_EQ(t.Verdier[8], (s.window_first + 1) * 100000.0f + 1);
    }
  }
}

TEST(RestrictionsDynModel, WindowFailures) {
  Fixture fx;
  fx.write(test::standard_dynmodell(1, 0, 30));
  int length = test::dynmodell_min_length(test::standard_dynmodell(1, 0, 30));
  ASSERT_EQ(opedir(121, fx.dynmodell(), "OLD", "READ", length), 0);
  // A file of 30 weeks has no whole window of 52: it would start before week 1.
  DynRestriksjon t = sized();
  // The last 52 of 30 weeks would begin at 30 - 51 = -21. The call fails without loading any
  // values.
  EXPECT_EQ(LastDynVindu(121, 1, 0, 30, 1, 20, true, t), 1);
  EXPECT_EQ(t.Forsteuke, 1000);
  EXPECT_TRUE(t.Verdier.empty());
  // A layout that does not match the counts is refused.
  EXPECT_EQ(LastDynVindu(121, 2, 0, 30, 1, 20, false, t), 1);
  EXPECT_EQ(t.Forsteuke, 1000);
  // A header claiming more weeks than the file holds: read failure.
  EXPECT_EQ(LastDynVindu(121, 1, 0, 45, 1, 40, false, t), 1);
  EXPECT_EQ(t.Forsteuke, 1);
  EXPECT_EQ(t.Sisteuke, 45);
  // A new table is always loaded.
  DynRestriksjon fresh = sized();
  // 1 + 52 = 53 is cut to the file's 30 weeks, which also shows that the unit can still be read
  // after the failure.
  EXPECT_EQ(LastDynVindu(121, 1, 0, 30, 1, 1, false, fresh), 0);
  EXPECT_EQ(fresh.Sisteuke, 30);
}

TEST(RestrictionsDynModel, IndexListsAndHeadCurvesAllocation) {
  DynIndekser ix;
  AllokerDynIndekser(4, ix);
  // A leftover value before the lists are allocated anew: the second call must give lists of the
  // new length filled with zeros.
  ix.Liste[2](3) = 9;
  AllokerDynIndekser(2, ix);
  for (const auto& list : ix.Liste) {
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list(1), 0);
    EXPECT_EQ(list(2), 0);
  }
  // A negative count is taken as none and gives lists of length 0.
  AllokerDynIndekser(-1, ix);
  EXPECT_EQ(ix.Liste[0].size(), 0);
  std::vector<Fallkurve> curves;
  AllokerFallkurver(3, curves);
  ASSERT_EQ(curves.size(), 3u);
  // Each head curve has a fixed ten points on both axes, which is why the fixtures above supply
  // ten axis values per head module.
  EXPECT_EQ(curves[2].AntPkt, 10);
  EXPECT_EQ(curves[2].Vannforing.size(), 10);
  EXPECT_EQ(curves[2].Fallhoyde.size(), 10);
  // A count of 0 also drops the curves that were there.
  AllokerFallkurver(0, curves);
  EXPECT_TRUE(curves.empty());
}

}  // namespace
}  // namespace vardolin
