// The SDDP control parameters: the records SDDPParametre and
// SDDPTilleggsparametre, their standard values, the reader of the optional
// parameter file "vardolin.CPAR" (LesStyredata) and the writer of the
// standard file "Std_vardolin.CPAR".
//
// "vardolin.CPAR": one parameter a line, a key of up to 17 characters (any
// case) and a number, separated by a comma or blanks; text after the number
// is ignored; "TOLINN" carries eight numbers. The file is all or nothing: a
// missing file, a line that cannot be read or a value out of its range gives
// standard values everywhere, and the master then writes
// "Std_vardolin.CPAR" (27 lines that the reader takes back unchanged).
//
// Process-wide state: SDDPParametre and SDDPTilleggsparametre, filled by
// LesStyredata once per run on every process; afterwards read only, except
// MAGBAL2 (load-period set-up) and PQVALG2 (the run driver may clear it).
// reset_sddp_parameters() restores the standard values for tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vardolin {

// SDDP control parameters (logicals: -1 true, 0 false).
struct SDDPParametreRecord {
  std::int32_t ANTBRU1 = 1;         // parameter of the relaxation process
  std::int32_t SLETTE_FREKV = 30;   // deletion frequency of the relaxation process
  double SLETTE_TOL = 0.2;          // deletion tolerance of the relaxation process
  std::int32_t STAITER = 50;        // largest number of SDDP iterations
  std::int32_t MINITER = 5;         // smallest number of SDDP iterations
  std::int32_t STAITER1 = 50;       // largest number, first run of a head-correction pair
  std::int32_t MINITER1 = 5;        // smallest number, first run of that pair
  std::int32_t TOMMAX = 100;        // iterations of the relaxation process
  std::int32_t HALDKUT = 500;       // largest number of cuts stored
  float STOR = 1.0e20f;             // the value that stands for unbounded
  float ALFASTOR = 1.0e35f;         // upper bound of the future-cost variable
  float CTANK = 0.0f;               // cost of rationing water (from the maximum cost)
  float CFLOM_STYR = 0.002f;        // cost of flood spill
  float CFORB_STYR = 0.001f;        // cost of bypass
  float FKONV = 3.0f;               // convergence criterion, per cent
  std::array<float, 8> TOLINN{};    // LP tolerances (used when the first is not 0)
  std::int32_t PQVALG = -1;         // stage problems use the PQ curves as read
  std::int32_t PQVALG2 = 0;         // ... and so does the final simulation
  std::int32_t MAGBAL = -1;         // reservoir balance between load periods
  std::int32_t MAGBAL2 = 0;         // work flag of the load-period set-up
  std::int32_t FRAMSOMSLUTTSIM = -1;   // forward simulation like the final one
  std::int32_t PRISSCENSTRATEGI = 0;   // volumes for all price scenarios
  std::int32_t NODEPRISPROFIL = 0;     // price profiles on the price points
  std::int32_t SUPRESS_SEQ_RES = -1;   // the newer result writing is suppressed
};

// Further SDDP parameters.
struct SDDPTilleggsparametreRecord {
  std::int32_t RESSTOY = 0;             // 1: residual model of the inflow noise
  std::int32_t JUKE_AGGR_PRAVSN = 9999;  // first week with aggregated load periods
};

extern SDDPParametreRecord SDDPParametre;
extern SDDPTilleggsparametreRecord SDDPTilleggsparametre;

inline constexpr float kStandardSTR_MAGBR = 5.0f;
inline constexpr std::int32_t kStandardJSEKV_STARTUKE = 1;
inline constexpr std::int32_t kStandardJSEKV_SLUTTUKE = 9999;

// Standard CTANK for the maximum cost X: X / 100 truncated toward zero,
// times 100, plus 100 (1234.5 and 1200 both give 1300).
float standard_ctank(float max_cost);

// Stores the standard value of every parameter, CTANK from the maximum cost
// X (standard_ctank), into the caller's records (TOLINN eight zeros, MAGBAL2
// and PQVALG2 false) and the three values the caller keeps (STR_MAGBR 5.0,
// JSEKV_STARTUKE 1, JSEKV_SLUTTUKE 9999). Touches no process-wide state.
// Always returns true: any X gives a valid set (CTANK saturates for an X
// beyond the integer range; a NaN X gives CTANK 100).
bool StandardStyredata(float max_cost, SDDPParametreRecord& parameters, SDDPTilleggsparametreRecord& further,
                       float& STR_MAGBR, std::int32_t& JSEKV_STARTUKE, std::int32_t& JSEKV_SLUTTUKE);

// Reads "vardolin.CPAR" of the working directory into SDDPParametre,
// SDDPTilleggsparametre and the three out-values. Every process calls it; on
// the master (master = true) messages are shown, the console pauses after
// limit messages and warnings, and "Std_vardolin.CPAR" is written when the
// file is missing or rejected. Never fails: the records always end complete
// and valid (standard values throughout after any rejection).
void LesStyredata(float max_cost, float& STR_MAGBR, std::int32_t& JSEKV_STARTUKE,
                  std::int32_t& JSEKV_SLUTTUKE, bool master);

// The 27 lines of the "Std_vardolin.CPAR" layout for the current records
// and the three values.
std::vector<std::string> sddp_parameter_lines(float STR_MAGBR, std::int32_t JSEKV_STARTUKE,
                                              std::int32_t JSEKV_SLUTTUKE);

// Writes the lines of sddp_parameter_lines to the open unit and closes it; a
// failed write shows the write-error message and stops writing.
void SkrivStyredata(int unit, float STR_MAGBR, std::int32_t JSEKV_STARTUKE,
                    std::int32_t JSEKV_SLUTTUKE);

// Tests: both records back to their standard values (CTANK 0).
void reset_sddp_parameters();

}  // namespace vardolin
