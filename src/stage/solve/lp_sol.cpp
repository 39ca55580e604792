// The stage solve with lazy cut generation.
#include "stage/solve/lp_sol.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lp/bridge/bridge.hpp"
#include "stage/lpbuild/startup.hpp"
#include "stage/solve/blas.hpp"
#include "util/format/format.hpp"

namespace vardolin {

namespace {

std::size_t z(std::int64_t i) { return static_cast<std::size_t>(i); }

template <class T>
bool minst(std::span<T> s, std::int64_t n) {
  return n <= 0 || s.size() >= z(n);
}

// The frame of a matrix in constant time: IA has m + 1 entries, the first
// is 1 and JA and A cover the last position (gyldig_matrise checks the
// rows and columns in full).
bool matrise_rammer(const Radmatrise& a) {
  if (a.m < 0 || a.IA.size() < z(a.m) + 1) return false;
  if (a.IA[0] != 1 || a.IA[z(a.m)] < 1) return false;
  const std::int32_t last = a.IA[z(a.m)] - 1;
  return a.JA.size() >= z(last) && a.A.size() >= z(last);
}

// Whether the sizes of the input and outputs fit each other.
bool gyldig(const LPSolInn& d, const LPSolFlagg& f, const LPSolUt& ut) {
  const std::int64_t SM = static_cast<std::int64_t>(d.S) * d.M;
  const std::int32_t A = f.to_kolonner ? 2 : 1;
  if (d.M < 1 || d.S < 1 || d.P < 0 || d.R < 0 || d.R > d.M || d.U < 0 || d.H < 0 || d.ncol < A) return false;
  if (d.info == nullptr || d.info->Kolonnetype.size() < z(d.ncol) || d.info->Avsnitt.size() < z(d.ncol)) return false;
  if (!minst(d.objektiv, d.ncol) || !minst(d.ovre, d.ncol) || !minst(d.nedre, d.ncol) ||
      !minst(d.referanse, d.ncol))
    return false;
  if (d.lastmatrise.m != d.P || d.vannbalanse.m != SM || d.voldef.m != SM) return false;
  if (!matrise_rammer(d.lastmatrise) || !matrise_rammer(d.vannbalanse) || !matrise_rammer(d.voldef)) return false;
  if (!minst(d.voldef_slutt, d.voldef.IA[z(SM)] - 1)) return false;
  if (!minst(d.lastperiode, d.P) || !minst(d.tilsig, SM) || !minst(d.startvolum, d.M)) return false;
  if (d.antkut < 0 || (d.antkut > 0 && d.L < d.R + d.H + d.U)) return false;
  if (!minst(d.koef, static_cast<std::int64_t>(d.antkut) * d.L) || !minst(d.konst1, d.antkut) ||
      !minst(d.aktivitet, d.antkut))
    return false;
  if (f.to_kolonner && !minst(d.konst2, d.antkut)) return false;
  if (!d.koef2.empty() && !minst(d.koef2, static_cast<std::int64_t>(d.antkut) * d.L)) return false;
  if (!minst(d.enhetskolonne, d.U) || !minst(ut.sluttvolum, d.M)) return false;
  for (std::int32_t u = 0; u < d.U; ++u)
    if (d.enhetskolonne[z(u)] < 0 || d.enhetskolonne[z(u)] > d.ncol) return false;
  if (f.kuttdata) {
    if (d.I < 0 || d.I > d.M || (d.I > 0 && !minst(d.stegfaktor, d.S)) ||
        !minst(d.tilsigsmatrise, static_cast<std::int64_t>(d.I) * d.H))
      return false;
    if (!minst(ut.lastdual, d.P) || !minst(ut.volumgrad, d.M) || !minst(ut.tilsiggrad, d.H) ||
        !minst(ut.enhetgrad, d.U))
      return false;
  }
  return true;
}

// The stage's matrices in full (every row start and column), checked when
// the LP is built from them; between builds they are the same arrays, and
// each call checks only their frame (matrise_rammer).
bool gyldige_matriser(const LPSolInn& d) {
  return gyldig_matrise(d.lastmatrise, d.ncol) && gyldig_matrise(d.vannbalanse, d.ncol) &&
         gyldig_matrise(d.voldef, d.ncol);
}

void melding(const char* tekst) { std::printf("%s\n", list_line(tekst).c_str()); }

// Step 2: the LP problem anew from the build's arrays with the start cut.
int gjenoppbygg(LPSolTilstand& st, LPModell& lp, std::vector<int>& radkart, const LPSolInn& d,
                const LPSolFlagg& f, std::int32_t nstart, const Kuttradstage& ks, const Hoyresidedata& hs,
                std::int32_t& iStartKutt) {
  lp.nrow = 0;
  lp.ncol = 0;
  lp.nz = 0;
  lp.new_rows = 0;
  lp.new_cols = 0;
  lp.nchanged = 0;
  lp.ndelete = 0;
  lp.rebuild = true;
  lp.rows_changed = false;
  lp.obj_changed = false;
  lp.upper_changed = false;
  lp.lower_changed = false;
  // Every stage problem is minimised, in both builds.
  lp.maximise = false;
  radkart.clear();
  legg_til_likhetsrader(lp, d.lastmatrise, radkart, 0);
  for (std::int32_t j = 0; j < d.ncol; ++j)
    LEGG_TIL_KOLONNE(lp, d.nedre[z(j)], static_cast<double>(d.ovre[z(j)]), static_cast<double>(d.objektiv[z(j)]));
  LeggTilTilstandsrader(lp, d.vannbalanse, radkart);
  if (d.tillegg != nullptr) {
    const int s = d.tillegg->legg_til(lp, radkart, f.mip);
    if (s != 0) return s;
  }
  (void)nstart;
  st.faste_rader = lp.nrow;
  Hoyresidedata alle = hs;
  alle.faste = st.faste_rader;
  SettHoyresider(alle, lp.rhs.span());
  if (f.to_kolonner) {
    lp.obj(1) = d.w1;
    lp.obj(2) = d.w2;
    if (d.w1 == 0.0) {
      lp.col_lower(1) = 0.0;
      lp.col_upper(1) = 0.0;
    } else if (d.w2 == 0.0) {
      lp.col_lower(2) = 0.0;
      lp.col_upper(2) = 0.0;
    }
  }
  st.kuttype.assign(z(lp.nrow), 0);
  if (iStartKutt == 0) iStartKutt = std::min(d.antkut / 2 + 1, d.antkut);
  if (iStartKutt > d.antkut) iStartKutt = d.antkut;
  if (iStartKutt < 1) {
    std::printf("%s\n", list_line(" LPSol: feil med startkutt, antkut,iStartKutt = ", d.antkut, iStartKutt).c_str());
  } else {
    const std::int32_t liste[1] = {iStartKutt};
    const bool type1 = !f.to_kolonner || d.w1 > 0.0;
    const bool type2 = f.to_kolonner && d.w2 > 0.0;
    if (type1) {
      LeggTilKuttrader(ks, d.L, radkart, liste, 1, d.koef, d.konst1, lp, 1, st.arbeid);
      st.kuttype.push_back(1);
    }
    if (type2) {
      LeggTilKuttrader(ks, d.L, radkart, liste, 1, d.koef2.empty() ? d.koef : d.koef2, d.konst2, lp, 2, st.arbeid);
      st.kuttype.push_back(2);
    }
  }
  st.vellykket = 0;
  return 0;
}

}  // namespace

int LPSol(LPSolTilstand& st, LPModell& lp, std::vector<int>& radkart, const LPSolInn& d, LPSolFlagg& f,
          const LPSolParametre& par, std::int32_t& iStartKutt, LPSolUt& ut) {
  ut.iterasjoner = 0;
  if (!gyldig(d, f, ut)) return kLPSolUgyldig;
  const std::int32_t SM = d.S * d.M;
  const std::int32_t A = f.to_kolonner ? 2 : 1;
  // 1. Entry.
  st.enhet.resize(z(std::max(d.U, 1)));
  std::fill(st.enhet.begin(), st.enhet.end(), 0.0);
  st.volumer.resize(z(SM));
  if (ut.ukebuffer != nullptr) {
    ut.ukebuffer->resize(z(SM));
    std::fill(ut.ukebuffer->begin(), ut.ukebuffer->end(), 0.0);
  }
  // Start-up rows exist only when the start-up data's periods are the
  // stage's load periods and its balance steps.
  const std::int32_t nstart = (d.U > 0 && d.startperioder == d.P && d.S == d.P) ? 3 * d.U * d.P : 0;
  st.antbrudd = std::max(par.ANTBRU1, 1);
  // The cut block may have changed since the last call: the violated-cut
  // search makes its sums anew.
  st.arbeid.summer_gyldig = false;
  std::fill(st.kuttype.begin(), st.kuttype.end(), 0);
  bool bygg = f.nytt_problem || f.prisdata || st.gjenoppbygg || f.to_kolonner || par.kaldstart;
  if (bygg && !gyldige_matriser(d)) return kLPSolUgyldig;
  f.nytt_problem = false;
  f.prisdata = false;

  const Kuttradstage ks{d.M, d.R, d.S, d.P, d.H, d.ncol, nstart, d.voldef, d.voldef_slutt, d.info};
  const Hoyresidedata hs{d.M, d.S, d.P, d.lastperiode, d.tilsig, d.startvolum, d.lastmatrise, d.vannbalanse,
                         d.referanse, d.tillegg, st.faste_rader};
  const std::int32_t faste = d.P + SM + nstart;  // rows before the first possible cut row

  if (!bygg && f.hs_endret) {
    SettHoyresider(hs, lp.rhs.span());
    for (std::int32_t r = faste + 1; r <= lp.nrow && z(r) <= radkart.size(); ++r) {
      const int c = -radkart[z(r - 1)];
      if (c >= 1 && c <= d.antkut) lp.rhs(r) = d.konst1[z(c - 1)];
    }
    lp.rows_changed = true;
    f.hs_endret = false;
  }

  bool feilet = false;
  int status = 0;
  std::int32_t k = 1;
  while (true) {
    if (bygg) {
      status = gjenoppbygg(st, lp, radkart, d, f, nstart, ks, hs, iStartKutt);
      if (status != 0) {
        st.gjenoppbygg = true;
        st.forrige_status = status;
        return status;
      }
      st.gjenoppbygg = false;
      f.hs_endret = false;
      bygg = false;
      k = 1;
    }
    // 3a.
    lp.rebuild = st.gjenoppbygg;
    if (lp.dump) {
      for (std::int32_t j = 1; j <= d.ncol; ++j) lp.col_tag(j) = d.info->Kolonnetype[z(j - 1)];
      for (std::int32_t r = 1; r <= lp.nrow; ++r) lp.row_tag(r) = 1;
    }
    // 3b.
    if (f.mip) {
      st.heltall.resize(z(d.ncol));
      for (std::int32_t j = 0; j < d.ncol; ++j) st.heltall[z(j)] = d.info->Kolonnetype[z(j)] == kKolSegment ? 1 : 0;
      status = LOS_MIP(lp, st.heltall);
    } else {
      status = LOS_LP(lp);
    }
    ++ut.iterasjoner;
    // 3c.
    if (status != 0) {
      if (!feilet) {
        feilet = true;
        st.gjenoppbygg = true;
        lp.dump = true;
        bygg = true;
        continue;
      }
      lp.dump = false;
      st.gjenoppbygg = true;
      st.forrige_status = status;
      return status;
    }
    lp.dump = false;
    // 3d.
    if (lp.ndelete != 0) std::printf("%s\n", list_line("ndel ulik null", lp.ndelete).c_str());
    const double* x = lp.x.data();
    ut.fremtidig = f.to_kolonner ? d.w1 * x[0] + d.w2 * x[1] : x[0];
    BeregnTilstandsverdier(d.voldef, lp.x.span(), d.M, st.volumer, ut.sluttvolum);
    if (d.S > 1 && ut.ukebuffer != nullptr) std::copy(st.volumer.begin(), st.volumer.end(), ut.ukebuffer->begin());
    for (std::int32_t u = 0; u < d.U; ++u) {
      const std::int32_t c = d.enhetskolonne[z(u)];
      st.enhet[z(u)] = c >= 1 ? x[c - 1] : 0.0;
    }
    // 3e.
    if (k >= par.TOMMAX - 1) st.antbrudd = std::max(d.antkut, 1);
    // 3f.
    std::int32_t lagt_til = 0;
    for (std::int32_t t = 1; t <= A; ++t) {
      const double w = t == 1 ? d.w1 : d.w2;
      if (f.to_kolonner && !(w > 0.0)) continue;
      // With two future-cost columns the search sees only the cut rows of
      // its own type; with one it reads the row map as it is.
      std::span<const int> kart = radkart;
      if (f.to_kolonner) {
        st.maske.resize(z(lp.nrow));
        for (std::int32_t r = 0; r < lp.nrow; ++r) {
          const int m = r < static_cast<std::int32_t>(radkart.size()) ? radkart[z(r)] : 0;
          const std::int32_t ty = z(r) < st.kuttype.size() ? st.kuttype[z(r)] : 0;
          st.maske[z(r)] = (m < 0 && ty != t) ? 0 : m;
        }
        kart = st.maske;
      }
      st.liste.resize(z(st.antbrudd));
      const std::span<const double> konst = t == 1 ? d.konst1 : d.konst2;
      const std::span<const double> koef = t == 2 && !d.koef2.empty() ? d.koef2 : d.koef;
      // The load-period and water-balance rows, first in the LP, are never
      // cut rows.
      const std::int32_t hopp =
          std::clamp<std::int32_t>(d.P + SM, 0, std::min(lp.nrow, static_cast<std::int32_t>(kart.size())));
      const std::int32_t n =
          FinnBrutteKutt(d.R, d.H, d.U, d.L, st.liste, x[t - 1], koef, konst, d.antkut, st.antbrudd, ut.sluttvolum,
                         st.enhet, kart.subspan(z(hopp)), lp.nrow - hopp, st.arbeid);
      if (n > 0) {
        LeggTilKuttrader(ks, d.L, radkart, st.liste, n, koef, konst, lp, t, st.arbeid);
        st.kuttype.resize(z(lp.nrow), 0);
        for (std::int32_t r = lp.nrow - n + 1; r <= lp.nrow; ++r) st.kuttype[z(r - 1)] = t;
        lagt_til += n;
      }
    }
    // 3g.
    if (lagt_til == 0) break;
    // 3h.
    ++k;
    if (k > par.TOMMAX) {
      st.forrige_status = kLPSolForMangeIterasjoner;
      return kLPSolForMangeIterasjoner;
    }
    if (lp.nrow > d.radkapasitet) melding("Huff");
  }

  // 4. Results.
  ut.objektiv = lp.obj_value;
  {
    const int n = d.ncol - A;
    const int en = 1;
    ut.umiddelbar = n > 0 ? ddot_(&n, lp.obj.data() + A, &en, lp.x.data() + A, &en) : 0.0;
  }
  ++st.vellykket;

  // 5. Cut data.
  if (f.kuttdata) {
    Kuttgradientdata g{d.M, d.R, d.S, d.P, d.H, d.U, d.L, d.I, nstart, f.to_kolonner, d.koef, d.stegfaktor,
                       d.tilsigsmatrise, d.enhetsverdi, d.tillegg, d.koef2};
    st.grad.lastdual = ut.lastdual;
    st.grad.volum = ut.volumgrad;
    st.grad.tilsig = ut.tilsiggrad;
    st.grad.enhet = ut.enhetgrad;
    BeregnKuttgradient(g, lp, radkart, st.kuttype, iStartKutt, st.grad);
    ut.enhetsum = st.grad.enhetsum;
  }

  // 6. Statistics of the unlimited draw-down columns.
  KolonneStatistikk(*d.info, lp.x.span(), d.ncol, f.to_kolonner, d.iterasjon, ut.statistikk);

  // 8 (taken before the deletion, while the duals are in the rows'
  // numbering): activity counts of the binding cuts.
  for (std::int32_t r = faste + 1; r <= lp.nrow && z(r) <= radkart.size(); ++r) {
    const int c = -radkart[z(r - 1)];
    if (c >= 1 && c <= d.antkut && std::fabs(lp.row_dual(r)) > static_cast<double>(1e-5F))
      ++d.aktivitet[z(c - 1)];
  }

  // 7. Slack cut rows leave every SLETTE_FREKV successful solves; only cut
  // rows are candidates, so the fixed rows keep their places.
  if (par.SLETTE_FREKV >= 1 && st.vellykket % par.SLETTE_FREKV == 0) {
    MERK_SLAKKE_RADER(lp, radkart, par.SLETTE_TOL);
    int merket = 0;
    for (std::int32_t r = 1; r <= lp.nrow; ++r) {
      if (lp.delete_flag(r) != 1) continue;
      if (z(r) > radkart.size() || radkart[z(r - 1)] >= 0) {
        lp.delete_flag(r) = 0;
      } else {
        ++merket;
      }
    }
    lp.ndelete = merket;
    if (merket > 0) {
      // The cut-type marks follow the rows.
      st.kuttype.resize(z(lp.nrow), 0);
      std::int32_t til = 0;
      for (std::int32_t r = 1; r <= lp.nrow; ++r)
        if (lp.delete_flag(r) != 1) st.kuttype[z(til++)] = st.kuttype[z(r - 1)];
      st.kuttype.resize(z(til));
      FJERN_RADER(lp, radkart);
      radkart.resize(z(lp.nrow));
    }
  }

  // 9.
  st.forrige_status = 0;
  return 0;
}

}  // namespace vardolin
