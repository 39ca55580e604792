// Writers and batch readers of the water-value exchange files.
#include "watervalues/vverd/vverd_batch.hpp"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "util/files/files.hpp"
#include "watervalues/vverd/vverd_messages.hpp"

namespace vardolin {

namespace {

// A table with 5 points and a single state needs only 20 bytes per week, yet its records are made
// 32 bytes long so that the head of eight 4-byte items fits.
constexpr std::int32_t kMinstePost = 32;                 // record 1 holds 8 items
constexpr std::int64_t kStorstePost = 2147483644;        // largest record length of a file
// Both marks are negative, so neither can equal a stored length, which is returned only when it is
// 1 or more.
constexpr int kManglerFil = -2;                          // lagret_lengde: no such file
constexpr int kUlesbarLengde = -1;                       // lagret_lengde: no first word

// Returning 64 bits makes the record length product 64-bit too, so the size test sees the full
// value and not a wrapped 32-bit one.
std::int64_t minst_en(std::int32_t n) { return std::max<std::int64_t>(n, 1); }

// The temporary name a file is written under before it replaces `navn`.
std::string midlertidig(const std::string& navn) { return navn + ".ny"; }

// The first word of the file (its stored record length), read without
// taking a unit so that no unit holding the file is disturbed.
int lagret_lengde(const std::string& navn) {
  // A missing file and an unreadable one are kept apart because SkrivVannverdihode treats them
  // differently: the first is simply created, the second is replaced. A file shorter than 4 bytes
  // and a first word of 0 or below both count as unreadable.
  if (!FILE_EXISTS(navn)) return kManglerFil;
  std::ifstream inn(os_path(navn), std::ios::binary);
  std::int32_t ord = 0;
  if (!inn.read(reinterpret_cast<char*>(&ord), 4) || ord < 1) return kUlesbarLengde;
  return ord;
}

// The item order here must match the order in which LesVannverdihode takes them out. The first
// item is the record length itself, which later opens rely on to find the other records.
int skriv_hode(int enhet, const Vannverditabell& t, std::int32_t L) {
  std::array<std::int32_t, 8> ord{L, t.AntPunkt, t.AntPristilstander, t.AntSnotilstander, t.AntTilsigstilstander,
                                  t.ForsteUke, t.SisteUke, 0};
  // The bits of the float are copied unchanged into the integer item. A plain conversion would
  // turn 0.75 into 0.
  std::memcpy(&ord[7], &t.Realparameter, 4);
  return write_record_num(enhet, 1, std::as_bytes(std::span(ord)), 32) == 0 ? 0 : 2;
}

// Uses the form of rename that reports through an error code, so a refused rename comes back as
// false and the caller can discard the temporary file.
bool flytt(const std::string& fra, const std::string& til) {
  std::error_code ec;
  std::filesystem::rename(os_path(fra), os_path(til), ec);
  return !ec;
}

// Opens the file of area k, level j for reading on `enhet`, reads its head
// (control form) and the records of level j; closes the unit. Returns 0 or
// the failing status after its message.
int les_nivaafil(int antall_omrader, int k, int nivaaer, int j, Vannverditabell& tabell, int forste_uke,
                 int siste_uke, int& enhet, int& lengde) {
  // The name stays empty only when it could not be built, which the opener has already reported,
  // so no message with a blank name is added.
  std::string navn;
  int st = AapneVannverdifilIntern(enhet, navn, antall_omrader, k, nivaaer, j, "OLD", lengde);
  if (st != 0) {
    if (!navn.empty()) vverd_melding_aapning(navn, k);
    (void)CLOSE_UNIT(enhet);
    return st;
  }
  // The head check raises the table's price states to at least the number of levels, so price
  // index j has room. The first level allocates the values and later levels fill the same storage:
  // with 3 levels, level 2 lands in Verdier(p, 2, s, w).
  st = LesVannverdihodeKontroll(enhet, antall_omrader, k, nivaaer, j, tabell, forste_uke, siste_uke, true);
  if (st == 0) st = LesVannverdier(enhet, false, j, tabell, forste_uke, siste_uke);
  (void)CLOSE_UNIT(enhet);
  if (st != 0) vverd_melding_lesing(navn, k);
  return st;
}

// Releasing the values matters as much as clearing the counts: LesVannverdier allocates only when
// there is no storage, so old storage would otherwise be kept with its old extents.
void tom_tabell(Vannverditabell& t) {
  t.Verdier.release();
  t.Punktverdier1.release();
  t.Punktverdier2.release();
  t.AntPunkt = t.AntPristilstander = t.AntSnotilstander = t.AntTilsigstilstander = t.AntTilstander = 0;
  t.ForsteUke = t.SisteUke = 0;
}

}  // namespace

std::int32_t vannverdi_postlengde(const Vannverditabell& t) {
  // With 50 points, 7 price states and 1 snow state this gives 4 x 50 x 7 = 1400 bytes.
  const std::int64_t L = 4 * minst_en(t.AntPunkt) * minst_en(t.AntPristilstander) * minst_en(t.AntSnotilstander) *
                         minst_en(t.AntTilsigstilstander);
  if (L > kStorstePost) return 0;
  return static_cast<std::int32_t>(std::max<std::int64_t>(L, kMinstePost));
}

int SkrivVannverdihode(int& enhet, int antall_omrader, int omrade, int antall_prisnivaaer, int prisnivaa,
                       const Vannverditabell& tabell) {
  int status = 0;
  const std::int32_t L = vannverdi_postlengde(tabell);
  // A unit of 0 or more is taken as open already, and then only the head is written.
  if (enhet < 0) {
    std::string navn;
    if (LagVannverdifilnavn(antall_omrader, omrade, antall_prisnivaaer, prisnivaa, navn) != 0) {
      vverd_melding_navn(omrade, prisnivaa);
      return 1;
    }
    if (L == 0) {
      vverd_melding_aapning(navn, omrade);
      return 1;
    }
    // The stored length is compared before opening because the opener would adapt to the old
    // length and reopen the file with it.
    const int lagret = lagret_lengde(navn);
    if (lagret == kManglerFil || lagret == L) {
      int lengde = L;
      status = AapneVannverdifilIntern(enhet, navn, antall_omrader, omrade, antall_prisnivaaer, prisnivaa,
                                       "UNKNOWN", lengde);
      // Status -1 means a new file and is no failure, so only positive values stop here.
      if (status > 0) return status;
    } else {
      // Another record length: the old records cannot be kept, and writing
      // with the old length would corrupt the file. A new file replaces it.
      enhet = FREE_UNIT();
      const std::string ny = midlertidig(navn);
      int lengde = L;
      if (opedir(enhet, ny, "REPLACE", "READWRITE", lengde) != 0) {
        vverd_melding_aapning(navn, omrade);
        return 1;
      }
      if (skriv_hode(enhet, tabell, L) != 0) {
        (void)CLOSE_UNIT(enhet, "DELETE");
        return 2;
      }
      // The rename happens while the unit is open, and the unit stays open so that the caller can
      // go on to write the week records through it.
      if (!flytt(ny, navn)) {
        (void)CLOSE_UNIT(enhet, "DELETE");
        vverd_melding_aapning(navn, omrade);
        return 1;
      }
      // The head is already in the new file, so the common write below is bypassed.
      return -1;
    }
  }
  if (skriv_hode(enhet, tabell, L) != 0) return 2;
  return status;
}

int SkrivVannverdier(int enhet, const Vannverditabell& t) {
  const auto& v = t.Verdier;
  for (int w = t.ForsteUke; w <= t.SisteUke; ++w) {
    // A week record holds one varying state dimension. With 1 snow state the price index varies
    // and the snow index is 1; otherwise the price index is 1 and the snow index varies.
    bool pris_dimensjon = true;
    std::int32_t n = 0;
    if (t.AntSnotilstander == 1) {
      if (t.AntPristilstander < 1) return 3;
      n = t.AntPristilstander;
    } else if (t.AntSnotilstander >= 2 && t.AntPristilstander == 1) {
      pris_dimensjon = false;
      n = t.AntSnotilstander;
    } else {
      return 3;
    }
    const int dim = pris_dimensjon ? 2 : 3;
    // The counts come from the head fields, the storage from its own extents, and the two may
    // disagree, so they are compared before any element is read.
    if (!v.has_storage() || t.AntPunkt > v.extent(1) || n > v.extent(dim) || v.extent(pris_dimensjon ? 3 : 2) < 1 ||
        w < v.lower(4) || w > v.upper(4))
      return 3;
    const std::int32_t punkt = std::max(t.AntPunkt, 0);
    std::vector<float> post;
    post.reserve(static_cast<std::size_t>(punkt) * static_cast<std::size_t>(n));
    // Points run fastest, then states, the order LesVannverdier expects. With 50 points, point 2
    // of state 3 is element 2 x 50 + 1 = 101, counted from 0.
    for (std::int32_t s = 1; s <= n; ++s)
      for (std::int32_t p = 1; p <= punkt; ++p) post.push_back(pris_dimensjon ? v(p, s, 1, w) : v(p, 1, s, w));
    const auto bytes = std::as_bytes(std::span(post));
    // The record number follows the week itself, not its distance from the first week: week 0 is
    // record 2, just after the head, and week 5 is record 7.
    if (write_record_num(enhet, w + 2, bytes, static_cast<int>(bytes.size())) != 0) return 2;
  }
  return 0;
}

int SkrivVannverdifil(int antall_omrader, int omrade, int antall_prisnivaaer, int prisnivaa,
                      const Vannverditabell& tabell) {
  std::string navn;
  if (LagVannverdifilnavn(antall_omrader, omrade, antall_prisnivaaer, prisnivaa, navn) != 0) {
    vverd_melding_navn(omrade, prisnivaa);
    return 1;
  }
  const std::int32_t L = vannverdi_postlengde(tabell);
  if (L == 0) {
    vverd_melding_aapning(navn, omrade);
    return 1;
  }
  const int enhet = FREE_UNIT();
  const std::string ny = midlertidig(navn);
  int lengde = L;
  // "REPLACE" also takes care of a temporary file left behind by an earlier run.
  if (opedir(enhet, ny, "REPLACE", "READWRITE", lengde) != 0) {
    vverd_melding_aapning(navn, omrade);
    return 1;
  }
  int status = skriv_hode(enhet, tabell, L);
  if (status == 0) status = SkrivVannverdier(enhet, tabell);
  // The close comes before the rename and counts as part of the writing, so a file that fails to
  // close does not take the place of the earlier one.
  if (status == 0 && CLOSE_UNIT(enhet) != 0) status = 2;
  if (status == 0 && !flytt(ny, navn)) status = 2;
  if (status != 0) {
    vverd_melding_skriving(navn, omrade);
    (void)CLOSE_UNIT(enhet, "DELETE");
    // After a failed rename the unit is closed already, so the temporary file is also removed by
    // name. The error code is ignored, since the file may be gone by then.
    std::error_code ec;
    std::filesystem::remove(os_path(ny), ec);
  }
  return status;
}

int LesHeleVannverdifil(int antall_omrader, int omrade, int antall_prisnivaaer, int prisnivaa,
                        Vannverditabell& tabell, int forste_uke, int siste_uke, bool kontroll) {
  // A unit of 0 makes the opener pick a free one. The length below is just a first try, as the
  // opener reads the stored length and reopens the file when they differ.
  int enhet = 0;
  std::string navn;
  int lengde = 16;
  int status =
      AapneVannverdifilIntern(enhet, navn, antall_omrader, omrade, antall_prisnivaaer, prisnivaa, "OLD", lengde);
  if (status != 0) {
    (void)CLOSE_UNIT(enhet);
    return status;
  }
  status = LesVannverdihode(enhet, antall_omrader, omrade, antall_prisnivaaer, prisnivaa, tabell, forste_uke,
                            siste_uke, kontroll);
  if (status == 0) status = LesVannverdier(enhet, true, 1, tabell, forste_uke, siste_uke);
  if (status != 0) vverd_melding_lesing(navn, omrade);
  (void)CLOSE_UNIT(enhet);
  return status;
}

int LesAlleVannverdifiler(int antall_omrader, int antall_prisnivaaer, int prisnivaa,
                          std::span<Vannverditabell> tabeller, int forste_uke, int siste_uke, bool kontroll) {
  if (antall_omrader > static_cast<int>(tabeller.size())) return 1;
  int status = 0;
  // Each pass overwrites the status, so a failure in area 1 followed by a good last area gives 0;
  // the earlier failure shows in its messages.
  for (int k = 1; k <= antall_omrader; ++k)
    status = LesHeleVannverdifil(antall_omrader, k, antall_prisnivaaer, prisnivaa, tabeller[k - 1], forste_uke,
                                 siste_uke, kontroll);
  return status;
}

int LesPrisnivaaVannverdier(int antall_omrader, std::span<const std::int32_t> skip,
                            std::span<const std::int32_t> punktonske, int forste_uke, int siste_uke,
                            std::span<Vannverditabell> tabeller, std::span<std::int32_t> tilstander,
                            Prisnivaaer& nivaaer) {
  const auto n = static_cast<std::size_t>(std::max(antall_omrader, 0));
  if (skip.size() < n || punktonske.size() < n || tabeller.size() < n || tilstander.size() < n) return 1;

  frigi_prisnivaaer(nivaaer);
  nivaaer.AntNivaaer = 0;
  // Empties the whole span, including tables beyond antall_omrader.
  for (auto& t : tabeller) tom_tabell(t);

  LesPrisnivaaer(nivaaer);
  int lengde = 1428;  // 357 words; each file's stored length is then asked for the next
  int enhet = FREE_UNIT();
  for (int k = 1; k <= antall_omrader; ++k) {
    Vannverditabell& t = tabeller[k - 1];
    for (int j = 1; j <= nivaaer.AntNivaaer; ++j) {
      if (skip[k - 1] < 0) {
        // The skip mark must be set after the table is emptied, because emptying sets AntPunkt to
        // 0.
        tom_tabell(t);
        t.AntPunkt = skip[k - 1];
        continue;
      }
      const int st = les_nivaafil(antall_omrader, k, nivaaer.AntNivaaer, j, t, forste_uke, siste_uke, enhet, lengde);
      if (st != 0) return st;
      // With several levels the first part holds for any table read, since the price states are at
      // least the level count. The arrays are made after the first level and kept for the rest.
      if ((t.AntTilstander > 1 || punktonske[k - 1] > 0) && !t.Punktverdier1.has_storage() &&
          !t.Punktverdier2.has_storage()) {
        t.Punktverdier1.allocate_extents({t.AntPunkt});
        t.Punktverdier2.allocate_extents({t.AntPunkt});
      }
    }
    tilstander[k - 1] = skip[k - 1] < 0 ? 0 : t.AntTilstander;
  }
  return 0;
}

void FrigiVannverdier(int antall_omrader, std::span<Vannverditabell> tabeller, Prisnivaaer& nivaaer) {
  // A negative area count releases no tables, and a count above the span's size stops at its end.
  // The head counts of the tables stay as they were.
  const auto n = std::min(tabeller.size(), static_cast<std::size_t>(std::max(antall_omrader, 0)));
  for (std::size_t k = 0; k < n; ++k) {
    tabeller[k].Verdier.release();
    tabeller[k].Punktverdier1.release();
    tabeller[k].Punktverdier2.release();
  }
  frigi_prisnivaaer(nivaaer);
}

}  // namespace vardolin
