// Our own callable LP library with the call set of the CPLEX solver layer
// (lp/cplex), implemented over GLPK.
//
// The CPLEX build of the model program solves its LPs through a layer that
// talks to a callable library: an environment, problem objects, full loads,
// in-place changes, a dual simplex that warm-starts from the kept basis, and
// the solution with duals, reduced costs and slacks. This library gives that
// layer exactly those calls, so the second build runs on a solver engine of
// its own (GLPK) and checks the first (Clp).
//
// Rules shared by every call:
// - Row and column indices are 0-based.
// - A call returns 0 on success and one of the error codes below otherwise;
//   calls that hand back an object give nullptr on failure and a code in
//   their status argument. A failed call leaves the problem unchanged.
// - Arrays are spans; a call checks their sizes against the counts it needs
//   and refuses short arrays (kCpxErrBadArgument).
// - Bounds at or beyond CPX_INFBOUND in magnitude are infinite.
// - Row senses: 'L' (<= rhs), 'G' (>= rhs), 'E' (= rhs), 'R' (ranged: the
//   activity lies in [rhs, rhs + range], or in [rhs + range, rhs] when the
//   range is negative).
// - Solution conventions (for minimise and maximise alike): pi is the
//   derivative of the objective with respect to the row's right-hand side;
//   dj = c - A^T pi; slack = rhs - a.x for every row.
// - Basis codes: CPX_AT_LOWER 0, CPX_BASIC 1, CPX_AT_UPPER 2, CPX_FREE_SUPER
//   3, for columns and for the rows' own slack variables alike.
//
// One thread per process; objects are not shared between threads.
#pragma once

#include <memory>
#include <span>
#include <string_view>

namespace vardolin {

// --- Parameters, objective senses, solution statuses, basis codes ---------
inline constexpr int CPX_PARAM_PREIND = 1030;  // presolve switch
inline constexpr int CPX_ON = 1;
inline constexpr int CPX_OFF = 0;
inline constexpr int CPX_MIN = 1;
inline constexpr int CPX_MAX = -1;
inline constexpr int CPX_STAT_OPTIMAL = 1;
inline constexpr int CPX_STAT_UNBOUNDED = 2;
inline constexpr int CPX_STAT_INFEASIBLE = 3;
inline constexpr int CPX_STAT_OPTIMAL_INFEAS = 5;
// The simplex ended without an answer (numerical trouble, no decision).
inline constexpr int kCpxStatUndecided = 20;
inline constexpr int CPX_AT_LOWER = 0;
inline constexpr int CPX_BASIC = 1;
inline constexpr int CPX_AT_UPPER = 2;
inline constexpr int CPX_FREE_SUPER = 3;
inline constexpr double CPX_INFBOUND = 1.0e20;
// Size of a buffer that holds any text of CPXgeterrorstring.
inline constexpr int kCpxMessageBufSize = 1024;

// --- Error codes -----------------------------------------------------------
// The presolve found the problem infeasible or unbounded.
inline constexpr int CPXERR_PRESLV_INForUNBD = 1101;
inline constexpr int kCpxErrNoEnvironment = 9001;   // no environment given
inline constexpr int kCpxErrNoProblem = 9002;       // no problem object given
inline constexpr int kCpxErrBadArgument = 9003;     // negative count, short array, bad mode
inline constexpr int kCpxErrIndexRange = 9004;      // row or column index out of range
inline constexpr int kCpxErrDuplicateEntry = 9005;  // a row or column given twice in one vector
inline constexpr int kCpxErrBadSense = 9006;        // sense other than L, G, E, R
inline constexpr int kCpxErrBadParameter = 9007;    // unknown parameter number
inline constexpr int kCpxErrNoSolution = 9008;      // no solution since the last change
inline constexpr int kCpxErrFileIo = 9009;          // a file could not be written
inline constexpr int kCpxErrBadBasis = 9010;        // basis code outside 0..3
inline constexpr int kCpxErrNoBasis = 9011;         // no basis to read
inline constexpr int kCpxErrNoMemory = 9012;        // an allocation failed
inline constexpr int kCpxErrSimplexFailed = 9013;   // the simplex could not run to an end
inline constexpr int kCpxErrCreateFailed = 9014;    // environment or problem could not be made
inline constexpr int kCpxErrSingularBasis = 9015;   // the basis matrix does not factorise

// --- Objects ---------------------------------------------------------------
struct CpxEnvironment;  // settings and the log file
struct CpxProblem;      // one loaded LP with its basis and last solution
struct CpxFile;         // a file opened by CPXfopen

// The handles own their objects: a handle frees its object when it is
// emptied by the matching close or free call, or when it goes out of scope.
// Each deleter takes over an object made by std::make_unique, so an object
// passes from its maker to its handle without a raw pointer in between.
struct CpxEnvironmentDeleter {
  CpxEnvironmentDeleter() noexcept = default;
  CpxEnvironmentDeleter(std::default_delete<CpxEnvironment> /*made*/) noexcept {}
  void operator()(CpxEnvironment* env) const;
};
struct CpxProblemDeleter {
  CpxProblemDeleter() noexcept = default;
  CpxProblemDeleter(std::default_delete<CpxProblem> /*made*/) noexcept {}
  void operator()(CpxProblem* lp) const;
};
struct CpxFileDeleter {
  CpxFileDeleter() noexcept = default;
  CpxFileDeleter(std::default_delete<CpxFile> /*made*/) noexcept {}
  void operator()(CpxFile* fp) const;
};
using CpxEnvHandle = std::unique_ptr<CpxEnvironment, CpxEnvironmentDeleter>;
using CpxProbHandle = std::unique_ptr<CpxProblem, CpxProblemDeleter>;
using CpxFileHandle = std::unique_ptr<CpxFile, CpxFileDeleter>;

// --- Environment -------------------------------------------------------------
// A new environment (presolve on); nullptr and a non-zero status when none
// can be made, else status 0.
[[nodiscard]] CpxEnvHandle CPXopenCPLEX(int& status);
// Frees the environment and empties the handle; 0, or kCpxErrNoEnvironment
// for an empty handle. Problems made under it stay valid objects of their own.
[[nodiscard]] int CPXcloseCPLEX(CpxEnvHandle& env);
// Opens a file for the log ("w" or "a"); nullptr when it cannot be opened.
[[nodiscard]] CpxFileHandle CPXfopen(std::string_view name, std::string_view mode);
// Closes the file and empties the handle; kCpxErrBadArgument for an empty
// handle. Environments that log to the file have no log from then on.
[[nodiscard]] int CPXfclose(CpxFileHandle& fp);
// Makes fp the environment's log file (nullptr: no log); the environment
// does not own it. Every simplex run writes one line to it while it is open.
[[nodiscard]] int CPXsetlogfile(CpxEnvironment* env, CpxFile* fp);
// Integer parameters: only CPX_PARAM_PREIND (CPX_ON / CPX_OFF).
[[nodiscard]] int CPXsetintparam(CpxEnvironment* env, int which, int value);
[[nodiscard]] int CPXgetintparam(const CpxEnvironment* env, int which, int& value);
// A text for a code of this library (nullptr when it has none), copied into
// `buffer` (cut to its size) and returned as buffer.data().
const char* CPXgeterrorstring(const CpxEnvironment* env, int code, std::span<char> buffer);

// --- Problem objects -------------------------------------------------------
// An empty problem (no rows, no columns, minimise) named `name`.
[[nodiscard]] CpxProbHandle CPXcreateprob(CpxEnvironment* env, int& status, std::string_view name);
// Frees the problem and empties the handle; kCpxErrNoEnvironment without an
// environment, kCpxErrNoProblem for an empty handle.
[[nodiscard]] int CPXfreeprob(CpxEnvironment* env, CpxProbHandle& lp);
int CPXgetnumrows(const CpxEnvironment* env, const CpxProblem* lp);  // 0 when lp is null
int CPXgetnumcols(const CpxEnvironment* env, const CpxProblem* lp);

// Replaces all data of the problem. The matrix is column-major: column j
// holds matcnt[j] entries from position matbeg[j] of matind (row indices)
// and matval; empty columns are allowed, a row twice in one column is not.
// rngval (empty: all 0) is read for 'R' rows only. Clears basis and solution.
[[nodiscard]] int CPXcopylp(CpxEnvironment* env, CpxProblem* lp, int numcols, int numrows, int objsense,
              std::span<const double> obj, std::span<const double> rhs, std::span<const char> sense,
              std::span<const int> matbeg, std::span<const int> matcnt, std::span<const int> matind,
              std::span<const double> matval, std::span<const double> lb, std::span<const double> ub,
              std::span<const double> rngval);

// --- In-place changes (the basis of the rows and columns kept stays) -------
// Deletes the rows whose delstat entry is 1 (delstat holds one entry per
// row); on return each entry holds the row's new index, or -1 when deleted.
// The remaining rows keep their order.
[[nodiscard]] int CPXdelsetrows(CpxEnvironment* env, CpxProblem* lp, std::span<int> delstat);
// Appends rcnt rows given row-wise (row i: positions rmatbeg[i] up to
// rmatbeg[i+1], the last up to nzcnt); ccnt must be 0 (no new columns). A
// new 'R' row starts with range 0; its slack is basic.
[[nodiscard]] int CPXaddrows(CpxEnvironment* env, CpxProblem* lp, int ccnt, int rcnt, int nzcnt,
               std::span<const double> rhs, std::span<const char> sense, std::span<const int> rmatbeg,
               std::span<const int> rmatind, std::span<const double> rmatval);
// Sets one coefficient: row i, column j; j = -1 sets the rhs of row i, j = -2
// the range of row i ('R' rows only), i = -1 the objective of column j. A
// value of 0 removes a matrix entry.
[[nodiscard]] int CPXchgcoef(CpxEnvironment* env, CpxProblem* lp, int i, int j, double value);
// Sets every listed coefficient as CPXchgcoef does for a matrix entry.
[[nodiscard]] int CPXchgcoeflist(CpxEnvironment* env, CpxProblem* lp, std::span<const int> rows,
                   std::span<const int> cols, std::span<const double> values);
// Right-hand sides of the listed rows (the bounds of 'R' rows follow).
[[nodiscard]] int CPXchgrhs(CpxEnvironment* env, CpxProblem* lp, std::span<const int> indices,
              std::span<const double> values);
// Senses of the listed rows ('L', 'G', 'E', 'R'); rhs and range stay.
[[nodiscard]] int CPXchgsense(CpxEnvironment* env, CpxProblem* lp, std::span<const int> indices,
                std::span<const char> senses);
// Ranges of the listed rows (read for 'R' rows only).
[[nodiscard]] int CPXchgrngval(CpxEnvironment* env, CpxProblem* lp, std::span<const int> indices,
                 std::span<const double> values);
// Column bounds: lu[k] is 'U' (upper), 'L' (lower) or 'B' (both).
[[nodiscard]] int CPXchgbds(CpxEnvironment* env, CpxProblem* lp, std::span<const int> indices,
              std::span<const char> lu, std::span<const double> bounds);
// Objective coefficients of the listed columns.
[[nodiscard]] int CPXchgobj(CpxEnvironment* env, CpxProblem* lp, std::span<const int> indices,
              std::span<const double> values);

// --- Basis -----------------------------------------------------------------
// Installs a starting basis (one code per column and per row) for the next
// simplex run.
[[nodiscard]] int CPXcopybase(CpxEnvironment* env, CpxProblem* lp, std::span<const int> cstat,
                std::span<const int> rstat);
// Reads the basis of the last simplex run; kCpxErrNoBasis when there is none.
[[nodiscard]] int CPXgetbase(CpxEnvironment* env, CpxProblem* lp, std::span<int> cstat, std::span<int> rstat);

// --- The basis matrix -------------------------------------------------------
// Each row i has a variable of its own, its activity r_i = a_i.x, so that
// the rows read A x - r = 0. The basis matrix B holds, in the order of the
// basis header, the column of (A | -I) of each basic variable: column j of
// A for a basic column j, -e_i for the basic activity of row i. These calls
// work on the problem's current basis (the last run's or one installed by
// CPXcopybase) and factorise it when no factorization of it is at hand;
// kCpxErrNoBasis without a basis, kCpxErrSingularBasis when B does not
// factorise. A problem without rows has an empty basis: nothing to do.
//
// The basis header: head[k] is the basic variable of position k, j >= 0 for
// column j, -1 - i for the activity of row i. head holds one entry per row.
[[nodiscard]] int CPXgetbhead(CpxEnvironment* env, CpxProblem* lp, std::span<int> head);
// Solves B v = b in place: v holds b (one entry per row) and gets v, whose
// entry k belongs to the basic variable head[k].
[[nodiscard]] int CPXftran(CpxEnvironment* env, CpxProblem* lp, std::span<double> v);
// Solves B^T y = c in place: y holds c (entry k for the basic variable
// head[k]) and gets y (one entry per row).
[[nodiscard]] int CPXbtran(CpxEnvironment* env, CpxProblem* lp, std::span<double> y);

// --- Solve and solution ----------------------------------------------------
// Dual simplex from the problem's current basis (the basis of the last run,
// kept through in-place changes, or one installed by CPXcopybase). With
// presolve on, a problem without a starting basis goes through the presolve
// first. Returns 0 when the optimiser ran (whatever it found),
// CPXERR_PRESLV_INForUNBD when the presolve proves the problem infeasible
// or unbounded, kCpxErrSimplexFailed otherwise.
[[nodiscard]] int CPXdualopt(CpxEnvironment* env, CpxProblem* lp);
// Simplex iterations of the last optimisation.
int CPXgetitcnt(const CpxEnvironment* env, const CpxProblem* lp);
// The outcome of the last optimisation: solution status (CPX_STAT_...),
// objective in the problem's own sense, column values, duals, slacks and
// reduced costs; a null pointer or an empty span is not filled.
[[nodiscard]] int CPXsolution(const CpxEnvironment* env, const CpxProblem* lp, int* lpstat, double* objval,
                std::span<double> x, std::span<double> pi, std::span<double> slack,
                std::span<double> dj);

// --- Files ---------------------------------------------------------------
// Writes the problem as an LP-format text (rows r_1.., columns x_1..).
[[nodiscard]] int CPXlpwrite(CpxEnvironment* env, CpxProblem* lp, std::string_view filename);
// Writes the problem in the format of `filetype` ("LP" or "MPS"); an empty
// type takes the format from the name (".mps": MPS, otherwise LP).
[[nodiscard]] int CPXwriteprob(CpxEnvironment* env, CpxProblem* lp, std::string_view filename,
                 std::string_view filetype = {});
// Writes the last solution as a readable text report.
[[nodiscard]] int CPXwritesol(CpxEnvironment* env, CpxProblem* lp, std::string_view filename,
                std::string_view filetype = {});

}  // namespace vardolin
