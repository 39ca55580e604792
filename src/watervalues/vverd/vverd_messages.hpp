// The messages of the water-value file routines, written to standard output
// with the Norwegian letters as ISO 8859-1 bytes. The area number is
// right-aligned in 4 columns, the file name without trailing blanks.
#pragma once

#include <string_view>

namespace vardolin {

// Empty line, " Feil ved åpning av filen <name> for delområde <n>", two empty
// lines.
void vverd_melding_aapning(std::string_view filnavn, int omrade);
// Empty line, " Feil ved lesing fra filen <name> for delområde <n>", two
// empty lines.
void vverd_melding_lesing(std::string_view filnavn, int omrade);
// Empty line, " Feil ved skriving til filen <name> for delområde <n>", two
// empty lines.
void vverd_melding_skriving(std::string_view filnavn, int omrade);
// The week message: the file's weeks do not cover the weeks wanted.
void vverd_melding_uker(std::string_view filnavn, int omrade, int forste, int siste, int forste_onsket,
                        int siste_onsket);
// The state message: more than one of the three state counts exceeds 1.
void vverd_melding_tilstander(std::string_view filnavn, int omrade, int pris, int sno, int tilsig);
// The area number or price level does not fit a water-value file name.
void vverd_melding_navn(int omrade, int prisnivaa);

}  // namespace vardolin
