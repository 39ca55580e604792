// Start-up cost and reserve side files: startkostnader.dat,
// styreparametre-startkost.dat, Reservekrav.csv, and the merging of start-up
// cost days in the hourly load-period map.
#include "restrictions/sidefiles/side_files.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_output.hpp"
#include "util/tokens/tokens.hpp"

namespace vardolin {
namespace {

// Writes the lines to standard output with the console's letter conversion.
void vis(std::vector<std::string> linjer) {
  // The width passed on is that of the longest line, and at least 1 even if all lines are empty.
  int len = 1;
  for (const std::string& l : linjer) len = std::max(len, static_cast<int>(l.size()));
  WRITE_TEXT_LINES(0, 1, linjer, static_cast<int>(linjer.size()), len);
}

std::string tall(std::int64_t v) { return std::to_string(v); }

// Prints the message and nothing more; ending the program is left to whoever receives the non-zero
// status of the reader.
void lesefeil(std::string_view fil) {
  vis({"Feil ved lesing fra fila: " + std::string(fil), "Programmet avsluttes"});
}

// An open side file read list-directed; closed when it goes out of scope.
struct Sidefil {
  int unit = 0;
  int status = 0;
  explicit Sidefil(std::string_view navn) {
    unit = FREE_UNIT();
    status = opeseq(unit, navn, "OLD", "READ");
  }
  ~Sidefil() {
    // A unit that failed to open is not closed.
    if (status == 0) (void)CLOSE_UNIT(unit);
  }
  // Copying is ruled out because two objects with the same unit would both close it.
  Sidefil(const Sidefil&) = delete;
  Sidefil& operator=(const Sidefil&) = delete;
};

// Steps 1 to 3 shared by the two startkostnader.dat readers: opens, reads N
// and then the entries; `hele` reads the three reals and the applies value
// as well. The lists are sized max(N, 1).
int les_startkost_poster(std::int32_t maks_poster, bool hele, bool skriv, Startkostliste& ut) {
  const std::string fil(kStartkostnaderFil);
  // The result is reset before anything can fail, and antall is set as the last step, so a failed
  // read does not pass for a filled list.
  ut = Startkostliste{};
  Sidefil f(fil);
  if (f.status != 0) {
    vis({"Feil ved \xE5pning av fila: " + fil, "Programmet avsluttes"});
    return f.status;
  }
  ListReader r(unit_lines(f.unit), fil);
  std::int32_t N = 0;
  if (r.read(N) != 0) {
    lesefeil(fil);
    return 1;
  }
  // Checked before the lists are sized, so a wrong count in the file cannot cause a large
  // allocation.
  if (N > maks_poster) {
    vis({"Feil ved lesing fra fila: " + fil, "Filen har " + tall(N) + " linjer, plass til " + tall(maks_poster),
         "Programmet avsluttes"});
    return 1;
  }
  const std::size_t n = static_cast<std::size_t>(std::max(N, 1));
  ut.Delomraade.assign(n, 0);
  ut.Trinn.assign(n, 0);
  ut.Trinnposisjon.assign(n, 0);
  ut.Verdi1.assign(n, 0.0f);
  ut.Verdi2.assign(n, 0.0f);
  ut.Verdi3.assign(n, 0.0f);
  ut.Gjelder.assign(n, false);
  // No entries is a valid file: the lists have one zero element each and antall is left as reset.
  if (N < 1) return 0;
  if (skriv) vis({list_line(N)});
  for (std::size_t k = 0; k < static_cast<std::size_t>(N); ++k) {
    int st = 0;
    if (hele) {
      // The value is read as an integer first, and exactly 1 counts as true; 0 or 2 both give
      // false.
      std::int32_t gjelder = 0;
      st = r.read(ut.Delomraade[k], ut.Trinn[k], ut.Verdi1[k], ut.Verdi2[k], ut.Verdi3[k], gjelder);
      ut.Gjelder[k] = gjelder == 1;
    } else {
      // The short form takes two values per read, and the lists for the other columns keep their
      // zeros.
      st = r.read(ut.Delomraade[k], ut.Trinn[k]);
    }
    if (st != 0) {
      lesefeil(fil);
      return 1;
    }
  }
  ut.antall = N;
  return 0;
}

}  // namespace

// Reads the full entries, refuses duplicates, then finds the position of each step in its area. A
// duplicate ends the call at once, while unknown steps are all reported before the call returns 1.
// Trinnposisjon is 1-based, with 0 for a step that was not found.
int LesStartkostnaderDat(std::span<const Delomraadetrinn> delomrader, PArray<float, 3>& verditabell, bool skriv,
                         std::int32_t maks_poster, Startkostliste& ut) {
  const std::string fil(kStartkostnaderFil);
  const int status = les_startkost_poster(maks_poster, true, skriv, ut);
  if (status != 0 || ut.antall < 1) return status;
  // Reached only with at least one entry; on a failure or an empty list the table keeps its
  // contents. The table is cleared here but not filled.
  if (verditabell.has_storage()) std::fill(verditabell.data(), verditabell.data() + verditabell.size(), 0.0f);
  const auto n = static_cast<std::size_t>(ut.antall);
  for (std::size_t i = 0; i < n; ++i) {
    // Compares each entry with the later ones, so every pair is met once. The line numbers in the
    // message start at 1 and do not count the line with N.
    for (std::size_t j = i + 1; j < n; ++j) {
      if (ut.Delomraade[i] == ut.Delomraade[j] && ut.Trinn[i] == ut.Trinn[j]) {
        vis({"Feil sammensetning av data p} fil: " + fil, "Et trinn gjentas flere ganger for et delomr}de.",
             "Delomr}denummer: " + tall(ut.Delomraade[i]) + " Trinn: " + tall(ut.Trinn[i]),
             "Linje: " + tall(static_cast<std::int64_t>(i + 1)) + " og linje :" +
                 tall(static_cast<std::int64_t>(j + 1)),
             "Programmet avsluttes"});
        return 1;
      }
    }
  }
  int resultat = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t d = ut.Delomraade[i];
    std::int32_t pos = 0;
    std::string navn;
    // The area number is checked before it is used as an index. An area out of range ends as
    // position 0, just like a step missing from its area. With the steps 3, 5, 7 in the area, step
    // 5 gets position 2.
    if (d >= 1 && static_cast<std::size_t>(d) <= delomrader.size()) {
      const Delomraadetrinn& omr = delomrader[static_cast<std::size_t>(d - 1)];
      navn = omr.navn;
      const auto it = std::find(omr.trinn.begin(), omr.trinn.end(), ut.Trinn[i]);
      if (it != omr.trinn.end()) pos = static_cast<std::int32_t>(it - omr.trinn.begin()) + 1;
    }
    ut.Trinnposisjon[i] = pos;
    if (pos == 0) {
      navn.resize(20, ' ');
      // The literals are split after \xE5 because a hex escape takes in all hex digits that
      // follow, and the "de" of the next word would be read as part of it.
      vis({" Finner ikke trinn angitt i filen startkostnader.dat: ",
           " - linje p\xE5 fil (utenom header) : " + tall(static_cast<std::int64_t>(i + 1)),
           " - i delomr\xE5" "de                  : " + tall(d), " - omr\xE5" "denavn                   : " + navn});
      resultat = 1;
    }
  }
  if (resultat == 0) vis({"Simulerer med startkostnader"});
  return resultat;
}

// Sets marks but clears none, so marks already in `merket` remain. Area numbers outside the vector
// are ignored, and after a read failure nothing is marked.
int MerkStartkostOmraader(std::int32_t maks_poster, std::vector<bool>& merket) {
  Startkostliste liste;
  const int status = les_startkost_poster(maks_poster, false, false, liste);
  if (status != 0) return status;
  for (std::int32_t k = 0; k < liste.antall; ++k) {
    const std::int32_t d = liste.Delomraade[static_cast<std::size_t>(k)];
    if (d >= 1 && static_cast<std::size_t>(d) <= merket.size()) merket[static_cast<std::size_t>(d - 1)] = true;
  }
  return 0;
}

int LesStyreparametreStartkost(std::int32_t standard6, std::int32_t a, std::int32_t b, Styreparametre& rec) {
  const std::string fil(kStyreparametreFil);
  rec = Styreparametre{};
  const bool vis_melding = a == b;
  std::error_code ec;
  // A missing file is the normal way to run without start-up costs, so it gives status 0, as does
  // a file that cannot be opened.
  if (!std::filesystem::is_regular_file(os_path(fil), ec)) {
    if (vis_melding) vis({"Simulerer uten startkostnader"});
    return 0;
  }
  Sidefil f(fil);
  if (f.status != 0) {
    if (vis_melding) vis({"Simulerer uten startkostnader"});
    return 0;
  }
  ListReader r(unit_lines(f.unit), fil);
  std::int32_t v[5] = {0, 0, 0, 0, 0};
  for (int linje = 0; linje < 5; ++linje) {
    if (r.read(v[linje]) != 0) {
      if (vis_melding) vis({"Feil ved lesing fra fila: " + fil});
      // BrukStartkost was set from the first value, so it must be switched off again when a later
      // value fails.
      rec.BrukStartkost = false;
      return 1;
    }
    if (linje == 0) {
      rec.BrukStartkost = v[0] >= 1;
      // With start-up costs off, the remaining values are not read and may be absent from the
      // file.
      if (!rec.BrukStartkost) return 0;
    }
  }
  rec.Verdi2 = v[1];
  rec.Timevindu = v[2] >= 1;
  if (rec.Timevindu) {
    rec.Fratime = v[3];
    // Tiltime is the last hour of the window, itself included: v[3] = 6 and v[4] = 2 give 6 + 48 -
    // 1 = 53, a window of 48 hours. Without a window both fields keep their defaults.
    rec.Tiltime = v[3] + 24 * v[4] - 1;
  }
  std::int32_t sjette = standard6;
  const int st = r.read(sjette);
  // The sixth value is optional: a file that ends after five gets the caller's default.
  if (st == kIoEnd) {
    rec.Verdi6 = standard6;
    return 0;
  }
  if (st != 0) return 1;
  rec.Verdi6 = sjette;
  return 0;
}

int LesReservekrav(std::int32_t forste_uke, std::int32_t siste_uke, bool master, std::int32_t maks_grupper,
                   std::int32_t maks_verdier, Reservekrav& rec) {
  const std::string fil(kReservekravFil);
  rec = Reservekrav{};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(os_path(fil), ec)) {
    if (master) vis({" Filen : " + fil + " finnes ikke. Programmet kj\xF8rer uten reservekrav"});
    return 0;
  }
  Sidefil f(fil);
  if (f.status != 0) {
    vis({" Feil ved innlesing av linje fra filen: " + fil});
    return f.status;
  }
  std::string linje;
  // The helpers below print their message, reset `rec` and give a non-zero status, so the caller
  // can return at once and does not see a half-filled record.
  auto linjefeil = [&]() {
    vis({" Feil ved innlesing av linje fra filen: " + fil});
    rec = Reservekrav{};
    return 1;
  };
  // Takes the next token from `linje`, so the order of the calls must follow the order of the
  // values on the line.
  auto heltall = [&](std::int32_t& v) {
    int st = 0;
    v = TOKEN_NEXT_INT(linje, &st);
    if (st != 0) {
      vis({" Feil ved lesing av integer-verdi fra filen: " + fil});
      rec = Reservekrav{};
    }
    return st != 0 ? 1 : 0;
  };
  auto reelt = [&](float& v) {
    int st = 0;
    v = TOKEN_NEXT_REAL(linje, &st);
    if (st != 0) {
      vis({" Feil ved lesing av real-verdi fra filen: " + fil});
      rec = Reservekrav{};
    }
    return st != 0 ? 1 : 0;
  };
  auto kapasitet = [&](std::string_view hva, std::int32_t n, std::int32_t maks) {
    vis({" Feil ved lesing av integer-verdi fra filen: " + fil,
         " " + std::string(hva) + " " + tall(n) + " er over plassen " + tall(maks)});
    rec = Reservekrav{};
    return 1;
  };
  int eof = 0;
  TOKEN_READ_LINE(f.unit, linje, eof);
  if (eof != 0) return linjefeil();
  std::int32_t G = 0, fu = 0, su = 0;
  if (int st = heltall(G); st != 0) return st;
  if (int st = heltall(fu); st != 0) return st;
  if (int st = heltall(su); st != 0) return st;
  // The file must cover the whole analysis period: weeks 10 to 60 with a file for 12 to 80 fails
  // because 10 < 12. The status 900 keeps this case apart from read failures and is returned
  // whether or not `master` allows the message.
  if (forste_uke < fu || siste_uke > su) {
    if (master)
      vis({"Innleste reservekrav dekker ikke hele analyseperioden. Analyseperioden er fra",
           " uke: " + tall(forste_uke) + " til: " + tall(siste_uke), " mens reservekravet dekker perioden fra",
           " uke: " + tall(fu) + " til: " + tall(su)});
    rec = Reservekrav{};
    return 900;
  }
  if (G < 0 || G > maks_grupper) return kapasitet("Antall grupper", G, maks_grupper);
  // Limits the weeks before the loop that reads one line for each of them.
  if (su - fu + 1 > 5200) return kapasitet("Antall uker", su - fu + 1, 5200);
  rec.AntGrupper = G;
  rec.Forsteuke = fu;
  rec.Sisteuke = su;
  for (std::int32_t g = 0; g < G; ++g) {
    TOKEN_READ_LINE(f.unit, linje, eof);
    if (eof != 0) return linjefeil();
    std::int32_t id = 0;
    if (int st = heltall(id); st != 0) return st;
    rec.Grupper.push_back(id);
    // Starts from the first number instead of 0, so the largest is right even if all numbers are
    // negative.
    rec.StorsteGruppe = g == 0 ? id : std::max(rec.StorsteGruppe, id);
  }
  // One line per week, holding a count and then that many values, so weeks may differ in length.
  // Week `uke` ends up at index uke - fu in Krav.
  for (std::int32_t uke = fu; uke <= su; ++uke) {
    TOKEN_READ_LINE(f.unit, linje, eof);
    if (eof != 0) return linjefeil();
    std::int32_t n = 0;
    if (int st = heltall(n); st != 0) return st;
    if (n < 0 || n > maks_verdier) return kapasitet("Antall verdier", n, maks_verdier);
    std::vector<float> verdier(static_cast<std::size_t>(n), 0.0f);
    for (float& v : verdier)
      if (int st = reelt(v); st != 0) return st;
    rec.Krav.push_back(std::move(verdier));
  }
  // Set last, so Bruk is true only for a record that was read in full.
  rec.Bruk = true;
  return 0;
}

int AkkumulerStartkostPrisavsnitt(std::span<const std::int32_t> timekart, std::int32_t forste_dag,
                                  std::int32_t antall_dager, std::span<std::int32_t> nytt) {
  const std::vector<std::string> slutt = {"Programmet avsluttes."};
  // The merged days must lie within days 1 to 7: first day 5 with 3 days ends on day 7 and is
  // accepted, with 4 days it would end on day 8 and is refused.
  if (antall_dager < 2 || forste_dag < 1 || forste_dag + antall_dager - 1 > 7) {
    vis({"Feil ved lesing av akkumulering fra fila: styreparametre-startkost.dat",
         "Akkumulering kan ikke g\xE5 lengre enn ukeslutt og m\xE5 v\xE6re minst 2 d\xF8gn", slutt[0]});
    return 1;
  }
  if (timekart.size() != static_cast<std::size_t>(kTimerPerUke) || nytt.size() < timekart.size()) {
    vis({"Feil ved lesing av prisavsnittinndeling fra fila: Prisavsnitt.data",
         "Antall timer/prisavsnittinndeling stemmer ikke med prisavsnittinndeling i beregningsapp.", slutt[0]});
    return 1;
  }
  // Days count from 1 and hours from 0, so day 3, hour 5 is index 53.
  auto time = [&](std::int32_t dag, std::int32_t t) {
    return timekart[static_cast<std::size_t>((dag - 1) * 24 + t)];
  };
  // The same pattern: two hours share a period on a merged day exactly when
  // they do on the first merged day.
  for (std::int32_t dag = forste_dag + 1; dag < forste_dag + antall_dager; ++dag) {
    for (std::int32_t t1 = 0; t1 < 24; ++t1) {
      for (std::int32_t t2 = t1 + 1; t2 < 24; ++t2) {
        // Compares the grouping of the hours and not the period numbers, which may differ between
        // days: hours numbered 1, 1, 2 on one day match 7, 7, 8 on another.
        if ((time(forste_dag, t1) == time(forste_dag, t2)) != (time(dag, t1) == time(dag, t2))) {
          vis({"Feil ved akkumulering av prisavsnitt gitt av fila: styreparametre-startkost.dat",
               "D\xF8gnene som fors\xF8kes akkumulert er ikke like, og akkumulering", "er derfor ikke mulig",
               slutt[0]});
          return 1;
        }
      }
    }
  }
  // The work is done on a copy, and `nytt` is written at the very end, so a refused merge leaves
  // it untouched.
  std::vector<std::int32_t> kart(timekart.begin(), timekart.end());
  for (std::int32_t dag = forste_dag + 1; dag < forste_dag + antall_dager; ++dag)
    for (std::int32_t t = 0; t < 24; ++t) kart[static_cast<std::size_t>((dag - 1) * 24 + t)] = time(forste_dag, t);
  // Merging leaves gaps in the numbering. The map is sorted by old number, so the new numbers run
  // from 1 without gaps and in the same order: 1, 2, 5, 6 become 1, 2, 3, 4.
  std::map<std::int32_t, std::int32_t> nummer;
  for (const std::int32_t p : kart) nummer.emplace(p, 0);
  std::int32_t neste = 0;
  for (auto& [gammel, ny] : nummer) ny = ++neste;
  for (std::size_t h = 0; h < kart.size(); ++h) nytt[h] = nummer[kart[h]];
  return 0;
}

}  // namespace vardolin
