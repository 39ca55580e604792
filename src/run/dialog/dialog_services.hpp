// Bindings of the run dialog's hooks to the routines whose records exist:
// the area data file reader over the area data set, the start-reservoir
// entry and its listing over the entry's argument record, the area's
// inflow-forecast mark over the hydro input set and the short-term-model
// selection over the price series and price model.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/dialog/run_dialog.hpp"

namespace vardolin {

struct Hydroinndata;
struct Omraadedata;
struct Startmagasinargumenter;
struct StartmagasinKontekst;
struct PrisRekke;
struct Prismodell;
struct TavoKontekst;

// A les_enmd hook that reads the area data file with LesEnmd into `data`
// (which must outlive the hook) and reports the area's data-period length
// (the data set's when the area gives none), the data set's water-value
// weeks and whether the area has market objects of the price-series keys
// (it then has a price model). Its status is LesEnmd's.
std::function<int(std::string&, std::string_view, Omraadeverdier&)> enmd_tjeneste(Omraadedata& data);

// A tavo_valg hook that asks through TavoValg on the price series and model
// (`antall`: the area's market objects of the price-series keys) and copies
// the selection into TavoUttak. The records must outlive the hook. Its
// status is TavoValg's (kTavoUtenPriser: both price levels 1).
std::function<int(TavoUttak&, std::int32_t)> tavo_tjeneste(const PrisRekke& rekke, const Prismodell& modell,
                                                           std::int32_t antall, TavoKontekst& kontekst);

// A startmagasin hook that runs the start-reservoir entry Startmagasin on
// `argumenter` with the dialog's start reservoirs as its fillings (the
// other lists and pointers of `argumenter` must be set and outlive the
// hook). Its status is the entry's.
std::function<int(std::span<float>)> startmagasin_tjeneste(Startmagasinargumenter& argumenter,
                                                           StartmagasinKontekst& kontekst);

// A skriv_magasinfylling hook that lists the start reservoirs with
// SkrivMagasinfylling in the unit the entry uses last. Its status is the
// listing's (1 for an unknown unit code).
std::function<int(std::span<const float>)> skriv_magasinfylling_tjeneste(const Startmagasinargumenter& argumenter,
                                                                         const StartmagasinKontekst& kontekst);

// A sett_omraade_indekser hook that marks area 1 of `antall` as using the
// inflow forecast in the hydro input set, with the notice naming the area
// `navn` (read when the hook runs) when asked to print.
std::function<void(bool)> omraadeindeks_tjeneste(Hydroinndata& sett, const std::string& navn, std::int32_t antall);

// The services of `tjenester` that the dialog calls in a run and finds
// empty, by hook name ("sjekk_avtalenummer", ...): every hook but
// dialog_moduldata, which a caller whose model reads the dialog's start
// reservoirs (Kjoreparametre::Startfylling) itself may leave empty. Empty
// when all are bound.
std::vector<std::string> ubundne_dialogtjenester(const Dialogtjenester& tjenester);

}  // namespace vardolin
