// Dataset entries and the hyperslab request of the HDF5 writing layer.
//
// Before an array is written the writers ask for the dataset's entry: the
// record that names the dataset, knows its location, whether it exists on
// file with which extents, and which part of it the current write covers.
// The hyperslab request describes the part of a dataset that the next
// hyperslab write fills; h5w_set_slab records it just before such a write.
//
// Extents, counts and starts are given first dimension first (the first
// dimension varies fastest); dataspaces are made with these lists reversed.
#pragma once

#include "h5/read/h5_registry.hpp"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace vardolin {

// One dimension of a hyperslab request: the whole dataset's extent, the
// number of elements written and the 1-based first element.
struct H5wSlabDim {
  int extent = 0;
  int count = 0;
  int start = 1;
};

// Resolves the dataset entry of <file, group, name>. Whole-array mode
// (`whole` true): a registered entry is returned as it is; a new one is
// registered and, when the dataset exists on file, takes its rank and
// extents (same rank) or has the old dataset removed (another rank).
// Hyperslab mode: `rank` becomes the request's number of dimensions, the
// request is checked (a slab that does not fit, or that starts before the
// first element or has a negative count: the slab report, the four
// " Error in: " lines, `error` 1, h5w_hdferr 100, and null: nothing is made
// for a refused write), and the entry takes the
// request's counts and starts (and, when new, its extents; a dataset already
// on file with exactly those extents is used as it is). `count` receives the
// slab's element count. Null when the file could not be registered or the
// group path could not be resolved (the failure is in h5w_hdferr).
std::shared_ptr<h5_dataset_entry> h5w_open_dataset(std::string_view file, std::string_view group,
                                                   std::string_view name, int& rank, bool whole,
                                                   std::int64_t& count, int& error);

// The registry part of the whole-array mode alone (no offsets, no flag).
std::shared_ptr<h5_dataset_entry> h5w_open_dataset_rank(std::string_view file, std::string_view group, int rank,
                                                        std::string_view name);

// The registry part of the hyperslab mode with the caller's extents and
// counts (`rank` of each) instead of the request; the file is not consulted.
std::shared_ptr<h5_dataset_entry> h5w_open_dataset_extents(std::string_view file, std::string_view group, int rank,
                                                           std::string_view name,
                                                           std::span<const std::int32_t> extents,
                                                           std::span<const std::int32_t> counts);

// Fills a new entry: name, file and location id, rank, zero extents, counts
// and offsets of `rank` elements.
void h5w_init_slab(h5_dataset_entry& entry, std::string_view name, hid_t file_id, int rank);

// Records the hyperslab of the next write. Absent dimensions (nullopt) leave
// no gap: the given ones fill dimensions 1, 2, ... At most 10 are taken.
void h5w_set_slab(std::span<const std::optional<H5wSlabDim>> dims);
inline void h5w_set_slab(std::initializer_list<std::optional<H5wSlabDim>> dims) {
  h5w_set_slab(std::span<const std::optional<H5wSlabDim>>(dims.begin(), dims.size()));
}

// Raises `counter` and records one dimension there; the request's number of
// dimensions is not changed. A counter beyond 10 records nothing.
void h5w_add_slab_dim(int& counter, int extent, int count, int start);

// Extents, counts and starts of all 10 dimensions to 0 (the number of
// dimensions stays).
void h5w_clear_slab();

// Checks the request: `ndims` its number of dimensions, `error` 1 with the
// slab report and h5w_hdferr 100 at the first dimension where count plus
// start exceeds the extent, the start is before the first element or the
// count is negative.
void h5w_check_slab(int& ndims, int& error);

// Compares extent `dim` (1-based) of the entry with the new extent; a
// difference prints (before the first one, while `first_report` is true) the
// three heading lines, then the dimension line, and sets h5w_hdferr 100.
void h5w_check_extent(std::string_view file, const h5_dataset_entry& entry, bool& first_report, int dim,
                      std::int64_t new_extent);

}  // namespace vardolin
