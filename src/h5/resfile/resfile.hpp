// The result-file interface: the guarded operations every HDF5 result file
// is written through, over the writing layer (src/h5/write).
//
// The switch. Every file operation takes a leading integer switch and acts
// only when it equals 1; any other value makes the call a no-op that touches
// no file and leaves resfile_status alone. (The column operations of
// resfile_columns.hpp are the one exception, said there.)
//
// The status poll. resfile_status is sticky: resfile_open sets it to 1 for a
// missing file; the column operations, the dataset writes and the attribute
// writes on a named object replace it with what their last step returned.
// Nothing else sets it, so a writer calls resfile_error after each step and
// stops at the first true answer.
//
// How a file comes to be open. The first dataset, table or attribute write
// that names a file the writing layer does not hold creates it anew,
// replacing any file of that name. A writer that adds to an existing file
// calls resfile_open (or resfile_exists) first.
//
// Owner of the state: this module. One record per process, single-threaded;
// tests call reset_resfile_state().
#pragma once

#include <string_view>

namespace vardolin {

// The process-wide state of the interface.
struct ResfileState {
  int resfile_status = 0;  // 0 at start; see above for who replaces it
};

// The record of this process.
ResfileState& resfile_state();

// The sticky status shared by every result-file operation.
inline int& resfile_status() { return resfile_state().resfile_status; }

// Tests: resfile_status back to 0 (the writing layer has its own reset).
void reset_resfile_state();

// True when every level of `path` ("group/sub/object", no leading "/")
// exists in the file. The writing layer takes the file in hand first: an
// existing file is opened for reading and writing, a missing one is created
// empty; either way it is registered. False for a switch other than 1, for a
// missing level and when the file cannot be opened.
[[nodiscard]] bool resfile_exists(int sw, std::string_view file, std::string_view path);

// Removes object `name` from `group` ("/" the file root) when it exists;
// the file is taken in hand as by resfile_exists. Nothing is reported for a
// missing object.
void resfile_delete(int sw, std::string_view file, std::string_view group, std::string_view name);

// Opens an existing file for reading and writing and registers it, so that
// later writes add to it. A missing file sets resfile_status to 1 and
// nothing else happens: no message, no file.
void resfile_open(int sw, std::string_view file);

// Writes the file's pending compound tables, closes everything held open in
// it and forgets it; the next write of that name creates it anew. A file the
// writing layer does not hold is left alone.
void resfile_close(int sw, std::string_view file);

// True when resfile_status or the writing layer's status is not 0. Clears
// nothing, so two calls in a row give the same answer.
[[nodiscard]] bool resfile_error();

}  // namespace vardolin
