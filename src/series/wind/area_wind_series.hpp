// The wind energy of the areas of the one-reservoir data set, built from the
// wind parks of the wind-series list file: per area the totals and the own
// shares per load period and per sequential period of the week, for every
// week and historical year, and one series per park; the choice of the
// series the model reads, their release, the building from the parks' wind
// files and the writing of the areas' weekly totals as wind-series files.
//
// Arrays are (period, week, year), the period fastest. The load periods are
// those of the week's load-period definition; the sequential periods run
// along the hours of the week, a new one wherever the load period changes:
// the caller gives their hours and their load periods.
#pragma once

#include "util/arrays/parray.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// One area array of wind energy: (periods, weeks, years).
using Vindtabell = PArray<float, 3>;

// Wind-park series (Norwegian): one park's contribution to its area.
// Sekv is either an array of its own (EierSekv) or the very array Pris
// points to; Pris and an own Sekv are released by the release routines,
// a shared Sekv is only let go.
struct Vindparkserie {
  std::string Filnavn;               // the park's wind-series file (60)
  bool EierSekv = false;             // Sekv is an array of its own
  std::shared_ptr<Vindtabell> Pris;  // (NPris, weeks, years)
  std::shared_ptr<Vindtabell> Sekv;  // (NSekv, weeks, years), or the array of Pris
};

// Wind series (Norwegian): the wind energy of one area. An array is
// allocated when has_storage() is true. Aktiv points at one of the four
// area arrays of this record (never owns it); a move re-points it at the
// same array of the new record, and the record cannot be copied.
struct Vindserie {
  bool HarSerie = false;        // the area has wind series
  std::int32_t NPris = 0;       // load periods of a week
  std::int32_t NSekv = 0;       // sequential periods of a week
  bool MedEgenandel = false;    // given by the caller: form the own-share series too
  Vindtabell* Aktiv = nullptr;  // the series chosen by VelgVindserie
  Vindtabell TotPris;           // area total per load period
  Vindtabell TotSekv;           // area total per sequential period
  Vindtabell AndelPris;         // own share per load period
  Vindtabell AndelSekv;         // own share per sequential period
  std::int32_t NParker = 0;
  std::unique_ptr<std::vector<Vindparkserie>> Parker;  // the park list, when made

  Vindserie() = default;
  Vindserie(const Vindserie&) = delete;
  Vindserie& operator=(const Vindserie&) = delete;
  // A move carries Aktiv over to the same array of the new record.
  Vindserie(Vindserie&& other) noexcept;
  Vindserie& operator=(Vindserie&& other) noexcept;
  ~Vindserie() = default;
};

// For every area 1..nOmr with HarSerie, points Aktiv at TotPris (a == b,
// own share off), AndelPris (a == b, on), TotSekv (a != b, off) or
// AndelSekv (a != b, on); other areas are left alone. Cannot fail (nOmr is
// limited to the records given).
void VelgVindserie(std::int32_t a, std::int32_t b, std::int32_t nOmr, bool own_share, std::span<Vindserie> series);

// True as soon as one of areas 1..nOmr has HarSerie; false for none.
bool HarVindserier(std::int32_t nOmr, std::span<const Vindserie> series);

// Release routines. Each tests an array before freeing it and leaves it
// unallocated, so a second release does nothing; HarSerie is not changed.
// Counts are limited to the records given. None can fail.

// Blanks Filnavn; frees Sekv when it is its own, otherwise only lets go of
// the shared array; then frees Pris.
void FrigiVindparkserie(Vindparkserie& park);
// FrigiVindparkserie on parks 1..n.
void FrigiVindparkserier(std::int32_t n, std::span<Vindparkserie> parks);
// For each of areas 1..n with a park list: every park series released,
// NParker 0, the list freed.
void FrigiVindparklister(std::span<Vindserie> series, std::int32_t n);
// The same for one area.
void FrigiVindparkliste(Vindserie& series);
// For each of areas 1..n with HarSerie: TotPris and AndelPris freed.
void FrigiPrisavsnittserier(std::int32_t n, std::span<Vindserie> series);
// When x is false or y is true: for each of areas 1..n with HarSerie,
// TotSekv and AndelSekv freed, NSekv 0 and every own park Sekv freed; then,
// when marks are given and z is not true, TotSekv freed for every area
// whose mark is above 0.
void FrigiSekvensserier(bool x, bool y, std::int32_t n, std::span<Vindserie> series,
                        std::optional<std::span<const std::int32_t>> marks = std::nullopt,
                        std::optional<bool> z = std::nullopt);
// Everything of areas 1..n: the load-period and sequential arrays of the
// areas with HarSerie (NSekv 0, own park Sekv freed), the park lists when
// `lists` is true, last AndelPris and AndelSekv of every area.
void FrigiVindserier(std::int32_t n, std::span<Vindserie> series, bool lists = true);

// Sums, for every year and week, the week's V values in order into NSekv
// sequential periods, period k taking the next timer[k - 1] values (a
// period of 0 values gets 0): values (V, weeks, years), result (NSekv,
// weeks, years). Returns 0; 1 with nothing written when the periods take
// more than V values, a count is negative, or an array is too short.
[[nodiscard]] int SummerTilSekvensavsnitt(std::int32_t V, std::int32_t weeks, std::int32_t years,
                                          std::span<const float> values, std::int32_t NSekv,
                                          std::span<const std::int32_t> timer, std::span<float> sekv);

// The same sums into `sekv`, then the load-period sums: `pris` (NPris,
// weeks, years) set to 0 and each sequential sum added to its load period
// avsnitt[k - 1]. V = values_per_day x days_per_week. Returns 0; 1 with
// nothing written as above, or when a load period lies outside 1..NPris.
[[nodiscard]] int SummerTilPrisavsnitt(std::int32_t years, std::int32_t weeks, std::int32_t values_per_day,
                                       std::int32_t days_per_week, std::int32_t NPris, std::int32_t NSekv,
                                       std::span<const std::int32_t> timer, std::span<const std::int32_t> avsnitt,
                                       std::span<const float> values, std::span<float> sekv, std::span<float> pris);

// The calendar side of LesVindserier.
struct VindserieOppsett {
  std::int32_t NPris = 1;      // load periods of a week
  std::int32_t nUker = 0;      // weeks of the data period
  std::int32_t nAar = 0;       // historical years of the data set
  std::int32_t NSekv = 1;      // sequential periods of a week
  std::int32_t forsteAar = 0;  // the data set's first historical year
  bool medSekv = false;        // series per sequential period are wanted
  bool fraTimer = false;       // load-period series are formed from hourly values
};

// Builds the wind series of areas 1..nOmr from the list file (read as
// LesVindserieliste does; `list_file` replaces its standard name): every
// park's wind-series file read (hourly when medSekv or fraTimer, else
// weekly; nUker weeks, nAar years from forsteAar, the data period
// start/end passed on and possibly changed), scaled by its factor table
// when a factor differs from 1.0, summed into sequential and load periods,
// and added to its area's TotPris (and TotSekv with medSekv), and with
// MedEgenandel weighted by Andel / 100 into AndelPris (and AndelSekv).
// Areas without parks get HarSerie false; filnavn[i] receives the file of
// area i + 1's single park, blank otherwise. Release the series (as
// FrigiVindserier) before a second call.
// Returns 0, or 1: the list fails (nothing built); a park file cannot be
// read (" Finner ikke filen: " and the name after an empty line when it
// cannot be opened; the areas before keep their series, the area being
// built what it had received); or, before anything is built, the hours of
// the sequential periods exceed the values of a week, NSekv exceeds NPris
// in the weekly working resolution (where the sequential sums are the load
// periods), a load period lies outside 1..NPris, a count is negative, or
// timer, avsnitt, filnavn or serier are too short.
[[nodiscard]] int LesVindserier(std::int32_t nOmr, const VindserieOppsett& oppsett,
                                std::span<const std::int32_t> timer, std::span<const std::int32_t> avsnitt,
                                std::int32_t& start, std::int32_t& slutt, std::span<std::string> filnavn,
                                std::span<Vindserie> serier, std::string_view list_file = {});

// The file side of SkrivVindfiler.
struct VindfilPeriode {
  std::int32_t AntAar = 0;     // historical years
  std::int32_t ForsteAar = 0;  // first historical year
  std::int32_t N = 0;          // week slots
  std::int32_t ForsteUke = 1;  // first week written
  std::int32_t SisteUke = 0;   // last week written
};

// For every area 1..nOmr whose mark is above 0, in order: with m above 1,
// load period 1 of TotPris becomes, for weeks first..last of every year,
// the sum of load periods 1..m (kept after the call); then TotPris's load
// period 1 is written as a weekly wind-series file (SkrivVindfil) named
// filnavn[i], or when that is blank the area's name with "V30" (written
// back). A failing area does not stop the others. Returns 0, or the status
// of the first area that failed: 1 from the writer (with its message), or
// 1 (a line naming the area) when its TotPris is missing or smaller than
// (m, N, years). Areas beyond the names, marks, file names or series given
// are not written; nOmr below 1 writes nothing.
[[nodiscard]] int SkrivVindfiler(std::int32_t nOmr, const VindfilPeriode& periode, std::int32_t m,
                                 std::span<Vindserie> serier, std::span<const std::string> names,
                                 std::span<const std::int32_t> marks, std::span<std::string> filnavn);

}  // namespace vardolin
