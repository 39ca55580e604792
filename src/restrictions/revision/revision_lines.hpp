// Line source of the revision files: the free-form records go through a
// ListReader, and two small readers sit beside it on the same lines: the
// head line (its first 60 characters, first item a whole number) and the
// unit line (the unit number in columns 1 to 12, the rest of the line left
// for the next free-form record).
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <span>
#include <string>

#include "restrictions/revision/revision_data.hpp"
#include "util/format/format.hpp"

namespace vardolin {

class RevisjonsLinjer {
 public:
  // Opens the file for reading; is_open() tells whether that worked.
  explicit RevisjonsLinjer(const std::string& path);
  RevisjonsLinjer(const RevisjonsLinjer&) = delete;
  RevisjonsLinjer& operator=(const RevisjonsLinjer&) = delete;

  bool is_open() const { return in_.is_open(); }
  // The free-form reader over the same lines.
  ListReader& fri() { return reader_; }

  // The next line; 0, kIoEnd at the end of the file, kIoErrRead on a
  // stream failure.
  int next(std::string& line);

  // Reads a head line: `text` gets its first 60 characters. Status of the
  // line read.
  int head_line(std::string& text);

  // Reads a unit line: `unit` from columns 1 to 12 (a comma ends the field,
  // blanks are ignored, an all-blank field is 0); characters from column 13
  // on are left for the next free-form record. Status 0, kIoEnd or
  // kIoErrRead (the field is not a whole number).
  int unit_line(std::int32_t& unit);

 private:
  std::ifstream in_;
  std::optional<std::string> pending_;
  ListReader reader_;
};

// Parses the leading whole number of a head line. Status of the parse.
int head_number(const std::string& text, std::int32_t& value);

// Allocates every entry list, KurveEier and Ukeforskyvning with `cap`
// elements (0 when negative) and the efficiency curves for `cap` curves, all
// zero; the counts nRev, nKurver and nForskyvninger become 0.
void allocate_revision_lists(Revisjonsdata& data, std::int32_t cap);

// Position 1..n of r among the first `antall` module numbers, 0 when absent.
std::int32_t module_position(std::int32_t antall, std::span<const std::int32_t> nummer, std::int32_t r);

// Parses an entry line: three numbers (first week, last week, MW; MWUte =
// Verdi2 = MW) or, when the third is negative, four (first week, last week,
// minus Verdi2, MWUte). Status of the parse (non-zero: a read failure).
int parse_entry(const std::string& text, std::int32_t& first, std::int32_t& last, float& mw_ute,
                float& verdi2);

// Makes room for m entries after the `kept` ones: the entry capacity grows
// by the smallest whole multiple of the increment that makes room.
void make_entry_room(Revisjonsdata& data, std::int32_t kept, std::int32_t m, std::int32_t increment);

// Makes room for curve number `block`: the curve lists grow by the increment
// (more when needed), keeping their contents; new curve values are 0.
void make_curve_room(Revisjonsdata& data, std::int32_t block, std::int32_t increment);

// Validates the m entries read after the kept ones (see the reader): drops
// entries of no MW, outside the period or reversed, clamps the others to the
// period and stores them from position nRev + 1 on. `modul` is the module
// position (0 in unit mode, where Enhetsnr = unit and Modulindeks = own
// position). `line` (may be empty) is called with each kept entry's position.
template <class Line>
void validate_entries(Revisjonsdata& data, std::int32_t m, std::int32_t first_week,
                      std::int32_t last_week, bool unit_mode, std::int32_t unit, std::int32_t modul,
                      Line&& line);

// Reads the n breakpoints of curve `block` (n >= 1): more than 9 give the
// warning naming the unit and the file, the first 9 are stored and one
// record is skipped per further breakpoint; breakpoints n + 1 to 9 copy
// breakpoint n. Status of the reads (non-zero: a read failure).
int read_curve_points(RevisjonsLinjer& lines, Revisjonsdata& data, std::int32_t block,
                      std::int32_t n, std::int32_t unit, const std::string& file_name);

template <class Line>
void validate_entries(Revisjonsdata& data, std::int32_t m, std::int32_t first_week,
                      std::int32_t last_week, bool unit_mode, std::int32_t unit, std::int32_t modul,
                      Line&& line) {
  const std::int32_t base = data.nRev;
  for (std::int32_t j = 1; j <= m; ++j) {
    const std::size_t src = static_cast<std::size_t>(base + j - 1);
    const std::int32_t a = data.StartUke[src];
    const std::int32_t b = data.SluttUke[src];
    const float mw = data.MWUte[src];
    const float v2 = data.Verdi2[src];
    if (mw + v2 <= 0.0f || b < first_week || a > last_week || b < a) continue;
    const std::size_t dst = static_cast<std::size_t>(data.nRev);
    ++data.nRev;
    data.StartUke[dst] = a > first_week ? a : first_week;
    data.SluttUke[dst] = b < last_week ? b : last_week;
    data.MWUte[dst] = mw;
    data.Verdi2[dst] = v2;
    if (unit_mode) {
      data.Enhetsnr[dst] = unit;
      data.Modulindeks[dst] = data.nRev;
    } else {
      data.Modulindeks[dst] = modul;
    }
    line(data.nRev);
  }
}

}  // namespace vardolin
