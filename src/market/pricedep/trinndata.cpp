// The sign rule of the price-dependent market's quantities and the release
// of part of its record.
#include "market/pricedep/trinndata.hpp"

#include "config/message/message.hpp"
#include "util/console/console_mode.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"

namespace vardolin {

namespace {

// Called at most once per object, before its cells are changed. The same notice goes to the
// console and, as message 4100, to the message system.
void warn_sign_change(std::int32_t nummer) {
  console_write_line(list_line(" Feil ved preferansekurven, type ", nummer));
  console_write_line(list_line(" Fortegnskifte tillates ikke; trinnet gj|res om til"));
  console_write_line(list_line(" et kj|pstrinn, negative kapasiteter nullstilles"));
  Meldingspost r;
  r.code = 4100;
  // Free-format text: the list-directed record without its leading blank.
  r.long_texts[0] = list_line("Error with preference curve, type:", nummer).substr(1);
  r.long_texts[1] = "Step reversed to purchase step, negative capacities set to 0";
  SkrivMelding(r);
  PAUSE_LINES(4);
}

}  // namespace

// Works in two rounds: first all cells are classified, then they are rewritten according to which
// signs were met. Cells of 5, 0 and -2 give the warning and end as 5, 1e-7 and 1e-7.
void RettFortegnPreferansekurve(std::int32_t nObj, std::int32_t forste_dim, std::int32_t nAvsnitt,
                                std::int32_t NPRE, std::int32_t nummer, std::int32_t i, bool Z,
                                PArray<float, 3>& Q) {
  (void)forste_dim;
  if (!Q.has_storage() || i < 1 || i > nObj || i > Q.upper(1) || nAvsnitt > Q.upper(2) || NPRE > Q.upper(3)) return;
  bool negative = false;
  bool positive = false;
  bool zero = false;
  for (std::int32_t j = 1; j <= NPRE; ++j)
    for (std::int32_t k = 1; k <= nAvsnitt; ++k) {
      // Both comparisons are strict, so a cell of exactly +/-1e-7 counts as zero.
      const float q = Q(i, k, j);
      if (q < -kMinsteMengde) negative = true;
      else if (q > kMinsteMengde) positive = true;
      else zero = true;
    }
  // Hands each cell to `f` by reference, so the small functions below write straight into Q.
  auto each = [&](auto&& f) {
    for (std::int32_t j = 1; j <= NPRE; ++j)
      for (std::int32_t k = 1; k <= nAvsnitt; ++k) f(Q(i, k, j));
  };
  if (negative && positive) {
    warn_sign_change(nummer);
    each([](float& q) { if (q <= 0.0F) q = kMinsteMengde; });
  } else if (positive && zero) {
    each([](float& q) { if (q <= 0.0F) q = kMinsteMengde; });
  } else if (negative && zero) {
    // The mirror case: the object sells, so its empty cells must stay on the negative side.
    each([](float& q) { if (q >= 0.0F) q = -kMinsteMengde; });
  }
  // Reaches what the branches left, above all an object with nothing but zeros: there Z alone
  // picks the side, +1e-7 when true and -1e-7 when false.
  each([Z](float& q) {
    if (q > -kMinsteMengde && q < kMinsteMengde) q = (q > 0.0F || Z) ? kMinsteMengde : -kMinsteMengde;
  });
}

void RettFortegnObjekt(Trinndata& data, std::int32_t i) {
  if (data.Kategorier == nullptr || i < 1 || i > data.AntObjekter) return;
  const Kategoritabell& kat = *data.Kategorier;
  const std::int32_t c = data.KATNR(i);
  // Z only decides for cells of 0 or less that are still too small in the last round; larger
  // quantities keep the sign found from the cells.
  const bool Z = c == kat.kode(1) || c == kat.kode(3) || c == kat.kode(4) || c == kat.kode(8) ||
                 c == kat.kode(10) || c == kat.kode(14);
  RettFortegnPreferansekurve(data.AntObjekter, data.AntObjekter, data.AntAvsnitt, data.NPRE, data.ObjektNr(i), i,
                             Z, data.Mengde);
}

// Prices, quantities, owners and interval limits stay allocated, so Markedsintervall still works
// afterwards.
void FrigiTrinndata(Trinndata& data) {
  if (data.AntObjekter > 0) {
    data.ObjektNavn.release();
    data.KATNR.release();
    data.Avtalenr.release();
  }
  if (data.AntPref > 0) {
    data.PrefNr.release();
    data.MengdeVV.release();
  }
}

// Relies on INTNR increasing. With last weeks 4, 13 and 52, week 5 gives 2, week 13 still gives 2,
// and week 53 gives 0.
std::int32_t Markedsintervall(const Trinndata& data, std::int32_t uke) {
  if (uke < 1 || !data.INTNR.has_storage()) return 0;
  for (std::int32_t j = data.INTNR.lower(1); j <= data.INTNR.upper(1); ++j)
    if (data.INTNR(j) >= uke) return j;
  return 0;
}

}  // namespace vardolin
