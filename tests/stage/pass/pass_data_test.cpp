// Tests of the run plan (every row of the run-code decision with its lines
// and status), the loading of head correction and reservoir trajectory,
// the scenario split and the column descriptor's allocation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/pass/pass_data.hpp"

namespace vardolin::test {
namespace {

// One row of the run-code table: the choices, the canned reader answers and the expected status
// and console text. The rows are filled by position, so a field added or moved here shifts the
// values in each initializer of rows().
struct Row {
  const char* name;
  std::int32_t code;
  bool read_cuts;
  bool nohead;
  bool newhead;
  bool wanted;                // head correction wanted on entry
  // Holds the read status, the cut code and whether start cuts were found, in that order. Cut code
  // 0 stands for cuts made without head correction.
  KuttfilSvar cut;            // what the cut reader returns
  int hkorr_status;
  std::int32_t hkorr_code;
  // First week the HKORR answer covers. The planned weeks start at 3, so 1 covers them all while 5
  // leaves weeks 3 and 4 without data.
  std::int32_t hkorr_first;
  int magvol_status;
  int own;                    // the master is process 0
  int status;
  std::string out;
};

// Readers that hand back the row's results and log every call.
struct Files {
  // A reference, so the row must outlive this object.
  const Row& row;
  std::vector<std::string> calls;
  // The lambdas capture this, so the returned readers are usable only while this Files object
  // stays alive and in place.
  KjormodusFiler make() {
    KjormodusFiler f;
    f.les_kuttfil = [this](std::int32_t limit) {
      calls.push_back("cut " + std::to_string(limit));
      return row.cut;
    };
    f.les_ukefil = [this](std::string_view stem, std::string_view prefix, std::int32_t n, std::int32_t a,
                          std::int32_t b) {
      // The colon is written even when the prefix is empty: a plain read logs "read :HKORR 3..10",
      // a -newhead read "read NY:HKORR 3..10".
      calls.push_back("read " + std::string(prefix) + ":" + std::string(stem) + " " + std::to_string(a) + ".." +
                      std::to_string(b));
      UkefilSvar s;
      const bool head = stem == "HKORR";
      s.status = head ? row.hkorr_status : row.magvol_status;
      s.kode = head ? row.hkorr_code : 0;
      s.forste = head ? row.hkorr_first : a;
      // HKORR claims to reach week 52 whatever range was asked for, so only hkorr_first can make
      // its coverage partial; MAGVOL echoes the requested range.
      s.siste = head ? 52 : b;
      // One value per module and week: two modules over weeks 3..10 give 2 x 8 = 16 values. The
      // constant 9.0 can be told apart from the start volumes 5 and 6.
      s.data.assign(static_cast<std::size_t>(n * (b - a + 1)), 9.0);
      return s;
    };
    f.skriv_ukefil = [this](std::string_view stem, const UkefilSvar&) {
      calls.push_back("write " + std::string(stem));
      return 0;
    };
    return f;
  }
};

KjormodusValg choices(const Row& r, const std::vector<float>& start) {
  KjormodusValg v;
  v.KJORMODUS = r.code;
  v.les_kutt = r.read_cuts;
  // Weeks 3 to 10, eight in all; these bounds reappear in the logged read calls.
  v.periode = Ukeperiode{3, 10, 8};
  v.NMAG = 2;
  v.kuttkapasitet = 10;
  // With capacity 10 the cut limit is 10 - 2 = 8 for run code 1, while run code 10 uses the full
  // 10.
  v.reserve = 2;
  v.nohead = r.nohead;
  v.newhead = r.newhead;
  v.startvolum = start;
  v.egen_prosess = r.own;
  v.master = 0;
  return v;
}

const KuttfilSvar kNoCuts{0, 0, false};
const KuttfilSvar kStart0{0, 0, true};
const KuttfilSvar kStart2{0, 2, true};
const KuttfilSvar kNoStart2{0, 2, false};

const std::string kHkorr = "  Hogdekorreksjon innlest\n";
const std::string kNoHkorr = "  Ingen hogdekorreksjon tilgjengelig\n";
const std::string kMag = "  Magasinfylling innlest\n";
const std::string kNoMag = "  Ingen tidligere magasinfylling tilgjengelig.\n  Baserer fallhoyden paa innlest styrekurve.\n";

// Other tests pick rows by index (5, 7, 12 and 13), so new rows belong at the end; one inserted
// earlier would silently change what those tests run.
std::vector<Row> rows() {
  return {
      {"10: no start cuts", 10, true, false, false, true, kNoCuts, 0, 0, 1, 0, 0, 9900,
       "  Har ikke funnet startkutt for simulering. \n  Avslutter \n"},
      {"10: cuts without head correction", 10, true, false, false, true, kStart0, 0, 0, 1, 0, 0, 300,
       "  Rein simulering, kutt uten hogdekorreksjon\n"},
      {"10: head-corrected cuts with -nohead", 10, true, true, false, true, kStart2, 0, 2, 1, 0, 0, 9900,
       "  Kutt med hogdekorreksjon samtidig som NO_HEAD\n  Simulering ikke mulig. Avslutter. \n"},
      {"10: cut code differs from head code", 10, true, false, false, true, kStart2, 0, 3, 1, 0, 0, 9900,
       kHkorr + "  Ikke samsvar ml. KUTT.SDDP og HKORR.SDDP\n  Kuttkode:          2\n"
                "  Hogdekode:          3\n  Simulering ikke mulig. Avslutter. \n"},
      {"10: the same with -newhead", 10, true, false, true, true, kStart2, 0, 3, 1, 0, 0, 9900,
       kHkorr + "  Ikke samsvar ml. KUTT.SDDP og NY_HKORR.SDDP\n  Kuttkode:          2\n"
                "  Hogdekode:          3\n  Simulering ikke mulig. Avslutter. \n"},
      {"10: codes agree", 10, true, false, false, true, kStart2, 0, 2, 1, 0, 0, 300,
       kHkorr + "  Rein simulering, kutt med hogdekorreksjon\n"},
      {"1: cuts without head correction", 1, true, false, false, true, kStart0, 0, 0, 1, 0, 0, 300,
       kMag + "  Innleste kutt er uten hogdekorreksjon\n  Fortsetter fra innleste kutt uten hogdekorreksjon\n"},
      {"1: codes agree", 1, true, false, false, true, kStart2, 0, 2, 1, 0, 0, 300,
       kHkorr + kMag + "  Fortsetter fra innleste kutt\n  Bruker hogdekorreksjon\n"},
      {"1: codes differ", 1, true, false, false, true, kStart2, 0, 3, 1, 0, 0, 9900,
       kHkorr + kMag + "  Ikke samsvar ml. KUTT.SDDP og HKORR.SDDP\n  Kuttkode:          2\n"
                       "  Hogdekode:          3\n  Fortsettelse  ikke mulig. Avslutter. \n"},
      {"1: head-corrected cuts with -nohead", 1, true, true, false, true, kNoStart2, 0, 2, 1, 0, 0, 9900,
       kMag + "  Kutt med hogdekorreksjon samtidig som NO_HEAD\n  Fortsettelse  ikke mulig. Avslutter. \n"},
      {"1: no start cuts, head correction read", 1, true, false, false, true, kNoStart2, 0, 2, 1, 7, 0, 0,
       kHkorr + kNoMag + "  PLAN: Kan ikke lese kutt, STATUS =   7\n  PLAN: Fortsetter uten kutt \n"
                         "  Bruker hogdekorreksjon\n"},
      {"1: no start cuts, no head correction", 1, true, false, false, true, kNoStart2, 4, 0, 1, 7, 0, 95,
       kNoHkorr + kNoMag + "  PLAN: Kan ikke lese kutt, STATUS =   7\n  PLAN: Fortsetter uten kutt \n"
                           "  Ingen hogdekorreksjon\n"},
      {"0: start without cuts", 0, false, false, false, true, kNoCuts, 0, 0, 1, 0, 0, 0,
       kHkorr + kMag + "  Start uten kutt\n  Bruker hogdekorreksjon\n"},
      {"0: without head correction", 0, false, false, false, false, kNoCuts, 0, 0, 1, 0, 0, 0,
       kMag + "  Start uten kutt\n  Ingen hogdekorreksjon\n"},
      {"unknown run code", 5, false, false, false, false, kNoCuts, 0, 0, 1, 0, 0, 9900,
       kMag + "  PLAN: Ukjent kjormodus, KJORMODUS =   5\n"},
      {"cut file unreadable (every process)", 1, true, false, false, true, KuttfilSvar{3, 0, false}, 0, 0, 1, 0, 1,
       9900, " Choose other options for running Vardolin\n"},
      {"worker prints nothing", 1, true, false, false, true, kStart2, 0, 2, 1, 0, 1, 300, ""},
  };
}

TEST(StageRunPlan, EveryRowOfTheRunCodeTable) {
  const std::vector<float> start{5, 6};
  for (const Row& r : rows()) {
    SCOPED_TRACE(r.name);
    // Built anew for each row, so the call log never mixes rows, and declared before f, whose
    // lambdas point into it.
    Files files{r, {}};
    const KjormodusFiler f = files.make();
    Kjormodusplan plan;
    plan.hogdekorreksjon = r.wanted;
    std::vector<std::int32_t> antkut{12, 5};
    ::testing::internal::CaptureStdout();
    const int status = VelgKjormodus(choices(r, start), f, antkut, plan);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, r.status);
    // The whole output is compared, so blanks, number widths and line order count, and an extra
    // line fails the row too.
    EXPECT_EQ(out, r.out);
  }
}

// One plan for row r with the start volumes 5 and 6 (lines swallowed); the
// readers log into `files`.
struct Planned {
  // A copy, because callers pass elements of the temporary vector from rows(), which is gone after
  // the constructor call. It must stay declared before files, which binds a reference to it during
  // member initialization.
  Row row;
  Files files{row, {}};
  Kjormodusplan plan;
  // One count above both possible limits and one below: 12 is cut to 10 or 8, while 5 must come
  // through unchanged.
  std::vector<std::int32_t> antkut{12, 5};
  int status = -1;
  explicit Planned(const Row& r, bool loaded = false, bool reload = false) : row(r) {
    const std::vector<float> start{5, 6};
    plan.hogdekorreksjon = r.wanted;
    // Set before the call, since VelgKjormodus reads this flag to decide whether the trajectory
    // still has to be loaded.
    plan.VolumInnlest = loaded;
    KjormodusValg v = choices(row, start);
    v.last_inn_volum = reload;
    ::testing::internal::CaptureStdout();
    status = VelgKjormodus(v, files.make(), antkut, plan);
    out = ::testing::internal::GetCapturedStdout();
  }
  std::string out;
};

TEST(StageRunPlan, PureSimulationState) {
  const Planned p(rows()[5]);  // 10: codes agree
  ASSERT_EQ(p.status, 300);
  EXPECT_TRUE(p.plan.RenSimulering);
  EXPECT_TRUE(p.plan.HkorrInnlest);
  EXPECT_EQ(p.plan.Kuttkode, 2);
  EXPECT_EQ(p.plan.Hogdekode, 2);
  // Run code 10 keeps the whole capacity as the per-week limit and reads no trajectory.
  EXPECT_EQ(p.plan.kuttgrense, 10);
  EXPECT_EQ(p.antkut, (std::vector<std::int32_t>{10, 5}));
  EXPECT_EQ(p.files.calls, (std::vector<std::string>{"cut 10", "read :HKORR 3..10"}));
  EXPECT_EQ(p.plan.Hogdekorreksjon.size(), 16U);
}

TEST(StageRunPlan, ContinuationCapsCutsAndLoadsTheTrajectory) {
  const Planned p(rows()[7]);  // 1: codes agree
  ASSERT_EQ(p.status, 300);
  EXPECT_EQ(p.plan.kuttgrense, 8);
  EXPECT_EQ(p.antkut, (std::vector<std::int32_t>{8, 5}));
  EXPECT_FALSE(p.plan.RenSimulering);
  EXPECT_TRUE(p.plan.VolumInnlest);
  // The row of the week before the first week holds the start volumes.
  EXPECT_EQ(p.plan.VolumForste, 2);
  // Fatal on purpose: the indexing below would run past the end of a shorter vector.
  ASSERT_GE(p.plan.Magasinbane.size(), 4U);
  EXPECT_EQ(p.plan.Magasinbane[0], 5.0);
  EXPECT_EQ(p.plan.Magasinbane[1], 6.0);
  // The trajectory is stored week by week with two modules each, so index 2 is module 1 in week 3,
  // the first value that still comes from the reader.
  EXPECT_EQ(p.plan.Magasinbane[2], 9.0);
  // The trajectory is requested from week 2, one before the period, to make room for the row of
  // start volumes.
  EXPECT_EQ(p.files.calls, (std::vector<std::string>{"cut 8", "read :HKORR 3..10", "read :MAGVOL 2..10"}));
}

TEST(StageRunPlan, NewHeadReadsAndWritesBackOnTheMasterOnly) {
  Row r = rows()[12];  // 0: start without cuts
  r.newhead = true;
  for (int own : {0, 1}) {
    r.own = own;
    const Planned p(r);
    ASSERT_EQ(p.status, 0);
    // The order matters: each file is written back right after its own read, before the next file
    // is read. Both processes do the reads; only process 0 adds the writes.
    std::vector<std::string> expected{"read NY:HKORR 3..10"};
    if (own == 0) expected.push_back("write HKORR");
    expected.push_back("read NY:MAGVOL 2..10");
    if (own == 0) expected.push_back("write MAGVOL");
    EXPECT_EQ(p.files.calls, expected) << own;
  }
}

TEST(StageRunPlan, PartialHeadCorrectionAsksForARerunAtStart) {
  for (std::int32_t first : {1, 5}) {
    Row r = rows()[12];  // 0: start without cuts
    r.hkorr_first = first;
    const Planned p(r);
    ASSERT_EQ(p.status, 0);
    // Data from week 1 covers the period and needs no rerun; data from week 5 misses the first two
    // planned weeks and sets the flag, yet the status stays 0 in both cases.
    EXPECT_EQ(p.plan.Nykjoring, first == 5) << first;
  }
}

TEST(StageRunPlan, LoadedTrajectoryIsNotReadAgainUnlessAsked) {
  for (bool reload : {false, true}) {
    const Planned p(rows()[13], true, reload);  // 0: without head correction
    ASSERT_EQ(p.status, 0);
    // This row reads neither cuts nor head correction, so the single call on reload can only be
    // the trajectory.
    EXPECT_EQ(p.files.calls.size(), reload ? 1U : 0U);
    EXPECT_EQ(p.out.find("Magasinfylling innlest") != std::string::npos, reload);
  }
}

TEST(StageScenarioSplit, BlocksOverProcesses) {
  struct Case {
    std::int32_t N, P;
    std::vector<std::int32_t> counts, starts;
  };
  // Starts are 1-based with one extra entry, N + 1, so process p owns starts[p] up to but not
  // including starts[p + 1]. The remainder goes to the last processes: 10 over 3 gives 3, 3, 4,
  // and 2 over 4 gives 0, 0, 1, 1, where an empty block repeats its start.
  for (const Case& c : std::vector<Case>{{10, 3, {3, 3, 4}, {1, 4, 7, 11}},
                                         {9, 3, {3, 3, 3}, {1, 4, 7, 10}},
                                         {2, 4, {0, 0, 1, 1}, {1, 1, 1, 2, 3}},
                                         {5, 1, {5}, {1, 6}}}) {
    // The caller sizes both arrays: P + 1 starts but only P counts.
    std::vector<std::int32_t> S(static_cast<std::size_t>(c.P + 1)), C(static_cast<std::size_t>(c.P));
    FordelScenarier(c.N, c.P, S, C);
    EXPECT_EQ(C, c.counts) << c.N << "/" << c.P;
    EXPECT_EQ(S, c.starts) << c.N << "/" << c.P;
  }
}

TEST(StageColumnInfo, SecondAllocationKeepsTheArrays) {
  Kolonneinfo k;
  AllokerIterasjonsdata(k, 4);
  // A marker in the last of the four entries; it would be lost if the second call allocated again.
  k.Modul[3] = 7;
  AllokerIterasjonsdata(k, 9);
  EXPECT_EQ(k.n, 4);
  EXPECT_EQ(k.Modul[3], 7);
  // Freeing is what makes a new size possible: the request for 9 is ignored while the arrays exist
  // and honoured after this call.
  FrigiIterasjonsdata(k);
  EXPECT_TRUE(k.Avsnitt.empty() && k.Modul.empty() && k.Kolonnetype.empty() && k.Bruddtype.empty());
  AllokerIterasjonsdata(k, 9);
  EXPECT_EQ(k.Bruddtype.size(), 9U);
}

}  // namespace
}  // namespace vardolin::test
