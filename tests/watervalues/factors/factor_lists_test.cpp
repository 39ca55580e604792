// Tests of the stepped factor lists: pair reading from a token line, moving
// pending pairs into the lists, cursor moves and the factor operations.
#include "watervalues/factors/factor_lists.hpp"

#include "util/tokens/tokens.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin {
namespace {

Faktorliste list_of(std::vector<Faktortrinn> steps) {
  Faktorliste l;
  l.trinn = std::move(steps);
  return l;
}

// Cursor over steps 3, 5, 9 walked forward through the given steps: the
// factor read is that of the first listed step at or after s; once past the
// end the cursor stays none, even for a smaller step.
TEST(FactorLists, CursorMovesForwardOnly) {
  struct Case {
    std::int32_t s;
    float expect;  // -1: none
  };
  const std::vector<Case> walk = {{1, 0.3f}, {3, 0.3f}, {4, 0.5f}, {5, 0.5f}, {6, 0.9f},
                                  {9, 0.9f}, {10, -1}, {2, -1}};
  Modulfaktorlister lists;
  AllokerModulfaktorlister(2, lists);
  lists.liste1(2) = list_of({{3, 0.3f}, {5, 0.5f}, {9, 0.9f}});
  EXPECT_EQ(lists.liste1(2).gjeldende(), nullptr);  // none until rewound
  NullstillFaktorpekere(1, 2, lists);
  EXPECT_EQ(lists.liste1(1).gjeldende(), nullptr);  // empty list
  for (const Case& c : walk) {
    FlyttFaktorpeker(c.s, lists.liste1(2));
    const Faktortrinn* t = lists.liste1(2).gjeldende();
    if (c.expect < 0) {
      EXPECT_EQ(t, nullptr) << "step " << c.s;
    } else {
      ASSERT_NE(t, nullptr) << "step " << c.s;
      EXPECT_FLOAT_EQ(t->faktor, c.expect) << "step " << c.s;
    }
  }
}

TEST(FactorLists, LinkedFactorRules) {
  const Faktortrinn step{4, 0.25f};
  struct Case {
    float x;
    const Faktortrinn* t;
    float expect;
  };
  for (const Case& c : std::vector<Case>{{7.5f, nullptr, 7.5f}, {-2.0f, nullptr, -2.0f}, {7.5f, &step, 0.25f},
                                         {0.0f, &step, 0.0f}, {-1.0f, &step, 0.0f}}) {
    EXPECT_FLOAT_EQ(LenketFaktor(c.x, c.t), c.expect) << c.x;
  }
  // The limit of one value with a scale: min(v, r x factor), 0 for b <= 0.
  struct Limit {
    float v, b, r;
    const Faktortrinn* t;
    float expect;
  };
  for (const Limit& c : std::vector<Limit>{{10.0f, 1.0f, 8.0f, &step, 2.0f},
                                           {1.0f, 1.0f, 8.0f, &step, 1.0f},
                                           {10.0f, 1.0f, 8.0f, nullptr, 10.0f},
                                           {10.0f, 0.0f, 8.0f, nullptr, 0.0f},
                                           {10.0f, -1.0f, 8.0f, &step, 0.0f}}) {
    float v = c.v;
    BegrensMedLenketFaktor(v, c.t, c.b, c.r);
    EXPECT_FLOAT_EQ(v, c.expect);
  }
}

// Pairs read from a token line and
// moved into the lists: a step 0 stops the move and leaves the rest pending;
// a full table moves every pair.
TEST(FactorLists, PairsReadAndLinked) {
  Faktorpartabell first;
  Faktorpartabell second;
  first.alloker(2, 3);
  second.alloker(2, 3);
  std::string line = "2;0.5;6;0.75;9;1.25;";
  TOKEN_PREPARE_LINE(line);
  ASSERT_EQ(LesFaktorpar(3, 1, first, line), 0);
  // Module 2: a step 0 in the middle.
  first.trinn(2, 1) = 4;
  first.faktor(2, 1) = 0.1f;
  first.trinn(2, 3) = 8;
  first.faktor(2, 3) = 0.8f;
  second.trinn(1, 1) = 1;
  second.faktor(1, 1) = 2.0f;

  Modulfaktorlister lists;
  AllokerModulfaktorlister(12, lists);
  const std::vector<std::int32_t> positions = {4, 2};  // listed modules at positions 4 and 2
  KobleFaktorlister(lists, 2, 6, positions, first, second);
  // Global index = 6 + position - 1.
  ASSERT_EQ(lists.liste1(9).trinn.size(), 3u);
  EXPECT_EQ(lists.liste1(9).trinn[2].trinn, 9);
  EXPECT_FLOAT_EQ(lists.liste1(9).trinn[2].faktor, 1.25f);
  ASSERT_EQ(lists.liste2(9).trinn.size(), 1u);
  ASSERT_EQ(lists.liste1(7).trinn.size(), 1u);
  EXPECT_EQ(lists.liste1(7).trinn[0].trinn, 4);
  // Moved slots cleared; the pair after the step 0 stays pending.
  EXPECT_EQ(first.trinn(1, 1), 0);
  EXPECT_EQ(first.trinn(1, 3), 0);
  EXPECT_EQ(first.trinn(2, 1), 0);
  EXPECT_EQ(first.trinn(2, 3), 8);
  // A second link appends at the end, in file order.
  first.trinn(1, 1) = 2;
  first.faktor(1, 1) = 0.2f;
  KobleFaktorlister(lists, 1, 6, positions, first, second);
  ASSERT_EQ(lists.liste1(9).trinn.size(), 4u);
  EXPECT_EQ(lists.liste1(9).trinn[3].trinn, 2);
}

TEST(FactorLists, PairReadFailures) {
  Faktorpartabell t;
  t.alloker(1, 2);
  struct Case {
    std::string line;
    std::int32_t count, module;
  };
  for (const Case& c : std::vector<Case>{{"3;0.5;", 2, 1},    // second pair missing
                                         {"3;;", 1, 1},       // factor missing
                                         {"x;0.5;", 1, 1},    // step unreadable
                                         {"3;0.5;", 3, 1},    // more pairs than the table holds
                                         {"3;0.5;", 1, 2}}) { // module outside the table
    std::string line = c.line;
    TOKEN_PREPARE_LINE(line);
    EXPECT_EQ(LesFaktorpar(c.count, c.module, t, line), 1) << c.line;
  }
}

// Range operations over modules 2..3 of a range with offset 10 (globals 11
// and 12): module 11 has steps 2 and 5, module 12 none.
TEST(FactorLists, RangeOperations) {
  Modulfaktorlister lists;
  AllokerModulfaktorlister(12, lists);
  lists.liste1(11) = list_of({{2, 0.4f}, {5, 0.6f}});
  lists.liste2(11) = list_of({{1, 7.0f}, {4, 8.0f}});
  NullstillFaktorpekere(1, 12, lists);

  std::vector<float> v = {9.0f, 9.0f, 9.0f};
  const std::vector<float> b = {1.0f, 1.0f, 1.0f};
  BegrensMedFaktortrinn(3, 2, 3, 10, v, b, lists);
  EXPECT_FLOAT_EQ(v[0], 9.0f);  // outside the range
  EXPECT_FLOAT_EQ(v[1], 0.6f);  // step 5 is the first at or after 3
  EXPECT_FLOAT_EQ(v[2], 9.0f);  // empty list: unchanged

  const std::vector<float> b0 = {1.0f, 0.0f, -1.0f};
  std::vector<float> w = {9.0f, 9.0f, 9.0f};
  BegrensMedFaktortrinn(3, 2, 3, 10, w, b0, lists);
  EXPECT_FLOAT_EQ(w[1], 0.0f);
  EXPECT_FLOAT_EQ(w[2], 0.0f);  // base <= 0 gives 0 whatever the list holds

  // Scaling: 2 rows, stride 3; out(i, j) = f x scale(i).
  const std::vector<float> scale = {10.0f, 100.0f};
  const std::vector<float> bases = {5.0f, 2.0f, 3.0f};
  std::vector<float> out(9, -1.0f);
  SkalerMedFaktortrinn(5, 2, 3, 10, 3, 2, bases, lists, scale, out);
  EXPECT_FLOAT_EQ(out[3], 6.0f);    // j=2: factor 0.6 x 10
  EXPECT_FLOAT_EQ(out[4], 60.0f);
  EXPECT_FLOAT_EQ(out[5], -1.0f);   // row 3 of the stride untouched
  EXPECT_FLOAT_EQ(out[6], 30.0f);   // j=3: no step, the base 3 x 10
  EXPECT_FLOAT_EQ(out[7], 300.0f);
  EXPECT_FLOAT_EQ(out[0], -1.0f);   // j=1 outside the range
  // Past the last step the cursor is none: the base is used.
  SkalerMedFaktortrinn(6, 2, 2, 10, 3, 2, bases, lists, scale, out);
  EXPECT_FLOAT_EQ(out[3], 20.0f);

  // Second-list cursors move only through FlyttFaktorpekere.
  FlyttFaktorpekere(3, 2, 2, 10, lists);
  ASSERT_NE(lists.liste2(11).gjeldende(), nullptr);
  EXPECT_FLOAT_EQ(lists.liste2(11).gjeldende()->faktor, 8.0f);

  FrigiModulfaktorlister(12, lists);
  EXPECT_EQ(lists.antall(), 0);
}

}  // namespace
}  // namespace vardolin
