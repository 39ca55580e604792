// Dataset extents, lowest reads, group members and the locate step.
#include "h5/read/h5_read_dataset.hpp"

#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_group.hpp"
#include "util/format/format.hpp"

#include <climits>
#include <limits>
#include <string>

namespace vardolin {

// Reverses the order of the list: with rank 3, (2, 3, 4) becomes (4, 3, 2) because out[0] takes
// list[2]. The same reversal serves both directions, so applying it twice restores the list. Slots
// from `rank` on stay 0, and writing stops at kH5MaxRank slots.
H5Extents h5_to_c_order(const hsize_t* list, int rank) {
  H5Extents out{};
  for (int i = 0; i < rank && i < kH5MaxRank; ++i) out[static_cast<std::size_t>(i)] = list[rank - 1 - i];
  return out;
}

bool h5_element_count(const hsize_t* extents, int rank, std::size_t& count) {
  // Starting at 1 makes rank 0 count as one element.
  count = 1;
  for (int i = 0; i < rank; ++i) {
    const hsize_t e = extents[i];
    // Divides instead of multiplying, so the test itself cannot overflow. With a 64-bit size_t, a
    // count of 2^40 and an extent of 2^30 give a limit of 2^34 - 1, and the product is refused.
    // The test for 0 keeps the division defined.
    if (e != 0 && count > std::numeric_limits<std::size_t>::max() / e) return false;
    count *= static_cast<std::size_t>(e);
  }
  return true;
}

template <>
hid_t h5_memory_type<std::int32_t>() { return H5T_NATIVE_INT32; }
template <>
hid_t h5_memory_type<float>() { return H5T_NATIVE_FLOAT; }
template <>
hid_t h5_memory_type<double>() { return H5T_NATIVE_DOUBLE; }
// The int64 reads of this layer do not come here: make_memory_type builds an array type for them
// instead.
template <>
hid_t h5_memory_type<std::int64_t>() { return H5T_NATIVE_INT64; }

namespace {

// Shared by refusals and library failures: besides printing, it leaves the trimmed name in the
// layer as the last dataset that failed.
void read_error_line(std::string_view name) {
  h5r_layer().h5r_failed_dataset = std::string(h5_trim(name));
  h5r_print(" Error reading data " + std::string(h5_trim(name)));
}

// Closes what a read opened; identifiers below 1 were never opened.
struct ReadIds {
  // Negative means nothing to close. A failed HDF5 open also returns a negative identifier, so its
  // result can be stored here unchecked.
  hid_t dataset = -1;
  hid_t file_space = -1;
  hid_t memory_space = -1;
  hid_t file_type = -1;
  hid_t memory_type = -1;  // created here (i8 array type)
  // Closing in the destructor lets the readers return from any point, after a refusal or half-way
  // through the opens, without leaking identifiers.
  ~ReadIds() {
    // Set only for the array type built by make_memory_type. The predefined native types are never
    // stored here, since the library owns them and they must not be closed.
    if (memory_type >= 0) H5Tclose(memory_type);
    if (file_type >= 0) H5Tclose(file_type);
    if (memory_space >= 0) H5Sclose(memory_space);
    if (file_space >= 0) H5Sclose(file_space);
    if (dataset >= 0) H5Dclose(dataset);
  }
};

// Why the stored element type cannot be read into T (empty when it can).
template <class T>
std::string type_mismatch(hid_t file_type) {
  const H5T_class_t cls = H5Tget_class(file_type);
  if constexpr (std::is_same_v<T, std::int64_t>) {
    // The test for two dimensions comes first because the next call fills one entry of dims per
    // dimension, and dims has room for two.
    if (cls == H5T_ARRAY && H5Tget_array_ndims(file_type) == 2) {
      hsize_t dims[2] = {0, 0};
      H5Tget_array_dims2(file_type, dims);
      const hid_t base = H5Tget_super(file_type);
      const bool ok = dims[0] == 1 && dims[1] == 1 && H5Tget_class(base) == H5T_INTEGER;
      // H5Tget_super hands out a new identifier that ReadIds does not hold, so it is closed here
      // before either return.
      H5Tclose(base);
      if (ok) return {};
    }
    return " The dataset's elements are not 8-byte integers of the 1 x 1 array type";
  } else {
    // Integers and reals pass for every T other than int64, because H5Dread converts between them.
    // A real dataset therefore passes for int32; h5r_check_integer is the stricter test.
    if (cls == H5T_INTEGER || cls == H5T_FLOAT) return {};
    return " The dataset's elements are not numbers";
  }
}

// Opens the dataset, its element type and its file space into `ids` and
// checks that the elements can be read as T. A library failure leaves its
// status; an element type that does not fit is refused (its lines written,
// status 3) and true is returned: the read ends without further lines.
template <class T>
bool open_for_read(ReadIds& ids, hid_t location, std::string_view name, int& status) {
  // Each step runs only while status is 0, so the first failure is the one the caller sees.
  ids.dataset = H5Dopen2(location, h5_c_name(name).c_str(), H5P_DEFAULT);
  status = h5_status(ids.dataset);
  if (status == 0) {
    ids.file_type = H5Dget_type(ids.dataset);
    status = h5_status(ids.file_type);
  }
  if (status == 0) {
    ids.file_space = H5Dget_space(ids.dataset);
    status = h5_status(ids.file_space);
  }
  // False has two meanings, told apart by status: 0 means the identifiers are ready for the read,
  // non-zero is a library failure for which no line has been printed yet.
  if (status != 0) return false;
  if (const std::string why = type_mismatch<T>(ids.file_type); !why.empty()) {
    h5r_refuse(name, why, status);
    return true;
  }
  return false;
}

// Gives the type to pass to H5Dread. Only the int64 branch creates an identifier, and it records
// it in `ids` so that it is closed after the read.
template <class T>
hid_t make_memory_type(ReadIds& ids) {
  if constexpr (std::is_same_v<T, std::int64_t>) {
    // A 1 x 1 array of 8-byte integers takes 8 bytes, so one dataset element fills exactly one
    // int64 of the buffer and element counts can be compared directly.
    const hsize_t dims[2] = {1, 1};
    ids.memory_type = H5Tarray_create2(H5T_STD_I64LE, 2, dims);
    return ids.memory_type;
  } else {
    return h5_memory_type<T>();
  }
}

}  // namespace

void h5r_refuse(std::string_view name, std::string_view reason, int& status) {
  read_error_line(name);
  h5r_print(reason);
  // Replaces whatever status held; callers return at once so that the error line is not printed a
  // second time.
  status = kH5rDoesNotFit;
}

void h5r_check_numeric(hid_t location, std::string_view name, int& status) {
  if (status != 0) return;
  // Opens the dataset only to inspect it, and the identifiers close on return. Testing as double
  // applies the plain rule of integer or real. A refusal prints its two lines, while a library
  // failure only sets status.
  ReadIds ids;
  (void)open_for_read<double>(ids, location, name, status);
}

void h5r_check_integer(hid_t location, std::string_view name, int& status) {
  if (status != 0) return;
  ReadIds ids;
  // Leaves when the elements are not numbers (already refused) or the library failed; otherwise
  // file_type is open and may still be a real type, which the next test catches.
  if (open_for_read<std::int32_t>(ids, location, name, status) || status != 0) return;
  if (H5Tget_class(ids.file_type) != H5T_INTEGER) h5r_refuse(name, " The dataset's elements are reals, not integers", status);
}

// The rank and extents are written only once the query has succeeded, so a failed query leaves the
// caller's values alone. A failing close afterwards can still set status with the outputs already
// filled.
void h5r_get_dataset_dims(hid_t location, std::string_view name, int& rank, H5Extents& extents,
                          H5Extents& max_extents, int& status) {
  if (status != 0) return;
  const hid_t dataset = H5Dopen2(location, h5_c_name(name).c_str(), H5P_DEFAULT);
  status = h5_status(dataset);
  if (status != 0) return;
  const hid_t space = H5Dget_space(dataset);
  status = h5_status(space);
  if (status == 0) {
    const int nd = H5Sget_simple_extent_ndims(space);
    if (nd < 0) {
      status = nd;
    } else if (nd > kH5MaxRank) {
      // A higher rank must stop here, because dims and maxdims below hold kH5MaxRank entries and
      // the library writes one per dimension.
      status = kH5rDoesNotFit;
    } else if (nd == 0) {
      // A scalar has no dimensions; reporting it as one dimension of extent 1 lets callers loop
      // over the extents and multiply them as usual.
      rank = 1;
      extents = {};
      max_extents = {};
      extents[0] = 1;
      max_extents[0] = 1;
    } else {
      hsize_t dims[kH5MaxRank];
      hsize_t maxdims[kH5MaxRank];
      const int got = H5Sget_simple_extent_dims(space, dims, maxdims);
      if (got < 0) {
        status = got;
      } else {
        rank = nd;
        extents = h5_to_c_order(dims, nd);
        max_extents = h5_to_c_order(maxdims, nd);
      }
    }
    // The space and the dataset are closed even after a failed query, and a close failure is kept
    // only when nothing failed earlier.
    const int close_space = h5_status(H5Sclose(space));
    if (status == 0) status = close_space;
  }
  const int close_dataset = h5_status(H5Dclose(dataset));
  if (status == 0) status = close_dataset;
}

// Makes no check of the stored element type: the memory type is the caller's choice, and a pair
// the library cannot convert shows up as a failed H5Dread.
void h5r_read_whole_typed(hid_t location, std::string_view name, hid_t memory_type, std::span<std::byte> buffer,
                          int& status) {
  if (status != 0) {
    read_error_line(name);
    return;
  }
  ReadIds ids;
  ids.dataset = H5Dopen2(location, h5_c_name(name).c_str(), H5P_DEFAULT);
  status = h5_status(ids.dataset);
  if (status == 0) {
    ids.file_space = H5Dget_space(ids.dataset);
    status = h5_status(ids.file_space);
  }
  if (status == 0) {
    const hssize_t points = H5Sget_simple_extent_npoints(ids.file_space);
    // The room is counted in whole elements of this size: 100 bytes with an 8-byte type hold 12,
    // so 12 points are read and 13 refused. Dividing the buffer avoids overflow in points times
    // size, and a size of 0 is caught before the division.
    const std::size_t size = H5Tget_size(memory_type);
    if (points < 0 || size == 0) {
      status = -1;
    } else if (static_cast<std::size_t>(points) > buffer.size() / size) {
      h5r_refuse(name,
                 " The dataset holds " + std::to_string(points) + " values; the destination has room for " +
                     std::to_string(buffer.size() / size),
                 status);
      // Returns directly because h5r_refuse has already printed the error line.
      return;
    }
  }
  if (status == 0) status = h5_status(H5Dread(ids.dataset, memory_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer.data()));
  if (status != 0) read_error_line(name);
}

template <class T>
void h5r_read_whole(hid_t location, std::string_view name, std::span<T> buffer, int& status) {
  if (status != 0) {
    read_error_line(name);
    return;
  }
  ReadIds ids;
  // True means the refusal is already printed; a library failure falls through to the error line
  // at the end.
  if (open_for_read<T>(ids, location, name, status)) return;
  if (status == 0) {
    // Compared with the buffer's length in elements, not bytes, and before H5Dread, which has no
    // knowledge of the buffer's size.
    const hssize_t points = H5Sget_simple_extent_npoints(ids.file_space);
    if (points < 0) {
      status = static_cast<int>(points);
    } else if (static_cast<std::size_t>(points) > buffer.size()) {
      h5r_refuse(name,
                 " The dataset holds " + std::to_string(points) + " values; the destination has room for " +
                     std::to_string(buffer.size()),
                 status);
      return;
    }
  }
  if (status == 0) {
    const hid_t memory_type = make_memory_type<T>(ids);
    status = h5_status(memory_type);
    if (status == 0) status = h5_status(H5Dread(ids.dataset, memory_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer.data()));
  }
  if (status != 0) read_error_line(name);
}

// Checks rank and room before opening anything, then selects the block in the file space and reads
// it into a dense memory space of the same shape.
template <class T>
void h5r_read_slab(hid_t location, std::string_view name, int rank, const hsize_t* counts, const hsize_t* offsets,
                   std::span<T> buffer, int& status) {
  // Prints counts and offsets in the caller's order, fastest first, not in the reversed order
  // given to the library.
  auto failure_lines = [&] {
    h5r_layer().h5r_failed_dataset = std::string(h5_trim(name));
    h5r_print(format_a(" Error reading data " + std::string(h5_trim(name)), 34));
    std::string count_line = " count:  ";
    std::string offset_line = " offset: ";
    for (int i = 0; i < rank && i < kH5MaxRank; ++i) {
      count_line += format_i(static_cast<std::int64_t>(counts[i]), 8);
      offset_line += format_i(static_cast<std::int64_t>(offsets[i]), 8);
    }
    h5r_print(count_line);
    h5r_print(offset_line);
  };
  if (status != 0) {
    failure_lines();
    return;
  }
  // Beyond kH5MaxRank the reversed lists would be cut short while the library still read `rank`
  // entries from them.
  if (rank < 1 || rank > kH5MaxRank) {
    h5r_refuse(name, " A hyperslab has 1 to 10 dimensions, not " + std::to_string(rank), status);
    return;
  }
  std::size_t elements = 0;
  if (!h5_element_count(counts, rank, elements) || elements > buffer.size()) {
    h5r_refuse(name,
               " The hyperslab holds " + std::to_string(elements) + " values; the destination has room for " +
                   std::to_string(buffer.size()),
               status);
    return;
  }
  // Counts (2, 1) with offsets (0, 3) become {1, 2} and {3, 0}: row 3 of the slow dimension,
  // entries 0 and 1 of the fast one.
  const H5Extents c_counts = h5_to_c_order(counts, rank);
  const H5Extents c_offsets = h5_to_c_order(offsets, rank);
  ReadIds ids;
  ids.memory_space = H5Screate_simple(rank, c_counts.data(), nullptr);
  status = h5_status(ids.memory_space);
  // Leaves only on a refusal, whose lines are written; a failure of either step goes on to
  // failure_lines at the end.
  if (status == 0 && open_for_read<T>(ids, location, name, status)) return;
  if (status == 0) {
    const int nd = H5Sget_simple_extent_ndims(ids.file_space);
    // A scalar dataset is accepted for a one-dimensional request, matching the rank 1 that
    // h5r_get_dataset_dims reports for it.
    if (nd != rank && !(nd == 0 && rank == 1)) {
      h5r_refuse(name, " The dataset has rank " + std::to_string(nd) + "; the hyperslab " + std::to_string(rank),
                 status);
      return;
    }
    // A scalar space has no dimensions to select along, so its single element simply stays
    // selected.
    if (nd > 0) {
      status = h5_status(
          H5Sselect_hyperslab(ids.file_space, H5S_SELECT_SET, c_offsets.data(), nullptr, c_counts.data(), nullptr));
    }
  }
  if (status == 0) {
    const hid_t memory_type = make_memory_type<T>(ids);
    status = h5_status(memory_type);
    if (status == 0) {
      status = h5_status(H5Dread(ids.dataset, memory_type, ids.memory_space, ids.file_space, H5P_DEFAULT, buffer.data()));
    }
  }
  if (status != 0) failure_lines();
}

// The template bodies live in this source while the header only declares them, so these
// instantiations are what other sources link to. A new element type needs its own lines here.
template void h5r_read_whole<std::int32_t>(hid_t, std::string_view, std::span<std::int32_t>, int&);
template void h5r_read_whole<float>(hid_t, std::string_view, std::span<float>, int&);
template void h5r_read_whole<double>(hid_t, std::string_view, std::span<double>, int&);
template void h5r_read_whole<std::int64_t>(hid_t, std::string_view, std::span<std::int64_t>, int&);
template void h5r_read_slab<std::int32_t>(hid_t, std::string_view, int, const hsize_t*, const hsize_t*,
                                          std::span<std::int32_t>, int&);
template void h5r_read_slab<float>(hid_t, std::string_view, int, const hsize_t*, const hsize_t*, std::span<float>,
                                   int&);
template void h5r_read_slab<double>(hid_t, std::string_view, int, const hsize_t*, const hsize_t*, std::span<double>,
                                    int&);

void h5r_loc_member_count(hid_t location, std::string_view group, int& count, int& status) {
  // Status is reset, not tested: unlike the dataset reads, this runs whatever value the caller
  // passes in.
  status = 0;
  count = 0;
  H5G_info_t info;
  status = h5_status(H5Gget_info_by_name(location, h5_c_name(group).c_str(), &info, H5P_DEFAULT));
  if (status == 0) count = static_cast<int>(info.nlinks);
}

void h5r_loc_member_name(hid_t location, std::string_view group, int index, std::string& name, int& status) {
  status = 0;
  name.clear();
  if (index < 0) {
    status = -1;
    return;
  }
  const std::string g = h5_c_name(group);
  ssize_t len = -1;
  // Keeps the library from printing its error stack when this call fails, as it does for an index
  // past the last member; the failure still comes back as a negative length.
  H5E_BEGIN_TRY {
    len = H5Lget_name_by_idx(location, g.c_str(), H5_INDEX_NAME, H5_ITER_INC, static_cast<hsize_t>(index), nullptr, 0,
                             H5P_DEFAULT);
  }
  H5E_END_TRY;
  if (len < 0) {
    status = static_cast<int>(len);
    return;
  }
  // The first call, with no buffer, returned the length without the terminator. A name of 4
  // characters needs 5 bytes here, and the resize below drops the terminator again.
  std::string buf(static_cast<std::size_t>(len) + 1, '\0');
  len = H5Lget_name_by_idx(location, g.c_str(), H5_INDEX_NAME, H5_ITER_INC, static_cast<hsize_t>(index), buf.data(),
                           buf.size(), H5P_DEFAULT);
  if (len < 0) {
    status = static_cast<int>(len);
    return;
  }
  buf.resize(static_cast<std::size_t>(len));
  name = std::move(buf);
}

std::shared_ptr<h5_file_entry> h5r_locate(std::string_view file, std::string_view group,
                                          std::shared_ptr<h5_file_entry>& remembered, hid_t& location) {
  location = 0;
  std::shared_ptr<h5_file_entry> entry;
  // An entry can outlive its file, since the remembered pointer keeps it alive, so it is reused
  // only while still open and for the same name.
  if (remembered && remembered->open && h5_same_name(remembered->name, file)) {
    entry = remembered;
  } else {
    entry = h5r_find_file(file);
    if (!entry) {
      h5r_open_file(file);
      // The registry is searched again after opening; finding no entry now means the open did not
      // succeed.
      entry = h5r_find_file(file);
    }
  }
  if (!entry) return nullptr;
  remembered = entry;
  // Rises on every successful locate, including repeated ones for the same dataset.
  ++entry->dataset_count;
  const hid_t id = h5r_open_group_path(*entry, group);
  // A 0 from the group step selects the file itself, so the location for the root is the file
  // identifier.
  location = id != 0 ? id : entry->file_id;
  return entry;
}

// Uses h5r_location_file as its memory, separate from the h5r_current_file of the dataset
// functions, so the two kinds of lookup do not displace each other's entry.
hid_t h5r_open_location(std::string_view file, std::string_view group) {
  hid_t location = 0;
  (void)h5r_locate(file, group, h5r_layer().h5r_location_file, location);
  return location;
}

int h5r_locate_dataset(std::string_view file, std::string_view group, std::string_view name, hid_t& location) {
  H5ReadLayer& layer = h5r_layer();
  if (!h5r_locate(file, group, layer.h5r_current_file, location)) return kH5rNoFile;
  int status = 0;
  H5ReadShape& shape = layer.h5r_shape;
  h5r_get_dataset_dims(location, name, shape.rank, shape.extents, shape.max_extents, status);
  // Updated only after a successful query, so a failure leaves the previous read_extents in place.
  if (status == 0) shape.read_extents = shape.extents;
  return status;
}

int h5r_get_dataset_shape(std::string_view file, std::string_view group, std::string_view name,
                          PArray<std::int32_t, 1>& shape) {
  H5ReadLayer& layer = h5r_layer();
  hid_t location = 0;
  if (!h5r_locate(file, group, layer.h5r_current_file, location)) return kH5rNoFile;
  int status = 0;
  H5ReadShape& s = layer.h5r_shape;
  // The query also replaces the rank and extents of the shared h5r_shape, but not its
  // read_extents.
  h5r_get_dataset_dims(location, name, s.rank, s.extents, s.max_extents, status);
  if (status != 0) return status;
  // All extents are tested before the allocation, so one above 2147483647 is refused with the
  // caller's array still as it was.
  for (int i = 0; i < s.rank; ++i) {
    if (s.extents[static_cast<std::size_t>(i)] > static_cast<hsize_t>(INT_MAX)) {
      h5r_refuse(name, " An extent of the dataset exceeds the 4-byte range", status);
      return status;
    }
  }
  alloc_int1_zero(1, s.rank, shape);
  // The array is 1-based and the extents 0-based: extents (2, 3, 4) give shape(1) = 2 and shape(3)
  // = 4.
  for (int i = 0; i < s.rank; ++i) shape(i + 1) = static_cast<std::int32_t>(s.extents[static_cast<std::size_t>(i)]);
  return 0;
}

// `group` leads to the location and `name` is the group counted, looked up from there. The count
// is 0 on every failure.
int h5r_count_group_members(std::string_view file, std::string_view group, std::string_view name, int& count) {
  hid_t location = 0;
  count = 0;
  if (!h5r_locate(file, group, h5r_layer().h5r_location_file, location)) return kH5rNoFile;
  int status = 0;
  h5r_loc_member_count(location, name, count, status);
  return status;
}

int h5r_group_member_name(std::string_view file, std::string_view group, std::string_view name, int index,
                          std::string& member) {
  hid_t location = 0;
  // Cleared before the locate step, so a missing file also leaves an empty name.
  member.clear();
  if (!h5r_locate(file, group, h5r_layer().h5r_location_file, location)) return kH5rNoFile;
  int status = 0;
  h5r_loc_member_name(location, name, index, member, status);
  return status;
}

}  // namespace vardolin
