// The price-model build (see price_model.hpp): weekly means, the added week,
// the statistics check, transition counting and correction, extreme slots
// and rows, cleaning and the PRISMOD file.
#include "skarvel/pricemodel/price_model.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "config/message/message.hpp"
#include "skarvel/counting/transition_count.hpp"
#include "skarvel/prismod/prismod_writer.hpp"
#include "util/console/console_mode.hpp"
#include "util/screen/console_sink.hpp"

namespace vardolin {
namespace {

// The search start of the lowest price: the 4-byte real nearest to 1.0E12.
constexpr double kLowestStart = 999999995904.0;
// The cleaning limit, the 4-byte constant 1.0E-6 as an 8-byte real.
const double kCleanLimit = static_cast<double>(1.0e-6f);

// Text longer than width is cut and shorter text filled with blanks, so the result has exactly
// width characters: a 3-character name at width 40 gets 37 blanks.
std::string padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, std::min(text.size(), width)));
  s.resize(width, ' ');
  return s;
}

// Reports the refusal on the console and as message 4011, then returns; stopping the build with
// -100 is left to DMIDSTAVV. The name takes 60 characters on the console but 40 in the message
// text.
void serial_use_failure(std::string_view series_name) {
  console_write_line("");
  console_write_line("");
  console_write_line(" Feil bruk av prisfil. Prisfil brukt i prismodellen til SDDP");
  console_write_line(" kan ved serie simulering kun innholde ett prisscenario.");
  console_write_line(" Filnavn: " + padded(series_name, 60));
  console_write_line("");
  console_write_line(" Beregningene avbrytes.");
  console_write_line("");
  console_write_line("");
  Meldingspost rec;
  rec.code = 4011;
  rec.texts[0] = padded(series_name, 40);
  send_message(rec);
}

void statistics_failure(int status) {
  char value[16];
  std::snprintf(value, sizeof value, "%8d", status);
  console_write_line("");
  console_write_line("");
  console_write_line(" Feil med beregning av ukemiddelverdiene i NAG rutine");
  console_write_line(" G01AAF som brukes i prismodellen til SDDP.");
  console_write_line(std::string(" Statusverdi :") + value);
  console_write_line("");
  console_write_line(" Beregningene avbrytes.");
  console_write_line("");
  console_write_line("");
  Meldingspost rec;
  rec.code = 4100;
  // List-directed: a leading blank, the phrase, the integer in 12 columns.
  char number[16];
  // An int needs at most 11 characters with its sign, so the 12 columns and the terminator fit in
  // the 16 bytes.
  std::snprintf(number, sizeof number, "%12d", status);
  rec.long_texts[0] = " weekly mean values in routine DMIDSTAVV(pricemodel/SDDP) Status=" + std::string(number);
  rec.long_texts[0].resize(80, ' ');
  send_message(rec);
}

float price(const PArray<float, 3>& P, std::int32_t k, std::int32_t w, std::int32_t s) { return P(k, w, s); }

}  // namespace

// Hours 10 and 30 with prices 2 and 4 give (20 + 120) / 40 = 3.5. Both spans must hold at least
// count elements, and the hours must not sum to zero, since the sum is the divisor.
double VektetUkemiddel(std::int32_t count, std::span<const float> prices, std::span<const std::int32_t> hours) {
  double sum = 0.0;
  std::int64_t total = 0;
  for (std::int32_t k = 0; k < count; ++k) {
    // The product is rounded to 4 bytes before it is widened; multiplying in 8-byte reals instead
    // would change the last digits of the means.
    const float product = static_cast<float>(hours[static_cast<std::size_t>(k)]) * prices[static_cast<std::size_t>(k)];
    sum += static_cast<double>(product);
    total += hours[static_cast<std::size_t>(k)];
  }
  return sum / static_cast<double>(total);
}

// For n of 2 or more the status is not written, so the caller has to set it to 0 beforehand. The
// sample 2, 4, 6 gives mean 4, squared deviations summing to 8, and a deviation of sqrt(8 / 2) =
// 2.
void UkeStatistikk(std::int32_t n, std::span<const double> sample, double& mean, double& stddev, int& status) {
  if (n == 0) {
    // Neither mean nor stddev is written here; both keep the values the caller gave them.
    status = 1;
    return;
  }
  if (n < 0) {
    mean = 0.0;
    status = 2;
    return;
  }
  if (n == 1) {
    mean = sample[0];
    status = 2;
    return;
  }
  double sum = 0.0;
  for (std::int32_t i = 0; i < n; ++i) sum += sample[static_cast<std::size_t>(i)];
  mean = sum / n;
  double sq = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    const double d = sample[static_cast<std::size_t>(i)] - mean;
    sq += d * d;
  }
  // The divisor n - 1 is at least 1 here, because smaller samples have returned above.
  stddev = std::sqrt(sq / (n - 1));
}

// Needs ascending values and 1 <= r <= count. With values 1, 2, 3, 10 and width 4 the limit x is
// 5: r = 2 gives case 2 with three elements labelled, while r = 4 gives case 1 with all four,
// since the fourth value is already past the limit.
void MerkGruppe(std::span<const double> values, double width, std::int32_t label, std::int32_t r, std::int32_t count,
                std::span<std::int32_t> labels, std::int32_t& last, std::int32_t& case_out) {
  const double x = values[0] + width;
  // The minimum size outranks the width, so this test must come first: r elements are taken even
  // when some of them lie above x.
  if (values[static_cast<std::size_t>(r - 1)] > x) {
    for (std::int32_t i = 0; i < r; ++i) labels[static_cast<std::size_t>(i)] = label;
    last = r;
    case_out = 1;
  } else if (values[static_cast<std::size_t>(count - 1)] > x) {
    last = 0;
    for (std::int32_t i = 1; i <= count; ++i)
      if (values[static_cast<std::size_t>(i - 1)] < x) {
        // The values ascend, so last ends as the highest position below x. A value equal to x
        // stays outside the group.
        labels[static_cast<std::size_t>(i - 1)] = label;
        last = i;
      }
    case_out = 2;
  } else {
    for (std::int32_t i = 0; i < count; ++i) labels[static_cast<std::size_t>(i)] = label;
    last = count;
    case_out = 3;
  }
}

// Each branch fills next with period prices for the added week, and the shared loop at the end
// turns them into means with the same weighting as the real weeks. It reads Priser and not the
// other columns of Ukemiddel, so it may run before those are filled.
void LagUkeEtterSluttuke(std::int32_t NSIM, std::int32_t NSCEN, std::int32_t JSTART, std::int32_t JSLUTT, bool SERIE,
                         PArray<double, 2>& Ukemiddel, std::int32_t NPENM, const PArray<float, 3>& Priser,
                         std::span<const std::int32_t> NTIMEN) {
  const std::int32_t n = NSIM * NSCEN;
  std::vector<float> next(static_cast<std::size_t>(std::max(NPENM, 0)) * static_cast<std::size_t>(std::max(n, 0)));
  // Maps 1-based period and series to an offset with the periods of one series side by side; the
  // subspan taken for the mean relies on that layout.
  const auto at = [NPENM](std::int32_t k, std::int32_t s) { return static_cast<std::size_t>((s - 1) * NPENM + k - 1); };
  // The limit guarantees that week JSLUTT - 52 exists. With weeks 1 to 53 the weeks read are 1, 2
  // and 53: prices 30, 32 and 50 there give 32 + 50 - 30 = 52.
  if (!SERIE && JSLUTT > JSTART + 51) {
    for (std::int32_t s = 1; s <= n; ++s)
      for (std::int32_t k = 1; k <= NPENM; ++k)
        next[at(k, s)] = (price(Priser, k, JSLUTT - 51, s) + price(Priser, k, JSLUTT, s)) -
                         price(Priser, k, JSLUTT - 52, s);
  } else if (!SERIE) {
    console_write_line("");
    console_write_line("");
    console_write_line(" Antall uker i prisrekken er mindre eller lik 52 ");
    console_write_line(" Overgangssannsynligheter beregnes basert ");
    console_write_line(" p} verdier i siste uke");
    console_write_line("");
    console_write_line("");
    PAUSE_LINES(2);
    for (std::int32_t s = 1; s <= n; ++s)
      for (std::int32_t k = 1; k <= NPENM; ++k) next[at(k, s)] = price(Priser, k, JSLUTT, s);
  } else {
    for (std::int32_t y = 1; y <= NSIM; ++y)
      for (std::int32_t c = 1; c <= NSCEN; ++c) {
        const std::int32_t s = (y - 1) * NSCEN + c;
        // With one scenario and three years, series 1 takes its prices from series 2, series 2
        // from 3, and series 3 wraps to 1.
        const std::int32_t from = y < NSIM ? y * NSCEN + c : c;
        for (std::int32_t k = 1; k <= NPENM; ++k) next[at(k, s)] = price(Priser, k, JSTART, from);
      }
  }
  for (std::int32_t s = 1; s <= n; ++s)
    Ukemiddel(s, JSLUTT + 1) =
        VektetUkemiddel(NPENM, std::span<const float>(next).subspan(at(1, s), static_cast<std::size_t>(NPENM)), NTIMEN);
}

// Must run after the transitions are counted, since the extreme rows are copies of the finished
// rows 1 and NPPKT.
void SettYtterpunkter(std::int32_t NPPKT, std::int32_t NSIM, std::int32_t NSCEN, std::int32_t NPENM, std::int32_t JSTART,
                      std::int32_t JSLUTT, PArray<double, 3>& Overgangsmatrise, PArray<double, 2>& Punktverdier,
                      const PArray<float, 3>& Priser) {
  const std::int32_t n = NSIM * NSCEN;
  for (std::int32_t w = JSTART; w <= JSLUTT; ++w) {
    double lo = kLowestStart;
    // Starting at 0 means the highest slot is never below zero, whatever the prices.
    double hi = 0.0;
    for (std::int32_t s = 1; s <= n; ++s)
      for (std::int32_t k = 1; k <= NPENM; ++k) {
        const double p = Priser(k, w, s);
        if (p < lo) lo = p;
        if (p > hi) hi = p;
      }
    Punktverdier(0, w) = lo;
    Punktverdier(NPPKT + 1, w) = hi;
  }
  for (std::int32_t w = JSTART; w <= JSLUTT; ++w) {
    // Row 0 is row 1 moved one column down, and row NPPKT+1 is row NPPKT moved one column up, so
    // an extreme price leads towards the extreme slot on its own side. With NPPKT = 3, a row 1 of
    // 0.7, 0.2, 0.1 in columns 1 to 3 lands in columns 0 to 2 of row 0. The remaining columns of
    // the extreme rows are not written here.
    for (std::int32_t j = 0; j <= NPPKT - 1; ++j) Overgangsmatrise(0, j, w) = Overgangsmatrise(1, j + 1, w);
    for (std::int32_t j = 1; j <= NPPKT; ++j) Overgangsmatrise(NPPKT + 1, j + 1, w) = Overgangsmatrise(NPPKT, j, w);
  }
}

// Rows are not rescaled afterwards, so a row sum can move slightly from 1. For example -0.003 and
// 0.0000004 become 0, while 0.000002 stays.
void RensOvergangsmatrise(std::int32_t NPPKT, std::int32_t JSTART, std::int32_t JSLUTT,
                          PArray<double, 3>& Overgangsmatrise) {
  for (std::int32_t w = JSTART; w <= JSLUTT; ++w)
    for (std::int32_t j = 0; j <= NPPKT + 1; ++j)
      for (std::int32_t i = 0; i <= NPPKT + 1; ++i) {
        double& x = Overgangsmatrise(i, j, w);
        if (x < 0.0) x = 0.0;
        if (std::fabs(x) < kCleanLimit) x = 0.0;
      }
}

int DMIDSTAVV(std::string_view series_name, std::string_view prismod_name, std::int32_t NPPKT, std::int32_t MINGRP,
              std::int32_t NSIM, bool SERIE, std::int32_t NPENM, std::int32_t NSCEN, std::int32_t STARTAAR,
              std::int32_t JSTART, std::int32_t JSLUTT, std::span<const std::int32_t> NTIMEN,
              const PArray<float, 3>& Priser, Prismodellresultat* out) {
  const std::int32_t n = NSIM * NSCEN;
  Prismodellresultat local;
  // All later steps write through res, so they need not know whether the caller asked for the
  // arrays.
  Prismodellresultat& res = out ? *out : local;
  PArray<double, 2> Ukemiddel;
  // The second dimension has one column more than the real weeks, for the added week. The arrays
  // are allocated before the serial check, so out has its bounds set even when -100 is returned.
  Ukemiddel.allocate_bounds({1, JSTART}, {std::max(n, 0), JSLUTT + 1});
  res.Punktverdier.allocate_bounds({0, JSTART}, {NPPKT + 1, JSLUTT + 1});
  res.Overgangsmatrise.allocate_bounds({0, 0, JSTART}, {NPPKT + 1, NPPKT + 1, JSLUTT + 1});
  if (SERIE && NSCEN > 1) {
    serial_use_failure(series_name);
    return -100;
  }
  LagUkeEtterSluttuke(NSIM, NSCEN, JSTART, JSLUTT, SERIE, Ukemiddel, NPENM, Priser, NTIMEN);
  std::vector<float> week(static_cast<std::size_t>(std::max(NPENM, 0)));
  for (std::int32_t s = 1; s <= n; ++s)
    for (std::int32_t w = JSTART; w <= JSLUTT; ++w) {
      for (std::int32_t k = 1; k <= NPENM; ++k) week[static_cast<std::size_t>(k - 1)] = Priser(k, w, s);
      Ukemiddel(s, w) = VektetUkemiddel(NPENM, week, NTIMEN);
    }
  // Set once, outside the loop, because UkeStatistikk leaves it alone on success; a failure in one
  // week therefore survives the later weeks. The means and deviations are dropped, and just this
  // status is used.
  int check = 0;
  std::vector<double> sample(static_cast<std::size_t>(std::max(n, 0)));
  for (std::int32_t w = JSTART; w <= JSLUTT; ++w) {
    for (std::int32_t s = 1; s <= n; ++s) sample[static_cast<std::size_t>(s - 1)] = Ukemiddel(s, w);
    double mean = 0.0;
    double sd = 0.0;
    UkeStatistikk(n, sample, mean, sd, check);
  }
  if (check != 0) {
    statistics_failure(check);
    return check;
  }
  int status = TellOverganger(Ukemiddel, JSTART, JSLUTT, n, NPPKT, MINGRP, res.Punktverdier, res.Overgangsmatrise,
                              StandardTelleSteg());
  if (status != 0) return status;
  // The order matters: the extreme rows are copied first, so that the cleaning covers them too.
  if (JSLUTT >= JSTART) {
    SettYtterpunkter(NPPKT, NSIM, NSCEN, NPENM, JSTART, JSLUTT, res.Overgangsmatrise, res.Punktverdier, Priser);
    RensOvergangsmatrise(NPPKT, JSTART, JSLUTT, res.Overgangsmatrise);
  }
  return SkrivPrismod(NPPKT, MINGRP, res.Overgangsmatrise, prismod_name, res.Punktverdier, NPENM, n, STARTAAR, JSTART,
                      JSLUTT, NTIMEN, series_name);
}

}  // namespace vardolin
