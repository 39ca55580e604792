// What a run leaves when it is killed, stopped by a signal or meets a full
// disk, and the folder's run lock: a run of the small demo data set killed
// at several points leaves the result files of the run before it whole
// (read back with the HDF5 library) or complete new ones, never a file cut
// off; SIGTERM and SIGINT leave the earlier files, no temporary file and a
// last line naming the signal; a rerun on a disk that fills up keeps every
// earlier file and ends with the error status; a second run in a folder
// that a run holds refuses to start and touches nothing, and the lock goes
// with the process that held it; a folder where no lock file can be made
// stops the run at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <hdf5.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "commit_runs.hpp"
#include "small_demo.hpp"

namespace {

using vardolin::test::kjor_modell;
using vardolin::test::read_file;
using vardolin::test::StartetKjoring;
using vardolin::test::TempDir;

// The objects of an HDF5 file counted by the library's visit, -1 when the
// library cannot open the file or the visit fails.
herr_t tell_objekt(hid_t, const char*, const H5O_info_t*, void* n) {
  ++*static_cast<long*>(n);
  return 0;
}
long hdf5_objekter(const std::filesystem::path& p) {
  const hid_t f = H5Fopen(p.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (f < 0) return -1;
  long n = 0;
  const herr_t st = H5Ovisit2(f, H5_INDEX_NAME, H5_ITER_NATIVE, tell_objekt, &n, H5O_INFO_BASIC);
  H5Fclose(f);
  return st < 0 ? -1 : n;
}

// Every dataset of an HDF5 file read in full with the library; false with
// the reason in `feil` when the file cannot be opened or a read fails.
struct Lesing {
  hid_t fil;
  std::string feil;
  long datasett = 0;
};
herr_t les_datasett(hid_t, const char* navn, const H5O_info_t* info, void* arg) {
  auto& l = *static_cast<Lesing*>(arg);
  if (info->type != H5O_TYPE_DATASET) return 0;
  const hid_t d = H5Dopen2(l.fil, navn, H5P_DEFAULT);
  if (d < 0) {
    l.feil = std::string("cannot open ") + navn;
    return -1;
  }
  const hid_t ftype = H5Dget_type(d);
  const hid_t mtype = H5Tget_native_type(ftype, H5T_DIR_ASCEND);
  const hid_t rom = H5Dget_space(d);
  const hssize_t n = H5Sget_simple_extent_npoints(rom);
  std::vector<unsigned char> buf(static_cast<std::size_t>(std::max<hssize_t>(n, 1)) * H5Tget_size(mtype));
  const herr_t st = n > 0 ? H5Dread(d, mtype, H5S_ALL, H5S_ALL, H5P_DEFAULT, buf.data()) : 0;
  if (st >= 0 && n > 0 && H5Tdetect_class(mtype, H5T_VLEN) > 0) (void)H5Dvlen_reclaim(mtype, rom, H5P_DEFAULT, buf.data());
  H5Sclose(rom);
  H5Tclose(mtype);
  H5Tclose(ftype);
  H5Dclose(d);
  if (st < 0) {
    l.feil = std::string("cannot read ") + navn;
    return -1;
  }
  ++l.datasett;
  return 0;
}
bool hdf5_les_alt(const std::filesystem::path& p, std::string& feil) {
  Lesing l{-1, {}};
  H5E_BEGIN_TRY { l.fil = H5Fopen(p.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT); }
  H5E_END_TRY;
  if (l.fil < 0) {
    feil = "the library cannot open it";
    return false;
  }
  herr_t st = 0;
  H5E_BEGIN_TRY { st = H5Ovisit2(l.fil, H5_INDEX_NAME, H5_ITER_NATIVE, les_datasett, &l, H5O_INFO_BASIC); }
  H5E_END_TRY;
  H5Fclose(l.fil);
  feil = st < 0 ? (l.feil.empty() ? "the visit failed" : l.feil) : "";
  return st >= 0 && l.datasett > 0;
}

// The files one run leaves, which go in place together.
const char* const kKjoringsfiler[] = {"ENMRES.h5", "detsimres.h5", "KUTT.SDDP", "NY_MAGVOL.SDDP", "NY_HKORR.SDDP",
                                      "indvan.vln"};

// The bytes of each of the run's files in `data`.
std::map<std::string, std::string> kjoringsfiler(const std::filesystem::path& data) {
  std::map<std::string, std::string> m;
  for (const char* f : kKjoringsfiler) m[f] = read_file(data / f);
  return m;
}

// The names whose bytes differ between `a` and `b` (files of the same names).
std::vector<std::string> ulike(const std::map<std::string, std::string>& a,
                               const std::map<std::string, std::string>& b) {
  std::vector<std::string> v;
  for (const auto& [f, bytes] : a)
    if (b.at(f) != bytes) v.push_back(f);
  return v;
}

// The names in `data` that end in ".tmp".
std::vector<std::string> midlertidige(const std::filesystem::path& data) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(data))
    if (e.path().extension() == ".tmp") v.push_back(e.path().filename());
  return v;
}

// The last line of `out` that is not empty.
std::string siste_linje(const std::string& out) {
  std::istringstream in(out);
  std::string siste;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) siste = line;
  return siste;
}

// The last line of `out` that the program wrote (before the leak
// checker's summary of a sanitized build).
std::string siste_programlinje(const std::string& out) {
  const std::size_t slutt = out.find("\nSuppressions used:");
  std::string del = out.substr(0, slutt);
  while (!del.empty() && (del.back() == '\n' || del.back() == '-')) del.pop_back();
  return siste_linje(del);
}

// The text of vardolin.CPAR with each line that begins with a key of
// `verdier` given that key's value instead (the line's comment kept); the
// text unchanged when a key is missing (`funnet` false).
std::string med_styredata(const std::string& cpar, const std::map<std::string, std::string>& verdier, bool& funnet) {
  std::istringstream in(cpar);
  std::string ut;
  std::size_t byttet = 0;
  for (std::string line; std::getline(in, line);) {
    for (const auto& [key, verdi] : verdier) {
      if (line.rfind(key + " ", 0) != 0) continue;
      const std::size_t komma = line.find(',');
      if (komma == std::string::npos) continue;
      line = key + std::string(17 - std::min<std::size_t>(key.size(), 16), ' ') + verdi + line.substr(komma);
      ++byttet;
    }
    ut += line + "\n";
  }
  funnet = byttet == verdier.size();
  return funnet ? ut : cpar;
}

// A finished folder: the small demo data set in `data`, run once (a run
// made once for all tests, small_demo.hpp); the bytes of its run's files
// in `filer`. That earlier run stops after two iterations, a run of the
// data set as made after three: every file a later run puts in place
// differs from the earlier one, so each file shows whether it was kept.
void ferdig_mappe(const std::filesystem::path& data, std::map<std::string, std::string>& filer) {
  std::string out;
  const auto to_iterasjoner = [](const std::filesystem::path& mappe, std::string& logg) {
    const std::string cpar = read_file(mappe / "vardolin.CPAR");
    bool funnet = false;
    vardolin::test::write_file(mappe / "vardolin.CPAR",
                               med_styredata(cpar, {{"STAITER", "2"}, {"MINITER", "1"}}, funnet));
    if (!funnet) {
      logg = "no STAITER or MINITER in vardolin.CPAR:\n" + cpar;
      return false;
    }
    const bool kjort = kjor_modell(mappe, {}, logg) == 0;
    vardolin::test::write_file(mappe / "vardolin.CPAR", cpar);
    return kjort;
  };
  ASSERT_TRUE(vardolin::test::kjort_liten_demo(data, out, "two iterations", to_iterasjoner)) << out;
  filer = kjoringsfiler(data);
}

// The fixture above tells kept from new in every file: a rerun that ends
// normally replaces each of them with other bytes.
TEST(FinishedFolder, RerunChangesEveryFileOfTheRun) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::map<std::string, std::string> for_;
  ASSERT_NO_FATAL_FAILURE(ferdig_mappe(data, for_));
  std::string out;
  ASSERT_EQ(kjor_modell(data, {}, out), 0) << out;
  EXPECT_EQ(ulike(kjoringsfiler(data), for_).size(), std::size(kKjoringsfiler)) << out;
}

// Where a run is killed: once its output holds this text, or (no text)
// once it stands still at the hold before the end's set.
struct Drepepunkt {
  const char* navn;
  const char* tekst;
};

void PrintTo(const Drepepunkt& d, std::ostream* os) { *os << d.navn; }

const Drepepunkt kDrepepunkter[] = {
    {"at_the_dialog_end", "Tast parameter og tilh|rende verdi"},
    {"in_the_first_pass", "Forlengs gjennoml|p nummer   1"},
    {"in_the_final_simulation", "  Avsluttende simulering"},
    {"at_the_cost_summary", "  Framkost  :"},
    // Every file of the end's set is written by now, the cut file too.
    {"at_the_end_sets_hold", nullptr},
};

class KilledRun : public testing::TestWithParam<Drepepunkt> {};

// The killed run stands still before the first rename of its end (the
// commit step's stop mode), so every kill point, the late ones too, comes
// before any of its files is in place.
const char* const kForForsteFlytting = "ENMRES.h5 stop";

TEST_P(KilledRun, LeavesTheEarlierResultFilesWhole) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::map<std::string, std::string> for_;
  ASSERT_NO_FATAL_FAILURE(ferdig_mappe(data, for_));
  // The earlier run's object counts.
  std::map<std::string, long> objekter;
  for (const char* f : {"ENMRES.h5", "detsimres.h5"}) {
    objekter[f] = hdf5_objekter(data / f);
    ASSERT_GT(objekter[f], 0) << f;
  }
  {
    const vardolin::test::Miljovariabel hold("VARDOLIN_KILL_AT_COMMIT_STEP", kForForsteFlytting);
    StartetKjoring kjoring(data, dir.path() / "killed.out");
    if (GetParam().tekst != nullptr) {
      ASSERT_TRUE(kjoring.vent_pa(GetParam().tekst)) << read_file(dir.path() / "killed.out");
    } else {
      ASSERT_TRUE(StartetKjoring::vent_stoppet(kjoring.pid(), 240))
          << "the run never stood at the hold\n" << read_file(dir.path() / "killed.out");
      // Held before the set's first rename: a file already new there went
      // in place alone, outside the set.
      ASSERT_EQ(ulike(kjoringsfiler(data), for_), std::vector<std::string>{})
          << "new before the end's set is put in place\n" << read_file(dir.path() / "killed.out");
    }
    kjoring.drep();
  }
  // Every file of the run is the earlier one, byte for byte.
  EXPECT_EQ(ulike(kjoringsfiler(data), for_), std::vector<std::string>{}) << read_file(dir.path() / "killed.out");
  // The next run in the folder starts afresh and ends normally with
  // complete files of the same make-up, and no temporary file is left.
  std::string neste;
  EXPECT_EQ(kjor_modell(data, {}, neste), 0) << neste;
  for (const char* f : {"ENMRES.h5", "detsimres.h5"}) EXPECT_EQ(hdf5_objekter(data / f), objekter[f]) << f;
  EXPECT_EQ(midlertidige(data), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Points, KilledRun, testing::ValuesIn(kDrepepunkter),
                         [](const testing::TestParamInfo<Drepepunkt>& info) { return std::string(info.param.navn); });

// A stop signal sent to a run of a program at a point of it, the line it
// must end with and its exit status.
struct Stoppunkt {
  const char* navn;
  int signal;
  const char* tekst;
  const char* linje;
  int status;
  const char* program = VARDOLIN_TEST_PROGRAM;
  bool hogde = false;  // a run with head correction
  // A commit step where the run holds itself still (the commit hook's stop
  // mode) and gets the signal, instead of a text of its output.
  const char* krok = nullptr;
};

void PrintTo(const Stoppunkt& p, std::ostream* os) { *os << p.navn; }

const Stoppunkt kStoppunkter[] = {
    {"term_in_the_second_pass", SIGTERM, "Forlengs gjennoml|p nummer   2",
     " The run was stopped by signal SIGTERM (15).", 128 + SIGTERM},
    {"int_in_the_second_pass", SIGINT, "Forlengs gjennoml|p nummer   2", " The run was stopped by signal SIGINT (2).",
     128 + SIGINT},
    {"term_in_the_final_simulation", SIGTERM, "  Avsluttende simulering",
     " The run was stopped by signal SIGTERM (15).", 128 + SIGTERM},
    // A closed terminal or a dropped session ends the run as SIGTERM does.
    {"hup_in_the_second_pass", SIGHUP, "Forlengs gjennoml|p nummer   2", " The run was stopped by signal SIGHUP (1).",
     128 + SIGHUP},
    {"hup_in_the_final_simulation", SIGHUP, "  Avsluttende simulering", " The run was stopped by signal SIGHUP (1).",
     128 + SIGHUP},
    // The second LP layer's program ends an interrupt as the first does.
    {"second_layer_int_in_the_second_pass", SIGINT, "Forlengs gjennoml|p nummer   2",
     " The run was stopped by signal SIGINT (2).", 128 + SIGINT, VARDOLIN_TEST_PROGRAM_CPLEX},
    {"second_layer_term_in_the_second_pass", SIGTERM, "Forlengs gjennoml|p nummer   2",
     " The run was stopped by signal SIGTERM (15).", 128 + SIGTERM, VARDOLIN_TEST_PROGRAM_CPLEX},
    // The first pass of a head-correction pair has finished its water-value
    // table, which waits for the rerun's end under its temporary name.
    {"term_in_the_head_correction_rerun", SIGTERM, "VARDOLIN blir kjoert paa nytt med hogdekorreksjon!",
     " The run was stopped by signal SIGTERM (15).", 128 + SIGTERM, VARDOLIN_TEST_PROGRAM, true},
    {"int_in_the_head_correction_rerun", SIGINT, "VARDOLIN blir kjoert paa nytt med hogdekorreksjon!",
     " The run was stopped by signal SIGINT (2).", 128 + SIGINT, VARDOLIN_TEST_PROGRAM, true},
    // At the hold before the end's set, with every file of it written.
    {"term_at_the_end_sets_hold", SIGTERM, nullptr, " The run was stopped by signal SIGTERM (15).", 128 + SIGTERM,
     VARDOLIN_TEST_PROGRAM, false, kForForsteFlytting},
    {"int_at_the_end_sets_hold", SIGINT, nullptr, " The run was stopped by signal SIGINT (2).", 128 + SIGINT,
     VARDOLIN_TEST_PROGRAM, false, kForForsteFlytting},
};

class SignalledRun : public testing::TestWithParam<Stoppunkt> {};

// A run is held still from the test once its output reaches its point,
// then signalled and let go. An attempt is made again, in a fresh folder,
// when the run ended before the hold, had put its files in place already,
// or was held while it put a set in place (it then finishes the set before
// it takes the signal): the test came too late.
constexpr int kForsok = 5;

// Held by the commit hook before the end's set, the run stands where no
// attempt can come too late: every file is the earlier run's there, and the
// signal lets it put the whole set in place before it ends as the signal
// ends a run.
void signal_ved_holdet(const Stoppunkt& p) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::map<std::string, std::string> for_;
  ASSERT_NO_FATAL_FAILURE(ferdig_mappe(data, for_));
  const std::filesystem::path ut = dir.path() / "stopped.out";
  std::unique_ptr<StartetKjoring> kjoring;
  {
    const vardolin::test::Miljovariabel hold("VARDOLIN_KILL_AT_COMMIT_STEP", p.krok);
    kjoring = std::make_unique<StartetKjoring>(data, ut, vardolin::test::Svar::Fil, p.program);
  }
  ASSERT_TRUE(StartetKjoring::vent_stoppet(kjoring->pid(), 240)) << "the run never stood at the hold\n"
                                                                  << read_file(ut);
  ASSERT_EQ(ulike(kjoringsfiler(data), for_), std::vector<std::string>{})
      << "new before the end's set is put in place\n" << read_file(ut);
  const int wstatus = kjoring->stopp(p.signal);
  const std::string stoppet = read_file(ut);
  ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << (WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0) << "\n"
                                  << stoppet;
  EXPECT_EQ(WEXITSTATUS(wstatus), p.status);
  EXPECT_EQ(siste_linje(stoppet), p.linje) << stoppet;
  EXPECT_EQ(ulike(kjoringsfiler(data), for_).size(), std::size(kKjoringsfiler)) << stoppet;
  EXPECT_EQ(midlertidige(data), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(data / "vardolin.commit"));
}

TEST_P(SignalledRun, KeepsTheEarlierFilesLeavesNoTemporaryFileAndSaysWhichSignal) {
  const Stoppunkt& p = GetParam();
  if (p.krok != nullptr) {
    signal_ved_holdet(p);
    return;
  }
  for (int forsok = 1; forsok <= kForsok; ++forsok) {
    SCOPED_TRACE("attempt " + std::to_string(forsok));
    TempDir dir;
    const std::filesystem::path data = dir.path() / "data";
    std::map<std::string, std::string> for_;
    ASSERT_NO_FATAL_FAILURE(ferdig_mappe(data, for_));
    const std::filesystem::path ut = dir.path() / "stopped.out";
    StartetKjoring kjoring(data, ut, vardolin::test::Svar::Fil, p.program, {}, p.hogde);
    ASSERT_TRUE(kjoring.vent_pa(p.tekst)) << read_file(ut);
    if (!kjoring.hold()) {
      ASSERT_TRUE(kjoring.endt()) << "the run did not stop for the hold\n" << read_file(ut);
      continue;
    }
    if (!ulike(kjoringsfiler(data), for_).empty()) {
      (void)kjoring.stopp(0);
      continue;
    }
    const int wstatus = kjoring.stopp(p.signal);
    const std::string stoppet = read_file(ut);
    // Held while it put a set in place, the run finishes the set before it
    // takes the signal: every file is then the run's new one, which is what
    // a signal in a commit must give, and the point came too late.
    if (ulike(kjoringsfiler(data), for_).size() == std::size(kKjoringsfiler)) continue;
    ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << (WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0) << "\n"
                                    << stoppet;
    EXPECT_EQ(WEXITSTATUS(wstatus), p.status);
    EXPECT_EQ(siste_linje(stoppet), p.linje) << stoppet;
    EXPECT_EQ(ulike(kjoringsfiler(data), for_), std::vector<std::string>{}) << stoppet;
    EXPECT_EQ(midlertidige(data), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(data / "vardolin.commit"));
    return;
  }
  FAIL() << "every attempt came too late: the run had ended or was putting its files in place";
}

INSTANTIATE_TEST_SUITE_P(Points, SignalledRun, testing::ValuesIn(kStoppunkter),
                         [](const testing::TestParamInfo<Stoppunkt>& info) { return std::string(info.param.navn); });

// The number of lines of `out` that rank `rank` wrote (mpirun's tag of its
// output) and that hold `tekst`.
int rangens_linjer(const std::string& out, int rank, const std::string& tekst) {
  const std::string merke = "," + std::to_string(rank) + "]<std";
  std::istringstream in(out);
  int n = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find(merke) != std::string::npos && line.find(tekst) != std::string::npos) ++n;
  return n;
}

// A three-process run of a finished folder (`for_`: the bytes of its
// files), held still in its second forward pass: each of its processes
// stopped with SIGSTOP, none of the folder's files new yet.
struct HoldtMpiKjoring {
  std::filesystem::path data;
  std::filesystem::path ut;  // the launcher's output
  std::map<std::string, std::string> for_;
  StartetKjoring* kjoring = nullptr;
  std::vector<pid_t> prosesser;
};

// Gives `prov` held runs until it takes one (true); a run it leaves (false:
// it came too late for what it needs) goes on and ends, and another is
// started, at most kForsok in all.
void med_holdt_mpi_kjoring(const std::function<bool(HoldtMpiKjoring&)>& prov) {
  vardolin::test::set_mpirun_environment();
  for (int forsok = 1; forsok <= kForsok; ++forsok) {
    SCOPED_TRACE("attempt " + std::to_string(forsok));
    TempDir dir;
    HoldtMpiKjoring h;
    h.data = dir.path() / "data";
    ASSERT_NO_FATAL_FAILURE(ferdig_mappe(h.data, h.for_));
    h.ut = dir.path() / "mpi.out";
    StartetKjoring kjoring(h.data, h.ut, vardolin::test::Svar::Fil, VARDOLIN_TEST_PROGRAM,
                           {VARDOLIN_TEST_MPIEXEC, "--bind-to", "none", "--oversubscribe", "--tag-output", "-n", "3"});
    ASSERT_TRUE(kjoring.vent_pa("Forlengs gjennoml|p nummer   2")) << read_file(h.ut);
    h.kjoring = &kjoring;
    h.prosesser = kjoring.hold_children();
    if (h.prosesser.size() == 3u && ulike(kjoringsfiler(h.data), h.for_).empty() && prov(h)) {
      vardolin::test::keep_failed_output({h.ut, h.ut.parent_path() / "process-states.txt"});
      return;
    }
    if (testing::Test::HasFatalFailure()) return;
    for (const pid_t p : h.prosesser) (void)::kill(p, SIGCONT);
    (void)kjoring.stopp(0);
  }
  FAIL() << "every attempt came too late: a process had ended or put its files in place";
}

// How often the threads of process `pid` have been put on a core (the run
// counts of /proc/<pid>/task/*/schedstat), -1 when it is gone.
long long laster(pid_t pid) {
  std::error_code ec;
  long long n = -1;
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::istringstream in(read_file(e.path() / "schedstat"));
    long long paa = 0, ventet = 0, ganger = 0;
    if (in >> paa >> ventet >> ganger) n = std::max(n, 0LL) + ganger;
  }
  return n;
}

// The signals waiting for process `pid` (ShdPnd of its status), 0 when it
// is gone.
unsigned long long ventende_signaler(pid_t pid) {
  std::istringstream in(read_file("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("ShdPnd:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  return 0;
}

// One line of the processes' states for the record of a stop: per process
// whether it is held, runs or has ended, and the signals waiting for it.
std::string tilstandslinje(const std::vector<pid_t>& prosesser) {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  char tid[40];
  std::snprintf(tid, sizeof tid, "%ld.%06ld", static_cast<long>(t.tv_sec), t.tv_nsec / 1000);
  std::string line = tid;
  for (const pid_t p : prosesser) {
    std::string bokstaver;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(p) + "/task", ec)) {
      const std::string stat = read_file(e.path() / "stat");
      const std::size_t lukk = stat.rfind(')');
      if (lukk != std::string::npos && lukk + 2 < stat.size()) bokstaver += stat[lukk + 2];
    }
    const char* tilstand = bokstaver.empty()                                  ? "gone"
                           : bokstaver.find_first_of("ZX") != std::string::npos ? "ended"
                           : bokstaver.find_first_not_of("Tt") == std::string::npos ? "held"
                                                                                   : "runs";
    char ventende[24];
    std::snprintf(ventende, sizeof ventende, "%llx", ventende_signaler(p));
    line += " " + std::to_string(p) + ":" + tilstand + "/" + ventende;
  }
  return line;
}

// Under mpirun a SIGTERM to the launcher (what a batch scheduler sends at
// the end of a job's time) ends every process of the run, each removing its
// temporary files and saying so, and the earlier files stay. The launcher
// wakes its processes, waits its kill grace, sends them SIGTERM and after
// the grace once more SIGKILL (its sigkill timeout is both waits; a signal
// to the launcher, such as a child's end, cuts a wait short, and what is
// left of a second counts as none); its grace of one second is kept, as a
// longer one lets the small run go on to its end before the signal comes.
// A held process that goes on tells the launcher so (SIGCHLD) when it next
// runs: under load that came during the launcher's waits and cut both to
// nothing, so that its SIGKILL followed its SIGTERM within milliseconds,
// before a process that had not yet run could take the signal. The test lets
// the processes go on itself and signals the launcher once each of them has
// run and the launcher has taken what they told it. The processes' states
// until the launcher has ended are kept with its output when the test fails.
TEST(SignalledMpiRun, EveryProcessEndsAndTheEarlierFilesStay) {
  med_holdt_mpi_kjoring([](HoldtMpiKjoring& h) {
    std::vector<long long> for_laster;
    for (const pid_t p : h.prosesser) for_laster.push_back(laster(p));
    for (const pid_t p : h.prosesser) (void)::kill(p, SIGCONT);
    for (std::size_t i = 0; i < h.prosesser.size(); ++i)
      for (int n = 0; n < 60000 && laster(h.prosesser[i]) == for_laster[i]; ++n) ::usleep(1000);
    const pid_t launcher = h.kjoring->pid();
    const unsigned long long sigchld = 1ULL << (SIGCHLD - 1);
    for (int n = 0; n < 60000 && (ventende_signaler(launcher) & sigchld) != 0; ++n) ::usleep(1000);
    std::string tilstander = tilstandslinje(h.prosesser) + " before the signal\n";
    (void)::kill(launcher, SIGTERM);
    int wstatus = 0;
    for (std::string forrige;;) {
      if (h.kjoring->endt(&wstatus)) break;
      const std::string line = tilstandslinje(h.prosesser);
      const std::string uten_tid = line.substr(line.find(' '));
      if (uten_tid != forrige) tilstander += line + "\n";
      forrige = uten_tid;
      ::usleep(1000);
    }
    vardolin::test::write_file(h.ut.parent_path() / "process-states.txt", tilstander);
    const std::string stoppet = read_file(h.ut);
    // The launcher has ended, so have its processes; each wrote the line
    // once.
    EXPECT_TRUE(WIFSIGNALED(wstatus) || (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) != 0)) << stoppet;
    for (int rank = 0; rank < 3; ++rank)
      EXPECT_EQ(rangens_linjer(stoppet, rank, "The run was stopped by signal SIGTERM (15)."), 1)
          << "rank " << rank << "\n" << stoppet;
    // The processes run on through the launcher's grace, time enough for
    // the small run to put its files in place: every file is the earlier
    // one, or every one is the run's complete new one.
    const std::vector<std::string> nye = ulike(kjoringsfiler(h.data), h.for_);
    if (!nye.empty()) {
      EXPECT_EQ(nye.size(), std::size(kKjoringsfiler)) << "files of two runs side by side\n" << stoppet;
      for (const char* f : {"ENMRES.h5", "detsimres.h5"}) {
        std::string feil;
        EXPECT_TRUE(hdf5_les_alt(h.data / f, feil)) << f << ": " << feil;
      }
    }
    EXPECT_EQ(midlertidige(h.data), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(h.data / "vardolin.commit"));
    return true;
  });
}

// A three-process run held by the commit hook before the end's set, all
// of whose files are written by then: none of them is new at the hold. A
// kill there (SIGKILL to the held process; the launcher ends the rest)
// leaves every file the earlier run's; a signal there lets the held
// process put the whole set in place before the run ends.
struct MpiHold {
  const char* navn;
  int signal;
};

void PrintTo(const MpiHold& h, std::ostream* os) { *os << h.navn; }

const MpiHold kMpiHold[] = {{"killed", SIGKILL}, {"term", SIGTERM}, {"int", SIGINT}};

class SignalledMpiRunAtTheHold : public testing::TestWithParam<MpiHold> {};

TEST_P(SignalledMpiRunAtTheHold, NoFileIsNewThereAndTheFolderHoldsTheFilesOfOneRun) {
  const MpiHold& m = GetParam();
  vardolin::test::set_mpirun_environment();
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::map<std::string, std::string> for_;
  ASSERT_NO_FATAL_FAILURE(ferdig_mappe(data, for_));
  const std::filesystem::path ut = dir.path() / "mpi.out";
  const pid_t launcher = vardolin::test::start_med_krok(
      data, {VARDOLIN_TEST_MPIEXEC, "--bind-to", "none", "--oversubscribe", "-n", "3", VARDOLIN_TEST_PROGRAM, "-nohead"},
      data / "answers.txt", ut, kForForsteFlytting);
  ASSERT_GT(launcher, 0);
  const pid_t holdt = vardolin::test::vent_til_holdt(launcher, true);
  if (holdt == 0) (void)::kill(launcher, SIGKILL);
  ASSERT_GT(holdt, 0) << "no process stood at the hold\n" << read_file(ut);
  const std::vector<std::string> ved_holdet = ulike(kjoringsfiler(data), for_);
  if (!ved_holdet.empty()) {
    (void)::kill(holdt, SIGKILL);
    (void)vardolin::test::vent_pa_slutt(launcher);
  }
  ASSERT_EQ(ved_holdet, std::vector<std::string>{}) << "new before the end's set is put in place\n" << read_file(ut);
  ASSERT_EQ(::kill(holdt, m.signal), 0);
  if (m.signal != SIGKILL) {
    ASSERT_EQ(::kill(holdt, SIGCONT), 0);
  }
  const int wstatus = vardolin::test::vent_pa_slutt(launcher);
  const std::string stoppet = read_file(ut);
  EXPECT_TRUE(WIFSIGNALED(wstatus) || (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) != 0)) << stoppet;
  const std::vector<std::string> nye = ulike(kjoringsfiler(data), for_);
  if (m.signal == SIGKILL) {
    EXPECT_EQ(nye, std::vector<std::string>{}) << stoppet;
  } else {
    EXPECT_EQ(nye.size(), std::size(kKjoringsfiler)) << stoppet;
    EXPECT_EQ(midlertidige(data), std::vector<std::string>{}) << stoppet;
    EXPECT_FALSE(std::filesystem::exists(data / "vardolin.commit")) << stoppet;
    const std::string linje = m.signal == SIGINT ? "The run was stopped by signal SIGINT (2)."
                                                 : "The run was stopped by signal SIGTERM (15).";
    EXPECT_GE(vardolin::test::linjer_med(stoppet, linje), 1) << stoppet;
  }
}

INSTANTIATE_TEST_SUITE_P(Points, SignalledMpiRunAtTheHold, testing::ValuesIn(kMpiHold),
                         [](const testing::TestParamInfo<MpiHold>& info) { return std::string(info.param.navn); });

// The world rank of a process of an mpirun, from its environment (-1 when
// it cannot be read).
int verdensrang(pid_t pid) {
  const std::string miljo = read_file("/proc/" + std::to_string(pid) + "/environ");
  const std::string navn = "OMPI_COMM_WORLD_RANK=";
  for (std::size_t start = 0; start < miljo.size();) {
    const std::size_t slutt = std::min(miljo.find('\0', start), miljo.size());
    if (miljo.compare(start, navn.size(), navn) == 0) return std::atoi(miljo.c_str() + start + navn.size());
    start = slutt + 1;
  }
  return -1;
}

// The process of world rank `rank` among `prosesser` (0 when none is), the
// others in `andre`.
pid_t skill_ut(const std::vector<pid_t>& prosesser, int rank, std::vector<pid_t>& andre) {
  pid_t den = 0;
  for (const pid_t p : prosesser) {
    if (verdensrang(p) == rank) {
      den = p;
    } else {
      andre.push_back(p);
    }
  }
  return den;
}

// True when process `pid` has ended (gone, or waiting to be reaped).
bool prosess_endt(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t lukk = stat.rfind(')');
  if (lukk == std::string::npos || lukk + 2 >= stat.size()) return true;
  return stat[lukk + 2] == 'Z' || stat[lukk + 2] == 'X';
}

// A launcher stopping the run kills what is left of it as soon as the
// first of its processes has ended. Here process 0 (the one with the
// result files' temporary copies) comes last: it is held while the others
// take the signal and say so; they must still be there, waiting for it,
// when it goes on, so that the launcher's kill finds it done as well.
TEST(SignalledMpiRun, NoProcessEndsBeforeTheSlowestHasDoneItsStop) {
  med_holdt_mpi_kjoring([](HoldtMpiKjoring& h) {
    std::vector<pid_t> andre;
    const pid_t siste = skill_ut(h.prosesser, 0, andre);
    if (siste == 0 || midlertidige(h.data).empty()) return false;
    for (const pid_t p : h.prosesser) (void)::kill(p, SIGTERM);
    for (const pid_t p : andre) (void)::kill(p, SIGCONT);
    const auto sagt = [&h](int rank) {
      return rangens_linjer(read_file(h.ut), rank, "The run was stopped by signal SIGTERM (15).") == 1;
    };
    for (int n = 0; n < 60000 && !(sagt(1) && sagt(2)); ++n) ::usleep(1000);
    EXPECT_TRUE(sagt(1) && sagt(2)) << read_file(h.ut);
    // What the launcher does once one of them has ended.
    const bool en_endt = prosess_endt(andre[0]) || prosess_endt(andre[1]);
    if (en_endt) (void)::kill(siste, SIGKILL);
    (void)::kill(siste, SIGCONT);
    const int wstatus = h.kjoring->stopp(0);
    const std::string stoppet = read_file(h.ut);
    EXPECT_FALSE(en_endt) << "a process ended while process 0 was still to stop\n" << stoppet;
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) != 0) << stoppet;
    EXPECT_EQ(rangens_linjer(stoppet, 0, "The run was stopped by signal SIGTERM (15)."), 1) << stoppet;
    EXPECT_EQ(ulike(kjoringsfiler(h.data), h.for_), std::vector<std::string>{}) << stoppet;
    EXPECT_EQ(midlertidige(h.data), std::vector<std::string>{});
    return true;
  });
}

// True when process `pid` has `signal` waiting for it (sent to the
// process, not yet taken: it is held still).
bool venter_signal(pid_t pid, int signal) {
  std::istringstream in(read_file("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("ShdPnd:", 0) == 0) return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1u) != 0;
  return false;
}

// A signal that reaches one process of the run alone (a user's kill, a
// scheduler that signals one process) stops the whole run: the process
// passes it on to the others, and each ends as the signal ends a run. The
// others are held still meanwhile, so that the signal waits in each of
// them, sent by the one process, before they go on.
TEST(SignalledMpiRun, ASignalToOneProcessStopsTheWholeRun) {
  med_holdt_mpi_kjoring([](HoldtMpiKjoring& h) {
    std::vector<pid_t> andre;
    const pid_t forste = skill_ut(h.prosesser, 1, andre);
    if (forste == 0 || andre.size() != 2u) return false;
    (void)::kill(forste, SIGTERM);
    (void)::kill(forste, SIGCONT);
    const auto sendt = [&andre] { return venter_signal(andre[0], SIGTERM) && venter_signal(andre[1], SIGTERM); };
    while (!sendt() && !prosess_endt(forste)) ::usleep(1000);
    const bool videre = sendt();
    for (const pid_t p : andre) (void)::kill(p, SIGCONT);
    const int wstatus = h.kjoring->stopp(0);
    const std::string stoppet = read_file(h.ut);
    EXPECT_TRUE(videre) << "process 1 ended without passing the signal on\n" << stoppet;
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) != 0) << stoppet;
    for (int rank = 0; rank < 3; ++rank)
      EXPECT_EQ(rangens_linjer(stoppet, rank, "The run was stopped by signal SIGTERM (15)."), 1)
          << "rank " << rank << "\n" << stoppet;
    EXPECT_EQ(ulike(kjoringsfiler(h.data), h.for_), std::vector<std::string>{}) << stoppet;
    EXPECT_EQ(midlertidige(h.data), std::vector<std::string>{});
    return true;
  });
}

// A rerun of a finished folder on a file system with this much room left.
struct Ledig {
  const char* navn;
  long kilobyte;
  bool lykkes;             // the rerun has room for all its files
  const char* linje = "";  // a line the rerun's output must hold once
};

void PrintTo(const Ledig& l, std::ostream* os) { *os << l.navn; }

const Ledig kLedig[] = {
    {"100_kB_free", 100, false},
    {"1_MB_free", 1000, false},
    {"1_5_MB_free", 1500, false},
    // Room for the cut file, not for the HDF5 results.
    {"2_2_MB_free", 2200, false, " Error when writing ENMRES.h5: No space left on device"},
    {"2_4_MB_free", 2400, false, " Error when writing detsimres.h5: No space left on device"},
    {"8_MB_free", 8000, true},
};

// A small file system mounted at `mnt` gets a copy of `data` and a filler
// file that leaves `kilobyte` free; the model program reruns there (output
// to `ut`, its wait status to `status_fil`) and the folder is copied back
// to `tilbake`. 0 done, 77 when mounting is not permitted, 1 a set-up that
// failed.
int kjor_pa_lite_filsystem(const std::filesystem::path& data, const std::filesystem::path& mnt, long kilobyte,
                           const std::filesystem::path& ut, const std::filesystem::path& tilbake,
                           const std::filesystem::path& status_fil) {
  return vardolin::test::i_eget_navnerom([&] {
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=16m") != 0) return 77;
    std::error_code ec;
    const std::filesystem::path kopi = mnt / "data";
    std::filesystem::copy(data, kopi, std::filesystem::copy_options::recursive, ec);
    if (ec) return 1;
    struct statvfs sv {};
    if (::statvfs(mnt.c_str(), &sv) != 0) return 1;
    const long long fri = static_cast<long long>(sv.f_bavail) * static_cast<long long>(sv.f_frsize);
    const long long fyll = fri - kilobyte * 1024LL;
    if (fyll <= 0) return 1;
    {
      std::ofstream fyller(mnt / "filler", std::ios::binary);
      const std::string blokk(1 << 16, '\0');
      for (long long n = 0; n < fyll; n += static_cast<long long>(blokk.size()))
        fyller.write(blokk.data(), static_cast<std::streamsize>(std::min<long long>(fyll - n, blokk.size())));
      if (!fyller) return 1;
    }
    const int wstatus = vardolin::test::spawn_and_wait({VARDOLIN_TEST_PROGRAM, "-nohead"}, kopi.c_str(),
                                                       (kopi / "answers.txt").c_str(), ut.string());
    std::ofstream(status_fil) << wstatus;
    std::filesystem::copy(kopi, tilbake, std::filesystem::copy_options::recursive, ec);
    return ec ? 1 : 0;
  });
}

class FullDisk : public testing::TestWithParam<Ledig> {};

TEST_P(FullDisk, RerunKeepsEveryEarlierFileOrPutsAllNewOnesInPlace) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  std::map<std::string, std::string> for_;
  ASSERT_NO_FATAL_FAILURE(ferdig_mappe(data, for_));
  std::filesystem::create_directory(dir.path() / "mnt");
  const std::filesystem::path tilbake = dir.path() / "after";
  const int barn = kjor_pa_lite_filsystem(data, dir.path() / "mnt", GetParam().kilobyte, dir.path() / "rerun.out",
                                          tilbake, dir.path() / "status");
  if (barn == 77) GTEST_SKIP() << "mounting a small file system in a private mount namespace is not permitted here";
  ASSERT_EQ(barn, 0);
  const std::string rerun = read_file(dir.path() / "rerun.out");
  int wstatus = 0;
  std::istringstream(read_file(dir.path() / "status")) >> wstatus;
  ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << (WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0) << "\n"
                                  << rerun;
  EXPECT_EQ(midlertidige(tilbake), std::vector<std::string>{});
  if (!GetParam().lykkes) {
    EXPECT_EQ(WEXITSTATUS(wstatus), 1) << rerun;
    EXPECT_NE(rerun.find("No space left on device"), std::string::npos) << rerun;
    if (*GetParam().linje) {
      EXPECT_EQ(vardolin::test::linjer_med(rerun, GetParam().linje), 1) << rerun;
    }
    // The HDF5 library's error stack stays off the console, and no file
    // that the run does not write is named.
    EXPECT_EQ(rerun.find("HDF5-DIAG"), std::string::npos) << rerun;
    EXPECT_EQ(rerun.find("#000:"), std::string::npos) << rerun;
    EXPECT_EQ(rerun.find("DETSIMRES.SIMT"), std::string::npos) << rerun;
    // The run's error ending: the elapsed time, then the line that points
    // to the trace files.
    EXPECT_NE(rerun.find("\n  Elapsed time ="), std::string::npos) << rerun;
    EXPECT_EQ(siste_programlinje(rerun), " Warning(s) detected, please check for message(s) from proc  0") << rerun;
    // Every earlier file is there as it was, and reads back whole.
    EXPECT_EQ(kjoringsfiler(tilbake), for_);
  } else {
    EXPECT_EQ(WEXITSTATUS(wstatus), 0) << rerun;
    // Every file is the rerun's own.
    EXPECT_EQ(ulike(kjoringsfiler(tilbake), for_).size(), std::size(kKjoringsfiler)) << rerun;
  }
  for (const char* f : {"ENMRES.h5", "detsimres.h5"}) {
    std::string feil;
    EXPECT_TRUE(hdf5_les_alt(tilbake / f, feil)) << f << ": " << feil;
  }
}

INSTANTIATE_TEST_SUITE_P(Room, FullDisk, testing::ValuesIn(kLedig),
                         [](const testing::TestParamInfo<Ledig>& info) { return std::string(info.param.navn); });

// A disk that fills while the final simulation writes its detailed
// results week by week (the demo's twelve inflow years over one year, two
// iterations: the detailed results outgrow what the library holds back):
// one line names the file and the reason, no file the run does not write
// is named, and the run takes the error ending with every earlier file as
// it was.
TEST(FullDiskInTheFinalSimulation, OneLineNamesTheFileAndTheRunTakesTheErrorEnding) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string spec = read_file(VARDOLIN_TEST_DEMO_SPEC);
  for (const auto& [fra, til] : {std::pair<std::string, std::string>{"period=3", "period=1"},
                                 {"start=1 end=156", "start=1 end=52"},
                                 {"STAITER=8 MINITER=3", "STAITER=2 MINITER=1"}}) {
    const std::size_t at = spec.find(fra);
    ASSERT_NE(at, std::string::npos) << fra;
    spec.replace(at, fra.size(), til);
  }
  vardolin::test::write_file(dir.path() / "twelve.spec", spec);
  std::string out;
  ASSERT_EQ(vardolin::test::kjor_i_mappe(dir.path(),
                                         {VARDOLIN_TEST_MKDATA, (dir.path() / "twelve.spec").string(), data.string()},
                                         "", out),
            0)
      << out;
  ASSERT_EQ(kjor_modell(data, {}, out), 0) << out;
  const auto for_ = kjoringsfiler(data);
  std::filesystem::create_directory(dir.path() / "mnt");
  const std::filesystem::path tilbake = dir.path() / "after";
  const int barn =
      kjor_pa_lite_filsystem(data, dir.path() / "mnt", 400, dir.path() / "rerun.out", tilbake, dir.path() / "status");
  if (barn == 77) GTEST_SKIP() << "mounting a small file system in a private mount namespace is not permitted here";
  ASSERT_EQ(barn, 0);
  const std::string rerun = read_file(dir.path() / "rerun.out");
  int wstatus = 0;
  std::istringstream(read_file(dir.path() / "status")) >> wstatus;
  ASSERT_TRUE(WIFEXITED(wstatus)) << rerun;
  EXPECT_EQ(WEXITSTATUS(wstatus), 1) << rerun;
  const std::size_t sim = rerun.find("  Avsluttende simulering");
  ASSERT_NE(sim, std::string::npos) << rerun;
  EXPECT_NE(rerun.find(" Error when writing detsimres.h5: No space left on device\n", sim), std::string::npos) << rerun;
  EXPECT_EQ(vardolin::test::linjer_med(rerun, "No space left on device"), 1) << rerun;
  EXPECT_EQ(rerun.find("HDF5-DIAG"), std::string::npos) << rerun;
  EXPECT_EQ(rerun.find("#000:"), std::string::npos) << rerun;
  EXPECT_EQ(rerun.find("DETSIMRES.SIMT"), std::string::npos) << rerun;
  EXPECT_EQ(siste_programlinje(rerun), " Warning(s) detected, please check for message(s) from proc  0") << rerun;
  EXPECT_EQ(ulike(kjoringsfiler(tilbake), for_), std::vector<std::string>{});
  EXPECT_EQ(midlertidige(tilbake), std::vector<std::string>{});
}

// Runs the model program in `data` with no answers (a run that gets the
// folder ends in the dialog, with status 1 and the line kUtenSvar); its
// output goes outside the folder.
const char* const kUtenSvar =
    " Answers ended after line 0 of standard input before the dialog was done (question: Fil med "
    "enmagasinmodelldata)\n";

int kjor_uten_svar(const std::filesystem::path& data, const std::filesystem::path& ut, std::string& out) {
  const int wstatus =
      vardolin::test::spawn_and_wait({VARDOLIN_TEST_PROGRAM, "-nohead"}, data.c_str(), "/dev/null", ut.string());
  out = read_file(ut);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

// The files of a folder with their times of last change.
std::map<std::string, std::filesystem::file_time_type> mappeinnhold(const std::filesystem::path& p) {
  std::map<std::string, std::filesystem::file_time_type> m;
  for (const auto& e : std::filesystem::directory_iterator(p)) m[e.path().filename()] = e.last_write_time();
  return m;
}

TEST(FolderLock, RunRefusesAFolderWhoseLockIsHeldAndTouchesNothing) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), data, out)) << out;
  // This process holds the folder as a run would (close-on-exec, as the
  // run's own lock: a process the runs start must not inherit the lock).
  const int fd = ::open((data / "vardolin.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(::write(fd, "4711\n", 5), 5);
  const auto for_ = mappeinnhold(data);
  EXPECT_EQ(kjor_uten_svar(data, dir.path() / "refused.out", out), 1) << out;
  EXPECT_NE(out.find(" Another run is using this folder (lock file vardolin.lock held by process 4711); this run "
                    "stops.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Fil med enmagasinmodelldata"), std::string::npos) << out;
  EXPECT_EQ(mappeinnhold(data), for_);
  EXPECT_EQ(read_file(data / "vardolin.lock"), "4711\n");
  // Released: the run gets the folder and writes its own process id.
  ::close(fd);
  EXPECT_EQ(kjor_uten_svar(data, dir.path() / "taken.out", out), 1) << out;
  EXPECT_NE(out.find(kUtenSvar), std::string::npos) << out;
  EXPECT_EQ(out.find("Another run is using this folder"), std::string::npos) << out;
  EXPECT_NE(read_file(data / "vardolin.lock"), "4711\n");
}

TEST(FolderLock, SecondRunRefusesWhileTheFirstRunsAndStartsOnceItIsKilled) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), data, out)) << out;
  // The first run waits at its first question for answers that never come,
  // so it is still running (a fast build would otherwise finish it before
  // the second run starts). It holds the folder once it asks.
  StartetKjoring forste(data, dir.path() / "first.out", vardolin::test::Svar::Ventes);
  ASSERT_TRUE(forste.vent_pa("Fil med enmagasinmodelldata")) << read_file(dir.path() / "first.out");
  EXPECT_EQ(read_file(data / "vardolin.lock"), std::to_string(forste.pid()) + "\n");
  EXPECT_EQ(kjor_uten_svar(data, dir.path() / "second.out", out), 1) << out;
  EXPECT_NE(out.find(" Another run is using this folder (lock file vardolin.lock held by process " +
                     std::to_string(forste.pid()) + "); this run stops.\n"),
            std::string::npos)
      << out;
  // The system releases the lock of a killed run.
  forste.drep();
  EXPECT_EQ(kjor_uten_svar(data, dir.path() / "third.out", out), 1) << out;
  EXPECT_NE(out.find(kUtenSvar), std::string::npos) << out;
  EXPECT_EQ(out.find("Another run is using this folder"), std::string::npos) << out;
}

TEST(FolderLock, ReadOnlyFolderStopsTheRunAtOnceNamingTheFolderAndTheReason) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), data, out)) << out;
  const auto for_ = mappeinnhold(data);
  const std::filesystem::path ut = dir.path() / "readonly.out";
  const std::filesystem::path status_fil = dir.path() / "status";
  // The folder made read-only for this run alone.
  const int barn = vardolin::test::i_eget_navnerom([&] {
    if (::mount(data.c_str(), data.c_str(), nullptr, MS_BIND, nullptr) != 0) return 77;
    if (::mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) return 77;
    const int wstatus = vardolin::test::spawn_and_wait({VARDOLIN_TEST_PROGRAM, "-nohead"}, data.c_str(),
                                                       (data / "answers.txt").c_str(), ut.string());
    std::ofstream(status_fil) << wstatus;
    return 0;
  });
  if (barn == 77) GTEST_SKIP() << "a read-only mount in a private mount namespace is not permitted here";
  ASSERT_EQ(barn, 0);
  out = read_file(ut);
  int wstatus = 0;
  std::istringstream(read_file(status_fil)) >> wstatus;
  ASSERT_TRUE(WIFEXITED(wstatus)) << out;
  EXPECT_EQ(WEXITSTATUS(wstatus), 1) << out;
  EXPECT_NE(out.find(" Cannot create the lock file vardolin.lock in the folder " + data.string() +
                     ": Read-only file system; this run stops.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("DEMO.ENMD"), std::string::npos) << out;
  EXPECT_EQ(out.find("Fil med enmagasinmodelldata"), std::string::npos) << out;
  EXPECT_EQ(mappeinnhold(data), for_);
}

}  // namespace

namespace {

// The files one run with head correction puts in place: the first pass's
// pair (before the rerun) and the set of the run's end.
const char* const kForstePar[] = {"HKORR.SDDP", "MAGVOL.SDDP"};

// The bytes of each file of `navn` in `data` ("" for a file that is not
// there) and of its temporary file.
std::map<std::string, std::string> filinnhold(const std::filesystem::path& data, std::span<const char* const> navn,
                                              const char* hale = "") {
  std::map<std::string, std::string> m;
  for (const char* f : navn) {
    const std::filesystem::path p = data / (std::string(f) + hale);
    m[f] = std::filesystem::exists(p) ? read_file(p) : std::string();
  }
  return m;
}

// Runs the model program with head correction (no "-nohead") in `data`
// with its answers; the environment variable `kill` set to `punkt` for the
// run when not empty. The wait status; the output in `out`.
int kjor_med_hogde(const std::filesystem::path& data, const std::string& punkt, std::string& out) {
  if (!punkt.empty()) ::setenv("VARDOLIN_KILL_AT_COMMIT_STEP", punkt.c_str(), 1);
  const int wstatus =
      vardolin::test::kjor_i_mappe(data, {VARDOLIN_TEST_PROGRAM}, (data / "answers.txt").string(), out);
  ::unsetenv("VARDOLIN_KILL_AT_COMMIT_STEP");
  return wstatus;
}

// Where a run is killed while it puts a set of files in place: before the
// rename to the named file (or the n-th removal of the commit's journal).
struct Commitpunkt {
  const char* navn;
  const char* punkt;
  bool slutt;  // in the commit of the run's end (else the first pass's)
};

void PrintTo(const Commitpunkt& p, std::ostream* os) { *os << p.navn; }

const Commitpunkt kCommitpunkter[] = {
    {"first_pass_between_HKORR_and_MAGVOL", "MAGVOL.SDDP", false},
    {"first_pass_after_both_renames", "vardolin.commit", false},
    {"end_before_the_first_rename", "ENMRES.h5", true},
    {"end_between_ENMRES_and_detsimres", "detsimres.h5", true},
    {"end_between_the_cuts_and_the_head_terms", "NY_HKORR.SDDP", true},
    {"end_before_the_last_rename", "indvan.vln", true},
    {"end_after_every_rename", "vardolin.commit 2", true},
};

class KilledInTheCommit : public testing::TestWithParam<Commitpunkt> {};

// A kill at any point of putting a set in place: after the next run has
// started, each set holds the files of one run only, every file of the
// set the earlier one or the killed run's finished one.
TEST_P(KilledInTheCommit, NextRunFindsEachSetFromOneRunOnly) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  std::map<std::string, std::string> for_;
  ASSERT_NO_FATAL_FAILURE(ferdig_mappe(data, for_));
  const auto for_par = filinnhold(data, kForstePar);
  const Commitpunkt& p = GetParam();
  const int wstatus = kjor_med_hogde(data, p.punkt, out);
  ASSERT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGKILL) << "not killed at " << p.punkt << "\n" << out;
  // What the killed run had finished: in place or still under the
  // temporary name.
  auto ny = filinnhold(data, kKjoringsfiler);
  auto ny_par = filinnhold(data, kForstePar);
  for (auto* m : {&ny, &ny_par}) {
    const auto tmp = filinnhold(data, m == &ny ? std::span<const char* const>(kKjoringsfiler)
                                               : std::span<const char* const>(kForstePar),
                                ".tmp");
    for (auto& [f, bytes] : *m)
      if (!tmp.at(f).empty()) bytes = tmp.at(f);
  }
  // The next run gets the folder, completes the set and, with no answers,
  // ends at the dialog's first question on the error ending.
  const int neste = kjor_uten_svar(data, dir.path() / "next.out", out);
  EXPECT_EQ(neste, 1) << out;
  EXPECT_NE(out.find(" Answers ended after line 0 of standard input"), std::string::npos) << out;
  const auto etter = filinnhold(data, kKjoringsfiler);
  const auto etter_par = filinnhold(data, kForstePar);
  // The first pass's pair: absent before, both the first pass's now.
  EXPECT_EQ(ulike(etter_par, ny_par), std::vector<std::string>{}) << out;
  for (const char* f : kForstePar) EXPECT_FALSE(etter_par.at(f).empty()) << f;
  // The end's set: the earlier run's throughout, or the killed run's.
  EXPECT_EQ(ulike(etter, p.slutt ? ny : for_), std::vector<std::string>{}) << out;
  EXPECT_NE(ulike(ny, for_), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(data / "vardolin.commit"));
  EXPECT_EQ(out.rfind(" The files of a run stopped while it put them in place are now all in place (", 0), 0)
      << out;
  // A full run in the folder then ends normally and leaves no temporary
  // file of the killed run.
  EXPECT_EQ(kjor_med_hogde(data, "", out), 0) << out;
  EXPECT_NE(out.find("\n  Elapsed time ="), std::string::npos) << out;
  EXPECT_EQ(out.find("stopped while it put them in place"), std::string::npos) << out;
  EXPECT_EQ(midlertidige(data), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Points, KilledInTheCommit, testing::ValuesIn(kCommitpunkter),
                         [](const testing::TestParamInfo<Commitpunkt>& info) { return std::string(info.param.navn); });

}  // namespace

namespace {

// A held file of the run that cannot be written while every result file
// is: the run's files go in place together or not at all, so none of them
// replaces the earlier one (the head terms' file carries the time of the
// run that wrote it, so a set put in place shows there).
class SpoiledHeldFile : public testing::TestWithParam<const char*> {};

TEST_P(SpoiledHeldFile, KeepsEveryEarlierFileAndEndsWithTheError) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  std::map<std::string, std::string> for_;
  ASSERT_NO_FATAL_FAILURE(ferdig_mappe(data, for_));
  // A folder in the way of the file's temporary name.
  const std::string tmp = std::string(GetParam()) + ".tmp";
  std::filesystem::create_directories(data / tmp / "in_the_way");
  EXPECT_EQ(kjor_modell(data, {}, out), 1) << out;
  std::filesystem::remove_all(data / tmp);
  EXPECT_EQ(ulike(kjoringsfiler(data), for_), std::vector<std::string>{}) << out;
  EXPECT_NE(out.find(GetParam()), std::string::npos) << out;
  EXPECT_NE(out.find(" The files of this run could not all be written: none of them is put in place, the earlier "
                     "result files are kept."),
            std::string::npos)
      << out;
  EXPECT_EQ(midlertidige(data), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Files, SpoiledHeldFile, testing::Values("NY_MAGVOL.SDDP", "NY_HKORR.SDDP", "indvan.vln"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (c == '.') c = '_';
                           return n;
                         });

}  // namespace

namespace {

// MAGVOL.SDDP with one volume set to `volum`: module `modul` (its place
// 0..3 in the file) in week `uke`.
struct Magvolskade {
  const char* navn;
  int modul;
  int uke;
  double volum;
  bool forkastet;  // the file is taken as missing
};

void PrintTo(const Magvolskade& m, std::ostream* os) { *os << m.navn; }

const Magvolskade kMagvolskader[] = {
    {"negative_volume", 0, 12, -1000.0, true},
    {"above_the_reservoir", 1, 30, 110.01, true},
    {"at_the_maximum_within_its_slack", 1, 30, 110.0005, false},
    {"empty_reservoir", 2, 5, 0.0, false},
};

// The trajectory file with the one value changed (the file's week lines
// come after its count line and one line per module, from week 0).
void sett_volum(const std::filesystem::path& fil, const Magvolskade& m) {
  std::istringstream in(read_file(fil));
  std::vector<std::string> linjer;
  for (std::string l; std::getline(in, l);) linjer.push_back(l);
  const std::size_t at = 1 + 4 + static_cast<std::size_t>(m.uke);
  ASSERT_LT(at, linjer.size());
  std::istringstream rad(linjer[at]);
  int uke = 0;
  std::vector<double> v(4);
  rad >> uke >> v[0] >> v[1] >> v[2] >> v[3];
  ASSERT_EQ(uke, m.uke);
  v[static_cast<std::size_t>(m.modul)] = m.volum;
  char b[128];
  std::snprintf(b, sizeof b, " %4d%12.5f%12.5f%12.5f%12.5f", uke, v[0], v[1], v[2], v[3]);
  linjer[at] = b;
  std::string ut;
  for (const std::string& l : linjer) ut += l + "\n";
  vardolin::test::write_file(fil, ut);
}

class DamagedTrajectory : public testing::TestWithParam<Magvolskade> {};

// A trajectory with a volume outside its reservoir is damaged: the run
// takes the heads from the control curve as without the file, with a line
// naming the file, the module and the week; its results are those of a
// run without the file.
TEST_P(DamagedTrajectory, VolumeOutsideTheReservoirIsTakenAsAMissingFile) {
  const Magvolskade& m = GetParam();
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), data, out)) << out;
  ASSERT_EQ(kjor_med_hogde(data, "", out), 0) << out;
  ASSERT_TRUE(std::filesystem::exists(data / "MAGVOL.SDDP"));
  const std::filesystem::path kopi = dir.path() / "copy";
  std::filesystem::copy(data, kopi, std::filesystem::copy_options::recursive);
  sett_volum(data / "MAGVOL.SDDP", m);
  ASSERT_EQ(kjor_med_hogde(data, "", out), 0) << out;
  // The same run without the file, or with the file undamaged.
  std::string sammen;
  if (m.forkastet) std::filesystem::remove(kopi / "MAGVOL.SDDP");
  ASSERT_EQ(kjor_med_hogde(kopi, "", sammen), 0) << sammen;
  const int modulnr = 101 + m.modul;
  const std::string linje = " MAGVOL.SDDP: the volume of module " + std::to_string(modulnr) + " in week " +
                            std::to_string(m.uke) + " is ";
  EXPECT_EQ(out.find(linje) != std::string::npos, m.forkastet) << out;
  EXPECT_EQ(out.find("  Ingen tidligere magasinfylling tilgjengelig.\n") != std::string::npos, m.forkastet) << out;
  EXPECT_EQ(out.find("  Magasinfylling innlest\n") != std::string::npos, !m.forkastet) << out;
  const auto framkost = vardolin::test::kostnad(out, "Framkost");
  ASSERT_TRUE(framkost.has_value()) << out;
  if (m.forkastet) {
    EXPECT_EQ(framkost, vardolin::test::kostnad(sammen, "Framkost"));
    EXPECT_EQ(vardolin::test::kostnad(out, "Driftkost"), vardolin::test::kostnad(sammen, "Driftkost"));
  }
}

INSTANTIATE_TEST_SUITE_P(Volumes, DamagedTrajectory, testing::ValuesIn(kMagvolskader),
                         [](const testing::TestParamInfo<Magvolskade>& info) { return std::string(info.param.navn); });

}  // namespace
