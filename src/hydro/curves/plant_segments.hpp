// Pumps and plants as a linear program sees them: the head-dependent energy
// factor of the pumps (computed every week by the stage input), a required
// discharge and the plant capacity spread over discharge segments
// (`FLOWCON`), the segments of a production/discharge curve (`PLANT`), the
// column builders that append plant and flow columns in compressed column
// form, and the choice of index lists by step (`VelgIndekslister`).
//
// Only the energy factor has a caller in a run; the other routines are kept
// so that the plant module is complete. All arithmetic is in 4-byte reals
// (right-hand sides in 8-byte reals), lists are 1-based in the comments and
// held in spans (element i at i - 1).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "restrictions/curves/model_curves.hpp"
#include "restrictions/curves/pq_curves.hpp"
#include "util/arrays/parray.hpp"
#include "watervalues/factors/factor_lists.hpp"

namespace vardolin {

// Message codes of the segment routines.
inline constexpr std::int32_t kMeldingPlantFeil = 4000;     // a PQ segment without width
inline constexpr std::int32_t kMeldingFlowconFeil = 4100;   // required flow above the maximum
inline constexpr std::int32_t kMeldingKapasitet = 4110;     // flow beyond the plant capacity

// Energy factor of pumps `forste`..`siste` (1-based) into `resultat`:
// for pump i with triple (m, u, d) = tripler(1..3, i) (pump module, module of
// the upper and of the lower reservoir) and coefficient set (x, y, z) =
// koeffisienter(1..3, koeffsett(i)), the levels L_u and L_d are read at the
// modules' volumes on their volume-to-level curves (INTERP_CURVE, volume as
// abscissa), H = L_u - L_d, D = (H * y + x) * s, and the factor is
// r * z / D, exactly 0 when D is 0. A pump whose triple or set lies outside
// the tables (or a result list too short) is left out and gets 0 where a
// result entry exists. Reports nothing. The model's interface also passes an
// integer and a record that are not read; they are left out here.
void BeregnEnergiekvivalent(std::int32_t forste, std::int32_t siste, float r, float s,
                            const PArray<std::int32_t, 2>& tripler, std::span<const std::int32_t> koeffsett,
                            const PArray<float, 2>& koeffisienter, std::span<const Magasinkurve> kurver,
                            std::span<const float> volum, std::span<float> resultat);

// Required discharge and plant capacity of module a in period b over the n
// discharge segments `bredde`:
// 1. takes F3(a) off the right-hand side at (b - 1) * radsteg + radforskyvning;
// 2. the required flow R = max(max(0, F3(a) - F2(a)), F1(a)) fills the
//    segments in order as minimum flows (`minflyt`, 0 where none is needed);
//    R more than 1e-5 above the maximum discharge Q = maks_vannforing(a) is
//    an error (line on standard output, message 4100); a rest of R beyond
//    the last segment widens it when up to 0.1, else is an error (message
//    4110 "QP");
// 3. the segments are fitted to Q: the first segment reaching the remaining
//    capacity is cut to it; the count out is that segment, or n when
//    `behold`(a) is set (the segments after it then get width 0); capacity
//    left after all segments widens the last one when below 0.1, else is an
//    error (message 4110 "QMAXINT"), count out n.
// On an error `status` becomes 1, `antall_ut` n, and the lists hold what was
// written before the stop; otherwise `status` is not changed. Module and row
// positions outside the lists are an error with status 1 as well. The
// argument of the model's interface that is not read is left out.
void FLOWCON(std::int32_t a, std::int32_t b, std::int32_t radforskyvning, std::span<const float> maks_vannforing,
             std::span<const float> F1, std::span<const float> F2, std::span<const float> F3,
             std::span<float> bredde, std::span<float> minflyt, std::span<double> hoyreside,
             std::int32_t radsteg, std::int32_t n, std::int32_t& antall_ut, std::span<const std::int32_t> behold,
             std::int32_t& status);

// Segments of the curve: for point i = 1..nPkt (point 0 at the origin) the
// width (M3s(i) - M3s(i-1)) * q into bredde(i) and the slope
// (MW(i) - MW(i-1)) * r / width into helning(i); afterwards, when p > 0,
// bredde(1) grows by p (also for a curve without points). A width of 0 or
// less stops the routine at that segment: a line on standard output,
// message 4000 naming the segment, and status 1. Lists shorter than the
// curve are an error with status 1 as well. `status` is not changed on
// success. The argument of the model's interface that is not read is left
// out.
void PLANT(const PQKurve& kurve, float p, std::span<float> helning, std::span<float> bredde, float q, float r,
           std::int32_t& status);

// Columns of a linear program in compressed column form (Norwegian: column
// list). Per column: the position (1-based) of its first entry, a row code,
// a lower bound and a type code; per entry a coefficient and a second value.
struct Kolonneliste {
  std::vector<std::int32_t> Start;  // per column: position of its first entry
  std::vector<std::int32_t> Kode;   // per column: row code or name
  std::vector<float> Nedre;         // per column: lower bound
  std::vector<std::int32_t> Type;   // per column: type code
  std::vector<float> Koeff;         // per entry: coefficient
  std::vector<float> Verdi;         // per entry: second value

  std::int32_t kolonner() const { return static_cast<std::int32_t>(Start.size()); }
  std::int32_t elementer() const { return static_cast<std::int32_t>(Koeff.size()); }
  // Entries of column j (1-based).
  std::int32_t elementer_i(std::int32_t j) const;
};

// A flow column of type 3 for a flow g > 0 (nothing for g <= 0): the entry
// (koeff, g) and a filler entry (the currency value, 0.1). With a factor
// step given, the first entry's second value is LenketFaktor(g, trinn) *
// faktor and the filler's is g.
void LagFlytsegmentkolonne(Kolonneliste& liste, std::int32_t kode, float g, float koeff, const Faktortrinn* trinn,
                           float faktor);

// A column of type 2 between a minimum g and a maximum l: a positive g not
// below a positive l is lowered to max(l - 0.1, 0.99 * l); a missing maximum
// (l <= 0) becomes g + 0.1 when g > 0, else 0 when `tom_kolonne` is set,
// else no column is added. Entries: (-k1, g) when g > 0, then (k2, l - g) or
// (k2, l); a lone entry gets a filler entry.
void LagMinMaksKolonne(Kolonneliste& liste, std::int32_t kode, float g, float l, float k1, float k2,
                       bool tom_kolonne);

// A station column of type 1 over the limits g1 <= g2 <= g3: with antall >= 1
// the entry (-k1, g1) and lower bound 0, else lower bound g1; then the entry
// (k2, g2 - g1) (or (k2, g2) without the first entry); when `art` < 2 and
// g2 < g3 the entry (k3, g3 - g2); filler entries up to 2 entries when `art`
// is 1, else 1, one more when antall >= 2.
void LagStasjonskolonne(Kolonneliste& liste, std::int32_t kode, std::int32_t antall, std::int32_t art, float g1,
                        float g2, float g3, float k1, float k2, float k3);

// Two columns per listed module m (codes 100 and 101): widths ovre(m) -
// nedre(m) and nedre(m) (each 0.1 when 0.1 or less), coefficients
// -verdi(m) * f1 * f2 and +verdi(m) * f1 * f2. Modules outside the lists are
// skipped.
void LagToSegmentkolonner(Kolonneliste& liste, std::span<const std::int32_t> moduler, std::span<const float> ovre,
                          std::span<const float> nedre, std::span<const float> verdi, float f1, float f2);

// One column of type 5 per plant i whose logical `aktiv`(i) is set, coded by
// its upper module and holding the entry (cost, lower module): cost =
// faktor * verdi2(i), times 1000 when `terskel` exceeds verdi1(i); lower
// bound max(terskel, verdi1(i)).
void LagKoblingsrader(Kolonneliste& liste, std::span<const std::int32_t> aktiv, std::span<const std::int32_t> ovre,
                      std::span<const std::int32_t> nedre, std::span<const float> verdi1,
                      std::span<const float> verdi2, float faktor, float terskel);

// One column of type 4 over segments 1..k: per segment with minimum above
// 0.001 the entry (-(v*C*E + D), minimum) and, when the maximum exceeds the
// minimum by more than 0.001, (-(v*C*E), maximum - minimum); otherwise
// (-(v*C*E), maximum); filler entries up to k + 1 entries.
void LagSegmentkolonne(Kolonneliste& liste, std::int32_t kode, std::int32_t k, std::span<const float> minimum,
                       std::span<const float> maksimum, std::span<const float> verdi, float C, float E, float D);

// Per item j = 1..items and every element e with gruppe(e) == j, two columns
// of type 8 with the entry (verdi(e) * faktor, 0.001); the row code of every
// item becomes -200.
void LagParvisKolonner(Kolonneliste& liste, std::span<std::int32_t> radkoder, std::span<const std::int32_t> gruppe,
                       std::span<const float> verdi, float faktor);

// Stored index tables of `VelgIndekslister` (Norwegian: index tables):
// a mode and, per column 1..2, two lists and one number. Nothing in the
// system fills them.
struct Indekstabeller {
  std::int32_t Modus = 0;
  std::array<std::vector<std::int32_t>, 2> Liste1;
  std::array<std::vector<std::int32_t>, 2> Liste2;
  std::array<std::int32_t, 2> Tall{};
};

// Copies n entries of two lists and one number into the outputs: in mode 1
// at step 1 from column 1 of the stored tables, in mode 2 at step
// `siste_steg` from column 2; in modes 1 and 2 at any other step from the
// given lists and number; in other modes nothing. Entries beyond a list
// are left as they are.
void VelgIndekslister(const Indekstabeller& tabeller, std::int32_t steg, std::int32_t siste_steg, std::int32_t n,
                      std::span<const std::int32_t> gitt1, std::span<const std::int32_t> gitt2, std::int32_t gitt_tall,
                      std::span<std::int32_t> ut1, std::span<std::int32_t> ut2, std::int32_t& ut_tall);

}  // namespace vardolin
