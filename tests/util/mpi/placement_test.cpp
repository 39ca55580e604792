// How the waits judge a yield's cost, where a process keeps to when the
// run's processes outnumber their cores, and where a waiting process moves
// when it finds another of them on its core.
#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <initializer_list>
#include <vector>

#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/yield_cost.hpp"

namespace vardolin {
namespace {

using namespace std::chrono_literals;

// Feeds `rounds` times the yields of `pattern` (microseconds each).
void feed(YieldCost& y, std::initializer_list<double> pattern, int rounds) {
  for (int r = 0; r < rounds; ++r)
    for (const double us : pattern) y.took(us);
}

TEST(YieldCost, JudgesTheMachineFromTheYieldsItMade) {
  struct Case {
    const char* name;
    std::vector<double> pattern;  // fed 40 times over
    double last;                  // one more yield after them (0: none)
    bool cheap;
  };
  // Shapes measured: a free core (a few microseconds), the run's own
  // processes on shared cores (tens to hundreds), busy loops on the cores
  // (one yield in eight lost for a loop's slice while the rest go to the
  // run's processes), and work that holds the core at every yield.
  std::vector<double> rare(100, 40.0);
  rare.front() = 3000.0;
  const Case cases[] = {
      {"free core", {3, 5, 2, 4}, 0, true},
      {"the run's processes share the cores", {40, 250, 80, 600, 30, 120, 20, 90}, 0, true},
      {"one long yield in a hundred, just after one", rare, 3000.0, true},
      {"one in eight lost to a busy loop", {30, 20, 40, 2900, 10, 60, 30, 20}, 0, false},
      {"a busy loop at every yield", {2800, 3000, 2700}, 0, false},
  };
  for (const Case& c : cases) {
    YieldCost y;
    for (int r = 0; r < 40; ++r)
      for (const double us : c.pattern) y.took(us);
    if (c.last > 0) y.took(c.last);
    const auto now = YieldCost::Clock::now();
    // A dear machine still lets one try through; the next within the
    // retry time is refused.
    const bool first = y.cheap(now);
    const bool second = y.cheap(now + 1ms);
    EXPECT_TRUE(first) << c.name;
    EXPECT_EQ(second, c.cheap) << c.name;
  }
}

TEST(YieldCost, DearYieldsAreTriedAgainAndTheJudgementFollows) {
  YieldCost y;
  feed(y, {30, 20, 40, 2900, 10, 60, 30, 20}, 40);
  const auto t0 = YieldCost::Clock::now();
  ASSERT_TRUE(y.cheap(t0));
  EXPECT_FALSE(y.cheap(t0 + 10ms));
  EXPECT_FALSE(y.cheap(t0 + YieldCost::kRetry - 1ms));
  EXPECT_TRUE(y.cheap(t0 + YieldCost::kRetry + 1ms));
  // The busy loop has gone: the tries come back at once, and after enough
  // of them yields are cheap again.
  feed(y, {3}, 200);
  EXPECT_TRUE(y.cheap(t0 + YieldCost::kRetry + 2ms));
  EXPECT_TRUE(y.cheap(t0 + YieldCost::kRetry + 3ms));
}

cpu_set_t cores_of(std::initializer_list<int> list) {
  cpu_set_t s;
  CPU_ZERO(&s);
  for (const int c : list) CPU_SET(c, &s);
  return s;
}

TEST(SpreadCore, KeepsEachProcessToOneCoreOnlyWhenTheyOutnumberTheirCores) {
  struct Case {
    const char* name;
    std::vector<cpu_set_t> sets;
    unsigned turn;
    std::vector<int> cores;  // per process, -1: left as it is
  };
  const cpu_set_t two = cores_of({12, 13}), three = cores_of({2, 5, 9});
  const Case cases[] = {
      {"three processes on two cores", {two, two, two}, 0, {12, 13, 12}},
      {"the turn begins at the other core", {two, two, two}, 1, {13, 12, 13}},
      {"five on three scattered cores", {three, three, three, three, three}, 7, {5, 9, 2, 5, 9}},
      {"a core each", {two, two}, 0, {-1, -1}},
      {"fewer processes than cores", {three, three}, 0, {-1, -1}},
      {"a single core", {cores_of({4}), cores_of({4}), cores_of({4})}, 0, {-1, -1, -1}},
      {"the launcher bound them", {cores_of({0}), cores_of({1}), cores_of({0})}, 0, {-1, -1, -1}},
      {"one set differs", {two, two, cores_of({12, 14})}, 0, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < c.sets.size(); ++i)
      EXPECT_EQ(spread_core(c.sets, static_cast<int>(i), c.turn), c.cores[i]) << c.name << ", process " << i;
  }
  const std::vector<cpu_set_t> sets{two, two, two};
  EXPECT_EQ(spread_core(sets, 3, 0), -1) << "an index outside the machine";
  EXPECT_EQ(spread_core({}, 0, 0), -1) << "no processes";
}

TEST(UnstackCore, MovesTheLaterOfTwoOnOneCoreToACoreNoneOfThemHolds) {
  struct Case {
    const char* name;
    cpu_set_t allowed;
    int own;
    std::vector<int> others;
    std::size_t ahead;
    int to;
  };
  const cpu_set_t two = cores_of({12, 13}), four = cores_of({3, 5, 8, 11});
  const Case cases[] = {
      {"two on one core of two: the later moves", two, 12, {12}, 1, 13},
      {"the earlier of the two stays", two, 12, {12}, 0, -1},
      {"each on a core of its own", two, 13, {12}, 1, -1},
      {"the other sleeps or is not known", two, 12, {-1}, 1, -1},
      {"no core free: both others' cores held", cores_of({1, 2, 3}), 2, {2, 3, 1}, 1, -1},
      {"the next free core in turn, past a held one", four, 8, {8, 11}, 1, 3},
      {"a later process on the own core moves itself, not this one", four, 5, {3, 5}, 1, -1},
      {"a core outside the set (the kernel's word is not trusted)", two, 4, {4}, 1, -1},
      {"three on four cores: one of two ahead shares the core", four, 11, {3, 11, 5}, 2, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(unstack_core(c.allowed, c.own, c.others, c.ahead), c.to) << c.name;
}

TEST(UnstackApplies, OnlyWhereTheLauncherBoundNoneAndEveryProcessCanHaveACore) {
  const cpu_set_t two = cores_of({12, 13});
  struct Case {
    const char* name;
    std::vector<cpu_set_t> sets;
    bool applies;
  };
  const Case cases[] = {
      {"two processes on two cores", {two, two}, true},
      {"three on four cores", {cores_of({0, 1, 2, 3}), cores_of({0, 1, 2, 3}), cores_of({0, 1, 2, 3})}, true},
      {"more processes than cores (kept to one core each instead)", {two, two, two}, false},
      {"one process", {two}, false},
      {"a single core", {cores_of({4}), cores_of({4})}, false},
      {"the launcher bound them", {cores_of({12}), cores_of({13})}, false},
      {"one set differs", {two, cores_of({12, 14})}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(unstack_applies(c.sets), c.applies) << c.name;
}

}  // namespace
}  // namespace vardolin
