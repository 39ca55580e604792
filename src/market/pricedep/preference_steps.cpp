// Preference steps of a market object from the series file.
#include "market/pricedep/preference_steps.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_group.hpp"
#include "market/contracts/partial_loads.hpp"
#include "series/tables/series_tables.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <charconv>
#include <string>
#include <vector>

namespace vardolin {

namespace {

// The "Id" text as one integer (blanks around it allowed). False for an
// empty text or one that is no integer.
bool read_id(std::string_view text, std::int32_t& id) {
  std::string_view t = trimmed_both(text);
  // from_chars does not accept a leading plus sign, so it is removed first.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  const auto [end, err] = std::from_chars(t.data(), t.data() + t.size(), id);
  // The whole text must be used up: "12a" stops early and fails, as does a number too large for 32
  // bits.
  return err == std::errc() && end == t.data() + t.size();
}

void member_error(std::string_view path, std::string_view member, std::string_view what) {
  console_write_line(" Feil i trinn " + std::string(path) + "/" + std::string(member) + " i " +
                     std::string(trimmed(tidsseriefil())) + ": " + std::string(what));
}

}  // namespace

int LesPreferansetrinn(std::int32_t NPRE, std::int32_t NUKE, std::int32_t nAvsnitt, std::int32_t X,
                       Intervalltabell<float> pris, Intervalltabell<float> mengde, Intervalltabell<std::int32_t> eier,
                       const Markedsobjekt& objekt, std::string_view omraadenavn, Prisavsnitt& definisjon,
                       Intervalltabell<float>* mengdeVV) {
  if (NPRE != NUKE) {
    console_write_line(
        list_line(" Forutsetter at antall preferanse-skift ", "antall uker er like: NPRE = ", NPRE, " NUKE = ", NUKE));
    return 1;
  }
  // Only tables that will be written are checked, so pris may be too small when mengdeVV is given.
  // Negative counts are refused here because they are cast to unsigned sizes below.
  if (nAvsnitt < 0 || NPRE < 0 || !mengde.rommer(nAvsnitt, NPRE) || !eier.rommer(nAvsnitt, NPRE) ||
      (mengdeVV == nullptr && !pris.rommer(nAvsnitt, NPRE)) ||
      (mengdeVV != nullptr && !mengdeVV->rommer(nAvsnitt, NPRE)))
    return 1;

  const std::string fil(trimmed(tidsseriefil()));
  std::string omraade(trimmed(omraadenavn));
  UPCASE(std::span<char>(omraade.data(), omraade.size()));
  const std::string sti = omraade + "/TRINN";

  std::int32_t antall = 0;
  // The member count comes from the attribute when it exists, else from the first value of nTrinn.
  if (h5r_attribute_exists(fil, omraade, "TRINN", "nGrupper")) {
    antall = h5r_read_int_attribute(fil, omraade, "TRINN", "nGrupper");
  } else {
    PArray<std::int32_t, 1> n;
    if (const int s = h5r_read_i4_1d(fil, sti, "nTrinn", n); s != 0) return s;
    if (n.size() < 1) {
      member_error(sti, "nTrinn", "tom");
      return 1;
    }
    antall = n(1);
  }

  std::string medlem;
  for (std::int32_t k = 1; k <= antall; ++k) {
    const std::string kandidat = "Trinn_" + std::to_string(k);
    // Members must be numbered without gaps up to the match: a missing Trinn_2 ends the search
    // with status 1 even if Trinn_3 carries the Id. Members after the match are not looked at.
    if (!h5r_object_exists(fil, sti + "/" + kandidat)) {
      member_error(sti, kandidat, "mangler");
      return 1;
    }
    std::int32_t id = 0;
    if (!read_id(h5r_read_text_attribute(fil, sti, kandidat, "Id"), id)) {
      member_error(sti, kandidat, "Id er ikke et heltall");
      return 1;
    }
    if (id == objekt.Nummer) {
      medlem = kandidat;
      break;
    }
  }
  if (medlem.empty()) {
    console_write_line(" finner ikke trinn(TS-data): " + std::string(trimmed(objekt.Navn)));
    return 1;
  }

  const std::string gruppe = sti + "/" + medlem;
  const auto celler = static_cast<std::size_t>(nAvsnitt) * static_cast<std::size_t>(NPRE);
  std::vector<double> arbeid(celler, 0.0);
  // arbeid holds the load periods of interval 1 first, then those of interval 2: with nAvsnitt =
  // 4, cell (2, 3) is element 9.
  auto store = [&](Intervalltabell<float> ut) {
    for (std::int32_t j = 1; j <= NPRE; ++j)
      for (std::int32_t k = 1; k <= nAvsnitt; ++k)
        ut(k, j) = static_cast<float>(
            arbeid[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nAvsnitt) + static_cast<std::size_t>(k - 1)]);
  };
  // A failed read does not return at once; the tables are still filled and status 1 is given at
  // the end.
  int status = LesSerieTilTabell(fil, gruppe, "Mengde", nAvsnitt, 1, NPRE, arbeid, definisjon) != 0 ? 1 : 0;
  store(mengde);
  if (mengdeVV == nullptr) {
    // The buffer is shared by the reads, so it is cleared to keep quantities out of the next table
    // if that read fails.
    std::fill(arbeid.begin(), arbeid.end(), 0.0);
    if (LesSerieTilTabell(fil, gruppe, "Pris", nAvsnitt, 1, NPRE, arbeid, definisjon) != 0) status = 1;
    store(pris);
  } else {
    std::fill(arbeid.begin(), arbeid.end(), 0.0);
    // Mengde_VV is optional: when it cannot be read, the quantities just stored in mengde are
    // copied and status is unchanged. mengde must therefore be stored first.
    if (LesSerieTilTabell(fil, gruppe, "Mengde_VV", nAvsnitt, 1, NPRE, arbeid, definisjon) == 0) {
      store(*mengdeVV);
    } else {
      for (std::int32_t j = 1; j <= NPRE; ++j)
        for (std::int32_t k = 1; k <= nAvsnitt; ++k) (*mengdeVV)(k, j) = mengde(k, j);
    }
  }
  // The owner is set in every cell, also when a read failed.
  for (std::int32_t j = 1; j <= NPRE; ++j)
    for (std::int32_t k = 1; k <= nAvsnitt; ++k) eier(k, j) = X;
  return status;
}

}  // namespace vardolin
