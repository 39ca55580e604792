// Wind-park series: lookup, fetch, spread into weeks, days or hours,
// continuation, coverage check and factor periods.
#include "series/wind/series_wind.hpp"

#include "config/environment/environment.hpp"
#include "series/convert/series_convert.hpp"
#include "series/fetch/series_fetch.hpp"
#include "series/lookup/series_lookup.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace vardolin {

namespace {

constexpr int kWeekHours = 168;

bool& alignment_switch() {
  static bool on = false;
  return on;
}

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// {x}: the integer right-aligned in four positions.
std::string i4(std::int32_t x) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%4d", x);
  return buffer;
}

// The series name of a park: the name cut to 60 characters, in a text of
// 100, upper-cased, without trailing blanks.
std::string park_series_name(std::string_view park) {
  std::string name = fixed_width(park.substr(0, std::min(park.size(), kParkNameWidth)), 100);
  UPCASE(std::span<char>(name.data(), name.size()));
  return std::string(trimmed(name));
}

bool usable_pair(std::int32_t V, std::int32_t D) {
  return (V == 1 && D >= 1 && D <= 7) || (V == 24 && D == 7);
}

void print_kopier_val_error() {
  console_write_line(" Error: Kopier_val@MVind_TS: Output resolution must be week, day or hour");
}

// Runs before the start week is raised, so it shows the week asked for, without its sign.
void print_control_block(std::string_view park, std::int32_t R, std::int32_t S, std::int32_t J1, std::int32_t J2) {
  console_write_line("");
  console_write_line(" Kontrollutskrift vindserier.");
  console_write_line(" Filnavn:" + std::string(trimmed(park)));
  console_write_line(" Dataperiode system, start: " + i4(R) + ", slutt: " + i4(S));
  console_write_line(" Dataperiode fil, start: " + i4(J1) + ", slutt: " + i4(J2));
}

void print_error_block(std::string_view park, std::int32_t N, std::int32_t B, std::int32_t F, std::int32_t A,
                       std::int32_t R, std::int32_t S, std::int32_t J1, std::int32_t J2) {
  console_write_line("");
  console_write_line(" Innleste vindkraftdata kan ikke brukes,");
  console_write_line(" fordi de ikke dekker periode i datasett.");
  console_write_line(" Filnavn:" + std::string(trimmed(park)));
  console_write_line(" Antall historiske }r i datasett: " + i4(N) + ", fil: " + i4(B));
  console_write_line(" Historiske }r p} datasett, f/rste: " + i4(F) + ", siste: " + i4(F + N - 1));
  console_write_line(" Historiske }r p} fil, f/rste: " + i4(A) + ", siste: " + i4(A + B - 1));
  console_write_line(" Dataperiode datasett, start: " + i4(R) + ", slutt: " + i4(S));
  console_write_line(" Dataperiode fil, start: " + i4(J1) + ", slutt: " + i4(J2));
  console_write_line(" Behandlingen avbrytes.");
  console_write_line("");
}

// Multiplies the weeks of each factor period (within W) by its factor.
void apply_factors(const VindFaktorer& f, std::int32_t per_week, std::int32_t W, std::int32_t N,
                   std::span<float> values) {
  // The least of the stated count and the two list lengths, so a count larger than a list cannot
  // index past its end.
  const std::int32_t C = std::min<std::int32_t>(
      f.Antall, static_cast<std::int32_t>(std::min(f.Sluttuke.size(), f.Faktor.size())));
  if (C <= 0 || N <= 0) return;
  for (std::int32_t n = 1; n <= N; ++n) {
    std::int64_t w0 = 1;  // past the largest end week when a period ends there
    for (std::int32_t i = 0; i < C; ++i) {
      const float factor = f.Faktor[at(i)];
      const std::int32_t end = f.Sluttuke[at(i)];
      // A factor of exactly 1.0 changes nothing and is passed over; an end before w0 is an empty
      // period. With ends 20, 52 and 110 and W = 104 the periods cover weeks 1..20, 21..52 and
      // 53..104.
      if ((std::isnan(factor) || factor != 1.0F) && end >= w0) {
        const std::int32_t last = std::min(end, W);
        for (std::int64_t w = w0; w <= last; ++w) {
          const std::int64_t base = static_cast<std::int64_t>(per_week) * ((w - 1) + static_cast<std::int64_t>(W) * (n - 1));
          for (std::int32_t k = 0; k < per_week; ++k) values[at(base + k)] *= factor;
        }
      }
      // Moves on for skipped periods too, since the next one begins after this end whatever the
      // factor was. The end weeks must ascend: after 30 and 20 the next period would begin at week
      // 21 and multiply weeks 21..30 again.
      w0 = static_cast<std::int64_t>(end) + 1;
    }
  }
}

// Common body of LesVindkraft and LesVindserie. The years are written first and the coverage is
// checked afterwards, so a coverage status does not mean that values is untouched. Factors come
// last because the continuation copies finished weeks: applied earlier, they would be carried into
// the continued weeks and multiplied by those weeks' own factors as well.
int read_wind(std::string_view park, const VindFaktorer* factors, bool with_factors, std::int32_t code,
              std::int32_t V, std::int32_t D, std::int32_t W, std::int32_t F, std::int32_t R, std::int32_t S,
              std::int32_t N, std::span<float> values, std::int32_t& resolution) {
  const std::string name = park_series_name(park);

  // Requests without a defined result. A week, day or hour sum (codes 1
  // and 2) of a resolution the sums do not know goes through the lookup and
  // the checks but writes nothing: its years stay as the caller left them,
  // with the sums' error line for every year, and the status tells only of
  // the lookup and the coverage.
  if (code != 1 && code != 2 && (code != 3 || static_cast<std::int64_t>(V) * D != kWeekHours)) {
    console_write_line(" error: Wind park " + name + ": output resolution cannot be used");
    return 1;
  }
  const bool writes = code == 3 || usable_pair(V, D);
  // Zero when nothing is to be written, which makes the needed size and the offsets zero: the size
  // test passes even with an empty block, and Kopier_val gets an empty span.
  const std::int64_t per_week = writes ? static_cast<std::int64_t>(V) * D : 0;
  if (W < 1 || N < 0 || static_cast<std::int64_t>(values.size()) < per_week * W * N) {
    console_write_line(" error: Wind park " + name + ": output block too small");
    return 1;
  }

  // Lookup.
  const StandardfilnavnRecord& files = Standardfilnavn;
  const std::string historical(trimmed(files.historical));
  const std::string wind(trimmed(files.wind_data));
  const std::string forecast(trimmed(files.ForecastData));
  SerieAttributter attrs;
  // Preset with the caller's value, so that a park without the attribute hands the same value
  // back.
  attrs.resolution = resolution;
  bool found = false;
  (void)FinnSerieObjekt(true, name, found, historical, wind, std::string("WIND"), std::nullopt, attrs);
  if (!found) {
    console_write_line(" error: Wanted wind park does not exist: " +
                       std::string(trimmed(park.substr(0, std::min(park.size(), kParkNameWidth)))));
    return kWindParkMissing;
  }
  resolution = attrs.resolution;
  const std::int32_t J1 = attrs.first_week;
  const std::int32_t J2 = attrs.last_week;
  const std::int32_t A = attrs.start_year;
  const std::int32_t B = attrs.end_year - attrs.start_year + 1;
  // Weeks 1..52 on file and W = 104 give K = 52; weeks 1..260 give 104. An end before the start
  // gives K below 1, which the next test refuses because W is at least 1.
  const std::int32_t K = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(J2) - J1 + 1, W));

  // A continuation takes whole blocks of 52 weeks from the source years.
  if (K < W && K < 52) {
    console_write_line(" error: Wind park " + name + " holds " + std::to_string(std::max(K, 0)) +
                       " weeks, fewer than the 52 needed to continue it to " + std::to_string(W));
    return 1;
  }

  // Fetch and spread year by year.
  int status = 0;
  {
    std::vector<double> hours(at(static_cast<std::int64_t>(kWeekHours) * W), 0.0);
    std::vector<Tidsserie> set(at(std::max(N, 0) + 1));
    SerieHenting args;
    args.historisk_fil = historical;
    args.primaer_fil = wind;
    args.prognose_fil = forecast;
    args.historisk_gruppe = "WIND";
    args.prognose_gruppe = "WIND";
    args.forste_dataar = A;
    args.siste_dataar = A + B - 1;
    args.foldeuke = W;
    bool use_forecast = false;
    const std::int32_t conversion = wind_calendar_alignment() ? 3 : 0;
    // A status other than 0 does not stop the work: the years are still spread and checked, and a
    // coverage status takes its place in the return value.
    status = HentSerierMedPrognose(true, use_forecast, name, conversion, K, F, N, set, args);
    const std::int64_t year_size = per_week * W;
    for (std::int32_t k = 1; k <= N; ++k) {
      SerieTilTimer(set[at(k - 1)], static_cast<std::int32_t>(static_cast<std::int64_t>(K) * kWeekHours), hours);
      std::span<float> year = values.subspan(at(year_size * (k - 1)), at(year_size));
      if (code == 3) {
        for (std::size_t i = 0; i < hours.size(); ++i) year[i] = static_cast<float>(hours[i]);
      } else {
        (void)Kopier_val(W, D, V, hours, year);
      }
      NullstillTidsserie(set[at(k - 1)]);
    }
  }

  // Continuation over the weeks the file does not hold.
  if (writes && K < W && N > 0) {
    // P counts the weeks already filled and r the blocks added. With K = 52 and W = 130 the first
    // round fills weeks 53..104 from the next year, the second weeks 105..130 from the year after
    // that.
    std::int32_t P = K;
    std::int32_t r = 0;
    while (P < W) {
      const std::int32_t L = std::min(W - P, 52);
      ++r;
      for (std::int32_t e = 1; e <= N; ++e) {
        // Wraps round the N years: with N = 3 and r = 1, year 3 takes from (2 + 1) % 3 + 1 = year
        // 1.
        const std::int32_t s = (e - 1 + r) % N + 1;
        // The source ends no later than week K, so it holds fetched weeks only and does not
        // overlap the target, which begins after K. K is at least 52 here, so the source starts at
        // week 1 or later.
        const std::int64_t from = per_week * ((K - 51 - 1) + static_cast<std::int64_t>(W) * (s - 1));
        const std::int64_t to = per_week * (P + static_cast<std::int64_t>(W) * (e - 1));
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(from), per_week * L,
                    values.begin() + static_cast<std::ptrdiff_t>(to));
      }
      P += L;
    }
  }

  // Coverage check.
  std::int32_t Rp = R;
  std::int32_t Sp = S;
  // One negative value is enough for the lenient check. After the raise Rp is no longer before J1,
  // so status 3 comes from the strict check alone. S counts only through its sign and in the
  // printed blocks.
  if (R < 0 || S < 0) {
    Rp = std::abs(R);
    Sp = std::abs(S);
    if (Rp < J1) {
      print_control_block(park, Rp, Sp, J1, J2);
      Rp = J1;
    }
  }
  // With 1990..2019 on file, a data set of 28 years from 1995 ends in 2022 and gives status 1.
  // This case goes before a first year that is too early, and that before the first week.
  const bool too_few = B < N || F + N - 1 > A + B - 1;
  if (too_few || F < A || Rp < J1) {
    print_error_block(park, N, B, F, A, Rp, Sp, J1, J2);
    return too_few ? 1 : (F < A ? 2 : 3);
  }

  if (writes && with_factors && status == 0 && factors != nullptr) {
    apply_factors(*factors, static_cast<std::int32_t>(per_week), W, N, values);
  }
  if (with_factors && status == 4) {
    console_write_line("");
    console_write_line(" Finner ikke filen: " + fixed_width(park.substr(0, std::min(park.size(), kParkNameWidth)),
                                                            kParkNameWidth));
  }
  return status;
}

}  // namespace

void set_wind_calendar_alignment(bool on) { alignment_switch() = on; }
bool wind_calendar_alignment() { return alignment_switch(); }

int Kopier_val(std::int32_t W, std::int32_t D, std::int32_t V, std::span<const double> hourly,
               std::span<float> values) {
  // Only a wrong pair prints a line; a negative W or a short array returns 1 silently. W = 0
  // writes nothing and returns 0.
  if (!usable_pair(V, D)) {
    print_kopier_val_error();
    return 1;
  }
  if (W < 0) return 1;
  const std::int64_t per_week = static_cast<std::int64_t>(V) * D;
  if (static_cast<std::int64_t>(hourly.size()) < static_cast<std::int64_t>(kWeekHours) * W ||
      static_cast<std::int64_t>(values.size()) < per_week * W) {
    return 1;
  }
  for (std::int64_t w = 0; w < W; ++w) {
    const double* week = hourly.data() + kWeekHours * w;
    float* out = values.data() + per_week * w;
    if (V == 24) {
      for (int h = 0; h < kWeekHours; ++h) out[h] = static_cast<float>(week[h]);
    } else if (D == 1) {
      // D = 1 needs a branch of its own: the day loop below would add up only the first 24 hours
      // instead of all 168.
      double sum = 0.0;
      for (int h = 0; h < kWeekHours; ++h) sum += week[h];
      out[0] = static_cast<float>(sum);
    } else {
      // Counted from 0, day j covers hours 24j to 24j + 23. With D = 5 the last 48 hours of the
      // week enter no sum.
      for (std::int32_t j = 0; j < D; ++j) {
        double sum = 0.0;
        for (int h = 0; h < 24; ++h) sum += week[24 * j + h];
        out[j] = static_cast<float>(sum);
      }
    }
  }
  return 0;
}

// N comes after S here but before F in LesVindserie, and all of these are 32-bit integers, so
// arguments in the wrong order still compile.
int LesVindkraft(std::string_view park, const VindFaktorer* factors, std::int32_t code, std::int32_t V,
                 std::int32_t D, std::int32_t W, std::int32_t F, std::int32_t R, std::int32_t S, std::int32_t N,
                 std::span<float> values, std::int32_t& resolution) {
  return read_wind(park, factors, true, code, V, D, W, F, R, S, N, values, resolution);
}

int LesVindserie(std::string_view park, std::int32_t code, std::int32_t V, std::int32_t D, std::int32_t W,
                 std::int32_t N, std::int32_t F, std::int32_t R, std::int32_t S, std::span<float> values,
                 std::int32_t& resolution) {
  return read_wind(park, nullptr, false, code, V, D, W, F, R, S, N, values, resolution);
}

}  // namespace vardolin
