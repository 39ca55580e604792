// Parser and consistency checks of the demo data-set description.
#include "spec.hpp"

#include "config/options/option_package.hpp"
#include "config/parameters/sddp_parameters.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace vardolin::mkdata {

// Turns the text of a data-set description into a Spec and then tests whether its entries agree
// with one another. parse_spec walks the text line by line; a section header picks the setter that
// receives the key=value items after it, and the setter fills the Spec through the small value
// readers. check_spec works on a filled Spec and applies numbered rules, because names that refer
// to other sections can only be resolved once the whole text is read. Helpers report trouble by
// throwing Failure, which both functions turn into a return value of 1 and a message in error.
std::int32_t PeriodSpec::count() const {
  std::int32_t n = 0;
  for (bool h : hours) n += h ? 1 : 0;
  return n;
}

namespace {

// Carries the message without its place in the text: parse_spec puts the line number in front,
// check_spec passes it on as it is. Both catch this type alone, so any other exception raised in a
// helper reaches their caller.
struct Failure {
  std::string what;
};

// Succeeds only if the number takes up the whole string, so "12x" and the empty string are
// refused. The caller should use v only when the result is true.
bool to_double(const std::string& s, double& v) {
  const char* b = s.data();
  const char* e = b + s.size();
  // std::from_chars accepts a leading minus but no leading plus, so "+3.5" would fail without this
  // step.
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v);
  return ec == std::errc() && p == e;
}

// Tests the form only, not the range: "vmax=-3" is read as -3.0 here and refused later by
// check_spec. The key is passed along just to be named in the message.
double number(const std::string& key, const std::string& s) {
  double v = 0.0;
  if (!to_double(s, v)) throw Failure{"the value of " + key + " is not a number: " + s};
  return v;
}

// Reads into 64 bits first so that a value such as 3000000000 is seen as too large for the 32-bit
// result instead of being cut. Since the whole string must be digits after an optional minus,
// "5.0" and "+5" are refused.
std::int32_t integer(const std::string& key, const std::string& s) {
  std::int64_t v = 0;
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e || v < INT32_MIN || v > INT32_MAX)
    throw Failure{"the value of " + key + " is not an integer: " + s};
  return static_cast<std::int32_t>(v);
}

// Keeps empty parts: n separators give n + 1 parts, and an empty string gives one empty part. The
// callers rely on this to notice mistakes, as in "1,,2" or "1,2,", where the empty part then fails
// to read as a number.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// At least one number comes back or Failure is thrown, since an empty value splits into one empty
// part that number refuses.
std::vector<double> numbers(const std::string& key, const std::string& s) {
  std::vector<double> out;
  for (const std::string& p : split(s, ',')) out.push_back(number(key, p));
  return out;
}

std::vector<std::int32_t> integers(const std::string& key, const std::string& s) {
  std::vector<std::int32_t> out;
  for (const std::string& p : split(s, ',')) out.push_back(integer(key, p));
  return out;
}

// The comparison is exact, so "Yes" or "1" is refused rather than taken as no.
bool yes_no(const std::string& key, const std::string& s) {
  if (s != "yes" && s != "no") throw Failure{key + " is yes or no, not " + s};
  return s == "yes";
}

// "wd:1-6,23-24;we:1-24": the hours of a load period.
void period_hours(const std::string& key, const std::string& s, PeriodSpec& p) {
  // Traced for the example above: wd gives days 1 to 5 with hours 1-6 and 23-24, which is 5 x 8 =
  // 40 slots, and we gives days 6 and 7 with 24 hours each, 48 slots, so count() returns 88.
  for (const std::string& part : split(s, ';')) {
    const std::size_t colon = part.find(':');
    if (colon == std::string::npos) throw Failure{"period " + key + " needs days:hours, not " + part};
    const std::string days = part.substr(0, colon);
    int d0 = 0, d1 = 0;
    if (days == "wd") d0 = 1, d1 = 5;
    else if (days == "we") d0 = 6, d1 = 7;
    else if (days == "all") d0 = 1, d1 = 7;
    else throw Failure{"period " + key + ": days are wd, we or all, not " + days};
    for (const std::string& range : split(part.substr(colon + 1), ',')) {
      // Without a dash find returns npos; substr(0, npos) is then the whole text, and h1 repeats
      // h0, so "7" means 7-7. A leading minus is taken as the dash, which leaves an empty first
      // number that integer refuses.
      const std::size_t dash = range.find('-');
      const std::int32_t h0 = integer(key, range.substr(0, dash));
      const std::int32_t h1 = dash == std::string::npos ? h0 : integer(key, range.substr(dash + 1));
      if (h0 < 1 || h1 > 24 || h0 > h1) throw Failure{"period " + key + ": hours " + range + " are not within 1-24"};
      for (int d = d0; d <= d1; ++d)
        for (int h = h0; h <= h1; ++h) {
          // Days and hours count from 1, slots from 0 in day order: day 1 hour 1 is slot 0, day 6
          // hour 1 is slot 120, and day 7 hour 24 is slot 167.
          bool& slot = p.hours[static_cast<std::size_t>(24 * (d - 1) + h - 1)];
          // Catches an overlap inside one period, such as "wd:1-6,5-8" or "all" followed by "we".
          // An hour shared by two periods is found by rule 6 in check_spec.
          if (slot) throw Failure{"period " + key + " names hour " + std::to_string(h) + " of day " + std::to_string(d) + " twice"};
          slot = true;
        }
    }
  }
}

// "NATT:15-17,24": a load period and the weeks of the year in which its
// price is 0.
void zero_weeks(const std::string& key, const std::string& s, PriceSpec& p) {
  const std::size_t colon = s.find(':');
  // A colon at position 0 means an empty period name, which must not get through: check_spec reads
  // an empty zero_period as no zero weeks at all.
  if (colon == std::string::npos || colon == 0) throw Failure{key + " needs period:weeks, not " + s};
  // The name is not looked up here, because [periods] may come later in the text; rule 6 does
  // that.
  p.zero_period = s.substr(0, colon);
  // A second "zero" key replaces the first one instead of adding its weeks.
  p.zero_weeks.clear();
  for (const std::string& range : split(s.substr(colon + 1), ',')) {
    const std::size_t dash = range.find('-');
    const std::int32_t w0 = integer(key, range.substr(0, dash));
    const std::int32_t w1 = dash == std::string::npos ? w0 : integer(key, range.substr(dash + 1));
    if (w0 < 1 || w1 > 52 || w0 > w1) throw Failure{key + ": weeks " + range + " are not within 1-52"};
    // Ranges are stored week by week: "15-17,24" becomes 15, 16, 17, 24.
    for (std::int32_t w = w0; w <= w1; ++w) p.zero_weeks.push_back(w);
  }
}

using Setter = std::function<void(const std::string&, const std::string&)>;

// The keys of each section, for the nearest one a refused key is offered.
const std::map<std::string, std::vector<std::string>>& section_keys() {
  // This table also decides which section kinds parse_spec accepts, so a new section needs an
  // entry here as well as a branch there. The key lists feed the hints only; whether a key is
  // accepted is up to the section's setter. The lists of periods and penalties are empty because
  // their keys are free names.
  static const std::map<std::string, std::vector<std::string>> keys{
      {"system", {"name", "first_year", "years", "period", "rente", "seed"}},
      {"run", {"start", "end", "fill", "day", "det", "options"}},
      {"periods", {}},
      {"gauge", {"annual", "cv_year", "noise", "peaks", "weekly"}},
      {"module",
       {"nr", "vmax", "qmax", "pmax", "hnom", "to", "reg", "levels", "conv", "coupling", "pq", "vmin", "mincode",
        "inflow"}},
      {"pump", {"station", "to", "from", "cap", "power"}},
      {"contract", {"quantity", "factors", "prices"}},
      {"startcost", {"cost", "qmin", "pmin", "initial", "pump"}},
      {"ramping", {"unit", "onlyend", "piecewise", "limits"}},
      {"minres", {"start"}},
      {"prices", {"base", "season", "dry", "noise", "factors", "nppkt", "weekly", "points", "transitions", "scenarios",
                  "zero"}},
      {"watervalues", {"points", "levels", "shape", "constant"}},
      {"sddp",
       {"STAITER", "MINITER", "STAITER1", "MINITER1", "TOMMAX", "HALDKUT", "JUKE_AGGR_PRAVSN", "JSEKV_STARTUKE",
        "JSEKV_SLUTTUKE", "MAGBAL", "FRAMSOMSLUTTSIM", "PRISSCENSTRATEGI", "NODEPRISPROFIL", "SUPRESS_SEQ_RES",
        "FKONV", "CTANK", "CFLOM_STYR", "CFORB_STYR", "PQVALG"}},
      {"penalties", {}},
      {"inflowmodel", {"nprbruk", "nrstkom"}},
  };
  return keys;
}

// " (did you mean X?)" when one name of `names` lies close to `given` (one
// change in a short name, two in a name of six letters or more) and no other
// as close; else empty.
std::string nearest_of(const std::string& given, const std::vector<std::string>& names, const std::string& before,
                       const std::string& after) {
  // Starts at the largest size_t, so the first name always replaces it, and an empty list leaves
  // it above the limit and yields no hint.
  std::size_t best = std::string::npos;
  std::string found;
  bool tied = false;
  for (const std::string& n : names) {
    const std::size_t d = name_distance(given, n);
    if (d < best) {
      best = d;
      found = n;
      // A closer name makes an earlier tie meaningless, so the mark is taken back.
      tied = false;
    } else if (d == best) {
      tied = true;
    }
  }
  // The limit follows the length of the given name, not of the candidate. With a tie there is no
  // sensible choice: "xmax" is one letter away from vmax, qmax and pmax alike, so no hint is
  // given.
  const std::size_t close = given.size() >= 6 ? 2 : 1;
  if (best > close || tied) return "";
  return " (did you mean " + before + found + after + "?)";
}

// Returns the Failure instead of throwing it, so the callers write the throw themselves. A section
// without a key list gives the message without a hint.
Failure unknown_key(const std::string& key, const std::string& section) {
  const auto it = section_keys().find(section);
  const std::string hint = it == section_keys().end() ? "" : nearest_of(key, it->second, "", "");
  return Failure{"unknown key " + key + " in [" + section + "]" + hint};
}

}  // namespace

// Maps a key to the field of the global parameter records that holds it, so a write through the
// pointer changes the global state. nullptr means the key is not of this kind; parse_spec uses
// that answer just to classify keys and writes nothing. One of the keys lives in
// SDDPTilleggsparametre, not in SDDPParametre.
std::int32_t* sddp_integer(const std::string& key) {
  SDDPParametreRecord& p = SDDPParametre;
  if (key == "STAITER") return &p.STAITER;
  if (key == "MINITER") return &p.MINITER;
  if (key == "STAITER1") return &p.STAITER1;
  if (key == "MINITER1") return &p.MINITER1;
  if (key == "TOMMAX") return &p.TOMMAX;
  if (key == "HALDKUT") return &p.HALDKUT;
  if (key == "JUKE_AGGR_PRAVSN") return &SDDPTilleggsparametre.JUKE_AGGR_PRAVSN;
  return nullptr;
}

// These two keys have no field in the lookups around this function, so they need a test of their
// own; otherwise parse_spec would refuse them as unknown.
bool sddp_window_key(const std::string& key) { return key == "JSEKV_STARTUKE" || key == "JSEKV_SLUTTUKE"; }

// Same contract as sddp_integer, for the switches, which are stored as 32-bit integers too.
// parse_spec demands a whole number for both kinds.
std::int32_t* sddp_logical(const std::string& key) {
  SDDPParametreRecord& p = SDDPParametre;
  if (key == "MAGBAL") return &p.MAGBAL;
  if (key == "FRAMSOMSLUTTSIM") return &p.FRAMSOMSLUTTSIM;
  if (key == "PRISSCENSTRATEGI") return &p.PRISSCENSTRATEGI;
  if (key == "NODEPRISPROFIL") return &p.NODEPRISPROFIL;
  if (key == "SUPRESS_SEQ_RES") return &p.SUPRESS_SEQ_RES;
  return nullptr;
}

// Same contract for the parameters that may have a fraction. parse_spec asks this lookup last, so
// a key that fails here as well is unknown.
float* sddp_real(const std::string& key) {
  SDDPParametreRecord& p = SDDPParametre;
  if (key == "FKONV") return &p.FKONV;
  if (key == "CTANK") return &p.CTANK;
  if (key == "CFLOM_STYR") return &p.CFLOM_STYR;
  if (key == "CFORB_STYR") return &p.CFORB_STYR;
  return nullptr;
}

// Gives the position in file order, or -1 when no module has the name. With equal names the first
// one wins; rule 3 refuses such a Spec. The position matters to rule 2, which compares it with
// that of the sender.
int module_index(const Spec& spec, const std::string& name) {
  for (std::size_t i = 0; i < spec.modules.size(); ++i)
    if (spec.modules[i].name == name) return static_cast<int>(i);
  return -1;
}

// Gives -1 for an unknown name, including the empty name of a module that was given no gauge.
int gauge_index(const Spec& spec, const std::string& name) {
  for (std::size_t i = 0; i < spec.gauges.size(); ++i)
    if (spec.gauges[i].name == name) return static_cast<int>(i);
  return -1;
}

// A reg of 0 or more was chosen in the text and wins; a negative one means it is derived from the
// volume. So vmax 1.5 gives 0 and vmax 2.0 gives 1. The limit must stay equal to the one in rule
// 10, or a derived flag could be refused there.
std::int32_t regulation_flag(const ModuleSpec& m) {
  if (m.reg >= 0) return m.reg;
  return m.vmax >= 2.0 ? 1 : 0;
}

// Returns 0 on success, or 1 with the line number and reason in error. The Spec is reset first, so
// nothing of an earlier call stays; after a failure it holds whatever was read up to the bad item
// and should not be used. Reading stops at the first fault. Only the form of single values is
// tested here, so a Spec that parses may still fail in check_spec.
int parse_spec(const std::string& text, Spec& spec, std::string& error) {
  spec = Spec{};
  spec.text = text;
  // Remember whether the section has been met, so that its first header drops the entries the Spec
  // starts with and a later header of the same kind adds to the list.
  bool saw_sddp = false, saw_penalties = false, saw_periods = false;
  std::string section;
  Setter set;
  int line_no = 0;
  try {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      ++line_no;
      // A comment begins with ';' or '#' at the start of the line or after a
      // blank; within an item ';' is a character of its value (the day
      // groups of a load period).
      for (std::size_t k = 0; k < line.size(); ++k) {
        // So "vmax=5 ;note" loses the note, while "day=wd:1-6;we:1-24" stays whole. The cast to
        // unsigned char is needed because std::isspace is undefined for negative values, which a
        // plain char can have for letters beyond ASCII.
        if ((line[k] == ';' || line[k] == '#') && (k == 0 || std::isspace(static_cast<unsigned char>(line[k - 1])))) {
          line.resize(k);
          break;
        }
      }
      std::size_t i = 0;
      while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
          ++i;
          continue;
        }
        // A bracket counts as a header only where an item could begin; inside an item it is an
        // ordinary character. The header must close on its own line.
        if (line[i] == '[') {
          const std::size_t close = line.find(']', i);
          if (close == std::string::npos) throw Failure{"a section header without ]"};
          std::istringstream head(line.substr(i + 1, close - i - 1));
          std::string kind, name, extra;
          // Reads up to three words; a third one is there only to be refused, as in "[gauge A B]".
          // So names cannot contain blanks.
          head >> kind >> name >> extra;
          // A name the generator does not know is named as such, whether
          // or not the header gives it a name.
          if (section_keys().count(kind) == 0) {
            std::vector<std::string> kinds;
            for (const auto& entry : section_keys()) kinds.push_back(entry.first);
            throw Failure{"unknown section [" + kind + "]" + nearest_of(kind, kinds, "[", "]")};
          }
          if (!extra.empty()) throw Failure{"section [" + kind + "] has more than one name"};
          // These kinds describe one object per header. A new section that takes a name must be
          // added here, or its name is refused as superfluous.
          const bool named = kind == "gauge" || kind == "module" || kind == "pump" || kind == "contract" ||
                             kind == "startcost" || kind == "ramping" || kind == "minres";
          // Fails in both directions: "[gauge]" lacks a name and "[run X]" has one too many.
          if (named != !name.empty()) throw Failure{"section [" + kind + "] " + (named ? "needs" : "takes no") + " name"};
          section = kind;
          if (kind == "system") {
            // The setter outlives this branch and serves the items until the next header, also on
            // later lines. It holds spec by reference, which works because set is local to this
            // function and goes away before the caller's Spec does.
            set = [&spec](const std::string& k, const std::string& v) {
              if (k == "name") spec.name = v;
              else if (k == "first_year") spec.first_year = integer(k, v);
              else if (k == "years") spec.years = integer(k, v);
              else if (k == "period") spec.period = integer(k, v);
              else if (k == "rente") spec.rente = number(k, v);
              else if (k == "seed") {
                // Read apart from integer() because the seed may use all 64 bits. As the type is
                // unsigned, std::from_chars refuses a minus sign.
                std::uint64_t s = 0;
                auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
                if (ec != std::errc() || p != v.data() + v.size()) throw Failure{"the seed is not a whole number: " + v};
                spec.seed = s;
              } else throw unknown_key(k, "system");
            };
          } else if (kind == "periods") {
            // The clearing happens at the header, not at the first key, so an empty [periods]
            // leaves no periods and rule 6 refuses it.
            if (!saw_periods) spec.periods.clear();
            saw_periods = true;
            set = [&spec](const std::string& k, const std::string& v) {
              // Here the key is the period's name, and each item makes a new period. The order of
              // the items is kept, and price factors are matched to it by count.
              PeriodSpec p;
              p.name = k;
              period_hours(k, v, p);
              spec.periods.push_back(p);
            };
          } else if (kind == "gauge") {
            // The entry is made at the header and the setter looks up back() on every call. A
            // reference taken here instead could dangle once a later header makes the vector grow.
            spec.gauges.push_back(GaugeSpec{});
            spec.gauges.back().name = name;
            set = [&spec](const std::string& k, const std::string& v) {
              GaugeSpec& g = spec.gauges.back();
              if (k == "annual") g.annual = number(k, v);
              else if (k == "cv_year") g.cv_year = number(k, v);
              else if (k == "noise") g.noise = number(k, v);
              else if (k == "peaks") {
                // List values are emptied before they are filled, so a repeated key replaces the
                // earlier list. The same holds for the other lists read part by part below.
                g.peaks.clear();
                for (const std::string& p : split(v, ',')) {
                  const std::vector<std::string> f = split(p, ':');
                  if (f.size() != 3) throw Failure{"a peak is week:width:share, not " + p};
                  g.peaks.push_back({number(k, f[0]), number(k, f[1]), number(k, f[2])});
                }
              } else if (k == "weekly") g.weekly = numbers(k, v);
              else throw unknown_key(k, "gauge");
            };
          } else if (kind == "module") {
            spec.modules.push_back(ModuleSpec{});
            spec.modules.back().name = name;
            set = [&spec](const std::string& k, const std::string& v) {
              ModuleSpec& m = spec.modules.back();
              if (k == "nr") m.nr = integer(k, v);
              else if (k == "vmax") m.vmax = number(k, v);
              else if (k == "qmax") m.qmax = number(k, v);
              else if (k == "pmax") m.pmax = number(k, v);
              else if (k == "hnom") m.hnom = number(k, v);
              else if (k == "to") m.to = v;
              else if (k == "reg") m.reg = integer(k, v);
              else if (k == "levels") {
                // The count is tested before the three elements are used; their order is tested by
                // rule 13.
                const std::vector<double> l = numbers(k, v);
                if (l.size() != 3) throw Failure{"levels takes three values: empty, half and full"};
                m.levels = {l[0], l[1], l[2]};
              }
              else if (k == "conv") {
                m.conv.clear();
                for (const std::string& p : split(v, ',')) {
                  // "1:0.9,30:1.1" gives the pairs (1, 0.9) and (30, 1.1). The week must be a
                  // plain integer, the factor may have a fraction.
                  const std::vector<std::string> f = split(p, ':');
                  if (f.size() != 2) throw Failure{"a conversion factor is week:factor, not " + p};
                  m.conv.emplace_back(integer(k, f[0]), number(k, f[1]));
                }
              }
              else if (k == "coupling") {
                const std::vector<double> c = numbers(k, v);
                if (c.size() != 3) throw Failure{"coupling takes three values: code, capacity and key"};
                for (std::size_t j = 0; j < 3; ++j) m.coupling[j] = static_cast<std::int32_t>(c[j]);
              }
              else if (k == "pq") {
                m.pq.clear();
                for (const std::string& p : split(v, ',')) {
                  const std::vector<std::string> f = split(p, ':');
                  if (f.size() != 2) throw Failure{"a station curve point is discharge:power, not " + p};
                  m.pq.emplace_back(number(k, f[0]), number(k, f[1]));
                }
              }
              else if (k == "vmin") {
                m.vmin.clear();
                for (const std::string& p : split(v, ',')) {
                  const std::vector<std::string> f = split(p, ':');
                  if (f.size() != 2) throw Failure{"a reservoir minimum is week:volume, not " + p};
                  m.vmin.emplace_back(integer(k, f[0]), number(k, f[1]));
                }
              }
              else if (k == "mincode") m.mincode = integer(k, v);
              else if (k == "inflow") {
                // Splits at the first colon, so a gauge name with a colon in it cannot be referred
                // to. Whether the gauge exists is left to rule 4, which lets [gauge] sections come
                // after the modules.
                const std::size_t colon = v.find(':');
                if (colon == std::string::npos) throw Failure{"inflow is gauge:volume, not " + v};
                m.gauge = v.substr(0, colon);
                m.inflow = number(k, v.substr(colon + 1));
              } else throw unknown_key(k, "module");
            };
          } else if (kind == "pump") {
            spec.pumps.push_back(PumpSpec{});
            spec.pumps.back().name = name;
            set = [&spec](const std::string& k, const std::string& v) {
              PumpSpec& p = spec.pumps.back();
              if (k == "station") p.station = v;
              else if (k == "to") p.to = v;
              else if (k == "from") p.from = v;
              else if (k == "cap") p.cap = number(k, v);
              else if (k == "power") p.power = number(k, v);
              else throw unknown_key(k, "pump");
            };
          } else if (kind == "contract") {
            spec.contracts.push_back(ContractSpec{});
            spec.contracts.back().name = name;
            set = [&spec](const std::string& k, const std::string& v) {
              ContractSpec& c = spec.contracts.back();
              if (k == "quantity") c.quantity = number(k, v);
              else if (k == "factors") c.factors = numbers(k, v);
              else if (k == "prices") {
                c.prices.clear();
                for (const std::string& p : split(v, ',')) {
                  const std::vector<std::string> f = split(p, ':');
                  if (f.size() != 2) throw Failure{"a contract price is week:price, not " + p};
                  c.prices.emplace_back(integer(k, f[0]), number(k, f[1]));
                }
              } else throw unknown_key(k, "contract");
            };
          } else if (kind == "startcost") {
            spec.startcosts.push_back(StartCostSpec{});
            spec.startcosts.back().module = name;
            set = [&spec](const std::string& k, const std::string& v) {
              StartCostSpec& c = spec.startcosts.back();
              if (k == "cost") c.cost = number(k, v);
              else if (k == "qmin") c.qmin = number(k, v);
              else if (k == "pmin") c.pmin = number(k, v);
              else if (k == "initial") c.initial = number(k, v);
              else if (k == "pump") c.pump = yes_no(k, v);
              else throw unknown_key(k, "startcost");
            };
          } else if (kind == "ramping") {
            spec.ramping.push_back(RampingSpec{});
            spec.ramping.back().module = name;
            set = [&spec](const std::string& k, const std::string& v) {
              RampingSpec& r = spec.ramping.back();
              if (k == "unit") r.unit = v;
              else if (k == "onlyend") r.only_end = yes_no(k, v);
              else if (k == "piecewise") r.piecewise = yes_no(k, v);
              else if (k == "limits") {
                r.limits.clear();
                for (const std::string& p : split(v, ',')) {
                  const std::vector<std::string> f = split(p, ':');
                  if (f.size() != 3) throw Failure{"a ramping limit is week:up:down, not " + p};
                  r.limits.push_back({integer(k, f[0]), number(k, f[1]), number(k, f[2])});
                }
              } else throw unknown_key(k, "ramping");
            };
          } else if (kind == "minres") {
            spec.minimums.push_back(MinimumSpec{});
            spec.minimums.back().module = name;
            set = [&spec](const std::string& k, const std::string& v) {
              if (k == "start") spec.minimums.back().start = number(k, v);
              else throw unknown_key(k, "minres");
            };
          } else if (kind == "prices") {
            set = [&spec](const std::string& k, const std::string& v) {
              PriceSpec& p = spec.prices;
              if (k == "base") p.base = number(k, v);
              else if (k == "season") p.season = number(k, v);
              else if (k == "dry") p.dry = number(k, v);
              else if (k == "noise") p.noise = number(k, v);
              else if (k == "factors") p.factors = numbers(k, v);
              else if (k == "nppkt") p.nppkt = integer(k, v);
              else if (k == "weekly") p.weekly = numbers(k, v);
              else if (k == "points") p.points = numbers(k, v);
              else if (k == "transitions") p.transitions = numbers(k, v);
              else if (k == "scenarios") p.scenarios = integer(k, v);
              else if (k == "zero") zero_weeks(k, v, p);
              else throw unknown_key(k, "prices");
            };
          } else if (kind == "watervalues") {
            set = [&spec](const std::string& k, const std::string& v) {
              WaterValueSpec& w = spec.watervalues;
              if (k == "points") w.points = integer(k, v);
              else if (k == "levels") w.levels = numbers(k, v);
              else if (k == "shape") {
                const std::vector<double> s = numbers(k, v);
                if (s.size() != 2) throw Failure{"shape takes two values a,b"};
                w.shape_a = s[0];
                w.shape_b = s[1];
              } else if (k == "constant") {
                // Giving the key is what turns the constant on, whatever its value, so
                // "constant=0" means a constant of 0. Rule 8 then no longer compares the number of
                // levels with the price model.
                w.constant = true;
                w.value = number(k, v);
              } else throw unknown_key(k, "watervalues");
            };
          } else if (kind == "sddp") {
            // The first [sddp] header removes the starting list, so settings are replaced as a
            // whole, not merged key by key.
            if (!saw_sddp) spec.sddp.clear();
            saw_sddp = true;
            set = [&spec](const std::string& k, const std::string& v) {
              // The value is read before the key is classified, so an unknown key with a bad value
              // is reported for its value first.
              const double value = number(k, v);
              if (k == "PQVALG") {
                if (value < 0.0) throw Failure{"the value of PQVALG is below 0: " + v};
              } else if (sddp_integer(k) != nullptr || sddp_logical(k) != nullptr || sddp_window_key(k)) {
                // The test is on the value, not the spelling: "20" and "20.0" pass, "20.5" does
                // not.
                if (value != std::floor(value)) throw Failure{"the value of " + k + " is not an integer: " + v};
              } else if (sddp_real(k) == nullptr) {
                throw unknown_key(k, "sddp");
              }
              // The text is kept, not the number read for the test. Repeated keys stay as separate
              // entries in the order given.
              spec.sddp.emplace_back(k, v);
            };
          } else if (kind == "penalties") {
            if (!saw_penalties) spec.penalties.clear();
            saw_penalties = true;
            // Any key is accepted; only the value has to be a number, so a misspelt name is not
            // noticed at this point.
            set = [&spec](const std::string& k, const std::string& v) { spec.penalties.emplace_back(k, number(k, v)); };
          } else if (kind == "inflowmodel") {
            set = [&spec](const std::string& k, const std::string& v) {
              if (k == "nprbruk") spec.nprbruk = integer(k, v);
              else if (k == "nrstkom") spec.nrstkom = integers(k, v);
              else throw unknown_key(k, "inflowmodel");
            };
          } else if (kind == "run") {
            set = [&spec](const std::string& k, const std::string& v) {
              RunSpec& r = spec.run;
              if (k == "start") r.start = integer(k, v);
              else if (k == "end") r.end = integer(k, v);
              else if (k == "fill") r.fill = integer(k, v);
              else if (k == "day") r.day = integer(k, v);
              else if (k == "det") {
                if (v != "yes" && v != "no") throw Failure{"det is yes or no, not " + v};
                r.det = v == "yes";
              } else if (k == "options") r.options = v;
              else throw unknown_key(k, "run");
            };
          } else {
            throw Failure{"unknown section [" + kind + "]"};
          }
          // Reading goes on right after the bracket, so items may share the header's line: "[run]
          // start=1 end=52".
          i = close + 1;
          continue;
        }
        std::size_t end = i;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        // An item runs to the next blank, so there can be no blanks around '=' or inside a value;
        // "start = 1" fails at "start".
        const std::string item = line.substr(i, end - i);
        i = end;
        const std::size_t eq = item.find('=');
        // The first '=' divides the item and later ones belong to the value. An empty value is let
        // through: "to=" gives a module without a receiver, while the number readers refuse it.
        if (eq == std::string::npos || eq == 0) throw Failure{"expected key=value, not " + item};
        // set is empty until the first header has been handled, and calling an empty std::function
        // would throw std::bad_function_call, which the handler below does not catch.
        if (!set) throw Failure{"key=value before the first section"};
        set(item.substr(0, eq), item.substr(eq + 1));
      }
    }
  } catch (const Failure& f) {
    // The count goes up as each line is read, so it names the line of the item at fault, counting
    // from 1.
    error = "line " + std::to_string(line_no) + ": " + f.what;
    return 1;
  }
  // A gauge of given weeks without a yearly volume: the sum of its first
  // 52 weeks, so that a module taking that volume gets the weeks as given.
  for (GaugeSpec& g : spec.gauges)
    if (!g.weekly.empty() && g.annual == 0.0)
      for (int w = 0; w < 52; ++w) g.annual += g.weekly[static_cast<std::size_t>(w) % g.weekly.size()];
  // In the yearly sum above, a weekly list shorter than 52 values is repeated and a longer one is
  // cut: a single value of 2.0 gives 104. A yearly volume given in the text is left alone.
  return 0;
}

namespace {

// The attribute tells the compiler that checks may use a value after a failed test has called
// this. A rule number without a title makes titles.at throw std::out_of_range, which check_spec
// does not catch, so a new rule needs its title here first.
[[noreturn]] void broken(int rule, const std::string& fault) {
  static const std::map<int, std::string> titles = {
      {1, "watercourse name"}, {2, "module counts and order"}, {3, "module numbers"}, {4, "series"},
      {5, "years"},            {6, "load periods"},             {7, "price model"},    {8, "water values"},
      {9, "noise"},            {10, "state reservoirs"},        {11, "discharge limit"}, {13, "first PQ point"},
      {14, "stale outputs"},   {15, "constraints"}};
  throw Failure{"rule " + std::to_string(rule) + " (" + titles.at(rule) + "): " + fault};
}

// The empty string fails through the last line, not through the loop. Lower-case letters, blanks
// and hyphens all fail.
bool upper_name(const std::string& s) {
  for (char c : s)
    if (!(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
      return false;
  return !s.empty();
}

}  // namespace

// Returns 0 when all rules hold, or 1 with the first broken rule in error, so one run reports one
// fault. The order of the blocks matters: U from rule 5 bounds weeks in rules 7 and 15, and P from
// rule 7 is compared in rule 8. Spec is read only; out_dir is used by the last check alone.
int check_spec(const Spec& spec, const std::string& out_dir, std::string& error) {
  try {
    // 1. One name for watercourse, area and series stem.
    if (!upper_name(spec.name) || spec.name.size() > 20)
      broken(1, "the name '" + spec.name + "' must be 1-20 upper-case letters, digits or _");

    // 2. Counts, receivers below their senders, pumps between modules.
    const std::size_t n = spec.modules.size();
    if (n == 0 || n > 1500) broken(2, "a watercourse needs 1-1500 modules, not " + std::to_string(n));
    if (spec.pumps.size() > 50) broken(2, "at most 50 pumps");
    for (std::size_t i = 0; i < n; ++i) {
      const ModuleSpec& m = spec.modules[i];
      // An empty receiver is allowed, as for the last module of a watercourse.
      if (m.to.empty()) continue;
      const int r = module_index(spec, m.to);
      if (r < 0) broken(2, "module " + m.name + " discharges to " + m.to + ", which is no module");
      // Equality is refused too, so no module discharges to itself. As each receiver stands later
      // in the list, following receivers can never run in a circle.
      if (static_cast<std::size_t>(r) <= i)
        broken(2, "module " + m.name + " discharges to " + m.to + ", which does not come after it");
    }
    // Station, receiver and source are all required, since an empty name is found in no module.
    for (const PumpSpec& p : spec.pumps)
      for (const std::string* end : {&p.station, &p.to, &p.from})
        if (module_index(spec, *end) < 0) broken(2, "pump " + p.name + " names " + *end + ", which is no module");
    for (const PumpSpec& p : spec.pumps)
      if (p.cap <= 0.0 || p.power <= 0.0) broken(2, "pump " + p.name + " needs a capacity and a power above 0");

    // 3. Module numbers and names.
    std::set<std::int32_t> numbers_seen;
    std::set<std::string> names_seen;
    for (const ModuleSpec& m : spec.modules) {
      if (m.nr <= 0) broken(3, "module " + m.name + " needs a number above 0");
      // insert reports false in second when the value is already in the set, so the test and the
      // recording are one step.
      if (!numbers_seen.insert(m.nr).second) broken(3, "the number " + std::to_string(m.nr) + " is used twice");
      if (!names_seen.insert(m.name).second) broken(3, "the name " + m.name + " is used twice");
      if (m.name.size() > 20) broken(3, "the name " + m.name + " is longer than 20 characters");
      // rfind with position 0 looks only at the start of the name. The single letters make this
      // broad: "Mo" and "Dam" are refused, while "lake" passes because case counts.
      for (const char* key : {"A", "F", "U", "M", "P", "G", "D", "RF", "WF", "SL", "#"})
        if (m.name.rfind(key, 0) == 0)
          broken(3, "the name " + m.name + " begins with the start-reservoir keyword " + key);
    }

    // 4. Every module's inflow series is in the archive.
    for (const GaugeSpec& g : spec.gauges) {
      if (g.name.empty() || g.name.size() > 40) broken(4, "gauge names have 1-40 characters");
      if (g.annual <= 0.0) broken(4, "gauge " + g.name + " needs a yearly volume above 0");
      // The shares are parts of the yearly volume. They may add up to less than 1, as 0.5 and 0.3
      // do, but not to more.
      double share = 0.0;
      for (const Peak& p : g.peaks) {
        if (p.width <= 0.0 || p.share < 0.0) broken(4, "gauge " + g.name + " has a peak without width or share");
        share += p.share;
      }
      if (share > 1.0) broken(4, "the peaks of gauge " + g.name + " hold more than the yearly volume");
      // The negated comparison also refuses a NaN, which std::from_chars reads from "nan" and
      // which v < 0.0 would let through. The same form is used in other checks below.
      for (double v : g.weekly)
        if (!(v >= 0.0)) broken(4, "gauge " + g.name + " has a negative weekly volume");
    }
    for (const ModuleSpec& m : spec.modules) {
      if (gauge_index(spec, m.gauge) < 0)
        broken(4, "the inflow series " + m.gauge + " of module " + m.name + " is missing from the archive");
      if (m.inflow < 0.0) broken(4, "module " + m.name + " has a negative inflow");
    }

    // 5. Years and run weeks.
    if (spec.first_year < 1900 || spec.first_year > 2100) broken(5, "first_year must lie in 1900-2100");
    if (spec.years < 1 || spec.first_year + spec.years - 1 > 2100) broken(5, "years must be at least 1");
    if (spec.period < 1 || spec.period > 20) broken(5, "the data period must be 1-20 years");
    // Computed only after years and period have passed, and used as the last permitted week from
    // here on.
    const std::int32_t U = data_weeks(spec);
    // The three tests together also keep start within U and end at 1 or more.
    if (spec.run.start < 1 || spec.run.end > U || spec.run.start > spec.run.end)
      broken(5, "the run weeks must lie in 1-" + std::to_string(U) + " with start <= end");
    if (spec.run.fill < 0 || spec.run.fill > 100) broken(5, "the start filling is a per cent 0-100");
    if (spec.run.day < 1 || spec.run.day > 7) broken(5, "the start day is a weekday 1-7");

    // 6. Load periods cover the week once.
    if (spec.periods.empty()) broken(6, "no load periods");
    // The total alone proves little, since one hour held twice can hide one that is left out.
    // Together with the test that no hour has two owners, a total of 168 means that each hour
    // belongs to exactly one period.
    std::int32_t hours = 0;
    for (const PeriodSpec& p : spec.periods) {
      if (p.name.size() > 20) broken(6, "the period name " + p.name + " is longer than 20 characters");
      if (p.count() == 0) broken(6, "period " + p.name + " has no hours");
      hours += p.count();
    }
    for (std::size_t h = 0; h < kUkeTimer; ++h) {
      int owners = 0;
      for (const PeriodSpec& p : spec.periods) owners += p.hours[h] ? 1 : 0;
      if (owners > 1) broken(6, "hour " + std::to_string(h + 1) + " of the week lies in two periods");
    }
    if (hours != kUkeTimer) broken(6, "the periods hold " + std::to_string(hours) + " hours, not 168");
    if (spec.prices.factors.size() != spec.periods.size())
      broken(6, "the price factors (" + std::to_string(spec.prices.factors.size()) + ") are not one per load period (" +
                    std::to_string(spec.periods.size()) + ")");
    // An empty name means that no zero weeks were given. Otherwise it must match a period name
    // exactly.
    if (!spec.prices.zero_period.empty() &&
        std::none_of(spec.periods.begin(), spec.periods.end(),
                     [&](const PeriodSpec& p) { return p.name == spec.prices.zero_period; }))
      broken(6, "the prices' zero names no load period: " + spec.prices.zero_period);

    // 7. Price points: P = 1 or NPPKT + 2, each group at least one price
    // series (a scenario of a year); at most 16 scenarios per year.
    const std::int32_t nppkt = spec.prices.nppkt;
    if (nppkt < 1) broken(7, "nppkt must be at least 1");
    // nppkt 1 gives 1 point, 2 gives 4 and 3 gives 5, so P is never 2 or 3. The test above keeps P
    // at 1 or more, which the remainder by P further down needs.
    const std::int32_t P = nppkt == 1 ? 1 : nppkt + 2;
    if (spec.prices.scenarios < 1 || spec.prices.scenarios > 16)
      broken(7, "the price scenarios per year must lie in 1-16, not " + std::to_string(spec.prices.scenarios));
    // For example, nppkt=3 needs 5 series: 5 years with one scenario will do, 2 years with two
    // scenarios give 4 and fail.
    if (P > spec.years * spec.prices.scenarios)
      broken(7, "the " + std::to_string(P) + " price points need at least as many price series (years x scenarios)");
    for (double v : spec.prices.weekly)
      if (!(v >= 0.0)) broken(7, "a given weekly price is negative");
    const std::size_t up = static_cast<std::size_t>(P);
    // The list may be empty or stop early, but only after a full week: with P = 5, ten values are
    // two weeks, and twelve are refused.
    if (spec.prices.points.size() % up != 0 || spec.prices.points.size() > static_cast<std::size_t>(U + 1) * up)
      broken(7, "the given price points are not " + std::to_string(P) + " per week for at most " +
                    std::to_string(U + 1) + " weeks");
    if (!spec.prices.transitions.empty()) {
      if (spec.prices.transitions.size() != up * up)
        broken(7, "the given transitions are not " + std::to_string(P) + " x " + std::to_string(P) + " values");
      for (std::size_t l = 0; l < up; ++l) {
        // The values lie row by row: with P = 5, row 2 takes the elements 5 to 9.
        double row = 0.0;
        for (std::size_t m = 0; m < up; ++m) {
          const double t = spec.prices.transitions[l * up + m];
          if (!(t >= 0.0)) broken(7, "a given transition probability is negative");
          row += t;
        }
        // The tolerance covers rounding, not short decimals: three times 0.333333 is off by 1e-6
        // and fails, three times 0.3333333333 is off by 1e-10 and passes.
        if (std::fabs(row - 1.0) > 1e-9) broken(7, "row " + std::to_string(l + 1) + " of the given transitions does not sum to 1");
      }
    }

    // Contracts: names, rising interval ends that reach the last week.
    for (const ContractSpec& c : spec.contracts) {
      if (c.name.size() > 20 || c.name == "SPOT") broken(7, "the contract name " + c.name + " is taken or too long");
      // Starting from 0 makes the same comparison refuse week 0, a repeated week and a falling
      // one.
      std::int32_t last = 0;
      for (const auto& [week, price] : c.prices) {
        if (week <= last || week > U)
          broken(7, "the price weeks of contract " + c.name + " must rise within 1-" + std::to_string(U));
        if (price < 0.0) broken(7, "contract " + c.name + " has a negative price");
        last = week;
      }
      // An empty price list ends with last at 0 and is refused here as well, so a contract has a
      // price up to the final week.
      if (last != U) broken(7, "the prices of contract " + c.name + " must reach week " + std::to_string(U));
      if (!c.factors.empty() && c.factors.size() != spec.periods.size())
        broken(7, "contract " + c.name + " needs one power factor per load period");
    }

    // 8. Water values.
    const WaterValueSpec& w = spec.watervalues;
    if (w.points < 2 || w.points > 51) broken(8, "points must lie in 2-51");
    // Skipped for a constant water value, which needs no levels per price state.
    if (!w.constant && static_cast<std::int32_t>(w.levels.size()) != P)
      broken(8, "the water values have " + std::to_string(w.levels.size()) + " price states, the price model " +
                    std::to_string(P));

    // 9. Noise alternatives within the historical years.
    if (spec.years < 2) broken(9, "the inflow model needs at least 2 years");
    // A Spec without gauges fails here, as no number from 1 on can be within 0 series.
    if (spec.nprbruk < 1 || static_cast<std::size_t>(spec.nprbruk) > spec.gauges.size())
      broken(9, "nprbruk must lie in 1.." + std::to_string(spec.gauges.size()) + " (the inflow series)");
    if (static_cast<std::int32_t>(spec.nrstkom.size()) != spec.nprbruk) broken(9, "nrstkom needs nprbruk values");
    std::int64_t product = 1;
    for (std::int32_t k : spec.nrstkom) {
      if (k < 2) broken(9, "every nrstkom value is at least 2");
      product *= k;
    }
    // The alternatives multiply across the series: "nrstkom=5,6" makes 30 combinations and so
    // needs at least 30 years.
    if (product > spec.years)
      broken(9, std::to_string(product) + " noise alternatives exceed the " + std::to_string(spec.years) + " years");

    // 10, 11, 13: station and reservoir values.
    for (const ModuleSpec& m : spec.modules) {
      if (m.vmax < 0.0) broken(10, "module " + m.name + " has a negative volume");
      // Only a reg above 0 written in the text can fail here, because a derived flag is 1 only
      // from 2.0 on.
      if (regulation_flag(m) > 0 && m.vmax < 2.0)
        broken(10, "regulated module " + m.name + " needs at least 2.0 Mm3 to be a state reservoir");
      if (m.qmax <= 0.0) broken(11, "module " + m.name + " needs a discharge above 0");
      if (m.pmax <= 0.0) broken(13, "module " + m.name + " needs a power above 0 at its first point");
      if (m.hnom <= 0.0) broken(13, "module " + m.name + " needs a nominal head above 0");
      // Equal levels pass; only a level that drops as the reservoir fills is refused.
      if (!(m.levels[0] > 0.0) || m.levels[1] < m.levels[0] || m.levels[2] < m.levels[1])
        broken(13, "module " + m.name + " needs levels above 0 that do not fall with the filling");
      // Each discharge must exceed the one before it and the first must exceed 0, so a point at
      // zero discharge does not belong in the list. Power may be 0 and is not required to rise.
      for (std::size_t i = 0; i < m.pq.size(); ++i)
        if (!(m.pq[i].first > (i == 0 ? 0.0 : m.pq[i - 1].first)) || m.pq[i].second < 0.0)
          broken(13, "module " + m.name + " needs station curve points of rising discharge and a power of 0 or more");
      // An exact comparison works because both sides are read from text by the same function: the
      // same number written in both places gives the same double. Changing qmax or pmax means
      // changing the last curve point with it.
      if (!m.pq.empty() && (m.pq.back().first != m.qmax || m.pq.back().second != m.pmax))
        broken(13, "module " + m.name + " needs its station curve's last point at its qmax and pmax");
      for (const auto& [week, factor] : m.conv)
        if (week < 1 || !(factor > 0.0))
          broken(13, "module " + m.name + " has a conversion factor of week " + std::to_string(week) +
                         " that is not a week from 1 on with a factor above 0");
    }

    // 15. Start-up costs and ramping limits of existing stations, pumps
    //     and reservoirs, in the units and weeks the constraints file takes.
    for (const StartCostSpec& c : spec.startcosts) {
      if (module_index(spec, c.module) < 0) broken(15, "start-up costs of " + c.module + ", which is no module");
      // A pump belongs to a module through its station, not through the modules it pumps to or
      // from.
      bool has_pump = false;
      for (const PumpSpec& p : spec.pumps) has_pump = has_pump || p.station == c.module;
      if (c.pump && !has_pump) broken(15, "start-up costs of a pump at " + c.module + ", which has no pump");
      if (c.initial != 0.0 && c.initial != 1.0) broken(15, "the initial state of " + c.module + " is 0 or 1");
    }
    for (const MinimumSpec& n : spec.minimums) {
      if (module_index(spec, n.module) < 0) broken(15, "a reservoir-minimum start of " + n.module + ", which is no module");
      if (n.start < 0.0) broken(15, "the reservoir-minimum start of " + n.module + " is below 0");
    }
    for (const ModuleSpec& m : spec.modules) {
      if (m.mincode < 0 || m.mincode > 2) broken(15, "module " + m.name + " has a minimum code other than 0, 1 or 2");
      // The weeks must rise strictly within the year, so a week cannot be listed twice. A module
      // without minimums passes.
      std::int32_t last = 0;
      for (const auto& [week, v] : m.vmin) {
        if (week <= last || week > 52 || v < 0.0 || v > m.vmax)
          broken(15, "module " + m.name + " needs reservoir minimums of rising weeks 1-52 within 0 and vmax");
        last = week;
      }
    }
    for (const RampingSpec& r : spec.ramping) {
      if (module_index(spec, r.module) < 0) broken(15, "ramping limits of " + r.module + ", which is no module");
      // Unit names are compared exactly, upper and lower case included. A section without a unit
      // is accepted only if the Spec's own starting value is one of these.
      static const std::set<std::string> units = {"Mm3/h", "m/h", "cm/h", "Mm3/week", "m/week", "cm/week"};
      if (units.count(r.unit) == 0) broken(15, "the ramping unit " + r.unit + " of " + r.module + " is unknown");
      for (const RampLimit& l : r.limits)
        if (l.week < 1 || l.week > U)
          broken(15, "a ramping limit of " + r.module + " names week " + std::to_string(l.week) +
                         ", outside 1-" + std::to_string(U));
    }

    // 14. No output of an earlier run where the data set goes.
    for (const char* stale : {"MAGVOL.SDDP", "NY_MAGVOL.SDDP", "KUTT.SDDP", "HKORR.SDDP", "NY_HKORR.SDDP",
                              "EFFEKTPROFIL.ARCH", "ENMRES.h5", "PARAMETER.TRAN", "Start-tindrel.TRAN"}) {
      // The error_code overload does not throw when a path cannot be looked up, so a folder that
      // does not exist yet passes.
      std::error_code ec;
      if (std::filesystem::exists(std::filesystem::path(out_dir) / stale, ec))
        broken(14, std::string("the folder holds ") + stale + " of an earlier run; use a fresh folder");
    }
  } catch (const Failure& f) {
    error = f.what;
    return 1;
  }
  return 0;
}

}  // namespace vardolin::mkdata
