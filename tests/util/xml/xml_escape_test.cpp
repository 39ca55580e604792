// The bytes the XML writer puts on file for data holding the three
// characters it escapes (&, < and >), written out by hand; a character that
// reaches the file unescaped fails even where a reader would accept it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/units.hpp"
#include "util/xml/xml_file.hpp"

namespace vardolin {
namespace {

TEST(XmlEscapeBytes, DataLinesAreWrittenWithEntities) {
  reset_units();
  test::TempDir dir;
  struct Case {
    const char* data;
    const char* line;  // the element's line as it must stand in the file
  };
  const Case cases[] = {
      {"a > b", "<v> a &gt; b </v>"},
      {"a < b", "<v> a &lt; b </v>"},
      {"R&D", "<v> R&amp;D </v>"},
      {"<&>", "<v> &lt;&amp;&gt; </v>"},
      {"&gt;", "<v> &amp;gt; </v>"},
      {"x \"y\" 'z'", "<v> x \"y\" 'z' </v>"},
      {"plain", "<v> plain </v>"},
  };
  const std::string path = dir.file("esc.xml");
  XML_FILE xml;
  XML_OPEN(xml, path, false);
  XmlAttributes none_a(1);
  XmlLines none(0);
  ASSERT_EQ(XML_WRITE_TAG(xml, "root", none_a, 0, none, 0, "open"), 0);
  std::string expected = "<?xml version=\"1.0\"?>\n<root>\n";
  for (const Case& c : cases) {
    XmlLines d(1);
    d.lines = {c.data};
    ASSERT_EQ(XML_WRITE_TAG(xml, "v", none_a, 0, d, 1, "elem"), 0) << c.data;
    expected += std::string(c.line) + "\n";
  }
  ASSERT_EQ(XML_WRITE_TAG(xml, "root", none_a, 0, none, 0, "close"), 0);
  XML_CLOSE(xml);
  expected += "</root>\n";
  EXPECT_EQ(test::read_file(path), expected);
  reset_units();
}

// The escaping routine itself, which the variable lists use as well.
TEST(XmlEscapeBytes, EscapeTextReplacesExactlyTheThreeCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {">", "&gt;"},
      {"<", "&lt;"},
      {"&", "&amp;"},
      {"a>b<c&d", "a&gt;b&lt;c&amp;d"},
      {"\"'", "\"'"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(xml_escape_text(in), out) << in;
}

}  // namespace
}  // namespace vardolin
