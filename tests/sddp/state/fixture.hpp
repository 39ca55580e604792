// A small SDDP model for the state tests: 2 modules and one inflow state
// row, 3 scenarios, 2 price scenarios, 9 price levels, a run of 4 weeks
// (weeks 10-13), 20 cut slots; the run-mode choice reads no file.
#pragma once

#include <memory>
#include <vector>

#include "config/parameters/sddp_parameters.hpp"
#include "sddp/state/sddp_state.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/trace/trace.hpp"

namespace vardolin::test {

struct SddpFixture {
  KjorekontrollRecord kk = Kjorekontroll_mal();
  std::vector<std::int32_t> modulnr{101, 102};
  std::vector<std::int32_t> kuttmoduler{1, 2};
  std::vector<std::int32_t> maal{2, 1};
  std::vector<float> kapasitet{100.0f, 50.0f};
  std::vector<float> vekt{1.0f, 3.0f};
  std::vector<std::int32_t> modulrad{1, 2};
  std::vector<float> tillegg{0.0f, 0.0f};
  std::vector<float> startvolum{40.0f, 20.0f};
  std::vector<std::int32_t> aar{1981, 1982, 1983};
  PArray<double, 4> magvol;
  std::int32_t kjorestatus = 0;
  int kuttfil_lest = 0;
  int ukefil_lest = 0;
  SDDPModell m;

  SddpFixture() {
    reset_sddp_parameters();
    reset_sddp_moduldata();
    reset_mpi_prosess();
    trace_init();
    kk.Simuleringsperiode = std::make_shared<Ukeperiode>(Ukeperiode{10, 13, 4});
    kk.Kuttperiode = std::make_shared<Ukeperiode>(Ukeperiode{10, 13, 4});
    kk.Totalperiode = std::make_shared<Ukeperiode>(Ukeperiode{10, 13, 4});
    kk.NyeKutt = 0;
    m.Kjorekontroll = &kk;
    m.Kjorekode = 0;
    m.IngenHogde = true;  // no head-correction pair unless a test asks for it
    m.AntModuler = 2;
    m.AntTilstandsvar = 3;
    m.AntScenarier = 3;
    m.AntPrisscenarier = 2;
    m.AntTilsigsutfall = 1;
    m.AntPrisnivaa = 9;
    m.Kuttkapasitet = 20;
    m.AntTilsigsledd = 1;
    m.AntKuttmagasin = 2;
    m.AntMaalmagasin = 2;
    m.AntSluttprisnivaa = 3;
    m.Tilsigsindekslengde = 4;
    m.AntLastperioder = 2;
    m.Periodetabellengde = 5;
    m.Arbeidsvektorlengde = 6;
    m.Modulnummer = modulnr;
    m.Kuttmoduler = kuttmoduler;
    m.Maalmagasin = maal;
    m.Modulkapasitet = kapasitet;
    m.Modulvekt = vekt;
    m.Modulrad = modulrad;
    m.Modulrad_tillegg = tillegg;
    m.Startvolum = startvolum;
    m.Scenarioaar = aar;
    magvol.allocate({1, 1, 1, 0}, {3, 3, 2, 5});
    m.magvol = &magvol;
    m.Feilstatus = &kjorestatus;
    m.Kjormodusfiler.les_kuttfil = [this](std::int32_t) {
      ++kuttfil_lest;
      return KuttfilSvar{};  // status 1: no cut file
    };
    m.Kjormodusfiler.les_ukefil = [this](std::string_view, std::string_view, std::int32_t, std::int32_t,
                                         std::int32_t) {
      ++ukefil_lest;
      return UkefilSvar{};  // status 1: no work file
    };
  }
};

}  // namespace vardolin::test
