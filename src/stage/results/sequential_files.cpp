// The sequential result files: open, header, weekly records, close.
#include "stage/results/sequential_files.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "util/files/files.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"

namespace vardolin {

namespace {

// What AapneSekvFiler opened (process-wide; the forward pass opens the files
// on the master process only).
struct ApneSekvFiler {
  int unit1 = 0;
  int unit2 = 0;
  std::string navn1;  // final names
  std::string navn2;
};
ApneSekvFiler g_sekv;

std::string temp_name(const std::string& name) { return name + ".tmp"; }

std::string in_folder(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return (std::filesystem::path(std::string(folder)) / std::string(name)).string();
}

// Removes the temporary file while it is the one the run made.
void remove_quietly(const std::string& name) { remove_own_file(os_path(name)); }

// Closes a unit and puts its temporary file in place, only while it is the
// file written (or removes it when the close failed). Returns 0 or the
// failing status.
int close_and_rename(int unit, const std::string& name) {
  int status = CLOSE_UNIT(unit);
  if (status == 0 && place_finished_file(temp_name(name), name) != 0) status = kIoErrClose;
  if (status != 0) remove_quietly(temp_name(name));
  return status;
}

// Appends n fields (felt(line, i) for i = 1..n) to `line`, which holds the
// leading field, and writes them 100 to a line; further lines start with
// their fields. Returns 0 or the first failing write's status.
template <class Felt>
int write_wrapped(int unit, std::string& line, std::int32_t n, Felt felt) {
  int status = 0;
  for (std::int32_t i = 1; i <= n && status == 0; ++i) {
    felt(line, i);
    if (i % kSekvPerLinje == 0 && i < n) {
      status = write_line(unit, line);
      line.clear();
    }
  }
  if (status == 0) status = write_line(unit, line);
  return status;
}

}  // namespace

int AapneSekvFiler(int& unit1, int& unit2, std::string_view folder) {
  unit1 = 0;
  unit2 = 0;
  if (g_sekv.unit1 != 0) {
    (void)CLOSE_UNIT(g_sekv.unit1);
    (void)CLOSE_UNIT(g_sekv.unit2);
    remove_quietly(temp_name(g_sekv.navn1));
    remove_quietly(temp_name(g_sekv.navn2));
    g_sekv = {};
  }
  const std::string navn1 = in_folder(folder, kDelvolFil);
  const std::string navn2 = in_folder(folder, kPimagFil);
  const int u1 = FREE_UNIT();
  int status = opeseq(u1, temp_name(navn1), "REPLACE", "WRITE");
  if (status != 0) {
    (void)CLOSE_UNIT(u1);
    return status;
  }
  const int u2 = FREE_UNIT();
  status = opeseq(u2, temp_name(navn2), "REPLACE", "WRITE");
  if (status != 0) {
    (void)CLOSE_UNIT(u2);
    (void)CLOSE_UNIT(u1);
    remove_quietly(temp_name(navn1));
    return status;
  }
  g_sekv = {u1, u2, navn1, navn2};
  unit1 = u1;
  unit2 = u2;
  return 0;
}

int LukkSekvFiler() {
  if (g_sekv.unit1 == 0) return kSekvIkkeApen;
  const ApneSekvFiler apne = g_sekv;
  g_sekv = {};
  const int s1 = close_and_rename(apne.unit1, apne.navn1);
  const int s2 = close_and_rename(apne.unit2, apne.navn2);
  return s1 != 0 ? s1 : s2;
}

int SkrivSekvHode(int unit, std::span<const std::int32_t> Tilstandsrekkefolge) {
  std::string line(22, ' ');
  const auto n = static_cast<std::int32_t>(Tilstandsrekkefolge.size());
  return write_wrapped(unit, line, n, [&](std::string& out, std::int32_t i) {
    append_i(out, Tilstandsrekkefolge[static_cast<std::size_t>(i - 1)], 6);
    append_x(out, 3);
  });
}

int SkrivDetsimTillegg(std::int32_t uke, std::int32_t scenario, std::int32_t n, const Sekvensiellvisning& oppsett,
                       int unit1, int unit2, std::span<const real4> delvol, std::span<const real4> pimag,
                       std::int32_t rader) {
  const std::int32_t a = oppsett.antall;
  if (!oppsett.sekvensiell || a < 0) return 0;
  n = std::max(n, 0);
  const auto need = [&](std::int32_t columns) {
    return columns == 0 ? std::size_t{0}
                        : static_cast<std::size_t>(columns - 1) * static_cast<std::size_t>(rader) +
                              static_cast<std::size_t>(n);
  };
  if (rader < n || oppsett.timer.size() < static_cast<std::size_t>(a) || delvol.size() < need(a + 1) ||
      pimag.size() < need(a)) {
    return kSekvForKort;
  }

  std::string line;
  const auto record = [&](int unit, std::int32_t i, std::int32_t hours, std::span<const real4> values) {
    line.assign(2, ' ');
    for (const std::int32_t v : {uke, scenario, i, hours}) {
      append_i(line, v, 4);
      append_x(line, 1);
    }
    return write_wrapped(unit, line, n, [&](std::string& out, std::int32_t m) {
      append_f(out, static_cast<double>(values[static_cast<std::size_t>(m - 1)]), 9, 2);
    });
  };
  const auto column = [&](std::span<const real4> array, std::int32_t c) {
    return array.subspan(static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(rader),
                         static_cast<std::size_t>(n));
  };

  std::int32_t hours = 0;
  for (std::int32_t i = 0; i <= a; ++i) {
    if (i > 0) hours += oppsett.timer[static_cast<std::size_t>(i - 1)];
    if (const int status = record(unit1, i, hours, column(delvol, i + 1)); status != 0) return status;
  }
  hours = 0;
  for (std::int32_t i = 1; i <= a; ++i) {
    hours += oppsett.timer[static_cast<std::size_t>(i - 1)];
    if (const int status = record(unit2, i, hours, column(pimag, i)); status != 0) return status;
  }
  return 0;
}

}  // namespace vardolin
