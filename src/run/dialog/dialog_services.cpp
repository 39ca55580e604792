// The run dialog's hooks bound to the area data file reader, the
// start-reservoir entry and its listing, the inflow-forecast mark and the
// short-term-model selection.
#include "run/dialog/dialog_services.hpp"

#include "area/enmd/area_file.hpp"
#include "area/records/area_dataset.hpp"
#include "assembly/startres/start_dialog.hpp"
#include "assembly/startres/start_reservoir.hpp"
#include "assembly/tavo/tavo_selection.hpp"
#include "hydro/links/series_links.hpp"

namespace vardolin {

// Builds the callables that a run dialog uses to reach the area file reader, the price selection,
// the start reservoir routines and the area index marking. Each factory returns a lambda that
// translates between the dialog's arguments and those of the routine behind it. Most captures are
// references, so the objects passed to a factory must outlive the returned hook, and changes made
// to them after binding are seen at the next call. A last function lists the hooks that are still
// unbound.
std::function<int(std::string&, std::string_view, Omraadeverdier&)> enmd_tjeneste(Omraadedata& data) {
  return [&data](std::string& filnavn, std::string_view navn, Omraadeverdier& verdier) {
    const int st = LesEnmd(filnavn, navn, data, &verdier.Feilfil);
    // The values are copied whatever the reader returned, so the caller has to look at the status
    // before using them.
    verdier.DataperiodeAar = data.Aar;
    verdier.ForsteVannverdiuke = data.VannverdiStartuke;
    verdier.SisteVannverdiuke = data.VannverdiSluttuke;
    verdier.HarPrismodell = false;
    const std::int32_t a = data.GjeldendeOmraade;
    // The current area counts from 1; outside the list the file-level year stays and no price
    // model is reported.
    if (a >= 1 && static_cast<std::size_t>(a) <= data.Omraader.size()) {
      const Omraade& omr = data.omraade(a);
      // An area's own year takes precedence over the file's, but only when it is above 0.
      if (omr.Aar > 0) verdier.DataperiodeAar = omr.Aar;
      verdier.HarPrismodell = omr.AntallPrisserieObjekter > 0;
    }
    return st;
  };
}

std::function<int(TavoUttak&, std::int32_t)> tavo_tjeneste(const PrisRekke& rekke, const Prismodell& modell,
                                                           std::int32_t antall, TavoKontekst& kontekst) {
  return [&rekke, &modell, antall, &kontekst](TavoUttak& uttak, std::int32_t jstart) {
    TavoValgpost valg;
    // The flag travels as -1 or 0 and comes back through its lowest bit: -1 gives true and 0 gives
    // false.
    valg.GenererTavo = uttak.Generer ? -1 : 0;
    valg.JST_Sesong = uttak.Uke;
    valg.PrisnivaaLav = uttak.PrisnivaaLav;
    valg.PrisnivaaHoy = uttak.PrisnivaaHoy;
    valg.Referansepris = uttak.Pris;
    const int st = TavoValg(valg, jstart, rekke, modell, antall, kontekst);
    // All five fields are copied back even when the selection returns an error status.
    uttak.Generer = (valg.GenererTavo & 1) != 0;
    uttak.Uke = valg.JST_Sesong;
    uttak.PrisnivaaLav = valg.PrisnivaaLav;
    uttak.PrisnivaaHoy = valg.PrisnivaaHoy;
    uttak.Pris = valg.Referansepris;
    return st;
  };
}

std::function<int(std::span<float>)> startmagasin_tjeneste(Startmagasinargumenter& argumenter,
                                                           StartmagasinKontekst& kontekst) {
  return [&argumenter, &kontekst](std::span<float> startfylling) {
    // The shared argument object is pointed at this call's filling first, because the routine gets
    // it only through that object.
    argumenter.fyll = startfylling;
    return Startmagasin(argumenter, kontekst);
  };
}

std::function<int(std::span<const float>)> skriv_magasinfylling_tjeneste(const Startmagasinargumenter& argumenter,
                                                                         const StartmagasinKontekst& kontekst) {
  // Unit code, capacities and module lists are read when the hook runs, while the filling comes
  // from the call itself.
  return [&argumenter, &kontekst](std::span<const float> startfylling) {
    return SkrivMagasinfylling(argumenter.N, argumenter.modulnummer, argumenter.modulnavn, kontekst.enhet.kode,
                               argumenter.kapasitet, startfylling, argumenter.ekv);
  };
}

std::function<void(bool)> omraadeindeks_tjeneste(Hydroinndata& sett, const std::string& navn, std::int32_t antall) {
  // The count is fixed at binding, but the name is a reference, so a temporary string must not be
  // passed to the factory.
  return [&sett, &navn, antall](bool skriv) { SettOmraadeIndekser(sett, 1, antall, navn, skriv); };
}

std::vector<std::string> ubundne_dialogtjenester(const Dialogtjenester& t) {
  std::vector<std::string> ut;
  // Records a name only for an empty hook, as calling an empty std::function throws. The names
  // come out in the order of the checks, and an empty list means that all the hooks checked here
  // are bound.
  const auto krev = [&ut](bool bundet, const char* navn) {
    if (!bundet) ut.emplace_back(navn);
  };
  krev(static_cast<bool>(t.nullstill_detd), "nullstill_detd");
  krev(static_cast<bool>(t.les_enmd), "les_enmd");
  krev(static_cast<bool>(t.les_prisdata), "les_prisdata");
  krev(static_cast<bool>(t.kontroller_prismodell), "kontroller_prismodell");
  krev(static_cast<bool>(t.skriv_prisprofil_sammenlikning), "skriv_prisprofil_sammenlikning");
  krev(static_cast<bool>(t.les_prismodell), "les_prismodell");
  krev(static_cast<bool>(t.kopier_dialogtabeller), "kopier_dialogtabeller");
  krev(static_cast<bool>(t.sjekk_avtalenummer), "sjekk_avtalenummer");
  krev(static_cast<bool>(t.sorter_modulnummer), "sorter_modulnummer");
  krev(static_cast<bool>(t.startmagasin), "startmagasin");
  krev(static_cast<bool>(t.skriv_magasinfylling), "skriv_magasinfylling");
  krev(static_cast<bool>(t.sett_omraade_indekser), "sett_omraade_indekser");
  krev(static_cast<bool>(t.tavo_valg), "tavo_valg");
  krev(static_cast<bool>(t.hydrauliske_grupper), "hydrauliske_grupper");
  return ut;
}

}  // namespace vardolin
