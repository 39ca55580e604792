// Tests of the run dialog's selection for the short-term model in scripted
// batch sessions: the answers table of the dialog step (defaults, limits,
// the escape going back one question, help boxes), the cases that ask no
// price, and the two halves asked alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../../util/terminal/session.hpp"
#include "assembly/tavo/tavo_selection.hpp"
#include "util/terminal/flex.hpp"

namespace vardolin {
namespace {

using test::Input;
using test::run_session;

// Twelve weeks of four price points: week w holds w, 2w, 3w, 4w except week
// 11 (10, 20, 30, 40) and week 12 (100, 200, 300, 400); the weekly mean is
// 2.5 w except in week 11, where it is 25 as in week 10.
struct Prices {
  Prismodell modell;
  PrisRekke rekke;

  explicit Prices(std::int32_t points = 4) {
    modell.NPUNKT = points;
    modell.Punktpris.allocate_extents({points, 12});
    for (std::int32_t w = 1; w <= 12; ++w)
      for (std::int32_t l = 1; l <= points; ++l) {
        const double scale = w == 11 ? 10.0 : (w == 12 ? 100.0 : w);
        modell.Punktpris(l, w) = l * scale;
      }
    rekke.UkeM_storage.allocate_extents({12});
    for (std::int32_t w = 1; w <= 12; ++w) rekke.UkeM_storage(w) = 2.5F * static_cast<float>(w);
    rekke.UkeM_storage(11) = 25.0F;
    rekke.UkeM = std::span<float>(rekke.UkeM_storage.data(), 12);
  }
};

// The selection and context as one line: generate, JST_Sesong, the two
// points, the reference price, the answer text, DELTAUKE (and the status).
std::string shown(const TavoValgpost& v, const TavoKontekst& k, int status) {
  char b[128];
  std::snprintf(b, sizeof b, "%d %d %d %d %g '%s' %d / %d", v.GenererTavo, v.JST_Sesong, v.PrisnivaaLav,
                v.PrisnivaaHoy, static_cast<double>(v.Referansepris), k.svar.c_str(), k.DELTAUKE, status);
  return b;
}

struct DialogRun {
  std::string result;
  std::string output;
};

// The dialog step with JSTSIM 10 in a child fed with `answers`. The
// selection starts as after an earlier "yes" (generate, answer "Ja "), so
// that "unchanged" shows.
DialogRun dialog(const std::string& answers, std::int32_t antall = 1, std::int32_t points = 4,
                 std::int32_t JSTSIM = 10, Input kind = Input::kFile, bool earlier_yes = true) {
  const auto s = run_session(kind, answers, [&] {
    FLEX_CONTROL(0, 0, 1);
    Prices p(points);
    TavoValgpost v;
    TavoKontekst k;
    if (earlier_yes) {
      v.GenererTavo = -1;
      k.svar = "Ja ";
    }
    const int st = TavoValg(v, JSTSIM, p.rekke, p.modell, antall, k);
    return shown(v, k, st);
  });
  return {s.result, s.output};
}

TEST(TavoSelection, AnswersTable) {
  struct Case {
    const char* what;
    const char* answers;
    const char* result;
  };
  const Case cases[] = {
      // DELTAUKE 2, JSTSIM 10: JST_Sesong 12, prices of week 11 (10 20 30 40).
      {"price at the lowest point", "J\n2\n10\n", "-1 12 1 2 10 'Ja ' 2 / 0"},
      {"price between points 2 and 3", "J\n2\n25\n", "-1 12 2 3 25 'Ja ' 2 / 0"},
      {"price on point 2", "J\n2\n20\n", "-1 12 1 2 20 'Ja ' 2 / 0"},
      {"price above the second-highest point", "J\n2\n35\n", "-1 12 3 4 35 'Ja ' 2 / 0"},
      {"price at the highest point", "J\n2\n40\n", "-1 12 3 4 40 'Ja ' 2 / 0"},
      {"default price: week 11's mean", "JA\n2\n\n", "-1 12 2 3 25 'Ja ' 2 / 0"},
      // Week 12's prices would allow 45; week 11 ends at 40.
      {"price above week 11's highest refused", "YES\n2\n45\n40\n", "-1 12 3 4 40 'Ja ' 2 / 0"},
      {"price below week 11's lowest refused", "J\n2\n5\n30\n", "-1 12 2 3 30 'Ja ' 2 / 0"},
      // Default DELTAUKE 1: JST_Sesong 11, week 10 (10 20 30 40 as w = 10), mean 25.
      {"default horizon", "J\n\n\n", "-1 11 2 3 25 'Ja ' 1 / 0"},
      {"horizon above 2 refused", "J\n3\n2\n25\n", "-1 12 2 3 25 'Ja ' 2 / 0"},
      {"no", "NEI\n", "0 0 0 0 0 'Nei' 1 / 0"},
      {"escape at the first question", "^\n", "-1 0 0 0 0 'Nei' 1 / 0"},
      // An empty answer takes the answer shown ("Ja").
      {"empty answers take the defaults", "\n\n\n", "-1 11 2 3 25 'Ja ' 1 / 0"},
      {"escape at the horizon goes back", "J\n^\nN\n", "0 0 0 0 0 'Nei' 1 / 0"},
      {"escape at the price goes back", "J\n2\n^\n1\n\n", "-1 11 2 3 25 'Ja ' 1 / 0"},
      // EXIT escapes the horizon question; the first question, asked again,
      // takes the exit as well: answer "Nei", GenererTavo as it was.
      {"EXIT at the horizon", "J\nEXIT\n", "-1 0 0 0 0 'Nei' 1 / 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DialogRun r = dialog(c.answers);
    EXPECT_EQ(r.result, c.result) << r.output;
  }
}

// Week 10's prices are w = 10 times the point: 10 20 30 40 as well; a price
// of 15 with DELTAUKE 1 lies between points 1 and 2 of week 10.
TEST(TavoSelection, PriceWeekIsTheWeekBefore) {
  const DialogRun r = dialog("J\n1\n15\n");
  EXPECT_EQ(r.result, "-1 11 1 2 15 'Ja ' 1 / 0") << r.output;
}

// No price question: no market object of the counted types, one point per
// week (the default price is still set), and a price week beyond the model
// (JSTSIM 12 + 2 - 1 = 13).
TEST(TavoSelection, PriceNotAsked) {
  struct Case {
    const char* what;
    std::int32_t antall, points, JSTSIM;
    const char* result;
  };
  const Case cases[] = {
      {"no market objects", 0, 4, 10, "-1 12 1 1 0 'Ja ' 2 / 0"},
      {"one point per week", 1, 1, 10, "-1 12 1 1 25 'Ja ' 2 / 0"},  // week 11's mean
      {"week beyond the price model", 1, 4, 12, "-1 14 1 1 0 'Ja ' 2 / 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A third answer that would be taken as a price if the question came.
    const DialogRun r = dialog("J\n2\n33\n", c.antall, c.points, c.JSTSIM);
    EXPECT_EQ(r.result, c.result) << r.output;
    EXPECT_EQ(r.output.find("TAVO)"), r.output.rfind("TAVO)")) << r.output;  // only the horizon prompt
  }
}

// Batch input without answers takes the defaults: after an earlier "yes"
// the horizon 1 and the mean price of week 10; at a run's start "Nei".
TEST(TavoSelection, BatchTakesDefaults) {
  const DialogRun yes = dialog("", 1, 4, 10, Input::kNull);
  EXPECT_EQ(yes.result, "-1 11 2 3 25 'Ja ' 1 / 0") << yes.output;
  const DialogRun first = dialog("", 1, 4, 10, Input::kNull, false);
  EXPECT_EQ(first.result, "0 0 0 0 0 'Nei' 1 / 0") << first.output;
}

// A help answer ("??"; "?" lists the legal codes) writes the question's box
// and asks again.
TEST(TavoSelection, HelpBoxes) {
  const DialogRun r = dialog("??\nJ\n??\n2\n??\n25\n");
  EXPECT_EQ(r.result, "-1 12 2 3 25 'Ja ' 2 / 0") << r.output;
  const std::string rule = "  " + std::string(71, '-') + "\n";
  EXPECT_NE(r.output.find("\n" + rule + "  : For utskrift av vannverdier til TAVO velg J JA YES, N NEI NO:\n" + rule),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(rule + "  : Kommentarer: Startuke for beregning av ind. vannverdier for TAVO    :\n"
                                 "  :                                                                     :\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("  :  DELTAUKE  = Antall uker frem i tid i forhold til JSTSIM            :\n" + rule),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("  : referanseprisen.                                                    :\n" + rule),
            std::string::npos)
      << r.output;
}

// The two halves alone: the horizon question's statuses, the price
// question's statuses, and no question without market objects.
TEST(TavoSelection, Halves) {
  struct Case {
    const char* what;
    const char* answers;
    bool horizon;
    std::int32_t antall;
    const char* result;
  };
  const Case cases[] = {
      {"horizon accepted", "2\n", true, 1, "0 12 0 0 0 'Nei' 2 / -1"},
      {"horizon escape", "^\n", true, 1, "0 0 0 0 0 'Nei' 1 / 2"},
      {"horizon EXIT", "EXIT\n", true, 1, "0 0 0 0 0 'Nei' 1 / 2"},
      // JST_Sesong 12 set beforehand: week 11's prices.
      {"price accepted", "35\n", false, 1, "0 12 3 4 35 'Nei' 1 / -1"},
      {"price escape", "^\n", false, 1, "0 12 0 0 25 'Nei' 1 / 1"},
      {"no market objects", "35\n", false, 0, "0 12 1 1 0 'Nei' 1 / 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto s = run_session(Input::kFile, c.answers, [&] {
      FLEX_CONTROL(0, 0, 1);
      Prices p;
      TavoValgpost v;
      TavoKontekst k;
      std::int32_t status = 99;
      if (c.horizon) {
        VelgTavoHorisont(10, v, status, k);
      } else {
        v.JST_Sesong = 12;
        if (VelgTavoPrisnivaa(p.rekke, p.modell, c.antall, v, status) != 0) return std::string("refused");
      }
      return shown(v, k, status);
    });
    EXPECT_EQ(s.result, c.result) << s.output;
  }
}

}  // namespace
}  // namespace vardolin
