// Declaration and release of the module series of the in-memory road: the
// six series descriptors of the run record `Modulstruktur`, one zeroed value
// table per module and series with its copy of the descriptor, the two
// integer work lists and the pump table, and their release at the end of
// the run.
//
// Counts of the record that these routines read (set by the run driver
// before the declaration): NMOD modules, pump_count pump entries (12 bytes
// each), year_count rows and NSTEP columns of every value table, and
// series_per_year, the second factor of NSIM. The work lists are `year_work`
// (year_count integers) and `HIST` (NSIM integers). `master` says whether
// this process keeps the series (only the master does); `road` is the
// switch that suppresses sequential results (SUPRESS_SEQ_RES, true by
// default): while it is set nothing is declared and the release leaves the
// module records and the pump table alone.
//
// Attribute dictionaries: a module's handle is a copy of its series'
// descriptor, and from module 2 onwards the descriptor's dictionary is
// emptied right after the copy. So the handles of modules 1 and 2 carry the
// attributes ("Modelvariabel", "Strelvik", "Unit"), those of module 3
// onwards an empty dictionary, and with two or more modules the descriptors
// end empty. The one-pass writer puts the attributes on the shared `val`
// dataset from the first two modules, which is all it needs.
//
// Negative counts are taken as 0 (an empty list or an empty dimension).
// None of these routines can fail except the one-module operations, which
// refuse a module index outside the record.
#pragma once

#include "results/detsim/detsim_road2.hpp"

#include <cstdint>
#include <vector>

namespace vardolin {

// DeklarerDetaljserier: with `road` set (sequential results suppressed)
// does nothing. Otherwise sets NSIM = year_count x series_per_year,
// describes the six series (BeskrivDetaljserier), on the master allocates
// the two work lists (zeros), allocates NMOD empty module records
// (AllokerModulposter), on the master gives every module its six handles
// (DeklarerSeriehandtak with the module's index), and allocates the pump
// table (AllokerTilleggstabell). A second call releases and rebuilds the
// module records.
void DeklarerDetaljserier(Modulstruktur& rec);

// BeskrivDetaljserier: empties the six descriptors and describes them anew
// through resseries_describe in the order reservoir, spillage,
// reservoir_inflow, hydro_prod, draw_down, bypass: type 122, time step 1000,
// series number 1, own-result flag false, class code 2, sequential-input
// code -1, the accumulate code -1 for the quantities (0 for reservoir and
// hydro_prod), "Modelvariabel" in its "Detaljmodell: " form.
void BeskrivDetaljserier(Modulstruktur& rec);

// AllokerModulposter: releases the module records with everything they own
// and allocates NMOD records, each empty (no value table, no dictionary).
void AllokerModulposter(Modulstruktur& rec);

// DeklarerSeriehandtak: (re)allocates the handle's value table with
// year_count rows and NSTEP columns, all 0, copies the descriptor into the
// handle (head, attribute dictionary, trailing codes) and, when `m` is above
// 1, empties the descriptor's attribute dictionary.
void DeklarerSeriehandtak(const Modulstruktur& rec, DetsimModuleSeries& handle,
                          result_series_descriptor& descriptor, std::int32_t m);

// DeklarerModulserier: on the master, the six handles of module m (1-based)
// in the order reservoir, spillage, reservoir_inflow, draw_down, hydro_prod,
// bypass; nothing on another process. Returns 0, or kRoad2Refused (nothing
// done) when m lies outside the allocated module records.
[[nodiscard]] int DeklarerModulserier(Modulstruktur& rec, std::int32_t m);

// FrigiModulserier: on the master, releases the six handles of module m
// (value tables and copied dictionaries). Returns 0, or kRoad2Refused when m
// lies outside the allocated module records.
[[nodiscard]] int FrigiModulserier(Modulstruktur& rec, std::int32_t m);

// FrigiModulposter: releases every handle of every module record, then the
// records themselves (the record then holds none).
void FrigiModulposter(Modulstruktur& rec);

// AllokerTilleggstabell: the pump table anew with pump_count zeroed entries
// (none when pump_count is below 1). FrigiTilleggstabell releases it.
void AllokerTilleggstabell(Modulstruktur& rec);
void FrigiTilleggstabell(Modulstruktur& rec);

// FrigiTabell: gives one table's storage back (nothing when it has none).
template <class T>
void FrigiTabell(std::vector<T>& table) {
  std::vector<T>().swap(table);
}
template <class T, int R>
void FrigiTabell(PArray<T, R>& table) {
  if (table.has_storage()) table.release();
}

// FrigiModulstruktur: NSIM = 0; on the master releases the two work lists
// and, unless `road` is set, every module's handles, the module records and
// the pump table, then sets NMOD and pump_count to 0. Another process only
// has NSIM set to 0. Never fails.
void FrigiModulstruktur(Modulstruktur& rec);

}  // namespace vardolin
