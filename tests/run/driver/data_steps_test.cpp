// The run driver's data steps after the market reading, each run through its
// row of the standard step table: the market tables released without
// changing the weekly market steps the stage problem reads; the modules
// named in the DYNMODELL head's module lists marked (steps 26, 41); the contract
// check of a hand-over run (a contract number the detailed model does not
// know ends the run through Stoppstatus, a run without hand-over skips it);
// the area's inflow series read from a small hand-written binary
// inflow-series file with the mean year appended; the detailed output's
// week-block set-up switched off silently when the area is refused, with
// the set-up lines and a two-line pause when its file cannot be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "area/records/area_dataset.hpp"
#include "assembly/coupling/hydraulic_groups.hpp"
#include "assembly/startres/dialog_tables.hpp"
#include "market/pricedep/trinndata.hpp"
#include "results/detsim/detsim_road2.hpp"
#include "restrictions/model/dyn_model.hpp"
#include "run/dialog/dialog_services.hpp"
#include "run/driver/run_driver.hpp"
#include "sddp_step_fixture.hpp"
#include "series/area/area_series.hpp"
#include "stage/lpbuild/stage_lp.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"
#include "util/calendar/calendar.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// The standard table's row of step `nr` (the first of that number).
Drivertrinn standard_trinn(int nr) {
  for (Drivertrinn& t : standard_drivertrinn())
    if (t.nr == nr) return t;
  ADD_FAILURE() << "no step " << nr;
  return {};
}

// The driver's record with one current area.
struct EttOmraade : test::Driverpost {
  EttOmraade() {
    d.Omraade->Omraader.resize(1);
    d.Omraade->GjeldendeOmraade = 1;
  }
  Omraade& omr() { return d.Omraade->omraade(1); }
};

// ---------------------------------------------------------------- step 22

TEST(DriverDataSteps, ReleasedMarketTablesLeaveTheWeeklyMarketStepsAlone) {
  test::Driverpost p;
  Trinndata& t = *p.d.Marked;
  // Two objects, one load period, two intervals; one preference object.
  t.AntObjekter = 2;
  t.AntAvsnitt = 1;
  t.NPRE = 2;
  t.AntPref = 1;
  for (auto* a : {&t.ObjektNr, &t.KATNR, &t.Avtalenr, &t.PrefNr}) a->allocate_extents({2});
  t.ObjektNavn.allocate_extents({2}, kTrinnNavnLengde);
  t.Komplement.allocate_extents({2});
  t.MengdeVV.allocate_extents({1, 1, 2});
  for (auto* a : {&t.PrefFaktorA, &t.PrefFaktorB, &t.PrefKonstant, &t.PrefRang}) a->allocate_extents({1});
  t.PrefPrisrekke.allocate_extents({1});
  t.PrefObjektNr.allocate_extents({1});
  t.INTNR.allocate_extents({2});
  t.INTNR(1) = 26;
  t.INTNR(2) = 52;
  t.Pris.allocate_extents({2, 1, 2});
  t.Mengde.allocate_extents({2, 1, 2});
  t.Eier.allocate_extents({2, 1, 2});
  t.Plass.allocate_extents({1, 1, 2});
  t.Pris(1, 1, 2) = 35.0F;
  t.Pris(2, 1, 2) = 12.5F;
  t.Mengde(1, 1, 2) = 4.0F;
  t.Mengde(2, 1, 2) = -3.0F;
  t.Plass(1, 1, 2) = 2;

  ASSERT_EQ(standard_trinn(22).kjor(p.d), 0);

  for (bool released : {t.ObjektNr.has_storage(), t.ObjektNavn.has_storage(), t.KATNR.has_storage(),
                        t.Avtalenr.has_storage(), t.MengdeVV.has_storage(), t.Komplement.has_storage()})
    EXPECT_FALSE(released);
  // The preference objects' coefficients and series price the stages' steps.
  EXPECT_TRUE(t.PrefFaktorA.has_storage() && t.PrefFaktorB.has_storage() && t.PrefKonstant.has_storage() &&
              t.PrefPrisrekke.has_storage());
  // The second interval's steps as the stage problem takes them.
  Stegmarkedstrinn s;
  ASSERT_EQ(LesMarkedstrinn(t, 2, -7.0F, s), 0);
  EXPECT_EQ(s.maks_trinn, 2);
  EXPECT_EQ(s.L, 1);
  EXPECT_EQ(s.mengde, (std::vector<float>{4.0F, -3.0F}));
  EXPECT_EQ(s.pris, (std::vector<float>{35.0F, 12.5F}));
  EXPECT_EQ(s.prisavhengig, (std::vector<std::int32_t>{2}));
  EXPECT_TRUE(t.INTNR.has_storage() && t.PrefRang.has_storage() && t.PrefObjektNr.has_storage() &&
              t.PrefNr.has_storage());
}

// ---------------------------------------------------------------- step 23

// One flexible contract (kind 3) number `nummer` of two periods: weeks 1
// and 10, volumes 30 and 50, the run's first week in period 2.
Avtale fleksibel(std::int32_t nummer) {
  Avtale a;
  a.Nummer = nummer;
  a.Type = 3;
  a.AntallPerioder = 2;
  a.Perioder.resize(2);
  a.Perioder[0].Startuke = 1;
  a.Perioder[0].Volum = 30.0F;
  a.Perioder[1].Startuke = 10;
  a.Perioder[1].Volum = 50.0F;
  a.GjeldendePeriode = 2;
  return a;
}

// The detailed model's table of one contract `nummer`, period 2 in slot 1.
std::unique_ptr<Detaljkontrakter> detaljtabell(std::int32_t nummer) {
  auto t = std::make_unique<Detaljkontrakter>();
  t->ND = 1;
  t->nummer = {nummer};
  t->P.allocate_extents({2, 1});
  t->P(2, 1) = 1;
  return t;
}

struct Kontraktrad {
  const char* navn;
  std::int32_t flagg;         // Overleveringsflagg
  std::int32_t detaljnummer;  // the detailed model's contract number
  std::int32_t stoppstatus;
  float restvolum;            // slot 1 afterwards (-1: untouched)
};

const Kontraktrad kKontraktrader[] = {
    // Volume 80, accumulated 80 at the end of period 2: nothing left.
    {"handover_match", 1, 7, 0, 0.0F},
    {"handover_unknown_number", 1, 8, 1, -1.0F},
    // Without a hand-over file the step checks nothing.
    {"no_handover_unknown_number", 0, 8, 0, -1.0F},
};

// Names the case in test output.
void PrintTo(const Kontraktrad& r, std::ostream* os) { *os << r.navn; }

// The area's one flexible contract number 7, the detailed model's table of
// one contract `detaljnummer` and the run's first week 12 (in the
// contract's second period) in the driver's record.
void fyll_kontrakter(Driverdata& d, std::int32_t detaljnummer) {
  d.Omraade->Omraader.resize(1);
  d.Omraade->GjeldendeOmraade = 1;
  Omraade& o = d.Omraade->omraade(1);
  o.AntallDellaster = 1;
  o.Dellaster.push_back(fleksibel(7));
  d.Kontrakttabell = detaljtabell(detaljnummer);
  d.Kontraktrestvolum = {-1.0F};
  d.Kjorekontroll.Totalperiode = std::make_shared<Ukeperiode>(Ukeperiode{12, 20, 9});
}

class DriverContractCheck : public testing::TestWithParam<Kontraktrad> {};

TEST_P(DriverContractCheck, EndsTheRunThroughStoppstatus) {
  const Kontraktrad& r = GetParam();
  test::Driverpost p;
  p.flagg = r.flagg;
  // The market step fills the record, the check runs, and the step after
  // it records whether the run went on and what the check left.
  bool videre = false;
  float restvolum = -2.0F;
  std::vector<Drivertrinn> tabell;
  tabell.push_back({21, "market", Statusart::Kjore, false, [&r](Driverdata& d) {
                      fyll_kontrakter(d, r.detaljnummer);
                      return 0;
                    }});
  tabell.push_back(standard_trinn(23));
  tabell.push_back({24, "after", Statusart::Ingen, false, [&](Driverdata& d) {
                      videre = true;
                      restvolum = d.Kontraktrestvolum[0];
                      return 0;
                    }});
  testing::internal::CaptureStdout();
  KjorModell(p.a, tabell);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(p.stoppstatus, r.stoppstatus) << out;
  EXPECT_EQ(p.kjorestatus, 0);
  EXPECT_EQ(videre, r.stoppstatus == 0);
  if (videre) {
    EXPECT_EQ(restvolum, r.restvolum);
  }
  if (r.stoppstatus != 0) {
    EXPECT_NE(out.find("Det er ikke overenstemmelse mellom kontraktnummer lest"), std::string::npos) << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, DriverContractCheck, testing::ValuesIn(kKontraktrader),
                         [](const testing::TestParamInfo<Kontraktrad>& i) { return std::string(i.param.navn); });

TEST(DriverDataSteps, ContractResidualIsVolumeLessAccumulatedOfTheCurrentPeriod) {
  // Period 1 current (week 1), the run starting in week 5: 80 - 30 = 50.
  EttOmraade p;
  p.flagg = 1;
  Avtale a = fleksibel(7);
  a.GjeldendePeriode = 1;
  p.omr().AntallDellaster = 1;
  p.omr().Dellaster.push_back(std::move(a));
  p.d.Kontrakttabell = detaljtabell(7);
  p.d.Kontrakttabell->P(1, 1) = 1;
  p.d.Kontraktrestvolum = {-1.0F};
  p.d.Kjorekontroll.Totalperiode = std::make_shared<Ukeperiode>(Ukeperiode{5, 20, 16});
  ASSERT_EQ(standard_trinn(23).kjor(p.d), 0);
  EXPECT_FLOAT_EQ(p.d.Kontraktrestvolum[0], 50.0F);
  // In the current period's own first week nothing is left.
  p.d.Kjorekontroll.Totalperiode = std::make_shared<Ukeperiode>(Ukeperiode{1, 20, 20});
  ASSERT_EQ(standard_trinn(23).kjor(p.d), 0);
  EXPECT_FLOAT_EQ(p.d.Kontraktrestvolum[0], 0.0F);
}

// --------------------------------------------- step 16: the dialog's services

TEST(DriverDialogServices, TheRealBindingLeavesNoServiceTheDialogCallsEmpty) {
  test::Driverpost p;
  EXPECT_EQ(ubundne_dialogtjenester(dialogtjenester(p.d)), std::vector<std::string>{});
  // The check names a service the binding leaves empty.
  struct Rad {
    void (*tom)(Dialogtjenester&);
    const char* navn;
  };
  const Rad rader[] = {
      {[](Dialogtjenester& t) { t.sjekk_avtalenummer = nullptr; }, "sjekk_avtalenummer"},
      {[](Dialogtjenester& t) { t.tavo_valg = nullptr; }, "tavo_valg"},
      {[](Dialogtjenester& t) { t.sorter_modulnummer = nullptr; }, "sorter_modulnummer"},
      {[](Dialogtjenester& t) { t.nullstill_detd = nullptr; }, "nullstill_detd"},
  };
  for (const Rad& r : rader) {
    Dialogtjenester tj = dialogtjenester(p.d);
    r.tom(tj);
    EXPECT_EQ(ubundne_dialogtjenester(tj), std::vector<std::string>{r.navn});
  }
  // The start reservoirs need no copy after the entry: the one service a
  // run may leave empty.
  Dialogtjenester tj = dialogtjenester(p.d);
  tj.dialog_moduldata = nullptr;
  EXPECT_TRUE(ubundne_dialogtjenester(tj).empty());
}

TEST(DriverDialogServices, TheDialogChecksTheContractsAtItsOwnStartWeek) {
  // Period 1 current (week 1): the residual is 80 - 30 = 50 unless the
  // start week is the period's first week. The run's period (weeks 1-20)
  // is not the dialog's start week.
  struct Rad {
    const char* navn;
    std::int32_t detaljnummer, jstart, status;
    float restvolum;
  };
  const Rad rader[] = {
      {"start week 5", 7, 5, 0, 50.0F},
      {"start week 1", 7, 1, 0, 0.0F},
      {"unknown number", 8, 5, 1, -1.0F},
  };
  for (const Rad& r : rader) {
    EttOmraade p;
    Avtale a = fleksibel(7);
    a.GjeldendePeriode = 1;
    p.omr().AntallDellaster = 1;
    p.omr().Dellaster.push_back(std::move(a));
    p.d.Kontrakttabell = detaljtabell(r.detaljnummer);
    p.d.Kontrakttabell->P(1, 1) = 1;
    p.d.Kontraktrestvolum = {-1.0F};
    p.d.Kjorekontroll.Totalperiode = std::make_shared<Ukeperiode>(Ukeperiode{1, 20, 20});
    p.d.Parametre.jstart = r.jstart;
    const Dialogtjenester tj = dialogtjenester(p.d);
    int st = -1;
    const std::string out = test::stdout_of([&] { st = tj.sjekk_avtalenummer(); });
    EXPECT_EQ(st, r.status) << r.navn;
    EXPECT_FLOAT_EQ(p.d.Kontraktrestvolum[0], r.restvolum) << r.navn;
    EXPECT_EQ(out.find("Det er ikke overenstemmelse mellom kontraktnummer lest") != std::string::npos, r.status != 0)
        << r.navn << "\n" << out;
  }
}

TEST(DriverDialogServices, TheResetLeavesNoGroupsOfAnEarlierDialog) {
  test::Driverpost p;
  p.d.Kobling->AntGrupper = 2;
  p.d.Kobling->AntKoblMag = 3;
  p.d.GrupperBygget = true;
  dialogtjenester(p.d).nullstill_detd();
  EXPECT_EQ(p.d.Kobling->AntGrupper, 0);
  EXPECT_EQ(p.d.Kobling->AntKoblMag, 0);
  // The next copy of the tables builds the groups again.
  EXPECT_FALSE(p.d.GrupperBygget);
}

// ------------------------------------------------------------ steps 26, 41

TEST(DriverDataSteps, ModulesOfTheHeadListsGetTheirValueAndAnAbsoluteMinimum) {
  test::Driverpost p;
  p.styrefil.NMOD = 4;
  p.d.Modulnummer = {101, 102, 103, 104};
  p.d.Modell->MagRestrKode = std::make_unique<MagRestrKode>();
  PArray<std::int32_t, 1>& kode = p.d.Modell->MagRestrKode->Kode1;
  kode.allocate_extents({4});
  kode(1) = 1;
  kode(2) = 1;
  kode(3) = 0;
  kode(4) = 1;
  // Two lists of the head: 101 in the first, 103 and 104 in the second,
  // an unknown number 999 and the unused places 0.
  std::vector<std::int32_t> hode(200, 0);
  hode[5] = 101;
  hode[100] = 103;
  hode[150] = 999;
  hode[199] = 104;
  p.d.Modell->Hodeliste = hode;

  ASSERT_EQ(standard_trinn(26).kjor(p.d), 0);
  EXPECT_EQ(p.d.Modullister, hode);
  ASSERT_EQ(standard_trinn(41).kjor(p.d), 0);
  EXPECT_EQ(p.d.Listemodulverdi, (std::vector<float>{0.1F, 0.0F, 0.1F, 0.1F}));
  // Code 1 becomes 2; module 3's code 0 stays, as does unlisted module 2's.
  EXPECT_EQ(kode(1), 2);
  EXPECT_EQ(kode(2), 1);
  EXPECT_EQ(kode(3), 0);
  EXPECT_EQ(kode(4), 2);
}

// ---------------------------------------------------------------- step 52

void put16(std::string& b, std::size_t at, std::int16_t v) { std::memcpy(&b[at], &v, 2); }

// A binary inflow-series file of 52 weeks from `first_year`, one record of
// 4 x 52 bytes per year: the header, then year y (0-based) with week w
// holding `value(y, w)`.
template <class F>
void seriefil(const std::filesystem::path& file, std::int16_t first_year, std::int16_t years, F value) {
  constexpr std::size_t rec = 4 * 52;
  std::string b(rec * (1 + static_cast<std::size_t>(years)), '\0');
  put16(b, 0, 52);
  put16(b, 2, first_year);
  put16(b, 4, years);
  std::memset(&b[20], ' ', 48);  // the header text
  put16(b, 68, 0);               // validity code: the whole year
  for (int y = 0; y < years; ++y)
    for (int w = 1; w <= 52; ++w) {
      const float v = value(y, w);
      std::memcpy(&b[rec * static_cast<std::size_t>(y + 1) + 4 * static_cast<std::size_t>(w - 1)], &v, 4);
    }
  std::ofstream(file, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
}

// An area whose regulated inflow is the file `navn`, 52 weeks, a two-year
// run from 1991 over weeks 1..52.
struct TilsigsOmraade : EttOmraade {
  explicit TilsigsOmraade(const std::string& navn) {
    omr().Uker = 52;
    omr().EnergiserierGitt = true;
    omr().Serier = lag_energiserier();
    omr().Serier->RegulertGitt = true;
    omr().Serier->Regulert->Navn = navn;
    styrefil.AntSimAar = 2;
    styrefil.ForsteSimAar = 1991;
    d.Kjorekontroll.Totalperiode = std::make_shared<Ukeperiode>(Ukeperiode{1, 52, 52});
    CAL_SET_START(1991);
    CAL_SETUP(1991, 52, 52);
  }
};

TEST(DriverDataSteps, InflowSeriesFromTheSeriesFileGetTheMeanYear) {
  test::TempDir dir;
  const auto fil = dir.file("REGINN.DATA");
  // 1990 all 1 (before the run), 1991 week w = w, 1992 week w = 3w.
  seriefil(fil, 1990, 3, [](int y, int w) { return y == 0 ? 1.0F : static_cast<float>(y == 1 ? w : 3 * w); });
  TilsigsOmraade p(fil);
  ASSERT_EQ(standard_trinn(52).kjor(p.d), 0);
  ASSERT_TRUE(p.d.Tilsigsserier);
  const Omraadeserier& s = *p.d.Tilsigsserier;
  EXPECT_EQ(s.AntAarSerie, 3);
  ASSERT_TRUE(s.har_tilsig(1));
  EXPECT_FALSE(s.har_tilsig(2));
  const PArray<float, 2>& u = s.Tilsigsserier[0].Ukedata;
  for (int w : {1, 17, 52}) {
    EXPECT_EQ(u(w, 1), static_cast<float>(w));
    EXPECT_EQ(u(w, 2), static_cast<float>(3 * w));
    EXPECT_EQ(u(w, 3), static_cast<float>(2 * w)) << "mean of week " << w;
  }
}

TEST(DriverDataSteps, InflowSeriesFileFailuresEndTheRunThroughKjorestatus) {
  test::TempDir dir;
  const auto kort = dir.file("KORT.DATA");
  seriefil(kort, 1991, 1, [](int, int w) { return static_cast<float>(w); });  // one year, two asked
  for (const std::string& navn : {dir.file("MANGLER.DATA"), kort}) {
    SCOPED_TRACE(navn);
    TilsigsOmraade p(navn);
    // A market step puts the area into the run's own record.
    std::vector<Drivertrinn> tabell;
    tabell.push_back({21, "market", Statusart::Kjore, false, [&p](Driverdata& d) {
                        d.Omraade = std::move(p.d.Omraade);
                        d.Kjorekontroll = p.d.Kjorekontroll;
                        return 0;
                      }});
    tabell.push_back(standard_trinn(52));
    testing::internal::CaptureStdout();
    KjorModell(p.a, tabell);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(p.kjorestatus, 1) << out;
    EXPECT_EQ(p.stoppstatus, 0);
  }
}

TEST(DriverDataSteps, AreaWithoutSeriesFilesReadsNothing) {
  EttOmraade p;
  ASSERT_EQ(standard_trinn(52).kjor(p.d), 0);
  EXPECT_FALSE(p.d.Tilsigsserier);
}

// ------------------------------------------------- missing driver data

// Steps that need the current area, the run period or the open DYNMODELL
// end with a line and an error naming what is missing (status 1), instead
// of skipping their work: the market reading, the contract check of a
// hand-over run and the inflow-series read with an area outside the table
// (0 before any area header, 2 in a table of one), the run period the
// dialog did not set, and the restriction window with DYNMODELL closed.
TEST(DriverDataSteps, MissingAreaPeriodOrRestrictionFileEndsTheStep) {
  struct Rad {
    const char* navn;
    int trinn;
    std::int32_t omraade;  // the current area (the table holds one)
    bool periode;          // the run period set
    const char* linje;
  };
  const Rad rader[] = {
      {"market reading, area 2", 21, 2, true,
       " Step 21 (LesMarkedsdata): the current area 2 is not in the area table of 1 areas\n"},
      {"contract check, area 0", 23, 0, true,
       " Step 23 (SjekkAvtalenummer): the current area 0 is not in the area table of 1 areas\n"},
      {"inflow series, area 2", 52, 2, true,
       " Step 52 (LesTilsigsserier): the current area 2 is not in the area table of 1 areas\n"},
      {"no run period", 17, 1, false,
       " Step 17 (SettKjoreperiode): the dialog set no simulation, cut and total period\n"},
      {"DYNMODELL closed", 27, 1, true,
       " Step 27 (LastDynVindu): DYNMODELL is not open; no restriction table is loaded\n"},
  };
  for (const Rad& r : rader) {
    SCOPED_TRACE(r.navn);
    trace_init();
    EttOmraade p;
    p.flagg = 1;  // a hand-over run: the contract check runs
    p.d.Omraade->GjeldendeOmraade = r.omraade;
    p.d.Kjorekontroll.Simuleringsperiode.reset();
    p.d.Kjorekontroll.Kuttperiode.reset();
    p.d.Kjorekontroll.Totalperiode.reset();
    if (r.periode) {
      const auto uker = std::make_shared<Ukeperiode>(Ukeperiode{1, 52, 52});
      p.d.Kjorekontroll.Simuleringsperiode = uker;
      p.d.Kjorekontroll.Kuttperiode = std::make_shared<Ukeperiode>(*uker);
      p.d.Kjorekontroll.Totalperiode = std::make_shared<Ukeperiode>(*uker);
    }
    int status = 0;
    const std::string ut = test::stdout_of([&] { status = standard_trinn(r.trinn).kjor(p.d); });
    EXPECT_EQ(status, 1) << ut;
    EXPECT_NE(ut.find(r.linje), std::string::npos) << ut;
    ASSERT_EQ(trace_errors().count(), 1);
    EXPECT_EQ(" " + trace_errors().text(1) + "\n", std::string(r.linje));
  }
  trace_init();
}

// ---------------------------------------------------------------- step 47

// Runs `f` with standard input from /dev/null (a pause returns at once) and
// returns what it wrote to standard output.
template <class F>
std::string ohne_svar(F&& f) {
  const int gammel = ::dup(0);
  const int null = ::open("/dev/null", O_RDONLY);
  ::dup2(null, 0);
  ::close(null);
  std::string ut = test::stdout_of(f);
  ::dup2(gammel, 0);
  ::close(gammel);
  return ut;
}

// The week-block road of the detailed results with DET chosen: one module,
// one load period, weeks 1..2 of one simulated year.
struct Ukeblokkvei : test::Driverpost {
  Ukeblokkvei() {
    d.Parametre.DetaljerteResultater = true;
    d.Detaljoppsett = std::make_unique<Modulstruktur>();
    Modulstruktur& r = *d.Detaljoppsett;
    r.road = true;
    r.NMOD = 1;
    r.modules.resize(1);
    r.modules[0].number = 101;
    r.modules[0].name = "Dam";
    r.NPENM = 1;
    r.JSTART = 1;
    r.JSLUTT = 2;
    r.NSIM = 1;
    r.HIST = {1991};
    r.area_name = "DEMO";
  }
};

const char* const kOppsettfeil[] = {"", " Feil ved fors|k p} lagring av detaljerte vannkraftresultater!",
                                    " Optimalisering og simulering kan utf|res, men detaljerte resultat",
                                    " kan ikke hentes ut for vannkraftsystemet."};

TEST(DriverDetailedOutput, RefusedAreaSwitchesTheDetailedResultsOffSilently) {
  test::TempDir dir(true);
  Ukeblokkvei p;
  p.d.Detaljoppsett->NPENM = 0;  // no load period: the area is refused
  const std::string out = ohne_svar([&] { ASSERT_EQ(standard_trinn(47).kjor(p.d), 0); });
  EXPECT_FALSE(p.d.Parametre.DetaljerteResultater);
  EXPECT_FALSE(p.d.Detaljoppsett->detailed);
  EXPECT_NE(out.find("For stor parameter i"), std::string::npos) << out;
  EXPECT_EQ(out.find(kOppsettfeil[1]), std::string::npos) << out;
  EXPECT_EQ(out.find(" >"), std::string::npos) << out;  // no pause
}

TEST(DriverDetailedOutput, UnwritableFileGivesTheSetUpLinesAndATwoLinePause) {
  test::TempDir dir(true);
  // A folder in the place of the detailed result file.
  std::filesystem::create_directory(dir.path() / "detsimres.h5");
  Ukeblokkvei p;
  const std::string out = ohne_svar([&] { ASSERT_EQ(standard_trinn(47).kjor(p.d), 0); });
  EXPECT_FALSE(p.d.Parametre.DetaljerteResultater);
  EXPECT_FALSE(p.d.Detaljoppsett->detailed);
  std::string blokk;
  for (const char* linje : kOppsettfeil) blokk += std::string(linje) + "\n";
  // The pause of two lines: three empty lines (then its prompt, unless the
  // console reads whole lines), no fourth.
  blokk += "\n\n\n";
  const std::size_t at = out.find(blokk);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_NE(out.substr(at + blokk.size(), 1), "\n") << out;
}

}  // namespace
}  // namespace vardolin
