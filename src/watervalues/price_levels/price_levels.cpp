// Reading the price-level file PRICE_LEVELS.BRUV of the multi-area model.
#include "watervalues/price_levels/price_levels.hpp"

#include <array>
#include <cstring>
#include <filesystem>
#include <span>
#include <vector>

#include "util/files/files.hpp"

namespace vardolin {

namespace {

constexpr int kForsteLengde = 64;  // record length of the first open (bytes)

// Record 1: L, n, m.
struct Hode {
  std::int32_t L = 0;
  std::int32_t n = 0;
  std::int32_t m = 0;
};

int les_hode(int unit, Hode& hode) {
  std::array<std::int32_t, 3> ord{};
  const int st = read_record_num(unit, 1, std::as_writable_bytes(std::span(ord)), 12);
  if (st != 0) return st;
  hode = {ord[0], ord[1], ord[2]};
  return 0;
}

int aapne(int unit, const std::string& navn, int lengde) {
  int recl = lengde;
  return opedir(unit, navn, "OLD", "READ", recl);
}

// Record 1 describes a file this reader can take: the counts are not
// negative, a level record fits in L, and the counts are no larger than the
// file could hold (so that no absurd storage is taken for a damaged file).
bool hode_holder(const Hode& hode, const std::string& navn) {
  if (hode.n < 0 || hode.m < 0 || hode.L < 1) return false;
  if (static_cast<std::int64_t>(hode.L) < kPrisnivaaNavnLengde + 4 + 4 * static_cast<std::int64_t>(hode.m)) return false;
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(os_path(navn), ec);
  if (ec) return false;
  const auto ord = static_cast<std::int64_t>(bytes / 4);
  return hode.n <= ord && static_cast<std::int64_t>(hode.n) * hode.m <= ord;
}

void standardnivaa(Prisnivaaer& nivaaer) {
  nivaaer.AntNivaaer = 1;
  if (!nivaaer.Nivaaverdi.has_storage()) nivaaer.Nivaaverdi.allocate_extents({1});
  if (nivaaer.Nivaaverdi.size() > 0) nivaaer.Nivaaverdi(1) = kStandardPrisnivaa;
  std::string navn = "SUMPRE";
  BUILD_FILENAME(navn, "", "BRUV");
  nivaaer.Navn.allocate_extents({1}, kPrisnivaaNavnLengde);
  nivaaer.Navn.set_text(navn, 1);
}

// Reads the levels; false on any failure (the unit is then closed).
bool les_nivaaer(Prisnivaaer& nivaaer) {
  const std::string navn = prisnivaafilnavn();
  const int unit = FREE_UNIT();
  if (aapne(unit, navn, kForsteLengde) != 0) return false;
  Hode hode;
  if (les_hode(unit, hode) != 0 || !hode_holder(hode, navn)) {
    (void)CLOSE_UNIT(unit);
    return false;
  }
  if (CLOSE_UNIT(unit) != 0) return false;

  nivaaer.AntNivaaer = hode.n;
  nivaaer.AntVerdier = hode.m;
  nivaaer.Verdier.allocate_extents({hode.n, hode.m});
  nivaaer.Navn.allocate_extents({hode.n}, kPrisnivaaNavnLengde);
  nivaaer.Nivaaverdi.allocate_extents({hode.n});

  if (aapne(unit, navn, hode.L) != 0) return false;
  const std::size_t lengde = kPrisnivaaNavnLengde + 4 + 4 * static_cast<std::size_t>(hode.m);
  std::vector<std::byte> post(lengde);
  for (std::int32_t i = 1; i <= hode.n; ++i) {
    if (read_record_num(unit, i + 1, post, static_cast<int>(lengde)) != 0) {
      (void)CLOSE_UNIT(unit);
      return false;
    }
    nivaaer.Navn.set_text(std::string_view(reinterpret_cast<const char*>(post.data()), kPrisnivaaNavnLengde), i);
    std::memcpy(&nivaaer.Nivaaverdi(i), post.data() + kPrisnivaaNavnLengde, 4);
    for (std::int32_t j = 1; j <= hode.m; ++j)
      std::memcpy(&nivaaer.Verdier(i, j), post.data() + kPrisnivaaNavnLengde + 4 * j, 4);
  }
  return CLOSE_UNIT(unit) == 0;
}

}  // namespace

std::string prisnivaafilnavn() {
  std::string navn = "PRICE_LEVELS";
  BUILD_FILENAME(navn, "", "BRUV");
  return navn;
}

std::int32_t LesAntallPrisnivaaer() {
  const std::string navn = prisnivaafilnavn();
  const int unit = FREE_UNIT();
  if (aapne(unit, navn, kForsteLengde) != 0) return 1;
  Hode hode;
  const int st = les_hode(unit, hode);
  // The unit is closed also after a failed read: it belongs to no caller.
  (void)CLOSE_UNIT(unit);
  return st == 0 ? hode.n : 1;
}

void LesPrisnivaaer(Prisnivaaer& nivaaer) {
  if (!les_nivaaer(nivaaer)) standardnivaa(nivaaer);
}

void frigi_prisnivaaer(Prisnivaaer& nivaaer) {
  nivaaer.AntNivaaer = 1;
  nivaaer.AntVerdier = 0;
  nivaaer.Navn.release();
  nivaaer.Nivaaverdi.release();
  nivaaer.Verdier.release();
}

}  // namespace vardolin
