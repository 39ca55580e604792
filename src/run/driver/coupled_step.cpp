// The coupled reservoir groups as channel pairs and group nodes of the stage
// input (see coupled_step.hpp).
#include "run/driver/coupled_step.hpp"

#include <algorithm>
#include <string>

#include "assembly/coupling/hydraulic_groups.hpp"
#include "assembly/pumps/pump_tables.hpp"
#include "run/driver/run_driver.hpp"
#include "util/screen/console_sink.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

namespace {

// A negative index wraps to a huge unsigned value, so one "< size()" test on z(m - 1) also rejects
// m = 0 and below.
std::size_t z(std::int64_t i) { return static_cast<std::size_t>(i); }

// Tests storage first, so the bounds of an unallocated table are not asked for; j is the column,
// here the group number.
bool i_tabell(const PArray<std::int32_t, 2>& t, std::int32_t i, std::int32_t j) {
  return t.has_storage() && i >= t.lower(1) && i <= t.upper(1) && j >= t.lower(2) && j <= t.upper(2);
}

}  // namespace

// Integer division drops the last two digits: 215 gives 2, and a code below 100, such as 0, gives
// 0, which is not a pair type.
std::int32_t gruppetype(std::int32_t koblingskode) { return koblingskode / 100; }

int ByggGruppekoblinger(std::int32_t N, std::int32_t B, const HydrauliskKobling& kobl,
                        std::span<const float> kapasitet, std::span<const std::int32_t> modulnummer,
                        Gruppekoblinger& ut) {
  // Everything in `ut` is reset before the first group is read, so results from an earlier call
  // cannot survive; a negative N gives empty vectors.
  const std::size_t n = z(std::max(N, 0));
  ut.Kanalpartner.assign(n, 0);
  ut.Kanalkapasitet.assign(n, 0.0F);
  ut.Gruppenode.assign(n, 0);
  ut.AntGruppenoder = 0;
  ut.Radtall = 0;
  const PArray<std::int32_t, 2>& grp = kobl.Gruppetabell;
  auto kap = [&](std::int32_t m) { return z(m - 1) < kapasitet.size() ? kapasitet[z(m - 1)] : 0.0F; };
  // A group without a code entry reads as 0 and is therefore handled as a group with its own node.
  auto kode = [&](std::int32_t g) {
    return kobl.GruppeKode.has_storage() && g >= kobl.GruppeKode.lower(1) && g <= kobl.GruppeKode.upper(1)
               ? kobl.GruppeKode(g)
               : 0;
  };
  for (std::int32_t g = 1; g <= kobl.AntGrupper; ++g) {
    // Row 2 holds the group's first member entry. A missing column ends the whole loop, still with
    // status 0.
    if (!i_tabell(grp, 2, g)) break;
    const std::vector<std::int32_t> medlemmer = HentGruppemedlemmer(grp(2, g), kobl.AntKoblMag, kobl);
    const std::int32_t type = gruppetype(kode(g));
    if (type == 1 || type == 2) {
      if (medlemmer.size() != 2) {
        std::string tekst = "Coupled group " + std::to_string(g) + " (code " + std::to_string(kode(g)) +
                            ") is a pair but has " + std::to_string(medlemmer.size()) +
                            (medlemmer.size() == 1 ? " member:" : " members:");
        for (const std::int32_t m : medlemmer)
          tekst += " " + std::to_string(m >= 1 && z(m - 1) < modulnummer.size() ? modulnummer[z(m - 1)] : m);
        console_write_line(" " + tekst);
        trace_add_error(kDriverTrinnFeilkode, tekst);
        return kGruppeIkkePar;
      }
      const std::int32_t a = medlemmer[0];
      const std::int32_t b = medlemmer[1];
      // Counted before the range test, so a pair skipped below still adds 2 to the row bound.
      ut.Radtall += 2;
      if (a < 1 || a > N || b < 1 || b > N || a == b) continue;
      const float c = std::min(kap(a), kap(b));
      ut.Kanalpartner[z(a - 1)] = b;
      ut.Kanalpartner[z(b - 1)] = a;
      ut.Kanalkapasitet[z(a - 1)] = c;
      ut.Kanalkapasitet[z(b - 1)] = c;
      continue;
    }
    // The counter is raised first: with B = 10 the first such group gets node 11, the next 12.
    const std::int32_t node = B + ++ut.AntGruppenoder;
    for (const std::int32_t m : medlemmer) {
      // Members outside 1..N count here too; one pair and one three-member group give 2 + 6 = 8.
      ut.Radtall += 2;
      if (m >= 1 && m <= N) ut.Gruppenode[z(m - 1)] = node;
    }
  }
  return 0;
}

int KobleGrupperTilSteg(Driverdata& d) {
  const std::int32_t N = std::max(d.arg.Styrefil.NMOD, 0);
  Gruppekoblinger g;
  const int status = d.Kobling ? ByggGruppekoblinger(N, N, *d.Kobling, d.Koblingsflyt, d.Modulnummer, g)
                               : ByggGruppekoblinger(N, N, HydrauliskKobling{}, {}, {}, g);
  // Returning before the moves leaves the coupling fields of `d` as they were when a pair group is
  // rejected.
  if (status != 0) return status;
  d.Kanalpartner = std::move(g.Kanalpartner);
  d.Kanalkapasitet = std::move(g.Kanalkapasitet);
  d.Gruppenode = std::move(g.Gruppenode);
  d.AntGruppenoder = g.AntGruppenoder;
  d.Koblingsrader = g.Radtall;
  return 0;
}

}  // namespace vardolin
