// Seasons and series statistics of the inflow model: the moment routine
// DSTAT4, the season of every time step, the annual sums of the series, the
// weekly standardisation and the fit report "tils.ut".
//
// Shapes: NUKE weeks in the data year, NY historical years, NSER series; a
// time step t = (y - 1) * NUKE + w runs over 1..NUKE * NY. Tilsigsdata and
// Standardtilsig are (NUKE, NY, NSER) arrays with lower bounds 1; UkeMiddel
// and UkeStavv (NUKE, NSER); Aarssum (NY, NSER); ses_merke (NUKE * NY);
// Sesongslutt has the lower bound 0; Sesongstart runs over 1..NSESONG + 1.
//
// Season marks: k (1..NSESONG) for a step of season k, -k for a step without
// lag history (left out of the regression), 0 for a step in no season.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "util/arrays/parray.hpp"

namespace vardolin {

// Moments of x(1..n): mean, standard deviation (divisor n - 1; 0 for n = 1),
// coefficient of variation sd / |mean| (0 for a mean of exactly 0), skewness
// sum d^3 / sd^3 / (n - 1) and excess kurtosis sum d^4 / sd^4 / (n - 1) - 3.
// Status 1 for n < 1 (nothing set); status 2 for a sample without spread
// (sd <= 0: skewness and kurtosis are not set); else 0. x holds at least n
// values.
[[nodiscard]] int DSTAT4(std::span<const double> x, std::int32_t n, double& mean, double& sd, double& cv,
                         double& skewness, double& kurtosis);

// Opens the fit report. With the switch on: "tils.ut" (written under a
// temporary name and put in place by LukkTilsigsrapport) with its heading,
// and report_unit is its unit. With the switch off: a scratch file on a free
// unit and report_unit 0 (every report line of the inflow model is written
// only when the report unit is positive). Returns the status of the open (the
// report unit is then 0).
[[nodiscard]] int AapneTilsigsrapport(bool report_switch, int& report_unit);

// Closes what AapneTilsigsrapport opened and, for a report, renames it to
// "tils.ut". Returns 0, or the failing status of the close or the rename.
[[nodiscard]] int LukkTilsigsrapport();

// The season of every time step (rules of the marks above) and the start
// position of every season in the list of steps with a positive mark, season
// by season in time order (Sesongstart(NSESONG + 1) = that count + 1). One
// season with NUKE equal to n52 gives step 1..IP the mark -1 and every later
// step 1, whatever the bounds. Otherwise week w of every year belongs to the
// smallest k in 0..NSESONG with w <= bound(k), bound(0) = Sesongslutt(0) - 1
// and bound(k) = Sesongslutt(k), and its mark is negated for w <= IP; a week
// before the first season or after the last gets 0. ses_merke needs NUKE * NY
// elements, Sesongstart 1..NSESONG + 1. Sesongslutt is not changed.
void Sesongadresser(const PArray<std::int32_t, 1>& Sesongslutt, std::int32_t NSESONG,
                    PArray<std::int32_t, 1>& ses_merke, std::int32_t IP, std::int32_t NUKE, std::int32_t n52,
                    std::int32_t NY, PArray<std::int32_t, 1>& Sesongstart);

// Sesongstart from the marks alone (the second half of Sesongadresser).
void SesongStartposisjoner(std::int32_t NSESONG, const PArray<std::int32_t, 1>& ses_merke, std::int32_t NY,
                           std::int32_t NUKE, PArray<std::int32_t, 1>& Sesongstart);

// The season of one week by the bounds rule of Sesongadresser, not negated;
// 0 when the week lies in no season.
[[nodiscard]] std::int32_t SesongForUke(const PArray<std::int32_t, 1>& Sesongslutt, std::int32_t NSESONG,
                                        std::int32_t uke);

// Seasons split at a start week: a = (startuke - 1) mod 52; a <= 1 gives two
// seasons ending in weeks 2 and 52 and start-week season 1; otherwise
// seasons end in a, a + 1 and (unless a + 1 = 52) 52, and the start-week
// season is 2. Sesongslutt(0) is kept; Sesongslutt needs room for 0..3.
void SesongerFraStartuke(std::int32_t NUKE, std::int32_t& NSESONG, PArray<std::int32_t, 1>& Sesongslutt,
                         std::int32_t startuke, std::int32_t& startsesong);

// Annual sums of every series and, with a report, their mean and standard
// deviation per series. A series whose annual sums have no spread (or data
// of fewer than two years) gives the console message of the moment routine
// and the pause. Returns 0 when the fit can go on, 1 with fewer than two
// years of data (no weekly spread or lag can be estimated then). work holds
// at least NY values; names holds NSER names.
[[nodiscard]] int TILSTAT(const PArray<double, 3>& Tilsigsdata, std::int32_t NUKE, std::int32_t NY, std::int32_t NSER,
                          PArray<double, 2>& Aarssum, std::span<double> work, std::span<const std::string> names,
                          int report_unit);

// Weekly mean and standard deviation over the years of one series' values
// (NUKE x NY, column-major in `data`), and its standardised values: (value -
// mean) / sd, or value - mean alone when |sd| <= 1e-10 (0 for equal values). The outputs
// hold NUKE, NUKE and NUKE * NY values; work at least NY.
void STAND1(std::span<const double> data, std::span<double> UkeMiddel, std::span<double> UkeStavv,
            std::span<double> Standardtilsig, std::int32_t NUKE, std::int32_t NY, std::span<double> work);

// STAND1 for every series of Tilsigsdata into UkeMiddel, UkeStavv and
// Standardtilsig (allocated by the caller with the shapes above).
void StandardiserSerier(std::int32_t NSER, const PArray<double, 3>& Tilsigsdata, PArray<double, 2>& UkeMiddel,
                        PArray<double, 2>& UkeStavv, PArray<double, 3>& Standardtilsig, std::int32_t NUKE,
                        std::int32_t NY, std::span<double> work);

}  // namespace vardolin
