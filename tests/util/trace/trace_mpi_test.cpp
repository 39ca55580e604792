// Under mpirun every process writes its trace files under its own rank, even
// when no process number is given, so no process overwrites another's files.
#include <mpi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/temp_dir.hpp"
#include "util/trace/trace.hpp"
#include "support/mpi_test.hpp"

namespace vardolin {
namespace {

std::string padded(std::string text) {
  text.resize(200, ' ');
  return text;
}

TEST(TraceMpi, EveryRankWritesItsOwnFilesWithoutANumber) {
  int rank = 0;
  int size = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);

  // One shared folder, made by rank 0 and named to the others.
  std::unique_ptr<test::TempDir> dir;
  std::string folder(4096, '\0');
  if (rank == 0) {
    dir = std::make_unique<test::TempDir>();
    folder.replace(0, dir->path().string().size(), dir->path().string());
  }
  MPI_Bcast(folder.data(), static_cast<int>(folder.size()), MPI_CHAR, 0, MPI_COMM_WORLD);
  folder.resize(folder.find('\0'));
  std::filesystem::current_path(folder);

  trace_init();
  reset_trace_process_number();
  EXPECT_EQ(trace_process_number(), rank);
  trace_add_warning(rank, "warning of rank " + std::to_string(rank));
  trace_write_warnings(std::nullopt, 1);
  trace_write_errors(std::nullopt, 1);
  MPI_Barrier(MPI_COMM_WORLD);

  if (rank == 0) {
    for (int r = 0; r < size; ++r) {
      const std::string expected = "    " + std::to_string(r) + "     " + padded("warning of rank " + std::to_string(r)) + "\n";
      EXPECT_EQ(test::read_file(trace_file_name(r, ".warn")), expected) << r;
      EXPECT_TRUE(std::filesystem::exists(trace_file_name(r, ".err"))) << r;
    }
  }
  // A number set by the start-up wins over the rank.
  set_trace_process_number(10 + rank);
  EXPECT_EQ(trace_process_number(), 10 + rank);
  reset_trace_process_number();
  trace_init();
  MPI_Barrier(MPI_COMM_WORLD);
  std::filesystem::current_path("/");
  MPI_Barrier(MPI_COMM_WORLD);
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
