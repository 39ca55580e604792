// Per-cent to volume, the equal-damping distribution of a total reservoir,
// the fillings listing and the value-list file reader and writer.
#include "assembly/startres/start_reservoir.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {

namespace {

// Module numbers and list positions here count from 1, the spans from 0. An i of 0 would wrap to a
// huge index, so loops start at 1.
inline std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i - 1); }

// Below the lower limit the lower limit, else above the upper the upper.
inline float clamp_low_first(float v, float lo, float hi) {
  // The lower limit is tested first, so it wins for a value below both when limits cross: with lo
  // 5 and hi 3, a v of 4 gives 5.
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

std::string iso_letters(std::string_view text) {
  std::string s(text);
  int length = 0;
  CODEPAGE_LETTERS(s, 2, length);
  return s;
}

}  // namespace

// Converts in place, so a second call on the same range would take volumes for per cent. The upper
// limit is applied before the lower one, so the lower wins if they cross. 50 per cent of a
// capacity of 200 is 100; with limits 10 and 80 it becomes 80.
void ProsentTilVolum(std::int32_t forste, std::int32_t siste, std::span<float> verdier,
                     std::span<const float> kapasitet, std::span<const float> ovre, std::span<const float> nedre) {
  for (std::int32_t i = forste; i <= siste; ++i) {
    const float v = std::min(verdier[at(i)] / 100.0F * kapasitet[at(i)], ovre[at(i)]);
    verdier[at(i)] = std::max(nedre[at(i)], v);
  }
}

void ProsentTilVolumValgte(std::int32_t forste, std::int32_t siste, std::span<const std::int32_t> Reguleringsflagg,
                           std::span<float> verdier, std::span<const float> kapasitet, std::span<const float> ovre,
                           std::span<const float> nedre) {
  for (std::int32_t i = forste; i <= siste; ++i) {
    // Modules flagged 1 or higher keep the value they came with, so after the call the list can
    // hold converted and untouched entries side by side.
    if (Reguleringsflagg[at(i)] >= 1) continue;
    const float v = std::min(verdier[at(i)] / 100.0F * kapasitet[at(i)], ovre[at(i)]);
    verdier[at(i)] = std::max(nedre[at(i)], v);
  }
}

void FordelMagasinenergi(const Fordelingsdata& d, std::span<float> fyll, FordelKontekst& kontekst) {
  // The work list only grows. Values left from an earlier call do no harm, because W is read only
  // once s is non-zero, and by then the first pass has rewritten it for the modules in sortert.
  if (kontekst.W.size() < static_cast<std::size_t>(std::max<std::int32_t>(d.N, 0)))
    kontekst.W.resize(static_cast<std::size_t>(d.N), 0.0F);
  std::vector<float>& W = kontekst.W;

  // Fixed part: modules that are neither regulated nor excluded by a flag.
  float T = d.total;
  // T becomes the energy left for the regulated modules. Without fast_del they share the whole
  // total and the other fillings are not touched.
  if (d.fast_del) {
    for (std::int32_t i = 1; i <= d.N; ++i) {
      if (d.Reguleringsflagg[at(i)] != 0) continue;
      fyll[at(i)] = clamp_low_first(d.fastvolum[at(i)], d.nedre[at(i)], d.ovre[at(i)]);
      T -= fyll[at(i)] * d.ekv[at(i)];
    }
  }
  if (d.K <= 0) return;
  if (d.K == 1) {
    const std::int32_t r = d.sortert[0];
    // With no energy equivalent the volume cannot be derived from T, so the sign of T picks one of
    // the limits.
    if (d.ekv[at(r)] == 0.0F)
      fyll[at(r)] = T > 0.0F ? d.ovre[at(r)] : d.nedre[at(r)];
    else
      fyll[at(r)] = clamp_low_first(T / d.ekv[at(r)], d.nedre[at(r)], d.ovre[at(r)]);
    return;
  }

  // The module of the lowest regulation degree carries the level; every
  // other module's volume follows it linearly.
  const std::int32_t r = d.sortert[0];
  // Here c is the volume change of module j per unit change in r. If r has degree 0.5 and regvolum
  // 100, a is 0.005; a module of degree 1 and regvolum 400 then gets c = 2. The other modules'
  // energy is S0 when r is at zero volume, so the unclamped total is S0 + D * vr.
  const float a = d.regvolum[at(r)] == 0.0F ? 0.0F : d.Reguleringsgrad[at(r)] / d.regvolum[at(r)];
  float S0 = 0.0F;
  float D = d.ekv[at(r)];
  for (std::int32_t p = 2; p <= d.K; ++p) {
    const std::int32_t j = d.sortert[at(p)];
    const float c = d.regvolum[at(j)] / d.Reguleringsgrad[at(j)] * a;
    S0 += (d.fullvolum[at(j)] - d.fullvolum[at(r)] * c) * d.ekv[at(j)];
    D += d.ekv[at(j)] * c;
  }

  // t is the trial energy fed to the unclamped linear model, while T stays the real goal. Clamping
  // makes the two differ, and the loop shifts t by s until the clamped energy meets T.
  float t = T;
  float s = 0.0F;
  for (std::int32_t pass = 1;; ++pass) {
    const float vr = D != 0.0F ? (t - S0) / D : d.ovre[at(r)];
    const float deficit = (vr - d.fullvolum[at(r)]) * a;
    float WL = 0.0F, WU = 0.0F, WF = 0.0F, energy = 0.0F;
    std::optional<float> SL, SU;
    for (std::int32_t p = d.K; p >= 1; --p) {
      const std::int32_t j = d.sortert[at(p)];
      const float ratio = d.regvolum[at(j)] / d.Reguleringsgrad[at(j)];
      const float vol = j == r ? vr : d.fullvolum[at(j)] + deficit * ratio;
      const float w = ratio * d.ekv[at(j)];
      const float lo = d.nedre[at(j)];
      const float hi = d.ovre[at(j)];
      if (vol < lo) {
        fyll[at(j)] = lo;
        WL += w;
        if (s != 0.0F && vol != W[at(j)]) {
          // Extrapolates from the last pass how much further t must rise before this module leaves
          // its lower limit. If s = 10 moved vol from 20 to 22 and lo is 25, step is 3 * 10 / 2 =
          // 15. The smallest positive step is kept in SL.
          const float step = (lo - vol) * s / (vol - W[at(j)]);
          if (step > 0.0F && (!SL || step < *SL)) SL = step;
        }
      } else if (vol > hi) {
        fyll[at(j)] = hi;
        WU += w;
        if (s != 0.0F && vol != W[at(j)]) {
          // The mirror case: how far t must fall before the module drops below its upper limit,
          // kept as a positive number and negated where it is applied.
          const float step = (vol - hi) * s / (vol - W[at(j)]);
          if (step > 0.0F && (!SU || step < *SU)) SU = step;
        }
      } else {
        fyll[at(j)] = vol;
        WF += w;
      }
      energy += fyll[at(j)] * d.ekv[at(j)];
      // Stores the unclamped volume, and only after the step above has used the previous one.
      W[at(j)] = vol;
    }
    const float e = energy - T;
    // After 100 passes the fillings of the last pass stand, even if the tolerance is not met.
    if (std::fabs(e) <= d.toleranse || pass >= 100) return;
    if (WF > 0.01F) {
      // Only modules between their limits respond to t, so the error is scaled up by total weight
      // over free weight. With e = -6, WF = 3 and a total weight of 4, s is 8, of which three
      // quarters, 6, takes effect.
      s = -e * (WL + WF + WU) / WF;
      if (s > 0.0F) {
        // Stops just past the point where the first module leaves its lower limit, since the free
        // weight changes there and the scaling no longer holds.
        if (SL) s = std::min(s, *SL + d.toleranse);
      } else if (SU) {
        s = std::max(s, -(*SU + d.toleranse));
      }
    } else if (energy < T) {
      // No module is free to move, so t jumps to where one comes off its lower limit. The first
      // pass has no SL yet and estimates from the weights instead.
      s = SL ? *SL + d.toleranse : (WL != 0.0F ? -e * (WU + WL) / WL : 0.0F);
      // Nothing is left to raise, as when all modules sit at their upper limits; the fillings stay
      // there and the total remains short.
      if (s <= 0.01F) return;
    } else {
      s = SU ? -(*SU + d.toleranse) : (WU != 0.0F ? -e * (WL + WU) / WU : 0.0F);
      if (s >= -0.01F) return;
    }
    t += s;
  }
}

int SkrivMagasinfylling(std::int32_t N, std::span<const std::int32_t> modulnummer,
                        std::span<const std::string> modulnavn, std::int32_t enhet, std::span<const float> kapasitet,
                        std::span<const float> fyll, std::span<const float> ekv) {
  std::string_view unit;
  switch (enhet) {
    case 1: unit = "MM3"; break;
    case 2: unit = "%  "; break;
    case 3: unit = "GWH"; break;
    default: return 1;
  }
  std::vector<std::int32_t> listed;
  float E = 0.0F, C = 0.0F;
  for (std::int32_t i = 1; i <= N; ++i) {
    if (kapasitet[at(i)] >= 0.0F) listed.push_back(i);
    E += fyll[at(i)] * ekv[at(i)];
    C += kapasitet[at(i)] * ekv[at(i)];
  }
  // The tiny addend keeps a zero capacity from dividing by zero; an empty system shows 0 per cent.
  const float percent = E * 100.0F / (C + 1e-30F);
  auto shown = [&](std::int32_t i) {
    if (enhet == 1) return fyll[at(i)];
    if (enhet == 2) return fyll[at(i)] * 100.0F / (kapasitet[at(i)] + 1e-30F);
    return fyll[at(i)] * ekv[at(i)];
  };
  const std::string dashes = std::string(38, '-') + "::" + std::string(38, '-');
  const std::string blanks11(11, ' '), blanks21(21, ' ');
  console_write_line("");
  std::string line = "  Sum magasinfylling:";
  append_f(line, E, 8, 1);
  line += " GWh (";
  append_f(line, percent, 5, 1);
  line += " %)";
  console_write_line(line);
  console_write_line(dashes);
  console_write_line(":Modul: Modulnavn" + blanks11 + ": Fylling ::Modul: Modulnavn" + blanks11 + ": Fylling :");
  console_write_line(": nr  :" + blanks21 + ":  (" + std::string(unit) + ")  :: nr  :" + blanks21 + ":  (" +
                     std::string(unit) + ")  :");
  console_write_line(dashes);
  const std::size_t n = listed.size();
  // The list runs down the left half, then the right. Five modules give left = 3: rows 1 and 4, 2
  // and 5, then 3 alone.
  const std::size_t left = (n + 1) / 2;
  auto cell = [&](std::string& out, std::int32_t i) {
    append_i(out, modulnummer[at(i)], 5);
    out += ": " + fixed_width(modulnavn[at(i)], 20) + ":";
    append_f(out, shown(i), 8, 1);
  };
  for (std::size_t row = 0; row < left; ++row) {
    std::string out = ":";
    cell(out, listed[row]);
    out += " ::";
    if (left + row < n) {
      cell(out, listed[left + row]);
      out += " :";
    }
    console_write_line(out);
  }
  console_write_line("");
  return 0;
}

namespace {

// The header of a value list: three integers in fields of 16 characters, a
// comma ending a field early. False when the line is no such header.
bool read_header(const std::string& line, std::int32_t (&h)[3]) {
  std::size_t pos = 0;
  for (int k = 0; k < 3; ++k) {
    std::string field;
    for (std::size_t c = 0; c < 16 && pos < line.size(); ++c, ++pos) {
      if (line[pos] == ',') {
        ++pos;
        break;
      }
      field += line[pos];
    }
    std::int32_t v = 0;
    if (read_int_field(field, v) != 0) return false;
    h[k] = v;
  }
  return true;
}

}  // namespace

void LesVerdiliste(int enhet, std::int32_t N, std::span<const std::string> modulnavn, const Verdilisteoppsett& o,
                   std::span<float> resultat, std::vector<std::int32_t>& funnet) {
  const std::int32_t wanted = o.verdier_pr_linje;
  if (rewind_unit(enhet) != 0) return;
  std::string first;
  std::int32_t h[3] = {0, 0, 0};
  const bool header = read_line(enhet, first) == 0 && read_header(first, h);
  // Without a header the first line is already data, so the unit is rewound to read it again.
  if (!header && rewind_unit(enhet) != 0) return;

  std::int32_t per_line = wanted;  // values read per line
  std::int32_t column = 0;         // > 0: that value goes into every wanted column
  if (header) {
    per_line = std::min(h[0], wanted);
    // One column of the file is picked out. With wanted = 1 and a header of 5, 3, 0, three values
    // are read per line and the third is stored.
    if ((wanted < 2 || h[2] == 1) && h[1] >= 1 && h[1] <= h[0]) {
      per_line = h[1];
      column = h[1];
    }
  }
  if (per_line < 0) per_line = 0;

  std::vector<std::string> names(static_cast<std::size_t>(std::max<std::int32_t>(N, 0)));
  for (std::int32_t i = 1; i <= N; ++i) names[at(i)] = std::string(trimmed(iso_letters(fixed_width(modulnavn[at(i)], 20))));

  auto bound = [](std::span<const float> list, std::int32_t i) {
    // A list shorter than the module number repeats its last entry, so a single limit can serve
    // all modules. The list must not be empty, which store checks first.
    return list[std::min<std::size_t>(at(i), list.size() - 1)];
  };

  ListReader reader(unit_lines(enhet), unit_name(enhet));
  std::vector<float> values(static_cast<std::size_t>(per_line));
  std::int32_t last = 1;
  for (std::int32_t line = 1; line <= o.maks_linjer; ++line) {
    std::string name;
    // Clears the previous line's values, so none of them can pass to the next module.
    std::fill(values.begin(), values.end(), 0.0F);
    if (reader.read(name, std::span<float>(values)) != 0) break;
    const std::string wanted_name(
        trimmed(iso_letters(fixed_width(without_leading_blanks(std::string_view(name).substr(0, 40)), 20))));
    std::int32_t found = 0;
    // The search starts at the last hit and then wraps to the beginning, so a file in module order
    // matches quickly. An unknown name skips the line.
    for (std::int32_t i = std::max<std::int32_t>(last, 1); i <= N && found == 0; ++i)
      if (names[at(i)] == wanted_name) found = i;
    for (std::int32_t i = 1; i <= N && found == 0; ++i)
      if (names[at(i)] == wanted_name) found = i;
    if (found == 0) continue;
    last = found;
    if (!o.alle_moduler && o.Reguleringsflagg[at(found)] <= 0) continue;
    auto store = [&](std::int32_t col, float v) {
      // Here the upper limit is applied last and wins if the limits cross, the reverse of
      // ProsentTilVolum.
      if (!o.nedre.empty()) v = std::max(v, bound(o.nedre, found));
      if (!o.ovre.empty()) v = std::min(v, bound(o.ovre, found));
      // Columns lie ld entries apart: module 3, column 2 with ld = 50 goes to index 52. An index
      // beyond the result is dropped.
      const std::size_t idx = at(found) + static_cast<std::size_t>(col - 1) * static_cast<std::size_t>(o.ld);
      if (idx < resultat.size()) resultat[idx] = v;
    };
    if (column > 0) {
      for (std::int32_t c = 1; c <= wanted; ++c) store(c, values[at(column)]);
    } else {
      for (std::int32_t c = 1; c <= per_line; ++c) store(c, values[at(c)]);
    }
    if (o.liste) funnet.push_back(found);
  }
}

int SkrivVerdiliste(int enhet, std::int32_t ld, std::span<const std::string> modulnavn, std::int32_t N,
                    std::int32_t nv, std::span<const float> verdier, std::int32_t h2, std::int32_t h3) {
  // The first failing status is returned at once, with the lines before it already written.
  if (const int st = rewind_unit(enhet); st != 0) return st;
  std::string line;
  for (const std::int32_t v : {nv, h2, h3}) {
    append_i(line, v, 6);
    line += ',';
  }
  if (const int st = write_line(enhet, line); st != 0) return st;
  for (std::int32_t i = 1; i <= N; ++i) {
    auto value = [&](std::int32_t c) {
      return verdier[at(i) + static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(ld)];
    };
    line = " '" + iso_letters(fixed_width(modulnavn[at(i)], 20)) + "',";
    std::int32_t c = 1;
    if (nv >= 1) append_f(line, value(c++), 12, 4);
    // The first line of a module takes up to 10 values and each following line up to 11, with c
    // carrying on between them: nv = 25 gives 10, 11 and 4.
    for (; c <= nv && c <= 10; ++c) {
      line += ',';
      append_f(line, value(c), 10, 2);
    }
    if (const int st = write_line(enhet, line); st != 0) return st;
    while (c <= nv) {
      line = " ";
      append_f(line, value(c++), 12, 2);
      for (int k = 1; k < 11 && c <= nv; ++k, ++c) {
        line += ',';
        append_f(line, value(c), 10, 2);
      }
      if (const int st = write_line(enhet, line); st != 0) return st;
    }
  }
  return 0;
}

}  // namespace vardolin
