// The writer of the hydro part of model.h5: one watercourse per call, in the
// group hydro_data/<W> (W the watercourse name upper-cased without trailing
// blanks), and the data-set parameter table hydro_data/hydro_parameters.
//
// Layout under hydro_data/<W> (written only when the watercourse has
// modules; with none the group is left out, so the model's readers treat
// the watercourse as absent):
//   numb_of_modules, Module_data (37 columns, one row per module);
//   numb_pumps, Pumpe_data (8 columns; only with pumps);
//   PQ_curve/first_point (0), PQ_curve/npoint (c) and PQ_curve/curve_0 ..
//     curve_c (only when c > 0);
//   res_curves/nMaPktSum and res_curves/<module number> per module;
//   Watermark_data (the inflow gauges; only with gauges).
// Tables are compound datasets (texts, then reals, then integers, each in
// the order added); reals are 4-byte floats.
#pragma once

#include "restrictions/curves/model_curves.hpp"
#include "restrictions/curves/pq_curves.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vardolin {

// Gauge-link slots of a module (indexes into the gauge list).
inline constexpr int kH5LinkRegulert = 0;     // regulated inflow
inline constexpr int kH5LinkUregulert = 1;    // unregulated inflow
inline constexpr int kH5LinkMinTapping = 2;   // minimum discharge (0 = none)
inline constexpr int kH5LinkMaksTapping = 3;  // maximum discharge (0 = none)
inline constexpr int kH5LinkMinForbi = 4;     // minimum bypass (0 = none)
inline constexpr int kH5LinkMaksForbi = 5;    // maximum bypass (0 = none)
// Mean values of the restriction series of a module, in this order.
inline constexpr int kH5MidMaksTapping = 0;
inline constexpr int kH5MidMinTapping = 1;
inline constexpr int kH5MidMaksForbi = 2;
inline constexpr int kH5MidMinForbi = 3;

// One module as the writer takes it (the fields of the watercourse record
// that model.h5 stores; units as in that record, nothing converted).
struct HydroModulH5 {
  std::int32_t Nummer = 0;          // module number
  float Eierandel = 0.0F;           // ownership share
  float Energiekvivalent = 0.0F;    // mean energy equivalent of the station
  float MaksMagasin = 0.0F;         // maximum reservoir volume
  float Undervannstand = 0.0F;      // tailwater level
  float NominellKote = 0.0F;        // nominal elevation
  float MaksTapping = 0.0F;         // maximum station discharge
  float MaksForbitapping = 0.0F;    // maximum bypass
  float Magasinbunn = 0.0F;         // reservoir bottom
  float Reguleringsnivaa = 0.0F;    // regulation level
  float RegulertTilsig = 0.0F;      // mean regulated yearly inflow
  float UregulertTilsig = 0.0F;     // mean unregulated yearly inflow
  std::int32_t PQIndeks = 0;        // PQ curve of the station, 0 = none
  std::int32_t Verkstype = 0;       // plant type
  std::int32_t OvreGrensetype = 0;  // type of the upper reservoir limit
  std::int32_t NedreGrensetype = 0; // type of the lower reservoir limit
  std::int32_t Reguleringskode = 0; // regulation-reservoir code
  std::int32_t ForsteTilsigsaar = 0;
  std::int32_t SisteTilsigsaar = 0;
  std::array<std::int32_t, 3> Topologi{};  // discharge, bypass, spill target: row numbers, 0 = none
  std::array<std::int32_t, 3> Kobling{};   // hydraulic coupling: code and two further items
  std::string Magasinnavn;          // 20 characters
  std::string Verksnavn;            // 20 characters
  std::array<std::int32_t, 6> Lenker{};  // gauge links, slots kH5Link...
  std::array<float, 4> Middel{};         // restriction series means, slots kH5Mid...
  Magasinkurve Kurve;               // reservoir curve
};

// One pump.
struct HydroPumpeH5 {
  std::string Navn;                       // 20 characters
  float Eierandel = 0.0F;
  std::array<float, 3> Kapasitet{};
  std::array<std::int32_t, 3> Kobling{};  // station row, row pumped to, row pumped from
};

// One inflow gauge of the watercourse's gauge list.
struct HydroMaalerH5 {
  std::string Navn;  // 40 characters
  float Middeltilsig = 0.0F;
  float Skalering = 0.0F;
};

// The hydro part of one watercourse (Norwegian field names follow the
// watercourse record).
struct HydroDataH5 {
  std::string Vassdrag;                      // watercourse name, 60 characters
  std::array<std::int32_t, 4> Parametre{};   // first data year, data years, first historical year, scenarios
  std::vector<std::int32_t> Rekkefolge;      // p(1..n): position (1-based) of the module of row i
  std::vector<HydroModulH5> Moduler;         // per position
  std::vector<std::int32_t> Pumperekkefolge; // pp(1..m): position of the pump of row j
  std::vector<HydroPumpeH5> Pumper;          // per position
  std::int32_t AntKurver = 0;                // c: the table holds curves 0..c
  std::vector<PQKurve> Kurver;               // curve k at index k (0..c)
  std::int32_t nMaPktSum = 0;                // passed through to res_curves/nMaPktSum
  std::vector<HydroMaalerH5> Maalere;        // gauge list
};

// Writes the hydro part of one watercourse into model.h5 (Standardfilnavn):
// removes hydro_data/<W> and hydro_data/hydro_parameters of an existing
// file (everything else stays), writes hydro_parameters and, when there is
// at least one module, the group hydro_data/<W>, then closes the file. Every
// write step is polled; the first failure is kept, and after the close the
// line " error writing data about detailed hydro to : <file>" is printed and
// `status` set to 1; model.h5 is then left as it was (the writer works on a
// copy that replaces the file only after a good write). Input that does not fit together (a row order, target,
// link, connection, curve index or curve number outside its list, a point
// list shorter than its count) is refused before anything is written: one
// line naming the watercourse and the fault, status 1. On success `status`
// is not touched.
void SkrivHydroDataH5(const HydroDataH5& data, int& status);

}  // namespace vardolin
