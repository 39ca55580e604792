// The area selection OPDETLES of the detailed results: description, the
// choice of one area or all, the capacity checks and the hand-out of the
// modules and pumps of the choice.
#include "watervalues/detresults/detresults.hpp"
#include "watervalues/detresults/detresults_report.hpp"

#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_readers.hpp"
#include "util/terminal/prompts.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <numeric>

namespace vardolin {

using namespace detresults;

namespace {

// Reads the whole description into a local record, settles on one area or all of them, and then
// copies only the matching rows into the caller's structure. The per-area module and pump counts
// are turned into offsets, and these offsets decide both which rows are copied and how references
// are renumbered. The steps depend on their order: the name's kind must be set before the
// description is read, and the offsets need the counts of block 2. The state in g outlives a call,
// above all the one-choice mode, which also changes the question put to the user. Each failure
// returns early, so outputs of later steps keep what the caller had in them.
constexpr std::size_t kNameWidth = 20;

// The module variables of the selection.
struct Utvalg {
  bool one_choice = false;  // switched on by -939 for the rest of the run
  // Holds what detresult_name_kind returns, 1 to 4; 4 means that the name has no detailed file to
  // read.
  int kind = 1;
  bool ses = false;
  std::int32_t NMODSUM = 0, NUTV = 0;
  bool SERIE = false;
  // Number of modules and pumps ahead of each area, so the entries are 0-based offsets and the
  // first area has 0.
  std::vector<std::int32_t> first_module, first_pump;
  std::int32_t total_pumps = 0;
};
Utvalg g;

// Too many areas on the file.
void report_areas(std::string_view name, std::int32_t NUTV, std::int32_t MVERK) {
  Report r;
  r.blank(2)
      .line("Feil ved bruk av data fra blokk 2, p} fila " + trimmed_name(name))
      .line("i rutine OPDETLES.")
      .line("Fila inneholder flere delomraader med detaljdata enn det")
      .line("maksimale for denne programversjonen.")
      .line("Antall delomraader paa fila:                 " + iw(NUTV, 4))
      .line("Maks antall i denne versjonen av programmet: " + iw(MVERK, 4))
      .line("Programmet stopper / returnerer til utgangspunktet.")
      .blank(2)
      .write();
  Meldingspost m;
  m.code = 4110;
  m.values[0] = NUTV;
  m.names[0] = "NUTV";
  m.values[1] = MVERK;
  m.names[1] = "MVERK";
  // The text is cut to the message's limit from the end, so an overlong file name loses its tail
  // and the explanation stays whole.
  m.long_texts[0] = ("Too many areas with detailed data on file: " + trimmed_name(name)).substr(0, kMessageLongTextLength);
  send(m);
}

// Too many modules: N modules of area i (area report), or of the selection
// (selection report, `single` when the file has one area); `failed` is the
// count that decides the suggested program size.
void report_modules(std::int32_t N, std::int32_t i, std::int32_t MTOPO, bool single, std::int32_t failed) {
  Report r;
  r.blank()
      .line("Du fors|ker } hente inn resultat fra en beregning med flere vannkraft-")
      .line("moduler enn det er plass til i dette programmet.")
      .blank()
      .line("Programmet er dimensjonert for" + iw(MTOPO, 5) + " vannkraftmoduler.")
      .write();
  Meldingspost m;
  m.code = 4110;
  m.values[0] = N;
  m.names[0] = "NMODUT(I)";
  m.values[1] = MTOPO;
  m.names[1] = "MTOPO";
  m.long_texts[0] = "The file contains too many hydropower modules";
  send(m);
  // With one area on the file the area number says nothing, so i is printed only in the other
  // form.
  if (single)
    r.line("Resultatfilen inneholder" + iw(N, 5) + " vannkraftmoduler.");
  else
    r.line("Resultatfilen inneholder" + iw(N, 5) + " vannkraftmoduler i delomr}de" + iw(i, 5));
  // The suggested size has two steps: a failed count of 600 gives 900, while 550 or less gives
  // 550.
  r.blank()
      .line("Programmet stoppes, for } unng} mulige alvorlige feil senere.")
      .line("Fors|k } kj|r samme program med plass til flere vannkraftmoduler,")
      .line("f.eks. <programnavn>" + iw(failed > 550 ? 900 : 550, 3))
      .blank(2)
      .write();
  Meldingspost end;
  end.code = 2100;
  send(end);
}

// The question; returns 0 for a chosen area (in `chosen`), 1 for all areas,
// 2 for an abandoned question.
int ask(std::int32_t NUTV, const std::vector<std::int32_t>& IVERK, const std::vector<std::string>& names,
        std::int32_t& chosen) {
  // Needs at least NUTV entries in IVERK and names; the caller asks only when NUTV is 2 or more
  // and has sized both to that count.
  std::vector<int> numbers(IVERK.begin(), IVERK.begin() + NUTV);
  std::vector<std::string> shown;
  for (std::int32_t a = 0; a < NUTV; ++a) shown.push_back(fixed_width(names[static_cast<std::size_t>(a)], kNameWidth));
  const bool keyword = !g.one_choice;
  const std::string_view prompt = g.ses ? (g.one_choice ? " Velg et vassdrag " : " Velg vassdrag <A gir alle>")
                                        : (g.one_choice ? " Velg et delomr}de  " : " Velg delomr}de <A gir alle> ");
  // The return codes of the question shift with the number of keywords. With the keyword A, 1
  // means all areas, 2 abandoned and 3 a picked area; in one-choice mode there is no keyword, so 1
  // means abandoned and 2 a picked area.
  const int nkw = keyword ? 1 : 0;
  for (;;) {
    int index = 0;
    const int code = FLEX_CHANGE(index, numbers, shown, prompt, keyword ? "A" : "", nkw, 0, 1, NUTV);
    if (keyword && code == 1) return 1;
    if (code == nkw + 1) return 2;
    if (code == nkw + 2 && index >= 1 && index <= NUTV) {
      chosen = index;
      return 0;
    }
    // Any other answer shows the list of areas and puts the question again, so the loop ends only
    // with a valid choice or an abandoned question.
    std::string answer;
    (void)MODULE_MENU(numbers, shown, 1, NUTV, 0, answer, {});
  }
}

}  // namespace

void OPDETLES(OpdetlesValg& v) {
  // 1. The mode part of the pre-selection code.
  if (v.selection == kOpdetlesOneChoice) {
    // The mode is kept in g and not in v, so later calls with other codes still run in it until
    // reset_selection.
    g.one_choice = true;
    v.all_areas = false;
  } else if (v.selection < 0) {
    v.all_areas = false;
  }
  // Both are cleared before the first read, so a return on a read failure leaves a module count of
  // 0 and not that of an earlier selection.
  v.read_status = 0;
  v.module_count = 0;

  // 2. Set-up and kind.
  DETFILOPPSETT(v.name);
  g.kind = detresult_name_kind(v.name);
  g.ses = g.kind == kDetsimSlotSes;

  // 3. The description, from the file of the name's kind.
  if (g.kind >= 1 && g.kind <= 3) detsimres_reader_state().kind = g.kind;
  DetsimresDescriptionRead d;
  DetsimresDescriptionWant want;
  want.NTIMEN = want.module_names = want.station_names = want.area_names = want.run_code = true;
  const std::string ext = detresult_name_extension(v.name);
  // A name of kind 4 fails here without a read, since the reader's current kind was not set for it
  // and could still be that of an earlier set.
  v.read_status = (g.kind >= 1 && g.kind <= 3) ? detsimres_read_description(ext, d, want) : 1;
  if (v.read_status != 0) return;
  g.NMODSUM = d.NMODSUM;
  g.NUTV = d.NUTV;
  g.SERIE = d.SERIE;
  const std::int32_t NUTV = d.NUTV;
  // A negative count would become a huge size when made unsigned, so it is taken as 0 first.
  const auto areas = static_cast<std::size_t>(std::max<std::int32_t>(NUTV, 0));
  // Copies at most n values and leaves the rest at 0, so a stored column shorter than the count
  // gives zeros and is not read past its end.
  auto column = [](const PArray<std::int32_t, 1>& a, std::size_t n) {
    std::vector<std::int32_t> out(n, 0);
    for (std::size_t i = 0; i < n && static_cast<std::int64_t>(i) < a.size(); ++i) out[i] = a.data()[i];
    return out;
  };

  // 4. The area tables and HIST.
  v.IVERK = column(d.IVERK, areas);
  v.NMOD = column(d.NMOD, areas);
  v.area_names.assign(areas, std::string(kNameWidth, ' '));
  for (std::size_t a = 0; a < areas && a < d.area_names.size(); ++a) v.area_names[a] = d.area_names[a];
  v.HIST = column(d.HIST, static_cast<std::size_t>(std::max<std::int32_t>(d.NSIM, 0)));
  v.JSTART = d.JSTART;
  v.JSLUTT = d.JSLUTT;
  v.NSIM = d.NSIM;
  v.NPENM = d.NPENM;
  v.NTIMEN = column(d.NTIMEN, static_cast<std::size_t>(std::max<std::int32_t>(d.NPENM, 0)));
  v.run_code = d.run_code;

  // 5. Area capacity.
  if (NUTV > v.MVERK) {
    report_areas(v.name, NUTV, v.MVERK);
    v.read_status = 1;
    return;
  }

  // 6. Block 2.
  std::vector<std::int32_t> npump(static_cast<std::size_t>(std::max<std::int32_t>(v.MVERK, NUTV)), 0);
  {
    std::vector<std::string> names;
    std::vector<std::int32_t> iverk(areas), nmod(areas);
    OPDETLES_BLOKK2(v.name, NUTV, iverk, nmod, npump, names, v.read_status);
    if (v.read_status != 0) return;
    // The values of block 2 replace those taken from the description, but only after a successful
    // read; the local vectors keep a failed read from touching the caller's tables.
    v.IVERK = iverk;
    v.NMOD = nmod;
    for (std::size_t a = 0; a < areas && a < names.size(); ++a) v.area_names[a] = names[a];
  }
  v.NPUMP.assign(npump.begin(), npump.begin() + static_cast<std::ptrdiff_t>(areas));

  // Module and pump offsets of every area.
  g.first_module.assign(areas, 0);
  g.first_pump.assign(areas, 0);
  // Running sums: areas with 4, 3 and 5 modules get the module offsets 0, 4 and 7.
  for (std::size_t a = 1; a < areas; ++a) {
    g.first_module[a] = g.first_module[a - 1] + v.NMOD[a - 1];
    g.first_pump[a] = g.first_pump[a - 1] + v.NPUMP[a - 1];
  }

  // 7-8. The choice.
  const std::int32_t code = v.selection;
  v.selection = 1;
  std::int32_t chosen = 1;
  bool all = false;
  // The order of the tests is the priority. A code of 1000 or more wins even over all_areas, so
  // 1003 picks area 3; with a single area the smaller codes are ignored; and all_areas wins over
  // the codes 1 to 999.
  if (code >= 1000) {
    chosen = code - 1000;
  } else if (NUTV <= 1) {
    chosen = 1;
  } else if (v.all_areas) {
    all = true;
  } else if (code >= 1 && code <= 999 && !g.ses && !g.one_choice) {
    chosen = code;
  } else {
    const int answer = ask(NUTV, v.IVERK, v.area_names, chosen);
    if (answer == 2) {
      // The -1 tells an abandoned question from an empty selection; read_status stays 0 in this
      // case.
      v.module_count = -1;
      return;
    }
    all = answer == 1;
  }
  // Catches code 1000, which gives area 0, and also a file without areas, where the default choice
  // of 1 exceeds NUTV. The indexing with k - 1 below relies on this check.
  if (!all && (chosen < 1 || chosen > NUTV)) {
    // A pre-selected area the file does not have: nothing to hand out.
    v.read_status = 1;
    return;
  }

  // 9-10. All areas and the capacity checks.
  std::int32_t k = chosen;
  std::int32_t count = 0;
  if (all) {
    v.all_areas = true;
    k = NUTV;
    count = std::accumulate(v.NMOD.begin(), v.NMOD.end(), 0);
  } else {
    count = v.NMOD[static_cast<std::size_t>(k - 1)];
  }
  v.selection = k;
  for (std::int32_t i = 1; i < k; ++i) {
    const std::int32_t N = v.NMOD[static_cast<std::size_t>(i - 1)];
    if (N > v.MTOPO) {
      report_modules(N, i, v.MTOPO, false, N);
      v.capacity_status = 1;
      return;
    }
  }
  // Set before the check of the total, so after a failure there the count is filled in while the
  // module lists are not; callers have to look at capacity_status first.
  v.module_count = count;
  if (count > v.MTOPO) {
    report_modules(v.NMOD[static_cast<std::size_t>(k - 1)], k, v.MTOPO, NUTV == 1, count);
    v.capacity_status = 1;
    return;
  }

  // 11. The modules and pumps of the choice.
  const std::int32_t f = all ? 1 : 1 + g.first_module[static_cast<std::size_t>(k - 1)];
  const std::int32_t pumps =
      all ? std::accumulate(v.NPUMP.begin(), v.NPUMP.end(), 0) : v.NPUMP[static_cast<std::size_t>(k - 1)];
  const std::int32_t p = all ? 1 : 1 + g.first_pump[static_cast<std::size_t>(k - 1)];
  const auto n = static_cast<std::size_t>(count);
  // Rows that the stored column does not have stay at 0, so the output has count entries whatever
  // the length of the column.
  auto real = [&](const PArray<float, 1>& a) {
    std::vector<float> out(n, 0.0F);
    for (std::size_t r = 0; r < n; ++r) {
      const std::int64_t row = f + static_cast<std::int64_t>(r);
      if (row <= a.size()) out[r] = a(static_cast<std::int32_t>(row));
    }
    return out;
  };
  // Works as the number columns do, but the source is a 0-based vector, hence f - 1; missing rows
  // stay as 20 blanks.
  auto text = [&](const std::vector<std::string>& a) {
    std::vector<std::string> out(n, std::string(kNameWidth, ' '));
    for (std::size_t r = 0; r < n; ++r) {
      const std::size_t row = static_cast<std::size_t>(f - 1) + r;
      if (row < a.size()) out[r] = a[row];
    }
    return out;
  };
  v.ModulNr.assign(n, 0);
  for (std::size_t r = 0; r < n; ++r) {
    const std::int64_t row = f + static_cast<std::int64_t>(r);
    if (row <= d.ModulNr.size()) v.ModulNr[r] = d.ModulNr(static_cast<std::int32_t>(row));
  }
  v.module_names = text(d.module_names);
  v.station_names = text(d.station_names);
  v.Magma = real(d.Magma);
  v.PMAX = real(d.PMAX);
  v.Eierandel = real(d.Eierandel);
  v.Energiekv = real(d.Energiekv);
  v.topology.release();
  // The first extent is the program's capacity and not the count, so rows after count are not part
  // of the selection. The lower limit of 1 keeps the extent positive when the capacity is 0.
  v.topology.allocate_extents({std::max<std::int32_t>(v.MTOPO, 1), 3});
  for (std::int32_t r = 1; r <= count; ++r)
    for (std::int32_t c = 1; c <= 3; ++c)
      if (f + r - 1 <= d.TOPO.extent(1)) v.topology(r, c) = d.TOPO(f + r - 1, c);
  v.pumps.release();
  v.pumps.allocate_extents({3, std::max<std::int32_t>(pumps, 1)});
  // The extent is asked for only when the table has storage; without a stored table no pump column
  // is copied.
  const std::int32_t stored_pumps = d.IDPUMP.has_storage() ? d.IDPUMP.extent(2) : 0;
  for (std::int32_t c = 1; c <= pumps; ++c)
    for (std::int32_t r = 1; r <= 3; ++r)
      if (p + c - 1 <= stored_pumps && d.IDPUMP.extent(1) >= r) v.pumps(r, c) = d.IDPUMP(r, p + c - 1);
  if (all) {
    // The file numbers modules within each area: make the references global.
    for (std::int32_t a = 1; a <= NUTV; ++a) {
      // Adding the area's module offset makes a local number global: with 4 modules ahead,
      // reference 2 becomes 6. Zero and negative values are left alone. A single chosen area skips
      // this and keeps its local numbers, which match its rows from 1.
      const std::int32_t m = g.first_module[static_cast<std::size_t>(a - 1)];
      const std::int32_t from = m + 1, to = m + v.NMOD[static_cast<std::size_t>(a - 1)];
      for (std::int32_t r = from; r <= to; ++r)
        for (std::int32_t c = 1; c <= 3; ++c)
          if (v.topology(r, c) > 0) v.topology(r, c) += m;
      // The pump offset only finds the area's columns; the values in them are shifted by the
      // module offset m, as they refer to modules.
      const std::int32_t p0 = g.first_pump[static_cast<std::size_t>(a - 1)];
      for (std::int32_t c = p0 + 1; c <= p0 + v.NPUMP[static_cast<std::size_t>(a - 1)]; ++c)
        for (std::int32_t r = 1; r <= 3; ++r)
          if (v.pumps(r, c) > 0) v.pumps(r, c) += m;
    }
    g.total_pumps = pumps;
  }

  // 12. The chosen area's name.
  v.area_name = v.area_names[static_cast<std::size_t>(v.selection - 1)];
}

namespace detresults {
// The only place that ends the one-choice mode.
void reset_selection() { g = Utvalg{}; }
}  // namespace detresults

void reset_detresults() {
  detresults::reset_blocks();
  detresults::reset_selection();
  detresults::reset_weeks();
}

}  // namespace vardolin
