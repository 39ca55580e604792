// Per-module routines: minimum cap, water routing, flags and masks, energy
// values and their accumulation, week restrictions and curve hulls.
#include "stage/modules/module_routines.hpp"

#include <algorithm>
#include <string>

#include "util/files/units.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

// Turns a 1-based module number into an element index. Zero would wrap round to a huge index, so
// callers test a link for at least 1 before they use it here.
std::size_t at(std::int32_t k) { return static_cast<std::size_t>(k - 1); }

// A link value usable as an index into n modules, else 0.
std::int32_t receiver(std::int32_t link, std::int32_t n) { return link >= 1 && link <= n ? link : 0; }

// Point lists of exactly n entries, zeroed; new storage only for a new size.
void points(PQKurve& c, std::int32_t n) {
  // A lower bound of 1 is checked as well as the size, because LagUkekurve writes the lists from
  // element 1. Reused lists are cleared so that points of an earlier week do not remain behind the
  // new ones.
  if (c.MW.has_storage() && c.M3s.has_storage() && c.MW.size() == n && c.M3s.size() == n &&
      c.MW.lower(1) == 1 && c.M3s.lower(1) == 1) {
    std::fill(c.MW.begin(), c.MW.end(), 0.0F);
    std::fill(c.M3s.begin(), c.M3s.end(), 0.0F);
    return;
  }
  AllokerPQPunkter(c, n);
}

}  // namespace

void BegrensMedMargin(std::int32_t first, std::int32_t last, std::span<const real4> margin,
                      std::span<const real4> limit, std::span<real4> value, std::span<const std::int32_t> kind) {
  for (std::int32_t k = first; k <= last; ++k) {
    if (kind[at(k)] >= 2) continue;
    const real4 v = value[at(k)];
    const real4 l = limit[at(k)];
    // With limit 100 and margin 0.5 the cap is 100.499: a value of 100.3 stays, although it is
    // above the limit, and 101 becomes 100.499. With margin 0 the cap would lie below the limit,
    // so 101 becomes 100 instead.
    const real4 top = l - kMargin + margin[at(k)];
    if (v > l && v > top) value[at(k)] = margin[at(k)] >= kMargin ? top : l;
  }
}

// A single pass in module number order. Water and deficits sent to a module with a higher number
// are picked up when the pass reaches it; what goes to a lower number is only added to values
// already worked out. Receivers may lie outside first..last, so surplus must cover all NMOD
// modules.
void NullstillArbeidstabell(std::int32_t first, std::int32_t last, std::span<real4> regulated,
                            std::span<real4> unregulated, std::span<const real4> max_discharge,
                            std::span<const real4> min_discharge, std::span<real4> min_bypass, std::int32_t NMOD,
                            std::span<const std::int32_t> links, std::span<real4> surplus,
                            std::span<const real4> upper, std::span<const real4> volume,
                            std::span<const real4> /*volume2*/, std::span<const real4> lower, Rutingsarbeid& w) {
  if (last < first) return;
  const auto n = static_cast<std::size_t>(NMOD);
  // The copies are taken before step 1 cuts the caller's unregulated inflow. The amount above
  // capacity is therefore still in UA, where step 5 can use it for the bypass and step 6 sends the
  // rest on.
  w.RA.assign(regulated.begin(), regulated.begin() + static_cast<std::ptrdiff_t>(n));
  w.UA.assign(unregulated.begin(), unregulated.begin() + static_cast<std::ptrdiff_t>(n));
  w.FA.assign(min_bypass.begin(), min_bypass.begin() + static_cast<std::ptrdiff_t>(n));
  w.QA.assign(min_discharge.begin(), min_discharge.begin() + static_cast<std::ptrdiff_t>(n));
  w.D.assign(n, 0.0F);
  for (std::int32_t k = first; k <= last; ++k) surplus[at(k)] = 0.0F;
  // A receiver of 0 means none: the amount then leaves the system without being booked anywhere.
  auto add = [](std::vector<real4>& a, std::int32_t m, real4 v) {
    if (m >= 1) a[at(m)] += v;
  };
  auto add_s = [&](std::int32_t m, real4 v) {
    if (m >= 1) surplus[at(m)] += v;
  };
  for (std::int32_t k = first; k <= last; ++k) {
    const std::size_t i = at(k);
    const std::int32_t J = receiver(links[i], NMOD);
    const std::int32_t Q = receiver(links[n + i], NMOD);
    const real4 qmax = max_discharge[i];
    // 1. Unregulated inflow above the station's capacity.
    if (unregulated[i] > qmax) {
      const real4 e = unregulated[i] - qmax;
      regulated[i] += e;
      min_bypass[i] += e;
      unregulated[i] = qmax;
    }
    // 2. Incoming deficit against incoming water.
    const real4 d = w.D[i];
    const real4 a = surplus[i];
    real4 x = 0.0F;
    real4 y = 0.0F;
    if (d < kSmaaVerdi) {
      x = w.RA[i];
      y = a;
    } else if (a < d) {
      x = w.RA[i] - a;
      y = 0.0F;
      // The part of the deficit that the incoming water does not cover moves on to the discharge
      // receiver: d = 5 and a = 2 pass on 3.
      add(w.D, J, d - a);
    } else {
      y = a - d;
      x = w.RA[i] - d;
    }
    w.RA[i] = x;
    if (d >= kSmaaVerdi) w.D[i] = 0.0F;
    // 3. Negative unregulated inflow is a deficit downstream.
    real4 u = w.UA[i];
    if (u < 0.0F) {
      add(w.D, J, -u);
      w.UA[i] = 0.0F;
      u = 0.0F;
    }
    // 4. Water at hand.
    real4 z = 0.0F;
    // A negative x may still be covered by y: x = -3 and y = 5 leave z = 2. With x = -6 and y = 2,
    // z is 0, a deficit of 4 goes to J and RA is held at -2.
    if (x >= 0.0F || x >= -y) {
      z = x + y;
    } else {
      add(w.D, J, -x - y);
      z = 0.0F;
      x = -y;
      w.RA[i] = x;
    }
    // 5. Minimum bypass.
    real4 f = w.FA[i];
    // The bypass is taken first from unregulated inflow, then from the water at hand z, and only
    // then from the reservoir. The part covered by unregulated inflow is moved from UA to RA, so
    // that step 6 does not count it towards the discharge as well.
    if (f <= 0.0F) {
      surplus[i] = z;
    } else if (f <= u) {
      surplus[i] = z;
      w.RA[i] = x + f;
      w.UA[i] = u - f;
      u = u - f;
      add_s(Q, f);
    } else {
      real4 s = f - u;
      w.RA[i] = x + u;
      w.UA[i] = 0.0F;
      u = 0.0F;
      if (s <= z) {
        surplus[i] = z - s;
        add_s(Q, f);
      } else {
        s = s - z;
        surplus[i] = 0.0F;
        // FA is lowered to what inflow and z could supply. With f = 10, u = 3 and z = 2, s ends as
        // 5 and FA becomes 5. If the volume is 4 above its lower limit, those 4 are booked as
        // regulated inflow at Q and as a deficit at J.
        f = f - s;
        w.FA[i] = f;
        if (volume[i] > lower[i]) {
          const real4 m = std::min(volume[i] - lower[i], s);
          add(w.RA, Q, m);
          add(w.D, J, m);
        }
        add_s(Q, f);
      }
    }
    // 6. Minimum discharge.
    const real4 r = w.QA[i];
    real4 t = 0.0F;
    if (r > 0.0F || u > 0.0F) {
      if (u <= r) {
        const real4 need = r - u;
        if (surplus[i] < need) {
          // The discharge is lowered to what can be met: r = 8, u = 3 and surplus 2 give a need of
          // 5, so QA and t become 5 and the surplus is used up.
          w.QA[i] = r - (need - surplus[i]);
          surplus[i] = 0.0F;
          t = w.QA[i];
        } else {
          surplus[i] -= need;
          t = r;
        }
      } else if (u > qmax) {
        // Here u is above both the minimum discharge and the capacity. The excess goes to the
        // bypass receiver and is booked as regulated inflow and bypass in the work lists, as step
        // 1 did in the caller's arrays.
        const real4 e = u - qmax;
        add_s(Q, e);
        w.UA[i] = qmax;
        w.RA[i] += e;
        w.FA[i] = f + e;
        t = qmax;
      } else {
        t = u;
      }
    }
    add_s(J, t);
    // 7. What the reservoir cannot hold goes on.
    const real4 c = upper[i] - volume[i];
    if (surplus[i] > c) {
      const real4 o = surplus[i] - c;
      // Spill uses the free station capacity first: with o = 5 and room = 3, J receives 3 and Q
      // receives 2.
      const real4 room = qmax - t;
      if (room >= o) {
        add_s(J, o);
      } else if (room > 0.0F) {
        add_s(J, room);
        add_s(Q, o - room);
      }
      surplus[i] = c;
    }
  }
}

void KopierModulomraade(std::int32_t first, std::int32_t last, std::int32_t NMOD, std::span<const std::int32_t> source,
                        std::span<const real4> value, std::span<const std::int32_t> links,
                        std::span<std::int32_t> target, bool flexible) {
  for (std::int32_t k = first; k <= last; ++k) target[at(k)] = source[at(k)];
  if (flexible) return;
  const auto n = static_cast<std::size_t>(NMOD);
  for (std::int32_t k = first; k <= last; ++k) {
    const std::int32_t d = links[at(k)];
    // Only modules whose discharge and bypass go to the same place can lose their flag. A shared
    // link beyond NMOD matches neither case below and leaves the flag as copied.
    if (d != links[n + at(k)]) continue;
    if (d < 1) {
      if (value[at(k)] < kSmaaVerdi) target[at(k)] = 0;
    } else if (d <= NMOD && value[at(k)] - value[at(d)] < kSmaaVerdi) {
      target[at(k)] = 0;
    }
  }
}

void SkalerModulverdier(std::int32_t first, std::int32_t last, std::int32_t NPUMP, std::span<const PQKurve> curves,
                        std::span<const std::int32_t> topology, std::span<const std::int32_t> pumps,
                        std::span<const real4> pump_factor, std::span<real4> energy, std::span<std::int32_t> link,
                        bool scaled, std::span<const real4> scale) {
  for (std::int32_t k = first; k <= last; ++k) {
    real4 e = curves[at(k)].local_conv_;
    if (scaled) e = scale[at(k)] >= 0.0F ? e * scale[at(k)] : 0.0F;
    energy[at(k)] = e;
    link[at(k)] = topology[at(k)];
  }
  const auto n = static_cast<std::int32_t>(energy.size());
  // Runs after the module loop because it overwrites energy and link of the pump's own module,
  // also when that module lies outside first..last. If several pumps share a module, the last one
  // decides. SummerOppstroms then follows the link to the upper module, so the pump factor is
  // subtracted from the sum of that module's chain.
  for (std::int32_t j = 1; j <= NPUMP; ++j) {
    const std::size_t b = static_cast<std::size_t>(j - 1) * 3;
    const std::int32_t own = pumps[b];
    const std::int32_t up = pumps[b + 1];
    const std::int32_t low = pumps[b + 2];
    if (own == low && own >= 1 && own <= n) {
      energy[at(own)] = -pump_factor[at(j)];
      link[at(own)] = up;
    }
  }
}

// Each chain is walked afresh from value, so value and sum must be different arrays: a later walk
// would otherwise read sums where it expects single values.
int SummerOppstroms(std::int32_t first, std::int32_t last, std::span<const std::int32_t> link,
                    std::span<const real4> value, std::span<real4> sum) {
  const auto n = static_cast<std::int32_t>(value.size());
  for (std::int32_t i = first; i <= last; ++i) {
    real4 s = value[at(i)];
    std::int32_t m = link[at(i)];
    // A chain without a cycle visits every module at most once.
    std::int32_t steps = 0;
    while (m >= 1 && m <= n) {
      // With n = 2 and links 1 to 2 and 2 to 1, the third step exceeds n and ends the walk, which
      // would otherwise never stop.
      if (++steps > n) {
        (void)write_line(6, list_line("Discharge links form a cycle at module:", i));
        return 1;
      }
      s += value[at(m)];
      m = link[at(m)];
    }
    sum[at(i)] = s;
  }
  return 0;
}

void LagModulmaske(std::int32_t first, std::int32_t last, std::span<const std::int32_t> a1,
                   std::span<const std::int32_t> a2, std::span<const std::int32_t> a3, std::span<std::int32_t> mask1,
                   std::span<std::int32_t> mask2, std::span<std::int32_t> mask3) {
  LagMaske(first, last, a1, mask1);
  LagMaske(first, last, a2, mask2);
  LagMaske(first, last, a3, mask3);
}

void LagMaske(std::int32_t first, std::int32_t last, std::span<const std::int32_t> values,
              std::span<std::int32_t> mask) {
  for (std::int32_t k = first; k <= last; ++k) mask[at(k)] = values[at(k)] >= 1 ? -1 : 0;
}

// The cases are tested in order, and the first that fits decides the curve. source must not be the
// week curve itself, because points() clears or replaces the lists before the source points are
// read.
void LagUkekurve(const PQKurve* src, PQKurve& wc) {
  if (src == nullptr || src->nPkt < 1 || !src->MW.has_storage() || !src->M3s.has_storage() ||
      src->MW.size() < src->nPkt || src->M3s.size() < src->nPkt) {
    // One zeroed point is kept in storage although nPkt is 0, so readers must go by nPkt and not
    // by the list size. For a null source the number and the week fields keep their earlier
    // values.
    points(wc, 1);
    wc.nPkt = 0;
    wc.iBest = 1;
    wc.PMax = 0.0F;
    wc.QMax = 0.0F;
    wc.local_conv_ = 0.0F;
    if (src != nullptr) {
      wc.number = src->number;
      wc.first_week = src->first_week;
      wc.last_week = src->last_week;
      wc.Repeat = src->Repeat;
    }
    return;
  }
  const PQKurve& c = *src;
  wc.number = c.number;
  wc.first_week = c.first_week;
  wc.last_week = c.last_week;
  wc.Repeat = c.Repeat;
  wc.PMax = c.PMax;
  wc.QMax = c.QMax;
  wc.iBest = 1;
  // A best point outside the list is moved to the nearest end, so that the reads below stay within
  // 1..nPkt.
  const std::int32_t best = std::clamp(c.iBest, 1, c.nPkt);
  if (c.QMax <= kKurveTerskel) {
    points(wc, 1);
    wc.nPkt = 1;
    wc.MW(1) = c.MW(best);
    wc.M3s(1) = c.M3s(best);
    // MW per m3/s is MJ per m3, and dividing by 3.6 gives kWh per m3: 36 MW at 10 m3/s gives 1.0.
    // Without discharge the ratio is undefined, so the source curve's value is used.
    wc.local_conv_ = wc.M3s(1) > 0.0F ? wc.MW(1) / wc.M3s(1) / 3.6F : c.local_conv_;
    return;
  }
  if (c.PMax <= kKurveTerskel) {
    points(wc, 1);
    wc.nPkt = 1;
    wc.MW(1) = 0.0F;
    wc.M3s(1) = c.M3s(c.nPkt);
    wc.local_conv_ = c.local_conv_;
    wc.PMax = 0.0F;
    return;
  }
  if (c.nPkt < 2) {
    points(wc, 1);
    wc.nPkt = 1;
    wc.MW(1) = c.MW(1);
    wc.M3s(1) = c.M3s(1);
    wc.local_conv_ = wc.MW(1) / wc.M3s(1) / 3.6F;
    return;
  }
  // Sized for the source's points, although the hull may take fewer; the entries after nPkt stay
  // unused.
  points(wc, c.nPkt);
  std::int32_t taken = 1;
  wc.MW(1) = c.MW(best);
  wc.M3s(1) = c.M3s(best);
  wc.local_conv_ = wc.MW(1) / wc.M3s(1) / 3.6F;
  std::int32_t p = best;
  while (p < c.nPkt) {
    std::int32_t pick = p + 1;
    // The slopes divide by differences in discharge, so M3s must rise strictly from the best point
    // on. For points (10, 36), (15, 50) and (20, 66) in m3/s and MW, the slopes from the first are
    // 2.8 and 3.0, so the middle point is skipped.
    real4 top = (c.MW(pick) - c.MW(p)) / (c.M3s(pick) - c.M3s(p));
    for (std::int32_t j = p + 2; j <= c.nPkt; ++j) {
      const real4 slope = (c.MW(j) - c.MW(p)) / (c.M3s(j) - c.M3s(p));
      if (slope > top) {
        top = slope;
        pick = j;
      }
    }
    ++taken;
    wc.MW(taken) = c.MW(pick);
    wc.M3s(taken) = c.M3s(pick);
    // pick is always above p, so the loop ends, and it ends with the last source point taken.
    p = pick;
  }
  wc.nPkt = taken;
}

void LagUkePQ(std::int32_t first, std::int32_t last, const PQKurvesett& sett,
              std::span<const std::int32_t> curve_index, std::span<PQKurve> week_curves) {
  for (std::int32_t k = first; k <= last; ++k) {
    const std::int32_t c = curve_index[at(k)];
    // A curve index outside the set becomes a null source, which LagUkekurve turns into a curve
    // without points, so every module in the range gets a defined week curve.
    const PQKurve* src = c >= 1 && c <= sett.MaksIndeks && static_cast<std::size_t>(c) < sett.Kurver.size()
                             ? &sett.kurve(c)
                             : nullptr;
    LagUkekurve(src, week_curves[at(k)]);
  }
}

void FyllUkeRestriksjoner(const PQKurvesett& sett, const DynRestriksjon& table, std::int32_t week,
                          std::int32_t first, std::int32_t last, const UkeRestriksjonslister& l, std::int32_t NMOD,
                          std::int32_t NPUMP, std::span<PQKurve> week_curves) {
  const DynLeser r = leser(table);
  // Only the table reads use the folded week. The curves below come from the curve map that is
  // current in sett, so that map must already belong to the wanted week.
  const std::int32_t w = r.fold(week);
  if (last >= first) {
    r.read(w, first, last, 1, l.MagMaks);
    r.read(w, first, last, 2, l.MagMin);
    // The fourth argument is not the type number given with the lists: Styrekurve, type 6 there,
    // is read with 3. Number 4 is not read here.
    r.read(w, first, last, 3, l.Styrekurve);
    r.read(w, first, last, 5, l.QMaks);
    r.read(w, first, last, 6, l.QMin);
    r.read(w, first, last, 7, l.ForbiMaks);
    r.read(w, first, last, 8, l.ForbiMin);
  }
  if (NPUMP >= 1) {
    r.read_pumps(w, NMOD, 1, NPUMP, 1, l.Pumpe1);
    r.read_pumps(w, NMOD, 1, NPUMP, 2, l.Pumpe2);
  }
  for (std::int32_t k = first; k <= last; ++k) {
    const PArray<std::int32_t, 1>* map = sett.Ukekart;
    std::int32_t c = 0;
    // The map has its own bounds, so k is checked against them; a module outside them keeps index
    // 0 and gets an empty curve.
    if (map != nullptr && map->has_storage() && k >= map->lower(1) && k <= map->upper(1)) c = (*map)(k);
    const PQKurve* src = c >= 1 && c <= sett.MaksIndeks && static_cast<std::size_t>(c) < sett.Kurver.size()
                             ? &sett.kurve(c)
                             : nullptr;
    LagUkekurve(src, week_curves[at(k)]);
  }
}

}  // namespace vardolin
