// The fixture run of the aggregate-result tests and the h5py describer.
#include "enmres_run.hpp"

#include "enmres_fixture.hpp"
#include "results/enmres/enmres_results.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/resseries_tables.hpp"

#include <sstream>

namespace vardolin::test {

// Supplies one consistent set of inputs and values and takes them through a complete run, then
// turns the written file into text lines that tests can match. The create input and the period
// store share the same dimensions, so a test changes single fields of a valid input to reach a
// variant. The run closes the file before returning, and only then is it described, by a separate
// python3 process.
EnmresCreateInput fixture_input() {
  EnmresCreateInput in;
  in.NSIM = kNsim;
  in.NSCEN = 1;
  in.NSIMSCEN = kNsim;
  in.NVERK = 1;
  in.NUKE = 52;
  in.JSTART = kJstart;
  in.JSLUTT = kJslutt;
  in.NPENM = 3;
  in.NPENM_A = 3;
  in.NPENM_U = 5;
  in.NTRINNSUM = 11;
  in.NTRINN = {11};
  in.NPRE_AKTIV = 2;
  in.NPRE = 2;
  in.INTNR = {4, 9};
  in.HIST = {1981, 1982};
  in.HISTSIM = {1981, 1982};
  in.NAAR = 1;
  in.STAAR = 2027;
  in.RUNTID = {0, 5, 4, 3, 17, 12, 2026};
  in.SAMTID = {0, 6, 4, 3, 17, 12, 2026};
  in.NTIMEN_A = {40, 40, 88};
  in.NTIMEN_U = {20, 20, 40, 22, 66};
  in.NFOR = 1;
  in.REALRENTE = 4.5F;
  in.RUNKODE = enmres_runkode(true);
  in.SERIE = true;
  in.JSLUTT_ST = kJslutt;
  in.area_name = "Nordvik";
  in.area_file = "omr_nordvik.dat";
  in.inflow_prognosis = true;
  in.start_mag_gwh = 1234.5F;
  in.start_year_datper = 1981;
  return in;
}

// Outside the worked example the digits name the place: id 2, scenario 2, week 4, period 1 gives
// 2000 + 200 + 40 + 1 = 2241. The limit on `period` keeps the index inside the three-element
// arrays.
float fixture_value(int period, int week, int scenario, int id) {
  if (week == kJstart && scenario == 1 && period <= 3) {
    if (id == 4) return static_cast<float>(std::array{10, 20, 40}[static_cast<std::size_t>(period - 1)]);
    if (id == 1) return static_cast<float>(std::array{30, 40, 50}[static_cast<std::size_t>(period - 1)]);
  }
  return static_cast<float>(1000 * id + 100 * scenario + 10 * week + period);
}

// Weeks start at 1, not at kJstart, so the store also holds weeks before the result range. EXPECT
// lets the filling go on after a failed call.
void store_fixture_values(int periods) {
  for (int y = 1; y <= kNsim; ++y)
    for (int w = 1; w <= kJslutt; ++w)
      for (int p = 1; p <= periods; ++p) {
        std::vector<float> v;
        for (int id = 1; id <= kEnmresResults; ++id) v.push_back(fixture_value(p, w, y, id));
        EXPECT_EQ(enmres_store_period(periods, kJslutt, kNsim, p, w, y, v), 0);
      }
}

// The tables come first and the store is filled between create and write. The close runs whatever
// the writer returned, so a failing run does not leave the file open.
int run_fixture(const std::string& file, int periods_per_week, int own, int& create_code, int& error) {
  resseries_alloc(fixture_definition(), 1);
  EnmresCreateInput in = fixture_input();
  create_code = enmres_create(file, in);
  // Weekly series (one period a week) get a store of one period; every other choice gets all
  // three.
  store_fixture_values(periods_per_week == 1 ? 1 : 3);
  // Without a switch the own groups are left out.
  const int status =
      own == 0 ? enmres_write_results(file, periods_per_week, kJstart, kJslutt, kNsim, kAreaNumber, error)
               : enmres_write_results(file, periods_per_week, kJstart, kJslutt, kNsim, kAreaNumber, error, own);
  enmres_close(file);
  return status;
}

namespace {

// The path arrives as sys.argv[1]. visititems does not visit the root group, so its attributes are
// printed by a call of their own. Arrays go through tolist() because numpy's own text form
// shortens long arrays and breaks them over several lines, which would spoil the
// one-line-per-object form.
const char* const kDescribe = R"PY(
import sys, h5py, numpy as np
def show(v):
    if isinstance(v, np.ndarray):
        return repr(v.tolist())
    return repr(v)
PAD = {h5py.h5t.STR_NULLTERM: "nullterm", h5py.h5t.STR_NULLPAD: "nullpad", h5py.h5t.STR_SPACEPAD: "spacepad"}
def pad(tid):
    return PAD[tid.get_strpad()] if tid.get_class() == h5py.h5t.STRING else ""
def attrs(path, obj):
    for name in obj.attrs:
        a = obj.attrs.get_id(name)
        v = obj.attrs[name]
        print("A", path, name, a.shape, a.dtype.str + pad(a.get_type()), show(v))
f = h5py.File(sys.argv[1], "r")
attrs("/", f)
def visit(name, obj):
    if isinstance(obj, h5py.Group):
        print("G", name)
        attrs(name, obj)
    else:
        dt = obj.dtype
        if dt.names:
            tid = obj.id.get_type()
            print("C", name, obj.shape[0], ",".join(n + ":" + dt.fields[n][0].str + pad(tid.get_member_type(i))
                                                    for i, n in enumerate(dt.names)))
            attrs(name, obj)
            d = obj[()]
            print("V", name, "|".join(n + "=" + show(d[n]) for n in dt.names))
        else:
            print("D", name, obj.shape, dt.str)
            attrs(name, obj)
            print("V", name, show(obj[()]))
f.visititems(visit)
)PY";

}  // namespace

// If the script fails, the lines hold its error output after "--stderr--", so a failed match shows
// the Python message.
std::vector<std::string> describe_file(const std::string& path) {
  const std::string text = run_python(kDescribe, {path});
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// rfind with start position 0 can match only at the beginning of the line. The order of the lines
// is kept.
std::vector<std::string> lines_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

}  // namespace vardolin::test
