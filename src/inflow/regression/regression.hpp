// The lag-1 regression of the inflow model, one season at a time:
//
//   Z(t) = Phi_k Z(t - 1) + e(t)   for every used step t of season k,
//
// Z(t) the NSER standardised inflows of time step t. A used step of season k
// is a step t > IP whose season mark is k. The observation rows are folded
// one by one into an upper-triangular factor by plane rotations, and the
// coefficients are the minimum-norm least-squares solution of that factor
// (singular values below 1e-6 times the largest count as zero). Diagnoses
// (disparate series norms, fewer steps than coefficients, rank deficiency)
// are console warnings; the fit never fails here.
//
// Standardised inflows are given as a T x NSER column-major block (T = NUKE
// * NY time steps; the (NUKE, NY, NSER) standardised array is such a block).
#pragma once

#include <cstdint>
#include <span>

#include "util/arrays/parray.hpp"

namespace vardolin {

// The least-squares work of one season k. z holds T * NSER values (column s
// = series s over all steps). Outputs (allocated by the caller, lower bounds
// 1): kovarians (NSER, NSER) = residuals' covariance E^T E / (M - 1) (zero
// when M < 2); residualer (T, NSER): rows 1..M are the residual vectors of
// the used steps in time order, later rows 0; Theta (NSER, NSER * IP), the
// negated lag coefficients; koeff_stavv (NSER, NSER * IP), the standard
// deviation of every coefficient (0 with the zero switch). With the zero
// switch (Nullsesong of the season non-zero) Theta = 0 and the residuals are
// the standardised inflows of the season's steps. Returns M, the number of
// residual rows.
std::int32_t arest(std::span<const double> z, std::int32_t T, std::int32_t NSER, std::int32_t IP,
                   PArray<double, 2>& kovarians, PArray<double, 2>& residualer, PArray<double, 2>& Theta,
                   PArray<double, 2>& koeff_stavv, std::int32_t nullsesong, const PArray<std::int32_t, 1>& ses_merke,
                   std::int32_t k);

// Fits season k: arest, then Phi_k = -Theta stored row by row in column k of
// Laggkoeffisienter (element (i - 1) * NSER + j holds Phi_k(i, j); at least
// NSER^2 rows, the rest untouched), the covariance in
// Residualkovarians(:, :, k) and the residual vectors in residualer (T,
// NSER). When the largest residual variance is below 1e-15 every element of
// residualer (all T rows, series by series) is replaced by (u - 0.5) * 1e-6,
// u a fresh single-precision uniform draw, with a console note. With a
// positive report unit the coefficients and the covariance are reported.
// Returns the number of residual rows M.
std::int32_t tilpass(std::int32_t NSER, const PArray<double, 3>& Standardtilsig, std::int32_t IP, std::int32_t NUKE,
                     std::int32_t NY, PArray<double, 3>& Residualkovarians, PArray<double, 2>& residualer,
                     PArray<double, 2>& Laggkoeffisienter, std::int32_t nullsesong,
                     const PArray<std::int32_t, 1>& ses_merke, std::int32_t k, int report_unit);

}  // namespace vardolin
