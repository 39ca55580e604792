// Profile lookup by name and the maintenance routines of the archives.
#include "area/profiles/profile_lookup.hpp"

#include "config/environment/environment.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <string>

namespace vardolin {

namespace {

// Number of load/power profiles that may be read: in use and within the table.
std::int32_t profiles_in_use(const Profilarkiv& arkiv) {
  // Without a table there is nothing to read, whatever AntallProfiler says; the clamp below
  // likewise limits a count that is negative or larger than the table.
  if (!arkiv.HarProfiltabell) return 0;
  return std::clamp(arkiv.AntallProfiler, 0, static_cast<std::int32_t>(arkiv.Profiler.size()));
}

// The temperature table has its own flag and vector but shares AntallProfiler with the load/power
// table, so the archive's type decides which of the two the count describes.
std::int32_t temperature_in_use(const Profilarkiv& arkiv) {
  if (!arkiv.HarTemperaturtabell) return 0;
  return std::clamp(arkiv.AntallProfiler, 0, static_cast<std::int32_t>(arkiv.Temperaturprofiler.size()));
}

// Position of the load/power profile of that exact name, 0 when absent.
std::int32_t find_profile(const Profilarkiv& arkiv, std::string_view navn) {
  // Padding the wanted name to 40 characters lets a short argument match the stored form. A free
  // place holds NULs, so even an empty name, which becomes 40 blanks, does not match it.
  const std::string key = profile_name(navn);
  for (std::int32_t i = 1; i <= profiles_in_use(arkiv); ++i)
    if (arkiv.profil(i).Navn == key) return i;
  return 0;
}

std::int32_t find_temperature(const Profilarkiv& arkiv, std::string_view navn) {
  // Here the stored name is padded as well before comparing, whereas find_profile relies on Navn
  // already having its full width.
  const std::string key = profile_name(navn);
  for (std::int32_t i = 1; i <= temperature_in_use(arkiv); ++i)
    if (profile_name(arkiv.Temperaturprofiler[static_cast<std::size_t>(i - 1)].Navn) == key) return i;
  return 0;
}

void say(std::string_view line) { console_write_line(line); }

// k counts from 1 and must not be 0. A column beyond the stored values reads as 0, so a short part
// can be shown or copied like a full one.
float value_of(const Profildel& del, std::int32_t k) {
  return static_cast<std::size_t>(k) <= del.Verdier.size() ? del.Verdier[static_cast<std::size_t>(k - 1)] : 0.0F;
}

}  // namespace

int FinnProfil(const Profilarkiv& arkiv, std::string_view navn, std::int32_t& kolonner, std::int32_t& deler,
               PArray<float, 2>& verdier, PArray<std::int32_t, 1>& etiketter, bool& lang) {
  const std::int32_t i = find_profile(arkiv, navn);
  if (i == 0) {
    say("");
    say(" Error: Cannot find:" + profile_name(navn));
    say("");
    return 1;
  }
  const Profil& p = arkiv.profil(i);
  const std::int32_t C = p.AntallKolonner;
  const std::int32_t D = p.AntallDeler;
  // Up to 168 columns the caller may ask for its own sizes, with 0 meaning the profile's: a
  // profile of 52 columns and 1 part asked for with kolonner 0 and deler 5 gives 52 x 5. A longer
  // profile overwrites both sizes.
  if (C <= 168) {
    if (kolonner == 0) kolonner = C;
    if (deler == 0) deler = D;
    lang = false;
  } else {
    kolonner = C;
    deler = D;
    lang = true;
  }
  // A differing column count gives status 1 but does not stop the copy: with 52 columns in the
  // profile and 168 asked for, the first 52 are still delivered.
  int status = kolonner != C ? 1 : 0;
  const std::int32_t columns = std::max(kolonner, 0);
  const std::int32_t parts = std::max(deler, 0);
  verdier.allocate_extents({columns, parts});
  etiketter.allocate_extents({parts});
  // Only the lowest bit of the switch is looked at.
  const bool per_year = (Miljobrytere.UkeprofilPerAar & 1) != 0;
  // N is the number of parts taken from the profile; later parts repeat part N. For a "WEEK"
  // profile of 3 parts and deler 5, N is 1 and parts 2..5 repeat part 1; with the switch bit set N
  // is 3 and parts 4 and 5 repeat part 3.
  const std::int32_t N = (p.Opplosning == "WEEK" && !per_year) ? 1 : std::min(D, parts);
  const std::int32_t copy = std::min(C, columns);
  for (std::int32_t j = 1; j <= parts; ++j) {
    if (j <= N) {
      const Profildel& del = p.Deler[static_cast<std::size_t>(j - 1)];
      for (std::int32_t k = 1; k <= copy; ++k) verdier(k, j) = value_of(del, k);
      etiketter(j) = del.Etikett;
    } else if (N >= 1) {
      for (std::int32_t k = 1; k <= columns; ++k) verdier(k, j) = verdier(k, N);
    }
  }
  return status;
}

std::int32_t FinnProfilNr(const Profilarkiv& arkiv, std::string_view navn) {
  const std::int32_t i =
      arkiv.Type == Arkivtype::Temperatur ? find_temperature(arkiv, navn) : find_profile(arkiv, navn);
  // Absence is -1 here, not the 0 of the find routines, so callers must not test for 0.
  return i == 0 ? -1 : i;
}

int OppdaterProfil(Profilarkiv& arkiv, std::string_view navn, std::int32_t kolonner, std::int32_t deler,
                   std::span<const float> verdier, std::span<const std::int32_t> etiketter) {
  const std::int32_t i = find_profile(arkiv, navn);
  // All refusals come before the first change, so a status of 1 leaves the profile as it was.
  if (i == 0 || kolonner < 0 || deler < 0) return 1;
  // The values lie part after part: with 52 columns, part 1 is at 0..51 and part 2 starts at 52.
  // The spans may be longer than needed but not shorter.
  const std::size_t cols = static_cast<std::size_t>(kolonner);
  if (verdier.size() < cols * static_cast<std::size_t>(deler) || etiketter.size() < static_cast<std::size_t>(deler))
    return 1;
  Profil& p = arkiv.profil(i);
  // Another number of parts discards all old parts; the loop below then fills every new one, label
  // included.
  if (deler != p.AntallDeler) {
    p.AntallDeler = deler;
    p.AntallKolonner = kolonner;
    p.Deler.assign(static_cast<std::size_t>(deler), Profildel{});
  }
  for (std::int32_t j = 1; j <= deler; ++j) {
    Profildel& del = p.Deler[static_cast<std::size_t>(j - 1)];
    del.Etikett = etiketter[static_cast<std::size_t>(j - 1)];
    // copy_n needs the room to exist. Parts just made are empty and get their size here; a vector
    // that is already long enough is not shortened.
    if (del.Verdier.size() < cols) del.Verdier.resize(std::max(cols, static_cast<std::size_t>(p.AntallKolonner)), 0.0F);
    std::copy_n(verdier.begin() + static_cast<std::ptrdiff_t>(cols * static_cast<std::size_t>(j - 1)), cols,
                del.Verdier.begin());
  }
  return 0;
}

// Moves the values one part forward and numbers the labels anew. With 3 parts and forsteEtikett
// 2021, part 1 takes the values of part 2, part 2 those of part 3, and the labels become 2021,
// 2022 and 2023.
void RullProfilaar(Profilarkiv& arkiv, std::int32_t forsteEtikett) {
  for (std::int32_t i = 1; i <= profiles_in_use(arkiv); ++i) {
    Profil& p = arkiv.profil(i);
    const std::int32_t D = std::min(p.AntallDeler, static_cast<std::int32_t>(p.Deler.size()));
    if (D < 1) continue;
    // Must run upwards: each part is copied before it is overwritten. Downwards, the last part's
    // values would spread to all the others.
    for (std::int32_t j = 1; j < D; ++j) {
      p.Deler[static_cast<std::size_t>(j - 1)].Verdier = p.Deler[static_cast<std::size_t>(j)].Verdier;
      p.Deler[static_cast<std::size_t>(j - 1)].Etikett = forsteEtikett + j - 1;
    }
    // The last part has no successor and keeps its values, so the last two parts are equal
    // afterwards; a profile with one part only gets a new label.
    p.Deler[static_cast<std::size_t>(D - 1)].Etikett = forsteEtikett + D - 1;
  }
}

void FinnLikProfil(const Profilarkiv& arkiv, std::string& navn, std::string_view opplosning, std::int32_t kolonner,
                   std::int32_t deler, std::span<const float> verdier) {
  // Cleared first, so 40 blanks are the sign that no equal profile was found; the proposed name is
  // lost, and a caller that still needs it must keep a copy.
  navn = std::string(kProfileNameLength, ' ');
  const std::string res = fixed_width(opplosning, kResolutionLength);
  const std::size_t cols = static_cast<std::size_t>(std::max(kolonner, 0));
  // Too few values also end as "not found"; the check keeps the index in the comparison below
  // within `verdier`.
  if (verdier.size() < cols * static_cast<std::size_t>(std::max(deler, 0))) return;
  for (std::int32_t i = 1; i <= profiles_in_use(arkiv); ++i) {
    const Profil& p = arkiv.profil(i);
    // Equal counts are required before values are compared, since the index into `verdier` assumes
    // the same columns per part.
    if (p.Opplosning != res || p.AntallDeler != deler || p.AntallKolonner != kolonner) continue;
    // Values must be exactly equal, without tolerance. The loops stop at the first difference, and
    // with 0 parts the profile counts as equal at once.
    bool same = true;
    for (std::int32_t j = 1; j <= deler && same; ++j) {
      const Profildel& del = p.Deler[static_cast<std::size_t>(j - 1)];
      for (std::size_t k = 0; k < cols && same; ++k)
        same = del.Verdier[k] == verdier[cols * static_cast<std::size_t>(j - 1) + k];
    }
    if (same) {
      navn = p.Navn;
      return;
    }
  }
}

void ListProfiler(const Profilarkiv& arkiv) {
  const std::string dashes(54, '-');
  say(" ");
  say(" Liste med registrerte profiler");
  say(" " + dashes);
  say(" Nr    Navn" + std::string(33, ' ') + "Oppl/sning ");
  say(" " + dashes);
  const bool temperature = arkiv.Type == Arkivtype::Temperatur;
  const std::int32_t n = temperature ? temperature_in_use(arkiv) : profiles_in_use(arkiv);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string line = " ";
    append_i(line, i, 4);
    line += " ";
    if (temperature) {
      const Temperaturprofil& t = arkiv.Temperaturprofiler[static_cast<std::size_t>(i - 1)];
      line += profile_name(t.Navn);
      line += " ";
      line += fixed_width(t.Opplosning, 10).substr(0, 5);
    } else {
      const Profil& p = arkiv.profil(i);
      line += p.Navn;
      line += " ";
      append_a(line, p.Opplosning, 5);
    }
    say(line);
  }
  say(" ");
}

int VisProfil(const Profilarkiv& arkiv, std::string_view navn, bool temperatur) {
  if (temperatur) {
    const std::int32_t i = find_temperature(arkiv, navn);
    if (i == 0) return 1;
    const Temperaturprofil& t = arkiv.Temperaturprofiler[static_cast<std::size_t>(i - 1)];
    // The temperature resolution is 10 characters wide, so it is cut to 4 before the comparison;
    // "WEEK" with its padding would not match otherwise.
    const bool week = fixed_width(t.Opplosning, 4) == "WEEK";
    say(week ? " Uke   Relativ  " : " Time  Relativ  ");
    say(week ? " nr    ukeverdi " : " nr    Timeverdi ");
    for (std::size_t k = 0; k < t.Verdier.size(); ++k) {
      std::string line = " ";
      append_i(line, static_cast<std::int64_t>(k + 1), 6);
      line += " ";
      append_f(line, t.Verdier[k], 9, 3);
      say(line);
    }
    return 0;
  }
  const std::int32_t i = find_profile(arkiv, navn);
  if (i == 0) return 1;
  const Profil& p = arkiv.profil(i);
  const std::int32_t C = p.AntallKolonner;
  // The heading follows the column count, not Opplosning: up to 52 columns are taken as weeks,
  // more as hours.
  const bool weekly = C <= 52;
  const std::string head1 = weekly ? "Uke   Relativ  " : "Time  Relativ  ";
  const std::string head2 = weekly ? "nr    ukeverdi " : "nr    Timeverdi ";
  const std::int32_t D = std::min(p.AntallDeler, static_cast<std::int32_t>(p.Deler.size()));
  // Five parts stand side by side in a block: 7 parts give one block with parts 1..5 and one with
  // 6 and 7, each with its own heading.
  for (std::int32_t first = 1; first <= D; first += 5) {
    const std::int32_t last = std::min(first + 4, D);
    const std::int32_t width = last - first + 1;
    std::string dashes = " ";
    std::string h1 = " ";
    std::string h2 = " ";
    for (std::int32_t j = 0; j < width; ++j) {
      dashes += std::string(15, '-');
      h1 += head1;
      h2 += head2;
    }
    say(dashes);
    say(h1);
    say(h2);
    say(dashes);
    for (std::int32_t r = 1; r <= C; ++r) {
      std::string line = " ";
      for (std::int32_t j = first; j <= last; ++j) {
        // The number runs on through the parts: with 52 columns, row 1 of part 2 is shown as 53.
        // The cast widens before multiplying, so large counts do not overflow 32 bits.
        append_i(line, static_cast<std::int64_t>(j - 1) * C + r, 6);
        line += " ";
        append_f(line, value_of(p.Deler[static_cast<std::size_t>(j - 1)], r), 9, 3);
        line += " ";
      }
      say(line);
    }
  }
  return 0;
}

}  // namespace vardolin
