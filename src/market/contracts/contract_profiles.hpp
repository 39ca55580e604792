// Load-period x week volume tables (GWh) of an area's contracts
// (`BeregnAvtaleprofiler`): types 1, 2 and 4 spread by weekly and power
// profiles, type 5 placed in the load periods of highest price at most at
// the contract power, types 6 and 7 read as partial loads from the series
// file. Each table is kept in the contract (Avtalematrise) and in the
// area's contract-profile array, and added into the area's two matrices
// (all contracts of types 1, 2, 5, 6, 7; the marked ones also into the
// second). `FordelEtterPris` and `FordelPeriodeEtterPris` are the
// price-ordered placement of one contract and of one period.
#pragma once

#include "market/contracts/volume_distribution.hpp"
#include "market/objects/market_objects.hpp"
#include "series/periods/prisavsnitt.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Last week that contract data reach.
inline constexpr std::int32_t kSisteAvtaleuke = 1309;

// The area's price series as the price-ordered placement sees it: its first
// and last week and its load-period x week prices (Prisavsn of the series,
// element (l, w) for the absolute week w). Weeks the table does not hold
// price 0. A series is valid for keys when W1 >= 1 and W2 >= W1.
struct Avtaleprisvisning {
  std::int32_t W1 = 0;
  std::int32_t W2 = 0;
  const PArray<float, 2>* Priser = nullptr;  // may be absent (all keys 0)
};

// The net contract volumes of a contract program (model kind 2, types 1, 2
// and 4): (first run week, last week, nLP, N, type, file name, out first
// week, out last week, work array) -> status.
using Nettovolumleser = std::function<int(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                          std::string_view, std::int32_t&, std::int32_t&, std::span<float>)>;

// The area fields that the profile builder fills: its contracts (the first
// AntallAvtaler of `Avtaler`), its 20-character name (the group of its
// partial loads), the contract-profile array (made nLP x N x contracts
// here) and the two load-period x week matrices (nLP x N each, load period
// fastest; zeroed here).
struct Avtaleprofilomraade {
  std::span<Avtale> Avtaler;
  std::string Navn;
  PArray<float, 3>* Profiler = nullptr;
  std::span<float> Matrise1;
  std::span<float> Matrise2;
};

// Builds every contract's table in list order (see the file comment). A
// contract's table is added to the area's arrays for its weeks with data
// only (first week .. min(N, last week)); the contract matrix receives the
// whole work array. Types 3 and other types are passed over. With model
// kind 2 types 1, 2 and 4 come from `netto` (status 1 when it is absent);
// `pakres` (first 20 characters used) names its file.
// Returns 0, or the first non-zero status of a contract's routine; the
// later contracts are then not handled (earlier contributions stay). 1 when
// a matrix is shorter than nLP x N or the profile array is absent.
[[nodiscard]] int BeregnAvtaleprofiler(std::int32_t N, Prisavsnitt& definisjon, std::int32_t forste_kjoreuke,
                                       std::int32_t siste_uke, const Avtaleprisvisning& pris,
                                       std::int32_t modelltype, std::string_view pakres,
                                       Avtaleprofilomraade& omraade, const Profiloppslag& profiler,
                                       const Nettovolumleser& netto = {});

// One period (start S, end E, volume V, power P) of a type-5 contract placed
// into `arbeid` (nLP x N) by falling price (ties in the order of
// SORT_INDEX_REAL). `forste` is lowered to the window start and `siste`
// raised to min(N, E). A period that starts before the series and ends
// after it adds nothing. `timer` holds the hours of each load period.
void FordelPeriodeEtterPris(std::span<const std::int32_t> timer, std::int32_t N, const Avtaleprisvisning& pris,
                            std::int32_t S, std::int32_t E, float V, float P, std::span<float> arbeid,
                            std::int32_t& forste, std::int32_t& siste);

// The whole price-ordered table of one type-5 contract in `arbeid` (zeroed
// here): first week from N down, last week from 1 up.
void FordelEtterPris(std::span<const std::int32_t> timer, std::int32_t N, const Avtaleprisvisning& pris,
                     const Avtale& avtale, std::span<float> arbeid, std::int32_t& forste, std::int32_t& siste);

}  // namespace vardolin
