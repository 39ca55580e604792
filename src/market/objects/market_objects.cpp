// Market-object list growth, the flood-power object, the price lookup, the
// free object number and the weekly pattern table of a flexible contract.
#include "market/objects/market_objects.hpp"

#include "util/calendar/calendar.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace vardolin {

namespace {

// A new record holding the counts, steps and steps as read of `s` (the
// spare array is not carried over).
std::unique_ptr<Trinnserie> copy_series(const Trinnserie& s) {
  // Fields are copied one by one, so a field added to Trinnserie is lost here until it gets its
  // own line.
  auto c = std::make_unique<Trinnserie>();
  c->Antall = s.Antall;
  c->Sluttuker = s.Sluttuker;
  c->Verdier = s.Verdier;
  c->AntallLest = s.AntallLest;
  c->SluttukerLest = s.SluttukerLest;
  c->VerdierLest = s.VerdierLest;
  return c;
}

// Antall alone decides. A series with Antall 0 counts as empty even when its pairs as read are
// filled, so growth drops those pairs too.
bool has_steps(const std::unique_ptr<Trinnserie>& s) { return s && s->Antall >= 1; }

// Every field of `o` with the step series carried over by the growth rule.
Markedsobjekt copy_object(const Markedsobjekt& o) {
  // The unique_ptr members make the record non-copyable, hence the assignments. A field added to
  // Markedsobjekt must be added here, or objects lose it when the list grows.
  Markedsobjekt c;
  c.Nummer = o.Nummer;
  c.Navn = o.Navn;
  c.KATNR = o.KATNR;
  c.Markert = o.Markert;
  c.Brenselnavn = o.Brenselnavn;
  c.Ukeprofilnavn = o.Ukeprofilnavn;
  c.Avtalenummer = o.Avtalenummer;
  c.Avtaleindeks = o.Avtaleindeks;
  c.Profilnavn = o.Profilnavn;
  c.Prosent1 = o.Prosent1;
  c.Prosent2 = o.Prosent2;
  c.Komplement = o.Komplement;
  c.Utslipp = o.Utslipp;
  if (has_steps(o.Uketabell)) c.Uketabell = copy_series(*o.Uketabell);
  // An empty quantity record becomes a new empty one, so a null test on Mengde answers the same
  // before and after growth.
  if (has_steps(o.Mengde))
    c.Mengde = copy_series(*o.Mengde);
  else if (o.Mengde)
    c.Mengde = std::make_unique<Trinnserie>();
  if (has_steps(o.Pris)) c.Pris = copy_series(*o.Pris);
  c.Parametre = o.Parametre;
  c.Prisrekkenavn = o.Prisrekkenavn;
  c.Prisrekkeindeks = o.Prisrekkeindeks;
  c.Reell1 = o.Reell1;
  c.Reell2 = o.Reell2;
  c.Tilleggskostnad = o.Tilleggskostnad;
  c.Bryter1 = o.Bryter1;
  c.Bryter2 = o.Bryter2;
  c.Vannkode = o.Vannkode;
  return c;
}

// One point of a weekly pattern; `keep_volume` marks the point of a period
// that needs no placing, whose volume the caller's array keeps.
struct Point {
  std::int32_t end = 0;
  float price = 0.0F;
  float quantity = 0.0F;
  float volume = 0.0F;
  bool keep_volume = false;
};

}  // namespace

void UtvidMarkedsobjekter(Markedsobjekter& liste) {
  const std::int32_t capacity = liste.Kapasitet + kMarkedsobjektVekst;
  std::vector<Markedsobjekt> grown(static_cast<std::size_t>(capacity));
  const std::int32_t keep = std::min(liste.Antall, liste.Kapasitet);
  for (std::int32_t i = 1; i <= keep; ++i)
    grown[static_cast<std::size_t>(i - 1)] = copy_object(liste.objekt(i));
  // The copies are complete before the old vector is replaced, and Kapasitet follows to stay equal
  // to Objekter.size(). References to objects taken before the call are invalid afterwards.
  liste.Objekter = std::move(grown);
  liste.Kapasitet = capacity;
}

void FrigiMarkedsobjekter(Markedsobjekter& liste) {
  for (Markedsobjekt& o : liste.Objekter) {
    o.Uketabell.reset();
    o.Mengde.reset();
    o.Pris.reset();
  }
  liste.Objekter.clear();
  liste.Objekter.shrink_to_fit();
  liste.Kapasitet = 0;
  liste.Antall = 0;
  liste.AntallLest = 0;
}

int LeggTilFlomkraft(Markedsobjekter& liste, const Kategoritabell& kategorier, std::int32_t kalenderuker) {
  const std::int32_t flood = kategorier.flomkraft();
  for (std::int32_t i = 1; i <= liste.Antall; ++i)
    if (liste.objekt(i).KATNR == flood) return 0;
  // Growth replaces the vector, so it must come before the reference below is taken. With Antall =
  // Kapasitet = 50 the list grows to 100 places and the new object takes place 51. AntallLest is
  // not raised, so HentObjektPris does not find it.
  if (liste.Antall >= liste.Kapasitet) UtvidMarkedsobjekter(liste);
  liste.Antall += 1;
  Markedsobjekt& o = liste.objekt(liste.Antall);
  o.Nummer = kFlomkraftNummer;
  o.Navn = kFlomkraftNavn;
  o.KATNR = flood;
  o.Markert = false;
  o.Profilnavn.clear();
  if (!o.Pris) o.Pris = std::make_unique<Trinnserie>();
  o.Pris->Antall = 1;
  o.Pris->Sluttuker.assign(1, kalenderuker);
  o.Pris->Verdier.assign(1, 0.0F);
  return 0;
}

int LeggTilFlomkraft(Markedsobjekter& liste, const Kategoritabell& kategorier) {
  return LeggTilFlomkraft(liste, kategorier, CAL_WEEKS());
}

float HentObjektPris(const Markedsobjekter& liste, std::int32_t kode) {
  const std::int32_t searched = std::min(liste.AntallLest, liste.Kapasitet);
  for (std::int32_t i = 1; i <= searched; ++i) {
    const Markedsobjekt& o = liste.objekt(i);
    if (o.KATNR != kode) continue;
    // The first object of the category settles the result; a later one with a price is not tried.
    if (!o.Pris || o.Pris->Antall < 1 || o.Pris->Verdier.empty()) return kIngenObjektpris;
    return o.Pris->Verdier[0];
  }
  return kIngenObjektpris;
}

std::int32_t FinnLedigObjektnummer(std::int32_t antall, std::span<const Markedsobjekt> objekter) {
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(antall, 0)), objekter.size());
  std::int32_t candidate = 1;
  for (bool taken = true; taken;) {
    taken = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (objekter[i].Nummer == candidate) {
        // The scan restarts because an object already passed may carry the next number: numbers 2,
        // 1, 3 move the candidate through 1, 2 and 3 to 4. The result is at most n + 1.
        ++candidate;
        taken = true;
        break;
      }
    }
  }
  return candidate;
}

int LagUkemonstertabell(std::int32_t perioder, const Ukemonsterinn& inn, std::int32_t N, std::int32_t& punkter,
                        const Ukemonsterut& ut) {
  punkter = 0;
  const auto np = static_cast<std::size_t>(std::max(perioder, 0));
  if (inn.sluttuker.size() < np || inn.priser.size() < np || inn.volumer.size() < np ||
      inn.effekter.size() < np || inn.prosenter.size() < np || ut.redusert.size() < np)
    return 1;
  // Points are collected here first, since later steps insert and remove some before the caller's
  // point arrays are filled.
  std::vector<Point> points;
  bool cut_at_end = false;
  for (std::size_t j = 0; j < np; ++j) {
    const std::int32_t e = inn.sluttuker[j];
    const float v = inn.volumer[j];
    const float p = inn.priser[j];
    const float power = inn.effekter[j];
    const float c = inn.prosenter[j];
    ut.redusert[j] = 0;
    std::int32_t k = 0;
    float D = 0.0F;
    if (c <= 99.99F) {
      D = (100.0F - c) * v / 100.0F;
      if (power <= 0.0F) return 1;
      const float G = power * 0.168F;
      // Whole weeks at full power, plus one when the rest exceeds 0.5 per cent of a week. Volume
      // 10, 50 per cent and power 10 give D = 5, G = 1.68 and k = 2; the rest of 1.64 makes it 3.
      k = static_cast<std::int32_t>(D / G);
      if ((D - G * static_cast<float>(k)) * 100.0F / G > 0.5F) k += 1;
    }
    if (k <= 0) {
      // Nothing to place: the period's price holds with no quantity.
      points.push_back({std::min(e, N), p, 0.0F, 0.0F, true});
      ut.redusert[j] = e;
      continue;
    }
    const float q = D / static_cast<float>(k);
    // The k weeks are placed at the period's end: with e = 20 and k = 3, week 17 closes an empty
    // stretch and weeks 18 to 20 carry q each.
    const std::int32_t d = e - k;
    if (e > N) {
      // Only the placed weeks up to N count: d = 17 and N = 18 leave one week of volume q.
      if (d < N) {
        points.push_back({N, p, q, q * static_cast<float>(N - d), false});
      } else {
        points.push_back({N, p, 0.0F, 0.0F, false});
        ut.redusert[j] = d;
      }
      cut_at_end = true;
      break;
    }
    ut.redusert[j] = d;
    points.push_back({d, 0.0F, 0.0F, 0.0F, false});
    points.push_back({e, p, q, q * static_cast<float>(k), false});
  }
  if (!cut_at_end && !points.empty() && points.back().end != N) points.push_back({N, 0.0F, 0.0F, 0.0F, false});
  // A stretch with quantity is split so that its last week stands alone and carries the volume.
  // Ends 17 and 20 become 17, 19 and 20, with volume 0 at 19. The first point is never split.
  for (std::size_t i = 0; i + 1 < points.size() && points[i].end != N; ++i) {
    const Point& next = points[i + 1];
    if (next.quantity > 0.00001F && next.end != points[i].end + 1) {
      Point copy = next;
      copy.end -= 1;
      copy.volume = 0.0F;
      copy.keep_volume = false;
      points.insert(points.begin() + static_cast<std::ptrdiff_t>(i + 1), copy);
    }
  }
  if (points.size() >= 2 && points[points.size() - 1].end == points[points.size() - 2].end) points.pop_back();
  const std::size_t n = points.size();
  // Checked before the first write, so a failure leaves the point arrays untouched and punkter at
  // 0.
  if (ut.sluttuker.size() < n || ut.priser.size() < n || ut.mengder.size() < n || ut.volumer.size() < n) return 1;
  for (std::size_t i = 0; i < n; ++i) {
    ut.sluttuker[i] = points[i].end;
    ut.priser[i] = points[i].price;
    ut.mengder[i] = points[i].quantity;
    if (!points[i].keep_volume) ut.volumer[i] = points[i].volume;
  }
  punkter = static_cast<std::int32_t>(n);
  return 0;
}

}  // namespace vardolin
