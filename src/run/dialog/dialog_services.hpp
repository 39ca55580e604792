// Bindings of the run dialog's hooks to the routines whose records exist:
// the area data file reader over the area data set and the short-term-model
// selection over the price series and price model.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "run/dialog/run_dialog.hpp"

namespace vardolin {

struct Omraadedata;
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

}  // namespace vardolin
