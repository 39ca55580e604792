// Building the hydraulically coupled reservoir groups.
#include "assembly/coupling/hydraulic_groups.hpp"

#include <algorithm>

#include "config/message/message.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"

namespace vardolin {

namespace {

std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i - 1); }

void limit_message(bool entries, std::int32_t nummer, const std::string& navn) {
  console_write_line(list_line(entries ? "For mange hydraulisk koblede magasin."
                                       : "For mange hydraulisk koblede grupper."));
  console_write_line(list_line("F|lgende behandles ikke:", nummer, navn));
  Meldingspost record;
  record.code = 5000;
  record.long_texts[0] = list_line("Too many hydraulic coupled",
                                   entries ? " reservoirs, Not processed:" : " groups, Not processed:", nummer, navn);
  SkrivMelding(record);
}

// Takes the next coupled-reservoir entry for module `j` in group `g`,
// opening the group first when `g` is 0 (g and `first` set, the group's
// first entry index in its table row, `opened` true). Returns the entry
// index, or 0 when a limit was reached (the message is written for module
// `nummer` `navn` and nothing is taken).
std::int32_t next_entry(HydrauliskKobling& k, std::int32_t j, std::int32_t& g, std::int32_t& first, bool& opened,
                        std::int32_t maks_kobl, std::int32_t maks_grupper, std::int32_t nummer,
                        const std::string& navn) {
  opened = false;
  // The entry limit is tested before a group is opened, so no group number is used up without a
  // first entry.
  if (k.AntKoblMag >= maks_kobl) {
    limit_message(true, nummer, navn);
    return 0;
  }
  if (g == 0) {
    // On refusal g stays 0, so the next matching module comes back here and the message is written
    // again for it.
    if (k.AntGrupper >= maks_grupper) {
      limit_message(false, nummer, navn);
      return 0;
    }
    g = ++k.AntGrupper;
    // A group stores only its first entry. Its members lie consecutively from there, because the
    // callers finish one group before they open the next.
    first = k.AntKoblMag + 1;
    k.Gruppetabell(2, g) = first;
    opened = true;
  }
  const std::int32_t e = ++k.AntKoblMag;
  k.KoblMag(1, e) = j;
  k.KoblMag(2, e) = g;
  return e;
}

// Takes back group `g` that got only its one entry `first`: the entry and
// the group's row cleared, the counts stepped back. Returns the entry's
// module.
std::int32_t drop_single_group(HydrauliskKobling& k, std::int32_t g, std::int32_t first) {
  // Stepping the counts back is valid only for the newest group, whose single entry is also the
  // last one taken. The module is read before its entry is cleared, since the caller needs it to
  // undo the module's own index.
  const std::int32_t j = k.KoblMag(1, first);
  k.KoblMag(1, first) = 0;
  k.KoblMag(2, first) = 0;
  k.KoblVolum(first) = 0.0f;
  k.Gruppetabell(1, g) = 0;
  k.Gruppetabell(2, g) = 0;
  k.GruppeKode(g) = 0;
  --k.AntGrupper;
  k.AntKoblMag = first - 1;
  return j;
}

}  // namespace

void NullstillHydrauliskKobling(HydrauliskKobling& k) {
  k.ModulKoblIndeks.allocate_extents({kMaksKoblModuler});
  k.AntGrupper = 0;
  k.Gruppetabell.allocate_extents({2, kMaksKoblGrupper});
  k.GruppeFaktor.allocate_extents({kMaksKoblGrupper});
  k.AntKoblMag = 0;
  k.KoblMag.allocate_extents({2, kMaksKoblMag});
  k.GruppeKode.allocate_extents({kMaksKoblGrupper});
  k.KoblVolum.allocate_extents({kMaksKoblMag});
  k.Medlemsliste.allocate_extents({kMaksGruppemedlemmer});
  k.KoblOverfort.allocate_extents({kMaksKoblMag});
  k.KoblSum.allocate_extents({kMaksKoblMag});
}

void HydrauliskeGrupper(std::int32_t N, std::int32_t maks_kobl, std::int32_t maks_grupper,
                        PArray<std::int32_t, 2>& Avlopsmodul, PArray<std::int32_t, 2>& Koblingskoder,
                        std::span<const std::int32_t> Modulnummer, std::span<const std::string> Modulnavn,
                        std::span<const float> Modulreal3, float volumfaktor, HydrauliskKobling& k) {
  // Storage in KoblMag stands for the whole table: if it is present nothing is cleared, and new
  // groups are numbered after those already counted.
  if (!k.KoblMag.has_storage()) NullstillHydrauliskKobling(k);
  N = std::min({N, kMaksKoblModuler, Avlopsmodul.has_storage() ? Avlopsmodul.extent(1) : 0,
                Koblingskoder.has_storage() ? Koblingskoder.extent(1) : 0,
                static_cast<std::int32_t>(Modulnummer.size()), static_cast<std::int32_t>(Modulnavn.size()),
                static_cast<std::int32_t>(Modulreal3.size())});
  if (N < 1) return;
  maks_kobl = std::min(maks_kobl, kMaksKoblMag);
  maks_grupper = std::min(maks_grupper, kMaksKoblGrupper);
  auto help = [&](std::int32_t i) { return !Modulnavn[at(i)].empty() && Modulnavn[at(i)][0] == '#'; };

  for (std::int32_t i = 1; i <= N; ++i) {
    const std::int32_t c = Koblingskoder(i, 1);
    // The whole range 100..199 folds to 100, so one comparison below tells common-module codes
    // from the rest; the unfolded c is still what members are matched on.
    const std::int32_t cc = c >= 100 && c <= 199 ? 100 : c;
    const bool real3 = Modulreal3[at(i)] > 0.001f;
    if ((!help(i) && cc != 100) || real3) {
      // Code group.
      const std::int32_t key = Koblingskoder(i, 3);
      // The key is also the mark for "already grouped": it is set to 0 as members are taken, so a
      // later module of the same group stops here instead of starting a second one.
      if (c <= 100 || key <= 0) continue;
      std::int32_t g = 0, first = 0, members = 0;
      // The scan starts at 1, not at i, because an earlier module with the same code and key may
      // have been handled as a common module and still hold its key.
      for (std::int32_t j = 1; j <= N; ++j) {
        if (Koblingskoder(j, 1) != c || Koblingskoder(j, 3) != key) continue;
        bool opened = false;
        const std::int32_t e =
            next_entry(k, j, g, first, opened, maks_kobl, maks_grupper, Modulnummer[at(i)], Modulnavn[at(i)]);
        // A member refused by a limit keeps its key and is not counted.
        if (e == 0) continue;
        if (opened) {
          k.Gruppetabell(1, g) = 0;
          k.GruppeFaktor(g) = -1.0f;
          k.GruppeKode(g) = c;
        }
        // In a code group each member brings its own volume from its own row; in a common-module
        // group below, the volume comes from the common module's row and is the same for all
        // members.
        k.KoblVolum(e) = static_cast<float>(Koblingskoder(j, 2)) * volumfaktor;
        // A module that already belongs to a group keeps the index of that earlier group.
        if (k.ModulKoblIndeks(j) == 0) k.ModulKoblIndeks(j) = first;
        Koblingskoder(j, 3) = 0;
        ++members;
      }
      if (members == 1) {
        const std::int32_t j = drop_single_group(k, g, first);
        // The index is cleared only if it points at the dissolved group, since the module may have
        // kept an earlier one. Its key stays 0, so the lone module does not open the same group
        // again.
        if (k.ModulKoblIndeks(j) == first) k.ModulKoblIndeks(j) = 0;
      }
      continue;
    }
    // Common module i: the earlier modules discharging into it.
    if (i < 2) continue;
    std::int32_t g = 0, first = 0, members = 0;
    // Only modules numbered below i can become members; a later module that discharges into i is
    // not looked at.
    for (std::int32_t j = 1; j <= i - 1; ++j) {
      if (Avlopsmodul(j, 1) != i) continue;
      bool opened = false;
      const std::int32_t e =
          next_entry(k, j, g, first, opened, maks_kobl, maks_grupper, Modulnummer[at(i)], Modulnavn[at(i)]);
      if (e == 0) continue;
      if (opened) {
        k.Gruppetabell(1, g) = i;
        k.GruppeKode(g) = help(i) ? 100 : c;
        // Column 3 is read here as a percentage, not as a group key: 75 gives a factor of 0.75,
        // while 0 or a negative value gives 1.
        const std::int32_t pct = Koblingskoder(i, 3);
        k.GruppeFaktor(g) = pct > 0 ? static_cast<float>(pct) / 100.0f : 1.0f;
      }
      k.KoblVolum(e) = static_cast<float>(Koblingskoder(i, 2)) * volumfaktor;
      k.ModulKoblIndeks(j) = first;
      // Members now bypass i. If modules 1 and 2 discharge into 3 and 3 into 5, both end up
      // discharging into 5, and are then found as members when 5 is handled as a common module.
      // The ascending order of i therefore affects the result.
      Avlopsmodul(j, 1) = Avlopsmodul(i, 1);
      ++members;
    }
    if (members == 1) {
      const std::int32_t j = drop_single_group(k, g, first);
      // Undoes the rewiring, so the single module discharges into i again as before the scan.
      Avlopsmodul(j, 1) = i;
      k.ModulKoblIndeks(j) = 0;
    }
  }
}

}  // namespace vardolin
