// Week tables of the area data file: reading, calendar fitting, profile
// names and weekly expansion.
#include "area/weektable/week_table.hpp"

#include "util/calendar/calendar.hpp"
#include "util/files/units.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace vardolin {
namespace {

// A message block: an empty line, each line after one blank, an empty line.
void melding(std::initializer_list<std::string> linjer) {
  console_write_line("");
  for (const std::string& linje : linjer) console_write_line(" " + linje);
  console_write_line("");
}

// Moves the fitted weeks past the weeks 53 of the calendar. `siste` is the
// table's last week; a week 53 directly after it (seen from the shifted
// position) moves it one more week.
void flytt_for_uke53(std::vector<std::int32_t>& uker) {
  if (uker.empty()) return;
  const std::int32_t siste = uker.back();
  // s and q carry on from pair to pair, so rising weeks are each tested once while the shift
  // builds up. A week no higher than the one before just gets the shift reached so far. If model
  // week 53 is a week 53, ends 52 and 104 become 52 and 105, while a table ending at 52 moves to
  // 53.
  std::int32_t s = 0;
  std::int32_t q = 1;
  for (std::int32_t& g : uker) {
    const std::int32_t uke = g;
    for (std::int32_t p = q; p <= uke; ++p) {
      if (CAL_WEEK_IN_YEAR(p) == 53) {
        ++s;
      } else if (p == siste && CAL_WEEK_IN_YEAR(p + s + 1) == 53) {
        ++s;
      }
    }
    g = uke + s;
    q = uke + 1;
  }
}

}  // namespace

int LesUkeverditabell(ListReader& leser, Ukeverditabell& tabell) {
  // Antall is the end week on entry but the number of pairs after success, so it must be set anew
  // before the same record is read again.
  const std::int32_t sluttuke = tabell.Antall;
  if (sluttuke < 1) {
    melding({"Feil i uketabell: sluttuke " + std::to_string(sluttuke) + " er mindre enn 1."});
    return kUketabellUgyldigSluttuke;
  }
  const auto plasser = static_cast<std::size_t>(sluttuke);
  tabell.SluttukerLest.assign(plasser, 0);
  tabell.VerdierLest.assign(plasser, 0.0F);

  std::int32_t lest = 0;
  do {
    // Tested before indexing, which keeps lest inside the buffers. End week 3 with weeks 1, 2, 2
    // fills all three places and fails on the fourth pass.
    if (lest == sluttuke) {
      // Every place is filled and the end week is still not reached.
      melding({"Feil i uketabell: flere enn " + std::to_string(sluttuke) + " par foer sluttuken er naadd.",
               "Siste uke lest: " + std::to_string(tabell.SluttukerLest.back())});
      tabell.AntallLest = lest;
      return kUketabellForMangePar;
    }
    const auto i = static_cast<std::size_t>(lest);
    ++lest;
    // Raised before the read, so after a failing read AntallLest includes the pair that failed.
    tabell.AntallLest = lest;
    const int status = leser.read(tabell.SluttukerLest[i], tabell.VerdierLest[i]);
    if (status != 0) return status;
  } while (tabell.SluttukerLest[static_cast<std::size_t>(lest - 1)] < sluttuke);

  // The fitting works on a copy, leaving SluttukerLest as read. With a limit of 156, weeks 150,
  // 160 and 200 become 150, 156 and 156, so weeks can repeat.
  std::vector<std::int32_t> uker(tabell.SluttukerLest.begin(), tabell.SluttukerLest.begin() + lest);
  const std::int32_t grense = std::max(CAL_WEEKS(), CAL_YEARS());
  for (std::int32_t& uke : uker) uke = std::min(uke, grense);

  tabell.Antall = lest;
  tabell.Verdier.assign(tabell.VerdierLest.begin(), tabell.VerdierLest.begin() + lest);
  // Tested after the cut: a table that then reaches CAL_WEEKS is not shifted.
  if (uker.back() < CAL_WEEKS()) flytt_for_uke53(uker);
  tabell.Sluttuker = std::move(uker);
  return 0;
}

int LesUkeverditabell(int enhet, Ukeverditabell& tabell) {
  ListReader leser(unit_lines(enhet), unit_name(enhet));
  return LesUkeverditabell(leser, tabell);
}

std::string ProfilNavn(std::string_view navn, std::int32_t type) {
  const char* forstavelse = type == 1 ? "PL_" : (type == 2 ? "PT_" : "PE_");
  std::string resultat = forstavelse;
  resultat += trimmed(navn);
  // The limit includes the three-character prefix, so at most 37 characters of the name remain.
  if (resultat.size() > 40) resultat.resize(40);
  return resultat;
}

void FyllUkeverdier(std::int32_t N, std::int32_t P, std::span<const std::int32_t> uker,
                    std::span<const float> verdier, std::span<float> resultat) {
  const std::int32_t n = std::min<std::int32_t>(N, static_cast<std::int32_t>(resultat.size()));
  for (std::int32_t i = 0; i < n; ++i) resultat[static_cast<std::size_t>(i)] = 0.0F;
  const std::int32_t par =
      std::min({P, static_cast<std::int32_t>(uker.size()), static_cast<std::int32_t>(verdier.size())});
  std::int32_t s = 1;
  float forrige = 0.0F;
  for (std::int32_t j = 0; j < par; ++j) {
    const std::int32_t w = uker[static_cast<std::size_t>(j)];
    const float v = verdier[static_cast<std::size_t>(j)];
    // The first pair is its own basis and stays flat. Pairs (4, 10) and (8, 18) give 10 in weeks 1
    // to 4, then a step of 8 / 4 = 2: week 5 gets 12 and week 8 gets 18.
    const float basis = s == 1 ? v : forrige;
    const float steg = basis == v ? 0.0F : (v - basis) / static_cast<float>(w - s + 1);
    for (std::int32_t i = std::max(s, 1); i <= std::min(w, n); ++i)
      resultat[static_cast<std::size_t>(i - 1)] = basis + steg * static_cast<float>(i - s + 1);
    if (w == N) break;
    s = w + 1;
    forrige = v;
  }
}

}  // namespace vardolin
