// Reservoir breach columns of a node and step, and two small helpers.
#include "stage/lpbuild/breach_columns.hpp"

#include <algorithm>

#include "stage/lpbuild/ramping_rows.hpp"

namespace vardolin {

namespace {

// max(0, a - b) formed in double precision and stored in single precision.
float positiv_diff(float a, float b) {
  // A negative difference becomes 0, so the column is still added but its bounds fix it at zero.
  return static_cast<float>(std::max(0.0, static_cast<double>(a) - static_cast<double>(b)));
}

}  // namespace

int LeggTilBruddkolonne(Stegkontekst& ctx, Kolonneinfo& info, const Bruddinndata& in,
                        const MagasinRestriksjonsdata* ramping, bool below, float upper, float objective,
                        std::int32_t kind, std::int32_t breach, std::int32_t& column) {
  const float sign = below ? 1.0F : -1.0F;
  const std::int32_t c = column + 1;
  StegLPBygg& b = ctx.bygg;
  if (const int st = StartKolonne(b, c, 0.0F, upper, objective); st != kByggOk) return st;
  // The count is raised as soon as the column is started; an error in a later entry therefore
  // returns with the column already counted.
  column = c;
  if (const int st = MerkKolonneLager(info, b, sign, in.k, in.s, c, kind, breach); st != kByggOk) return st;
  // The plain coefficient is 0 because the volume acts in balance rows through the storage
  // coefficient. With G = 10, k = 3 and s = 2, this is row 13.
  if (const int st = LeggTilElement(b, 0.0F, (in.s - 1) * in.G + in.k); st != kByggOk) return st;
  // The first volume-definition row belongs to node 1 of step 1, hence the -1: with that row at
  // 41, G = 10, k = 3 and s = 2, the row is 53.
  if (const int st = LeggTilElement(b, -sign, in.forste_volumdef + (in.s - 1) * in.G + in.k - 1); st != kByggOk)
    return st;
  if (in.s < in.S) {
    // Content left at the end of this step opens the next one, so the storage sign is reversed
    // before the entry in the next balance row. The last step has no such row.
    if (const int st = sett_lager(b, -sign); st != kByggOk) return st;
    if (const int st = LeggTilElement(b, 0.0F, in.s * in.G + in.k); st != kByggOk) return st;
  }
  if (ramping != nullptr) return RampeKoeffisient(ctx, *ramping, in.uke, in.s, in.S, in.m, -sign);
  return kByggOk;
}

int ByggMagasinbrudd(Stegkontekst& ctx, Kolonneinfo& info, const Bruddinndata& in,
                     const MagasinRestriksjonsdata* ramping, std::int32_t& column) {
  const bool regulert = in.k <= in.X;
  const bool siste = in.s == in.S;
  int st = kByggOk;
  auto add = [&](bool below, float upper, float objective, std::int32_t kind, std::int32_t breach) {
    // After a failure the remaining calls do nothing, so the status returned is that of the first
    // failing column.
    if (st == kByggOk)
      st = LeggTilBruddkolonne(ctx, info, in, ramping, below, upper, objective, kind, breach, column);
  };
  if (regulert && in.tappeflagg > 0) add(true, in.STOR, in.ptank, kKolTapping, kBruddTapping);
  // The bound equals the lower limit itself, so this column can take the content from that limit
  // down to zero but no further.
  if (regulert && in.VolMinSlutt > 0.0F) add(true, in.VolMinSlutt, in.pmin, kKolUnderMin, kBruddUnderMin);
  if (regulert && in.k > in.R && siste) {
    // The two columns measure deviation on either side of the reference: with limits 30 and 100
    // and reference 80, they allow 50 below and 20 above at the same price.
    add(true, positiv_diff(in.Referansevolum, in.VolMinSlutt), in.pbuf, kKolUnderMaal, kBruddUnderMaal);
    add(false, positiv_diff(in.VolMaksSlutt, in.Referansevolum), in.pbuf, kKolOverMaal, kBruddOverMaal);
  }
  if (!regulert && in.tappeflagg < 1 && in.Referansevolum > 0.0F && siste)
    add(true, positiv_diff(in.Referansevolum, in.VolMinSlutt), in.ptank, kKolMaalUregulert, kBruddMaalUregulert);
  if (!regulert && in.tappeflagg >= 1) add(true, in.STOR, in.ptank, kKolMaalUregulert, kBruddMaalUregulert);
  if (in.overfyllkode == 1) {
    const float margin = in.kapasitet - in.VolMaksSlutt;
    // The threshold is relative with a floor: an upper limit of 50 needs a margin above 0.05,
    // while a limit of 5 needs more than 0.01.
    const double terskel = std::max(0.01, 0.001 * static_cast<double>(in.VolMaksSlutt));
    if (static_cast<double>(margin) > terskel) add(false, margin, in.pmax, kKolOverfylling, kBruddOverfylling);
  }
  return st;
}

float vektet_sum(std::span<const float> w, std::span<const float> v, std::int32_t mode, std::int32_t p) {
  std::size_t off = 0;
  // Below mode 2, p is ignored. Otherwise, with three weights, block 2 starts at offset 3.
  if (mode >= 2) {
    if (p < 1) return 0.0F;
    off = static_cast<std::size_t>(p - 1) * w.size();
  }
  // The whole block must fit; a partly covered block gives 0 rather than a partial sum.
  if (off + w.size() > v.size()) return 0.0F;
  float sum = 0.0F;
  for (std::size_t j = 0; j < w.size(); ++j) sum += w[j] * v[off + j];
  return sum;
}

std::int32_t finn_heltall(std::span<const std::int32_t> list, std::int32_t value) {
  // In the list 7, 4, 7 the value 7 gives position 1. Absence is -1, not 0.
  const auto it = std::find(list.begin(), list.end(), value);
  return it == list.end() ? -1 : static_cast<std::int32_t>(it - list.begin()) + 1;
}

}  // namespace vardolin
