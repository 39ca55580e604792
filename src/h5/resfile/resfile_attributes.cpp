// Attribute dictionaries and attribute writes of the result-file interface.
#include "h5/resfile/resfile_attributes.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_attribute.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "util/text/fixed_text.hpp"

#include <hdf5.h>

#include <algorithm>
#include <array>
#include <string>

namespace vardolin {

namespace {

// Slots a dictionary starts with.
constexpr int kFirstCapacity = 5;
// Width of the scratch text the typed adds write their number into.
constexpr std::size_t kScratchWidth = 100;

// The text cut to `width` characters, then without trailing blanks.
std::string kept(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, std::min(text.size(), width)));
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  return s;
}

void set_slots(attr_dict& dict, int capacity) {
  dict.capacity = capacity;
  dict.keys.resize(static_cast<std::size_t>(capacity));
  dict.values.resize(static_cast<std::size_t>(capacity));
}

// A number written by a fixed-text routine into a blank scratch text, then
// added without its trailing blanks.
template <class F>
void add_converted(attr_dict& dict, std::string_view key, F&& convert) {
  std::array<char, kScratchWidth> scratch;
  scratch.fill(' ');
  convert(std::span<char>(scratch));
  attr_dict_add(dict, key, std::string_view(scratch.data(), scratch.size()));
}

// Whether the object `path` (levels separated by "/") exists below the
// location; each level is tested only when the one before it exists, so a
// missing level asks the library nothing that would fail. The first failure
// of the library's answers goes to `failure`.
bool object_exists(hid_t location, const std::string& path, H5wFirstFailure& failure) {
  if (path.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string prefix = path.substr(0, slash);
    const htri_t exists = H5Lexists(location, prefix.c_str(), H5P_DEFAULT);
    if (failure(exists) != 0 || exists == 0) return false;
    if (slash == std::string::npos || slash + 1 == path.size()) return true;
    start = slash + 1;
  }
}

}  // namespace

void attr_dict_reserve(attr_dict& dict) {
  if (dict.count == 0) {
    attr_dict_clear(dict);
    set_slots(dict, kFirstCapacity);
  } else if (dict.count >= dict.capacity) {
    set_slots(dict, dict.capacity * 2);
  }
}

void attr_dict_add(attr_dict& dict, std::string_view key, std::string_view value) {
  attr_dict_reserve(dict);
  const auto slot = static_cast<std::size_t>(dict.count);
  dict.keys[slot] = kept(key, kAttrKeyWidth);
  dict.values[slot] = kept(value, kAttrValueWidth);
  ++dict.count;
}

void attr_dict_add_int(attr_dict& dict, std::string_view key, std::int32_t value) {
  add_converted(dict, key, [value](std::span<char> text) { int_to_text(value, text); });
}

void attr_dict_add_int8(attr_dict& dict, std::string_view key, std::int64_t value) {
  // Written here in full: the fixed-text routine stops at 14 digits and
  // would leave the scratch text as it was.
  attr_dict_add(dict, key, std::to_string(value));
}

void attr_dict_add_real(attr_dict& dict, std::string_view key, float value) {
  add_converted(dict, key, [value](std::span<char> text) { real4_to_text(value, text); });
}

void attr_dict_add_double(attr_dict& dict, std::string_view key, double value) {
  add_converted(dict, key, [value](std::span<char> text) { real8_to_text(value, text); });
}

void attr_dict_add_logical(attr_dict& dict, std::string_view key, std::int32_t value) {
  add_converted(dict, key, [value](std::span<char> text) { logical_to_text(value, text); });
}

void attr_dict_init(attr_dict& dict, std::initializer_list<AttrPair> pairs) {
  attr_dict_clear(dict);
  const std::size_t n = std::min(pairs.size(), kAttrInitPairs);
  if (n == 0) return;
  set_slots(dict, static_cast<int>(n));
  std::size_t i = 0;
  for (const AttrPair& p : pairs) {
    if (i == n) break;
    dict.keys[i] = kept(p.key, kAttrKeyWidth);
    dict.values[i] = kept(p.value, kAttrValueWidth);
    ++i;
  }
  dict.count = static_cast<int>(n);
}

void attr_dict_clear(attr_dict& dict) {
  dict.capacity = 0;
  dict.count = 0;
  dict.keys.clear();
  dict.keys.shrink_to_fit();
  dict.values.clear();
  dict.values.shrink_to_fit();
}

std::string_view attr_dict_key(const attr_dict& dict, int i) {
  if (i < 1 || i > dict.count) return {};
  return dict.keys[static_cast<std::size_t>(i - 1)];
}

std::string_view attr_dict_value(const attr_dict& dict, int i) {
  if (i < 1 || i > dict.count) return {};
  return dict.values[static_cast<std::size_t>(i - 1)];
}

void resfile_queue_dict(const attr_dict& dict) {
  for (int i = 1; i <= dict.count; ++i) {
    h5w_queue_attribute(i, attr_dict_key(dict, i), attr_dict_value(dict, i));
  }
}

void resfile_write_attributes(int sw, std::string_view file, std::string_view group, attr_dict& dict,
                              std::optional<std::string_view> object) {
  if (sw != 1) return;
  resfile_queue_dict(dict);
  const hid_t location = h5w_open_location(file, group);
  if (location < 0) {
    // Nothing to attach them to: the pairs must not wait for another object.
    h5w_clear_attributes();
  } else if (!object) {
    h5w_write_queued_attributes(location);
  } else {
    H5wFirstFailure failure;
    const std::string name(h5w_strip(*object));
    if (object_exists(location, name, failure)) {
      const hid_t target = H5Oopen(location, name.c_str(), H5P_DEFAULT);
      if (failure(target) == 0) {
        h5w_write_queued_attributes(target);
        failure(H5Oclose(target));
      } else {
        h5w_clear_attributes();
      }
    } else {
      h5w_write_queued_attributes(location);
    }
    resfile_status() = failure.status;
  }
  attr_dict_clear(dict);
}

void resfile_write_int_array_attribute(int sw, std::string_view file, std::string_view group,
                                       std::string_view dataset, std::string_view name, int n,
                                       std::span<const std::int32_t> values) {
  if (sw != 1) return;
  const hid_t location = h5w_open_location(file, group);
  if (location >= 0) h5w_write_int_array_attribute(location, dataset, name, n, values);
}

void resfile_write_kind_array_attribute(int sw, std::string_view file, std::string_view group,
                                        std::string_view dataset, std::string_view name, int n,
                                        std::span<const std::int64_t> values) {
  if (sw != 1) return;
  const hid_t location = h5w_open_location(file, group);
  if (location >= 0) h5w_write_kind_array_attribute(location, dataset, name, n, values);
}

}  // namespace vardolin
