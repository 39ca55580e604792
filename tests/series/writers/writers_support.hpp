// Shared set-up of the series construction, writing, conversion, table and
// wind tests: load-period definitions built by hand, fresh HDF5 layers and a
// temporary folder per test, and what h5dump (an outside reader) shows of a
// written file.
#pragma once

#include "series/periods/prisavsnitt.hpp"
#include "support/h5dump_run.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vardolin::test {

// A definition whose sequential periods are its periods: P periods of the
// given hours, laid out in order over the week (hour map), with the weekday
// tables filled from the map.
Prisavsnitt equal_forms_definition(const std::vector<std::int32_t>& hours);

// Two periods, peak (100 hours) and off-peak (68 hours), as three sequential
// periods: 50 hours peak, 68 hours off-peak, 50 hours peak. Hours 1..50 and
// 119..168 are peak.
Prisavsnitt split_peak_definition();

// Fresh writing layer, reading layer and result-file status around a test,
// in a temporary folder.
class SeriesFileTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string file(const char* name) const { return dir_.file(name); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};


// Text value of a string attribute as h5dump shows it ("" when missing).
std::string dump_attribute(const std::string& path, const std::string& object, const std::string& attribute);

// Names of the attributes of an object in creation order (h5dump with
// creation-order sorting).
std::vector<std::string> dump_attribute_names(const std::string& path, const std::string& object);

// Names of the attributes of an object in creation order, as the HDF5
// library lists them by its creation-order index (read-only open of the
// file); empty when the file does not track that order or the object is
// missing.
std::vector<std::string> api_attribute_names_by_creation(const std::string& path, const std::string& object);

// Every number of a dataset's data in h5dump's order; empty when missing.
std::vector<double> dump_values(const std::string& path, const std::string& dataset);

// True when h5dump finds the object.
bool dump_has(const std::string& path, const std::string& object);

}  // namespace vardolin::test
