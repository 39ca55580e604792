// Reading of an ASCII price series into the price-series tool (see
// ascii_series.hpp).
#include "skarvel/series/ascii_series.hpp"

#include "config/message/message.hpp"
#include "util/files/files.hpp"
#include "util/format/format.hpp"
#include "util/files/units.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vardolin {

namespace {

// Drops the fraction toward zero, so 12.9 gives 12 and -12.9 gives -12. NaN and infinity give 0,
// since turning them into an integer is undefined in C++; a finite value must already fit 32 bits.
std::int32_t cut(float v) { return std::isfinite(v) ? static_cast<std::int32_t>(std::trunc(v)) : 0; }
// Rounds halves away from zero, 1.5 to 2, and is what the year on a data line is compared with.
std::int32_t nearest(float v) { return std::isfinite(v) ? static_cast<std::int32_t>(std::lround(v)) : 0; }

// The file name is appended straight after `line`, so each text has to end with its own blank.
// Nothing is returned: the caller still has to give back its failure status.
void report(std::string_view file_name, std::string_view line, std::string long_text) {
  console_write_line(" " + std::string(line) + std::string(file_name));
  console_write_line("");
  Meldingspost r;
  r.code = 4011;
  r.texts[0] = std::string(file_name.substr(0, std::min<std::size_t>(40, file_name.size())));
  r.long_texts[0] = std::move(long_text);
  SkrivMelding(r);
}

// Both limits belong to the range. NaN and infinity are refused, so a value that passes within
// small limits can be turned into an integer.
bool in_range(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

}  // namespace

// The split works on a copy, so `path` keeps its folder and BUILD_FILENAME gets an empty
// directory. A name with an extension comes back merely trimmed ("serie1.csv" stays), which makes
// a second call on a completed name harmless.
std::string MedPrisEndelse(std::string_view name) {
  std::string path(trimmed_both(name));
  std::string directory;
  std::string extension;
  std::string work = path;
  SPLIT_FILENAME(work, directory, extension);
  if (!std::string(trimmed(extension)).empty()) return path;
  BUILD_FILENAME(path, "", "pri");
  return std::string(trimmed(path));
}

// Reads the unit strictly forward, so the calls must stay in the order of the file: head, counter
// part, column heading, data lines. The caller opens and closes the unit. After a failure the
// head, counters and prices may be partly filled, while first_week and first_year are set only on
// success.
int LesPrisrekkefil(int unit, std::string_view file_name, std::int32_t& first_value, PrisfilHode& head,
                    PrisfilTellere& counters, PArray<float, 3>& prices, std::int32_t& first_week,
                    std::int32_t& first_year) {
  // The head comes first because head.pair and its first value steer the readers that follow.
  if (int s = LesPrisfilHode(unit, file_name, head); s != 0) return s;
  first_value = head.values[0];
  const std::int32_t lines = head.values[0];
  // Three lines are the least that can work: weeks, years and load periods. A fourth holds the
  // scenarios and may be absent.
  if (lines < 3 || lines > kPriceFileMaxCounterLines) {
    report(file_name, "Feil antall tellerlinjer i ", "Wrong number of counter lines");
    return 1;
  }
  if (int s = LesPrisfilTellerdel(unit, file_name, head.pair, lines, counters); s != 0) return s;
  // The heading is not used, but it must be consumed or the first data read would meet it.
  std::string heading;
  if (read_line(unit, heading) != 0) {
    report(file_name, "Feil ved lesing av kolloneoverskrift p{ ", "Column heading");
    return 1;
  }
  const auto& c = counters.values;
  const std::int32_t A = counters.counts[0];
  const std::int32_t NY = counters.counts[1];
  const std::int32_t NP = counters.counts[2];
  // A scenario count of 0 stands for a file without scenarios and is treated as one scenario per
  // year.
  const std::int32_t NSC = counters.counts[3] == 0 ? 1 : counters.counts[3];
  // The weeks and counts must fit the tool's table before it is made.
  const bool weeks_ok = A >= 2 && c[0].size() >= 2 && in_range(c[0][0], 1.0F, kSkarvelMaxWeeks) &&
                        in_range(c[0][1], 1.0F, kSkarvelMaxWeeks) && cut(c[0][1]) >= cut(c[0][0]);
  // The order of these tests matters: NY and NP are known to be positive before they are cast to
  // an unsigned size, and c[1] is known to hold NY values before its first one is looked at. The
  // data loop relies on this when it indexes c[1] by year.
  if (!weeks_ok || NY < 1 || NY > kSkarvelMaxYears || NP < 1 || NP > kSkarvelMaxPeriods || NSC < 1 ||
      NSC > kSkarvelMaxScenarios || c[1].size() < static_cast<std::size_t>(NY) ||
      c[2].size() < static_cast<std::size_t>(NP) || !in_range(c[1][0], -1e6F, 1e6F)) {
    report(file_name, "Prisrekken passer ikke i programmets tabeller: ", "Counts outside the tool's limits");
    return 1;
  }
  const std::int32_t w1 = cut(c[0][0]);
  const std::int32_t w2 = cut(c[0][1]);
  // The data lines carry one value per week column; columns beyond the
  // first..last weeks have no place in the table.
  const std::int32_t columns = w2 - w1 + 1;
  // Weeks keep their own numbers as index instead of starting at 1. With 5 load periods, weeks 10
  // to 52, 3 scenarios and 80 years the bounds are 1..5, 10..52 and 1..240.
  prices.allocate_bounds({1, w1, 1}, {NP, w2, NSC * NY});
  // Number of counters in front of the prices on a data line: year, load period and, with four or
  // more counter lines, the scenario among them.
  const int width = lines >= 4 ? 4 : 3;
  std::vector<std::int32_t> line_counters(static_cast<std::size_t>(width), 0);
  // A data line with fewer week values than columns leaves the rest of the
  // line buffer as the line before left it (zeros before the first line);
  // the reader is handed NaN marks (never a parsed value) to see where the
  // line ended, and the user is told which line was short. One place more
  // than the columns shows a line with more values than weeks: those beyond
  // are not read, and the user is told which line was long.
  std::vector<float> values(static_cast<std::size_t>(columns), 0.0F);
  std::vector<float> read(values.size() + 1);
  // The four head lines, the counter lines and the column-header line come
  // before the first data line.
  std::int32_t line_number = 4 + lines + 1;
  for (std::int32_t j = 1; j <= NY; ++j) {
    for (std::int32_t i = 1; i <= NSC; ++i) {
      for (std::int32_t o = 1; o <= NP; ++o) {
        ++line_number;
        // The marks are renewed for each line; otherwise prices left from the line before would
        // make a short line look complete.
        std::fill(read.begin(), read.end(), std::numeric_limits<float>::quiet_NaN());
        const int s = LesPrisfilData(unit, file_name, width, head.pair, columns + 1, line_counters, read);
        // Status 2 is reported here as an early end of the file; other failures are passed on
        // without a further report.
        if (s != 0) {
          if (s == 2) report(file_name, "Prisfila slutter for tidlig: ", "Price file ends early");
          return s;
        }
        std::size_t stored = 0;
        while (stored < values.size() && !std::isnan(read[stored])) ++stored;
        // Copying just the front part is what preserves the older values: with 52 columns and 50
        // values read, places 51 and 52 still hold the previous line's prices.
        std::copy(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(stored), values.begin());
        const std::string where =
            " Advarsel: datalinje " + std::to_string(line_number) + " i " + std::string(file_name);
        if (stored < values.size())
          console_write_line(where + " har " + std::to_string(stored) + " av " + std::to_string(columns) +
                             " ukeverdier; de manglende beholder verdiene fra linjen foran.");
        else if (!std::isnan(read[values.size()]))
          console_write_line(where + " har flere enn " + std::to_string(columns) +
                             " ukeverdier; verdiene etter de " + std::to_string(columns) + " f|rste er ikke lest.");
        // The scenario is compared only when the file has a scenario count and the line has a
        // column for it.
        if (line_counters[0] != nearest(c[1][static_cast<std::size_t>(j - 1)]) || line_counters[1] != o ||
            (width == 4 && counters.counts[3] > 0 && line_counters[2] != i)) {
          report(file_name, "Datalinje i feil rekkef|lge i ", "Data line out of order");
          return 1;
        }
        // The smaller count keeps k inside both `values` and the table when the counter part names
        // more weeks than first to last. With 3 scenarios, scenario 1 of year 2 goes to
        // scenario-year 4.
        for (std::int32_t k = 1; k <= std::min(A, columns); ++k)
          prices(o, w1 + k - 1, (j - 1) * NSC + i) = values[static_cast<std::size_t>(k - 1)];
      }
    }
  }
  first_week = nearest(c[0][0]);
  first_year = nearest(c[1][0]);
  return 0;
}

// Call it only after LesPrisrekkefil has returned 0: the first two weeks and the first year are
// indexed without a size test. The price table itself is not touched.
void SettPrisrekkehode(const PrisfilHode& head, const PrisfilTellere& counters, SkarvelPrisrekke& series) {
  const auto& c = counters.values;
  series.forste_verdi = head.values[0];
  series.SERIE = head.values[1] > 0;
  series.NUKE = head.values[2];
  series.NSIM = counters.counts[1];
  series.NPENM = counters.counts[2];
  // A negative count becomes an empty vector rather than a huge unsigned size.
  series.HIST.assign(static_cast<std::size_t>(std::max(series.NSIM, 0)), 0);
  series.NTIMEN.assign(static_cast<std::size_t>(std::max(series.NPENM, 0)), 0);
  series.NSCEN = counters.counts[3] == 0 ? 1 : counters.counts[3];
  series.JSTART = cut(c[0][0]);
  series.JSLUTT = cut(c[0][1]);
  series.STARTAAR = cut(c[1][0]);
  // Entries the counter part does not supply stay 0.
  for (std::size_t k = 0; k < series.NTIMEN.size() && k < c[2].size(); ++k) series.NTIMEN[k] = cut(c[2][k]);
  for (std::size_t y = 0; y < series.HIST.size() && y < c[1].size(); ++y) series.HIST[y] = cut(c[1][y]);
  // Without a scenario count PSANN keeps what it held before the call, which LesAsciiPrisrekke
  // uses to carry earlier probabilities over.
  if (counters.counts[3] > 0) {
    series.PSANN.assign(static_cast<std::size_t>(counters.counts[3]), 0.0F);
    for (std::size_t s = 0; s < series.PSANN.size() && s < c[3].size(); ++s) series.PSANN[s] = c[3][s];
  }
}

namespace {

// The load summary of a series just read.
void write_summary(const SkarvelPrisrekke& s) {
  const auto line = [](std::string_view text, std::int32_t value) {
    console_write_line(" " + std::string(text) + format_i(value, 10));
  };
  console_write_line("");
  console_write_line("");
  line("Antall uker i dataperioden.......:", s.NUKE);
  line("Antall delperioder i uken........:", s.NPENM);
  line("Antall simulerings}r p} filen....:", s.NSIM);
  line("F|rste }r i tilsigstatistikken...:", s.STARTAAR);
  line("Antall scenarier pr. tilsigsaar..:", s.NSCEN);
  line("Startuke.........................:", s.JSTART);
  line("Sluttuke.........................:", s.JSLUTT);
  std::string kind = s.SERIE ? "Serie" : "Parallel";
  kind.resize(10, ' ');
  console_write_line(" Serie-/parallelsimulering........:" + kind);
  // Ten hour counts a line, the further lines under the first value.
  const std::size_t shown = std::min<std::size_t>(s.NTIMEN.size(), 10 * 51);
  std::string text = " Antall timer pr delperiode.......:";
  for (std::size_t k = 0; k < shown; ++k) {
    // The full line is written before the next count is added, so 20 counts give two lines, the
    // second written after the loop. The 35 blanks equal the length of the label.
    if (k > 0 && k % 10 == 0) {
      console_write_line(text);
      text = std::string(35, ' ');
    }
    text += format_i(s.NTIMEN[k], 4);
  }
  console_write_line(text);
}

}  // namespace

// Everything is read into `loaded` and moved to `series` at the end, so a failed read leaves the
// caller's earlier series as it was.
int LesAsciiPrisrekke(std::string_view name, SkarvelPrisrekke& series, bool summary, bool name_as_given) {
  const std::string file = name_as_given ? std::string(trimmed_both(name)) : MedPrisEndelse(name);
  const int unit = FREE_UNIT();
  if (const int open_status = opeseq(unit, file, "OLD", "READ"); open_status != 0) {
    console_write_line(" Feil ved }pning av " + file);
    ERMSG(open_status);
    Meldingspost r;
    r.code = 4011;
    r.texts[0] = file.substr(0, 40);
    r.long_texts[0] = "Price file";
    SkrivMelding(r);
    return kSerieIkkeLest;
  }
  std::int32_t first_value = 0;
  std::int32_t first_week = 0;
  std::int32_t first_year = 0;
  PrisfilHode head;
  PrisfilTellere counters;
  SkarvelPrisrekke loaded;
  // Copied before reading, because the move at the end replaces the whole series and would
  // otherwise lose the probabilities when the file has none.
  loaded.PSANN = series.PSANN;
  const int status = LesPrisrekkefil(unit, file, first_value, head, counters, loaded.Priser, first_week, first_year);
  (void)CLOSE_UNIT(unit);
  // The unit is closed by now, and each kind of read failure becomes the one code the callers test
  // for.
  if (status != 0) return kSerieIkkeLest;
  SettPrisrekkehode(head, counters, loaded);
  series = std::move(loaded);
  if (summary) write_summary(series);
  return kSerieLest;
}

}  // namespace vardolin
