// The demo watercourse of the inflow-model tests, shared by the fit demo and
// the read-back fixture.
#pragma once

#include "hydro/hydro_fixture.hpp"

namespace vardolin::test {

// Watercourse DEMO: module 1 with regulated inflow series R1 (10.0) and
// maximum discharge series Q (4.0), module 2 with regulated inflow series
// R2 (`r2`); the series list R1, Q and R2 with means 10, 4 and 6.
inline WatercourseData demo_watercourse(float r2) {
  WatercourseData demo;
  demo.group = "DEMO";
  ModuleRow m1;
  m1.id = 1;
  m1.names = {"R1", "", "Q", "", "", ""};
  m1.values = {10.0F, 0.0F, 4.0F, 0.0F, 0.0F, 0.0F};
  ModuleRow m2;
  m2.id = 2;
  m2.names = {"R2", "", "", "", "", ""};
  m2.values = {r2, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F};
  demo.modules = {m1, m2};
  demo.list = {{"R1", 10.0F, 1.0F}, {"Q", 4.0F, 1.0F}, {"R2", 6.0F, 1.0F}};
  return demo;
}

}  // namespace vardolin::test
