// Station production/discharge curves from the module curves.
#include "hydro/curves/station_curves.hpp"

#include <algorithm>
#include <limits>
#include <vector>

namespace vardolin {

namespace {

// Copies the curves of one module onto the end of the station's table, so that successive calls
// build up the table and AntKurver carries the count from one call to the next. Points pass
// through local buffers, where those that do not rise are dropped before the entry is sized and
// filled. The repeat flag is settled after the loop, since only then is the last covered week
// known, and the open end in turn depends on that flag. AntKurver is written last, so a return
// from inside the loop leaves it as it was.
constexpr float kIngenVerdi = -std::numeric_limits<float>::max();  // -3.4028235e38

}  // namespace

void ByggStasjonPQKurver(const Vannkraftmodul& modul, PQKurvesett& stasjon, std::int32_t siste_enhet,
                         std::int32_t forste_enhet, std::int32_t P, std::int32_t apen_sluttuke,
                         std::int32_t& forste_indeks, std::int32_t& siste_indeks, std::int32_t& beste_indeks,
                         float& tappekapasitet) {
  // Growth step; a step below 1 would never make room, so it grows by 1.
  const std::int32_t g = std::max(siste_enhet - forste_enhet + 1, 1);
  // Limited to the curves the list holds, so PQKurver(j) stays in range; a negative count acts as
  // none.
  const std::int32_t kurver = std::clamp(modul.AntPQKurver, 0, modul.PQKurver.size());
  std::int32_t c = stasjon.AntKurver;
  if (c + kurver > stasjon.MaksIndeks) UtvidPQKurver(stasjon.Kurver, stasjon.MaksIndeks, g);
  auto grow_to = [&](std::int32_t index) {
    while (index > stasjon.MaksIndeks) UtvidPQKurver(stasjon.Kurver, stasjon.MaksIndeks, g);
  };

  // Last week of the previous curve; 0 makes the first curve start at week 1. Last weeks 20 and 52
  // give weeks 1..20 and 21..52.
  std::int32_t w = 0;
  if (kurver == 0) {
    forste_indeks = c;
    siste_indeks = c;
    grow_to(c);
  } else {
    forste_indeks = c + 1;
    std::vector<float> mw;
    std::vector<float> m3s;
    bool ended = false;
    for (std::int32_t j = 1; j <= kurver; ++j) {
      const ModulPQKurve& kurve = modul.PQKurver(j);
      if (kurve.AntPkt < 0) {
        if (j == 1) return;  // the list is empty: nothing added, nothing changed
        ended = true;
        break;
      }
      std::int32_t n = static_cast<std::int32_t>(
          std::min<std::int64_t>({kurve.AntPkt, kurve.Produksjon.size(), kurve.Vannforing.size()}));
      mw.assign(static_cast<std::size_t>(n), 0.0f);
      m3s.assign(static_cast<std::size_t>(n), 0.0f);
      for (std::int32_t i = 1; i <= n; ++i) {
        mw[static_cast<std::size_t>(i - 1)] = kurve.Produksjon(i);
        m3s[static_cast<std::size_t>(i - 1)] = kurve.Vannforing(i);
      }
      const std::int32_t forste_uke = w + 1;
      const std::int32_t L = kurve.SisteUke;
      const float e = kurve.Energiekvivalent;
      w = L;
      // Tested on the unfiltered points, because the filter below may change n and with it the
      // last point.
      if (e == 0.0f && n >= 1 && mw[static_cast<std::size_t>(n - 1)] == 0.0f && forste_uke == 1 && L == P) {
        forste_indeks = 0;
        siste_indeks = 0;
        beste_indeks = 0;
        tappekapasitet = m3s[static_cast<std::size_t>(n - 1)];
        return;
      }
      fjern_ikke_stigende_punkter(n, mw, m3s);

      ++c;
      grow_to(c);
      // Taken after grow_to(c), which makes sure index c exists.
      PQKurve& entry = stasjon.kurve(c);
      entry.nPkt = n;
      AllokerPQPunkter(entry, n);
      for (std::int32_t i = 1; i <= n; ++i) {
        entry.MW(i) = mw[static_cast<std::size_t>(i - 1)];
        entry.M3s(i) = m3s[static_cast<std::size_t>(i - 1)];
      }
      entry.number = forste_enhet;
      entry.first_week = forste_uke;
      entry.last_week = L;
      entry.local_conv_ = e;
      entry.Repeat = 0;
      siste_indeks = c;
      FinnBestPunkt(entry);
      entry.PMax = kIngenVerdi;
      entry.QMax = kIngenVerdi;
      for (std::int32_t i = 1; i <= n; ++i) {
        entry.PMax = std::max(entry.PMax, entry.MW(i));
        entry.QMax = std::max(entry.QMax, entry.M3s(i));
      }
      // An index outside the table counts as no best entry and is replaced at once. Otherwise only
      // a strictly larger PMax wins, so the earlier entry is kept on a tie.
      const bool best_held = beste_indeks >= 0 && beste_indeks <= stasjon.MaksIndeks;
      if (!best_held || entry.PMax > stasjon.kurve(beste_indeks).PMax) beste_indeks = c;
    }
    if (ended || w < P) {
      for (std::int32_t i = std::max(forste_indeks, 0); i <= siste_indeks && i <= stasjon.MaksIndeks; ++i)
        stasjon.kurve(i).Repeat = -1;
    }
  }
  if (kurver == 0 && 0 < P && c >= 0 && c <= stasjon.MaksIndeks) stasjon.kurve(c).Repeat = -1;

  stasjon.AntKurver = c;
  if (siste_indeks >= 0 && siste_indeks <= stasjon.MaksIndeks) {
    PQKurve& last = stasjon.kurve(siste_indeks);
    if (forste_indeks == siste_indeks || !last.repeats()) last.last_week = apen_sluttuke;
  }
}

}  // namespace vardolin
