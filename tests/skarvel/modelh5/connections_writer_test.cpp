// Tests of the model.h5 area-connection writer, read back with python3
// h5py: the group's value and table (member order, upper-cased line
// identifiers, area numbers as given), a second call replacing the group
// while the rest of the file stays, no connections, refused input and a
// file that cannot be written.
#include "modelh5_fixture.hpp"

#include "skarvel/modelh5/connections_writer.hpp"
#include "skarvel/modelh5/hydro_writer.hpp"
#include "skarvel/modelh5/model_readers.hpp"

#include <filesystem>

namespace vardolin::test {
namespace {

using ConnectionsWriter = ModelH5Test;

Omraadeforbindelser connections(const std::vector<std::array<std::int32_t, 2>>& areas,
                                const std::vector<std::string>& lines) {
  Omraadeforbindelser c;
  c.Antall = static_cast<std::int32_t>(areas.size());
  c.Omraader = areas;
  c.Linjer = lines;
  return c;
}

const char* kDump =
    "g = f['area_connections']\nprint(g['number_of_connection'][0])\n"
    "if 'connections' in g:\n"
    "  c = g['connections']\n"
    "  print(','.join(c.dtype.names), c.shape[0])\n"
    "  for r in c: print(repr(t(r['line_id'])), r['from_area'], r['to_area'])\n"
    "print(sorted(f.keys()))\n";

TEST_F(ConnectionsWriter, GroupReadBackAndReplaced) {
  // Something else in the file stays.
  HydroDataH5 hydro;
  hydro.Vassdrag = "elv";
  hydro.Parametre = {2000, 1, 1990, 1};
  int status = 0;
  SkrivHydroDataH5(hydro, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(SkrivOmraadeforbindelserH5(connections({{1, 2}, {2, 1}, {3, 99}},
                                                   {"line a-b", "Line A-B", "  sj|-linje"})), 0);
  std::string out = h5py(model(), kDump);
  if (out.empty()) GTEST_SKIP() << "python3 h5py not available";
  EXPECT_EQ(out,
            "3\nline_id,from_area,to_area 3\n'LINE A-B' 1 2\n'LINE A-B' 2 1\n'  SJ\\\\-LINJE' 3 99\n"
            "['area_connections', 'hydro_data']\n");
  ASSERT_EQ(SkrivOmraadeforbindelserH5(connections({{4, 5}}, {"x"})), 0);
  out = h5py(model(), kDump);
  EXPECT_EQ(out, "1\nline_id,from_area,to_area 1\n'X' 4 5\n['area_connections', 'hydro_data']\n");
  EXPECT_EQ(LesHydroParameterH5(1), 2000);
}

TEST_F(ConnectionsWriter, NoConnectionsStillGiveTheCount) {
  ASSERT_EQ(SkrivOmraadeforbindelserH5(connections({}, {})), 0);
  const std::string out = h5py(model(), kDump);
  if (out.empty()) GTEST_SKIP() << "python3 h5py not available";
  EXPECT_EQ(out.substr(0, 2), "0\n");
}

TEST_F(ConnectionsWriter, RefusedAndFailedWritesReturnOne) {
  Omraadeforbindelser short_lists = connections({{1, 2}}, {});
  std::string out = stdout_of([&] { EXPECT_EQ(SkrivOmraadeforbindelserH5(short_lists), 1); });
  EXPECT_NE(out.find(" error in the area connections: "), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(model()));
  std::filesystem::create_directory(model());
  out = stdout_of([&] { EXPECT_EQ(SkrivOmraadeforbindelserH5(connections({{1, 2}}, {"a"})), 1); });
  EXPECT_NE(out.find(" error writing area connections to : " + model()), std::string::npos) << out;
}

}  // namespace
}  // namespace vardolin::test
