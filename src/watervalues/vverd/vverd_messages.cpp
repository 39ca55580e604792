// Messages of the water-value file routines (ISO 8859-1 letters).
#include "watervalues/vverd/vverd_messages.hpp"

#include <string>

#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {

namespace {

// Composes the error texts of the water-value routines and writes them line by line to unit 6. The
// opening, reading and writing messages share one layout through feil and differ only in their
// first words, while the week, state and name messages build their own lines. The result of
// write_line is dropped and nothing is returned, so a message that cannot be written goes
// unnoticed by the caller.
void linje(std::string_view tekst) { (void)write_line(6, tekst); }

std::string i4(int n) { return format_i(n, 4); }

void feil(std::string_view hva, std::string_view filnavn, int omrade) {
  linje("");
  // The literal is split after \xE5 because a hex escape takes in all hex digits that follow: the
  // d and e of "de" would otherwise become part of the character code.
  linje(std::string(" ") + std::string(hva) + std::string(trimmed(filnavn)) + " for delomr\xE5" "de " + i4(omrade));
  linje("");
  linje("");
}

}  // namespace

void vverd_melding_aapning(std::string_view filnavn, int omrade) {
  feil("Feil ved \xE5pning av filen ", filnavn, omrade);
}

void vverd_melding_lesing(std::string_view filnavn, int omrade) {
  feil("Feil ved lesing fra filen ", filnavn, omrade);
}

void vverd_melding_skriving(std::string_view filnavn, int omrade) {
  feil("Feil ved skriving til filen ", filnavn, omrade);
}

void vverd_melding_uker(std::string_view filnavn, int omrade, int forste, int siste, int forste_onsket,
                        int siste_onsket) {
  linje("");
  linje(" Dataene p\xE5 filen " + std::string(trimmed(filnavn)) + " for delomr\xE5" "de " + i4(omrade) +
        "omfatter ukeintervallet " + i4(forste) + "-" + i4(siste) + "som ikke beregningsintervallet " +
        i4(forste_onsket) + "-" + i4(siste_onsket) + ".");
  linje("");
}

void vverd_melding_tilstander(std::string_view filnavn, int omrade, int pris, int sno, int tilsig) {
  linje("");
  linje(" P\xE5 vannverdifilen " + std::string(trimmed(filnavn)) + " for delomr\xE5" "de " + i4(omrade) +
        "er antall tilstander ");
  linje(i4(pris) + ", for pris " + i4(sno) + " for sn\xF8magasin og " + i4(tilsig) +
        " for tilsig.Kun en av disse kan v\xE6re st\xF8rre enn 1.");
  linje("");
}

// Takes no file name, since these numbers could not form one.
void vverd_melding_navn(int omrade, int prisnivaa) {
  linje("");
  linje(" Delomr\xE5" "de " + i4(omrade) + " og prisniv\xE5 " + i4(prisnivaa) +
        " gir ikke noe navn p\xE5 en vannverdifil (h\xF8yst 999 delomr\xE5" "der og 99 prisniv\xE5" "er).");
  linje("");
  linje("");
}

}  // namespace vardolin
