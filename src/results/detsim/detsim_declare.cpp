// Declaration and release of the module series of the in-memory road.
#include "results/detsim/detsim_declare.hpp"

#include "h5/resfile/resfile_attributes.hpp"
#include "results/detsim/detsim_series.hpp"
#include "results/enmres/result_group.hpp"

#include <algorithm>
#include <array>

namespace vardolin {
namespace {

// The order in which the series are described.
constexpr std::array<int, kR2SeriesCount> kDescribeOrder = {kR2Reservoir,   kR2Spillage,  kR2Inflow,
                                                             kR2Production, kR2DrawDown, kR2Bypass};
// The order in which a module's handles are declared and released.
constexpr std::array<int, kR2SeriesCount> kHandleOrder = {kR2Reservoir, kR2Spillage,   kR2Inflow,
                                                           kR2DrawDown,  kR2Production, kR2Bypass};

constexpr std::int32_t kSeriesNumber = 1;
constexpr std::int32_t kClassCode = 2;
constexpr std::int32_t kSequentialInput = -1;

// Clamped before the cast to size_t in the resize calls: a count of -1 cast directly would ask for
// an enormous table, while 0 gives an empty one.
std::int32_t at_least_0(std::int32_t v) { return std::max(v, std::int32_t{0}); }

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Module numbers are 1-based. The lower test is what rejects 0, which would pass the size test and
// then index before the first record.
bool module_in_record(const Modulstruktur& rec, std::int32_t m) {
  return m >= 1 && static_cast<std::size_t>(m) <= rec.modules.size();
}

void release_handle(DetsimModuleSeries& h) {
  FrigiTabell(h.val);
  attr_dict_clear(h.descriptor.attributes);
}

// Leaves the check of m to the callers. It also changes rec.descriptors, so module 1 has to be
// declared before module 2 if both are to receive the attributes.
void declare_module(Modulstruktur& rec, std::int32_t m) {
  DetsimModuleRecord& module = rec.modules[static_cast<std::size_t>(m - 1)];
  for (int i : kHandleOrder) DeklarerSeriehandtak(rec, module.series[at(i)], rec.descriptors[at(i)], m);
}

}  // namespace

void BeskrivDetaljserier(Modulstruktur& rec) {
  for (int i : kDescribeOrder) {
    const DetsimSeriesRow& r = detsimres_series_table()[at(detsim_road2_table_row(i))];
    result_series_descriptor& d = rec.descriptors[at(i)];
    // Emptied first, so that a second declaration does not hold every pair twice.
    d = result_series_descriptor{};
    resseries_describe(d, kSeriesPerPeriod, r.collection, kTimestepPeriods, kSeriesNumber, r.name, r.variable,
                       r.label, r.unit, r.spread ? -1 : 0, 0, kClassCode, std::nullopt, true, kSequentialInput);
  }
}

void AllokerModulposter(Modulstruktur& rec) {
  FrigiModulposter(rec);
  rec.modules.resize(static_cast<std::size_t>(at_least_0(rec.NMOD)));
}

void DeklarerSeriehandtak(const Modulstruktur& rec, DetsimModuleSeries& handle, result_series_descriptor& descriptor,
                          std::int32_t m) {
  FrigiTabell(handle.val);
  handle.val.allocate_extents({at_least_0(rec.year_count), at_least_0(rec.NSTEP)});
  handle.descriptor = descriptor;
  // Has to follow the copy above. Nothing here refills the dictionary, so once module 2 has been
  // declared, redeclaring a single module gives handles without attributes until
  // BeskrivDetaljserier runs again.
  if (m > 1) attr_dict_clear(descriptor.attributes);
}

int DeklarerModulserier(Modulstruktur& rec, std::int32_t m) {
  // Tested ahead of the master switch, so a process that keeps no series refuses a bad index as
  // well.
  if (!module_in_record(rec, m)) return kRoad2Refused;
  if (rec.master) declare_module(rec, m);
  return 0;
}

int FrigiModulserier(Modulstruktur& rec, std::int32_t m) {
  if (!module_in_record(rec, m)) return kRoad2Refused;
  if (rec.master)
    for (int i : kHandleOrder) release_handle(rec.modules[static_cast<std::size_t>(m - 1)].series[at(i)]);
  return 0;
}

void FrigiModulposter(Modulstruktur& rec) {
  for (DetsimModuleRecord& module : rec.modules)
    for (DetsimModuleSeries& h : module.series) release_handle(h);
  FrigiTabell(rec.modules);
}

void AllokerTilleggstabell(Modulstruktur& rec) {
  FrigiTilleggstabell(rec);
  rec.pumps.resize(static_cast<std::size_t>(at_least_0(rec.pump_count)));
}

void FrigiTilleggstabell(Modulstruktur& rec) { FrigiTabell(rec.pumps); }

void DeklarerDetaljserier(Modulstruktur& rec) {
  if (rec.road) return;  // sequential results suppressed: the week-block road keeps no module series
  // Each factor is clamped on its own, so that two negative counts, say -2 and -3, give 0 and not
  // 6. With 3 years and 4 series per year NSIM is 12, which is also the length of HIST.
  rec.NSIM = at_least_0(rec.year_count) * at_least_0(rec.series_per_year);
  BeskrivDetaljserier(rec);
  if (rec.master) {
    // Released first so that resize builds the list from nothing and every element is 0; resizing
    // a filled list would keep its old values.
    FrigiTabell(rec.year_work);
    FrigiTabell(rec.HIST);
    rec.year_work.resize(static_cast<std::size_t>(at_least_0(rec.year_count)));
    rec.HIST.resize(static_cast<std::size_t>(rec.NSIM));
  }
  AllokerModulposter(rec);
  if (rec.master)
    for (std::int32_t m = 1; m <= static_cast<std::int32_t>(rec.modules.size()); ++m) declare_module(rec, m);
  AllokerTilleggstabell(rec);
}

void FrigiModulstruktur(Modulstruktur& rec) {
  rec.NSIM = 0;
  if (!rec.master) return;
  FrigiTabell(rec.year_work);
  FrigiTabell(rec.HIST);
  if (!rec.road) {
    // Only the value tables go here; FrigiModulposter then clears the copied dictionaries and
    // drops the records.
    for (DetsimModuleRecord& module : rec.modules)
      for (int i : kHandleOrder) FrigiTabell(module.series[at(i)].val);
    FrigiModulposter(rec);
    FrigiTilleggstabell(rec);
  }
  // Zeroed on the master even when road is set, so both counts must be set again before the next
  // declaration, or it allocates no modules and no pumps.
  rec.NMOD = 0;
  rec.pump_count = 0;
}

}  // namespace vardolin
