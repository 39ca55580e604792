// Stand-alone operations on the area data file and its records.
#include "area/singleblocks/single_blocks.hpp"

#include "area/records/area_containers.hpp"
#include "area/weektable/week_table.hpp"
#include "series/wind/wind_list.hpp"
#include "util/calendar/calendar.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vardolin {
namespace {

constexpr const char* kLesefeil = "Feil ved lesing av ENMD-fil";
constexpr const char* kAvsluttes = "Lesingen avsluttes.";

// A message block: an empty line, then each line after one blank.
void melding(std::initializer_list<std::string> linjer) {
  console_write_line("");
  for (const std::string& linje : linjer) console_write_line(" " + linje);
}

std::string filnavn_linje(std::string_view navn) { return "Filnavn : " + std::string(trimmed(navn)); }

// The area's file name from the data set's list (blank when absent).
std::string omraadefil(const Omraadedata& data, std::int32_t k) {
  // The failure messages ask for the name even when k is outside the table, so the range is tested
  // here; k = 0 gives an empty name instead of a bad index.
  if (k < 1 || static_cast<std::size_t>(k) > data.Omraadenavn.size()) return {};
  return data.Omraadenavn[static_cast<std::size_t>(k - 1)];
}

// Area k's reservoir record, created when absent; null for a k outside the
// area table.
Magasinpost* magasin_for(Omraadedata& data, std::int32_t k) {
  if (k < 1 || static_cast<std::size_t>(k) > data.Omraader.size()) return nullptr;
  Omraade& omraade = data.omraade(k);
  if (!omraade.Magasin) omraade.Magasin = std::make_unique<Magasinpost>();
  return omraade.Magasin.get();
}

// Only shortens. A text within the width stays unpadded, unlike the result of navn20.
std::string cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

std::string navn20(std::string_view navn) { return fixed_width(navn, kOmraadenavnLengde); }

}  // namespace

// Reads block lines until one has a positive type, which is returned in blokktype with status 0. A
// line of type 0 is followed by an area header, whose number and name go to the caller before the
// loop continues. With several headers the last one counts; with none, omraadenummer and
// omraadenavn keep the caller's values.
int LesEnmdHode(ListReader& leser, std::string_view filnavn, std::int32_t& omraadenummer,
                std::string& omraadenavn, std::int32_t& blokktype) {
  for (;;) {
    std::int32_t type = 0;
    bool flagg = false;
    if (leser.read(type, flagg) != 0) {
      melding({kLesefeil, filnavn_linje(filnavn), kAvsluttes});
      return 1;
    }
    if (type > 0) {
      blokktype = type;
      return 0;
    }
    if (type < 0) continue;
    std::int32_t kode = 0;
    std::array<std::int32_t, 7> verdier{};
    std::int32_t nummer = 0;
    std::string navn;
    // Both header lines must be read before any output is set, so a failure in the second leaves
    // the number and name as they were.
    if (leser.read(kode, std::span<std::int32_t>(verdier)) != 0 || leser.read(nummer, navn) != 0) {
      melding({kLesefeil, "Datagruppe nr. 0", filnavn_linje(filnavn), kAvsluttes});
      return 1;
    }
    std::string felt = fixed_width(navn, kOmraadenavnLengde);
    UPCASE(std::span<char>(felt));
    omraadenummer = nummer;
    omraadenavn = std::string(trimmed(felt));
  }
}

// An area outside the table gives the same message and status 1 as a failed read, and then nothing
// is taken from the reader. The reservoir record is created before the read, so it exists
// afterwards even when the read fails.
int LesBeskrivelsesfil(ListReader& leser, std::int32_t k, Omraadedata& data) {
  Magasinpost* magasin = magasin_for(data, k);
  std::string navn;
  if (magasin == nullptr || leser.read(navn) != 0) {
    melding({kLesefeil, "Datagruppe Magasin, vannkraftbeskrivels", filnavn_linje(omraadefil(data, k)), kAvsluttes});
    return 1;
  }
  magasin->Beskrivelsesfil = cut(std::move(navn), kFilnavnLengde);
  return 0;
}

int LesMagasinStasjon(ListReader& leser, std::int32_t k, Omraadedata& data) {
  Magasinpost* magasin = magasin_for(data, k);
  // The locals start from the stored sizes, so an item the read leaves untouched is written back
  // unchanged. The record itself is changed only after the whole read has succeeded.
  float magasinstorrelse = magasin ? magasin->Magasinstorrelse : 0.0F;
  float stasjonsstorrelse = magasin ? magasin->Stasjonsstorrelse : 0.0F;
  if (magasin == nullptr || leser.read(magasinstorrelse, stasjonsstorrelse) != 0) {
    melding({kLesefeil, "Datagruppe Egen restriksjoner, st\\rrelse mag. og stasj.",
             filnavn_linje(omraadefil(data, k)), kAvsluttes});
    return 1;
  }
  magasin->Magasinstorrelse = magasinstorrelse;
  magasin->Stasjonsstorrelse = stasjonsstorrelse;
  return 0;
}

// Reads the four tables in the order of kTabelltekst and stops at the first failure, passing on
// the table reader's own status. Tables read before the failure stay filled. Blokk10Gitt is set
// before the reading starts, so the status, not the flag, tells whether all four were read.
int LesProsenttabeller(ListReader& leser, std::int32_t k, Omraadedata& data) {
  static constexpr std::array<const char*, 4> kTabelltekst = {
      ", \\vre magasinrestriksjon", ", nedre magasinrestriksjon", ", \\vre produksjonsgrense",
      ", nedre produksjonsgrense"};
  Magasinpost* magasin = magasin_for(data, k);
  if (magasin == nullptr) {
    melding({kLesefeil, "Datagruppe Magasin del" + format_i(10, 4), filnavn_linje(omraadefil(data, k)),
             kAvsluttes});
    return 1;
  }
  if (!magasin->Prosenttabeller) magasin->Prosenttabeller = lag_uketabellsett();
  Uketabellsett& sett = *magasin->Prosenttabeller;
  magasin->Blokk10Gitt = true;
  for (int t = 1; t <= 4; ++t) {
    auto& tabell = sett.tabell(t);
    if (!tabell) tabell = std::make_unique<Ukeverditabell>();
    // On entry to the table reader Antall is the end week of the list, not a count; a data period
    // of 3 years gives 156. It must be set again before each read.
    tabell->Antall = data.Aar * 52;
    const int status = LesUkeverditabell(leser, *tabell);
    if (status != 0) {
      melding({kLesefeil,
               "Datagruppe Magasin del" + format_i(10, 4) + kTabelltekst[static_cast<std::size_t>(t - 1)],
               filnavn_linje(omraadefil(data, k)), kAvsluttes});
      return status;
    }
  }
  return 0;
}

// Moves the row weeks from a count of 52 weeks a year to calendar weeks. The rows must be in
// ascending order. If week 53 of the period is a week 53, rows 10, 52 and 60 become 10, 52 and 61.
void FlyttForUke53(Vektallvalg& vekter) {
  const std::size_t rader = std::min(static_cast<std::size_t>(std::max(vekter.NB, 0)), vekter.Uker.size());
  std::int32_t q = 1;
  for (std::size_t j = 0; j < rader; ++j) {
    // The bound is read again on each turn, because the row may move while it is being scanned: a
    // row at week 53 moves to 54, and 54 is then tested too. Shifting all later rows at once, and
    // starting the next row at q, makes each week 53 count once per row.
    for (std::int32_t p = q; p <= vekter.Uker[j]; ++p) {
      if (CAL_WEEK_IN_YEAR(p) == 53)
        for (std::size_t r = j; r < rader; ++r) ++vekter.Uker[r];
    }
    q = vekter.Uker[j] + 1;
  }
}

// Each park is a line with name and value followed by its week table; the end line has no table.
// AntallVindparker is set only at the end line, so after a failure it keeps its old value, while
// the parks already read remain in the list.
int LesVindparkBlokk(ListReader& leser, std::int32_t sluttgrense, std::int32_t vekst, Energiserier& serier,
                     std::string_view filnavn) {
  if (serier.Vindparker.empty()) serier.Vindparker.resize(static_cast<std::size_t>(std::max(vekst, 0)));
  serier.VindGitt = true;
  for (std::int32_t park = 1;; ++park) {
    std::string navn;
    float verdi = 0.0F;
    if (leser.read(navn, verdi) != 0) {
      melding({kLesefeil, "Datagruppe Energiserier, vind", filnavn_linje(filnavn), kAvsluttes});
      return 1;
    }
    navn = cut(std::move(navn), kFilnavnLengde);
    // Either mark ends the block. The end line has already advanced park, so after three parks it
    // is read with park = 4 and the count becomes 3.
    if (trimmed(navn) == "#Slutt" || verdi == 999.9F) {
      serier.AntallVindparker = park - 1;
      return 0;
    }
    // A growth step below 1 would never make room for the park.
    if (static_cast<std::size_t>(park) > serier.Vindparker.size()) UtvidVindparker(std::max(vekst, 1), serier);
    // The reference is taken after the possible growth, since UtvidVindparker replaces the whole
    // list and would leave an earlier reference dangling.
    Seriepost& post = serier.Vindparker[static_cast<std::size_t>(park - 1)];
    int lengde = 0;
    CODEPAGE_LETTERS(std::span<char>(navn), 3, lengde);
    post.Navn = navn;
    post.Verdi = verdi;
    if (!post.Uketabell) post.Uketabell = std::make_unique<Ukeverditabell>();
    post.Uketabell->Antall = std::min(sluttgrense, CAL_YEARS());
    const int status = LesUkeverditabell(leser, *post.Uketabell);
    if (status != 0) {
      melding({kLesefeil, "Datagruppe Energiserier, vind", filnavn_linje(filnavn), kAvsluttes});
      return status;
    }
  }
}

// Reads the block into a temporary energy-series set and copies the parks into the hydro layer's
// set. The copy is made on failure too, but AntParker changes only on success.
int les_vindparkblokk_omraade(ListReader& leser, std::int32_t weeks, std::int32_t capacity, Omraadeserier& set,
                              std::string_view filnavn) {
  Energiserier serier;
  const int status = LesVindparkBlokk(leser, weeks, capacity, serier, filnavn);
  set.HarParker = serier.VindGitt;
  // The list is only ever enlarged, so places beyond those read here keep their contents.
  if (set.Parkliste.size() < serier.Vindparker.size()) set.Parkliste.resize(serier.Vindparker.size());
  for (std::size_t i = 0; i < serier.Vindparker.size(); ++i) {
    const Seriepost& post = serier.Vindparker[i];
    // Every park stored so far has its week table; the free records have none.
    if (!post.Uketabell) continue;
    Seriekilde& kilde = set.Parkliste[i];
    kilde.Filnavn = std::string(trimmed(post.Navn));
    kilde.Andel = post.Verdi;
    kilde.Faktortabell.Antall = post.Uketabell->Antall;
    kilde.Faktortabell.Sluttuke = post.Uketabell->Sluttuker;
    kilde.Faktortabell.Faktor = post.Uketabell->Verdier;
  }
  if (status == 0) set.AntParker = serier.AntallVindparker;
  return status;
}

void koble_vindparkblokkleser() { set_vindparkblokk_leser(les_vindparkblokk_omraade); }

// Builds a list n places longer and moves the week tables over, so 10 records and n = 10 give 20.
// A negative n counts as 0. Name, value and week table are what is carried over, and references
// into the old list become invalid.
void UtvidVindparker(std::int32_t n, Energiserier& serier) {
  std::vector<Seriepost> ny(serier.Vindparker.size() + static_cast<std::size_t>(std::max(n, 0)));
  for (std::size_t i = 0; i < serier.Vindparker.size(); ++i) {
    Seriepost& gammel = serier.Vindparker[i];
    ny[i].Navn = gammel.Navn;
    ny[i].Verdi = gammel.Verdi;
    ny[i].Uketabell = std::move(gammel.Uketabell);
  }
  serier.Vindparker = std::move(ny);
}

void NullstillVindparker(Energiserier& serier) {
  if (serier.Vindparker.empty()) return;
  for (Seriepost& post : serier.Vindparker) {
    post.Navn.clear();
    post.Verdi = 1.0F;
    FrigiUkeverditabell(post.Uketabell);
  }
  // Swapping with an empty temporary gives the storage back; clear() would keep the capacity.
  std::vector<Seriepost>().swap(serier.Vindparker);
}

// Only area 1 is reset; other areas are left alone. Flags and records go together, so no flag
// announces data that has been released. The reservoir record is created again on demand by
// magasin_for.
void NullstillOmraade(Omraadedata& data) {
  if (data.Omraader.empty()) return;
  Omraade& omraade = data.omraade(1);
  omraade.ObjektMarkert = false;
  omraade.VannverdierGitt = false;
  if (omraade.Vannverdier) {
    omraade.Vannverdier->Vekter.reset();
    omraade.Vannverdier.reset();
  }
  omraade.EnergiserierGitt = false;
  FrigiEnergiserier(omraade.Serier);
  FrigiMagasinpost(omraade.Magasin);
}

// Checks the references in both directions: first from each partial load to the market objects it
// lists, then from the objects of codes 4 and 14 back to their partial load. The result is true
// when nothing was reported. Nothing is changed, and one object can be reported in both passes.
bool KontrollerGjenkjopstrinn(const Omraade& omraade, const Kategoritabell& koder) {
  bool enig = true;
  auto skriv = [&](std::initializer_list<std::string> linjer) {
    // The area heading is written before the first finding only, so this test must come before
    // enig is set to false.
    if (enig) {
      console_write_line("");
      console_write_line(" Omraade: " + navn20(omraade.Navn));
    }
    enig = false;
    console_write_line("");
    bool forste = true;
    for (const std::string& linje : linjer) {
      console_write_line((forste ? " " : "   ") + linje);
      forste = false;
    }
  };
  const std::int32_t antall_objekter =
      std::min(omraade.Objekter.Antall, static_cast<std::int32_t>(omraade.Objekter.Objekter.size()));
  const std::int32_t antall_dellaster =
      std::min(omraade.AntallDellaster, static_cast<std::int32_t>(omraade.Dellaster.size()));
  // Linear search by number; with duplicate numbers the first object wins.
  auto finn_objekt = [&](std::int32_t nummer) -> const Markedsobjekt* {
    for (std::int32_t i = 1; i <= antall_objekter; ++i)
      if (omraade.Objekter.objekt(i).Nummer == nummer) return &omraade.Objekter.objekt(i);
    return nullptr;
  };
  auto finn_dellast = [&](std::int32_t nummer) -> const Dellast* {
    for (std::int32_t i = 0; i < antall_dellaster; ++i)
      if (omraade.Dellaster[static_cast<std::size_t>(i)].Nummer == nummer)
        return &omraade.Dellaster[static_cast<std::size_t>(i)];
    return nullptr;
  };

  for (std::int32_t d = 0; d < antall_dellaster; ++d) {
    const Dellast& dellast = omraade.Dellaster[static_cast<std::size_t>(d)];
    const std::int32_t trinn =
        std::min(dellast.AntallAvledede, static_cast<std::int32_t>(dellast.AvlededeObjekter.size()));
    for (std::int32_t t = 0; t < trinn; ++t) {
      const std::int32_t nummer = dellast.AvlededeObjekter[static_cast<std::size_t>(t)];
      const Markedsobjekt* objekt = finn_objekt(nummer);
      const std::string delast_linje = "Kontrakten/delast:" + format_i(dellast.Nummer, 4) + " " + navn20(dellast.Navn);
      if (objekt == nullptr) {
        skriv({"Gjenkjopstrinn feil", delast_linje, "Refererer gjenkjopstrinnet: " + format_i(nummer, 4),
               "Gjenkjopstrinnet eksisterer ikke.", "Dette er en datasett modelleringssvakhet."});
      } else if (objekt->Avtalenummer != dellast.Nummer) {
        // The object exists but points elsewhere: partial load 5 lists object 12, whose
        // Avtalenummer is 7.
        skriv({"Gjenkjopstrinn ubalanse", delast_linje,
               "Refererer gjenkjopstrinnet: " + format_i(objekt->Nummer, 4) + " " + navn20(objekt->Navn),
               "Dette trinnet refererer en dellast med nummer: " + format_i(objekt->Avtalenummer, 4),
               "Dette er en datasett  modelleringssvakhet.", "Det bor vaere samsvar mellom referanse til",
               "Kontrakt/delast og Gjenkjopstrinn"});
      }
    }
  }

  for (std::int32_t i = 1; i <= antall_objekter; ++i) {
    const Markedsobjekt& objekt = omraade.Objekter.objekt(i);
    if (objekt.KATNR != koder.kode(4) && objekt.KATNR != koder.kode(14)) continue;
    const Dellast* dellast = finn_dellast(objekt.Avtalenummer);
    const std::string trinn_linje = "Gennkjopstrinnet:" + format_i(objekt.Nummer, 4) + " " + navn20(objekt.Navn);
    if (dellast == nullptr) {
      skriv({"Gjenkjopstrinn feil", trinn_linje, "Refererer kontrakten/delast: " + format_i(objekt.Avtalenummer, 4),
             "Denne eksisterer ikke   Dette er en datasett modelleringssvakhet."});
    } else if (dellast->Type != 1 && dellast->Type != 6) {
      // Only partial loads of type 1 or 6 may be referred to here. The null case is handled first
      // because this test reads the record.
      skriv({"Gjenkjopstrinn feil", trinn_linje,
             "Refererer kontrakten/delast: " + format_i(dellast->Nummer, 4) + " " + navn20(dellast->Navn),
             "Det er ikke mulig aa bruke Gjenkjopstrinn for denne kontraktypen.", "Dette er en datasett feil."});
    }
  }
  return enig;
}

}  // namespace vardolin
