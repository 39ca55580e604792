// Readers of the revision files: the revision plans and outages
// ("REVISJONSPLAN", "REVISJONSPLAN_2", "HAVARI", extension "STAS") and the
// unit revision file ("REVISJON.STAS").
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "restrictions/revision/revision_data.hpp"

namespace vardolin {

// Reading modes of LesRevisjonsplaner.
inline constexpr std::int32_t kRevisjonEnhetsmodus = 1;  // unit mode
inline constexpr std::int32_t kRevisjonHavarimodus = 10; // outage mode (10 and above)

// Status of a revision file that exists but cannot be opened.
inline constexpr int kRevisjonApneFeil = 2;

// Reads the revision plans ("REVISJONSPLAN.STAS" then "REVISJONSPLAN_2.STAS";
// Modus 1 unit mode, other values below 10 module mode) or the outages
// ("HAVARI.STAS", Modus 10 and above) of the folder `katalog` (empty: the
// current folder) into `data`, whose lists are allocated here with the
// initial capacity and grow by `okning`. Entries are clamped to the weeks
// forste_uke..siste_uke; in module and outage mode they are keyed by the
// position of their module number in `modulnummer`, and with `liste` a
// header and one line per kept entry are printed. Missing files are skipped.
// Returns 0, 1 after a read failure (messages printed, the failing block or
// curve section not kept, the next file still read), -1 when the last file
// read ended early, or the status of a head line that could not be read or
// parsed (kRevisjonApneFeil when the file could not be opened).
[[nodiscard]] int LesRevisjonsplaner(std::int32_t antall_moduler, std::span<const std::int32_t> modulnummer,
                                     std::int32_t forste_uke, std::int32_t siste_uke,
                                     std::int32_t startkapasitet, std::int32_t okning,
                                     std::span<const std::string> modulnavn, Revisjonsdata& data,
                                     bool liste, std::int32_t Modus,
                                     const std::filesystem::path& katalog = {});

// Reads the unit revision file "REVISJON.STAS" of `katalog` (arguments as
// LesRevisjonsplaner; siste_uke is also the number of weeks of Maksmag):
// week intervals into week offsets, per unit its entries and efficiency
// curve, then the maximum-reservoir curves as a value per week (100 where
// none is given). A missing file leaves the counts at 0 silently. Returns
// 0, or 1 after a read failure (messages printed; nRev and nMaksmag are 0,
// stored curves and offsets stay).
[[nodiscard]] int LesAggregatdata(std::int32_t antall_moduler, std::span<const std::int32_t> modulnummer,
                                  std::int32_t forste_uke, std::int32_t siste_uke,
                                  std::int32_t startkapasitet, std::int32_t okning,
                                  std::span<const std::string> modulnavn, Revisjonsdata& data,
                                  bool liste, std::int32_t Modus,
                                  const std::filesystem::path& katalog = {});

}  // namespace vardolin
