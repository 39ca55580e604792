// The stage solve with lazy cuts on a one-reservoir week solved by hand,
// built once with each LP layer (the COIN-OR layer, or the second layer with
// VARDOLIN_TEST_CPLEX): which cuts enter and in which order, the same
// optimum as the LP holding every cut, the cost split, gradients against
// finite differences of the stage value, the iteration limit, row deletion,
// two future-cost columns, and failing stages.
//
// The week: demand D = 50 is met by release q (1 MWh per Mm3) or by buying
// at 0.75; the reservoir holds V0 + inflow = 120 and ends at V = 120 - q - s.
// Future cost F(V) = max(100 - V, 60 - V/2, 20 - V/10) (cuts 1, 2, 3).
// Releasing saves 0.75 per Mm3 while |F'| < 0.75, so the optimum is V = 80
// (the kink of cuts 1 and 2): q = 40, buy 10, alpha = 20, cost 7.5 + 20 =
// 27.5, and the water's value 0.75 both ways (unique duals).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "lp/model/lp_modell.hpp"
#include "stage/lpbuild/startup.hpp"
#include "stage/solve/lp_sol.hpp"
#include "stage/solve/solver_session.hpp"
#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

using test::reset_layer;

#ifdef VARDOLIN_TEST_CPLEX
constexpr const char* kDumpPrefix = "tind_rel_mode_";
#else
constexpr const char* kDumpPrefix = "Osi_model_";
#endif

// A unit start-up block of three rows after the water balance: r1 q - 60 y
// <= 0, r2 y >= 0, r3 y - s <= previous state; s costs `startkost`.
class StartRows : public Tilleggsrader {
 public:
  int y = 0, s = 0, q = 0;
  double forrige = 0.2;
  int legg_til(LPModell& lp, std::vector<int>& rowmap, bool) override {
    add(lp, rowmap, {q, y}, {1.0, -60.0}, kRowLess);
    add(lp, rowmap, {y}, {1.0}, kRowGreater);
    add(lp, rowmap, {y, s}, {1.0, -1.0}, kRowLess);
    return 0;
  }
  void hoyresider(std::span<double> rhs) override {
    rhs[2] = 0.0;
    rhs[3] = 0.0;
    rhs[4] = forrige;  // rows 3..5 of a stage with P = M = 1
  }
  void volumgradient(std::span<const double>, std::span<double>) override {}

 private:
  static void add(LPModell& lp, std::vector<int>& rowmap, std::vector<int> c, std::vector<double> v, int type) {
    LEGG_TIL_RAD(lp, c, v, 0.0, 0.0, type);
    rowmap.resize(static_cast<std::size_t>(lp.nrow));
    rowmap.back() = 0;
  }
};

// The stage with A future-cost columns (1 or 2) and optionally a start-up
// unit. Columns: alpha(s), q, buy, V, spill [, y, s].
struct Toy {
  std::int32_t A = 1;
  bool enhet = false;
  double D = 50.0, pris = 0.75, V0 = 100.0, tilsig0 = 20.0, startkost = 5.0;
  double z = 0.0;  // the inflow term: inflow = tilsig0 + 0.8 z
  std::vector<double> konst = {100.0, 60.0, 20.0};
  std::vector<double> koefH = {2.0, 1.0, 0.0};  // inflow-term coefficients
  std::vector<double> koefV = {1.0, 0.5, 0.1};   // alpha + koefV V >= const
  std::int32_t antkut = 3;
  // Built arrays.
  std::int32_t ncol = 0, q = 0, buy = 0, V = 0, spill = 0, y = 0, s = 0;
  std::vector<float> obj, upper, last;
  std::vector<double> lower, ref, tilsig, start, koef, k1, k2, faktor = {1.0}, Amat = {0.8};
  std::vector<std::int32_t> IAl, JAl, IAv, JAv, IAd, JAd, aktivitet, enhetskol;
  std::vector<double> Al, Av, Ad;
  std::vector<float> enhetsverdi = {3.0F};
  Kolonneinfo info;
  StartRows rows;

  Toy(std::int32_t a, bool unit) : A(a), enhet(unit) { build(); }

  void col(float lo, float up, float c, std::int32_t kind) {
    lower.push_back(lo);
    upper.push_back(up);
    obj.push_back(c);
    ref.push_back(0.0);
    info.Kolonnetype.push_back(kind);
    info.Avsnitt.push_back(1);
    info.Modul.push_back(1);
    info.Bruddtype.push_back(0);
    ++ncol;
  }
  void build() {
    for (std::int32_t a = 1; a <= A; ++a) col(0.0F, 1e30F, 1.0F, 1);
    q = ncol + 1;
    col(0.0F, 60.0F, 0.0F, 9);
    buy = ncol + 1;
    col(0.0F, 1e30F, static_cast<float>(pris), 16);
    V = ncol + 1;
    col(0.0F, 150.0F, 0.0F, 2);
    spill = ncol + 1;
    col(0.0F, 1e30F, 0.0F, 11);
    if (enhet) {
      y = ncol + 1;
      col(0.0F, 1.0F, 0.0F, kKolEnhetPaa);
      s = ncol + 1;
      col(0.0F, 1.0F, static_cast<float>(startkost), kKolEnhetStart);
      rows.y = y;
      rows.s = s;
      rows.q = q;
      enhetskol = {y};
    }
    info.n = ncol;
    // Load-period row: q + buy = D.
    IAl = {1, 3};
    JAl = {q, buy};
    Al = {1.0, 1.0};
    // Water balance: -V - q - spill = -(V0 + inflow).
    IAv = {1, 4};
    JAv = {V, q, spill};
    Av = {-1.0, -1.0, -1.0};
    // Volume definition: the end volume is V.
    IAd = {1, 2};
    JAd = {V};
    Ad = {1.0};
    last = {static_cast<float>(D)};
    start = {V0};
    aktivitet.assign(3, 10);
    set_cuts();
  }
  // Cut columns (L = 3: volume, inflow term, unit) and constants with the
  // inflow term folded in.
  void set_cuts() {
    koef.clear();
    k1.clear();
    for (std::size_t c = 0; c < 3; ++c) {
      koef.insert(koef.end(), {koefV[c], koefH[c], 0.0});
      k1.push_back(konst[c] - koefH[c] * z);
    }
    k2 = k1;
    tilsig = {tilsig0 + 0.8 * z};
  }
  LPSolInn inn() {
    LPSolInn d;
    d.M = 1;
    d.R = 1;
    d.S = 1;
    d.P = 1;
    d.U = enhet ? 1 : 0;
    d.H = 1;
    d.ncol = ncol;
    d.radkapasitet = 20;
    d.startperioder = enhet ? 1 : 0;
    d.lastmatrise = Radmatrise{1, IAl, JAl, Al};
    d.vannbalanse = Radmatrise{1, IAv, JAv, Av};
    d.lastperiode = last;
    d.tilsig = tilsig;
    d.startvolum = start;
    d.objektiv = obj;
    d.ovre = upper;
    d.nedre = lower;
    d.referanse = ref;
    d.info = &info;
    d.voldef = Radmatrise{1, IAd, JAd, Ad};
    d.voldef_slutt = Ad;
    d.enhetskolonne = enhetskol;
    d.antkut = antkut;
    d.L = 3;
    d.koef = koef;
    d.konst1 = k1;
    d.konst2 = k2;
    d.aktivitet = aktivitet;
    d.w1 = 1.0;
    d.w2 = A == 2 ? 0.0 : 0.0;
    d.I = 1;
    d.stegfaktor = faktor;
    d.tilsigsmatrise = Amat;
    d.enhetsverdi = enhetsverdi;
    d.tillegg = enhet ? &rows : nullptr;
    return d;
  }
};

// Everything one solve returns.
struct Result {
  int status = -1;
  double obj = 0, imm = 0, fut = 0;
  std::vector<double> end = std::vector<double>(1), lastdual = std::vector<double>(1),
                      volgrad = std::vector<double>(1), tilsiggrad = std::vector<double>(1),
                      enhetgrad = std::vector<double>(1);
  double enhetsum = 0;
  std::int32_t solves = 0;
  std::vector<int> cuts_in_lp;  // cut numbers of the cut rows, in row order
  std::vector<double> x;
};

class LPSolTest : public test::SolverSession {
 protected:
  void SetUp() override {
    SolverSession::SetUp();
    INIT_LPMODELL(lp, 20, 8, 100, 0);
  }
  Result solve(Toy& t, LPSolFlagg&& f, std::int32_t& start, const LPSolParametre& par = {}) {
    return solve(t, f, start, par);
  }
  Result solve_with_capacity(Toy& t, LPSolFlagg& f, std::int32_t& start, std::int32_t cap) {
    capacity = cap;
    Result r = solve(t, f, start);
    capacity = 20;
    return r;
  }
  std::int32_t capacity = 20;
  Result solve(Toy& t, LPSolFlagg& f, std::int32_t& start, const LPSolParametre& par = {}) {
    Result r;
    LPSolUt ut;
    ut.sluttvolum = r.end;
    ut.lastdual = r.lastdual;
    ut.volumgrad = r.volgrad;
    ut.tilsiggrad = r.tilsiggrad;
    ut.enhetgrad = r.enhetgrad;
    ut.ukebuffer = &buffer;
    LPSolInn d = t.inn();
    d.radkapasitet = capacity;
    r.status = LPSol(st, lp, radkart, d, f, par, start, ut);
    r.obj = ut.objektiv;
    r.imm = ut.umiddelbar;
    r.fut = ut.fremtidig;
    r.enhetsum = ut.enhetsum;
    r.solves = ut.iterasjoner;
    for (int row = 1; row <= lp.nrow; ++row)
      if (radkart[static_cast<std::size_t>(row - 1)] < 0) r.cuts_in_lp.push_back(-radkart[static_cast<std::size_t>(row - 1)]);
    if (r.status == 0) r.x.assign(lp.x.data(), lp.x.data() + lp.ncol);
    return r;
  }
  static LPSolFlagg ny(bool kuttdata = true) {
    LPSolFlagg f;
    f.nytt_problem = true;
    f.kuttdata = kuttdata;
    return f;
  }
  LPSolTilstand st;
  LPModell lp;
  std::vector<int> radkart;
  std::vector<double> buffer;
};

// The stage LP with every cut as a row, solved straight through the bridge.
struct Reference {
  double obj = 0;
  std::vector<double> x;
  double water_dual = 0;
};
Reference solve_with_all_cuts(Toy& t) {
  LPModell lp;
  INIT_LPMODELL(lp, 10, t.ncol, 50, 0);
  for (std::int32_t j = 0; j < t.ncol; ++j)
    LEGG_TIL_KOLONNE(lp, t.lower[static_cast<std::size_t>(j)], t.upper[static_cast<std::size_t>(j)],
                     t.obj[static_cast<std::size_t>(j)]);
  const std::vector<int> c1 = {t.q, t.buy};
  const std::vector<double> v1 = {1.0, 1.0};
  LEGG_TIL_RAD(lp, c1, v1, t.D, 0.0, kRowEqual);
  const std::vector<int> c2 = {t.V, t.q, t.spill};
  const std::vector<double> v2 = {-1.0, -1.0, -1.0};
  LEGG_TIL_RAD(lp, c2, v2, -(t.V0 + t.tilsig[0]), 0.0, kRowEqual);
  for (std::size_t c = 0; c < 3; ++c) {
    const std::vector<int> cc = {1, t.V};
    const std::vector<double> vv = {1.0, t.koefV[c]};
    LEGG_TIL_RAD(lp, cc, vv, t.k1[c], 0.0, kRowGreater);
  }
  lp.problem_index = 2;
  Reference r;
  EXPECT_EQ(LOS_LP(lp), 0);
  r.obj = lp.obj_value;
  r.x.assign(lp.x.data(), lp.x.data() + lp.ncol);
  r.water_dual = lp.row_dual(2);
  return r;
}

TEST_F(LPSolTest, LazyCutsReachTheOptimumOfAllCutsInHandSolvedOrder) {
  struct Case {
    std::int32_t start;
    std::vector<int> cuts;  // rows of cuts in the order they entered
    std::int32_t solves;
    std::int32_t next_start;  // the binding cut of the highest row
  };
  // Start at the middle cut 2: V = 70, alpha = 25 violates cut 1 by 5.
  // Start at cut 3: V = 70, alpha = 13 violates cut 1 by 17 and cut 2 by 12;
  // then V = 800/9 violates cut 2 by 40/9.
  const std::vector<Case> cases = {{0, {2, 1}, 2, 1}, {3, {3, 1, 2}, 3, 2}, {1, {1, 2}, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start);
    Toy t(1, false);
    std::int32_t start = c.start;
    const Result r = solve(t, ny(), start);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.cuts_in_lp, c.cuts);
    EXPECT_EQ(r.solves, c.solves);
    EXPECT_NEAR(r.obj, 27.5, 1e-7);
    EXPECT_NEAR(r.imm, 7.5, 1e-7);
    EXPECT_NEAR(r.fut, 20.0, 1e-7);
    EXPECT_NEAR(r.end[0], 80.0, 1e-7);
    EXPECT_NEAR(r.x[static_cast<std::size_t>(t.q - 1)], 40.0, 1e-7);
    EXPECT_NEAR(r.volgrad[0], -0.75, 1e-7);
    EXPECT_NEAR(r.lastdual[0], 0.75, 1e-7);
    EXPECT_EQ(start, c.next_start);
    // Cuts 1 and 2 bind (duals 0.5 and 0.5), cut 3 does not.
    const std::vector<std::int32_t> counts = {11, 11, 10};
    EXPECT_EQ(t.aktivitet, counts);
    const Reference ref = solve_with_all_cuts(t);
    EXPECT_NEAR(ref.obj, r.obj, 1e-7);
    for (std::size_t j = 0; j < ref.x.size(); ++j) EXPECT_NEAR(ref.x[j], r.x[j], 1e-7) << "column " << j + 1;
    EXPECT_NEAR(-ref.water_dual, r.volgrad[0], 1e-7);
  }
}

TEST_F(LPSolTest, GradientsMatchFiniteDifferencesOfTheStageValue) {
  Toy t(1, true);
  std::int32_t start = 0;
  const Result base = solve(t, ny(), start);
  ASSERT_EQ(base.status, 0);
  const double h = 1e-3;
  auto value = [&](double dV0, double dz, double dprev) {
    Toy p(1, true);
    p.V0 += dV0;
    p.start = {p.V0};
    p.z += dz;
    p.set_cuts();
    p.rows.forrige += dprev;
    std::int32_t s = 0;
    // A rebuilt stage with all three cuts as candidates: the lazy loop finds
    // the same optimum as any other path.
    return solve(p, ny(false), s).obj;
  };
  const double dV = (value(h, 0, 0) - value(-h, 0, 0)) / (2 * h);
  const double dz = (value(0, h, 0) - value(0, -h, 0)) / (2 * h);
  const double du = (value(0, 0, h) - value(0, 0, -h)) / (2 * h);
  EXPECT_NEAR(base.volgrad[0], dV, 1e-6);
  EXPECT_NEAR(base.tilsiggrad[0], dz, 1e-6);
  EXPECT_NEAR(base.enhetgrad[0], du, 1e-6);
  EXPECT_NEAR(base.enhetsum, base.enhetgrad[0] * 3.0, 1e-12);
  // The start-up price moves the water value: 0.75 - 5/60.
  EXPECT_NEAR(base.volgrad[0], -(0.75 - 5.0 / 60.0), 1e-7);
  EXPECT_NEAR(base.enhetgrad[0], -5.0, 1e-7);
}

TEST_F(LPSolTest, RightHandSideChangesReuseTheCutRows) {
  Toy t(1, false);
  std::int32_t start = 0;
  ASSERT_EQ(solve(t, ny(), start).status, 0);
  const int rows = lp.nrow;
  // A drier week: 100 available; F' at V in (80, 100) would be -0.5, so
  // release to V = 80 again, q = 20, buy 30: 22.5 + 20 = 42.5.
  t.tilsig0 = 0.0;
  t.set_cuts();
  LPSolFlagg f;
  f.hs_endret = true;
  f.kuttdata = true;
  const Result r = solve(t, f, start);
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(f.hs_endret);
  EXPECT_EQ(lp.nrow, rows);  // no rebuild, no new cut
  EXPECT_EQ(r.solves, 1);
  EXPECT_NEAR(r.obj, 42.5, 1e-7);
  EXPECT_NEAR(r.end[0], 80.0, 1e-7);
}

TEST_F(LPSolTest, IterationLimit) {
  struct Case {
    std::int32_t tommax;
    int status;
    std::int32_t solves;
  };
  // From cut 3: with TOMMAX 1 every violated cut enters after the first
  // solve (cuts 1 and 2), and the second solve passes the limit; with 2 the
  // second solve is optimal; with 3 one cut enters per iteration until
  // iteration 2, where both may enter.
  const std::vector<Case> cases = {{1, kLPSolForMangeIterasjoner, 1}, {2, 0, 2}, {3, 0, 3}, {100, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "TOMMAX " << c.tommax);
    Toy t(1, false);
    std::int32_t start = 3;
    LPSolParametre par;
    par.TOMMAX = c.tommax;
    const Result r = solve(t, ny(), start, par);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.solves, c.solves);
    if (c.status == kLPSolForMangeIterasjoner) {
      EXPECT_EQ(r.cuts_in_lp, (std::vector<int>{3, 1, 2}));
    }
  }
}

// The work of the lazy loop on the week, where the violated cuts of every
// solution are known: from cut 3 (V = 70, alpha = 13) cut 1 is violated by
// 17 and cut 2 by 12, and after cut 1 alone (V = 800/9) cut 2 by 40/9; from
// cut 2 (V = 70, alpha = 25) only cut 1, by 5; from cut 1 (V = 100, alpha
// = 0) cuts 2 and 3 both by 10 (the lower number first). Up to ANTBRU1 cuts
// enter per cut iteration, and every iteration is one solve handed to the
// solver: the first a load of the rebuilt problem, the others updates of
// it. A second call whose solution violates no cut solves once.
TEST_F(LPSolTest, CutIterationsAndSolverCallsFollowTheViolatedCuts) {
  struct Case {
    std::int32_t start;
    std::int32_t antbru1;
    std::vector<int> cuts;  // cut rows in the order they entered
    std::int32_t solves;    // solver calls = cut iterations + 1
  };
  const std::vector<Case> cases = {
      {3, 1, {3, 1, 2}, 3}, {3, 2, {3, 1, 2}, 2}, {3, 5, {3, 1, 2}, 2}, {2, 1, {2, 1}, 2},
      {2, 2, {2, 1}, 2},    {1, 1, {1, 2}, 2},    {1, 2, {1, 2, 3}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << ", ANTBRU1 " << c.antbru1);
    Toy t(1, false);
    std::int32_t start = c.start;
    LPSolParametre par;
    par.ANTBRU1 = c.antbru1;
    const long calls = solver_bridge_solves();
#ifndef VARDOLIN_TEST_CPLEX
    const ClpLayerCounts layer = clp_layer_counts();
#endif
    Result r = solve(t, ny(), start, par);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.cuts_in_lp, c.cuts);
    EXPECT_EQ(r.solves, c.solves);
    EXPECT_EQ(solver_bridge_solves() - calls, c.solves);
#ifndef VARDOLIN_TEST_CPLEX
    EXPECT_EQ(clp_layer_counts().loads - layer.loads, 1);
    EXPECT_EQ(clp_layer_counts().updates - layer.updates, c.solves - 1);
#endif
    EXPECT_NEAR(r.obj, 27.5, 1e-7);
    // Nothing is violated at the optimum: the next call solves once.
    LPSolFlagg again;
    again.kuttdata = true;
    const long before = solver_bridge_solves();
    r = solve(t, again, start, par);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.solves, 1);
    EXPECT_EQ(solver_bridge_solves() - before, 1);
    EXPECT_EQ(r.cuts_in_lp, c.cuts);
    EXPECT_NEAR(r.obj, 27.5, 1e-7);
  }
}

// Cut 3 is slack at the optimum (alpha - V/10 = 12 above its 20 - ... bound):
// it leaves at the third successful solve, never before, and a slack
// inequality among the fixed rows stays.
TEST_F(LPSolTest, SlackCutRowsLeaveOnlyEverySletteFrekvSolves) {
  Toy t(1, true);
  t.rows.forrige = 1.0;  // r3 y - s <= 1 is slack with zero dual
  std::int32_t start = 3;
  LPSolParametre par;
  par.SLETTE_FREKV = 3;
  LPSolFlagg f = ny(false);
  Result r = solve(t, f, start, par);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.cuts_in_lp, (std::vector<int>{3, 1, 2}));
  const double base_obj = r.obj;
  const int rows = lp.nrow;
  LPSolFlagg g;
  r = solve(t, g, start, par);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(lp.nrow, rows);
  testing::internal::CaptureStdout();
  r = solve(t, g, start, par);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(lp.nrow, rows - 1);
  EXPECT_EQ(r.cuts_in_lp, (std::vector<int>{1, 2}));
  EXPECT_EQ(radkart[5 - 1], 0);  // the start-up rows kept their places
  // The next solve applies the deletion in the solver and keeps the optimum.
  r = solve(t, g, start, par);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.obj, base_obj, 1e-7);
  EXPECT_EQ(r.cuts_in_lp, (std::vector<int>{1, 2}));
}

// With the default rhythm the slack cut 3 stays through 29 successful
// solves and leaves at the 30th.
TEST_F(LPSolTest, DefaultRhythmRemovesSlackCutsAtTheThirtiethSolve) {
  Toy t(1, false);
  std::int32_t start = 3;
  ASSERT_EQ(solve(t, ny(false), start).status, 0);
  const int rows = lp.nrow;
  for (int call = 2; call <= 29; ++call) {
    LPSolFlagg g;
    ASSERT_EQ(solve(t, g, start).status, 0);
  }
  EXPECT_EQ(lp.nrow, rows);
  LPSolFlagg g;
  const Result r = solve(t, g, start);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(lp.nrow, rows - 1);
  EXPECT_EQ(r.cuts_in_lp, (std::vector<int>{1, 2}));
}

// More rows than the caller preallocated: "Huff", and the solve goes on.
TEST_F(LPSolTest, RowsBeyondThePreallocatedCapacityAreReported) {
  Toy t(1, false);
  std::int32_t start = 3;
  Result r;
  {
    testing::internal::CaptureStdout();
    LPSolFlagg f = ny(false);
    r = solve_with_capacity(t, f, start, 3);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, " Huff\n Huff\n");
  }
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.obj, 27.5, 1e-7);
}

TEST_F(LPSolTest, TwoFutureCostColumnsWithZeroSecondWeight) {
  Toy t(2, false);
  std::int32_t start = 0;
  LPSolFlagg f;
  f.to_kolonner = true;
  const Result r = solve(t, f, start);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.obj, 27.5, 1e-7);
  EXPECT_NEAR(r.imm, 7.5, 1e-7);
  EXPECT_NEAR(r.fut, 20.0, 1e-7);
  EXPECT_EQ(r.x[1], 0.0);
  EXPECT_EQ(lp.col_upper(2), 0.0);
  for (std::size_t row = 0; row < st.kuttype.size(); ++row)
    if (radkart[row] < 0) {
      EXPECT_EQ(st.kuttype[row], 1);
    }
  EXPECT_EQ(r.cuts_in_lp, (std::vector<int>{2, 1}));
  // Every call rebuilds: no cut row survives into the next call.
  const Result again = solve(t, f, start);
  EXPECT_EQ(again.cuts_in_lp, (std::vector<int>{2, 1}));
}

TEST_F(LPSolTest, BlockWithoutCutsWritesTheMessageAndSolvesWithoutAStartCut) {
  Toy t(1, false);
  t.antkut = 0;
  std::int32_t start = 0;
  testing::internal::CaptureStdout();
  const Result r = solve(t, ny(), start);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "  LPSol: feil med startkutt, antkut,iStartKutt =  0 0\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.cuts_in_lp.empty());
  // Without cuts alpha stays at 0 and all water that can serve demand is used.
  EXPECT_NEAR(r.obj, 0.0, 1e-9);
  EXPECT_EQ(start, 0);
}

TEST_F(LPSolTest, PriceLevelFlagReloadsTheObjective) {
  Toy t(1, false);
  std::int32_t start = 0;
  ASSERT_EQ(solve(t, ny(), start).status, 0);
  // A dearer market: 1.2 per MWh is above every slope, so all demand is met
  // from the reservoir: q = 50, V = 70, alpha = 30, cost 30.
  t.obj[static_cast<std::size_t>(t.buy - 1)] = 1.2F;
  LPSolFlagg f;
  f.prisdata = true;
  start = 0;
  const Result r = solve(t, f, start);
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(f.prisdata);
  EXPECT_NEAR(r.obj, 30.0, 1e-7);
}

TEST_F(LPSolTest, FailingStagesAreRebuiltDumpedRetriedAndReported) {
  struct Case {
    const char* name;
    double vmin;      // lower bound of the end volume
    bool free_sale;   // an unbounded column
    int status;
  };
#ifdef VARDOLIN_TEST_CPLEX
  // The second layer: the retry is a fresh load, whose presolve refuses an
  // infeasible or unbounded problem with the dual failure code.
  const std::vector<Case> cases = {{"infeasible", 130.0, false, kLpDualFailed1101},
                                   {"unbounded", 0.0, true, kLpDualFailed1101}};
#else
  // The COIN-OR layer reports a dual infeasible (unbounded) problem as 1.
  const std::vector<Case> cases = {{"infeasible", 130.0, false, kLpInfeasible},
                                   {"unbounded", 0.0, true, kLpInfeasible}};
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir(true);
    Toy t(1, false);
    t.lower[static_cast<std::size_t>(t.V - 1)] = c.vmin;
    if (c.free_sale) {
      t.lower[0] = -1e30;  // alpha without a start cut below it
      t.antkut = 0;
    }
    std::int32_t start = 0;
    testing::internal::CaptureStdout();
    const Result r = solve(t, ny(), start);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.solves, 2);
    EXPECT_TRUE(st.gjenoppbygg);
    bool dumped = false;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind(kDumpPrefix, 0) == 0) dumped = true;
    EXPECT_TRUE(dumped);
    reset_layer();
    reset_solver_bridge();
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  }
}

TEST_F(LPSolTest, InconsistentSizesAreRefusedBeforeAnySolve) {
  Toy t(1, false);
  t.IAv = {1, 9};  // the water-balance row claims more positions than exist
  std::int32_t start = 0;
  const Result r = solve(t, ny(), start);
  EXPECT_EQ(r.status, kLPSolUgyldig);
  EXPECT_EQ(r.solves, 0);
}

}  // namespace
}  // namespace vardolin
