// The hydro part of model.h5 (see hydro_writer.hpp).
#include "skarvel/modelh5/hydro_writer.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "skarvel/modelh5/model_file.hpp"
#include "util/screen/console_sink.hpp"

#include <functional>
#include <map>
#include <span>
#include <string_view>

namespace vardolin {

namespace {

constexpr std::size_t kModulnavnBredde = 20;
constexpr std::size_t kMaalernavnBredde = 40;

// In the same order as HydroDataH5::Parametre: row k of the table pairs text k with value k, so
// neither may be reordered alone.
const std::array<std::string, 4> kParametertekster{"First year of data period", "Number of years in data period",
                                                  "First year of historical inflow", "Number of inflow scenarios"};

// The first fault of inputs that do not fit together, empty when they fit.
std::string input_fault(const HydroDataH5& d) {
  // HydroSteps uses positions, rows, gauge links and curve numbers as indexes without testing them
  // again, so a new index field needs its range check here. The first fault found ends the search
  // and becomes the text of the console line.
  const auto positions = static_cast<std::int32_t>(d.Moduler.size());
  const auto n = static_cast<std::int32_t>(d.Rekkefolge.size());
  const auto gauges = static_cast<std::int32_t>(d.Maalere.size());
  const auto in = [](std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; };
  // Without modules nothing but the parameters is written.
  if (n == 0) return {};
  // With c = 0 no curve is written, and curve 0 may be left out.
  if (d.AntKurver < 0 ||
      (d.AntKurver > 0 && static_cast<std::int64_t>(d.Kurver.size()) < static_cast<std::int64_t>(d.AntKurver) + 1))
    return "the PQ-curve table holds fewer curves than 0.." + std::to_string(d.AntKurver);
  for (std::int32_t i = 1; i <= n; ++i) {
    // Rekkefolge gives, for each table row, a 1-based position in Moduler. With {3, 1}, row 1 is
    // Moduler[2] and row 2 is Moduler[0].
    const std::int32_t p = d.Rekkefolge[static_cast<std::size_t>(i - 1)];
    if (!in(p, 1, positions)) return "row " + std::to_string(i) + " names module position " + std::to_string(p);
    const HydroModulH5& m = d.Moduler[static_cast<std::size_t>(p - 1)];
    // Targets are row numbers, not module numbers; 0 stands for no target.
    for (const std::int32_t t : m.Topologi)
      if (!in(t, 0, n)) return "module " + std::to_string(m.Nummer) + " has the target row " + std::to_string(t);
    // The lower bound depends on the order of the link indexes: those up to kH5LinkUregulert must
    // name a gauge, later ones may be 0. A new link index has to be placed with that in mind.
    for (int s = 0; s < 6; ++s) {
      const std::int32_t k = m.Lenker[static_cast<std::size_t>(s)];
      // The two inflow links are always taken; the restriction links may be 0.
      if (!in(k, s <= kH5LinkUregulert ? 1 : 0, gauges))
        return "module " + std::to_string(m.Nummer) + " links gauge " + std::to_string(k);
    }
    // 0 means that the module has no PQ curve; other values index Kurver directly, without
    // subtracting 1.
    if (!in(m.PQIndeks, 0, d.AntKurver))
      return "module " + std::to_string(m.Nummer) + " has the PQ curve " + std::to_string(m.PQIndeks);
    // The array sizes matter only when there are points, so a curve with count 0 may have empty
    // arrays.
    if (m.Kurve.nPkt < 0 || (m.Kurve.nPkt > 0 && (m.Kurve.Vol.size() < m.Kurve.nPkt || m.Kurve.Kote.size() < m.Kurve.nPkt)))
      return "the reservoir curve of module " + std::to_string(m.Nummer) + " holds fewer points than its count";
  }
  for (std::size_t j = 0; j < d.Pumperekkefolge.size(); ++j) {
    const std::int32_t q = d.Pumperekkefolge[j];
    if (!in(q, 1, static_cast<std::int32_t>(d.Pumper.size())))
      return "pump row " + std::to_string(j + 1) + " names pump position " + std::to_string(q);
    // Unlike a module's targets, a pump's three connections must all name a real row; 0 is refused
    // here.
    for (const std::int32_t t : d.Pumper[static_cast<std::size_t>(q - 1)].Kobling)
      if (!in(t, 1, n)) return "pump row " + std::to_string(j + 1) + " connects to row " + std::to_string(t);
  }
  // The test on AntKurver in the loop condition keeps curve 0 from being looked at when there are
  // no curves, as Kurver may then be empty.
  for (std::int32_t k = 0; k <= d.AntKurver && d.AntKurver > 0; ++k) {
    const PQKurve& c = d.Kurver[static_cast<std::size_t>(k)];
    // Number 0 is allowed: such a curve belongs to no row and is written with id 0.
    if (!in(c.number, 0, n)) return "PQ curve " + std::to_string(k) + " names row " + std::to_string(c.number);
    if (c.nPkt < 0 || (c.nPkt > 0 && (c.MW.size() < c.nPkt || c.M3s.size() < c.nPkt)))
      return "PQ curve " + std::to_string(k) + " holds fewer points than its count";
  }
  return {};
}

// The first `n` points of a curve array as a 1-based array of n elements.
PArray<float, 1> points(const PArray<float, 1>& values, std::int32_t n) {
  // Copies from the source's own lower bound: for an array that starts at 0 and n = 3, out(1..3)
  // takes values(0..2). Callers pass a count above 0 that input_fault has compared with the array
  // size.
  PArray<float, 1> out;
  out.allocate_extents({n});
  for (std::int32_t i = 1; i <= n; ++i) out(i) = values(values.lower(1) + i - 1);
  return out;
}

// Writes the steps of one watercourse, polling each.
class HydroSteps {
 public:
  // Keeps a reference to the data, which must outlive this object and must have passed
  // input_fault. `n_` counts rows of Rekkefolge, not entries of Moduler, so a module that no row
  // names is not written.
  HydroSteps(const HydroDataH5& d, std::string file, std::string group)
      : d_(d), file_(std::move(file)), g_(std::move(group)), n_(static_cast<std::int32_t>(d.Rekkefolge.size())) {}

  // Goes to hydro_data itself, not to the watercourse's group, so the parameters of the latest
  // write apply to the file as a whole.
  void parameters() {
    std::vector<std::int32_t> values(d_.Parametre.begin(), d_.Parametre.end());
    std::vector<std::string> texts(kParametertekster.begin(), kParametertekster.end());
    TableColumns table(file_, "hydro_data", "hydro_parameters");
    table.texts("parameter", texts);
    table.ints("value", values);
    table.write(steps_);
  }

  // The column calls only collect values; the table is put together and written at the end. The
  // order of these calls therefore fixes the order of the members within each kind.
  void modules() {
    resfile_write_int(1, file_, g_, "numb_of_modules", n_);
    steps_.poll("numb_of_modules");
    int_column("res_id", [&](const HydroModulH5& m) { return m.Nummer; });
    real_column("owner_share", [](const HydroModulH5& m) { return m.Eierandel; });
    real_column("conv_factor", [](const HydroModulH5& m) { return m.Energiekvivalent; });
    // The capacity is taken from the module's PQ curve; a module without one gets 0.
    real_column("prod_cap", [&](const HydroModulH5& m) {
      return m.PQIndeks > 0 ? d_.Kurver[static_cast<std::size_t>(m.PQIndeks)].PMax : 0.0F;
    });
    // The position in Topologi decides the column: 0 flow, 1 bypass, 2 spill. Row numbers become
    // module numbers: if row 2 holds module 500, a target of 2 is written as 500, and a target of
    // 0 stays 0.
    for (int k = 0; k < 3; ++k) {
      static constexpr std::array<const char*, 3> kTargets{"flow_to", "bypass_to", "spill_to"};
      int_column(kTargets[static_cast<std::size_t>(k)],
                 [&, k](const HydroModulH5& m) { return number_of_row(m.Topologi[static_cast<std::size_t>(k)]); });
    }
    real_column("max_res", [](const HydroModulH5& m) { return m.MaksMagasin; });
    int_column("copl_kode", [](const HydroModulH5& m) { return m.Kobling[0]; });
    int_column("copl_cap", [](const HydroModulH5& m) { return m.Kobling[1]; });
    int_column("copl_number", [](const HydroModulH5& m) { return m.Kobling[2]; });
    real_column("Undervannstand", [](const HydroModulH5& m) { return m.Undervannstand; });
    real_column("nom_elevation", [](const HydroModulH5& m) { return m.NominellKote; });
    real_column("max_flow", [](const HydroModulH5& m) { return m.MaksTapping; });
    real_column("max_bypass", [](const HydroModulH5& m) { return m.MaksForbitapping; });
    text_column("res_name", [](const HydroModulH5& m) { return cut(m.Magasinnavn, kModulnavnBredde); });
    text_column("plant_name", [](const HydroModulH5& m) { return cut(m.Verksnavn, kModulnavnBredde); });
    int_column("plant_type", [](const HydroModulH5& m) { return m.Verkstype; });
    int_column("res_up_lim_type", [](const HydroModulH5& m) { return m.OvreGrensetype; });
    int_column("res_low_lim_type", [](const HydroModulH5& m) { return m.NedreGrensetype; });
    real_column("res_bottom", [](const HydroModulH5& m) { return m.Magasinbunn; });
    real_column("reg_level", [](const HydroModulH5& m) { return m.Reguleringsnivaa; });
    int_column("reg_res", [](const HydroModulH5& m) { return m.Reguleringskode; });
    real_column("r_infl_rvol", [](const HydroModulH5& m) { return m.RegulertTilsig; });
    text_column("r_infl_name", [&](const HydroModulH5& m) { return gauge_name(m.Lenker[kH5LinkRegulert]); });
    real_column("u_infl_rvol", [](const HydroModulH5& m) { return m.UregulertTilsig; });
    text_column("u_infl_name", [&](const HydroModulH5& m) { return gauge_name(m.Lenker[kH5LinkUregulert]); });
    int_column("infl_f_year", [](const HydroModulH5& m) { return m.ForsteTilsigsaar; });
    // From here the links may be 0, which gives a blank name; the two inflow names above always
    // have a gauge behind them.
    text_column("qmin_ser_name", [&](const HydroModulH5& m) { return gauge_name(m.Lenker[kH5LinkMinTapping]); });
    real_column("qmin_ser_mid", [](const HydroModulH5& m) { return m.Middel[kH5MidMinTapping]; });
    text_column("qmax_ser_name", [&](const HydroModulH5& m) { return gauge_name(m.Lenker[kH5LinkMaksTapping]); });
    real_column("qmax_ser_mid", [](const HydroModulH5& m) { return m.Middel[kH5MidMaksTapping]; });
    text_column("qfomin_ser_name", [&](const HydroModulH5& m) { return gauge_name(m.Lenker[kH5LinkMinForbi]); });
    real_column("qfomin_ser_mid", [](const HydroModulH5& m) { return m.Middel[kH5MidMinForbi]; });
    text_column("qfomax_ser_name", [&](const HydroModulH5& m) { return gauge_name(m.Lenker[kH5LinkMaksForbi]); });
    real_column("qfomax_ser_mid", [](const HydroModulH5& m) { return m.Middel[kH5MidMaksForbi]; });
    int_column("infl_l_year", [](const HydroModulH5& m) { return m.SisteTilsigsaar; });
    // Members: the texts, the reals, then the integers, each in table order.
    TableColumns ordered(file_, g_, "Module_data");
    // The codes are those the column helpers store: 3 text, 2 real, 0 integer. Columns added as
    // res_id, owner_share, res_name come out as res_name, owner_share, res_id. A column stored
    // under another code would not reach the table.
    for (int kind : {3, 2, 0})
      for (const auto& [k, name] : added_)
        if (k == kind) ordered_add(ordered, name);
    ordered.write(steps_);
  }

  // Without pumps neither the count nor the table is written, so the group then has no numb_pumps
  // at all.
  void pumps() {
    const auto m = static_cast<std::int32_t>(d_.Pumperekkefolge.size());
    if (m < 1) return;
    resfile_write_int(1, file_, g_, "numb_pumps", m);
    steps_.poll("numb_pumps");
    std::vector<std::string> names;
    std::vector<float> share;
    std::array<std::vector<float>, 3> capacity;
    std::array<std::vector<std::int32_t>, 3> rows;
    // All lists are filled in the same pass, one entry per pump row, so entry j of each column
    // describes the same pump.
    for (const std::int32_t q : d_.Pumperekkefolge) {
      const HydroPumpeH5& pump = d_.Pumper[static_cast<std::size_t>(q - 1)];
      names.push_back(cut(pump.Navn, kModulnavnBredde));
      share.push_back(pump.Eierandel);
      for (std::size_t k = 0; k < 3; ++k) {
        capacity[k].push_back(pump.Kapasitet[k]);
        rows[k].push_back(number_of_row(pump.Kobling[k]));
      }
    }
    TableColumns table(file_, g_, "Pumpe_data");
    table.texts("name", names);
    table.reals("owner_share", share);
    for (std::size_t k = 0; k < 3; ++k) table.reals("Pumpekap_" + std::to_string(k + 1), capacity[k]);
    static constexpr std::array<const char*, 3> kRows{"con_to_pla", "to_res", "from_res"};
    for (std::size_t k = 0; k < 3; ++k) table.ints(kRows[k], rows[k]);
    table.write(steps_);
  }

  // With AntKurver = 3 the groups curve_0 to curve_3 are written, four in all, while npoint is 3:
  // it is the highest curve number, not the number of groups.
  void pq_curves() {
    if (d_.AntKurver <= 0) return;
    const std::string pq = g_ + "/PQ_curve";
    resfile_write_int(1, file_, pq, "first_point", 0);
    steps_.poll("PQ_curve/first_point");
    resfile_write_int(1, file_, pq, "npoint", d_.AntKurver);
    steps_.poll("PQ_curve/npoint");
    for (std::int32_t k = 0; k <= d_.AntKurver; ++k) {
      const PQKurve& c = d_.Kurver[static_cast<std::size_t>(k)];
      const std::string cg = pq + "/curve_" + std::to_string(k);
      // `id` is the module number and `number` the row it was found by: a curve with number 2,
      // where row 2 holds module 500, gets id 500.
      const std::int32_t id = c.number >= 1 ? number_of_row(c.number) : 0;
      const std::pair<const char*, std::int32_t> ints[] = {{"nPkt", c.nPkt},           {"iBest", c.iBest},
                                                           {"id", id},                 {"number", c.number},
                                                           {"first_week", c.first_week}, {"last_week", c.last_week}};
      for (const auto& [name, value] : ints) {
        resfile_write_int(1, file_, cg, name, value);
        steps_.poll(cg);
      }
      resfile_write_logical(1, file_, cg, "Repeat", c.Repeat);
      steps_.poll(cg);
      const std::pair<const char*, float> reals[] = {{"PMax", c.PMax}, {"QMax", c.QMax}, {"local_conv_", c.local_conv_}};
      for (const auto& [name, value] : reals) {
        resfile_write_real(1, file_, cg, name, value);
        steps_.poll(cg);
      }
      // A curve without points still gets its single values, but no MW or M3s array.
      if (c.nPkt > 0) {
        resfile_write_real_1d(1, file_, cg, "MW", points(c.MW, c.nPkt));
        steps_.poll(cg + "/MW");
        resfile_write_real_1d(1, file_, cg, "M3s", points(c.M3s, c.nPkt));
        steps_.poll(cg + "/M3s");
      }
    }
  }

  // Writes one group for each module row, including modules whose curve has no points; those get
  // id and nPkt alone.
  void reservoir_curves() {
    const std::string rc = g_ + "/res_curves";
    resfile_write_int(1, file_, rc, "nMaPktSum", d_.nMaPktSum);
    steps_.poll("res_curves/nMaPktSum");
    for (std::int32_t i = 1; i <= n_; ++i) {
      const HydroModulH5& m = module_of_row(i);
      // The group is named by the module number, while `id` inside it is the row. This is the
      // reverse of the PQ curves, whose `id` is the module number.
      const std::string mg = rc + "/" + std::to_string(m.Nummer);
      resfile_write_int(1, file_, mg, "id", i);
      steps_.poll(mg);
      resfile_write_int(1, file_, mg, "nPkt", m.Kurve.nPkt);
      steps_.poll(mg);
      if (m.Kurve.nPkt > 0) {
        resfile_write_real_1d(1, file_, mg, "Vol", points(m.Kurve.Vol, m.Kurve.nPkt));
        steps_.poll(mg + "/Vol");
        resfile_write_real_1d(1, file_, mg, "Kote", points(m.Kurve.Kote, m.Kurve.nPkt));
        steps_.poll(mg + "/Kote");
      }
    }
  }

  // Writes all gauges in the order of Maalere, whether or not a module links to them. The names
  // are cut to the same width as in gauge_name, so the names in the module table match those here.
  void gauges() {
    if (d_.Maalere.empty()) return;
    std::vector<std::string> names;
    std::vector<float> average;
    std::vector<float> scaling;
    for (const HydroMaalerH5& g : d_.Maalere) {
      names.push_back(cut(g.Navn, kMaalernavnBredde));
      average.push_back(g.Middeltilsig);
      scaling.push_back(g.Skalering);
    }
    TableColumns table(file_, g_, "Watermark_data");
    table.texts("infl_name", names);
    table.reals("average_inflow", average);
    table.reals("scaling_factor", scaling);
    table.write(steps_, false);  // written at the close
  }

  WriteSteps& steps() { return steps_; }

 private:
  // Two 1-based steps: row i gives a position, and the position less 1 gives the index. With
  // Rekkefolge {3, 1}, row 2 leads to Moduler[0].
  const HydroModulH5& module_of_row(std::int32_t i) const {
    return d_.Moduler[static_cast<std::size_t>(d_.Rekkefolge[static_cast<std::size_t>(i - 1)] - 1)];
  }
  // The module number of row t, 0 for t = 0.
  std::int32_t number_of_row(std::int32_t t) const { return t > 0 ? module_of_row(t).Nummer : 0; }
  // The gauge name at link k (1-based), blank for 0.
  std::string gauge_name(std::int32_t k) const {
    return k > 0 ? cut(d_.Maalere[static_cast<std::size_t>(k - 1)].Navn, kMaalernavnBredde) : std::string();
  }

  // The module table's columns in table order, kept by kind until all are
  // filled.
  template <class F>
  void int_column(const char* name, F value) {
    // The value is worked out at once for rows 1..n_, so all columns have the same length and row
    // order. int_column, real_column and text_column differ just in the map they fill and the kind
    // code they record.
    std::vector<std::int32_t> v;
    for (std::int32_t i = 1; i <= n_; ++i) v.push_back(value(module_of_row(i)));
    ints_[name] = std::move(v);
    added_.emplace_back(0, name);
  }
  template <class F>
  void real_column(const char* name, F value) {
    std::vector<float> v;
    for (std::int32_t i = 1; i <= n_; ++i) v.push_back(value(module_of_row(i)));
    reals_[name] = std::move(v);
    added_.emplace_back(2, name);
  }
  template <class F>
  void text_column(const char* name, F value) {
    std::vector<std::string> v;
    for (std::int32_t i = 1; i <= n_; ++i) v.push_back(value(module_of_row(i)));
    texts_[name] = std::move(v);
    added_.emplace_back(3, name);
  }
  // Looks the name up in all three maps, so a column name must be used once across all kinds; a
  // name shared by two kinds would be added from both maps.
  void ordered_add(TableColumns& t, const std::string& name) {
    if (auto i = ints_.find(name); i != ints_.end()) t.ints(name, i->second);
    if (auto r = reals_.find(name); r != reals_.end()) t.reals(name, r->second);
    if (auto x = texts_.find(name); x != texts_.end()) t.texts(name, x->second);
  }

  // Kind and name in the order of the calls. It is kept beside the maps because they sort by name
  // and would lose the table order.
  std::vector<std::pair<int, std::string>> added_;
  std::map<std::string, std::vector<std::int32_t>> ints_;
  std::map<std::string, std::vector<float>> reals_;
  std::map<std::string, std::vector<std::string>> texts_;

  const HydroDataH5& d_;
  std::string file_;
  std::string g_;
  std::int32_t n_;
  WriteSteps steps_;
};

}  // namespace

// `status` is set to 1 on failure and left alone on success, so the caller has to set it
// beforehand. The work runs in the order check, copy, remove, write, close, finish, with one
// HydroSteps object collecting the failures throughout.
void SkrivHydroDataH5(const HydroDataH5& data, int& status) {
  const std::string file = modellfil_h5();
  // The cut and upper-cased name forms the group path, so spellings that differ in case alone lead
  // to the same group.
  const std::string W = upcased(cut(data.Vassdrag, 100));
  if (const std::string fault = input_fault(data); !fault.empty()) {
    console_write_line(" error in data about detailed hydro of " + W + ": " + fault + "; nothing written to : " +
                       file);
    status = 1;
    return;
  }
  const std::string G = "hydro_data/" + W;

  ModelFileCopy copy(file);
  if (!copy.ready()) {
    console_write_line(" error writing data about detailed hydro to : " + file);
    status = 1;
    return;
  }
  const std::string& target = copy.path();
  // Removes this watercourse alone; others in the file stay. Without the removal, a new write with
  // fewer curves or no pumps would leave old groups and tables behind.
  SlettObjektIModellH5("hydro_data", W, target);
  HydroSteps steps(data, target, G);
  steps.steps().poll("hydro_data/" + W + " removed");
  // The shared parameters are removed and written again on each run, even for a watercourse
  // without modules.
  SlettHydroParametreH5("hydro_data", target);
  steps.steps().poll("hydro_data/hydro_parameters removed");
  steps.parameters();
  // Without modules nothing goes under the watercourse's group: the model's
  // reader then treats the watercourse as absent, where a group without
  // numb_of_modules would be a read failure.
  if (!data.Rekkefolge.empty()) {
    steps.modules();
    steps.pumps();
    steps.pq_curves();
    steps.reservoir_curves();
    steps.gauges();
  }
  // The close is polled before finish() is asked, because the gauge table is not written out until
  // then and its failure must still stop the replacement.
  resfile_close(1, target);
  steps.steps().poll("close");
  // A failed write leaves model.h5 as it was.
  if (!copy.finish(!steps.steps().failed())) {
    console_write_line(" error writing data about detailed hydro to : " + file);
    status = 1;
  }
}

}  // namespace vardolin
