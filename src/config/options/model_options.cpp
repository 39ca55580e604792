// LesOpsjoner: the model program's option declarations, hidden groups,
// help and version, conflicts and the run code.
#include "config/options/model_options.hpp"

#include <cstdlib>

#include "config/options/option_package.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

#ifndef VARDOLIN_ACCESS_CODE_A
// A build may define its own codes. They should be three characters long: unlocked compares three,
// and uppers and lowers report a longer code as cut.
#define VARDOLIN_ACCESS_CODE_A "DEV"
#endif
#ifndef VARDOLIN_ACCESS_CODE_B
#define VARDOLIN_ACCESS_CODE_B "HPC"
#endif
#ifndef VARDOLIN_BUILD_LABEL
#define VARDOLIN_BUILD_LABEL "linux"
#endif

namespace vardolin {

ProgramvalgRecord Programvalg;
std::optional<std::vector<std::int32_t>> TavokuttUker;
bool TavokuttOppgitt = false;
std::optional<std::vector<std::int32_t>> PrintIteraListe;

namespace {

constexpr std::string_view kVerb = "vardolin";
// These strings are also the declarations: a keyword that is missing here is an unknown option on
// the command line. Each string starts with a blank because parse takes "-" as the start of an
// option only after a blank, so the strings can simply be joined.
constexpr std::string_view kBaseDefaults =
    " -forts .f. -sim .f. -newhead .f. -nohead .f. -tavokutt 0 -printall .f. -simconvex .f. -kalib .f."
    " -sekv .f. -bruv .f. -nocutsave .f. -startcut .f.";
// Keywords have at most 10 characters. The dictionary keeps names of 20, and the copy stored under
// "_vardolin_" uses 10 of them, so "_vardolin_printitera" just fits and a longer keyword would be
// cut.
constexpr std::string_view kGroupADefaults =
    " -printitera 0 -strategi .f. -coldstart .f. -nomaster .f. -fixedorder .f. -printlp .f.";
constexpr std::string_view kGroupBDefaults = " -nytrekk .f. -nomaster .f. -fixedorder .f. -job .f.";
constexpr std::string_view kHelpDefaults = " -h .f. -help .f. -v .f. -version .f. ";
constexpr std::string_view kHelpText =
    "Please consult the provided documentation or contact Talvex Energy Research.";
// The line after it: where the documentation of the options is.
constexpr std::string_view kHelpGuide = "The options and what they do: docs/user-guide.md, section Running.";

struct Groups {
  bool a = false;
  bool b = false;
};

Groups& groups() {
  static Groups g;
  return g;
}

// True when the first three characters of VARDOPTS equal the code, all in
// upper case or all in lower case.
bool unlocked(std::string_view vardopts, std::string_view code) {
  if (vardopts.size() < 3) return false;
  // Upper and lower case are compared as whole words, so a mixed-case value unlocks nothing.
  // Characters after the third are ignored.
  const std::string_view first = vardopts.substr(0, 3);
  return first == uppers(code, 3) || first == lowers(code, 3);
}

std::string key(std::string_view keyword) { return std::string(kVerb) + "_" + std::string(keyword); }

// The lowest bit decides, so both -1 (the true value of lget) and 1 count as on.
bool on(std::int32_t flag) { return (flag & 1) != 0; }

}  // namespace

std::string vardolin_version_text() { return std::string("10.2.0/") + VARDOLIN_BUILD_LABEL; }

bool option_group_a_active() { return groups().a; }
bool option_group_b_active() { return groups().b; }

// The option dictionary is separate and keeps its content; reset_options clears that one.
void reset_model_options() {
  Programvalg = ProgramvalgRecord{};
  TavokuttUker.reset();
  TavokuttOppgitt = false;
  PrintIteraListe.reset();
  groups() = Groups{};
}

KjorekontrollRecord Kjorekontroll_mal() { return KjorekontrollRecord{}; }

void options_with_help(std::string_view verb, std::string_view defaults) {
  const std::string all = std::string(defaults) + std::string(kHelpDefaults);
  options(verb, all);
}

bool help_and_version(std::string_view verb, std::string_view help1, std::string_view help2,
                      std::string_view help3) {
  const std::string v(verb);
  // lget ends the run on a value that is not a logical, so a bad "-h" value does not get past this
  // line.
  const bool help = on(lget(v + "_h")) || on(lget(v + "_help"));
  const bool version = on(lget(v + "_v")) || on(lget(v + "_version"));
  if (is_master()) {
    if (version) {
      console_write_line(" " + v + "-" + std::string(trimmed_both(vardolin_version_text())) + " :: " +
                         kVardolinBuildDate);
    }
    if (help) {
      for (std::string_view text : {help1, help2, help3}) {
        const std::string_view t = trimmed_both(text);
        if (!t.empty()) console_write_line(" " + std::string(t));
      }
      console_write_line("");
    }
  }
  // The answer is the same on every process although only the master has written, so all of them
  // can take the same branch afterwards.
  return help || version;
}

std::string LesOpsjonerKopi(KjorekontrollRecord& /*kjorekontroll*/) {
  ProgramvalgRecord& pv = Programvalg;
  // Options of a locked group are not read later, so these zeros are their final values.
  pv.forts = pv.sim = pv.newhead = pv.nohead = pv.coldstart = pv.nomaster = 0;
  pv.master_sluttsim = pv.printlp = pv.fixedorder = pv.strategi = pv.job = pv.nytrekk = 0;
  // get_int_list replaces a list only when the new one is longer than the count it is given;
  // starting from 0 lets any non-empty week list through.
  pv.AntTavokuttUker = 0;
  TavokuttOppgitt = false;
  pv.hogdekorreksjon = -1;
  groups() = Groups{};

  const char* env = std::getenv("VARDOPTS");
  std::string vardopts = env == nullptr ? std::string() : std::string(env);
  if (vardopts.size() > 16) vardopts.resize(16);
  groups().a = unlocked(vardopts, VARDOLIN_ACCESS_CODE_A);
  groups().b = unlocked(vardopts, VARDOLIN_ACCESS_CODE_B);

  std::string defaults(kBaseDefaults);
  if (groups().a) defaults += kGroupADefaults;
  if (groups().b) defaults += kGroupBDefaults;
  return defaults;
}

namespace {

// A quiet parse of the command line before the run proper; true when every
// switch of `keys` reads as a logical, and `any` then tells whether one of
// them is on. A command line with an error gives false: LesOpsjoner
// reports it later.
bool quiet_switches(std::initializer_list<std::string_view> keys, bool& any) {
  KjorekontrollRecord unused = Kjorekontroll_mal();
  // This call also sets the groups from VARDOPTS, so hidden options are declared here exactly as
  // in the real parse.
  const std::string defaults = LesOpsjonerKopi(unused) + std::string(kHelpDefaults);
  int status = 0;
  set_option_messages_quiet(true);
  // Passing a status makes options return after a parse error instead of ending the run. The
  // dictionary stays filled afterwards; the next parse declares the same options again and so puts
  // the defaults back first.
  options(kVerb, defaults, &status);
  bool ok = status == 0;
  any = false;
  // The loop goes on after a switch that is on, because a bad value in a later key must still turn
  // the result to false.
  for (std::string_view k : keys) {
    if (!ok) break;
    const std::optional<std::int32_t> flag = lget_checked(key(k));
    ok = flag.has_value();
    any = ok && (any || on(*flag));
  }
  set_option_messages_quiet(false);
  return ok;
}

}  // namespace

bool help_or_version_answered() {
  bool asked = false;
  // When this passes, the four switches are known to read as logicals, so help_and_version can
  // read them again from the filled dictionary without ending the run.
  if (!quiet_switches({"h", "help", "v", "version"}, asked) || !asked) return false;
  (void)help_and_version(kVerb, kHelpText, kHelpGuide);
  return true;
}

bool lockstep_asked() {
  bool asked = false;
  KjorekontrollRecord unused = Kjorekontroll_mal();
  (void)LesOpsjonerKopi(unused);
  // In a locked group "nomaster" is not declared, and lget_checked reads an undeclared name as
  // true. Without this test a plain run would seem to ask for the scheme.
  if (!groups().a && !groups().b) return false;
  return quiet_switches({"nomaster"}, asked) && asked;
}

void LesOpsjoner(KjorekontrollRecord& kjorekontroll) {
  ProgramvalgRecord& pv = Programvalg;
  const std::string defaults = LesOpsjonerKopi(kjorekontroll);
  options_with_help(kVerb, defaults);
  if (help_and_version(kVerb, kHelpText, kHelpGuide)) trace_finish();

  lget_into(key("forts"), pv.forts);
  lget_into(key("sim"), pv.sim);
  lget_into(key("newhead"), pv.newhead);
  lget_into(key("nohead"), pv.nohead);
  lget_into(key("printall"), kjorekontroll.PrintAll);
  lget_into(key("simconvex"), kjorekontroll.SimKonveks);
  lget_into(key("kalib"), kjorekontroll.Kalibrering);
  lget_into(key("sekv"), kjorekontroll.Sekvensiell);
  lget_into(key("bruv"), kjorekontroll.BruvKobling);
  lget_into(key("nocutsave"), kjorekontroll.IkkeLagreKutt);
  lget_into(key("startcut"), kjorekontroll.StartKutt);
  // The group tests are needed, not just a saving: the names of a locked group are not in the
  // dictionary, and lget would return true for them.
  if (groups().b) {
    lget_into(key("job"), pv.job);
    lget_into(key("nytrekk"), pv.nytrekk);
    lget_into(key("fixedorder"), pv.fixedorder);
    lget_into(key("nomaster"), pv.nomaster);
  }
  if (groups().a) {
    lget_into(key("coldstart"), pv.coldstart);
    lget_into(key("strategi"), pv.strategi);
    lget_into(key("fixedorder"), pv.fixedorder);
    lget_into(key("nomaster"), pv.nomaster);
    lget_into(key("printlp"), pv.printlp);
    get_int_list(pv.AntPrintIteraListe, PrintIteraListe, key("printitera"));
  }
  get_int_list(pv.AntTavokuttUker, TavokuttUker, key("tavokutt"));
  // The default "0" also yields a list, with the single week 0 and the count 1, so the list alone
  // cannot show whether the user asked for weeks.
  TavokuttOppgitt = option_given(key("tavokutt"));

  if (on(pv.nohead)) pv.hogdekorreksjon = 0;
  // The order of these checks decides the outcome. With -sim -forts -newhead, FORT goes first and
  // NEWHEAD survives; were the last check made first, NEWHEAD would be lost to an option that is
  // itself dropped.
  if (on(pv.sim) && on(pv.forts)) {
    pv.forts = 0;
    trace_add_warning(100, "incompatible options: SIM and FORT - FORT reset to .FALSE.");
  }
  if (on(pv.sim) && on(pv.strategi)) {
    pv.strategi = 0;
    trace_add_warning(100, "incompatible options: SIM and STRATEGI - STRATEGI reset to .FALSE., running ONLY SIM");
  }
  // NOHEAD has already set the head correction to 0 above, so it is switched on again together
  // with the reset.
  if (on(pv.newhead) && on(pv.nohead)) {
    pv.nohead = 0;
    pv.hogdekorreksjon = -1;
    trace_add_warning(100, "incompatible options: NEWHEAD and NOHEAD - NOHEAD reset to .FALSE.");
  }
  if (on(pv.forts) && on(pv.newhead)) {
    pv.newhead = 0;
    trace_add_warning(100, "incompatible options: FORT and NEWHEAD - NEWHEAD reset to .FALSE.");
  }

  // This must follow the conflict checks, since it relies on sim and forts not both being on. A
  // pure simulation also overrides the value read from -nocutsave.
  if (on(pv.sim)) {
    pv.kjorekode = 10;
    kjorekontroll.NyeKutt = -1;
    kjorekontroll.IkkeLagreKutt = -1;
    kjorekontroll.FraLagredeKutt = -1;
  } else if (on(pv.forts)) {
    pv.kjorekode = 1;
    kjorekontroll.NyeKutt = -1;
    kjorekontroll.FraLagredeKutt = -1;
  } else {
    // NyeKutt is not set in a normal run and keeps what the caller's record holds, which is true
    // in the Kjorekontroll_mal template.
    pv.kjorekode = 0;
    kjorekontroll.FraLagredeKutt = 0;
  }
  if (on(kjorekontroll.StartKutt)) kjorekontroll.Startkuttmodus = 1;
}

}  // namespace vardolin
