// The real stage's test set-up over the stage tests' two-module watercourse:
// a solver session with the stage's own records, hydro records without
// links and the source sizes of two modules; and one stage task with the
// arrays its task and answer refer to, also as the hand-solved task of the
// stage tests. Shared by the real stage's tests and the SDDP step's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "config/options/model_options.hpp"
#include "config/parameters/sddp_parameters.hpp"
#include "hydro/input/hydro_input.hpp"
#include "sddp/realstage/real_stage.hpp"
#include "stage/solve/solver_session.hpp"
#include "stage/stage_fixture.hpp"

namespace vardolin::test {

// A solver session (fresh model options and SDDP parameters) with the week
// source `week` of type Uke, hydro records of two modules without links,
// module 2 regulated, and the records a real stage builds into.
template <class Uke>
struct RealStageFixture : SolverSession {
  Uke week;
  Hydroinndata hydro;
  std::vector<std::int32_t> regulert{0, 1, 0}, uregulert{0, 0};
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP bygg;
  LPModell lp;
  std::vector<int> radkart;

  void SetUp() override {
    SolverSession::SetUp();
    reset_model_options();
    reset_sddp_parameters();
    no_links(hydro, 2);
  }

  // The stage's sources: the week, the hydro records and the regulation
  // lists; two modules, two cut rows, `d` inflow-state rows, 20 cuts.
  RealStageSources sources(std::int32_t d = 0) {
    RealStageSources k;
    k.uke = &week;
    k.hydro = &hydro;
    k.regulert = regulert;
    k.uregulert = uregulert;
    k.V = 2;
    k.c = 2;
    k.d = d;
    k.C = 20;
    return k;
  }
  RealStageRecords records() { return RealStageRecords{ctx, info, bygg, lp, radkart}; }
};

// One stage task from the start volumes `start` under one cut block of
// `antall` cuts (coefficients `koef`, antall x L of them, and right-hand
// sides `h`), every cut's use count 10, with the answer's end volumes and
// reservoir duals sized to the modules. `o` and `s` refer to the arrays
// here, so the record is neither copied nor moved; a caller changes `o`
// for other kinds of task before los().
struct Oppgave {
  std::vector<double> start, koef, h;
  std::vector<std::int32_t> aktivitet;
  std::vector<double> slutt, mag, tilsigsdual, enhetsdual;
  Stegoppgave o;
  Stegsvar s;

  Oppgave(std::vector<double> startvolum, std::int32_t antall, std::vector<double> k, std::vector<double> hs)
      : start(std::move(startvolum)),
        koef(std::move(k)),
        h(std::move(hs)),
        aktivitet(static_cast<std::size_t>(antall), 10),
        slutt(start.size()),
        mag(start.size()) {
    o.startvolum = start;
    o.kutt1 = Kuttsett{antall, static_cast<std::int32_t>(koef.size()) / antall, koef, h};
    o.kuttbruk = aktivitet;
    s.sluttvolum = slutt;
    s.magasindual = mag;
  }
  Oppgave(const Oppgave&) = delete;
  Oppgave& operator=(const Oppgave&) = delete;

  // Asks for the cut data, with room for `d` inflow-term and `e` unit-term
  // gradients (in `tilsigsdual` and `enhetsdual`).
  void kuttdata(std::size_t d, std::size_t e) {
    tilsigsdual.assign(d, 0.0);
    enhetsdual.assign(e, 0.0);
    o.kuttdata = true;
    s.tilsigsdual = tilsigsdual;
    s.enhetsdual = enhetsdual;
  }

  // Makes the task a forward task (two future-cost columns) when `ja`,
  // with the second cut set the same as the first either way.
  void framover(bool ja = true) {
    o.kutt2 = o.kutt1;
    o.to_kolonner = ja;
  }

  // Solves the task on `steg`; the answer is `s` (its status says whether
  // the solve failed).
  const Stegsvar& los(RealStage& steg) {
    steg.Los(o, s);
    return s;
  }
};

// The hand-solved task of the stage tests: start (6, 2) and three cuts
// over the two reservoirs; at price 30 with discount 0.5 all 6 Mm3 go
// through the first segments and cut 2 binds: objective -22390.
inline Oppgave haandloest_oppgave() { return Oppgave({6.0, 2.0}, 3, {5.0, 0.0, 20.0, 0.0, 1.0, 0.0}, {10.0, 100.0, 0.0}); }

}  // namespace vardolin::test
