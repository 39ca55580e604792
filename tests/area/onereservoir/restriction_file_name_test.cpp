// Tests of the restriction file name: always the working directory, the
// same name with and without a directory in the description's name.
#include "area/onereservoir/restriction_file_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin::test {
namespace {

TEST(RestrictionFileName, AlwaysTheBareNameInTheWorkingDirectory) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"VASS.DETD", "VASS.EMAR"},               // no directory: as before
      {"VASS", "VASS.EMAR"},
      {"VASS.DETD   ", "VASS.EMAR"},
      {"C:\\data\\sett\\VASS.DETD", "VASS.EMAR"},  // the directory is dropped
      {"/data/sett/VASS.DETD", "VASS.EMAR"},
      {"..\\a.b\\VASS", "VASS.EMAR"},           // a dot in a folder is no extension
      {"VASS.NY.DETD", "VASS.NY.EMAR"},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& [detd, emar] : cases) EXPECT_EQ(EnmagRestriksjonsfil(detd), emar) << detd;
}

}  // namespace
}  // namespace vardolin::test
