// The remaining writers of the market-data export file "Datafil.h5": the
// data set's price series, the summed-preference groups "SUMPRE", the wind
// power of a group copied from "Vindkraft.h5" (read through the HDF5 reading
// layer), and the firm-power objects with their temperature corrections and
// scenario values. Series groups are written as in price_functions.hpp.
//
// Layout added to Datafil.h5:
//   Info/NPrisrekker, Prisrekker/NPrisrekker
//   Prisrekker/Prisrekke_i/{Data, NTIMEN, HIST, UkeVerdi, UkeMiddel,
//                           PrisavsnMiddel, PUkeFakt, Tidsserie, PrisR}
//   SUMPRE/{Ukeprofil/..., NSteg, NGrupper, DELOMR_I_GRUPPE, MTRINNAKTIV}
//   SUMPRE/GRUPPE_g/{AntOmr, Delomr, Mengde_k, Pris_k}
//   G/{HarVind, NSim, Vindserie, Vindkr}, G"iSim_"s (daily or weekly wind)
//   NAME/Fastkraft (+ LTempKorr, TempKorr_j, LFTAVH, ScenFast_j, NAar)
// Layout of Vindkraft.h5, group G: "Data" (first element, low bit: the group
// has wind), "NDOGN" (days a week: 7 or 1), "NTIME" (values a day: 24 or 1),
// "Vindkraft" R4(values per week, weeks, simulations).
#pragma once

#include "market/export/price_functions.hpp"
#include "price/series/price_series.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Name of the wind file in the working folder.
inline constexpr std::string_view kVindkraftfil = "Vindkraft.h5";

// Writes the two counts and every price series (see the file comment); the
// arrays a series does not hold are left out. Keeps no status: write errors
// stay with the result-file writer (resfile_error).
void EksporterPrisrekker(std::span<const PrisRekke> serier);

// Writes the SUMPRE head: the week profile, NSteg = NV = profil.NSteg x W,
// NGrupper = NG, DELOMR_I_GRUPPE = D(1..L), and per group g AntOmr(g) and
// Delomr = DG(1..AntOmr(g), g) (DG has L rows). Returns 0, or 1 (nothing
// written, NV = 0) when D, AntOmr or DG is too short or AntOmr(g) lies
// outside 0..L.
[[nodiscard]] int EksporterSumpreGrupper(const Ukeprofil& profil, std::int32_t W, std::int32_t NG, std::int32_t L,
                                         std::span<const std::int32_t> D, std::span<const std::int32_t> AntOmr,
                                         std::span<const std::int32_t> DG, std::int32_t& NV);

// Writes, into an existing Datafil.h5, the quantity and price series of
// steps 1..MTRINN of every group from V(NV, M, 2, NG) (profile-sequence
// series, TypeFunk 22 when `typefunk22`, else 23), then SUMPRE/MTRINNAKTIV,
// and closes the file when `lukk`. A failed series does not stop the others.
// Returns 0; 1 when the file does not exist (" filen : Datafil.h5 finnes
// ikke" is printed, nothing written), when V is too short or MTRINN lies
// outside 0..M (nothing written), or when any series failed.
[[nodiscard]] int EksporterSumpreSerier(bool typefunk22, std::int32_t NG, std::int32_t M, std::int32_t MTRINN,
                                        std::int32_t NV, std::span<const double> V, bool lukk,
                                        Eksportarbeid& arbeid);

// The first element of the integer dataset <file, group, name>, read
// through the HDF5 reading layer; 0 when it cannot be read or is empty.
std::int32_t LesHeltallH5(std::string_view file, std::string_view group, std::string_view name);

// Copies the wind power of group `gruppe` (upper-cased, trailing blanks
// removed) from Vindkraft.h5 into Datafil.h5. A missing Vindkraft.h5: nothing
// is written, 0. A group whose "Data" flag is false (or missing): HarVind = 0
// alone, 0. Otherwise HarVind = 1 and SkrivVindserier. Returns 0, or 1 when
// "Vindkraft" cannot be read or a series write fails.
[[nodiscard]] int EksporterVindkraft(std::string_view gruppe, Eksportarbeid& arbeid);

// Writes G/NSim, then by the data's form: hourly (NTIME 24, NDOGN 7) the
// compound G/Vindserie and G/Vindkr (R8, Nd x Nw x NSim); daily (1, 7) or
// weekly (1, 1) per simulation s a change-point series at G"iSim_"s of the
// values held 24 or 168 hours each (exact comparison); any other form
// nothing more. Returns 0, or 1 when `data` is shorter than Nd x Nw x NSim
// or at the first series that fails.
[[nodiscard]] int SkrivVindserier(std::string_view file, std::string_view G, std::int32_t NTIME, std::int32_t NDOGN,
                                  std::int32_t Nd, std::int32_t Nw, std::int32_t NSim, std::span<const double> data,
                                  Eksportarbeid& arbeid);

// Fastkraftgrunnlag: what the firm-power export needs of the data set.
struct Fastkraftgrunnlag {
  std::span<const std::int32_t> Timekart;  // load period of each of the 168 hours
  std::span<const std::int32_t> Timer;     // hours of each load period
  std::int32_t W = 0;                      // weeks
  std::int32_t L = 0;                      // rows (load periods) per week
  std::int32_t NAar = 0;                   // years
};

// Fastkraftobjekt: one firm-power object.
struct Fastkraftobjekt {
  std::string Navn;                   // 20 characters used
  std::span<const float> Verdi;       // x(L, W)
  bool HarTempKorr = false;
  std::span<const float> TempKorr;    // (L, W, NAar)
  bool HarScenario = false;
  std::span<const float> Scenario;    // (W, NAar), one value per week
};

// Writes every object below NAME/Fastkraft (NAME upper-cased, trailing
// blanks removed): its values per profile step and hour (TypeFunk 23),
// LTempKorr with TempKorr_j, LFTAVH with ScenFast_j (the distinct
// successive weekly scenario values of year j, with as many zero steps;
// written when the switch is set and some value of weeks 1..W, years
// 1..NAar is not 0, a NaN counting as not 0), and NAar when either logical
// is 1. Returns 0, or 1 when an object's arrays are too short for L, W and
// NAar, or at the first failed series.
[[nodiscard]] int EksporterFastkraft(const Fastkraftgrunnlag& grunnlag, std::span<const Fastkraftobjekt> objekter,
                                     Eksportarbeid& arbeid);

// For every j = 1..n with keys(j) = key, row d + j of `table` (leading
// dimension b, column c at (c - 1) b) receives x(1..m) widened to double,
// divided by t(key) when `divide`. Returns 0, or 1 (nothing changed) when an
// array is too short, a row passes b, or the division meets no hours.
[[nodiscard]] int FyllNokkelrad(std::int32_t n, std::span<const std::int32_t> keys, std::span<const std::int32_t> t,
                                std::int32_t key, std::int32_t d, std::int32_t b, bool divide,
                                std::span<const float> x, std::int32_t m, std::span<double> table);

}  // namespace vardolin
