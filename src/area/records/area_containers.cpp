// Release and growth of the containers below an area record and below the
// data set's archives, and the drawing-object test of a market object.
#include "area/records/area_containers.hpp"

#include "util/format/format.hpp"

#include <algorithm>
#include <iostream>
#include "util/screen/console_sink.hpp"
#include <new>
#include <utility>

namespace vardolin {

namespace {

// Releases the owned parts of a week table in place (count and pairs read
// first, then its five arrays).
void tom_tabell(Ukeverditabell& t) {
  t.Antall = 0;
  t.AntallLest = 0;
  FrigiTabell(t.Sluttuker);
  FrigiTabell(t.Verdier);
  FrigiTabell(t.Reserve);
  FrigiTabell(t.SluttukerLest);
  FrigiTabell(t.VerdierLest);
}

void tom_seriepost(Seriepost& s) {
  FrigiUkeverditabell(s.Uketabell);
  FrigiTabell(s.Tabell1);
  FrigiTabell(s.Tabell2);
}

void tom_dellast(Dellast& d) {
  FrigiTabell(d.Perioder);
  FrigiTabell(d.AvlededeObjekter);
  FrigiTabell(d.Andreliste);
  FrigiTabell(d.Tillegg);
  FrigiTabell(d.Avtalematrise);
  FrigiTabell(d.Scenarioavvik);
  FrigiDellasttabell(d.Kurve);
}

void skriv(const std::string& linje) { console_write_line(linje); }

void skriv_storrelser(std::string_view ny_tekst, std::int64_t gammel, std::int64_t ny) {
  skriv(list_line("  old_size:", gammel));
  skriv(list_line(ny_tekst, ny));
}

}  // namespace

void FrigiUkeverditabell(std::unique_ptr<Ukeverditabell>& tabell) {
  if (!tabell) return;
  tom_tabell(*tabell);
  tabell.reset();
}

void FrigiUketabellsett(std::unique_ptr<Uketabellsett>& sett) {
  if (!sett) return;
  // The first table owns the week list; with a shared list the other three
  // hold no weeks of their own, so detaching them only clears the flag.
  FrigiUkeverditabell(sett->tabell(1));
  sett->DeltUkeliste = false;
  for (int k = 2; k <= 4; ++k) FrigiUkeverditabell(sett->tabell(k));
  sett.reset();
}

void FrigiMagasinpost(std::unique_ptr<Magasinpost>& magasin) {
  if (!magasin) return;
  FrigiUketabellsett(magasin->Ukegrenser);
  FrigiUketabellsett(magasin->Prosenttabeller);
  FrigiUketabellsett(magasin->TredjeSett);
  magasin.reset();
}

void FrigiSeriepost(std::unique_ptr<Seriepost>& serie) {
  if (!serie) return;
  tom_seriepost(*serie);
  serie.reset();
}

void FrigiVindparker(std::vector<Seriepost>& parker) {
  for (auto& park : parker) tom_seriepost(park);
  FrigiTabell(parker);
}

void FrigiVindparkliste(std::vector<Seriepost>& parker) { FrigiVindparker(parker); }

void FrigiEnergiserier(std::unique_ptr<Energiserier>& serier) {
  if (!serier) return;
  FrigiSeriepost(serier->Regulert);
  FrigiSeriepost(serier->Uregulert);
  FrigiSeriepost(serier->Fastkraft);
  FrigiTabell(serier->Tillegg);
  FrigiVindparker(serier->Vindparker);
  FrigiUkeverditabell(serier->Uketabell);
  serier.reset();
}

void FrigiDellasttabell(std::unique_ptr<Prisavhengighetskurve>& tabell) {
  if (!tabell) return;
  FrigiTabell(tabell->Priser);
  FrigiTabell(tabell->Prosenter);
  tabell.reset();
}

void FrigiDellaster(std::vector<Dellast>& dellaster) {
  for (auto& d : dellaster) tom_dellast(d);
  FrigiTabell(dellaster);
}

void FrigiProfiler(std::vector<Profil>& profiler) {
  for (auto& p : profiler) {
    for (auto& del : p.Deler) FrigiTabell(del.Verdier);
    FrigiTabell(p.Deler);
  }
  FrigiTabell(profiler);
}

void FrigiProfilarkiver(std::vector<Profilarkiv>& arkiver) {
  for (auto& a : arkiver) {
    FrigiProfiler(a.Profiler);
    a.Kapasitet = 0;
    a.AntallProfiler = 0;
    a.HarProfiltabell = false;
    FrigiTabell(a.Temperaturprofiler);
    a.HarTemperaturtabell = false;
  }
  FrigiTabell(arkiver);
}

void FrigiPrisrekker(std::vector<PrisRekke>& rekker) {
  for (auto& r : rekker) {
    r.hist.release();
    r.Ntimen.release();
    r.Psann.release();
    r.Val.release();
    r.UkeV.release();
    // UkeM either views Prisavsn (one load period) or its own storage:
    // the view is cleared, only the storage is released.
    r.UkeM = {};
    r.UkeM_storage.release();
    r.Prisavsn.release();
    r.PUkeFakt.release();
  }
  FrigiTabell(rekker);
}

namespace {

// The common growth of a list held in a vector: status 0 with the records
// moved into a fresh list of max(ny, 0) defaults, -1 (after `advarsel`)
// when ny is below the old size, the memory failure code after the memory
// block when the new list cannot be had (the old list is then kept).
template <typename T, typename Advarsel, typename Minnefeil>
int reallok(std::vector<T>& liste, std::int32_t ny, Advarsel advarsel, Minnefeil minnefeil) {
  const auto gammel = static_cast<std::int64_t>(liste.size());
  if (ny < gammel) {
    advarsel(gammel, ny);
    return -1;
  }
  std::vector<T> ny_liste;
  try {
    ny_liste.resize(static_cast<std::size_t>(ny));
  } catch (const std::bad_alloc&) {
    minnefeil(gammel, ny);
    return 1;
  } catch (const std::length_error&) {
    minnefeil(gammel, ny);
    return 1;
  }
  for (std::size_t i = 0; i < liste.size(); ++i) ny_liste[i] = std::move(liste[i]);
  liste = std::move(ny_liste);
  return 0;
}

void minnefeil_linjer(std::string_view rutine, std::int64_t gammel, std::int64_t ny) {
  skriv(list_line(""));
  skriv(list_line(std::string("Memory ERROR ENMDAT::") + std::string(rutine) + "():"));
  skriv(list_line("  Failed to reallocte and transfer data."));
  skriv_storrelser("  new_size (wanted):", gammel, ny);
  skriv(list_line(""));
}

}  // namespace

int reallok_dellaster(std::vector<Dellast>& dellaster, std::int32_t ny) {
  return reallok(
      dellaster, ny,
      [](std::int64_t gammel, std::int64_t n) {
        skriv(list_line(""));
        skriv(list_line("Warning ENMDAT::reallok_dellaster():       old_size >= new_size"));
        skriv(list_line("  Will not reallocate, but keep the old size."));
        skriv_storrelser("  new_size:", gammel, n);
        skriv(list_line(""));
      },
      [](std::int64_t gammel, std::int64_t n) { minnefeil_linjer("reallok_dellaster", gammel, n); });
}

int reallok_trinn(Markedsobjekter& liste, std::int32_t ny) {
  const int status = reallok(
      liste.Objekter, ny,
      [](std::int64_t gammel, std::int64_t n) {
        skriv(list_line(""));
        skriv(list_line("  Will not reallocate, but keep the old size."));
        skriv_storrelser("  new_size:", gammel, n);
        skriv(list_line(""));
      },
      [](std::int64_t gammel, std::int64_t n) { minnefeil_linjer("reallok_trinn", gammel, n); });
  liste.Kapasitet = static_cast<std::int32_t>(liste.Objekter.size());
  return status;
}

bool ErTappeobjekt(const Markedsobjekt& objekt) {
  switch (objekt.KATNR) {
    case 6:
    case 7: {
      const auto& forste = objekt.Uketabell;  // quantity for the water-value computation
      const auto& andre = objekt.Mengde;      // quantity for the simulation
      if (!andre) return false;
      if (!forste) return true;
      if (forste->Antall != andre->Antall) return false;
      const auto n = static_cast<std::size_t>(std::max(forste->Antall, 0));
      if (forste->Sluttuker.size() < n || andre->Sluttuker.size() < n || forste->Verdier.size() < n ||
          andre->Verdier.size() < n)
        return false;
      for (std::size_t i = 0; i < n; ++i) {
        if (forste->Sluttuker[i] != andre->Sluttuker[i] || forste->Verdier[i] != andre->Verdier[i]) return false;
      }
      return true;
    }
    case 12:
    case 13:
      return objekt.Vannkode.substr(0, 4) != "VANN";
    default:
      return true;
  }
}

}  // namespace vardolin
