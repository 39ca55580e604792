// Step counts, the counting pass and the price-step objects of the
// price-dependent partial loads.
#include "market/steps/price_steps.hpp"

#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>

namespace vardolin {

namespace {

// Integer part of a non-negative real, held below what an int can take.
std::int32_t whole(float x) {
  constexpr float kLimit = 1.0e9F;
  // The negated test also catches NaN and infinity, whose conversion to an integer would be
  // undefined.
  if (!(x < kLimit)) return static_cast<std::int32_t>(kLimit);
  return static_cast<std::int32_t>(x);
}

// 100 x (p / p1)^e in 4-byte reals.
float curve_percent(float p, float p1, float e) { return 100.0F * std::pow(p / p1, e); }

void refuse(const Avtale& a, std::string_view why) {
  console_write_line(" Prisavhengig dellast " + std::to_string(a.Nummer) + ": " + std::string(why));
}

// Steps of one flagged contract; 1 with a message when its curve cannot be
// cut.
int count_contract(const Avtale& a, float s_pct, float s_price, std::int32_t& steps) {
  // Checks each curve as well as counting it. LagDellastPristrinn reads the same curves without
  // checks of its own and relies on this pass having accepted them.
  steps = 0;
  if (!a.Prisavhengig || !a.Kurve) return 0;
  const Prisavhengighetskurve& k = *a.Kurve;
  if (k.Antall >= 1) {
    const auto n = static_cast<std::size_t>(k.Antall);
    // Both vectors are indexed up to the stated count, here and when the objects are made, so a
    // shorter one would be read past its end.
    if (k.Priser.size() < n || k.Prosenter.size() < n) {
      refuse(a, "prisavhengighetskurven har faerre punkter enn oppgitt.");
      return 1;
    }
    if (k.Prosenter[0] > kMinsteForstepunkt) steps += 1;
    for (std::size_t i = 0; i + 1 < n; ++i)
      steps += AntallPristrinn(k.Prosenter[i + 1], k.Prosenter[i], s_pct, k.Priser[i], k.Priser[i + 1], s_price);
    return 0;
  }
  if (k.Antall == 0) return 0;
  // A negative count selects the parametric form. The emptiness test must come first, since the
  // next one reads the first price. Price and exponent are both divisors later.
  if (k.Priser.empty() || k.Priser[0] == 0.0F || k.Eksponent == 0.0F) {
    refuse(a, "parametrisk kurve med eksponent 0 eller referansepris 0.");
    return 1;
  }
  const float p1 = k.Priser[0];
  const float lo = curve_percent(k.Lavpris, p1, k.Eksponent);
  const float hi = curve_percent(k.Hoypris, p1, k.Eksponent);
  // The reciprocal of the exponent is tested too, because the steps' prices are found with the
  // inverse power.
  if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(1.0F / k.Eksponent)) {
    refuse(a, "parametrisk kurve uten endelig verdi.");
    return 1;
  }
  if (lo > kMinsteForstepunkt) steps += 1;
  // The price arguments 1000, 0 and 1 are no real prices: they make the second limit 1000, so the
  // percentage change alone decides the count up to that cap.
  steps += AntallPristrinn(100.0F, lo, s_pct, 1000.0F, 0.0F, 1.0F);
  steps += AntallPristrinn(hi, 100.0F, s_pct, 1000.0F, 0.0F, 1.0F);
  return 0;
}

}  // namespace

// Rounds up by taking the whole part of 1 + x and stepping back when x was whole. From 80 to 100
// with s1 = 3, x = 3.33 gives 4 steps; prices 30 and 25 with s2 = 2 give y = 2.5, which lowers it
// to 3. No change in either gives 0.
std::int32_t AntallPristrinn(float a, float b, float s1, float c, float d, float s2) {
  const float x = std::fabs(b - a) / (2.0F * s1);
  std::int32_t n = whole(1.0F + x);
  if (static_cast<float>(n) - x == 1.0F) n -= 1;
  const float y = std::fabs(c - d) / s2;
  if (static_cast<float>(n - 1) > y) n = whole(1.0F + y);
  if (static_cast<float>(n) - y == 1.0F) n -= 1;
  return n;
}

int LeggTilDellastTrinn(Markedsobjekter& objekter, std::int32_t nummer, std::int32_t avtalenummer, std::int32_t uker,
                        float pris, float mengde, const Kategoritabell& kategorier) {
  // The list grows before the reference below is taken, so that the reference points into the
  // grown list.
  if (objekter.Antall >= objekter.Kapasitet) UtvidMarkedsobjekter(objekter);
  objekter.Antall += 1;
  Markedsobjekt& o = objekter.objekt(objekter.Antall);
  o.Nummer = nummer;
  o.Navn = std::string(mengde <= 0.0F ? "Pa. Salg DELLAST" : "Pa. Kjop DELLAST") + format_i(avtalenummer, 3) + " ";
  o.KATNR = kategorier.dellastpris();
  o.Markert = false;
  o.Profilnavn.clear();
  o.Avtalenummer = avtalenummer;
  for (auto* series : {&o.Pris, &o.Mengde}) {
    // A series already present at the list place is reused and its steps replaced.
    if (!*series) *series = std::make_unique<Trinnserie>();
    Trinnserie& s = **series;
    s.Antall = 1;
    s.Sluttuker.assign(1, uker);
    s.Verdier.assign(1, series == &o.Pris ? pris : mengde);
  }
  return 0;
}

void LeggTilAvledet(Avtale& avtale, std::int32_t nummer) {
  // Brings the list into line with the stored count before appending: surplus entries are dropped,
  // missing ones become 0 and a negative count is taken as 0.
  avtale.AvlededeObjekter.resize(static_cast<std::size_t>(std::max(avtale.AntallAvledede, 0)));
  avtale.AvlededeObjekter.push_back(nummer);
  avtale.AntallAvledede = static_cast<std::int32_t>(avtale.AvlededeObjekter.size());
}

int TellDellastPristrinn(std::span<const Avtale> avtaler, std::int32_t lest, float prisopplosning,
                         float prosentopplosning, std::int32_t& antall, float& faktor) {
  antall = 0;
  faktor = 1.0F;
  for (const Avtale& a : avtaler) {
    std::int32_t steps = 0;
    if (const int st = count_contract(a, prosentopplosning, prisopplosning, steps); st != 0) return st;
    antall += steps;
  }
  if (antall + lest > kMaksMarkedsobjekter)
    faktor = static_cast<float>(kMaksMarkedsobjekter - lest) / static_cast<float>(antall);
  return 0;
}

int LagDellastPristrinn(Markedsobjekter& objekter, std::span<Avtale> avtaler, std::int32_t& teller,
                        const Kategoritabell& kategorier, float prosentopplosning, float prisopplosning,
                        std::int32_t uker) {
  std::int32_t total = 0;
  float f = 1.0F;
  // Runs before anything is changed, so a refused curve leaves all lists as they were. This call
  // takes the price resolution before the percentage resolution, the reverse of this function's
  // own order, and the compiler would not notice a swap of two floats.
  if (const int st = TellDellastPristrinn(avtaler, objekter.AntallLest, prisopplosning, prosentopplosning, total, f);
      st != 0)
    return st;
  auto make = [&](Avtale& a, float price, float quantity) {
    // The number is raised first, so the object and the contract's list get the same new value and
    // the caller's `teller` ends at the last number used.
    teller += 1;
    const int st = LeggTilDellastTrinn(objekter, teller, a.Nummer, uker, price, quantity, kategorier);
    if (st == 0) LeggTilAvledet(a, teller);
    return st;
  };
  for (Avtale& a : avtaler) {
    if (a.AntallAvledede > 0 || !a.AvlededeObjekter.empty()) {
      a.AvlededeObjekter.clear();
      a.Andreliste.clear();
      a.AntallAvledede = 0;
    }
    if (!a.Prisavhengig || !a.Kurve) continue;
    const Prisavhengighetskurve& k = *a.Kurve;
    if (k.Antall >= 1) {
      const auto n = static_cast<std::size_t>(k.Antall);
      const std::vector<float>& P = k.Priser;
      const std::vector<float>& E = k.Prosenter;
      if (E[0] > kMinsteForstepunkt)
        if (const int st = make(a, P[0], E[0]); st != 0) return st;
      for (std::size_t i = 0; i + 1 < n; ++i) {
        // The scaled count is cut to a whole number: 3 steps at 0.5 become 1, and 1 step becomes
        // 0, which drops the segment. First-point objects are not scaled, so the total only comes
        // near the limit.
        const std::int32_t M = static_cast<std::int32_t>(
            static_cast<float>(AntallPristrinn(E[i + 1], E[i], prosentopplosning, P[i], P[i + 1], prisopplosning)) * f);
        for (std::int32_t m = 1; m <= M; ++m) {
          // Each step gets the price at the middle of its part of the segment: from 20 to 30 in 5
          // steps the prices are 21, 23, 25, 27 and 29.
          const float price =
              P[i] + static_cast<float>(2 * m - 1) * (P[i + 1] - P[i]) / (2.0F * static_cast<float>(M));
          float quantity = (E[i + 1] - E[i]) / static_cast<float>(M);
          // The sign also decides the object's name in LeggTilDellastTrinn. From 100 to 120 in 5
          // steps each quantity is 4 and is turned to -4.
          if (E[i + 1] > 100.0F) quantity = -quantity;
          if (const int st = make(a, price, quantity); st != 0) return st;
        }
      }
    } else if (k.Antall < 0) {
      const float p1 = k.Priser[0];
      const float e = k.Eksponent;
      const float q0 = curve_percent(k.Lavpris, p1, e);
      if (q0 > kMinsteForstepunkt)
        if (const int st = make(a, k.Lavpris, q0); st != 0) return st;
      // The curve is split at 100 percent, its value at the reference price, because the two sides
      // get opposite signs below.
      const float ends[2][2] = {{q0, 100.0F}, {100.0F, curve_percent(k.Hoypris, p1, e)}};
      for (int j = 0; j < 2; ++j) {
        const float lo = ends[j][0];
        const float hi = ends[j][1];
        const std::int32_t steps = AntallPristrinn(hi, lo, prosentopplosning, 1000.0F, 0.0F, 1.0F);
        const auto M =
            static_cast<std::int32_t>(static_cast<float>(std::min(steps, kMaksParametriskeTrinn)) * f);
        const float w = M > 0 ? (hi - lo) / static_cast<float>(M) : 0.0F;
        for (std::int32_t m = 1; m <= M; ++m) {
          const float mid = lo + static_cast<float>(2 * m - 1) * w / 2.0F;
          // Inverts the curve at the middle percentage. With p1 = 30, exponent -1, low price 10
          // and one step, the segment runs from 300 to 100, the middle is 200 and the price is 15.
          const float price = p1 * std::pow(mid / 100.0F, 1.0F / e);
          // The width keeps its sign: that same segment gives -200, while the one from 100 down to
          // 50 has width -50 and is made with +50.
          if (const int st = make(a, price, j == 0 ? w : -w); st != 0) return st;
        }
      }
    }
  }
  return 0;
}

}  // namespace vardolin
