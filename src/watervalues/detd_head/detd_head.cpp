// Reading the head of a watercourse description (DETD) file.
#include "watervalues/detd_head/detd_head.hpp"

#include <algorithm>
#include <string_view>

#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {

namespace {

constexpr std::size_t kOrdLengde = 20;  // width of the kind word

}  // namespace

int LesDetdHode(int unit, std::string& systemnavn, std::int32_t& systemtype, std::int32_t& versjon,
                std::array<std::int32_t, 7>& lagret, std::int32_t& gammelt_format, int navnelengde) {
  versjon = 0;
  systemnavn.clear();
  systemtype = -1;
  lagret = {0, 0, 0, 0, 30, 11, 1988};

  // The texts keep their defaults (blank) when the read stops before them.
  std::string navn;
  std::string ord;
  ListReader reader(unit_lines(unit), unit_name(unit));
  reader.begin();
  reader.item(navn);
  reader.item(ord);
  reader.item(versjon);
  reader.item(std::span<std::int32_t>(lagret));
  const int lesestatus = reader.finish();

  // Texts are taken into fields of their declared widths.
  std::string navnefelt = fixed_width(navn, static_cast<std::size_t>(std::max(navnelengde, 0)));
  systemnavn = std::string(trimmed(navnefelt));
  std::string ordfelt = fixed_width(ord, kOrdLengde);
  UPCASE(ordfelt);

  if (lesestatus != 0) {
    gammelt_format = 1;
    return lesestatus;
  }

  LEFT_ADJUST(ordfelt);
  const std::string_view slag = trimmed(ordfelt);
  if (slag == "TOTAL") {
    systemtype = 0;
  } else if (slag == "EGET" || slag == "OWN") {
    systemtype = -1;
  } else {
    // No head: the first line belongs to the body of an old-format file.
    (void)rewind_unit(unit);
    versjon = 0;
    gammelt_format = 1;
    return 0;
  }
  if (versjon <= 0) gammelt_format = 1;
  return 0;
}

}  // namespace vardolin
