// Proposal of the price-model control parameters (see model_parameters.hpp).
#include "skarvel/prismod/model_parameters.hpp"

#include "config/message/message.hpp"
#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace vardolin {

namespace {

// Right-aligns in three columns: 7 becomes two blanks and the digit, -12 just fits, and 1000 shows
// as three asterisks.
std::string i3(std::int32_t v) {
  std::string s = std::to_string(v);
  if (s.size() > 3) return "***";
  return std::string(3 - s.size(), ' ') + s;
}

// A notice: two empty lines, each text line after one blank, two empty lines.
void notice(std::initializer_list<std::string> lines) {
  console_write_line("");
  console_write_line("");
  for (const std::string& l : lines) console_write_line(" " + l);
  console_write_line("");
  console_write_line("");
}

// The name is taken by value because it is cut or filled to 20 characters here. The three values
// are the refused number and its lowest and highest allowed value, in that order.
void send_4114(std::string name, std::int32_t value, std::int32_t lo, std::int32_t hi) {
  Meldingspost r;
  r.code = 4114;
  name.resize(20, ' ');
  r.names[0] = name;
  r.values[0] = value;
  r.values[1] = lo;
  r.values[2] = hi;
  SkrivMelding(r);
}

// Reads the two leading integers of the first line, free format (blanks or
// commas between them). False on a missing or unreadable value.
bool read_pair(std::ifstream& in, std::int32_t& p, std::int32_t& g) {
  std::string line;
  if (!std::getline(in, line)) return false;
  // With commas turned into blanks, "7,6" and "7 6" read alike. Whatever follows the second
  // integer on the line is ignored.
  for (char& c : line)
    if (c == ',') c = ' ';
  std::istringstream is(line);
  long long a = 0;
  long long b = 0;
  if (!(is >> a >> b)) return false;
  // Reading into 64-bit integers lets a number too large for 32 bits be refused here instead of
  // being cut. p and g are assigned after both have passed, so a failed read leaves them
  // unchanged.
  if (a < INT32_MIN || a > INT32_MAX || b < INT32_MIN || b > INT32_MAX) return false;
  p = static_cast<std::int32_t>(a);
  g = static_cast<std::int32_t>(b);
  return true;
}

}  // namespace

// MPKT and MGRP are both input and output: they return adjusted to S even when the pair from the
// file is chosen. Each refusal of the file leaves use_file false and falls through to the standard
// values at the end.
void LesPrismodellParametre(std::string_view file_name, std::int32_t& MPKT, std::int32_t& MGRP,
                            std::int32_t lower_limit, std::int32_t S, std::int32_t& largest_mingrp,
                            std::int32_t scenarios, std::int32_t& NPPKT, std::int32_t& MINGRP) {
  const std::int32_t standard_points = MPKT;
  const std::int32_t standard_group = MGRP;
  bool adjusted = false;
  // The point count is limited first, because the group size is derived from it. S = 4 with
  // standards 5 and 6 gives MPKT 4 and then MGRP 4 / 4 = 1; S = 20 keeps MPKT 5 and gives MGRP 20
  // / 5 = 4.
  if (S < MPKT) {
    MPKT = S;
    adjusted = true;
  }
  // The test for MPKT > 0 protects the division. As MPKT is at most S by now, the quotient is at
  // least 1.
  if (MPKT > 0 && S < MGRP * MPKT) {
    MGRP = S / MPKT;
    adjusted = true;
  }
  const std::string name(trimmed(file_name));
  // Built after the adjustment, so the notices show the values that will really be used.
  const std::string closing_points = "Antall grupper settes lik  (NPPKT):           " + i3(MPKT);
  const std::string closing_group = "Minste antall priser i en gruppe settes lik (MINGRP):" + i3(MGRP);

  bool use_file = false;
  std::ifstream in{os_path(name)};
  if (in) {
    std::int32_t p = 0;
    std::int32_t g = 0;
    if (!read_pair(in, p, g)) {
      notice({"Feil ved lesing av styreparameter i resultatfil", name + ", som brukes i programmet Skarvel.",
              "Programmet bruker derfor standardstyreparametere.",
              "Antall grupper settes lik (NPPKT):            " + i3(MPKT), closing_group,
              "Programmet fortsetter etter CR."});
      Meldingspost r;
      r.code = 4011;
      r.texts[0] = ("Resultfile:" + name).substr(0, 40);
      r.long_texts[0] = " Number of Groups, NPPKT: " + std::to_string(MPKT) +
                        "  Min. no. of prices in a group(MINGRP): " + std::to_string(MGRP);
      SkrivMelding(r);
      PAUSE_LINES(1);
    } else {
      // A first number above 1 is taken to include the two extreme slots, so 7 means 5 points; 1
      // or less is taken as it stands.
      const std::int32_t points = p > 1 ? p - 2 : p;
      // A lower_limit of at least 1 is needed, as it keeps points from being zero in the division
      // below.
      if (points > scenarios || points < lower_limit) {
        notice({"Feil st|rrelse p} f|rste styreparameter i resultatfil", name + ", som brukes i programmet Skarvel.",
                "Gitt verdi for antall grupper (NPPKT):" + i3(points), "Minste lovlige verdi er:              " + i3(1),
                "St|rste lovlige verdi er:             " + i3(S), "Programmet bruker derfor standardstyreparametere.",
                closing_points, closing_group, "Programmet fortsetter etter CR."});
        send_4114("num. of groups,NPPKT", points, 1, S);
        PAUSE_LINES(1);
      } else {
        // Set as soon as the point count is accepted, even if the group size is then refused; on
        // the other paths the caller's value stays. For S = 30 and 5 points it is 6, so a group
        // size of 6 passes and 7 does not.
        largest_mingrp = S / points;
        if (g > largest_mingrp || g <= 0) {
          notice({"Feil st|rrelse p} andre styreparameter i resultatfil",
                  name + ", som brukes i programmet Skarvel.",
                  "Gitt verdi for minste antall priser i en gruppe (MINGRP):" + i3(g),
                  "Minste lovlige verdi er:                          " + i3(1),
                  "St|rste lovlige verdi er:                         " + i3(largest_mingrp),
                  "Programmet bruker derfor standardstyreparametere.", closing_points, closing_group,
                  "Programmet fortsetter etter CR."});
          send_4114("Min. prices/group   ", g, 1, largest_mingrp);
          PAUSE_LINES(1);
        } else {
          NPPKT = points;
          MINGRP = g;
          use_file = true;
        }
      }
    }
  }
  if (!use_file) {
    // The adjustment is announced just when the standard values are used. After a refused file
    // this gives a second notice and a second pause.
    if (adjusted) {
      notice({"JUSTERING AV STANDARDVERDIER: ", "Standardverdier for for generering av prismodell knyttet til",
              "SDDP er justert for } samsvare med antall tilgjengelige prisscenarier.",
              "Antall prisscenarier:                                    " + i3(S),
              "Standardverdi for antall grupper (MPKT):                 " + i3(standard_points),
              "Justert standardverdi for MPKT:                          " + i3(MPKT),
              "Standardverdi for minste antall prisscenarier (MGRP):    " + i3(standard_group),
              "Justert standardverdi for MGRP:                          " + i3(MGRP)});
      PAUSE_LINES(1);
    }
    NPPKT = MPKT;
    MINGRP = MGRP;
  }
}

}  // namespace vardolin
