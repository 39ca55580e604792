// Conversions between price series and hour-value files (see hour_values.hpp).
#include "skarvel/hourvalues/hour_values.hpp"

#include "price/periods/load_period_files.hpp"
#include "skarvel/edits/series_edits.hpp"
#include "skarvel/sources/price_sources.hpp"
#include "skarvel/store/written_files.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/file_answers.hpp"
#include "util/terminal/prompts.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <filesystem>
#include <span>

namespace vardolin {

namespace {

// Stepping back out of a prompt starts the round again in both dialogs below; after 1000 such
// rounds the dialog gives up and returns 1.
constexpr int kMaxRounds = 1000;
constexpr std::size_t kValuesPerLine = 1000;
constexpr std::int32_t kHoursPerDay = 24;

constexpr std::string_view kHeadText =
    "' *** Start uke, Slutt uke, Ant. sim. aar, Ant. scenario, Ant. timer, d/gn, Simuleringstype 1 => Serie/ 0 => "
    "Parallell, F/rste historiske aar, versjon nr fil'";
constexpr std::string_view kOrderText = "' *** uke(dogn(time(1:24) 1:7) start:slutt) \\ Scen(Sim(1:Nsim) 1:Nscen)'";

void read_failure(std::string_view file) { console_write_line(" Feil ved lesing av filen:" + std::string(trimmed(file))); }

// One text question with a default answer: 0 with the answer, 2 when the
// user stepped back out of it.
int ask_name(std::string_view prompt, std::string& name) {
  // The current `name` goes in as the default and is replaced only after the step-back test, so a
  // user who steps back meets the same default in the next round.
  std::string texts[1] = {name};
  int count = 1;
  if (FLEX_TEXT(texts, prompt, ", ?", count, 60) == 2) return 2;
  name = std::string(trimmed_both(texts[0]));
  return 0;
}

// Appends the record of `values` with `field` per value, 1000 values a line.
template <class T, class F>
void put_record(std::vector<std::string>& lines, std::span<const T> values, F field) {
  std::string line = " ";
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The break is made before a value is added, so a record of exactly 1000 values leaves no
    // empty line behind it, and 2500 values give lines of 1000, 1000 and 500.
    if (i > 0 && i % kValuesPerLine == 0) {
      lines.push_back(line);
      line.clear();
    }
    field(line, values[i]);
    line += ',';
  }
  lines.push_back(line);
}

}  // namespace

// Walks the sequential periods and gives each one a run of NTIMEN_U(s) consecutive hours, filled
// with the load period it maps to. Two sequential periods of 5 and 3 hours that map to periods 2
// and 1 fill hours 1..5 with 2 and hours 6..8 with 1. Hours that no run reaches stay 0; the writer
// and the reader both refuse such a table.
std::array<std::int32_t, kHoursPerWeek> timetabell(const Prisavsnitt& def) {
  std::array<std::int32_t, kHoursPerWeek> table{};
  std::size_t h = 0;
  // The test on `h` here and in the inner loop keeps a definition whose runs add up to more than
  // 168 hours from writing past the table.
  for (std::int32_t s = 1; s <= def.NPENM_U && h < table.size(); ++s) {
    const std::int32_t period = def.KryssTilLAkkAvsn.has_storage() ? def.KryssTilLAkkAvsn(s) : 0;
    for (std::int32_t i = 0; i < def.NTIMEN_U(s) && h < table.size(); ++i) table[h++] = period;
  }
  // A definition without a sequential view: the hour map itself.
  if (def.NPENM_U < 1) table = def.TIMUKE;
  return table;
}

bool timeverdi_linjer(const SkarvelPrisrekke& s, const Prisavsnitt& def, std::vector<std::string>& lines) {
  if (s.NPENM != def.NPENM || s.NSIM < 1 || s.NSCEN < 1 || s.JSLUTT < s.JSTART ||
      s.HIST.size() < static_cast<std::size_t>(s.NSIM))
    return false;
  // A period number from this table indexes Priser directly, so a 0 left by an uncovered hour has
  // to be refused before any price is fetched. All checks come ahead of lines.clear(), which
  // leaves the caller's lines untouched on failure.
  const auto hours = timetabell(def);
  for (const std::int32_t p : hours)
    if (p < 1 || p > s.NPENM) return false;
  lines.clear();
  std::string head = " ";
  for (const std::int32_t v : {s.JSTART, s.JSLUTT, s.NSIM, s.NSCEN, kHoursPerDay, s.SERIE ? 1 : 0, s.STARTAAR}) {
    append_i(head, v, 4);
    head += ',';
  }
  append_f(head, 9.0, 5, 1);
  head += ',';
  append_x(head, 10);
  head += fixed_width(kHeadText, 171);
  lines.push_back(head);
  put_record<std::int32_t>(lines, std::span<const std::int32_t>(s.HIST.data(), static_cast<std::size_t>(s.NSIM)),
                           [](std::string& out, std::int32_t v) { append_i(out, v, 4); });
  lines.push_back(" " + fixed_width(kOrderText, 86));
  const std::int32_t n = s.NSIM * s.NSCEN;
  // One buffer serves all hour records. The two inner loops set all NSIM x NSCEN places for each
  // hour, so nothing carries over from the hour before.
  std::vector<double> values(static_cast<std::size_t>(n));
  for (std::int32_t w = s.JSTART; w <= s.JSLUTT; ++w)
    for (std::int32_t h = 1; h <= kHoursPerWeek; ++h) {
      // Hours of the same load period get the same price, so the file is constant within a period.
      // For the column order, take NSIM = 3 and NSCEN = 2: scenario 2, year 1 goes to file column
      // 1 x 3 + 1 = 4 and comes from series 0 x 2 + 2 = 2.
      const std::int32_t p = hours[static_cast<std::size_t>(h - 1)];
      // File column (scenario - 1) x NSIM + year holds series (year - 1) x NSCEN + scenario.
      for (std::int32_t j = 1; j <= s.NSCEN; ++j)
        for (std::int32_t y = 1; y <= s.NSIM; ++y)
          values[static_cast<std::size_t>((j - 1) * s.NSIM + y - 1)] = s.Priser(p, w, (y - 1) * s.NSCEN + j);
      put_record<double>(lines, values, [](std::string& out, double v) { append_f(out, v, 20, 10); });
    }
  return true;
}

// Builds all lines in memory first, so a series that does not fit the definition is refused before
// any file is opened. The write then passes through open, lines, close and rename, and a failure
// in one of them ends in the same cleanup.
int skriv_timeverdifil(std::string_view file_name, const SkarvelPrisrekke& s, const Prisavsnitt& def) {
  std::vector<std::string> lines;
  if (!timeverdi_linjer(s, def, lines)) {
    console_write_line(" Prisrekken har " + std::to_string(s.NPENM) + " prisavsnitt, PRISAVSNITT.DATA har " +
                       std::to_string(def.NPENM) + ".");
    read_failure(file_name);
    return 1;
  }
  const std::string name(trimmed(file_name));
  const std::string temporary = name + ".tmp";
  const int unit = FREE_UNIT();
  if (opeseq_rw(unit, temporary, "REPLACE") != 0) {
    read_failure(name);
    return 1;
  }
  bool failed = false;
  // `failed` latches: after the first line that cannot be written the rest are skipped, but the
  // unit is still closed below.
  for (const std::string& line : lines)
    if (!failed && write_line(unit, line) != 0) failed = true;
  // A failing close counts as a failed write, and the rename waits for it, so the final name is
  // not given to a file whose last data did not get out.
  if (CLOSE_UNIT(unit) != 0) failed = true;
  std::error_code ec;
  if (!failed) std::filesystem::rename(os_path(temporary), os_path(name), ec);
  if (failed || ec) {
    // `ec` is reused here and its new value ignored: the outcome is already a failure, whether or
    // not the temporary file could be removed.
    std::filesystem::remove(os_path(temporary), ec);
    read_failure(name);
    return 1;
  }
  // Noted under the final name, and so not before the rename has succeeded.
  skarvel_note_written(name);
  return 0;
}

// Adds up the hour values of one week per load period and file column, then divides by the
// period's hours. The result grows in a local series that is moved to `out` as the last step,
// which is what keeps the caller's series intact on failure.
int les_timeverdifil(std::string_view file_name, const Prisavsnitt& def, SkarvelPrisrekke& out) {
  const std::string name(trimmed(file_name));
  const int unit = FREE_UNIT();
  if (opeseq(unit, name, "OLD", "READ") != 0) {
    console_write_line(" Feil ved aapning av filen:" + name);
    return 1;
  }
  // Once the file is open, failures in reading or checking leave through this lambda, so the unit
  // is closed and the message given in one place.
  auto fail = [&]() {
    (void)CLOSE_UNIT(unit);
    read_failure(name);
    return 1;
  };
  ListReader reader(unit_lines(unit), name);
  std::int32_t JSTART = 0, JSLUTT = 0, NSIM = 0, NSCEN = 0, per_day = 0, type = 0, first_year = 0;
  float version = 0.0F;
  if (reader.read(JSTART, JSLUTT, NSIM, NSCEN, per_day, type, first_year, version) != 0) return fail();
  // The limits must be tested before the counts are used: they size the arrays below, and they
  // keep NSIM x NSCEN at no more than 650 x 16 = 10400.
  if (JSTART < 1 || JSLUTT < JSTART || JSLUTT > kSkarvelMaxWeeks || NSIM < 1 || NSIM > kSkarvelMaxYears ||
      NSCEN < 1 || NSCEN > kSkarvelMaxScenarios || def.NPENM < 1)
    return fail();
  std::vector<std::int32_t> hist(static_cast<std::size_t>(NSIM), 0);
  if (reader.read(std::span<std::int32_t>(hist)) != 0) return fail();
  std::string skipped;
  // The text of record 3 is read just to get past it to the first hour record.
  if (reader.read(skipped) != 0) return fail();

  const auto hours = timetabell(def);
  for (const std::int32_t p : hours)
    if (p < 1 || p > def.NPENM) return fail();
  const std::int32_t n = NSIM * NSCEN;
  SkarvelPrisrekke s;
  s.JSTART = JSTART;
  s.JSLUTT = JSLUTT;
  s.NSIM = NSIM;
  s.NSCEN = NSCEN;
  s.NPENM = def.NPENM;
  // Both end weeks count: weeks 5..8 give NUKE = 4.
  s.NUKE = JSLUTT - JSTART + 1;
  s.SERIE = type == 1;
  s.STARTAAR = first_year;
  s.HIST = hist;
  s.NTIMEN.assign(static_cast<std::size_t>(def.NPENM), 0);
  for (std::int32_t p = 1; p <= def.NPENM; ++p) s.NTIMEN[static_cast<std::size_t>(p - 1)] = def.NTIMEN(p);
  s.PSANN.assign(static_cast<std::size_t>(NSCEN), 1.0F / static_cast<float>(NSCEN));
  // The week dimension runs over the real week numbers, JSTART..JSLUTT, so the loops below index
  // with `w` without subtracting the start week.
  s.Priser.allocate_bounds({1, JSTART, 1}, {def.NPENM, JSLUTT, n});

  std::vector<float> values(static_cast<std::size_t>(n), 0.0F);
  // Flat table with one row of n columns per load period: with n = 6, period 3 and c = 4 land at 2
  // x 6 + 4 = 16. It is cleared for each week, or earlier weeks would leak into the means.
  std::vector<double> sums(static_cast<std::size_t>(def.NPENM) * static_cast<std::size_t>(n), 0.0);
  for (std::int32_t w = JSTART; w <= JSLUTT; ++w) {
    std::fill(sums.begin(), sums.end(), 0.0);
    for (std::int32_t h = 1; h <= kHoursPerWeek; ++h) {
      if (reader.read(std::span<float>(values)) != 0) return fail();
      const std::int32_t p = hours[static_cast<std::size_t>(h - 1)];
      for (std::int32_t c = 0; c < n; ++c)
        sums[static_cast<std::size_t>(p - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(c)] +=
            values[static_cast<std::size_t>(c)];
    }
    for (std::int32_t p = 1; p <= def.NPENM; ++p) {
      // The divisor is the definition's hour count, not a count of the hours added. Ten hours that
      // sum to 255 give 25.5, and a period without hours gets 0 instead of a division by zero.
      const double H = def.NTIMEN(p);
      for (std::int32_t j = 1; j <= NSCEN; ++j)
        for (std::int32_t y = 1; y <= NSIM; ++y) {
          // File column (scenario - 1) x NSIM + year into series (year - 1) x NSCEN + scenario.
          const std::size_t c = static_cast<std::size_t>((j - 1) * NSIM + y - 1);
          const double sum = sums[static_cast<std::size_t>(p - 1) * static_cast<std::size_t>(n) + c];
          s.Priser(p, w, (y - 1) * NSCEN + j) = H > 0.0 ? static_cast<float>(sum / H) : 0.0F;
        }
    }
  }
  // A close that fails also discards the finished series, since `out` has not been assigned yet.
  if (CLOSE_UNIT(unit) != 0) {
    read_failure(name);
    return 1;
  }
  out = std::move(s);
  return 0;
}

int TimeverdierTilPrisavsnitt(SeparatorPair pair) {
  Prisavsnitt def;
  if (LesPrisavsnitt(def) != 0) return 1;
  std::string input = "Pristime.csv";
  std::string output = "Prisavsnitt.csv";
  constexpr std::string_view kInputPrompt = "Angi navn prisrekke med timeverdier";
  for (int round = 0; round < kMaxRounds; ++round) {
    if (ask_name(kInputPrompt, input) == 2) continue;
    // Taken before the output question can read further console lines, so that a later refusal
    // refers to the answer that named the input file.
    const std::size_t input_line = console_lines_read();
    if (!std::filesystem::is_regular_file(os_path(input))) {
      console_write_line(" Feil ved aapning av filen:" + input);
      (void)flex_refuse_batch_answer(input, kInputPrompt, input_line);
      return 1;
    }
    // `input` keeps the answer just given, so stepping back here offers that name as the default
    // when the first question returns.
    if (ask_name("Angi navn for ny fil med avsnittopplosning", output) == 2) continue;
    SkarvelPrisrekke series;
    if (les_timeverdifil(input, def, series) != 0) {
      (void)flex_refuse_batch_answer(input, kInputPrompt, input_line);
      return 1;
    }
    Serieoverskrift head;
    head.NTELLER = series.NSCEN > 1 ? 4 : 3;
    // Just the one result kLagringFeilet counts as a failure; other results of the store end in 0.
    if (LagrePrisrekke(output, series, head, pair, std::nullopt) == kLagringFeilet) {
      console_write_line(" Feil ved lagring av filen:" + output);
      return 1;
    }
    return 0;
  }
  return 1;
}

int PrisavsnittTilTimeverdier(SeparatorPair pair, std::string_view series_name, std::int32_t control) {
  (void)pair;
  Prisavsnitt def;
  if (LesPrisavsnitt(def) != 0) return 1;
  std::string input = "Prisavsnitt.csv";
  std::string output = "Pristime.csv";
  constexpr std::string_view kInputPrompt = "Angi navn for eksisterende prisrekke";
  for (int round = 0; round < kMaxRounds; ++round) {
    if (ask_name(kInputPrompt, input) == 2) continue;
    const std::size_t input_line = console_lines_read();
    if (ask_name("Angi navn for ny prisrekke med timeverdier", output) == 2) continue;
    SkarvelPrisrekke series;
    // With control 1 both questions are still put, but the series is loaded by `series_name` and
    // the first answer is not used. A failed load then refuses no console answer, because none of
    // them supplied the name.
    const std::string name = control == 1 ? std::string(series_name) : input;
    if (LesAsciiPrisrekke(name, series, control != 1, control == 1) != kSerieLest) {
      if (control != 1) (void)flex_refuse_batch_answer(input, kInputPrompt, input_line);
      return 1;
    }
    return skriv_timeverdifil(output, series, def) != 0 ? 1 : 0;
  }
  return 1;
}

}  // namespace vardolin
