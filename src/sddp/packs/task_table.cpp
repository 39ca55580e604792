// The task table, the owner table, the master's per-stage tables and the
// pack lengths of the master/worker scheme.
#include "sddp/packs/task_table.hpp"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "sddp/state/sddp_state.hpp"
#include "stage/pass/pass_data.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

// Turns the run's dimensions into a numbered list of tasks, the pack lengths and the owner of each
// task. The dimensions are gathered from the state, counted in 64 bits and checked against the
// limits; then the packs are allocated and the tables filled. The counting formulas and the loops
// that fill the table must describe the same blocks in the same order, since a column number is
// both the task's identity and its message tag. The lookups at the end read the finished tables
// and give zeros before a build.
MPIOppgavesett MPIOppgaver;

void reset_mpi_oppgavesett() { MPIOppgaver = MPIOppgavesett{}; }

namespace {

using I64 = std::int64_t;

// A negative count becomes zero before any multiplication, so two negative dimensions cannot
// multiply to a plausible positive size.
I64 pos(std::int32_t v) { return std::max<I64>(v, 0); }

// The block sizes in 64 bits, so that a count beyond 32 bits is seen.
struct Blokker {
  I64 b0 = 0, b = 0, tillegg = 0, forlengs = 0, sluttsim = 0;
  I64 sum() const { return b0 + b + tillegg + forlengs + sluttsim; }
};

// A sweep cannot have more trial states than there are scenarios: R = 50 with N = 30 counts 30.
I64 c_av(const Oppgavedimensjoner& d) { return std::min(pos(d.R), pos(d.N)); }
I64 x_av(const Oppgavedimensjoner& d) { return std::min(pos(d.X), pos(d.N)); }

// Must give the same counts as the loops in ByggOppgavetabell. With u = 2, q = 3, Tk = 4 and N = 5
// the second block holds 2 * (3 * 5 * 3 + 1) = 92 tasks: 30 in each of three weeks and 2 in week
// 1.
Blokker blokker(const Oppgavedimensjoner& d) {
  Blokker b;
  const I64 u = pos(d.u), q = pos(d.q), tk = pos(d.Tk);
  // A backward block holds u tasks at stage 1 and u * (states * q) at
  // every other stage; without stages it holds none.
  auto baklengs = [&](I64 tilstander) { return tk < 1 ? I64{0} : u * ((tk - 1) * tilstander * q + 1); };
  b.b0 = baklengs(c_av(d));
  b.b = baklengs(pos(d.N));
  b.tillegg = baklengs(x_av(d));
  b.forlengs = pos(d.N) * tk;
  b.sluttsim = pos(d.N) * pos(d.Ts);
  return b;
}

struct Lengder {
  I64 ta = 0, tb = 0, ra = 0, rb = 0, rc = 0;
  // Neither length is always the larger: with u = 1, s = 1 and k = 0, tb exceeds ta by one double,
  // so the shared buffer takes the maximum.
  I64 oppgave() const { return std::max(ta, tb); }
  I64 resultat() const { return std::max({ra, rb, rc}); }
};

Lengder lengder(const Oppgavedimensjoner& d) {
  const I64 f = pos(d.f), s = pos(d.s), r = pos(d.r), k = pos(d.k), g = pos(d.g), h = pos(d.h), u = pos(d.u),
            m = pos(d.m);
  Lengder l;
  l.ta = f + 2 * s + 2 * s * r + k + s * g * h + u * (m + 1) * f + 5;
  l.tb = (m + 1) * f + f + 2 * s * r + s * g * h + 8;
  l.ra = m + f + k + 3;
  // Holds every term of rc plus more, so the result length is in practice decided between ra and
  // rb.
  l.rb = s * ((2 * r + 11 + 8 * k) * h + 4 * k + 29) + k + s * k + f + (s * g + 1) * h + 2;
  l.rc = s * k + f + (s * g + 1) * h + 2;
  return l;
}

int avvis(std::string tekst) {
  // The trace entry is made on every process, but only the master prints, so the message appears
  // once.
  trace_add_error(kFeilOppgavesett, tekst);
  if (is_master()) std::cerr << ' ' << tekst << '\n';
  return kFeilOppgavesett;
}

void tabell(PArray<std::int32_t, 2>& a, std::int32_t rader, std::int32_t kolonner) {
  a.allocate_extents({std::max(rader, 0), std::max(kolonner, 0)});
}

}  // namespace

Oppgavedimensjoner oppgavedimensjoner(const SDDPTilstand& t) {
  Oppgavedimensjoner d;
  const SDDPModell* m = t.modell;
  const KjorekontrollRecord* k = m != nullptr ? m->Kjorekontroll : nullptr;
  if (k != nullptr && k->Kuttperiode) d.Tk = k->Kuttperiode->antall;
  if (k != nullptr && k->Simuleringsperiode) d.Ts = k->Simuleringsperiode->antall;
  d.N = t.AntScenarier;
  d.R = t.AntProvetilstander;
  d.X = t.AntTilleggsfaktorer;
  d.u = t.AntPrisnivaa;
  d.q = t.AntTilsigsutfall;
  d.f = t.Kuttkapasitet;
  d.m = t.Kuttlengde;
  d.g = t.AntStartledd;
  d.s = t.AntPrisscenarier;
  d.r = t.AntTilstandsvar;
  // Extents of the allocated array take precedence over the state's counts, so the pack lengths
  // follow the storage that exists.
  if (m != nullptr && m->magvol != nullptr && m->magvol->has_storage()) {
    d.r = m->magvol->extent(1);
    d.s = m->magvol->extent(3);
  }
  // The week results travel per load period of the week's layout, which
  // in a sequential week has more periods than the data set.
  d.h = m != nullptr ? std::max(m->AntLastperioder, m->AntStegperioder) : 0;
  d.k = t.AntModuler;
  // A run with a single process gives P = 0, which leaves the tasks without owners.
  d.P = MPIProsess.AntProsesser - 1;
  d.Master = is_master();
  return d;
}

int AllokerMPIPakker(const Oppgavedimensjoner& d, long tag_ovre_grense, MPIOppgavesett& sett) {
  const Blokker b = blokker(d);
  const Lengder l = lengder(d);
  const I64 int_maks = 2147483647;
  // Checked before anything in the set is changed. A count equal to the bound is accepted, because
  // the tags run from 1 to the count; the 32-bit limit keeps the later casts exact.
  if (b.sum() > int_maks || b.sum() > tag_ovre_grense) {
    return avvis("The master/worker scheme needs " + std::to_string(b.sum()) +
                 " tasks, but the largest MPI tag is " + std::to_string(tag_ovre_grense));
  }
  const I64 lengst = std::max(l.oppgave(), l.resultat());
  // The limit of 2^28 doubles is 2^31 bytes, one more than a signed 32-bit count can hold.
  if (lengst >= kMaksPakkelengde) {
    return avvis("An MPI pack of the master/worker scheme would hold " + std::to_string(lengst) +
                 " doubles; at most " + std::to_string(kMaksPakkelengde - 1) + " fit one message");
  }
  sett.Storrelser.Oppgavelengde = static_cast<std::int32_t>(l.oppgave());
  sett.Storrelser.Resultatlengde = static_cast<std::int32_t>(l.resultat());
  // Kept apart from the buffer length, which may be longer, so that a backward pack can be sent
  // without the unused tail.
  sett.Baklengslengde = static_cast<std::int32_t>(l.tb);
  sett.OppgavePakke.allocate_extents({sett.Storrelser.Oppgavelengde});
  sett.ResultatPakke.allocate_extents({sett.Storrelser.Resultatlengde});
  ByggOppgavetabell(d, sett);
  return 0;
}

int AllokerMPIPakker(const SDDPTilstand& t) {
  return AllokerMPIPakker(oppgavedimensjoner(t), mpi_tag_upper_bound(), MPIOppgaver);
}

void ByggOppgavetabell(const Oppgavedimensjoner& d, MPIOppgavesett& sett) {
  const Blokker b = blokker(d);
  MPIPakkestorrelser& st = sett.Storrelser;
  st.AntBaklengs0 = static_cast<std::int32_t>(b.b0);
  st.AntBaklengs = static_cast<std::int32_t>(b.b);
  st.AntBaklengsTillegg = static_cast<std::int32_t>(b.tillegg);
  st.AntForlengs = static_cast<std::int32_t>(b.forlengs);
  st.AntSluttsim = static_cast<std::int32_t>(b.sluttsim);
  st.AntOppgaver = static_cast<std::int32_t>(b.sum());
  sett.AntArbeidere = std::max(d.P, 0);

  const std::int32_t u = std::max(d.u, 0), q = std::max(d.q, 0), N = std::max(d.N, 0);
  const std::int32_t Tk = std::max(d.Tk, 0), Ts = std::max(d.Ts, 0);
  const std::int32_t c = static_cast<std::int32_t>(c_av(d)), x = static_cast<std::int32_t>(x_av(d));
  // Problems per price level in each backward block. This is the range of the index column, not
  // the number of tasks in the block.
  const std::int32_t indekser[3] = {c * q, N * q, x * q};

  // Released on every process, so a rebuild on a process that is not the master leaves no old
  // stage tables behind.
  for (auto& a : sett.Stadieoppgaver) a.release();
  if (d.Master) {
    for (int i = 0; i < 3; ++i) {
      auto& a = sett.Stadieoppgaver[static_cast<std::size_t>(i)];
      tabell(a, u * indekser[i], Tk);
      std::fill(a.begin(), a.end(), 1);
      // Stage 1 has one task per price level.
      for (std::int32_t rad = u + 1; rad <= a.extent(1); ++rad) a(rad, 1) = 0;
    }
    tabell(sett.Stadieoppgaver[3], N, std::max(Ts, Tk));
    tabell(sett.Stadieoppgaver[4], N, Ts);
    for (int i = 3; i < 5; ++i) {
      auto& a = sett.Stadieoppgaver[static_cast<std::size_t>(i)];
      std::fill(a.begin(), a.end(), 1);
    }
  }

  tabell(sett.Oppgavetabell, 4, st.AntOppgaver);
  std::int32_t j = 0;
  // Increments before writing, so the first task gets column 1 and tag 0 stays free.
  auto skriv = [&](std::int32_t type, std::int32_t steg, std::int32_t indeks, std::int32_t nivaa) {
    ++j;
    sett.Oppgavetabell(1, j) = type;
    sett.Oppgavetabell(2, j) = steg;
    sett.Oppgavetabell(3, j) = indeks;
    sett.Oppgavetabell(4, j) = nivaa;
  };
  for (const std::int32_t problemer : indekser) {
    // Weeks run backwards, then price levels, then problems. With Tk = 3, u = 2 and 4 problems,
    // columns 1 to 8 are week 3, 9 to 16 week 2, and 17 and 18 week 1.
    for (std::int32_t t = Tk; t >= 1; --t)
      for (std::int32_t l = 1; l <= u; ++l)
        for (std::int32_t p = 1; p <= (t == 1 ? 1 : problemer); ++p) skriv(kOppgaveBaklengs, t, p, l);
  }
  for (std::int32_t t = 1; t <= Tk; ++t)
    for (std::int32_t n = 1; n <= N; ++n) skriv(kOppgaveForlengs, t, n, 0);
  for (std::int32_t t = 1; t <= Ts; ++t)
    for (std::int32_t n = 1; n <= N; ++n) skriv(kOppgaveSluttsim, t, n, 0);

  tabell(sett.Oppgavefordeling, st.AntOppgaver, 2);
  const std::int32_t P = sett.AntArbeidere;
  if (P < 1) return;
  // Owner of each index of a split block: share i > 0 to worker i, share 0
  // to worker P (the last worker also runs the final simulation).
  std::vector<std::int32_t> S(static_cast<std::size_t>(P) + 1), C(static_cast<std::size_t>(P));
  // Picks the last non-empty share that starts at or before the index; empty shares are skipped,
  // so their start cannot claim one. If three shares start at 1, 4 and 7, index 5 goes to worker
  // 1, index 8 to worker 2 and index 2, in share 0, to worker 3.
  auto eier = [&](std::int32_t indeks) {
    std::int32_t andel = 0;
    for (std::int32_t i = 0; i < P; ++i)
      if (C[static_cast<std::size_t>(i)] > 0 && indeks >= S[static_cast<std::size_t>(i)]) andel = i;
    return andel == 0 ? P : andel;
  };
  const std::int32_t lengde[4] = {indekser[0], indekser[1], indekser[2], N};
  // Offsets of the blocks in the table: block i covers columns start + 1 to slutt inclusive, so an
  // empty block gives an empty loop.
  const std::int32_t start[5] = {0, st.AntBaklengs0, st.AntBaklengs0 + st.AntBaklengs,
                                 st.AntBaklengs0 + st.AntBaklengs + st.AntBaklengsTillegg,
                                 st.AntBaklengs0 + st.AntBaklengs + st.AntBaklengsTillegg + st.AntForlengs};
  const std::int32_t slutt[5] = {start[1], start[2], start[3], start[4], st.AntOppgaver};
  for (int blokk = 0; blokk < 4; ++blokk) {
    FordelScenarier(lengde[blokk], P, S, C);
    // The owner depends on the index alone, so within a block the same index stays with one worker
    // across weeks and price levels.
    for (std::int32_t i = start[blokk] + 1; i <= slutt[blokk]; ++i)
      sett.Oppgavefordeling(i, 2) = eier(sett.Oppgavetabell(3, i));
  }
  for (std::int32_t i = start[4] + 1; i <= slutt[4]; ++i) sett.Oppgavefordeling(i, 2) = P;
}

MPIOppgave oppgave(const MPIOppgavesett& sett, std::int32_t indeks) {
  MPIOppgave o;
  // Also catches the finish tag 0 and a lookup before the table is built; both give type 0.
  if (!sett.Oppgavetabell.has_storage() || indeks < 1 || indeks > sett.Oppgavetabell.extent(2)) return o;
  o.Type = sett.Oppgavetabell(1, indeks);
  o.Steg = sett.Oppgavetabell(2, indeks);
  o.Indeks = sett.Oppgavetabell(3, indeks);
  o.Prisnivaa = sett.Oppgavetabell(4, indeks);
  return o;
}

std::int32_t AntallOppgaver(const MPIOppgavesett& sett, std::int32_t blokk, std::int32_t steg) {
  if (blokk < 1 || blokk > 5) return 0;
  const auto& a = sett.Stadieoppgaver[static_cast<std::size_t>(blokk - 1)];
  if (!a.has_storage() || steg < 1 || steg > a.extent(2)) return 0;
  std::int32_t sum = 0;
  // Rows hold 1 for a task and 0 for none, so the sum is the count: with u = 2 and 4 problems a
  // backward table has 8 rows, but week 1 sums to 2.
  for (std::int32_t rad = 1; rad <= a.extent(1); ++rad) sum += a(rad, steg);
  return sum;
}

}  // namespace vardolin
