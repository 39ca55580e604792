// The SDDP parameter set-up of a run and the calibration copy.
//
// LesSDDPParametre derives the cost bound X (the largest price the run's
// data hold, plus 10) from which the parameter reader takes the standard
// value of CTANK, reads "vardolin.CPAR" through LesStyredata, and turns two
// parameters into per-run data: the reservoir-breach penalty of every module
// (STR_MAGBR) and the window of weeks the load periods treat sequentially
// (JSEKV_STARTUKE, JSEKV_SLUTTUKE). The price tables, market records and
// water-value records it reads belong to libraries above this one; their
// callers hand them in through the view records below.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vardolin {

// The run's price series (PrisRekke): single-precision prices laid out
// column-major as (load period, week, further axes), weeks counted from 1.
struct PrisRekkeVisning {
  std::int32_t perioder = 0;  // first extent
  std::int32_t uker = 0;      // second extent
  std::span<const float> verdier;  // perioder x uker x the further axes
};

// The market data record of the run: its second and third 32-bit fields
// (the extents of its price table), its fourth (a count: only when it is
// positive does the price series count towards the bound) and the price
// table (column-major, n1 x n2).
struct Markedsdatavisning {
  std::int32_t n1 = 0;      // second field
  std::int32_t n2 = 0;      // third field
  std::int32_t antall = 0;  // fourth field
  std::span<const float> priser;
};

// One water-value record: its count of columns and the first row of its
// table (at least that many values).
struct Vannverdivisning {
  std::int32_t kolonner = 0;
  std::span<const double> forste_rad;
};

// The market step record as the calibration copy touches it: counts P, Q
// and R (its second, third and fourth fields), the value table (column-major,
// first extent `verdi_rader`, then Q and P) and the index table (R, Q, P).
struct Markedstrinnvisning {
  std::int32_t P = 0;
  std::int32_t Q = 0;
  std::int32_t R = 0;
  std::int32_t verdi_rader = 0;
  std::span<float> verdier;
  std::span<const std::int32_t> indeks;
};

// X := 0; with the market data's count positive, the largest price of the
// price series over weeks forste_uke..siste_uke (within 1..uker) and every
// period and further axis; the largest entry of the market data's price
// table; the largest of each water-value record's first row over its
// columns (narrowed to single precision); X + 10, all in single precision.
// Then LesStyredata(X, ...) with `rapport` as its master switch; every one
// of the NMOD penalties := STR_MAGBR, and 0.005 added to each below 1e-6;
// window := (max(JSEKV_STARTUKE, forste_uke), min(JSEKV_SLUTTUKE,
// siste_uke)) when JSEKV_SLUTTUKE >= JSEKV_STARTUKE, else (0, 0) (a window
// outside the run keeps its first element above its second). Never fails
// (LesStyredata falls back on standard values); `straff` must hold NMOD
// values, tables shorter than their extents are read only as far as they go.
void LesSDDPParametre(std::int32_t NMOD, std::int32_t forste_uke, std::int32_t siste_uke,
                      std::span<const Vannverdivisning> vannverdier, const Markedsdatavisning& marked,
                      const PrisRekkeVisning& prisrekke, std::span<float> straff, std::array<std::int32_t, 2>& vindu,
                      bool rapport);

// With R >= 1: for i = 1..P, j = 1..Q, k = 1..R, value(index(k, j, i), j, i)
// := S(k, j, i), S being (R, Q, P) contiguous. An index outside
// 1..verdi_rader, or tables shorter than their shapes, is skipped rather
// than written out of bounds. With R < 1 nothing changes. Never fails.
void KalibreringsKopi(Markedstrinnvisning& trinn, std::span<const float> S);

}  // namespace vardolin
