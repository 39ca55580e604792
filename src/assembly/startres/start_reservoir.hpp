// The start reservoir of a run: per-cent values turned into volumes within
// the week's limits, the distribution of a total reservoir energy over the
// modules with equal damping by regulation degree, the listing of the
// fillings, and the fillings file (value list) reader and writer.
//
// Per-module lists are indexed 1..N at position i - 1 and must hold N
// entries; reals are 32-bit and the arithmetic is kept in 32 bits.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vardolin {

// The unit in which the start-reservoir entry shows and asks fillings
// (Norwegian: unit code): 1 Mm3, 2 per cent, 3 GWh. One per run, kept
// between calls of the entry.
struct Enhetskode {
  std::int32_t kode = 1;
};

// The work list of FordelMagasinenergi (the unclamped volumes of the last
// pass), kept between calls; it only grows.
struct FordelKontekst {
  std::vector<float> W;
};

// For modules forste..siste: verdi = max(nedre, min(verdi / 100 * kapasitet,
// ovre)) (so a lower limit above the upper one wins).
void ProsentTilVolum(std::int32_t forste, std::int32_t siste, std::span<float> verdier,
                     std::span<const float> kapasitet, std::span<const float> ovre, std::span<const float> nedre);

// ProsentTilVolum for the modules with Reguleringsflagg below 1 only.
void ProsentTilVolumValgte(std::int32_t forste, std::int32_t siste, std::span<const std::int32_t> Reguleringsflagg,
                           std::span<float> verdier, std::span<const float> kapasitet, std::span<const float> ovre,
                           std::span<const float> nedre);

// The arguments of FordelMagasinenergi (lists of N, `sortert` of K).
struct Fordelingsdata {
  std::int32_t N = 0;
  std::span<const float> ekv;              // energy equivalent (GWh/Mm3)
  std::span<const float> fullvolum;        // full volume
  std::span<const float> Reguleringsgrad;
  std::span<const float> regvolum;         // regulation volume
  std::span<const float> fastvolum;        // fixed volume (modules with Reguleringsflagg 0)
  bool fast_del = true;                    // fixed part switch
  std::int32_t K = 0;
  std::span<const std::int32_t> sortert;   // regulated modules by ascending Reguleringsgrad
  std::span<const std::int32_t> Reguleringsflagg;
  float total = 0.0F;                      // total energy (GWh)
  std::span<const float> ovre;             // upper limit (Mm3)
  std::span<const float> nedre;            // lower limit (Mm3)
  float toleranse = 0.1F;                  // GWh
};

// Distributes the total energy over the modules: with the fixed part on,
// modules with Reguleringsflagg exactly 0 take their fixed volume clamped to
// their limits and their energy leaves the target T. One regulated module
// takes T / ekv clamped (upper limit when ekv is 0 and T > 0, else lower).
// Two or more are filled so that every regulated module's deficit below its
// full volume is proportional to regulation volume / Reguleringsgrad, the
// limits taking priority; the level is searched in at most 100 passes until
// the energy is within the tolerance of T, or no free module and no limit
// release is left. Writes fyll (start filling) of the modules it places;
// other modules keep their values. No failure path.
void FordelMagasinenergi(const Fordelingsdata& d, std::span<float> fyll, FordelKontekst& kontekst);

// Lists the fillings of the modules with capacity not below 0 in two columns
// on standard output, headed by the total in GWh and per cent, in the unit of
// `enhet` (1 Mm3, 2 per cent, 3 GWh). Returns 0, or 1 (nothing written) for
// another unit code.
[[nodiscard]] int SkrivMagasinfylling(std::int32_t N, std::span<const std::int32_t> modulnummer,
                                      std::span<const std::string> modulnavn, std::int32_t enhet,
                                      std::span<const float> kapasitet, std::span<const float> fyll,
                                      std::span<const float> ekv);

// The reading wishes of LesVerdiliste.
struct Verdilisteoppsett {
  std::int32_t maks_linjer = 0;           // lines read at most
  std::span<const float> nedre;           // lower bounds (empty: none); short lists repeat their last
  std::span<const float> ovre;            // upper bounds (empty: none)
  bool alle_moduler = true;               // else only modules with Reguleringsflagg > 0 take values
  std::span<const std::int32_t> Reguleringsflagg;
  std::int32_t verdier_pr_linje = 1;      // wanted values per line (columns of the result)
  std::int32_t ld = 0;                    // leading dimension of the result (>= N)
  bool liste = false;                     // collect the matched modules
};

// Reads a value-list file open on `enhet` (rewound first). Line 1 may be a
// header of three integers in fields of 16 characters ended early by a comma
// (H1 values per line, H2 the column to use, H3 the column-select flag);
// without one the file is read from its first line with the wanted number of
// values per line. With a header min(H1, wanted) values are read and stored,
// but when wanted < 2 or H3 = 1 and 1 <= H2 <= H1, H2 values are read and
// value H2 goes into every wanted column. Each further line is a name (free
// format, quoted or not) and its values; the name (ISO 8859-1 letters, first
// 20 characters) is matched against the module names from the module matched
// last, wrapping once; unknown names skip the line. Values are clamped to the
// bounds and stored at resultat[(i - 1) + (column - 1) * ld]. Reading stops
// at the end of the file, at a line that cannot be read, or after
// maks_linjer lines, without a message: what was read is kept. With `liste`
// each matched module's index is appended to `funnet`.
void LesVerdiliste(int enhet, std::int32_t N, std::span<const std::string> modulnavn, const Verdilisteoppsett& o,
                   std::span<float> resultat, std::vector<std::int32_t>& funnet);

// Writes a value-list file on `enhet` (rewound first): the header nv, h2, h3
// (each right-aligned in six positions and followed by a comma), then one
// line per module: " '" name (20, ISO 8859-1 letters) "'," and its nv values
// (the first F12.4, then up to nine more ",F10.2"; beyond the tenth,
// continuation lines " F12.2" and ",F10.2" of up to eleven values); values of
// module i column c at verdier[(i - 1) + (c - 1) * ld]. Returns 0 or the
// first write status.
[[nodiscard]] int SkrivVerdiliste(int enhet, std::int32_t ld, std::span<const std::string> modulnavn,
                                  std::int32_t N, std::int32_t nv, std::span<const float> verdier, std::int32_t h2,
                                  std::int32_t h3);

}  // namespace vardolin
