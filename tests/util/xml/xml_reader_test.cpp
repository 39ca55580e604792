// XML_GET on small files: the reader's rules and its error paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/units.hpp"
#include "util/xml/xml_file.hpp"

namespace vardolin {
namespace {

// A copy of what one XML_GET call returned, so that the attribute and data buffers can stay local
// to get().
struct Got {
  std::string tag;
  bool end = false;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::string> data;
};

class XmlReader : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_units();
    reset_xml_settings();
  }
  void TearDown() override {
    // Several tests end with the record still open, so it is closed here before the units are
    // reset.
    XML_CLOSE(xml);
    reset_units();
  }
  void open(const std::string& content, bool compact = false) {
    path = dir.file("in.xml");
    test::write_file(path, content);
    // Options are set after this call because opening puts them back to false. Setting them first
    // would lose the compact choice.
    XML_OPEN(xml, path, true);
    if (compact) {
      // The option fields are pointers, so this variable has to live until XML_SET_OPTIONS has
      // been called.
      const bool on = true;
      XmlOptions o;
      o.compact_data = &on;
      XML_SET_OPTIONS(xml, o);
    }
  }
  // Makes one XML_GET call with room for the given number of attributes and data lines, and
  // returns only the entries that call filled in.
  Got get(int columns = 10, int lines = 20) {
    XmlAttributes a(columns, 100);
    XmlLines d(lines, 100);
    int na = 0;
    int nd = 0;
    Got g;
    // The tag is both input and output: XML_GET leaves it alone when it finds text before a tag or
    // a closed record. Passing in the tag of the previous call makes that visible to the tests.
    g.tag = last_tag;
    XML_GET(xml, g.tag, g.end, a, na, d, nd);
    last_tag = g.tag;
    for (int i = 0; i < na; ++i) g.attributes.emplace_back(a.names[i], a.values[i]);
    for (int i = 0; i < nd; ++i) g.data.push_back(d.lines[i]);
    return g;
  }
  test::TempDir dir;
  std::string path;
  XML_FILE xml;
  std::string last_tag;
};

TEST_F(XmlReader, ReadsTagsAttributesAndDataOfASmallDocument) {
  open("<?xml version=\"1.0\"?>\n<root>\n<a x=\"1\" y = \"two words\">text</a>\n</root>\n");
  ASSERT_FALSE(XML_ERROR(xml));
  // The declaration is not reported as a tag, so the first call already gives the root element.
  Got g = get();
  EXPECT_EQ(g.tag, "root");
  EXPECT_FALSE(g.end);
  g = get();
  EXPECT_EQ(g.tag, "a");
  ASSERT_EQ(g.attributes.size(), 2u);
  EXPECT_EQ(g.attributes[0], (std::pair<std::string, std::string>("x", "1")));
  EXPECT_EQ(g.attributes[1], (std::pair<std::string, std::string>("y", "two words")));
  EXPECT_EQ(g.data, std::vector<std::string>{"text"});
  g = get();
  EXPECT_EQ(g.tag, "a");
  EXPECT_TRUE(g.end);
  g = get();
  EXPECT_EQ(g.tag, "root");
  EXPECT_TRUE(g.end);
  // The flag is set by the same call that returns the last end tag. No further call is needed to
  // reach the end.
  EXPECT_TRUE(xml.end_of_file);
  EXPECT_FALSE(XML_ERROR(xml));
}

TEST_F(XmlReader, EmptyElementTags) {
  struct Case {
    const char* line;
    const char* tag;
    bool end;
  } cases[] = {
      {"<a/>", "a/", false},       // no blank: the slash stays in the name
      {"<a />", "a", true},        // a blank before "/>": an empty element
      {"<a k=\"v\"/>", "a", true},  // after an attribute
  };
  for (const Case& c : cases) {
    open(std::string("<r>\n") + c.line + "\n</r>\n");
    (void)get();
    Got g = get();
    EXPECT_EQ(g.tag, c.tag) << c.line;
    EXPECT_EQ(g.end, c.end) << c.line;
    // The next round writes and opens the same file with the same record, so this one has to be
    // closed first.
    XML_CLOSE(xml);
  }
}

TEST_F(XmlReader, CommentsArePseudoTagsWithTheirTextAsData) {
  open("<r>\n<!-- a <b> c -->\n</r>\n");
  (void)get();
  Got g = get();
  EXPECT_EQ(g.tag, "!--");
  EXPECT_FALSE(g.end);
  ASSERT_GE(g.data.size(), 1u);
  // The inner "<b>" is not taken for a tag, and the blanks next to the comment marks are dropped.
  EXPECT_EQ(g.data[0], "a <b> c");
  g = get();
  // A comment takes two calls: first the pseudo tag with its text, then an end with an empty name.
  // Code that pairs starts with ends must expect this.
  EXPECT_EQ(g.tag, "");
  EXPECT_TRUE(g.end);
}

TEST_F(XmlReader, EntitiesAreDecodedOnceInDataButNotInAttributes) {
  open("<r v=\"&lt;\">&lt;&amp;&amp; &amp;lt; &quot;</r>\n");
  Got g = get();
  ASSERT_EQ(g.attributes.size(), 1u);
  EXPECT_EQ(g.attributes[0].second, "&lt;");
  ASSERT_GE(g.data.size(), 1u);
  // "&amp;lt;" becomes "&lt;" and is not decoded a second time to "<". "&quot;" is not one of the
  // decoded entities and stays as it is.
  EXPECT_EQ(g.data[0], "<&& &lt; &quot;");
}

TEST_F(XmlReader, DataLinesAndCompaction) {
  const std::string doc = "<r>\n<a>\n\n   x\n\n</a>\n</r>\n";
  open(doc);
  (void)get();
  Got g = get();
  // The rest of the tag's line, each line up to the next tag, and the empty
  // part of the line before "</a>".
  EXPECT_EQ(g.data, (std::vector<std::string>{"", "", "   x", "", ""}));
  XML_CLOSE(xml);
  last_tag.clear();
  open(doc, true);
  (void)get();
  g = get();
  // Compaction removes the four blank lines as well as the blanks before the x, so one of five
  // lines is left.
  EXPECT_EQ(g.data, (std::vector<std::string>{"x"}));
}

TEST_F(XmlReader, TextBeforeTheFirstTagKeepsTheCallersTagName) {
  open("hello\n<r>\n</r>\n");
  last_tag = "previous";
  Got g = get();
  EXPECT_EQ(g.tag, "previous");
  EXPECT_FALSE(g.end);
  EXPECT_EQ(g.data, std::vector<std::string>{"hello"});
}

TEST_F(XmlReader, OverflowsAreFlaggedAndCountAsErrorsOnlyWhenAsked) {
  open("<r a=\"1\" b=\"2\" c=\"3\">\n</r>\n");
  // With room for two of the three attributes, a and b are kept and c is dropped with a flag.
  Got g = get(2);
  EXPECT_EQ(g.attributes.size(), 2u);
  EXPECT_TRUE(xml.attributes_overflow);
  EXPECT_FALSE(XML_ERROR(xml));
  const bool on = true;
  XmlOptions o;
  o.overflow_is_error = &on;
  XML_SET_OPTIONS(xml, o);
  // No tag has been read since the overflow. XML_ERROR combines the stored flag with the option as
  // it is now, so turning the option on later makes an earlier overflow count.
  EXPECT_TRUE(XML_ERROR(xml));
}

TEST_F(XmlReader, ErrorsCloseTheFileAndNameFileAndLine) {
  struct Case {
    std::string content;
    const char* message_part;
  } cases[] = {
      {"<r a='1'>\n</r>\n", "malformed attribute-value pair"},
      {"<r>\n<a b=\"1\"\n", "end of tag not found"},
      {"<r>\n<a>x</a>\n", "end of file inside element r"},
      // A tag whose joined lines pass the 1000-character buffer loses its ">".
      {"<r>\n<a\n" + [] {
          // Eleven lines of 99 characters make 1089, which passes 1000 only when they are joined.
          // Each line fits the buffer alone, so this is a different case from a single line that
          // is too long.
          std::string lines;
          for (int i = 0; i < 11; ++i) lines += std::string(99, 'x') + "\n";
          return lines;
        }() + "b=\"1\">\n</a>\n</r>\n",
       "end of tag not found"},
  };
  for (const Case& c : cases) {
    open(c.content);
    // The errors show up after different numbers of calls. The loop stops at the first error or at
    // the end of the file, and the limit of six keeps a reader that reports neither from running
    // on.
    for (int i = 0; i < 6 && !XML_ERROR(xml) && !xml.end_of_file; ++i) (void)get();
    EXPECT_TRUE(XML_ERROR(xml)) << c.content;
    EXPECT_NE(xml.error_message.find(c.message_part), std::string::npos) << xml.error_message;
    EXPECT_NE(xml.error_message.find(path), std::string::npos) << xml.error_message;
    EXPECT_NE(xml.error_message.find("line"), std::string::npos) << xml.error_message;
    XML_CLOSE(xml);
  }
}

TEST_F(XmlReader, ALineLongerThanTheBufferIsAnErrorNotAnOverrun) {
  open("<r>\n<a>" + std::string(1200, 'x') + "</a>\n</r>\n");
  (void)get();
  for (int i = 0; i < 4 && !XML_ERROR(xml) && !xml.end_of_file; ++i) (void)get();
  EXPECT_TRUE(XML_ERROR(xml));
  EXPECT_NE(xml.error_message.find("longer than 1000"), std::string::npos) << xml.error_message;
  EXPECT_NE(xml.error_message.find("line 2"), std::string::npos) << xml.error_message;
}

TEST_F(XmlReader, OpeningRules) {
  struct Case {
    const char* content;  // nullptr: no file
    bool fails;
    const char* first_tag;
  } cases[] = {
      {nullptr, true, ""},
      {"", true, ""},
      {"<r>\n</r>\n", false, "r"},                            // no declaration needed
      {"<?xml version=\"1.0\"?> <r>\n<s>\n</s>\n", false, "s"},  // declaration line skipped whole
      {"<?xml version=\"1.0\"\n<r>\n", true, ""},
  };
  for (const Case& c : cases) {
    path = dir.file("open.xml");
    // Guarantees that the row without content really finds no file. Removing a file that does not
    // exist is not an error here.
    std::filesystem::remove(path);
    if (c.content) test::write_file(path, c.content);
    XML_OPEN(xml, path, true);
    EXPECT_EQ(XML_ERROR(xml), c.fails) << (c.content ? c.content : "(missing)");
    if (!c.fails) {
      // Since get() passes the last tag on, an old name left from an earlier row could hide a tag
      // that was never read.
      last_tag.clear();
      EXPECT_EQ(get().tag, c.first_tag);
    }
    XML_CLOSE(xml);
  }
}

TEST_F(XmlReader, EdgeCasesOfTheTagAndDataRules) {
  struct Case {
    const char* what;
    std::string content;
    bool compact;
    int skip;  // calls before the one checked
    const char* tag;
    bool end;
    std::vector<std::string> data;  // exact data lines
  } cases[] = {
      {"one data character on the tag's line", "<r>\n<a>x</a>\n</r>\n", false, 1, "a", false, {"x"}},
      {"its end tag still counts the blank rest of the line", "<r>\n<a>x</a>\n</r>\n", false, 2, "a", true,
       {"", ""}},
      {"a comment over two lines is joined with one blank", "<r>\n<!-- first\n   second -->\n</r>\n", false, 1,
       "!--", false, {"first second"}},
      {"after an attribute, a \"/>\" in the data ends the tag", "<r>\n<a k=\"v\">lost/>kept</a>\n</r>\n", false, 1,
       "a", true, {"kept"}},
      {"compacted blank lines give no data", "<r>\n<a>\n\n\n</a>\n</r>\n", true, 1, "a", false, {}},
      {"a full buffer without a blank gives an empty name", "<r>\n<" + std::string(998, 'n') + ">\n</r>\n", false, 1,
       "", false, {"", ""}},
  };
  // None of these documents counts as an error, however odd the result. In the last row "<", 998
  // letters and ">" fill the 1000 characters exactly, leaving no blank to end the name, so the
  // name comes back empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.content, c.compact);
    last_tag.clear();
    for (int i = 0; i < c.skip; ++i) (void)get();
    const Got g = get();
    EXPECT_EQ(g.tag, c.tag);
    EXPECT_EQ(g.end, c.end);
    EXPECT_EQ(g.data, c.data);
    EXPECT_FALSE(XML_ERROR(xml)) << xml.error_message;
    XML_CLOSE(xml);
  }
}

TEST_F(XmlReader, AnAttributeOverflowInAnEmptyElementLeavesTheDocumentWhole) {
  open("<r>\n<a x=\"1\" y=\"2\" z=\">\"/>\n</r>\n");
  (void)get(1);
  // Only x is stored, but the reader must still pass over y and z. The ">" inside the quotes of z
  // must not end the tag, and the "/>" after it must still close the element.
  Got g = get(1);
  EXPECT_EQ(g.tag, "a");
  EXPECT_TRUE(xml.attributes_overflow);
  g = get(1);
  // The next tag is the end of r, which shows that a was closed and that no piece of its
  // attributes was read as data or as a tag.
  EXPECT_EQ(g.tag, "r");
  EXPECT_TRUE(g.end);
  EXPECT_TRUE(xml.end_of_file);
  EXPECT_FALSE(XML_ERROR(xml)) << xml.error_message;
}

TEST_F(XmlReader, OptionsSetBeforeOpeningAreLost) {
  const bool on = true;
  XmlOptions o;
  o.compact_data = &on;
  o.overflow_is_error = &on;
  XML_SET_OPTIONS(xml, o);
  open("<r>\n</r>\n");
  // Opening puts both options back to false, so they have to be set again after every XML_OPEN.
  EXPECT_FALSE(xml.compact_data);
  EXPECT_FALSE(xml.overflow_is_error);
}

TEST_F(XmlReader, GetOnAClosedRecordChangesNothing) {
  open("<r>\n</r>\n");
  XML_CLOSE(xml);
  last_tag = "keep";
  Got g = get();
  // The tag passed in comes back unchanged and no data are returned, so a caller cannot tell a
  // closed record from these values alone.
  EXPECT_EQ(g.tag, "keep");
  EXPECT_TRUE(g.data.empty());
}

}  // namespace
}  // namespace vardolin
