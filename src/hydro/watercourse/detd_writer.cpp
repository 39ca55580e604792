// The watercourse description file (DETD) writer: SkrivDetdVassdrag and the
// topology line helper. Every line ends with a comment in apostrophes that
// names its items; the layouts are those the reader expects.

#include "hydro/watercourse/detd_file.hpp"
#include "hydro/watercourse/detd_tables.hpp"
#include "util/clock/today.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace vardolin {

namespace {

// Ends a line with its comment: "'", the marker, the comment and "'".
void kommentar(std::string& s, std::string_view tekst, std::string_view merke = " * ") {
  // The marker goes inside the apostrophes, so a text "Dummy" ends the line as ' * Dummy'. Callers
  // whose text brings its own opening, such as " #M# ", pass an empty marker.
  s += '\'';
  s += merke;
  s += tekst;
  s += '\'';
}

// Module number field of a topology or connection line: z5 "," or "    0,".
void modulfelt(std::string& s, std::int32_t nr) {
  // Zero gets four blanks and a 0 where the zero-filled form would give 00000. Both forms are six
  // characters wide for numbers up to 99999, so the fields after it keep their columns.
  if (nr == 0) {
    s += "    0,";
  } else {
    append_i(s, nr, 5, 5);
    s += ',';
  }
}

// Head of three integers (restriction heads, end head, coupling line).
std::string tre_heltall(std::int32_t a, std::int32_t b, std::int32_t c) {
  // A leading blank, three fields of four with their commas and 71 blanks make 87 columns. The
  // topology line by module numbers reaches the same column with 19 + 68, so the comments line up.
  std::string s(" ");
  append_i(s, a, 4);
  s += ',';
  append_i(s, b, 4);
  s += ',';
  append_i(s, c, 4);
  s += ',';
  append_x(s, 71);
  return s;
}

// Points line of a week curve: i4 "," r8.2 "," per point, then b5.
std::string ukepunkter(const Ukekurve& k, std::string_view tekst) {
  // Points count from 1. A curve without points would give five blanks and the comment, so the
  // callers test AntPkt first and leave the line out.
  std::string s;
  for (std::int32_t i = 1; i <= k.AntPkt; ++i) {
    append_i(s, k.Uker(i), 4);
    s += ',';
    append_f(s, k.Verdier(i), 8, 2);
    s += ',';
  }
  append_x(s, 5);
  kommentar(s, tekst);
  return s;
}

// Pairs line of a two-column curve: r9.2 "," r9.2 "," per point, then b5.
std::string parlinje(const Punktkurve& k, std::string_view tekst) {
  // Unlike the week curves, restriction types 7 and 9 write this line even when AntPkt is 0; it
  // then holds five blanks and the comment.
  std::string s;
  for (std::int32_t i = 1; i <= k.AntPkt; ++i) {
    append_f(s, k.Kolonne1(i), 9, 2);
    s += ',';
    append_f(s, k.Kolonne2(i), 9, 2);
    s += ',';
  }
  append_x(s, 5);
  kommentar(s, tekst);
  return s;
}

// A name in its field with the letters as ISO 8859-1; the record's text
// is converted too (the file carries ISO letters).
std::string iso_i_stedet(std::string& tekst, std::size_t bredde) {
  // Returns the field at its full width for the line, while the record keeps the trimmed ISO text.
  // Writing a watercourse therefore changes its names in memory, which is why the writer takes its
  // records as non-const.
  std::string felt = fixed_width(tekst, bredde);
  int lengde = 0;
  CODEPAGE_LETTERS(felt, 2, lengde);
  tekst = std::string(trimmed(felt));
  return felt;
}

// The same text with code page 865 letters, for the messages.
std::string som_cp865(const std::string& tekst, std::size_t bredde) {
  // Works on a copy, so the record keeps its ISO letters while the console gets the code page it
  // shows.
  std::string felt = fixed_width(tekst, bredde);
  int lengde = 0;
  CODEPAGE_LETTERS(felt, 1, lengde);
  return felt;
}

// State of one run of the writer: the open unit, the file name for messages, the last failure
// status and the module or pump being written. Its methods return false at the first line that
// fails, and the caller then stops, so a failure prints one message block.
struct Skriv {
  int unit;
  std::string filnavn;
  int status = 0;
  // The item part of the messages: "Modul nr: " or "Pumpe nr: " with the
  // number and the name; empty outside a module or pump.
  std::string hvem;

  // Writes the line; on failure prints the message with the item lines and
  // keeps the failure status. Returns true when written.
  bool linje(const std::string& s, const std::vector<std::string_view>& elementer) {
    // The status is kept because the bool result cannot carry it; SkrivDetdVassdrag returns it to
    // its caller at the end.
    const int st = write_line(unit, s);
    if (st == 0) return true;
    status = st;
    // The message runs from general to particular: the shared failure text, the items of the line,
    // the module or pump if one is set, the file name, and that writing stops.
    std::vector<std::string> l{std::string(kDetdSkrivefeil)};
    for (auto e : elementer) l.emplace_back(e);
    if (!hvem.empty()) l.push_back(hvem);
    l.push_back("Filnavn: " + filnavn);
    l.emplace_back("Skriving avbrytes");
    console_write_line("");
    console_write_line("");
    for (const auto& t : l) console_write_line(" " + t);
    console_write_line("");
    console_write_line("");
    return false;
  }
  bool linje(const std::string& s, DetdLinje kind) { return linje(s, detd_linje(kind).skrivefeil); }

  bool modul(Vannkraftmodul& m, std::int32_t versjon, std::int32_t uker);
  bool restriksjoner(Vannkraftmodul& m);
  bool pumpe(Pumpe& p, std::int32_t versjon);
};

// Writes the lines of one module in a fixed order: module, volume, discharge, reference curve,
// unregulated inflow, PQ curves, topology, coupling, restrictions and end head. The lines carry no
// kind code that this method could reorder by, so a change of order or layout must be matched in
// the reader.
bool Skriv::modul(Vannkraftmodul& m, std::int32_t versjon, std::int32_t uker) {
  // The name is converted before hvem is built, so som_cp865 starts from the ISO text in the
  // record and turns it back for the messages.
  const std::string navn = iso_i_stedet(m.Navn, kDetdNavnBredde);
  hvem = "Modul nr: " + format_i(m.Modulnr, 5, 5) + " Navn: " + som_cp865(m.Navn, kDetdNavnBredde);

  std::string s(" ");
  append_i(s, m.Internnr, 4, 4);
  s += ",'" + navn + "',";
  append_i(s, m.Modulnr, 5, 5);
  s += ',';
  append_f(s, m.Eierandel, 8, 3);
  s += ',';
  append_i(s, m.Modultype, 2);
  s += ',';
  append_x(s, 40);
  // The name is repeated in the comment after the #M# mark. The text has its own opening, hence
  // the empty marker.
  kommentar(s, " #M# Internnr, Navn ( " + std::string(trimmed(navn)) + " ), Modulnr, Eierandel, Modultype ( 0=Vann, 1=Vind)",
            "");
  if (!linje(s, DetdLinje::Modul)) return false;

  const std::string vannmerke = iso_i_stedet(m.VannmerkeReg, kDetdVannmerkeBredde);
  s = " ";
  append_f(s, m.MaksVolum, 10, 2);
  s += ',';
  append_f(s, m.Reguleringsgrad, 7, 4);
  s += ',';
  append_f(s, m.MiddelRegTilsig, 11, 2);
  s += ",'" + vannmerke + "',";
  append_i(s, m.StartAar, 5);
  s += ',';
  append_i(s, m.SluttAar, 5);
  s += ',';
  kommentar(s, detd_linje(DetdLinje::Volum).kommentar);
  if (!linje(s, DetdLinje::Volum)) return false;

  s.clear();
  append_f(s, m.MaksVannforing, 10, 2);
  s += ',';
  append_f(s, m.Energiekvivalent, 8, 4);
  s += ',';
  append_f(s, m.Bunnmagasin, 11, 2);
  s += ',';
  append_x(s, 43);
  kommentar(s, detd_linje(DetdLinje::Vannforing).kommentar);
  if (!linje(s, DetdLinje::Vannforing)) return false;

  // A module without a reference curve gets an empty one here, so its head line shows 0 points and
  // the points line is left out.
  const Ukekurve& ref = sikre_ukekurve(m.Referansekurve);
  s = " ";
  append_i(s, m.Magasintype, 4);
  s += ',';
  append_i(s, ref.AntPkt, 4);
  s += ',';
  append_x(s, 76);
  kommentar(s, detd_linje(DetdLinje::RefHode).kommentar);
  if (!linje(s, DetdLinje::RefHode)) return false;
  if (ref.AntPkt > 0 &&
      !linje(ukepunkter(ref, detd_linje(DetdLinje::RefPunkter).kommentar), DetdLinje::RefPunkter))
    return false;

  const std::string ureg = iso_i_stedet(m.VannmerkeUreg, kDetdVannmerkeBredde);
  s = " ";
  append_f(s, m.MiddelUregTilsig, 8, 2);
  s += ",'" + ureg + "',";
  append_x(s, 34);
  kommentar(s, detd_linje(DetdLinje::Uregulert).kommentar);
  if (!linje(s, DetdLinje::Uregulert)) return false;

  // The curve heads and the end code share this layout; the kind picks the comment and the failure
  // text.
  auto pq_hode = [&](std::int32_t n, float e, DetdLinje kind) {
    std::string h(" ");
    append_i(h, n, 4);
    h += ',';
    append_f(h, e, 8, 4);
    h += ',';
    append_x(h, 72);
    kommentar(h, detd_linje(kind).kommentar);
    return linje(h, kind);
  };
  // The count in the record may exceed the curves held, so the smaller number is used and the list
  // is not read past its end.
  const std::int32_t antall = std::min(m.AntPQKurver, m.PQKurver.size());
  if (antall <= 0) {
    // A module without PQ curves still gets one head, with 0 points and no points line or end code
    // after it.
    if (!pq_hode(0, 0.0f, DetdLinje::PQHode)) return false;
  } else {
    for (std::int32_t c = 1; c <= antall; ++c) {
      const DetdPQKurve& k = m.PQKurver(c);
      if (!pq_hode(k.AntPkt, k.Energiekvivalent, DetdLinje::PQHode)) return false;
      // The points line opens with the last week the curve applies to, followed by production and
      // discharge pairs.
      s = " ";
      append_i(s, k.SisteUke, 4);
      s += ',';
      for (std::int32_t i = 1; i <= k.AntPkt; ++i) {
        append_f(s, k.Produksjon(i), 8, 2);
        s += ',';
        append_f(s, k.Vannforing(i), 8, 2);
        s += ',';
      }
      append_x(s, 5);
      kommentar(s, detd_linje(DetdLinje::PQPunkter).kommentar);
      if (!linje(s, DetdLinje::PQPunkter)) return false;
    }
    // The end code -1 is written when the last curve stops before the data cycle does. With 52
    // weeks, a last curve to week 40 is followed by -1, while one to week 52 ends the list by
    // itself.
    if (m.PQKurver(antall).SisteUke < uker && !pq_hode(-1, 0.0f, DetdLinje::PQSlutt)) return false;
  }

  // From version 100 the links are module numbers in zero-filled fields of five; below that they
  // are internal numbers in plain fields of four. The topology check picks its link fields by the
  // same limit.
  if (versjon >= 100) {
    // FormaterTopologi keeps what the text holds outside its fields, so the module's previous line
    // must be cleared first.
    s.clear();
    FormaterTopologi(s, m.StasjonTilModul, m.ForbiTilModul, m.FlomTilModul);
    append_x(s, 68);
    kommentar(s, "Modulnr; Stasjonstapping, Forbitapping, Flom      ");
  } else {
    s = tre_heltall(m.StasjonTil, m.ForbiTil, m.FlomTil);
    kommentar(s, "Lopenr. magasin; Stasjonstapping, Forbitapping, Flom    ");
  }
  if (!linje(s, DetdLinje::Topologi)) return false;

  s = tre_heltall(m.KoblingKode, m.KoblingVerdi1, m.KoblingVerdi2);
  kommentar(s, detd_koblingskommentar(m.KoblingKode));
  if (!linje(s, DetdLinje::Kobling)) return false;

  if (!restriksjoner(m)) return false;

  // Type 11 lies past the restriction types 1 to 10 and closes the list. It is written even for a
  // module without restrictions.
  s = tre_heltall(11, 0, 0);
  kommentar(s, detd_linje(DetdLinje::SluttHode).kommentar, " - ");
  return linje(s, DetdLinje::SluttHode);
}

// Writes a block for each restriction the module has, and nothing for the rest. Types found in the
// group table share one path driven by member pointers; types 6 to 9 have their own layouts in the
// switch.
bool Skriv::restriksjoner(Vannkraftmodul& m) {
  // The head gives type, number of points and flag. For dummy heads the comment says that the last
  // two numbers carry no meaning.
  auto hode = [&](const DetdRestriksjonstype& t, std::int32_t n, std::int32_t flagg, bool dummy) {
    std::string s = tre_heltall(t.type, n, flagg);
    kommentar(s, std::string("Restriksjonstype ") + std::string(t.nokkelord) +
                     (dummy ? ", Dummy, Dummy" : ", Ant. Punkt, Flagg"));
    return linje(s, {t.skrivefeil_hode});
  };
  for (std::int32_t type : kDetdSkriveorden) {
    // The pointer can be followed without a test because kDetdSkriveorden holds just the numbers 1
    // to 10, each of which has an entry.
    const DetdRestriksjonstype& t = *detd_restriksjon(type);
    if (const Restriksjonsgruppe* g = finn_restriksjonsgruppe(type)) {
      const std::int32_t flagg = m.*g->flagg;
      // A missing curve is created empty even when the flag later leaves the block out. A set flag
      // without a curve thus gives a head with 0 points and no points line.
      const Ukekurve& k = sikre_ukekurve(m.*g->kurve);
      // For types 1 and 2 any positive flag means a curve, and the head passes the flag on. For
      // the other groups 1 means a curve and 2 a gauge, so flag 2 on type 2 writes week points but
      // on type 3 a gauge line. A flag of 0 writes nothing.
      const bool kurveform = (type <= 2) ? flagg > 0 : flagg == 1;
      if (kurveform) {
        if (!hode(t, k.AntPkt, flagg, false)) return false;
        if (k.AntPkt > 0 && !linje(ukepunkter(k, t.punktkommentar), {t.skrivefeil_punkter})) return false;
      } else if (type > 2 && flagg == 2) {
        // The gauge form has a fixed count of 1: a single line with the gauge name and its mean
        // yearly discharge follows.
        if (!hode(t, 1, 2, false)) return false;
        const std::string navn = iso_i_stedet(m.*g->vannmerke, kDetdVannmerkeBredde);
        std::string s(" '");
        s += navn + "',";
        append_f(s, m.*g->middel, 8, 2);
        s += ',';
        append_x(s, 34);
        kommentar(s, "Navn vannmerke, Midlere aarlig vassforing");
        if (!linje(s, {t.skrivefeil_vannmerke})) return false;
      }
      continue;
    }
    std::string s;
    switch (type) {
      case 6:
        // Code B goes before the buffer values: such a module gets a dummy head and a line with 0,
        // and any values in the record are not written.
        if (m.Reguleringskode == 'B') {
          if (!hode(t, 1, 0, true)) return false;
          s = " ";
          append_i(s, 0, 4);
          s += ',';
          append_x(s, 81);
          kommentar(s, "Dummy");
          if (!linje(s, {t.skrivefeil_hode})) return false;
        } else if (m.AntBufferverdier > 0) {
          if (!hode(t, m.AntBufferverdier, 1, false)) return false;
          for (std::int32_t i = 1; i <= m.AntBufferverdier; ++i) {
            append_f(s, m.Bufferverdier(i), 9, 2);
            s += ',';
          }
          append_x(s, 5);
          kommentar(s, t.punktkommentar);
          if (!linje(s, {t.skrivefeil_punkter})) return false;
        }
        break;
      case 7:
      case 9: {
        // The flag in the record decides whether the block is written, not whether a curve exists;
        // a set flag with no curve gives a head with 0 points.
        const bool har = type == 7 ? er_sann(m.HarMagasinkurve) : er_sann(m.HarTappekurve);
        if (!har) break;
        const Punktkurve& k = sikre_punktkurve(type == 7 ? m.Magasinkurve : m.Tappekurve);
        if (!hode(t, k.AntPkt, 1, false)) return false;
        if (!linje(parlinje(k, t.punktkommentar), {t.skrivefeil_punkter})) return false;
        // Type 7 has a third line, with the outlet level and the nominal gross head. Type 9 ends
        // after its points.
        if (type == 7) {
          append_f(s, m.Utlopskote, 9, 2);
          s += ',';
          append_f(s, m.NominellFallhoyde, 9, 2);
          s += ',';
          append_x(s, 67);
          kommentar(s, " * Utlopekote stasjon, Nominell brutto fallhoyde", "");
          if (!linje(s, {t.skrivefeil_punkter})) return false;
        }
        break;
      }
      case 8:
        // A blank station name means the module has no such restriction.
        if (TRIMLEN(m.Stasjonsnavn) == 0) break;
        if (!hode(t, 1, 0, true)) return false;
        s = " '" + iso_i_stedet(m.Stasjonsnavn, kDetdNavnBredde) + "',";
        append_x(s, 63);
        kommentar(s, " * Stasjonsnavn", "");
        if (!linje(s, {t.skrivefeil_punkter})) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

// Writes a pump as its own line, the connection line, and then a head and optional points for the
// reservoir pumped to and the one pumped from.
bool Skriv::pumpe(Pumpe& p, std::int32_t versjon) {
  const std::string navn = iso_i_stedet(p.Navn, kDetdNavnBredde);
  hvem = "Pumpe nr: " + format_i(p.Modulnr, 5, 5) + " Navn: " + som_cp865(p.Navn, kDetdNavnBredde);
  std::string s(" ");
  append_i(s, p.Modulnr, 5, 5);
  s += ",'" + navn + "',";
  append_f(s, p.Eierandel, 8, 3);
  s += ',';
  append_x(s, 48);
  kommentar(s, " #P# Modulnr for pumpe, Navn ( " + std::string(trimmed(navn)) + " ), Eierandel", "");
  if (!linje(s, DetdLinje::Pumpe)) return false;

  const Punktkurve& k = sikre_punktkurve(p.Pumpekurve);
  // The connection line has room for exactly two curve points, so points the curve lacks are
  // written as 0. With one point the last two numbers are 0.00; a third point and later ones are
  // not written.
  auto punkt = [&](const PArray<float, 1>& kol, std::int32_t i) { return i <= k.AntPkt ? kol(i) : 0.0f; };
  s = " ";
  if (versjon >= 100) {
    modulfelt(s, p.TilkobletModul);
  } else {
    append_i(s, p.TilkobletIntern, 4);
    s += ',';
  }
  // The mean power comes first, then each point with its second column before its first, the
  // reverse of the order parlinje uses.
  for (float x : {p.MiddelEffekt, punkt(k.Kolonne2, 1), punkt(k.Kolonne1, 1), punkt(k.Kolonne2, 2),
                  punkt(k.Kolonne1, 2)}) {
    append_f(s, x, 8, 2);
    s += ',';
  }
  append_x(s, 5);
  kommentar(s, versjon >= 100 ? "Tilkoblingsmodul pumpe, Midlere pumpeeffekt,"
                              : "Int.nr tilkoblingsmodul pumpe, Midlere pumpeeffekt, (Pumpekapasiter, Loftehoyde, Osv.)");
  if (!linje(s, DetdLinje::Tilkobling)) return false;

  // Gathers what differs between the two sides so that one loop writes both. The curve is held by
  // reference to its owning pointer, so nothing is copied and a missing curve stays missing.
  struct Side {
    std::int32_t modul;
    std::int32_t intern;
    const std::unique_ptr<Ukekurve>& kurve;
    DetdLinje hode;
    DetdLinje punkter;
    const char* gammel;
  };
  const Side sider[2] = {
      {p.TilModul, p.TilIntern, p.OvreKurve, DetdLinje::TilHode, DetdLinje::TilPunkter,
       "Int.nr magasin det pumpes til, Ant. pkt ref.kurve til magasin"},
      {p.FraModul, p.FraIntern, p.NedreKurve, DetdLinje::FraHode, DetdLinje::FraPunkter,
       "Int.nr magasin det pumpes fra, Ant. pkt ref.kurve til magasin"},
  };
  for (const Side& side : sider) {
    // A null curve counts as 0 points: its head is written and its points line left out.
    const std::int32_t n = side.kurve ? side.kurve->AntPkt : 0;
    s = " ";
    if (versjon >= 100) {
      append_i(s, side.modul, 5, 5);
    } else {
      append_i(s, side.intern, 4);
    }
    s += ',';
    append_i(s, n, 4);
    s += ',';
    append_x(s, 76);
    kommentar(s, versjon >= 100 ? detd_linje(side.hode).kommentar : std::string_view(side.gammel));
    if (!linje(s, side.hode)) return false;
    if (n > 0 && !linje(ukepunkter(*side.kurve, detd_linje(side.punkter).kommentar), side.punkter)) return false;
  }
  return true;
}

}  // namespace

// Puts three module number fields into the text from its second character on, leaving the first
// character and anything after the fields as they were.
int FormaterTopologi(std::string& tekst, std::int32_t stasjon, std::int32_t forbi, std::int32_t flom) {
  std::string felt;
  modulfelt(felt, stasjon);
  modulfelt(felt, forbi);
  modulfelt(felt, flom);
  // A text that is too short is filled with blanks, so an empty one gets a blank first column.
  // Three fields of six need 1 + 18 = 19 characters.
  if (tekst.size() < 1 + felt.size()) tekst.resize(1 + felt.size(), ' ');
  tekst.replace(1, felt.size(), felt);
  // The result is the one-based column just after the fields: 2 + 18 = 20 in the usual case.
  return static_cast<int>(2 + felt.size());
}

// Checks everything it can before a file is opened, writes the whole file under a temporary name
// and renames it at the end, so a failed run leaves an existing file as it was. The order given in
// rekkefolge decides which modules are written and in what sequence; a module it does not name is
// left out. Returns 0 when the file is in place.
int SkrivDetdVassdrag(std::string_view filnavn, Vassdrag& v, std::span<const std::int32_t> rekkefolge) {
  std::string navn(filnavn);
  BUILD_FILENAME(navn, "", "DETD");

  // The links are checked first because a file with a link to a missing module, or with a cycle,
  // is not to be written.
  if (const int st = update_discharge_strategy(v); st != 0) {
    console_write_line("ERROR: Inconsistent module data.");
    console_write_line(" Cannot write to DETD file " + navn);
    return st;
  }
  // Indices are one-based and must fit both the count in the record and the modules held, since
  // the loops below look them up without a test.
  for (std::int32_t idx : rekkefolge) {
    if (idx < 1 || idx > v.AntModuler || idx > static_cast<std::int32_t>(v.Moduler.size())) {
      console_write_line(" Module order names index " + std::to_string(idx) + " outside 1.." +
                         std::to_string(v.AntModuler) + "; nothing written to " + navn);
      return 1;
    }
    const Vannkraftmodul& m = v.modul(idx);
    // Modules without a positive number are skipped here, as they are when counting and writing.
    if (m.Modulnr > 0 &&
        std::find(kKoblingKoder.begin(), kKoblingKoder.end(), m.KoblingKode) == kKoblingKoder.end()) {
      console_write_line(" Module " + format_i(m.Modulnr, 5, 5) + " " + std::string(trimmed(m.Navn)) +
                         ": hydraulic coupling code " + std::to_string(m.KoblingKode) +
                         " is none of 0, 100, 120, 130, 200, 300; nothing written to " + navn);
      return 1;
    }
  }

  // Written under a temporary name in the same folder, renamed at the end.
  const std::string midlertidig = navn + ".tmp" + std::to_string(static_cast<long>(::getpid()));
  // The process number in the temporary name keeps two programs writing the same watercourse
  // apart.
  const int unit = FREE_UNIT();
  if (opeseq(unit, midlertidig, "REPLACE", "WRITE") != 0) {
    console_write_line("");
    console_write_line("");
    console_write_line(" Feil ved aapning av fil med detaljert vannk. beskr.");
    console_write_line(" Filnavn: " + navn);
    console_write_line(" Skriving avbrytes");
    console_write_line("");
    console_write_line("");
    return 1;
  }
  // The writer is given the final name, so its messages name the file the user asked for and not
  // the temporary one.
  Skriv w{unit, navn, 0, {}};
  bool ok = true;

  DateTimeRecord naa{};
  TODAY(naa);
  std::string s(" '");
  s += fixed_width(v.Systemnavn, 12) + "','   ";
  // Both words are brought to five characters, so EGET gets a blank after it and the numbers
  // behind keep their columns.
  s += fixed_width(v.Systemtype == 0 ? "TOTAL" : "EGET", 5);
  s += "',";
  append_i(s, v.Versjon, 3);
  s += ',';
  append_x(s, 4);
  for (int i = 0; i < 6; ++i) {
    append_i(s, naa[static_cast<std::size_t>(i)], 2, 2);
    s += ',';
  }
  append_i(s, naa[6], 4);
  s += ',';
  append_x(s, 29);
  kommentar(s, detd_linje(DetdLinje::Hode).kommentar);
  ok = w.linje(s, DetdLinje::Hode);

  if (ok) {
    // The counts must use the same test as the writing loops below, or the count line would not
    // match the blocks that follow it.
    std::int32_t nm = 0;
    for (std::int32_t idx : rekkefolge)
      if (v.modul(idx).Modulnr > 0) ++nm;
    std::int32_t np = 0;
    for (std::int32_t p = 1; p <= v.AntPumper; ++p)
      if (v.pumpe(p).Modulnr > 0) ++np;
    s = " ";
    for (std::int32_t x : {nm, np, v.AntUkerDatasyklus, 0, 0}) {
      append_i(s, x, 4);
      s += ',';
    }
    append_x(s, 61);
    kommentar(s, detd_linje(DetdLinje::Antall).kommentar);
    ok = w.linje(s, DetdLinje::Antall);
  }
  for (std::int32_t idx : rekkefolge) {
    if (!ok) break;
    Vannkraftmodul& m = v.modul(idx);
    if (m.Modulnr > 0) ok = w.modul(m, v.Versjon, v.AntUkerDatasyklus);
  }
  for (std::int32_t p = 1; ok && p <= v.AntPumper; ++p) {
    Pumpe& pumpe = v.pumpe(p);
    if (pumpe.Modulnr > 0) ok = w.pumpe(pumpe, v.Versjon);
  }

  // The unit is closed after a failed write too, and before the rename, because closing can still
  // report a failure of its own.
  const int lukk = CLOSE_UNIT(unit);
  std::error_code ec;
  if (ok && lukk == 0) {
    // The rename stays within one folder and replaces an earlier file of that name in one step.
    std::filesystem::rename(os_path(midlertidig), os_path(navn), ec);
    if (!ec) return 0;
    console_write_line(" Cannot rename " + midlertidig + " to " + navn + ": " + ec.message());
  } else if (lukk != 0) {
    w.status = lukk;
    console_write_line(" Feil ved lukking av fil med detaljert vannk. beskr. Filnavn: " + navn);
  }
  // Reached on any failure after opening. The form with an error code does not throw, so the
  // status below is still returned.
  std::filesystem::remove(os_path(midlertidig), ec);
  // A failed rename leaves the status at 0, and 1 is returned in its place.
  return w.status != 0 ? w.status : 1;
}

}  // namespace vardolin
