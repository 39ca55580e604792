// Price and quantity tables over the intervals of the price-dependent
// market. One walk spreads every kind of weekly step series over the
// intervals; the price, fuel-price and quantity routines give it what each
// column receives.
#include "market/pricedep/interval_tables.hpp"

#include "config/message/message.hpp"
#include "market/fuel/fuel_price.hpp"
#include "market/pricedep/intervals.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace vardolin {

namespace {

constexpr float kMinste = 1e-7F;
constexpr float kMinsteMiddel = 0.00001F;

// How a category turns a step value into a cell's quantity.
enum class Mengderegel {
  Effekt,      // power steps shaped by the profile (per mille of the hours, or MW with the second switch)
  Fast,        // fixed capacities: flood power and rationing
  Andel,       // a per-cent share of the interval table
  Ukeprofil,   // energy shaped by the normalised weekly profile
  Ukemonster,  // weekly pattern of a flexible contract
  Ingen,       // no quantity
};

// Quantity rules of the 17 entries of the category table, in entry order.
constexpr std::array<Mengderegel, 17> kMengderegler{
    Mengderegel::Effekt,     Mengderegel::Effekt,    Mengderegel::Effekt,    Mengderegel::Andel,
    Mengderegel::Ukemonster, Mengderegel::Effekt,    Mengderegel::Effekt,    Mengderegel::Ukeprofil,
    Mengderegel::Ukeprofil,  Mengderegel::Ingen,     Mengderegel::Ingen,     Mengderegel::Ingen,
    Mengderegel::Ingen,      Mengderegel::Andel,     Mengderegel::Fast,      Mengderegel::Andel,
    Mengderegel::Fast,
};

Mengderegel mengderegel(const Kategoritabell& kategorier, std::int32_t katnr) {
  const int entry = kategori_entry(kategorier, katnr);
  return entry == 0 ? Mengderegel::Ingen : kMengderegler[static_cast<std::size_t>(entry - 1)];
}

// The two reports of a step whose end week is not an interval end.
void report_step(bool mengde, std::int32_t katnr, std::int32_t E) {
  console_write_line("");
  console_write_line("");
  console_write_line(" Feil ved lesing av preferansefunksjonen");
  console_write_line("");
  if (mengde) {
    console_write_line(" Gitt mengde for type nr:" + format_i(katnr, 3) + "og lest sluttuke nr" + format_i(E, 4));
    console_write_line(" finnes ikke i INTNR");
  } else {
    console_write_line(" Gitt pris for trinn nr:" + format_i(katnr, 3) + " og lest sluttuke nr" + format_i(E, 4));
    console_write_line(" er angitt feil.");
  }
  console_write_line("");
  console_write_line("");
  Meldingspost r;
  r.code = 4100;
  r.long_texts[0] = "Error when reading price-dependent market. Price for type:";
  r.long_texts[1] = list_line(katnr, " and intial week:", E, " not found in INTNR").substr(1);
  SkrivMelding(r);
}

// The report of tables that do not fit the intervals, or of a step series
// whose lists hold fewer steps than its count: the lines on standard output
// and message 4100 naming what does not fit.
void report_misfit(std::int32_t katnr, const std::string& hva) {
  console_write_line("");
  console_write_line(" Feil ved lesing av preferansefunksjonen");
  console_write_line(" Type nr:" + format_i(katnr, 3) + ": " + hva);
  console_write_line("");
  Meldingspost r;
  r.code = 4100;
  r.long_texts[0] = "Error when reading price-dependent market. Type: " + std::to_string(katnr);
  r.long_texts[1] = hva;
  SkrivMelding(r);
}

std::string intervals_text(std::int32_t NPRE, std::int32_t nAvsnitt) {
  return std::to_string(nAvsnitt) + " load periods x " + std::to_string(NPRE) + " intervals";
}

bool intnr_fits(const PArray<std::int32_t, 1>& INTNR, std::int32_t NPRE) {
  return NPRE >= 1 && INTNR.has_storage() && INTNR.lower(1) == 1 && INTNR.upper(1) >= NPRE;
}

// The walk over the intervals shared by every step series. Step s (0-based)
// with end week E covers the columns from the cursor up to the one whose
// INTNR is E: `before(s, cursor)` is called first, `column(s, j)` for each
// column reached, `done(s, cursor, last)` when the step ends exactly. Returns
// false with `feil_uke` = E when a step's end week is beyond INTNR(NPRE) or
// falls short of the INTNR week of a column reached.
template <class Before, class Column, class Done>
bool spread_steps(std::int32_t NPRE, const PArray<std::int32_t, 1>& INTNR, std::span<const std::int32_t> ends,
                  std::int32_t n, Before before, Column column, Done done, std::int32_t& feil_uke) {
  std::int32_t cursor = 1;
  const std::int32_t last_week = INTNR(NPRE);
  for (std::int32_t s = 0; s < n; ++s) {
    const std::int32_t E = ends[static_cast<std::size_t>(s)];
    if (E > last_week) {
      feil_uke = E;
      return false;
    }
    before(s, cursor);
    std::int32_t end_column = NPRE;
    for (std::int32_t j = cursor; j <= NPRE; ++j) {
      if (E < INTNR(j)) {
        feil_uke = E;
        return false;
      }
      column(s, j);
      if (E == INTNR(j)) {
        end_column = j;
        break;
      }
    }
    done(s, cursor, end_column);
    if (end_column < NPRE) cursor = end_column + 1;
  }
  return true;
}

// The series' step count; -1 after the misfit report when its lists hold
// fewer steps than the count.
std::int32_t step_count(std::int32_t katnr, const Trinnserie& serie) {
  const std::int32_t n = std::max(serie.Antall, 0);
  if (serie.Sluttuker.size() >= static_cast<std::size_t>(n) && serie.Verdier.size() >= static_cast<std::size_t>(n))
    return n;
  report_misfit(katnr, "the step series holds " + std::to_string(std::min(serie.Sluttuker.size(), serie.Verdier.size())) +
                           " of its " + std::to_string(n) + " steps");
  return -1;
}

// Price steps (end weeks and values) spread into the price table.
void spread_prices(std::int32_t KATNR, std::int32_t NPRE, std::int32_t nAvsnitt, std::span<const std::int32_t> ends,
                   std::span<const float> values, std::int32_t n, const PArray<std::int32_t, 1>& INTNR,
                   Intervalltabell<float> pris, std::int32_t& feil) {
  if (n < 1) return;
  if (!intnr_fits(INTNR, NPRE) || !pris.rommer(nAvsnitt, NPRE)) {
    report_misfit(KATNR, "the interval list or the price table does not hold " + intervals_text(NPRE, nAvsnitt));
    feil = 1;
    return;
  }
  std::int32_t E = 0;
  const bool ok = spread_steps(
      NPRE, INTNR, ends, n, [](std::int32_t, std::int32_t) {},
      [&](std::int32_t s, std::int32_t j) {
        for (std::int32_t k = 1; k <= nAvsnitt; ++k) pris(k, j) = values[static_cast<std::size_t>(s)];
      },
      [](std::int32_t, std::int32_t, std::int32_t) {}, E);
  if (!ok) {
    report_step(false, KATNR, E);
    feil = 1;
  }
}

// The quantity of step value v in one cell.
float cell_quantity(Mengderegel regel, bool H, float F, float M, float h, float v, float hrs, float R, float Pkj,
                    float Nkj) {
  float q = 0.0F;
  switch (regel) {
    case Mengderegel::Effekt:
      q = H ? F * v * hrs / 1000.0F : F / M * h * v * hrs / R;
      break;
    case Mengderegel::Fast:
      q = F / M * h * v * hrs / R;
      break;
    case Mengderegel::Andel:
      q = (M < kMinsteMiddel) ? 0.0F : Pkj * v / 100.0F * F;
      break;
    case Mengderegel::Ukeprofil:
      q = (M < kMinsteMiddel) ? 0.0F : F / M * (hrs / R) * (Nkj * v / 100.0F);
      break;
    case Mengderegel::Ukemonster:
      q = (M < kMinsteMiddel) ? 0.0F : F / M * h * v * (hrs / R);
      break;
    case Mengderegel::Ingen:
      break;
  }
  if (std::fabs(q) < kMinste) q = (v >= 0.0F) ? kMinste : -kMinste;
  return q;
}

// The quantities of column j for step value v into `ut` (column j).
void quantity_column(Mengderegel regel, bool H, std::int32_t nAvsnitt, std::int32_t j,
                     std::span<const std::int32_t> timer, float R, Intervalltabell<const float> T, std::int32_t nDel,
                     std::span<const std::int32_t> etiketter, Intervalltabell<const float> F, std::span<const float> M,
                     float v, float h, Intervalltabell<float> ut) {
  const std::int32_t p = ProfilDel(nDel, etiketter.first(static_cast<std::size_t>(nDel)), j);
  const float Mp = M[static_cast<std::size_t>(p - 1)];
  const bool needs_table = regel == Mengderegel::Andel || regel == Mengderegel::Ukeprofil;
  for (std::int32_t k = 1; k <= nAvsnitt; ++k) {
    const float t = needs_table ? T(k, j) : 0.0F;
    ut(k, j) = cell_quantity(regel, H, F(k, p), Mp, h, v, static_cast<float>(timer[static_cast<std::size_t>(k - 1)]), R,
                             t, t);
  }
}

// Part means M(m) and the hours T of the last part's positive load periods.
void part_means(std::int32_t nAvsnitt, std::int32_t nDel, std::span<const std::int32_t> timer,
                Intervalltabell<const float> F, float R, std::vector<float>& M, float& T) {
  M.assign(static_cast<std::size_t>(nDel), 0.0F);
  for (std::int32_t m = 1; m <= nDel; ++m) {
    float sum = 0.0F;
    for (std::int32_t k = 1; k <= nAvsnitt; ++k)
      if (F(k, m) > 0.0F) sum += F(k, m) * static_cast<float>(timer[static_cast<std::size_t>(k - 1)]);
    float mean = sum / R;
    if (mean == 0.0F) mean = 1.0F;
    M[static_cast<std::size_t>(m - 1)] = mean;
  }
  T = 0.0F;
  for (std::int32_t k = 1; k <= nAvsnitt; ++k)
    if (F(k, nDel) > 0.0F) T += static_cast<float>(timer[static_cast<std::size_t>(k - 1)]);
}

bool profile_fits(std::int32_t nAvsnitt, std::int32_t nDel, std::span<const std::int32_t> timer, float R,
                  std::span<const std::int32_t> etiketter, Intervalltabell<const float> F) {
  return nDel >= 1 && R > 0.0F && timer.size() >= static_cast<std::size_t>(std::max(nAvsnitt, 0)) &&
         etiketter.size() >= static_cast<std::size_t>(nDel) && F.rommer(nAvsnitt, nDel);
}

}  // namespace

void FordelTrinnpris(std::int32_t KATNR, std::int32_t NPRE, std::int32_t /*NUKE*/, std::int32_t nAvsnitt,
                     const Trinnserie& serie, const PArray<std::int32_t, 1>& INTNR, Intervalltabell<float> pris,
                     std::int32_t& feil) {
  feil = 0;
  const std::int32_t n = step_count(KATNR, serie);
  if (n < 0) {
    feil = 1;
    return;
  }
  spread_prices(KATNR, NPRE, nAvsnitt, serie.Sluttuker, serie.Verdier, n, INTNR, pris, feil);
}

void FordelBrenselpris(std::int32_t KATNR, std::int32_t NPRE, std::int32_t NUKE, std::int32_t nAvsnitt,
                       const Brenselarkiv& arkiv, std::string_view brenselnavn, float virkningsgrad,
                       float tilleggskostnad, const PArray<std::int32_t, 1>& INTNR, Intervalltabell<float> pris,
                       float& utslipp, std::int32_t& feil) {
  feil = 0;
  const auto plass = static_cast<std::size_t>(std::max(NUKE, 0));
  std::vector<std::int32_t> E(plass, 0);
  std::vector<float> B(plass, 0.0F);
  std::vector<float> C(plass, 0.0F);
  std::int32_t n = 0;
  float K = 0.0F;
  if (BrenselprisSerie(NUKE, arkiv, brenselnavn, n, E, B, C, K) != 0) {
    feil = 1;
    return;
  }
  if (virkningsgrad <= 0.0F) {
    console_write_line("");
    console_write_line(" Feil ved bruk av brenselpris for brensel " + std::string(trimmed(brenselnavn)) + ":");
    console_write_line(" virkningsgraden" + format_f(virkningsgrad, 8, 2) + " m} v]re st/rre enn 0.");
    console_write_line("");
    feil = 1;
    return;
  }
  utslipp = K * 100.0F / virkningsgrad;
  if (n < 1) return;
  for (std::int32_t i = 0; i < n; ++i) {
    if (E[static_cast<std::size_t>(i)] >= NUKE) {
      E[static_cast<std::size_t>(i)] = NUKE;
      n = i + 1;
      break;
    }
  }
  for (std::int32_t i = 0; i < n; ++i) {
    float& b = B[static_cast<std::size_t>(i)];
    b = b * 100.0F / virkningsgrad + tilleggskostnad;
  }
  spread_prices(KATNR, NPRE, nAvsnitt, E, B, n, INTNR, pris, feil);
}

void FordelTrinnmengde(const Mengdeinndata& inn, std::int32_t NPRE, std::int32_t /*NUKE*/, std::int32_t nAvsnitt,
                       float& c, const Trinnserie& serie, const PArray<std::int32_t, 1>& INTNR,
                       const Kategoritabell& kategorier, Intervalltabell<float> Q, Intervalltabell<std::int32_t> eier,
                       std::int32_t& feil) {
  feil = 0;
  const Mengderegel regel = mengderegel(kategorier, inn.KATNR);
  const bool needs_table = regel == Mengderegel::Andel || regel == Mengderegel::Ukeprofil;
  if (!profile_fits(nAvsnitt, inn.nDel, inn.timer, inn.R, inn.etiketter, inn.F)) {
    report_misfit(inn.KATNR, "the profile (" + std::to_string(inn.nDel) + " parts, " + std::to_string(inn.timer.size()) +
                                 " load-period hours, week hours " + list_real(inn.R) + ") does not fit " +
                                 std::to_string(nAvsnitt) + " load periods");
    feil = 1;
    return;
  }
  std::vector<float> M;
  float T = 0.0F;
  part_means(nAvsnitt, inn.nDel, inn.timer, inn.F, inn.R, M, T);

  float h = 1.0F;
  const int entry = kategori_entry(kategorier, inn.KATNR);
  if (entry == 3) {
    if (!inn.S) {
      h = 0.001F * T * inn.a / 100.0F;
    } else if (c >= 0.999F) {
      c = 0.0F;
      h = 0.0F;
    } else {
      h = 0.001F * T;
    }
  } else if (entry == 1 || entry == 2 || entry == 6 || entry == 7 || entry == 15 || entry == 17) {
    h = 0.001F * T;
  }

  const std::int32_t n = step_count(inn.KATNR, serie);
  if (n < 0) {
    feil = 1;
    return;
  }
  if (n < 1) return;
  if (!intnr_fits(INTNR, NPRE) || !Q.rommer(nAvsnitt, NPRE) || !eier.rommer(nAvsnitt, NPRE) ||
      (needs_table && !inn.P.rommer(nAvsnitt, NPRE))) {
    report_misfit(inn.KATNR, "the interval list or the quantity, owner or interval table does not hold " +
                                 intervals_text(NPRE, nAvsnitt));
    feil = 1;
    return;
  }
  const auto cells = static_cast<std::size_t>(nAvsnitt) * static_cast<std::size_t>(NPRE);
  std::vector<float> arbeid(cells, 0.0F);
  const Intervalltabell<float> W{arbeid.data(), 1, nAvsnitt, nAvsnitt, NPRE};
  std::vector<float> normert;
  Intervalltabell<float> N{};
  if (regel == Mengderegel::Ukeprofil) {
    normert.assign(cells, 0.0F);
    N = {normert.data(), 1, nAvsnitt, nAvsnitt, NPRE};
  }
  const Intervalltabell<const float> T_tab =
      regel == Mengderegel::Ukeprofil ? Intervalltabell<const float>{N.start, 1, nAvsnitt, nAvsnitt, NPRE} : inn.P;

  std::int32_t E = 0;
  const bool ok = spread_steps(
      NPRE, INTNR, serie.Sluttuker, n,
      [&](std::int32_t s, std::int32_t cursor) {
        if (regel != Mengderegel::Ukeprofil) return;
        const std::int32_t first_week = s == 0 ? 1 : serie.Sluttuker[static_cast<std::size_t>(s - 1)] + 1;
        NormerTrinnandel(nAvsnitt, NPRE, first_week, serie.Sluttuker[static_cast<std::size_t>(s)], cursor, INTNR,
                         inn.P, N);
      },
      [&](std::int32_t s, std::int32_t j) {
        quantity_column(regel, inn.H, nAvsnitt, j, inn.timer, inn.R, T_tab, inn.nDel, inn.etiketter, inn.F, M,
                        serie.Verdier[static_cast<std::size_t>(s)], h, W);
      },
      [&](std::int32_t, std::int32_t first, std::int32_t last) {
        for (std::int32_t j = first; j <= last; ++j)
          for (std::int32_t k = 1; k <= nAvsnitt; ++k) {
            Q(k, j) = W(k, j);
            eier(k, j) = inn.X;
          }
      },
      E);
  if (!ok) {
    report_step(true, inn.KATNR, E);
    feil = 1;
  }
}

void FordelMengdeForTrinn(std::int32_t NPRE, std::int32_t nAvsnitt, std::int32_t KATNR, std::int32_t nummer,
                          const PArray<std::int32_t, 1>& INTNR, const Kategoritabell& kategorier,
                          std::int32_t forste_kolonne, std::int32_t E, std::span<const std::int32_t> timer, float R,
                          Intervalltabell<const float> T, std::int32_t nDel, std::span<const std::int32_t> etiketter,
                          Intervalltabell<const float> F, std::span<const float> M, float v, float h, bool H,
                          std::int32_t& kolonne, Intervalltabell<float> Q, std::int32_t& feil) {
  feil = 0;
  const Mengderegel regel = mengderegel(kategorier, KATNR);
  const bool needs_table = regel == Mengderegel::Andel || regel == Mengderegel::Ukeprofil;
  if (!intnr_fits(INTNR, NPRE) || !profile_fits(nAvsnitt, nDel, timer, R, etiketter, F) ||
      M.size() < static_cast<std::size_t>(nDel) || !Q.rommer(nAvsnitt, NPRE) ||
      (needs_table && !T.rommer(nAvsnitt, NPRE)) || forste_kolonne < 1) {
    feil = -1;
    return;
  }
  if (E > INTNR(NPRE)) {
    report_step(true, nummer, E);
    feil = -1;
    return;
  }
  for (std::int32_t j = forste_kolonne; j <= NPRE; ++j) {
    if (E < INTNR(j)) {
      report_step(true, nummer, E);
      feil = -1;
      return;
    }
    quantity_column(regel, H, nAvsnitt, j, timer, R, T, nDel, etiketter, F, M, v, h, Q);
    kolonne = j;
    if (E == INTNR(j)) return;
  }
}

void NormerTrinnandel(std::int32_t nAvsnitt, std::int32_t NPRE, std::int32_t forste_uke, std::int32_t sluttuke,
                      std::int32_t forste_kolonne, const PArray<std::int32_t, 1>& INTNR,
                      Intervalltabell<const float> P, Intervalltabell<float> N) {
  float L = 0.0F;
  std::int32_t first = 0;
  std::int32_t last = 0;
  for (std::int32_t i = forste_kolonne; i <= NPRE; ++i) {
    const std::int32_t w = INTNR(i);
    if (w < forste_uke) continue;
    if (w > sluttuke) break;
    const std::int32_t uker = first == 0 ? w - forste_uke + 1 : w - INTNR(last);
    L += P(1, i) * static_cast<float>(uker);
    if (first == 0) first = i;
    last = i;
    if (w == sluttuke) break;
  }
  if (L > 0.0F) {
    for (std::int32_t i = first; i <= last; ++i)
      for (std::int32_t k = 1; k <= nAvsnitt; ++k) N(k, i) = 100.0F * P(k, i) / L;
  } else {
    for (std::int32_t i = forste_kolonne; i <= last; ++i)
      for (std::int32_t k = 1; k <= nAvsnitt; ++k) N(k, i) = 0.0F;
  }
}

int UkerTilIntervaller(std::int32_t NPRE, std::int32_t /*NUKE*/, std::int32_t nAvsnitt,
                       const PArray<std::int32_t, 1>& INTNR, Intervalltabell<const float> W, Intervalltabell<float> ut) {
  if (NPRE < 1) return 0;
  if (!intnr_fits(INTNR, NPRE) || !ut.rommer(nAvsnitt, NPRE)) return 1;
  std::int32_t previous = 0;
  for (std::int32_t j = 1; j <= NPRE; ++j) {
    if (INTNR(j) <= previous || !W.rommer(nAvsnitt, INTNR(j))) return 1;
    previous = INTNR(j);
  }
  previous = 0;
  for (std::int32_t j = 1; j <= NPRE; ++j) {
    const std::int32_t last = INTNR(j);
    const auto uker = static_cast<float>(last - previous);
    for (std::int32_t k = 1; k <= nAvsnitt; ++k) {
      float sum = 0.0F;
      for (std::int32_t w = previous + 1; w <= last; ++w) sum += W(k, w);
      ut(k, j) = sum / uker;
    }
    previous = last;
  }
  return 0;
}

namespace {

// Mean of a series over weeks lo..hi, 0 when they are not all within it.
float window_mean(const Ukeprisvisning& s, std::int32_t lo, std::int32_t hi) {
  if (lo < s.forste || hi > s.siste || hi < lo) return 0.0F;
  if (static_cast<std::size_t>(hi - s.forste) >= s.verdier.size()) return 0.0F;
  float sum = 0.0F;
  for (std::int32_t w = lo; w <= hi; ++w) sum += s.verdier[static_cast<std::size_t>(w - s.forste)];
  return sum / static_cast<float>(hi - lo + 1);
}

}  // namespace

void PrisFraPrisrekker(std::int32_t NPRE, std::int32_t nAvsnitt, float f, float g, float u, std::int32_t& indeksA,
                       std::int32_t indeksB, std::span<const Ukeprisvisning> serier,
                       const PArray<std::int32_t, 1>& INTNR, Intervalltabell<float> pris, std::int32_t& feil) {
  feil = 0;
  indeksA = std::max(indeksA, 1);
  if (NPRE < 1 || !intnr_fits(INTNR, NPRE) || !pris.rommer(nAvsnitt, NPRE)) return;
  const std::int32_t a = indeksA;
  const auto antall = static_cast<std::int32_t>(serier.size());
  for (std::int32_t i = 1; i <= NPRE; ++i) {
    const std::int32_t lo = i == 1 ? 1 : INTNR(i - 1);
    const std::int32_t hi = INTNR(i);
    const float A = a <= antall ? window_mean(serier[static_cast<std::size_t>(a - 1)], lo, hi) : 0.0F;
    const float B =
        (indeksB > 0 && indeksB <= antall) ? window_mean(serier[static_cast<std::size_t>(indeksB - 1)], lo, hi) : 0.0F;
    const float verdi = f * A + u + g * B;
    for (std::int32_t k = 1; k <= nAvsnitt; ++k) pris(k, i) = verdi;
  }
}

int ProfilTilIntervaller(std::int32_t NPRE, std::int32_t NUKE, std::int32_t nAvsnitt,
                         const PArray<std::int32_t, 1>& INTNR, std::string_view profilnavn,
                         const Profilfinner& lastarkiv, Intervalltabell<float> ut) {
  const std::int32_t years = NUKE / 52;
  const std::int32_t weeks = std::max(NUKE, 0);
  const std::int32_t rows = std::max(nAvsnitt, 0);
  std::vector<float> uketabell(static_cast<std::size_t>(rows) * static_cast<std::size_t>(weeks), 0.0F);
  const Intervalltabell<float> W{uketabell.data(), 1, rows, rows, weeks};
  if (!trimmed(profilnavn).empty()) {
    std::int32_t kolonner = 52;
    std::int32_t deler = years;
    PArray<float, 2> verdier;
    PArray<std::int32_t, 1> etiketter;
    const int status = lastarkiv ? lastarkiv(profilnavn, kolonner, deler, verdier, etiketter) : 1;
    if (status != 0) return status;
    if (kolonner != 52 || deler != years || !verdier.has_storage() || verdier.extent(1) < 52 ||
        verdier.extent(2) < years)
      return 0;
    for (std::int32_t y = 1; y <= years; ++y) {
      float sum = 0.0F;
      for (std::int32_t w = 1; w <= 52; ++w) sum += verdier(w, y);
      for (std::int32_t w = 1; w <= 52; ++w) {
        const float v = sum != 0.0F ? verdier(w, y) * 100.0F / sum : 0.0F;
        for (std::int32_t k = 1; k <= rows; ++k) W(k, (y - 1) * 52 + w) = v;
      }
    }
  }
  const Intervalltabell<const float> Wc{uketabell.data(), 1, rows, rows, weeks};
  return UkerTilIntervaller(NPRE, NUKE, nAvsnitt, INTNR, Wc, ut);
}

}  // namespace vardolin
