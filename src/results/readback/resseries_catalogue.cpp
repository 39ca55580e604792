// The read-back catalogue of result series.
#include "results/readback/resseries_catalogue.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_column.hpp"
#include "h5/read/h5_read_file.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/readback/series_handle.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <array>

namespace vardolin {

namespace {

// Keeps the handles of read-back series in the slots of one shared catalogue and loads the file
// description that each handle needs. resseries_find_or_add looks a series up by file, group and
// series name and takes a slot only when none matches; resseries_prepare then fills the handle,
// and resseries_release empties slots again. Empty names mark a free slot, and the two counters
// slot_count and live_count tell whether a free slot lies among those already used. Each add and
// release must keep these counters in step with the names.
constexpr std::string_view kPeriodGroup = "result_description/PRISAVSNITT.DATA";
constexpr std::string_view kDescription = "result_description";

// Keys are compared in this cut form, so two names that differ only beyond the width limit count
// as the same series.
std::string stored_name(std::string_view name) {
  std::string s(trimmed(name));
  if (s.size() > kResultNameWidth) s.resize(kResultNameWidth);
  return s;
}

bool same(std::string_view a, std::string_view b) { return trimmed(a) == trimmed(b); }

bool released(const result_series_handle& h) {
  return h.file_name.empty() && h.group_name.empty() && h.series_name.empty();
}

// The names searched for are cut like the stored ones; without that an overlong name would never
// find its own entry.
bool matches(const result_series_handle& h, std::string_view file, std::string_view group,
             std::string_view series) {
  return same(h.file_name, stored_name(file)) && same(h.group_name, stored_name(group)) &&
         same(h.series_name, stored_name(series));
}

// Slot i (1-based).
result_series_handle& slot(result_series_catalogue& c, std::int32_t i) {
  return c.slots[static_cast<std::size_t>(i - 1)];
}

// Serves both a slot about to be filled and one being dropped, so no new entry inherits an earlier
// tag.
void clear_entry(result_series_handle& h) {
  resfile_series_reset_record(h);
  h.tag = 0;
}

// The description items of PRISAVSNITT.DATA and SimData.
struct Description {
  // Collects everything read from the file before any of it reaches a handle, so that a failure
  // halfway leaves the handle as it was.
  PArray<std::int32_t, 1> NPENM, NPENM_U, NTIMEN, NTIMEN_U, KryssTilLAkkAvsn;
  PArray<std::int32_t, 2> TIMDOGN, TIMDOGN_U;
  std::int32_t JSTART = 0, JSLUTT = 0, NSIM = 0;
};

int first_row(std::string_view file, std::string_view member, std::int32_t& value) {
  PArray<std::int32_t, 1> column;
  int status = 0;
  h5r_read_column_i4_all(file, kDescription, "SimData", member, column, status);
  if (status != 0) return status;
  // A column can be read without error and still have no rows, so this is checked before the first
  // element is used. On failure value stays unchanged.
  if (column.extent(1) < 1) {
    console_write_line(" Error reading data SimData of file " + std::string(trimmed(file)) + ": no rows");
    return 3;
  }
  value = column(1);
  return 0;
}

int load_description(std::string_view file, Description& d) {
  int status = h5r_read_array(file, kPeriodGroup, "NPENM", d.NPENM);
  // Each read runs only if those before it succeeded, so status holds the first failure.
  if (status == 0) status = h5r_read_array(file, kPeriodGroup, "NPENM_U", d.NPENM_U);
  if (status == 0) status = h5r_read_array(file, kPeriodGroup, "NTIMEN", d.NTIMEN);
  if (status == 0) status = h5r_read_array(file, kPeriodGroup, "NTIMEN_U", d.NTIMEN_U);
  if (status == 0) status = h5r_read_array(file, kPeriodGroup, "KryssTilLAkkAvsn", d.KryssTilLAkkAvsn);
  if (status == 0) status = h5r_read_array(file, kPeriodGroup, "TIMDOGN", d.TIMDOGN);
  if (status == 0) status = h5r_read_array(file, kPeriodGroup, "TIMDOGN_U", d.TIMDOGN_U);
  if (status != 0) return status;
  // The first elements of both lists are used later without a further check, in periods_equal and
  // for the size of identity_cross, so empty lists are refused here.
  if (d.NPENM.extent(1) < 1 || d.NPENM_U.extent(1) < 1) {
    console_write_line(" Error reading data " + std::string(kPeriodGroup) + " of file " +
                       std::string(trimmed(file)) + ": NPENM or NPENM_U is empty");
    return 3;
  }
  status = first_row(file, "JSTART", d.JSTART);
  if (status == 0) status = first_row(file, "JSLUTT", d.JSLUTT);
  if (status == 0) status = first_row(file, "NSIM", d.NSIM);
  return status;
}

// The same_periods rule.
bool periods_equal(const result_series_handle& h) {
  const std::int32_t a = h.NPENM(1);
  const std::int32_t b = h.NPENM_U(1);
  if (a != b) return false;
  if (a <= 0) return true;
  // Ensures that the loop below stays inside all three lists; a list that is too short counts as a
  // difference.
  if (h.NTIMEN.extent(1) < a || h.NTIMEN_U.extent(1) < a || h.KryssTilLAkkAvsn.extent(1) < a) return false;
  // Equal counts are not enough: the hours must agree and each period must map to itself. With 3
  // periods of equal hours, the cross table 1, 2, 3 gives true and 1, 1, 2 gives false.
  for (std::int32_t i = 1; i <= a; ++i)
    if (h.NTIMEN(i) != h.NTIMEN_U(i) || h.KryssTilLAkkAvsn(i) != i) return false;
  return true;
}

}  // namespace

result_series_catalogue& resseries_catalogue() { return enmres_state().catalogue; }

int resseries_add(result_series_handle*& entry, std::string_view file, std::string_view group,
                  std::string_view series, std::optional<std::int32_t> tag) {
  result_series_catalogue& c = resseries_catalogue();
  // Sized once in full, because callers keep pointers to slots and a later resize could move them.
  if (c.slots.empty()) c.slots.resize(static_cast<std::size_t>(kCatalogueSlots));
  std::int32_t taken = 0;
  // Fewer occupied slots than slots in use means that a released one lies among them. With
  // slot_count 5 and live_count 4, the search finds it and slot_count stays 5.
  if (c.live_count < c.slot_count) {
    for (std::int32_t i = 1; i <= c.slot_count; ++i) {
      if (released(slot(c, i))) {
        taken = i;
        break;
      }
    }
    // The counters promised a free slot but none has empty names, or the count is negative;
    // nothing has been changed yet at this point.
    if (taken == 0 || c.live_count < 0) {
      console_write_line(" error in handling list of timeseries results");
      return kCatalogueFull;
    }
    ++c.live_count;
  } else {
    if (c.slot_count >= kCatalogueSlots) {
      console_write_line(" error: list of timeseries results is full (100 entries)");
      return kCatalogueFull;
    }
    ++c.live_count;
    ++c.slot_count;
    taken = c.slot_count;
  }
  result_series_handle& h = slot(c, taken);
  // The reset comes before the names are stored, since it would wipe them otherwise.
  clear_entry(h);
  h.file_name = stored_name(file);
  h.group_name = stored_name(group);
  h.series_name = stored_name(series);
  if (tag) h.tag = *tag;
  entry = &h;
  return 0;
}

void resseries_find(int& status, result_series_handle*& entry, std::string_view file, std::string_view group,
                    std::string_view series) {
  status = -1;
  result_series_catalogue& c = resseries_catalogue();
  for (std::int32_t i = 1; i <= c.slot_count && static_cast<std::size_t>(i) <= c.slots.size(); ++i) {
    if (matches(slot(c, i), file, group, series)) {
      entry = &slot(c, i);
      status = 0;
      return;
    }
  }
}

int resseries_find_or_add(result_series_handle*& entry, std::string_view file, std::string_view group,
                          std::string_view series, std::optional<std::int32_t> tag) {
  // A local status keeps the -1 of a failed search from reaching the caller, who sees 0 or the
  // status of resseries_add.
  int found = -1;
  resseries_find(found, entry, file, group, series);
  if (found == 0) return 0;
  return resseries_add(entry, file, group, series, tag);
}

void resseries_prepare(result_series_handle& entry, std::string_view file, int& status) {
  if (!entry.needs_open) return;
  // Storage in NPENM is the sign that the description is loaded, so a repeated call skips the file
  // reads.
  if (!entry.NPENM.has_storage()) {
    Description d;
    const int s = load_description(file, d);
    if (s != 0) {
      status = s;
      return;
    }
    entry.NPENM = std::move(d.NPENM);
    entry.NPENM_U = std::move(d.NPENM_U);
    entry.NTIMEN = std::move(d.NTIMEN);
    entry.NTIMEN_U = std::move(d.NTIMEN_U);
    entry.KryssTilLAkkAvsn = std::move(d.KryssTilLAkkAvsn);
    entry.TIMDOGN = std::move(d.TIMDOGN);
    entry.TIMDOGN_U = std::move(d.TIMDOGN_U);
    // Reads NPENM_U from the entry, so it must follow the moves above. A count of 4 gives 1, 2, 3,
    // 4; a negative count gives an empty list.
    entry.identity_cross.allocate_extents({std::max(entry.NPENM_U(1), 0)});
    for (std::int32_t k = 1; k <= entry.identity_cross.extent(1); ++k) entry.identity_cross(k) = k;
    entry.JSTART = d.JSTART;
    entry.JSLUTT = d.JSLUTT;
    entry.NSIM = d.NSIM;
  }
  const std::string group(trimmed(entry.group_name));
  const std::string series(trimmed(entry.series_name));
  // Tested on each call that gets past needs_open, even with the description already loaded. When
  // the series is absent, the description stays in the entry.
  entry.exists = h5r_object_exists(file, group + "/" + series);
  if (!entry.exists) {
    console_write_line(" cannot find timeseries : " + series);
    console_write_line(" on                     : " + group);
    console_write_line(" in file                : " + std::string(trimmed(file)));
    status = 1;
    return;
  }
  if (!entry.map_id.has_storage()) {
    PArray<std::int32_t, 1> ids;
    int s = 0;
    h5r_read_column_i4_all(file, std::string(kDescription) + "/mapping", group, "map_id", ids, s);
    if (s != 0) {
      status = s;
      return;
    }
    // Taken before ids is moved away below. map_id is set last, so its storage shows that the
    // count and the positions are complete as well.
    entry.map_count = ids.extent(1);
    entry.column_position.allocate_extents({entry.map_count});
    for (std::int32_t k = 1; k <= entry.map_count; ++k) entry.column_position(k) = k;
    entry.map_id = std::move(ids);
  }
  entry.same_periods = periods_equal(entry);
}

void resseries_release(std::string_view file, std::span<std::string> list, std::optional<bool> release) {
  static constexpr std::array<std::string_view, 4> kListGroups = {"market_results", "hydro_results",
                                                                  "own_market_results", "own_hydro_results"};
  result_series_catalogue& c = resseries_catalogue();
  for (std::int32_t i = 1; i <= c.slot_count && static_cast<std::size_t>(i) <= c.slots.size(); ++i) {
    result_series_handle& h = slot(c, i);
    // Free slots are passed over first, so live_count is not lowered for a slot that was dropped
    // before.
    if (released(h) || !same(h.file_name, stored_name(file))) continue;
    bool drop = list.empty();
    if (!drop) {
      bool listed_group = false;
      for (std::string_view g : kListGroups) listed_group = listed_group || same(h.group_name, g);
      if (!listed_group) continue;
      for (std::string& name : list) {
        // Blank elements are skipped because a used element is blanked below. One element
        // therefore drops at most one entry per call: if two listed groups hold the series, the
        // lower slot goes and the other stays.
        if (!trimmed(name).empty() && same(name, h.series_name)) {
          if (!release.has_value() || *release) {
            name.clear();
            drop = true;
          }
          // Reached on a match even when release is false; the entry and the list element are then
          // both left alone.
          break;
        }
      }
    }
    if (!drop) continue;
    clear_entry(h);
    --c.live_count;
  }
  // With no occupied slot left, counting starts again at slot 1. The slots vector keeps its size.
  if (c.live_count <= 0) {
    c.live_count = 0;
    c.slot_count = 0;
  }
}

}  // namespace vardolin
