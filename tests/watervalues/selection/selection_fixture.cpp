// The two-sub-area system of the watercourse selection tests.
#include "selection_fixture.hpp"

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"

#include <vector>

namespace vardolin::test {

namespace {

// Gives the array the size of the list and shifts the index by one: v[0] goes to a(1).
void fill(PArray<std::int32_t, 1>& a, const std::vector<std::int32_t>& v) {
  a.allocate_extents({static_cast<std::int32_t>(v.size())});
  for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<std::int32_t>(i + 1)) = v[i];
}

void fill(PArray<float, 1>& a, const std::vector<float>& v) {
  a.allocate_extents({static_cast<std::int32_t>(v.size())});
  for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<std::int32_t>(i + 1)) = v[i];
}

// Discharge links and the upstream lists that follow from them.
void links(Delomraade& d, const std::vector<std::int32_t>& discharge) {
  const auto n = static_cast<std::int32_t>(discharge.size());
  d.nedstrom.allocate_extents({n, 3});
  // The upstream lists are reset before the loop because they grow by appending.
  d.oppstrom.assign(discharge.size(), Oppstromsliste{});
  for (std::int32_t p = 1; p <= n; ++p) {
    const std::int32_t to = discharge[static_cast<std::size_t>(p - 1)];
    d.nedstrom(p, 1) = to;
    // A 0 means the module discharges to no other module. With {3, 3, 4, 5, 0}, modules 1 and 2
    // both land in the list of module 3.
    if (to > 0) d.oppstrom[static_cast<std::size_t>(to - 1)].lister[0].push_back(p);
  }
}

// Each row of the argument becomes a column, verk(r, k) for plant k. The third number is the
// position the plant is tied to below, or 0 for none: {3, 3, 4} is at GAMMA and tied to DELTA.
void plants(Delomraade& d, const std::vector<std::array<std::int32_t, 3>>& rows) {
  const auto n = static_cast<std::int32_t>(rows.size());
  d.verk.allocate_extents({3, n});
  d.verk_niva.allocate_extents({3, n});
  for (std::int32_t k = 1; k <= n; ++k)
    for (std::int32_t r = 1; r <= 3; ++r) d.verk(r, k) = rows[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(r - 1)];
}

}  // namespace

Delomraadesystem make_system() {
  Delomraadesystem sys;
  sys.antall_delomr = 2;
  sys.antall_valgte = 2;
  sys.antall_moduler = 8;
  // Sub-area 2 starts at module 6, so its position 2 is module 6 + 2 - 1 = 7. Arrays of eight
  // entries use this system-wide number, while links and plants use positions.
  fill(sys.forste_modul, {1, 6});
  fill(sys.valgte, {1, 2});
  fill(sys.modulnr, {101, 102, 103, 104, 105, 201, 202, 203});
  sys.modulnavn.allocate_extents({8}, 20);
  const char* names[] = {"ALFA", "BETA", "GAMMA", "DELTA", "EPSILON", "ONE", "TWO", "THREE"};
  for (std::int32_t g = 1; g <= 8; ++g) sys.modulnavn.set_text(names[g - 1], g);
  fill(sys.moduler, {5, 3});
  fill(sys.eierandel, {1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
  fill(sys.bruk, {1, 1, 1, 1, 1, 1, 1, 1});
  fill(sys.fallkorr, {1, 1, 1, 1, 1, 1, 1, 1});
  fill(sys.antall_grupper, {2, 1});
  // Groups lie one sub-area after the other: 4 + 1 = 5 modules for sub-area 1, then 3 for sub-area
  // 2, which must agree with moduler.
  fill(sys.gruppe_moduler, {4, 1, 3});
  fill(sys.verk, {2, 1});
  fill(sys.gruppe_verk, {1, 1, 1});
  fill(sys.verk_eierandel, {1.0f, 1.0f, 1.0f});
  fill(sys.forste_verk, {1, 3});
  fill(sys.beregn, {-1, -1});
  sys.akk_verdi.allocate_extents({8});
  sys.delomr.resize(2);
  links(sys.omr(1), {3, 3, 4, 5, 0});
  plants(sys.omr(1), {{3, 3, 4}, {5, 5, 0}});
  links(sys.omr(2), {2, 3, 0});
  plants(sys.omr(2), {{2, 2, 0}});
  return sys;
}

int read_selection(const std::string& path, std::string_view text, Delomraadesystem& sys,
                   Modulfaktorlister& lists, std::string& console, std::int32_t maks_par) {
  // The file is written and opened under path, but the reader is handed a fixed name, so messages
  // show VASSDRAG.CSV wherever the file lies.
  write_file(path, text);
  const int unit = FREE_UNIT();
  EXPECT_EQ(opeseq(unit, path, "OLD", "READ"), 0);
  int status = 0;
  console = stdout_of([&] { status = LesVassdragsfil(unit, "VASSDRAG.CSV", sys, maks_par, lists); });
  (void)close_unit(unit);
  return status;
}

}  // namespace vardolin::test
