// The worker loop in one process over the scripted transport, on the
// one-reservoir Clp stage with two price levels: the task packs are made
// by the master's packing from a second state record of the same model.
// Two tasks of one stage and level build the stage and set the price state
// once; a lower level keeps the price state; the first forward task raises
// the iteration count; the first task of a rerun is unpacked again into
// the new pass state; a failed solve answers under tag 0 from then on and
// the loop still ends at the finish message. A final-simulation solve
// sends the week quantities of the run's week-data hook in its answer's
// chunk, and a week with more load periods than the chunk is a failure; a
// week whose layout asks for detailed results sends the run's detailed
// week block in the chunk, and a block that does not match the week's data
// or layout is a failure.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../loop/e2e_fixture.hpp"
#include "sddp/finalsim/final_simulation.hpp"
#include "sddp/master/master_worker.hpp"
#include "sddp/packs/pack_transport.hpp"
#include "sddp/state/pass_setup.hpp"

namespace vardolin {
namespace {

// The stage, counting its builds and price states and recording the cut
// count each solve sees.
class TelleStage final : public test::VidereStage {
 public:
  using VidereStage::VidereStage;
  int bygg = 0, prisnivaa = 0, feil_fra = -1;
  std::vector<int> antkut;
  int ByggSteg(std::int32_t steg, std::int32_t uke, std::span<const float> r, bool ingen) override {
    ++bygg;
    return VidereStage::ByggSteg(steg, uke, r, ingen);
  }
  void SettPrisnivaa(std::int32_t k) override {
    ++prisnivaa;
    VidereStage::SettPrisnivaa(k);
  }
  void Los(const Stegoppgave& o, Stegsvar& svar) override {
    VidereStage::Los(o, svar);
    antkut.push_back(o.kutt1.antkut);
    if (feil_fra >= 0 && static_cast<int>(antkut.size()) >= feil_fra) svar.status = 99;
  }
};

// Four weeks, six scenarios, two price levels, two noise levels.
OneReservoirData to_nivaaer() {
  OneReservoirData d;
  d.uker = 4;
  d.forste_uke = 40;
  d.scenarier = 6;
  d.prisnivaa = 2;
  d.stoynivaa = 2;
  d.vmax = 100.0;
  d.qmax = 40.0;
  d.straff = 200.0;
  d.nivaapris = {12.0, 25.0, 18.0, 30.0, 14.0, 27.0, 20.0, 32.0};
  for (int j = 0; j < 6; ++j) d.pris.insert(d.pris.end(), {12.0, 25.0, 18.0, 30.0});
  d.tilsig = {4, 18, 9, 7, 16, 3, 12, 10, 8, 8, 8, 8, 1, 15, 6, 20, 11, 2, 17, 5, 6, 9, 3, 14};
  d.stoytilsig = {2.0, 6.0, 4.0, 5.0, 14.0, 20.0, 16.0, 13.0};
  d.stoyvekt = {0.3, 0.7};
  return d;
}

// One scripted task: its table entry and the notices its pack carries.
struct Oppg {
  std::int32_t type, steg, indeks, nivaa;
  bool ny = false, omkjoring = false;
};

class Worker : public testing::Test {
 protected:
  test::EndeTilEnde e{to_nivaaer(), 25.0, 40};
  TelleStage stage{e.stage};
  SkriptPakketransport tr;
  MasterArbeiderdata d;
  int init_pass = 0, felles_feil = 0;

  void SetUp() override {
    reset_clp_layer();
    reset_solver_bridge();
    reset_mpi_oppgavesett();
    MPIProsess.AntProsesser = 2;
    MPIProsess.ProsessNr = 1;
    MPIProsess.Master = 0;
    MPIProsess.Parallell = 0;
    e.m.AntPrisnivaa = 2;
    e.m.Nomaster = false;
    e.b.Prismodellnivaaer = 2;
    e.b.Overgang = [](std::int32_t, std::int32_t, std::int32_t) { return 0.5; };
    e.ld.Stegseam = &stage;
    d.Laasesteg = &e.ld;
    d.Loop = laasesteg_rutiner(e.ld);
    d.Loop.NoenFeil = [](bool egen) { return egen; };
    d.Loop.AvsluttVedFeil = [this] { ++felles_feil; };
    d.InitPass = [this](SDDPTilstand& t) {
      ++init_pass;
      InitSDDPPass(t);
    };
    set_pakketransport(&tr);
  }
  void TearDown() override {
    set_pakketransport(nullptr);
    LUKK_LPLOSER();
    reset_clp_layer();
    reset_solver_bridge();
    reset_mpi_prosess();
    reset_mpi_oppgavesett();
    reset_sddp_moduldata();
    reset_sluttsimdata();
    trace_init();
  }

  // The packs of `oppgaver` as the master makes them (one cut in every
  // week), then the finish message, into the worker's queue.
  void skript(const std::vector<Oppg>& oppgaver) {
    SDDPTilstand m;
    InitSDDPTilstand(e.m, m);
    InitSDDPPass(m);
    MPIOppgavesett sett;
    ASSERT_EQ(AllokerPakkerMedFro(m, sett, 1 << 20), 0);
    for (std::int32_t w = 1; w <= m.Lager.AntKutt.extent(1); ++w) m.Lager.AntKutt(w) = 1;
    Oppgavetillegg v;
    v.Forsteuke = e.data.forste_uke;  // the final simulation's tasks name their week
    for (const Oppg& o : oppgaver) {
      std::int32_t j = 0;
      for (std::int32_t i = 1; i <= sett.Storrelser.AntOppgaver && j == 0; ++i) {
        const MPIOppgave x = oppgave(sett, i);
        if (x.Type == o.type && x.Steg == o.steg && x.Indeks == o.indeks && x.Prisnivaa == o.nivaa) j = i;
      }
      ASSERT_GT(j, 0);
      SDDPSkjema.NyIterasjon = o.ny;
      SDDPSkjema.OmkjoringHkorr = o.omkjoring;
      ASSERT_EQ(PakkOppgave(m, v, sett, 1, j, o.type), 0);
      const std::int64_t n = o.type == kOppgaveBaklengs ? sett.Baklengslengde : sett.OppgavePakke.size();
      tr.innboks.push_back({0, j, std::vector<double>(sett.OppgavePakke.begin(), sett.OppgavePakke.begin() + n)});
    }
    tr.innboks.push_back({0, 0, {}});
    AvsluttSDDPPass(m);
    SDDPSkjema = SDDPSkjemaRecord{};
    SDDPSkjema.MasterArbeider = true;
    SDDPSkjema.SluttsimFordelt = true;
  }

  // The worker loop on its own record; the answers' tags.
  std::vector<int> kjor(SDDPTilstand& w) {
    InitSDDPTilstand(e.m, w);
    testing::internal::CaptureStdout();
    SDDPArbeider(w, d);
    (void)testing::internal::GetCapturedStdout();
    std::vector<int> tags;
    for (const auto& s : tr.sendt) {
      EXPECT_EQ(s.prosess, 0);
      tags.push_back(s.merke);
    }
    return tags;
  }
};

// A stage is built once; the price level is set whenever a task comes at
// another level than the last one, lower ones included (a worker that has
// used up its own run of a stage takes tasks from another run).
TEST_F(Worker, BuildsAStageOnceAndSetsThePriceLevelOnEachChange) {
  skript({{1, 4, 1, 1, true},
          {1, 4, 2, 1},
          {1, 4, 1, 2},
          {1, 4, 3, 1},  // a lower level: set again
          {1, 3, 1, 1}});
  SDDPTilstand w;
  const std::vector<int> tags = kjor(w);
  ASSERT_EQ(tags.size(), 5u);
  for (int t : tags) EXPECT_GT(t, 0);
  EXPECT_EQ(stage.bygg, 2);
  EXPECT_EQ(stage.prisnivaa, 4);
  EXPECT_EQ(stage.antkut.size(), 10u);  // two noise levels per problem
  EXPECT_FALSE(trace_has_error());
  EXPECT_EQ(felles_feil, 0);
}

TEST_F(Worker, TheFirstForwardTaskRaisesTheIteration) {
  skript({{1, 4, 1, 1, true}, {2, 1, 1, 0, true}, {2, 1, 2, 0}, {2, 2, 1, 0}});
  SDDPTilstand w;
  const std::vector<int> tags = kjor(w);
  ASSERT_EQ(tags.size(), 4u);
  for (int t : tags) EXPECT_GT(t, 0);
  EXPECT_EQ(w.Iter, 1);
  EXPECT_FALSE(trace_has_error());
}

// The rerun notice on the first task: the pass is set up again and the
// task unpacked into it (the solve sees the pack's cut, which the new
// pass's empty cut store would not hold).
TEST_F(Worker, TheFirstTaskOfARerunIsUnpackedIntoTheNewPass) {
  skript({{1, 4, 1, 1, true, true}, {1, 4, 2, 1}});
  SDDPTilstand w;
  const std::vector<int> tags = kjor(w);
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(init_pass, 2);
  ASSERT_EQ(stage.antkut.size(), 4u);
  for (int n : stage.antkut) EXPECT_EQ(n, 1);
  EXPECT_FALSE(trace_has_error());
}

// An answer travels as long as its layout, not as the result pack (which
// is sized for the final simulation's week chunks): a backward answer L +
// f + n + 3 doubles, a forward answer f + n x nS + 2 (no unit states).
TEST_F(Worker, AnswersCarryOnlyTheirLayout) {
  skript({{1, 4, 1, 1, true}, {2, 1, 1, 0, true}});
  SDDPTilstand w;
  const std::vector<int> tags = kjor(w);
  ASSERT_EQ(tags.size(), 2u);
  for (int t : tags) EXPECT_GT(t, 0);
  const std::int32_t L = w.Kuttlengde, f = w.Kuttkapasitet, n = w.AntModuler;
  const std::int32_t nS = w.modell && w.modell->magvol && w.modell->magvol->has_storage()
                              ? w.modell->magvol->extent(3)
                              : w.PassPrisscenarier;
  ASSERT_GT(L, 0);
  ASSERT_GT(f, 0);
  ASSERT_GT(nS, 0);
  EXPECT_EQ(tr.sendt[0].innhold.size(), static_cast<std::size_t>(L + f + n + 3));
  EXPECT_EQ(tr.sendt[1].innhold.size(), static_cast<std::size_t>(f + n * nS + 2));
  EXPECT_FALSE(trace_has_error());
}

// A failed solve: that answer and every later one under tag 0 with error
// 600, the loop goes on to the finish message, and the processes' closing
// agreement learns of the failure.
TEST_F(Worker, AFailedSolveAnswersUnderTagZeroUntilTheFinish) {
  skript({{1, 4, 1, 1, true}, {1, 4, 2, 1}, {1, 4, 3, 1}});
  stage.feil_fra = 3;
  SDDPTilstand w;
  const std::vector<int> tags = kjor(w);
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_GT(tags[0], 0);
  EXPECT_EQ(tags[1], 0);
  EXPECT_EQ(tags[2], 0);
  EXPECT_TRUE(trace_has_error());
  EXPECT_EQ(felles_feil, 1);
  EXPECT_TRUE(tr.innboks.empty());
}

// The week quantities of a final-simulation solve travel in the chunk of
// its answer, at the chunk's positions (one module, one load period: the
// carry entry, the end volume, then price, water value, stored energy,
// spillage, period spillage, draw-down, storable and non-storable inflow,
// firm power, gross production, pumping energy, price-elastic power,
// pumped energy). A week of two load periods does not fit: tag 0.
class WorkerWeek : public Worker {
 protected:
  const float h[2] = {1.0f, 1.0f}, pris[2] = {31.0f, 1.0f}, periodeflom[2] = {0.5f, 1.0f},
              fastkraft[2] = {6.0f, 1.0f}, brutto[2] = {8.0f, 1.0f}, pumpe[2] = {9.0f, 1.0f},
              elastisk[2] = {10.0f, 1.0f}, pumpet[2] = {11.0f, 1.0f};

  // One final-simulation task of stage 1 whose week has `nper` load
  // periods (its data asking for detailed results with `detaljert`).
  std::vector<int> kjor_uke(std::int32_t nper, bool detaljert = false) {
    Sluttsimdata.Ukedata = [this, nper, detaljert](SDDPTilstand&, const Stegsvar&, Ukeresultatdata& r) {
      r.utdata.detaljert = detaljert;
      Ukemengder& u = r.mengder;
      u.nper = nper;
      u.h = h;
      u.pris = pris;
      u.vannverdi = 7.0f;
      u.flom = 2.0f;
      u.tapping = 3.0f;
      u.regulerbart = 4.0f;
      u.uregulerbart = 5.0f;
      u.periodeflom = periodeflom;
      u.fastkraft = fastkraft;
      u.brutto = brutto;
      u.pumpeforbruk = pumpe;
      u.priselastisk = elastisk;
      u.pumpet = pumpet;
      return true;
    };
    skript({{3, 1, 1, 0, true}});
    SDDPTilstand w;
    return kjor(w);
  }
};

TEST_F(WorkerWeek, AFinalSimulationSolveSendsItsWeekQuantitiesInItsChunk) {
  const std::vector<int> tags = kjor_uke(1);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_GT(tags[0], 0);
  EXPECT_FALSE(trace_has_error());
  const std::vector<double>& a = tr.sendt[0].innhold;
  ASSERT_GE(a.size(), 15u);
  const std::vector<double> uke(a.begin() + 2, a.begin() + 15);
  EXPECT_EQ(uke, (std::vector<double>{31, 7, 0, 2, 0.5, 3, 4, 5, 6, 8, 9, 10, 11}));
}

TEST_F(WorkerWeek, AWeekWiderThanTheChunkAnswersUnderTagZero) {
  const std::vector<int> tags = kjor_uke(2);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0], 0);
  EXPECT_TRUE(trace_has_error());
  EXPECT_EQ(felles_feil, 1);
}

// The detailed week block of a final-simulation solve (one module, one
// load period, one state row; the week layout and the week data asking for
// detailed results, the run's detail hook giving the block of area 3).
struct Detaljtilfelle {
  const char* navn;
  bool data_detaljert = true, oppsett_detaljert = true, blokk = true;
  std::int32_t omraade = 3, moduler = 1;
  const char* melding = "";  // part of the error a mismatch records
  bool tilstander = true;    // the block gives its state rows
};

class WorkerDetail : public WorkerWeek, public testing::WithParamInterface<Detaljtilfelle> {
 protected:
  const float ref[2] = {21.0f, 1.0f}, prod[2] = {22.0f, 1.0f}, tapp[2] = {23.0f, 1.0f}, forbi[2] = {24.0f, 1.0f},
              flom[2] = {25.0f, 1.0f}, tilsig[2] = {26.0f, 1.0f};
  const double volum[1] = {27.0}, verdi[1] = {28.0};

  std::vector<int> kjor_detalj(const Detaljtilfelle& c) {
    d.Ukeoppsett = [this, c](SDDPTilstand&, std::int32_t, Ukeoppsett& o) {
      o.Lastperioder = 1;
      o.h = std::span<const float>(h, 1);
      o.utdata.detaljert = c.oppsett_detaljert;
      o.Omraade = 3;
      return true;
    };
    d.Detaljdata = [this, c](SDDPTilstand&, const Stegsvar&, Detaljukedata& x) {
      x = Detaljukedata{c.omraade, c.moduler, ref, prod, tapp, forbi, flom, tilsig};
      if (c.tilstander) {
        x.tilstandsvolum = volum;
        x.vannverdi = verdi;
      }
      return c.blokk;
    };
    return kjor_uke(1, c.data_detaljert);
  }
};

// The block at the chunk's positions 16 to 21: the reference volume, the
// period's production, discharge and bypass, the flood and the inflow;
// then the 11 positions of the price-result record ((5 n + 4 + 2 r) P)
// from the same solve: the production energy 8, the price-elastic power
// 10, the pumping energy 9 and the pumped energy 11 of the period, the
// module's discharge 23, bypass 24, flood 25 x h, production 22 and inflow
// 26 x h, the state row's end volume 27 and water value 28, which the
// master's unpacking puts back into a record of its own array by array;
// item 24 at position 38 holds the week's price sum
// 31 x h = 31, and the chunk is 4 n + 26 + (2 r + 11 + 8 n) P = 51 long:
// the forward part starts at 52 with the binding count 1 of the stage's
// one cut, 40 counts before the scenario's forward cost, of which the
// task's share (probability 1/6) follows.
TEST_F(WorkerDetail, ADetailedWeekSendsItsBlockAtTheChunksPositions) {
  const std::vector<int> tags = kjor_detalj(Detaljtilfelle{"detailed"});
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_GT(tags[0], 0);
  EXPECT_FALSE(trace_has_error()) << trace_errors().text(1);
  const std::vector<double>& a = tr.sendt[0].innhold;
  ASSERT_GE(a.size(), 92u);
  EXPECT_EQ(std::vector<double>(a.begin() + 2, a.begin() + 15),
            (std::vector<double>{31, 7, 0, 2, 0.5, 3, 4, 5, 6, 8, 9, 10, 11}));
  EXPECT_EQ(std::vector<double>(a.begin() + 15, a.begin() + 21), (std::vector<double>{21, 22, 23, 24, 25, 26}));
  EXPECT_EQ(std::vector<double>(a.begin() + 21, a.begin() + 32),
            (std::vector<double>{8, 10, 9, 11, 23, 24, 25, 22, 26, 27, 28}));
  PArray<float, 2> t1, t4, t5, t6, t7;
  PArray<float, 1> l2, l3, l8, l9;
  PArray<double, 2> s10, s11;
  for (auto* x : {&t1, &t4, &t5, &t6, &t7}) x->allocate_extents({1, 1});
  for (auto* x : {&l2, &l3, &l8, &l9}) x->allocate_extents({1});
  for (auto* x : {&s10, &s11}) x->allocate_extents({1, 1});
  std::vector<double> blokk(a.begin() + 21, a.begin() + 32);
  ASSERT_EQ(PakkPrisResultat({&t1, &l2, &l3, &t4, &t5, &t6, &t7, &l8, &l9, &s10, &s11}, 1, 1, 1, blokk, false), 0);
  EXPECT_EQ(t1(1, 1), 22.0f);  // production
  EXPECT_EQ(l2(1), 8.0f);      // production energy
  EXPECT_EQ(l3(1), 10.0f);     // net market quantity
  EXPECT_EQ(t4(1, 1), 23.0f);  // discharge
  EXPECT_EQ(t5(1, 1), 24.0f);  // bypass
  EXPECT_EQ(t6(1, 1), 25.0f);  // flood x h
  EXPECT_EQ(t7(1, 1), 26.0f);  // inflow x h
  EXPECT_EQ(l8(1), 9.0f);      // energy used for pumping
  EXPECT_EQ(l9(1), 11.0f);     // pumped energy
  EXPECT_EQ(s10(1, 1), 27.0);  // end volume of the state row
  EXPECT_EQ(s11(1, 1), 28.0);  // water value of the state row
  EXPECT_EQ(a[37], 31.0);
  EXPECT_EQ(a[51], 1.0);
  EXPECT_NE(a[93], 0.0);
  EXPECT_NEAR(a[94], a[93] / 6.0, 1e-9 * std::abs(a[93]));
}

// Without detailed results the chunk is n + 26 + 7 P = 34 long: the price
// sum at position 21, the forward part from position 35.
TEST_F(WorkerDetail, AWeekWithoutDetailSendsTheShortChunk) {
  Detaljtilfelle c{"plain"};
  c.data_detaljert = c.oppsett_detaljert = false;
  const std::vector<int> tags = kjor_detalj(c);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_GT(tags[0], 0);
  const std::vector<double>& a = tr.sendt[0].innhold;
  ASSERT_GE(a.size(), 78u);
  EXPECT_EQ(a[20], 31.0);
  EXPECT_EQ(a[34], 1.0);
  EXPECT_NE(a[76], 0.0);
  EXPECT_NEAR(a[77], a[76] / 6.0, 1e-9 * std::abs(a[76]));
}

// A week data or detail block that the master could not write as the
// lock-step run writes it: the answer comes under tag 0 with an error.
TEST_P(WorkerDetail, AMismatchedDetailedWeekAnswersUnderTagZero) {
  const std::vector<int> tags = kjor_detalj(GetParam());
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0], 0);
  EXPECT_TRUE(trace_has_error());
  const std::string feil = trace_errors().text(1);
  EXPECT_NE(feil.find(GetParam().melding), std::string::npos) << feil;
  EXPECT_EQ(felles_feil, 1);
}

Detaljtilfelle tilfelle(const char* navn, bool data, bool oppsett, bool blokk, std::int32_t omraade,
                        std::int32_t moduler, const char* melding) {
  return Detaljtilfelle{navn, data, oppsett, blokk, omraade, moduler, melding};
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkerDetail,
                         testing::Values(tilfelle("DataWithoutLayout", true, false, true, 3, 1, "disagree"),
                                         tilfelle("LayoutWithoutData", false, true, true, 3, 1, "disagree"),
                                         tilfelle("NoBlock", true, true, false, 3, 1, "no detailed week block"),
                                         tilfelle("OtherArea", true, true, true, 4, 1, "belongs to area 4"),
                                         tilfelle("TwoModules", true, true, true, 3, 2, "holds 2 modules"),
                                         Detaljtilfelle{"NoStateRows", true, true, true, 3, 1,
                                                        "do not cover the price-result record", false}),
                         [](const testing::TestParamInfo<Detaljtilfelle>& i) { return std::string(i.param.navn); });

}  // namespace
}  // namespace vardolin
