// The whole-horizon scenario-tree LP of a one-reservoir problem.
#include "tree_lp.hpp"

#include <vector>

#include "lp/bridge/bridge.hpp"
#include "lp/model/lp_modell.hpp"

namespace vardolin::test {

// Puts every node's decisions into one LP with a balance row per node, so the optimum needs no
// cuts or iterations.
double scenario_tree_optimum(const OneReservoirData& d, double v0, int& status) {
  const int B = d.stoynivaa;
  const int W = d.uker;
  // Nodes of week t: B^t, numbered by their path; columns v, q, s, r per node.
  std::vector<int> first_col(static_cast<std::size_t>(W) + 1, 0);
  // Entry 0 only seeds the product. Week 1 already has B nodes, since its inflow is known before
  // its release is chosen.
  std::vector<long> nodes(static_cast<std::size_t>(W) + 1, 1);
  int ncol = 0;
  for (int t = 1; t <= W; ++t) {
    nodes[static_cast<std::size_t>(t)] = nodes[static_cast<std::size_t>(t - 1)] * B;
    first_col[static_cast<std::size_t>(t)] = ncol + 1;
    ncol += static_cast<int>(4 * nodes[static_cast<std::size_t>(t)]);
  }
  LPModell lp;
  lp.problem_index = 990;
  INIT_LPMODELL(lp, ncol / 4, ncol, ncol * 2, 0);
  // Column numbers start at 1 and hold only while columns are added by week, node and k. With B =
  // 2, week 2 starts at column 9, so q of its node 3 is 9 + 12 + 1 = 22.
  auto col = [&](int t, long node, int k) { return first_col[static_cast<std::size_t>(t)] + static_cast<int>(4 * node) + k; };
  for (int t = 1; t <= W; ++t) {
    const double price = d.nivaapris[static_cast<std::size_t>(t - 1)];
    for (long node = 0; node < nodes[static_cast<std::size_t>(t)]; ++node) {
      double prob = 1.0;
      // The base-B digits of the node are its noise levels, the latest week last. The loop takes
      // exactly t digits because leading zeros are levels with weights too.
      for (long p = node, s = 1; s <= t; ++s, p /= B) prob *= d.stoyvekt[static_cast<std::size_t>(p % B)];
      LEGG_TIL_KOLONNE(lp, d.vmin, d.vmax, 0.0);            // v
      LEGG_TIL_KOLONNE(lp, 0.0, d.qmax, -price * prob);     // q
      LEGG_TIL_KOLONNE(lp, 0.0, 1.0e30, 0.0);               // s
      LEGG_TIL_KOLONNE(lp, 0.0, 1.0e30, d.straff * prob);   // r
    }
  }
  for (int t = 1; t <= W; ++t) {
    for (long node = 0; node < nodes[static_cast<std::size_t>(t)]; ++node) {
      const long n = node % B;
      const double inflow = d.stoytilsig[static_cast<std::size_t>(n * W + t - 1)];
      std::vector<int> cols{col(t, node, 0), col(t, node, 1), col(t, node, 2), col(t, node, 3)};
      // Balance: v + q + s - r - previous v = inflow. Unbounded s and r keep each row solvable.
      std::vector<double> vals{1.0, 1.0, 1.0, -1.0};
      double rhs = inflow;
      if (t == 1) {
        rhs += v0;
      } else {
        // Siblings share the parent's volume column, so a release cannot depend on later noise.
        // With B = 2, nodes 4 and 5 both use node 2.
        cols.push_back(col(t - 1, node / B, 0));
        vals.push_back(-1.0);
      }
      LEGG_TIL_RAD(lp, cols, vals, rhs, 0.0, kRowEqual);
    }
  }
  lp.rebuild = true;
  // The objective is returned whatever the status, so callers must check status first.
  status = LOS_LP(lp);
  return lp.obj_value;
}

double markov_tree_optimum(const Markovtilfelle& m, double v0, int& status) {
  const OneReservoirData& d = m.data;
  const Prisskjede& c = m.kjede;
  const int W = d.uker, K = c.nivaaer;
  // Node n of week t (0 <= n < K^(t-1)): its level is the last base-K
  // digit of n (plus 1), its parent node n / K of week t - 1.
  struct Node {
    int level;
    double prob;
    int col;  // its volume column; release, spill and purchase follow
  };
  // Sized up front, so the references to two weeks taken below stay valid.
  std::vector<std::vector<Node>> weeks(static_cast<std::size_t>(W));
  int ncol = 0;
  for (int t = 1; t <= W; ++t) {
    std::vector<Node>& now = weeks[static_cast<std::size_t>(t - 1)];
    if (t == 1) {
      now.push_back({c.start, 1.0, 0});
    } else {
      const std::vector<Node>& before = weeks[static_cast<std::size_t>(t - 2)];
      for (std::size_t n = 0; n < before.size() * static_cast<std::size_t>(K); ++n) {
        const Node& parent = before[n / static_cast<std::size_t>(K)];
        const int level = static_cast<int>(n % static_cast<std::size_t>(K)) + 1;
        // Children of probability 0 are kept, or n / K would miss the parent; their columns cost
        // nothing and do not restrict it. With K = 3, node 5 of week 3 has level 3 and parent node
        // 1.
        now.push_back({level, parent.prob * c.p(t - 1, parent.level, level), 0});
      }
    }
    for (Node& node : now) {
      node.col = ncol + 1;
      ncol += 4;
    }
  }
  LPModell lp;
  lp.problem_index = 991;
  INIT_LPMODELL(lp, ncol / 4, ncol, ncol * 2, 0);
  for (int t = 1; t <= W; ++t) {
    for (const Node& node : weeks[static_cast<std::size_t>(t - 1)]) {
      const double price = d.nivaapris[static_cast<std::size_t>((node.level - 1) * W + t - 1)];
      // Earlier volumes get no value here; they count through the children's balance rows.
      const double end = t == W ? c.sluttpris[static_cast<std::size_t>(node.level - 1)] : 0.0;
      LEGG_TIL_KOLONNE(lp, d.vmin, d.vmax, -end * node.prob);   // v
      LEGG_TIL_KOLONNE(lp, 0.0, d.qmax, -price * node.prob);    // q
      LEGG_TIL_KOLONNE(lp, 0.0, 1.0e30, 0.0);                   // s
      LEGG_TIL_KOLONNE(lp, 0.0, 1.0e30, d.straff * node.prob);  // r
    }
  }
  for (int t = 1; t <= W; ++t) {
    const std::vector<Node>& now = weeks[static_cast<std::size_t>(t - 1)];
    for (std::size_t n = 0; n < now.size(); ++n) {
      const int v = now[n].col;
      std::vector<int> cols{v, v + 1, v + 2, v + 3};
      std::vector<double> vals{1.0, 1.0, 1.0, -1.0};
      // Every node of the week has the same inflow; only prices branch.
      double rhs = d.stoytilsig[static_cast<std::size_t>(t - 1)];
      if (t == 1) {
        rhs += v0;
      } else {
        // The volume is fixed before the next price level is known, as all K children draw on this
        // one column.
        cols.push_back(weeks[static_cast<std::size_t>(t - 2)][n / static_cast<std::size_t>(K)].col);
        vals.push_back(-1.0);
      }
      LEGG_TIL_RAD(lp, cols, vals, rhs, 0.0, kRowEqual);
    }
  }
  lp.rebuild = true;
  status = LOS_LP(lp);
  return lp.obj_value;
}

}  // namespace vardolin::test
