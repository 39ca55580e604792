// The model program whose answers come from a file: every question of the
// run dialog, its follow-up questions included, given an answer the dialog
// refuses (a wrong value or code, a file that cannot be opened or read, a
// blank area file name): the run ends with the error ending and a line
// naming the answer's line number, its text and the question, instead of
// shifting every later answer onto the wrong question. Answers that run dry
// before the dialog is done end the same way; a file whose missing last
// lines the five empty answers at its end stand for still runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>

#include "small_demo.hpp"

namespace {

using vardolin::test::kjor_modell;
using vardolin::test::read_file;
using vardolin::test::TempDir;
using vardolin::test::write_file;

struct Svarslutt {
  std::string navn;
  const char* fil;         // a file written into the data set first (null: none)
  const char* innhold;     // its contents
  const char* svar;        // the answer file (null: the data set's answers.txt)
  int bytt_nr;             // with svar null: this line of answers.txt replaced (0: none)
  const char* bytt_tekst;  // by these lines
  int exit;
  std::string linje;       // a whole line of the output; empty for a run that goes on to its results
};

void PrintTo(const Svarslutt& s, std::ostream* os) { *os << s.navn; }

// The line of an answer refused on line `nr`.
std::string avvist(int nr, const std::string& tekst, const std::string& sporsmaal) {
  return " Answer refused on line " + std::to_string(nr) + " of standard input: '" + tekst +
         "' (question: " + sporsmaal + ")";
}

// A case whose answers are the data set's with line `nr` replaced by
// `tekst` (one or more lines), refused with the line `linje`.
Svarslutt bytt(std::string navn, int nr, const char* tekst, std::string linje) {
  return {std::move(navn), nullptr, nullptr, nullptr, nr, tekst, 1, std::move(linje)};
}

const std::string kOmraade = "Fil med enmagasinmodelldata";
const std::string kAar = "Tast }rene som skal simuleres eller filnavn";
const std::string kStart =
    "Startmagasin : Tast D(empning), A(lle), F(ortl|pende), modul, RETURN eller annen kode";
const std::string kKode = "Tast utf|relseskode (eller RETURN)";
const std::string kParameter = "Tast parameter og tilh|rende verdi (eller RETURN)";

// The small demo's answers.txt, line by line: 1 DEMO, 2 PARALLELL, 3 the
// start week, 4 the last week of the simulation, 5 the last week of new
// cuts, 6 the start day, 7 the years, 8 the start-reservoir code A, 9 its
// 65 %, 10 the start reservoirs again (blank), 11 the code DET, 12 JA,
// 13 the codes again (blank), 14 the parameters (blank).
const Svarslutt kSvarslutter[] = {
    // The area file is not an area file.
    {"area_file_unreadable", "DEMO.ENMD", "not an area file\n", "DEMO\n", 0, nullptr, 1, avvist(1, "DEMO", kOmraade)},
    {"area_file_missing", nullptr, nullptr, "NOSUCH\n", 0, nullptr, 1, avvist(1, "NOSUCH", kOmraade)},
    // The next line is not taken as a second try.
    {"wrong_name_then_right", nullptr, nullptr, "NOSUCH\nDEMO\n", 0, nullptr, 1, avvist(1, "NOSUCH", kOmraade)},
    // The area file question offers no default.
    {"blank_area_file", nullptr, nullptr, "\nDEMO\n", 0, nullptr, 1, avvist(1, "", kOmraade)},
    bytt("series_or_parallel", 2, "BOTH", avvist(2, "BOTH", "Serie- eller parallellsimulering")),
    bytt("start_week_not_a_number", 3, "abc", avvist(3, "abc", "Startuke for beregningene")),
    // A week outside the data period (line 4: the last week of the simulation).
    bytt("week_out_of_range", 4, "99", avvist(4, "99", "Sluttuke for simulering")),
    bytt("cut_week_out_of_range", 5, "99", avvist(5, "99", "Sluttuke for beregning av nye kutt")),
    bytt("start_day_out_of_range", 6, "8", avvist(6, "8", "Startdoegn (hvis aktuelt)")),
    bytt("start_year_outside_the_inflow_years", 7, "1800",
         avvist(7, "1800", "Tast start}r og antall simulerings}r <evt. V> (1994 4)")),
    bytt("year_count_too_large", 7, "1994 9", avvist(7, "9", "Antall tilsigs}r som skal simuleres")),
    // V: the years in any order, or a file of years.
    bytt("chosen_year_outside", 7, "V\n1800", avvist(8, "1800", kAar)),
    bytt("year_file_missing", 7, "V\nnoyears.txt", avvist(8, "noyears.txt", kAar)),
    // Two years asked of a file that holds one: the line naming the file.
    {"year_file_short", "years.txt", "1995\n", nullptr, 7, "V\nyears.txt\n2", 1, avvist(8, "years.txt", kAar)},
    {"year_count_of_a_file", "years.txt", "1995\n", nullptr, 7, "V\nyears.txt\n9", 1,
     avvist(9, "9", "Tast antall simulerings}r")},
    {"year_of_a_file_outside", "years.txt", "1800\n", nullptr, 7, "V\nyears.txt\n1\n1800", 1,
     avvist(10, "1800", "Tast riktig simulerings}r")},
    // The start-reservoir question (line 8) and its follow-up questions.
    // Asked again, an unknown code or module took the next lines and the
    // reservoirs started empty.
    bytt("start_reservoir_unknown_code", 8, "X", avvist(8, "X", kStart)),
    bytt("start_reservoir_unknown_module", 8, "NEDERVATN", avvist(8, "NEDERVATN", kStart)),
    bytt("start_reservoir_unknown_number", 8, "999", avvist(8, "999", kStart)),
    // SL is not offered by the run's prompt.
    bytt("start_reservoir_code_not_offered", 8, "SL", avvist(8, "SL", kStart)),
    // D asks two more questions: the total and the minimum filling. In place
    // of A, the answers meant for A leave the code DET to the prompt.
    bytt("damping_in_place_of_all", 8, "D", avvist(11, "DET", kStart)),
    bytt("damping_total_not_a_number", 8, "D\nabc", avvist(9, "abc", "Sum magasinfylling")),
    bytt("damping_minimum_above_the_total", 8, "D\n65\n70", avvist(10, "70", "Minste magasinfylling")),
    bytt("module_after_module", 8, "F\nabc", avvist(9, "abc", "Modul 101 HOGVATN")),
    bytt("one_module", 8, "NEDREVATN\nabc", avvist(9, "abc", "Modul 103 NEDREVATN")),
    bytt("fillings_file_missing", 8, "RF\nnofill.SMAG", avvist(9, "nofill.SMAG", "Filnavn for magasinfyllingene")),
    bytt("fillings_file_not_written", 8, "WF\nno/such/folder/fill.SMAG",
         avvist(9, "no/such/folder/fill.SMAG", "Filnavn for lagring av magasinfyllingene")),
    // Letters for the filling of every reservoir (line 9 of the demo's answers).
    bytt("filling_not_a_number", 9, "abc", avvist(9, "abc", "Fylling i % for alle magasin")),
    bytt("filling_above_100", 9, "101", avvist(9, "101", "Fylling i % for alle magasin")),
    bytt("start_reservoir_again", 10, "X", avvist(10, "X", kStart)),
    // An execution code the list does not hold (line 11); the question is
    // named as its prompt shows it.
    bytt("unknown_code", 11, "XYZ", avvist(11, "XYZ", kKode)),
    bytt("detailed_results_answer", 12, "MAYBE",
         avvist(12, "MAYBE", "Skal detaljerte tappemodellresultater skrives p} fil ?")),
    bytt("old_cuts_answer", 11, "KUTT\nMAYBE",
         avvist(12, "MAYBE", "Sluttverdisetting basert paa tidligere beregnede kutt ?")),
    bytt("code_again", 13, "XYZ", avvist(13, "XYZ", kKode)),
    bytt("unknown_parameter", 14, "XYZ", avvist(14, "XYZ", kParameter)),
    bytt("filling_season_week", 14, "VAAR\n99", avvist(15, "99", "Angi f|rste uken i fyllingssesongen")),
    bytt("drawdown_season_week", 14, "HOEST\n0", avvist(15, "0", "Angi f|rste uken i tappesesongen")),
    bytt("water_value_scale", 14, "SKAL\n200", avvist(15, "200", "Angi skaleringsfaktor for vannverdi")),
    bytt("interest_rate", 14, "RENTE\nabc", avvist(15, "abc", "Angi realrente som skal brukes")),
    // Answers that run dry: five empty answers once, then the dialog ends
    // with a line naming the last line read and the question left open.
    {"short_answers", nullptr, nullptr, "DEMO\nPARALLELL\n", 0, nullptr, 1,
     " Answers ended after line 2 of standard input before the dialog was done (question: " + kStart + ")"},
    {"no_answers", nullptr, nullptr, "", 0, nullptr, 1,
     " Answers ended after line 0 of standard input before the dialog was done (question: " + kOmraade + ")"},
    // The empty answers stand for the missing last lines (the codes and the
    // parameters) and the run goes on to its results.
    {"last_lines_missing", nullptr, nullptr,
     "DEMO\nPARALLELL\n1\n52\n52\n1\n\nA\n65\n\nDET\nJA\n", 0, nullptr, 0, ""},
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
  if (s.fil != nullptr) write_file(data / s.fil, s.innhold);
  const std::filesystem::path svar = dir.path() / "answers";
  write_file(svar, s.svar != nullptr ? std::string(s.svar) : bytt_svarlinje(data, s.bytt_nr, s.bytt_tekst));
  const std::string styrefil = read_file(data / "STYREFIL-PB027.YRK");
  EXPECT_EQ(kjor_modell(data, {}, out, svar.string()), s.exit) << out;
  if (!s.linje.empty()) {
    EXPECT_NE(out.find("\n" + s.linje + "\n"), std::string::npos) << out;
    // Only the first refusal is reported.
    EXPECT_EQ(out.find("Answer refused", out.find("Answer refused") + 1), std::string::npos) << out;
    // The error ending leaves the control record as it was, the trace file
    // names the refused answer, and no run got as far as its results.
    EXPECT_EQ(read_file(data / "STYREFIL-PB027.YRK"), styrefil);
    EXPECT_NE(read_file(data / "kwo_trace0.err").find(s.linje.substr(1, 40)), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(data / "ENMRES.h5"));
  } else {
    EXPECT_EQ(out.find("Answer refused"), std::string::npos) << out;
    EXPECT_EQ(out.find("Answers ended"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(data / "ENMRES.h5")) << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AnswersRunDry, testing::ValuesIn(kSvarslutter),
                         [](const testing::TestParamInfo<Svarslutt>& info) { return info.param.navn; });

}  // namespace
