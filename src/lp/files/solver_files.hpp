// The solver layers' files: "LPtags" (readable names for dumped problems),
// "Cbc.env" (four settings of the mixed-integer solver) and the names of
// the problem dumps. Nothing here touches a solver library; the layers do
// the writing.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// The prefixes read from "LPtags": tag t names with prefix t (1-based).
struct LpTags {
  std::vector<std::string> col_prefixes;  // "VAR" entries in file order
  std::vector<std::string> row_prefixes;  // "CON" entries in file order
};

// Reads "LPtags" text: "#" skips the rest of its line (at most 80
// characters; words beyond the 80th are read), "VAR w" and "CON w" add a
// prefix, every other word is skipped. A missing file gives no prefixes.
LpTags read_lptags_text(std::string_view text);
LpTags read_lptags_file(const std::string& path);

// Hands out names "prefix counter" per tag, the counter of each prefix
// starting at 0. A tag outside 1..prefixes gets no name (nullopt); the
// caller keeps the solver's default name for it.
class TagNamer {
 public:
  explicit TagNamer(const std::vector<std::string>& prefixes);
  // Next name for tag t; the counter of that prefix rises by one.
  std::optional<std::string> next(int tag);

 private:
  const std::vector<std::string>& prefixes_;
  std::vector<long> counters_;
};

// The process number put into dump names: the process's own number (the
// MPI rank when MPI is running, else 0), as its trace files use it.
int dump_process_number();

// "%3.3d": at least three digits, zero-padded (negative numbers keep the
// sign, as printf does).
std::string three_digits(int value);

// Dump-file stem (without extension) for an LP layer's requested dump:
// "lpfil" and "_part" for 1..6 name parts, else `counter_prefix` and the
// dump counter as "%3.3d" (also for a part count outside 1..6, which names
// no file otherwise). The COIN-OR LP layer's prefix is "Osi_model_", the
// CPLEX layer's "tind_rel_mode_". Every stem ends with "_p%3.3d" and the
// process number, so parallel processes in one folder never overwrite each
// other's dumps.
std::string lp_dump_stem(const int* name_parts, int nname_parts, int dump_counter, int process,
                         std::string_view counter_prefix = "Osi_model_");
// "<stem>_p%3.3d": a fixed dump name made the process's own.
std::string process_dump_stem(std::string_view stem, int process);
// "<prefix>%3.3d_p%3.3d": the other dump stems ("coin_model_", "Cbc_mip_",
// "Cbc_mip_err_").
std::string numbered_dump_stem(std::string_view prefix, int number, int process);

// The error of convertString: "convertString(\"<text>\")".
struct BadConversion : std::runtime_error {
  explicit BadConversion(std::string_view text);
};

// Reads one value from the start of the text (a value followed by other
// characters is accepted); throws BadConversion when no value can be read.
int convertString_int(std::string_view text);
double convertString_real(std::string_view text);

// The four "Cbc.env" settings.
struct CbcSettings {
  int log_level = 0;
  int print_solved = 0;
  int node_limit = 10000;
  double time_limit = 10.0;
};

// Reads "Cbc.env" text: four label/value pairs; labels are ignored. A
// value that is not a number is reported (one warning line on standard
// error and in the warning list, naming the file and the label) and that
// setting keeps its default;
// missing pairs keep their defaults.
CbcSettings parse_cbc_env(std::string_view text, std::string_view file_name = "Cbc.env");

// Reads "Cbc.env" from the working folder when it opens (printing
// " ... using Cbc parameter file"); otherwise the defaults.
CbcSettings read_cbc_env();

}  // namespace vardolin
