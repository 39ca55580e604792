// Two processes give an area its weekly limits from a small watercourse
// description together: process 0 alone writes the restriction file (under
// a temporary name renamed into place), both read the same complete file
// after the barrier, and both set the calendar start for the written file.
#include "area/onereservoir/weekly_limits.hpp"

#include "support/mpi_test.hpp"
#include "util/calendar/calendar.hpp"
#include "util/files/files.hpp"

#include "support/detd_fixtures.hpp"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace vardolin {
namespace {

const char* const kChain = test::kTwoModuleChainDetd;

TEST(WeeklyLimitsParallel, OneWriterBothRead) {
  namespace fs = std::filesystem;
  const int rank = test::mpi_rank();
  const test::MastersFolder folder;
  if (rank == 0) std::ofstream("SYS.DETD") << kChain;
  MPI_Barrier(MPI_COMM_WORLD);
  reset_calendar();

  Omraade area;
  area.Startaar = 2024;
  area.Magasin = std::make_unique<Magasinpost>();
  area.Magasin->Beskrivelsesfil = "SYS.DETD";
  const int status = HentEnmagRestriksjoner(52, 1, area);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(CAL_START()[0], 2024);
  ASSERT_TRUE(area.Magasin->Ukegrenser);
  const auto& upper = area.Magasin->Ukegrenser->tabell(1);
  const auto& production = area.Magasin->Ukegrenser->tabell(3);
  ASSERT_TRUE(upper && production);
  ASSERT_EQ(upper->Verdier.size(), 52U);
  EXPECT_NEAR(upper->Verdier[51], 240.0F, 1e-3);
  EXPECT_NEAR(production->Verdier[0], 46.0F * 0.168F, 1e-3);

  std::ifstream in("SYS.EMAR");
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines, 54);
  EXPECT_FALSE(fs::exists("SYS.EMAR.tmp"));

  reset_files();
  reset_calendar();
  MPI_Barrier(MPI_COMM_WORLD);
  folder.leave();
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
