// The week profile, keyed change points, profile values, series groups and
// the price-step export of Datafil.h5 (see price_functions.hpp).
#include "market/export/price_functions.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "util/screen/console_sink.hpp"

#include <algorithm>
#include <cctype>

namespace vardolin {
namespace {

constexpr std::int32_t kWeekHours = 168;
constexpr std::size_t kGroupLength = 100;
constexpr std::size_t kStepNameLength = 70;

std::size_t sz(std::int64_t n) { return static_cast<std::size_t>(std::max<std::int64_t>(n, 0)); }

// The first row (1..R) of column c of block b whose key equals `key`; 0 when
// none. Sizes were checked by the caller.
std::int32_t find_key(std::span<const std::int32_t> keys, std::int32_t R, std::int32_t C, std::int32_t c,
                      std::int32_t b, std::int32_t key) {
  const std::size_t base = sz(static_cast<std::int64_t>(R) * (c - 1 + static_cast<std::int64_t>(C) * (b - 1)));
  for (std::int32_t r = 1; r <= R; ++r) {
    if (keys[base + sz(r - 1)] == key) return r;
  }
  return 0;
}

// Index of row r, column c, block b, all counted from 1, in a table with rows running fastest.
// With R = 3 and C = 4, cell (2, 3, 2) is 1 + 3 * (2 + 4 * 1) = 19.
std::size_t cell(std::int32_t R, std::int32_t C, std::int32_t r, std::int32_t c, std::int32_t b) {
  return sz(r - 1 + static_cast<std::int64_t>(R) * (c - 1 + static_cast<std::int64_t>(C) * (b - 1)));
}

// The block current for week w + 1 after week w.
std::int32_t next_block(std::span<const std::int32_t> E, std::int32_t b, std::int32_t w) {
  // E(b) is the last week of block b. With E = {10, 52}, block 1 serves weeks 1 to 10, and after
  // week 10 the test 11 > 10 gives block 2. The move is at most one block, so callers step through
  // the weeks in order; the last block stays in use after its end.
  if (w + 1 > E[sz(b - 1)] && b < static_cast<std::int32_t>(E.size())) return b + 1;
  return b;
}

// Checks of a keyed table: shapes and column numbers of the map.
bool table_fits(std::int32_t C, std::span<const std::int32_t> t, std::int32_t R, std::span<const std::int32_t> E,
                std::span<const std::int32_t> keys, std::span<const float> values, std::span<const std::int32_t> map,
                bool divide) {
  // E may not be empty because block 1 is read without a further test. R = 0 passes: the table
  // then has no cells and find_key finds nothing.
  if (C < 1 || R < 0 || E.empty() || map.size() < sz(kWeekHours) || t.size() < sz(C)) return false;
  const std::int64_t cells = static_cast<std::int64_t>(R) * C * static_cast<std::int64_t>(E.size());
  if (static_cast<std::int64_t>(keys.size()) < cells || static_cast<std::int64_t>(values.size()) < cells) {
    return false;
  }
  // After this loop the callers can index t and the tables by the map's columns unchecked. Zero
  // hours in t matter just for columns the map uses, and then if a division follows.
  for (std::int32_t h = 0; h < kWeekHours; ++h) {
    const std::int32_t c = map[sz(h)];
    if (c < 1 || c > C) return false;
    if (divide && t[sz(c - 1)] == 0) return false;
  }
  return true;
}

PArray<std::int32_t, 1> int_array(std::span<const std::int32_t> v) {
  PArray<std::int32_t, 1> a;
  a.allocate_extents({static_cast<std::int32_t>(v.size())});
  std::copy(v.begin(), v.end(), a.data());
  return a;
}

PArray<double, 1> double_array(std::span<const double> v) {
  PArray<double, 1> a;
  a.allocate_extents({static_cast<std::int32_t>(v.size())});
  std::copy(v.begin(), v.end(), a.data());
  return a;
}

}  // namespace

// Sizes both arrays to `points`, at least 1, and clears them. Storage of the right size is kept,
// so repeated calls with the same size do not allocate. Take views of Steg and Verdi after this
// call, as a change of size replaces the storage.
void Eksportarbeid::klargjor(std::int64_t points) {
  const std::int32_t n = static_cast<std::int32_t>(std::max<std::int64_t>(points, 1));
  if (!Steg.has_storage() || Steg.size() != n) Steg.allocate_extents({n});
  if (!Verdi.has_storage() || Verdi.size() != n) Verdi.allocate_extents({n});
  nullstill();
}

void Eksportarbeid::nullstill() {
  if (Steg.has_storage()) std::fill(Steg.data(), Steg.data() + Steg.size(), 0);
  if (Verdi.has_storage()) std::fill(Verdi.data(), Verdi.data() + Verdi.size(), 0.0);
}

// Cuts to 100 characters first and trims afterwards, so a blank laid bare by the cut goes too.
// "Nord  " becomes "NORD".
std::string datafil_group(std::string_view text) {
  std::string g(text.substr(0, std::min(text.size(), kGroupLength)));
  for (char& c : g) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!g.empty() && static_cast<unsigned char>(g.back()) <= 32) g.pop_back();
  return g;
}

// Run-length form of the hour map: neighbouring hours with the same period share a step. A map
// with 6 hours of period 1, 16 of 2 and 146 of 1 gives NSteg 3, Steg {6, 16, 146} and PENM {1, 2,
// 1}. Hours beyond the end of a short map count as period 0.
Ukeprofil LagUkeprofil(std::span<const std::int32_t> map) {
  Ukeprofil p;
  for (std::int32_t h = 0; h < kWeekHours; ++h) {
    const std::int32_t period = sz(h) < map.size() ? map[sz(h)] : 0;
    if (p.NSteg == 0 || period != p.PENM[sz(p.NSteg - 1)]) {
      ++p.NSteg;
      p.PENM[sz(p.NSteg - 1)] = period;
    }
    ++p.Steg[sz(p.NSteg - 1)];
  }
  p.LikLengde = true;
  for (std::int32_t r = 1; r < p.NSteg; ++r) {
    if (p.Steg[sz(r)] != p.Steg[0]) p.LikLengde = false;
  }
  return p;
}

// Builds a change-point series for one key: the value in hour 1, then a point at each hour where
// another value takes over. With column 1 in hours 1 to 12, column 2 in the rest, values 30 and 25
// and two weeks in one block, the points are 30 at hour 1, 25 at 13, 30 at 169 and 25 at 181.
// Refused input gives status 1 with m = 0.
int KomprimerNokkelserie(std::int32_t W, std::int32_t C, std::span<const std::int32_t> t, std::int32_t key,
                         std::int32_t R, std::span<const std::int32_t> E, std::span<const std::int32_t> nokler,
                         std::span<const float> verdier, std::span<const std::int32_t> map, bool divide,
                         std::int32_t& m, std::span<std::int32_t> steps, std::span<double> values) {
  m = 0;
  const std::int32_t weeks = std::max(W, 1);
  const std::size_t room = sz(static_cast<std::int64_t>(kWeekHours) * weeks);
  if (!table_fits(C, t, R, E, nokler, verdier, map, divide) || steps.size() < room || values.size() < room) {
    return 1;
  }
  auto value_of = [&](std::int32_t c, std::int32_t b, double& v) {
    const std::int32_t r = find_key(nokler, R, C, c, b, key);
    if (r == 0) return false;
    v = static_cast<double>(verdier[cell(R, C, r, c, b)]);
    if (divide) v /= static_cast<double>(t[sz(c - 1)]);
    return true;
  };
  // A key missing from the column of the first hour starts the series at 0, as value_of then
  // leaves `last` alone.
  double last = 0.0;
  (void)value_of(map[0], 1, last);
  steps[0] = 1;
  values[0] = last;
  m = 1;
  std::int32_t h = 1;
  std::int32_t b = 1;
  for (std::int32_t w = 1; w <= weeks; ++w) {
    // Reset every week because the block may have changed: the same column can then hold another
    // value.
    std::int32_t previous = 0;  // no column: the first hour is always examined
    for (std::int32_t l = 1; l <= kWeekHours; ++l, ++h) {
      const std::int32_t c = map[sz(l - 1)];
      if (c == previous) continue;
      previous = c;
      double v = 0.0;
      // A key absent from this column gives no point, so the last value stays in force through
      // those hours.
      if (value_of(c, b, v) && v != last) {
        steps[sz(m)] = h;
        values[sz(m)] = v;
        ++m;
        last = v;
      }
    }
    b = next_block(E, b, w);
  }
  return 0;
}

int HentProfilverdier(std::int32_t W, std::int32_t L, std::span<const std::int32_t> t, const Ukeprofil& profil,
                      std::span<const float> x, bool divide, std::int32_t& m, std::span<double> values) {
  m = 0;
  const std::int64_t needed = static_cast<std::int64_t>(std::max(W, 0)) * profil.NSteg;
  if (L < 1 || profil.NSteg < 0 || profil.NSteg > kWeekHours ||
      static_cast<std::int64_t>(x.size()) < static_cast<std::int64_t>(L) * std::max(W, 0) ||
      static_cast<std::int64_t>(values.size()) < needed) {
    return 1;
  }
  // Checked for the whole profile before a value is stored, so a failure leaves `values` as it was
  // and m at 0.
  for (std::int32_t r = 0; r < profil.NSteg; ++r) {
    const std::int32_t p = profil.PENM[sz(r)];
    if (p < 1 || p > L || (divide && (t.size() < sz(p) || t[sz(p - 1)] == 0))) return 1;
  }
  for (std::int32_t w = 1; w <= W; ++w) {
    for (std::int32_t r = 0; r < profil.NSteg; ++r) {
      const std::int32_t p = profil.PENM[sz(r)];
      // x has L rows and one column a week: period 3 of week 2 with L = 4 is element 2 + 4 * 1 =
      // 6. The output runs by week, then by profile step, so 2 weeks of 3 steps give m = 6.
      double v = static_cast<double>(x[sz(p - 1 + static_cast<std::int64_t>(L) * (w - 1))]);
      if (divide) v /= static_cast<double>(t[sz(p - 1)]);
      values[sz(m)] = v;
      ++m;
    }
  }
  return 0;
}

// Takes two forms: with `steps` a change-point series (Steg and Val), with an empty span just Val.
// resfile_error is asked after each stage so that the first failure ends the call with the
// message; datasets already written are not taken back.
int SkrivEndringsserie(std::string_view file, std::string_view path, std::int32_t m,
                       std::span<const std::int32_t> steps, std::span<const double> values, std::int32_t TypeFunk,
                       std::int32_t TimeStep, std::int32_t AkkType) {
  auto failed = [&] {
    console_write_line(" Error : " + std::string(file) + std::string(path) + "Tidsserie");
    return 1;
  };
  const bool change_points = !steps.empty();
  if (m < 0 || sz(m) > values.size() || (change_points && sz(m) > steps.size())) return failed();
  resfile_add_column_int(1, file, path, "Tidsserie", "NSteg", m);
  if (resfile_error()) return failed();
  if (change_points) {
    resfile_write_int_1d(1, file, path, "Steg", int_array(steps.first(sz(m))));
    if (resfile_error()) return failed();
  }
  resfile_write_double_1d(1, file, path, "Val", double_array(values.first(sz(m))));
  if (resfile_error()) return failed();
  resfile_add_column_int(1, file, path, "Tidsserie", "TypeFunk", TypeFunk);
  resfile_add_column_int(1, file, path, "Tidsserie", "TimeStep", TimeStep);
  resfile_add_column_int(1, file, path, "Tidsserie", "AkkType", AkkType, true);
  if (resfile_error()) return failed();
  return 0;
}

void SkrivDatafilInfo(std::int32_t NVerk, std::int32_t NTRINNSUM) {
  resfile_write_int(1, kDatafil, "Info", "NVerk", NVerk);
  resfile_write_int(1, kDatafil, "Info", "NTRINNSUM", NTRINNSUM);
}

// Argument errors are found before anything is written, whereas status 1 from inside the step loop
// leaves the earlier steps in the file.
int EksporterPrisfunksjoner(std::int32_t NTRINN, std::int32_t W, std::string_view gruppe,
                            std::span<const std::int32_t> t, const Prisfunksjonsdata& data,
                            std::span<const std::int32_t> map, Eksportarbeid& arbeid) {
  const std::int32_t R = data.R;
  const std::int32_t C = data.C;
  // table_fits is asked with `divide` on, since quantities are divided by the hours in t. It
  // measures Pris alone, so Mengde, read with the same R, C and blocks, has its own test.
  if (NTRINN < 0 || data.Navn.size() < sz(NTRINN) || data.Typekode.size() < sz(NTRINN) ||
      data.Posisjon.size() < sz(NTRINN) || !table_fits(C, t, R, data.Sluttuke, data.Nokkel, data.Pris, map, true) ||
      static_cast<std::int64_t>(data.Mengde.size()) <
          static_cast<std::int64_t>(R) * C * static_cast<std::int64_t>(data.Sluttuke.size())) {
    return 1;
  }
  const std::size_t nf = data.FormelPosisjon.size();
  if (data.Brekke.size() < nf || data.Akoeff.size() < nf || data.Bkoeff.size() < nf || data.Ckoeff.size() < nf) {
    return 1;
  }
  const std::int32_t weeks = std::max(W, 1);
  arbeid.klargjor(static_cast<std::int64_t>(kWeekHours) * weeks);
  const std::string G = datafil_group(gruppe);
  const Ukeprofil profil = LagUkeprofil(map);
  // The profile is written just for unequal step lengths, the case where the quantities below are
  // stored per profile step.
  if (!profil.LikLengde) {
    const std::string u = G + "/Ukeprofil";
    resfile_write_int(1, kDatafil, u, "NSteg", profil.NSteg);
    resfile_write_int_1d(1, kDatafil, u, "Steg", int_array(std::span(profil.Steg).first(sz(profil.NSteg))));
    resfile_write_int_1d(1, kDatafil, u, "PENM", int_array(std::span(profil.PENM).first(sz(profil.NSteg))));
  }
  resfile_write_int(1, kDatafil, G, "NTRINN", NTRINN);

  const std::span<std::int32_t> steps(arbeid.Steg.data(), sz(arbeid.Steg.size()));
  const std::span<double> values(arbeid.Verdi.data(), sz(arbeid.Verdi.size()));
  for (std::int32_t i = 1; i <= NTRINN; ++i) {
    const std::string P = G + "/Trinn_" + std::to_string(i);
    std::string name = data.Navn[sz(i - 1)].substr(0, kStepNameLength);
    resfile_add_column_int(1, kDatafil, P, "PrefFunc", "Id", i);
    resfile_add_column_char_array(1, kDatafil, P, "PrefFunc", "Name", std::span<const std::string>(&name, 1), true);

    const std::int32_t type = data.Typekode[sz(i - 1)];
    std::int32_t m = 0;
    int status = 0;
    if (type == 6 || type == 7) {
      std::size_t entry = nf;
      // Formula lookup in two hops: find a k with Posisjon(k) = i, then the formula whose
      // FormelPosisjon is that k. With Posisjon = {3, 1, 2}, step 2 leads to k = 3. A k without a
      // formula does not end the search; `entry` stays nf when none fits.
      for (std::size_t k = 1; k <= sz(NTRINN) && entry == nf; ++k) {
        if (data.Posisjon[k - 1] != i) continue;
        for (std::size_t j = 0; j < nf; ++j) {
          if (data.FormelPosisjon[j] == static_cast<std::int32_t>(k)) {
            entry = j;
            break;
          }
        }
      }
      const std::string path = P + "/Pris";
      if (entry == nf) {
        console_write_line(" error: " + std::string(kDatafil) + path + "PrisRekke");
        return 1;
      }
      resfile_add_column_int(1, kDatafil, path, "Tidsserie", "TypeFunk", 31);
      resfile_add_column_int(1, kDatafil, path, "Tidsserie", "TimeStep", 1);
      resfile_add_column_int(1, kDatafil, path, "Tidsserie", "AkkType", 2);
      resfile_add_column_int(1, kDatafil, path, "Tidsserie", "Hovedrekke", data.Hovedrekke);
      resfile_add_column_int(1, kDatafil, path, "Tidsserie", "B-rekke", data.Brekke[entry]);
      resfile_add_column_real(1, kDatafil, path, "Tidsserie", "A-koeff", data.Akoeff[entry]);
      resfile_add_column_real(1, kDatafil, path, "Tidsserie", "B-koeff", data.Bkoeff[entry]);
      resfile_add_column_real(1, kDatafil, path, "Tidsserie", "C-koeff", data.Ckoeff[entry], true);
      if (resfile_error()) {
        console_write_line(" error: " + std::string(kDatafil) + path + "PrisRekke");
        return 1;
      }
    } else {
      arbeid.nullstill();
      // Prices are passed undivided, while the quantities further down are divided by the hours.
      status = KomprimerNokkelserie(W, C, t, i, R, data.Sluttuke, data.Nokkel, data.Pris, map, false, m, steps,
                                    values);
      if (status == 0) status = SkrivEndringsserie(kDatafil, P + "/Pris", m, steps, values, 21, 1, 2);
      if (status != 0) return 1;
    }

    // Clears the price points, since the quantity series uses the same work arrays.
    arbeid.nullstill();
    if (!profil.LikLengde) {
      m = 0;
      std::int32_t b = 1;
      for (std::int32_t w = 1; w <= W; ++w) {
        for (std::int32_t r = 0; r < profil.NSteg; ++r) {
          const std::int32_t c = profil.PENM[sz(r)];
          const std::int32_t row = find_key(data.Nokkel, R, C, c, b, i);
          if (row == 0) continue;
          values[sz(m)] = static_cast<double>(data.Mengde[cell(R, C, row, c, b)]) / static_cast<double>(t[sz(c - 1)]);
          ++m;
        }
        b = next_block(data.Sluttuke, b, w);
      }
      status = SkrivProfilserie(kDatafil, P + "/Mengde", m, values, 23, 1, 1);
    } else {
      status = KomprimerNokkelserie(W, C, t, i, R, data.Sluttuke, data.Nokkel, data.Mengde, map, true, m, steps,
                                    values);
      if (status == 0) status = SkrivEndringsserie(kDatafil, P + "/Mengde", m, steps, values, 21, 1, 1);
    }
    if (status != 0) return 1;
  }
  return 0;
}

}  // namespace vardolin
