// The convergence measure of the iteration loops.
#include "sddp/loop/convergence.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "util/format/format.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/screen/console_sink.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

// Compares two sets of reservoir trajectories and turns the result into four fractions and the
// lines that print them. BeregnKonvergensmaal first has manglende_konvergensdata check the bounds,
// then forms all four maxima in one sweep over the weeks. Two maxima are updated for each
// trajectory; the other two need the week's signed sums and follow once its scenarios are done.
// Konvergensmaal runs this on the calling process, while printing is left to the master. Index k
// ties a name here to maal[k] and sted[k], so the order of the names must match the order of the
// measures.
const std::array<const char*, 4> kKonvergensnavn = {"Maks. vektet magendr", "Maks. endr_mid_enkel", "Maks. endr_summag",
                                                   "Maks. endr_mid_summa"};

namespace {

// What the arrays and lists lack for the counts of the measure; empty
// when they cover them.
std::string manglende_konvergensdata(const Konvergensdata& d) {
  if (d.magvol == nullptr || !d.magvol->has_storage()) return "no current trajectories";
  if (d.ForrigeMagvol == nullptr || !d.ForrigeMagvol->has_storage()) return "no trajectories of the previous pass";
  // Tests bounds rather than sizes, so an array may hold more than the measure reads, such as
  // further state rows or a week 0 plane.
  const auto dekker = [&d](const auto& a, std::int32_t fra_uke) {
    return a.lower(1) <= 1 && a.upper(1) >= d.N && a.lower(2) <= 1 && a.upper(2) >= d.T && a.lower(3) <= 1 &&
           a.upper(3) >= d.S && a.lower(4) <= fra_uke && a.upper(4) >= d.W;
  };
  const std::string tall = " for " + std::to_string(d.N) + " reservoirs, " + std::to_string(d.T) + " scenarios, " +
                           std::to_string(d.S) + " price scenarios and " + std::to_string(d.W) + " weeks";
  if (!dekker(*d.magvol, 1)) return "current trajectories too small" + tall;
  if (!dekker(*d.ForrigeMagvol, 1)) return "trajectories of the previous pass too small" + tall;
  // A negative count becomes 0 before the cast, since it would otherwise turn into a huge unsigned
  // size.
  const auto N = static_cast<std::size_t>(std::max(d.N, 0));
  if (d.Magasinvekt.size() < N || d.Magasinkapasitet.size() < N)
    return "reservoir weights or capacities for fewer than " + std::to_string(d.N) + " reservoirs";
  return {};
}

}  // namespace

Konvergensresultat BeregnKonvergensmaal(const Konvergensdata& d, float& VektetMagEndring, float& EndringSummagasin) {
  // Cleared before the checks, so each early return leaves 0 in the caller's values.
  VektetMagEndring = 0.0f;
  EndringSummagasin = 0.0f;
  Konvergensresultat r;
  if (const std::string mangler = manglende_konvergensdata(d); !mangler.empty()) {
    r.status = kFeilKonvergensdata;
    trace_add_error(kFeilKonvergensdata, "Convergence measure, iteration " + std::to_string(d.Iter) + ": " + mangler);
    return r;
  }
  const PArray<double, 4>& mv = *d.magvol;
  const PArray<float, 4>& fm = *d.ForrigeMagvol;
  const std::int32_t N = std::max(d.N, 0), T = std::max(d.T, 0), S = std::max(d.S, 0), W = std::max(d.W, 0);
  const float D = d.VektetKapasitet;
  // The negated test also catches a NaN capacity, which a plain D <= 0 would let through.
  if (!(D > 0.0f)) {
    trace_add_warning(100, "Convergence measure: the weighted reservoir capacity is " + list_real(D) +
                               "; the measures are set to 0");
    return r;
  }
  if (T == 0 || S == 0 || W == 0) return r;

  const float TS_T = static_cast<float>(T);
  const float TS_S = static_cast<float>(S);
  std::vector<float> m(static_cast<std::size_t>(N), 0.0f);
  auto vekt = [&](std::int32_t i) { return d.Magasinvekt[static_cast<std::size_t>(i - 1)]; };
  auto kap = [&](std::int32_t i) { return d.Magasinkapasitet[static_cast<std::size_t>(i - 1)]; };
  // The bounds check leaves this list out, so a list that is too short gives module 0 here instead
  // of a read past its end.
  auto modul = [&](std::int32_t i) {
    return static_cast<std::size_t>(i) <= d.Maalmagasin.size() ? d.Maalmagasin[static_cast<std::size_t>(i - 1)] : 0;
  };

  for (std::int32_t w = 1; w <= W; ++w) {
    const std::int32_t uke = d.ForsteUke + w - 1;
    std::fill(m.begin(), m.end(), 0.0f);
    for (std::int32_t s = 1; s <= S; ++s) {
      for (std::int32_t t = 1; t <= T; ++t) {
        float wsum = 0.0f;
        float forrige_sum = 0.0f;
        float naa_sum = 0.0f;
        for (std::int32_t i = 1; i <= N; ++i) {
          const float forrige = fm(i, t, s, w);
          // Narrowed just as save_trajectories narrows the stored values, so an unchanged volume
          // gives a difference of exactly 0.
          const auto naa = static_cast<float>(mv(i, t, s, w));
          const float di = forrige - naa;
          // The sign is kept, so opposite moves cancel in the mean: +5 in one scenario and -5 in
          // another add up to 0.
          m[static_cast<std::size_t>(i - 1)] += di;
          wsum += std::fabs(di) * vekt(i);
          forrige_sum += forrige * vekt(i);
          naa_sum += naa * vekt(i);
        }
        const float wc = wsum / D;
        if (wc > r.maal[0]) {
          r.maal[0] = wc;
          r.sted[0] = {uke, t, s, 0};
          VektetMagEndring = wc;
        }
        // Shifts between reservoirs cancel here but not in wc: with weights 1 and D = 100, one
        // reservoir down 10 and another up 10 give sc = 0 and wc = 0.2.
        const float sc = std::fabs(forrige_sum - naa_sum) / D;
        if (sc > r.maal[2]) {
          r.maal[2] = sc;
          r.sted[2] = {uke, t, s, 0};
          EndringSummagasin = sc;
        }
      }
    }
    float storst = 0.0f;
    std::int32_t ved = 0;
    float msum = 0.0f;
    for (std::int32_t i = 1; i <= N; ++i) {
      const float mi = m[static_cast<std::size_t>(i - 1)];
      msum += mi * vekt(i);
      // Skipped only after msum has taken the change, so such a reservoir still counts in the
      // total.
      if (!(kap(i) > 0.0f)) continue;
      const float rel = std::fabs(mi / kap(i));
      if (rel > storst) {
        storst = rel;
        ved = i;
      }
    }
    // The sum becomes a mean here: a summed change of 30 at capacity 50, with T = 3 and S = 2,
    // gives 0.6 / 3 / 2 = 0.1.
    const float me = storst / TS_T / TS_S;
    if (me > r.maal[1]) {
      r.maal[1] = me;
      r.sted[1] = {uke, 0, 0, ved > 0 ? modul(ved) : 0};
    }
    const float ms = std::fabs(msum) / TS_T / TS_S / D;
    if (ms > r.maal[3]) {
      r.maal[3] = ms;
      r.sted[3] = {uke, 0, 0, 0};
    }
  }
  return r;
}

std::vector<std::string> konvergens_linjer(std::int32_t iter, const Konvergensresultat& r) {
  std::vector<std::string> lines;
  // The 49 blanks equal the width of a measure line before its places: 7 + 4 + 2 + 24 + 10 + 2.
  std::string head(49, ' ');
  head += "  juke  t-sc  p_sc   mag";
  lines.push_back(std::move(head));
  for (std::size_t k = 0; k < 4; ++k) {
    std::string line = "  Iter:";
    append_i(line, iter, 4);
    line += "  ";
    std::string navn = kKonvergensnavn[k];
    navn.resize(20, ' ');
    append_a(line, navn, 24);
    append_f(line, static_cast<double>(r.maal[k] * 100.0f), 10, 2);
    line += " %";
    for (std::int32_t v : r.sted[k]) append_i(line, v, 6);
    lines.push_back(std::move(line));
  }
  return lines;
}

Konvergensresultat Konvergensmaal(const Konvergensdata& d, float& VektetMagEndring, float& EndringSummagasin) {
  Konvergensresultat r = BeregnKonvergensmaal(d, VektetMagEndring, EndringSummagasin);
  if (is_master()) {
    for (const std::string& line : konvergens_linjer(d.Iter, r)) console_write_line(line);
  }
  return r;
}

}  // namespace vardolin
