// The typed and named item getters of result files.
#include "results/getters/item_getters.hpp"

#include "h5/read/h5_read_file.hpp"
#include "h5/resfile/resfile.hpp"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace vardolin {

namespace {

// Serves single items of a result file through two templates, one copying the first values of an
// item and one fetching it whole, both handing the read itself to the guarded readers. Element
// kind and rank are template arguments, with rank 0 standing for a compound column. Named getters
// fix path and item for these calls, and those that depend on the start-cost group test for it
// first. Array-valued ones pass their outcome through array_result, which turns a failure into an
// empty array.
constexpr std::string_view kDescription = "result_description";
constexpr std::string_view kTimeResolution = "result_description/time_resolution";
constexpr std::string_view kPrisavsnitt = "result_description/PRISAVSNITT.DATA";
constexpr std::string_view kStartCost = "result_description/start_cost";

std::int32_t to_logical(std::int32_t stored) { return stored != 0 ? -1 : 0; }

// The array of an array-valued named getter: the item on success, else an
// empty array (600 when the result-file interface reports an error).
template <int R>
PArray<std::int32_t, R> array_result(int status, PArray<std::int32_t, R>& item) {
  // The interface is asked only after a read that returned 0, so the read's own failure code is
  // never replaced by 600.
  if (status == 0 && resfile_error()) status = enmres_read_result(kEnmresGetterError);
  if (status != 0) return {};
  return std::move(item);
}

// The existence test does not go through a guarded read, so the prologue is run here, and it must
// stay ahead of the test because the writing layer may still hold the file.
bool has_start_cost(std::string_view file) {
  enmres_read_prologue(file);
  return h5r_object_exists(file, kStartCost);
}

}  // namespace

// For plain kinds the guarded read writes straight into `out`; logicals need a second step because
// stored integers have to be converted. `column` matters only for R = 0, and `name` is then the
// table holding it.
template <class E, int R>
int enmres_get_copy(std::string_view file, std::string_view group, std::string_view name, std::string_view column,
                    std::span<enmres_stored_t<E>> out, std::int64_t count) {
  using S = enmres_stored_t<E>;
  const auto read = [&](std::span<S> to, std::int64_t n) {
    if constexpr (R == 0) {
      return enmres_read_column_n<S>(file, group, name, column, to, n);
    } else {
      return enmres_read_dataset_n<S, R>(file, group, name, to, n);
    }
  };
  if constexpr (std::is_same_v<E, S>) {
    return read(out, count);
  } else {
    // Read into a scratch list first, so that a failure leaves the output alone.
    std::vector<S> scratch(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
    // The count is passed on as it came, even below 1, so a failing read still gives its status
    // when nothing is to be copied.
    const int status = read(scratch, count);
    if (status != 0 || count < 1) return status;
    // Tested after the read, so a missing file or group is reported as such and not as an output
    // too small. For a compound table the column is the item to name.
    if (static_cast<std::int64_t>(out.size()) < count)
      return enmres_read_short(file, group, R == 0 ? column : name, count, static_cast<std::int64_t>(out.size()));
    // Only the first `count` elements are written: stored 0, 1, 5 become 0, -1, -1, and the rest
    // of a longer `out` keeps its values.
    std::transform(scratch.begin(), scratch.end(), out.begin(), to_logical);
    return 0;
  }
}

// A column arrives as one element per row, hence rank 1 for `out` when R = 0.
template <class E, int R>
int enmres_get_whole(std::string_view file, std::string_view group, std::string_view name, std::string_view column,
                     PArray<enmres_stored_t<E>, (R == 0 ? 1 : R)>& out) {
  if constexpr (R == 0) {
    return enmres_read_column<enmres_stored_t<E>>(file, group, name, column, out);
  } else {
    return enmres_read_dataset<enmres_stored_t<E>, R>(file, group, name, out);
  }
}

// The length comes from the file and not from the caller, so the item is read whole before the
// size of `out` can be judged. Five stored values and room for four give a failure with nothing
// written.
int enmres_get_logical_all(std::string_view file, std::string_view group, std::string_view name,
                           std::span<std::int32_t> out) {
  PArray<std::int32_t, 1> scratch;
  const int status = enmres_read_dataset<std::int32_t, 1>(file, group, name, scratch);
  if (status != 0) return status;
  if (static_cast<std::int64_t>(out.size()) < scratch.size())
    return enmres_read_short(file, group, name, scratch.size(), static_cast<std::int64_t>(out.size()));
  std::transform(scratch.begin(), scratch.end(), out.begin(), to_logical);
  return 0;
}

// The members the typed getters use.
template int enmres_get_copy<float, 0>(std::string_view, std::string_view, std::string_view, std::string_view,
                                       std::span<float>, std::int64_t);
template int enmres_get_copy<std::int32_t, 0>(std::string_view, std::string_view, std::string_view,
                                              std::string_view, std::span<std::int32_t>, std::int64_t);
template int enmres_get_copy<EnmresLogical, 0>(std::string_view, std::string_view, std::string_view,
                                               std::string_view, std::span<std::int32_t>, std::int64_t);
template int enmres_get_copy<float, 1>(std::string_view, std::string_view, std::string_view, std::string_view,
                                       std::span<float>, std::int64_t);
template int enmres_get_copy<float, 2>(std::string_view, std::string_view, std::string_view, std::string_view,
                                       std::span<float>, std::int64_t);
template int enmres_get_copy<float, 3>(std::string_view, std::string_view, std::string_view, std::string_view,
                                       std::span<float>, std::int64_t);
template int enmres_get_copy<std::int32_t, 1>(std::string_view, std::string_view, std::string_view,
                                              std::string_view, std::span<std::int32_t>, std::int64_t);
template int enmres_get_copy<std::int32_t, 2>(std::string_view, std::string_view, std::string_view,
                                              std::string_view, std::span<std::int32_t>, std::int64_t);
template int enmres_get_copy<std::int32_t, 3>(std::string_view, std::string_view, std::string_view,
                                              std::string_view, std::span<std::int32_t>, std::int64_t);
template int enmres_get_copy<EnmresLogical, 1>(std::string_view, std::string_view, std::string_view,
                                               std::string_view, std::span<std::int32_t>, std::int64_t);
// Only combinations listed here link, since the template bodies are in this .cpp; a getter for a
// whole float column, say, would need its own line.
template int enmres_get_whole<std::int32_t, 0>(std::string_view, std::string_view, std::string_view,
                                               std::string_view, PArray<std::int32_t, 1>&);
template int enmres_get_whole<float, 1>(std::string_view, std::string_view, std::string_view, std::string_view,
                                        PArray<float, 1>&);
template int enmres_get_whole<float, 2>(std::string_view, std::string_view, std::string_view, std::string_view,
                                        PArray<float, 2>&);
template int enmres_get_whole<float, 3>(std::string_view, std::string_view, std::string_view, std::string_view,
                                        PArray<float, 3>&);
template int enmres_get_whole<std::int32_t, 1>(std::string_view, std::string_view, std::string_view,
                                               std::string_view, PArray<std::int32_t, 1>&);
template int enmres_get_whole<std::int32_t, 2>(std::string_view, std::string_view, std::string_view,
                                               std::string_view, PArray<std::int32_t, 2>&);
template int enmres_get_whole<std::int32_t, 3>(std::string_view, std::string_view, std::string_view,
                                               std::string_view, PArray<std::int32_t, 3>&);

int enmres_read_npenm_u(std::string_view file, std::int32_t& value) {
  return enmres_get_int(file, kTimeResolution, "NPENM_U", value);
}
int enmres_read_npenm_a(std::string_view file, std::int32_t& value) {
  return enmres_get_int(file, kTimeResolution, "NPENM_A", value);
}
int enmres_read_npenm(std::string_view file, std::int32_t& value) {
  return enmres_get_int(file, kTimeResolution, "NPENM", value);
}

// `item` is bound by reference in both calls, so the read has filled it before the body of
// array_result runs, whatever order the arguments are evaluated in.
PArray<std::int32_t, 1> enmres_read_ntimen_u(std::string_view file) {
  PArray<std::int32_t, 1> item;
  return array_result(enmres_get_int_1d_all(file, kPrisavsnitt, "NTIMEN_U", item), item);
}
PArray<std::int32_t, 1> enmres_read_ntimen(std::string_view file) {
  PArray<std::int32_t, 1> item;
  return array_result(enmres_get_int_1d_all(file, kPrisavsnitt, "NTIMEN", item), item);
}
PArray<std::int32_t, 1> enmres_read_org_avsnitt(std::string_view file) {
  PArray<std::int32_t, 1> item;
  return array_result(enmres_get_column_int_all(file, kTimeResolution, "Sekv", "OrgAvsnitt", item), item);
}
PArray<std::int32_t, 3> enmres_read_startk_enhet(std::string_view file) {
  PArray<std::int32_t, 3> item;
  // A file without the group makes no read: status 0 goes on with the untouched item, though
  // array_result still asks the interface for an error.
  const int status = has_start_cost(file) ? enmres_get_int_3d_all(file, kStartCost, "startk_enhet", item) : 0;
  return array_result(status, item);
}

int enmres_read_npref_m_start(std::string_view file, std::int32_t& value) {
  if (!has_start_cost(file)) {
    value = 0;
    return 0;
  }
  return enmres_get_column_int(file, kStartCost, "SimData", "NPREF_M_START", value);
}

// In a file without the group this gives the same number as enmres_read_jslutt, so no week up to
// JSLUTT lies after it.
int enmres_read_jslutt_startk(std::string_view file, std::int32_t& value) {
  if (has_start_cost(file)) return enmres_get_column_int(file, kStartCost, "SimData", "JSlutt_startk", value);
  return enmres_get_column_int(file, kDescription, "SimData", "JSLUTT", value);
}

// One row of the compound table is asked for, so a table without rows fails with 3 and leaves
// `value` alone.
int enmres_read_nverk(std::string_view file, std::int32_t& value) {
  return enmres_get_column_int(file, kDescription, "SimData", "NVERK", value);
}
int enmres_read_nsimscen(std::string_view file, std::int32_t& value) {
  return enmres_get_column_int(file, kDescription, "SimData", "NSIMSCEN", value);
}
int enmres_read_nuke(std::string_view file, std::int32_t& value) {
  return enmres_get_column_int(file, kDescription, "SimData", "NUKE", value);
}
int enmres_read_jslutt(std::string_view file, std::int32_t& value) {
  return enmres_get_column_int(file, kDescription, "SimData", "JSLUTT", value);
}
int enmres_read_jstart(std::string_view file, std::int32_t& value) {
  return enmres_get_column_int(file, kDescription, "SimData", "JSTART", value);
}

int enmres_read_data_pr_verk(std::string_view file, std::int32_t n, std::string_view column, std::span<float> out) {
  return enmres_get_column_real_n(file, kDescription, "DataPrVERK", column, n, out);
}

}  // namespace vardolin
