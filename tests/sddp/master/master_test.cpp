// The master loop in one process over the scripted transport, as process
// 0 of three: scripted workers answer every task at once with an empty
// pack. A run sends each worker the finish message once, after its last
// task; with "-strategi" the end-of-pass output still runs and the finish
// message still goes out; a tag-0 answer records error 600, writes no
// end-of-pass output, still finishes every worker and ends the SDDP with a
// failure on every process; so does a task count above the tag range. The
// final simulation's chunks go to the aggregate store once per answer, and
// a week layout wider than the chunks ends the run like a failed task; the
// detailed week blocks of the chunks go to the detailed result file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../loop/e2e_fixture.hpp"
#include "detail_week_fixture.hpp"
#include "results/enmres/enmres_state.hpp"
#include "sddp/master/master_worker.hpp"
#include "sddp/packs/pack_transport.hpp"

namespace vardolin {
namespace {

OneReservoirData fire_uker() {
  OneReservoirData d;
  d.uker = 4;
  d.forste_uke = 40;
  d.scenarier = 3;
  d.stoynivaa = 1;
  d.nivaapris = {12.0, 25.0, 18.0, 30.0};
  for (int j = 0; j < 3; ++j) d.pris.insert(d.pris.end(), d.nivaapris.begin(), d.nivaapris.end());
  d.tilsig = {4, 18, 9, 7, 16, 3, 12, 10, 8, 8, 8, 8};
  d.stoytilsig = {6.0, 6.0, 6.0, 6.0};
  d.stoyvekt = {1.0};
  return d;
}

class Master : public testing::Test {
 protected:
  test::EndeTilEnde e{fire_uker(), 25.0, 40};
  SkriptPakketransport tr;
  MasterArbeiderdata d;
  int utdata = 0, felles_feil = 0;
  int feil_ved = -1;  // the answer to this send (counted from 1) comes under tag 0
  int sendinger = 0;

  void SetUp() override {
    reset_mpi_oppgavesett();
    reset_fordeling();
    MPIProsess.AntProsesser = 3;
    MPIProsess.ProsessNr = 0;
    MPIProsess.Master = -1;
    MPIProsess.Parallell = 0;
    SDDPParametre.STAITER = 4;
    SDDPParametre.MINITER = 2;
    d.Laasesteg = &e.ld;
    d.Loop = laasesteg_rutiner(e.ld);
    d.Loop.NoenFeil = [](bool egen) { return egen; };
    d.Loop.AvsluttVedFeil = [this] { ++felles_feil; };
    d.SkrivKuttOgRapporter = [this](SDDPTilstand&) { ++utdata; };
    tr.ved_sending = [this](const SkriptPakketransport::Melding& m, SkriptPakketransport& s) {
      if (m.merke <= 0) return;
      ++sendinger;
      s.innboks.push_back({m.prosess, sendinger == feil_ved ? 0 : m.merke, {}});
    };
    set_pakketransport(&tr);
  }
  void TearDown() override {
    set_pakketransport(nullptr);
    reset_mpi_prosess();
    reset_mpi_oppgavesett();
    reset_sddp_moduldata();
    reset_enmres_module();
    Programvalg = ProgramvalgRecord{};
    trace_init();
  }

  void kjor() {
    SDDPTilstand t;
    InitSDDPTilstand(e.m, t);
    SDDPSkjema.MasterArbeider = true;
    SDDPSkjema.SluttsimFordelt = true;
    testing::internal::CaptureStdout();
    SDDPMaster(t, d);
    (void)testing::internal::GetCapturedStdout();
  }

  // Finish messages per worker, and whether each came after the worker's last task.
  std::map<int, int> avslutninger(bool& etter_siste) const {
    std::map<int, int> n;
    std::map<int, std::size_t> siste_oppgave, forste_slutt;
    for (std::size_t i = 0; i < tr.sendt.size(); ++i) {
      const auto& m = tr.sendt[i];
      if (m.merke > 0) siste_oppgave[m.prosess] = i;
      if (m.merke == 0) {
        ++n[m.prosess];
        forste_slutt.emplace(m.prosess, i);
      }
    }
    etter_siste = true;
    for (const auto& [w, i] : forste_slutt)
      if (siste_oppgave.count(w) && siste_oppgave.at(w) > i) etter_siste = false;
    return n;
  }
};

TEST_F(Master, EachWorkerGetsOneFinishMessageAfterItsLastTask) {
  kjor();
  EXPECT_FALSE(trace_has_error());
  EXPECT_EQ(utdata, 1);
  EXPECT_EQ(felles_feil, 0);
  bool etter = false;
  EXPECT_EQ(avslutninger(etter), (std::map<int, int>{{1, 1}, {2, 1}}));
  EXPECT_TRUE(etter);
  EXPECT_GT(sendinger, 20);
}

TEST_F(Master, WithStrategyTheOutputRunsAndTheWorkersAreFinished) {
  Programvalg.strategi = -1;
  kjor();
  EXPECT_EQ(utdata, 1);
  bool etter = false;
  EXPECT_EQ(avslutninger(etter), (std::map<int, int>{{1, 1}, {2, 1}}));
  // No final simulation was handed out.
  for (const auto& m : tr.sendt) {
    if (m.merke > 0) {
      EXPECT_NE(oppgave(MPIOppgaver, m.merke).Type, kOppgaveSluttsim) << m.merke;
    }
  }
}

TEST_F(Master, AFailedTaskEndsTheRunWithoutOutput) {
  feil_ved = 12;
  std::int32_t status = 0;
  e.m.Feilstatus = &status;
  kjor();
  EXPECT_TRUE(trace_has_error());
  EXPECT_EQ(utdata, 0);
  EXPECT_EQ(felles_feil, 1);
  EXPECT_NE(status, 0);
  bool etter = false;
  EXPECT_EQ(avslutninger(etter), (std::map<int, int>{{1, 1}, {2, 1}}));
  EXPECT_TRUE(etter);
  EXPECT_TRUE(tr.innboks.empty());  // every answer was collected
  EXPECT_LT(sendinger, 14);         // nothing more after the failure (two tasks were out)
}

// Every final-simulation answer's chunk is stored with the layout of its
// week: once per scenario and week (3 x 4), the store reaching the
// simulation period's last week and as wide as the scenarios.
TEST_F(Master, EachFinalSimulationChunkIsStoredWithItsWeeksLayout) {
  const float h[1] = {1.0f};
  std::map<std::int32_t, int> uker;
  d.Ukeoppsett = [&](SDDPTilstand&, std::int32_t uke, Ukeoppsett& o) {
    ++uker[uke];
    o.Lastperioder = 1;
    o.h = h;
    o.utdata.forste_uke = 40;
    o.utdata.siste_uke = 43;
    return true;
  };
  kjor();
  EXPECT_FALSE(trace_has_error()) << trace_errors().text(1);
  EXPECT_EQ(utdata, 1);
  EXPECT_EQ(uker, (std::map<std::int32_t, int>{{40, 3}, {41, 3}, {42, 3}, {43, 3}}));
  const PArray<float, 4>& st = enmres_state().enmres_period_values;
  ASSERT_TRUE(st.has_storage());
  EXPECT_EQ(st.extent(2), 43);  // weeks by their number in the year
  EXPECT_EQ(st.extent(3), 3);
}

// A week layout with more load periods than the chunks carry: error 600,
// no output, every worker finished, the failure agreed.
TEST_F(Master, AWeekLayoutWiderThanTheChunksEndsTheRunWithoutOutput) {
  std::int32_t status = 0;
  e.m.Feilstatus = &status;
  int kall = 0;
  d.Ukeoppsett = [&](SDDPTilstand&, std::int32_t, Ukeoppsett& o) {
    ++kall;
    o.Lastperioder = 2;
    return true;
  };
  kjor();
  EXPECT_TRUE(trace_has_error());
  EXPECT_EQ(kall, 1);
  EXPECT_EQ(utdata, 0);
  EXPECT_EQ(felles_feil, 1);
  EXPECT_NE(status, 0);
  bool etter = false;
  EXPECT_EQ(avslutninger(etter), (std::map<int, int>{{1, 1}, {2, 1}}));
  EXPECT_FALSE(enmres_state().enmres_period_values.has_storage());
}

// Weeks whose layout asks for detailed results: each answer's chunk
// carries the detailed block at positions 16 to 21 (one module, one load
// period), here x = 10 s + t in the hundreds 1 to 6 for scenario s and
// stage t, and the rest of the pack 0. The master writes each block into
// the detailed result file at the chunk's week and store index (the
// scenario), read back with the HDF5 library: the module series of the
// reference volume, production, discharge, bypass, flood and inflow (one
// value per year and week; a period of 168 hours: h = 1).
TEST_F(Master, DetailedWeekBlocksAreWrittenAsUnpacked) {
  test::Detaljfil fil(1, 40, 43, 3);
  const float h[1] = {1.0f};
  d.Ukeoppsett = [&](SDDPTilstand&, std::int32_t, Ukeoppsett& o) {
    o.Lastperioder = 1;
    o.h = h;
    o.utdata.forste_uke = 40;
    o.utdata.siste_uke = 43;
    o.utdata.detaljert = true;
    return true;
  };
  tr.ved_sending = [](const SkriptPakketransport::Melding& m, SkriptPakketransport& s) {
    if (m.merke <= 0) return;
    std::vector<double> svar;
    const MPIOppgave o = oppgave(MPIOppgaver, m.merke);
    if (o.Type == kOppgaveSluttsim) {
      svar.assign(static_cast<std::size_t>(MPIOppgaver.Storrelser.Resultatlengde), 0.0);
      for (std::size_t q = 1; q <= 6; ++q) svar[14 + q] = 100.0 * static_cast<double>(q) + 10 * o.Indeks + o.Steg;
    }
    s.innboks.push_back({m.prosess, m.merke, svar});
  };
  kjor();
  EXPECT_FALSE(trace_has_error()) << trace_errors().text(1);
  EXPECT_EQ(utdata, 1);
  fil.lukk();
  const char* serier[] = {"reservoir", "hydro_prod", "draw_down", "bypass", "spillage", "reservoir_inflow"};
  for (std::size_t q = 0; q < 6; ++q) {
    const std::vector<double> v = fil.serie(serier[q]);
    ASSERT_EQ(v.size(), 12u) << serier[q];
    for (std::size_t s = 1; s <= 3; ++s)
      for (std::size_t t = 1; t <= 4; ++t)
        EXPECT_EQ(v[(s - 1) * 4 + t - 1], static_cast<double>(100 * (q + 1) + 10 * s + t))
            << serier[q] << " scenario " << s << " stage " << t;
  }
}

// More tasks than the largest tag: refused at set-up with a message, no
// task and no finish message sent, the SDDP ends with a failure.
TEST_F(Master, MoreTasksThanTagsIsRefusedAtSetUp) {
  d.Tagmaks = 20;
  std::int32_t status = 0;
  e.m.Feilstatus = &status;
  testing::internal::CaptureStderr();
  kjor();
  const std::string feil = testing::internal::GetCapturedStderr();
  EXPECT_NE(feil.find("largest MPI tag is 20"), std::string::npos) << feil;
  EXPECT_TRUE(trace_has_error());
  EXPECT_TRUE(tr.sendt.empty());
  EXPECT_EQ(utdata, 0);
  EXPECT_EQ(felles_feil, 1);
  EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace vardolin
