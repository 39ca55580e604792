// Power profiles from load-period values: sharing an equal profile, bounded
// unique naming, and the expansion of load-period values to hours.
#include "area/profiles/power_profiles.hpp"

#include "area/profiles/profile_lookup.hpp"
#include "config/environment/environment.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <vector>

namespace vardolin {

namespace {

// Numbers the renaming may use: 001 to 999.
constexpr int kLastNumber = 999;

// An archive without a profile table counts as empty, so every name is free there. Both sides are
// compared at full stored width, trailing blanks included, so `name` must come padded from
// profile_name.
bool name_taken(const Profilarkiv& arkiv, const std::string& name) {
  const std::int32_t n = arkiv.HarProfiltabell ? std::min(arkiv.AntallProfiler, arkiv.Kapasitet) : 0;
  for (std::int32_t i = 1; i <= n; ++i)
    if (arkiv.profil(i).Navn == name) return true;
  return false;
}

std::string three_digits(int counter) { return format_i(counter, 3, 3); }

// One renaming step on the 40-character name: appends or replaces the
// three-digit number; `counter` may jump past a number the name carries.
void rename_once(std::string& name, int& counter) {
  const int L = TRIMLEN(name);
  // From 38 characters on, the number goes into the last four positions whatever stands there, so
  // repeated steps keep overwriting the same place and the width stays unchanged.
  if (L >= 38) {
    name.replace(36, 4, "_" + three_digits(counter));
    return;
  }
  // With "ABC_007" and counter 1, the 7 moves the counter to 8 and the name becomes "ABC_008". A
  // suffix that does not read as a number, as in "ABC_XYZ", is kept and gets a number appended.
  if (L >= 5 && name[static_cast<std::size_t>(L - 4)] == '_') {
    std::int32_t v = 0;
    if (read_int_field(std::string_view(name).substr(static_cast<std::size_t>(L - 3), 3), v) == 0) {
      if (v > counter) {
        counter = v + 1;
        if (counter > kLastNumber) counter = 1;
      }
      name.replace(static_cast<std::size_t>(L - 3), 3, three_digits(counter));
      return;
    }
  }
  // Append "_nnn"; a name too long for that takes positions 37-40.
  if (L + 4 > static_cast<int>(kProfileNameLength)) {
    name.replace(36, 4, "_" + three_digits(counter));
  } else {
    name.replace(static_cast<std::size_t>(L), 4, "_" + three_digits(counter));
  }
}

}  // namespace

// Looks for an equal profile first and only then for a free name, so equal values add no second
// entry. `navn` is both request and answer: on success it may come back changed, and the caller
// must refer to the profile by it; on failure it keeps its text.
int FinnEllerLagProfil(Profilarkiv& arkiv, std::string& navn, std::string_view opplosning, std::int32_t kolonner,
                       std::int32_t deler, std::span<const float> verdier, std::span<const std::int32_t> etiketter) {
  if (!resolution_accepted(opplosning)) {
    report_resolution(opplosning);
    return 1;
  }
  const std::size_t cols = static_cast<std::size_t>(std::max(kolonner, 0));
  const std::size_t parts = static_cast<std::size_t>(std::max(deler, 0));
  if (verdier.size() < cols * parts || etiketter.size() < parts) return 1;
  std::string equal;
  FinnLikProfil(arkiv, equal, opplosning, kolonner, deler, verdier);
  if (TRIMLEN(equal) > 0) {
    navn = std::string(trimmed(equal));
    return 0;
  }
  std::string name = profile_name(navn);
  int counter = 1;
  int tries = 0;
  while (name_taken(arkiv, name)) {
    // Tested after the name check, so the result of the 999th renaming is still tried before
    // giving up.
    if (tries == kLastNumber) {
      profile_message({"Fant ikke ledig profilnavn.", "Profilnavn : " + std::string(trimmed(navn)),
                       "Alle numre fra 001 til 999 er brukt."});
      return 1;
    }
    rename_once(name, counter);
    ++tries;
    ++counter;
    if (counter > kLastNumber) counter = 1;
  }
  // Room is made before the count rises, since the new profile takes the slot numbered by the
  // raised count.
  if (!arkiv.HarProfiltabell || arkiv.AntallProfiler >= arkiv.Kapasitet) UtvidProfilarkiv(arkiv);
  arkiv.AntallProfiler += 1;
  Profil& p = arkiv.profil(arkiv.AntallProfiler);
  p.Navn = name;
  p.Opplosning = fixed_width(opplosning, kResolutionLength);
  p.AntallDeler = deler;
  p.AntallKolonner = kolonner;
  p.Deler.assign(parts, Profildel{});
  for (std::size_t j = 0; j < parts; ++j) {
    p.Deler[j].Etikett = etiketter[j];
    // Values lie part after part: with 3 columns, the second part (j = 1) takes entries 3 to 5.
    p.Deler[j].Verdier.assign(verdier.begin() + static_cast<std::ptrdiff_t>(cols * j),
                              verdier.begin() + static_cast<std::ptrdiff_t>(cols * (j + 1)));
  }
  navn = std::string(trimmed(name));
  return 0;
}

void AvsnittTilTimer(std::int32_t n, std::span<const float> verdier, const Prisavsnitt& avsnitt,
                     std::span<float> timer) {
  // A buffer too short for the week or for `n` is left untouched.
  if (timer.size() < static_cast<std::size_t>(kHoursPerWeek) || timer.size() < static_cast<std::size_t>(std::max(n, 0)))
    return;
  std::fill_n(timer.begin(), std::max(n, 0), 0.0F);
  for (int d = 1; d <= 7; ++d)
    for (int h = 1; h <= 24; ++h) {
      const std::int32_t p = avsnitt.TIMDOGN.has_storage() ? avsnitt.TIMDOGN(h, d) : 0;
      const bool known = p >= 1 && static_cast<std::size_t>(p) <= verdier.size();
      // Day 2, hour 3 lands at index 26. An hour whose period is 0 or has no value gets 0.
      timer[static_cast<std::size_t>(24 * (d - 1) + h - 1)] = known ? verdier[static_cast<std::size_t>(p - 1)] : 0.0F;
    }
}

// Stores one value per load period when the environment setting is "PRIS", otherwise the values
// spread over the hours of the week; either way as a single part labelled `etikett`.
int VelgEffektprofil(const Prisavsnitt& avsnitt, std::int32_t etikett, std::span<const float> verdier,
                     Profilarkiv& arkiv, std::string& navn) {
  const std::int32_t periods = avsnitt.NPENM;
  if (periods < 0 || verdier.size() < static_cast<std::size_t>(periods)) return 1;
  const std::int32_t labels[1] = {etikett};
  if (trimmed(Miljoverdier.KWO_EFFEKTPROFIL) == "PRIS")
    return FinnEllerLagProfil(arkiv, navn, "PAVS", periods, 1, verdier.first(static_cast<std::size_t>(periods)),
                              labels);
  std::vector<float> hours(kHoursPerWeek, 0.0F);
  // Cutting the values to `periods` makes hours of any higher period number 0, even when the
  // caller passed more values.
  AvsnittTilTimer(kHoursPerWeek, verdier.first(static_cast<std::size_t>(periods)), avsnitt, hours);
  return FinnEllerLagProfil(arkiv, navn, "HOUR", kHoursPerWeek, 1, hours, labels);
}

}  // namespace vardolin
