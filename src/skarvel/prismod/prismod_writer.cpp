// Writer of the price-model file PRISMOD (see prismod_writer.hpp): fixed
// and free-format lines, every value checked against its field before the
// file is touched, written under a temporary name and renamed.
#include "skarvel/prismod/prismod_writer.hpp"

#include "config/message/message.hpp"
#include "skarvel/store/written_files.hpp"
#include "util/clock/today.hpp"
#include "util/files/files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace vardolin {

namespace {

constexpr int kPerLine = 30;

// Fortran-style Iw: right-aligned, or w asterisks when it does not fit.
std::string fmt_int(std::int64_t v, int w) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Fw.5 of a finite value; empty when the value does not fit the field with
// at least one leading blank. The fields follow each other without a
// separator, so a value filling its whole field would run into the one
// before it and the model's reader could not take the line apart.
std::string fmt_fixed(double v, int w) {
  if (!std::isfinite(v)) return {};
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%*.5f", w, v);
  if (n < 0 || n > w || buf[0] != ' ') return {};
  std::string s(buf, static_cast<std::size_t>(n));
  if (s == std::string(static_cast<std::size_t>(w - 8), ' ') + "-0.00000") s.replace(s.size() - 8, 1, " ");
  return s;
}

// The creation stamp: the clock's local time, or the fixed test date
// "20200101 000000.000" in test mode, so that test runs and generated data
// sets write the same bytes every time.
std::string stamp_now() {
  if (test_mode_level() >= 1) {
    std::string fixed = "20200101 000000.000";
    fixed.resize(24, ' ');
    return fixed;
  }
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d %02d%02d%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  std::string s(buf);
  s.resize(24, ' ');
  return s;
}

void open_failure(std::string_view file_name) {
  std::string name(file_name);
  name.resize(std::max<std::size_t>(name.size(), 60), ' ');
  console_write_line("");
  console_write_line("");
  console_write_line(" Feil ved }pning av fil som skriver alle modelldata for");
  console_write_line(" bruk i SDDP-modellen.");
  console_write_line(" Filnavn i grimvelt:" + name);
  console_write_line("");
  console_write_line(" Beregningene avbrytes.");
  console_write_line("");
  console_write_line("");
  Meldingspost r;
  r.code = 4011;
  r.texts[0] = std::string(file_name.substr(0, std::min<std::size_t>(40, file_name.size())));
  SkrivMelding(r);
}

// The first value of the price model that its file cannot hold (not finite
// or too wide for its field): the week, the point of the week's line
// (1-based in the written order) and, for a transition, the point it leads to.
struct BadValue {
  bool found = false;
  std::int32_t week = 0;
  std::int32_t point = 0;
  std::int32_t to_point = 0;  // 0 for a point value
  double value = 0.0;
};

void value_failure(std::string_view file_name, const BadValue& b) {
  char value[32] = "nan";  // of either sign
  if (!std::isnan(b.value)) std::snprintf(value, sizeof value, "%g", b.value);
  std::string where = "uke " + std::to_string(b.week) + ", prispunkt " + std::to_string(b.point);
  std::string where_en = "week " + std::to_string(b.week) + ", point " + std::to_string(b.point);
  if (b.to_point > 0) {
    where = "uke " + std::to_string(b.week) + ", overgang fra prispunkt " + std::to_string(b.point) + " til " +
            std::to_string(b.to_point);
    where_en += " to point " + std::to_string(b.to_point);
  }
  console_write_line("");
  console_write_line("");
  console_write_line(" Ugyldig verdi i prismodellen for SDDP-modellen (" + where + "): " + value);
  console_write_line(" Verdien er ikke endelig eller passer ikke i feltet; " + std::string(trimmed(file_name)) +
                     " skrives ikke.");
  console_write_line("");
  console_write_line(" Beregningene avbrytes.");
  console_write_line("");
  console_write_line("");
  Meldingspost r;
  r.code = 4100;
  r.long_texts[0] = "Price model value not finite or out of range: " + where_en + ": " + value;
  SkrivMelding(r);
}

bool bounds_ok(const PArray<double, 2>& values, const PArray<double, 3>& m, std::int32_t n, std::int32_t js,
               std::int32_t jl) {
  if (!values.has_storage() || !m.has_storage()) return false;
  if (values.lower(1) > 0 || values.upper(1) < n + 1 || values.lower(2) > js || values.upper(2) < jl + 1) return false;
  for (int d = 1; d <= 2; ++d)
    if (m.lower(d) > 0 || m.upper(d) < n + 1) return false;
  return m.lower(3) <= js && m.upper(3) >= jl;
}

}  // namespace

std::string PrismodFilnavn(std::string_view series_file) {
  std::string path(trimmed(series_file));
  std::string directory;
  std::string extension;
  SPLIT_FILENAME(path, directory, extension);
  BUILD_FILENAME(path, trimmed(directory), "PRISMOD");
  return std::string(trimmed(path));
}

int SkrivPrismod(std::int32_t NPPKT, std::int32_t MINGRP, const PArray<double, 3>& matrices, std::string_view file_name,
                 const PArray<double, 2>& values, std::int32_t NPENM, std::int32_t scenarios, std::int32_t STARTAAR,
                 std::int32_t JSTART, std::int32_t JSLUTT, std::span<const std::int32_t> hours,
                 std::string_view series_name) {
  const std::string target(trimmed_both(file_name));
  const std::int32_t P = NPPKT == 1 ? 1 : NPPKT + 2;
  const std::int32_t first_slot = NPPKT == 1 ? 1 : 0;
  const std::int32_t last_slot = NPPKT == 1 ? 1 : NPPKT + 1;
  // Field and shape checks: a value the model could not read back is a
  // failure of the build, not a file with asterisks.
  bool ok = NPPKT >= 1 && P <= 999 && MINGRP >= -99 && MINGRP <= 999 && NPENM >= 0 &&
            hours.size() >= static_cast<std::size_t>(NPENM) && JSTART >= -999 && JSLUTT + 1 <= 9999 &&
            JSLUTT >= JSTART - 1 && bounds_ok(values, matrices, NPPKT, JSTART, JSLUTT) && !target.empty();
  std::vector<std::string> text;
  BadValue bad;
  const auto refuse_value = [&](std::int32_t w, std::int32_t i, std::int32_t k, double v) {
    ok = false;
    if (bad.found) return;
    bad = BadValue{true, w, i - first_slot + 1, k < 0 ? 0 : k - first_slot + 1, v};
  };
  if (ok) {
    std::string name(trimmed(series_name));
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= 32) name.pop_back();
    std::size_t lead = 0;
    while (lead < name.size() && static_cast<unsigned char>(name[lead]) <= 32) ++lead;
    if (lead == name.size()) name = "Prisrekkefil mangler";
    text.push_back(fmt_int(P, 3) + "," + fmt_int(MINGRP, 3) + ",'" + name + "'");
    text.push_back("  '" + stamp_now() + "'");
    text.push_back(" " + std::to_string(JSLUTT - JSTART + 1) + " " + std::to_string(NPENM) + " " +
                   std::to_string(scenarios) + " " + std::to_string(STARTAAR) + " " + std::to_string(JSTART) + " " +
                   std::to_string(JSLUTT));
    std::string h;
    for (std::int32_t i = 0; i < NPENM; ++i) h += " " + std::to_string(hours[static_cast<std::size_t>(i)]);
    text.push_back(h);
    text.push_back("");
    auto point_lines = [&](std::int32_t w) {
      std::string line = "  " + fmt_int(w, 4);
      int count = 0;
      for (std::int32_t i = first_slot; i <= last_slot && ok; ++i) {
        if (count == kPerLine) {
          text.push_back(line);
          line.clear();
          count = 0;
        }
        const std::string f = fmt_fixed(values(i, w), 11);
        if (f.empty()) refuse_value(w, i, -1, values(i, w));
        line += f;
        ++count;
      }
      text.push_back(line);
    };
    for (std::int32_t w = JSTART; w <= JSLUTT && ok; ++w) {
      point_lines(w);
      text.push_back("");
      text.push_back("FROM " + fmt_int(w, 4) + " TO " + fmt_int(w + 1, 4));
      for (std::int32_t i = first_slot; i <= last_slot && ok; ++i) {
        std::string line;
        int count = 0;
        for (std::int32_t k = first_slot; k <= last_slot; ++k) {
          if (count == kPerLine) {
            text.push_back(line);
            line.clear();
            count = 0;
          }
          const std::string f = fmt_fixed(matrices(i, k, w), 9);
          if (f.empty()) {
            refuse_value(w, i, k, matrices(i, k, w));
            break;
          }
          line += f;
          ++count;
        }
        text.push_back(line);
      }
      text.push_back("");
    }
    if (ok) point_lines(JSLUTT + 1);
  }
  if (!ok) {
    if (bad.found) value_failure(file_name, bad);
    else open_failure(file_name);
    return 1;
  }
  // Written beside the target and renamed, so a failed write leaves no
  // half-written price model behind.
  namespace fs = std::filesystem;
  const fs::path final_path(os_path(target));
  fs::path tmp = final_path;
  tmp += ".tmp" + std::to_string(static_cast<long>(::getpid()));
  std::string bytes;
  for (const std::string& line : text) {
    bytes += line;
    bytes += '\n';
  }
  // Made afresh under the temporary name (never through a link planted
  // there) and put in place only while it is the file written.
  const bool written = write_fresh_file(tmp.string(), bytes) && put_made_file_in_place(tmp.string(), final_path.string());
  if (!written) {
    remove_own_file(tmp.string());
    open_failure(file_name);
    return 1;
  }
  skarvel_note_written(target);
  return 0;
}

}  // namespace vardolin
