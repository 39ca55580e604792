// The model program whose answers come from a file: an answer the dialog
// refuses (a wrong value, an area file that cannot be read, a blank area
// file name) ends the run with the error ending and a line naming its line
// number, its text and the question, instead of shifting every later answer
// onto the wrong question; a short answer file still ends with status 0 (the
// dialog ends as left by the user).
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
  const char* svar;        // the answer file (null: the data set's answers.txt)
  int bytt_nr;             // with svar null: this line of answers.txt replaced (0: none)
  const char* bytt_tekst;  // by this text
  int exit;
  const char* linje;       // a whole line of the output, or null for no refusal
};

void PrintTo(const Svarslutt& s, std::ostream* os) { *os << s.navn; }

const Svarslutt kSvarslutter[] = {
    // The area file is not an area file.
    {"area_file_unreadable", "not an area file\n", "DEMO\n", 0, nullptr, 1,
     " Answer refused on line 1 of standard input: 'DEMO' (question: Fil med enmagasinmodelldata)"},
    {"area_file_missing", nullptr, "NOSUCH\n", 0, nullptr, 1,
     " Answer refused on line 1 of standard input: 'NOSUCH' (question: Fil med enmagasinmodelldata)"},
    // The next line is not taken as a second try.
    {"wrong_name_then_right", nullptr, "NOSUCH\nDEMO\n", 0, nullptr, 1,
     " Answer refused on line 1 of standard input: 'NOSUCH' (question: Fil med enmagasinmodelldata)"},
    // The area file question offers no default.
    {"blank_area_file", nullptr, "\nDEMO\n", 0, nullptr, 1,
     " Answer refused on line 1 of standard input: '' (question: Fil med enmagasinmodelldata)"},
    // Letters for the filling of every reservoir (line 9 of the demo's answers).
    {"filling_not_a_number", nullptr, nullptr, 9, "abc", 1,
     " Answer refused on line 9 of standard input: 'abc' (question: Fylling i % for alle magasin)"},
    // A week outside the data period (line 4: the last week of the simulation).
    {"week_out_of_range", nullptr, nullptr, 4, "99", 1,
     " Answer refused on line 4 of standard input: '99' (question: Sluttuke for simulering)"},
    // An execution code the list does not hold (line 11); the question is
    // named as its prompt shows it.
    {"unknown_code", nullptr, nullptr, 11, "XYZ", 1,
     " Answer refused on line 11 of standard input: 'XYZ' (question: Tast utf|relseskode (eller RETURN))"},
    {"short_answers", nullptr, "DEMO\nPARALLELL\n", 0, nullptr, 0, nullptr},
    {"no_answers", nullptr, "", 0, nullptr, 0, nullptr},
};

// The data set's answers with line `nr` (1-based) replaced by `tekst`.
std::string bytt_svarlinje(const std::filesystem::path& data, int nr, const std::string& tekst) {
  std::string svar = read_file(data / "answers.txt");
  std::size_t start = 0;
  for (int k = 1; k < nr; ++k) start = svar.find('\n', start) + 1;
  const std::size_t slutt = svar.find('\n', start);
  return svar.replace(start, slutt - start, tekst);
}

class AnswersRunDry : public testing::TestWithParam<Svarslutt> {};

TEST_P(AnswersRunDry, EndsWithAnErrorAfterARefusedAnswer) {
  const Svarslutt& s = GetParam();
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), data, out)) << out;
  if (s.omraadefil != nullptr) write_file(data / "DEMO.ENMD", s.omraadefil);
  const std::filesystem::path svar = dir.path() / "answers";
  write_file(svar, s.svar != nullptr ? std::string(s.svar) : bytt_svarlinje(data, s.bytt_nr, s.bytt_tekst));
  const std::string styrefil = read_file(data / "STYREFIL-PB027.YRK");
  EXPECT_EQ(kjor_modell(data, {}, out, svar.string()), s.exit) << out;
  if (s.linje != nullptr) {
    EXPECT_NE(out.find("\n" + std::string(s.linje) + "\n"), std::string::npos) << out;
    // The error ending leaves the control record as it was, and the trace
    // file names the refused answer.
    EXPECT_EQ(read_file(data / "STYREFIL-PB027.YRK"), styrefil);
    EXPECT_NE(read_file(data / "kwo_trace0.err").find(std::string(s.linje).substr(1, 40)), std::string::npos);
  } else {
    EXPECT_EQ(out.find("Answer refused"), std::string::npos) << out;
  }
  // No run got as far as its results.
  EXPECT_FALSE(std::filesystem::exists(data / "ENMRES.h5"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AnswersRunDry, testing::ValuesIn(kSvarslutter),
                         [](const testing::TestParamInfo<Svarslutt>& info) { return std::string(info.param.navn); });

}  // namespace
