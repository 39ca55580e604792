// Tests of the DETD reader: the one-module example against hand values, the
// version variants (1, 7, 60, 99), the reader's edge cases, its failures
// (missing, truncated and unreadable files, a pump line read in part), and
// that it leaves no unit open.
#include "hydro/watercourse/detd_fixture.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"

#include <functional>

namespace vardolin::test {
namespace {

TEST(DetdReader, OneModuleExampleGivesTheHandValues) {
  TempDir dir;
  Vassdrag v;
  ASSERT_EQ(les(dir, "DEMO.DETD", eksempel_v100(), v), 0);
  EXPECT_EQ(v.Systemnavn, "DEMO");
  EXPECT_EQ(v.Systemtype, 0);
  EXPECT_EQ(v.Versjon, 100);
  EXPECT_EQ(v.AntModuler, 1);
  EXPECT_EQ(v.AntPumper, 0);
  EXPECT_EQ(v.AntUkerDatasyklus, 52);
  // The lists get 900 module places and 100 pump places beyond the counts in the file: 1 + 900 and
  // 0 + 100.
  EXPECT_EQ(v.Moduler.size(), 901u);
  EXPECT_EQ(v.Pumper.size(), 100u);
  const Vannkraftmodul& m = v.modul(1);
  EXPECT_EQ(m.Internnr, 1);
  EXPECT_EQ(m.Navn, "DEMOMAG");
  EXPECT_EQ(m.Modulnr, 1001);
  EXPECT_FLOAT_EQ(m.Eierandel, 100.0f);
  EXPECT_FLOAT_EQ(m.MaksVolum, 500.0f);
  EXPECT_FLOAT_EQ(m.Reguleringsgrad, 0.5f);
  EXPECT_FLOAT_EQ(m.MiddelRegTilsig, 800.0f);
  // The file pads the gauge name to 40 characters; the trailing blanks must be gone.
  EXPECT_EQ(m.VannmerkeReg, "GAUGE_A");
  EXPECT_EQ(m.StartAar, 1991);
  EXPECT_EQ(m.SluttAar, 2020);
  EXPECT_FLOAT_EQ(m.MaksVannforing, 50.0f);
  EXPECT_FLOAT_EQ(m.Energiekvivalent, 1.2f);
  EXPECT_FLOAT_EQ(m.MaksForbitapping, 10000.0f);  // version 100: the default stays
  EXPECT_EQ(m.MaksForbitappingFlagg, 0);
  EXPECT_EQ(m.Magasintype, 500);
  EXPECT_TRUE(er_sann(m.HarReferansekurve));
  EXPECT_EQ(punkter(m.Referansekurve.get()), (std::vector<std::pair<int, float>>{{1, 80.0f}, {52, 80.0f}}));
  ASSERT_EQ(m.AntPQKurver, 1);
  // After the last week, 52, the curve line holds pairs of production and discharge: (30, 25) and
  // (60, 50).
  const DetdPQKurve& k = m.PQKurver(1);
  EXPECT_EQ(k.AntPkt, 2);
  EXPECT_EQ(k.SisteUke, 52);
  EXPECT_FLOAT_EQ(k.Energiekvivalent, 1.2f);
  EXPECT_FLOAT_EQ(k.Produksjon(1), 30.0f);
  EXPECT_FLOAT_EQ(k.Vannforing(1), 25.0f);
  EXPECT_FLOAT_EQ(k.Produksjon(2), 60.0f);
  EXPECT_FLOAT_EQ(k.Vannforing(2), 50.0f);
  EXPECT_EQ(m.StasjonTilModul, 0);
  EXPECT_EQ(m.KoblingKode, 0);
  // R is what a module without a type-6 restriction gets; the buffer case further down turns it
  // into B.
  EXPECT_EQ(m.Reguleringskode, 'R');
}

// Version variants: what each version leaves out or adds.
std::string hode(int versjon, const std::string& ord = "TOTAL") {
  // The third item selects the layout the reader expects for the rest of the file, so the lines a
  // test adds after this head must fit that version.
  return " 'VAR','" + ord + "'," + std::to_string(versjon) + ", 0,0,0,12,1,3,2024,\n";
}

TEST(DetdReader, Version1HasFourVolumeItemsAndTheDefaultYears) {
  // Up to version 4: no discharge line, flags derived from the point count,
  // MaksVannforing and Energiekvivalent from the curves.
  const std::string tekst = hode(1) + linjer({" 1, 0, 52,", " 3,'GAMMEL',0, 150.0,", " 100.0, 0.5, 200.0,'GAUGE-*',",
                                               " 0, 0,", " 10.0,'UREG',", " 2, 1.5,", " 20, 5.0, 4.0, 9.0, 8.0,",
                                               " 2, 2.5,", " 52, 6.0, 5.0, 12.0, 11.0,", " 0, 0, 0,", " 0, 0, 0,",
                                               " 3, 1,", "'VM3', 12.5,", " 4, 2,", " 1, 3.0, 52, 4.0,", " 0, 0,"});
  TempDir dir;
  Vassdrag v;
  ASSERT_EQ(les(dir, "V1.DETD", tekst, v), 0);
  const Vannkraftmodul& m = v.modul(1);
  EXPECT_EQ(m.Modulnr, 3);               // module number 0: the internal number
  EXPECT_FLOAT_EQ(m.Eierandel, 100.0f);  // 150 is out of range
  EXPECT_EQ(m.Navn, "GAMMEL");
  EXPECT_EQ(m.Modultype, 0);  // the module line has no type
  EXPECT_EQ(m.StartAar, 0);  // a gauge name ending in "-*" zeroes the years
  EXPECT_EQ(m.SluttAar, 0);
  // The count line of this version has three numbers and gives no point limits, so 9 and 5 are
  // filled in.
  EXPECT_EQ(v.MaksPktPQ, 9);
  EXPECT_EQ(v.MaksPktMagasin, 5);
  // Buffer reservoir without points: 100 % at weeks 1 and 52.
  EXPECT_EQ(punkter(m.Referansekurve.get()), (std::vector<std::pair<int, float>>{{1, 100.0f}, {52, 100.0f}}));
  // The two curves end at discharges 8 and 11, and the larger becomes the maximum.
  EXPECT_FLOAT_EQ(m.MaksVannforing, 11.0f);  // largest last discharge point
  // Version 0 and below only rescale by the share; version 1 keeps the max.
  EXPECT_FLOAT_EQ(m.Energiekvivalent, 2.5f);
  EXPECT_EQ(m.MaksVannforingFlagg, 2);  // one point: a gauge
  EXPECT_EQ(m.MaksVannforingVannmerke, "VM3");
  EXPECT_FLOAT_EQ(m.MaksVannforingMiddel, 12.5f);
  // A head with two points is followed by a line of points and gets flag 1, while a single point
  // means a gauge name and a mean.
  EXPECT_EQ(m.MinVannforingFlagg, 1);
  EXPECT_EQ(punkter(m.MinVannforingKurve.get()), (std::vector<std::pair<int, float>>{{1, 3.0f}, {52, 4.0f}}));
  // Before version 100 the single maximum bypass becomes a curve (flag 1).
  EXPECT_EQ(m.MaksForbitappingFlagg, 1);
  // This version's file gives no maximum bypass, so the default of 10000 is what gets spread over
  // the two weeks.
  EXPECT_EQ(punkter(m.MaksForbitappingKurve.get()),
            (std::vector<std::pair<int, float>>{{1, 10000.0f}, {52, 10000.0f}}));
}

TEST(DetdReader, Version1VolumeYearsDefaultTo1931And1960) {
  // The gauge name 'G' has no "-*" ending, so the missing years get their defaults instead of the
  // zeros in the test above.
  const std::string tekst = hode(1) + linjer({" 1, 0, 52,", " 1,'A',5, 100.0,", " 1.0, 0.5, 2.0,'G',", " 0, 0,",
                                               " 0.0,' ',", " 0, 0.0,", " 0, 0, 0,", " 0, 0, 0,", " 0, 0,"});
  TempDir dir;
  Vassdrag v;
  ASSERT_EQ(les(dir, "V1.DETD", tekst, v), 0);
  EXPECT_EQ(v.modul(1).StartAar, 1931);
  EXPECT_EQ(v.modul(1).SluttAar, 1960);
}

TEST(DetdReader, Version7ReadsThreeCountsAndFlagsFromTheHead) {
  // Version 7: count line of three, three discharge items, heads with flags.
  const std::string tekst = hode(7) + linjer({" 1, 0, 52,", " 1,'SJU',7, 50.0, 1,", " 1.0, 0.5, 2.0,'G', 1990, 2000,",
                                               " 30.0, 77.0, 1.3,", " 500, 1,", " 10, 70.0,", " 0.0,' ',",
                                               " 1, 1.3,", " 52, 10.0, 8.0,", " 0, 0, 0,", " 0, 0, 0,",
                                               " 2, 1, 1,", " 20, 15.0,", " 0, 0, 0,"});
  TempDir dir;
  Vassdrag v;
  ASSERT_EQ(les(dir, "V7.DETD", tekst, v), 0);
  const Vannkraftmodul& m = v.modul(1);
  EXPECT_EQ(v.MaksPktPQ, 9);
  EXPECT_EQ(v.MaksPktMagasin, 5);
  // The module type is the fifth item of the module line, which the version 1 layout lacks.
  EXPECT_EQ(m.Modultype, 1);
  EXPECT_FLOAT_EQ(m.Eierandel, 50.0f);
  EXPECT_FLOAT_EQ(m.MaksVannforing, 30.0f);
  // The discharge line reads maximum discharge, maximum bypass, energy equivalent: 30, 77 and 1.3.
  EXPECT_FLOAT_EQ(m.MaksForbitapping, 77.0f);
  EXPECT_FLOAT_EQ(m.Energiekvivalent, 1.3f);
  // One reference point (week 10, 70) becomes weeks 1 and 52 with 70.
  EXPECT_EQ(punkter(m.Referansekurve.get()), (std::vector<std::pair<int, float>>{{1, 70.0f}, {52, 70.0f}}));
  EXPECT_EQ(punkter(m.MaksForbitappingKurve.get()), (std::vector<std::pair<int, float>>{{1, 77.0f}, {52, 77.0f}}));
  // Here the head "2, 1, 1" carries its own flag, so a single point stays a curve; under version 1
  // the same count would have meant a gauge.
  EXPECT_EQ(m.MinMagasinFlagg, 1);
  // The point (20, 15) loses its week: its value is set at weeks 1 and 52, as for the reference
  // curve.
  EXPECT_EQ(punkter(m.MinMagasin.get()), (std::vector<std::pair<int, float>>{{1, 15.0f}, {52, 15.0f}}));
}

// A version-60/99 file of two modules linked by internal numbers; the first
// module's restriction list is `restriksjoner` (ending with its end head).
std::string fil_gammel(int versjon, const std::string& restriksjoner = " 0, 0, 0,\n") {
  // The internal numbers 7 and 4 differ from both the positions 1 and 2 and the module numbers
  // 2031 and 1500, so a mix-up of the three shows in the results.
  return hode(versjon) + linjer({" 2, 1, 52, 0, 0,", " 7,'OPPE',2031, 100.0, 0,", " 1.0, 0.5, 2.0,'G', 1990, 2000,",
                                 " 30.0, 55.0, 1.3, 4.0,", " 500, 0,", " 0.0,' ',", " 0, 0.0,", " 4, 0, 4,",
                                 " 0, 0, 0,"}) +
         restriksjoner +
         linjer({" 4,'NEDE',1500, 100.0, 0,", " 1.0, 0.5, 2.0,'G', 1990, 2000,", " 30.0, 55.0, 1.3, 4.0,",
                 " 500, 0,", " 0.0,' ',", " 0, 0.0,", " 0, 0, 0,", " 0, 0, 0,", " 0, 0, 0,", " 9,'PUMPA', 80.0,",
                 " 4, 5.0, 10.0, 20.0, 12.0, 25.0,", " 7, 0,", " 4, 0,"});
}

TEST(DetdReader, Version60LinksByInternalNumbersAndConverts) {
  TempDir dir;
  Vassdrag v;
  ASSERT_EQ(les(dir, "V60.DETD", fil_gammel(60), v), 0);
  EXPECT_EQ(v.Versjon, 60);
  // The reference is kept across the conversion below, which therefore has to change the module
  // records in place.
  Vannkraftmodul& oppe = v.modul(1);
  EXPECT_FLOAT_EQ(oppe.Bunnmagasin, 4.0f);
  // These are still internal numbers as read; 4 is the module "NEDE", which stands second in the
  // list.
  EXPECT_EQ(oppe.StasjonTil, 4);
  EXPECT_EQ(oppe.FlomTil, 4);
  EXPECT_EQ(v.pumpe(1).TilkobletIntern, 4);
  EXPECT_TRUE(er_sann(v.modul(2).PumpeTilkoblet));  // internal number 4 has the pump
  // The conversion looks up the module number behind an internal number, 4 to 1500 and 7 to 2031,
  // and moves the version to 100.
  EXPECT_EQ(KonverterInternnr(v), 0);
  EXPECT_EQ(v.Versjon, 100);
  EXPECT_EQ(oppe.StasjonTilModul, 1500);
  // Zero means no receiver and must come through as zero, not be looked up as an internal number.
  EXPECT_EQ(oppe.ForbiTilModul, 0);
  EXPECT_EQ(oppe.FlomTilModul, 1500);
  EXPECT_EQ(v.pumpe(1).TilkobletModul, 1500);
  EXPECT_EQ(v.pumpe(1).TilModul, 2031);
  EXPECT_EQ(v.pumpe(1).FraModul, 1500);
  // Pump curve: lift heights in column 1, capacities in column 2.
  EXPECT_FLOAT_EQ(v.pumpe(1).Pumpekurve->Kolonne1(1), 20.0f);
  // The file gives capacity before lift height, as in the pairs (10, 20) and (12, 25), so the two
  // are swapped when stored.
  EXPECT_FLOAT_EQ(v.pumpe(1).Pumpekurve->Kolonne2(1), 10.0f);
  EXPECT_FLOAT_EQ(v.pumpe(1).Pumpekurve->Kolonne2(2), 12.0f);
}

TEST(DetdReader, Version99EndsTheRestrictionListAtType10) {
  // The type-10 head ends the list; the next line is the next module's.
  TempDir dir;
  Vassdrag v;
  // Were this head read as a bypass restriction, as in version 100, the module line of "NEDE"
  // would be taken for its data.
  ASSERT_EQ(les(dir, "V99.DETD", fil_gammel(99, " 10, 1, 1,\n"), v), 0);
  EXPECT_EQ(v.modul(2).Navn, "NEDE");
  EXPECT_EQ(v.modul(1).MaksForbitappingFlagg, 1);
  EXPECT_EQ(punkter(v.modul(1).MaksForbitappingKurve.get()),
            (std::vector<std::pair<int, float>>{{1, 55.0f}, {52, 55.0f}}));
  // From version 97 the topology and pump lines carry module numbers.
  EXPECT_EQ(v.modul(1).StasjonTilModul, 4);
  // The text is the one used for version 60, but here the 4 is kept as a module number instead of
  // an internal one.
  EXPECT_EQ(v.pumpe(1).TilkobletModul, 4);
}

TEST(DetdReader, Version0HasNoHeadLineAndRescalesTheEnergyEquivalent) {
  // No head: the first line is the count line; the system name becomes the
  // bare file name in upper case; the energy equivalent is divided by the
  // share (50 %).
  const std::string tekst = linjer({" 1, 0, 52,", " 1,'NULL',5, 50.0,", " 1.0, 0.5, 2.0,'G',", " 0, 0,", " 0.0,' ',",
                                    " 1, 1.5,", " 52, 10.0, 8.0,", " 0, 0, 0,", " 0, 0, 0,", " 0, 0,"});
  TempDir dir;
  Vassdrag v;
  // The mixed parts of the name are tested together: "nullfil.DETD" must lose its folder and
  // extension and come out as NULLFIL.
  ASSERT_EQ(les(dir, "nullfil.DETD", tekst, v), 0);
  EXPECT_EQ(v.Versjon, 0);
  EXPECT_EQ(v.Systemnavn, "NULLFIL");
  // Without a head there is no TOTAL word, and the type is the same -1 that the word OWN gives.
  EXPECT_EQ(v.Systemtype, -1);
  EXPECT_EQ(v.modul(1).Modulnr, 5);
  // 1.5 divided by 0.5 gives 3.0.
  EXPECT_FLOAT_EQ(v.modul(1).Energiekvivalent, 3.0f);
  // The maximum discharge is not rescaled by the share: it stays at the curve's last point, 8.
  EXPECT_FLOAT_EQ(v.modul(1).MaksVannforing, 8.0f);
}

TEST(DetdReader, HeadWordOwnInLowerCaseIsAnOwnSystem) {
  TempDir dir;
  Vassdrag v;
  std::string tekst = eksempel_v100();
  // Both texts are eight characters long, so the quoted field keeps its width; the word has to be
  // recognised with blanks around it and in lower case.
  tekst.replace(tekst.find("   TOTAL"), 8, "  own   ");
  ASSERT_EQ(les(dir, "OWN.DETD", tekst, v), 0);
  EXPECT_EQ(v.Systemtype, -1);
}

TEST(DetdReader, EdgeCasesOfTheFileBody) {
  struct Tilfelle {
    const char* hva;
    // The lines go into a version-100 block before its end head. A restriction head holds type,
    // count and flag.
    std::vector<std::string> restriksjoner;
    std::function<void(const Vannkraftmodul&)> sjekk;
  };
  std::string tre_hundre = " ";
  // Point i is week i with value i + 0.5, so a kept point can be recognised by its value; all 300
  // stand on one line.
  for (int i = 1; i <= 300; ++i) tre_hundre += std::to_string(i) + ", " + std::to_string(i) + ".5,";
  const std::vector<Tilfelle> tabell = {
      {"300 points keep the first 250",
       {" 1, 300, 1,", tre_hundre},
       [](const Vannkraftmodul& m) {
         // The size is asserted first, so the accesses to point 250 below are not made on a
         // shorter curve. The rest of the file must still be read in step after the 50 dropped
         // points.
         ASSERT_EQ(m.MaksMagasin->AntPkt, 250);
         EXPECT_EQ(m.MaksMagasin->Uker(250), 250);
         EXPECT_FLOAT_EQ(m.MaksMagasin->Verdier(250), 250.5f);
       }},
      {"minimum bypass mean replaces the maximum's",
       {" 10, 1, 2,", " 'VMAKS', 11.0,", " 5, 1, 2,", " '  VMIN', 22.0,"},
       [](const Vannkraftmodul& m) {
         // Both bypass restrictions share one mean field, so the one read last wins, while their
         // gauge names are kept apart.
         EXPECT_FLOAT_EQ(m.ForbitappingMiddel, 22.0f);
         EXPECT_EQ(m.MaksForbitappingVannmerke, "VMAKS");
         EXPECT_EQ(m.MinForbitappingVannmerke, "VMIN");  // left-adjusted
       }},
      {"maximum bypass mean replaces the minimum's",
       {" 5, 1, 2,", " 'VMIN', 22.0,", " 10, 1, 2,", " 'VMAKS', 11.0,"},
       [](const Vannkraftmodul& m) { EXPECT_FLOAT_EQ(m.ForbitappingMiddel, 11.0f); }},
      {"other flag stored, nothing read",
       {" 3, 4, 7,", " 4, 2, 1,", " 1, 2.0, 30, 3.0,"},
       [](const Vannkraftmodul& m) {
         // The head announces four points, but no data line follows it; reading one would swallow
         // the type-4 head that comes next.
         EXPECT_EQ(m.MaksVannforingFlagg, 7);
         EXPECT_EQ(punkter(m.MinVannforingKurve.get()), (std::vector<std::pair<int, float>>{{1, 2.0f}, {30, 3.0f}}));
       }},
      {"buffer reservoir mark and values, level curves, station name",
       {" 6, 1, 0,", " 0,", " 6, 3, 1,", " 1.0, 2.0, 3.0,", " 7, 2, 1,", " 100.0, 0.0, 110.0, 50.0,",
        " 90.0, 120.0,", " 8, 1, 0,", " 'STASJON \x9B',", " 9, 2, 1,", " 10.0, 100.0, 20.0, 200.0,"},
       [](const Vannkraftmodul& m) {
         // Two type-6 heads are in play: the one with flag 0 and value 0 sets the mark B, and the
         // one with flag 1 supplies the three values.
         EXPECT_EQ(m.Reguleringskode, 'B');
         ASSERT_EQ(m.AntBufferverdier, 3);
         EXPECT_FLOAT_EQ(m.Bufferverdier(3), 3.0f);
         EXPECT_TRUE(er_sann(m.HarMagasinkurve));
         // The points are read as pairs, (100, 0) and (110, 50), with the first number in column 1
         // and the second in column 2.
         EXPECT_FLOAT_EQ(m.Magasinkurve->Kolonne1(2), 110.0f);
         EXPECT_FLOAT_EQ(m.Magasinkurve->Kolonne2(2), 50.0f);
         // The outlet level and the nominal head come from a separate line after the curve points.
         EXPECT_FLOAT_EQ(m.Utlopskote, 90.0f);
         EXPECT_FLOAT_EQ(m.NominellFallhoyde, 120.0f);
         EXPECT_EQ(m.Stasjonsnavn, "STASJON \xF8");  // code page 865 to ISO 8859-1
         EXPECT_TRUE(er_sann(m.HarTappekurve));
         EXPECT_FLOAT_EQ(m.Tappekurve->Kolonne2(2), 200.0f);
       }},
  };
  for (const auto& t : tabell) {
    SCOPED_TRACE(t.hva);
    TempDir dir;
    Vassdrag v;
    ASSERT_EQ(les(dir, "E.DETD", fil_v100({modulblokk(1, "M", 101, 0, t.restriksjoner)}), v), 0);
    t.sjekk(v.modul(1));
  }
}

TEST(DetdReader, BufferAndRegulationReservoirsWithoutReferencePoints) {
  // Reservoir type 0 is a buffer and 500 a regulation reservoir. With no points, the first gets a
  // constant 100 % curve and the second keeps an empty one.
  std::string buffer = modulblokk(1, "B", 101, 0);
  buffer.replace(buffer.find(" 500, 2,\n 1, 50.0, 52, 60.0,\n"), 30, " 0, 0,\n");
  std::string regulert = modulblokk(2, "R", 102, 0);
  regulert.replace(regulert.find(" 500, 2,\n 1, 50.0, 52, 60.0,\n"), 30, " 500, 0,\n");
  TempDir dir;
  Vassdrag v;
  // The cycle is 104 weeks here, yet the filled-in curve of the buffer still ends at week 52.
  ASSERT_EQ(les(dir, "B.DETD", fil_v100({buffer, regulert}, {}, 104), v), 0);
  EXPECT_EQ(punkter(v.modul(1).Referansekurve.get()),
            (std::vector<std::pair<int, float>>{{1, 100.0f}, {52, 100.0f}}));
  EXPECT_TRUE(er_sann(v.modul(1).HarReferansekurve));
  // The curve object exists even without points, which is why it can be read here; the mark below
  // tells that it holds nothing.
  EXPECT_EQ(v.modul(2).Referansekurve->AntPkt, 0);
  EXPECT_FALSE(er_sann(v.modul(2).HarReferansekurve));
}

TEST(DetdReader, PumpShareOutsideRangeBecomes100) {
  const std::string pumpe = linjer({" 101,'P', -5.0,", " 101, 1.0, 2.0, 3.0, 4.0, 5.0,", " 101, 0,", " 101, 0,"});
  TempDir dir;
  Vassdrag v;
  ASSERT_EQ(les(dir, "P.DETD", fil_v100({modulblokk(1, "M", 101, 0)}, {pumpe}), v), 0);
  EXPECT_FLOAT_EQ(v.pumpe(1).Eierandel, 100.0f);
  // The pump's connection names module 101, and the reader must mark that module.
  EXPECT_TRUE(er_sann(v.modul(1).PumpeTilkoblet));
}

TEST(DetdReader, MergingAfterHeldModules) {
  // The internal numbers 1 and 2 also occur among the held modules, so merging has to work despite
  // such repeats.
  const std::string ny = fil_v100({modulblokk(1, "X", 201, 0), modulblokk(2, "Y", 202, 0)});
  struct Tilfelle {
    std::string tekst;
    int holdt;
    // With three modules held, two new ones give five and "X" lands at index 4. With none held,
    // reading starts over at index 1 and the count is 2.
    int forventet_ant;
    int forste_indeks;  // index of module "X", 0 when the file is refused
  };
  const std::vector<Tilfelle> tabell = {
      {ny, 3, 5, 4},
      {ny, 0, 2, 1},
      {fil_gammel(60), 3, 3, 0},
      {fil_gammel(60), 0, 2, 1},
  };
  for (const auto& t : tabell) {
    TempDir dir;
    Vassdrag v;
    ASSERT_EQ(les(dir, "F.DETD", fil_v100({modulblokk(1, "A", 1, 0), modulblokk(2, "B", 2, 0), modulblokk(3, "C", 3, 0)}),
                  v),
              0);
    // Three modules plus 900 spare places; the merge below has to fit within them.
    EXPECT_EQ(v.Moduler.size(), 903u);
    EXPECT_EQ(v.Pumper.size(), 100u);
    std::string ut;
    // The status is 0 even for a file that is refused, so the refusal shows in the console text
    // and in the unchanged count.
    ASSERT_EQ(les(dir, "G.DETD", t.tekst, v, t.holdt, 0, &ut), 0);
    EXPECT_EQ(v.AntModuler, t.forventet_ant);
    if (t.forste_indeks == 0) {
      EXPECT_NE(ut.find("Fletting av DETD-filer avbrytes."), std::string::npos);
      // The held modules must survive a refused merge.
      EXPECT_EQ(v.modul(1).Navn, "A");
    } else if (t.tekst == ny) {
      EXPECT_EQ(v.modul(t.forste_indeks).Navn, "X");
      EXPECT_EQ(v.modul(t.forste_indeks + 1).Modulnr, 202);
      EXPECT_EQ(v.Moduler.size(), 903u);  // the lists are never enlarged
    } else {
      // With nothing held, a version-60 file is accepted and replaces the earlier modules.
      EXPECT_EQ(v.modul(1).Navn, "OPPE");
    }
  }
}

TEST(DetdReader, FirstReadLeavesRoomFor903ModulesAnd101Pumps) {
  const std::string pumpe = linjer({" 101,'P', 50.0,", " 0, 1.0, 2.0, 3.0, 4.0, 5.0,", " 0, 0,", " 0, 0,"});
  TempDir dir;
  Vassdrag v;
  ASSERT_EQ(les(dir, "R.DETD",
                fil_v100({modulblokk(1, "A", 101, 0), modulblokk(2, "B", 102, 0), modulblokk(3, "C", 103, 0)},
                         {pumpe}),
                v),
            0);
  EXPECT_EQ(v.Moduler.size(), 903u);
  EXPECT_EQ(v.Pumper.size(), 101u);
  // Index 900 is the 901st place, well past the three modules read; it shows that spare places
  // carry the default share of 100. Pumper[100] is likewise the spare place at the end of the pump
  // list.
  EXPECT_EQ(v.Moduler[900].Eierandel, 100.0f);
  EXPECT_EQ(v.Pumper[100].Eierandel, 100.0f);
}

TEST(DetdReader, FailuresGiveMessageStatusOneAndCloseTheFile) {
  // A complete file with one pump, from which several rows below are made by cutting. The pump's
  // share is the last " 50.0," in the text, so a search from the end finds it and not the
  // reference point in the module block.
  const std::string hel = fil_v100({modulblokk(1, "A", 101, 0)},
                                   {linjer({" 101,'P', 50.0,", " 0, 1.0, 2.0, 3.0, 4.0, 5.0,", " 0, 0,", " 0, 0,"})});
  struct Tilfelle {
    const char* hva;
    std::string tekst;  // empty: no file at all
    // Part of the message naming the line where reading stopped, so a row fails if the reader
    // gives up at another place.
    std::string tekst_i_melding;
  };
  const std::vector<Tilfelle> tabell = {
      {"missing", "", "Undersok om filen eksisterer"},
      {"empty", "\n", "Forste linje"},
      {"truncated in the module", hel.substr(0, hel.find(" 0.0,' ',")), "Midlere uregulerbart aarstilsig"},
      {"unreadable count", " 'X','TOTAL',100, 0,0,0,0,1,1,2020,\n 1, x, 52, 0, 0,\n", "Andre linje"},
      {"bad PQ points", fil_v100({modulblokk(1, "A", 101, 0)}).replace(
                            fil_v100({modulblokk(1, "A", 101, 0)}).find(" 0, 0.0,\n"), 9, " 1, 1.0,\n 52, x,\n"),
       "Produksjon/ Vassforing kurve"},
      {"pump line read in part", std::string(hel).replace(hel.rfind(" 50.0,"), 6, ""), "Lopenr fil pumpe :   1"},
      {"pump line with a bad share", std::string(hel).replace(hel.rfind(" 50.0,"), 6, " x,"),
       "Pumpe/modulnr, Navn pumpe"},
  };
  for (const auto& t : tabell) {
    SCOPED_TRACE(t.hva);
    TempDir dir;
    Vassdrag v;
    std::string ut;
    // Starts at 0, which differs from the expected failure status of 1, so a reader that reported
    // nothing would not pass.
    int st = 0;
    if (t.tekst.empty()) {
      ut = stdout_of([&] { st = LesDetdVassdrag(dir.file("NONE"), v, 0, 0); });
      // The name is passed without an extension; the message must show the full name with .DETD
      // added.
      EXPECT_NE(ut.find(dir.file("NONE.DETD")), std::string::npos);
    } else {
      st = les(dir, "F.DETD", t.tekst, v, 0, 0, &ut);
    }
    EXPECT_EQ(st, 1);
    EXPECT_NE(ut.find(t.tekst_i_melding), std::string::npos) << ut;
    // A unit left open by one failure would stay taken for the files read after it.
    for (int u = 101; u <= 110; ++u) EXPECT_FALSE(unit_is_open(u));
  }
}

TEST(DetdReader, FileIsOpenedReadOnly) {
  TempDir dir;
  write_file(dir.file("RO.DETD"), eksempel_v100());
  // Replacing the permissions leaves the owner's read bit alone, so on POSIX systems an ordinary
  // user's attempt to open the file for writing is refused.
  std::filesystem::permissions(dir.file("RO.DETD"), std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::replace);
  Vassdrag v;
  // The reader is called directly because the shared helper would write the file again first,
  // which this test has just forbidden.
  EXPECT_EQ(LesDetdVassdrag(dir.file("RO.DETD"), v, 0, 0), 0);
  EXPECT_EQ(v.modul(1).Modulnr, 1001);
  EXPECT_FALSE(unit_is_open(101));
}

}  // namespace
}  // namespace vardolin::test
