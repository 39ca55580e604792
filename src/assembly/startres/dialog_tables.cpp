// The contract check, the residual write-back, the start-reservoir work
// copies and the regulation-degree order of the run dialog.
#include "assembly/startres/dialog_tables.hpp"

#include <algorithm>

#include "util/screen/console_sink.hpp"
#include "util/sort/sort_index.hpp"
#include "util/trace/message_record.hpp"

namespace vardolin {

namespace {

// The console block and message 4120 of a failed contract check.
void contract_error(std::span<const std::string_view> lines, std::int32_t value1, std::int32_t value2,
                    std::string_view text) {
  for (int k = 0; k < 3; ++k) console_write_line("");
  // An empty entry is written as an empty line, without the two-blank indent.
  for (std::string_view l : lines) console_write_line(l.empty() ? std::string() : "  " + std::string(l));
  for (int k = 0; k < 2; ++k) console_write_line("");
  Meldingspost m;
  m.code = 4120;
  m.values[0] = value1;
  m.values[1] = value2;
  m.names[0] = "NRSTAT";
  m.names[1] = "NKONDET";
  m.long_texts[0] = std::string(text);
  send_message(m);
}

constexpr std::string_view kHead = "--------FEIL VED KONTRAKTSBEREGNING------------------";
constexpr std::string_view kRerun = "For ] f] overenstemmelse m] DETMOD kj|res p] nytt.   ";

// The residual slot P(k, c), or 0 when k, c or the slot lie outside the
// table or the residual list.
std::int32_t slot_of(const Detaljkontrakter& d, std::int32_t k, std::int32_t c, std::size_t residuals) {
  // Both indices are tested before P is read, as callers pass k straight from a contract's current
  // entry.
  if (!d.P.has_storage() || k < d.P.lower(1) || k > d.P.upper(1) || c < d.P.lower(2) || c > d.P.upper(2)) return 0;
  const std::int32_t s = d.P(k, c);
  return (s >= 1 && static_cast<std::size_t>(s) <= residuals) ? s : 0;
}

}  // namespace

void SjekkAvtalenummer(std::span<const Kontraktvisning> avtaler, const Detaljkontrakter& detalj, std::int32_t O,
                       std::int32_t forste_uke, std::span<float> restvolum, std::int32_t& status) {
  // The counts are compared before the numbers, so a difference in count is reported without
  // touching any residual.
  const auto K3 = static_cast<std::int32_t>(
      std::count_if(avtaler.begin(), avtaler.end(), [](const Kontraktvisning& a) { return a.kategori == 3; }));
  // With ND = 12 and O = 9 the detailed contracts 1..3 are checked, and the area must have exactly
  // three contracts of category 3. A negative m can never equal the count and fails here too.
  const std::int32_t m = detalj.ND - O;
  if (K3 != m) {
    const std::string_view lines[] = {kHead,
                                      "",
                                      "Det er ikke overenstemmelse mellom antall kontrakter ",
                                      "av typen \"KVILDRANE\" (KAT=3) ved lesing i DETMOD og  ",
                                      "ENMDAT.                                              ",
                                      "",
                                      kRerun};
    contract_error(lines, K3, m, "Not equal no. of contracts of type 3 between DETMOD and ENMDAT");
    status = 1;
    return;
  }
  for (std::int32_t c = 1; c <= m; ++c) {
    // A number list shorter than m yields 0 here; the size test further down then rejects the
    // contract even if some area contract carries number 0.
    const std::int32_t number =
        static_cast<std::size_t>(c) <= detalj.nummer.size() ? detalj.nummer[static_cast<std::size_t>(c - 1)] : 0;
    // The category is part of the search, so a contract of another category with the same number
    // is not taken. The first match wins.
    const auto it = std::find_if(avtaler.begin(), avtaler.end(), [&](const Kontraktvisning& a) {
      return a.nummer == number && a.kategori == 3;
    });
    bool ok = it != avtaler.end() && static_cast<std::size_t>(c) <= detalj.nummer.size();
    // A matched contract without a current entry is accepted, and its residual is left as it was.
    if (ok && it->gjeldende > 0) {
      const std::int32_t k = it->gjeldende;
      const std::int32_t s = slot_of(detalj, k, c, restvolum.size());
      // The entry index is tested before poster is read below; k is 1-based, so k equal to the
      // size is still valid.
      if (s == 0 || static_cast<std::size_t>(k) > it->poster.size()) {
        ok = false;
      } else {
        const Kontraktpost& post = it->poster[static_cast<std::size_t>(k - 1)];
        // A volume of 100 with 70 accumulated leaves 30; with 110 accumulated the result is held
        // at 0 instead of -10.
        restvolum[static_cast<std::size_t>(s - 1)] =
            post.uke == forste_uke ? 0.0F : std::max(0.0F, it->volum - post.akkumulert);
      }
    }
    if (!ok) {
      const std::string_view lines[] = {kHead,
                                        "",
                                        "Det er ikke overenstemmelse mellom kontraktnummer lest",
                                        "i DETMOD og ENMDAT.                                  ",
                                        "",
                                        kRerun};
      contract_error(lines, K3, detalj.ND, "Not equal contract numbers input in DETMOD and ENMDAT. DETMOD must be re-run");
      status = 1;
      return;
    }
  }
}

void SettAvtalevolum(std::span<Kontraktvisning> avtaler, const Detaljkontrakter& detalj, std::int32_t O,
                     std::span<const float> restvolum) {
  // Clipped to the numbers present, since this routine reports no mismatch. A negative m simply
  // skips the search.
  const std::int32_t m = std::min<std::int32_t>(detalj.ND - O, static_cast<std::int32_t>(detalj.nummer.size()));
  for (Kontraktvisning& a : avtaler) {
    if (a.kategori != 3) continue;
    for (std::int32_t c = 1; c <= m; ++c) {
      if (detalj.nummer[static_cast<std::size_t>(c - 1)] != a.nummer) continue;
      const std::int32_t k = a.gjeldende;
      if (k > 0 && static_cast<std::size_t>(k) <= a.poster.size()) {
        const std::int32_t s = slot_of(detalj, k, c, restvolum.size());
        if (s != 0) {
          // Turns the residual back into a total: residual 30 and 70 accumulated give 100. The
          // marker changes only together with the volume.
          a.markering = "man";
          a.volum = restvolum[static_cast<std::size_t>(s - 1)] + a.poster[static_cast<std::size_t>(k - 1)].akkumulert;
        }
      }
      // Only the first detailed contract with this number is considered, even when its position
      // does not fit.
      break;
    }
  }
}

void KopierDialogtabeller(const Gruppetabell& grupper, std::int32_t N, std::span<const float> kapasitet,
                          std::span<float> kapasitet_kopi, std::span<const float> ekv, std::span<float> ekv_kopi) {
  const auto n = static_cast<std::size_t>(std::max<std::int32_t>(N, 0));
  // The plain copies come first, or they would overwrite the exclusion marks set below. copy_n
  // tests no sizes, so all four spans must hold at least N elements.
  std::copy_n(kapasitet.begin(), n, kapasitet_kopi.begin());
  std::copy_n(ekv.begin(), n, ekv_kopi.begin());
  // The stated group count is limited to the member lists that exist, and a negative count means
  // no groups.
  const auto groups = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int32_t>(grupper.antall, 0)),
                                            grupper.medlemmer.size());
  for (std::size_t g = 0; g < groups; ++g) {
    for (const std::int32_t i : grupper.medlemmer[g]) {
      if (i < 1 || static_cast<std::size_t>(i) > n) continue;
      // The start dialog recognises an excluded module by a negative capacity. The value is tiny,
      // and with an equivalent of 0 the module adds nothing to energy sums.
      kapasitet_kopi[static_cast<std::size_t>(i - 1)] = -1.0e-7F;
      ekv_kopi[static_cast<std::size_t>(i - 1)] = 0.0F;
    }
  }
}

void SorterReguleringsgrad(std::int32_t N, std::span<const std::int32_t> Reguleringsflagg,
                           std::span<const float> Reguleringsgrad, std::span<std::int32_t> sortert,
                           std::int32_t& K) {
  // The two lists grow in step, so keys[p] is the regulation degree of modules[p]. Only regulated
  // modules enter, which is why the sort's positions must be mapped back to module numbers.
  std::vector<std::int32_t> modules;
  std::vector<float> keys;
  for (std::int32_t i = 1; i <= N; ++i) {
    if (Reguleringsflagg[static_cast<std::size_t>(i - 1)] > 0) {
      modules.push_back(i);
      keys.push_back(Reguleringsgrad[static_cast<std::size_t>(i - 1)]);
    }
  }
  K = static_cast<std::int32_t>(modules.size());
  if (K == 0) return;
  std::vector<std::int32_t> order(modules.size());
  // order receives 1-based positions in keys, not module numbers. Modules 2, 5, 7 with degrees
  // 0.9, 0.3, 0.6 give the order 2, 3, 1 and so sortert 5, 7, 2. The caller's span must have room
  // for K modules.
  SORT_INDEX_REAL(keys, order, K);
  for (std::int32_t p = 0; p < K; ++p)
    sortert[static_cast<std::size_t>(p)] = modules[static_cast<std::size_t>(order[static_cast<std::size_t>(p)] - 1)];
}

}  // namespace vardolin
