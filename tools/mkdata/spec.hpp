// The description of a demo data set, its parser and its consistency checks.
//
// The description is a short INI-like text. "[kind name]" opens a section
// (the name only for gauge, module and pump); key=value items follow on the
// same or later lines, separated by blanks; ";" or "#" at the start of a
// line or after a blank starts a comment to the end of the line (inside an
// item ";" joins the day groups of a load period); several sections may
// share one line. Lists are comma-separated. Units: volumes Mm3,
// discharges m3/s, power MW, heads m, prices and water values ore/kWh.
// Sections and keys:
//   [system] name first_year years rente seed period
//             (period: the data period's length in years, default 1; the
//             run's weeks, the market objects, the price series and model,
//             the water values and the weekly restrictions then cover
//             52 x period weeks)
//   [periods] <NAME>=<days>:<hours>[;<days>:<hours>...], days wd (Mon-Fri),
//             we (Sat-Sun) or all, hours "a-b" or "a" joined by commas
//   [gauge G] annual cv_year noise peaks=week:width:share,... weekly=v,...
//             (weekly: the gauge's volume of every week in Mm3, entry
//             (52 year + week) modulo the list's length; annual then
//             defaults to the sum of the first 52 weeks; the daily archive
//             is laid out so that the model's years of 52 weeks give back
//             every week with seven equal days)
//   [module M] nr vmax qmax pmax to inflow=G:volume hnom reg levels=a,b,c
//             conv=week:factor,... coupling=code,capacity,key pq=q:p,...
//             (reg: 1 a regulated reservoir, a state of the SDDP whose
//             volume the cuts carry, at least 2 Mm3; 0 run-of-river, no
//             state; default 1 when vmax >= 2 Mm3, else 0. The energy
//             equivalent is pmax / (3.6 qmax) kWh/m3, one linear station
//             with full power at full discharge; the energy equivalent to
//             the sea adds those of the modules below along "to". A name
//             may not begin with A, F, U, M, P, G, D, RF, WF, SL or #, the
//             codes of the run dialog's start-reservoir question;
//             levels: the reservoir's level at empty, half and full as
//             shares of hnom, default 0.95,1.00,1.05; 1,1,1 keeps the head
//             at the nominal head whatever the filling; conv: the factor
//             from volume to stored energy down to the sea (kWh/m3) in the
//             week records of the listed weeks, the other weeks taking the
//             energy equivalents down to the sea; coupling: the
//             module's coupling code, transfer capacity in m3/s and group
//             key in the restriction file, default 0,0,0: modules of one
//             code above 100 and one positive key form a coupled group);
//             pq: the station curve, points of discharge (m3/s, rising) and
//             power (MW), the last one (qmax, pmax), in place of the straight
//             line to that point; vmin=week:Mm3,...: the reservoir minimum
//             from each given week of the year (1-52) on, 0 before the
//             first; mincode: its restriction code, 0 (default) none, 1 a
//             minimum the model lowers to what the inflow can reach from
//             the start, 2 an absolute one)
//   [pump P] station to from cap power
//   [prices] base season dry factors nppkt noise weekly=p,...
//            points=p,... transitions=t,... scenarios=S
//            (the price of week W (1-based) of a year: base + season
//            cos(2 pi (W - 3) / 52) + dry a + e, a the year's inflow
//            anomaly (the mean over the gauges of the normal draw behind
//            each gauge's year factor; negative dry makes wet years
//            cheaper), e AR(1) noise e' = 0.7 e + sqrt(0.51) noise N(0,1)
//            (spread noise); a load period's price is that times its entry
//            of factors (one per load period); nppkt: the price model's
//            groups per week, which with a point of its own for the
//            cheapest and for the dearest series give P = nppkt + 2 price
//            points (P = 1 for nppkt 1), P also the water values' price
//            levels;
//            scenarios: price scenarios per inflow year, 1-16, equally
//            likely, default 1; weekly: the week's price before the period
//            factors, entry U (S year + scenario) + week (all from 0, week
//            of the data period, U = 52 x period) modulo the list's length,
//            in place of the synthesised prices; points: the price model's
//            points, P per week, week w (0-based, 0..U) taking block w or
//            the last one;
//            transitions: P x P probabilities, row = from-point, the same
//            every week; both in place of the ones counted from the years;
//            zero=NAME:weeks: load period NAME's price is 0 in the listed
//            weeks of every year, "a" or "a-b" joined by commas (1-52); the
//            price model's points keep the week's price)
//   [contract C] prices=week:price,... quantity=MW factors=f,...
//             (a market object of fixed prices: each price holds up to and
//             including its week; quantity in MW for every hour of the
//             week, negative for a sale; factors: one power factor per load
//             period, default 1.0 each)
//   [watervalues] points levels shape=a,b | constant=v
//             (the end water values of VVERD_000.KIRO: points, 2-51,
//             equally spaced fillings, the file's point 1 the full
//             reservoir; the value at filling x (0 empty, 1 full) of price
//             level k is (a + b (1 - x)) levels[k], P levels; constant: v
//             at every point)
//   [sddp] KEY=value (written to vardolin.CPAR): STAITER MINITER STAITER1
//          MINITER1 TOMMAX HALDKUT FKONV CTANK CFLOM_STYR CFORB_STYR, the
//          switches MAGBAL FRAMSOMSLUTTSIM PRISSCENSTRATEGI NODEPRISPROFIL
//          SUPRESS_SEQ_RES (on when the value is above 0; SUPRESS_SEQ_RES
//          is on by default, 0 keeps the detailed results as module
//          series written at the end of the run), and the weeks JSEKV_STARTUKE
//          and JSEKV_SLUTTUKE (the window of weeks a run with -sekv solves
//          with sequential load periods, default 1 and 9999) and
//          JUKE_AGGR_PRAVSN (the first week solved as one load period,
//          default 9999), and PQVALG (the PQ choice as the file's value:
//          0 off, 1 on, 2 or more also mixed-integer weeks in the final
//          simulation; default 1)
//   [penalties] KEY=value (volume penalties written to straff.CPAR)
//   [inflowmodel] nprbruk nrstkom
//             (the backward sweep's inflow noise: nprbruk principal
//             components of each season's residual noise, 1 to the number
//             of gauges; nrstkom the discrete values of each component,
//             each at least 2; their product, the noise alternatives of a
//             week, at most the number of years)
//   [startcost M] cost qmin pmin initial pump
//            (start-up costs of module M's station, or with pump=yes of
//            the pump whose station M is, written to constraints.xml:
//            cost of one start in thousands of the currency, minimum flow
//            qmin in per cent of the maximum or minimum production pmin in
//            MW, the state before the first week initial (0 stopped, 1
//            running))
//   [ramping M] unit onlyend piecewise limits=week:up:down,...
//            (limits on how fast module M's reservoir may rise (up) and
//            fall (down), written to constraints.xml: unit Mm3/h, m/h,
//            cm/h, Mm3/week, m/week or cm/week (default Mm3/h), onlyend
//            yes or no (the end of the week only, default yes), piecewise
//            yes or no (weeks between given weeks interpolated, default
//            no); a negative limit leaves the side free)
//   [minres M] start
//            (the start value of module M's reservoir-minimum trajectory
//            in Mm3, in place of its start volume, written to
//            constraints.xml)
//   [run] start end fill det options day
//         (day: the weekday 1 Monday .. 7 Sunday on which the first week
//         of the run begins, the run dialog's start day, default 1)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vardolin::mkdata {

inline constexpr int kUkeTimer = 168;  // hours of a week

struct PeriodSpec {
  std::string name;
  std::array<bool, kUkeTimer> hours{};  // hour 24(day-1)+h-1 of the week
  std::int32_t count() const;
};

// A peak of a gauge's yearly shape: centre week, width (weeks, one standard
// deviation) and its share of the yearly volume.
struct Peak {
  double week = 0.0, width = 1.0, share = 0.0;
};

struct GaugeSpec {
  std::string name;
  double annual = 0.0;   // Mm3 per year
  double cv_year = 0.0;  // spread of the lognormal year factor
  double noise = 0.0;    // weekly AR(1) noise, relative
  std::vector<Peak> peaks;
  std::vector<double> weekly;  // given weekly volumes (Mm3), empty: synthesised
};

struct ModuleSpec {
  std::string name;
  std::int32_t nr = 0;
  double vmax = 0.0, qmax = 0.0, pmax = 0.0, hnom = 100.0;
  std::string to;      // receiving module, empty: the sea
  std::string gauge;   // inflow gauge
  double inflow = 0.0; // Mm3 per year
  std::int32_t reg = -1;  // regulation flag; -1: 1 when vmax >= 2 Mm3, else 0
  // Level at empty, half and full as shares of hnom (the defaults formed as
  // 0.95 + 0.05 k, k = 0, 1, 2).
  std::array<double, 3> levels{0.95, 0.95 + 0.05 * 1, 0.95 + 0.05 * 2};
  // Conversion factors of given weeks (week, kWh/m3) in place of the energy
  // equivalent down to the sea.
  std::vector<std::pair<std::int32_t, double>> conv;
  // The coupling code, transfer capacity (m3/s) and group key of the
  // restriction file (all 0: not coupled).
  std::array<std::int32_t, 3> coupling{0, 0, 0};
  // The station curve (discharge m3/s, power MW) in place of the one point
  // (qmax, pmax); its last point is (qmax, pmax).
  std::vector<std::pair<double, double>> pq;
  // The reservoir minimum (Mm3) from each given week (1-52) of the year on,
  // 0 before the first; its restriction code (0 none, 1 a minimum the
  // model lowers to what the inflow can reach, 2 an absolute one).
  std::vector<std::pair<std::int32_t, double>> vmin;
  std::int32_t mincode = 0;
};

struct PumpSpec {
  std::string name, station, to, from;
  double cap = 0.0, power = 0.0;
};

struct PriceSpec {
  double base = 28.0, season = 7.0, dry = -6.0, noise = 1.0;
  std::vector<double> factors;  // one per load period
  std::int32_t nppkt = 2;
  std::vector<double> weekly;       // given weekly prices, empty: synthesised
  std::vector<double> points;       // given price points, P per week block
  std::vector<double> transitions;  // given P x P transition probabilities
  std::int32_t scenarios = 1;       // price scenarios per inflow year
  std::string zero_period;          // a load period whose price is 0 in zero_weeks
  std::vector<std::int32_t> zero_weeks;  // weeks of the year, 1-52
};

// A market object of fixed prices over intervals of weeks.
struct ContractSpec {
  std::string name;
  std::vector<std::pair<std::int32_t, double>> prices;  // (last week, price)
  double quantity = 0.0;                                 // MW, negative: sale
  std::vector<double> factors;                           // per load period, empty: 1.0 each
};

struct WaterValueSpec {
  std::int32_t points = 21;
  std::vector<double> levels{20.0, 26.0, 32.0, 42.0};  // one per price state
  double shape_a = 0.55, shape_b = 0.9;
  bool constant = false;
  double value = 0.0;
};

// Start-up costs of one station or pump (constraints.xml).
struct StartCostSpec {
  std::string module;  // the station's module, or the pump's station
  bool pump = false;
  double cost = 0.0, qmin = 0.0, pmin = 0.0, initial = 0.0;
};

// Ramping limits of one reservoir (constraints.xml).
struct RampLimit {
  std::int32_t week = 1;
  double up = -1.0, down = -1.0;
};
struct RampingSpec {
  std::string module;
  std::string unit = "Mm3/h";
  bool only_end = true, piecewise = false;
  std::vector<RampLimit> limits;
};

// The start value of a reservoir's minimum trajectory (constraints.xml).
struct MinimumSpec {
  std::string module;
  double start = 0.0;  // Mm3
};

struct RunSpec {
  std::int32_t start = 1, end = 52, fill = 65;
  std::int32_t day = 1;  // weekday on which the first week begins
  bool det = true;
  std::string options = "-nohead";
};

// A whole description.
struct Spec {
  std::string name = "DEMO";
  std::int32_t first_year = 0, years = 0;
  std::int32_t period = 1;  // data period in years
  double rente = 4.0;
  std::uint64_t seed = 1;
  std::vector<PeriodSpec> periods;
  std::vector<GaugeSpec> gauges;
  std::vector<ModuleSpec> modules;
  std::vector<PumpSpec> pumps;
  PriceSpec prices;
  std::vector<ContractSpec> contracts;
  std::vector<StartCostSpec> startcosts;
  std::vector<RampingSpec> ramping;
  std::vector<MinimumSpec> minimums;
  WaterValueSpec watervalues;
  std::vector<std::pair<std::string, std::string>> sddp;       // in the given order
  std::vector<std::pair<std::string, double>> penalties;        // in the given order
  std::int32_t nprbruk = 2;
  std::vector<std::int32_t> nrstkom{2, 2};
  RunSpec run;
  std::string text;  // the description as read (for the manifest)
};

// Parses the description. 0, or 1 with `error` naming the line and the
// fault (an unknown section or key, a value that is not a number, a period
// hour outside the week).
[[nodiscard]] int parse_spec(const std::string& text, Spec& spec, std::string& error);

// The field of the SDDP parameter records that a [sddp] key sets (an
// integer or a real one); nullptr for a key the generator does not write.
std::int32_t* sddp_integer(const std::string& key);
float* sddp_real(const std::string& key);
// The logical switch that a [sddp] key sets; nullptr for any other key.
std::int32_t* sddp_logical(const std::string& key);
// Whether a [sddp] key is one of the two weeks of the sequential window
// (JSEKV_STARTUKE, JSEKV_SLUTTUKE), which the parameter file carries beside
// the records.
bool sddp_window_key(const std::string& key);

// Weeks of the data period (52 per year of it).
inline std::int32_t data_weeks(const Spec& spec) { return 52 * spec.period; }

// Index (0-based) of the module or gauge of that name; -1 when none.
int module_index(const Spec& spec, const std::string& name);
int gauge_index(const Spec& spec, const std::string& name);

// The regulation flag of a module (its reg, else from its volume).
std::int32_t regulation_flag(const ModuleSpec& m);

// Checks every rule of consistency between the files the description
// makes. 0, or 1 with `error` "rule <n> (<title>): <fault>" for the first
// rule broken. `out_dir` is the folder the files would go to (rule 14: it
// must hold no output of an earlier run).
[[nodiscard]] int check_spec(const Spec& spec, const std::string& out_dir, std::string& error);

}  // namespace vardolin::mkdata
