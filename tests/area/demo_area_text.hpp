// The first blocks of the demo area file of the data-set guide, shared by
// the area-file and market-data tests that each end it with blocks of their
// own: the head, one year-long load period, the reservoir block and the
// market objects SALG (a sale at 25.0), SPOT (priced from DEMO.pri) and
// RASJONERING (rationing at 3000.0).
#pragma once

namespace vardolin::test {

inline constexpr const char* kDemoAreaHead = R"(0 .t. /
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
1 1 'SALG' .f. /
1.0 /
100.0 /
1 /
104 25.0 /
104 -400.0 /
2 6 'SPOT' .f. /
1.0 /
'DEMO.pri' /
1.0 0.0 0.0 /
104 -800.0 /
104 -800.0 /
40 40 'RASJONERING' .f. /
104 3000.0 /
0 0 /
)";

}  // namespace vardolin::test
