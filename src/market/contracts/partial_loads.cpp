// Partial loads from the series file (see partial_loads.hpp).
#include "market/contracts/partial_loads.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_group.hpp"
#include "series/tables/series_tables.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace vardolin {

namespace {

// Finds the member of an area's DELLASTER group that belongs to one contract and turns its series
// into a load-period x week table. `LesDellaster` first lets the group count decide between the
// ordinary and the scenario case, which fixes the member count and the identifier attribute; it
// then scans the members in order, and last reads the series through a double table that is
// narrowed to float. The file name is a function-local static shared by the reads and the
// messages, so a changed name holds for later calls until it is set again or reset.
std::string& filnavn() {
  static std::string navn(kTidsseriefil);
  return navn;
}

// The identifier text of a member as one integer: blanks around it are
// allowed, a sign and digits only. False for an empty or other text.
bool les_id(std::string_view tekst, std::int32_t& id) {
  const std::string_view t = trimmed_both(tekst);
  if (t.empty()) return false;
  // `from_chars` accepts a minus sign but no plus sign, so a leading plus is taken off first; a
  // lone "+" then leaves nothing and is refused.
  std::string_view tall = t;
  if (tall.front() == '+') tall.remove_prefix(1);
  if (tall.empty()) return false;
  const auto [slutt, feil] = std::from_chars(tall.data(), tall.data() + tall.size(), id);
  // The whole text must be used up: "12a" stops at the letter and is refused, and a number too
  // large for 32 bits comes back with an error code.
  return feil == std::errc() && slutt == tall.data() + tall.size();
}

void meld(std::string_view linje) { console_write_line(linje); }

void meld_inkompatibel(std::string_view sti, const Prisavsnitt& d) {
  meld(list_line("ERROR: Incompatible load period definition"));
  meld(list_line(" Failed to read " + std::string(trimmed(sti)) + " from the file " +
                 std::string(trimmed(tidsseriefil()))));
  meld(list_line(" The area contains scenario dependant partial loads."));
  meld(list_line(" The usage of this functionality induces an extra constraint"));
  meld(list_line(" on the definition of load periods in the file prisavsnitt.data"));
  meld(list_line(" The number of accumulated load periods must be equal to the"));
  meld(list_line(" number of sequential load periods."));
  meld(list_line(" "));
  meld(list_line(" n_accumulated:", d.NPENM));
  meld(list_line(" n_sequential: ", d.NPENM_U));
  meld(list_line(" "));
}

void meld_medlem(std::string_view sti, std::string_view medlem, std::string_view hva) {
  meld(" Feil i dellast " + std::string(sti) + "/" + std::string(medlem) + " i " +
                 std::string(trimmed(tidsseriefil())) + ": " + std::string(hva));
}

}  // namespace

const std::string& tidsseriefil() { return filnavn(); }
void set_tidsseriefil(std::string_view navn) { filnavn() = std::string(navn); }
void reset_tidsseriefil() { filnavn() = std::string(kTidsseriefil); }

int LesDellaster(Avtale& avtale, std::string_view omraade, std::int32_t nLP, std::int32_t N,
                 std::span<float> arbeid, Prisavsnitt& definisjon) {
  if (nLP < 0 || N < 0) return 1;
  const auto celler = static_cast<std::size_t>(nLP) * static_cast<std::size_t>(N);
  if (arbeid.size() < celler) return 1;
  const std::string fil = std::string(trimmed(tidsseriefil()));
  std::vector<double> tabell(celler, 0.0);

  // Ordinary or scenario case.
  std::string sti(trimmed(omraade));
  // Read while `sti` is still the area's own path, because the attribute is addressed by parent
  // path and object name; the group name is appended only afterwards.
  const std::int32_t grupper = h5r_read_int_attribute(fil, sti, "DELLASTER", "nGrupper");
  sti += "/DELLASTER";
  std::int32_t X = 0;
  const bool scenario = grupper != 0;
  if (!scenario) {
    // HDF5 names are case-sensitive. In the ordinary case the whole path, area name included, is
    // put in upper case, while the scenario case keeps the area name as given.
    UPCASE(std::span<char>(sti.data(), sti.size()));
    PArray<std::int32_t, 1> antall;
    if (int s = h5r_read_i4_1d(fil, sti, "nDellaster", antall); s != 0) return s;
    if (antall.size() < 1) {
      meld_medlem(sti, "nDellaster", "tom");
      return 1;
    }
    X = antall(1);
    avtale.Scenarioavhengig = false;
  } else {
    X = grupper;
    // The marker is set before the checks and reads below, so it has already changed when one of
    // them returns a failure.
    avtale.Scenarioavhengig = true;
    if (definisjon.NPENM != definisjon.NPENM_U) {
      meld_inkompatibel(sti, definisjon);
      return 1;
    }
  }

  // The first member whose identifier is the contract number.
  const std::string_view id_navn = scenario ? "Id" : "TS_id";
  std::string medlem;
  bool funnet = false;
  for (std::int32_t n = 1; n <= X; ++n) {
    const std::string kandidat = "DELLAST_" + std::to_string(n);
    // Members are checked only up to the match. With a count of 3 and the contract in DELLAST_2, a
    // missing DELLAST_1 fails the call, but DELLAST_3 is not looked at.
    if (!h5r_object_exists(fil, sti + "/" + kandidat)) {
      meld_medlem(sti, kandidat, "mangler");
      return 1;
    }
    std::int32_t id = 0;
    if (!les_id(h5r_read_text_attribute(fil, sti, kandidat, id_navn), id)) {
      meld_medlem(sti, kandidat, std::string(id_navn) + " er ikke et heltall");
      return 1;
    }
    // An identifier of 0 is only reported; it still takes part in the comparison below.
    if (id == 0) meld(" Dellast_id = 0");
    if (id == avtale.Nummer) {
      medlem = kandidat;
      funnet = true;
      break;
    }
  }
  if (!funnet) {
    meld(" finner ikke dellast(TS-data) med id: " + std::to_string(avtale.Nummer));
    return 1;
  }

  if (!scenario) {
    const int s = LesSerieTilTabell(fil, sti, medlem, nLP, 1, N, tabell, definisjon);
    // The copy is made whatever the status, so on a failed read `arbeid` holds what reached the
    // table and zeros elsewhere.
    for (std::size_t i = 0; i < celler; ++i) arbeid[i] = static_cast<float>(tabell[i]);
    return s;
  }

  // Scenario case: every series of the member group, then mean and
  // deviations.
  const std::string gruppe = sti + "/" + medlem;
  std::vector<std::string> serier;
  for (const std::string& navn : h5r_list_group(fil, gruppe).datasets) {
    // Only datasets with this attribute count as scenarios; other datasets in the group do not
    // enter M or the mean.
    if (h5r_attribute_exists(fil, gruppe, navn, "TS_object_type")) serier.push_back(navn);
  }
  const auto M = serier.size();
  if (M == 0) {
    meld_medlem(sti, medlem, "ingen scenarioserier");
    return 1;
  }
  int status = 0;
  // One slice of `celler` values per scenario, the cell running fastest: with 4 cells, cell 1 of
  // scenario 2 (both from 0) is element 9.
  std::vector<float> skiver(celler * M, 0.0F);
  for (std::size_t m = 0; m < M; ++m) {
    // The table is reused, so it is cleared to keep one scenario's values out of cells that the
    // next read does not fill.
    std::fill(tabell.begin(), tabell.end(), 0.0);
    // A failed series does not end the loop. Its slice still counts in the mean, and the last
    // non-zero status is returned at the end.
    if (int s = LesSerieTilTabell(fil, gruppe, serier[m], nLP, 1, N, tabell, definisjon); s != 0) status = s;
    for (std::size_t i = 0; i < celler; ++i) skiver[m * celler + i] = static_cast<float>(tabell[i]);
  }
  for (std::size_t i = 0; i < celler; ++i) {
    float sum = 0.0F;
    for (std::size_t m = 0; m < M; ++m) sum += skiver[m * celler + i];
    // Scenario values 2, 4 and 9 in a cell give the mean 5 here and the deviations -3, -1 and 4
    // below, so mean plus deviation gives back the scenario, apart from rounding.
    arbeid[i] = sum / static_cast<float>(M);
  }
  avtale.Scenarioavvik.assign(celler * M, 0.0F);
  for (std::size_t m = 0; m < M; ++m) {
    for (std::size_t i = 0; i < celler; ++i) avtale.Scenarioavvik[m * celler + i] = skiver[m * celler + i] - arbeid[i];
  }
  return status;
}

}  // namespace vardolin
