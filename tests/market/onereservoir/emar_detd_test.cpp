// The restriction file of the one-reservoir model derived from a small
// watercourse description (two modules in a chain) through the hydro
// library's reader, written and read back; the limits are the chain's hand
// sums.
#include "hydro/onereservoir/detd_limits.hpp"
#include "market/onereservoir/emar_file.hpp"

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

#include "support/detd_fixtures.hpp"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin {
namespace {

const char* const kChain = test::kTwoModuleChainDetd;

// The area reader's binding of the watercourse reader: mode 1 (at once,
// revision plans, no unit data), the switch and file name handed on.
Enmaggrenseleser detd_reader() {
  return [](std::string& name, std::int32_t weeks, std::int32_t, std::span<float> max_res, std::span<float> min_res,
            std::span<float> max_prod, std::span<float> min_prod, float& total_res, float& total_prod) {
    Vassdrag vassdrag;
    DetdGrenser grenser;
    std::int32_t andre = 0;
    const int status =
        LesDetdFil(name, weeks, andre, max_res, min_res, max_prod, min_prod, 1, false, "", vassdrag, grenser);
    total_res = grenser.total_maks_magasin;
    total_prod = grenser.maks_kapasitet;
    return status;
  };
}

TEST(EmarFromWatercourse, ChainLimitsWrittenAndReadBack) {
  test::TempDir dir(true);
  test::write_file(dir.file("SYS.DETD"), kChain);
  const std::size_t n = 52;
  std::vector<float> max_res(n, -1.0F), min_res(n, -1.0F), max_prod(n, -1.0F), min_prod(n, -1.0F);
  float total_res = 0.0F;
  float total_prod = 0.0F;
  ::testing::internal::CaptureStdout();
  const int status = HentEnmagRestriksjoner(52, 1, "SYS.DETD", detd_reader(), total_res, total_prod, max_res,
                                            min_res, max_prod, min_prod);
  const std::string out = ::testing::internal::GetCapturedStdout();
  reset_files();
  ASSERT_EQ(status, 0) << out;
  ASSERT_TRUE(std::filesystem::exists(dir.file("SYS.EMAR")));
  // Reservoir: 100 x (1.2 + 0.8) + 50 x 0.8 = 240 GWh; production: 30 + 16 MW.
  EXPECT_NEAR(total_res, 240.0F, 1e-3);
  EXPECT_NEAR(total_prod, 46.0F, 1e-3);
  for (std::size_t w = 0; w < n; ++w) {
    EXPECT_NEAR(max_res[w], 240.0F, 1e-3) << w + 1;
    EXPECT_NEAR(min_res[w], 0.0F, 1e-3) << w + 1;
    EXPECT_NEAR(max_prod[w], 46.0F, 1e-3) << w + 1;
    EXPECT_NEAR(min_prod[w], 0.0F, 1e-3) << w + 1;
  }
  const std::string text = test::read_file(dir.file("SYS.EMAR"));
  EXPECT_NE(text.find(" 'Tot ',         240.0000,           0.0000,          46.0000,           0.0000,\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n     52,         240.0000,           0.0000,          46.0000,           0.0000,\n"),
            std::string::npos);
}

}  // namespace
}  // namespace vardolin
