// Attribute dictionaries and attribute writes of the result-file interface.
//
// An attr_dict is an ordered list of (key, value) texts that a writer fills
// and then hands to resfile_write_attributes (which puts every pair on a
// file, group or object and empties the dictionary), to a dataset write
// (resfile_write.hpp) or to a series write (resfile_series.hpp). Keys are
// kept up to 40 characters, values up to 200; trailing blanks are dropped,
// leading blanks stay. A key added twice is held twice, in order.
//
// On file each pair is one text attribute in the writing layer's form: the
// key (cut to 100 characters) as the name, the value cut to 100 characters,
// a fixed-length space-padded string in a dataspace of one element. At most
// 20 pairs go on one object; each further pair is dropped with the line
// " Attribute for non-existing dimension. Ingored". A pair whose name is
// already on the object replaces the old attribute.
//
// Growth: an empty dictionary takes 5 slots at its first add; a full one
// doubles (5, 10, 20, 40, ...). A cleared dictionary holds no slots.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Widths the dictionary keeps.
inline constexpr std::size_t kAttrKeyWidth = 40;
inline constexpr std::size_t kAttrValueWidth = 200;
// attr_dict_init takes at most this many pairs.
inline constexpr std::size_t kAttrInitPairs = 7;

// Ordered (key, value) pairs. keys and values hold `capacity` slots; slots
// count+1..capacity are empty. Texts are held without padding.
struct attr_dict {
  int capacity = 0;
  int count = 0;
  std::vector<std::string> keys;
  std::vector<std::string> values;
};

// One pair for attr_dict_init.
struct AttrPair {
  std::string_view key;
  std::string_view value;
};

// Appends (key, value), the key cut to 40 and the value to 200 characters,
// trailing blanks dropped; grows the dictionary first when it is full.
void attr_dict_add(attr_dict& dict, std::string_view key, std::string_view value);

// The integer with exactly its digits ("-7", "0", "1234567890").
void attr_dict_add_int(attr_dict& dict, std::string_view key, std::int32_t value);

// The 8-byte integer with exactly its digits, however many there are.
void attr_dict_add_int8(attr_dict& dict, std::string_view key, std::int64_t value);

// The number in list-directed notation (util/text real4_to_text,
// real8_to_text), trailing blanks dropped.
void attr_dict_add_real(attr_dict& dict, std::string_view key, float value);
void attr_dict_add_double(attr_dict& dict, std::string_view key, double value);

// "TRUE" when the lowest bit of the logical is set, else "FALSE".
void attr_dict_add_logical(attr_dict& dict, std::string_view key, std::int32_t value);

// Replaces the contents with the given pairs (the first seven when more are
// given): exactly as many slots as pairs, capacity = count. No pairs leave
// the dictionary cleared.
void attr_dict_init(attr_dict& dict, std::initializer_list<AttrPair> pairs);

// Makes room for one more pair as attr_dict_add would (5 slots when empty,
// double when full); appends nothing.
void attr_dict_reserve(attr_dict& dict);

// Capacity 0, count 0, no slots.
void attr_dict_clear(attr_dict& dict);

// Key and value of pair i (1-based, 1..count).
[[nodiscard]] std::string_view attr_dict_key(const attr_dict& dict, int i);
[[nodiscard]] std::string_view attr_dict_value(const attr_dict& dict, int i);

// Queues the dictionary's pairs in slots 1..count of the writing layer's
// attribute queue (pairs beyond the 20th dropped with their line). The
// dictionary is left as it is.
void resfile_queue_dict(const attr_dict& dict);

// Switch 1: puts every pair of the dictionary on the object `object` in
// `group` of `file` (a dataset or a group, found by its link; when there is
// no such link, on the group itself), or without an object name on the
// group itself (an empty group path: the file root); then empties the
// dictionary. The group path is created where missing; a file the writing
// layer does not hold is created anew. With an object name resfile_status
// takes the first failure of the link test, the open and the close (0 when
// none). A location that cannot be reached attaches nothing; the pairs
// queued for it are dropped either way. Another switch: nothing happens and
// the dictionary keeps its pairs.
void resfile_write_attributes(int sw, std::string_view file, std::string_view group, attr_dict& dict,
                              std::optional<std::string_view> object = std::nullopt);

// Switch 1: writes an attribute of n integers, each a 1 x 1 array of 64-bit
// integers, on the existing dataset `dataset` in `group`. The failure (a
// missing dataset, n beyond the values given) is left in the writing
// layer's status, where resfile_error sees it.
void resfile_write_int_array_attribute(int sw, std::string_view file, std::string_view group,
                                       std::string_view dataset, std::string_view name, int n,
                                       std::span<const std::int32_t> values);

// The same from 8-byte integers, the dataspace's maximum extent unlimited.
void resfile_write_kind_array_attribute(int sw, std::string_view file, std::string_view group,
                                        std::string_view dataset, std::string_view name, int n,
                                        std::span<const std::int64_t> values);

}  // namespace vardolin
