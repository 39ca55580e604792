// Archive fixture generator: the archive files written through the series
// writers and the result-file interface.
#include "archive_fixture.hpp"

#include "h5/read/h5_read_file.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_attributes.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "series/build/series_build.hpp"
#include "series/write/series_write.hpp"

#include <hdf5.h>

#include <filesystem>
#include <memory>

namespace vardolin::archive {

namespace {

// A one-period week with one sequential period: the definition of weekly,
// daily and hourly tables, which the construction does not read.
Prisavsnitt& whole_week() {
  // Built once, on first use, and returned by reference. Every series without its own definition
  // shares this one object, so a change made through one of them would show in all.
  static Prisavsnitt week = [] {
    const std::int32_t hours[1] = {168};
    std::vector<std::int32_t> map(168, 1);
    Prisavsnitt p = make_period_definition(1, hours, map);
    p.NPENM_U = 1;
    p.NTIMEN_U.allocate_extents({1});
    p.NTIMEN_U(1) = 168;
    p.KryssTilLAkkAvsn.allocate_extents({1});
    p.KryssTilLAkkAvsn(1) = 1;
    return p;
  }();
  return week;
}

// Hours per step for a type code: 123 gives a week of 168 hours, 124 a day of 24, and any other
// code, 0 included, one hour.
std::int32_t step_of(std::int32_t type) {
  switch (type) {
    case 123:
      return 168;
    case 124:
      return 24;
    default:
      return 1;
  }
}

// Writes a file under a temporary name and puts it in place: `write` gets
// the temporary name and returns a status.
template <class F>
int write_file(const std::string& file, F&& write) {
  const std::string tmp = file + ".tmp";
  // Both names are closed in the result-file layer and in the reader first, so that no handle
  // still refers to a file that is about to be removed or replaced.
  for (const std::string& name : {file, tmp}) {
    resfile_close(1, name);
    h5r_close_file(name);
  }
  std::error_code ec;
  std::filesystem::remove(tmp, ec);
  // Clears errors left by earlier calls, so that the check after the write reports only this file.
  reset_resfile_state();
  int status = write(tmp);
  // Some calls made by `write`, such as those for group attributes, have their outcome ignored by
  // the caller. Their failures are caught here and turn the whole write into an error.
  if (resfile_error()) status = 1;
  // Must come before the removal or rename below, while the name still matches the open file.
  resfile_close(1, tmp);
  // On failure only the temporary file goes, so an earlier file under the final name stays as it
  // was.
  if (status != 0) {
    std::filesystem::remove(tmp, ec);
    return status;
  }
  std::filesystem::rename(tmp, file, ec);
  return ec ? 1 : 0;
}

// Writes the description as group/name with the start date and the
// description's unit.
int write_object(const std::string& file, const std::string& group, const std::string& name,
                 const FixtureSeries& desc, std::int32_t y, std::int32_t m, std::int32_t d) {
  Tidsserie s;
  if (make_series(desc, s) != 0) return 1;
  std::string unit = desc.unit;
  return SkrivTidsserie(file, group, name, s, y, m, d, &unit);
}

// Text attributes of a group from name/value pairs.
void write_group_attributes(const std::string& file, const std::string& group,
                            std::initializer_list<std::pair<const char*, std::int32_t>> numbers,
                            std::initializer_list<std::pair<const char*, std::string>> texts = {}) {
  attr_dict dict;
  for (const auto& [key, value] : numbers) attr_dict_add_int(dict, key, value);
  // Numbers and texts go into one dictionary and are written in a single call. Nothing is
  // returned, so a failure reaches the caller of the archive writer only through the error check
  // in write_file.
  for (const auto& [key, value] : texts) attr_dict_add(dict, key, value);
  resfile_write_attributes(1, file, group, dict);
}

}  // namespace

int make_series(const FixtureSeries& desc, Tidsserie& out) {
  out = Tidsserie{};
  out.Navn = desc.name;
  out.Id = desc.id;
  out.Enhet = desc.unit;
  // With a positive per_week the values form a table by week and LagTidsserie builds the series.
  // Otherwise the fields are copied one by one, and the steps are taken as given without being
  // compared with the number of values.
  if (desc.per_week > 0) {
    // Only whole weeks are accepted: 21 values at 7 per week make 3 weeks, while 20 values give
    // status 1.
    if (desc.values.size() % static_cast<std::size_t>(desc.per_week) != 0) return 1;
    const auto weeks = static_cast<std::int32_t>(desc.values.size() / static_cast<std::size_t>(desc.per_week));
    Prisavsnitt& def = desc.definition != nullptr ? *desc.definition : whole_week();
    // Type 0 means that the description names no type. It is passed on as an empty optional, not
    // as the number 0.
    std::optional<std::int32_t> type;
    if (desc.type != 0) type = desc.type;
    return LagTidsserie(desc.per_week, weeks, desc.values, desc.akk, def, out, type);
  }
  out.TypeFunk = desc.type;
  out.AkkType = desc.akk;
  out.TimeStep = step_of(desc.type);
  out.Val = desc.values;
  out.NSteg = static_cast<std::int32_t>(out.Val.size());
  out.Steg = desc.steps;
  // Only the pointer is handed over, so the definition must live as long as the series is in use.
  out.Prisavsn = desc.definition;
  return 0;
}

int write_historical(const std::string& file, std::span<const HistoricalEntry> entries) {
  return write_file(file, [&](const std::string& f) {
    int status = 0;
    for (const HistoricalEntry& e : entries) {
      // A failed entry does not stop the loop, but its status 1 makes write_file discard the whole
      // file, the entries that succeeded included.
      if (write_object(f, e.group, e.name, e.series, e.start_year, e.start_month, e.start_day) != 0) status = 1;
    }
    return status;
  });
}

int write_scenario_data(const std::string& file, std::span<const ScenarioEntry> entries) {
  return write_file(file, [&](const std::string& f) {
    int status = 0;
    for (const ScenarioEntry& e : entries) {
      // The year count is derived from the number of members, which must therefore divide evenly:
      // 6 members and 2 scenarios make 3 years. A return here leaves the lambda, and write_file
      // still removes the temporary file.
      if (e.scenarios < 1 || e.members.size() % static_cast<std::size_t>(e.scenarios) != 0) return 1;
      const auto years = static_cast<std::int32_t>(e.members.size() / static_cast<std::size_t>(e.scenarios));
      // NAAR + 1 entries per scenario: years 1..NAAR and one spare.
      std::vector<Tidsserie> table(static_cast<std::size_t>(e.scenarios) * static_cast<std::size_t>(years + 1));
      for (std::int32_t j = 0; j < e.scenarios; ++j) {
        for (std::int32_t i = 0; i < years; ++i) {
          const FixtureSeries& desc = e.members[static_cast<std::size_t>(j * years + i)];
          // Members lie scenario by scenario without gaps, while the table has one spare entry
          // after each scenario. With 3 years, the first year of the second scenario moves from
          // member 3 to table entry 4, and entries 3 and 7 stay empty.
          if (make_series(desc, table[static_cast<std::size_t>(j * (years + 1) + i)]) != 0) return 1;
        }
      }
      if (SkrivTidsseriesett(e.jstart, e.jslutt, e.first_year, years, e.scenarios, f, e.watercourse, e.name,
                             table, true) != 0) {
        status = 1;
      }
    }
    return status;
  });
}

int write_forecast_data(const std::string& file, std::span<const ForecastEntry> entries) {
  return write_file(file, [&](const std::string& f) {
    int status = 0;
    for (const ForecastEntry& e : entries) {
      const std::string group = e.prefix + "/" + e.watercourse + "/" + e.name;
      for (std::size_t i = 0; i < e.members.size(); ++i) {
        // Members are numbered from first_number, and a suffix is added only when it is above 0.
        // First number 5 and suffix 1 name the third member 7_1; a suffix of 0 gives plain 7.
        std::string member = std::to_string(e.first_number + static_cast<std::int32_t>(i));
        if (e.suffix && *e.suffix > 0) member += "_" + std::to_string(*e.suffix);
        if (write_object(f, group, member, e.members[i], e.issue_year, e.issue_month, e.issue_day) != 0) status = 1;
      }
      write_group_attributes(f, group, {{"JSTART", e.jstart}, {"JSLUTT", e.jslutt}}, {{"PMODELL", e.model}});
    }
    return status;
  });
}

int write_wind_data(const std::string& file, std::span<const WindEntry> entries) {
  return write_file(file, [&](const std::string& f) {
    int status = 0;
    for (const WindEntry& e : entries) {
      for (std::size_t i = 0; i < e.years.size(); ++i) {
        const std::int32_t y = e.first_year + static_cast<std::int32_t>(i);
        if (write_object(f, e.park, std::to_string(y), e.years[i], y, 1, 1) != 0) status = 1;
      }
      const auto naar = static_cast<std::int32_t>(e.years.size());
      // Both week limits are included in NUKE, so weeks 1..52 give 52.
      write_group_attributes(f, e.park,
                             {{"JSTART", e.jstart},
                              {"JSLUTT", e.jslutt},
                              {"NUKE", e.jslutt - e.jstart + 1},
                              {"STAAR", e.first_year},
                              {"NAAR", naar}});
      // The two optional attributes are written only when the entry has them, so a file can also
      // be made without them.
      if (e.resolution) write_group_attributes(f, e.park, {{"OPPLOSNING", *e.resolution}});
      if (e.data_type) write_group_attributes(f, e.park, {{"DATATYPE", *e.data_type}});
    }
    return status;
  });
}

int write_price_archive(const std::string& file, std::span<const PriceEntry> entries) {
  return write_file(file, [&](const std::string& f) {
    int status = 0;
    for (const PriceEntry& e : entries) {
      if (e.definition == nullptr || e.scenarios < 1) return 1;
      const auto nsim = static_cast<std::int32_t>(e.hist.size());
      if (e.prices.size() != static_cast<std::size_t>(nsim) * static_cast<std::size_t>(e.scenarios)) return 1;
      const std::int32_t npenm = e.definition->NPENM;
      for (std::int32_t i = 0; i < nsim; ++i) {
        for (std::int32_t j = 1; j <= e.scenarios; ++j) {
          // Prices are ordered by simulation first and scenario second: with 3 scenarios, the
          // second simulation (i = 1) and scenario 2 use table 4.
          const std::vector<double>& table = e.prices[static_cast<std::size_t>(i * e.scenarios + j - 1)];
          // Each table starts at week 1 even when jstart is later, so it needs NPENM values for
          // every week up to jslutt: 4 periods and jslutt 52 require 208. NUKE below counts only
          // the weeks from jstart.
          if (npenm < 1 || table.size() != static_cast<std::size_t>(npenm) * static_cast<std::size_t>(e.jslutt))
            return 1;
          Tidsserie s;
          s.Navn = e.name;
          if (LagTidsserie(npenm, e.jslutt, table, 2, *e.definition, s, 125) != 0) return 1;
          s.Id = j;
          std::string member = std::to_string(e.hist[static_cast<std::size_t>(i)]);
          // The scenario number is part of the name only when there are at least two scenarios. A
          // single one is stored under the plain hist number.
          if (e.scenarios >= 2) member += "_" + std::to_string(j);
          if (SkrivTidsserie(f, e.name, member, s, e.first_year, 1, 1) != 0) status = 1;
        }
      }
      write_group_attributes(f, e.name,
                             {{"NPENM", npenm},
                              {"NUKE", e.jslutt - e.jstart + 1},
                              {"NSIM", nsim},
                              {"NSCEN", e.scenarios},
                              {"JSTART", e.jstart},
                              {"JSLUTT", e.jslutt},
                              {"STARTAAR", e.first_year}},
                             {{"SERIE", e.serie ? "TRUE" : "FALSE"}});
      PArray<float, 1> psann;
      psann.allocate_extents({static_cast<std::int32_t>(e.psann.size())});
      // PArray counts from 1 and the vector from 0, hence k + 1.
      for (std::size_t k = 0; k < e.psann.size(); ++k) psann(static_cast<std::int32_t>(k + 1)) = e.psann[k];
      resfile_write_real_1d(1, f, e.name + "/misc", "PSANN", psann);
      PArray<std::int32_t, 1> hist;
      hist.allocate_extents({nsim});
      for (std::int32_t k = 1; k <= nsim; ++k) hist(k) = e.hist[static_cast<std::size_t>(k - 1)];
      resfile_write_int_1d(1, f, e.name + "/misc", "HIST", hist);
      if (resfile_error()) return 1;
    }
    return status;
  });
}

int write_market_series(const std::string& file, std::span<const MarketArea> areas) {
  struct IntAttribute {
    std::string path;
    std::string name;
    std::int32_t value;
  };
  // Kept outside the lambda's area loop because these attributes are written through the HDF5
  // library directly, and that has to wait until all areas are done and the file is closed.
  std::vector<IntAttribute> integers;
  return write_file(file, [&](const std::string& f) {
    int st = 0;
    for (const MarketArea& a : areas) {
      const std::string loads = a.area + "/DELLASTER";
      for (std::size_t k = 0; k < a.partial_loads.size(); ++k) {
        const PartialLoad& load = a.partial_loads[k];
        const std::string member = "DELLAST_" + std::to_string(k + 1);
        if (!a.scenario_case) {
          if (load.scenarios.empty()) return 1;
          // A copy, so that the contract number can replace the id without changing the caller's
          // description. Without scenarios only the first series is used.
          FixtureSeries desc = load.scenarios.front();
          desc.id = load.contract;  // the member is matched by its TS_id
          if (write_object(f, loads, member, desc, 2000, 1, 1) != 0) st = 1;
        } else {
          const std::string group = loads + "/" + member;
          // The width is the number of digits in the count: 12 scenarios give 01 to 12. Unpadded,
          // 10 would sort before 2.
          const int width = static_cast<int>(std::to_string(load.scenarios.size()).size());
          for (std::size_t j = 0; j < load.scenarios.size(); ++j) {
            // Names of equal width keep the listing in scenario order.
            std::string n = std::to_string(j + 1);
            n.insert(0, static_cast<std::size_t>(width) - n.size(), '0');
            if (write_object(f, group, n, load.scenarios[j], 2000, 1, 1) != 0) st = 1;
          }
          write_group_attributes(f, group, {{"Id", load.contract}});
        }
      }
      if (!a.partial_loads.empty()) {
        const auto count = static_cast<std::int32_t>(a.partial_loads.size());
        // The two cases store the count under different names, nGrupper or nDellaster. With
        // write_zero_groups the second case also gets an nGrupper of 0 beside its real count.
        if (a.scenario_case) {
          integers.push_back({loads, "nGrupper", count});
        } else {
          resfile_write_int(1, f, loads, "nDellaster", count);
          if (a.write_zero_groups) integers.push_back({loads, "nGrupper", 0});
        }
      }
      const std::string trinn = a.area + "/TRINN";
      for (std::size_t k = 0; k < a.steps.size(); ++k) {
        const PreferenceStep& s = a.steps[k];
        const std::string group = trinn + "/Trinn_" + std::to_string(k + 1);
        if (write_object(f, group, "Mengde", s.quantity, 2000, 1, 1) != 0) st = 1;
        if (write_object(f, group, "Pris", s.price, 2000, 1, 1) != 0) st = 1;
        if (s.quantity_water_value && write_object(f, group, "Mengde_VV", *s.quantity_water_value, 2000, 1, 1) != 0)
          st = 1;
        write_group_attributes(f, group, {{"Id", s.object}});
      }
      if (!a.steps.empty()) {
        const auto count = static_cast<std::int32_t>(a.steps.size());
        if (a.steps_by_attribute) {
          integers.push_back({trinn, "nGrupper", count});
        } else {
          resfile_write_int(1, f, trinn, "nTrinn", count);
        }
      }
    }
    // Stops before the attributes are added, as the file will be discarded anyway.
    if (st != 0 || resfile_error()) return 1;
    // The integer attributes go on once the writing layer has let go of
    // the file.
    resfile_close(1, f);
    for (const IntAttribute& i : integers) {
      if (write_int_attribute(f, i.path, i.name, i.value) != 0) return 1;
    }
    return 0;
  });
}

int write_int_attribute(const std::string& file, const std::string& path, const std::string& name,
                        std::int32_t value) {
  // Closes an HDF5 id with the function that fits its kind and skips negative ids, which mark a
  // failed open. Every early return below therefore releases what was opened, in reverse order:
  // attribute, space, object and last the file.
  struct Closer {
    herr_t (*close)(hid_t);
    void operator()(hid_t* id) const {
      if (*id >= 0) close(*id);
      delete id;
    }
  };
  using Handle = std::unique_ptr<hid_t, Closer>;
  auto handle = [](hid_t id, herr_t (*close)(hid_t)) { return Handle(new hid_t(id), Closer{close}); };

  const Handle f = handle(H5Fopen(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT), H5Fclose);
  if (*f < 0) return 1;
  const Handle object = handle(H5Oopen(*f, path.c_str(), H5P_DEFAULT), H5Oclose);
  if (*object < 0) return 1;
  // H5Acreate2 fails when the name is already in use, so an existing attribute is deleted first.
  // Its new value may then also differ in type from the old one.
  if (H5Aexists(*object, name.c_str()) > 0 && H5Adelete(*object, name.c_str()) < 0) return 1;
  const Handle space = handle(H5Screate(H5S_SCALAR), H5Sclose);
  if (*space < 0) return 1;
  const Handle attribute =
      handle(H5Acreate2(*object, name.c_str(), H5T_NATIVE_INT, *space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  if (*attribute < 0) return 1;
  // H5T_NATIVE_INT describes a C int, so the value is copied into one before its address is given
  // to the library.
  const int v = value;
  return H5Awrite(*attribute, H5T_NATIVE_INT, &v) < 0 ? 1 : 0;
}

}  // namespace vardolin::archive
