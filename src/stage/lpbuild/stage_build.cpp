// The element operations of the column-wise stage LP build.
#include "stage/lpbuild/stage_build.hpp"

#include <algorithm>
#include <limits>

namespace vardolin {

namespace {

// One below the 32-bit maximum, so the number just past the last entry still fits.
constexpr std::int64_t kMaksIndeks = std::numeric_limits<std::int32_t>::max() - 1;

// Makes v hold at least `need` entries, doubling so that repeated growth is
// amortised; new entries are zero. False when need passes the index range.
template <class T>
bool ensure(std::vector<T>& v, std::int64_t need) {
  if (need > kMaksIndeks) return false;
  if (static_cast<std::int64_t>(v.size()) >= need) return true;
  // With 100 entries and need 101 the vector grows to 200; the cap below keeps doubling within the
  // index range.
  const std::int64_t grown = std::max<std::int64_t>(need, 2 * static_cast<std::int64_t>(v.size()));
  v.resize(static_cast<std::size_t>(std::min(grown, kMaksIndeks)));
  return true;
}

bool ensure_info(Kolonneinfo& info, std::int32_t c) {
  const auto need = static_cast<std::int64_t>(c);
  if (!ensure(info.Avsnitt, need) || !ensure(info.Modul, need) || !ensure(info.Kolonnetype, need) ||
      !ensure(info.Bruddtype, need))
    return false;
  // The four arrays can differ in length, so n follows the shortest, and it never falls.
  const auto len = static_cast<std::int32_t>(
      std::min({info.Avsnitt.size(), info.Modul.size(), info.Kolonnetype.size(), info.Bruddtype.size()}));
  info.n = std::max(info.n, len);
  return true;
}

}  // namespace

void nullstill_bygg(StegLPBygg& b, Kolonneinfo& info) {
  // Must run before nz is reset. Position nz itself is included because sett_lager may have
  // written there without an element following: nz = 51 clears 51 entries.
  const auto used = std::min<std::size_t>(static_cast<std::size_t>(std::max(b.nz, 1)), b.lager.size());
  std::fill(b.lager.begin(), b.lager.begin() + static_cast<std::ptrdiff_t>(used), 0.0);
  // MerkKolonne leaves breach codes alone, so an old code would otherwise survive on a reused
  // column number.
  std::fill(info.Bruddtype.begin(), info.Bruddtype.end(), 0);
  b.antkol = 0;
  b.nz = 1;
}

int StartKolonne(StegLPBygg& b, std::int32_t c, float lower, float upper, float objective) {
  // Refuses gaps in the numbering: with 7 columns started, 8 is accepted and 9 is not.
  if (c < 1 || c > b.antkol + 1) return kByggUgyldig;
  // One entry more than the columns, for the closing start.
  const std::int64_t need = static_cast<std::int64_t>(c) + 1;
  if (!ensure(b.kolstart, need) || !ensure(b.nedre, need) || !ensure(b.ovre, need) || !ensure(b.objektiv, need))
    return kByggForStor;
  const auto i = static_cast<std::size_t>(c - 1);
  b.kolstart[i] = b.nz;
  b.nedre[i] = static_cast<double>(lower);
  b.ovre[i] = upper;
  b.objektiv[i] = objective;
  b.antkol = std::max(b.antkol, c);
  return kByggOk;
}

int LeggTilElement(StegLPBygg& b, float coefficient, std::int32_t row) {
  if (b.antkol < 1 || row < 1) return kByggUgyldig;
  const std::int64_t need = b.nz;
  // lager grows along with the other arrays but is not assigned, so a value set by sett_lager just
  // before is kept.
  if (need + 1 > kMaksIndeks || !ensure(b.rad, need) || !ensure(b.grunn, need) || !ensure(b.lager, need))
    return kByggForStor;
  const auto i = static_cast<std::size_t>(b.nz - 1);
  b.grunn[i] = static_cast<double>(coefficient);
  b.rad[i] = row;
  ++b.nz;
  return kByggOk;
}

int MerkKolonne(Kolonneinfo& info, std::int32_t module, std::int32_t period, std::int32_t c, std::int32_t kind) {
  if (c < 1) return kByggUgyldig;
  if (!ensure_info(info, c)) return kByggForStor;
  const auto i = static_cast<std::size_t>(c - 1);
  info.Modul[i] = module;
  info.Avsnitt[i] = period;
  info.Kolonnetype[i] = kind;
  return kByggOk;
}

int sett_lager(StegLPBygg& b, double storage) {
  // Writes at the next free position without raising nz, so the call must come before the
  // LeggTilElement it belongs to.
  if (!ensure(b.lager, b.nz)) return kByggForStor;
  b.lager[static_cast<std::size_t>(b.nz - 1)] = storage;
  return kByggOk;
}

int MerkKolonneLager(Kolonneinfo& info, StegLPBygg& b, double storage, std::int32_t module, std::int32_t period,
                     std::int32_t c, std::int32_t kind, std::int32_t breach) {
  // Goes first because it checks c and grows Bruddtype too, which makes the write below valid.
  if (const int st = MerkKolonne(info, module, period, c, kind); st != kByggOk) return st;
  info.Bruddtype[static_cast<std::size_t>(c - 1)] = breach;
  return sett_lager(b, storage);
}

int close_columns(StegLPBygg& b) {
  const std::int64_t need = static_cast<std::int64_t>(b.antkol) + 1;
  if (!ensure(b.kolstart, need)) return kByggForStor;
  // With 3 columns and nz = 11, entry 4 becomes 11, so column 3 ends at position 10. antkol is
  // unchanged.
  b.kolstart[static_cast<std::size_t>(b.antkol)] = b.nz;
  return kByggOk;
}

}  // namespace vardolin
