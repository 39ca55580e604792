// End-to-end runs of the program `skarvel` in a fresh folder, with standard
// input from a regular file (or a pipe), standard output to a file and
// KWO_TEST=1: route A (start transfer file, no dialog, the series named
// there opened as named) and route B (answers on standard input) each write
// serie1.PRISMOD, which the model's reader takes back, and say so in their
// closing line; a missing series in a run
// without dialog ends with status 1 in the return file and a non-zero exit
// status; a run whose input ends, an answer refused and a series without
// hours end with status 1 and keep the earlier model;
// the processing menu lists, refuses a short week change, stores weekly and
// rescaled series, and ends when the HDF5 format has no model.h5; a series
// converted to hour values and back is the series it was.
#include "price/model/price_model.hpp"
#include "skarvel/series/ascii_series.hpp"
#include "skarvel/store/price_store.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vardolin::test {
namespace {

// A price file of `years` years (first 1990), `weeks` weeks and two load
// periods (of 108 and 60 hours unless `hours` says otherwise), without
// scenario line; prices vary with year, week and period.
std::string series_file(int years, int weeks, int first_year = 1990, const char* hours = "108.0 ;60.0 ;") {
  std::string t = "';.'\n";
  t += "     2;'Type data: Prisrekke';;'Kilde: test'; \n";
  t += "     3;'Antall tellere';'Parallell=0 Serie=1';'Antall uker i dataperioden';\n";
  t += "     3;     3;     0;   " + std::to_string(weeks) + ";\n";
  t += std::to_string(weeks) + ";1.0 ;" + std::to_string(weeks) + ".0 ;\n";
  t += std::to_string(years) + ";";
  for (int y = 0; y < years; ++y) t += std::to_string(first_year + y) + ".0 ;";
  t += "\n2;" + std::string(hours) + "\n;;";
  for (int w = 1; w <= weeks; ++w) t += std::to_string(w) + ";";
  t += "\n";
  for (int y = 0; y < years; ++y)
    for (int p = 1; p <= 2; ++p) {
      t += std::to_string(first_year + y) + ";" + std::to_string(p) + ";";
      for (int w = 1; w <= weeks; ++w) t += std::to_string(20 + (y * 17 + w * 7 + p * 3) % 41) + ".5;";
      t += "\n";
    }
  return t;
}

struct RunResult {
  int exit_status = -1;
  std::string out;
};

// Runs the program in the working folder with `answers` on standard input
// (a regular file, or with `pipe` a pipe holding them); gives up (and
// fails) after 60 seconds.
RunResult run_skarvel(const std::string& answers, bool pipe = false, const char* argument = nullptr) {
  write_file("answers.txt", answers);
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v(*e);
    if (v.rfind("KWO_", 0) == 0) continue;
    env_text.push_back(v);
  }
  env_text.push_back("KWO_TEST=1");
  std::vector<char*> envp;
  for (std::string& v : env_text) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = SKARVEL_PROGRAM;
  std::string given = argument != nullptr ? argument : "";
  char* argv[] = {program.data(), argument != nullptr ? given.data() : nullptr, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int ends[2] = {-1, -1};
  if (pipe) {
    // The answers are short: the pipe holds them all before the start.
    if (::pipe(ends) != 0 || ::write(ends[1], answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) {
      ADD_FAILURE() << "cannot fill the pipe";
      return RunResult{};
    }
    ::close(ends[1]);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "answers.txt", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, "stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  RunResult r;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (ends[0] >= 0) ::close(ends[0]);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return r;
  }
  int wstatus = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      ADD_FAILURE() << "skarvel did not end";
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  r.exit_status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  r.out = read_file("stdout.txt");
  return r;
}

std::string first_line(const std::string& path) {
  const std::string t = read_file(path);
  return t.substr(0, t.find('\n'));
}

void expect_model_reads_back(int scenarios) {
  Prismodell model;
  ::testing::internal::CaptureStdout();
  const int head = LesPrismodellHode("serie1.pri", model, true);
  const int all = head == 0 ? LesPrismodell(model, false) : -1;
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(head, 0) << out;
  EXPECT_EQ(all, 0) << out;
  EXPECT_EQ(model.NSCENTOT, scenarios);
  EXPECT_EQ(model.JSTART, 1);
  EXPECT_EQ(model.JSLUTT, 6);
  for (std::int32_t w = 1; w <= 6; ++w)
    for (std::int32_t i = 1; i <= model.NPUNKT; ++i) {
      double sum = 0;
      for (std::int32_t k = 1; k <= model.NPUNKT; ++k) sum += model.Overgang(i, k, w);
      EXPECT_NEAR(sum, 1.0, 1e-4) << "week " << w << " row " << i;
    }
}

const char* const kReturnOk = " 1,2020, 1, 1, 0, 0, 0,'Ret skarvel'\n   0,'0=Ok, 1=Programmet feiler'\n";

// Help is one usage line and the end: no dialog, nothing written in the
// folder (a transfer file there is not run either).
TEST(SkarvelBatch, HelpIsOneUsageLineAndLeavesTheFolderAsItWas) {
  for (const char* option : {"-h", "-help", "--help"}) {
    SCOPED_TRACE(option);
    TempDir dir(true);
    write_file("serie1.pri", series_file(30, 6));
    write_file("PARAMETER.TRAN", "1,2024,3,5,9,7,3,'Start skarvel'\nserie1.pri\n1\n.FALSE.\n");
    const RunResult r = run_skarvel("\nserie1\n\n3\n4\n", false, option);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(r.out.rfind(" Usage: skarvel", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"PARAMETER.TRAN", "answers.txt", "serie1.pri", "stdout.txt"}));
    EXPECT_EQ(read_file("PARAMETER.TRAN"), "1,2024,3,5,9,7,3,'Start skarvel'\nserie1.pri\n1\n.FALSE.\n");
  }
}

TEST(SkarvelBatch, RouteATransferFileWritesPrismodAndReturnFile) {
  TempDir dir(true);
  write_file("serie1.pri", series_file(30, 6));
  write_file("PARAMETER.TRAN", "1,2024,3,5,9,7,3,'Start skarvel'\nserie1.pri\n1\n.FALSE.\n");
  const RunResult r = run_skarvel("");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(read_file("PARAMETER.TRAN"), kReturnOk);
  EXPECT_EQ(first_line("serie1.PRISMOD"), "  7,  6,'serie1.pri'");
  EXPECT_NE(r.out.find("\n skarvel wrote serie1.PRISMOD, PARAMETER.TRAN\n"), std::string::npos) << r.out;
  expect_model_reads_back(30);
}

// Without a dialog the start file's series name is the file, opened as
// named: a name without extension is not completed with ".pri".
TEST(SkarvelBatch, RouteATakesTheNameOfTheStartFileUnchanged) {
  TempDir dir(true);
  write_file("serie1", series_file(30, 6));
  write_file("serie1.pri", series_file(3, 6));
  write_file("PARAMETER.TRAN", "1,2024,3,5,9,7,3,'Start skarvel'\nserie1\n1\n.FALSE.\n");
  RunResult r = run_skarvel("");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(read_file("PARAMETER.TRAN"), kReturnOk);
  // 30 years: the file serie1, not serie1.pri (3 years).
  EXPECT_EQ(first_line("serie1.PRISMOD"), "  7,  6,'serie1'");
  expect_model_reads_back(30);
  // Only serie1.pri there: the series serie1 does not exist.
  std::filesystem::remove("serie1");
  std::filesystem::remove("serie1.PRISMOD");
  write_file("PARAMETER.TRAN", "1,2024,3,5,9,7,3,'Start skarvel'\nserie1\n1\n.FALSE.\n");
  r = run_skarvel("");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_NE(read_file("PARAMETER.TRAN").find("\n   1,"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("serie1.PRISMOD"));
}

TEST(SkarvelBatch, RouteBAnswerFileWritesPrismod) {
  TempDir dir(true);
  write_file("serie1.pri", series_file(30, 6));
  // Source: RETURN (existing series); name serie1; processing menu: RETURN
  // (price model); points: 3; least group: 4.
  const RunResult r = run_skarvel("\nserie1\n\n3\n4\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_NE(r.out.find(" Prisrekken serie1 er p} ascii filformat."), std::string::npos) << r.out;
  EXPECT_EQ(first_line("serie1.PRISMOD"), "  5,  4,'serie1.pri'");
  EXPECT_FALSE(std::filesystem::exists("PARAMETER.TRAN"));  // no return file without a start file
  EXPECT_NE(r.out.find("\n skarvel wrote serie1.PRISMOD\n"), std::string::npos) << r.out;
  expect_model_reads_back(30);
  // A second build proposes the earlier file's pair (3 points, 4): RETURN twice.
  const RunResult again = run_skarvel("\nserie1\n\n\n\n");
  EXPECT_EQ(again.exit_status, 0) << again.out;
  EXPECT_EQ(first_line("serie1.PRISMOD"), "  5,  4,'serie1.pri'");
}

TEST(SkarvelBatch, QuestionMarkAtTheMenusExplainsAndAsksAgain) {
  TempDir dir(true);
  write_file("serie1.pri", series_file(30, 6));
  // "?" at the source menu and at the processing menu, then the answers of
  // an ordinary build.
  const RunResult r = run_skarvel("?\n\nserie1\n?\n\n3\n4\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  const std::size_t sources = r.out.find(" Prisrekke kan hentes fra:");
  const std::size_t codes = r.out.find("behandling av prisrekken er mulig");
  ASSERT_NE(sources, std::string::npos) << r.out;
  ASSERT_NE(codes, std::string::npos) << r.out;
  EXPECT_LT(sources, codes);
  EXPECT_EQ(r.out.find("Lovlige koder"), std::string::npos) << r.out;
  EXPECT_EQ(first_line("serie1.PRISMOD"), "  5,  4,'serie1.pri'");
}

TEST(SkarvelBatch, StoredSeriesIsFoundUnderTheTypedName) {
  TempDir dir(true);
  write_file("serie1.pri", series_file(3, 6));
  std::string periods = "1\n2\n1 'P1'\n2 'P2'\n";
  for (int d = 1; d <= 7; ++d) {
    for (int h = 1; h <= 24; ++h) periods += h <= (d == 7 ? 18 : 15) ? "1 " : "2 ";
    periods += "\n";
  }
  write_file("PRISAVSNITT.DATA", periods);
  // The processing menu stores a series read from serie1.pri under that
  // completed name.
  SkarvelPrisrekke s;
  ASSERT_EQ(LesAsciiPrisrekke("serie1.pri", s, false), kSerieLest);
  ASSERT_EQ(LagrePrisrekkeH5("serie1.pri", s, 1990), 0);
  // Typed "serie1": both forms exist, the h5 one is chosen and read.
  const RunResult r = run_skarvel("\nserie1\nh5\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_NE(r.out.find("Prisrekken finnes p"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" Prisrekken serie1 er p"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" h5 filformat."), std::string::npos) << r.out;
}

TEST(SkarvelBatch, ListAndRefusedWeekChangeReturnToTheMenuAndTwoDigitYearsGetTheCentury) {
  TempDir dir(true);
  write_file("serie1.pri", series_file(30, 6, 60));
  // LIST writes the table to liste.txt; UKE on six weeks is refused; both
  // return to the menu, and RETURN builds the price model.
  const RunResult r = run_skarvel("\nserie1\nLIST\nliste.txt\nUKE\n\n\n\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_NE(r.out.find(" Dette krever en prisrekke med minst 52 uker fra f|r"), std::string::npos) << r.out;
  const std::string list = read_file("liste.txt");
  EXPECT_EQ(list.substr(0, 23), "1                     *") << list.substr(0, 200);
  EXPECT_NE(list.find("   Uke nr   1960   1961"), std::string::npos) << list.substr(0, 400);
  const std::string text = read_file("serie1.PRISMOD");
  EXPECT_NE(text.find("\n 6 2 30 1960 1 6\n"), std::string::npos) << text.substr(0, 200);
}

TEST(SkarvelBatch, WeeklyPricesAndRescaledSeriesAreStored) {
  TempDir dir(true);
  write_file("serie1.pri", series_file(3, 6));
  // UKEPRIS stores the weekly series as uke.pri; OM (A = 2, B = -30)
  // stores the rescaled series as skalert.pri; the answers then run out.
  const RunResult r = run_skarvel("\nserie1\nUKEPRIS\nuke\nOM\n2\n-30\nskalert\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  SkarvelPrisrekke weekly;
  ASSERT_EQ(LesAsciiPrisrekke("uke.pri", weekly), kSerieLest) << r.out;
  EXPECT_EQ(weekly.NPENM, 1);
  EXPECT_EQ(weekly.NTIMEN, (std::vector<std::int32_t>{168}));
  // Year 0, week 1: periods 20 + (7 + 3) % 41 + .5 = 30.5 (108 h) and 33.5 (60 h).
  EXPECT_NEAR(weekly.Priser(1, 1, 1), (108 * 30.5 + 60 * 33.5) / 168.0, 1e-4);
  SkarvelPrisrekke scaled;
  ASSERT_EQ(LesAsciiPrisrekke("skalert.pri", scaled), kSerieLest) << r.out;
  EXPECT_EQ(scaled.NPENM, 1);  // rescaled after the reduction
  EXPECT_NEAR(scaled.Priser(1, 1, 1), 2 * (108 * 30.5 + 60 * 33.5) / 168.0 - 30, 1e-3);
}

TEST(SkarvelBatch, HourValueConversionsThereAndBack) {
  TempDir dir(true);
  write_file("serie1.pri", series_file(3, 6));
  // Load periods of 108 and 60 hours, as the series has them: hours 1-15
  // of days 1-6 and 1-18 of day 7 form period 1.
  std::string periods = "1\n2\n1 'P1'\n2 'P2'\n";
  for (int d = 1; d <= 7; ++d) {
    for (int h = 1; h <= 24; ++h) periods += h <= (d == 7 ? 18 : 15) ? "1 " : "2 ";
    periods += "\n";
  }
  write_file("PRISAVSNITT.DATA", periods);
  const RunResult to_hours = run_skarvel("TIME-AVSNITT\nTIL\nserie1.pri\ntimer.csv\n");
  EXPECT_EQ(to_hours.exit_status, 0) << to_hours.out;
  const std::string hours = read_file("timer.csv");
  EXPECT_EQ(hours.substr(0, 42), "    1,   6,   3,   1,  24,   0,1990,  9.0,") << hours.substr(0, 200);
  const RunResult back = run_skarvel("TIME-AVSNITT\nFRA\ntimer.csv\nny\n");
  EXPECT_EQ(back.exit_status, 0) << back.out;
  SkarvelPrisrekke original;
  SkarvelPrisrekke again;
  ASSERT_EQ(LesAsciiPrisrekke("serie1.pri", original), kSerieLest);
  ASSERT_EQ(LesAsciiPrisrekke("ny.pri", again), kSerieLest) << back.out;
  EXPECT_EQ(again.NSIM, 3);
  EXPECT_EQ(again.NTIMEN, original.NTIMEN);
  EXPECT_EQ(again.HIST, original.HIST);
  for (std::int32_t k = 1; k <= 3; ++k)
    for (std::int32_t w = 1; w <= 6; ++w)
      for (std::int32_t p = 1; p <= 2; ++p) EXPECT_EQ(again.Priser(p, w, k), original.Priser(p, w, k)) << k << w << p;
}

// A conversion whose input cannot be read fails: status 1 and, with the
// answers from a file, the line naming the answer that named the input.
TEST(SkarvelBatch, HourValueConversionOfAMissingFileFails) {
  TempDir dir(true);
  std::string periods = "1\n2\n1 'P1'\n2 'P2'\n";
  for (int d = 1; d <= 7; ++d) {
    for (int h = 1; h <= 24; ++h) periods += h <= (d == 7 ? 18 : 15) ? "1 " : "2 ";
    periods += "\n";
  }
  write_file("PRISAVSNITT.DATA", periods);
  const struct {
    const char* answers;
    const char* line;
  } cases[] = {
      {"TIME-AVSNITT\nTIL\nnone.pri\ntimer.csv\n",
       " Answer refused on line 3 of standard input: 'none.pri' (question: Angi navn for eksisterende prisrekke)\n"},
      {"TIME-AVSNITT\nFRA\nnone.csv\nny\n",
       " Answer refused on line 3 of standard input: 'none.csv' (question: Angi navn prisrekke med timeverdier)\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = run_skarvel(c.answers);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n skarvel ended with an error and wrote no file\n"), std::string::npos) << r.out;
  }
}

TEST(SkarvelBatch, HdfFormatWithoutModelFileEndsTheRun) {
  TempDir dir(true);
  write_file("serie1.pri", series_file(3, 6));
  // FILFORM h5 needs the first year of the data period from model.h5.
  const RunResult r = run_skarvel("\nserie1\nFILFORM\nh5\n");
  EXPECT_NE(r.exit_status, 0);
  EXPECT_NE(r.out.find(" ERROR: Failed to get first year of the data period,"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists("exogenous_prices.h5"));
}

TEST(SkarvelBatch, MissingSeriesWithoutDialogFailsAndReports) {
  TempDir dir(true);
  write_file("PARAMETER.TRAN", "1,2024,3,5,9,7,3,'Start skarvel'\nnope\n1\nF\n");
  const RunResult r = run_skarvel("");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_EQ(read_file("PARAMETER.TRAN"),
            std::string(" 1,2020, 1, 1, 0, 0, 0,'Ret skarvel'\n   1,'0=Ok, 1=Programmet feiler'\n"));
  EXPECT_NE(r.out.find(" Advarsel: Prisrekken nope"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists("nope.PRISMOD"));
}

TEST(SkarvelBatch, UnreadableSeriesWithoutDialogFails) {
  TempDir dir(true);
  write_file("serie1.pri", "';.'\n     2;'bare hode'\n");
  write_file("PARAMETER.TRAN", "1,2024,3,5,9,7,3,'Start skarvel'\nserie1.pri\n1\nF\n");
  const RunResult r = run_skarvel("");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_NE(read_file("PARAMETER.TRAN").find("\n   1,"), std::string::npos);
}

TEST(SkarvelBatch, EndOfInputEndsTheDialog) {
  TempDir dir(true);
  // A start file with control 0: the dialog runs, offers serie9, which does
  // not exist, and ends when the answers run out, as a failure that names
  // the question left open; no return file is written.
  const std::string start = "1,2024,3,5,9,7,3,'Start skarvel'\nserie9\n0\nF\n";
  write_file("PARAMETER.TRAN", start);
  const RunResult r = run_skarvel("");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_EQ(read_file("PARAMETER.TRAN"), start);
  EXPECT_NE(r.out.find(" Advarsel: Prisrekken serie9.pri"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n Answers ended after line 0 of standard input before the dialog was done (question: Navn "
                       "p} prisrekken)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n skarvel ended with an error and wrote no file\n"), std::string::npos) << r.out;
}

// Answers from a file or a pipe that skarvel refuses (a series it cannot
// read, a wrong answer at a question): the run ends with status 1, a line
// naming the answer's line, its text and the question, and the closing
// line, instead of handing the next answers to the wrong questions; the
// earlier price model stays as it was.
TEST(SkarvelBatch, RefusedAnswersEndTheRunAndKeepTheEarlierModel) {
  TempDir dir(true);
  write_file("serie1.pri", series_file(30, 6));
  write_file("bad.pri", "';.'\n     2;'bare hode'\n");
  ASSERT_EQ(run_skarvel("\nserie1\n\n3\n4\n").exit_status, 0);
  const std::string earlier = read_file("serie1.PRISMOD");
  const std::string series = "(question: Navn p} prisrekken)";
  const struct {
    const char* what;
    const char* answers;
    bool pipe;
    std::string line;
  } cases[] = {
      // The next lines would have named serie1 and built a model of 5 points.
      {"missing series", "\nnope\nserie1\n\n5\n2\n", false,
       " Answer refused on line 2 of standard input: 'nope' " + series},
      {"missing series through a pipe", "\nnope\nserie1\n\n5\n2\n", true,
       " Answer refused on line 2 of standard input: 'nope' " + series},
      {"unreadable series", "\nbad\nserie1\n\n5\n2\n", false,
       " Answer refused on line 2 of standard input: 'bad' " + series},
      {"unknown source", "XYZ\n\nserie1\n\n5\n2\n", true,
       " Answer refused on line 1 of standard input: 'XYZ' (question: Velg kilde <Blank for behandling av "
       "eksisterende prisrekke>)"},
      // No ENMRES.h5 in the folder: the menu asked again would take the blank line.
      {"result file missing", "TOLVAGRIP\n\nserie1\n\n5\n2\n", false,
       " Answer refused on line 1 of standard input: 'TOLVAGRIP' (question: Velg kilde <Blank for behandling av "
       "eksisterende prisrekke>)"},
      {"unknown processing code", "\nserie1\nXYZ\n\n5\n2\n", false,
       " Answer refused on line 3 of standard input: 'XYZ' (question: Angi kode for behandling av prisene eller "
       "RETURN)"},
      {"more points than scenarios", "\nserie1\n\n31\n5\n2\n", true,
       " Answer refused on line 4 of standard input: '31' (question: Gi antall prispunkt som skal brukes i "
       "prismodellen)"},
      {"groups too large for the points", "\nserie1\n\n5\n7\n2\n", false,
       " Answer refused on line 5 of standard input: '7' (question: Gi minste antall prisscenarier per prispunkt)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_skarvel(c.answers, c.pipe);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    // Through a pipe the line editor ends no answer line: the line follows the question.
    EXPECT_NE(r.out.find(c.line + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Answer refused", r.out.find("Answer refused") + 1), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n skarvel ended with an error and wrote no file\n"), std::string::npos) << r.out;
    EXPECT_EQ(read_file("serie1.PRISMOD"), earlier);
  }
}

// Prices whose load periods all have 0 hours have no weekly means: the
// build fails naming the first value the price model cannot hold (here
// the second point of week 1), not as a file that could not be opened, and
// the earlier model stays.
TEST(SkarvelBatch, SeriesWithoutHoursNamesTheFirstValueItCannotWrite) {
  TempDir dir(true);
  write_file("serie1.pri", series_file(30, 6));
  ASSERT_EQ(run_skarvel("\nserie1\n\n3\n4\n").exit_status, 0);
  const std::string earlier = read_file("serie1.PRISMOD");
  write_file("serie1.pri", series_file(30, 6, 1990, "0.0 ;0.0 ;"));
  const RunResult r = run_skarvel("\nserie1\n\n\n\n");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_NE(r.out.find("\n Ugyldig verdi i prismodellen for SDDP-modellen (uke 1, prispunkt 2): nan\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Feil ved }pning"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n skarvel ended with an error and wrote no file\n"), std::string::npos) << r.out;
  EXPECT_EQ(read_file("serie1.PRISMOD"), earlier);
}

}  // namespace
}  // namespace vardolin::test
