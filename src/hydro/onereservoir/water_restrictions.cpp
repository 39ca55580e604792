// The water-restriction file reader, the restriction curve tables and the
// merge of staged entries into the curves.
#include "hydro/onereservoir/water_restrictions.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "config/environment/environment.hpp"
#include "hydro/curves/week_curves.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"

namespace vardolin {

// Every number outside 1..4 gives the bypass table, not just 5, so callers must check the type
// first. The reader does so, and the loops below stay within 1..kVannrestriksjonTyper.
Restriksjonstabell& Vannrestriksjon::tabell(std::int32_t type) {
  switch (type) {
    case 1: return MaksMagasinTabell;
    case 2: return MinMagasinTabell;
    case 3: return MaksVannforingTabell;
    case 4: return MinVannforingTabell;
    default: return MinForbitappingTabell;
  }
}

const Restriksjonstabell& Vannrestriksjon::tabell(std::int32_t type) const {
  // The cast lets both overloads share one switch. The other overload only picks a member, and the
  // result is const again on return.
  return const_cast<Vannrestriksjon*>(this)->tabell(type);
}

namespace {

constexpr std::string_view kFilnavn = "VANNRESTRIKSJON";
// Text beyond column 60 never reaches the list reading, so numbers placed there are not seen.
constexpr std::size_t kLinjebredde = 60;
constexpr std::size_t kBufferbredde = 80;

// The text reporting a value out of range, by type (the letters of types 3
// and 5 are ISO 8859-1 bytes).
constexpr std::array<std::string_view, 5> kVerdifeil{
    " Feil, maksimal magasin restriksjon",
    " Feil, minimal magasin restriksjon",
    " Feil, maksimal vassf\xF8rings restriksjon",
    " Feil, minimal vassf\xF8rings restriksjon",
    " Feil, p\xE5lagt forbitappings restriksjon",
};

void linje(std::string_view tekst) { console_write_line(tekst); }

// One line of the file, cut to the counted width. Returns the read status.
int les_linje(int unit, std::string& buffer) {
  const int s = read_line(unit, buffer);
  if (s == 0 && buffer.size() > kLinjebredde) buffer.resize(kLinjebredde);
  return s;
}

void lesefeil(const std::string& buffer) {
  linje("");
  linje(" Feil ved lesing av restriksjonsfil for linje ");
  std::string b = buffer.substr(0, std::min(buffer.size(), kBufferbredde));
  // The line is padded to a fixed 80 columns, so a short or empty buffer also gives a full-width
  // echo.
  b.resize(kBufferbredde, ' ');
  linje(" " + b);
  linje(" sjekk f.eks. bruk av o istf 0!");
}

// Skips n lines; false at the end of the file.
bool hopp_over(int unit, std::int32_t n, std::string& buffer) {
  for (std::int32_t i = 0; i < n; ++i) {
    if (les_linje(unit, buffer) != 0) return false;
  }
  return true;
}

bool innenfor(std::int32_t type, float v, float grense) {
  // Type 5 must be strictly above 0, while the other types accept 0, for instance a minimum
  // reservoir of 0. The upper limit itself is accepted for all.
  if (type == 5) return v > 0.0f && v <= grense;
  return v >= 0.0f && v <= grense;
}

float grense_for(std::int32_t type, std::size_t i, std::span<const float> volum, std::span<const float> vannforing,
                 std::span<const float> forbi) {
  std::span<const float> liste = type <= 2 ? volum : (type <= 4 ? vannforing : forbi);
  // A module without an entry in the limit list gets limit 0. Types 1 to 4 then accept only the
  // value 0, and type 5 accepts nothing.
  return i < liste.size() ? liste[i] : 0.0f;
}

}  // namespace

// Reads blocks of one header line (module, type, count, flag, text) followed by `count` lines of
// first week, last week and value. Each block goes into the table of its type in the module's
// entry. Some errors are only reported and the block skipped or adjusted; others set the status to
// -1, and those that lose the place in the file also stop the reading.
int LesVannrestriksjoner(std::int32_t antall_moduler, std::span<const std::int32_t> modulnummer, std::int32_t uker,
                         std::span<Vannrestriksjon> poster, std::span<const float> maks_volum,
                         std::span<const float> maks_vannforing, std::span<const float> maks_forbitapping) {
  (void)uker;
  int status = 0;
  // With the switch off the file is not touched, and the entries stay as the caller passed them.
  if ((Miljobrytere.Vannrestriksjonsbryter & 1) == 0) return status;

  std::string navn(kFilnavn);
  BUILD_FILENAME(navn, "", "DATA");
  const int unit = FREE_UNIT();
  if (unit == 0) return status;
  // A file that cannot be opened counts as no restrictions: the status stays 0 and nothing is
  // written.
  if (opeseq(unit, navn, "OLD", "READ") != 0) {
    (void)CLOSE_UNIT(unit);
    return status;
  }

  // The count is cut to the shorter of the two lists, so a module found below has both a number
  // and an entry.
  const std::int32_t antall = std::min<std::int32_t>(
      antall_moduler, static_cast<std::int32_t>(std::min(modulnummer.size(), poster.size())));
  bool forste_hode = true;
  std::string buffer;
  for (;;) {
    if (les_linje(unit, buffer) != 0) {
      linje("");
      linje(" Sluttlinje mangler i  VANNRESTRIKSJON.DATA");
      linje("");
      break;
    }
    std::int32_t modnr = 0;
    {
      // The module number is read alone first, because an end line need not carry the other header
      // fields.
      ListReader leser(lines_of(buffer));
      const int s = leser.read(modnr);
      if (s == kIoEnd) break;  // a blank line ends the file
      if (s != 0) {
        lesefeil(buffer);
        status = -1;
        break;
      }
    }
    // A negative number ends the file only after a full header has been read; on the first header
    // it is handled as an ordinary module number.
    if (modnr < 0 && !forste_hode) break;  // the end line

    std::int32_t type = 0;
    std::int32_t n = 0;
    std::int32_t flagg = 0;
    std::string merke;
    {
      ListReader leser(lines_of(buffer));
      if (leser.read(modnr, type, n, flagg, merke) != 0) break;
    }
    forste_hode = false;

    // The count decides both the table size and how many lines belong to the block. With a bad
    // count the next header cannot be located, so reading stops.
    if (n < 1 || n > kMaksVannrestriksjoner) {
      linje("");
      linje(" Feil i antall restriksjoner for modul " + format_i(modnr, 5) + " verdi ikke tillatt: " +
            format_i(n, 5));
      linje(" Lesing av VANNRESTRIKSJON.DATA avsluttes.");
      status = -1;
      break;
    }

    std::int32_t m = 0;
    for (std::int32_t i = 1; i <= antall; ++i) {
      if (modulnummer[static_cast<std::size_t>(i - 1)] == modnr) {
        m = i;
        break;
      }
    }
    if (m == 0) {
      linje("");
      linje(" Modulnummer eksisterer ikke for modul " + format_i(modnr, 5));
      linje("");
      // The block's n lines must be passed over, or its first restriction line would be taken for
      // the next header.
      if (!hopp_over(unit, n, buffer)) break;
      continue;
    }
    if (flagg != 1 && flagg != 2) {
      linje("");
      linje(" Ukorrekt restriksjonsflagg for modul " + format_i(modnr, 5) + " verdi (1 eller 2)" +
            format_i(flagg, 4));
      linje("");
      // A wrong flag is replaced by 1 and the block is still used; the status is not changed.
      flagg = 1;
    }
    Vannrestriksjon& post = poster[static_cast<std::size_t>(m - 1)];
    post.Modulnr = modnr;
    // The mark is set before the type check, so a marked entry may have only empty tables.
    // FlettRestriksjoner therefore also tests Antall.
    post.HarRestriksjoner = true;

    if (type < 1 || type > kVannrestriksjonTyper) {
      linje("");
      linje(" Ulovlig type restriksjon for modul " + format_i(modnr, 4) + " verdi ikke tillatt: " +
            format_i(type, 4));
      linje("");
      if (!hopp_over(unit, n, buffer)) break;
      continue;
    }

    // A later block of the same type replaces the earlier one.
    Restriksjonstabell& tab = post.tabell(type);
    tab.Antall = n;
    // The zeros matter if reading breaks off: an entry never reached has weeks 0 to 0, which
    // becomes the empty range 1..0 in the merge.
    tab.Startuker.assign(static_cast<std::size_t>(n), 0);
    tab.Sluttuker.assign(static_cast<std::size_t>(n), 0);
    tab.Verdier.assign(static_cast<std::size_t>(n), 0.0f);
    // Only the two reservoir types keep their flag; for types 3 to 5 it is checked but not stored.
    if (type == 1) post.MaksMagasinFlagg = flagg;
    if (type == 2) post.MinMagasinFlagg = flagg;

    bool avbrutt = false;
    for (std::int32_t k = 0; k < n; ++k) {
      const auto ku = static_cast<std::size_t>(k);
      if (les_linje(unit, buffer) != 0) {
        lesefeil(buffer);
        avbrutt = true;
        break;
      }
      ListReader leser(lines_of(buffer));
      if (leser.read(tab.Startuker[ku], tab.Sluttuker[ku], tab.Verdier[ku]) != 0) {
        lesefeil(buffer);
        avbrutt = true;
        break;
      }
    }
    if (avbrutt) {
      status = -1;
      break;
    }

    // The limit lists follow the position of the module in `modulnummer`, not its number.
    const float grense = grense_for(type, static_cast<std::size_t>(m - 1), maks_volum, maks_vannforing,
                                    maks_forbitapping);
    // The checks wait until the whole block is read, and the loop goes on after an error, so one
    // run reports all bad entries of the block. Rejected values stay in the table; the status of
    // -1 is what tells the caller.
    for (std::int32_t k = 0; k < n; ++k) {
      const auto ku = static_cast<std::size_t>(k);
      if (!innenfor(type, tab.Verdier[ku], grense)) {
        linje("");
        linje(std::string(kVerdifeil[static_cast<std::size_t>(type - 1)]) + " for modul " + format_i(modnr, 5) +
              " verdi ikke tillatt: " + format_f(tab.Verdier[ku], 10, 4));
        linje("");
        status = -1;
      }
      // An interval cannot wrap around the year end: weeks 40 to 10 are an error and must be given
      // as 40 to 52 and 1 to 10.
      if (tab.Sluttuker[ku] < tab.Startuker[ku]) {
        linje("");
        linje(" Ukorrekt ukeintervall for modul " + format_i(modnr, 5) + " startuke, sluttuke " +
              format_i(tab.Startuker[ku], 4) + "/" + format_i(tab.Sluttuker[ku], 4));
        linje("");
        status = -1;
      }
    }
  }

  (void)CLOSE_UNIT(unit);
  linje("");
  if (status == 0) {
    linje(" Filen VANNRESTRIKSJON.DATA er lest uten feil");
  } else {
    linje(" Filen VANNRESTRIKSJON.DATA er lest med feil ");
  }
  return status;
}

// ------------------------------------------------------------ curve tables

void Restriksjonskurver::tildel(std::int32_t moduler, std::int32_t kapasitet) {
  // The capacity is at least 1 and the module count never negative, so the size products below are
  // valid even for odd input. Earlier curves are wiped, as every count returns to 0.
  AntModuler = std::max(moduler, 0);
  Kapasitet = std::max(kapasitet, 1);
  const auto kurver = static_cast<std::size_t>(AntModuler) * kRestriksjonskurveTyper;
  antpkt.assign(kurver, 0);
  uker.assign(kurver * static_cast<std::size_t>(Kapasitet), 0);
  verdier.assign(kurver * static_cast<std::size_t>(Kapasitet), 0.0f);
}

// The dimensions go to 0 together with the arrays, so a later merge finds no valid module and
// returns without indexing them.
void Restriksjonskurver::frigi() {
  antpkt = {};
  uker = {};
  verdier = {};
  AntModuler = 0;
  Kapasitet = 0;
}

float Restriksjonskurver::verdi(std::int32_t uke, std::int32_t m, std::int32_t k, std::int32_t syklus) const {
  // The count from AntPkt goes along because the stored lists have room for Kapasitet points, and
  // places after the count are not part of the curve.
  return UkekurveVerdi(uke, ukeliste(m, k), verdiliste(m, k), AntPkt(m, k), syklus);
}

// ------------------------------------------------------------------ merge

void FlettRestriksjonstabell(std::int32_t antall_moduler, std::int32_t W, const Restriksjonstabell& tabell,
                             std::int32_t m, std::int32_t t, Restriksjonskurver& kurver) {
  if (m < 1 || m > std::min(antall_moduler, kurver.AntModuler) || t < 1 || t > kRestriksjonskurveTyper || W < 1) {
    return;
  }
  std::vector<float> x(static_cast<std::size_t>(W));
  // The curve is first spread out to one value per week, so that the entries can overwrite whole
  // weeks without regard to where its points lie.
  for (std::int32_t k = 1; k <= W; ++k) x[static_cast<std::size_t>(k - 1)] = kurver.verdi(k, m, t, W);

  const std::int32_t antall =
      std::min<std::int32_t>(tabell.Antall, static_cast<std::int32_t>(std::min(
                                                {tabell.Startuker.size(), tabell.Sluttuker.size(), tabell.Verdier.size()})));
  for (std::int32_t j = 0; j < antall; ++j) {
    const auto ju = static_cast<std::size_t>(j);
    const std::int32_t fra = std::max(tabell.Startuker[ju], 1);
    const std::int32_t til = std::min(tabell.Sluttuker[ju], W);
    if (tabell.Sluttuker[ju] < tabell.Startuker[ju]) continue;
    // Entries are applied in table order, so where two overlap the later one wins. Weeks are cut
    // to 1..W: an entry for 50 to 60 with W = 52 sets weeks 50 to 52.
    for (std::int32_t k = fra; k <= til; ++k) x[static_cast<std::size_t>(k - 1)] = tabell.Verdier[ju];
  }

  std::vector<std::int32_t> pu;
  std::vector<float> pv;
  // W + 2 places are enough: two points at week 1, at most one for each of the weeks 2..W, and the
  // closing point.
  pu.reserve(static_cast<std::size_t>(W) + 2);
  pv.reserve(static_cast<std::size_t>(W) + 2);
  auto legg_til = [&](std::int32_t uke, float v) {
    pu.push_back(uke);
    pv.push_back(v);
  };
  float c = x[0];
  std::int32_t w = 1;
  legg_til(1, c);
  // Week 1 is entered twice, so even a constant curve gets three points: 1, 1 and W.
  legg_til(1, c);
  for (std::int32_t k = 1; k <= W; ++k) {
    const float xk = x[static_cast<std::size_t>(k - 1)];
    // Exact comparison works for the merged steps, since each week of an entry holds the same
    // copied value. Where the old curve slopes, every week differs and gets its own point.
    if (xk != c) {
      // The old level is closed in the week before the change, keeping the step within one week.
      // Level 100 with 50 in weeks 10 to 20 and W = 52 gives 1, 1, 9, 10, 20, 21, 52. A level
      // lasting one week already has its point and needs no second.
      if (k - 1 > w) legg_til(k - 1, c);
      legg_til(k, xk);
      c = xk;
      w = k;
    }
  }
  legg_til(W, c);

  // The cut keeps the writes inside this curve's own places; points beyond Kapasitet are dropped.
  const auto n = std::min<std::size_t>(pu.size(), static_cast<std::size_t>(kurver.Kapasitet));
  for (std::size_t i = 0; i < n; ++i) {
    kurver.Uker(static_cast<std::int32_t>(i) + 1, m, t) = pu[i];
    kurver.Verdier(static_cast<std::int32_t>(i) + 1, m, t) = pv[i];
  }
  kurver.AntPkt(m, t) = static_cast<std::int32_t>(n);
}

void FlettRestriksjoner(std::int32_t antall_moduler, std::int32_t W, std::vector<Vannrestriksjon>& poster,
                        Restriksjonskurver& kurver) {
  const std::int32_t n = std::min<std::int32_t>(antall_moduler, static_cast<std::int32_t>(poster.size()));
  for (std::int32_t m = 1; m <= n; ++m) {
    const Vannrestriksjon& post = poster[static_cast<std::size_t>(m - 1)];
    if (!post.HarRestriksjoner) continue;
    for (std::int32_t t = 1; t <= kVannrestriksjonTyper; ++t) {
      // A type without entries leaves its curve and point count as they were.
      if (post.tabell(t).Antall > 0) FlettRestriksjonstabell(antall_moduler, W, post.tabell(t), m, t, kurver);
    }
  }
  // The entries are used up by the merge. RestriksjonerTilUketabell empties the same list, so
  // whichever of the two runs first leaves nothing for the other.
  FrigiVannrestriksjoner(antall_moduler, poster);
}

void FrigiRestriksjonstabell(Restriksjonstabell& tabell) {
  tabell.Startuker = {};
  tabell.Sluttuker = {};
  tabell.Verdier = {};
  // The count must drop to 0 with the lists, as loops elsewhere run up to Antall.
  tabell.Antall = 0;
}

void FrigiVannrestriksjoner(std::int32_t antall_moduler, std::vector<Vannrestriksjon>& poster) {
  (void)antall_moduler;
  if (poster.empty()) return;
  for (Vannrestriksjon& post : poster) {
    for (std::int32_t t = 1; t <= kVannrestriksjonTyper; ++t) FrigiRestriksjonstabell(post.tabell(t));
  }
  poster = {};
}

void RestriksjonerTilUketabell(std::int32_t n, std::vector<Vannrestriksjon>& poster, std::int32_t W,
                               std::span<std::int32_t> maks_flagg, std::span<std::int32_t> min_flagg,
                               std::span<std::int32_t> antall_maks_vannforing, std::span<float> uketabell,
                               std::span<const std::int32_t> p) {
  if (poster.empty()) return;
  const std::int32_t antall = std::min<std::int32_t>(n, static_cast<std::int32_t>(poster.size()));
  // q inverts p: p = {3, 1, 2} gives q[3] = 1, q[1] = 2 and q[2] = 3. Place 0 is unused, a module
  // missing from p keeps 0, and of duplicates in p the last one counts.
  std::vector<std::int32_t> q(static_cast<std::size_t>(std::max(n, 0)) + 1, 0);
  for (std::int32_t k = 1; k <= n && static_cast<std::size_t>(k) <= p.size(); ++k) {
    const std::int32_t pk = p[static_cast<std::size_t>(k - 1)];
    if (pk >= 1 && pk <= n) q[static_cast<std::size_t>(pk)] = k;
  }
  for (std::int32_t i = 1; i <= antall; ++i) {
    const Vannrestriksjon& post = poster[static_cast<std::size_t>(i - 1)];
    if (!post.HarRestriksjoner) continue;
    const auto iu = static_cast<std::size_t>(i - 1);
    // Flags and counts are stored by the module's own position i, while the week table below uses
    // its place `mod` from q. They are therefore set even for a module without a place.
    if (iu < maks_flagg.size()) maks_flagg[iu] = post.MaksMagasinFlagg;
    if (iu < min_flagg.size()) min_flagg[iu] = post.MinMagasinFlagg;
    if (iu < antall_maks_vannforing.size()) antall_maks_vannforing[iu] = post.MaksVannforingTabell.Antall;
    const std::int32_t mod = q[static_cast<std::size_t>(i)];
    if (mod < 1) continue;
    for (std::int32_t t = 1; t <= kVannrestriksjonTyper; ++t) {
      const Restriksjonstabell& tab = post.tabell(t);
      for (std::int32_t j = 0; j < tab.Antall && static_cast<std::size_t>(j) < tab.Verdier.size(); ++j) {
        const auto ju = static_cast<std::size_t>(j);
        if (tab.Sluttuker[ju] < tab.Startuker[ju]) continue;
        for (std::int32_t w = std::max(tab.Startuker[ju], 1); w <= std::min(tab.Sluttuker[ju], W); ++w) {
          // The type varies fastest, then the week, then the module. For mod = 2, W = 52, w = 3
          // and t = 1 the position is 54 * kRestriksjonskurveTyper.
          const auto pos = static_cast<std::size_t>(((mod - 1) * W + w - 1) * kRestriksjonskurveTyper + t - 1);
          if (pos < uketabell.size()) uketabell[pos] = tab.Verdier[ju];
        }
      }
    }
  }
  poster = {};
}

}  // namespace vardolin
