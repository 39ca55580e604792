// Readers of the description of the detailed result files (detsimres.h5,
// detsimres_ses.h5, detsimres_syst.h5): the run scalars of SimData, the area
// table AreaData, the module table ModulData, the datasets HIST, NTIMEN and
// IDPUMP, the run code and the curve count, all below result_description;
// the state every detailed-result reader shares (directory, current kind,
// the sticky read status) and the reader side of the description cache.
//
// Owner of the state: this module. One reader state per process,
// single-threaded; tests call reset_detsimres_readers(). No reader closes a
// file: every file read stays open in the reading layer's registry.
//
// The read status is sticky: a failed read sets it and a later success
// leaves it set; only detsimres_read_simdata clears it.
#pragma once

#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Status of a reader whose reads failed.
inline constexpr int kDetsimReadFailed = 100;
// Status of a reader whose file does not exist.
inline constexpr int kDetsimReadNoFile = 1;

// The state shared by every detailed-result reader.
struct DetsimresReaderState {
  std::string directory;            // folder of the files; blank = working folder
  int kind = 1;                     // file kind the readers without a kind read (1..3)
  int read_status = 0;              // sticky status of the reading-layer calls
  std::array<bool, 3> description_read{};  // per kind: a description was read
  std::int32_t spare_a = 0;         // stored by detsimres_set_pair only
  std::int32_t spare_b = 0;
};

DetsimresReaderState& detsimres_reader_state();

// The reader side of the description cache: IVERK of each set (set A for
// SIMT and SYST, set B for SES; areas, modules, NMOD and first module live in
// detsimres_description_cache()) and the scalars shared by both sets.
struct DetsimresReaderCache {
  std::vector<std::int32_t> IVERK_A;  // area a at a - 1
  std::vector<std::int32_t> IVERK_B;
  std::int32_t JSTART = 0;
  std::int32_t JSLUTT = 0;
  std::int32_t NSIM = 0;
  std::int32_t NPENM = 0;
};

DetsimresReaderCache& detsimres_reader_cache();

// Tests: reader state, reader cache, the reservoir cache, the twelve series
// handles and the week reader back to their start values.
void reset_detsimres_readers();

// The path of a kind's file: trimmed directory + "/" + name, or the name
// alone when the directory is blank. Empty for a kind outside 1..3.
[[nodiscard]] std::string detsimres_reader_path(int kind);

// Message suffix of a kind (blank, "_SES", "_SYST") and the AreaData column
// of the area names ("OMRNAVN", "VassdragsNavn", "OMRNAVN"); empty outside
// 1..3.
[[nodiscard]] std::string_view detsimres_kind_suffix(int kind);
[[nodiscard]] std::string_view detsimres_area_name_column(int kind);

// What detsimres_read_simdata reads besides JSTART, JSLUTT and NSIM.
struct DetsimresSimdataWant {
  bool NPENM = false;
  bool NMODSUM = false;
  bool NUTV = false;
  bool NTIMEN = false;
  bool AntKurver = false;
  bool SERIE = false;
  bool is_ses = false;
  bool startday = false;
  bool startday_indvv = false;
};

// The run scalars; a field not asked for keeps what the caller put there.
struct DetsimresSimdata {
  std::int32_t JSTART = 0, JSLUTT = 0, NSIM = 0;
  std::int32_t NPENM = 0, NMODSUM = 0, NUTV = 0;
  PArray<std::int32_t, 1> NTIMEN;  // allocated to the stored length
  std::int32_t AntKurver = 0;
  bool SERIE = false;
  bool is_ses = false;
  std::int32_t startday = 0, startday_indvv = 0;
};

// Makes `kind` (1..3) the current kind, clears the read status and tests
// that the kind's file exists (in `directory` when given, else as
// detsimres_reader_path names it). Returns 1 for a missing file (nothing
// read or printed); otherwise reads SimData and what `want` asks for. A
// failed read prints " Error reading simdata from file: detsimres<suffix>.h5"
// and returns the read status when above 1, else 100, leaving the cache
// alone; success returns 0 and puts JSTART, JSLUTT, NSIM and the asked-for
// NPENM, NUTV and NMODSUM into the cache. A kind outside 1..3 returns 1.
[[nodiscard]] int detsimres_read_simdata(int kind, DetsimresSimdata& out, const DetsimresSimdataWant& want = {},
                                         std::optional<std::string_view> directory = std::nullopt);

// What detsimres_read_description reads besides the fixed items.
struct DetsimresDescriptionWant {
  bool NTIMEN = false;
  bool module_names = false;
  bool station_names = false;
  bool area_names = false;
  bool run_code = false;
};

// The description of a file, arrays allocated by the reader (the caller's
// old arrays are released first; IDPUMP is left alone when the file has no
// pumps or no IDPUMP dataset). TOPO is (NMODSUM, 3); texts are 20 wide.
struct DetsimresDescriptionRead {
  std::int32_t NMODSUM = 0, NUTV = 0, NPENM = 0, JSTART = 0, JSLUTT = 0, NSIM = 0;
  bool SERIE = false;
  PArray<std::int32_t, 1> IVERK, NMOD, NPUMP;
  PArray<float, 1> Magma, PMAX, Startmag, Eierandel, Energiekv;
  PArray<std::int32_t, 2> TOPO;
  PArray<std::int32_t, 2> IDPUMP;
  PArray<std::int32_t, 1> HIST;
  PArray<std::int32_t, 1> ModulNr;
  PArray<std::int32_t, 1> NTIMEN;
  std::vector<std::string> module_names, station_names, area_names;
  std::string run_code;
};

// Reads the whole description of the file of the current kind; `kind`
// ("SIMT", "SES", "SYST") names the cache set, the description-read flag
// and the area-name column (an SES file without "VassdragsNavn" gives its
// "OMRNAVN"). Returns 0, or 100 when a read failed (what was read so far
// stays in `out`; the cache is untouched). On success the kind's cache set
// is refilled and the kind marked as read.
[[nodiscard]] int detsimres_read_description(std::string_view kind, DetsimresDescriptionRead& out,
                                             const DetsimresDescriptionWant& want = {});

// Makes `kind` current and reads the first n = IVERK.size() rows of AreaData
// (IVERK, NMOD, NPUMP; the spans must be equally long) and of its column
// "OMRNAVN" (names: n texts of 20). A failure prints " Error reading OMRDEF
// from file: detsimres<suffix>.h5" and leaves the read status set; rows
// beyond the stored table are left as they were.
void detsimres_read_areadata(int kind, std::span<std::int32_t> IVERK, std::span<std::int32_t> NMOD,
                             std::span<std::int32_t> NPUMP, std::vector<std::string>& names);

// NUTV and IVERK: from the cache when the kind's description was read, else
// from the file of the current kind (as many IVERK entries as the span
// holds). With `invert` and a cached or successful read, IVERK becomes an
// index by its own values (for i = NUTV..1: v = IVERK(i) > i gives IVERK(v)
// = i, IVERK(i) = 0). A failed read leaves the read status set.
void detsimres_read_areadata_counts(int kind, std::int32_t& NUTV, std::span<std::int32_t> IVERK, bool invert = true);

// The ModulData column readers: the first values.size() entries of one
// stored column (a shorter column fills only its rows). Failures leave the
// read status set and the values untouched.
void detsimres_read_startmag(int kind, std::span<float> values);  // Startmag; kind becomes current
void detsimres_read_module_real(std::string_view column, std::span<float> values);
void detsimres_read_module_int(std::string_view column, std::span<std::int32_t> values);
// TOPO1..3 into columns 1..3 of an n x 3 array (column after column).
void detsimres_read_topology(std::int32_t n, std::span<std::int32_t> topology);

// IDPUMP (3 x np) into `idpump` (3 np values); stored extents other than
// (3, np) print " error: LESIDPUMP" and leave `idpump` as it was.
void LESIDPUMP(std::int32_t np, std::span<std::int32_t> idpump);

// Items of a kind's cache set; 0 for an area outside the set.
[[nodiscard]] std::int32_t detsimres_cached_nmodsum(int kind);
[[nodiscard]] std::int32_t detsimres_cached_nmod(int kind, std::int32_t area);
[[nodiscard]] std::int32_t detsimres_cached_iverk(int kind, std::int32_t area);

// Stores a and b in the reader state's two spare integers.
void detsimres_set_pair(std::int32_t a, std::int32_t b);

}  // namespace vardolin
