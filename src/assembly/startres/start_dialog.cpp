// The start-reservoir entry: the prompt loop and its codes, and the question
// for the filling of one module.
#include "assembly/startres/start_dialog.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "restrictions/model/dyn_model.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_output.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/file_answers.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/prompts.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/message_record.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

namespace {

// Lets the user set the start filling of the reservoirs. Startmagasin asks for a code in a loop
// and passes it on; the codes change the shared argument struct, whose fillings are kept as
// volumes whatever unit is shown. The unit lives in the context, so a choice made in one question
// holds for the next. D and SL load the week restrictions and share one distribution step,
// returning -1 to go on at the prompt. RETURN or an exit word ends the loop, after excluded
// modules, marked by negative capacity, are set to 0.
inline std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i - 1); }

// Keyword codes of the prompt (the order of its keyword list).
constexpr std::string_view kPromptKeywords = "A F U M P G , D RF WF SL";
// The order must follow kPromptKeywords: the eleven keywords take 1..11, escape 12 and a module
// 13. M, P and G must also stay next to each other, since the unit code is computed from their
// distance to kM.
enum PromptCode { kA = 1, kF, kU, kM, kP, kG, kComma, kD, kRF, kWF, kSL, kEscape, kModule };

// Question formats: RETURN ("," keyword 1), escape 2, a value 3; and with
// the unit keywords: RETURN 1, M P G 2..4, escape 5, a value 6.
constexpr std::string_view kValueFormat = ",<> , ?";
constexpr std::string_view kUnitFormat = ",<> , M P G ?";

// Text placed one blank after the last non-blank character of the prompt.
void place(std::string& prompt, std::string_view piece) {
  prompt.resize(static_cast<std::size_t>(TRIMLEN(prompt)));
  prompt += ' ';
  prompt += piece;
}

// Asks one real with the shown value and limits. Returns 0 with the value,
// 1 for an escape (an exit word included), 2 for a request for help.
int ask_real(std::string_view prompt, std::string_view unit, float& value, float low, float high) {
  // Seeded with the shown value, so a skipped question hands it back. On an escape or a request
  // for help the caller's value is not changed.
  float v[1] = {value};
  int count = 1;
  const int code = FLEX_REALS(unit, v, prompt, kValueFormat, count, low, high);
  // A skipped question (0) keeps the shown value.
  if (code == 0 || code == 1 || code == 3) {
    value = v[0];
    return 0;
  }
  if (code == 2) return 1;
  return 2;
}

// Shown when either of the two questions of code D is answered with a request for help; the
// question is then asked again.
void help_damping() {
  console_write_line("");
  console_write_line(" Alle reguleringsmagasin f}r lik dempning etter den innleste regulerings-");
  console_write_line(" grad n}r ikke dette kommer i konflikt med innleste magasingrenser.");
  console_write_line(" Buffermagasin vil f|lge sin innleste styrekurve.");
  console_write_line("");
  console_write_line(" For } unng} at de d}rlig regulerte magasin f}r for liten fylling leses inn");
  console_write_line(" en minimumsfylling som gjelder for alle reguleringsmagasin.");
}

// The SL line appears only when `sl` is set, so the help does not offer a code the prompt lacks.
void help_prompt(bool sl) {
  console_write_line("");
  console_write_line(" Kode :  Forklaring");
  console_write_line(" " + std::string(19, '-'));
  if (sl) console_write_line("  SL  :  Startmagasinene settes tiln{rmet lik sluttmagasin");
  for (std::string_view l : {"  D   :  Summagasinet fordeles slik at alle reguleringsmagasin",
                             "         f}r lik dempning etter innlest reguleringsgrad",
                             "         (Buffermagasin f|lger styrekurven)",
                             "  A   :  Alle magasin f}r samme fyllingsprosent; kan tastes inn som",
                             "         prosent eller som sum energi (GWh) i enmagasinmodellen",
                             "  F   :  Fortl|pende innlesing for alle magasin",
                             "  U   :  Utskrift av fylling for alle magasin",
                             "  RF  :  Innlesing av magasinfylling fra fil",
                             "  WF  :  Lagring av magasinfylling p} fil",
                             " Fylling for ett magasin endres ved } taste navn eller nr. p} modulen.", "",
                             " Benevning endres ved } taste:"})
    console_write_line(l);
  console_write_line(" " + std::string(29, '-'));
  for (std::string_view l : {"  M   :  Millioner kubikk", "  P   :  Prosent", "  G   :  GWh", "",
                             " RETURN avslutter innlesingen."})
    console_write_line(l);
}

void help_module(std::string_view heading, std::int32_t number, std::string_view name, std::string_view unit,
                 float capacity, float ekv) {
  CLEAR_SCREEN();
  console_write_line("");
  console_write_line("");
  console_write_line(std::string(15, ' ') + "I N N L E S I N G   A V   M A G A S I N N I V ]");
  console_write_line("");
  std::string l = " ANGI " + format_a(heading, 13) + " FOR MODUL";
  append_i(l, number, 5);
  console_write_line(l + ", " + fixed_width(name, 20));
  console_write_line(" MED BENEVNING: " + std::string(unit));
  console_write_line("");
  l = " MAKSIMALT MAGASININNHOLD ER:";
  append_f(l, capacity, 8, 1);
  l += " MM3";
  // The equivalent turns volume into energy: 200 MM3 with ekv 0.5 is shown as 100.0 GWH.
  append_f(l, capacity * ekv, 8, 1);
  console_write_line(l + " GWH");
  console_write_line("");
  console_write_line("");
  console_write_line(" BENEVNING FOR INNLESING AV MAGASIN KAN ENDRES VED ] TASTE:");
  console_write_line("");
  for (std::string_view u : {"M   -   MM3", "P   -   PROSENT", "G   -   GWH"}) console_write_line(std::string(9, ' ') + std::string(u));
  console_write_line("");
  console_write_line(" DEN VALGTE BENEVNING GJELDER DA TIL NY VELGES, ELLER TIL NESTE GANG");
  console_write_line(" PROGRAMMET KJ\\RES.");
}

// Excluded modules (negative capacity) end with start filling 0.
void clear_excluded(const Startmagasinargumenter& a) {
  for (std::int32_t i = 1; i <= a.N; ++i)
    if (a.kapasitet[at(i)] < 0.0F) a.fyll[at(i)] = 0.0F;
}

// With ekv as one factor this turns volumes into total energy: volumes 100 and 50 with equivalents
// 0.5 and 0.2 give 60.
float dot(std::span<const float> x, std::span<const float> y, std::int32_t n) {
  float s = 0.0F;
  for (std::int32_t i = 1; i <= n; ++i) s += x[at(i)] * y[at(i)];
  return s;
}

// Steps common to D and SL: the minimum per cent p applied to the regulated
// modules, the control curve of the others as volumes, the total, and the
// distribution.
void distribute(Startmagasinargumenter& a, StartmagasinKontekst& k, float total, float p, float L) {
  for (std::int32_t i = 1; i <= a.N; ++i) {
    if (a.Reguleringsflagg[at(i)] <= 0) continue;
    // Raises the lower limit to p per cent of capacity without passing the upper limit. With p =
    // 20, capacity 100 and lower limit 10, it becomes 20, or 15 when the upper limit is 15. A
    // lower limit already above p per cent stays.
    a.nedre[at(i)] = std::min(std::max(p / 100.0F * a.kapasitet[at(i)], a.nedre[at(i)]), a.ovre[at(i)]);
    a.fyll[at(i)] = a.styrekurve[at(i)] / 100.0F * a.kapasitet[at(i)];
  }
  // From here styrekurve holds two units: still per cent for regulated modules, but volume for the
  // others. The sum below depends on this, and so does a second run, which needs the curve fetched
  // afresh.
  ProsentTilVolumValgte(1, a.N, a.Reguleringsflagg, a.styrekurve, a.kapasitet, a.ovre, a.nedre);
  // An excluded module outside regulation must not bring a fixed volume into the distribution.
  for (std::int32_t i = 1; i <= a.N; ++i)
    if (a.Reguleringsflagg[at(i)] < 1 && a.kapasitet[at(i)] < 0.0F) a.styrekurve[at(i)] = 0.0F;
  // Once SL has been chosen, the total passed in is replaced by the energy of the control curve,
  // but not less than L, the energy of the lower limits.
  if (*a.sl_utfort) {
    float sum = 0.0F;
    for (std::int32_t i = 1; i <= a.N; ++i) {
      const float v = a.Reguleringsflagg[at(i)] > 0 ? a.styrekurve[at(i)] / 100.0F * a.kapasitet[at(i)]
                                                    : a.styrekurve[at(i)];
      sum += v * a.ekv[at(i)];
    }
    total = std::max(L, sum);
  }
  // Collects the input of the distribution. The fixed volumes come from styrekurve, so the
  // conversion above must be done first; the result goes into a.fyll.
  Fordelingsdata d;
  d.N = a.N;
  d.ekv = a.ekv;
  d.fullvolum = a.kapasitet;
  d.Reguleringsgrad = a.Reguleringsgrad;
  d.regvolum = a.kapasitet;
  d.fastvolum = a.styrekurve;
  d.fast_del = true;
  d.K = a.K;
  d.sortert = a.sortert;
  d.Reguleringsflagg = a.Reguleringsflagg;
  d.total = total;
  d.ovre = a.ovre;
  d.nedre = a.nedre;
  d.toleranse = 0.1F;
  FordelMagasinenergi(d, a.fyll, k.fordeling);
  *a.endret = true;
}

// Code D. Returns -1 to go back to the prompt, else the entry's status.
int code_damping(Startmagasinargumenter& a, StartmagasinKontekst& k) {
  // Where SL is not offered the window starts one week before the start week, but not before week
  // 1: start week 20 gives 19, and 1 gives 1.
  const std::int32_t w = a.sl_tillatt ? a.startuke : std::max(a.startuke - 1, 1);
  if (const int st = LastDynVindu(a.dyn_enhet, a.N, a.NPUMP, a.NUKER, w, a.sluttuke, a.sl_tillatt, *a.tabell);
      st != 0)
    return st;
  const float C = dot(a.kapasitet, a.ekv, a.N);
  // The total is asked in GWh or per cent only, so MM3 is switched to per cent. The switch stays
  // in force for later questions.
  if (k.enhet.kode == 1) k.enhet.kode = 2;
  HentUkeRestriksjoner(a.N, a.sl_tillatt ? a.sluttuke : w, a.ovre, a.nedre, a.styrekurve, a.ekv, *a.tabell);
  // Done after the restrictions are fetched and before the sums, so that excluded modules add
  // nothing to U, L and E, which serve as limits and shown value.
  for (std::int32_t i = 1; i <= a.N; ++i) {
    if (a.kapasitet[at(i)] >= 0.0F) continue;
    a.ekv[at(i)] = a.ovre[at(i)] = a.nedre[at(i)] = 0.0F;
  }
  const float U = dot(a.ovre, a.ekv, a.N);
  const float L = dot(a.nedre, a.ekv, a.N);
  const float E = dot(a.fyll, a.ekv, a.N);
  const float Cs = C != 0.0F ? C : 1e-30F;  // no capacity: per cents of nothing stay 0
  // The inner loop repeats the total after help; the outer one returns to the total when the
  // question for the minimum is escaped.
  for (;;) {
    float total = 0.0F, fraction = 0.0F;
    for (;;) {
      int r;
      if (k.enhet.kode == 3) {
        float v = E;
        r = ask_real("Sum magasinfylling", "GWh", v, L, U);
        total = v;
        // The share of capacity limits the next question: 300 GWh of 400 gives 0.75, so the
        // minimum filling may be at most 75 per cent.
        fraction = v / Cs;
      } else {
        float v = E * 100.0F / Cs;
        r = ask_real("Sum magasinfylling", "%", v, L * 100.0F / Cs, U * 100.0F / Cs);
        total = C * v / 100.0F;
        fraction = v / 100.0F;
      }
      // Leaving here gives up the code before anything is distributed.
      if (r == 1) return -1;
      if (r == 0) break;
      help_damping();
    }
    // The proposed minimum is the energy of the lower limits as a share of the capacity.
    float p = L * 100.0F / Cs;
    int r;
    while ((r = ask_real("Minste magasinfylling", "%", p, 0.0F, fraction * 100.0F)) == 2) help_damping();
    if (r == 1) continue;  // back to the total
    distribute(a, k, total, p, L);
    return -1;
  }
}

// Code SL. Returns -1 to go back to the prompt, else the entry's status.
int code_sl(Startmagasinargumenter& a, StartmagasinKontekst& k) {
  *a.sl_utfort = true;
  // Fillings the user has already changed are not overwritten; only the SL flag is set then.
  if (*a.endret) return -1;
  if (const int st = LastDynVindu(a.dyn_enhet, a.N, a.NPUMP, a.NUKER, a.startuke, a.sluttuke, true, *a.tabell);
      st != 0)
    return st;
  const float C = dot(a.kapasitet, a.ekv, a.N);
  if (k.enhet.kode == 1) k.enhet.kode = 2;
  // The restrictions of the end week are used, as the start fillings are to approach the end
  // fillings.
  HentUkeRestriksjoner(a.N, a.sluttuke, a.ovre, a.nedre, a.styrekurve, a.ekv, *a.tabell);
  for (std::int32_t i = 1; i <= a.N; ++i) {
    if (a.kapasitet[at(i)] >= 0.0F) continue;
    a.ovre[at(i)] = a.nedre[at(i)] = 0.0F;
  }
  const float L = dot(a.nedre, a.ekv, a.N);
  // The minimum is not asked for but taken from the lower limits: L = 80 and C = 400 give 20 per
  // cent.
  const float p = C != 0.0F ? L * 100.0F / C : 0.0F;
  // The total of 0 is only a placeholder: sl_utfort is set, so distribute computes its own.
  distribute(a, k, 0.0F, p, L);
  return -1;
}

constexpr std::string_view kReadFilePrompt = "Filnavn for magasinfyllingene";
constexpr std::string_view kWriteFilePrompt = "Filnavn for lagring av magasinfyllingene";

// Asks a file name; false for an escape or an empty name.
bool ask_name(std::string_view prompt, std::string& name) {
  std::string texts[1] = {std::string()};
  int count = 1;
  const int code = FLEX_TEXT(texts, prompt, ",", count, 60);
  // Only code 3, an entered text, goes on. A name of blanks is trimmed to nothing and counts as no
  // name.
  if (code != 3) return false;
  name = std::string(trimmed_both(texts[0]));
  return !name.empty();
}

// Code RF: the fillings from a value-list file, clamped to 0..capacity.
void code_read_file(Startmagasinargumenter& a) {
  std::string name;
  int unit = 0;
  // Asks until a file opens. An escape leaves the fillings and the changed flag as they were.
  for (;;) {
    if (!ask_name(kReadFilePrompt, name)) return;
    unit = FREE_UNIT();
    const int st = opeseq_rw(unit, name, "OLD");
    flex_note_file_answer(name, st != 0);
    if (st == 0) break;
    ERMSG(st);
    // From a file or a pipe the name is refused; the question then takes the queued EXIT.
    (void)flex_refuse_batch_answer(name, kReadFilePrompt);
  }
  // The options refer to this array, so it must live until LesVerdiliste has returned.
  const float zero[1] = {0.0F};
  Verdilisteoppsett o;
  o.maks_linjer = 5 * a.N;
  o.nedre = zero;
  o.ovre = a.kapasitet;
  o.alle_moduler = true;
  o.Reguleringsflagg = a.Reguleringsflagg;
  o.verdier_pr_linje = 1;
  o.ld = a.N;
  std::vector<std::int32_t> found;
  LesVerdiliste(unit, a.N, a.modulnavn, o, a.fyll, found);
  (void)CLOSE_UNIT(unit);
  // The upper limit of an excluded module is its negative capacity, so whatever was stored for it
  // is replaced by 0.
  for (std::int32_t i = 1; i <= a.N; ++i)
    if (a.kapasitet[at(i)] < 0.0F) a.fyll[at(i)] = 0.0F;
  *a.endret = true;
}

// Code WF: the fillings written as a value list. The file is written under a
// temporary name beside it and renamed over it only when complete.
void code_write_file(const Startmagasinargumenter& a) {
  for (;;) {
    std::string name;
    if (!ask_name(kWriteFilePrompt, name)) return;
    // Writing to a neighbouring name leaves an existing file of the chosen name whole until the
    // new one is complete.
    const std::string temporary = name + ".tmp";
    const int unit = FREE_UNIT();
    int st = opeseq(unit, temporary, "REPLACE", "WRITE");
    if (st == 0) {
      st = SkrivVerdiliste(unit, a.N, a.modulnavn, a.N, 1, a.fyll, 1, 0);
      // An incomplete temporary file is deleted on closing. A failed close counts as a failed
      // write, because buffered data may be lost only then.
      const int closed = CLOSE_UNIT(unit, st == 0 ? "KEEP" : "DELETE");
      if (st == 0) st = closed;
      if (st == 0) {
        std::error_code ec;
        // The error_code form reports a failure without throwing, so a refused rename takes the
        // same path as a failed write.
        std::filesystem::rename(os_path(temporary), os_path(name), ec);
        if (!ec) return;
        // The removal reuses ec and overwrites the rename's error, so a status of its own is set
        // for the report below.
        std::filesystem::remove(os_path(temporary), ec);
        st = kIoRefused;
      }
    }
    // Reached by any failure to open, write, close or rename; after the message the name is asked
    // for again.
    console_write_line(" Feil ved }pning av " + name);
    Meldingspost m;
    m.code = 4011;
    m.texts[0] = name.substr(0, 40);
    send_message(m);
    ERMSG(st);
    (void)flex_refuse_batch_answer(name, kWriteFilePrompt);
  }
}

}  // namespace

// Shows the filling in the current unit and converts the answer back to volume. A unit keyword
// changes the shared unit and repeats the question, so the choice also holds for the modules asked
// later. svar becomes 1 for an answer and -1 for an escape, which leaves fyll alone.
void LesMagasinnivaa(Enhetskode& enhet, std::int32_t modulnummer, std::string_view modulnavn, float ekv,
                     float kapasitet, float& fyll, std::int32_t& svar, std::string_view overskrift) {
  std::string prompt = "Modul ";
  append_i(prompt, modulnummer, 5);
  prompt = std::string(trimmed(fixed_width(prompt + " " + std::string(modulnavn), 60)));
  for (;;) {
    std::int32_t code = enhet.kode;
    // If ABJOB returns, the question goes on in MM3; the unit kept in enhet is not changed.
    if (code < 1 || code > 3) {
      std::string l = " IBEN";
      append_i(l, code, 6);
      console_write_line(l);
      ABJOB();
      code = 1;
    }
    // The limit is five times the capacity in each unit: capacity 200 with ekv 0.5 allows 1000
    // MM3, 500 per cent or 500 GWH.
    float shown = fyll, high = 5.0F * kapasitet;
    std::string_view unit = "MM3";
    if (code == 2) {
      shown = kapasitet != 0.0F ? fyll * 100.0F / kapasitet : 0.0F;  // no per cent of nothing
      unit = "%  ";
      high = 500.0F;
    } else if (code == 3) {
      shown = fyll * ekv;
      unit = "GWH";
      high = 5.0F * kapasitet * ekv;
    }
    float v[1] = {shown};
    int count = 1;
    const int r = FLEX_REALS(unit, v, prompt, kUnitFormat, count, 0.0F, high);
    if (r >= 2 && r <= 4) {
      // Answers 2, 3 and 4 are the keywords M, P and G and become the unit codes 1, 2 and 3. The
      // loop then converts the same filling to the new unit.
      enhet.kode = r - 1;
      continue;
    }
    if (r == 5) {
      svar = -1;
      return;
    }
    // A skipped question or RETURN goes through the same conversion as a typed value, with the
    // shown value in v. In per cent, 50 of capacity 200 gives 100; in GWH the tiny addend avoids a
    // division by zero when ekv is 0.
    if (r == 0 || r == 1 || r == 6) {
      if (code == 1)
        fyll = v[0];
      else if (code == 2)
        fyll = v[0] * kapasitet / 100.0F;
      else
        fyll = v[0] / (ekv + 1e-30F);
      svar = 1;
      return;
    }
    help_module(overskrift, modulnummer, modulnavn, unit, kapasitet, ekv);
  }
}

int Startmagasin(Startmagasinargumenter& a, StartmagasinKontekst& k) {
  std::string prompt = " " + std::string(a.overskrift);
  place(prompt, ": Tast");
  if (a.sl_tillatt) place(prompt, "SL(uttmag),");
  place(prompt, "D(empning),");
  place(prompt, "A(lle), F(ortl|pende), modul, RETURN eller annen kode");
  // Limits the prompt to 120 characters, then removes the blanks that the padding added.
  prompt = fixed_width(prompt, 120);
  prompt.resize(static_cast<std::size_t>(TRIMLEN(prompt)));

  // Number and name lists run parallel over modules 1..N, so the index found by the prompt serves
  // both and also the module arrays.
  std::vector<int> numbers(a.modulnummer.begin(), a.modulnummer.begin() + a.N);
  std::vector<std::string> names;
  for (std::int32_t i = 1; i <= a.N; ++i) names.push_back(fixed_width(a.modulnavn[at(i)], 20));

  for (;;) {
    int index = 0;
    // Returns a keyword code, or kModule with the module's position in index.
    const int code = FLEX_CHANGE(index, numbers, names, prompt, kPromptKeywords, 11, -1, 1, a.N);
    // An exit word ends the entry as RETURN does (a run at the end of its
    // answers must not ask for ever).
    const bool exit_word = code == kEscape && FLEX_EXIT_CODE('E') == 2;
    if (code == kComma || exit_word) {
      clear_excluded(a);
      return 0;
    }
    switch (code) {
      case kA: {
        // MM3 is no unit for the common filling, so it gives way to per cent, also for later
        // questions.
        if (k.enhet.kode == 1) k.enhet.kode = 2;
        const float E = dot(a.fyll, a.ekv, a.N);
        const float C = dot(a.kapasitet, a.ekv, a.N);
        float percent = 0.0F;
        int r;
        if (k.enhet.kode == 3) {
          float v = E;
          while ((r = ask_real("Sum magasinfylling", "GWh", v, 0.0F, C)) == 2) {
          }
          // An energy answer becomes a common share: 150 GWh of 600 is 25 per cent, and each
          // module then gets 25 per cent of its own capacity.
          percent = C != 0.0F ? v / C * 100.0F : 0.0F;
        } else {
          percent = C != 0.0F ? E * 100.0F / C : 0.0F;
          while ((r = ask_real("Fylling i % for alle magasin", "%", percent, 0.0F, 100.0F)) == 2) {
          }
        }
        // An escape leaves the switch before any filling is changed.
        if (r == 1) break;
        // Excluded modules get a tiny negative filling here, which clear_excluded sets to 0 when
        // the entry ends.
        for (std::int32_t i = 1; i <= a.N; ++i) a.fyll[at(i)] = a.kapasitet[at(i)] * percent / 100.0F;
        *a.endret = true;
        break;
      }
      case kF: {
        // The modules to ask are listed beforehand, so going back leads to the module asked before
        // and not to a skipped one. The capacity limit also keeps out excluded modules.
        std::vector<std::int32_t> visit;
        for (std::int32_t i = 1; i <= a.N; ++i)
          if ((a.besoksregel > 0 || a.Reguleringsflagg[at(i)] > 0) && a.kapasitet[at(i)] > 0.1F) visit.push_back(i);
        std::size_t pos = 0;
        bool back_to_prompt = false;
        while (pos < visit.size()) {
          const std::int32_t i = visit[pos];
          std::int32_t svar = 0;
          LesMagasinnivaa(k.enhet, a.modulnummer[at(i)], a.modulnavn[at(i)], a.ekv[at(i)], a.kapasitet[at(i)],
                          a.fyll[at(i)], svar, a.overskrift);
          // The exit state decides the next step: 2 ends the whole entry, 1 goes back one module,
          // or to the prompt from the first, and anything else moves on.
          const int x = FLEX_EXIT_CODE('E');
          if (x == 2) {
            clear_excluded(a);
            return 0;
          }
          if (x == 1) {
            if (pos == 0) {
              back_to_prompt = true;
              break;
            }
            --pos;
          } else {
            ++pos;
          }
        }
        if (!back_to_prompt) *a.endret = true;
        break;
      }
      case kU:
        if (const int st = SkrivMagasinfylling(a.N, a.modulnummer, a.modulnavn, k.enhet.kode, a.kapasitet, a.fyll,
                                               a.ekv);
            st != 0)
          return st;
        break;
      case kM:
      case kP:
      case kG:
        // kM, kP and kG give 1, 2 and 3, the codes for MM3, per cent and GWh.
        k.enhet.kode = code - kM + 1;
        break;
      case kD:
        // A status of 0 or more ends the entry and goes to the caller; -1 stays in the loop.
        if (const int st = code_damping(a, k); st >= 0) return st;
        break;
      case kRF:
        code_read_file(a);
        break;
      case kWF:
        code_write_file(a);
        break;
      case kSL:
        // SL where the prompt does not offer it: refused when the answers
        // come from a file or a pipe, else the prompt's codes are shown.
        if (!a.sl_tillatt) {
          if (!flex_refuse_batch_answer("SL", prompt)) help_prompt(false);
          break;
        }
        if (const int st = code_sl(a, k); st >= 0) return st;
        break;
      case kModule:
        // The index is tested before the arrays are read. A module with capacity 0 is still asked;
        // only a negative capacity means excluded.
        if (index >= 1 && index <= a.N && a.kapasitet[at(index)] >= 0.0F) {
          std::int32_t svar = 0;
          LesMagasinnivaa(k.enhet, a.modulnummer[at(index)], a.modulnavn[at(index)], a.ekv[at(index)],
                          a.kapasitet[at(index)], a.fyll[at(index)], svar, a.overskrift);
        } else if (index >= 1 && index <= a.N) {
          // An excluded module is not asked: from a file or a pipe its
          // filling on the next line would land on the prompt.
          (void)flex_refuse_batch_answer(std::string(trimmed(a.modulnavn[at(index)])), prompt);
        }
        break;
      // Any answer without a case of its own, such as an escape that is no exit word, shows the
      // code list and asks again.
      default:
        help_prompt(a.sl_tillatt);
        break;
    }
  }
}

}  // namespace vardolin
