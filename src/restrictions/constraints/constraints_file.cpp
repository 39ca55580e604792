// Reader of constraints.xml (counting and filling passes), the control copy
// constraints-control.xml and the driver of the three checks.
#include "restrictions/constraints/constraints_file.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "restrictions/constraints/value_text.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"
#include "util/xml/xml_file.hpp"
#include "util/xml/xml_variables.hpp"

namespace vardolin {
namespace {

// Turns the constraints file into filled tables by walking it twice with walk_file and one
// callback per pass. count_pass sets the switches and counts, allocate_all sizes the tables from
// them, and fill_pass gives the n-th counted section of a kind the n-th entry, so both passes must
// pick sections by the same test. AvsluttConstraintsXml then writes the control copy and hands one
// running status through the checks. LesConstraintsXml runs the whole chain; the other entry
// points offer its steps singly.
constexpr std::string_view kGrunnavn = "constraints";  // the base name of both files
constexpr std::size_t kTagBredde = 20;
constexpr std::size_t kFeltBredde = 1000;
constexpr std::size_t kNavnBredde = 20;
constexpr std::string_view kXmlHode = "<?xml version=\"1.0\"?>";
constexpr std::string_view kKontrollHode = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";

// Unit 6 is standard output. The write status is dropped on purpose, so a message that cannot be
// printed never changes the status of the reading.
void say(std::string_view line) { (void)write_line(6, line); }

enum class Seksjon { ingen, anlegg, pumpe, minimum, ramping };

// The comparison is case-sensitive after trimming. Any other tag, such as ModuleData, gives ingen,
// which both passes skip.
Seksjon section_of(std::string_view tag) {
  const std::string_view t = trimmed(tag);
  if (t == "StartCostHPP") return Seksjon::anlegg;
  if (t == "StartCostHPump") return Seksjon::pumpe;
  if (t == "ReservoirMin") return Seksjon::minimum;
  if (t == "ReservoirRamping") return Seksjon::ramping;
  return Seksjon::ingen;
}

// The module number of a section: its first attribute's value read as a
// whole number, 0 when there is no attribute or the value is not one.
std::int32_t module_of(const XmlAttributes& attributes, int count) {
  // The attribute's name is not looked at, only its place: ModulNr="12" written first gives 12,
  // while a section that starts with ModulName="Dam" gives 0 and counts as having no module.
  if (count < 1) return 0;
  std::int32_t number = 0;
  if (read_value_text(attributes.values[0], number) != 0) return 0;
  return number;
}

// The error_code form does not throw; if the existence test itself fails it yields false, and the
// file is treated as missing.
bool file_exists() {
  std::error_code ec;
  return std::filesystem::exists(os_path(kConstraintsFil), ec);
}

void report_read_error(const XML_FILE& xml) {
  say(" Error reading: " + fixed_width(kGrunnavn, 40));
  if (!xml.error_message.empty()) say(" " + xml.error_message);
}

// One pass over the file: `on_tag` sees every tag and returns a status
// (non-zero ends the pass). A read error of the XML layer is reported and
// gives kConstraintsLesefeil unless `on_tag` already gave a status.
template <class OnTag>
int walk_file(OnTag on_tag) {
  XML_FILE xml;
  XML_OPEN(xml, kConstraintsFil, true);
  if (XML_ERROR(xml)) {
    report_read_error(xml);
    XML_CLOSE(xml);
    return kConstraintsLesefeil;
  }
  XmlAttributes attributes(50, kFeltBredde);
  XmlLines data(100, kFeltBredde);
  std::string tag;
  int status = 0;
  // `on_tag` gets the open XML file and may read further tags from it, as fill_pass does for a
  // whole section; the loop then goes on from wherever the callback stopped.
  for (;;) {
    bool is_end = false;
    int na = 0;
    int nd = 0;
    tag.clear();
    XML_GET(xml, tag, is_end, attributes, na, data, nd, kTagBredde);
    // Tested before `on_tag`, so that a tag from a failed read is never counted or stored.
    if (XML_ERROR(xml)) {
      report_read_error(xml);
      status = kConstraintsLesefeil;
      break;
    }
    status = on_tag(xml, tag, is_end, attributes, na);
    // The callback's status is the one returned, even when an XML error lies behind it; the
    // layer's text is still printed so that the user sees the place.
    if (status != 0) {
      if (XML_ERROR(xml)) report_read_error(xml);
      break;
    }
    // End of file is tested only after the tag has been handled, otherwise a last tag delivered
    // together with the end of the file would be lost.
    if (xml.end_of_file || xml.unit < 0) break;
  }
  XML_CLOSE(xml);
  return status;
}

// The counts restart at 0, but the switches are only ever turned on here, so a file without module
// sections leaves them as they were on entry. Plants and pumps share one counter: plant sections
// for modules 12 and 15 and a pump section for 12 give AntEnheter = 3.
int count_pass(StartkostData& sk, MagasinRestriksjonsdata& mr) {
  sk.AntEnheter = 0;
  mr.AntMagasinMin = 0;
  mr.AntMagasinRamping = 0;
  return walk_file([&](XML_FILE&, const std::string& tag, bool is_end, const XmlAttributes& attributes, int na) {
    const Seksjon s = section_of(tag);
    if (s == Seksjon::ingen || module_of(attributes, na) < 1) return 0;
    // An end tag adds nothing, so a section is counted once, by its start tag.
    const std::int32_t add = is_end ? 0 : 1;
    switch (s) {
      case Seksjon::anlegg:
      case Seksjon::pumpe:
        sk.AntEnheter += add;
        sk.BrukStartkost = true;
        break;
      case Seksjon::minimum:
        mr.AntMagasinMin += add;
        mr.BrukMagasinMin = true;
        break;
      case Seksjon::ramping:
        mr.AntMagasinRamping += add;
        mr.BrukMagasinRamping = true;
        break;
      case Seksjon::ingen:
        break;
    }
    return 0;
  });
}

// The ModulNr and ModulName of a section's attributes into an entry.
template <class Post>
void take_attributes(Post& post, const XmlAttributes& attributes, int na, std::int32_t module, bool upcase) {
  // The number stored is `module`, already read from the first attribute; the ModulNr attribute
  // only decides whether it is stored. A section whose first attribute is Nr="7" thus gets an
  // entry, but its ModulNr keeps the value it had. The second loop bound keeps the index inside
  // the columns held, whatever `na` says.
  for (int k = 0; k < na && k < attributes.columns(); ++k) {
    std::string name(trimmed(attributes.names[static_cast<std::size_t>(k)]));
    if (upcase) UPCASE(std::span<char>(name.data(), name.size()));
    const std::string_view want_nr = upcase ? "MODULNR" : "ModulNr";
    const std::string_view want_name = upcase ? "MODULNAME" : "ModulName";
    if (name == want_nr) {
      post.ModulNr = module;
    } else if (name == want_name) {
      const std::string& v = attributes.values[static_cast<std::size_t>(k)];
      // The cut to 20 characters comes before the trimming, so leading blanks use up part of the
      // 20.
      post.ModulName = std::string(trimmed(std::string_view(v).substr(0, std::min(v.size(), kNavnBredde))));
    }
  }
}

// Reads a section's variables up to its end tag with the given handler.
int read_section(XML_FILE& xml, std::string& tag, bool& is_end, std::string_view section,
                 const XmlVariableHandler& handler) {
  std::string name;
  std::string value;
  int status = 0;
  XML_READ_VARIABLES(xml, is_end, tag, section, name, value, status, handler);
  return status;
}

// The three counters must advance for exactly the sections that count_pass counted, in file order,
// since position is the only link between a section and its entry.
int fill_pass(StartkostData& sk, MagasinRestriksjonsdata& mr, bool upcase, bool master) {
  std::int32_t n_units = 0;
  std::int32_t n_min = 0;
  std::int32_t n_ramp = 0;
  const XmlVariableHandler start_cost = [&](const std::string& n, const std::string& v, int& stop) {
    LesStartkostVariabel(sk, n, v, stop);
  };
  const XmlVariableHandler minimum = [&](const std::string& n, const std::string& v, int& stop) {
    LesMagasinVariabel(mr, Magasinseksjon::minimum, n, v, stop, master);
  };
  const XmlVariableHandler ramping = [&](const std::string& n, const std::string& v, int& stop) {
    LesMagasinVariabel(mr, Magasinseksjon::ramping, n, v, stop, master);
  };
  return walk_file([&](XML_FILE& xml, std::string& tag, bool is_end, const XmlAttributes& attributes, int na) {
    const Seksjon s = section_of(tag);
    if (s == Seksjon::ingen || is_end) return 0;
    const std::int32_t module = module_of(attributes, na);
    const std::string section(trimmed(tag));
    bool end = is_end;
    // Without a module only StartCostHPP is read. For the other kinds the section is not entered;
    // walk_file then meets its inner tags one by one and they fall through as unknown.
    if (module < 1) {
      if (s != Seksjon::anlegg) return 0;
      sk.Gjeldende = 0;  // USEStartCost only; unit values have no entry
      return read_section(xml, tag, end, section, start_cost);
    }
    switch (s) {
      case Seksjon::anlegg:
      case Seksjon::pumpe: {
        ++n_units;
        // With more sections than entries the current entry becomes 0: in a table of 2 the third
        // section gets 0, and so does every section when the table is empty. The section is still
        // read to its end, so the walk stays in step with the file.
        sk.Gjeldende = n_units <= static_cast<std::int32_t>(sk.Enheter.size()) ? n_units : 0;
        if (sk.Gjeldende > 0) {
          Startkostenhet& e = sk.enhet(sk.Gjeldende);
          take_attributes(e, attributes, na, module, upcase);
          if (s == Seksjon::pumpe) e.ErPumpe = true;
        }
        return read_section(xml, tag, end, section, start_cost);
      }
      case Seksjon::minimum: {
        ++n_min;
        mr.GjeldendeMin = n_min <= static_cast<std::int32_t>(mr.Minimum.size()) ? n_min : 0;
        if (mr.GjeldendeMin > 0) take_attributes(mr.minimum(mr.GjeldendeMin), attributes, na, module, upcase);
        return read_section(xml, tag, end, section, minimum);
      }
      case Seksjon::ramping: {
        ++n_ramp;
        mr.GjeldendeRamping = n_ramp <= static_cast<std::int32_t>(mr.Ramping.size()) ? n_ramp : 0;
        if (mr.GjeldendeRamping > 0) take_attributes(mr.ramping(mr.GjeldendeRamping), attributes, na, module, upcase);
        return read_section(xml, tag, end, section, ramping);
      }
      case Seksjon::ingen:
        break;
    }
    return 0;
  });
}

// The section counts travel inside `sk` and `mr`, so this has to come after count_pass and before
// fill_pass.
void allocate_all(StartkostData& sk, MagasinRestriksjonsdata& mr, const ConstraintsDimensjoner& dim, bool exists) {
  AllokerStartkostenheter(sk, dim.siste_uke, dim.scenarier, dim.prisnivaaer, dim.perioder, exists);
  AllokerMagasinMin(mr, exists);
  AllokerMagasinRamping(mr, dim.siste_uke, exists);
}

// Splits the in-memory text of the XML layer into its lines, without the
// layer's own declaration.
std::vector<std::string> text_lines(const XML_FILE& xml) {
  std::string_view text(xml.text);
  // Only the part of the text up to text_position counts as written. The position is clamped at
  // both ends, so a negative one gives no lines and one beyond the text gives the whole text.
  text = text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(xml.text_position, 0))));
  // write_control_file puts its own declaration on top; leaving this one in would give the file
  // two.
  if (text.substr(0, kXmlHode.size()) == kXmlHode) text.remove_prefix(kXmlHode.size());
  std::vector<std::string> lines;
  // A separator at the very end adds no empty line: with "|" as separator, "a|b|" gives a and b,
  // while "a||b" gives a, an empty line and b.
  while (!text.empty()) {
    const std::size_t cut = text.find(kXmlTextSeparator);
    lines.emplace_back(text.substr(0, cut));
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  return lines;
}

// Writes the lines under the declaration with the encoding, through a
// temporary file renamed over the control copy.
int write_control_file(const std::vector<std::string>& lines) {
  const std::string target(kConstraintsKontrollFil);
  const std::string temp_name = target + ".tmp";
  const int unit = FREE_UNIT();
  int status = opeseq(unit, temp_name, "REPLACE", "WRITE");
  if (status != 0) return status;
  status = write_line(unit, kKontrollHode);
  for (const std::string& line : lines) {
    if (status != 0) break;
    status = write_line(unit, line);
  }
  // The unit is closed after a failed write too. A failure to close counts only when nothing
  // failed before it, and it also prevents the rename below, since the last data may not have
  // reached the disk.
  if (const int st = CLOSE_UNIT(unit); status == 0) status = st;
  std::error_code ec;
  if (status == 0) {
    // The rename replaces an existing control copy in one step. On any failure up to here the old
    // copy stays as it was and the temporary file is removed.
    std::filesystem::rename(os_path(temp_name), os_path(target), ec);
    if (ec) status = kIoErrWrite;
  }
  if (status != 0) std::filesystem::remove(os_path(temp_name), ec);
  return status;
}

}  // namespace

int TellConstraintsXml(StartkostData& startkost, MagasinRestriksjonsdata& magasin) {
  if (!file_exists()) return 0;
  return count_pass(startkost, magasin);
}

int ForberedConstraintsXml(StartkostData& startkost, MagasinRestriksjonsdata& magasin,
                           const ConstraintsDimensjoner& dim) {
  const bool exists = file_exists();
  int status = 0;
  if (exists) status = count_pass(startkost, magasin);
  // Allocation runs for a missing file and after a failed count as well; in the latter case the
  // counts cover the sections met before the error.
  allocate_all(startkost, magasin, dim, exists);
  return status;
}

int FyllConstraintsXml(StartkostData& startkost, MagasinRestriksjonsdata& magasin, bool master) {
  if (!file_exists()) return 0;
  return fill_pass(startkost, magasin, false, master);
}

int SkrivConstraintsKontroll(const StartkostData& startkost, const MagasinRestriksjonsdata& magasin,
                             std::int32_t siste_uke) {
  XML_FILE xml;
  XML_OPEN_TEXT_WRITE(xml, 4096);
  const bool first_option = true;
  XmlOptions options;
  // The option is handed over by address, so `first_option` has to be alive when XML_SET_OPTIONS
  // is called.
  options.compact_data = &first_option;
  XML_SET_OPTIONS(xml, options);

  const XmlAttributes none(0, 0);
  int status = XML_WRITE_OPEN_TAG(xml, "ModuleData", none, 0);
  int st = 0;
  if (status == 0) {
    // All three section writers run even when an earlier one failed, so that each can report its
    // own error, while `status` keeps the first failure.
    SkrivStartkostXml(startkost, false, xml, st);
    if (status == 0) status = st;
    SkrivMagasinMinXml(magasin, false, xml, st);
    if (status == 0) status = st;
    SkrivMagasinRampingXml(siste_uke, magasin, false, xml, st);
    if (status == 0) status = st;
  }
  if (status == 0) status = XML_WRITE_CLOSE_TAG(xml, "ModuleData");
  // The error state and the text are taken before XML_CLOSE; the lines are copies and do not
  // depend on the XML file afterwards.
  const bool layer_failed = XML_ERROR(xml);
  const std::vector<std::string> lines = text_lines(xml);
  XML_CLOSE(xml);
  // A copy with a failed section is not written: the file would lack its
  // closing tags.
  if (status == 0 && !layer_failed) {
    if (write_control_file(lines) != 0) {
      status = kIoErrWrite;
      say(" Error writing: " + std::string(kGrunnavn));
    }
  } else {
    say(" Error writing: " + std::string(kGrunnavn));
    // Covers an error that only the XML layer noticed: every section returned 0, yet the caller
    // must not see success.
    if (status == 0) status = kIoErrWrite;
  }
  return status;
}

int AvsluttConstraintsXml(StartkostData& startkost, MagasinRestriksjonsdata& magasin,
                          const ConstraintsModuler& moduler, std::int32_t siste_uke, bool sekvensiell, bool master,
                          int status) {
  // The copy is written before the checks, which get the tables to work on, so it shows the values
  // as they were read. Reservoir sections alone do not trigger it. A failed copy does not stop the
  // checks, and an earlier reading status is kept over the copy's.
  if (master && startkost.BrukStartkost) {
    const int st = SkrivConstraintsKontroll(startkost, magasin, siste_uke);
    if (status == 0) status = st;
  }
  KontrollerStartkost(startkost, moduler.NMOD, moduler.Modulnummer, moduler.NPUMP, moduler.Pumpemodul,
                      moduler.Modulposisjon, sekvensiell, master, status);
  KontrollerMagasinMin(magasin, moduler.NMOD, moduler.Modulnummer, moduler.Modulposisjon, master, status);
  // Gives the ramping check an object to refer to when `kurver` is null.
  static const Magasinkurvesett kIngenKurver{};
  KontrollerMagasinRamping(magasin, moduler.NMOD, siste_uke, moduler.Modulnummer, moduler.Modulposisjon,
                           moduler.MaksVolum, moduler.kurver != nullptr ? *moduler.kurver : kIngenKurver, sekvensiell,
                           master, status);
  return status;
}

int LesConstraintsXml(StartkostData& startkost, MagasinRestriksjonsdata& magasin, const ConstraintsModuler& moduler,
                      const ConstraintsDimensjoner& dim, bool sekvensiell, bool master) {
  const bool exists = file_exists();
  int status = 0;
  if (exists) status = count_pass(startkost, magasin);
  allocate_all(startkost, magasin, dim, exists);
  // Filling is skipped after a failed count, but the closing step still runs and carries that
  // status on.
  if (status == 0 && exists) status = fill_pass(startkost, magasin, true, master);
  return AvsluttConstraintsXml(startkost, magasin, moduler, dim.siste_uke, sekvensiell, master, status);
}

}  // namespace vardolin
