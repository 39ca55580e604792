// What the model.h5 writers of the price-series tool share: the file's name,
// the removal of the objects a writer is about to write again, the poll of
// the result-file interface that keeps the first failure of a sequence of
// write steps, and two small integer-list helpers.
//
// A writer works on a copy of model.h5 (ModelFileCopy), opens it for
// writing (contents kept) and deletes only what it writes again; a missing
// file is created by the first write. The copy replaces model.h5 only after
// a good write. Every write step is followed by a poll; the first failure is kept
// and reported once the file is closed, so a later good step or the close
// cannot hide it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// The data set's model.h5 (Standardfilnavn.model without trailing blanks).
std::string modellfil_h5();

// Takes model.h5 in hand for writing when it exists: lets the reading layer
// go of it, clears the result-file status and opens the file read-write
// (nothing is created). True when the file exists and was opened.
bool aapne_modellfil_h5(std::string_view file);

// When model.h5 (or the file given) exists: opens it for writing and
// deletes the object `name` inside `group` ("/" or empty: below the root)
// when it is there. Nothing happens when the file is missing.
void SlettObjektIModellH5(std::string_view group, std::string_view name,
                          std::optional<std::string_view> file = std::nullopt);

// SlettObjektIModellH5(group, "hydro_parameters", file).
void SlettHydroParametreH5(std::string_view group, std::optional<std::string_view> file = std::nullopt);

// SlettObjektIModellH5("/", name, file): removes a whole top-level group.
void SlettModellgruppeH5(std::string_view name, std::optional<std::string_view> file = std::nullopt);

// The working copy a writer changes instead of model.h5 itself, so that a
// failed write never leaves the data set's file half-written: the copy
// "<file>.tmp" starts as a copy of an existing file (a missing file gives no
// copy; the first write creates it), and finish() renames it over the file
// after a good write or removes it after a failed one (as does the
// destructor when finish() was not called).
class ModelFileCopy {
 public:
  // Lets the reading and writing layers go of both names and makes the copy.
  explicit ModelFileCopy(std::string file);
  ~ModelFileCopy();
  ModelFileCopy(const ModelFileCopy&) = delete;
  ModelFileCopy& operator=(const ModelFileCopy&) = delete;
  // False when an existing file could not be copied (nothing may be written).
  [[nodiscard]] bool ready() const { return ready_; }
  // The name the writer writes to.
  [[nodiscard]] const std::string& path() const { return copy_; }
  // With `ok`: the copy replaces the file (false when the rename fails);
  // otherwise the copy is removed and false returned.
  bool finish(bool ok);

 private:
  std::string file_;
  std::string copy_;
  bool ready_ = false;
  bool finished_ = false;
};

// The first failure of a sequence of result-file steps. poll() is called
// after every step: when the interface reports an error and none was kept
// yet, the step's name is kept. failed() answers whether any step failed.
class WriteSteps {
 public:
  // Polls the interface after the step `what`; returns true when it failed.
  bool poll(std::string_view what);
  [[nodiscard]] bool failed() const { return !first_.empty(); }
  // The name of the first failing step (empty when none failed).
  [[nodiscard]] const std::string& first() const { return first_; }

 private:
  std::string first_;
};

// The columns of one compound table, collected in the order their members
// are to stand in the file (within each kind: texts, reals, integers) and
// then handed to the result-file interface. The writing layer lists a
// table's columns as the first one added followed by the others from the
// last added back to the second, so write() adds the first column and then
// the others in reverse; the file then holds them in the order collected.
class TableColumns {
 public:
  TableColumns(std::string file, std::string group, std::string table);
  void ints(std::string name, std::vector<std::int32_t> values);
  // Logicals as 1 (true) and 0 (false).
  void logicals(std::string name, std::vector<std::int32_t> values);
  void reals(std::string name, std::vector<float> values);
  void texts(std::string name, std::vector<std::string> values);
  // Adds every column, polling each add in `steps`; with `write_now` the
  // last add writes the table at once, otherwise it waits for the close.
  void write(WriteSteps& steps, bool write_now = true) const;

 private:
  struct Column {
    std::string name;
    int kind = 0;  // 0 integer, 1 logical, 2 real, 3 text
    std::vector<std::int32_t> ints;
    std::vector<float> reals;
    std::vector<std::string> texts;
  };
  std::string file_;
  std::string group_;
  std::string table_;
  std::vector<Column> columns_;
};

// The largest element; 0 for an empty list or when every element is below 0.
std::int32_t StorsteHeltall(std::span<const std::int32_t> values);

// The sum of the elements; 0 for an empty list.
std::int64_t SumHeltall(std::span<const std::int32_t> values);

// The text upper-cased (a-z, the 7-bit and 8-bit Norwegian small letters)
// and cut at its trailing blanks.
std::string upcased(std::string_view text);

// The text cut to `width` characters (a shorter text stays as it is).
std::string cut(std::string_view text, std::size_t width);

}  // namespace vardolin
