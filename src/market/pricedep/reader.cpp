// The reader of an area's price-dependent market.
#include "market/pricedep/reader.hpp"

#include "market/pricedep/intervals.hpp"
#include "market/pricedep/market_order.hpp"
#include "market/pricedep/preference_steps.hpp"
#include "util/console/console_mode.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <string>

namespace vardolin {

namespace {

// Categories whose quantities need no power profile (one part of 1.0).
bool without_profile(const Kategoritabell& kat, std::int32_t katnr) {
  // The numbers are positions in the category table, not category numbers: each entry is turned
  // into the data set's own code by `kode` before it is compared with `katnr`.
  for (int entry : {4, 5, 10, 11, 12, 13, 14, 15, 16, 17})
    if (kat.kode(entry) == katnr) return true;
  return false;
}

// Entries 12 and 13 are also in the list of `without_profile`, so those preference objects run
// with a single part of 1.0, while entries 6 and 7 go through the power-profile lookup.
bool is_preference(const Kategoritabell& kat, std::int32_t katnr) {
  return katnr == kat.kode(6) || katnr == kat.kode(7) || katnr == kat.kode(12) || katnr == kat.kode(13);
}

// One column of factors 1.0 and one part whose last week is NUKE, so the single part reaches to
// the end of the period and scales nothing.
void single_part(Trinnarbeid& w, std::int32_t nAvsnitt, std::int32_t NUKE) {
  w.Faktortabell.allocate_extents({nAvsnitt, 1});
  std::fill(w.Faktortabell.begin(), w.Faktortabell.end(), 1.0F);
  w.Delgrenser.allocate_extents({1});
  w.Delgrenser(1) = NUKE;
}

void report_profile_failure(const Markedsobjekt& o, const Profiloppslag& p) {
  console_write_line("");
  console_write_line("");
  console_write_line(" Feil ved henting av effektfaktorer fra profilarkiv Trinn nr: " + format_i(o.Nummer, 4) +
                     " Navn " + fixed_width(o.Navn, 20));
  console_write_line(" Profilnavn: " + fixed_width(o.Profilnavn, 40));
  console_write_line(" Arkivnavn: " + fixed_width(p.Effektarkivnavn, 255));
  console_write_line(" Beregningene avsluttes.");
  console_write_line("");
}

// The object's profile factors and part labels. Status 0, or the lookup's.
int profile_factors(const Markedsobjekt& o, const Markedsdatasett& ds, std::int32_t NUKE, Trinnarbeid& w) {
  const std::int32_t nAvsnitt = ds.prisavsnitt->NPENM;
  // Decided before the lookup, so an object of these categories needs neither a profile name nor a
  // power archive.
  if (without_profile(*ds.kategorier, o.KATNR)) {
    single_part(w, nAvsnitt, NUKE);
    return 0;
  }
  std::int32_t C = 0;
  std::int32_t nDel = 0;
  PArray<float, 2> verdier;
  PArray<std::int32_t, 1> etiketter;
  // Without a lookup function the status is 1, which is reported and ends the reader just like a
  // failed lookup.
  const int status = ds.profiler.Effekt ? ds.profiler.Effekt(o.Profilnavn, C, nDel, verdier, etiketter) : 1;
  if (status != 0) {
    report_profile_failure(o, ds.profiler);
    return status;
  }
  // The lookup may return 0 and still hand over too little. This test covers the columns and
  // labels read below; the row count is tested in each branch, since it depends on C.
  const bool usable = verdier.has_storage() && nDel >= 1 && verdier.extent(2) >= nDel && etiketter.has_storage() &&
                      etiketter.extent(1) >= nDel;
  // An hourly profile is reduced to load periods. This branch is tried first, so it also wins if
  // the week has as many load periods as hours.
  if (usable && C == kHoursPerWeek && verdier.extent(1) >= C) {
    TimeprofilTilAvsnitt(C, nDel, verdier.span(), *ds.prisavsnitt, w.Faktortabell);
  } else if (usable && C == nAvsnitt && verdier.extent(1) >= C) {
    w.Faktortabell.allocate_extents({nAvsnitt, nDel});
    for (std::int32_t m = 1; m <= nDel; ++m)
      for (std::int32_t k = 1; k <= nAvsnitt; ++k) w.Faktortabell(k, m) = verdier(k, m);
  } else {
    // A profile of any other shape is no failure: the user is told, the object gets factors of 1.0
    // in one part, and the reader goes on with status 0.
    console_write_line(list_line(" Pref no:", o.Nummer, " " + fixed_width(o.Navn, 20)));
    console_write_line(list_line("Error when using profile: ", fixed_width(o.Profilnavn, 40)));
    console_write_line(list_line(" Using 1.0 in all price section"));
    PAUSE_LINES(0);
    single_part(w, nAvsnitt, NUKE);
    return 0;
  }
  // The labels become the last weeks of the parts, one for each column of Faktortabell.
  w.Delgrenser.allocate_extents({nDel});
  for (std::int32_t m = 1; m <= nDel; ++m) w.Delgrenser(m) = etiketter(m);
  return 0;
}

int read_objects(const Markedsdatasett& ds, const Markedsomraade& omr, std::int32_t NUKE, Trinndata& d,
                 Trinnarbeid& w) {
  const Kategoritabell& kat = *ds.kategorier;
  Prisavsnitt& def = *ds.prisavsnitt;
  const std::int32_t nAvsnitt = def.NPENM;
  // Filled 0-based while load periods count from 1: the hours of period k are at index k - 1. R is
  // their sum.
  std::vector<std::int32_t> timer(static_cast<std::size_t>(std::max(nAvsnitt, 0)));
  float R = 0.0F;
  for (std::int32_t k = 1; k <= nAvsnitt; ++k) {
    timer[static_cast<std::size_t>(k - 1)] = def.period_hours(k);
    R += static_cast<float>(timer[static_cast<std::size_t>(k - 1)]);
  }
  const bool flere = ds.AntallOmraader > 1 && omr.Markert;

  // `max` only ever lengthens the last interval: a last week of 50 with NUKE 52 becomes 52, while
  // 60 stays 60.
  d.INTNR(d.NPRE) = std::max(d.INTNR(d.NPRE), NUKE);
  Markedsobjekter& liste = *omr.objekter;
  const std::int32_t n = std::max(liste.Antall, 0);
  // Counted ahead of the object loop because KlargjorTrinndata is given the number of preference
  // objects together with the other table dimensions.
  std::int32_t prefs = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    if (is_preference(kat, liste.objekt(i).KATNR)) ++prefs;
  d.OmrPrisrekke = omr.Prisrekkeindeks;
  KlargjorTrinndata(d, w, n, nAvsnitt, prefs);

  Kategorimiljo m;
  m.kategorier = &kat;
  m.NUKE = NUKE;
  m.nAvsnitt = nAvsnitt;
  m.timer = timer;
  m.R = R;
  m.flereomraader = flere;
  m.brensel = ds.brensel;
  m.lastarkiv = ds.profiler.Last;
  m.avtaler = omr.avtaler;
  m.prisrekker = ds.prisrekker;
  m.omraadenavn = omr.Navn;
  // Binds the load-period definition, so the category procedures can ask for preference steps
  // without knowing about it. `def` is held by reference and belongs to the data set, which
  // outlives this call.
  m.preferansetrinn = [&def](std::int32_t NPRE, std::int32_t nuke, std::int32_t nAvs, std::int32_t X,
                             Intervalltabell<float> pris, Intervalltabell<float> mengde,
                             Intervalltabell<std::int32_t> eier, const Markedsobjekt& o, std::string_view navn,
                             Intervalltabell<float>* vv) {
    return LesPreferansetrinn(NPRE, nuke, nAvs, X, pris, mengde, eier, o, navn, def, vv);
  };

  bool utenfor_noen = false;
  // The order inside the loop matters: the factors in `w` belong to the current object and must be
  // ready before its category procedure, and the sign rule needs KATNR(i), ObjektNr(i) and the
  // finished quantities.
  for (std::int32_t i = 1; i <= n; ++i) {
    Markedsobjekt& o = liste.objekt(i);
    d.ObjektNavn.set_text(fixed_width(o.Navn, 20), i);
    d.KATNR(i) = o.KATNR;
    d.ObjektNr(i) = o.Nummer;
    if (const int s = profile_factors(o, ds, NUKE, w); s != 0) return s;
    bool utenfor = false;
    if (const int s = KjorKategoriprosedyre(o, i, d, w, m, utenfor); s != 0) return s;
    // An out-of-range category is only remembered, so the remaining objects are still read.
    utenfor_noen = utenfor_noen || utenfor;
    d.Komplement(i) = o.Komplement;
    RettFortegnObjekt(d, i);
  }
  const int status = FullforPrisavhengigMarked(d, omr.Navn);
  // A failure of the finishing step takes precedence; the remembered category error gives 1 only
  // when that step returned 0.
  return status != 0 ? status : (utenfor_noen ? 1 : 0);
}

}  // namespace

int LesPrisavhengigMarked(const Markedsdatasett& datasett, const Markedsomraade& omraade, std::int32_t NUKE,
                          Trinndata& data, Trinnarbeid& arbeid) {
  // INTNR must reach NPRE because read_objects writes INTNR(NPRE) at once. The storage test comes
  // before the bound is asked for.
  if (datasett.kategorier == nullptr || datasett.prisavsnitt == nullptr || omraade.objekter == nullptr ||
      data.NPRE < 1 || !data.INTNR.has_storage() || data.INTNR.upper(1) < data.NPRE)
    return 1;
  // Set before any object is read: RettFortegnObjekt finds its category codes through this pointer
  // and does nothing while it is null.
  data.Kategorier = datasett.kategorier;
  const int status = read_objects(datasett, omraade, NUKE, data, arbeid);
  arbeid.Faktortabell.release();
  arbeid.Delgrenser.release();
  return status;
}

}  // namespace vardolin
