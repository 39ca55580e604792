// The coupled reservoir groups as the stage input reads them: groups built
// by HydrauliskeGrupper from coupling codes (pairs become channel partners
// with the smaller capacity, larger groups balance nodes above the
// modules), worked out by hand, and the count they add to the row bound.
#include "run/driver/coupled_step.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "assembly/coupling/hydraulic_groups.hpp"
#include "run/driver/run_driver.hpp"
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
       {{150, 5, 1}, {150, 8, 1}, {250, 1, 2}, {250, 1, 2}, {250, 1, 2}, {0, 0, 0}, {250, 1, 3}, {250, 1, 3},
        {250, 1, 3}},
       {5, 8, 1, 1, 1, 0, 1, 1, 1},
       {2, 1, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 10, 10, 10, 0, 11, 11, 11},
       {5, 5, 0, 0, 0, 0, 0, 0, 0},
       2,
       14},
  };
  for (const Tilfelle& c : tilfeller) {
    SCOPED_TRACE(c.navn);
    const auto n = static_cast<std::int32_t>(c.koder.size());
    const HydrauliskKobling k = kodegrupper(c.koder);
    Gruppekoblinger g;
    ByggGruppekoblinger(n, n, k, c.kapasitet, g);
    EXPECT_EQ(g.Kanalpartner, c.partner);
    EXPECT_EQ(g.Kanalkapasitet, c.kanal);
    EXPECT_EQ(g.Gruppenode, c.node);
    EXPECT_EQ(g.AntGruppenoder, c.noder);
    EXPECT_EQ(g.Radtall, c.rader);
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
  *f.d.Kobling = kodegrupper({{250, 4, 1}, {250, 4, 1}, {250, 4, 1}});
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
