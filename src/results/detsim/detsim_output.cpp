// DETSIMRES output layer: recording the watercourse, the file header and
// curves, and the assembly of each week into a week block.
#include "results/detsim/detsim_output.hpp"

#include "config/message/message.hpp"
#include "results/detsim/detsim_curves.hpp"
#include "results/detsim/detsim_series.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

#include <algorithm>
#include <filesystem>

namespace vardolin {
namespace {

constexpr std::size_t kNameWidth = 20;
// The bracket and bar letters in the Norwegian texts stand in the seven-bit national character
// set, where } is å and | is ø. Changing them alters the bytes that are written out.
constexpr std::string_view kWriteFailure = " Feil ved skriving p} DETSIMRES - fil";

// The buffer lives for the whole process and is shared by all routines below. Recording areas,
// writing the header, storing periods and assembling weeks communicate only through it, so their
// call order matters.
DetsimresBuffer& state() {
  static DetsimresBuffer b;
  return b;
}

void say(std::string_view line) { (void)write_line(6, line); }

// The report of a failed OPDETSKRIV check: the console block and message
// 4110 (above the limit) or 4112 (below the least value).
void report_limit(std::string_view name, std::int32_t value, std::string_view second, std::int32_t limit,
                  bool above = true) {
  say("");
  say("   For stor parameter i " + format_a("OPDETSKRIV", 11) + " : " + format_a(name, 10) + " =" +
      format_i(value, 8));
  say("");
  Meldingspost rec;
  rec.code = above ? 4110 : 4112;
  rec.names[0] = std::string(name);
  rec.names[1] = std::string(second);
  rec.values[0] = value;
  rec.values[1] = limit;
  rec.long_texts[0] = "Routine OPDETSKRIVError when writing HIST";
  SkrivMelding(rec);
}

// The failed-write report of SKDETHODE, SKDETMAKURV and SKDETUKE.
void report_write_failure(std::string_view file_text, std::int32_t code) {
  say(kWriteFailure);
  Meldingspost rec;
  rec.code = 4012;
  rec.texts[0] = std::string(file_text);
  SkrivMelding(rec);
  ERMSG(code);
}

// Cuts the kind to its first 10 characters before trimming, so "SES" gives "DETSIMRES.SES".
std::string kind_text(std::string_view kind) {
  return "DETSIMRES." + std::string(trimmed(kind.substr(0, std::min(kind.size(), kDetsimKindWidth))));
}

// A need of zero is met by any span, even an empty one, so areas without modules or pumps pass. A
// negative need passes too, which is why callers test for negative counts separately.
bool short_span(std::size_t size, std::int64_t need) { return need > 0 && static_cast<std::int64_t>(size) < need; }

// Longer lists are accepted; only the first n values of each are read afterwards.
bool module_lists_short(const DetsimresPeriodValues& v, std::int32_t n) {
  return short_span(v.reservoirs.size(), n) || short_span(v.productions.size(), n) ||
         short_span(v.draw_downs.size(), n) || short_span(v.bypasses.size(), n) ||
         short_span(v.spillages.size(), n) || short_span(v.inflows.size(), n);
}

// Builds one section from an area's record part (the words of the part in
// one span): steps 2-4 of the week-block assembly.
void build_section(std::int32_t K, std::int32_t n, std::span<const float> part, std::span<float> section) {
  const WeekRecordIndex r{K, n};
  const AreaSectionIndex s{K, n};
  auto rec = [&part](std::int64_t pos) { return part[static_cast<std::size_t>(pos - 1)]; };
  auto out = [&section](std::int64_t pos) -> float& { return section[static_cast<std::size_t>(pos - 1)]; };
  // The reservoir is a level, not a flow: the section holds one value for the week, which
  // store_period enters with the last load period.
  out(AreaSectionIndex::totmag()) = rec(WeekRecordIndex::area_reservoir());
  // Spillage is reduced to one weekly sum, so periods of 1.5, 0 and 2 give 3.5. The terms are
  // added in period order in single precision; another order could change the last digits.
  float spill = 0.0F;
  for (std::int32_t j = 1; j <= K; ++j) spill += rec(r.area_value(1, j));
  out(AreaSectionIndex::flosum()) = spill;
  // The quantity numbers 2 to 5 must match the ones store_period writes: production, bypass,
  // pumped volume and pump energy. These keep one value per load period.
  for (std::int32_t j = 1; j <= K; ++j) {
    out(s.prsum(j)) = rec(r.area_value(2, j));
    out(s.forsum(j)) = rec(r.area_value(3, j));
    out(s.qpump(j)) = rec(r.area_value(4, j));
    out(s.elspump(j)) = rec(r.area_value(5, j));
  }
  for (std::int32_t k = 1; k <= n; ++k) {
    // Period K supplies the module's end-of-week level. The levels of earlier periods are in the
    // record but do not reach the section.
    out(s.reservoir(k)) = rec(r.module_value(1, K, k));
    float spillage = 0.0F;
    float inflow = 0.0F;
    for (std::int32_t j = 1; j <= K; ++j) {
      spillage += rec(r.module_value(2, j, k));
      inflow += rec(r.module_value(3, j, k));
    }
    out(s.spillage(k)) = spillage;
    out(s.inflow(k)) = inflow;
    // Quantities 4 to 6 stay resolved by period. Within each the modules run fastest: with K = 2
    // and n = 3, production of period 2, module 1 lands at 20 + 3 = 23, and draw-down starts at
    // 26.
    for (std::int32_t j = 1; j <= K; ++j) {
      out(s.production(j, k)) = rec(r.module_value(4, j, k));
      out(s.draw_down(j, k)) = rec(r.module_value(5, j, k));
      out(s.bypass(j, k)) = rec(r.module_value(6, j, k));
    }
  }
}

// Stores one load period into an area's record part (one span).
void store_period(std::int32_t K, std::int32_t n, std::int32_t j, std::span<float> part,
                  const DetsimresPeriodValues& v) {
  const WeekRecordIndex r{K, n};
  auto at = [&part](std::int64_t pos) -> float& { return part[static_cast<std::size_t>(pos - 1)]; };
  // Only the last period sets the area level; what the caller passes for earlier periods is
  // ignored.
  if (j == K) at(WeekRecordIndex::area_reservoir()) = v.area_reservoir;
  at(r.area_value(1, j)) = v.area_spillage;
  at(r.area_value(2, j)) = v.area_production;
  at(r.area_value(3, j)) = v.area_bypass;
  at(r.area_value(4, j)) = v.area_pumped;
  at(r.area_value(5, j)) = v.area_pump_energy;
  // The position in this list is the quantity number in the record: 1 reservoir, 2 spillage, 3
  // inflow, 4 production, 5 draw-down, 6 bypass. build_section reads by the same numbers, so
  // reordering here would silently swap series.
  const std::array<std::span<const float>, 6> arrays = {v.reservoirs, v.spillages,  v.inflows,
                                                        v.productions, v.draw_downs, v.bypasses};
  for (int q = 1; q <= 6; ++q)
    for (std::int32_t k = 1; k <= n; ++k)
      at(r.module_value(q, j, k)) = arrays[static_cast<std::size_t>(q - 1)][static_cast<std::size_t>(k - 1)];
}

}  // namespace

DetsimresBuffer& detsimres_buffer() { return state(); }

// Puts every field back to its start value, unlike NULLSTILLDET, which resets only the counters,
// the slots and the per-area tables.
void reset_detsimres_buffer() { state() = DetsimresBuffer{}; }

// Makes the buffer ready for a new round of OPDETSKRIV calls. The module and pump tables are left
// alone: the next recorded area resizes them to the new totals and copies its own values in. The
// header flag also falls, so SKDETMAKURV and LAGREDETUKE refuse until SKDETHODE has run again.
void NULLSTILLDET() {
  DetsimresBuffer& b = state();
  b.NUTV = 0;
  b.LBLOKK = 0;
  b.record_length = 0;
  b.NMODSUM = 0;
  b.NPUMSUM = 0;
  b.curve_areas = 0;
  b.header = false;
  b.record_slots.fill(-1);
  // The sized tables follow the counters back to empty.
  b.recorded_periods = 0;
  b.area_names.clear();
  b.area_module_counts.clear();
  b.area_numbers.clear();
  b.block_positions.clear();
  b.record_positions.clear();
  b.area_pump_counts.clear();
  b.first_modules.clear();
  b.first_pumps.clear();
  b.curve_store.clear();
}

// Records one area: checks it, reserves its places in the week record and week block, then copies
// its header data. Returns true on failure, and false both for a recorded area and for one that is
// not detailed. Areas take their places in call order, and that order runs through the whole file.
// A refused area still counts in NUTV.
bool OPDETSKRIV(const DetsimresAreaInput& area) {
  if (!area.detailed) return false;
  DetsimresBuffer& b = state();
  ++b.NUTV;
  const auto a = static_cast<std::size_t>(b.NUTV);
  // Every per-area table holds the counted area, recorded or not.
  b.area_names.resize(a);
  b.area_module_counts.resize(a, 0);
  b.area_numbers.resize(a, 0);
  b.block_positions.resize(a, 0);
  b.record_positions.resize(a, 0);
  b.area_pump_counts.resize(a, 0);
  // Only the new last element gets the fill value. An area refused below therefore has a valid
  // start, zero modules and zero pumps.
  b.first_modules.resize(a, b.NMODSUM);
  b.first_pumps.resize(a, b.NPUMSUM);

  // The checks do not stop at the first hit, so one call reports every limit that the area breaks.
  bool failed = false;
  auto check = [&failed](bool bad, std::string_view name, std::int32_t value, std::string_view second,
                         std::int32_t limit, bool above = true) {
    if (!bad) return;
    report_limit(name, value, second, limit, above);
    failed = true;
  };
  check(area.IV > area.NVERK, "IV", area.IV, "NVERK", area.NVERK);
  check(area.IV > kDetsimMaxAreas, "IV", area.IV, "MAXVERK", kDetsimMaxAreas);
  check(area.IV < 1, "IV", area.IV, "MINVERK", 1, false);
  check(area.NMOD > area.module_dimension, "NMOD", area.NMOD, "MTopo", area.module_dimension);
  check(area.NMOD < 0, "NMOD", area.NMOD, "MINMOD", 0, false);
  check(area.NPUMP < 0, "NPUMP", area.NPUMP, "MINPUM", 0, false);
  check(b.NUTV > area.NVERK, "NUTV", b.NUTV, "NVERK", area.NVERK);
  check(b.NUTV > kDetsimMaxAreas, "NUTV", b.NUTV, "MAXVERK", kDetsimMaxAreas);
  check(area.NPENM > kDetsimMaxPeriods, "NPENM", area.NPENM, "MAXPER", kDetsimMaxPeriods);
  check(area.NPENM < 1, "NPENM", area.NPENM, "MINPER", 1, false);
  // All areas must have the same number of load periods, because one K fixes the lengths of every
  // section and record part. recorded_periods is 0 until the first area has succeeded, which lets
  // that one choose K.
  check(b.recorded_periods != 0 && area.NPENM != b.recorded_periods, "NPENM", area.NPENM, "NPENM",
        b.recorded_periods);
  if (failed) return true;
  const std::int32_t n = area.NMOD;
  // The topology is asked for at its full dimension, three columns of module_dimension rows, not
  // just the n rows in use.
  if (short_span(area.module_numbers.size(), n) || short_span(area.module_names.size(), n) ||
      short_span(area.station_names.size(), n) || short_span(area.Magma.size(), n) ||
      short_span(area.PMAX.size(), n) || short_span(area.Energiekv.size(), n) ||
      short_span(area.Eierandel.size(), n) || short_span(area.Startmag.size(), n) ||
      short_span(area.topology.size(), 3 * std::int64_t{area.module_dimension}) ||
      short_span(area.pump_ids.size(), 3 * std::int64_t{area.NPUMP})) {
    say(" OPDETSKRIV: module, topology or pump lists shorter than NMOD, MTopo or NPUMP");
    return true;
  }

  const std::int32_t K = area.NPENM;
  const std::size_t i = a - 1;
  // The starts are taken before the totals grow, so they are 0-based offsets to this area's first
  // module and pump.
  b.first_modules[i] = b.NMODSUM;
  b.first_pumps[i] = b.NPUMSUM;
  b.NMODSUM += n;
  b.NPUMSUM += area.NPUMP;
  // Positions are 1-based and areas lie back to back. With K = 2, an area of 3 modules takes 37
  // words at position 1, the next area starts at 38, and if it has 1 module it takes 19 words,
  // making LBLOKK 56.
  b.block_positions[i] = b.LBLOKK + 1;
  b.record_positions[i] = b.record_length + 1;
  b.LBLOKK += AreaSectionIndex{K, n}.length();
  b.record_length += WeekRecordIndex{K, n}.length();
  // The totals have already grown when these limits are tested and are not taken back, so after
  // such a failure recording has to start over from NULLSTILLDET.
  if (b.LBLOKK > kDetsimMaxBlock) {
    // The length is capped at INT32_MAX for the message only, whose values are 32-bit.
    report_limit("LBLOKK", static_cast<std::int32_t>(std::min<std::int64_t>(b.LBLOKK, INT32_MAX)), "MRES",
                 static_cast<std::int32_t>(kDetsimMaxBlock));
    return true;
  }
  if (b.NMODSUM > kDetsimMaxModules) {
    report_limit("NMODSUM", b.NMODSUM, "MAXMOD", kDetsimMaxModules);
    return true;
  }
  if (b.NPUMSUM > kDetsimMaxPumps) {
    report_limit("NPUMSUM", b.NPUMSUM, "MAXPUM", kDetsimMaxPumps);
    return true;
  }

  // Set only after all limits have passed, so a refused first area does not fix K for the ones
  // that follow.
  b.recorded_periods = K;
  b.area_module_counts[i] = n;
  b.area_pump_counts[i] = area.NPUMP;
  b.area_numbers[i] = area.IV;
  b.area_names[i] = std::string(area.name.substr(0, std::min(area.name.size(), kNameWidth)));
  const auto m = static_cast<std::size_t>(b.first_modules[i]);
  const auto total = static_cast<std::size_t>(b.NMODSUM);
  b.module_names.resize(total);
  b.station_names.resize(total);
  b.module_numbers.resize(total, 0);
  b.Magma.resize(total, 0.0F);
  b.PMAX.resize(total, 0.0F);
  b.Energiekv.resize(total, 0.0F);
  b.Eierandel.resize(total, 0.0F);
  b.Startmag.resize(total, 0.0F);
  // Each area owns one contiguous piece of 3n words, starting at 3m. Growing the total therefore
  // leaves the earlier areas' pieces where they are, which a (total, 3) array would not; SKDETHODE
  // rearranges the store later.
  b.topology_store.resize(3 * total, 0);
  b.pump_ids.resize(3 * static_cast<std::size_t>(b.NPUMSUM), 0);
  const auto un = static_cast<std::size_t>(n);
  const auto p0 = 3 * static_cast<std::size_t>(b.first_pumps[i]);
  // The spans point into the vectors, so they must be made after the last resize, which may move
  // the storage.
  DetsimresAreaHeaderTarget target{
      std::span(b.module_numbers).subspan(m, un), std::span(b.Magma).subspan(m, un),
      std::span(b.PMAX).subspan(m, un),           std::span(b.module_names).subspan(m, un),
      std::span(b.station_names).subspan(m, un),  std::span(b.Energiekv).subspan(m, un),
      std::span(b.Eierandel).subspan(m, un),      std::span(b.Startmag).subspan(m, un),
      std::span(b.topology_store).subspan(3 * m, 3 * un),
      std::span(b.pump_ids).subspan(p0, 3 * static_cast<std::size_t>(area.NPUMP))};
  // The copy returns true on success, the opposite of this routine, hence the negation.
  return !detsimres_copy_area_header(area, target);
}

// Prepares the buffer for the weekly calls and creates the file with its description. It must
// follow all OPDETSKRIV calls, since their totals size the buffers. Returns true on failure, which
// includes a run without recorded areas, as detsimres_create refuses that.
bool SKDETHODE(const DetsimresHeaderInput& h) {
  DetsimresBuffer& b = state();
  const bool ses = detsimres_file_kind(h.kind) == kDetsimSlotSes;
  if (b.NUTV > 0) {
    b.unit = FREE_UNIT();
    RECL_UNITS(b.character_factor, b.numeric_factor);
    b.header = true;
    b.record_slots.fill(-1);
    // record_slots translates the area number a caller uses into the start of that area's part in
    // the week record; -1 marks numbers that are not recorded. If area 7 was recorded first, entry
    // 6 becomes 1.
    if (!ses) {
      for (std::int32_t a = 1; a <= b.NUTV; ++a) {
        const std::int32_t iv = b.area_numbers[static_cast<std::size_t>(a - 1)];
        if (iv >= 1 && iv <= kDetsimMaxAreas)
          b.record_slots[static_cast<std::size_t>(iv - 1)] =
              static_cast<std::int32_t>(b.record_positions[static_cast<std::size_t>(a - 1)]);
      }
    } else {
      // For SES the index is the recording order, not the area number, and every area starts at
      // word 1. The areas share the same place, so each must be collected by SKDETUKE before the
      // next is stored.
      for (std::int32_t a = 1; a <= std::min(b.NUTV, kDetsimMaxAreas); ++a) b.record_slots[static_cast<std::size_t>(a - 1)] = 1;
    }
    b.JSTART = h.first_week;
    b.JSLUTT = h.last_week;
    b.NPENM = h.NPENM;
    if (ses) {
      // The SES set has one group that holds the modules of all areas together.
      const std::array<std::int32_t, 1> one_group = {b.NMODSUM};
      detsimres_set_layout(b.JSTART, b.JSLUTT, h.NSIM, h.NPENM,
                           DetsimresGroups{2, 1, b.NMODSUM, one_group});
    }
    // The week's record and block, sized to the recorded areas.
    b.week_record.assign(static_cast<std::size_t>(b.record_length), 0.0F);
    b.week_block.assign(static_cast<std::size_t>(b.LBLOKK), 0.0F);
    b.block_writer_status = 0;
    b.previous_year = 0;
  }
  // The positions and lengths were laid out with the recorded K, so another NPENM in the header
  // would make every later index wrong.
  if (b.NUTV > 0 && h.NPENM != b.recorded_periods) {
    report_write_failure("DETSIMRES.SIMT", 0);
    return true;
  }

  // The topology array (NMODSUM, 3) from the area-by-area store.
  const auto total = static_cast<std::size_t>(b.NMODSUM);
  // Turns the area pieces into three columns over all modules. With areas of 2 and 1 modules, the
  // second piece is at store words 6, 7 and 8 (0-based) and goes to 2, 5 and 8, the last row of
  // each column.
  std::vector<std::int32_t> topology(3 * total, 0);
  for (std::int32_t a = 1; a <= b.NUTV; ++a) {
    const auto i = static_cast<std::size_t>(a - 1);
    const auto m = static_cast<std::size_t>(b.first_modules[i]);
    const auto n = static_cast<std::size_t>(b.area_module_counts[i]);
    for (std::size_t c = 0; c < 3; ++c)
      for (std::size_t k = 0; k < n; ++k) topology[c * total + m + k] = b.topology_store[3 * m + c * n + k];
  }
  // The code is padded to 20 characters and its 11th is always replaced by E or T. "ABC" with
  // own_share becomes ABC, seven blanks, E and nine blanks.
  std::string run_code(kNameWidth, ' ');
  const std::string_view code = trimmed(h.run_code);
  std::copy_n(code.begin(), std::min(code.size(), kNameWidth), run_code.begin());
  run_code[10] = h.own_share ? 'E' : 'T';

  // The description holds spans and views, not copies. The local topology and run_code and the
  // buffer's tables must stay unchanged until detsimres_create has returned.
  DetsimresDescription d;
  d.NUTV = b.NUTV;
  d.NMODSUM = b.NMODSUM;
  d.JSTART = h.first_week;
  d.JSLUTT = h.last_week;
  d.NPENM = h.NPENM;
  d.NSIM = h.NSIM;
  d.SERIE = h.series_simulation;
  d.NMOD = b.area_module_counts;
  d.ModulNr = b.module_numbers;
  d.Magma = b.Magma;
  d.PMAX = b.PMAX;
  d.Startmag = b.Startmag;
  d.Eierandel = b.Eierandel;
  d.Energiekv = b.Energiekv;
  d.topology = topology;
  d.Modulnavn = b.module_names;
  d.Stasjonsnavn = b.station_names;
  d.IVERK = b.area_numbers;
  d.NPUMP = b.area_pump_counts;
  d.HIST = h.HIST;
  d.NTIMEN = h.NTIMEN;
  d.IDPUMP = b.pump_ids;
  d.OMRNAVN = b.area_names;
  d.run_code = run_code;
  // Without process details the run counts as process 0 of 1, the one that writes the description.
  d.process_number = h.process_number.value_or(0);
  d.process_count = h.process_count.value_or(1);
  d.third = h.third.value_or(0);
  d.kind = h.kind;
  d.periods = h.periods;
  d.area_list_2 = h.area_list_2;
  d.startday_indvv = h.startday_indvv;
  d.JSLUTT_VASSDR = h.JSLUTT_VASSDR;
  d.area_ID = h.area_ID;
  d.watercourse_ID = h.watercourse_ID;
  d.startday = h.startday;
  if (detsimres_create(d) != 0) {
    report_write_failure("DETSIMRES.SIMT", 0);
    return true;
  }
  return false;
}

// Collects the reservoir curves of one area per call and writes them all when the last recorded
// area has arrived. Calls must follow the recording order, since curves are filed by call number
// but written beside the module counts of the recorded areas. Returns true on failure; an area
// that is not in the file is skipped with false.
bool SKDETMAKURV(std::int32_t IV, std::int32_t NVERK, std::int32_t NMOD, bool detailed,
                 std::span<const Magasinkurve> curves, std::string_view kind) {
  (void)NVERK;
  DetsimresBuffer& b = state();
  if (!b.header) {
    say(" OPDETSKRIV m} kalles f|r SKDETMAKURV");
    Meldingspost rec;
    rec.code = 4000;
    rec.long_texts[0] = "OPETSKRIV must be called before SKDETMAKURV";
    SkrivMelding(rec);
    return true;
  }
  if (!detailed || IV < 1 || IV > kDetsimMaxAreas || b.record_slots[static_cast<std::size_t>(IV - 1)] < 1)
    return false;
  // The first area of a round sizes the store to one entry per recorded area.
  if (b.curve_areas == 0) b.curve_store.assign(static_cast<std::size_t>(b.NUTV), {});
  ++b.curve_areas;
  if (b.curve_areas <= static_cast<std::int32_t>(b.curve_store.size())) {
    // Takes at most NMOD curves, and fewer if the caller's list is shorter; a negative NMOD counts
    // as 0.
    const std::size_t take = std::min(curves.size(), static_cast<std::size_t>(std::max(NMOD, 0)));
    b.curve_store[static_cast<std::size_t>(b.curve_areas - 1)].assign(curves.begin(), curves.begin() + take);
  }
  if (b.curve_areas < b.NUTV) return false;
  const int status = detsimres_write_curves(b.NUTV, b.area_module_counts, b.curve_store);
  // Emptied before the status is tested, so a new round starts from the first area even after a
  // failed write.
  b.curve_store.clear();
  b.curve_areas = 0;
  if (status != 0) {
    report_write_failure(kind_text(kind), 0);
    return true;
  }
  return false;
}

// Stores one load period of one area in the week record; SKDETUKE later turns the record into the
// block. Nothing here clears the record between weeks, so a period left out would keep last week's
// values. Returns true when the input is refused, with the record untouched.
bool LAGREDETUKE(std::int32_t area_number, std::int32_t n, std::int32_t j, const DetsimresPeriodValues& values) {
  DetsimresBuffer& b = state();
  const std::int32_t K = b.NPENM;
  if (area_number < 1 || area_number > kDetsimMaxAreas || !b.header) return true;
  const std::int32_t l = b.record_slots[static_cast<std::size_t>(area_number - 1)];
  if (l < 1 || j < 1 || j > K || n < 0 || module_lists_short(values, n)) return true;
  // The area's own module count fixes the length of its part.
  const bool ses = detsimres_writer_state().slot == kDetsimSlotSes;
  // The area number is looked up among the recorded ones, except for SES, where it is itself the
  // recording order. -1 can never equal n, which was checked to be non-negative, so an unknown
  // area is refused.
  const auto it = std::find(b.area_numbers.begin(), b.area_numbers.end(), area_number);
  const std::int32_t recorded_n =
      ses ? (area_number <= b.NUTV ? b.area_module_counts[static_cast<std::size_t>(area_number - 1)] : -1)
          : (it == b.area_numbers.end() ? -1 : b.area_module_counts[static_cast<std::size_t>(it - b.area_numbers.begin())]);
  const std::int64_t length = WeekRecordIndex{K, n}.length();
  // A different n would shift every module position in the part and could run into the next area's
  // words.
  if (n != recorded_n || l - 1 + length > static_cast<std::int64_t>(b.week_record.size())) return true;
  store_period(K, n, j, std::span(b.week_record).subspan(static_cast<std::size_t>(l - 1), static_cast<std::size_t>(length)),
               values);
  return false;
}

// Assembles the week from the stored periods and hands the block to the series writer. Call it
// once every period of the week is stored. With an area given, only that one is rebuilt; it is
// counted in recording order. Returns true on failure, also for SES without an area.
bool SKDETUKE(std::int32_t week, std::int32_t year, std::string_view kind, std::optional<std::int32_t> area) {
  DetsimresBuffer& b = state();
  const bool ses = detsimres_file_kind(kind) == kDetsimSlotSes;
  if (ses && !area) return true;
  // The marker is the area for SES and the year otherwise. When it changes, the unit opened by
  // detsimres_open_legacy_file is closed; a unit number of 0 means none is open.
  const std::int32_t marker = ses ? *area : year;
  int close_status = 0;
  if (marker != b.previous_year) {
    if (b.open_unit > 0) {
      close_status = CLOSE_UNIT(b.open_unit);
      b.open_unit = 0;
    }
    b.previous_year = marker;
  }
  const std::int32_t K = b.NPENM;
  for (std::int32_t a = 1; a <= b.NUTV; ++a) {
    if (area && *area != a) continue;
    const auto i = static_cast<std::size_t>(a - 1);
    const std::int32_t n = b.area_module_counts[i];
    // For SES, record part and section both start at word 1, matching the slots set in SKDETHODE.
    const std::int64_t l = ses ? 1 : b.record_positions[i];
    const std::int64_t h = ses ? 1 : b.block_positions[i];
    const std::int64_t part = WeekRecordIndex{K, n}.length();
    const std::int64_t section = AreaSectionIndex{K, n}.length();
    if (l - 1 + part > static_cast<std::int64_t>(b.week_record.size()) ||
        h - 1 + section > static_cast<std::int64_t>(b.week_block.size()))
      continue;
    build_section(K, n, std::span<const float>(b.week_record).subspan(static_cast<std::size_t>(l - 1), static_cast<std::size_t>(part)),
                  std::span(b.week_block).subspan(static_cast<std::size_t>(h - 1), static_cast<std::size_t>(section)));
  }
  detsimres_store_week_block(week, year, b.week_block, b.block_writer_status);
  if (b.block_writer_status == 0) return false;
  report_write_failure(kind_text(kind), close_status);
  return true;
}

// Builds a section from caller-owned arrays, with the area words and module words kept apart.
// Returns true on success. K comes from the buffer, so SKDETHODE must have set it.
bool detsimres_area_record_to_section(std::int32_t n, std::span<float> section, std::span<const float> area_record,
                                      std::span<const float> module_record) {
  const std::int32_t K = state().NPENM;
  const WeekRecordIndex r{K, n};
  // The area words are one reservoir level and five quantities per period: 11 for K = 2. The rest
  // of the part belongs to the modules.
  const std::int64_t words = 1 + 5 * std::int64_t{K};
  if (n < 0 || short_span(area_record.size(), words) || short_span(module_record.size(), r.length() - words) ||
      short_span(section.size(), AreaSectionIndex{K, n}.length()))
    return false;
  // build_section needs the part as one span, so the two arrays are joined in a temporary.
  std::vector<float> part(area_record.begin(), area_record.begin() + words);
  part.insert(part.end(), module_record.begin(), module_record.begin() + (r.length() - words));
  build_section(K, n, part, section);
  return true;
}

// Copies one area's header values into target spans. Every size is checked before the first write,
// so on false the target is unchanged.
bool detsimres_copy_area_header(const DetsimresAreaInput& s, DetsimresAreaHeaderTarget& t) {
  const std::int32_t n = s.NMOD;
  const std::int64_t p = s.NPUMP;
  // The source's last topology column needs only n rows. With dimension 5 and n = 2 the last value
  // read is at 2*5 + 1 = 11, so 12 values are enough.
  if (n < 0 || p < 0 || short_span(s.module_numbers.size(), n) || short_span(s.module_names.size(), n) ||
      short_span(s.station_names.size(), n) || short_span(s.Magma.size(), n) || short_span(s.PMAX.size(), n) ||
      short_span(s.Energiekv.size(), n) || short_span(s.Eierandel.size(), n) || short_span(s.Startmag.size(), n) ||
      short_span(s.topology.size(), 2 * std::int64_t{s.module_dimension} + n) || short_span(s.pump_ids.size(), 3 * p) ||
      short_span(t.module_numbers.size(), n) || short_span(t.Magma.size(), n) || short_span(t.PMAX.size(), n) ||
      short_span(t.module_names.size(), n) || short_span(t.station_names.size(), n) ||
      short_span(t.Energiekv.size(), n) || short_span(t.Eierandel.size(), n) || short_span(t.Startmag.size(), n) ||
      short_span(t.topology.size(), 3 * std::int64_t{n}) || short_span(t.pump_ids.size(), 3 * p))
    return false;
  for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
    t.module_numbers[k] = s.module_numbers[k];
    t.Magma[k] = s.Magma[k];
    t.PMAX[k] = s.PMAX[k];
    // Names are brought to 20 characters, so all entries have the same width.
    t.module_names[k] = fixed_width(s.module_names[k], kNameWidth);
    t.station_names[k] = fixed_width(s.station_names[k], kNameWidth);
    t.Energiekv[k] = s.Energiekv[k];
    t.Eierandel[k] = s.Eierandel[k];
    t.Startmag[k] = s.Startmag[k];
    // The column step changes from module_dimension in the source to n in the target, which packs
    // the columns without unused rows.
    for (std::size_t c = 0; c < 3; ++c)
      t.topology[c * static_cast<std::size_t>(n) + k] = s.topology[c * static_cast<std::size_t>(s.module_dimension) + k];
  }
  std::copy_n(s.pump_ids.begin(), 3 * p, t.pump_ids.begin());
  return true;
}

// The counterpart of LAGREDETUKE for caller-owned arrays. Returns true on success, and false with
// both arrays unchanged.
bool detsimres_store_period_record(std::int32_t n, std::span<float> area_record, std::span<float> module_record,
                                   const DetsimresPeriodValues& values, std::int32_t j) {
  const std::int32_t K = state().NPENM;
  const WeekRecordIndex r{K, n};
  const std::int64_t words = 1 + 5 * std::int64_t{K};
  if (n < 0 || j < 1 || j > K || short_span(area_record.size(), words) ||
      short_span(module_record.size(), r.length() - words) || module_lists_short(values, n))
    return false;
  // The existing words are loaded first and copied back afterwards, so the other periods of the
  // week survive the round trip.
  std::vector<float> part(area_record.begin(), area_record.begin() + words);
  part.insert(part.end(), module_record.begin(), module_record.begin() + (r.length() - words));
  store_period(K, n, j, part, values);
  std::copy_n(part.begin(), words, area_record.begin());
  std::copy(part.begin() + words, part.end(), module_record.begin());
  return true;
}

// Works once: the next detsimres_open_legacy_file creates the folder of its file and turns the
// switch off again.
void detsimres_set_legacy_make_dir(bool on) { state().make_dir = on; }

int detsimres_open_legacy_file(int unit, std::string_view file_name, int record_length) {
  DetsimresBuffer& b = state();
  if (b.make_dir) {
    std::string folder = std::filesystem::path(os_path(file_name)).parent_path().string();
    if (!folder.empty()) (void)MAKE_DIR(folder);
    b.make_dir = false;
  }
  const int status = opedir_rw(unit, file_name, "UNKNOWN", record_length);
  // Remembered only when the open succeeded, so SKDETUKE closes the unit at the next change of
  // year or area.
  if (status == 0) b.open_unit = unit;
  return status;
}

// Sets the block length to that of a single section, replacing the sum that OPDETSKRIV built up.
void detsimres_set_block_length(std::int32_t K, std::int32_t n) { state().LBLOKK = AreaSectionIndex{K, n}.length(); }

// Writes one area's topology at a 1-based position in the store, packed to count rows per column.
// The store must already be large enough, as it is not resized here; false means that nothing was
// written.
bool detsimres_store_topology(std::int64_t position, std::int32_t count, std::span<const std::int32_t> source,
                              std::int32_t dimension) {
  DetsimresBuffer& b = state();
  if (position < 1 || count < 0 || dimension < count || short_span(source.size(), 2 * std::int64_t{dimension} + count) ||
      position - 1 + 3 * std::int64_t{count} > static_cast<std::int64_t>(b.topology_store.size()))
    return false;
  for (std::int64_t c = 0; c < 3; ++c)
    for (std::int64_t k = 0; k < count; ++k)
      b.topology_store[static_cast<std::size_t>(position - 1 + c * count + k)] =
          source[static_cast<std::size_t>(c * dimension + k)];
  return true;
}

}  // namespace vardolin
