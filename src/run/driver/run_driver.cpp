// The run driver KjorModell: the step table, the status rules and the
// standard steps bound to the model's routines.
#include "run/driver/run_driver.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>

#include "area/marketdata/market_data.hpp"
#include "area/records/area_dataset.hpp"
#include "area/records/area_table.hpp"
#include "assembly/coupling/coupled_tables.hpp"
#include "assembly/couplingfiles/coupling_files.hpp"
#include "assembly/coupling/hydraulic_groups.hpp"
#include "assembly/modules/module_order.hpp"
#include "assembly/pumps/pump_tables.hpp"
#include "assembly/starttables/start_tables.hpp"
#include "run/driver/coupled_step.hpp"
#include "run/driver/data_steps.hpp"
#include "assembly/startres/dialog_tables.hpp"
#include "series/area/area_series.hpp"
#include "run/driver/week_source.hpp"
#include "price/model/price_model.hpp"
#include "price/series/price_series.hpp"
#include "price/profile/price_profiles.hpp"
#include "price/stages/stage_periods.hpp"
#include "assembly/period/run_period.hpp"
#include "assembly/period/week_penalties.hpp"
#include "config/penalty/penalty_file.hpp"
#include "inflow/sddp/sddp_setup.hpp"
#include "assembly/startres/start_dialog.hpp"
#include "assembly/tavo/tavo_selection.hpp"
#include "config/control/control_record.hpp"
#include "config/environment/environment.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "h5/write/h5_write_notice.hpp"
#include "hydro/input/hydro_input.hpp"
#include "hydro/links/series_links.hpp"
#include "inflow/fit/fit.hpp"
#include "inflow/readback/readback.hpp"
#include "config/parameters/sddp_parameters.hpp"
#include "restrictions/constraints/constraints_file.hpp"
#include "restrictions/constraints/reservoir_data.hpp"
#include "config/control/control_record.hpp"
#include "restrictions/model/dyn_model.hpp"
#include "restrictions/revision/revision_data.hpp"
#include "restrictions/revision/revision_plans.hpp"
#include "restrictions/weekcurves/week_capacity.hpp"
#include "restrictions/weekcurves/week_validity.hpp"
#include "restrictions/table/dyn_table.hpp"
#include "restrictions/startcost/start_cost_data.hpp"
#include "run/dialog/dialog_services.hpp"
#include "run/driver/sddp_step.hpp"
#include "sddp/cutfile/cut_file.hpp"
#include "sddp/reports/water_value_table.hpp"
#include "sddp/workfiles/week_files.hpp"
#include "stage/couplings/couplings.hpp"
#include "stage/trajectory/min_source.hpp"
#include "stage/trajectory/min_trajectory.hpp"
#include "market/objects/market_objects.hpp"
#include "market/residual/residual_files.hpp"
#include "price/periods/load_periods.hpp"
#include "results/detsim/detsim_declare.hpp"
#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_output.hpp"
#include "results/detsim/detsim_road2.hpp"
#include "results/enmres/enmres_create.hpp"
#include "results/enmres/enmres_results.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "util/calendar/calendar.hpp"
#include "util/console/console_mode.hpp"
#include "util/clock/today.hpp"
#include "util/control/control_file.hpp"
#include "util/currency/currency.hpp"
#include "util/files/files.hpp"
#include "util/files/folder_lock.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/screen/console_output.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/file_answers.hpp"
#include "util/terminal/flex.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// Stages a result file (it is written under a temporary name until the run
// puts it in place), unless something other than a file holds its name: the
// creation then fails at once on the name itself, not after the run.
void stage_resultatfil(std::string_view fil) {
  std::error_code ec;
  const std::filesystem::path sti(os_path(fil));
  if (std::filesystem::exists(sti, ec) && !std::filesystem::is_regular_file(sti, ec)) return;
  (void)stage_file(fil);
}

// The text of a trace entry, padded to its 60-character field.
std::string felt60(std::string s) {
  if (s.size() < 60) s.resize(60, ' ');
  return s;
}

// An input file that was found but could not be read: a line and a trace
// error naming it.
void melde_ulesbar(const std::string& navn) {
  const std::string tekst = "Cannot read input file: " + navn;
  console_write_line(" " + tekst);
  trace_add_error(kDriverFilFeilkode, felt60(tekst));
}

// The file name `fil`, followed by the dataset whose read failed last when
// `fil` is an HDF5 input that the reading layer reported on.
std::string med_datasett(const std::string& fil) {
  const std::string& datasett = h5r_layer().h5r_failed_dataset;
  if (datasett.empty() || trimmed(fil) != trimmed(Standardfilnavn.model)) return fil;
  return std::string(trimmed(fil)) + " (dataset " + datasett + ")";
}

// After a failed creation of the detailed results: the run goes on without
// them. The file's entry is closed and its half-made temporary file
// removed, and the writing layer's failure is cleared so that it is not
// taken for a failure of the next result file; the file is remembered for
// the end of the run.
void uten_detaljfil(Driverdata& d) {
  const std::string fil(detsimres_file_name(1));
  detsimres_close(1);
  discard_staged_file(fil);
  h5w_hdferr() = 0;
  resfile_status() = 0;
  d.Detaljfeil = fil;
}

// The terminal layer's last answer was EXIT or "^".
bool dialog_forlatt() { return FLEX_EXIT_CODE('E') > 0; }

// A step whose routine this build does not hold and whose output nothing
// later needs: it does nothing.
std::function<int(Driverdata&)> uten_virkning() {
  return [](Driverdata&) { return 0; };
}

// The name of DYNMODELL with the run's result extension.
std::string dynmodell_navn(std::int32_t antall_omrader) {
  std::string navn = "DYNMODELL";
  SET_RESULT_EXTENSION(antall_omrader, 0, navn);
  return navn;
}

// What the step table does with a step's status; returns true when the run
// goes to the common exit.
bool ta_status(const Drivertrinn& t, int status, Driverdata& d) {
  if (status == 0) return false;
  switch (t.art) {
    case Statusart::Kjore:
      d.arg.Kjorestatus = status;
      return true;
    case Statusart::Stopp:
      d.arg.Stoppstatus = status;
      return true;
    case Statusart::SDDP:
      d.SDDPStatus = status;
      return false;
    case Statusart::Fortsett:
    case Statusart::Ingen:
      return false;
  }
  return false;
}

// The data set's current area, or null after a console line and an error
// naming the step when its index lies outside the area table.
Omraade* gjeldende_omraade(Driverdata& d, std::string_view trinn) {
  const std::int32_t a = d.Omraade->GjeldendeOmraade;
  if (a >= 1 && static_cast<std::size_t>(a) <= d.Omraade->Omraader.size()) return &d.Omraade->omraade(a);
  const std::string tekst = std::string(trinn) + ": the current area " + std::to_string(a) +
                            " is not in the area table of " + std::to_string(d.Omraade->Omraader.size()) + " areas";
  console_write_line(" " + tekst);
  trace_add_error(kDriverTrinnFeilkode, tekst);
  return nullptr;
}

// The last week the PQ curves read from model.h5 are made to cover: the
// longest run the dialog's week questions allow.
constexpr std::int32_t kKurverDekkerMaks = 1300;

// The run's first and last week (steps after 17, which ends the run when
// the dialog left no run period).
std::int32_t forste_uke(const Driverdata& d) { return d.Kjorekontroll.Totalperiode->forste; }
std::int32_t siste_uke(const Driverdata& d) { return d.Kjorekontroll.Totalperiode->siste; }

// The run's price levels: the price model's points when the area has price
// series and a price model, else 1.
std::int32_t prisnivaaer(const Driverdata& d) {
  return d.Prisrekke->NSIM > 0 && d.Prismodell->NPUNKT > 0 ? d.Prismodell->NPUNKT : 1;
}

// The load periods of a week: the area's load-period definition, 1 without.
std::int32_t lastperioder(const Driverdata& d) {
  return d.Omraade->Definisjon && d.Omraade->Definisjon->NPENM > 0 ? d.Omraade->Definisjon->NPENM : 1;
}

// The most load periods any stage of the run has: the area's load periods
// or, with sequential weeks (step 40), their sequential periods.
std::int32_t flest_perioder(const Driverdata& d) {
  return std::max(lastperioder(d), d.Prisavsnittsett ? d.Prisavsnittsett->AntSekv : 0);
}

// The first n entries of a per-module list (fewer when it holds fewer).
template <class T>
std::span<const T> forste(const std::vector<T>& v, std::int32_t n) {
  return std::span<const T>(v.data(), std::min(v.size(), static_cast<std::size_t>(std::max(n, 0))));
}

// The run's result load-period definition: the area's definition, the
// one-period default without one (KopierPrisavsnitt's status).
int resultat_prisavsnitt(const Driverdata& d, Prisavsnitt& ut) {
  static const Prisavsnitt tom{};
  const Prisavsnitt* def = d.Omraade->Definisjon.get();
  return KopierPrisavsnitt(lastperioder(d), def != nullptr ? *def : tom, ut);
}

// The simulation period's first and last week (the run's without one).
std::int32_t sim_forste(const Driverdata& d) {
  return d.Kjorekontroll.Simuleringsperiode ? d.Kjorekontroll.Simuleringsperiode->forste : forste_uke(d);
}
std::int32_t sim_siste(const Driverdata& d) {
  return d.Kjorekontroll.Simuleringsperiode ? d.Kjorekontroll.Simuleringsperiode->siste : siste_uke(d);
}

// Price scenarios of the results: the price series' scenarios, at least 1.
std::int32_t resultat_prisscenarier(const Driverdata& d) {
  return std::max(d.Prisrekke ? d.Prisrekke->NSCEN : 1, 1);
}

// A text cut or blank-padded to n characters.
std::string bredde(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// The modules and pumps of the detailed-result record (after
// DeklarerDetaljserier, which allocates empty module records).
void fyll_detaljmoduler(const Driverdata& d, Modulstruktur& r) {
  const auto n = static_cast<std::size_t>(std::max(r.NMOD, 0));
  if (r.modules.size() < n) r.modules.resize(n);
  auto verdi = [](const std::vector<float>& v, std::size_t k) { return k < v.size() ? v[k] : 0.0F; };
  const PArray<std::int32_t, 2>& avlop = d.Modell->Avlopsmodul;
  for (std::size_t k = 0; k < n; ++k) {
    DetsimModuleRecord& m = r.modules[k];
    m.number = k < d.Modulnummer.size() ? d.Modulnummer[k] : static_cast<std::int32_t>(k + 1);
    m.name = bredde(k < d.Modulnavn.size() ? d.Modulnavn[k] : std::string(), 20);
    m.station = bredde(k < d.Modulnavn2.size() ? d.Modulnavn2[k] : std::string(), 20);
    m.values = {verdi(d.Energiekvivalent, k), verdi(d.Modulreal1, k), verdi(d.MaksVolum, k),
                verdi(d.Parametre.Startfylling, k), 1.0F};
    const auto i = static_cast<std::int32_t>(k + 1);
    for (std::int32_t c = 1; c <= 3; ++c) {
      m.topology[static_cast<std::size_t>(c - 1)] =
          avlop.has_storage() && i <= avlop.extent(1) && c <= avlop.extent(2) ? avlop(i, c) : 0;
    }
  }
  const PArray<std::int32_t, 2>& pumper = d.Modell->Pumpedata.PumpeModuler;
  r.pumps.assign(static_cast<std::size_t>(std::max(r.pump_count, 0)), std::array<std::int32_t, 3>{});
  for (std::int32_t p = 1; p <= r.pump_count; ++p) {
    for (std::int32_t c = 1; c <= 3; ++c) {
      r.pumps[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(c - 1)] =
          pumper.has_storage() && c <= pumper.extent(1) && p <= pumper.extent(2) ? pumper(c, p) : 0;
    }
  }
}

// How the week-block road's set-up of the detailed output ended.
enum class Ukeblokkoppsett {
  Utfort,        // every part succeeded
  OmraadeFeil,   // the watercourse was refused as an area (reported by the refusal)
  FilFeil,       // the file header or the reservoir curves could not be written
};

// The week-block road's set-up of the detailed output: the watercourse as
// one area, the file header of kind "SIMT" and the reservoir curves. Stops
// at the first part that fails.
Ukeblokkoppsett ukeblokk_oppsett(const Modulstruktur& r, const Prisavsnitt& periods,
                                 std::span<const Magasinkurve> kurver) {
  NULLSTILLDET();
  // The driver writes its watercourse as the one detailed area.
  DetsimAreaLists lists(r);
  lists.area.IV = 1;
  lists.area.NVERK = 1;
  lists.area.detailed = true;
  if (OPDETSKRIV(lists.area)) return Ukeblokkoppsett::OmraadeFeil;
  std::vector<std::int32_t> hours;
  for (std::int32_t p = 1; p <= r.NPENM; ++p) hours.push_back(periods.period_hours(p));
  if (SKDETHODE(detsim_simt_header(r, periods, hours))) return Ukeblokkoppsett::FilFeil;
  // The final simulation writes week by week over all simulated years, so
  // every week block goes to the file at once rather than being buffered
  // per year (a buffer of 52 weeks holds one year and refuses the next).
  detsimres_week_count() = 1;
  return SKDETMAKURV(1, 1, r.NMOD, true, kurver, "SIMT") ? Ukeblokkoppsett::FilFeil : Ukeblokkoppsett::Utfort;
}

// The groups of hydraulically coupled reservoirs from the module tables of
// the restriction file, into the cleared d.Kobling.
void bygg_hydrauliske_grupper(Driverdata& d) {
  const std::int32_t nmod = std::min<std::int32_t>(
      std::max(d.arg.Styrefil.NMOD, 0),
      static_cast<std::int32_t>(std::min({d.Modulnummer.size(), d.Modulnavn.size(), d.Modulreal3.size()})));
  NullstillHydrauliskKobling(*d.Kobling);
  if (nmod > 0 && d.Modell->Avlopsmodul.size() > 0 && d.Modell->Koblingskoder.size() > 0) {
    HydrauliskeGrupper(nmod, kMaksKoblMag, kMaksKoblGrupper, d.Modell->Avlopsmodul, d.Modell->Koblingskoder,
                       d.Modulnummer, d.Modulnavn, d.Modulreal3, 0.6048F, *d.Kobling);
  }
}

// The member modules of each coupled group of `k`, group by group.
Gruppetabell gruppemedlemmer(const HydrauliskKobling& k) {
  Gruppetabell g;
  g.antall = std::max(k.AntGrupper, 0);
  g.medlemmer.resize(static_cast<std::size_t>(g.antall));
  if (!k.KoblMag.has_storage()) return g;
  const std::int32_t entries = std::min(k.AntKoblMag, k.KoblMag.upper(2));
  for (std::int32_t e = 1; e <= entries; ++e) {
    const std::int32_t gruppe = k.KoblMag(2, e);
    if (gruppe >= 1 && gruppe <= g.antall) g.medlemmer[static_cast<std::size_t>(gruppe - 1)].push_back(k.KoblMag(1, e));
  }
  return g;
}

// The contract check over a contiguous copy of the area's contracts, with
// `forste` as the run's first week; `hvor` names the caller in the lines
// of a record that cannot hold the area's contracts.
int sjekk_kontrakter(Driverdata& d, std::int32_t forste, const std::string& hvor) {
  Omraade* a = gjeldende_omraade(d, hvor);
  if (a == nullptr) return 1;
  if (!d.Kontrakttabell) d.Kontrakttabell = std::make_unique<Detaljkontrakter>();
  Omraade& omr = *a;
  const auto n = static_cast<std::size_t>(std::max(omr.AntallDellaster, 0));
  if (n > omr.Dellaster.size()) {
    const std::string tekst = hvor + ": the area holds " + std::to_string(omr.Dellaster.size()) + " of its " +
                              std::to_string(n) + " partial loads";
    console_write_line(" " + tekst);
    trace_add_error(kDriverTrinnFeilkode, tekst);
    return 1;
  }
  return SjekkOmraadeavtaler(std::span<Avtale>(omr.Dellaster.data(), n), *d.Kontrakttabell, d.KontrakterUtenfor,
                             forste, d.Kontraktrestvolum);
}

}  // namespace

Dialogtjenester dialogtjenester(Driverdata& d) {
  Dialogtjenester tj;
  // The watercourse work record of the dialog: the coupled-reservoir
  // tables, empty until the dialog builds the groups.
  tj.nullstill_detd = [&d]() {
    *d.Kobling = HydrauliskKobling{};
    d.GrupperBygget = false;
  };
  tj.les_enmd = enmd_tjeneste(*d.Omraade);
  // The area's price series and price model (asked for by the dialog only
  // when the area has a price model).
  const auto serienavn = [&d]() -> std::string {
    const std::int32_t a = d.Omraade->GjeldendeOmraade;
    if (a < 1 || static_cast<std::size_t>(a) > d.Omraade->Omraader.size()) return {};
    return d.Omraade->omraade(a).Prisserienavn;
  };
  tj.les_prisdata = [&d, serienavn](const Kjoreparametre& p) {
    return LesPrisdata(p.jslSim, p.NSim, serienavn(), *d.Prisrekke);
  };
  tj.kontroller_prismodell = [&d, serienavn](const Kjoreparametre& p) {
    return KontrollerPrismodell(p.jstart, p.jslSim, d.Omraade->AntallLastperioder, serienavn(), *d.Prismodell,
                                *d.Prisrekke);
  };
  // The price profiles of the price points (PunktPrisprofil, which the
  // backward stages read with NODEPRISPROFIL) and their two reports.
  tj.skriv_prisprofil_sammenlikning = [&d]() { SkrivPrisprofilSammenlikning(*d.Prisrekke, *d.Prismodell); };
  tj.les_prismodell = [&d]() { return LesPrismodell(*d.Prismodell, false); };
  // The start-reservoir entry over the module lists of DYNMODELL, on work
  // copies of the capacities and energy equivalents.
  const auto n = d.Modulnummer.size();
  d.Arbeid.assign(5 * n, 0.0F);
  const std::span<float> arbeid(d.Arbeid);
  Startmagasinargumenter& sm = *d.Startmagasin;
  sm.N = static_cast<std::int32_t>(n);
  const std::span<float> kapasitet = arbeid.subspan(4 * n, n);
  sm.kapasitet = kapasitet;
  sm.ovre = arbeid.subspan(0, n);
  sm.nedre = arbeid.subspan(n, n);
  sm.styrekurve = arbeid.subspan(2 * n, n);
  sm.ekv = arbeid.subspan(3 * n, n);
  const Gruppetabell ingen_grupper;
  KopierDialogtabeller(ingen_grupper, sm.N, d.MaksVolum, kapasitet, d.Energiekvivalent, sm.ekv);
  // The coupled groups are built once, when the dialog first copies the
  // tables for the start-reservoir entry (their inputs are the restriction
  // file's, not the answers'): the members of every group are left out of
  // the entry.
  tj.kopier_dialogtabeller = [&d, &sm, kapasitet]() {
    if (!d.GrupperBygget) {
      bygg_hydrauliske_grupper(d);
      d.GrupperBygget = true;
    }
    KopierDialogtabeller(gruppemedlemmer(*d.Kobling), sm.N, d.MaksVolum, kapasitet, d.Energiekvivalent, sm.ekv);
  };
  // The contract numbers against the detailed model's table, at the
  // dialog's start week.
  tj.sjekk_avtalenummer = [&d]() { return sjekk_kontrakter(d, d.Parametre.jstart, "The dialog's contract check"); };
  sm.modulnummer = d.Modulnummer;
  sm.modulnavn = d.Modulnavn;
  sm.Reguleringsgrad = d.Modell->Reguleringsgrad.span();
  sm.Reguleringsflagg = d.Modell->Reguleringsflagg.span();
  // The regulated modules by ascending regulation degree, which the
  // damping distribution (code D) shares the total over.
  tj.sorter_modulnummer = [&d, &sm]() {
    const auto m = std::min({static_cast<std::size_t>(std::max(sm.N, 0)), sm.Reguleringsflagg.size(),
                             sm.Reguleringsgrad.size()});
    d.Regulerte.assign(m, 0);
    std::int32_t K = 0;
    SorterReguleringsgrad(static_cast<std::int32_t>(m), sm.Reguleringsflagg, sm.Reguleringsgrad, d.Regulerte, K);
    sm.K = K;
    sm.sortert = std::span<const std::int32_t>(d.Regulerte.data(), static_cast<std::size_t>(std::max(K, 0)));
  };
  sm.dyn_enhet = d.DynEnhet;
  sm.NPUMP = d.arg.Styrefil.NPUMP;
  sm.NUKER = d.DynUker;
  sm.sl_utfort = &d.SLUtfort;
  sm.endret = &d.StartmagasinEndret;
  sm.tabell = &d.Modell->DynRestriksjon;
  tj.startmagasin = startmagasin_tjeneste(sm, *d.StartmagasinKont);
  tj.skriv_magasinfylling = skriv_magasinfylling_tjeneste(sm, *d.StartmagasinKont);
  // Code PRO and the hand-over file's forecast flag: the area's module
  // series are fetched with the inflow forecast.
  tj.sett_omraade_indekser = omraadeindeks_tjeneste(*d.Hydro, d.Dialog.Omraadenavn, std::max(d.Dialog.AntallOmraader, 1));
  // Code TAVO: the selection for the short-term model, offered by the
  // dialog only when the area has market objects of the price-series keys.
  tj.tavo_valg = [&d](TavoUttak& uttak, std::int32_t jstart) {
    const std::int32_t a = d.Omraade->GjeldendeOmraade;
    const std::int32_t antall = a >= 1 && static_cast<std::size_t>(a) <= d.Omraade->Omraader.size()
                                    ? d.Omraade->omraade(a).AntallPrisserieObjekter
                                    : 0;
    return tavo_tjeneste(*d.Prisrekke, *d.Prismodell, antall, *d.TavoKont)(uttak, jstart);
  };
  // After the last question: the groups of hydraulically coupled
  // reservoirs on every process, from the same module tables.
  tj.hydrauliske_grupper = [&d]() {
    bygg_hydrauliske_grupper(d);
    d.GrupperBygget = true;
  };
  // The dialog's start reservoirs are the model's own list
  // (Kjoreparametre::Startfylling, read by every later step): there is
  // nothing to copy after the entry, and dialog_moduldata stays empty.
  return tj;
}

std::function<int(const MagasinRestriksjonsdata&)> gjenoppbyggbar_trajektorie(
    DynRestriksjon& tabell, std::function<int(const MagasinRestriksjonsdata&)> bygg) {
  auto kopi = std::make_shared<std::vector<float>>();
  auto tatt = std::make_shared<bool>(false);
  return [&tabell, bygg = std::move(bygg), kopi, tatt](const MagasinRestriksjonsdata& m) {
    if (!*tatt) {
      *kopi = tabell.Verdier;
      *tatt = true;
    } else if (kopi->size() == tabell.Verdier.size()) {
      tabell.Verdier = *kopi;
    }
    return bygg(m);
  };
}

std::int64_t Radgrense(const Radgrensetall& t) {
  std::int64_t r = (t.U + t.N + t.C + t.Q) * t.P + (t.G + 2 * (t.M2 - t.M1) + 2 * t.N) * t.Ps +
                   (3 * t.Ps + 2 * t.N * t.P) * t.N + t.P + 3 * t.S * t.Ps + 2 + 2 * t.R * t.Ps;
  if (t.PQ) r += t.U * t.N * 2 * t.P;
  return r;
}

Driverdata::Driverdata(KjorModellArgumenter& a)
    : arg(a),
      Master(is_master()),
      Parallell(is_parallel()),
      Omraade(std::make_unique<Omraadedata>()),
      Modell(std::make_unique<Vassdragsmodell>()),
      Magasin(std::make_unique<MagasinRestriksjonsdata>()),
      Startkost(std::make_unique<StartkostData>()),
      Hydro(std::make_unique<Hydroinndata>()),
      Tilsigsvariable(std::make_unique<HydroTilsigsvariable>()),
      Marked(std::make_unique<Trinndata>()),
      Revisjon(std::make_unique<Revisjonsdata>()),
      Prisrekke(std::make_unique<PrisRekke>()),
      Ukeposter(std::make_unique<Ukeliste>()),
      Prisavsnittsett(std::make_unique<StegPrisavsnitt>()),
      Prismodell(std::make_unique<::vardolin::Prismodell>()),
      Startmagasin(std::make_unique<Startmagasinargumenter>()),
      StartmagasinKont(std::make_unique<StartmagasinKontekst>()),
      Kobling(std::make_unique<HydrauliskKobling>()),
      TavoKont(std::make_unique<TavoKontekst>()),
      Pumpetabeller(std::make_unique<::vardolin::Pumpetabeller>()) {}

Driverdata::~Driverdata() {
  if (DynEnhet > 0) (void)close_unit(DynEnhet);
}

std::int32_t sjekk_inndatafil(std::string_view navn) {
  const std::filesystem::path p{std::string(navn)};
  std::error_code ec;
  const bool finnes = std::filesystem::exists(p, ec);
  const bool vanlig = std::filesystem::is_regular_file(p, ec);
  bool lesbar = false;
  if (vanlig) {
    std::ifstream f(p, std::ios::binary);
    lesbar = f.good();
  }
  if (vanlig && lesbar) return 0;
  const std::string tekst =
      std::string(finnes ? "Cannot read input file: " : "Missing input file: ") + std::string(navn);
  console_write_line(" " + tekst);
  trace_add_error(kDriverFilFeilkode, felt60(tekst));
  return kDriverFilMangler;
}

std::vector<std::int32_t> prisrekkens_aar(const PrisRekke& rekke) {
  std::vector<std::int32_t> aar;
  const bool historisk = rekke.hist.size() >= rekke.NSIM;
  for (std::int32_t i = 1; i <= rekke.NSIM; ++i) aar.push_back(historisk ? rekke.hist(i) : rekke.STARTAAR + i - 1);
  return aar;
}

int SjekkPrisaar(std::span<const std::int32_t> simuleringsaar, const PrisRekke& rekke) {
  const std::vector<std::int32_t> aar = prisrekkens_aar(rekke);
  for (const std::int32_t y : simuleringsaar) {
    if (std::find(aar.begin(), aar.end(), y) == aar.end()) {
      console_write_line("");
      console_write_line(" Prisrekken inneholder ikke alle }rene som simuleres.");
      console_write_line(" Simulering avbrytes");
      console_write_line("");
      return 1;
    }
  }
  return 0;
}

int Startenergi(const DynRestriksjon& tabell, std::int32_t NMOD, std::int32_t uke, std::span<const float> startfylling,
                std::span<float> energiekvivalent, double& energi) {
  energi = 0.0;
  const auto n = static_cast<std::size_t>(std::max(NMOD, 0));
  if (startfylling.size() < n || energiekvivalent.size() < n) {
    const std::string tekst = "Start energy: start reservoirs for " + std::to_string(startfylling.size()) + " of " +
                              std::to_string(n) + " modules";
    console_write_line(" " + tekst);
    trace_add_error(kDriverTrinnFeilkode, tekst);
    return 1;
  }
  if (n == 0) return 0;
  Tolk_iDynType(NMOD, uke, 1, NMOD, 7, energiekvivalent, tabell);
  for (std::size_t i = 0; i < n; ++i) energi += static_cast<double>(energiekvivalent[i]) * startfylling[i];
  return 0;
}

int MagasinMinPaNytt(const MagasinRestriksjonsdata& magasin,
                     const std::function<int(const MagasinRestriksjonsdata&)>& bygg) {
  if (!magasin.BrukMagasinMin || !bygg) return 0;
  return bygg(magasin);
}

namespace {

// The two lines that name a result file that could not be written.
void meld_resultatfeil(std::string_view fil, int status) {
  const std::string tekst = "Unable to write results correctly to file: " + std::string(fil);
  console_write_line(" " + tekst);
  console_write_line(" Error code: " + std::to_string(status));
  // The run's error end then points to the trace files, which hold it.
  trace_add_error(kDriverFilFeilkode, felt60(tekst));
}

// The system's reason for a failed write of a result file, when the system
// error left by the write or the close is one that a write gives (a full
// disk, a quota, a device error); nothing otherwise.
void meld_systemgrunn(int skrivegrunn, int lukkegrunn) {
  for (const int e : {skrivegrunn, lukkegrunn}) {
    if (e == ENOSPC || e == EDQUOT || e == EIO || e == EFBIG || e == EROFS) {
      console_write_line(" " + std::string(std::strerror(e)));
      return;
    }
  }
}

}  // namespace

int legg_resultater_pa_plass() {
  std::string feilet;
  const int status = commit_staged_files(feilet);
  if (status == 0) return 0;
  if (status == kFolderLockLost) {
    console_write_line(folder_lock_lost_line());
  } else {
    meld_resultatfeil(feilet, kIoErrWrite);
  }
  return 1;
}

namespace {

// After a failed write: every staged file of the run is removed and the
// earlier files stay.
int forkast_resultater() {
  discard_staged_files();
  console_write_line(" The files of this run could not all be written: none of them is put in place, the earlier "
                     "result files are kept.");
  // The run's error end then points to the trace files, which hold it.
  trace_add_error(kDriverFilFeilkode, felt60("The files of this run could not all be written"));
  return 1;
}

// The files the passes write whole that belong with the result files: the
// cut file, the head-correction and reservoir-trajectory work files (under
// either prefix) and the individual water values.
void hold_kjoringsfiler() {
  for (const auto& gruppe : KjorModellFiler()) {
    for (const std::string& navn : gruppe) {
      if (navn != kResultatfil && navn != detsimres_file_name(1)) hold_finished_file(navn);
    }
  }
}

}  // namespace

std::vector<std::vector<std::string>> KjorModellFiler() {
  // The result files are staged by their steps; the others are held.
  std::vector<std::vector<std::string>> filer{{std::string(kResultatfil)},
                                              {std::string(detsimres_file_name(1))},
                                              {std::string(kKuttfilNavn)}};
  for (const std::string_view prefiks : {"  ", "NY"}) {
    filer.push_back({ukefil_navn(prefiks, "HKORR"), ukefil_navn(prefiks, "MAGVOL")});
  }
  filer.push_back({indvan_filnavn()});
  return filer;
}

int OpprettResultatfil(std::string_view fil, EnmresCreateInput& oppsett) {
  const int status = enmres_create(fil, oppsett);
  if (status == 0) return 0;
  meld_resultatfeil(fil, status);
  PAUSE_LINES(1);
  return 1;
}

int SkrivResultatfil(std::string_view fil, std::span<const Avtale> dellaster, std::int32_t perioder_per_uke,
                     std::int32_t JSTART, std::int32_t JSLUTT, std::int32_t scenarier, bool uten_sluttsimulering) {
  int status = 0;
  // A residual-volume file that was not written is a failed result file too.
  if (SkrivRestvolum(fil, dellaster) != 0) status = 1;
  const bool tomt_lager = !enmres_state().enmres_period_values.has_storage();
  if (!(tomt_lager && uten_sluttsimulering)) {
    int feil = 0;
    const int s = enmres_write_results(fil, perioder_per_uke, JSTART, JSLUTT, scenarier, 1, feil);
    if (s != 0) status = s;
  }
  const int skrivegrunn = errno;
  h5w_hdferr() = 0;
  enmres_close(fil);
  const int lukkegrunn = errno;
  // A file whose last writes or close failed is not whole.
  if (status == 0 && h5w_hdferr() != 0) status = h5w_hdferr();
  // A failure must not end the run silently: the same lines as a result
  // file that could not be created, and the system's reason.
  if (status != 0) {
    meld_resultatfeil(fil, status);
    meld_systemgrunn(skrivegrunn, lukkegrunn);
  }
  return status;
}

void KjorModell(KjorModellArgumenter& a, const std::vector<Drivertrinn>& trinn) {
  a.Kjorestatus = 0;
  Driverdata d(a);
  bool penalty_stopp = false;
  for (const Drivertrinn& t : trinn) {
    // Steps 54 to 57 run only when the penalty file left Stoppstatus 0.
    if (t.nr >= 54 && penalty_stopp) break;
    if (t.bare_master && !d.Master) continue;
    int status = 0;
    try {
      status = t.kjor ? t.kjor(d) : 0;
    } catch (const std::exception& e) {
      // A step that throws has failed whatever its kind: the run ends
      // through Kjorestatus (the SDDP step through its own status).
      console_write_line(" " + t.navn + ": " + e.what());
      trace_add_error(kDriverTrinnFeilkode, felt60(t.navn + ": " + e.what()));
      if (t.art == Statusart::SDDP) {
        d.SDDPStatus = 1;
        continue;
      }
      d.arg.Kjorestatus = 1;
      break;
    }
    if (status != 0 && t.art == Statusart::Fortsett && t.nr == 29 && d.Master) {
      console_write_line(list_line("ERROR Reading REVISJONSPLAN.STAS"));
    }
    if (status != 0 && t.nr == 40) {
      console_write_line(" Feil ved innhenting av data fra dognkobling.dat");
    }
    if (t.nr == 53 && status != 0 && t.art == Statusart::Stopp) {
      d.arg.Stoppstatus = status;
      penalty_stopp = true;
      continue;
    }
    if (ta_status(t, status, d)) break;
    // The dialog and the market reader may have been left with EXIT or "^".
    if ((t.nr == 16 || t.nr == 25) && dialog_forlatt()) break;
  }
  // A failed SDDP has written what it could; the run then takes the error
  // ending with status 1.
  if (d.SDDPStatus != 0 && d.arg.Kjorestatus == 0 && d.arg.Stoppstatus == 0) {
    trace_add_error(kDriverSDDPFeilkode, felt60("SDDP ended with status " + std::to_string(d.SDDPStatus)));
    d.arg.Kjorestatus = kDriverSDDPFeil;
  }
  // A run that stopped before its results were complete leaves the earlier
  // result files as they were.
  discard_staged_files();
  // Common exit: the local records are freed with `d`.
}

void KjorModell(KjorModellArgumenter& a) { KjorModell(a, standard_drivertrinn()); }

std::vector<Drivertrinn> standard_drivertrinn() {
  using S = Statusart;
  std::vector<Drivertrinn> v;
  auto add = [&v](int nr, std::string navn, S art, bool master, std::function<int(Driverdata&)> f) {
    v.push_back(Drivertrinn{nr, std::move(navn), art, master, std::move(f)});
  };

  // Set-up.
  add(1, "HentSkilletegn", S::Ingen, false, [](Driverdata&) {
    HentSkilletegn();
    return 0;
  });
  add(2, "Defaults", S::Ingen, false, [](Driverdata& d) {
    d.Kjorekontroll = Kjorekontroll_mal();
    d.Omraadenavn.clear();
    return 0;
  });
  add(3, "Record-length factors", S::Ingen, false, uten_virkning());
  add(4, "LesOpsjoner", S::Ingen, false, [](Driverdata& d) {
    LesOpsjoner(d.Kjorekontroll);
    if (trace_has_error()) trace_finish(true, 1, MPIProsess.ProsessNr, d.Parallell);
    return 0;
  });
  add(5, "START_BANNER", S::Ingen, true, [](Driverdata& d) {
    std::string navn = "V a r d o l i n";
    if (d.Parallell) navn += " _ F l";
    START_BANNER(felt60(navn), kVardolinBuildDate, felt60(vardolin_version_text()), "", "", 1);
    console_write_line("");
    return 0;
  });
  add(6, "h5w_write_hdf5_notice", S::Ingen, true, [](Driverdata&) {
    h5w_write_hdf5_notice();
    return 0;
  });
  add(7, "LesGamleKutt", S::Kjore, false, [](Driverdata& d) {
    // The stored week range is the old-cut window the dialog offers and the
    // run period is formed from.
    const std::int32_t kode = Programvalg.kjorekode;
    const int st = LesGamleKutt(Programvalg.kjorekode, d.GamleKuttKapasitet, d.Kjorekontroll.KuttForsteUke,
                                d.Kjorekontroll.KuttSisteUke);
    // A continued run without a usable cut file goes on as a normal run: the
    // dialog then offers the normal run's weeks instead of an empty window.
    if (kode == 1 && Programvalg.kjorekode == 0) d.Kjorekontroll.FraLagredeKutt = 0;
    return st;
  });

  // Model input before the dialog.
  add(8, "LesDynModell", S::Stopp, false, [](Driverdata& d) {
    const std::string navn = dynmodell_navn(std::max(d.Dialog.AntallOmraader, 1));
    if (const std::int32_t st = sjekk_inndatafil(navn); st != 0) return static_cast<int>(st);
    // The reservoir and station curves of the modules come from model.h5.
    if (const std::int32_t st = sjekk_inndatafil(Standardfilnavn.model); st != 0) return static_cast<int>(st);
    // The control record's counts size the module lists below: a count
    // beyond what DYNMODELL may hold is refused before anything is made.
    for (const auto& [felt, verdi, grense] : {std::tuple{"NMOD", d.arg.Styrefil.NMOD, kDynMaksModuler},
                                              std::tuple{"NPUMP", d.arg.Styrefil.NPUMP, kDynMaksPumper}}) {
      if (verdi >= 0 && verdi <= grense) continue;
      const std::string tekst = std::string(felt) + " = " + std::to_string(verdi) + " outside 0.." +
                                std::to_string(grense) + " in " + styrefil_navn();
      console_write_line(" " + tekst);
      trace_add_error(kDriverFilFeilkode, felt60(tekst));
      return static_cast<int>(kDriverFilMangler);
    }
    const auto n = static_cast<std::size_t>(std::max(d.arg.Styrefil.NMOD, 0));
    const auto q = static_cast<std::size_t>(std::max(d.arg.Styrefil.NPUMP, 0));
    d.Modulnummer.assign(n, 0);
    d.Modulnavn.assign(n, std::string());
    d.Modulnavn2.assign(n, std::string());
    d.Pumpenavn.assign(q, std::string());
    for (auto* f : {&d.Modulreal1, &d.MaksVolum, &d.Modulreal3, &d.Modulreal4, &d.Energiekvivalent, &d.Modulreal6}) {
      f->assign(n, 0.0F);
    }
    // The curves read from model.h5 must reach as far as any run may go;
    // after the dialog the week list is cut to the run's last week.
    d.Modell->PQKurvesett.DekkesTilUke = kKurverDekkerMaks;
    DynModellister lister{d.Modulnummer, d.Modulnavn,   d.Modulnavn2,       d.Modulreal1, d.MaksVolum,
                          d.Modulreal3,  d.Modulreal4, d.Energiekvivalent, d.Modulreal6, d.Pumpenavn};
    d.DynEnhet = FREE_UNIT();
    bool eflagg = false;
    std::string feilfil;
    h5r_layer().h5r_failed_dataset.clear();
    const int st = LesDynModell(std::max(d.Dialog.AntallOmraader, 1), 0, d.arg.Vassdragsnavn, d.DynEnhet,
                                d.arg.Styrefil.NMOD, d.arg.Styrefil.NPUMP, d.DynUker, *d.Modell, lister, eflagg,
                                &feilfil);
    if (st != 0) {
      (void)close_unit(d.DynEnhet);
      d.DynEnhet = 0;
      melde_ulesbar(feilfil.empty() ? navn : med_datasett(feilfil));
    }
    return st;
  });
  add(9, "KoteGrenser", S::Ingen, false, [](Driverdata& d) {
    const std::int32_t n = std::max(d.arg.Styrefil.NMOD, 0);
    d.Kotegrenser.allocate_extents({n, 2});
    KoteGrenser(d.Modell->Magasinkurvesett, n, d.Kotegrenser);
    return 0;
  });
  add(10, "Week factors", S::Ingen, false, [](Driverdata& d) {
    d.Ukeenergifaktor = 0.168F;
    d.Ukevolumfaktor = 0.6048F;
    return 0;
  });
  add(11, "InitOmraader", S::Kjore, false, [](Driverdata& d) {
    return InitOmraader(std::max(d.Dialog.AntallOmraader, 1), *d.Omraade);
  });
  add(12, "CAL_SET_START", S::Ingen, false, [](Driverdata& d) {
    if (d.arg.Styrefil.KalenderAar == 0) {
      DateTimeRecord naa;
      TODAY(naa);
      d.arg.Styrefil.KalenderAar = naa[6];
    }
    CAL_SET_START(d.arg.Styrefil.KalenderAar);
    return 0;
  });
  add(13, "Area names", S::Ingen, false, [](Driverdata& d) {
    d.Omraadenavn.assign(static_cast<std::size_t>(std::max(d.Dialog.AntallOmraader, 1)), std::string(20, ' '));
    d.Omraadenavn.back() = d.arg.Vassdragsnavn;
    return 0;
  });
  add(14, "LesHydroData", S::Kjore, false, [](Driverdata& d) {
    if (const std::int32_t st = sjekk_inndatafil(Standardfilnavn.model); st != 0) return static_cast<int>(st);
    const std::vector<std::string> vassdrag{d.arg.Vassdragsnavn};
    h5r_layer().h5r_failed_dataset.clear();
    const int st = LesHydroData(*d.Hydro, d.Master, d.arg.Styrefil.ForsteSimAar, d.arg.Styrefil.AntSimAar,
                                d.arg.Overlevering.forste_uke, d.arg.Overlevering.siste_uke_simulering, vassdrag,
                                *d.Tilsigsvariable, d.MaksVolum);
    if (st != 0) melde_ulesbar(d.Hydro->Feilkilde.empty() ? med_datasett(Standardfilnavn.model) : d.Hydro->Feilkilde);
    return st;
  });
  add(15, "Market record", S::Ingen, false, uten_virkning());
  add(16, "KjoreDialog", S::Stopp, false, [](Driverdata& d) {
    Dialoginndata& inn = d.Dialog;
    inn.Overleveringsmodus = d.arg.Overleveringsflagg > 0;
    inn.OverleveringForsteUke = d.arg.Overlevering.forste_uke;
    inn.OverleveringSisteUke = d.arg.Overlevering.siste_uke_simulering;
    inn.Omraadefil = d.arg.Styrefil.EnmagFil;
    inn.Omraadenavn = d.arg.Vassdragsnavn;
    inn.ForsteTilsigsaar = d.arg.Styrefil.ForsteSimAar;
    inn.AntallTilsigsaar = d.arg.Styrefil.AntSimAar;
    inn.AntallModuler = d.arg.Styrefil.NMOD;
    inn.RENTE = d.arg.Rente;
    inn.Modulnavn = d.Modulnavn;
    inn.Kapasitet = d.MaksVolum;
    inn.Pumpenavn = d.Pumpenavn;
    inn.OverleveringTilsigsprognose = d.arg.Overlevering.tilsigsprognose == 1;
    const Dialogtjenester tj = dialogtjenester(d);
    // Every service the dialog calls must be bound before it starts.
    const std::vector<std::string> ubundne = ubundne_dialogtjenester(tj);
    if (!ubundne.empty()) {
      for (const std::string& navn : ubundne) {
        const std::string linje = "Dialog service not bound: " + navn;
        trace_add_error(kDriverTrinnFeilkode, linje);
        if (d.Master) console_write_line(" " + linje);
      }
      return 1;
    }
    const int st = KjoreDialog(inn, d.Parametre, d.Kjorekontroll, MPIProsess, tj);
    // Answers that ran dry while a file the dialog asked for was still in
    // error: the run ends without results, and says so by its status.
    std::string feilfil;
    // An answer refused while the answers came from a file or a pipe, or
    // answers that ended before the dialog was done (the line naming it is
    // written): the run has not been answered as the file meant and ends
    // with an error, however the dialog ended.
    std::string avvist;
    if (st == 0 && flex_refused_answer(avvist)) {
      trace_add_error(kDriverFilFeilkode, felt60(avvist));
      return static_cast<int>(kDriverFilMangler);
    }
    if (st == 0 && dialog_forlatt() && flex_input_ended_after_file_error(feilfil)) {
      const std::string tekst = "Answers ended after an error in file: " + feilfil;
      console_write_line(" " + tekst);
      trace_add_error(kDriverFilFeilkode, felt60(tekst));
      return static_cast<int>(kDriverFilMangler);
    }
    if (st == 0 && !dialog_forlatt()) {
      // The weekday the run's first week begins on: a start after Monday
      // gives the first week a part-week load-period layout.
      d.Prisavsnittsett->StartUkedag = d.Parametre.StartDogn;
      d.arg.Styrefil.EnmagFil = inn.Omraadefil;
      d.arg.Rente = d.Parametre.RENTE;
      // The groups of hydraulically coupled reservoirs, on every process
      // from the same module tables (unless the dialog built them already).
      if (!d.GrupperBygget) bygg_hydrauliske_grupper(d);
    }
    return st;
  });

  // Run period, series and market.
  // Every later step reads the run period; a dialog that left none ends
  // the run here rather than letting the steps run over weeks 1..0.
  add(17, "SettKjoreperiode", S::Kjore, false, [](Driverdata& d) {
    const KjorekontrollRecord& k = d.Kjorekontroll;
    if (!k.Simuleringsperiode || !k.Kuttperiode || !k.Totalperiode) {
      const std::string tekst = "Step 17 (SettKjoreperiode): the dialog set no simulation, cut and total period";
      console_write_line(" " + tekst);
      trace_add_error(kDriverTrinnFeilkode, tekst);
      return 1;
    }
    SettKjoreperiode(Programvalg.kjorekode, d.Kjorekontroll);
    // The unit week list (step 30) holds one entry for every week of the run.
    d.Modell->PQKurvesett.DekkesTilUke = std::max(siste_uke(d), 1);
    return 0;
  });
  // The calendar covers the whole data period, also for a run that ends
  // before its last week (the market and series readers address the
  // period's weeks).
  add(18, "CAL_SETUP", S::Ingen, false, [](Driverdata& d) {
    CAL_SETUP(d.arg.Styrefil.KalenderAar, d.Dialog.UkerIDataperiode, d.Dialog.UkerIDataperiode);
    return 0;
  });
  add(19, "Sequential series flag", S::Ingen, false, [](Driverdata& d) {
    d.Hydro->oppsett(11) = d.Kjorekontroll.Sekvensiell;
    return 0;
  });
  add(20, "KoblTidsserier", S::Kjore, false, [](Driverdata& d) {
    const std::int32_t siste = siste_uke(d);
    const std::vector<std::string> vassdrag{d.arg.Vassdragsnavn};
    d.Hydro->Feilkilde.clear();
    const int st = KoblTidsserier(*d.Hydro, d.Parametre.SerieSimulering, siste, CAL_WEEKS(), d.Dialog.UkerIDataperiode,
                                  d.arg.Styrefil.ForsteSimAar, d.arg.Styrefil.KalenderAar, d.arg.Styrefil.AntSimAar,
                                  vassdrag, d.Master);
    // The archive file and series that could not be read end the output.
    if (st != 0 && !d.Hydro->Feilkilde.empty()) melde_ulesbar(d.Hydro->Feilkilde);
    return st;
  });
  add(21, "LesMarkedsdata", S::Kjore, false, [](Driverdata& d) {
    const std::int32_t forste = forste_uke(d);
    const std::int32_t siste = siste_uke(d);
    if (gjeldende_omraade(d, "Step 21 (LesMarkedsdata)") == nullptr) return 1;
    return LesMarkedsdata(*d.Omraade, *d.Marked, forste, siste, d.Omraade->GjeldendeOmraade);
  });
  add(22, "Release market arrays", S::Ingen, false, [](Driverdata& d) {
    FrigiMarkedstabeller(*d.Marked);
    return 0;
  });
  add(23, "SjekkAvtalenummer", S::Stopp, false, [](Driverdata& d) {
    if (d.arg.Overleveringsflagg <= 0) return 0;
    return sjekk_kontrakter(d, forste_uke(d), "Step 23 (SjekkAvtalenummer)");
  });
  add(24, "Load-period and price-series counts", S::Ingen, false, [](Driverdata& d) {
    d.Lastperioder = lastperioder(d);
    d.AntPrisserier = std::max(d.Prisrekke->NSIM, 0);
    return 0;
  });
  add(25, "Dialog left", S::Kjore, false, uten_virkning());
  add(26, "Module lists and load-period factors", S::Ingen, false, [](Driverdata& d) {
    d.Modullister = d.Modell->Hodeliste;
    const auto p = static_cast<std::size_t>(std::max(d.Lastperioder, 0));
    d.Periodeenergifaktor.assign(p, 0.0F);
    d.Periodeandel.assign(p, 0.0F);
    d.Periodevolumfaktor.assign(p, 0.0F);
    // Without a definition the one period is the whole week.
    for (std::size_t i = 0; i < p; ++i) {
      const std::int32_t h =
          d.Omraade->Definisjon ? d.Omraade->Definisjon->period_hours(static_cast<int>(i) + 1) : 168;
      d.Periodeenergifaktor[i] = static_cast<float>(h) * 0.001F;
      d.Periodeandel[i] = static_cast<float>(h) / 168.0F;
      d.Periodevolumfaktor[i] = static_cast<float>(h) * 0.001F * 3.6F;
    }
    return 0;
  });

  // Restrictions, revision plans and assembly.
  add(27, "LastDynVindu", S::Stopp, false, [](Driverdata& d) {
    if (d.DynEnhet <= 0) {
      const std::string tekst = "Step 27 (LastDynVindu): DYNMODELL is not open; no restriction table is loaded";
      console_write_line(" " + tekst);
      trace_add_error(kDriverTrinnFeilkode, tekst);
      return 1;
    }
    const Ukeperiode& p = *d.Kjorekontroll.Totalperiode;
    const std::int32_t forste = p.forste < 2 ? 1 : p.forste - 1;
    const int st = LastDynVindu(d.DynEnhet, d.arg.Styrefil.NMOD, d.arg.Styrefil.NPUMP, d.DynUker, forste, p.siste,
                                false, d.Modell->DynRestriksjon);
    (void)close_unit(d.DynEnhet);
    d.DynEnhet = 0;
    return st;
  });
  add(28, "MaksDynVerdi", S::Kjore, false, [](Driverdata& d) {
    const std::int32_t n = d.arg.Styrefil.NMOD;
    if (n < 1) return 0;
    const float maks = MaksDynVerdi(d.Modell->DynRestriksjon, 7, 1, n);
    d.MaksForbitapping.assign(static_cast<std::size_t>(n), maks);
    // From here on the modules' energy equivalents are those of the week
    // before the first week: the factors from volume to stored energy down
    // to the sea, which the water-value table and the detailed results
    // take (the head block's values are local ones).
    d.Energiekvivalent.assign(static_cast<std::size_t>(n), 0.0F);
    const std::int32_t f = forste_uke(d);
    return Startenergi(d.Modell->DynRestriksjon, n, f < 2 ? 1 : f - 1, d.Parametre.Startfylling, d.Energiekvivalent,
                       d.Startenergi);
  });
  add(29, "LesRevisjonsplaner", S::Fortsett, false, [](Driverdata& d) {
    const std::int32_t forste = forste_uke(d);
    const std::int32_t siste = siste_uke(d);
    return LesRevisjonsplaner(d.arg.Styrefil.NMOD, d.Modulnummer, forste, siste, 10, 10, d.Modulnavn, *d.Revisjon,
                              d.Master, 0);
  });
  add(30, "Unit week tables", S::Ingen, false, [](Driverdata& d) {
    const std::int32_t n = std::max(d.arg.Styrefil.NMOD, 0);
    if (n < 1) return 0;
    PQKurvesett& sett = d.Modell->PQKurvesett;
    Revisjonsdata& rev = *d.Revisjon;
    // The revision entries' earliest first and latest last week (none: the
    // empty range, so no week is marked for them).
    std::int32_t fra = std::numeric_limits<std::int32_t>::max();
    std::int32_t til = std::numeric_limits<std::int32_t>::min();
    const auto antall = static_cast<std::size_t>(std::max(rev.nRev, 0));
    for (std::size_t i = 0; i < antall && i < rev.StartUke.size() && i < rev.SluttUke.size(); ++i) {
      fra = std::min(fra, rev.StartUke[i]);
      til = std::max(til, rev.SluttUke[i]);
    }
    // A week list over the weeks the curves must cover, every week with its
    // own curve map, so that the revisions can reduce single weeks.
    AllokerUkeliste(sett.Uker, sett.AntUker, sett.DekkesTilUke);
    MerkEndringsuker(sett, fra, til);
    for (Ukeoppslag& u : sett.Uker) u.Endring = 1;
    AllokerUkekart(sett, n);
    if (rev.nRev > 0) {
      BeregnUkekapasitet(sett, rev.nRev, rev.Modulindeks, rev.StartUke, rev.SluttUke, rev.MWUte, rev.nKurver,
                         rev.KurveEier, rev.Virkningsgradskurve, kRevisjonKnekkpunkter);
    }
    return 0;
  });
  add(31, "ByggPumpetabeller", S::Ingen, false, [](Driverdata& d) {
    const std::int32_t n = std::max(d.arg.Styrefil.NMOD, 0);
    std::int32_t w1 = 1, w2 = 0;
    pumpevindu(forste_uke(d), siste_uke(d), CAL_WEEKS(), w1, w2);
    // The second limit is every module's largest maximum bypass and the
    // module values the energy equivalents of step 28; the second revision
    // set stays empty.
    std::vector<float> l2(d.MaksForbitapping), v(d.Energiekvivalent);
    l2.resize(static_cast<std::size_t>(n), 0.0F);
    v.resize(static_cast<std::size_t>(n), 0.0F);
    Revisjonsdata tom;
    ByggPumpetabeller(n, std::max(d.arg.Styrefil.NPUMP, 0), 0.02F, w1, w2, *d.Modell, l2, v, *d.Kobling,
                      kMaksGruppemedlemmer, *d.Revisjon, tom, *d.Pumpetabeller);
    FrigiRevisjonsdata(*d.Revisjon);
    FrigiRevisjonsdata(tom);
    return 0;
  });
  add(32, "Year indices", S::Ingen, false, [](Driverdata& d) {
    d.Aarindeks.clear();
    for (const std::int32_t y : d.Parametre.Simuleringsaar) d.Aarindeks.push_back(y - d.arg.Styrefil.ForsteSimAar + 1);
    return 0;
  });
  add(33, "ForberedKobledeMagasin", S::Kjore, false, [](Driverdata& d) {
    const std::int32_t n = std::max(d.arg.Styrefil.NMOD, 0);
    const auto un = static_cast<std::size_t>(n);
    d.Modulgrense.assign(un, 0.0F);
    d.Koblingsflyt.assign(un, 0.0F);
    d.Gruppenummer.assign(un, 0);
    d.Hovedmodul.assign(un, 0);
    d.AntNummerertGrupper = 0;
    std::vector<float> forbi(d.MaksForbitapping);
    forbi.resize(un, 0.0F);
    std::vector<std::int32_t> nummer(d.Modulnummer);
    nummer.resize(un, 0);
    const std::vector<std::int32_t> inkludert(un, 1);
    KobledeMagasinLister lister{forbi, d.Modulgrense, d.Gruppenummer, d.Koblingsflyt, nummer, inkludert,
                                d.Hovedmodul};
    // The groups' capacities go week by week into the curve maps of step 30,
    // which cover the weeks the curves must cover.
    const std::int32_t w1 = forste_uke(d);
    const std::int32_t w2 = std::min(siste_uke(d), d.Modell->PQKurvesett.AntUker);
    if (const int st = ForberedKobledeMagasin(1, n, 100000.0F, n, w1, w2, 0.6048F, *d.Kobling, lister,
                                              d.AntNummerertGrupper, *d.Modell);
        st != 0)
      return st;
    return KobleGrupperTilSteg(d);
  });
  add(34, "SorterModuler/ByggKoblinger/ByggUkedata", S::Ingen, false, [](Driverdata& d) {
    const std::int32_t n = std::max(d.arg.Styrefil.NMOD, 0);
    // Module order: regulated reservoirs of at least 2 Mm3 first, then the
    // modules above 0.5 Mm3, then the rest.
    d.Modulrekkefolge.assign(static_cast<std::size_t>(n), 0);
    SorterModuler(n, forste(d.MaksVolum, n), 2.0F, 0.5F, d.Modell->Reguleringsflagg.span(), d.Modulrekkefolge,
                  d.Modulplass, d.Klasse1, d.Klasse12);
    // Weekly discount factors from the interest rate, indexed by week
    // 0..last week: 1 before the first week, then falling week by week.
    const std::int32_t siste = std::max(siste_uke(d), 0);
    d.Diskontering.assign(static_cast<std::size_t>(siste) + 1, 1.0F);
    (void)weekly_discount_factors_r4(siste, forste_uke(d), d.arg.Rente, d.Diskontering, d.Ukediskontering);
    // Market couplings: a missing coupling is reported by the routine and
    // leaves its step unpriced; the run goes on.
    int kstatus = 0;
    (void)ByggKoblinger(*d.Marked, d.Koblinger, d.Koblingslengde, kstatus, d.Markedsverdi);
    // The weekly minimum-reservoir trajectory from the start reservoirs; the
    // constraints file's start values rebuild it after step 42.
    d.MagasinMinTrajektorie =
        gjenoppbyggbar_trajektorie(d.Modell->DynRestriksjon, [&d](const MagasinRestriksjonsdata& m) {
          const std::int32_t nmod = std::max(d.arg.Styrefil.NMOD, 0);
          if (nmod < 1 || siste_uke(d) < forste_uke(d)) return 0;
          const UkedataByggKilder kilder{*d.Hydro, Effektgrenser{}, false, magasin_min_kilde(m)};
          return ByggUkedata(0, nmod, d.arg.Styrefil.NPUMP, 1, nmod, 1, d.arg.Styrefil.NPUMP, forste_uke(d),
                             siste_uke(d), forste(d.Parametre.Startfylling, nmod), *d.Modell, kilder);
        });
    return d.MagasinMinTrajektorie(MagasinRestriksjonsdata{});
  });
  add(35, "Vannverdikobling", S::Kjore, false, [](Driverdata& d) {
    if (const std::int32_t st = sjekk_inndatafil("VVERD_000.KIRO"); st != 0) return static_cast<int>(st);
    // The coupling to the multi-area model reads its sub-area file and its
    // link file first: each one missing is named.
    const bool bruv = (d.Kjorekontroll.BruvKobling & 1) != 0;
    if (bruv) {
      std::int32_t mangler = 0;
      for (const char* fil : {"DATA_OMRADE.BRUV", "vardolin_zqm.link"}) {
        if (const std::int32_t st = sjekk_inndatafil(fil); st != 0) mangler = st;
      }
      if (mangler != 0) return static_cast<int>(mangler);
    }
    const int st = KobleVannverdier(d);
    // Water values of other price levels than the price model's: the reader
    // has named both files and what to do.
    if (st == kVannverdiNivaafeil) return 1;
    if (st != 0) melde_ulesbar(bruv ? "DATA_OMRADE.BRUV, vardolin_zqm.link or VVERD_000.KIRO" : "VVERD_000.KIRO");
    return st;
  });

  // Inflow model, parameters and constraints.
  add(36, "InitTilsigsmodell", S::Kjore, true, [](Driverdata& d) {
    return InitTilsigsmodell(false, false, d.Dialog.UkerIDataperiode, d.Parametre.jstart, false, *d.Hydro);
  });
  add(37, "Barrier", S::Kjore, false, [](Driverdata& d) { return d.Parallell ? mpi_barrier() : 0; });
  add(38, "LesSDDPParametre", S::Ingen, false, [](Driverdata& d) {
    // The cost bound reads the price series; the water-value records join
    // once the water-value coupling hands them over.
    const PrisRekke& r = *d.Prisrekke;
    PrisRekkeVisning pris;
    if (r.NSIM > 0 && r.Val.size() > 0) {
      pris.perioder = r.Val.extent(1);
      pris.uker = r.Val.extent(2);
      pris.verdier = r.Val.span();
    }
    Markedsdatavisning marked;
    marked.antall = r.NSIM;
    d.Magasinbruddstraff.assign(static_cast<std::size_t>(std::max(d.arg.Styrefil.NMOD, 0)), 0.0F);
    const std::int32_t forste = forste_uke(d);
    const std::int32_t siste = siste_uke(d);
    LesSDDPParametre(d.arg.Styrefil.NMOD, forste, siste, {}, marked, pris, d.Magasinbruddstraff,
                     d.Sekvensvindu, d.Master);
    // The window of weeks with sequential load periods is what the stage
    // load-period set is built with (step 40).
    d.Prisavsnittsett->SekvStartuke = d.Sekvensvindu[0];
    d.Prisavsnittsett->SekvSluttuke = d.Sekvensvindu[1];
    return 0;
  });
  add(39, "LesResidualstoy", S::Kjore, false, [](Driverdata& d) {
    // Inflow variables 1..NMOD are the modules' regulated inflows; a module's
    // unregulated inflow kept apart has its own variable above NMOD.
    const std::int32_t nmod = d.arg.Styrefil.NMOD;
    const std::int32_t ntils = std::max(d.Tilsigsvariable->NTILS, nmod);
    d.Variabelmodul.assign(static_cast<std::size_t>(ntils), 0);
    d.Regulert.assign(static_cast<std::size_t>(nmod) + 1, 0);
    d.Uregulert.assign(static_cast<std::size_t>(ntils), 0);
    for (std::int32_t m = 1; m <= nmod; ++m) {
      d.Variabelmodul[static_cast<std::size_t>(m - 1)] = m;
      d.Regulert[static_cast<std::size_t>(m)] = m;
      const std::int32_t u = d.Tilsigsvariable->Uregulert.size() >= m
                                 ? d.Tilsigsvariable->Uregulert(m)
                                 : 0;
      if (u > 0 && u <= ntils) {
        d.Uregulert[static_cast<std::size_t>(m - 1)] = u;
        d.Variabelmodul[static_cast<std::size_t>(u - 1)] = m;
      }
    }
    d.Historisk.clear();
    for (const std::int32_t aar : d.Parametre.Simuleringsaar) d.Historisk.push_back(aar - d.arg.Styrefil.ForsteSimAar + 1);
    Tilbakelesing inn;
    inn.NMOD = nmod;
    inn.NINTV = d.Dialog.UkerIDataperiode;
    inn.aar = d.arg.Styrefil.AntSimAar;
    inn.NTILS = ntils;
    inn.scenarier = static_cast<std::int32_t>(d.Historisk.size());
    inn.modul = d.Variabelmodul;
    inn.regulert = d.Regulert;
    inn.uregulert = d.Uregulert;
    inn.historisk_aar = d.Historisk;
    inn.RESSTOY = SDDPTilleggsparametre.RESSTOY;
    return LesResidualstoy(inn, *d.Hydro);
  });
  add(40, "ByggPrisavsnittTyper", S::Kjore, false, [](Driverdata& d) {
    if (!d.Omraade->Definisjon) return 0;
    const std::int32_t forste = forste_uke(d);
    return ByggPrisavsnittTyper(*d.Omraade->Definisjon, forste, *d.Prisavsnittsett, d.Kjorekontroll);
  });
  add(41, "SettKuttkapasitet", S::Ingen, false, [](Driverdata& d) {
    // Every price scenario of an inflow year is a trial state of the
    // backward sweep when the switch is on (a logical: true is -1).
    d.PrisscenPerTilstand = from_logical(SDDPParametre.PRISSCENSTRATEGI) ? resultat_prisscenarier(d) : 1;
    d.Kuttkapasitet = SDDPParametre.HALDKUT;
    SettKuttkapasitet(Programvalg.kjorekode, 8, d.GamleKuttKapasitet, d.Kjorekontroll.Startkuttmodus,
                      d.Kuttkapasitet);
    // The weekly price tables of the SDDP: copies of the price model's
    // points and transitions when the area has price series.
    if (d.Prisrekke->NSIM > 0 && d.Prismodell->NPUNKT > 0) {
      BeregnFordeling(d.Prismodell->NPUNKT, d.Prismodell->Overgang, d.Prismodell->Punktpris, siste_uke(d), 0.0F,
                      0.0F, d.Prisovergang, d.Prispunkter, d.AntPrispunkter);
    } else {
      d.AntPrispunkter = 1;
    }
    // The modules of the DYNMODELL head's lists: value 0.1, and a reservoir
    // minimum of code 1 becomes an absolute one (code 2).
    const auto n = static_cast<std::size_t>(std::max(d.arg.Styrefil.NMOD, 0));
    d.Listemodulverdi.assign(n, 0.0F);
    std::span<std::int32_t> kode;
    if (d.Modell->MagRestrKode && d.Modell->MagRestrKode->Kode1.has_storage())
      kode = std::span<std::int32_t>(d.Modell->MagRestrKode->Kode1.data(),
                                     std::min(n, static_cast<std::size_t>(d.Modell->MagRestrKode->Kode1.size())));
    (void)MerkListemoduler(d.Modullister, forste(d.Modulnummer, d.arg.Styrefil.NMOD), d.Listemodulverdi, kode);
    return 0;
  });
  add(42, "LesConstraintsXml", S::Kjore, false, [](Driverdata& d) {
    // The constraints file is read against the module tables of the model
    // assembly: module numbers, the pumps' stations, the module order of
    // step 34, maximum volumes and reservoir curves.
    const std::int32_t nmod = std::max(d.arg.Styrefil.NMOD, 0);
    const std::int32_t npump = std::max(d.arg.Styrefil.NPUMP, 0);
    std::vector<std::int32_t> pumpemodul(static_cast<std::size_t>(npump), 0);
    const PArray<std::int32_t, 2>& pm = d.Modell->Pumpedata.PumpeModuler;
    for (std::int32_t p = 1; p <= npump && pm.size() > 0 && p <= pm.extent(2); ++p) {
      pumpemodul[static_cast<std::size_t>(p - 1)] = pm(1, p);
    }
    ConstraintsModuler moduler;
    moduler.NMOD = std::min<std::int32_t>(
        nmod, static_cast<std::int32_t>(std::min(d.Modulnummer.size(), d.MaksVolum.size())));
    if (d.Modulplass.size() < static_cast<std::int64_t>(moduler.NMOD) + 1) moduler.NMOD = 0;
    moduler.Modulnummer = forste(d.Modulnummer, moduler.NMOD);
    moduler.NPUMP = npump;
    moduler.Pumpemodul = pumpemodul;
    moduler.Modulposisjon = d.Modulplass.span();
    moduler.MaksVolum = forste(d.MaksVolum, moduler.NMOD);
    moduler.kurver = &d.Modell->Magasinkurvesett;
    ConstraintsDimensjoner dim;
    dim.siste_uke = std::max(siste_uke(d), 0);
    dim.scenarier = static_cast<std::int32_t>(d.Parametre.Simuleringsaar.size());
    // The units' running states are kept per price level in the backward
    // sweep and per price scenario in the forward passes and the final
    // simulation: room for the larger of the two counts.
    dim.prisnivaaer = std::max(prisnivaaer(d), resultat_prisscenarier(d));
    // The running states are kept per period of the stage solved, which
    // in a sequential week is a sequential period.
    dim.perioder = flest_perioder(d);
    const int st = LesConstraintsXml(*d.Startkost, *d.Magasin, moduler, dim, d.Kjorekontroll.Sekvensiell != 0,
                                     d.Master);
    if (st != 0) return st;
    if (const int mst = MagasinMinPaNytt(*d.Magasin, d.MagasinMinTrajektorie); mst != 0) return mst;
    // The start trial states: V(NMOD, 5, K, 0..W) cleared, then filled from
    // the start reservoirs and the weeks' limits and control levels.
    const std::int32_t n = std::max(d.arg.Styrefil.NMOD, 0);
    const std::int32_t f = forste_uke(d);
    const std::int32_t w = std::max(siste_uke(d) - f + 1, 0);
    const std::int32_t k = prisnivaaer(d);
    d.Starttilstander.allocate({1, 1, 1, 0}, {n, 5, k, w + 1});  // cleared
    std::vector<std::int32_t> kode(static_cast<std::size_t>(n), 0);
    for (std::int32_t m = 1; m <= n; ++m) {
      if (d.Modell->Koblingskoder.size() > 0 && m <= d.Modell->Koblingskoder.extent(1)) {
        kode[static_cast<std::size_t>(m - 1)] = d.Modell->Koblingskoder(m, 1);
      }
    }
    StarttilstandValg valg;
    valg.Klasse1 = d.Klasse1;
    valg.N = n;
    valg.M = n;
    valg.S = 5;
    valg.K = k;
    valg.Forsteuke = f;
    valg.SisteKuttuke = d.Kjorekontroll.Kuttperiode ? d.Kjorekontroll.Kuttperiode->siste : 0;
    valg.W = w;
    valg.Modulrekkefolge = d.Modulrekkefolge;
    valg.MaksVolum = forste(d.MaksVolum, n);
    valg.Koblingskode = kode;
    valg.Startvolum = forste(d.Parametre.Startfylling, n);
    ByggStarttilstander(valg, d.Starttilstander, d.AntTilstandsarter, d.Modell->DynRestriksjon);
    return 0;
  });
  add(43, "UkeRestriksjoner", S::Ingen, false, [](Driverdata& d) {
    Radgrensetall t;
    t.N = std::max(d.arg.Styrefil.NMOD, 0);
    t.Q = std::max(d.arg.Styrefil.NPUMP, 0);
    t.P = lastperioder(d);
    t.Ps = 1;
    t.C = d.Koblingslengde;
    t.G = d.Koblingsrader;
    // U stays 0: the revision records read in step 29 carry outages and
    // curves per module, not the number of units each module has per week.
    t.M1 = d.Klasse1;
    t.M2 = d.Klasse12;
    t.S = d.Startkost->BrukStartkost ? d.Startkost->AntEnheter : 0;
    t.R = (d.Magasin->BrukMagasinMin ? d.Magasin->AntMagasinMin : 0) +
          (d.Magasin->BrukMagasinRamping ? d.Magasin->AntMagasinRamping : 0);
    t.PQ = SDDPParametre.PQVALG2 > 0;
    d.Radgrense = Radgrense(t);
    return 0;
  });
  add(44, "Simulated years", S::Ingen, true, [](Driverdata& d) {
    d.Resultataar = d.Parametre.Simuleringsaar;
    return 0;
  });
  add(45, "Price-series years", S::Kjore, false, [](Driverdata& d) {
    if (d.Prisrekke->NSIM < 1) return 0;
    return SjekkPrisaar(d.Parametre.Simuleringsaar, *d.Prisrekke);
  });

  // Result set-up.
  add(46, "Detailed-result set-up", S::Ingen, false, [](Driverdata& d) {
    TODAY(d.Kjoretid);
    TODAY(d.Resultattid);
    auto r = std::make_unique<Modulstruktur>();
    Prisavsnitt def;
    (void)resultat_prisavsnitt(d, def);
    r->NMOD = std::max(d.arg.Styrefil.NMOD, 0);
    r->pump_count = std::max(d.arg.Styrefil.NPUMP, 0);
    r->year_count = static_cast<std::int32_t>(d.Parametre.Simuleringsaar.size());
    r->series_per_year = resultat_prisscenarier(d);
    r->NSIM = r->year_count * r->series_per_year;
    // The historical year of every simulated series, the first simulated
    // year first: series (j - 1) S + i is price scenario i of year j.
    r->HIST.clear();
    for (const std::int32_t aar : d.Parametre.Simuleringsaar)
      r->HIST.insert(r->HIST.end(), static_cast<std::size_t>(r->series_per_year), aar);
    r->NPENM = def.NPENM;
    r->steps_per_week = def.NPENM_U;
    r->JSTART = sim_forste(d);
    r->JSLUTT = sim_siste(d);
    r->NSTEP = std::max(r->JSLUTT - r->JSTART + 1, 0) * r->steps_per_week;
    r->start_day = d.Parametre.StartDogn;
    r->area_name = bredde(d.arg.Vassdragsnavn, 40);
    r->master = d.Master;
    r->road = SDDPParametre.SUPRESS_SEQ_RES != 0;
    r->series_simulation = d.Kjorekontroll.SerieSimulering != 0;
    r->detailed = d.Parametre.DetaljerteResultater;
    fyll_detaljmoduler(d, *r);
    d.Detaljoppsett = std::move(r);
    d.Resultatkontroll = d.Kjorekontroll;
    return 0;
  });
  add(47, "detsimres_setup", S::Ingen, true, [](Driverdata& d) {
    // The detailed results are built under a temporary name and put in
    // place when they are complete (step 55).
    stage_resultatfil(detsimres_file_name(1));
    d.Detaljfeil.clear();
    Modulstruktur& r = *d.Detaljoppsett;
    Prisavsnitt def;
    (void)resultat_prisavsnitt(d, def);
    const std::vector<Magasinkurve>& kurver = d.Modell->Magasinkurvesett.Magasinkurver;
    if (!r.road) {
      DeklarerDetaljserier(r);
      fyll_detaljmoduler(d, r);
      // The set-up prints its own failure lines; the run goes on without
      // detailed results.
      if (detsimres_setup(r, kurver, def, d.Parametre.DetaljerteResultater) != 0) uten_detaljfil(d);
      return 0;
    }
    if (!d.Parametre.DetaljerteResultater) return 0;
    const Ukeblokkoppsett utfall = ukeblokk_oppsett(r, def, kurver);
    if (utfall == Ukeblokkoppsett::Utfort) return 0;
    // A refused area has been reported by the refusal itself: the detailed
    // results are switched off without a further word. A file that could
    // not be written gets the set-up failure lines and a pause.
    if (utfall == Ukeblokkoppsett::FilFeil) {
      console_write_line("");
      console_write_line(" Feil ved fors|k p} lagring av detaljerte vannkraftresultater!");
      console_write_line(" Optimalisering og simulering kan utf|res, men detaljerte resultat");
      console_write_line(" kan ikke hentes ut for vannkraftsystemet.");
      PAUSE_LINES(2);
      uten_detaljfil(d);
    }
    d.Parametre.DetaljerteResultater = false;
    r.detailed = false;
    return 0;
  });
  add(48, "KopierPrisavsnitt", S::Kjore, true, [](Driverdata& d) {
    d.Resultatprisavsnitt = std::make_unique<Prisavsnitt>();
    return resultat_prisavsnitt(d, *d.Resultatprisavsnitt);
  });
  add(48, "enmres_create", S::Stopp, true, [](Driverdata& d) {
    resseries_alloc(*d.Resultatprisavsnitt, 1);
    const Prisavsnitt& def = *d.Resultatprisavsnitt;
    auto in = std::make_unique<EnmresCreateInput>();
    const auto T = static_cast<std::int32_t>(d.Parametre.Simuleringsaar.size());
    const std::int32_t S = resultat_prisscenarier(d);
    in->NSIM = T;
    in->NSCEN = S;
    in->NSIMSCEN = T * S;
    in->NVERK = 1;
    in->NUKE = std::max(siste_uke(d) - forste_uke(d) + 1, 0);
    in->JSTART = sim_forste(d);
    in->JSLUTT = sim_siste(d);
    in->NPENM = def.NPENM;
    in->NPENM_A = def.NPENM;
    in->NPENM_U = def.NPENM_U;
    in->NTRINNSUM = 0;
    in->NTRINN = {0};
    in->HIST = d.Parametre.Simuleringsaar;
    for (const std::int32_t y : d.Parametre.Simuleringsaar) in->HISTSIM.insert(in->HISTSIM.end(), S, y);
    in->NAAR = T;
    in->STAAR = T > 0 ? d.Parametre.Simuleringsaar.front() : 0;
    in->RUNTID = d.Kjoretid;
    in->SAMTID = d.Resultattid;
    for (std::int32_t p = 1; p <= def.NPENM; ++p) in->NTIMEN_A.push_back(def.period_hours(p));
    for (std::int32_t u = 1; u <= def.NPENM_U; ++u) in->NTIMEN_U.push_back(def.NTIMEN_U(u));
    in->NFOR = 1;
    in->REALRENTE = d.arg.Rente;
    in->RUNKODE = enmres_runkode(false);
    in->SERIE = d.Kjorekontroll.SerieSimulering != 0;
    in->JSLUTT_ST = in->JSLUTT;
    in->area_name = d.arg.Vassdragsnavn;
    in->area_file = d.arg.Styrefil.EnmagFil;
    in->inflow_prognosis = !d.Parametre.Tilsigsprognose.empty() && d.Parametre.Tilsigsprognose.front();
    in->start_mag_gwh = static_cast<float>(d.Startenergi);
    in->start_year_datper = d.Omraade->Startaar;
    d.Resultatoppsett = std::move(in);
    // The result file is built under a temporary name and put in place when
    // it is complete (step 55): a run that dies leaves the earlier file.
    stage_resultatfil(kResultatfil);
    return OpprettResultatfil(kResultatfil, *d.Resultatoppsett);
  });
  add(49, "SDDPSummer", S::Ingen, false, [](Driverdata& d) {
    d.SDDPSummer.fill(0.0);
    return 0;
  });
  add(50, "Sequential load-period lines", S::Ingen, true, [](Driverdata& d) {
    if (!d.Omraade->Definisjon) return 0;
    const std::int32_t siste = siste_uke(d);
    for (const std::string& linje :
         prisavsnitt_regellinjer(*d.Prisavsnittsett, d.Kjorekontroll, siste, d.Omraade->Definisjon->NPENM)) {
      console_write_line(linje);
    }
    return 0;
  });
  add(51, "Close residual-volume files", S::Ingen, false, [](Driverdata& d) {
    // The market reading's residual-volume file and the watercourse's own.
    std::string vassdrag = d.arg.Vassdragsnavn;
    while (!vassdrag.empty() && vassdrag.back() == ' ') vassdrag.pop_back();
    for (const std::string& navn : {d.Omraade->Restvolumfilnavn, vassdrag + ".RVOL"}) {
      if (navn.empty() || navn == ".RVOL") continue;
      if (const int enhet = unit_of_file(navn); enhet > 0) (void)close_unit(enhet);
    }
    return 0;
  });
  // A series file that cannot be read ends the run like the other data
  // steps (a run on inflow tables never filled would report success).
  add(52, "LesTilsigsserier", S::Kjore, false, [](Driverdata& d) {
    const Omraade* a = gjeldende_omraade(d, "Step 52 (LesTilsigsserier)");
    if (a == nullptr) return 1;
    const Omraade& omr = *a;
    if (!tilsig_fra_seriefil(omr)) return 0;
    Tilsigslesing les;
    les.simulerte_aar = d.arg.Styrefil.AntSimAar;
    les.forste_aar = d.arg.Styrefil.ForsteSimAar;
    les.kalenderuker = CAL_WEEKS();
    les.forste_uke = forste_uke(d);
    les.siste_uke = siste_uke(d);
    if (!d.Tilsigsserier) d.Tilsigsserier = std::make_unique<Omraadeserier>();
    return LesOmraadetilsig(omr, les, *d.Tilsigsserier);
  });
  add(53, "LesStraffCPAR", S::Stopp, false, [](Driverdata& d) {
    const std::int32_t forste = forste_uke(d);
    const std::int32_t siste = siste_uke(d);
    const std::int32_t n = d.arg.Styrefil.NMOD;
    InitUkeposter(*d.Ukeposter, forste, siste, n);
    FyllUkestandard(*d.Ukeposter, forste, siste, n, SDDPParametre.CFLOM_STYR, SDDPParametre.CFORB_STYR,
                    d.Magasinbruddstraff, SDDPParametre.CTANK);
    const PrisRekke& r = *d.Prisrekke;
    int status = 0;
    LesStraffCPAR(d.Ukeposter->records(), forste, siste, n, r.NSIM, r.Val, r.NPENM, r.NSCEN, r.NSIM,
                  d.Modulnummer, d.Master, status);
    // The stage sizes and end values go to the SDDP step.
    if (status == 0) OverleverStegdata(d);
    return status;
  });

  // SDDP and results.
  add(54, "KjorSDDP", S::SDDP, false, [](Driverdata& d) {
    // The cut file, the work files and the water values written at the end
    // of the passes are put in place with the result files (step 55).
    hold_kjoringsfiler();
    return KjorSDDPSteg(d);
  });
  add(55, "enmres_write_results", S::Kjore, true, [](Driverdata& d) {
    std::span<const Avtale> dellaster;
    if (!d.Omraade->Omraader.empty()) {
      const Omraade& o = d.Omraade->Omraader.front();
      dellaster = forste(o.Dellaster, o.AntallDellaster);
    }
    const std::int32_t perioder = d.Resultatprisavsnitt ? std::max(d.Resultatprisavsnitt->NPENM, 1) : 1;
    const std::int32_t scenarier = d.Resultatoppsett ? d.Resultatoppsett->NSIMSCEN : 0;
    // No final simulation ran when the SDDP failed or the run was made for
    // the cuts alone ("-strategi"): the file then holds no series.
    const bool uten_sluttsimulering = d.SDDPStatus != 0 || (Programvalg.strategi & 1) != 0;
    const int status = SkrivResultatfil(kResultatfil, dellaster, perioder, sim_forste(d), sim_siste(d), scenarier,
                                        uten_sluttsimulering);
    int detaljstatus = 0;
    // The detailed results are the final simulation's: a run made for the
    // cuts alone leaves their file out.
    const bool strategi = (Programvalg.strategi & 1) != 0;
    const bool detaljer = d.Detaljoppsett && d.Detaljfeil.empty() && !strategi;
    if (detaljer && !d.Detaljoppsett->road) {
      console_write_line("Writing sequential results to detsimres.h5.");
      detaljstatus = detsimres_write_module_results(*d.Detaljoppsett);
    }
    const int skrivegrunn = errno;
    h5w_hdferr() = 0;
    const bool detaljfil = is_staged_file(detsimres_file_name(1));
    detsimres_close(1);
    if (detaljfil && strategi) discard_staged_file(detsimres_file_name(1));
    if (detaljstatus == 0 && h5w_hdferr() != 0) detaljstatus = h5w_hdferr();
    if (detaljstatus != 0 && detaljfil) {
      meld_resultatfeil(detsimres_file_name(1), detaljstatus);
      meld_systemgrunn(skrivegrunn, errno);
    }
    // The files of the run go in place together, or none of them.
    const bool feil = status != 0 || (detaljstatus != 0 && detaljfil) || staged_files_spoiled();
    const int plassert = feil ? forkast_resultater() : legg_resultater_pa_plass();
    // The detailed results that were asked for and could not be made: the
    // rest of the run's results stand, but the run has failed to give them.
    if (!d.Detaljfeil.empty()) {
      const std::string tekst = "Could not create the detailed results: " + d.Detaljfeil;
      console_write_line(" " + tekst);
      trace_add_error(kDriverFilFeilkode, felt60(tekst));
    }
    return std::max(status, plassert);
  });
  add(56, "SkrivStartkostnader", S::Ingen, false, [](Driverdata& d) {
    // The listing covers the sequential window (cut to the run); each line
    // holds the states of the run week it is labelled with.
    const std::int32_t f = forste_uke(d);
    SkrivStartkostnader(*d.Startkost, MPIProsess.ProsessNr == 0, d.Sekvensvindu[0], d.Sekvensvindu[1],
                        static_cast<std::int32_t>(d.Parametre.Simuleringsaar.size()),
                        std::max(siste_uke(d) - f + 1, 0), prisnivaaer(d), Valutaenhet.price_scale,
                        Valutaenhet.currency, f);
    return 0;
  });
  add(57, "FrigiUkeposter/FrigiModulstruktur", S::Ingen, false, [](Driverdata& d) {
    FrigiUkeposter(*d.Ukeposter);
    return 0;
  });
  return v;
}

}  // namespace vardolin
