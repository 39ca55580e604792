// Cut rows of the stage LP: the search for the cuts that a solution violates
// most, the turning of a cut into an LP row over the end-of-week volumes and
// unit states, the right-hand sides of the fixed rows, and the out-of-line
// steps of the stage solve (state rows, end-of-step volumes, cut gradient,
// statistics of the unlimited draw-down columns).
//
// Symbols: M balance nodes, R state reservoirs (the first R nodes), S balance
// steps, P load periods, U units with start-up states, H inflow terms of a
// cut column, L its leading dimension. LP rows are laid out as
//   1..P                 load-period rows (row map 0)
//   P+1..P+S M           water-balance rows, step s node k at P+(s-1)M+k
//                        (row map 1..S M)
//   then start-up, ramping and segment rows (row map 0) and the cut rows
//   (row map -c for cut c).
// The row map is the caller's vector: entry row - 1 belongs to LP row `row`.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "lp/model/lp_modell.hpp"
#include "stage/pass/pass_data.hpp"

namespace vardolin {

// A sparse matrix by rows (compressed rows, 1-based positions held in
// 0-based spans): row i holds positions IA[i-1]..IA[i]-1, column JA[p-1],
// value A[p-1].
struct Radmatrise {
  std::int32_t m = 0;                 // rows
  std::span<const std::int32_t> IA;   // m + 1 row starts
  std::span<const std::int32_t> JA;   // column of each position
  std::span<const double> A;          // value of each position
};

// Whether the matrix is well formed over ncol columns: IA has m + 1 entries
// rising from 1, JA and A cover the last position and every column lies in
// 1..ncol.
bool gyldig_matrise(const Radmatrise& a, std::int32_t ncol);

// The extra fixed rows of a stage (start-up, ramping and mixed-integer
// segment rows) that sit between the water-balance rows and the cut rows.
// The stage solve calls these at a rebuild, at a right-hand-side update and
// for the cut data; the stage build supplies them.
class Tilleggsrader {
 public:
  virtual ~Tilleggsrader() = default;
  // Appends the rows after the water-balance rows, each with row-map entry
  // 0 (rowmap grows with them). Returns 0 or a non-zero status.
  virtual int legg_til(LPModell& lp, std::vector<int>& rowmap, bool mip) = 0;
  // Writes the right-hand sides of those rows (rhs[row - 1]).
  virtual void hoyresider(std::span<double> rhs) = 0;
  // Adds the ramping rows' part (from the row duals, dual[row - 1]) to the
  // volume gradient (M entries).
  virtual void volumgradient(std::span<const double> dual, std::span<double> gradient) = 0;
};

// Work arrays of the cut-row operations; they keep their capacity, so calls
// after the first allocate nothing.
struct Kuttradarbeid {
  std::vector<double> brudd;            // violation list values
  std::vector<double> alle;             // violation of every cut of the block
  std::vector<double> rad;              // dense row over the columns (zero between rows)
  std::vector<std::uint8_t> merket;     // columns the row being made touches
  std::vector<std::int32_t> berort;     // those columns
  std::vector<std::int32_t> enhetkol;   // unit-state columns of the cut rows
  std::vector<int> kol;                 // collected columns of a row
  std::vector<double> verdi;            // collected values of a row
  // The volume and unit sums of every cut from the last search, kept for
  // the next search over the same coefficient block at the same volumes
  // and unit states (a cut row that leaves the end-of-week volumes as they
  // were). Only valid while the block is unchanged: the stage solve clears
  // `summer_gyldig` at every call.
  std::vector<double> volumsum;         // sum_r coef(r,c) vol(r) of cut c at c - 1
  std::vector<double> enhetsum;         // sum_u coef(R+H+u,c) unit(u)
  std::int32_t sum_antall = 0;          // cuts 1..sum_antall have sums
  std::vector<double> sum_tilstand;     // the R volumes, then the U unit states, of the sums
  const double* sum_koef = nullptr;     // the coefficient block of the sums
  std::int32_t sum_L = -1, sum_R = -1, sum_H = -1, sum_U = -1;
  bool summer_gyldig = false;
};

// The cuts to add, most violated first: the violation of cut c (not already
// a row, that is no masked row-map entry -c among the first nrow) is
//   v = const(c) - alpha - sum_r coef(r,c) vol(r) - sum_u coef(R+H+u,c) unit(u)
// (the unit sum only when U >= 1). A cut enters the list of at most
// min(C, liste.size()) places when v exceeds 1e-7 (and, once the list is
// full, its smallest value); equal values keep the lower cut number first.
// Returns the number in the list, or 0 when the largest violation is 1e-6 or
// less. Cut numbers above what `koef`/`konst` hold are never examined.
// Each sum runs over its terms in order (r = 1..R, u = 1..U) from 0.0, so
// the violations, and with them the choice, are the same numbers however
// the search is organised.
// A search at the same volumes and unit states as the last one over the
// same block (arbeid.summer_gyldig set) reuses that search's sums, which
// are the same numbers; the caller clears summer_gyldig whenever the block
// may have changed.
std::int32_t FinnBrutteKutt(std::int32_t R, std::int32_t H, std::int32_t U, std::int32_t L,
                            std::span<std::int32_t> liste, double alpha, std::span<const double> koef,
                            std::span<const double> konst, std::int32_t antkut, std::int32_t C,
                            std::span<const double> vol, std::span<const double> enhet,
                            std::span<const int> radkart, std::int32_t nrow, Kuttradarbeid& arbeid);

// What LeggTilKuttrader needs of the stage.
struct Kuttradstage {
  std::int32_t M = 0, R = 0, S = 1, P = 0, H = 0;
  std::int32_t ncol = 0;      // LP columns
  std::int32_t nstart = 0;    // start-up rows of the stage (0: no unit terms)
  Radmatrise voldef;          // volume-definition matrix (S M rows)
  std::span<const double> voldef_slutt;  // its end-of-week values (rows of steps 1..S-1 zero)
  const Kolonneinfo* info = nullptr;      // kinds and periods of the columns
};

// Appends one >= row per listed cut c (n entries of liste, in list order):
// alpha_d + (end-of-week volume-definition rows)^T coef(1..R, c) on the
// volumes of step S, plus coef(R+H+k, c) on the k-th column of kind 19 in
// period P when the stage has start-up rows; right-hand side const(c);
// row-map entry -c. Columns 1 and 2 get 0 except d (1 or 2), which gets 1.
void LeggTilKuttrader(const Kuttradstage& st, std::int32_t L, std::vector<int>& radkart,
                      std::span<const std::int32_t> liste, std::int32_t n, std::span<const double> koef,
                      std::span<const double> konst, LPModell& lp, std::int32_t d, Kuttradarbeid& arbeid);

// Data of the fixed rows' right-hand sides.
struct Hoyresidedata {
  std::int32_t M = 0, S = 1, P = 0;
  std::span<const float> lastperiode;   // load-period right-hand sides (P)
  std::span<const double> tilsig;       // inflow of node k in step s at (s-1) M + k - 1
  std::span<const double> startvolum;   // start volume of each node (M)
  Radmatrise lastmatrise;               // load-period matrix (P rows)
  Radmatrise vannbalanse;               // water-balance matrix (S M rows)
  std::span<const double> referanse;    // reference amount of each column
  Tilleggsrader* tillegg = nullptr;     // start-up and ramping rows, or none
  std::int32_t faste = 0;               // every row before the cut rows (at least P + S M)
};

// Right-hand sides of every fixed row (rhs[row - 1], at least P + S M
// entries): all `faste` of them 0 first, the extra rows' too, so that the
// terms the extra rows add do not pile up over solves; then load-period row
// p = its value plus the matrix row times the reference amounts;
// water-balance row (s, k) = -inflow(k, s), less the start volume in step
// 1, plus its matrix row times the reference amounts; the extra rows
// through `tillegg`.
void SettHoyresider(const Hoyresidedata& d, std::span<double> rhs);

// Appends the S M water-balance rows (type =, right-hand side 0) from the
// matrix and numbers them 1, 2, ... in the row map.
void LeggTilTilstandsrader(LPModell& lp, const Radmatrise& vannbalanse, std::vector<int>& radkart);

// Appends the rows of `mat` (type =, right-hand side 0), each with row-map
// entry `kart`.
void legg_til_likhetsrader(LPModell& lp, const Radmatrise& mat, std::vector<int>& radkart, int kart);

// End-of-step volumes: volumes = voldef x (S M entries), the last M of them
// into slutt. Spans shorter than S M / M are a caller error.
void BeregnTilstandsverdier(const Radmatrise& voldef, std::span<const double> x, std::int32_t M,
                            std::span<double> volumes, std::span<double> slutt);

// Statistics of the unlimited draw-down columns (kind 5) with a value above
// 0.001, with one future-cost column only: stat[0] count, stat[1] sum,
// stat[2] largest value, stat[3] largest `iterasjon`.
void KolonneStatistikk(const Kolonneinfo& info, std::span<const double> x, std::int32_t ncol, bool to_kolonner,
                       double iterasjon, std::span<double, 4> stat);

// Inputs of the cut gradient.
struct Kuttgradientdata {
  std::int32_t M = 0, R = 0, S = 1, P = 0, H = 0, U = 0, L = 0;
  std::int32_t I = 0;                     // inflow series of the inflow model
  std::int32_t nstart = 0;                // start-up rows
  bool to_kolonner = false;               // two future-cost columns
  std::span<const double> koef;           // coefficient columns of the block
  std::span<const double> stegfaktor;     // share of the week of each step (S; 1.0 for one step)
  std::span<const double> tilsigsmatrise; // I x H inflow matrix, column-major
  std::span<const float> enhetsverdi;     // start-up value of each unit for period P (U)
  Tilleggsrader* tillegg = nullptr;
  std::span<const double> koef2;          // coefficient columns of type-2 cuts (empty: koef)
};

// Outputs of the cut gradient.
struct Kuttgradient {
  std::span<double> lastdual;    // duals of the load-period rows (P)
  std::span<double> volum;       // gradient by start volume (M)
  std::span<double> tilsig;      // gradient by inflow term (H)
  std::span<double> enhet;       // gradient by unit state (U)
  double enhetsum = 0.0;         // sum of unit dual x unit value
  std::vector<double> g;         // work: weighted water-balance duals (I)
  std::vector<double> h;         // work: inflow part of the binding cuts (H)
};

// The cut data of a solved stage from the row duals (lp.row_dual): see the
// routine for the steps. iStartKutt becomes the binding cut (non-zero dual)
// of the highest row, 0 when none binds. With two future-cost columns a cut
// row whose type mark (kuttype[row - 1]) is neither 1 nor 2 writes
// " feil i kuttyp " and the mark. Never fails.
void BeregnKuttgradient(const Kuttgradientdata& d, const LPModell& lp, std::span<const int> radkart,
                        std::span<const std::int32_t> kuttype, std::int32_t& iStartKutt, Kuttgradient& ut);

}  // namespace vardolin
