// The run dialog in scripted sessions on one process: defaults, limits, the
// targets of "^", EXIT and an answer file that runs dry, type-ahead, the
// free-order years (typed and from a file), the code and parameter menus,
// the week limits from TFINVERS.DATA and from stored cuts, hand-over mode
// with its start-reservoir file and a failed area file, and the dialog's
// fixed layouts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/options/model_options.hpp"
#include "area/records/area_dataset.hpp"
#include "area/records/area_table.hpp"
#include "assembly/startres/start_dialog.hpp"
#include "hydro/input/hydro_input.hpp"
#include "run/dialog/dialog_services.hpp"
#include "run/dialog/run_dialog.hpp"
#include "support/temp_dir.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/prompts.hpp"
#include "util/terminal/session.hpp"

namespace vardolin {
namespace {

using test::Input;
using test::run_session;

// What a case sets up beyond the common fixture.
struct Oppsett {
  bool overlevering = false;
  int prisfeil = 0;             // 1: the price series, 2: the price model cannot be read
  bool avtalefeil = false;      // the contract check fails
  bool lagrede_kutt = false;    // continuation from stored cuts, weeks 10..100
  bool startkutt = false;       // option "-startcut"
  bool prismodell = false;
  std::string tfinvers;         // content of TFINVERS.DATA ("" = no file)
  std::string smag;             // content of omr.SMAG ("" = no file)
  std::string aarsfil;          // content of years.txt
  std::string omraadefil;       // the area file the control record names ("" = none)
};

template <class F>
Oppsett oppsett(F f) {
  Oppsett o;
  f(o);
  return o;
}

std::string aarliste(const Kjoreparametre& p) {
  bool rekke = true;
  for (std::size_t i = 0; i < p.Simuleringsaar.size(); ++i)
    rekke = rekke && p.Simuleringsaar[i] == p.StaarSim + static_cast<std::int32_t>(i);
  if (rekke && !p.Simuleringsaar.empty())
    return std::to_string(p.StaarSim) + "+" + std::to_string(p.NSim);
  std::string s;
  for (auto a : p.Simuleringsaar) s += (s.empty() ? "" : ",") + std::to_string(a);
  return s + "(" + std::to_string(p.NSim) + ")";
}

char buf_[64];
std::string real1(float v) {
  std::snprintf(buf_, sizeof buf_, "%.1f", static_cast<double>(v));
  return buf_;
}

// Runs the dialog on a lone master with stand-in services: the area file
// "feil" cannot be read, any other name gives one data year of 156 weeks
// (water values from week 1 to 156); inflow years 1951..2020; two modules.
// The start-reservoir entry asks one question of its own ("^" and EXIT
// come back as the last answer) and fills 11 and 22.
std::string kjor(const Oppsett& o, std::string* logg = nullptr) {
  if (!o.tfinvers.empty()) test::write_file("TFINVERS.DATA", o.tfinvers);
  if (!o.smag.empty()) test::write_file("omr.SMAG", o.smag);
  if (!o.aarsfil.empty()) test::write_file("years.txt", o.aarsfil);
  FLEX_CONTROL(0, 0, 1);
  Dialoginndata inn;
  inn.Overleveringsmodus = o.overlevering;
  inn.OverleveringForsteUke = 3;
  inn.OverleveringSisteUke = 60;
  inn.OverleveringTilsigsprognose = o.overlevering;
  inn.Omraadefil = o.omraadefil;
  inn.Omraadenavn = o.overlevering ? "omr" : "";
  inn.ForsteTilsigsaar = 1951;
  inn.AntallTilsigsaar = 70;
  inn.AntallModuler = 2;
  inn.Modulnavn = {"MOD1", "MOD2"};
  inn.Kapasitet = {100.0F, 5.0F};
  inn.Hydroukegrense = 1000;
  inn.RENTE = 4.0F;
  Kjoreparametre p;
  KjorekontrollRecord kk = Kjorekontroll_mal();
  if (o.lagrede_kutt) {
    kk.FraLagredeKutt = -1;
    kk.KuttForsteUke = 10;
    kk.KuttSisteUke = 100;
  }
  if (o.startkutt) kk.StartKutt = -1;
  std::string l;
  Dialogtjenester t;
  t.les_enmd = [&](std::string& fil, std::string_view, Omraadeverdier& v) {
    l += "E:" + fil + "|";
    if (fil.rfind("feil", 0) == 0) return 1;
    v.DataperiodeAar = 3;
    v.ForsteVannverdiuke = 1;
    v.SisteVannverdiuke = 156;
    v.HarPrismodell = o.prismodell;
    return 0;
  };
  t.les_prisdata = [&](const Kjoreparametre&) { l += "P|"; return o.prisfeil == 1 ? 3 : 0; };
  t.les_prismodell = [&] { return o.prisfeil == 2 ? 2 : 0; };
  t.sjekk_avtalenummer = [&] { return o.avtalefeil ? 1 : 0; };
  t.startmagasin = [&](std::span<float> fyll) {
    std::string svar[1];
    int n = 1;
    const int k = FLEX_TEXT(svar, "Startmagasin", ", ?", n, 20);
    l += "S" + std::to_string(k) + "|";
    fyll[0] = 11.0F;
    fyll[1] = 22.0F;
    return 0;
  };
  t.sett_omraade_indekser = [&](bool skriv) { l += std::string("O") + (skriv ? "1" : "0") + "|"; };
  t.tavo_valg = [&](TavoUttak& u, std::int32_t jstart) {
    u.Generer = true;
    u.Uke = jstart + 1;
    l += "T|";
    return 0;
  };
  t.hydrauliske_grupper = [&] { l += "H|"; };
  MPIProsessRecord mpi;
  const int st = KjoreDialog(inn, p, kk, mpi, t);
  if (logg) *logg = l;
  return "st=" + std::to_string(st) + " exit=" + std::to_string(FLEX_EXIT_CODE('E')) + " uker=" +
         std::to_string(p.jstart) + "/" + std::to_string(p.jslSim) + "/" + std::to_string(p.jslOpt) +
         " dogn=" + std::to_string(p.StartDogn) + " serie=" + std::to_string(p.SerieSimulering ? 1 : 0) +
         " aar=" + aarliste(p) + " V=" + std::to_string(p.VAAR) + "/" + std::to_string(p.HOEST) +
         " SKAL=" + real1(p.SKAL) + " RENTE=" + real1(p.RENTE) + " B=" + std::to_string(kk.Startkuttmodus) +
         " det=" + std::to_string(p.DetaljerteResultater ? 1 : 0) +
         " pro=" + std::to_string(p.Tilsigsprognose.empty() ? -1 : (p.Tilsigsprognose[0] ? 1 : 0)) +
         " fyll=" + real1(p.Startfylling.at(0)) + "," + real1(p.Startfylling.at(1)) +
         " tavo=" + std::to_string(p.Tavo.Generer ? p.Tavo.Uke : 0) + " fil=" + inn.Omraadefil +
         " navn=" + inn.Omraadenavn + " dataperiode=" + std::to_string(inn.UkerIDataperiode) +
         " hydro=" + std::to_string(inn.Hydroukegrense) + " logg=" + l;
}

struct Rad {
  const char* navn;
  std::string svar;   // the answer file
  std::string ventet; // the summary up to " logg="
  Oppsett oppsett{};
};

const std::string kStd = " V=18/40 SKAL=1.0 RENTE=4.0 B=0 det=0 pro=0 fyll=11.0,22.0 tavo=0";
const std::string kOmr = " fil=omr.ENMD navn=omr dataperiode=156 hydro=156";

void PrintTo(const Rad& r, std::ostream* os) { *os << r.navn; }

class Skript : public ::testing::TestWithParam<Rad> {};

TEST_P(Skript, GirSvarene) {
  const Rad& r = GetParam();
  const auto s = run_session(Input::kFile, r.svar, [&] { return kjor(r.oppsett); });
  const std::string sammendrag = s.result.substr(0, s.result.find(" logg="));
  EXPECT_EQ(sammendrag, r.ventet) << s.output;
  EXPECT_EQ(s.exit_code, 0);
}

// Answers: area file, series, start week, end of simulation, end of new
// cuts, start day, start year (and count), start reservoirs, codes,
// parameters.
INSTANTIATE_TEST_SUITE_P(
    Dialog, Skript,
    ::testing::Values(
        // Every default: the first week the area allows, the upper limits
        // for both end weeks, all inflow years.
        Rad{"Standard", "omr\n\n\n\n\n\n\n\n\n\n",
            "st=0 exit=0 uker=1/156/156 dogn=1 serie=0 aar=1951+70" + kStd + kOmr},
        // Type-ahead: a year, a comma and the count answer two questions.
        Rad{"Forhandssvar", "omr\n\n\n\n\n\n1985,30\n\n\n\n",
            "st=0 exit=0 uker=1/156/156 dogn=1 serie=0 aar=1985+30" + kStd + kOmr},
        // Only a year: every remaining inflow year.
        Rad{"BareStartaar", "omr\n\n\n\n\n\n1985\n\n\n\n\n",
            "st=0 exit=0 uker=1/156/156 dogn=1 serie=0 aar=1985+36" + kStd + kOmr},
        // SERIE: the simulation ends exactly 51 weeks after the start; the
        // cut end may lie beyond it, up to the area's last week.
        Rad{"Serie", "omr\nSERIE\n10\n\n120\n3\n\n\n\n\n",
            "st=0 exit=0 uker=10/61/120 dogn=3 serie=1 aar=1951+70" + kStd + kOmr},
        // Values outside the limits are refused and asked again: start week
        // at most 155, end of simulation above the start, start day 1..7; a
        // cut period shorter than the simulation sets BrukGamleKutt.
        Rad{"Grenser", "omr\n\n200\n20\n10\n100\n50\n8\n7\n\n\n\n\n",
            "st=0 exit=0 uker=20/100/50 dogn=7 serie=0 aar=1951+70 V=18/40 SKAL=1.0 RENTE=4.0 B=1 det=0 pro=0 "
            "fyll=11.0,22.0 tavo=0" + kOmr},
        // "^" leads one question back through the week questions, from the
        // start week to the series question, from the start year to the
        // series question (default start week again), from the start
        // reservoirs to the start year, from the codes to the start
        // reservoirs and from the parameters to the codes.
        Rad{"Tilbake",
            "omr\n\n^\nSERIE\n\n^\n7\n\n^\n\n\n^\n\n2\n^\nPAR\n\n\n\n\n\n^\n1990\n5\n\n^\n\n\n^\n\n\n",
            "st=0 exit=0 uker=1/58/58 dogn=2 serie=0 aar=1990+5" + kStd + kOmr},
        // "^" at the count asks the start year again.
        Rad{"TilbakeFraAntall", "omr\n\n\n\n\n\n1985\n^\n2000,3\n\n\n\n",
            "st=0 exit=0 uker=1/156/156 dogn=1 serie=0 aar=2000+3" + kStd + kOmr},
        // A failed area file is asked for again; "^" at the first question
        // leaves the dialog.
        Rad{"OmraadeIgjen", "feil\nomr\n\n\n\n\n\n\n\n\n\n",
            "st=0 exit=0 uker=1/156/156 dogn=1 serie=0 aar=1951+70" + kStd + kOmr},
        Rad{"TilbakeFraForste", "^\n",
            "st=0 exit=1 uker=0/0/0 dogn=1 serie=0 aar=1951+70 V=18/40 SKAL=1.0 RENTE=4.0 B=0 det=0 pro=0 "
            "fyll=0.0,0.0 tavo=0 fil= navn= dataperiode=0 hydro=1000"},
        // EXIT at any question walks back out of the dialog; the last answer
        // stays EXIT.
        Rad{"ExitVedUke", "omr\n\n20\nEXIT\n",
            "st=0 exit=2 uker=20/156/0 dogn=1 serie=0 aar=1951+70 V=18/40 SKAL=1.0 RENTE=4.0 B=0 det=0 pro=0 "
            "fyll=0.0,0.0 tavo=0" + kOmr},
        Rad{"ExitVedParametre", "omr\n\n\n\n\n\n\n\n\nEXIT\n",
            "st=0 exit=2 uker=1/156/156 dogn=1 serie=0 aar=1951+70" + kStd + kOmr},
        // An answer file that runs dry ends like EXIT.
        Rad{"TomFil", "omr\n",
            "st=0 exit=2 uker=1/156/156 dogn=1 serie=0 aar=1951+70 V=18/40 SKAL=1.0 RENTE=4.0 B=0 det=0 pro=0 "
            "fyll=0.0,0.0 tavo=0" + kOmr},
        // Codes: DET yes, PRO, TAVO (five-code menu: price model and
        // PARALLELL), KUTT no keeps the flag a short cut period set.
        Rad{"Koder", "omr\n\n\n\n100\n\n\n\nDET\nJA\nPRO\nTAVO\nKUTT\nNEI\n\n\n",
            "st=0 exit=0 uker=1/156/100 dogn=1 serie=0 aar=1951+70 V=18/40 SKAL=1.0 RENTE=4.0 B=1 det=1 pro=1 "
            "fyll=11.0,22.0 tavo=2" + kOmr,
            oppsett([](Oppsett& o) { o.prismodell = true; })},
        // KUTT no clears the flag when the cut period reaches the end.
        Rad{"KuttNei", "omr\n\n\n\n\n\n\n\nKUTT\n0\n\n\n",
            "st=0 exit=0 uker=1/156/156 dogn=1 serie=0 aar=1951+70" + kStd + kOmr,
            oppsett([](Oppsett& o) { o.startkutt = true; })},
        // Parameters, one with type-ahead; VAAR above HOEST, HOEST above 52
        // and SKAL below 1 are refused; RENTE takes a negative value.
        Rad{"Parametre", "omr\n\n\n\n\n\n\n\n\nVAAR,20\nHOEST\n19\n53\n45\nSKAL\n0.5\n2.5\nRENTE\n-1.5\n\n",
            "st=0 exit=0 uker=1/156/156 dogn=1 serie=0 aar=1951+70 V=20/45 SKAL=2.5 RENTE=-1.5 B=0 det=0 pro=0 "
            "fyll=11.0,22.0 tavo=0" + kOmr},
        // VAAR may equal HOEST.
        Rad{"VaarLikHoest", "omr\n\n\n\n\n\n\n\n\nVAAR\n40\n\n",
            "st=0 exit=0 uker=1/156/156 dogn=1 serie=0 aar=1951+70 V=40/40 SKAL=1.0 RENTE=4.0 B=0 det=0 pro=0 "
            "fyll=11.0,22.0 tavo=0" + kOmr},
        // Free order: years typed on one line.
        Rad{"FriRekkefolge", "omr\n\n\n\n\n\nVALG\n1985 1990 1960\n\n\n\n",
            "st=0 exit=0 uker=1/156/156 dogn=1 serie=0 aar=1985,1990,1960(3)" + kStd + kOmr},
        // Free order from a file: two-digit years, a year outside the
        // allowed ones replaced.
        Rad{"Aarsfil", "omr\n\n\n\n\n\nVALG\nyears.txt\n4\n2000\n\n\n\n",
            "st=0 exit=0 uker=1/156/156 dogn=1 serie=0 aar=1985,1986,2000,1990(4)" + kStd + kOmr,
            oppsett([](Oppsett& o) { o.aarsfil = "85, 86\n30 90\n"; })},
        // A years file too short for the count is reported and the
        // question asked again.
        Rad{"KortAarsfil", "omr\n\n\n\n\n\nVALG\nyears.txt\n5\n^\n\n\n\n\n",
            "st=0 exit=0 uker=1/156/156 dogn=1 serie=0 aar=1951+70" + kStd + kOmr,
            oppsett([](Oppsett& o) { o.aarsfil = "85 86\n"; })},
        // JSTART of TFINVERS.DATA raises the lower week limit.
        Rad{"Jstart", "omr\n\n10\n\n\n\n\n\n\n\n\n",
            "st=0 exit=0 uker=30/156/156 dogn=1 serie=0 aar=1951+70" + kStd + kOmr,
            oppsett([](Oppsett& o) { o.tfinvers = "JSTART 30\n"; })},
        // A run from stored cuts takes its week limits from the cut file.
        Rad{"LagredeKutt", "omr\n\n\n\n\n\n\n\nKUTT\nJA\n\n\n",
            "st=0 exit=0 uker=10/100/100 dogn=1 serie=0 aar=1951+70 V=18/40 SKAL=1.0 RENTE=4.0 B=1 det=0 pro=0 "
            "fyll=11.0,22.0 tavo=0" + kOmr,
            oppsett([](Oppsett& o) { o.lagrede_kutt = true; })}),
    [](const ::testing::TestParamInfo<Rad>& i) { return std::string(i.param.navn); });

std::size_t antall_av(const std::string& tekst, const std::string& bit) {
  std::size_t n = 0;
  for (std::size_t at = tekst.find(bit); at != std::string::npos; at = tekst.find(bit, at + 1)) ++n;
  return n;
}

// At a terminal: the area-file question shows no name in parentheses (a
// blank answer does not take the name the control record holds) and asks
// again after a blank answer, with nothing added; a code the series
// question does not offer is asked again silently, and the second one in a
// row with the question's keyword list as it stands, the blank answer ",".
TEST(Dialog, PaaTerminalSpoerresDetIgjen) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  const auto s = run_session(Input::kTerminal, "\nomr\nXYZ\nXYZ\n\n\n\n\n\n\n\n\n\n\n\n", [] {
    return kjor(oppsett([](Oppsett& o) { o.omraadefil = "DEMO.ENMD"; }));
  });
  EXPECT_EQ(s.exit_code, 0) << s.output;
  EXPECT_EQ(s.result.substr(0, s.result.find(" logg=")),
            "st=0 exit=0 uker=1/156/156 dogn=1 serie=0 aar=1951+70" + kStd + kOmr)
      << s.output;
  EXPECT_EQ(antall_av(s.output, "Fil med enmagasinmodelldata"), 2u) << s.output;
  EXPECT_EQ(s.output.find("DEMO.ENMD"), std::string::npos) << s.output;
  EXPECT_EQ(s.output.find("Fil med enmagasinmodelldata ("), std::string::npos) << s.output;
  EXPECT_EQ(s.output.find("default"), std::string::npos) << s.output;
  // The first wrong code asks again without a list, the second lists the
  // legal codes before the question comes a third time.
  EXPECT_EQ(antall_av(s.output, "Serie- eller parallellsimulering"), 3u) << s.output;
  EXPECT_EQ(antall_av(s.output, "Lovlige koder:"), 1u) << s.output;
  const std::size_t liste = s.output.find("Lovlige koder: , SERIE PARALLELL");
  ASSERT_NE(liste, std::string::npos) << s.output;
  const std::size_t andre = s.output.find("Serie- eller parallellsimulering",
                                          s.output.find("Serie- eller parallellsimulering") + 1);
  EXPECT_LT(andre, liste) << s.output;
  EXPECT_LT(liste, s.output.rfind("Serie- eller parallellsimulering")) << s.output;
  EXPECT_EQ(s.output.find("Lovlige koder: RETURN"), std::string::npos) << s.output;
}

TEST(Dialog, TavoBareMedPrismodellOgParallell) {
  // SERIE offers four codes: TAVO is no code there (the code table shows).
  const auto s = run_session(Input::kFile, "omr\nSERIE\n\n\n\n\n\n\nTAVO\n\n\n",
                             [] { return kjor(oppsett([](Oppsett& o) { o.prismodell = true; })); });
  EXPECT_NE(s.result.find(" tavo=0 "), std::string::npos) << s.result;
  EXPECT_EQ(s.result.find("T|"), std::string::npos) << s.result;
}

TEST(Dialog, OmraadefilLesesPaaNyttOgPrisdataMedPrismodell) {
  const auto s = run_session(Input::kFile, "feil\nomr.x\n\n\n\n\n\n\n\n\n\n", [] {
    std::string logg;
    kjor(oppsett([](Oppsett& o) { o.prismodell = true; }), &logg);
    return logg;
  });
  // The default extension only where the name has none; the price series
  // read after the weeks; the groups built last.
  EXPECT_EQ(s.result, "E:feil.ENMD|E:omr.x|P|S1|H|") << s.output;
}

TEST(Dialog, OverleveringLeserStartmagasinUtenAaSporre) {
  const auto s = run_session(Input::kNull, "", [] {
    std::string logg;
    return kjor(oppsett([](Oppsett& o) { o.overlevering = true; o.smag = "'MOD1' 12.5\n'MOD2' 7\n"; }), &logg);
  });
  // Weeks from the hand-over file; the second module held to its capacity;
  // the inflow forecast switched on with its notice; nothing asked.
  EXPECT_EQ(s.result.substr(0, s.result.find(" V=")), "st=0 exit=0 uker=3/60/60 dogn=1 serie=0 aar=1951+70");
  EXPECT_NE(s.result.find(" pro=1 fyll=12.5,5.0 "), std::string::npos) << s.result;
  EXPECT_NE(s.result.find("logg=E:omr.ENMD|O1|H|"), std::string::npos) << s.result;
  EXPECT_EQ(s.output.find("Startuke"), std::string::npos) << s.output;
}

TEST(Dialog, OverleveringEnderVedFeil) {
  // A bad area file ends the dialog with status 1 instead of reading it
  // again for ever; a missing start-reservoir file likewise.
  const auto feil = run_session(Input::kNull, "", [] {
    std::string logg;
    Oppsett o;
    o.overlevering = true;
    return kjor(o, &logg);
  }, 10);
  EXPECT_NE(feil.result.find("st=1 "), std::string::npos) << feil.result;
  EXPECT_NE(feil.output.find(" Feil ved }pning av omr.SMAG 0"), std::string::npos) << feil.output;
}

TEST(Dialog, OverleveringMedUleseligOmraadefil) {
  const auto s = run_session(Input::kNull, "", [] {
    FLEX_CONTROL(0, 0, 1);
    Dialoginndata inn;
    inn.Overleveringsmodus = true;
    inn.Omraadenavn = "feil";
    inn.ForsteTilsigsaar = 1951;
    inn.AntallTilsigsaar = 2;
    Kjoreparametre p;
    KjorekontrollRecord kk = Kjorekontroll_mal();
    int kall = 0;
    Dialogtjenester t;
    t.les_enmd = [&](std::string&, std::string_view, Omraadeverdier&) { return ++kall, 1; };
    MPIProsessRecord mpi;
    const int st = KjoreDialog(inn, p, kk, mpi, t);
    return std::to_string(st) + ":" + std::to_string(kall);
  }, 10);
  EXPECT_EQ(s.result, "1:1");
}

TEST(Dialog, FeilIPrisdataOgAvtalerAvslutter) {
  // After the weeks: a price series or price model that cannot be read,
  // or a failed contract check, ends the dialog with status 1.
  const auto serie = run_session(Input::kFile, "omr\n\n\n\n\n\n",
                                 [] { return kjor(oppsett([](Oppsett& o) { o.prismodell = true; o.prisfeil = 1; })); });
  EXPECT_EQ(serie.result.substr(0, 6), "st=1 e") << serie.result;
  EXPECT_NE(serie.output.find("\nFeil ved lesing av prisrekke, avslutter Vardolin\n"), std::string::npos) << serie.output;
  const auto modell = run_session(Input::kFile, "omr\n\n\n\n\n\n",
                                  [] { return kjor(oppsett([](Oppsett& o) { o.prismodell = true; o.prisfeil = 2; })); });
  EXPECT_EQ(modell.result.substr(0, 6), "st=1 e") << modell.result;
  EXPECT_NE(modell.output.find("\nFeil ved lesing av prismodell, avslutter Vardolin\n"), std::string::npos)
      << modell.output;
  const auto avtale = run_session(Input::kFile, "omr\n\n\n\n\n\n\n",
                                  [] { return kjor(oppsett([](Oppsett& o) { o.avtalefeil = true; })); });
  EXPECT_EQ(avtale.result.substr(0, 6), "st=1 e") << avtale.result;
  EXPECT_EQ(avtale.result.find("S1|"), std::string::npos) << avtale.result;  // no start reservoirs asked
}

// A small area data file with one price-series object (key 6).
constexpr const char* kOmraadefil = R"(0 .t. /
9 0 0 0 0 0 0 0 /
1 'DEMO' /
1 .t. /
2 1990 /
1.0 /
1 /
168 /
'HELE UKA' /
8 .t. /
5000.0 800.0 /
4 .t. /
2 6 'SPOT' .f. /
1.0 /
'DEMO.pri' /
1.0 0.0 0.0 /
104 -800.0 /
104 -800.0 /
0 0 /
17 .t. /
'DEMO.pri' /
99 .t. /
)";

TEST(Dialog, OmraadefilMedLesEnmd) {
  // The area file read by the area data reader: a missing file is named
  // and asked for again; the data period and the price model come from the
  // file, the water-value weeks from the data set.
  const auto s = run_session(Input::kFile, "NONE\nDEMO\n^\n^\n", [] {
    test::write_file("DEMO.ENMD", kOmraadefil);
    FLEX_CONTROL(0, 0, 1);
    Omraadedata data;
    if (InitOmraader(1, data) != 0) return std::string("init");
    data.VannverdiStartuke = 1;
    data.VannverdiSluttuke = 104;
    Dialoginndata inn;
    inn.ForsteTilsigsaar = 1990;
    inn.AntallTilsigsaar = 2;
    inn.Hydroukegrense = 1000;
    Kjoreparametre p;
    KjorekontrollRecord kk = Kjorekontroll_mal();
    Dialogtjenester t;
    t.les_enmd = enmd_tjeneste(data);
    MPIProsessRecord mpi;
    const int st = KjoreDialog(inn, p, kk, mpi, t);
    return std::to_string(st) + " " + inn.Omraadefil + " " + inn.Omraadenavn + " " +
           std::to_string(inn.UkerIDataperiode) + " " + std::to_string(inn.SisteVannverdiuke) + " " +
           std::to_string(inn.HarPrismodell) + " " + std::to_string(inn.Hydroukegrense) + " " +
           std::to_string(p.jstart) + " " + std::to_string(FLEX_EXIT_CODE('E'));
  });
  EXPECT_EQ(s.result, "0 DEMO.ENMD DEMO 104 104 1 104 1 1") << s.output;
  EXPECT_NE(s.output.find("NONE.ENMD"), std::string::npos) << s.output;
}

TEST(Dialog, StartmagasinOgPrognoseGjennomTjenestene) {
  // The start-reservoir entry, its listing (code UTS) and the forecast mark
  // (code PRO) bound to their routines: all reservoirs to 50 per cent.
  const auto s = run_session(Input::kFile, "omr\n\n\n\n\n\n\nA\n50\n\nUTS\nPRO\n\n\n", [] {
    FLEX_CONTROL(0, 0, 1);
    std::vector<float> kapasitet = {100.0F, 5.0F};
    std::vector<float> ovre = kapasitet;
    std::vector<float> nedre = {0.0F, 0.0F};
    std::vector<float> kurve = {0.0F, 0.0F};
    std::vector<float> ekv = {1.0F, 2.0F};
    std::vector<std::int32_t> nummer = {7, 8};
    std::vector<std::string> navn = {"MOD1", "MOD2"};
    std::vector<float> grad = {1.0F, 1.0F};
    std::vector<std::int32_t> flagg = {1, 1};
    std::vector<std::int32_t> sortert = {1, 2};
    bool sl = false;
    bool endret = false;
    DynRestriksjon tabell;
    Startmagasinargumenter a;
    a.N = 2;
    a.kapasitet = kapasitet;
    a.ovre = ovre;
    a.nedre = nedre;
    a.styrekurve = kurve;
    a.ekv = ekv;
    a.modulnummer = nummer;
    a.modulnavn = navn;
    a.K = 2;
    a.sortert = sortert;
    a.Reguleringsgrad = grad;
    a.Reguleringsflagg = flagg;
    a.sl_utfort = &sl;
    a.endret = &endret;
    a.tabell = &tabell;
    StartmagasinKontekst k;
    Hydroinndata hydro;
    Dialoginndata inn;
    inn.ForsteTilsigsaar = 1990;
    inn.AntallTilsigsaar = 2;
    inn.AntallModuler = 2;
    Kjoreparametre p;
    KjorekontrollRecord kk = Kjorekontroll_mal();
    Dialogtjenester t;
    t.les_enmd = [](std::string&, std::string_view, Omraadeverdier& v) {
      v.DataperiodeAar = 1;
      v.ForsteVannverdiuke = 1;
      v.SisteVannverdiuke = 52;
      return 0;
    };
    t.startmagasin = startmagasin_tjeneste(a, k);
    t.skriv_magasinfylling = skriv_magasinfylling_tjeneste(a, k);
    t.sett_omraade_indekser = omraadeindeks_tjeneste(hydro, inn.Omraadenavn, 1);
    MPIProsessRecord mpi;
    const int st = KjoreDialog(inn, p, kk, mpi, t);
    return std::to_string(st) + " " + real1(p.Startfylling.at(0)) + " " + real1(p.Startfylling.at(1)) + " " +
           std::to_string(p.Tilsigsprognose.at(0)) + " " + std::to_string(hydro.Prognoseomraader(1) & 1);
  });
  EXPECT_EQ(s.result, "0 50.0 2.5 1 1") << s.output;
  EXPECT_NE(s.output.find("Sum magasinfylling"), std::string::npos) << s.output;
  EXPECT_NE(s.output.find(" TILSIGSPROGNOSE BRUKES FOR TAPPEFORDELINGS-MODELLEN AV  1 omr"), std::string::npos)
      << s.output;
}

TEST(Dialog, Tekster) {
  // The start-year prompt: "(" in column 55, the year in 56-59, the count
  // in 61-63, ")" in column 64.
  const std::string l = dialog_startaar_ledetekst(1985, 30);
  ASSERT_EQ(l.size(), 64U);
  EXPECT_EQ(l.substr(54), "(1985  30)");
  EXPECT_EQ(l.substr(0, 46), " Tast start}r og antall simulerings}r <evt. V>");
  const auto t3 = dialog_tekst_ulovlig_aar(2, 1930, 1951, 2020);
  EXPECT_EQ(t3.at(1), " ]r nr.   2 er utenfor tillatt omr}de: Innlest=1930; Tillatt omr}de 1951-2020");
  const auto t9 = dialog_tekst_parametre(18, 40, 1.0F, -2.5F);
  EXPECT_EQ(t9.at(5), "    VAAR       18  Forste uke i fyllingssesongen");
  EXPECT_EQ(t9.at(7), "    SKAL      1.0  Skaleringsfaktor for vannverdi (benyttes i sluttverdisetting)");
  EXPECT_EQ(t9.at(8), "    RENTE    -2.5  Realrente (%)");
  const std::vector<std::string> navn = {"PUMPE A"};
  const std::vector<std::int32_t> fra = {12};
  const std::vector<std::int32_t> til = {345};
  const auto t4 = dialog_tekst_pumper(navn, fra, til);
  EXPECT_EQ(t4.at(3), "   1  PUMPE A                   12     345");
}

}  // namespace
}  // namespace vardolin
