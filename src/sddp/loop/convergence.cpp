// The convergence measure of the iteration loops.
#include "sddp/loop/convergence.hpp"

#include <algorithm>
#include <cmath>

#include "util/format/format.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/screen/console_sink.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

const std::array<const char*, 4> kKonvergensnavn = {"Maks. vektet magendr", "Maks. endr_mid_enkel", "Maks. endr_summag",
                                                   "Maks. endr_mid_summa"};

namespace {

std::int32_t covered(std::int32_t want, std::int32_t have) { return std::max(0, std::min(want, have)); }

}  // namespace

Konvergensresultat BeregnKonvergensmaal(const Konvergensdata& d, float& VektetMagEndring, float& EndringSummagasin) {
  VektetMagEndring = 0.0f;
  EndringSummagasin = 0.0f;
  Konvergensresultat r;
  if (!d.magvol || !d.ForrigeMagvol || !d.magvol->has_storage() || !d.ForrigeMagvol->has_storage()) return r;
  const PArray<double, 4>& mv = *d.magvol;
  const PArray<float, 4>& fm = *d.ForrigeMagvol;

  // Cut the counts to what both arrays (and the reservoir lists) cover.
  const auto listed = static_cast<std::int32_t>(
      std::min({d.Magasinvekt.size(), d.Magasinkapasitet.size(), static_cast<std::size_t>(INT32_MAX)}));
  const std::int32_t N = covered(covered(d.N, listed), std::min(fm.upper(1), mv.upper(1)));
  const std::int32_t T = covered(d.T, std::min(fm.upper(2), mv.upper(2)));
  const std::int32_t S = covered(d.S, std::min(fm.upper(3), mv.upper(3)));
  const std::int32_t W = covered(d.W, std::min(fm.upper(4), mv.upper(4)));
  const float D = d.VektetKapasitet;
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
          const auto naa = static_cast<float>(mv(i, t, s, w));
          const float di = forrige - naa;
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
      if (!(kap(i) > 0.0f)) continue;
      const float rel = std::fabs(mi / kap(i));
      if (rel > storst) {
        storst = rel;
        ved = i;
      }
    }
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
