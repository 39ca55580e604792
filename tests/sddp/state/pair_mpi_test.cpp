// Under mpirun with 3 processes in the lock-step scheme: the first pass of a
// head-correction pair fails on process 0 only (its work-file write), and
// every process takes the same decision: no rerun, the SDDP ends with the
// failed status and error 100 on every process. A good first pass reruns
// on every process.
#include <gtest/gtest.h>
#include <mpi.h>

#include "fixture.hpp"
#include "sddp/state/run_sddp.hpp"
#include "support/mpi_test.hpp"

namespace vardolin {
namespace {

using test::mpi_rank;

struct Outcome {
  int passes = 0;
  std::int32_t status = 0;
  int errors = 0;
};

Outcome run_pair(std::int32_t failed_status) {
  test::SddpFixture f;
  int size = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  MPIProsess.ProsessNr = mpi_rank();
  MPIProsess.AntProsesser = size;
  MPIProsess.Parallell = -1;
  MPIProsess.Master = mpi_rank() == 0 ? -1 : 0;
  f.m.Nomaster = true;
  f.m.IngenHogde = false;
  Outcome o;
  SDDPRutiner r;
  r.SDDPUtenMaster = [&](SDDPTilstand&) { ++o.passes; };
  r.SkrivKuttOgRapporter = [&](SDDPTilstand& t) {
    if (mpi_rank() == 0) *t.modell->Feilstatus = failed_status;
  };
  r.SjekkHogdekorreksjon = [](SDDPTilstand& t) {
    if (t.Hogdeomkjoring && *t.modell->Feilstatus == 0) t.Omkjoring = true;
  };
  SDDPTilstand t;
  KjorSDDP(f.m, r, t);
  o.status = f.kjorestatus;
  o.errors = trace_errors().count();
  return o;
}

TEST(HeadCorrectionPairMpi, FailureOnProcessZeroStopsEveryProcess) {
  const Outcome o = run_pair(3);
  EXPECT_EQ(o.passes, 1) << mpi_rank();
  EXPECT_EQ(o.status, 3) << mpi_rank();
  EXPECT_EQ(o.errors, 1) << mpi_rank();
}

TEST(HeadCorrectionPairMpi, GoodFirstPassRerunsEverywhere) {
  const Outcome o = run_pair(0);
  EXPECT_EQ(o.passes, 2) << mpi_rank();
  EXPECT_EQ(o.status, 0) << mpi_rank();
  EXPECT_EQ(o.errors, 0) << mpi_rank();
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
