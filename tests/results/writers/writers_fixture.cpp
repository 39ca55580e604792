// Shared set-up of the tests of the further result writers and readers.
#include "writers_fixture.hpp"

#include "restrictions/startcost/start_cost_units.hpp"
#include "results/getters/price_elastic_readers.hpp"
#include "results/writers/area_results.hpp"
#include "results/writers/weekly_sets.hpp"

#include <sstream>

namespace vardolin::test {

namespace {

// Runs on both sides of a test, so buffers filled by an earlier test in the same process cannot
// leak into the next one.
void reset_writers() {
  reset_weekly_result_buffers();
  reset_area_results();
  reset_price_elastic_readers();
  reset_start_cost_unit_list();
}

// Prints exactly two lines, shape then flattened values, which h5py_values reads by position. repr
// keeps enough digits for each double to read back unchanged. A scalar dataset gives a blank first
// line.
const char* const kValues = R"PY(
import sys, h5py
f = h5py.File(sys.argv[1], "r")
d = f[sys.argv[2]][()]
print(" ".join(str(n) for n in d.shape))
print(" ".join(repr(float(x)) for x in d.flatten()))
)PY";

// Any array attribute, numeric ones too, is cut to its first element; bytes are decoded so that
// the text carries no b'' wrapper.
const char* const kAttributes = R"PY(
import sys, h5py
f = h5py.File(sys.argv[1], "r")
o = f[sys.argv[2]]
for name in o.attrs:
    v = o.attrs[name]
    if hasattr(v, "shape") and v.shape:
        v = v[0]
    if isinstance(v, bytes):
        v = v.decode()
    print(name + "=" + str(v))
)PY";

}  // namespace

// The base fixture is set up first and, in TearDown, taken down last, so the resets run inside its
// lifetime.
void WritersTest::SetUp() {
  EnmresTest::SetUp();
  reset_writers();
}

void WritersTest::TearDown() {
  reset_writers();
  EnmresTest::TearDown();
}

// Error output in the script's text gives an empty result. Otherwise a 2 by 3 dataset arrives as
// "2 3" and a line of six numbers.
H5pyData h5py_values(const std::string& file, const std::string& path) {
  const std::string text = run_python(kValues, {file, path});
  H5pyData out;
  if (text.find("--stderr--") != std::string::npos) return out;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::istringstream shape(line);
  for (long n = 0; shape >> n;) out.shape.push_back(n);
  std::getline(in, line);
  std::istringstream values(line);
  for (double v = 0; values >> v;) out.values.push_back(v);
  return out;
}

// The "--stderr--" marker is not checked here, so text from a failed script comes back as
// elements.
std::vector<std::string> h5py_attributes(const std::string& file, const std::string& path) {
  const std::string text = run_python(kAttributes, {file, path});
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Members are split at "]|", not at a bare "|", which may occur inside a value. For path "/t", the
// line "V /t a=[1, 2]|b=[3]" gives a -> "[1, 2]" and b -> "[3]". The blank ending the prefix keeps
// "/t" from matching "/t2".
std::map<std::string, std::string> table_values(const std::vector<std::string>& lines, const std::string& path) {
  std::map<std::string, std::string> out;
  const std::string prefix = "V " + path + " ";
  for (const std::string& l : lines) {
    if (l.rfind(prefix, 0) != 0) continue;
    std::string rest = l.substr(prefix.size());
    std::size_t at = 0;
    while (at <= rest.size()) {
      std::size_t end = rest.find("]|", at);
      end = end == std::string::npos ? rest.size() : end + 1;
      const std::string item = rest.substr(at, end - at);
      const std::size_t eq = item.find('=');
      if (eq != std::string::npos) out[item.substr(0, eq)] = item.substr(eq + 1);
      at = end + 1;
    }
  }
  // All matching lines merge into one map; a repeated member name keeps its last value.
  return out;
}

}  // namespace vardolin::test
