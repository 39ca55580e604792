// The final simulation's week quantities from the real stage (see
// real_stage_week.hpp).
#include "sddp/runhooks/real_stage_week.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "sddp/forward/forward_pass.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// Turns the solve a RealStage has just made into the structures the final simulation reads: the
// week quantities, the breach basis and the detailed week block. The week quantities come first,
// because they fill b.resultat, from which the detailed block is built; the breach basis reads the
// stage itself. Many of the spans handed out point into the binding's own buffers or into the
// stage, so they describe one solve and must be used before the next one refills them. Stored
// energy and carry pass from one week to the next through the Forlengsdata tables.
std::size_t z(std::int32_t i) { return static_cast<std::size_t>(i); }

}  // namespace

// The result record is a reference into the binding, not a local, because the spans placed in data
// must still be valid after the return.
bool ukedata_fra_realstage(RealStageUkekobling& b, SDDPTilstand& t, Ukeresultatdata& data) {
  if (b.steg == nullptr) return false;
  RealStage& steg = *b.steg;
  PArray<float, 2>& energi = Forlengsdata.Startenergi;
  PArray<float, 2>& baere = Forlengsdata.Sluttsimtabell;
  const std::int32_t s = t.Scenario, p = t.Prisscenario;
  // The two tables are indexed in opposite order: stored energy by (scenario, price scenario), the
  // carry by (price scenario, scenario). The bounds are tested in the same order as the lookups
  // below use.
  const bool har_energi = energi.has_storage() && s >= energi.lower(1) && s <= energi.upper(1) &&
                          p >= energi.lower(2) && p <= energi.upper(2);
  const bool har_baere = baere.has_storage() && p >= baere.lower(1) && p <= baere.upper(1) &&
                         s >= baere.lower(2) && s <= baere.upper(2);
  // The scenario's stored energy and carry entry run from week to week; a
  // scenario outside the tables would start its week from nothing.
  if (!har_energi || !har_baere) {
    // When both entries are lacking, the message names the stored energy.
    trace_add_error(kFeilForlengsLosning, std::string("Final simulation: no ") +
                                              (har_energi ? "carry entry" : "stored energy") + " of scenario " +
                                              std::to_string(s) + ", price scenario " + std::to_string(p));
    return false;
  }
  // The stage works on local copies, and the tables are written back after it succeeds. A failed
  // week therefore leaves the scenario's stored energy and carry as the week before left them.
  real4 lagret = energi(s, p);
  real4 ubalanse = baere(p, s);
  RealStageUkeresultat& r = b.resultat;
  // A run that makes new cuts (run codes 0 and 1) forms the week's head
  // terms in its final simulation; a pure simulation does not.
  const bool hogde = t.modell != nullptr && t.modell->Kjorekode < 2;
  if (steg.Ukeresultat(r, lagret, ubalanse, hogde ? 1 : 2) != 0) return false;
  energi(s, p) = lagret;
  baere(p, s) = ubalanse;

  const Steginndata& in = steg.steginndata();
  const std::int32_t P = r.nper, N = r.nmod;
  // A zero per load period, kept in the binding so that the span for the per-period spillage has
  // storage that outlives this call.
  b.nuller.assign(z(P), 0.0F);
  Ukemengder& u = data.mengder;
  u.nper = P;
  u.h = in.andel.first(z(P));
  u.pris = r.pris;
  u.vannverdi = r.ut.midlere_vannverdi;
  u.magasin = lagret;
  u.flom = r.ut.flomenergi;
  u.tapping = r.ut.produksjonsenergi;
  u.regulerbart = r.ut.tilsigsenergi;
  u.uregulerbart = r.ut.ekstra;
  u.periodeflom = b.nuller;
  u.fastkraft = r.last;  // the load-period right-hand sides the solve met
  u.brutto = r.Eprod;
  u.pumpeforbruk = r.Ep;
  u.priselastisk = r.U;
  u.pumpet = r.Es;
  // A map shorter than the P load periods is passed on as empty, which the detailed writer takes
  // to mean that the layout has no mapping to apply.
  u.dataperiode = in.trinnsett.size() >= z(P) ? in.trinnsett.first(z(P)) : std::span<const std::int32_t>{};

  // Floods of the reservoirs (modules with a reservoir state).
  data.flom.clear();
  // Two numberings meet here: k is the position in the state order and m the module there. With
  // module 3 in first position, the spill and end volume come from index 2 of the results, but the
  // maximum volume from index 0 of the stage's list.
  for (std::int32_t k = 1; k <= std::min(in.R, N); ++k) {
    if (z(k) > in.Tilstandsrekkefolge.size()) break;
    const std::int32_t m = in.Tilstandsrekkefolge[z(k - 1)];
    if (m < 1 || m > N) continue;
    Flompost f;
    f.modulnummer = z(m) <= b.Modulnummer.size() ? b.Modulnummer[z(m - 1)] : m;
    if (z(m) <= b.Modulnavn.size()) f.navn = b.Modulnavn[z(m - 1)];
    f.flom = r.Sp[z(m - 1)];
    f.maksvolum = z(k) <= in.VolMaksSlutt.size() ? static_cast<float>(in.VolMaksSlutt[z(k - 1)]) : 0.0F;
    const bool ref = t.Referansevolum.has_storage() && m >= t.Referansevolum.lower(1) && m <= t.Referansevolum.upper(1);
    // The state's own table is looked up by module number m, while the stage's fallback list is
    // looked up by state position k; swapping the two would give a module another one's reference.
    f.referanse = ref ? t.Referansevolum(m)
                      : (z(k) <= in.Referansevolum.size() ? static_cast<float>(in.Referansevolum[z(k - 1)]) : 0.0F);
    f.fylling = r.Vend[z(m - 1)];
    data.flom.push_back(std::move(f));
  }
  data.prispunkter = Forlengsdata.Prispunkter && !Forlengsdata.Prispunkter(t.Uke).empty();
  const SDDPModell* modell = t.modell;
  // Scenario 1 reads entry 0 of the year list. A scenario beyond the list is reported under its
  // own number.
  data.tilsigsaar = modell && s >= 1 && z(s) <= modell->Scenarioaar.size() ? modell->Scenarioaar[z(s - 1)] : s;
  data.utdata.fw = in.diskonto;
  const Ukeperiode* sim = modell && modell->Kjorekontroll ? modell->Kjorekontroll->Simuleringsperiode.get() : nullptr;
  if (sim) {
    data.utdata.forste_uke = sim->forste;
    data.utdata.siste_uke = sim->siste;
  } else if (SDDPPekere.Passperiode) {
    data.utdata.forste_uke = SDDPPekere.Passperiode->forste;
    // The period gives its first week and a count, so the last week is inclusive: first week 10
    // with 5 weeks ends in week 14.
    data.utdata.siste_uke = SDDPPekere.Passperiode->forste + SDDPPekere.Passperiode->antall - 1;
  }
  data.utdata.detaljert = b.detaljert;
  data.hogdeledd = hogde ? std::span<const double>(r.hd) : std::span<const double>{};
  return true;
}

// Works on the stage's present solution and does not need b.resultat. The checks come before the
// binding's buffers are touched, so a refused call keeps their former contents.
bool bruddgrunnlag_fra_realstage(RealStageUkekobling& b, Bruddgrunnlag& g) {
  if (b.steg == nullptr) return false;
  const RealStage& steg = *b.steg;
  const std::span<const double> x = steg.kolonneverdier();
  const std::span<const double> ovre = steg.ovregrenser();
  const std::span<const double> duale = steg.lastduale();
  const Steginndata& in = steg.steginndata();
  const std::int32_t N = in.N, P = in.P;
  if (x.empty() || ovre.empty() || duale.size() < z(P) || in.uke_data == nullptr || in.topologi == nullptr ||
      in.Tilstandsrekkefolge.size() < z(N) || in.andel.size() < z(P))
    return false;
  b.pris.resize(z(P));
  // The first P row duals are taken as the load-period prices. The float copy goes to v.pris,
  // while v.losningspris keeps the double values.
  for (std::int32_t p = 0; p < P; ++p) b.pris[z(p)] = static_cast<float>(duale[z(p)]);
  const PArray<std::int32_t, 2>& T = *in.topologi;
  b.tapp_mottaker.assign(z(N), 0);
  b.forbi_mottaker.assign(z(N), 0);
  b.nodeliste.resize(z(N));
  for (std::int32_t m = 1; m <= N; ++m) {
    // A module outside the topology table, or a table with fewer than two columns, keeps receiver
    // 0 for both discharge and bypass.
    if (m <= T.extent(1) && T.extent(2) >= 2) {
      b.tapp_mottaker[z(m - 1)] = T(m, 1);
      b.forbi_mottaker[z(m - 1)] = T(m, 2);
    }
  }
  for (std::int32_t k = 1; k <= N; ++k) {
    const std::int32_t m = in.Tilstandsrekkefolge[z(k - 1)];
    // The group node is looked up by module but stored by state position. A position without a
    // positive group node stands for itself, so position 4 gets node 4.
    const std::int32_t node = m >= 1 && z(m) <= in.gruppenode.size() ? in.gruppenode[z(m - 1)] : 0;
    b.nodeliste[z(k - 1)] = node > 0 ? node : k;
  }
  Bruddvisning& v = g.visning;
  v.nmod = N;
  v.nper = P;
  v.S = in.S;
  v.andel = in.andel.first(z(P));
  // The spans are taken after the vectors have their final size, since a later resize could move
  // the storage they point at.
  v.pris = b.pris;
  v.losningspris = duale;
  v.energiekvivalent = in.uke_data->AkkEnergiekvivalent;
  v.tilstandsrekkefolge = in.Tilstandsrekkefolge.first(z(N));
  v.forbi_mottaker = b.forbi_mottaker;
  v.tapp_mottaker = b.tapp_mottaker;
  v.nodeliste = b.nodeliste;
  g.x = x;
  g.ovre = ovre;
  g.ncol = static_cast<std::int32_t>(x.size());
  g.info = &steg.kolonneinfo();
  return true;
}

// Needs the week results that ukedata_fra_realstage left in b.resultat for the same solve. The
// size check covers the production table of N modules by P load periods, and the spill and end
// volumes per module.
bool detaljdata_fra_realstage(RealStageUkekobling& b, const SDDPTilstand& t, Detaljukedata& d) {
  if (b.steg == nullptr) return false;
  const RealStageUkeresultat& r = b.resultat;
  const std::int32_t N = r.nmod, P = r.nper;
  if (N < 1 || P < 1 || r.P.size() < z(N) * z(P) || r.Sp.size() < z(N) || r.Vend.size() < z(N)) return false;
  const Steginndata& in = b.steg->steginndata();
  const std::span<const double> tilsig = b.steg->nodetilsig();
  const std::int32_t M = in.M, S = std::max(in.S, 1);
  // A module's reservoir of the week is its volume at the end of the week,
  // as the week results leave it; t.Referansevolum holds the volumes the
  // stage's heads were built at (the start of the week or the mean
  // trajectory), which are not a result of this scenario's week.
  b.referanse.assign(r.Vend.begin(), r.Vend.begin() + static_cast<std::ptrdiff_t>(N));
  b.tilsig.assign(z(N), 0.0F);
  for (std::int32_t k = 1; k <= std::min<std::int32_t>(N, static_cast<std::int32_t>(in.Tilstandsrekkefolge.size()));
       ++k) {
    const std::int32_t m = in.Tilstandsrekkefolge[z(k - 1)];
    if (m < 1 || m > N) continue;
    double sum = 0.0;
    for (std::int32_t s = 1; s <= S; ++s) {
      // The inflows lie balance step by step with M nodes in each: with M = 4, step 2 and position
      // 3 is index 1 * 4 + 2 = 6. Entries past the end add nothing.
      const std::size_t i = z(s - 1) * z(M) + z(k - 1);
      if (i < tilsig.size()) sum += tilsig[i];
    }
    // Summed by state position but stored by module number, the order of the other per-module
    // lists in the block.
    b.tilsig[z(m - 1)] = static_cast<float>(sum);
  }
  // The state rows: the stage's nodes, then rows the week's stage holds
  // no node for, which store nothing and carry no water value.
  const std::span<const double> volum = b.steg->nodevolum(), verdi = b.steg->vannverdier();
  if (volum.size() < z(M) || verdi.size() < z(M)) return false;
  // At least M rows, so the two copies below fit even when the state counts fewer variables than
  // the stage has nodes. With 6 state variables and 4 nodes, rows 5 and 6 stay 0.
  const std::int32_t V = std::max(t.AntTilstandsvar, M);
  b.tilstandsvolum.assign(z(V), 0.0);
  b.tilstandsverdi.assign(z(V), 0.0);
  std::copy_n(volum.begin(), M, b.tilstandsvolum.begin());
  std::copy_n(verdi.begin(), M, b.tilstandsverdi.begin());
  d.omraade = b.omraade;
  d.n = N;
  d.referansevolum = b.referanse;
  d.produksjon = r.P;
  d.tapping = r.Q;
  d.forbislipp = r.B;
  d.flom = r.Sp;
  d.tilsig = b.tilsig;
  d.tilstandsvolum = b.tilstandsvolum;
  d.vannverdi = b.tilstandsverdi;
  // A sequential week's boundary volumes and stretch water values for the
  // sequential result files.
  d.sekvenhet1 = t.Sekvenhet1;
  d.sekvenhet2 = t.Sekvenhet2;
  // The order of the tests matters: stegverdier fills the two buffers, and is asked only when the
  // files are wanted and the week is sequential. Otherwise the hours stay empty, which tells the
  // writer to skip these files.
  if (t.Sekvensfiler && b.steg->sekvensiell_uke() && b.steg->stegverdier(b.sekvvolum, b.sekvverdi) &&
      in.timer.size() >= z(in.S)) {
    d.sekv_rader = M;
    d.sekv_volum = b.sekvvolum;
    d.sekv_verdi = b.sekvverdi;
    d.sekv_timer = in.timer.first(z(in.S));
  }
  return true;
}

// The hooks keep a reference to b and ignore the step answer they are handed, because the binding
// reaches the solve through its stage pointer.
void koble_realstage_ukedata(Kjorekoblinger& k, RealStageUkekobling& b) {
  k.Detaljdata = [&b](SDDPTilstand& t, const Stegsvar&, Detaljukedata& d) { return detaljdata_fra_realstage(b, t, d); };
  k.Ukedata = [&b](SDDPTilstand& t, const Stegsvar&, Ukeresultatdata& data) {
    return ukedata_fra_realstage(b, t, data);
  };
  k.Brudddata = [&b](SDDPTilstand&, const Stegsvar&, Bruddgrunnlag& g) { return bruddgrunnlag_fra_realstage(b, g); };
}

}  // namespace vardolin
