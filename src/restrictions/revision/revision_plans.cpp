// Reader of the revision-plan and outage files.
#include "restrictions/revision/revision_plans.hpp"

#include <algorithm>
#include <system_error>

#include "config/message/message.hpp"
#include "restrictions/revision/revision_lines.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

namespace {

// How the reading of one file ended.
enum class Slutt { Normal, Tidlig, Status, Lesefeil };

}  // namespace

// Works through the files in order, with one RevisjonsLinjer per file. The number on each head
// line picks the branch: below zero is a marker or the end of the data, above zero starts an entry
// block, and 0 starts the curve section. How a file ended is kept in `end` and turned into a
// status after its loop, so a bad file does not stop the next one from being read.
int LesRevisjonsplaner(std::int32_t antall_moduler, std::span<const std::int32_t> modulnummer,
                       std::int32_t forste_uke, std::int32_t siste_uke, std::int32_t startkapasitet,
                       std::int32_t okning, std::span<const std::string> modulnavn, Revisjonsdata& data,
                       bool liste, std::int32_t Modus, const std::filesystem::path& katalog) {
  const bool unit_mode = Modus == kRevisjonEnhetsmodus;
  const bool outage = Modus >= kRevisjonHavarimodus;
  allocate_revision_lists(data, startkapasitet);
  int status = 0;
  bool failed = false;
  // Declared outside the file loop, so the special meaning of a leading negative number is used up
  // once for the whole call, not once per file.
  bool first_line = true;

  const std::vector<std::string> files =
      outage ? std::vector<std::string>{"HAVARI"} : std::vector<std::string>{"REVISJONSPLAN", "REVISJONSPLAN_2"};
  for (const std::string& base : files) {
    const std::string name = base + ".STAS";
    const std::filesystem::path path = katalog.empty() ? std::filesystem::path(name) : katalog / name;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
      status = 0;
      continue;
    }
    RevisjonsLinjer lines(path.string());
    if (!lines.is_open()) {
      status = kRevisjonApneFeil;
      continue;
    }
    if (liste && !unit_mode) {
      console_write_line("");
      console_write_line(outage ? " Havarihendelser leses; gyldige havarier funnet for:"
                                : " Revisjonsplaner leses; gyldige revisjonsplaner funnet for:");
      console_write_line("     Stasjon             MW ute             Uker");
    }

    Slutt end = Slutt::Normal;
    int file_status = 0;
    int io_status = 0;  // status of the failing read, for ERMSG
    std::string head;
    for (;;) {
      int st = lines.head_line(head);
      std::int32_t number = 0;
      // While first_line still holds, running out of lines is a normal end. Afterwards a negative
      // number or the curve section has to close the data, so an end of file here is an early end.
      if (st == kIoEnd) {
        end = first_line ? Slutt::Normal : Slutt::Tidlig;
        break;
      }
      if (st == kIoOk) st = head_number(head, number);
      if (st != kIoOk) {
        end = Slutt::Status;
        file_status = st;
        break;
      }
      if (number == -1 && first_line) {
        first_line = false;
        break;
      }
      if (number < -1 && first_line) {
        first_line = false;
        std::int32_t n = 0;
        st = lines.fri().read(n);
        if (st == kIoOk) {
          n = std::max(n, 0);
          if (n > static_cast<std::int32_t>(data.Ukeforskyvning.size()))
            data.Ukeforskyvning.assign(static_cast<std::size_t>(n), 0);
          // The list length is known only at run time, so the n targets are handed over one by one
          // between begin and finish, and finish gives the status of the whole list.
          lines.fri().begin();
          for (std::int32_t i = 0; i < n; ++i) lines.fri().item(data.Ukeforskyvning[static_cast<std::size_t>(i)]);
          st = lines.fri().finish();
        }
        if (st == kIoEnd) {
          end = Slutt::Tidlig;
          break;
        }
        if (st != kIoOk) {
          end = Slutt::Lesefeil;
          io_status = st;
          break;
        }
        // Set after the list has been read completely, so an early end or a read failure does not
        // change the count.
        data.nForskyvninger = n;
        continue;
      }
      if (number < 0) break;  // end of the file's data
      if (number > 0) {
        std::int32_t r = 0;
        std::string navn;
        {
          // The head text is parsed again, now for both the number and the name. A failure here
          // becomes a plain status without messages, unlike the failures further down in the
          // block.
          ListReader hr(lines_of(head));
          st = hr.read(r, navn);
        }
        if (st != kIoOk) {
          end = Slutt::Status;
          file_status = st;
          break;
        }
        first_line = false;
        std::string text;
        std::int32_t m = 0;
        st = lines.fri().read(text);
        if (st == kIoOk) st = lines.fri().read(m);
        if (st != kIoOk) {
          end = Slutt::Lesefeil;
          io_status = st;
          break;
        }
        if (m <= 0) continue;
        // The raw entries are read into the free positions after nRev without raising nRev, and
        // validate_entries then compacts them in place. With nRev = 4 and m = 3 they land at
        // indexes 4, 5 and 6; if the first is dropped, the other two move to 4 and 5 and nRev
        // becomes 6. A read failure before that leaves nRev at 4.
        make_entry_room(data, data.nRev, m, okning);
        for (std::int32_t j = 1; j <= m && st == kIoOk; ++j) {
          const std::size_t k = static_cast<std::size_t>(data.nRev + j - 1);
          std::string entry;
          st = lines.head_line(entry);
          if (st == kIoOk) st = parse_entry(entry, data.StartUke[k], data.SluttUke[k], data.MWUte[k], data.Verdi2[k]);
        }
        if (st != kIoOk) {
          end = Slutt::Lesefeil;
          io_status = st;
          break;
        }
        if (unit_mode) {
          validate_entries(data, m, forste_uke, siste_uke, true, r, 0, [](std::int32_t) {});
        } else {
          const std::int32_t pos = module_position(antall_moduler, modulnummer, r);
          // nRev has not moved, so the entries of an unknown module are discarded and the next
          // block reads over them.
          if (pos == 0) continue;
          // The callback runs after the entry is stored, so the weeks printed are the clamped
          // ones; k is 1-based.
          validate_entries(data, m, forste_uke, siste_uke, false, r, pos, [&](std::int32_t k) {
            if (!liste) return;
            const std::size_t e = static_cast<std::size_t>(k - 1);
            // Module names are 20-character texts, blank-padded on the right.
            std::string mod_name =
                static_cast<std::size_t>(pos) <= modulnavn.size() ? modulnavn[static_cast<std::size_t>(pos - 1)] : "";
            mod_name.resize(20, ' ');
            console_write_line(format_i(r, 7) + " " + format_a(mod_name, 20) + format_f(data.MWUte[e], 11, 1) +
                               format_i(data.StartUke[e], 13) + " -" + format_i(data.SluttUke[e], 4));
          });
        }
        continue;
      }
      // 0: the curve section; the file's data end there. The first-line
      // rules stay in force for the next file.
      const std::int32_t before = data.nKurver;
      std::int32_t block = 0;
      std::int32_t unit = 0;
      st = lines.unit_line(unit);
      // A unit of 0 or below, a blank field included, closes the section. An end of file before
      // such a line leaves st at kIoEnd, which is handled as a read failure below.
      while (st == kIoOk && unit > 0) {
        ++block;
        make_curve_room(data, block, okning);
        std::int32_t n = 0;
        st = lines.fri().read(n);
        if (st != kIoOk) break;
        // read_curve_points requires at least one breakpoint, because it copies the last given one
        // into the unused places.
        if (n <= 0) {
          st = kIoErrRead;
          break;
        }
        st = read_curve_points(lines, data, block, n, unit, name);
        if (st != kIoOk) break;
        std::int32_t owner = unit;
        if (!unit_mode) {
          owner = module_position(antall_moduler, modulnummer, unit);
          // One past the last module position: the curve is kept but belongs to no module.
          if (owner == 0) owner = antall_moduler + 1;
        }
        data.KurveEier[static_cast<std::size_t>(block - 1)] = owner;
        st = lines.unit_line(unit);
      }
      if (st != kIoOk) {
        data.nKurver = before;
        end = Slutt::Lesefeil;
        io_status = 0;
        break;
      }
      data.nKurver = block;
      break;
    }

    switch (end) {
      // The outcome of each file replaces that of the file before; a read failure is remembered in
      // `failed` instead and takes precedence at the return.
      case Slutt::Normal: status = 0; break;
      case Slutt::Tidlig: status = -1; break;
      case Slutt::Status: status = file_status; break;
      case Slutt::Lesefeil: {
        failed = true;
        if (liste) console_write_line("");
        console_write_line(outage ? " Feil ved lesing av havari; sjekk filen."
                                  : " Feil ved lesing av revisjonsplaner; sjekk filen.");
        Meldingspost record;
        record.code = 4000;
        record.texts[0] = outage ? "Error when reading breakdown" : "Error when reading revision";
        SkrivMelding(record);
        ERMSG(io_status);
        break;
      }
    }
  }
  // None of these files hold maximum-reservoir curves, so a count left in `data` from earlier use
  // must not survive.
  data.nMaksmag = 0;
  if (liste) console_write_line("");
  return failed ? 1 : status;
}

}  // namespace vardolin
