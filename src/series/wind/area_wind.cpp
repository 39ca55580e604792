// Wind power of the areas of a multi-area data set.
#include "series/wind/area_wind.hpp"

#include "config/environment/environment.hpp"
#include "h5/read/h5_read_file.hpp"
#include "series/wind/series_wind.hpp"
#include "series/wind/wind_list.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vardolin {

namespace {

// Sums hourly wind power into sequential sections and load periods, for each park and for each
// area. LesOmraadeVindkraft gets the park lists through the installed reader, then for each park
// reads the hours, scales them, adds them to the area's hours and calls SummerAvsnitt; the area's
// own totals follow when its parks are done. Lists, work arrays, park names and the reader sit in
// one static storage that outlives a call, so calls must not overlap. The first park that cannot
// be read ends the run with status 1.
constexpr int kWeekHours = 168;

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

struct AreaWindStorage {
  bool names_made = false;
  // Names from earlier calls stay here until reset_area_wind, so they count in later table tests
  // as well.
  std::vector<std::string> park_names;   // distinct names of the area table
  std::vector<Vindparkliste> lists;      // one per area
  std::vector<OmraadeVindArbeid> work;   // one per area
  VindserierLeser reader = les_vindserieliste_som_parklister;  // the list file by default
};

AreaWindStorage& storage() {
  static AreaWindStorage s;
  return s;
}

// Cut to the width first and trimmed after, so names from the table and from the lists are
// compared in the same form.
std::string park_name(std::string_view name) {
  return std::string(trimmed(name.substr(0, std::min(name.size(), kParkNameWidth))));
}

// A name of the list begins with the park's name.
bool in_table(const std::vector<std::string>& names, const std::string& park) {
  // The match goes one way: "Havn 2" in the table covers a park "Havn", but "Havn" does not cover
  // "Havn 2".
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) {
    return n.size() >= park.size() && n.compare(0, park.size(), park) == 0;
  });
}

// Multiplies the weeks of the park's hourly values by the factor of their
// period, when some factor differs from 1.0; weeks after the last period's
// end keep their values.
void scale_by_factors(const VindFaktorer& f, std::int32_t W, std::int32_t N, std::span<float> hourly) {
  // Only as many periods are used as have both an end week and a factor, whatever Antall says.
  const std::int32_t C = std::min<std::int32_t>(
      f.Antall, static_cast<std::int32_t>(std::min(f.Sluttuke.size(), f.Faktor.size())));
  if (C <= 0) return;
  const bool any = std::any_of(f.Faktor.begin(), f.Faktor.begin() + C, [](float x) { return x != 1.0F; });
  if (!any) return;
  for (std::int32_t n = 1; n <= N; ++n) {
    // Starts again for each year, since the end weeks count within the year.
    std::int32_t i = 1;
    for (std::int32_t w = 1; w <= W; ++w) {
      // Moves at most one period per week, which relies on end weeks that rise. With end weeks 10
      // and 20, week 11 takes the second factor and week 21 leaves the loop unscaled.
      if (i <= C && w > f.Sluttuke[at(i - 1)]) ++i;
      if (i > C) break;
      const float factor = f.Faktor[at(i - 1)];
      // Hours run fastest, then weeks, then years: with W = 52, week 1 of year 2 starts at 168 *
      // 52 = 8736.
      const std::int64_t base = kWeekHours * ((w - 1) + static_cast<std::int64_t>(W) * (n - 1));
      for (int h = 0; h < kWeekHours; ++h) hourly[at(base + h)] *= factor;
    }
  }
}

void alloc3(PArray<float, 3>& a, std::int32_t d1, std::int32_t d2, std::int32_t d3) { a.allocate_extents({d1, d2, d3}); }

}  // namespace

void set_wind_park_file_reader(VindserierLeser reader) { storage().reader = std::move(reader); }

int LesVindserierFil(std::int32_t areas, std::int32_t factor_limit, std::span<Vindparkliste> lists) {
  // Emptied before the reader is checked, so a failure leaves no lists from an earlier run.
  for (Vindparkliste& list : lists) list = Vindparkliste{};
  if (!storage().reader) {
    console_write_line(" error: no reader of the wind-park file is installed");
    return 1;
  }
  return storage().reader(areas, factor_limit, lists);
}

int SummerAvsnitt(std::int32_t N, std::int32_t W, std::int32_t days_per_week, std::int32_t hours_per_day,
                  std::int32_t P, std::int32_t Q, std::span<const std::int32_t> H, std::span<const std::int32_t> L,
                  std::span<const float> hourly, std::span<float> seq, std::span<float> load) {
  // No years or no weeks is a success with nothing written, decided before the sizes are looked
  // at.
  if (N < 1 || W < 1) return 0;
  const std::int64_t week_hours = static_cast<std::int64_t>(days_per_week) * hours_per_day;
  const std::int64_t weeks = static_cast<std::int64_t>(W) * N;
  if (Q < 0 || P < 0 || week_hours < 0 || H.size() < at(Q) || L.size() < at(Q) ||
      static_cast<std::int64_t>(hourly.size()) < week_hours * weeks ||
      static_cast<std::int64_t>(seq.size()) < Q * weeks || static_cast<std::int64_t>(load.size()) < P * weeks) {
    return 1;
  }
  // The weeks of all years form one row of blocks, so one running index serves hourly, seq and
  // load alike.
  for (std::int64_t wk = 0; wk < weeks; ++wk) {
    const float* hours = hourly.data() + week_hours * wk;
    float* s = seq.data() + Q * wk;
    float* l = load.data() + P * wk;
    std::int64_t hour = 0;
    for (std::int32_t k = 0; k < Q; ++k) {
      double sum = 0.0;
      // hour runs on from section to section: lengths 6 and 18 take hours 1..6 and 7..24. The
      // bound stops a section at the week's end, so it cannot take hours of the next week. Hours
      // beyond the last section are left out.
      for (std::int32_t r = 0; r < H[at(k)] && hour < week_hours; ++r) sum += hours[hour++];
      s[k] = static_cast<float>(sum);
    }
    // Load periods are built from the section sums, which is why callers must supply seq even when
    // they do not keep it. Sums 10, 20, 5 with periods 1, 2, 1 give 15 and 20.
    std::fill(l, l + P, 0.0F);
    for (std::int32_t k = 0; k < Q; ++k) {
      const std::int32_t p = L[at(k)];
      if (p >= 1 && p <= P) l[p - 1] += s[k];
    }
  }
  return 0;
}

void FrigiOmraadeTimer(std::span<OmraadeVindArbeid> work) {
  for (OmraadeVindArbeid& w : work) {
    if (!w.HarVind) continue;
    w.Timer.release();
    w.EgenTimer.release();
  }
}

void FrigiOmraadeVind(bool request_a, bool request_b, std::span<OmraadeVindArbeid> work) {
  // The sequential work array is kept only when request_a is set without request_b.
  if (request_a && !request_b) return;
  for (OmraadeVindArbeid& w : work) {
    if (!w.HarVind) continue;
    w.Sekvens.release();
  }
}

int LesOmraadeVindkraft(std::int32_t M, std::int32_t P, std::int32_t park_weeks, std::int32_t N, std::int32_t Q,
                        std::span<const std::int32_t> H, std::span<const std::int32_t> L, std::int32_t first_year,
                        std::int32_t first_week, std::int32_t W, bool request_a, std::span<std::string> names,
                        std::span<OmraadeVind> areas, bool request_b, bool all_parks,
                        const std::vector<VindOmraade>* table) {
  // Bad arguments are refused before the static storage or any output is touched.
  if (M < 0 || names.size() < at(M) || areas.size() < at(M) || Q < 0 || H.size() < at(Q) || L.size() < at(Q) ||
      P < 0 || W < 1 || N < 0) {
    return 1;
  }
  AreaWindStorage& st = storage();
  const bool store_sequential = request_a || request_b;

  // 1. Park names of the area table.
  if (!all_parks && table != nullptr) {
    for (const VindOmraade& area : *table) {
      for (const std::string& name : area.Vindparker) {
        const std::string n = park_name(name);
        if (std::find(st.park_names.begin(), st.park_names.end(), n) == st.park_names.end())
          st.park_names.push_back(n);
      }
    }
  }

  // 2. Storage and the wind-park file.
  if (st.lists.size() < at(M)) st.lists.resize(at(M));
  // Both vectors reach their size before the span and the references below are taken, as growing
  // them later would leave those dangling. They may be longer than M, so the spans are cut to M.
  if (st.work.size() < at(M)) st.work.resize(at(M));
  std::span<OmraadeVindArbeid> work(st.work.data(), at(M));
  int status = LesVindserierFil(M, park_weeks, std::span<Vindparkliste>(st.lists.data(), at(M)));

  if (status == 0) {
    // 3. Hourly values of the park in hand.
    const std::int64_t year_hours = static_cast<std::int64_t>(kWeekHours) * W;
    std::vector<float> hourly(at(year_hours * N), 0.0F);
    // Scratch for the section sums of a park when they are not stored in its record.
    std::vector<float> park_sequential(at(static_cast<std::int64_t>(Q) * W * N), 0.0F);

    // 4. Areas.
    for (std::int32_t v = 0; v < M && status == 0; ++v) {
      names[at(v)].clear();
      OmraadeVind& area = areas[at(v)];
      OmraadeVindArbeid& wr = work[at(v)];
      const Vindparkliste& list = st.lists[at(v)];
      const std::int32_t parks = std::min<std::int32_t>(list.AntParker, static_cast<std::int32_t>(list.Parker.size()));
      if (!list.Lest || parks < 1) {
        // Only the flags are cleared; the area's other fields stay as they were.
        area.HarVind = false;
        wr.HarVind = false;
        continue;
      }
      wr.HarVind = true;
      // Read from the caller's area, so EgenAndel has to be set before the call.
      wr.EgenAndel = area.EgenAndel;
      wr.Timer.allocate_extents({static_cast<std::int32_t>(year_hours * N)});
      if (wr.EgenAndel) wr.EgenTimer.allocate_extents({static_cast<std::int32_t>(year_hours * N)});
      area.HarVind = true;
      area.NLast = P;
      area.NSekv = Q;
      area.AntParker = parks;
      area.Parker.assign(at(parks), VindparkSummer{});

      for (std::int32_t j = 0; j < parks; ++j) {
        const Vindpark& park = list.Parker[at(j)];
        VindparkSummer& rec = area.Parker[at(j)];
        rec.Navn = park_name(park.Navn);
        rec.IAreaTabell = all_parks || in_table(st.park_names, rec.Navn);
        // An area is named after its park only when it has exactly one; otherwise the name stays
        // empty.
        if (parks == 1) names[at(v)] = rec.Navn;

        std::int32_t resolution = 0;
        const int read = LesVindserie(rec.Navn, 3, 24, 7, W, N, first_year, first_week, W, hourly, resolution);
        if (read != 0) {
          // Status 4 alone gets a message here, but any status other than 0 stops the run.
          if (read == 4) {
            console_write_line("");
            console_write_line(" Finner ikke filen: " + fixed_width(rec.Navn, kParkNameWidth));
          }
          status = 1;
          break;
        }
        // Scaling comes before every sum, so the park, area and own-share totals all carry the
        // factors.
        if (park.Faktorer) scale_by_factors(*park.Faktorer, W, N, hourly);
        for (std::size_t i = 0; i < hourly.size(); ++i) wr.Timer.data()[i] += hourly[i];

        alloc3(rec.Lastsum, P, W, N);
        rec.HarSekvens = store_sequential;
        std::span<float> seq(park_sequential);
        if (store_sequential) {
          alloc3(rec.Sekvenssum, Q, W, N);
          seq = rec.Sekvenssum.span();
        }
        (void)SummerAvsnitt(N, W, 7, 24, P, Q, H, L, hourly, seq, rec.Lastsum.span());

        if (wr.EgenAndel) {
          // Andel is a percentage: 40 adds 0.4 of each hour to the own-share hours.
          const float share = park.Andel / 100.0F;
          for (std::size_t i = 0; i < hourly.size(); ++i) wr.EgenTimer.data()[i] += hourly[i] * share;
        }
      }
      if (status != 0) break;

      alloc3(area.Lastsum, P, W, N);
      // The area's total section sums are stored whatever the requests; only those of parks and
      // own shares depend on them.
      alloc3(area.Sekvenssum, Q, W, N);
      (void)SummerAvsnitt(N, W, 7, 24, P, Q, H, L, wr.Timer.span(), area.Sekvenssum.span(), area.Lastsum.span());
      if (wr.EgenAndel) {
        alloc3(area.EgenLastsum, P, W, N);
        std::span<float> seq;
        if (store_sequential) {
          alloc3(area.EgenSekvenssum, Q, W, N);
          seq = area.EgenSekvenssum.span();
        } else {
          // Without a request the own-share sections go to the work array, which FrigiOmraadeVind
          // releases at the end.
          alloc3(wr.Sekvens, Q, W, N);
          seq = wr.Sekvens.span();
        }
        (void)SummerAvsnitt(N, W, 7, 24, P, Q, H, L, wr.EgenTimer.span(), seq, area.EgenLastsum.span());
      }
    }

    if (status == 0) {
      // 5. and 6. The wind file is closed and the lists reset.
      h5r_close_file(trimmed(Standardfilnavn.wind_data));
      // Reached only when every area went through. After a failure the lists stay until the next
      // call empties them.
      for (std::int32_t v = 0; v < M; ++v) {
        if (st.lists[at(v)].Lest) NullstillVindparker(st.lists[at(v)]);
      }
      st.lists.clear();
    }
  }

  // 7. Work storage.
  FrigiOmraadeTimer(work);
  // Runs after failures too, so the hourly work arrays do not outlive the call.
  FrigiOmraadeVind(request_a, request_b, work);
  return status;
}

// This also puts back the default reader, so another one has to be installed again afterwards.
void reset_area_wind() { storage() = AreaWindStorage{}; }

}  // namespace vardolin
