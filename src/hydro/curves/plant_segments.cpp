// Pump energy factor, plant discharge segments and the plant column builders.
#include "hydro/curves/plant_segments.hpp"

#include <algorithm>
#include <string>

#include "config/message/message.hpp"
#include "util/currency/currency.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/sort/interp.hpp"

namespace vardolin {

namespace {

// Position check for 1-based lists. The 64-bit argument lets a computed row number be tested
// before it is narrowed. It belongs before at1, which does no check of its own.
template <class T>
bool within(std::span<T> list, std::int64_t i) {
  return i >= 1 && i <= static_cast<std::int64_t>(list.size());
}

// Position 1 is element 0. Position 0 or a negative one would wrap to a huge unsigned index, so
// the caller has to know that i is in range.
template <class T>
auto& at1(std::span<T> list, std::int64_t i) {
  return list[static_cast<std::size_t>(i - 1)];
}

// Water level of module m at its volume, on its volume-to-level curve.
float level_of(const Magasinkurve& kurve, float volum) {
  // INTERP_CURVE also wants a variable for the slope; its value is not used here.
  float slope = 0.0f;
  return INTERP_CURVE(kurve.nPkt, kurve.Vol.span(), kurve.Kote.span(), volum, slope);
}

// " ****** ERROR IN FLOWCON ****** " a b on standard output and message 4100.
void flowcon_error(std::int32_t a, std::int32_t b) {
  // Reports only; the caller still has to set the status and the count out.
  console_write_line(list_line(" ****** ERROR IN FLOWCON ****** ", a, b));
  Meldingspost melding;
  melding.code = kMeldingFlowconFeil;
  melding.long_texts[0] = "ERROR IN FLOWCON " + std::to_string(a) + " " + std::to_string(b);
  SkrivMelding(melding);
}

// Message 4110 on a flow beyond the plant capacity.
void capacity_message(const char* name, float rest, const char* text) {
  Meldingspost melding;
  melding.code = kMeldingKapasitet;
  melding.names[0] = name;
  melding.names[1] = "Plant  capacity";
  // The message takes whole numbers, so the fraction is cut off: a rest of 12.7 is reported as 12.
  melding.values[0] = static_cast<std::int32_t>(rest);
  melding.values[1] = 0;
  melding.texts[0] = text;
  SkrivMelding(melding);
}

// Call this before add_entry: Start takes the position the next entry will get (4 when three
// entries exist), and entries added from then on belong to this column until the next one begins.
void begin_column(Kolonneliste& liste, std::int32_t kode, float nedre, std::int32_t type) {
  liste.Start.push_back(liste.elementer() + 1);
  liste.Kode.push_back(kode);
  liste.Nedre.push_back(nedre);
  liste.Type.push_back(type);
}

// Koeff and Verdi must grow together, because elementer() counts entries by Koeff alone.
void add_entry(Kolonneliste& liste, float koeff, float verdi) {
  liste.Koeff.push_back(koeff);
  liste.Verdi.push_back(verdi);
}

// Filler entries (the currency value, 0.1) until the last column holds
// `count` entries.
void fill_to(Kolonneliste& liste, std::int32_t count) {
  while (liste.elementer_i(liste.kolonner()) < count) add_entry(liste, Valutaenhet.value, 0.1f);
}

}  // namespace

void BeregnEnergiekvivalent(std::int32_t forste, std::int32_t siste, float r, float s,
                            const PArray<std::int32_t, 2>& tripler, std::span<const std::int32_t> koeffsett,
                            const PArray<float, 2>& koeffisienter, std::span<const Magasinkurve> kurver,
                            std::span<const float> volum, std::span<float> resultat) {
  // The extents are tested before the pump loop, since the bounds and rows of a table without
  // storage or with fewer than three rows cannot be used.
  const bool have_triples = tripler.has_storage() && tripler.extent(1) >= 3;
  const bool have_sets = koeffisienter.has_storage() && koeffisienter.extent(1) >= 3;
  for (std::int32_t i = forste; i <= siste; ++i) {
    if (!within(resultat, i)) continue;
    float& ut = at1(resultat, i);
    // Written ahead of the checks below, so that a pump skipped by one of them leaves 0 and not
    // the value of an earlier call.
    ut = 0.0f;
    if (!have_triples || !have_sets || !within(koeffsett, i)) continue;
    if (i < tripler.lower(2) || i > tripler.upper(2)) continue;
    // Rows are counted from the table's own lower bound. The first element of the triple, the pump
    // module, is not needed for the factor.
    const std::int32_t u = tripler(tripler.lower(1) + 1, i);
    const std::int32_t d = tripler(tripler.lower(1) + 2, i);
    const std::int32_t k = at1(koeffsett, i);
    if (k < koeffisienter.lower(2) || k > koeffisienter.upper(2)) continue;
    if (!within(kurver, u) || !within(kurver, d) || !within(volum, u) || !within(volum, d)) continue;
    const std::int32_t k0 = koeffisienter.lower(1);
    const float x = koeffisienter(k0, k);
    const float y = koeffisienter(k0 + 1, k);
    const float z = koeffisienter(k0 + 2, k);
    const float nedre = level_of(at1(kurver, d), at1(volum, d));
    const float ovre = level_of(at1(kurver, u), at1(volum, u));
    const float H = ovre - nedre;
    const float D = (H * y + x) * s;
    // With H = 100, x = 1, y = 0.01 and s = 2, D is (1 + 1) * 2 = 4; r = 8 and z = 1 then give 2.
    // The test keeps a zero D out of the division.
    ut = D == 0.0f ? 0.0f : r * z / D;
  }
}

void FLOWCON(std::int32_t a, std::int32_t b, std::int32_t radforskyvning, std::span<const float> maks_vannforing,
             std::span<const float> F1, std::span<const float> F2, std::span<const float> F3,
             std::span<float> bredde, std::span<float> minflyt, std::span<double> hoyreside,
             std::int32_t radsteg, std::int32_t n, std::int32_t& antall_ut, std::span<const std::int32_t> behold,
             std::int32_t& status) {
  // Computed in 64 bits so that a large period times the row step cannot overflow. Period 3 with
  // step 10 and offset 2 gives row 22.
  const std::int64_t rad = static_cast<std::int64_t>(b - 1) * radsteg + radforskyvning;
  // Every position is checked before the first write, so a failure here leaves the lists and the
  // right-hand side as they were.
  if (!within(maks_vannforing, a) || !within(F1, a) || !within(F2, a) || !within(F3, a) ||
      !within(hoyreside, rad) || n < 0 || static_cast<std::size_t>(n) > bredde.size() ||
      static_cast<std::size_t>(n) > minflyt.size()) {
    flowcon_error(a, b);
    antall_ut = n;
    status = 1;
    return;
  }
  // This happens before the flow tests and is not undone when one of them fails. A second call for
  // the same module and period would subtract F3 again.
  at1(hoyreside, rad) -= static_cast<double>(at1(F3, a));

  // With F3 = 10, F2 = 4 and F1 = 5 the required flow is max(6, 5) = 6.
  float R = std::max(std::max(0.0f, at1(F3, a) - at1(F2, a)), at1(F1, a));
  const float Q = at1(maks_vannforing, a);
  if (R > 0.0f) {
    if (R - Q > 1e-5f) {
      flowcon_error(a, b);
      antall_ut = n;
      status = 1;
      return;
    }
    // Widths 3, 4, 5 and R = 5 give minimum flows 3, 2, 0. Once R is used up, the else branch
    // writes 0 to the remaining segments.
    for (std::int32_t j = 1; j <= n; ++j) {
      if (R > at1(bredde, j)) {
        at1(minflyt, j) = at1(bredde, j);
        R -= at1(bredde, j);
      } else {
        at1(minflyt, j) = R;
        R = 0.0f;
      }
    }
    if (R > 0.0f) {
      if (R > 0.1f) {
        console_write_line(" QP > stasjonskapasitet i FLOWCON");
        capacity_message("QP", R, "Routine FLOWCON");
        antall_ut = n;
        status = 1;
        return;
      }
      // A small rest widens the last segment, while its minimum flow stays at the old width.
      if (n >= 1) at1(bredde, n) += R;
    }
  } else {
    // Clears minimum flows the caller's list may hold from before.
    for (std::int32_t j = 1; j <= n; ++j) at1(minflyt, j) = 0.0f;
  }

  // Only the lowest bit of the logical counts, and a module beyond the list is treated as not set.
  const bool keep = within(behold, a) && (at1(behold, a) & 1) != 0;
  float C = Q;
  // With Q = 6 and widths 3, 4, 5, segment 1 leaves C = 3 and segment 2 is cut to 3. The count out
  // is 2, or 3 with widths 3, 3, 0 when keep is set.
  for (std::int32_t i = 1; i <= n; ++i) {
    if (at1(bredde, i) >= C) {
      at1(bredde, i) = C;
      if (keep) {
        for (std::int32_t j = i + 1; j <= n; ++j) at1(bredde, j) = 0.0f;
        antall_ut = n;
      } else {
        antall_ut = i;
      }
      return;
    }
    C -= at1(bredde, i);
  }
  antall_ut = n;
  // Reaching this point means that the segments together are narrower than Q, and C is what they
  // lack.
  if (C < 0.1f) {
    if (C > 0.0f && n >= 1) at1(bredde, n) += C;
    return;
  }
  capacity_message("QMAXINT", C, "Max. discharge > plant capacity in FLOWCON");
  console_write_line(" Maks. vannf|ring > stasjonskapasitet i FLOWCON");
  status = 1;
}

void PLANT(const PQKurve& kurve, float p, std::span<float> helning, std::span<float> bredde, float q, float r,
           std::int32_t& status) {
  const std::int32_t n = std::max(kurve.nPkt, 0);
  auto fail = [&](std::int32_t i) {
    console_write_line(list_line(" ***** ERROR IN PLANT ****", i));
    Meldingspost melding;
    melding.code = kMeldingPlantFeil;
    melding.long_texts[0] = " ERROR IN PLANT " + std::to_string(i);
    SkrivMelding(melding);
    status = 1;
  };
  // The width list needs one element even for a curve without points when p > 0, because p is
  // added to bredde(1) at the end.
  if (kurve.MW.size() < n || kurve.M3s.size() < n || static_cast<std::int64_t>(helning.size()) < n ||
      static_cast<std::int64_t>(bredde.size()) < std::max(n, p > 0.0f ? 1 : 0)) {
    // Number 0 stands for lists that are too short; points are numbered from 1.
    fail(0);
    return;
  }
  float q0 = 0.0f;
  float p0 = 0.0f;
  for (std::int32_t i = 1; i <= n; ++i) {
    const float w = (kurve.M3s(i) - q0) * q;
    const float step = (kurve.MW(i) - p0) * r;
    // Written as a negation so that a NaN width fails too. Segments before this one are already
    // stored, and p has not been added.
    if (!(w > 0.0f)) {
      fail(i);
      return;
    }
    // With q = r = 1, discharges 10, 25 and productions 20, 41 give widths 10, 15 and slopes 2,
    // 1.4.
    at1(bredde, i) = w;
    at1(helning, i) = step / w;
    q0 = kurve.M3s(i);
    p0 = kurve.MW(i);
  }
  // Added after the loop, so the slope of segment 1 is based on its width without p.
  if (p > 0.0f) at1(bredde, 1) += p;
}

// A column ends where the next begins, and the last one ends at the final entry. Starts 1, 3 with
// five entries give 2 and 3. An empty list gives 0 for its last column, so fill_to must not be
// called before a column has begun.
std::int32_t Kolonneliste::elementer_i(std::int32_t j) const {
  if (j < 1 || j > kolonner()) return 0;
  const std::int32_t next = j < kolonner() ? Start[static_cast<std::size_t>(j)] : elementer() + 1;
  return next - Start[static_cast<std::size_t>(j - 1)];
}

void LagFlytsegmentkolonne(Kolonneliste& liste, std::int32_t kode, float g, float koeff, const Faktortrinn* trinn,
                           float faktor) {
  if (!(g > 0.0f)) return;
  begin_column(liste, kode, 0.0f, 3);
  // Both branches add exactly two entries, so the column length does not depend on the factor
  // step.
  if (trinn != nullptr) {
    add_entry(liste, koeff, LenketFaktor(g, trinn) * faktor);
    add_entry(liste, Valutaenhet.value, g);
  } else {
    add_entry(liste, koeff, g);
    add_entry(liste, Valutaenhet.value, 0.1f);
  }
}

void LagMinMaksKolonne(Kolonneliste& liste, std::int32_t kode, float g, float l, float k1, float k2,
                       bool tom_kolonne) {
  // Keeps a positive gap below l without pushing g to 0 or less: l = 20 gives 19.9, l = 5 gives
  // 4.95 and l = 0.05 gives 0.0495. The 0.99 term takes over below l = 10.
  if (g > 0.0f && l > 0.0f && g >= l) g = std::max(l - 0.1f, 0.99f * l);
  if (!(l > 0.0f)) {
    if (g > 0.0f) {
      l = g + 0.1f;
    } else if (tom_kolonne) {
      l = 0.0f;
    } else {
      return;
    }
  }
  begin_column(liste, kode, 0.0f, 2);
  if (g > 0.0f) {
    add_entry(liste, -k1, g);
    add_entry(liste, k2, l - g);
  } else {
    add_entry(liste, k2, l);
  }
  fill_to(liste, 2);
}

void LagStasjonskolonne(Kolonneliste& liste, std::int32_t kode, std::int32_t antall, std::int32_t art, float g1,
                        float g2, float g3, float k1, float k2, float k3) {
  // The part up to g1 is either an entry of its own or the lower bound, never both. For limits 2,
  // 5, 9 and art 0, antall = 1 gives widths 2, 3, 4 with bound 0; antall = 0 gives 5, 4 with bound
  // 2.
  begin_column(liste, kode, antall >= 1 ? 0.0f : g1, 1);
  if (antall >= 1) {
    add_entry(liste, -k1, g1);
    add_entry(liste, k2, g2 - g1);
  } else {
    add_entry(liste, k2, g2);
  }
  if (art < 2 && g2 < g3) add_entry(liste, k3, g3 - g2);
  // A filler is added just when art is 1, the k3 entry was left out and antall is not 1; in the
  // other cases the entries above already reach the count.
  fill_to(liste, (art == 1 ? 2 : 1) + (antall >= 2 ? 1 : 0));
}

void LagToSegmentkolonner(Kolonneliste& liste, std::span<const std::int32_t> moduler, std::span<const float> ovre,
                          std::span<const float> nedre, std::span<const float> verdi, float f1, float f2) {
  for (const std::int32_t m : moduler) {
    if (!within(ovre, m) || !within(nedre, m) || !within(verdi, m)) continue;
    float w1 = at1(ovre, m) - at1(nedre, m);
    // The floor keeps both widths positive when the limits coincide or nedre is 0: limits 8 and 8
    // give 0.1 and 8.
    if (w1 <= 0.1f) w1 = 0.1f;
    float w2 = at1(nedre, m);
    if (w2 <= 0.1f) w2 = 0.1f;
    const float c = at1(verdi, m) * f1 * f2;
    begin_column(liste, 100, 0.0f, 0);
    add_entry(liste, -c, w1);
    begin_column(liste, 101, 0.0f, 0);
    add_entry(liste, c, w2);
  }
}

void LagKoblingsrader(Kolonneliste& liste, std::span<const std::int32_t> aktiv, std::span<const std::int32_t> ovre,
                      std::span<const std::int32_t> nedre, std::span<const float> verdi1,
                      std::span<const float> verdi2, float faktor, float terskel) {
  // The shortest list sets the number of plants, so the unchecked indexing below stays in range.
  const std::size_t plants = std::min({aktiv.size(), ovre.size(), nedre.size(), verdi1.size(), verdi2.size()});
  for (std::size_t i = 0; i < plants; ++i) {
    if ((aktiv[i] & 1) == 0) continue;
    float cost = faktor * verdi2[i];
    // With terskel 5, verdi1 3 and a cost of 2, the entry costs 2000 and the lower bound is 5.
    if (terskel > verdi1[i]) cost *= 1000.0f;
    begin_column(liste, ovre[i], std::max(terskel, verdi1[i]), 5);
    add_entry(liste, cost, static_cast<float>(nedre[i]));
  }
}

void LagSegmentkolonne(Kolonneliste& liste, std::int32_t kode, std::int32_t k, std::span<const float> minimum,
                       std::span<const float> maksimum, std::span<const float> verdi, float C, float E, float D) {
  // The column is begun before any segment is looked at, so it exists even for k = 0, where it
  // holds one filler entry.
  begin_column(liste, kode, 0.0f, 4);
  for (std::int32_t j = 1; j <= k; ++j) {
    // A list that is too short ends the segments here; the filler below still brings the column up
    // to k + 1 entries.
    if (!within(minimum, j) || !within(maksimum, j) || !within(verdi, j)) break;
    const float base = at1(verdi, j) * C * E;
    const float mn = at1(minimum, j);
    const float mx = at1(maksimum, j);
    // The minimum part gets the extra D, which makes its coefficient more negative when D is
    // positive. With base 3, D 100 and limits 2 and 5, the entries are (-103, 2) and (-3, 3).
    if (mn > 0.001f) {
      add_entry(liste, -(base + D), mn);
      if (mx - mn > 0.001f) add_entry(liste, -base, mx - mn);
    } else {
      add_entry(liste, -base, mx);
    }
  }
  // Split segments add two entries each, so the column may already hold more than k + 1, and then
  // nothing is added.
  fill_to(liste, k + 1);
}

void LagParvisKolonner(Kolonneliste& liste, std::span<std::int32_t> radkoder, std::span<const std::int32_t> gruppe,
                       std::span<const float> verdi, float faktor) {
  const std::size_t elements = std::min(gruppe.size(), verdi.size());
  // Going by item first keeps the columns of one item together, whatever the order of the
  // elements. Group numbers outside the items match nothing.
  for (std::size_t j = 1; j <= radkoder.size(); ++j) {
    for (std::size_t e = 0; e < elements; ++e) {
      if (gruppe[e] != static_cast<std::int32_t>(j)) continue;
      for (int c = 0; c < 2; ++c) {
        begin_column(liste, static_cast<std::int32_t>(j), 0.0f, 8);
        add_entry(liste, verdi[e] * faktor, 0.001f);
      }
    }
    radkoder[j - 1] = -200;
  }
}

void VelgIndekslister(const Indekstabeller& tabeller, std::int32_t steg, std::int32_t siste_steg, std::int32_t n,
                      std::span<const std::int32_t> gitt1, std::span<const std::int32_t> gitt2, std::int32_t gitt_tall,
                      std::span<std::int32_t> ut1, std::span<std::int32_t> ut2, std::int32_t& ut_tall) {
  const std::int32_t modus = tabeller.Modus;
  // In other modes ut_tall keeps its value as well.
  if (modus != 1 && modus != 2) return;
  std::span<const std::int32_t> fra1 = gitt1;
  std::span<const std::int32_t> fra2 = gitt2;
  std::int32_t tall = gitt_tall;
  // -1 selects the caller's lists. In mode 2 with siste_steg 5, steps 1 to 4 use them and step 5
  // uses the second stored column.
  const int kolonne = (modus == 1 && steg == 1) ? 0 : (modus == 2 && steg == siste_steg) ? 1 : -1;
  if (kolonne >= 0) {
    fra1 = tabeller.Liste1[static_cast<std::size_t>(kolonne)];
    fra2 = tabeller.Liste2[static_cast<std::size_t>(kolonne)];
    tall = tabeller.Tall[static_cast<std::size_t>(kolonne)];
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    if (within(fra1, i) && within(ut1, i)) at1(ut1, i) = at1(fra1, i);
    if (within(fra2, i) && within(ut2, i)) at1(ut2, i) = at1(fra2, i);
  }
  // Set even when n is 0 or the lists were too short to copy from.
  ut_tall = tall;
}

}  // namespace vardolin
