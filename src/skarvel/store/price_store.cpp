// The tool's store of price series in exogenous_prices.h5 (see price_store.hpp).
#include "skarvel/store/price_store.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_group.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_attributes.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "price/periods/load_period_files.hpp"
#include "series/build/series_build.hpp"
#include "series/catalog/tidsserie.hpp"
#include "series/tables/series_tables.hpp"
#include "series/write/series_write.hpp"
#include "skarvel/store/written_files.hpp"
#include "util/files/files.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <filesystem>

namespace vardolin {

namespace {

void say(std::string_view line) { console_write_line(line); }

// Only reports: the caller still returns its own status and closes the file. The blank lines
// before and after set the refusal apart on the console.
void refuse(std::string_view group, std::string_view why) {
  say("");
  say(" Prisrekke " + std::string(group) + " i " + std::string(kPrisLager) + ": " + std::string(why));
  say("");
}

// The whole week as one period, for series reduced to weekly prices.
Prisavsnitt& whole_week() {
  // Built on the first call and kept for the whole run, so the pointer definition_for hands out
  // stays valid after it returns.
  static Prisavsnitt def = make_whole_week_definition();
  return def;
}

// The definition the hours of a series of `periods` periods follow, or null
// when the series does not fit the data set's definition.
Prisavsnitt* definition_for(std::int32_t periods, Prisavsnitt& data_set) {
  // One period is tested first, so such a series gets the whole week whatever count the data set
  // has. The other result points into the caller's data_set, which must outlive its use.
  if (periods == 1) return &whole_week();
  if (periods == data_set.NPENM) return &data_set;
  return nullptr;
}

// Both layers let go of the file, so that the other may open it.
void release_file() {
  h5r_close_file(kPrisLager);
  resfile_close(1, kPrisLager);
}

}  // namespace

std::string prislager_gruppe(std::string_view series_name) {
  // Writer and reader both pass the series name through here, so a name typed in another case or
  // with blanks around it finds the same group.
  std::string key(trimmed_both(series_name));
  UPCASE(key);
  return key;
}

std::string prislager_serienavn(std::int32_t year, std::int32_t j, std::int32_t NSCEN) {
  // Year 1981 with j = 3 gives "1981_3" when NSCEN is 5, but plain "1981" when NSCEN is 1. Reading
  // rebuilds the names from HIST and NSCEN, so a change here makes stored groups unreadable.
  std::string name = std::to_string(year);
  if (NSCEN >= 2) name += "_" + std::to_string(j);
  return name;
}

std::vector<std::int32_t> plain_week_columns(std::int32_t JSTART, std::int32_t JSLUTT, std::int32_t C) {
  // Columns no week claims keep 0 and are stored as zero prices. JSTART 3, JSLUTT 5 and C 6 give
  // {0, 0, 3, 4, 5, 0}.
  std::vector<std::int32_t> columns(static_cast<std::size_t>(std::max(C, 0)), 0);
  for (std::int32_t w = std::max(JSTART, 1); w <= std::min(JSLUTT, C); ++w)
    columns[static_cast<std::size_t>(w - 1)] = w;
  return columns;
}

// Walks the columns and the weeks side by side; the two part when a column is a week 53. Weeks
// 1..4 with week_no(3) = 53 give {1, 2, 2, 3, 4}: column 3 repeats week 2, and week 3 moves on to
// column 4.
std::vector<std::int32_t> calendar_week_columns(std::int32_t JSTART, std::int32_t last,
                                                const PArray<std::int32_t, 1>& week_no, std::int32_t max_columns) {
  std::vector<std::int32_t> columns(static_cast<std::size_t>(std::max(JSTART - 1, 0)), 0);
  // A column outside the calendar table, or a table without storage, counts as an ordinary week,
  // so week_no is not read out of bounds.
  auto is53 = [&](std::int32_t c) {
    return week_no.has_storage() && c >= week_no.lower(1) && c <= week_no.upper(1) && week_no(c) == 53;
  };
  std::int32_t w = JSTART;
  // 0 means that no week has been placed yet.
  std::int32_t previous = 0;
  while (w <= last && static_cast<std::int32_t>(columns.size()) < max_columns) {
    const std::int32_t c = static_cast<std::int32_t>(columns.size()) + 1;
    if (is53(c)) {
      // A week 53 repeats the week before it (the first week when none is held).
      columns.push_back(previous != 0 ? previous : w);
      // w is not advanced, so the week that was due here takes the next column instead.
      continue;
    }
    columns.push_back(w);
    previous = w;
    ++w;
  }
  // A week 53 right after the last week held repeats it too.
  const std::int32_t c = static_cast<std::int32_t>(columns.size()) + 1;
  // previous is still 0 when the range held no weeks, and then there is nothing to repeat.
  if (previous != 0 && c <= max_columns && is53(c)) columns.push_back(previous);
  return columns;
}

// Works in two halves. The checks come first and return before the file is touched; then the old
// group is deleted and the series, attributes, PSANN and HIST are written in that order, each step
// only while status is 0. A new check belongs in the first half, since after the delete the old
// group is lost.
int skriv_prisgruppe(std::string_view group, const SkarvelPrisrekke& s, const std::vector<std::int32_t>& week_of_column,
                     const DateRecord& start, Prisavsnitt& definition) {
  const std::string g = prislager_gruppe(group);
  const std::int32_t NPENM = s.NPENM;
  const std::int32_t S = s.NSIM * s.NSCEN;
  const std::int32_t C = static_cast<std::int32_t>(week_of_column.size());
  Prisavsnitt* def = definition_for(NPENM, definition);
  if (def == nullptr) {
    refuse(g, "prisrekken har " + std::to_string(NPENM) + " prisavsnitt, PRISAVSNITT.DATA har " +
                  std::to_string(definition.NPENM) + ". Ingenting er skrevet.");
    return 1;
  }
  // These bounds are what the loops below rely on: HIST is read up to NSIM, and Priser up to NPENM
  // periods and S series.
  if (s.HIST.size() < static_cast<std::size_t>(std::max(s.NSIM, 0)) || S < 1 || !s.Priser.has_storage() ||
      s.Priser.extent(1) < NPENM || s.Priser.extent(3) < S) {
    refuse(g, "prisrekken er ufullstendig. Ingenting er skrevet.");
    return 1;
  }
  // Tested against the table's own week bounds, because a series loaded by LesPrisrekkeH5 starts
  // at JSTART and not at week 1. A 0 marks an empty column and needs no prices.
  for (const std::int32_t w : week_of_column)
    if (w != 0 && (w < s.Priser.lower(2) || w > s.Priser.upper(2))) {
      refuse(g, "uke " + std::to_string(w) + " mangler i prisrekken. Ingenting er skrevet.");
      return 1;
    }

  // The reading layer must let go of the file before the writing layer opens it.
  h5r_close_file(kPrisLager);
  resfile_status() = 0;
  resfile_open(1, kPrisLager);
  resfile_status() = 0;  // a missing file is made by the first write
  // Without the delete, series of years or scenarios that the new version lacks would stay in the
  // group.
  resfile_delete(1, kPrisLager, "/", g);

  // Periods run fastest: with NPENM 4, period 3 of column 2 is at index 1 * 4 + 2 = 6. The table
  // is reused between series, which works because each pass assigns all its cells.
  std::vector<double> table(static_cast<std::size_t>(NPENM) * static_cast<std::size_t>(C), 0.0);
  int status = 0;
  for (std::int32_t i = 1; i <= s.NSIM && status == 0; ++i)
    for (std::int32_t j = 1; j <= s.NSCEN && status == 0; ++j) {
      // Scenarios run fastest within a year: year 2, scenario 3 of 5 is series 8. LesPrisrekkeH5
      // uses the same formula.
      const std::int32_t k = (i - 1) * s.NSCEN + j;
      for (std::int32_t c = 1; c <= C; ++c) {
        const std::int32_t w = week_of_column[static_cast<std::size_t>(c - 1)];
        for (std::int32_t p = 1; p <= NPENM; ++p)
          table[static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(NPENM) + static_cast<std::size_t>(p - 1)] =
              w == 0 ? 0.0 : static_cast<double>(s.Priser(p, w, k));
      }
      Tidsserie ts;
      if (LagTidsserie(NPENM, C, table, kAkkMean, *def, ts, kTypeHourly) != 0) {
        refuse(g, "timeserien kan ikke lages.");
        status = 1;
        // Leaves the scenario loop only; the status test in the year loop's condition ends the
        // rest.
        break;
      }
      const std::int32_t year = s.HIST[static_cast<std::size_t>(i - 1)];
      ts.Navn = std::to_string(year);
      ts.Id = j;
      ts.TypeFunk = kTypeHourly;
      ts.AkkType = kAkkMean;
      std::string unit = "Unknown";
      // Without a positive start year the series is written with no start date at all.
      if (start[0] > 0) {
        status = SkrivTidsserie(kPrisLager, g, prislager_serienavn(year, j, s.NSCEN), ts, start[0], start[1],
                                start[2], &unit);
      } else {
        status = SkrivTidsserie(kPrisLager, g, prislager_serienavn(year, j, s.NSCEN), ts, std::nullopt,
                                std::nullopt, std::nullopt, &unit);
      }
    }

  if (status == 0) {
    attr_dict dict;
    attr_dict_add(dict, "SERIE", s.SERIE ? "TRUE" : "FALSE");
    attr_dict_add_int(dict, "NPENM", NPENM);
    // The count of columns and not the series' own NUKE, here and for JSLUTT below: repeated weeks
    // 53 can make the stored layout longer than the series. JSTART can be kept, since both layouts
    // leave the columns before it empty.
    attr_dict_add_int(dict, "NUKE", C);
    attr_dict_add_int(dict, "NSIM", s.NSIM);
    attr_dict_add_int(dict, "NSCEN", s.NSCEN);
    attr_dict_add_int(dict, "JSTART", s.JSTART);
    attr_dict_add_int(dict, "JSLUTT", C);
    attr_dict_add_int(dict, "STARTAAR", s.STARTAAR);
    resfile_write_attributes(1, kPrisLager, g, dict);
    if (resfile_error()) status = 1;
  }
  if (status == 0) {
    PArray<float, 1> psann;
    // The length is fixed whatever NSCEN is; the loop stops early when the series holds fewer
    // values.
    psann.allocate_extents({kSkarvelMaxScenarios});
    for (std::int32_t j = 1; j <= kSkarvelMaxScenarios && static_cast<std::size_t>(j) <= s.PSANN.size(); ++j)
      psann(j) = s.PSANN[static_cast<std::size_t>(j - 1)];
    resfile_write_real_1d(1, kPrisLager, g + "/misc", "PSANN", psann);
    if (resfile_error()) status = 1;
  }
  if (status == 0) {
    PArray<std::int32_t, 1> hist;
    // Exactly NSIM years are stored, even when HIST is longer.
    hist.allocate_extents({s.NSIM});
    for (std::int32_t i = 1; i <= s.NSIM; ++i) hist(i) = s.HIST[static_cast<std::size_t>(i - 1)];
    resfile_write_int_1d(1, kPrisLager, g + "/misc", "HIST", hist);
    if (resfile_error()) status = 1;
  }
  if (status != 0) refuse(g, "skriving feilet.");
  // Reached after a failure too, so the file does not stay open. Only a complete group is noted
  // for the closing line.
  resfile_close(1, kPrisLager);
  if (status == 0) skarvel_note_written(std::string(kPrisLager) + " (" + g + ")");
  return status;
}

int LagrePrisrekkeH5(std::string_view series_name, const SkarvelPrisrekke& s, std::int32_t first_data_year) {
  Prisavsnitt definition;
  // Read before the store is opened, so a failure here leaves the stored group as it was.
  if (int status = LesPrisavsnitt(definition); status != 0) return status;
  std::vector<std::int32_t> columns;
  if (first_data_year > 0 && iso_calendar()) {
    // Must run before CAL_TABLES is used, as it sets up the week numbers for this start year.
    CAL_SETUP(first_data_year, s.JSLUTT, s.NUKE + 52, true);
    // Integer division rounds down to whole spans of 52 weeks: NUKE 60 gives 112 / 52 = 2 and a
    // bound of 104. Weeks past the bound are not stored.
    const std::int32_t bound = 52 * ((s.NUKE + 52) / 52);
    columns = calendar_week_columns(s.JSTART, std::min(s.JSLUTT, bound), CAL_TABLES().CAL_WEEK_NO,
                                    CAL_TABLES().CAL_WEEK_NO.has_storage() ? CAL_TABLES().CAL_WEEK_NO.upper(1) : 0);
  } else {
    columns = plain_week_columns(s.JSTART, s.JSLUTT, s.JSLUTT);
  }
  const std::int32_t year = first_data_year > 0 ? first_data_year : s.STARTAAR;
  return skriv_prisgruppe(series_name, s, columns, DateRecord{year, 1, 1}, definition);
}

// Everything is collected in a local series and moved to out as the last step, which is how a
// failed load leaves the caller's series untouched.
int LesPrisrekkeH5(std::string_view series_name, SkarvelPrisrekke& out) {
  Prisavsnitt definition;
  if (int status = LesPrisavsnitt(definition); status != 0) return status;
  const std::string g = prislager_gruppe(series_name);
  const std::string misc = g + "/misc";
  // Here the writing layer lets go first, the reverse of skriv_prisgruppe.
  resfile_close(1, kPrisLager);
  if (!std::filesystem::exists(os_path(kPrisLager)) || !h5r_object_exists(kPrisLager, g)) {
    refuse(g, "gruppen finnes ikke.");
    return 1;
  }
  if (!h5r_object_exists(kPrisLager, misc)) {
    refuse(g, "gruppen mangler misc (HIST og PSANN).");
    release_file();
    return 1;
  }

  SkarvelPrisrekke s;
  // A group without the NSCEN attribute is read as having one scenario.
  s.NSCEN = 1;
  std::vector<H5Attribute> attributes;
  h5r_read_attributes(kPrisLager, g, "", attributes);
  for (const H5Attribute& a : attributes) {
    std::string name = a.name;
    UPCASE(name);
    // Stays null for SERIE, which is text and set directly, and for unknown names, which are
    // ignored.
    std::int32_t* target = nullptr;
    if (name == "STARTAAR") target = &s.STARTAAR;
    else if (name == "NSIM") target = &s.NSIM;
    else if (name == "NSCEN") target = &s.NSCEN;
    else if (name == "NPENM") target = &s.NPENM;
    else if (name == "JSTART") target = &s.JSTART;
    else if (name == "JSLUTT") target = &s.JSLUTT;
    else if (name == "NUKE") target = &s.NUKE;
    else if (name == "SERIE") s.SERIE = std::string(trimmed(a.value)) == "TRUE";
    if (target != nullptr && TRIMLEN(a.value) > 0) {
      ListReader reader(lines_of(a.value));
      // Starts from the present value and is stored only after a successful read, so a blank or
      // unreadable attribute keeps the default.
      std::int32_t v = *target;
      if (reader.read(v) == 0) *target = v;
    }
  }
  // Must come before the counts are used: they size the arrays and the NSIM * NSCEN product below.
  if (s.NSIM < 1 || s.NSIM > kSkarvelMaxYears || s.NSCEN < 1 || s.NSCEN > kSkarvelMaxScenarios ||
      s.NPENM < 1 || s.NPENM > kSkarvelMaxPeriods || s.JSTART < 1 || s.JSLUTT < s.JSTART ||
      s.JSLUTT > kSkarvelMaxWeeks) {
    refuse(g, "NSIM, NSCEN, NPENM, JSTART eller JSLUTT er utenfor det programmet kan behandle.");
    release_file();
    return 1;
  }
  Prisavsnitt* def = definition_for(s.NPENM, definition);
  if (def == nullptr) {
    refuse(g, "prisrekken har " + std::to_string(s.NPENM) + " prisavsnitt, PRISAVSNITT.DATA har " +
                  std::to_string(definition.NPENM) + ".");
    release_file();
    return 1;
  }

  PArray<std::int32_t, 1> hist;
  PArray<float, 1> psann;
  // HIST is required, because the series names are built from its years. A failed read passes on
  // its own status, a short list gives 1.
  const int hist_status = h5r_read_i4_1d(kPrisLager, misc, "HIST", hist);
  if (hist_status != 0 || !hist.has_storage() || hist.size() < s.NSIM) {
    refuse(g, "HIST i misc mangler eller har faerre enn NSIM aar.");
    release_file();
    return hist_status != 0 ? hist_status : 1;
  }
  s.HIST.assign(hist.data(), hist.data() + hist.size());
  // PSANN is optional: without it each scenario keeps 0. The list may end up longer than NSCEN, as
  // the stored values are taken up to the tool's maximum.
  s.PSANN.assign(static_cast<std::size_t>(s.NSCEN), 0.0F);
  if (h5r_read_r4_1d(kPrisLager, misc, "PSANN", psann) == 0 && psann.has_storage()) {
    const std::int64_t n = std::min<std::int64_t>(psann.size(), kSkarvelMaxScenarios);
    if (static_cast<std::int64_t>(s.PSANN.size()) < n) s.PSANN.resize(static_cast<std::size_t>(n), 0.0F);
    for (std::int64_t j = 0; j < n; ++j) s.PSANN[static_cast<std::size_t>(j)] = psann.data()[j];
  }
  s.NTIMEN.assign(static_cast<std::size_t>(s.NPENM), 0);
  // The group stores no period hours, so they come from the definition with the matching period
  // count.
  for (std::int32_t p = 1; p <= s.NPENM; ++p) s.NTIMEN[static_cast<std::size_t>(p - 1)] = def->period_hours(p);
  // Only raised, never lowered: NUKE 52 with JSLUTT 104 becomes 104.
  if (s.NUKE < s.JSLUTT) s.NUKE = s.JSLUTT;

  const std::int32_t S = s.NSIM * s.NSCEN;
  // The week dimension starts at JSTART, so Priser is indexed by the week number itself, while
  // table starts at week 1 and needs w - 1.
  s.Priser.allocate_bounds({1, s.JSTART, 1}, {s.NPENM, s.JSLUTT, S});
  std::vector<double> table(static_cast<std::size_t>(s.NPENM) * static_cast<std::size_t>(s.JSLUTT), 0.0);
  for (std::int32_t i = 1; i <= s.NSIM; ++i)
    for (std::int32_t j = 1; j <= s.NSCEN; ++j) {
      const std::string member = prislager_serienavn(s.HIST[static_cast<std::size_t>(i - 1)], j, s.NSCEN);
      if (LesSerieTilTabell(kPrisLager, g, member, s.NPENM, 1, s.JSLUTT, table, *def) != 0) {
        refuse(g, "serien " + member + " kan ikke leses.");
        release_file();
        return 1;
      }
      const std::int32_t k = (i - 1) * s.NSCEN + j;
      for (std::int32_t w = s.JSTART; w <= s.JSLUTT; ++w)
        for (std::int32_t p = 1; p <= s.NPENM; ++p)
          s.Priser(p, w, k) = static_cast<float>(
              table[static_cast<std::size_t>(w - 1) * static_cast<std::size_t>(s.NPENM) + static_cast<std::size_t>(p - 1)]);
    }
  release_file();
  out = std::move(s);
  return 0;
}

int KonverterPrisfilTilH5(std::string_view file_name, std::int32_t first_data_year) {
  SkarvelPrisrekke s;
  // The completed name serves both as the file to read and as the series name, so the extension
  // becomes part of the group name.
  const std::string name = MedPrisEndelse(file_name);
  if (LesAsciiPrisrekke(name, s) != kSerieLest) return kSerieIkkeLest;
  return LagrePrisrekkeH5(name, s, first_data_year);
}

}  // namespace vardolin
