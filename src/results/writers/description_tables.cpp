// The tolva_data and DataPrVERK tables of the description group.
#include "results/writers/description_tables.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/writers/writer_access.hpp"

#include <vector>

namespace vardolin {

namespace {

constexpr std::string_view kDescription = "result_description";

}  // namespace

int enmres_write_tolva_data(std::string_view file, std::string_view area_name, std::string_view area_file,
                            bool inflow_prognosis, float start_mag_gwh, std::int32_t start_year_datper) {
  EnmresState& s = enmres_state();
  s.status = 0;
  // Pending tables written and the file closed, so that the rewrite starts
  // from what is on disk.
  resfile_close(1, file);
  enmres_take_for_writing(file);
  resfile_status() = 0;
  constexpr std::string_view table = "tolva_data";
  // An existing file is taken in hand with its contents, a missing one made
  // empty; the old table goes.
  resfile_delete(1, file, kDescription, table);
  const auto failed = [&] {
    if (!resfile_error()) return false;
    s.status = kEnmresWriteError;
    return true;
  };
  if (failed()) return s.status;
  const std::vector<std::string> name{std::string(area_name)};
  const std::vector<std::string> definition{std::string(area_file)};
  resfile_add_column_char_array(1, file, kDescription, table, "area_name", name);
  if (failed()) return s.status;
  resfile_add_column_char_array(1, file, kDescription, table, "area_file", definition);
  if (failed()) return s.status;
  resfile_add_column_int(1, file, kDescription, table, "inflow_prognosis", inflow_prognosis ? 1 : 0);
  if (failed()) return s.status;
  resfile_add_column_real(1, file, kDescription, table, "start_mag_gwh", start_mag_gwh);
  if (failed()) return s.status;
  resfile_add_column_int(1, file, kDescription, table, "start_year_datper", start_year_datper, true);
  failed();
  return s.status;
}

void enmres_write_dataprverk(std::string_view file, std::span<const float> STMAG, std::span<const float> VKOR,
                             std::span<const float> ETHA, std::span<const float> EGSTMAG,
                             std::span<const float> EGVKOR, std::span<const std::string> OMRNAVN, int& error) {
  error = 0;
  const std::size_t rows = STMAG.size();
  // The writing layer would refuse a column of another length without a
  // status and write the table without it; refuse the whole table instead.
  if (VKOR.size() != rows || ETHA.size() != rows || EGSTMAG.size() != rows || EGVKOR.size() != rows ||
      OMRNAVN.size() != rows) {
    error = kDataPrVerkError;
    return;
  }
  enmres_take_for_writing(file);
  resfile_status() = 0;
  constexpr std::string_view table = "DataPrVERK";
  const auto failed = [&] {
    if (!resfile_error()) return false;
    error = kDataPrVerkError;
    return true;
  };
  resfile_add_column_real_array(1, file, kDescription, table, "STMAG", STMAG);
  if (failed()) return;
  resfile_add_column_real_array(1, file, kDescription, table, "VKOR", VKOR);
  if (failed()) return;
  resfile_add_column_real_array(1, file, kDescription, table, "ETHA", ETHA);
  if (failed()) return;
  resfile_add_column_real_array(1, file, kDescription, table, "EGSTMAG", EGSTMAG);
  if (failed()) return;
  resfile_add_column_real_array(1, file, kDescription, table, "EGVKOR", EGVKOR);
  if (failed()) return;
  resfile_add_column_char_array(1, file, kDescription, table, "OMRNAVN", OMRNAVN, true);
  failed();
}

}  // namespace vardolin
