// The model program whose answers run dry: after the dialog has reported a
// file it asked for that cannot be read, the run ends with the error ending
// and a line naming that file; without such an error a short answer file
// still ends with status 0 (the dialog ends as left by the user).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "small_demo.hpp"

namespace {

using vardolin::test::kjor_modell;
using vardolin::test::read_file;
using vardolin::test::TempDir;
using vardolin::test::write_file;

struct Svarslutt {
  const char* navn;
  const char* omraadefil;  // replaces DEMO.ENMD (null: kept)
  const char* svar;        // the answer file
  int exit;
  const char* linje;       // a whole line of the output, or null for none of the ending's lines
};

void PrintTo(const Svarslutt& s, std::ostream* os) { *os << s.navn; }

const Svarslutt kSvarslutter[] = {
    // The area file is not an area file: every answer after it is taken as
    // another area file's name, none can be read.
    {"area_file_unreadable", "not an area file\n", "DEMO\n", 1,
     " Answers ended after an error in file: DEMO.ENMD"},
    {"area_file_missing", nullptr, "NOSUCH\n", 1, " Answers ended after an error in file: NOSUCH.ENMD"},
    // The wrong name mended by the next answer: no error left.
    {"wrong_name_mended", nullptr, "NOSUCH\nDEMO\n", 0, nullptr},
    {"short_answers", nullptr, "DEMO\nPARALLELL\n", 0, nullptr},
    {"no_answers", nullptr, "", 0, nullptr},
};

class AnswersRunDry : public testing::TestWithParam<Svarslutt> {};

TEST_P(AnswersRunDry, EndsByWhetherAFileErrorWasLeft) {
  const Svarslutt& s = GetParam();
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), data, out)) << out;
  if (s.omraadefil != nullptr) write_file(data / "DEMO.ENMD", s.omraadefil);
  const std::filesystem::path svar = dir.path() / "answers";
  write_file(svar, s.svar);
  const std::string styrefil = read_file(data / "STYREFIL-PB027.YRK");
  EXPECT_EQ(kjor_modell(data, {}, out, svar.string()), s.exit) << out;
  if (s.linje != nullptr) {
    EXPECT_NE(out.find("\n" + std::string(s.linje) + "\n"), std::string::npos) << out;
    // The error ending leaves the control record as it was.
    EXPECT_EQ(read_file(data / "STYREFIL-PB027.YRK"), styrefil);
  } else {
    EXPECT_EQ(out.find("Answers ended after an error"), std::string::npos) << out;
  }
  // No run got as far as its results.
  EXPECT_FALSE(std::filesystem::exists(data / "ENMRES.h5"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AnswersRunDry, testing::ValuesIn(kSvarslutter),
                         [](const testing::TestParamInfo<Svarslutt>& info) { return std::string(info.param.navn); });

}  // namespace
