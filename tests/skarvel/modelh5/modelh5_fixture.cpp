// The model.h5 writer tests' set-up (see modelh5_fixture.hpp).
#include "modelh5_fixture.hpp"

#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "series/catalog/tidsserie.hpp"
#include "series/fetch/series_fetch.hpp"
#include "series/lookup/series_lookup.hpp"
#include "series/reader/series_reader.hpp"
#include "skarvel/modelh5/model_readers.hpp"
#include "support/h5dump_run.hpp"
#include "util/files/files.hpp"

namespace vardolin::test {

// The global file names are saved before they are overwritten, and the layers are reset last, with
// the test's names in place.
void ModelH5Test::SetUp() {
  saved_ = Standardfilnavn;
  Standardfilnavn.model = dir_.file("model.h5");
  Standardfilnavn.historical = dir_.file("historical.h5");
  Standardfilnavn.ScenarioData = "ScenarioData.h5";
  reset_layers();
}

void ModelH5Test::TearDown() {
  reset_layers();
  Standardfilnavn = saved_;
}

// State kept between calls must not reach the next test: the model readers, for one, hold the
// first parameter rows they read until reset.
void ModelH5Test::reset_layers() {
  reset_h5_write_layer();
  reset_h5_read_layer();
  reset_resfile_state();
  reset_series_catalog();
  reset_series_fetch();
  reset_series_lookup();
  reset_series_log();
  reset_files();
  reset_model_readers();
}

// The helper t strips trailing blanks, so scripts using it cannot tell padded text from unpadded.
std::string h5py(const std::string& file, const std::string& script) {
  return run_program({"/usr/bin/python3", "-c",
                      "import sys, h5py\nf = h5py.File(sys.argv[1], 'r')\n"
                      "def t(b):\n  return b.decode('latin-1').rstrip()\n" +
                          script,
                      file});
}

}  // namespace vardolin::test
