// Spreading of contract volumes by weekly and power profiles (see
// volume_distribution.hpp).
#include "market/contracts/volume_distribution.hpp"

#include "util/calendar/calendar.hpp"
#include "util/console/console_mode.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace vardolin {

namespace {

// Spreads a contract's volumes over weeks in proportion to a weekly profile, and within each week
// over load periods by hours and power factors. `FordelAvtalevolum` fetches both profiles through
// the caller's lookups, brings the power profile to one factor per load period and part, and calls
// `FordelPeriodevolum` for each contract period. That routine adds into the work array and widens
// the first and last week, so the array must be cleared and both weeks seeded before the first
// period. `ProfilUke` folds weeks past a table's end into its last year, and `ProfilDel` picks the
// power part of a week.
constexpr std::int32_t kSisteUke = 1309;
// Profile sums and part means at or near this size, or negative, are treated as zero, which keeps
// them out of the divisions in `FordelPeriodevolum`.
constexpr float kNesten0 = 1.0e-6F;

// Weekly profile value at position pos (1-based); positions beyond the
// profile read the same week of the year in its last year, positions before
// week 1 read 0.
float profilverdi(std::span<const float> wp, std::int32_t pos) {
  const auto L = static_cast<std::int32_t>(wp.size());
  // A profile shorter than 52 weeks has no full last year to fold into, so positions past its end
  // give 0.
  if (pos > L && L >= 52) pos = ProfilUke(pos, L);
  if (pos < 1 || pos > L) return 0.0F;
  return wp[static_cast<std::size_t>(pos - 1)];
}

std::string kontraktlinje(const Avtale& a) {
  return " Dellast nr: " + format_i(a.Nummer, 4);
}

}  // namespace

// With L = 104, week 160 is week 4 of its year and gives 104 - 52 + 4 = 56, week 4 of the second
// year. The week of the year is kept when L is a whole number of 52-week years; L should be at
// least 52, as a smaller one can give a position below 1.
std::int32_t ProfilUke(std::int32_t w, std::int32_t L) {
  if (w <= L) return w;
  const std::int32_t r = ((w - 1) % 52 + 52) % 52 + 1;
  return L - 52 + r;
}

std::int32_t ProfilDel(std::int32_t Pn, std::span<const std::int32_t> etiketter, std::int32_t w) {
  if (Pn < 1 || etiketter.size() < static_cast<std::size_t>(Pn)) return 1;
  const std::int32_t siste = etiketter[static_cast<std::size_t>(Pn - 1)];
  std::int32_t v = w;
  if (v > siste && v > 52) {
    // Steps back whole years until the week lies within the labels; 25 steps bring even week 1309
    // down to 9.
    for (int gang = 0; gang < 25 && v > siste; ++gang) v -= 52;
  }
  // A label is the last week of its part, in rising order. With labels 20 and 52, week 30 falls in
  // part 2, and week 70 is first folded to 18 and falls in part 1.
  for (std::int32_t i = 1; i <= Pn; ++i) {
    if (etiketter[static_cast<std::size_t>(i - 1)] >= v) return i;
  }
  return 1;
}

// Turns hourly factors into the mean factor of each load period: hours with factors 1, 1 and 4 in
// a 3-hour period give 2. Each part is one row of `kolonner` values.
void TimeprofilTilAvsnitt(std::int32_t kolonner, std::int32_t Pn, std::span<const float> timeverdier,
                          const Prisavsnitt& definisjon, PArray<float, 2>& f) {
  const std::int32_t nLP = definisjon.NPENM;
  f.allocate({1, 1}, {nLP, std::max(Pn, 0)});
  std::fill(f.begin(), f.end(), 0.0F);
  const std::int32_t timer = std::min(kolonner, kHoursPerWeek);
  for (std::int32_t i = 1; i <= Pn; ++i) {
    for (std::int32_t h = 1; h <= timer; ++h) {
      const std::int32_t l = definisjon.hour_period(h);
      const auto pos = static_cast<std::size_t>(kolonner) * static_cast<std::size_t>(i - 1) +
                       static_cast<std::size_t>(h - 1);
      // Hours outside the periods or past the end of the data are passed over. The divisor below
      // stays the period's full hours, so such a gap counts as factor 0.
      if (l >= 1 && l <= nLP && pos < timeverdier.size()) f(l, i) += timeverdier[pos];
    }
    for (std::int32_t l = 1; l <= nLP; ++l) {
      const std::int32_t t = definisjon.period_hours(l);
      f(l, i) = t > 0 ? f(l, i) / static_cast<float>(t) : 0.0F;
    }
  }
}

// Each week gets V times its share of the profile sum, and each load period gets f x hours / (part
// mean x H) of that, shares that add up to 1. With V = 100 and weekly values 1 and 3, the weeks
// get 25 and 75; with 56 and 112 hours and factors 2 and 1, the mean is 4/3 and each period takes
// half of its week.
void FordelPeriodevolum(std::span<const float> ukeprofil, const PArray<float, 2>& f,
                        std::span<const std::int32_t> etiketter, std::span<const std::int32_t> timer, std::int32_t N,
                        float V, std::int32_t u, std::int32_t e, std::span<float> arbeid, std::int32_t& forste,
                        std::int32_t& siste) {
  const std::int32_t nLP = f.has_storage() ? f.extent(1) : 0;
  const std::int32_t Pn = f.has_storage() ? f.extent(2) : 0;
  float H = 0.0F;
  for (std::int32_t l = 1; l <= nLP && l <= static_cast<std::int32_t>(timer.size()); ++l) {
    H += static_cast<float>(timer[static_cast<std::size_t>(l - 1)]);
  }
  auto t = [&](std::int32_t l) {
    return l <= static_cast<std::int32_t>(timer.size()) ? static_cast<float>(timer[static_cast<std::size_t>(l - 1)])
                                                        : 0.0F;
  };
  // Part weights: the hour-weighted mean of each part's factors.
  std::vector<float> m(static_cast<std::size_t>(std::max(Pn, 0)), 0.0F);
  for (std::int32_t i = 1; i <= Pn; ++i) {
    float sum = 0.0F;
    for (std::int32_t l = 1; l <= nLP; ++l) sum += t(l) * f(l, i);
    // With no hours at all the means become 0, so the weeks are skipped below before anything is
    // divided by H.
    m[static_cast<std::size_t>(i - 1)] = H > 0.0F ? sum / H : 0.0F;
  }
  // Weeks after 1309 stand for the same weeks of the area's last year; an
  // area shorter than a year has no such weeks, so the period ends at 1309.
  if (e > kSisteUke && N < 53) e = kSisteUke;

  // Profile sum over the period's weeks.
  float I = 0.0F;
  // An end before the start means a period across the turn of the year. Weeks u..52 count in the
  // sum, but only 1..e are written: from 51 to 2 with a flat profile, weeks 1 and 2 get a quarter
  // of V each.
  if (e < u) {
    for (std::int32_t w = u; w <= 52; ++w) I += profilverdi(ukeprofil, w);
    for (std::int32_t w = 1; w <= e; ++w) I += profilverdi(ukeprofil, w);
  } else if (e <= kSisteUke) {
    // Weeks past N still count in the sum through the area's last year, though they are not
    // written. With N = 104 and a flat profile, period 101..108 gives each week V/8 and places
    // half of V.
    for (std::int32_t w = u; w <= e; ++w) I += profilverdi(ukeprofil, ProfilUke(w, N));
  } else {
    for (std::int32_t w = u; w <= kSisteUke; ++w) I += profilverdi(ukeprofil, ProfilUke(w, N));
    for (std::int32_t w = N - 52; w <= N - 52 + (e - kSisteUke); ++w) {
      I += profilverdi(ukeprofil, ProfilUke(w, N));
    }
  }
  // Without profile weight in the period there is nothing to scale by, so the work array and
  // `siste` are left as they are.
  if (I <= kNesten0) {
    forste = std::min(forste, kSisteUke);
    return;
  }
  const float skala = V / I;
  const std::int32_t u1 = e < u ? 1 : u;
  const std::int32_t K = std::min(N, e);
  forste = std::min({forste, u1, kSisteUke});
  siste = std::max(siste, K);
  // Starts no lower than week 1, because the cell position is computed from w - 1.
  for (std::int32_t w = std::max(u1, 1); w <= K; ++w) {
    const float s = skala * profilverdi(ukeprofil, w);
    const std::int32_t i = ProfilDel(Pn, etiketter, w);
    // `ProfilDel` answers 1 even when there are no parts, so the part number is checked before it
    // is used.
    if (i < 1 || i > Pn) continue;
    const float mi = m[static_cast<std::size_t>(i - 1)];
    // Factors averaging to about zero cannot be scaled up to the week's volume. The week gets
    // nothing, and its share is not moved to other weeks.
    if (mi < kNesten0) continue;
    for (std::int32_t l = 1; l <= nLP; ++l) {
      const auto c = static_cast<std::size_t>(nLP) * static_cast<std::size_t>(w - 1) + static_cast<std::size_t>(l - 1);
      if (c < arbeid.size()) arbeid[c] += s * (f(l, i) / mi) * t(l) / H;
    }
  }
}

int FordelAvtalevolum(const Prisavsnitt& definisjon, std::int32_t N, std::int32_t /*ignorert1*/,
                      std::int32_t /*ignorert2*/, const Avtale& avtale, const Profiloppslag& profiler,
                      std::int32_t& forste, std::int32_t& siste, std::span<float> arbeid) {
  const std::int32_t nLP = definisjon.NPENM;
  const auto celler = static_cast<std::size_t>(std::max(nLP, 0)) * static_cast<std::size_t>(std::max(N, 0));
  if (arbeid.size() < celler) return 1;
  std::fill(arbeid.begin(), arbeid.begin() + static_cast<std::ptrdiff_t>(celler), 0.0F);

  if (trimmed(avtale.Ukeprofilnavn).empty()) {
    console_write_line("");
    console_write_line("");
    console_write_line(" Dellast mangler navn paa lastprofil");
    console_write_line(kontraktlinje(avtale) + ", Navn " + avtale.Navn);
    console_write_line(" Beregningene avsluttes.");
    return 1;
  }

  // Weekly profile: 52 weeks per year over the area's years.
  const std::int32_t S = N / 52 + (iso_calendar() ? 1 : 0);
  std::int32_t kolonner = 52;
  std::int32_t deler = S;
  PArray<float, 2> wp;
  PArray<std::int32_t, 1> ukeetiketter;
  int status = profiler.Last ? profiler.Last(avtale.Ukeprofilnavn, kolonner, deler, wp, ukeetiketter) : 1;
  if (kolonner != 52 || deler != S || status != 0 || !wp.has_storage()) return status;

  // Power profile: hourly, per load period, or 1.0 in every load period.
  std::int32_t C = 0;
  std::int32_t Pn = 0;
  PArray<float, 2> verdier;
  PArray<std::int32_t, 1> etiketter;
  status = profiler.Effekt ? profiler.Effekt(avtale.Effektprofilnavn, C, Pn, verdier, etiketter) : 1;
  if (status != 0) {
    console_write_line("");
    console_write_line("");
    console_write_line(" Feil ved henting av effektfaktorer fra profilarkiv");
    console_write_line("");
    console_write_line(kontraktlinje(avtale) + " Navn " + avtale.Navn);
    console_write_line(" Profilnavn: " + avtale.Effektprofilnavn);
    console_write_line(" Arkivnavn: " + profiler.Effektarkivnavn);
    console_write_line(" Beregningene avsluttes.");
    return status;
  }
  PArray<float, 2> f;
  std::vector<std::int32_t> labels;
  // Hourly profiles are tested first and averaged per load period; a profile with one column per
  // load period is copied as it stands.
  if (C == kHoursPerWeek && verdier.has_storage()) {
    TimeprofilTilAvsnitt(C, Pn, verdier.span(), definisjon, f);
    labels.assign(etiketter.begin(), etiketter.end());
  } else if (C == nLP && verdier.has_storage()) {
    f.allocate({1, 1}, {nLP, Pn});
    std::copy(verdier.begin(), verdier.begin() + static_cast<std::ptrdiff_t>(f.size()), f.begin());
    labels.assign(etiketter.begin(), etiketter.end());
  } else {
    console_write_line(" Contract no:" + format_i(avtale.Nummer, 4) + " " + avtale.Navn);
    console_write_line("Error when using profile: " + avtale.Effektprofilnavn);
    console_write_line(" Using 1.0 in all price section");
    PAUSE_LINES(0);
    // An unusable shape is not an error: one part with equal factors, labelled N to cover the
    // area's weeks, divides each week by hours alone.
    Pn = 1;
    f.allocate({1, 1}, {nLP, 1});
    std::fill(f.begin(), f.end(), 1.0F);
    labels.assign(1, N);
  }
  labels.resize(static_cast<std::size_t>(Pn), 0);

  std::vector<std::int32_t> timer(static_cast<std::size_t>(std::max(nLP, 0)));
  for (std::int32_t l = 1; l <= nLP; ++l) timer[static_cast<std::size_t>(l - 1)] = definisjon.period_hours(l);

  // Type 2 volumes enter with a negative sign, so 100 becomes -100 in the table.
  const float fortegn = avtale.Type == 2 ? -1.0F : 1.0F;
  // Seeded at the opposite ends so that the periods can only widen the range; a contract without
  // periods keeps first week N and last week 1.
  forste = N;
  siste = 1;
  const std::int32_t perioder =
      std::min<std::int32_t>(avtale.AntallPerioder, static_cast<std::int32_t>(avtale.Perioder.size()));
  for (std::int32_t p = 0; p < perioder; ++p) {
    const Avtaleperiode& periode = avtale.Perioder[static_cast<std::size_t>(p)];
    FordelPeriodevolum(wp.span(), f, labels, timer, N, fortegn * periode.Volum, periode.Startuke, periode.Sluttuke,
                       arbeid, forste, siste);
  }
  return 0;
}

}  // namespace vardolin
