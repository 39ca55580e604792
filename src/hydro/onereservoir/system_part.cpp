// The system-part question.
#include "hydro/onereservoir/system_part.hpp"

#include <string>

#include "config/environment/environment.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/prompts.hpp"

namespace vardolin {

namespace {

void hjelpetekst(bool med_rest) {
  console_write_line(" Koden angir hvilken andel av det modellerte system som legges til grunn");
  console_write_line(" for senere beregninger.");
  console_write_line("");
  console_write_line(" TOTALSYSTEM : Hele systemet, uten hensyn til eierandeler");
  console_write_line(" EGETSYSTEM  : Bare de deler med egne eierinteresser (eierandel>0)");
  // RESTSYSTEM is explained only when it is also among the accepted answers.
  if (med_rest) console_write_line(" RESTSYSTEM  : Bare de deler hvor andre har eierinteresser (eierandel<1)");
  console_write_line("");
}

}  // namespace

void VelgSystemdel(std::int32_t& eget_system, std::int32_t& valg) {
  const bool med_rest = (Miljobrytere.Restsystembryter & 1) != 0;
  // Logicals are tested by their lowest bit, so the -1 stored below for true reads back as true.
  const bool eget = (eget_system & 1) != 0;
  std::string svar;
  // A previous choice of 3 is offered as RESTSYSTEM only while the switch is on; otherwise it
  // falls through to EGETSYSTEM.
  if (med_rest && valg >= kRestsystem) {
    svar = "RESTSYSTEM";
  } else if (valg >= kEgetsystem || (valg <= 0 && eget)) {
    svar = "EGETSYSTEM";
  } else {
    svar = "TOTALSYSTEM";
  }
  svar.resize(12, ' ');
  const std::string_view liste = med_rest ? "TOTALSYSTEM EGETSYSTEM RESTSYSTEM ," : "TOTALSYSTEM EGETSYSTEM ,";
  // The comma stands last in the list, so its position is one past the final real choice. The
  // words before it must keep the order of the constants 1, 2 and 3, because `pos` is stored
  // directly as `valg`.
  const int komma = med_rest ? 4 : 3;
  for (;;) {
    const int pos = FLEX_YESNO(svar, "Velg hvilken del av systemet som skal behandles", liste, 0);
    if (pos >= 1 && pos < komma) {
      valg = pos;
      eget_system = pos == kTotalsystem ? 0 : -1;
      return;
    }
    if (pos == komma) continue;
    if (pos > komma) return;
    hjelpetekst(med_rest);
  }
}

}  // namespace vardolin
