// The topology check of a watercourse before it is stored: every link and
// pump names an existing module, and the modules sort from upstream to
// downstream without a cycle.

#include "hydro/watercourse/detd_file.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <string>
#include <vector>

namespace vardolin {

namespace {

// The number comes first with leading zeros, then the name, as in "00012 (name)".
std::string modulnavn(const Vannkraftmodul& m) {
  return format_i(m.Modulnr, 5, 5) + " (" + std::string(trimmed(m.Navn)) + ")";
}

}  // namespace

// Checks that links and pumps point at existing modules, then sorts the modules by removing those
// that nothing remaining flows into. Returns 0 when both steps succeed; otherwise it prints
// messages and returns 1, leaving rekkefolge untouched. The version decides whether module numbers
// or internal numbers are followed.
int update_discharge_strategy(const Vassdrag& v, std::vector<std::int32_t>* rekkefolge) {
  const std::int32_t n = std::min<std::int32_t>(v.AntModuler, static_cast<std::int32_t>(v.Moduler.size()));
  const std::int32_t np = std::min<std::int32_t>(v.AntPumper, static_cast<std::int32_t>(v.Pumper.size()));
  const bool modulnumre = v.Versjon >= 100;
  auto finn = [&](std::int32_t nr) { return modulnumre ? FinnModulIndeks(v, nr) : FinnModulIndeksIntnr(v, nr); };

  int status = 0;
  // Downstream neighbours of every module (index), from the three links.
  std::vector<std::vector<std::int32_t>> ned(static_cast<std::size_t>(n) + 1);
  // Number of links that enter each module from modules not yet taken. The slot at index 0 is
  // unused, since modules count from 1.
  std::vector<std::int32_t> inn(static_cast<std::size_t>(n) + 1, 0);
  static constexpr const char* kLenkenavn[3] = {"station discharge", "bypass", "spill"};
  for (std::int32_t i = 1; i <= n; ++i) {
    const Vannkraftmodul& m = v.modul(i);
    const std::int32_t lenker[3] = {modulnumre ? m.StasjonTilModul : m.StasjonTil,
                                    modulnumre ? m.ForbiTilModul : m.ForbiTil,
                                    modulnumre ? m.FlomTilModul : m.FlomTil};
    for (int k = 0; k < 3; ++k) {
      // Zero or a negative number means no link.
      if (lenker[k] <= 0) continue;
      const std::int32_t j = finn(lenker[k]);
      if (j == 0) {
        console_write_line(" Module " + modulnavn(m) + ": the " + kLenkenavn[k] + " goes to " +
                           (modulnumre ? "module " : "internal number ") + std::to_string(lenker[k]) +
                           ", which is no module of the watercourse.");
        // The loop goes on after a bad link, so one run reports them all.
        status = 1;
        continue;
      }
      // Two links to the same module are entered twice here and counted twice in inn; the sort
      // takes both away again, so the count still reaches 0.
      ned[static_cast<std::size_t>(i)].push_back(j);
      ++inn[static_cast<std::size_t>(j)];
    }
  }
  // Pump fields are checked for existence but add no links, so pumping water back upstream does
  // not count as a cycle.
  for (std::int32_t p = 1; p <= np; ++p) {
    const Pumpe& pumpe = v.pumpe(p);
    const std::int32_t felt[3] = {modulnumre ? pumpe.TilkobletModul : pumpe.TilkobletIntern,
                                  modulnumre ? pumpe.TilModul : pumpe.TilIntern,
                                  modulnumre ? pumpe.FraModul : pumpe.FraIntern};
    static constexpr const char* kFeltnavn[3] = {"is connected to", "pumps to", "pumps from"};
    for (int k = 0; k < 3; ++k) {
      if (felt[k] > 0 && finn(felt[k]) == 0) {
        console_write_line(" Pump " + format_i(pumpe.Modulnr, 5, 5) + " (" + std::string(trimmed(pumpe.Navn)) +
                           ") " + kFeltnavn[k] + " " + (modulnumre ? "module " : "internal number ") +
                           std::to_string(felt[k]) + ", which is no module of the watercourse.");
        status = 1;
      }
    }
  }
  // The sort runs on complete links, as a dropped link could give a wrong order.
  if (status != 0) return status;

  // Upstream before downstream: repeatedly take the first module (in list
  // order) that no remaining module sends water to.
  std::vector<std::int32_t> orden;
  orden.reserve(static_cast<std::size_t>(n));
  std::vector<char> tatt(static_cast<std::size_t>(n) + 1, 0);
  // With links 1 to 3 and 2 to 1, module 2 is taken first, which frees 1 and then 3, giving 2, 1,
  // 3. Modules free at the same time keep their list order, so the result is the same from run to
  // run.
  for (std::int32_t runde = 0; runde < n; ++runde) {
    std::int32_t valgt = 0;
    for (std::int32_t i = 1; i <= n && valgt == 0; ++i)
      if (!tatt[static_cast<std::size_t>(i)] && inn[static_cast<std::size_t>(i)] == 0) valgt = i;
    // No free module is left: either every module is taken or the rest wait on each other.
    if (valgt == 0) break;
    tatt[static_cast<std::size_t>(valgt)] = 1;
    orden.push_back(valgt);
    for (std::int32_t j : ned[static_cast<std::size_t>(valgt)]) --inn[static_cast<std::size_t>(j)];
  }
  if (static_cast<std::int32_t>(orden.size()) < n) {
    for (std::int32_t i = 1; i <= n; ++i) {
      if (!tatt[static_cast<std::size_t>(i)]) {
        console_write_line(" Module " + modulnavn(v.modul(i)) +
                           " lies on a cycle: its water comes back to it through the links.");
        break;
      }
    }
    return 1;
  }
  // Callers that want just the check pass no list.
  if (rekkefolge != nullptr) *rekkefolge = std::move(orden);
  return 0;
}

}  // namespace vardolin
