// Array writers of the HDF5 writing layer.
#include "h5/write/h5_write_array.hpp"

#include "h5/read/h5_read_dataset.hpp"
#include "h5/write/h5_write_attribute.hpp"
#include "h5/write/h5_write_dataset.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "util/format/format.hpp"

#include <algorithm>
#include <string>

namespace vardolin {

namespace {

// Identifiers one write opens; whatever is still open at the end is closed.
struct WriteIds {
  hid_t memory_space = -1, file_space = -1, dataset = -1, file_type = -1, memory_type = -1;
  ~WriteIds() {
    if (memory_space >= 0) H5Sclose(memory_space);
    if (dataset >= 0) H5Dclose(dataset);
    if (file_space >= 0) H5Sclose(file_space);
    if (file_type >= 0) H5Tclose(file_type);
    if (memory_type >= 0) H5Tclose(memory_type);
  }
  // Closes one id now, with its status.
  static void close(hid_t& id, herr_t (*closer)(hid_t), H5wFirstFailure& failure) {
    if (id < 0) return;
    const hid_t closing = id;
    id = -1;
    failure(closer(closing));
  }
};

void print_write_error(const h5_dataset_entry& entry) { h5w_print(" Error writing: " + entry.name); }

// The library wants a buffer even for no elements.
const void* buffer_of(const void* data) {
  static const double none = 0.0;
  return data != nullptr ? data : &none;
}

// True when the entry's rank is one the layer writes and its extents,
// counts and starts hold that many values (an entry kept across the close of
// its file has lost them).
bool entry_fits(const h5_dataset_entry& entry) {
  const auto rank = static_cast<std::size_t>(entry.rank);
  return entry.rank >= 0 && entry.rank <= kH5wMaxRank && entry.extents.size() >= rank &&
         entry.counts.size() >= rank && entry.starts.size() >= rank;
}

// Whole write of the entry's rank and extents from `data` (`count`
// elements available).
void write_whole(h5_dataset_entry& entry, hid_t type, const void* data, std::int64_t count, int& status) {
  H5WriteLayer& layer = h5w_layer();
  entry.open = false;
  if (layer.h5w_hdferr != 0) {
    print_write_error(entry);
    status = layer.h5w_hdferr;
    return;
  }
  if (!entry_fits(entry) || count < h5w_element_count(entry.extents, entry.rank)) {
    print_write_error(entry);
    status = layer.h5w_hdferr = kH5wRefused;
    return;
  }
  H5wFirstFailure failure;
  {
    WriteIds ids;
    const H5Extents dims = h5_to_c_order(entry.extents.data(), entry.rank);
    ids.file_space = H5Screate_simple(entry.rank, dims.data(), nullptr);
    const std::string name = entry.name;
    if (failure(ids.file_space) == 0) {
      if (!entry.exists) {
        const H5wOrderedAttributes dcpl(H5P_DATASET_CREATE);
        ids.dataset = H5Dcreate2(entry.location_id, name.c_str(), type, ids.file_space, H5P_DEFAULT, dcpl.id(),
                                 H5P_DEFAULT);
        if (ids.dataset >= 0) entry.exists = true;
      } else {
        ids.dataset = H5Dopen2(entry.location_id, name.c_str(), H5P_DEFAULT);
      }
      failure(ids.dataset);
    }
    // The memory side is the entry's extents, which `data` was checked
    // against: a dataset on file of another size is refused by the library
    // instead of being filled from past the end of `data`.
    if (failure.status == 0) {
      failure(H5Dwrite(ids.dataset, type, ids.file_space, H5S_ALL, H5P_DEFAULT, buffer_of(data)));
    }
    if (failure.status == 0) WriteIds::close(ids.dataset, H5Dclose, failure);
    if (failure.status == 0) WriteIds::close(ids.file_space, H5Sclose, failure);
  }
  if (failure.status != 0) print_write_error(entry);
  status = layer.h5w_hdferr = failure.status;
}

// A hyperslab write. The dataset and its file dataspace stay open in the
// entry after the first write (series are written slab by slab, week by
// week), so later writes neither open nor close them; the file's close or
// the dataset's removal closes them.
void write_slab(h5_dataset_entry& entry, hid_t type, const void* data, std::int64_t count, int& status) {
  H5WriteLayer& layer = h5w_layer();
  entry.open = false;
  if (!entry_fits(entry) || count < h5w_element_count(entry.counts, entry.rank)) {
    print_write_error(entry);
    status = layer.h5w_hdferr = kH5wRefused;
    return;
  }
  layer.h5w_hdferr = 0;
  H5wFirstFailure failure;
  {
    WriteIds ids;
    if (entry.exists && entry.slab_dataset_id > 0) {
      ids.dataset = entry.slab_dataset_id;
      ids.file_space = entry.slab_space_id;
    } else if (entry.exists) {
      const std::string name = entry.name;
      ids.dataset = H5Dopen2(entry.location_id, name.c_str(), H5P_DEFAULT);
      if (failure(ids.dataset) == 0) failure(ids.file_space = H5Dget_space(ids.dataset));
      // The selection is made with the entry's rank: a dataset of another
      // rank (replaced under another name of it) is not selected in.
      if (failure.status == 0 && H5Sget_simple_extent_ndims(ids.file_space) != entry.rank) failure(-1);
    } else {
      const std::string name = entry.name;
      const H5Extents dims = h5_to_c_order(entry.extents.data(), entry.rank);
      ids.file_space = H5Screate_simple(entry.rank, dims.data(), nullptr);
      if (failure(ids.file_space) == 0) {
        const H5wOrderedAttributes dcpl(H5P_DATASET_CREATE);
        ids.dataset = H5Dcreate2(entry.location_id, name.c_str(), type, ids.file_space, H5P_DEFAULT, dcpl.id(),
                                 H5P_DEFAULT);
        if (failure(ids.dataset) == 0) entry.exists = true;
      }
    }
    // From here the entry holds the two identifiers (a failed write
    // leaves them to the close of the file, as a good one does).
    if (failure.status == 0) {
      entry.slab_dataset_id = ids.dataset;
      entry.slab_space_id = ids.file_space;
      ids.dataset = ids.file_space = -1;
    }
    const H5Extents counts = h5_to_c_order(entry.counts.data(), entry.rank);
    if (failure.status == 0) failure(ids.memory_space = H5Screate_simple(entry.rank, counts.data(), nullptr));
    if (failure.status != 0) {
      h5w_print(" Error creating memspace 1");
    } else {
      const H5Extents starts = h5_to_c_order(entry.starts.data(), entry.rank);
      if (failure(H5Sselect_hyperslab(entry.slab_space_id, H5S_SELECT_SET, starts.data(), nullptr, counts.data(),
                                      nullptr)) == 0) {
        failure(H5Dwrite(entry.slab_dataset_id, type, ids.memory_space, entry.slab_space_id, H5P_DEFAULT,
                         buffer_of(data)));
      }
      if (failure.status == 0) WriteIds::close(ids.memory_space, H5Sclose, failure);
    }
  }
  status = layer.h5w_hdferr = failure.status;
}

// The extent report of a whole write over an entry of another rank.
void refuse_rank(std::string_view file, const h5_dataset_entry& entry, int rank, const std::int32_t* extents) {
  bool first = true;
  for (int d = 1; d <= std::max(rank, entry.rank); ++d) {
    const std::int64_t new_extent = d <= rank ? std::max(extents[d - 1], 0) : 0;
    h5w_check_extent(file, entry, first, d, new_extent);
  }
  h5w_hdferr() = kH5wRefused;
}

// Step 4 (a, b) of a whole write of `rank` extents: an entry made with
// another rank is remade (refused with the report when its dataset exists);
// an existing dataset's extents must equal the array's (else the report);
// a new one takes the array's. False, with `status` 100, when refused.
bool take_extents(std::string_view file, h5_dataset_entry& entry, int rank, const std::int32_t* extents,
                  int& status) {
  H5WriteLayer& layer = h5w_layer();
  if (entry.rank != rank) {
    if (entry.exists) {
      refuse_rank(file, entry, rank, extents);
      status = kH5wRefused;
      return false;
    }
    const hid_t location = entry.location_id;
    h5w_init_slab(entry, entry.name, entry.file_id, rank);
    entry.location_id = location;
  }
  if (entry.exists) {
    bool first = true;
    for (int d = 1; d <= rank; ++d) h5w_check_extent(file, entry, first, d, std::max(extents[d - 1], 0));
    if (layer.h5w_hdferr == kH5wRefused) {
      status = kH5wRefused;
      return false;
    }
  } else {
    for (int d = 0; d < rank; ++d) entry.extents[static_cast<std::size_t>(d)] = static_cast<hsize_t>(std::max(extents[d], 0));
  }
  return true;
}

// Step 6: the queued attributes go onto the dataset just written.
void attach_queued(h5_dataset_entry& entry) {
  if (h5w_layer().h5w_pending_attributes.count >= 1) {
    h5w_write_queued_dataset_attributes(entry.dataset_id, &entry);
  }
}

}  // namespace

namespace h5w_detail {

void write_array(std::string_view file, std::string_view group, std::string_view name, hid_t type,
                 const void* data, std::size_t size, int rank,
                 const std::int32_t* extents, int& status, bool use_slab) {
  H5WriteLayer& layer = h5w_layer();
  int entry_rank = rank;
  std::int64_t slab_count = 0;
  int error = 0;
  auto entry = h5w_open_dataset(file, group, name, entry_rank, !use_slab, slab_count, error);
  status = error;
  if (error != 0) return;
  if (!entry) {
    status = layer.h5w_hdferr != 0 ? layer.h5w_hdferr : kH5wRefused;
    return;
  }
  const auto available = static_cast<std::int64_t>(size);
  if (!use_slab) {
    if (!take_extents(file, *entry, rank, extents, status)) return;
    write_whole(*entry, type, data, available, status);
  } else {
    if (available < slab_count) {
      h5w_print(" Error writing: " + entry->name);
      status = layer.h5w_hdferr = kH5wRefused;
      return;
    }
    write_slab(*entry, type, data, available, status);
    h5w_clear_slab();
  }
  attach_queued(*entry);
}

}  // namespace h5w_detail

template <class T>
void h5w_write_data(h5_dataset_entry& entry, std::span<const T> data, int& status) {
  write_whole(entry, h5w_element_type<T>(), data.data(), static_cast<std::int64_t>(data.size()), status);
}
template void h5w_write_data<std::int32_t>(h5_dataset_entry&, std::span<const std::int32_t>, int&);
template void h5w_write_data<float>(h5_dataset_entry&, std::span<const float>, int&);
template void h5w_write_data<double>(h5_dataset_entry&, std::span<const double>, int&);

template <class T>
void h5w_write_slab_data(h5_dataset_entry& entry, std::span<const T> data, int& status) {
  write_slab(entry, h5w_element_type<T>(), data.data(), static_cast<std::int64_t>(data.size()), status);
}
template void h5w_write_slab_data<std::int32_t>(h5_dataset_entry&, std::span<const std::int32_t>, int&);
template void h5w_write_slab_data<float>(h5_dataset_entry&, std::span<const float>, int&);
template void h5w_write_slab_data<double>(h5_dataset_entry&, std::span<const double>, int&);

void h5w_write_data_i8(h5_dataset_entry& entry, int n, std::span<const std::int64_t> data, int& status) {
  H5WriteLayer& layer = h5w_layer();
  entry.open = false;
  if (n < 0) n = 0;
  if (static_cast<std::size_t>(n) > data.size()) {
    print_write_error(entry);
    status = layer.h5w_hdferr = kH5wRefused;
    return;
  }
  H5wFirstFailure failure;
  failure.status = layer.h5w_hdferr;
  {
    WriteIds ids;
    const std::string name = entry.name;
    const std::array<hsize_t, 2> one_by_one{1, 1};
    const hsize_t extent = static_cast<hsize_t>(n);
    if (failure.status == 0) failure(ids.memory_type = H5Tarray_create2(H5T_STD_I64LE, 2, one_by_one.data()));
    // The n values checked above are all the write may take.
    if (failure.status == 0) failure(ids.memory_space = H5Screate_simple(1, &extent, nullptr));
    if (!entry.exists) {
      if (failure.status == 0) failure(ids.file_type = H5Tarray_create2(H5T_STD_I64LE, 2, one_by_one.data()));
      if (failure.status == 0) failure(ids.file_space = H5Screate_simple(1, &extent, nullptr));
      if (failure.status == 0) {
        const H5wOrderedAttributes dcpl(H5P_DATASET_CREATE);
        ids.dataset = H5Dcreate2(entry.location_id, name.c_str(), ids.file_type, ids.file_space, H5P_DEFAULT,
                                 dcpl.id(), H5P_DEFAULT);
        if (failure(ids.dataset) == 0) entry.exists = true;
      }
    } else if (failure.status == 0) {
      failure(ids.dataset = H5Dopen2(entry.location_id, name.c_str(), H5P_DEFAULT));
    }
    if (failure.status == 0) {
      failure(H5Dwrite(ids.dataset, ids.memory_type, ids.memory_space, H5S_ALL, H5P_DEFAULT, buffer_of(data.data())));
    }
    if (failure.status == 0) WriteIds::close(ids.dataset, H5Dclose, failure);
  }
  if (failure.status != 0) print_write_error(entry);
  status = layer.h5w_hdferr = failure.status;
}

void h5w_write_i8(std::string_view file, std::string_view group, std::string_view name,
                  std::span<const std::int64_t> data, int& status, std::optional<bool> use_slab) {
  H5WriteLayer& layer = h5w_layer();
  if (use_slab.value_or(false)) {
    h5w_print(" slab not implemented for integer(kind=8)");
    status = 1;
    return;
  }
  int rank = 1;
  std::int64_t slab_count = 0;
  int error = 0;
  auto entry = h5w_open_dataset(file, group, name, rank, true, slab_count, error);
  status = error;
  if (!entry) {
    status = layer.h5w_hdferr != 0 ? layer.h5w_hdferr : kH5wRefused;
    return;
  }
  const auto n = static_cast<std::int32_t>(data.size());
  if (!take_extents(file, *entry, 1, &n, status)) return;
  h5w_write_data_i8(*entry, n, data, status);
  attach_queued(*entry);
}

}  // namespace vardolin
