// Processing actions and storing of the tool's loaded price series (see
// series_edits.hpp).
#include "skarvel/edits/series_edits.hpp"

#include "config/argkeys/arg_keys.hpp"
#include "config/message/message.hpp"
#include "price/periods/load_period_files.hpp"
#include "skarvel/asciifile/ascii_price_writer.hpp"
#include "skarvel/store/price_store.hpp"
#include "skarvel/store/written_files.hpp"
#include "util/calendar/calendar.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/file_answers.hpp"
#include "util/terminal/prompts.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vardolin {

namespace {

// Questions in a row without a usable answer before a routine gives up (a
// terminal layer that answers without reading must not loop for ever).
constexpr int kMaxRounds = 1000;

// Series per block of the printed table; a full price line is 9 + 15 x 7 = 114 characters when
// every price fits its field.
constexpr std::int32_t kBlock = 15;

void say(std::string_view line) { console_write_line(line); }

// The console line shows the full file name, while message 4011 carries at most its first 40
// characters.
void open_failure(std::string_view file, int status) {
  say(" Feil ved }pning av " + std::string(file));
  ERMSG(status);
  Meldingspost r;
  r.code = 4011;
  r.texts[0] = std::string(file).substr(0, 40);
  SkrivMelding(r);
}

// One text question with the options ", ?": true with the answer in `text`,
// false when the user left it.
bool ask_text(std::string_view prompt, std::string& text) {
  // The current text goes in with the question, and it stays unchanged when the user leaves.
  std::string texts[1] = {text};
  int count = 1;
  if (FLEX_TEXT(texts, prompt, ", ?", count, 60) == 2) return false;
  text = std::string(trimmed_both(texts[0]));
  return true;
}

// The yes/no question "JA J N NEI , ": true for JA, J or an empty answer,
// false for N, NEI or the escape answer; any other answer is told the legal
// ones and asked again.
bool ask_overwrite(std::string_view prompt) {
  for (int round = 0; round < kMaxRounds; ++round) {
    const int code = FLEX_CODE(1, prompt, "JA J N NEI , ", 0);
    if (code == 1 || code == 2 || code == 5) return true;
    if (code == 3 || code == 4 || code == 6) return false;
    say(list_line("Lovlige svar < JA,J,NEI,N,<CR> >"));
  }
  // Running out of rounds counts as a no, so an existing file is not overwritten without an
  // answer.
  return false;
}

// Maps any series number onto 1..n (n at least 1). The second "+ n" is needed because the C++
// remainder of a negative number is negative: with n = 5, 0 becomes 5, 6 becomes 1 and -7 becomes
// 3.
std::int32_t cyclic(std::int32_t s, std::int32_t n) { return ((s - 1) % n + n) % n + 1; }

}  // namespace

// ---- the printed table ------------------------------------------------------

std::vector<std::string> pristabell_linjer(const SkarvelPrisrekke& s, std::int32_t n) {
  std::vector<std::string> lines;
  const std::int32_t NPENM = s.NPENM;
  double hours = 0.0;
  for (std::int32_t k = 1; k <= NPENM && static_cast<std::size_t>(k) <= s.NTIMEN.size(); ++k)
    hours += s.NTIMEN[static_cast<std::size_t>(k - 1)];
  const double weeks = static_cast<double>(s.JSLUTT - s.JSTART + 1);
  // A period without an entry in NTIMEN weighs 0, which matches the hour sum above, where it is
  // left out too.
  auto weight = [&](std::int32_t k) {
    return static_cast<std::size_t>(k) <= s.NTIMEN.size() ? static_cast<double>(s.NTIMEN[static_cast<std::size_t>(k - 1)])
                                                          : 0.0;
  };
  double total = 0.0;
  // With n = 32 the blocks are series 1-15, 16-30 and 31-32.
  for (std::int32_t first = 1; first <= n; first += kBlock) {
    const std::int32_t last = std::min(first + kBlock - 1, n);
    std::string head = "1" + std::string(21, ' ');
    for (int i = 0; i < 7; ++i) head += "* ";
    head += " Utskrift av simulerte kraftverdier  * * * * * * *";
    lines.push_back(head);
    lines.emplace_back();
    std::string labels = "   Uke nr";
    for (std::int32_t c = first; c <= last; ++c) append_i(labels, s.STARTAAR + c - 1, 7);
    lines.push_back(labels);
    // Only a full block gets this extra blank line; a shorter last block goes straight to its
    // prices.
    if (last - first + 1 == kBlock) lines.emplace_back();
    for (std::int32_t w = s.JSTART; w <= s.JSLUTT; ++w)
      for (std::int32_t k = 1; k <= NPENM; ++k) {
        // The week number stands on the line of the first period only; the other periods get nine
        // blanks so that the columns stay aligned.
        std::string line = k == 1 ? format_i(w, 9) : std::string(9, ' ');
        for (std::int32_t c = first; c <= last; ++c) append_f(line, s.Priser(k, w, c), 7, 2);
        lines.push_back(line);
      }
    lines.emplace_back();
    std::string means = " Middel :";
    for (std::int32_t c = first; c <= last; ++c) {
      double sum = 0.0;
      for (std::int32_t w = s.JSTART; w <= s.JSLUTT; ++w)
        for (std::int32_t k = 1; k <= NPENM; ++k) sum += weight(k) * s.Priser(k, w, c);
      total += sum;
      // Two periods of 56 and 112 hours at prices 10 and 40 in a single week give (560 + 4480) /
      // 168 = 30.00. Without any hours the mean is printed as 0 instead of dividing by zero.
      append_f(means, hours > 0.0 ? sum / (weeks * hours) : 0.0, 7, 2);
    }
    lines.push_back(means);
  }
  lines.emplace_back();
  std::string all = " Middel :";
  // The total runs across all blocks and is unrounded, so this is not the mean of the printed
  // means. With no series the table is just a blank line and this line with 0.
  append_f(all, hours > 0.0 && n > 0 ? total / (static_cast<double>(n) * weeks * hours) : 0.0, 7, 2);
  lines.push_back(all);
  return lines;
}

void ListPrisrekke(const SkarvelPrisrekke& s, std::int32_t n) {
  std::string file;
  for (int round = 0; round < kMaxRounds; ++round) {
    if (!ask_text(" Utskriftsfil", file) || file.empty()) return;
    const int unit = FREE_UNIT();
    const int status = opeseq_rw(unit, file, "UNKNOWN");
    if (status != 0) {
      open_failure(file, status);
      (void)flex_refuse_batch_answer(file, " Utskriftsfil");
      // The refused name stays in the variable and goes into the next question.
      continue;
    }
    bool failed = false;
    for (const std::string& line : pristabell_linjer(s, n))
      if (write_line(unit, line) != 0) failed = true;
    // The close stands first in the condition so that it runs even after a failed line; the other
    // order would skip it. Only a file written and closed without error is noted as written, and a
    // write error does not bring the question back.
    if (CLOSE_UNIT(unit) != 0 || failed) say(" Feil ved skriving til " + file);
    else skarvel_note_written(file);
    return;
  }
}

// ---- a new first and last week ----------------------------------------------

int flytt_ukeperiode(SkarvelPrisrekke& s, std::int32_t n, std::int32_t new_first, std::int32_t new_last) {
  // A difference of 51 means 52 weeks held, the least that lets a shift by whole 52-week years
  // land on a held week from any week outside.
  if (s.JSLUTT - s.JSTART < 51) return 4116;
  if (n < 1 || new_first < 1 || new_first > s.JSTART || new_last < s.JSLUTT || new_last > kSkarvelMaxWeeks ||
      !s.Priser.has_storage() || s.Priser.extent(3) < n)
    return 1;
  const std::int32_t NPENM = s.NPENM;
  PArray<float, 3> moved;
  // A separate table is filled because the added weeks read held weeks of other series, which must
  // still be the old ones.
  moved.allocate_bounds({1, new_first, 1}, {NPENM, new_last, n});
  for (std::int32_t c = 1; c <= n; ++c)
    for (std::int32_t w = new_first; w <= new_last; ++w) {
      std::int32_t source_week = w;
      std::int32_t source_series = c;
      if (w < s.JSTART) {
        // Rounds the distance up to whole years. With JSTART 10, week 5 gives (5 + 51) / 52 = 1
        // and takes week 57 of series c - 1. The labels put series c - 1 one year earlier, so in
        // 52-week years that is the same point in time. Series 1 wraps round to series n.
        const std::int32_t k = (s.JSTART - w + 51) / 52;
        source_week = w + 52 * k;
        source_series = cyclic(c - k, n);
      } else if (w > s.JSLUTT) {
        // The mirror case: with JSLUTT 104, week 110 gives k = 1 and takes week 58 of series c +
        // 1, and series n wraps to series 1.
        const std::int32_t k = (w - s.JSLUTT + 51) / 52;
        source_week = w - 52 * k;
        source_series = cyclic(c + k, n);
      }
      for (std::int32_t p = 1; p <= NPENM; ++p) moved(p, w, c) = s.Priser(p, source_week, source_series);
    }
  s.Priser = std::move(moved);
  // NUKE never shrinks here: 30 with a new last week of 40 becomes 52, and 52 with a new last week
  // of 60 becomes 60.
  if (new_last > s.NUKE) s.NUKE = std::min(std::max<std::int32_t>(52, new_last), kSkarvelMaxWeeks);
  // The week bounds change only after the copying, which needs the old ones to tell held weeks
  // from added ones.
  s.JSTART = new_first;
  s.JSLUTT = new_last;
  return 0;
}

int EndreUkeperiode(SkarvelPrisrekke& s, std::int32_t n) {
  // Tested before any question, so the user is not asked for weeks that flytt_ukeperiode would
  // refuse with 4116.
  if (s.JSLUTT - s.JSTART < 51) {
    say(list_line("Dette krever en prisrekke med minst 52 uker fra f|r"));
    Meldingspost r;
    r.code = 4116;
    r.names[0] = "JSLUTT-JSTART";
    r.values[0] = s.JSLUTT - s.JSTART;
    r.values[1] = 51;
    r.long_texts[0] = "You must have a price series file with at least 52 weeks";
    SkrivMelding(r);
    return kTilbakeTilMeny;
  }
  for (int round = 0; round < kMaxRounds; ++round) {
    int first[1] = {s.JSTART};
    int count = 1;
    if (FLEX_INT(first, "Gi ny startuke", ",<> , ?", count, 1, s.JSTART) == 2) return kTilbakeTilMeny;
    int last[1] = {s.JSLUTT};
    count = 1;
    // Leaving the second question goes back to the first one; only leaving the first returns to
    // the menu.
    if (FLEX_INT(last, "Gi ny sluttuke", ",<> , ?", count, s.JSLUTT, kSkarvelMaxWeeks) == 2) continue;
    if (first[0] == s.JSTART && last[0] == s.JSLUTT) return kTilbakeTilMeny;
    return flytt_ukeperiode(s, n, first[0], last[0]) == 0 ? kBehandlingOk : kTilbakeTilMeny;
  }
  return kTilbakeTilMeny;
}

// ---- rescaling ----------------------------------------------------------------

void omregn_priser(SkarvelPrisrekke& s, std::int32_t n, float A, float B) {
  for (std::int32_t c = 1; c <= n; ++c)
    for (std::int32_t w = s.JSTART; w <= s.JSLUTT; ++w)
      for (std::int32_t p = 1; p <= s.NPENM; ++p) {
        // With A = 1.1 and B = -5, a price of 10 becomes 6, while 4 would become -0.6 and is
        // stored as 0.
        const float v = A * s.Priser(p, w, c) + B;
        s.Priser(p, w, c) = v < 0.0F ? 0.0F : v;
      }
}

int OmregnPriser(SkarvelPrisrekke& s, std::int32_t n, std::string& name, bool& processed) {
  // Scaling works in place and would compound if repeated, so a later call with the flag set goes
  // straight to the name question.
  if (!processed) {
    bool asked = false;
    float A = 1.0F;
    float B = 0.0F;
    for (int round = 0; round < kMaxRounds && !asked; ++round) {
      float a[1] = {1.0F};
      int count = 1;
      if (FLEX_REAL(a, "Omregningsfaktor, A", ",<> , ?", count, 0.0F, 1000.0F) == 2) return kTilbakeTilMeny;
      float b[1] = {0.0F};
      count = 1;
      // Leaving B returns to the question for A, and the A just given is dropped.
      if (FLEX_REAL(b, "Addisjonsledd, B", ",<> , ?", count, -1000.0F, 1000.0F) == 2) continue;
      A = a[0];
      B = b[0];
      asked = true;
    }
    if (!asked || (A == 1.0F && B == 0.0F)) return kTilbakeTilMeny;
    omregn_priser(s, n, A, B);
    processed = true;
  }
  // Leaving at this point returns to the menu with the prices already rescaled and the flag set.
  if (!ask_text("Filnavn for lagring av preprosessert prisrekken ", name)) return kTilbakeTilMeny;
  return kBehandlingOk;
}

// ---- weekly prices ----------------------------------------------------------

bool lag_ukepriser(SkarvelPrisrekke& s, std::int32_t n) {
  if (s.NPENM < 2) return false;
  // The lookup below indexes NTIMEN without a length test, so it must hold at least NPENM entries.
  float H = 0.0F;
  for (std::int32_t k = 1; k <= s.NPENM; ++k) H += static_cast<float>(s.NTIMEN[static_cast<std::size_t>(k - 1)]);
  PArray<float, 3> weekly;
  weekly.allocate_bounds({1, s.JSTART, 1}, {1, s.JSLUTT, n});
  for (std::int32_t c = 1; c <= n; ++c)
    for (std::int32_t w = s.JSTART; w <= s.JSLUTT; ++w) {
      float sum = 0.0F;
      for (std::int32_t k = 1; k <= s.NPENM; ++k)
        sum += static_cast<float>(s.NTIMEN[static_cast<std::size_t>(k - 1)]) * s.Priser(k, w, c);
      weekly(1, w, c) = H > 0.0F ? sum / H : 0.0F;
    }
  // The table, NPENM and NTIMEN have to change together and only after the loops, which read the
  // old period count and hours.
  s.Priser = std::move(weekly);
  s.NPENM = 1;
  // The means above were divided by the unrounded sum; rounding affects only the stored hour
  // count.
  s.NTIMEN.assign(1, static_cast<std::int32_t>(std::lround(H)));
  return true;
}

int LagUkepriser(SkarvelPrisrekke& s, std::int32_t n, std::string& new_name, std::string_view series_name,
                 bool& processed) {
  // After a first reduction NPENM is 1, and lag_ukepriser would then report nothing to do; the
  // flag lets a repeated call reach the name question instead of ending with 510.
  if (!processed) {
    if (!lag_ukepriser(s, n)) return kLagretUtenSporsmaal;
    processed = true;
  }
  for (int round = 0; round < kMaxRounds; ++round) {
    if (!ask_text("Navn p} fil for lagring av prisrekken med ukeverdier", new_name)) return kTilKildemeny;
    new_name = MedPrisEndelse(new_name);
    // Both names are compared in completed form, so an extensionless name and the same name with
    // ".pri" count as one file. A no to the overwrite question asks for another name.
    if (new_name != MedPrisEndelse(series_name)) return kBehandlingOk;
    if (ask_overwrite("|nsker du vil n} overskrive prisfila med prisavsnitt (JA)")) return kBehandlingOk;
  }
  return kTilKildemeny;
}

// ---- storing ------------------------------------------------------------------

std::vector<std::int32_t> lagring_ukekolonner(const SkarvelPrisrekke& s, std::int32_t start_year, DateRecord& start) {
  std::vector<std::int32_t> columns;
  if (start_year > 0) {
    // The calendar has to be set up before the week count, the week table and the first day are
    // read from it.
    CAL_SET_START(start_year);
    CAL_SETUP(start_year, s.JSLUTT, s.NUKE, true);
    const std::int32_t C = s.JSLUTT < s.NUKE ? s.JSLUTT : CAL_WEEK_COUNT(s.NUKE);
    if (iso_calendar()) {
      // Weeks past NUKE are cut off, and no week is looked up when that leaves none from JSTART
      // on. The resize then forces exactly C entries, filling missing ones with 0.
      const std::int32_t last = std::min(s.JSLUTT, s.NUKE);
      if (last >= s.JSTART) columns = calendar_week_columns(s.JSTART, last, CAL_TABLES().CAL_WEEK_NO, C);
      columns.resize(static_cast<std::size_t>(std::max(C, 0)), 0);
    } else {
      columns = plain_week_columns(s.JSTART, s.JSLUTT, C);
    }
  } else {
    // Only weeks that hold prices are stored: a shorter series does not
    // pass zero weeks off as prices.
    const std::int32_t C = s.JSLUTT < s.NUKE ? s.JSLUTT : s.NUKE;
    columns = plain_week_columns(s.JSTART, s.JSLUTT, C);
  }
  // Without a start year this reads the calendar as it stands, since the other branch does not set
  // it up.
  CAL_FIRST_DAY(start[0], start[1], start[2]);
  return columns;
}

int LagrePrisrekke(std::string& name, SkarvelPrisrekke& s, Serieoverskrift& head, SeparatorPair pair,
                   std::optional<std::string_view> overwrite_prompt) {
  // The completed name goes back to the caller through the reference.
  name = MedPrisEndelse(name);
  const int stored = overwrite_prompt ? kTilbakeTilMeny : kLagretUtenSporsmaal;
  // This branch ends in its own return: it asks nothing about overwriting and leaves the head
  // untouched. The period definition is read first, so a failure there comes before any writing.
  if (HAS_ARG_KEY("HDF5")) {
    Prisavsnitt definition;
    if (LesPrisavsnitt(definition) != 0) return kLagringFeilet;
    DateRecord start{};
    const std::vector<std::int32_t> columns = lagring_ukekolonner(s, ARG_KEY_INT("STARTAAR"), start);
    if (skriv_prisgruppe(name, s, columns, start, definition) != 0) return kLagringFeilet;
    return stored;
  }
  std::error_code ec;
  // With the error code argument a failed lookup does not throw but counts as "not there"; no
  // question is asked and the write itself then shows whether the name works.
  if (std::filesystem::exists(os_path(name), ec)) {
    const std::string_view prompt =
        overwrite_prompt ? *overwrite_prompt : std::string_view("Filen finnes fra f|r, er det ok } fortsette ? (JA)");
    if (!ask_overwrite(prompt)) return kIkkeLagret;
  }
  // The head follows the series' current counts; the counter count goes
  // in first, since the YRK variables take it from the head.
  head.NTELLER = s.NSCEN >= 2 ? 4 : 3;
  LagSerieOverskrift(" ", s, head);
  const int status = write_ascii_price_file(name, pair, head, s.Priser);
  // A file that could not be opened lets the caller ask for another name, whereas any other
  // failure ends the run.
  if (status == kAsciiFilIkkeAapnet) return kIkkeLagret;
  if (status != kAsciiFilSkrevet) return kLagringFeilet;
  return stored;
}

}  // namespace vardolin
