// The fit report "tils.ut": opened under a temporary name and put in place
// when it is closed, or a scratch file when the report is switched off.
#include <filesystem>
#include <string>
#include <system_error>

#include "inflow/statistics/statistics.hpp"
#include "util/files/files.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"

namespace vardolin {
namespace {

constexpr const char* kReportFile = "tils.ut";

// What AapneTilsigsrapport opened (process-wide; one fit at a time).
struct OpenReport {
  int unit = 0;
  bool named = false;
};
OpenReport g_report;

std::string temporary_name() { return std::string(kReportFile) + ".tmp"; }

}  // namespace

int AapneTilsigsrapport(bool report_switch, int& report_unit) {
  report_unit = 0;
  if (g_report.unit != 0) (void)LukkTilsigsrapport();
  const int unit = FREE_UNIT();
  if (!report_switch) {
    const int status = opeseq_rw(unit, "", "SCRATCH");
    if (status == 0) g_report = {unit, false};
    return status;
  }
  const int status = opeseq(unit, temporary_name(), "REPLACE", "WRITE");
  if (status != 0) return status;
  g_report = {unit, true};
  (void)write_line(unit, "  ");
  (void)write_line(unit, "");
  (void)write_line(unit, " A N A L Y S E   A V  T I L S I G ");
  (void)write_line(unit, "");
  (void)write_line(unit, "");
  report_unit = unit;
  return 0;
}

int LukkTilsigsrapport() {
  if (g_report.unit == 0) return 0;
  const OpenReport report = g_report;
  g_report = {};
  int status = CLOSE_UNIT(report.unit);
  if (!report.named) return status;
  std::error_code ec;
  if (status == 0) {
    // Put in place only while the temporary file is the one written here.
    if (place_finished_file(temporary_name(), kReportFile) != 0) status = kIoErrClose;
  }
  if (status != 0) remove_own_file(os_path(temporary_name()));
  return status;
}

}  // namespace vardolin
