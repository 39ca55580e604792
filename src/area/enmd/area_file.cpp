// The area data file reader: block sequence, area headers, the blocks read
// here (2, 8, 10, 17), the companion area-number scan, the data-period
// warnings and the weekly restriction arrays.
#include "area/enmd/area_file.hpp"

#include "area/enmd/area_blocks.hpp"
#include "area/onereservoir/weekly_limits.hpp"
#include "area/profiles/profile_archive.hpp"
#include "area/records/area_containers.hpp"
#include "area/weektable/week_table.hpp"
#include "price/periods/load_period_files.hpp"
#include "util/calendar/calendar.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/screen/console_sink.hpp"
#include "util/console/console_mode.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <vector>

namespace vardolin {

namespace {

constexpr std::size_t kFileNameWidth = 60;

// Everything a block reader of LESENMDAT needs.
struct BlockContext {
  int unit;
  std::string file;  // the area file's name, for the messages
  Omraadedata& data;
  bool block_flag;   // the logical of the block line
};

std::string file_line(std::string_view file) { return "Filnavn : " + fixed_width(file, kFileNameWidth); }

int block_line_error(std::string_view file) {
  profile_message({"Feil ved lesing av ENMD-fil", file_line(file), "Lesingen avsluttes."});
  return 1;
}

int header_error(std::string_view file) {
  profile_message({"Feil ved lesing av ENMD-fil", "Datagruppe nr. 0", file_line(file), "Lesingen avsluttes."});
  return 1;
}

ListReader reader_of(const BlockContext& c) { return ListReader(unit_lines(c.unit), std::string(trimmed(c.file))); }

// The area the data blocks go to. A data block before any area header has
// no area to fill: it is refused like an unreadable header.
Omraade* current_area(BlockContext& c) {
  const std::int32_t a = c.data.GjeldendeOmraade;
  if (a < 1 || static_cast<std::size_t>(a) > c.data.Omraader.size()) return nullptr;
  Omraade& area = c.data.omraade(a);
  if (!area.Magasin) area.Magasin = std::make_unique<Magasinpost>();
  return &area;
}

// Area header (block code 0).
int read_header(BlockContext& c) {
  Omraadedata& data = c.data;
  ListReader in = reader_of(c);
  std::int32_t format = 0;
  std::array<std::int32_t, 7> values{};
  if (in.read(format, std::span<std::int32_t>(values)) != 0) return header_error(c.file);
  data.Formatkode = format;
  std::int32_t number = 0;
  std::string name(80, ' ');
  if (in.read(number, name) != 0) return header_error(c.file);

  if (data.Omraader.empty()) {
    // The area table holds at least one area after InitOmraader; a data set
    // without one gets it here so that area 1 exists.
    data.Omraader.resize(1);
    data.Omraadenavn.resize(1, std::string(kFileNameWidth, ' '));
    data.HarOmraadetabell = true;
  }
  if (number <= 0) {
    data.GjeldendeOmraade = 1;
    data.SisteOmraadenummer = 1;
    data.AntallOmraader = 1;
    data.omraade(1).Nummerert = false;
  } else if (data.AntallOmraader <= 1) {
    data.GjeldendeOmraade = 1;
    data.SisteOmraadenummer = number;
    data.omraade(1).Nummerert = true;
  } else if (number > data.AntallOmraader) {
    console_write_line("");
    console_write_line(" Program error in LESENMDAT");
    console_write_line(" IVERK greater than NVERK");
    PAUSE_LINES(2);
    return 1;
  } else {
    if (data.Omraader.size() < static_cast<std::size_t>(data.AntallOmraader))
      data.Omraader.resize(static_cast<std::size_t>(data.AntallOmraader));
    if (data.Omraadenavn.size() < static_cast<std::size_t>(data.AntallOmraader))
      data.Omraadenavn.resize(static_cast<std::size_t>(data.AntallOmraader), std::string(kFileNameWidth, ' '));
    data.GjeldendeOmraade = number;
    data.SisteOmraadenummer = number;
    data.omraade(number).Nummerert = true;
  }
  const std::int32_t a = data.GjeldendeOmraade;
  Omraade& area = data.omraade(a);

  std::string upper = fixed_width(name, 80);
  UPCASE(std::span<char>(upper.data(), upper.size()));
  data.Omraadenavn[static_cast<std::size_t>(a - 1)] = fixed_width(c.file, kFileNameWidth);
  LEFT_ADJUST(std::span<char>(upper.data(), upper.size()));
  area.Navn = std::string(trimmed(upper.substr(0, 20)));
  area.Kortnavn = area.Navn;

  area.Formatkode = format;
  area.Hodeverdier = values;
  area.Omraadenummer = number;
  area.Prisserienavn.clear();

  FrigiMagasinpost(area.Magasin);
  area.Magasin = std::make_unique<Magasinpost>();
  FrigiEnergiserier(area.Serier);
  area.Serier = lag_energiserier();

  area.EnergiserierGitt = false;
  area.AntallDellaster = 0;
  area.Magasin->BeskrivelseGitt = false;
  area.Magasin->Blokk10Gitt = false;
  area.AntallObjekter = 0;
  area.AntallObjekterLest = 0;
  return 0;
}

int read_block1(BlockContext& c) {
  const std::int32_t a = c.data.GjeldendeOmraade;
  const int status = LesGenerellBlokk(c.unit, a, c.data);
  // The calendar is set up whatever the block gave.
  Omraade& area = c.data.omraade(a);
  area.Uker = area.Aar * 52;
  c.data.Uker = area.Uker;
  CAL_SETUP(c.data.Startaar, area.Uker, area.Uker, true);
  return status;
}

int read_block2(BlockContext& c) {
  Omraade& area = *current_area(c);
  ListReader in = reader_of(c);
  std::string text;
  if (in.read(text) != 0) {
    profile_message({" Feil ved lesing av ENMD-fil", "Datagruppe Magasin, vannkraftbeskrivels", file_line(c.file),
                     "Lesingen avsluttes."});
    return 1;
  }
  area.Magasin->Beskrivelsesfil = std::string(trimmed(fixed_width(text, kFileNameWidth)));
  area.Magasin->Flagg = c.block_flag;
  area.Magasin->BeskrivelseGitt = true;
  return 0;
}

int read_block8(BlockContext& c) {
  Omraade& area = *current_area(c);
  ListReader in = reader_of(c);
  if (in.read(area.Magasin->Magasinstorrelse, area.Magasin->Stasjonsstorrelse) != 0) {
    profile_message({" Feil ved lesing av ENMD-fil", "Datagruppe Egen restriksjoner, st\\rrelse mag. og stasj.",
                     file_line(c.file), "Lesingen avsluttes."});
    return 1;
  }
  return 0;
}

int read_block10(BlockContext& c) {
  Omraade& area = *current_area(c);
  ListReader in = reader_of(c);
  static constexpr std::array<const char*, 4> kParts{", \\vre magasinrestriksjon", ", nedre magasinrestriksjon",
                                                     ", \\vre produksjonsgrense", ", nedre produksjonsgrense"};
  if (!area.Magasin->Prosenttabeller) area.Magasin->Prosenttabeller = lag_uketabellsett();
  Uketabellsett& set = *area.Magasin->Prosenttabeller;
  for (int k = 1; k <= 4; ++k) {
    if (!set.tabell(k)) set.tabell(k) = std::make_unique<Ukeverditabell>();
    Ukeverditabell& t = *set.tabell(k);
    t.Antall = c.data.Aar * 52;
    const int status = LesUkeverditabell(in, t);
    if (status != 0) {
      profile_message({" Feil ved lesing av ENMD-fil",
                       "Datagruppe Magasin del" + format_i(10, 4) + kParts[static_cast<std::size_t>(k - 1)],
                       file_line(c.file), "Lesingen avsluttes."});
      return status;
    }
  }
  area.Magasin->Blokk10Gitt = true;
  return 0;
}

int read_block17(BlockContext& c) {
  Omraade& area = *current_area(c);
  ListReader in = reader_of(c);
  std::string text;
  // The name line's read status is tested, so that a bad line is reported
  // with this block and not at the next block line.
  if (in.read(text) != 0) {
    profile_message({" Feil ved lesing av ENMD-fil", "Datagruppe Prisrekke, navn p} prisrekke", file_line(c.file),
                     "Lesingen avsluttes."});
    return 1;
  }
  area.Prisserienavn = std::string(trimmed(fixed_width(text, kFileNameWidth)));
  return 0;
}

int read_energy(BlockContext& c, std::int32_t kind) {
  current_area(c)->EnergiserierGitt = true;
  return LesEnergiserieBlokk(c.unit, c.data.GjeldendeOmraade, kind, c.data);
}

using BlockReader = std::function<int(BlockContext&)>;

// The data blocks by code (the header, code 0, and the end codes 99 and
// 100 are handled by LESENMDAT itself).
const std::map<std::int32_t, BlockReader>& block_readers() {
  static const std::map<std::int32_t, BlockReader> readers{
      {1, read_block1},
      {2, read_block2},
      {3, [](BlockContext& c) { return LesVannverdiBlokk(c.unit, c.data.GjeldendeOmraade, c.data); }},
      {4, [](BlockContext& c) { return LesMarkedsobjektBlokk(c.unit, c.data.GjeldendeOmraade, c.data); }},
      {5, [](BlockContext& c) { return read_energy(c, 1); }},
      {6, [](BlockContext& c) { return read_energy(c, 3); }},
      {7, [](BlockContext& c) { return read_energy(c, 2); }},
      {8, read_block8},
      {10, read_block10},
      {16, [](BlockContext& c) { return LesDellastBlokk(c.unit, c.data.GjeldendeOmraade, c.data); }},
      {17, read_block17},
      {18, [](BlockContext& c) { return read_energy(c, 4); }},
  };
  return readers;
}

// Area number of the last header before the first data block of `name`
// (see LesOmraadenummer); `name` is opened read-only.
std::int32_t companion_scan(std::string_view name) {
  const int unit = FREE_UNIT();
  const int open_status = opeseq(unit, name, "OLD", "READ");
  if (open_status != 0) return open_status > 0 ? -open_status : open_status;
  ListReader in(unit_lines(unit), std::string(trimmed(name)));
  std::int32_t b = 0;
  for (;;) {
    std::int32_t code = 0;
    bool flag = false;
    if (in.read(code, flag) != 0) {
      block_line_error(name);
      b = -1;
      break;
    }
    if (code > 0) break;
    if (code < 0) continue;
    std::int32_t format = 0;
    std::array<std::int32_t, 7> values{};
    std::int32_t number = 0;
    std::string area_name(20, ' ');
    if (in.read(format, std::span<std::int32_t>(values)) != 0 || in.read(number, area_name) != 0) {
      header_error(name);
      b = -1;
      break;
    }
    b = number;
  }
  (void)CLOSE_UNIT(unit, "KEEP");
  return b;
}

// The warning of step 8 of LesEnmd.
void inconsistency_warning(std::string_view label, std::int32_t b) {
  console_write_line("");
  console_write_line("");
  console_write_line(" WARNING: Inconsistent " + std::string(label));
  console_write_line("   Between area number " + format_i(1, 3) + " and " + format_i(b, 2));
  console_write_line("   The value from the first area will be used.");
  console_write_line("   Please check your ENMD files.");
  console_write_line("");
  console_write_line("");
}

}  // namespace

int LESENMDAT(int unit, std::string_view filnavn, std::string_view /*kortnavn*/, Omraadedata& data) {
  BlockContext c{unit, std::string(filnavn), data, false};
  for (;;) {
    ListReader in(unit_lines(unit), std::string(trimmed(filnavn)));
    std::int32_t code = 0;
    bool flag = false;
    if (in.read(code, flag) != 0) return block_line_error(filnavn);
    c.block_flag = flag;
    if (code == 99 || code == 100) break;
    int status = 0;
    if (code == 0) {
      status = read_header(c);
    } else {
      const auto& readers = block_readers();
      const auto it = readers.find(code);
      if (it == readers.end()) {
        profile_message({"Feil ved lesing av ENMD-fil", "Datagruppe nr." + format_i(code, 3) + " eksisterer ikke.",
                         file_line(filnavn), "Lesingen avsluttes."});
        return 1;
      }
      if (current_area(c) == nullptr) return header_error(filnavn);
      status = it->second(c);
    }
    if (status != 0) return status;
  }
  if (data.Formatkode != 9) return 0;
  if (!data.Profiler) data.Profiler = std::make_unique<Profilarkiver>();
  if (!data.Profiler->Effektarkiv) data.Profiler->Effektarkiv = std::make_unique<Profilarkiv>();
  return SkrivProfilarkiv(data.Effektprofilnavn, *data.Profiler->Effektarkiv);
}

std::int32_t LesOmraadenummer(std::string_view filnavn) {
  std::string name(filnavn);
  BUILD_FILENAME(name, " ", "EMMD");
  if (!FILE_EXISTS(name)) return -1;
  return companion_scan(name);
}

namespace {

// The one line of a run whose PRISAVSNITT.DATA was missing: what the load
// periods were derived from and that the file was written. The one-period
// default still in force after the area file means the area file defined
// no periods of its own.
void avledet_prisavsnitt_linje(Prisavsnittkilde kilde, const Prisavsnitt& def, const std::string& omraadefil) {
  const bool standard = def.NAVN.has_storage() && def.NAVN.extent(1) >= 1 && def.NAVN(1).substr(0, 2) == "!#";
  std::string fra;
  if (kilde == Prisavsnittkilde::Dognkobling) fra = "dognkobling.dat";
  else if (kilde == Prisavsnittkilde::Dognmodel) fra = "dognmodel.dat";
  else if (!standard) fra = "the area file " + std::string(trimmed_both(omraadefil));
  else fra = "nothing (one load period for the whole week)";
  console_write_line(" PRISAVSNITT.DATA was missing: " + std::to_string(def.NPENM) +
                     " load period(s) derived from " + fra + " and written to PRISAVSNITT.DATA.");
}

// LesEnmd's steps; `feilfil` is set where a file other than the area file
// fails.
int les_enmd(std::string& filnavn, std::string_view kortnavn, Omraadedata& data, std::string* feilfil) {
  // 1. The values set before the call.
  const std::array<std::int32_t, 4> before{data.Startaar, data.Aar, data.VannverdiStartuke, data.VannverdiSluttuke};

  // 2-3. Load periods.
  if (!data.Definisjon) data.Definisjon = std::make_unique<Prisavsnitt>();
  Prisavsnittkilde kilde = Prisavsnittkilde::Fil;
  if (data.Definisjon->NPENM == 0) {
    const int status = HentPrisavsnitt(*data.Definisjon, &kilde);
    if (status != 0) {
      if (feilfil != nullptr) {
        *feilfil = "PRISAVSNITT";
        BUILD_FILENAME(*feilfil, "", "DATA");
      }
      return status;
    }
  }
  const Prisavsnitt& def = *data.Definisjon;
  const bool antall_her = !data.AntallGitt;
  if (!data.AntallGitt) {
    data.AntallGitt = true;
    data.AntallLastperioder = def.NPENM;
  }
  const bool timer_her = !data.TimerFylt;
  if (!data.TimerFylt) {
    data.TimerPerLastperiode = def.NTIMEN.span();
    data.TimerFylt = true;
  }

  // 4-6. The file itself.
  BUILD_FILENAME(filnavn, " ", "ENMD");
  const int unit = FREE_UNIT();
  if (opeseq(unit, filnavn, "OLD", "READ") != 0) {
    profile_message({"Feil ved }pning av ENMD-fil", file_line(filnavn), "Lesingen avsluttes."});
    return 1;
  }
  const int read_status = LESENMDAT(unit, filnavn, kortnavn, data);
  (void)CLOSE_UNIT(unit);
  if (read_status != 0) return read_status;
  // Without PRISAVSNITT.DATA the load periods were derived (one period for
  // the week when nothing else defines them) and the area file may have
  // defined them itself, writing the file anew: the count and hours taken
  // above follow the definition now in force, as a run with that file would
  // read them.
  if (antall_her) data.AntallLastperioder = def.NPENM;
  if (timer_her) data.TimerPerLastperiode = def.NTIMEN.span();
  if (kilde != Prisavsnittkilde::Fil && is_master()) avledet_prisavsnitt_linje(kilde, def, filnavn);
  if (data.GjeldendeOmraade < 1 || static_cast<std::size_t>(data.GjeldendeOmraade) > data.Omraader.size())
    return header_error(filnavn);
  if (!cal_built()) {
    // Without a block 1 the data period and the calendar are unknown.
    profile_message({"Feil ved lesing av ENMD-fil", "Datagruppe nr.  1 mangler.", file_line(filnavn),
                     "Lesingen avsluttes."});
    return 1;
  }

  // 7-8. The companion area number and the values of the first area.
  const std::int32_t b = LesOmraadenummer(filnavn);
  const std::array<std::int32_t*, 4> now{&data.Startaar, &data.Aar, &data.VannverdiStartuke,
                                         &data.VannverdiSluttuke};
  static constexpr std::array<const char*, 4> kLabels{"data period start year", "data period length",
                                                      "start V.V.", "slutt V.V."};
  for (std::size_t i = 0; i < 4; ++i) {
    if (before[i] == 0) continue;
    if (b >= 2 && before[i] != *now[i]) inconsistency_warning(kLabels[i], b);
    *now[i] = before[i];
  }

  // 9-10. Weeks, years and load periods of the area.
  Omraade& area = data.omraade(data.GjeldendeOmraade);
  data.Uker = CAL_WEEKS();
  area.Uker = data.Uker;
  data.DataperiodeAar = CAL_YEARS();
  area.AntallLastperioder = def.NPENM;
  area.TimerPerLastperiode = def.NTIMEN.span();
  if (area.Nummerert) data.NummererteOmraader = true;
  if (!area.Serier) area.Serier = lag_energiserier();

  // 11. Weekly limits.
  const int status = HentEnmagRestriksjoner(data.Uker, data.DataperiodeAar, area);
  if (status != 0) return status;
  LagUkerestriksjoner(data.Uker, area);
  return 0;
}

}  // namespace

int LesEnmd(std::string& filnavn, std::string_view kortnavn, Omraadedata& data, std::string* feilfil) {
  if (feilfil != nullptr) feilfil->clear();
  const int status = les_enmd(filnavn, kortnavn, data, feilfil);
  if (status != 0 && feilfil != nullptr && feilfil->empty()) *feilfil = filnavn;
  return status;
}

void LagUkerestriksjoner(std::int32_t N, Omraade& area) {
  const std::size_t n = static_cast<std::size_t>(std::max(N, 0));
  if (!area.Restriksjoner) area.Restriksjoner = std::make_unique<Ukerestriksjoner>();
  Ukerestriksjoner& r = *area.Restriksjoner;
  r.MaksMagasin.assign(n + 1, 0.0F);
  r.MinMagasin.assign(n + 1, 0.0F);
  r.MaksProduksjon.assign(n, 0.0F);
  r.MinProduksjon.assign(n, 0.0F);
  area.RestriksjonerVisning = &r;
  if (!area.Magasin || !area.Magasin->Ukegrenser || n == 0) return;
  const Uketabellsett& set = *area.Magasin->Ukegrenser;
  const std::array<std::vector<float>*, 4> out{&r.MaksMagasin, &r.MinMagasin, &r.MaksProduksjon, &r.MinProduksjon};
  for (int k = 1; k <= 4; ++k) {
    if (!set.tabell(k)) continue;
    const Ukeverditabell& t = *set.tabell(k);
    const std::span<const std::int32_t> source_weeks = set.uker(k);
    const std::size_t count = std::min({static_cast<std::size_t>(std::max(t.Antall, 0)), source_weeks.size(),
                                        t.Verdier.size()});
    // Weeks beyond the calendar are taken as its last week, so the
    // expansion never writes past the weekly arrays.
    std::vector<std::int32_t> weeks(source_weeks.begin(), source_weeks.begin() + static_cast<std::ptrdiff_t>(count));
    for (std::int32_t& w : weeks) w = std::min(w, N);
    std::vector<float> values(t.Verdier.begin(), t.Verdier.begin() + static_cast<std::ptrdiff_t>(count));
    std::vector<float>& dest = *out[static_cast<std::size_t>(k - 1)];
    const std::span<float> weeks_1_to_n =
        k <= 2 ? std::span<float>(dest).subspan(1, n) : std::span<float>(dest).first(n);
    FyllUkeverdier(N, static_cast<std::int32_t>(count), weeks, values, weeks_1_to_n);
    if (k <= 2) dest[0] = dest[1];
  }
}

}  // namespace vardolin
