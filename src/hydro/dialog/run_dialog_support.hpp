// Readers the run dialog uses while it sets up a run: the contract table
// (contracts with their periods, two records of a direct-access file) that
// the contract check of the model assembly consumes, and the look-up of one
// key in a small text file of key and value pairs (e.g. the start-week bound
// "JSTART" of "TFINVERS.DATA").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Contracts with their periods. Each period column holds W entries per
// contract, contract after contract: entry (p, i), p = 1..AntPerioder(i),
// i = 1..AntAvtaler, is at index (i-1)*W + (p-1). The meaning of the four
// columns belongs to the contract check that consumes the table.
struct Avtaletabell {
  std::int32_t AntAvtaler = 0;             // number of contracts N (0: no table read)
  std::int32_t Periodekapasitet = 0;       // W, periods per contract the columns hold
  std::vector<std::int32_t> AntPerioder;   // periods of each contract, 1..W
  std::vector<std::int32_t> Avtalenummer;  // contract number of each contract
  std::vector<std::int32_t> Kolonne1;      // first period column, W x N
  std::vector<std::int32_t> Kolonne2;      // second period column, W x N
  std::vector<std::int32_t> Kolonne3;      // third period column, W x N
  std::vector<float> Kolonne4;             // fourth period column, W x N

  // Entry of period p (1-based) of contract i (1-based) in a column.
  template <class T>
  static T& ved(std::vector<T>& kolonne, std::int32_t W, std::int32_t p, std::int32_t i) {
    return kolonne[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(W) + static_cast<std::size_t>(p - 1)];
  }
};

// Fills `tabell` from records base + 12 and base + 13 of the direct-access
// file open on `unit` (32-bit little-endian values):
//   base + 12: N, AntPerioder(1..N), Avtalenummer(1..N), then per contract
//              the first column's values of its periods;
//   base + 13: per contract the second column's values, then likewise the
//              third column's, then the fourth column's (reals).
// The table's previous content is released first. It stays empty
// (AntAvtaler 0) when N is 0 or less, when a period count lies outside 1..W,
// when the records cannot hold what they must, or after any failed read; no
// message is written. The unit is neither opened nor closed here.
void LesAvtaletabell(int unit, std::int32_t W, std::int32_t base, Avtaletabell& tabell);

// Looks up `key` in the key file `file_name`: a text of entries, each a key
// and a text in free form (blanks or commas between; a value with blanks in
// apostrophes; an entry may continue on the next line), both cut to 20
// characters. Keys are compared in upper case (Norwegian letters included),
// trailing blanks not counting. On a match `value` is the first word of the
// entry's text (up to a blank, comma or slash). Status 0 when the file was
// read to the key or to its end (a key not in the file leaves `value`
// empty); 1 when the file cannot be opened or read, when the matching text
// cannot be read, or when 10000 entries were read without a match. The file
// is closed in every case.
void LesNokkelverdi(std::string_view file_name, std::string_view key, std::string& value, int& status);

}  // namespace vardolin
