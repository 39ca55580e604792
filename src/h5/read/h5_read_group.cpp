// Group-path resolution, object access, attribute readers and group listing.
#include "h5/read/h5_read_group.hpp"

#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_layer.hpp"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace vardolin {

// Copies the non-empty pieces between slashes and joins them with one "/". For "/A//B/" the pieces
// are "", "A", "", "B" and "", which gives "A/B". Registry keys for nested groups rely on this
// form, so two spellings of a path find the same entry.
std::string h5_normal_path(std::string_view path) {
  const std::string_view p = h5_trim(path);
  std::string out;
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t slash = p.find('/', start);
    // The end of the text acts as a last slash. The next start is then size + 1, which ends the
    // loop.
    if (slash == std::string_view::npos) slash = p.size();
    if (slash > start) {
      if (!out.empty()) out += '/';
      out.append(p.substr(start, slash - start));
    }
    start = slash + 1;
  }
  return out;
}

namespace {

// Opens one level and stores its identifier in the entry. The identifier is zeroed first, so every
// failing way out leaves 0, the value that other methods take as "not usable". While h5r_hdferr
// holds an earlier failure the library is not called, but the message is still printed.
void open_into(h5_group_entry& group, hid_t location, const std::string& level) {
  H5ReadLayer& layer = h5r_layer();
  group.group_id = 0;
  if (layer.h5r_hdferr == 0 && location > 0) {
    const hid_t id = H5Gopen2(location, level.c_str(), H5P_DEFAULT);
    layer.h5r_hdferr = h5_status(id);
    if (id >= 0) {
      group.group_id = id;
      return;
    }
  } else if (layer.h5r_hdferr == 0) {
    layer.h5r_hdferr = -1;  // the parent level failed to open
  }
  h5r_print(" Read_Error opening group: ");
}

std::shared_ptr<h5_group_entry> find_group(h5_file_entry& file, std::string_view key) {
  auto node = h5reg_find(file.groups, key);
  return node ? h5list_get<h5_group_entry>(*node) : nullptr;
}

// Finds or creates the entry for one level. `key` is the full path used in the registry, `level`
// the link name below parent_id: for "A/B" these are "A/B" and "B".
void open_level(h5_file_entry& file, const std::string& key, const std::string& level, hid_t parent_id) {
  if (auto group = find_group(file, key)) {
    // An entry marked open is left alone even if its identifier is 0, which is what prevents a
    // second attempt and a second message. One not marked open is reopened in place, without
    // raising group_count.
    if (!group->open) {
      open_into(*group, parent_id, level);
      group->open = true;
    }
    return;
  }
  ++file.group_count;
  auto group = std::make_shared<h5_group_entry>();
  group->file_id = file.file_id;
  group->parent_id = parent_id;
  group->name = key;
  open_into(*group, parent_id, level);
  // Set whether or not the open worked: the flag means that it was attempted, and group_id tells
  // the result.
  group->open = true;
  // The insert below needs first(), so an empty group list is prepared beforehand.
  if (file.groups.empty()) h5_prepare_file_lists(file);
  h5list_insert(file.groups, file.groups.first(), group);
}

// Location of an attribute read's group path: the file for the root.
// The whole path must exist: a missing level gives 0 rather than the deepest
// existing level, so an attribute is never read from another object.
hid_t group_location(std::string_view file, h5_file_entry& entry, std::string_view group) {
  const std::string_view g = h5_trim(group);
  if (g == "/" || g == "." || h5_normal_path(g).empty()) return entry.file_id;
  // Tested first so that a missing level is not registered as a failed group. A one-character
  // group such as "A" also ends here with 0, because h5r_object_exists answers false for it.
  if (!h5r_object_exists(file, g)) return 0;
  return h5r_open_group_path(entry, g);
}

// Opens the object `object` below the group path for attribute access.
// Returns the object identifier (> 0), 0 when it could not be opened, or -1
// when the object does not exist (h5r_hdferr is then 100).
hid_t open_attribute_object(std::string_view file, std::string_view group, std::string_view object) {
  H5ReadLayer& layer = h5r_layer();
  h5r_open_file(file);
  auto entry = h5r_find_file(file);
  if (!entry) return 0;
  const hid_t location = group_location(file, *entry, group);
  const std::string name = h5_c_name(object);
  // A group that is missing and one that exists but fails to open both end here, so the caller
  // sees kH5rObjectMissing for either.
  if (location <= 0) {
    layer.h5r_hdferr = kH5rObjectMissing;
    return -1;
  }
  // An empty name or "." means the group itself, for which there is no link to test.
  if (!name.empty() && name != ".") {
    const htri_t exists = H5Lexists(location, name.c_str(), H5P_DEFAULT);
    if (exists <= 0) {
      layer.h5r_hdferr = kH5rObjectMissing;
      return -1;
    }
  }
  // H5Oopen accepts groups and datasets alike. The caller owns the returned identifier and must
  // release it with H5Oclose.
  const hid_t obj = H5Oopen(location, name.empty() ? "." : name.c_str(), H5P_DEFAULT);
  layer.h5r_hdferr = h5_status(obj);
  return obj < 0 ? 0 : obj;
}

// std::to_chars ignores the locale and gives the shortest text that reads back as the same value,
// so 0.1 gives "0.1" and 3.0 gives "3". It writes no terminator, hence the end taken from res.ptr.
// The 64 characters hold any long long or double.
template <class T>
std::string number_text(T value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

// Value of an open attribute as text, read through a memory type sized from
// the file. Library failures go to `status`.
std::string attribute_text(hid_t attr, int& status) {
  std::string value;
  const hid_t ftype = H5Aget_type(attr);
  const hid_t space = H5Aget_space(attr);
  // Both identifiers are requested before either is checked, so the one that succeeded has to be
  // closed here.
  if (ftype < 0 || space < 0) {
    status = -1;
    if (ftype >= 0) H5Tclose(ftype);
    if (space >= 0) H5Sclose(space);
    return value;
  }
  const hssize_t npoints = H5Sget_simple_extent_npoints(space);
  const H5T_class_t cls = H5Tget_class(ftype);
  // An attribute without values gives empty text and leaves `status` alone, as does a type class
  // that none of the branches handles. With several values only the first is returned.
  if (npoints > 0) {
    const auto n = static_cast<std::size_t>(npoints);
    if (cls == H5T_STRING && H5Tis_variable_str(ftype) > 0) {
      const hid_t mem = H5Tcopy(ftype);
      std::vector<char*> cells(n, nullptr);
      status = h5_status(H5Aread(attr, mem, cells.data()));
      if (status == 0 && cells[0] != nullptr) value = cells[0];
      // The library allocated each string during the read, so it must free them. This needs the
      // memory type and the dataspace, which are therefore closed afterwards.
      if (status == 0) H5Dvlen_reclaim(mem, space, H5P_DEFAULT, cells.data());
      H5Tclose(mem);
    } else if (cls == H5T_STRING) {
      const std::size_t size = H5Tget_size(ftype);
      const hid_t mem = H5Tcopy(ftype);
      // With null padding the unused bytes arrive as '\0', where the text is cut below, and a
      // string that fills its whole size keeps its last character.
      H5Tset_strpad(mem, H5T_STR_NULLPAD);
      std::vector<char> buf(size * n + 1, '\0');
      status = h5_status(H5Aread(attr, mem, buf.data()));
      if (status == 0) {
        // The buffer holds all n strings back to back without separators, so the view is limited
        // to the first. For size 8 and n = 3 it covers bytes 0 to 7 of 25.
        std::string_view first(buf.data(), size);
        value = std::string(first.substr(0, first.find('\0')));
      }
      H5Tclose(mem);
    } else if (cls == H5T_INTEGER) {
      std::vector<long long> buf(n);
      status = h5_status(H5Aread(attr, H5T_NATIVE_LLONG, buf.data()));
      if (status == 0) value = number_text(buf[0]);
    } else if (cls == H5T_FLOAT) {
      std::vector<double> buf(n);
      status = h5_status(H5Aread(attr, H5T_NATIVE_DOUBLE, buf.data()));
      if (status == 0) value = number_text(buf[0]);
    }
  }
  H5Sclose(space);
  H5Tclose(ftype);
  return std::string(h5_trim(value));
}

// Reads every value in the type given by `memtype`, which must match T in size and kind because
// the library writes straight into the vector. Any failure returns an empty vector.
template <class T>
std::vector<T> attribute_values(hid_t attr, hid_t memtype, int& status) {
  std::vector<T> values;
  const hid_t space = H5Aget_space(attr);
  if (space < 0) {
    status = h5_status(space);
    return values;
  }
  const hssize_t npoints = H5Sget_simple_extent_npoints(space);
  H5Sclose(space);
  // An array-typed attribute holds several values per point.
  const hid_t ftype = H5Aget_type(attr);
  std::size_t per_point = 1;
  if (ftype >= 0 && H5Tget_class(ftype) == H5T_ARRAY) {
    const int nd = H5Tget_array_ndims(ftype);
    // The rank is checked before the extents are fetched, because `dims` has room for kH5MaxRank
    // of them only.
    if (nd > 0 && nd <= kH5MaxRank) {
      hsize_t dims[kH5MaxRank];
      H5Tget_array_dims2(ftype, dims);
      for (int d = 0; d < nd; ++d) per_point *= dims[d];
      // The file's elements are arrays, so the memory type must be an array of the same shape. An
      // attribute of 2 points with arrays of 3 gives per_point = 3 and 6 values in one flat
      // vector.
      const hid_t mem = H5Tarray_create2(memtype, static_cast<unsigned>(nd), dims);
      values.resize(static_cast<std::size_t>(npoints > 0 ? npoints : 0) * per_point);
      // An attribute without values has nothing to read (the library refuses
      // a read into no buffer).
      if (!values.empty()) status = h5_status(H5Aread(attr, mem, values.data()));
      H5Tclose(mem);
    } else {
      status = -1;
    }
  } else if (npoints > 0) {
    values.resize(static_cast<std::size_t>(npoints));
    status = h5_status(H5Aread(attr, memtype, values.data()));
  }
  if (ftype >= 0) H5Tclose(ftype);
  // A failed read may have filled part of the buffer, so nothing of it is handed on.
  if (status != 0) values.clear();
  return values;
}

template <class T>
std::vector<T> read_int_attribute_values(std::string_view file, std::string_view group, std::string_view object,
                                         std::string_view attribute, hid_t memtype) {
  std::vector<T> values;
  const hid_t obj = open_attribute_object(file, group, object);
  // Covers both the missing object (-1) and the one that failed to open (0). Neither leaves an
  // identifier to close.
  if (obj <= 0) return values;
  H5ReadLayer& layer = h5r_layer();
  const std::string name = h5_c_name(attribute);
  // A missing attribute is no failure: the result is empty and h5r_hdferr stays as opening the
  // object left it.
  if (H5Aexists(obj, name.c_str()) > 0) {
    const hid_t attr = H5Aopen(obj, name.c_str(), H5P_DEFAULT);
    if (attr >= 0) {
      values = attribute_values<T>(attr, memtype, layer.h5r_hdferr);
      H5Aclose(attr);
    } else {
      layer.h5r_hdferr = h5_status(attr);
    }
  }
  H5Oclose(obj);
  return values;
}

// Walks the attributes by index and hands each name and open identifier to `fill`, which must not
// close it. An attribute that cannot be opened is still reported, with an empty name and a
// negative identifier, so the number of calls equals the returned count.
template <class Fill>
int read_attribute_list(std::string_view file, std::string_view group, std::string_view object, Fill fill) {
  const hid_t obj = open_attribute_object(file, group, object);
  if (obj < 0) return -1;
  if (obj == 0) return 0;
  H5ReadLayer& layer = h5r_layer();
  H5O_info_t info;
  int count = 0;
  if (H5Oget_info2(obj, &info, H5O_INFO_NUM_ATTRS) >= 0) count = static_cast<int>(info.num_attrs);
  for (int i = 0; i < count; ++i) {
    const hid_t attr = H5Aopen_by_idx(obj, ".", H5_INDEX_NAME, H5_ITER_NATIVE, static_cast<hsize_t>(i),
                                      H5P_DEFAULT, H5P_DEFAULT);
    if (attr < 0) {
      layer.h5r_hdferr = h5_status(attr);
      fill(std::string(), attr);
      continue;
    }
    // The first call only asks for the length. The second passes one more than that, since the
    // size includes the terminator, which lands on the string's own: a name of 5 characters is
    // read with size 6.
    const ssize_t len = H5Aget_name(attr, 0, nullptr);
    std::string name(len > 0 ? static_cast<std::size_t>(len) : 0, '\0');
    if (len > 0) H5Aget_name(attr, static_cast<std::size_t>(len) + 1, name.data());
    fill(std::move(name), attr);
    H5Aclose(attr);
  }
  H5Oclose(obj);
  return count;
}

struct ListingVisit {
  H5GroupListing* listing;
};

// Called by H5Literate once per link. It returns 0 in every case, because a positive value would
// stop the iteration and a negative one would make it fail. Objects that are neither groups nor
// datasets are passed over.
herr_t list_group_visit(hid_t group, const char* name, const H5L_info_t*, void* data) {
  auto* visit = static_cast<ListingVisit*>(data);
  H5O_info_t info;
  herr_t ok = -1;
  // The query fails for a link whose target is gone. The macros keep the library from printing its
  // error stack for this expected case.
  H5E_BEGIN_TRY { ok = H5Oget_info_by_name2(group, name, &info, H5O_INFO_BASIC, H5P_DEFAULT); }
  H5E_END_TRY;
  if (ok < 0) return 0;  // a dangling link names no object
  if (info.type == H5O_TYPE_GROUP) visit->listing->groups.emplace_back(name);
  if (info.type == H5O_TYPE_DATASET) visit->listing->datasets.emplace_back(name);
  return 0;
}

}  // namespace

void h5r_open_group(h5_file_entry& file, std::string_view name) {
  const std::string level = h5_c_name(name);
  // Directly below the root the registry key and the link name are the same.
  open_level(file, level, level, file.file_id);
}

void h5r_open_subgroup(h5_file_entry& file, std::string_view name, std::optional<std::string_view> parent) {
  const std::string level = h5_c_name(name);
  if (!parent || h5_trim(*parent).empty()) {
    open_level(file, level, level, file.file_id);
    return;
  }
  const std::string parent_key(h5_trim(*parent));
  hid_t parent_id = file.file_id;
  // h5r_open_group_path works from left to right, so the parents it names are registered by now. A
  // parent that failed to open passes on 0, which open_into treats as a failure of this level too.
  if (auto p = find_group(file, parent_key)) parent_id = p->group_id;
  open_level(file, parent_key + "/" + level, level, parent_id);
}

hid_t h5r_open_group_path(h5_file_entry& file, std::string_view path) {
  const std::string p = h5_normal_path(path);
  const std::size_t n = p.size();
  if (n == 0) return 0;
  // An entry with identifier 0 is not accepted as a result. The code below then meets it again in
  // open_level, which does not retry, and the method ends with 0.
  if (auto g = find_group(file, p); g && g->group_id != 0) return g->group_id;
  // Longest registered prefix.
  std::size_t rest = 0;
  hid_t prefix_id = 0;
  // Cuts one level at a time from the right. For "A/B/C" it tries "A/B", then "A"; if "A" is
  // found, rest becomes 2 and opening starts at "B". The test for pos == 0 keeps pos - 1 from
  // wrapping around.
  for (std::size_t pos = p.rfind('/'); pos != std::string::npos; pos = pos == 0 ? std::string::npos : p.rfind('/', pos - 1)) {
    if (auto g = find_group(file, p.substr(0, pos)); g && g->group_id != 0) {
      prefix_id = g->group_id;
      rest = pos + 1;
      break;
    }
  }
  // A one-character path has no shorter prefix, so prefix_id is still 0 here and nothing is opened
  // or registered.
  if (rest >= n || n < 2) return prefix_id;
  // Open the remaining levels from left to right.
  std::size_t start = rest;
  for (;;) {
    const std::size_t slash = p.find('/', start);
    const std::string level = p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (start == 0) {
      h5r_open_group(file, level);
    } else {
      // start - 1 leaves out the slash before the level: in "A/B/C", start = 4 gives level "C" and
      // parent "A/B".
      h5r_open_subgroup(file, level, std::string_view(p).substr(0, start - 1));
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // The open functions return nothing, so the identifier is fetched from the registry, and is 0 if
  // the last level failed.
  auto g = find_group(file, p);
  return g ? g->group_id : 0;
}

hid_t h5r_open_object(std::string_view file, std::string_view path) {
  h5r_open_file(file);
  auto entry = h5r_find_file(file);
  if (!entry || entry->file_id == 0) return 0;
  const std::string p = h5_normal_path(path);
  if (p.empty()) return entry->file_id;
  H5ReadLayer& layer = h5r_layer();
  hid_t location = entry->file_id;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = p.find('/', start);
    const std::string level = p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const htri_t exists = H5Lexists(location, level.c_str(), H5P_DEFAULT);
    layer.h5r_hdferr = h5_status(exists);
    // The walk stops at the first missing level and returns its parent. With "A/B/C" and no "C"
    // that is the group "A/B"; with no "A" it is the file. A path of a single missing level gives
    // 0 instead.
    if (exists <= 0) return start == 0 && slash == std::string::npos ? 0 : location;
    // Reached only for a link that exists, so a missing level neither prints a message nor leaves
    // a failed entry in the registry.
    location = h5r_open_group_path(*entry, p.substr(0, slash));
    if (slash == std::string::npos || location == 0) return location;
    start = slash + 1;
  }
}

bool h5r_attribute_exists(std::string_view file, std::string_view group, std::string_view object,
                          std::string_view attribute) {
  h5r_open_file(file);
  auto entry = h5r_find_file(file);
  if (!entry) return false;
  const hid_t location = group_location(file, *entry, group);
  if (location <= 0) return false;
  const std::string obj = h5_c_name(object);
  htri_t exists = -1;
  // A missing object makes this call fail rather than answer "no". That too counts as false, so
  // the library's error output is silenced and h5r_hdferr is not touched.
  H5E_BEGIN_TRY {
    exists = H5Aexists_by_name(location, obj.empty() ? "." : obj.c_str(), h5_c_name(attribute).c_str(), H5P_DEFAULT);
  }
  H5E_END_TRY;
  return exists > 0;
}

std::string h5r_read_text_attribute(std::string_view file, std::string_view group, std::string_view object,
                                    std::string_view attribute) {
  std::string value;
  const hid_t obj = open_attribute_object(file, group, object);
  if (obj <= 0) return value;
  H5ReadLayer& layer = h5r_layer();
  const std::string name = h5_c_name(attribute);
  if (H5Aexists(obj, name.c_str()) > 0) {
    const hid_t attr = H5Aopen(obj, name.c_str(), H5P_DEFAULT);
    if (attr >= 0) {
      // The status goes straight into h5r_hdferr, so empty text from a failed read can be told
      // from an attribute that is really empty.
      value = attribute_text(attr, layer.h5r_hdferr);
      H5Aclose(attr);
    } else {
      layer.h5r_hdferr = h5_status(attr);
    }
  }
  H5Oclose(obj);
  return value;
}

int h5r_read_int_attribute(std::string_view file, std::string_view group, std::string_view object,
                           std::string_view attribute) {
  const auto values = read_int_attribute_values<std::int32_t>(file, group, object, attribute, H5T_NATIVE_INT32);
  // A stored 0 and a missing attribute look the same to the caller; h5r_attribute_exists tells
  // them apart.
  return values.empty() ? 0 : values.front();
}

std::vector<std::int32_t> h5r_read_int_array_attribute(std::string_view file, std::string_view group,
                                                       std::string_view object, std::string_view attribute) {
  return read_int_attribute_values<std::int32_t>(file, group, object, attribute, H5T_NATIVE_INT32);
}

std::vector<std::int64_t> h5r_read_int8_array_attribute(std::string_view file, std::string_view group,
                                                        std::string_view object, std::string_view attribute) {
  return read_int_attribute_values<std::int64_t>(file, group, object, attribute, H5T_NATIVE_INT64);
}

int h5r_read_attributes(std::string_view file, std::string_view group, std::string_view object,
                        std::vector<H5Attribute>& attributes) {
  // Cleared before the object is opened, so a missing object leaves an empty list, not the
  // previous one.
  attributes.clear();
  int& status = h5r_layer().h5r_hdferr;
  return read_attribute_list(file, group, object, [&](std::string name, hid_t attr) {
    H5Attribute a;
    a.name = std::move(name);
    // An attribute that could not be opened keeps its place with an empty name and value, so the
    // list is as long as the returned count.
    if (attr >= 0) a.value = attribute_text(attr, status);
    attributes.push_back(std::move(a));
  });
}

int h5r_read_attribute_names(std::string_view file, std::string_view group, std::string_view object,
                             std::vector<std::string>& names) {
  names.clear();
  return read_attribute_list(file, group, object,
                             [&](std::string name, hid_t) { names.push_back(std::move(name)); });
}

int h5r_count_attributes(std::string_view file, std::string_view path) {
  H5ReadLayer& layer = h5r_layer();
  if (!h5r_object_exists(file, path)) {
    layer.h5r_hdferr = kH5rObjectMissing;
    return -1;
  }
  auto entry = h5r_find_file(file);
  if (!entry) {
    layer.h5r_hdferr = kH5rObjectMissing;
    return -1;
  }
  std::string p = h5_normal_path(path);
  // A path naming the root normalises to nothing, and H5Oopen needs a name, so "." stands for the
  // file's root group.
  if (p.empty()) p = ".";
  const hid_t obj = H5Oopen(entry->file_id, p.c_str(), H5P_DEFAULT);
  layer.h5r_hdferr = h5_status(obj);
  // Here -1 comes with the library's status in h5r_hdferr, unlike the missing object above, which
  // sets kH5rObjectMissing.
  if (obj < 0) return -1;
  H5O_info_t info;
  int count = -1;
  if (H5Oget_info2(obj, &info, H5O_INFO_NUM_ATTRS) >= 0) count = static_cast<int>(info.num_attrs);
  H5Oclose(obj);
  return count;
}

H5GroupListing h5r_list_group(std::string_view file, std::string_view group) {
  H5GroupListing listing;
  std::error_code ec;
  std::string os(h5_trim(file));
  for (char& c : os) {
    if (c == '\\') c = '/';
  }
  // Tested ahead of h5r_open_file, which would print a message for a missing file. Here that case
  // is silent and leaves h5r_hdferr unchanged.
  if (!std::filesystem::exists(os, ec)) return listing;
  h5r_open_file(file);
  auto entry = h5r_find_file(file);
  if (!entry) return listing;
  const hid_t location = group_location(file, *entry, group);
  if (location <= 0) return listing;
  ListingVisit visit{&listing};
  hsize_t index = 0;
  H5ReadLayer& layer = h5r_layer();
  // Iteration starts at index 0 and visits the direct links only, without descending into
  // subgroups. If it fails, the names collected so far are still returned and h5r_hdferr tells of
  // the failure.
  layer.h5r_hdferr = h5_status(H5Literate(location, H5_INDEX_NAME, H5_ITER_NATIVE, &index, list_group_visit, &visit));
  return listing;
}

}  // namespace vardolin
