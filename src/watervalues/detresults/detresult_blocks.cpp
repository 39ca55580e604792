// Block readers of the detailed results, the kind rule of nominal names,
// the DetRes_ file routines and the reports they share with the selection
// and the week readers.
#include "watervalues/detresults/detresults.hpp"
#include "watervalues/detresults/detresults_report.hpp"

#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_readers.hpp"
#include "util/control/control_file.hpp"
#include "util/files/files.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_output.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <cstdio>

namespace vardolin {
namespace detresults {

// Queues lines of one blank character; returning the report lets calls be chained up to write().
Report& Report::blank(int count) {
  for (int i = 0; i < count; ++i) lines_.emplace_back(" ");
  return *this;
}

// Puts one blank before the text, which counts towards the line width that write() cuts to.
Report& Report::line(std::string_view text) {
  lines_.push_back(" " + std::string(text));
  return *this;
}

// Prints the queued lines and empties the queue, so the same object can take a new report. Lines
// past the buffer's limit are dropped without notice.
void Report::write() {
  // The buffer holds 40 lines of 1200 characters; a longer line is cut.
  std::vector<std::string> buffer;
  for (const std::string& l : lines_) {
    if (static_cast<int>(buffer.size()) == kDetresultReportLines) break;
    buffer.push_back(l.substr(0, kDetresultReportWidth));
  }
  WRITE_TEXT_LINES(0, 1, buffer, static_cast<int>(buffer.size()), kDetresultReportWidth);
  lines_.clear();
}

std::string iw(std::int64_t value, int width) { return format_i(value, width); }

std::string trimmed_name(std::string_view name) { return std::string(trimmed(name)); }

// Clears the record after sending, so that codes, values and texts do not leak into a next message
// built in it. The program name and type are saved first and put back, because the assignment
// would wipe them too.
void send(Meldingspost& record) {
  send_message(record);
  const std::string name = record.program_name, type = record.program_type;
  record = Meldingspost{};
  record.program_name = name;
  record.program_type = type;
}

// Shared by all block readers: prints the report, then sends message 4011 with the file name and
// the routine text of the block's table row. A block number without a row leaves that text empty.
void report_block_failure(int block, std::string_view name) {
  Report r;
  r.blank(2)
      .line("Feil ved lesing av blokk " + iw(block, 2) + ", p} fila " + trimmed_name(name))
      .line("i rutine OPDETLES.")
      .line("Lesing av data fra detaljfila mislykkes.")
      .line("Er det utf|rt detaljimuleringer??")
      .blank()
      .line("Programmet stopper / returnerer til utgangspunktet.")
      .blank(2)
      .write();
  Meldingspost m;
  m.code = 4011;
  m.texts[0] = trimmed_name(name).substr(0, kMessageTextLength);
  for (const OpdetlesBlokk& b : opdetles_blocks())
    if (b.block == block) m.long_texts[0] = std::string(b.routine);
  send(m);
}

// The read status is shared by the detsimres readers. It is saved and zeroed here, so that
// failed() tells of reads made within this scope and not of an earlier failure.
ReadScope::ReadScope() : before_(detsimres_reader_state().read_status) { detsimres_reader_state().read_status = 0; }

bool ReadScope::failed() const { return detsimres_reader_state().read_status != 0; }

// Puts the earlier status back when the reads went well, but lets a new failure stand. With 5
// before, a good scope ends at 5 again, and one that fails with 39 ends at 39.
ReadScope::~ReadScope() {
  if (!failed()) detsimres_reader_state().read_status = before_;
}

// Reports a week outside the file's range twice, as screen lines and as message 4114. In the
// message, values[i] and names[i] belong together, so they must be filled at the same index.
void report_week(std::int32_t week, std::int32_t JSTART, std::int32_t JSLUTT) {
  Report r;
  r.blank(2)
      .line("Feil ved datasammensetting knyttet til detsimres-fil ")
      .line("i rutine LESDET.")
      .line("Startuke p} fila er:   " + iw(JSTART, 5))
      .line("Sluttuke p} fila er:   " + iw(JSLUTT, 5))
      .line("Gitt uke for lesing er:" + iw(week, 5))
      .line("Gitt er utenfor grensene gitt av start- og sluttuke.")
      .line("Dette er en feil som ikke skal kunne oppstaa.")
      .line("Pr|v } simulere p} nytt. dersom det ikke hjelper,")
      .line("ta kontakt med DUnOR.")
      .blank()
      .line("Programmet stopper / returnerer til utgangspunktet.")
      .blank(2)
      .write();
  Meldingspost m;
  m.code = 4114;
  m.values[0] = week;
  m.names[0] = "Initial week";
  m.values[1] = JSTART;
  m.names[1] = "Initial week on file";
  m.values[2] = JSLUTT;
  m.names[2] = "Final week on file";
  send(m);
}

// Uses the same code, 4110, as the price period check in OPDETLES_BLOKK1; the names and the long
// text tell the two apart.
void report_period(std::int32_t period, std::int32_t NPENM) {
  Report r;
  r.blank(2)
      .line("Feil ved datasammensetting knyttet til DETSIMRES-fil ")
      .line("i rutine LESDET.")
      .line("Antall prisavsnitt p} fila:                      " + iw(NPENM, 5))
      .line("Prisavsnitt nummer fra overliggende subrutine:   " + iw(period, 5))
      .line("Gitt priavsnitt m} v{re mindre eller lik det p} fila.")
      .line("Dette er en feil som ikke skal kunne oppstaa.")
      .line("Pr|v } simulere p} nytt. dersom det ikke hjelper,")
      .line("ta kontakt med DUnOR.")
      .blank()
      .line("Programmet stopper / returnerer til utgangspunktet.")
      .blank(2)
      .write();
  Meldingspost m;
  m.code = 4110;
  m.values[0] = period;
  m.names[0] = "IPENM";
  m.values[1] = NPENM;
  m.names[1] = "NPENM";
  m.long_texts[0] = "DETSIMRES.SIMT, routine LESDET: More load periods in program than on file";
  send(m);
}

}  // namespace detresults

using namespace detresults;

namespace {

constexpr std::size_t kExtensionWidth = 20;

// What the set-up step keeps of the last name.
struct Oppsett {
  std::string directory, bare, extension;
  int control_status = 0;
};
Oppsett g_oppsett;

// The kind rule's intermediate results of the last name, per reader.
struct NameKind {
  int kind = 1;
  std::size_t dot = 0;  // 1-based position of the dot, 0 when none
  std::string extension;
};
std::array<NameKind, 9> g_kinds;  // blocks 1..8 at their numbers

// Splits at the first dot, not the last: "A.B.h5" has the extension "B.h5" and so does not count
// as h5. A name without a dot is taken whole as its extension. The comparison with "h5" is
// case-sensitive.
NameKind kind_of(std::string_view name) {
  NameKind k;
  const std::string_view used = trimmed(name);
  const std::size_t dot = used.find('.');
  k.dot = dot == std::string_view::npos ? 0 : dot + 1;
  std::string_view ext = dot == std::string_view::npos ? used : used.substr(dot + 1);
  k.extension = std::string(ext.substr(0, kExtensionWidth));
  if (k.extension == "h5") {
    // Takes the four characters before the dot, or fewer when the name is shorter. In
    // "DetSimRes_SES.h5" the dot is at index 13, so characters 9..12, "_SES", are compared.
    const std::size_t from = dot >= 4 ? dot - 4 : 0;
    const std::string_view before = used.substr(from, dot - from);
    // An h5 name with neither ending counts as the SIMT kind, so an unfamiliar name is not
    // rejected here.
    k.kind = before == "SYST" ? kDetsimSlotSyst : before == "_SES" ? kDetsimSlotSes : kDetsimSlotSimt;
  } else {
    k.kind = detsimres_file_kind(k.extension);
  }
  return k;
}

bool valid_kind(int kind) { return kind >= 1 && kind <= 3; }

// Reads the three ModulData columns of block 3 or 6, stopping at the first
// column whose read fails. Integers go to `ints` (column 1 of block 3).
bool read_module_columns(const OpdetlesBlokk& b, std::int32_t n, std::span<std::int32_t> ints,
                         std::array<std::span<float>, 3> reals) {
  const auto count = static_cast<std::size_t>(n);
  for (std::size_t c = 0; c < 3; ++c) {
    const std::string_view column = b.columns[c];
    // The column name picks the target: ModulNr goes to ints, the others to the entry of reals
    // with the same column number. In block 3 reals[0] is therefore not used and may be empty.
    if (column == "ModulNr") {
      detsimres_read_module_int(column, ints.first(count));
    } else {
      detsimres_read_module_real(column, reals[c].first(count));
    }
    // Tests the shared read status, so the caller must have opened a ReadScope: a failure left
    // from before would otherwise end the loop after the first column.
    if (detsimres_reader_state().read_status != 0) return false;
  }
  return true;
}

}  // namespace

int detresult_name_kind(std::string_view name) { return kind_of(name).kind; }

std::string detresult_name_extension(std::string_view name) { return kind_of(name).extension; }

// The result is brought to kDetresultNameWidth characters, so callers that need the bare name must
// trim it.
std::string detresult_head_name(std::string_view kind_text) {
  std::string name = "DetRes_Head";
  BUILD_FILENAME(name, "DetSimRes", trimmed(kind_text));
  return fixed_width(name, kDetresultNameWidth);
}

// The column order is a contract: read_module_columns reads the columns of blocks 3 and 6 in this
// order and matches them by index with the arrays it is given. The routine text goes into message
// 4011.
const std::array<OpdetlesBlokk, 6>& opdetles_blocks() {
  static const std::array<OpdetlesBlokk, 6> table = {{
      {1, " Routine OPDETLES, block 1", {"SimData", "NTIMEN", "Magasinkurver"}},
      {2, " Routine OPDETLES, block 2", {"IVERK", "NMOD", "NPUMP"}},
      {3, " Routine OPDETLES, block 3", {"ModulNr", "Magma", "PMAX"}},
      {6, " Routine OPDETLES, block 6", {"Startmag", "Eierandel", "Energiekv"}},
      {7, " Routine OPDETLES, block 7", {"TOPO1", "TOPO2", "TOPO3"}},
      {8, " Routine OPDETLES, block 8", {"IDPUMP", "", ""}},
  }};
  return table;
}

namespace {
// An unknown block gets the first row, that of block 1. The calls here pass 3 and 6, which both
// have rows.
const OpdetlesBlokk& block_row(int block) {
  for (const OpdetlesBlokk& b : opdetles_blocks())
    if (b.block == block) return b;
  return opdetles_blocks()[0];
}
}  // namespace

// Reads the general data of the file into out. A failed read returns before out is touched,
// whereas too many price periods give status 1 with out already filled.
void OPDETLES_BLOKK1(std::int32_t MPENM, std::string_view name, OpdetlesBlokk1& out, int& status,
                     std::optional<std::string_view> directory) {
  status = 0;
  // Without a directory the reader tests the file where it will read it
  // (its own directory setting).
  if (directory) detsimres_reader_state().directory = std::string(*directory);
  g_kinds[1] = kind_of(name);
  const int kind = g_kinds[1].kind;
  // The flags choose which fields the reader is to deliver; a field added to the copying below may
  // need its flag set here.
  DetsimresSimdataWant want;
  want.NPENM = want.NMODSUM = want.NUTV = want.NTIMEN = want.AntKurver = want.SERIE = want.is_ses = true;
  DetsimresSimdata sd;
  const int read = detsimres_read_simdata(kind, sd, want, directory);
  if (read != 0 || detsimres_reader_state().read_status != 0) {
    report_block_failure(1, name);
    status = 1;
    return;
  }
  out.JSTART = sd.JSTART;
  out.JSLUTT = sd.JSLUTT;
  out.NSIM = sd.NSIM;
  out.NPENM = sd.NPENM;
  out.NMODSUM = sd.NMODSUM;
  out.NUTV = sd.NUTV;
  // Moved, not copied: sd is local and NTIMEN is not used from it again.
  out.NTIMEN = std::move(sd.NTIMEN);
  out.AntKurver = sd.AntKurver;
  out.SERIE = sd.SERIE;
  out.SES = sd.is_ses;
  // NPENM equal to MPENM is accepted; with MPENM = 24, a file of 25 periods is refused.
  if (out.NPENM > MPENM) {
    Report r;
    r.blank(3)
        .line("Fila som du pr|ver } lese inn i programmet")
        .line("innholder " + iw(out.NPENM, 4) + " (NPENM) prisperioder i uka.")
        .line("Det maksimale antall du kan bruke i denne")
        .line("versjons st|rrelsen av programmet er " + iw(MPENM, 4) + " (MPENM).")
        .line("Pr|v } start en versjon av programmet med flere prisperioder i uka.")
        .line("Programmet avsluttes.")
        .blank(2)
        .write();
    Meldingspost m;
    m.code = 4110;
    m.values[0] = out.NPENM;
    m.names[0] = "NPENM";
    m.values[1] = MPENM;
    m.names[1] = "MPENM";
    m.long_texts[0] = "Try to rerun a version of the program with more price periods per week";
    send(m);
    status = 1;
  }
}

// The caller's arrays may be longer than NUTV; the first NUTV elements are handed to the reader.
void OPDETLES_BLOKK2(std::string_view name, std::int32_t NUTV, std::span<std::int32_t> IVERK,
                     std::span<std::int32_t> NMOD, std::span<std::int32_t> NPUMP, std::vector<std::string>& names,
                     int& status) {
  status = 0;
  g_kinds[2] = kind_of(name);
  const int kind = g_kinds[2].kind;
  const auto n = static_cast<std::size_t>(std::max<std::int32_t>(NUTV, 0));
  // A wrong kind or an array that is too short is found before any read and reported just like a
  // failed read, since first(n) needs at least n elements.
  bool failed = !valid_kind(kind) || IVERK.size() < n || NMOD.size() < n || NPUMP.size() < n;
  if (!failed) {
    // failed() must be asked inside this block: once the scope ends, the shared status may again
    // hold an older failure.
    ReadScope scope;
    detsimres_read_areadata(kind, IVERK.first(n), NMOD.first(n), NPUMP.first(n), names);
    failed = scope.failed();
  }
  if (failed) {
    report_block_failure(2, name);
    status = 1;
  }
}

void OPDETLES_BLOKK3(std::string_view name, std::int32_t n, std::span<std::int32_t> ModulNr,
                     std::span<float> Magma, std::span<float> PMAX, int& status) {
  status = 0;
  const auto count = static_cast<std::size_t>(std::max<std::int32_t>(n, 0));
  bool failed = ModulNr.size() < count || Magma.size() < count || PMAX.size() < count;
  if (!failed) {
    ReadScope scope;
    // Column 1 of block 3 is the integer ModulNr, so the first real span is left empty.
    failed = !read_module_columns(block_row(3), n, ModulNr, {std::span<float>{}, Magma, PMAX});
  }
  if (failed) {
    report_block_failure(3, name);
    status = 1;
  }
}

void OPDETLES_BLOKK6(std::string_view name, std::int32_t n, std::span<float> Startmag, std::span<float> Eierandel,
                     std::span<float> Energiekv, int& status) {
  status = 0;
  const auto count = static_cast<std::size_t>(std::max<std::int32_t>(n, 0));
  bool failed = Startmag.size() < count || Eierandel.size() < count || Energiekv.size() < count;
  if (!failed) {
    ReadScope scope;
    // Block 6 has three real columns and no integer one, hence the empty integer span.
    failed = !read_module_columns(block_row(6), n, {}, {Startmag, Eierandel, Energiekv});
  }
  if (failed) {
    report_block_failure(6, name);
    status = 1;
  }
}

void OPDETLES_BLOKK7(std::string_view name, std::int32_t n, std::span<std::int32_t> topology, int& status) {
  status = 0;
  // Three values per module, so n = 40 needs at least 120 elements. A negative n is refused before
  // the size is looked at.
  bool failed = n < 0 || topology.size() < 3 * static_cast<std::size_t>(std::max<std::int32_t>(n, 0));
  if (!failed) {
    ReadScope scope;
    detsimres_read_topology(n, topology);
    failed = scope.failed();
  }
  if (failed) {
    report_block_failure(7, name);
    status = 1;
  }
}

void OPDETLES_BLOKK8(std::string_view name, std::int32_t np, std::span<std::int32_t> pumps, int& status) {
  status = 0;
  // Three values per pump: np = 4 needs 12 elements, and np = 0 passes with an empty array.
  bool failed = np < 0 || pumps.size() < 3 * static_cast<std::size_t>(std::max<std::int32_t>(np, 0));
  if (!failed) {
    ReadScope scope;
    LESIDPUMP(np, pumps);
    failed = scope.failed();
  }
  if (failed) {
    report_block_failure(8, name);
    status = 1;
  }
}

// Returns 1 for a file number outside 0..999, otherwise the status of opedir. unit goes both in
// and out: a non-zero unit is closed first and replaced by a free one.
int AAPNEDETFIL(int& unit, int record_bytes, std::int32_t file_number, std::string_view extension,
                std::optional<std::string_view> directory) {
  if (unit != 0) (void)CLOSE_UNIT(unit);
  unit = FREE_UNIT();
  // Comes after the unit is exchanged, so on this return the caller's old unit is closed and unit
  // holds a number that has not been opened.
  if (file_number < 0 || file_number > 999) return 1;
  char digits[8];
  // Pads to three digits, so 7 gives "DetRes_007"; the range check above keeps the number to three
  // digits.
  std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(file_number));
  std::string name = std::string("DetRes_") + digits;
  // Without a directory the file is looked for under "DetSimRes"; the extension is cut to four
  // characters before trimming.
  BUILD_FILENAME(name, directory ? trimmed(*directory) : std::string_view("DetSimRes"),
                 trimmed(extension.substr(0, std::min<std::size_t>(extension.size(), 4))));
  int recl = record_bytes;
  return opedir(unit, name, "OLD", "READ", recl);
}

void LESDETOMRAADER(std::span<std::int32_t> IVERK, std::int32_t& NUTV, bool& failed) {
  const std::string head = detresult_head_name("SIMT");
  (void)head;  // the set stands for this name; nothing opens it
  std::int32_t value = 0, second = 0;
  std::array<char, 60> text{};
  int control = 0;
  // The status in control is what counts here; the values read are not used. A failure does not
  // stop the area read, so NUTV and IVERK may be filled even though failed comes back true.
  READ_CONTROL_FILE(value, second, text, control);
  // Zeroed first, so that a read failing before it delivers a count leaves 0 and not the caller's
  // old number.
  NUTV = 0;
  detsimres_reader_state().kind = kDetsimSlotSimt;
  bool read_failed = false;
  {
    ReadScope scope;
    detsimres_read_areadata_counts(kDetsimSlotSimt, NUTV, IVERK);
    read_failed = scope.failed();
  }
  failed = control != 0 || read_failed;
}

// Keeps the parts of one name at a time: a new call overwrites the last name's directory, bare
// name, extension and control file status.
void DETFILOPPSETT(std::string_view name) {
  std::int32_t value = 0, second = 0;
  std::array<char, 60> text{};
  READ_CONTROL_FILE(value, second, text, g_oppsett.control_status);
  std::string path(name);
  std::string directory, extension;
  // Must run before the assignments below: path is stored as the bare name after this call has
  // worked on it. The directory is kept to 120 characters and the extension to 4.
  SPLIT_FILENAME(path, directory, extension);
  g_oppsett.directory = directory.substr(0, 120);
  g_oppsett.bare = path;
  g_oppsett.extension = extension.substr(0, 4);
}

namespace detresults {
// Part of reset_detresults(): the block readers' state.
void reset_blocks() {
  g_oppsett = Oppsett{};
  g_kinds = {};
}
}  // namespace detresults

}  // namespace vardolin
