// Price series, SUMPRE groups, wind power and firm power into Datafil.h5
// (see export_series.hpp).
#include "market/export/export_series.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "series/compact/series_compact.hpp"
#include "series/compact/week_blocks.hpp"
#include "util/files/files.hpp"
#include "util/screen/console_sink.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace vardolin {
namespace {

constexpr std::int32_t kWeekHours = 168;

// Negatives are clamped to 0, because a plain cast would turn -1 into a huge number and upset the
// size comparisons below.
std::size_t sz(std::int64_t n) { return static_cast<std::size_t>(std::max<std::int64_t>(n, 0)); }

bool file_exists(std::string_view name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(os_path(name), ec);
}

PArray<std::int32_t, 1> int_array(std::span<const std::int32_t> v) {
  PArray<std::int32_t, 1> a;
  a.allocate_extents({static_cast<std::int32_t>(v.size())});
  std::copy(v.begin(), v.end(), a.data());
  return a;
}

// A view of the whole work array, built anew at each call so that it follows the storage klargjor
// last set up. A view kept from before a klargjor with another size would refer to the old
// storage.
std::span<std::int32_t> steps_of(Eksportarbeid& a) { return {a.Steg.data(), sz(a.Steg.size())}; }
std::span<double> values_of(Eksportarbeid& a) { return {a.Verdi.data(), sz(a.Verdi.size())}; }

// The three members of a regular series' description.
void regular_series(std::string_view file, std::string_view group, std::string_view table) {
  resfile_add_column_int(1, file, group, table, "TypeFunk", 1);
  resfile_add_column_int(1, file, group, table, "TimeStep", 1);
  resfile_add_column_int(1, file, group, table, "AkkType", 1, true);
}

}  // namespace

void EksporterPrisrekker(std::span<const PrisRekke> serier) {
  const auto n = static_cast<std::int32_t>(serier.size());
  resfile_write_int(1, kDatafil, "Info", "NPrisrekker", n);
  resfile_write_int(1, kDatafil, "Prisrekker", "NPrisrekker", n);
  for (std::int32_t i = 1; i <= n; ++i) {
    const PrisRekke& r = serier[sz(i - 1)];
    const std::string P = "Prisrekker/Prisrekke_" + std::to_string(i);
    // Kept in a local since the column call takes a span over one string, which needs an object
    // that lives through the call. Longer names are cut to 60 characters.
    const std::string name = r.Serienavn.substr(0, 60);
    resfile_add_column_char_array(1, kDatafil, P, "Data", "Navn", std::span<const std::string>(&name, 1));
    resfile_add_column_int(1, kDatafil, P, "Data", "Nr", i);
    resfile_add_column_int(1, kDatafil, P, "Data", "NSim", r.NSIM);
    resfile_add_column_int(1, kDatafil, P, "Data", "NScen", r.NSCEN);
    resfile_add_column_int(1, kDatafil, P, "Data", "NPenm", r.NPENM);
    resfile_add_column_int(1, kDatafil, P, "Data", "JStart", r.JSTART);
    resfile_add_column_int(1, kDatafil, P, "Data", "JSlutt", r.JSLUTT);
    resfile_add_column_int(1, kDatafil, P, "Data", "Serie", r.SERIE ? 1 : 0);
    resfile_add_column_int(1, kDatafil, P, "Data", "Startaar", r.STARTAAR, true);
    if (r.Ntimen.has_storage()) resfile_write_int_1d(1, kDatafil, P, "NTIMEN", r.Ntimen);
    if (r.hist.has_storage()) resfile_write_int_1d(1, kDatafil, P, "HIST", r.hist);
    if (r.UkeV.has_storage()) resfile_write_real_3d(1, kDatafil, P, "UkeVerdi", r.UkeV);
    if (!r.UkeM.empty()) {
      PArray<float, 1> m;
      m.allocate_extents({static_cast<std::int32_t>(r.UkeM.size())});
      std::copy(r.UkeM.begin(), r.UkeM.end(), m.data());
      resfile_write_real_1d(1, kDatafil, P, "UkeMiddel", m);
    }
    if (r.Prisavsn.has_storage()) resfile_write_real_2d(1, kDatafil, P, "PrisavsnMiddel", r.Prisavsn);
    if (r.PUkeFakt.has_storage()) resfile_write_real_2d(1, kDatafil, P, "PUkeFakt", r.PUkeFakt);
    // Written even when Val has no storage, so the Tidsserie table alone does not prove that PrisR
    // exists.
    regular_series(kDatafil, P, "Tidsserie");
    if (r.Val.has_storage()) {
      PArray<double, 4> wide;
      wide.allocate(r.Val.lowers(), r.Val.extents());
      std::transform(r.Val.begin(), r.Val.end(), wide.data(), [](float v) { return static_cast<double>(v); });
      resfile_write_double_4d(1, kDatafil, P, "PrisR", wide);
    }
  }
}

int EksporterSumpreGrupper(const Ukeprofil& profil, std::int32_t W, std::int32_t NG, std::int32_t L,
                           std::span<const std::int32_t> D, std::span<const std::int32_t> AntOmr,
                           std::span<const std::int32_t> DG, std::int32_t& NV) {
  NV = 0;
  // The tests for negative counts are needed because sz turns a negative count into 0, which any
  // span would satisfy. L * NG is formed in 64 bits so that large counts cannot wrap and slip past
  // the length test.
  if (NG < 0 || L < 0 || W < 0 || profil.NSteg < 0 || profil.NSteg > kWeekHours || D.size() < sz(L) ||
      AntOmr.size() < sz(NG) || DG.size() < sz(static_cast<std::int64_t>(L) * NG)) {
    return 1;
  }
  // AntOmr is checked for every group ahead of the first write, since a bad last group found in
  // the writing loop would leave a half-written SUMPRE head.
  for (std::int32_t g = 0; g < NG; ++g) {
    if (AntOmr[sz(g)] < 0 || AntOmr[sz(g)] > L) return 1;
  }
  const std::span<const std::int32_t> steg(profil.Steg.data(), sz(profil.NSteg));
  const std::span<const std::int32_t> penm(profil.PENM.data(), sz(profil.NSteg));
  resfile_write_int(1, kDatafil, "SUMPRE/Ukeprofil", "NSteg", profil.NSteg);
  resfile_write_int_1d(1, kDatafil, "SUMPRE/Ukeprofil", "Steg", int_array(steg));
  resfile_write_int_1d(1, kDatafil, "SUMPRE/Ukeprofil", "PENM", int_array(penm));
  // Values per series over all weeks: 21 steps a week over 52 weeks give NV = 1092.
  NV = profil.NSteg * W;
  resfile_write_int(1, kDatafil, "SUMPRE", "NSteg", NV);
  resfile_write_int(1, kDatafil, "SUMPRE", "NGrupper", NG);
  resfile_write_int_1d(1, kDatafil, "SUMPRE", "DELOMR_I_GRUPPE", int_array(D.first(sz(L))));
  for (std::int32_t g = 1; g <= NG; ++g) {
    const std::string P = "SUMPRE/GRUPPE_" + std::to_string(g);
    const std::int32_t count = AntOmr[sz(g - 1)];
    resfile_write_int(1, kDatafil, P, "AntOmr", count);
    // DG is stored column by column with L rows, so group g starts at L * (g - 1): with L = 5,
    // group 3 starts at element 10. Just the first `count` entries of the column are written.
    resfile_write_int_1d(1, kDatafil, P, "Delomr", int_array(DG.subspan(sz(static_cast<std::int64_t>(L) * (g - 1)),
                                                                        sz(count))));
  }
  return 0;
}

int EksporterSumpreSerier(bool typefunk22, std::int32_t NG, std::int32_t M, std::int32_t MTRINN, std::int32_t NV,
                          std::span<const double> V, bool lukk, Eksportarbeid& /*arbeid*/) {
  if (!file_exists(kDatafil)) {
    console_write_line(" filen : Datafil.h5 finnes ikke");
    return 1;
  }
  // V must hold all M steps of each group, also those above MTRINN, because M and not MTRINN is
  // the stride of the array.
  if (NG < 0 || M < 0 || NV < 0 || MTRINN < 0 || MTRINN > M ||
      static_cast<std::int64_t>(V.size()) < static_cast<std::int64_t>(NV) * M * 2 * NG) {
    return 1;
  }
  resfile_open(1, kDatafil);
  if (resfile_error()) {
    console_write_line(" filen : Datafil.h5 finnes ikke");
    return 1;
  }
  const std::int32_t typefunk = typefunk22 ? 22 : 23;
  int status = 0;
  for (std::int32_t g = 1; g <= NG; ++g) {
    const std::string P = "SUMPRE/GRUPPE_" + std::to_string(g) + "/";
    for (std::int32_t kind = 1; kind <= 2; ++kind) {
      for (std::int32_t k = 1; k <= MTRINN; ++k) {
        // Offset in V(NV, M, 2, NG) with the first index running fastest. With NV = 10 and M = 3,
        // group 2, price (kind 2), step 1 starts at 10 * (0 + 3 * (1 + 2)) = 90.
        const std::int64_t start = static_cast<std::int64_t>(NV) * (k - 1 + static_cast<std::int64_t>(M) *
                                                                                 (kind - 1 + 2 * (g - 1)));
        const std::string path = P + (kind == 1 ? "Mengde_" : "Pris_") + std::to_string(k);
        // `kind` doubles as the last argument, 1 for quantity and 2 for price, the same AkkType
        // values that EksporterPrisfunksjoner uses. A failure is remembered in `status` while the
        // loops go on.
        if (SkrivProfilserie(kDatafil, path, NV, V.subspan(sz(start), sz(NV)), typefunk, 1, kind) != 0) status = 1;
      }
    }
  }
  resfile_write_int(1, kDatafil, "SUMPRE", "MTRINNAKTIV", MTRINN);
  if (lukk) resfile_close(1, kDatafil);
  return status;
}

// A failed read and a stored 0 give the same result, so callers cannot tell them apart;
// EksporterVindkraft treats both as a group without wind.
std::int32_t LesHeltallH5(std::string_view file, std::string_view group, std::string_view name) {
  PArray<std::int32_t, 1> a;
  if (h5r_read_i4_1d(file, group, name, a) != 0 || !a.has_storage() || a.size() < 1) return 0;
  return *a.data();
}

int EksporterVindkraft(std::string_view gruppe, Eksportarbeid& arbeid) {
  const std::string G = datafil_group(gruppe);
  if (!file_exists(kVindkraftfil)) return 0;
  const std::int32_t flag = LesHeltallH5(kVindkraftfil, G, "Data");
  // The low bit alone decides: 1 and 3 mean wind, 0 and 2 mean none.
  if ((flag & 1) == 0) {
    h5r_close_file(kVindkraftfil);
    resfile_write_int(1, kDatafil, G, "HarVind", 0);
    return 0;
  }
  const std::int32_t NDOGN = LesHeltallH5(kVindkraftfil, G, "NDOGN");
  const std::int32_t NTIME = LesHeltallH5(kVindkraftfil, G, "NTIME");
  PArray<float, 3> wind;
  const int status = h5r_read_r4_3d(kVindkraftfil, G, "Vindkraft", wind);
  h5r_close_file(kVindkraftfil);
  if (status != 0 || !wind.has_storage()) return 1;
  std::vector<double> data(sz(wind.size()));
  std::transform(wind.begin(), wind.end(), data.begin(), [](float v) { return static_cast<double>(v); });
  // HarVind = 1 waits until the wind data has been read; a failed read returns above without
  // touching Datafil.h5.
  resfile_write_int(1, kDatafil, G, "HarVind", 1);
  return SkrivVindserier(kDatafil, G, NTIME, NDOGN, wind.extent(1), wind.extent(2), wind.extent(3), data, arbeid);
}

int SkrivVindserier(std::string_view file, std::string_view G, std::int32_t NTIME, std::int32_t NDOGN,
                    std::int32_t Nd, std::int32_t Nw, std::int32_t NSim, std::span<const double> data,
                    Eksportarbeid& arbeid) {
  if (Nd < 0 || Nw < 0 || NSim < 0 ||
      static_cast<std::int64_t>(data.size()) < static_cast<std::int64_t>(Nd) * Nw * NSim) {
    return 1;
  }
  resfile_write_int(1, file, G, "NSim", NSim);
  if (NTIME == 24 && NDOGN == 7) {
    regular_series(file, G, "Vindserie");
    PArray<double, 3> all;
    all.allocate_extents({Nd, Nw, NSim});
    std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(all.size()), all.data());
    resfile_write_double_3d(1, file, G, "Vindkr", all);
    return resfile_error() ? 1 : 0;
  }
  const bool daily = NTIME == 1 && NDOGN == 7;
  const bool weekly = NTIME == 1 && NDOGN == 1;
  if (!daily && !weekly) return 0;
  const std::int32_t hours = daily ? 24 : kWeekHours;
  // Room for 168 hours a week, or for Nd values if that is more; 52 weeks of daily data give 168 *
  // 52 = 8736 places. Done once, as all simulations have the same size.
  arbeid.klargjor(static_cast<std::int64_t>(std::max(Nd, kWeekHours)) * std::max(Nw, 1));
  const std::size_t per_sim = sz(static_cast<std::int64_t>(Nd) * Nw);
  for (std::int32_t s = 1; s <= NSim; ++s) {
    arbeid.nullstill();
    std::int32_t m = 0;
    if (KomprimerSerie(hours, Nd, Nw, data.subspan(per_sim * sz(s - 1), per_sim), m, steps_of(arbeid),
                       values_of(arbeid)) != 0) {
      return 1;
    }
    if (SkrivEndringsserie(file, std::string(G) + "iSim_" + std::to_string(s), m, steps_of(arbeid),
                           values_of(arbeid), 21, 1, 1) != 0) {
      return 1;
    }
  }
  return 0;
}

int EksporterFastkraft(const Fastkraftgrunnlag& grunnlag, std::span<const Fastkraftobjekt> objekter,
                       Eksportarbeid& arbeid) {
  const std::int32_t W = grunnlag.W;
  const std::int32_t L = grunnlag.L;
  const std::int32_t NAar = std::max(grunnlag.NAar, 0);
  const Ukeprofil profil = LagUkeprofil(grunnlag.Timekart);
  arbeid.klargjor(static_cast<std::int64_t>(std::max(W, 1)) * kWeekHours);
  const std::size_t per_year = sz(static_cast<std::int64_t>(L) * W);
  // Load-period map for the scenario values: all 168 hours point at row 1, so one value a week can
  // be handled as a table with a single row.
  const std::vector<std::int32_t> one_row(kWeekHours, 1);
  for (const Fastkraftobjekt& o : objekter) {
    // Lengths are tested per object as its turn comes, so an object refused here leaves those
    // before it in the file.
    if (o.Verdi.size() < per_year || (o.HarTempKorr && o.TempKorr.size() < per_year * sz(NAar)) ||
        (o.HarScenario && o.Scenario.size() < sz(static_cast<std::int64_t>(W) * NAar))) {
      return 1;
    }
    const std::string P = datafil_group(std::string_view(o.Navn).substr(0, std::min<std::size_t>(o.Navn.size(), 20))) +
                          "/Fastkraft";
    std::int32_t m = 0;
    arbeid.nullstill();
    // The values are divided by the hours of their load period, which turns a sum for the period
    // into a value per hour. `m` comes back as the number of values and tells the writer how much
    // of the work array to use.
    if (HentProfilverdier(W, L, grunnlag.Timer, profil, o.Verdi, true, m, values_of(arbeid)) != 0 ||
        SkrivProfilserie(kDatafil, P, m, values_of(arbeid), 23, 1, 1) != 0) {
      return 1;
    }
    resfile_write_logical(1, kDatafil, P, "LTempKorr", o.HarTempKorr ? 1 : 0);
    if (o.HarTempKorr) {
      // Year j is the slice of L * W values from per_year * (j - 1); with L = 4 and W = 52, year 3
      // starts at element 416.
      for (std::int32_t j = 1; j <= NAar; ++j) {
        arbeid.nullstill();
        if (HentProfilverdier(W, L, grunnlag.Timer, profil, o.TempKorr.subspan(per_year * sz(j - 1), per_year), true,
                              m, values_of(arbeid)) != 0 ||
            SkrivProfilserie(kDatafil, P + "/TempKorr_" + std::to_string(j), m, values_of(arbeid), 23, 1, 1) != 0) {
          return 1;
        }
      }
    }
    bool scenario = false;
    if (o.HarScenario) {
      for (std::size_t i = 0; i < sz(static_cast<std::int64_t>(W) * NAar) && !scenario; ++i) {
        scenario = o.Scenario[i] != 0.0F;  // a NaN is not 0
      }
    }
    resfile_write_logical(1, kDatafil, P, "LFTAVH", scenario ? 1 : 0);
    if (scenario) {
      for (std::int32_t j = 1; j <= NAar; ++j) {
        arbeid.nullstill();
        // One value a week, held through every hour of its week.
        if (KomprimerTimeverdier(W, 1, one_row, o.Scenario.subspan(sz(W) * sz(j - 1), sz(W)), m,
                                 values_of(arbeid)) != 0) {
          return 1;
        }
        // KomprimerTimeverdier delivers values without steps. The steps still go along as a
        // non-empty span of zeros, because SkrivEndringsserie writes no Steg when it gets an empty
        // one.
        std::fill(steps_of(arbeid).begin(), steps_of(arbeid).end(), 0);
        if (SkrivEndringsserie(kDatafil, P + "/ScenFast_" + std::to_string(j), m, steps_of(arbeid),
                               values_of(arbeid), 23, 1, 1) != 0) {
          return 1;
        }
      }
    }
    if (o.HarTempKorr || scenario) resfile_write_int(1, kDatafil, P, "NAar", grunnlag.NAar);
    // The logical and integer writes above give no status here, so their errors are picked up once
    // per object.
    if (resfile_error()) return 1;
  }
  return 0;
}

// Works in two passes so that a refused call leaves `table` untouched: the first looks for rows
// beyond b, the second writes. With d = 4, b = 10 and keys {3, 5, 3}, key 3 fills rows 5 and 7;
// row 7 of column 2 is element 4 + 3 - 1 + 10 = 16.
int FyllNokkelrad(std::int32_t n, std::span<const std::int32_t> keys, std::span<const std::int32_t> t,
                  std::int32_t key, std::int32_t d, std::int32_t b, bool divide, std::span<const float> x,
                  std::int32_t m, std::span<double> table) {
  if (n < 0 || m < 0 || b < 0 || d < 0 || keys.size() < sz(n) || x.size() < sz(m) ||
      table.size() < sz(static_cast<std::int64_t>(b) * m)) {
    return 1;
  }
  double divisor = 1.0;
  if (divide) {
    // `key` is also the index into t, so one divisor serves every matching row and is looked up
    // once. A zero is refused before it can give infinite values.
    if (key < 1 || sz(key) > t.size() || t[sz(key - 1)] == 0) return 1;
    divisor = static_cast<double>(t[sz(key - 1)]);
  }
  for (std::int32_t j = 1; j <= n; ++j) {
    if (keys[sz(j - 1)] == key && d + j > b) return 1;
  }
  for (std::int32_t j = 1; j <= n; ++j) {
    if (keys[sz(j - 1)] != key) continue;
    for (std::int32_t c = 1; c <= m; ++c) {
      double v = static_cast<double>(x[sz(c - 1)]);
      if (divide) v /= divisor;
      table[sz(d + j - 1 + static_cast<std::int64_t>(b) * (c - 1))] = v;
    }
  }
  return 0;
}

}  // namespace vardolin
