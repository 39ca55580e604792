// The watercourse description file (DETD) reader: LesDetdVassdrag and the
// week-curve reading it uses.

#include "hydro/watercourse/detd_file.hpp"
#include "hydro/watercourse/detd_tables.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "watervalues/detd_head/detd_head.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace vardolin {

namespace {

// Adds the leading blank and the two empty lines on either side itself, so callers pass the bare
// texts.
void melding_blokk(const std::vector<std::string>& linjer) {
  console_write_line("");
  console_write_line("");
  for (const auto& l : linjer) console_write_line(" " + l);
  console_write_line("");
  console_write_line("");
}

// A text read from the file in its field of `bredde` characters, with the
// Norwegian letters turned into ISO 8859-1, kept without trailing blanks.
std::string som_iso(const std::string& tekst, std::size_t bredde) {
  std::string felt = fixed_width(tekst, bredde);
  int lengde = 0;
  CODEPAGE_LETTERS(felt, 2, lengde);
  return std::string(trimmed(felt));
}

// State of one read of a file.
struct Les {
  // Held by reference because a line of one item can touch others: a pump marks the module it is
  // connected to, and modules take the standard bypass from here.
  Vassdrag& v;
  std::string filnavn;
  int unit;
  // Reads the same unit that les_80 reads directly. The two take lines in turn, so the order of
  // calls must follow the order of the lines in the file.
  ListReader rd;
  // Chooses the form of nearly every line. Years come with version 2, the discharge line and the
  // restriction flag with 5, the two maximum counts with 8, the bottom reservoir with 9, and
  // topology by module number with 97. From 100 the maximum bypass leaves the discharge line and
  // restriction type 10 is accepted. A file without head is read as version 0.
  std::int32_t versjon = 0;
  // Weeks in the data cycle, set from the count line before the first module is read. The module
  // and pump reads use it to end curves.
  std::int32_t uker = 0;

  // A read of one item list; the status.
  template <class... T>
  int les(T&&... items) {
    return rd.read(std::forward<T>(items)...);
  }

  // The first 80 characters of the next line, or a read status.
  int les_80(std::string& tekst) {
    std::string linje;
    const int st = read_line(unit, linje);
    if (st != 0) return st;
    // Text past column 80 is dropped, so it can never be taken for an item of the module or pump
    // line.
    tekst = linje.substr(0, std::min<std::size_t>(linje.size(), 80));
    return 0;
  }

  // Message "cannot read/interpret" with the lines of `linjer`, then the
  // module or pump part, the file name and "Lesing avbrytes". Returns 1.
  int feil(const std::vector<std::string_view>& linjer, std::string_view del_tekst, std::int32_t nr) {
    std::vector<std::string> l{std::string(kDetdLesefeil)};
    for (auto t : linjer) l.emplace_back(t);
    l.push_back(std::string(del_tekst) + format_i(nr, 5, 5));
    l.push_back("Filnavn: " + filnavn);
    l.emplace_back("Lesing avbrytes");
    melding_blokk(l);
    return 1;
  }
  // Used only after the module line has been accepted, so Modulnr already has its final value in
  // the message.
  int modulfeil(DetdLinje linje, const Vannkraftmodul& m) {
    return feil(detd_linje(linje).lesefeil, "Modulnr :", m.Modulnr);
  }
  // The lookup gives null outside types 1 to 10 and is not tested here. les_restriksjoner leaves
  // its loop on such types before it can call this.
  int restriksjonsfeil(std::int32_t type, const Vannkraftmodul& m) {
    return feil(detd_restriksjon(type)->lesefeil, "Modulnr :", m.Modulnr);
  }
  int pumpefeil(DetdLinje linje, const Pumpe& p) {
    return feil(detd_linje(linje).lesefeil, "Modulnr pumpe :", p.Modulnr);
  }

  int les_modul(Vannkraftmodul& m, std::int32_t lopenr);
  int les_restriksjoner(Vannkraftmodul& m);
  int les_pumpe(Pumpe& p, std::int32_t lopenr);
};

// Takes the lines of one module in file order and ends with its restrictions. The first failure
// writes a message and returns 1, leaving m partly filled. m must have been through InitModul,
// since older versions set fewer of its fields.
int Les::les_modul(Vannkraftmodul& m, std::int32_t lopenr) {
  // Module line: the first 80 characters, five items or else four.
  std::string tekst;
  bool lest = false;
  if (les_80(tekst) == 0) {
    std::string navn;
    ListReader linje(lines_of(tekst), filnavn);
    if (linje.read(m.Internnr, navn, m.Modulnr, m.Eierandel, m.Modultype) == 0) {
      lest = true;
    } else {
      // A new reader starts again at the first item; the first one has already used up part of the
      // text.
      ListReader igjen(lines_of(tekst), filnavn);
      m.Modultype = 0;
      lest = igjen.read(m.Internnr, navn, m.Modulnr, m.Eierandel) == 0;
    }
    m.Navn = som_iso(navn, kDetdNavnBredde);
  }
  // No module number can be relied on yet, so the message gives the module's position in the file
  // instead.
  if (!lest) {
    std::vector<std::string> l{std::string(kDetdLesefeil)};
    for (auto t : detd_linje(DetdLinje::Modul).lesefeil) l.emplace_back(t);
    l.push_back("Lopenr fil:" + format_i(lopenr, 4));
    l.push_back("Filnavn: " + filnavn);
    l.emplace_back("Lesing avbrytes");
    melding_blokk(l);
    return 1;
  }
  // One bad value replaces both. Internnr 3 with Modulnr 0 and share 50 becomes module 3 with
  // share 100, and a share of 120 also replaces a valid module number by Internnr.
  if (m.Modulnr < 1 || m.Eierandel < 0.0f || m.Eierandel > 100.0f) {
    m.Modulnr = m.Internnr;
    m.Eierandel = 100.0f;
  }

  // Volume and discharge lines.
  if (versjon <= 99) m.MaksForbitapping = v.StdMaksForbitapping;
  std::string vannmerke;
  int st = 0;
  if (versjon >= 2) {
    st = les(m.MaksVolum, m.Reguleringsgrad, m.MiddelRegTilsig, vannmerke, m.StartAar, m.SluttAar);
  } else {
    st = les(m.MaksVolum, m.Reguleringsgrad, m.MiddelRegTilsig, vannmerke);
    m.StartAar = 1931;
    m.SluttAar = 1960;
  }
  m.VannmerkeReg = som_iso(vannmerke, kDetdVannmerkeBredde);
  // One status covers both lines, so a failure in the discharge line is also reported with the
  // texts of the volume line.
  if (st == 0) {
    if (versjon >= 100) {
      st = les(m.MaksVannforing, m.Energiekvivalent, m.Bunnmagasin);
    } else if (versjon >= 9) {
      st = les(m.MaksVannforing, m.MaksForbitapping, m.Energiekvivalent, m.Bunnmagasin);
    } else if (versjon >= 5) {
      st = les(m.MaksVannforing, m.MaksForbitapping, m.Energiekvivalent);
    }
  }
  // Up to version 99 the bypass is a single number. It is stored as a flat week curve with flag 1,
  // so that it has the same form as a restriction curve.
  if (versjon <= 99) {
    LagForbitappingskurve(m.MaksForbitappingKurve, m.MaksForbitapping, uker);
    m.MaksForbitappingFlagg = 1;
  }
  if (st != 0) return modulfeil(DetdLinje::Volum, m);
  // A water mark name ending in "-*" has no period of its own: the years are set to 0, also when
  // they were just read or set to 1931 and 1960.
  if (m.VannmerkeReg.size() >= 2 && m.VannmerkeReg.ends_with("-*")) {
    m.StartAar = 0;
    m.SluttAar = 0;
  }

  // Reference curve.
  std::int32_t n = 0;
  if (les(m.Magasintype, n) != 0) return modulfeil(DetdLinje::RefHode, m);
  Ukekurve& ref = sikre_ukekurve(m.Referansekurve);
  // The points are on a line of their own, read when the type is above 499 or the count is
  // positive. Type 0 with count 0 has no such line and gets 100 percent in weeks 1 and 52.
  if (m.Magasintype > 499 || n > 0) {
    int f = 0;
    LesUkekurve(rd, uker, kDetdMaksUkepunkter, n, ref, f);
    if (f != 0) return modulfeil(DetdLinje::RefPunkter, m);
  } else {
    const std::array<std::int32_t, 2> u{1, 52};
    const std::array<float, 2> p{100.0f, 100.0f};
    sett_ukepunkter(ref, u, p);
  }
  m.HarReferansekurve = ref.AntPkt >= 1 ? kSann : kUsann;

  // Unregulated inflow.
  vannmerke.clear();
  st = les(m.MiddelUregTilsig, vannmerke);
  m.VannmerkeUreg = som_iso(vannmerke, kDetdVannmerkeBredde);
  if (st != 0) return modulfeil(DetdLinje::Uregulert, m);

  // PQ curves, until a head below 1 point or a curve that reaches the end of
  // the data cycle.
  if (versjon <= 4) {
    // Up to version 4 these two are maxima over the PQ curves, so they start from zero. Later
    // versions have read them from the discharge line and must keep them.
    m.MaksVannforing = 0.0f;
    m.Energiekvivalent = 0.0f;
  }
  PQKurveliste arbeid;
  arbeid.tildel(0);
  while (true) {
    DetdPQKurve k;
    if (les(k.AntPkt, k.Energiekvivalent) != 0) return modulfeil(DetdLinje::PQHode, m);
    // A head with no points closes a list that stops before the end of the data cycle.
    if (k.AntPkt < 1) break;
    // Tested before the arrays are allocated, so a wrong count in the file cannot ask for a huge
    // allocation.
    if (k.AntPkt > kDetdMaksKurvepunkter) return modulfeil(DetdLinje::PQHode, m);
    if (versjon <= 4) m.Energiekvivalent = std::max(m.Energiekvivalent, k.Energiekvivalent);
    k.Produksjon.allocate_extents({k.AntPkt});
    k.Vannforing.allocate_extents({k.AntPkt});
    // The last week and all the pairs are collected as one list read, so they count as one item
    // list and share one status.
    rd.begin();
    rd.item(k.SisteUke);
    for (std::int32_t i = 1; i <= k.AntPkt; ++i) {
      rd.item(k.Produksjon(i));
      rd.item(k.Vannforing(i));
    }
    if (rd.finish() != 0) return modulfeil(DetdLinje::PQPunkter, m);
    // Takes the discharge of the last point, not the largest of the curve. Curves ending at 40 and
    // 55 give 55.
    if (versjon <= 4) m.MaksVannforing = std::max(m.MaksVannforing, k.Vannforing(k.AntPkt));
    // With 156 weeks, curves ending in weeks 52, 104 and 156 stop the loop after the third. No
    // closing head is read then, and one present in the file would be taken as the topology line.
    // The test comes before the move, while k still holds its values.
    const bool slutt = k.SisteUke >= uker;
    arbeid.kurver.push_back(std::move(k));
    if (slutt) break;
  }
  if (arbeid.size() > 0) {
    m.AntPQKurver = arbeid.size();
    m.PQKurver.tildel(m.AntPQKurver);
    KopierPQKurver(m.AntPQKurver, m.PQKurver, arbeid);
  }
  // Version 0 scales the value up by the share: 0.5 with share 50 becomes 1.0. The tiny addend
  // keeps the divisor from being zero when the share is 0.
  if (versjon <= 0) m.Energiekvivalent = m.Energiekvivalent * 100.0f / (m.Eierandel + 1.0e-30f);

  // Topology and coupling.
  st = versjon >= 97 ? les(m.StasjonTilModul, m.ForbiTilModul, m.FlomTilModul)
                     : les(m.StasjonTil, m.ForbiTil, m.FlomTil);
  if (st != 0) return modulfeil(DetdLinje::Topologi, m);
  if (les(m.KoblingKode, m.KoblingVerdi1, m.KoblingVerdi2) != 0) return modulfeil(DetdLinje::Kobling, m);

  return les_restriksjoner(m);
}

// Each round reads a head line and then the data its type calls for. A type outside the accepted
// range ends the list and is the normal way out, so a type that left its data unread would put all
// later heads out of step.
int Les::les_restriksjoner(Vannkraftmodul& m) {
  while (true) {
    std::int32_t type = 0;
    std::int32_t n = 0;
    std::int32_t flagg = 0;
    const int st = versjon >= 5 ? les(type, n, flagg) : les(type, n);
    if (st != 0) return modulfeil(DetdLinje::RestrHode, m);
    // Before version 100 a type 10 is an end code like any other type out of range.
    if (type < 1 || type > 10 || (versjon <= 99 && type == 10)) return 0;
    // Older heads carry no flag, so it is derived. For types 3 to 5 a count of 1 means a named
    // series (flag 2) and other counts a curve (flag 1): the head "3, 1" is followed by a name and
    // a mean, "3, 4" by four pairs.
    if (versjon < 5) {
      if (type == 1 || type == 2) flagg = 1;
      else if (type >= 3 && type <= 5) flagg = n == 1 ? 2 : 1;
    }
    // Week curves are cut to their maximum when read; the lists of the other
    // types are taken whole, up to a bound.
    if ((type == 6 || type == 7 || type == 9) && n > kDetdMaksKurvepunkter) return restriksjonsfeil(type, m);
    if (const Restriksjonsgruppe* g = finn_restriksjonsgruppe(type)) {
      Ukekurve& kurve = sikre_ukekurve(m.*g->kurve);
      // For types 1 and 2 the flag is stored only once a curve has been read. With a count of 0
      // there is no data line, and the flag keeps its earlier value.
      if (type == 1 || type == 2) {
        if (n > 0) {
          int f = 0;
          LesUkekurve(rd, uker, kDetdMaksUkepunkter, n, kurve, f);
          if (f != 0) return restriksjonsfeil(type, m);
          m.*g->flagg = flagg;
        }
        continue;
      }
      // Stored for any value. A flag other than 1 or 2 has no data line, so the loop goes straight
      // on to the next head.
      m.*g->flagg = flagg;
      if (flagg == 1) {
        int f = 0;
        LesUkekurve(rd, uker, kDetdMaksUkepunkter, n, kurve, f);
        if (f != 0) return restriksjonsfeil(type, m);
      } else if (flagg == 2) {
        std::string navn;
        const int s = les(navn, m.*g->middel);
        std::string iso = som_iso(navn, kDetdVannmerkeBredde);
        // Only the minimum bypass name loses its leading blanks; the other types keep theirs.
        if (type == 5) iso = std::string(without_leading_blanks(iso));
        m.*g->vannmerke = iso;
        if (s != 0) return restriksjonsfeil(type, m);
      }
      continue;
    }
    switch (type) {
      case 6:
        // A count of 1 is not a list of one value but a code. Code 0 sets 'B', and other codes
        // leave Reguleringskode as it was.
        if (n == 1) {
          std::int32_t kode = -1;
          if (les(kode) != 0) return restriksjonsfeil(type, m);
          if (kode == 0) m.Reguleringskode = 'B';
        } else {
          // A negative count is taken as zero, which gives an empty array.
          m.AntBufferverdier = std::max(n, 0);
          m.Bufferverdier.allocate_extents({m.AntBufferverdier});
          rd.begin();
          for (std::int32_t i = 1; i <= m.AntBufferverdier; ++i) rd.item(m.Bufferverdier(i));
          if (rd.finish() != 0) return restriksjonsfeil(type, m);
        }
        break;
      case 7:
      case 9: {
        // Both types hold pairs of columns and share the reading; only the target curve and what
        // follows it differ.
        Punktkurve& k = sikre_punktkurve(type == 7 ? m.Magasinkurve : m.Tappekurve);
        k.AntPkt = std::max(n, 0);
        k.Kolonne1.allocate_extents({k.AntPkt});
        k.Kolonne2.allocate_extents({k.AntPkt});
        rd.begin();
        for (std::int32_t i = 1; i <= k.AntPkt; ++i) {
          rd.item(k.Kolonne1(i));
          rd.item(k.Kolonne2(i));
        }
        if (rd.finish() != 0) return restriksjonsfeil(type, m);
        if (type == 7) {
          m.HarMagasinkurve = kSann;
          // Type 7 has one more line after its points. It must be read here, or the next round
          // would take it as a restriction head.
          if (les(m.Utlopskote, m.NominellFallhoyde) != 0) {
            return feil({"Opsjonsdata/restriksjonsdata for magasin/verk",
                         "Utlopekote stasjon, Nominell brutto fallhoyde"},
                        "Modulnr :", m.Modulnr);
          }
        } else {
          m.HarTappekurve = kSann;
        }
        break;
      }
      case 8: {
        std::string navn;
        // The data is one name whatever count the head gave.
        const int s = les(navn);
        m.Stasjonsnavn = som_iso(navn, kDetdNavnBredde);
        if (s != 0) return restriksjonsfeil(type, m);
        break;
      }
      default:
        break;
    }
  }
}

// Reads the pump line, the connection line and then the two reference curves. It needs the modules
// in v to be in place, because it looks up the one the pump is connected to.
int Les::les_pumpe(Pumpe& p, std::int32_t lopenr) {
  // Pump line: the first 80 characters; every item must be read.
  std::string tekst;
  std::string navn;
  int st = les_80(tekst);
  if (st == 0) {
    ListReader linje(lines_of(tekst), filnavn);
    st = linje.read(p.Modulnr, navn, p.Eierandel);
  }
  if (st != 0) {
    std::vector<std::string> l{std::string(kDetdLesefeil)};
    for (auto t : detd_linje(DetdLinje::Pumpe).lesefeil) l.emplace_back(t);
    l.push_back("Lopenr fil pumpe :" + format_i(lopenr, 4));
    l.push_back("Filnavn: " + filnavn);
    l.emplace_back("Lesing avbrytes");
    melding_blokk(l);
    return 1;
  }
  p.Navn = som_iso(fixed_width(navn, kDetdVannmerkeBredde), kDetdNavnBredde);
  // Only the share is corrected here. Unlike for a module, the pump's number is kept as read.
  if (p.Eierandel < 0.0f || p.Eierandel > 100.0f) p.Eierandel = 100.0f;

  Punktkurve& kurve = sikre_punktkurve(p.Pumpekurve);
  kurve.AntPkt = 2;
  kurve.Kolonne1.allocate_extents({2});
  kurve.Kolonne2.allocate_extents({2});
  // From version 97 the file gives module numbers, before that internal numbers. Each kind has its
  // own field, and the lookup below must use the matching search.
  std::int32_t& tilkoblet = versjon >= 97 ? p.TilkobletModul : p.TilkobletIntern;
  // Each pair on the line has its second column first. The items 12 5.0 3.0 100 2.0 150 give
  // Kolonne2 the values 3.0 and 2.0, and Kolonne1 the values 100 and 150.
  if (les(tilkoblet, p.MiddelEffekt, kurve.Kolonne2(1), kurve.Kolonne1(1), kurve.Kolonne2(2), kurve.Kolonne1(2)) !=
      0)
    return pumpefeil(DetdLinje::Tilkobling, p);
  const std::int32_t i = versjon >= 97 ? FinnModulIndeks(v, tilkoblet) : FinnInternIndeks(v, tilkoblet);
  // Index 0 means that no module was found; the pump is then kept and no module is marked.
  if (i > 0) v.modul(i).PumpeTilkoblet = kSann;

  struct Side {
    std::int32_t& nr;
    std::unique_ptr<Ukekurve>& kurve;
    DetdLinje hode;
    DetdLinje punkter;
  };
  // The order of the two sides is the order of their lines in the file: the reservoir pumped to,
  // then the one pumped from. The members are references, so the loop writes straight into p.
  const std::array<Side, 2> sider{{
      {versjon >= 97 ? p.TilModul : p.TilIntern, p.OvreKurve, DetdLinje::TilHode, DetdLinje::TilPunkter},
      {versjon >= 97 ? p.FraModul : p.FraIntern, p.NedreKurve, DetdLinje::FraHode, DetdLinje::FraPunkter},
  }};
  for (const Side& s : sider) {
    std::int32_t n = 0;
    if (les(s.nr, n) != 0) return pumpefeil(s.hode, p);
    Ukekurve& k = sikre_ukekurve(s.kurve);
    int f = 0;
    // A count of 0 or less reads no points line and gives a curve without points.
    LesUkekurve(rd, uker, kDetdMaksUkepunkter, n, k, f);
    if (f != 0) return pumpefeil(s.punkter, p);
  }
  return 0;
}

// True when the first line of the file on `unit` is no head line (its
// second item is none of "TOTAL", "EGET", "OWN"); the unit is then back at
// its start. False when it is a head line or cannot be read.
bool uten_hode(int unit) {
  if (rewind_unit(unit) != 0) return false;
  std::string linje;
  if (read_line(unit, linje) != 0) return false;
  std::string navn;
  std::string ord;
  ListReader forste(lines_of(linje));
  // A line with fewer than two readable items counts as a failed head, not as a file without one.
  if (forste.read(navn, ord) != 0) return false;
  std::string felt = fixed_width(ord, std::max<std::size_t>(ord.size(), 1));
  UPCASE(felt);
  const std::string_view slag = trimmed_both(felt);
  // A kind word shows that a head was meant, so its failure is a real error. A first line such as
  // 1,'Tjern',5 has "TJERN" here and marks a file without head.
  if (slag == "TOTAL" || slag == "EGET" || slag == "OWN") return false;
  return rewind_unit(unit) == 0;
}

}  // namespace

// Reads into work arrays first, so the curve is left untouched when the read fails. n comes back
// as the number of points actually stored.
void LesUkekurve(ListReader& leser, std::int32_t uker, std::int32_t maks, std::int32_t& n, Ukekurve& kurve,
                 int& feil) {
  feil = 0;
  // At least two places are needed even for one point, because LesUkepunkter may turn one point
  // into two.
  std::vector<std::int32_t> u(static_cast<std::size_t>(std::max({std::min(n, maks), 2, 0})));
  std::vector<float> p(u.size());
  if (n > 0) {
    if (LesUkepunkter(leser, p, u, n, uker, maks) != 0) {
      feil = 1;
      return;
    }
  }
  const std::size_t antall = static_cast<std::size_t>(std::max(n, 0));
  sett_ukepunkter(kurve, std::span<const std::int32_t>(u).first(antall), std::span<const float>(p).first(antall));
}

// Both spans must have room for the larger of 2 and the smaller of n and maks. On failure n may
// already have been cut.
int LesUkepunkter(ListReader& leser, std::span<float> verdier, std::span<std::int32_t> ukeliste, std::int32_t& n,
                  std::int32_t uker, std::int32_t maks) {
  if (n <= 0) return 0;
  n = std::min(n, maks);
  leser.begin();
  for (std::int32_t i = 0; i < n; ++i) {
    leser.item(ukeliste[static_cast<std::size_t>(i)]);
    leser.item(verdier[static_cast<std::size_t>(i)]);
  }
  const int st = leser.finish();
  if (st != 0) return st;
  // A single point means a constant value, and its week is dropped. With 156 weeks the pair 52,
  // 80.0 becomes 80.0 in weeks 1 and 156.
  if (n == 1) {
    n = 2;
    ukeliste[0] = 1;
    ukeliste[1] = uker;
    verdier[1] = verdier[0];
  }
  return 0;
}

void LagForbitappingskurve(std::unique_ptr<Ukekurve>& kurve, float verdi, std::int32_t uker) {
  if (kurve) FrigiUkekurve(kurve);
  kurve = std::make_unique<Ukekurve>();
  // The curve reaches at least week 52, also when the cycle is shorter: 0 weeks gives 52, 156
  // weeks gives 156.
  const std::array<std::int32_t, 2> u{1, std::max(uker, 52)};
  const std::array<float, 2> p{verdi, verdi};
  sett_ukepunkter(*kurve, u, p);
}

// Opens the file, reads head and counts, makes room, then reads all modules and after them all
// pumps. The held counts are the modules and pumps already in v, which the new ones are placed
// after. A return of 1 follows a written message and can leave v partly filled.
int LesDetdVassdrag(std::string_view filnavn, Vassdrag& v, std::int32_t moduler_holdt, std::int32_t pumper_holdt) {
  std::string navn(filnavn);
  BUILD_FILENAME(navn, "", "DETD");
  const int unit = FREE_UNIT();
  if (opeseq(unit, navn, "OLD", "READ") != 0) {
    melding_blokk({"Feil ved aapning av fil med detaljert vannkraft beskrivelse", "Filnavn: " + navn,
                   "Undersok om filen eksisterer"});
    return 1;
  }
  // Placed after the successful open, so that every later return closes the unit.
  UnitCloser lukker(unit);
  Les l{v, navn, unit, ListReader(unit_lines(unit), navn)};

  auto lesefeil = [&](DetdLinje linje) {
    std::vector<std::string> t{"Feil ved lesing av fil med detaljert vannkraft beskrivelse"};
    for (auto s : detd_linje(linje).lesefeil) t.emplace_back(s);
    t.push_back("Filnavn: " + navn);
    t.emplace_back("Lesing avbrytes");
    melding_blokk(t);
    return 1;
  };

  v.Topologimodus = v.Konstanter[0];
  std::string systemnavn;
  std::int32_t systemtype = -1;
  std::array<std::int32_t, 7> lagret{};
  std::int32_t gammelt = 0;
  if (LesDetdHode(unit, systemnavn, systemtype, l.versjon, lagret, gammelt, kDetdSystemnavnLengde) != 0) {
    // The head read runs on over following lines; in a file without head
    // those hold the body, which need not read as the head's integers. Such
    // a file is known by its first line alone: when its second item is no
    // kind word, the file has no head and is read again from the start.
    if (!uten_hode(unit)) return lesefeil(DetdLinje::Hode);
    systemnavn.clear();
    systemtype = -1;
    // uten_hode has put the unit back at its start, so the next read takes the first line as the
    // count line.
    l.versjon = 0;
  }

  // Stops before any count or module in v is changed, so what was held stays as it was. The status
  // is 0, as after a completed read.
  if (l.versjon < 100 && moduler_holdt > 0) {
    console_write_line("");
    console_write_line(" Fletting av DETD-filer avbrytes.");
    console_write_line(" Filene maa vaare oppgradert til versjon 10 for fletting. ");
    console_write_line("");
    return 0;
  }
  // A file without a system name, which includes one without head, is named after the file itself,
  // in capitals and within the name width.
  if (TRIMLEN(systemnavn) == 0) {
    std::string bar = navn;
    std::string mappe;
    std::string ext;
    SPLIT_FILENAME(bar, mappe, ext);
    bar = fixed_width(bar, std::max<std::size_t>(bar.size(), kDetdNavnBredde));
    LEFT_ADJUST(bar);
    UPCASE(bar);
    systemnavn = std::string(trimmed(fixed_width(bar, kDetdNavnBredde)));
  }

  std::int32_t ant_mod = 0;
  std::int32_t ant_pump = 0;
  std::int32_t uker = 0;
  // These two stand for versions below 8, whose count line has only three items.
  std::int32_t maks_pq = 9;
  std::int32_t maks_mag = 5;
  const int st = l.versjon >= 8 ? l.les(ant_mod, ant_pump, uker, maks_pq, maks_mag) : l.les(ant_mod, ant_pump, uker);
  // Tested before the counts are stored or used as sizes; the sums below therefore start from
  // numbers that are not negative.
  if (st != 0 || ant_mod < 0 || ant_pump < 0 || ant_mod > kDetdMaksAntall || ant_pump > kDetdMaksAntall ||
      moduler_holdt < 0 || pumper_holdt < 0)
    return lesefeil(DetdLinje::Antall);
  v.AntModuler = moduler_holdt + ant_mod;
  v.AntPumper = pumper_holdt + ant_pump;
  v.AntUkerDatasyklus = uker;
  v.MaksPktPQ = maks_pq;
  v.MaksPktMagasin = maks_mag;
  v.Systemtype = systemtype;
  v.Systemnavn = systemnavn;
  v.Versjon = l.versjon;
  l.uker = uker;

  auto romfeil = [&](std::string_view hva, std::int32_t behov) {
    melding_blokk({"Feil ved dimmensjonering av data for data tilh/rende", "detaljert vannkraft beskrivelse",
                   std::string(hva), "Behov: " + format_i(behov, 4), "Ta kontakt med programleverand/r.",
                   "Oppgaven avbrytes"});
    return 1;
  };
  // Space is made only once, with 900 modules and 100 pumps to spare for files merged in later. A
  // first file of 30 modules gives 930 places, so a second one of 20 needs 50 and fits. The
  // vectors are not enlarged afterwards; too little room is an error.
  if (v.Moduler.empty()) v.Moduler.resize(static_cast<std::size_t>(v.AntModuler) + 900);
  if (v.Pumper.empty()) v.Pumper.resize(static_cast<std::size_t>(v.AntPumper) + 100);
  if (static_cast<std::int32_t>(v.Moduler.size()) < v.AntModuler)
    return romfeil("Det er ikke avsatt plass for alle moduler.", v.AntModuler);
  if (static_cast<std::int32_t>(v.Pumper.size()) < v.AntPumper)
    return romfeil("Det er ikke avsatt plass for alle pumper.", v.AntPumper);

  for (std::int32_t k = 1; k <= ant_mod; ++k) {
    // Places count from 1. With 30 modules held, the first one of this file goes to place 31.
    Vannkraftmodul& m = v.modul(moduler_holdt + k);
    InitModul(m);
    if (l.les_modul(m, k) != 0) return 1;
  }
  // Comes after the module loop because each pump searches the modules for its connection.
  for (std::int32_t k = 1; k <= ant_pump; ++k) {
    Pumpe& p = v.pumpe(pumper_holdt + k);
    InitPumpe(p);
    if (l.les_pumpe(p, k) != 0) return 1;
  }
  return 0;
}

}  // namespace vardolin
