// The model program on a control record whose module count is beyond what
// DYNMODELL may hold: the run stops at once with a line naming the count and
// the control file, before anything is sized by the count.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "small_demo.hpp"

namespace {

struct Antallskade {
  const char* navn;
  std::int32_t nmod;   // written as the control record's first integer (NMOD)
  const char* linje;   // the line that names the count and the file
};

void PrintTo(const Antallskade& s, std::ostream* os) { *os << s.navn; }

const Antallskade kAntallskader[] = {
    {"largest_int", 2147483647, " NMOD = 2147483647 outside 0..1500 in STYREFIL-PB027.YRK"},
    {"one_past_the_limit", 1501, " NMOD = 1501 outside 0..1500 in STYREFIL-PB027.YRK"},
    {"negative", -5, " NMOD = -5 outside 0..1500 in STYREFIL-PB027.YRK"},
};

class ControlRecordCount : public testing::TestWithParam<Antallskade> {};

TEST_P(ControlRecordCount, StopsBeforeSizingAnything) {
  const Antallskade& s = GetParam();
  vardolin::test::TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), data, out)) << out;
  std::string styrefil = vardolin::test::read_file(data / "STYREFIL-PB027.YRK");
  ASSERT_GE(styrefil.size(), 4U);
  const std::uint32_t u = static_cast<std::uint32_t>(s.nmod);
  for (int i = 0; i < 4; ++i) styrefil[static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
  vardolin::test::write_file(data / "STYREFIL-PB027.YRK", styrefil);
  EXPECT_EQ(vardolin::test::kjor_modell(data, {}, out), 1) << out;
  EXPECT_NE(out.find("\n" + std::string(s.linje) + "\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Fil med enmagasinmodelldata"), std::string::npos) << out;
  EXPECT_EQ(vardolin::test::read_file(data / "STYREFIL-PB027.YRK"), styrefil);
}

INSTANTIATE_TEST_SUITE_P(Cases, ControlRecordCount, testing::ValuesIn(kAntallskader),
                         [](const testing::TestParamInfo<Antallskade>& info) { return std::string(info.param.navn); });

}  // namespace
