// Reservoir-minimum and ramping data: allocation, variable handler, checks,
// completion and conversion of the weekly ramping limits, the hand-over of
// the minimum start values and the control-copy sections.
#include "restrictions/constraints/reservoir_data.hpp"

#include <algorithm>
#include <array>

#include "restrictions/constraints/control_copy.hpp"
#include "restrictions/constraints/module_match.hpp"
#include "restrictions/constraints/value_text.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

// Takes the reservoir minimum and ramping limits from raw section values to checked tables. After
// allocation, LesMagasinVariabel fills the entry selected by GjeldendeMin or GjeldendeRamping
// through name-to-setter tables. The check functions then run the entries through match_entries
// with a rules struct; for ramping this also fills missing weeks and converts units, so it belongs
// after the last value has been read. The steps share their state through MagasinRestriksjonsdata,
// and a nonzero status stops the reading and makes a check switch its restriction off. The
// hand-over and control-copy functions only read that data.
constexpr std::size_t kNavnebredde = 20;  // width of the unit text and module names

void say(std::string_view line) { (void)write_line(6, line); }

// ------------------------------------------------------------ the handler

struct MagasinLeser {
  MagasinRestriksjonsdata& data;
  bool master;

  // Gives nullptr before the first entry is started (GjeldendeMin 0) or when the index is past the
  // table; the setters then still parse the text but store nothing.
  MagasinMinPost* min_post() {
    const std::int32_t i = data.GjeldendeMin;
    return i >= 1 && i <= static_cast<std::int32_t>(data.Minimum.size()) ? &data.minimum(i) : nullptr;
  }
  MagasinRampingPost* ramping_post() {
    const std::int32_t i = data.GjeldendeRamping;
    return i >= 1 && i <= static_cast<std::int32_t>(data.Ramping.size()) ? &data.ramping(i) : nullptr;
  }
};

int set_start_res_min(MagasinLeser& c, std::string_view value) {
  MagasinMinPost* e = c.min_post();
  // Starts from the stored value because a null value leaves the item untouched, so writing v back
  // then changes nothing.
  float v = e != nullptr ? e->StartRes_Min : 0.0F;
  const int st = read_value_text(value, v);
  if (st == 0 && e != nullptr) e->StartRes_Min = v;
  return st;
}

int set_unit(MagasinLeser& c, std::string_view value) {
  // The cut to 20 characters comes before the trimming, so leading blanks use up part of the
  // width. The unit is not validated here; RampingRegler::before rejects an unknown one.
  if (MagasinRampingPost* e = c.ramping_post(); e != nullptr)
    e->UnitResRamp = std::string(trimmed(value.substr(0, std::min(value.size(), kNavnebredde))));
  return 0;
}

// The member pointer is a template argument, so each logical gets its own function that fits the
// plain function pointer in VariableSetter.
template <bool MagasinRampingPost::*Field>
int set_logical(MagasinLeser& c, std::string_view value) {
  MagasinRampingPost* e = c.ramping_post();
  bool v = e != nullptr ? e->*Field : false;
  const int st = read_value_text(value, v);
  if (st == 0 && e != nullptr) e->*Field = v;
  return st;
}

// Both sides are stored only after the whole text has been read, so a bad down value cannot leave
// a half-changed week. For example, "12 50" on an untouched week 12 stores 50 as up and leaves
// down at kRampingIkkeGitt for the check to fill.
int set_max_res_ramp(MagasinLeser& c, std::string_view value) {
  MagasinRampingPost* e = c.ramping_post();
  ListReader reader(lines_of(value));
  reader.begin();
  std::int32_t week = 0;
  reader.item(week);
  // Without a readable week there is no row to apply limits to, so this is an error even though
  // missing limits further on are accepted.
  if (reader.status() != 0) {
    (void)reader.finish();
    return reader.status();
  }
  // A null week leaves week at 0, which fails this test and is handled like any other week outside
  // the table.
  const bool in_table = e != nullptr && e->MaxResRamp.has_storage() && week >= 1 && week <= e->MaxResRamp.upper(1);
  float up = in_table ? e->MaxResRamp(week, 1) : 0.0F;
  float down = in_table ? e->MaxResRamp(week, 2) : 0.0F;
  reader.item(up);
  reader.item(down);
  int st = reader.finish();
  if (st == kIoEnd) st = 0;  // fewer values: the week's present ones stay
  if (st != 0) return st;
  if (in_table) {
    e->MaxResRamp(week, 1) = up;
    e->MaxResRamp(week, 2) = down;
  } else if (e != nullptr && c.master) {
    const std::int32_t last = e->MaxResRamp.has_storage() ? e->MaxResRamp.upper(1) : 0;
    say(list_line("Warning: MaxResRamp week", week, "of module", e->ModulNr, "lies outside weeks 1 to", last,
                  "and is ignored"));
  }
  return 0;
}

constexpr VariableSetter<MagasinLeser> kMinVariabler[] = {
    {"StartRes_Min", &set_start_res_min},
};

constexpr VariableSetter<MagasinLeser> kRampingVariabler[] = {
    {"UnitResRamp", &set_unit},
    {"PiecewiseLinear", &set_logical<&MagasinRampingPost::PiecewiseLinear>},
    {"OnlyRestEnd", &set_logical<&MagasinRampingPost::OnlyRestEnd>},
    {"MaxResRamp", &set_max_res_ramp},
};

// --------------------------------------------------------------- units

enum class Enhet { mm3_h, m_h, cm_h, mm3_week, m_week, cm_week, ukjent };

// Surrounding blanks are ignored but case is not: " m/week " gives m_week, while "M/week" gives
// ukjent.
Enhet unit_of(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, Enhet>, 6> kUnits{{{"Mm3/h", Enhet::mm3_h},
                                                                              {"m/h", Enhet::m_h},
                                                                              {"cm/h", Enhet::cm_h},
                                                                              {"Mm3/week", Enhet::mm3_week},
                                                                              {"m/week", Enhet::m_week},
                                                                              {"cm/week", Enhet::cm_week}}};
  const std::string_view t = trimmed(text);
  for (const auto& [name, unit] : kUnits)
    if (t == name) return unit;
  return Enhet::ukjent;
}

bool per_hour(Enhet u) { return u == Enhet::mm3_h || u == Enhet::m_h || u == Enhet::cm_h; }

// ------------------------------------------------------- the checks' rules

struct MinRegler {
  MagasinRestriksjonsdata& data;
  std::int32_t NMOD;
  std::span<const std::int32_t> Modulnummer;
  std::span<const std::int32_t> Modulposisjon;
  bool master;

  MatchVerdict before(MagasinMinPost&) { return MatchVerdict::keep; }
  std::int32_t find(const MagasinMinPost& e) const { return first_module_index(Modulnummer, NMOD, e.ModulNr); }
  PArray<std::int32_t, 1>& table(const MagasinMinPost&) { return data.MagasinMinIndeks; }
  MatchVerdict found(MagasinMinPost& e, std::int32_t index, std::int32_t) {
    e.Modulindeks = index;
    // Indexed by the module index itself, with no shift by one; a list too short for the index
    // gives position 0.
    e.ModulPosisjon = index < static_cast<std::int32_t>(Modulposisjon.size())
                          ? Modulposisjon[static_cast<std::size_t>(index)]
                          : 0;
    return MatchVerdict::keep;
  }
  MatchVerdict missing(MagasinMinPost& e) {
    // Index 0 is what HentMagasinMinType tests to skip the entry. AntMagasinMin still counts it,
    // and the control copy still writes it.
    e.Modulindeks = 0;
    if (master) say(list_line(e.ModulNr, "do not exists in dataset"));
    return MatchVerdict::keep;  // stays in the table, passed over by its users
  }
  void dropped(MagasinMinPost&) {}
};

// Uses -1 (side free) and not kRampingIkkeGitt, since no week may hold that marker after the
// check.
void clear_sides(MagasinRampingPost& e) {
  for (float& v : e.MaxResRamp) v = -1.0F;
}

struct RampingRegler {
  MagasinRestriksjonsdata& data;
  std::int32_t NMOD;
  std::int32_t siste_uke;
  std::span<const std::int32_t> Modulnummer;
  std::span<const std::int32_t> Modulposisjon;
  std::span<const float> MaksVolum;
  const Magasinkurvesett& kurver;
  bool sekvensiell;
  bool master;
  // Refers to the caller's variable, so the 1 set in before() is seen outside the check.
  int& status;

  MatchVerdict before(MagasinRampingPost& e) {
    if (unit_of(e.UnitResRamp) != Enhet::ukjent) return MatchVerdict::keep;
    if (master) say(list_line("Error. Unit is not excepted on: ", e.ModulNr));
    status = 1;
    return MatchVerdict::abort;
  }
  std::int32_t find(const MagasinRampingPost& e) const { return first_module_index(Modulnummer, NMOD, e.ModulNr); }
  PArray<std::int32_t, 1>& table(const MagasinRampingPost&) { return data.MagasinRampingIndeks; }
  MatchVerdict found(MagasinRampingPost& e, std::int32_t m, std::int32_t) {
    e.Modulindeks = m;
    e.ModulPosisjon =
        m < static_cast<std::int32_t>(Modulposisjon.size()) ? Modulposisjon[static_cast<std::size_t>(m)] : 0;
    // Here module m sits at m - 1, unlike Modulposisjon above. A module beyond the list gets
    // reserve 0.
    const float reserve =
        m <= static_cast<std::int32_t>(MaksVolum.size()) ? MaksVolum[static_cast<std::size_t>(m - 1)] : 0.0F;
    // Sums the parts whose arrays cover m: an Utlopskote of 400 and a Nominellfallhoyde of 50 give
    // level 450, which later selects the curve segment.
    float niva = 0.0F;
    if (kurver.Utlopskote.has_storage() && m >= kurver.Utlopskote.lower(1) && m <= kurver.Utlopskote.upper(1))
      niva += kurver.Utlopskote(m);
    if (kurver.Nominellfallhoyde.has_storage() && m >= kurver.Nominellfallhoyde.lower(1) &&
        m <= kurver.Nominellfallhoyde.upper(1))
      niva += kurver.Nominellfallhoyde(m);
    // Stands in for modules beyond the curve list, so kurve(m) is not called out of range. It is
    // static because the reference bound to it is used after this line.
    static const Magasinkurve kIngen{};
    const Magasinkurve& kurve = m <= static_cast<std::int32_t>(kurver.Magasinkurver.size()) ? kurver.kurve(m) : kIngen;
    OmregnMagasinRamping(e, siste_uke, sekvensiell, reserve, niva, kurve);
    return MatchVerdict::keep;
  }
  // Unlike a minimum entry, a ramping entry without a module is taken out, so the table's count
  // has to be replaced by the kept count afterwards.
  MatchVerdict missing(MagasinRampingPost& e) {
    clear_sides(e);
    e.Modulindeks = 0;
    e.UnitResRamp.clear();
    e.LPIndeks = 0;
    if (master) say(list_line(e.ModulNr, "do not exists in dataset"));
    return MatchVerdict::remove;
  }
  void dropped(MagasinRampingPost& e) {
    clear_sides(e);
    e.Modulindeks = 0;
    e.LPIndeks = 0;
  }
};

// Step b of the completion for one side: the weeks not given.
void fill_side(PArray<float, 2>& t, std::int32_t side, std::int32_t W, bool piecewise, float reserve) {
  // Going upwards lets a filled week serve as source for the next: 5, unset, unset, 8 becomes 5,
  // 5, 5, 8. Week 1 must already hold something other than the marker, which OmregnMagasinRamping
  // sees to.
  if (!piecewise) {
    for (std::int32_t w = 2; w <= W; ++w)
      if (t(w, side) == kRampingIkkeGitt) t(w, side) = t(w - 1, side);
    return;
  }
  // In this loop m is the first unset week of a gap and e the next given week after it, so week m
  // - 1 always holds a value.
  std::int32_t m = 2;
  while (m <= W) {
    if (t(m, side) != kRampingIkkeGitt) {
      ++m;
      continue;
    }
    std::int32_t e = m + 1;
    while (e <= W && t(e, side) == kRampingIkkeGitt) ++e;
    // No given week follows, so there is nothing to interpolate towards and the last value is held
    // to week W.
    if (e > W) {
      for (std::int32_t w = m; w <= W; ++w) t(w, side) = t(m - 1, side);
      return;
    }
    float a = t(m - 1, side);
    float b = t(e, side);
    // A negative end means free and is no number to interpolate from, so reserve replaces it when
    // the other end is bound. Only the local copies change; the given week itself stays free.
    if (a < 0.0F && b >= 0.0F) a = reserve;
    if (b < 0.0F && a >= 0.0F) b = reserve;
    if (a < 0.0F && b < 0.0F) {
      for (std::int32_t w = m; w < e; ++w) t(w, side) = -1.0F;
    } else {
      // With 10 in week 1, 40 in week 4 and weeks 2 and 3 unset, m is 2, e is 4 and n is 2; the
      // fractions 1/3 and 2/3 give 20 and 30.
      const std::int32_t n = e - m;
      for (std::int32_t i = 1; i <= n; ++i) {
        const float fraction = static_cast<float>(i) / static_cast<float>(n + 1);
        t(m - 1 + i, side) = a + fraction * (b - a);
      }
    }
    // Week e is known to be given, so the search goes on after it.
    m = e + 1;
  }
}

}  // namespace

void AllokerMagasinMin(MagasinRestriksjonsdata& data, bool fil_finnes) {
  // Until the filling pass starts an entry, the setters must find none, so the index is reset even
  // when the table stays off.
  data.GjeldendeMin = 0;
  if (!fil_finnes || data.AntMagasinMin < 1) {
    data.BrukMagasinMin = false;
    data.AntMagasinMin = 0;
    return;
  }
  data.Minimum.assign(static_cast<std::size_t>(data.AntMagasinMin), MagasinMinPost{});
}

void AllokerMagasinRamping(MagasinRestriksjonsdata& data, std::int32_t siste_uke, bool fil_finnes) {
  data.GjeldendeRamping = 0;
  if (!fil_finnes || data.AntMagasinRamping < 1) {
    data.BrukMagasinRamping = false;
    data.AntMagasinRamping = 0;
    return;
  }
  // Clearing first makes resize build each entry anew; resize alone would keep the values of an
  // earlier allocation.
  data.Ramping.clear();
  data.Ramping.resize(static_cast<std::size_t>(data.AntMagasinRamping));
  for (MagasinRampingPost& e : data.Ramping) {
    e.MaxResRamp.allocate_extents({std::max<std::int32_t>(siste_uke, 0), 2});
    // The marker separates a week that was not given from one given as negative, which means free.
    // The filling step relies on that difference.
    for (float& v : e.MaxResRamp) v = kRampingIkkeGitt;
  }
}

void LesMagasinVariabel(MagasinRestriksjonsdata& data, Magasinseksjon seksjon, std::string_view name,
                        std::string_view value, int& status, bool master) {
  if (status != 0) return;
  MagasinLeser c{data, master};
  status = seksjon == Magasinseksjon::minimum ? run_setter(kMinVariabler, c, name, value)
                                              : run_setter(kRampingVariabler, c, name, value);
}

void KontrollerMagasinMin(MagasinRestriksjonsdata& data, std::int32_t NMOD, std::span<const std::int32_t> Modulnummer,
                          std::span<const std::int32_t> Modulposisjon, bool master, int& status) {
  if (!data.BrukMagasinMin || status != 0) {
    data.BrukMagasinMin = false;
    data.AntMagasinMin = 0;
    return;
  }
  // Drops the table of an earlier check; with NMOD 0 the index table is left without storage.
  data.MagasinMinIndeks.release();
  if (NMOD > 0) data.MagasinMinIndeks.allocate_extents({NMOD});
  MinRegler regler{data, NMOD, Modulnummer, Modulposisjon, master};
  (void)match_entries(data.Minimum, data.AntMagasinMin, regler, false);
}

void KontrollerMagasinRamping(MagasinRestriksjonsdata& data, std::int32_t NMOD, std::int32_t siste_uke,
                              std::span<const std::int32_t> Modulnummer, std::span<const std::int32_t> Modulposisjon,
                              std::span<const float> MaksVolum, const Magasinkurvesett& kurver, bool sekvensiell,
                              bool master, int& status) {
  if (!data.BrukMagasinRamping || status != 0) {
    data.BrukMagasinRamping = false;
    data.AntMagasinRamping = 0;
    return;
  }
  data.MagasinRampingIndeks.release();
  if (NMOD > 0) data.MagasinRampingIndeks.allocate_extents({NMOD});
  RampingRegler regler{data,      NMOD,   siste_uke,   Modulnummer, Modulposisjon,
                       MaksVolum, kurver, sekvensiell, master,      status};
  const MatchResult r = match_entries(data.Ramping, data.AntMagasinRamping, regler, true);
  // The switch and the count stay as they were, so callers must go by status; entries ahead of the
  // rejected one have already been converted.
  if (r.aborted) return;
  if (r.kept == 0) {
    data.BrukMagasinRamping = false;
    data.AntMagasinRamping = 0;
  } else {
    // Removal moved the remaining entries up, so only the first r.kept entries are valid.
    data.AntMagasinRamping = r.kept;
  }
}

// With levels 100 and 110, volumes 20 and 50 and niva 105, the slope is 3 Mm3 per m and a limit of
// 0.5 m becomes 1.5 Mm3. A niva exactly on a shared point uses the lower segment.
void HoydeTilVolumRamping(float niva, const Magasinkurve& kurve, float& verdi) {
  if (!(verdi > 0.0F)) return;
  // The smallest of the three sizes keeps i + 1 inside both lists even if nPkt is larger.
  const std::int32_t n = std::min({kurve.nPkt, static_cast<std::int32_t>(kurve.Kote.size()),
                                   static_cast<std::int32_t>(kurve.Vol.size())});
  float slope = 0.0F;
  for (std::int32_t i = 1; i < n; ++i) {
    const float k1 = kurve.Kote(i);
    const float k2 = kurve.Kote(i + 1);
    // The k1 != k2 test prevents a division by zero on two points at the same level.
    if (k1 <= niva && k2 >= niva && k1 != k2) {
      slope = (kurve.Vol(i + 1) - kurve.Vol(i)) / (k2 - k1);
      break;
    }
  }
  if (slope == 0.0F) {
    verdi = -1.0F;
  } else if (slope > 0.0F) {
    verdi *= slope;
  }
}

void OmregnMagasinRamping(MagasinRampingPost& post, std::int32_t siste_uke, bool sekvensiell, float reserve,
                          float niva, const Magasinkurve& kurve) {
  const Enhet unit = unit_of(post.UnitResRamp);
  if (unit == Enhet::ukjent) return;
  // The order of the steps matters. Filling comes first because scaling would change the marker so
  // that it no longer compares equal. The later factors are positive, so a negative, free side
  // stays free.
  PArray<float, 2>& t = post.MaxResRamp;
  const std::int32_t W = t.has_storage() ? std::min(siste_uke, t.upper(1)) : 0;
  if (W >= 1) {
    for (std::int32_t s = 1; s <= 2; ++s) {
      // Week 1 has no earlier week to copy from, so a limit not given there means free.
      if (t(1, s) == kRampingIkkeGitt) t(1, s) = -1.0F;
      fill_side(t, s, W, post.PiecewiseLinear, reserve);
    }
  }
  if (unit == Enhet::cm_h || unit == Enhet::cm_week)
    for (float& v : t) v /= 100.0F;
  if (unit == Enhet::cm_h || unit == Enhet::cm_week || unit == Enhet::m_h || unit == Enhet::m_week)
    for (float& v : t) HoydeTilVolumRamping(niva, kurve, v);
  // Comes after the curve conversion because HoydeTilVolumRamping can itself turn a bound side
  // into -1.
  for (std::int32_t w = 1; w <= W; ++w) {
    float& up = t(w, 1);
    float& down = t(w, 2);
    if (up >= 0.0F && down < 0.0F) down = reserve;
    else if (down >= 0.0F && up < 0.0F) up = reserve;
  }
  // Without sequential load periods the result is weekly: 0.5 Mm3/h becomes 84 Mm3/week. With
  // them, a weekly 168 becomes 1 Mm3/h if OnlyRestEnd is false and stays weekly if it is true.
  bool hourly = per_hour(unit);
  if (!sekvensiell && hourly) {
    hourly = false;
    for (float& v : t) v *= kTimerPerUke;
  }
  // Still hourly here only in sequential runs; an hourly limit applies within the week, so it
  // cannot bind the end reservoir alone.
  if (hourly) post.OnlyRestEnd = false;
  if (sekvensiell && !hourly && !post.OnlyRestEnd) {
    hourly = true;
    for (float& v : t) v /= kTimerPerUke;
  }
  post.UnitResRamp = hourly ? "Mm3/h" : "Mm3/week";
}

void HentMagasinMinType(const MagasinRestriksjonsdata& data, std::span<real4> start_volumes) {
  if (!data.BrukMagasinMin) return;
  const std::int32_t n = std::min<std::int32_t>(data.AntMagasinMin, static_cast<std::int32_t>(data.Minimum.size()));
  // Entries are written in table order, so a later one with the same Modulindeks overwrites an
  // earlier one.
  for (std::int32_t i = 1; i <= n; ++i) {
    const MagasinMinPost& e = data.minimum(i);
    if (e.Modulindeks >= 1 && e.Modulindeks <= static_cast<std::int32_t>(start_volumes.size()))
      start_volumes[static_cast<std::size_t>(e.Modulindeks - 1)] = e.StartRes_Min;
  }
}

void SkrivMagasinMinXml(const MagasinRestriksjonsdata& data, bool eksempel, XML_FILE& xml, int& status) {
  status = 0;
  const std::int32_t n = std::min<std::int32_t>(data.AntMagasinMin, static_cast<std::int32_t>(data.Minimum.size()));
  // With eksempel the section is written even when it has no entries.
  if (!eksempel && !(data.BrukMagasinMin && n > 0)) return;
  KontrollSeksjon w(xml, "ReservoirMin");
  for (std::int32_t i = 1; i <= n; ++i) {
    const MagasinMinPost& e = data.minimum(i);
    w.open_module("ReservoirMin", e.ModulNr, e.ModulName);
    w.real("StartResVal", e.StartRes_Min, "Start reservoir for minimum type 1");
    w.close("ReservoirMin");
  }
  status = w.finish();
}

void SkrivMagasinRampingXml(std::int32_t siste_uke, const MagasinRestriksjonsdata& data, bool eksempel, XML_FILE& xml,
                            int& status) {
  status = 0;
  const std::int32_t n = std::min<std::int32_t>(data.AntMagasinRamping, static_cast<std::int32_t>(data.Ramping.size()));
  if (!eksempel && !(data.BrukMagasinRamping && n > 0)) return;
  KontrollSeksjon w(xml, "ReservoirRamping");
  for (std::int32_t i = 1; i <= n; ++i) {
    const MagasinRampingPost& e = data.ramping(i);
    w.open_module("ReservoirRamping", e.ModulNr, e.ModulName);
    w.text("UnitResRamp", e.UnitResRamp, "Unit Mm3/h (default), Mm3/week, m/h, m/week, cm/h, cm/week");
    w.logical("PiecewiseLinear", e.PiecewiseLinear, "Piecewise linear between read week (T)/constant (F)(default)");
    w.logical("OnlyRestEnd", e.OnlyRestEnd, "T end reservoir is restricted (default), F all load period");
    const PArray<float, 2>& t = e.MaxResRamp;
    const std::int32_t W = t.has_storage() ? std::min(siste_uke, t.upper(1)) : 0;
    for (std::int32_t week = 1; week <= W; ++week) {
      const float up = t(week, 1);
      const float down = t(week, 2);
      if (up == kRampingIkkeGitt && down == kRampingIkkeGitt) continue;
      // Compares with the previous week, not the last one written, which comes to the same since
      // skipped weeks are equal. Limits (5, -1) in weeks 1 to 3 and (8, -1) from week 4 give lines
      // for weeks 1 and 4 only.
      if (week > 1 && up == t(week - 1, 1) && down == t(week - 1, 2)) continue;
      const std::array<float, 3> values{static_cast<float>(week), up, down};
      w.reals("MaxResRamp", values, "First week, up, down. <0 Not use");
    }
    w.close("ReservoirRamping");
  }
  status = w.finish();
}

}  // namespace vardolin
