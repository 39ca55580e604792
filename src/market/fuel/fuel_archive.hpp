// The fuel archive BRENSEL.ARCH: fuel types with their CO2-equivalent
// emission and energy coefficient, each with a table of periods (end week,
// fuel price, fuel tax, CO2 tax). The data set holds the archive in memory
// (Brenselarkiv); thermal market objects take their prices from it.
//
// File layout (ASCII, comma-separated, "." as decimal sign; every line may
// end with a comment that is not read):
//   head line    version, number of fuels n, end week E (I4 each + ",")
//   fuel line    'name in 40', emission F15.4, coefficient F15.4
//   period line  end week I4, fuel price, fuel tax, CO2 tax (F15.4 each)
// A fuel's period lines end with the first whose end week is E (at most E
// lines). The fuel list keeps a visible capacity beside its vector and grows
// by 50 places.
//
// Messages go to standard output as blocks (an empty line, the lines each
// after one blank, an empty line); a failing routine returns status 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Places added to the fuel list each time it grows; places of a list made
// for a missing file.
inline constexpr std::int32_t kBrenselVekst = 50;
inline constexpr std::int32_t kBrenselTomListe = 2;
// Width of a fuel name.
inline constexpr std::size_t kBrenselnavnLengde = 40;

// One period of a fuel: up to and including Sluttuke.
struct BrenselPeriode {
  std::int32_t Sluttuke = 0;
  float Pris = 0.0F;       // fuel price
  float Avgift = 0.0F;     // fuel tax
  float CO2avgift = 0.0F;  // tax per CO2 equivalent
};

// BrenselPost: one fuel type. The name is held without trailing blanks,
// at most 40 characters.
struct BrenselPost {
  std::string Navn;
  float Utslipp = 0.0F;            // CO2 equivalents per unit of fuel
  float Energikoeffisient = 0.0F;  // MWh per unit of fuel
  std::int32_t AntallPerioder = 0;
  std::vector<BrenselPeriode> Perioder;  // AntallPerioder periods in file order
};

// Brenselarkiv: the fuel archive. Brensel.size() == Kapasitet; fuels
// 1..AntallBrensel are in use, the places beyond hold defaults. A list that
// was never made has capacity 0.
struct Brenselarkiv {
  std::int32_t AntallBrensel = 0;
  std::int32_t Kapasitet = 0;
  std::vector<BrenselPost> Brensel;

  // Fuel i, 1-based (1..Kapasitet).
  BrenselPost& brensel(std::int32_t i) { return Brensel[static_cast<std::size_t>(i - 1)]; }
  const BrenselPost& brensel(std::int32_t i) const { return Brensel[static_cast<std::size_t>(i - 1)]; }
};

// Fills the archive from the file (the whole name is used, however long).
// A missing file gives 0 fuels (a list of 2 places when there was none), no
// message, status 0. Status 1 after the message block when the file cannot
// be opened, or the head line, a fuel line or a period line cannot be read
// (also a negative or absurd fuel count); the fuels read before the failure
// stay in the archive.
[[nodiscard]] int LesBrenselarkiv(std::string_view filnavn, Brenselarkiv& arkiv);

// Writes the archive (version 1, the given end week). The file is written
// under a temporary name and renamed into place, so an old archive is never
// left half written. Status 1 after the message block when the file cannot
// be opened or a line cannot be written (the old file is then unchanged).
[[nodiscard]] int SkrivBrenselarkiv(std::string_view filnavn, const Brenselarkiv& arkiv, std::int32_t sluttuke);

// Appends a fuel with placeholder values (emission 1.0, coefficient 1.0, one
// period up to `sluttuke` with price 10.0 and no taxes) under the given name
// (leading blanks dropped, cut to 40), shows it and tells the user that the
// archive needs real values. Writes no file. Always status 0.
[[nodiscard]] int LeggTilDummybrensel(std::string_view filnavn, Brenselarkiv& arkiv, std::int32_t sluttuke,
                                      std::string_view brenselnavn);

// Enlarges the fuel list by 50 places, keeping every fuel. Cannot fail.
void UtvidBrenselarkiv(Brenselarkiv& arkiv);

// Releases the fuel's periods (the count becomes 0). Cannot fail.
void FrigiBrenselPost(BrenselPost& brensel);

// Index (1-based) of the first fuel whose name equals `brenselnavn` (both
// taken to 40 characters, trailing blanks not counted); -1 when none does.
std::int32_t FinnBrensel(const Brenselarkiv& arkiv, std::string_view brenselnavn);

// Shows fuel `indeks` on standard output (name, emission, coefficient and
// the period table with the run's price unit). An index outside
// 1..AntallBrensel shows nothing. Always status 0.
[[nodiscard]] int VisBrensel(const Brenselarkiv& arkiv, std::int32_t indeks);

}  // namespace vardolin
