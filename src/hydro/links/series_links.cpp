// Fetching the series links of the hydro input set into the series
// catalogue, and the forecast marks of the watercourses.
#include "hydro/links/series_links.hpp"

#include "config/environment/environment.hpp"
#include "h5/read/h5_read_file.hpp"
#include "series/fetch/series_fetch.hpp"
#include "series/lookup/series_lookup.hpp"
#include "series/wind/series_wind.hpp"
#include "util/files/files.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>

namespace vardolin {

namespace {

// Files are closed by trimmed name. KoblTidsserier calls this before each of its returns, passing
// true once it has begun walking the links.
void close_archives(bool scenario_too) {
  if (scenario_too) h5r_close_file(trimmed(Standardfilnavn.ScenarioData));
  h5r_close_file(trimmed(Standardfilnavn.historical));
  h5r_close_file(trimmed(Standardfilnavn.ForecastData));
}

}  // namespace

// The chain flag counts only under the ISO-week calendar: without it the code is 13 whether
// `chain` is true or false.
std::int32_t tidskode(bool chain, bool iso_calendar) {
  if (!iso_calendar) return kKodeKalender;
  return chain ? kKodeKjedeIso : kKodeIso;
}

int KoblTidsserier(Hydroinndata& set, bool chain, std::int32_t last_week, std::int32_t calendar_weeks,
                   std::int32_t inflow_year_weeks, std::int32_t first_year, std::int32_t calendar_year, std::int32_t years,
                   std::span<const std::string> watercourses, bool report, std::optional<bool> link) {
  const bool do_link = link.value_or(true);
  const bool iso = from_logical(Miljobrytere.ISO_CALENDAR);
  // Both set-up elements, the wind alignment and the catalogue size are set before `do_link` is
  // tested, so a call with `link` false still leaves them updated.
  set.oppsett(kOppsettKjede) = to_logical(chain);
  set.oppsett(kOppsettKalenderVind) = to_logical(chain && iso);
  set_wind_calendar_alignment(chain && iso);
  const std::int32_t code = tidskode(chain, iso);

  DimSeriekatalog(set.AntListeserier, years + 1);
  if (!do_link) {
    close_archives(false);
    return 0;
  }
  const auto count = static_cast<std::int32_t>(watercourses.size());
  // The run's weeks, and at least the inflow year that the inflow model is
  // fitted to, as far as the calendar goes.
  const std::int32_t weeks_needed = std::min(std::max(last_week, inflow_year_weeks), calendar_weeks);
  const std::int32_t data_first = set.oppsett(kOppsettForsteAar);
  // The last year is inclusive: first year 1981 with 30 years gives 1981 + 30 - 1 = 2010.
  const std::int32_t data_last = data_first + set.oppsett(kOppsettAntAar) - 1;
  for (std::int32_t m = 1; m <= set.AntModulerTotalt; ++m) {
    for (SerieRef& ref : set.kobling(m).Serie) {
      if (TRIMLEN(ref.Navn) == 0) continue;
      const std::int32_t w = ref.Nokkel;
      // Nokkel is a 1-based number and indexes `watercourses` at w - 1 below, so it must be
      // checked before the fetch arguments are built.
      if (w < 1 || w > count) {
        console_write_line(" Error: series " + std::string(trimmed(ref.Navn)) + " belongs to watercourse " +
                           std::to_string(w) + " of " + std::to_string(count));
        close_archives(true);
        return 1;
      }
      // Without marks, or with fewer marks than watercourses, the flag becomes false instead of
      // indexing past the array.
      ref.BrukPrognose = set.Prognoseomraader.has_storage() && w <= set.Prognoseomraader.size() &&
                         from_logical(set.Prognoseomraader(w));
      ref.Omregning = code;
      SerieHenting args = arkiv_argumenter(SerieSort::Modul, watercourses[static_cast<std::size_t>(w - 1)], w);
      args.referanseaar = calendar_year;
      args.forste_dataar = data_first;
      args.siste_dataar = data_last;
      // This takes the run's last week as it stands, while `weeks_needed` may be larger (an inflow
      // year longer than the run) or smaller (a shorter calendar).
      args.foldeuke = last_week;
      args.middel = true;
      const int status = HentArkivserie(report, ref, weeks_needed, first_year, years, args);
      if (status != 0) {
        // When the fetch layer names no failing file, the historical archive's name is reported in
        // its place.
        const std::string& fil = series_fetch_failed_file();
        set.Feilkilde = (fil.empty() ? std::string(trimmed(Standardfilnavn.historical)) : fil) + " (series " +
                        std::string(trimmed(ref.Navn)) + ")";
        close_archives(true);
        return status;
      }
    }
  }
  // Reached after every named link has been fetched; on an error return this function leaves
  // element 1 as it was.
  set.oppsett(kOppsettSerierAlle) = Tidsserietabell().rows_in_use;
  close_archives(true);
  return 0;
}

void SettOmraadeIndekser(Hydroinndata& set, std::int32_t w, std::int32_t count, std::string_view name,
                         bool print) {
  if (print) {
    console_write_line("");
    console_write_line(" TILSIGSPROGNOSE BRUKES FOR TAPPEFORDELINGS-MODELLEN AV" + format_i(w, 3) + " " +
                       format_a(fixed_width(name, kWatercourseNameWidth), 20));
    console_write_line(" " + std::string(78, '-'));
    console_write_line("");
  }
  // Marks are allocated on the first call and kept by later ones, so several watercourses can be
  // marked in turn. A negative `count` gives an empty set, and then the range test below skips the
  // marking.
  if (!set.Prognoseomraader.has_storage()) set.Prognoseomraader.allocate_extents({std::max(count, 0)});
  if (w >= 1 && w <= set.Prognoseomraader.size()) set.Prognoseomraader(w) = -1;
}

}  // namespace vardolin
