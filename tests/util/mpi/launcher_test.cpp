// Whether a launcher of MPI jobs started the process, from its environment.
#include <gtest/gtest.h>

#include <vector>

#include "util/mpi/mpi_layer.hpp"

namespace vardolin {
namespace {

// The variables are passed in as a list, so no case has to change the environment of the test
// process itself.
TEST(MpiLaunched, AnyOneLauncherVariableMeansStartedByALauncher) {
  struct Case {
    const char* name;
    // Entries take the NAME=value form, but a bare name or a null pointer may stand among them.
    std::vector<const char*> environment;
    bool launched;
  };
  // The whole name has to match, whatever its value: "PMI_RANK=" counts, while a mere prefix
  // comparison would also accept "PMI_RANKS=1" and a substring search "X=PMI_RANK".
  const Case cases[] = {
      {"nothing", {}, false},
      {"a plain shell", {"HOME=/root", "PATH=/usr/bin", "OMPI_MCA_pml=ob1"}, false},
      {"mpirun", {"HOME=/root", "OMPI_COMM_WORLD_SIZE=1"}, true},
      {"pmix", {"PMIX_RANK=0"}, true},
      {"pmi rank", {"PMI_RANK=3"}, true},
      {"pmi size", {"PMI_SIZE=4"}, true},
      {"pmi fd", {"PMI_FD=7"}, true},
      {"pmi port", {"PATH=/bin", "PMI_PORT=host:5000"}, true},
      {"empty value", {"PMI_RANK="}, true},
      {"bare name", {"PMIX_RANK"}, true},
      {"null entry skipped", {nullptr, "PMI_SIZE=2"}, true},
      {"name as a value", {"X=PMI_RANK", "NOTE=OMPI_COMM_WORLD_SIZE=2"}, false},
      {"longer name", {"PMI_RANKS=1", "OMPI_COMM_WORLD_SIZES=2", "PMIX_RANK_X=0"}, false},
      {"shorter name", {"PMI_RAN=1", "PMIX=0", "OMPI_COMM_WORLD=2"}, false},
      {"other prefix", {"XPMI_RANK=1", "MY_PMIX_RANK=0"}, false},
      {"other case", {"pmi_rank=1", "ompi_comm_world_size=2"}, false},
  };
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    EXPECT_EQ(mpi_launched(c.environment), c.launched) << c.name;
  }
}

}  // namespace
}  // namespace vardolin
