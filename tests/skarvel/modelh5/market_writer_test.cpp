// Tests of the model.h5 market writer, read back with python3 h5py (member
// order and values), the HDF5 reading layer and the price-series tool's area
// readers: the two catalogues, the market objects with their CHP entries,
// the distinct price series, the loads with their temperature and
// repurchase lists, the wind parks, inflow and firm-power series with their
// shared period lists, /area_names, a second call replacing the group, and
// refused input and a file that cannot be written.
#include "modelh5_fixture.hpp"

#include "h5/read/h5_read_column.hpp"
#include "h5/read/h5_read_file.hpp"
#include "skarvel/modelh5/hydro_writer.hpp"
#include "skarvel/modelh5/market_writer.hpp"
#include "skarvel/modelh5/model_readers.hpp"
#include "util/arrays/parray.hpp"
#include "util/text/fixed_text.hpp"

#include <cmath>

#include <filesystem>

namespace vardolin::test {
namespace {

using namespace vardolin::modelh5;
using MarketWriter = ModelH5Test;

// Antall follows the week list and the weights are copied unchecked, so a call can build a series
// whose two lists differ in length; the refused-input test relies on that. A share left out stays
// 0, as the parks P3 and P4 show.
Omraadeserie serie(const std::string& name, const std::vector<std::int32_t>& weeks, const std::vector<float>& weights,
                   float share = 0.0F) {
  Omraadeserie s;
  s.Navn = name;
  s.Perioder.Antall = static_cast<std::int32_t>(weeks.size());
  s.Perioder.Sluttuker = weeks;
  s.Perioder.Vekter = weights;
  s.Eierandel = share;
  return s;
}

// Fields not given here keep their defaults; a test that needs a load link or a capacity code sets
// it on the returned object.
Markedsobjekt object(std::int32_t number, const std::string& name, std::int32_t category,
                     const std::string& price = "") {
  Markedsobjekt o;
  o.Nummer = number;
  o.Navn = name;
  o.Kategori = category;
  o.Prisrekke = price;
  return o;
}

Omraade area(std::int32_t number, const std::string& name) {
  Omraade a;
  a.Nummer = number;
  a.Navn = name;
  return a;
}

// The write is checked with EXPECT because ASSERT cannot return from a function with a result, so
// the script runs even after a failed write. The script finds the group already bound to m, and an
// empty result makes the callers skip.
std::string write_and_dump(const Omraadetabell& t, const std::string& script, const CHPListe& chp = {}) {
  EXPECT_EQ(SkrivMarkedsdataH5(t, chp), 0);
  return h5py(Standardfilnavn.model, "m = f['market_data']\n" + script);
}

TEST_F(MarketWriter, CataloguesHold17And5Rows) {
  // An empty area table is enough here: both catalogues are written in full whatever the market
  // data holds.
  const std::string out = write_and_dump(
      {}, "p = m['power_categories']\nprint(','.join(p.dtype.names), p.shape[0], list(p['number']))\n"
          "for r in p:\n  if r['number'] in (5, 12, 13, 30): print(repr(t(r['category'])))\n"
          "a = m['area_load_categories']\nprint(a.shape[0], list(a['number']), t(a['category'][4]))\n");
  if (out.empty()) GTEST_SKIP() << "python3 h5py not available";
  EXPECT_EQ(out,
            "category,number 17 [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 30, 40]\n"
            "'Kontrakter med delvis bet.plikt,'\n'TPRIS-Kj|p spotmarked-tidsserie'\n'TPRIS-Salg spotmarked-tidsserie'\n"
            "'prisavhengighet for dellast'\n"
            "5 [1, 2, 5, 6, 7] Kjop tidsserie\n");
  // The project's reading layer sees the same rows.
  PArray<std::int32_t, 1> numbers;
  int status = 0;
  // The array counts from 1, so numbers(17) is the last row, category 40.
  h5r_read_column_i4_all(model(), "market_data", "power_categories", "number", numbers, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(numbers.size(), 17);
  EXPECT_EQ(numbers(17), 40);
}

// A price series is identified without regard to case or trailing blanks, and the spelling met
// first is the one stored. The dump shows the principal series as a row number counted from 1 in
// exogenous_prices, or -1 when there are object series but no principal one.
TEST_F(MarketWriter, PriceSeriesAreListedOnceWhateverTheirCase) {
  struct Case {
    const char* what;
    std::vector<std::string> principal;  // per area
    std::vector<std::string> objects;    // object series, one object per entry, all in area 1
    const char* expected;
  };
  // In the last case Nord is the first non-empty principal series and becomes row 1. Sor,
  // principal for area 3, is not listed on that account: the stored spelling is the object's
  // "sor". The object's "NORD" falls together with row 1, which leaves two rows.
  const Case cases[] = {
      {"no series: neither object", {"", ""}, {"", ""}, "None None\n"},
      {"principal only", {"Spot", ""}, {}, "1 ['Spot']\n"},
      {"case and trailing blanks", {"", ""}, {"Pris A  ", "PRIS a", "pris b"}, "-1 ['Pris A', 'pris b']\n"},
      {"only the first principal series", {"", "Nord", "Sor"}, {"sor", "NORD"}, "1 ['Nord', 'sor']\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without a file, so what the script finds, or finds missing, comes from that
    // case's table alone.
    std::filesystem::remove(model());
    Omraadetabell t;
    for (std::size_t a = 0; a < c.principal.size(); ++a) {
      t.Omraader.push_back(area(static_cast<std::int32_t>(a + 1), "A" + std::to_string(a + 1)));
      t.Omraader.back().Prisrekke = c.principal[a];
    }
    for (std::size_t k = 0; k < c.objects.size(); ++k)
      t.Omraader[0].Objekter.push_back(object(static_cast<std::int32_t>(k + 1), "O", 6, c.objects[k]));
    const std::string out = write_and_dump(
        t, "e = m.get('exogenous_prices')\np = m.get('principal_price_series')\n"
           "print(None if p is None else p[0], None if e is None else [t(x) for x in e['series_id']])\n");
    if (out.empty()) GTEST_SKIP() << "python3 h5py not available";
    EXPECT_EQ(out, c.expected);
  }
}

// Loads pick up their repurchase objects through Lastlenke within their own area, and lists with
// equal content are stored once. List numbers count from 1, with 0 for a load that has no list.
TEST_F(MarketWriter, PowerTypesLoadsAndTheirLists) {
  Omraadetabell t;
  t.Omraader = {area(1, "nord"), area(2, "s|r")};
  Omraade& a = t.Omraader[0];
  Markedsobjekt heat = object(10, "Varme", 3);
  // This code gives 0 in VV_CAPA_EQ_SIM; the other objects, with no code set, get 1.
  heat.Kapasitetskode = "VANN";
  heat.EgetSystem = true;
  heat.Virkningsgrad = 0.4F;
  heat.Lastprofil = "LP";
  heat.Effektprofil = "EP";
  Markedsobjekt r1 = object(11, "Gjenkjop1", 4);
  r1.Lastlenke = 7;
  Markedsobjekt r2 = object(12, "Gjenkjop2", 4);
  r2.Lastlenke = 7;
  Markedsobjekt r3 = object(13, "Gjenkjop3", 4);
  r3.Lastlenke = 8;
  // The object still gets its power_type row, the fifth, but its number 14 appears in neither
  // repurchase list.
  Markedsobjekt stray = object(14, "Ingen", 4);
  stray.Lastlenke = 99;  // no load of that id
  a.Objekter = {heat, r1, r2, r3, stray};
  Omraadelast l7;
  l7.Id = 7;
  l7.Navn = "Last7";
  l7.Temperaturserier = {{"T1", 0.25F}, {"T2", 0.75F}};
  Omraadelast l7b = l7;  // the same id again: receives nothing
  l7b.Navn = "Last7b";
  l7b.Temperaturserier.clear();
  Omraadelast l8;
  l8.Id = 8;
  l8.Navn = "Last8";
  // In this order the loads get repurchase lists 1, 0 and 2: objects 11 and 12 go to Last7, none
  // to Last7b, and 13 to Last8. Only Last7 has temperature series, so the temperature lists are 1,
  // 0 and 0.
  a.Laster = {l7, l7b, l8};
  // Area 2: a load 7 of its own, the same repurchase objects in the same
  // order as area 1's load 7 share a list.
  Omraade& b = t.Omraader[1];
  // The names differ from area 1's on purpose: lists are compared by object number, so 11 and 12
  // again give list 1. Were links followed across areas, area 1's load 7 would collect these two
  // as well.
  Markedsobjekt b1 = object(11, "B11", 4);
  b1.Lastlenke = 7;
  Markedsobjekt b2 = object(12, "B12", 4);
  b2.Lastlenke = 7;
  b.Objekter = {b1, b2};
  Omraadelast bl;
  bl.Id = 7;
  bl.Navn = "BLast";
  bl.Temperaturserier = {{"TB", 1.0F}};
  b.Laster = {bl};
  CHPListe chp;
  // An entry applies to the object with both its area and its number. The first reaches Varme,
  // where the profile is cut to ten characters, "CHPPROFIL-"; the second names an object 10 that
  // area 2 does not have, so that area's first row stays blank.
  chp.Poster = {{1, 10, "Temp-serie", "CHPPROFIL-LANG"}, {2, 10, "elsewhere", "X"}};
  const std::string out = write_and_dump(
      t,
      "p = m['power_type']\nprint(','.join(p.dtype.names))\n"
      "print(list(p['area_id']), list(p['id']), list(p['VV_CAPA_EQ_SIM']), list(p['own_system']))\n"
      "print(repr(t(p['CHP_profile'][0])), repr(t(p['CHP_Temp_serie'][0])), repr(t(p['CHP_profile'][5])))\n"
      "print(repr(t(p['Load_profile'][0])), repr(t(p['Effect_profile'][0])), repr(t(p['Effect_profile'][1])))\n"
      "l = m['Load']\nprint(','.join(l.dtype.names))\n"
      "print(list(l['repurchase_list']), list(l['temp_list']))\n"
      "r = m['repurchase_list']\nprint(r['numb_in_list'][0], list(r['List_1']), list(r['List_2']))\n"
      "tl = m['temp_list']\nprint(tl['numb_in_list'][0], [t(x) for x in tl['series_1']['name']],"
      " list(tl['series_1']['weight']), [t(x) for x in tl['series_2']['name']])\n"
      "print([t(x) for x in f['area_names']['name']], list(f['area_names']['number']))\n",
      chp);
  if (out.empty()) GTEST_SKIP() << "python3 h5py not available";
  // Rows follow the areas and, within them, the order of the objects and loads. Area names are
  // stored in upper case with the bar turned into a backslash, so "s|r" becomes S\R, which Python
  // prints with the backslash doubled.
  EXPECT_EQ(out,
            "name,Brenselsarkiv,Load_profile,Effect_profile,exogen_price,CHP_profile,CHP_Temp_serie,Efficiency,"
            "Tilgjengelighet,Outage,CO2_equivalent,Price_coeff_a,Price_coeff_b,Price_coeff_c,Min_prod_pct,Start_costs,"
            "Local_costs,area_id,id,power_type,own_system,area_load_id,Reserve_demand,Scale_w_Effect_facto,"
            "VV_CAPA_EQ_SIM\n"
            "[1, 1, 1, 1, 1, 2, 2] [10, 11, 12, 13, 14, 11, 12] [0, 1, 1, 1, 1, 1, 1] [1, 0, 0, 0, 0, 0, 0]\n"
            "'CHPPROFIL-' 'Temp-serie' ''\n"
            "'EP' '' ''\n"
            "name,temp_cor_profile,year_profile,week_profile,area_load_id,area_id,load_type,own_system,"
            "repurchase_list,temp_list\n"
            "[1, 0, 2, 1] [1, 0, 0, 2]\n"
            "2 [11, 12] [13]\n"
            "2 ['T1', 'T2'] [0.25, 0.75] ['TB']\n"
            "['NORD', 'S\\\\R'] [1, 2]\n");
  // The tool's own reader of /area_names.
  EXPECT_EQ(std::string(trimmed(HentOmraadenavnH5(2))), "S\\R");
  // An unknown number is answered with this text in place of a name, not with an empty string.
  EXPECT_EQ(std::string(trimmed(HentOmraadenavnH5(3))), "Error: name not found");
}

TEST_F(MarketWriter, PeriodListsAreSharedWhenEqual) {
  const float w = 0.5F;
  // The nearest float above 0.5 shows that weights are compared exactly: with any tolerance UREG-C
  // would share list 1. The script prints nine significant digits, enough to tell two neighbouring
  // floats apart.
  const float w_next = std::nextafter(w, 1.0F);
  Omraadetabell t;
  t.Omraader = {area(1, "A"), area(2, "B"), area(3, "C")};
  // Area 1: two parks with the same list; area 2: a park with that list
  // again, and a park whose list is the first periods of it; area 3: no
  // parks, an unnamed regulated inflow, a named unregulated inflow with the
  // weights one bit apart and a firm-power series equal to the first list.
  t.Omraader[0].Serier.Vindparker = {serie("P1", {10, 52}, {w, 1.0F}, 30.0F), serie("P2", {10, 52}, {w, 1.0F}, 70.0F),
                                     serie("", {1}, {1.0F})};
  // A named series without periods still needs a list, so REG-A creates list 2 with no entries and
  // REG-B shares it.
  t.Omraader[0].Serier.Regulert = serie("REG-A", {}, {});
  t.Omraader[1].Serier.Vindparker = {serie("P3", {10, 52}, {w, 1.0F}), serie("P4", {10}, {w})};
  t.Omraader[1].Serier.Regulert = serie("REG-B", {}, {});
  t.Omraader[2].Serier.Uregulert = serie("UREG-C", {10, 52}, {w_next, 1.0F});
  t.Omraader[2].Serier.Tilsigsavhengig = serie("TF-C", {10, 52}, {w, 1.0F});
  const std::string out = write_and_dump(
      t,
      "wp = m['wind_power']\nprint(','.join(wp.dtype.names), [t(x) for x in wp['name']], list(wp['area_id']),"
      " list(wp['periode']), list(wp['owner_share']))\n"
      "l = m['list_of_periodes']\nn = l['numb_in_list'][0]\nprint(n)\n"
      "for i in range(1, n + 1):\n  g = l['Periode_%d' % i]\n"
      "  print(i, g['number'][0], list(g['last_week']), ['%.9g' % x for x in g['weight']])\n"
      "for k in ('reg_inflow', 'unreg_inflow', 'inflow_dependent_firmpower'):\n"
      "  r = m[k]\n  print(k, ','.join(r.dtype.names), [t(x) for x in r['name']], list(r['area_id']), list(r['periode']))\n");
  if (out.empty()) GTEST_SKIP() << "python3 h5py not available";
  // Lists are numbered as first met, area by area, with wind parks before the inflow: P1 makes 1,
  // REG-A 2, P4 3 and UREG-C 4. P4 gets its own list because a matching beginning is not equality.
  // The unnamed park leaves neither a row nor a list.
  EXPECT_EQ(out,
            "name,owner_share,area_id,periode ['P1', 'P2', 'P3', 'P4'] [1, 1, 2, 2] [1, 1, 1, 3] [30.0, 70.0, 0.0, 0.0]\n"
            "4\n"
            "1 2 [10, 52] ['0.5', '1']\n"
            "2 0 [] []\n"
            "3 1 [10] ['0.5']\n"
            "4 2 [10, 52] ['0.50000006', '1']\n"
            "reg_inflow name,area_id,periode ['REG-A', 'REG-B'] [1, 2] [2, 2]\n"
            "unreg_inflow name,area_id,periode ['UREG-C'] [3] [4]\n"
            "inflow_dependent_firmpower name,area_id,periode ['TF-C'] [3] [1]\n");
}

// The period group and wind_power are present even when empty, while the three inflow and
// firm-power tables are left out altogether.
TEST_F(MarketWriter, NoNamedSeriesGiveAnEmptyListAndNoSeriesTables) {
  Omraadetabell t;
  t.Omraader = {area(1, "A")};
  const std::string out = write_and_dump(
      t, "print(m['list_of_periodes/numb_in_list'][0], sorted(m['list_of_periodes'].keys()), m['wind_power'].shape[0],"
         " [k for k in ('reg_inflow', 'unreg_inflow', 'inflow_dependent_firmpower') if k in m])\n");
  if (out.empty()) GTEST_SKIP() << "python3 h5py not available";
  EXPECT_EQ(out, "0 ['numb_in_list'] 0 []\n");
}

TEST_F(MarketWriter, SecondCallReplacesTheGroupAndKeepsTheHydroPart) {
  HydroDataH5 hydro;
  hydro.Vassdrag = "nord";
  hydro.Parametre = {2010, 3, 1980, 1};
  hydro.Rekkefolge = {1};
  hydro.Moduler.resize(1);
  hydro.Moduler[0].Nummer = 5;
  hydro.Moduler[0].Kobling = {2, 0, 0};
  hydro.Maalere = {{"R", 1.0F, 1.0F}};
  hydro.Moduler[0].Lenker = {1, 1, 0, 0, 0, 0};
  int status = 0;
  SkrivHydroDataH5(hydro, status);
  ASSERT_EQ(status, 0);
  Omraadetabell first;
  first.Omraader = {area(1, "nord")};
  // The price and the inflow series make the first call write tables that the second has no data
  // for; their absence from the keys below proves that the group was replaced, not merged.
  first.Omraader[0].Prisrekke = "Spot";
  first.Omraader[0].Serier.Regulert = serie("R", {52}, {1.0F});
  ASSERT_EQ(SkrivMarkedsdataH5(first, {}), 0);
  Omraadetabell second;
  second.Omraader = {area(4, "Nord")};
  ASSERT_EQ(SkrivMarkedsdataH5(second, {}), 0);
  const std::string out = h5py(model(), "m = f['market_data']\nprint(sorted(m.keys()), sorted(f['hydro_data'].keys()))\n");
  // No skip here, since the checks with the tool's own readers below do not need Python.
  if (!out.empty()) {
    EXPECT_EQ(out,
              "['Load', 'area_load_categories', 'list_of_periodes', 'power_categories', 'power_type', "
              "'repurchase_list', 'wind_power'] ['NORD', 'hydro_parameters']\n");
  }
  // The tool's readers: the area's watercourse found through /area_names.
  EXPECT_EQ(TellKobledeModulerH5(4), 1);
  // Area 1 existed only in the first call, so a count of 0 shows that /area_names was replaced
  // too.
  EXPECT_EQ(TellKobledeModulerH5(1), 0);
  EXPECT_EQ(LesHydroParameterH5(1), 2010);
}

TEST_F(MarketWriter, RefusedAndFailedWritesReturnOne) {
  Omraadetabell t;
  t.Omraader = {area(1, "A")};
  t.Omraader[0].Serier.Vindparker = {serie("P", {10, 52}, {1.0F})};  // one weight for two periods
  std::string out = stdout_of([&] { EXPECT_EQ(SkrivMarkedsdataH5(t, {}), 1); });
  EXPECT_NE(out.find(" error in the market data: series P of area 1"), std::string::npos) << out;
  // Input is refused before the file is created. This check has to come before the next step,
  // which puts a directory at the same path.
  EXPECT_FALSE(std::filesystem::exists(model()));
  std::filesystem::create_directory(model());
  // With the faulty park gone the table is valid, so the second failure can only come from the
  // directory standing where the file should be.
  t.Omraader[0].Serier.Vindparker.clear();
  out = stdout_of([&] { EXPECT_EQ(SkrivMarkedsdataH5(t, {}), 1); });
  EXPECT_NE(out.find(" error writing market data to : " + model()), std::string::npos) << out;
}

}  // namespace
}  // namespace vardolin::test
