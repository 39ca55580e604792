// Two MPI processes link the same series from the same archives at once:
// both read the archives read-only, get the same values, and neither creates
// the forecast file that is named but absent.
#include "series/lookup/series_lookup.hpp"
#include "series_fixture.hpp"
#include "support/mpi_test.hpp"

#include <gtest/gtest.h>
#include <mpi.h>

#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace vardolin {
namespace {

using test::mpi_rank;

// Rank 0 writes historical.h5 in a fresh folder; every rank gets the folder.
std::string shared_folder(std::unique_ptr<test::TempDir>& dir) {
  std::string name;
  if (mpi_rank() == 0) {
    dir = std::make_unique<test::TempDir>();
    name = dir->path().string();
    std::vector<double> values(730);
    std::iota(values.begin(), values.end(), 1.0);
    test::ArchiveFile f(dir->file("historical.h5"));
    f.series("historical_series", "inflow", values,
             test::series_attrs("inflow", 124, test::epoch_seconds(2001, 1, 1), "average", 86400));
  }
  return test::broadcast_text(name);
}

TEST(SeriesParallel, BothProcessesFetchTheSameArchive) {
  test::reset_series_layers();
  std::unique_ptr<test::TempDir> dir;
  const std::string folder = shared_folder(dir);
  // Every process works in the folder, so process 0's series log lands there.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  SerieHenting args;
  args.historisk_fil = folder + "/historical.h5";
  args.primaer_fil = folder + "/ScenarioData.h5";
  args.prognose_fil = folder + "/ForecastData.h5";
  args.historisk_gruppe = "historical_series";
  args.omraade = "WC";
  args.prognose_gruppe = "inflow/prog_scenario/WC";
  args.forste_dataar = 2001;
  args.siste_dataar = 2002;
  args.foldeuke = 52;
  args.middel = true;
  args.nokkel = 3;

  SerieRef ref;
  ASSERT_EQ(InitSerieRef(ref, "inflow", 1.0, 1.0, 3), 0);
  ref.Omregning = 13;
  const bool report = mpi_rank() == 0;
  EXPECT_EQ(HentArkivserie(report, ref, 52, 2001, 2, args), 0);
  ASSERT_EQ(ref.Rad, 1);
  const Tidsserie& second = Tidsserietabell()(1, 2);
  ASSERT_EQ(second.NSteg, 371);
  double sums[2] = {std::accumulate(second.Val.begin(), second.Val.end(), 0.0), 0.0};
  MPI_Allreduce(&sums[0], &sums[1], 1, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
  EXPECT_DOUBLE_EQ(sums[1], 2 * sums[0]);  // the same values on both processes

  // Forecasts asked with the forecast file absent: status 77 everywhere and
  // no file made.
  SerieRef forecast;
  ASSERT_EQ(InitSerieRef(forecast, "inflow", 1.0, 1.0, 4, true), 0);
  args.nokkel = 4;
  EXPECT_EQ(HentArkivserie(report, forecast, 52, 2001, 2, args), 77);
  MPI_Barrier(MPI_COMM_WORLD);
  EXPECT_FALSE(std::filesystem::exists(folder + "/ForecastData.h5"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/ScenarioData.h5"));
  test::reset_series_layers();
  std::filesystem::current_path(previous);
  MPI_Barrier(MPI_COMM_WORLD);  // the folder goes only after every process closed the file
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
