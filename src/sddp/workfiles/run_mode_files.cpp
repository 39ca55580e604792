// The run plan's file routines over the cut-file and work-file readers.
#include "sddp/workfiles/run_mode_files.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "sddp/cutfile/cut_file.hpp"
#include "sddp/workfiles/week_files.hpp"

namespace vardolin {

KjormodusFiler kjormodus_filer(KuttLager& lager, std::int32_t forste_uke, std::int32_t siste_uke,
                               std::span<const std::int32_t> modulnr, std::span<const std::int32_t> kuttmoduler,
                               std::span<const std::int32_t> magasinmoduler) {
  struct Lists {
    std::vector<std::int32_t> modulnr, kuttmoduler, magasinmoduler;
  };
  const auto lists = std::make_shared<Lists>(Lists{{modulnr.begin(), modulnr.end()},
                                                   {kuttmoduler.begin(), kuttmoduler.end()},
                                                   {magasinmoduler.begin(), magasinmoduler.end()}});
  KjormodusFiler f;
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
    const std::int64_t weeks = std::max<std::int64_t>(0, static_cast<std::int64_t>(last) - first + 1);
    svar.data.assign(static_cast<std::size_t>(std::max<std::int32_t>(row, 0) * weeks), 0.0);
    if (row != static_cast<std::int32_t>(lists->magasinmoduler.size())) {
      svar.status = 1;
      return svar;
    }
    svar.status = LesSDDPUkefil(row, first, last, lists->magasinmoduler, stem, prefix, svar.forste, svar.siste,
                                svar.kode, svar.data);
    return svar;
  };
  f.skriv_ukefil = [lists](std::string_view stem, const UkefilSvar& data) {
    const auto n = static_cast<std::int32_t>(lists->magasinmoduler.size());
    return SkrivSDDPUkefil(n, data.forste, data.siste, data.kode, data.data, lists->magasinmoduler, "", stem);
  };
  return f;
}

}  // namespace vardolin
