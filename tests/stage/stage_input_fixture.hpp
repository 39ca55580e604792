// The storage behind a stage input of two modules for the stage LP tests:
// module 1 discharges, bypasses and spills into module 2, two load periods,
// optional pumps from module 1 to module 2, and one market-step set. The
// arrays carry the defaults most tests share; a test changes the values it
// needs and takes the input, a set of views of these arrays, with inn().
// The real-stage benchmark builds its longer chain on the same storage.
// en_produsent() fills in the one-producer week most stage-solve tests use.
#pragma once

#include <cstdint>
#include <vector>

#include "stage/lpbuild/stage_lp.hpp"
#include "stage/stage_fixture.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin::test {

struct TomodulSteg {
  std::int32_t N = 2;
  std::int32_t P = 2;
  std::int32_t S = 1;
  std::int32_t K = 0;
  float fast_ukeenergi = 0.0F;
  Ukeinndata u;
  PArray<std::int32_t, 2> topo;
  std::vector<std::int32_t> rekkefolge{1, 2};
  std::vector<float> vf{0.2F, 0.4F}, ef{50.0F, 100.0F}, andel{0.5F, 0.5F}, skala{1.0F, 1.0F}, fastledd{0.0F, 0.0F};
  std::vector<std::int32_t> timer{84, 84}, sett{1, 1};
  std::vector<float> flom{0.0F, 0.0F};
  std::vector<double> vmin{1.0, 0.0}, vmaks{9.0, 4.0}, vmin0{0.5, 0.0}, vmaks0{9.5, 4.0}, ref{5.0, 2.0};
  std::vector<std::int32_t> povre, pnedre, pegen;
  std::vector<float> peffekt;
  std::vector<Straffpost> cqmin{{0.0F, 0}, {3.0F, 0}}, cqfomin{{0.0F, 0}, {4.0F, -1}}, cmamax{{0.0F, 0}, {0.0F, 0}},
      cmamin{{10.0F, -1}, {10.0F, -1}}, cstyrbuf{{0.0F, 0}, {0.0F, 0}}, cflom{{1.0F, -1}, {1.0F, -1}},
      cforbi{{0.0F, 0}, {2.0F, 0}};
  Stegmarkedstrinn marked;

  // Allocates the week input of N modules and K pumps and a topology of
  // N rows with no links; the caller fills both. A caller that asks for
  // another number of modules (the benchmarks' longer chains) also sizes
  // the per-module and per-period arrays itself.
  explicit TomodulSteg(std::int32_t s = 1, std::int32_t pumps = 0, std::int32_t modules = 2)
      : N(modules), S(s), K(pumps) {
    AllokerUkeinndata(N, K, u);
    topo.allocate_extents({N, 3});
  }

  // The one-producer week: module 1 produces through two segments (10 Mm3
  // at 10, 10 more at 18), up to 20 Mm3, with energy equivalent 2; module
  // 2 (0.5) stays idle; one market-step set of one sale step of 2000 at 30
  // (the build's marker price 20) in every load period. Only for the
  // default two modules; changes nothing else.
  void en_produsent() {
    u.UkePQ[0] = curve({{10.0F, 10.0F}, {20.0F, 18.0F}}, 1);
    u.UkePQ[1] = curve({{10.0F, 0.0F}}, 1);
    u.UkeQMin = {0.0F, 0.0F};
    u.UkeQMaks = {20.0F, 0.0F};
    u.UkeForbiMin = {0.0F, 0.0F};
    u.UkeForbiMaks = {0.0F, 0.0F};
    u.Fallfaktor = {1.0F, 1.0F};
    u.AkkEnergiekvivalent = {2.0F, 0.5F};
    marked.antall_sett = 1;
    marked.maks_trinn = 1;
    marked.L = 0;
    marked.prismerke = 20.0F;
    marked.antall = {1};
    marked.mengde = {-2000.0F};
    marked.pris = {30.0F};
  }

  // The stage input over this storage (week 1, one interval, volume factor
  // 0.6 and discount 0.5 for the week, tank penalty 7).
  Steginndata inn() {
    Steginndata in;
    in.N = N;
    in.M = N;
    in.R = 2;
    in.X = 2;
    in.K = K;
    in.A = 1;
    in.uke = 1;
    in.P = P;
    in.S = S;
    in.volumfaktor = vf;
    in.energifaktor = ef;
    in.timer = timer;
    in.andel = andel;
    in.trinnsett = sett;
    in.mengdeskala = skala;
    in.fast_ledd = fastledd;
    in.ukevolumfaktor = 0.6F;
    in.fast_ukeenergi = fast_ukeenergi;
    in.diskonto = 0.5F;
    in.Tilstandsrekkefolge = rekkefolge;
    in.topologi = &topo;
    in.flomkapasitet = flom;
    in.uke_data = &u;
    in.VolMinSlutt = vmin;
    in.VolMaksSlutt = vmaks;
    in.VolMinStart = vmin0;
    in.VolMaksStart = vmaks0;
    in.Referansevolum = ref;
    in.pumpe_ovre = povre;
    in.pumpe_nedre = pnedre;
    in.pumpe_egen = pegen;
    in.pumpeeffekt = peffekt;
    in.marked = &marked;
    in.straff.CQMIN = cqmin;
    in.straff.CQFOMIN = cqfomin;
    in.straff.CMAMAX = cmamax;
    in.straff.CMAMIN = cmamin;
    in.straff.CSTYRBUF = cstyrbuf;
    in.straff.flom = cflom;
    in.straff.forbi = cforbi;
    in.straff.CTANK = 7.0F;
    return in;
  }
};

}  // namespace vardolin::test
