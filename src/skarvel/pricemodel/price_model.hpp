// The price-model build: weekly hour-weighted means of every series, an
// added week after the last, the weekly statistics check, the transitions
// counted and corrected, the extreme slots and rows, cleaning, and the
// PRISMOD file written.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "util/arrays/parray.hpp"

namespace vardolin {

// VektetUkemiddel: sum of hours(k) * prices(k) (each product in 4-byte
// reals, summed in 8-byte reals) over the integer sum of the hours.
double VektetUkemiddel(std::int32_t count, std::span<const float> prices, std::span<const std::int32_t> hours);

// UkeStatistikk: mean and standard deviation of sample(1..n); status 1 for
// n = 0, 2 for n < 0 (mean 0) or n = 1 (mean the value); status otherwise
// unchanged.
void UkeStatistikk(std::int32_t n, std::span<const double> sample, double& mean, double& stddev, int& status);

// MerkGruppe: one group at the bottom of an ascending sample (labels and
// values 1-based as elements 0..count-1); see the price-model notes in the
// source. case_out 1 (minimum size), 2 (bounded by the width), 3 (all).
void MerkGruppe(std::span<const double> values, double width, std::int32_t label, std::int32_t r, std::int32_t count,
                std::span<std::int32_t> labels, std::int32_t& last, std::int32_t& case_out);

// LagUkeEtterSluttuke: fills column JSLUTT+1 of Ukemiddel (1..n by
// JSTART..JSLUTT+1) with the weekly means of the added week (parallel: the
// change one year earlier added to the last week, or a copy of the last
// week for 52 weeks or fewer with the short-series notice and pause;
// serial: the first week of the next simulated year, wrapping).
void LagUkeEtterSluttuke(std::int32_t NSIM, std::int32_t NSCEN, std::int32_t JSTART, std::int32_t JSLUTT, bool SERIE,
                         PArray<double, 2>& Ukemiddel, std::int32_t NPENM, const PArray<float, 3>& Priser,
                         std::span<const std::int32_t> NTIMEN);

// SettYtterpunkter: extreme slots 0 and NPPKT+1 (lowest and highest price of
// the week) and extreme rows of weeks JSTART..JSLUTT.
void SettYtterpunkter(std::int32_t NPPKT, std::int32_t NSIM, std::int32_t NSCEN, std::int32_t NPENM, std::int32_t JSTART,
                      std::int32_t JSLUTT, PArray<double, 3>& Overgangsmatrise, PArray<double, 2>& Punktverdier,
                      const PArray<float, 3>& Priser);

// The cleaning of weeks JSTART..JSLUTT of the matrices (0..NPPKT+1 squared
// by weeks): a negative probability becomes 0, then one whose magnitude is
// below the 4-byte 1.0E-6 becomes 0.
void RensOvergangsmatrise(std::int32_t NPPKT, std::int32_t JSTART, std::int32_t JSLUTT,
                          PArray<double, 3>& Overgangsmatrise);

// The model arrays of one build, kept for callers that want them (tests).
struct Prismodellresultat {
  PArray<double, 2> Punktverdier;      // (0..NPPKT+1, JSTART..JSLUTT+1)
  PArray<double, 3> Overgangsmatrise;  // (0..NPPKT+1, 0..NPPKT+1, JSTART..JSLUTT+1)
};

// DMIDSTAVV: builds the price model of the series held in Priser (1..NPENM,
// JSTART..JSLUTT, 1..NSIM*NSCEN) and has PRISMOD written to prismod_name.
// Returns 0 on success; -100 for serial use with NSCEN > 1 (message 4011);
// 1 (no series) or 2 (one series) from the statistics check (message
// 4100); the point model's status; the PRISMOD writer's status. `out`,
// when given, receives the model arrays (also when PRISMOD fails to write).
[[nodiscard]] int DMIDSTAVV(std::string_view series_name, std::string_view prismod_name, std::int32_t NPPKT,
                            std::int32_t MINGRP, std::int32_t NSIM, bool SERIE, std::int32_t NPENM, std::int32_t NSCEN,
                            std::int32_t STARTAAR, std::int32_t JSTART, std::int32_t JSLUTT,
                            std::span<const std::int32_t> NTIMEN, const PArray<float, 3>& Priser,
                            Prismodellresultat* out = nullptr);

}  // namespace vardolin
