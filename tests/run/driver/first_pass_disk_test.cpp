// A disk that fills while the first pass of a run with head correction
// writes its final simulation's detailed results: the run ends as a full
// disk in the final simulation ends (one line naming the file and the
// reason, the error ending, status 1), no rerun starts, no pair of work
// files is put in place and every earlier file stays as it was.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commit_runs.hpp"

namespace {

namespace fs = std::filesystem;
using vardolin::test::read_file;

TEST(FullDiskInTheFirstPass, EndsAsAFullDiskInTheFinalSimulationEnds) {
  vardolin::test::TempDir dir;
  const fs::path data = dir.path() / "data";
  // The demo's twelve inflow years over one year, two iterations: the
  // detailed results outgrow what the library holds back.
  std::string spec = read_file(VARDOLIN_TEST_DEMO_SPEC);
  for (const auto& [fra, til] : {std::pair<std::string, std::string>{"period=3", "period=1"},
                                 {"start=1 end=156", "start=1 end=52"},
                                 {"STAITER=8 MINITER=3", "STAITER=2 MINITER=1"}}) {
    const std::size_t at = spec.find(fra);
    ASSERT_NE(at, std::string::npos) << fra;
    spec.replace(at, fra.size(), til);
  }
  vardolin::test::write_file(dir.path() / "twelve.spec", spec);
  std::string out;
  ASSERT_EQ(vardolin::test::kjor_i_mappe(dir.path(),
                                         {VARDOLIN_TEST_MKDATA, (dir.path() / "twelve.spec").string(), data.string()},
                                         "", out),
            0)
      << out;
  // A finished folder without head terms: the next run with head
  // correction runs its first pass, then the rerun.
  ASSERT_EQ(vardolin::test::kjor_modell(data, {}, out), 0) << out;
  std::vector<std::string> alle = vardolin::test::sluttsettet();
  alle.insert(alle.end(), vardolin::test::forste_paret().begin(), vardolin::test::forste_paret().end());
  const auto for_ = vardolin::test::filene(data, alle);
  const fs::path mnt = dir.path() / "mnt";
  const fs::path tilbake = dir.path() / "after";
  const fs::path ut = dir.path() / "rerun.out";
  const fs::path status_fil = dir.path() / "status";
  fs::create_directory(mnt);
  const int barn = vardolin::test::i_eget_navnerom([&] {
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=16m") != 0) return 77;
    std::error_code ec;
    const fs::path kopi = mnt / "data";
    fs::copy(data, kopi, fs::copy_options::recursive, ec);
    if (ec) return 1;
    struct statvfs sv {};
    if (::statvfs(mnt.c_str(), &sv) != 0) return 1;
    const long long fyll = static_cast<long long>(sv.f_bavail) * static_cast<long long>(sv.f_frsize) - 400 * 1024LL;
    if (fyll <= 0) return 1;
    {
      std::ofstream fyller(mnt / "filler", std::ios::binary);
      const std::string blokk(1 << 16, '\0');
      for (long long n = 0; n < fyll; n += static_cast<long long>(blokk.size()))
        fyller.write(blokk.data(), static_cast<std::streamsize>(std::min<long long>(fyll - n, blokk.size())));
      if (!fyller) return 1;
    }
    const int wstatus = vardolin::test::spawn_and_wait({VARDOLIN_TEST_PROGRAM}, kopi.c_str(),
                                                       (kopi / "answers.txt").c_str(), ut.string());
    std::ofstream(status_fil) << wstatus;
    fs::copy(kopi, tilbake, fs::copy_options::recursive, ec);
    return ec ? 1 : 0;
  });
  if (barn == 77) GTEST_SKIP() << "mounting a small file system in a private mount namespace is not permitted here";
  ASSERT_EQ(barn, 0);
  const std::string rerun = read_file(ut);
  int wstatus = 0;
  std::istringstream(read_file(status_fil)) >> wstatus;
  ASSERT_TRUE(WIFEXITED(wstatus)) << rerun;
  EXPECT_EQ(WEXITSTATUS(wstatus), 1) << rerun;
  // The disk filled in the first pass's final simulation.
  const std::size_t sim = rerun.find("  Avsluttende simulering");
  ASSERT_NE(sim, std::string::npos) << rerun;
  EXPECT_NE(rerun.find("  Ingen hogdekorreksjon tilgjengelig"), std::string::npos) << rerun;
  EXPECT_EQ(rerun.find("VARDOLIN blir kjoert paa nytt"), std::string::npos) << rerun;
  EXPECT_NE(rerun.find(" Error when writing detsimres.h5: No space left on device\n", sim), std::string::npos) << rerun;
  EXPECT_EQ(vardolin::test::linjer_med(rerun, "No space left on device"), 1) << rerun;
  EXPECT_EQ(rerun.find("HDF5-DIAG"), std::string::npos) << rerun;
  EXPECT_EQ(rerun.find("DETSIMRES.SIMT"), std::string::npos) << rerun;
  EXPECT_EQ(vardolin::test::siste_utskrevne_linje(rerun),
            " Warning(s) detected, please check for message(s) from proc  0")
      << rerun;
  EXPECT_EQ(vardolin::test::filene(tilbake, alle), for_);
  EXPECT_EQ(vardolin::test::tmp_filer(tilbake), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(tilbake / "vardolin.commit"));
}

}  // namespace
