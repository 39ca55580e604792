// The main program: start sequence, driver call and the three endings.
#include "run/main/main_program.hpp"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "area/singleblocks/single_blocks.hpp"
#include "config/environment/currency_setting.hpp"
#include "config/environment/environment.hpp"
#include "config/options/model_options.hpp"
#include "h5/write/h5_error_report.hpp"
#include "run/process/start_mpi.hpp"
#include "util/files/commit_journal.hpp"
#include "util/files/folder_lock.hpp"
#include "util/format/format.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/mpi/run_mode.hpp"
#include "util/process/stop.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/file_answers.hpp"
#include "util/terminal/flex.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// What the common ending needs besides the ending itself.
struct Sluttdata {
  TranVerdierRecord* tran = nullptr;
  std::int32_t overlevering = 0;
  std::int32_t kjorestatus = 0;
  double starttid = 0.0;
  int own = 0;
};

// Error code of a control file that cannot be opened.
constexpr std::int32_t kStyrefilFeilkode = 200;

// The file of the working folder's run lock.
constexpr std::string_view kMappelas = "vardolin.lock";

// The file name as an error text: padded to its 60-character field.
std::string name_field(const std::string& name) {
  std::string s = name;
  if (s.size() < 60) s.resize(60, ' ');
  return s;
}

// The common ending (also the body of the error ending and of the abort).
[[noreturn]] void felles_avslutning(Avslutning ending, Sluttdata& d) {
  if (is_master()) {
    if (d.overlevering != 0 && ending != Avslutning::Stoppfeil && d.tran != nullptr) {
      (void)tran_finish(*d.tran, d.kjorestatus);
    }
    const double end = mpi_wall_time();
    if (d.starttid > 0.0 && end > 0.0) {
      console_write_line("  Elapsed time = " + format_f(end - d.starttid, 9, 1) + " sec");
    }
    std::fflush(nullptr);
  }
  if (trace_has_messages()) {
    trace_announce(d.own);
    trace_write_warnings(d.own, 1);
  }
  const bool error = trace_has_error();
  const int code = avslutningskode(ending, error);
  // Every process meets its ending at this point; a process that does not
  // come (it waits elsewhere) makes the stop hook abort the run.
  if (code != kExitNormal) mark_collective_stop();
  if (error) {
    if (code == kExitAbort) {
      trace_write_errors(d.own, 1);
      trace_free();
      stop_process(kExitAbort);
    }
    trace_finish(true, 1, d.own, is_parallel(), TraceStop::Fatal);
  }
  trace_free();
  if (code == kExitNormal) (void)mpi_finalize_if_active();
  stop_process(code);
}

// What the endings know of this process's run. The main program fills it
// as the run goes on; the endings read it, so they can be called from any
// point after the main program has started.
Sluttdata g_slutt;

// The names joined by commas.
std::string navneliste(const std::vector<std::string>& navn) {
  std::string s;
  for (const std::string& n : navn) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// A run killed while it put a set of files in place left the commit's
// journal: its renames are finished before this run reads anything, with a
// line saying so, and the files that are not the stopped run's any more
// are named; a journal that cannot be finished, or that names anything but
// the run's own files, stops the run with a line naming it and the entry.
void fullfor_avbrutt_commit() {
  const InterruptedCommit c = finish_interrupted_commit();
  if (!c.found) return;
  const std::string journal(kCommitJournal);
  if (c.refused) {
    console_write_line(" The list of renames " + journal + " left by a stopped run cannot be this program's (" +
                       c.failed + ": " + c.reason + "): nothing is renamed; " + journal +
                       " is kept; this run stops.");
    std::fflush(nullptr);
    stop_process(kExitError);
  }
  if (!c.failed.empty()) {
    console_write_line(" The files of a run stopped while it put them in place cannot be put in place (" +
                       c.failed + ": " + c.reason + "); " + journal + " is kept; this run stops.");
    std::fflush(nullptr);
    stop_process(kExitError);
  }
  if (c.foreign.empty()) {
    console_write_line(" The files of a run stopped while it put them in place are now all in place (" +
                       std::to_string(c.placed.size()) + " renamed after " + journal + ").");
    return;
  }
  const std::string fremmede = navneliste(c.foreign) + (c.foreign.size() == 1 ? " is" : " are");
  if (c.kept_earlier) {
    console_write_line(" The files of a run stopped while it put them in place are not all there (" + fremmede +
                       " not the stopped run's): none of them is put in place, the earlier files are kept (" +
                       journal + ").");
    return;
  }
  console_write_line(" The files of a run stopped while it put them in place are not all its own (" + fremmede +
                     " not the stopped run's); the others are in place (" + std::to_string(c.placed.size()) +
                     " renamed after " + journal + ").");
  if (!c.removed.empty()) {
    console_write_line(" Removed, to be taken as missing (files read together that were left from two runs): " +
                       navneliste(c.removed) + ".");
  }
}

// Takes the run lock of the working folder; another run holding it stops
// this one at once with a line naming the lock file (nothing else of the
// folder is touched). A folder where the lock file cannot be made (a
// read-only folder) stops the run at once with a line naming the folder and
// the system's reason: the run could neither be guarded nor write its files.
void ta_mappelas() {
  std::string holder;
  std::string reason;
  const FolderLockResult lock = take_folder_lock(kMappelas, holder, reason);
  if (lock == FolderLockResult::NotCreated) {
    std::error_code ec;
    const std::string mappe = std::filesystem::current_path(ec).string();
    console_write_line(" Cannot create the lock file " + std::string(kMappelas) + " in the folder " +
                       (ec ? std::string(".") : mappe) + ": " + reason + "; this run stops.");
    std::fflush(nullptr);
    stop_process(kExitError);
  }
  if (lock == FolderLockResult::NotRegular) {
    console_write_line(" The lock file " + std::string(kMappelas) +
                       " of this folder is a link or not a regular file; this run stops.");
    std::fflush(nullptr);
    stop_process(kExitError);
  }
  if (lock != FolderLockResult::Held) {
    fullfor_avbrutt_commit();
    return;
  }
  console_write_line(" Another run is using this folder (lock file " + std::string(kMappelas) +
                     (holder.empty() ? std::string() : " held by process " + holder) + "); this run stops.");
  std::fflush(nullptr);
  stop_process(kExitError);
}

// True when the working folder holds the control record, the one file
// every data set has. A folder without it holds no data set: the run then
// takes no lock there and ends at the control record with a line saying so.
bool styrefil_finnes() {
  std::error_code ec;
  return std::filesystem::exists(styrefil_navn(), ec) || ec;
}

// The line on the screen when the control record cannot be opened: which
// file, and, when the file is not there at all, that the folder holds no
// data set and how one is made.
void meld_styrefil_mangler() {
  if (!is_master()) return;
  const std::string navn = styrefil_navn();
  std::error_code ec;
  if (std::filesystem::exists(navn, ec) || ec) {
    console_write_line(" The control record " + navn + " cannot be opened; this run stops.");
  } else {
    console_write_line(" " + navn + " is missing: this folder holds no data set. Make one with" +
                       " vardolin-mkdata <description> <folder> (vardolin-mkdata demo/demo.spec my-run)" +
                       " and run in that folder; this run stops.");
  }
  std::fflush(nullptr);
}

// The line of a run whose dialog was left before the run proper: nothing
// was computed and no result file was touched.
void meld_dialog_forlatt() {
  if (!is_master()) return;
  const bool exit_ord = FLEX_EXIT_CODE('E') == 2;
  console_write_line(std::string(" The run dialog was left with ") + (exit_ord ? "EXIT" : "^") +
                     ": no run was made.");
  std::fflush(nullptr);
}

}  // namespace

int avslutningskode(Avslutning ending, bool error_recorded) {
  switch (ending) {
    case Avslutning::Avbrutt:
      return kExitAbort;
    case Avslutning::Normal:
    case Avslutning::Forlatt:
      return error_recorded ? kExitError : kExitNormal;
    default:
      return kExitError;
  }
}

Avslutning avslutning_etter_driver(std::int32_t stoppstatus, std::int32_t kjorestatus, bool dialog_left) {
  if (stoppstatus != 0) return Avslutning::Stoppfeil;
  if (kjorestatus != 0) return Avslutning::Kjorefeil;
  if (dialog_left) return Avslutning::Forlatt;
  return Avslutning::Normal;
}

void AvsluttMedFeil(bool uten_returfil) {
  felles_avslutning(uten_returfil ? Avslutning::Stoppfeil : Avslutning::Kjorefeil, g_slutt);
}

void AvbrytKjoring() { felles_avslutning(Avslutning::Avbrutt, g_slutt); }

void Hovedprogram(const Kjoredriver& driver) {
  // SIGTERM and SIGINT are blocked before the MPI start starts the
  // library's threads (they inherit the block), so that only the run's own
  // thread takes them and a set of files is never interrupted while it is
  // put in place; again after the MPI start, so that the run's own handler
  // is the one in force.
  install_stop_signal_handlers();
  trace_init();
  int own = 0;
  int count = 1;
  int mpi_status = 0;
  StartMPI(own, count, mpi_status);
  install_stop_signal_handlers();
  // The HDF5 library's error stacks stay off the console: a write the
  // system refuses gives one line naming the file and the reason.
  install_h5_error_report();
  kwo_mpi_run_mode(mpi_status, 0);
  // The MPI wall clock counts from its first reading: read it once now, so
  // that the driver's start time is above 0 and the elapsed time shows.
  (void)mpi_wall_time();
  // Help and version are answered before the run writes anything in its
  // folder: they need no data set and leave the folder as it was.
  if (help_or_version_answered()) {
    std::fflush(nullptr);
    (void)mpi_finalize_if_active();
    stop_process(kExitNormal);
  }
  if (is_parallel() && is_master()) {
    if (lockstep_asked()) {
      console_write_line(list_line("Lock-step scheme: each of the ", count,
                                   " processes solves its share of the scenarios."));
    } else {
      console_write_line(list_line("Process ", 0, " administering ", count - 1, " worker processes."));
    }
    std::fflush(nullptr);
  }
  // Two runs in one folder would write the same files: the process that
  // writes the folder's files holds the folder's run lock for the run.
  if (is_master() && styrefil_finnes()) ta_mappelas();
  LesMiljo("Vardolin", own, 0);
  // The wind-series list reads its park blocks with the area data set's
  // block reader, which fits the factor weeks to the run's calendar.
  koble_vindparkblokkleser();
  read_currency();
  FLEX_CONTROL(0, 0, 1);
  FLEX_CONTROL(-1, 60, 0);
  // Answers from a file or a pipe: an answer the dialog refuses ends the
  // run instead of shifting every later answer onto the wrong question.
  flex_set_refuse_batch_answers(true);

  Sluttdata& d = g_slutt;
  d = Sluttdata{};
  d.own = own;

  // The control record: every process reads it; a file that cannot be
  // opened ends the run before the driver.
  Styrefilpost post;
  if (LesStyrefilpost(post, own) == kStyrefilApning) {
    // The console's last lines name the file, as for the run's other inputs.
    std::error_code ec;
    const bool finnes = std::filesystem::exists(std::string(styrefil_navn()), ec);
    console_write_line(std::string(finnes ? " Cannot read input file: " : " Missing input file: ") +
                       std::string(styrefil_navn()));
    trace_add_error(kStyrefilFeilkode, name_field(styrefil_navn()));
    meld_styrefil_mangler();
    AvbrytKjoring();
  }
  std::string vassdragsnavn = post.Vassdragsnavn;

  // The start hand-over file.
  TranVerdierRecord tran;
  tran_start(tran);
  std::int32_t overlevering = tran.startfil_brukt ? 1 : 0;
  std::int32_t kjorestatus = 0;
  std::int32_t stoppstatus = 0;
  float rente = post.Rente;
  double starttid = 0.0;
  d.tran = &tran;

  KjorModellArgumenter args{overlevering, vassdragsnavn, post, tran, rente, starttid, kjorestatus, stoppstatus};
  driver(args);

  d.overlevering = overlevering;
  d.kjorestatus = kjorestatus;
  d.starttid = starttid;
  Avslutning ending = avslutning_etter_driver(stoppstatus, kjorestatus, FLEX_EXIT_CODE('E') > 0);
  if (ending == Avslutning::Normal && is_master()) {
    post.Rente = rente;
    if (SkrivStyrefilpost(post) != kStyrefilOk) {
      trace_add_error(kStyrefilFeilkode, name_field(styrefil_navn()));
      ending = Avslutning::Kjorefeil;
    }
  }
  if (ending == Avslutning::Forlatt) meld_dialog_forlatt();
  if (ending == Avslutning::Stoppfeil) AvsluttMedFeil(true);
  felles_avslutning(ending, d);
}

}  // namespace vardolin
