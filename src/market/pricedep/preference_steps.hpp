// Preference steps of a market object from the series file
// "TidsserieData.h5": the member of the area's group "TRINN" whose "Id" is
// the object's number, its series "Mengde" and "Pris" (or "Mengde" and
// "Mengde_VV") read as load-period x week tables.
//
// Layout read: <AREA>/TRINN with the optional integer attribute "nGrupper"
// (the member count), else the integer dataset "nTrinn" (element 1 is the
// count), and members "Trinn_1", "Trinn_2", ... carrying the text attribute
// "Id". The file name is the series file's (market/contracts/partial_loads);
// the file stays open in the reading layer until the market reader closes
// it.
#pragma once

#include "market/objects/market_objects.hpp"
#include "market/pricedep/interval_tables.hpp"
#include "series/periods/prisavsnitt.hpp"

#include <cstdint>
#include <string_view>

namespace vardolin {

// Reads object `objekt`'s steps (its number is sought among the members'
// "Id") of the area `omraadenavn` (20 characters, trailing blanks ignored,
// upper case in the path) into the quantity table from "Mengde" and, without
// `mengdeVV`, the price table from "Pris"; with `mengdeVV` that table from
// "Mengde_VV" instead (a copy of the quantities when "Mengde_VV" cannot be
// read) and the prices are not touched. Columns are weeks 1..NPRE; every
// cell of the owner table gets X once the member is found.
// Returns 0; 1 after a console line when NPRE is not NUKE (nothing read),
// when no member carries the number (tables untouched), when a member
// within the count is missing or its "Id" is no integer, when "Mengde" (or
// in the first form "Pris") cannot be read (tables as the series reader
// left them), or when a table is smaller than nAvsnitt x NPRE; the reading
// layer's status when the count dataset cannot be read.
[[nodiscard]] int LesPreferansetrinn(std::int32_t NPRE, std::int32_t NUKE, std::int32_t nAvsnitt, std::int32_t X,
                                     Intervalltabell<float> pris, Intervalltabell<float> mengde,
                                     Intervalltabell<std::int32_t> eier, const Markedsobjekt& objekt,
                                     std::string_view omraadenavn, Prisavsnitt& definisjon,
                                     Intervalltabell<float>* mengdeVV = nullptr);

}  // namespace vardolin
