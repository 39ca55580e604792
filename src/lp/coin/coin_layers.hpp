// What the COIN-OR layers show besides the solver entry points: their
// counters (for messages, dump numbers and tests) and a reset for tests.
#pragma once

namespace vardolin {

// COIN-OR LP layer (vardolin_lp_coin).
struct ClpLayerCounts {
  long loads = 0;     // problems loaded anew, all keys
  long updates = 0;   // incremental updates, all keys
  int dumps = 0;      // requested dumps
  int objects = 0;    // solver objects alive
  long kept = 0;      // updates answered from the kept factorization (no simplex)
  long dense = 0;        // solves by the small-problem dual simplex (loads and updates)
  long dense_loads = 0;  // of these, loads
  long warm_loads = 0;   // loads started from a kept basis
  // Tie rule: answers for which the record's own problem was re-solved
  // from the moved problem's basis (its answer there was not optimal).
  long record_solves = 0;
};
ClpLayerCounts clp_layer_counts();
// The pivots of the layer's successful solves by kind (summed over all
// keys; a solve answered without the simplex adds 0), for tests that pin
// what a fast path saves: a fault that only costs time moves them.
struct ClpPivotCounts {
  long cold_loads = 0;   // loads from the slack basis
  long warm_loads = 0;   // loads from a kept basis
  long resolves = 0;     // re-solves in place (cut rounds, bound and right-hand-side changes)
};
ClpPivotCounts clp_pivot_counts();
// Whether a re-solve after right-hand-side and bound changes only may be
// answered from the factorization of the last optimal basis when that basis
// stays feasible. On by default (and after reset_clp_layer); off leaves
// every re-solve to the dual simplex. The answer equals the simplex's
// re-solve to rounding, yet in whole runs those last digits can lead to
// another of several equal optima.
void set_clp_kept_basis_resolve(bool on);
// Whether small problems go to the layer's own dual simplex over a dense
// basis inverse: a loaded problem of up to 80 rows (from the slack basis or
// a kept one), a re-solve of up to 150 rows after right-hand-side, bound and
// new-row changes from the last optimal basis. It leaves to the library's simplex whatever it
// cannot finish (an optimum on a far-out bound it gave a free column, an
// infeasible problem, too many pivots, numerical doubt). On by default (and
// after reset_clp_layer); off leaves every solve to the library.
void set_clp_dense_resolve(bool on);
// Whether a load of a problem that names its group and level starts from
// the basis kept at the last load of that group and level (or of its
// nearest level held), instead of the slack basis. The basis is kept from
// the solve that follows each such load (rows + columns bytes a level). On
// by default (and after reset_clp_layer); lp_solver_close and
// lp_solver_new_pass (at the start of every SDDP pass) forget the kept
// bases.
void set_clp_warm_loads(bool on);
// Whether ties among the equal optima of a problem (several optimal
// vertices, several optimal duals) are decided by a rule of the problem's
// own data rather than by the start basis, the solver's history or the
// order of the rows: every solver object holds the problem with its costs
// moved by 1e-5 to 2e-5 either way, keyed by each column's number, and
// each finite row bound moved outwards by as much (plus 1e-9 of the
// bound), keyed by the row's coefficients; its optimal basis is unique.
// The answer reported is that of the record's own problem at that basis
// (re-solved by the library from there when the record's problem does not
// accept it). On by default (and after reset_clp_layer); a change takes
// effect at each object's next solve, which then loads its problem anew.
void set_clp_tie_rule(bool on);
// Whether the layer's dual simplex passes boxed variables in its ratio
// test (bound flips) in its re-solves and loads from a kept basis of 48
// rows and more, as it always does in loads from the slack basis. On by default (and after
// reset_clp_layer); off, it takes the first breakpoint, which needs more
// pivots on stage LPs of a hundred rows and more and may end at another of
// several equal optima.
void set_clp_bound_flips(bool on);
// Releases the current solver object (the one of the latest solve): the
// object is destroyed and its problem index forgotten, so a later solve of
// that index starts from a fresh object and loads its record in full. Other
// indices keep their objects. Does nothing when there is no current object.
// lp_solver_close releases the current object this way, then every other;
// a solve that fails inside the library releases its object too.
void lp_release_solver();
// Tests: forgets every solver object and zeroes the counters.
void reset_clp_layer();

// Mixed-integer layer (vardolin_lp_cbc).
struct CbcLayerCounts {
  long loads = 0;
  long updates = 0;
  int dumps = 0;
  long solved = 0;       // successful solves
  long limit_stops = 0;  // of these, searches ended by the node or time limit
};
CbcLayerCounts cbc_layer_counts();
// Tests: drops the LP object, zeroes the counters and makes the next solve
// read "Cbc.env" again.
void reset_cbc_layer();

}  // namespace vardolin
