// The model program on damaged copies of the demo data set: each input file
// it reads missing, empty, cut short, garbled, with a count far too large
// or with a value that is not a finite number. Every run must end with a
// non-zero exit status, and the lines that close its output (before the
// common ending's notice) or its error trace must name the damaged file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "run/program_run.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using vardolin::test::read_file;
using vardolin::test::TempDir;
using vardolin::test::write_file;

enum class Skade {
  Mangler,      // removed
  Tom,          // emptied
  Avkortet,     // cut to its first third
  Tekst,        // replaced by a line of text
  Heltall,      // a 4-byte integer at `offset` set to `tall`
  IkkeTall,     // a 4-byte real at `offset` set to NaN
  IkkeTallAlle, // the first 4-byte real of every record of `offset` bytes after the first set to NaN
  Bytt,         // the first occurrence of `fra` replaced by `til`
};

struct Skadetilfelle {
  const char* navn;  // the case's name in the test output
  const char* fil;
  Skade skade;
  std::int64_t offset = 0;
  std::int64_t tall = 0;
  const char* fra = "";
  const char* til = "";
  // Closing lines that must name the file: the price-series reader's
  // failure block names it at its head, some lines above its end.
  std::size_t linjer = 3;
};

void PrintTo(const Skadetilfelle& t, std::ostream* os) { *os << t.navn; }

// Byte positions in the demo data set (four modules, one pump, 104 week
// records of 256 bytes in DYNMODELL.SIMT; 336-byte records in the
// water-value file).
constexpr std::int64_t kDynPost = 256;
constexpr std::int64_t kDynUker = 104;
constexpr std::int64_t kDynBeskrivelse4 = (kDynUker + 4) * kDynPost;  // outlet levels, heads, volumes, ...
constexpr std::int64_t kDynBeskrivelse8 = (kDynUker + 8) * kDynPost;  // the pump record
constexpr std::int64_t kStor = std::numeric_limits<std::int32_t>::max();

const Skadetilfelle kSkader[] = {
    {"control_missing", "STYREFIL-PB027.YRK", Skade::Mangler},
    {"control_huge_NMOD", "STYREFIL-PB027.YRK", Skade::Heltall, 0, kStor},
    {"control_huge_NPUMP", "STYREFIL-PB027.YRK", Skade::Heltall, 4, kStor},
    {"dynmodell_missing", "DYNMODELL.SIMT", Skade::Mangler},
    {"dynmodell_empty", "DYNMODELL.SIMT", Skade::Tom},
    {"dynmodell_truncated", "DYNMODELL.SIMT", Skade::Avkortet},
    {"dynmodell_text", "DYNMODELL.SIMT", Skade::Tekst},
    {"dynmodell_huge_NMOD", "DYNMODELL.SIMT", Skade::Heltall, 8, kStor},
    {"dynmodell_huge_NTEKST", "DYNMODELL.SIMT", Skade::Heltall, 20, kStor},
    {"dynmodell_huge_NLISTE", "DYNMODELL.SIMT", Skade::Heltall, 28, kStor},
    {"dynmodell_pump_to_module_99", "DYNMODELL.SIMT", Skade::Heltall, kDynBeskrivelse8 + 4, 99},
    {"dynmodell_NaN_volume", "DYNMODELL.SIMT", Skade::IkkeTall, kDynBeskrivelse4 + 2 * 16},
    {"dynmodell_NaN_week_value", "DYNMODELL.SIMT", Skade::IkkeTall, kDynPost},
    {"model_h5_missing", "model.h5", Skade::Mangler},
    {"model_h5_empty", "model.h5", Skade::Tom},
    {"model_h5_truncated", "model.h5", Skade::Avkortet},
    {"model_h5_text", "model.h5", Skade::Tekst},
    {"historical_h5_missing", "historical.h5", Skade::Mangler},
    {"historical_h5_truncated", "historical.h5", Skade::Avkortet},
    {"historical_h5_text", "historical.h5", Skade::Tekst},
    {"watervalues_missing", "VVERD_000.KIRO", Skade::Mangler},
    {"watervalues_empty", "VVERD_000.KIRO", Skade::Tom},
    {"watervalues_huge_points", "VVERD_000.KIRO", Skade::Heltall, 4, kStor},
    {"watervalues_NaN", "VVERD_000.KIRO", Skade::IkkeTallAlle, 336},
    {"prices_missing", "DEMO.pri", Skade::Mangler},
    {"prices_truncated", "DEMO.pri", Skade::Avkortet},
    {"prices_text", "DEMO.pri", Skade::Tekst, 0, 0, "", "", 10},
    {"prices_NaN", "DEMO.pri", Skade::Bytt, 0, 0, "27.2955930", "NaN", 10},
    {"price_model_missing", "DEMO.PRISMOD", Skade::Mangler},
    {"price_model_text", "DEMO.PRISMOD", Skade::Tekst},
    {"penalty_file_non_numeric", "straff.CPAR", Skade::Bytt, 0, 0, "0.500000000", "abc"},
};

void skad(const fs::path& fil, const Skadetilfelle& t) {
  switch (t.skade) {
    case Skade::Mangler:
      fs::remove(fil);
      return;
    case Skade::Tom:
      write_file(fil, "");
      return;
    case Skade::Avkortet:
      fs::resize_file(fil, fs::file_size(fil) / 3);
      return;
    case Skade::Tekst:
      write_file(fil, "not this file\n");
      return;
    default:
      break;
  }
  std::string b = read_file(fil);
  const auto putt = [&b](std::int64_t at, const void* v) {
    ASSERT_LE(static_cast<std::size_t>(at) + 4, b.size());
    std::memcpy(b.data() + at, v, 4);
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  if (t.skade == Skade::Heltall) {
    const auto v = static_cast<std::int32_t>(t.tall);
    putt(t.offset, &v);
  } else if (t.skade == Skade::IkkeTall) {
    putt(t.offset, &nan);
  } else if (t.skade == Skade::IkkeTallAlle) {
    for (std::int64_t at = t.offset; at + 4 <= static_cast<std::int64_t>(b.size()); at += t.offset) putt(at, &nan);
  } else {
    const auto at = b.find(t.fra);
    ASSERT_NE(at, std::string::npos) << t.fra;
    b.replace(at, std::strlen(t.fra), t.til);
  }
  write_file(fil, b);
}

// The last `n` non-empty lines of `out` before the common ending's notice
// and the leak checker's report.
std::vector<std::string> siste_linjer(const std::string& out, std::size_t n) {
  std::vector<std::string> alle;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    // The leak checker's table of suppressed leaks closes the output.
    if (l.rfind("Suppressions used:", 0) == 0) break;
    if (l.find_first_not_of(" \t\r") == std::string::npos || l.find_first_not_of('-') == std::string::npos) continue;
    if (l.find("detected, please check for message(s)") != std::string::npos) continue;
    alle.push_back(l);
  }
  if (alle.size() > n) alle.erase(alle.begin(), alle.end() - static_cast<std::ptrdiff_t>(n));
  return alle;
}

class DamagedInput : public testing::TestWithParam<Skadetilfelle> {};

TEST_P(DamagedInput, EndsWithAnErrorNamingTheFile) {
  const Skadetilfelle& t = GetParam();
  TempDir dir;
  const fs::path data = dir.path() / "data";
  // Leak checks on, the MPI start-up's own allocations suppressed (full
  // stacks: those libraries are built without frame pointers).
  ::setenv("ASAN_OPTIONS", "detect_leaks=1:fast_unwind_on_malloc=0", 1);
  ::setenv("LSAN_OPTIONS", "suppressions=" VARDOLIN_TEST_LSAN_SUPP, 1);
  ::setenv("KWO_TEST", "1", 1);
  ::setenv("HDF5_USE_FILE_LOCKING", "FALSE", 1);
  ::unsetenv("TRAN");
  ::unsetenv("VARDOPTS");
  const std::string laget = (dir.path() / "mkdata.out").string();
  int ws = vardolin::test::spawn_and_wait({VARDOLIN_TEST_MKDATA, VARDOLIN_TEST_DEMO_SPEC, data.string()}, nullptr,
                                          "/dev/null", laget);
  ASSERT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0) << read_file(laget);
  skad(data / t.fil, t);
  const std::string utfil = (data / "run.out").string();
  ws = vardolin::test::spawn_and_wait({VARDOLIN_TEST_PROGRAM, "-nohead"}, data.c_str(),
                                      (data / "answers.txt").c_str(), utfil);
  const std::string out = read_file(utfil);
  ASSERT_TRUE(WIFEXITED(ws)) << out;
  EXPECT_NE(WEXITSTATUS(ws), 0) << out;
  EXPECT_EQ(out.find("LeakSanitizer"), std::string::npos) << out;
  bool nevnt = false;
  std::string slutt;
  for (const std::string& l : siste_linjer(out, t.linjer)) {
    slutt += l + "\n";
    nevnt = nevnt || l.find(t.fil) != std::string::npos;
  }
  // A file the run cannot start without is named in the error trace.
  const fs::path spor = data / "kwo_trace0.err";
  if (fs::exists(spor)) nevnt = nevnt || read_file(spor).find(t.fil) != std::string::npos;
  EXPECT_TRUE(nevnt) << "the closing lines do not name " << t.fil << ":\n" << slutt;
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedInput, testing::ValuesIn(kSkader),
                         [](const testing::TestParamInfo<Skadetilfelle>& info) { return std::string(info.param.navn); });

}  // namespace
