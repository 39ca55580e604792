// Under mpirun with 3 processes in the lock-step scheme: a forward pass of 7
// scenarios (blocks 2, 2, 3) leaves every process with the trajectories,
// forward costs and gathered cut use of a one-process pass, and every
// process draws the pass's noise from process 0's clock seed.
#include <gtest/gtest.h>
#include <mpi.h>

#include "fixture.hpp"
#include "support/mpi_test.hpp"

namespace vardolin {
namespace {

struct Resultat {
  std::vector<double> magvol, fkostscen;
  std::vector<std::int32_t> aktivitet;
  double fkost = 0.0;
  std::vector<std::uint64_t> fro;
  std::size_t losninger = 0;
};

Resultat kjor(bool parallell) {
  test::ForlengsFixture f(7, 2, 1, 2);
  int size = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  if (parallell) {
    MPIProsess.ProsessNr = test::mpi_rank();
    MPIProsess.AntProsesser = size;
    MPIProsess.Parallell = -1;
  }
  f.steg.slot = 3;
  Forlengsdata.Klokkefro = [] { return std::uint64_t{1000 + static_cast<std::uint64_t>(test::mpi_rank())}; };
  ForlengsGjennomlop(f.t);
  Resultat r;
  r.magvol.assign(f.magvol.begin(), f.magvol.end());
  r.fkostscen.assign(f.t.Fkostscen.begin(), f.t.Fkostscen.end());
  r.aktivitet.assign(f.t.Lager.Kuttaktivitet.begin(), f.t.Lager.Kuttaktivitet.end());
  r.fkost = f.t.Fkost;
  r.fro = f.fro_trukket;
  r.losninger = f.steg.losninger.size();
  return r;
}

TEST(ForwardMpi, EveryProcessHoldsTheOneProcessResult) {
  const Resultat en = kjor(false);
  const Resultat alle = kjor(true);
  EXPECT_EQ(alle.magvol, en.magvol);
  EXPECT_EQ(alle.fkostscen, en.fkostscen);
  EXPECT_EQ(alle.aktivitet, en.aktivitet);
  // Each process solved its own block: 2 scenarios x 2 price scenarios x 2
  // weeks on processes 0 and 1, 3 scenarios on process 2.
  EXPECT_EQ(alle.losninger, test::mpi_rank() == 2 ? 12u : 8u);
  // The forward cost of the process's own scenarios only (summed later).
  EXPECT_LT(alle.fkost, en.fkost);
  // Process 0's clock seed on every process.
  EXPECT_EQ(alle.fro, (std::vector<std::uint64_t>{1000}));
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
