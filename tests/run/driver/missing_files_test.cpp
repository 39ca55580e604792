// The model program on a data set without PRISAVSNITT.DATA: the load
// periods are derived (the area file defines them here), written, and used
// by the same run, which then ends as a run with that file does and says in
// one line what it derived them from.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "small_demo.hpp"

namespace {

using vardolin::test::kjor_modell;
using vardolin::test::kostnad;
using vardolin::test::read_file;
using vardolin::test::TempDir;

TEST(MissingLoadPeriods, FirstRunDerivesWritesAndUsesThem) {
  TempDir dir;
  const std::filesystem::path med = dir.path() / "with";
  const std::filesystem::path uten = dir.path() / "without";
  std::string out_med;
  std::string out_uten;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), med, out_med)) << out_med;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), uten, out_uten)) << out_uten;
  ASSERT_TRUE(std::filesystem::remove(uten / "PRISAVSNITT.DATA"));

  ASSERT_EQ(kjor_modell(med, {}, out_med), 0) << out_med;
  EXPECT_EQ(kjor_modell(uten, {}, out_uten), 0) << out_uten;
  ASSERT_TRUE(std::filesystem::exists(uten / "PRISAVSNITT.DATA")) << out_uten;
  // The file written holds the area file's periods (their count, names and
  // hours; the area file gives no hours of the day, so they are laid out
  // in the order of the periods).
  const std::string skrevet = read_file(uten / "PRISAVSNITT.DATA");
  const std::string egen = read_file(med / "PRISAVSNITT.DATA");
  const auto hode = [](const std::string& fil) {
    std::size_t at = 0;
    for (int k = 0; k < 5 && at != std::string::npos; ++k) at = fil.find('\n', at + 1);
    return fil.substr(0, at);
  };
  EXPECT_EQ(hode(skrevet), hode(egen));
  // A second run reads the written file; both runs give the costs of the
  // data set with its own file.
  std::string out_andre;
  EXPECT_EQ(kjor_modell(uten, {}, out_andre), 0) << out_andre;
  for (const char* label : {"Framkost", "Bak-kost"}) {
    const std::optional<double> a = kostnad(out_med, label);
    const std::optional<double> b = kostnad(out_uten, label);
    const std::optional<double> c = kostnad(out_andre, label);
    ASSERT_TRUE(a && b && c) << label << "\n" << out_uten;
    EXPECT_EQ(*a, *b) << label;
    EXPECT_EQ(*c, *b) << label;
  }
  EXPECT_NE(out_uten.find("Midlere simulert sluttmagasin"), std::string::npos) << out_uten;
  // The run that derived the file says so once, naming the source; runs
  // that read the file say nothing of it.
  const std::string linje =
      " PRISAVSNITT.DATA was missing: 3 load period(s) derived from the area file DEMO.ENMD and written to "
      "PRISAVSNITT.DATA.";
  const auto antall = [](const std::string& tekst, const std::string& del) {
    std::size_t n = 0;
    for (std::size_t at = tekst.find(del); at != std::string::npos; at = tekst.find(del, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(antall(out_uten, linje), 1u) << out_uten;
  EXPECT_EQ(antall(out_med, "PRISAVSNITT.DATA was missing"), 0u) << out_med;
  EXPECT_EQ(antall(out_andre, "PRISAVSNITT.DATA was missing"), 0u) << out_andre;
}

}  // namespace
