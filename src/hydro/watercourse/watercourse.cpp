// Operations on the watercourse records: module and pump defaults, look-ups
// by number, releasing and copying curves, and the conversion of the
// internal-number links of old watercourse files.

#include "hydro/watercourse/watercourse.hpp"

#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"

#include <algorithm>
#include <string>

namespace vardolin {

// The result points into the constant table and is not owned by the caller. Null tells the caller
// that the type has no group, which the writer uses to turn to its own layouts.
const Restriksjonsgruppe* finn_restriksjonsgruppe(std::int32_t type) {
  for (const auto& g : kRestriksjonsgrupper)
    if (g.type == type) return &g;
  return nullptr;
}

// Assigning a fresh record sets the defaults and frees the curves the old one owned, so references
// to those curves end here.
void NullstillModul(Vannkraftmodul& modul) { modul = Vannkraftmodul{}; }

void InitModul(Vannkraftmodul& modul) { NullstillModul(modul); }

void InitPumpe(Pumpe& pumpe) { pumpe = Pumpe{}; }

// Gives the one-based index of the first module with the number, or 0 when none has it. The search
// stops at the smaller of the count and the modules held.
std::int32_t FinnModulIndeks(const Vassdrag& vassdrag, std::int32_t modulnr) {
  const std::int32_t n = std::min<std::int32_t>(vassdrag.AntModuler, static_cast<std::int32_t>(vassdrag.Moduler.size()));
  for (std::int32_t i = 1; i <= n; ++i)
    if (vassdrag.modul(i).Modulnr == modulnr) return i;
  return 0;
}

// The same search by internal number, which links use in files before version 97.
std::int32_t FinnModulIndeksIntnr(const Vassdrag& vassdrag, std::int32_t internnr) {
  const std::int32_t n = std::min<std::int32_t>(vassdrag.AntModuler, static_cast<std::int32_t>(vassdrag.Moduler.size()));
  for (std::int32_t i = 1; i <= n; ++i)
    if (vassdrag.modul(i).Internnr == internnr) return i;
  return 0;
}

std::int32_t FinnInternIndeks(const Vassdrag& vassdrag, std::int32_t internnr) {
  return FinnModulIndeksIntnr(vassdrag, internnr);
}

// Releasing an empty pointer is allowed, and the status, when asked for, is always 0.
void FrigiModulPost(std::unique_ptr<Sluttuketabell>& tabell, std::int32_t* status) {
  tabell.reset();
  if (status != nullptr) *status = 0;
}

void FrigiSluttuketabell(std::unique_ptr<Sluttuketabell>& tabell) { tabell.reset(); }

void FrigiUkekurve(std::unique_ptr<Ukekurve>& kurve, std::int32_t* status) { FrigiModulPost(kurve, status); }

void FrigiModulPQKurver(PQKurveliste& liste) {
  if (liste.size() == 0) return;
  liste.frigi();
}

// Copies the first n curves. A negative n or a source with fewer curves leaves the target
// untouched, without a message.
void KopierPQKurver(std::int32_t n, PQKurveliste& til, const PQKurveliste& fra) {
  if (n < 0 || fra.size() < n) return;
  // The target grows when needed but is not cut: with 5 curves in it and n = 3, curves 4 and 5
  // stay as they were.
  if (!til.tildelt || til.size() < n) {
    til.kurver.resize(static_cast<std::size_t>(n));
    til.tildelt = true;
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    const DetdPQKurve& f = fra(i);
    DetdPQKurve& t = til(i);
    t.AntPkt = f.AntPkt;
    t.SisteUke = f.SisteUke;
    t.Energiekvivalent = f.Energiekvivalent;
    t.Vannforing = f.Vannforing;  // deep copies: new storage
    t.Produksjon = f.Produksjon;
  }
}

// The new curve belongs to the caller and holds both the points as read in and those in use.
std::unique_ptr<Ukekurve> kopier_ukekurve(const Ukekurve& kurve) {
  auto ny = std::make_unique<Ukekurve>();
  ny->AntPktInnlest = kurve.AntPktInnlest;
  ny->UkerInnlest = kurve.UkerInnlest;
  ny->VerdierInnlest = kurve.VerdierInnlest;
  ny->AntPkt = kurve.AntPkt;
  ny->Uker = kurve.Uker;
  ny->Verdier = kurve.Verdier;
  return ny;
}

// Lets callers work with a reference whether or not the curve exists. It changes the record by
// filling an empty pointer, and the reference lasts until that pointer is reset.
Ukekurve& sikre_ukekurve(std::unique_ptr<Ukekurve>& kurve) {
  if (!kurve) kurve = std::make_unique<Ukekurve>();
  return *kurve;
}

Punktkurve& sikre_punktkurve(std::unique_ptr<Punktkurve>& kurve) {
  if (!kurve) kurve = std::make_unique<Punktkurve>();
  return *kurve;
}

// Replaces the points of a curve. Surplus entries in the longer list are dropped: 3 weeks with 2
// values give 2 points. The lists must not view the curve's own arrays, which are released before
// the copying starts.
void sett_ukepunkter(Ukekurve& kurve, std::span<const std::int32_t> uker, std::span<const float> verdier) {
  const auto n = static_cast<std::int32_t>(std::min(uker.size(), verdier.size()));
  kurve.AntPkt = n;
  kurve.Uker.release();
  kurve.Verdier.release();
  // Empty input leaves the curve with AntPkt 0 and no storage.
  if (n <= 0) return;
  kurve.Uker.allocate_extents({n});
  kurve.Verdier.allocate_extents({n});
  for (std::int32_t i = 1; i <= n; ++i) {
    kurve.Uker(i) = uker[static_cast<std::size_t>(i - 1)];
    kurve.Verdier(i) = verdier[static_cast<std::size_t>(i - 1)];
  }
}

namespace {

// Two empty lines before and after set the message apart on the console, as in the writer's
// failure messages.
void melding(std::initializer_list<std::string> linjer) {
  console_write_line("");
  console_write_line("");
  for (const auto& l : linjer) console_write_line(" " + l);
  console_write_line("");
  console_write_line("");
}

// Module number of the module with internal number `intern`; 0 and a
// message when none has it.
int konverter(const Vassdrag& v, std::int32_t intern, std::int32_t& modulnr, const std::string& hvem,
              const std::string& felt) {
  // The search gives an index, and the module number is then read from that module: internal
  // number 3 held by module 1200 gives 1200.
  const std::int32_t i = FinnInternIndeks(v, intern);
  if (i == 0) {
    melding({"Feil ved konvertering av internnummer i vassdrag " + v.Systemnavn,
             hvem + ": " + felt + " peker paa internnr " + format_i(intern, 5, 5) + ", som ingen modul har.",
             "Koblingen settes til 0."});
    modulnr = 0;
    return 1;
  }
  modulnr = v.modul(i).Modulnr;
  return 0;
}

}  // namespace

// Turns internal-number links into module numbers and moves the record to its conversion version.
// A link to an unknown internal number becomes 0 with a message, and the work goes on; the result
// is then 1. Records from version 100 on are left alone.
int KonverterInternnr(Vassdrag& v) {
  if (v.Versjon >= 100) return 0;
  // This must be read before the next line overwrites the version it depends on.
  const bool har_modulnumre = v.Versjon >= 97;
  v.Versjon = v.Konverteringsversjon;
  // From version 97 a file gives its links and pump connections as module
  // numbers already (and no internal-number links): rebuilding them from the
  // internal numbers would erase them.
  if (har_modulnumre) return 0;
  int status = 0;
  for (std::int32_t m = 1; m <= v.AntModuler; ++m) {
    Vannkraftmodul& mod = v.modul(m);
    const std::string hvem = "Modulnr " + format_i(mod.Modulnr, 5, 5);
    struct Lenke {
      std::int32_t Vannkraftmodul::*intern;
      std::int32_t Vannkraftmodul::*modul;
      const char* navn;
    };
    // Pairs each old link field with its new one through member pointers, so the three links go
    // through the same steps.
    static constexpr Lenke kLenker[] = {
        {&Vannkraftmodul::StasjonTil, &Vannkraftmodul::StasjonTilModul, "Stasjonstapping"},
        {&Vannkraftmodul::ForbiTil, &Vannkraftmodul::ForbiTilModul, "Forbitapping"},
        {&Vannkraftmodul::FlomTil, &Vannkraftmodul::FlomTilModul, "Flom"},
    };
    for (const auto& l : kLenker) {
      const std::int32_t intern = mod.*l.intern;
      if (intern <= 0) {
        // Zero and negative values are no internal numbers and are carried over as they stand,
        // without a search.
        mod.*l.modul = intern;
      } else {
        std::int32_t nr = 0;
        if (konverter(v, intern, nr, hvem, l.navn) != 0) status = 1;
        mod.*l.modul = nr;
      }
    }
  }
  for (std::int32_t p = 1; p <= v.AntPumper; ++p) {
    Pumpe& pumpe = v.pumpe(p);
    const std::string hvem = "Modulnr pumpe " + format_i(pumpe.Modulnr, 5, 5);
    if (pumpe.TilkobletIntern <= 0) {
      pumpe.TilkobletModul = pumpe.TilkobletIntern;
    } else {
      // The index is needed here, and not just the number, because the module is also marked as
      // having a pump connected.
      const std::int32_t i = FinnInternIndeks(v, pumpe.TilkobletIntern);
      if (i == 0) {
        std::int32_t nr = 0;
        // Called for its message and status; the search already failed above, so the number it
        // gives back is not used.
        if (konverter(v, pumpe.TilkobletIntern, nr, hvem, "Tilkobling") != 0) status = 1;
        pumpe.TilkobletModul = 0;
      } else {
        pumpe.TilkobletModul = v.modul(i).Modulnr;
        v.modul(i).PumpeTilkoblet = kSann;
      }
    }
    // Unlike the connection, a pumped-to or pumped-from field without an internal number leaves
    // the module number field as it was.
    if (pumpe.TilIntern > 0) {
      std::int32_t nr = 0;
      if (konverter(v, pumpe.TilIntern, nr, hvem, "Pumpes til") != 0) status = 1;
      pumpe.TilModul = nr;
    }
    if (pumpe.FraIntern > 0) {
      std::int32_t nr = 0;
      if (konverter(v, pumpe.FraIntern, nr, hvem, "Pumpes fra") != 0) status = 1;
      pumpe.FraModul = nr;
    }
  }
  return status;
}

}  // namespace vardolin
