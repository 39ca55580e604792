// The backward sweep on three lock-step processes against the same sweep on
// one process (scripted stage): the same cut store, slot scores and counts,
// the backward cost summed over the processes and the first-week water
// values on process 0; a failed solve on one process leaves the others
// running to the end of the sweep without waiting.
#include <gtest/gtest.h>
#include <mpi.h>

#include <cmath>

#include "fake_stage.hpp"
#include "sddp/backward/backward_stage.hpp"
#include "util/trace/trace.hpp"
#include "support/mpi_test.hpp"

namespace vardolin {
namespace {

using test::BaklengsOppsett;

using test::mpi_rank;

// Three weeks, four trial scenarios (split 1, 1, 2 over three processes),
// two price levels with transitions, end values of two levels.
void prepare(BaklengsOppsett& o) {
  o.b.Prismodellnivaaer = 2;
  o.b.Overgang = [](std::int32_t k, std::int32_t m, std::int32_t) {
    static const double pi[2][2] = {{0.7, 0.3}, {0.4, 0.6}};
    return pi[k - 1][m - 1];
  };
  o.b.Sluttverdi.nivaaer = 2;
  o.b.Sluttverdi.beregn = [](std::span<const double> x, std::span<double> v, std::span<double> G) {
    for (std::size_t m = 0; m < 2; ++m) {
      v[m] = (m + 1.0) * (500.0 - 3.0 * x[0] - x[1]);
      G[m * x.size()] = -(m + 1.0) * 3.0;
      G[m * x.size() + 1] = -(m + 1.0);
      G[m * x.size() + 2] = 0.0;
    }
  };
}

// The world communicator without its one-message exchange of a price
// level: the barrier and the three gathers one by one.
class TreSamlinger final : public Baklengskommunikator {
 public:
  std::int32_t prosessnummer() const override { return world_.prosessnummer(); }
  std::int32_t antall_prosesser() const override { return world_.antall_prosesser(); }
  void barriere() override { world_.barriere(); }
  void samle(std::span<const double> egne, std::span<double> alle, std::span<const int> antall,
             std::span<const int> forskyvning) override {
    world_.samle(egne, alle, antall, forskyvning);
  }
  void samle(std::span<const std::int32_t> egne, std::span<std::int32_t> alle) override { world_.samle(egne, alle); }
  void summer_til_null(std::span<const float> egne, std::span<float> sum) override {
    world_.summer_til_null(egne, sum);
  }

 private:
  MPIKommunikator world_;
};

class BackwardSweepMpiRoutes : public testing::TestWithParam<bool> {};

TEST_P(BackwardSweepMpiRoutes, ThreeProcessesFormTheCutsOfOne) {
  BaklengsOppsett one(3, 4, 1, 2, 10);
  prepare(one);
  BaklengsGjennomlop(one.t, one.b);
  ASSERT_FALSE(trace_has_error());

  BaklengsOppsett many(3, 4, 1, 2, 10);
  prepare(many);
  MPIKommunikator world;
  TreSamlinger apart;
  many.b.komm = GetParam() ? static_cast<Baklengskommunikator*>(&world) : &apart;
  BaklengsGjennomlop(many.t, many.b);
  ASSERT_FALSE(trace_has_error());

  const KuttLager& a = one.t.Lager;
  const KuttLager& b = many.t.Lager;
  for (std::int32_t w = 1; w <= 3; ++w) EXPECT_EQ(a.AntKutt(w), b.AntKutt(w)) << w;
  EXPECT_EQ(a.AntKutt(1), 4);
  for (std::int64_t i = 0; i < a.Kuttkoeff.size(); ++i) {
    const double x = a.Kuttkoeff.data()[i], y = b.Kuttkoeff.data()[i];
    EXPECT_NEAR(x, y, 1e-9 * std::max(1.0, std::abs(x))) << i;
  }
  for (std::int64_t i = 0; i < a.Kuttkonst.size(); ++i) {
    const double x = a.Kuttkonst.data()[i], y = b.Kuttkonst.data()[i];
    EXPECT_NEAR(x, y, 1e-9 * std::max(1.0, std::abs(x))) << i;
  }
  for (std::int64_t i = 0; i < a.Kuttaktivitet.size(); ++i) {
    EXPECT_EQ(a.Kuttaktivitet.data()[i], b.Kuttaktivitet.data()[i]) << i;
  }
  double sum = 0.0;
  MPI_Allreduce(&many.t.Kkost, &sum, 1, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
  EXPECT_NEAR(sum, one.t.Kkost, 1e-9 * std::abs(one.t.Kkost));
  if (mpi_rank() == 0) {
    EXPECT_FLOAT_EQ(many.t.Startvannverdi(1, 1, 0), one.t.Startvannverdi(1, 1, 0));
    EXPECT_FLOAT_EQ(many.t.Startvannverdi(2, 1, 0), one.t.Startvannverdi(2, 1, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(OneExchangeAndThreeGathers, BackwardSweepMpiRoutes, testing::Bool());

TEST(BackwardSweepMpi, FailureOnOneProcessLetsTheOthersFinish) {
  BaklengsOppsett o(3, 4, 1, 2, 10);
  prepare(o);
  MPIKommunikator world;
  o.b.komm = &world;
  o.steg.feil[{4, 2}] = 7;  // problem 4 belongs to process 2
  testing::internal::CaptureStdout();
  BaklengsGjennomlop(o.t, o.b);
  (void)testing::internal::GetCapturedStdout();
  const int mine = trace_errors().count();
  EXPECT_EQ(mine, mpi_rank() == 2 ? 4 : 0);  // stages 3 and 2, two levels each
  EXPECT_EQ(o.status, mpi_rank() == 2 ? 1 : 0);
  EXPECT_EQ(o.t.Steg, 0);  // every process ran the sweep to its end
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
