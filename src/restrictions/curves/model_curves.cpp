// Reservoir and production/discharge curves from the model file.
#include "restrictions/curves/model_curves.hpp"

#include <algorithm>

#include "config/environment/environment.hpp"
#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "util/files/units.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

// Fills the caller's curve sets from the model file named in Standardfilnavn. Both readers build a
// group path with hydro_group, visit one subgroup per curve and stop at the first nonzero status,
// which they return after closing the file. Curves read before a failure stay in the set, so its
// contents are complete only when the result is 0. The production/discharge reader finally adjusts
// its curves when they end before DekkesTilUke.
std::string digits(std::int32_t value) { return std::to_string(value); }

// A point list with fewer values than the curve's point count.
int refuse_short(std::string_view file, std::string_view group) {
  (void)write_line(6, " Too few curve points in " + std::string(group) + " of " + std::string(file));
  return kH5rDoesNotFit;
}

// Reads one rank-1 real list whole into a fresh list.
int read_list(const std::string& file, const std::string& group, std::string_view name, PArray<float, 1>& list) {
  // Values from an earlier read are dropped first, so the callers' size checks apply to the newly
  // read list.
  list.release();
  return h5r_read_r4_1d(file, group, name, list);
}

}  // namespace

std::string model_file_name() { return std::string(trimmed(Standardfilnavn.model)); }

// The name is trimmed and put in upper case, so " abc " with part "res_curves" gives
// "hydro_data/ABC/res_curves". The group names in the file must be upper case to match.
std::string hydro_group(std::string_view vassdrag, std::string_view part) {
  std::string w(trimmed(vassdrag));
  UPCASE(w);
  return "hydro_data/" + w + "/" + std::string(part);
}

int LesMagasinkurver(std::string_view vassdrag, std::int32_t n, std::span<const std::int32_t> Modulnummer,
                     Magasinkurvesett& sett) {
  const std::string file = model_file_name();
  const std::string base = hydro_group(vassdrag, "res_curves");
  int status = 0;
  // The loop below indexes both lists up to n without further tests, so both lengths are checked
  // before anything is read.
  if (n > 0 && (Modulnummer.size() < static_cast<std::size_t>(n) ||
                sett.Magasinkurver.size() < static_cast<std::size_t>(n))) {
    (void)write_line(6, " Module list shorter than the module count for " + base + " of " + file);
    h5r_close_file(file);
    return kH5rDoesNotFit;
  }
  for (std::int32_t m = 1; m <= n; ++m) {
    const std::string group = base + "/" + digits(Modulnummer[static_cast<std::size_t>(m - 1)]);
    Magasinkurve& kurve = sett.kurve(m);
    h5r_read_data_i4(file, group, "nPkt", kurve.nPkt, status);
    // A curve with nPkt 0 is accepted as it is, without looking for its point lists.
    if (status == 0 && kurve.nPkt > 0) {
      status = read_list(file, group, "Vol", kurve.Vol);
      if (status == 0) status = read_list(file, group, "Kote", kurve.Kote);
      // Lists longer than nPkt are accepted; shorter ones are refused because users index the
      // points up to nPkt.
      if (status == 0 && (kurve.Vol.size() < kurve.nPkt || kurve.Kote.size() < kurve.nPkt))
        status = refuse_short(file, group);
    }
    if (status != 0) {
      h5r_close_file(file);
      return status;
    }
  }
  h5r_close_file(file);
  return 0;
}

int LesPQKurver(std::string_view vassdrag, std::int32_t sykluslengde, PQKurvesett& sett) {
  const std::string file = model_file_name();
  const std::string group = hydro_group(vassdrag, "PQ_curve");
  int status = 0;
  // A watercourse without curves has no PQ_curve group at all; an existing
  // file without it is the same as "npoint" 0.
  if (h5r_object_exists(file, "/") && !h5r_object_exists(file, group)) {
    sett.AntKurver = 0;
    h5r_close_file(file);
    return 0;
  }
  std::int32_t first = 1;
  std::int32_t count = 0;
  h5r_read_data_i4(file, group, "first_point", first, status);
  if (status == 0) h5r_read_data_i4(file, group, "npoint", count, status);
  if (status != 0) {
    h5r_close_file(file);
    return status;
  }
  if (count < 0 || first < 0) {
    (void)write_line(6, " Invalid first_point or npoint in " + group + " of " + file);
    h5r_close_file(file);
    return kH5rDoesNotFit;
  }
  sett.AntKurver = count;
  if (count == 0) {
    h5r_close_file(file);
    return 0;
  }
  // The growth asked for is the shortfall plus 10 spare places: MaksIndeks 20 and count 25 give
  // 15. It must happen before the loop takes references to the curves.
  if (sett.MaksIndeks < count) UtvidPQKurver(sett.Kurver, sett.MaksIndeks, count - sett.MaksIndeks + 10);

  for (std::int32_t i = first; i <= count; ++i) {
    const std::string path = group + "/curve_" + digits(i);
    PQKurve& k = sett.kurve(i);
    h5r_read_data_i4(file, path, "nPkt", k.nPkt, status);
    if (status == 0) h5r_read_data_i4(file, path, "iBest", k.iBest, status);
    if (status == 0) h5r_read_data_i4(file, path, "number", k.number, status);
    if (status == 0) h5r_read_data_i4(file, path, "first_week", k.first_week, status);
    if (status == 0) h5r_read_data_i4(file, path, "last_week", k.last_week, status);
    if (status == 0) h5r_read_data_i4(file, path, "Repeat", k.Repeat, status);
    if (status == 0) h5r_read_data_r4(file, path, "PMax", k.PMax, status);
    if (status == 0) h5r_read_data_r4(file, path, "QMax", k.QMax, status);
    if (status == 0) h5r_read_data_r4(file, path, "local_conv_", k.local_conv_, status);
    if (status == 0 && k.nPkt > 0) {
      status = read_list(file, path, "MW", k.MW);
      if (status == 0) status = read_list(file, path, "M3s", k.M3s);
      if (status == 0 && (k.MW.size() < k.nPkt || k.M3s.size() < k.nPkt)) status = refuse_short(file, path);
    }
    if (status != 0) {
      h5r_close_file(file);
      return status;
    }
  }
  h5r_close_file(file);

  std::int32_t last = sett.kurve(1).last_week;
  for (std::int32_t i = 2; i <= count; ++i) last = std::max(last, sett.kurve(i).last_week);
  // Records the last week found in the file; the extension below does not change it.
  sett.SisteKurveuke = last;
  // If the curves end at sykluslengde, each gets Repeat -1 and keeps its weeks. Otherwise only
  // non-repeating curves that end in the last week are stretched: with last 52, sykluslengde 104
  // and DekkesTilUke 156, a curve ending in week 52 now runs to 156, while one ending in week 30
  // is unchanged.
  if (last < sett.DekkesTilUke) {
    for (std::int32_t i = 1; i <= count; ++i) {
      PQKurve& k = sett.kurve(i);
      if (last == sykluslengde) {
        k.Repeat = -1;
      } else if (k.last_week == last && !k.repeats()) {
        k.last_week = sett.DekkesTilUke;
      }
    }
  }
  return 0;
}

}  // namespace vardolin
