// Start-up cost units: allocation, variable handler, check, control-copy
// section, the UC_verdi.dat listing and the average start-up cost.
#include "restrictions/startcost/start_cost_data.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "restrictions/constraints/control_copy.hpp"
#include "restrictions/constraints/module_match.hpp"
#include "restrictions/constraints/value_text.hpp"
#include "util/files/files.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

constexpr std::int32_t kVerdierPerLinje = 168;  // running states on one listing line
constexpr std::string_view kListeFil = "UC_verdi.dat";

void say(std::string_view line) { (void)write_line(6, line); }

// The current entry, or nullptr while a section without a unit is read.
Startkostenhet* current(StartkostData& data) {
  const std::int32_t i = data.Gjeldende;
  if (i < 1 || i > static_cast<std::int32_t>(data.Enheter.size())) return nullptr;
  return &data.enhet(i);
}

int set_bruk(StartkostData& data, std::string_view value) {
  bool v = data.BrukStartkost;
  const int st = read_value_text(value, v);
  if (st == 0) data.BrukStartkost = v;
  return st;
}

template <float Startkostenhet::*Field>
int set_real(StartkostData& data, std::string_view value) {
  float v = 0.0F;
  Startkostenhet* e = current(data);
  if (e != nullptr) v = e->*Field;
  const int st = read_value_text(value, v);
  if (st == 0 && e != nullptr) e->*Field = v;
  return st;
}

constexpr VariableSetter<StartkostData> kStartkostVariabler[] = {
    {"USEStartCost", &set_bruk},
    {"StartCost", &set_real<&Startkostenhet::StartCost>},
    {"QMinProd", &set_real<&Startkostenhet::QMinProd>},
    {"PMinProd", &set_real<&Startkostenhet::PMinProd>},
    {"InitialStart", &set_real<&Startkostenhet::InitialStart>},
};

void off(StartkostData& data) {
  data.BrukStartkost = false;
  data.AntEnheter = 0;
}

// The rules of the start-up cost check for match_entries.
struct StartkostRegler {
  StartkostData& data;
  std::int32_t NMOD;
  std::span<const std::int32_t> Modulnummer;
  std::int32_t NPUMP;
  std::span<const std::int32_t> Pumpemodul;
  std::span<const std::int32_t> Modulposisjon;
  bool master;

  MatchVerdict before(Startkostenhet&) { return MatchVerdict::keep; }

  std::int32_t find(const Startkostenhet& e) const {
    if (!e.ErPumpe) return first_module_index(Modulnummer, NMOD, e.ModulNr);
    const std::int32_t pumps = std::min<std::int32_t>(NPUMP, static_cast<std::int32_t>(Pumpemodul.size()));
    for (std::int32_t p = 1; p <= pumps; ++p) {
      const std::int32_t m = Pumpemodul[static_cast<std::size_t>(p - 1)];
      if (m >= 1 && m <= static_cast<std::int32_t>(Modulnummer.size()) &&
          Modulnummer[static_cast<std::size_t>(m - 1)] == e.ModulNr)
        return p;
    }
    return 0;
  }

  PArray<std::int32_t, 1>& table(const Startkostenhet& e) { return e.ErPumpe ? data.Pumpeenhet : data.Anleggsenhet; }

  MatchVerdict found(Startkostenhet& e, std::int32_t index, std::int32_t) {
    e.Modulindeks = index;
    e.ModulPosisjon = 0;
    if (!e.ErPumpe && index < static_cast<std::int32_t>(Modulposisjon.size()))
      e.ModulPosisjon = Modulposisjon[static_cast<std::size_t>(index)];
    e.QMinProd = std::min(e.QMinProd / 100.0F, 1.0F);
    const bool feil = e.StartCost == 0.0F || (!(e.QMinProd > 0.0F) && e.PMinProd == 0.0F);
    e.InitialStart = std::clamp(e.InitialStart, 0.0F, 1.0F);
    PArray<float, 4>& d = e.Driftstilstand;
    if (d.has_storage() && d.lower(1) <= 0 && d.upper(1) >= 0) {
      for (std::int32_t l = d.lower(4); l <= d.upper(4); ++l)
        for (std::int32_t s = d.lower(3); s <= d.upper(3); ++s)
          for (std::int32_t p = d.lower(2); p <= d.upper(2); ++p) d(0, p, s, l) = e.InitialStart;
    }
    if (!feil) return MatchVerdict::keep;
    if (master)
      say(format_a("  Module ", 9) + format_i(e.ModulNr, 6) +
          " has erroneous start-up cost data (zero cost or zero min prod.)");
    return MatchVerdict::remove;
  }

  MatchVerdict missing(Startkostenhet& e) {
    if (master)
      say(format_a("  Module", 9) + format_i(e.ModulNr, 6) + " is assigned start-up costs, but does not exists!");
    return MatchVerdict::remove;
  }

  void dropped(Startkostenhet& e) { e.Modulindeks = 0; }
};

// One listing line: the four integers and up to 168 running states; the
// states after the 168th go on further lines of up to 168 each.
int write_states(int unit, std::int32_t enhet, std::int32_t nivaa, std::int32_t scenario, std::int32_t uke_nr,
                 const PArray<float, 4>& d, std::int32_t uke, std::string& line) {
  line.clear();
  append_i(line, enhet, 4);
  append_i(line, nivaa, 4);
  append_i(line, scenario, 4);
  append_i(line, uke_nr, 4);
  std::int32_t on_line = 0;
  for (std::int32_t p = d.lower(2); p <= d.upper(2); ++p) {
    if (on_line == kVerdierPerLinje) {
      if (const int st = write_line(unit, line); st != 0) return st;
      line.clear();
      on_line = 0;
    }
    append_f(line, d(uke, p, scenario, nivaa), 6, 3);
    ++on_line;
  }
  return write_line(unit, line);
}

}  // namespace

void AllokerStartkostenheter(StartkostData& data, std::int32_t siste_uke, std::int32_t scenarier,
                             std::int32_t prisnivaaer, std::int32_t perioder, bool fil_finnes) {
  data.Gjeldende = 0;
  if (!fil_finnes || data.AntEnheter < 1) {
    off(data);
    return;
  }
  data.Enheter.resize(static_cast<std::size_t>(data.AntEnheter));
  data.SumStartkost = 0.0;
  const std::int32_t w = std::max<std::int32_t>(siste_uke, 0);
  const std::int32_t p = std::max<std::int32_t>(perioder, 0);
  for (Startkostenhet& e : data.Enheter) {
    e = Startkostenhet{};
    e.Driftstilstand.allocate({0, 1, 1, 1}, {w + 1, p, std::max(scenarier, 0), std::max(prisnivaaer, 0)});
    e.Periodeverdier.allocate_extents({p});
    e.Radnummer.allocate_extents({p});
  }
}

void LesStartkostVariabel(StartkostData& data, std::string_view name, std::string_view value, int& status) {
  if (status != 0) return;
  status = run_setter(kStartkostVariabler, data, name, value);
}

void KontrollerStartkost(StartkostData& data, std::int32_t NMOD, std::span<const std::int32_t> Modulnummer,
                         std::int32_t NPUMP, std::span<const std::int32_t> Pumpemodul,
                         std::span<const std::int32_t> Modulposisjon, bool sekvensiell, bool master, int& status) {
  const int incoming = status;
  int own = 0;
  if (!data.BrukStartkost) {
    data.AntEnheter = 0;
  } else if (!sekvensiell) {
    if (master) {
      say("");
      say("Start-up costs will only work with sequential time resolution");
    }
    own = 1;
    off(data);
  } else {
    data.Anleggsenhet.release();
    data.Pumpeenhet.release();
    if (NMOD > 0) data.Anleggsenhet.allocate_extents({NMOD});
    if (NPUMP > 0) data.Pumpeenhet.allocate_extents({NPUMP});
    StartkostRegler regler{data, NMOD, Modulnummer, NPUMP, Pumpemodul, Modulposisjon, master};
    const std::int32_t n = static_cast<std::int32_t>(data.Enheter.size());
    const MatchResult r = match_entries(data.Enheter, n, regler, true);
    if (r.removed_any && r.kept == 0) {
      off(data);
    } else {
      data.AntEnheter = r.kept;
    }
    if (data.BrukStartkost && master) {
      say("");
      say(" Using start-up cost on hydro power plant(s)");
      say("");
    }
  }
  status = incoming != 0 ? incoming : own;
}

int SkrivDriftstilstandFil(const StartkostData& data, std::int32_t scenarier, std::int32_t uker,
                           std::int32_t prisnivaaer, std::int32_t forste_uke, std::int32_t siste_uke,
                           std::int32_t kjoreuke1) {
  const std::string target = os_path(kListeFil);
  if (const int held = unit_of_file(target); held != 0) (void)close_unit(held);
  const std::string temp_name = std::string(kListeFil) + ".tmp";
  const int unit = FREE_UNIT();
  int status = opeseq(unit, temp_name, "REPLACE", "WRITE");
  if (status != 0) return status;
  std::string line;
  const std::int32_t n = std::min<std::int32_t>(data.AntEnheter, static_cast<std::int32_t>(data.Enheter.size()));
  for (std::int32_t i = 1; i <= n && status == 0; ++i) {
    const PArray<float, 4>& d = data.enhet(i).Driftstilstand;
    if (!d.has_storage()) continue;
    for (std::int32_t l = 1; l <= std::min(prisnivaaer, d.upper(4)) && status == 0; ++l) {
      for (std::int32_t s = 1; s <= std::min(scenarier, d.upper(3)) && status == 0; ++s) {
        // The line labelled w holds run week w, the week index w less the
        // run's first week plus 1; weeks of the window outside the run or
        // the table have no line.
        const std::int32_t siste_indeks = std::min(uker, d.upper(1));
        for (std::int32_t uke_nr = forste_uke; uke_nr <= siste_uke && status == 0; ++uke_nr) {
          const std::int64_t k = static_cast<std::int64_t>(uke_nr) - kjoreuke1 + 1;
          if (k < 1) continue;
          if (k > siste_indeks) break;
          status = write_states(unit, i, l, s, uke_nr, d, static_cast<std::int32_t>(k), line);
        }
      }
    }
  }
  if (const int st = CLOSE_UNIT(unit); status == 0) status = st;
  std::error_code ec;
  // Put in place only while the temporary file is the one written here.
  if (status == 0 && place_finished_file(temp_name, kListeFil) != 0) status = kIoErrWrite;
  if (status != 0) remove_own_file(os_path(temp_name));
  return status;
}

void SkrivStartkostnader(StartkostData& data, bool master, std::int32_t forste_uke, std::int32_t siste_uke,
                         std::int32_t scenarier, std::int32_t uker, std::int32_t prisnivaaer, std::int32_t prisskala,
                         std::string_view valuta, std::int32_t kjoreuke1) {
  if (!data.BrukStartkost) return;
  if (master) {
    // A listing that cannot be written is skipped; the summary still follows.
    (void)SkrivDriftstilstandFil(data, scenarier, uker, prisnivaaer, forste_uke, siste_uke, kjoreuke1);
    const float sum = static_cast<float>(data.SumStartkost * 0.01);
    // A zero divisor cannot come from a run (at least one scenario and
    // price level, scale 1 or 10); it is taken as 1 rather than printing
    // an infinity.
    const std::int64_t product = static_cast<std::int64_t>(scenarier) * prisnivaaer * prisskala;
    const float divisor = static_cast<float>(product == 0 ? 1 : product);
    say(fixed_width("  Average start-up costs: ", 26) + format_f(sum / divisor, 18, 2) + " M" + format_a(valuta, 3));
  }
  for (Startkostenhet& e : data.Enheter) e.Driftstilstand.release();
  data.Enheter.clear();
  data.Enheter.shrink_to_fit();
  data.AntEnheter = 0;
  data.Anleggsenhet.release();
  data.Pumpeenhet.release();
}

void SkrivStartkostXml(const StartkostData& data, bool eksempel, XML_FILE& xml, int& status) {
  status = 0;
  const std::int32_t n = std::min<std::int32_t>(data.AntEnheter, static_cast<std::int32_t>(data.Enheter.size()));
  if (!eksempel && !(data.BrukStartkost && n > 0)) return;
  KontrollSeksjon w(xml, "\"StartCostHPP\"");
  w.open_plain("StartCostHPP");
  w.logical("USEStartCost", data.BrukStartkost, "T is use start cost on hydro power plant, F is not");
  w.close("StartCostHPP");
  // The euro sign as the single byte of code page 1252; the control copy
  // declares that encoding.
  static const std::string kCostComment = std::string("Start cost in [kNOK or k") + '\x80' + "]";
  for (std::int32_t i = 1; i <= n; ++i) {
    const Startkostenhet& e = data.enhet(i);
    const std::string_view tag = e.ErPumpe ? "StartCostHPump" : "StartCostHPP";
    w.set_label(e.ErPumpe ? "\"StartCostHPump\"" : "\"StartCostHPP\"");
    w.open_module(tag, e.ModulNr, e.ModulName);
    w.real("StartCost", e.StartCost, kCostComment);
    w.real("InitialStart", e.InitialStart, "Initial start condition - 1=spinning,0=stop");
    if (e.QMinProd > 0.0F) {
      w.real("QMinProd", e.QMinProd, "Minimum production in [%] of max flow [m3/s]");
    } else {
      w.real("PMinProd", e.PMinProd, "Minimum production in [MW]");
    }
    w.close(tag);
  }
  status = w.finish();
}

}  // namespace vardolin
