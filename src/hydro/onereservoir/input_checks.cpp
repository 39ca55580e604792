// The gauge-name list and the input checks with their report box.
#include "hydro/onereservoir/input_checks.hpp"

#include <algorithm>

#include "config/message/message.hpp"
#include "hydro/curves/week_curves.hpp"
#include "util/console/console_mode.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/answer_reader.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {

namespace {

constexpr std::int32_t kMeldingFullListe = 4112;
constexpr std::int32_t kMeldingInndata = 4130;
constexpr std::int32_t kMeldingPumpe = 4131;

void linje(std::string_view t) { console_write_line(t); }

std::string venstre(std::string_view t, std::size_t bredde) { return fixed_width(t, bredde); }

// Sets the trimmed text against the right edge: "A12" in width 5 becomes two blanks and "A12".
// Text that is too long keeps its first characters, so the result is exactly `bredde` wide and the
// box edge stays in line.
std::string hoyre(std::string_view t, std::size_t bredde) {
  const std::string_view s = trimmed_both(t);
  if (s.size() >= bredde) return std::string(s.substr(0, bredde));
  return std::string(bredde - s.size(), ' ') + std::string(s);
}

// Console line and, when the message record left an open unit, the same
// line there.
void begge(std::string_view t, std::int32_t unit) {
  linje(t);
  if (unit != kMessageNoUnit && unit_is_open(unit)) (void)write_line(unit, t);
}

// The input-error report. `etikettlinje`: label line with etikett1;
// `uke` > 0 with `tekst3`: the week-and-point line instead. Returns true
// when the values were written in exponent form.
bool rapport(std::string_view modulnavn, bool etikettlinje, bool ukelinje, std::string_view tekst3,
             std::int32_t uke, std::int32_t punkt, std::string_view etikett1, std::string_view etikett2,
             float innlest, float annen) {
  const std::string fem(5, ' ');
  // The heading goes to the console alone, because the message unit is not known until
  // SkrivMelding has run.
  linje("");
  linje(fem + std::string(64, '*'));
  linje(fem + "*" + std::string(9, ' ') + "FEIL I INNGANGSDATA FOR " + venstre(modulnavn, 20) + std::string(9, ' ') +
        "*");
  linje(fem + "*" + std::string(62, ' ') + "*");

  Meldingspost post;
  post.code = kMeldingInndata;
  post.names[0] = std::string(modulnavn.substr(0, std::min<std::size_t>(20, modulnavn.size())));
  SkrivMelding(post, 1);
  // Must be read after SkrivMelding, since the lines below follow the message to the unit it left
  // in the record.
  const std::int32_t unit = post.unit;

  if (etikettlinje) {
    std::string l = fem + "*" + std::string(4, ' ') + "FEIL INNLEST VERDI:" + format_a(etikett1, 38);
    // The text so far is 5 + 1 + 4 + 19 + 38 = 67 characters; padding to 68 puts the closing star
    // in column 69, under the end of the star line (5 + 64).
    l.resize(68, ' ');
    begge(l + "*", unit);
  }
  if (ukelinje) {
    begge(fem + "*" + std::string(4, ' ') + "I UKE NR." + format_i(uke, 4) + "  (KNEKKPUNKT NR." + format_i(punkt, 3) +
              ") ER " + format_a(etikett1, 20) + "*",
          unit);
    begge(fem + "*" + std::string(4, ' ') + "FOR " + format_a(tekst3, 3) + "  :" + std::string(48, ' ') + "*", unit);
  }
  // One value below 0.01, negative ones included, switches both to exponent form, since two
  // decimals would show 0.004 as 0.00.
  const bool eksponent = innlest < 0.01f || annen < 0.01f;
  auto tall = [&](float v) {
    // Both forms fill 24 characters (15 + 9 or 10 + 14), so the closing star keeps its column
    // whichever is chosen.
    return eksponent ? format_e(v, 15, 7) + std::string(9, ' ') : format_f(v, 10, 2) + std::string(14, ' ');
  };
  begge(fem + "*" + std::string(17, ' ') + "INNLEST VERDI" + std::string(7, ' ') + ":" + tall(innlest) + "*", unit);
  begge(fem + "*" + std::string(17, ' ') + format_a(etikett2.substr(0, std::min<std::size_t>(20, etikett2.size())), 20) +
            ":" + tall(annen) + "*",
        unit);
  begge(fem + std::string(64, '*'), unit);
  begge("", unit);
  // The closing call comes after the last box line, and only when the message left a unit.
  if (unit != kMessageNoUnit) SkrivMeldingSlutt(unit);

  // Type-ahead is dropped so that the user sees the report; only someone at
  // the console is asked to press RETURN (the end of input ends the wait).
  FLEX_CLEAR();
  int line_mode = 0;
  int inn = 5;
  int ut = 6;
  int batch = 0;
  CONSOLE_MODE(line_mode, inn, ut, batch);
  if (batch == 0) {
    console_write("+TAST RETURN...................:");
    std::string svar;
    int feil = 0;
    (void)console_read_line(svar, 0, feil);
  }
  return eksponent;
}

}  // namespace

// Looks the name up and appends it when it is new. `navn` itself is rewritten to the form used for
// the comparison, so the caller gets the shortened name back. `indeks` is a 1-based position and
// is left unchanged when the list is full.
int FinnEllerLeggTilSerienavn(std::int32_t& indeks, Serienavnliste& liste, std::int32_t maks, std::string& navn) {
  // The cut comes before the zeros are removed, so leading blanks and zeros use up part of the
  // width.
  if (navn.size() > kSerienavnBredde) navn.resize(kSerienavnBredde);
  navn = std::string(without_leading_blanks(navn));
  // Zeros and the blanks between them are peeled off one at a time, so "0012" and "0 012" both
  // become "12" and match the same entry. A name of zeros alone ends up empty.
  while (!navn.empty() && navn[0] == '0') {
    navn[0] = ' ';
    navn = std::string(without_leading_blanks(navn));
  }
  const std::string_view nokkel = trimmed_both(navn);
  // The size test is needed because the count can be one more than the names stored after an
  // overflow.
  for (std::int32_t i = 1; i <= liste.antall && static_cast<std::size_t>(i) <= liste.navn.size(); ++i) {
    if (trimmed_both(liste.navn[static_cast<std::size_t>(i - 1)]) == nokkel) {
      indeks = i;
      return 0;
    }
  }
  liste.antall += 1;
  if (liste.antall <= maks) {
    liste.navn.resize(static_cast<std::size_t>(liste.antall));
    liste.navn.back() = std::string(trimmed(navn));
    indeks = liste.antall;
    return 0;
  }
  // A count of maks + 1 marks the overflow. Setting it here keeps repeated failures from raising
  // it further: with maks = 50 it stays at 51.
  liste.antall = maks + 1;
  linje("");
  linje(" " + std::string(61, '*'));
  linje(" *" + std::string(7, ' ') + "Maksimalt" + format_i(maks, 4) + " tilsigsserier kan leses inn" +
        std::string(11, ' ') + "*");
  linje(" *" + std::string(6, ' ') + std::string(43, '-') + std::string(10, ' ') + "*");
  linje(" *" + std::string(4, ' ') + "Serien " + hoyre(navn, kSerienavnBredde) + " er serie nr." +
        format_i(liste.antall, 4) + " i ditt datasett" + std::string(9, ' ') + "*");
  linje(" " + std::string(61, '*'));
  linje("");
  Meldingspost post;
  post.code = kMeldingFullListe;
  post.values[0] = liste.antall;
  post.values[1] = maks;
  post.names[0] = fixed_width(navn, 20);
  post.names[1] = "no. of series";
  post.long_texts[0] = "No of series input exceeds limit";
  SkrivMelding(post);
  return -1;
}

// Compares x and y under one of four rules and returns true when they pass. The first two rules
// forgive a gap of up to 0.001 by moving one value; the last two forgive 0.000001 and change
// nothing. A larger gap is reported and sets `status` to -1. A pass never resets `status`, so one
// variable can collect the outcome of several checks.
bool SjekkRekkefolge(Sjekkregel regel, float& x, float& y, std::int32_t& status, std::string_view etikett1,
                     std::string_view etikett2, std::string_view modulnavn) {
  switch (regel) {
    case Sjekkregel::IkkeUnder:
      if (x >= y) return true;
      if (x >= y - 0.001f) {
        // The upper side gives way: x = 9.9995 against y = 10 lowers y to 9.999. The result is
        // held at 0 or above.
        y = std::max(0.0f, y - 0.001f);
        return true;
      }
      (void)rapport(modulnavn, false, false, {}, 0, 0, etikett1, etikett2, y, x);
      break;
    case Sjekkregel::IkkeOver:
      if (y <= x) return true;
      if (y <= x + 0.001f) {
        // Here x is raised instead: x = 9.9995 against y = 10 gives x = 10.0005.
        x = std::max(0.0f, x + 0.001f);
        return true;
      }
      (void)rapport(modulnavn, false, false, {}, 0, 0, etikett1, etikett2, x, y);
      break;
    case Sjekkregel::IkkeMindre:
      if (y >= x - 0.000001f) return true;
      (void)rapport(modulnavn, true, false, {}, 0, 0, etikett1, etikett2, x, y);
      break;
    case Sjekkregel::IkkeStorre:
      if (x >= y - 0.000001f) return true;
      (void)rapport(modulnavn, true, false, {}, 0, 0, etikett1, etikett2, x, y);
      break;
  }
  status = -1;
  return false;
}

// Requires x to be at least y. Only `y` is a reference, so the small lowering reaches the caller
// while x stays fixed.
void SjekkIkkeUnder(float x, float& y, std::int32_t uke, std::int32_t punkt, std::int32_t& status,
                    std::string_view etikett1, std::string_view etikett2, std::string_view modulnavn) {
  (void)uke;
  (void)punkt;
  (void)SjekkRekkefolge(Sjekkregel::IkkeUnder, x, y, status, etikett1, etikett2, modulnavn);
}

// Requires y to be at most x. Only `x` is a reference, because this rule closes a small gap by
// raising x.
void SjekkIkkeOver(float& x, float y, std::int32_t uke, std::int32_t punkt, std::int32_t& status,
                   std::string_view etikett1, std::string_view etikett2, std::string_view modulnavn) {
  (void)uke;
  (void)punkt;
  (void)SjekkRekkefolge(Sjekkregel::IkkeOver, x, y, status, etikett1, etikett2, modulnavn);
}

// Requires y to be at least x, less the small tolerance. Both values are copies, as this rule
// adjusts neither.
void SjekkIkkeMindre(float x, float y, std::int32_t& status, std::string_view etikett1, std::string_view etikett2,
                     std::string_view modulnavn) {
  (void)SjekkRekkefolge(Sjekkregel::IkkeMindre, x, y, status, etikett1, etikett2, modulnavn);
}

// Requires y to be at most x, plus the small tolerance; like SjekkIkkeMindre it leaves the
// caller's values alone.
void SjekkIkkeStorre(float x, float y, std::int32_t& status, std::string_view etikett1, std::string_view etikett2,
                     std::string_view modulnavn) {
  (void)SjekkRekkefolge(Sjekkregel::IkkeStorre, x, y, status, etikett1, etikett2, modulnavn);
}

// Reports an error the caller has already found; nothing is compared here. `kode` works both ways:
// on entry 702 adds the label line and 711 the week and point lines, and on return it tells the
// number form used. It must therefore be set again before each call.
void RapporterInndatafeil(std::int32_t& kode, std::string_view modulnavn, std::string_view tekst3,
                          std::int32_t uke, std::int32_t punkt, std::string_view etikett1, std::string_view etikett2,
                          float x, float y, std::int32_t& status) {
  const bool eksponent = rapport(modulnavn, kode == 702, kode == 711, tekst3, uke, punkt, etikett1, etikett2, x, y);
  kode = eksponent ? 704 : 703;
  status = -1;
}

// Checks for each module that curve a lies at or above curve b in weeks 1 to `uker`. The
// breakpoints of the two curves may fall in different weeks, so both are first turned into weekly
// values. Small gaps are evened out in those working copies only; the caller's curves stay as they
// are.
void SjekkKurveOverKurve(std::int32_t kapasitet, std::int32_t antall_moduler, std::span<const std::int32_t> uker_a,
                         std::span<const float> verdier_a, std::span<const std::int32_t> antall_a,
                         std::span<const std::int32_t> uker_b, std::span<const float> verdier_b,
                         std::span<const std::int32_t> antall_b, std::int32_t& status,
                         std::span<const std::string> modulnavn, std::int32_t uker, std::string_view etikett1,
                         std::string_view etikett2) {
  if (kapasitet < 1 || uker < 1) return;
  const auto kap = static_cast<std::size_t>(kapasitet);
  auto kurve = [&](std::span<const std::int32_t> u, std::span<const float> v, std::int32_t m) {
    // Each module owns a block of `kapasitet` entries: with a capacity of 10, module 3 starts at
    // offset 20. A block that would run past the end of the data comes back empty.
    const std::size_t fra = static_cast<std::size_t>(m - 1) * kap;
    return std::pair{u.size() >= fra + kap ? u.subspan(fra, kap) : std::span<const std::int32_t>{},
                     v.size() >= fra + kap ? v.subspan(fra, kap) : std::span<const float>{}};
  };
  std::vector<float> a(static_cast<std::size_t>(uker));
  std::vector<float> b(static_cast<std::size_t>(uker));
  // The shorter of the two count lists limits the loop, so both can be indexed for every module
  // visited.
  const std::int32_t n = std::min<std::int32_t>(
      antall_moduler, static_cast<std::int32_t>(std::min(antall_a.size(), antall_b.size())));
  for (std::int32_t m = 1; m <= n; ++m) {
    const auto mu = static_cast<std::size_t>(m - 1);
    // A module with fewer than two points in either curve is passed over without a report.
    if (antall_a[mu] <= 1 || antall_b[mu] <= 1) continue;
    const auto [ua, va] = kurve(uker_a, verdier_a, m);
    const auto [ub, vb] = kurve(uker_b, verdier_b, m);
    if (ua.empty() || ub.empty()) continue;
    for (std::int32_t k = 1; k <= uker; ++k) {
      a[static_cast<std::size_t>(k - 1)] = UkekurveVerdi(k, ua, va, antall_a[mu], uker);
      b[static_cast<std::size_t>(k - 1)] = UkekurveVerdi(k, ub, vb, antall_b[mu], uker);
    }
    const std::string navn = mu < modulnavn.size() ? modulnavn[mu] : std::string();
    bool feilet = false;
    for (std::int32_t k = 1; k <= uker; ++k) {
      float& ak = a[static_cast<std::size_t>(k - 1)];
      float& bk = b[static_cast<std::size_t>(k - 1)];
      if (ak < bk) {
        if (ak >= bk - 0.001f) {
          // The lower curve gives way first, but not below 0. With a = -0.0005 and b = 0, b stays
          // 0 and the gap remains for the second pass.
          bk = std::max(0.0f, bk - 0.001f);
        } else {
          (void)rapport(navn, false, false, {}, 0, 0, etikett1, etikett1, bk, ak);
          status = -1;
          feilet = true;
        }
      }
      if (status == -1) break;
    }
    if (feilet || status == -1) continue;
    for (std::int32_t k = 1; k <= uker; ++k) {
      float& ak = a[static_cast<std::size_t>(k - 1)];
      const float bk = b[static_cast<std::size_t>(k - 1)];
      if (ak >= bk) continue;
      if (ak + 0.001f >= bk) {
        // The second pass raises a where b could not be lowered: in the same example a becomes
        // 0.0005, which is above b = 0.
        ak = std::max(0.0f, ak + 0.001f);
        continue;
      }
      (void)rapport(navn, false, false, {}, 0, 0, etikett2, etikett2, ak, bk);
      status = -1;
      break;
    }
  }
}

// Checks that the module a pump is tied to has been read and has a reservoir curve. `nummer` is
// looked up in `sok`, and the position found is used in the other lists, which must therefore
// follow the same order. Failure gives a console text and a message and sets `status` to -1;
// success leaves `status` alone.
void SjekkPumpemodulKurve(std::int32_t n, std::span<const std::int32_t> sok,
                          std::span<const std::int32_t> modulnummer, std::span<const std::string> modulnavn,
                          std::span<const float> magasin, std::int32_t nummer, std::int32_t& status) {
  const std::int32_t antall = std::min<std::int32_t>(n, static_cast<std::int32_t>(sok.size()));
  std::int32_t i = 0;
  for (std::int32_t k = 1; k <= antall; ++k) {
    if (sok[static_cast<std::size_t>(k - 1)] == nummer) {
      // The first match wins when a number occurs twice.
      i = k;
      break;
    }
  }
  Meldingspost post;
  post.code = kMeldingPumpe;
  if (i > 0) {
    const auto iu = static_cast<std::size_t>(i - 1);
    const float v = iu < magasin.size() ? magasin[iu] : 0.0f;
    // A negative entry stands for a curve that was not read; 0 is accepted.
    if (v >= 0.0f) return;
    const std::int32_t nr = iu < modulnummer.size() ? modulnummer[iu] : 0;
    const std::string navn = iu < modulnavn.size() ? modulnavn[iu] : std::string();
    linje("");
    linje(" Mangelful data innlest for modul" + format_i(nr, 6) + " " + navn);
    linje(" " + std::string(51, '-'));
    linje(" Magasinkurve m} leses inn for denne modulen, da den");
    linje(" er tilknyttet en pumpe.");
    linje("");
    post.names[0] = navn;
    post.values[0] = nr;
    post.long_texts[0] = "Data mising. Reservoir curve must be read";
  } else {
    linje("");
    linje(" Modul nr." + format_i(nummer, 6) + " er ikke innlest!");
    linje(" " + std::string(35, '-'));
    linje(" En pumpe er tilknyttet denne modulen.");
    linje("");
    post.names[0] = "Module number";
    post.values[0] = nummer;
    post.long_texts[0] = "Not read. A pump is connected to this module.";
  }
  // Both failures end here, with the record filled by the branch taken.
  SkrivMelding(post);
  status = -1;
}

}  // namespace vardolin
