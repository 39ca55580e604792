// Sources of the tool's price series (see price_sources.hpp).
#include "skarvel/sources/price_sources.hpp"

#include "results/readback/series_cache.hpp"

#include <cstdio>
#include <cstdint>

#include "config/message/message.hpp"
#include "results/readback/enmres_description_readers.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/file_answers.hpp"

namespace vardolin {
namespace {

// Loads simulated prices from one of two result files into a SkarvelPrisrekke and builds the
// heading that describes it. HentSimulertePriser leads the work: it reads the description and
// hours, checks the counts, reads the years, settles the area, copies the prices and calls
// LagSerieOverskrift last. It reaches the files through the ResultatLesere callbacks, which
// standard_resultat_lesere binds to the enmres readers. The returned kKilde code tells the caller
// whether a series was loaded, the source menu comes again or the user quits.
std::string fit(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, std::min(text.size(), width)));
  s.resize(width, ' ');
  return s;
}

// Cuts the end only, and counts control characters and NUL as blanks. The unsigned cast matters:
// where char is signed, letters above 127 would be negative and be cut too.
std::string trimmed(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= 32) --n;
  return std::string(text.substr(0, n));
}

// Returns the menu code itself, so a caller can report and leave in one expression.
int read_failure(std::string_view file) {
  console_write_line(" Feil ved lesing fra " + std::string(file));
  Meldingspost rec;
  rec.code = 4011;
  rec.texts[0] = fit(file, 40);
  send_message(rec);
  return kKildeMenyIgjen;
}

// NPENM and NSIM come as separate arguments because the caller takes them from NPENM_A and
// NSIMSCEN, and the report must show the counts that were checked.
int count_failure(std::string_view file, const Resultatbeskrivelse& d, std::int32_t NPENM, std::int32_t NSIM) {
  const auto line = [](std::string_view label, std::int32_t v) {
    char number[16];
    std::snprintf(number, sizeof number, "%5d", v);
    console_write_line(fit(label, 30) + ":" + number);
  };
  console_write_line("");
  console_write_line(" Feil ved lesing fra filen:");
  console_write_line(" " + fit(file, 60));
  console_write_line("");
  console_write_line(" F|lgende data er hentet:");
  line(" - Antall delomr}der", d.NVERK);
  line(" - Antall uker i dataperioden ", d.NUKE);
  line(" - Antall prisavsnitt", NPENM);
  line(" - F|rste simulerte uke", d.JSTART);
  line(" - Siste simulerte uke", d.JSLUTT);
  line(" - Antall simulerte {r", NSIM);
  console_write_line("");
  console_write_line(" Filen kan ikke leses av dette program.");
  console_write_line("");
  Meldingspost rec;
  rec.code = 5100;
  rec.values = {d.NVERK, d.NUKE, NPENM, d.JSTART, d.JSLUTT, NSIM};
  rec.texts[0] = fit(file, 40);
  send_message(rec);
  return kKildeMenyIgjen;
}

}  // namespace

ResultatLesere standard_resultat_lesere() {
  ResultatLesere r;
  r.beskrivelse = [](std::string_view file, Resultatbeskrivelse& d) {
    int status = 0;
    EnmresSimdataOptional opt;
    opt.JSTART = &d.JSTART;
    opt.JSLUTT = &d.JSLUTT;
    opt.SERIE = &d.SERIE;
    opt.STAAR = &d.STAAR;
    opt.NSCEN = &d.NSCEN;
    opt.status = &status;
    const int rc = enmres_read_simdata(file, d.NVERK, d.NSIMSCEN, d.NUKE, d.NPENM, d.NPENM_A, d.NPENM_U, d.NFOR,
                                       d.RUNKODE, opt);
    // The reader can fail through its return code or through the optional status; either one makes
    // the result non-zero, with the return code first.
    return rc != 0 ? rc : status;
  };
  r.timer = [](std::string_view file, std::span<std::int32_t> hours, std::int32_t n) {
    return enmres_read_time_resolution(file, hours, n);
  };
  r.historiske_aar = [](std::string_view file, std::span<std::int32_t> years, std::int32_t n) {
    return enmres_read_histsim(file, years, n);
  };
  // Only the price (the first of the ten kinds) is asked for; the series
  // cache holds the file's series between calls, so the loop over periods,
  // weeks and series reads the file once.
  r.omraadeverdier = [](std::string_view file, std::int32_t NVERK, std::span<float> buffer, std::int32_t k,
                        std::int32_t w, std::int32_t s) {
    SeriesSelection price_only{};
    price_only[0] = true;
    return enmres_series_values(file, NVERK, buffer, k, w, s, price_only);
  };
  return r;
}

void AllokerVektor(PArray<std::int32_t, 1>& array, std::int32_t n) {
  array.allocate_bounds({1}, {std::max(n, 0)});
}

// Weeks keep their own numbers as indices instead of starting at 1. A last week before the first
// gives an empty dimension: 5 and 3 become the bounds 5 to 4.
void AllokerPriser(PArray<float, 3>& array, std::int32_t periods, std::int32_t first_week, std::int32_t last_week,
                   std::int32_t series) {
  array.allocate_bounds({1, first_week, 1},
                        {std::max(periods, 0), std::max(last_week, first_week - 1), std::max(series, 0)});
}

// Packs three integers into two words: b holds x in its top byte above y, and a holds the low byte
// of y above z. With x = 1, y = 2, z = 3, b is 16777218 and a is 33554435. The shifts are done
// unsigned, so bits pushed out at the top are dropped without signed overflow. x must fit in 8
// bits, and y and z in 24, for the parts not to run into each other.
void PakkHeltall(std::int32_t& a, std::int32_t& b, std::int32_t x, std::int32_t y, std::int32_t z) {
  const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y), uz = static_cast<std::uint32_t>(z);
  const std::uint32_t ub = (ux << 24) + uy;
  b = static_cast<std::int32_t>(ub);
  a = static_cast<std::int32_t>((ub << 24) + uz);
}

void LagSerieOverskrift(std::string_view source_name, const SkarvelPrisrekke& s, Serieoverskrift& h) {
  h.NGENINFO = 2;
  const std::string name = trimmed(source_name);
  // The explicit length 5 is needed because the set begins with NUL, which would otherwise end the
  // literal at once.
  if (name.empty() || name.find_first_not_of(std::string_view("\0\t\n\r ", 5)) == std::string::npos) {
    h.GenInfo = {"Ukjent", "Ukjent"};
  } else {
    h.GenInfo[0] = "Type data: Prisrekke";
    // Only the first letter is tested, so BRUVRES.h5 and ENMRES.h5 get their model names, and so
    // does any other name beginning with B or E.
    if (name[0] == 'B') h.GenInfo[1] = "Kilde: Bruvamodel";
    else if (name[0] == 'E') h.GenInfo[1] = "Kilde: Tolvagrip";
    else h.GenInfo[1] = ("Kilde: " + name).substr(0, 40);
  }
  h.NYRKVAR = 3;
  h.YrkTekst = {"Antall tellere", "Parallell=0 Serie=1", "Antall uker i dataperioden"};
  h.YrkVerdi = {h.NTELLER, s.SERIE ? 1 : 0, s.NUKE};
  if (s.NSCEN >= 2) h.NTELLER = 4;
  const float psann1 = s.PSANN.empty() ? 0.0f : s.PSANN[0];
  // Weeks are counted with both ends, so 3 to 10 gives 8. A single scenario counts as 1 only when
  // its probability is exactly 1, otherwise as 0.
  h.Tellerstorrelse = {s.JSLUTT - s.JSTART + 1, s.NSIM, s.NPENM,
                       s.NSCEN >= 2 ? s.NSCEN : (s.NSCEN == 1 && psann1 == 1.0f ? 1 : 0)};
  // Row 1 takes the first and last week, row 2 the years, row 3 the period hours and row 4 the
  // scenario probabilities.
  h.Tellerverdier.allocate_bounds({1, 1}, {5, kSkarvelMaxWeeks});
  h.Tellerverdier(1, 1) = static_cast<float>(s.JSTART);
  h.Tellerverdier(1, 2) = static_cast<float>(s.JSLUTT);
  // A first entry of 0 means that the years are not known; they are then numbered from STARTAAR,
  // so 1990 gives 1992 for the third. The same numbering fills in for years beyond the end of a
  // shorter HIST.
  const bool known = !s.HIST.empty() && s.HIST[0] != 0;
  for (std::int32_t i = 1; i <= std::min(s.NSIM, kSkarvelMaxWeeks); ++i)
    h.Tellerverdier(2, i) = static_cast<float>(
        known && static_cast<std::size_t>(i) <= s.HIST.size() ? s.HIST[static_cast<std::size_t>(i - 1)] : s.STARTAAR + i - 1);
  for (std::int32_t k = 1; k <= std::min<std::int32_t>(s.NPENM, static_cast<std::int32_t>(s.NTIMEN.size())); ++k)
    h.Tellerverdier(3, k) = static_cast<float>(s.NTIMEN[static_cast<std::size_t>(k - 1)]);
  for (std::int32_t j = 1; j <= std::min<std::int32_t>(s.NSCEN, static_cast<std::int32_t>(s.PSANN.size())); ++j)
    h.Tellerverdier(4, j) = s.PSANN[static_cast<std::size_t>(j - 1)];
  h.Tellerstart = {s.JSTART, s.STARTAAR};
}

// The series and RUNKODE stay untouched until the counts, years and area are accepted. A price
// that cannot be read later leaves s partly filled, so the caller may use it only after
// kKildeLastet.
int HentSimulertePriser(bool SimulatorKilde, SkarvelPrisrekke& s, std::string& RUNKODE, Serieoverskrift& head,
                        std::int32_t& area, const ResultatLesere& readers) {
  const std::string file = SimulatorKilde ? "ENMRES.h5" : "BRUVRES.h5";
  // A result file that cannot be read is, with the answers from a file or
  // a pipe, a refused answer to the source question: the menu asked again
  // would take the next line.
  const std::size_t source_line = console_lines_read();
  const auto refused = [&](int status) {
    (void)flex_refuse_batch_answer(SimulatorKilde ? "TOLVAGRIP" : "BRUVAMODELLEN", kKildeSporsmaal, source_line);
    return status;
  };
  Resultatbeskrivelse d;
  if (!readers.beskrivelse || readers.beskrivelse(file, d) != 0) return refused(read_failure(file));
  const std::int32_t NPENM = d.NPENM_A;
  const std::int32_t NSIM = d.NSIMSCEN;
  // The hours are read only for a count the tool can hold; a wild count
  // goes to the count checks below instead of an allocation of its size.
  std::vector<std::int32_t> hours;
  if (NPENM >= 1 && NPENM <= kSkarvelMaxPeriods) {
    hours.assign(static_cast<std::size_t>(NPENM), 0);
    if (!readers.timer || readers.timer(file, hours, NPENM) != 0) return refused(read_failure(file));
  }
  // The code below relies on these limits: they bound the size of the year list and the price
  // array, and ensure at least one period, week and series.
  if (d.NVERK < 1 || d.NUKE < 1 || d.NUKE > kSkarvelMaxWeeks || NPENM < 1 || NPENM > kSkarvelMaxPeriods ||
      d.JSTART < 1 || d.JSTART > d.JSLUTT || d.JSTART > d.NUKE || d.JSLUTT > d.NUKE || NSIM < 1 ||
      NSIM > kSkarvelMaxYears)
    return refused(count_failure(file, d, NPENM, NSIM));
  // The file's own list of years; the series takes a copy of it.
  std::vector<std::int32_t> years(static_cast<std::size_t>(NSIM), 0);
  if (!readers.historiske_aar || readers.historiske_aar(file, years, NSIM) != 0) return refused(read_failure(file));
  if (SimulatorKilde) {
    area = 1;
  } else {
    // Without a velg_omraade callback the caller's area stands. Area 0 means quit, while a failed
    // choice or a number outside 1 to NVERK leads back to the menu.
    if (readers.velg_omraade && readers.velg_omraade(d.NVERK, area) != 0) return kKildeMenyIgjen;
    if (area == 0) return kKildeAvslutt;
    if (area < 1 || area > d.NVERK) return kKildeMenyIgjen;
  }
  s.NUKE = d.NUKE;
  s.NPENM = NPENM;
  s.NSIM = NSIM;
  s.JSTART = d.JSTART;
  s.JSLUTT = d.JSLUTT;
  s.SERIE = d.SERIE;
  s.STARTAAR = d.STAAR;
  s.NSCEN = std::max(d.NSCEN, 1);  // a file without scenarios holds one
  s.NTIMEN = hours;
  RUNKODE = d.RUNKODE;
  // The third dimension covers every simulated series, scenarios included, and keeps that size
  // when s.NSIM is reduced below.
  AllokerPriser(s.Priser, NPENM, d.JSTART, d.JSLUTT, NSIM);
  std::vector<float> buffer(static_cast<std::size_t>(10) * static_cast<std::size_t>(d.NVERK), 0.0f);
  for (std::int32_t i = 1; i <= NSIM; ++i)
    for (std::int32_t w = d.JSTART; w <= d.JSLUTT; ++w)
      for (std::int32_t k = 1; k <= NPENM; ++k) {
        if (!readers.omraadeverdier || readers.omraadeverdier(file, d.NVERK, buffer, k, w, i) != 0)
          return refused(read_failure(file));
        // Each area has ten consecutive values with the price first, so area 3 is read from index
        // 20.
        s.Priser(k, w, i) = buffer[static_cast<std::size_t>((area - 1) * 10)];
      }
  if (d.NSCEN >= 2) {
    // NSIM counted years times scenarios and now becomes years alone: 60 series with 3 scenarios
    // give 20 years.
    s.NSIM = NSIM / d.NSCEN;
    s.HIST.assign(static_cast<std::size_t>(s.NSIM), 0);
    // The scenarios of one year lie next to each other, so the year is taken from the first of
    // each group; with 3 scenarios, year 2 comes from index 3.
    for (std::int32_t i = 1; i <= s.NSIM; ++i)
      s.HIST[static_cast<std::size_t>(i - 1)] = years[static_cast<std::size_t>((i - 1) * d.NSCEN)];
    s.PSANN.assign(kSkarvelMaxScenarios, 0.0f);
    // Scenarios are given equal weight, for example 0.25 each for four, and the unused places stay
    // 0.
    for (std::int32_t j = 1; j <= std::min(d.NSCEN, kSkarvelMaxScenarios); ++j)
      s.PSANN[static_cast<std::size_t>(j - 1)] = 1.0f / static_cast<float>(d.NSCEN);
  } else {
    s.HIST = years;  // a copy: later reads of the file's list leave the series alone
  }
  // Must come last, since the heading copies the reduced NSIM, the years and the probabilities
  // from the series.
  LagSerieOverskrift(file, s, head);
  return kKildeLastet;
}

}  // namespace vardolin
