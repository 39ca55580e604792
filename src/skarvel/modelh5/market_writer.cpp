// The market part of model.h5 (see market_writer.hpp).
#include "skarvel/modelh5/market_writer.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "skarvel/modelh5/model_file.hpp"
#include "util/arrays/parray.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace vardolin::modelh5 {

namespace {

// Root-level group that holds everything this writer produces except the area_names table. Its old
// content is removed at the start of each run, so anything else stored under this name would be
// lost.
constexpr const char* kGruppe = "market_data";

// The power-category catalogue: code and text (cut to 32 characters).
const std::vector<std::pair<std::int32_t, std::string>>& kraftkategorier() {
  // Built once, on the first call, and shared from then on; the caller gets a reference to the
  // static list and must not expect a fresh copy.
  static const std::vector<std::pair<std::int32_t, std::string>> catalogue = [] {
    const std::vector<std::pair<std::int32_t, std::string>> texts{
        {1, "Tilfeldigkraft kj|p og import"},
        {2, "Tilfeldigkraft salg og eksport"},
        {3, "Varmekraft"},
        {4, "Gjenkjop"},
        {5, "Kontrakter med delvis bet.plikt,"},
        {6, "Kj|p spotmarked (prisrekke)"},
        {7, "Salg spotmarked (prisrekke)"},
        {8, "Kj|p refert lastprofil"},
        {9, "Salg refert lastprofil"},
        {10, "Kj|p referert tidsserie"},
        {11, "Salg referert tidsserie"},
        {12, "TPRIS-Kj|p spotmarked-tidsserie prisrekke"},
        {13, "TPRIS-Salg spotmarked-tidsserie prisrekke"},
        {14, "Gjenkjop referert tidsserie"},
        {20, "Flomkraft"},
        {30, "prisavhengighet for dellast"},
        {40, "Rasjonering"}};
    std::vector<std::pair<std::int32_t, std::string>> out;
    // Only the texts of codes 12 and 13 are longer than 32 characters and lose their last word,
    // "prisrekke"; code 5 is exactly 32 long, final comma included. A new text should be distinct
    // within its first 32 characters.
    for (const auto& [code, text] : texts) out.emplace_back(code, cut(text, 32));
    return out;
  }();
  return catalogue;
}

// The load-category catalogue.
const std::vector<std::pair<std::int32_t, std::string>> kLastkategorier{
    {1, "Kontraktforpliktelse med forutbestemt uttak"},
    {2, "Kontraktrettighet med forutbestemt uttak"},
    {5, "Brukstidskontrakter type salg"},
    {6, "Salg tidsserie"},
    {7, "Kjop tidsserie"}};

// A series with a blank name counts as absent. The counting, the list lookup and the table rows
// all use this one test; if one of them used another, the list numbers would slide onto the wrong
// rows.
bool named(const Omraadeserie& s) { return !trimmed(s.Navn).empty(); }

bool blank(std::string_view s) { return trimmed(s).empty(); }

// Compares only the first Antall entries, so surplus elements behind the count do not matter:
// count 2 with weeks {10, 20, 0} equals count 2 with weeks {10, 20} if the two weights agree as
// well. A negative count is taken as 0, and two empty lists are equal. Weights are compared
// exactly, without a tolerance. Both vectors must hold at least Antall entries, which input_fault
// checks for the table's series.
bool equal_lists(const Periodeliste& a, const Periodeliste& b) {
  const std::int32_t n = std::max(a.Antall, 0);
  if (n != std::max(b.Antall, 0)) return false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
    if (a.Sluttuker[i] != b.Sluttuker[i] || a.Vekter[i] != b.Vekter[i]) return false;
  return true;
}

// Every named series of the table in series order: per area its wind parks,
// then the regulated, unregulated and firm-power series. `kind` 0 for a
// park, 1, 2, 3 for the others.
template <class F>
void each_named(const Omraadetabell& t, F f) {
  for (const Omraade& a : t.Omraader) {
    for (const Omraadeserie& s : a.Serier.Vindparker)
      if (named(s)) f(a, s, 0);
    // The order here fixes kinds 1, 2 and 3. It has to match the order REG, UREG, TFAST in
    // write_area_series, where the list numbers of kind k + 1 are handed to the table of code k.
    const Omraadeserie* single[] = {&a.Serier.Regulert, &a.Serier.Uregulert, &a.Serier.Tilsigsavhengig};
    for (int k = 0; k < 3; ++k)
      if (named(*single[k])) f(a, *single[k], k + 1);
  }
}

// Column and value writes of one call, each polled.
class MarketSteps {
 public:
  // The path given here is used for each write of the object; SkrivMarkedsdataH5 passes the
  // working copy, not model.h5 itself.
  explicit MarketSteps(std::string file) : file_(std::move(file)) {}

  // Columns are collected per table and handed over when the column with
  // the write-now flag arrives, so that the members stand in the order added.
  void ints(std::string_view group, std::string_view table, std::string_view column,
            const std::vector<std::int32_t>& v, bool write_now = false) {
    pending(group, table).ints(std::string(column), v);
    if (write_now) flush();
  }
  void logicals(std::string_view group, std::string_view table, std::string_view column,
                const std::vector<std::int32_t>& v, bool write_now = false) {
    pending(group, table).logicals(std::string(column), v);
    if (write_now) flush();
  }
  void reals(std::string_view group, std::string_view table, std::string_view column, const std::vector<float>& v,
             bool write_now = false) {
    pending(group, table).reals(std::string(column), v);
    if (write_now) flush();
  }
  void texts(std::string_view group, std::string_view table, std::string_view column,
             const std::vector<std::string>& v, bool write_now = false) {
    pending(group, table).texts(std::string(column), v);
    if (write_now) flush();
  }
  void value(std::string_view group, std::string_view name, std::int32_t v) {
    resfile_write_int(1, file_, group, name, v);
    poll(group, name);
  }
  void int_list(std::string_view group, std::string_view name, const std::vector<std::int32_t>& v) {
    PArray<std::int32_t, 1> a;
    // PArray is filled from index 1 while the vector starts at 0, hence the i + 1 below. An empty
    // vector gives an array of extent 0.
    a.allocate_extents({static_cast<std::int32_t>(v.size())});
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<std::int32_t>(i + 1)) = v[i];
    resfile_write_int_1d(1, file_, group, name, a);
    poll(group, name);
  }
  void real_list(std::string_view group, std::string_view name, const std::vector<float>& v) {
    PArray<float, 1> a;
    a.allocate_extents({static_cast<std::int32_t>(v.size())});
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<std::int32_t>(i + 1)) = v[i];
    resfile_write_real_1d(1, file_, group, name, a);
    poll(group, name);
  }
  // Asks the shared step record to check the write just made, with "group/name" as its label. It
  // must follow each direct write, because the end of SkrivMarkedsdataH5 decides from this record
  // whether the copy may replace the model file.
  void poll(std::string_view a, std::string_view b) { steps_.poll(std::string(a) + "/" + std::string(b)); }
  WriteSteps& steps() { return steps_; }
  const std::string& file() const { return file_; }

 private:
  // Returns the collector for the named table and starts a new one when the group or table
  // changes. The old collector is replaced without being flushed, so the last column of a table
  // must carry the write-now flag before a column of another table is added.
  TableColumns& pending(std::string_view group, std::string_view table) {
    // The line break keeps the two parts apart: group "a" with table "bc" and group "ab" with
    // table "c" would otherwise give the same key.
    const std::string key = std::string(group) + "\n" + std::string(table);
    if (!table_ || key != key_) {
      table_ = std::make_unique<TableColumns>(file_, std::string(group), std::string(table));
      key_ = key;
    }
    return *table_;
  }
  // Dropping the collector after the write makes the next column start a new table even if the key
  // is unchanged; without the reset, columns already written would be handed over again.
  void flush() {
    if (table_) table_->write(steps_);
    table_.reset();
  }

  std::string file_;
  WriteSteps steps_;
  // Columns of the table being collected; null between tables. key_ is only meaningful while this
  // is set, which is why pending tests the pointer first.
  std::unique_ptr<TableColumns> table_;
  std::string key_;
};

// Wind parks, the distinct period lists and the three inflow and firm-power
// tables.
void write_area_series(const Omraadetabell& t, MarketSteps& w) {
  Periodelister lists;
  each_named(t, [&](const Omraade&, const Omraadeserie& s, int) { RegistrerPeriodeliste(s, lists); });
  std::array<std::int32_t, 4> counters{};
  std::array<std::vector<std::int32_t>, 4> periode;
  // One zero per named series gives each vector its final length up front, so the wind_power
  // columns are equally long and a series whose list is not found keeps the number 0.
  each_named(t, [&](const Omraade&, const Omraadeserie&, int kind) {
    periode[static_cast<std::size_t>(kind)].push_back(0);
  });
  // Each kind has its own counter, so the n-th series of a kind fills entry n of that kind's
  // vector regardless of how the kinds alternate between areas.
  each_named(t, [&](const Omraade&, const Omraadeserie& s, int kind) {
    FinnPeriodeliste(s, lists, counters[static_cast<std::size_t>(kind)], periode[static_cast<std::size_t>(kind)]);
  });

  std::vector<std::int32_t> area_id;
  std::vector<std::string> name;
  std::vector<float> share;
  // The parks are visited in the same order as in the lookup above, so row i here belongs to
  // periode[0][i].
  each_named(t, [&](const Omraade& a, const Omraadeserie& s, int kind) {
    if (kind != 0) return;
    area_id.push_back(a.Nummer);
    name.push_back(cut(s.Navn, 60));
    share.push_back(s.Eierandel);
  });
  w.ints(kGruppe, "wind_power", "area_id", area_id);
  w.texts(kGruppe, "wind_power", "name", name);
  w.reals(kGruppe, "wind_power", "owner_share", share);
  w.ints(kGruppe, "wind_power", "periode", periode[0], true);

  const std::string group = std::string(kGruppe) + "/list_of_periodes";
  w.value(group, "numb_in_list", static_cast<std::int32_t>(lists.size()));
  // Groups are numbered from 1 to match the numbers in the periode columns: the list at index 0 is
  // Periode_1, and a series that uses it has periode 1.
  for (std::size_t j = 0; j < lists.size(); ++j) {
    const std::string g = group + "/Periode_" + std::to_string(j + 1);
    const auto c = static_cast<std::size_t>(std::max(lists[j].Antall, 0));
    w.value(g, "number", static_cast<std::int32_t>(c));
    w.int_list(g, "last_week", std::vector<std::int32_t>(lists[j].Sluttuker.begin(), lists[j].Sluttuker.begin() + static_cast<std::ptrdiff_t>(c)));
    w.real_list(g, "weight", std::vector<float>(lists[j].Vekter.begin(), lists[j].Vekter.begin() + static_cast<std::ptrdiff_t>(c)));
  }
  const char* codes[] = {"REG", "UREG", "TFAST"};
  // The entry for wind parks is index 0, so REG takes periode[1], UREG periode[2] and TFAST
  // periode[3]. The path is passed explicitly because the default would be model.h5 and not the
  // working copy.
  for (int k = 0; k < 3; ++k)
    if (SkrivOmraadeserieTabellH5(t, codes[k], periode[static_cast<std::size_t>(k + 1)], w.file()))
      w.steps().poll(codes[k]);
}

// The first fault of the input, empty when none.
std::string input_fault(const Omraadetabell& t) {
  std::string fault;
  each_named(t, [&](const Omraade& a, const Omraadeserie& s, int) {
    const auto n = static_cast<std::size_t>(AntallPerioder(s));
    if (fault.empty() && (s.Perioder.Sluttuker.size() < n || s.Perioder.Vekter.size() < n))
      fault = "series " + std::string(trimmed(s.Navn)) + " of area " + std::to_string(a.Nummer) +
              " holds fewer periods than its count";
  });
  return fault;
}

}  // namespace

// An unnamed series has 0 periods whatever its count says, and a negative count becomes 0, so the
// result can be used directly as a length.
std::int32_t AntallPerioder(const Omraadeserie& serie) {
  return named(serie) ? std::max(serie.Perioder.Antall, 0) : 0;
}

// Appends the series' period list unless an equal one is already there, so each list keeps the
// position at which it was first seen. The stored copy is cut to the counted entries. The period
// vectors must hold at least that many, as input_fault ensures before a market write.
void RegistrerPeriodeliste(const Omraadeserie& serie, Periodelister& lister) {
  if (!named(serie)) return;
  for (const Periodeliste& l : lister)
    if (equal_lists(l, serie.Perioder)) return;
  Periodeliste copy;
  copy.Antall = AntallPerioder(serie);
  const auto n = static_cast<std::ptrdiff_t>(copy.Antall);
  copy.Sluttuker.assign(serie.Perioder.Sluttuker.begin(), serie.Perioder.Sluttuker.begin() + n);
  copy.Vekter.assign(serie.Perioder.Vekter.begin(), serie.Perioder.Vekter.begin() + n);
  lister.push_back(std::move(copy));
}

// Finds the 1-based number of the series' period list and stores it at the position counted by
// teller. An unnamed series leaves both teller and periode untouched, so the entries follow the
// named series only. The caller starts teller at 0 for each table.
void FinnPeriodeliste(const Omraadeserie& serie, const Periodelister& lister, std::int32_t& teller,
                      std::vector<std::int32_t>& periode) {
  if (!named(serie)) return;
  // Counted before the search, so that a series without a match still uses up its entry and the
  // following series stay on their own rows.
  ++teller;
  // Lets a caller pass a vector that is empty or too short; new entries are 0, and existing ones
  // are kept.
  if (periode.size() < static_cast<std::size_t>(teller)) periode.resize(static_cast<std::size_t>(teller), 0);
  for (std::size_t j = 0; j < lister.size(); ++j) {
    if (equal_lists(lister[j], serie.Perioder)) {
      periode[static_cast<std::size_t>(teller - 1)] = static_cast<std::int32_t>(j + 1);
      return;
    }
  }
  // Reached only when the list was never registered. The message goes to the console, the entry
  // keeps its value and no error is returned.
  console_write_line(list_line("Noe er feil"));
}

// Writes one inflow or firm-power table of three columns and returns true only when its write
// steps failed. An unknown code and a table without named series both return false with nothing
// written. Without a file argument it writes to the model file itself.
bool SkrivOmraadeserieTabellH5(const Omraadetabell& tabell, std::string_view kode,
                               const std::vector<std::int32_t>& periode, std::optional<std::string_view> file) {
  const std::string_view code = trimmed(kode);
  const char* table = code == "REG" ? "reg_inflow" : code == "UREG" ? "unreg_inflow" : code == "TFAST" ? "inflow_dependent_firmpower" : nullptr;
  if (table == nullptr) return false;
  std::vector<std::int32_t> area_id;
  std::vector<std::string> name;
  for (const Omraade& a : tabell.Omraader) {
    // Areas are walked in the same order, and with the same name test, as in each_named; that is
    // what lets periode[k] be taken for row k without a key.
    const Omraadeserie& s = code == "REG" ? a.Serier.Regulert : code == "UREG" ? a.Serier.Uregulert : a.Serier.Tilsigsavhengig;
    if (!named(s)) continue;
    area_id.push_back(a.Nummer);
    name.push_back(cut(s.Navn, 60));
  }
  if (area_id.empty()) return false;
  // The column always gets one number per row: a short periode is filled up with zeros, and
  // surplus entries are ignored.
  std::vector<std::int32_t> rows(area_id.size(), 0);
  for (std::size_t k = 0; k < rows.size() && k < periode.size(); ++k) rows[k] = periode[k];
  TableColumns columns(file ? std::string(*file) : modellfil_h5(), kGruppe, table);
  columns.ints("area_id", area_id);
  columns.texts("name", name);
  columns.ints("periode", rows);
  WriteSteps steps;
  columns.write(steps);
  return steps.failed();
}

// Checks the input, then builds the whole market part in a copy of the model file and lets the
// copy take over only if no step failed. Returns 0 on success and 1 after printing a line on the
// console.
int SkrivMarkedsdataH5(const Omraadetabell& t, const CHPListe& chp) {
  const std::string file = modellfil_h5();
  // Done before the copy is made, so refused input leaves no trace in any file.
  if (const std::string fault = input_fault(t); !fault.empty()) {
    console_write_line(" error in the market data: " + fault + "; nothing written to : " + file);
    return 1;
  }
  ModelFileCopy copy(file);
  if (!copy.ready()) {
    console_write_line(" error writing market data to : " + file);
    return 1;
  }
  MarketSteps w(copy.path());
  // The old group goes first because several parts are written only when they have data; a
  // leftover temp_list or exogenous_prices from an earlier run would otherwise remain beside the
  // new tables.
  SlettModellgruppeH5(kGruppe, copy.path());
  w.poll(kGruppe, "removed");

  // Catalogues.
  {
    std::vector<std::int32_t> number;
    std::vector<std::string> text;
    for (const auto& [code, s] : kraftkategorier()) {
      number.push_back(code);
      text.push_back(s);
    }
    w.ints(kGruppe, "power_categories", "number", number);
    w.texts(kGruppe, "power_categories", "category", text, true);
    number.clear();
    text.clear();
    // These texts are passed on at full length, unlike the power categories, which the catalogue
    // has already cut.
    for (const auto& [code, s] : kLastkategorier) {
      number.push_back(code);
      text.push_back(s);
    }
    w.ints(kGruppe, "area_load_categories", "number", number);
    w.texts(kGruppe, "area_load_categories", "category", text, true);
  }

  // Loads in area and load order, and the repurchase objects of each: an
  // object whose load link names a load id of its own area goes to the
  // first such load.
  struct LoadRef {
    // Both pointers refer into the caller's table, which is constant and outlives this call;
    // nothing is copied.
    const Omraade* area;
    const Omraadelast* load;
    std::vector<std::int32_t> repurchase;
  };
  std::vector<LoadRef> loads;
  for (const Omraade& a : t.Omraader)
    for (const Omraadelast& l : a.Laster) loads.push_back({&a, &l, {}});
  for (const Omraade& a : t.Omraader)
    for (const Markedsobjekt& o : a.Objekter) {
      // Link 0 means no load. A link that matches no load id of the area is passed over silently,
      // and the object then appears in no repurchase list.
      if (o.Lastlenke == 0) continue;
      for (LoadRef& l : loads)
        if (l.area->Nummer == a.Nummer && l.load->Id == o.Lastlenke) {
          l.repurchase.push_back(o.Nummer);
          break;
        }
    }

  // Power types.
  {
    struct Row {
      const Omraade* area;
      const Markedsobjekt* object;
      std::string chp_profile;
      std::string chp_temperature;
    };
    std::vector<Row> rows;
    for (const Omraade& a : t.Omraader)
      for (const Markedsobjekt& o : a.Objekter) rows.push_back({&a, &o, {}, {}});
    // A CHP entry goes to the first row with its area and object numbers. If two entries name the
    // same object, the later one overwrites the earlier; an entry without a matching row is
    // dropped.
    for (const CHPPost& e : chp.Poster)
      for (Row& r : rows)
        if (r.area->Nummer == e.Omraade && r.object->Nummer == e.Objekt) {
          r.chp_profile = cut(e.Profil, 10);
          r.chp_temperature = cut(e.Temperaturserie, 40);
          break;
        }
    const char* T = "power_type";
    // The four helpers build one column each by applying f to the rows in order, so all columns
    // have the same length and row order. The order of the calls below is the order of the members
    // in the stored table, and only the final call may set last.
    auto ints = [&](const char* c, auto f, bool last = false) {
      std::vector<std::int32_t> v;
      for (const Row& r : rows) v.push_back(f(r));
      w.ints(kGruppe, T, c, v, last);
    };
    auto logicals = [&](const char* c, auto f) {
      std::vector<std::int32_t> v;
      for (const Row& r : rows) v.push_back(f(r) ? 1 : 0);
      w.logicals(kGruppe, T, c, v);
    };
    auto reals = [&](const char* c, auto f) {
      std::vector<float> v;
      for (const Row& r : rows) v.push_back(f(r));
      w.reals(kGruppe, T, c, v);
    };
    auto texts = [&](const char* c, auto f, bool last = false) {
      std::vector<std::string> v;
      for (const Row& r : rows) v.push_back(f(r));
      w.texts(kGruppe, T, c, v, last);
    };
    ints("area_id", [](const Row& r) { return r.area->Nummer; });
    ints("id", [](const Row& r) { return r.object->Nummer; });
    texts("name", [](const Row& r) { return cut(r.object->Navn, 20); });
    ints("power_type", [](const Row& r) { return r.object->Kategori; });
    logicals("own_system", [](const Row& r) { return r.object->EgetSystem; });
    texts("Brenselsarkiv", [](const Row& r) { return cut(r.object->Brenselsarkiv, 40); });
    // Load_profile: the load profile, or the effect profile when one is
    // given; Effect_profile: the name of the area load at the link's
    // position in the object's area (blank without a link or such a load).
    texts("Load_profile", [](const Row& r) {
      return cut(blank(r.object->Effektprofil) ? r.object->Lastprofil : r.object->Effektprofil, 40);
    });
    ints("area_load_id", [](const Row& r) { return r.object->Lastlenke; });
    texts("Effect_profile", [](const Row& r) {
      const std::int32_t k = r.object->Lastlenke;
      // The link serves here as a 1-based position, while the repurchase lists treat it as a load
      // id. With two loads of ids 5 and 7, link 7 puts the object in the second load's repurchase
      // list but leaves this column blank, because position 7 does not exist.
      if (k < 1 || static_cast<std::size_t>(k) > r.area->Laster.size()) return std::string();
      return cut(r.area->Laster[static_cast<std::size_t>(k - 1)].Navn, 20);
    });
    reals("Efficiency", [](const Row& r) { return r.object->Virkningsgrad; });
    reals("Tilgjengelighet", [](const Row& r) { return r.object->Tilgjengelighet; });
    reals("Outage", [](const Row& r) { return r.object->Utfall; });
    reals("CO2_equivalent", [](const Row& r) { return r.object->CO2; });
    reals("Price_coeff_a", [](const Row& r) { return r.object->PrisA; });
    reals("Price_coeff_b", [](const Row& r) { return r.object->PrisB; });
    reals("Price_coeff_c", [](const Row& r) { return r.object->PrisC; });
    // Cut and trimmed the same way as the series list below, so a name here differs from its entry
    // in exogenous_prices at most in letter case.
    texts("exogen_price", [](const Row& r) { return std::string(trimmed(cut(r.object->Prisrekke, 60))); });
    reals("Min_prod_pct", [](const Row& r) { return r.object->MinProduksjon; });
    reals("Start_costs", [](const Row& r) { return r.object->Startkostnad; });
    reals("Local_costs", [](const Row& r) { return r.object->Lokalkostnad; });
    logicals("Reserve_demand", [](const Row& r) { return r.object->Reservekrav; });
    logicals("Scale_w_Effect_factors", [](const Row& r) { return r.object->SkalerMedEffektfaktorer; });
    // Only the first four characters count, and case matters: "VANNX" gives 0, while a blank code
    // or "vann" gives 1.
    logicals("VV_CAPA_EQ_SIM", [](const Row& r) { return cut(r.object->Kapasitetskode, 4) != "VANN"; });
    texts("CHP_profile", [](const Row& r) { return r.chp_profile; });
    texts("CHP_Temp_serie", [](const Row& r) { return r.chp_temperature; }, true);
  }

  // Exogenous price series: the first area's principal series, then every
  // object's series not yet listed (letter case and trailing blanks aside).
  {
    std::vector<std::string> list;
    // Upper-cased twin of list, index for index, used only for comparing; list keeps the spelling
    // that came first. With principal series "Spot" and object series "SPOT" and "Gas", the result
    // is Spot = 1 and Gas = 2.
    std::vector<std::string> keys;
    bool principal = false;
    for (const Omraade& a : t.Omraader)
      if (!blank(cut(a.Prisrekke, 60))) {
        list.emplace_back(trimmed(cut(a.Prisrekke, 60)));
        keys.push_back(upcased(list.back()));
        principal = true;
        // Only the first area with a price series supplies the principal one. Series of later
        // areas are listed only if an object names them too.
        break;
      }
    for (const Omraade& a : t.Omraader)
      for (const Markedsobjekt& o : a.Objekter) {
        const std::string name(trimmed(cut(o.Prisrekke, 60)));
        if (name.empty()) continue;
        const std::string key = upcased(name);
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        list.push_back(name);
        keys.push_back(key);
      }
    if (!list.empty()) {
      // The principal series, when there is one, is always entry 1 because it is added before the
      // objects' series; -1 says that the list holds object series only. With no series at all,
      // neither this value nor the table is written.
      w.value(kGruppe, "principal_price_series", principal ? 1 : -1);
      std::vector<std::int32_t> mapping;
      for (std::size_t i = 0; i < list.size(); ++i) mapping.push_back(static_cast<std::int32_t>(i + 1));
      w.ints(kGruppe, "exogenous_prices", "mapping_number", mapping);
      w.texts(kGruppe, "exogenous_prices", "series_id", list, true);
    }
  }

  // Temperature lists: one per load with series, never shared.
  std::vector<std::int32_t> temp_list(loads.size(), 0);
  {
    std::int32_t next = 0;
    // Loads with, without and with series get 1, 0, 2. The numbers have no gaps, so the highest
    // one is also the number of lists.
    for (std::size_t i = 0; i < loads.size(); ++i)
      if (!loads[i].load->Temperaturserier.empty()) temp_list[i] = ++next;
  }
  // Repurchase lists: equal lists share the number of the first.
  std::vector<std::int32_t> repurchase(loads.size(), 0);
  // Index in loads of the load that first brought each distinct list; position k stands for list
  // number k + 1. Repurchase lists {3, 4}, {}, {3, 4}, {5} give introduced = {0, 3} and the
  // numbers 1, 0, 1, 2. Equality includes the order of the object numbers.
  std::vector<std::size_t> introduced;
  for (std::size_t i = 0; i < loads.size(); ++i) {
    if (loads[i].repurchase.empty()) continue;
    for (std::size_t k = 0; k < introduced.size(); ++k)
      if (loads[introduced[k]].repurchase == loads[i].repurchase) {
        repurchase[i] = static_cast<std::int32_t>(k + 1);
        break;
      }
    if (repurchase[i] == 0) {
      introduced.push_back(i);
      repurchase[i] = static_cast<std::int32_t>(introduced.size());
    }
  }

  // Loads.
  {
    const char* T = "Load";
    std::vector<std::int32_t> id, area, type, own;
    std::vector<std::string> name, temp_cor, year, week;
    // Rows follow loads, the same index that temp_list and repurchase use, so those two vectors
    // can be written as columns beside the ones built here.
    for (const LoadRef& l : loads) {
      id.push_back(l.load->Id);
      name.push_back(cut(l.load->Navn, 20));
      area.push_back(l.area->Nummer);
      type.push_back(l.load->Lasttype);
      own.push_back(l.load->EgetSystem ? 1 : 0);
      temp_cor.push_back(cut(l.load->Temperaturkorreksjon, 40));
      year.push_back(cut(l.load->Aarsprofil, 40));
      week.push_back(cut(l.load->Ukeprofil, 40));
    }
    w.ints(kGruppe, T, "area_load_id", id);
    w.texts(kGruppe, T, "name", name);
    w.ints(kGruppe, T, "area_id", area);
    w.ints(kGruppe, T, "load_type", type);
    w.logicals(kGruppe, T, "own_system", own);
    w.ints(kGruppe, T, "repurchase_list", repurchase);
    w.ints(kGruppe, T, "temp_list", temp_list);
    w.texts(kGruppe, T, "temp_cor_profile", temp_cor);
    w.texts(kGruppe, T, "year_profile", year);
    w.texts(kGruppe, T, "week_profile", week, true);
  }

  // Temperature group, only when a load has series.
  const std::int32_t temps = StorsteHeltall(temp_list);
  if (temps > 0) {
    const std::string group = std::string(kGruppe) + "/temp_list";
    w.value(group, "numb_in_list", temps);
    for (std::size_t i = 0; i < loads.size(); ++i) {
      if (temp_list[i] == 0) continue;
      std::vector<std::string> names;
      std::vector<float> weights;
      for (const Temperaturserie& s : loads[i].load->Temperaturserier) {
        names.push_back(cut(s.Navn, 40));
        weights.push_back(s.Vekt);
      }
      // The table name carries the number stored in the load's temp_list column, which is how a
      // reader gets from a load to its series.
      const std::string table = "series_" + std::to_string(temp_list[i]);
      w.texts(group, table, "name", names);
      w.reals(group, table, "weight", weights, true);
    }
  }

  // Repurchase group, always.
  {
    const std::string group = std::string(kGruppe) + "/repurchase_list";
    w.value(group, "numb_in_list", StorsteHeltall(repurchase));
    for (std::size_t k = 0; k < introduced.size(); ++k)
      w.int_list(group, "List_" + std::to_string(k + 1), loads[introduced[k]].repurchase);
  }

  write_area_series(t, w);

  // Area names at the root, upper-cased.
  {
    std::vector<std::string> names;
    std::vector<std::int32_t> numbers;
    for (const Omraade& a : t.Omraader) {
      // Cut to 20 characters before the upper-casing; numbers gets its entry in the same pass, so
      // name and number stay paired.
      std::string n = cut(a.Navn, 20);
      UPCASE(n);
      names.push_back(n);
      numbers.push_back(a.Nummer);
    }
    w.texts("/", "area_names", "name", names);
    w.ints("/", "area_names", "number", numbers, true);
  }

  // The copy is closed, and the close polled, before finish decides, so that a failure on closing
  // also keeps the copy from replacing the model file.
  resfile_close(1, copy.path());
  w.poll("close", "");
  // A failed write leaves model.h5 as it was.
  if (copy.finish(!w.steps().failed())) return 0;
  console_write_line(" error writing market data to : " + file);
  return 1;
}

}  // namespace vardolin::modelh5
