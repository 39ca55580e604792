// The water-value table indvan.vln, the cost summary and the separator
// settings of the ASCII exports.
//
// Layout of indvan.vln (s the column separator): three opening lines (first
// week, last week, expected objective), then per value set a price line, a
// 236-character heading line, one line per listed module and an empty line.
// Numbers are written without blanks around them: weeks as I3, module
// numbers as I7, reals with three decimals in a width that follows the
// magnitude. With the decimal sign "," every "." of the objective, price and
// module lines becomes "," (module names included); the week lines and the
// heading are written as they are.
#include "sddp/reports/water_value_table.hpp"

#include <array>

#include "config/environment/separators.hpp"
#include "sddp/reports/text_file.hpp"
#include "util/console/console_mode.hpp"
#include "util/currency/currency.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

SkilletegnRecord Skilletegn;

void reset_skilletegn() { Skilletegn = SkilletegnRecord{}; }

void HentSkilletegn() { environment_separators(Skilletegn.desimal, Skilletegn.kolonne); }

void ByttTegn(std::string& tekst, std::int32_t lengde, char til, char fra) {
  const std::size_t n = lengde < 0 ? 0 : std::min(tekst.size(), static_cast<std::size_t>(lengde));
  for (std::size_t i = 0; i < n; ++i) {
    if (tekst[i] == fra) tekst[i] = til;
  }
}

namespace {

// The text cut or blank-padded on the right to w characters (a fixed-width
// character variable).
std::string fast(std::string_view text, std::size_t w) {
  std::string s(text.substr(0, std::min(text.size(), w)));
  s.resize(w, ' ');
  return s;
}

// A real with three decimals, no blanks around it.
std::string f3(float value) {
  std::array<char, 16> buf{};
  REAL_TO_TEXT_F3(value, buf);
  return std::string(trimmed_both(std::string_view(buf.data(), buf.size())));
}

std::string heltall(std::int64_t value, int w) { return std::string(trimmed_both(format_i(value, w))); }

// A data line: from its first to its last non-blank character, with the
// decimal comma applied when asked.
std::string dataline(std::string line, bool komma) {
  if (komma) ByttTegn(line, static_cast<std::int32_t>(line.size()), ',', '.');
  return std::string(trimmed_both(line));
}

void rapporter_feil(const std::string& filnavn, int status) {
  (void)write_line(6, "");
  (void)write_line(6, " Feil ved aapning av fil for lagring av individuelle vannverdier:");
  (void)write_line(6, " " + fast(filnavn, 60));
  // A write that failed names the system's reason ("No space left on device").
  if (status == kIoErrWrite || status == kIoErrClose) {
    if (const std::string reason = last_write_reason(); !reason.empty()) (void)write_line(6, " " + reason);
  }
  (void)write_line(6, "");
  (void)write_line(6, " Beregningene gaar videre, men ovenstaaende resultat vil ikke bli tatt vare paa.");
  (void)write_line(6, "");
  ERMSG(status);
  PAUSE_LINES(2);
}

bool dekker(std::size_t have, std::int32_t n) { return have >= static_cast<std::size_t>(n < 0 ? 0 : n); }

}  // namespace

std::string indvan_filnavn() {
  std::string navn = "indvan";
  BUILD_FILENAME(navn, "", "vln");
  return navn;
}

int SkrivIndvan(const IndvanInndata& inn) {
  const std::int32_t n = inn.n;
  const std::int32_t K = inn.K;
  if (inn.X == nullptr || inn.Nedstrom == nullptr || !inn.X->has_storage() || !inn.Nedstrom->has_storage() ||
      !dekker(inn.Modulnavn.size(), n) || !dekker(inn.Modulnummer.size(), n) || !dekker(inn.Prissum.size(), K) ||
      !dekker(inn.Maksvolum.size(), n) || !dekker(inn.Startvolum.size(), n) || !dekker(inn.Restvolum.size(), n) ||
      !dekker(inn.Energiekvivalent.size(), n) || (inn.Begrens && !dekker(inn.Begrensverdi.size(), n)) ||
      (n > 0 && K > 0 && (inn.X->upper(1) < n || inn.X->upper(2) < K)) || (n > 0 && inn.Nedstrom->upper(1) < n)) {
    return 1;
  }
  const PArray<float, 2>& X = *inn.X;
  const std::string filnavn = indvan_filnavn();

  SddpTextFileWriter fil;
  int st = fil.begin(filnavn);
  if (st != 0) {
    rapporter_feil(filnavn, st);
    return st;
  }

  const char s = Skilletegn.kolonne;
  const bool komma = Skilletegn.desimal == ',';
  const std::string sep(1, s);
  const std::string valuta = fast(Valutaenhet.currency, 3);
  const std::string prisenhet = fast(Valutaenhet.price_unit, 7);
  const std::string underenhet = fast(Valutaenhet.sub_unit, 3);
  const std::int32_t skala = Valutaenhet.price_scale < 1 ? 1 : Valutaenhet.price_scale;
  const std::int32_t m = inn.m < 1 ? 1 : inn.m;
  auto E = [&](std::int32_t j) { return inn.Energiekvivalent[static_cast<std::size_t>(j - 1)]; };

  // Opening lines (week lines unconverted).
  fil.line(std::string(trimmed_both("Forste uke i sesongen " + sep + heltall(inn.Forsteuke, 3) + sep)));
  fil.line(std::string(trimmed_both("Siste uke i sesongen " + sep + heltall(inn.Sisteuke, 3) + sep)));
  if (inn.Objektlinje) {
    fil.line(dataline("Forventningsverdi objektfunksjon (k" + valuta + ")" + sep +
                          f3(inn.Markedsverdi / static_cast<float>(m)) + sep,
                      komma));
  }

  std::string magasin = "Magasin navn;Maksimalt magasinvolum (Mm3)";
  std::string start = "Startmagasin (Mm3);Restmagasin (Mm3)";
  ByttTegn(magasin, static_cast<std::int32_t>(magasin.size()), s, ';');
  ByttTegn(start, static_cast<std::int32_t>(start.size()), s, ';');
  const std::string h6 = "Forventet vannverdi (" + underenhet + "/m3, til havet)";
  const std::string overskrift = fast("Modul nr" + sep + magasin + sep + " " + start + sep + " " + "Vannverdi " +
                                          prisenhet + " (til havet)" + sep + "Vannverdi " + prisenhet +
                                          " (lokalt)" + sep + " " + h6 + " " + sep + "  " +
                                          "Energekvivalent (kWh/m3, til havet)" + " " + sep + std::string(8, ' '),
                                      236);

  const std::int32_t forste = inn.ForsteModul < 1 ? 1 : inn.ForsteModul;
  const std::int32_t siste = inn.SisteModul > n ? n : inn.SisteModul;
  for (std::int32_t k = 1; k <= K; ++k) {
    fil.line(dataline(fast("Prisnivaa vannverdiene gjelder for " + prisenhet, 42) + sep +
                          f3(inn.Prissum[static_cast<std::size_t>(k - 1)]) + sep,
                      komma));
    fil.line(overskrift);
    for (std::int32_t j = forste; j <= siste; ++j) {
      const auto jj = static_cast<std::size_t>(j - 1);
      if (inn.Begrens && !(inn.Begrensverdi[jj] > 0.0F)) continue;
      const float x = X(j, k);
      const float e = E(j);
      const float a = e > 0.0F ? x / e : 0.0F;
      float b = 0.0F;
      const std::int32_t d = (*inn.Nedstrom)(j, 1);
      if (d < 1 || d > n) {
        b = a;
      } else {
        const float delta = e - E(d);
        b = delta > 0.0F ? (x - X(d, k)) / delta : 0.0F;
      }
      std::string linje = heltall(inn.Modulnummer[jj], 7) + sep + std::string(trimmed_both(inn.Modulnavn[jj])) + sep;
      for (float v : {inn.Maksvolum[jj], inn.Startvolum[jj], inn.Restvolum[jj], a, b,
                      x / static_cast<float>(skala), e}) {
        linje += f3(v);
        linje += sep;
      }
      fil.line(dataline(std::move(linje), komma));
    }
    fil.line("");
  }

  st = fil.commit();
  if (st != 0) rapporter_feil(filnavn, st);
  return st;
}

void SkrivKostnadssammendrag(std::int32_t kjorekode, std::int32_t m, std::int32_t c, std::string_view valuta,
                             std::int32_t antall_prisnivaa, Kostnadssummer& summer) {
  const std::int32_t mm = m < 1 ? 1 : m;
  const std::int32_t cc = c < 1 ? 1 : c;
  const double dm = mm;
  const double dc = cc;
  // The end values are scaled with 0.01 as a single-precision constant.
  const double hundredel = static_cast<double>(0.01F);

  summer.Sluttenergi = summer.Sluttenergi / dm;
  summer.Sluttverdi1 = summer.Sluttverdi1 * hundredel / dc / dm;
  summer.Sluttverdi2 = summer.Sluttverdi2 * hundredel / dc / dm;
  if (antall_prisnivaa == 0) {
    const float delt = summer.Markedsverdi / static_cast<float>(mm) / static_cast<float>(cc);
    summer.Markedsverdi = static_cast<float>(static_cast<double>(delt) - 1000.0 * summer.Sluttverdi1 / dc);
  }
  summer.Fkost = summer.Fkost * (0.01 / dc) / dm;
  summer.Sluttverdi = summer.Sluttverdi * (0.01 / dc) / dm;

  (void)write_line(6, list_line(" Framkost  : ", summer.Fkost));
  if (kjorekode != 10) (void)write_line(6, list_line(" Bak-kost  : ", summer.Kkost));
  (void)write_line(6, list_line(" Driftkost : ", summer.Fkost - summer.Sluttverdi));

  const std::string v = fast(valuta, 3);
  (void)write_line(6, "");
  (void)write_line(6, "");
  (void)write_line(6, "  Midlere simulert sluttmagasin       :" + format_f(summer.Sluttenergi, 10, 2) + " (GWh)");
  (void)write_line(6,
                   "  Verdi av sluttmagasin               :" + format_f(summer.Sluttverdi1, 10, 2) + " (M" + v + ")");
  (void)write_line(6,
                   "  Verdi regnet uavhengig av fordeling :" + format_f(summer.Sluttverdi2, 10, 2) + " (M" + v + ")");
  (void)write_line(6, "");
  (void)write_line(6, "");
}

void SkrivBakkostsammendrag(double kkost) {
  (void)write_line(6, list_line(" Bak-kost  : ", kkost));
  (void)write_line(6, "");
}

}  // namespace vardolin
