// Row bounds, row blocks and named dumps shared by the COIN-OR layers.
#include "lp/coin/osi_common.hpp"

#include <CoinMpsIO.hpp>
#include <OsiSolverInterface.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "lp/files/solver_files.hpp"
#include "util/files/temporary_files.hpp"

namespace vardolin::coin {

namespace {

// The bounds before library_bound. A type outside 1..4 returns false with lower and upper left as
// they were, so a caller may use them only after true.
bool type_bounds(int type, double rhs, double range, double inf, double& lower, double& upper) {
  switch (type) {
    case 1: lower = rhs; upper = inf; return true;
    case 2: lower = rhs; upper = rhs; return true;
    case 3: lower = -inf; upper = rhs; return true;
    case 4:
      // The sign of range says on which side of rhs the interval lies: rhs 10 with range 4 gives
      // 10..14, with range -4 gives 6..10. A range of 0 takes the second branch and gives rhs on
      // both sides, an equality.
      if (range > 0.0) {
        lower = rhs;
        upper = rhs + range;
      } else {
        lower = rhs + range;
        upper = rhs;
      }
      return true;
    default: return false;
  }
}

}  // namespace

bool row_bounds(int type, double rhs, double range, double inf, double& lower, double& upper) {
  if (!type_bounds(type, rhs, range, inf, lower, upper)) return false;
  // Run after the type is applied, so that a sum is caught too: type 4 with rhs 5 and range 1e20
  // has its upper side replaced by inf.
  lower = library_bound(lower, inf);
  upper = library_bound(upper, inf);
  return true;
}

// The merge of duplicates rests on b.slot, which holds -1 for every column between rows. After a
// failure b.nrows and the bounds cover the finished rows only, while cols and values may still
// hold entries of the row that failed; the block is usable only with status 0.
BuildResult build_rows(const lp_solve_args& a, int first, int last, double inf, RowBlock& b) {
  BuildResult r;
  const int ncol = *a.ncol;
  // Only the added tail needs the -1, since the older entries were set back row by row. The vector
  // never shrinks, so problems of different widths can share one block.
  if (static_cast<int>(b.slot.size()) < ncol) b.slot.resize(static_cast<std::size_t>(ncol), -1);
  b.starts.clear();
  b.lengths.clear();
  b.cols.clear();
  b.values.clear();
  b.lower.clear();
  b.upper.clear();
  b.nrows = 0;
  // The leading 0 lets row k occupy starts[k] up to but not including starts[k + 1], for the last
  // row too.
  b.starts.push_back(0);
  for (int i = first; i <= last; ++i) {
    const int type = a.row_type[i - 1];
    double lo = 0.0;
    double up = 0.0;
    const double range = type == 4 ? a.row_range[i - 1] : 0.0;
    if (!row_bounds(type, a.rhs[i - 1], range, inf, lo, up)) {
      r.status = kLpError;
      r.bad_type = type;
      break;
    }
    const std::size_t row_first = b.cols.size();
    // row_start holds 1-based positions, and the entry after a row's own ends it: with row_start
    // 1, 3 the first row takes p = 1 and 2, that is nz_col[0] and nz_col[1]. Building the last row
    // therefore reads row_start[nrow].
    for (int p = a.row_start[i - 1]; p < a.row_start[i]; ++p) {
      const int c = a.nz_col[p - 1] - 1;
      if (c < 0 || c >= ncol) {
        r.status = kLpError;
        r.bad_column = true;
        // Leaves the entry loop only; the slots of this row are still cleared below before the
        // status ends the build.
        break;
      }
      const int s = b.slot[static_cast<std::size_t>(c)];
      // Columns 3, 5, 3 with values 1, 2, 4 become cols 2, 4 with values 5, 2. A pair that sums to
      // 0 stays as an explicit zero entry.
      if (s >= 0) {
        b.values[static_cast<std::size_t>(s)] += a.nz_value[p - 1];
      } else {
        b.slot[static_cast<std::size_t>(c)] = static_cast<int>(b.cols.size());
        b.cols.push_back(c);
        b.values.push_back(a.nz_value[p - 1]);
      }
    }
    // Resets just the columns this row touched, so the cost follows the row's entries and not
    // ncol. It must come before the status check, or a bad column would leave stale positions for
    // the next build.
    for (std::size_t q = row_first; q < b.cols.size(); ++q) b.slot[static_cast<std::size_t>(b.cols[q])] = -1;
    if (r.status != 0) break;
    b.lower.push_back(lo);
    b.upper.push_back(up);
    b.lengths.push_back(static_cast<int>(b.cols.size() - row_first));
    b.starts.push_back(static_cast<int>(b.cols.size()));
    ++b.nrows;
  }
  return r;
}

int delete_flagged_rows(OsiSolverInterface& s, lp_solve_args& a, std::vector<int>& work, const char* who) {
  if (*a.ndelete <= 0) return 0;
  // nrow already counts the new rows and leaves out the deleted ones: nrow 12 with 3 new and 2 to
  // delete means the solver must still hold 11.
  const int held = *a.nrow - *a.new_rows + *a.ndelete;
  if (held != s.getNumRows()) {
    // The flags would name other rows than the solver holds.
    std::fprintf(stderr, "\n %s: %d rows to delete from, the solver holds %d\n", who, held, s.getNumRows());
    return kLpError;
  }
  work.clear();
  for (int i = 1; i <= held; ++i) {
    // The flags alone choose the rows; ndelete is not compared with how many are set. A difference
    // shows up later as a wrong row count in check_shape.
    if (a.delete_flag[i - 1] != 0) work.push_back(i - 1);
  }
  if (!work.empty()) s.deleteRows(static_cast<int>(work.size()), work.data());
  *a.ndelete = 0;
  return 0;
}

BuildResult add_new_rows(OsiSolverInterface& s, const lp_solve_args& a, double inf, RowBlock& b) {
  // The new rows are the tail of the record: nrow 12 with 3 new rows builds rows 10..12. With
  // none, first exceeds last and the block is empty.
  const BuildResult r = build_rows(a, *a.nrow - *a.new_rows + 1, *a.nrow, inf, b);
  if (r.status == 0) s.addRows(b.nrows, b.starts.data(), b.cols.data(), b.values.data(), b.lower.data(), b.upper.data());
  return r;
}

void apply_column_changes(OsiSolverInterface& s, const lp_solve_args& a, double inf) {
  const int ncol = *a.ncol;
  // The flags don't tell which columns changed, so each one that is set rewrites all ncol values.
  if (*a.upper_changed) {
    for (int j = 0; j < ncol; ++j) s.setColUpper(j, library_bound(a.col_upper[j], inf));
  }
  if (*a.lower_changed) {
    for (int j = 0; j < ncol; ++j) s.setColLower(j, library_bound(a.col_lower[j], inf));
  }
  if (*a.obj_changed) {
    for (int j = 0; j < ncol; ++j) s.setObjCoeff(j, a.obj[j]);
  }
}

void library_column_bounds(const lp_solve_args& a, double inf, std::vector<double>& lower,
                           std::vector<double>& upper) {
  // The vectors may be longer than n after a larger problem; only their first n entries belong to
  // this record.
  const auto n = static_cast<std::size_t>(std::max(*a.ncol, 0));
  if (lower.size() < n) lower.resize(n);
  if (upper.size() < n) upper.resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    lower[j] = library_bound(a.col_lower[j], inf);
    upper[j] = library_bound(a.col_upper[j], inf);
  }
}

int every_row_bound(const lp_solve_args& a, double inf, double* lower, double* upper) {
  const int nrow = *a.nrow;
  for (int i = 0; i < nrow; ++i) {
    const int t = a.row_type[i];
    if (!row_bounds(t, a.rhs[i], t == 4 ? a.row_range[i] : 0.0, inf, lower[i], upper[i])) {
      std::fprintf(stderr, "\nUgyldig restriksjonstype %d\n", t);
      return kLpError;
    }
  }
  return 0;
}

int set_every_row_bound(OsiSolverInterface& s, const lp_solve_args& a, double inf, std::vector<double>& lower,
                        std::vector<double>& upper) {
  const int nrow = *a.nrow;
  const auto n = static_cast<std::size_t>(std::max(nrow, 0));
  if (lower.size() < n) lower.resize(n);
  if (upper.size() < n) upper.resize(n);
  if (const int st = every_row_bound(a, inf, lower.data(), upper.data()); st != 0) return st;
  // Solver row i is record row i + 1 only once deletions and additions are done. With other counts
  // the bounds would land on the wrong rows, so they are skipped, yet 0 is returned.
  if (s.getNumRows() == nrow) {
    for (int i = 0; i < nrow; ++i) s.setRowBounds(i, lower[static_cast<std::size_t>(i)], upper[static_cast<std::size_t>(i)]);
  }
  return 0;
}

int check_shape(const OsiSolverInterface& s, const lp_solve_args& a, const char* who) {
  if (s.getNumRows() == *a.nrow && s.getNumCols() == *a.ncol) return 0;
  std::fprintf(stderr, "\n %s: the solver holds %d rows and %d columns, the problem %d and %d\n", who,
               s.getNumRows(), s.getNumCols(), *a.nrow, *a.ncol);
  return kLpError;
}

void clear_small_negatives(double* x, const double* lower, int ncol) {
  for (int j = 0; j < ncol; ++j) {
    // No limit is set on the size: -0.5 with lower bound 0 becomes 0, while -3 with lower bound -5
    // stays, and so does -1e-7.
    if (x[j] <= -1e-6 && lower[j] >= -1e-6) x[j] = 0.0;
  }
}

// ndelete is not among these; delete_flagged_rows clears it as soon as the rows are gone.
void consume_requests(lp_solve_args& a) {
  *a.rebuild = 0;
  *a.new_rows = 0;
  *a.new_cols = 0;
  *a.rows_changed = 0;
  *a.obj_changed = 0;
  *a.upper_changed = 0;
  *a.lower_changed = 0;
  *a.nchanged = 0;
  *a.dump = 0;
}

namespace {

void name_columns(OsiSolverInterface& s, const LpTags& tags, const int* col_tag, int ncol) {
  if (col_tag == nullptr) return;
  // Must precede setColName, which the interface quietly ignores under its automatic naming.
  s.setIntParam(OsiNameDiscipline, 2);
  TagNamer namer(tags.col_prefixes);
  for (int i = 0; i < s.getNumCols(); ++i) {
    // Tags are read only below ncol; further columns the solver holds get default names.
    const auto name = i < ncol ? namer.next(col_tag[i]) : std::nullopt;
    s.setColName(i, name ? *name : s.dfltRowColName('c', i));
  }
}

void name_rows(OsiSolverInterface& s, const LpTags& tags, const int* row_tag, int nrow) {
  if (row_tag == nullptr) return;
  s.setIntParam(OsiNameDiscipline, 2);
  TagNamer namer(tags.row_prefixes);
  for (int i = 0; i < s.getNumRows(); ++i) {
    const auto name = i < nrow ? namer.next(row_tag[i]) : std::nullopt;
    s.setRowName(i, name ? *name : s.dfltRowColName('r', i));
  }
}

}  // namespace

namespace {

// The library writes a file by its name with a plain create, which follows
// a link and truncates: each dump is made afresh here (the name removed,
// the file created exclusively without following a link) and the library
// writes into that very file, given as a stream or by the process's name of
// its descriptor, so that nothing planted at the name after its removal is
// written through. Where the system has no names of descriptors the name
// itself is given.
class DumpFile {
 public:
  explicit DumpFile(const std::string& path) : path_(path), fd_(create_fresh_file(path, O_WRONLY, 0666)) {}
  ~DumpFile() {
    // Only a descriptor still owned here is closed; after stream() it belongs to the FILE.
    if (fd_ >= 0) (void)::close(fd_);
    forget_made_file(path_);
  }
  DumpFile(const DumpFile&) = delete;
  DumpFile& operator=(const DumpFile&) = delete;

  // A stream on the file made (null when it could not be made); the caller
  // closes it, which closes the file.
  std::FILE* stream() {
    if (fd_ < 0) return nullptr;
    std::FILE* f = ::fdopen(fd_, "w");
    // Ownership moves only when fdopen succeeds; otherwise the destructor still closes the
    // descriptor. From then on name() returns an empty string, so an object serves one of the two.
    if (f != nullptr) fd_ = -1;
    return f;
  }

  // A name that reaches only the file made; empty when it could not be made.
  std::string name() const {
    if (fd_ < 0) return std::string();
    const std::string own = "/proc/self/fd/" + std::to_string(fd_);
    struct stat made {};
    struct stat by_name {};
    // stat follows the descriptor's link, and equal device and inode numbers show that it reaches
    // the open file. The name works only while this object keeps the descriptor open.
    if (::fstat(fd_, &made) == 0 && ::stat(own.c_str(), &by_name) == 0 && made.st_dev == by_name.st_dev &&
        made.st_ino == by_name.st_ino)
      return own;
    return path_;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// Writes the LP file of `stem` through a stream on a file made afresh.
void write_lp_dump(const OsiSolverInterface& solver, const std::string& stem, double epsilon, int decimals) {
  DumpFile file(stem + ".lp");
  std::FILE* f = file.stream();
  if (f == nullptr) return;
  solver.writeLp(f, epsilon, 10, decimals, 1.0, true);
  (void)std::fclose(f);
}

}  // namespace

// The names set here stay in the solver after the dump.
void lp_write_named(OsiSolverInterface& solver, const std::string& stem, const lp_solve_args& a) {
  const LpTags tags = read_lptags_file("LPtags");
  if (!tags.col_prefixes.empty()) name_columns(solver, tags, a.col_tag, *a.ncol);
  if (!tags.row_prefixes.empty()) name_rows(solver, tags, a.row_tag, *a.nrow);
  write_lp_dump(solver, stem, 0.001, 6);
}

void mip_write_named(OsiSolverInterface& solver, const std::string& stem, const lp_solve_args& a,
                     bool error_dump) {
  const LpTags tags = read_lptags_file("LPtags");
  if (!tags.col_prefixes.empty()) {
    name_columns(solver, tags, a.col_tag, *a.ncol);
    if (!tags.row_prefixes.empty()) name_rows(solver, tags, a.row_tag, *a.nrow);
  }
  write_lp_dump(solver, stem, 1e-6, 8);
  if (error_dump) {
    // Plain text: the interface's own MPS writers compress the file.
    std::vector<std::string> rows;
    std::vector<std::string> cols;
    std::vector<char> integrality;
    for (int i = 0; i < solver.getNumRows(); ++i) rows.push_back(solver.getRowName(i));
    for (int j = 0; j < solver.getNumCols(); ++j) {
      cols.push_back(solver.getColName(j));
      integrality.push_back(solver.isInteger(j) ? 1 : 0);
    }
    std::vector<double> obj(solver.getObjCoefficients(), solver.getObjCoefficients() + solver.getNumCols());
    // The objective is written for minimisation: maximising 3x becomes minimising -3x, so the
    // optimum of the written problem has the opposite sign.
    if (solver.getObjSense() < 0.0) {
      for (double& v : obj) v = -v;
    }
    std::vector<const char*> row_ptrs;
    std::vector<const char*> col_ptrs;
    // Pointers are taken only once rows and cols are complete, since growing either vector could
    // move its strings and leave the pointers dangling.
    for (const auto& r : rows) row_ptrs.push_back(r.c_str());
    for (const auto& c : cols) col_ptrs.push_back(c.c_str());
    CoinMpsIO writer;
    writer.setMpsData(*solver.getMatrixByCol(), solver.getInfinity(), solver.getColLower(), solver.getColUpper(),
                      obj.data(), integrality.data(), solver.getRowLower(), solver.getRowUpper(), col_ptrs.data(),
                      row_ptrs.data());
    DumpFile file(stem + ".mps");
    const std::string name = file.name();
    // An empty name means the file could not be made, and the MPS dump is then skipped silently.
    // `file` has to outlive this call, because the writer opens the file through its descriptor's
    // name.
    if (!name.empty()) writer.writeMps(name.c_str(), 0, 0, 2);
  }
}

}  // namespace vardolin::coin
