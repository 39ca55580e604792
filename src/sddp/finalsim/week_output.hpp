// The detailed week output of the final simulation: the twelve values of a
// load period for the aggregate result store, the store index of a
// (scenario, price scenario) pair, and SkrivDetsimUke, which hands one
// week of one scenario to the aggregate store and to the detailed results.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vardolin {

struct SDDPTilstand;

// The week quantities of one solve as the week output reads them. Week
// totals are spread over the load periods with the period factors h.
// Per-period spans hold at least `nper` entries.
struct Ukemengder {
  std::int32_t nper = 0;               // load periods of the week
  std::span<const float> h;            // load-period factor of the layout
  std::span<const float> pris;         // price per load period
  float vannverdi = 0.0f;              // the week's water value
  float magasin = 0.0f;                // the scenario's stored energy of (s, p)
  float flom = 0.0f;                   // the week's spillage
  // The three week scalars of the week results, stored as the draw-down,
  // storable and non-storable inflow columns: the week's production
  // energy, its inflow energy and the third scalar the week results set
  // to 0.
  float tapping = 0.0f;
  float regulerbart = 0.0f;
  float uregulerbart = 0.0f;
  std::span<const float> periodeflom;  // spillage per load period
  std::span<const float> fastkraft;    // firm power per load period
  std::span<const float> brutto;       // gross production per load period
  std::span<const float> pumpeforbruk; // energy used for pumping per load period
  std::span<const float> priselastisk; // net price-elastic power per load period
  std::span<const float> pumpet;       // pumped energy per load period
  // The data set's load period (1..NPENM) of each period of the layout; a
  // sequential or part week has more periods than the data set. Empty: the
  // layout's periods are the data set's.
  std::span<const std::int32_t> dataperiode;
};

// The week quantities of a layout gathered onto the data set's K load
// periods (samle_lastperioder): `u` is the gathered view into the lists
// here (kept between weeks, so a warmed-up call allocates nothing).
struct Lastperiodemengder {
  Ukemengder u;
  std::vector<float> h, pris, periodeflom, fastkraft, brutto, pumpeforbruk, priselastisk, pumpet;
  std::vector<double> vekt, prissum;
};

// Gathers the periods of `u` onto the data set's load periods 1..K by
// u.dataperiode: energies, firm power, market and pumping quantities and
// the periods' spillage summed; the price the mean of the periods' prices
// weighted by their factors h; the factor of a load period its periods'
// factors over the sum of all factors of the week (so a part week spreads
// its week totals over its own hours); the week scalars as they are. False,
// `w` unusable, when K < 1, u has no periods or a period's load period
// lies outside 1..K.
bool samle_lastperioder(const Ukemengder& u, std::int32_t K, Lastperiodemengder& w);

// The twelve values of load period k (1-based) of the week in the order of
// the aggregate store (price, water value, stored energy, spillage,
// draw-down, storable and non-storable inflow, firm power, hydro
// production, price-elastic power, pumping energy, pumped energy); price
// and water value are divided by the week's discount factor fw, the week
// totals are multiplied by h(k), and the spillage adds the period's own.
// k must lie in 1..nper.
std::array<float, 12> tolv_verdier(const Ukemengder& u, std::int32_t k, float fw);

// The store index of scenario s and price scenario p with S price scenarios
// per scenario: (s - 1) * S + p when S > 1 (price scenarios inner), s itself
// when S = 1.
std::int32_t lagerindeks(std::int32_t s, std::int32_t p, std::int32_t S);

// What the week output needs beside the state record.
struct Ukeutdata {
  float fw = 1.0f;                        // discount factor of the week
  std::int32_t forste_uke = 1;            // first week of the simulation period
  std::int32_t siste_uke = 1;             // last week of the simulation period
  bool detaljert = false;                 // the run's detailed-results switch
  // The detailed results of the week (module and series values, or the
  // week block), given the store index and the week step w - first + 1;
  // returns 0 or a failure status.
  std::function<int(const Ukemengder&, std::int32_t indeks, std::int32_t ukesteg)> Detaljer;
};

// SkrivDetsimUke: stores week Uke of scenario Scenario, price scenario
// Prisscenario: every load period's twelve values into the aggregate store
// (a layout of other periods than the data set's gathered onto the data
// set's load periods first, samle_lastperioder; a period outside them
// fails the week with Feilstatus 1 and error 206)
// (scenario extent AntScenarier * PassPrisscenarier, week extent the last
// week of the simulation period, week index Uke: the result writer takes
// the weeks first .. last of it), then, with the detailed switch, the
// detailed results at the same store index and week step Uke - first + 1. A failed store
// sets the model's Feilstatus to the store's status; a failed detailed
// write prints the failure lines, sets Feilstatus to 1 and records error
// 206 "detsimres-error". Returns the first failure status or 0.
int SkrivDetsimUke(SDDPTilstand& t, const Ukemengder& u, const Ukeutdata& ut);

}  // namespace vardolin
