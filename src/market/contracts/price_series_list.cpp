// The data set's price-series list (see price_series_list.hpp).
#include "market/contracts/price_series_list.hpp"

#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace vardolin {

namespace {

// Keeps a list of price series in which a name is looked up before it is read, so the area and its
// objects can share a record and refer to it by 1-based position. `InkluderPrisrekker` settles the
// area's series first and then walks the objects; for a name not found, `les_ny` appends and reads
// a record and `sjekk` compares it with the data period, printing both sides through `meld_feil`
// on a mismatch. Positions stay valid when the list grows, but references to records do not.
struct Mismatch {
  bool timer = false;
  std::int32_t k = 0;
  std::int32_t krav_timer = 0;
  std::int32_t rekke_timer = 0;
};

// Both sides of the comparison are printed whichever check failed. The start and end weeks are
// shown for information, as `sjekk` does not compare them; the hour lines appear only when an hour
// difference was the cause.
void meld_feil(const PrisRekke& rekke, const Prisrekkekrav& krav, const Mismatch& m) {
  auto linje = [](std::string_view label, std::int32_t verdi) {
    console_write_line(" " + std::string(label) + format_i(verdi, 4));
  };
  console_write_line("");
  console_write_line(" Feil ved inkludering av prisrekke i datasett.");
  console_write_line(" Prisrekka dekker ikke kravene i datasett.");
  console_write_line(" Navn prisrekke:               " + std::string(trimmed(rekke.Serienavn)));
  linje("Start}r datasett:             ", krav.Startaar);
  linje("Start}r prisrekke:            ", rekke.STARTAAR);
  linje("Antall }r datasett:           ", krav.Aar);
  linje("Antall }r prisrekke:          ", rekke.NSIM);
  linje("Startuke datasett:            ", krav.Startuke);
  linje("Startuke prisrekke:           ", rekke.JSTART);
  linje("Sluttuke datasett:            ", krav.Sluttuke);
  linje("Sluttuke prisrekke:           ", rekke.JSLUTT);
  linje("Antall prisavsnitt datasett:  ", static_cast<std::int32_t>(krav.Timer.size()));
  linje("Antall prisavsnitt prisrekke: ", rekke.NPENM);
  if (m.timer) {
    linje("Antall timer i prisavsnitt:   ", m.k);
    linje("Antall timer datasett:        ", m.krav_timer);
    linje("Antall timer prisrekke:       ", m.rekke_timer);
  }
  console_write_line(" Beregningene avbrytes");
  console_write_line("");
}

// The checks of a newly read series; `timer` holds the hours it must match
// (the area's for the area's series, else the data set's).
int sjekk(const PrisRekke& rekke, const Prisrekkekrav& krav, std::span<const std::int32_t> timer) {
  const auto nLP = static_cast<std::int32_t>(krav.Timer.size());
  Mismatch m;
  bool feil = false;
  // The checks are chained and the first failure decides. A start year or length of 0 or less
  // switches off its own check. With a data period from 1995 over 3 years and a series from 1990,
  // the series needs at least 5 + 3 = 8 years.
  if (krav.Startaar > 0 && krav.Startaar < rekke.STARTAAR) {
    feil = true;
  } else if (krav.Aar > 0 && rekke.NSIM < (krav.Startaar - rekke.STARTAAR) + krav.Aar) {
    feil = true;
  } else if (rekke.NPENM != nLP) {
    feil = true;
  } else {
    for (std::int32_t k = 1; k <= nLP; ++k) {
      // An hour count absent on either side is taken as 0, so it agrees only with a 0 on the other
      // side.
      const std::int32_t h =
          k <= static_cast<std::int32_t>(timer.size()) ? timer[static_cast<std::size_t>(k - 1)] : 0;
      const std::int32_t hr = (rekke.Ntimen.has_storage() && k <= rekke.Ntimen.extent(1)) ? rekke.Ntimen(k) : 0;
      if (h != hr) {
        // Only the first differing load period is kept for the message.
        m = {true, k, h, hr};
        feil = true;
        break;
      }
    }
  }
  if (!feil) return 0;
  meld_feil(rekke, krav, m);
  return 1;
}

// Returns 0 for no match, which is free because positions start at 1. The comparison uses the name
// stored in the record, which `les_ny` does not set itself; it relies on the reader to fill it.
std::int32_t finn(const Prisrekkeliste& liste, std::string_view navn) {
  const std::string_view t = trimmed(navn);
  for (std::int32_t i = 1; i <= liste.Antall; ++i) {
    if (trimmed(liste.rekke(i).Serienavn) == t) return i;
  }
  return 0;
}

// Adds a new record at the end of the list and reads `navn` into it.
int les_ny(Prisrekkeliste& liste, std::int32_t uker, std::string_view navn, const Prisrekkeleser& leser,
           std::int32_t& indeks) {
  if (liste.Antall >= kPrisrekkeVekst) UtvidPrisrekker(liste, kPrisrekkeVekst);
  // Counted before the read, so a record whose read fails stays in the list and `indeks` already
  // points at it.
  ++liste.Antall;
  indeks = liste.Antall;
  // The reference must be taken after the growth above, since enlarging replaces the vector and
  // would leave an earlier reference dangling.
  PrisRekke& rekke = liste.rekke(indeks);
  const std::string navn60(trimmed(fixed_width(navn, 60)));
  if (leser) return leser(uker, 0, navn60, rekke);
  return LesPrisdata(uker, 0, navn60, rekke);
}

}  // namespace

void UtvidPrisrekker(Prisrekkeliste& liste, std::int32_t n) {
  if (n <= 0) return;
  std::vector<PrisRekke> ny(static_cast<std::size_t>(liste.Kapasitet + n));
  // Records are moved to the same positions in the new vector, so stored indexes keep their
  // meaning; the places after them hold default records.
  for (std::int32_t i = 1; i <= liste.Antall; ++i) ny[static_cast<std::size_t>(i - 1)] = std::move(liste.rekke(i));
  liste.Rekker = std::move(ny);
  liste.Kapasitet += n;
}

int InkluderPrisrekker(Prisrekkeliste& liste, const Prisrekkekrav& krav, Prisrekkeomraade& omraade,
                       const Kategoritabell& kategorier, const Prisrekkeleser& leser) {
  if (trimmed(omraade.Prisserienavn).empty()) return 0;
  if (liste.Kapasitet == 0) {
    liste.Rekker.clear();
    liste.Antall = 0;
    UtvidPrisrekker(liste, kPrisrekkeVekst);
  }
  // The area's own series.
  if (liste.Antall == 0) {
    if (int s = les_ny(liste, omraade.Uker, omraade.Prisserienavn, leser, omraade.Prisserieindeks); s != 0) {
      return s;
    }
    // For the first series of the list the hours come from the area, but the number of load
    // periods is still that of `krav.Timer`.
    if (int s = sjekk(liste.rekke(omraade.Prisserieindeks), krav, omraade.Timer); s != 0) return s;
  } else if (std::int32_t funnet = finn(liste, omraade.Prisserienavn); funnet > 0) {
    // A series already in the list is neither read nor checked again; only its position is taken
    // over.
    omraade.Prisserieindeks = funnet;
  } else {
    if (int s = les_ny(liste, omraade.Uker, omraade.Prisserienavn, leser, omraade.Prisserieindeks); s != 0) {
      return s;
    }
    if (int s = sjekk(liste.rekke(omraade.Prisserieindeks), krav, krav.Timer); s != 0) return s;
  }
  // The own series of the objects of categories 6 and 7.
  if (omraade.Objekter == nullptr) return 0;
  Markedsobjekter& objekter = *omraade.Objekter;
  // The count read may exceed the places held, so the walk stops at the smaller of the two.
  const std::int32_t lest = std::min(objekter.AntallLest, objekter.Kapasitet);
  for (std::int32_t i = 1; i <= lest; ++i) {
    Markedsobjekt& objekt = objekter.objekt(i);
    // Categories are compared through the codes in the table, not with the numbers 6 and 7
    // themselves.
    if (objekt.KATNR != kategorier.kode(6) && objekt.KATNR != kategorier.kode(7)) continue;
    if (trimmed(objekt.Prisrekkenavn).empty()) continue;
    if (std::int32_t funnet = finn(liste, objekt.Prisrekkenavn); funnet > 0) {
      // Objects naming the same series share one record. With area series A and objects naming B,
      // B and A, two series are read and the object indexes become 2, 2 and 1.
      objekt.Prisrekkeindeks = funnet;
      continue;
    }
    if (int s = les_ny(liste, omraade.Uker, objekt.Prisrekkenavn, leser, objekt.Prisrekkeindeks); s != 0) {
      return s;
    }
    if (int s = sjekk(liste.rekke(objekt.Prisrekkeindeks), krav, krav.Timer); s != 0) return s;
  }
  return 0;
}

}  // namespace vardolin
