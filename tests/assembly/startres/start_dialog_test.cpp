// Tests of the start-reservoir entry in scripted batch sessions: every code
// of the prompt (A, F, U, M/P/G, D, RF, WF, SL, a module by number or name,
// RETURN) with fillings checked against hand-worked values.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../../util/terminal/session.hpp"
#include "assembly/startres/dialog_tables.hpp"
#include "assembly/startres/start_dialog.hpp"
#include "support/dynmodell_writer.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "util/terminal/file_answers.hpp"
#include "util/terminal/flex.hpp"

namespace vardolin {
namespace {

using test::Input;
using test::run_session;
using test::TempDir;

constexpr int kDynUnit = 121;
constexpr std::int32_t kWeeks = 104;

// Four modules: Aurland (100 Mm3, 1 GWh/Mm3, degree 1), Borgund (excluded:
// a member of a coupled group), Cecilie (200 Mm3, 0.5, degree 2) and the
// buffer reservoir Dalen (40 Mm3, 2).
struct Modules {
  std::vector<float> capacity = {100.0F, -1.0e-7F, 200.0F, 40.0F};
  std::vector<float> upper = {100.0F, 0.0F, 200.0F, 40.0F};
  std::vector<float> lower = {0.0F, 0.0F, 0.0F, 0.0F};
  std::vector<float> curve = {0.0F, 0.0F, 0.0F, 0.0F};
  std::vector<float> ekv = {1.0F, 0.0F, 0.5F, 2.0F};
  std::vector<std::int32_t> numbers = {11, 12, 13, 14};
  std::vector<std::string> names = {"Aurland", "Borgund", "Cecilie", "Dalen"};
  std::vector<float> degree = {1.0F, 1.5F, 2.0F, 1.0F};
  std::vector<std::int32_t> flags = {1, 1, 1, 0};
  std::vector<std::int32_t> sorted = std::vector<std::int32_t>(4, 0);
  std::int32_t K = 0;
  std::vector<float> fill = {10.0F, 0.0F, 20.0F, 5.0F};
  bool sl_done = false;
  bool changed = false;
  DynRestriksjon table;
  Startmagasinargumenter args;

  Modules() {
    SorterReguleringsgrad(4, flags, degree, sorted, K);
    table.VerdierPrModul = 8;
    table.VerdierPrPumpe = 2;
    table.VerdierPrUke = 32;
    args.N = 4;
    args.kapasitet = capacity;
    args.ovre = upper;
    args.nedre = lower;
    args.styrekurve = curve;
    args.ekv = ekv;
    args.modulnummer = numbers;
    args.modulnavn = names;
    args.K = K;
    args.sortert = sorted;
    args.Reguleringsgrad = degree;
    args.Reguleringsflagg = flags;
    args.dyn_enhet = kDynUnit;
    args.NPUMP = 0;
    args.NUKER = kWeeks;
    args.startuke = 10;
    args.sluttuke = 61;
    args.fyll = fill;
    args.sl_utfort = &sl_done;
    args.endret = &changed;
    args.tabell = &table;
  }

  std::string result(int status) const {
    std::string r = std::to_string(status);
    for (float f : fill) {
      char b[32];
      std::snprintf(b, sizeof b, " %.3f", static_cast<double>(f));
      r += b;
    }
    return r + (changed ? " changed" : "") + (sl_done ? " sl" : "");
  }
};

// The restriction file: week 9 (the week before the start week) and week 61
// (the end week) carry the limits, control curves and energy equivalents
// used by D and SL; every other value is 0.
void write_restrictions(const std::string& file) {
  test::DynModellInnhold d = test::standard_dynmodell(4, 0, kWeeks);
  for (float& v : d.weeks) v = 0.0F;
  auto set = [&](int week, int module, float upper, float lower, float curve, float ekv) {
    const std::size_t base = static_cast<std::size_t>((week - 1) * 32 + (module - 1) * 8);
    d.weeks[base] = upper;
    d.weeks[base + 1] = lower;
    d.weeks[base + 2] = curve;
    d.weeks[base + 3] = ekv;
  };
  set(9, 1, 100.0F, 0.0F, 0.0F, 1.0F);
  set(9, 2, 10.0F, 5.0F, 0.0F, 3.0F);
  set(9, 3, 200.0F, 0.0F, 0.0F, 0.5F);
  set(9, 4, 40.0F, 0.0F, 50.0F, 2.0F);
  set(61, 1, 100.0F, 20.0F, 60.0F, 1.0F);
  set(61, 2, 10.0F, 5.0F, 0.0F, 3.0F);
  set(61, 3, 200.0F, 50.0F, 50.0F, 0.5F);
  set(61, 4, 40.0F, 0.0F, 25.0F, 2.0F);
  test::write_dynmodell(file, d);
}

struct EntryRun {
  std::string result;
  std::string output;
};

// Runs the entry in a child with the given answers on standard input.
EntryRun entry(const std::string& answers, bool sl = false, std::int32_t visiting = 1, bool open_table = true) {
  TempDir dir(true);
  write_restrictions(dir.file("DYNMODELL"));
  const std::int32_t length = test::dynmodell_min_length(test::standard_dynmodell(4, 0, kWeeks));
  const auto s = run_session(Input::kFile, answers, [&] {
    std::filesystem::current_path(dir.path());
    FLEX_CONTROL(0, 0, 1);
    if (open_table) {
      int l = length;
      if (opedir(kDynUnit, "DYNMODELL", "OLD", "READ", l) != 0) return std::string("no table");
    }
    Modules m;
    m.args.sl_tillatt = sl;
    m.args.besoksregel = visiting;
    StartmagasinKontekst k;
    const int st = Startmagasin(m.args, k);
    return m.result(st) + " unit " + std::to_string(k.enhet.kode);
  });
  return {s.result, s.output};
}

TEST(StartReservoirEntry, AllReservoirsOnePerCent) {
  struct Case {
    const char* what;
    const char* answers;
    const char* result;
  };
  const Case cases[] = {
      // 50 per cent of every capacity; the excluded module's -5e-8 becomes 0 at RETURN.
      {"per cent", "A\n50\n\n", "0 50.000 0.000 100.000 20.000 changed unit 2"},
      // 90 GWh of 280: 32.142857 per cent.
      {"GWh", "G\nA\n90\n\n", "0 32.143 0.000 64.286 12.857 changed unit 3"},
      {"escape keeps the fillings", "A\n^\n\n", "0 10.000 0.000 20.000 5.000 unit 2"},
      // The shown per cent, 30 GWh of 280, given to every module.
      {"RETURN keeps the per cent shown", "A\n\n\n", "0 10.714 0.000 21.429 4.286 changed unit 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EntryRun r = entry(c.answers);
    EXPECT_EQ(r.result, c.result) << r.output;
  }
}

TEST(StartReservoirEntry, ModuleAfterModule) {
  struct Case {
    const char* what;
    const char* answers;
    std::int32_t visiting;
    const char* result;
  };
  const Case cases[] = {
      {"every module above 0.1 Mm3", "F\n60\n70\n30\n\n", 1, "0 60.000 0.000 70.000 30.000 changed unit 1"},
      {"regulated modules only", "F\n60\n70\n\n", 0, "0 60.000 0.000 70.000 5.000 changed unit 1"},
      {"^ at the first module returns to the prompt", "F\n^\n\n", 1, "0 10.000 0.000 20.000 5.000 unit 1"},
      {"^ goes back one module", "F\n60\n^\n65\n70\n30\n\n", 1, "0 65.000 0.000 70.000 30.000 changed unit 1"},
      {"EXIT ends the entry at once", "F\n60\nEXIT\n", 1, "0 60.000 0.000 20.000 5.000 unit 1"},
      {"unit switched inside the question", "F\nP\n40\nG\n35\n\n\n", 0,
       "0 40.000 0.000 70.000 5.000 changed unit 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EntryRun r = entry(c.answers, false, c.visiting);
    EXPECT_EQ(r.result, c.result) << r.output;
  }
}

TEST(StartReservoirEntry, SingleModulesListingAndHelp) {
  struct Case {
    const char* what;
    const char* answers;
    const char* result;
  };
  const Case cases[] = {
      {"by number", "13\n77\n\n", "0 10.000 0.000 77.000 5.000 unit 1"},
      {"by name, in per cent", "Dalen\nP\n50\n\n", "0 10.000 0.000 20.000 20.000 unit 2"},
      {"an excluded module is not asked", "12\n\n", "0 10.000 0.000 20.000 5.000 unit 1"},
      {"unit codes", "P\nM\nG\n\n", "0 10.000 0.000 20.000 5.000 unit 3"},
      {"SL is ignored when not offered", "SL\n\n", "0 10.000 0.000 20.000 5.000 unit 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EntryRun r = entry(c.answers);
    EXPECT_EQ(r.result, c.result) << r.output;
  }
  const EntryRun listing = entry("U\n\n");
  EXPECT_NE(listing.output.find("  Sum magasinfylling:    30.0 GWh ( 10.7 %)\n"), std::string::npos)
      << listing.output;
  EXPECT_NE(listing.output.find(":   11: Aurland             :    10.0 ::   14: Dalen               :     5.0 :\n"
                                ":   13: Cecilie             :    20.0 ::\n"),
            std::string::npos)
      << listing.output;
  const EntryRun help = entry("^\n\n");
  EXPECT_NE(help.output.find(" Kode :  Forklaring\n " + std::string(19, '-') + "\n  D   :"), std::string::npos)
      << help.output;
  EXPECT_EQ(help.output.find("  SL  :"), std::string::npos);
  EXPECT_NE(entry("^\n\n", true).output.find("  SL  :  Startmagasinene settes tiln{rmet lik sluttmagasin\n"),
            std::string::npos);
  const EntryRun prompt = entry("\n", true);
  // The terminal layer wraps the prompt at the width of its answer line.
  EXPECT_NE(prompt.output.find("Startmagasin : Tast SL(uttmag), D(empning),\n A(lle), F(ortl|pende), "
                               "modul, RETURN eller\n annen kode"),
            std::string::npos)
      << prompt.output;
}

// Answers from a file with the refusal switched on (as in the model's run):
// an answer the prompt does not take ends the entry with a line naming it,
// and the next line (meant for a question that is not asked) is not taken.
TEST(StartReservoirEntry, AnswersThePromptDoesNotTakeAreRefused) {
  const std::string prompt =
      "(question: Startmagasin : Tast D(empning), A(lle), F(ortl|pende), modul, RETURN eller annen kode)";
  const struct {
    const char* what;
    const char* answers;
    const char* line;
  } cases[] = {
      {"an excluded module", "12\n50\n", " Answer refused on line 1 of standard input: 'Borgund' "},
      {"SL not offered", "SL\nA\n50\n\n", " Answer refused on line 1 of standard input: 'SL' "},
      {"an unknown name", "Bygdin\n50\n", " Answer refused on line 1 of standard input: 'Bygdin' "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto s = run_session(Input::kFile, c.answers, [] {
      FLEX_CONTROL(0, 0, 1);
      flex_set_refuse_batch_answers(true);
      Modules m;
      StartmagasinKontekst k;
      const int st = Startmagasin(m.args, k);
      return m.result(st) + " E=" + std::to_string(FLEX_EXIT_CODE('E'));
    });
    EXPECT_EQ(s.result, "0 10.000 0.000 20.000 5.000 E=2") << s.output;
    EXPECT_NE(s.output.find(c.line + prompt + "\n"), std::string::npos) << s.output;
  }
}

TEST(StartReservoirEntry, FillingsFile) {
  TempDir dir(true);
  // WF writes the fillings; A empties them; RF reads them back.
  auto s = run_session(Input::kFile, "WF\nfyll.SMAG\nA\n0\nRF\nfyll.SMAG\n\n", [&] {
    std::filesystem::current_path(dir.path());
    Modules m;
    StartmagasinKontekst k;
    const int st = Startmagasin(m.args, k);
    return m.result(st);
  });
  EXPECT_EQ(s.result, "0 10.000 0.000 20.000 5.000 changed") << s.output;
  EXPECT_EQ(test::read_file(dir.file("fyll.SMAG")),
            "     1,     1,     0,\n"
            " 'Aurland             ',     10.0000\n"
            " 'Borgund             ',      0.0000\n"
            " 'Cecilie             ',     20.0000\n"
            " 'Dalen               ',      5.0000\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("fyll.SMAG.tmp")));

  // A file without header, values clamped to 0..capacity, the excluded
  // module forced to 0, unknown names skipped.
  test::write_file(dir.file("start.SMAG"), "'Cecilie', 500\n'Borgund', 3\n'Ukjent', 1\n'Aurland', -2\n");
  s = run_session(Input::kFile, "RF\nstart.SMAG\n\n", [&] {
    std::filesystem::current_path(dir.path());
    Modules m;
    StartmagasinKontekst k;
    return m.result(Startmagasin(m.args, k));
  });
  EXPECT_EQ(s.result, "0 0.000 0.000 200.000 5.000 changed") << s.output;

  // A missing file is reported and the name asked again; an escape gives up.
  s = run_session(Input::kFile, "RF\nmangler.SMAG\n^\n\n", [&] {
    std::filesystem::current_path(dir.path());
    Modules m;
    StartmagasinKontekst k;
    return m.result(Startmagasin(m.args, k));
  });
  EXPECT_EQ(s.result, "0 10.000 0.000 20.000 5.000") << s.output;
  EXPECT_NE(s.output.find(" ERROR fra ERMSG - kalt med kode ="), std::string::npos) << s.output;

  // WF with an empty name writes nothing.
  s = run_session(Input::kFile, "WF\n\n\n", [&] {
    std::filesystem::current_path(dir.path());
    Modules m;
    StartmagasinKontekst k;
    return m.result(Startmagasin(m.args, k));
  });
  EXPECT_EQ(s.result, "0 10.000 0.000 20.000 5.000") << s.output;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(StartReservoirEntry, DampingAndStartNearTheEnd) {
  struct Case {
    const char* what;
    const char* answers;
    bool sl;
    const char* result;
  };
  const Case cases[] = {
      // Week 9: Dalen follows its control curve, 50 % = 20 Mm3 (40 GWh). The
      // remaining 100 GWh of 140 (50 % of 280) go to Aurland and Cecilie with
      // deficits x and x / 2: 200 - 150 x = 100, x = 2/3.
      {"D in per cent", "D\n50\n\n\n", false, "0 33.333 0.000 133.333 20.000 changed unit 2"},
      {"D in GWh", "G\nD\n140\n\n\n", false, "0 33.333 0.000 133.333 20.000 changed unit 3"},
      // The minimum of 40 % lifts Aurland's lower limit to 40 Mm3 (above its
      // free 33.3): Cecilie takes the other 60 GWh = 120 Mm3 (above its 80).
      {"D with a minimum filling", "D\n50\n40\n\n", false, "0 40.000 0.000 120.000 20.000 changed unit 2"},
      // The minimum cannot exceed the total: 60 % is refused, RETURN keeps 0.
      {"D with a minimum above the total", "D\n50\n60\n\n\n", false,
       "0 33.333 0.000 133.333 20.000 changed unit 2"},
      {"D escaped", "D\n^\n\n", false, "0 10.000 0.000 20.000 5.000 unit 2"},
      {"D back from the minimum to the total", "D\n50\n^\n^\n\n", false, "0 10.000 0.000 20.000 5.000 unit 2"},
      // Week 61: control curves 60 % and 50 % of the regulated modules (60 +
      // 50 GWh) and 25 % of Dalen (10 Mm3, 20 GWh) make 130 GWh; 110 go to
      // Aurland and Cecilie: 200 - 150 x = 110, x = 0.6.
      {"SL", "SL\n\n", true, "0 40.000 0.000 140.000 10.000 changed sl unit 2"},
      {"SL after a change only marks itself done", "A\n50\nSL\n\n", true,
       "0 50.000 0.000 100.000 20.000 changed sl unit 2"},
      // A module's own value does not count as a change.
      {"SL after a single module", "13\n50\nSL\n\n", true, "0 40.000 0.000 140.000 10.000 changed sl unit 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EntryRun r = entry(c.answers, c.sl);
    EXPECT_EQ(r.result, c.result) << r.output;
  }
  // Without the restriction file open the window cannot be loaded: the
  // entry ends with that status.
  const EntryRun r = entry("D\n50\n\n\n", false, 1, false);
  EXPECT_EQ(r.result.substr(0, 2), "1 ") << r.output;
}

}  // namespace
}  // namespace vardolin
