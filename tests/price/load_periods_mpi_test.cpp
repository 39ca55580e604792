// Two MPI processes obtain the load periods of a data set that has no
// PRISAVSNITT.DATA at the same time: process 0 alone writes the file, the
// other waits for it, both get the same definition, and one complete file is
// left with no temporary file beside it.
#include "price/periods/load_period_files.hpp"
#include "support/mpi_test.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace vardolin {
namespace {

using test::mpi_rank;

TEST(LoadPeriodsParallel, OneWriterOneCompleteFile) {
  std::unique_ptr<test::TempDir> dir;
  const std::string folder = test::fresh_shared_folder(dir);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  for (int round = 0; round < 2; ++round) {
    // Round 0: the default is derived and written; round 1: a day-coupling
    // file gives two periods (the file of round 0 is removed first).
    if (round == 1) {
      MPI_Barrier(MPI_COMM_WORLD);
      if (mpi_rank() == 0) {
        std::filesystem::remove("PRISAVSNITT.DATA");
        std::string text = ";.#\n";
        for (int d = 1; d <= 7; ++d) text += std::to_string(d) + ";2\n1;8\n2;16\n";
        test::write_file("dognkobling.dat", text);
      }
      MPI_Barrier(MPI_COMM_WORLD);
    }
    Prisavsnitt def;
    ASSERT_EQ(HentPrisavsnitt(def), 0);
    EXPECT_EQ(def.NPENM, round == 0 ? 1 : 2);
    const std::string text = test::read_file("PRISAVSNITT.DATA");
    // Lines: version, count, one name line per period, seven map lines.
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(lines, 2U + static_cast<std::size_t>(def.NPENM) + 7U);
    EXPECT_EQ(text.substr(text.size() - 4), "Sun\n");
    EXPECT_FALSE(std::filesystem::exists("PRISAVSNITT.DATA.tmp"));
    // Every process reads back what it derived.
    Prisavsnitt back;
    ASSERT_EQ(LesPrisavsnitt(back), 0);
    EXPECT_EQ(back.NPENM, def.NPENM);
  }
  std::filesystem::current_path(previous);
  MPI_Barrier(MPI_COMM_WORLD);  // the folder goes only after every process is done with it
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
