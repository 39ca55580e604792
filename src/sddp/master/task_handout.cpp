// The master's hand-out of one phase and the master's stage work.
#include "sddp/master/task_handout.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

#include "sddp/forward/forward_pass.hpp"
#include "sddp/packs/pack_transport.hpp"
#include "stage/week/week_input.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

Fordelingstilstand Fordeling;

void reset_fordeling() { Fordeling = Fordelingstilstand{}; }

namespace {

std::size_t sz(std::int64_t i) { return static_cast<std::size_t>(std::max<std::int64_t>(i, 0)); }

std::int32_t kolonner(const MPIOppgavesett& sett, std::int32_t blokk) {
  if (blokk < 1 || blokk > 5) return 0;
  const auto& a = sett.Stadieoppgaver[sz(blokk - 1)];
  return a.has_storage() ? a.extent(2) : 0;
}

// One hand-out's counters.
struct Teller {
  std::int32_t forskyvning = 0, antall = 0;  // o and B
  std::int32_t delt_ut = 0, utestaende = 0, mottatt = 0, gjenstaar = 0;
  bool feilet = false;  // a failed task or pack: nothing more goes out
  // The default order's share of the current stage per worker (index
  // w - 1): the next task of its run and the run's last task.
  std::vector<std::int32_t> neste, slutt;
  // The price level of the last task of the current stage each worker got
  // (index w - 1; -1 before its first).
  std::vector<std::int32_t> nivaa;
  std::vector<std::int32_t> ute;  // tasks out per worker
};

// Tasks a worker may hold at once: in the default order it takes in its
// next task while it solves one (its answer and the next task cross on
// the way); the fixed order hands out one at a time.
std::int32_t i_flukt() { return Fordeling.FastRekkefolge ? 1 : std::max<std::int32_t>(Fordeling.IFlukt, 1); }

// Shares the tasks ForsteOppgave..SisteOppgave of the stage being handed
// out into P runs that follow one another in table order, the first
// workers' runs one task longer when the count does not divide. A worker
// that works down its own run keeps its stage LP at one price level for
// as long as the level's tasks last.
void del_steg(Teller& n, std::int32_t P) {
  const std::int32_t F = Fordeling.ForsteOppgave, c = std::max(Fordeling.SisteOppgave - F + 1, 0);
  const std::int32_t hver = c / P, rest = c % P;
  std::int32_t j = F;
  for (std::int32_t w = 0; w < P; ++w) {
    const std::int32_t lengde = hver + (w < rest ? 1 : 0);
    n.neste[sz(w)] = j;
    n.slutt[sz(w)] = j + lengde - 1;
    n.nivaa[sz(w)] = -1;
    j += lengde;
  }
}

// A worker that takes a task at a price level other than its last one of
// the stage sets the level on its stage LP and loads it anew, which costs
// several of the stage's other solves.
std::int32_t nivaa_av(const MPIOppgavesett& sett, std::int32_t j) { return oppgave(sett, j).Prisnivaa; }

// The task worker w gets next, or 0 when none. Default order: the next
// task of its own run. When that is used up it takes from the run with the
// most left whose last task is at its own price level, the last task of
// that run (so both runs stay unbroken). Finding none at its level, a
// worker that has had no task of the stage yet takes the last task of the
// run with the most left; one that has takes the back half of that run as
// its own run, when it has at least two left (its load then serves several
// solves, and a single task is left to its run's worker, who holds one
// already and solves it without a load). Fixed order: the first
// unanswered task of the stage that w owns.
std::int32_t kandidat(const MPIOppgavesett& sett, Teller& n, std::int32_t w) {
  if (!Fordeling.FastRekkefolge) {
    const std::size_t i = sz(w - 1);
    if (i >= n.neste.size()) return 0;
    std::int32_t j = 0;
    if (n.neste[i] <= n.slutt[i]) {
      j = n.neste[i]++;
    } else {
      const std::int32_t mitt = n.nivaa[i];
      std::size_t best = n.neste.size(), lik = n.neste.size();
      std::int32_t mest = 0, mest_lik = 0;
      for (std::size_t v = 0; v < n.neste.size(); ++v) {
        const std::int32_t igjen = n.slutt[v] - n.neste[v] + 1;
        if (igjen > mest) {
          mest = igjen;
          best = v;
        }
        if (igjen > mest_lik && mitt >= 0 && nivaa_av(sett, n.slutt[v]) == mitt) {
          mest_lik = igjen;
          lik = v;
        }
      }
      if (lik < n.neste.size()) {
        j = n.slutt[lik]--;
      } else if (best < n.neste.size() && mitt < 0) {
        j = n.slutt[best]--;
      } else if (best < n.neste.size() && mest >= 2) {
        const std::int32_t halv = mest / 2;
        j = n.slutt[best] - halv + 1;
        n.slutt[i] = n.slutt[best];
        n.neste[i] = j + 1;
        n.slutt[best] -= halv;
      }
    }
    if (j > 0) n.nivaa[i] = nivaa_av(sett, j);
    return j;
  }
  for (std::int32_t j = std::max(Fordeling.ForsteOppgave, 1); j <= Fordeling.SisteOppgave; ++j) {
    if (j > sett.Oppgavefordeling.extent(1)) break;
    if (sett.Oppgavefordeling(j, 2) == w && sett.Oppgavefordeling(j, 1) == 0) return j;
  }
  return 0;
}

void feil_pakke(const std::string& hva, std::int32_t w, std::int32_t j) {
  trace_add_error(kFeilArbeider, "Master: " + hva + " of task " + std::to_string(j) + " for worker " +
                                     std::to_string(w) + " failed");
}

// A pack of worker w's whose last send is complete (a new one when none
// is), sized as the task set's pack; nullptr after a transport failure.
Fordelingstilstand::Sendepakke* ledig_sendepakke(const MPIOppgavesett& sett, std::int32_t w) {
  if (Fordeling.Sendepakker.size() < sz(w)) Fordeling.Sendepakker.resize(sz(w));
  std::vector<Fordelingstilstand::Sendepakke>& liste = Fordeling.Sendepakker[sz(w - 1)];
  Fordelingstilstand::Sendepakke* ledig = nullptr;
  for (Fordelingstilstand::Sendepakke& p : liste) {
    if (p.id >= 0) {
      bool ferdig = false;
      if (FerdigMPIPakke(p.id, ferdig) != 0) return nullptr;
      if (!ferdig) continue;
      p.id = -1;
    }
    ledig = &p;
    break;
  }
  if (ledig == nullptr) ledig = &liste.emplace_back();
  if (ledig->pakke.size() != sett.OppgavePakke.size()) {
    ledig->pakke.allocate_extents({static_cast<std::int32_t>(sett.OppgavePakke.size())});
    std::copy(sett.OppgavePakke.begin(), sett.OppgavePakke.end(), ledig->pakke.begin());
  }
  return ledig;
}

// Sends task j to worker w from one of w's packs (the task set's pack in
// its place while it is filled). Returns 0, the transport's status, or -1
// when the pack could not be filled (recorded; nothing sent).
int send_oppgave(SDDPTilstand& t, MPIOppgavesett& sett, const Fordelingsrutiner& r, Teller& n, std::int32_t fase,
                 std::int32_t w, std::int32_t j) {
  n.delt_ut += 1;
  Fordelingstilstand::Sendepakke* p = ledig_sendepakke(sett, w);
  if (p == nullptr) return kFeilPakketransport;
  struct Bytt {  // the task set's own pack back in place on every way out
    PArray<double, 1>& a;
    PArray<double, 1>& b;
    Bytt(PArray<double, 1>& x, PArray<double, 1>& y) : a(x), b(y) { std::swap(a, b); }
    ~Bytt() { std::swap(a, b); }
  } bytt(sett.OppgavePakke, p->pakke);
  sett.Sendelengde = 0;
  const int pk = r.Pakk ? r.Pakk(t, w, j, fase) : 0;
  if (pk != 0) {
    feil_pakke("packing", w, j);
    return -1;
  }
  if (fase == kFaseForlengs || fase == kFaseSluttsim) oppgavefro_pakk(sett, Fordeling.Passfro);
  // A pack without its cut block (the worker holds it) travels short; the
  // pass seed beyond the layout then stays out too, which only a worker's
  // first task of a phase, always whole, is read for.
  std::int64_t lengde = fase == kFaseBaklengs ? sett.Baklengslengde : sett.OppgavePakke.size();
  if (sett.Sendelengde > 0 && sett.Sendelengde < lengde) lengde = sett.Sendelengde;
  // The master goes back to the answers while the worker takes the pack in.
  const int rc = SendMPIPakkeFraEgen(w, j, sett.OppgavePakke.span(), lengde, p->id);
  if (rc != 0) return rc;
  n.utestaende += 1;
  if (w >= 1 && sz(w) <= n.ute.size()) n.ute[sz(w - 1)] += 1;
  return 0;
}

// After FullforMPIPakker: no pack's send is under way.
void sendepakker_ferdige() {
  for (auto& liste : Fordeling.Sendepakker)
    for (Fordelingstilstand::Sendepakke& p : liste) p.id = -1;
}

}  // namespace

std::int32_t AntallOppgaver(const MPIOppgavesett& sett, std::int32_t fase, std::int32_t blokk, std::int32_t steg) {
  const std::int32_t siste = kolonner(sett, blokk);
  switch (fase) {
    case kFaseBaklengs:
      return AntallOppgaver(sett, blokk, std::max(steg - 1, 1));
    case kFaseForlengs: {
      // The forward table may hold more columns than the cut period has
      // weeks: its last stage is Tk = AntForlengs / N.
      const auto& a = sett.Stadieoppgaver[3];
      const std::int32_t N = a.has_storage() ? a.extent(1) : 0;
      const std::int32_t Tk = N > 0 ? sett.Storrelser.AntForlengs / N : 0;
      return AntallOppgaver(sett, blokk, std::min(steg + 1, std::min(Tk, siste)));
    }
    case kFaseSluttsim:
      return AntallOppgaver(sett, blokk, std::min(steg + 1, siste));
    default:
      return 0;
  }
}

std::int32_t Oppgaveblokk(const SDDPTilstand& t, const MPIOppgavesett& sett, std::int32_t fase,
                          std::int32_t& forskyvning, std::int32_t& antall) {
  const MPIPakkestorrelser& s = sett.Storrelser;
  const std::int32_t bak = s.AntBaklengs0 + s.AntBaklengs + s.AntBaklengsTillegg;
  switch (fase) {
    case kFaseBaklengs:
      if (t.Stoppet) {
        forskyvning = s.AntBaklengs0 + s.AntBaklengs;
        antall = s.AntBaklengsTillegg;
        return 3;
      }
      if (t.Iter == 0) {
        forskyvning = 0;
        antall = s.AntBaklengs0;
        return 1;
      }
      forskyvning = s.AntBaklengs0;
      antall = s.AntBaklengs;
      return 2;
    case kFaseForlengs:
      forskyvning = bak;
      antall = s.AntForlengs;
      return 4;
    case kFaseSluttsim:
      forskyvning = bak + s.AntForlengs;
      antall = s.AntSluttsim;
      return 5;
    default:
      forskyvning = 0;
      antall = 0;
      return 0;
  }
}

int FordelOppgaver(SDDPTilstand& t, std::int32_t fase, MPIOppgavesett& sett, const Fordelingsrutiner& r) {
  Teller n;
  const std::int32_t blokk = Oppgaveblokk(t, sett, fase, n.forskyvning, n.antall);
  const std::int32_t P = sett.AntArbeidere;
  const std::int32_t B = n.antall;
  if (blokk == 0 || P < 1 || B < 1) {
    SDDPSkjema.NyIterasjon = false;
    SDDPSkjema.OmkjoringHkorr = false;
    return 0;
  }
  if (r.Fasestart) r.Fasestart(t, fase);
  // 2.
  Fordeling.Arbeiderstatus.assign(sz(P), kArbeiderOpptatt);
  n.neste.assign(sz(P), 0);
  n.slutt.assign(sz(P), -1);
  n.nivaa.assign(sz(P), -1);
  n.ute.assign(sz(P), 0);
  const std::int32_t dybde = i_flukt();
  n.gjenstaar = AntallOppgaver(sett, fase, blokk, t.Steg);
  Fordeling.ForsteOppgave = n.forskyvning + 1;
  Fordeling.SisteOppgave = n.forskyvning + n.gjenstaar;
  del_steg(n, P);
  for (std::int32_t j = 1; j <= sett.Oppgavefordeling.extent(1); ++j) sett.Oppgavefordeling(j, 1) = 0;
  if (t.Omkjoringsvarsel.size() < P) {
    // The notice table follows the workers of the task set.
    PArray<std::int32_t, 1> ny;
    ny.allocate_extents({P});
    std::fill(ny.begin(), ny.end(), 0);
    for (std::int32_t w = 1; w <= t.Omkjoringsvarsel.size(); ++w) ny(w) = t.Omkjoringsvarsel(w);
    t.Omkjoringsvarsel = std::move(ny);
  }

  // 3. One task per worker, each carrying the phase's notices.
  std::vector<bool> fikk(sz(P), false);
  for (std::int32_t w = 1; w <= P && n.delt_ut < B && n.delt_ut < n.gjenstaar; ++w) {
    const std::int32_t j = kandidat(sett, n, w);
    if (j == 0) continue;
    const bool forrige = SDDPSkjema.OmkjoringHkorr;
    if (t.Omkjoringsvarsel(w) != 0) {
      SDDPSkjema.OmkjoringHkorr = true;
      t.Omkjoringsvarsel(w) = 0;
    }
    const int rc = send_oppgave(t, sett, r, n, fase, w, j);
    SDDPSkjema.OmkjoringHkorr = forrige;
    if (rc > 0) return kFeilPakketransport;
    if (rc < 0) {
      n.feilet = true;
      break;
    }
    fikk[sz(w - 1)] = true;
  }
  // 4.
  for (std::int32_t w = 1; w <= P; ++w)
    if (!fikk[sz(w - 1)]) {
      Fordeling.Arbeiderstatus[sz(w - 1)] = SDDPSkjema.OmkjoringHkorr ? kArbeiderNyOmkjoring : kArbeiderNy;
    }
  SDDPSkjema.OmkjoringHkorr = false;
  SDDPSkjema.NyIterasjon = false;

  // Tops worker k up to `grense` tasks of the current stage while it has
  // any left; a worker idle since the phase's start learns of the new
  // iteration (and of a rerun) with its first task. Returns the
  // transport's status (> 0), -1 for a pack that could not be filled, or 0.
  // A further task in flight only while the stage has more tasks left to
  // hand out than there are workers: the last ones go to whoever is free
  // first, so that no worker still holds two when the others are done.
  auto fyll = [&](std::int32_t k, std::int32_t grense) -> int {
    while (!n.feilet && n.ute[sz(k - 1)] < grense && n.delt_ut < B && n.gjenstaar > n.utestaende) {
      if (n.ute[sz(k - 1)] >= 1 && n.gjenstaar - n.utestaende <= P) return 0;
      const std::int32_t jk = kandidat(sett, n, k);
      if (jk == 0) return 0;
      const std::int32_t status = Fordeling.Arbeiderstatus[sz(k - 1)];
      SDDPSkjema.NyIterasjon = status == kArbeiderNy || status == kArbeiderNyOmkjoring;
      SDDPSkjema.OmkjoringHkorr = status == kArbeiderNyOmkjoring;
      const int rc = send_oppgave(t, sett, r, n, fase, k, jk);
      SDDPSkjema.NyIterasjon = false;
      SDDPSkjema.OmkjoringHkorr = false;
      if (rc != 0) return rc;
      Fordeling.Arbeiderstatus[sz(k - 1)] = kArbeiderOpptatt;
    }
    return 0;
  };
  // The further tasks each worker holds beside the first.
  for (std::int32_t w = 1; w <= P && !n.feilet && dybde > 1; ++w) {
    if (!fikk[sz(w - 1)]) continue;
    const int rc = fyll(w, dybde);
    if (rc > 0) return kFeilPakketransport;
    if (rc < 0) n.feilet = true;
  }

  // 5.
  while (n.utestaende > 0) {
    int kilde = -1, merke = 0;
    if (MottaMPIPakke(0, kilde, merke, sett.ResultatPakke.span()) != 0) return kFeilPakketransport;
    const std::int32_t w = kilde;
    n.utestaende -= 1;
    n.mottatt += 1;
    n.gjenstaar -= 1;
    if (w >= 1 && w <= P && n.ute[sz(w - 1)] > 0) n.ute[sz(w - 1)] -= 1;
    if (merke < 1 && !n.feilet) {
      trace_add_error(kFeilArbeider, "Worker " + std::to_string(w) +
                                         " failed a task: the hand-out stops and the SDDP ends with an error");
      n.feilet = true;
    }
    if (!n.feilet) {
      const int rc = r.PakkUt ? r.PakkUt(t, merke, w) : 0;
      if (rc != 0) {
        feil_pakke("unpacking the answer", w, merke);
        n.feilet = true;
      } else if (merke >= 1 && merke <= sett.Oppgavefordeling.extent(1)) {
        sett.Oppgavefordeling(merke, 1) += 1;
      }
    }
    if (n.feilet) continue;  // only the outstanding answers are collected
    if (n.gjenstaar == 0) {
      if (r.Stegarbeid && fase != kFaseForlengs) r.Stegarbeid(t, fase);
      n.gjenstaar = AntallOppgaver(sett, fase, blokk, t.Steg);
      Fordeling.ForsteOppgave = Fordeling.SisteOppgave + 1;
      Fordeling.SisteOppgave = Fordeling.SisteOppgave + n.gjenstaar;
      del_steg(n, P);
    }
    if (n.mottatt >= B) break;
    // f. The worker that answered, then g. every other one: first each to
    // one task (at a stage's start every worker has one soon), then each
    // to its share in flight.
    for (const std::int32_t grense : {std::int32_t{1}, dybde}) {
      for (std::int32_t i = 0; i <= P && !n.feilet; ++i) {
        const std::int32_t k = i == 0 ? w : i;  // w first, then the others in order
        if (k < 1 || k > P || (i > 0 && k == w) || n.ute[sz(k - 1)] >= grense) continue;
        const int rc = fyll(k, grense);
        if (rc > 0) return kFeilPakketransport;
        if (rc < 0) n.feilet = true;
      }
      if (dybde == 1) break;
    }
    if (w >= 1 && w <= P && n.ute[sz(w - 1)] == 0) Fordeling.Arbeiderstatus[sz(w - 1)] = kArbeiderLedig;
  }
  // 6. A worker that got nothing in this phase still owes the rerun notice.
  for (std::int32_t w = 1; w <= P; ++w)
    if (Fordeling.Arbeiderstatus[sz(w - 1)] == kArbeiderNyOmkjoring) t.Omkjoringsvarsel(w) = 1;
  // Every task was answered, so each send has arrived; this only closes them.
  const int slutt = FullforMPIPakker();
  sendepakker_ferdige();
  if (slutt != 0) return kFeilPakketransport;
  return n.feilet ? kFeilArbeider : 0;
}

void BaklengsStegarbeid(SDDPTilstand& t, Baklengsdata& b, std::int32_t problemer, std::int32_t besvart) {
  const std::int32_t s = t.Steg;
  KuttLager& lager = t.Lager;
  const std::int32_t C = lager.Kuttkapasitet;
  const std::int32_t K = std::max(t.AntPrisnivaa, 1);
  const std::int32_t L = lager.Kuttlengde;
  t.Uke = lager.Forsteuke + s - 1;
  const std::int32_t w = t.Uke;
  const bool uke_finnes = lager.Kuttaktivitet.has_storage() && lager.AntKutt.has_storage() && s >= 1 &&
                          s <= lager.Kuttaktivitet.extent(3) && s <= lager.AntKutt.extent(1);
  // 1. Score ageing.
  if (uke_finnes) {
    for (std::int32_t i = 1; i <= std::min(C, lager.Kuttaktivitet.extent(1)); ++i) lager.Kuttaktivitet(i, 1, s) -= 1;
  }
  // 4. First-week water values.
  if (s == 1 && !t.Stoppet && t.Startvannverdi.has_storage() && t.Startvannverdisum.has_storage()) {
    const float d = static_cast<float>(std::max(besvart, 1));
    const std::int32_t z = t.Startvannverdi.lower(3);
    const std::int32_t M = std::min({t.AntModuler, t.Startvannverdi.extent(1), t.Startvannverdisum.extent(1)});
    for (std::int32_t i = 1; i <= M; ++i)
      t.Startvannverdi(i, 1, z) = t.Startvannverdisum(i, 1, t.Startvannverdisum.lower(3)) / d;
  }
  // 5. The cuts of the week before.
  if (s >= 2 && t.Baklengsresultat.has_storage() && t.Baklengskonst.has_storage() &&
      t.Baklengsresultat.extent(1) == L && s <= t.Baklengsresultat.upper(4) && s <= t.Baklengskonst.upper(3)) {
    const std::int64_t rom = t.Baklengsresultat.extent(2);
    const std::int64_t nivaaer = t.Baklengsresultat.extent(3);
    Stegresultat r;
    r.L = L;
    r.K = std::min<std::int32_t>(K, static_cast<std::int32_t>(nivaaer));
    r.problemer = std::min<std::int32_t>(problemer, static_cast<std::int32_t>(rom));
    r.problemrom = static_cast<std::int32_t>(rom);
    r.koeff = std::span<const double>(&t.Baklengsresultat(1, 1, 1, s), sz(L) * sz(rom) * sz(nivaaer));
    r.konst = std::span<const double>(&t.Baklengskonst(1, 1, s), sz(rom) * sz(nivaaer));
    (void)kutt_forrige_uke(t, b, r, s);
  }
  // 6. The export week.
  if (b.Tavoeksportuke > 0 && w == b.Tavoeksportuke && b.TavoLagreKutt) {
    t.Prisscenario = 1;
    b.TavoLagreKutt(t);
  }
}

void SluttsimStegarbeid(SDDPTilstand& t, std::int32_t N) {
  if (!t.Sluttsimulering || !t.modell || t.modell->Kjorekode >= 2) return;
  const Ukeperiode* total = SDDPPekere.Totalperiode;
  const std::int32_t a = (total ? total->forste : 1) - 1 + t.Steg;
  if (!t.Hkorrdata.has_storage() || !t.Scenariomagasin.has_storage() || N < 1 || a < t.Hkorrdata.lower(2) ||
      a > t.Hkorrdata.upper(2))
    return;
  const std::int32_t M = std::min(t.Hkorrdata.extent(1), t.Scenariomagasin.extent(1));
  const std::int32_t n = std::min(N, t.Scenariomagasin.extent(2));
  SummerScenarier(n, M, t.Scenariomagasin.span(), {&t.Hkorrdata(1, a), sz(M)});
  const KjorekontrollRecord* kk = t.modell->Kjorekontroll;
  if (kk && (kk->SerieSimulering & 1) != 0 && kk->Simuleringsperiode && SDDPPekere.Kuttperiode)
    PeriodiskHkorrdata(t.Hkorrdata, kk->Simuleringsperiode->siste, SDDPPekere.Kuttperiode->siste);
}

void oppgavefro_pakk(MPIOppgavesett& sett, std::uint64_t fro) {
  const std::int64_t p = sett.Storrelser.Oppgavelengde;
  if (sett.OppgavePakke.size() < p + 2) return;
  sett.OppgavePakke(static_cast<std::int32_t>(p + 1)) = static_cast<double>(fro >> 32);
  sett.OppgavePakke(static_cast<std::int32_t>(p + 2)) = static_cast<double>(fro & 0xffffffffULL);
}

std::uint64_t oppgavefro_les(const MPIOppgavesett& sett) {
  const std::int64_t p = sett.Storrelser.Oppgavelengde;
  if (sett.OppgavePakke.size() < p + 2) return 0;
  const auto hoy = static_cast<std::uint64_t>(sett.OppgavePakke(static_cast<std::int32_t>(p + 1)));
  const auto lav = static_cast<std::uint64_t>(sett.OppgavePakke(static_cast<std::int32_t>(p + 2)));
  return (hoy << 32) | (lav & 0xffffffffULL);
}

int AllokerPakkerMedFro(const SDDPTilstand& t, MPIOppgavesett& sett, long tag_ovre_grense) {
  const int rc = AllokerMPIPakker(oppgavedimensjoner(t), tag_ovre_grense, sett);
  if (rc != 0) return rc;
  sett.OppgavePakke.allocate_extents({sett.Storrelser.Oppgavelengde + 2});
  std::fill(sett.OppgavePakke.begin(), sett.OppgavePakke.end(), 0.0);
  return 0;
}

}  // namespace vardolin
