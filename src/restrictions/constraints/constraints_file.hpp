// The constraints file constraints.xml (current directory) and its control
// copy constraints-control.xml.
//
// The file is read tag by tag through the XML layer; nesting is not looked
// at. Four section elements carry data:
//   StartCostHPP      without attributes: the run-wide USEStartCost switch;
//                     with a module: start-up costs of that module's plant
//   StartCostHPump    start-up costs of the pump of that module
//   ReservoirMin      StartRes_Min, the start value of the module's minimum
//   ReservoirRamping  UnitResRamp, PiecewiseLinear, OnlyRestEnd, MaxResRamp
// A section's module is the value of its first attribute read as a whole
// number (0 when it is not one); the section has a module when that number
// is at least 1. The attribute named MODULNR (any letter case) gives the
// entry that number, MODULNAME the module name (first 20 characters).
// Inside a section every value is a Variable element with NAME, VALUE and
// COMMENT.
//
// The file is read twice: a counting pass sizes the tables, a filling pass
// stores the values. The master then writes the control copy when start-up
// costs are on (declared encoding windows-1252: the cost comment carries
// the euro sign as the byte 0x80), and the three checks follow.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "restrictions/constraints/reservoir_data.hpp"
#include "restrictions/curves/model_curves.hpp"
#include "restrictions/startcost/start_cost_data.hpp"

namespace vardolin {

inline constexpr std::string_view kConstraintsFil = "constraints.xml";
inline constexpr std::string_view kConstraintsKontrollFil = "constraints-control.xml";

// Statuses of the reader beyond those of the checks (1: start-up costs
// without sequential load periods, or an unknown ramping unit).
inline constexpr int kConstraintsLesefeil = 2;       // the XML layer reported an error while reading
inline constexpr int kConstraintsVerdifeil = 100;     // a value could not be read
inline constexpr int kConstraintsSeksjonsbrudd = 101; // the file ended or failed inside a section

// The watercourse facts the checks compare the file with; spans hold the
// caller's lists.
struct ConstraintsModuler {
  std::int32_t NMOD = 0;
  std::span<const std::int32_t> Modulnummer;    // module number by module index (index i at i - 1)
  std::int32_t NPUMP = 0;
  std::span<const std::int32_t> Pumpemodul;     // module index of each pump (pump p at p - 1)
  std::span<const std::int32_t> Modulposisjon;  // position in the module order of index 0..NMOD (i at i)
  std::span<const float> MaksVolum;             // maximum reservoir volume by module index, Mm3
  const Magasinkurvesett* kurver = nullptr;     // reservoir curves and reference levels; none = no curves
};

// The table sizes of a run.
struct ConstraintsDimensjoner {
  std::int32_t siste_uke = 0;    // last week of the run (weeks of the ramping tables)
  std::int32_t scenarier = 0;    // number of scenarios
  std::int32_t prisnivaaer = 1;  // number of price levels
  std::int32_t perioder = 0;     // the largest number of load periods of any week
};

// Reads constraints.xml into the two context objects, writes the control
// copy on the master and runs the three checks. A missing file leaves the
// three switches off and returns 0 without a message. Returns 0, or:
//   kConstraintsLesefeil when the XML layer reports an error while reading
//     (" Error reading: " and the base name, then the layer's text naming
//     file and line); the pass stops there;
//   kConstraintsVerdifeil when a value cannot be read (" Error reading
//     data:" with the section name); the filling pass ends;
//   kConstraintsSeksjonsbrudd when the file ends or fails inside a section;
//   the control copy's status when it cannot be written (see
//     SkrivConstraintsKontroll);
//   1 from the checks (start-up costs without sequential load periods, an
//     unknown ramping unit).
// The first failure is the one returned; the checks then switch the
// reservoir data off. The caller stops the run on any status but 0.
[[nodiscard]] int LesConstraintsXml(StartkostData& startkost, MagasinRestriksjonsdata& magasin,
                                    const ConstraintsModuler& moduler, const ConstraintsDimensjoner& dim,
                                    bool sekvensiell, bool master);

// Existence test, counting pass and allocation of the three tables.
// Returns 0, or kConstraintsLesefeil from the counting pass.
[[nodiscard]] int ForberedConstraintsXml(StartkostData& startkost, MagasinRestriksjonsdata& magasin,
                                         const ConstraintsDimensjoner& dim);

// The counting pass alone: sets the three switches and counts of the
// sections with a module. Returns 0 (also for a missing file), or
// kConstraintsLesefeil.
[[nodiscard]] int TellConstraintsXml(StartkostData& startkost, MagasinRestriksjonsdata& magasin);

// The filling pass alone, into tables already sized; attribute names are
// compared as written ("ModulNr", "ModulName"). Returns 0 (also for a
// missing file) or a reading status as LesConstraintsXml.
[[nodiscard]] int FyllConstraintsXml(StartkostData& startkost, MagasinRestriksjonsdata& magasin, bool master = true);

// The control copy (on the master, when start-up costs are on) and then the
// three checks, with `status` the reading's status on entry; returns the
// final status as LesConstraintsXml.
[[nodiscard]] int AvsluttConstraintsXml(StartkostData& startkost, MagasinRestriksjonsdata& magasin,
                                        const ConstraintsModuler& moduler, std::int32_t siste_uke, bool sekvensiell,
                                        bool master, int status);

// Writes constraints-control.xml without any condition: ModuleData holding
// the start-up cost, reservoir-minimum and ramping sections. The text is
// built first and written under a temporary name that is renamed over the
// file, so a failed write leaves no half file. A section whose write fails
// prints its " Error writing data: ..." line; a file that cannot be written
// prints " Error writing:" and the base name. Returns 0, the failed
// section's write status, or kIoErrWrite for the file.
[[nodiscard]] int SkrivConstraintsKontroll(const StartkostData& startkost, const MagasinRestriksjonsdata& magasin,
                                           std::int32_t siste_uke);

}  // namespace vardolin
