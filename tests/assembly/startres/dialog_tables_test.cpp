// Tests of the run-dialog services: the category-3 contract check and the
// residual write-back, the start-reservoir work copies and the order by
// regulation degree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembly/startres/dialog_tables.hpp"
#include "util/trace/message_record.hpp"

namespace vardolin {
namespace {

// Checks the contract exchange between the area data and the detailed model, and the tables that
// feed the start-reservoir dialog. SjekkAvtalenummer matches category-3 contracts by number and
// stores what remains of each volume in a residual vector; SettAvtalevolum goes the other way and
// turns residuals back into volumes. Messages are caught by a writer that appends to one static
// list, which must be cleared between cases. The last tests cover the copies that blank out group
// members and the ordering of modules by regulation degree.
std::vector<std::string>& sent() {
  static std::vector<std::string> s;
  return s;
}
void record(Meldingspost& m, bool) {
  sent().push_back(std::to_string(m.code) + " " + std::to_string(m.values[0]) + " " + std::to_string(m.values[1]) +
                   " " + m.names[0] + " " + m.names[1] + " " + m.long_texts[0]);
}

// The mark starts as "aut", so a later "man" shows that the write-back touched the contract.
Kontraktvisning contract(std::int32_t number, std::int32_t category, std::int32_t current, float volume,
                         std::vector<Kontraktpost> entries) {
  Kontraktvisning k;
  k.nummer = number;
  k.kategori = category;
  k.gjeldende = current;
  k.volum = volume;
  k.markering = "aut";
  k.poster = std::move(entries);
  return k;
}

// Detailed-model contracts with numbers `numbers`; P(k, c) = 10 (c - 1) + k.
Detaljkontrakter detailed(std::vector<std::int32_t> numbers) {
  Detaljkontrakter d;
  // The count must be taken before the next line moves the numbers away.
  d.ND = static_cast<std::int32_t>(numbers.size());
  d.nummer = std::move(numbers);
  // At least one column is allocated, so an empty number list still gives a valid table.
  d.P.allocate_extents({3, std::max(d.ND, 1)});
  for (std::int32_t c = 1; c <= d.ND; ++c)
    for (std::int32_t k = 1; k <= 3; ++k) d.P(k, c) = 10 * (c - 1) + k;
  return d;
}

// The message writer is global: it is set before each test and reset afterwards, so messages of
// other tests do not end up in this list.
class ContractCheck : public testing::Test {
 protected:
  void SetUp() override {
    sent().clear();
    set_message_writer(&record);
  }
  void TearDown() override { set_message_writer(nullptr); }
};

TEST_F(ContractCheck, ResidualsOfMatchedContracts) {
  // Contract 5: entry 2 (week 10) accumulated 30 of 100 -> 70 at slot 2.
  // Contract 6: entry 1 in the first week -> 0 although 50 remain.
  // Contract 8: accumulated 120 of 100 -> 0, not negative.
  // Contract 9: current entry 0 -> nothing stored.
  // Contract 5 again (category 3): only the first is used.
  // Contract 7 of category 2: not counted, not matched.
  const std::vector<Kontraktvisning> area = {
      contract(5, 3, 2, 100.0F, {{4, 10.0F}, {10, 30.0F}}), contract(7, 2, 1, 1.0F, {{1, 0.0F}}),
      contract(6, 3, 1, 50.0F, {{20, 0.0F}}),         contract(8, 3, 1, 100.0F, {{12, 120.0F}}),
      contract(9, 3, 0, 40.0F, {}),                  contract(5, 3, 1, 999.0F, {{10, 0.0F}})};
  // ND - O = 5 category-3 contracts; the sixth detailed contract is left out by O = 1.
  const Detaljkontrakter d = detailed({5, 6, 8, 9, 5, 77});
  // No expected residual is negative, so -1 marks slots that were never written. The slot numbers
  // have gaps between contracts, which makes a write to a wrong entry visible.
  std::vector<float> residual(60, -1.0F);
  std::int32_t status = 0;
  // The 20 is the first week: contract 6 has its current entry in that week and therefore gets 0.
  SjekkAvtalenummer(area, d, 1, 20, residual, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(sent().empty());
  EXPECT_FLOAT_EQ(residual[2 - 1], 70.0F);   // P(2, 1)
  EXPECT_FLOAT_EQ(residual[11 - 1], 0.0F);   // P(1, 2): first week
  EXPECT_FLOAT_EQ(residual[21 - 1], 0.0F);   // P(1, 3): not below 0
  EXPECT_FLOAT_EQ(residual[32 - 1], -1.0F);  // contract 9: k = 0
  // Slot 42 gets 100 - 30 = 70 from the first contract 5; the duplicate would have given 999.
  EXPECT_FLOAT_EQ(residual[42 - 1], 70.0F);  // P(2, 5): the first contract 5 again
  int stored = 0;
  for (float v : residual) stored += v != -1.0F;
  EXPECT_EQ(stored, 4);
}

TEST_F(ContractCheck, Mismatches) {
  struct Case {
    const char* what;
    std::vector<Kontraktvisning> area;
    std::vector<std::int32_t> numbers;
    std::int32_t O;
    std::int32_t status;
    std::string message;
  };
  // The count is compared before the numbers. In the last case both sides count one contract, so
  // the check gets as far as number 4 and fails there, because the area's contract 4 has category
  // 1. In the third case O = 1 leaves 1 and 4 to compare, while the message still reports all 3
  // numbers.
  const Case cases[] = {
      {"nothing to check", {contract(1, 2, 1, 1.0F, {{1, 0.0F}})}, {}, 0, 0, ""},
      {"counts differ",
       {contract(1, 3, 1, 1.0F, {{1, 0.0F}})},
       {1, 2},
       0,
       1,
       "4120 1 2 NRSTAT NKONDET Not equal no. of contracts of type 3 between DETMOD and ENMDAT"},
      {"number not in the area data",
       {contract(1, 3, 1, 10.0F, {{1, 0.0F}}), contract(2, 3, 1, 10.0F, {{1, 0.0F}})},
       {1, 4, 2},
       1,
       1,
       "4120 2 3 NRSTAT NKONDET Not equal contract numbers input in DETMOD and ENMDAT. DETMOD must be re-run"},
      {"a matching number of another category",
       {contract(1, 3, 1, 10.0F, {{1, 0.0F}}), contract(4, 1, 1, 10.0F, {{1, 0.0F}})},
       {4},
       0,
       1,
       "4120 1 1 NRSTAT NKONDET Not equal contract numbers input in DETMOD and ENMDAT. DETMOD must be re-run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sent().clear();
    std::vector<float> residual(30, -1.0F);
    std::int32_t status = 0;
    testing::internal::CaptureStdout();
    SjekkAvtalenummer(c.area, detailed(c.numbers), c.O, 5, residual, status);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.status);
    if (c.message.empty()) {
      EXPECT_TRUE(sent().empty());
      EXPECT_TRUE(out.empty()) << out;
    } else {
      ASSERT_EQ(sent().size(), 1U);
      EXPECT_EQ(sent()[0], c.message);
      // A reverse search limited to position 0 tests that the output begins with this text.
      EXPECT_EQ(out.rfind("\n\n\n  --------FEIL VED KONTRAKTSBEREGNING------------------\n", 0), 0U) << out;
      EXPECT_NE(out.find("  For ] f] overenstemmelse m] DETMOD kj|res p] nytt.   \n"), std::string::npos);
    }
  }
  // The first contract was matched and stored before the mismatch of the second.
  std::vector<float> residual(30, -1.0F);
  std::int32_t status = 0;
  testing::internal::CaptureStdout();
  SjekkAvtalenummer(std::vector{contract(1, 3, 1, 10.0F, {{1, 4.0F}}), contract(2, 3, 1, 10.0F, {{1, 0.0F}})},
                    detailed({1, 3}), 0, 9, residual, status);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  // A failed check can leave the residuals partly updated: contract 1 has stored 10 - 4 = 6 before
  // contract 3 is found missing. Callers must look at the status before using the vector.
  EXPECT_FLOAT_EQ(residual[0], 6.0F);
}

TEST(ContractVolumes, WrittenBackForMatchedContracts) {
  std::vector<Kontraktvisning> area = {contract(5, 3, 2, 100.0F, {{4, 10.0F}, {10, 30.0F}}),
                                       contract(6, 3, 0, 50.0F, {}), contract(7, 1, 1, 5.0F, {{1, 1.0F}}),
                                       contract(8, 3, 1, 9.0F, {{1, 1.0F}})};
  const Detaljkontrakter d = detailed({5, 6, 7, 8});
  std::vector<float> residual(40, 0.0F);
  residual[2 - 1] = 12.5F;  // P(2, 1)
  SettAvtalevolum(area, d, 1, residual);  // contract 8 lies beyond ND - O
  EXPECT_EQ(area[0].markering, "man");
  // The accumulated volume of the current entry is added back: 12.5 + 30 = 42.5, the reverse of
  // the subtraction in the check.
  EXPECT_FLOAT_EQ(area[0].volum, 42.5F);
  EXPECT_EQ(area[1].markering, "aut");  // k = 0
  EXPECT_FLOAT_EQ(area[1].volum, 50.0F);
  EXPECT_EQ(area[2].markering, "aut");  // category 1
  EXPECT_EQ(area[3].markering, "aut");
  EXPECT_FLOAT_EQ(area[3].volum, 9.0F);
}

TEST(StartReservoirTables, CopiesWithGroupMembersExcluded) {
  Gruppetabell g;
  g.antall = 2;
  g.medlemmer = {{2, 4}, {4, 9}};  // module 4 in both groups; 9 is no module
  const std::vector<float> cap = {10.0F, 20.0F, 30.0F, 40.0F};
  const std::vector<float> ekv = {1.0F, 1.5F, 2.0F, 2.5F};
  std::vector<float> cap_copy(4), ekv_copy(4);
  KopierDialogtabeller(g, 4, cap, cap_copy, ekv, ekv_copy);
  // Excluded modules get a capacity just below zero, not zero itself, while their equivalent
  // becomes exactly 0. Module 4 is listed twice with the same result, and number 9 is ignored.
  EXPECT_EQ(cap_copy, (std::vector<float>{10.0F, -1.0e-7F, 30.0F, -1.0e-7F}));
  EXPECT_EQ(ekv_copy, (std::vector<float>{1.0F, 0.0F, 2.0F, 0.0F}));
}

TEST(StartReservoirTables, RegulationDegreeOrder) {
  struct Case {
    std::vector<std::int32_t> flags;
    std::vector<float> degrees;
    std::vector<std::int32_t> sorted;
    std::int32_t K;
  };
  // Any nonzero flag includes a module, so flag 2 counts as well. Degrees 0.2, 0.5, 0.8 and 2.0
  // give the ascending order 3, 4, 1, 5, and module 2 is left out. In the last case modules 1 and
  // 2 tie at 0.5 and keep their order.
  const Case cases[] = {
      {{1, 0, 1, 2, 1}, {0.8F, 0.1F, 0.2F, 0.5F, 2.0F}, {3, 4, 1, 5, -1}, 4},
      {{0, 0, 0}, {1.0F, 2.0F, 3.0F}, {-1, -1, -1}, 0},
      {{1, 1, 1}, {0.5F, 0.5F, 0.1F}, {3, 1, 2}, 3},
  };
  for (const Case& c : cases) {
    const auto n = static_cast<std::int32_t>(c.flags.size());
    // Places beyond K are not written, so they must still hold -1 afterwards.
    std::vector<std::int32_t> sorted(c.flags.size(), -1);
    std::int32_t K = -9;
    SorterReguleringsgrad(n, c.flags, c.degrees, sorted, K);
    EXPECT_EQ(K, c.K);
    EXPECT_EQ(sorted, c.sorted);
  }
}

}  // namespace
}  // namespace vardolin
