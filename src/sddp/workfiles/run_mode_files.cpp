// The run plan's file routines over the cut-file and work-file readers.
#include "sddp/workfiles/run_mode_files.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sddp/cutfile/cut_file.hpp"
#include "sddp/workfiles/week_files.hpp"
#include "util/screen/console_sink.hpp"

namespace vardolin {

namespace {

// A reservoir trajectory's volumes lie within each reservoir: none below 0
// and none above the module's maximum volume by more than 1e-3 Mm3. The
// first volume outside is named on a line (file, module, week); false then.
bool volumer_i_magasinet(const std::string& fil, std::int32_t row, std::int32_t first, const UkefilSvar& svar,
                         std::span<const std::int32_t> moduler, std::span<const float> kapasitet) {
  // The slack widens the upper limit only: with a maximum of 250, a volume of 250.0005 passes and
  // 250.002 does not, while anything below 0 is refused.
  constexpr double kSlakk = 1e-3;
  const auto mm3 = [](double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.3f", v);
    return std::string(b);
  };
  // Only the weeks the reader reported are tested, not the whole requested range; an empty range
  // passes.
  for (std::int32_t w = svar.forste; w <= svar.siste; ++w) {
    for (std::int32_t k = 0; k < row; ++k) {
      // Values lie week by week with the modules side by side, counted from the requested first
      // week: row = 3, first = 10, w = 12, k = 1 gives index 2 * 3 + 1 = 7.
      const std::size_t i = static_cast<std::size_t>((static_cast<std::int64_t>(w) - first) * row + k);
      const std::int32_t nr = moduler[static_cast<std::size_t>(k)];
      // A value beyond the data, or a module number without a capacity entry, is passed over and
      // does not fail the file.
      if (i >= svar.data.size() || nr < 1 || static_cast<std::size_t>(nr) > kapasitet.size()) continue;
      const double v = svar.data[i];
      const double maks = kapasitet[static_cast<std::size_t>(nr - 1)];
      // Written as the accepted range, so a NaN, which fails both comparisons, is refused too.
      if (v >= 0.0 && v <= maks + kSlakk) continue;
      console_write_line(" " + fil + ": the volume of module " + std::to_string(nr) + " in week " +
                         std::to_string(w) + " is " + mm3(v) + " Mm3, outside the reservoir (0 to " +
                         mm3(maks) + " Mm3); the file is taken as missing.");
      return false;
    }
  }
  return true;
}

}  // namespace

KjormodusFiler kjormodus_filer(KuttLager& lager, std::int32_t forste_uke, std::int32_t siste_uke,
                               std::span<const std::int32_t> modulnr, std::span<const std::int32_t> kuttmoduler,
                               std::span<const std::int32_t> magasinmoduler, std::span<const float> kapasitet) {
  struct Lists {
    std::vector<std::int32_t> modulnr, kuttmoduler, magasinmoduler;
    std::vector<float> kapasitet;
  };
  // The spans are copied, so the caller's arrays may go away before the routines are called. The
  // shared pointer lets the three routines use one set of lists, which lives as long as any of
  // them.
  const auto lists = std::make_shared<Lists>(Lists{{modulnr.begin(), modulnr.end()},
                                                   {kuttmoduler.begin(), kuttmoduler.end()},
                                                   {magasinmoduler.begin(), magasinmoduler.end()},
                                                   {kapasitet.begin(), kapasitet.end()}});
  KjormodusFiler f;
  // The cut store is captured by reference, unlike the lists: it must outlive the returned
  // routines and stay at the same address.
  f.les_kuttfil = [&lager, lists, forste_uke, siste_uke](std::int32_t limit) {
    KuttfilSvar svar;
    std::int32_t code = 0;
    bool loaded = false;
    svar.status = LesKuttfil(lager, forste_uke, siste_uke, lists->modulnr, lists->kuttmoduler, 1, limit, code, loaded);
    svar.kuttkode = code;
    svar.startkutt = loaded;
    return svar;
  };
  f.les_ukefil = [lists](std::string_view stem, std::string_view prefix, std::int32_t row, std::int32_t first,
                         std::int32_t last) {
    UkefilSvar svar;
    // Counted in 64 bits so that the subtraction cannot overflow; a reversed range gives 0 weeks.
    const std::int64_t weeks = std::max<std::int64_t>(0, static_cast<std::int64_t>(last) - first + 1);
    // Sized and zeroed before the first return, so the caller gets a full-length array even when
    // the read is refused.
    svar.data.assign(static_cast<std::size_t>(std::max<std::int32_t>(row, 0) * weeks), 0.0);
    // The row length must equal the reservoir list's length, since the volume check indexes that
    // list by column. A mismatch returns status 1 without calling the reader.
    if (row != static_cast<std::int32_t>(lists->magasinmoduler.size())) {
      svar.status = 1;
      return svar;
    }
    svar.status = LesSDDPUkefil(row, first, last, lists->magasinmoduler, stem, prefix, svar.forste, svar.siste,
                                svar.kode, svar.data);
    // Only the MAGVOL stem holds volumes to compare with reservoir limits; an empty capacity list
    // turns the check off.
    if (svar.status == 0 && stem == "MAGVOL" && !lists->kapasitet.empty() &&
        !volumer_i_magasinet(ukefil_navn(prefix, stem), row, first, svar, lists->magasinmoduler, lists->kapasitet)) {
      // The refused volumes are cleared along with the status, so none of them can be used as a
      // trajectory; the week range and the code stay as they were.
      svar.status = 1;
      std::fill(svar.data.begin(), svar.data.end(), 0.0);
    }
    return svar;
  };
  f.skriv_ukefil = [lists](std::string_view stem, const UkefilSvar& data) {
    // The row length comes from the copied list, so `data.data` must hold that many values per
    // week, in the list's order.
    const auto n = static_cast<std::int32_t>(lists->magasinmoduler.size());
    return SkrivSDDPUkefil(n, data.forste, data.siste, data.kode, data.data, lists->magasinmoduler, "", stem);
  };
  return f;
}

}  // namespace vardolin
