// The price-series dialog and its price-model step (see price_dialog.hpp).
#include "skarvel/shell/price_dialog.hpp"

#include "config/argkeys/arg_keys.hpp"
#include "config/message/message.hpp"
#include "h5/read/h5_read_file.hpp"
#include "market/separators/separators.hpp"
#include "skarvel/edits/series_edits.hpp"
#include "skarvel/hourvalues/hour_values.hpp"
#include "skarvel/modelh5/model_readers.hpp"
#include "skarvel/pricemodel/price_model.hpp"
#include "skarvel/prismod/model_parameters.hpp"
#include "skarvel/prismod/prismod_writer.hpp"
#include "skarvel/sources/price_sources.hpp"
#include "skarvel/store/price_store.hpp"
#include "util/format/format.hpp"
#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/screen/console_output.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/file_answers.hpp"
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

// The texts write the letters å, æ and ø as }, { and |, as in the Norwegian 7-bit character set;
// new texts should do the same.
void say(std::string_view line) { console_write_line(line); }

// Shared by the question and by the refusal of a batch answer, so that both carry the identical
// prompt.
constexpr std::string_view kSeriesPrompt = "Navn p} prisrekken        ";

// Right-aligned in three places for the report on group sizes: 7 gives two blanks and 7, while
// 1000 gives three asterisks.
std::string i3(std::int32_t v) {
  std::string s = std::to_string(v);
  if (s.size() > 3) return "***";
  return std::string(3 - s.size(), ' ') + s;
}

// Reports only. The restart itself is the caller's next step, a `continue` or `break` back to the
// source question.
void restart_report() {
  say("");
  say("");
  say("Feil i programmet, starter p} nytt ??");
  say("");
  say("");
  Meldingspost r;
  r.code = 4000;
  r.long_texts[0] = "Error in the program, restarting";
  SkrivMelding(r);
}

// Serves both as the help behind "?" and as the reply to an answer code the source question does
// not know.
void source_help() {
  say("");
  say("");
  say(" Prisrekke kan hentes fra:");
  say("");
  say(" BRUVAMODELL - Simulerte kraftverdier fra et delomr}de i");
  say("                     Bruvamodellen");
  say("");
  say(" TOLVAGRIP         - Simulerte kraftverdier fra Tolvagrip");
  say("");
  say(" TIME-AVSNITT      - Konverter mellom timeverdier og prisavsnitt");
  say("                     NB: Fungerer kun for prisrekker p} ascii-format.");
  say("                     Hvis prisrekken er p} h5-format, velg f|rst \"Blank\"");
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

// `format` is the output format in force at the moment of the call, shown in the last lines of the
// text.
void processing_help(const std::string& format) {
  say("");
  say("  F|lgende behandling av prisrekken er mulig: ");
  say("");
  say("   NY     - Lagre prisrekken under nytt navn. Endringen av navn skjer f|r");
  say("            behandling av verdiene i prisrekken, slik at originalen ikke");
  say("            p}virkes. Standard filformat for ny prisrekke er: ascii");
  say("            Filformatet kan ogs} endres vha. et annet valg.");
  say("");
  say("   LIST   - Formatert tabell-utskrift av prisene p} fil");
  say("");
  say("   UKE    - Sett ny startuke og sluttuke");
  say("");
  say("   OM     - Omregning etter f|lgende formel:");
  say("            NYPRIS = A*PRIS + B");
  say("            hvor A og B gis inn. Eventuelle negative priser nullstilles.");
  say("");
  say("   UKEPRIS- Omregning av prisene fra flere prisavsnitt til ett");
  say("            prisavsnitt innenfor uka.");
  say("");
  say("   FILFORM- Endre filformat for utskrift (ascii/h5).");
  say("            Hvis standard format for utskrift |nskes, trengs det ingen endring.");
  say("            Dersom formatet endres, beholder det verdien til det endres p} nytt.");
  say("            N}v{rende filformat for utskrift: " + format);
  say("");
}

// One text question with the options ", ?". True when answered (the answer
// in `text`), false when the user left it.
bool ask_text(std::string_view prompt, std::string& text) {
  // The text passed in goes to the question as its starting value, so callers set it to the name
  // they want to propose.
  std::string texts[1] = {text};
  int count = 1;
  const int code = FLEX_TEXT(texts, prompt, ", ?", count, 60);
  // When the user leaves the question `text` is untouched, and the caller decides how far back to
  // go. Any other code counts as an answer.
  if (code == 2) return false;
  text = std::string(trimmed_both(texts[0]));
  return true;
}

// The lookup uses the upper-case form, so "serie1.pri" is sought as "SERIE1.PRI". A missing store
// file is ruled out first and simply means that the series is not there. The path is relative to
// the working directory.
bool in_h5_store(const std::string& series_name) {
  if (!std::filesystem::exists("exogenous_prices.h5")) return false;
  std::string upper(trimmed_both(series_name));
  UPCASE(upper);
  return h5r_object_exists("exogenous_prices.h5", upper);
}

}  // namespace

// Settles the number of price points and the least number of prices per point, then builds the
// model. Returns -1 when the user leaves the first question, which the caller takes as back to the
// menu; otherwise the result of the build, or 1 when the round limit is passed.
int PrismodellSteg(const std::string& output_name, bool transfer, const SkarvelPrisrekke& series) {
  const std::string prismod = PrismodFilnavn(output_name);
  // Number of scenario-years, the total that the groups have to share.
  const std::int32_t S = series.NSIM * series.NSCEN;
  // Declared outside both loops, so rounds before and after a restart count together.
  int idle = 0;
  while (true) {
    // The starting values are set inside the loop, so that a restart reads the parameters afresh
    // instead of building on rejected answers.
    std::int32_t MPKT = 5;
    std::int32_t MGRP = 6;
    std::int32_t largest = S;
    std::int32_t NPPKT = 0;
    std::int32_t MINGRP = 0;
    LesPrismodellParametre(prismod, MPKT, MGRP, 1, S, largest, S, NPPKT, MINGRP);
    // Captures by reference: the build uses NPPKT and MINGRP as they are when it is called, after
    // the questions, not as they are here.
    auto build = [&]() {
      return DMIDSTAVV(output_name, prismod, NPPKT, MINGRP, series.NSIM, series.SERIE, series.NPENM, series.NSCEN,
                       series.STARTAAR, series.JSTART, series.JSLUTT, series.NTIMEN, series.Priser);
    };
    // Without a dialog the parameters go to the build as read; the questions and the combination
    // check below are passed over.
    if (transfer) return build();
    int values[1] = {NPPKT};
    int count = 1;
    int code = FLEX_INT(values, "Gi antall prispunkt som skal brukes i prismodellen", ",<> , ", count, 1, S);
    if (code == 2) return -1;
    // Only code 3 brings a new number; the remaining codes keep the proposed value.
    if (code == 3) NPPKT = values[0];
    bool restart = false;
    while (true) {
      if (++idle > kMaxIdleRounds) return 1;
      // A single point needs no question on group size, and 1 times 1 passes the check below as
      // soon as there is one scenario-year.
      if (NPPKT == 1) {
        MINGRP = 1;
      } else {
        // Integer division gives the largest group size that still fits: 240 scenario-years over 7
        // points allow 34, since 7 * 34 = 238. The inner max avoids dividing by zero.
        largest = S / std::max(NPPKT, 1);
        values[0] = MINGRP;
        count = 1;
        code = FLEX_INT(values, "Gi minste antall prisscenarier per prispunkt", ",<> ,", count, 1, std::max(largest, 1));
        // Leaving this question returns to the one on the number of points, not to the menu.
        if (code == 2) {
          restart = true;
          break;
        }
        if (code == 3) MINGRP = values[0];
      }
      // Still needed after the bounded question, because a proposal kept unchanged may be too
      // large. With 80 scenario-years, 5 points and a group size of 20 the product is 100, so the
      // report names 16 as the limit. The product is formed in 64 bits so that it cannot overflow.
      if (static_cast<std::int64_t>(NPPKT) * MINGRP <= S) return build();
      const std::int32_t acceptable = std::max(S / std::max(NPPKT, 1), 1);
      say("");
      say("");
      say(" Det er gitt feil kombinasjon av st|rrelser p} ");
      say(" styreparametere til prismidellen knyttet til SDDP.");
      say(" Gitt verdi for antall grupper (NPPKT):                   " + i3(NPPKT));
      say(" Gitt verdi for minste antall priser i en gruppe (MINGRP):" + i3(MINGRP));
      say(" St|rste verdi som kan aksepteres for MINGRP er:          " + i3(acceptable));
      say("");
      say("");
      // After this message the loop asks for the group size again; the number of points stays as
      // chosen.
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

// Each pass of the outer loop picks a source, loads a series and enters the processing menu;
// leaving the menu or a failed choice starts a new pass. The result goes out through `status`,
// which has to be set before each return that reports a failure.
void PrisrekkeBehandling(std::string& name, std::int32_t& control, bool& flag, std::int32_t& status) {
  (void)flag;
  // With control 1 there is no dialog: the series named in `name` is read and the price model
  // built from it, with no menu shown.
  const bool transfer = control == 1;
  START_BANNER("S K A R V E L", "2021-11-10", "Vardolin", "Tolvagrip", "", 1);
  FLEX_CONTROL(0, 0, 0);
  FLEX_CONTROL(-1, 60, 0);
  char decimal = '.';
  char column = ';';
  // DesimalOgKolonnetegn delivers the decimal sign first, while the pair takes the column sign
  // first.
  DesimalOgKolonnetegn(decimal, column);
  const SeparatorPair pair{column, decimal};
  // The series, its heading and the output name live outside the loop and so survive a return to
  // the source question.
  SkarvelPrisrekke series;
  Serieoverskrift head;
  std::string output_name;
  std::string RUNKODE;
  std::int32_t area = 0;
  // One counter for the loops of this function, never set back by a useful answer, so the limit
  // holds for the whole dialog and not for one question.
  int idle = 0;
  // Only writes the closing blank line, and only in the dialog; the caller still has to return.
  auto leave = [&]() {
    if (!transfer) say("");
  };
  // The first year of the data period from model.h5; false (status 10)
  // when it cannot be read.
  auto first_data_year = [&](std::int32_t& year) {
    year = LesHydroParameterH5(1);
    // A negative year is the sign that the read failed.
    if (year >= 0) return true;
    say(list_line("ERROR: Failed to get first year of the data period,"));
    say(list_line("  Please rerun inflow calculation. Aborting"));
    status = 10;
    return false;
  };
  // The year is fetched before anything is stored. On false `status` already holds the reason, 10
  // for a missing year or the code from the store, so callers need not look for it.
  auto h5_store = [&](const std::string& store_name) {
    std::int32_t year = 0;
    if (!first_data_year(year)) return false;
    const int code = LagrePrisrekkeH5(store_name, series, year);
    if (code != 0) status = code;
    return code == 0;
  };
  // `verb` completes the sentence, so that one text can serve both reading and writing.
  auto file_listing = [&](const std::string& n, std::string_view verb) {
    say("");
    say(" Prisrekken " + n + " kan enten " + std::string(verb) + ":");
    say("  asii - ascii-fil med navn: " + n);
    say("   h5  - h5-fil med navn: exogenous_prices.h5");
  };

  while (true) {
    // Inner loops merely break when the limit is passed. As the counter stays above it, control
    // ends up here, where the run closes with the earlier failure status or, if there is none,
    // with 1.
    if (++idle > kMaxIdleRounds) {
      status = status == 0 ? 1 : status;
      leave();
      return;
    }
    // These are renewed on each pass: a format chosen with FILFORM lasts until the user returns to
    // the source question, then ascii applies again.
    std::string series_name;
    bool ascii_out = true;
    bool hdf5_out = false;
    std::string format = "ascii";
    // Set from the start without a dialog, which skips the source question altogether.
    bool to_existing = transfer;
    bool to_menu = false;
    if (!transfer) {
      std::string answer;
      int code = 0;
      {
        // "?" explains the sources and asks again.
        const FlexMenuHelp help(source_help);
        // Codes follow the order of the options: 1 to 3 are the named sources, 4 is a blank answer
        // for an existing series and 5 leaves the dialog.
        code = FLEX_YESNO(answer, kKildeSporsmaal,
                          "BRUVAMODELLEN TOLVAGRIP TIME-AVSNITT ,", 0);
      }
      if (code == 1 || code == 2) {
        // Simulated prices of a model's result file, stored at once.
        const int got = HentSimulertePriser(code == 2, series, RUNKODE, head, area);
        // The source may send the user back to the question, end the dialog or deliver a series; a
        // result outside these is reported and the question asked again.
        if (got == kKildeMenyIgjen) continue;
        if (got == kKildeAvslutt) {
          leave();
          return;
        }
        if (got != kKildeLastet) {
          restart_report();
          continue;
        }
        std::string store_name = MedPrisEndelse("");
        bool stored = false;
        bool end = false;
        // Repeats the name question until the series is stored or storing fails for good. Leaving
        // the question breaks out with both flags false.
        while (!stored && !end) {
          if (++idle > kMaxIdleRounds) break;
          if (!ask_text("Angi navn p} fil for lagring av prisrekken", store_name)) break;
          output_name = store_name;
          // With the key HDF5 the series goes to the h5 store and no file is written. The
          // `continue` ends the loop, as one of the flags is now set.
          if (HAS_ARG_KEY("HDF5")) {
            if (!h5_store(output_name)) end = true;
            else stored = true;
            continue;
          }
          const int saved = LagrePrisrekke(output_name, series, head, pair, std::nullopt);
          // Not stored, yet no failure: the user is asked for a name again.
          if (saved == kIkkeLagret) continue;
          if (saved == kLagretUtenSporsmaal) stored = true;
          else if (saved == kLagringFeilet) end = true;
          else {
            restart_report();
            break;
          }
        }
        if (end) {
          if (status == 0) status = 1;
          leave();
          return;
        }
        // Reached when the user left the name question, the limit was passed or the result was
        // unexpected; the series has not been stored, so the source question comes again.
        if (!stored) continue;
        // Goes to the menu without reading a file. series_name stays empty on this path, which is
        // why later steps fall back on output_name.
        to_menu = true;
      } else if (code == 3) {
        // Conversions between hour values and load periods.
        bool again = true;
        while (again) {
          if (++idle > kMaxIdleRounds) break;
          std::string kind;
          const int c = FLEX_YESNO(kind, "Velg type konvertering (FRA TIL)", "FRA TIL,", 0);
          // Cleared before the answer is examined, so only an unknown answer, after its help text,
          // repeats the question. A blank answer falls through to the source question, while a
          // conversion done or code 4 ends the dialog.
          again = false;
          if (c == 1 || c == 2) {
            const int failed = c == 1 ? TimeverdierTilPrisavsnitt(pair) : PrisavsnittTilTimeverdier(pair, name, control);
            // A status set earlier is kept rather than overwritten with 1.
            if (failed != 0 && status == 0) status = 1;
            leave();
            return;
          }
          if (c == 4) {
            leave();
            return;
          }
          if (c != 3) {
            say("");
            say("");
            say(" FRA             - Fra time til akumulerte avsnitt");
            say(" TIL             - Fra akkumulerte til timeverdier");
            say("");
            again = true;
          }
        }
        continue;
      } else if (code == 5) {
        leave();
        return;
      } else if (code != 4) {
        source_help();
        continue;
      } else {
        to_existing = true;
      }
    }

    if (to_existing) {
      // Existing series.
      bool loaded = false;
      bool new_pass = false;
      // Without a dialog the start file's name is the file, unchanged;
      // the dialog offers the name completed.
      series_name = transfer ? std::string(trimmed_both(name)) : MedPrisEndelse(name);
      while (!loaded && !new_pass) {
        if (++idle > kMaxIdleRounds) break;
        if (!transfer) {
          if (!ask_text(kSeriesPrompt, series_name)) {
            new_pass = true;
            break;
          }
        }
        // The ASCII file is looked for under the name the reader opens: the
        // completed name in the dialog ("serie1" finds serie1.pri).
        const std::string file = transfer ? series_name : MedPrisEndelse(series_name);
        // Asks for a regular file, so a folder of the same name does not count as a series.
        const bool ascii = !file.empty() && std::filesystem::is_regular_file(os_path(file));
        // The store holds a series under the name it was stored with: the
        // completed name (as the processing menu stores), else the typed one.
        std::string h5_name;
        // Without a dialog, or with the key HDF5, the store is not searched and h5_name stays
        // empty; the series can then come only from an ASCII file.
        if (!transfer && !HAS_ARG_KEY("HDF5")) {
          if (in_h5_store(file)) h5_name = file;
          else if (in_h5_store(series_name)) h5_name = series_name;
        }
        const bool h5 = !h5_name.empty();
        // A series found in one place is read from there. Found in both, it starts as ascii and
        // the question below decides.
        bool read_h5 = h5 && !ascii;
        if (ascii && h5) {
          bool back = false;
          bool chosen = false;
          while (!chosen && !back) {
            if (++idle > kMaxIdleRounds) break;
            const int c = FLEX_CODE(1, "Prisrekken finnes p} flere filformat.  Velg hvilket den skal leses fra (ascii).",
                                    "ascii h5 ,", 0);
            // A blank answer, code 3, means ascii, the default named in the prompt. Code 4 goes
            // back and code 0 lists the two places before asking again.
            if (c == 1 || c == 3) chosen = true;
            else if (c == 2) read_h5 = chosen = true;
            else if (c == 4) back = true;
            else if (c == 0) {
              file_listing(series_name, "leses fra");
              say("");
            }
          }
          // No format chosen, so the name is asked for again.
          if (!chosen) continue;
        }
        if (read_h5) {
          format = "h5";
          const int code = LesPrisrekkeH5(h5_name, series);
          say("");
          say(" Prisrekken " + series_name + " er p} " + format + " filformat.");
          say("");
          // A failed read from the store ends the dialog, unlike a failed ASCII read, after which
          // another name can be given.
          if (code != 0) {
            status = code;
            leave();
            return;
          }
          // The name as typed or proposed is kept here, while the ASCII branch below keeps the
          // completed file name.
          output_name = series_name;
          loaded = true;
          continue;
        }
        if (!ascii) {
          say("");
          say(" Advarsel: Prisrekken " + series_name);
          say("    Finnes verken p} h5-fil: exogenous_prices.h5");
          say("    eller p} asii-fil: " + series_name);
          say("    Velg en ny prisrekke.");
          say("");
          if (transfer) {
            // Without a dialog nobody can name another series.
            status = 1;
            return;
          }
          // From a file or a pipe the name is refused; the question then
          // takes the queued EXIT.
          (void)flex_refuse_batch_answer(series_name, kSeriesPrompt);
          continue;
        }
        format = "ascii";
        // The last two arguments follow the mode: the dialog prints the summary, and a run without
        // dialog opens the name unchanged.
        const int code = LesAsciiPrisrekke(file, series, !transfer, transfer);
        say("");
        say(" Prisrekken " + series_name + " er p} ascii filformat.");
        say("");
        if (code == kSerieLest) {
          output_name = file;
          loaded = true;
        } else if (transfer) {
          status = 1;
          return;
        } else {
          (void)flex_refuse_batch_answer(series_name, kSeriesPrompt);
        }
      }
      if (!loaded) continue;
      // A start year below 1900 is taken as counted from 1900: 31 becomes 1931, and 1931 stays, so
      // repeating the step does no harm. Only STARTAAR is adjusted; the years in HIST remain as
      // read.
      if (series.STARTAAR < 1900) series.STARTAAR += 1900;
      to_menu = true;
    }
    if (!to_menu) continue;

    // Processing menu (transfer mode goes straight to the price model).
    bool new_pass = false;
    while (!new_pass) {
      if (++idle > kMaxIdleRounds) break;
      // Renewed for each menu choice but declared outside the step loop, so it carries over when
      // the same step is repeated after a store that asks again.
      bool processed = false;
      const std::int32_t n = series.NSIM * series.NSCEN;
      // Code 7 is RETURN, the way on to the price model, and the preset that a run without dialog
      // follows.
      int code = 7;
      if (!transfer) {
        // "?" explains the codes and asks again.
        const FlexMenuHelp help([&format] { processing_help(format); });
        code = FLEX_CODE(1, "Angi kode for behandling av prisene eller RETURN", "NY LIST UKE OM UKEPRIS FILFORM , ", 0);
      }
      if (code == 7) {
        const int result = PrismodellSteg(output_name, transfer, series);
        // The user left the price-point question, so the menu comes again. Any other result, 0
        // included, becomes the status and ends the dialog.
        if (result == -1) continue;
        status = result;
        leave();
        return;
      }
      // Back to the source question for another series.
      if (code == 8) break;
      if (code < 1 || code > 6) {
        processing_help(format);
        continue;
      }
      // Listing stores nothing, so it returns to the menu without entering the step loop.
      if (code == 2) {
        ListPrisrekke(series, n);
        if (series.STARTAAR < 1900) series.STARTAAR += 1900;
        continue;
      }
      // The chosen item's step, repeated while a store asks for it again.
      bool back_to_menu = false;
      // One turn performs the chosen item and then stores the series. The loop ends only when a
      // flag is set or the function returns; otherwise the same item runs again, for instance to
      // ask for another file name.
      while (!back_to_menu && !new_pass) {
        if (++idle > kMaxIdleRounds) {
          new_pass = true;
          break;
        }
        if (code == 1) {
          // Leaving this question goes all the way back to the source question, whereas items 3
          // and 4 return to the menu.
          if (!ask_text("Navn p} fil for lagring av prisrekken", output_name)) {
            new_pass = true;
            break;
          }
        } else if (code == 3) {
          if (EndreUkeperiode(series, n) != kBehandlingOk) {
            back_to_menu = true;
            break;
          }
          if (!ask_text("Filnavn for lagring av prisrekken med endret start- og sluttuke", output_name)) {
            back_to_menu = true;
            break;
          }
        } else if (code == 4) {
          // series_name is empty when the series came from a model's results; the name it was
          // stored under is then proposed.
          std::string new_name = series_name.empty() ? output_name : series_name;
          if (OmregnPriser(series, n, new_name, processed) != kBehandlingOk) {
            back_to_menu = true;
            break;
          }
          // Both names follow the new one, so a later step proposes it too.
          series_name = new_name;
          output_name = new_name;
        } else if (code == 5) {
          // The present name is passed beside the changeable one; afterwards only output_name
          // takes the new name and series_name stays.
          const std::string kept = series_name.empty() ? output_name : series_name;
          std::string new_name = kept;
          const int r = LagUkepriser(series, n, new_name, kept, processed);
          if (r == kTilKildemeny) {
            new_pass = true;
            break;
          }
          if (r != kBehandlingOk) {
            back_to_menu = true;
            break;
          }
          output_name = new_name;
        } else if (code == 6) {
          const int c = FLEX_CODE(1, "Prisrekken kan lagres p} to ulike filformat.  Velg hvilket som skal brukes (ascii).",
                                  "ascii h5 ,", 0);
          // Choosing a format also stores the series at once, as control runs on to the store step
          // below. A blank answer means ascii.
          if (c == 1 || c == 3) {
            ascii_out = true;
            hdf5_out = false;
            format = "ascii";
          } else if (c == 2) {
            ascii_out = false;
            hdf5_out = true;
            format = "h5";
          } else if (c == 4) {
            back_to_menu = true;
            break;
          } else {
            // "?" lists the two places; this and any unknown answer then ask for the format again.
            if (c == 0) file_listing(output_name, "leses fra");
            continue;
          }
        }

        // Store under the output name.
        if (HAS_ARG_KEY("HDF5") || hdf5_out) {
          // Reached through the key HDF5 even when ascii was chosen. A failure here ends the
          // dialog, while success returns to the menu.
          if (!h5_store(output_name)) {
            if (status == 0) status = 1;
            leave();
            return;
          }
          back_to_menu = true;
        } else if (ascii_out) {
          const int saved =
              LagrePrisrekke(output_name, series, head, pair, "Fila eksisterer fra f|r, kan den overskrives ? (JA)");
          // Only two results are handled: back to the menu, or a failure that ends the dialog.
          // With any other result no flag is set and the step loop starts over with the same item.
          if (saved == kTilbakeTilMeny) {
            if (series.STARTAAR < 1900) series.STARTAAR += 1900;
            back_to_menu = true;
          } else if (saved == kLagringFeilet) {
            status = status == 0 ? 1 : status;
            leave();
            return;
          }
        } else {
          file_listing(output_name, "skrives til");
          say(" Men filformat er ikke satt. Vennligst velg FILFORM.");
          back_to_menu = true;
        }
      }
    }
  }
}

}  // namespace vardolin
