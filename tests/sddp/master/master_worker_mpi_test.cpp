// Under mpirun (2, 3 or 4 processes): the whole SDDP of the master/worker
// scheme on the one-reservoir Clp stage gives what the lock-step scheme
// gives on one process (cut counts per week, every slot's cut, the
// backward and forward costs within 1e-9 relative, the stop iteration, the
// final simulation's aggregate result store: the twelve values of every
// load period, week and scenario, and its breach sums), also with two
// price scenarios as backward trial states (with room for every cut and
// with a store that fills and reuses slots) and through a head-correction
// pair, and with detailed results the detailed week block of every week and
// scenario in the detailed result file; a stage solve that fails on one worker ends every process with exit
// status 1, and the master writes no end-of-pass output, so a cut file of
// an earlier run stays as it was and no new one appears.
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "../../support/temp_dir.hpp"
#include "../loop/e2e_compare.hpp"
#include "../loop/e2e_fixture.hpp"
#include "detail_week_fixture.hpp"
#include "results/enmres/enmres_state.hpp"
#include "sddp/finalsim/final_simulation.hpp"
#include "sddp/finalsim/week_output.hpp"
#include "sddp/master/master_worker.hpp"
#include "sddp/runhooks/run_hooks.hpp"
#include "support/mpi_test.hpp"
#include "support/stdout_capture.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/process/stop.hpp"

namespace vardolin {
namespace {

using test::mpi_rank;

using test::this_process_of_the_run;

// The stage with its solves failing from solve number `feil_fra` on.
class TellendeStage final : public test::VidereStage {
 public:
  using VidereStage::VidereStage;
  int feil_fra = -1;
  int losninger = 0;
  void Los(const Stegoppgave& o, Stegsvar& svar) override {
    VidereStage::Los(o, svar);
    ++losninger;
    if (feil_fra > 0 && losninger >= feil_fra) svar.status = 99;
  }
};

void limits() {
  SDDPParametre.STAITER = 10;
  SDDPParametre.MINITER = 2;
  SDDPParametre.FKONV = 0.0f;
}

// Closes the solver and clears its layers: between the lock-step run and
// the master/worker run of one test.
void lukk_losere() {
  LUKK_LPLOSER();
  reset_clp_layer();
  reset_solver_bridge();
}

// The master/worker run `e` stopped after the same pass as the lock-step
// run `alone` (at least the third) with the same cut count in every week.
void expect_same_stop(const test::EndeTilEnde& e, const test::EndeTilEnde& alone) {
  EXPECT_GE(alone.stopp_iter, 3);
  EXPECT_EQ(e.stopp_iter, alone.stopp_iter);
  EXPECT_EQ(e.kutt.antkutt, alone.kutt.antkutt);
}

// The week data of a final-simulation solve of the one-reservoir stage
// (one load period), each quantity a different function of the solve, its
// scenario and week, as the run's week-data hook gives them: the stored
// energy is half the end volume, kept in the forward record for the next
// week; the pumped energy is the stored energy of the week before, so it
// shows the carry reaching the next week's solve; the non-storable inflow
// is 100 s + p, so it shows the store index. Discount factor 1 + (w -
// first week) / 100. The breach hook adds i x (100 s + p + t) to sum i
// (i = 1..12) and keeps the largest 100 s + p + t in sum 13.
struct Ukekrok {
  OneReservoirData data;
  Bruddsummer brudd{};
  bool detaljert = false;  // the weeks ask for detailed results
  float h[1] = {1.0f};
  float ref[1] = {}, prod[1] = {}, tapp[1] = {}, forbi[1] = {}, flom[1] = {}, tilsig[1] = {};
  float pris[1] = {}, periodeflom[1] = {}, fastkraft[1] = {}, brutto[1] = {}, pumpe[1] = {0.5f}, elastisk[1] = {},
        pumpet[1] = {};

  std::vector<double> verdi;

  explicit Ukekrok(OneReservoirData d) : data(std::move(d)) {}

  Ukeutdata utdata(std::int32_t uke) const {
    Ukeutdata u;
    u.fw = 1.0f + 0.01f * static_cast<float>(uke - data.forste_uke);
    u.forste_uke = data.forste_uke;
    u.siste_uke = data.forste_uke + data.uker - 1;
    u.detaljert = detaljert;
    return u;
  }

  // The detailed week block of a solve (area 1, one module), each value a
  // different function of the solve, its scenario and week: the end
  // volume, the week's cost, 100 s + p (the store index shows), the week,
  // 1e-3 x the future cost and the scenario's inflow.
  bool detaljdata(SDDPTilstand& t, const Stegsvar& svar, Detaljukedata& x) {
    const std::int32_t s = t.Scenario, W = data.uker;
    ref[0] = svar.sluttvolum.empty() ? 0.0f : static_cast<float>(svar.sluttvolum[0]);
    prod[0] = static_cast<float>(svar.umiddelbar);
    tapp[0] = static_cast<float>(100 * s + t.Prisscenario);
    forbi[0] = static_cast<float>(t.Uke);
    flom[0] = static_cast<float>(1.0e-3 * svar.fremtidig);
    tilsig[0] = static_cast<float>(data.tilsig[static_cast<std::size_t>((s - 1) * W + t.Steg - 1)]);
    x = Detaljukedata{1, 1, ref, prod, tapp, forbi, flom, tilsig};
    // The state rows: the solve's end state, each row's water value 1e-3 x
    // the future cost.
    verdi.assign(svar.sluttvolum.size(), 1.0e-3 * svar.fremtidig);
    x.tilstandsvolum = svar.sluttvolum;
    x.vannverdi = verdi;
    return true;
  }

  bool ukedata(SDDPTilstand& t, const Stegsvar& svar, Ukeresultatdata& r) {
    const std::int32_t s = t.Scenario, p = t.Prisscenario, T = data.scenarier, W = data.uker;
    const double v = svar.sluttvolum.empty() ? 0.0 : svar.sluttvolum[0];
    PArray<float, 2>& E = Forlengsdata.Startenergi;
    const float forrige = E.has_storage() ? E(s, p) : -1.0f;
    pris[0] = static_cast<float>(data.pris[static_cast<std::size_t>(((p - 1) * T + s - 1) * W + t.Steg - 1)]);
    periodeflom[0] = 0.25f * static_cast<float>(t.Steg);
    fastkraft[0] = static_cast<float>(svar.objektiv);
    brutto[0] = static_cast<float>(v + 1.0);
    elastisk[0] = static_cast<float>(t.Uke);
    pumpet[0] = forrige;
    Ukemengder& u = r.mengder;
    u.nper = 1;
    u.h = h;
    u.pris = pris;
    u.vannverdi = svar.magasindual.empty() ? 0.0f : static_cast<float>(-svar.magasindual[0]);
    u.magasin = static_cast<float>(0.5 * v);
    if (E.has_storage()) E(s, p) = u.magasin;
    u.flom = static_cast<float>(1.0e-3 * svar.fremtidig);
    u.tapping = static_cast<float>(svar.umiddelbar);
    u.regulerbart = static_cast<float>(data.tilsig[static_cast<std::size_t>((s - 1) * W + t.Steg - 1)]);
    u.uregulerbart = static_cast<float>(100 * s + p);
    u.periodeflom = periodeflom;
    u.fastkraft = fastkraft;
    u.brutto = brutto;
    u.pumpeforbruk = pumpe;
    u.priselastisk = elastisk;
    u.pumpet = pumpet;
    r.utdata = utdata(t.Uke);
    return true;
  }

  // The breach sums over every week, scenario and price scenario, by hand.
  Bruddsummer brudd_for_hand(std::int32_t S) const {
    Bruddsummer b{};
    for (std::int32_t s = 1; s <= data.scenarier; ++s)
      for (std::int32_t p = 1; p <= S; ++p)
        for (std::int32_t t = 1; t <= data.uker; ++t) {
          const double x = 100.0 * s + p + t;
          for (std::size_t i = 0; i < 11; ++i) b[i] += static_cast<double>(i + 1) * x;
          b[11] = std::max(b[11], 12.0 * x);  // the largest draw-down
          b[12] = std::max(b[12], x);
        }
    return b;
  }

  // Binds the week-data and breach hooks of this process; the master's
  // week layout.
  Ukeoppsettrutine bind() {
    Sluttsimdata.Ukedata = [this](SDDPTilstand& t, const Stegsvar& svar, Ukeresultatdata& r) {
      return ukedata(t, svar, r);
    };
    Sluttsimdata.SummerBrudd = [this](SDDPTilstand& t, const Ukeresultatdata&) {
      const double x = 100.0 * t.Scenario + t.Prisscenario + t.Steg;
      for (std::size_t i = 0; i < 11; ++i) brudd[i] += static_cast<double>(i + 1) * x;
      brudd[11] = std::max(brudd[11], 12.0 * x);  // the largest draw-down
      brudd[12] = std::max(brudd[12], x);
    };
    Sluttsimdata.NullstillBruddsummer = [this] { brudd.fill(0.0); };
    return [this](SDDPTilstand&, std::int32_t uke, Ukeoppsett& o) {
      o.Lastperioder = 1;
      o.h = h;
      o.utdata = utdata(uke);
      return true;
    };
  }
};

// The aggregate store of the final simulation as a run left it.
struct Lagerbilde {
  std::vector<std::int32_t> extents;
  std::vector<float> verdier;
};

Lagerbilde lager() {
  const PArray<float, 4>& a = enmres_state().enmres_period_values;
  Lagerbilde b;
  if (!a.has_storage()) return b;
  for (int i = 1; i <= 4; ++i) b.extents.push_back(a.extent(i));
  b.verdier.assign(a.begin(), a.end());
  return b;
}

// The two stores agree within 1e-9 relative (single precision: equal
// unless a value lies within 1e-9 of a rounding boundary); every week and
// store index of `e` holds its scenario's entry 100 s + p (all written).
// The store holds the weeks by their number in the year: the W weeks of
// the run are the last W of its week extent, the weeks before are unset.
void expect_same_store(const Lagerbilde& e, const Lagerbilde& alene, std::int32_t T, std::int32_t S,
                       std::int32_t W) {
  ASSERT_EQ(e.extents, alene.extents);
  ASSERT_EQ(e.extents.size(), 4u);
  ASSERT_GE(e.extents[1], W);
  ASSERT_EQ(e.extents, (std::vector<std::int32_t>{1, e.extents[1], T * S, kEnmresResults}));
  const std::int32_t uker = e.extents[1];
  for (std::size_t i = 0; i < e.verdier.size(); ++i) {
    const float a = e.verdier[i], b = alene.verdier[i];
    EXPECT_LE(std::abs(a - b), std::max(1e-9 * std::abs(b), static_cast<double>(std::nextafter(std::abs(b), 1e30f) -
                                                                                 std::abs(b))))
        << "store entry " << i;
  }
  const std::size_t kolonne = static_cast<std::size_t>(uker) * static_cast<std::size_t>(T * S);
  for (std::int32_t s = 1; s <= T; ++s)
    for (std::int32_t p = 1; p <= S; ++p)
      for (std::int32_t w = uker - W + 1; w <= uker; ++w) {
        const std::size_t i = 6 * kolonne + static_cast<std::size_t>((lagerindeks(s, p, S) - 1) * uker + w - 1);
        EXPECT_EQ(e.verdier[i], static_cast<float>(100 * s + p)) << "scenario " << s << " " << p << " week " << w;
      }
}

// The master/worker SDDP over every process of the run, with the
// fixture's records filled on the master.
struct MasterArbeiderKjoring {
  test::EndeTilEnde& e;
  TellendeStage stage;
  MasterArbeiderdata d;
  Ukekrok uker;
  bool kuttfil = false;  // the end-of-pass output writes KUTT.SDDP in the working folder
  explicit MasterArbeiderKjoring(test::EndeTilEnde& ee) : e(ee), stage(ee.stage), uker(ee.data) {}

  void kjor() {
    koble_ukeresultater(d, uker.bind(), &uker.brudd);
    e.m.Nomaster = false;
    e.b.komm = nullptr;
    e.ld.Stegseam = &stage;
    d.Laasesteg = &e.ld;
    d.Loop = laasesteg_rutiner(e.ld);
    d.EtterFase = [this, ekstra = d.EtterFase](SDDPTilstand& t, std::int32_t fase) {
      if (fase == kFaseBaklengs) {
        ++e.sweeps;
        e.kkost.push_back(t.Kkost);
      }
      if (fase == kFaseForlengs) e.fkost.push_back(t.Fkost);
      if (ekstra) ekstra(t, fase);
    };
    d.SkrivKuttOgRapporter = [this](SDDPTilstand& t) {
      if (mpi_rank() != 0) return;
      e.stopp_iter = t.Iter;
      const KuttLager& l = t.Lager;
      for (std::int32_t w = 1; w <= e.data.uker; ++w) {
        e.kutt.antkutt.push_back(l.AntKutt(w));
        for (std::int32_t i = 1; i <= l.Kuttkapasitet; ++i) {
          e.kutt.koef.push_back(l.Kuttkoeff(1, i, 1, w));
          e.kutt.konst.push_back(l.Kuttkonst(i, 1, w));
        }
      }
      // The output of a pass writes the cut file.
      if (kuttfil) std::ofstream("KUTT.SDDP", std::ios::binary) << "new cuts";
    };
    SDDPRutiner r;
    sett_master_arbeider_rutiner(r, d);
    SDDPTilstand t;
    KjorSDDP(e.m, r, t);
  }
};

class MasterWorkerMpi : public testing::Test {
 protected:
  void SetUp() override {
    reset_clp_layer();
    reset_solver_bridge();
    reset_fordeling();
    reset_mpi_oppgavesett();
    reset_sluttsimdata();
    reset_enmres_module();
  }
  void TearDown() override {
    LUKK_LPLOSER();
    reset_clp_layer();
    reset_solver_bridge();
    reset_mpi_prosess();
    reset_fordeling();
    reset_mpi_oppgavesett();
    reset_sluttsimdata();
    reset_enmres_module();
  }
};

using test::expect_close;

TEST_F(MasterWorkerMpi, GivesWhatOneLockStepProcessGives) {
  reset_mpi_prosess();
  test::EndeTilEnde alone(test::seks_scenarier(), 25.0, 40);
  limits();
  Ukekrok uker(alone.data);
  (void)uker.bind();
  (void)test::stdout_of([&] { alone.kjor(false); });
  ASSERT_FALSE(trace_has_error());
  const double markedsverdi = Sluttsimdata.Markedsverdi, sluttverdi = Forlengsdata.Sluttverdi;
  const Lagerbilde lager_alene = lager();
  EXPECT_EQ(uker.brudd, uker.brudd_for_hand(1));
  reset_enmres_module();
  lukk_losere();

  this_process_of_the_run();
  test::EndeTilEnde e(test::seks_scenarier(), 25.0, 40);
  limits();
  this_process_of_the_run();
  MasterArbeiderKjoring run(e);
  (void)test::stdout_of([&] { run.kjor(); });
  EXPECT_FALSE(trace_has_error()) << "process " << mpi_rank();
  if (mpi_rank() != 0) return;
  expect_same_stop(e, alone);
  test::expect_same_cuts_and_costs(e, alone);
  // The final simulation's sums came back in the answers' week chunks.
  EXPECT_NE(markedsverdi, 0.0);
  EXPECT_NEAR(Sluttsimdata.Markedsverdi, markedsverdi, 1e-6 * std::abs(markedsverdi));  // single precision
  EXPECT_NEAR(Forlengsdata.Sluttverdi, sluttverdi, 1e-9 * std::max(1.0, std::abs(sluttverdi)));
  // The week results came back in the chunks and went into the same store;
  // the breach sums the workers' solves added reached the master's sums.
  expect_same_store(lager(), lager_alene, 6, 1, 4);
  EXPECT_EQ(run.uker.brudd, uker.brudd_for_hand(1));
}

TEST_F(MasterWorkerMpi, StageFailureOnOneWorkerEndsEveryProcess) {
  test::TempDir dir(true);
  if (mpi_rank() == 0) std::ofstream("KUTT.SDDP", std::ios::binary) << "cuts of an earlier run";
  MPI_Barrier(MPI_COMM_WORLD);
  this_process_of_the_run();
  test::EndeTilEnde e(test::seks_scenarier(), 25.0, 40);
  limits();
  this_process_of_the_run();
  MasterArbeiderKjoring run(e);
  run.kuttfil = true;
  // Worker 1 fails from its 30th solve on (in the second backward sweep or later).
  if (mpi_rank() == 1) run.stage.feil_fra = 30;
  set_stop_throws(true);
  set_collective_stop_wait(5.0);
  int code = -1;
  (void)test::stdout_of([&] {
    try {
      run.kjor();
    } catch (const ProcessStopped& x) {
      code = x.exit_code;
    }
  });
  set_stop_throws(false);
  reset_collective_stop();
  EXPECT_EQ(code, 1) << "process " << mpi_rank();
  if (mpi_rank() == 0) {
    std::ifstream in("KUTT.SDDP", std::ios::binary);
    const std::string innhold((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(innhold, "cuts of an earlier run");
    EXPECT_EQ(e.stopp_iter, -1);
    EXPECT_GE(e.sweeps, 1);  // the failure came after the first sweep
  }
  trace_init();
  MPI_Barrier(MPI_COMM_WORLD);
}

// The six-scenario case with two price scenarios, both used as backward
// trial states (E = 2): the second price series is dearer in the first
// weeks and cheaper later.
OneReservoirData to_prisscenarier() {
  OneReservoirData d = test::seks_scenarier();
  d.prisscenarier = 2;
  const std::vector<double> andre = {20.0, 28.0, 11.0, 16.0};
  for (int j = 0; j < 6; ++j) d.pris.insert(d.pris.end(), andre.begin(), andre.end());
  return d;
}

void bruk_prisscenarier(test::EndeTilEnde& e) {
  const std::int32_t T = e.data.scenarier, W = e.data.uker;
  e.m.AntPrisscenarier = 2;
  e.m.AntTilsigsutfall = 2;
  PArray<double, 4> mv;
  mv.allocate({1, 1, 1, 0}, {1, T, 2, W + 1});  // lower bounds, extents
  for (std::int32_t p = 1; p <= 2; ++p)
    for (std::int32_t j = 1; j <= T; ++j)
      for (std::int32_t w = 0; w <= W; ++w) {
        // The second price scenario's trial states lie apart from the
        // first's (no two backward problems share a trial state).
        const double v = e.magvol(1, j, 1, w);
        mv(1, j, p, w) = p == 1 || w == 0 ? v : v + 100.0 / (2.0 * (T + 1));
      }
  e.magvol = std::move(mv);
}

// E = 2: the backward problems of every stage after the first, the cuts,
// the forward passes and the stop agree with the lock-step scheme. Stage 1
// differs by design: the master hands out one problem per price level
// (trial state 1, price scenario 1), the lock-step stage solves both price
// scenarios. Here both start from the same reservoir, so the lock-step
// backward cost is twice the master's (each scheme prints its own: the
// lock-step divides by E, the master does not, and the printed values
// agree); and the binding counts of the stage-1 solves, which score the
// cuts of week 1, differ, so week 1 holds its cuts in other slots (with
// room for every cut no slot is reused and the cuts are the same). With
// room for fewer cuts than two sweeps form (20 < 2 x 12), the later sweeps
// reuse slots by their scores: every slot of every week after week 1 still
// agrees, since those scores come from the same backward and forward
// solves in both schemes; week 1 keeps the same cuts here as well (its
// scores differ, but not in the cuts they drop).
TEST_F(MasterWorkerMpi, TwoPriceScenariosAsTrialStates) {
  for (const std::int32_t rom : {200, 20}) {
    SCOPED_TRACE("room " + std::to_string(rom));
    SetUp();
    reset_mpi_prosess();
    test::EndeTilEnde alone(to_prisscenarier(), 25.0, rom);
    bruk_prisscenarier(alone);
    limits();
    Ukekrok uker(alone.data);
    (void)uker.bind();
    (void)test::stdout_of([&] { alone.kjor(false); });
    ASSERT_FALSE(trace_has_error()) << trace_errors().text(1);
    const Lagerbilde lager_alene = lager();
    reset_enmres_module();
    lukk_losere();

    this_process_of_the_run();
    test::EndeTilEnde e(to_prisscenarier(), 25.0, rom);
    bruk_prisscenarier(e);
    limits();
    this_process_of_the_run();
    MasterArbeiderKjoring run(e);
    (void)test::stdout_of([&] { run.kjor(); });
    EXPECT_FALSE(trace_has_error()) << "process " << mpi_rank();
    const Lagerbilde lager_mw = lager();
    TearDown();
    if (mpi_rank() != 0) continue;
    expect_same_stop(e, alone);
    // The small store is full in every week with cuts: slots were reused.
    if (rom < 200) {
      for (std::size_t w = 0; w + 1 < alone.kutt.antkutt.size(); ++w) EXPECT_EQ(alone.kutt.antkutt[w], rom) << w;
    }
    const auto C = static_cast<std::size_t>(rom);
    ASSERT_EQ(e.kutt.koef.size(), 4 * C);
    ASSERT_EQ(alone.kutt.koef.size(), 4 * C);
    auto uke1 = [](const test::Kuttbilde& k) {
      std::vector<std::pair<double, double>> v;
      for (std::size_t i = 0; i < static_cast<std::size_t>(k.antkutt[0]); ++i) v.emplace_back(k.koef[i], k.konst[i]);
      std::sort(v.begin(), v.end());
      return v;
    };
    const auto a = uke1(e.kutt), b = uke1(alone.kutt);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(a[i].first, b[i].first, 1e-9 * std::max(1.0, std::abs(b[i].first))) << "week 1, cut " << i;
      EXPECT_NEAR(a[i].second, b[i].second, 1e-9 * std::max(1.0, std::abs(b[i].second))) << "week 1, cut " << i;
    }
    auto fra_uke2 = [C](const std::vector<double>& v) {
      return std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(C), v.end());
    };
    expect_close(fra_uke2(e.kutt.koef), fra_uke2(alone.kutt.koef), "coefficient");
    expect_close(fra_uke2(e.kutt.konst), fra_uke2(alone.kutt.konst), "constant");
    expect_close(e.fkost, alone.fkost, "F-kost");
    std::vector<double> dobbel(e.kkost);
    for (double& k : dobbel) k *= 2.0;
    expect_close(dobbel, alone.kkost, "K-kost");
    // The final simulation (two price scenarios per scenario) stores the
    // same weeks at the same store indexes.
    expect_same_store(lager_mw, lager_alene, 6, 2, 4);
  }
}

// Every draw of a pass's inflow noise on any worker uses the seed the
// master took for that pass: each worker's seeds are, in order, a part of
// the master's (a worker idle in a pass draws nothing and is not behind in
// the next). Six scenarios, and one scenario (fewer than the workers when
// three or more processes run).
TEST_F(MasterWorkerMpi, EveryWorkerDrawsThePassNoiseFromTheMastersSeed) {
  for (const bool en_scenario : {false, true}) {
    this_process_of_the_run();
    OneReservoirData data = test::seks_scenarier();
    if (en_scenario) {
      data.scenarier = 1;
      data.pris.resize(4);
      data.tilsig.resize(4);
    }
    test::EndeTilEnde e(data, 25.0, 40);
    limits();
    this_process_of_the_run();
    std::vector<std::uint64_t> fro;
    std::uint64_t klokke = 7000;
    Forlengsdata.Klokkefro = [&] { return mpi_rank() == 0 ? ++klokke : std::uint64_t{99}; };
    Forlengsdata.TrekkStoy = [&](std::uint64_t f) {
      fro.push_back(f);
      return 0;
    };
    MasterArbeiderKjoring run(e);
    run.d.EtterFase = [&](SDDPTilstand&, std::int32_t fase) {
      if (fase != kFaseBaklengs) fro.push_back(Fordeling.Passfro);
    };
    (void)test::stdout_of([&] { run.kjor(); });
    ASSERT_FALSE(trace_has_error()) << "process " << mpi_rank();
    int n = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &n);
    constexpr int kMaks = 64;
    std::vector<std::uint64_t> egne(kMaks, 0), alle(static_cast<std::size_t>(kMaks * n), 0);
    ASSERT_LE(fro.size(), static_cast<std::size_t>(kMaks));
    std::copy(fro.begin(), fro.end(), egne.begin());
    MPI_Gather(egne.data(), kMaks, MPI_UINT64_T, alle.data(), kMaks, MPI_UINT64_T, 0, MPI_COMM_WORLD);
    if (mpi_rank() != 0) continue;
    const std::vector<std::uint64_t> master(fro);
    ASSERT_GE(master.size(), 3u);
    std::size_t trekk = 0;
    for (int w = 1; w < n; ++w) {
      std::size_t i = 0;
      for (int k = 0; k < kMaks; ++k) {
        const std::uint64_t f = alle[static_cast<std::size_t>(w * kMaks + k)];
        if (f == 0) break;
        ++trekk;
        while (i < master.size() && master[i] != f) ++i;
        EXPECT_LT(i, master.size()) << "worker " << w << " drew from seed " << f;
        ++i;
      }
    }
    EXPECT_GE(trekk, master.size());  // every pass was drawn by some worker
  }
}

// What the end of one pass held.
struct Passbilde {
  bool forste_i_paret = false;
  bool leste_hkorr = false;
  std::int32_t iter = 0;
  std::vector<std::int32_t> antkutt;
  std::vector<double> koef, konst;
  Lagerbilde lager;  // the final simulation's store
};

Passbilde bilde(const SDDPTilstand& t, std::int32_t uker) {
  Passbilde p;
  p.forste_i_paret = t.Hogdeomkjoring;
  p.leste_hkorr = t.BrukerHkorr;
  p.iter = t.Iter;
  const KuttLager& l = t.Lager;
  for (std::int32_t w = 1; w <= uker; ++w) {
    p.antkutt.push_back(l.AntKutt(w));
    for (std::int32_t i = 1; i <= l.Kuttkapasitet; ++i) {
      p.koef.push_back(l.Kuttkoeff(1, i, 1, w));
      p.konst.push_back(l.Kuttkonst(i, 1, w));
    }
  }
  return p;
}

void par_oppsett(test::EndeTilEnde& e) {
  SDDPParametre.STAITER = 6;
  SDDPParametre.MINITER = 2;
  SDDPParametre.STAITER1 = 3;
  SDDPParametre.MINITER1 = 2;
  SDDPParametre.FKONV = 0.0f;
  e.m.IngenHogde = false;
  e.m.Hogdebryter = true;
  e.m.Kjormodusfiler = KjormodusFiler{};  // the real readers in the folder
}

// The run driver's one binding over the fixture (either scheme, as the
// process count chooses): the week data and layout of `uker`, the reports
// of the run hooks; every pass end is recorded in `pass` (with
// `bare_master` only on process 0).
void koble_kjoring(test::EndeTilEnde& e, Kjorekoblinger& k, SDDPRutiner& r, MasterArbeiderdata& d, Ukekrok& uker,
                   std::vector<Passbilde>& pass, bool bare_master) {
  k.Ukedata = [&uker](SDDPTilstand& t, const Stegsvar& svar, Ukeresultatdata& u) { return uker.ukedata(t, svar, u); };
  KobleMasterArbeiderkjoring(k, r, e.ld, d, uker.bind());
  auto opptak = [&pass, bare_master](std::function<void(SDDPTilstand&)> ut) {
    return [&pass, ut, bare_master](SDDPTilstand& t) {
      if (!bare_master || mpi_rank() == 0) {
        pass.push_back(bilde(t, 6));
        pass.back().lager = lager();
      }
      ut(t);
    };
  };
  r.SkrivKuttOgRapporter = opptak(r.SkrivKuttOgRapporter);  // the lock-step loop's
  d.SkrivKuttOgRapporter = opptak(d.SkrivKuttOgRapporter);  // the master loop's
}

// Runs the SDDP of `e` bound by koble_kjoring (its console output dropped),
// recording every pass end in `pass`.
void kjor_med_pass(test::EndeTilEnde& e, std::vector<Passbilde>& pass, bool bare_master) {
  MasterArbeiderdata d;
  Ukekrok uker(e.data);
  Kjorekoblinger k;
  SDDPRutiner r;
  koble_kjoring(e, k, r, d, uker, pass, bare_master);
  SDDPTilstand t;
  (void)test::stdout_of([&] { KjorSDDP(e.m, r, t); });
}

// A head-correction pair with the real work files and end-of-pass output,
// both runs bound by the run driver's one call: the master/worker scheme
// (every process in the master's folder) runs the two passes of the
// lock-step scheme with the same cuts and final-simulation store, and each worker,
// told of the rerun once, stays in its loop until the one finish message.
// The six deterministic weeks have one scenario: with several workers most
// of them stay idle in the forward passes.
TEST_F(MasterWorkerMpi, HeadCorrectionPairGivesWhatLockStepGives) {
  std::vector<Passbilde> alene;
  {
    test::TempDir dir(true);
    reset_mpi_prosess();
    test::EndeTilEnde e(test::seks_uker(), 30.0, 40);
    par_oppsett(e);
    e.b.komm = &e.en;
    kjor_med_pass(e, alene, false);
    ASSERT_FALSE(trace_has_error());
    lukk_losere();
  }
  ASSERT_EQ(alene.size(), 2u);
  reset_enmres_module();

  // One folder for the run: the master's.
  const test::MastersFolder mappe;

  this_process_of_the_run();
  test::EndeTilEnde e(test::seks_uker(), 30.0, 40);
  par_oppsett(e);
  this_process_of_the_run();
  e.m.Nomaster = false;
  e.b.komm = nullptr;
  std::vector<Passbilde> pass;
  kjor_med_pass(e, pass, true);
  EXPECT_FALSE(trace_has_error()) << "process " << mpi_rank();
  MPI_Barrier(MPI_COMM_WORLD);
  mappe.leave();
  if (mpi_rank() != 0) return;
  ASSERT_EQ(pass.size(), 2u);
  EXPECT_TRUE(pass[0].forste_i_paret);
  EXPECT_FALSE(pass[1].forste_i_paret);
  EXPECT_TRUE(pass[1].leste_hkorr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(pass[i].iter, alene[i].iter) << "pass " << i;
    EXPECT_EQ(pass[i].antkutt, alene[i].antkutt) << "pass " << i;
    expect_close(pass[i].koef, alene[i].koef, "coefficient");
    expect_close(pass[i].konst, alene[i].konst, "constant");
    expect_same_store(pass[i].lager, alene[i].lager, 1, 1, 6);
  }
}

// The six module series of a run's detailed result file after the run.
std::vector<std::vector<double>> detaljer(test::Detaljfil& fil) {
  fil.lukk();
  std::vector<std::vector<double>> v;
  for (const char* navn : {"reservoir", "hydro_prod", "draw_down", "bypass", "spillage", "reservoir_inflow"})
    v.push_back(fil.serie(navn));
  return v;
}

// The run driver's one binding with detailed results: the week data, the
// detailed week block and the layout of `uker`.
void koble_detaljer(test::EndeTilEnde& e, Kjorekoblinger& k, SDDPRutiner& r, MasterArbeiderdata& d, Ukekrok& uker) {
  uker.detaljert = true;
  k.Ukedata = [&uker](SDDPTilstand& t, const Stegsvar& svar, Ukeresultatdata& u) { return uker.ukedata(t, svar, u); };
  k.Detaljdata = [&uker](SDDPTilstand& t, const Stegsvar& svar, Detaljukedata& x) {
    return uker.detaljdata(t, svar, x);
  };
  KobleMasterArbeiderkjoring(k, r, e.ld, d, uker.bind());
}

// Runs the SDDP of `e` bound by koble_detaljer, its console output dropped.
void kjor_med_detaljer(test::EndeTilEnde& e) {
  Ukekrok uker(e.data);
  Kjorekoblinger k;
  MasterArbeiderdata d;
  SDDPRutiner r;
  koble_detaljer(e, k, r, d, uker);
  SDDPTilstand t;
  (void)test::stdout_of([&] { KjorSDDP(e.m, r, t); });
}

// With detailed results the master writes the detailed week block of every
// week and scenario that the lock-step run writes (both bound by the run
// driver's one call, each process in a folder of its own): the same values
// of every module series (read with the HDF5 library) at the same week and
// store index, within 1e-9 relative (single precision: equal); the
// lock-step file holding in year s, week w its scenario's 100 s + 1, the
// week's number and the scenario's inflow of the week.
TEST_F(MasterWorkerMpi, DetailedWeeksGiveWhatLockStepGives) {
  const OneReservoirData data = test::seks_scenarier();
  std::vector<std::vector<double>> alene;
  {
    reset_mpi_prosess();
    test::Detaljfil fil(1, data.forste_uke, data.forste_uke + data.uker - 1, data.scenarier);
    test::EndeTilEnde e(data, 25.0, 40);
    limits();
    e.b.komm = &e.en;
    kjor_med_detaljer(e);
    ASSERT_FALSE(trace_has_error()) << trace_errors().text(1);
    alene = detaljer(fil);
    lukk_losere();
  }
  reset_enmres_module();

  this_process_of_the_run();
  test::Detaljfil fil(1, data.forste_uke, data.forste_uke + data.uker - 1, data.scenarier);
  test::EndeTilEnde e(data, 25.0, 40);
  limits();
  this_process_of_the_run();
  e.m.Nomaster = false;
  e.b.komm = nullptr;
  kjor_med_detaljer(e);
  EXPECT_FALSE(trace_has_error()) << "process " << mpi_rank();
  MPI_Barrier(MPI_COMM_WORLD);
  if (mpi_rank() != 0) return;
  const std::vector<std::vector<double>> mw = detaljer(fil);
  // The lock-step file by hand: year s (the store index) and week w hold
  // 100 s + 1, the week's number and the scenario's inflow of the week.
  const std::size_t W = static_cast<std::size_t>(data.uker), T = static_cast<std::size_t>(data.scenarier);
  ASSERT_EQ(alene.size(), 6u);
  ASSERT_EQ(alene[2].size(), T * W);
  for (std::size_t i = 0; i < T * W; ++i) {
    EXPECT_EQ(alene[2][i], static_cast<double>(100 * (i / W + 1) + 1)) << i;
    EXPECT_EQ(alene[3][i], static_cast<double>(data.forste_uke) + static_cast<double>(i % W)) << i;
    EXPECT_EQ(alene[5][i], data.tilsig[i]) << i;
  }
  ASSERT_EQ(mw.size(), alene.size());
  for (std::size_t q = 0; q < 6; ++q) {
    ASSERT_EQ(mw[q].size(), alene[q].size()) << "series " << q;
    for (std::size_t i = 0; i < mw[q].size(); ++i)
      EXPECT_LE(std::abs(mw[q][i] - alene[q][i]), 1e-9 * std::abs(alene[q][i])) << "series " << q << " value " << i;
  }
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
