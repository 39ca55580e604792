// Reading of the price-model file and its checks against the price series
// and the data set.
#include "price/model/price_model.hpp"

#include "config/environment/environment.hpp"
#include "config/message/message.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <vector>

namespace vardolin {

namespace {

// Work variables of the module: the series name in the file and its
// creation time.
struct ModelWork {
  std::string model_series;
  std::string created;
  // Takes up the second item of the first line so that the series name is read as the third; no
  // check uses it.
  std::int32_t second_value = 0;
};
// One instance serves all calls and lives until the program ends, so two heads must not be read at
// the same time: each read writes into the same fields.
ModelWork& work() {
  static ModelWork w;
  return w;
}

void say(std::string_view line) { console_write_line(line.empty() ? std::string() : "   " + std::string(line)); }

std::string first(std::string_view text, std::size_t n) { return std::string(text.substr(0, std::min(n, text.size()))); }

// Fills the message's arrays from their first entry on without a length check, so the lists handed
// in must not be longer than the arrays of Meldingspost.
void send(std::int32_t code, std::initializer_list<std::string> texts, std::string long_text,
          std::initializer_list<std::pair<std::string, std::int32_t>> named = {}) {
  Meldingspost r;
  r.code = code;
  std::size_t i = 0;
  for (const std::string& t : texts) r.texts[i++] = t;
  r.long_texts[0] = std::move(long_text);
  i = 0;
  for (const auto& [name, value] : named) {
    r.names[i] = name;
    r.values[i] = value;
    ++i;
  }
  SkrivMelding(r);
}

// The bare name of a series as the name check compares it: without folder,
// the part before the first "." (the whole name when there is none), upper
// case, without blanks at either end.
std::string bare_name(std::string_view name) {
  std::string text(trimmed_both(name));
  const std::size_t slash = text.find_last_of("\\/");
  if (slash != std::string::npos) text.erase(0, slash + 1);
  // Looked for after the folder is gone, since a dot in a folder name would otherwise cut the text
  // too early: "run.1/north.dat" leaves "north", not "run".
  const std::size_t dot = text.find('.');
  if (dot != std::string::npos) text.resize(dot);
  UPCASE(text);
  return std::string(trimmed(text));
}

std::string model_file_name(std::string_view series_name) {
  std::string path(trimmed(series_name));
  std::string directory, extension;
  SPLIT_FILENAME(path, directory, extension);
  BUILD_FILENAME(path, trimmed(directory), "PRISMOD");
  return path;
}

int read_failure(Prismodell& m, bool close_file) {
  say("");
  say("Feil ved lesing fra prismodellfilen " + first(m.Filnavn, 30));
  say("");
  send(4011, {first(m.Filnavn, 30)}, "(The price model file)");
  if (close_file && m.Filenhet > 0) (void)CLOSE_UNIT(m.Filenhet);
  return 1;
}

// The head after the open; the reader stands on the file's first line.
int read_head(ListReader& reader, Prismodell& m, bool close_file) {
  ModelWork& w = work();
  w.model_series.clear();
  if (reader.read(m.NPUNKT, w.second_value, w.model_series) != 0) return read_failure(m, close_file);
  const std::string model_series(without_leading_blanks(w.model_series));
  // Compares bare names, so the same series in another folder or in other letter case passes. The
  // check stands before the remaining reads so that a model of another series is reported as such
  // (4020) and not as a read failure (4011).
  if (bare_name(model_series) != bare_name(m.Prisrekkenavn)) {
    say("");
    say("Prismodellen er ikke generert for riktig prisrekkefil.");
    say("Prisrekkefil i bruk    : " + first(m.Prisrekkenavn, 40));
    say("Prismodell generert for: " + first(model_series, 40));
    say("");
    say("Skarvel m} kj|res for riktig prisrekke");
    say("");
    send(4020, {first(m.Prisrekkenavn, 40)}, "Pricemodel generated for: " + first(model_series, 40));
    if (close_file) (void)CLOSE_UNIT(m.Filenhet);
    return 1;
  }
  if (reader.read(w.created) != 0) return read_failure(m, close_file);
  // The fields of m are filled as they are read, before the range test below, so after status 1
  // they may hold values that were refused.
  if (reader.read(m.NUKE, m.NPENM, m.NSCENTOT, m.STARTAAR, m.JSTART, m.JSLUTT) != 0)
    return read_failure(m, close_file);
  // Dimensions the writer's layout can hold (points and weeks of its
  // fields, at most 168 load periods); anything else is not a price model.
  if (m.NPENM < 1 || m.NPENM > 168 || m.NPUNKT < 1 || m.NPUNKT > 999 || m.JSLUTT > 9999)
    return read_failure(m, close_file);
  m.Avsnittstimer.allocate_extents({m.NPENM});
  if (reader.read(m.Avsnittstimer.span()) != 0) return read_failure(m, close_file);
  // A read without items takes up a record and stores nothing. It leaves the reader where the week
  // loop of LesPrismodell begins.
  if (reader.read() != 0) return read_failure(m, close_file);
  return 0;
}

int open_model(std::string_view series_name, Prismodell& m) {
  // The name may be a view of m.Prisrekkenavn itself: copied before that
  // field is replaced.
  const std::string name(series_name);
  m.Prisrekkenavn = name;
  m.Filnavn = model_file_name(name);
  m.Filenhet = FREE_UNIT();
  const int status = opeseq(m.Filenhet, m.Filnavn, "OLD", "READ");
  if (status == 0) return 0;
  console_write_line("");
  say("Feil ved }pning av prismodellfilen:");
  console_write_line(" " + fixed_width(m.Filnavn, 60));
  console_write_line("");
  send(4011, {first(m.Filnavn, 40)}, "");
  ERMSG(status);
  if (trimmed_both(Miljoverdier.KWO_QZT_START_SKARVEL) == "FALSE") {
    console_write_line(list_line(">>> KWO_QZT_START_SKARVEL=FALSE => Price model must be computed externally."));
    console_write_line(list_line(">>> Please remember to import it."));
  }
  m.Filenhet = 0;
  return 1;
}

}  // namespace

int LesPrismodellHode(std::string_view series_name, Prismodell& m, bool close_file) {
  if (open_model(series_name, m) != 0) return 1;
  ListReader reader(unit_lines(m.Filenhet), m.Filnavn);
  const int status = read_head(reader, m, close_file);
  if (status == 0 && close_file) (void)CLOSE_UNIT(m.Filenhet);
  return status;
}

int KontrollerPrismodellHode(const PrisRekke& s, const Prismodell& m) {
  // The product is formed in 64 bits because two 32-bit factors can exceed 32 bits, such as 100000
  // x 100000. A series with NSIM 70 and NSCEN 10 needs NSCENTOT 700.
  const bool agree = m.JSTART == s.JSTART && m.JSLUTT == s.JSLUTT && m.STARTAAR == s.STARTAAR &&
                     m.NPENM == s.NPENM && static_cast<std::int64_t>(m.NSCENTOT) ==
                                               static_cast<std::int64_t>(s.NSIM) * s.NSCEN;
  if (!agree) {
    say("");
    say("Ikke overensstemmelse mellom data i prisrekke og i prismodell.");
    say("Skarvel m} kj|res for riktig prisrekke");
    say("");
    send(4020, {"Correct price series must be used"}, "Not consistent with price model");
    return 1;
  }
  for (std::int32_t i = 1; i <= m.NPENM; ++i) {
    // Missing series hours count as 0, so a period with hours in the model then fails the check.
    // The first differing period ends the loop, and its two values go into the message.
    const std::int32_t series_hours = s.Ntimen.has_storage() && i <= s.Ntimen.extent(1) ? s.Ntimen(i) : 0;
    if (m.Avsnittstimer(i) == series_hours) continue;
    say("");
    say("Ikke overenstemmelse mht antall timer i hvert");
    say("prisavsnitt i prisrekke og i prismodell");
    say("Skarvel m} kj|res for riktig prisrekke");
    say("");
    send(4120, {}, "# of hours not consistent ",
         {{"# hours price series", series_hours}, {"# hours price model ", m.Avsnittstimer(i)}});
    return 1;
  }
  return 0;
}

int KontrollerPrisperiode(std::int32_t first_week, std::int32_t last_week, std::int32_t data_set_periods,
                          const PrisRekke& s) {
  // The status is collected instead of returned at once, so that both mismatches are reported in
  // one run. The bounds are inclusive: a series of weeks 1 to 104 covers a last week of 104 but
  // not 105.
  int status = 0;
  if (first_week < s.JSTART || s.JSLUTT < last_week) {
    say("");
    say("Prisrekken dekker ikke simuleringsperioden.");
    say("");
    say("");
    say("Prismodellfil: " + format_i(s.JSTART, 4) + " - " + format_i(s.JSLUTT, 4) + "   " +
        fixed_width(s.Serienavn, 60));
    say("");
    say("Enmd-fil:   " + format_i(first_week, 4) + " - " + format_i(last_week, 4));
    say("");
    send(4100, {}, "Price series does not cover simulation period");
    status = 1;
  }
  if (s.NPENM != data_set_periods) {
    say("");
    say("Prisrekken og datasett har forskjellig antall prisavsnitt");
    say("Skarvel m} kj|res for riktig prisrekke");
    say("");
    send(4100, {}, "Price series and data set have different number of load periods");
    status = 1;
  }
  return status;
}

int KontrollerPrismodell(std::int32_t first_week, std::int32_t last_week, std::int32_t data_set_periods,
                         std::string_view series_name, Prismodell& m, PrisRekke& s) {
  int status = LesPrismodellHode(series_name, m, true);
  if (status == 0) status = KontrollerPrismodellHode(s, m);
  if (status == 0) status = KontrollerPrisperiode(first_week, last_week, data_set_periods, s);
  // The hours go over to the series only when everything agreed; after a
  // failure the series keeps its own, which the profile report still reads.
  if (status == 0) s.Ntimen = std::move(m.Avsnittstimer);
  return status;
}

int LesPrismodell(Prismodell& m, bool skip) {
  // Prisrekkenavn must be set beforehand, for instance by LesPrismodellHode. The file is opened
  // and its head read anew, which also fills Avsnittstimer again after KontrollerPrismodell has
  // moved it away.
  if (open_model(m.Prisrekkenavn, m) != 0) return 1;
  ListReader reader(unit_lines(m.Filenhet), m.Filnavn);
  if (read_head(reader, m, true) != 0) return 1;
  // Every week of the model holds its point prices and its transition
  // matrix in the file, at least a digit and a blank each: a head whose
  // weeks and points ask for more values than the file has bytes is
  // damage, refused before the arrays are made.
  {
    const std::int64_t weeks = std::max<std::int64_t>(std::int64_t{m.JSLUTT} - std::max(m.JSTART, 1) + 1, 0);
    // One week has NPUNKT prices and NPUNKT x NPUNKT transitions. With 7 points and 104 weeks that
    // is 104 x 7 x 8 = 5824 values, so a file below 11648 bytes is refused. The limits in
    // read_head keep the product below 10^10, well inside 64 bits.
    const std::int64_t values = weeks * m.NPUNKT * (std::int64_t{m.NPUNKT} + 1);
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(os_path(m.Filnavn), ec);
    if (!ec && static_cast<std::uintmax_t>(values) > bytes / 2) {
      say("");
      say("Prismodellen har " + std::to_string(m.NPUNKT) + " punkter i " + std::to_string(weeks) +
          " uker: flere verdier enn filen kan holde");
      return read_failure(m, true);
    }
  }
  if (!skip) {
    m.Overgang.release();
    m.Overgang.allocate_extents({m.NPUNKT, m.NPUNKT, std::max(m.JSLUTT, 0)});
  }
  m.Punktpris.release();
  m.Punktpris.allocate_extents({m.NPUNKT, std::max(m.JSLUTT, 0)});
  std::vector<double> row(static_cast<std::size_t>(std::max(m.NPUNKT, 0)));
  for (std::int32_t k = m.JSTART; k <= m.JSLUTT; ++k) {
    // Weeks before week 1 have no place in the arrays.
    if (k < 1) return read_failure(m, true);
    std::int32_t week = 0;
    reader.begin();
    reader.item(week);
    reader.item(std::span<double>(row));
    // Week number and prices form one read. A number other than k means the reader is out of step
    // with the file, and the values after it would land in the wrong week.
    if (reader.finish() != 0 || week != k) return read_failure(m, true);
    for (std::int32_t l = 1; l <= m.NPUNKT; ++l) m.Punktpris(l, k) = row[static_cast<std::size_t>(l - 1)];
    // Two records between the prices and the matrix are passed over, and one more after the
    // matrix. With 7 points a week thus takes 1 + 2 + 7 + 1 = 11 reads.
    if (reader.read() != 0 || reader.read() != 0) return read_failure(m, true);
    for (std::int32_t l = 1; l <= m.NPUNKT; ++l) {
      // The row is read even with skip, because the reader must get past it to reach the next
      // week.
      if (reader.read(std::span<double>(row)) != 0) return read_failure(m, true);
      if (!skip)
        for (std::int32_t n = 1; n <= m.NPUNKT; ++n) m.Overgang(l, n, k) = row[static_cast<std::size_t>(n - 1)];
    }
    if (reader.read() != 0) return read_failure(m, true);
  }
  (void)CLOSE_UNIT(m.Filenhet);
  return 0;
}

int UtvidPrisrekke(PrisRekke& r, std::int32_t a) {
  // New weeks need 52 weeks to copy from: a series 1 to 52 can grow, as week 53 copies week 1, but
  // 1 to 51 cannot, since week 52 would need week 0. With JSTART at 1 or more, an a equal to
  // JSLUTT passes whatever the length.
  if (a < r.JSLUTT || (a > r.JSLUTT && r.JSLUTT + 1 - 52 < r.JSTART) || r.JSTART < 1) return 1;
  PArray<float, 4> val;
  val.allocate_extents({r.NPENM, a, r.NSCEN, r.NSIM});
  for (std::int32_t y = 1; y <= r.NSIM; ++y)
    for (std::int32_t s = 1; s <= r.NSCEN; ++s) {
      for (std::int32_t w = r.JSTART; w <= r.JSLUTT; ++w)
        for (std::int32_t k = 1; k <= r.NPENM; ++k) val(k, w, s, y) = r.Val(k, w, s, y);
      // Copies from val and not from r.Val, in rising week order, so an extension past 52 weeks
      // can use weeks just made: with JSLUTT 104, week 157 takes week 105, which came from week
      // 53.
      for (std::int32_t w = r.JSLUTT + 1; w <= a; ++w)
        for (std::int32_t k = 1; k <= r.NPENM; ++k) val(k, w, s, y) = val(k, w - 52, s, y);
    }
  r.Val = std::move(val);
  r.JSLUTT = a;
  return 0;
}

void TransponerTabell(std::int32_t N, std::int32_t M, std::span<const std::uint32_t> source,
                      std::span<std::uint32_t> target) {
  if (N < 1 || M < 1) return;
  const std::size_t n = static_cast<std::size_t>(N), m = static_cast<std::size_t>(M);
  if (source.size() < n * m || target.size() < n * m) return;
  // For N = 2 and M = 3 the source 1 2 3 4 5 6 becomes 1 3 5 2 4 6. The two tables must not
  // overlap, as values would be overwritten before they are read.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < m; ++k) target[k + i * m] = source[i + k * n];
}

bool PrismodellBryter() { return true; }

}  // namespace vardolin
