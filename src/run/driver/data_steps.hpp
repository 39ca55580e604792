// Data steps of the run driver after the market reading: the release of the
// market record's tables that no later step reads, the contract-number check
// of a hand-over run over the area's contracts, and the area's inflow series
// read from their binary inflow-series files with the mean year appended.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vardolin {

struct Trinndata;
struct Avtale;
struct Detaljkontrakter;
struct Omraade;
struct Omraadeserier;

// Releases the tables of the market record that only the market reading
// itself uses: the objects' numbers, names, categories and contract
// numbers, the water-value quantities and the complements. The counts, the
// interval ends, the step tables (price, quantity, owner), the preference
// positions, numbers, object numbers and ranks stay: the couplings and the
// weekly market steps of the stage problem read them; so do the preference
// objects' factors, constants and price-series indices, from which the
// stages price the price-dependent steps at every price level and
// scenario. Cannot fail.
void FrigiMarkedstabeller(Trinndata& marked);

// The contract-number check of a hand-over run: the area's contracts
// `avtaler` are copied into one contiguous list of contract views (number,
// kind as category, current period, total volume, mode, and per period its
// first week and the volume accumulated up to its end), checked against the
// detailed model's contract table `tabell` (less `O` contracts) with the
// run's first week `forste_uke` (SjekkAvtalenummer), and the views' modes
// are copied back into the contracts. `restvolum` receives the residual
// volumes of the matched contracts. Returns 0, or 1 after the check's
// console block and message when the numbers do not agree.
[[nodiscard]] int SjekkOmraadeavtaler(std::span<Avtale> avtaler, const Detaljkontrakter& tabell, std::int32_t O,
                                      std::int32_t forste_uke, std::span<float> restvolum);

// The modules named in the DYNMODELL head's module lists (`lister`: module
// numbers, 0 an unused place; numbers the model does not hold are passed
// over): module m (1-based position in `modulnummer`) gets 0.1 in
// `verdi`[m - 1] and, when its code `kode`[m - 1] is 1, code 2 (other
// codes stay). `verdi` and `kode` hold one entry per module (shorter lists
// are filled as far as they reach). Returns the number of modules named.
// Cannot fail.
std::int32_t MerkListemoduler(std::span<const std::int32_t> lister, std::span<const std::int32_t> modulnummer,
                              std::span<float> verdi, std::span<std::int32_t> kode);

// The arguments of the area's inflow-series reading.
struct Tilsigslesing {
  std::int32_t simulerte_aar = 0;  // AntSimAar: year rows read, one more for the mean year
  std::int32_t forste_aar = 0;     // ForsteSimAar
  std::int32_t kalenderuker = 52;  // weeks of the run's calendar
  std::int32_t forste_uke = 1;     // the run's first and last week
  std::int32_t siste_uke = 0;
};

// True when the area's inflow series come from binary inflow-series files:
// the area file named energy series (regulated or unregulated inflow, or
// inflow-dependent firm power).
bool tilsig_fra_seriefil(const Omraade& omraade);

// Fills `sett` from the area's series (FyllOmraadeserier, room for
// simulerte_aar + 1 year rows), reads every present inflow series of the
// area from its file (LesTilsigsserier) and appends the mean year
// (LeggTilMiddel). Returns 0, or 1 after the reader's or the mean year's
// report (a missing or short file, a file that does not cover the years or
// weeks of the run).
[[nodiscard]] int LesOmraadetilsig(const Omraade& omraade, const Tilsigslesing& les, Omraadeserier& sett);

}  // namespace vardolin
