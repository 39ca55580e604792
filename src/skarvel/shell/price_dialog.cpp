// The price-series dialog and its price-model step (see price_dialog.hpp).
#include "skarvel/shell/price_dialog.hpp"

#include "config/argkeys/arg_keys.hpp"
#include "config/message/message.hpp"
#include "h5/read/h5_read_file.hpp"
#include "market/separators/separators.hpp"
#include "skarvel/pricemodel/price_model.hpp"
#include "skarvel/prismod/model_parameters.hpp"
#include "skarvel/prismod/prismod_writer.hpp"
#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/screen/console_output.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/prompts.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <filesystem>

namespace vardolin {

namespace {

// Questions in a row that were not answered with something the dialog can
// act on; a layer that answers without reading (help mode 2) must not keep
// the dialog going for ever.
constexpr int kMaxIdleRounds = 1000;

void say(std::string_view line) { console_write_line(line); }

std::string i3(std::int32_t v) {
  std::string s = std::to_string(v);
  if (s.size() > 3) return "***";
  return std::string(3 - s.size(), ' ') + s;
}

void restart_report() {
  say("");
  say("");
  say("Feil i programmet, starter på nytt ??");
  say("");
  say("");
  Meldingspost r;
  r.code = 4000;
  r.long_texts[0] = "Error in the program, restarting";
  SkrivMelding(r);
}

// The menu items whose routines belong to the series storage and conversion
// part of the tool, which is not part of this build yet.
void not_available(std::string_view item) {
  say("");
  say(" " + std::string(item) + " er ikke tilgjengelig i denne versjonen av Skarvel.");
  say("");
}

void source_help() {
  say("");
  say("");
  say(" Prisrekke kan hentes fra:");
  say("");
  say(" BRUVAMODELL - Simulerte kraftverdier fra et delområde i");
  say("                     Bruvamodellen");
  say("");
  say(" TOLVAGRIP         - Simulerte kraftverdier fra Tolvagrip");
  say("");
  say(" TIME-AVSNITT      - Konverter mellom timeverdier og prisavsnitt");
  say("                     NB: Fungerer kun for prisrekker på ascii-format.");
  say("                     Hvis prisrekken er på h5-format, velg først \"Blank\"");
  say("                     behandling av eksisterende prisrekke, deretter \"FILFORM\"");
  say("                     for endring til ascii-format.");
  say("");
  say(" Blank (CR)        - Behandling av eksisterende prisrekke.");
  say("                     For Bruvamodell hentes denne fra h5-fil:");
  say("                       exogenous_prices.h5");
  say("                     For Tolvagrip hentes denne fra en asii-fil,");
  say("                     tidligere laget av dette program (har");
  say("                     normalt filtype .pri eller eventuelt .csv).");
}

void processing_help(const std::string& format) {
  say("");
  say("  Følgende behandling av prisrekken er mulig: ");
  say("");
  say("   NY     - Lagre prisrekken under nytt navn. Endringen av navn skjer før");
  say("            behandling av verdiene i prisrekken, slik at originalen ikke");
  say("            påvirkes. Standard filformat for ny prisrekke er: ascii");
  say("            Filformatet kan også endres vha. et annet valg.");
  say("");
  say("   LIST   - Formatert tabell-utskrift av prisene på fil");
  say("");
  say("   UKE    - Sett ny startuke og sluttuke");
  say("");
  say("   OM     - Omregning etter følgende formel:");
  say("            NYPRIS = A*PRIS + B");
  say("            hvor A og B gis inn. Eventuelle negative priser nullstilles.");
  say("");
  say("   UKEPRIS- Omregning av prisene fra flere prisavsnitt til ett");
  say("            prisavsnitt innenfor uka.");
  say("");
  say("   FILFORM- Endre filformat for utskrift (ascii/h5).");
  say("            Hvis standard format for utskrift ønskes, trengs det ingen endring.");
  say("            Dersom formatet endres, beholder det verdien til det endres på nytt.");
  say("            Nåværende filformat for utskrift: " + format);
  say("");
}

// One text question with the options ", ?". True when answered (the answer
// in `text`), false when the user left it.
bool ask_text(std::string_view prompt, std::string& text) {
  std::string texts[1] = {text};
  int count = 1;
  const int code = FLEX_TEXT(texts, prompt, ", ?", count, 60);
  if (code == 2) return false;
  text = std::string(trimmed_both(texts[0]));
  return true;
}

bool in_h5_store(const std::string& series_name) {
  if (!std::filesystem::exists("exogenous_prices.h5")) return false;
  std::string upper(trimmed_both(series_name));
  UPCASE(upper);
  return h5r_object_exists("exogenous_prices.h5", upper);
}

}  // namespace

int PrismodellSteg(const std::string& output_name, bool transfer, const SkarvelPrisrekke& series) {
  const std::string prismod = PrismodFilnavn(output_name);
  const std::int32_t S = series.NSIM * series.NSCEN;
  int idle = 0;
  while (true) {
    std::int32_t MPKT = 5;
    std::int32_t MGRP = 6;
    std::int32_t largest = S;
    std::int32_t NPPKT = 0;
    std::int32_t MINGRP = 0;
    LesPrismodellParametre(prismod, MPKT, MGRP, 1, S, largest, S, NPPKT, MINGRP);
    auto build = [&]() {
      return DMIDSTAVV(output_name, prismod, NPPKT, MINGRP, series.NSIM, series.SERIE, series.NPENM, series.NSCEN,
                       series.STARTAAR, series.JSTART, series.JSLUTT, series.NTIMEN, series.Priser);
    };
    if (transfer) return build();
    int values[1] = {NPPKT};
    int count = 1;
    int code = FLEX_INT(values, "Gi antall prispunkt som skal brukes i prismodellen", ",<> , ", count, 1, S);
    if (code == 2) return -1;
    if (code == 3) NPPKT = values[0];
    bool restart = false;
    while (true) {
      if (++idle > kMaxIdleRounds) return 1;
      if (NPPKT == 1) {
        MINGRP = 1;
      } else {
        largest = S / std::max(NPPKT, 1);
        values[0] = MINGRP;
        count = 1;
        code = FLEX_INT(values, "Gi minste antall prisscenarier per prispunkt", ",<> ,", count, 1, std::max(largest, 1));
        if (code == 2) {
          restart = true;
          break;
        }
        if (code == 3) MINGRP = values[0];
      }
      if (static_cast<std::int64_t>(NPPKT) * MINGRP <= S) return build();
      const std::int32_t acceptable = std::max(S / std::max(NPPKT, 1), 1);
      say("");
      say("");
      say(" Det er gitt feil kombinasjon av størrelser på ");
      say(" styreparametere til prismidellen knyttet til SDDP.");
      say(" Gitt verdi for antall grupper (NPPKT):                   " + i3(NPPKT));
      say(" Gitt verdi for minste antall priser i en gruppe (MINGRP):" + i3(MINGRP));
      say(" Største verdi som kan aksepteres for MINGRP er:          " + i3(acceptable));
      say("");
      say("");
      Meldingspost r;
      r.code = 4114;
      r.names = {"Number of groups    ", "min. val. MINGRP    ", "max. val. MINGRP    ", ""};
      r.values[0] = NPPKT;
      r.values[1] = MINGRP;
      r.values[2] = acceptable;
      SkrivMelding(r);
    }
    if (!restart) return 1;
  }
}

void PrisrekkeBehandling(std::string& name, std::int32_t& control, bool& flag, std::int32_t& status) {
  (void)flag;
  const bool transfer = control == 1;
  START_BANNER("S K A R V E L", "2021-11-10", "Vardolin", "Tolvagrip", "", 1);
  FLEX_CONTROL(0, 0, 0);
  FLEX_CONTROL(-1, 60, 0);
  char decimal = '.';
  char column = ';';
  DesimalOgKolonnetegn(decimal, column);
  SkarvelPrisrekke series;
  std::string output_name;
  int idle = 0;
  auto leave = [&]() {
    if (!transfer) say("");
  };

  while (true) {
    if (++idle > kMaxIdleRounds) {
      status = status == 0 ? 1 : status;
      leave();
      return;
    }
    std::string series_name;
    bool to_existing = transfer;
    if (!transfer) {
      std::string answer;
      const int code = FLEX_YESNO(answer, "Velg kilde <Blank for behandling av eksisterende prisrekke>",
                                  "BRUVAMODELLEN TOLVAGRIP TIME-AVSNITT ,", 0);
      if (code == 1 || code == 2) {
        not_available(code == 1 ? "BRUVAMODELLEN" : "TOLVAGRIP");
        continue;
      }
      if (code == 3) {
        not_available("TIME-AVSNITT");
        continue;
      }
      if (code == 5) {
        leave();
        return;
      }
      if (code != 4) {
        source_help();
        continue;
      }
      to_existing = true;
    }
    if (!to_existing) continue;

    // Existing series.
    bool loaded = false;
    bool new_pass = false;
    series_name = MedPrisEndelse(name);
    while (!loaded && !new_pass) {
      if (++idle > kMaxIdleRounds) break;
      if (!transfer) {
        std::string prompt = "Navn på prisrekken";
        prompt.resize(26, ' ');
        if (!ask_text(prompt, series_name)) {
          new_pass = true;
          break;
        }
      }
      // The ASCII file is looked for under the completed name ("serie1"
      // finds serie1.pri), the name the reader opens.
      const std::string file = MedPrisEndelse(series_name);
      const bool ascii = !file.empty() && std::filesystem::is_regular_file(os_path(file));
      const bool h5 = !transfer && !HAS_ARG_KEY("HDF5") && in_h5_store(series_name);
      if (!ascii && h5) {
        not_available("Lesing fra exogenous_prices.h5");
        continue;
      }
      if (!ascii) {
        say("");
        say(" Advarsel: Prisrekken " + series_name);
        say("    Finnes verken på h5-fil: exogenous_prices.h5");
        say("    eller på asii-fil: " + series_name);
        say("    Velg en ny prisrekke.");
        say("");
        if (transfer) {
          // Without a dialog nobody can name another series.
          status = 1;
          return;
        }
        continue;
      }
      const int code = LesAsciiPrisrekke(file, series);
      say("");
      say(" Prisrekken " + series_name + " er på ascii filformat.");
      say("");
      if (code == kSerieLest) {
        output_name = file;
        loaded = true;
      } else if (transfer) {
        status = 1;
        return;
      }
    }
    if (!loaded) continue;
    if (series.STARTAAR < 1900) series.STARTAAR += 1900;

    // Processing menu (transfer mode goes straight to the price model).
    while (true) {
      if (++idle > kMaxIdleRounds) break;
      int code = 7;
      if (!transfer) {
        code = FLEX_CODE(1, "Angi kode for behandling av prisene eller RETURN", "NY LIST UKE OM UKEPRIS FILFORM , ", 0);
      }
      static const char* const kItems[] = {"NY", "LIST", "UKE", "OM", "UKEPRIS", "FILFORM"};
      if (code >= 1 && code <= 6) {
        not_available(kItems[code - 1]);
        continue;
      }
      if (code == 7) {
        const int result = PrismodellSteg(output_name, transfer, series);
        if (result == -1) continue;
        status = result;
        leave();
        return;
      }
      if (code == 8) break;
      processing_help("ascii");
    }
  }
}

}  // namespace vardolin
