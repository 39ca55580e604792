// Cut rows of the stage LP: the violation list (order, ties, the entry and
// continue thresholds, cuts already present, unit terms), cut rows over the
// end-of-week volumes and unit columns, the fixed rows' right-hand sides,
// the draw-down statistics and the cut gradient from given duals, all
// worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "lp/model/lp_modell.hpp"
#include "stage/lpbuild/startup.hpp"
#include "stage/solve/cut_rows.hpp"

namespace vardolin {
namespace {

struct ViolationCase {
  const char* name;
  std::int32_t C;
  double alpha;
  std::vector<double> konst;
  std::vector<int> radkart;
  std::int32_t expected_n;
  std::vector<std::int32_t> expected_list;  // first entries of the list
};

// One reservoir at volume 0 and coefficient 0 (the violation is
// const - alpha), no inflow or unit terms.
TEST(FinnBrutteKutt, OrderTiesThresholdsAndPresentCuts) {
  const std::vector<ViolationCase> cases = {
      {"most violated first, ties by number", 3, 0.0, {0.5, 2.0, 5e-7, 2.0, 1.0}, {}, 3, {2, 4, 5}},
      {"one per iteration", 1, 0.0, {0.5, 2.0, 5e-7, 2.0, 1.0}, {}, 1, {2}},
      {"alpha lowers every violation", 2, 1.5, {0.5, 2.0, 5e-7, 2.1, 1.0}, {}, 2, {4, 2}},
      {"present cut never returned", 3, 0.0, {0.5, 2.0, 5e-7, 2.0, 1.0}, {0, 1, -2}, 3, {4, 5, 1}},
      {"5e-7 enters but stops the iteration", 2, 0.0, {5e-7, 0.0}, {}, 0, {1}},
      {"largest exactly 1e-6 stops", 2, 0.0, {1e-6, 0.0}, {}, 0, {1}},
      {"just above 1e-6 continues", 2, 0.0, {1.5e-6, 2e-7}, {}, 2, {1, 2}},
      {"nothing violated", 2, 3.0, {1.0, 2.0}, {}, 0, {}},
  };
  for (const ViolationCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> koef(c.konst.size(), 0.0);
    std::vector<std::int32_t> liste(static_cast<std::size_t>(c.C), 0);
    Kuttradarbeid arbeid;
    const std::vector<double> vol = {0.0};
    const std::int32_t n = FinnBrutteKutt(1, 0, 0, 1, liste, c.alpha, koef, c.konst,
                                          static_cast<std::int32_t>(c.konst.size()), c.C, vol, {}, c.radkart,
                                          static_cast<std::int32_t>(c.radkart.size()), arbeid);
    EXPECT_EQ(n, c.expected_n);
    EXPECT_EQ(std::vector<std::int32_t>(liste.begin(), liste.begin() + static_cast<long>(c.expected_list.size())),
              c.expected_list);
  }
}

// Volumes and unit states enter; the inflow rows of the column do not.
TEST(FinnBrutteKutt, VolumesAndUnitStatesEnterTheViolation) {
  // L = 4: two volumes, one inflow term, one unit.
  const std::vector<double> koef = {
      -10.0, -5.0, 1000.0, 20.0,  // cut 1: 100 + 10 v1 + 5 v2 - 20 u = 100 + 30 + 20 - 20 = 130 - 100 = 30
      -10.0, 0.0, -1000.0, 0.0,   // cut 2: 60 + 30 = 90 - 100 = -10 (not violated)
  };
  const std::vector<double> konst = {100.0, 60.0};
  const std::vector<double> vol = {3.0, 4.0};
  const std::vector<double> enhet = {1.0};
  std::vector<std::int32_t> liste(2);
  Kuttradarbeid arbeid;
  EXPECT_EQ(FinnBrutteKutt(2, 1, 1, 4, liste, 100.0, koef, konst, 2, 2, vol, enhet, {}, 0, arbeid), 1);
  EXPECT_EQ(liste[0], 1);
}

// One work record over a sequence of searches, as the rounds of one stage
// solve use it: the sums of a search serve the next one only at the same
// volumes over the same block. Violations by hand: v(c) = konst(c) - alpha
// - coef(c) vol, one reservoir.
TEST(FinnBrutteKutt, SearchesInARowFollowTheVolumesAndTheBlock) {
  struct Step {
    const char* name;
    double vol;
    double alpha;
    std::vector<int> radkart;
    bool ny_blokk;       // coef of cut 1 becomes -5 in place; the caller clears the flag
    std::int32_t expected_n;
    std::int32_t expected_first;
  };
  // coef -1, -2, -3 and konst 10, 12, 20.
  const std::vector<Step> steps = {
      {"vol 1: 10+1, 12+2, 20+3 less 15", 1.0, 15.0, {}, false, 1, 3},
      {"same vol, cut 3 a row, alpha 12.5: 1.5 for cut 2", 1.0, 12.5, {-3}, false, 1, 2},
      {"same vol, alpha 15: nothing", 1.0, 15.0, {-3}, false, 0, 0},
      {"vol 4: 12+8 less 15 for cut 2", 4.0, 15.0, {-3}, false, 1, 2},
      {"cut 1's coef now -5: 10+20 less 15", 4.0, 15.0, {-3}, true, 1, 1},
  };
  std::vector<double> koef = {-1.0, -2.0, -3.0};
  const std::vector<double> konst = {10.0, 12.0, 20.0};
  Kuttradarbeid arbeid;
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    if (st.ny_blokk) {
      koef[0] = -5.0;
      arbeid.summer_gyldig = false;
    }
    std::vector<std::int32_t> liste(1, 0);
    const std::vector<double> vol = {st.vol};
    const std::int32_t n = FinnBrutteKutt(1, 0, 0, 1, liste, st.alpha, koef, konst, 3, 1, vol, {}, st.radkart,
                                          static_cast<std::int32_t>(st.radkart.size()), arbeid);
    EXPECT_EQ(n, st.expected_n);
    if (st.expected_n > 0) {
      EXPECT_EQ(liste[0], st.expected_first);
    }
  }
}

// The choice against a plain sort: every cut not yet a row with its
// violation konst - alpha - sum coef vol - sum coef unit, sorted by falling
// violation with ties by cut number, the first C of those above 1e-7, none
// at all when the largest is 1e-6 or less. Small integer data make ties
// common and every sum exact; block sizes around multiples of four and
// present cuts anywhere in the block. Each block is searched twice in a
// row at the same point with another alpha, as two cut rounds whose cut
// left the volumes as they were, and once more at a new point.
TEST(FinnBrutteKutt, ChoiceMatchesASortOfAllViolations) {
  struct Case {
    const char* name;
    std::int32_t R, H, U, n, C;
  };
  const std::vector<Case> cases = {
      {"no cuts", 3, 1, 0, 0, 1},
      {"one cut", 2, 0, 0, 1, 1},
      {"three cuts, one place", 3, 2, 0, 3, 1},
      {"four cuts, two places", 6, 2, 0, 4, 2},
      {"seven cuts, one place", 6, 2, 0, 7, 1},
      {"thirteen cuts, three places", 6, 2, 0, 13, 3},
      {"with unit states", 2, 1, 2, 9, 4},
      {"more places than cuts", 1, 0, 1, 5, 8},
  };
  std::mt19937 gen(20261219);
  std::uniform_int_distribution<int> liten(-3, 3);
  for (const Case& c : cases) {
    for (int forsok = 0; forsok < 40; ++forsok) {
      SCOPED_TRACE(std::string(c.name) + ", draw " + std::to_string(forsok));
      const std::int32_t L = c.R + c.H + c.U;
      std::vector<double> koef(static_cast<std::size_t>(c.n * L)), konst(static_cast<std::size_t>(c.n));
      for (double& v : koef) v = liten(gen);
      for (double& v : konst) v = liten(gen) * 4.0;
      std::vector<int> radkart = {0, 3, 4};
      for (std::int32_t k = 1; k <= c.n; ++k)
        if (liten(gen) > 1) radkart.push_back(-k);
      Kuttradarbeid arbeid;
      std::vector<double> vol(static_cast<std::size_t>(c.R)), enhet(static_cast<std::size_t>(c.U));
      for (int runde = 0; runde < 3; ++runde) {
        if (runde != 1) {
          for (double& v : vol) v = liten(gen);
          for (double& v : enhet) v = liten(gen) > 0 ? 1.0 : 0.0;
        }
        const double alpha = liten(gen);
        std::vector<std::pair<double, std::int32_t>> alle;
        for (std::int32_t k = 1; k <= c.n; ++k) {
          if (std::find(radkart.begin(), radkart.end(), -k) != radkart.end()) continue;
          const double* a = koef.data() + (k - 1) * L;
          double v = konst[static_cast<std::size_t>(k - 1)] - alpha;
          for (std::int32_t r = 0; r < c.R; ++r) v -= a[r] * vol[static_cast<std::size_t>(r)];
          for (std::int32_t u = 0; u < c.U; ++u) v -= a[c.R + c.H + u] * enhet[static_cast<std::size_t>(u)];
          if (v > 1e-7) alle.emplace_back(-v, k);
        }
        std::sort(alle.begin(), alle.end());
        const std::size_t tatt = std::min(alle.size(), static_cast<std::size_t>(c.C));
        std::vector<std::int32_t> ventet;
        for (std::size_t j = 0; j < tatt; ++j) ventet.push_back(alle[j].second);
        std::vector<std::int32_t> liste(static_cast<std::size_t>(c.C), 0);
        const std::int32_t n = FinnBrutteKutt(c.R, c.H, c.U, L, liste, alpha, koef, konst, c.n, c.C, vol, enhet,
                                              radkart, static_cast<std::int32_t>(radkart.size()), arbeid);
        ASSERT_EQ(n, static_cast<std::int32_t>(ventet.size())) << "round " << runde;
        EXPECT_EQ(std::vector<std::int32_t>(liste.begin(), liste.begin() + n), ventet) << "round " << runde;
      }
    }
  }
}

// The volume sum of a cut is taken over the reservoirs in their order from
// zero: with coefficients 1e16, 1, -1e16 at volume 1 it is (1e16 + 1) -
// 1e16 = 0 in floating point, so konst 0.5 is violated by 0.5 (another
// order would give 1 and no violation). The same cut sits at every place
// of blocks of one to six cuts, so grouped and single sums both show it.
TEST(FinnBrutteKutt, VolumeSumsRunOverTheReservoirsInOrder) {
  const std::vector<double> kolonne = {1e16, 1.0, -1e16};
  const std::vector<double> vol = {1.0, 1.0, 1.0};
  for (std::int32_t n = 1; n <= 6; ++n) {
    for (std::int32_t plass = 1; plass <= n; ++plass) {
      SCOPED_TRACE("cut " + std::to_string(plass) + " of " + std::to_string(n));
      std::vector<double> koef(static_cast<std::size_t>(3 * n), 0.0);
      std::vector<double> konst(static_cast<std::size_t>(n), -1.0);
      std::copy(kolonne.begin(), kolonne.end(), koef.begin() + 3 * (plass - 1));
      konst[static_cast<std::size_t>(plass - 1)] = 0.5;
      std::vector<std::int32_t> liste(1, 0);
      Kuttradarbeid arbeid;
      EXPECT_EQ(FinnBrutteKutt(3, 0, 0, 3, liste, 0.0, koef, konst, n, 1, vol, {}, {}, 0, arbeid), 1);
      EXPECT_EQ(liste[0], plass);
    }
  }
}

// A two-node stage (columns: 1 alpha, 2 flow, 3 and 4 the node volumes, 5 a
// breach column of node 1 that adds to its end volume).
struct SmallStage {
  std::vector<std::int32_t> IA = {1, 3, 4};
  std::vector<std::int32_t> JA = {3, 5, 4};
  std::vector<double> A = {1.0, 1.0, 1.0};
  Kolonneinfo info;
  SmallStage() {
    info.n = 7;
    info.Kolonnetype = {1, 9, 2, 2, 5, kKolEnhetPaa, kKolEnhetPaa};
    info.Avsnitt = {0, 1, 1, 1, 1, 1, 1};
    info.Modul = {0, 1, 1, 2, 1, 1, 2};
    info.Bruddtype = {0, 0, 0, 0, 101, 0, 0};
  }
  Kuttradstage stage(std::int32_t nstart) const {
    return Kuttradstage{2, 1, 1, 1, 1, 7, nstart, Radmatrise{2, IA, JA, A}, A, &info};
  }
};

std::vector<double> dense_row(const LPModell& lp, int r, int ncol) {
  std::vector<double> v(static_cast<std::size_t>(ncol), 0.0);
  for (int p = lp.row_start(r); p < lp.row_start(r + 1); ++p) v[static_cast<std::size_t>(lp.nz_col(p) - 1)] += lp.nz_value(p);
  return v;
}

TEST(LeggTilKuttrader, RowsOverTheEndVolumesWithUnitTerms) {
  const SmallStage s;
  // L = 4: volume of node 1, one inflow term, two units.
  const std::vector<double> koef = {-30.0, 99.0, 4.0, -6.0, 0.0, 99.0, 0.0, 0.0};
  const std::vector<double> konst = {500.0, 250.0};
  struct Case {
    const char* name;
    std::int32_t nstart, d;
    std::vector<std::int32_t> list;
    std::vector<std::vector<double>> rows;
  };
  const std::vector<Case> cases = {
      {"without start-up rows", 0, 1, {1, 2}, {{1, 0, -30, 0, -30, 0, 0}, {1, 0, 0, 0, 0, 0, 0}}},
      {"with unit terms", 3, 1, {1}, {{1, 0, -30, 0, -30, 4, -6}}},
      {"second future-cost column", 0, 2, {2}, {{0, 1, 0, 0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LPModell lp;
    INIT_LPMODELL(lp, 4, 7, 20, 0);
    std::vector<int> radkart;
    Kuttradarbeid arbeid;
    LeggTilKuttrader(s.stage(c.nstart), 4, radkart, c.list, static_cast<std::int32_t>(c.list.size()), koef, konst, lp,
                     c.d, arbeid);
    ASSERT_EQ(lp.nrow, static_cast<int>(c.list.size()));
    for (std::size_t j = 0; j < c.list.size(); ++j) {
      const int r = static_cast<int>(j) + 1;
      EXPECT_EQ(dense_row(lp, r, 7), c.rows[j]);
      EXPECT_EQ(lp.row_type(r), kRowGreater);
      EXPECT_EQ(lp.rhs(r), konst[static_cast<std::size_t>(c.list[j] - 1)]);
      EXPECT_EQ(radkart[j], -c.list[j]);
    }
    // A cut whose volume coefficients are zero is alpha >= const alone.
    if (c.list == std::vector<std::int32_t>{1, 2}) {
      EXPECT_EQ(lp.row_start(3) - lp.row_start(2), 1);
    }
  }
}

// Three steps of one node: the cut acts only on the volume of step 3.
TEST(LeggTilKuttrader, SeveralStepsActOnTheLastStepOnly) {
  const std::vector<std::int32_t> IA = {1, 2, 3, 4};
  const std::vector<std::int32_t> JA = {2, 3, 4};
  const std::vector<double> A = {1.0, 1.0, 1.0};
  const std::vector<double> slutt = {0.0, 0.0, 1.0};
  Kolonneinfo info;
  info.Kolonnetype = {1, 2, 2, 2};
  info.Avsnitt = {0, 1, 2, 3};
  const Kuttradstage st{1, 1, 3, 3, 0, 4, 0, Radmatrise{3, IA, JA, A}, slutt, &info};
  LPModell lp;
  INIT_LPMODELL(lp, 2, 4, 10, 0);
  std::vector<int> radkart;
  Kuttradarbeid arbeid;
  const std::vector<double> koef = {-10.0};
  const std::vector<double> konst = {77.0};
  const std::vector<std::int32_t> list = {1};
  LeggTilKuttrader(st, 1, radkart, list, 1, koef, konst, lp, 1, arbeid);
  ASSERT_EQ(lp.nrow, 1);
  EXPECT_EQ(dense_row(lp, 1, 4), (std::vector<double>{1, 0, 0, -10}));
}

// The cut row against the product written out in full: for steps S and
// nodes M a random volume definition (columns 1..ncol, the future-cost
// columns 1 and 2 among them, several rows on one column, entries that
// cancel) and its end-of-week values on the last step only; the expected
// row is column d = 1, then every other column j >= 3 in order whose
// sum over the R volume rows of the last step, coef(r) x value, is not 0.
TEST(LeggTilKuttrader, RowMatchesTheFullProduct) {
  struct Case {
    const char* name;
    std::int32_t M, R, S, ncol, d;
  };
  const std::vector<Case> cases = {
      {"one step", 3, 2, 1, 9, 1},
      {"three steps", 2, 2, 3, 12, 1},
      {"second column", 4, 3, 2, 10, 2},
      {"every node a reservoir", 3, 3, 1, 6, 1},
  };
  std::mt19937 gen(7321);
  std::uniform_int_distribution<int> liten(-2, 2);
  for (const Case& c : cases) {
    for (int forsok = 0; forsok < 25; ++forsok) {
      SCOPED_TRACE(std::string(c.name) + ", draw " + std::to_string(forsok));
      const std::int32_t SM = c.S * c.M;
      std::uniform_int_distribution<int> kolonne(1, c.ncol);
      std::vector<std::int32_t> IA = {1}, JA;
      std::vector<double> A, slutt;
      std::vector<std::vector<double>> tett(static_cast<std::size_t>(SM), std::vector<double>(static_cast<std::size_t>(c.ncol), 0.0));
      for (std::int32_t i = 1; i <= SM; ++i) {
        const int antall = 1 + (liten(gen) + 2) % 4;
        for (int e = 0; e < antall; ++e) {
          const std::int32_t j = kolonne(gen);
          const double v = liten(gen);
          const bool siste = i > SM - c.M;
          JA.push_back(j);
          A.push_back(1.0);
          slutt.push_back(siste ? v : 0.0);
          if (siste) tett[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] += v;
        }
        IA.push_back(static_cast<std::int32_t>(JA.size()) + 1);
      }
      Kolonneinfo info;
      info.Kolonnetype.assign(static_cast<std::size_t>(c.ncol), 2);
      info.Avsnitt.assign(static_cast<std::size_t>(c.ncol), 1);
      const Kuttradstage st{c.M, c.R, c.S, c.S, 0, c.ncol, 0, Radmatrise{SM, IA, JA, A}, slutt, &info};
      std::vector<double> koef(static_cast<std::size_t>(2 * c.R));
      for (double& v : koef) v = liten(gen);
      const std::vector<double> konst = {3.0, 4.0};
      LPModell lp;
      INIT_LPMODELL(lp, 2, c.ncol, 10, 0);
      std::vector<int> radkart;
      Kuttradarbeid arbeid;
      const std::vector<std::int32_t> list = {2, 1};
      LeggTilKuttrader(st, c.R, radkart, list, 2, koef, konst, lp, c.d, arbeid);
      ASSERT_EQ(lp.nrow, 2);
      for (int r = 1; r <= 2; ++r) {
        const std::int32_t cut = list[static_cast<std::size_t>(r - 1)];
        std::vector<int> kol = {c.d};
        std::vector<double> verdi = {1.0};
        for (std::int32_t j = 3; j <= c.ncol; ++j) {
          double sum = 0.0;
          for (std::int32_t q = 1; q <= c.R; ++q)
            sum += koef[static_cast<std::size_t>((cut - 1) * c.R + q - 1)] *
                   tett[static_cast<std::size_t>(SM - c.M + q - 1)][static_cast<std::size_t>(j - 1)];
          if (sum != 0.0) {
            kol.push_back(j);
            verdi.push_back(sum);
          }
        }
        std::vector<int> fikk_kol;
        std::vector<double> fikk_verdi;
        for (int p = lp.row_start(r); p < lp.row_start(r + 1); ++p) {
          fikk_kol.push_back(lp.nz_col(p));
          fikk_verdi.push_back(lp.nz_value(p));
        }
        EXPECT_EQ(fikk_kol, kol) << "row " << r;
        EXPECT_EQ(fikk_verdi, verdi) << "row " << r;
        EXPECT_EQ(lp.rhs(r), konst[static_cast<std::size_t>(cut - 1)]);
        EXPECT_EQ(radkart[static_cast<std::size_t>(r - 1)], -cut);
      }
    }
  }
}

// A stand-in for the start-up and ramping rows: sets its one row's
// right-hand side and adds its dual to node 1's gradient.
class OneExtraRow : public Tilleggsrader {
 public:
  explicit OneExtraRow(int row) : row_(row) {}
  int legg_til(LPModell& lp, std::vector<int>& rowmap, bool) override {
    const std::vector<int> c = {3};
    const std::vector<double> v = {1.0};
    LEGG_TIL_RAD(lp, c, v, 0.0, 0.0, kRowLess);
    rowmap.resize(static_cast<std::size_t>(lp.nrow));
    rowmap.back() = 0;
    return 0;
  }
  void hoyresider(std::span<double> rhs) override { rhs[static_cast<std::size_t>(row_ - 1)] = 123.0; }
  void volumgradient(std::span<const double> dual, std::span<double> g) override {
    g[0] += dual[static_cast<std::size_t>(row_ - 1)];
  }

 private:
  int row_;
};

TEST(SettHoyresider, LoadPeriodWaterBalanceAndExtraRows) {
  // P = 1, M = 2, S = 2; columns 1..3, reference amount 3 on column 2.
  const std::vector<std::int32_t> IAl = {1, 2};
  const std::vector<std::int32_t> JAl = {2};
  const std::vector<double> Al = {2.0};
  const std::vector<std::int32_t> IAv = {1, 2, 2, 3, 3};  // rows (1,1), (1,2), (2,1), (2,2)
  const std::vector<std::int32_t> JAv = {2, 2};
  const std::vector<double> Av = {1.0, -1.0};
  const std::vector<float> last = {7.5F};
  const std::vector<double> tilsig = {5.0, 0.0, 2.0, 1.0};
  const std::vector<double> start = {10.0, 40.0};
  const std::vector<double> ref = {0.0, 3.0, 0.0};
  OneExtraRow extra(6);
  const Hoyresidedata d{2, 2, 1, last, tilsig, start, Radmatrise{1, IAl, JAl, Al}, Radmatrise{4, IAv, JAv, Av},
                        ref, &extra};
  std::vector<double> rhs(6, 99.0);
  SettHoyresider(d, rhs);
  // 7.5 + 2 x 3; -5 - 10 + 3; -0 - 40 (no inflow, start volume 40);
  // -2 - 3 (step 2, no start volume); -1; the extra row.
  EXPECT_EQ(rhs, (std::vector<double>{13.5, -12.0, -40.0, -5.0, -1.0, 123.0}));
}

// Extra rows that add their terms to the right-hand side present, as the
// ramping rows add the start volume and the down limit.
class AddingRows : public Tilleggsrader {
 public:
  int legg_til(LPModell&, std::vector<int>&, bool) override { return 0; }
  void hoyresider(std::span<double> rhs) override {
    rhs[2] += 4.0;  // rows 3 and 4: start volume 4, down limit 1.5
    rhs[3] -= 1.5;
  }
  void volumgradient(std::span<const double>, std::span<double>) override {}
};

TEST(SettHoyresider, ExtraRowsStartFromZeroEverySolve) {
  // P = 1, M = 1, S = 1: rows 1 (load) and 2 (water balance), two extra
  // rows 3-4 that add to their right-hand sides, then a cut row 5.
  const std::vector<std::int32_t> IAl = {1, 1};
  const std::vector<std::int32_t> IAv = {1, 1};
  const std::vector<std::int32_t> none;
  const std::vector<double> nov;
  const std::vector<float> last = {2.0F};
  const std::vector<double> tilsig = {1.0};
  const std::vector<double> start = {10.0};
  const std::vector<double> ref = {0.0};
  AddingRows extra;
  const struct {
    const char* what;
    std::int32_t faste;
    std::vector<double> first, again;
  } cases[] = {
      // Every row before the cut row cleared: the same sides on a re-solve.
      {"all fixed rows", 4, {2.0, -11.0, 4.0, -1.5, 77.0}, {2.0, -11.0, 4.0, -1.5, 77.0}},
      // Only load and water-balance rows known: the extra rows' sides pile up.
      {"load and water rows only", 0, {2.0, -11.0, 7.0, -3.5, 77.0}, {2.0, -11.0, 11.0, -5.0, 77.0}},
  };
  for (const auto& c : cases) {
    const Hoyresidedata d{1, 1, 1, last, tilsig, start, Radmatrise{1, IAl, none, nov}, Radmatrise{1, IAv, none, nov},
                          ref, &extra, c.faste};
    std::vector<double> rhs = {0.0, 0.0, 3.0, -2.0, 77.0};
    SettHoyresider(d, rhs);
    EXPECT_EQ(rhs, c.first) << c.what;
    SettHoyresider(d, rhs);
    EXPECT_EQ(rhs, c.again) << c.what;
  }
}

TEST(LeggTilTilstandsrader, WaterBalanceRowsNumberedInTheRowMap) {
  const std::vector<std::int32_t> IA = {1, 2, 2, 4};
  const std::vector<std::int32_t> JA = {2, 1, 3};
  const std::vector<double> A = {1.0, -1.0, 2.0};
  LPModell lp;
  INIT_LPMODELL(lp, 2, 3, 10, 0);
  std::vector<int> radkart = {0};
  const std::vector<int> c = {1};
  const std::vector<double> v = {1.0};
  LEGG_TIL_RAD(lp, c, v, 0.0, 0.0, kRowEqual);
  LeggTilTilstandsrader(lp, Radmatrise{3, IA, JA, A}, radkart);
  ASSERT_EQ(lp.nrow, 4);
  EXPECT_EQ(radkart, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(dense_row(lp, 2, 3), (std::vector<double>{0, 1, 0}));
  EXPECT_EQ(dense_row(lp, 3, 3), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(dense_row(lp, 4, 3), (std::vector<double>{-1, 0, 2}));
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(lp.row_type(r), kRowEqual);
}

TEST(BeregnTilstandsverdier, EndOfStepVolumesAndTheLastStep) {
  // Two steps of two nodes; volume of (s, k) = column 2 + ..., with a breach
  // column adding to (2, 1).
  const std::vector<std::int32_t> IA = {1, 2, 3, 5, 6};
  const std::vector<std::int32_t> JA = {1, 2, 3, 5, 4};
  const std::vector<double> A = {1.0, 1.0, 1.0, 1.0, 1.0};
  const std::vector<double> x = {10.0, 20.0, 30.0, 40.0, 0.5};
  std::vector<double> vol(4), end(2);
  BeregnTilstandsverdier(Radmatrise{4, IA, JA, A}, x, 2, vol, end);
  EXPECT_EQ(vol, (std::vector<double>{10.0, 20.0, 30.5, 40.0}));
  EXPECT_EQ(end, (std::vector<double>{30.5, 40.0}));
}

TEST(KolonneStatistikk, DrawDownColumnsAboveTheThreshold) {
  Kolonneinfo info;
  info.Kolonnetype = {1, 5, 5, 5, 4};
  const std::vector<double> x = {0.0, 0.001, 0.0011, 2.0, 9.0};
  std::array<double, 4> stat = {1.0, 1.0, 1.5, 3.0};
  KolonneStatistikk(info, x, 5, false, 7.0, stat);
  EXPECT_EQ(stat[0], 3.0);
  EXPECT_DOUBLE_EQ(stat[1], 1.0 + 0.0011 + 2.0);
  EXPECT_EQ(stat[2], 2.0);
  EXPECT_EQ(stat[3], 7.0);
  KolonneStatistikk(info, x, 5, true, 9.0, stat);  // two future-cost columns: nothing
  EXPECT_EQ(stat[0], 3.0);
  EXPECT_EQ(stat[3], 7.0);
}

// P = 1, M = 2, S = 2, two inflow series (I = 2), one inflow term (H = 1),
// R = 1, L = 2. Rows: 1 load period, 2..5 water balance, then cut rows.
struct GradientCase {
  LPModell lp;
  std::vector<int> radkart;
  std::vector<std::int32_t> kuttype;
  const std::vector<double> koef = {0.0, 7.0, 0.0, 3.0, 0.0, -1.0};
  const std::vector<double> faktor = {0.5, 2.0};
  const std::vector<double> A = {0.1, 0.2};
  const std::vector<float> verdi = {1.5F};
  GradientCase(const std::vector<double>& duals, std::vector<int> map) : radkart(std::move(map)) {
    INIT_LPMODELL(lp, static_cast<int>(duals.size()), 1, 1, 0);
    lp.nrow = static_cast<int>(duals.size());
    lp.row_dual.allocate(lp.nrow);
    for (int r = 1; r <= lp.nrow; ++r) lp.row_dual(r) = duals[static_cast<std::size_t>(r - 1)];
    kuttype.assign(radkart.size(), 1);
  }
  Kuttgradientdata data(std::int32_t U, std::int32_t nstart, bool two) const {
    return Kuttgradientdata{2, 1, 2, 1, 1, U, 2, 2, nstart, two, koef, faktor, A, verdi, nullptr, {}};
  }
};

TEST(BeregnKuttgradient, DualsWeightedIntoTheGradients) {
  GradientCase c({11.0, 1.0, 2.0, 3.0, 4.0, 0.5, 0.0, 2.0}, {0, 1, 2, 3, 4, -2, -1, -3});
  std::vector<double> last(1), vol(2), tilsig(1), enhet(1, 9.0);
  Kuttgradient ut{last, vol, tilsig, enhet, 0.0, {}, {}};
  std::int32_t start = 99;
  BeregnKuttgradient(c.data(1, 0, false), c.lp, c.radkart, c.kuttype, start, ut);
  EXPECT_EQ(last[0], 11.0);
  EXPECT_EQ(vol, (std::vector<double>{-1.0, -2.0}));
  // g = 0.5 (1, 2) + 2 (3, 4) = (6.5, 9); h = 0.5 x 3 + 2 x (-1) = -0.5;
  // inflow gradient = 0.5 - (0.1 x 6.5 + 0.2 x 9) = -1.95.
  EXPECT_NEAR(tilsig[0], -1.95, 1e-12);
  EXPECT_EQ(start, 3);  // the highest binding cut row
  EXPECT_EQ(enhet[0], 0.0);
  EXPECT_EQ(ut.enhetsum, 0.0);
}

TEST(BeregnKuttgradient, UnitGradientFromTheThirdStartUpRow) {
  // Rows 6..8 are the unit's start-up rows (P = 1, U = 1), row 9 a cut.
  GradientCase c({0.0, 1.0, 0.0, 0.0, 0.0, 5.0, 6.0, 2.0, 1.0}, {0, 1, 2, 3, 4, 0, 0, 0, -1});
  std::vector<double> last(1), vol(2), tilsig(1), enhet(1);
  Kuttgradient ut{last, vol, tilsig, enhet, 0.0, {}, {}};
  std::int32_t start = 0;
  BeregnKuttgradient(c.data(1, 3, false), c.lp, c.radkart, c.kuttype, start, ut);
  EXPECT_EQ(enhet[0], 2.0);
  EXPECT_EQ(ut.enhetsum, 3.0);
  EXPECT_EQ(start, 1);
}

TEST(BeregnKuttgradient, ForeignCutTypeIsReportedWithTwoColumnsOnly) {
  GradientCase c({0.0, 0.0, 0.0, 0.0, 0.0, 1.0}, {0, 1, 2, 3, 4, -2});
  c.kuttype.assign(6, 0);
  std::vector<double> last(1), vol(2), tilsig(1), enhet(1);
  Kuttgradient ut{last, vol, tilsig, enhet, 0.0, {}, {}};
  std::int32_t start = 0;
  testing::internal::CaptureStdout();
  BeregnKuttgradient(c.data(0, 0, false), c.lp, c.radkart, c.kuttype, start, ut);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(start, 2);
  testing::internal::CaptureStdout();
  BeregnKuttgradient(c.data(0, 0, true), c.lp, c.radkart, c.kuttype, start, ut);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  feil i kuttyp  0\n");
  EXPECT_EQ(start, 0);
}

}  // namespace
}  // namespace vardolin
