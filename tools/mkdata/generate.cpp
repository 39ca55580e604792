// The demo data-set generator: synthesis and the files of the data set.
#include "generate.hpp"

#include "archive_fixture.hpp"
#include "config/control/control_record.hpp"
#include "config/environment/environment.hpp"
#include "config/parameters/sddp_parameters.hpp"
#include "price/periods/load_period_files.hpp"
#include "price/periods/load_periods.hpp"
#include "rng.hpp"
#include "series/periods/prisavsnitt.hpp"
#include "skarvel/asciifile/ascii_price_writer.hpp"
#include "skarvel/modelh5/hydro_writer.hpp"
#include "skarvel/prismod/prismod_writer.hpp"
#include "skarvel/series/ascii_series.hpp"
#include "skarvel/sources/price_sources.hpp"
#include "util/files/files.hpp"
#include "util/clock/today.hpp"
#include "util/files/record_file.hpp"
#include "util/files/temporary_files.hpp"
#include "util/format/format.hpp"
#include "watervalues/vverd/vverd_batch.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <numbers>
#include <sstream>

namespace vardolin::mkdata {

namespace {

constexpr int kUker = 52;       // weeks of a data year

// Week records of DYNMODELL and weeks of the water-value table: the data
// period and one year beyond it (the end values and the restrictions of the
// week after the last week).
std::int32_t dyn_weeks(const Spec& spec) { return data_weeks(spec) + kUker; }
constexpr double kDegreeWithoutInflow = 1.0e6;  // regulation degree of a reservoir without inflow

struct Failure {
  std::string what;
};

void need(int status, const std::string& file) {
  if (status != 0) throw Failure{"writing " + file + " failed (status " + std::to_string(status) + ")"};
}

// A text file written under "<name>.tmp" and renamed into place.
void write_text(const std::string& name, const std::vector<std::string>& lines) {
  const std::string tmp = name + ".tmp";
  std::string text;
  for (const std::string& l : lines) {
    text += l;
    text += '\n';
  }
  // Made afresh under the temporary name, never through a link planted there.
  if (!write_fresh_file(tmp, text)) throw Failure{"writing " + name + " failed"};
  if (!put_made_file_in_place(tmp, name)) {
    remove_own_file(tmp);
    throw Failure{"writing " + name + " failed"};
  }
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

bool leap(std::int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Day of the year (0-based) of 29 February in a leap year.
constexpr int kSkuddag = 31 + 28;

// Index of the receiving module (1-based), 0 for the sea.
std::int32_t receiver(const Spec& spec, const ModuleSpec& m) {
  return m.to.empty() ? 0 : module_index(spec, m.to) + 1;
}

// The nominal level of the water a module discharges into: the sum of the
// nominal heads of the receivers below it (0 at the sea). The levels of a
// module's reservoir sit on top of it, so that each station of a cascade
// keeps its own head over the reservoir it discharges into.
double outlet_level(const Spec& spec, const ModuleSpec& m) {
  double h = 0.0;
  std::size_t steps = 0;
  for (std::int32_t r = receiver(spec, m); r >= 1 && steps < spec.modules.size(); ++steps) {
    const ModuleSpec& below = spec.modules[static_cast<std::size_t>(r - 1)];
    h += below.hnom;
    r = receiver(spec, below);
  }
  return h;
}

}  // namespace

std::size_t series_year(std::size_t y, std::int32_t w, std::size_t years) {
  return (y + static_cast<std::size_t>(w) / kUker) % std::max<std::size_t>(years, 1);
}

double energy_equivalent(const ModuleSpec& m) { return m.pmax / (3.6 * m.qmax); }

double energy_to_sea(const Spec& spec, int module) {
  double e = 0.0;
  for (int i = module; i >= 0;) {
    const ModuleSpec& m = spec.modules[static_cast<std::size_t>(i)];
    e += energy_equivalent(m);
    i = m.to.empty() ? -1 : module_index(spec, m.to);
  }
  return e;
}

Content synthesise(const Spec& spec) {
  Content c;
  Random rng(spec.seed);
  const std::size_t years = static_cast<std::size_t>(spec.years);
  c.year_anomaly.assign(years, 0.0);
  // Gauges: a yearly shape of base flow and peaks, a lognormal year factor
  // and AR(1) weekly noise; the weeks of a year are scaled to the year.
  for (const GaugeSpec& g : spec.gauges) {
    if (!g.weekly.empty()) {
      // Given weeks: the same list for every year, no random numbers drawn.
      std::vector<double> weeks(years * kUker, 0.0);
      for (std::size_t i = 0; i < weeks.size(); ++i) weeks[i] = g.weekly[i % g.weekly.size()];
      c.gauge_weeks.push_back(std::move(weeks));
      continue;
    }
    std::vector<double> shape(kUker, 0.0);
    double peak_share = 0.0;
    for (const Peak& p : g.peaks) peak_share += p.share;
    for (int w = 0; w < kUker; ++w) shape[static_cast<std::size_t>(w)] = (1.0 - peak_share) / kUker;
    for (const Peak& p : g.peaks) {
      std::vector<double> bump(kUker, 0.0);
      double sum = 0.0;
      for (int w = 0; w < kUker; ++w) {
        const double x = (w + 1 - p.week) / p.width;
        bump[static_cast<std::size_t>(w)] = std::exp(-0.5 * x * x);
        sum += bump[static_cast<std::size_t>(w)];
      }
      for (int w = 0; w < kUker; ++w) shape[static_cast<std::size_t>(w)] += p.share * bump[static_cast<std::size_t>(w)] / sum;
    }
    std::vector<double> weeks(years * kUker, 0.0);
    double e = 0.0;
    for (std::size_t y = 0; y < years; ++y) {
      const double z = rng.normal();
      c.year_anomaly[y] += z / static_cast<double>(spec.gauges.size());
      const double factor = std::exp(g.cv_year * z);
      double sum = 0.0;
      for (int w = 0; w < kUker; ++w) {
        e = 0.5 * e + std::sqrt(0.75) * g.noise * rng.normal();
        const double v = shape[static_cast<std::size_t>(w)] * std::max(0.05, 1.0 + e);
        weeks[y * kUker + static_cast<std::size_t>(w)] = v;
        sum += v;
      }
      for (int w = 0; w < kUker; ++w) weeks[y * kUker + static_cast<std::size_t>(w)] *= g.annual * factor / sum;
    }
    c.gauge_weeks.push_back(std::move(weeks));
  }
  // Prices: season, dry-year premium and AR(1) noise per week of every
  // year; every price scenario of a year is a draw of its own (S = 1 gives
  // one draw per year, as before).
  const std::size_t np = spec.periods.size();
  const std::size_t S = static_cast<std::size_t>(std::max(spec.prices.scenarios, 1));
  const std::size_t series = years * S;
  const int U = data_weeks(spec);
  const std::size_t uU = static_cast<std::size_t>(U);
  std::vector<double> drawn(series * kUker, 0.0);
  double e = 0.0;
  const std::vector<double>& given = spec.prices.weekly;
  if (given.empty())
    for (std::size_t y = 0; y < years; ++y)
      for (std::size_t sc = 0; sc < S; ++sc)
        for (int w = 0; w < kUker; ++w) {
          e = 0.7 * e + std::sqrt(0.51) * spec.prices.noise * rng.normal();
          drawn[(y * S + sc) * kUker + static_cast<std::size_t>(w)] =
              spec.prices.base + spec.prices.season * std::cos(2.0 * std::numbers::pi * (w + 1 - 3) / kUker) +
              spec.prices.dry * c.year_anomaly[y] + e;
        }
  // Series y S + e over the data period's weeks t = 0..U - 1, and t = U,
  // week 1 after the period, for the price model. A given list holds the
  // series one after the other; drawn series take the draws of their own
  // year and of the years after it (series_year); after the period comes
  // week 1 of the next year's same scenario (the last year its own).
  auto weekly = [&](std::size_t i, int t) {
    const std::size_t y = i / S;
    if (!given.empty()) {
      const std::size_t at = t < U ? uU * i + static_cast<std::size_t>(t) : uU * (std::min(y + 1, years - 1) * S + i % S);
      return given[at % given.size()];
    }
    const std::size_t yy = t < U ? series_year(y, t, years) : std::min(y + uU / kUker, years - 1);
    return drawn[(yy * S + i % S) * kUker + static_cast<std::size_t>(t % kUker)];
  };
  c.prices.assign(series * uU * np, 0.0);
  // zero=NAME:weeks: that load period's price is 0 in those weeks of every
  // year.
  std::size_t zero_k = np;
  for (std::size_t k = 0; k < np; ++k)
    if (spec.periods[k].name == spec.prices.zero_period) zero_k = k;
  std::vector<bool> zero_week(kUker, false);
  for (std::int32_t w : spec.prices.zero_weeks) zero_week[static_cast<std::size_t>(w - 1)] = true;
  for (std::size_t i = 0; i < series; ++i)
    for (int t = 0; t < U; ++t)
      for (std::size_t k = 0; k < np; ++k)
        c.prices[(i * uU + static_cast<std::size_t>(t)) * np + k] =
            k == zero_k && zero_week[static_cast<std::size_t>(t % kUker)] ? 0.0 : weekly(i, t) * spec.prices.factors[k];
  // Price model: per week the series ordered by price, the cheapest and the
  // dearest series points of their own, the rest in NPPKT groups; a point's
  // price is its group's mean; transitions count the series going from
  // group to group, plus 0.5, rows normalised.
  const std::int32_t nppkt = spec.prices.nppkt;
  const std::int32_t P = nppkt == 1 ? 1 : nppkt + 2;
  c.P = P;
  const std::size_t up = static_cast<std::size_t>(P);
  std::vector<std::vector<std::int32_t>> group(uU + 1, std::vector<std::int32_t>(series, 0));
  c.points.assign((uU + 1) * up, 0.0);
  for (int w = 0; w <= U; ++w) {
    std::vector<std::size_t> order(series);
    for (std::size_t i = 0; i < series; ++i) order[i] = i;
    auto price = [&](std::size_t i) { return weekly(i, w); };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return price(a) < price(b); });
    std::vector<double> sum(up, 0.0);
    std::vector<int> count(up, 0);
    for (std::size_t r = 0; r < series; ++r) {
      std::int32_t gidx = 0;
      if (P > 1) {
        if (r == 0) gidx = 0;
        else if (r == series - 1) gidx = P - 1;
        else gidx = 1 + static_cast<std::int32_t>((r - 1) * static_cast<std::size_t>(nppkt) / (series - 2));
      }
      group[static_cast<std::size_t>(w)][order[r]] = gidx;
      sum[static_cast<std::size_t>(gidx)] += price(order[r]);
      ++count[static_cast<std::size_t>(gidx)];
    }
    for (std::size_t l = 0; l < up; ++l) c.points[static_cast<std::size_t>(w) * up + l] = sum[l] / std::max(1, count[l]);
  }
  c.transitions.assign(static_cast<std::size_t>(U) * up * up, 0.0);
  for (int w = 0; w < U; ++w) {
    for (std::size_t l = 0; l < up; ++l)
      for (std::size_t m = 0; m < up; ++m) c.transitions[(static_cast<std::size_t>(w) * up + l) * up + m] = 0.5;
    for (std::size_t i = 0; i < series; ++i) {
      const std::size_t l = static_cast<std::size_t>(group[static_cast<std::size_t>(w)][i]);
      const std::size_t m = static_cast<std::size_t>(group[static_cast<std::size_t>(w) + 1][i]);
      c.transitions[(static_cast<std::size_t>(w) * up + l) * up + m] += 1.0;
    }
    for (std::size_t l = 0; l < up; ++l) {
      double row = 0.0;
      for (std::size_t m = 0; m < up; ++m) row += c.transitions[(static_cast<std::size_t>(w) * up + l) * up + m];
      for (std::size_t m = 0; m < up; ++m) c.transitions[(static_cast<std::size_t>(w) * up + l) * up + m] /= row;
    }
  }
  // A given price model replaces the one counted from the years.
  const std::vector<double>& points = spec.prices.points;
  if (!points.empty()) {
    const std::size_t blocks = points.size() / up;
    for (std::size_t w = 0; w <= static_cast<std::size_t>(U); ++w)
      for (std::size_t l = 0; l < up; ++l) c.points[w * up + l] = points[std::min(w, blocks - 1) * up + l];
  }
  if (!spec.prices.transitions.empty())
    for (std::size_t w = 0; w < static_cast<std::size_t>(U); ++w)
      for (std::size_t k = 0; k < up * up; ++k) c.transitions[w * up * up + k] = spec.prices.transitions[k];
  return c;
}

std::vector<std::string> answer_lines(const Spec& spec) {
  std::vector<std::string> a;
  a.push_back(spec.name);
  a.push_back("PARALLELL");
  a.push_back(std::to_string(spec.run.start));
  a.push_back(std::to_string(spec.run.end));
  a.push_back(std::to_string(spec.run.end));
  a.push_back(std::to_string(spec.run.day));
  a.push_back(" <<  all inflow years");
  a.push_back("A");
  a.push_back(std::to_string(spec.run.fill));
  a.push_back(" <<  end of the start reservoirs");
  if (spec.run.det) {
    a.push_back("DET");
    a.push_back("JA");
  }
  a.push_back(" <<  no further execution code");
  a.push_back(" <<  no parameter changes");
  return a;
}

namespace {

// ------------------------------------------------------------ model.h5
void write_model(const Spec& spec) {
  HydroDataH5 d;
  d.Vassdrag = spec.name;
  d.Parametre = {spec.first_year, spec.years, spec.first_year, spec.years};
  const std::size_t n = spec.modules.size();
  for (std::size_t i = 0; i < n; ++i) d.Rekkefolge.push_back(static_cast<std::int32_t>(i + 1));
  for (const GaugeSpec& g : spec.gauges)
    d.Maalere.push_back({g.name, static_cast<float>(g.annual), 1.0F});
  d.AntKurver = static_cast<std::int32_t>(n);
  d.Kurver.resize(n + 1);
  d.nMaPktSum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const ModuleSpec& s = spec.modules[i];
    HydroModulH5 m;
    const std::int32_t row = static_cast<std::int32_t>(i + 1);
    const std::int32_t to = receiver(spec, s);
    m.Nummer = s.nr;
    m.Eierandel = 1.0F;
    m.Energiekvivalent = static_cast<float>(energy_equivalent(s));
    m.MaksMagasin = static_cast<float>(s.vmax);
    m.NominellKote = static_cast<float>(s.hnom);
    m.MaksTapping = static_cast<float>(s.qmax);
    m.RegulertTilsig = static_cast<float>(s.inflow);
    m.PQIndeks = row;
    m.Reguleringskode = regulation_flag(s);
    m.ForsteTilsigsaar = spec.first_year;
    m.SisteTilsigsaar = spec.first_year + spec.years - 1;
    m.Topologi = {to, 0, to};
    m.Magasinnavn = s.name;
    m.Verksnavn = s.name;
    // Both inflow links are needed; the unregulated one has volume 0.
    m.Lenker[kH5LinkRegulert] = gauge_index(spec, s.gauge) + 1;
    m.Lenker[kH5LinkUregulert] = m.Lenker[kH5LinkRegulert];
    // Reservoir curve: the given levels (0.95, 1.00 and 1.05 of the
    // nominal head unless the description says otherwise) at empty, half
    // and full, above the nominal level of the receiving reservoir.
    const double base = outlet_level(spec, s);
    m.Kurve.nPkt = 3;
    m.Kurve.Kote.allocate_extents({3});
    m.Kurve.Vol.allocate_extents({3});
    for (std::int32_t k = 1; k <= 3; ++k) {
      m.Kurve.Kote(k) = static_cast<float>(base + s.hnom * s.levels[static_cast<std::size_t>(k - 1)]);
      m.Kurve.Vol(k) = static_cast<float>(s.vmax * 0.5 * (k - 1));
    }
    d.nMaPktSum += 3;
    d.Moduler.push_back(std::move(m));
    // The station curve: the given points, or a linear station of the one
    // point (Pmax, Qmax); the best point is the one of the most power per
    // discharge (the first of equals).
    PQKurve& c = d.Kurver[i + 1];
    const std::vector<std::pair<double, double>> punkter =
        s.pq.empty() ? std::vector<std::pair<double, double>>{{s.qmax, s.pmax}} : s.pq;
    const auto n_pkt = static_cast<std::int32_t>(punkter.size());
    c.nPkt = n_pkt;
    c.iBest = 1;
    for (std::int32_t k = 2; k <= n_pkt; ++k) {
      const auto& [q, p] = punkter[static_cast<std::size_t>(k - 1)];
      const auto& [qb, pb] = punkter[static_cast<std::size_t>(c.iBest - 1)];
      if (p * qb > pb * q) c.iBest = k;
    }
    c.number = row;
    c.first_week = 1;
    c.last_week = kUker;
    c.Repeat = -1;
    c.PMax = static_cast<float>(s.pmax);
    c.QMax = static_cast<float>(s.qmax);
    c.local_conv_ = static_cast<float>(energy_equivalent(s));
    c.MW.allocate_extents({n_pkt});
    c.M3s.allocate_extents({n_pkt});
    for (std::int32_t k = 1; k <= n_pkt; ++k) {
      c.M3s(k) = static_cast<float>(punkter[static_cast<std::size_t>(k - 1)].first);
      c.MW(k) = static_cast<float>(punkter[static_cast<std::size_t>(k - 1)].second);
    }
  }
  for (std::size_t j = 0; j < spec.pumps.size(); ++j) {
    const PumpSpec& p = spec.pumps[j];
    d.Pumperekkefolge.push_back(static_cast<std::int32_t>(j + 1));
    d.Pumper.push_back({p.name, 1.0F, {static_cast<float>(p.cap), 0.0F, static_cast<float>(p.power)},
                        {module_index(spec, p.station) + 1, module_index(spec, p.to) + 1, module_index(spec, p.from) + 1}});
  }
  int status = 0;
  SkrivHydroDataH5(d, status);
  need(status, "model.h5");
}

// --------------------------------------------------------- historical.h5
// The daily amounts of a gauge (given or synthesised weeks), laid out so that the model's
// folding of calendar years into years of 52 weeks of 7 days (inflow series:
// 29 February dropped; 31 December added to 30 December and the last seven
// days scaled by 7/8) gives back every given week with seven equal days.
// Within a week the stages take the history hour by hour, so a week whose
// days differ would hand its load periods other volumes than their hours'
// shares. 29 February repeats the day before it (it is dropped), the days of
// week 52 carry 8/7 of the week's daily amount and 31 December nothing.
void model_year_days(const Spec& spec, const std::vector<double>& weeks, std::vector<double>& values) {
  for (std::int32_t y = 0; y < spec.years; ++y) {
    const bool leap_year = leap(spec.first_year + y);
    const int days = leap_year ? 366 : 365;
    for (int day = 0; day < days; ++day) {
      const int model_day = leap_year && day >= kSkuddag ? std::max(day - 1, kSkuddag - 1) : day;
      const int w = model_day / 7;
      if (w >= kUker) {
        values.push_back(0.0);
        continue;
      }
      const double daily = weeks[static_cast<std::size_t>(y * kUker + w)] / 7.0;
      values.push_back(w == kUker - 1 ? daily * 8.0 / 7.0 : daily);
    }
  }
}

void write_archive(const Spec& spec, const Content& c) {
  std::vector<archive::HistoricalEntry> entries;
  for (std::size_t g = 0; g < spec.gauges.size(); ++g) {
    archive::HistoricalEntry e;
    e.group = "historical_series";
    e.name = spec.gauges[g].name;
    e.start_year = spec.first_year;
    e.series.name = spec.gauges[g].name;
    e.series.unit = "Mm3";
    e.series.akk = 1;
    e.series.type = 124;
    model_year_days(spec, c.gauge_weeks[g], e.series.values);
    entries.push_back(std::move(e));
  }
  need(archive::write_historical(Standardfilnavn.historical, entries), Standardfilnavn.historical);
}

// ------------------------------------------------------ PRISAVSNITT.DATA
Prisavsnitt period_definition(const Spec& spec) {
  const std::int32_t np = static_cast<std::int32_t>(spec.periods.size());
  std::vector<std::int32_t> hours, map(kUkeTimer, 0);
  for (std::int32_t p = 0; p < np; ++p) {
    hours.push_back(spec.periods[static_cast<std::size_t>(p)].count());
    for (std::size_t h = 0; h < kUkeTimer; ++h)
      if (spec.periods[static_cast<std::size_t>(p)].hours[h]) map[h] = p + 1;
  }
  Prisavsnitt def = make_period_definition(np, hours, map);
  def.NAVN.allocate_extents({np}, kPeriodNameLength);
  for (std::int32_t p = 1; p <= np; ++p) def.NAVN.set_text(spec.periods[static_cast<std::size_t>(p - 1)].name, p);
  def.TIMDOGN.allocate_extents({24, 7});
  for (int h = 0; h < kUkeTimer; ++h) def.TIMDOGN(h % 24 + 1, h / 24 + 1) = map[static_cast<std::size_t>(h)];
  return def;
}

// ------------------------------------------------------------ DYNMODELL
void write_dynmodell(const Spec& spec) {
  const std::int32_t n = static_cast<std::int32_t>(spec.modules.size());
  const std::int32_t np = static_cast<std::int32_t>(spec.pumps.size());
  const std::size_t un = static_cast<std::size_t>(n);
  // Longest record: header 68 bytes, a week 4(8N + 2P), the descriptions
  // up to 28N (record 6) and 48P (record 8); rounded up to 256 bytes.
  const std::int32_t longest = std::max({68, 4 * (8 * n + 2 * np), 28 * n, 48 * np});
  const std::int32_t length = (longest + 255) / 256 * 256;
  DirectFileWriter out;
  need(out.begin("DYNMODELL.SIMT", length), "DYNMODELL.SIMT");
  RecordImage r(static_cast<std::size_t>(length));
  std::size_t at = 0;
  auto i4 = [&](std::int32_t v) { r.put_i32(at, v), at += 4; };
  auto r4 = [&](double v) { r.put_f32(at, static_cast<float>(v)), at += 4; };
  auto text = [&](const std::string& s, std::size_t w) { r.put_text(at, w, s), at += w; };
  auto flush = [&](int record) {
    need(out.write(record, r), "DYNMODELL.SIMT");
    r = RecordImage(static_cast<std::size_t>(length));
    at = 0;
  };
  // Header: length, unused, NMOD, NPUMP, NUKER, NTEKST 0, EFlagg false,
  // NLISTE 0, nine integers 0.
  const std::int32_t nuker = dyn_weeks(spec);
  for (std::int32_t v : {length, 0, n, np, nuker, 0, 0, 0}) i4(v);
  for (int k = 0; k < 9; ++k) i4(0);
  flush(1);
  // Week records: max reservoir, min reservoir 0, control curve 40 %, energy
  // to the sea, max discharge, min discharge, max and min bypass 0; pumps
  // stop above 1e6 and below -1.
  for (std::int32_t w = 1; w <= nuker; ++w) {
    for (std::int32_t m = 0; m < n; ++m) {
      const ModuleSpec& s = spec.modules[static_cast<std::size_t>(m)];
      double conv = energy_to_sea(spec, m);
      for (const auto& [week, factor] : s.conv)
        if (week == w) conv = factor;
      // The reservoir minimum of the week's week of the year.
      double vmin = 0.0;
      for (const auto& [week, v] : s.vmin)
        if (week <= (w - 1) % 52 + 1) vmin = v;
      for (double v : {s.vmax, vmin, 40.0, conv, s.qmax, 0.0, 0.0, 0.0}) r4(v);
    }
    for (std::int32_t p = 0; p < np; ++p) {
      r4(1.0e6);
      r4(-1.0);
    }
    flush(w + 1);
  }
  const int base = nuker + 1;
  for (const ModuleSpec& s : spec.modules) i4(s.nr);
  for (const ModuleSpec& s : spec.modules) text(s.name, 20);
  i4(0);  // K
  flush(base + 1);
  for (const ModuleSpec& s : spec.modules) text(s.name, 20);
  for (std::size_t m = 0; m < un; ++m) r4(0.0);
  flush(base + 2);
  for (std::size_t k = 0; k < 6 * un; ++k) i4(0);
  flush(base + 3);
  for (std::size_t m = 0; m < un; ++m) r4(0.0);
  for (const ModuleSpec& s : spec.modules) r4(s.hnom);
  for (const ModuleSpec& s : spec.modules) r4(s.vmax);
  for (std::size_t m = 0; m < 2 * un; ++m) r4(0.0);
  // The static discharge cap of each module: its maximum discharge, so the
  // week's discharge limit is the PQ curve's and the weekly record's (0
  // here would forbid every discharge).
  for (const ModuleSpec& s : spec.modules) r4(s.qmax);
  flush(base + 4);
  for (std::size_t m = 0; m < un; ++m) i4(0);
  for (const ModuleSpec& s : spec.modules) r4(energy_equivalent(s));
  // The reservoir-minimum codes, then the second code list.
  for (const ModuleSpec& s : spec.modules) i4(s.mincode);
  for (std::size_t m = 0; m < un; ++m) i4(0);
  for (std::size_t m = 0; m < un; ++m) r4(0.0);
  flush(base + 5);
  // Receivers column after column: discharge, bypass (none), spill.
  for (const ModuleSpec& s : spec.modules) i4(receiver(spec, s));
  for (std::size_t m = 0; m < un; ++m) i4(0);
  for (const ModuleSpec& s : spec.modules) i4(receiver(spec, s));
  // Coupling code, transfer capacity and group key, column after column.
  for (std::size_t c = 0; c < 3; ++c)
    for (const ModuleSpec& s : spec.modules) i4(s.coupling[c]);
  for (std::size_t m = 0; m < un; ++m) r4(0.0);
  flush(base + 6);
  // Regulation degree: the years of its mean inflow a reservoir holds. A
  // reservoir without inflow holds it for ever: a large finite degree keeps
  // the reservoir distribution (which divides by it) finite, and equal
  // degrees give equal filling in per cent there.
  for (const ModuleSpec& s : spec.modules) r4(s.inflow > 0.0 ? s.vmax / s.inflow : kDegreeWithoutInflow);
  for (const ModuleSpec& s : spec.modules) i4(regulation_flag(s));
  flush(base + 7);
  for (const PumpSpec& p : spec.pumps)
    for (const std::string* m : {&p.station, &p.to, &p.from}) i4(module_index(spec, *m) + 1);
  for (const PumpSpec& p : spec.pumps)
    for (double v : {p.cap, 0.0, p.power}) r4(v);
  for (const PumpSpec& p : spec.pumps) text(p.name, 20);
  for (std::size_t p = 0; p < spec.pumps.size(); ++p) r4(0.0);
  flush(base + 8);
  i4(0);  // no head-dependent discharge curves
  flush(base + 9);
  need(out.commit(), "DYNMODELL.SIMT");
}

// ------------------------------------------------- STYREFIL-PB027.YRK
void write_control(const Spec& spec) {
  {
    DirectFileWriter out;
    need(out.begin(styrefil_navn(), 2048), styrefil_navn());
    need(out.write(1, RecordImage(2048)), styrefil_navn());
    need(out.commit(), styrefil_navn());
  }
  Styrefilpost p;
  p.NMOD = static_cast<std::int32_t>(spec.modules.size());
  p.NPUMP = static_cast<std::int32_t>(spec.pumps.size());
  p.DynForskyvning = dyn_weeks(spec);
  p.AntSimAar = 0;
  p.EnmagFil = spec.name + ".ENMD";
  p.Vassdragsnavn = spec.name;
  p.Rente = static_cast<float>(spec.rente);
  p.ForsteSimAar = 0;
  p.KalenderAar = spec.first_year;
  need(SkrivStyrefilpost(p), styrefil_navn());
}

}  // namespace

// ----------------------------------------------------------------- ENMD
std::vector<std::string> enmd_lines(const Spec& spec) {
  std::vector<std::string> l;
  auto add = [&l](std::string s) { l.push_back(s + " /"); };
  add("0 .t.");
  add("9 0 0 0 0 0 0 0");
  add("1 " + quoted(spec.name));
  add("1 .t.");
  add(std::to_string(spec.period) + " " + std::to_string(spec.first_year));
  add("1.0");
  add(std::to_string(spec.periods.size()));
  std::string hours, names;
  for (const PeriodSpec& p : spec.periods) {
    hours += (hours.empty() ? "" : " ") + std::to_string(p.count());
    names += (names.empty() ? "" : " ") + quoted(p.name);
  }
  add(hours);
  add(names);
  add("3 .t.");
  const std::string U = std::to_string(data_weeks(spec));
  add("1 " + U);
  add("51 500 0.001");
  add(".t. 0 0");
  double gwh = 0.0, mw = 0.0;
  for (std::size_t m = 0; m < spec.modules.size(); ++m) {
    gwh += spec.modules[m].vmax * energy_to_sea(spec, static_cast<int>(m));
    mw += spec.modules[m].pmax;
  }
  add("8 .t.");
  add(list_real(static_cast<float>(gwh)) + list_real(static_cast<float>(mw)).insert(0, " "));
  const std::string pri = spec.name + ".pri";
  add("4 .t.");
  add("1 6 'SPOT' .f.");
  std::string ones;
  for (std::size_t k = 0; k < spec.periods.size(); ++k) ones += (ones.empty() ? "" : " ") + std::string("1.0");
  add(ones);
  add(quoted(pri));
  add("1.0 0.0 0.0");
  add(U + " -3000.0");
  add(U + " -3000.0");
  // Contracts: key 1, power factor 1.0 in every period, efficiency 100,
  // price mode 1 with the price table, the quantity for every week.
  int object = 1;
  for (const ContractSpec& c : spec.contracts) {
    add(std::to_string(++object) + " 1 " + quoted(c.name) + " .f.");
    std::string factors;
    for (double f : c.factors) factors += (factors.empty() ? "" : " ") + list_real(static_cast<float>(f));
    add(c.factors.empty() ? ones : factors);
    add("100.0");
    add("1");
    for (const auto& [week, price] : c.prices) add(std::to_string(week) + " " + list_real(static_cast<float>(price)));
    add(U + " " + list_real(static_cast<float>(c.quantity)));
  }
  add("0 0");
  add("17 .t.");
  add(quoted(pri));
  add("99 .t.");
  return l;
}

namespace {

// --------------------------------------------------------- parameter files
std::vector<std::string> inflow_parameter_lines(const Spec& spec) {
  std::vector<std::string> l;
  l.push_back(list_line(spec.nprbruk));
  ListWriter w;
  for (std::int32_t k : spec.nrstkom) w.i(k);
  l.push_back(w.str());
  l.push_back(list_line(1));
  l.push_back(list_line(1, kUker));
  l.push_back(list_line(0, 0, 1, -1));
  return l;
}

std::vector<std::string> penalty_lines(const Spec& spec) {
  std::vector<std::string> l;
  l.push_back(list_line(static_cast<std::int32_t>(spec.penalties.size())));
  for (const auto& [name, value] : spec.penalties)
    l.push_back(" " + quoted(name) + ", " + list_real(static_cast<float>(value)) + ", 'STRAFF/VOLUM'");
  return l;
}

// --------------------------------------------------------- VVERD_000.KIRO
void write_water_values(const Spec& spec, std::int32_t P) {
  const WaterValueSpec& s = spec.watervalues;
  Vannverditabell t;
  t.AntPunkt = s.points;
  t.AntPristilstander = P;
  t.AntSnotilstander = 1;
  t.AntTilsigstilstander = 1;
  t.AntTilstander = P;
  const std::int32_t weeks = dyn_weeks(spec);
  t.ForsteUke = 1;
  t.SisteUke = weeks;
  t.Verdier.allocate_bounds({1, 1, 1, 1}, {s.points, P, 1, weeks});
  for (std::int32_t w = 1; w <= weeks; ++w)
    for (std::int32_t st = 1; st <= P; ++st)
      for (std::int32_t i = 1; i <= s.points; ++i) {
        const double v = s.constant ? s.value
                                    : (s.shape_a + s.shape_b * (i - 1) / (s.points - 1)) *
                                          s.levels[static_cast<std::size_t>(st - 1)];
        t.Verdier(i, st, 1, w) = static_cast<float>(v);
      }
  need(SkrivVannverdifil(1, 0, 1, 0, t), "VVERD_000.KIRO");
}


// ------------------------------------------------------ <name>.pri
void write_price_file(const Spec& spec, const Content& c) {
  const std::int32_t np = static_cast<std::int32_t>(spec.periods.size());
  SkarvelPrisrekke s;
  const std::int32_t U = data_weeks(spec);
  s.SERIE = false;
  s.NUKE = U;
  s.NSIM = spec.years;
  s.NPENM = np;
  // Scenario i of year j is series (j - 1) S + i, the scenarios equally
  // likely.
  const std::int32_t S = std::max(spec.prices.scenarios, 1);
  s.NSCEN = S;
  s.JSTART = 1;
  s.JSLUTT = U;
  s.STARTAAR = spec.first_year;
  for (std::int32_t y = 0; y < spec.years; ++y) s.HIST.push_back(spec.first_year + y);
  for (const PeriodSpec& p : spec.periods) s.NTIMEN.push_back(p.count());
  s.PSANN.assign(static_cast<std::size_t>(S), 1.0F / static_cast<float>(S));
  s.Priser.allocate_bounds({1, 1, 1}, {np, U, spec.years * S});
  for (std::int32_t i = 1; i <= spec.years * S; ++i)
    for (std::int32_t w = 1; w <= U; ++w)
      for (std::int32_t k = 1; k <= np; ++k)
        s.Priser(k, w, i) = static_cast<float>(
            c.prices[(static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(U) + static_cast<std::size_t>(w - 1)) *
                         static_cast<std::size_t>(np) +
                     static_cast<std::size_t>(k - 1)]);
  Serieoverskrift head;
  // Twice, as the price-series tool does: the second call records the final
  // counter count.
  LagSerieOverskrift(spec.name, s, head);
  LagSerieOverskrift(spec.name, s, head);
  const std::string name = spec.name + ".pri";
  need(write_ascii_price_file(name, SeparatorPair{';', '.'}, head, s.Priser), name);
}

// ------------------------------------------------------ <name>.PRISMOD
void write_price_model(const Spec& spec, const Content& c) {
  const std::int32_t nppkt = spec.prices.nppkt;
  const std::int32_t P = c.P;
  const std::int32_t lo = P == 1 ? 1 : 0;  // slots 1..1 or 0..NPPKT+1
  const std::int32_t hi = P == 1 ? 1 : nppkt + 1;
  PArray<double, 3> matrices;
  PArray<double, 2> values;
  const std::int32_t U = data_weeks(spec);
  matrices.allocate_bounds({0, 0, 1}, {nppkt + 1, nppkt + 1, U + 1});
  values.allocate_bounds({0, 1}, {nppkt + 1, U + 1});
  const std::size_t up = static_cast<std::size_t>(P);
  for (std::int32_t w = 1; w <= U + 1; ++w)
    for (std::int32_t l = lo; l <= hi; ++l) {
      const std::size_t ul = static_cast<std::size_t>(l - lo);
      values(l, w) = c.points[static_cast<std::size_t>(w - 1) * up + ul];
      for (std::int32_t m = lo; m <= hi; ++m) {
        const std::size_t um = static_cast<std::size_t>(m - lo);
        // After the last week the data period starts again: an even spread.
        matrices(l, m, w) = w <= U ? c.transitions[(static_cast<std::size_t>(w - 1) * up + ul) * up + um]
                                       : 1.0 / static_cast<double>(P);
      }
    }
  std::vector<std::int32_t> hours;
  for (const PeriodSpec& p : spec.periods) hours.push_back(p.count());
  const std::string name = spec.name + ".PRISMOD";
  need(SkrivPrismod(nppkt, 1, matrices, name, values, static_cast<std::int32_t>(spec.periods.size()),
                    spec.years * std::max(spec.prices.scenarios, 1),
                    spec.first_year, 1, U, hours, spec.name + ".pri"),
       name);
}

// ------------------------------------------------------ vardolin.CPAR
void write_sddp_parameters(const Spec& spec, const Content& c) {
  // The standard set, CTANK from the highest price as the model makes it,
  // then the description's values; written by the system's own writer, the
  // process-wide records restored afterwards.
  float STR_MAGBR = 0.0F;
  std::int32_t start = 0, end = 0;
  const double highest = *std::max_element(c.prices.begin(), c.prices.end());
  (void)StandardStyredata(static_cast<float>(highest), SDDPParametre, SDDPTilleggsparametre, STR_MAGBR, start, end);
  for (const auto& [key, text] : spec.sddp) {
    const double v = std::stod(text);
    if (std::int32_t* f = sddp_integer(key)) *f = static_cast<std::int32_t>(v);
    else if (key == "JSEKV_STARTUKE") start = static_cast<std::int32_t>(v);
    else if (key == "JSEKV_SLUTTUKE") end = static_cast<std::int32_t>(v);
    else if (std::int32_t* l = sddp_logical(key)) *l = v > 0.0 ? -1 : 0;
    else if (float* g = sddp_real(key)) *g = static_cast<float>(v);
    else if (key == "PQVALG") SDDPParametre.PQVALG = v > 0.0 ? -1 : 0;
  }
  // The writer reports a failed line only on the console: the file is
  // taken only when it holds every line.
  std::string expected;
  for (const std::string& line : sddp_parameter_lines(STR_MAGBR, start, end)) expected += line + "\n";
  const int unit = FREE_UNIT();
  const std::string tmp = "vardolin.CPAR.tmp";
  const int open = opeseq(unit, tmp, "REPLACE", "WRITE");
  if (open == 0) SkrivStyredata(unit, STR_MAGBR, start, end);
  reset_sddp_parameters();
  std::ifstream in(tmp, std::ios::binary);
  std::ostringstream got;
  got << in.rdbuf();
  in.close();
  std::error_code ec;
  if (open != 0 || got.str() != expected) {
    std::filesystem::remove(tmp, ec);
    throw Failure{"writing vardolin.CPAR failed"};
  }
  // A convergence tolerance that the file's six decimals would turn into
  // another value (the reference runs' 1e-10) goes in as a list-directed
  // real, which the reader takes as well; a PQ choice of 2 or more (which
  // the writer's on/off switch cannot hold) as its value.
  std::vector<std::string> lines;
  std::istringstream file(got.str());
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  bool edited = false;
  for (const auto& [key, text] : spec.sddp) {
    const double v = std::stod(text);
    const bool fkonv = key == "FKONV" && v != std::stod(format_f(static_cast<float>(v), 9, 6));
    const bool pqvalg = key == "PQVALG" && v >= 1.1;
    if (!fkonv && !pqvalg) continue;
    edited = true;
    for (std::string& line : lines) {
      if (fkonv && line.rfind("FKONV", 0) == 0)
        line = "FKONV" + std::string(11, ' ') + list_real(static_cast<float>(v)) + "," + std::string(6, ' ') +
               "< Konvergenskriterium ";
      if (pqvalg && line.rfind("PQValg", 0) == 0)
        line = "PQValg" + std::string(10, ' ') + list_real(static_cast<float>(v)) + "," + std::string(6, ' ') +
               "< PQ-valg ";
    }
  }
  if (edited) {
    std::filesystem::remove(tmp, ec);
    write_text("vardolin.CPAR", lines);
    return;
  }
  std::filesystem::rename(tmp, "vardolin.CPAR", ec);
  if (ec) throw Failure{"writing vardolin.CPAR failed"};
}
}  // namespace

// ------------------------------------------------------- constraints.xml
namespace {

std::string xml_number(double v) {
  std::ostringstream o;
  o << std::setprecision(12) << v;
  return o.str();
}

std::string xml_variable(const std::string& name, const std::string& value, const std::string& comment) {
  return "    <Variable> <NAME> " + name + " </NAME> <VALUE> " + value + " </VALUE> <COMMENT> " + comment +
         " </COMMENT> </Variable>";
}

}  // namespace

std::vector<std::string> constraints_lines(const Spec& spec) {
  std::vector<std::string> out{"<?xml version=\"1.0\"?>", "<ModuleData>"};
  auto open = [&](const char* tag, const std::string& module) {
    const ModuleSpec& m = spec.modules[static_cast<std::size_t>(module_index(spec, module))];
    out.push_back(std::string("  <") + tag + " ModulNr=\"" + std::to_string(m.nr) + "\" ModulName=\"" + m.name +
                  "\">");
  };
  for (const StartCostSpec& c : spec.startcosts) {
    const char* tag = c.pump ? "StartCostHPump" : "StartCostHPP";
    open(tag, c.module);
    out.push_back(xml_variable("StartCost", xml_number(c.cost), "cost of one start, thousands"));
    out.push_back(xml_variable("InitialStart", xml_number(c.initial), "1 running, 0 stopped"));
    if (c.qmin > 0.0) out.push_back(xml_variable("QMinProd", xml_number(c.qmin), "per cent of the maximum flow"));
    if (c.pmin > 0.0) out.push_back(xml_variable("PMinProd", xml_number(c.pmin), "MW"));
    out.push_back(std::string("  </") + tag + ">");
  }
  for (const MinimumSpec& n : spec.minimums) {
    open("ReservoirMin", n.module);
    out.push_back(xml_variable("StartRes_Min", xml_number(n.start), "start of the minimum trajectory, Mm3"));
    out.push_back("  </ReservoirMin>");
  }
  for (const RampingSpec& r : spec.ramping) {
    open("ReservoirRamping", r.module);
    out.push_back(xml_variable("UnitResRamp", r.unit, "unit of the limits"));
    out.push_back(xml_variable("PiecewiseLinear", r.piecewise ? "T" : "F", "interpolated between given weeks"));
    out.push_back(xml_variable("OnlyRestEnd", r.only_end ? "T" : "F", "end of the week only"));
    for (const RampLimit& l : r.limits)
      out.push_back(xml_variable("MaxResRamp", std::to_string(l.week) + " " + xml_number(l.up) + " " + xml_number(l.down),
                                 "week, up, down"));
    out.push_back("  </ReservoirRamping>");
  }
  out.push_back("</ModuleData>");
  return out;
}

int generate_from(const Spec& spec, const std::string& out_dir, std::string& error, std::vector<std::string>* files) {
  if (check_spec(spec, out_dir, error) != 0) return 1;
  const Content content = synthesise(spec);
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  if (ec) {
    error = "cannot make the folder " + out_dir + ": " + ec.message();
    return 1;
  }
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(out_dir, ec);
  if (ec) {
    error = "cannot work in " + out_dir + ": " + ec.message();
    return 1;
  }
  const StandardfilnavnRecord names = Standardfilnavn;
  Standardfilnavn.model = "model.h5";
  Standardfilnavn.historical = "historical.h5";
  // Date stamps (the price model's) take the fixed test date, so that one
  // description always gives the same bytes.
  set_test_mode_level(1);
  std::vector<std::string> written;
  int status = 0;
  try {
    write_model(spec);
    written.push_back("model.h5");
    write_archive(spec, content);
    written.push_back("historical.h5");
    need(SkrivPrisavsnitt(period_definition(spec)), "PRISAVSNITT.DATA");
    written.push_back("PRISAVSNITT.DATA");
    write_dynmodell(spec);
    written.push_back("DYNMODELL.SIMT");
    write_control(spec);
    written.push_back(styrefil_navn());
    write_text(spec.name + ".ENMD", enmd_lines(spec));
    written.push_back(spec.name + ".ENMD");
    write_water_values(spec, content.P);
    written.push_back("VVERD_000.KIRO");
    write_price_file(spec, content);
    written.push_back(spec.name + ".pri");
    write_price_model(spec, content);
    written.push_back(spec.name + ".PRISMOD");
    write_sddp_parameters(spec, content);
    written.push_back("vardolin.CPAR");
    write_text("orvandel.CPAR", inflow_parameter_lines(spec));
    written.push_back("orvandel.CPAR");
    write_text("straff.CPAR", penalty_lines(spec));
    written.push_back("straff.CPAR");
    write_text("answers.txt", answer_lines(spec));
    written.push_back("answers.txt");
    if (!spec.startcosts.empty() || !spec.ramping.empty() || !spec.minimums.empty()) {
      write_text("constraints.xml", constraints_lines(spec));
      written.push_back("constraints.xml");
    }
    // The manifest: every file with its size, the run's command line, then
    // the description.
    std::vector<std::string> manifest{" Data set " + spec.name + " written by vardolin-mkdata", " Files:"};
    for (const std::string& f : written) {
      std::string line = " ";
      append_a(line, f, -1);
      line += std::string(f.size() < 24 ? 24 - f.size() : 1, ' ');
      append_i(line, static_cast<std::int64_t>(std::filesystem::file_size(f)), 10);
      manifest.push_back(line);
    }
    manifest.push_back(" Run: vardolin " + spec.run.options + " < answers.txt");
    manifest.push_back(" Description:");
    std::istringstream in(spec.text);
    for (std::string line; std::getline(in, line);) manifest.push_back(line);
    write_text("MANIFEST.txt", manifest);
    written.push_back("MANIFEST.txt");
  } catch (const Failure& f) {
    error = f.what;
    status = 1;
  } catch (const std::exception& e) {
    // A size query or a stream that throws: the same ending, the folder and
    // the process state restored below.
    error = std::string("writing the data set failed: ") + e.what();
    status = 1;
  }
  reset_test_mode_level();
  Standardfilnavn = names;
  std::filesystem::current_path(back, ec);
  if (files != nullptr) *files = written;
  return status;
}

int generate(const std::string& spec_file, const std::string& out_dir, std::string& error,
             std::vector<std::string>* files) {
  std::ifstream in(spec_file, std::ios::binary);
  if (!in) {
    error = "cannot read the description " + spec_file;
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  Spec spec;
  if (parse_spec(text.str(), spec, error) != 0) {
    error = spec_file + ", " + error;
    return 1;
  }
  return generate_from(spec, out_dir, error, files);
}

}  // namespace vardolin::mkdata
