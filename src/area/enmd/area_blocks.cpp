// Readers of blocks 1, 3, 4, 5/6/7/18 and 16 of the area data file.
#include "area/enmd/area_blocks.hpp"

#include "area/profiles/power_profiles.hpp"
#include "area/records/area_containers.hpp"
#include "area/weektable/week_table.hpp"
#include "area/profiles/profile_archive.hpp"
#include "price/periods/load_period_files.hpp"
#include "util/calendar/calendar.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <vector>

namespace vardolin {

namespace {

constexpr std::int32_t kMaxPartialLoads = 40;
// The last year a data period may reach (years are written with four digits).
constexpr std::int32_t kSisteAar = 9999;

// Text cut or padded to `width`, left-adjusted.
std::string left_adjusted(std::string_view text, std::size_t width) {
  // The cut comes before the shift, so leading blanks use up part of the width: at width 20, a
  // text of two blanks and 20 letters loses its last two letters.
  std::string t = fixed_width(text, width);
  LEFT_ADJUST(std::span<char>(t.data(), t.size()));
  return t;
}

// A list-directed reader over the open unit, naming the area file.
ListReader unit_reader(int unit, std::string_view file_name) {
  return ListReader(unit_lines(unit), std::string(trimmed(file_name)));
}

// Label padded to 38 characters followed by the number in four places.
std::string label_number(std::string_view label, std::int32_t value) {
  return fixed_width(label, 38) + format_i(value, 4);
}

// True when the data set holds area `iverk`; a block reader given another
// area refuses the block.
bool area_exists(const Omraadedata& data, std::int32_t iverk) {
  // Area numbers are 1-based: a set of three areas accepts 1, 2 and 3 and refuses 0 and 4.
  return iverk >= 1 && static_cast<std::size_t>(iverk) <= data.Omraader.size();
}

// The data set's load-period definition, created empty when absent.
const Prisavsnitt& definition_of(Omraadedata& data) {
  // The reference points into the data set, so it is good only until data.Definisjon is replaced.
  // Creating the definition here lets the format 9 readers use it without a null test.
  if (!data.Definisjon) data.Definisjon = std::make_unique<Prisavsnitt>();
  return *data.Definisjon;
}

// A count read from the area file that sizes a list must fit the file: the
// list's entries are written out in it, so a count above the file's bytes
// is damage, refused before anything is allocated (a message block naming
// the group, the count and the file; true returned).
bool count_beyond_file(std::int64_t count, std::string_view group, std::string_view file) {
  // The error_code form keeps a failed size query from throwing. When the size cannot be found the
  // count is let through, as is a count of zero or less, so callers clamp negative counts
  // themselves before sizing a list.
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(os_path(trimmed(file)), ec);
  // The sign must be tested before the cast, because a negative count would turn into a huge
  // unsigned number and be reported as damage.
  if (ec || count <= 0 || static_cast<std::uintmax_t>(count) <= bytes) return false;
  profile_message({" Feil ved lesing av ENMD-fil", std::string(group),
                   "The count " + std::to_string(count) + " exceeds the file's " + std::to_string(bytes) + " bytes",
                   "Filnavn : " + fixed_width(file, 60), "Lesingen avsluttes."});
  return true;
}

}  // namespace

// Only writes the message; the caller still has to return its own status. The step name is used
// only when with_step is set, and then stands between the group and the file name.
void enmd_read_error(std::string_view group, std::string_view file_name, std::string_view step_name,
                     bool with_step) {
  const std::string file_line = "Filnavn : " + fixed_width(file_name, 60);
  if (with_step) {
    const std::string step_line = "Trinn :" + fixed_width(step_name, 20);
    profile_message({" Feil ved lesing av ENMD-fil", group, step_line, file_line, "Lesingen avsluttes."});
  } else {
    profile_message({" Feil ved lesing av ENMD-fil", group, file_line, "Lesingen avsluttes."});
  }
}

// The range is checked against the list of names, not the list of areas, so an area without a name
// gives 60 blanks. The readers can therefore build their messages without checking for a missing
// name.
std::string enmd_file_name(const Omraadedata& data, std::int32_t iverk) {
  if (iverk < 1 || static_cast<std::size_t>(iverk) > data.Omraadenavn.size()) return std::string(60, ' ');
  return data.Omraadenavn[static_cast<std::size_t>(iverk - 1)];
}

// ------------------------------------------------------------------ block 1

int LesGenerellBlokk(int unit, std::int32_t iverk, Omraadedata& data) {
  if (!area_exists(data, iverk)) return 1;
  Omraade& area = data.omraade(iverk);
  const std::string file = enmd_file_name(data, iverk);
  ListReader in = unit_reader(unit, file);

  // The period is read into locals, so a failed read or a refused period leaves both the area and
  // the data set with their earlier values.
  std::int32_t years = area.Aar;
  std::int32_t start = area.Startaar;
  if (in.read(years, start) != 0) {
    enmd_read_error("Datagruppe Generell; Antall og peferanse}r", file);
    return 1;
  }
  // The data period sizes the calendar's week tables: its years are
  // four-digit years, so a period that leaves them is damage.
  if (years < 1 || start < 1 || static_cast<std::int64_t>(start) + years - 1 > kSisteAar) {
    profile_message({" Feil ved lesing av ENMD-fil", "Datagruppe Generell; Antall og peferanse}r",
                     "The data period of " + std::to_string(years) + " years from " + std::to_string(start) +
                         " leaves the years 1 to " + std::to_string(kSisteAar),
                     "Filnavn : " + fixed_width(file, 60), "Lesingen avsluttes."});
    return 1;
  }
  area.Aar = years;
  area.Startaar = start;
  // The data set takes the period of the area just read. The readers of blocks 4 and 5/6/7/18
  // derive their end week from data.Aar, so this block has to be read before them.
  data.Aar = years;
  data.Startaar = start;

  if (!area.Magasin) area.Magasin = std::make_unique<Magasinpost>();
  if (in.read(area.Magasin->Etha) != 0) {
    enmd_read_error("Datagruppe Generell, Etha", file);
    return 1;
  }
  // Only format 9 carries load periods in this block; for other formats the block ends after Etha
  // and the definition is not touched.
  if (data.Formatkode != 9) return 0;

  if (!data.Definisjon) data.Definisjon = std::make_unique<Prisavsnitt>();
  Prisavsnitt& def = *data.Definisjon;
  std::int32_t n = 0;
  if (in.read(n) != 0) {
    enmd_read_error("Datagruppe Generell, Antall prisavsnitt", file);
    return 1;
  }
  const Prisavsnitt& cdef = def;
  // A first period name starting with "!#" marks a definition that the file's own load periods may
  // replace. Any other definition is binding, and the file must then agree with it in count and
  // hours. Storage and extent are tested first because element 1 may not exist.
  const bool is_default =
      cdef.NAVN.has_storage() && cdef.NAVN.extent(1) >= 1 && cdef.NAVN(1).substr(0, 2) == "!#";
  // The range test has to stand before the two vectors below, which are sized from n. For a
  // binding definition it also ensures that n equals def.NPENM, which the comparison of hours at
  // the end relies on.
  if (n < 1 || n > kHoursPerWeek || (!is_default && n != def.NPENM)) {
    enmd_read_error("Datagruppe Generell, prisavsnitt", file);
    return 1;
  }
  std::vector<std::int32_t> hours(static_cast<std::size_t>(n), 0);
  if (in.read(std::span<std::int32_t>(hours)) != 0) {
    enmd_read_error("Datagruppe Generell, Antall timer i hvert prisavsnitt", file);
    return 1;
  }
  std::vector<std::string> names(static_cast<std::size_t>(n), std::string(20, ' '));
  if (in.read(std::span<std::string>(names)) != 0) {
    enmd_read_error("Datagruppe Generell, Navn p} hvert prisavsnitt", file);
    return 1;
  }
  // The hours fill the 24 x 7 map of the week: they must cover it exactly.
  std::int32_t sum = 0;
  // Negative hours are tracked separately because the sum alone would not show them: 178 and -10
  // also add up to 168.
  bool negative = false;
  for (std::int32_t h : hours) {
    sum += h;
    negative = negative || h < 0;
  }
  if (sum != kHoursPerWeek || negative) {
    profile_message({" Feil ved lesing av ENMD-fil", "Datagruppe Generell, prisavsnitt",
                     label_number("Sum timer i prisavsnittene:", sum), "Filnavn : " + fixed_width(file, 60),
                     "Lesingen avsluttes."});
    return 1;
  }

  // The definition is replaced only after count, hours and names have been read and checked, so a
  // bad block does not leave it half filled.
  if (is_default) {
    def.NPENM = n;
    def.NTIMEN.allocate_extents({n});
    def.NAVN.allocate_extents({n}, 20);
    for (std::int32_t p = 1; p <= n; ++p) {
      def.NTIMEN(p) = hours[static_cast<std::size_t>(p - 1)];
      def.NAVN.set_text(names[static_cast<std::size_t>(p - 1)], p);
    }
    if (!def.TIMDOGN.has_storage()) def.TIMDOGN.allocate_extents({24, 7});
    std::int32_t hour = 0;  // 0-based hour of the week
    for (std::int32_t p = 1; p <= n; ++p) {
      // The hour runs on across periods instead of restarting. With periods of 100 and 68 hours,
      // hour 99 is the last of period 1 and lands in TIMDOGN(4, 5), and hour 100 opens period 2 in
      // TIMDOGN(5, 5). A period of zero hours gets no cell. The sum checked above keeps the hour
      // inside both maps.
      for (std::int32_t k = 0; k < def.NTIMEN(p); ++k, ++hour) {
        def.TIMDOGN(hour % 24 + 1, hour / 24 + 1) = p;
        def.TIMUKE[static_cast<std::size_t>(hour)] = p;
      }
    }
    // The new definition is already in place here, so a failing status ends the block but does not
    // bring the old one back.
    const int status = SkrivPrisavsnitt(def);
    if (status != 0) return status;
  }
  // This matters for a binding definition; a definition just replaced matches its own hours. One
  // period needs no comparison, since the sum check has already forced it to fill the whole week.
  if (def.NPENM > 1) {
    for (std::int32_t p = 1; p <= def.NPENM; ++p) {
      const std::int32_t h = hours[static_cast<std::size_t>(p - 1)];
      if (h != def.NTIMEN(p)) {
        profile_message({" Feil ved lesing av ENMD-fil", "Datagruppe Generell, prisavsnitt",
                         "Filnavn : " + fixed_width(file, 60), label_number("Prisavsnitt nr:", p),
                         label_number("Antall timer denne ENMD-fil:", h),
                         label_number("Antall timer forutgaaende ENMD-filer:", def.NTIMEN(p)),
                         "Lesingen avsluttes."});
        return 1;
      }
    }
  }
  return 0;
}

// ------------------------------------------------------------------ block 3

int LesVannverdiBlokk(int unit, std::int32_t iverk, Omraadedata& data) {
  if (!area_exists(data, iverk)) return 1;
  Omraade& area = data.omraade(iverk);
  const std::string file = enmd_file_name(data, iverk);
  ListReader in = unit_reader(unit, file);

  // The start and end weeks belong to the data set, not the area, so reading this block for
  // another area overwrites them.
  if (in.read(data.VannverdiStartuke, data.VannverdiSluttuke) != 0) {
    enmd_read_error("Datagruppe Vannverdi, start- og sluttuke", file);
    return 1;
  }
  if (!area.Vannverdier) area.Vannverdier = std::make_unique<Vannverdipost>();
  // Set before the limits are read, so the flag tells that the block was present, not that it was
  // read to its end.
  area.VannverdierGitt = true;
  Vannverdipost& vv = *area.Vannverdier;
  if (in.read(vv.Grense1, vv.Grense2, vv.Grense3) != 0) {
    enmd_read_error("Datagruppe vannverdi grenser", file);
    return 1;
  }
  std::int32_t na = 0;
  std::int32_t nb = 0;
  if (in.read(vv.IngenVekter, na, nb) != 0) {
    enmd_read_error("Datagruppe Vannverdi, vektallvalg", file);
    return 1;
  }
  if (!vv.Vekter) vv.Vekter = std::make_unique<Vektallvalg>();
  Vektallvalg& w = *vv.Vekter;
  w.NA = na;
  w.NB = nb;
  // With IngenVekter set no weight rows follow. NA and NB are stored, while Uker and Vekter keep
  // whatever they held.
  if (vv.IngenVekter) return 0;

  // Negative counts become empty lists here, while w.NB and w.NA keep the numbers as read.
  const std::int32_t rows = std::max(nb, 0);
  const std::int32_t per_row = std::max(na, 0);
  // The rows are checked alone first, because Uker is sized from them even when a row has no
  // weights. The product is formed in 64 bits: 70000 rows of 70000 weights make 4.9 billion, which
  // does not fit in 32 bits.
  if (count_beyond_file(rows, "Datagruppe Vannverdi, vektallvalg", file) ||
      count_beyond_file(static_cast<std::int64_t>(rows) * per_row, "Datagruppe Vannverdi, vektallvalg", file))
    return 1;
  w.Uker.assign(static_cast<std::size_t>(rows), 0);
  w.Vekter.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(per_row), 0.0F);
  for (std::int32_t i = 0; i < rows; ++i) {
    // The weights lie row after row in one list and are read straight into it. With 7 weights per
    // row, row index 2 starts at element 14. Each row is read as its week followed by its weights.
    std::span<float> row(w.Vekter.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(per_row),
                         static_cast<std::size_t>(per_row));
    if (in.read(w.Uker[static_cast<std::size_t>(i)], row) != 0) {
      enmd_read_error("Datagruppe vannverdi grenser", file);
      return 1;
    }
  }
  // Keeps the week numbers as the file gave them; the copy must be taken before the shift below
  // changes Uker.
  w.UkerLest = w.Uker;
  if (!iso_calendar() || rows == 0) return 0;

  // Move every row week one week later for each week 53 of the calendar at
  // or before it (counting the weeks it has already been moved by).
  const CalTables& tables = CAL_TABLES();
  // Without a calendar table the last week is 0, so the scan below finds nothing and no row moves.
  const std::int32_t last = tables.CAL_WEEK_NO.has_storage() ? tables.CAL_WEEK_NO.extent(1) : 0;
  std::int32_t q = 1;
  std::int32_t i = 0;
  // Rows 10, 53 and 60 with a week 53 at calendar position 53 become 10, 54 and 61: row 1 finds
  // nothing, row 2 finds position 53 and moves itself and row 3, then both are tested from
  // position 54 on. A move shifts every following row, so the weeks are expected in ascending
  // order.
  while (i < rows) {
    const std::int32_t target = w.Uker[static_cast<std::size_t>(i)];
    std::int32_t found = 0;
    for (std::int32_t k = q; k <= target && k <= last; ++k) {
      if (tables.CAL_WEEK_NO(k) == 53) {
        found = k;
        break;
      }
    }
    if (found != 0) {
      for (std::int32_t j = i; j < rows; ++j) w.Uker[static_cast<std::size_t>(j)] += 1;
      // The row index stays put after a move, because the moved week may now reach another week
      // 53. Starting past the one just found keeps it from being counted twice and lets the loop
      // end.
      q = found + 1;
    } else {
      q = target + 1;
      ++i;
    }
  }
  return 0;
}

// ------------------------------------------------------------------ block 4

namespace {

// Everything the step readers of one market object need.
struct StepContext {
  // The references point to locals of the block reader and into the object list, which may grow
  // for the next object. A context must therefore not outlive the object it was made for.
  ListReader& in;
  Omraadedata& data;
  Omraade& area;
  Markedsobjekt& obj;
  const std::string& file;
  std::int32_t end_week;      // end week of the week tables
  // Carries the choice made in step m to steps m0 and m1. A new context is built for each object,
  // so the mode starts at 0 and never comes from the previous object.
  std::int32_t price_mode = 0;
};

// Condition on the area file's format code (compared as an integer).
enum class Format { Any, Nine, NotNine, From92, From93 };

// The message of a failing step: the block's line, with the object's name
// on a "Trinn :" line for the steps marked so.
int step_failed(const StepContext& c, std::string_view group, bool with_step) {
  enmd_read_error(group, c.file, c.obj.Navn, with_step);
  return 1;
}

// The message of the steps j, o and p (time-series data).
int series_failed(const StepContext& c) {
  profile_message({"Feil ved lesing ENMD fil", "Datagruppe Preferanse, tidsseriedata",
                   "Filnavn: " + fixed_width(c.file, 60), "Operasjonen avbrytes.", ""});
  return 1;
}

// One week table of the object (created when absent), ending at the data
// period's last week.
int read_table(StepContext& c, std::unique_ptr<Trinnserie>& table, std::string_view group) {
  if (!table) table = std::make_unique<Trinnserie>();
  // The end week has to be stored before the call, since the table is the only thing that carries
  // it to LesUkeverditabell.
  table->Antall = c.end_week;
  const int status = LesUkeverditabell(c.in, *table);
  if (status != 0) {
    enmd_read_error(group, c.file, c.obj.Navn, true);
    return status;
  }
  return 0;
}

// Format 9 gives one factor per load period instead of a profile name. The factors go to
// VelgEffektprofil with the shared archive and a name built from the object's name, and the object
// refers to the profile by name. In other formats the name is read directly.
int step_a(StepContext& c) {
  if (c.data.Formatkode == 9) {
    const Prisavsnitt& def = definition_of(c.data);
    // Clamping keeps a negative NPENM from becoming a huge vector size; zero periods give an empty
    // list.
    std::vector<float> factors(static_cast<std::size_t>(std::max(def.NPENM, 0)), 1.0F);
    if (c.in.read(std::span<float>(factors)) != 0)
      return step_failed(c, "Datagruppe Preferanse, Effektfaktorer", false);
    std::string name = ProfilNavn(c.obj.Navn, 3);
    if (!c.data.Profiler) c.data.Profiler = std::make_unique<Profilarkiver>();
    if (!c.data.Profiler->Effektarkiv) c.data.Profiler->Effektarkiv = std::make_unique<Profilarkiv>();
    const int status = VelgEffektprofil(def, c.area.Aar * 52, factors, *c.data.Profiler->Effektarkiv, name);
    if (status != 0) return status;
    c.obj.Profilnavn = std::string(trimmed(name));
    return 0;
  }
  std::string text(kProfilnavnLengde, ' ');
  if (c.in.read(text) != 0) return step_failed(c, "Datagruppe Preferanse, Navn p{ effektprofil", false);
  // Padding and then trimming caps the name at kProfilnavnLengde and drops the trailing blanks.
  // The other text steps do the same with their own lengths.
  c.obj.Profilnavn = std::string(trimmed(fixed_width(text, kProfilnavnLengde)));
  return 0;
}
int step_b(StepContext& c) {
  if (c.in.read(c.obj.Bryter2) != 0)
    return step_failed(c, "Datagruppe Preferanse, Effektfaktor skalering/profil", false);
  return 0;
}
int step_c(StepContext& c) {
  if (c.in.read(c.obj.Prosent1) != 0) return step_failed(c, "Datagruppe Preferanse, Virkningsgrad", false);
  return 0;
}
int step_d(StepContext& c) {
  if (c.in.read(c.obj.Tilleggskostnad) != 0)
    return step_failed(c, "Datagruppe Preferanse, Lokale kostnader", false);
  return 0;
}
int step_e(StepContext& c) {
  if (c.in.read(c.obj.Reell1, c.obj.Reell2, c.obj.Bryter1) != 0) {
    // The group's name takes two lines of the one message.
    profile_message({" Feil ved lesing av ENMD-fil", "Datagruppe Preferanse, Minimumsproduksjon,",
                     "Startkostnad of Reservekrav.", "Filnavn : " + fixed_width(c.file, 60), "Lesingen avsluttes."});
    return 1;
  }
  return 0;
}
int step_f(StepContext& c) {
  std::string text;
  if (c.in.read(text) != 0) return step_failed(c, "Datagruppe Preferanse, Effektfaktorer", false);
  c.obj.Ukeprofilnavn = std::string(trimmed(fixed_width(text, kProfilnavnLengde)));
  return 0;
}
int step_g(StepContext& c) {
  if (c.in.read(c.obj.Avtalenummer) != 0) return step_failed(c, "Datagruppe Preferanse, ]rsprofil", false);
  return 0;
}
int step_h(StepContext& c) {
  // Counted before the read, so an object whose reference fails is included; the block stops at
  // that point anyway. The block reader sets the counter to zero before the first object.
  c.area.AntallPrisserieObjekter += 1;
  std::string text;
  if (c.in.read(text) != 0) return step_failed(c, "Datagruppe Preferanse, filreferanse prisrekke", true);
  c.obj.Prisrekkenavn = std::string(trimmed(fixed_width(text, kFilnavnLengde)));
  return 0;
}
int step_i(StepContext& c) {
  if (c.in.read(std::span<float>(c.obj.Parametre)) != 0)
    return step_failed(c, "Datagruppe Preferanse, omregningsfaktorer pris", true);
  return 0;
}
int step_j(StepContext& c) {
  std::string text;
  if (c.in.read(text) != 0) return series_failed(c);
  // Kept at exactly four characters with its padding, unlike the trimmed names, in line with the
  // four-letter codes that step n sets.
  c.obj.Vannkode = fixed_width(text, 4);
  return 0;
}
// The single place that sets both values, so that they stay in step. Komplement is the missing
// share as a fraction: 80 percent gives (100 - 80) * 0.01 = 0.2.
void set_availability(Markedsobjekt& obj, float percent) {
  obj.Prosent2 = percent;
  obj.Komplement = (100.0F - percent) * 0.01F;
}
int step_k(StepContext& c) {
  // The percentage is read into a local so that Prosent2 does not change without Komplement when
  // the read fails.
  float percent = c.obj.Prosent2;
  if (c.in.read(percent) != 0)
    return step_failed(c, "Datagruppe Preferanse, Tilgjengelighet varmekraftverk", false);
  set_availability(c.obj, percent);
  return 0;
}
int step_l(StepContext& c) {
  return read_table(c, c.obj.Uketabell, "Datagruppe Preferanse, mengde vannverdiberegning");
}
int step_m(StepContext& c) {
  const Kategoritabell& codes = *c.data.Objektkoder;
  if (c.obj.KATNR == codes.kode(15) || c.obj.KATNR == codes.kode(17)) {
    c.price_mode = 1;  // keys 20 and 40 give their prices without a mode line
    return 0;
  }
  // The mode line's read status is tested too, so that a bad line is
  // reported here and not at the next line read.
  if (c.in.read(c.price_mode) != 0) return step_failed(c, "Datagruppe Preferanse, prismodus", true);
  return 0;
}
int step_m0(StepContext& c) {
  // Mode 0 means a line with a number and a name; the number must be read to reach the name but is
  // not kept. Step m1 handles mode 1, and for any other mode neither step reads anything.
  if (c.price_mode != 0) return 0;
  std::int32_t unused = 0;
  std::string text;
  if (c.in.read(unused, text) != 0) return step_failed(c, "Datagruppe Preferanse, prisreferanse", true);
  c.obj.Brenselnavn = std::string(trimmed(fixed_width(text, kProfilnavnLengde)));
  return 0;
}
int step_m1(StepContext& c) {
  if (c.price_mode != 1) return 0;
  return read_table(c, c.obj.Pris, "Datagruppe Preferanse, priser");
}
int step_n(StepContext& c) {
  const int status = read_table(c, c.obj.Mengde, "Datagruppe Preferanse, mengde simulering");
  if (status != 0) return status;
  // Set only after the table has been read. Step j also writes Vannkode, but for entries 12 and
  // 13, which step n does not cover, so the two do not overwrite each other.
  c.obj.Vannkode = ErTappeobjekt(c.obj) ? "TAPP" : "VANN";
  return 0;
}
int step_o(StepContext& c) {
  float percent = c.obj.Prosent2;
  if (c.in.read(percent) != 0) return series_failed(c);
  set_availability(c.obj, percent);
  return 0;
}
int step_p(StepContext& c) {
  if (c.in.read(c.obj.Avtalenummer) != 0) return series_failed(c);
  return 0;
}

// One step of an object's group of lines: the keys it applies to (given as
// entries 1..17 of the object-code table, whose codes are 1..14, 20, 30 and
// 40), the format-code condition and its reader.
struct ObjectStep {
  const char* step;
  // Places not given in a list are filled with zeros, which is what ends it. A list that used all
  // 12 places would need no 0, since the search also stops at the end of the array.
  std::array<std::int8_t, 12> entries;  // 0 ends the list
  Format format;
  int (*reader)(StepContext&);
};

// Entries 15 and 17 of the object-code table hold the keys 20 and 40.
constexpr std::array<ObjectStep, 19> kObjectSteps{{
    {"a", {1, 2, 3, 6, 7, 8, 9}, Format::Any, step_a},
    {"b", {1, 2, 3, 6, 7}, Format::From93, step_b},
    {"c", {1, 2, 3, 4, 8, 9}, Format::Any, step_c},
    {"d", {1, 2, 3, 8, 9}, Format::From92, step_d},
    {"e", {1, 3, 8}, Format::From92, step_e},
    {"f", {8, 9}, Format::Any, step_f},
    {"g", {4}, Format::Any, step_g},
    {"h", {6, 7, 12, 13}, Format::Any, step_h},
    {"i", {6, 7, 12, 13}, Format::Any, step_i},
    {"j", {12, 13}, Format::Any, step_j},
    {"k", {3}, Format::Any, step_k},
    {"l", {6, 7}, Format::Any, step_l},
    {"m", {1, 2, 3, 4, 5, 8, 9, 15, 17}, Format::Any, step_m},
    {"m0", {1, 2, 3, 4, 5, 8, 9, 15, 17}, Format::Any, step_m0},
    {"m1", {1, 2, 3, 4, 5, 8, 9, 15, 17}, Format::Any, step_m1},
    {"n", {1, 2, 3, 4, 5, 6, 7, 8, 9}, Format::Any, step_n},
    {"o", {10}, Format::Any, step_o},
    {"p", {14}, Format::Any, step_p},
    {"-", {}, Format::Any, nullptr},
}};

// Codes are compared as plain numbers, so format 9 fails both "From" conditions and objects in
// such a file have no lines for steps b, d and e.
bool format_applies(Format f, std::int32_t code) {
  switch (f) {
    case Format::Any: return true;
    case Format::Nine: return code == 9;
    case Format::NotNine: return code != 9;
    case Format::From92: return code >= 92;
    case Format::From93: return code >= 93;
  }
  return false;
}

// The list holds entry numbers, not keys, so each has to go through the code table first: entry 15
// matches an object with key 20, not one with key 15.
bool step_applies(const ObjectStep& s, const Kategoritabell& codes, std::int32_t key) {
  for (std::int8_t e : s.entries) {
    if (e == 0) break;
    if (codes.kode(e) == key) return true;
  }
  return false;
}

}  // namespace

// Reads one object after another until a line with key 0, which is not stored. A failing line ends
// the block at once with a nonzero status, and the objects read so far, including the unfinished
// one, stay in the area.
int LesMarkedsobjektBlokk(int unit, std::int32_t iverk, Omraadedata& data) {
  if (!area_exists(data, iverk)) return 1;
  Omraade& area = data.omraade(iverk);
  const std::string file = enmd_file_name(data, iverk);
  ListReader in = unit_reader(unit, file);
  if (!data.Objektkoder) data.Objektkoder = std::make_unique<Kategoritabell>();
  const Kategoritabell& codes = *data.Objektkoder;

  // The old list is emptied and all counters are reset together, so reading the block again
  // replaces the objects instead of adding to them.
  FrigiMarkedsobjekter(area.Objekter);
  UtvidMarkedsobjekter(area.Objekter);  // a new list of 50 default objects
  area.AntallObjekter = 0;
  area.AntallObjekterLest = 0;
  area.Objekter.Antall = 0;
  area.Objekter.AntallLest = 0;
  area.AntallPrisserieObjekter = 0;
  // A year counts 52 weeks here whatever the calendar says: 3 years give end week 156.
  const std::int32_t end_week = data.Aar * 52;

  for (;;) {
    std::int32_t number = 0;
    std::int32_t key = 0;
    std::string name(20, ' ');
    bool flag = false;
    if (in.read(number, key, name, flag) != 0) {
      enmd_read_error("Datagruppe Preferanse, trinnbeskrivelse", file);
      return 1;
    }
    if (key == 0) break;
    // The list must grow before the reference to the new object is taken, because growing may move
    // the objects. Numbering is 1-based, so the raised count is also the new object's number.
    if (area.Objekter.Antall >= area.Objekter.Kapasitet) UtvidMarkedsobjekter(area.Objekter);
    area.Objekter.Antall += 1;
    area.Objekter.AntallLest += 1;
    area.AntallObjekter = area.Objekter.Antall;
    area.AntallObjekterLest = area.Objekter.AntallLest;
    Markedsobjekt& obj = area.Objekter.objekt(area.Objekter.Antall);
    obj.Nummer = number;
    obj.KATNR = key;
    obj.Navn = std::string(trimmed(left_adjusted(name, 20)));
    obj.Markert = flag;
    if (flag) area.ObjektMarkert = true;
    // All three tables are created for every object, whatever its key, because Mengde is used
    // further down even when no step has read it.
    if (!obj.Uketabell) obj.Uketabell = std::make_unique<Trinnserie>();
    if (!obj.Mengde) obj.Mengde = std::make_unique<Trinnserie>();
    if (!obj.Pris) obj.Pris = std::make_unique<Trinnserie>();

    StepContext c{in, data, area, obj, file, end_week};
    // The order of the table is the order of the lines in the file, so moving a row would make its
    // reader take another step's lines. Key 1 in format 92 runs a, c, d, e, m, m0, m1 and n; step
    // b is left out because it needs 93.
    for (const ObjectStep& s : kObjectSteps) {
      if (s.reader == nullptr) break;
      if (!step_applies(s, codes, key) || !format_applies(s.format, data.Formatkode)) continue;
      const int status = s.reader(c);
      if (status != 0) return status;
    }
    bool simple = false;  // keys 1..9 keep their simulation quantities
    for (int e = 1; e <= 9; ++e) simple = simple || codes.kode(e) == key;
    // Step n fills the quantities only for entries 1 to 9. For other keys both counts are set to
    // zero, so the table shows as empty.
    if (!simple) {
      obj.Mengde->Antall = 0;
      obj.Mengde->AntallLest = 0;
    }
  }
  // Done after the last object, because the mark may come from an object later in the list than
  // the ones it affects. LesDellastBlokk sets the same flag, so a marked partial load read earlier
  // has this effect too.
  if (area.ObjektMarkert) {
    for (std::int32_t i = 1; i <= area.Objekter.Antall; ++i) {
      Markedsobjekt& obj = area.Objekter.objekt(i);
      if (obj.KATNR == codes.kode(15) || obj.KATNR == codes.kode(17)) obj.Markert = true;
    }
  }
  return 0;
}

// ---------------------------------------------------- blocks 5, 6, 7 and 18

int LesEnergiserieBlokk(int unit, std::int32_t iverk, std::int32_t kind, Omraadedata& data) {
  if (!area_exists(data, iverk)) return 1;
  Omraade& area = data.omraade(iverk);
  const std::string file = enmd_file_name(data, iverk);
  ListReader in = unit_reader(unit, file);
  if (!area.Serier) area.Serier = lag_energiserier();
  Energiserier& set = *area.Serier;
  const std::int32_t end_week = data.Aar * 52;

  // Kinds 1 to 3 each hold one series with a file name and a week table. Any other kind goes on to
  // the wind park reader below.
  if (kind >= 1 && kind <= 3) {
    // Points at the owning pointer in the set, not at the series, so the shared code below can
    // create the series in place when it is missing.
    std::unique_ptr<Seriepost>* series = nullptr;
    const char* group = "";
    switch (kind) {
      case 1:
        series = &set.Regulert;
        set.RegulertGitt = true;
        group = "Datagruppe Energiserier, regulert tilsig";
        break;
      case 2:
        series = &set.Uregulert;
        set.UregulertGitt = true;
        group = "Datagruppe Energiserier, uregulert tilsig";
        break;
      default:
        series = &set.Fastkraft;
        set.FastkraftGitt = true;
        group = "Datagruppe Energiserier, tilsigsavhengig fastkraft";
        break;
    }
    if (!*series) *series = std::make_unique<Seriepost>();
    Seriepost& s = **series;
    if (!s.Uketabell) s.Uketabell = std::make_unique<Ukeverditabell>();
    std::string name;
    if (in.read(name) != 0) {
      enmd_read_error(group, file);
      return 1;
    }
    s.Navn = std::string(trimmed(fixed_width(name, kFilnavnLengde)));
    s.Uketabell->Antall = end_week;
    const int status = LesUkeverditabell(in, *s.Uketabell);
    if (status != 0) {
      enmd_read_error(group, file);
      return status;
    }
    return 0;
  }

  // Kind 4: the wind parks.
  constexpr const char* kWind = "Datagruppe Energiserier, vind";
  if (set.Vindparker.empty()) set.Vindparker.resize(static_cast<std::size_t>(kVindparkVekst));
  set.VindGitt = true;
  const std::int32_t park_end = std::min(CAL_YEARS(), end_week);
  for (std::int32_t n = 1;; ++n) {
    std::string name;
    float value = 0.0F;
    if (in.read(name, value) != 0) {
      enmd_read_error(kWind, file);
      return 1;
    }
    // Either the name or the value ends the list, and the ending line is not stored: as the third
    // line it gives 2 parks. The count is written only here, so a failed read leaves the earlier
    // count in place.
    if (trimmed(name) == "#Slutt" || value == 999.9F) {
      set.AntallVindparker = n - 1;
      return 0;
    }
    // Must come before the reference is taken, since resizing may move the parks. n is never more
    // than one past the end, so one growth step is enough.
    if (static_cast<std::size_t>(n) > set.Vindparker.size())
      set.Vindparker.resize(set.Vindparker.size() + static_cast<std::size_t>(kVindparkVekst));
    Seriepost& park = set.Vindparker[static_cast<std::size_t>(n - 1)];
    std::string converted = fixed_width(name, kFilnavnLengde);
    int length = 0;
    // The letters are converted in place on the padded buffer, so trimming has to wait until
    // afterwards.
    CODEPAGE_LETTERS(std::span<char>(converted.data(), converted.size()), 3, length);
    park.Navn = std::string(trimmed(converted));
    park.Verdi = value;
    if (!park.Uketabell) park.Uketabell = std::make_unique<Ukeverditabell>();
    park.Uketabell->Antall = park_end;
    const int status = LesUkeverditabell(in, *park.Uketabell);
    if (status != 0) {
      enmd_read_error(kWind, file);
      return status;
    }
  }
}

// ----------------------------------------------------------------- block 16

namespace {

constexpr const char* kAmounts = "Datagruppe Dellaster, mengder og betalingsdplikt";
constexpr const char* k333 = "Datagruppe Dellaster, tallet 333";

int partial_failed(std::string_view group, const std::string& file) {
  enmd_read_error(group, file);
  return 1;
}

// The lines after the first line of a partial load with a number other
// than 0 and 99.
int read_partial_load(ListReader& in, Omraadedata& data, Omraade& area, Dellast& d, const std::string& file) {
  // 1. Power profile.
  if (data.Formatkode == 9) {
    // Format 9 has a line of factors for every type of partial load, while other formats have a
    // profile name for types 1 and 2 only. As in step a, the profile goes through the shared
    // archive and the load keeps its name.
    const Prisavsnitt& def = definition_of(data);
    std::vector<float> factors(static_cast<std::size_t>(std::max(def.NPENM, 0)), 0.0F);
    if (in.read(std::span<float>(factors)) != 0 || in.status() != 0)
      return partial_failed("Datagruppe Dellaster, effektfaktorer", file);
    std::string name = ProfilNavn(d.Navn, 3);
    if (!data.Profiler) data.Profiler = std::make_unique<Profilarkiver>();
    if (!data.Profiler->Effektarkiv) data.Profiler->Effektarkiv = std::make_unique<Profilarkiv>();
    const int status = VelgEffektprofil(def, area.Aar * 52, factors, *data.Profiler->Effektarkiv, name);
    if (status != 0) return status;
    d.Effektprofilnavn = std::string(trimmed(name));
  } else if (d.Type == 1 || d.Type == 2) {
    std::string text;
    if (in.read(text) != 0) return partial_failed("Datagruppe Dellaster, effektfaktorer", file);
    d.Effektprofilnavn = std::string(trimmed(fixed_width(text, kProfilnavnLengde)));
  }
  // 2. Period count.
  std::int32_t count = 0;
  // Types 6 and 7 have no count line; reading one would take the line that belongs to the next
  // part. Their count stays 0 and they get no periods.
  if (d.Type != 6 && d.Type != 7) {
    if (in.read(count) != 0) return partial_failed(kAmounts, file);
  }
  count = std::max(count, 0);
  if (count_beyond_file(count, kAmounts, file)) return 1;
  // 3. Periods.
  d.Perioder.assign(static_cast<std::size_t>(count), Avtaleperiode{});
  d.AntallPerioder = count;
  // Outside types 1 to 5 no period lines are read, and any periods counted keep their default
  // values.
  const bool has_lines = d.Type >= 1 && d.Type <= 5;
  for (std::int32_t i = 1; has_lines && i <= count; ++i) {
    Avtaleperiode& p = d.Perioder[static_cast<std::size_t>(i - 1)];
    int st = 0;
    if (d.Type == 1 || d.Type == 2) {
      st = in.read(p.Startuke, p.Sluttuke, p.Volum, p.Pris);
    } else if (d.Type == 4) {
      st = in.read(p.Startuke, p.Sluttuke, p.Volum, p.Pris, p.Prosent);
    } else {
      // Reached by types 3 and 5. The order differs from the other types: the price stands before
      // the volume here and after it there.
      st = in.read(p.Startuke, p.Sluttuke, p.Leveringsslutt, p.Pris, p.Volum, p.Effekt, p.Prosent);
      // The undelivered part of the volume: 80 percent of a volume of 50 leaves (100 - 80) * 50 /
      // 100 = 10.
      p.Ulevert = (100.0F - p.Prosent) * p.Volum / 100.0F;
    }
    if (st != 0) return partial_failed(kAmounts, file);
    // The first period that starts too late drops itself and all later ones, whatever their start
    // weeks. With Uker at 156 a start in week 156 is already too late, while an end in week 156 is
    // kept.
    if (p.Startuke >= area.Uker) {
      console_write_line(" Warning: data in " + std::string(trimmed(file)) + " exceeds data period.");
      d.AntallPerioder = i - 1;
      // The count and the list are cut together so that they agree. The reference p belongs to a
      // removed element after this and must not be used again.
      d.Perioder.resize(static_cast<std::size_t>(i - 1));
      // The remaining period lines of the group are passed over.
      for (std::int32_t j = i + 1; j <= count; ++j) {
        // The lines must still be consumed, or the profile text below would be read from a period
        // line.
        if (in.read() != 0) return partial_failed(kAmounts, file);
      }
      break;
    }
    if (p.Sluttuke > area.Uker) p.Sluttuke = area.Uker;
    // An end week before the start week is taken as a period across the turn of the year. Start 40
    // and end 15 give 40 - 52 = -12, so the period runs unbroken from -12 to 15. The end week must
    // be limited first, since the comparison uses it.
    p.Omslagsuke = p.Sluttuke < p.Startuke ? p.Startuke - 52 : p.Startuke;
  }
  // 4. Profile text.
  if (d.Type == 1 || d.Type == 2 || d.Type == 4) {
    std::string text;
    if (in.read(text) != 0) return partial_failed(k333, file);
    d.Ukeprofilnavn = std::string(trimmed(fixed_width(text, kProfilnavnLengde)));
  }
  // 5. Temperature correction.
  if (d.Type == 1 || d.Type == 6) {
    constexpr const char* kTemp = "Datagruppe Dellaster, temperaturkorrigering av last";
    std::int32_t entries = 0;
    if (in.read(entries) != 0) return partial_failed(kTemp, file);
    d.AntallTillegg = entries;
    if (count_beyond_file(entries, kTemp, file)) return 1;
    // A nonzero count is followed by the entries and then one closing text. With 0 neither is in
    // the file, so reading the text anyway would take the price mode line.
    if (entries != 0) {
      d.Tillegg.assign(static_cast<std::size_t>(std::max(entries, 0)), Avtaletillegg{});
      for (Avtaletillegg& t : d.Tillegg) {
        std::string text;
        if (in.read(text, t.Verdi) != 0) return partial_failed(kTemp, file);
        std::string converted = left_adjusted(text, kProfilnavnLengde);
        int length = 0;
        CODEPAGE_LETTERS(std::span<char>(converted.data(), converted.size()), 2, length);
        t.Tekst = std::string(trimmed(converted));
      }
      std::string text;
      if (in.read(text) != 0) return partial_failed(k333, file);
      d.Tekst = std::string(trimmed(fixed_width(text, kProfilnavnLengde)));
    }
  }
  // 6. Price mode (its read status is tested, so a bad line is reported here).
  if (d.Type == 7) return 0;
  std::int32_t mode = 0;
  if (in.read(mode) != 0) return partial_failed(k333, file);
  // Mode 1 gives a list of object numbers and mode 2 a price curve; with any other mode the
  // partial load ends here.
  if (mode == 1) {
    std::int32_t n = 0;
    if (in.read(n) != 0) return partial_failed(k333, file);
    d.AntallAvledede = n;
    if (count_beyond_file(n, k333, file)) return 1;
    d.AvlededeObjekter.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    if (in.read(std::span<std::int32_t>(d.AvlededeObjekter)) != 0) return partial_failed(k333, file);
  } else if (mode == 2) {
    d.Prisavhengig = true;
    if (!d.Kurve) d.Kurve = std::make_unique<Prisavhengighetskurve>();
    Prisavhengighetskurve& k = *d.Kurve;
    std::int32_t c = 0;
    if (in.read(c) != 0) return partial_failed(k333, file);
    k.Antall = c;
    if (count_beyond_file(c, k333, file)) return 1;
    // A count below 1 means four single values instead of points: one price, the exponent and the
    // low and high price. Both lists get one element so that the price has a place, and Prosenter
    // holds a 0.
    if (c < 1) {
      k.Priser.assign(1, 0.0F);
      k.Prosenter.assign(1, 0.0F);
      if (in.read(k.Priser[0]) != 0 || in.read(k.Eksponent) != 0 || in.read(k.Lavpris) != 0 ||
          in.read(k.Hoypris) != 0)
        return partial_failed(k333, file);
    } else {
      k.Priser.assign(static_cast<std::size_t>(c), 0.0F);
      k.Prosenter.assign(static_cast<std::size_t>(c), 0.0F);
      // All prices come first and then all percentages, not pairs: a count of 3 reads three prices
      // followed by three percentages. Equal indexes belong together.
      if (in.read(std::span<float>(k.Priser)) != 0 || in.read(std::span<float>(k.Prosenter)) != 0)
        return partial_failed(k333, file);
    }
  }
  return 0;
}

}  // namespace

// Reads the first line of each group here and leaves the rest to read_partial_load. The list has
// kAntallDellaster places from the start, so AntallDellaster, not the size of the list, tells how
// many are in use.
int LesDellastBlokk(int unit, std::int32_t iverk, Omraadedata& data) {
  if (!area_exists(data, iverk)) return 1;
  Omraade& area = data.omraade(iverk);
  const std::string file = enmd_file_name(data, iverk);
  ListReader in = unit_reader(unit, file);
  FrigiDellaster(area.Dellaster);
  area.Dellaster.resize(static_cast<std::size_t>(kAntallDellaster));
  // The count is set only at the terminator or when a 41st load is refused, so any other failure
  // leaves it at 0 even though some places have been filled.
  area.AntallDellaster = 0;

  // Groups 1..40 are partial loads; the group after the 40th must be the
  // terminator 99 (a 41st partial load is refused).
  for (std::int32_t i = 1; i <= kAntallDellaster + 1; ++i) {
    std::int32_t number = 0;
    std::int32_t kind = 0;
    std::string name(20, ' ');
    bool flag = false;
    if (in.read(number, kind, name, flag) != 0) {
      enmd_read_error("Datagruppe Dellaster, dellastbeskrivelse", file);
      return 1;
    }
    // Type and mark are looked at before the terminator test, so the values on the line with
    // number 99 count as well.
    if (kind == 5) data.Dellast5 = true;
    if (flag) area.ObjektMarkert = true;
    if (number == 99) {
      // After 40 loads the terminator is group 41 and has no place in the list to clear. As group
      // 4 it clears place 4 and gives a count of 3.
      if (i <= kAntallDellaster) {
        Dellast& d = area.Dellaster[static_cast<std::size_t>(i - 1)];
        d.Nummer = 0;
        d.Type = 0;
        d.Navn.clear();
      }
      area.AntallDellaster = i - 1;
      return 0;
    }
    if (i > kAntallDellaster) {
      profile_message({" Feil ved lesing av ENMD-fil", "Datagruppe Dellaster, mer enn 40 dellaster",
                       "Filnavn : " + fixed_width(file, 60), "Lesingen avsluttes."});
      area.AntallDellaster = kAntallDellaster;
      return 1;
    }
    Dellast& d = area.Dellaster[static_cast<std::size_t>(i - 1)];
    d.Nummer = number;
    d.Type = kind;
    d.Navn = std::string(trimmed(left_adjusted(name, 20)));
    d.Markert = flag;
    // A load with number 0 consists of its first line only. It still takes up a place and is
    // included in the count.
    if (number == 0) continue;
    const int status = read_partial_load(in, data, area, d, file);
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace vardolin
