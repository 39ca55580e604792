// Two processes give an area its weekly limits from a small watercourse
// description together: process 0 alone writes the restriction file (under
// a temporary name renamed into place), both read the same complete file
// after the barrier, and both set the calendar start for the written file.
#include "area/onereservoir/weekly_limits.hpp"

#include "support/mpi_test.hpp"
#include "util/calendar/calendar.hpp"
#include "util/files/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace vardolin {
namespace {

// Two modules in a chain: 240 GWh and 46 MW (see weekly_limits_test.cpp).
const char* const kChain =
    " 'SYS','TOTAL',100, 0,0,0,12,1,3,2024,\n"
    " 2, 0, 52, 0, 0,\n"
    " 7,'OVRE',101, 100.000000, 0,\n"
    " 100.000000, 0.5, 200.0,'GAUGE', 1991, 2020,\n"
    " 40.0, 1.0, 0.0,\n"
    " 500, 2,\n 1, 50.0, 52, 60.0,\n 0.0,' ',\n"
    " 2, 1.20000005,\n 52, 15.0000000, 20.0000000, 30.0000000, 40.0000000,\n"
    " 102, 0, 0,\n 0, 0, 0,\n"
    " 11, 0, 0,\n"
    " 4,'NEDRE',102, 100.000000, 0,\n"
    " 50.0000000, 0.5, 200.0,'GAUGE', 1991, 2020,\n"
    " 40.0, 1.0, 0.0,\n"
    " 500, 2,\n 1, 50.0, 52, 60.0,\n 0.0,' ',\n"
    " 2, 0.800000012,\n 52, 8.00000000, 10.0000000, 16.0000000, 20.0000000,\n"
    " 0, 0, 0,\n 0, 0, 0,\n"
    " 11, 0, 0,\n";

TEST(WeeklyLimitsParallel, OneWriterBothRead) {
  namespace fs = std::filesystem;
  const int rank = test::mpi_rank();
  std::string folder;
  if (rank == 0) {
    folder = (fs::temp_directory_path() / ("area_emar_mpi_" + std::to_string(::getpid()))).string();
    fs::create_directories(folder);
    std::ofstream(fs::path(folder) / "SYS.DETD") << kChain;
  }
  folder = test::broadcast_text(folder);
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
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
  fs::current_path(previous);
  if (rank == 0) fs::remove_all(folder);
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
