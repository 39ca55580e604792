// Start and return transfer files of the price-series tool (see
// transfer_files.hpp).
#include "skarvel/shell/transfer_files.hpp"

#include "config/environment/environment.hpp"
#include "config/message/message.hpp"
#include "skarvel/store/written_files.hpp"
#include "util/files/files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace vardolin {

namespace {

// Reads the start request that a front end leaves in the working directory and writes the run's
// status back, both through TranFilerSkarvel, whose mode argument picks the direction. Reading
// parses the lines into locals and hands them over once the fourth read has succeeded, so a broken
// start file changes nothing of the caller's but status. Writing renames a finished temporary file
// into place. Outside the INDIVIDUAL run mode both directions use one name, so the return file
// then replaces the start file.
bool individual() {
  std::string mode = environment_read() ? Miljoverdier.KWO_TRAN : GET_ENV("KWO_TRAN");
  return std::string(trimmed_both(mode)) == "INDIVIDUAL";
}

// The caller must pass a line from 1 to 4, because line - 1 indexes both text tables without a
// check.
void bad_line(const std::string& file, int line) {
  static const char* const kTexts[] = {"F|rste linje med generell informasjon.", "Andre linje med filnavn paa prisfil.",
                                       "Tredje linje verdi p} styreparameter.",
                                       "Fjerde linje med logisk variabel til prismodell SDDP."};
  static const char* const kItems[] = {"General information", "Name of price file", "Control parameters",
                                       "Logical variable for price model, SDDP"};
  std::string padded = file;
  padded.resize(std::max<std::size_t>(padded.size(), 60), ' ');
  console_write_line("");
  console_write_line(" KJ\\RE  FEIL, Feil ved lesing av oppstartfil i skarvel.");
  console_write_line(" " + std::string(line <= 2 ? 54 : 44, '-'));
  console_write_line(" Filnavn  :" + padded);
  console_write_line(std::string(" ") + kTexts[line - 1]);
  console_write_line("");
  console_write_line(" Fila skal ha f|lgende format:");
  console_write_line("");
  console_write_line(" 1,YYYY,MM,DD,tt,mm,ss,'', Start skarvel'");
  console_write_line(" <FILNAVN>, Navn p} prisrekke");
  console_write_line(" <nr>, Verdi styreparameter");
  console_write_line(" <logisk>, .TRUE.= bruk prismodell SDDP");
  console_write_line("");
  console_write_line(" Programmet kjorer videre med defaultverdier");
  console_write_line("");
  console_write_line("");
  Meldingspost r;
  r.code = 4013;
  r.texts[0] = file.substr(0, 40);
  r.values[0] = line;
  r.texts[1] = kItems[line - 1];
  r.long_texts[0] = "The program continues using default values";
  SkrivMelding(r);
}

}  // namespace

std::string skarvel_start_file_name() { return individual() ? "Start-skarvel.TRAN" : "PARAMETER.TRAN"; }
std::string skarvel_return_file_name() { return individual() ? "Ret-skarvel.TRAN" : "PARAMETER.TRAN"; }

// The record runs from small units to large, so it is read backwards from index 6, and index 0 is
// not used. For example {0, 5, 30, 14, 9, 3, 2021} gives " 1,2021, 3, 9,14,30, 5,'Ret skarvel'".
std::string skarvel_return_line1(const DateTimeRecord& t) {
  std::string s = format_i(1, 2) + "," + format_i(t[6], 4) + ",";
  for (int k : {5, 4, 3, 2, 1}) s += format_i(t[static_cast<std::size_t>(k)], 2) + ",";
  return s + "'Ret skarvel'";
}

std::string skarvel_return_line2(std::int32_t status) {
  return format_i(status, 4) + ",'0=Ok, 1=Programmet feiler'";
}

void TranFilerSkarvel(bool mode, std::string& name, std::int32_t& control, bool& flag, std::int32_t& status) {
  if (mode) {
    const std::string file = skarvel_start_file_name();
    std::ifstream in(file);
    if (!in) {
      status = kSkarvelTranNoFile;
      return;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    ListReader reader(lines_of(text), file);
    std::int32_t code = 0;
    std::int32_t date[6] = {};
    std::string marker;
    // The code and the six date numbers must be readable, but their values are not used; the
    // quoted text alone decides whether this is a start file.
    if (reader.read(code, std::span<std::int32_t>(date), marker) != 0) {
      bad_line(file, 1);
      status = kSkarvelTranBadLine;
      return;
    }
    // Where both names are the same, a return file from an earlier run carries 'Ret skarvel' and
    // ends here, so it does not start a new run.
    if (marker.find("Start skarvel") == std::string::npos) {
      status = kSkarvelTranNoFile;
      return;
    }
    std::string series = name;
    std::int32_t parameter = control;
    bool logical = flag;
    if (reader.read(series) != 0) {
      bad_line(file, 2);
      status = kSkarvelTranBadLine;
      return;
    }
    if (reader.read(parameter) != 0) {
      bad_line(file, 3);
      status = kSkarvelTranBadLine;
      return;
    }
    if (reader.read(logical) != 0) {
      bad_line(file, 4);
      status = kSkarvelTranBadLine;
      return;
    }
    // Status is not set on success, so the caller must enter with a value that is not negative to
    // tell the outcomes apart.
    name = series.substr(0, 60);
    control = parameter;
    flag = logical;
    return;
  }
  // Write mode: both lines under a temporary name, then renamed.
  const std::string file = skarvel_return_file_name();
  DateTimeRecord now{};
  TODAY(now);
  // The process id keeps two runs in the same folder from writing to the same temporary file.
  const std::string tmp = file + ".tmp" + std::to_string(static_cast<long>(::getpid()));
  // Made afresh under the temporary name (never through a link planted
  // there) and put in place only while it is the file written.
  const std::string text = skarvel_return_line1(now) + '\n' + skarvel_return_line2(status) + '\n';
  // The second call runs only when the first succeeded, so a half-written text never replaces an
  // existing file.
  const bool ok = write_fresh_file(tmp, text) && put_made_file_in_place(tmp, file);
  if (!ok) {
    remove_own_file(tmp);
    Meldingspost r;
    r.code = 4011;
    r.texts[0] = file.substr(0, 40);
    SkrivMelding(r);
    // This replaces whatever run status came in, even another non-zero one.
    status = 1;
    return;
  }
  skarvel_note_written(file);
}

}  // namespace vardolin
