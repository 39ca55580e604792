// Tests of the in-memory road of the detailed results: the set-up, the week
// storing per layout, the end-of-run writing of hydro_module_results read
// back with python3/h5py, the declined and failed cases, the mapping and
// attribute writers.
#include "detsim_fixture.hpp"

#include "h5/resfile/resfile.hpp"
#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_declare.hpp"
#include "results/detsim/detsim_road2.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "util/trace/trace.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace vardolin::test {
namespace {

using ::testing::HasSubstr;

// Two weeks, two simulated years; the fixture's load periods: steps of 60,
// 40 and 68 hours, the first two in period 1 (100 hours), the third in
// period 2 (68 hours).
struct Road2 {
  Prisavsnitt periods = periods_of({100, 68}, {60, 40, 68}, {1, 1, 2});
  Modulstruktur rec;
  std::vector<Magasinkurve> curves;

  explicit Road2(int nmod) {
    rec.road = false;  // sequential results kept: the in-memory road
    rec.NMOD = nmod;
    rec.inflow_leading = nmod + 1;
    rec.year_count = 2;
    rec.series_per_year = 1;
    rec.steps_per_week = periods.NPENM_U;
    rec.NPENM = periods.NPENM;
    rec.JSTART = 1;
    rec.JSLUTT = 2;
    rec.NSTEP = rec.steps_per_week * 2;
    rec.area_name = "Vassdrag";
    rec.start_day = 3;
    DeklarerDetaljserier(rec);
    rec.HIST = {1931, 1932};
    for (int k = 1; k <= nmod; ++k) {
      DetsimModuleRecord& m = rec.modules[static_cast<std::size_t>(k - 1)];
      m.number = 200 + k;
      m.name = "Modul " + std::to_string(k);
      m.station = "Stasjon " + std::to_string(k);
      m.values = {0.5F, 10.0F * k, 100.0F * k, 50.0F, 1.0F};
    }
    curves.resize(static_cast<std::size_t>(nmod));
    resseries_alloc(periods, 1);
  }
};

// Prints the three steps of week 2, year 2 of every series of module m.
std::string week_of_file(int m) {
  std::ostringstream s;
  s << "for n in ['reservoir','spillage','reservoir_inflow','draw_down','bypass','hydro_prod']:\n"
       "    v = f['hydro_module_results/' + n + '/val']\n"
       "    print(n, v.shape, ' '.join('%g' % x for x in v[1, "
    << m - 1 << ", 3:6]), ' '.join('%g' % x for x in v[0, " << m - 1 << ", :]))\n";
  return h5py(s.str());
}

class DetsimRoad2Test : public DetsimTest {};

// One week of every layout, stored in week 2 of year 2 and read back from
// the file: quantities spread by the steps' shares of their period's hours,
// levels repeated, a sequential week unchanged, a one-period week spread.
TEST_F(DetsimRoad2Test, RoundTripPerLayout) {
  struct Case {
    const char* name;
    std::int32_t P;
    std::vector<float> quantity;  // period values of the quantities (module 1)
    std::vector<float> level;     // period values of reservoir and production
    std::string quantity_steps;   // the three steps on file (module 1)
    std::string level_steps;
  };
  const std::vector<Case> cases = {
      {"sequential", 3, {1, 2, 3}, {4, 5, 6}, "1 2 3", "4 5 6"},
      {"aggregated", 2, {10, 7}, {4, 5}, "6 4 7", "4 4 5"},
      {"one period", 1, {168}, {9}, "60 40 68", "9 9 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Road2 r(2);
    ASSERT_EQ(detsimres_setup(r.rec, r.curves, r.periods), 0);
    detsimres_alloc_week_buffers(r.rec, c.P);
    for (int m = 1; m <= 2; ++m)
      for (int j = 1; j <= c.P; ++j) {
        const float q = c.quantity[static_cast<std::size_t>(j - 1)] * m;
        const float l = c.level[static_cast<std::size_t>(j - 1)] * m;
        r.rec.spillage(m, j) = q;
        r.rec.reservoir_inflow(m, j) = q;
        r.rec.draw_down(m, j) = q;
        r.rec.bypass(m, j) = q;
        r.rec.reservoir(m, j) = l;
        r.rec.hydro_prod(m, j) = l;
      }
    std::vector<float> factors(static_cast<std::size_t>(c.P), 1.0F);
    const DetsimWeekLayout layout{c.P, 1, c.P, factors, false};
    r.rec.year_index = 2;
    r.rec.week_index = 2;
    ASSERT_EQ(detsimres_store_series_values(r.rec, layout), 0);
    ASSERT_EQ(detsimres_write_module_results(r.rec), 0);
    detsimres_close(kDetsimSlotSimt);

    const std::vector<std::string> got = lines(week_of_file(1));
    const std::string zeros = "0 0 0 0 0 0";
    ASSERT_EQ(got.size(), 6U);
    EXPECT_EQ(got[0], "reservoir (2, 2, 6) " + c.level_steps + " " + zeros);
    EXPECT_EQ(got[1], "spillage (2, 2, 6) " + c.quantity_steps + " " + zeros);
    EXPECT_EQ(got[2], "reservoir_inflow (2, 2, 6) " + c.quantity_steps + " " + zeros);
    EXPECT_EQ(got[3], "draw_down (2, 2, 6) " + c.quantity_steps + " " + zeros);
    EXPECT_EQ(got[4], "bypass (2, 2, 6) " + c.quantity_steps + " " + zeros);
    EXPECT_EQ(got[5], "hydro_prod (2, 2, 6) " + c.level_steps + " " + zeros);
    // Module 2 holds twice module 1's values.
    const std::vector<std::string> second = lines(week_of_file(2));
    ASSERT_EQ(second.size(), 6U);
    std::istringstream in(second[1].substr(second[1].find(')') + 2));
    std::istringstream one(c.quantity_steps);
    for (int k = 0; k < 3; ++k) {
      double a = 0, b = 0;
      in >> a;
      one >> b;
      EXPECT_DOUBLE_EQ(a, 2 * b);
    }
    TearDown();
  }
}

// The catalogues of this road: type 122 and time step 1000 in every row,
// counts 1 for the areas and NMOD for the modules (0 without modules, and
// then no series written); NMOD 1 leaves only Dim1-3 on `val`, NMOD 2 also
// the series' own attributes.
TEST_F(DetsimRoad2Test, CataloguesAndAttributesByModuleCount) {
  struct Case {
    int nmod;
    std::string val_attributes;
  };
  const std::vector<Case> cases = {
      {0, "none"},
      {1, "Dim1: Dim2: Dim3:"},
      {2, "Dim1: Dim2: Dim3: Modelvariabel Strelvik Unit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nmod);
    SetUp();
    Road2 r(c.nmod);
    ASSERT_EQ(detsimres_setup(r.rec, r.curves, r.periods), 0);
    EXPECT_EQ(detsimres_week_count(), 1);
    ASSERT_EQ(detsimres_write_module_results(r.rec), 0);
    detsimres_close(kDetsimSlotSimt);
    const std::string out = h5py(
        "for g in ['area_results', 'hydro_module_results']:\n"
        "    t = f['result_description/time_series_info/' + g][()]\n"
        "    print(g, ' '.join('%s:%d/%d/%d/%d' % (r['name_of_result'].decode().strip(), r['time_series_type'],"
        " r['type_of_collection'], r['timestep'], r['numb_of_time_series']) for r in t))\n"
        "p = 'hydro_module_results/spillage/val'\n"
        "print(' '.join(sorted(f[p].attrs.keys())) if p in f else 'none')\n"
        "print(txt(f['hydro_module_results/spillage'].attrs['Modelvariabel']) if p in f else 'none')\n"
        "if p in f and len(f[p].attrs) > 3: print(txt(f[p].attrs['Dim1:']), '|', txt(f[p].attrs['Unit']))\n");
    const std::vector<std::string> got = lines(out);
    ASSERT_GE(got.size(), 4U) << out;
    EXPECT_EQ(got[0],
              "area_results reservoir:122/2/1000/1 spillage:122/1/1000/1 hydro_prod:122/1/1000/1 "
              "bypass:122/1/1000/1 pumped_energy:122/1/1000/1 energy_used_for_pumping:122/1/1000/1");
    const std::string n = std::to_string(c.nmod);
    EXPECT_EQ(got[1], "hydro_module_results reservoir:122/2/1000/" + n + " spillage:122/1/1000/" + n +
                          " reservoir_inflow:122/1/1000/" + n + " hydro_prod:122/2/1000/" + n +
                          " draw_down:122/1/1000/" + n + " bypass:122/1/1000/" + n);
    EXPECT_EQ(got[2], c.val_attributes);
    EXPECT_EQ(got[3], c.nmod == 0 ? "none" : "Detaljmodell: Flom");
    if (c.nmod == 2) {
      ASSERT_EQ(got.size(), 5U);
      EXPECT_EQ(got[4], "Antall steg i tidsserie | Mm3");
    }
    TearDown();
  }
}

// A declined detailed-results answer creates no file and the end-of-run
// pass writes nothing.
TEST_F(DetsimRoad2Test, DeclinedAnswerWritesNothing) {
  Road2 r(2);
  EXPECT_EQ(detsimres_setup(r.rec, r.curves, r.periods, false), 0);
  EXPECT_FALSE(r.rec.detailed);
  EXPECT_EQ(detsimres_write_module_results(r.rec), 0);
  detsimres_close(kDetsimSlotSimt);
  EXPECT_FALSE(std::filesystem::exists("detsimres.h5"));
}

// Failed writes are summed, the other series still written, and the pass is
// reported as a failed week write: console lines, message 4012 and error
// 206 "detsimres-error".
TEST_F(DetsimRoad2Test, FailedWritesAreReported) {
  Road2 r(2);
  ASSERT_EQ(detsimres_setup(r.rec, r.curves, r.periods), 0);
  r.rec.modules[1].series[kR2Bypass].val.allocate_extents({1, 1});  // no longer the series' shape
  r.rec.modules[0].series[kR2Spillage].val(1, 1) = 3.5F;
  trace_init();
  messages_on();
  int status = 0;
  const std::string console = stdout_of([&] { status = detsimres_write_module_results(r.rec); });
  const std::string messages = messages_off();
  EXPECT_EQ(status, kRoad2WriteFailed);
  EXPECT_EQ(r.rec.write_failures, 1);
  EXPECT_THAT(console, HasSubstr(" Feil ved skriving p} DETSIMRES - fil\n"));
  EXPECT_THAT(console, HasSubstr(" Feil ved fors|k p} }pning av eller skriving til fil:\n"
                                 "                       Detaljerte resultat paa DETSIMRES.SIMT\n"));
  EXPECT_THAT(messages, HasSubstr("4012"));
  EXPECT_THAT(messages, HasSubstr("DETSIMRES.SIMT"));
  ASSERT_EQ(trace_errors().count(), 1);
  EXPECT_EQ(trace_errors().code(1), 206);
  EXPECT_EQ(trace_errors().text(1), "detsimres-error");
  trace_init();
  detsimres_close(kDetsimSlotSimt);
  EXPECT_EQ(h5py("print('%g' % f['hydro_module_results/spillage/val'][0, 0, 0])"), "3.5\n");
}

// A file that is gone by the end of the run is a failure, not a new file.
TEST_F(DetsimRoad2Test, MissingFileIsAFailure) {
  Road2 r(1);
  ASSERT_EQ(detsimres_setup(r.rec, r.curves, r.periods), 0);
  detsimres_close(kDetsimSlotSimt);
  std::filesystem::remove("detsimres.h5");
  int status = 0;
  (void)stdout_of([&] { status = detsimres_write_module_results(r.rec); });
  EXPECT_EQ(status, kRoad2WriteFailed);
  EXPECT_FALSE(std::filesystem::exists("detsimres.h5"));
  reset_resfile_state();
}

// A refused recording (more modules than the limit) makes no file and
// switches the detailed output off.
TEST_F(DetsimRoad2Test, RefusedRecordingMakesNoFile) {
  Road2 r(2);
  r.rec.NPENM = 0;  // outside 1..168
  (void)stdout_of([&] { EXPECT_EQ(detsimres_setup(r.rec, r.curves, r.periods), 1); });
  EXPECT_FALSE(r.rec.detailed);
  EXPECT_FALSE(std::filesystem::exists("detsimres.h5"));
}

// A file that cannot be created switches the detailed output off with the
// set-up failure message; the end-of-run pass then writes nothing.
TEST_F(DetsimRoad2Test, FailedCreationGivesTheSetupMessage) {
  std::filesystem::create_directory("detsimres.h5");  // no file can take its place
  Road2 r(1);
  int status = 0;
  const std::string console = stdout_of([&] { status = detsimres_setup(r.rec, r.curves, r.periods); });
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(r.rec.detailed);
  EXPECT_THAT(console, HasSubstr("\n Feil ved fors|k p} lagring av detaljerte vannkraftresultater!\n"
                                 " Optimalisering og simulering kan utf|res, men detaljerte resultat\n"
                                 " kan ikke hentes ut for vannkraftsystemet.\n\n"));
  EXPECT_EQ(detsimres_write_module_results(r.rec), 0);
  EXPECT_TRUE(std::filesystem::is_directory("detsimres.h5"));
  reset_resfile_state();
}

// The reservoir curves cannot be written (a curve claims more points than
// it holds): the failure is reported and the detailed output is off for
// the rest of the run, with the set-up failure message.
TEST_F(DetsimRoad2Test, FailedCurveWriteSwitchesTheDetailedOutputOff) {
  Road2 r(1);
  r.curves[0].nPkt = 3;
  r.curves[0].Vol.allocate_extents({1});
  r.curves[0].Kote.allocate_extents({1});
  int status = 0;
  const std::string console = stdout_of([&] { status = detsimres_setup(r.rec, r.curves, r.periods); });
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(r.rec.detailed);
  EXPECT_THAT(console, HasSubstr(" Feil ved skriving p} DETSIMRES - fil\n"));
  EXPECT_THAT(console, HasSubstr("\n Feil ved fors|k p} lagring av detaljerte vannkraftresultater!\n"));
}

// Week operations: stage inflows into columns f.. of the inflow buffer; the
// module tables with the period factors; the one-series store refuses a
// week outside the series.
TEST_F(DetsimRoad2Test, WeekBuffersFromStageTables) {
  Road2 r(2);
  detsimres_alloc_week_buffers(r.rec, 3);
  // Inflow table with leading dimension 3: module m, column j at m + 3 (j - 1).
  const std::vector<double> inflow = {1.5, 2.5, -1, 3.5, 4.5, -1};
  const std::vector<float> factors = {2.0F, 0.5F};
  EXPECT_EQ(detsimres_store_week(r.rec, DetsimWeekLayout{2, 2, 2, factors, true}, inflow), 0);
  EXPECT_EQ(r.rec.reservoir_inflow(1, 1), 0.0F);
  EXPECT_EQ(r.rec.reservoir_inflow(1, 2), 1.5F);
  EXPECT_EQ(r.rec.reservoir_inflow(2, 2), 2.5F);
  EXPECT_EQ(r.rec.reservoir_inflow(1, 3), 3.5F);
  EXPECT_EQ(r.rec.reservoir_inflow(2, 3), 4.5F);
  EXPECT_EQ(detsimres_store_week(r.rec, DetsimWeekLayout{2, 3, 2, factors, true}, inflow), kRoad2Refused);

  const std::vector<float> reservoirs = {7, 8}, spill = {1, 2}, tilsig = {3, 4};
  const std::vector<float> prod = {11, 12, 21, 22}, qt = {5, 6, 7, 8}, qfor = {0.5F, 0.25F, 1, 2};
  ASSERT_EQ(detsimres_store_module_values(r.rec, DetsimWeekLayout{2, 1, 0, factors, false}, reservoirs, prod, qt,
                                          qfor, spill, tilsig),
            0);
  EXPECT_EQ(r.rec.reservoir(2, 2), 8.0);
  EXPECT_EQ(r.rec.spillage(1, 1), 2.0F);
  EXPECT_EQ(r.rec.spillage(2, 2), 1.0F);
  EXPECT_EQ(r.rec.reservoir_inflow(2, 1), 8.0F);
  EXPECT_EQ(r.rec.hydro_prod(2, 2), 22.0F);
  EXPECT_EQ(r.rec.draw_down(1, 2), 7.0F);
  EXPECT_EQ(r.rec.bypass(2, 1), 0.25F);
  EXPECT_EQ(detsimres_store_module_values(r.rec, DetsimWeekLayout{2, 1, 0, factors, false}, reservoirs, prod, qt,
                                          qfor, spill, std::span<const float>(tilsig).first(1)),
            kRoad2Refused);

  r.rec.year_index = 3;  // beyond the two simulated years
  r.rec.week_index = 1;
  const std::vector<float> v = {1, 2, 3};
  EXPECT_EQ(detsimres_store_series_week(r.rec, DetsimWeekLayout{3, 1, 3, factors, false},
                                        r.rec.modules[0].series[kR2Spillage], v),
            kRoad2Refused);
}

// The mapping table and the group attributes; the attribute writers of the
// pass alone.
TEST_F(DetsimRoad2Test, MappingAndAttributeWriters) {
  Road2 r(3);
  ASSERT_EQ(detsimres_setup(r.rec, r.curves, r.periods), 0);
  EXPECT_EQ(detsimres_write_mapping(r.rec), 0);
  EXPECT_EQ(detsimres_write_module_attributes(r.rec), 0);
  const attr_dict& d = r.rec.modules[0].series[kR2Spillage].descriptor.attributes;
  ASSERT_EQ(d.count, 3);
  EXPECT_EQ(attr_dict_key(d, 1), "Dim1:");
  EXPECT_EQ(attr_dict_value(d, 3), "Antall simulerte aar");
  EXPECT_EQ(r.rec.modules[1].series[kR2Spillage].descriptor.attributes.count, 3);  // untouched: Modelvariabel..Unit
  detsimres_close(kDetsimSlotSimt);
  const std::string out = h5py(
      "t = f['result_description/mapping/hydro_module_results'][()]\n"
      "print(' '.join('%d,%d,%d,%d' % (r['res_id'], r['map_id'], r['loc_hydro_module_id'], r['hydro_module_id'])"
      " for r in t))\n"
      "print(txt(f['hydro_module_results'].attrs['id_mapping']))\n"
      "print(txt(f['area_results'].attrs['time_series_info']))\n"
      "g = f['hydro_module_results/hydro_prod']\n"
      "print(txt(g.attrs['Modelvariabel']), '|', txt(g.attrs['Strelvik']), '|', txt(g.attrs['Unit']))\n");
  EXPECT_EQ(out,
            "1,1,1,201 2,2,2,202 3,3,3,203\n"
            "result_description/mapping/hydro_module_results\n"
            "result_description/time_series_info/area_results\n"
            "Detaljmodell: PN | PN i SI-valg | MW\n");
}

}  // namespace
}  // namespace vardolin::test
