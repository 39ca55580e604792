// A hand-solved stage of two modules over two load periods for the tests of
// the weekly results: module 1 discharges, bypasses and spills into module
// 2; one pump lifts water from module 2 to module 1; two market steps in
// period 1 and one in period 2. The fixture owns every list and hands out
// the views the routines take.
#pragma once

#include <cstdint>
#include <vector>

#include "stage/results/period_values.hpp"
#include "stage/stage_fixture.hpp"

namespace vardolin::test {

struct ToModulUke {
  // Columns: 1-2 discharge of module 1 in period 1 (two segments), 3-4 in
  // period 2, 5-6 module 2 (one segment each period, 7-8 unused), 9 bypass
  // and 10 minimum bypass of module 1 in period 1, 11 spill of module 1,
  // 12-13 pump in periods 1-2, 14-15 market steps of period 1, 16 of
  // period 2.
  std::vector<real8> x{300, 450, 590, 0, 1000, 4720, 0, 0, 40, 10, 7, 100, 0, 20, 25, 60};
  std::vector<std::int32_t> KolTapp{1, 5, 3, 6};  // (module, period)
  std::vector<std::int32_t> KolForbi{9, 0, 0, 0};
  std::vector<std::int32_t> KolForbiMin{10, 0, 0, 0};
  std::vector<std::int32_t> KolFlom{11, 0};     // (module, balance step), S = 1
  std::vector<std::int32_t> KolKanal{0, 0};
  std::vector<std::int32_t> KolPumpe{12, 13};   // (pump, period)
  std::vector<std::int32_t> KolMarked{14, 16};
  std::vector<std::int32_t> AntSegment{2, 1};

  std::vector<PQKurve> UkePQ;     // one-point lines: 0.5 MW per m3/s
  std::vector<PQKurve> Kurvesett;  // entry 0 placeholder, 1: module 1, 2: module 2
  std::vector<std::int32_t> Kurveindeks{1, 2};
  std::vector<real4> Fallfaktor{1.0F, 0.5F};
  std::vector<real4> eq{1.2F, 0.4F};
  std::vector<real4> QMaks{100.0F, 2.0F};
  std::vector<real4> ForbiMaks{0.0F, 5.0F};
  std::vector<std::int32_t> Tilstandsindeks{0, 1, 2};
  std::vector<std::int32_t> Koblingskode{0, 0};
  std::vector<std::int32_t> Kanalpartner{0, 0};
  PArray<std::int32_t, 2> T;
  Magasinkurvesett magasin;
  HydrauliskKobling kobling;

  PArray<std::int32_t, 2> Pumpekobling;
  std::vector<real4> Pumpekapasitet{10.0F};
  std::vector<real4> Hodekoeffisient{0.5F};
  std::vector<real4> Pumpeeffekt{6.0F};

  std::vector<real4> timer{50.0F, 118.0F};
  std::vector<real4> energifaktor{50.0F, 118.0F};
  std::vector<real4> andel{50.0F / 168.0F, 118.0F / 168.0F};
  std::vector<real4> skala{1.0F, 1.0F};
  std::vector<std::int32_t> lastperiode{1, 2};

  std::vector<std::int32_t> trinnantall{2, 1};
  std::vector<real8> trinnpris{30.0, 30.0, 10.0, 0.0};  // (step, period), 2 steps per period
  std::vector<real4> trinnmengde{50.0F, -40.0F, -100.0F, 0.0F};

  std::vector<real8> sluttvolum{100.0, 25.0};
  std::vector<real8> vannverdi{30.0, 12.0};
  std::vector<real8> pris{30.0, 12.0};

  // Results.
  std::vector<real4> P = std::vector<real4>(4), Q = std::vector<real4>(4), B = std::vector<real4>(4),
                     Sp = std::vector<real4>(2);
  std::vector<real4> Eprod = std::vector<real4>(2), U = std::vector<real4>(2), Ep = std::vector<real4>(2),
                     Es = std::vector<real4>(2);
  std::vector<real4> E{-960.0F, -2000.0F};  // minus the load
  std::vector<real8> hd = std::vector<real8>(2);

  bool PQVALG = true;
  std::int32_t hodemodus = 2;

  ToModulUke() {
    UkePQ.push_back(curve({{10.0F, 5.0F}}, 1));
    UkePQ.push_back(curve({{10.0F, 5.0F}}, 1));
    Kurvesett.emplace_back();
    Kurvesett.push_back(curve({{10.0F, 8.0F}, {20.0F, 14.0F}}, 1));
    Kurvesett.push_back(curve({{10.0F, 10.0F}, {30.0F, 24.0F}}, 1));
    T.allocate_extents({2, 3});
    T(1, 1) = 2;
    T(1, 2) = 2;
    T(1, 3) = 2;
    magasin.Nominellfallhoyde.allocate_extents({2});
    magasin.Utlopskote.allocate_extents({2});
    magasin.Magasinkurver.assign(2, Magasinkurve{});
    NullstillHydrauliskKobling(kobling);
    Pumpekobling.allocate_extents({3, 1});
    Pumpekobling(1, 1) = 1;  // own module
    Pumpekobling(2, 1) = 1;  // pumps up to module 1
    Pumpekobling(3, 1) = 2;  // from module 2
  }

  // Module k's reservoir curve from (0, level0) to (volume, level1).
  void reservoir(std::int32_t k, float volume, float level0, float level1, float hnom, float hout) {
    Magasinkurve& c = magasin.kurve(k);
    c.nPkt = 2;
    c.Vol.allocate_extents({2});
    c.Kote.allocate_extents({2});
    c.Vol(1) = 0.0F;
    c.Vol(2) = volume;
    c.Kote(1) = level0;
    c.Kote(2) = level1;
    magasin.Nominellfallhoyde(k) = hnom;
    magasin.Utlopskote(k) = hout;
  }

  Periodeinndata inn() const {
    Periodeinndata i;
    i.nmod = 2;
    i.npump = 1;
    i.np = 2;
    i.S = 1;
    i.flomantall = 1;
    i.PQVALG = PQVALG;
    i.hodemodus = hodemodus;
    i.kol = {{KolTapp, 2},    {KolForbi, 2}, {KolForbiMin, 2}, {KolFlom, 2},
             {KolKanal, 2},   {KolPumpe, 1}, KolMarked,        AntSegment};
    i.x = x;
    i.sluttvolum = sluttvolum;
    i.vannverdi = vannverdi;
    i.pris = pris;
    i.mod = {UkePQ, Kurvesett, Kurveindeks, Fallfaktor, eq, QMaks, ForbiMaks, Tilstandsindeks, Koblingskode,
             Kanalpartner, &T, &magasin, &kobling};
    i.pumpe = {&Pumpekobling, Pumpekapasitet, Hodekoeffisient, Pumpeeffekt};
    i.steg = {timer, energifaktor, andel, skala, lastperiode, {}};
    i.marked = {trinnantall, trinnpris, trinnmengde, 2};
    return i;
  }

  Perioderesultat ut() {
    return {{P, 2, 1}, {Q, 2, 1}, {B, 2, 1}, {Sp, 2, 1}, Eprod, U, Ep, Es, E, hd};
  }

  real4 p(std::int32_t m, std::int32_t k) const { return P[static_cast<std::size_t>((k - 1) * 2 + m - 1)]; }
  real4 q(std::int32_t m, std::int32_t k) const { return Q[static_cast<std::size_t>((k - 1) * 2 + m - 1)]; }
  real4 b(std::int32_t m, std::int32_t k) const { return B[static_cast<std::size_t>((k - 1) * 2 + m - 1)]; }
};

}  // namespace vardolin::test
