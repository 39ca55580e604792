// Row removal from the LP problem record with ranged rows: every kept row
// takes its own type, right-hand side and range to its new place.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "lp/model/lp_modell.hpp"

namespace vardolin {
namespace {

// Six rows; rows 2, 4 and 6 are ranged with ranges 2.5, -4 and 7 (a
// different range each, none 0), the others are >= rows. Row i holds the
// single coefficient i in column 1 and has rhs 100 + i.
void fill_mixed_rows(LPModell& lp) {
  const double ranges[] = {0.0, 2.5, 0.0, -4.0, 0.0, 7.0};
  for (int i = 1; i <= 6; ++i) {
    const double range = ranges[i - 1];
    const int type = range != 0.0 ? kRowRanged : kRowGreater;
    LEGG_TIL_RAD(lp, std::vector<int>{1}, std::vector<double>{static_cast<double>(i)}, 100.0 + i, range, type, i);
  }
}

TEST(LpModellRangeDelete, KeptRowsTakeTheirRangesAlong) {
  struct Case {
    const char* name;
    std::vector<int> flagged;
    std::vector<int> kept;  // original numbers, in order
  };
  const Case cases[] = {
      {"first row", {1}, {2, 3, 4, 5, 6}},
      {"a ranged row in the middle", {4}, {1, 2, 3, 5, 6}},
      {"two separate blocks", {1, 3, 5}, {2, 4, 6}},
      {"block before the last ranged row", {4, 5}, {1, 2, 3, 6}},
      {"every row but the last", {1, 2, 3, 4, 5}, {6}},
  };
  const double range_of[] = {0.0, 2.5, 0.0, -4.0, 0.0, 7.0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LPModell lp;
    INIT_LPMODELL(lp, 6, 1, 6, 0);
    lp.ncol = 1;
    fill_mixed_rows(lp);
    std::vector<int> rowmap{1, 2, 3, 4, 5, 6};
    for (int i : c.flagged) lp.delete_flag(i) = 1;
    lp.ndelete = static_cast<int>(c.flagged.size());
    FJERN_RADER(lp, rowmap);
    ASSERT_EQ(lp.nrow, static_cast<int>(c.kept.size()));
    for (std::size_t k = 0; k < c.kept.size(); ++k) {
      const int now = static_cast<int>(k) + 1;
      const int was = c.kept[k];
      SCOPED_TRACE(now);
      EXPECT_EQ(rowmap[k], was);
      EXPECT_EQ(lp.rhs(now), 100.0 + was);
      const bool ranged = range_of[was - 1] != 0.0;
      EXPECT_EQ(lp.row_type(now), ranged ? kRowRanged : kRowGreater);
      if (ranged) {
        EXPECT_EQ(lp.row_range(now), range_of[was - 1]);
      }
      EXPECT_EQ(lp.nz_value(lp.row_start(now)), static_cast<double>(was));
    }
  }
}

}  // namespace
}  // namespace vardolin
