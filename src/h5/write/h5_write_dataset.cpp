// Dataset entries and the hyperslab request of the HDF5 writing layer.
#include "h5/write/h5_write_dataset.hpp"

#include "h5/read/h5_read_dataset.hpp"
#include "h5/write/h5_write_file.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "util/format/format.hpp"

#include <algorithm>
#include <string>

namespace vardolin {

namespace {

// A list-directed line whose first text already carries the record's blank.
template <class... T>
void print_list(const T&... items) {
  std::string line = list_line(items...);
  if (line.size() >= 2 && line[1] == ' ') line.erase(0, 1);
  h5w_print(line);
}

void print_slab_report(const H5wSlabRequest& request, int n, int failed) {
  h5w_print(" Error in slab: ");
  print_list(" Size     : ", n);
  print_list(" Dimension: ", failed);
  for (int j = 0; j < n && j < kH5wMaxRank; ++j) {
    std::string line;
    append_a(line, "   Array  : ", 12);
    append_i(line, request.extent[static_cast<std::size_t>(j)], 5);
    append_a(line, "    Slab  : ", 12);
    append_i(line, request.count[static_cast<std::size_t>(j)], 5);
    append_a(line, "  Offset  : ", 12);
    append_i(line, request.start[static_cast<std::size_t>(j)], 5);
    h5w_print(line);
  }
}

void print_refused_object(std::string_view file, std::string_view group, std::string_view name) {
  h5w_print(" Error in: ");
  h5w_print(" File    : " + std::string(file));
  h5w_print(" Location: " + std::string(group));
  h5w_print(" Object  : " + std::string(name));
}

// The first dimension (1-based) where count plus start exceeds the extent,
// or where the start lies before the first element or the count is
// negative (the box would be moved, not refused); 0 when the request fits.
int first_misfit(const H5wSlabRequest& request, int n) {
  for (int i = 0; i < n && i < kH5wMaxRank; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (request.start[k] < 0 || request.count[k] < 0) return i + 1;
    if (static_cast<std::int64_t>(request.count[k]) + request.start[k] > request.extent[k]) return i + 1;
  }
  return 0;
}

// The file entry (kept in `remembered` between calls) and, in `location`,
// the id of the group path; null when the file could not be registered or
// the path could not be resolved (nothing may go to the root instead).
std::shared_ptr<h5_file_entry> locate(std::shared_ptr<h5_file_entry>& remembered, std::string_view file,
                                      std::string_view group, hid_t& location) {
  auto f = h5w_remembered_file(remembered, file);
  if (!f) return nullptr;
  location = h5w_open_group_path(*f, group);
  if (location == 0) location = f->file_id;
  if (h5w_path_failed(*f, group, location)) return nullptr;
  return f;
}

std::shared_ptr<h5_dataset_entry> find_dataset(h5_file_entry& file, std::string_view name, hid_t location) {
  if (auto node = h5reg_find_in(file.datasets, name, kH5FindLocationId, location)) {
    if (*node != file.datasets.first()) return h5list_get<h5_dataset_entry>(*node);
  }
  return nullptr;
}

std::shared_ptr<h5_dataset_entry> new_dataset(h5_file_entry& file, std::string_view name, hid_t location,
                                              int rank) {
  ++file.dataset_count;
  auto entry = std::make_shared<h5_dataset_entry>();
  h5w_init_slab(*entry, name, file.file_id, rank);
  entry->location_id = location;
  h5list_insert(file.datasets, file.datasets.first(), entry);
  return entry;
}

// Rank and extents of the dataset on file; false (status in h5w_hdferr) when
// the query failed.
bool dims_on_file(hid_t location, std::string_view name, int& rank, H5Extents& extents) {
  H5Extents max_extents{};
  int status = 0;
  rank = 0;
  h5r_get_dataset_dims(location, name, rank, extents, max_extents, status);
  h5w_hdferr() = status;
  return status == 0;
}

// Steps 2 to 6 of the whole-array mode.
std::shared_ptr<h5_dataset_entry> resolve_whole(std::string_view file, std::string_view group,
                                                std::string_view name, int rank) {
  H5WriteLayer& layer = h5w_layer();
  hid_t location = 0;
  auto f = locate(layer.whole_file, file, group, location);
  if (!f) return nullptr;
  if (auto found = find_dataset(*f, name, location)) return found;
  auto entry = new_dataset(*f, name, location, rank);
  const std::string c_name(h5_trim(name));
  const htri_t exists = H5Lexists(location, c_name.c_str(), H5P_DEFAULT);
  layer.h5w_hdferr = h5w_call(exists);
  if (exists > 0) {
    int file_rank = 0;
    H5Extents extents{};
    if (dims_on_file(location, name, file_rank, extents)) {
      if (file_rank == rank) {
        entry->exists = true;
        for (int d = 0; d < rank; ++d) entry->extents[static_cast<std::size_t>(d)] = extents[static_cast<std::size_t>(d)];
      } else {
        layer.h5w_hdferr = h5w_call(H5Ldelete(location, c_name.c_str(), H5P_DEFAULT));
        h5w_drop_kept_slabs(file);
      }
    }
  }
  return entry;
}

}  // namespace

void h5w_init_slab(h5_dataset_entry& entry, std::string_view name, hid_t file_id, int rank) {
  entry.name = std::string(h5_trim(name));
  entry.file_id = file_id;
  entry.location_id = file_id;
  entry.rank = rank;
  const auto n = static_cast<std::size_t>(std::max(rank, 0));
  entry.extents.assign(n, 0);
  entry.counts.assign(n, 0);
  entry.starts.assign(n, 0);
}

std::shared_ptr<h5_dataset_entry> h5w_open_dataset(std::string_view file, std::string_view group,
                                                   std::string_view name, int& rank, bool whole,
                                                   std::int64_t& count, int& error) {
  H5WriteLayer& layer = h5w_layer();
  const H5wSlabRequest& request = layer.h5w_slab_request;
  error = 0;
  count = 0;
  if (whole) {
    auto entry = resolve_whole(file, group, name, rank);
    if (!entry) return nullptr;
    for (int d = 0; d < entry->rank && d < kH5wMaxRank; ++d) {
      entry->starts[static_cast<std::size_t>(d)] = static_cast<hsize_t>(std::max(request.start[static_cast<std::size_t>(d)], 0));
    }
    return entry;
  }
  const int n = std::clamp(request.ndims, 0, kH5wMaxRank);
  rank = n;
  const int misfit = first_misfit(request, n);
  if (misfit != 0) {
    // Nothing of the refused write is made: no file, group or entry.
    print_slab_report(request, n, misfit);
    error = 1;
    layer.h5w_hdferr = kH5wRefused;
    print_refused_object(file, group, name);
    return nullptr;
  }
  hid_t location = 0;
  auto f = locate(layer.slab_file, file, group, location);
  if (!f) return nullptr;
  auto entry = find_dataset(*f, name, location);
  if (!entry) {
    entry = new_dataset(*f, name, location, n);
    for (int d = 0; d < n; ++d) {
      const auto k = static_cast<std::size_t>(d);
      entry->extents[k] = static_cast<hsize_t>(std::max(request.extent[k], 0));
      entry->counts[k] = static_cast<hsize_t>(std::max(request.count[k], 0));
    }
    // A dataset already on file with exactly the request's shape (written by
    // an earlier run, the file opened again) takes the slab as it is.
    const std::string c_name(h5_trim(name));
    if (error == 0 && H5Lexists(location, c_name.c_str(), H5P_DEFAULT) > 0) {
      int file_rank = 0;
      H5Extents extents{};
      H5Extents max_extents{};
      int status = 0;
      h5r_get_dataset_dims(location, name, file_rank, extents, max_extents, status);
      if (status == 0 && file_rank == n && std::equal(entry->extents.begin(), entry->extents.end(), extents.begin())) {
        entry->exists = true;
      }
    }
  } else if (entry->rank != n) {
    // The entry was made with another rank in this run: its lists cannot
    // take this request.
    if (error == 0) {
      print_slab_report(request, n, std::min(n, entry->rank) + 1);
      error = 1;
      layer.h5w_hdferr = kH5wRefused;
    }
  } else {
    for (int d = 0; d < n; ++d) {
      entry->counts[static_cast<std::size_t>(d)] = static_cast<hsize_t>(std::max(request.count[static_cast<std::size_t>(d)], 0));
    }
  }
  if (error == 0) {
    count = h5w_element_count(entry->counts, entry->rank);
    for (int d = 0; d < n; ++d) {
      entry->starts[static_cast<std::size_t>(d)] = static_cast<hsize_t>(std::max(request.start[static_cast<std::size_t>(d)], 0));
    }
  } else {
    print_refused_object(file, group, name);
  }
  return entry;
}

std::shared_ptr<h5_dataset_entry> h5w_open_dataset_rank(std::string_view file, std::string_view group, int rank,
                                                        std::string_view name) {
  return resolve_whole(file, group, name, rank);
}

std::shared_ptr<h5_dataset_entry> h5w_open_dataset_extents(std::string_view file, std::string_view group, int rank,
                                                           std::string_view name,
                                                           std::span<const std::int32_t> extents,
                                                           std::span<const std::int32_t> counts) {
  H5WriteLayer& layer = h5w_layer();
  hid_t location = 0;
  auto f = locate(layer.slab_file, file, group, location);
  if (!f) return nullptr;
  rank = std::clamp(rank, 0, kH5wMaxRank);
  auto entry = find_dataset(*f, name, location);
  const bool is_new = !entry;
  if (is_new) entry = new_dataset(*f, name, location, rank);
  const int n = std::min(rank, entry->rank);
  for (int d = 0; d < n; ++d) {
    const auto k = static_cast<std::size_t>(d);
    if (is_new && k < extents.size()) entry->extents[k] = static_cast<hsize_t>(std::max(extents[k], 0));
    if (k < counts.size()) entry->counts[k] = static_cast<hsize_t>(std::max(counts[k], 0));
  }
  return entry;
}

void h5w_set_slab(std::span<const std::optional<H5wSlabDim>> dims) {
  H5wSlabRequest& request = h5w_layer().h5w_slab_request;
  int n = 0;
  for (const auto& dim : dims) {
    if (!dim || n >= kH5wMaxRank) continue;
    const auto k = static_cast<std::size_t>(n);
    request.extent[k] = dim->extent;
    request.count[k] = dim->count;
    request.start[k] = dim->start - 1;
    ++n;
  }
  request.ndims = n;
}

void h5w_add_slab_dim(int& counter, int extent, int count, int start) {
  ++counter;
  if (counter < 1 || counter > kH5wMaxRank) return;
  H5wSlabRequest& request = h5w_layer().h5w_slab_request;
  const auto k = static_cast<std::size_t>(counter - 1);
  request.extent[k] = extent;
  request.count[k] = count;
  request.start[k] = start - 1;
}

void h5w_clear_slab() {
  H5wSlabRequest& request = h5w_layer().h5w_slab_request;
  request.extent.fill(0);
  request.count.fill(0);
  request.start.fill(0);
}

void h5w_check_slab(int& ndims, int& error) {
  H5WriteLayer& layer = h5w_layer();
  ndims = std::clamp(layer.h5w_slab_request.ndims, 0, kH5wMaxRank);
  error = 0;
  const int misfit = first_misfit(layer.h5w_slab_request, ndims);
  if (misfit == 0) return;
  print_slab_report(layer.h5w_slab_request, ndims, misfit);
  error = 1;
  layer.h5w_hdferr = kH5wRefused;
}

void h5w_check_extent(std::string_view file, const h5_dataset_entry& entry, bool& first_report, int dim,
                      std::int64_t new_extent) {
  const auto k = static_cast<std::size_t>(dim - 1);
  const std::int64_t old_extent = k < entry.extents.size() ? static_cast<std::int64_t>(entry.extents[k]) : 0;
  if (old_extent == new_extent) return;
  if (first_report) {
    h5w_print(format_a(" Data-objekt                      : ", 36) + format_a(entry.name, 40));
    h5w_print(format_a(" exists on file                   : ", 36) + format_a(h5_trim(file), 40));
    h5w_print(format_a(" Dimensions incorrect for new data: ", 36));
    first_report = false;
  }
  std::string line = format_a(" - (dim, size_old, size_new)      : ", 36);
  append_i(line, dim, 6);
  append_i(line, old_extent, 6);
  append_i(line, new_extent, 6);
  h5w_print(line);
  h5w_hdferr() = kH5wRefused;
}

}  // namespace vardolin
