// The line kinds and restriction types of the watercourse description file
// (DETD), each with what the reader says when the line cannot be read, what
// the writer says when it cannot be written, and the comment the writer puts
// at the end of the line. The reader and the writer both take their texts
// from these tables, so a line's description lives in one place.
//
// Texts hold the Norwegian letters in code page 865 (the console's form),
// as the messages and the restriction keywords carry them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vardolin {

// The kinds of line of a watercourse description file.
enum class DetdLinje {
  Hode,            // head line
  Antall,          // count line
  Modul,           // module line
  Volum,           // volume line
  Vannforing,      // discharge line
  RefHode,         // reference-curve head
  RefPunkter,      // reference-curve points
  Uregulert,       // unregulated-inflow line
  PQHode,          // PQ curve head
  PQPunkter,       // PQ points line
  PQSlutt,         // PQ end code
  Topologi,        // topology line
  Kobling,         // coupling line
  RestrHode,       // restriction head
  SluttHode,       // end head of the restriction list
  Pumpe,           // pump line
  Tilkobling,      // connection line of a pump
  TilHode,         // pumped-to head
  TilPunkter,      // pumped-to points
  FraHode,         // pumped-from head
  FraPunkter,      // pumped-from points
  Antall_          // number of kinds (not a line)
};

struct DetdLinjeTekst {
  DetdLinje linje;
  std::vector<std::string_view> lesefeil;    // reader's lines after its first line
  std::vector<std::string_view> skrivefeil;  // writer's item lines
  std::string_view kommentar;                // writer's comment (after " * ")
};

// The entry of a line kind.
const DetdLinjeTekst& detd_linje(DetdLinje linje);

// One restriction type of the file (1 to 10).
struct DetdRestriksjonstype {
  std::int32_t type;
  std::string_view nokkelord;               // keyword, code page 865
  std::vector<std::string_view> lesefeil;   // reader's lines after its first line
  std::string_view skrivefeil_hode;         // writer's item line: head
  std::string_view skrivefeil_punkter;      // writer's item line: points / values / line
  std::string_view skrivefeil_vannmerke;    // writer's item line: gauge line (flag 2)
  std::string_view punktkommentar;          // writer's comment of the points line
};

// The entry of restriction type 1..10; nullptr for any other type.
const DetdRestriksjonstype* detd_restriksjon(std::int32_t type);

// The order in which the writer writes the restriction blocks of a module.
inline constexpr std::int32_t kDetdSkriveorden[10] = {1, 2, 3, 4, 5, 10, 6, 7, 8, 9};

// The writer's comment of a coupling code; empty for a code without one.
std::string_view detd_koblingskommentar(std::int32_t kode);

// Messages shared by the reader and the writer.
inline constexpr std::string_view kDetdLesefeil = "Feil ved lesing/tolking av fil med detaljert vannk. beskr.";
inline constexpr std::string_view kDetdSkrivefeil = "Feil ved skriving til fil med detaljert vannk. beskr.";

}  // namespace vardolin
