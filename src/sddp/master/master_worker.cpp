// The master and worker loops of the master/worker scheme.
#include "sddp/master/master_worker.hpp"

#include <mpi.h>

#include <algorithm>
#include <string>

#include "config/parameters/sddp_parameters.hpp"
#include "lp/bridge/bridge.hpp"
#include "sddp/loop/convergence.hpp"
#include "sddp/finalsim/final_simulation.hpp"
#include "sddp/finalsim/week_output.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "sddp/packs/pack_transport.hpp"
#include "sddp/runhooks/run_hooks.hpp"
#include "sddp/state/pass_setup.hpp"
#include "util/mpi/job_progress.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_wait.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/screen/console_sink.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

std::size_t sz(std::int64_t i) { return static_cast<std::size_t>(std::max<std::int64_t>(i, 0)); }
bool flag(std::int32_t logical) { return (logical & 1) != 0; }
std::int32_t antall_prosesser() { return std::max<std::int32_t>(MPIProsess.AntProsesser, 1); }

// The stage index of the worker's backward LP when none is built: every
// real stage lies below it.
constexpr std::int32_t kIngenBaklengsSteg = 54000;

MPIOppgavesett& sett_av(MasterArbeiderdata& d) { return d.Sett ? *d.Sett : MPIOppgaver; }

void init_pass(SDDPTilstand& t, MasterArbeiderdata& d) {
  if (d.InitPass) {
    d.InitPass(t);
  } else {
    InitSDDPPass(t);
  }
}

void avslutt_pass(SDDPTilstand& t, MasterArbeiderdata& d) {
  if (d.AvsluttPass) {
    d.AvsluttPass(t);
  } else {
    AvsluttSDDPPass(t);
  }
}

std::int32_t& feilstatus(SDDPTilstand& t) {
  static std::int32_t ingen = 0;
  return t.modell && t.modell->Feilstatus ? *t.modell->Feilstatus : ingen;
}

// Allocates the task set; a refusal ends this process (every process
// refuses alike, since all build the same set from the same dimensions).
bool alloker(SDDPTilstand& t, MasterArbeiderdata& d) {
  const long tag = d.Tagmaks > 0 ? d.Tagmaks : mpi_tag_upper_bound();
  if (AllokerPakkerMedFro(t, sett_av(d), tag) == 0) return true;
  if (t.modell && t.modell->Feilstatus && *t.modell->Feilstatus == 0) *t.modell->Feilstatus = kFeilOppgavesett;
  return false;
}

// After the loop: every process learns whether any failed; then each ends
// with a non-zero status (none waits at a later collective).
void felles_slutt(MasterArbeiderdata& d, bool egen_feil) {
  bool noen = egen_feil;
  if (d.Loop.NoenFeil) {
    noen = d.Loop.NoenFeil(egen_feil);
  } else if (is_parallel() && mpi_active()) {
    int inn = egen_feil ? 1 : 0, ut = inn;
    noen = mpi_allreduce_waiting(&inn, &ut, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD) != MPI_SUCCESS || ut != 0;
  }
  if (!noen) return;
  if (!trace_has_error()) trace_add_error(kFeilArbeider, "Another process of the SDDP failed; this process ends");
  if (d.Loop.AvsluttVedFeil) {
    d.Loop.AvsluttVedFeil();
    return;
  }
  mark_collective_stop();
  trace_finish(true, 1, MPIProsess.ProsessNr, is_parallel(), TraceStop::RunError);
}

// The layout of absolute week `uke` into the week buffer's work record
// (reset first); false when no layout routine is bound or it gives the
// week none.
bool velg_oppsett(SDDPTilstand& t, MasterArbeiderdata& d, std::int32_t uke) {
  Ukebuffer& b = d.Uker;
  Ukeoppsett& o = b.oppsett;
  o.Lastperioder = 0;
  o.h = {};
  o.dataperiode = {};
  o.sekvensiell = false;
  o.timer = {};
  o.utdata.fw = 1.0f;
  o.utdata.detaljert = false;
  o.utdata.Detaljer = nullptr;
  o.Omraade = 1;
  b.har_oppsett = d.Ukeoppsett && d.Ukeoppsett(t, uke, o);
  return b.har_oppsett;
}

// Master: the detailed week block just unpacked into the week buffer
// written as a local final simulation writes it (SkrivDetaljuke over the
// area of the week's layout, the week of the chunk, store index `indeks`).
int skriv_detaljer(MasterArbeiderdata& d, const Ukemengder& u, std::int32_t indeks) {
  Ukebuffer& b = d.Uker;
  if (b.tilstand == nullptr) return 1;
  const SDDPTilstand& t = *b.tilstand;
  Detaljukedata v;
  v.omraade = b.oppsett.Omraade;
  v.n = t.AntModuler;
  v.referansevolum = b.referansevolum;
  v.produksjon = b.modul[0].span();
  v.tapping = b.modul[1].span();
  v.forbislipp = b.modul[2].span();
  v.flom = b.flom;
  v.tilsig = b.tilsig.span();
  // A sequential week's boundary volumes and stretch water values for the
  // sequential result files: the chunk's state-row tables hold the volume
  // at the start of each stretch and the stretch's water value; the end of
  // the week is the modules' end volumes.
  v.sekvenhet1 = t.Sekvenhet1;
  v.sekvenhet2 = t.Sekvenhet2;
  const Ukeoppsett& o = b.oppsett;
  const std::int32_t P = o.Lastperioder, r = b.prisres_tilstand[0].has_storage() ? b.prisres_tilstand[0].extent(1) : 0;
  const SDDPModell* m = t.modell;
  if (v.sekvenhet1 != 0 && o.sekvensiell && o.timer.size() >= sz(P) && P >= 1 && r >= v.n && m != nullptr &&
      m->Modulrad.size() >= sz(v.n) && b.prisres_tilstand[0].extent(2) >= P && b.prisres_tilstand[1].extent(2) >= P) {
    b.sekvvolum.assign(sz(P + 1) * sz(r), 0.0);
    b.sekvverdi.assign(sz(P) * sz(r), 0.0);
    for (std::int32_t k = 1; k <= P; ++k)
      for (std::int32_t j = 1; j <= r; ++j) {
        b.sekvvolum[sz(k - 1) * sz(r) + sz(j - 1)] = b.prisres_tilstand[0](j, k);
        b.sekvverdi[sz(k - 1) * sz(r) + sz(j - 1)] = b.prisres_tilstand[1](j, k);
      }
    for (std::int32_t i = 1; i <= v.n; ++i) {
      const std::int32_t j = m->Modulrad[sz(i - 1)];
      if (j >= 1 && j <= r) b.sekvvolum[sz(P) * sz(r) + sz(j - 1)] = b.referansevolum[sz(i - 1)];
    }
    v.sekv_rader = r;
    v.sekv_volum = b.sekvvolum;
    v.sekv_verdi = b.sekvverdi;
    v.sekv_timer = o.timer.first(sz(P));
  }
  return SkrivDetaljuke(v, u, t.Uke, indeks, b.detaljarbeid);
}

// The master's store of the week chunk just unpacked into the week buffer
// (scenario, price scenario and week of `t` as the chunk set them) over
// the week's layout chosen before the answer's chunks: SkrivDetsimUke.
// Returns its status; 1 when the layout has more load periods than the
// chunk.
int lagre_uke(SDDPTilstand& t, MasterArbeiderdata& d) {
  Ukebuffer& b = d.Uker;
  const Ukeoppsett& o = b.oppsett;
  if (!b.har_oppsett) return 0;
  const Ukeresultatvisning& v = d.Resultat.Uke;
  if (o.Lastperioder < 1 || o.Lastperioder > v.Lastperioder) {
    trace_add_error(kFeilArbeider, "Master: week " + std::to_string(t.Uke) + " has " +
                                       std::to_string(o.Lastperioder) + " load periods, the week results carry " +
                                       std::to_string(v.Lastperioder));
    return 1;
  }
  Ukemengder u;
  u.nper = o.Lastperioder;
  u.h = o.h;
  u.pris = b.pris;
  u.vannverdi = b.vannverdi;
  u.magasin = b.lagretenergi;
  u.flom = b.spill;
  u.tapping = b.ukemengder[0];
  u.regulerbart = b.ukemengder[1];
  u.uregulerbart = b.ukemengder[2];
  u.periodeflom = b.periodespill;
  u.fastkraft = b.fastkraft;
  u.brutto = b.brutto;
  u.pumpeforbruk = b.pumpeforbruk;
  u.priselastisk = b.prisavhengig;
  u.pumpet = b.pumpet;
  u.dataperiode = o.dataperiode;
  return SkrivDetsimUke(t, u, o.utdata);
}

// Worker: the week quantities of one final-simulation solve into the week
// buffer's views (load periods beyond the week's stay 0). False when the
// week has more load periods than the chunk carries.
bool behold_uke(const Ukemengder& u, Ukeresultatvisning& v) {
  if (u.nper > v.Lastperioder) return false;
  auto periode = [&u](std::span<const float> fra, std::span<float> til) {
    for (std::size_t i = 0; i < til.size(); ++i)
      til[i] = static_cast<std::int64_t>(i) < u.nper && i < fra.size() ? fra[i] : 0.0f;
  };
  periode(u.pris, v.Pris);
  periode(u.periodeflom, v.Periodespill);
  periode(u.fastkraft, v.Fastkraft);
  periode(u.brutto, v.Brutto);
  periode(u.pumpeforbruk, v.Pumpeforbruk);
  periode(u.priselastisk, v.Prisavhengig);
  periode(u.pumpet, v.Pumpet);
  if (v.Vannverdi) *v.Vannverdi = u.vannverdi;
  if (v.Spill) *v.Spill = u.flom;
  if (v.Ukemengder.size() >= 3) {
    v.Ukemengder[0] = u.tapping;
    v.Ukemengder[1] = u.regulerbart;
    v.Ukemengder[2] = u.uregulerbart;
  }
  return true;
}

// Worker: the scenario's price-result record of the solve, which the
// detailed chunk carries after the block, from the solve's week results:
// per load period k of the week (the record's further periods stay 0) the
// 2nd list the production energy, the 3rd the net market quantity, the 8th
// the energy used for pumping and the 9th the pumped energy (the week
// quantities); per module i the 1st table the production, the 4th the
// discharge, the 5th the bypass (the block's tables), the 6th the week's
// flood x h_k and the 7th the week's inflow x h_k (as the detailed week
// record spreads them); per state row j the 10th table the end volume and
// the 11th the water value of its node (the same in every load period), or
// in a sequential week the node's volume at the start of the stretch and
// its water value in the stretch.
// The record's sizes are those the buffer was bound with. False, error
// recorded, when the block or the week quantities do not cover them.
bool behold_prisresultat(const SDDPTilstand& t, const Detaljukedata& x, const Ukemengder& u, MasterArbeiderdata& d) {
  Ukebuffer& b = d.Uker;
  const Ukeresultatvisning& v = d.Resultat.Uke;
  const std::int32_t n = v.Prisresultat_n1, r = v.Prisresultat_n2, P = u.nper;
  const std::size_t nn = sz(std::max(n, 0)), rr = sz(std::max(r, 0)), pp = sz(std::max(P, 0));
  const bool dekket = x.produksjon.size() >= nn * pp && x.tapping.size() >= nn * pp &&
                      x.forbislipp.size() >= nn * pp && x.flom.size() >= nn && x.tilsig.size() >= nn &&
                      x.tilstandsvolum.size() >= rr && x.vannverdi.size() >= rr && u.h.size() >= pp &&
                      u.brutto.size() >= pp && u.priselastisk.size() >= pp && u.pumpeforbruk.size() >= pp &&
                      u.pumpet.size() >= pp && P <= b.prisres_liste[0].extent(1) &&
                      n <= b.prisres_tabell[0].extent(1) && r <= b.prisres_tilstand[0].extent(1);
  if (!dekket) {
    trace_add_error(kFeilArbeider, "Worker: the week results of week " + std::to_string(t.Uke) +
                                       " do not cover the price-result record's " + std::to_string(n) +
                                       " modules, " + std::to_string(r) + " state rows and " + std::to_string(P) +
                                       " load periods");
    return false;
  }
  for (std::int32_t k = 1; k <= P; ++k) {
    const std::size_t kk = sz(k - 1);
    const float h = u.h[kk];
    b.prisres_liste[0](k) = u.brutto[kk];
    b.prisres_liste[1](k) = u.priselastisk[kk];
    b.prisres_liste[2](k) = u.pumpeforbruk[kk];
    b.prisres_liste[3](k) = u.pumpet[kk];
    for (std::int32_t i = 1; i <= n; ++i) {
      const std::size_t ii = sz(i - 1), kol = kk * nn + ii;
      b.prisres_tabell[0](i, k) = x.produksjon[kol];
      b.prisres_tabell[1](i, k) = x.tapping[kol];
      b.prisres_tabell[2](i, k) = x.forbislipp[kol];
      b.prisres_tabell[3](i, k) = x.flom[ii] * h;
      b.prisres_tabell[4](i, k) = x.tilsig[ii] * h;
    }
    // A sequential week: the volume at the start of each stretch and the
    // stretch's water value (what the master's sequential result files
    // need); otherwise the week's end volume and water value.
    const bool sekv = !x.sekv_timer.empty() && x.sekv_timer.size() >= pp && x.sekv_rader >= r &&
                      x.sekv_volum.size() >= (pp + 1) * sz(x.sekv_rader) &&
                      x.sekv_verdi.size() >= pp * sz(x.sekv_rader);
    for (std::int32_t j = 1; j <= r; ++j) {
      const std::size_t i = kk * sz(x.sekv_rader) + sz(j - 1);
      b.prisres_tilstand[0](j, k) = sekv ? x.sekv_volum[i] : x.tilstandsvolum[sz(j - 1)];
      b.prisres_tilstand[1](j, k) = sekv ? x.sekv_verdi[i] : x.vannverdi[sz(j - 1)];
    }
  }
  return true;
}

// Worker: the detailed week block of the solve whose week data `data` just
// gave: notes what the data ask for and, for detailed results, copies the
// block of the run's detail hook into the week buffer (load periods beyond
// the week's stay 0). A hook without a block leaves none (the packing
// decides whether that is a failure). False, error recorded, when the
// block has another module count than the chunk or a list shorter than
// its modules and load periods.
bool behold_detaljer(SDDPTilstand& t, const Stegsvar& svar, const Ukeresultatdata& data, MasterArbeiderdata& d) {
  Ukebuffer& b = d.Uker;
  b.ukedata = true;
  b.ukedata_detaljert = data.utdata.detaljert;
  Detaljukedata x;
  if (!data.utdata.detaljert || !d.Detaljdata || !d.Detaljdata(t, svar, x)) return true;
  const std::int32_t n = t.AntModuler, P = data.mengder.nper;
  const std::size_t nn = sz(n), tabell = nn * sz(P);
  if (x.n != n) {
    trace_add_error(kFeilArbeider, "Worker: the detailed week block of week " + std::to_string(t.Uke) + " holds " +
                                       std::to_string(x.n) + " modules, the week results carry " + std::to_string(n));
    return false;
  }
  if (x.referansevolum.size() < nn || x.flom.size() < nn || x.tilsig.size() < nn || x.produksjon.size() < tabell ||
      x.tapping.size() < tabell || x.forbislipp.size() < tabell || b.referansevolum.size() < nn ||
      b.flom.size() < nn || b.tilsig.size() < static_cast<std::int64_t>(nn) || P > b.modul[0].extent(2)) {
    trace_add_error(kFeilArbeider, "Worker: the detailed week block of week " + std::to_string(t.Uke) +
                                       " does not cover its " + std::to_string(n) + " modules and " +
                                       std::to_string(P) + " load periods");
    return false;
  }
  const std::span<const float> tabeller[3] = {x.produksjon, x.tapping, x.forbislipp};
  for (std::int32_t i = 1; i <= n; ++i) {
    b.referansevolum[sz(i - 1)] = x.referansevolum[sz(i - 1)];
    b.flom[sz(i - 1)] = x.flom[sz(i - 1)];
    b.tilsig(i) = x.tilsig[sz(i - 1)];
    for (int q = 0; q < 3; ++q)
      for (std::int32_t k = 1; k <= P; ++k) b.modul[q](i, k) = tabeller[q][sz(k - 1) * nn + sz(i - 1)];
  }
  if (!behold_prisresultat(t, x, data.mengder, d)) return false;
  b.detaljer = true;
  b.detaljomraade = x.omraade;
  return true;
}

// Worker: decides whether the chunk of the current solve carries the
// detailed week block, as the master decides it: the week layout's
// detailed switch. False, error recorded, when the solve's week data
// disagree with the layout, or the block the layout asks for is missing or
// belongs to another area than the layout names.
bool detaljer_til_chunk(SDDPTilstand& t, MasterArbeiderdata& d) {
  Ukebuffer& b = d.Uker;
  Ukeresultatvisning& v = d.Resultat.Uke;
  v.Detaljert = velg_oppsett(t, d, t.Uke) && b.oppsett.utdata.detaljert;
  if (!b.ukedata || !d.Ukeoppsett) return true;
  const std::string uke = std::to_string(t.Uke);
  if (b.ukedata_detaljert != v.Detaljert) {
    trace_add_error(kFeilArbeider, "Worker: the week data and the week layout of week " + uke +
                                       " disagree on detailed results");
    return false;
  }
  if (!v.Detaljert) return true;
  if (!b.detaljer) {
    trace_add_error(kFeilArbeider, "Worker: week " + uke + " asks for detailed results, but the run gives no " +
                                       "detailed week block");
    return false;
  }
  if (b.detaljomraade != b.oppsett.Omraade) {
    trace_add_error(kFeilArbeider, "Worker: the detailed week block of week " + uke + " belongs to area " +
                                       std::to_string(b.detaljomraade) + ", the week layout names area " +
                                       std::to_string(b.oppsett.Omraade));
    return false;
  }
  return true;
}

// Worker: clears the buffer's week quantities and detailed week block
// before a solve (a solve without week results sends zeros).
void nullstill_uke(Ukebuffer& b) {
  for (auto* a : {&b.pris, &b.periodespill, &b.fastkraft, &b.brutto, &b.pumpeforbruk, &b.prisavhengig, &b.pumpet,
                  &b.ukemengder, &b.referansevolum, &b.flom})
    std::fill(a->begin(), a->end(), 0.0f);
  for (PArray<float, 2>& a : b.modul) std::fill(a.begin(), a.end(), 0.0f);
  for (PArray<float, 2>& a : b.prisres_tabell) std::fill(a.begin(), a.end(), 0.0f);
  for (PArray<float, 1>& a : b.prisres_liste) std::fill(a.begin(), a.end(), 0.0f);
  for (PArray<double, 2>& a : b.prisres_tilstand) std::fill(a.begin(), a.end(), 0.0);
  std::fill(b.tilsig.begin(), b.tilsig.end(), 0.0f);
  b.vannverdi = 0.0f;
  b.spill = 0.0f;
  b.ukedata = false;
  b.ukedata_detaljert = false;
  b.detaljer = false;
  b.detaljomraade = 0;
}

// Points the week views of the result supplement at the week buffer when
// the caller bound none; sizes it for `perioder` load periods and
// `tilstander` state rows (the price-result record).
void bind_ukebuffer(SDDPTilstand& t, MasterArbeiderdata& d, std::int32_t perioder, std::int32_t tilstander) {
  Ukeresultatvisning& v = d.Resultat.Uke;
  if (v.Brudd != nullptr) return;
  Ukebuffer& b = d.Uker;
  const std::int32_t P = std::max(perioder, 1), n = std::max(t.AntModuler, 0);
  for (auto* a : {&b.pris, &b.periodespill, &b.fastkraft, &b.brutto, &b.pumpeforbruk, &b.prisavhengig, &b.pumpet})
    a->assign(sz(P), 0.0f);
  b.ukemengder.assign(3, 0.0f);
  b.referansevolum.assign(sz(n), 0.0f);
  b.flom.assign(sz(n), 0.0f);
  v.Lastperioder = P;
  v.Detaljert = false;
  v.Overforing = &b.overforing;
  v.Pris = b.pris;
  v.Vannverdi = &b.vannverdi;
  v.Lagretenergi = &b.lagretenergi;
  v.Spill = &b.spill;
  v.Periodespill = b.periodespill;
  v.Ukemengder = b.ukemengder;
  v.Fastkraft = b.fastkraft;
  v.Brutto = b.brutto;
  v.Pumpeforbruk = b.pumpeforbruk;
  v.Prisavhengig = b.prisavhengig;
  v.Pumpet = b.pumpet;
  v.Referansevolum = b.referansevolum;
  for (int i = 0; i < 3; ++i) {
    b.modul[i].allocate_extents({std::max(n, 1), P});
    v.Modultabell[i] = &b.modul[i];
  }
  v.Flom = b.flom;
  b.tilsig.allocate_extents({std::max(n, 1)});
  v.Tilsig = &b.tilsig;
  const std::int32_t r = std::max(tilstander, 0);
  for (PArray<float, 2>& a : b.prisres_tabell) a.allocate_extents({std::max(n, 1), P});
  for (PArray<float, 1>& a : b.prisres_liste) a.allocate_extents({P});
  for (PArray<double, 2>& a : b.prisres_tilstand) a.allocate_extents({std::max(r, 1), P});
  v.Prisresultat = {&b.prisres_tabell[0], &b.prisres_liste[0], &b.prisres_liste[1], &b.prisres_tabell[1],
                    &b.prisres_tabell[2], &b.prisres_tabell[3], &b.prisres_tabell[4], &b.prisres_liste[2],
                    &b.prisres_liste[3], &b.prisres_tilstand[0], &b.prisres_tilstand[1]};
  v.Prisresultat_n1 = n;
  v.Prisresultat_n2 = r;
  v.Sluttverdi = &Forlengsdata.Sluttverdi;
  v.Markedsverdi = &Sluttsimdata.Markedsverdi;
  v.Sluttenergi = &Sluttsimdata.Sluttenergi;
  v.Sluttverdi1 = &Forlengsdata.Sluttverdi1;
  v.Sluttverdi2 = &Forlengsdata.Sluttverdi2;
  v.Brudd = b.bruddsummer ? b.bruddsummer : &b.brudd;
  b.bundet = true;
  if (d.Resultat.Energiekvivalent.size() < sz(n)) {
    b.energiekvivalent.assign(sz(n), 0.0f);
    d.Resultat.Energiekvivalent = b.energiekvivalent;
  }
  // The master chooses the week's layout once per answer, before its
  // chunks: its detailed switch says whether they carry the detailed block.
  if (!d.Resultat.VelgUke) {
    d.Resultat.VelgUke = [&d](std::int32_t uke, Ukeresultatvisning& v) {
      Ukebuffer& b = d.Uker;
      v.Detaljert = b.tilstand != nullptr && velg_oppsett(*b.tilstand, d, uke) && b.oppsett.utdata.detaljert;
      if (v.Detaljert && !b.oppsett.utdata.Detaljer) {
        b.oppsett.utdata.Detaljer = [&d](const Ukemengder& u, std::int32_t indeks, std::int32_t) {
          return skriv_detaljer(d, u, indeks);
        };
      }
      return 0;
    };
  }
  // The master keeps the carry value and the stored energy of each
  // trajectory for the next week's task packs.
  if (!d.Resultat.SkrivUke) {
    d.Resultat.SkrivUke = [&d](std::int32_t s, std::int32_t p) {
      Ukebuffer& b = d.Uker;
      ForlengsdataRecord& F = Forlengsdata;
      if (F.Sluttsimtabell.has_storage() && p <= F.Sluttsimtabell.upper(1) && s <= F.Sluttsimtabell.upper(2))
        F.Sluttsimtabell(p, s) = b.overforing;
      if (F.Startenergi.has_storage() && s <= F.Startenergi.upper(1) && p <= F.Startenergi.upper(2))
        F.Startenergi(s, p) = b.lagretenergi;
      // The week into the stores, as a local final simulation stores it.
      if (!d.Ukeoppsett || b.tilstand == nullptr) return 0;
      return lagre_uke(*b.tilstand, d);
    };
  }
}

void fill_supplements(SDDPTilstand& t, MasterArbeiderdata& d) {
  const Oppgavedimensjoner dim = oppgavedimensjoner(t);
  d.Oppgave.AntKuttuker = dim.Tk;
  const Ukeperiode* total = SDDPPekere.Totalperiode;
  d.Oppgave.Forsteuke = total ? total->forste : 1;
  d.Resultat.Forsteuke = d.Oppgave.Forsteuke;
  if (d.Oppgave.Lastperioder == 0) d.Oppgave.Lastperioder = dim.h;
  if (d.Resultat.Lastperioder == 0) d.Resultat.Lastperioder = dim.h;
  d.Oppgave.SerieSimulering = t.modell && t.modell->Kjorekontroll && flag(t.modell->Kjorekontroll->SerieSimulering);
  if (d.Laasesteg && !d.Oppgave.Tilleggsscenario) d.Oppgave.Tilleggsscenario = &d.Laasesteg->Tilleggsscenario;
  if (!d.Oppgave.Startenergi) d.Oppgave.Startenergi = &Forlengsdata.Startenergi;
  if (!d.Oppgave.Overforing) d.Oppgave.Overforing = &Forlengsdata.Sluttsimtabell;
  if (!t.Prissum.has_storage()) t.Prissum.allocate_extents({1});
  bind_ukebuffer(t, d, dim.h, dim.r);
  d.Uker.tilstand = &t;
}

// The stage-1 problems answered at the start price level in the current
// window (at least 1).
std::int32_t besvart_steg1(const MPIOppgavesett& sett, std::int32_t nivaa) {
  std::int32_t n = 0;
  for (std::int32_t j = std::max(Fordeling.ForsteOppgave, 1);
       j <= Fordeling.SisteOppgave && j <= sett.Oppgavefordeling.extent(1); ++j) {
    const MPIOppgave o = oppgave(sett, j);
    if (o.Type == kOppgaveBaklengs && o.Steg == 1 && o.Prisnivaa == nivaa && sett.Oppgavefordeling(j, 1) > 0) ++n;
  }
  return std::max(n, 1);
}

std::int32_t jobbprosent(const SDDPTilstand& t) { return t.Iter * 100 / std::max(SDDPParametre.STAITER + 2, 1); }

void jobb(const MasterArbeiderdata& d, int pct) {
  if (!flag(Programvalg.job)) return;
  if (d.Loop.Jobbframdrift) {
    d.Loop.Jobbframdrift(pct);
  } else {
    hpc_job_progress(pct);
  }
}

void ingen_sluttsim_linje() {
  console_write_line("");
  console_write_line("  Ikke avsluttende simulering");
}

}  // namespace

Fordelingsrutiner fordelingsrutiner(MasterArbeiderdata& d) {
  Fordelingsrutiner r;
  // The tasks of one stage carry the same cut block while the cut store
  // stands still: from the hand-out's start to the stage's cut work.
  d.Oppgave.Kuttminne.bruk = true;
  glem_kuttblokk(d.Oppgave);
  r.Fasestart = [&d](SDDPTilstand&, std::int32_t) { glem_kuttblokk(d.Oppgave); };
  r.Pakk = [&d](SDDPTilstand& t, std::int32_t w, std::int32_t j, std::int32_t fase) {
    return PakkOppgave(t, d.Oppgave, sett_av(d), w, j, fase);
  };
  r.PakkUt = [&d](SDDPTilstand& t, std::int32_t merke, std::int32_t w) {
    return PakkUtResultat(t, d.Resultat, sett_av(d), merke, w);
  };
  r.Stegarbeid = [&d](SDDPTilstand& t, std::int32_t fase) {
    MPIOppgavesett& sett = sett_av(d);
    if (fase == kFaseBaklengs) {
      Baklengsdata* b = d.Laasesteg ? d.Laasesteg->Baklengs : nullptr;
      if (!b) return;
      const std::int32_t u = std::max(t.AntPrisnivaa, 1);
      const std::int32_t problemer = (Fordeling.SisteOppgave - Fordeling.ForsteOppgave + 1) / u;
      BaklengsStegarbeid(t, *b, problemer, besvart_steg1(sett, b->Startprisnivaa));
    } else if (fase == kFaseSluttsim) {
      SluttsimStegarbeid(t, Fordeling.SisteOppgave - Fordeling.ForsteOppgave + 1);
    }
    glem_kuttblokk(d.Oppgave);
  };
  return r;
}

void SDDPMaster(SDDPTilstand& t, MasterArbeiderdata& d) {
  MPIOppgavesett& sett = sett_av(d);
  const SDDPLoopRutiner& loop = d.Loop;
  const Iterasjonsskjema skjema{true};
  const Fordelingsrutiner fr = fordelingsrutiner(d);
  Fordeling.FastRekkefolge = flag(Programvalg.fixedorder);
  const KjorekontrollRecord* kk = t.modell ? t.modell->Kjorekontroll : nullptr;
  const bool serie = kk && flag(kk->SerieSimulering);
  bool feilet = false;
  // 1.
  SDDPSkjema.OmkjoringHkorr = false;
  for (;;) {
    // 2. Pass start.
    init_pass(t, d);
    if (!t.Omkjoring && !alloker(t, d)) {
      feilet = true;
      break;
    }
    fill_supplements(t, d);
    const std::int32_t W = kuttperiode_uker(t);
    int rc = 0;
    auto fase = [&](std::int32_t f) {
      SDDPSkjema.NyIterasjon = true;
      rc = FordelOppgaver(t, f, sett, fr);
      if (d.EtterFase) d.EtterFase(t, f);
      return rc == 0;
    };
    bool ekstrasveip = false;
    bool sluttsim = true;
    // 3.-10. Cycles.
    while (!t.Sluttsimulering) {
      if (!ekstrasveip && is_master()) {
        console_write_line(baklengs_linje(t.Iter));
        jobb(d, jobbprosent(t));
      }
      ekstrasveip = false;
      // 4. Backward sweep.
      t.Steg = W + 1;
      if (loop.BaklengsGjennomlop) loop.BaklengsGjennomlop(t);
      t.Steg = W + 1;
      if (!fase(kFaseBaklengs)) break;
      // 5.-7.
      const Iterasjonsutfall utfall = VurderIterasjon(t, skjema, loop);
      if (utfall == Iterasjonsutfall::Feil) {
        rc = kFeilKonvergensdata;
        break;
      }
      if (utfall == Iterasjonsutfall::IngenSluttsim) {
        sluttsim = false;
        break;
      }
      if (utfall == Iterasjonsutfall::Ekstrasveip) {
        ekstrasveip = true;
        continue;
      }
      // 8.
      if (t.Sluttsimulering) break;
      // 9. Forward pass: one seed for the pass, carried by its task packs.
      ForberedForlengsPass(t, loop);
      Fordeling.Passfro = passfro(false);
      t.Steg = 0;
      if (!fase(kFaseForlengs)) break;
      // 10.
      if (serie) RingAvStarttilstander(t);
    }
    if (rc != 0) {
      feilet = true;
    } else if (sluttsim) {
      // 11. Final simulation.
      if (flag(Programvalg.strategi)) {
        t.Sluttsimulering = false;
        if (is_master()) ingen_sluttsim_linje();
      } else {
        SDDPSkjema.NyIterasjon = true;
        if (loop.InitSluttsimulering) loop.InitSluttsimulering(t);
        const std::int32_t P = sett.AntArbeidere;
        const Ukeperiode* pass = SDDPPekere.Passperiode;
        const std::int32_t uker = pass ? pass->antall : 0;
        for (std::int32_t w = 1; w <= uker && t.StartkuttPerSteg.has_storage() && w <= t.StartkuttPerSteg.upper(1);
             ++w) {
          const bool finnes = t.Startkuttabell.has_storage() && w <= t.Startkuttabell.upper(1) &&
                              P <= t.Startkuttabell.upper(2) && P >= 1;
          const std::int32_t n = finnes ? t.Startkuttabell(w, P) : 0;
          t.StartkuttPerSteg(w) = std::max(n, 0);
        }
        Fordeling.Passfro = passfro(false);
        t.Steg = 0;
        if (!fase(kFaseSluttsim)) feilet = true;
        // 12.
        if (!feilet && serie) SkrivSerieStartmagasin(t);
      }
    }
    // 13. Pass end: a failed hand-out writes nothing and starts no rerun.
    if (feilet) {
      if (feilstatus(t) == 0) feilstatus(t) = kFeilArbeider;
      avslutt_pass(t, d);
      break;
    }
    if (d.SkrivKuttOgRapporter) d.SkrivKuttOgRapporter(t);
    SjekkHogdekorreksjon(t, d.SumStartkost);
    avslutt_pass(t, d);
    jobb(d, 100);
    if (t.Hogdeomkjoring && feilstatus(t) == 0) {
      SDDPSkjema.OmkjoringHkorr = true;
      continue;
    }
    break;
  }
  SDDPSkjema.OmkjoringHkorr = false;
  // 13.6 The finish message to every worker.
  if (sett.OppgavePakke.has_storage() || sett.AntArbeidere > 0) {
    const std::int32_t P = std::max(sett.AntArbeidere, antall_prosesser() - 1);
    for (std::int32_t p = 1; p <= P; ++p) {
      if (SendMPIPakke(p, 0, sett.OppgavePakke.span()) != 0) break;
    }
  }
  felles_slutt(d, feilet);
}

void SDDPArbeider(SDDPTilstand& t, MasterArbeiderdata& d) {
  MPIOppgavesett& sett = sett_av(d);
  Laasestegdata* ld = d.Laasesteg;
  Baklengsdata* b = ld ? ld->Baklengs : nullptr;
  const SDDPLoopRutiner& loop = d.Loop;
  // The worker's backward solves are shares of a distributed stage: its
  // communicator reports the run's processes and has no collectives (the
  // sweep and stage return before any on a worker in this scheme).
  struct Arbeiderkomm final : Baklengskommunikator {
    std::int32_t prosessnummer() const override { return std::max(MPIProsess.ProsessNr, 1); }
    std::int32_t antall_prosesser() const override { return std::max(MPIProsess.AntProsesser, 2); }
    void barriere() override {}
    void samle(std::span<const double>, std::span<double>, std::span<const int>, std::span<const int>) override {}
    void samle(std::span<const std::int32_t>, std::span<std::int32_t>) override {}
    void summer_til_null(std::span<const float>, std::span<float>) override {}
  } komm;
  struct Kommvakt {  // gives the backward data its communicator back, also when a stop unwinds
    Baklengsdata* b;
    Baklengskommunikator* forrige;
    ~Kommvakt() {
      if (b) b->komm = forrige;
    }
  } kommvakt{b, b ? b->komm : nullptr};
  if (b) b->komm = &komm;
  if (ld && ld->Stegseam) t.Stegseam = ld->Stegseam;

  // 1. The LP solver, with no basis kept from an earlier pass (as at the
  // rerun below).
  {
    const int status = loop.AapneLPLoser ? loop.AapneLPLoser() : AAPNE_LPLOSER("");
    feilstatus(t) = status;
    if (status != 0) trace_add_error(kFeilLPLoser, "Error opening LP-solver.");
    NY_LPPASS();
  }
  // 2.
  init_pass(t, d);
  SDDPSkjema.OmkjoringHkorr = false;
  bool feilet = !alloker(t, d);
  fill_supplements(t, d);
  // The week results of a final-simulation solve go into the answer's chunks.
  // The process's two week hooks are wrapped for the loop and given back at
  // its end, also when a stop unwinds it.
  std::function<void(SDDPTilstand&, const Stegsvar&)> ukeresultat = Forlengsdata.UkeResultat;
  std::function<bool(SDDPTilstand&, const Stegsvar&, Ukeresultatdata&)> ukedata = Sluttsimdata.Ukedata;
  struct Tilbakestill {
    std::function<void(SDDPTilstand&, const Stegsvar&)>& ukeresultat;
    std::function<bool(SDDPTilstand&, const Stegsvar&, Ukeresultatdata&)>& ukedata;
    ~Tilbakestill() {
      Forlengsdata.UkeResultat = ukeresultat;
      Sluttsimdata.Ukedata = ukedata;
    }
  } tilbakestill{ukeresultat, ukedata};
  Forlengsdata.UkeResultat = [&d, &sett, &ukeresultat](SDDPTilstand& ts, const Stegsvar& svar) {
    if (d.Uker.bundet) nullstill_uke(d.Uker);
    if (ukeresultat) ukeresultat(ts, svar);
    if (!ts.Sluttsimulering || !sett.ResultatPakke.has_storage()) return;
    ForlengsdataRecord& F = Forlengsdata;
    const std::int32_t s = ts.Scenario, p = ts.Prisscenario;
    if (F.Sluttsimtabell.has_storage() && p <= F.Sluttsimtabell.upper(1) && s <= F.Sluttsimtabell.upper(2))
      d.Uker.overforing = F.Sluttsimtabell(p, s);
    if (F.Startenergi.has_storage() && s <= F.Startenergi.upper(1) && p <= F.Startenergi.upper(2))
      d.Uker.lagretenergi = F.Startenergi(s, p);
    if (d.Uker.bundet && !detaljer_til_chunk(ts, d)) feilstatus(ts) = 1;
    if (SamleScenarioResultat(ts, d.Resultat, sett.ResultatPakke.span(), d.Resultat.Pakkeposisjon, true) != 0) {
      trace_add_error(kFeilArbeider, "Worker: the week results do not fit the result pack");
      feilstatus(ts) = 1;
    }
  };
  // The week quantities of a final-simulation solve are kept for its chunk.
  if (ukedata) {
    Sluttsimdata.Ukedata = [&d, &ukedata](SDDPTilstand& ts, const Stegsvar& svar, Ukeresultatdata& data) {
      if (!ukedata(ts, svar, data)) return false;
      if (d.Uker.bundet && !behold_uke(data.mengder, d.Resultat.Uke)) {
        trace_add_error(kFeilArbeider, "Worker: week " + std::to_string(ts.Uke) + " has more load periods than " +
                                           "its week results carry");
        feilstatus(ts) = 1;
      } else if (d.Uker.bundet && !behold_detaljer(ts, svar, data, d)) {
        feilstatus(ts) = 1;
      }
      return true;
    };
  }
  std::int32_t bak_steg = kIngenBaklengsSteg, bak_nivaa = 0, fram_steg = 0, framgjennomlop = 0;
  bool sendte_feil = false;

  while (!feilet) {
    // 3.
    int kilde = 0, merke = 0;
    if (MottaMPIPakke(MPIProsess.ProsessNr == 0 ? 1 : MPIProsess.ProsessNr, kilde, merke, sett.OppgavePakke.span()) !=
        0) {
      feilet = true;
      break;
    }
    // 4.
    const std::int32_t type = LesOppgave(sett, merke, t);
    if (type == kOppgaveSlutt) {
      // 6, type 4: the finish.
      if (loop.LukkLPLoser) {
        loop.LukkLPLoser();
      } else {
        LUKK_LPLOSER();
      }
      if (d.SkrivKuttOgRapporter) d.SkrivKuttOgRapporter(t);
      avslutt_pass(t, d);
      break;
    }
    const std::uint64_t fro = oppgavefro_les(sett);
    int pk = PakkUtOppgave(t, d.Oppgave, sett, type);
    // 5. The first task of a head-correction rerun.
    if (SDDPSkjema.OmkjoringHkorr) {
      if (t.Hogdeomkjoring && feilstatus(t) == 0) SjekkHogdekorreksjon(t, d.SumStartkost);
      // The pass set-up reads the rerun flag (the files of the first pass).
      const bool omkjoring = t.Omkjoring;
      avslutt_pass(t, d);
      t.Omkjoring = omkjoring;
      init_pass(t, d);
      // The rerun's loads start as a fresh process's would: the bases the
      // first pass kept are dropped, the solver stays open.
      NY_LPPASS();
      fill_supplements(t, d);
      SDDPSkjema.OmkjoringHkorr = false;
      (void)LesOppgave(sett, merke, t);
      pk = PakkUtOppgave(t, d.Oppgave, sett, type);
      // The new pass state holds no stage LP and no price state.
      SDDPSkjema.NyIterasjon = true;
    }
    // A forward or final-simulation task that starts a pass is unpacked
    // again after the pass's set-up below.
    const bool ny_framover = type != kOppgaveBaklengs && SDDPSkjema.NyIterasjon;
    if (pk != 0 && !ny_framover) {
      trace_add_error(kFeilArbeider, "Worker: task " + std::to_string(merke) + " could not be unpacked");
      feilstatus(t) = 1;
    }
    // 6.
    if (pk == 0 && type == kOppgaveBaklengs && b) {
      const std::int32_t steg = t.Steg, nivaa = t.Prisnivaa, problem = t.Problem;
      if (SDDPSkjema.NyIterasjon) {
        BaklengsGjennomlop(t, *b);
        SDDPSkjema.NyIterasjon = false;
        bak_steg = kIngenBaklengsSteg;
      }
      t.Steg = steg;
      t.Prisnivaa = nivaa;
      t.Problem = problem;
      if (steg < bak_steg) {
        BaklengsSteg(t, *b);
        bak_steg = steg;
        bak_nivaa = 0;
      }
      // Tasks of a stage may come at any of its price levels in any order
      // (a worker that has used up its own run of the stage takes tasks of
      // another run).
      if (bak_nivaa != nivaa) {
        SettPrisnivaa(t, *b);
        bak_nivaa = nivaa;
      }
      t.Prisnivaa = nivaa;
      t.Problem = problem;
      // The problem's coefficients are accumulated from zero.
      const std::int32_t L = t.Lager.Kuttlengde;
      if (t.LokalKuttkoeff.has_storage() && problem >= 1 && problem <= t.LokalKuttkoeff.extent(2))
        for (std::int32_t l = 1; l <= std::min(L, t.LokalKuttkoeff.extent(1)); ++l) t.LokalKuttkoeff(l, problem) = 0.0;
      // The extra sweep's trial states read the inflow history of the
      // scenario the task pack named.
      PArray<std::int32_t, 2>* tillegg = d.Oppgave.Tilleggsscenario;
      b->Tilleggsscenario = tillegg && tillegg->has_storage() ? tillegg : nullptr;
      LosBaklengsScenario(t, *b, problem);
      t.Steg = steg;
      t.Prisnivaa = nivaa;
      t.Problem = problem;
    } else if ((pk == 0 || ny_framover) && (type == kOppgaveForlengs || type == kOppgaveSluttsim)) {
      const std::int32_t steg = t.Steg, scenario = t.Scenario;
      if (SDDPSkjema.NyIterasjon) {
        if (type == kOppgaveForlengs) {
          ForberedForlengsPass(t, loop);
          ++framgjennomlop;
          if (PrintIteraListe) {
            const auto& liste = *PrintIteraListe;
            Programvalg.printlp = std::find(liste.begin(), liste.end(), framgjennomlop) != liste.end() ? -1 : 0;
          }
        } else if (loop.InitSluttsimulering) {
          loop.InitSluttsimulering(t);
        } else {
          InitSluttsimulering(t);
        }
        t.Sluttsimulering = type == kOppgaveSluttsim;
        Forlengsdata.GittFro = fro;
        ForlengsGjennomlop(t);
        Forlengsdata.GittFro.reset();
        fram_steg = 0;
        // The task's own values again, over what the set-up cleared or made
        // (a first task after stage 1 carries the start energies and carry
        // values, whose tables the set-up allocates).
        (void)LesOppgave(sett, merke, t);
        pk = PakkUtOppgave(t, d.Oppgave, sett, type);
        SDDPSkjema.NyIterasjon = false;
        SDDPSkjema.OmkjoringHkorr = false;
        if (pk != 0) {
          trace_add_error(kFeilArbeider, "Worker: task " + std::to_string(merke) + " could not be unpacked");
          feilstatus(t) = 1;
        }
      }
      t.Steg = steg;
      t.Scenario = scenario;
      d.Resultat.Pakkeposisjon = 1;
      if (pk == 0) {
        if (fram_steg < steg) {
          ForlengsSteg(t);
          fram_steg = steg;
        }
        t.Scenario = scenario;
        LosForlengsScenario(t);
        t.Steg = steg;
        t.Scenario = scenario;
      }
    }
    // 7.
    std::int64_t slutt = 0;
    const bool pakket = PakkResultat(t, d.Resultat, sett, type, &slutt) == 0;
    if (!pakket && feilstatus(t) == 0) {
      trace_add_error(kFeilArbeider, "Worker: the answer to task " + std::to_string(merke) + " does not fit its pack");
      feilstatus(t) = 1;
    }
    // 8.
    std::int32_t svar = merke;
    if (feilstatus(t) != 0) {
      trace_add_error(kFeilArbeider, "Error in worker process. Exiting.");
      svar = 0;
      sendte_feil = true;
    }
    // 9. Only the front part the answer filled travels (the master reads
    // no further): a backward answer is a few hundred doubles of a pack
    // sized for the final simulation's week chunks. The worker does not
    // wait for the master to take the answer in; it goes on to receive
    // its next task (the send is closed before the next answer or at the
    // end of the loop).
    const std::int64_t lengde = pakket && slutt > 1 ? slutt - 1 : sett.ResultatPakke.size();
    if (SendMPIPakkeUtenVent(0, svar, sett.ResultatPakke.span(), lengde) != 0) {
      feilet = true;
      break;
    }
  }
  if (!feilet && FullforMPIPakker() != 0) feilet = true;
  felles_slutt(d, feilet || sendte_feil);
}

void koble_ukeresultater(MasterArbeiderdata& d, Ukeoppsettrutine oppsett, Bruddsummer* brudd) {
  d.Ukeoppsett = std::move(oppsett);
  d.Uker.bruddsummer = brudd;
}

void KobleMasterArbeiderkjoring(Kjorekoblinger& k, SDDPRutiner& r, Laasestegdata& ld, MasterArbeiderdata& d,
                                Ukeoppsettrutine oppsett, double* sum_startkost) {
  KobleLaasestegkjoring(k, r, ld, sum_startkost);
  d.Laasesteg = &ld;
  d.Loop = laasesteg_rutiner(ld);
  koble_iterasjonsstatistikk(d.Loop, k);
  d.SumStartkost = sum_startkost;
  koble_ukeresultater(d, std::move(oppsett), &k.Brudd);
  d.Detaljdata = [&k](SDDPTilstand& t, const Stegsvar& svar, Detaljukedata& x) {
    return k.Detaljdata && k.Detaljdata(t, svar, x);
  };
  sett_master_arbeider_rutiner(r, d);
}

void sett_master_arbeider_rutiner(SDDPRutiner& r, MasterArbeiderdata& d) {
  if (!d.SkrivKuttOgRapporter) d.SkrivKuttOgRapporter = r.SkrivKuttOgRapporter;
  r.SDDPMaster = [&d](SDDPTilstand& t) { SDDPMaster(t, d); };
  r.SDDPArbeider = [&d](SDDPTilstand& t) { SDDPArbeider(t, d); };
  r.FrigiPakker = [&d](SDDPTilstand&) {
    MPIOppgavesett& sett = sett_av(d);
    sett = MPIOppgavesett{};
  };
}

}  // namespace vardolin
