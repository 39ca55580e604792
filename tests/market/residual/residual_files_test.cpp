// Where residual volumes come from and go to: the current period (wrapping
// periods, type 4), the residual-volume file (golden bytes, read-back, an
// "aut" file, a short "man" file, duplicate and unknown numbers, missing
// file), the result-file group checked with python3 h5py (no contracts,
// short and long data, an existing file kept, the master only) and the
// editor in scripted console sessions.
#include "market/residual/residual_files.hpp"

#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "support/h5dump_run.hpp"
#include "support/temp_dir.hpp"
#include "util/clock/today.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/terminal/flex.hpp"

#include "../../util/terminal/session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// Fills five fields and leaves the periods at their defaults, so a test that needs a period has to
// add it afterwards, as editor_contracts does.
Avtale contract(std::int32_t number, std::int32_t type, std::string name, std::string mode, float rest) {
  Avtale a;
  a.Nummer = number;
  a.Type = type;
  a.Navn = std::move(name);
  a.Modus = std::move(mode);
  a.Restvolum = rest;
  return a;
}

// A list of contracts (the record can only be moved).
template <class... A>
std::vector<Avtale> contracts(A&&... a) {
  // A braced initializer list would copy its elements, which a move-only record forbids. The comma
  // fold moves the arguments in one by one, left to right, so list positions follow argument
  // order.
  std::vector<Avtale> v;
  (v.push_back(std::forward<A>(a)), ...);
  return v;
}

// A start week greater than the end week is allowed and means that the period wraps over the turn
// of the year.
Avtaleperiode period(std::int32_t s, std::int32_t e) {
  Avtaleperiode p;
  p.Startuke = s;
  p.Sluttuke = e;
  return p;
}

TEST(CurrentPeriod, WrappingPeriodsAndTypeFour) {
  std::vector<Avtale> list(3);
  for (Avtale& a : list) {
    a.Type = 1;
    a.AntallPerioder = 2;
    a.Perioder = {period(1, 30), period(40, 10)};
  }
  // The third contract has the same periods as the first and is also asked about week 5, so the
  // type alone makes the result 0 instead of 2.
  list[2].Type = 4;
  // Each call gets a span of one contract, so every case can have its own week without touching
  // the results of the others. The result counts periods from 1, and 0 means that none applies.
  FinnGjeldendePeriode(std::span<Avtale>(list).subspan(0, 1), 5);
  EXPECT_EQ(list[0].GjeldendePeriode, 2) << "40..10 holds week 5 (and the later period wins over 1..30)";
  // Start week 40 becomes 40 - 52 = -12, so the wrapped period covers -12..10. Week 45 is outside
  // that and outside 1..30 as well, so no period is left.
  FinnGjeldendePeriode(std::span<Avtale>(list).subspan(1, 1), 45);
  EXPECT_EQ(list[1].GjeldendePeriode, 0) << "40..10 starts at week -12 and does not hold week 45";
  FinnGjeldendePeriode(std::span<Avtale>(list).subspan(2, 1), 5);
  EXPECT_EQ(list[2].GjeldendePeriode, 0);
}

// The head of a residual-volume file as the format lays it out.
std::string head(const std::string& name, const std::string& date, const std::string& week3, const std::string& status,
                 const std::string& count3) {
  // Each label and its padding fill 39 columns, for example 19 + 20 for the file name and 15 + 24
  // for the status, which lines up the ".:" marks. Week and count are pasted in as they are, so
  // callers must pass them right-justified in three columns.
  return "  \"Restvolum for faste kontrakter i TOLVAGRIP.\"\n"
         "\n"
         "  \"Datasettets filnavn" + std::string(20, ' ') + ".: \" \"" + name + "\"\n" +
         "  \"Tidspunkt for siste oppdatering" + std::string(8, ' ') + ".: \" \"" + date + "\"\n" +
         "  \"Startuke, uke restvol. er referert til" + std::string(1, ' ') + ".: \"" + week3 + "\n" +
         "  \"Restvolumstatus" + std::string(24, ' ') + ".: \" \"" + status + "\"\n" +
         "  \"Antall kontrakter" + std::string(22, ' ') + ".: \"" + count3 + "\n" + "\n\n";
}

// Kept apart from the head because a file that lists no contracts ends after the head. The text is
// compared byte for byte, so its spacing matters.
const std::string kColumns =
    "  \"Nr  Navn                   Kat   Oppdaterings- Mengde\"\n"
    "  \"                                 m]te         (GWh)  \"\n"
    "\n";

// Files are written and read under bare names but checked under dir.path(), so these tests rely on
// the working directory being that folder. The expected heads carry a fixed date, which is why the
// test mode is set before each test and reset after it.
class RvolFile : public ::testing::Test {
 protected:
  void SetUp() override { set_test_mode_level(1); }
  void TearDown() override { reset_test_mode_level(); }
  TempDir dir{true};
};

TEST_F(RvolFile, ManFileBytesAndReadBack) {
  // One contract in mode "man" is enough to give the whole file the status "man". The "aut"
  // contract is still listed and included in the count of 2.
  std::vector<Avtale> out = contracts(contract(7, 1, "KONTRAKT A", "man", 12.5F), contract(9, 3, "B", "aut", -3.25F));
  ASSERT_EQ(SkrivRestvolumfil("DEMO.RVOL", out, 14), 0);
  const std::string expected = head("DEMO.RVOL", "01.01.2020", " 14", "man", "  2") + kColumns +
                               "    7 \"KONTRAKT A          \"   1     \"man\"            12.5000\n"
                               "    9 \"B                   \"   3     \"aut\"            -3.2500\n";
  EXPECT_EQ(read_file(dir.path() / "DEMO.RVOL"), expected);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "DEMO.RVOL.tmp"));

  // The order is reversed and the modes are swapped compared with the file, so the checks pass
  // only if lines are matched by contract number and both mode and volume are taken from the line.
  std::vector<Avtale> in = contracts(contract(9, 3, "", "man", 0.0F), contract(7, 1, "", "aut", 0.0F));
  std::string status;
  LesRestvolumfil("DEMO.RVOL", in, status);
  EXPECT_EQ(status, "man");
  EXPECT_EQ(in[0].Modus, "aut");
  EXPECT_FLOAT_EQ(in[0].Restvolum, -3.25F);
  EXPECT_EQ(in[1].Modus, "man");
  EXPECT_FLOAT_EQ(in[1].Restvolum, 12.5F);
}

TEST_F(RvolFile, WithoutGivenVolumesOnlyAnExistingFileIsRewritten) {
  // Neither contract counts as given: number 7 is in mode "aut", and the "man" entry has number 0,
  // which is left out. The call therefore succeeds without creating NEW.RVOL.
  std::vector<Avtale> list = contracts(contract(7, 1, "A", "aut", 1.0F), contract(0, 1, "NULL", "man", 2.0F));
  ASSERT_EQ(SkrivRestvolumfil("NEW.RVOL", list, 3), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NEW.RVOL"));
  write_file(dir.path() / "OLD.RVOL", "old contents\n");
  ASSERT_EQ(SkrivRestvolumfil("OLD.RVOL", list, 3), 0);
  // The old contents must go, or outdated volumes would be read again. What remains is a head with
  // status "aut" and count 0, without the column titles.
  EXPECT_EQ(read_file(dir.path() / "OLD.RVOL"), head("OLD.RVOL", "01.01.2020", "  3", "aut", "  0"));
}

TEST_F(RvolFile, AFailedWriteLeavesNoTemporaryFile) {
  // The name is taken by a folder: the new file cannot be put in its place.
  std::filesystem::create_directory(dir.path() / "X.RVOL");
  std::vector<Avtale> list = contracts(contract(7, 1, "A", "man", 1.0F));
  EXPECT_EQ(SkrivRestvolumfil("X.RVOL", list, 3), 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "X.RVOL"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "X.RVOL.tmp"));
}

TEST_F(RvolFile, AutFileChangesNoContract) {
  // The contract line itself says "man" and 5.0, but the status in the head is "aut". The head
  // decides, so the line must have no effect.
  write_file(dir.path() / "A.RVOL", head("A", "01.01.2020", "  1", "aut", "  1") + kColumns +
                                        "    7 \"X\"   1     \"man\"     5.0\n");
  std::vector<Avtale> list = contracts(contract(7, 1, "X", "aut", 1.0F));
  std::string status;
  LesRestvolumfil("A.RVOL", list, status);
  EXPECT_EQ(status, "aut");
  EXPECT_EQ(list[0].Modus, "aut");
  EXPECT_FLOAT_EQ(list[0].Restvolum, 1.0F);
}

TEST_F(RvolFile, DuplicateAndUnknownNumbers) {
  write_file(dir.path() / "D.RVOL", head("D", "01.01.2020", "  1", "man", "  2") + kColumns +
                                        "    5 \"X\"   1     \"man\"     4.5\n"
                                        "   77 \"Y\"   1     \"man\"     9.0\n");
  // Only the first contract with number 5 takes the 4.5; the second keeps its 2.0. Number 77
  // matches nothing and is passed over, and contract 6, which has no line, keeps its 3.0.
  std::vector<Avtale> list = contracts(contract(5, 1, "X", "aut", 1.0F), contract(5, 1, "X2", "aut", 2.0F),
                              contract(6, 1, "Z", "aut", 3.0F));
  std::string status;
  LesRestvolumfil("D.RVOL", list, status);
  EXPECT_EQ(list[0].Modus, "man");
  EXPECT_FLOAT_EQ(list[0].Restvolum, 4.5F);
  EXPECT_EQ(list[1].Modus, "aut");
  EXPECT_FLOAT_EQ(list[1].Restvolum, 2.0F);
  EXPECT_FLOAT_EQ(list[2].Restvolum, 3.0F);
}

TEST_F(RvolFile, ShortManFileKeepsTheLinesReadAndSaysSo) {
  // The head promises three lines but only one follows, so reading fails after contract 5 has
  // already been updated. That update is kept, not rolled back.
  write_file(dir.path() / "S.RVOL", head("S", "01.01.2020", "  1", "man", "  3") + kColumns +
                                        "    5 \"X\"   1     \"man\"     4.5\n");
  const std::string folder = dir.path().string();
  // The callback packs its findings into one string, because the checks are made outside it on the
  // session's result and output. It enters the folder itself so that the bare file name is found.
  const Session s = run_session(Input::kNull, "", [folder] {
    std::filesystem::current_path(folder);
    std::vector<Avtale> list = contracts(contract(5, 1, "X", "aut", 1.0F), contract(6, 1, "Y", "aut", 2.0F));
    std::string status;
    LesRestvolumfil("S.RVOL", list, status);
    return list[0].Modus + std::to_string(list[0].Restvolum) + "|" + list[1].Modus + "|" + status;
  });
  // std::to_string prints six decimals, hence 4.500000 for 4.5.
  EXPECT_EQ(s.result, "man4.500000|aut|man");
  EXPECT_NE(s.output.find("Restvolles: Feil ved lesing av restvolum."), std::string::npos) << s.output;
  EXPECT_NE(s.output.find("Filnavn: S.RVOL"), std::string::npos) << s.output;
}

TEST_F(RvolFile, MissingFileOrBlankNameChangesNothing) {
  std::vector<Avtale> list = contracts(contract(5, 1, "X", "aut", 1.0F));
  // A value that no file would give, so a status left alone can be told from one that was cleared
  // or set.
  std::string status = "xyz";
  LesRestvolumfil("NONE.RVOL", list, status);
  LesRestvolumfil("   ", list, status);
  EXPECT_EQ(status, "xyz");
  EXPECT_EQ(list[0].Modus, "aut");
  EXPECT_FLOAT_EQ(list[0].Restvolum, 1.0F);
}

// ---- the result-file group -------------------------------------------------

std::string python(const std::string& program) {
  return run_program({"/usr/bin/python3", "-c", program});
}

// A failed import never prints the bare "ok" line, so tests that need h5py are skipped instead of
// failing.
bool h5py_present() { return python("import h5py\nprint('ok')") == "ok\n"; }

// The file layers and MPIProsess are global state, so they are reset around each test. TearDown
// runs before dir is destroyed, which means the layers are reset before the folder object goes
// away.
class ResultGroup : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    reset_mpi_prosess();
  }
  // Tests also call this between writing and reading, so that the second step starts from the file
  // on disk and not from state remembered by the layers.
  static void reset() {
    reset_h5_write_layer();
    reset_h5_read_layer();
    reset_resfile_state();
  }
  // Writes the group for `list` and lets go of the file.
  static void write(const std::vector<Avtale>& list) {
    // ASSERT_EQ needs a function returning void. A failure here leaves only this helper, before
    // the close, and the calling test carries on.
    ASSERT_EQ(SkrivRestvolum("ENMRES.h5", list), 0);
    resfile_close(1, "ENMRES.h5");
  }
  // Under "python3 -c" with no further arguments sys.argv has one element, so the path below dir
  // is the one opened. The second line is printed only if the volume dataset exists, which makes
  // its absence visible.
  std::string dump() const {
    return python(
        "import h5py,sys\n"
        "f=h5py.File(sys.argv[1] if len(sys.argv)>1 else '" + (dir.path() / "ENMRES.h5").string() + "','r')\n"
        "g=f['Rest_volum_dellaster']\n"
        "print(sorted(g.keys()), g['N_Dellaster'].dtype, list(g['N_Dellaster'][()]))\n"
        "if 'Dellast_Rest_Volum' in g: print(g['Dellast_Rest_Volum'].dtype, [float(x) for x in g['Dellast_Rest_Volum'][()]])\n");
  }
  TempDir dir{true};
};

TEST_F(ResultGroup, CountAndVolumesAsAnOutsideReaderSeesThem) {
  if (!h5py_present()) GTEST_SKIP() << "h5py is not installed for /usr/bin/python3";
  // The volumes are exact in binary, so they print unchanged after being stored as float32. The
  // order is that of the list, not of the contract numbers.
  write(contracts(contract(7, 1, "A", "man", 1.5F), contract(3, 2, "B", "aut", -2.25F), contract(9, 5, "C", "aut", 0.0F)));
  EXPECT_EQ(dump(), "['Dellast_Rest_Volum', 'N_Dellaster'] int32 [3]\nfloat32 [1.5, -2.25, 0.0]\n");
}

TEST_F(ResultGroup, NoContractsWritesTheCountOnly) {
  if (!h5py_present()) GTEST_SKIP() << "h5py is not installed for /usr/bin/python3";
  write({});
  EXPECT_EQ(dump(), "['N_Dellaster'] int32 [0]\n");
  // With a stored count of 0 there is no volume dataset to read, and reading into an empty list
  // must still succeed.
  std::vector<Avtale> none;
  EXPECT_EQ(LesRestvolum(none), 0);
}

TEST_F(ResultGroup, AnExistingResultFileKeepsItsOtherGroups) {
  if (!h5py_present()) GTEST_SKIP() << "h5py is not installed for /usr/bin/python3";
  resfile_write_int(1, "ENMRES.h5", "Andre", "X", 5);
  resfile_close(1, "ENMRES.h5");
  // Forgets the file just made, so the next write has to open the existing file and add its group
  // beside "Andre".
  reset();
  write(contracts(contract(1, 1, "A", "man", 2.0F)));
  EXPECT_EQ(python("import h5py\nf=h5py.File('" + (dir.path() / "ENMRES.h5").string() +
                   "','r')\nprint(list(f['Andre/X'][()]), list(f['Rest_volum_dellaster/Dellast_Rest_Volum'][()]))\n"),
            "[5] [2.0]\n");
}

TEST_F(ResultGroup, ShortDataGivesZeroAndManByPosition) {
  write(contracts(contract(1, 1, "A", "aut", 4.0F), contract(2, 1, "B", "aut", -1.5F)));
  reset();
  // Two values are stored for three contracts whose numbers differ from those written. Values go
  // by position: 4.0 and -1.5 to the first two, and 0 to the third, replacing its 7.0. All three
  // become "man", although "aut" was written.
  std::vector<Avtale> list = contracts(contract(20, 1, "X", "aut", 7.0F), contract(10, 1, "Y", "aut", 7.0F),
                              contract(30, 1, "Z", "aut", 7.0F));
  ASSERT_EQ(LesRestvolum(list), 0);
  EXPECT_FLOAT_EQ(list[0].Restvolum, 4.0F);
  EXPECT_FLOAT_EQ(list[1].Restvolum, -1.5F);
  EXPECT_FLOAT_EQ(list[2].Restvolum, 0.0F);
  for (const Avtale& a : list) EXPECT_EQ(a.Modus, "man");
}

TEST_F(ResultGroup, TooManyValuesOrNoFileLeaveTheContracts) {
  std::vector<Avtale> list = contracts(contract(1, 1, "X", "aut", 7.0F));
  EXPECT_NE(LesRestvolum(list), 0) << "no ENMRES.h5";
  EXPECT_EQ(list[0].Modus, "aut");
  write(contracts(contract(1, 1, "A", "aut", 4.0F), contract(2, 1, "B", "aut", 5.0F)));
  reset();
  // Two stored values do not fit one contract, so the read is refused with 1 before mode or volume
  // is changed.
  EXPECT_EQ(LesRestvolum(list), 1);
  EXPECT_EQ(list[0].Modus, "aut");
  EXPECT_FLOAT_EQ(list[0].Restvolum, 7.0F);
}

TEST_F(ResultGroup, OnlyTheMasterWrites) {
  // A process that is not the master gets 0, as for a successful write, but must not create the
  // file. TearDown restores this global for the tests that follow.
  MPIProsess.Master = 0;
  EXPECT_EQ(SkrivRestvolum("ENMRES.h5", contracts(contract(1, 1, "A", "aut", 4.0F))), 0);
  resfile_close(1, "ENMRES.h5");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ENMRES.h5"));
}

// ---- the editor ---------------------------------------------------------------

// Two contracts with a current period: number 4 an obligation (type 1,
// 10 GWh over weeks 10..19, flat profile), number 8 a right (type 3,
// 52 GWh over the year at 1 MW). First week 15.
std::vector<Avtale> editor_contracts() {
  std::vector<Avtale> list = contracts(contract(4, 1, "FAST", "aut", 0.0F), contract(8, 3, "FLEKS", "aut", 0.0F));
  // The count and the vector are set separately and must agree. The current period is also set by
  // hand below, counted from 1, since FinnGjeldendePeriode is not called here.
  list[0].AntallPerioder = 1;
  list[0].Perioder = {period(10, 19)};
  list[0].Perioder[0].Volum = 10.0F;
  list[1].AntallPerioder = 1;
  list[1].Perioder = {period(1, 52)};
  list[1].Perioder[0].Volum = 52.0F;
  list[1].Perioder[0].Effekt = 1.0F;
  for (Avtale& a : list) a.GjeldendePeriode = 1;
  return list;
}

// Runs the editor on scripted answers and returns "status|mode:volume|mode:volume" in list order,
// whatever order the contracts were edited in.
Session edit(const std::string& input) {
  return run_session(Input::kPipe, input, [] {
    FLEX_CONTROL(0, 0, 1);
    std::vector<Avtale> list = editor_contracts();
    // No weekly profile lookup is set, because neither contract names a profile; every week then
    // weighs the same.
    Restvolumgrunnlag g;
    static const std::int32_t hours[1] = {168};
    g.lastperioder = 1;
    g.timer = hours;
    g.uker = 52;
    g.forste_uke = 15;
    const int st = RedigerRestvolum(list, "DEMO.ENMD", g);
    std::string r = std::to_string(st);
    for (const Avtale& a : list) r += "|" + a.Modus + ":" + std::to_string(a.Restvolum);
    return r;
  });
}

TEST(ResidualEditor, ShowsTheTableWithComputedVolumes) {
  const Session s = edit("\n");
  // From week 15, contract 4 has 5 of its 10 weeks left, so 10 x 5/10 = 5. Contract 8 has weeks
  // 15..52 left, 38 of 52, so 52 x 38/52 = 38.
  EXPECT_EQ(s.result, "0|aut:5.000000|aut:38.000000") << s.output;
  // Blank, number in 3, 2 blanks, name in 20, 3 blanks, kind, 9 blanks,
  // mode, 9 blanks, volume in 10 columns with 4 decimals.
  const std::string nine(9, ' ');
  const std::string fast = "   4  FAST" + std::string(16, ' ') + "   Forp" + nine + "aut" + nine + "    5.0000\n";
  const std::string fleks = "   8  FLEKS" + std::string(15, ' ') + "   Rett" + nine + "aut" + nine + "   38.0000\n";
  // Searching for both rows joined together also checks that they are adjacent and in list order.
  EXPECT_NE(s.output.find(fast + fleks), std::string::npos) << s.output;
  EXPECT_NE(s.output.find("  Startuke, uke restvol. er referert til .:  15"), std::string::npos) << s.output;
}

TEST(ResidualEditor, GivenValuesTakeTheSignOfTheContractKind) {
  // Contract 8 (a right) gets 30 GWh: stored as -30 in mode "man"; contract
  // 4 (an obligation) gets 2: stored as 2. An empty answer keeps them.
  const Session s = edit("8\n30\n4\n2\n\n");
  EXPECT_EQ(s.result, "0|man:2.000000|man:-30.000000") << s.output;
}

TEST(ResidualEditor, LeavingWithoutSavingAndAllAutomatic) {
  // UTHOPP gives status 1 both when a contract number is expected, as here, and when a volume is
  // expected, as in the next line.
  EXPECT_EQ(edit("8\n30\nUTHOPP\n").result.substr(0, 1), "1");
  EXPECT_EQ(edit("4\nUTHOPP\n").result.substr(0, 1), "1");
  const Session s = edit("8\n30\nAUT\n");
  // AUT puts every contract back in mode "aut" and ends with status 0, but it does not recompute:
  // the -30 just entered stays as the volume.
  EXPECT_EQ(s.result, "0|aut:5.000000|aut:-30.000000") << s.output;
}

TEST(ResidualEditor, UnknownContractNumberIsReported) {
  const Session s = edit("5\n\n\n");
  EXPECT_NE(s.output.find(" Kontrakt nummer  5 er ikke innlest"), std::string::npos) << s.output;
  // An unknown number does not end the editor with an error; the empty answers after it still lead
  // to the normal status 0.
  EXPECT_EQ(s.result.substr(0, 1), "0");
}

}  // namespace
}  // namespace vardolin::test
