// Inside the detailed-result reading module: the error-report buffer, the
// message sender, the shared module state and the block-failure report.
#pragma once

#include "util/trace/message_record.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin::detresults {

// Collects the lines of one report (at most 40; further lines are dropped)
// and writes them to standard output, every text line led by one blank.
class Report {
 public:
  // One empty line, or `count` of them.
  Report& blank(int count = 1);
  // A text line; the leading blank is added here.
  Report& line(std::string_view text);
  // Writes the buffer (code-page mode 1) and empties it.
  void write();

 private:
  std::vector<std::string> lines_;
};

// An integer right-aligned in `width` positions ("*" when it does not fit).
std::string iw(std::int64_t value, int width);

// The name without trailing blanks.
std::string trimmed_name(std::string_view name);

// Sends the record through the message system and clears it for reuse.
void send(Meldingspost& record);

// The block-failure report of block `block` for the nominal name and
// message 4011 with the block's routine text.
void report_block_failure(int block, std::string_view name);

// The sticky read status of the detailed-result readers around one block
// read: begin() clears it, failed() tells whether the read set it, end()
// puts back an earlier failure after a successful read.
class ReadScope {
 public:
  ReadScope();
  bool failed() const;
  ~ReadScope();

 private:
  int before_ = 0;
};

// Week and load-period reports of the week readers (messages 4114 and 4110).
void report_week(std::int32_t week, std::int32_t JSTART, std::int32_t JSLUTT);
void report_period(std::int32_t period, std::int32_t NPENM);

// Module state resets, one per source file.
void reset_blocks();
void reset_selection();
void reset_weeks();

}  // namespace vardolin::detresults
