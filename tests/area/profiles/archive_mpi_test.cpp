// Two MPI processes write the power archive together: process 0 alone
// writes it under a temporary name renamed into place, the other waits at
// the barrier, and one complete file is left that both read back equal.
#include "area/profiles/profile_archive.hpp"
#include "support/mpi_test.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace vardolin {
namespace {

using test::mpi_rank;

TEST(ProfileArchiveParallel, OneWriterOneCompleteFile) {
  std::unique_ptr<test::TempDir> dir;
  const std::string folder = test::fresh_shared_folder(dir);
  const std::string file = folder + "/EFFEKTPROFIL.ARCH";
  // An old archive the write must replace whole.
  if (mpi_rank() == 0) test::write_file(file, "    2,   0,'old'\n");
  MPI_Barrier(MPI_COMM_WORLD);
  Profilarkiv a;
  UtvidProfilarkiv(a);
  a.AntallProfiler = 1;
  Profil& p = a.profil(1);
  p.Navn = profile_name("PE_OMRAADE");
  p.Opplosning = "HOUR";
  p.AntallKolonner = 8736;
  p.AntallDeler = 3;
  for (int j = 0; j < 3; ++j) p.Deler.push_back(Profildel{2000 + j, std::vector<float>(8736, 0.5F * static_cast<float>(j))});
  ASSERT_EQ(SkrivProfilarkiv(file, a), 0);
  // Complete on every process right after the call: three parts of 44 lines.
  const std::string text = test::read_file(file);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 3 * 44);
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
  Profilarkiv back;
  ASSERT_EQ(LesProfilarkiv(file, back), 0);
  ASSERT_EQ(back.AntallProfiler, 1);
  EXPECT_EQ(back.profil(1).Deler[2].Etikett, 2002);
  EXPECT_EQ(back.profil(1).Deler[2].Verdier[8735], 1.0F);
  MPI_Barrier(MPI_COMM_WORLD);  // the folder goes only after every process is done with it
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
