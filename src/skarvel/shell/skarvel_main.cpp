// Main routine of the price-series tool (see skarvel_main.hpp).
#include "skarvel/shell/skarvel_main.hpp"

#include "config/environment/environment.hpp"
#include "config/message/message.hpp"
#include "config/options/option_package.hpp"
#include "skarvel/shell/price_dialog.hpp"
#include "skarvel/shell/transfer_files.hpp"
#include "skarvel/store/written_files.hpp"
#include "util/console/console_mode.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/file_answers.hpp"

#include <cstdint>
#include <string>

namespace vardolin {

namespace {

void run_message(std::int32_t code) {
  Meldingspost r;
  r.program_name = "skarvel";
  r.program_type = "KIRO";
  r.code = code;
  SkrivMelding(r);
}

// The answer to -h, -help or --help: one line, before the tool writes
// anything in its folder.
constexpr const char* kSkarvelUsage =
    " Usage: skarvel [< answers] in the folder of the price series <series>.pri; it writes the price model"
    " <series>.PRISMOD (with PARAMETER.TRAN in the folder it runs without dialog).";

bool help_asked() {
  for (const std::string& a : command_arguments()) {
    if (a == "-h" || a == "-help" || a == "--help") return true;
  }
  return false;
}

}  // namespace

int SkarvelHoved() {
  if (help_asked()) {
    console_write_line(kSkarvelUsage);
    return 0;
  }
  run_message(1000);
  LesMiljo("SKARVEL   ", 0, 0);
  std::string name = "prisrekke";
  std::int32_t control = 0;
  bool flag = false;
  std::int32_t status = 0;
  TranFilerSkarvel(true, name, control, flag, status);
  if (status < 0) {
    if (status == kSkarvelTranBadLine) PAUSE_LINES(1);
    name = "prisrekke";
    control = 0;
    flag = false;
    status = 0;
  }
  const std::int32_t asked = control;
  // Answers from a file or a pipe: an answer the dialog refuses, or answers
  // that end before the dialog is done, end the run as a failure instead of
  // handing the next lines to the wrong questions.
  flex_set_refuse_batch_answers(true);
  PrisrekkeBehandling(name, control, flag, status);
  std::string refused;
  if (flex_refused_answer(refused) && status == 0) status = 1;
  if (asked == 1) TranFilerSkarvel(false, name, control, flag, status);
  console_write_line(skarvel_closing_line(status != 0));
  if (status != 0) PAUSE_LINES(1);
  run_message(2000);
  return status == 0 ? 0 : 1;
}

}  // namespace vardolin
