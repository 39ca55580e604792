// Load-period tables of an area's contracts (see contract_profiles.hpp).
#include "market/contracts/contract_profiles.hpp"

#include "market/contracts/partial_loads.hpp"
#include "util/sort/sort_index.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vardolin {

namespace {

// Spreads contract energy over a grid of load periods and weeks, one contract at a time, and sums
// the grids into area totals. BeregnAvtaleprofiler clears the outputs, picks a filler by contract
// type and adds the filled weeks of the shared grid to the three-dimensional profile and, for some
// types, to the two matrices. For type 5 the filler is FordelEtterPris, which has
// FordelPeriodeEtterPris sort each period's cells by price and fill them at full power until the
// volume is used. The filled week range travels back in forste and siste, and weeks outside it are
// not added.
constexpr float kUkeenergi = 0.168F;  // GWh per MW over one week
// A remaining volume this small counts as placed, so a rounding rest in the float sums opens no
// further cell.
constexpr float kToleranse = 1.0e-6F;

float pris_i(const Avtaleprisvisning& pris, std::int32_t l, std::int32_t w) {
  const PArray<float, 2>* t = pris.Priser;
  if (t == nullptr || !t->has_storage()) return 0.0F;
  // A cell outside the table is not left out of the sort; it takes part with price 0.
  if (l < t->lower(1) || l > t->upper(1) || w < t->lower(2) || w > t->upper(2)) return 0.0F;
  return (*t)(l, w);
}

}  // namespace

void FordelPeriodeEtterPris(std::span<const std::int32_t> timer, std::int32_t N, const Avtaleprisvisning& pris,
                            std::int32_t S, std::int32_t E, float V, float P, std::span<float> arbeid,
                            std::int32_t& forste, std::int32_t& siste) {
  const auto nLP = static_cast<std::int32_t>(timer.size());
  const std::int32_t W1 = pris.W1;
  const std::int32_t W2 = pris.W2;
  // A period that starts before the price series and also ends after it is not spread: arbeid and
  // forste stay as they are, and only siste may rise.
  if (!(S < W1 && E > W2)) {
    const std::int32_t E1 = std::min(E, kSisteAvtaleuke);
    // B counts the weeks of the whole period, D the weeks to fill. Over a year end, S = 50 and E =
    // 3 give B = 6 but a = 1 and D = 3, so half of the volume is placed.
    std::int32_t B = E - S + 1;
    std::int32_t a = S;
    if (E < S) {
      B = E - S + 53;
      a = 1;
    }
    std::int32_t b = E1;
    std::int32_t D = b - a + 1;
    // Clipping to the weeks of the price series.
    if (a < W1) {
      if (W2 < b) {
        a = W1;
        b = W2;
        D = W2 - W1 + 1;
      } else if (W1 <= b) {
        a = W1;
        D = b - W1 + 1;
      }
    } else if (a <= W2 && W2 < b) {
      b = W2;
      D = W2 - a + 1;
    }
    // The volume follows the clipped weeks: S = 5, E = 14, V = 100 and a series of weeks 1 to 12
    // give B = 10, D = 8 and Vw = 80.
    const float Vw = B != 0 ? static_cast<float>(D) * V / static_cast<float>(B) : 0.0F;
    if (D > 0 && nLP > 0) {
      const std::int32_t celler = D * nLP;
      std::vector<float> nokler(static_cast<std::size_t>(celler), 0.0F);
      std::vector<std::int32_t> indeks(static_cast<std::size_t>(celler), 0);
      if (W1 >= 1 && W2 >= W1) {
        for (std::int32_t w = a; w < a + D; ++w) {
          for (std::int32_t l = 1; l <= nLP; ++l) {
            nokler[static_cast<std::size_t>(nLP * (w - a) + l - 1)] = pris_i(pris, l, w);
          }
        }
      }
      SORT_INDEX_REAL(nokler, indeks, -celler);
      float H = 0.0F;
      for (std::int32_t t : timer) H += static_cast<float>(t);
      float U = 0.0F;
      for (std::int32_t j = 0; j < celler; ++j) {
        // Undoes the key layout; the index is 1-based. With nLP = 3 and a = 5, c = 7 is week 7,
        // load period 2.
        const std::int32_t c = indeks[static_cast<std::size_t>(j)] - 1;
        const std::int32_t w = a + c / nLP;
        const std::int32_t l = c % nLP + 1;
        if (w < 1 || w > N) continue;  // outside the area's weeks: no cell to fill
        // The week's energy at full power, shared by hours: 10 MW and 56 of 168 hours give 0.56
        // GWh.
        const float o = H > 0.0F ? P * kUkeenergi * static_cast<float>(timer[static_cast<std::size_t>(l - 1)]) / H
                                 : 0.0F;
        if (std::fabs(Vw - U) > kToleranse) {
          // The last cell takes only the rest: Vw = 1.0 with cells of 0.56 places 0.56, then 0.44,
          // then nothing.
          arbeid[static_cast<std::size_t>(nLP * (w - 1) + l - 1)] += std::min(o, Vw - U);
          U = std::min(Vw, U + o);
        }
      }
    }
    forste = std::min({forste, a, kSisteAvtaleuke});
  }
  siste = std::max(siste, std::min(N, E));
}

void FordelEtterPris(std::span<const std::int32_t> timer, std::int32_t N, const Avtaleprisvisning& pris,
                     const Avtale& avtale, std::span<float> arbeid, std::int32_t& forste, std::int32_t& siste) {
  // Cleared once per contract, not per period, because overlapping periods add up in the same
  // cells.
  std::fill(arbeid.begin(), arbeid.end(), 0.0F);
  // The range starts inverted so that the min and max updates of the periods can set it.
  forste = N;
  siste = 1;
  const std::int32_t perioder =
      std::min<std::int32_t>(avtale.AntallPerioder, static_cast<std::int32_t>(avtale.Perioder.size()));
  for (std::int32_t p = 0; p < perioder; ++p) {
    const Avtaleperiode& periode = avtale.Perioder[static_cast<std::size_t>(p)];
    FordelPeriodeEtterPris(timer, N, pris, periode.Startuke, periode.Sluttuke, periode.Volum, periode.Effekt, arbeid,
                           forste, siste);
  }
}

int BeregnAvtaleprofiler(std::int32_t N, Prisavsnitt& definisjon, std::int32_t forste_kjoreuke,
                         std::int32_t siste_uke, const Avtaleprisvisning& pris, std::int32_t modelltype,
                         std::string_view pakres, Avtaleprofilomraade& omraade, const Profiloppslag& profiler,
                         const Nettovolumleser& netto) {
  const std::int32_t nLP = std::max(definisjon.NPENM, 0);
  N = std::max(N, 0);
  const auto celler = static_cast<std::size_t>(nLP) * static_cast<std::size_t>(N);
  if (omraade.Profiler == nullptr || omraade.Matrise1.size() < celler || omraade.Matrise2.size() < celler) return 1;
  // One grid serves all contracts and the loop below does not clear it; FordelEtterPris does so
  // itself.
  std::vector<float> arbeid(celler, 0.0F);
  const auto K = static_cast<std::int32_t>(omraade.Avtaler.size());
  PArray<float, 3>& profil = *omraade.Profiler;
  profil.allocate({1, 1, 1}, {nLP, N, K});
  std::fill(profil.begin(), profil.end(), 0.0F);
  std::fill(omraade.Matrise1.begin(), omraade.Matrise1.begin() + static_cast<std::ptrdiff_t>(celler), 0.0F);
  std::fill(omraade.Matrise2.begin(), omraade.Matrise2.begin() + static_cast<std::ptrdiff_t>(celler), 0.0F);
  // Comes after the clearing, so an area without contracts gets zero matrices, not the sums of an
  // earlier call.
  if (K == 0) return 0;

  std::vector<std::int32_t> timer(static_cast<std::size_t>(nLP));
  for (std::int32_t l = 1; l <= nLP; ++l) timer[static_cast<std::size_t>(l - 1)] = definisjon.period_hours(l);
  const std::string filnavn(pakres.substr(0, std::min<std::size_t>(20, pakres.size())));

  for (std::int32_t k = 1; k <= K; ++k) {
    Avtale& avtale = omraade.Avtaler[static_cast<std::size_t>(k - 1)];
    std::int32_t forste = 0;
    std::int32_t siste = 0;
    int status = 0;
    switch (avtale.Type) {
      case 1:
      case 2:
      case 4:
        if (modelltype == 2) {
          status = netto ? netto(forste_kjoreuke, siste_uke, nLP, N, avtale.Type, filnavn, forste, siste, arbeid) : 1;
        } else {
          status = FordelAvtalevolum(definisjon, N, forste_kjoreuke, siste_uke, avtale, profiler, forste, siste,
                                     arbeid);
        }
        break;
      case 5:
        FordelEtterPris(timer, N, pris, avtale, arbeid, forste, siste);
        break;
      case 6:
      case 7:
        status = LesDellaster(avtale, omraade.Navn, nLP, N, arbeid, definisjon);
        forste = 1;
        siste = N;
        break;
      default:
        // The remaining types, type 3 among them, keep a zero layer in profil, and their
        // Avtalematrise is not written.
        continue;
    }
    // Contracts handled before the failing one stay summed in the outputs.
    if (status != 0) return status;
    // Type 4 gets its own profile layer but is kept out of both area matrices.
    const bool i_matrise = avtale.Type != 3 && avtale.Type != 4;
    for (std::int32_t w = std::max(forste, 1); w <= std::min(N, siste); ++w) {
      for (std::int32_t l = 1; l <= nLP; ++l) {
        // Load periods run fastest: nLP = 4, week 3 and load period 2 give element 9.
        const auto c = static_cast<std::size_t>(nLP) * static_cast<std::size_t>(w - 1) + static_cast<std::size_t>(l - 1);
        profil(l, w, k) += arbeid[c];
        if (i_matrise) {
          omraade.Matrise1[c] += arbeid[c];
          if (avtale.Markert) omraade.Matrise2[c] += arbeid[c];
        }
      }
    }
    // Takes the whole grid, including weeks outside forste..siste that were not added above.
    avtale.Avtalematrise.assign(arbeid.begin(), arbeid.end());
  }
  return 0;
}

}  // namespace vardolin
