// The restriction file of the one-reservoir (aggregate) model, extension
// "EMAR": for every week of the data period the maximum and minimum
// aggregate reservoir (GWh) and production (MW), with the reservoir and
// production totals. It is derived from the watercourse description when it
// is missing and then read; an existing file is used unchanged.
//
// The file lies in the working directory under the watercourse file's bare
// name with the extension "EMAR", for the existence test, the write and the
// read alike (EnmagFilnavn), so a stale file elsewhere is never read.
//
// Layout (values separated by commas):
//   line 1      'Uke ','Maks.mag. (GWh)','Min.mag. (GWh) ','Maks.prod. (MW)','Min.prod. (MW)'
//   line 2      'Tot ', reservoir total, 0.0, production total, 0.0  (F17.4 + ",")
//   line 2 + w  week w (I4 after three blanks), the four limits of week w (F17.4 + ",")
//
// The watercourse reader belongs to the hydro library, which lies above this
// one; the caller hands it in as a function (Enmaggrenseleser).
//
// Messages go to standard output as blocks (an empty line, the lines each
// after one blank, an empty line).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// The watercourse reader of the aggregate model: fills weeks 1..uker of the
// four tables (entry w at w - 1) and the reservoir total (GWh) and the
// production total (MW) from the watercourse description `vassdragsfil`,
// over `aar` years. Returns 0 or the reader's failure status. The area
// reader binds the watercourse reader (LesDetdFil, mode 1) with the file
// name and switch it hands on.
using Enmaggrenseleser =
    std::function<int(std::string& vassdragsfil, std::int32_t uker, std::int32_t aar, std::span<float> maks_magasin,
                      std::span<float> min_magasin, std::span<float> maks_produksjon,
                      std::span<float> min_produksjon, float& total_magasin, float& total_produksjon)>;

// The restriction file's name: the watercourse file's bare name (its last
// part after "\" or "/", without its extension; blanks at both ends
// dropped) with the extension "EMAR", in the working directory. A name
// without a folder keeps its bare name: "VASSDRAG.DETD" gives
// "VASSDRAG.EMAR", and so does "C:\data\VASSDRAG.DETD". A blank name gives
// an empty text (no restriction file). The same rule as the area data's
// EnmagRestriksjonsfil, which the area reader uses for its existence test.
std::string EnmagFilnavn(std::string_view vassdragsfil);

// Derives the limits of `uker` weeks with `les_grenser` and writes them to
// `restriksjonsfil`. A blank watercourse name writes nothing (status 0).
// The file is written under a temporary name and renamed into place.
// Collective in a parallel run: only process 0 derives and writes, every
// process then waits at a barrier, so all must call it together; the
// others return 1 when the file is not there afterwards. Status 0, the
// reader's status when it fails, or 1 after a message block when the file
// cannot be written (no file is left then).
[[nodiscard]] int SkrivEnmagRestriksjoner(std::int32_t uker, std::int32_t aar, std::string_view vassdragsfil,
                                          std::string_view restriksjonsfil, const Enmaggrenseleser& les_grenser);

// Reads the restriction file EnmagFilnavn(vassdragsfil) for `uker` weeks:
// the two totals from line 2 and the four limits of week w from line 2 + w
// (the week numbers in the file are not checked; the lines are taken in
// order). Each table must hold `uker` entries. Status 0, or 1 after a
// message block when the file cannot be opened (also for a blank
// watercourse name) or a line cannot be read
// (a short file fails at its first missing week line); the values read
// before a failure stay.
[[nodiscard]] int LesEnmagRestriksjoner(std::int32_t uker, std::string_view vassdragsfil, float& total_magasin,
                                        float& total_produksjon, std::span<float> maks_magasin,
                                        std::span<float> min_magasin, std::span<float> maks_produksjon,
                                        std::span<float> min_produksjon);

// The area reader's step: when the restriction file of `vassdragsfil` is
// missing, derive and write it (process 0), then read it on every process.
// Collective in a parallel run: every process tests for the file before
// process 0 may write it, and all meet at the same barriers whatever they
// found, so no process waits for ever. Status as the two routines above.
[[nodiscard]] int HentEnmagRestriksjoner(std::int32_t uker, std::int32_t aar, std::string_view vassdragsfil,
                                         const Enmaggrenseleser& les_grenser, float& total_magasin,
                                         float& total_produksjon, std::span<float> maks_magasin,
                                         std::span<float> min_magasin, std::span<float> maks_produksjon,
                                         std::span<float> min_produksjon);

// Deletes every regular file of the working directory whose extension is
// "EMAR" (any case; links are not followed), so that the next run derives
// them anew. Status 0 when every deletion succeeded, -1 after a warning
// block when the folder cannot be listed or a file cannot be deleted.
[[nodiscard]] int SlettEnmagFiler();

}  // namespace vardolin
