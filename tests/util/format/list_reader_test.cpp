// List-directed reader: separators, quotes, slash, repeat counts, nulls and
// reads that continue onto following lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/format/format.hpp"

namespace vardolin {
namespace {

TEST(ListReader, OneReadOfIntegerRealText) {
  struct Case {
    std::string input;
    int status;
    int a;
    double b;
    std::string c;
  };
  const std::vector<Case> cases = {
      {"1, 2.5, 'x y'", 0, 1, 2.5, "x y"},
      {"1 2.5 abc/def", 0, 1, 2.5, "abc"},         // an unquoted text ends at "/"
      {"1 /", 0, 1, -1, "keep"},                    // "/" ends the read
      {"1,,'z'", 0, 1, -1, "z"},                    // null between commas
      {",2,'z'", 0, -1, 2, "z"},                    // null before the first comma
      {"1\n2.5\n\"q\"\"t\"", 0, 1, 2.5, "q\"t"},   // continues over lines; doubled quote
      {"1,\n,'z'", 0, 1, -1, "z"},                  // null across a line end
      {"1\n,2 w", 0, 1, 2, "w"},                    // a comma after a line end only separates
      {"2*7 x", 0, 7, 7, "x"},                      // repeat count
      {"2* 'w'", 0, -1, -1, "w"},                   // r* gives nulls
      {"3*", 0, -1, -1, "keep"},
      {"1, 2.5d0, 'it''s'", 0, 1, 2.5, "it's"},
      {"1 2", -1, 1, 2, "keep"},                    // end of file before the items are filled
      {"", -1, -1, -1, "keep"},
      {"x 1 2", 39, -1, -1, "keep"},                // not an integer
      {"1 2 'open", 39, 1, 2, "keep"},              // quote never closed
      {"1 'a'", 39, 1, -1, "keep"},                 // a quoted text is no real
      {"0*5", 39, -1, -1, "keep"},
      {"1\t2.5\t\"tab\"  ", 0, 1, 2.5, "tab"},
      {"'a,b' 2 'c'", 39, -1, -1, "keep"},
  };
  for (const auto& c : cases) {
    ListReader r(lines_of(c.input));
    int a = -1;
    double b = -1;
    std::string t = "keep";
    EXPECT_EQ(r.read(a, b, t), c.status) << c.input;
    EXPECT_EQ(a, c.a) << c.input;
    EXPECT_EQ(b, c.b) << c.input;
    EXPECT_EQ(t, c.c) << c.input;
  }
}

TEST(ListReader, EachReadStartsOnANewLine) {
  ListReader r(lines_of("1 2 3\n4 5 6\n"));
  int a = 0;
  ASSERT_EQ(r.read(a), 0);
  EXPECT_EQ(a, 1);
  ASSERT_EQ(r.read(a), 0);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(r.read(a), kIoEnd);
  EXPECT_EQ(a, 4);
}

TEST(ListReader, ErrorNamesSourceAndLine) {
  ListReader r(lines_of("1\nSTRAFF x\n"), "straff.CPAR");
  int a = 0;
  ASSERT_EQ(r.read(a), 0);
  EXPECT_EQ(r.read(a), kIoErrRead);
  EXPECT_NE(r.message().find("straff.CPAR"), std::string::npos) << r.message();
  EXPECT_NE(r.message().find("line 2"), std::string::npos) << r.message();
  EXPECT_NE(r.message().find("STRAFF"), std::string::npos) << r.message();
}

TEST(ListReader, ArraysLogicalsAndSteps) {
  ListReader r(lines_of("1 2\n3*4.5\n.TRUE. f 't'\nkey 17\n"));
  std::vector<float> v(5, 0.0F);
  ASSERT_EQ(r.read(std::span<float>(v)), 0);
  EXPECT_EQ(v, (std::vector<float>{1, 2, 4.5F, 4.5F, 4.5F}));
  bool x = false, y = true, z = false;
  EXPECT_EQ(r.read(x, y, z), kIoErrRead);  // 't' quoted is no logical
  EXPECT_TRUE(x);
  EXPECT_FALSE(y);
  // Items chosen at run time.
  std::string key;
  std::int64_t n = 0;
  r.begin();
  r.item(key);
  r.item(n);
  ASSERT_EQ(r.finish(), 0);
  EXPECT_EQ(key, "key");
  EXPECT_EQ(n, 17);
}

TEST(ListReader, ReadWithoutItemsSkipsALine) {
  ListReader r(lines_of("skip me\n5\n"));
  ASSERT_EQ(r.read(), 0);
  int a = 0;
  ASSERT_EQ(r.read(a), 0);
  EXPECT_EQ(a, 5);
}

}  // namespace
}  // namespace vardolin
