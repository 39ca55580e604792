// The solver bridge: record to item list, layer call, flags back.
#include "lp/bridge/bridge.hpp"

#include <cstdio>

namespace vardolin {

namespace {

// true at program start; owned by this file, reset by reset_solver_bridge().
bool g_solver_closed = true;
long g_solves = 0;  // solves handed to the layer

// The flag items of one call. They live on the caller's stack for the call.
struct FlagItems {
  int maximise;
  int rebuild;
  int rows_changed;
  int obj_changed;
  int upper_changed;
  int lower_changed;
  int dump;
  int keep_basis;
  int basis_present;
};

int to_c(bool b) { return b ? 1 : 0; }

// The record must hold what it claims before a layer reads it. The row
// starts are checked from the first row the layer reads anew: every row at a
// rebuild, else the rows added since the last solve (the rows before them
// were checked when they were added, and the record's own row routines keep
// them in order).
bool record_fits(const LPModell& lp, std::span<const int> intmarks, bool mip) {
  if (lp.nrow < 0 || lp.ncol < 0 || lp.nz < 0) return false;
  if (lp.nrow > 0 && (lp.nrow > lp.row_cap || lp.row_start.size() < lp.nrow + 1)) return false;
  if (lp.ncol > lp.col_cap || lp.x.size() < lp.ncol) return false;
  if (lp.nz > lp.nz_cap) return false;
  if (lp.ndelete > 0 && lp.delete_flag.size() < lp.nrow - lp.new_rows + lp.ndelete) return false;
  if (lp.nchanged > lp.changed_list.size()) return false;
  if (lp.nname_parts > lp.name_parts.size()) return false;
  if (mip && static_cast<int>(intmarks.size()) < lp.ncol) return false;
  // The layers read row i's coefficients at row_start(i)..row_start(i+1)-1:
  // the starts must rise from 1 and stay within the coefficients in use.
  if (lp.nrow > 0) {
    if (lp.row_start(1) < 1 || lp.row_start(lp.nrow + 1) - 1 > lp.nz) return false;
    const int first = lp.rebuild || lp.new_rows >= lp.nrow || lp.new_rows < 0 ? 1 : lp.nrow - lp.new_rows;
    for (int i = first; i <= lp.nrow; ++i) {
      if (lp.row_start(i + 1) < lp.row_start(i)) return false;
    }
  }
  return true;
}

// Ensures the basis arrays hold a status per column and row (grow only).
void size_basis_arrays(LPModell& lp) {
  if (lp.col_status.size() < lp.ncol) lp.col_status.resize_keep(lp.col_cap);
  if (lp.row_status.size() < lp.nrow) lp.row_status.resize_keep(lp.row_cap);
}

lp_solve_args make_args(LPModell& lp, FlagItems& f) {
  f.maximise = to_c(lp.maximise);
  f.rebuild = to_c(lp.rebuild);
  f.rows_changed = to_c(lp.rows_changed);
  f.obj_changed = to_c(lp.obj_changed);
  f.upper_changed = to_c(lp.upper_changed);
  f.lower_changed = to_c(lp.lower_changed);
  f.dump = to_c(lp.dump);
  f.keep_basis = to_c(lp.keep_basis);
  f.basis_present = to_c(lp.basis_present);
  lp_solve_args a{};
  a.nrow = &lp.nrow;
  a.ncol = &lp.ncol;
  a.row_type = lp.row_type.data();
  a.rhs = lp.rhs.data();
  a.row_range = lp.row_range.data();
  a.obj = lp.obj.data();
  a.col_upper = lp.col_upper.data();
  a.col_lower = lp.col_lower.data();
  a.row_start = lp.row_start.data();
  a.nz = &lp.nz;
  a.nz_value = lp.nz_value.data();
  a.nz_row = lp.nz_row.data();
  a.nz_col = lp.nz_col.data();
  a.maximise = &f.maximise;
  a.obj_value = &lp.obj_value;
  a.x = lp.x.data();
  a.row_dual = lp.row_dual.data();
  a.row_activity = lp.row_activity.data();
  a.reduced_cost = lp.reduced_cost.data();
  a.rebuild = &f.rebuild;
  a.new_rows = &lp.new_rows;
  a.new_cols = &lp.new_cols;
  a.rows_changed = &f.rows_changed;
  a.obj_changed = &f.obj_changed;
  a.upper_changed = &f.upper_changed;
  a.lower_changed = &f.lower_changed;
  a.nchanged = &lp.nchanged;
  a.changed_list = lp.changed_list.data();
  a.ndelete = &lp.ndelete;
  a.delete_flag = lp.delete_flag.data();
  a.dump = &f.dump;
  a.iterations = &lp.iterations;
  a.problem_index = &lp.problem_index;
  a.col_tag = lp.col_tag.data();
  a.row_tag = lp.row_tag.data();
  a.keep_basis = &f.keep_basis;
  a.basis_present = &f.basis_present;
  a.col_status = lp.col_status.data();
  a.row_status = lp.row_status.data();
  a.banner = &lp.banner;
  a.nname_parts = &lp.nname_parts;
  a.name_parts = lp.name_parts.data();
  a.basis_group = &lp.basis_group;
  a.basis_level = &lp.basis_level;
  return a;
}

// Folds the returned flags back: rebuild follows the returned rows_changed,
// as the stage solve expects a failed row update to force a load next time.
void fold_back(LPModell& lp, const FlagItems& f) {
  lp.rebuild = f.rows_changed != 0;
  lp.rows_changed = f.rows_changed != 0;
  lp.obj_changed = f.obj_changed != 0;
  lp.upper_changed = f.upper_changed != 0;
  lp.lower_changed = f.lower_changed != 0;
  lp.dump = f.dump != 0;
  lp.basis_present = f.basis_present != 0;
  lp.keep_basis = false;
}

}  // namespace

int AAPNE_LPLOSER(std::string_view name) {
  if (!g_solver_closed) return 0;
  const int status = lp_solver_open(name);
  g_solver_closed = false;
  return status;
}

void LUKK_LPLOSER() {
  lp_solver_close();
  g_solver_closed = true;
}

void NY_LPPASS() { lp_solver_new_pass(); }

namespace {

// One solve through the layer: the record checked, flattened, solved and
// the returned flags folded back.
int solve_record(LPModell& lp, std::span<const int> intmarks, bool mip) {
  if (!record_fits(lp, intmarks, mip)) {
    std::fprintf(stderr, "\n %s: the LP record's counts exceed its arrays or its row starts are out of order\n",
                 mip ? "LOS_MIP" : "LOS_LP");
    lp.keep_basis = false;
    return kLpError;
  }
  if (!mip && lp.keep_basis) size_basis_arrays(lp);
  FlagItems f{};
  lp_solve_args a = make_args(lp, f);
  ++g_solves;
  const int status = mip ? mip_solve(a, intmarks) : lp_solve(a);
  fold_back(lp, f);
  return status;
}

}  // namespace

int LOS_LP(LPModell& lp) { return solve_record(lp, {}, false); }

int LOS_MIP(LPModell& lp, std::span<const int> intmarks) { return solve_record(lp, intmarks, true); }

int C_TIL_LOGISK(int c) { return c != 0 ? -1 : 0; }
int LOGISK_TIL_C(int l) { return (l & 1) != 0 ? 1 : 0; }

bool solver_is_closed() { return g_solver_closed; }
long solver_bridge_solves() { return g_solves; }
void reset_solver_bridge() {
  g_solver_closed = true;
  g_solves = 0;
}

}  // namespace vardolin
