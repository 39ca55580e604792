// The market-data export file "Datafil.h5": the week profile of the load
// periods (`LagUkeprofil`), the change points of one key's values in a keyed
// table (`KomprimerNokkelserie`), the per-profile-step values of a table
// (`HentProfilverdier`), the series-group writer (`SkrivEndringsserie`, with
// `SkrivProfilserie` as its form without steps), the "Info" counts
// (`SkrivDatafilInfo`) and the export of an area's price-step functions
// (`EksporterPrisfunksjoner`).
//
// Layout written below a group G (the caller's text upper-cased, trailing
// blanks removed):
//   G/Ukeprofil/{NSteg, Steg, PENM}  only when the profile's steps differ
//   G/NTRINN                         number of steps
//   G/Trinn_i/PrefFunc               compound {Id, Name}
//   G/Trinn_i/Pris                   formula series (step types 6 and 7) or
//                                    change-point series (AkkType 2)
//   G/Trinn_i/Mengde                 profile-sequence series (TypeFunk 23)
//                                    or change-point series (AkkType 1)
// A series group holds the compound "Tidsserie" {NSteg, TypeFunk, TimeStep,
// AkkType} and the datasets "Steg" (I4, change points only) and "Val" (R8).
// Everything is written through the result-file interface with switch 1.
#pragma once

#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Name of the export file in the working folder.
inline constexpr std::string_view kDatafil = "Datafil.h5";

// Ukeprofil: the week cut into steps wherever the load period changes.
struct Ukeprofil {
  std::int32_t NSteg = 0;
  std::array<std::int32_t, 168> Steg{};  // hours of step r at Steg[r - 1]
  std::array<std::int32_t, 168> PENM{};  // load period of step r at PENM[r - 1]
  bool LikLengde = true;                 // every step has the same length
};

// Eksportarbeid: the work arrays of the export (steps and values of one
// series, W x 168 each), owned by the caller and reused between series.
struct Eksportarbeid {
  PArray<std::int32_t, 1> Steg;
  PArray<double, 1> Verdi;
  // Sizes both arrays to `points` entries (at least 1) and clears them.
  void klargjor(std::int64_t points);
  // Clears both arrays.
  void nullstill();
};

// The price-step functions of an area, as plain views the caller fills.
// Tables are (row 1..R, load-period column 1..C, block 1..nBlokker), row
// fastest; block b covers the weeks up to Sluttuke[b - 1].
struct Prisfunksjonsdata {
  std::int32_t R = 0;
  std::int32_t C = 0;
  std::span<const std::int32_t> Sluttuke;   // E(1..nBlokker)
  std::span<const std::int32_t> Nokkel;     // step number of each cell
  std::span<const float> Pris;              // price of each cell
  std::span<const float> Mengde;            // quantity of each cell
  std::span<const std::string> Navn;        // name of step i (at most 70 characters used)
  std::span<const std::int32_t> Typekode;   // type code of step i
  std::span<const std::int32_t> Posisjon;   // A(1..NTRINN): step number at position k
  std::span<const std::int32_t> FormelPosisjon;  // B(1..NF): position of formula entry j
  std::span<const std::int32_t> Brekke;     // "B-rekke" of entry j
  std::span<const float> Akoeff;            // "A-koeff" of entry j
  std::span<const float> Bkoeff;            // "B-koeff" of entry j
  std::span<const float> Ckoeff;            // "C-koeff" of entry j
  std::int32_t Hovedrekke = 0;              // main series number of every formula
};

// The week profile of an hour map (168 load-period numbers, hour h at
// map[h - 1], day after day): a new step at hour 1 and wherever the period
// changes (across days too). LikLengde is true for fewer than 2 steps or
// when every step has the hours of the first. A shorter map counts its
// missing hours as period 0.
Ukeprofil LagUkeprofil(std::span<const std::int32_t> map);

// Change points of key `key` hour by hour over W weeks (one week at least):
// the first point is (1, value of the key in column map[0] of block 1, or 0
// when the key is not there); then for every hour h (counted from 1) whose
// column differs from the hour before in the same week (the first hour of a
// week always), the key's first row in that column of the current block
// gives a value, and a point (h, value) is added when the value differs
// from the last point's. With `divide` a value is divided by t(column).
// The block moves on after week w when w + 1 is above its end week (the last
// block stays current). m = the number of points. Returns 0, or 1 (m = 0)
// when a table, `t` or an output is too short (steps and values must hold
// 168 x max(W, 1) points), the map names a column outside 1..C, or `divide`
// meets a column of no hours.
[[nodiscard]] int KomprimerNokkelserie(std::int32_t W, std::int32_t C, std::span<const std::int32_t> t,
                                       std::int32_t key, std::int32_t R, std::span<const std::int32_t> E,
                                       std::span<const std::int32_t> nokler, std::span<const float> verdier,
                                       std::span<const std::int32_t> map, bool divide, std::int32_t& m,
                                       std::span<std::int32_t> steps, std::span<double> values);

// For week w = 1..W and profile step r = 1..NSteg: x(PENM(r), w) widened
// to double, divided by t(PENM(r)) with `divide`, appended to `values`; m =
// W x NSteg. x holds L rows per week. Returns 0, or 1 (m = 0) when x, t or
// values is too short, a PENM lies outside 1..L, or `divide` meets a period
// of no hours.
[[nodiscard]] int HentProfilverdier(std::int32_t W, std::int32_t L, std::span<const std::int32_t> t,
                                    const Ukeprofil& profil, std::span<const float> x, bool divide,
                                    std::int32_t& m, std::span<double> values);

// Writes the series group at `path` of `file`: "Tidsserie" {NSteg = m,
// TypeFunk, TimeStep, AkkType}, "Steg" (I4, m; only when `steps` is given,
// the change-point form) and "Val" (R8, m). Returns 0, or 1 after printing
// " Error : " file path "Tidsserie" when the result-file writer reports an
// error (the first failing step ends the write), or when m exceeds an array.
[[nodiscard]] int SkrivEndringsserie(std::string_view file, std::string_view path, std::int32_t m,
                                     std::span<const std::int32_t> steps, std::span<const double> values,
                                     std::int32_t TypeFunk, std::int32_t TimeStep, std::int32_t AkkType);

// The profile-sequence form: SkrivEndringsserie without "Steg".
[[nodiscard]] inline int SkrivProfilserie(std::string_view file, std::string_view path, std::int32_t m,
                                          std::span<const double> values, std::int32_t TypeFunk,
                                          std::int32_t TimeStep, std::int32_t AkkType) {
  return SkrivEndringsserie(file, path, m, {}, values, TypeFunk, TimeStep, AkkType);
}

// "Info"/"NVerk" and "Info"/"NTRINNSUM" into Datafil.h5 as integers. The
// outcome stays with the result-file writer (resfile_error).
void SkrivDatafilInfo(std::int32_t NVerk, std::int32_t NTRINNSUM);

// The group name G of a caller's text: at most 100 characters, upper-cased,
// trailing blanks removed.
std::string datafil_group(std::string_view text);

// Writes the price-step functions of an area below G (see the file comment)
// for NTRINN steps over W weeks; `t` holds the hours of each load period
// and `map` the area's 168-hour map. A step of type 6 or 7 takes the first
// formula entry j with B(j) = k for the first position k with A(k) = i that
// has one. Returns 0; 1 when the data's arrays are shorter than R, C,
// NTRINN and the blocks need, when a step of type 6 or 7 has no reachable
// formula entry, or at the first series the writer fails (" error: " file
// path "PrisRekke" is printed for a formula series); what was written stays.
[[nodiscard]] int EksporterPrisfunksjoner(std::int32_t NTRINN, std::int32_t W, std::string_view gruppe,
                                          std::span<const std::int32_t> t, const Prisfunksjonsdata& data,
                                          std::span<const std::int32_t> map, Eksportarbeid& arbeid);

}  // namespace vardolin
