// Two MPI processes hold the same input file open and read it at once: the
// reading layer opens inputs read-only, so neither locks the other out.
#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_group.hpp"
#include "h5_fixture.hpp"
#include "support/mpi_test.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <mpi.h>

#include <memory>
#include <string>
#include <vector>

namespace vardolin {
namespace {

using test::mpi_rank;

// Rank 0 writes the file; every rank gets its name.
std::string shared_file(std::unique_ptr<test::TempDir>& dir) {
  std::string name;
  if (mpi_rank() == 0) {
    dir = std::make_unique<test::TempDir>();
    name = dir->file("historical.h5");
    test::H5FixtureFile f(name);
    f.doubles("historical_series/inflow", {2, 52}, std::vector<double>(104, 3.25));
    f.text_attribute("historical_series/inflow", "TS_name", "inflow");
  }
  return test::broadcast_text(name);
}

TEST(H5ReadParallel, EveryProcessOpensAndReadsTheSameFile) {
  std::unique_ptr<test::TempDir> dir;
  const std::string name = shared_file(dir);
  h5r_open_file(name);
  const int opened = h5r_find_file(name) != nullptr ? 1 : 0;
  int all_opened = 0;
  MPI_Allreduce(&opened, &all_opened, 1, MPI_INT, MPI_SUM, MPI_COMM_WORLD);
  EXPECT_EQ(all_opened, 2);  // both hold the file open at this point
  PArray<double, 2> values;
  EXPECT_EQ(h5r_read_r8_2d(name, "historical_series", "inflow", values), 0);
  EXPECT_EQ(values.extent(1), 52);
  EXPECT_EQ(values(52, 2), 3.25);
  EXPECT_EQ(h5r_read_text_attribute(name, "historical_series", "inflow", "TS_name"), "inflow");
  MPI_Barrier(MPI_COMM_WORLD);
  h5r_close_file(name);
  EXPECT_EQ(h5r_hdferr(), 0);
  MPI_Barrier(MPI_COMM_WORLD);  // the folder goes only after every process closed the file
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
