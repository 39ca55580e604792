// Operations on the load-period definition in memory.
#include "price/periods/load_periods.hpp"

#include "util/console/console_mode.hpp"
#include "util/screen/console_sink.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace vardolin {

namespace {

// Three characters per day, taken at offset 3 * (d - 1); day 6 gives "L/r". These are the names
// TellSekvPrisavsnitt uses, while the one-period default has its own list below.
constexpr std::string_view kDayAbbreviations = "ManTirOnsTorFreL/rS/n";
constexpr std::string_view kDefaultSequentialNames[7] = {"#Monday", "#Tuesday", "#Wednesday", "#Thursday",
                                                         "#Friday", "#Saturday", "#Sunday"};

// One switch for the whole program, not one per definition: a value given for one definition also
// governs later calls for others.
bool stored_sequential_switch = false;

void allocate_map(PArray<std::int32_t, 2>& map) { map.allocate_extents({24, 7}); }

}  // namespace

void TellSekvPrisavsnitt(Prisavsnitt& def) {
  // Starts at 1 for Monday's first run; each change within a day adds 1, and so does each of the
  // six midnights. An unchanged week gives 1 + 0 + 6 = 7, and three runs in each day give 1 + 14 +
  // 6 = 21.
  std::int32_t count = 1;
  for (int d = 1; d <= 7; ++d) {
    for (int h = 2; h <= 24; ++h)
      if (def.TIMDOGN(h, d) != def.TIMDOGN(h - 1, d)) ++count;
    if (d >= 2) ++count;
  }
  def.NPENM_U = count;
  def.NTIMEN_U.allocate_extents({count});
  def.NAVN_U.allocate_extents({count}, kSequentialNameLength);
  def.KryssTilLAkkAvsn.allocate_extents({count});

  // This walk must step by the same rule as the count above, since the arrays were sized from it
  // and s is their index.
  std::int32_t s = 1;
  for (int d = 1; d <= 7; ++d) {
    for (int h = 1; h <= 24; ++h) {
      if (h >= 2 && def.TIMDOGN(h, d) != def.TIMDOGN(h - 1, d)) ++s;
      def.NTIMEN_U(s) += 1;
      // True only at the first hour of a run, so the name and the link back to the load period are
      // set once per run.
      if (def.NTIMEN_U(s) == 1) {
        const std::int32_t p = def.TIMDOGN(h, d);
        def.KryssTilLAkkAvsn(s) = p;
        std::string name(kDayAbbreviations.substr(static_cast<std::size_t>(3 * (d - 1)), 3));
        name += "; ";
        // A period without a name (outside NAVN) contributes nothing.
        if (def.NAVN.has_storage() && p >= 1 && p <= def.NAVN.extent(1))
          name += std::string(static_cast<const PArray<FixedText, 1>&>(def.NAVN)(p));
        def.NAVN_U.set_text(name, s);
      }
    }
    // No step after Sunday, so s ends at the counted number and not one past it.
    if (d <= 6) ++s;
  }

  allocate_map(def.TIMDOGN_U);
  std::int32_t r = 0;
  for (int d = 1; d <= 7; ++d) {
    // Reset for each day. A valid period is at least 1 and so differs from 0, which makes hour 1
    // open a new run even when the period continues over midnight.
    std::int32_t previous = 0;
    for (int h = 1; h <= 24; ++h) {
      if (def.TIMDOGN(h, d) != previous) ++r;
      def.TIMDOGN_U(h, d) = r;
      previous = def.TIMDOGN(h, d);
    }
  }
  if (r != def.NPENM_U) {
    console_write_line(" Error in counting timdogn_u!!!!");
    PAUSE_LINES(1);
  }
}

// The largest number decides the count, not how many different numbers occur: a map with only 1
// and 3 gives NPENM 3 and NTIMEN(2) = 0. The names are allocated again, so names must be set after
// this call.
void TellAkkPrisavsnitt(Prisavsnitt& def) {
  std::int32_t largest = 0;
  for (int d = 1; d <= 7; ++d)
    for (int h = 1; h <= 24; ++h) largest = std::max(largest, def.TIMDOGN(h, d));
  def.NPENM = largest;
  def.NTIMEN.allocate_extents({largest});
  def.NAVN.allocate_extents({largest}, kPeriodNameLength);
  for (int d = 1; d <= 7; ++d)
    for (int h = 1; h <= 24; ++h) {
      const std::int32_t p = def.TIMDOGN(h, d);
      if (p >= 1) def.NTIMEN(p) += 1;
    }
}

// Both views are set directly here. Running TellSekvPrisavsnitt afterwards would give the same
// seven runs but replace the "#Monday" names.
void StandardPrisavsnitt(Prisavsnitt& def) {
  def.NPENM = 1;
  def.NAVN.allocate_extents({1}, kPeriodNameLength);
  def.NAVN.set_text("!#", 1);
  def.NTIMEN.allocate_extents({1});
  def.NTIMEN(1) = kHoursPerWeek;
  allocate_map(def.TIMDOGN);
  for (std::int32_t& v : def.TIMDOGN) v = 1;
  def.NPENM_U = 7;
  def.NAVN_U.allocate_extents({7}, kSequentialNameLength);
  def.NTIMEN_U.allocate_extents({7});
  def.KryssTilLAkkAvsn.allocate_extents({7});
  allocate_map(def.TIMDOGN_U);
  for (int d = 1; d <= 7; ++d) {
    def.NAVN_U.set_text(kDefaultSequentialNames[d - 1], d);
    def.NTIMEN_U(d) = 24;
    def.KryssTilLAkkAvsn(d) = 1;
    for (int h = 1; h <= 24; ++h) def.TIMDOGN_U(h, d) = d;
  }
}

int KopierPrisavsnitt(std::int32_t count, const Prisavsnitt& source, Prisavsnitt& destination) {
  // The destination is emptied before the source is looked at, so the two must be different
  // objects.
  FrigiPrisavsnitt(destination);
  // FrigiPrisavsnitt leaves TIMUKE alone, so it is cleared here. It stays 0 for the default and is
  // overwritten by a full copy.
  destination.TIMUKE.fill(0);
  // Tested first, so a source that itself has one period is replaced by the default and its own
  // name is not carried over.
  if (count == 1) {
    StandardPrisavsnitt(destination);
    return 0;
  }
  if (count == source.NPENM) {
    LagKopiPrisavsnitt(&source, destination);
    return 0;
  }
  console_write_line("");
  console_write_line("");
  console_write_line("");
  console_write_line(" Feil ved lesing av prisavsnittinndeling fra fila: PRISAVSNITT.DATA.");
  console_write_line(" Antall timer/prisavsnittinndeling stemmer ikke med ");
  console_write_line(" prisavsnittinndeling i beregningsapp.");
  console_write_line("");
  console_write_line(" Programmet avsluttes.");
  console_write_line("");
  console_write_line("");
  return 1;
}

std::array<std::int32_t, kHoursPerWeek> UketimerPrisavsnitt(const Prisavsnitt& def, std::optional<bool> sequential) {
  if (sequential) stored_sequential_switch = *sequential;
  std::array<std::int32_t, kHoursPerWeek> hours{};
  if (stored_sequential_switch) {
    for (int d = 1; d <= 7; ++d)
      for (int h = 1; h <= 24; ++h) hours[static_cast<std::size_t>(24 * (d - 1) + h - 1)] = def.TIMDOGN_U(h, d);
    return hours;
  }
  // The runs lie in week order, so writing each one's load period NTIMEN_U times rebuilds the
  // week: a first run of 6 hours in period 2 sets entries 0..5 to 2. The bound on `next` keeps the
  // writes inside the 168 entries.
  std::size_t next = 0;
  for (std::int32_t s = 1; s <= def.NPENM_U; ++s)
    for (std::int32_t k = 0; k < def.NTIMEN_U(s) && next < hours.size(); ++k) hours[next++] = def.KryssTilLAkkAvsn(s);
  return hours;
}

void reset_uketimer_switch() { stored_sequential_switch = false; }

void AllokerPrisavsnitt(std::optional<std::int32_t> npenm, std::optional<std::int32_t> npenm_u, Prisavsnitt& def) {
  def.NPENM = npenm.value_or(0);
  def.NPENM_U = npenm_u.value_or(0);
  def.NAVN.allocate_extents({def.NPENM}, kPeriodNameLength);
  def.NAVN_U.allocate_extents({def.NPENM_U}, kSequentialNameLength);
  def.NTIMEN.allocate_extents({def.NPENM});
  def.NTIMEN_U.allocate_extents({def.NPENM_U});
  allocate_map(def.TIMDOGN);
  allocate_map(def.TIMDOGN_U);
  def.KryssTilLAkkAvsn.allocate_extents({def.NPENM_U});
}

// The destination is released first, so it must not be the same object as the source. Without a
// source, both counts become 0 and the two hour maps are still allocated.
void LagKopiPrisavsnitt(const Prisavsnitt* source, Prisavsnitt& destination) {
  FrigiPrisavsnitt(destination);
  if (source == nullptr) {
    AllokerPrisavsnitt(std::nullopt, std::nullopt, destination);
    return;
  }
  destination.NPENM = source->NPENM;
  destination.NPENM_U = source->NPENM_U;
  destination.NAVN = source->NAVN;
  destination.NAVN_U = source->NAVN_U;
  destination.NTIMEN = source->NTIMEN;
  destination.NTIMEN_U = source->NTIMEN_U;
  destination.TIMDOGN = source->TIMDOGN;
  destination.TIMDOGN_U = source->TIMDOGN_U;
  destination.KryssTilLAkkAvsn = source->KryssTilLAkkAvsn;
  destination.TIMUKE = source->TIMUKE;
}

void PrisavsnittFaktorer(const Prisavsnitt& def, std::int32_t first_day, std::span<float> energy, float& total,
                         std::span<float> volume) {
  Prisavsnitt work;
  LagKopiPrisavsnitt(&def, work);
  const std::size_t n = static_cast<std::size_t>(std::max(work.NPENM, 0));
  std::vector<std::int32_t> hours(n, 0);
  // A first day below 1 counts as Monday; above 7 the loop does not run and the factors of all
  // periods become 0.
  for (int d = std::max(first_day, 1); d <= 7; ++d)
    for (int h = 1; h <= 24; ++h) {
      const std::int32_t p = work.TIMDOGN(h, d);
      if (p >= 1 && static_cast<std::size_t>(p) <= n) hours[static_cast<std::size_t>(p - 1)] += 1;
    }
  total = 0.0F;
  // Stops at the shorter span, and the total covers just the entries written. With one period and
  // first_day 6, h is 48, which gives energy 0.048 and volume 48 * 0.6048 / 168 = 0.1728.
  for (std::size_t p = 0; p < n && p < energy.size() && p < volume.size(); ++p) {
    const float h = static_cast<float>(hours[p]);
    energy[p] = h / 1000.0F;
    volume[p] = h * 0.6048F / 168.0F;
    total = total + energy[p];
  }
  FrigiPrisavsnitt(work);
}

// TIMUKE is not touched, so a caller that needs it empty has to clear it.
void FrigiPrisavsnitt(Prisavsnitt& def) {
  def.NAVN.release();
  def.NAVN_U.release();
  def.NTIMEN.release();
  def.NTIMEN_U.release();
  def.TIMDOGN.release();
  def.TIMDOGN_U.release();
  def.KryssTilLAkkAvsn.release();
  def.NPENM = 0;
  def.NPENM_U = 0;
}

std::int32_t PrisavsnittDefinert(const Prisavsnitt& def) {
  // The maps count too, so a definition allocated with both counts 0 is still reported as defined
  // until it is released.
  const bool any = def.NPENM != 0 || def.NAVN.has_storage() || def.NAVN_U.has_storage() ||
                   def.NTIMEN.has_storage() || def.NTIMEN_U.has_storage() || def.TIMDOGN.has_storage() ||
                   def.TIMDOGN_U.has_storage() || def.KryssTilLAkkAvsn.has_storage();
  return any ? -1 : 0;
}

}  // namespace vardolin
