// Start and return hand-over files of a front end.
#include "config/handover/handover.hpp"

#include <array>
#include <filesystem>
#include <system_error>

#include "util/files/files.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

// TRAN as read at the start call (blank until then).
std::string g_tran;

void say(std::string_view line) { (void)write_line(6, line); }

bool individual(std::string_view tran) { return trimmed(tran) == "INDIVIDUAL"; }

// Texts of the failing line, lines 1 to 8.
constexpr std::array<std::string_view, 8> kLineTexts = {
    "F|rste linje med generell informasjon.",
    "Andre linje med startuke for simulering.",
    "Tredje linje med sluttuke for simulering.",
    "Fjerde linje med sluttuke for sessongmodellen.",
    "Femte linje med sluttuke for TAVO.",
    "Sjette linje med flagg for tilsigsprognose.",
    "Sjuende linje med straff for brudd p} minstevannf|ring.",
    "]ttende linje med straff for brudd p} forbitapping.",
};

// The message of a start-file line that cannot be read, with the format help.
void bad_line_message(int line, const std::string& file_name, const std::string& reader_message) {
  say("");
  say(" KJ\\RE  FEIL, Feil ved lesing av oppstartfil i Tindrel.");
  say(" " + std::string(line <= 2 ? 54 : 44, '-'));
  say(" Filnavn  :" + fixed_width(file_name, 60));
  say(" " + std::string(kLineTexts[static_cast<std::size_t>(line - 1)]));
  if (!reader_message.empty()) say(" (" + reader_message + ")");
  say("");
  say(" Fila skal ha f|lgende format:");
  say("");
  say(" 1,YYYY,MM,DD,tt,mm,ss,'', Start tindrel'");
  say(" <YYY>,Startuke for simulering");
  say(" <ZZZ>,Sluttuke for simulering");
  say(" <XXX>,Sluttuke for sessongmodellen");
  say(" <XYX>,Sluttuke for TAVO");
  say(" <I>,Flagg tilsigsprognose");
  say(" <FFF.FFF>,Straff for brudd p} minstevannf|ring");
  say(" <FFF.FFF>,Straff for brudd p} forbitapping");
  say("");
  say(" Programmet kj|rer videre med defaultverdier");
  say("");
  say("");
}

std::int32_t read_start_file(std::int32_t& first_week, std::int32_t& last_week_simulation,
                             std::int32_t& last_week_seasonal, std::int32_t& last_week_short_term,
                             std::int32_t& forecast_flag, float& min_flow_penalty,
                             float& bypass_penalty) {
  g_tran = GET_ENV("TRAN");
  const std::string file_name(individual(g_tran) ? kTranStartName : kTranSharedName);
  const int unit = FREE_UNIT();
  if (opeseq(unit, file_name, "OLD", "READ") != 0) return kTranNoFile;

  ListReader reader(unit_lines(unit), file_name);
  const auto fail = [&](int line) {
    bad_line_message(line, file_name, reader.message());
    (void)CLOSE_UNIT(unit);
    return kTranBadLine;
  };

  // Line 1: code, year, month, day, hour, minute, second, marker text.
  std::int32_t code = 0;
  DateTimeRecord stamp{};
  std::string marker;
  if (reader.read(code, stamp[6], stamp[5], stamp[4], stamp[3], stamp[2], stamp[1], marker) != 0) {
    return fail(1);
  }
  if (marker.size() > 20) marker.resize(20);
  if (marker.find("Start tindrel") == std::string::npos) {
    (void)CLOSE_UNIT(unit);
    return kTranNoMarker;
  }

  // Lines 2 to 8, one value each.
  if (reader.read(first_week) != 0) return fail(2);
  if (reader.read(last_week_simulation) != 0) return fail(3);
  if (reader.read(last_week_seasonal) != 0) return fail(4);
  if (reader.read(last_week_short_term) != 0) return fail(5);
  if (reader.read(forecast_flag) != 0) return fail(6);
  if (reader.read(min_flow_penalty) != 0) return fail(7);
  if (reader.read(bypass_penalty) != 0) return fail(8);
  (void)CLOSE_UNIT(unit);
  return kTranOk;
}

void open_failure_message(const std::string& file_name) {
  say("");
  say("");
  say(" Feil ved }pning av returfil i programmet Tindrel");
  say(" Filnavn " + fixed_width(file_name, 60));
  say(" Programmet avsluttes.");
  say("");
  say("");
}

// Writes the return file; false (after the message) when it cannot be written.
bool write_return_file(std::int32_t outcome) {
  const std::string file_name(individual(g_tran) ? kTranReturnName : kTranSharedName);
  const std::string temp_name = file_name + ".tmp";
  const int unit = FREE_UNIT();
  if (opeseq_rw(unit, temp_name, "REPLACE") != 0) {
    open_failure_message(file_name);
    return false;
  }
  DateTimeRecord now{};
  TODAY(now);
  int st = write_line(unit, tran_return_line1(now));
  if (st == 0) st = write_line(unit, tran_return_line2(outcome));
  if (CLOSE_UNIT(unit) != 0 && st == 0) st = kIoErrClose;
  std::error_code ec;
  // Put in place only while the temporary file is the one written here.
  if (st == 0 && place_finished_file(temp_name, file_name) != 0) ec = std::make_error_code(std::errc::io_error);
  if (st != 0 || ec) {
    // Leave no half-written file behind; the old file stays as it was.
    remove_own_file(os_path(temp_name));
    open_failure_message(file_name);
    return false;
  }
  return true;
}

}  // namespace

std::string tran_return_line1(const DateTimeRecord& date_time) {
  std::string line;
  append_i(line, 1, 2);
  line += ',';
  append_i(line, date_time[6], 4);
  for (int k = 5; k >= 1; --k) {
    line += ',';
    append_i(line, date_time[static_cast<std::size_t>(k)], 2);
  }
  line += ",'Ret Tindrel'";
  return line;
}

std::string tran_return_line2(std::int32_t status) {
  std::string line;
  append_i(line, status, 4);
  line += ",'0=Ok, 1=Programmet feiler'";
  return line;
}

void TranFiler(bool mode, std::int32_t& first_week, std::int32_t& last_week_simulation,
               std::int32_t& last_week_seasonal, std::int32_t& last_week_short_term,
               std::int32_t& forecast_flag, float& min_flow_penalty, float& bypass_penalty,
               std::int32_t& status) {
  if (!mode) {
    if (!write_return_file(status)) status = 1;
    return;
  }
  // A broken file must not leave part of its values in use: read into
  // copies and hand them over only when all eight lines were read.
  std::int32_t w1 = first_week, w2 = last_week_simulation, w3 = last_week_seasonal,
               w4 = last_week_short_term, flag = forecast_flag;
  float p1 = min_flow_penalty, p2 = bypass_penalty;
  status = read_start_file(w1, w2, w3, w4, flag, p1, p2);
  if (status != kTranOk) return;
  first_week = w1;
  last_week_simulation = w2;
  last_week_seasonal = w3;
  last_week_short_term = w4;
  forecast_flag = flag;
  min_flow_penalty = p1;
  bypass_penalty = p2;
}

void tran_start(TranVerdierRecord& v) {
  v.les = true;
  v.status = 0;
  TranFiler(true, v.forste_uke, v.siste_uke_simulering, v.siste_uke_sesong, v.siste_uke_tavo,
            v.tilsigsprognose, v.straff_minstevann, v.straff_forbitapping, v.status);
  if (v.status == 0) {
    v.startfil_brukt = true;
    v.siste_uke_simulering = v.siste_uke_sesong;
  } else {
    v.startfil_brukt = false;
    v.status = 0;
    v.siste_uke_tavo = 0;
    v.tilsigsprognose = 0;
  }
}

std::int32_t tran_finish(TranVerdierRecord& v, std::int32_t outcome) {
  if (!v.startfil_brukt) return 0;
  v.les = false;
  v.status = outcome;
  if (!write_return_file(outcome)) {
    v.status = 1;
    return 1;
  }
  return 0;
}

void reset_handover() { g_tran.clear(); }

}  // namespace vardolin
