// Item getters of result files (ENMRES.h5, or BRUVRES.h5 of the same
// layout): one item of a file handed to the caller as a value, a copy, a
// list of logicals or a whole array.
//
// Typed getters (enmres_get_*): the caller names group path, dataset or
// compound table and column; three templates on element kind and rank do
// the work (a copy of the first values, the first value, the whole item),
// over the module's guarded reads (results/readback/enmres_guarded_read.hpp:
// the file is released from the writing layer first, the read-open flag
// set, the status left in the module status).
//
// Named getters (enmres_read_* below): fixed items of result_description.
//
// Failure: every getter returns its status (also the module status): 0; 1
// file or group missing; 3 fewer values stored than asked for, or an output
// too small (one line naming the item); a negative value an HDF5 failure;
// 600 for the array-valued named getters when the result-file interface
// reports an error after the read. On failure the output is left as it
// was. Logicals are 4-byte integers: a stored value other than 0 gives
// true (-1), 0 false (0).
#pragma once

#include "results/readback/enmres_guarded_read.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace vardolin {

// Module status of an array-valued named getter whose read left a
// result-file error.
inline constexpr int kEnmresGetterError = 600;

// Element kind tag: 4-byte logicals read from stored integers.
struct EnmresLogical {};

// What a kind is stored as, and what the caller receives.
template <class E>
struct enmres_kind {
  using stored = E;
};
template <>
struct enmres_kind<EnmresLogical> {
  using stored = std::int32_t;
};
template <class E>
using enmres_stored_t = typename enmres_kind<E>::stored;

// The first `count` values (storage order) of a dataset of rank R, or
// (R = 0) of a compound column, into out[0..count-1], converted to
// logicals for EnmresLogical. `count` < 1 reads the item and copies
// nothing.
template <class E, int R>
[[nodiscard]] int enmres_get_copy(std::string_view file, std::string_view group, std::string_view name,
                                  std::string_view column, std::span<enmres_stored_t<E>> out, std::int64_t count);

// The whole dataset of rank R (R = 0: every row of a compound column) into
// the caller's array, which is replaced only on success.
template <class E, int R>
[[nodiscard]] int enmres_get_whole(std::string_view file, std::string_view group, std::string_view name,
                                   std::string_view column, PArray<enmres_stored_t<E>, (R == 0 ? 1 : R)>& out);

// Every value of a rank-1 integer dataset as logicals into out (which must
// hold them all).
[[nodiscard]] int enmres_get_logical_all(std::string_view file, std::string_view group, std::string_view name,
                                         std::span<std::int32_t> out);

// ---- the typed getters ------------------------------------------------------

// Compound columns: n rows, one row, every row.
inline int enmres_get_column_real_n(std::string_view f, std::string_view g, std::string_view t, std::string_view c,
                                    std::int32_t n, std::span<float> out) {
  return enmres_get_copy<float, 0>(f, g, t, c, out, n);
}
inline int enmres_get_column_real(std::string_view f, std::string_view g, std::string_view t, std::string_view c,
                                  float& out) {
  return enmres_get_copy<float, 0>(f, g, t, c, std::span<float>(&out, 1), 1);
}
inline int enmres_get_column_int_n(std::string_view f, std::string_view g, std::string_view t, std::string_view c,
                                   std::int32_t n, std::span<std::int32_t> out) {
  return enmres_get_copy<std::int32_t, 0>(f, g, t, c, out, n);
}
inline int enmres_get_column_int_all(std::string_view f, std::string_view g, std::string_view t,
                                     std::string_view c, PArray<std::int32_t, 1>& out) {
  return enmres_get_whole<std::int32_t, 0>(f, g, t, c, out);
}
inline int enmres_get_column_int(std::string_view f, std::string_view g, std::string_view t, std::string_view c,
                                 std::int32_t& out) {
  return enmres_get_copy<std::int32_t, 0>(f, g, t, c, std::span<std::int32_t>(&out, 1), 1);
}
inline int enmres_get_column_logical_n(std::string_view f, std::string_view g, std::string_view t,
                                       std::string_view c, std::int32_t n, std::span<std::int32_t> out) {
  return enmres_get_copy<EnmresLogical, 0>(f, g, t, c, out, n);
}
inline int enmres_get_column_logical(std::string_view f, std::string_view g, std::string_view t, std::string_view c,
                                     std::int32_t& out) {
  return enmres_get_copy<EnmresLogical, 0>(f, g, t, c, std::span<std::int32_t>(&out, 1), 1);
}

// Real datasets: the first n (n x m, n x m x p) values, the whole dataset,
// element 1.
inline int enmres_get_real_1d(std::string_view f, std::string_view g, std::string_view d, std::int32_t n,
                              std::span<float> out) {
  return enmres_get_copy<float, 1>(f, g, d, {}, out, n);
}
inline int enmres_get_real_2d(std::string_view f, std::string_view g, std::string_view d, std::int32_t n,
                              std::int32_t m, std::span<float> out) {
  return enmres_get_copy<float, 2>(f, g, d, {}, out, std::int64_t{n} * m);
}
inline int enmres_get_real_3d(std::string_view f, std::string_view g, std::string_view d, std::int32_t n,
                              std::int32_t m, std::int32_t p, std::span<float> out) {
  return enmres_get_copy<float, 3>(f, g, d, {}, out, std::int64_t{n} * m * p);
}
inline int enmres_get_real_1d_all(std::string_view f, std::string_view g, std::string_view d, PArray<float, 1>& out) {
  return enmres_get_whole<float, 1>(f, g, d, {}, out);
}
inline int enmres_get_real_2d_all(std::string_view f, std::string_view g, std::string_view d, PArray<float, 2>& out) {
  return enmres_get_whole<float, 2>(f, g, d, {}, out);
}
inline int enmres_get_real_3d_all(std::string_view f, std::string_view g, std::string_view d, PArray<float, 3>& out) {
  return enmres_get_whole<float, 3>(f, g, d, {}, out);
}
inline int enmres_get_real(std::string_view f, std::string_view g, std::string_view d, float& out) {
  return enmres_get_copy<float, 1>(f, g, d, {}, std::span<float>(&out, 1), 1);
}

// Integer datasets, the same forms.
inline int enmres_get_int_1d(std::string_view f, std::string_view g, std::string_view d, std::int32_t n,
                             std::span<std::int32_t> out) {
  return enmres_get_copy<std::int32_t, 1>(f, g, d, {}, out, n);
}
inline int enmres_get_int_2d(std::string_view f, std::string_view g, std::string_view d, std::int32_t n,
                             std::int32_t m, std::span<std::int32_t> out) {
  return enmres_get_copy<std::int32_t, 2>(f, g, d, {}, out, std::int64_t{n} * m);
}
inline int enmres_get_int_3d(std::string_view f, std::string_view g, std::string_view d, std::int32_t n,
                             std::int32_t m, std::int32_t p, std::span<std::int32_t> out) {
  return enmres_get_copy<std::int32_t, 3>(f, g, d, {}, out, std::int64_t{n} * m * p);
}
inline int enmres_get_int_1d_all(std::string_view f, std::string_view g, std::string_view d,
                                 PArray<std::int32_t, 1>& out) {
  return enmres_get_whole<std::int32_t, 1>(f, g, d, {}, out);
}
inline int enmres_get_int_2d_all(std::string_view f, std::string_view g, std::string_view d,
                                 PArray<std::int32_t, 2>& out) {
  return enmres_get_whole<std::int32_t, 2>(f, g, d, {}, out);
}
inline int enmres_get_int_3d_all(std::string_view f, std::string_view g, std::string_view d,
                                 PArray<std::int32_t, 3>& out) {
  return enmres_get_whole<std::int32_t, 3>(f, g, d, {}, out);
}
inline int enmres_get_int(std::string_view f, std::string_view g, std::string_view d, std::int32_t& out) {
  return enmres_get_copy<std::int32_t, 1>(f, g, d, {}, std::span<std::int32_t>(&out, 1), 1);
}

// Integer datasets as logicals: every element (n is not used; `out` must
// hold them all), element 1.
inline int enmres_get_logical_1d(std::string_view f, std::string_view g, std::string_view d, std::int32_t /*n*/,
                                 std::span<std::int32_t> out) {
  return enmres_get_logical_all(f, g, d, out);
}
inline int enmres_get_logical(std::string_view f, std::string_view g, std::string_view d, std::int32_t& out) {
  return enmres_get_copy<EnmresLogical, 1>(f, g, d, {}, std::span<std::int32_t>(&out, 1), 1);
}

// ---- the named getters of result_description --------------------------------

// Element 1 of result_description/time_resolution NPENM_U, NPENM_A, NPENM.
[[nodiscard]] int enmres_read_npenm_u(std::string_view file, std::int32_t& value);
[[nodiscard]] int enmres_read_npenm_a(std::string_view file, std::int32_t& value);
[[nodiscard]] int enmres_read_npenm(std::string_view file, std::int32_t& value);

// Whole arrays (empty on failure, the module status then non-zero; 600 when
// the result-file interface reports an error after the read): NTIMEN_U and
// NTIMEN of result_description/PRISAVSNITT.DATA, column OrgAvsnitt of
// result_description/time_resolution/Sekv, and result_description/
// start_cost/startk_enhet (empty, status 0, when the file has no
// start_cost group). Each call returns an array of its own.
[[nodiscard]] PArray<std::int32_t, 1> enmres_read_ntimen_u(std::string_view file);
[[nodiscard]] PArray<std::int32_t, 1> enmres_read_ntimen(std::string_view file);
[[nodiscard]] PArray<std::int32_t, 1> enmres_read_org_avsnitt(std::string_view file);
[[nodiscard]] PArray<std::int32_t, 3> enmres_read_startk_enhet(std::string_view file);

// Row 1 of NPREF_M_START of result_description/start_cost/SimData, or 0
// (status 0) when the file has no result_description/start_cost.
[[nodiscard]] int enmres_read_npref_m_start(std::string_view file, std::int32_t& value);

// Row 1 of JSlutt_startk of result_description/start_cost/SimData, or of
// JSLUTT of result_description/SimData when there is no start_cost group.
[[nodiscard]] int enmres_read_jslutt_startk(std::string_view file, std::int32_t& value);

// Row 1 of result_description/SimData NVERK, NSIMSCEN, NUKE, JSLUTT, JSTART.
[[nodiscard]] int enmres_read_nverk(std::string_view file, std::int32_t& value);
[[nodiscard]] int enmres_read_nsimscen(std::string_view file, std::int32_t& value);
[[nodiscard]] int enmres_read_nuke(std::string_view file, std::int32_t& value);
[[nodiscard]] int enmres_read_jslutt(std::string_view file, std::int32_t& value);
[[nodiscard]] int enmres_read_jstart(std::string_view file, std::int32_t& value);

// The first n rows of the real column `column` of result_description/
// DataPrVERK into out.
[[nodiscard]] int enmres_read_data_pr_verk(std::string_view file, std::int32_t n, std::string_view column,
                                           std::span<float> out);

}  // namespace vardolin
