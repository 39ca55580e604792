// Current periods, the residual-volume file, the residual-volume group of the
// aggregate result file and the interactive residual-volume editor.
#include "market/residual/residual_files.hpp"

#include "config/message/message.hpp"
#include "h5/read/h5_read_array.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "h5/write/h5_write_file.hpp"
#include "util/clock/today.hpp"
#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/prompts.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace vardolin {

namespace {

// Heads both the residual-volume file and the table of the editor.
constexpr std::string_view kTitle = "Restvolum for faste kontrakter i TOLVAGRIP.";
constexpr int kOpenMessage = 4011;

void say(std::string_view line) { console_write_line(line); }

// Removes trailing blanks and control characters; leading ones stay. The cast keeps bytes above
// 127 from comparing as negative and being cut off as well.
std::string trimmed(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= 32) --n;
  return std::string(s.substr(0, n));
}

// Gives exactly `width` characters: longer text is cut, shorter is filled with blanks. Modes are
// stored this way with width 3, which lets them be compared with "aut" and "man".
std::string padded(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, std::min(s.size(), width)));
  out.resize(width, ' ');
  return out;
}

// A text between double quotes; a quote inside is doubled so that the
// list-directed reader gives the text back unchanged.
std::string in_quotes(std::string_view s) {
  // The text a"b is written as "a""b".
  std::string out = "\"";
  for (char c : s) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// Always 42 characters, which lines up the values behind the labels in both the file and the
// editor.
std::string label(std::string_view text) { return padded(text, 39) + ".: "; }

// The name is cut to the length a message text can hold.
void send_4011(std::string_view name) {
  Meldingspost rec;
  rec.code = kOpenMessage;
  rec.texts[0] = std::string(name.substr(0, std::min<std::size_t>(name.size(), kMessageTextLength)));
  SkrivMelding(rec);
}

// The lines of the file open on `unit`, up to its end or a read error.
void read_lines(int unit, std::vector<std::string>& lines) {
  std::string line;
  while (read_line(unit, line) == 0) lines.push_back(line);
}

// A line source over lines[from..].
LineSource lines_from(const std::vector<std::string>& lines, std::size_t from) {
  // The position is kept behind a shared pointer because the function object may be copied: every
  // copy then moves the same position. `lines` is captured by reference and must outlive the
  // reader that uses it.
  auto next = std::make_shared<std::size_t>(from);
  return [&lines, next](std::string& line) {
    // A start beyond the last line ends the source at the first call, so a file that is too short
    // shows up as a read error in the ListReader.
    if (*next >= lines.size()) return kIoEnd;
    line = lines[(*next)++];
    return 0;
  };
}

std::string date_text() {
  DateTimeRecord now{};
  TODAY(now);
  return format_i(now[4], 2, 2) + "." + format_i(now[5], 2, 2) + "." + format_i(now[6], 4, 4);
}

// Type 4 is neither an obligation nor a right, so the editor's table leaves such contracts out.
bool is_obligation(std::int32_t type) { return type == 1 || type == 5; }
bool is_right(std::int32_t type) { return type == 2 || type == 3; }

}  // namespace

// Sets GjeldendePeriode to the 1-based number of the period that holds `uke`. There is no early
// exit, so the last of several matching periods wins, and a contract without a match keeps the
// value it had.
void FinnGjeldendePeriode(std::span<Avtale> avtaler, std::int32_t uke) {
  for (Avtale& a : avtaler) {
    // Takes the smaller of the stated count and the periods actually stored; a negative count
    // gives none.
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(a.AntallPerioder, 0)), a.Perioder.size());
    for (std::size_t j = 0; j < n; ++j) {
      const Avtaleperiode& p = a.Perioder[j];
      std::int32_t s = p.Startuke;
      const std::int32_t e = p.Sluttuke;
      // A period that runs over the turn of the year has its start moved to before week 1: start
      // 40 and end 10 become -12 to 10, which holds week 5.
      if (e < s) s -= 52;
      if (s <= uke && uke <= e && a.Type != 4) a.GjeldendePeriode = static_cast<std::int32_t>(j + 1);
    }
  }
}

// Takes status, modes and volumes from the text file of SkrivRestvolumfil, addressing its lines by
// fixed positions. A missing file is not an error: nothing is changed and nothing is printed.
void LesRestvolumfil(std::string_view filnavn, std::span<Avtale> avtaler, std::string& status) {
  const std::string name = trimmed(filnavn);
  if (name.empty()) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(os_path(name), ec)) return;
  const int unit = FREE_UNIT();
  if (opeseq(unit, name, "UNKNOWN", "READ") != 0) {
    say("");
    say("");
    say("  Restvolles: Feil ved }pning av restvolumfilen.");
    say(" Filnavn: " + name);
    send_4011(name);
    (void)CLOSE_UNIT(unit);
    return;
  }
  std::vector<std::string> lines;
  read_lines(unit, lines);
  (void)CLOSE_UNIT(unit);
  if (lines.size() < 5) return;
  std::string head;
  std::string word;
  {
    // Index 5 is the sixth line, the one with the status. The quoted label is read into `head`
    // only to get past it.
    ListReader r(lines_from(lines, 5), name);
    if (r.read(head, word) != 0) return;
  }
  status = padded(word, 3);
  // With "aut" no contract rows follow, and the contracts keep their modes and volumes.
  if (status == "aut") return;
  std::int32_t n = 0;
  {
    // A fresh reader on index 6, the line with the number of contracts, so nothing is carried over
    // from the status line.
    ListReader r(lines_from(lines, 6), name);
    if (r.read(head, n) != 0) return;
  }
  // Index 12 is the first contract row, after two blank lines, two heading lines and another blank
  // line. One reader serves all rows, since it has to move on from row to row.
  ListReader r(lines_from(lines, 12), name);
  for (std::int32_t k = 1; k <= n; ++k) {
    std::int32_t number = 0;
    std::string contract_name;
    std::int32_t type = 0;
    std::string mode;
    float volume = 0.0F;
    // Rows read before the error have already been applied and stay so; `status` has been set too.
    if (r.read(number, contract_name, type, mode, volume) != 0) {
      say("");
      say("");
      say("  Restvolles: Feil ved lesing av restvolum. ");
      say(" Filnavn: " + name);
      return;
    }
    // Contracts are found by number, so the order in the file is free. The name and type read from
    // the row are not used, and a number that matches no contract is skipped.
    for (Avtale& a : avtaler) {
      if (a.Nummer != number) continue;
      a.Modus = padded(mode, 3);
      a.Restvolum = volume;
      break;
    }
  }
}

// Writes the file when at least one numbered contract has the mode "man". If none has, an existing
// file is rewritten with the status "aut" and 0 contracts, so that its old volumes are not read
// back; with no file there is nothing to do.
int SkrivRestvolumfil(std::string_view filnavn, std::span<const Avtale> avtaler, std::int32_t uke) {
  const std::string name = trimmed(filnavn);
  const bool given =
      std::any_of(avtaler.begin(), avtaler.end(), [](const Avtale& a) { return a.Nummer > 0 && a.Modus == "man"; });
  std::error_code ec;
  if (!given && !std::filesystem::exists(os_path(name), ec)) return 0;
  // The text is built up under a temporary name and renamed at the end, so a failure while writing
  // leaves the previous file as it was.
  const std::string temporary = name + ".tmp";
  // The common way out for every failure: console lines, message 4011 and status 1.
  auto failed = [&] {
    say("");
    say("");
    say(" Feil ved }pning av filen " + name);
    send_4011(name);
    return 1;
  };
  if (name.empty()) return failed();
  const int unit = FREE_UNIT();
  if (opeseq(unit, temporary, "REPLACE", "WRITE") != 0) return failed();
  // Counts all contracts, not just those in "man", because each of them gets a row below.
  const std::int32_t n = given ? static_cast<std::int32_t>(avtaler.size()) : 0;
  std::vector<std::string> out;
  // LesRestvolumfil finds the status at index 5, the count at index 6 and the rows from index 12.
  // The blank lines are part of that count; adding or removing a line here means changing the
  // reader as well.
  out.push_back("  " + in_quotes(kTitle));
  out.emplace_back();
  out.push_back("  \"" + label("Datasettets filnavn") + "\" " + in_quotes(name));
  out.push_back("  \"" + label("Tidspunkt for siste oppdatering") + "\" " + in_quotes(date_text()));
  out.push_back("  \"" + label("Startuke, uke restvol. er referert til") + "\"" + format_i(uke, 3));
  out.push_back("  \"" + label("Restvolumstatus") + "\" " + in_quotes(given ? "man" : "aut"));
  out.push_back("  \"" + label("Antall kontrakter") + "\"" + format_i(n, 3));
  out.emplace_back();
  out.emplace_back();
  if (given) {
    out.push_back("  \"Nr  Navn                   Kat   Oppdaterings- Mengde\"");
    out.push_back("  \"" + std::string(33, ' ') + "m]te" + std::string(9, ' ') + "(GWh)" + std::string(2, ' ') + "\"");
    out.emplace_back();
    for (const Avtale& a : avtaler) {
      // Number, name, type, mode and volume, in the order in which the reader takes them. Four
      // decimals are kept, so 1.23456 comes back as 1.2346.
      std::string line = "  " + format_i(a.Nummer, 3) + " " + in_quotes(padded(a.Navn, 20)) + "  " +
                         format_i(a.Type, 2) + std::string(5, ' ') + in_quotes(padded(a.Modus, 3)) +
                         std::string(9, ' ') + format_f(a.Restvolum, 10, 4);
      out.push_back(std::move(line));
    }
  }
  for (const std::string& line : out) {
    if (write_line(unit, line) != 0) {
      (void)CLOSE_UNIT(unit, "DELETE");
      return failed();
    }
  }
  // The close is checked too, as buffered text may not reach the disk until then; a failure here
  // must not lead to the rename.
  if (CLOSE_UNIT(unit) != 0) {
    std::filesystem::remove(os_path(temporary), ec);
    return failed();
  }
  std::filesystem::rename(os_path(temporary), os_path(name), ec);
  // Removing the temporary file uses its own error code, and the outcome of the removal does not
  // affect the status returned.
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(os_path(temporary), ignored);
    return failed();
  }
  return 0;
}

// Fills the contracts from the residual-volume group by position, not by number: value i belongs
// to contract i in the list. Nothing is assigned before both reads have succeeded, and afterwards
// every contract is in "man".
int LesRestvolum(std::span<Avtale> avtaler) {
  const auto n = static_cast<std::int32_t>(avtaler.size());
  if (n == 0) return 0;
  PArray<std::int32_t, 1> count;
  if (const int st = h5r_read_i4_1d(kRestvolumFil, kRestvolumGruppe, "N_Dellaster", count); st != 0) {
    say(list_line("error reading: "));
    say(list_line("       file   : ", kRestvolumFil));
    say(list_line("       object : ", kRestvolumGruppe));
    say(list_line("       val    : ", "N_Dellaster"));
    return st;
  }
  // A differing count only gives a notice and reading goes on; what decides is the number of
  // values found below.
  if (!count.has_storage() || count.size() != 1 || count(1) != n) {
    say(list_line("number of contracts with RESTVOL incorrect"));
    say(list_line("in: ", kRestvolumFil));
  }
  count.release();
  // Starts at 0 so that contracts beyond the last stored value get a volume of 0: with 5 contracts
  // and 3 values, the fourth and fifth become 0.
  std::vector<float> work(static_cast<std::size_t>(n), 0.0F);
  PArray<float, 1> values;
  if (const int st = h5r_read_r4_1d(kRestvolumFil, kRestvolumGruppe, "Dellast_Rest_Volum", values); st != 0)
    return st;
  const std::int64_t m = values.has_storage() ? values.size() : 0;
  // More values than contracts cannot be placed, so the read is refused with the contracts
  // unchanged.
  if (m > n) {
    say(list_line("error: to many values in RESTVOL"));
    say(list_line("in: ", kRestvolumFil));
    return 1;
  }
  for (std::int64_t i = 0; i < m; ++i) work[static_cast<std::size_t>(i)] = values.data()[i];
  for (std::size_t i = 0; i < avtaler.size(); ++i) {
    avtaler[i].Modus = "man";
    avtaler[i].Restvolum = work[i];
  }
  return 0;
}

// Writes the group that LesRestvolum reads, from the master process only; the other processes
// return 0 without doing anything.
int SkrivRestvolum(std::string_view filnavn, std::span<const Avtale> avtaler) {
  if (!is_master()) return 0;
  const std::string file = trimmed(filnavn);
  // A result file on disk that the writing layer does not hold is opened so
  // that the group is added to it; a first write would otherwise replace it.
  bool opened_here = false;
  std::error_code ec;
  if (!h5w_find_file(file) && std::filesystem::is_regular_file(os_path(file), ec)) {
    resfile_open(1, file);
    opened_here = true;
  }
  const auto n = static_cast<std::int32_t>(avtaler.size());
  resfile_write_int(1, file, kRestvolumGruppe, "N_Dellaster", n);
  // With no contracts only the count 0 is written, since there would be no values to store.
  if (n > 0 && !resfile_error()) {
    PArray<float, 1> values;
    values.allocate_extents({n});
    for (std::int32_t i = 1; i <= n; ++i) values(i) = avtaler[static_cast<std::size_t>(i - 1)].Restvolum;
    resfile_write_real_1d(1, file, kRestvolumGruppe, "Dellast_Rest_Volum", values);
  }
  // Picked up before the close, so the result reflects the opening and the writes.
  const bool failed = resfile_error();
  // A file that the writing layer already held stays open for its other users.
  if (opened_here) resfile_close(1, file);
  return failed ? 1 : 0;
}

namespace {

// The table of the editor. False when a line cannot be written (a broken
// output); a failing computation gives its status in `status`.
bool show_table(std::span<Avtale> avtaler, std::string_view datasettnavn, const Restvolumgrunnlag& g, int& status) {
  auto line = [](std::string_view t) { console_write_line("  " + std::string(t)); };
  line("");
  line("");
  line(kTitle);
  line("");
  line(label("Datasettets filnavn") + trimmed(datasettnavn));
  line(label("Startuke, uke restvol. er referert til") + format_i(g.forste_uke, 3));
  line("");
  line("");
  line(padded("Nr  Kontrakt navn          Rettighet/", 40) + "Oppdaterings- Restvolum");
  line(std::string(27, ' ') + "Forpliktelse" + " " + "status        (GWh)");
  line("");
  // The first pass lists the obligations and the second the rights, each in list order.
  for (int pass = 0; pass < 2; ++pass) {
    for (Avtale& a : avtaler) {
      // Without a current period there is no period number to hand to BeregnRestvolum.
      if (a.GjeldendePeriode < 1) continue;
      if (pass == 0 ? !is_obligation(a.Type) : !is_right(a.Type)) continue;
      // Work variables for the call. The table prints the contract's own Restvolum after it, not
      // R.
      float R = a.Restvolum;
      float lo = 0.0F;
      float hi = 0.0F;
      if (const int st = BeregnRestvolum(a.GjeldendePeriode, g, a, R, lo, hi); st != 0) {
        status = st;
        return false;
      }
      // The size is shown without its sign, because rights are stored as negative volumes; "Forp"
      // or "Rett" tells which side the contract is on.
      console_write_line(" " + format_i(a.Nummer, 3) + "  " + padded(a.Navn, 20) + "   " +
                         (is_obligation(a.Type) ? "Forp" : "Rett") + std::string(9, ' ') + padded(a.Modus, 3) +
                         std::string(9, ' ') + format_f(std::fabs(a.Restvolum), 10, 4));
    }
  }
  return true;
}

// Help for the contract question, shown when the answer is neither a keyword, an escape, an empty
// answer nor a number.
void first_help() {
  for (std::string_view t : {"", ""}) console_write_line(t);
  for (std::string_view t :
       {"Kode         Kode            Forklaring", "", "Kontr. nr.   Restvolum     - Som gitt over i (GWh)",
        "                             Dersom det gis restvolum for",
        "                             kontrakt med AUT oppdatm]te", "                             settes den til MAN.",
        "AUT                        - Restv. for alle kontraktene",
        "                             beregnes aut. av programmet",
        "Kontr. nr.   AUT           - Restv. for denne kontrakten",
        "                             beregnes aut. av programmet", "CR                         - Uthopp med lagring",
        "UTHOPP                     - Uthopp uten lagring"})
    console_write_line("   " + std::string(t));
  console_write_line("");
  console_write_line("");
}

// Help for the volume question, where "AUT" concerns the chosen contract alone and an empty answer
// keeps the old value.
void second_help() {
  console_write_line("");
  console_write_line("");
  for (std::string_view t :
       {"Kode                Forklaring", "", "Restvolum (GWh)   - Som gitt over",
        "                    Dersom det gis restvolum for", "                    kontrakt med AUT oppdatm]te",
        "                    settes den til MAN.", "AUT               - Beregnes av programmet",
        "CR                - Beholder gammelverdi", "UTHOPP            - Uthopp uten lagring."})
    console_write_line("   " + std::string(t));
  console_write_line("");
  console_write_line("");
}

// Bounds the help answers in a row: a layer that skips its questions hands
// back the help code without reading anything, and the editor must not ask
// without end.
constexpr int kMaxHelpInARow = 50;

}  // namespace

// The outer loop asks for a contract and the inner one for its volume. Returns 0 when the user
// finishes with the changes to be kept, 1 when leaving without saving, or the status of a failed
// computation. Changes go straight into `avtaler`, and a return of 1 does not undo those already
// made.
int RedigerRestvolum(std::span<Avtale> avtaler, std::string_view datasettnavn, const Restvolumgrunnlag& grunnlag) {
  int status = 0;
  // Set at the start and after each change, so the table is not repeated after help, an unknown
  // number or an unchanged contract.
  bool show = true;
  int helps = 0;
  while (true) {
    if (show && FLEX_EXIT_CODE('?') == 0) {
      if (!show_table(avtaler, datasettnavn, grunnlag, status)) return status;
    }
    show = false;
    // Keywords: 1 "aut", 2 "AUT", 3 "UTHOPP", 4 the empty answer; 5 escape,
    // 6 a number; 0 or 7 help.
    // The held value must lie within the limits, or an empty answer is
    // taken as that value and refused.
    int number[1] = {1};
    int count = 1;
    const int code = FLEX_INT(number, " Gi kontraktnr. og restvolum <CR-avslutter>", ",<> aut AUT UTHOPP ,", count,
                              1, 500);
    // At this question "aut" applies to all contracts and also ends the editor.
    if (code == 1 || code == 2) {
      for (Avtale& a : avtaler) a.Modus = "aut";
      return 0;
    }
    if (code == 3 || code == 5) return 1;
    if (code == 4) return 0;
    if (code != 6) {
      // Help is shown 50 times at most; the next such answer leaves with 1. The volume question
      // counts on the same variable, which a contract number sets back to 0.
      if (++helps > kMaxHelpInARow) return 1;
      first_help();
      continue;
    }
    helps = 0;
    auto found = std::find_if(avtaler.begin(), avtaler.end(), [&](const Avtale& a) { return a.Nummer == number[0]; });
    // An unknown number is no reason to stop: the user gets a notice and a pause, and is then
    // asked again.
    if (found == avtaler.end()) {
      console_write_line("");
      console_write_line("");
      console_write_line("");
      console_write_line(" --------------------------------------");
      console_write_line(" Kontrakt nummer" + format_i(number[0], 3) + " er ikke innlest");
      console_write_line(" --------------------------------------");
      console_write_line("");
      PAUSE_LINES(0);
      continue;
    }
    Avtale& a = *found;
    float R = a.Restvolum;
    float lo = 0.0F;
    float hi = 0.0F;
    // Gives the limits for the volume before it is asked for; R then supplies the value offered.
    if (const int st = BeregnRestvolum(a.GjeldendePeriode, grunnlag, a, R, lo, hi); st != 0) return st;
    // The user works with sizes without sign, so the limits are turned as well: -12 and -3 become
    // 3 to 12. Taking the smaller and the larger keeps them in order when the signs are dropped.
    float low = std::min(std::fabs(lo), std::fabs(hi));
    float high = std::max(std::fabs(lo), std::fabs(hi));
    while (true) {
      // Keywords: 1 "UTHOPP", 2 "AUT", 3 "aut", 4 the empty answer; 5
      // escape, 6 a value; 0 or 7 help.
      float value[1] = {std::fabs(R)};
      int n = 1;
      const int c = FLEX_REAL(value, "Gi restvolum (GWh) ", ",<> UTHOPP AUT aut ,", n, low, high);
      if (c == 1) return 1;
      // Only the mode changes here; the stored volume is left as it is.
      if (c == 2 || c == 3) {
        a.Modus = "aut";
        show = true;
        break;
      }
      // Both go back to the contract question with the contract unchanged. An escape at that
      // question, by contrast, leaves the editor.
      if (c == 4 || c == 5) break;
      if (c == 6) {
        // Puts back the sign that the question left out: 7.5 is stored as -7.5 for a right and as
        // 7.5 for an obligation.
        if (is_right(a.Type)) a.Restvolum = -value[0];
        else if (is_obligation(a.Type)) a.Restvolum = value[0];
        // A volume given by hand moves the contract to "man", which also makes SkrivRestvolumfil
        // write its rows for a numbered contract.
        a.Modus = "man";
        show = true;
        break;
      }
      if (++helps > kMaxHelpInARow) return 1;
      second_help();
    }
  }
}

}  // namespace vardolin
