// Water-value exchange files: name, opener, head reader, week-record reader.
#include "watervalues/vverd/vverd_file.hpp"

#include <cmath>
#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"
#include "watervalues/vverd/vverd_messages.hpp"

namespace vardolin {

namespace {

constexpr int kHodeOrd = 8;                         // items of record 1
// Together with the value limit below, this keeps a damaged head from asking for a huge table.
constexpr std::int64_t kMaksUker = 100000;          // weeks a plausible file may span
// 2^28 values of 4 bytes are 1 GiB.
constexpr std::int64_t kMaksVerdier = 1LL << 28;    // values a table may hold

// The number of a state count as the state check counts it.
std::int64_t minst_en(std::int32_t n) { return std::max<std::int64_t>(n, 1); }

}  // namespace

// Examples: area 2 of 3 with one price level gives the base name VVERD_002, and level 4 of 5 gives
// VVERD_002_04. With fewer than two areas it is VVERD_000 whatever area and level are given. On
// failure the name is left empty, which callers use as a sign.
int LagVannverdifilnavn(int antall_omrader, int omrade, int antall_prisnivaaer, int prisnivaa,
                        std::string& navn) {
  navn.clear();
  std::string felt(60, ' ');
  felt.replace(0, 6, "VVERD_");
  std::string_view endelse = "KIRO";
  if (antall_omrader < 2) {
    PUT_INT_ZERO(felt, 7, 3, 0);
  } else {
    // The number field is three digits wide, so a larger area number would not fit; the level
    // field below has two digits.
    if (omrade < 0 || omrade > 999) return 1;
    PUT_INT_ZERO(felt, 7, 3, omrade);
    if (antall_prisnivaaer > 1) {
      if (prisnivaa < 0 || prisnivaa > 99) return 1;
      // The index counts from 0 while the positions given to PUT_INT_ZERO count from 1, so this is
      // position 10, between the two numbers.
      felt[9] = '_';
      PUT_INT_ZERO(felt, 11, 2, prisnivaa);
    }
    endelse = "BRUV";
  }
  navn = std::string(trimmed(felt));
  BUILD_FILENAME(navn, "", endelse);
  return 0;
}

int AapneVannverdifil(int& enhet, std::string& filnavn, int antall_omrader, int omrade, int antall_prisnivaaer,
                      int prisnivaa, std::string_view aapnestatus, int& postlengde,
                      std::optional<bool> hopp_kontroll) {
  if (LagVannverdifilnavn(antall_omrader, omrade, antall_prisnivaaer, prisnivaa, filnavn) != 0) {
    vverd_melding_navn(omrade, prisnivaa);
    return 1;
  }
  if (enhet < 1) enhet = FREE_UNIT();

  // Asked before the open, since opening may create the file and the answer would then be lost. It
  // also decides between the results 0 and -1.
  const bool fantes = FILE_EXISTS(filnavn);
  const bool gammel = io_word(aapnestatus) == "OLD";
  if (gammel && !fantes) {
    vverd_melding_aapning(filnavn, omrade);
    return 1;
  }
  const std::string_view handling = gammel ? "READ" : "READWRITE";
  // At least 4 bytes are needed to read the stored length word from record 1.
  int lengde = std::max(postlengde, 4);
  if (opedir(enhet, filnavn, aapnestatus, handling, lengde) != 0) {
    vverd_melding_aapning(filnavn, omrade);
    return 1;
  }

  // Without a value the length is checked just when the file was there beforehand, as a new file
  // has no head to read. A given value decides alone: true leaves the check out, false forces it.
  const bool kontroll = hopp_kontroll.has_value() ? !*hopp_kontroll : fantes;
  if (kontroll) {
    std::int32_t lagret = 0;
    if (read_record_num(enhet, 1, std::as_writable_bytes(std::span(&lagret, 1)), 4) != 0) {
      vverd_melding_lesing(filnavn, omrade);
      return 2;
    }
    // The caller gets the stored length back, and LesPrisnivaaVannverdier passes it on as the
    // first try for the next file, which saves a reopen when the lengths agree.
    postlengde = lagret;
    if (lagret < 1) {
      // No record length can be opened with this: the file is damaged.
      vverd_melding_lesing(filnavn, omrade);
      return 2;
    }
    // Record 1 starts at the beginning of the file whatever the length, so its first word could be
    // read with a wrong one. Later records are placed by the length, so the file must be reopened
    // with the stored value before they are used.
    if (lagret != lengde) {
      (void)CLOSE_UNIT(enhet);
      int ny = lagret;
      if (opedir(enhet, filnavn, aapnestatus, handling, ny) != 0) {
        vverd_melding_aapning(filnavn, omrade);
        return 1;
      }
    }
  }
  return fantes ? 0 : -1;
}

int AapneVannverdifilIntern(int& enhet, std::string& filnavn, int antall_omrader, int omrade,
                            int antall_prisnivaaer, int prisnivaa, std::string_view aapnestatus, int& postlengde) {
  // Passing no value leaves the length check to depend on whether the file existed.
  return AapneVannverdifil(enhet, filnavn, antall_omrader, omrade, antall_prisnivaaer, prisnivaa, aapnestatus,
                           postlengde, std::nullopt);
}

int LesVannverdihode(int& enhet, int antall_omrader, int omrade, int antall_prisnivaaer, int prisnivaa,
                     Vannverditabell& tabell, int forste_uke, int siste_uke, bool kontroll) {
  std::string filnavn;
  // A unit opened here is left open and handed back through enhet, so that the week records can be
  // read from it next.
  if (enhet < 0) {
    int lengde = 16;
    const int st = AapneVannverdifilIntern(enhet, filnavn, antall_omrader, omrade, antall_prisnivaaer, prisnivaa,
                                           "OLD", lengde);
    if (st != 0) return st;
  } else {
    (void)LagVannverdifilnavn(antall_omrader, omrade, antall_prisnivaaer, prisnivaa, filnavn);
  }

  std::array<std::int32_t, kHodeOrd> ord{};
  if (read_record_num(enhet, 1, std::as_writable_bytes(std::span(ord)), 4 * kHodeOrd) != 0) return 2;
  const std::int32_t L = ord[0];
  const std::int32_t punkt = ord[1];
  const std::int32_t pris = ord[2];
  const std::int32_t sno = ord[3];
  const std::int32_t tilsig = ord[4];
  const std::int32_t forste = ord[5];
  const std::int32_t siste = ord[6];
  float real = 0.0f;
  std::memcpy(&real, &ord[7], 4);

  // A head no file of this format can have is taken as unreadable: its
  // counts would size the table.
  if (punkt < 1 || L < 1) return 2;
  // With 50 points and 7 price states a week takes 1400 bytes and needs a record length of 1400 or
  // more. A larger length is accepted, since small tables are written with records padded to 32
  // bytes.
  const std::int64_t per_uke = 4 * static_cast<std::int64_t>(punkt) * minst_en(pris) * minst_en(sno) * minst_en(tilsig);
  if (minst_en(pris) > L || minst_en(sno) > L || minst_en(tilsig) > L || per_uke > L) return 2;
  if (forste < 0 || siste < forste || static_cast<std::int64_t>(siste) - forste >= kMaksUker) return 2;

  // The fields are set before the week and state checks, so a head refused with status 4 or 5
  // still leaves its counts in the table.
  tabell.AntPunkt = punkt;
  tabell.AntPristilstander = pris;
  tabell.AntSnotilstander = sno;
  tabell.AntTilsigstilstander = tilsig;
  tabell.ForsteUke = forste;
  tabell.SisteUke = siste;
  tabell.Realparameter = real;

  std::int32_t pristilstander = pris;
  if (kontroll) {
    // Both requested weeks must lie inside the file's range: with weeks 1 to 52 stored, a request
    // for 0 to 52 gives status 5.
    if (forste_uke < forste || siste_uke < forste || siste < forste_uke || siste < siste_uke) {
      vverd_melding_uker(filnavn, omrade, forste, siste, forste_uke, siste_uke);
      return 5;
    }
    pristilstander = std::max(pris, 1);
    tabell.AntSnotilstander = std::max(sno, 1);
    tabell.AntTilsigstilstander = std::max(tilsig, 1);
    // At least two of the three state counts must be 1, because a week record has one varying
    // state dimension. Counts 7, 1, 1 pass; counts 7, 3, 1 have a single 1 and give status 4.
    const int enere = (pristilstander == 1) + (tabell.AntSnotilstander == 1) + (tabell.AntTilsigstilstander == 1);
    if (enere < 2) {
      tabell.AntPristilstander = pristilstander;
      vverd_melding_tilstander(filnavn, omrade, pristilstander, tabell.AntSnotilstander,
                               tabell.AntTilsigstilstander);
      return 4;
    }
  }
  // Makes room for one price index per level. A file with 1 price state and 3 snow states, read
  // with 5 levels, gives 5 price states and 5 x 3 x 1 = 15 states in all.
  tabell.AntPristilstander = std::max(pristilstander, antall_prisnivaaer);
  tabell.AntTilstander = tabell.AntPristilstander * tabell.AntSnotilstander * tabell.AntTilsigstilstander;
  return 0;
}

int LesVannverdihodeKontroll(int& enhet, int antall_omrader, int omrade, int antall_prisnivaaer, int prisnivaa,
                             Vannverditabell& tabell, int forste_uke, int siste_uke, bool /*kontroll*/) {
  // The check is switched on whatever the caller passes in the last argument.
  return LesVannverdihode(enhet, antall_omrader, omrade, antall_prisnivaaer, prisnivaa, tabell, forste_uke,
                          siste_uke, true);
}

int LesVannverdier(int enhet, bool pris_dimensjon, int fast_indeks, Vannverditabell& tabell, int forste_uke,
                   int siste_uke) {
  const std::int32_t punkt = tabell.AntPunkt;
  auto& verdier = tabell.Verdier;
  // Existing storage is reused, which lets the files of several price levels be read one after
  // another into the same table without losing the earlier levels.
  if (!verdier.has_storage()) {
    const std::int64_t uker = static_cast<std::int64_t>(tabell.SisteUke) - tabell.ForsteUke + 1;
    if (punkt < 1 || tabell.AntPristilstander < 1 || tabell.AntSnotilstander < 1 || uker < 1) return 2;
    const std::int64_t antall = static_cast<std::int64_t>(punkt) * tabell.AntPristilstander *
                                tabell.AntSnotilstander * uker;
    if (antall > kMaksVerdier) return 2;
    // The week dimension starts at the table's first week, so the values are addressed by the week
    // number itself.
    verdier.allocate({1, 1, 1, tabell.ForsteUke},
                     {punkt, tabell.AntPristilstander, tabell.AntSnotilstander, static_cast<std::int32_t>(uker)});
  }
  if (forste_uke < tabell.ForsteUke || siste_uke > tabell.SisteUke) return 2;
  // An empty week range succeeds without reading, though the storage may have been allocated by
  // then.
  if (forste_uke > siste_uke) return 0;

  // The record's states and where they go; everything must lie inside the
  // storage the values have (which an earlier head may have sized).
  const std::int32_t tilstander = pris_dimensjon ? tabell.AntPristilstander : tabell.AntSnotilstander;
  const int fast_dim = pris_dimensjon ? 3 : 2;
  const int variabel_dim = pris_dimensjon ? 2 : 3;
  if (punkt < 1 || tilstander < 1 || punkt > verdier.extent(1) || tilstander > verdier.extent(variabel_dim) ||
      fast_indeks < 1 || fast_indeks > verdier.extent(fast_dim) || forste_uke < verdier.lower(4) ||
      siste_uke > verdier.upper(4))
    return 2;
  const std::int64_t bytes = 4 * static_cast<std::int64_t>(punkt) * tilstander;

  std::vector<float> post(static_cast<std::size_t>(punkt) * static_cast<std::size_t>(tilstander));
  for (int w = forste_uke; w <= siste_uke; ++w) {
    const int st = read_record_num(enhet, w + 2, std::as_writable_bytes(std::span(post)), static_cast<int>(bytes));
    if (st == kIoNoRecord) continue;  // never written: the week keeps its values
    if (st != 0) return 2;
    // A value that is not a finite number would reach the stage problems'
    // end values: refused with the file, the week, the state and the point.
    for (std::size_t i = 0; i < post.size(); ++i) {
      // The whole record is tested before any of it is stored, so a refused week leaves the
      // table's values for that week untouched, while earlier weeks stay stored. With 50 points,
      // element 101 is reported as state 3, point 2.
      if (std::isfinite(post[i])) continue;
      const auto np = static_cast<std::size_t>(punkt);
      (void)write_line(6, " " + unit_name(enhet) + ": week " + std::to_string(w) + ", state " +
                              std::to_string(i / np + 1) + ", point " + std::to_string(i % np + 1) +
                              ": the water value is not a finite number");
      return 2;
    }
    // The running index takes the values in the order SkrivVannverdier wrote them, the points of
    // state 1 first, then those of state 2.
    std::size_t k = 0;
    for (std::int32_t s = 1; s <= tilstander; ++s) {
      for (std::int32_t p = 1; p <= punkt; ++p) {
        if (pris_dimensjon)
          verdier(p, s, fast_indeks, w) = post[k++];
        else
          verdier(p, fast_indeks, s, w) = post[k++];
      }
    }
  }
  return 0;
}

}  // namespace vardolin
