// The couplings of the stage market to the price-dependent market record.
#include "stage/couplings/couplings.hpp"

#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vardolin {

namespace {

// The fill value when the record holds no preference step.
constexpr real4 kIngenMarkedsverdi = -1.0F;

// True when the three step tables hold S x C x G cells.
bool tabeller_passer(const Trinndata& d, std::int32_t S, std::int32_t C, std::int32_t G) {
  // Larger tables pass as well, since only the first S, C and G cells are read. Eier is tested
  // apart because it holds integers and cannot share the loop's pointer type.
  for (const auto* t : {&d.Pris, &d.Mengde}) {
    if (!t->has_storage() || t->extent(1) < S || t->extent(2) < C || t->extent(3) < G) return false;
  }
  return d.Eier.has_storage() && d.Eier.extent(1) >= S && d.Eier.extent(2) >= C && d.Eier.extent(3) >= G;
}

// With no preference objects, Plass is not needed and may lack storage.
bool plass_passer(const Trinndata& d, std::int32_t K, std::int32_t C, std::int32_t G) {
  return K == 0 || (d.Plass.has_storage() && d.Plass.extent(1) >= K && d.Plass.extent(2) >= C &&
                    d.Plass.extent(3) >= G);
}

}  // namespace

// Packs each step into the curve set, with the owner carried in P1 as a real so that it follows
// its step; trinndata_fra_kurvesett turns it back into an integer. Step tables that do not fit
// give a set with S = 0, which tells ByggKoblinger not to write back.
Preferansekurvesett kurvesett_fra_trinndata(const Trinndata& d) {
  const std::int32_t S = std::max(d.AntObjekter, 0);
  const std::int32_t C = std::max(d.AntAvsnitt, 0);
  const std::int32_t G = std::max(d.NPRE, 0);
  std::int32_t K = std::max(d.AntPref, 0);
  Preferansekurvesett s;
  if (!tabeller_passer(d, S, C, G)) {
    s.alloker(0, C, G, 0);
    return s;
  }
  // An unfit Plass drops only the preference keys; the steps are still converted.
  if (!plass_passer(d, K, C, G)) K = 0;
  s.alloker(S, C, G, K);
  for (std::int32_t g = 1; g <= G; ++g)
    for (std::int32_t c = 1; c <= C; ++c) {
      for (std::int32_t j = 1; j <= S; ++j) {
        const std::size_t i = s.pos(j, c, g);
        s.P2[i] = d.Pris(j, c, g);
        s.Q2[i] = d.Mengde(j, c, g);
        s.Q1[i] = d.Mengde(j, c, g);
        s.P1[i] = static_cast<real4>(d.Eier(j, c, g));
      }
      for (std::int32_t k = 1; k <= K; ++k) s.nokkel(k, c, g) = d.Plass(k, c, g);
    }
  return s;
}

void trinndata_fra_kurvesett(const Preferansekurvesett& s, std::int32_t T, Trinndata& d) {
  const std::int32_t C = s.C;
  const std::int32_t G = s.G;
  // Keeps j within the places the curve set has for each period and area.
  T = std::clamp(T, 0, s.Plasser);
  // Never fewer rows than objects, so a reader of AntObjekter rows stays
  // within the tables.
  const std::int32_t rader = std::max(T, std::max(d.AntObjekter, 0));
  d.Pris.allocate_extents({rader, C, G});
  d.Mengde.allocate_extents({rader, C, G});
  d.Eier.allocate_extents({rader, C, G});
  for (std::int32_t g = 1; g <= G; ++g)
    for (std::int32_t c = 1; c <= C; ++c) {
      for (std::int32_t j = 1; j <= T; ++j) {
        const std::size_t i = s.pos(j, c, g);
        d.Pris(j, c, g) = s.P2[i];
        d.Mengde(j, c, g) = s.Q2[i];
        d.Eier(j, c, g) = static_cast<std::int32_t>(s.P1[i]);
      }
      // Plass is not reallocated, unlike the three step tables. It is large enough because s.K is
      // above 0 only when kurvesett_fra_trinndata found that it fits.
      for (std::int32_t k = 1; k <= s.K; ++k)
        d.Plass(k, c, g) = s.Nokkelsteg[static_cast<std::size_t>(k - 1) +
                                        static_cast<std::size_t>(s.K) * (static_cast<std::size_t>(c - 1) +
                                                                         static_cast<std::size_t>(C) *
                                                                             static_cast<std::size_t>(g - 1))];
    }
}

// Converts the tables to a curve set, lets FinnModulkobling find the couplings, writes the steps
// back and then sets the price of each preference object's step to Markedsverdi. The order
// matters: Plass and the rows must be written back before the last loop looks steps up by them.
int ByggKoblinger(Trinndata& data, PArray<std::int32_t, 2>& koblinger, std::int32_t& T, int& status,
                  real4& Markedsverdi) {
  status = 0;
  // The object index of every preference object (0 when unknown).
  const std::int32_t K = std::max(data.AntPref, 0);
  // One extra element lets preference numbers 1..K index directly.
  std::vector<std::int32_t> objekt(static_cast<std::size_t>(K) + 1, 0);
  if (data.PrefNr.has_storage())
    for (std::int32_t i = data.PrefNr.lower(1); i <= data.PrefNr.upper(1); ++i) {
      const std::int32_t p = data.PrefNr(i);
      // Inverts PrefNr: PrefNr(7) = 2 gives objekt[2] = 7. Numbers outside 1..K are skipped, and
      // of two objects with the same number the later one counts.
      if (p >= 1 && p <= K) objekt[static_cast<std::size_t>(p)] = i;
    }

  Preferansekurvesett sett = kurvesett_fra_trinndata(data);
  std::vector<std::int32_t> antall;
  FinnModulkobling(sett, antall, T);
  const std::int32_t B = sett.C;
  const std::int32_t A = sett.G;
  // antall is flat with b running fastest: for B = 3, the cell b = 1, a = 2 is element 3.
  koblinger.allocate_extents({B, A});
  for (std::int32_t a = 1; a <= A; ++a)
    for (std::int32_t b = 1; b <= B; ++b)
      koblinger(b, a) = antall[static_cast<std::size_t>((a - 1) * B + b - 1)];
  if (sett.S > 0) trinndata_fra_kurvesett(sett, T, data);

  // sett.K is also 0 when the step tables or Plass did not fit, so this return keeps the loop
  // below from reading them.
  if (K <= 0 || sett.K <= 0 || !data.PrefRang.has_storage()) {
    Markedsverdi = kIngenMarkedsverdi;
    return status;
  }
  // The first rank value is used for all preference objects.
  Markedsverdi = data.PrefRang(data.PrefRang.lower(1));
  for (std::int32_t a = 1; a <= A; ++a)
    for (std::int32_t b = 1; b <= B; ++b)
      for (std::int32_t c = 1; c <= K; ++c) {
        const std::int32_t rad = data.Plass(c, b, a);
        const std::int32_t eier = objekt[static_cast<std::size_t>(c)];
        // The range test comes first and guards the read of Eier. An object with unknown index (0)
        // is accepted on its row alone; otherwise the step must belong to it.
        const bool funnet = rad >= 1 && rad <= T && (eier == 0 || data.Eier(rad, b, a) == eier);
        if (!funnet) {
          // The message falls back to the running number c when PrefObjektNr has no entry for it.
          const std::int32_t nummer =
              data.PrefObjektNr.has_storage() && c <= data.PrefObjektNr.upper(1) ? data.PrefObjektNr(c) : c;
          console_write_line(list_line(" Finner ikke kobling for modul: ", nummer));
          console_write_line(list_line(" for delomraade nummer: ", b));
          status = 1;
          // A missing coupling sets status but does not stop the loop, so the remaining objects
          // still get their price and each miss is reported.
          continue;
        }
        data.Pris(rad, b, a) = Markedsverdi;
      }
  return status;
}

}  // namespace vardolin
