// The callable LP library of the CPLEX layer, over GLPK.
//
// A problem object keeps a GLPK problem together with its own copy of what
// GLPK cannot give back in the library's terms: the sense, right-hand side
// and range of every row and the bounds of every column. GLPK keeps the
// basis (row and column statuses) through in-place changes, so the dual
// simplex of the next run starts from it. Every argument is checked before
// GLPK sees it, because GLPK ends the process on a bad argument.
#include "platform/cplex/cpx_library.hpp"

#include <fcntl.h>
#include <glpk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace vardolin {

namespace {

// Deleter for the shared stream. A shared_ptr runs its deleter even on a null pointer, so a stream
// must be known to be open before it is wrapped; CPXfopen tests this first.
struct StreamCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// The file owns its stream; an environment logging to it holds a weak
// reference, so closing the file leaves that environment without a log
// instead of with a dangling one.
struct CpxFile {
  std::shared_ptr<std::FILE> stream;
};

// Settings shared by the solves made with this environment. Problem objects hold no reference to
// it; it is passed to each call, and CPXdualopt reads the presolve switch and the log from it.
struct CpxEnvironment {
  int presolve = CPX_ON;
  std::weak_ptr<std::FILE> log;  // the log file's stream while it is open
};

namespace {

struct GlpProbDeleter {
  void operator()(glp_prob* p) const { glp_delete_prob(p); }
};

}  // namespace

// One problem in two parallel forms. The lengths of sense and lb are the row and column counts
// used throughout, so sense, rhs and range must grow and shrink together with GLPK's rows, and lb
// and ub with its columns. Code that changes a mirrored value must also push it to GLPK through
// apply_row_bounds or apply_col_bounds, or the next solve would use the old bound.
struct CpxProblem {
  std::unique_ptr<glp_prob, GlpProbDeleter> glp;
  std::string name;
  std::vector<char> sense;    // per row
  std::vector<double> rhs;    // per row
  std::vector<double> range;  // per row (used for 'R' rows)
  std::vector<double> lb;     // per column
  std::vector<double> ub;     // per column
  // warm and basis_known differ after CPXcopybase: that call sets warm, so the next run starts
  // from the given statuses, but leaves basis_known alone, so CPXgetbase still fails if no run has
  // produced a basis.
  bool warm = false;          // a starting basis is at hand (last run or CPXcopybase)
  bool basis_known = false;   // CPXgetbase has a basis to give
  // While this is false CPXsolution refuses to answer. changed() clears it on a data change, and
  // CPXdualopt sets it once a run has reached a status.
  bool solved = false;        // a solution of the current data exists
  int lpstat = 0;
  int itcnt = 0;
  // Work arrays for GLPK calls (1-based, element 0 unused) and the marks of
  // the duplicate test; they only grow.
  std::vector<int> ind;
  std::vector<double> val;
  std::vector<unsigned> mark;
  unsigned stamp = 0;
  std::vector<double> solve_work;  // 1-based right-hand side of a solve with B
};

// The three deleters are defined here, below the structs, because default_delete needs the
// complete type to destroy it.
void CpxEnvironmentDeleter::operator()(CpxEnvironment* env) const { std::default_delete<CpxEnvironment>()(env); }
void CpxProblemDeleter::operator()(CpxProblem* lp) const { std::default_delete<CpxProblem>()(lp); }
void CpxFileDeleter::operator()(CpxFile* fp) const { std::default_delete<CpxFile>()(fp); }

namespace {

// The row count comes from the mirror and not from GLPK, so it is right only while sense has one
// entry per GLPK row.
int rows_of(const CpxProblem& lp) { return static_cast<int>(lp.sense.size()); }
int cols_of(const CpxProblem& lp) { return static_cast<int>(lp.lb.size()); }

bool valid_sense(char s) { return s == 'L' || s == 'G' || s == 'E' || s == 'R'; }

// Row bounds in GLPK from the library's sense, rhs and range.
void apply_row_bounds(CpxProblem& lp, int i) {
  const double r = lp.rhs[static_cast<std::size_t>(i)];
  glp_prob* p = lp.glp.get();
  switch (lp.sense[static_cast<std::size_t>(i)]) {
    case 'L':
      glp_set_row_bnds(p, i + 1, GLP_UP, 0.0, r);
      break;
    case 'G':
      glp_set_row_bnds(p, i + 1, GLP_LO, r, 0.0);
      break;
    case 'E':
      glp_set_row_bnds(p, i + 1, GLP_FX, r, r);
      break;
    default: {  // 'R'
      // The sign of the range tells on which side of the right-hand side the interval lies. With r
      // = 10, a range of 4 gives 10..14 and a range of -4 gives 6..10.
      const double g = lp.range[static_cast<std::size_t>(i)];
      const double lo = g >= 0.0 ? r : r + g;
      const double hi = g >= 0.0 ? r + g : r;
      // Equal limits must be passed as a fixed row: the simplex rejects a double-bounded row whose
      // limits do not differ with GLP_EBOUND. A range of 0 therefore acts as an equality.
      if (lo == hi) {
        glp_set_row_bnds(p, i + 1, GLP_FX, lo, hi);
      } else {
        glp_set_row_bnds(p, i + 1, GLP_DB, lo, hi);
      }
    }
  }
}

void apply_col_bounds(CpxProblem& lp, int j) {
  const double lo = lp.lb[static_cast<std::size_t>(j)];
  const double hi = lp.ub[static_cast<std::size_t>(j)];
  // Values at or beyond CPX_INFBOUND in size count as infinite and select a GLPK bound type
  // without that side. GLPK ignores the argument for the side that is not there, hence the zeros.
  const bool no_lo = lo <= -CPX_INFBOUND;
  const bool no_hi = hi >= CPX_INFBOUND;
  glp_prob* p = lp.glp.get();
  if (no_lo && no_hi) {
    glp_set_col_bnds(p, j + 1, GLP_FR, 0.0, 0.0);
  } else if (no_lo) {
    glp_set_col_bnds(p, j + 1, GLP_UP, 0.0, hi);
  } else if (no_hi) {
    glp_set_col_bnds(p, j + 1, GLP_LO, lo, 0.0);
  } else if (lo == hi) {
    glp_set_col_bnds(p, j + 1, GLP_FX, lo, hi);
  } else {
    glp_set_col_bnds(p, j + 1, GLP_DB, lo, hi);  // lo > hi: the simplex reports it
  }
}

// Starts a fresh duplicate test over indices 0..n-1.
void begin_marks(CpxProblem& lp, int n) {
  if (lp.mark.size() < static_cast<std::size_t>(n)) lp.mark.resize(static_cast<std::size_t>(n), 0U);
  if (++lp.stamp == 0U) {  // wrapped: clear once
    std::fill(lp.mark.begin(), lp.mark.end(), 0U);
    lp.stamp = 1U;
  }
}

// Marks index k; false when it was marked since begin_marks.
bool mark_once(CpxProblem& lp, int k) {
  unsigned& m = lp.mark[static_cast<std::size_t>(k)];
  if (m == lp.stamp) return false;
  m = lp.stamp;
  return true;
}

// Checks one sparse vector: len entries from `start`, indices in [0, limit),
// no index twice. Returns 0 or an error code.
int check_vector(CpxProblem& lp, std::span<const int> idx, std::span<const double> vals, int start, int len,
                 int limit) {
  if (start < 0 || len < 0) return kCpxErrBadArgument;
  const auto end = static_cast<std::size_t>(start) + static_cast<std::size_t>(len);
  if (end > idx.size() || end > vals.size()) return kCpxErrBadArgument;
  begin_marks(lp, limit);
  for (int k = start; k < start + len; ++k) {
    const int t = idx[static_cast<std::size_t>(k)];
    if (t < 0 || t >= limit) return kCpxErrIndexRange;
    if (!mark_once(lp, t)) return kCpxErrDuplicateEntry;
  }
  return 0;
}

// Copies a checked vector into the 1-based work arrays, dropping zeros;
// returns the count kept.
int load_work(CpxProblem& lp, std::span<const int> idx, std::span<const double> vals, int start, int len) {
  const auto need = static_cast<std::size_t>(len) + 1;
  if (lp.ind.size() < need) lp.ind.resize(need);
  if (lp.val.size() < need) lp.val.resize(need);
  int n = 0;
  for (int k = start; k < start + len; ++k) {
    const double v = vals[static_cast<std::size_t>(k)];
    if (v == 0.0) continue;
    ++n;
    lp.ind[static_cast<std::size_t>(n)] = idx[static_cast<std::size_t>(k)] + 1;
    lp.val[static_cast<std::size_t>(n)] = v;
  }
  return n;
}

// Every change invalidates the last solution; the basis stays.
void changed(CpxProblem& lp) {
  lp.solved = false;
  lp.lpstat = 0;
}

// Runs body and turns an allocation failure into kCpxErrNoMemory.
template <class F>
int guarded(F&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return kCpxErrNoMemory;
  }
}

int check_objects(const CpxEnvironment* env, const CpxProblem* lp) {
  if (env == nullptr) return kCpxErrNoEnvironment;
  if (lp == nullptr) return kCpxErrNoProblem;
  return 0;
}

// Sets (or, with value 0, removes) the matrix entry at row i, column j.
void set_entry(CpxProblem& lp, int i, int j, double value) {
  glp_prob* p = lp.glp.get();
  const int len = glp_get_mat_row(p, i + 1, nullptr, nullptr);
  // One element is the unused position 0 and one is room for an entry that the row does not have
  // yet.
  const auto need = static_cast<std::size_t>(len) + 2;
  if (lp.ind.size() < need) lp.ind.resize(need);
  if (lp.val.size() < need) lp.val.resize(need);
  glp_get_mat_row(p, i + 1, lp.ind.data(), lp.val.data());
  int n = 0;
  bool found = false;
  // Compacts in place: n never runs ahead of k, so an entry is read before its position is
  // overwritten. With value 0 the matching entry is skipped and the later ones move down by one.
  for (int k = 1; k <= len; ++k) {
    const auto uk = static_cast<std::size_t>(k);
    if (lp.ind[uk] == j + 1) {
      found = true;
      if (value == 0.0) continue;
      lp.val[uk] = value;
    }
    ++n;
    lp.ind[static_cast<std::size_t>(n)] = lp.ind[uk];
    lp.val[static_cast<std::size_t>(n)] = lp.val[uk];
  }
  if (!found && value != 0.0) {
    ++n;
    lp.ind[static_cast<std::size_t>(n)] = j + 1;
    lp.val[static_cast<std::size_t>(n)] = value;
  }
  glp_set_mat_row(p, i + 1, n, lp.ind.data(), lp.val.data());
}

// The basis must have as many basic variables as rows; after rows were
// deleted with a non-basic slack it may not. Falls back to the slack basis.
void ensure_basis_shape(CpxProblem& lp) {
  glp_prob* p = lp.glp.get();
  const int m = glp_get_num_rows(p);
  const int n = glp_get_num_cols(p);
  int basic = 0;
  for (int i = 1; i <= m; ++i) basic += glp_get_row_stat(p, i) == GLP_BS ? 1 : 0;
  for (int j = 1; j <= n; ++j) basic += glp_get_col_stat(p, j) == GLP_BS ? 1 : 0;
  if (basic != m) glp_std_basis(p);
}

// GLP_NL and GLP_NS both become CPX_AT_LOWER, so a fixed variable cannot be told from one at its
// lower bound. Nothing is lost on the way back, because GLPK restores the fixed status from the
// bounds.
int glp_to_code(int stat) {
  switch (stat) {
    case GLP_BS:
      return CPX_BASIC;
    case GLP_NU:
      return CPX_AT_UPPER;
    case GLP_NF:
      return CPX_FREE_SUPER;
    default:  // GLP_NL, GLP_NS
      return CPX_AT_LOWER;
  }
}

int code_to_glp(int code) {
  switch (code) {
    case CPX_BASIC:
      return GLP_BS;
    case CPX_AT_UPPER:
      return GLP_NU;
    case CPX_FREE_SUPER:
      return GLP_NF;
    default:
      return GLP_NL;  // GLPK turns it into the status that fits the bounds
  }
}

std::string text_of(std::string_view s) { return std::string(s); }

// Folds s but not tail, so tail must be given in lower case. \"MODEL.MPS\" matches \".mps\", while
// a tail of \".MPS\" would match nothing.
bool ends_with_nocase(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  for (std::size_t k = 0; k < tail.size(); ++k) {
    const char a = s[s.size() - tail.size() + k];
    const char b = tail[k];
    if ((a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) != b) return false;
  }
  return true;
}

}  // namespace

// --- Environment -------------------------------------------------------------

CpxEnvHandle CPXopenCPLEX(int& status) {
  try {
    // Terminal output is a setting of the GLPK library and not of one environment object, so this
    // silences GLPK for other users of it as well.
    glp_term_out(GLP_OFF);
    CpxEnvHandle env = std::make_unique<CpxEnvironment>();
    status = 0;
    return env;
  } catch (const std::bad_alloc&) {
    status = kCpxErrCreateFailed;
    return nullptr;
  }
}

// The handle is null afterwards, so closing twice gives kCpxErrNoEnvironment and not a double
// delete. Problem objects own their data and survive this call.
int CPXcloseCPLEX(CpxEnvHandle& env) {
  if (!env) return kCpxErrNoEnvironment;
  env.reset();
  return 0;
}

namespace {

// A file of the caller's: for writing ("w") made afresh, the name removed
// and the file created exclusively without following a link; for appending
// ("a") an existing file opened without following a link, a missing one
// created exclusively. Null when the system refuses.
// Removes whatever holds the name of a file about to be written (a link
// included, never followed), unless it is a folder.
void remove_name(const std::string& path) {
  struct stat sb {};
  if (::lstat(path.c_str(), &sb) == 0 && !S_ISDIR(sb.st_mode)) (void)::unlink(path.c_str());
}

// A file GLPK writes by its name: made afresh here (the name removed, the
// file created exclusively without following a link), and GLPK given the
// process's name of its descriptor, which reaches only the file made, so
// that nothing planted at the name after its removal is opened through.
// Where the system has no such names the name itself is given. A name that
// ends in ".gz" (which GLPK compresses) is removed and given as it is.
class LibraryFile {
 public:
  explicit LibraryFile(const std::string& path) {
    remove_name(path);
    name_ = path;
    // No descriptor is opened on this path, so fd_ stays -1 and the destructor has nothing to
    // close.
    if (path.size() >= 3 && path.compare(path.size() - 3, 3, ".gz") == 0) return;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // An empty name is the failure signal that operator bool reads; callers must test it before
    // they pass name() to GLPK.
    if (fd_ < 0) {
      name_.clear();
      return;
    }
    const std::string own = "/proc/self/fd/" + std::to_string(fd_);
    struct stat made {};
    struct stat by_name {};
    // Device and inode are compared to confirm that the /proc name leads to the file just created.
    // If it does not, name_ keeps the plain path set above.
    if (::fstat(fd_, &made) == 0 && ::stat(own.c_str(), &by_name) == 0 && made.st_dev == by_name.st_dev &&
        made.st_ino == by_name.st_ino)
      name_ = own;
  }
  // The descriptor has to stay open until GLPK has finished, because the /proc name exists only as
  // long as it does. The object must therefore outlive the write call, as it does in CPXwriteprob
  // and CPXwritesol.
  ~LibraryFile() {
    if (fd_ >= 0) (void)::close(fd_);
  }
  LibraryFile(const LibraryFile&) = delete;
  LibraryFile& operator=(const LibraryFile&) = delete;
  explicit operator bool() const { return !name_.empty(); }
  const char* name() const { return name_.c_str(); }

 private:
  std::string name_;
  int fd_ = -1;
};

// Opens the stream behind CPXfopen. Appending tries the existing file first and goes on to create
// one only when the error is ENOENT; another error, such as the one for a link, gives null.
// Writing removes the old name first, because O_EXCL fails on a name that still exists.
std::FILE* open_own_stream(const std::string& path, bool append) {
  int fd = -1;
  if (append) {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) return nullptr;
  } else {
    remove_name(path);
  }
  if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, append ? "a" : "w");
  // On success the stream owns the descriptor and closes it with itself. If fdopen fails nobody
  // owns it, so it is closed here.
  if (f == nullptr) ::close(fd);
  return f;
}

}  // namespace

CpxFileHandle CPXfopen(std::string_view name, std::string_view mode) {
  if (name.empty() || (mode != "w" && mode != "a")) return nullptr;
  try {
    const std::string path = text_of(name);
    const std::string how = text_of(mode);
    // The strings and the CpxFile are allocated before the file is opened, so running out of
    // memory there leaves no file created or emptied.
    CpxFileHandle fp = std::make_unique<CpxFile>();
    std::FILE* f = open_own_stream(path, how == "a");
    if (f == nullptr) return nullptr;
    fp->stream = std::shared_ptr<std::FILE>(f, StreamCloser{});  // closes f itself if this throws
    return fp;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Dropping the handle releases the owning reference to the stream, which closes the file. An
// environment that logged to it then finds its weak reference expired and writes no log line.
int CPXfclose(CpxFileHandle& fp) {
  if (!fp) return kCpxErrBadArgument;
  fp.reset();
  return 0;
}

int CPXsetlogfile(CpxEnvironment* env, CpxFile* fp) {
  if (env == nullptr) return kCpxErrNoEnvironment;
  if (fp == nullptr) {
    env->log.reset();
  } else {
    // Stores a weak reference, so the caller must keep the file handle for as long as logging is
    // wanted. A null file turns logging off.
    env->log = fp->stream;
  }
  return 0;
}

// The presolve switch is the one parameter known here. It takes effect at the next CPXdualopt, and
// there only if the problem has no starting basis.
int CPXsetintparam(CpxEnvironment* env, int which, int value) {
  if (env == nullptr) return kCpxErrNoEnvironment;
  if (which != CPX_PARAM_PREIND) return kCpxErrBadParameter;
  if (value != CPX_ON && value != CPX_OFF) return kCpxErrBadArgument;
  env->presolve = value;
  return 0;
}

int CPXgetintparam(const CpxEnvironment* env, int which, int& value) {
  if (env == nullptr) return kCpxErrNoEnvironment;
  if (which != CPX_PARAM_PREIND) return kCpxErrBadParameter;
  value = env->presolve;
  return 0;
}

// Returns the caller's buffer, or null for an unknown code or an empty buffer, so the result must
// be tested before it is printed.
const char* CPXgeterrorstring(const CpxEnvironment* /*env*/, int code, std::span<char> buffer) {
  const char* text = nullptr;
  switch (code) {
    case CPXERR_PRESLV_INForUNBD:
      text = "Presolve: problem infeasible or unbounded.";
      break;
    case kCpxErrNoEnvironment:
      text = "No environment exists.";
      break;
    case kCpxErrNoProblem:
      text = "No problem exists.";
      break;
    case kCpxErrBadArgument:
      text = "Invalid argument: negative count, short array or unknown mode.";
      break;
    case kCpxErrIndexRange:
      text = "Index is outside the range of valid values.";
      break;
    case kCpxErrDuplicateEntry:
      text = "Duplicate entry in a row or column.";
      break;
    case kCpxErrBadSense:
      text = "Invalid row sense.";
      break;
    case kCpxErrBadParameter:
      text = "Invalid parameter number.";
      break;
    case kCpxErrNoSolution:
      text = "No solution exists.";
      break;
    case kCpxErrFileIo:
      text = "File could not be written.";
      break;
    case kCpxErrBadBasis:
      text = "Invalid basis status.";
      break;
    case kCpxErrNoBasis:
      text = "No basis exists.";
      break;
    case kCpxErrNoMemory:
      text = "Out of memory.";
      break;
    case kCpxErrSimplexFailed:
      text = "Simplex failed to reach an answer.";
      break;
    case kCpxErrCreateFailed:
      text = "Object could not be created.";
      break;
    default:
      return nullptr;
  }
  if (buffer.empty()) return nullptr;
  // One byte is kept for the terminator: a buffer of 10 receives at most 9 characters. The empty
  // buffer has to be turned away first, since size() - 1 would wrap around.
  const std::size_t n = std::min(std::strlen(text), buffer.size() - 1);
  std::memcpy(buffer.data(), text, n);
  buffer[n] = '\0';
  return buffer.data();
}

// --- Problem objects -------------------------------------------------------

CpxProbHandle CPXcreateprob(CpxEnvironment* env, int& status, std::string_view name) {
  if (env == nullptr) {
    status = kCpxErrNoEnvironment;
    return nullptr;
  }
  try {
    glp_term_out(GLP_OFF);
    CpxProbHandle lp = std::make_unique<CpxProblem>();
    lp->glp.reset(glp_create_prob());
    // The name is kept outside GLPK as well, because CPXcopylp erases the GLPK problem, name
    // included, and sets it again from here.
    lp->name = text_of(name);
    glp_set_prob_name(lp->glp.get(), lp->name.empty() ? nullptr : lp->name.c_str());
    glp_set_obj_dir(lp->glp.get(), GLP_MIN);
    status = 0;
    return lp;
  } catch (const std::bad_alloc&) {
    status = kCpxErrCreateFailed;
    return nullptr;
  }
}

int CPXfreeprob(CpxEnvironment* env, CpxProbHandle& lp) {
  if (env == nullptr) return kCpxErrNoEnvironment;
  if (!lp) return kCpxErrNoProblem;
  lp.reset();
  return 0;
}

int CPXgetnumrows(const CpxEnvironment* /*env*/, const CpxProblem* lp) {
  return lp == nullptr ? 0 : rows_of(*lp);
}

int CPXgetnumcols(const CpxEnvironment* /*env*/, const CpxProblem* lp) {
  return lp == nullptr ? 0 : cols_of(*lp);
}

// Replaces the whole problem. The matrix comes by column: column j has matcnt[j] entries from
// matbeg[j] in matind and matval, so columns may lie in a different order or with gaps between
// them. Sizes, senses and the vectors are checked before the old problem is touched, so a rejected
// argument leaves it as it was.
int CPXcopylp(CpxEnvironment* env, CpxProblem* lp, int numcols, int numrows, int objsense,
              std::span<const double> obj, std::span<const double> rhs, std::span<const char> sense,
              std::span<const int> matbeg, std::span<const int> matcnt, std::span<const int> matind,
              std::span<const double> matval, std::span<const double> lb, std::span<const double> ub,
              std::span<const double> rngval) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  if (numcols < 0 || numrows < 0 || (objsense != CPX_MIN && objsense != CPX_MAX)) return kCpxErrBadArgument;
  const auto nc = static_cast<std::size_t>(numcols);
  const auto nr = static_cast<std::size_t>(numrows);
  if (obj.size() < nc || matbeg.size() < nc || matcnt.size() < nc || lb.size() < nc || ub.size() < nc ||
      rhs.size() < nr || sense.size() < nr || (!rngval.empty() && rngval.size() < nr)) {
    return kCpxErrBadArgument;
  }
  for (std::size_t i = 0; i < nr; ++i) {
    if (!valid_sense(sense[i])) return kCpxErrBadSense;
  }
  return guarded([&] {
    for (int j = 0; j < numcols; ++j) {
      const auto uj = static_cast<std::size_t>(j);
      if (const int rc = check_vector(*lp, matind, matval, matbeg[uj], matcnt[uj], numrows); rc != 0) return rc;
    }
    lp->sense.assign(sense.begin(), sense.begin() + numrows);
    lp->rhs.assign(rhs.begin(), rhs.begin() + numrows);
    lp->range.assign(nr, 0.0);
    for (std::size_t i = 0; i < nr; ++i) {
      // An 'R' row without a range array keeps range 0 and so becomes an equality. Range values
      // given for rows of another sense are dropped.
      if (sense[i] == 'R' && !rngval.empty()) lp->range[i] = rngval[i];
    }
    lp->lb.assign(lb.begin(), lb.begin() + numcols);
    lp->ub.assign(ub.begin(), ub.begin() + numcols);

    glp_prob* p = lp->glp.get();
    glp_erase_prob(p);
    glp_set_prob_name(p, lp->name.empty() ? nullptr : lp->name.c_str());
    glp_set_obj_dir(p, objsense == CPX_MAX ? GLP_MAX : GLP_MIN);
    // GLPK numbers rows and columns from 1 and accepts bounds and entries only for those that
    // exist, so both are added before the loops below. The counts are tested because GLPK does not
    // accept adding 0 of them.
    if (numrows > 0) glp_add_rows(p, numrows);
    if (numcols > 0) glp_add_cols(p, numcols);
    for (int i = 0; i < numrows; ++i) apply_row_bounds(*lp, i);
    for (int j = 0; j < numcols; ++j) {
      const auto uj = static_cast<std::size_t>(j);
      glp_set_obj_coef(p, j + 1, obj[uj]);
      apply_col_bounds(*lp, j);
      const int n = load_work(*lp, matind, matval, matbeg[uj], matcnt[uj]);
      glp_set_mat_col(p, j + 1, n, lp->ind.data(), lp->val.data());
    }
    // The old basis belonged to other rows and columns. Clearing both flags lets the next run use
    // presolve and makes CPXgetbase fail until that run has given a basis.
    lp->warm = false;
    lp->basis_known = false;
    lp->itcnt = 0;
    changed(*lp);
    return 0;
  });
}

// --- In-place changes ------------------------------------------------------

namespace {

// Sets one per-row value (right-hand side or range) of the listed rows and
// the rows' bounds with it; nothing changes unless every index is a row.
int change_row_values(CpxEnvironment* env, CpxProblem* lp, std::span<const int> indices,
                      std::span<const double> values, std::vector<double> CpxProblem::*field) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  if (values.size() != indices.size()) return kCpxErrBadArgument;
  const int m = rows_of(*lp);
  for (const int i : indices) {
    if (i < 0 || i >= m) return kCpxErrIndexRange;
  }
  std::vector<double>& target = lp->*field;
  for (std::size_t k = 0; k < indices.size(); ++k) {
    target[static_cast<std::size_t>(indices[k])] = values[k];
    apply_row_bounds(*lp, indices[k]);
  }
  if (!indices.empty()) changed(*lp);
  return 0;
}

}  // namespace

// delstat is both input and output: 1 on entry means delete, another value means keep. On return a
// deleted row holds -1 and a kept one its new index. For 4 rows, {0, 1, 0, 1} becomes {0, -1, 1,
// -1}, and GLPK is told to delete its rows 2 and 4.
int CPXdelsetrows(CpxEnvironment* env, CpxProblem* lp, std::span<int> delstat) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  const int m = rows_of(*lp);
  if (delstat.size() < static_cast<std::size_t>(m)) return kCpxErrBadArgument;
  return guarded([&] {
    int ndel = 0;
    for (int i = 0; i < m; ++i) ndel += delstat[static_cast<std::size_t>(i)] == 1 ? 1 : 0;
    // The array is enlarged before the loop starts to overwrite delstat and the mirrors, so an
    // allocation failure here leaves both unchanged.
    if (lp->ind.size() < static_cast<std::size_t>(ndel) + 1) lp->ind.resize(static_cast<std::size_t>(ndel) + 1);
    int kept = 0;
    int k = 0;
    for (int i = 0; i < m; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      if (delstat[ui] == 1) {
        lp->ind[static_cast<std::size_t>(++k)] = i + 1;
        delstat[ui] = -1;
      } else {
        // kept is never above i, so moving a row down overwrites only rows already handled.
        const auto uk = static_cast<std::size_t>(kept);
        lp->sense[uk] = lp->sense[ui];
        lp->rhs[uk] = lp->rhs[ui];
        lp->range[uk] = lp->range[ui];
        delstat[ui] = kept++;
      }
    }
    if (ndel == 0) return 0;
    // Basis statuses of the remaining rows are kept. If a deleted row was not basic, too many
    // basic variables remain, which ensure_basis_shape settles at the next run without presolve.
    glp_del_rows(lp->glp.get(), ndel, lp->ind.data());
    lp->sense.resize(static_cast<std::size_t>(kept));
    lp->rhs.resize(static_cast<std::size_t>(kept));
    lp->range.resize(static_cast<std::size_t>(kept));
    changed(*lp);
    return 0;
  });
}

int CPXaddrows(CpxEnvironment* env, CpxProblem* lp, int ccnt, int rcnt, int nzcnt,
               std::span<const double> rhs, std::span<const char> sense, std::span<const int> rmatbeg,
               std::span<const int> rmatind, std::span<const double> rmatval) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  // New columns cannot be added through this call, so ccnt must be 0.
  if (ccnt != 0 || rcnt < 0 || nzcnt < 0) return kCpxErrBadArgument;
  const auto nr = static_cast<std::size_t>(rcnt);
  const auto nzu = static_cast<std::size_t>(nzcnt);
  if (rhs.size() < nr || sense.size() < nr || rmatbeg.size() < nr || rmatind.size() < nzu ||
      rmatval.size() < nzu) {
    return kCpxErrBadArgument;
  }
  const int n = cols_of(*lp);
  for (std::size_t i = 0; i < nr; ++i) {
    if (!valid_sense(sense[i])) return kCpxErrBadSense;
  }
  return guarded([&] {
    // A row ends where the next begins, and the last one ends at nzcnt: rmatbeg = {0, 3} with
    // nzcnt = 5 gives lengths 3 and 2. The rows are checked in a loop of their own, so a bad last
    // row is found before the first one is added.
    for (int i = 0; i < rcnt; ++i) {
      const int beg = rmatbeg[static_cast<std::size_t>(i)];
      const int end = i + 1 < rcnt ? rmatbeg[static_cast<std::size_t>(i) + 1] : nzcnt;
      if (beg < 0 || end < beg || end > nzcnt) return kCpxErrBadArgument;
      if (const int rc = check_vector(*lp, rmatind, rmatval, beg, end - beg, n); rc != 0) return rc;
    }
    if (rcnt == 0) return 0;
    const int m0 = rows_of(*lp);
    glp_prob* p = lp->glp.get();
    glp_add_rows(p, rcnt);  // the new rows' slacks are basic
    for (int i = 0; i < rcnt; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      lp->sense.push_back(sense[ui]);
      lp->rhs.push_back(rhs[ui]);
      // There is no range argument here, so a new 'R' row starts as an equality until CPXchgrngval
      // gives it a width.
      lp->range.push_back(0.0);
      apply_row_bounds(*lp, m0 + i);
      const int beg = rmatbeg[ui];
      const int end = i + 1 < rcnt ? rmatbeg[ui + 1] : nzcnt;
      const int len = load_work(*lp, rmatind, rmatval, beg, end - beg);
      glp_set_mat_row(p, m0 + i + 1, len, lp->ind.data(), lp->val.data());
    }
    changed(*lp);
    return 0;
  });
}

// Negative indices select other parts of the problem: row -1 is the objective, column -1 the
// right-hand side and column -2 the range. Thus (-1, 4) sets the cost of column 4 and (2, -1) the
// right-hand side of row 2, while (-1, -1) is an index error.
int CPXchgcoef(CpxEnvironment* env, CpxProblem* lp, int i, int j, double value) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  const int m = rows_of(*lp);
  const int n = cols_of(*lp);
  return guarded([&] {
    if (i == -1 && j >= 0 && j < n) {
      glp_set_obj_coef(lp->glp.get(), j + 1, value);
    } else if (i >= 0 && i < m && j == -1) {
      lp->rhs[static_cast<std::size_t>(i)] = value;
      apply_row_bounds(*lp, i);
    } else if (i >= 0 && i < m && j == -2) {
      lp->range[static_cast<std::size_t>(i)] = value;
      apply_row_bounds(*lp, i);
    } else if (i >= 0 && i < m && j >= 0 && j < n) {
      set_entry(*lp, i, j, value);
    } else {
      return kCpxErrIndexRange;
    }
    changed(*lp);
    return 0;
  });
}

int CPXchgcoeflist(CpxEnvironment* env, CpxProblem* lp, std::span<const int> rows, std::span<const int> cols,
                   std::span<const double> values) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  if (cols.size() != rows.size() || values.size() != rows.size()) return kCpxErrBadArgument;
  const int m = rows_of(*lp);
  const int n = cols_of(*lp);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (rows[k] < 0 || rows[k] >= m || cols[k] < 0 || cols[k] >= n) return kCpxErrIndexRange;
  }
  return guarded([&] {
    // Entries are applied in list order, so for a position listed twice the last value stands.
    // Each one rewrites its whole row, which makes long lists on dense rows costly.
    for (std::size_t k = 0; k < rows.size(); ++k) set_entry(*lp, rows[k], cols[k], values[k]);
    if (!rows.empty()) changed(*lp);
    return 0;
  });
}

int CPXchgrhs(CpxEnvironment* env, CpxProblem* lp, std::span<const int> indices, std::span<const double> values) {
  return change_row_values(env, lp, indices, values, &CpxProblem::rhs);
}

int CPXchgsense(CpxEnvironment* env, CpxProblem* lp, std::span<const int> indices, std::span<const char> senses) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  if (senses.size() != indices.size()) return kCpxErrBadArgument;
  const int m = rows_of(*lp);
  for (std::size_t k = 0; k < indices.size(); ++k) {
    if (indices[k] < 0 || indices[k] >= m) return kCpxErrIndexRange;
    if (!valid_sense(senses[k])) return kCpxErrBadSense;
  }
  for (std::size_t k = 0; k < indices.size(); ++k) {
    lp->sense[static_cast<std::size_t>(indices[k])] = senses[k];
    // The row's stored right-hand side and range are interpreted anew under the new sense, so a
    // row turned into 'R' takes up the range stored for it earlier.
    apply_row_bounds(*lp, indices[k]);
  }
  if (!indices.empty()) changed(*lp);
  return 0;
}

int CPXchgrngval(CpxEnvironment* env, CpxProblem* lp, std::span<const int> indices,
                 std::span<const double> values) {
  return change_row_values(env, lp, indices, values, &CpxProblem::range);
}

int CPXchgbds(CpxEnvironment* env, CpxProblem* lp, std::span<const int> indices, std::span<const char> lu,
              std::span<const double> bounds) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  if (lu.size() != indices.size() || bounds.size() != indices.size()) return kCpxErrBadArgument;
  const int n = cols_of(*lp);
  for (std::size_t k = 0; k < indices.size(); ++k) {
    if (indices[k] < 0 || indices[k] >= n) return kCpxErrIndexRange;
    if (lu[k] != 'U' && lu[k] != 'L' && lu[k] != 'B') return kCpxErrBadArgument;
  }
  for (std::size_t k = 0; k < indices.size(); ++k) {
    const auto j = static_cast<std::size_t>(indices[k]);
    // 'B' passes both tests and fixes the column. Changes are applied in order, so a column at
    // 0..5 can be moved to 8..9 by 'L' 8 and then 'U' 9; the crossed bounds in between do no harm
    // because no run takes place.
    if (lu[k] != 'L') lp->ub[j] = bounds[k];
    if (lu[k] != 'U') lp->lb[j] = bounds[k];
    apply_col_bounds(*lp, indices[k]);
  }
  if (!indices.empty()) changed(*lp);
  return 0;
}

int CPXchgobj(CpxEnvironment* env, CpxProblem* lp, std::span<const int> indices, std::span<const double> values) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  if (values.size() != indices.size()) return kCpxErrBadArgument;
  const int n = cols_of(*lp);
  for (const int j : indices) {
    if (j < 0 || j >= n) return kCpxErrIndexRange;
  }
  for (std::size_t k = 0; k < indices.size(); ++k) glp_set_obj_coef(lp->glp.get(), indices[k] + 1, values[k]);
  if (!indices.empty()) changed(*lp);
  return 0;
}

// --- Basis -----------------------------------------------------------------

int CPXcopybase(CpxEnvironment* env, CpxProblem* lp, std::span<const int> cstat, std::span<const int> rstat) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  const int m = rows_of(*lp);
  const int n = cols_of(*lp);
  if (cstat.size() < static_cast<std::size_t>(n) || rstat.size() < static_cast<std::size_t>(m)) {
    return kCpxErrBadArgument;
  }
  // The range test relies on the status codes lying between CPX_AT_LOWER and CPX_FREE_SUPER. Both
  // arrays are checked before the first status is set, so a bad code leaves the old basis in
  // place.
  for (int j = 0; j < n; ++j) {
    const int c = cstat[static_cast<std::size_t>(j)];
    if (c < CPX_AT_LOWER || c > CPX_FREE_SUPER) return kCpxErrBadBasis;
  }
  for (int i = 0; i < m; ++i) {
    const int c = rstat[static_cast<std::size_t>(i)];
    if (c < CPX_AT_LOWER || c > CPX_FREE_SUPER) return kCpxErrBadBasis;
  }
  glp_prob* p = lp->glp.get();
  for (int j = 0; j < n; ++j) glp_set_col_stat(p, j + 1, code_to_glp(cstat[static_cast<std::size_t>(j)]));
  for (int i = 0; i < m; ++i) glp_set_row_stat(p, i + 1, code_to_glp(rstat[static_cast<std::size_t>(i)]));
  // The next run starts from these statuses and skips presolve. The number of basic variables is
  // not checked here; a wrong number is replaced by the slack basis in CPXdualopt and reported as
  // kCpxErrSingularBasis by the calls that solve with the basis.
  lp->warm = true;
  changed(*lp);
  return 0;
}

int CPXgetbase(CpxEnvironment* env, CpxProblem* lp, std::span<int> cstat, std::span<int> rstat) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  if (!lp->basis_known) return kCpxErrNoBasis;
  const int m = rows_of(*lp);
  const int n = cols_of(*lp);
  // An empty span means that this half of the basis is not wanted. A span that is given must cover
  // all columns or rows, which is checked before anything is written.
  if ((!cstat.empty() && cstat.size() < static_cast<std::size_t>(n)) ||
      (!rstat.empty() && rstat.size() < static_cast<std::size_t>(m))) {
    return kCpxErrBadArgument;
  }
  glp_prob* p = lp->glp.get();
  if (!cstat.empty()) {
    for (int j = 0; j < n; ++j) cstat[static_cast<std::size_t>(j)] = glp_to_code(glp_get_col_stat(p, j + 1));
  }
  if (!rstat.empty()) {
    for (int i = 0; i < m; ++i) rstat[static_cast<std::size_t>(i)] = glp_to_code(glp_get_row_stat(p, i + 1));
  }
  return 0;
}

// --- The basis matrix -------------------------------------------------------

namespace {

// A factorization of the current basis (made when GLPK holds none); 0,
// kCpxErrNoBasis or kCpxErrSingularBasis.
int factorised(CpxProblem& lp) {
  if (!lp.basis_known && !lp.warm) return kCpxErrNoBasis;
  glp_prob* p = lp.glp.get();
  if (glp_bf_exists(p) != 0) return 0;
  const int m = glp_get_num_rows(p);
  const int n = glp_get_num_cols(p);
  int basic = 0;
  for (int i = 1; i <= m; ++i) basic += glp_get_row_stat(p, i) == GLP_BS ? 1 : 0;
  for (int j = 1; j <= n; ++j) basic += glp_get_col_stat(p, j) == GLP_BS ? 1 : 0;
  if (basic != m) return kCpxErrSingularBasis;
  return glp_factorize(p) == 0 ? 0 : kCpxErrSingularBasis;
}

// GLPK's basis matrix is made of the columns of (I | -A), ours of (A | -I):
// ours is GLPK's negated. `transpose`: B^T instead of B.
int solve_with_basis(CpxEnvironment* env, CpxProblem* lp, std::span<double> v, bool transpose) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  const int m = rows_of(*lp);
  if (v.size() < static_cast<std::size_t>(m)) return kCpxErrBadArgument;
  if (m == 0) return 0;
  return guarded([&] {
    if (const int rc = factorised(*lp); rc != 0) return rc;
    const auto need = static_cast<std::size_t>(m) + 1;
    if (lp->solve_work.size() < need) lp->solve_work.resize(need);
    double* w = lp->solve_work.data();
    // With B equal to minus GLPK's matrix, B x = v is the same as GLPK's matrix times x = -v, so
    // negating the right-hand side is enough and the result needs no sign change. The copy also
    // shifts to 1-based positions.
    for (std::size_t k = 0; k < static_cast<std::size_t>(m); ++k) w[k + 1] = -v[k];
    if (transpose) {
      glp_btran(lp->glp.get(), w);
    } else {
      glp_ftran(lp->glp.get(), w);
    }
    // GLPK solves in place, so w now holds the answer. v is written only here and keeps its input
    // when an error is returned.
    std::copy_n(w + 1, m, v.begin());
    return 0;
  });
}

}  // namespace

int CPXgetbhead(CpxEnvironment* env, CpxProblem* lp, std::span<int> head) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  const int m = rows_of(*lp);
  if (head.size() < static_cast<std::size_t>(m)) return kCpxErrBadArgument;
  if (m == 0) return 0;
  if (const int rc = factorised(*lp); rc != 0) return rc;
  glp_prob* p = lp->glp.get();
  for (int k = 0; k < m; ++k) {
    const int q = glp_get_bhead(p, k + 1);  // 1..m: row q, m+1..m+n: column q - m
    // The sign separates the two kinds. With m = 3, q = 2 gives -2, the slack of row index 1, and
    // q = 5 gives 1, column index 1. Position k here matches entry k of a CPXftran result.
    head[static_cast<std::size_t>(k)] = q <= m ? -q : q - m - 1;
  }
  return 0;
}

int CPXftran(CpxEnvironment* env, CpxProblem* lp, std::span<double> v) {
  return solve_with_basis(env, lp, v, false);
}

int CPXbtran(CpxEnvironment* env, CpxProblem* lp, std::span<double> y) {
  return solve_with_basis(env, lp, y, true);
}

// --- Solve and solution ----------------------------------------------------

int CPXdualopt(CpxEnvironment* env, CpxProblem* lp) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  glp_prob* p = lp->glp.get();
  changed(*lp);
  lp->itcnt = 0;
  glp_smcp parm;
  glp_init_smcp(&parm);
  parm.msg_lev = GLP_MSG_OFF;
  parm.meth = GLP_DUALP;
  // GLPK's presolver does not start from the stored basis, so presolve is used only when there is
  // none to start from. After a first successful run the later ones are therefore warm starts,
  // whatever the parameter says.
  const bool presolve = env->presolve == CPX_ON && !lp->warm;
  parm.presolve = presolve ? GLP_ON : GLP_OFF;
  if (!presolve) ensure_basis_shape(*lp);
  // The counter is reset once, so the count read at the end covers the retry and the primal
  // simplex as well.
  glp_set_it_cnt(p, 0);
  int rc = glp_simplex(p, &parm);
  if (rc == GLP_EBADB || rc == GLP_ESING || rc == GLP_ECOND) {
    // The kept basis does not factorise after the changes: start again from
    // the slack basis.
    glp_std_basis(p);
    parm.presolve = GLP_OFF;
    rc = glp_simplex(p, &parm);
  }
  int result = 0;
  // These two codes come from the presolver, which stops without telling infeasible from unbounded
  // in the library's terms. No solution is recorded, so CPXsolution returns kCpxErrNoSolution
  // afterwards.
  if (rc == GLP_ENOPFS || rc == GLP_ENODFS) {
    result = CPXERR_PRESLV_INForUNBD;
  } else if (rc == GLP_EBOUND) {
    // A column with its lower bound above its upper bound.
    if (presolve) {
      result = CPXERR_PRESLV_INForUNBD;
    } else {
      // Crossed bounds keep the simplex from starting, yet they settle the question: no point
      // satisfies them. The run counts as solved, with status infeasible.
      lp->lpstat = CPX_STAT_INFEASIBLE;
      lp->solved = true;
    }
  } else if (rc != 0) {
    result = kCpxErrSimplexFailed;
  } else {
    int st = glp_get_status(p);
    if (st != GLP_OPT && st != GLP_NOFEAS && st != GLP_UNBND) {
      // The dual simplex proved the dual infeasible without deciding the
      // primal: let the primal simplex finish from the basis at hand.
      parm.meth = GLP_PRIMAL;
      parm.presolve = GLP_OFF;
      rc = glp_simplex(p, &parm);
      st = rc == 0 ? glp_get_status(p) : GLP_UNDEF;
    }
    if (rc != 0) {
      result = kCpxErrSimplexFailed;
    } else {
      lp->lpstat = st == GLP_OPT      ? CPX_STAT_OPTIMAL
                   : st == GLP_NOFEAS ? CPX_STAT_INFEASIBLE
                   : st == GLP_UNBND  ? CPX_STAT_UNBOUNDED
                                      : kCpxStatUndecided;
      lp->solved = true;
    }
  }
  lp->itcnt = glp_get_it_cnt(p);
  // An undefined status means that GLPK has no basic solution to offer. Then both flags are
  // cleared, and the next run may use presolve again.
  const bool has_basis = glp_get_status(p) != GLP_UNDEF;
  lp->warm = has_basis;
  lp->basis_known = has_basis;
  // lock() holds the stream open while the line is written and gives null when no log is set or
  // its file has been closed. The flush makes the line visible in the file at once.
  if (const std::shared_ptr<std::FILE> log = env->log.lock()) {
    std::fprintf(log.get(),
                 "Dual simplex: %d rows, %d columns, %d iterations, result %d, status %d, objective %.17g\n",
                 rows_of(*lp), cols_of(*lp), lp->itcnt, result, lp->lpstat, lp->solved ? glp_get_obj_val(p) : 0.0);
    std::fflush(log.get());
  }
  return result;
}

int CPXgetitcnt(const CpxEnvironment* /*env*/, const CpxProblem* lp) { return lp == nullptr ? 0 : lp->itcnt; }

int CPXsolution(const CpxEnvironment* env, const CpxProblem* lp, int* lpstat, double* objval, std::span<double> x,
                std::span<double> pi, std::span<double> slack, std::span<double> dj) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  if (!lp->solved) return kCpxErrNoSolution;
  const auto m = static_cast<std::size_t>(rows_of(*lp));
  const auto n = static_cast<std::size_t>(cols_of(*lp));
  // Empty spans and null pointers mean that the value is not wanted. Sizes are checked before the
  // first output is written, so a short span leaves the others unchanged.
  if ((!x.empty() && x.size() < n) || (!dj.empty() && dj.size() < n) || (!pi.empty() && pi.size() < m) ||
      (!slack.empty() && slack.size() < m)) {
    return kCpxErrBadArgument;
  }
  glp_prob* p = lp->glp.get();
  if (lpstat != nullptr) *lpstat = lp->lpstat;
  if (objval != nullptr) *objval = glp_get_obj_val(p);
  for (std::size_t j = 0; j < n && !x.empty(); ++j) x[j] = glp_get_col_prim(p, static_cast<int>(j) + 1);
  for (std::size_t j = 0; j < n && !dj.empty(); ++j) dj[j] = glp_get_col_dual(p, static_cast<int>(j) + 1);
  for (std::size_t i = 0; i < m && !pi.empty(); ++i) pi[i] = glp_get_row_dual(p, static_cast<int>(i) + 1);
  for (std::size_t i = 0; i < m && !slack.empty(); ++i) {
    // The slack is the right-hand side minus the row's activity, so its sign follows the sense:
    // with right-hand side 10, an 'L' row at 7 has slack 3 and a 'G' row at 12 has slack -2.
    slack[i] = lp->rhs[i] - glp_get_row_prim(p, static_cast<int>(i) + 1);
  }
  return 0;
}

// --- Files ---------------------------------------------------------------

int CPXlpwrite(CpxEnvironment* env, CpxProblem* lp, std::string_view filename) {
  return CPXwriteprob(env, lp, filename, "LP");
}

int CPXwriteprob(CpxEnvironment* env, CpxProblem* lp, std::string_view filename, std::string_view filetype) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  if (filename.empty()) return kCpxErrBadArgument;
  // With no type given the name decides: \".mps\" in upper or lower case selects MPS and another
  // ending selects LP. A given type overrides the name, and a mixed-case one such as \"Mps\" is
  // refused.
  const bool mps = filetype.empty() ? ends_with_nocase(filename, ".mps") : (filetype == "MPS" || filetype == "mps");
  if (!filetype.empty() && !mps && filetype != "LP" && filetype != "lp") return kCpxErrBadArgument;
  return guarded([&] {
    const std::string path = text_of(filename);
    LibraryFile file(path);
    if (!file) return kCpxErrFileIo;
    const int rc = mps ? glp_write_mps(lp->glp.get(), GLP_MPS_FILE, nullptr, file.name())
                       : glp_write_lp(lp->glp.get(), nullptr, file.name());
    return rc == 0 ? 0 : kCpxErrFileIo;
  });
}

// Writes GLPK's printable solution report. The file type is accepted but has no influence on the
// format.
int CPXwritesol(CpxEnvironment* env, CpxProblem* lp, std::string_view filename, std::string_view /*filetype*/) {
  if (const int rc = check_objects(env, lp); rc != 0) return rc;
  if (filename.empty()) return kCpxErrBadArgument;
  return guarded([&] {
    const std::string path = text_of(filename);
    LibraryFile file(path);
    if (!file) return kCpxErrFileIo;
    return glp_print_sol(lp->glp.get(), file.name()) == 0 ? 0 : kCpxErrFileIo;
  });
}

}  // namespace vardolin
