// Column descriptor, run plan and scenario split.
#include "stage/pass/pass_data.hpp"

#include <algorithm>
#include <initializer_list>

#include "util/files/units.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

// The plan's output lines: two leading blanks, master only.
class Planlinjer {
 public:
  explicit Planlinjer(bool master) : master_(master) {}
  void line(std::string_view text) const {
    if (master_) (void)write_line(6, "  " + std::string(text));
  }
  void line(std::string_view text, std::int64_t value, int width) const {
    if (!master_) return;
    std::string s = "  " + std::string(text);
    append_i(s, value, width);
    (void)write_line(6, s);
  }

 private:
  bool master_;
};

// Every call overwrites the whole vector, so no old terms survive a change of period. A negative
// count gives an empty vector.
void set_size(std::vector<real8>& v, std::int64_t n) { v.assign(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)), 0.0); }

}  // namespace

void AllokerIterasjonsdata(Kolonneinfo& info, std::int32_t n) {
  const auto size = static_cast<std::size_t>(std::max(n, 0));
  // Each array is judged by itself: one that already has entries keeps its length and content, an
  // empty one gets the new size.
  for (auto* a : {&info.Avsnitt, &info.Modul, &info.Kolonnetype, &info.Bruddtype})
    if (a->empty()) a->assign(size, 0);
  // The count comes from the real length of Avsnitt, not from the argument. After a call with 30,
  // a second call with 50 keeps 30 entries and n stays 30.
  info.n = static_cast<std::int32_t>(info.Avsnitt.size());
}

void FrigiIterasjonsdata(Kolonneinfo& info) {
  for (auto* a : {&info.Avsnitt, &info.Modul, &info.Kolonnetype, &info.Bruddtype}) {
    a->clear();
    // clear() alone would keep the capacity; this asks for the memory back. The arrays are then
    // empty, so a later AllokerIterasjonsdata can give them a new size.
    a->shrink_to_fit();
  }
  info.n = 0;
}

// The steps build on each other: the cut code decides whether head correction is read, and the
// decision at the end compares the codes of both files. The plan is also input: hogdekorreksjon
// and VolumInnlest are read before they are set, so the start values leave those two alone.
int VelgKjormodus(const KjormodusValg& v, const KjormodusFiler& f, std::span<std::int32_t> antkut,
                  Kjormodusplan& plan) {
  const Planlinjer out(v.egen_prosess == v.master);
  const std::int32_t code = v.KJORMODUS;
  const std::int32_t first = v.periode.forste;
  const std::int32_t last = v.periode.siste;
  // The product is widened to 64 bits before it is formed, and negative counts become 0. With 3
  // reservoirs and 52 weeks the plan holds 156 terms.
  const std::int64_t terms = static_cast<std::int64_t>(std::max(v.NMAG, 0)) * std::max(v.periode.antall, 0);
  const bool master = v.egen_prosess == v.master;

  // 1. Start values.
  plan.HkorrSiste = 0;
  plan.VolumForste = 0;
  // Together with HkorrSiste = 0 this is an empty week range. If no head file is read, the
  // coverage test further down therefore fails for an ordinary period, and a start without cuts
  // becomes a Nykjoring.
  plan.HkorrForste = 100000;
  plan.Kuttkode = 0;
  plan.RenSimulering = false;
  plan.Nykjoring = false;
  plan.startkutt = false;
  // Run codes 0 and 1 hold back the reserve, other codes use the full capacity. With capacity 500
  // and reserve 100 the limit is 400, or 500 for a pure simulation.
  plan.kuttgrense = code == kStartUtenKutt || code == kFortsettMedKutt ? v.kuttkapasitet - v.reserve : v.kuttkapasitet;
  int last_status = 0;

  // 2. The cut file.
  bool head_step = false;
  if (v.les_kutt) {
    // A reader that is not set gives the default answer with status 1, which ends the plan in the
    // same way as a failed read.
    const KuttfilSvar s = f.les_kuttfil ? f.les_kuttfil(plan.kuttgrense) : KuttfilSvar{};
    last_status = s.status;
    if (s.status != 0) {
      (void)write_line(6, list_line("Choose other options for running Vardolin"));
      return kPlanUmulig;
    }
    // The counts must not pass the limit the reader was given: with limit 400, a count of 450
    // becomes 400 and a count of 120 stays.
    for (std::int32_t& n : antkut) n = std::min(n, plan.kuttgrense);
    plan.Kuttkode = s.kuttkode;
    plan.startkutt = s.startkutt;
    const std::int32_t m = s.kuttkode;
    // The cut code overrides the caller's wish for head correction. A code of 1 or more turns it
    // on unless nohead is set, and 0 turns it off without reading. A negative code turns the wish
    // off but still runs the head step, so that the codes can be compared.
    if (m >= 1 && !v.nohead) {
      plan.hogdekorreksjon = true;
      head_step = true;
    } else if (m >= 0) {
      plan.hogdekorreksjon = false;
    } else {
      plan.hogdekorreksjon = false;
      head_step = !v.nohead;
    }
  } else {
    head_step = plan.hogdekorreksjon && !v.nohead;
  }

  const std::string_view prefix = v.newhead ? "NY" : "";
  if (head_step) {
    // 3. Head correction.
    UkefilSvar s = f.les_ukefil ? f.les_ukefil("HKORR", prefix, v.NMAG, first, last) : UkefilSvar{};
    last_status = s.status;
    if (s.status == 0) {
      plan.HkorrInnlest = true;
      plan.Hogdekode = s.kode;
      plan.HkorrForste = s.forste;
      plan.HkorrSiste = s.siste;
      out.line("Hogdekorreksjon innlest");
      // The copy has to be written before the data is moved out of s on the next line.
      if (v.newhead && master && f.skriv_ukefil) (void)f.skriv_ukefil("HKORR", s);
      plan.Hogdekorreksjon = std::move(s.data);
      // A file with too few values is filled up with zeros and one with too many is cut, so the
      // terms match the run's period.
      plan.Hogdekorreksjon.resize(static_cast<std::size_t>(terms), 0.0);
    } else {
      out.line("Ingen hogdekorreksjon tilgjengelig");
      plan.HkorrInnlest = false;
      plan.Hogdekode = 0;
      set_size(plan.Hogdekorreksjon, terms);
    }
    // This is tested after a failed read too; the empty start range then counts as not covering
    // the period.
    if ((plan.HkorrForste > first || plan.HkorrSiste < last) && code == kStartUtenKutt) plan.Nykjoring = true;
  } else {
    // 4. No head correction.
    set_size(plan.Hogdekorreksjon, terms);
    plan.HkorrInnlest = false;
    plan.Hogdekode = 0;
  }

  // 5. The reservoir trajectory.
  if ((!plan.VolumInnlest || v.last_inn_volum) && code != kRenSimulering) {
    UkefilSvar s;
    bool read = false;
    if (v.newhead && f.les_ukefil) {
      // Reading starts one week before the run, because the volumes at the end of that week are
      // the start of the first week.
      s = f.les_ukefil("MAGVOL", "NY", v.NMAG, first - 1, last);
      last_status = s.status;
      read = s.status == 0;
      if (read && master && f.skriv_ukefil) (void)f.skriv_ukefil("MAGVOL", s);
    }
    // The plain file is the fallback when the NY file could not be read, and the first choice
    // without newhead.
    if (!read && f.les_ukefil) {
      s = f.les_ukefil("MAGVOL", "", v.NMAG, first - 1, last);
      last_status = s.status;
      read = s.status == 0;
    }
    if (read) {
      plan.VolumForste = s.forste;
      plan.VolumSiste = s.siste;
      plan.Magasinbane = std::move(s.data);
      // Offset of week first - 1 in the file's rows. With first = 5, a file starting in week 1 and
      // 3 reservoirs it is (4 - 1) x 3 = 9. That row is replaced by the run's actual start
      // volumes.
      const std::int64_t row = static_cast<std::int64_t>(first - 1 - s.forste) * v.NMAG;
      for (std::int32_t k = 0; k < v.NMAG && static_cast<std::size_t>(k) < v.startvolum.size(); ++k) {
        const std::int64_t i = row + k;
        // A file that starts after week first - 1 gives a negative row, and then nothing is
        // replaced.
        if (row >= 0 && i < static_cast<std::int64_t>(plan.Magasinbane.size()))
          plan.Magasinbane[static_cast<std::size_t>(i)] = static_cast<real8>(v.startvolum[static_cast<std::size_t>(k)]);
      }
      out.line("Magasinfylling innlest");
      plan.VolumInnlest = true;
    } else {
      out.line("Ingen tidligere magasinfylling tilgjengelig.");
      out.line("Baserer fallhoyden paa innlest styrekurve.");
      plan.VolumInnlest = false;
    }
  }

  // 6. The decision.
  const std::int32_t m = plan.Kuttkode;
  const std::int32_t h = plan.Hogdekode;
  const auto mismatch = [&](std::string_view end) {
    out.line(v.newhead ? "Ikke samsvar ml. KUTT.SDDP og NY_HKORR.SDDP" : "Ikke samsvar ml. KUTT.SDDP og HKORR.SDDP");
    out.line("Kuttkode: ", m, 10);
    out.line("Hogdekode: ", h, 10);
    out.line(end);
  };
  const auto clear_terms = [&] { std::fill(plan.Hogdekorreksjon.begin(), plan.Hogdekorreksjon.end(), 0.0); };
  // Going on with stored cuts (run codes 10 and 1): cuts made without head
  // correction, cuts with head correction refused under "-nohead" or with
  // another head code, or cuts and head correction that belong together.
  const auto with_cuts = [&](std::initializer_list<std::string_view> without,
                             std::initializer_list<std::string_view> with, std::string_view refused, bool pure) {
    // Code 0 is tested before nohead, so cuts made without head correction are accepted together
    // with that option.
    if (m == 0) {
      for (std::string_view s : without) out.line(s);
      plan.HkorrInnlest = false;
      clear_terms();
      plan.RenSimulering = pure;
      return kPlanMedKutt;
    }
    if (v.nohead) {
      out.line("Kutt med hogdekorreksjon samtidig som NO_HEAD");
      out.line(refused);
      return kPlanUmulig;
    }
    // The codes must be equal: cut code 2 with head code 2 goes on, while cut code 2 with head
    // code 0, as after a missing head file, is refused.
    if (m != h) {
      mismatch(refused);
      return kPlanUmulig;
    }
    for (std::string_view s : with) out.line(s);
    plan.RenSimulering = pure;
    return kPlanMedKutt;
  };
  if (code == kRenSimulering) {
    // startkutt is set from the cut file's answer alone, so a simulation that did not read cuts
    // ends here.
    if (!plan.startkutt) {
      out.line("Har ikke funnet startkutt for simulering. ");
      out.line("Avslutter ");
      return kPlanUmulig;
    }
    return with_cuts({"Rein simulering, kutt uten hogdekorreksjon"}, {"Rein simulering, kutt med hogdekorreksjon"},
                     "Simulering ikke mulig. Avslutter. ", true);
  }
  if (code == kFortsettMedKutt) {
    if (plan.startkutt || v.nohead)
      return with_cuts({"Innleste kutt er uten hogdekorreksjon", "Fortsetter fra innleste kutt uten hogdekorreksjon"},
                       {"Fortsetter fra innleste kutt", "Bruker hogdekorreksjon"},
                       "Fortsettelse  ikke mulig. Avslutter. ", false);
    out.line("PLAN: Kan ikke lese kutt, STATUS = ", last_status, 3);
    out.line("PLAN: Fortsetter uten kutt ");
    out.line(plan.HkorrInnlest ? "Bruker hogdekorreksjon" : "Ingen hogdekorreksjon");
    // Without start cuts the run can still go on; the status tells the caller whether head
    // correction is there (0) or not (95).
    return plan.HkorrInnlest ? kPlanOk : kPlanUtenKutt;
  }
  if (code == kStartUtenKutt) {
    out.line("Start uten kutt");
    out.line(plan.HkorrInnlest ? "Bruker hogdekorreksjon" : "Ingen hogdekorreksjon");
    return kPlanOk;
  }
  out.line("PLAN: Ukjent kjormodus, KJORMODUS = ", code, 3);
  return kPlanUmulig;
}

// The larger blocks come last. For N = 10 and P = 4, a is 2 and rest is 2, so C becomes 2, 2, 3, 3
// and S becomes 1, 3, 5, 8, 11. The last entry of S is N + 1, one past the last scenario. With
// fewer scenarios than processes, the first P - N blocks are empty.
void FordelScenarier(std::int32_t N, std::int32_t P, std::span<std::int32_t> S, std::span<std::int32_t> C) {
  if (P < 1) return;
  const std::int32_t a = N / P;
  const std::int32_t rest = N % P;
  S[0] = 1;
  for (std::int32_t k = 1; k <= P; ++k) {
    const std::int32_t c = k <= P - rest ? a : a + 1;
    S[static_cast<std::size_t>(k)] = S[static_cast<std::size_t>(k - 1)] + c;
    C[static_cast<std::size_t>(k - 1)] = S[static_cast<std::size_t>(k)] - S[static_cast<std::size_t>(k - 1)];
  }
}

}  // namespace vardolin
