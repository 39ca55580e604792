// Readers of the description of the detailed result files and the state
// they share with the series readers.
#include "results/detsim/detsim_readers.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_column.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_series_readers.hpp"
#include "results/detsim/detsim_week_reader.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace vardolin {
namespace {

// Reads scalars, tables and datasets below one group of a detailed result file, through thin
// wrappers that turn every reading-layer status into one shared sticky status. A reader makes a
// file kind current or uses the one made current earlier, and the file path follows from that kind
// and the stored directory. detsimres_read_simdata normally runs first, because it selects the
// kind and clears the status that the later readers add to. A successful description read also
// fills a cache, which detsimres_read_areadata_counts and the cached getters then use instead of
// the file.
constexpr std::string_view kGroup = "result_description";
constexpr std::size_t kShortText = 20;
// Width at which texts are read from the file; read_names cuts them to kShortText afterwards.
constexpr int kLongText = 100;

// Shared by all readers here and handed out by reference, so a change of kind or directory in one
// place redirects the next read everywhere.
DetsimresReaderState g_state;
DetsimresReaderCache g_cache;

// Arrays indexed by kind - 1 depend on this test being made first.
bool valid_kind(int kind) { return kind >= 1 && kind <= 3; }

// A failed reading-layer call leaves its status in the sticky read status.
void note(int status) {
  // A later failure replaces an earlier one, so the status holds the most recent nonzero value; a
  // zero never clears it.
  if (status != 0) g_state.read_status = status;
}

// Every kind other than SES lands in set A, so SIMT and SYST share one set and the latest
// successful read of either fills it.
DetsimresLayoutSet& set_of(int kind) {
  return kind == kDetsimSlotSes ? detsimres_description_cache().B : detsimres_description_cache().A;
}
std::vector<std::int32_t>& iverk_of(int kind) { return kind == kDetsimSlotSes ? g_cache.IVERK_B : g_cache.IVERK_A; }

// Empty when the current kind is outside 1..3, since detsimres_reader_path refuses it.
std::string current_file() { return detsimres_reader_path(g_state.kind); }

// One value of a one-row table.
std::int32_t read_scalar(const std::string& file, std::string_view table, std::string_view member) {
  // Starts at 0, so a result of 0 can be a stored value or a failed read; only the read status
  // tells them apart.
  std::int32_t value = 0;
  int status = 0;
  h5r_read_column_i4(file, kGroup, table, member, value, status);
  note(status);
  return value;
}

template <class T>
void read_column_all(const std::string& file, std::string_view table, std::string_view member, PArray<T, 1>& out) {
  // Released before the read, so values from an earlier file cannot pass for the new column.
  out.release();
  int status = 0;
  // The element type picks the reading call at compile time: float takes the real call, any other
  // type the integer one.
  if constexpr (std::is_same_v<T, float>)
    h5r_read_column_r4_all(file, kGroup, table, member, out, status);
  else
    h5r_read_column_i4_all(file, kGroup, table, member, out, status);
  note(status);
}

// The first values.size() entries of a stored column into the caller's
// values, through a temporary of the table's rows.
template <class T>
void read_column_first(const std::string& file, std::string_view table, std::string_view member,
                       std::span<T> values) {
  PArray<T, 1> all;
  int status = 0;
  if constexpr (std::is_same_v<T, float>)
    h5r_read_column_r4_all(file, kGroup, table, member, all, status);
  else
    h5r_read_column_i4_all(file, kGroup, table, member, all, status);
  note(status);
  // The early return keeps the caller's values as they were when nothing could be read.
  if (status != 0 || !all.has_storage()) return;
  // The shorter side decides: with 5 values asked for and 3 rows stored, entries 1 to 3 are filled
  // and 4 and 5 keep their contents.
  const std::size_t n = std::min(values.size(), static_cast<std::size_t>(all.size()));
  std::copy_n(all.data(), n, values.begin());
}

// Texts of a column, cut to 20 characters.
void read_names(const std::string& file, std::string_view table, std::string_view member,
                std::vector<std::string>& out) {
  PArray<FixedText, 1> all;
  int status = 0;
  h5r_read_column_ch(file, kGroup, table, member, all, kLongText, status);
  note(status);
  // Without texts the caller's list is left alone, and it is cleared only once there is something
  // to replace it.
  if (!all.has_storage()) return;
  out.clear();
  const PArray<FixedText, 1>& texts = all;
  for (std::int32_t i = 1; i <= texts.extent(1); ++i) out.push_back(fixed_width(texts(i), kShortText));
}

bool layer_failed() {
  // Called unconditionally, ahead of the status test, so that a pending failure flag is consumed
  // even when the sticky status alone already decides the answer.
  const bool failed = h5r_failed();
  return failed || g_state.read_status != 0;
}

std::string kind_message(std::string_view head) {
  // The suffix is padded with blanks and must be trimmed before the extension is added: kind 2
  // ends in "detsimres_SES.h5" and kind 1 in "detsimres.h5".
  return std::string(head) + "detsimres" + std::string(trimmed(detsimres_kind_suffix(g_state.kind))) + ".h5";
}

}  // namespace

DetsimresReaderState& detsimres_reader_state() { return g_state; }
DetsimresReaderCache& detsimres_reader_cache() { return g_cache; }

void reset_detsimres_readers() {
  // Assigns new contents to the same objects, so references obtained earlier from the accessors
  // stay valid and see the start values.
  g_state = DetsimresReaderState{};
  g_cache = DetsimresReaderCache{};
  reset_detsimres_series_readers();
  reset_detsimres_week_reader();
}

std::string detsimres_reader_path(int kind) {
  if (!valid_kind(kind)) return {};
  const std::string_view name = detsimres_file_name(kind);
  const std::string_view dir = trimmed(g_state.directory);
  // The test comes after trimming, so a directory of blanks counts as none and no leading slash is
  // produced, which would point at the root folder.
  if (dir.empty()) return std::string(name);
  return std::string(dir) + "/" + std::string(name);
}

std::string_view detsimres_kind_suffix(int kind) {
  // All entries are padded to five characters; a caller that builds a text from one has to trim
  // it.
  static constexpr std::array<std::string_view, 3> suffixes = {"     ", "_SES ", "_SYST"};
  return valid_kind(kind) ? suffixes[static_cast<std::size_t>(kind - 1)] : std::string_view{};
}

std::string_view detsimres_area_name_column(int kind) {
  static constexpr std::array<std::string_view, 3> columns = {"OMRNAVN", "VassdragsNavn", "OMRNAVN"};
  return valid_kind(kind) ? columns[static_cast<std::size_t>(kind - 1)] : std::string_view{};
}

int detsimres_read_simdata(int kind, DetsimresSimdata& out, const DetsimresSimdataWant& want,
                           std::optional<std::string_view> directory) {
  // Stored before the kind is tested, so after a call with a kind outside 1..3 the readers that
  // use the current kind get an empty path until a valid kind is set.
  g_state.kind = kind;
  g_state.read_status = 0;
  if (!valid_kind(kind)) return kDetsimReadNoFile;
  std::string tested = current_file();
  if (directory) {
    const std::string_view dir = trimmed(*directory);
    const std::string bare(detsimres_file_name(kind));
    tested = dir.empty() ? bare : std::string(dir) + "/" + bare;
  }
  std::error_code ec;
  const bool exists = std::filesystem::is_regular_file(tested, ec);
  // A missing file is an ordinary answer and leaves the status at 0; any other file-system error
  // is kept in the read status although the function still returns kDetsimReadNoFile when the file
  // is not found.
  if (ec && ec != std::errc::no_such_file_or_directory) g_state.read_status = ec.value();
  if (!exists) return kDetsimReadNoFile;
  const std::string file = current_file();
  (void)h5r_failed();  // an earlier caller's failure is not ours
  // The counts and week limits go into locals first, and reach the caller and the cache only when
  // no read has failed.
  const std::int32_t JSTART = read_scalar(file, "SimData", "JSTART");
  const std::int32_t JSLUTT = read_scalar(file, "SimData", "JSLUTT");
  const std::int32_t NSIM = read_scalar(file, "SimData", "NSIM");
  std::int32_t NPENM = 0, NMODSUM = 0, NUTV = 0;
  if (want.NPENM) NPENM = read_scalar(file, "SimData", "NPENM");
  if (want.NMODSUM) NMODSUM = read_scalar(file, "SimData", "NMODSUM");
  if (want.NUTV) NUTV = read_scalar(file, "SimData", "NUTV");
  if (want.NTIMEN) {
    // This array, like the curve count, SERIE and the start days, is written straight into out, so
    // it may have changed even when the function returns a failure.
    out.NTIMEN.release();
    note(h5r_read_i4_1d(file, kGroup, "NTIMEN", out.NTIMEN));
  }
  // A file without reservoir curves is no failure: the count keeps its value.
  const std::string curves = std::string(kGroup) + "/Magasinkurver";
  // Existence is tested first because reading an absent dataset would set the sticky status and
  // fail the whole call.
  if (want.AntKurver && h5r_object_exists(file, curves + "/AntKurver")) {
    PArray<std::int32_t, 1> count;
    const int s = h5r_read_i4_1d(file, curves, "AntKurver", count);
    note(s);
    if (!h5r_failed() && s == 0 && count.size() > 0) out.AntKurver = count(1);
  }
  if (want.SERIE) out.SERIE = read_scalar(file, "SimData", "SERIE") == 1;
  if (want.is_ses) out.is_ses = kind == kDetsimSlotSes;
  if (want.startday) out.startday = read_scalar(file, "SimData", "startday");
  if (want.startday_indvv) out.startday_indvv = read_scalar(file, "SimData", "startday_indvv");
  if (g_state.read_status != 0) h5r_print(kind_message(" Error reading simdata from file: "));
  // A status of 1 would look like kDetsimReadNoFile, so it is turned into 100, as are negative
  // values and failures known only from the layer's flag. A status of 5 is returned as 5, one of 1
  // as 100.
  if (layer_failed()) return g_state.read_status > 1 ? g_state.read_status : kDetsimReadFailed;
  out.JSTART = JSTART;
  out.JSLUTT = JSLUTT;
  out.NSIM = NSIM;
  if (want.NPENM) out.NPENM = NPENM;
  if (want.NMODSUM) out.NMODSUM = NMODSUM;
  if (want.NUTV) out.NUTV = NUTV;
  DetsimresLayoutSet& set = set_of(kind);
  // Only the counts change here; the per-area lists keep their old length until a description is
  // read, which is why the cached getters check the list size and not this count.
  if (want.NUTV) set.areas = NUTV;
  if (want.NMODSUM) set.modules = NMODSUM;
  if (want.NPENM) g_cache.NPENM = NPENM;
  g_cache.JSTART = JSTART;
  g_cache.JSLUTT = JSLUTT;
  g_cache.NSIM = NSIM;
  return 0;
}

// The status is not cleared on entry, so one left by an earlier reader makes the first check fail;
// call detsimres_read_simdata for the same kind beforehand, which also makes the file current.
// Reads stop at a failed check, and the cache is filled only after them.
int detsimres_read_description(std::string_view kind_text, DetsimresDescriptionRead& out,
                               const DetsimresDescriptionWant& want) {
  const int kind = detsimres_file_kind(kind_text);
  if (!valid_kind(kind)) return kDetsimReadFailed;
  const std::string file = current_file();
  (void)h5r_failed();
  auto failed = [] { return g_state.read_status != 0; };
  out.NMODSUM = read_scalar(file, "SimData", "NMODSUM");
  if (failed()) return kDetsimReadFailed;
  out.NUTV = read_scalar(file, "SimData", "NUTV");
  if (failed()) return kDetsimReadFailed;
  out.NPENM = read_scalar(file, "SimData", "NPENM");
  if (failed()) return kDetsimReadFailed;
  out.JSTART = read_scalar(file, "SimData", "JSTART");
  if (failed()) return kDetsimReadFailed;
  out.JSLUTT = read_scalar(file, "SimData", "JSLUTT");
  if (failed()) return kDetsimReadFailed;
  out.NSIM = read_scalar(file, "SimData", "NSIM");
  if (failed()) return kDetsimReadFailed;
  out.SERIE = read_scalar(file, "SimData", "SERIE") == 1;
  if (failed()) return kDetsimReadFailed;
  // Both counts size arrays below, and a negative one cast to an unsigned size would ask for a
  // huge allocation.
  if (out.NUTV < 0 || out.NMODSUM < 0) return kDetsimReadFailed;

  // Pairs each column name with its target array, so a new integer area column needs one more
  // entry here and a field in the result type.
  for (auto [name, array] : {std::pair<std::string_view, PArray<std::int32_t, 1>*>{"IVERK", &out.IVERK},
                             {"NMOD", &out.NMOD},
                             {"NPUMP", &out.NPUMP}}) {
    read_column_all<std::int32_t>(file, "AreaData", name, *array);
    if (failed()) return kDetsimReadFailed;
  }
  for (auto [name, array] : {std::pair<std::string_view, PArray<float, 1>*>{"Magma", &out.Magma},
                             {"PMAX", &out.PMAX},
                             {"Startmag", &out.Startmag},
                             {"Eierandel", &out.Eierandel},
                             {"Energiekv", &out.Energiekv}}) {
    read_column_all<float>(file, "ModulData", name, *array);
    if (failed()) return kDetsimReadFailed;
  }
  read_column_all<std::int32_t>(file, "ModulData", "ModulNr", out.ModulNr);
  if (failed()) return kDetsimReadFailed;
  out.HIST.release();
  note(h5r_read_i4_1d(file, kGroup, "HIST", out.HIST));
  if (failed()) return kDetsimReadFailed;

  out.TOPO.release();
  out.TOPO.allocate_extents({out.NMODSUM, 3});
  for (int c = 1; c <= 3; ++c) {
    PArray<std::int32_t, 1> column;
    read_column_all<std::int32_t>(file, "ModulData", "TOPO" + std::to_string(c), column);
    // Rows come from the shorter of the module count and the column, which keeps the access within
    // both arrays when the table and SimData disagree.
    const std::int32_t n = std::min<std::int64_t>(out.NMODSUM, column.size());
    for (std::int32_t k = 1; k <= n; ++k) out.TOPO(k, c) = column(k);
  }
  // One check after the loop is enough, because a failure in an earlier topology column stays in
  // the sticky status.
  if (failed()) return kDetsimReadFailed;

  // Summed in 64 bits over the areas present in both the count and the column. NPUMP of 0, 2 and 1
  // gives 3 and leads to the IDPUMP read; a sum of 0 skips it.
  std::int64_t pumps = 0;
  const std::int32_t areas = std::min<std::int64_t>(out.NUTV, out.NPUMP.size());
  for (std::int32_t a = 1; a <= areas; ++a) pumps += out.NPUMP(a);
  if (pumps > 0 && h5r_object_exists(file, std::string(kGroup) + "/IDPUMP")) {
    out.IDPUMP.release();
    note(h5r_read_i4_2d(file, kGroup, "IDPUMP", out.IDPUMP));
  }
  if (failed()) return kDetsimReadFailed;

  if (want.NTIMEN) {
    out.NTIMEN.release();
    note(h5r_read_i4_1d(file, kGroup, "NTIMEN", out.NTIMEN));
    if (failed()) return kDetsimReadFailed;
  }
  if (want.module_names) read_names(file, "ModulData", "Modulnavn", out.module_names);
  if (want.station_names) read_names(file, "ModulData", "Stasjonsnavn", out.station_names);
  if (want.area_names) {
    // An SES file written by this system keeps its area names in OMRNAVN.
    std::string_view column = detsimres_area_name_column(kind);
    // The probe reads the column only to learn whether it can be read. Its status is deliberately
    // not passed to note, and the layer's flag is discarded afterwards, since a file that needs
    // the other column name is not a failure.
    if (kind == kDetsimSlotSes) {
      PArray<FixedText, 1> probe;
      int status = 0;
      h5r_read_column_ch(file, kGroup, "AreaData", column, probe, kLongText, status);
      if (status != 0) column = "OMRNAVN";
      (void)h5r_failed();
    }
    read_names(file, "AreaData", column, out.area_names);
  }
  if (failed()) return kDetsimReadFailed;
  if (want.run_code) {
    std::string code;
    int status = 0;
    h5r_read_column_ch_n(file, kGroup, "RUNKODE", "Val", code, static_cast<int>(kShortText), status);
    note(status);
    if (failed()) return kDetsimReadFailed;
    out.run_code = fixed_width(code, kShortText);
  }

  // The cache takes the description.
  DetsimresLayoutSet& set = set_of(kind);
  // Every item read so far has passed its check, so the cache is not left half filled by an
  // unreadable table.
  set.areas = out.NUTV;
  set.modules = out.NMODSUM;
  set.NMOD.assign(static_cast<std::size_t>(out.NUTV), 0);
  set.first.assign(static_cast<std::size_t>(out.NUTV), 0);
  std::vector<std::int32_t>& iverk = iverk_of(kind);
  iverk.assign(static_cast<std::size_t>(out.NUTV), 0);
  // Running 1-based number of an area's first module. With NMOD of 3, 0 and 2 the areas start at
  // 1, 4 and 4, so an area without modules shares its start with the next one and must be
  // recognised by its count.
  std::int32_t first = 1;
  for (std::int32_t a = 1; a <= out.NUTV; ++a) {
    const auto i = static_cast<std::size_t>(a - 1);
    // An area beyond the stored column gets 0 modules, so the numbering of the areas after it
    // still holds together.
    set.NMOD[i] = a <= out.NMOD.size() ? out.NMOD(a) : 0;
    set.first[i] = first;
    first += set.NMOD[i];
    iverk[i] = a <= out.IVERK.size() ? out.IVERK(a) : 0;
  }
  g_cache.JSTART = out.JSTART;
  g_cache.JSLUTT = out.JSLUTT;
  g_cache.NSIM = out.NSIM;
  g_cache.NPENM = out.NPENM;
  // From here on detsimres_read_areadata_counts answers for this kind from the cache; in the code
  // shown only a reset takes the flag back.
  g_state.description_read[static_cast<std::size_t>(kind - 1)] = true;
  if (h5r_failed()) return kDetsimReadFailed;
  return 0;
}

void detsimres_read_areadata(int kind, std::span<std::int32_t> IVERK, std::span<std::int32_t> NMOD,
                             std::span<std::int32_t> NPUMP, std::vector<std::string>& names) {
  g_state.kind = kind;
  if (!valid_kind(kind)) return;
  const std::string file = current_file();
  read_column_first<std::int32_t>(file, "AreaData", "IVERK", IVERK);
  read_column_first<std::int32_t>(file, "AreaData", "NMOD", NMOD);
  read_column_first<std::int32_t>(file, "AreaData", "NPUMP", NPUMP);
  std::vector<std::string> all;
  read_names(file, "AreaData", "OMRNAVN", all);
  // New entries start as 20 blanks, so the list is as long as IVERK even when the table is
  // shorter; entries the caller already had keep their text.
  names.resize(IVERK.size(), std::string(kShortText, ' '));
  for (std::size_t i = 0; i < std::min(names.size(), all.size()); ++i) names[i] = all[i];
  // Tests the sticky status, so a failure left by an earlier reader also leads to this message.
  if (g_state.read_status != 0) h5r_print(kind_message(" Error reading OMRDEF from file: "));
}

void detsimres_read_areadata_counts(int kind, std::int32_t& NUTV, std::span<std::int32_t> IVERK, bool invert) {
  // The range test must come first, because it guards the index into the flag array.
  const bool cached = valid_kind(kind) && g_state.description_read[static_cast<std::size_t>(kind - 1)];
  if (cached) {
    const DetsimresLayoutSet& set = set_of(kind);
    const std::vector<std::int32_t>& iverk = iverk_of(kind);
    NUTV = set.areas;
    std::copy_n(iverk.begin(), std::min(iverk.size(), IVERK.size()), IVERK.begin());
  } else {
    const std::string file = current_file();
    NUTV = read_scalar(file, "SimData", "NUTV");
    read_column_first<std::int32_t>(file, "AreaData", "IVERK", IVERK);
  }
  // Cached values are inverted whatever the sticky status says, since it then concerns some other
  // read; values from a failed file read are left as they are.
  if (!invert || (!cached && g_state.read_status != 0)) return;
  const std::int32_t n = std::min<std::int64_t>(NUTV, static_cast<std::int64_t>(IVERK.size()));
  // Runs downwards so that an entry is examined before a lower one can overwrite it. With (2, 3,
  // 0), i = 2 gives (2, 0, 2) and i = 1 gives (0, 1, 2); upwards, the 3 would be lost at the first
  // step. If two entries name the same target, the lower i is written last and stays.
  for (std::int32_t i = n; i >= 1; --i) {
    const std::int32_t v = IVERK[static_cast<std::size_t>(i - 1)];
    // Entries that are zero, negative, equal to or below their own position, or above n are left
    // in place; the upper bound also keeps the write inside the span.
    if (v > 0 && v > i && v <= n) {
      IVERK[static_cast<std::size_t>(v - 1)] = i;
      IVERK[static_cast<std::size_t>(i - 1)] = 0;
    }
  }
}

void detsimres_read_startmag(int kind, std::span<float> values) {
  g_state.kind = kind;
  if (!valid_kind(kind)) return;
  read_column_first<float>(current_file(), "ModulData", "Startmag", values);
}

// Has no kind of its own, so the wanted kind must have been made current before, for instance by
// detsimres_read_simdata; the same goes for the integer and topology readers.
void detsimres_read_module_real(std::string_view column, std::span<float> values) {
  read_column_first<float>(current_file(), "ModulData", column, values);
}

void detsimres_read_module_int(std::string_view column, std::span<std::int32_t> values) {
  read_column_first<std::int32_t>(current_file(), "ModulData", column, values);
}

void detsimres_read_topology(std::int32_t n, std::span<std::int32_t> topology) {
  if (n <= 0) return;
  const auto rows = static_cast<std::size_t>(n);
  // A span that is too short is refused without touching the read status, so the caller has to
  // size it to 3 n itself.
  if (topology.size() < 3 * rows) return;
  // Each column gets its own block of the span: with n = 4, TOPO1 fills positions 0 to 3, TOPO2 4
  // to 7 and TOPO3 8 to 11.
  for (int c = 0; c < 3; ++c)
    read_column_first<std::int32_t>(current_file(), "ModulData", "TOPO" + std::to_string(c + 1),
                                    topology.subspan(c * rows, rows));
}

void LESIDPUMP(std::int32_t np, std::span<std::int32_t> idpump) {
  PArray<std::int32_t, 2> stored;
  note(h5r_read_i4_2d(current_file(), kGroup, "IDPUMP", stored));
  // The stored extents must match exactly while the target may be larger; a failed read without
  // storage ends here too, after its status has been noted.
  if (!stored.has_storage() || stored.extent(1) != 3 || stored.extent(2) != np ||
      idpump.size() < static_cast<std::size_t>(stored.size())) {
    h5r_print(" error: LESIDPUMP");
    return;
  }
  std::copy_n(stored.data(), stored.size(), idpump.begin());
}

// The kind is not checked: anything other than SES answers from set A.
std::int32_t detsimres_cached_nmodsum(int kind) { return set_of(kind).modules; }

std::int32_t detsimres_cached_nmod(int kind, std::int32_t area) {
  const DetsimresLayoutSet& set = set_of(kind);
  // Bounded by the list itself, so the answer is 0 before any description has been read.
  if (area < 1 || static_cast<std::size_t>(area) > set.NMOD.size()) return 0;
  return set.NMOD[static_cast<std::size_t>(area - 1)];
}

std::int32_t detsimres_cached_iverk(int kind, std::int32_t area) {
  const std::vector<std::int32_t>& iverk = iverk_of(kind);
  // The same bound as for the module counts, taken from the list of this kind's set.
  if (area < 1 || static_cast<std::size_t>(area) > iverk.size()) return 0;
  return iverk[static_cast<std::size_t>(area - 1)];
}

void detsimres_set_pair(std::int32_t a, std::int32_t b) {
  g_state.spare_a = a;
  g_state.spare_b = b;
}

}  // namespace vardolin
