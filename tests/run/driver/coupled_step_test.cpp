// The coupled reservoir groups as the stage input reads them: groups built
// by HydrauliskeGrupper from coupling codes (groups coded 100-299 are pairs
// and become channel partners with the smaller capacity, other groups
// balance nodes above the modules; a pair group of other than two members
// is refused), worked out by hand, and the count they add to the row bound.
#include "run/driver/coupled_step.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "assembly/coupling/hydraulic_groups.hpp"
#include "run/driver/run_driver.hpp"
#include "support/stdout_capture.hpp"
#include "driver_record.hpp"

namespace vardolin {
namespace {

// Modules 1..n with coupling code, transfer capacity (m3/s) and group key;
// every module has a reservoir (Modulreal3 1), so equal code and key above
// 100 form a code group. No module discharges anywhere.
HydrauliskKobling kodegrupper(const std::vector<std::array<std::int32_t, 3>>& koder) {
  const auto n = static_cast<std::int32_t>(koder.size());
  PArray<std::int32_t, 2> avlop, kode;
  avlop.allocate_extents({n, 3});
  kode.allocate_extents({n, 3});
  std::vector<std::int32_t> nummer;
  std::vector<std::string> navn;
  for (std::int32_t m = 1; m <= n; ++m) {
    const std::array<std::int32_t, 3>& rad = koder[static_cast<std::size_t>(m - 1)];
    for (std::int32_t j = 1; j <= 3; ++j) kode(m, j) = rad[static_cast<std::size_t>(j - 1)];
    nummer.push_back(100 + m);
    navn.push_back("M" + std::to_string(m));
  }
  const std::vector<float> real3(static_cast<std::size_t>(n), 1.0F);
  HydrauliskKobling k;
  NullstillHydrauliskKobling(k);
  HydrauliskeGrupper(n, kMaksKoblMag, kMaksKoblGrupper, avlop, kode, nummer, navn, real3, 0.6048F, k);
  return k;
}

TEST(Gruppekoblinger, ParBlirKanalOgStorreGrupperEgneNoder) {
  struct Tilfelle {
    const char* navn;
    std::vector<std::array<std::int32_t, 3>> koder;
    std::vector<float> kapasitet;
    std::vector<std::int32_t> partner, node;
    std::vector<float> kanal;
    std::int32_t noder;
    std::int64_t rader;
  };
  const Tilfelle tilfeller[] = {
      {"no groups", {{0, 0, 0}, {0, 0, 0}}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, 0, 0},
      // Modules 1 and 3 share code 150 and key 7: a pair with the smaller
      // capacity 20; module 2 has no partner.
      {"pair", {{150, 30, 7}, {0, 0, 0}, {150, 20, 7}}, {30, 0, 20}, {3, 0, 1}, {0, 0, 0}, {20, 0, 20}, 0, 2},
      // A pair (1, 2), a group of three (3, 4, 5) and, after the lone
      // module 6, another of three (7, 8, 9): nodes 9 + 1 and 9 + 2.
      {"pair and two larger groups",
       {{150, 5, 1}, {150, 8, 1}, {350, 1, 2}, {350, 1, 2}, {350, 1, 2}, {0, 0, 0}, {350, 1, 3}, {350, 1, 3},
        {350, 1, 3}},
       {5, 8, 1, 1, 1, 0, 1, 1, 1},
       {2, 1, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 10, 10, 10, 0, 11, 11, 11},
       {5, 5, 0, 0, 0, 0, 0, 0, 0},
       2,
       14},
      // Code 200 (equal levels): a pair of modules 2 and 3, capacities 12
      // and 9, both take 9.
      {"200-coded pair", {{0, 0, 0}, {200, 12, 4}, {200, 9, 4}}, {0, 12, 9}, {0, 3, 2}, {0, 0, 0}, {0, 9, 9}, 0, 2},
      // Code 300 (equal relative filling): a group of three is not a pair
      // but a node of its own, 3 + 1, each member counting 2.
      {"300-coded group of three",
       {{300, 7, 5}, {300, 7, 5}, {300, 7, 5}},
       {7, 7, 7},
       {0, 0, 0},
       {4, 4, 4},
       {0, 0, 0},
       1,
       6},
      // Code 300 with two members is still a node, not a channel.
      {"300-coded group of two", {{300, 3, 6}, {300, 5, 6}}, {3, 5}, {0, 0}, {3, 3}, {0, 0}, 1, 4},
  };
  for (const Tilfelle& c : tilfeller) {
    SCOPED_TRACE(c.navn);
    const auto n = static_cast<std::int32_t>(c.koder.size());
    const HydrauliskKobling k = kodegrupper(c.koder);
    Gruppekoblinger g;
    ASSERT_EQ(ByggGruppekoblinger(n, n, k, c.kapasitet, {}, g), 0);
    EXPECT_EQ(g.Kanalpartner, c.partner);
    EXPECT_EQ(g.Kanalkapasitet, c.kanal);
    EXPECT_EQ(g.Gruppenode, c.node);
    EXPECT_EQ(g.AntGruppenoder, c.noder);
    EXPECT_EQ(g.Radtall, c.rader);
  }
}

// A table of groups given by hand: group g has the coupling code and the
// member modules of its entry, in table order.
HydrauliskKobling handgrupper(const std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>>& grupper) {
  HydrauliskKobling k;
  NullstillHydrauliskKobling(k);
  for (const auto& [kode, medlemmer] : grupper) {
    const std::int32_t g = ++k.AntGrupper;
    k.GruppeKode(g) = kode;
    k.Gruppetabell(2, g) = k.AntKoblMag + 1;
    for (const std::int32_t m : medlemmer) {
      ++k.AntKoblMag;
      k.KoblMag(1, k.AntKoblMag) = m;
      k.KoblMag(2, k.AntKoblMag) = g;
    }
  }
  return k;
}

// A pair code (100-299) on a group of other than two members is refused
// with a line naming the group, its code and its member modules by number
// (by index beyond the number list).
TEST(Gruppekoblinger, ParkodeUtenToMedlemmerAvvises) {
  struct Tilfelle {
    const char* navn;
    std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> grupper;
    std::string linje;
  };
  const Tilfelle tilfeller[] = {
      {"100-coded group of three", {{100, {1, 2, 3}}},
       " Coupled group 1 (code 100) is a pair but has 3 members: 101 102 103\n"},
      // The first group (a sound pair) passes; the second is refused.
      {"250-coded group of four after a pair", {{200, {1, 2}}, {250, {3, 4, 5, 6}}},
       " Coupled group 2 (code 250) is a pair but has 4 members: 103 104 105 106\n"},
      {"199-coded group of one", {{199, {7}}}, " Coupled group 1 (code 199) is a pair but has 1 member: 7\n"},
  };
  for (const Tilfelle& c : tilfeller) {
    SCOPED_TRACE(c.navn);
    const std::int32_t n = 7;
    const HydrauliskKobling k = handgrupper(c.grupper);
    const std::vector<std::int32_t> nummer{101, 102, 103, 104, 105, 106};
    const std::vector<float> kapasitet(static_cast<std::size_t>(n), 1.0F);
    Gruppekoblinger g;
    int status = 0;
    const std::string ut = test::stdout_of([&] { status = ByggGruppekoblinger(n, n, k, kapasitet, nummer, g); });
    EXPECT_EQ(status, kGruppeIkkePar);
    EXPECT_NE(ut.find(c.linje), std::string::npos) << ut;
  }
}

// A driver record of `n` modules over its own arguments (rate 0).
struct Koblingsdriver : test::Driverpost {
  explicit Koblingsdriver(std::int32_t n) : Driverpost(0.0F) { styrefil.NMOD = n; }
};

// The driver's step over a group of all three modules (transfer flows as
// ForberedKobledeMagasin leaves them), then the row bound of step 43 with
// one load period, no pumps, couplings, classes, units or restrictions:
// 3 N + (G + 2 N) + (3 + 2 N) N + 1 + 2 = 39 + G by hand, G = 3 x 2.
TEST(Gruppekoblinger, DriverstegetGirNoderOgRadgrense) {
  Koblingsdriver f(3);
  *f.d.Kobling = kodegrupper({{350, 4, 1}, {350, 4, 1}, {350, 4, 1}});
  f.d.Koblingsflyt = {4.0F, 4.0F, 4.0F};
  ASSERT_EQ(KobleGrupperTilSteg(f.d), 0);
  EXPECT_EQ(f.d.Gruppenode, (std::vector<std::int32_t>{4, 4, 4}));
  EXPECT_EQ(f.d.Kanalpartner, (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ(f.d.AntGruppenoder, 1);
  EXPECT_EQ(f.d.Koblingsrader, 6);
  for (const Drivertrinn& t : standard_drivertrinn()) {
    if (t.nr != 43) continue;
    ASSERT_EQ(t.kjor(f.d), 0);
  }
  EXPECT_EQ(f.d.Radgrense, 45);
}

// The driver's step stops the run on a pair group of three.
TEST(Gruppekoblinger, DriverstegetStopperParMedTreMedlemmer) {
  Koblingsdriver f(3);
  *f.d.Kobling = handgrupper({{200, {1, 2, 3}}});
  f.d.Koblingsflyt = {4.0F, 4.0F, 4.0F};
  f.d.Modulnummer = {7, 8, 9};
  int status = 0;
  const std::string ut = test::stdout_of([&] { status = KobleGrupperTilSteg(f.d); });
  EXPECT_EQ(status, kGruppeIkkePar);
  EXPECT_NE(ut.find(" Coupled group 1 (code 200) is a pair but has 3 members: 7 8 9\n"), std::string::npos) << ut;
}

// Without a coupling table every module is uncoupled.
TEST(Gruppekoblinger, UtenKoblingstabellIngenKoblinger) {
  Koblingsdriver f(3);
  f.d.Kobling.reset();
  ASSERT_EQ(KobleGrupperTilSteg(f.d), 0);
  EXPECT_EQ(f.d.Kanalpartner, (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ(f.d.Gruppenode, (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ(f.d.AntGruppenoder, 0);
  EXPECT_EQ(f.d.Koblingsrader, 0);
}

}  // namespace
}  // namespace vardolin
