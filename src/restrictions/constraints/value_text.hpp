// List-directed reading of one value text of a constraints section (the
// text of a VALUE element), and the name-to-setter tables of the variable
// handlers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/format/format.hpp"

namespace vardolin {

// Reads one item of the given kind from `text` by the list-directed rules.
// Returns 0, kIoEnd when the text holds no value, or kIoErrRead when the
// value does not fit the item; the item changes only when a value is read
// (a null value leaves it).
template <class T>
[[nodiscard]] int read_value_text(std::string_view text, T& item) {
  ListReader reader(lines_of(text));
  return reader.read(item);
}

// One row of a variable handler's table: the variable's name (compared
// exactly) and the routine that stores its value text into the context
// object, returning the read status.
template <class Context>
struct VariableSetter {
  std::string_view name;
  int (*set)(Context& context, std::string_view value);
};

// Finds `name` in the table and runs its setter; a name not in the table is
// ignored (status 0).
template <class Context, std::size_t N>
[[nodiscard]] int run_setter(const VariableSetter<Context> (&table)[N], Context& context, std::string_view name,
                             std::string_view value) {
  for (const auto& row : table)
    if (row.name == name) return row.set(context, value);
  return 0;
}

}  // namespace vardolin
