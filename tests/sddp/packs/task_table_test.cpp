// The task table of the master/worker scheme: block sizes and order, the
// owners of the fixed hand-out order, the master's per-stage tables, the
// pack lengths, and the set-ups refused for the tag range and pack size.
#include "sddp/packs/task_table.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "config/options/model_options.hpp"
#include "sddp/state/sddp_state.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// The example of the scheme: Tk 3, Ts 4, N 10, R 5, X 8, u 2, q 1.
Oppgavedimensjoner eksempel(std::int32_t P = 3) {
  Oppgavedimensjoner d;
  d.Tk = 3;
  d.Ts = 4;
  d.N = 10;
  d.R = 5;
  d.X = 8;
  d.u = 2;
  d.q = 1;
  d.f = 4;
  d.m = 5;
  d.s = 2;
  d.r = 3;
  d.g = 1;
  d.h = 3;
  d.k = 2;
  d.P = P;
  d.Master = true;
  return d;
}

std::tuple<int, int, int, int> entry(const MPIOppgavesett& s, int i) {
  const MPIOppgave o = oppgave(s, i);
  return {o.Type, o.Steg, o.Indeks, o.Prisnivaa};
}

TEST(TaskTable, BlockSizesAndFirstTasksOfTheExample) {
  MPIOppgavesett s;
  trace_init();
  ASSERT_EQ(AllokerMPIPakker(eksempel(), 32767, s), 0);
  const MPIPakkestorrelser& st = s.Storrelser;
  EXPECT_EQ(st.AntBaklengs0, 22);
  EXPECT_EQ(st.AntBaklengs, 42);
  EXPECT_EQ(st.AntBaklengsTillegg, 34);
  EXPECT_EQ(st.AntForlengs, 30);
  EXPECT_EQ(st.AntSluttsim, 40);
  EXPECT_EQ(st.AntOppgaver, 168);
  EXPECT_EQ(entry(s, 99), std::make_tuple(2, 1, 1, 0));   // first forward task
  EXPECT_EQ(entry(s, 129), std::make_tuple(3, 1, 1, 0));  // first final-simulation task
  EXPECT_EQ(entry(s, 168), std::make_tuple(3, 4, 10, 0));
  EXPECT_EQ(entry(s, 169), std::make_tuple(0, 0, 0, 0));
  EXPECT_EQ(entry(s, 0), std::make_tuple(0, 0, 0, 0));
}

TEST(TaskTable, OrderWithinTheBlocks) {
  MPIOppgavesett s;
  ASSERT_EQ(AllokerMPIPakker(eksempel(), 32767, s), 0);
  // Backward: stages down from 3, levels up, problems up; stage 1 one
  // task per level.
  const std::tuple<int, std::tuple<int, int, int, int>> rows[] = {
      {1, {1, 3, 1, 1}},   {5, {1, 3, 5, 1}},   {6, {1, 3, 1, 2}},   {10, {1, 3, 5, 2}},
      {11, {1, 2, 1, 1}},  {20, {1, 2, 5, 2}},  {21, {1, 1, 1, 1}},  {22, {1, 1, 1, 2}},
      {23, {1, 3, 1, 1}},  {32, {1, 3, 10, 1}}, {33, {1, 3, 1, 2}},  {63, {1, 1, 1, 1}},
      {64, {1, 1, 1, 2}},  {65, {1, 3, 1, 1}},  {72, {1, 3, 8, 1}},  {73, {1, 3, 1, 2}},
      {97, {1, 1, 1, 1}},  {98, {1, 1, 1, 2}},  {108, {2, 1, 10, 0}}, {109, {2, 2, 1, 0}},
      {128, {2, 3, 10, 0}}, {138, {3, 1, 10, 0}}, {139, {3, 2, 1, 0}}};
  for (const auto& [i, want] : rows) EXPECT_EQ(entry(s, i), want) << "task " << i;
}

TEST(TaskTable, EdgeCasesOfTheBlockSizes) {
  {
    // One week of cuts: each backward block is the u stage-1 tasks.
    Oppgavedimensjoner d = eksempel();
    d.Tk = 1;
    d.u = 3;
    MPIOppgavesett s;
    ASSERT_EQ(AllokerMPIPakker(d, 32767, s), 0);
    EXPECT_EQ(s.Storrelser.AntBaklengs0, 3);
    EXPECT_EQ(s.Storrelser.AntBaklengs, 3);
    EXPECT_EQ(s.Storrelser.AntBaklengsTillegg, 3);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(entry(s, i), std::make_tuple(1, 1, 1, (i - 1) % 3 + 1)) << i;
    EXPECT_EQ(entry(s, 10), std::make_tuple(2, 1, 1, 0));
  }
  {
    // More trial states and extra factors than scenarios: N is used.
    Oppgavedimensjoner d = eksempel();
    d.N = 3;
    d.R = 7;
    d.q = 2;
    MPIOppgavesett s;
    ASSERT_EQ(AllokerMPIPakker(d, 32767, s), 0);
    EXPECT_EQ(s.Storrelser.AntBaklengs0, 2 * (2 * 3 * 2 + 1));
    EXPECT_EQ(s.Storrelser.AntBaklengsTillegg, 2 * (2 * 3 * 2 + 1));
    EXPECT_EQ(entry(s, 6), std::make_tuple(1, 3, 6, 1));  // problems 1..N*q per level
    EXPECT_EQ(entry(s, 7), std::make_tuple(1, 3, 1, 2));
  }
}

std::int32_t owner(const MPIOppgavesett& s, int i) { return s.Oppgavefordeling(i, 2); }

TEST(TaskTable, OwnersOfTheFixedOrder) {
  {
    // Normal case, three workers: block 1 splits 5 problems as 1, 2, 2
    // (share 0 to worker 3), the forward block 10 scenarios as 3, 3, 4.
    MPIOppgavesett s;
    ASSERT_EQ(AllokerMPIPakker(eksempel(3), 32767, s), 0);
    const std::int32_t block1[5] = {3, 1, 1, 2, 2};
    for (int p = 1; p <= 5; ++p) EXPECT_EQ(owner(s, p), block1[p - 1]) << p;
    EXPECT_EQ(owner(s, 21), 3);  // stage 1 problem 1
    const std::int32_t forward[10] = {3, 3, 3, 1, 1, 1, 2, 2, 2, 2};
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(owner(s, 98 + n), forward[n - 1]) << n;
    for (int i = 129; i <= 168; ++i) EXPECT_EQ(owner(s, i), 3) << i;
  }
  {
    // One worker owns everything.
    MPIOppgavesett s;
    ASSERT_EQ(AllokerMPIPakker(eksempel(1), 32767, s), 0);
    for (int i = 1; i <= 168; ++i) ASSERT_EQ(owner(s, i), 1) << i;
  }
  {
    // Two scenarios, four workers: every block has fewer indices than
    // workers, yet every task is owned by a worker.
    Oppgavedimensjoner d = eksempel(4);
    d.N = 2;
    MPIOppgavesett s;
    ASSERT_EQ(AllokerMPIPakker(d, 32767, s), 0);
    for (int i = 1; i <= s.Storrelser.AntOppgaver; ++i) {
      const MPIOppgave o = oppgave(s, i);
      ASSERT_GE(owner(s, i), 1) << i;
      ASSERT_LE(owner(s, i), 4) << i;
      if (o.Type != kOppgaveSluttsim) EXPECT_EQ(owner(s, i), o.Indeks + 1) << i;  // shares 2 and 3
      else EXPECT_EQ(owner(s, i), 4) << i;
    }
  }
}

TEST(TaskTable, StageTablesOfTheMaster) {
  MPIOppgavesett s;
  ASSERT_EQ(AllokerMPIPakker(eksempel(), 32767, s), 0);
  EXPECT_EQ(AntallOppgaver(s, 1, 1), 2);
  EXPECT_EQ(AntallOppgaver(s, 1, 3), 10);
  EXPECT_EQ(AntallOppgaver(s, 2, 2), 20);
  EXPECT_EQ(AntallOppgaver(s, 3, 1), 2);
  EXPECT_EQ(AntallOppgaver(s, 3, 3), 16);
  EXPECT_EQ(AntallOppgaver(s, 4, 4), 10);  // N by max(Ts, Tk)
  EXPECT_EQ(AntallOppgaver(s, 5, 4), 10);
  EXPECT_EQ(AntallOppgaver(s, 5, 5), 0);
  Oppgavedimensjoner d = eksempel();
  d.Master = false;
  MPIOppgavesett w;
  ASSERT_EQ(AllokerMPIPakker(d, 32767, w), 0);
  EXPECT_FALSE(w.Stadieoppgaver[0].has_storage());
  EXPECT_EQ(AntallOppgaver(w, 1, 3), 0);
}

TEST(TaskTable, PackLengthsOfOneCase) {
  // f 4, s 2, r 3, k 2, g 1, h 3, u 2, m 5, worked by hand:
  // Ta = 4 + 4 + 12 + 2 + 6 + 48 + 5 = 81; Tb = 24 + 4 + 12 + 6 + 8 = 54;
  // Ra = 5 + 4 + 2 + 3 = 14; Rb = 2 (33 * 3 + 8 + 29) + 2 + 4 + 4 + 9 + 2 = 293;
  // Rc = 4 + 4 + 9 + 2 = 19.
  MPIOppgavesett s;
  ASSERT_EQ(AllokerMPIPakker(eksempel(), 32767, s), 0);
  EXPECT_EQ(s.Storrelser.Oppgavelengde, 81);
  EXPECT_EQ(s.Baklengslengde, 54);
  EXPECT_EQ(s.Storrelser.Resultatlengde, 293);
  EXPECT_EQ(s.OppgavePakke.size(), 81);
  EXPECT_EQ(s.ResultatPakke.size(), 293);
}

TEST(TaskTable, SetUpRefusedBeyondTheTagRangeOrPackSize) {
  trace_init();
  MPIOppgavesett s;
  EXPECT_EQ(AllokerMPIPakker(eksempel(), 168, s), 0);
  MPIOppgavesett refused;
  EXPECT_EQ(AllokerMPIPakker(eksempel(), 167, refused), kFeilOppgavesett);
  EXPECT_FALSE(refused.Oppgavetabell.has_storage());
  EXPECT_FALSE(refused.OppgavePakke.has_storage());
  ASSERT_EQ(trace_errors().count(), 1);
  EXPECT_NE(trace_errors().text(1).find("168 tasks"), std::string::npos) << trace_errors().text(1);
  EXPECT_NE(trace_errors().text(1).find("167"), std::string::npos);

  // 2^20 slots of 255 coefficients at one level: the task pack would hold
  // 257 * 2^20 + 29 doubles (the example's other sizes give the 29), beyond
  // 2^28.
  trace_init();
  Oppgavedimensjoner d = eksempel();
  d.f = 1 << 20;
  d.m = 255;
  d.u = 1;
  EXPECT_EQ(AllokerMPIPakker(d, 32767, refused), kFeilOppgavesett);
  EXPECT_FALSE(refused.OppgavePakke.has_storage());
  ASSERT_EQ(trace_errors().count(), 1);
  EXPECT_NE(trace_errors().text(1).find("269484061 doubles"), std::string::npos) << trace_errors().text(1);
  trace_init();
}

TEST(TaskTable, DimensionsTakenFromTheStateRecord) {
  // The example as a state record holds it: 4 processes (3 workers), cut
  // period of 3 weeks and simulation period of 4, magvol of 3 rows and 2
  // price scenarios; the state's own price-scenario and row counts differ
  // and must not be used.
  KjorekontrollRecord kk = Kjorekontroll_mal();
  kk.Kuttperiode = std::make_shared<Ukeperiode>(Ukeperiode{10, 12, 3});
  kk.Simuleringsperiode = std::make_shared<Ukeperiode>(Ukeperiode{10, 13, 4});
  PArray<double, 4> magvol;
  magvol.allocate({1, 1, 1, 0}, {3, 10, 2, 5});
  SDDPModell m;
  m.Kjorekontroll = &kk;
  m.magvol = &magvol;
  m.AntLastperioder = 3;
  SDDPTilstand t;
  t.modell = &m;
  t.AntScenarier = 10;
  t.AntProvetilstander = 5;
  t.AntTilleggsfaktorer = 8;
  t.AntPrisnivaa = 2;
  t.AntTilsigsutfall = 1;
  t.Kuttkapasitet = 4;
  t.Kuttlengde = 5;
  t.AntStartledd = 1;
  t.AntModuler = 2;
  t.AntPrisscenarier = 7;
  t.AntTilstandsvar = 9;
  reset_mpi_prosess();
  MPIProsess.AntProsesser = 4;
  reset_mpi_oppgavesett();
  ASSERT_EQ(AllokerMPIPakker(t), 0);
  EXPECT_EQ(MPIOppgaver.Storrelser.AntOppgaver, 168);
  EXPECT_EQ(MPIOppgaver.Storrelser.Oppgavelengde, 81);
  EXPECT_EQ(MPIOppgaver.Storrelser.Resultatlengde, 293);
  EXPECT_EQ(MPIOppgaver.Oppgavefordeling(129, 2), 3);
  EXPECT_EQ(AntallOppgaver(MPIOppgaver, 2, 2), 20);  // process 0 is the master
  reset_mpi_oppgavesett();
  reset_mpi_prosess();
}

}  // namespace
}  // namespace vardolin
