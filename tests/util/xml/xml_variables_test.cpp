// Variable lines at their fixed columns, and reading a section back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/units.hpp"
#include "util/xml/xml_variables.hpp"

namespace vardolin {
namespace {

class XmlVariables : public ::testing::Test {
 protected:
  void SetUp() override { reset_units(); }
  void TearDown() override { reset_units(); }
  // Splits the file at its newlines. Index 0 is the XML declaration, so the first variable line
  // has index 1.
  std::vector<std::string> lines_of(const std::string& path) {
    std::vector<std::string> out;
    std::string all = test::read_file(path);
    std::size_t p = 0;
    while (p < all.size()) {
      std::size_t q = all.find('\n', p);
      out.push_back(all.substr(p, q - p));
      p = q + 1;
    }
    return out;
  }
  // Opens `path` for reading (with compacted data when asked) and reads up
  // to the start tag of `section`; false when it never comes.
  bool open_at_section(XML_FILE& xml, const std::string& path, const std::string& section, std::string& tag,
                       bool& end, bool compact = false) {
    XML_OPEN(xml, path, true);
    const bool on = true;
    XmlOptions o;
    // Without compaction the option pointer is left unset. The options are passed after XML_OPEN,
    // because opening resets them.
    if (compact) o.compact_data = &on;
    XML_SET_OPTIONS(xml, o);
    XmlAttributes at(5);
    XmlLines d(10);
    int na = 0;
    int nd = 0;
    // Every call overwrites the tag, and the loop ends at the section's name, an error or the end
    // of the file. The tag and the end flag go back to the caller, since XML_READ_VARIABLES
    // carries on from exactly this position.
    do {
      XML_GET(xml, tag, end, at, na, d, nd, 20);
    } while (tag != section && !XML_ERROR(xml) && !xml.end_of_file);
    // The end flag is checked as well, because an end tag with the section's name does not count
    // as its start.
    return tag == section && !end;
  }
  test::TempDir dir;
};

TEST_F(XmlVariables, LinesAtTheirFixedColumns) {
  const std::string path = dir.file("v.xml");
  XML_FILE xml;
  XML_OPEN(xml, path, false);
  // Starts at -1 so that the 0 checked below must have been set by the call.
  int st = -1;
  XML_WRITE_VARIABLE_LOGICAL(xml, "Flag", true, "on or off", st);
  EXPECT_EQ(st, 0);
  XML_WRITE_VARIABLE_REAL(xml, "StartCost", 3.0f, "cost", st);
  const float reals[] = {1.0f, 0.5f, 0.0f};
  XML_WRITE_VARIABLE_REALS(xml, "List", reals, 3, "", st);
  XML_WRITE_VARIABLE_TEXT(xml, "ANameLongerThanTwentyChars", "v", std::string(70, 'c'), st);
  XML_WRITE_VARIABLE_REALS(xml, "Nothing", reals, 0, "", st);  // no line
  XML_CLOSE(xml);
  const std::vector<std::string> l = lines_of(path);
  // The declaration and four variables. The list with a count of 0 adds no line at all.
  ASSERT_EQ(l.size(), 5u);
  const std::string& flag = l[1];
  // The parts add up to 182: 14 for the opening tag, 8+20+8 for the name, 9+20+9 for the value,
  // 11+60 for the comment and 23 for the closing tags. Name, value and comment are right-aligned
  // in their fields.
  ASSERT_EQ(flag.size(), 182u);
  EXPECT_EQ(flag.substr(0, 14), "    <Variable>");
  EXPECT_EQ(flag.substr(14, 8), " <NAME> ");
  EXPECT_EQ(flag.substr(22, 20), std::string(16, ' ') + "Flag");
  EXPECT_EQ(flag.substr(42, 8), " </NAME>");
  EXPECT_EQ(flag.substr(50, 9), " <VALUE> ");
  EXPECT_EQ(flag.substr(59, 20), std::string(19, ' ') + "T");
  EXPECT_EQ(flag.substr(79, 9), " </VALUE>");
  EXPECT_EQ(flag.substr(88, 11), " <COMMENT> ");
  EXPECT_EQ(flag.substr(99, 60), std::string(51, ' ') + "on or off");
  EXPECT_EQ(flag.substr(159), " </COMMENT> </Variable>");
  // Reals are written with a mantissa below 1 and a D exponent, so 3.0 is 0.3 times ten to the
  // power 1.
  EXPECT_EQ(l[2].substr(59, 20), "      0.30000000D+01");
  // A list of reals: 1.00000,0.50000,0.00000 in a field of 28 columns.
  EXPECT_EQ(l[3].substr(59, 28), "     1.00000,0.50000,0.00000");
  EXPECT_EQ(l[3].size(), 190u);
  // Names and comments that are too long keep their beginning: 20 characters of the name and 60 of
  // the 70 in the comment.
  EXPECT_EQ(l[4].substr(22, 20), "ANameLongerThanTwent");
  EXPECT_EQ(l[4].substr(99, 60), std::string(60, 'c'));
}

TEST_F(XmlVariables, ListValuesAlwaysReadBack) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {{9.999996f, "10.00000"}, {-1.5f, "-1.50000"}, {12345678.0f, "12345678.00000"}};
  // The values are chosen for their width. Rounded to five decimals, 9.999996 gains a digit and
  // becomes 10.00000, -1.5 needs room for its sign, and 12345678 takes 14 characters.
  for (const Case& c : cases) {
    std::string out;
    const float one[] = {c.v};
    const std::string path = dir.file("l.xml");
    XML_FILE xml;
    XML_OPEN(xml, path, false);
    int st = 0;
    XML_WRITE_VARIABLE_REALS(xml, "L", one, 1, "", st);
    XML_CLOSE(xml);
    const std::string line = lines_of(path)[1];
    // The blank in front and the closing tag behind show that the number stands there whole, not
    // as the tail of a cut one. An asterisk would mean that the field was too narrow.
    EXPECT_NE(line.find(std::string(" ") + c.text + " </VALUE>"), std::string::npos) << line;
    EXPECT_EQ(line.find('*'), std::string::npos) << line;
  }
}

TEST_F(XmlVariables, ReadingASectionHandsEachPairToTheHandler) {
  const std::string path = dir.file("s.xml");
  XML_FILE xml;
  XML_OPEN(xml, path, false);
  XmlAttributes a(1);
  XmlLines none(0);
  ASSERT_EQ(XML_WRITE_TAG(xml, "root", a, 0, none, 0, "open"), 0);
  ASSERT_EQ(XML_WRITE_MODULE_TAG(12, "Modul A", "Module", xml), 0);
  ASSERT_EQ(XML_WRITE_TAG(xml, "ReservoirMin", a, 0, none, 0, "open"), 0);
  int st = 0;
  XML_WRITE_VARIABLE_REAL(xml, "QMinProd", 2.5f, "", st);
  // The "<" is escaped on file and must reach the handler decoded, as checked below.
  XML_WRITE_VARIABLE_TEXT(xml, "Kind", "a<b", "", st);
  ASSERT_EQ(XML_WRITE_TAG(xml, "ReservoirMin", a, 0, none, 0, "close"), 0);
  ASSERT_EQ(XML_WRITE_TAG(xml, "Module", a, 0, none, 0, "close"), 0);
  ASSERT_EQ(XML_WRITE_TAG(xml, "root", a, 0, none, 0, "close"), 0);
  XML_CLOSE(xml);
  // The module number is right-aligned in six columns inside the quotes, so 12 has four blanks
  // before it.
  EXPECT_NE(test::read_file(path).find("<Module ModulNr=\"    12\" ModulName=\"Modul A\">"), std::string::npos);

  // The same file is read twice, first with a handler that takes every pair and then with one that
  // refuses the first.
  for (bool reject : {false, true}) {
    std::string tag;
    bool end = false;
    ASSERT_TRUE(open_at_section(xml, path, "ReservoirMin", tag, end));
    std::map<std::string, std::string> seen;
    std::string name;
    std::string value;
    int status = 0;
    XML_READ_VARIABLES(xml, end, tag, "ReservoirMin", name, value, status,
                       [&](const std::string& n, const std::string& v, int& stop) {
                         seen[n] = v;
                         // Setting the third argument to a value other than 0 makes
                         // XML_READ_VARIABLES give up with kXmlVariableRejected.
                         if (reject && n == "QMinProd") stop = 1;
                       });
    if (!reject) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(seen["QMinProd"], "0.25000000D+01");
      EXPECT_EQ(seen["Kind"], "a<b");
      // After a full read the tag and the end flag stand at the section's end tag, so the caller
      // can go on with the next XML_GET.
      EXPECT_EQ(tag, "ReservoirMin");
      EXPECT_TRUE(end);
    } else {
      EXPECT_EQ(status, kXmlVariableRejected);
      // QMinProd was recorded before it was refused. Kind was never handed over, which shows that
      // reading stops at once.
      EXPECT_EQ(seen.size(), 1u);
    }
    XML_CLOSE(xml);
  }
}

TEST_F(XmlVariables, ATextValueKeepsItsFirstTwentyCharacters) {
  const std::string path = dir.file("t.xml");
  XML_FILE xml;
  XML_OPEN(xml, path, false);
  int st = -1;
  XML_WRITE_VARIABLE_TEXT(xml, "T", "abcdefghijklmnopqrstuvwxyz", "", st);
  XML_CLOSE(xml);
  EXPECT_EQ(st, 0);
  // A text does not widen its field as a list of reals does. The letters after t are dropped, and
  // the status is still 0.
  EXPECT_EQ(lines_of(path)[1].substr(59, 20), "abcdefghijklmnopqrst");
}

TEST_F(XmlVariables, SectionReadingEdgeCases) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    std::string section;  // the lines between <Sec> and </Sec>
    bool compact;
    Pairs pairs;
  } cases[] = {
      {"a name on the line after its tag is blank",
       "<Variable> <NAME>\n a </NAME> <VALUE> 1 </VALUE> </Variable>\n", false, {{"", "1"}}},
      {"... unless the data are compacted", "<Variable> <NAME>\n a </NAME> <VALUE> 1 </VALUE> </Variable>\n", true,
       {{"a", "1"}}},
      {"a value is cut to 100 characters",
       "<Variable> <NAME> v </NAME> <VALUE> " + std::string(150, 'x') + " </VALUE> </Variable>\n", false,
       {{"v", std::string(100, 'x')}}},
      {"a value of several lines is its first line",
       "<Variable> <NAME> v </NAME> <VALUE> one\ntwo </VALUE> </Variable>\n", false, {{"v", "one"}}},
      {"the end tag before any variable", "", false, {}},
      {"an empty element without a blank passes over the next tag",
       "<Variable> <NAME/> <VALUE> 1 </VALUE> <NAME> n </NAME> </Variable>\n", false, {{"n", ""}}},
  };
  // The first two rows differ only in compaction. A name or value is the first data line, and for
  // a tag that ends its line this is the empty rest of that line. Compaction drops it, so "a"
  // becomes the first line. In the last row <VALUE> is the tag passed over, so its 1 is lost and n
  // is handed on with an empty value.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file("sec.xml");
    test::write_file(path, "<root>\n<Sec>\n" + c.section + "</Sec>\n</root>\n");
    XML_FILE xml;
    std::string tag;
    bool end = false;
    ASSERT_TRUE(open_at_section(xml, path, "Sec", tag, end, c.compact));
    std::string name;
    std::string value;
    int status = 7;  // untouched on success
    Pairs seen;
    XML_READ_VARIABLES(xml, end, tag, "Sec", name, value, status,
                       [&](const std::string& n, const std::string& v, int&) { seen.emplace_back(n, v); });
    EXPECT_EQ(status, 7);
    EXPECT_EQ(seen, c.pairs);
    EXPECT_EQ(tag, "Sec");
    EXPECT_TRUE(end);
    XML_CLOSE(xml);
  }
}

TEST_F(XmlVariables, ASectionCutOffByTheEndOfTheFileStops) {
  const std::string path = dir.file("cut.xml");
  test::write_file(path,
                   "<root>\n<Sec>\n    <Variable> <NAME> a </NAME> <VALUE> 1 </VALUE> </Variable>\n");
  XML_FILE xml;
  std::string tag;
  bool end = false;
  ASSERT_TRUE(open_at_section(xml, path, "Sec", tag, end));
  std::string name;
  std::string value;
  int status = 0;
  int calls = 0;
  XML_READ_VARIABLES(xml, end, tag, "Sec", name, value, status,
                     [&](const std::string&, const std::string&, int&) { ++calls; });
  // One complete variable was read, but without the end tag the section still counts as cut off.
  EXPECT_EQ(status, kXmlVariableSectionEnd);
  // Allows no call or one, so the test does not fix whether the last pair is handed over before
  // the end of the file is noticed.
  EXPECT_LE(calls, 1);
  XML_CLOSE(xml);
}

}  // namespace
}  // namespace vardolin
