// The linear program of one week (one stage): `ByggStegLP` builds it column
// by column from the week's stage input and turns it into the row-wise
// forms the stage solve reads; the index tables tell the solve, the results
// and the price-level set-up which column stands for what.
//
// Rows of the built matrix, in this order (a block without rows takes no
// numbers), with M balance nodes, P load periods, S balance steps (1 or P),
// G = 0 when S = 1 else M, U start-up units and Q ramping records:
//   water balance of node k in step s   (s-1) G + k                  S x M rows
//   load period p                       S M + p                      P rows
//   volume definition of node k, step s S M + P + (s-1) G + k        S x M rows
//   start-up rows (only when P = S)     from P + 2 S M + 1           3 U P rows
//   ramping row of record i in step s   first ramping row + (s-1) Q + i - 1
//   segment rows (start-up flag only)   after the ramping rows       P x sum(2d - 1)
// The volume-definition rows are no LP rows: they give the content of every
// node at the end of every step for a solution.
//
// Columns are numbered from 1 in creation order: the future-cost columns,
// then per module (state order) its discharge, start-up, segment-indicator
// and bypass columns and per step its transfer, spill and channel columns,
// then the pumps, then per step and node the volume column with its breach
// and ramping-slack columns, then per period the market steps and the
// surplus column.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "config/penalty/penalty_file.hpp"
#include "lp/model/lp_modell.hpp"
#include "market/pricedep/trinndata.hpp"
#include "restrictions/constraints/reservoir_data.hpp"
#include "restrictions/curves/pq_curves.hpp"
#include "restrictions/startcost/start_cost_data.hpp"
#include "stage/lpbuild/discharge_columns.hpp"
#include "stage/lpbuild/stage_build.hpp"
#include "stage/week/week_input.hpp"

namespace vardolin {

// Column kinds built here (the others: breach 3..8, discharge 9..10,
// start-up 19..21, ramping slacks 22..23, segment indicators 24).
inline constexpr std::int32_t kKolAlfa = 1;         // future cost
inline constexpr std::int32_t kKolVolum = 2;        // volume of a node at the end of a step
inline constexpr std::int32_t kKolForbi = 11;       // bypass above the minimum
inline constexpr std::int32_t kKolForbiMin = 12;    // minimum bypass
inline constexpr std::int32_t kKolFlom = 13;        // spill
inline constexpr std::int32_t kKolOverforing = 14;  // transfer into the coupled group's node
inline constexpr std::int32_t kKolKanal = 15;       // channel flow, one column per direction
inline constexpr std::int32_t kKolPumpe = 16;       // pumping
inline constexpr std::int32_t kKolMarked = 17;      // market step
inline constexpr std::int32_t kKolOverskudd = 18;   // surplus energy of a load period
inline constexpr std::int32_t kBruddForbiMin = 104;

// Statuses of ByggStegLP (besides the element statuses kByggUgyldig and
// kByggForStor, which it passes on).
inline constexpr int kStegOk = 0;
inline constexpr int kStegTopologi = 1;   // a receiver does not lie after its sender, or a table is short
inline constexpr int kStegOppstart = 3;   // the start-up columns reported an error

// Stegmarkedstrinn: the market steps of the stage LP: per
// market-step set e (1..antall_sett) its steps i = 1..antall[e-1], with the
// quantity and price of step i at (e - 1) x maks_trinn + i - 1, and the
// set's list of price-dependent steps (step numbers, slot t at (e - 1) x L
// + t - 1; every set's list has length L). A step whose price equals
// `prismerke` is price-dependent.
struct Stegmarkedstrinn {
  std::int32_t antall_sett = 0;
  std::int32_t maks_trinn = 0;
  std::int32_t L = 0;
  float prismerke = 0.0F;
  std::vector<std::int32_t> antall;
  std::vector<float> mengde;
  std::vector<float> pris;
  std::vector<std::int32_t> prisavhengig;
};

// Fills `ut` from the area's price-dependent market of the week: set p is
// load period p's column of the record at interval `intervall` (steps in
// the record's position order, quantity Mengde(i, p, j), price Pris(i, p,
// j)); the price-dependent list of set p holds Plass(f, p, j) of every
// preference object f (L = AntPref); the market-price marker is `prismerke`.
// Storage is reused. Returns 0; 1 when the interval lies outside the
// record's tables or the tables are missing (`ut` then holds no sets).
[[nodiscard]] int LesMarkedstrinn(const Trinndata& data, std::int32_t intervall, float prismerke, Stegmarkedstrinn& ut);

// Stegstraff: the penalty lists of the week (module m at m - 1; an empty
// span counts as penalty 0) and the rationing cost CTANK.
struct Stegstraff {
  std::span<const Straffpost> CQMIN, CQFOMIN, CMAMAX, CMAMIN, CSTYRBUF;
  std::span<const Straffpost> flom;   // the pass's flood penalty (CFLOMFRAM or CFLOMBAK)
  std::span<const Straffpost> forbi;  // the pass's bypass penalty (CFORBFRAM or CFORBBAK)
  float CTANK = 0.0F;
};

// Steginndata: everything one stage build reads ("stage input"). Module
// arrays hold module m at m - 1, state/node arrays node k at k - 1, pump
// arrays pump j at j - 1, period arrays period p at p - 1.
struct Steginndata {
  // Counts.
  std::int32_t N = 0;  // modules handled (positions 1..N)
  std::int32_t M = 0;  // balance nodes (M >= N; nodes above N are coupled groups)
  std::int32_t R = 0;  // state reservoirs
  std::int32_t X = 0;  // leading positions treated as regulated reservoirs
  std::int32_t K = 0;  // pumps
  std::int32_t A = 1;  // future-cost columns (1 or 2)
  std::int32_t uke = 1;
  bool oppstart = false;  // the stage is built for a mixed-integer solve with unit commitment
  // Load-period layout.
  std::int32_t P = 0;
  std::int32_t S = 1;
  std::span<const float> volumfaktor;       // v(p)
  std::span<const float> energifaktor;      // energy per unit power over the period
  std::span<const std::int32_t> timer;      // hours of the period
  std::span<const float> andel;             // share of the week
  std::span<const double> balanseandel;     // share of the week of each balance step (S > 1; empty: `andel`)
  std::span<const std::int32_t> trinnsett;  // market-step set of the period
  std::span<const float> mengdeskala;       // market quantity scale of the period
  std::span<const float> fast_ledd;         // fixed term subtracted from the period's fixed energy
  float ukevolumfaktor = 0.0F;
  float fast_ukeenergi = 0.0F;  // the week's fixed energy
  float diskonto = 1.0F;        // the week's discount factor d
  // Watercourse.
  std::span<const std::int32_t> Tilstandsrekkefolge;  // module at position k (k = 1..N)
  std::span<const std::int32_t> gruppenode;           // coupled group's node of module m, 0 = none
  const PArray<std::int32_t, 2>* topologi = nullptr;  // (module, 1..3): discharge, bypass, spill receiver
  std::span<const std::int32_t> kanalpartner;         // channel partner, 0 = none
  std::span<const float> kanalkapasitet;              // channel capacity (a flow)
  std::span<const float> kanal_L1, kanal_L2;          // channel limit pair
  std::span<const float> flomkapasitet;               // spill capacity
  std::span<const std::int32_t> segmentflagg1, segmentflagg2;  // segment-mode flags (lowest bit)
  std::span<const float> magasinkapasitet;            // reservoir capacity
  std::span<const std::int32_t> tappeflagg;           // draw-down flag
  std::span<const std::int32_t> overfyllkode;         // overfill code
  std::span<const PQKurve> mip_kurver;  // curves used with the start-up flag (empty: the week's curves)
  // Each module's curve of the week as the curve set holds it, on which the
  // week results value production with the PQ choice (PQVALG) on (empty:
  // the week's curves, and the choice is not made).
  std::span<const PQKurve> sett_kurver;
  const Ukeinndata* uke_data = nullptr;  // UkeQMin, UkeQMaks, UkeForbiMin/Maks, UkePQ, Fallfaktor,
                                         // AkkEnergiekvivalent, UkePQRedusert, Pumpekapasitet
  // Per node k = 1..M (the state arrays of the week's input hold nodes 1..N).
  std::span<const double> VolMinSlutt, VolMaksSlutt, VolMinStart, VolMaksStart, Referansevolum;
  std::span<const double> hogdeledd;  // head-correction term h(k) (empty: 0)
  // Pumps.
  std::span<const std::int32_t> pumpe_ovre, pumpe_nedre;  // upper and lower module of the pump
  std::span<const std::int32_t> pumpe_egen;               // the pump's own module (its station)
  std::span<const float> pumpeeffekt;                     // the pump's power of the week
  // Market, penalties, parameters.
  const Stegmarkedstrinn* marked = nullptr;
  Stegstraff straff;
  float STOR = 1.0e20F;
  float ALFASTOR = 1.0e35F;
  float tau = 1.0e-6F;  // flow tolerance
  // Constraint-file data (null: none).
  const MagasinRestriksjonsdata* rampe = nullptr;
  StartkostData* startdata = nullptr;
  std::int32_t prisskala = 1;  // price scale of the currency (start costs)
};

// StegLP: what a build gives the stage solve, the results and the
// price-level set-up. Owned by the SDDP state next to the stage context;
// every build overwrites it and reuses its storage.
struct StegLP {
  std::int32_t antkol = 0;       // columns
  std::int32_t T = 0;            // rows of the built matrix
  std::int32_t T_lp = 0;         // rows whose LP values are delivered (T*)
  std::int32_t lp_nz = 0;        // non-zeros in rows 1..T_lp
  std::int32_t antall_nz = 0;    // non-zeros of the whole matrix
  std::int32_t segmentrader = 0; // segment rows
  std::vector<double> referanse;  // reference amount of column c at c - 1 (minimum columns: upper bound)
  // Row-wise matrix of all T rows: row r at positions radstart[r-1]..radstart[r]-1 (1-based).
  std::vector<std::int32_t> radstart, kolnr;
  std::vector<double> grunnverdi;  // base coefficients
  std::vector<double> lpverdi;     // base + storage coefficients
  // Load-period rows (P) and volume-definition rows (S x M), base coefficients.
  std::vector<std::int32_t> last_start, last_kol;
  std::vector<double> last_verdi;
  std::vector<std::int32_t> vol_start, vol_kol;
  std::vector<double> vol_verdi;
  std::vector<double> slutt_verdi;  // vol_verdi with the rows of steps 1..S-1 set to 0
  // Index tables (0 = no column).
  Indekstabell KolTapp, KolTappMin, KolForbi, KolForbiMin;  // module x period
  Indekstabell KolFlom, KolKanal;                           // module x step
  Indekstabell KolPumpe;                                    // pump x period
  Indekstabell Priskolonner;                                // period x price-dependent slot (signed)
  std::vector<std::int32_t> KolMarked;                      // period p at p - 1
  std::vector<std::int32_t> AntSegment;                     // module m at m - 1
  // Work arrays of the build.
  std::vector<float> fast_energi;  // per period
  std::vector<std::int32_t> node_av_modul;
  std::vector<std::int32_t> trans_start;
  std::vector<std::int32_t> trans_kol;
  std::vector<double> trans_lager;
};

// StraffVerdi: the value of a penalty, times `factor` when its energy flag
// (lowest bit) is set.
float StraffVerdi(const Straffpost& penalty, float factor);

// Builds the stage LP of one week into ctx (the column-wise build, the
// factor arrays and the row markers), `info` (column descriptor) and `lp`
// (index tables and row-wise forms). Every build starts from cleared
// counters and overwrites every output; storage is kept, so a second build
// of the same shape allocates nothing. Returns kStegOk; kStegTopologi when
// a receiver has a module number not above its sender's, when the state
// order is no permutation of 1..N, when a module, position, node, period
// or pump array is shorter than the counts need, or when a node number
// lies outside 1..M; kStegOppstart when start-up or segment columns report
// an error; or an element status (kByggUgyldig also for a row number
// outside the row table, kByggForStor). On a non-zero status the outputs
// are incomplete and must not be used.
[[nodiscard]] int ByggStegLP(Stegkontekst& ctx, Kolonneinfo& info, const Steginndata& in, StegLP& lp);

// The bypass columns of the module at position k on their own, after
// `column`, as the build makes them but without its rule for falling
// production curves: a minimum-bypass column per period (upper bound
// UkeForbiMin x v(p), kind 12, code 104, the minimum-bypass penalty) when
// the minimum is above 0, then per period the bypass above it up to
// UkeForbiMaks (kind 11, the pass's bypass penalty). Reads the factors and
// node numbers of the last ByggStegLP with this context and `lp`, and
// writes into `lp`'s bypass tables. Returns the element status, or
// kStegTopologi when k or the inputs do not fit that build.
[[nodiscard]] int LagForbikolonner(Stegkontekst& ctx, Kolonneinfo& info, const Steginndata& in, StegLP& lp,
                                   std::int32_t k, std::int32_t& column);

// Loads a built stage into the LP problem for the solver bridge, in the
// stage solve's order: the P load-period rows (=), the columns (bounds and
// objective), the S x M water-balance rows (=), then the start-up rows,
// the ramping rows and the segment rows when the build has them. Every
// right-hand side is 0 (the caller sets them); rowmap gets 0 for the
// load-period and extra rows and 1..S x M for the balance rows. Returns 0;
// 1 when the row-wise forms are inconsistent.
[[nodiscard]] int LastStegLP(const Stegkontekst& ctx, const Steginndata& in, const StegLP& lp,
                             MagasinRestriksjonsdata* rampe, LPModell& model, std::vector<int>& rowmap);

// Locates b among the ascending breakpoints x(1..n) (x at 0-based spans):
// weights w and indices i1, i2 for interpolation; with n != nref the
// indices are those of the three-per-point layout (3c - 4 and 3c - 1).
void FinnKnekkpunkt(std::int32_t n, std::int32_t nref, std::span<const double> x, float b, double w[2],
                    std::int32_t& i1, std::int32_t& i2);

// y(i) = y0(i) - sum over l = 1..L of A(offset + (i-1) lda + l) v(l), i =
// 1..n (A 1-based as in the formula, at 0-based span positions). Nothing
// when n <= 0; a product reaching outside A ends the routine with status 1.
[[nodiscard]] int MatriseVektorSum(std::span<const double> y0, std::int32_t n, std::int32_t offset, std::int32_t L,
                                   std::span<const double> v, std::span<const double> A, std::span<double> y,
                                   std::int32_t lda);

// Piecewise-linear value of a curve (n points y(i) at abscissae x(i), an
// implicit (0, 0) ahead of the first) at a, times `scale`: 0 for a <= 0,
// the last value times scale beyond the last point.
float interpoler_kurve(std::int32_t n, std::span<const float> x, std::span<const float> y, float a, float scale);

}  // namespace vardolin
