// Typed array readers: the checks shared by every element type and rank, the
// read hyperslab request, the 8-byte integer reader and the scalar readers.
#include "h5/read/h5_read_array.hpp"

#include "h5/read/h5_read_file.hpp"

#include <climits>
#include <string>

namespace vardolin {

// Checks a dataset against the array it is to fill and hands back a plan, and reads 8-byte integer
// lists and single values directly. The routines share the state of h5r_layer(): the slab
// functions write the request, a whole-array read overwrites its kept extents, and array reads
// record the dataset's rank and extents in h5r_shape. A hyperslab read therefore needs its request
// recorded after any whole read that precedes it. The readers keep one order: existence test,
// locate, extent query, checks of shape and type, and the data last.
void h5r_set_slab(std::span<const H5SlabDim> dims) {
  H5SlabRequest& request = h5r_layer().h5r_slab_request;
  request.array_extents = {};
  request.kept = 0;
  std::size_t slot = 0;
  for (const H5SlabDim& dim : dims) {
    if (slot >= static_cast<std::size_t>(kH5MaxRank)) break;
    request.counts[slot] = static_cast<hsize_t>(dim.count < 0 ? 0 : dim.count);
    // Starts are 1-based and HDF5 offsets 0-based: start 5 becomes offset 4, and a start below 1
    // is taken as the first element.
    request.offsets[slot] = static_cast<hsize_t>(dim.start < 1 ? 0 : dim.start - 1);
    // Kept dimensions close up: for kept, dropped, kept, the third dimension's count becomes array
    // extent 2. The count goes in unclamped here; h5r_plan_array_read turns a negative one into 0.
    if (dim.keep) request.array_extents[static_cast<std::size_t>(request.kept++)] = dim.count;
    ++slot;
  }
}

// The caller owns both counters and starts a new request with dims and kept at 0, since nothing is
// cleared here. Adding (count 52, start 1, keep) to an empty request gives counts[0] = 52,
// offsets[0] = 0 and kept = 1. With dims out of range the request and the counters stay as they
// were.
void h5r_add_slab_dim(int& dims, int count, int start, bool keep, int& kept) {
  H5SlabRequest& request = h5r_layer().h5r_slab_request;
  if (dims >= kH5MaxRank || dims < 0) return;
  ++dims;
  request.counts[static_cast<std::size_t>(dims - 1)] = static_cast<hsize_t>(count < 0 ? 0 : count);
  request.offsets[static_cast<std::size_t>(dims - 1)] = static_cast<hsize_t>(start < 1 ? 0 : start - 1);
  if (keep && kept >= 0 && kept < kH5MaxRank) {
    ++kept;
    request.array_extents[static_cast<std::size_t>(kept - 1)] = count;
    request.kept = kept;
  }
}

namespace {

// Lists the extents in the order given, for example "(52,3)"; rank 0 gives "()".
std::string extents_text(const hsize_t* extents, int rank) {
  std::string text = "(";
  for (int i = 0; i < rank; ++i) {
    if (i > 0) text += ",";
    text += std::to_string(extents[i]);
  }
  return text + ")";
}

}  // namespace

// Stops at the first check that fails and returns its status. plan.elements is set only on
// success, so a plan is usable only when the result is 0.
int h5r_plan_array_read(std::string_view file, std::string_view group, std::string_view name, int rank_n, bool slab,
                        long long capacity, H5ArrayReadPlan& plan) {
  int status = 0;
  if (h5r_object_missing(file, group, status)) return status;
  H5ReadLayer& layer = h5r_layer();
  if (!h5r_locate(file, group, layer.h5r_current_file, plan.location)) return kH5rNoFile;
  int rank = 0;
  H5Extents extents{};
  H5Extents max_extents{};
  h5r_get_dataset_dims(plan.location, name, rank, extents, max_extents, status);
  if (status != 0) return status;
  // The shape is recorded before the fit checks, so the dataset's real extents can still be looked
  // up after a refusal.
  H5ReadShape& shape = layer.h5r_shape;
  shape.rank = rank;
  shape.extents = extents;
  shape.max_extents = max_extents;
  H5SlabRequest& request = layer.h5r_slab_request;
  // A whole read describes itself through the same request, so the extent loop at the end serves
  // both cases. The counts and offsets of an earlier hyperslab are left alone.
  if (!slab) {
    request.array_extents = {};
    for (int i = 0; i < rank; ++i) {
      request.array_extents[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(extents[static_cast<std::size_t>(i)]);
    }
    request.kept = rank;
    shape.read_extents = extents;
  }
  plan.rank = rank;
  h5r_check_numeric(plan.location, name, status);
  if (status != 0) return status;
  std::size_t elements = 1;
  if (!slab) {
    if (rank != rank_n) {
      h5r_refuse(name,
                 " The dataset has rank " + std::to_string(rank) + " extents " + extents_text(extents.data(), rank) +
                     "; the reader has rank " + std::to_string(rank_n),
                 status);
      return status;
    }
    if (!h5_element_count(extents.data(), rank, elements)) {
      h5r_refuse(name, " The dataset's extents " + extents_text(extents.data(), rank) + " hold more values than an array can",
                 status);
      return status;
    }
  } else {
    // The reader's rank must match the dimensions kept, not the dataset's rank: a rank 3 dataset
    // with one dropped dimension needs a rank 2 reader.
    if (request.kept != rank_n) {
      h5r_refuse(name,
                 " The hyperslab keeps " + std::to_string(request.kept) + " dimensions; the reader has rank " +
                     std::to_string(rank_n),
                 status);
      return status;
    }
    std::size_t kept = 1;
    H5Extents kept_extents{};
    for (int i = 0; i < rank_n; ++i) {
      const std::int64_t e = request.array_extents[static_cast<std::size_t>(i)];
      kept_extents[static_cast<std::size_t>(i)] = static_cast<hsize_t>(e < 0 ? 0 : e);
    }
    // The selected values are counted over the dataset's full rank, so slots this request did not
    // set take part with whatever they hold.
    if (!h5_element_count(request.counts.data(), rank, elements) ||
        !h5_element_count(kept_extents.data(), rank_n, kept)) {
      h5r_refuse(name, " The hyperslab holds more values than an array can", status);
      return status;
    }
    // Catches a dropped dimension with a count other than 1. Counts 52, 1, 3 with the middle one
    // dropped give 156 on both sides; a middle count of 2 would select 312 values for 156 places.
    if (elements != kept) {
      h5r_refuse(name,
                 " The hyperslab selects " + std::to_string(elements) + " values; its kept dimensions hold " +
                     std::to_string(kept),
                 status);
      return status;
    }
  }
  // A capacity of -1 means the array has no storage yet and will be made to fit. An existing array
  // may be larger than the read, but not smaller.
  if (capacity >= 0 && elements > static_cast<std::size_t>(capacity)) {
    h5r_refuse(name,
               " The read gives " + std::to_string(elements) + " values; the array has room for " +
                   std::to_string(capacity),
               status);
    return status;
  }
  // Array extents are 4-byte while dataset extents are 8-byte, so each is tested before it is
  // narrowed.
  for (int i = 0; i < rank_n; ++i) {
    const std::int64_t e = request.array_extents[static_cast<std::size_t>(i)];
    if (e > INT32_MAX) {
      h5r_refuse(name, " An extent of the read exceeds the 4-byte range", status);
      return status;
    }
    plan.extents[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(e < 0 ? 0 : e);
  }
  plan.elements = elements;
  return 0;
}

// Does its own checks because h5r_read_array admits no 8-byte integers.
int h5r_read_i8_1d(std::string_view file, std::string_view group, std::string_view name,
                   PArray<std::int64_t, 1>& array, bool slab) {
  int status = 0;
  if (h5r_object_missing(file, group, status)) return status;
  H5ReadLayer& layer = h5r_layer();
  hid_t location = 0;
  if (!h5r_locate(file, group, layer.h5r_current_file, location)) return kH5rNoFile;
  int rank = 0;
  H5Extents extents{};
  H5Extents max_extents{};
  h5r_get_dataset_dims(location, name, rank, extents, max_extents, status);
  if (status != 0) return status;
  layer.h5r_shape.rank = rank;
  layer.h5r_shape.extents = extents;
  layer.h5r_shape.max_extents = max_extents;
  // The refusal comes after the locate step and the extent query, so a missing file is reported
  // with its own status first, and h5r_shape already describes the dataset.
  if (slab) {
    h5r_print(" slab not implemented for integer(kind=8)");
    return kH5rMissing;
  }
  H5SlabRequest& request = layer.h5r_slab_request;
  request.array_extents = {};
  for (int i = 0; i < rank; ++i) {
    request.array_extents[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(extents[static_cast<std::size_t>(i)]);
  }
  request.kept = rank;
  // Rank 0 is refused as well; the lines below rely on extents[0] being the one real extent.
  if (rank != 1) {
    h5r_refuse(name, " The dataset has rank " + std::to_string(rank) + "; the reader has rank 1", status);
    return status;
  }
  if (extents[0] > static_cast<hsize_t>(INT32_MAX)) {
    h5r_refuse(name, " An extent of the dataset exceeds the 4-byte range", status);
    return status;
  }
  // Only an array without storage is shaped by the data; an existing one keeps its bounds.
  if (!array.has_storage()) array.allocate_extents({static_cast<std::int32_t>(extents[0])});
  h5r_read_whole<std::int64_t>(location, name,
                               std::span<std::int64_t>(array.data(), static_cast<std::size_t>(array.size())), status);
  return status;
}

namespace {

// Works with the layer's data_file, whereas the array readers use h5r_current_file. Returns true
// only when value was written; status is written only on failure.
template <class T>
bool read_scalar(std::string_view file, std::string_view group, std::string_view name, T& value, int& status) {
  int missing = 0;
  if (h5r_object_missing(file, group, missing)) {
    status = missing;
    return false;
  }
  H5ReadLayer& layer = h5r_layer();
  hid_t location = 0;
  if (!h5r_locate(file, group, layer.data_file, location)) {
    status = kH5rNoFile;
    return false;
  }
  // One value is a scalar or a list of one: a dataset of more dimensions
  // is not what the caller reads.
  int rank = 0;
  H5Extents extents{};
  H5Extents max_extents{};
  h5r_get_dataset_dims(location, name, rank, extents, max_extents, layer.h5r_hdferr);
  // The rank decides, not the number of elements: a 1 x 1 dataset is refused although it holds one
  // value.
  if (layer.h5r_hdferr == 0 && rank > 1) {
    h5r_refuse(name, " The dataset has rank " + std::to_string(rank) + "; a single value has rank 0 or 1",
               layer.h5r_hdferr);
    status = layer.h5r_hdferr;
    return false;
  }
  // A count read from a real would be cut without a word.
  if constexpr (std::is_same_v<T, std::int32_t>) {
    // Only a type that does not fit ends the read at this point; the test after the read looks at
    // the flag again.
    h5r_check_integer(location, name, layer.h5r_hdferr);
    if (layer.h5r_hdferr == kH5rDoesNotFit) {
      status = layer.h5r_hdferr;
      return false;
    }
  }
  // The data go through a local buffer so that a failed read leaves the caller's value as it was.
  T buffer{};
  h5r_read_whole<T>(location, name, std::span<T>(&buffer, 1), layer.h5r_hdferr);
  if (layer.h5r_hdferr != 0) {
    status = layer.h5r_hdferr;
    return false;
  }
  value = buffer;
  return true;
}

}  // namespace

// A successful read does not reset status, so the caller must set it to 0 beforehand to tell
// success from an older error.
void h5r_read_data_i4(std::string_view file, std::string_view group, std::string_view name, std::int32_t& value,
                      int& status) {
  (void)read_scalar(file, group, name, value, status);
}

void h5r_read_data_r4(std::string_view file, std::string_view group, std::string_view name, float& value,
                      int& status) {
  (void)read_scalar(file, group, name, value, status);
}

void h5r_read_data_i4_b(std::string_view file, std::string_view group, std::string_view name, bool& value,
                        int& status) {
  // Any stored integer other than 1, such as 2 or -1, gives false; after a failure value is not
  // touched.
  std::int32_t stored = 0;
  if (read_scalar(file, group, name, stored, status)) value = stored == 1;
}

}  // namespace vardolin
