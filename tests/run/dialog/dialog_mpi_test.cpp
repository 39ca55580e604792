// The run dialog under mpirun with three processes: the master answers from
// an answer file, and every process ends with the master's answers; a "^"
// back past the week broadcasts is refused and asked again; EXIT, "^" at
// the first question and an answer file that runs dry leave the dialog on
// every process with status 1, none left waiting.
#include <fcntl.h>
#include <mpi.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/environment/environment.hpp"
#include "config/options/model_options.hpp"
#include "run/dialog/run_dialog.hpp"
#include "support/temp_dir.hpp"
#include "util/console/console_mode.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/screen/console_settings.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/flex_state.hpp"
#include "util/terminal/prompts.hpp"
#include "support/mpi_test.hpp"

namespace vardolin {
namespace {

int rang() {
  int r = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &r);
  return r;
}

int antall() {
  int n = 0;
  MPI_Comm_size(MPI_COMM_WORLD, &n);
  return n;
}

std::string real1(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", static_cast<double>(v));
  return b;
}

struct Utfall {
  std::string sammendrag;  // what every process must agree on
  std::string logg;        // the services each process called
};

// Runs the dialog on every process; the master reads `svar` as its
// standard input. `endre` may change the services of a process.
Utfall kjor(const std::string& svar, const std::function<void(Dialogtjenester&)>& endre = {},
            const std::function<void(Dialoginndata&)>& endre_inn = {}) {
  const int r = rang();
  test::TempDir dir;
  std::filesystem::current_path(dir.path());
  reset_flex_state();
  reset_console_settings();
  reset_console_mode();
  if (r == 0) {
    test::write_file("svar.txt", svar);
    const int fd = ::open("svar.txt", O_RDONLY);
    ::dup2(fd, 0);
    ::close(fd);
    FLEX_CONTROL(0, 0, 1);
  }
  Dialoginndata inn;
  inn.ForsteTilsigsaar = 1951;
  inn.AntallTilsigsaar = 70;
  inn.AntallModuler = 2;
  inn.Hydroukegrense = 1000;
  inn.RENTE = 4.0F;
  Kjoreparametre p;
  KjorekontrollRecord kk = Kjorekontroll_mal();
  std::string l;
  Dialogtjenester t;
  t.les_enmd = [&](std::string& fil, std::string_view, Omraadeverdier& v) {
    l += "E:" + fil + "|";
    v.DataperiodeAar = 3;
    v.ForsteVannverdiuke = 1;
    v.SisteVannverdiuke = 156;
    return 0;
  };
  t.startmagasin = [&](std::span<float> fyll) {
    std::string s[1];
    int n = 1;
    l += "S" + std::to_string(FLEX_TEXT(s, "Startmagasin", ", ?", n, 20)) + "|";
    fyll[0] = 11.0F;
    fyll[1] = 22.0F;
    return 0;
  };
  t.sett_omraade_indekser = [&](bool skriv) { l += std::string("O") + (skriv ? "1" : "0") + "|"; };
  t.hydrauliske_grupper = [&] { l += "H|"; };
  if (endre) endre(t);
  if (endre_inn) endre_inn(inn);
  MPIProsessRecord mpi;
  mpi.Master = r == 0 ? -1 : 0;
  mpi.Parallell = -1;
  mpi.AntProsesser = antall();
  mpi.ProsessNr = r;
  const int st = KjoreDialog(inn, p, kk, mpi, t);
  std::string aar;
  for (auto a : p.Simuleringsaar) aar += (aar.empty() ? "" : ",") + std::to_string(a);
  std::filesystem::current_path("/");
  Utfall u;
  u.sammendrag = "st=" + std::to_string(st);
  if (st == 0) {
    u.sammendrag += " uker=" + std::to_string(p.jstart) + "/" + std::to_string(p.jslSim) + "/" +
                    std::to_string(p.jslOpt) + " dogn=" + std::to_string(p.StartDogn) +
                    " serie=" + std::to_string(p.SerieSimulering ? 1 : 0) + " aar=" + std::to_string(p.StaarSim) +
                    ":" + std::to_string(p.NSim) + ":" + aar + " V=" + std::to_string(p.VAAR) + "/" +
                    std::to_string(p.HOEST) + " SKAL=" + real1(p.SKAL) + " RENTE=" + real1(p.RENTE) +
                    " B=" + std::to_string(kk.Startkuttmodus) + " det=" + std::to_string(p.DetaljerteResultater) +
                    " pro=" + std::to_string(p.Tilsigsprognose.at(0) ? 1 : 0) + " fyll=" +
                    real1(p.Startfylling.at(0)) + "," + real1(p.Startfylling.at(1)) +
                    " sim=" + std::to_string(kk.Simuleringsperiode ? kk.Simuleringsperiode->siste : -1) +
                    " fil=" + inn.Omraadefil;
  }
  u.logg = l;
  return u;
}

// The summaries of all processes, on every process.
std::vector<std::string> samle(const std::string& egen) {
  constexpr int kBredde = 1024;
  std::string felt = egen;
  felt.resize(kBredde, '\0');
  std::vector<char> alle(static_cast<std::size_t>(kBredde * antall()));
  MPI_Allgather(felt.data(), kBredde, MPI_CHAR, alle.data(), kBredde, MPI_CHAR, MPI_COMM_WORLD);
  std::vector<std::string> ut;
  for (int k = 0; k < antall(); ++k) ut.emplace_back(alle.data() + static_cast<std::size_t>(k) * kBredde);
  return ut;
}

struct Rad {
  const char* navn;
  std::string svar;
  std::string ventet;
};

void PrintTo(const Rad& r, std::ostream* os) { *os << r.navn; }

class ParallellDialog : public ::testing::TestWithParam<Rad> {};

TEST_P(ParallellDialog, AlleHolderMastersSvar) {
  const Rad& rad = GetParam();
  const Utfall u = kjor(rad.svar);
  const auto alle = samle(u.sammendrag);
  for (int k = 0; k < antall(); ++k) EXPECT_EQ(alle[static_cast<std::size_t>(k)], rad.ventet) << "process " << k;
  // Several processes: the terminal layer writes whole prompt lines.
  EXPECT_EQ(Miljoverdier.KWO_FLEX_MODE & 1, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, ParallellDialog,
    ::testing::Values(
        // "^" through the week questions (every process follows); "^" at the
        // start year and at the start reservoirs refused and asked again;
        // codes and parameters reach every process in the answer broadcast.
        Rad{"Tilbake",
            "omr\n\n^\nSERIE\n\n^\n7\n\n\n2\n^\n1990\n5\n^\n\nDET\nJA\nPRO\n\nVAAR,20\nSKAL\n2.5\n\n",
            "st=0 uker=7/58/156 dogn=2 serie=1 aar=1990:5:1990,1991,1992,1993,1994 V=20/40 SKAL=2.5 RENTE=4.0 "
            "B=0 det=1 pro=1 fyll=11.0,22.0 sim=58 fil=omr.ENMD"},
        // Free order: the master's list and count reach every process.
        Rad{"FriRekkefolge", "omr\n\n\n\n\n\nVALG\n1985 1990 1960\n\n\n\n",
            "st=0 uker=1/156/156 dogn=1 serie=0 aar=1951:3:1985,1990,1960 V=18/40 SKAL=1.0 RENTE=4.0 B=0 det=0 "
            "pro=0 fyll=11.0,22.0 sim=156 fil=omr.ENMD"},
        // Leaving: "^" at the area file, EXIT before and after the week
        // broadcasts, and an answer file that runs dry at the start year.
        Rad{"TilbakeFraForste", "^\n", "st=1"}, Rad{"ExitVedUke", "omr\n\n20\nEXIT\n", "st=1"},
        Rad{"ExitVedKoder", "omr\n\n\n\n\n\n\n\nEXIT\n", "st=1"}, Rad{"TomFil", "omr\n", "st=1"}),
    [](const ::testing::TestParamInfo<Rad>& i) { return std::string(i.param.navn); });

TEST(ParallellDialogFeil, EnProsessFeilerAlleAvslutter) {
  // A read that each process does itself fails on one process only: every
  // process takes the same turn and ends with status 1, none left waiting.
  const std::string svar = "omr\n\n\n\n\n\n\n\n\n\n";
  const Utfall pris = kjor(svar, [](Dialogtjenester& t) {
    t.les_enmd = [](std::string&, std::string_view, Omraadeverdier& v) {
      v.DataperiodeAar = 3;
      v.ForsteVannverdiuke = 1;
      v.SisteVannverdiuke = 156;
      v.HarPrismodell = true;
      return 0;
    };
    t.les_prisdata = [](const Kjoreparametre&) { return rang() == 2 ? 1 : 0; };
  });
  for (const auto& s : samle(pris.sammendrag)) EXPECT_EQ(s, "st=1");
  const Utfall avtale = kjor(svar, [](Dialogtjenester& t) { t.sjekk_avtalenummer = [] { return rang() == 1 ? 1 : 0; }; });
  for (const auto& s : samle(avtale.sammendrag)) EXPECT_EQ(s, "st=1");
  // The area file fails on one process: all ask again together.
  int forsok = 0;
  const Utfall omr = kjor("omr\nomr\n\n\n\n\n\n\n\n\n\n", [&forsok](Dialogtjenester& t) {
    t.les_enmd = [&forsok](std::string&, std::string_view, Omraadeverdier& v) {
      ++forsok;
      v.DataperiodeAar = 3;
      v.ForsteVannverdiuke = 1;
      v.SisteVannverdiuke = 156;
      return rang() == 1 && forsok == 1 ? 1 : 0;
    };
  });
  EXPECT_EQ(forsok, 2);
  for (const auto& s : samle(omr.sammendrag)) EXPECT_EQ(s.substr(0, 22), "st=0 uker=1/156/156 do");
}

TEST(ParallellDialogFeil, Overlevering) {
  // Hand-over mode: every process reads its start-reservoir file itself,
  // nothing is asked; a file missing on one process ends the dialog on all.
  const auto overlevering = [](bool med_fil) {
    return [med_fil](Dialoginndata& inn) {
      inn.Overleveringsmodus = true;
      inn.Omraadenavn = "omr";
      inn.OverleveringForsteUke = 3;
      inn.OverleveringSisteUke = 60;
      inn.Modulnavn = {"MOD1", "MOD2"};
      inn.Kapasitet = {100.0F, 5.0F};
      if (med_fil) test::write_file("omr.SMAG", "'MOD1' 12.5\n'MOD2' 7\n");
    };
  };
  const Utfall alle_har = kjor("", {}, overlevering(true));
  for (const auto& s : samle(alle_har.sammendrag))
    EXPECT_EQ(s, "st=0 uker=3/60/60 dogn=1 serie=0 aar=1951:70:" + [] {
      std::string a;
      for (int y = 1951; y <= 2020; ++y) a += (a.empty() ? "" : ",") + std::to_string(y);
      return a;
    }() + " V=18/40 SKAL=1.0 RENTE=4.0 B=0 det=0 pro=0 fyll=12.5,5.0 sim=60 fil=omr.ENMD");
  const Utfall en_mangler = kjor("", {}, overlevering(rang() != 2));
  for (const auto& s : samle(en_mangler.sammendrag)) EXPECT_EQ(s, "st=1");
}

TEST(ParallellDialogLogg, AndreProsesserFaarPrognoseflaggetOgLeserSelv) {
  const Utfall u = kjor("omr\n\n\n\n\n\n\n\nPRO\n\n\n");
  if (rang() == 0) {
    EXPECT_EQ(u.logg, "E:omr.ENMD|S1|O1|H|");
  } else {
    // Every process reads the area file itself and builds the groups; the
    // inflow-forecast flag comes back through the answer broadcast.
    EXPECT_EQ(u.logg, "E:omr.ENMD|H|O0|");
  }
}

}  // namespace
}  // namespace vardolin

int main(int argc, char** argv) { return vardolin::test::run_mpi_tests(argc, argv); }
