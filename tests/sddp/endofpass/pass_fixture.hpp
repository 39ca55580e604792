// The end-of-pass tests' pass: one module (number 7) over weeks 1..2, two
// scenarios, one price scenario and a cut store of two slots on a state
// record with its model, and hooks that log their calls; shared by the
// end-of-pass tests and the tests of the run's bound report hooks.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sddp/endofpass/end_of_pass.hpp"

namespace vardolin::test {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One module (number 7) over weeks 1..2, two scenarios, one price scenario,
// a cut store of two slots; the caller's flags on top.
struct Pass {
  KjorekontrollRecord k;
  SDDPModell m;
  SDDPTilstand t;
  PArray<double, 4> magvol;
  std::int32_t status = 0;
  std::vector<std::int32_t> modulnr{7};
  std::vector<std::int32_t> rader{1};
  std::vector<std::int32_t> kuttmod{1};
  std::vector<std::string> kalt;  // the hooks in the order they ran

  Pass() {
    k.Totalperiode = std::make_shared<Ukeperiode>(Ukeperiode{1, 2, 2});
    m.Kjorekontroll = &k;
    m.Feilstatus = &status;
    m.Modulnummer = modulnr;
    m.Modulrad = rader;
    m.Kuttmoduler = kuttmod;
    magvol.allocate_bounds({1, 1, 1, 0}, {1, 2, 1, 2});
    // Scenario 1 holds 10, 11, 12 in weeks 0..2; scenario 2 holds 20, 23, 26.
    for (int w = 0; w <= 2; ++w) {
      magvol(1, 1, 1, w) = 10.0 + w;
      magvol(1, 2, 1, w) = 20.0 + 3.0 * w;
    }
    m.magvol = &magvol;
    t.modell = &m;
    t.AntModuler = 1;
    t.AntTilstandsvar = 1;
    t.AntScenarier = 2;
    t.AntPrisscenarier = 1;
    t.Hkorrdata.allocate_bounds({1, 1}, {1, 2});
    t.Hkorrdata(1, 1) = 1.5;
    t.Hkorrdata(1, 2) = 2.5;
    t.Scenariomagasin.allocate_extents({1, 2});
    t.Lager.AntKuttmagasin = 1;
    t.Lager.Kuttkapasitet = 2;
    t.Lager.AntPrisnivaa = 1;
    t.Lager.Forsteuke = 1;
    t.Lager.Sisteuke = 2;
    t.Lager.AntKuttuker = 2;
    AllokerKuttLager(t.Lager);
    t.TavoKuttkonst.allocate_extents({2});
  }

  Passutdatarutiner rutiner() {
    Passutdatarutiner r;
    r.Kostnadssammendrag = [this](SDDPTilstand&) { kalt.push_back("kost"); };
    r.Iterasjonsstatistikk = [this](SDDPTilstand&) { kalt.push_back("stat"); };
    r.RapporterBrudd = [this](SDDPTilstand&) { kalt.push_back("brudd"); };
    r.Indvan = [this](SDDPTilstand&) { kalt.push_back("indvan"); };
    r.Tavo = [this](SDDPTilstand&) { kalt.push_back("tavo"); };
    r.Tidskode = [] { return 123456789; };
    return r;
  }

  std::string run() {
    ::testing::internal::CaptureStdout();
    SkrivKuttOgRapporter(t, rutiner());
    return ::testing::internal::GetCapturedStdout();
  }
};

}  // namespace vardolin::test
