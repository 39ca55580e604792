// The areas' wind series: choice, release, building from the parks' wind
// files and writing of the weekly totals.
#include "series/wind/area_wind_series.hpp"

#include "series/area/area_series.hpp"
#include "series/wind/wind_file.hpp"
#include "series/wind/wind_list.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

namespace vardolin {

namespace {

// Builds, hands out, frees and writes the wind series held in the caller's Vindserie records; no
// state is kept here between calls. LesVindserier reads one park at a time into a work buffer,
// scales it week by week, sums it into sequential and load periods and adds the result to the
// area's totals and shares. The summing helpers index without checks, so the period counts and
// load-period numbers are tested before they run. VelgVindserie then points Aktiv at one of the
// area's own arrays. SkrivVindfiler needs TotPris still allocated, so it has to run before the
// load-period arrays are released.
constexpr std::size_t kAreaNameWidth = 20;

// Index conversion for the containers; a negative value would wrap to a huge index, so callers
// rule that out first.
std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// Turns a caller's count into a loop bound that stays within the records given: 5 with 3 records
// gives 3, and -2 gives 0. The size is capped first so that the cast to 32 bits cannot overflow.
std::int32_t limit(std::int32_t n, std::size_t size) {
  return std::clamp<std::int32_t>(n, 0, static_cast<std::int32_t>(std::min<std::size_t>(size, 0x7FFFFFFF)));
}

void free_array(Vindtabell& a) {
  if (a.has_storage()) a.release();
}

// Releases the array only when the park owns it. A shared Sekv is the array behind Pris, and
// releasing it here would empty the load-period series too. The pointer is dropped in both cases,
// while EierSekv keeps its value, so Sekv may be null with EierSekv true.
void free_own_sekv(Vindparkserie& park) {
  if (park.EierSekv && park.Sekv) park.Sekv->release();
  park.Sekv.reset();
}

void make_zero(Vindtabell& a, std::int32_t periods, std::int32_t weeks, std::int32_t years) {
  a.allocate_extents({periods, weeks, years});
}

// Sequential sums of one run of weeks: for every week of `values` (V values
// each), period k = 1..NSekv receives the sum of the next timer[k - 1]
// values, stored at out[stride * week + k - 1]. The caller has checked that
// the periods fit into V values and `out` holds stride x weeks values.
void sequential_sums(std::int32_t V, std::int64_t weeks, std::span<const float> values, std::int32_t NSekv,
                     std::span<const std::int32_t> timer, float* out, std::int64_t stride) {
  for (std::int64_t wk = 0; wk < weeks; ++wk) {
    const float* week = values.data() + static_cast<std::int64_t>(V) * wk;
    float* s = out + stride * wk;
    // Restarts each week, so values left over after the last period are skipped and never run into
    // the next week. With timer {2, 3} and values 1, 2, 3, 4, 5, 6 the sums are 3 and 12, and the
    // 6 is not taken.
    std::int64_t next = 0;
    for (std::int32_t k = 0; k < NSekv; ++k) {
      double sum = 0.0;
      for (std::int32_t r = 0; r < timer[at(k)]; ++r) sum += week[next++];
      // Summed in double and rounded once to float. With a stride above NSekv the slots after the
      // last period keep what they held.
      s[k] = static_cast<float>(sum);
    }
  }
}

// The periods take at most V values and no count is negative.
bool periods_fit(std::int32_t V, std::int32_t NSekv, std::span<const std::int32_t> timer) {
  if (NSekv < 0 || timer.size() < at(NSekv)) return false;
  // 64-bit total, so that large counts cannot overflow and slip past the comparison with V.
  std::int64_t total = 0;
  for (std::int32_t k = 0; k < NSekv; ++k) {
    if (timer[at(k)] < 0) return false;
    total += timer[at(k)];
  }
  return total <= V;
}

// Checks the first NSekv entries only; longer lists are accepted. NSekv must not be negative here,
// since it is used as a size and as an iterator offset.
bool load_periods_fit(std::int32_t NPris, std::int32_t NSekv, std::span<const std::int32_t> avsnitt) {
  if (NPris < 0 || avsnitt.size() < at(NSekv)) return false;
  return std::all_of(avsnitt.begin(), avsnitt.begin() + NSekv, [&](std::int32_t p) { return p >= 1 && p <= NPris; });
}

// Adds the sequential sums of every week to their load periods.
void add_to_load_periods(std::int64_t weeks, std::int32_t NPris, std::int32_t NSekv,
                         std::span<const std::int32_t> avsnitt, const float* sekv, float* pris) {
  // Cleared first because several sequential periods can share a load period: with avsnitt {1, 2,
  // 1} and sums 3, 4, 5 the load periods become 8 and 4. A load period that no sequential period
  // names stays 0.
  std::fill(pris, pris + weeks * NPris, 0.0F);
  for (std::int64_t wk = 0; wk < weeks; ++wk) {
    for (std::int32_t k = 0; k < NSekv; ++k) pris[wk * NPris + avsnitt[at(k)] - 1] += sekv[wk * NSekv + k];
  }
}

// Multiplies every week's values by the factor of its pair, when some
// factor of the table differs from 1.0.
void scale_by_factors(const VindFaktorer& table, std::int32_t V, std::int32_t weeks, std::int32_t years,
                      std::span<float> values) {
  const std::int32_t pairs = std::min<std::int32_t>(
      table.Antall, static_cast<std::int32_t>(std::min(table.Sluttuke.size(), table.Faktor.size())));
  if (pairs < 1) return;
  if (std::all_of(table.Faktor.begin(), table.Faktor.begin() + pairs, [](float f) { return f == 1.0F; })) return;
  for (std::int32_t y = 1; y <= years; ++y) {
    // The pairs start over every year, as Sluttuke counts weeks within the year.
    std::int32_t pair = 0;
    for (std::int32_t w = 1; w <= weeks; ++w) {
      // Moves on by at most one pair a week, so the end weeks are expected to rise. With end weeks
      // {10, 20} and factors {0.5, 0.8}, weeks 1 to 10 get 0.5 and week 11 onwards gets 0.8; the
      // last pair also covers the weeks after its own end week.
      if (pair < pairs - 1 && table.Sluttuke[at(pair)] < w) ++pair;
      const float factor = table.Faktor[at(pair)];
      float* week = values.data() + static_cast<std::int64_t>(V) * ((w - 1) + static_cast<std::int64_t>(weeks) * (y - 1));
      for (std::int32_t v = 0; v < V; ++v) week[v] *= factor;
    }
  }
}

// The weight is a percentage: 40 at weight 25 adds 10. It is ignored when `weighted` is false. The
// loop runs over the size of `to`, so `from` must hold at least as many values in the same layout.
void add_into(Vindtabell& to, const Vindtabell& from, float weight, bool weighted) {
  float* t = to.data();
  const float* f = from.data();
  for (std::int64_t i = 0; i < to.size(); ++i) t[i] += weighted ? f[i] * weight / 100.0F : f[i];
}

}  // namespace

// ------------------------------------------------------------ the records

namespace {

// Finds which array of the old record Aktiv pointed at by comparing addresses, and returns its
// counterpart in the new record. Null, or a pointer to something outside the old record, is
// returned unchanged.
Vindtabell* remap(const Vindserie& from, Vindtabell* aktiv, Vindserie& to) {
  if (aktiv == &from.TotPris) return &to.TotPris;
  if (aktiv == &from.TotSekv) return &to.TotSekv;
  if (aktiv == &from.AndelPris) return &to.AndelPris;
  if (aktiv == &from.AndelSekv) return &to.AndelSekv;
  return aktiv;
}

}  // namespace

Vindserie::Vindserie(Vindserie&& other) noexcept { *this = std::move(other); }

Vindserie& Vindserie::operator=(Vindserie&& other) noexcept {
  if (this == &other) return *this;
  HarSerie = other.HarSerie;
  NPris = other.NPris;
  NSekv = other.NSekv;
  MedEgenandel = other.MedEgenandel;
  Aktiv = remap(other, other.Aktiv, *this);
  TotPris = std::move(other.TotPris);
  TotSekv = std::move(other.TotSekv);
  AndelPris = std::move(other.AndelPris);
  AndelSekv = std::move(other.AndelSekv);
  NParker = other.NParker;
  Parker = std::move(other.Parker);
  // Cleared so that the emptied record no longer offers a chosen series.
  other.Aktiv = nullptr;
  return *this;
}

// Aktiv is set without testing for storage, so it can point at an unallocated array, for instance
// a share array when MedEgenandel was off. The choice outlives a release of the array, but not the
// destruction of the record.
void VelgVindserie(std::int32_t a, std::int32_t b, std::int32_t nOmr, bool own_share, std::span<Vindserie> series) {
  for (std::int32_t i = 0; i < limit(nOmr, series.size()); ++i) {
    Vindserie& s = series[at(i)];
    if (!s.HarSerie) continue;
    if (a == b) {
      s.Aktiv = own_share ? &s.AndelPris : &s.TotPris;
    } else {
      s.Aktiv = own_share ? &s.AndelSekv : &s.TotSekv;
    }
  }
}

bool HarVindserier(std::int32_t nOmr, std::span<const Vindserie> series) {
  const std::int32_t n = limit(nOmr, series.size());
  return std::any_of(series.begin(), series.begin() + n, [](const Vindserie& s) { return s.HarSerie; });
}

// ------------------------------------------------------------- releasing

void FrigiVindparkserie(Vindparkserie& park) {
  park.Filnavn.clear();
  free_own_sekv(park);
  if (park.Pris) park.Pris->release();
  park.Pris.reset();
}

void FrigiVindparkserier(std::int32_t n, std::span<Vindparkserie> parks) {
  for (std::int32_t k = 0; k < limit(n, parks.size()); ++k) FrigiVindparkserie(parks[at(k)]);
}

void FrigiVindparkliste(Vindserie& series) {
  // NParker is reset only along with an existing list; without one the area is left untouched.
  if (!series.Parker) return;
  for (Vindparkserie& park : *series.Parker) FrigiVindparkserie(park);
  series.NParker = 0;
  series.Parker.reset();
}

void FrigiVindparklister(std::span<Vindserie> series, std::int32_t n) {
  for (std::int32_t i = 0; i < limit(n, series.size()); ++i) FrigiVindparkliste(series[at(i)]);
}

void FrigiPrisavsnittserier(std::int32_t n, std::span<Vindserie> series) {
  for (std::int32_t i = 0; i < limit(n, series.size()); ++i) {
    Vindserie& s = series[at(i)];
    if (!s.HarSerie) continue;
    free_array(s.TotPris);
    free_array(s.AndelPris);
  }
}

namespace {

// Also drops a Sekv that shares the array of Pris; that array lives on through Pris, so the parks'
// load-period series remain usable.
void free_sequential(Vindserie& s) {
  free_array(s.TotSekv);
  free_array(s.AndelSekv);
  s.NSekv = 0;
  if (s.Parker) {
    for (Vindparkserie& park : *s.Parker) free_own_sekv(park);
  }
}

}  // namespace

void FrigiSekvensserier(bool x, bool y, std::int32_t n, std::span<Vindserie> series,
                        std::optional<std::span<const std::int32_t>> marks, std::optional<bool> z) {
  // Nothing is released when x is true and y false, and the marks are then ignored as well.
  if (x && !y) return;
  const std::int32_t count = limit(n, series.size());
  for (std::int32_t i = 0; i < count; ++i) {
    if (series[at(i)].HarSerie) free_sequential(series[at(i)]);
  }
  // This pass does not look at HarSerie, so a marked area without series loses its TotSekv too.
  if (marks && !(z && *z)) {
    for (std::int32_t i = 0; i < limit(count, marks->size()); ++i) {
      if ((*marks)[at(i)] > 0) free_array(series[at(i)].TotSekv);
    }
  }
}

void FrigiVindserier(std::int32_t n, std::span<Vindserie> series, bool lists) {
  const std::int32_t count = limit(n, series.size());
  FrigiPrisavsnittserier(count, series);
  for (std::int32_t i = 0; i < count; ++i) {
    if (series[at(i)].HarSerie) free_sequential(series[at(i)]);
  }
  if (lists) FrigiVindparklister(series, count);
  // Reaches the areas with HarSerie false, which the passes above skip but which may still hold
  // share arrays from an earlier build.
  for (std::int32_t i = 0; i < count; ++i) {
    free_array(series[at(i)].AndelPris);
    free_array(series[at(i)].AndelSekv);
  }
}

// ------------------------------------------------------------------ sums

int SummerTilSekvensavsnitt(std::int32_t V, std::int32_t weeks, std::int32_t years, std::span<const float> values,
                            std::int32_t NSekv, std::span<const std::int32_t> timer, std::span<float> sekv) {
  // Negative counts are refused before the sizes are compared, as a negative product would pass
  // those comparisons.
  if (V < 0 || weeks < 0 || years < 0 || !periods_fit(V, NSekv, timer)) return 1;
  const std::int64_t count = static_cast<std::int64_t>(weeks) * years;
  if (static_cast<std::int64_t>(values.size()) < V * count ||
      static_cast<std::int64_t>(sekv.size()) < NSekv * count) {
    return 1;
  }
  sequential_sums(V, count, values, NSekv, timer, sekv.data(), NSekv);
  return 0;
}

int SummerTilPrisavsnitt(std::int32_t years, std::int32_t weeks, std::int32_t values_per_day,
                         std::int32_t days_per_week, std::int32_t NPris, std::int32_t NSekv,
                         std::span<const std::int32_t> timer, std::span<const std::int32_t> avsnitt,
                         std::span<const float> values, std::span<float> sekv, std::span<float> pris) {
  const std::int32_t V = values_per_day * days_per_week;
  // Negative counts become 0 just for the size check below; SummerTilSekvensavsnitt still refuses
  // them with status 1.
  const std::int64_t count = static_cast<std::int64_t>(std::max(weeks, 0)) * std::max(years, 0);
  if (values_per_day < 0 || days_per_week < 0 || !load_periods_fit(NPris, std::max(NSekv, 0), avsnitt) ||
      static_cast<std::int64_t>(pris.size()) < NPris * count) {
    return 1;
  }
  // Runs after the load-period checks, so a bad avsnitt or a short `pris` is refused before `sekv`
  // is written.
  if (SummerTilSekvensavsnitt(V, weeks, years, values, NSekv, timer, sekv) != 0) return 1;
  add_to_load_periods(count, NPris, NSekv, avsnitt, sekv.data(), pris.data());
  return 0;
}

// -------------------------------------------------------------- building

int LesVindserier(std::int32_t nOmr, const VindserieOppsett& o, std::span<const std::int32_t> timer,
                  std::span<const std::int32_t> avsnitt, std::int32_t& start, std::int32_t& slutt,
                  std::span<std::string> filnavn, std::span<Vindserie> serier, std::string_view list_file) {
  // Sequential series need hourly values, so medSekv alone is enough to choose them. It follows
  // that wherever medSekv is true below, every park has a Sekv array of its own.
  const bool hourly = o.medSekv || o.fraTimer;
  const std::int32_t code = hourly ? 3 : 1;
  std::int32_t per_day = 1;
  std::int32_t per_week = 1;
  (void)wind_resolution(code, per_day, per_week);
  const std::int32_t V = per_day * per_week;

  // The sums must stay inside a week and inside the load-period arrays.
  if (nOmr < 0 || filnavn.size() < at(nOmr) || serier.size() < at(nOmr) || o.NPris < 0 || o.nUker < 0 ||
      o.nAar < 0 || !periods_fit(V, o.NSekv, timer)) {
    return 1;
  }
  // In the weekly case the sequential sums are stored straight into Pris with NPris slots a week.
  // With NSekv 3 and NPris 2 the third sum would land in the next week's first slot, hence the
  // limit.
  if (hourly ? !load_periods_fit(o.NPris, o.NSekv, avsnitt) : o.NSekv > o.NPris) return 1;

  std::vector<Omraadeserier> sets(at(nOmr));
  const int list_status = list_file.empty() ? LesVindserieliste(nOmr, o.nUker, sets)
                                            : LesVindserieliste(nOmr, o.nUker, sets, list_file);
  if (list_status != 0) return 1;

  const std::int64_t weeks = static_cast<std::int64_t>(o.nUker) * o.nAar;
  // One buffer for a full park series, reused by each park in turn; its values must be summed
  // before the next file is read.
  std::vector<float> work(at(V * weeks), 0.0F);
  const VindfilOnske wanted{code, per_day, per_week, o.nUker, o.nAar, o.forsteAar};

  for (std::int32_t i = 0; i < nOmr; ++i) {
    filnavn[at(i)].clear();
    Vindserie& area = serier[at(i)];
    const Omraadeserier& set = sets[at(i)];
    if (!set.HarParker) {
      // Only the flag is changed: arrays and a park list from an earlier build stay until they are
      // released.
      area.HarSerie = false;
      continue;
    }
    area.NPris = o.NPris;
    area.NSekv = o.NSekv;
    make_zero(area.TotPris, o.NPris, o.nUker, o.nAar);
    if (o.medSekv) make_zero(area.TotSekv, o.NSekv, o.nUker, o.nAar);
    if (area.MedEgenandel) make_zero(area.AndelPris, o.NPris, o.nUker, o.nAar);
    if (area.MedEgenandel && o.medSekv) make_zero(area.AndelSekv, o.NSekv, o.nUker, o.nAar);
    // Set before any park file is read, so that after a failed read the release routines, which
    // skip areas without HarSerie, still free what this area has received.
    area.HarSerie = true;

    FrigiVindparkliste(area);
    const std::int32_t parks = limit(set.AntParker, set.Parkliste.size());
    area.NParker = parks;
    area.Parker = std::make_unique<std::vector<Vindparkserie>>(at(parks));

    for (std::int32_t k = 0; k < parks; ++k) {
      const Seriekilde& source = set.Parkliste[at(k)];
      Vindparkserie& park = (*area.Parker)[at(k)];
      park.Pris = std::make_shared<Vindtabell>();
      make_zero(*park.Pris, o.NPris, o.nUker, o.nAar);
      if (hourly) {
        park.Sekv = std::make_shared<Vindtabell>();
        make_zero(*park.Sekv, o.NSekv, o.nUker, o.nAar);
        park.EierSekv = true;
      } else {
        park.Sekv = park.Pris;
        park.EierSekv = false;
      }
      // Only a single park gives its file name to the area; with several, the name stays blank as
      // cleared above.
      if (parks == 1) filnavn[at(i)] = source.Filnavn;
      park.Filnavn = source.Filnavn;

      std::int32_t file_code = 0;
      // `start` and `slutt` are passed by reference, so a data period changed by one park's read
      // is what the next park, also in later areas, is read with.
      const int read = LesVindfil(source.Filnavn, wanted, start, slutt, work, file_code);
      if (read != 0) {
        if (read == kWindFileOpen) {
          console_write_line("");
          console_write_line(" Finner ikke filen: " + wind_file_field(source.Filnavn));
        }
        return 1;
      }
      // Must come before the summing, so that the park series, the totals and the shares all carry
      // the factors.
      scale_by_factors(source.Faktortabell, V, o.nUker, o.nAar, work);

      if (park.EierSekv) {
        sequential_sums(V, weeks, work, o.NSekv, timer, park.Sekv->data(), o.NSekv);
        add_to_load_periods(weeks, o.NPris, o.NSekv, avsnitt, park.Sekv->data(), park.Pris->data());
      } else {
        // The sequential sums are the park's load-period series.
        sequential_sums(V, weeks, work, o.NSekv, timer, park.Pris->data(), o.NPris);
      }
      // Here the sequential sums served only as a step towards Pris. They are dropped before the
      // next park is read, so that at most one such array is held at a time.
      if (!o.medSekv && park.EierSekv) free_own_sekv(park);

      add_into(area.TotPris, *park.Pris, 0.0F, false);
      if (o.medSekv) add_into(area.TotSekv, *park.Sekv, 0.0F, false);
      if (area.MedEgenandel) {
        add_into(area.AndelPris, *park.Pris, source.Andel, true);
        if (o.medSekv) add_into(area.AndelSekv, *park.Sekv, source.Andel, true);
      }
    }
  }
  for (Omraadeserier& set : sets) {
    if (set.HarParker) NullstillVindparker(set);
  }
  return 0;
}

// --------------------------------------------------------------- writing

int SkrivVindfiler(std::int32_t nOmr, const VindfilPeriode& p, std::int32_t m, std::span<Vindserie> serier,
                   std::span<const std::string> names, std::span<const std::int32_t> marks,
                   std::span<std::string> filnavn) {
  // The shortest of the four lists sets the bound, as each area needs an entry in all of them.
  const std::size_t given = std::min({serier.size(), names.size(), marks.size(), filnavn.size()});
  int first_failure = 0;
  for (std::int32_t i = 0; i < limit(nOmr, given); ++i) {
    if (marks[at(i)] <= 0) continue;
    Vindserie& area = serier[at(i)];
    Vindtabell& tot = area.TotPris;
    // Cut to the name width first and trimmed afterwards, so blanks that end up last after the cut
    // are removed too.
    const std::string name(trimmed(std::string_view(names[at(i)]).substr(0, std::min(names[at(i)].size(), kAreaNameWidth))));
    // Tested before TotPris is changed, so a refused area keeps its values. N must reach the last
    // week because the columns below hold N slots a year, and a negative AntAar would give them a
    // negative size.
    const bool fits = tot.has_storage() && tot.extent(1) >= std::max(m, 1) && p.SisteUke >= p.ForsteUke &&
                      p.ForsteUke >= 1 && tot.extent(2) >= p.SisteUke && tot.extent(3) >= p.AntAar &&
                      p.AntAar >= 0 && p.N >= p.SisteUke;
    if (!fits) {
      console_write_line("");
      console_write_line(" Ingen vindserie for lagring, omr}de: " + name);
      if (first_failure == 0) first_failure = 1;
      continue;
    }
    // Takes period, week and year counted from 1, whatever lower bounds the array has.
    auto cell = [&](std::int32_t period, std::int32_t w, std::int32_t y) -> float& {
      return tot(tot.lower(1) + period - 1, tot.lower(2) + w - 1, tot.lower(3) + y - 1);
    };
    if (m > 1) {
      for (std::int32_t y = 1; y <= p.AntAar; ++y) {
        for (std::int32_t w = p.ForsteUke; w <= p.SisteUke; ++w) {
          // Summed in a local because load period 1 is both the first term and the target: with m
          // 3, the values 2, 3 and 4 leave 9 in period 1. Its own former value is lost, while
          // periods 2 to m keep theirs.
          float sum = 0.0F;
          for (std::int32_t q = 1; q <= m; ++q) sum += cell(q, w, y);
          cell(1, w, y) = sum;
        }
      }
    }
    // One column of N week slots a year; weeks outside the first to last week stay 0. With N 52,
    // week 3 of year 2 goes to index 52 + 2 = 54.
    std::vector<float> columns(at(static_cast<std::int64_t>(p.N) * p.AntAar), 0.0F);
    for (std::int32_t y = 1; y <= p.AntAar; ++y) {
      for (std::int32_t w = p.ForsteUke; w <= p.SisteUke; ++w)
        columns[at(static_cast<std::int64_t>(p.N) * (y - 1) + w - 1)] = cell(1, w, y);
    }
    const int status = SkrivVindfil(p.AntAar, p.ForsteAar, p.N, p.ForsteUke, p.SisteUke, columns, name,
                                    filnavn[at(i)]);
    // Only the first failure is kept for the return value, and the loop goes on with the remaining
    // areas.
    if (status != 0 && first_failure == 0) first_failure = status;
  }
  return first_failure;
}

}  // namespace vardolin
