// The XML writer: layout, the blank-value rules, escaping and read-back.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/units.hpp"
#include "util/xml/xml_file.hpp"

// POSIX leaves the declaration of this variable to the program. It is passed to posix_spawnp so
// that the child gets the same environment.
extern char** environ;

namespace vardolin {
namespace {

// Runs an independent XML parser over the file; true when it accepts it.
bool well_formed(const std::string& path) {
  // The parser raises an exception on a malformed file, which makes python3 end with a status
  // other than 0. With -c, argv[1] is the first argument after the script, here the path.
  const char* script = "import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])";
  std::vector<std::string> args = {"python3", "-c", script, path};
  std::vector<char*> argv;
  // The pointers refer to the strings in args, so args must stay unchanged until the process has
  // been started. The list has to end with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // If python3 cannot be started the result is false, so the tests that call this need it
  // installed and fail without it.
  if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class XmlWriter : public ::testing::Test {
 protected:
  void SetUp() override { reset_units(); }
  void TearDown() override { reset_units(); }
  test::TempDir dir;
};

TEST_F(XmlWriter, LayoutOfNestedElements) {
  const std::string path = dir.file("out.xml");
  XML_FILE xml;
  XML_OPEN(xml, path, false);
  XmlAttributes a(3, 50);
  XmlLines none(0);
  XmlLines one(1);
  // The count passed to XML_WRITE_TAG decides how many of these are used: none for root, all three
  // for child and only id for e. An attribute with a blank value, such as skip, is left out of the
  // tag.
  a.names = {"id", "skip", "name"};
  a.values = {"7", "", "A B"};
  ASSERT_EQ(XML_WRITE_TAG(xml, "root", a, 0, none, 0, "open"), 0);
  ASSERT_EQ(XML_WRITE_TAG(xml, "child", a, 3, none, 0, "open"), 0);
  one.lines = {"x"};
  ASSERT_EQ(XML_WRITE_TAG(xml, "A", a, 0, one, 1, "elem"), 0);
  XmlAttributes blank(1, 50);
  blank.names = {"k"};
  blank.values = {""};
  // The only attribute is blank and there are no data, so no line appears, yet the call still
  // returns 0.
  ASSERT_EQ(XML_WRITE_TAG(xml, "nothing", blank, 1, none, 0, "elem"), 0);  // writes nothing
  ASSERT_EQ(XML_WRITE_TAG(xml, "e", a, 1, none, 0, "elem"), 0);
  ASSERT_EQ(XML_WRITE_TAG(xml, "child", a, 0, none, 0, "close"), 0);
  ASSERT_EQ(XML_WRITE_TAG(xml, "root", a, 0, none, 0, "close"), 0);
  XML_CLOSE(xml);
  // The "elem" lines inside child are indented by three blanks, while the opening and closing tags
  // of child start in the first column.
  EXPECT_EQ(test::read_file(path),
            "<?xml version=\"1.0\"?>\n"
            "<root>\n"
            "<child id=\"7\" name=\"A B\">\n"
            "   <A> x </A>\n"
            "   <e id=\"7\"/>\n"
            "</child>\n"
            "</root>\n");
  EXPECT_TRUE(well_formed(path));
}

TEST_F(XmlWriter, SpecialCharactersInDataAreEscapedAndReadBackUnchanged) {
  // The third text already looks like an entity. If its "&" were not escaped, it would come back
  // as "<".
  const std::vector<std::string> texts = {"a < b", "x & y > z", "&lt; stays text", "plain"};
  const std::string path = dir.file("rt.xml");
  XML_FILE xml;
  XML_OPEN(xml, path, false);
  XmlAttributes none_a(1);
  XmlLines none(0);
  ASSERT_EQ(XML_WRITE_TAG(xml, "root", none_a, 0, none, 0, "open"), 0);
  for (const std::string& t : texts) {
    XmlLines d(1);
    d.lines = {t};
    ASSERT_EQ(XML_WRITE_TAG(xml, "v", none_a, 0, d, 1, "elem"), 0);
  }
  ASSERT_EQ(XML_WRITE_TAG(xml, "root", none_a, 0, none, 0, "close"), 0);
  XML_CLOSE(xml);
  EXPECT_TRUE(well_formed(path));

  XML_OPEN(xml, path, true);
  ASSERT_FALSE(XML_ERROR(xml));
  std::string tag;
  bool end = false;
  XmlAttributes a(5);
  XmlLines d(10);
  int na = 0;
  int nd = 0;
  XML_GET(xml, tag, end, a, na, d, nd);  // root
  // Each element takes two calls, one for the start tag with its data and one for the end tag. The
  // writer puts a blank on both sides of the text, and these must be gone again when it is read.
  for (const std::string& t : texts) {
    XML_GET(xml, tag, end, a, na, d, nd);
    ASSERT_EQ(tag, "v");
    ASSERT_GE(nd, 1);
    EXPECT_EQ(d.lines[0], t);
    XML_GET(xml, tag, end, a, na, d, nd);  // </v>
  }
  XML_CLOSE(xml);
}

TEST_F(XmlWriter, AttributeValuesTheReaderCannotGiveBackAreRefused) {
  // The reader hands attribute values back without decoding entities, so escaping these characters
  // would change the value. The writer therefore refuses them, though it accepts three of the four
  // in data by escaping them.
  for (const char* bad : {"say \"hi\"", "a<b", "a>b", "R&D"}) {
    const std::string path = dir.file("bad.xml");
    XML_FILE xml;
    XML_OPEN(xml, path, false);
    XmlAttributes a(1);
    a.names = {"k"};
    a.values = {bad};
    XmlLines none(0);
    EXPECT_EQ(XML_WRITE_TAG(xml, "e", a, 1, none, 0, "elem"), kXmlRefused) << bad;
    EXPECT_TRUE(XML_ERROR(xml));
    EXPECT_FALSE(xml.error_message.empty());
    XML_CLOSE(xml);
    // Only the declaration is on file, so the refusal comes before any part of the tag is written.
    EXPECT_EQ(test::read_file(path), "<?xml version=\"1.0\"?>\n") << bad;
  }
}

TEST_F(XmlWriter, OpenKeepsTheTrailingBlanksOfTheTagName) {
  struct Case {
    int attribute_count;
    const char* line;
  } cases[] = {
      {0, "<root  >"},
      {1, "<root   id=\"7\">"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file("blanks.xml");
    XML_FILE xml;
    XML_OPEN(xml, path, false);
    XmlAttributes a(1, 50);
    a.names = {"id"};
    a.values = {"7"};
    XmlLines none(0);
    // The name carries two blanks at its end. They stay before the ">", and with an attribute the
    // separating blank is added to them, which gives three before id.
    ASSERT_EQ(XML_WRITE_TAG(xml, "root  ", a, c.attribute_count, none, 0, "open"), 0);
    XML_CLOSE(xml);
    EXPECT_FALSE(XML_ERROR(xml));
    EXPECT_EQ(test::read_file(path), std::string("<?xml version=\"1.0\"?>\n") + c.line + "\n");
  }
}

TEST_F(XmlWriter, InMemoryTextSeparatesLinesWithCarriageReturns) {
  XML_FILE xml;
  XML_OPEN_TEXT_WRITE(xml, 200);
  XmlAttributes a(1);
  XmlLines d(1);
  d.lines = {"1"};
  ASSERT_EQ(XML_WRITE_TAG(xml, "r", a, 0, d, 0, "open"), 0);
  ASSERT_EQ(XML_WRITE_TAG(xml, "v", a, 0, d, 1, "elem"), 0);
  ASSERT_EQ(XML_WRITE_TAG(xml, "r", a, 0, d, 0, "close"), 0);
  // Only the part of the buffer up to text_position has been written, so the rest is cut off
  // before comparing.
  const std::string text = xml.text.substr(0, static_cast<std::size_t>(xml.text_position));
  // Each tag line ends with a carriage return, but the declaration has none after it, and no
  // newline is used anywhere.
  EXPECT_EQ(text, "<?xml version=\"1.0\"?><r>\r<v> 1 </v>\r</r>\r");
}

}  // namespace
}  // namespace vardolin
