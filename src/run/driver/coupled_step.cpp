// The coupled reservoir groups as channel pairs and group nodes of the stage
// input (see coupled_step.hpp).
#include "run/driver/coupled_step.hpp"

#include <algorithm>

#include "assembly/coupling/hydraulic_groups.hpp"
#include "assembly/pumps/pump_tables.hpp"
#include "run/driver/run_driver.hpp"

namespace vardolin {

namespace {

std::size_t z(std::int64_t i) { return static_cast<std::size_t>(i); }

bool i_tabell(const PArray<std::int32_t, 2>& t, std::int32_t i, std::int32_t j) {
  return t.has_storage() && i >= t.lower(1) && i <= t.upper(1) && j >= t.lower(2) && j <= t.upper(2);
}

}  // namespace

void ByggGruppekoblinger(std::int32_t N, std::int32_t B, const HydrauliskKobling& kobl,
                         std::span<const float> kapasitet, Gruppekoblinger& ut) {
  const std::size_t n = z(std::max(N, 0));
  ut.Kanalpartner.assign(n, 0);
  ut.Kanalkapasitet.assign(n, 0.0F);
  ut.Gruppenode.assign(n, 0);
  ut.AntGruppenoder = 0;
  ut.Radtall = 0;
  const PArray<std::int32_t, 2>& grp = kobl.Gruppetabell;
  auto kap = [&](std::int32_t m) { return z(m - 1) < kapasitet.size() ? kapasitet[z(m - 1)] : 0.0F; };
  for (std::int32_t g = 1; g <= kobl.AntGrupper; ++g) {
    if (!i_tabell(grp, 2, g)) break;
    const std::vector<std::int32_t> medlemmer = HentGruppemedlemmer(grp(2, g), kobl.AntKoblMag, kobl);
    if (medlemmer.size() < 2) continue;
    if (medlemmer.size() == 2) {
      const std::int32_t a = medlemmer[0];
      const std::int32_t b = medlemmer[1];
      ut.Radtall += 2;
      if (a < 1 || a > N || b < 1 || b > N || a == b) continue;
      const float c = std::min(kap(a), kap(b));
      ut.Kanalpartner[z(a - 1)] = b;
      ut.Kanalpartner[z(b - 1)] = a;
      ut.Kanalkapasitet[z(a - 1)] = c;
      ut.Kanalkapasitet[z(b - 1)] = c;
      continue;
    }
    const std::int32_t node = B + ++ut.AntGruppenoder;
    for (const std::int32_t m : medlemmer) {
      ut.Radtall += 2;
      if (m >= 1 && m <= N) ut.Gruppenode[z(m - 1)] = node;
    }
  }
}

int KobleGrupperTilSteg(Driverdata& d) {
  const std::int32_t N = std::max(d.arg.Styrefil.NMOD, 0);
  Gruppekoblinger g;
  if (d.Kobling) {
    ByggGruppekoblinger(N, N, *d.Kobling, d.Koblingsflyt, g);
  } else {
    ByggGruppekoblinger(N, N, HydrauliskKobling{}, {}, g);
  }
  d.Kanalpartner = std::move(g.Kanalpartner);
  d.Kanalkapasitet = std::move(g.Kanalkapasitet);
  d.Gruppenode = std::move(g.Gruppenode);
  d.AntGruppenoder = g.AntGruppenoder;
  d.Koblingsrader = g.Radtall;
  return 0;
}

}  // namespace vardolin
