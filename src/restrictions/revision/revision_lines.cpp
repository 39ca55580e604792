// Line source, head line and unit line of the revision files.
#include "restrictions/revision/revision_lines.hpp"

#include <string_view>

namespace vardolin {

// The reader's callback captures this object, so list reads and whole-line reads advance through
// the same stream and the same pending rest.
RevisjonsLinjer::RevisjonsLinjer(const std::string& path)
    : in_(path, std::ios::in | std::ios::binary),
      reader_([this](std::string& line) { return next(line); }, path) {}

int RevisjonsLinjer::next(std::string& line) {
  // A rest left by unit_line is served as a line of its own before the file is read further.
  if (pending_) {
    line = std::move(*pending_);
    pending_.reset();
    return kIoOk;
  }
  // A file that could not be opened therefore reads like an empty one, with kIoEnd at once.
  if (!in_.is_open()) return kIoEnd;
  if (!std::getline(in_, line)) return in_.eof() ? kIoEnd : kIoErrRead;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return kIoOk;
}

int RevisjonsLinjer::head_line(std::string& text) {
  const int st = next(text);
  if (st != kIoOk) return st;
  if (text.size() > 60) text.resize(60);
  return kIoOk;
}

// The number sits in the first 12 characters, or before a comma within them; whatever follows
// column 12 becomes the next line. A 7 in column 12 followed by " 1 52 3.5" gives unit 7 and
// leaves " 1 52 3.5" pending. On failure `unit` keeps its value.
int RevisjonsLinjer::unit_line(std::int32_t& unit) {
  std::string line;
  const int st = next(line);
  if (st != kIoOk) return st;
  std::string_view field(line);
  if (field.size() > 12) field = field.substr(0, 12);
  const auto comma = field.find(',');
  if (comma != std::string_view::npos) field = field.substr(0, comma);
  std::int32_t value = 0;
  if (read_int_field(field, value) != 0) return kIoErrRead;
  unit = value;
  if (line.size() > 12) pending_ = line.substr(12);
  return kIoOk;
}

int head_number(const std::string& text, std::int32_t& value) {
  ListReader r(lines_of(text));
  return r.read(value);
}

}  // namespace vardolin

#include <algorithm>

#include "config/message/message.hpp"
#include "util/screen/console_sink.hpp"

namespace vardolin {

// A negative third value announces a fourth: "10 20 15" gives 15 for both results, while "10 20 -5
// 30" gives mw_ute 30 and verdi2 5. The outputs are set only after a successful read.
int parse_entry(const std::string& text, std::int32_t& first, std::int32_t& last, float& mw_ute,
                float& verdi2) {
  std::int32_t a = 0, b = 0;
  float x = 0.0f;
  {
    ListReader r(lines_of(text));
    const int st = r.read(a, b, x);
    if (st != kIoOk) return st;
  }
  if (x >= 0.0f) {
    first = a;
    last = b;
    mw_ute = x;
    verdi2 = x;
    return kIoOk;
  }
  float mw = 0.0f;
  // A fresh reader starts again at the first value, now asking for four.
  ListReader r(lines_of(text));
  const int st = r.read(a, b, x, mw);
  if (st != kIoOk) return st;
  first = a;
  last = b;
  mw_ute = mw;
  verdi2 = -x;
  return kIoOk;
}

void make_entry_room(Revisjonsdata& data, std::int32_t kept, std::int32_t m, std::int32_t increment) {
  const std::int32_t cap = data.post_kapasitet();
  if (kept + m <= cap) return;
  const std::int32_t step = std::max(increment, 1);
  // Rounds the shortage up to whole steps: capacity 100, kept 98, m 15 and increment 10 lack 13
  // places, so two steps give 120.
  const std::int32_t steps = (kept + m - cap + step - 1) / step;
  const std::size_t n = static_cast<std::size_t>(cap + step * steps);
  data.StartUke.resize(n);
  data.SluttUke.resize(n);
  data.Modulindeks.resize(n);
  data.Enhetsnr.resize(n);
  data.MWUte.resize(n);
  data.Verdi2.resize(n);
}

void make_curve_room(Revisjonsdata& data, std::int32_t block, std::int32_t increment) {
  std::int32_t cap = data.kurve_kapasitet();
  if (block <= cap) return;
  const std::int32_t step = std::max(increment, 1);
  while (cap < block) cap += step;
  data.KurveEier.resize(static_cast<std::size_t>(cap));
  // The curve number is the slowest index, so growing at the end leaves stored curves in place;
  // each takes 18 floats.
  data.Virkningsgradskurve.resize(static_cast<std::size_t>(cap) * 2 * kRevisjonKnekkpunkter, 0.0f);
}

// Fills curve slot `block`, which must already have room (make_curve_room). If a read fails, the
// points stored so far remain in the slot.
int read_curve_points(RevisjonsLinjer& lines, Revisjonsdata& data, std::int32_t block,
                      std::int32_t n, std::int32_t unit, const std::string& file_name) {
  std::int32_t extra = 0;
  if (n > kRevisjonKnekkpunkter) {
    console_write_line("");
    console_write_line("");
    console_write_line(" Advarsel :");
    console_write_line("");
    console_write_line("For mange knekkpunkt p} virkninggradskurven");
    console_write_line("for enhet: " + format_i(unit, 12));
    console_write_line("p} filen: " + file_name);
    console_write_line("Maks. antall punkter er 9.");
    console_write_line("Kun de 9 f|rste punktene vil bli brukt");
    console_write_line("");
    console_write_line("");
    Meldingspost record;
    record.code = 3000;
    record.long_texts[0] = "Too many breakpoints on the efficiency curves are given, unit:" + format_i(unit, 12);
    record.long_texts[1] = "File:" + file_name + " Max # of points is 9, only the 9 first will be used";
    SkrivMelding(record);
    extra = n - kRevisjonKnekkpunkter;
    n = kRevisjonKnekkpunkter;
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    float p = 0.0f, q = 0.0f;
    const int st = lines.fri().read(p, q);
    if (st != kIoOk) return st;
    data.kurve(i, 1, block) = p;
    data.kurve(i, 2, block) = q;
  }
  // Surplus points are read past without being stored: n = 12 keeps 9 and skips 3.
  for (std::int32_t i = 0; i < extra; ++i) {
    const int st = lines.fri().read();
    if (st != kIoOk) return st;
  }
  // Repeats the last point through the unused places; with n = 4, points 5 to 9 equal point 4.
  for (std::int32_t i = n + 1; i <= kRevisjonKnekkpunkter; ++i) {
    data.kurve(i, 1, block) = data.kurve(n, 1, block);
    data.kurve(i, 2, block) = data.kurve(n, 2, block);
  }
  return kIoOk;
}

}  // namespace vardolin

namespace vardolin {

// One capacity serves entries, curves and week offsets alike. assign clears old contents as well,
// while the maximum-reservoir lists are left untouched.
void allocate_revision_lists(Revisjonsdata& data, std::int32_t cap) {
  const std::size_t n = static_cast<std::size_t>(std::max(cap, 0));
  data.StartUke.assign(n, 0);
  data.SluttUke.assign(n, 0);
  data.Modulindeks.assign(n, 0);
  data.Enhetsnr.assign(n, 0);
  data.MWUte.assign(n, 0.0f);
  data.Verdi2.assign(n, 0.0f);
  data.KurveEier.assign(n, 0);
  data.Ukeforskyvning.assign(n, 0);
  data.Virkningsgradskurve.assign(n * 2 * kRevisjonKnekkpunkter, 0.0f);
  data.nRev = 0;
  data.nKurver = 0;
  data.nForskyvninger = 0;
}

// Returns the 1-based position of the first match, or 0 when `r` is absent; the search stops at
// the shorter of `antall` and the list.
std::int32_t module_position(std::int32_t antall, std::span<const std::int32_t> nummer, std::int32_t r) {
  const std::int32_t n = std::min<std::int32_t>(antall, static_cast<std::int32_t>(nummer.size()));
  for (std::int32_t i = 1; i <= n; ++i)
    if (nummer[static_cast<std::size_t>(i - 1)] == r) return i;
  return 0;
}

}  // namespace vardolin
