// The backward sweep, the backward stage and its problem solves.
#include "sddp/backward/backward_stage.hpp"

#include <mpi.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "sddp/forward/forward_pass.hpp"
#include "stage/pass/pass_data.hpp"
#include "util/format/format.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_wait.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/screen/console_sink.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// Negative counts become 0 before the cast, so a missing extent gives an empty length rather than
// a huge unsigned one.
std::size_t sz(std::int64_t n) { return static_cast<std::size_t>(std::max<std::int64_t>(n, 0)); }

// Grows but does not shrink, so v.size() may exceed what the present stage needs. Users of these
// work vectors must therefore build spans with an explicit length, as LosBaklengsScenario does
// with sz(d) and sz(c).
template <class T>
void size_at_least(std::vector<T>& v, std::int64_t n) {
  if (v.size() < sz(n)) v.resize(sz(n));
}

template <class T, int R>
void zero(PArray<T, R>& a) {
  std::fill(a.begin(), a.end(), T{});
}

// Offset of element (1, i, k, w) of Kuttkoeff and of (i, k, w) of Kuttkonst.
std::int64_t koeff_at(const KuttLager& s, std::int32_t i, std::int32_t k, std::int32_t w) {
  // The first index runs fastest: coefficient, cut, price level, week. With L = 5, C = 10 and U =
  // 2, cut 3 at level 2 in week 1 starts at ((0 * 2 + 1) * 10 + 2) * 5 = 60, counted from 0.
  const std::int64_t L = s.Kuttkoeff.extent(1), C = s.Kuttkoeff.extent(2), U = s.Kuttkoeff.extent(3);
  return (((static_cast<std::int64_t>(w) - 1) * U + (k - 1)) * C + (i - 1)) * L;
}
std::int64_t konst_at(const KuttLager& s, std::int32_t i, std::int32_t k, std::int32_t w) {
  // The same order without the coefficient dimension: with C = 10 and U = 2, cut 3 at level 2 in
  // week 1 lies at (0 * 2 + 1) * 10 + 2 = 12.
  const std::int64_t C = s.Kuttkonst.extent(1), U = s.Kuttkonst.extent(2);
  return ((static_cast<std::int64_t>(w) - 1) * U + (k - 1)) * C + (i - 1);
}

// Must hold before the store is indexed at week w. The week here is the stage number counted from
// the store's first week, not the calendar week in t.Uke.
bool store_has_week(const KuttLager& s, std::int32_t w) {
  return s.Kuttkoeff.has_storage() && s.Kuttkonst.has_storage() && s.Kuttaktivitet.has_storage() &&
         s.AntKutt.has_storage() && w >= 1 && w <= s.Kuttkoeff.extent(4) && w <= s.AntKutt.extent(1);
}

// Without a communicator the run counts as one process with number 0, so the divisions of work
// below need no special case.
std::int32_t nproc_of(const Baklengsdata& b) { return b.komm ? std::max(b.komm->antall_prosesser(), 1) : 1; }
std::int32_t rank_of(const Baklengsdata& b) { return b.komm ? b.komm->prosessnummer() : 0; }

// Trial inflow scenarios of stage s: min(StegTilstander(s - 1), the sweep's
// trial-state limit).
std::int32_t stage_trial_states(const SDDPTilstand& t, std::int32_t s) {
  // The table StegTilstander overrides this default where it covers stage s - 1. With 50
  // scenarios, a limit of 20 and no table, stage 5 gets 20 trial states and stage 1 gets one.
  std::int32_t n = s - 1 <= 0 ? 1 : t.AntScenarier;
  if (t.StegTilstander.has_storage() && s - 1 >= t.StegTilstander.lower(1) && s - 1 <= t.StegTilstander.upper(1)) {
    n = t.StegTilstander(s - 1);
  }
  return std::max(std::min(n, t.AntProvetilstander), 0);
}

// The last stage of the cut period counted from the first week of the store.
std::int32_t last_cut_stage(const SDDPTilstand& t) {
  std::int32_t W = t.Lager.AntKuttuker > 0 ? t.Lager.AntKuttuker : t.AntUker;
  const KjorekontrollRecord* kk = t.modell ? t.modell->Kjorekontroll : nullptr;
  const Ukeperiode* cut = SDDPPekere.Kuttperiode ? SDDPPekere.Kuttperiode : (kk ? kk->Kuttperiode.get() : nullptr);
  // Turns the period's last week into a stage number. With first week 3 and last week 10 the limit
  // is 10 - 3 + 1 = 8, and stage 8 is week 3 + 8 - 1 = 10 again. A period that ends before the
  // store begins is ignored.
  if (cut && cut->siste >= t.Lager.Forsteuke && t.Lager.Forsteuke > 0) W = std::min(W, cut->siste - t.Lager.Forsteuke + 1);
  return W;
}

// Decides two things that must agree: whether the sweep makes end-value cuts at the last stage,
// and whether that stage's cut constants are adjusted for inflow.
bool uses_stored_cuts(const SDDPTilstand& t) {
  return t.modell && t.modell->Kjorekontroll && t.modell->Kjorekontroll->Startkuttmodus == 1;
}

// A failed backward solve: the message on the screen, the run status 1 and
// error 700 in the process's error list.
void record_failure(SDDPTilstand& t, std::int32_t status, std::int32_t scenario, std::int32_t nivaa, std::int32_t stoy) {
  // Records the failure without unwinding anything, so a caller must itself return after it. Zeros
  // for scenario, level and noise mean that the failure belongs to the stage as a whole.
  const std::vector<std::string> lines = baklengs_feilmelding(status, t.Iter, t.Uke, scenario, nivaa, stoy);
  console_write_line("");
  std::string text;
  for (const std::string& l : lines) {
    console_write_line(l);
    text += l;
  }
  console_write_line("");
  t.LPStatus = status;
  if (t.modell && t.modell->Feilstatus) *t.modell->Feilstatus = 1;
  trace_add_error(kFeilBaklengs, text);
}

}  // namespace

// --- communicators -----------------------------------------------------------

void EnProsessKommunikator::samle(std::span<const double> egne, std::span<double> alle, std::span<const int> antall,
                                  std::span<const int> forskyvning) {
  if (antall.empty() || forskyvning.empty()) return;
  // The length is the least of the values offered, the count given for process 0 and the room left
  // after the offset. With 10 places and offset 4, at most 6 values are copied.
  const std::size_t n = std::min({egne.size(), sz(antall[0]), alle.size() - std::min(alle.size(), sz(forskyvning[0]))});
  std::copy_n(egne.begin(), n, alle.begin() + static_cast<std::ptrdiff_t>(sz(forskyvning[0])));
}

void EnProsessKommunikator::samle(std::span<const std::int32_t> egne, std::span<std::int32_t> alle) {
  std::copy_n(egne.begin(), std::min(egne.size(), alle.size()), alle.begin());
}

void EnProsessKommunikator::summer_til_null(std::span<const float> egne, std::span<float> sum) {
  std::copy_n(egne.begin(), std::min(egne.size(), sum.size()), sum.begin());
}

std::int32_t MPIKommunikator::prosessnummer() const {
  int r = 0;
  (void)mpi_world_rank(r);
  return r;
}

std::int32_t MPIKommunikator::antall_prosesser() const {
  int n = 1;
  (void)mpi_world_size(n);
  return std::max(n, 1);
}

void MPIKommunikator::barriere() { (void)mpi_barrier(); }

void MPIKommunikator::samle(std::span<const double> egne, std::span<double> alle, std::span<const int> antall,
                            std::span<const int> forskyvning) {
  // With MPI not active the one-process copy takes over, so the same communicator object works in
  // a run without MPI.
  if (!mpi_active()) {
    EnProsessKommunikator en;
    en.samle(egne, alle, antall, forskyvning);
    return;
  }
  const int own = static_cast<int>(prosessnummer());
  // A process with no entry in antall sends nothing, yet it still has to enter the collective
  // call.
  const int count = own < static_cast<int>(antall.size()) ? antall[sz(own)] : 0;
  (void)mpi_allgatherv_waiting(egne.data(), count, MPI_DOUBLE, alle.data(), antall.data(), forskyvning.data(),
                               MPI_DOUBLE, MPI_COMM_WORLD);
}

// Process r's values land at r * egne.size(), so the processes must pass equal lengths, and alle
// needs room for that length times the number of processes.
void MPIKommunikator::samle(std::span<const std::int32_t> egne, std::span<std::int32_t> alle) {
  if (!mpi_active()) {
    EnProsessKommunikator en;
    en.samle(egne, alle);
    return;
  }
  (void)mpi_allgather_waiting(egne.data(), static_cast<int>(egne.size()), MPI_INT32_T, alle.data(),
                              static_cast<int>(egne.size()), MPI_INT32_T, MPI_COMM_WORLD);
}

// The reduction has its root at process 0, so in an MPI run the sum is delivered there and sum on
// the other processes is not filled by this call.
void MPIKommunikator::summer_til_null(std::span<const float> egne, std::span<float> sum) {
  if (!mpi_active()) {
    EnProsessKommunikator en;
    en.summer_til_null(egne, sum);
    return;
  }
  (void)mpi_reduce_waiting(egne.data(), sum.data(), static_cast<int>(std::min(egne.size(), sum.size())), MPI_FLOAT,
                           MPI_SUM, 0, MPI_COMM_WORLD);
}

namespace {

// Size of one process's part of one level: coefficients and constants as doubles, then one use
// counter per cut. With 3 problems, L = 5 and C = 10 that is 3 * 6 * 8 + 10 * 4 = 184 bytes.
std::size_t nivaa_bytes(std::size_t problems, std::size_t L, std::size_t C) {
  return problems * (L + 1) * sizeof(double) + C * sizeof(std::int32_t);
}

}  // namespace

// Packs this process's results for one price level behind those already kept. The checks come
// before any member changes, so false leaves the kept levels as they were and the caller gathers
// this level at once instead.
bool MPIKommunikator::legg_til_nivaa(const Nivaasamling& s) {
  if (!mpi_active()) return false;
  const std::size_t P = s.antall.size();
  const std::size_t L = sz(s.L), C = s.egne_bruk.size();
  const int own = static_cast<int>(prosessnummer());
  // The counts and the split are the same on every process, so every
  // process takes the same way here.
  if (P == 0 || sz(own) >= P || s.forskyvning.size() < P || s.bruk.size() < C * P) return false;
  // The count tables are indexed by level * P + process, so the number of processes may not change
  // while levels are kept.
  if (beholdt_ > 0 && static_cast<std::size_t>(prosesser_) != P) return false;
  // The largest part stands in for each process's part in the limit below. The limit covers the
  // joint buffer, because the offsets in start_ are ints too: 184 bytes, a second level and 4
  // processes give 2 * 184 * 4 = 1472 bytes.
  std::size_t largest = 0;
  for (std::size_t r = 0; r < P; ++r) {
    const std::size_t n = sz(s.antall[r]), first = sz(s.forskyvning[r]);
    if ((first + n) * L > s.koeff.size() || first + n > s.konst.size()) return false;
    largest = std::max(largest, nivaa_bytes(n, L, C));
  }
  // Every process's message (its kept levels) must stay within an int.
  if ((sz(beholdt_) + 1) * largest * P > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  const std::size_t mine = sz(s.antall[sz(own)]);
  if (s.egne_koeff.size() < mine * L || s.egne_konst.size() < mine) return false;
  const std::size_t b = nivaa_bytes(mine, L, C);
  // The pointer is taken after the resize, since growing the vector can move its storage.
  if (egen_.size() < egen_lengde_ + b) egen_.resize(egen_lengde_ + b);
  unsigned char* e = egen_.data() + egen_lengde_;
  // The results are copied now because SettPrisnivaa clears the local coefficients and cut use
  // before the next level. The order of coefficients, constants and use must match pakk_ut_nivaa.
  std::memcpy(e, s.egne_koeff.data(), mine * L * sizeof(double));
  e += mine * L * sizeof(double);
  std::memcpy(e, s.egne_konst.data(), mine * sizeof(double));
  e += mine * sizeof(double);
  std::memcpy(e, s.egne_bruk.data(), C * sizeof(std::int32_t));
  egen_lengde_ += b;
  if (nivaaer_.size() < sz(beholdt_) + 1) nivaaer_.resize(sz(beholdt_) + 1);
  if (antall_.size() < (sz(beholdt_) + 1) * P) {
    antall_.resize((sz(beholdt_) + 1) * P);
    forskyvning_.resize((sz(beholdt_) + 1) * P);
  }
  // Counts and offsets are copied, because the caller's spans point to work arrays that are filled
  // again for the next level.
  for (std::size_t r = 0; r < P; ++r) {
    antall_[sz(beholdt_) * P + r] = s.antall[r];
    forskyvning_[sz(beholdt_) * P + r] = s.forskyvning[r];
  }
  // This stores spans, not the data behind them. The target arrays must stay allocated and in
  // place until pakk_ut_nivaa has written this level.
  nivaaer_[sz(beholdt_)] = s;
  prosesser_ = static_cast<std::int32_t>(P);
  ++beholdt_;
  return true;
}

// A collective exchange: the processes must arrive with the same levels kept. One message per
// process carries its kept levels one after another, which replaces three gathers per level.
void MPIKommunikator::samle_nivaaer() {
  if (beholdt_ == 0) return;
  const std::size_t P = sz(prosesser_);
  bytes_.resize(P);
  start_.resize(P);
  // The read positions start at the beginning of each process's block and are moved on by
  // pakk_ut_nivaa.
  lest_.assign(P, 0);
  std::size_t total = 0;
  for (std::size_t r = 0; r < P; ++r) {
    std::size_t b = 0;
    for (std::int32_t i = 0; i < beholdt_; ++i) {
      const Nivaasamling& s = nivaaer_[sz(i)];
      b += nivaa_bytes(sz(antall_[sz(i) * P + r]), sz(s.L), s.egne_bruk.size());
    }
    // With one kept level, L = 5, C = 10 and 3 and 2 problems on two processes, the lengths are
    // 184 and 136, the starts 0 and 184, and the total 320.
    bytes_[r] = static_cast<int>(b);
    start_[r] = static_cast<int>(total);
    total += b;
  }
  if (alle_.size() < total) alle_.resize(total);
  const int own = static_cast<int>(prosessnummer());
  (void)mpi_allgatherv_waiting(egen_.data(), bytes_[sz(own)], MPI_BYTE, alle_.data(), bytes_.data(), start_.data(),
                               MPI_BYTE, MPI_COMM_WORLD);
}

// Call once for each level, in the order 0, 1, 2 and so on, after samle_nivaaer. The read position
// comes from lest_ and not from i, so a skipped or repeated level would shift the later ones.
void MPIKommunikator::pakk_ut_nivaa(std::int32_t i) {
  if (i < 0 || i >= beholdt_) return;
  const std::size_t P = sz(prosesser_);
  const Nivaasamling& s = nivaaer_[sz(i)];
  const std::size_t L = sz(s.L), C = s.egne_bruk.size();
  for (std::size_t r = 0; r < P; ++r) {
    const std::size_t n = sz(antall_[sz(i) * P + r]), first = sz(forskyvning_[sz(i) * P + r]);
    const unsigned char* a = alle_.data() + start_[r] + lest_[r];
    std::memcpy(s.koeff.data() + first * L, a, n * L * sizeof(double));
    a += n * L * sizeof(double);
    std::memcpy(s.konst.data() + first, a, n * sizeof(double));
    a += n * sizeof(double);
    // Levels of a stage share this target, so the cut use must be added to the scores before the
    // next level is unpacked over it.
    std::memcpy(s.bruk.data() + r * C, a, C * sizeof(std::int32_t));
    lest_[r] += nivaa_bytes(n, L, C);
  }
  // The last kept level put in place: the next stage keeps its own.
  if (i == beholdt_ - 1) {
    beholdt_ = 0;
    egen_lengde_ = 0;
  }
}

// --- messages ----------------------------------------------------------------

std::vector<std::string> baklengs_feilmelding(std::int32_t status, std::int32_t iter, std::int32_t uke,
                                              std::int32_t scenario, std::int32_t nivaa, std::int32_t stoy) {
  return {
      " En feil er oppst}tt under baklengs beregning:",
      " Statusvariabel  ISTATE =" + format_i(status, 6),
      " Iterasjonstelle ITERA  =" + format_i(iter, 6),
      " Uke" + std::string(13, ' ') + "JUKE   =" + format_i(uke, 6),
      " Tilsigsscenario ITRAJ  =" + format_i(scenario, 6),
      " Prisniv}" + std::string(8, ' ') + "IPSLUTT=" + format_i(nivaa, 6),
      " St|yniv} tilsig ISTOY  =" + format_i(stoy, 6),
  };
}

// --- set-up ------------------------------------------------------------------

void baklengs_klargjor(const SDDPTilstand& t, Baklengsdata& b) {
  const std::int64_t V = std::max(t.AntTilstandsvar, 0);
  const std::int64_t C = std::max(t.Lager.Kuttkapasitet, t.Kuttkapasitet);
  const std::int64_t d = std::max(t.Lager.AntTilsigsledd, 0);
  const std::int64_t K = std::max(t.AntPrisnivaa, 1);
  const std::int64_t P = nproc_of(b);
  const std::int64_t nivaaer = std::max(b.Sluttverdi.nivaaer, 1);
  size_at_least(b.hoyreside, C);
  size_at_least(b.tilstand, d);
  size_at_least(b.historie, d);
  size_at_least(b.sluttvolum, V);
  size_at_least(b.magasindual, std::max(t.Lager.AntKuttmagasin, 0));
  size_at_least(b.tilsigsdual, d);
  size_at_least(b.enhetsdual, std::max(t.Lager.AntStartledd, 0));
  size_at_least(b.overgang, K * K);
  size_at_least(b.sluttverdi, nivaaer);
  size_at_least(b.gradient, V * nivaaer);
  // One entry more than there are processes, matching the length P + 1 of the span handed to
  // FordelScenarier.
  size_at_least(b.forste, P + 1);
  size_at_least(b.antall, P);
  size_at_least(b.mottak, P);
  size_at_least(b.forskyvning, P);
  size_at_least(b.vannverdi, std::max(t.AntModuler, 0));
  size_at_least(b.vannverdisum, std::max(t.AntModuler, 0));
}

// --- price level -------------------------------------------------------------

void SettPrisnivaa(SDDPTilstand& t, const Baklengsdata& b) {
  if (b.Prismodellnivaaer >= 1 && t.Stegseam) t.Stegseam->SettPrisnivaa(t.Prisnivaa);
  // Both arrays collect contributions over the level's problems and noise levels, so they must
  // start from zero. LokalKuttkonst is assigned rather than summed and needs no clearing.
  zero(t.LokalKuttbruk);
  zero(t.LokalKuttkoeff);
}

// --- one backward problem ----------------------------------------------------

void LosBaklengsScenario(SDDPTilstand& t, Baklengsdata& b, std::int32_t lokal) {
  Stegmodell* seam = t.Stegseam;
  if (!seam || !t.modell || !t.modell->magvol) return;
  const PArray<double, 4>& magvol = *t.modell->magvol;
  const std::int32_t s = t.Steg, k = t.Prisnivaa, p = t.Problem;
  const std::int32_t E = std::max(t.AntTilsigsutfall, 1);
  // The price scenario runs fastest. With E = 3, problem 5 gives e = 4 % 3 + 1 = 2 and j = 4 / 3 +
  // 1 = 2.
  const std::int32_t e = (p - 1) % E + 1, j = (p - 1) / E + 1;
  t.Prisscenario = e;
  t.Scenario = j;
  // The replacement scenario h affects the inflow calls alone; the trial volumes below are still
  // those of scenario j.
  std::int32_t h = j;
  if (t.Stoppet && b.Tilleggsscenario && b.Tilleggsscenario->has_storage() && j <= b.Tilleggsscenario->upper(1) &&
      s >= b.Tilleggsscenario->lower(2) && s <= b.Tilleggsscenario->upper(2)) {
    h = (*b.Tilleggsscenario)(j, s);
  }
  const KuttLager& lager = t.Lager;
  const std::int32_t c = lager.AntKuttmagasin, d = lager.AntTilsigsledd, ne = lager.AntStartledd;
  const std::int32_t L = lager.Kuttlengde;
  const std::int32_t V = t.AntTilstandsvar;
  const bool several = nproc_of(b) > 1;

  // Trial state: the volumes at the end of the previous stage.
  for (std::int32_t r = 1; r <= V; ++r) t.ProveVolum(r) = magvol(r, j, e, s - 1);
  // A view into this problem's column of LokalKuttkoeff: AkkumulerKuttkoeff adds into it directly,
  // so nothing has to be copied back after the loop.
  std::span<double> koef = t.LokalKuttkoeff.span().subspan(sz(lokal - 1) * sz(L), sz(L));

  // The stage's own cuts: week s at level k, or at the last stage without
  // stored cuts the end-value cuts of the mapped end level.
  const bool fold = s < b.Sistesteg || uses_stored_cuts(t);
  const std::int32_t kk = fold ? k : sluttnivaa(k, t.AntPrisnivaa, std::max(t.AntSluttprisnivaa, 1));
  const bool have_cuts = store_has_week(lager, s) && kk <= lager.Kuttkoeff.extent(3);
  const std::int32_t antkut = have_cuts ? std::min(lager.AntKutt(s), lager.Kuttkoeff.extent(2)) : 0;
  const double* ck = antkut > 0 ? lager.Kuttkoeff.data() + koeff_at(lager, 1, kk, s) : nullptr;
  const double* cb = antkut > 0 ? lager.Kuttkonst.data() + konst_at(lager, 1, kk, s) : nullptr;

  // objsum collects the weighted objectives, startsum the weighted start-unit terms with the sign
  // turned. Both enter the new cut's constant at the end.
  double objsum = 0.0, startsum = 0.0;
  const std::int32_t N = seam->AntStoynivaa();
  for (std::int32_t n = 1; n <= N; ++n) {
    double wn = 0.0;
    std::span<double> tilstand(b.tilstand.data(), sz(d));
    const int ts = seam->Tilsig(true, h, n, wn, tilstand);
    if (ts != 0) {
      record_failure(t, ts, j, k, n);
      return;
    }
    // The inflow terms folded into the constants, four cuts at a time (four
    // independent chains; each cut's terms in order q = 1..d).
    double* y = b.hoyreside.data();
    std::int32_t i = 0;
    if (fold) {
      const double* tq = tilstand.data();
      // With 10 cuts the blocks start at 0 and 4, and the loop after this one takes cuts 8 and 9.
      for (; i + 4 <= antkut; i += 4) {
        // Skips the c reservoir coefficients; the inflow coefficients follow directly after them
        // in a cut's column.
        const double* k0 = ck + sz(i) * sz(L) + sz(c);
        const double* k1 = k0 + L;
        const double* k2 = k1 + L;
        const double* k3 = k2 + L;
        double y0 = cb[i], y1 = cb[i + 1], y2 = cb[i + 2], y3 = cb[i + 3];
        for (std::int32_t q = 0; q < d; ++q) {
          // A constant of 100 with inflow coefficients 2 and 3 and inflow states 5 and 4 becomes
          // 100 - 10 - 12 = 78.
          y0 -= k0[q] * tq[q];
          y1 -= k1[q] * tq[q];
          y2 -= k2[q] * tq[q];
          y3 -= k3[q] * tq[q];
        }
        y[i] = y0;
        y[i + 1] = y1;
        y[i + 2] = y2;
        y[i + 3] = y3;
      }
      for (; i < antkut; ++i) {
        const double* col = ck + sz(i) * sz(L) + sz(c);
        double yi = cb[i];
        for (std::int32_t q = 0; q < d; ++q) yi -= col[q] * tq[q];
        y[i] = yi;
      }
    } else {
      for (; i < antkut; ++i) y[i] = cb[i];
    }
    Stegoppgave oppg;
    oppg.startvolum = t.ProveVolum.span();
    oppg.kutt1.antkut = antkut;
    oppg.kutt1.L = L;
    // With no cuts ck is null, so the spans are left at their defaults and are not built from it.
    if (antkut > 0) {
      oppg.kutt1.koef = std::span<const double>(ck, sz(antkut) * sz(L));
      oppg.kutt1.hoyreside = std::span<const double>(b.hoyreside.data(), sz(antkut));
    }
    oppg.kuttdata = true;
    oppg.scenario = j;
    oppg.prisscenario = e;
    // The stored start-cut value for the stage is passed to the first solve after the LP is built;
    // later solves get 0. The solver gets a pointer to it, and after that first solve the value is
    // written back for the next visit to this stage.
    b.iStartKutt = b.Nymodell && t.StartkuttPerSteg.has_storage() && s <= t.StartkuttPerSteg.extent(1)
                       ? t.StartkuttPerSteg(s)
                       : 0;
    oppg.iStartKutt = &b.iStartKutt;
    oppg.kuttbruk = t.LokalKuttbruk.span();
    Stegsvar svar;
    svar.sluttvolum = std::span<double>(b.sluttvolum.data(), sz(V));
    svar.magasindual = std::span<double>(b.magasindual.data(), sz(c));
    svar.tilsigsdual = std::span<double>(b.tilsigsdual.data(), sz(d));
    svar.enhetsdual = std::span<double>(b.enhetsdual.data(), sz(ne));
    const bool new_model = b.Nymodell;
    const double t0 = several ? mpi_wall_time() : 0.0;
    seam->Los(oppg, svar);
    if (several) {
      const double dt = mpi_wall_time() - t0;
      b.Tider.lpsol += dt;
      if (new_model) b.Tider.lpsol_nymodell += dt;
    }
    // Cleared after the first solve whatever its status, so the remaining problems, noise levels
    // and price levels count as solves of an existing model.
    b.Nymodell = false;
    if (b.Startkuttflagg) {
      if (t.StartkuttPerSteg.has_storage() && s <= t.StartkuttPerSteg.extent(1)) t.StartkuttPerSteg(s) = b.iStartKutt;
      b.Startkuttflagg = false;
    }
    if (svar.status != 0) {
      record_failure(t, svar.status, j, k, n);
      return;
    }
    // Stage 1 has no week before it in the store, so no cut is collected there.
    if (s >= 2) {
      AkkumulerKuttkoeff(c, d, ne, svar.magasindual, svar.tilsigsdual, svar.enhetsdual, koef, wn,
                         seam->Tilsigsmatrise());
    }
    objsum += wn * svar.objektiv;
    startsum -= wn * svar.enhetsledd;
    if (s == 1 && k == b.Startprisnivaa) {
      t.Kkost += wn * svar.objektiv;
      if (!t.Stoppet && t.Startvannverdi.has_storage()) {
        const std::span<const std::int32_t> rad = t.modell->Modulrad;
        // A single process holds the whole sum and divides by E here. With several processes the
        // division waits until BaklengsSteg has added their parts.
        const double div = several ? 1.0 : static_cast<double>(E);
        const std::int32_t M = std::min(t.AntModuler, t.Startvannverdi.extent(1));
        for (std::int32_t i = 1; i <= M; ++i) {
          // Maps a module to its reservoir row: an empty table means the same number, and a row
          // outside 1..c leaves the module's value untouched.
          const std::int32_t r = rad.empty() ? i : (sz(i) <= rad.size() ? rad[sz(i - 1)] : 0);
          if (r < 1 || r > c) continue;
          // The dual is subtracted: with weight 0.5, dual -12 and E = 2 on one process, the water
          // value rises by 3.
          t.Startvannverdi(i, 1, t.Startvannverdi.lower(3)) -= static_cast<float>(wn * svar.magasindual[sz(r - 1)] / div);
        }
      }
    }
  }
  if (s >= 2) {
    // The constant makes the cut meet the expected value at the trial point. With coefficient 4,
    // volume 10, objsum 60 and startsum -5 it is 40 + 60 - 5 = 95, and at volume 10 the cut gives
    // 95 - 40 = 55 again.
    double dot = 0.0;
    for (std::int32_t l = 1; l <= c; ++l) dot += koef[sz(l - 1)] * t.ProveVolum(l);
    if (d > 0) {
      std::span<double> hist(b.historie.data(), sz(d));
      // The inflow part of the trial point must come from scenario h, the one used in the solves,
      // or the cut would be placed at another point than the one solved for.
      seam->Tilsigshistorie(h, hist);
      for (std::int32_t q = 0; q < d; ++q) dot += koef[sz(c + q)] * hist[sz(q)];
    }
    t.LokalKuttkonst(lokal) = dot + objsum + startsum;
  }
}

// --- collection --------------------------------------------------------------

namespace {

// Price level k's results for the exchange at the end of the stage: false
// when the communicator gathers each level apart (SamleStegResultat).
bool BeholdNivaa(SDDPTilstand& t, Baklengsdata& b, std::int32_t k) {
  const std::int32_t P = nproc_of(b), own = rank_of(b);
  const std::int32_t L = t.Lager.Kuttlengde;
  const std::int64_t TE = t.StegKuttkoeff.extent(2);
  const std::int32_t first0 = b.forste[0];
  const std::int32_t mine = b.antall[sz(own)];
  Nivaasamling n;
  n.L = L;
  n.egne_koeff = t.LokalKuttkoeff.span().first(sz(mine) * sz(L));
  n.egne_konst = t.LokalKuttkonst.span().first(sz(mine));
  n.egne_bruk = std::span<const std::int32_t>(t.LokalKuttbruk.span());
  // Level k owns a block of TE columns, sized by the array's room and not by the problems in use.
  // With TE = 100 and L = 5, level 2 starts at offset 500.
  n.koeff = t.StegKuttkoeff.span().subspan(sz(k - 1) * sz(TE) * sz(L), sz(TE) * sz(L));
  n.konst = t.StegKuttkonst.span().subspan(sz(k - 1) * sz(TE), sz(TE));
  n.bruk = t.Kuttbruk.span();
  // Offsets are taken relative to the first process's start, which turns problem numbers into
  // places counted from 0.
  for (std::int32_t r = 0; r < P; ++r) b.forskyvning[sz(r)] = b.forste[sz(r)] - first0;
  n.antall = std::span<const std::int32_t>(b.antall.data(), sz(P));
  n.forskyvning = std::span<const std::int32_t>(b.forskyvning.data(), sz(P));
  return b.komm->legg_til_nivaa(n);
}

}  // namespace

// Gathers one level at once, the fallback when the communicator did not keep it. The calls are
// collective, so the processes must make them in the same order.
void SamleStegResultat(SDDPTilstand& t, Baklengsdata& b, std::int32_t k) {
  const std::int32_t P = nproc_of(b), own = rank_of(b);
  const std::int32_t L = t.Lager.Kuttlengde;
  const std::int64_t TE = t.StegKuttkoeff.extent(2);
  Baklengskommunikator& komm = *b.komm;
  const std::int32_t first0 = b.forste[0];
  const std::int32_t mine = b.antall[sz(own)];
  const double a = mpi_wall_time();
  // Three gathers after a barrier; the barrier's wait is timed apart.
  komm.barriere();
  const double m = mpi_wall_time();
  b.Tider.ventetid += m - a;
  for (std::int32_t r = 0; r < P; ++r) {
    // Counts and offsets are in doubles here. Starts 1 and 4, counts 3 and 2 and L = 5 give
    // lengths 15 and 10 at offsets 0 and 15; the constants below use 3 and 2 at 0 and 3.
    b.mottak[sz(r)] = b.antall[sz(r)] * L;
    b.forskyvning[sz(r)] = (b.forste[sz(r)] - first0) * L;
  }
  komm.samle(t.LokalKuttkoeff.span().first(sz(mine) * sz(L)),
             t.StegKuttkoeff.span().subspan(sz(k - 1) * sz(TE) * sz(L), sz(TE) * sz(L)),
             std::span<const int>(b.mottak.data(), sz(P)), std::span<const int>(b.forskyvning.data(), sz(P)));
  for (std::int32_t r = 0; r < P; ++r) {
    b.mottak[sz(r)] = b.antall[sz(r)];
    b.forskyvning[sz(r)] = b.forste[sz(r)] - first0;
  }
  komm.samle(t.LokalKuttkonst.span().first(sz(mine)), t.StegKuttkonst.span().subspan(sz(k - 1) * sz(TE), sz(TE)),
             std::span<const int>(b.mottak.data(), sz(P)), std::span<const int>(b.forskyvning.data(), sz(P)));
  komm.samle(std::span<const std::int32_t>(t.LokalKuttbruk.span()), t.Kuttbruk.span());
  b.Tider.kuttoverforing += mpi_wall_time() - m;
}

// --- one backward stage ------------------------------------------------------

void BaklengsSteg(SDDPTilstand& t, Baklengsdata& b) {
  Stegmodell* seam = t.Stegseam;
  const std::int32_t s = t.Steg;
  t.Uke = t.Lager.Forsteuke + s - 1;
  const std::int32_t w = t.Uke;
  if (!seam || !t.modell) {
    record_failure(t, -1, 0, 0, 0);
    return;
  }
  const std::int32_t E = std::max(t.AntTilsigsutfall, 1);
  const std::int32_t K = std::max(t.AntPrisnivaa, 1);
  const std::int32_t C = t.Lager.Kuttkapasitet;
  const std::int32_t L = t.Lager.Kuttlengde;
  const std::int32_t P = nproc_of(b), own = rank_of(b);
  b.AntStegtilstander = stage_trial_states(t, s);
  const std::int32_t problems = b.AntStegtilstander * E;
  // The pass set-up refuses more problems than the cut room; the work
  // arrays are still never indexed past their extents.
  if (problems > t.StegKuttkoeff.extent(2) || problems > t.LokalKuttkoeff.extent(2) ||
      t.StegKuttkoeff.extent(1) != L || t.LokalKuttkoeff.extent(1) != L || t.StegKuttkoeff.extent(3) < K) {
    record_failure(t, -2, 0, 0, 0);
    return;
  }
  // Any reallocation happens before the first price level, since the kept levels hold spans into
  // Kuttbruk until the exchange at the end. There is one column per process.
  if (t.Kuttbruk.extent(1) < C || t.Kuttbruk.extent(2) < P) t.Kuttbruk.allocate_extents({C, P});
  if (t.LokalKuttbruk.extent(1) < C) t.LokalKuttbruk.allocate_extents({C});

  // Reference volumes of the week's data.
  const std::int32_t M = t.AntModuler;
  const Ukeperiode* pass = SDDPPekere.Passperiode;
  const std::int32_t pass_first = pass ? pass->forste : t.Lager.Forsteuke;
  if (w == pass_first) {
    for (std::int32_t i = 1; i <= M && t.Referansevolum.has_storage(); ++i) {
      // In the first week of the pass the start volumes serve as reference; a module beyond the
      // end of that list gets 0.
      t.Referansevolum(i) = sz(i) <= t.modell->Startvolum.size() ? t.modell->Startvolum[sz(i - 1)] : 0.0f;
    }
    b.IngenReferanse = false;
  } else if (!t.MagvolInnlest || w - 1 < t.MagvolFra || w - 1 > t.MagvolTil || !t.Magvoldata.has_storage() ||
             w - 1 < t.Magvoldata.lower(2) || w - 1 > t.Magvoldata.upper(2)) {
    // No volumes were read for week w - 1. The reference array keeps its old contents, and
    // ByggSteg receives this flag along with it.
    b.IngenReferanse = true;
  } else {
    b.IngenReferanse = false;
    for (std::int32_t i = 1; i <= M && i <= t.Magvoldata.extent(1); ++i) {
      t.Referansevolum(i) = static_cast<float>(t.Magvoldata(i, w - 1));
    }
  }

  // The stage LP, built once for every price level, problem and noise level.
  const double t0 = mpi_wall_time();
  seam->SettHeluke(false);
  // The week's head-correction terms (a failure is in the error list).
  if (!SettHogdeledd(t, w)) return;
  const int bs = seam->ByggSteg(s, w, t.Referansevolum.span(), b.IngenReferanse);
  b.Tider.modellgenerering += mpi_wall_time() - t0;
  if (bs != 0) {
    record_failure(t, bs, 0, 0, 0);
    return;
  }
  // Both flags belong to the LP just built and are cleared by the first solve, so they have to be
  // set after the build and before the price-level loop.
  b.Nymodell = true;
  b.Startkuttflagg = true;
  if (SDDPSkjema.MasterArbeider) return;

  // Score ageing of the stage's own cuts.
  if (store_has_week(t.Lager, s)) {
    // A cut loses one point per visit to the stage, and its use over the price levels is added
    // later: unused it ends at -1, used three times at +2.
    for (std::int32_t i = 1; i <= C; ++i) t.Lager.Kuttaktivitet(i, 1, s) -= 1;
  }
  if (b.komm) b.komm->barriere();

  // A price level's cut use, gathered into Kuttbruk, added to the scores.
  const auto legg_til_bruk = [&] {
    if (!store_has_week(t.Lager, s)) return;
    for (std::int32_t i = 1; i <= C; ++i) {
      // The use is summed over the processes, so the scores agree on all of them when the gathers
      // have succeeded.
      std::int32_t sum = 0;
      for (std::int32_t r = 1; r <= P; ++r) sum += t.Kuttbruk(i, r);
      t.Lager.Kuttaktivitet(i, 1, s) += sum;
    }
  };
  std::int32_t beholdte = 0;  // levels kept for the exchange at the end
  for (std::int32_t k = 1; k <= K; ++k) {
    t.Prisnivaa = k;
    SettPrisnivaa(t, b);
    FordelScenarier(problems, P, std::span<std::int32_t>(b.forste.data(), sz(P + 1)),
                    std::span<std::int32_t>(b.antall.data(), sz(P)));
    const std::int32_t first = b.forste[sz(own)], count = b.antall[sz(own)];
    // Problems are numbered across the stage, while results go to local columns from 1. For a
    // process that starts at problem 4, problem 5 fills column 2.
    for (std::int32_t p = first; p < first + count; ++p) {
      t.Problem = p;
      LosBaklengsScenario(t, b, p - first + 1);
    }
    if (P == 1) {
      const std::int64_t TE = t.StegKuttkoeff.extent(2);
      // With one process the local arrays already hold the whole level and are copied to where a
      // gather would have put them.
      std::copy_n(t.LokalKuttkoeff.begin(), sz(problems) * sz(L),
                  t.StegKuttkoeff.begin() + static_cast<std::ptrdiff_t>(sz(k - 1) * sz(TE) * sz(L)));
      std::copy_n(t.LokalKuttkonst.begin(), sz(problems),
                  t.StegKuttkonst.begin() + static_cast<std::ptrdiff_t>(sz(k - 1) * sz(TE)));
      std::copy_n(t.LokalKuttbruk.begin(), sz(C), t.Kuttbruk.begin());
    } else if (BeholdNivaa(t, b, k)) {
      // Scoring must wait, since Kuttbruk is not filled for a kept level until it is unpacked. A
      // later level that is not kept may be scored first, as the scores are plain sums.
      ++beholdte;
      continue;
    } else {
      SamleStegResultat(t, b, k);
    }
    legg_til_bruk();
  }
  // The kept levels' results from every process in one exchange, which
  // waits for the others itself (its time is the transfer's); each level's
  // cut use counts as it would have after its own gathers.
  if (beholdte > 0) {
    const double a = mpi_wall_time();
    b.komm->samle_nivaaer();
    for (std::int32_t i = 0; i < beholdte; ++i) {
      b.komm->pakk_ut_nivaa(i);
      legg_til_bruk();
    }
    b.Tider.kuttoverforing += mpi_wall_time() - a;
  }

  // Stage 1: the first-week water values averaged over the processes.
  if (s == 1 && P > 1 && !t.Stoppet && t.Startvannverdi.has_storage()) {
    const std::int32_t n = std::min(M, t.Startvannverdi.extent(1));
    const std::int32_t z = t.Startvannverdi.lower(3);
    // The parts were summed without division in LosBaklengsScenario. With one trial state, E = 4
    // and parts -6 and -10 from two processes, the value is -16 / 4 = -4.
    for (std::int32_t i = 1; i <= n; ++i) b.vannverdi[sz(i - 1)] = t.Startvannverdi(i, 1, z);
    b.komm->summer_til_null(std::span<const float>(b.vannverdi.data(), sz(n)),
                            std::span<float>(b.vannverdisum.data(), sz(n)));
    for (std::int32_t i = 1; i <= n; ++i) {
      t.Startvannverdisum(i, 1, z) = b.vannverdisum[sz(i - 1)];
      t.Startvannverdi(i, 1, z) = b.vannverdisum[sz(i - 1)] / static_cast<float>(E);
    }
  }

  // From stage 2 on: the cuts of the week before.
  if (s >= 2) {
    Stegresultat r;
    r.L = L;
    r.K = K;
    r.problemer = problems;
    // The room per level is passed beside the number of problems because it sets the distance
    // between levels in koeff and konst; the two can differ.
    r.problemrom = t.StegKuttkoeff.extent(2);
    r.koeff = t.StegKuttkoeff.span();
    r.konst = t.StegKuttkonst.span();
    (void)kutt_forrige_uke(t, b, r, s);
  }

  if (b.Tavoeksportuke > 0 && w == b.Tavoeksportuke && b.TavoLagreKutt) {
    t.Prisscenario = 1;
    b.TavoLagreKutt(t);
  }
}

// --- the sweep ---------------------------------------------------------------

void tavo_behold_provevolumer(SDDPTilstand& t, std::span<const std::int32_t> tavouker, std::int32_t s,
                              std::int32_t lagret, std::int32_t K) {
  if (!t.modell || !t.modell->TavoUttak || !t.TavoKuttdata.has_storage() || !t.modell->magvol) return;
  const std::int32_t E = std::max(t.AntTilsigsutfall, 1);
  const PArray<double, 4>& mv = *t.modell->magvol;
  for (std::size_t u = 0; u < tavouker.size(); ++u) {
    // Keeps volumes for an export week whose store index is the week that the new cuts belong to,
    // provided the array has a place for it.
    if (tavo_lagerindeks(tavouker[u]) != s - 1 || static_cast<std::int32_t>(u) + 1 > t.TavoKuttdata.extent(4)) continue;
    const std::int32_t nrad = std::min({t.TavoKuttdata.extent(1), t.AntTilstandsvar, mv.extent(1)});
    for (std::int32_t p = 1; p <= lagret; ++p) {
      // The volumes are stored under the cut's place in the store, not under the problem number.
      // Kuttvalgliste must therefore already be filled by DannKuttForrigeUke for this stage.
      const std::int32_t i = t.Kuttvalgliste(p);
      const std::int32_t e = (p - 1) % E + 1, j = (p - 1) / E + 1;
      if (i < 1 || i > t.TavoKuttdata.extent(2) || j > mv.upper(2) || e > mv.upper(3)) continue;
      // magvol has no price-level dimension, so the same trial volumes are written for each level.
      for (std::int32_t k = 1; k <= std::min(K, t.TavoKuttdata.extent(3)); ++k)
        for (std::int32_t l = 1; l <= nrad; ++l)
          t.TavoKuttdata(l, i, k, static_cast<std::int32_t>(u) + 1) = mv(l, j, e, s - 1);
    }
  }
}

std::int32_t kutt_forrige_uke(SDDPTilstand& t, Baklengsdata& b, Stegresultat& r, std::int32_t s) {
  const double t0 = mpi_wall_time();
  const std::int32_t w = t.Lager.Forsteuke + s - 1;
  // Week 1 has no week before it and uses its own transition; week 5 uses that of week 4.
  const std::int32_t forrige = w < 2 ? w : w - 1;
  const std::int32_t K = r.K;
  // Left empty without a price model, so a matrix from an earlier call cannot remain in r.
  r.overgang = {};
  if (b.Prismodellnivaaer >= 1 && b.Overgang && K >= 1) {
    size_at_least(b.overgang, static_cast<std::int64_t>(K) * K);
    // Row k, column m: level m of the stage's week after level k of the
    // week before.
    for (std::int32_t k = 1; k <= K; ++k)
      for (std::int32_t m = 1; m <= K; ++m) b.overgang[sz((m - 1) * K + (k - 1))] = b.Overgang(k, m, forrige);
    r.overgang = std::span<const double>(b.overgang.data(), sz(K) * sz(K));
  }
  std::int32_t lengde = 0;
  DannKuttForrigeUke(r, s - 1, t.Kuttgrense, t.Lager, t.Kuttvalgliste.span(), lengde);
  // The selection list may be longer than the number of new problems, and no more than one stored
  // cut per problem is counted. This count bounds the loops below and is the return value.
  const std::int32_t lagret = std::min(r.problemer, lengde);
  if (b.Tavoeksportuke > 0 && w == b.Tavoeksportuke && t.Kuttiterasjon.has_storage()) {
    for (std::int32_t p = 1; p <= lagret; ++p) {
      const std::int32_t i = t.Kuttvalgliste(p);
      if (i >= 1 && i <= t.Kuttiterasjon.extent(1)) t.Kuttiterasjon(i) = t.Iter;
    }
  }
  tavo_behold_provevolumer(t, b.Tavouker, s, lagret, std::max(t.AntPrisnivaa, 1));
  b.Tider.kuttsamling += mpi_wall_time() - t0;
  return lagret;
}

// Runs the stages from last to first. End-value cuts, when needed, must be in the store before the
// last stage is solved, as that stage reads them as its own cuts.
void BaklengsGjennomlop(SDDPTilstand& t, Baklengsdata& b) {
  t.Kkost = 0.0;
  // After the stop LosBaklengsScenario no longer adds to the water values, so those from the last
  // ordinary sweep are kept.
  if (!t.Stoppet) {
    zero(t.Startvannverdi);
    zero(t.Startvannverdisum);
  }
  b.IngenReferanse = true;
  const KjorekontrollRecord* kk = t.modell ? t.modell->Kjorekontroll : nullptr;
  if (kk && (kk->Kalibrering & 1) != 0 && b.Prismodellnivaaer >= 1 && b.KopierTilsigsmodell) b.KopierTilsigsmodell();

  const std::int32_t W = last_cut_stage(t);
  // Set before any stage runs, because LosBaklengsScenario compares the stage with it when it
  // chooses the cut level and whether to adjust the constants.
  b.Sistesteg = W;
  t.Steg = W;
  t.Uke = t.Lager.Forsteuke + W - 1;
  b.AntStegtilstander = stage_trial_states(t, W);
  // Must come before the end-value cuts, which write into the sluttverdi and gradient arrays sized
  // here.
  baklengs_klargjor(t, b);
  // With this scheme the master process alone goes on to make the end-value cuts, and the stage
  // loop is not run from here.
  if (SDDPSkjema.MasterArbeider && !is_master()) return;

  if (!uses_stored_cuts(t) && t.modell && t.modell->magvol && W >= 1) {
    const PArray<double, 4>& magvol = *t.modell->magvol;
    const std::int32_t V = t.AntTilstandsvar;
    const std::int32_t J = std::min(b.AntStegtilstander, magvol.extent(2));
    if (J >= 1 && W <= magvol.upper(4)) {
      // Points at the first trial state of price scenario 1 at stage W. The span reads V * J
      // values in storage order, so it relies on magvol's first extent being V.
      const double* x = &magvol(1, 1, 1, W);
      LagSluttverdikutt(b.Sluttverdi, V, J, std::max(t.AntTilsigsutfall, 1),
                        std::span<const double>(x, sz(V) * sz(J)), W, t.Kuttgrense, t.Lager,
                        t.Kuttvalgliste.span(), b.sluttverdi, b.gradient);
    }
  }
  if (SDDPSkjema.MasterArbeider) return;

  // The order is essential: stage s writes the cuts of stage s - 1, which the next turn of the
  // loop reads as its own.
  for (std::int32_t s = W; s >= 1; --s) {
    t.Steg = s;
    BaklengsSteg(t, b);
  }
  t.Steg = 0;
}

}  // namespace vardolin
