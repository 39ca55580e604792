// Tests of the demo data-set generator: its random numbers against the
// published sequences, the description parser, every consistency rule
// refusing a description before any file is written, and the demo data set
// read back through the model's own readers (restriction file, area file,
// load periods, inflow-model, penalty and SDDP parameters, water values,
// control record, price series and price model, model.h5, the inflow
// series of historical.h5), and two runs giving the same bytes.
#include "generate.hpp"
#include "rng.hpp"
#include "spec.hpp"

#include "area/enmd/area_file.hpp"
#include "area/records/area_table.hpp"
#include "assembly/couplingfiles/coupling_files.hpp"
#include "assembly/startres/start_reservoir.hpp"
#include "config/control/control_record.hpp"
#include "config/environment/environment.hpp"
#include "config/parameters/sddp_parameters.hpp"
#include "config/penalty/penalty_file.hpp"
#include "h5/read/h5_read_file.hpp"
#include "hydro/input/hydro_input.hpp"
#include "hydro/links/series_links.hpp"
#include "inflow/parameters/inflow_parameters.hpp"
#include "price/model/price_model.hpp"
#include "price/periods/load_period_files.hpp"
#include "price/series/price_series.hpp"
#include "restrictions/constraints/constraints_file.hpp"
#include "restrictions/model/dyn_model.hpp"
#include "restrictions/constraints/reservoir_data.hpp"
#include "restrictions/startcost/start_cost_data.hpp"
#include "stage/head/head_limits.hpp"
#include "series/catalog/tidsserie.hpp"
#include "series/fetch/series_fetch.hpp"
#include "series/lookup/series_lookup.hpp"
#include "series/periods/prisavsnitt.hpp"
#include "series/fold/calendar_fold.hpp"
#include "series/reader/series_reader.hpp"
#include "series/week/week_values.hpp"
#include "util/calendar/calendar.hpp"
#include "util/files/files.hpp"
#include "util/text/fixed_text.hpp"

#include "support/h5dump_run.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

namespace vardolin::mkdata {
namespace {

std::string demo_text() {
  std::ifstream in(VARDOLIN_DEMO_SPEC, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Spec demo_spec() {
  Spec s;
  std::string error;
  EXPECT_EQ(parse_spec(demo_text(), s, error), 0) << error;
  return s;
}

// 64-bit FNV-1a of a file's bytes.
std::uint64_t checksum(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (char c; in.get(c);) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

// ----------------------------------------------------------- random numbers

TEST(MkdataRandom, PublishedSequences) {
  // SplitMix64 from seed 0 and xoshiro256** from the state 1, 2, 3, 4.
  SplitMix64 s(0);
  EXPECT_EQ(s.next(), 0xE220A8397B1DCDAFULL);
  EXPECT_EQ(s.next(), 0x6E789E6AA1B965F4ULL);
  Random r = Random::from_state({1, 2, 3, 4});
  const std::uint64_t expected[] = {11520ULL, 0ULL, 1509978240ULL, 1215971899390074240ULL};
  for (std::uint64_t e : expected) EXPECT_EQ(r.next(), e);
}

TEST(MkdataRandom, NormalDeviatesHaveUnitMomentsAndRepeat) {
  Random a(7), b(7);
  const int n = 20000;
  double sum = 0.0, sq = 0.0;
  for (int i = 0; i < n; ++i) {
    const double x = a.normal();
    ASSERT_EQ(x, b.normal());
    sum += x;
    sq += x * x;
  }
  // Standard errors of mean and variance are 0.007 and 0.01.
  EXPECT_NEAR(sum / n, 0.0, 0.03);
  EXPECT_NEAR(sq / n - (sum / n) * (sum / n), 1.0, 0.05);
}

// ----------------------------------------------------------------- parser

TEST(MkdataSpec, DemoDescriptionParses) {
  const Spec s = demo_spec();
  EXPECT_EQ(s.name, "DEMO");
  EXPECT_EQ(s.first_year, 1994);
  EXPECT_EQ(s.years, 12);
  ASSERT_EQ(s.periods.size(), 3U);
  EXPECT_EQ(s.periods[0].count(), 40);
  EXPECT_EQ(s.periods[1].count(), 80);
  EXPECT_EQ(s.periods[2].count(), 48);
  // NATT holds Monday hours 1 and 24 and Friday 23, not Saturday 1.
  EXPECT_TRUE(s.periods[0].hours[0]);
  EXPECT_TRUE(s.periods[0].hours[23]);
  EXPECT_TRUE(s.periods[0].hours[4 * 24 + 22]);
  EXPECT_FALSE(s.periods[0].hours[5 * 24]);
  ASSERT_EQ(s.modules.size(), 4U);
  EXPECT_EQ(s.modules[3].nr, 104);
  EXPECT_EQ(regulation_flag(s.modules[3]), 0);
  EXPECT_EQ(s.modules[0].to, "NEDREVATN");
  EXPECT_EQ(s.modules[0].gauge, "HOY");
  EXPECT_DOUBLE_EQ(s.modules[0].inflow, 260.0);
  ASSERT_EQ(s.pumps.size(), 1U);
  EXPECT_EQ(s.pumps[0].from, "NEDREVATN");
  ASSERT_EQ(s.sddp.size(), 4U);
  EXPECT_EQ(s.sddp[3].first, "HALDKUT");
  EXPECT_EQ(s.seed, 20261217U);
  // Energy to the sea of the top module: its own and the two below.
  EXPECT_NEAR(energy_to_sea(s, 0), 160.0 / 108.0 + 90.0 / 198.0 + 40.0 / 252.0, 1e-12);
}

// ';' and '#' start a comment at the start of a line or after a blank;
// inside an item ';' joins the day groups of a load period.
TEST(MkdataSpec, CommentsAndTheDayGroupsOfAPeriod) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> hours;  // of each period
  };
  const Case cases[] = {
      {"[periods] A=wd:8-20 B=wd:1-7,21-24;we:1-24\n", {65, 103}},
      {"[periods] A=wd:1-24;we:1-24 ; the whole week\n", {168}},
      {"[periods] A=all:1-24 # the whole week\n", {168}},
      {"; a line of comment\n[periods] A=all:1-12 B=all:13-24\n", {84, 84}},
      {"[periods] A=all:1-24 #B=all:1-24\n", {168}},
  };
  for (const Case& c : cases) {
    Spec s;
    std::string error;
    ASSERT_EQ(parse_spec(c.text, s, error), 0) << c.text << error;
    std::vector<std::int32_t> hours;
    for (const PeriodSpec& p : s.periods) hours.push_back(p.count());
    EXPECT_EQ(hours, c.hours) << c.text;
  }
}

TEST(MkdataSpec, FaultsNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"[system] name=DEMO\n[bogus]\n", "line 2: unknown section [bogus]"},
      {"[system] colour=red\n", "line 1: unknown key colour in [system]"},
      // The nearest key when one lies close and no other as close.
      {"[module M]\nvmx=10\n", "line 2: unknown key vmx in [module] (did you mean vmax?)"},
      {"[module M]\nqmx=10\n", "line 2: unknown key qmx in [module] (did you mean qmax?)"},
      {"[module M]\nmx=10\n", "line 2: unknown key mx in [module]"},
      {"[module M]\ncuopling=1,2,3\n", "line 2: unknown key cuopling in [module] (did you mean coupling?)"},
      {"[sddp] staiter=5\n", "line 1: unknown key staiter in [sddp] (did you mean STAITER?)"},
      {"[run] optoins=-nohead\n", "line 1: unknown key optoins in [run] (did you mean options?)"},
      // An unknown section is named as such, with or without a name.
      {"[modul HOGVATN]\n", "line 1: unknown section [modul] (did you mean [module]?)"},
      {"[bogus X]\n", "line 1: unknown section [bogus]"},
      {"[system]\n years=twelve\n", "line 2: the value of years is not an integer: twelve"},
      {"[module M]\nvmax=1x\n", "line 2: the value of vmax is not a number: 1x"},
      {"[periods] A=wd:1-6,5-8\n", "line 1: period A names hour 5 of day 1 twice"},
      {"[periods] A=xx:1-6\n", "line 1: period A: days are wd, we or all, not xx"},
      {"[module]\n", "line 1: section [module] needs name"},
      {"nr=1\n", "line 1: key=value before the first section"},
      {"[prices] zero=15-17\n", "line 1: zero needs period:weeks, not 15-17"},
      {"[prices] zero=NATT:0-3\n", "line 1: zero: weeks 0-3 are not within 1-52"},
      {"[prices] zero=NATT:50-53\n", "line 1: zero: weeks 50-53 are not within 1-52"},
  };
  for (const Case& c : cases) {
    Spec s;
    std::string error;
    EXPECT_EQ(parse_spec(c.text, s, error), 1) << c.text;
    EXPECT_EQ(error, c.message);
  }
}

// A description breaking each rule is refused with the rule's message and
// leaves no file and no folder.
TEST(MkdataSpec, BrokenRulesAreRefusedBeforeAnyFile) {
  struct Case {
    const char* message;
    std::function<void(Spec&)> change;
  };
  const Case cases[] = {
      {"rule 1 (watercourse name)", [](Spec& s) { s.name = "demo"; }},
      {"rule 2 (module counts and order)", [](Spec& s) { s.modules[2].to = "HOGVATN"; }},
      {"rule 2 (module counts and order)", [](Spec& s) { s.pumps[0].from = "NOWHERE"; }},
      {"rule 3 (module numbers)", [](Spec& s) { s.modules[1].nr = 101; }},
      {"rule 3 (module numbers)", [](Spec& s) { s.modules[1].name = "SLUSEVATN"; }},
      {"rule 4 (series): the inflow series MIDT of module NEDREVATN is missing from the archive",
       [](Spec& s) { s.modules[2].gauge = "MIDT"; }},
      {"rule 5 (years): the run weeks must lie in 1-156", [](Spec& s) { s.run.end = 157; }},
      {"rule 5 (years): the run weeks must lie in 1-52", [](Spec& s) { s.period = 1; }},
      {"rule 5 (years): the data period must be", [](Spec& s) { s.period = 0; }},
      {"rule 6 (load periods): the periods hold 160 hours, not 168",
       [](Spec& s) { s.periods[2].hours[167] = s.periods[2].hours[166] = false, s.periods[2].hours[165] = false,
                     s.periods[2].hours[164] = s.periods[2].hours[163] = s.periods[2].hours[162] = false,
                     s.periods[2].hours[161] = s.periods[2].hours[160] = false; }},
      {"rule 6 (load periods)", [](Spec& s) { s.prices.factors.pop_back(); }},
      {"rule 7 (price model)", [](Spec& s) { s.years = 3; s.nrstkom = {1, 1}; }},
      {"rule 8 (water values)", [](Spec& s) { s.watervalues.levels.pop_back(); }},
      {"rule 8 (water values)", [](Spec& s) { s.watervalues.points = 52; }},
      {"rule 9 (noise): 16 noise alternatives exceed the 12 years", [](Spec& s) { s.nrstkom = {4, 4}; }},
      {"rule 9 (noise)", [](Spec& s) { s.nprbruk = 3, s.nrstkom = {2, 2, 2}; }},
      {"rule 10 (state reservoirs)", [](Spec& s) { s.modules[3].reg = 1; }},
      {"rule 11 (discharge limit)", [](Spec& s) { s.modules[0].qmax = 0.0; }},
      {"rule 13 (first PQ point)", [](Spec& s) { s.modules[0].pmax = 0.0; }},
  };
  test::TempDir dir;
  const std::string out = dir.file("set");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Spec s = demo_spec();
    c.change(s);
    std::string error;
    EXPECT_EQ(generate_from(s, out, error), 1);
    EXPECT_EQ(error.rfind(c.message, 0), 0U) << error;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // Rule 14: a folder with the outputs of an earlier run.
  std::filesystem::create_directory(out);
  std::ofstream(out + "/KUTT.SDDP") << "x";
  std::string error;
  EXPECT_EQ(generate_from(demo_spec(), out, error), 1);
  EXPECT_EQ(error.rfind("rule 14 (stale outputs)", 0), 0U) << error;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 1);
}

// The program: exit status 1 for a refused description (no folder made), 2
// for a wrong command line, 0 and the usage on standard output when it is
// asked for (the data set itself is tested in process).
TEST(MkdataProgram, ExitStatusesAndTheFolder) {
  test::TempDir dir;
  const std::string broken = dir.file("broken.spec");
  std::string text = demo_text();
  text.replace(text.find("inflow=LAV:180"), 14, "inflow=MIDT:180");
  std::ofstream(broken) << text;
  struct Case {
    std::vector<std::string> args;
    int exit;
    bool folder;
    bool usage;  // the usage on standard output
  };
  const Case cases[] = {
      {{broken, dir.file("a")}, 1, false, false},
      {{VARDOLIN_DEMO_SPEC}, 2, false, false},
      {{}, 2, false, false},
      {{"--help"}, 0, false, true},
      {{"-h"}, 0, false, true},
      {{"-help"}, 0, false, true},
      {{"--help", dir.file("b")}, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("no arguments") : c.args[0]);
    std::vector<std::string> words{VARDOLIN_MKDATA_PROGRAM};
    words.insert(words.end(), c.args.begin(), c.args.end());
    int exit = -9;
    const std::string out = test::run_program(words, &exit);
    EXPECT_EQ(exit, c.exit) << out;
    EXPECT_EQ(out.rfind("usage: vardolin-mkdata <description> <folder>\n", 0) == 0, c.usage) << out;
    if (c.args.size() == 2) {
      EXPECT_EQ(std::filesystem::exists(c.args[1]), c.folder) << c.args[1];
    }
  }
}

// The front page's own data set: the description it copies, made into a
// folder, runs with the options its MANIFEST.txt gives, and the MANIFEST
// line the page quotes is the one the generator writes.
TEST(MkdataProgram, FrontPageRunsItsOwnDataSetAsTheManifestSays) {
  const std::filesystem::path root = std::filesystem::path(VARDOLIN_DEMO_SPEC).parent_path().parent_path();
  std::ifstream readme(root / "README.md");
  ASSERT_TRUE(readme.good());
  std::string spec;
  std::string run_options;
  std::string quoted;
  bool run_line = false;
  auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("    cp demo/", 0) == 0) spec = line.substr(7, line.find(' ', 7) - 7);
    const std::size_t q = line.find("MANIFEST.txt        # \"");
    if (q != std::string::npos) {
      const std::size_t from = line.find('"', q) + 1;
      quoted = line.substr(from, line.rfind('"') - from);
    }
    const std::size_t program = line.find("bin/vardolin ");
    if (line.rfind("    cd my-run && ", 0) == 0 && program != std::string::npos) {
      run_line = true;
      const std::size_t from = program + std::string("bin/vardolin").size();
      run_options = trim(line.substr(from, line.find('<', from) - from));
    }
  }
  ASSERT_FALSE(spec.empty()) << "no cp line of a description";
  ASSERT_TRUE(run_line) << "no run line";
  test::TempDir dir;
  int exit = -9;
  const std::string out =
      test::run_program({VARDOLIN_MKDATA_PROGRAM, (root / spec).string(), dir.file("my-run")}, &exit);
  ASSERT_EQ(exit, 0) << out;
  std::ifstream manifest(dir.file("my-run/MANIFEST.txt"));
  std::string manifest_run;
  for (std::string line; std::getline(manifest, line);)
    if (line.rfind(" Run: ", 0) == 0) manifest_run = line;
  ASSERT_FALSE(manifest_run.empty());
  const std::size_t from = manifest_run.find("vardolin") + std::string("vardolin").size();
  EXPECT_EQ(run_options, trim(manifest_run.substr(from, manifest_run.find('<', from) - from))) << manifest_run;
  EXPECT_EQ(quoted, manifest_run);
}

// ------------------------------------------------------------ the data set

// The demo data set generated once into a folder of its own; the process
// works in it while the readers run.
class DemoSet : public ::testing::Test {
 protected:
  DemoSet() : dir_(true) {
    reset_files();
    reset_calendar();
    spec_ = demo_spec();
    std::string error;
    EXPECT_EQ(generate_from(spec_, ".", error, &files_), 0) << error;
  }
  ~DemoSet() override {
    reset_files();
    reset_calendar();
  }
  test::TempDir dir_;
  Spec spec_;
  std::vector<std::string> files_;
};

TEST_F(DemoSet, RestrictionFileReadsBack) {
  Standardfilnavn.model = "model.h5";
  Vassdragsmodell model;
  model.PQKurvesett.DekkesTilUke = 1300;
  std::vector<std::int32_t> numbers(4);
  std::vector<std::string> names(4), names2(4), pumps(1);
  std::vector<float> r1(4), vol(4), r3(4), r4(4), energy(4), r6(4);
  const DynModellister lists{numbers, names, names2, r1, vol, r3, r4, energy, r6, pumps};
  std::int32_t nmod = 4, npump = 1, nuker = 0;
  bool eflagg = true;
  const int unit = FREE_UNIT();
  ASSERT_EQ(LesDynModell(1, 0, "DEMO", unit, nmod, npump, nuker, model, lists, eflagg), 0);
  // The three years of the data period and one more.
  EXPECT_EQ(nuker, 208);
  EXPECT_FALSE(eflagg);
  // qmax: the static discharge cap each module carries (0 would forbid
  // every discharge of the week).
  struct Row {
    std::int32_t nr;
    const char* name;
    float vmax, e, qmax;
    std::int32_t to, reg;
  };
  const Row rows[] = {{101, "HOGVATN", 420.0F, 160.0F / 108.0F, 30.0F, 3, 1},
                      {102, "SIDEVATN", 110.0F, 40.0F / 54.0F, 15.0F, 3, 1},
                      {103, "NEDREVATN", 60.0F, 90.0F / 198.0F, 55.0F, 4, 1},
                      {104, "ELVEKRAFT", 1.5F, 40.0F / 252.0F, 70.0F, 0, 0}};
  for (int m = 1; m <= 4; ++m) {
    SCOPED_TRACE(m);
    const Row& r = rows[m - 1];
    EXPECT_EQ(numbers[static_cast<std::size_t>(m - 1)], r.nr);
    EXPECT_EQ(names[static_cast<std::size_t>(m - 1)], r.name);
    EXPECT_EQ(vol[static_cast<std::size_t>(m - 1)], r.vmax);
    ASSERT_TRUE(model.Grenseverdi.has_storage());
    EXPECT_EQ(model.Grenseverdi(m), r.qmax);
    EXPECT_FLOAT_EQ(energy[static_cast<std::size_t>(m - 1)], r.e);
    EXPECT_EQ(model.Avlopsmodul(m, 1), r.to);
    EXPECT_EQ(model.Avlopsmodul(m, 2), 0);
    EXPECT_EQ(model.Avlopsmodul(m, 3), r.to);
    EXPECT_EQ(model.Reguleringsflagg(m), r.reg);
    // The curves of model.h5 came in with it: a three-point reservoir curve
    // and the one-point station curve (Pmax, Qmax).
    EXPECT_EQ(model.Magasinkurvesett.Magasinkurver[static_cast<std::size_t>(m - 1)].nPkt, 3);
  }
  EXPECT_NEAR(model.Reguleringsgrad(1), 420.0 / 260.0, 1e-6);
  EXPECT_EQ(pumps[0], "P1");
  EXPECT_EQ(model.Pumpedata.PumpeModuler(1, 1), 1);
  EXPECT_EQ(model.Pumpedata.PumpeModuler(2, 1), 1);
  EXPECT_EQ(model.Pumpedata.PumpeModuler(3, 1), 3);
  EXPECT_EQ(model.Pumpedata.PumpeKapasitet(3, 1), 85.0F);
  ASSERT_EQ(model.PQKurvesett.AntKurver, 4);
  EXPECT_EQ(model.PQKurvesett.kurve(1).MW(1), 160.0F);
  EXPECT_EQ(model.PQKurvesett.kurve(1).M3s(1), 30.0F);
  // Week values: slots 1, 3, 4 and 5 of every module, weeks 53 to 208.
  ASSERT_EQ(LastDynVindu(unit, 4, 1, 208, 53, 208, true, model.DynRestriksjon), 0);
  std::array<std::vector<float>, 8> slots;
  for (auto& v : slots) v.assign(4, -9.0F);
  std::vector<float> stop_over(1), stop_under(1);
  for (std::int32_t week : {53, 104, 157, 208}) {
    HentAlleUkeRestriksjoner(4, 1, week, {slots[0], slots[1], slots[2], slots[3], slots[4], slots[5], slots[6], slots[7]},
                             {stop_over, stop_under}, model.DynRestriksjon);
    for (int m = 0; m < 4; ++m) {
      const ModuleSpec& s = spec_.modules[static_cast<std::size_t>(m)];
      const float expected[8] = {static_cast<float>(s.vmax), 0.0F, 40.0F, static_cast<float>(energy_to_sea(spec_, m)),
                                 static_cast<float>(s.qmax), 0.0F, 0.0F, 0.0F};
      for (int k = 0; k < 8; ++k) EXPECT_EQ(slots[static_cast<std::size_t>(k)][static_cast<std::size_t>(m)], expected[k]);
    }
    EXPECT_EQ(stop_over[0], 1.0e6F);
    EXPECT_EQ(stop_under[0], -1.0F);
  }
}

TEST_F(DemoSet, ControlRecordLoadPeriodsAndAreaFileReadBack) {
  Styrefilpost p;
  ASSERT_EQ(LesStyrefilpost(p, 0), 0);
  EXPECT_EQ(p.NMOD, 4);
  EXPECT_EQ(p.NPUMP, 1);
  EXPECT_EQ(p.DynForskyvning, 208);
  EXPECT_EQ(p.AntSimAar, 0);
  EXPECT_EQ(std::string(trimmed(p.EnmagFil)), "DEMO.ENMD");
  EXPECT_EQ(std::string(trimmed(p.Vassdragsnavn)), "DEMO");
  EXPECT_EQ(p.Rente, 4.0F);
  EXPECT_EQ(p.ForsteSimAar, 0);
  EXPECT_EQ(p.KalenderAar, 1994);

  Prisavsnitt def;
  ASSERT_EQ(LesPrisavsnitt(def), 0);
  ASSERT_EQ(def.NPENM, 3);
  EXPECT_EQ(def.NTIMEN(1), 40);
  EXPECT_EQ(def.NTIMEN(2), 80);
  EXPECT_EQ(def.NTIMEN(3), 48);
  // (hour, weekday) -> period: night, day, night again, weekend.
  const std::int32_t map[][3] = {{1, 1, 1}, {6, 1, 1}, {7, 1, 2}, {22, 5, 2}, {23, 5, 1}, {1, 6, 3}, {24, 7, 3}};
  for (const auto& m : map) EXPECT_EQ(def.TIMDOGN(m[0], m[1]), m[2]) << m[0] << "/" << m[1];

  Omraadedata data;
  testing::internal::CaptureStdout();
  ASSERT_EQ(InitOmraader(1, data), 0);
  std::string name = "DEMO";
  const int status = LesEnmd(name, "", data);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0) << out;
  const Omraade& a = data.omraade(1);
  EXPECT_EQ(a.Navn, "DEMO");
  EXPECT_EQ(a.Formatkode, 9);
  EXPECT_EQ(a.Startaar, 1994);
  EXPECT_EQ(a.Prisserienavn, "DEMO.pri");
  EXPECT_EQ(a.AntallLastperioder, 3);
  EXPECT_EQ(a.Aar, 3);
  EXPECT_EQ(a.Uker, 156);
  EXPECT_EQ(data.VannverdiStartuke, 1);
  EXPECT_EQ(data.VannverdiSluttuke, 156);
  // Block 8: stored energy of full reservoirs (volume times energy to the
  // sea, summed) and the station power.
  double gwh = 0.0;
  for (int m = 0; m < 4; ++m) gwh += spec_.modules[static_cast<std::size_t>(m)].vmax * energy_to_sea(spec_, m);
  EXPECT_NEAR(a.Magasin->Magasinstorrelse, gwh, 1e-4 * gwh);
  EXPECT_FLOAT_EQ(a.Magasin->Stasjonsstorrelse, 330.0F);
  // The one market object: the spot market on the price series.
  ASSERT_EQ(a.Objekter.Antall, 1);
  const Markedsobjekt& spot = a.Objekter.objekt(1);
  EXPECT_EQ(spot.KATNR, 6);
  EXPECT_EQ(spot.Navn, "SPOT");
  EXPECT_EQ(spot.Prisrekkenavn, "DEMO.pri");
  EXPECT_FLOAT_EQ(spot.Parametre[0], 1.0F);
  ASSERT_EQ(spot.Uketabell->Antall, 1);
  EXPECT_EQ(spot.Uketabell->Sluttuker[0], 156);
  EXPECT_FLOAT_EQ(spot.Uketabell->Verdier[0], -3000.0F);
  ASSERT_EQ(spot.Mengde->Antall, 1);
  EXPECT_FLOAT_EQ(spot.Mengde->Verdier[0], -3000.0F);
  // The load periods of the area file are those of PRISAVSNITT.DATA.
  ASSERT_EQ(data.Definisjon->NPENM, 3);
  EXPECT_EQ(data.Definisjon->TIMDOGN(23, 5), 1);
}

TEST_F(DemoSet, ParameterFilesAndWaterValuesReadBack) {
  PArray<std::int32_t, 1> nrstkom, slutt, nullsesong;
  nrstkom.allocate_bounds({1}, {3});
  slutt.allocate_bounds({0}, {52});
  nullsesong.allocate_bounds({1}, {52});
  std::int32_t nprbruk = 0, nsesong = 0;
  Simuleringslinje sim{};
  int open_status = -1;
  testing::internal::CaptureStdout();
  ASSERT_EQ(LesTilsigsparametre("orvandel.CPAR", "Std_orvandel.CPAR", 2, nprbruk, nrstkom, slutt, nsesong, nullsesong,
                                sim, open_status),
            0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(open_status, 0);
  EXPECT_EQ(nprbruk, 2);
  EXPECT_EQ(nrstkom(1), 2);
  EXPECT_EQ(nrstkom(2), 2);
  EXPECT_EQ(nsesong, 1);
  EXPECT_EQ(slutt(0), 1);
  EXPECT_EQ(slutt(1), 52);
  EXPECT_EQ(sim, (Simuleringslinje{0, 0, 1, -1}));
  EXPECT_FALSE(std::filesystem::exists("Std_orvandel.CPAR"));

  // Penalties: the four volume penalties of every module, energy flag off.
  std::vector<Ukestraff> weeks(52);
  for (Ukestraff& w : weeks)
    for (Straffliste& l : w.straff) l.allocate(4);
  const std::vector<std::int32_t> numbers{101, 102, 103, 104};
  int status = -1;
  testing::internal::CaptureStdout();
  LesStraffCPAR(weeks, 1, 52, 4, 0, PArray<float, 4>(), 0, 0, 0, numbers, true, status);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0) << out;
  const std::pair<Straffart, float> kinds[] = {{Straffart::CFLOMFRAM, 0.5F}, {Straffart::CFLOMBAK, 0.5F},
                                               {Straffart::CFORBFRAM, 0.2F}, {Straffart::CFORBBAK, 0.2F}};
  for (const auto& [kind, value] : kinds)
    for (int w : {0, 51})
      for (int m = 1; m <= 4; ++m) {
        EXPECT_EQ(weeks[static_cast<std::size_t>(w)][kind](m).verdi, value);
        EXPECT_EQ(weeks[static_cast<std::size_t>(w)][kind](m).energi, 0);
      }

  // Water values: v(i, s) = (0.55 + 0.9 (i - 1) / 20) x level(s), weeks 1
  // to 208 (the data period and one year more).
  const float levels[] = {20.0F, 26.0F, 32.0F, 42.0F};
  for (std::int32_t week : {1, 69, 104, 157, 208}) {
    PArray<float, 2> table;
    table.allocate_extents({51, 4});
    std::int32_t points = 0;
    testing::internal::CaptureStdout();
    const int st = LesVannverdifil(51, 4, week, 0, 1, points, 1.0F, table);
    const std::string msg = testing::internal::GetCapturedStdout();
    ASSERT_EQ(st, 0) << msg;
    EXPECT_EQ(points, 21);
    for (int s = 1; s <= 4; ++s)
      for (int i : {1, 11, 21})
        EXPECT_FLOAT_EQ(table(i, s), static_cast<float>((0.55 + 0.9 * (i - 1) / 20.0) * levels[s - 1])) << i << "/" << s;
  }
}

TEST_F(DemoSet, ModelFileReadsBackThroughTheHydroInputSet) {
  Standardfilnavn.model = "model.h5";
  Standardfilnavn.historical = "historical.h5";
  Hydroinndata set;
  HydroTilsigsvariable inflows;
  std::int32_t first = 0, years = 0, fw = 0, lw = 0;
  const std::vector<std::string> watercourses{"DEMO"};
  const std::vector<float> storage(4, 5.0F);
  testing::internal::CaptureStdout();
  const int status = LesHydroData(set, false, first, years, fw, lw, watercourses, inflows, storage);
  const std::string out = testing::internal::GetCapturedStdout();
  h5r_close_file("model.h5");
  h5r_close_file("historical.h5");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(set.AntModulerTotalt, 4);
  EXPECT_EQ(first, 1994);
  EXPECT_EQ(years, 12);
  // Regulated inflow: the module's gauge, scaled by volume / gauge volume.
  const std::pair<const char*, double> links[] = {{"HOY", 260.0 / 350.0}, {"HOY", 90.0 / 350.0},
                                                  {"LAV", 180.0 / 300.0}, {"LAV", 120.0 / 300.0}};
  for (int m = 1; m <= 4; ++m) {
    const SerieRef& r = set.kobling(m).slot(kSlotRegulert);
    EXPECT_EQ(std::string(trimmed(r.Navn)), links[m - 1].first);
    EXPECT_NEAR(r.Skala, links[m - 1].second, 1e-6);
    EXPECT_DOUBLE_EQ(set.kobling(m).slot(kSlotUregulert).Skala, 0.0);
  }
}

TEST_F(DemoSet, InflowSeriesReadBackAsDailyAmountsConstantWithinTheWeek) {
  const Content c = synthesise(spec_);
  const std::pair<const char*, double> gauges[] = {{"HOY", 350.0}, {"LAV", 300.0}};
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(gauges[g].first);
    Tidsserie s;
    ASSERT_EQ(LesSerieObjekt("historical.h5", "historical_series", gauges[g].first, s), 0);
    EXPECT_EQ(s.TypeFunk, 124);
    EXPECT_EQ(s.AkkType, 1);
    EXPECT_EQ(s.TimeStep, 24);
    EXPECT_EQ(std::tie(s.StartAar, s.StartMnd, s.StartDag), std::make_tuple(1994, 1, 1));
    // 1994-2005: three leap years.
    ASSERT_EQ(s.NSteg, 9 * 365 + 3 * 366);
    std::size_t day = 0;
    double total = 0.0;
    // The weeks count the days of the year without 29 February (day 59 of
    // a leap year, which the series layer drops from inflow series): in a
    // leap year week 9 begins on 1 March rather than on 29 February.
    for (int y = 0; y < 12; ++y) {
      const bool leap = (1994 + y) % 4 == 0;
      const int days = leap ? 366 : 365;
      for (int w = 0; w < 51; ++w) {
        const double week = c.gauge_weeks[g][static_cast<std::size_t>(y * 52 + w)];
        for (int d = 0; d < 7; ++d) {
          const int k = 7 * w + d;
          const int at = leap && k >= 59 ? k + 1 : k;
          EXPECT_NEAR(s.Val[day + static_cast<std::size_t>(at)], week / 7.0, 1e-9 * week) << y << "/" << w;
        }
      }
      if (leap) {
        // 29 February, dropped when read, carries 28 February's amount.
        EXPECT_EQ(s.Val[day + 59], s.Val[day + 58]);
      }
      // Week 52 as the model folds the year into 364 days: the same amount
      // on each of its seven days, the week's volume in all (read per load
      // period, an uneven week would move inflow between the periods).
      Tidsserie year;
      year.TypeFunk = 124;
      year.AkkType = 1;
      year.NSteg = days;
      year.StartAar = 1994 + y;
      year.StartMnd = 1;
      year.StartDag = 1;
      year.Val.assign(s.Val.begin() + static_cast<std::ptrdiff_t>(day),
                      s.Val.begin() + static_cast<std::ptrdiff_t>(day) + days);
      JusterKalender(year, kKodeKalender, 52, 0, 0);
      const double week52 = c.gauge_weeks[g][static_cast<std::size_t>(y * 52 + 51)];
      for (int d = 0; d < 7; ++d)
        EXPECT_NEAR(year.Val[static_cast<std::size_t>(357 + d)], week52 / 7.0, 1e-9 * week52) << 1994 + y << ' ' << d;
      for (int d = 0; d < 364; ++d) total += year.Val[static_cast<std::size_t>(d)];
      day += static_cast<std::size_t>(days);
    }
    // Twelve lognormal year factors of spread 0.2 keep the mean year within
    // a quarter of the gauge's volume.
    EXPECT_NEAR(total / 12.0, gauges[g].second, 0.25 * gauges[g].second);
  }
}

TEST_F(DemoSet, TwoRunsGiveTheSameBytes) {
  const std::vector<std::string> expected{
      "model.h5",      "historical.h5",   "PRISAVSNITT.DATA", "DYNMODELL.SIMT", "STYREFIL-PB027.YRK",
      "DEMO.ENMD",     "VVERD_000.KIRO",  "DEMO.pri",         "DEMO.PRISMOD",   "vardolin.CPAR",
      "orvandel.CPAR", "straff.CPAR",     "answers.txt",      "MANIFEST.txt"};
  EXPECT_EQ(files_, expected);
  std::string error;
  std::vector<std::string> again;
  ASSERT_EQ(generate_from(spec_, "second", error, &again), 0) << error;
  ASSERT_EQ(again, files_);
  for (const std::string& f : files_) {
    SCOPED_TRACE(f);
    EXPECT_GT(std::filesystem::file_size(f), 0U);
    EXPECT_EQ(checksum(f), checksum("second/" + f));
  }
  // Another seed changes the series, nothing else of the structure.
  Spec other = spec_;
  other.seed = 1;
  ASSERT_EQ(generate_from(other, "third", error), 0) << error;
  EXPECT_NE(checksum("historical.h5"), checksum("third/historical.h5"));
  EXPECT_EQ(checksum("DYNMODELL.SIMT"), checksum("third/DYNMODELL.SIMT"));
}

TEST_F(DemoSet, PriceSeriesAndPriceModelReadBack) {
  const Content c = synthesise(spec_);
  PrisRekke series;
  testing::internal::CaptureStdout();
  const int status = LesPrisdata(156, 12, "DEMO.pri", series);
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(series.NSIM, 12);
  EXPECT_EQ(series.NPENM, 3);
  EXPECT_EQ(series.NSCEN, 1);
  EXPECT_EQ(series.JSTART, 1);
  EXPECT_EQ(series.JSLUTT, 156);
  EXPECT_EQ(series.STARTAAR, 1994);
  EXPECT_EQ(series.hist(12), 2005);
  // Prices as the file's seven significant digits give them; a series'
  // second and third years are the first years of the series after it (the
  // last wrapping to the first).
  for (std::int32_t y : {1, 7, 12})
    for (std::int32_t w : {1, 26, 52, 53, 104, 105, 156})
      for (std::int32_t k = 1; k <= 3; ++k) {
        const double put = c.prices[static_cast<std::size_t>(((y - 1) * 156 + w - 1) * 3 + k - 1)];
        EXPECT_NEAR(series.Val(k, w, 1, y), put, 1e-5 * put) << y << "/" << w << "/" << k;
        const std::int32_t later = (y - 1 + (w - 1) / 52) % 12 + 1;
        EXPECT_EQ(series.Val(k, w, 1, y), series.Val(k, (w - 1) % 52 + 1, 1, later)) << y << "/" << w << "/" << k;
      }
  // The price model: its head agrees with the series, then every week's
  // four points and transition rows.
  Prismodell model;
  testing::internal::CaptureStdout();
  int st = LesPrismodellHode("DEMO.pri", model, true);
  if (st == 0) st = KontrollerPrismodell(1, 156, 3, "DEMO.pri", model, series);
  if (st == 0) st = LesPrismodell(model, false);
  out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(st, 0) << out;
  EXPECT_EQ(model.NPUNKT, 4);
  EXPECT_EQ(model.NSCENTOT, 12);
  EXPECT_EQ(model.STARTAAR, 1994);
  for (std::int32_t w : {1, 24, 52, 53, 156}) {
    for (std::int32_t l = 1; l <= 4; ++l) {
      const double put = c.points[static_cast<std::size_t>((w - 1) * 4 + l - 1)];
      EXPECT_NEAR(model.Punktpris(l, w), put, 0.5e-5) << w << "/" << l;
      double row = 0.0;
      for (std::int32_t m = 1; m <= 4; ++m) row += model.Overgang(l, m, w);
      EXPECT_NEAR(row, 1.0, 4e-5) << w << "/" << l;
    }
    // Points rise from the cheapest year to the dearest.
    EXPECT_LT(model.Punktpris(1, w), model.Punktpris(2, w));
    EXPECT_LT(model.Punktpris(3, w), model.Punktpris(4, w));
  }
}

TEST_F(DemoSet, SddpParametersReadBack) {
  reset_sddp_parameters();
  float str_magbr = 0.0F;
  std::int32_t start = 0, end = 0;
  testing::internal::CaptureStdout();
  LesStyredata(1000.0F, str_magbr, start, end, true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(std::filesystem::exists("Std_vardolin.CPAR")) << out;
  EXPECT_EQ(SDDPParametre.STAITER, 8);
  EXPECT_EQ(SDDPParametre.MINITER, 3);
  EXPECT_EQ(SDDPParametre.FKONV, 3.0F);
  EXPECT_EQ(SDDPParametre.HALDKUT, 200);
  EXPECT_EQ(SDDPParametre.STAITER1, 50);
  EXPECT_EQ(str_magbr, 5.0F);
  reset_sddp_parameters();
}

// ------------------------------------------------- given weeks and prices

// A description with given weekly inflows and prices, a given price model,
// flat reservoir levels and the SDDP switches, as the reference runs write
// them.
const char* const kGivenText =
    "[system] name=GIVEN first_year=2001 years=4 rente=0\n"
    "[periods] DAG=all:9-20 NATT=all:1-8,21-24\n"
    "[gauge G1] weekly=5,60,0.5\n"
    "[module R1] nr=101 vmax=100 qmax=50 pmax=50 inflow=G1:0 levels=1,1,1\n"
    "[module R2] nr=102 vmax=10 qmax=20 pmax=5 inflow=G1:231.5 levels=0.9,1,1.2\n"
    "[prices] nppkt=2 factors=1.25,0.75 weekly=40,20 points=25,25,25,25,10,20,30,45\n"
    "  transitions=0.25,0.25,0.25,0.25,0.25,0.25,0.25,0.25,0.25,0.25,0.25,0.25,0.1,0.2,0.3,0.4\n"
    "[watervalues] points=3 constant=25\n"
    "[sddp] STAITER=30 FKONV=1e-10 MAGBAL=0 PRISSCENSTRATEGI=1 SUPRESS_SEQ_RES=0\n"
    "[inflowmodel] nprbruk=1 nrstkom=2\n"
    "[run] start=1 end=4 fill=50\n";

TEST(MkdataGiven, WeeksPricesAndPriceModelAsGiven) {
  Spec spec;
  std::string error;
  ASSERT_EQ(parse_spec(kGivenText, spec, error), 0) << error;
  // The yearly volume of a gauge of given weeks: its first 52 weeks.
  EXPECT_DOUBLE_EQ(spec.gauges[0].annual, 18 * 5.0 + 17 * 60.0 + 17 * 0.5);
  EXPECT_EQ(spec.modules[0].levels, (std::array<double, 3>{1.0, 1.0, 1.0}));
  const Content c = synthesise(spec);
  // The lists run on over the weeks of both years.
  for (std::size_t i : {0U, 1U, 2U, 3U, 51U, 52U, 53U, 103U})
    EXPECT_DOUBLE_EQ(c.gauge_weeks[0][i], (std::vector<double>{5.0, 60.0, 0.5})[i % 3]) << i;
  for (std::size_t i : {0U, 1U, 52U, 103U}) {
    const double week = i % 2 == 0 ? 40.0 : 20.0;
    EXPECT_DOUBLE_EQ(c.prices[i * 2], week * 1.25) << i;
    EXPECT_DOUBLE_EQ(c.prices[i * 2 + 1], week * 0.75) << i;
  }
  // Week 1 takes the first block of points, every later week the last one;
  // every week the given transitions.
  ASSERT_EQ(c.P, 4);
  for (int l = 0; l < 4; ++l) {
    EXPECT_DOUBLE_EQ(c.points[static_cast<std::size_t>(l)], 25.0);
    for (std::size_t w : {1U, 30U, 52U})
      EXPECT_DOUBLE_EQ(c.points[w * 4 + static_cast<std::size_t>(l)], 10.0 * (l + 1) + (l == 3 ? 5.0 : 0.0));
  }
  for (std::size_t w : {0U, 51U}) {
    EXPECT_DOUBLE_EQ(c.transitions[w * 16 + 0], 0.25);
    EXPECT_DOUBLE_EQ(c.transitions[w * 16 + 15], 0.4);
    EXPECT_DOUBLE_EQ(c.transitions[w * 16 + 13], 0.2);
  }
  // The demo's own description draws what it does not give.
  const Content demo = synthesise(demo_spec());
  EXPECT_NE(demo.gauge_weeks[0][0], demo.gauge_weeks[0][52]);
}

// zero=NATT:weeks: the night's price is 0 in those weeks of every year, the
// day keeps its price and the price model its points.
TEST(MkdataGiven, ZeroWeeksOfOneLoadPeriod) {
  Spec spec;
  std::string error;
  ASSERT_EQ(parse_spec(std::string(kGivenText) + "[prices] zero=NATT:2,4-5\n", spec, error), 0) << error;
  const Content given = synthesise(spec);
  Spec plain;
  ASSERT_EQ(parse_spec(kGivenText, plain, error), 0) << error;
  const Content c = synthesise(plain);
  ASSERT_EQ(given.prices.size(), c.prices.size());
  for (std::size_t i = 0; i < c.prices.size() / 2; ++i) {
    const std::size_t week = i % 52 + 1;  // series after series, 52 weeks each
    const bool zero = week == 2 || week == 4 || week == 5;
    EXPECT_DOUBLE_EQ(given.prices[i * 2], c.prices[i * 2]) << i;
    EXPECT_DOUBLE_EQ(given.prices[i * 2 + 1], zero ? 0.0 : c.prices[i * 2 + 1]) << i;
    ASSERT_GT(c.prices[i * 2 + 1], 0.0);
  }
  EXPECT_EQ(given.points, c.points);
}

TEST(MkdataGiven, FilesReadBackThroughTheModelsReaders) {
  test::TempDir dir(true);
  reset_files();
  reset_calendar();
  Spec spec;
  std::string error;
  ASSERT_EQ(parse_spec(kGivenText, spec, error), 0) << error;
  ASSERT_EQ(generate_from(spec, ".", error), 0) << error;
  // The inflow series: each week's volume spread over its seven days; the
  // last week's days also carry 31 December's share, which stays empty.
  Tidsserie series;
  ASSERT_EQ(LesSerieObjekt("historical.h5", "historical_series", "G1", series), 0);
  for (int w : {0, 1, 2, 51}) {
    const double week = (std::vector<double>{5.0, 60.0, 0.5})[static_cast<std::size_t>(w % 3)];
    const double daily = w == 51 ? week / 7.0 * 8.0 / 7.0 : week / 7.0;
    for (int d = 0; d < 7; ++d) EXPECT_NEAR(series.Val[static_cast<std::size_t>(7 * w + d)], daily, 1e-9) << w;
  }
  EXPECT_EQ(series.Val[364], 0.0);
  // The price model as given.
  PrisRekke prices;
  testing::internal::CaptureStdout();
  int st = LesPrisdata(4, 4, "GIVEN.pri", prices);
  Prismodell model;
  if (st == 0) st = LesPrismodellHode("GIVEN.pri", model, true);
  if (st == 0) st = LesPrismodell(model, false);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(st, 0) << out;
  EXPECT_NEAR(prices.Val(1, 2, 1, 1), 25.0, 1e-5);
  EXPECT_NEAR(prices.Val(2, 1, 1, 2), 30.0, 1e-5);
  ASSERT_EQ(model.NPUNKT, 4);
  EXPECT_NEAR(model.Punktpris(4, 1), 25.0, 1e-5);
  EXPECT_NEAR(model.Punktpris(4, 2), 45.0, 1e-5);
  EXPECT_NEAR(model.Punktpris(1, 30), 10.0, 1e-5);
  EXPECT_NEAR(model.Overgang(4, 1, 3), 0.1, 1e-5);
  EXPECT_NEAR(model.Overgang(4, 4, 3), 0.4, 1e-5);
  EXPECT_NEAR(model.Overgang(2, 3, 1), 0.25, 1e-5);
  // The switches and the tolerance of the SDDP parameters.
  reset_sddp_parameters();
  float str_magbr = 0.0F;
  std::int32_t start = 0, end = 0;
  testing::internal::CaptureStdout();
  LesStyredata(1000.0F, str_magbr, start, end, true);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(SDDPParametre.MAGBAL & 1, 0);
  EXPECT_EQ(SDDPParametre.PRISSCENSTRATEGI & 1, 1);
  EXPECT_EQ(SDDPParametre.SUPRESS_SEQ_RES & 1, 0);
  EXPECT_EQ(SDDPParametre.FKONV, 1e-10F);
  EXPECT_EQ(SDDPParametre.STAITER, 30);
  reset_sddp_parameters();
  reset_files();
  reset_calendar();
}

// The sequential window, the first merged week and the start weekday reach
// the parameter file (read back by the model's reader) and the dialog's
// answers.
TEST(MkdataGiven, SequentialWindowAndStartDayReachTheRun) {
  test::TempDir dir(true);
  reset_files();
  reset_calendar();
  Spec spec;
  std::string error;
  ASSERT_EQ(parse_spec(std::string(kGivenText) +
                           "[sddp] JSEKV_STARTUKE=10 JSEKV_SLUTTUKE=20 JUKE_AGGR_PRAVSN=15 MAGBAL=1\n"
                           "[run] start=3 end=30 day=3\n",
                       spec, error),
            0)
      << error;
  ASSERT_EQ(generate_from(spec, ".", error), 0) << error;
  reset_sddp_parameters();
  float str_magbr = 0.0F;
  std::int32_t start = 0, end = 0;
  testing::internal::CaptureStdout();
  LesStyredata(1000.0F, str_magbr, start, end, true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(std::filesystem::exists("Std_vardolin.CPAR")) << out;
  EXPECT_EQ(start, 10);
  EXPECT_EQ(end, 20);
  EXPECT_EQ(SDDPTilleggsparametre.JUKE_AGGR_PRAVSN, 15);
  EXPECT_EQ(SDDPParametre.MAGBAL & 1, 1);
  reset_sddp_parameters();
  std::ifstream in("answers.txt");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 6U);
  EXPECT_EQ(lines[2], "3");
  EXPECT_EQ(lines[3], "30");
  EXPECT_EQ(lines[5], "3");
  // A window week that is not a whole number is refused by the parser.
  Spec bad;
  EXPECT_EQ(parse_spec("[sddp] JSEKV_STARTUKE=1.5\n", bad, error), 1);
  EXPECT_NE(error.find("not an integer"), std::string::npos) << error;
  reset_files();
  reset_calendar();
}

// Given weeks as the stages see them: the series fetched and folded into
// model years by the model's own links (31 December and 29 February taken
// out), then each week handed to two load periods of 84 hours in the hour
// order the stage inflows use (the first 84 hours of the week to the first
// period). Every week must come back whole, half in each period: seven equal
// days. 2004 is a leap year, so its weeks after February are checked
// against the given list too.
TEST(MkdataGiven, GivenWeeksComeBackThroughTheModelsCalendarWithEqualDays) {
  test::TempDir dir(true);
  reset_files();
  reset_calendar();
  reset_series_catalog();
  reset_series_fetch();
  reset_series_lookup();
  std::vector<double> weeks;
  std::string list;
  for (int w = 1; w <= 52; ++w) {
    weeks.push_back(w % 2 == 0 ? 3.0 * w : 100.0 + w);
    list += (w == 1 ? "" : ",") + std::to_string(static_cast<int>(weeks.back()));
  }
  const std::string text = "[system] name=CAL first_year=2003 years=2 rente=0\n"
                           "[periods] DAG=all:9-20 NATT=all:1-8,21-24\n"
                           "[gauge G1] weekly=" + list + "\n"
                           "[module R1] nr=101 vmax=100 qmax=50 pmax=50 inflow=G1:1000 levels=1,1,1\n"
                           "[prices] nppkt=1 factors=1,1 weekly=30\n"
                           "[watervalues] points=3 constant=25\n"
                           "[inflowmodel] nprbruk=1 nrstkom=2\n";
  Spec spec;
  std::string error;
  ASSERT_EQ(parse_spec(text, spec, error), 0) << error;
  ASSERT_EQ(generate_from(spec, ".", error), 0) << error;
  Standardfilnavn.model = "model.h5";
  Standardfilnavn.historical = "historical.h5";
  Hydroinndata set;
  HydroTilsigsvariable inflows;
  std::int32_t first = 0, years = 0, fw = 0, lw = 0;
  const std::vector<std::string> watercourses{"CAL"};
  const std::vector<float> storage(1, 50.0F);
  testing::internal::CaptureStdout();
  int status = LesHydroData(set, false, first, years, fw, lw, watercourses, inflows, storage);
  set_ISO_CALENDAR(false);
  if (status == 0) status = KoblTidsserier(set, false, 52, 52, 52, first, first, years, watercourses, false);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0) << out;
  ASSERT_EQ(std::make_tuple(first, years), std::make_tuple(2003, 2));
  const std::array<std::int32_t, 2> hours{84, 84};
  std::array<std::int32_t, 168> map{};
  for (std::size_t h = 0; h < map.size(); ++h) map[h] = h < 84 ? 1 : 2;
  const Prisavsnitt halves = make_period_definition(2, hours, map);
  const SerieRef& link = set.kobling(1).slot(kSlotRegulert);
  for (std::int32_t year = 1; year <= 2; ++year)
    for (std::int32_t w : {1, 8, 9, 10, 26, 51, 52}) {
      SCOPED_TRACE(testing::Message() << "year " << year << " week " << w);
      const double want = weeks[static_cast<std::size_t>(w - 1)];
      std::array<double, 2> periods{};
      std::array<double, 1> whole{};
      ASSERT_EQ(HentUkeverdi(link, w, year, 0, periods, std::nullopt, &halves), 0);
      ASSERT_EQ(HentUkeverdi(link, w, year, 0, whole), 0);
      EXPECT_NEAR(whole[0], want, 1e-9 * want);
      EXPECT_NEAR(periods[0], want / 2.0, 1e-9 * want);
      EXPECT_NEAR(periods[1], want / 2.0, 1e-9 * want);
    }
  h5r_close_file("model.h5");
  h5r_close_file("historical.h5");
  reset_series_catalog();
  reset_series_fetch();
  reset_series_lookup();
  reset_files();
  reset_calendar();
}

// Price scenarios per inflow year: scenario i of year j is the given list's
// entry 52 (S j + i) + week (all from 0); the price file and the price model
// hold them as the model reads them (NSCEN scenarios per year, the model's
// series count NSIM x NSCEN, which the model compares with the series).
TEST(MkdataGiven, PriceScenariosOfEveryYearReadBackThroughTheModelsReaders) {
  test::TempDir dir(true);
  reset_files();
  reset_calendar();
  Spec spec;
  std::string error;
  // Week w of scenario i of year j costs 100 j + 10 i + w (weeks 1-52).
  std::string list;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 3; ++i)
      for (int w = 1; w <= 52; ++w) list += (list.empty() ? "" : ",") + std::to_string(100 * j + 10 * i + w);
  std::string text = kGivenText;
  text += "[prices] scenarios=3 weekly=" + list + "\n";
  ASSERT_EQ(parse_spec(text, spec, error), 0) << error;
  ASSERT_EQ(generate_from(spec, ".", error), 0) << error;
  PrisRekke prices;
  testing::internal::CaptureStdout();
  int st = LesPrisdata(4, 4, "GIVEN.pri", prices);
  Prismodell model;
  if (st == 0) st = LesPrismodellHode("GIVEN.pri", model, true);
  if (st == 0) st = LesPrismodell(model, false);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(st, 0) << out;
  EXPECT_EQ(prices.NSIM, 4);
  EXPECT_EQ(prices.NSCEN, 3);
  EXPECT_EQ(model.NSCENTOT, 12);
  for (int j : {1, 4})
    for (int i : {1, 2, 3})
      for (int w : {1, 2, 52}) {
        const double week = 100 * (j - 1) + 10 * (i - 1) + w;
        EXPECT_NEAR(prices.Val(1, w, i, j), week * 1.25, 1e-4) << j << "/" << i << "/" << w;
        EXPECT_NEAR(prices.Val(2, w, i, j), week * 0.75, 1e-4) << j << "/" << i << "/" << w;
      }
  reset_files();
  reset_calendar();
}

// A data period of two years: every week table reaches week 104 (the
// restriction file and the water values one year further), and a given
// price list of 104 weeks gives every series both years' weeks, so that
// year 2 may differ from year 1.
TEST(MkdataGiven, DataPeriodOfTwoYearsReadsBackThroughTheModelsReaders) {
  test::TempDir dir(true);
  reset_files();
  reset_calendar();
  std::string list;
  for (int w = 1; w <= 104; ++w) list += (list.empty() ? "" : ",") + std::to_string(w <= 52 ? 20 + w % 3 : 50 + w % 5);
  std::string text = kGivenText;
  text.replace(text.find("rente=0"), 7, "rente=0 period=2");
  text.replace(text.find("weekly=40,20"), 12, "weekly=" + list);
  text.replace(text.find("end=4"), 5, "end=104");
  text += "[contract K] prices=60:31,104:37 quantity=-5\n";
  Spec spec;
  std::string error;
  ASSERT_EQ(parse_spec(text, spec, error), 0) << error;
  ASSERT_EQ(spec.period, 2);
  ASSERT_EQ(generate_from(spec, ".", error), 0) << error;

  Styrefilpost p;
  ASSERT_EQ(LesStyrefilpost(p, 0), 0);
  EXPECT_EQ(p.DynForskyvning, 156);
  Standardfilnavn.model = "model.h5";
  Vassdragsmodell model;
  model.PQKurvesett.DekkesTilUke = 1300;
  std::vector<std::int32_t> numbers(2);
  std::vector<std::string> names(2), names2(2), pumps;
  std::vector<float> r1(2), vol(2), r3(2), r4(2), energy(2), r6(2);
  const DynModellister lists{numbers, names, names2, r1, vol, r3, r4, energy, r6, pumps};
  std::int32_t nmod = 2, npump = 0, nuker = 0;
  bool eflagg = true;
  testing::internal::CaptureStdout();
  const int dyn = LesDynModell(1, 0, "GIVEN", FREE_UNIT(), nmod, npump, nuker, model, lists, eflagg);
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(dyn, 0) << out;
  EXPECT_EQ(nuker, 156);

  // The area: two years, 104 weeks, the market steps and the contract's
  // quantity over both, the water-value weeks 1-104.
  Omraadedata data;
  testing::internal::CaptureStdout();
  ASSERT_EQ(InitOmraader(1, data), 0);
  std::string name = "GIVEN";
  const int enmd = LesEnmd(name, "", data);
  out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(enmd, 0) << out;
  const Omraade& a = data.omraade(1);
  EXPECT_EQ(a.Aar, 2);
  EXPECT_EQ(a.Uker, 104);
  EXPECT_EQ(data.VannverdiStartuke, 1);
  EXPECT_EQ(data.VannverdiSluttuke, 104);
  ASSERT_EQ(a.Objekter.Antall, 2);
  EXPECT_EQ(a.Objekter.objekt(1).Uketabell->Sluttuker[0], 104);
  EXPECT_EQ(a.Objekter.objekt(1).Mengde->Sluttuker[0], 104);
  const Markedsobjekt& k = a.Objekter.objekt(2);
  ASSERT_EQ(k.Pris->Antall, 2);
  EXPECT_EQ(k.Pris->Sluttuker[1], 104);
  EXPECT_EQ(k.Mengde->Sluttuker[0], 104);

  // Every series holds the 104 given weeks; the price model covers them.
  PrisRekke prices;
  testing::internal::CaptureStdout();
  int st = LesPrisdata(104, 4, "GIVEN.pri", prices);
  Prismodell pm;
  if (st == 0) st = LesPrismodellHode("GIVEN.pri", pm, true);
  if (st == 0) st = KontrollerPrismodell(1, 104, 2, "GIVEN.pri", pm, prices);
  if (st == 0) st = LesPrismodell(pm, false);
  out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(st, 0) << out;
  EXPECT_EQ(prices.JSLUTT, 104);
  EXPECT_EQ(pm.JSLUTT, 104);
  for (int j : {1, 4})
    for (int w : {1, 52, 53, 60, 104}) {
      const double week = w <= 52 ? 20 + w % 3 : 50 + w % 5;
      EXPECT_NEAR(prices.Val(1, w, 1, j), week * 1.25, 1e-4) << j << "/" << w;
      EXPECT_NEAR(prices.Val(2, w, 1, j), week * 0.75, 1e-4) << j << "/" << w;
    }
  EXPECT_NEAR(pm.Punktpris(1, 104), 10.0, 1e-5);
  EXPECT_NEAR(pm.Overgang(4, 4, 104), 0.4, 1e-5);

  // Water values to week 156.
  for (std::int32_t week : {1, 105, 156}) {
    PArray<float, 2> table;
    table.allocate_extents({51, 4});
    std::int32_t points = 0;
    testing::internal::CaptureStdout();
    const int vv = LesVannverdifil(51, 4, week, 0, 1, points, 1.0F, table);
    out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(vv, 0) << week << ": " << out;
    EXPECT_FLOAT_EQ(table(2, 1), 25.0F) << week;
  }
  // The run's weeks may reach the end of the data period, not beyond.
  text.replace(text.find("end=104"), 7, "end=105");
  Spec longer;
  ASSERT_EQ(parse_spec(text, longer, error), 0) << error;
  EXPECT_NE(generate_from(longer, "beyond", error), 0);
  EXPECT_NE(error.find("1-104"), std::string::npos) << error;
  reset_files();
  reset_calendar();
}

// The regulation degree of the restriction file: the years of its mean
// inflow a reservoir holds (R2: 10 Mm3 over 231.5 Mm3 a year); a reservoir
// without inflow (R1) gets a large finite degree, so the distribution of a
// total stored energy over the reservoirs, which divides by the degree,
// stays finite: two reservoirs of equal degree end at the same per cent.
TEST(MkdataGiven, ReservoirWithoutInflowKeepsTheDistributionFinite) {
  test::TempDir dir(true);
  reset_files();
  reset_calendar();
  Spec spec;
  std::string error;
  ASSERT_EQ(parse_spec(kGivenText, spec, error), 0) << error;
  ASSERT_EQ(generate_from(spec, ".", error), 0) << error;
  Standardfilnavn.model = "model.h5";
  Vassdragsmodell model;
  model.PQKurvesett.DekkesTilUke = 1300;
  std::vector<std::int32_t> numbers(2);
  std::vector<std::string> names(2), names2(2), pumps;
  std::vector<float> r1(2), vol(2), r3(2), r4(2), energy(2), r6(2);
  const DynModellister lists{numbers, names, names2, r1, vol, r3, r4, energy, r6, pumps};
  std::int32_t nmod = 2, npump = 0, nuker = 0;
  bool eflagg = true;
  ASSERT_EQ(LesDynModell(1, 0, "GIVEN", FREE_UNIT(), nmod, npump, nuker, model, lists, eflagg), 0);
  EXPECT_NEAR(model.Reguleringsgrad(2), 10.0 / 231.5, 1e-6);
  const float none = model.Reguleringsgrad(1);
  EXPECT_TRUE(std::isfinite(none));
  EXPECT_GT(none, 1000.0F);
  EXPECT_EQ(model.Reguleringsflagg(1), 1);
  EXPECT_EQ(model.Reguleringsflagg(2), 1);

  // Two reservoirs without inflow, 100 Mm3 at 1 GWh/Mm3 and 10 Mm3 at
  // 2 GWh/Mm3 (120 GWh when full): half of it, 60 GWh, puts both at 50 %.
  // With R2's own degree beside R1's the fillings stay finite and hold the
  // total.
  struct Case {
    const char* what;
    float degree2, total;
    std::vector<float> expected;  // empty: finite and the total only
  };
  const Case cases[] = {{"both without inflow", none, 60.0F, {50.0F, 5.0F}},
                        {"both without inflow, nearly full", none, 108.0F, {90.0F, 9.0F}},
                        {"one without inflow", model.Reguleringsgrad(2), 110.0F, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> ekv = {1.0F, 2.0F}, full = {100.0F, 10.0F}, lower = {0.0F, 0.0F};
    const std::vector<float> degree = {none, c.degree2};
    const std::vector<std::int32_t> flags = {1, 1};
    const std::vector<std::int32_t> sorted = c.degree2 < none ? std::vector<std::int32_t>{2, 1}
                                                              : std::vector<std::int32_t>{1, 2};
    Fordelingsdata d;
    d.N = 2;
    d.ekv = ekv;
    d.fullvolum = full;
    d.Reguleringsgrad = degree;
    d.regvolum = full;
    d.fastvolum = full;
    d.fast_del = false;
    d.K = 2;
    d.sortert = sorted;
    d.Reguleringsflagg = flags;
    d.total = c.total;
    d.ovre = full;
    d.nedre = lower;
    d.toleranse = 0.01F;
    std::vector<float> fill(2, -5.0F);
    FordelKontekst k;
    FordelMagasinenergi(d, fill, k);
    for (std::size_t i = 0; i < 2; ++i) {
      ASSERT_TRUE(std::isfinite(fill[i])) << i;
      EXPECT_GE(fill[i], 0.0F);
      EXPECT_LE(fill[i], full[i]);
      if (!c.expected.empty()) EXPECT_NEAR(fill[i], c.expected[i], 0.01F) << i;
    }
    EXPECT_NEAR(fill[0] * 1.0F + fill[1] * 2.0F, c.total, 0.05F);
  }
  reset_files();
  reset_calendar();
}

// Each station of a cascade keeps its own head: the reservoir curve of a
// module sits on the nominal level of the reservoir it discharges into.
// Upper TOPP (hnom 100, flat levels) over lower BUNN (hnom 50, levels 0.9, 1
// and 1.1 of it at empty, half and full), read back through the model's reader
// and turned into relative heads by the stage's head routine: with BUNN half
// full TOPP's head is (50 + 100 - 50) / 100 = 1, with BUNN full
// (50 + 100 - 55) / 100 = 0.95; BUNN's own head is 0.9, 1 and 1.1.
TEST(MkdataGiven, CascadeStationsKeepTheirNominalHeads) {
  test::TempDir dir(true);
  reset_files();
  reset_calendar();
  const std::string text =
      "[system] name=HEADS first_year=2001 years=2 rente=0\n"
      "[periods] UKE=all:1-24\n"
      "[gauge G1] weekly=1\n"
      "[module TOPP] nr=101 vmax=100 qmax=50 pmax=50 hnom=100 inflow=G1:52 to=BUNN levels=1,1,1\n"
      "[module BUNN] nr=102 vmax=10 qmax=50 pmax=20 hnom=50 inflow=G1:52 levels=0.9,1,1.1\n"
      "[prices] nppkt=1 factors=1 weekly=30\n"
      "[watervalues] points=3 constant=25\n"
      "[sddp] STAITER=5 FKONV=1e-10 MAGBAL=0\n"
      "[inflowmodel] nprbruk=1 nrstkom=2\n"
      "[run] start=1 end=52 fill=50\n";
  Spec spec;
  std::string error;
  ASSERT_EQ(parse_spec(text, spec, error), 0) << error;
  ASSERT_EQ(generate_from(spec, ".", error), 0) << error;
  Standardfilnavn.model = "model.h5";
  Vassdragsmodell model;
  model.PQKurvesett.DekkesTilUke = 1300;
  std::vector<std::int32_t> numbers(2);
  std::vector<std::string> names(2), names2(2), pumps;
  std::vector<float> r1(2), vol(2), r3(2), r4(2), energy(2), r6(2);
  const DynModellister lists{numbers, names, names2, r1, vol, r3, r4, energy, r6, pumps};
  std::int32_t nmod = 2, npump = 0, nuker = 0;
  bool eflagg = true;
  ASSERT_EQ(LesDynModell(1, 0, "HEADS", FREE_UNIT(), nmod, npump, nuker, model, lists, eflagg), 0);
  struct Case {
    float volA, volB, headA, headB;
  };
  const Case cases[] = {{50.0F, 5.0F, 1.0F, 1.0F}, {50.0F, 10.0F, 0.95F, 1.1F}, {100.0F, 0.0F, 1.05F, 0.9F},
                        {0.0F, 5.0F, 1.0F, 1.0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volA << " " << c.volB);
    const std::vector<real4> volume = {c.volA, c.volB};
    std::vector<real4> head(2, -1.0F), level(2, 0.0F), slope(2, 0.0F);
    BeregnFallhoyde(1, 2, model.Avlopsmodul, volume, model.Magasinkurvesett, head, level, slope, false,
                           model.Koblingskoder);
    EXPECT_NEAR(head[0], c.headA, 1e-5);
    EXPECT_NEAR(head[1], c.headB, 1e-5);
  }
  reset_files();
  reset_calendar();
}

// A contract becomes a market object of key 1 after the spot object: power
// factor 1.0 per period, efficiency 100, price mode 1, its price intervals
// and its quantity.
TEST(MkdataGiven, ContractIsAFixedPriceObjectOfTheAreaFile) {
  Spec spec;
  std::string error;
  ASSERT_EQ(parse_spec(std::string(kGivenText) + "[contract KONTRAKT] quantity=-5 prices=13:50,39:60.5,52:20\n", spec,
                       error), 0)
      << error;
  const std::vector<std::string> lines = enmd_lines(spec);
  const auto at = std::find(lines.begin(), lines.end(), "2 1 'KONTRAKT' .f. /");
  ASSERT_NE(at, lines.end());
  const std::vector<std::string> block(at, at + 9);
  EXPECT_EQ(block, (std::vector<std::string>{"2 1 'KONTRAKT' .f. /", "1.0 1.0 /", "100.0 /", "1 /", "13 50.0000000 /",
                                             "39 60.5000000 /", "52 20.0000000 /", "52 -5.00000000 /", "0 0 /"}));
  // Power factors per load period in place of the 1.0s.
  ASSERT_EQ(parse_spec(std::string(kGivenText) + "[contract NATT] quantity=-9 prices=52:20 factors=0,1\n", spec, error), 0)
      << error;
  const std::vector<std::string> night = enmd_lines(spec);
  const auto object = std::find(night.begin(), night.end(), "2 1 'NATT' .f. /");
  ASSERT_NE(object, night.end());
  EXPECT_EQ(*(object + 1), "0.00000000 1.00000000 /");
}

// Start-up costs of a station and a pump and two ramping records, read back
// through the run's constraints reader (with sequential load periods, as
// start-up costs need them).
TEST(MkdataGiven, ConstraintsFileReadsBackThroughTheModelsReader) {
  Spec spec;
  std::string error;
  ASSERT_EQ(parse_spec(std::string(kGivenText) +
                           "[pump P1] station=R2 to=R2 from=R1 cap=5 power=3\n"
                           "[startcost R1] cost=12.5 qmin=40 initial=1\n"
                           "[startcost R2] pump=yes cost=3 pmin=2\n"
                           "[ramping R1] unit=Mm3/week onlyend=no piecewise=yes limits=1:4:2,3:8:-1\n"
                           "[ramping R2] limits=2:0.5:0.25\n"
                           "[minres R2] start=3.5\n",
                       spec, error),
            0)
      << error;
  test::TempDir dir;
  const std::string folder = dir.file("set");
  ASSERT_EQ(generate_from(spec, folder, error), 0) << error;
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const std::vector<std::int32_t> numbers{101, 102}, pump_module{2}, positions{0, 1, 2};
  const std::vector<float> maks{100.0F, 10.0F};
  ConstraintsModuler m;
  m.NMOD = 2;
  m.Modulnummer = numbers;
  m.NPUMP = 1;
  m.Pumpemodul = pump_module;
  m.Modulposisjon = positions;
  m.MaksVolum = maks;
  StartkostData sk;
  MagasinRestriksjonsdata mr;
  testing::internal::CaptureStdout();
  const int status = LesConstraintsXml(sk, mr, m, ConstraintsDimensjoner{4, 1, 1, 14}, true, true);
  const std::string out = testing::internal::GetCapturedStdout();
  std::filesystem::current_path(back);
  ASSERT_EQ(status, 0) << out;
  ASSERT_TRUE(sk.BrukStartkost);
  ASSERT_EQ(sk.AntEnheter, 2);
  const Startkostenhet& station = sk.enhet(1);
  EXPECT_EQ(station.ModulNr, 101);
  EXPECT_FALSE(station.ErPumpe);
  EXPECT_FLOAT_EQ(station.StartCost, 12.5F);
  EXPECT_FLOAT_EQ(station.QMinProd, 0.4F);
  EXPECT_FLOAT_EQ(station.InitialStart, 1.0F);
  // The running states have room for 14 periods; week 0 is the initial state.
  EXPECT_EQ(station.Driftstilstand.upper(2), 14);
  EXPECT_FLOAT_EQ(station.Driftstilstand(0, 14, 1, 1), 1.0F);
  const Startkostenhet& pump = sk.enhet(2);
  EXPECT_EQ(pump.ModulNr, 102);
  EXPECT_TRUE(pump.ErPumpe);
  EXPECT_FLOAT_EQ(pump.PMinProd, 2.0F);
  EXPECT_FLOAT_EQ(pump.InitialStart, 0.0F);
  ASSERT_TRUE(mr.BrukMagasinRamping);
  ASSERT_EQ(mr.AntMagasinRamping, 2);
  // R1: per week, every load period, so per hour with sequential periods;
  // interpolated over week 2, up from 4 to 8, down from 2 to the
  // reservoir's volume that stands in for the free side of week 3 on.
  const MagasinRampingPost& r1 = mr.ramping(1);
  EXPECT_EQ(r1.UnitResRamp, "Mm3/h");
  EXPECT_FALSE(r1.OnlyRestEnd);
  const float up[] = {4, 6, 8, 8}, down[] = {2, 51, 100, 100};
  for (std::int32_t w = 1; w <= 4; ++w) {
    EXPECT_FLOAT_EQ(r1.MaxResRamp(w, 1), up[w - 1] / 168.0F) << w;
    EXPECT_FLOAT_EQ(r1.MaxResRamp(w, 2), down[w - 1] / 168.0F) << w;
  }
  // R2: the defaults, per hour; week 1 free, weeks 2-4 as given.
  const MagasinRampingPost& r2 = mr.ramping(2);
  EXPECT_EQ(r2.UnitResRamp, "Mm3/h");
  EXPECT_LT(r2.MaxResRamp(1, 1), 0.0F);
  EXPECT_FLOAT_EQ(r2.MaxResRamp(4, 1), 0.5F);
  EXPECT_FLOAT_EQ(r2.MaxResRamp(4, 2), 0.25F);
  // The reservoir minimum's start value of R2.
  ASSERT_TRUE(mr.BrukMagasinMin);
  ASSERT_EQ(mr.AntMagasinMin, 1);
  EXPECT_EQ(mr.minimum(1).ModulNr, 102);
  EXPECT_EQ(mr.minimum(1).Modulindeks, 2);
  EXPECT_FLOAT_EQ(mr.minimum(1).StartRes_Min, 3.5F);
}

TEST(MkdataGiven, FaultyGivenDataAreRefused) {
  struct Case {
    const char* change;  // appended to the description
    const char* message;
  };
  const Case cases[] = {
      {"[prices] points=1,2,3", "rule 7 (price model): the given price points are not 4 per week"},
      {"[prices] transitions=0.5,0.5", "rule 7 (price model): the given transitions are not 4 x 4 values"},
      {"[prices] transitions=0.5,0.5,0,0,0.25,0.25,0.25,0.25,0.25,0.25,0.25,0.25,0.1,0.2,0.3,0.3",
       "rule 7 (price model): row 4 of the given transitions does not sum to 1"},
      {"[prices] weekly=30,-1", "rule 7 (price model): a given weekly price is negative"},
      {"[gauge G1] weekly=1,-2,3,4", "rule 4 (series): gauge G1 has a negative weekly volume"},
      {"[contract K] quantity=-5 prices=13:50,26:10", "rule 7 (price model): the prices of contract K must reach week 52"},
      {"[contract K] quantity=-5 prices=13:50,13:10,52:1",
       "rule 7 (price model): the price weeks of contract K must rise within 1-52"},
      {"[contract SPOT] quantity=-5 prices=52:1", "rule 7 (price model): the contract name SPOT is taken or too long"},
      {"[contract K] quantity=-5 prices=52:1 factors=1", "rule 7 (price model): contract K needs one power factor per load period"},
      {"[module R3] nr=103 vmax=5 qmax=1 pmax=1 inflow=G1:1 levels=1,0.9,1",
       "rule 13 (first PQ point): module R3 needs levels above 0 that do not fall with the filling"},
      {"[module R3] nr=103 vmax=5 qmax=1 pmax=1 inflow=G1:1 conv=0:0.3",
       "rule 13 (first PQ point): module R3 has a conversion factor of week 0 that is not a week from 1 on with a "
       "factor above 0"},
      {"[module R3] nr=103 vmax=5 qmax=1 pmax=1 inflow=G1:1 conv=48:0.3,5:0",
       "rule 13 (first PQ point): module R3 has a conversion factor of week 5 that is not a week from 1 on with a "
       "factor above 0"},
      {"[prices] zero=KVELD:3", "rule 6 (load periods): the prices' zero names no load period: KVELD"},
      {"[prices] scenarios=0", "rule 7 (price model): the price scenarios per year must lie in 1-16, not 0"},
      {"[prices] scenarios=17", "rule 7 (price model): the price scenarios per year must lie in 1-16, not 17"},
      {"[run] day=8", "rule 5 (years): the start day is a weekday 1-7"},
      {"[run] day=0", "rule 5 (years): the start day is a weekday 1-7"},
      {"[startcost R9] cost=1 qmin=10", "rule 15 (constraints): start-up costs of R9, which is no module"},
      {"[startcost R1] pump=yes cost=1 qmin=10",
       "rule 15 (constraints): start-up costs of a pump at R1, which has no pump"},
      {"[startcost R1] cost=1 qmin=10 initial=0.5", "rule 15 (constraints): the initial state of R1 is 0 or 1"},
      {"[ramping R9] limits=1:1:1", "rule 15 (constraints): ramping limits of R9, which is no module"},
      {"[ramping R1] unit=MM3/H", "rule 15 (constraints): the ramping unit MM3/H of R1 is unknown"},
      {"[ramping R1] limits=53:1:1", "rule 15 (constraints): a ramping limit of R1 names week 53, outside 1-52"},
      {"[minres R9] start=1", "rule 15 (constraints): a reservoir-minimum start of R9, which is no module"},
      {"[minres R1] start=-1", "rule 15 (constraints): the reservoir-minimum start of R1 is below 0"},
      {"[module R3] nr=103 vmax=5 qmax=1 pmax=1 inflow=G1:1 mincode=3",
       "rule 15 (constraints): module R3 has a minimum code other than 0, 1 or 2"},
      {"[module R3] nr=103 vmax=5 qmax=1 pmax=1 inflow=G1:1 vmin=5:1,3:2",
       "rule 15 (constraints): module R3 needs reservoir minimums of rising weeks 1-52 within 0 and vmax"},
      {"[module R3] nr=103 vmax=5 qmax=1 pmax=1 inflow=G1:1 vmin=1:6",
       "rule 15 (constraints): module R3 needs reservoir minimums of rising weeks 1-52 within 0 and vmax"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    Spec s;
    std::string error;
    ASSERT_EQ(parse_spec(std::string(kGivenText) + c.change + "\n", s, error), 0) << error;
    EXPECT_EQ(generate_from(s, dir.file("set"), error), 1);
    EXPECT_EQ(error.rfind(c.message, 0), 0U) << error;
  }
  Spec s;
  std::string error;
  EXPECT_EQ(parse_spec("[module M] levels=1,1\n", s, error), 1);
  EXPECT_EQ(error, "line 1: levels takes three values: empty, half and full");
  EXPECT_EQ(parse_spec("[module M] conv=48\n", s, error), 1);
  EXPECT_EQ(error, "line 1: a conversion factor is week:factor, not 48");
  EXPECT_EQ(parse_spec("[module M] coupling=310,10\n", s, error), 1);
  EXPECT_EQ(error, "line 1: coupling takes three values: code, capacity and key");
  EXPECT_EQ(parse_spec("[ramping M] limits=1:2\n", s, error), 1);
  EXPECT_EQ(error, "line 1: a ramping limit is week:up:down, not 1:2");
  EXPECT_EQ(parse_spec("[startcost M] pump=T\n", s, error), 1);
  EXPECT_EQ(error, "line 1: pump is yes or no, not T");
}

// Links planted at the temporary names of the text files (in a folder that
// is already there) are never written through: the file outside stays as
// it was and each file is written in the folder.
TEST(MkdataProgram, NeverWritesThroughALinkAtATemporaryName) {
  test::TempDir dir(true);
  reset_files();
  reset_calendar();
  const Spec spec = demo_spec();
  std::filesystem::create_directory("outside");
  std::ofstream("outside/victim") << "a file outside\n";
  std::filesystem::create_directory("set");
  const std::string names[] = {spec.name + ".ENMD", "orvandel.CPAR", "straff.CPAR"};
  for (const std::string& n : names) std::filesystem::create_symlink("../outside/victim", "set/" + n + ".tmp");
  std::string error;
  EXPECT_EQ(generate_from(spec, "set", error), 0) << error;
  std::ifstream in("outside/victim");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "a file outside\n");
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("set/" + n)));
    EXPECT_GT(std::filesystem::file_size("set/" + n), 0U);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("set/" + n + ".tmp")));
  }
  reset_files();
  reset_calendar();
}

TEST_F(DemoSet, AnswerFileFollowsTheDialog) {
  std::ifstream in("answers.txt");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  const std::vector<std::string> expected{"DEMO", "PARALLELL", "1", "156", "156", "1", " <<  all inflow years", "A", "65",
                                          " <<  end of the start reservoirs", "DET", "JA",
                                          " <<  no further execution code", " <<  no parameter changes"};
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace vardolin::mkdata
