// Weekly limits of the flexible contracts (see contract_limits.hpp).
#include "market/contracts/contract_limits.hpp"

#include "config/message/message.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vardolin {

namespace {

// Turns the periods of type-3 contracts into bounds on the energy still left to take at the end of
// each week, and adds them to a working copy of the area's base limits. The copy is made first;
// then each period has its week span fixed and its volume checked against capacity, before a
// forward run gives the lower bound and a backward run the upper one. What the backward run ends
// with is summed per start week in local lists, which reach the volume record only after the last
// period has passed. The message helpers only report; their caller then returns 1.
constexpr float kUkeenergi = 0.168F;  // GWh per MW over one week

std::string stars() { return " " + std::string(69, '*'); }

// The box of a period whose volume its power cannot deliver.
std::vector<std::string> periodeboks(std::int32_t p, float effekt, float V, std::int32_t n, float C) {
  // The padding is counted against the number fields so that each line is 70 characters wide: the
  // power line is 18 + 7 + 40 + 4 + 1. A wider field needs as many blanks fewer, or the right edge
  // shifts.
  return {
      stars(),
      " * FATAL FEIL: Feil angivelse av inngangsdata for kontraktsperiode" + format_i(p, 3) + "*",
      " *" + std::string(67, ' ') + "*",
      " * Max effektuttak" + format_f(effekt, 7, 1) + " (MW) er for lite !!! Du har spesifisert" +
          std::string(4, ' ') + "*",
      " * kontrakten til" + format_f(V, 9, 1) + " GWh i en tidsperiode p}" + format_i(n, 4) + " uker." +
          std::string(9, ' ') + "*",
      " * Max mulig uttak i perioden ut fra gitte data er" + format_f(C, 10, 1) + " GWh." + std::string(4, ' ') +
          "*",
      stars(),
  };
}

void meld_periodefeil(std::int32_t p, float effekt, float V, std::int32_t n, float C) {
  const std::vector<std::string> boks = periodeboks(p, effekt, V, n, C);
  console_write_line("");
  console_write_line("");
  for (const std::string& linje : boks) console_write_line(linje);
  Meldingspost r;
  r.code = 4000;
  r.values[0] = p;
  r.long_texts[0] = "Fatal error. Wrong statement of input data for contract period:";
  // r.unit is read only after this call, and the box lines go between it and SkrivMeldingSlutt on
  // that same unit.
  SkrivMelding(r, 1);
  if (message_system_active()) {
    for (const std::string& linje : boks) (void)write_line(r.unit, linje);
    SkrivMeldingSlutt(r.unit);
  }
}

void meld_for_mange(std::int32_t antall, std::int32_t N) {
  console_write_line("");
  console_write_line(" MAKSIMALT ANTALL KONTRAKTER SOM KAN LESES : " + format_i(N, 4));
  console_write_line(" DATASETTET INNEHOLDER FLERE KONTRAKTER ENN PROGRAMVAREN KAN H]NDTERE");
  console_write_line("");
  console_write_line("");
  Meldingspost r;
  r.code = 4110;
  r.names[0] = "NENGTI";
  r.values[0] = antall;
  r.names[1] = "NUKE";
  r.values[1] = N;
  r.long_texts[0] = "Data set contains more contracts the the program can handle";
  SkrivMelding(r);
}

}  // namespace

int BeregnAvtalegrenser(std::int32_t /*antall_omraader*/, std::int32_t N, std::span<Avtale> avtaler,
                        Avtalegrensesett& sett, Avtalevolum& volum) {
  if (N < 0 || sett.Basis == nullptr) return 1;
  const Ukegrenser& basis = *sett.Basis;
  const auto n1 = static_cast<std::size_t>(N) + 1;
  // The copies below advance iterators by N + 1 or N without a bounds check, so shorter arrays are
  // refused before anything is written.
  if (basis.Ovre.size() < n1 || basis.Nedre.size() < n1 || basis.Ukemaks.size() < static_cast<std::size_t>(N)) {
    return 1;
  }
  // 1. The working set: a copy of the base set's three arrays, the fourth
  // component viewed in the base set.
  if (!sett.Arbeid) sett.Arbeid = std::make_unique<Ukegrenser>();
  Ukegrenser& arbeid = *sett.Arbeid;
  arbeid.Ovre.assign(basis.Ovre.begin(), basis.Ovre.begin() + static_cast<std::ptrdiff_t>(n1));
  arbeid.Nedre.assign(basis.Nedre.begin(), basis.Nedre.begin() + static_cast<std::ptrdiff_t>(n1));
  arbeid.Ukemaks.assign(basis.Ukemaks.begin(), basis.Ukemaks.begin() + N);
  arbeid.Fjerde = basis.Fjerde;
  sett.Gjeldende = &arbeid;

  // 2. The start-week list.
  std::vector<std::int32_t> startuker(static_cast<std::size_t>(N), 0);
  std::vector<float> volumer(static_cast<std::size_t>(N), 0.0F);
  std::int32_t antall = 0;

  for (Avtale& avtale : avtaler) {
    if (avtale.Type != 3) continue;
    const std::int32_t perioder =
        std::min<std::int32_t>(avtale.AntallPerioder, static_cast<std::int32_t>(avtale.Perioder.size()));
    for (std::int32_t p = 1; p <= perioder; ++p) {
      Avtaleperiode& periode = avtale.Perioder[static_cast<std::size_t>(p - 1)];
      std::int32_t S = periode.Startuke;
      // Start 40 and end 10 give S = -12. With delivery end 10 that makes n = 23 below: 13 weeks
      // up to week 0 and 10 after it.
      if (periode.Startuke > periode.Sluttuke) S = periode.Startuke - 52;
      if (periode.Volum < 0.01F) continue;
      const float V = periode.Volum * periode.Prosent / 100.0F;
      const std::int32_t E = periode.Leveringsslutt;
      float e = kUkeenergi * periode.Effekt;
      std::int32_t n = 0;
      std::int32_t nokkel = 0;
      if (S <= E) {
        n = E - S + 1;
        nokkel = S;
      } else {
        // S after the delivery end is counted over a year end of 52 weeks: S = 50 and E = 3 give n
        // = 6.
        n = E - S + 53;
        nokkel = S - 51;
      }
      const float C = e * static_cast<float>(n);
      if (V > C) {
        // A period without weeks (n <= 0) has no capacity and no power
        // that could carry its volume.
        if (V - C > e || n <= 0) {
          meld_periodefeil(p, periode.Effekt, V, n, C);
          return 1;
        }
        // With 10 MW (e = 1.68), n = 4 and V = 8, C is 6.72 and the excess of 1.28 is within one
        // week, so the power becomes 8 / 4 / 0.168 = 11.9 MW. e has to follow, since both limit
        // loops use it.
        periode.Effekt = V / static_cast<float>(n) / kUkeenergi;
        e = kUkeenergi * periode.Effekt;
      }
      std::int32_t f = 0;
      float r = V;
      if (S <= E && S >= 1) {
        f = S;
      } else if (S <= E) {
        f = 0;
        // Weeks S..-1 have no array element and are taken as fully used: S = -12 removes 12 weeks
        // of energy. Week 0 is subtracted by the first pass of the loop.
        r = V - static_cast<float>(std::abs(S)) * e;
      } else {
        f = 1;
      }
      // Lower limit: what would remain at the end of week w at full use.
      for (std::int32_t w = f; w <= E; ++w) {
        // With S = 1, E = 4, e = 1.68 and V = 5, weeks 1 and 2 get 3.32 and 1.64; week 3 would
        // fall below zero, which ends the loop.
        r -= e;
        if (w > N || r < 0.0F) break;
        arbeid.Nedre[static_cast<std::size_t>(w)] += r;
      }
      // Upper limit and weekly maximum, from the delivery end backwards.
      float c = 0.0F;
      for (std::int32_t w = E; w >= f; --w) {
        // c is added before it grows, because what may remain after week w is the capacity of the
        // weeks after it. The same numbers give 0, 1.68, 3.36 and, capped at V, 5 for weeks 4 down
        // to 1. Week 0 has an upper limit but no weekly maximum.
        if (w >= 0 && w <= N) arbeid.Ovre[static_cast<std::size_t>(w)] += c;
        if (w >= 1 && w <= N) arbeid.Ukemaks[static_cast<std::size_t>(w - 1)] += e;
        if (w >= 1) c = std::min(V, c + e);
      }
      if (nokkel > 0) {
        std::int32_t funnet = 0;
        for (std::int32_t i = 1; i <= antall; ++i) {
          if (startuker[static_cast<std::size_t>(i - 1)] == nokkel) {
            funnet = i;
            break;
          }
        }
        if (funnet > 0) {
          volumer[static_cast<std::size_t>(funnet - 1)] += c;
        } else {
          ++antall;
          // Both lists have N entries, so this check must come before the writes.
          if (antall > N) {
            meld_for_mange(antall, N);
            return 1;
          }
          startuker[static_cast<std::size_t>(antall - 1)] = nokkel;
          volumer[static_cast<std::size_t>(antall - 1)] = c;
        }
      }
    }
  }

  if (antall > 0) {
    if (!volum.Steg) volum.Steg = std::make_unique<Trinnserie>();
    Trinnserie& steg = *volum.Steg;
    steg.Antall = antall;
    steg.Sluttuker.assign(startuker.begin(), startuker.begin() + antall);
    steg.Verdier.assign(volumer.begin(), volumer.begin() + antall);
    volum.Gitt = true;
  }
  return 0;
}

}  // namespace vardolin
