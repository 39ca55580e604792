// Restriction breach sums, their transfer and reset, and the report.
#include "stage/solve/breaches.hpp"

#include <algorithm>
#include <cstdio>

#include "stage/lpbuild/breach_columns.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"

namespace vardolin {

namespace {

// Accumulates restriction breaches of solved weeks as volume, energy and value, and turns the
// totals into a printed report. All steps share one array of thirteen sums, and the caller owns
// it. SummerBrudd adds a week to it, RullUkeverdier moves it to a buffer and merges it back, and
// the report reads it without changing it. Modules, positions and periods are 1-based, and an
// index outside its list makes the column be skipped instead of read.
template <class T>
bool inside(std::span<const T> s, std::int32_t i) {
  return i >= 1 && static_cast<std::size_t>(i) <= s.size();
}
// Does no range check of its own; callers test the index with inside first.
template <class T>
T at(std::span<const T> s, std::int32_t i) {
  return s[static_cast<std::size_t>(i - 1)];
}

// Energy equivalent of module k less that of its receiver r (when r >= 1).
double fall_energi(const Bruddvisning& v, std::int32_t k, std::int32_t r) {
  double h = at(v.energiekvivalent, k);
  // Without a valid receiver the full equivalent of k counts. With 1.2 at k and 0.5 at r the
  // result is 0.7.
  if (r >= 1 && inside(v.energiekvivalent, r)) h -= at(v.energiekvivalent, r);
  return h;
}

}  // namespace

void SummerBrudd(const Bruddvisning& v, Bruddsummer& sum, std::span<const double> x, double w, std::int32_t ncol,
                 std::span<const double> upper, const Kolonneinfo& info) {
  if (ncol <= 0) return;
  // The week's mean price with one balance step: prices and shares as 4-byte
  // reals.
  float snittpris = 0.0F;
  // Stops at the first period missing from either list. The shares are used as given, without
  // dividing by their sum: prices 30 and 50 with shares 0.25 and 0.75 give 45.
  for (std::int32_t j = 1; j <= v.nper && inside(v.pris, j) && inside(v.andel, j); ++j)
    snittpris += at(v.pris, j) * at(v.andel, j);
  // The shortest list sets the limit, so a ncol larger than the arrays cannot read past them.
  const auto n = std::min<std::size_t>({static_cast<std::size_t>(ncol), x.size(), upper.size(),
                                        info.Bruddtype.size(), info.Modul.size(), info.Avsnitt.size()});
  for (std::size_t c = 0; c < n; ++c) {
    const std::int32_t kode = info.Bruddtype[c];
    const std::int32_t modul = info.Modul[c];
    const std::int32_t avsnitt = info.Avsnitt[c];
    if (kode == kBruddTapping || kode == kBruddUnderMin) {
      const auto F = static_cast<float>(x[c]);
      // Written as a negated comparison so that a NaN is skipped too. For these codes modul is a
      // state position, which is translated to module k below.
      if (!(F > 0.000001F) || !inside(v.tilstandsrekkefolge, modul)) continue;
      const std::int32_t k = at(v.tilstandsrekkefolge, modul);
      if (!inside(v.energiekvivalent, k)) continue;
      double pris = snittpris;
      // Only a week with several balance steps needs a valid avsnitt; with one step the mean price
      // serves all columns.
      if (v.S != 1) {
        if (!inside(v.losningspris, avsnitt)) continue;
        pris = at(v.losningspris, avsnitt);
      }
      const double e = at(v.energiekvivalent, k);
      // With F = 2, e = 0.5, a price of 30 and w = 0.25 this adds 0.5 to the volume, 0.25 to the
      // energy and 7.5 to the value.
      sum[2] += F * w;
      sum[0] += F * e * w;
      sum[1] += F * e * pris * w;
    } else if (kode == kBruddMinStasjon || kode == kBruddMinForbi) {
      // The breach is what the column lacks of its upper bound, narrowed to float before the
      // threshold test.
      const auto D = static_cast<float>(upper[c] - x[c]);
      if (!(D > 0.000001F)) continue;
      std::int32_t p = 0;
      // Up to nmod the number is used directly as a state position; above it the position is
      // looked up by node. p stays 0 when no node matches, and the range check below then drops
      // the column.
      if (modul <= v.nmod) {
        p = modul;
      } else {
        for (std::size_t q = 0; q < v.nodeliste.size(); ++q) {
          if (v.nodeliste[q] == modul) {
            p = static_cast<std::int32_t>(q) + 1;
            break;
          }
        }
      }
      // A node found in no position has no module to charge.
      if (!inside(v.tilstandsrekkefolge, p) || !inside(v.losningspris, avsnitt)) continue;
      const std::int32_t k = at(v.tilstandsrekkefolge, p);
      if (!inside(v.energiekvivalent, k)) continue;
      const bool forbi = kode == kBruddMinForbi;
      const std::span<const std::int32_t> mottaker = forbi ? v.forbi_mottaker : v.tapp_mottaker;
      // A module with no entry in the receiver list gets 0, which makes fall_energi return its
      // full equivalent.
      const std::int32_t r = inside(mottaker, k) ? at(mottaker, k) : 0;
      const double DH = static_cast<double>(D) * fall_energi(v, k, r);
      const double pris = at(v.losningspris, avsnitt);
      // The offset selects the group of three: a bypass breach fills indices 3, 4 and 5 with
      // energy, value and volume.
      const std::size_t base = forbi ? 3 : 6;  // positions 4..6 or 7..9
      sum[base + 2] += D * w;
      sum[base] += w * DH;
      sum[base + 1] += pris * w * DH;
    }
  }
}

std::string RapporterBruddTekst(std::int32_t n, const Bruddsummer& sum, bool skriv_alt, std::string_view valuta) {
  const double ns = n >= 1 ? static_cast<double>(n) : 1.0;
  // The float constant widened to double, about 0.00999999978, so values differ slightly from a
  // scaling by the double 0.01.
  const double hundredel = static_cast<double>(0.01F);
  double s[9];
  for (int i = 0; i < 9; ++i) {
    // Only the value positions are scaled by the factor: a value sum of 250000 over 10 scenarios
    // becomes about 250.
    const bool verdi = i == 1 || i == 4 || i == 7;
    s[i] = (verdi ? sum[static_cast<std::size_t>(i)] * hundredel : sum[static_cast<std::size_t>(i)]) / ns;
  }
  std::string out;
  auto linje = [&](std::string_view tekst, double verdi) {
    append_a(out, tekst, 39);
    append_f(out, verdi, 20, 2);
    out += '\n';
  };
  auto verdilinje = [&](std::string_view tekst, double verdi) {
    append_a(out, tekst, 34);
    append_a(out, valuta, 3);
    append_a(out, "):", 3);
    append_f(out, verdi, 20, 2);
    out += '\n';
  };
  // The threshold applies to the average per scenario: a total of 0.000005 Mm3 over 10 scenarios
  // is 0.0000005 and counts as no breach.
  const bool brudd = s[2] > 0.000001 || s[5] > 0.000001 || s[8] > 0.000001;
  out += list_line(brudd ? " Brudd p\xE5 restriksjoner i sluttsimulering: "
                         : " Ingen brudd p\xE5 restriksjoner i sluttsimulering ");
  out += '\n';
  if (s[2] > 0.000001) {
    out += '\n';
    linje(" Akkumulert brudd paa min.mag  (Mm3) :", s[2]);
    linje(" Omregnet til energi           (GWh) :", s[0]);
    verdilinje(" Verdi avregnet til kraftpris  (M", s[1]);
  }
  if (s[5] > 0.000001) {
    out += '\n';
    linje(" Brudd paa forbitappingskrav   (Mm3) :", s[5]);
    linje(" Omregnet til energi           (GWh) :", s[3]);
    verdilinje(" Markedsverdi av denne energien(M", s[4]);
  }
  if (s[8] > 0.000001) {
    out += '\n';
    linje(" Brudd paa minimum stasj.vann. (Mm3) :", s[8]);
    linje(" Omregnet til energi           (GWh) :", s[6]);
    verdilinje(" Markedsverdi av denne energien(M", s[7]);
  }
  out += '\n';
  if (skriv_alt) {
    // These figures come from the raw sums and are not divided by n. The test also guards the
    // mean, which divides by the number of uses: 4 uses totalling 10 Mm3 print 2.50.
    if (sum[9] > 0.0) {
      out += list_line(" Bruk av negativ sikring ved kuttberegning: ");
      out += '\n';
      append_a(out, "   Antall     :", 15);
      append_i(out, static_cast<std::int64_t>(sum[9]), 20);
      out += '\n';
      append_a(out, "   Snitt      :", 15);
      append_f(out, sum[10] / sum[9], 20, 2);
      out += " (Mm3)\n";
      append_a(out, "   Maks       :", 15);
      append_f(out, sum[11], 20, 2);
      out += " (Mm3)\n";
      append_a(out, "   Siste iter :", 15);
      append_i(out, static_cast<std::int64_t>(sum[12]), 20);
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

void RapporterBrudd(std::int32_t n, const Bruddsummer& sum, bool skriv_alt, std::string_view valuta) {
  const std::string tekst = RapporterBruddTekst(n, sum, skriv_alt, valuta);
  // Through the console sink, which gives a terminal its letters in UTF-8.
  console_write(tekst);
}

namespace {
// Buffer order: volumes, energies, values, then 10..13 (0-based positions).
constexpr std::array<std::size_t, 13> kRekkefolge = {2, 5, 8, 0, 3, 6, 1, 4, 7, 9, 10, 11, 12};
}  // namespace

void RullUkeverdier(Bruddsummer& sum, std::span<double, 13> buf, bool ut) {
  if (ut) {
    // Copying must precede the fill. The first buffer entries are sum[2], sum[5] and sum[8], the
    // three volumes; merging uses the same table, so each figure returns to its own place.
    for (std::size_t j = 0; j < 13; ++j) buf[j] = sum[kRekkefolge[j]];
    sum.fill(0.0);
    return;
  }
  // The largest draw-down and the last iteration of a use are maxima of
  // what every process saw, not sums.
  for (std::size_t j = 0; j < 11; ++j) sum[kRekkefolge[j]] += buf[j];
  sum[11] = std::max(sum[11], buf[11]);
  sum[12] = std::max(sum[12], buf[12]);
  // Emptied so that merging the same buffer again does not count its amounts twice.
  std::fill(buf.begin(), buf.end(), 0.0);
}

// The end of the range is exclusive, so indices 0..8 are cleared and the negative-safety
// statistics keep accumulating, unlike the move out in RullUkeverdier, which clears them as well.
void NullstillBruddsummer(Bruddsummer& sum) { std::fill(sum.begin(), sum.begin() + 9, 0.0); }

}  // namespace vardolin
