// The run-time inflow-model record: what its release frees and keeps, the
// inflow weights placed from the modules' series links through the model
// positions, and the weights scaled by a week's standard deviations.
#include "inflow/model/inflow_model.hpp"

#include <gtest/gtest.h>

#include "hydro/input/hydro_input.hpp"

namespace vardolin {
namespace {

TEST(InflowModelRecord, ReleaseFreesTheSixteenFieldsOnly) {
  reset_tilsigsmodell();
  Tilsigsmodelldata& d = Tilsigsmodell();
  d.Posisjonserie.allocate_extents({2});
  d.Sesongslutt.allocate_bounds({0}, {1});
  d.StoyAlternativ.allocate_extents({2, 2, 1});
  d.Tilsigstilstand.allocate_bounds({1, 1, 0}, {2, 3, 52});
  d.Modultilsig.allocate_extents({4});
  d.Residualstoy.allocate_extents({2, 2, 52});
  d.NegTilsigForlengs.allocate_extents({4});
  d.NegTilsigBaklengs.allocate_extents({4});
  FrigiTilsigsmodell();
  EXPECT_FALSE(d.Posisjonserie.has_storage());
  EXPECT_FALSE(d.Sesongslutt.has_storage());
  EXPECT_FALSE(d.StoyAlternativ.has_storage());
  EXPECT_FALSE(d.Tilsigstilstand.has_storage());
  EXPECT_FALSE(d.Modultilsig.has_storage());
  EXPECT_TRUE(d.Residualstoy.has_storage());
  EXPECT_TRUE(d.NegTilsigForlengs.has_storage());
  EXPECT_TRUE(d.NegTilsigBaklengs.has_storage());
  FrigiTilsigsmodell();  // nothing left to free: quiet
  reset_tilsigsmodell();
}

// Two modules, three inflow variables (module 1: regulated 1 paired with
// unregulated 3; module 2: regulated 2, no unregulated variable); catalogue
// row 1 is model position 2 and row 2 position 1.
TEST(InflowModelRecord, WeightsFromTheSeriesLinks) {
  reset_tilsigsmodell();
  Tilsigsmodelldata& d = Tilsigsmodell();
  d.NSERALLE = 2;
  d.NTILS = 3;
  d.NINTV = 2;
  d.Serieposisjon.allocate_extents({2});
  d.Serieposisjon(1) = 2;
  d.Serieposisjon(2) = 1;
  Hydroinndata set;
  set.AntModulerTotalt = 2;
  set.ModulTilsigskobling.resize(2);
  set.kobling(1).slot(kSlotRegulert).Rad = 1;
  set.kobling(1).slot(kSlotRegulert).Skala = 0.5;
  set.kobling(1).slot(kSlotUregulert).Rad = 2;
  set.kobling(1).slot(kSlotUregulert).Skala = 0.25;
  set.kobling(2).slot(kSlotRegulert).Rad = 2;
  set.kobling(2).slot(kSlotRegulert).Skala = 2.0;
  set.kobling(2).slot(kSlotUregulert).Rad = 1;  // no unregulated variable: no weight
  set.kobling(2).slot(kSlotUregulert).Skala = 9.0;
  const std::vector<std::int32_t> regulert = {0, 1, 2};
  const std::vector<std::int32_t> uregulert = {3, 0, 0};
  ByggTilsigsvekt(2, regulert, uregulert, set);
  const double expected[3][2] = {{0.0, 0.5}, {2.0, 0.0}, {0.25, 0.0}};
  for (std::int32_t v = 1; v <= 3; ++v) {
    for (std::int32_t j = 1; j <= 2; ++j) EXPECT_EQ(d.Tilsigsvekt(v, j), expected[v - 1][j - 1]) << v << "," << j;
  }
  d.UkeStavv.allocate_extents({2, 2});
  d.UkeStavv(2, 1) = 3.0;
  d.UkeStavv(2, 2) = 10.0;
  SkalerTilsigsvekter(2);
  for (std::int32_t v = 1; v <= 3; ++v) {
    EXPECT_EQ(d.TilsigsvektUke(v, 1), expected[v - 1][0] * 3.0);
    EXPECT_EQ(d.TilsigsvektUke(v, 2), expected[v - 1][1] * 10.0);
  }
  reset_tilsigsmodell();
}

}  // namespace
}  // namespace vardolin
