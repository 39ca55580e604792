// Two processes obtain the restriction file of the one-reservoir model
// together: only process 0 derives and writes it, both read the same
// complete file, and no temporary file is left.
#include "market/onereservoir/emar_file.hpp"

#include "support/mpi_test.hpp"
#include "util/files/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vardolin {
namespace {

TEST(EmarParallel, OneWriterAndOneCompleteFile) {
  namespace fs = std::filesystem;
  const int rank = test::mpi_rank();
  const test::MastersFolder folder;

  int calls = 0;
  Enmaggrenseleser reader = [&calls](std::string&, std::int32_t weeks, std::int32_t, std::span<float> max_res,
                                     std::span<float> min_res, std::span<float> max_prod, std::span<float> min_prod,
                                     float& total_res, float& total_prod) {
    ++calls;
    for (std::int32_t w = 0; w < weeks; ++w) {
      const auto i = static_cast<std::size_t>(w);
      max_res[i] = 100.0F + static_cast<float>(w);
      min_res[i] = 1.0F;
      max_prod[i] = 50.0F;
      min_prod[i] = 0.5F;
    }
    total_res = 300.0F;
    total_prod = 60.0F;
    return 0;
  };
  const std::size_t n = 104;
  std::vector<float> max_res(n), min_res(n), max_prod(n), min_prod(n);
  float total_res = 0.0F;
  float total_prod = 0.0F;
  const int status = HentEnmagRestriksjoner(104, 2, "PAR.DETD", reader, total_res, total_prod, max_res, min_res,
                                            max_prod, min_prod);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(calls, rank == 0 ? 1 : 0);
  EXPECT_EQ(total_res, 300.0F);
  EXPECT_EQ(max_res[103], 203.0F);
  EXPECT_EQ(min_prod[0], 0.5F);

  // The file holds its two head lines and all 104 week lines.
  std::ifstream in("PAR.EMAR");
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines, 106);
  EXPECT_FALSE(fs::exists("PAR.EMAR.tmp"));

  reset_files();
  MPI_Barrier(MPI_COMM_WORLD);
  folder.leave();
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
