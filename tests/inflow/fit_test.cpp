// The fit driver on inflows made in the test: standard parameters (one
// season over the year, two series give two components), the control
// simulation reports, refused season lists, series that are linked but not
// in use, catalogue rows in another order than the list numbers, an unmapped
// series, two fits giving the same files, and the selection read from a
// hydro input set.
#include "inflow/fit/fit.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "hydro/input/hydro_input.hpp"
#include "inflow/modelfile/model_file.hpp"
#include "inflow/residualfile/residual_file.hpp"
#include "series/catalog/tidsserie.hpp"
#include "support/temp_dir.hpp"
#include "synthetic.hpp"
#include "util/format/format.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

using ::testing::HasSubstr;

constexpr std::int32_t kWeeks = 52;
constexpr std::int32_t kYears = 12;

// The catalogue row r holds series `names[r - 1]`: weekly values for the
// years 1..kYears (column kYears + 1 is the mean year, left empty).
// values[r - 1][(y - 1) * kWeeks + w - 1] is week w of year y.
std::vector<std::vector<double>> fill_catalogue(const std::vector<std::string>& names, std::uint64_t seed) {
  reset_series_catalog();
  const auto rows = static_cast<std::int32_t>(names.size());
  DimSeriekatalog(rows, kYears + 1);
  Seriekatalog& table = Tidsserietabell();
  table.rows_in_use = rows;
  test::Normals normals(seed);
  std::vector<std::vector<double>> values(names.size(), std::vector<double>(kWeeks * kYears));
  for (std::int32_t r = 1; r <= rows; ++r) {
    double state = 0.0;
    for (std::int32_t y = 1; y <= kYears; ++y) {
      Tidsserie& s = table(r, y);
      s.Navn = names[static_cast<std::size_t>(r - 1)];
      s.TypeFunk = kTypeWeekly;
      s.AkkType = kAkkMean;
      s.TimeStep = 168;
      s.NSteg = kWeeks;
      s.Val.assign(kWeeks, 0.0);
      for (std::int32_t w = 1; w <= kWeeks; ++w) {
        state = 0.6 * state + normals.next();
        const double v = 50.0 + 30.0 * std::sin(6.283185307 * w / 52.0) + 8.0 * state + r;
        s.Val[static_cast<std::size_t>(w - 1)] = v;
        values[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>((y - 1) * kWeeks + w - 1)] = v;
      }
    }
  }
  return values;
}

// List numbers 1..n all in use, list number g at catalogue row rows[g - 1].
Tilsigsserieutvalg selection(const std::vector<std::int32_t>& rows, const std::vector<bool>& in_use,
                             std::int32_t nseralle) {
  Tilsigsserieutvalg u;
  u.NSERALLE = nseralle;
  u.NY = kYears;
  u.forste_aar = 1991;
  u.katalograd = rows;
  u.i_bruk = in_use;
  u.NSER = static_cast<std::int32_t>(std::count(in_use.begin(), in_use.end(), true));
  return u;
}

struct FitOutcome {
  int status = -99;
  std::string out;
};

FitOutcome fit(const Tilsigsserieutvalg& u) {
  FitOutcome f;
  testing::internal::CaptureStdout();
  f.status = InitTilsigsmodell(false, false, kWeeks, 1, false, u);
  f.out = testing::internal::GetCapturedStdout();
  return f;
}

std::vector<std::string> lines_of_file(const char* name) {
  const std::string text = test::read_file(name);
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t nl = text.find('\n', pos);
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return lines;
}

// Standard parameters (no parameter file): one season over the whole year
// from the bounds 0, 0; two series keep two components (3 x 2 alternatives);
// no simulation reports. Both files are read back by the model's readers.
TEST(InflowFit, StandardParametersOneSeasonTwoComponents) {
  test::TempDir dir(true);
  reset_files();
  const auto values = fill_catalogue({"ELV A", "ELV B"}, 3);
  const FitOutcome f = fit(selection({1, 2}, {true, true}, 2));
  ASSERT_EQ(f.status, 0) << f.out;
  EXPECT_TRUE(std::filesystem::exists("Std_orvandel.CPAR"));
  EXPECT_FALSE(std::filesystem::exists("resmodsim.ut"));
  EXPECT_FALSE(std::filesystem::exists("stmodsim.ut"));

  TilsigsmodellHode hode;
  ASSERT_EQ(LesTilsigsmodellDim(2, kWeeks, false, 1, hode), 0);
  (void)CLOSE_UNIT(hode.unit);
  EXPECT_EQ(hode.NSESONG, 1);
  EXPECT_EQ(hode.Sesongliste, (std::vector<std::int32_t>{1, kWeeks}));
  EXPECT_EQ(hode.NPRBRUK, 2);
  EXPECT_EQ(hode.NSTOY, 6);
  EXPECT_EQ(hode.STAAR, 1991);
  EXPECT_EQ(hode.ISLAAR, 2002);
  EXPECT_EQ(hode.navn[0], "ELV A" + std::string(35, ' '));

  // The weekly means of the file are the means over the years of the data.
  std::int32_t nser = 0, nsesong = 1, staar = 0, islaar = 0, nprbruk = 0;
  std::vector<std::string> navn;
  std::vector<std::int32_t> delomraade;
  PArray<double, 2> sd, mean, lagg, prob;
  PArray<double, 3> noise;
  sd.allocate_extents({kWeeks, 2});
  mean.allocate_extents({kWeeks, 2});
  lagg.allocate_extents({14, 1});
  prob.allocate_extents({6, 1});
  noise.allocate_extents({6, 2, 1});
  ASSERT_EQ(LesTilsigsmodell(nser, 2, 6, nsesong, staar, islaar, navn, kWeeks, sd, mean, lagg, prob, noise, nprbruk,
                             false, 1, delomraade),
            0);
  for (std::int32_t s = 1; s <= 2; ++s) {
    for (std::int32_t w = 1; w <= kWeeks; ++w) {
      double sum = 0.0;
      for (std::int32_t y = 1; y <= kYears; ++y) {
        sum += values[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>((y - 1) * kWeeks + w - 1)];
      }
      EXPECT_NEAR(mean(w, s), sum / kYears, 1e-9);
    }
  }
  double total = 0.0;
  for (std::int32_t a = 1; a <= 6; ++a) total += prob(a, 1);
  EXPECT_NEAR(total, 1.0, 1e-3);

  PArray<double, 3> residual;
  residual.allocate_extents({6, 2, kWeeks});
  testing::internal::CaptureStdout();
  EXPECT_EQ(LesResidualfil(residual, 2, 6, kWeeks, "residualstoy.dat"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(InflowFit, ControlSimulationReports) {
  test::TempDir dir(true);
  reset_files();
  fill_catalogue({"ELV A"}, 5);
  test::write_file("orvandel.CPAR", "1\n3\n2\n1, 26, 52\n2, 0, 1, -1\n");
  const FitOutcome f = fit(selection({1}, {true}, 1));
  ASSERT_EQ(f.status, 0) << f.out;
  for (const char* name : {"resmodsim.ut", "stmodsim.ut"}) {
    const std::vector<std::string> lines = lines_of_file(name);
    ASSERT_EQ(lines.size(), 4U + 2U * kWeeks) << name;
    EXPECT_EQ(lines[2], "  2") << name;
    EXPECT_EQ(lines[3], "  3 2") << name;
    EXPECT_FALSE(std::filesystem::exists(std::string(name) + ".tmp"));
  }
  TilsigsmodellHode hode;
  ASSERT_EQ(LesTilsigsmodellDim(1, kWeeks, false, 1, hode), 0);
  (void)CLOSE_UNIT(hode.unit);
  EXPECT_EQ(hode.Sesongliste, (std::vector<std::int32_t>{1, 26, 52}));
}

TEST(InflowFit, RefusedSeasonListsWriteNoFiles) {
  struct Case {
    const char* what;
    const char* parameters;
    const char* message;
  };
  std::string too_many = "1\n3\n53\n1";
  for (int k = 1; k <= 53; ++k) too_many += ", " + std::to_string(k);
  too_many += "\n0, 0, 1, -1\n";
  const std::vector<Case> cases = {
      {"one season more than weeks", too_many.c_str(),
       "\n Antall sesonger litt i overkant :    53\n Max er :    52\n"},
      {"last end beyond the year", "1\n3\n1\n1, 53\n0, 0, 1, -1\n",
       "\n Sesonginndelining inkonsistent med system data: \nSlutt data uke  52. Slutt siste sesong uke  53\n"
       "De ma vere like.\n"},
  };
  for (const Case& c : cases) {
    test::TempDir dir(true);
    reset_files();
    fill_catalogue({"ELV A"}, 5);
    test::write_file("orvandel.CPAR", c.parameters);
    const FitOutcome f = fit(selection({1}, {true}, 1));
    EXPECT_EQ(f.status, 1) << c.what;
    EXPECT_THAT(f.out, HasSubstr(c.message)) << c.what;
    EXPECT_FALSE(std::filesystem::exists("TILSIG.SDDP")) << c.what;
    EXPECT_FALSE(std::filesystem::exists("residualstoy.dat")) << c.what;
  }
}

// Three linked series, the second not in use; list numbers 1 and 3 lie in
// catalogue rows 3 and 1. The model holds list 1 and list 3, in that order,
// each with its own values.
TEST(InflowFit, SeriesInUseByListNumber) {
  test::TempDir dir(true);
  reset_files();
  const auto values = fill_catalogue({"RAD EN", "RAD TO", "RAD TRE"}, 9);
  const FitOutcome f = fit(selection({3, 2, 1}, {true, false, true}, 3));
  ASSERT_EQ(f.status, 0) << f.out;
  const std::string text = test::read_file("TILSIG.SDDP");
  EXPECT_THAT(text, HasSubstr("      2,   52, 1991, 2002,"));
  EXPECT_EQ(text.find("RAD TO"), std::string::npos);
  ASSERT_NE(text.find("'RAD TRE"), std::string::npos);
  EXPECT_LT(text.find("'RAD TRE"), text.find("'RAD EN"));
  // Week 1 of model position 1 is the mean of catalogue row 3.
  double sum = 0.0;
  for (std::int32_t y = 1; y <= kYears; ++y) sum += values[2][static_cast<std::size_t>((y - 1) * kWeeks)];
  EXPECT_THAT(text, HasSubstr("\n      1," + format_f(sum / kYears, 18, 10) + ","));
}

TEST(InflowFit, UnmappedSeriesInUseIsRefused) {
  test::TempDir dir(true);
  reset_files();
  fill_catalogue({"ELV A", "ELV B"}, 5);
  const FitOutcome f = fit(selection({1, 0}, {true, true}, 2));
  EXPECT_EQ(f.status, 1);
  EXPECT_THAT(f.out, HasSubstr(" Tilsigsserie 2 i bruk mangler rad i serietabellen"));
  EXPECT_FALSE(std::filesystem::exists("TILSIG.SDDP"));
}

// A model file that cannot be written fails the fit; a residual-noise file
// that cannot be written is reported and the fit goes on with status 0.
// Either way the residual noise of an earlier fit does not stay behind.
struct BlockedFile {
  const char* blocked;  // a folder of this name stands where the file is staged
  int status;
  bool model_file;      // TILSIG.SDDP is written
  const char* line;     // a line the fit prints ("" for none asked)
};

TEST(InflowFit, FilesThatCannotBeWritten) {
  const BlockedFile cases[] = {
      {"TILSIG.SDDP.tmp", 1, false, ""},
      {"residualstoy.dat.tmp", 0, true, "\n Feil ved aapning av fil residualstoy.dat\n residualstoy.dat"},
  };
  for (const BlockedFile& c : cases) {
    SCOPED_TRACE(c.blocked);
    test::TempDir dir(true);
    reset_files();
    fill_catalogue({"ELV A"}, 5);
    test::write_file("residualstoy.dat", "an earlier fit\n");
    std::filesystem::create_directory(c.blocked);
    const FitOutcome f = fit(selection({1}, {true}, 1));
    EXPECT_EQ(f.status, c.status) << f.out;
    EXPECT_THAT(f.out, HasSubstr(c.line));
    EXPECT_EQ(std::filesystem::exists("TILSIG.SDDP"), c.model_file);
    EXPECT_FALSE(std::filesystem::exists("residualstoy.dat"));
  }
}

TEST(InflowFit, TwoFitsOfTheSameDataGiveTheSameFiles) {
  test::TempDir dir(true);
  reset_files();
  fill_catalogue({"ELV A", "ELV B", "ELV C"}, 21);
  test::write_file("orvandel.CPAR", "3\n3, 2, 2\n2\n1, 30, 52\n1, 0, 1, -1\n");
  ASSERT_EQ(fit(selection({1, 2, 3}, {true, true, true}, 3)).status, 0);
  std::vector<std::string> first;
  for (const char* name : {"TILSIG.SDDP", "residualstoy.dat", "resmodsim.ut", "stmodsim.ut"}) {
    first.push_back(test::read_file(name));
  }
  ASSERT_EQ(fit(selection({1, 2, 3}, {true, true, true}, 3)).status, 0);
  std::size_t i = 0;
  for (const char* name : {"TILSIG.SDDP", "residualstoy.dat", "resmodsim.ut", "stmodsim.ut"}) {
    EXPECT_FALSE(first[i].empty()) << name;
    EXPECT_EQ(test::read_file(name), first[i]) << name;
    ++i;
  }
}

// The selection of a hydro input set: list numbers marked by SerieIBruk,
// their catalogue rows from the links that name them. Watercourse 1 lists
// A, B, C, D; watercourse 2 lists A again, linked to its own row.
TEST(InflowFit, SelectionFromAHydroInputSet) {
  Hydroinndata set;
  set.AntModulerTotalt = 3;
  set.ModulTilsigskobling.resize(3);
  set.AntListeserier = 5;
  set.Listenavn = {"A", "B", "C", "D", "A"};
  set.SerieIBruk.allocate_extents({10});
  for (const int g : {1, 3, 4, 5}) set.SerieIBruk(g) = -1;
  set.oppsett(kOppsettSerierAlle) = 4;
  set.oppsett(kOppsettTilsigsserier) = 4;
  set.oppsett(kOppsettAntAar) = 7;
  set.oppsett(kOppsettForsteAar) = 1980;
  auto link = [](SerieRef& ref, const char* name, std::int32_t row, std::int32_t watercourse) {
    ref.Navn = name;
    ref.Rad = row;
    ref.Nokkel = watercourse;
  };
  link(set.kobling(1).slot(kSlotRegulert), "C", 1, 1);
  link(set.kobling(1).slot(kSlotUregulert), "A", 2, 1);
  link(set.kobling(2).slot(kSlotRegulert), "B", 3, 1);
  link(set.kobling(2).slot(kSlotMaksTapping), "D", 3, 1);  // not an inflow slot
  link(set.kobling(3).slot(kSlotRegulert), "A", 4, 2);
  const Tilsigsserieutvalg u = Serieutvalg(set);
  EXPECT_EQ(u.NSERALLE, 4);
  EXPECT_EQ(u.NY, 7);
  EXPECT_EQ(u.forste_aar, 1980);
  EXPECT_EQ(u.i_bruk, (std::vector<bool>{true, false, true, true, true}));
  EXPECT_EQ(u.katalograd, (std::vector<std::int32_t>{2, 0, 1, 0, 4}));
  std::vector<std::int32_t> rows;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Modellserier(u, rows), 1);  // list number 4 has no row
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Tilsigsserie 4 i bruk mangler rad i serietabellen\n");
  set.SerieIBruk(4) = 0;
  set.oppsett(kOppsettTilsigsserier) = 3;
  EXPECT_EQ(Modellserier(Serieutvalg(set), rows), 0);
  EXPECT_EQ(rows, (std::vector<std::int32_t>{2, 1, 4}));
}

}  // namespace
}  // namespace vardolin
