// The model program on damaged copies of the demo data set: each input file
// it reads missing, empty, cut short, garbled, with a count far too large,
// with a value that is not a finite number, or (HDF5 files) a dataset of the
// wrong element type or rank. Every run must end with a non-zero exit
// status, the lines that close its output (before the common ending's
// notice) must name the damaged file, and no temporary file may be left;
// where the case names an item (series or dataset) the closing lines name
// it too.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "run/program_run.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using vardolin::test::read_file;
using vardolin::test::TempDir;
using vardolin::test::write_file;

enum class Skade {
  Mangler,      // removed
  Tom,          // emptied
  Avkortet,     // cut to its first third
  Tekst,        // replaced by a line of text
  Heltall,      // a 4-byte integer at `offset` set to `tall`
  IkkeTall,     // a 4-byte real at `offset` set to NaN
  IkkeTallAlle, // the first 4-byte real of every record of `offset` bytes after the first set to NaN
  ReellUker,    // the 4-byte real at `offset` in each of the restriction file's week records set to `tall`
  Bytt,         // the first occurrence of `fra` replaced by `til`
  Mappe,        // a folder takes the file's name (a result file that cannot be created)
  // HDF5: the dataset `fra` replaced by one of the same values and
  // attributes but
  H5Tekst,      //   of fixed-length texts
  H5Reell,      //   of 8-byte reals (the old values plus one half)
  H5Rang2,      //   of two dimensions (the old values as the one row of 1 x n)
  H5IkkeTall,   //   with its element `offset` (8-byte reals) set to NaN, in place
  H5Uendelig,   //   with its element `offset` (8-byte reals) set to infinity, in place
  H5Felt,       //   with the field `til` of its record `offset` set to `tall`, in place
};

struct Skadetilfelle {
  const char* navn;  // the case's name in the test output
  const char* fil;
  Skade skade;
  std::int64_t offset = 0;
  std::int64_t tall = 0;
  const char* fra = "";
  const char* til = "";
  // Closing lines that must name the file: the price-series reader's
  // failure block names it at its head, some lines above its end.
  std::size_t linjer = 3;
  // An item the closing lines must name as well (series, dataset), or "".
  const char* element = "";
  // ENMRES.h5 must be there after the run, a whole HDF5 file.
  bool resultater = false;
};

void PrintTo(const Skadetilfelle& t, std::ostream* os) { *os << t.navn; }

// Byte positions in the demo data set (four modules, one pump, 208 week
// records of 256 bytes in DYNMODELL.SIMT; 336-byte records in the
// water-value file).
constexpr std::int64_t kDynPost = 256;
constexpr std::int64_t kDynUker = 208;
constexpr std::int64_t kDynBeskrivelse4 = (kDynUker + 4) * kDynPost;  // outlet levels, heads, volumes, ...
constexpr std::int64_t kDynBeskrivelse6 = (kDynUker + 6) * kDynPost;  // topology, coupling codes
constexpr std::int64_t kDynBeskrivelse8 = (kDynUker + 8) * kDynPost;  // the pump record
constexpr std::int64_t kStor = std::numeric_limits<std::int32_t>::max();

const Skadetilfelle kSkader[] = {
    {"control_missing", "STYREFIL-PB027.YRK", Skade::Mangler},
    {"control_huge_NMOD", "STYREFIL-PB027.YRK", Skade::Heltall, 0, kStor},
    {"control_huge_NPUMP", "STYREFIL-PB027.YRK", Skade::Heltall, 4, kStor},
    {"dynmodell_missing", "DYNMODELL.SIMT", Skade::Mangler},
    {"dynmodell_empty", "DYNMODELL.SIMT", Skade::Tom},
    {"dynmodell_truncated", "DYNMODELL.SIMT", Skade::Avkortet},
    {"dynmodell_text", "DYNMODELL.SIMT", Skade::Tekst},
    {"dynmodell_huge_NMOD", "DYNMODELL.SIMT", Skade::Heltall, 8, kStor},
    {"dynmodell_huge_NTEKST", "DYNMODELL.SIMT", Skade::Heltall, 20, kStor},
    {"dynmodell_huge_NLISTE", "DYNMODELL.SIMT", Skade::Heltall, 28, kStor},
    {"dynmodell_pump_to_module_99", "DYNMODELL.SIMT", Skade::Heltall, kDynBeskrivelse8 + 4, 99},
    {"dynmodell_NaN_volume", "DYNMODELL.SIMT", Skade::IkkeTall, kDynBeskrivelse4 + 2 * 16},
    {"dynmodell_NaN_week_value", "DYNMODELL.SIMT", Skade::IkkeTall, kDynPost},
    // Values of the right type that cannot stand: a negative reservoir
    // (module 1's maximum volume of -500 in every week), a discharge into
    // module 99 of 4, a pump from module 1 into module 1.
    {"dynmodell_negative_reservoir", "DYNMODELL.SIMT", Skade::ReellUker, 0, -500, "", "", 3, "module 1"},
    {"dynmodell_discharge_to_module_99", "DYNMODELL.SIMT", Skade::Heltall, kDynBeskrivelse6, 99, "", "", 3,
     "discharge index 99"},
    {"dynmodell_pump_into_its_own_module", "DYNMODELL.SIMT", Skade::Heltall, kDynBeskrivelse8 + 8, 1, "", "", 3,
     "pump 1"},
    {"model_h5_missing", "model.h5", Skade::Mangler},
    {"model_h5_empty", "model.h5", Skade::Tom},
    {"model_h5_truncated", "model.h5", Skade::Avkortet},
    {"model_h5_text", "model.h5", Skade::Tekst},
    {"historical_h5_missing", "historical.h5", Skade::Mangler},
    {"historical_h5_truncated", "historical.h5", Skade::Avkortet},
    {"historical_h5_text", "historical.h5", Skade::Tekst},
    {"watervalues_missing", "VVERD_000.KIRO", Skade::Mangler},
    {"watervalues_empty", "VVERD_000.KIRO", Skade::Tom},
    {"watervalues_huge_points", "VVERD_000.KIRO", Skade::Heltall, 4, kStor},
    {"watervalues_NaN", "VVERD_000.KIRO", Skade::IkkeTallAlle, 336},
    {"prices_missing", "DEMO.pri", Skade::Mangler},
    {"prices_truncated", "DEMO.pri", Skade::Avkortet},
    {"prices_text", "DEMO.pri", Skade::Tekst, 0, 0, "", "", 10},
    {"prices_NaN", "DEMO.pri", Skade::Bytt, 0, 0, "27.2955930", "NaN", 10},
    {"price_model_missing", "DEMO.PRISMOD", Skade::Mangler},
    {"price_model_text", "DEMO.PRISMOD", Skade::Tekst},
    {"penalty_file_non_numeric", "straff.CPAR", Skade::Bytt, 0, 0, "0.500000000", "abc"},
    // Costs and penalties the stage LPs cannot take.
    {"penalty_file_1e30", "straff.CPAR", Skade::Bytt, 0, 0, "'CFLOMBAK', 0.500000000", "'CFLOMBAK', 1.0E30", 3,
     "CFLOMBAK"},
    // The refusal's bound itself, either sign, on a standard line and on a
    // module's special value (a block appended after the standard lines).
    {"penalty_file_1e20", "straff.CPAR", Skade::Bytt, 0, 0, "'CFLOMFRAM', 0.500000000", "'CFLOMFRAM', 1.0E20", 3,
     "CFLOMFRAM"},
    {"penalty_file_minus_1e20", "straff.CPAR", Skade::Bytt, 0, 0, "'CFORBBAK', 0.200000003", "'CFORBBAK', -1.0E20",
     3, "CFORBBAK"},
    {"penalty_file_module_value_1e20", "straff.CPAR", Skade::Bytt, 0, 0, "'CFORBBAK', 0.200000003, 'STRAFF/VOLUM'\n",
     "'CFORBBAK', 0.200000003, 'STRAFF/VOLUM'\n 101\n 1\n 'CFORBFRAM' 'V'\n 1\n 1 52 1.0E20\n", 3, "CFORBFRAM"},
    {"parameters_CTANK_1e30", "vardolin.CPAR", Skade::Bytt, 0, 0, "CTANK                100.0,",
     "CTANK                1.0E30,", 3, "CTANK"},
    {"parameters_CFORB_STYR_minus_1e20", "vardolin.CPAR", Skade::Bytt, 0, 0, "0.10E-02,", "-1.0E20,", 3,
     "CFORB_STYR"},
    {"parameters_CFLOM_STYR_1e25", "vardolin.CPAR", Skade::Bytt, 0, 0, "0.20E-02,", "1.0E25,", 3, "CFLOM_STYR"},
    // The area file and the load-period file it leads to: the dialog asks
    // again, every later answer is taken as another area file's name, and
    // the run ends when the answers run dry, naming the file that failed.
    {"area_file_missing", "DEMO.ENMD", Skade::Mangler},
    {"area_file_empty", "DEMO.ENMD", Skade::Tom},
    {"area_file_truncated", "DEMO.ENMD", Skade::Avkortet},
    {"area_file_text", "DEMO.ENMD", Skade::Tekst},
    {"area_file_NaN", "DEMO.ENMD", Skade::Bytt, 0, 0, "1065.77441", "NaN"},
    {"area_file_huge_years", "DEMO.ENMD", Skade::Bytt, 0, 0, "\n3 1994 /", "\n2147483647 1994 /"},
    {"area_file_huge_weights", "DEMO.ENMD", Skade::Bytt, 0, 0, ".t. 0 0 /", ".f. 2147483647 2147483647 /"},
    {"load_periods_text", "PRISAVSNITT.DATA", Skade::Tekst},
    {"load_periods_truncated", "PRISAVSNITT.DATA", Skade::Avkortet},
    {"load_periods_huge_count", "PRISAVSNITT.DATA", Skade::Bytt, 0, 0, "    3,   * Antall", "2147483647, * Antall"},
    {"price_model_huge_points", "DEMO.PRISMOD", Skade::Bytt, 0, 0, "  4,  1,", "  999,  1,"},
    {"price_model_NaN_price", "DEMO.PRISMOD", Skade::Bytt, 0, 0, "29.55039", "NaN"},
    {"price_model_NaN_transition", "DEMO.PRISMOD", Skade::Bytt, 0, 0, "0.16667", "NaN"},
    // HDF5 datasets of the wrong type or rank, and series values that are
    // not finite numbers.
    {"historical_h5_series_NaN", "historical.h5", Skade::H5IkkeTall, 100, 0, "historical_series/HOY", "", 3, "HOY"},
    {"historical_h5_series_infinite", "historical.h5", Skade::H5Uendelig, 4000, 0, "historical_series/LAV", "", 3, "LAV"},
    {"historical_h5_series_text", "historical.h5", Skade::H5Tekst, 0, 0, "historical_series/HOY", "", 3, "HOY"},
    {"historical_h5_series_rank_2", "historical.h5", Skade::H5Rang2, 0, 0, "historical_series/LAV", "", 3, "LAV"},
    {"model_h5_count_real", "model.h5", Skade::H5Reell, 0, 0, "hydro_data/DEMO/numb_of_modules", "", 3,
     "numb_of_modules"},
    {"model_h5_count_rank_2", "model.h5", Skade::H5Rang2, 0, 0, "hydro_data/DEMO/numb_of_modules", "", 3,
     "numb_of_modules"},
    {"model_h5_count_text", "model.h5", Skade::H5Tekst, 0, 0, "hydro_data/DEMO/numb_of_modules", "", 3,
     "numb_of_modules"},
    {"model_h5_table_rank_2", "model.h5", Skade::H5Rang2, 0, 0, "hydro_data/DEMO/Module_data", "", 3,
     "Module_data"},
    {"model_h5_table_text", "model.h5", Skade::H5Tekst, 0, 0, "hydro_data/DEMO/Watermark_data", "", 3,
     "Watermark_data"},
    {"model_h5_curve_text", "model.h5", Skade::H5Tekst, 0, 0, "hydro_data/DEMO/PQ_curve/curve_1/MW", "", 3, "MW"},
    {"model_h5_curve_rank_2", "model.h5", Skade::H5Rang2, 0, 0, "hydro_data/DEMO/res_curves/101/Kote", "", 3,
     "Kote"},
    // A scaling factor of 0 or below (the reference value divides by it)
    // and a negative inflow volume.
    {"model_h5_scaling_factor_0", "model.h5", Skade::H5Felt, 0, 0, "hydro_data/DEMO/Watermark_data",
     "scaling_factor", 3, "scaling_factor"},
    {"model_h5_scaling_factor_negative", "model.h5", Skade::H5Felt, 1, -1, "hydro_data/DEMO/Watermark_data",
     "scaling_factor", 3, "scaling_factor"},
    {"model_h5_inflow_volume_negative", "model.h5", Skade::H5Felt, 0, -1, "hydro_data/DEMO/Module_data",
     "r_infl_rvol", 3, "r_infl_rvol"},
    // The detailed results cannot be created: the run goes on and writes its
    // other results, then ends with an error naming the file.
    {"detailed_results_not_creatable", "detsimres.h5", Skade::Mappe, 0, 0, "", "", 3, "", true},
};

// Closes an HDF5 identifier on leaving the scope.
struct H5Id {
  hid_t id;
  herr_t (*lukk)(hid_t);
  ~H5Id() {
    if (id >= 0) lukk(id);
  }
};

// Copies every attribute of `fra` to `til`.
void kopier_attributter(hid_t fra, hid_t til) {
  H5O_info_t info;
  ASSERT_GE(H5Oget_info2(fra, &info, H5O_INFO_NUM_ATTRS), 0);
  for (hsize_t i = 0; i < info.num_attrs; ++i) {
    const H5Id a{H5Aopen_by_idx(fra, ".", H5_INDEX_NAME, H5_ITER_INC, i, H5P_DEFAULT, H5P_DEFAULT), H5Aclose};
    ASSERT_GE(a.id, 0);
    const H5Id type{H5Aget_type(a.id), H5Tclose};
    const H5Id space{H5Aget_space(a.id), H5Sclose};
    std::string navn(static_cast<std::size_t>(H5Aget_name(a.id, 0, nullptr)) + 1, '\0');
    H5Aget_name(a.id, navn.size(), navn.data());
    const auto punkter = static_cast<std::size_t>(H5Sget_simple_extent_npoints(space.id));
    std::vector<unsigned char> verdi(punkter * H5Tget_size(type.id));
    ASSERT_GE(H5Aread(a.id, type.id, verdi.data()), 0);
    const H5Id ny{H5Acreate2(til, navn.c_str(), type.id, space.id, H5P_DEFAULT, H5P_DEFAULT), H5Aclose};
    ASSERT_GE(ny.id, 0);
    ASSERT_GE(H5Awrite(ny.id, type.id, verdi.data()), 0);
  }
}

// The HDF5 damages: the dataset `t.fra` of the file rewritten.
void skad_h5(const fs::path& fil, const Skadetilfelle& t) {
  const H5Id f{H5Fopen(fil.c_str(), H5F_ACC_RDWR, H5P_DEFAULT), H5Fclose};
  ASSERT_GE(f.id, 0) << fil;
  const H5Id d{H5Dopen2(f.id, t.fra, H5P_DEFAULT), H5Dclose};
  ASSERT_GE(d.id, 0) << t.fra;
  const H5Id space{H5Dget_space(d.id), H5Sclose};
  const auto n = static_cast<std::size_t>(H5Sget_simple_extent_npoints(space.id));
  if (t.skade == Skade::H5Felt) {
    // The one field read and written through a memory type that holds it alone.
    const H5Id felt{H5Tcreate(H5T_COMPOUND, sizeof(double)), H5Tclose};
    ASSERT_GE(H5Tinsert(felt.id, t.til, 0, H5T_NATIVE_DOUBLE), 0);
    std::vector<double> v(n);
    ASSERT_GE(H5Dread(d.id, felt.id, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data()), 0);
    ASSERT_LT(static_cast<std::size_t>(t.offset), n);
    v[static_cast<std::size_t>(t.offset)] = static_cast<double>(t.tall);
    ASSERT_GE(H5Dwrite(d.id, felt.id, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data()), 0);
    return;
  }
  if (t.skade == Skade::H5IkkeTall || t.skade == Skade::H5Uendelig) {
    std::vector<double> v(n);
    ASSERT_GE(H5Dread(d.id, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data()), 0);
    ASSERT_LT(static_cast<std::size_t>(t.offset), n);
    v[static_cast<std::size_t>(t.offset)] = t.skade == Skade::H5IkkeTall ? std::numeric_limits<double>::quiet_NaN()
                                                                         : std::numeric_limits<double>::infinity();
    ASSERT_GE(H5Dwrite(d.id, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data()), 0);
    return;
  }
  // The new dataset's element type, extents and values.
  const H5Id gammel_type{H5Dget_type(d.id), H5Tclose};
  H5Id type{-1, H5Tclose};
  std::vector<unsigned char> verdier;
  std::vector<hsize_t> utstrekning{n};
  if (t.skade == Skade::H5Tekst) {
    type.id = H5Tcopy(H5T_C_S1);
    H5Tset_size(type.id, 8);
    for (std::size_t i = 0; i < n; ++i) verdier.insert(verdier.end(), {'n', 'o', 't', ' ', 'a', ' ', 'n', 'o'});
  } else if (t.skade == Skade::H5Reell) {
    type.id = H5Tcopy(H5T_NATIVE_DOUBLE);
    std::vector<double> v(n);
    ASSERT_GE(H5Dread(d.id, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data()), 0);
    for (double& x : v) x += 0.5;
    verdier.resize(n * sizeof(double));
    std::memcpy(verdier.data(), v.data(), verdier.size());
  } else {
    type.id = H5Tcopy(gammel_type.id);
    verdier.resize(n * H5Tget_size(type.id));
    ASSERT_GE(H5Dread(d.id, type.id, H5S_ALL, H5S_ALL, H5P_DEFAULT, verdier.data()), 0);
    utstrekning = {1, n};
  }
  const std::string midlertidig = std::string(t.fra) + "_damaged";
  {
    const H5Id ny_space{H5Screate_simple(static_cast<int>(utstrekning.size()), utstrekning.data(), nullptr), H5Sclose};
    const H5Id ny{H5Dcreate2(f.id, midlertidig.c_str(), type.id, ny_space.id, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
                  H5Dclose};
    ASSERT_GE(ny.id, 0);
    ASSERT_GE(H5Dwrite(ny.id, type.id, H5S_ALL, H5S_ALL, H5P_DEFAULT, verdier.data()), 0);
    kopier_attributter(d.id, ny.id);
  }
  ASSERT_GE(H5Ldelete(f.id, t.fra, H5P_DEFAULT), 0);
  ASSERT_GE(H5Lmove(f.id, midlertidig.c_str(), f.id, t.fra, H5P_DEFAULT, H5P_DEFAULT), 0);
}

void skad(const fs::path& fil, const Skadetilfelle& t) {
  switch (t.skade) {
    case Skade::Mangler:
      fs::remove(fil);
      return;
    case Skade::Tom:
      write_file(fil, "");
      return;
    case Skade::Avkortet:
      fs::resize_file(fil, fs::file_size(fil) / 3);
      return;
    case Skade::Tekst:
      write_file(fil, "not this file\n");
      return;
    case Skade::Mappe:
      fs::create_directory(fil);
      return;
    case Skade::H5Tekst:
    case Skade::H5Reell:
    case Skade::H5Rang2:
    case Skade::H5IkkeTall:
    case Skade::H5Uendelig:
    case Skade::H5Felt:
      skad_h5(fil, t);
      return;
    default:
      break;
  }
  std::string b = read_file(fil);
  const auto putt = [&b](std::int64_t at, const void* v) {
    ASSERT_LE(static_cast<std::size_t>(at) + 4, b.size());
    std::memcpy(b.data() + at, v, 4);
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  if (t.skade == Skade::Heltall) {
    const auto v = static_cast<std::int32_t>(t.tall);
    putt(t.offset, &v);
  } else if (t.skade == Skade::IkkeTall) {
    putt(t.offset, &nan);
  } else if (t.skade == Skade::ReellUker) {
    const auto v = static_cast<float>(t.tall);
    for (std::int64_t uke = 1; uke <= kDynUker; ++uke) putt(uke * kDynPost + t.offset, &v);
  } else if (t.skade == Skade::IkkeTallAlle) {
    for (std::int64_t at = t.offset; at + 4 <= static_cast<std::int64_t>(b.size()); at += t.offset) putt(at, &nan);
  } else {
    const auto at = b.find(t.fra);
    ASSERT_NE(at, std::string::npos) << t.fra;
    b.replace(at, std::strlen(t.fra), t.til);
  }
  write_file(fil, b);
}

// The last `n` non-empty lines of `out` before the common ending's notice
// and the leak checker's report.
std::vector<std::string> siste_linjer(const std::string& out, std::size_t n) {
  std::vector<std::string> alle;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    // The leak checker's table of suppressed leaks closes the output.
    if (l.rfind("Suppressions used:", 0) == 0) break;
    if (l.find_first_not_of(" \t\r") == std::string::npos || l.find_first_not_of('-') == std::string::npos) continue;
    if (l.find("detected, please check for message(s)") != std::string::npos) continue;
    alle.push_back(l);
  }
  if (alle.size() > n) alle.erase(alle.begin(), alle.end() - static_cast<std::ptrdiff_t>(n));
  return alle;
}

class DamagedInput : public testing::TestWithParam<Skadetilfelle> {};

TEST_P(DamagedInput, EndsWithAnErrorNamingTheFile) {
  const Skadetilfelle& t = GetParam();
  TempDir dir;
  const fs::path data = dir.path() / "data";
  // Leak checks on, the MPI start-up's own allocations suppressed.
  ::setenv("ASAN_OPTIONS", VARDOLIN_TEST_ASAN_OPTIONS, 1);
  ::setenv("LSAN_OPTIONS", "suppressions=" VARDOLIN_TEST_LSAN_SUPP, 1);
  ::setenv("KWO_TEST", "1", 1);
  ::setenv("HDF5_USE_FILE_LOCKING", "FALSE", 1);
  ::unsetenv("TRAN");
  ::unsetenv("VARDOPTS");
  const std::string laget = (dir.path() / "mkdata.out").string();
  int ws = vardolin::test::spawn_and_wait({VARDOLIN_TEST_MKDATA, VARDOLIN_TEST_DEMO_SPEC, data.string()}, nullptr,
                                          "/dev/null", laget);
  ASSERT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0) << read_file(laget);
  skad(data / t.fil, t);
  const std::string utfil = (data / "run.out").string();
  ws = vardolin::test::spawn_and_wait({VARDOLIN_TEST_PROGRAM, "-nohead"}, data.c_str(),
                                      (data / "answers.txt").c_str(), utfil);
  const std::string out = read_file(utfil);
  ASSERT_TRUE(WIFEXITED(ws)) << out;
  EXPECT_NE(WEXITSTATUS(ws), 0) << out;
  EXPECT_EQ(out.find("LeakSanitizer"), std::string::npos) << out;
  EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
  bool nevnt = false;
  bool element_nevnt = *t.element == '\0';
  std::string slutt;
  for (const std::string& l : siste_linjer(out, t.linjer)) {
    slutt += l + "\n";
    nevnt = nevnt || l.find(t.fil) != std::string::npos;
    element_nevnt = element_nevnt || l.find(t.element) != std::string::npos;
  }
  EXPECT_TRUE(nevnt) << "the closing lines do not name " << t.fil << ":\n" << slutt;
  EXPECT_TRUE(element_nevnt) << "the closing lines do not name " << t.element << ":\n" << slutt;
  if (t.resultater) {
    // The run's other results are in place and whole.
    const std::string resultat = (data / "ENMRES.h5").string();
    const H5Id f{H5Fopen(resultat.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose};
    EXPECT_GE(f.id, 0) << out;
    EXPECT_GT(H5Lexists(f.id, "result_description", H5P_DEFAULT), 0) << out;
  }
  // No temporary file of any kind is left.
  for (const auto& e : fs::directory_iterator(data))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path().filename() << " left";
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedInput, testing::ValuesIn(kSkader),
                         [](const testing::TestParamInfo<Skadetilfelle>& info) { return std::string(info.param.navn); });

}  // namespace
