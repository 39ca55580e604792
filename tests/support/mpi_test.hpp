// Shared pieces of the multi-process tests: the process rank, a text sent
// from process 0 to all, one working folder for every process, and a test
// main that runs GoogleTest under MPI.
#pragma once

#include <gtest/gtest.h>
#include <mpi.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/temp_dir.hpp"
#include "util/mpi/mpi_prosess.hpp"

namespace vardolin::test {

// This process's rank in MPI_COMM_WORLD.
inline int mpi_rank() {
  int r = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &r);
  return r;
}

// Describes this process of MPI_COMM_WORLD in MPIProsess: its rank and the
// process count, parallel when there are several, the master on rank 0.
inline void this_process_of_the_run() {
  int n = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &n);
  MPIProsess.ProsessNr = mpi_rank();
  MPIProsess.AntProsesser = n;
  MPIProsess.Parallell = n > 1 ? -1 : 0;
  MPIProsess.Master = mpi_rank() == 0 ? -1 : 0;
}

// Every process gets process 0's `text` (the others' own text is ignored).
inline std::string broadcast_text(std::string text) {
  int length = static_cast<int>(text.size());
  MPI_Bcast(&length, 1, MPI_INT, 0, MPI_COMM_WORLD);
  text.resize(static_cast<std::size_t>(length));
  MPI_Bcast(text.data(), length, MPI_CHAR, 0, MPI_COMM_WORLD);
  return text;
}

// Process 0 makes a fresh temporary folder, kept in `dir` (removed with
// it); every process gets the folder's path. Every process must call it (it
// broadcasts).
inline std::string fresh_shared_folder(std::unique_ptr<TempDir>& dir) {
  std::string name;
  if (mpi_rank() == 0) {
    dir = std::make_unique<TempDir>();
    name = dir->path().string();
  }
  return broadcast_text(name);
}

// The master's folder as every process's working folder: process 0 makes
// a temporary folder (removed when this object ends) and sends its path;
// every process enters it. leave() returns to the folder each process came
// from. Every process must construct it (it broadcasts).
class MastersFolder {
 public:
  MastersFolder() {
    std::string path;
    if (mpi_rank() == 0) {
      dir_ = std::make_unique<TempDir>(false);
      path = dir_->path().string();
    }
    path = broadcast_text(path);
    before_ = std::filesystem::current_path();
    std::filesystem::current_path(path);
  }
  void leave() const { std::filesystem::current_path(before_); }

 private:
  std::unique_ptr<TempDir> dir_;
  std::filesystem::path before_;
};

// Runs all tests under MPI with only process 0 printing results; returns 1
// when any test failed on any process, else 0. `start`, when given, starts
// MPI as the program does (the doorbells set up with it; 0 for success)
// instead of a bare MPI_Init.
inline int run_mpi_tests(int argc, char** argv, int (*start)() = nullptr) {
  if (start != nullptr) {
    if (start() != 0) return 1;
  } else {
    MPI_Init(&argc, &argv);
  }
  ::testing::InitGoogleTest(&argc, argv);
  if (mpi_rank() != 0) {
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    std::unique_ptr<::testing::TestEventListener> quiet(listeners.Release(listeners.default_result_printer()));
  }
  int failed = RUN_ALL_TESTS() != 0 ? 1 : 0;
  int any = 0;
  MPI_Allreduce(&failed, &any, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  MPI_Finalize();
  return any;
}

}  // namespace vardolin::test
