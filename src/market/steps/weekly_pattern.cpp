// Weekly-pattern objects of the flexible contracts, built on the contract's
// weekly pattern table.
#include "market/steps/weekly_pattern.hpp"

#include "market/steps/price_steps.hpp"
#include "util/screen/console_sink.hpp"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vardolin {

namespace {

void refuse(const Avtale& a, std::string_view why) {
  console_write_line(" Ukemonster for kontrakt " + std::to_string(a.Nummer) + ": " + std::string(why));
}

// Fills one step series of an object, creating it on first use and otherwise overwriting the one
// already there. The assigns copy out of the caller's spans, which matters because the caller
// refills the same week buffers for the next contract.
void set_steps(std::unique_ptr<Trinnserie>& s, std::span<const std::int32_t> ends, std::span<const float> values) {
  if (!s) s = std::make_unique<Trinnserie>();
  s->Antall = static_cast<std::int32_t>(ends.size());
  s->Sluttuker.assign(ends.begin(), ends.end());
  s->Verdier.assign(values.begin(), values.end());
}

}  // namespace

int LagUkemonsterobjekter(Markedsobjekter& objekter, std::span<Avtale> avtaler, std::int32_t basis,
                          const Kategoritabell& kategorier, std::int32_t uker) {
  std::int32_t made = 0;
  // A negative week count is raised to 0 before the cast, since size_t would turn it into a huge
  // buffer length.
  const auto W = static_cast<std::size_t>(std::max(uker, 0));
  std::vector<std::int32_t> ends(W);
  std::vector<float> prices(W);
  std::vector<float> quantities(W);
  std::vector<float> volumes(W);
  for (Avtale& a : avtaler) {
    if (a.Type != 3) continue;
    // The stated period count is cut to what the period list holds: 5 stated periods with 3
    // entries give np = 3. A negative count becomes 0, and the contract is then skipped.
    const auto np =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(a.AntallPerioder, 0)), a.Perioder.size());
    if (np == 0) continue;
    std::vector<std::int32_t> period_end(np);
    std::vector<float> volume(np);
    std::vector<float> price(np);
    std::vector<float> power(np);
    std::vector<float> percent(np);
    std::vector<std::int32_t> reduced(np);
    for (std::size_t j = 0; j < np; ++j) {
      const Avtaleperiode& p = a.Perioder[j];
      period_end[j] = p.Sluttuke;
      volume[j] = p.Volum;
      price[j] = p.Pris;
      power[j] = p.Effekt;
      percent[j] = p.Prosent;
    }
    // A period that has something to place needs a power to place it with.
    for (std::size_t j = 0; j < np; ++j) {
      if (percent[j] <= 99.99F && power[j] <= 0.0F) {
        refuse(a, "periode " + std::to_string(j + 1) + " har effekt 0.");
        return 1;
      }
      // This test follows the power check, so the first period ending beyond the calendar is still
      // checked. With uker = 52 and period ends 40, 60 and 70, a missing power is refused in the
      // second period but not looked for in the third.
      if (period_end[j] > uker) break;  // later periods are not looked at
    }
    std::int32_t points = 0;
    const Ukemonsterinn in{period_end, price, volume, power, percent};
    const Ukemonsterut out{reduced, ends, prices, quantities, volumes};
    if (LagUkemonstertabell(static_cast<std::int32_t>(np), in, uker, points, out) != 0) {
      refuse(a, "ukemonsteret trenger flere enn " + std::to_string(uker) + " punkter.");
      return 1;
    }
    bool moved = false;
    for (std::size_t j = 0; j < np; ++j)
      if (reduced[j] != period_end[j]) moved = true;
    if (!moved) continue;
    if (objekter.Antall >= objekter.Kapasitet) UtvidMarkedsobjekter(objekter);
    objekter.Antall += 1;
    made += 1;
    // The index is 1-based and equals the count just raised. The reference is taken after the
    // possible enlargement, so it belongs to the list as it stands now.
    Markedsobjekt& o = objekter.objekt(objekter.Antall);
    o.Nummer = basis + made;
    o.Navn = a.Navn;
    o.KATNR = kategorier.ukemonster();
    o.Markert = false;
    o.Profilnavn = a.Effektprofilnavn;
    o.Avtalenummer = a.Nummer;
    const auto n = static_cast<std::size_t>(points);
    set_steps(o.Pris, std::span<const std::int32_t>(ends.data(), n), std::span<const float>(prices.data(), n));
    set_steps(o.Mengde, std::span<const std::int32_t>(ends.data(), n), std::span<const float>(quantities.data(), n));
    LeggTilAvledet(a, o.Nummer);
  }
  return 0;
}

}  // namespace vardolin
