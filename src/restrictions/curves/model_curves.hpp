// The reservoir curves and the production/discharge curves of a watercourse,
// read from the hydro part of the model file (Standardfilnavn.model):
//   hydro_data/<W>/res_curves/<module number>: "nPkt", and when above 0
//     "Vol" and "Kote";
//   hydro_data/<W>/PQ_curve: "first_point", "npoint", and per curve i the
//     group "curve_<i>" with "nPkt", "iBest", "number", "first_week",
//     "last_week", "Repeat", "PMax", "QMax", "local_conv_" and, when nPkt is
//     above 0, "MW" and "M3s".
// W is the watercourse name upper-cased without trailing blanks; numbers in
// group names have just the digits they need.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "restrictions/curves/pq_curves.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

// The reservoir curve of one module (Norwegian: reservoir curve): water
// level over volume. nPkt 0 = the module has no reservoir curve.
struct Magasinkurve {
  std::int32_t nPkt = 0;
  PArray<float, 1> Kote;  // level of each point
  PArray<float, 1> Vol;   // volume of each point, ascending
};

// The reservoir-curve set of the model record (Norwegian: reservoir-curve set).
struct Magasinkurvesett {
  PArray<float, 1> Nominellfallhoyde;  // per module: nominal head
  PArray<float, 1> Utlopskote;         // per module: outlet level
  std::vector<Magasinkurve> Magasinkurver;  // module m at m - 1

  Magasinkurve& kurve(int m) { return Magasinkurver[static_cast<std::size_t>(m - 1)]; }
  const Magasinkurve& kurve(int m) const { return Magasinkurver[static_cast<std::size_t>(m - 1)]; }
};

// The model file of the data set: Standardfilnavn.model without trailing
// blanks.
std::string model_file_name();

// The group path "hydro_data/" + the watercourse name upper-cased and cut at
// its trailing blanks + "/" + part.
std::string hydro_group(std::string_view vassdrag, std::string_view part);

// Reads the reservoir curves of modules 1..n into Magasinkurver(1..n) (which
// must hold n entries with their defaults): per module its group named by
// `Modulnummer`(m), "nPkt" and, when above 0, "Vol" and "Kote". Closes the
// model file at the end. Returns 0, or the reading layer's status (the layer
// has reported it) for the first module whose group or datasets cannot be
// read; the modules after it are not read. A module list shorter than n, or
// a curve list with fewer points than its nPkt, is refused with status 3 and
// a line naming the file and the module.
[[nodiscard]] int LesMagasinkurver(std::string_view vassdrag, std::int32_t n,
                                   std::span<const std::int32_t> Modulnummer, Magasinkurvesett& sett);

// Reads the curve set: "first_point" and "npoint" (= AntKurver), grows the
// table when MaksIndeks < AntKurver by AntKurver - MaksIndeks + 10 entries,
// reads curves first_point..AntKurver into their table entries, closes the
// model file, sets SisteKurveuke to the largest last_week of curves
// 1..AntKurver and adjusts the validity when it is below DekkesTilUke:
// equal to `sykluslengde` (52) every curve gets Repeat true; otherwise the
// curves ending at SisteKurveuke without Repeat get last_week = DekkesTilUke.
// A watercourse without the "PQ_curve" group has no curves: as with
// "npoint" 0, AntKurver becomes 0, nothing else is read or changed and the
// status is 0. Returns 0, or the reading layer's status
// for the first dataset that cannot be read (nothing more is read); a
// negative "npoint", a "first_point" below 0, or point lists shorter than
// nPkt are refused with status 3 and a line naming the file.
[[nodiscard]] int LesPQKurver(std::string_view vassdrag, std::int32_t sykluslengde, PQKurvesett& sett);

}  // namespace vardolin
