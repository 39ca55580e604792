// A one-reservoir case whose prices follow a Markov chain of price levels,
// for the SDDP runs that are measured against the extensive-form LP
// (markov_tree_optimum in tree_lp.hpp): the level prices of every week, the
// probabilities of moving from a level of one week to a level of the next,
// the level of the first week and the worth of water left after the last
// week at each of its levels. The forward pass follows every price path of
// the chain, each as often as its probability asks (a path of probability
// 3/64 is three of 64 equally likely scenarios), so its cost is the exact
// expected cost of the policy. The backward sweep sees the chain through
// the price model's transition lookup, the forward pass through the week's
// price points and each scenario's own weekly price.
#pragma once

#include <cmath>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "sddp/backward/backward_stage.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "sddp/seam/one_reservoir_stage.hpp"
#include "sddp/state/sddp_state.hpp"

namespace vardolin::test {

struct Prisskjede {
  std::int32_t nivaaer = 1;  // K: price levels of every week
  std::int32_t start = 1;    // the level of the first week
  // The probability of level m in week t + 1 after level k in week t at
  // [((t - 1) K + k - 1) K + m - 1], t = 1..weeks - 1 (counted from the
  // first week of the case).
  std::vector<double> overgang;
  // The worth of a unit of water left after the last week, per level of
  // that week (K entries).
  std::vector<double> sluttpris;

  double p(std::int32_t t, std::int32_t k, std::int32_t m) const {
    const auto i = static_cast<std::size_t>(((t - 1) * nivaaer + k - 1) * nivaaer + m - 1);
    return i < overgang.size() ? overgang[i] : 0.0;
  }
};

// The case: `data` holds the level prices (nivaapris, ascending in every
// week), the one inflow of every week (stoytilsig, one noise level) and the
// forward scenarios that the constructor derives from the chain.
struct Markovtilfelle {
  OneReservoirData data;
  Prisskjede kjede;
  std::vector<std::int32_t> bane;  // level of (week, scenario), week fastest
  std::string feil;                // why the chain gives no equal-weight scenarios

  // `grunnlag` without scenarios; the paths of the chain become `baner`
  // equally likely forward scenarios (each probability a multiple of
  // 1 / baner, else `feil` says which path is not).
  Markovtilfelle(OneReservoirData grunnlag, Prisskjede k, std::int32_t baner) : data(std::move(grunnlag)), kjede(std::move(k)) {
    const std::int32_t W = data.uker, K = kjede.nivaaer;
    data.prisnivaa = K;
    data.prisscenarier = 1;
    data.stoynivaa = 1;
    data.stoyvekt = {1.0};
    std::int64_t antall = 1;
    for (std::int32_t t = 2; t <= W; ++t) antall *= K;
    data.pris.clear();
    data.tilsig.clear();
    for (std::int64_t n = 0; n < antall; ++n) {
      // Path n: the levels of weeks 2..W are its base-K digits, week W last.
      std::vector<std::int32_t> nivaa(static_cast<std::size_t>(W), kjede.start);
      double q = 1.0;
      std::int64_t r = n;
      for (std::int32_t t = W; t >= 2; --t, r /= K) nivaa[static_cast<std::size_t>(t - 1)] = static_cast<std::int32_t>(r % K) + 1;
      for (std::int32_t t = 1; t < W; ++t) q *= kjede.p(t, nivaa[static_cast<std::size_t>(t - 1)], nivaa[static_cast<std::size_t>(t)]);
      const double kopier = q * baner;
      if (std::abs(kopier - std::round(kopier)) > 1e-9) feil = "path " + std::to_string(n) + " has probability " + std::to_string(q);
      for (long c = 0; c < std::lround(kopier); ++c) {
        for (std::int32_t t = 1; t <= W; ++t) {
          const std::int32_t k = nivaa[static_cast<std::size_t>(t - 1)];
          bane.push_back(k);
          data.pris.push_back(nivaapris(t, k));
          data.tilsig.push_back(data.stoytilsig[static_cast<std::size_t>(t - 1)]);
        }
      }
    }
    data.scenarier = static_cast<std::int32_t>(bane.size()) / std::max(W, 1);
    if (data.scenarier != baner && feil.empty()) feil = "the paths give " + std::to_string(data.scenarier) + " scenarios";
  }
  Markovtilfelle(const Markovtilfelle&) = delete;
  Markovtilfelle& operator=(const Markovtilfelle&) = delete;

  double nivaapris(std::int32_t t, std::int32_t k) const {
    return data.nivaapris[static_cast<std::size_t>((k - 1) * data.uker + t - 1)];
  }

  // The week's price points: the level prices of week `uke` (absolute).
  std::span<const double> punkter(std::int32_t uke) {
    const std::int32_t t = uke - data.forste_uke + 1;
    punkter_.clear();
    if (t < 1 || t > data.uker) return {};
    for (std::int32_t k = 1; k <= kjede.nivaaer; ++k) punkter_.push_back(nivaapris(t, k));
    return punkter_;
  }

  // Binds the chain into a run's model and backward data and the forward
  // pass's price hooks (process-wide: call it on every process after the
  // forward data were reset). The case must outlive the run.
  void kobl(SDDPModell& m, Baklengsdata& b) {
    const std::int32_t K = kjede.nivaaer;
    m.AntPrisnivaa = K;
    m.AntSluttprisnivaa = K;
    b.Prismodellnivaaer = K;
    b.Startprisnivaa = kjede.start;
    b.Overgang = [this](std::int32_t k, std::int32_t mm, std::int32_t forrige_uke) {
      return kjede.p(forrige_uke - data.forste_uke + 1, k, mm);
    };
    b.Sluttverdi.nivaaer = K;
    b.Sluttverdi.beregn = [this](std::span<const double> x, std::span<double> verdi, std::span<double> G) {
      std::fill(G.begin(), G.end(), 0.0);
      for (std::size_t k = 0; k < verdi.size(); ++k) {
        verdi[k] = -kjede.sluttpris[k] * x[0];
        G[k * x.size()] = -kjede.sluttpris[k];
      }
    };
    Forlengsdata.Prispunkter = [this](std::int32_t uke) { return punkter(uke); };
    Forlengsdata.Ukepris = [this](std::int32_t s, std::int32_t, std::int32_t uke) {
      const std::int32_t t = uke - data.forste_uke + 1;
      return static_cast<float>(data.pris[static_cast<std::size_t>((s - 1) * data.uker + t - 1)]);
    };
  }

 private:
  std::vector<double> punkter_;
};

// A chain of the Markov tests with its level prices.
struct Markovrad {
  const char* navn;
  Prisskjede kjede;
  std::vector<double> nivaapris;  // (week, level), week fastest
  std::int32_t baner = 64;        // equally likely forward scenarios
};

// A test's name for the row: its name.
inline void PrintTo(const Markovrad& rad, std::ostream* os) { *os << rad.navn; }

// Four weeks of one reservoir (capacity 60 from 30, release at most 25 a
// week, inflows 15, 10, 20, 12): holding water pays only where a dearer
// level is likely to follow, so the best release depends on the level.
inline OneReservoirData markov_fire_uker() {
  OneReservoirData d;
  d.uker = 4;
  d.forste_uke = 20;
  d.vmin = 0.0;
  d.vmax = 60.0;
  d.qmax = 25.0;
  d.straff = 1000.0;
  d.stoytilsig = {15.0, 10.0, 20.0, 12.0};
  return d;
}

inline std::vector<Markovrad> markovrader() {
  std::vector<Markovrad> r;
  // Rows that do not sum to 1 by column and change from week to week: the
  // chain read the wrong way round, or from the wrong week, is another chain.
  r.push_back({"ThreeLevelsAsymmetric",
               {3, 2,
                {0.5, 0.25, 0.25, 0.25, 0.5, 0.25, 0.0, 0.25, 0.75,     // week 1 -> 2
                 0.75, 0.25, 0.0, 0.5, 0.0, 0.5, 0.25, 0.25, 0.5,       // week 2 -> 3
                 0.5, 0.5, 0.0, 0.0, 0.25, 0.75, 0.25, 0.5, 0.25},      // week 3 -> 4
                {6.0, 18.0, 30.0}},
               {10, 14, 8, 12, 22, 25, 20, 24, 40, 38, 45, 36}});
  // The shape: four levels, every transition 0.25 (64 paths).
  r.push_back({"FourLevelsUniform",
               {4, 2, std::vector<double>(3 * 16, 0.25), {5.0, 10.0, 15.0, 25.0}},
               {10, 12, 9, 11, 18, 20, 17, 19, 26, 28, 27, 25, 40, 35, 42, 38}});
  // A persistent chain starting at the top level, the end value rising with
  // the level of the last week.
  r.push_back({"ThreeLevelsPersistentFromTheTop",
               {3, 3,
                {0.75, 0.25, 0.0, 0.25, 0.75, 0.0, 0.0, 0.25, 0.75,
                 0.75, 0.25, 0.0, 0.0, 0.75, 0.25, 0.0, 0.25, 0.75,
                 0.75, 0.0, 0.25, 0.25, 0.75, 0.0, 0.0, 0.25, 0.75},
                {4.0, 20.0, 44.0}},
               {12, 10, 14, 11, 24, 20, 26, 22, 40, 30, 46, 34}});
  // Halves only (eight forward scenarios), some paths ruled out; columns
  // summing to 1.5 and 0.5.
  r.push_back({"ThreeLevelsHalves",
               {3, 2,
                {1.0, 0.0, 0.0, 0.5, 0.0, 0.5, 0.0, 0.5, 0.5,
                 0.5, 0.5, 0.0, 0.0, 0.5, 0.5, 0.0, 0.0, 1.0,
                 0.0, 1.0, 0.0, 0.5, 0.0, 0.5, 0.5, 0.5, 0.0},
                {6.0, 18.0, 30.0}},
               {10, 14, 8, 12, 22, 25, 20, 24, 40, 38, 45, 36},
               8});
  return r;
}

// The row of markovrader() named `navn` (the first row when none is).
inline Markovrad markovrad(const std::string& navn) {
  const std::vector<Markovrad> r = markovrader();
  for (const Markovrad& m : r)
    if (navn == m.navn) return m;
  return r.front();
}

// The case of row `rad` over markov_fire_uker() (its paths become the
// row's equally likely forward scenarios with Markovtilfelle).
inline OneReservoirData markov_grunnlag(const Markovrad& rad) {
  OneReservoirData d = markov_fire_uker();
  d.nivaapris = rad.nivaapris;
  return d;
}

}  // namespace vardolin::test
