// A small watercourse description (DETD) shared by the tests of the
// one-reservoir limits: two modules, version 100, 52 weeks. OVRE (101,
// 100 Mm3, 1.2 kWh/m3; 15 MW at 20 m3/s and 30 MW at 40 m3/s) sends its
// station water to NEDRE (102, 50 Mm3, 0.8 kWh/m3; 8 MW at 10 m3/s and 16 MW
// at 20 m3/s). Reservoir: 100 x (1.2 + 0.8) + 50 x 0.8 = 240 GWh; production
// 30 + 16 = 46 MW.
#pragma once

namespace vardolin::test {

inline constexpr const char* kTwoModuleChainDetd =
    " 'SYS','TOTAL',100, 0,0,0,12,1,3,2024,\n"
    " 2, 0, 52, 0, 0,\n"
    " 7,'OVRE',101, 100.000000, 0,\n"
    " 100.000000, 0.5, 200.0,'GAUGE', 1991, 2020,\n"
    " 40.0, 1.0, 0.0,\n"
    " 500, 2,\n 1, 50.0, 52, 60.0,\n 0.0,' ',\n"
    " 2, 1.20000005,\n 52, 15.0000000, 20.0000000, 30.0000000, 40.0000000,\n"
    " 102, 0, 0,\n 0, 0, 0,\n"
    " 11, 0, 0,\n"
    " 4,'NEDRE',102, 100.000000, 0,\n"
    " 50.0000000, 0.5, 200.0,'GAUGE', 1991, 2020,\n"
    " 40.0, 1.0, 0.0,\n"
    " 500, 2,\n 1, 50.0, 52, 60.0,\n 0.0,' ',\n"
    " 2, 0.800000012,\n 52, 8.00000000, 10.0000000, 16.0000000, 20.0000000,\n"
    " 0, 0, 0,\n 0, 0, 0,\n"
    " 11, 0, 0,\n";

}  // namespace vardolin::test
