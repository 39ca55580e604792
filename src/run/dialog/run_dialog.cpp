// The run dialog KjoreDialog and the broadcast of its answers BcastDialogsvar.
//
// Every process runs the same chain of steps. The master asks; in a run of
// several processes it broadcasts the answer code of every question up to
// the week broadcasts, so that all processes walk the same steps and meet at
// the same collective operations. After the week broadcasts a "^" that
// would lead back past them is refused and the question asked again; EXIT
// (or an answer file that runs dry) then makes the master skip its
// remaining questions and tell the others in the header of the answer
// broadcast, and every process leaves with status 1.
#include "run/dialog/run_dialog.hpp"

#include <mpi.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assembly/period/run_period.hpp"
#include "assembly/startres/start_reservoir.hpp"
#include "config/environment/environment.hpp"
#include "hydro/dialog/run_dialog_support.hpp"
#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_wait.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/answer_reader.hpp"
#include "util/terminal/file_answers.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/prompts.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

constexpr int kRot = 0;
// The question of the area data file.
constexpr const char* kOmraadefilSporsmaal = "Fil med enmagasinmodelldata";
constexpr const char* kAarSporsmaal = "Tast }rene som skal simuleres eller filnavn";

void skriv(const std::vector<std::string>& linjer) {
  for (const auto& l : linjer) console_write_line(l);
}

// The steps of the dialog, in the order the questions come.
enum class Steg {
  Omraadefil,    // area data file
  Standarduke,   // week limits and default start week
  Serie,         // series or parallel
  Startuke,      // start week
  SluttSim,      // end of simulation
  SluttKutt,     // end of new cuts
  Startdogn,     // start day
  Uker,          // weeks to every process
  Priser,        // price series and price model
  Aar,           // inflow years (master)
  AarFelles,     // inflow years to every process
  Startmagasin,  // contract check and start reservoirs
  Koder,         // execution codes (master)
  Parametre,     // parameters (master)
  Grupper,       // hydraulic groups
  Svar,          // answers to every process
};

class Dialog {
 public:
  Dialog(Dialoginndata& inn, Kjoreparametre& par, KjorekontrollRecord& kk, const MPIProsessRecord& mpi,
         const Dialogtjenester& t)
      : inn_(inn), p_(par), kk_(kk), t_(t) {
    parallell_ = (mpi.Parallell & 1) != 0 && mpi.AntProsesser > 1;
    master_ = (mpi.Master & 1) != 0;
    egen_ = mpi.ProsessNr;
    mpi_ok_ = mpi_active();
  }

  int kjor();

 private:
  // ----- collective helpers (no-ops without several processes)
  // Broadcasts one integer from the master; prints the failure line.
  bool bcast(std::int32_t& v, std::string_view tekst) {
    if (!parallell_ || !mpi_ok_) return true;
    const int rc = mpi_bcast_waiting(&v, 1, MPI_INT32_T, kRot, MPI_COMM_WORLD);
    if (rc == MPI_SUCCESS) return true;
    console_write_line(std::string(tekst) + std::to_string(rc));
    return false;
  }
  // The largest status of all processes, so that every process takes the
  // same turn after a read that each does itself.
  int felles_status(int st) {
    if (!parallell_ || !mpi_ok_) return st;
    int ut = st;
    (void)mpi_allreduce_waiting(&st, &ut, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    return ut;
  }
  bool barriere(std::string_view tekst) {
    if (!mpi_ok_) return true;
    const int rc = mpi_barrier();
    if (rc == 0) return true;
    console_write_line(std::string(tekst) + std::to_string(rc));
    return false;
  }
  // One-process broadcasts of the years still take place.
  bool bcast_alltid(std::int32_t& v, std::string_view tekst) {
    if (!mpi_ok_) return true;
    const int rc = mpi_bcast_waiting(&v, 1, MPI_INT32_T, kRot, MPI_COMM_WORLD);
    if (rc == MPI_SUCCESS) return true;
    console_write_line(std::string(tekst) + std::to_string(rc));
    return false;
  }
  void utskrift(std::string_view linje) {
    if (master_) console_write_line(linje);
  }

  // ----- steps
  int omraadefil(bool& forlat);
  void standarduke();
  void kuttsjekk();
  // The week questions: returns the answer code (1 kept, 3 value, 2 escape).
  int spor_uke(std::string_view ledetekst, std::int32_t& verdi, std::int32_t lav, std::int32_t hoy, bool tom_til_hoy);
  int prisdata();
  Steg aar();
  Steg fri_rekkefolge();
  bool les_aarsfil(const std::string& navn);
  Steg startmagasin(int& status);
  Steg koder(int& status);
  Steg parametre();

  // True when a "^" must be refused here (several processes, a plain "^").
  // EXIT (or an answer file that has run dry) sets forlatt_ instead.
  bool nekt_tilbake() {
    if (!parallell_) return false;
    if (FLEX_EXIT_CODE('E') == 2) {
      forlatt_ = true;
      return false;
    }
    utskrift(" Kan ikke g} tilbake forbi dette punktet i en parallell kj|ring.");
    return true;
  }

  Dialoginndata& inn_;
  Kjoreparametre& p_;
  KjorekontrollRecord& kk_;
  const Dialogtjenester& t_;
  bool parallell_ = false;
  bool master_ = true;
  int egen_ = 0;
  bool mpi_ok_ = false;
  bool forlatt_ = false;  // the master left the dialog after the week broadcasts
  bool fri_ = false;      // the years were given in free order
  bool tilbake_fra_koder_ = false;  // the master went back from the code menu
  std::int32_t forste_kuttuke_ = -1;
  std::int32_t siste_kuttuke_ = 1300;
  std::int32_t U_ = 0;
  std::int32_t L_ = 0;
  Omraadeverdier omr_;
  std::string seriesvar_ = "PARALLELL";
};

// The area data file. Returns 0 with the area read, 1 for a failure that ends the
// dialog; forlat = true when the user left at this question.
int Dialog::omraadefil(bool& forlat) {
  forlat = false;
  for (;;) {
    std::int32_t kode = 3;  // 3 a name, 2 escape
    std::string felt = inn_.Omraadefil;
    if (!inn_.Overleveringsmodus && master_) {
      for (;;) {
        std::string tekster[1] = {felt};
        int antall = 1;
        // The name the field holds is not shown: a blank answer does not
        // take it, and a name in parentheses would look like a default. (A
        // prompt that begins with a blank shows no current value.)
        const int k = FLEX_TEXT(tekster, std::string(" ") + kOmraadefilSporsmaal, ", ?", antall, 60);
        if (k == 2) {
          kode = 2;
          break;
        }
        if (k == 3 || k == 1) {
          felt = k == 3 ? tekster[0] : std::string();
          break;
        }
      }
    }
    if (parallell_ && mpi_ok_) {
      // The answer code, then the 60-character name in the following 240 bytes.
      std::int32_t blokk[61] = {};
      blokk[0] = kode;
      char* tegn = reinterpret_cast<char*>(&blokk[1]);
      std::memset(tegn, ' ', 240);
      std::memcpy(tegn, felt.data(), std::min<std::size_t>(felt.size(), 60));
      const int rc = mpi_bcast_waiting(blokk, 61, MPI_INT32_T, kRot, MPI_COMM_WORLD);
      if (rc != MPI_SUCCESS) {
        console_write_line(" Feil ved bcast enmd-filnamn " + std::to_string(rc));
        return 1;
      }
      kode = blokk[0];
      felt = std::string(trimmed(std::string_view(tegn, 60)));
    }
    if (kode == 2) {
      forlat = true;
      return parallell_ ? 1 : 0;
    }
    felt = std::string(trimmed(felt));
    if (felt.empty()) {
      if (inn_.Overleveringsmodus) return 1;  // nothing to ask: a blank name cannot be mended
      // No default is offered: a blank answer from a file or a pipe is
      // refused (the dialog then ends), at a terminal it is asked again.
      if (master_) (void)flex_refuse_batch_answer("", kOmraadefilSporsmaal);
      continue;
    }
    if (felt != trimmed(inn_.Omraadenavn)) {
      std::string naken = felt;
      std::string mappe;
      std::string endelse;
      SPLIT_FILENAME(naken, mappe, endelse);
      inn_.Omraadenavn = std::string(trimmed(fixed_width(naken, 20)));
    }
    std::string fullt = felt;
    BUILD_FILENAME(fullt, "", "ENMD");
    inn_.Omraadefil = fullt;
    omr_ = Omraadeverdier{};
    int st = t_.les_enmd ? t_.les_enmd(fullt, inn_.Omraadenavn, omr_) : 1;
    st = felles_status(st);
    // The file that failed may be one the area file leads to.
    flex_note_file_answer(omr_.Feilfil.empty() ? fullt : omr_.Feilfil, st != 0);
    if (st == 0) return 0;
    console_write_line("");
    // In hand-over mode nobody can name another file: end instead of
    // reading the same file again without end.
    if (inn_.Overleveringsmodus) return 1;
    // An area file that cannot be read is a refused answer when the answers
    // come from a file or a pipe.
    if (master_) (void)flex_refuse_batch_answer(felt, kOmraadefilSporsmaal);
  }
}

// JSTART, the week limits and the default start week.
void Dialog::standarduke() {
  std::string verdi;
  int st = 0;
  LesNokkelverdi("TFINVERS.DATA", "JSTART", verdi, st);
  std::int32_t JSTART = 1;
  const std::string_view v = trimmed(verdi);
  if (!v.empty()) {
    std::int32_t tall = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), tall);
    if (r.ec == std::errc() && r.ptr == v.data() + v.size()) JSTART = tall;
  }
  U_ = std::min(omr_.SisteVannverdiuke, siste_kuttuke_);
  L_ = std::min(U_, std::max({JSTART, forste_kuttuke_, 1}));
  // Stored cuts of fewer weeks than the data set's narrow the weeks the
  // questions below accept: say so before a week beyond them is refused.
  if ((kk_.FraLagredeKutt & 1) != 0 && siste_kuttuke_ < omr_.SisteVannverdiuke) {
    utskrift(" The cuts of KUTT.SDDP cover weeks " + std::to_string(forste_kuttuke_) + "-" +
             std::to_string(siste_kuttuke_) + " only (the data set's weeks run to " + std::to_string(omr_.SisteVannverdiuke) +
             "): the weeks of the run must lie within them.");
  }
  p_.jstart = std::max(std::min(omr_.ForsteVannverdiuke, U_), L_);
}

// The cut check of code KUTT and of the option "-startcut".
void Dialog::kuttsjekk() {
  if (forste_kuttuke_ <= p_.jslOpt && p_.jslOpt <= siste_kuttuke_) {
    kk_.Startkuttmodus = 1;
    return;
  }
  utskrift("");
  utskrift(" Warning: Cuts not available for week " + std::to_string(p_.jslOpt));
  utskrift(" Warning: Continuing without old cuts");
  utskrift("");
  kk_.Startkuttmodus = 0;
}

int Dialog::spor_uke(std::string_view ledetekst, std::int32_t& verdi, std::int32_t lav, std::int32_t hoy,
                     bool tom_til_hoy) {
  if (tom_til_hoy && verdi <= 0) verdi = hoy;
  verdi = std::max(lav, std::min(verdi, hoy));
  for (;;) {
    int v[1] = {verdi};
    int antall = 1;
    const int k = FLEX_INT(v, ledetekst, ",<> , ?", antall, lav, hoy);
    if (k == 0) continue;
    if (k == 3) verdi = v[0];
    return k == 2 ? 2 : k;
  }
}

// The price series and the price model. Status 0 or 1.
int Dialog::prisdata() {
  if (!omr_.HarPrismodell) return 0;
  const auto feil = [this](std::string_view tekst) {
    console_write_line("");
    console_write_line(std::string(tekst) + "avslutter Vardolin");
    if (inn_.Overleveringsmodus) {
      console_write_line("");
      console_write_line("");
      PAUSE_LINES(1);
    }
    return 1;
  };
  int st = t_.les_prisdata ? t_.les_prisdata(p_) : 0;
  if (felles_status(st) != 0) return feil("Feil ved lesing av prisrekke, ");
  st = t_.kontroller_prismodell ? t_.kontroller_prismodell(p_) : 0;
  // The profiles and their reports follow the check whatever it found.
  if (t_.skriv_prisprofil_sammenlikning) t_.skriv_prisprofil_sammenlikning();
  if (st == 0 && t_.les_prismodell) st = t_.les_prismodell();
  if (felles_status(st) != 0) return feil("Feil ved lesing av prismodell, ");
  return 0;
}

// On the master: the start year and the count, or free order.
Steg Dialog::aar() {
  const std::int32_t forste = inn_.ForsteTilsigsaar;
  const std::int32_t siste = inn_.ForsteTilsigsaar + inn_.AntallTilsigsaar - 1;
  for (;;) {
    int v[1] = {p_.StaarSim};
    int antall = 1;
    const int k = FLEX_INT(v, dialog_startaar_ledetekst(p_.StaarSim, p_.NSim), ",<> VALG ,", antall, forste, siste);
    if (k == 2) return Steg::AarFelles;  // empty answer: both stay
    if (k == 3) {
      if (nekt_tilbake()) continue;
      return forlatt_ ? Steg::AarFelles : Steg::Standarduke;
    }
    if (k == 1) {
      const Steg s = fri_rekkefolge();
      if (s == Steg::Aar) continue;
      return s;
    }
    if (k == 4) {
      p_.StaarSim = v[0];
      p_.NSim = forste + inn_.AntallTilsigsaar - p_.StaarSim;
      const std::int32_t maks = p_.NSim;
      bool tilbake = false;
      for (;;) {
        int n[1] = {p_.NSim};
        int c = 1;
        const int kn = FLEX_INT(n, "Antall tilsigs}r som skal simuleres", ",<> , ?", c, 1, maks);
        if (kn == 0) continue;
        if (kn == 2) tilbake = true;
        if (kn == 3) p_.NSim = n[0];
        break;
      }
      if (tilbake) continue;
      return Steg::AarFelles;
    }
    skriv(dialog_tekst_startaar(forste, inn_.AntallTilsigsaar));
  }
}

// The years typed in any order, or a file of years. Returns
// Steg::Aar to ask the start year again.
Steg Dialog::fri_rekkefolge() {
  const std::int32_t forste = inn_.ForsteTilsigsaar;
  const std::int32_t siste = inn_.ForsteTilsigsaar + inn_.AntallTilsigsaar - 1;
  for (;;) {
    std::string tekster[1];
    int antall = 1;
    const int k = FLEX_TEXT(tekster, kAarSporsmaal, "", antall, 19);
    if (k == 1) return Steg::Aar;
    const std::string svar(trimmed(tekster[0]));
    if (k != 2 || svar.empty()) {
      skriv(dialog_tekst_fri_rekkefolge(inn_.AntallTilsigsaar));
      continue;
    }
    if (std::all_of(svar.begin(), svar.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      FLEX_PUSH(svar);
      std::vector<int> liste(70, forste);
      int n = 70;
      const int kl = FLEX_INT(liste, kAarSporsmaal, "70,<> ?", n, forste, siste);
      if (kl == 1) return Steg::Aar;
      if (kl == 2 && n >= 1) {
        p_.NSim = n;
        p_.Simuleringsaar.assign(liste.begin(), liste.begin() + n);
        fri_ = true;
        return Steg::AarFelles;
      }
    }
    if (les_aarsfil(svar)) return Steg::AarFelles;
  }
}

// Reads the simulation years from a file; false to ask for years or a file
// again (the file could not be opened or read, or "^" was answered).
bool Dialog::les_aarsfil(const std::string& navn) {
  const std::size_t navnelinje = console_lines_read();  // the line that named the file
  const std::int32_t forste = inn_.ForsteTilsigsaar;
  const std::int32_t siste = inn_.ForsteTilsigsaar + inn_.AntallTilsigsaar - 1;
  const int enhet = FREE_UNIT();
  const int st = opeseq(enhet, navn, "UNKNOWN", "READ");
  if (st != 0) {
    console_write_line("");
    console_write_line(" Feil ved aapning av " + navn);
    ERMSG(st);
    flex_note_file_answer(navn, true);
    // From a file or a pipe the name is refused (the question then takes the queued EXIT).
    (void)flex_refuse_batch_answer(navn, kAarSporsmaal, navnelinje);
    return false;
  }
  (void)CLOSE_UNIT(enhet);
  std::int32_t nsim = std::min(p_.NSim, inn_.AntallTilsigsaar);
  for (;;) {
    int n[1] = {nsim};
    int c = 1;
    const int k = FLEX_INT(n, " Tast antall simulerings}r", ",<> ?", c, 1, inn_.AntallTilsigsaar);
    if (k == 1) return false;
    if (k == 2) {
      nsim = n[0];
      break;
    }
  }
  // Free format: numbers with blanks, commas or line ends between them.
  std::ifstream fil(os_path(navn), std::ios::binary);
  std::stringstream innhold;
  innhold << fil.rdbuf();
  std::string tekst = innhold.str();
  std::replace(tekst.begin(), tekst.end(), ',', ' ');
  std::istringstream tall(tekst);
  std::vector<std::int32_t> aar;
  std::string ord;
  while (static_cast<std::int32_t>(aar.size()) < nsim && tall >> ord) {
    std::int32_t a = 0;
    const auto r = std::from_chars(ord.data(), ord.data() + ord.size(), a);
    if (r.ec != std::errc() || r.ptr != ord.data() + ord.size()) break;
    aar.push_back(a);
  }
  if (static_cast<std::int32_t>(aar.size()) < nsim) {
    console_write_line("");
    console_write_line(" Feil ved lesing av " + navn + ": " + std::to_string(nsim) + " }r ventet, " +
                       std::to_string(aar.size()) + " lest");
    flex_note_file_answer(navn, true);
    (void)flex_refuse_batch_answer(navn, kAarSporsmaal, navnelinje);
    return false;
  }
  flex_note_file_answer(navn, false);
  for (std::int32_t i = 0; i < nsim; ++i) {
    std::int32_t& a = aar[static_cast<std::size_t>(i)];
    if (a < 1900) a += 1900;
    if (a >= forste && a <= siste) continue;
    skriv(dialog_tekst_ulovlig_aar(i + 1, a, forste, siste));
    for (;;) {
      int v[1] = {std::max(forste, std::min(a, siste))};
      int c = 1;
      const int k = FLEX_INT(v, "Tast riktig simulerings}r", ",<> ?", c, forste, siste);
      if (k == 1) return false;
      if (k == 2) {
        a = v[0];
        break;
      }
    }
  }
  p_.NSim = nsim;
  p_.Simuleringsaar = aar;
  fri_ = true;
  return true;
}

// On the master in interactive mode: the start-reservoir entry.
// Returns Steg::Koder to go on, Steg::Aar (one process) to go back, or
// Steg::Svar after a failure (status set) or after leaving.
Steg Dialog::startmagasin(int& status) {
  for (;;) {
    if (t_.sorter_modulnummer) t_.sorter_modulnummer();
    const int st = t_.startmagasin ? t_.startmagasin(p_.Startfylling) : 0;
    if (st != 0) {
      status = 1;
      return Steg::Svar;
    }
    if (FLEX_EXIT_CODE('E') > 0) {
      if (!parallell_) return Steg::Aar;
      if (nekt_tilbake()) continue;
      return Steg::Svar;  // left
    }
    return Steg::Koder;
  }
}

// On the master: the execution codes.
Steg Dialog::koder(int& status) {
  const bool med_tavo = omr_.HarPrismodell && !p_.SerieSimulering;
  const std::string_view kodeliste = med_tavo ? "UTS PRO DET KUTT TAVO ," : "UTS PRO DET KUTT ,";
  const int n = med_tavo ? 6 : 5;  // keywords, "," last
  for (;;) {
    const int k = FLEX_CODE(1, "/ Tast utf|relseskode (eller RETURN)", kodeliste, 0);
    if (k == n) return Steg::Parametre;
    if (k == n + 1) return Steg::Startmagasin;
    if (k == 1) {
      if (t_.skriv_magasinfylling && t_.skriv_magasinfylling(p_.Startfylling) != 0) {
        status = 1;
        return Steg::Svar;
      }
      if (!inn_.Pumpenavn.empty()) skriv(dialog_tekst_pumper(inn_.Pumpenavn, inn_.PumpeFra, inn_.PumpeTil));
    } else if (k == 2) {
      if (!p_.Tilsigsprognose.empty()) p_.Tilsigsprognose[0] = true;
      if (t_.sett_omraade_indekser) t_.sett_omraade_indekser(true);
    } else if (k == 3) {
      for (;;) {
        const int d = FLEX_CODE(2, "Skal detaljerte tappemodellresultater skrives p} fil ?", "JA NEI 1 0", 0);
        if (d == 1 || d == 3) p_.DetaljerteResultater = true;
        if (d == 2 || d == 4) p_.DetaljerteResultater = false;
        if (d >= 1 && d <= 5) break;
        skriv(dialog_tekst_detaljer());
      }
    } else if (k == 4) {
      for (;;) {
        const int d = FLEX_CODE(2, "Sluttverdisetting basert paa tidligere beregnede kutt ?", "JA NEI 1 0 ?", 0);
        if (d == 1 || d == 3) kuttsjekk();
        // A cut period shorter than the simulation needs the old cuts.
        if ((d == 2 || d == 4) && p_.jslOpt >= p_.jslSim) kk_.Startkuttmodus = 0;
        if (d >= 1 && d <= 5) break;
      }
    } else if (k == 5 && med_tavo) {
      if (t_.tavo_valg) (void)t_.tavo_valg(p_.Tavo, p_.jstart);
    } else {
      const bool prognose = !p_.Tilsigsprognose.empty() && p_.Tilsigsprognose[0];
      skriv(dialog_tekst_koder(prognose ? 1 : 0, p_.DetaljerteResultater ? 1 : 0, kk_.Startkuttmodus,
                               p_.Tavo.Generer ? 1 : 0, med_tavo));
    }
  }
}

// On the master: the season and economy parameters.
Steg Dialog::parametre() {
  FLEX_CONTROL(0, 2, -1);
  for (;;) {
    const int k = FLEX_CODE(1, "Tast parameter og tilh|rende verdi (eller RETURN)", "VAAR HOEST SKAL RENTE ,", 0);
    if (k == 5) return Steg::Grupper;
    if (k == 6) return Steg::Koder;
    if (k == 1 || k == 2) {
      for (;;) {
        int v[1] = {k == 1 ? p_.VAAR : p_.HOEST};
        int c = 1;
        const int s = k == 1 ? FLEX_INT(v, "Angi f|rste uken i fyllingssesongen", ",<> ,", c, 1, p_.HOEST)
                             : FLEX_INT(v, "Angi f|rste uken i tappesesongen", ",<> ,", c, p_.VAAR, 52);
        if (s == 3) (k == 1 ? p_.VAAR : p_.HOEST) = v[0];
        if (s >= 1 && s <= 3) break;
        skriv(dialog_tekst_sesonger());
      }
    } else if (k == 3) {
      for (;;) {
        float v[1] = {p_.SKAL};
        int c = 1;
        const int s = FLEX_REAL(v, "Angi skaleringsfaktor for vannverdi", ",<> ,", c, 1.0F, 100.0F);
        if (s == 3) p_.SKAL = v[0];
        if (s >= 1 && s <= 3) break;
        skriv(dialog_tekst_skalering());
      }
    } else if (k == 4) {
      for (;;) {
        float v[1] = {p_.RENTE};
        int c = 1;
        const int s = FLEX_REALS("%", v, "Angi realrente som skal brukes", ", ?", c, 0.0F, 0.0F);
        if (s == 3) p_.RENTE = v[0];
        if (s >= 1 && s <= 3) break;
      }
    } else {
      skriv(dialog_tekst_parametre(p_.VAAR, p_.HOEST, p_.SKAL, p_.RENTE));
    }
  }
}

int Dialog::kjor() {
  // Set-up on every process.
  p_ = Kjoreparametre{};
  p_.StartDogn = 1;
  if (parallell_) Miljoverdier.KWO_FLEX_MODE = -1;
  if ((kk_.FraLagredeKutt & 1) != 0) {
    forste_kuttuke_ = kk_.KuttForsteUke;
    siste_kuttuke_ = kk_.KuttSisteUke;
  }
  p_.Tavo.Generer = false;
  const auto M = static_cast<std::size_t>(std::max(0, inn_.AntallModuler));
  p_.Startfylling.assign(M, 0.0F);
  p_.Tilsigsprognose.assign(static_cast<std::size_t>(std::max(1, inn_.AntallOmraader)), false);
  p_.DetaljerteResultater = inn_.DetaljerteResultater;
  p_.RENTE = inn_.RENTE;
  if (t_.nullstill_detd) t_.nullstill_detd();
  p_.NSim = inn_.AntallTilsigsaar;
  p_.StaarSim = inn_.ForsteTilsigsaar;
  const auto fyll_aar = [this] {
    p_.Simuleringsaar.resize(static_cast<std::size_t>(std::max(0, p_.NSim)));
    for (std::int32_t i = 0; i < p_.NSim; ++i) p_.Simuleringsaar[static_cast<std::size_t>(i)] = p_.StaarSim + i;
  };
  fyll_aar();

  // Hand-over mode takes the weeks from the hand-over file.
  if (inn_.Overleveringsmodus) {
    p_.jstart = std::max(inn_.OverleveringForsteUke, forste_kuttuke_);
    p_.jslSim = std::max(std::min(inn_.OverleveringSisteUke, siste_kuttuke_), p_.jstart);
    p_.jslOpt = p_.jslSim;
    inn_.Omraadefil = std::string(trimmed(inn_.Omraadenavn));
  }

  int status = 0;
  Steg steg = Steg::Omraadefil;
  for (;;) {
    switch (steg) {
      case Steg::Omraadefil: {
        bool forlat = false;
        const int st = omraadefil(forlat);
        if (st != 0 || forlat) return st;
        // The area's weeks.
        inn_.UkerIDataperiode = 52 * omr_.DataperiodeAar;
        inn_.SisteVannverdiuke = omr_.SisteVannverdiuke;
        inn_.HarPrismodell = omr_.HarPrismodell;
        kk_.ForsteVannverdiuke = omr_.ForsteVannverdiuke;
        kk_.SisteVannverdiuke = omr_.SisteVannverdiuke;
        if (inn_.UkerIDataperiode < inn_.Hydroukegrense) inn_.Hydroukegrense = inn_.UkerIDataperiode;
        steg = inn_.Overleveringsmodus ? Steg::Uker : Steg::Standarduke;
        break;
      }
      case Steg::Standarduke:
        standarduke();
        steg = Steg::Serie;
        break;
      case Steg::Serie: {
        std::int32_t k = 0;
        if (master_) {
          do {
            k = FLEX_YESNO(seriesvar_, "Serie- eller parallellsimulering", ", SERIE PARALLELL ?", 0);
          } while (k == 0);
        }
        if (!bcast(k, " Feil ved bcast flex_result ")) return 1;
        p_.SerieSimulering = trimmed(seriesvar_) == "SERIE";
        steg = k == 4 ? Steg::Omraadefil : Steg::Startuke;
        break;
      }
      case Steg::Startuke:
      case Steg::SluttSim:
      case Steg::SluttKutt:
      case Steg::Startdogn: {
        std::int32_t k = 1;
        if (master_) {
          if (steg == Steg::Startuke) {
            k = spor_uke("Startuke for beregningene", p_.jstart, L_, p_.SerieSimulering ? U_ - 51 : U_ - 1, false);
          } else if (steg == Steg::SluttSim) {
            const std::int32_t lav = p_.SerieSimulering ? p_.jstart + 51 : p_.jstart + 1;
            const std::int32_t hoy = p_.SerieSimulering ? p_.jstart + 51 : U_;
            // A series simulation runs the inflow years one after another
            // through one year of weeks: its last week is fixed.
            if (p_.SerieSimulering) {
              utskrift(" SERIE simulates one year of weeks (each inflow year starts from the end of the one before):"
                       " the last week of the simulation is week " + std::to_string(hoy) + ".");
            }
            k = spor_uke("Sluttuke for simulering", p_.jslSim, lav, hoy, true);
          } else if (steg == Steg::SluttKutt) {
            std::int32_t lav = 0;
            std::int32_t hoy = 0;
            if (p_.SerieSimulering) {
              hoy = U_;
              lav = p_.jslSim;
              if (p_.jslSim <= forste_kuttuke_ && forste_kuttuke_ <= U_) lav = forste_kuttuke_;
            } else {
              hoy = p_.jslSim;
              lav = std::min(std::max(p_.jstart + 1, forste_kuttuke_), p_.jslSim);
            }
            k = spor_uke("Sluttuke for beregning av nye kutt", p_.jslOpt, lav, hoy, true);
          } else {
            k = spor_uke("Startdoegn (hvis aktuelt)", p_.StartDogn, 1, 7, false);
          }
        }
        // Every answer code goes to all processes, so that a "^" takes
        // every process back to the same question.
        if (!bcast(k, " Feil ved bcast flex_result ")) return 1;
        const bool tilbake = k == 2;
        switch (steg) {
          case Steg::Startuke: steg = tilbake ? Steg::Serie : Steg::SluttSim; break;
          case Steg::SluttSim: steg = tilbake ? Steg::Startuke : Steg::SluttKutt; break;
          case Steg::SluttKutt: steg = tilbake ? Steg::SluttSim : Steg::Startdogn; break;
          default: steg = tilbake ? Steg::SluttKutt : Steg::Uker; break;
        }
        break;
      }
      case Steg::Uker: {
        if (mpi_ok_) (void)mpi_barrier();
        std::int32_t serie = p_.SerieSimulering ? 1 : 0;
        if (!bcast(p_.jstart, " Feil ved bcast jstart ")) return 1;
        if (!bcast(p_.jslSim, " Feil ved bcast jslSim ")) return 1;
        if (!bcast(p_.jslOpt, " Feil ved bcast jslOpt ")) return 1;
        if (!bcast(serie, " Feil ved bcast SerieSimulering ")) return 1;
        if (!bcast(p_.StartDogn, " Feil ved bcast StartDogn ")) return 1;
        p_.SerieSimulering = serie != 0;
        if (p_.jslOpt < p_.jslSim) kk_.Startkuttmodus = 1;
        SettStandardUker(p_.jstart, p_.jslSim, p_.jslOpt, p_.SerieSimulering ? -1 : 0, kk_);
        steg = Steg::Priser;
        break;
      }
      case Steg::Priser:
        if (prisdata() != 0) return 1;
        steg = inn_.Overleveringsmodus ? Steg::Startmagasin : (master_ ? Steg::Aar : Steg::AarFelles);
        break;
      case Steg::Aar:
        steg = aar();
        break;
      case Steg::AarFelles: {
        // Every process meets here, also after the free-order path, so the
        // processes stay at the same collective operations.
        if (!barriere(" Feil ved barrier StaarSim/NSim ")) return 1;
        if (!bcast_alltid(p_.StaarSim, " Feil ved bcast StaarSim ")) return 1;
        if (!bcast_alltid(p_.NSim, " Feil ved bcast NSim ")) return 1;
        if (!fri_) fyll_aar();
        // Whether the master has left: the others then skip to the answer
        // broadcast with it instead of waiting at the contract check.
        std::int32_t forlatt = forlatt_ ? 1 : 0;
        if (!bcast(forlatt, " Feil ved bcast dialogslutt ")) return 1;
        forlatt_ = forlatt != 0;
        steg = forlatt_ ? Steg::Svar : Steg::Startmagasin;
        break;
      }
      case Steg::Startmagasin: {
        if (t_.kopier_dialogtabeller) t_.kopier_dialogtabeller();
        if (inn_.Overleveringsmodus) {
          std::string navn(trimmed(inn_.Omraadenavn));
          BUILD_FILENAME(navn, "", "SMAG");
          const int enhet = FREE_UNIT();
          const int st = opeseq(enhet, navn, "OLD", "READ");
          int feil = 0;
          if (st != 0) {
            console_write_line(" Feil ved }pning av " + navn + " " + std::to_string(egen_));
            ERMSG(st);
            ABJOB();
            feil = 1;  // no start reservoirs to run from
          } else {
            const float null[1] = {0.0F};
            Verdilisteoppsett o;
            o.maks_linjer = 5 * inn_.AntallModuler;
            o.nedre = null;
            o.ovre = inn_.Kapasitet;
            o.alle_moduler = true;
            o.verdier_pr_linje = 1;
            o.ld = inn_.AntallModuler;
            std::vector<std::int32_t> funnet;
            std::vector<std::string> navneliste = inn_.Modulnavn;
            navneliste.resize(M);
            LesVerdiliste(enhet, inn_.AntallModuler, navneliste, o, p_.Startfylling, funnet);
            (void)CLOSE_UNIT(enhet);
            for (std::size_t i = 0; i < M && i < inn_.Kapasitet.size(); ++i)
              if (inn_.Kapasitet[i] < 0.0F) p_.Startfylling[i] = 0.0F;
            if (t_.sjekk_avtalenummer && t_.sjekk_avtalenummer() != 0) feil = 1;
          }
          // Each process reads the file itself; all end together.
          if (felles_status(feil) != 0) return 1;
          if (inn_.OverleveringTilsigsprognose) {
            if (!p_.Tilsigsprognose.empty()) p_.Tilsigsprognose[0] = true;
            if (t_.sett_omraade_indekser) t_.sett_omraade_indekser(master_);
          }
          steg = Steg::Grupper;
          break;
        }
        int sjekk = t_.sjekk_avtalenummer ? t_.sjekk_avtalenummer() : 0;
        if (!tilbake_fra_koder_) {
          // Every process is here: all take the same turn.
          if (felles_status(sjekk != 0 ? 1 : 0) != 0) return 1;
        } else if (sjekk != 0) {
          // The master came back alone from the code menu.
          if (!parallell_) return 1;
          status = 1;
          steg = Steg::Svar;
          break;
        }
        Steg neste = Steg::Koder;
        if (master_) neste = startmagasin(status);
        if (neste == Steg::Aar) {
          steg = Steg::Aar;
          break;
        }
        if (neste == Steg::Svar) {
          if (!parallell_) return status;
          forlatt_ = forlatt_ || status == 0;
          steg = Steg::Svar;
          break;
        }
        if (t_.dialog_moduldata) t_.dialog_moduldata(p_.Startfylling);
        FLEX_CONTROL(0, 2, -1);
        if ((kk_.StartKutt & 1) != 0) kuttsjekk();
        steg = master_ ? Steg::Koder : Steg::Grupper;
        break;
      }
      case Steg::Koder:
        steg = koder(status);
        if (steg == Steg::Startmagasin) tilbake_fra_koder_ = true;
        if (steg == Steg::Svar && !parallell_) return status;
        break;
      case Steg::Parametre:
        steg = parametre();
        break;
      case Steg::Grupper:
        if (t_.hydrauliske_grupper) t_.hydrauliske_grupper();
        steg = Steg::Svar;
        break;
      case Steg::Svar: {
        if (!parallell_ || !mpi_ok_) return status;
        bool forlatt = forlatt_ || status != 0;
        if (BcastDialogsvar(egen_, kRot, inn_.AntallModuler, p_, kk_.Startkuttmodus, forlatt,
                            t_.sett_omraade_indekser) != 0)
          return 1;
        return forlatt ? 1 : 0;
      }
    }
  }
}

// MPI pack helpers over one buffer.
struct Pakke {
  std::vector<char> buf;
  int pos = 0;
  int rc = MPI_SUCCESS;
  template <class T>
  void pakk(T* data, int n, MPI_Datatype type, bool inn) {
    if (rc != MPI_SUCCESS || n <= 0) return;
    if (inn) {
      rc = MPI_Pack(data, n, type, buf.data(), static_cast<int>(buf.size()), &pos, MPI_COMM_WORLD);
    } else {
      rc = MPI_Unpack(buf.data(), static_cast<int>(buf.size()), &pos, data, n, type, MPI_COMM_WORLD);
    }
  }
};

}  // namespace

int KjoreDialog(Dialoginndata& inn, Kjoreparametre& par, KjorekontrollRecord& kjorekontroll,
                const MPIProsessRecord& mpi, const Dialogtjenester& tjenester) {
  Dialog d(inn, par, kjorekontroll, mpi, tjenester);
  return d.kjor();
}

int BcastDialogsvar(int egen, int rot, std::int32_t M, Kjoreparametre& par, std::int32_t& BrukGamleKutt,
                    bool& forlatt, const std::function<void(bool)>& sett_omraade_indekser) {
  const bool er_rot = egen == rot;
  // The root's counts first: every process sizes the buffer from them.
  std::int32_t hode[3] = {par.NSim, forlatt ? 1 : 0, static_cast<std::int32_t>(par.Tilsigsprognose.size())};
  int rc = mpi_bcast_waiting(hode, 3, MPI_INT32_T, rot, MPI_COMM_WORLD);
  if (rc != MPI_SUCCESS) return rc;
  const std::int32_t N = std::max(0, hode[0]);
  const std::int32_t A = std::max(0, hode[2]);
  forlatt = hode[1] != 0;
  if (forlatt) return 0;
  if (!er_rot) {
    par.NSim = N;
    par.Simuleringsaar.resize(static_cast<std::size_t>(N));
    par.Tilsigsprognose.assign(static_cast<std::size_t>(A), false);
  }
  par.Startfylling.resize(static_cast<std::size_t>(std::max(0, M)));

  int s_int = 0;
  int s_real = 0;
  int s_log = 0;
  rc = MPI_Pack_size(N + 15, MPI_INT32_T, MPI_COMM_WORLD, &s_int);
  if (rc == MPI_SUCCESS) rc = MPI_Pack_size(M + 3, MPI_FLOAT, MPI_COMM_WORLD, &s_real);
  if (rc == MPI_SUCCESS) rc = MPI_Pack_size(A + 2, MPI_INT32_T, MPI_COMM_WORLD, &s_log);
  if (rc != MPI_SUCCESS) return rc;
  Pakke p;
  p.buf.assign(static_cast<std::size_t>(s_int) + static_cast<std::size_t>(s_real) + static_cast<std::size_t>(s_log),
               '\0');

  std::int32_t det = par.DetaljerteResultater ? 1 : 0;
  std::vector<std::int32_t> prognose(static_cast<std::size_t>(A));
  for (std::int32_t a = 0; a < A; ++a) prognose[static_cast<std::size_t>(a)] = par.Tilsigsprognose[static_cast<std::size_t>(a)] ? 1 : 0;
  std::int32_t tavo = par.Tavo.Generer ? 1 : 0;
  const auto felter = [&](bool inn) {
    p.pakk(&par.jstart, 1, MPI_INT32_T, inn);
    p.pakk(&par.jslOpt, 1, MPI_INT32_T, inn);
    p.pakk(&par.jslSim, 1, MPI_INT32_T, inn);
    p.pakk(&par.StaarSim, 1, MPI_INT32_T, inn);
    p.pakk(&par.NSim, 1, MPI_INT32_T, inn);
    p.pakk(par.Startfylling.data(), M, MPI_FLOAT, inn);
    p.pakk(&par.VAAR, 1, MPI_INT32_T, inn);
    p.pakk(&par.HOEST, 1, MPI_INT32_T, inn);
    p.pakk(&par.SKAL, 1, MPI_FLOAT, inn);
    p.pakk(&par.RENTE, 1, MPI_FLOAT, inn);
    p.pakk(par.Simuleringsaar.data(), N, MPI_INT32_T, inn);
    p.pakk(&det, 1, MPI_INT32_T, inn);
    p.pakk(prognose.data(), A, MPI_INT32_T, inn);
    p.pakk(&tavo, 1, MPI_INT32_T, inn);
    p.pakk(&par.Tavo.Uke, 1, MPI_INT32_T, inn);
    p.pakk(&par.Tavo.PrisnivaaLav, 1, MPI_INT32_T, inn);
    p.pakk(&par.Tavo.PrisnivaaHoy, 1, MPI_INT32_T, inn);
    p.pakk(&par.Tavo.Pris, 1, MPI_FLOAT, inn);
    p.pakk(&BrukGamleKutt, 1, MPI_INT32_T, inn);
  };
  if (er_rot) felter(true);
  if (p.rc != MPI_SUCCESS) return p.rc;
  int lengde = er_rot ? p.pos : 0;
  rc = mpi_bcast_waiting(&lengde, 1, MPI_INT, rot, MPI_COMM_WORLD);
  if (rc != MPI_SUCCESS) return rc;
  if (lengde < 0 || static_cast<std::size_t>(lengde) > p.buf.size()) return MPI_ERR_COUNT;
  rc = mpi_bcast_waiting(p.buf.data(), lengde, MPI_PACKED, rot, MPI_COMM_WORLD);
  if (rc != MPI_SUCCESS) return rc;
  if (!er_rot) {
    p.pos = 0;
    felter(false);
    if (p.rc != MPI_SUCCESS) return p.rc;
    par.DetaljerteResultater = det != 0;
    par.Tavo.Generer = tavo != 0;
    for (std::int32_t a = 0; a < A; ++a) {
      const bool paa = prognose[static_cast<std::size_t>(a)] != 0;
      par.Tilsigsprognose[static_cast<std::size_t>(a)] = paa;
      if (paa && sett_omraade_indekser) sett_omraade_indekser(false);
    }
  }
  return 0;
}

}  // namespace vardolin
