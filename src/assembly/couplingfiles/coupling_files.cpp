// The link file, the sub-area file and the water-value week reader of the
// coupling with the multi-area model, and the water-value interpolation.
#include "assembly/couplingfiles/coupling_files.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"
#include "watervalues/vverd/vverd_file.hpp"

namespace vardolin {

namespace {

constexpr std::string_view kLinkFile = "vardolin_zqm.link";
// The trace code of an input file that cannot be used.
constexpr std::int32_t kVannverdiSporkode = 201;

void blank_lines(int n) {
  for (int k = 0; k < n; ++k) console_write_line("");
}

std::string with_int(std::string text, std::int64_t value, int width) {
  append_i(text, value, width);
  return text;
}

// The head of a broken link file: two blank lines and the file's name.
void link_format_error(std::string_view what, std::int32_t area) {
  blank_lines(2);
  console_write_line("Feil format p} filen: " + fixed_width(kLinkFile, 25));
  console_write_line(what);
  console_write_line(with_int("for delomraade nummer: ", area, 5));
}

}  // namespace

int LesKoblingsfil(std::int32_t N, std::int32_t /*antall_delomraader*/, std::span<const std::int32_t> Modulnummer,
                   std::span<std::int32_t> delomraade) {
  // N is raised to at least 0 before the conversion, as a negative value would turn into a huge
  // unsigned count.
  const std::size_t n = std::min({static_cast<std::size_t>(std::max<std::int32_t>(N, 0)), Modulnummer.size(),
                                  delomraade.size()});
  const int unit = FREE_UNIT();
  const int open_status = opeseq(unit, kLinkFile, "OLD", "READ");
  if (open_status != 0) {
    blank_lines(2);
    console_write_line("Feil ved }pning av filen: " + fixed_width(kLinkFile, 25));
    return open_status;
  }
  // Clearing waits until the file is open, so a failed open leaves the caller's list as it was.
  // The zeros are what the final check looks for.
  std::fill(delomraade.begin(), delomraade.begin() + static_cast<std::ptrdiff_t>(n), 0);

  ListReader reader(unit_lines(unit), std::string(kLinkFile));
  std::int32_t area = 0;
  for (;;) {
    std::int32_t m = 0;
    const int head = reader.read(area, m);
    // The end of the file is accepted only here, between groups. Inside a group the same status
    // falls into the module number's error branch.
    if (head == kIoEnd) break;
    if (head != 0) {
      (void)CLOSE_UNIT(unit);
      link_format_error("Feil ved lesing av delomr}denr. og antall moduler", area);
      return head;
    }
    if (area < 0) break;
    // A group head "2, 3" is followed by three module records, all placed in sub-area 2; a count
    // of 0 or less reads none.
    for (std::int32_t k = 1; k <= m; ++k) {
      std::int32_t number = 0;
      const int st = reader.read(number);
      if (st != 0) {
        (void)CLOSE_UNIT(unit);
        link_format_error("Feil ved lesing av modulnummer", area);
        return st;
      }
      for (std::size_t i = 0; i < n; ++i) {
        // The search stops at the first module with this number, and a later record with the same
        // number overwrites the sub-area set here.
        if (Modulnummer[i] == number) {
          delomraade[i] = area;
          break;
        }
      }
    }
  }
  (void)CLOSE_UNIT(unit);

  for (std::size_t i = 0; i < n; ++i) {
    // Since 0 means "not placed", a module listed under sub-area 0 is reported here as well.
    if (delomraade[i] == 0) {
      blank_lines(2);
      console_write_line("Feil format p} filen: " + fixed_width(kLinkFile, 25));
      console_write_line(with_int("Finner ikke kobling for modul: ", Modulnummer[i], 6));
      return 1;
    }
  }
  return 0;
}

int LesDataOmraade(std::int32_t tegnfaktor, std::int32_t bytes_per_enhet, std::int32_t& antall_delomraader,
                   std::vector<std::int32_t>& punkter) {
  std::string name = "DATA_OMRADE";
  BUILD_FILENAME(name, "", "BRUV");
  auto read_error = [&](int unit) {
    // A unit of 0 tells this helper that there is nothing to close, either because the file was
    // already closed or because the open failed.
    if (unit > 0) (void)CLOSE_UNIT(unit);
    blank_lines(2);
    console_write_line("Feil ved lesing fra filen: " + fixed_width(name, 60));
    return 2;
  };

  const int unit = FREE_UNIT();
  // The file is opened twice because its record length is stored in its own first record. This
  // first open uses just the two integers needed, 8 bytes with the units 1 and 4; the second uses
  // the length read from them.
  int length = 2 * tegnfaktor * bytes_per_enhet;
  if (opedir(unit, name, "OLD", "READ", length) != 0) {
    blank_lines(2);
    console_write_line("Feil ved }pning av filen: " + fixed_width(name, 60));
    return 1;
  }
  std::array<std::int32_t, 2> head{};
  if (RDIR_NUM(unit, std::span<std::int32_t>(head), 1, 8) != 0) return read_error(unit);
  (void)CLOSE_UNIT(unit);

  // Record 20 must hold one integer per sub-area.
  const std::int32_t L = head[0];
  const std::int32_t count = head[1];
  // The product is formed in 64 bits so that a large count cannot overflow. A record length of 40
  // bytes has room for at most 10 sub-areas.
  if (L <= 0 || count < 0 || static_cast<std::int64_t>(count) * 4 > L) return read_error(0);
  std::vector<std::int32_t> points(static_cast<std::size_t>(count), 0);
  int length20 = L;
  if (opedir(unit, name, "OLD", "READ", length20) != 0) return read_error(0);
  // With no sub-areas record 20 is not read, and the result is an empty list with status 0.
  if (count > 0 && RDIR_NUM(unit, std::span<std::int32_t>(points), 20, 4 * count) != 0) return read_error(unit);
  (void)CLOSE_UNIT(unit);
  // The outputs are assigned only after both reads succeeded; until then the points live in a
  // local list.
  antall_delomraader = count;
  punkter = std::move(points);
  return 0;
}

std::string vannverdi_nivaalinje(std::string_view fil, std::int32_t fil_nivaaer, std::string_view kilde,
                                 std::int32_t nivaaer) {
  const std::string filnavn(trimmed_both(fil));
  const std::string kildenavn(trimmed_both(kilde));
  const std::string modell = kildenavn.empty() ? "the run's price model" : "the price model " + kildenavn;
  std::string tekst = " The price levels do not match: " + modell + " has " + std::to_string(nivaaer) +
                      " price level(s), the water values " + filnavn + " have " + std::to_string(fil_nivaaer) + ": ";
  // skarvel's price points p give p + 2 levels (the cheapest and the dearest
  // series beside the p groups), one point one level.
  const std::int32_t punkter = fil_nivaaer == 1 ? 1 : fil_nivaaer - 2;
  // With 7 levels the advice names 5 price points. Levels 2 and 3 would give 0 and 1 points, and
  // one point yields a single level, so no price model can be suggested for them and only the
  // other remedy is printed.
  if (fil_nivaaer == 1 || fil_nivaaer >= 4) {
    tekst += "build the price model again with skarvel for " + std::to_string(punkter) + " price point(s) (" +
             std::to_string(fil_nivaaer) + (fil_nivaaer == 1 ? " level" : " levels") + "), or compute water values of " + std::to_string(nivaaer) +
             " levels.";
  } else {
    tekst += "compute water values of " + std::to_string(nivaaer) + " levels.";
  }
  return tekst;
}

int LesVannverdifil(std::int32_t rader, std::int32_t S, std::int32_t uke, std::int32_t delomraade,
                    std::int32_t antall_delomraader, std::int32_t& punkter, float faktor, PArray<float, 2>& arbeid,
                    std::string_view kilde) {
  int unit = FREE_UNIT();
  std::string name;
  int length = 16;
  const int open_status = AapneVannverdifil(unit, name, antall_delomraader, delomraade, 1, 1, "OLD", length);
  if (open_status != 0) {
    if (unit > 0) (void)CLOSE_UNIT(unit);
    console_write_line(" Feil ved }pning av vannverdifilen " + name);
    ERMSG(open_status);
    PAUSE_LINES(2);
    return 1;
  }

  Vannverditabell tabell;
  // The head is read for the single week wanted, before any values, so that counts can be compared
  // without touching the work table.
  const int head_status = LesVannverdihode(unit, antall_delomraader, delomraade, 1, 1, tabell, uke, uke, true);
  if (head_status != 0) {
    (void)CLOSE_UNIT(unit);
    console_write_line(" Feil ved lesing fra vannverdifilen " + name);
    ERMSG(head_status);
    PAUSE_LINES(2);
    return 1;
  }
  // The records hold the price states, or the snow states when those are
  // the file's state dimension; a file whose states lie in neither cannot be
  // read into the work table.
  const bool price_dimension = tabell.AntSnotilstander <= 1;
  const std::int32_t record_states = price_dimension ? tabell.AntPristilstander : tabell.AntSnotilstander;
  if (tabell.AntTilstander != S || record_states != S) {
    (void)CLOSE_UNIT(unit);
    console_write_line(" Feil p} vannverdifilen - beregn vannverdier!");
    // Names the count that actually differs: the total state count if that is wrong, otherwise the
    // count along the dimension being read.
    const std::int32_t fil_nivaaer = tabell.AntTilstander != S ? tabell.AntTilstander : record_states;
    console_write_line(vannverdi_nivaalinje(name, fil_nivaaer, kilde, S));
    trace_add_error(kVannverdiSporkode, std::string(trimmed_both(name)) + ": " + std::to_string(fil_nivaaer) +
                                            " price levels, " +
                                            (kilde.empty() ? std::string("the price model") : std::string(trimmed_both(kilde))) +
                                            " " + std::to_string(S));
    PAUSE_LINES(2);
    return kVannverdiNivaafeil;
  }
  // Assigned after the state check, so a level mismatch leaves the caller's value alone, while the
  // later failures return with the file's point count already set.
  punkter = tabell.AntPunkt;
  // The work table has room for `rader` points; more cannot be used.
  if (punkter > rader || arbeid.extent(1) < punkter || arbeid.extent(2) < S) {
    (void)CLOSE_UNIT(unit);
    console_write_line(with_int(" Feil p} vannverdifilen " + name + ": antall punkter", punkter, 6) +
                       with_int(" er over maksimum", std::min<std::int64_t>(rader, arbeid.extent(1)), 6));
    PAUSE_LINES(2);
    return 1;
  }
  // Only the wanted week gets storage.
  tabell.ForsteUke = uke;
  tabell.SisteUke = uke;
  const int value_status = LesVannverdier(unit, price_dimension, 1, tabell, uke, uke);
  (void)CLOSE_UNIT(unit);
  if (value_status != 0) {
    console_write_line(" Feil ved lesing av vannverdier");
    ERMSG(value_status);
    PAUSE_LINES(2);
    return 1;
  }
  // The work table may start at any index, so positions are offset by its own lower bounds: in a
  // table starting at 0, point 1 goes to row 0.
  const std::int32_t r0 = arbeid.lower(1);
  const std::int32_t c0 = arbeid.lower(2);
  for (std::int32_t s = 1; s <= S; ++s) {
    for (std::int32_t p = 1; p <= punkter; ++p) {
      // The state index sits in the second position for price states and in the third for snow
      // states; the other of the two is held at 1. Copying starts only after the values were read
      // without error.
      const float v = price_dimension ? tabell.Verdier(p, s, 1, uke) : tabell.Verdier(p, 1, s, uke);
      arbeid(r0 + p - 1, c0 + s - 1) = v * faktor;
    }
  }
  return 0;
}

float InterpolerVannverdi(float x, std::span<const float> tabell, float a, float emax, float emin, std::int32_t d,
                          std::int32_t e, std::int32_t n) {
  n = std::min<std::int32_t>(n, static_cast<std::int32_t>(tabell.size()));
  auto t = [&](std::int32_t i) { return tabell[static_cast<std::size_t>(i - 1)]; };
  // The scale moves linearly from 1 at e = 0 to a at e = d: with a = 1.5, e = 1 and d = 2 it is
  // 1.25. The formula needs a nonzero d.
  const float xs = ((a - 1.0F) * static_cast<float>(e) / static_cast<float>(d) + 1.0F) * x;
  std::int32_t i = n - 1;
  while (i >= 2 && !(t(i) <= xs)) --i;
  // Passing this point means n is at least 3, so the division by n - 1 below is defined.
  if (i < 2) return 0.0F;
  const std::int32_t j = i + 1;
  float f = 0.0F;
  // For the column 10, 20, 30, 40 and xs = 25 the search gives i = 2 and j = 3, so f = (1 + 5 /
  // 10) / 3 = 0.5, halfway between emin and emax. A value above the last entry keeps f at 0 and
  // returns emin, and so does a nearly flat step, which avoids dividing by almost nothing.
  if (!(t(j) < xs) && t(j) - t(j - 1) > 1e-5F)
    f = (static_cast<float>(n - j) + (t(j) - xs) / (t(j) - t(j - 1))) / static_cast<float>(n - 1);
  return emin + f * (emax - emin);
}

void SettModulverdi(std::int32_t antall, std::span<const std::int32_t> liste, std::int32_t nokkel, float verdi,
                    std::span<float> verdier) {
  const std::size_t n = std::min({static_cast<std::size_t>(std::max<std::int32_t>(antall, 0)), liste.size(),
                                  verdier.size()});
  for (std::size_t i = 0; i < n; ++i) {
    // Only the first match is set; further positions with the same key keep their values.
    if (liste[i] == nokkel) {
      verdier[i] = verdi;
      return;
    }
  }
}

}  // namespace vardolin
