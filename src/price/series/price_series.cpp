// Reading of an exogenous price series from the price archive or an ASCII
// price file, the week adjustment of an archive series, and the derived
// weekly means and load-period factors.
#include "price/series/price_series.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_group.hpp"
#include "price/periods/load_period_files.hpp"
#include "price/pricefile/price_file.hpp"
#include "series/tables/series_tables.hpp"
#include "util/files/files.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <filesystem>
#include <vector>

namespace vardolin {

namespace {

// The archive reader's own load-period definition, read anew by each call.
Prisavsnitt& archive_definition() {
  static Prisavsnitt definition;
  return definition;
}

// LesPrisdata looks for the group and LesPrisdataH5 reads it by this same key, so both must build
// it here. Trailing blanks are dropped.
std::string group_key(std::string_view name) {
  std::string key = fixed_width(name, 100);
  UPCASE(key);
  key.resize(static_cast<std::size_t>(TRIMLEN(key)));
  return key;
}

// An integer attribute written as text; unchanged when missing or unreadable.
void text_attribute(std::string_view key, std::string_view attribute, std::int32_t& value) {
  const std::string text = h5r_read_text_attribute(kPriceArchive, key, "", attribute);
  if (TRIMLEN(text) == 0) return;
  ListReader reader(lines_of(text));
  // The number is read into a copy, so text that does not parse leaves the caller's value as it
  // was.
  std::int32_t v = value;
  if (reader.read(v) == 0) value = v;
}

void say_block(std::initializer_list<std::string> lines) {
  console_write_line("");
  for (const std::string& line : lines) console_write_line(" " + line);
  console_write_line("");
}

// Rebuilds Val with exactly `weeks` weeks: weeks JSTART..min(JSLUTT, weeks)
// kept, each later week repeating the week 52 before it. Returns 1 (nothing
// changed) when that would reach before JSTART.
int adjust_weeks(PrisRekke& r, std::int32_t weeks, std::string_view key) {
  // Checking the first new week is enough, since later weeks look to later sources. Weeks 1 - 52
  // can be extended (53 takes 1); weeks 10 - 60 cannot, as week 61 would need week 9.
  if (weeks > r.JSLUTT && r.JSLUTT + 1 - 52 < r.JSTART) {
    say_block({"Prisdata for: " + std::string(key) + " har uke " + std::to_string(r.JSTART) + " - " +
                   std::to_string(r.JSLUTT) + ".",
               "Uke " + std::to_string(r.JSLUTT + 1) + " kan ikke hentes fra uke " + std::to_string(r.JSLUTT + 1 - 52) +
                   ": det trengs minst 52 uker med priser for } fylle ut til uke " + std::to_string(weeks) + ".",
               "Beregningen avsluttes."});
    return 1;
  }
  PArray<float, 4> val;
  val.allocate_extents({r.NPENM, weeks, r.NSCEN, r.NSIM});
  const std::int32_t keep = std::min(r.JSLUTT, weeks);
  for (std::int32_t y = 1; y <= r.NSIM; ++y)
    for (std::int32_t s = 1; s <= r.NSCEN; ++s) {
      for (std::int32_t w = r.JSTART; w <= keep; ++w)
        for (std::int32_t k = 1; k <= r.NPENM; ++k) val(k, w, s, y) = r.Val(k, w, s, y);
      // Reads from the new array in rising week order, so filled weeks can serve in turn: with
      // weeks 1 - 52 given, week 105 copies 53, itself a copy of 1. When the series is being cut,
      // the loop does not run.
      for (std::int32_t w = r.JSLUTT + 1; w <= weeks; ++w)
        for (std::int32_t k = 1; k <= r.NPENM; ++k) val(k, w, s, y) = val(k, w - 52, s, y);
    }
  // Val and JSLUTT change together, because later loops take JSLUTT as the week extent of Val.
  r.Val = std::move(val);
  r.JSLUTT = weeks;
  return 0;
}

int weeks_failure(const PrisRekke& r, std::string_view key) {
  say_block({"Prisdata for: " + std::string(key) + " har ugyldige uker: JSTART " + std::to_string(r.JSTART) +
                 ", JSLUTT " + std::to_string(r.JSLUTT) + ".",
             "Beregningen avsluttes."});
  return 1;
}

}  // namespace

int LesPrisdataH5(std::string_view series_name, PrisRekke& r) {
  const std::string key = group_key(series_name);
  text_attribute(key, "STARTAAR", r.STARTAAR);
  text_attribute(key, "NSIM", r.NSIM);
  text_attribute(key, "NSCEN", r.NSCEN);
  text_attribute(key, "NPENM", r.NPENM);
  text_attribute(key, "JSTART", r.JSTART);
  text_attribute(key, "JSLUTT", r.JSLUTT);
  r.SERIE = h5r_read_text_attribute(kPriceArchive, key, "", "SERIE") == "TRUE";

  const std::string misc = key + "/misc";
  r.hist.release();
  if (int status = h5r_read_i4_1d(kPriceArchive, misc, "HIST", r.hist); status != 0) return status;
  r.Psann.release();
  // The probabilities are optional here: a failed read leaves Psann empty and, unlike one of HIST,
  // does not end the call.
  if (h5r_read_r4_1d(kPriceArchive, misc, "PSANN", r.Psann) != 0) r.Psann.release();
  // Every simulated year needs its historical year.
  if (r.hist.size() < r.NSIM) {
    say_block({"Prisdata for: " + key + ": HIST har " + std::to_string(r.hist.size()) + " }r, NSIM er " +
                   std::to_string(r.NSIM) + ".",
               "Beregningen avsluttes."});
    return 1;
  }

  Prisavsnitt& def = archive_definition();
  if (int status = LesPrisavsnitt(def); status != 0) return status;
  // The load-period definition overrides the NPENM attribute; Ntimen, Val and the work table are
  // all sized from it.
  r.NPENM = def.NPENM;
  r.Ntimen.allocate_extents({r.NPENM});
  for (std::int32_t k = 1; k <= r.NPENM; ++k) r.Ntimen(k) = def.NTIMEN(k);

  if (r.JSTART < 1 || r.JSLUTT < r.JSTART) return weeks_failure(r, key);
  r.Val.allocate_extents({r.NPENM, r.JSLUTT, std::max(r.NSCEN, 0), std::max(r.NSIM, 0)});
  std::vector<double> table(static_cast<std::size_t>(r.NPENM) * static_cast<std::size_t>(r.JSLUTT), 0.0);
  for (std::int32_t y = 1; y <= r.NSIM; ++y)
    for (std::int32_t s = 1; s <= r.NSCEN; ++s) {
      // Year 1931 is member 1931 when there is one scenario, and 1931_2 for the second of several.
      std::string member = std::to_string(r.hist(y));
      if (r.NSCEN >= 2) member += "_" + std::to_string(s);
      if (int status = LesSerieTilTabell(kPriceArchive, key, member, r.NPENM, 1, r.JSLUTT, table, def); status != 0)
        return status;
      // The first index runs fastest, so the periods and weeks of one scenario and year lie
      // together in Val and the flat table can be copied element by element.
      float* out = &r.Val(1, 1, s, y);
      for (std::size_t i = 0; i < table.size(); ++i) out[i] = static_cast<float>(table[i]);
    }
  r.Serienavn = std::string(series_name);
  return 0;
}

int LesPrisdata(std::int32_t last_week, std::int32_t years, std::string_view series_name, PrisRekke& r) {
  int status = 0;
  const std::string key = group_key(series_name);
  const std::string name(series_name);
  // The group is looked up only when the archive file exists. Once the group is found, a failure
  // in reading it is final; the ASCII file is not tried instead.
  const bool archive = std::filesystem::exists(os_path(kPriceArchive)) && h5r_object_exists(kPriceArchive, key);
  PrisfilInfo info;
  if (archive) {
    status = LesPrisdataH5(series_name, r);
    if (status == 0) {
      if (r.JSTART > 1) console_write_line(list_line(" Price data for: ", key, " start in week: ", r.JSTART));
      // A series with no series at all gives no means.
      if (static_cast<std::int64_t>(r.NSIM) * r.NSCEN < 1) status = weeks_failure(r, key);
      else if (r.JSLUTT < last_week || static_cast<std::int64_t>(r.NSIM) * r.NSCEN < years)
        status = adjust_weeks(r, last_week, key);
    }
  } else {
    status = AapnePrisfil(kPriceFileMaxYears, kPriceFileMaxWeeks, kPriceFileMaxScenarios, kPriceFileMaxPeriods, name,
                          info);
    if (status == 0) {
      r.NSIM = info.NSIM;
      r.NPENM = info.NPENM;
      r.NSCEN = info.NSCEN;
      r.JSTART = info.JSTART;
      r.JSLUTT = info.JSLUTT;
      r.STARTAAR = info.STARTAAR;
      r.SERIE = info.SERIE;
      r.hist.allocate_extents({r.NSIM});
      for (std::int32_t y = 1; y <= r.NSIM; ++y) r.hist(y) = info.hist[static_cast<std::size_t>(y - 1)];
      r.Ntimen.allocate_extents({r.NPENM});
      for (std::int32_t k = 1; k <= r.NPENM; ++k) r.Ntimen(k) = info.Ntimen[static_cast<std::size_t>(k - 1)];
      r.Psann.allocate_extents({r.NSCEN});
      for (std::int32_t s = 1; s <= r.NSCEN; ++s) r.Psann(s) = info.Psann[static_cast<std::size_t>(s - 1)];
    }
  }
  r.Serienavn = name;
  // A file without a scenario line gives probability 0; its data lines then have no scenario
  // counter and LesPrisfilAar must be told 0. A single scenario with probability 1.0 does have the
  // counter. This has to be settled before Psann is released.
  const bool no_scenario_counter = r.NSCEN == 1 && r.Psann.has_storage() && r.Psann.size() >= 1 && r.Psann(1) != 1.0F;
  r.Psann.release();

  if (status == 0 && !archive) {
    if (static_cast<std::int64_t>(r.NSIM) * r.NSCEN < 1) status = weeks_failure(r, key);
    else if (r.JSTART < 1 || r.JSLUTT < r.JSTART || r.JSLUTT > kPriceFileMaxWeeks) status = weeks_failure(r, key);
    else {
      r.Val.allocate_extents({r.NPENM, r.JSLUTT, r.NSCEN, r.NSIM});
      // The reader counts weeks from 1, while the span starts at week JSTART of Val: with JSTART 5
      // and JSLUTT 56 there are 52 weeks, and index 1 lands in week 5.
      const std::int32_t weeks = r.JSLUTT - r.JSTART + 1;
      const std::size_t slice = static_cast<std::size_t>(r.NPENM) * static_cast<std::size_t>(weeks);
      for (std::int32_t y = 1; y <= r.NSIM && status == 0; ++y)
        for (std::int32_t s = 1; s <= r.NSCEN && status == 0; ++s)
          status = LesPrisfilAar(info.unit, name, kPriceFileMaxWeeks, kPriceFileMaxPeriods, info.pair, r.NPENM,
                                 no_scenario_counter ? 0 : r.NSCEN, s, 1, weeks, r.hist(y),
                                 std::span<float>(&r.Val(1, r.JSTART, s, y), slice));
    }
  }
  // The unit is above 0 only after a successful AapnePrisfil, so this also closes the file after a
  // failed check or read.
  if (info.unit > 0) (void)CLOSE_UNIT(info.unit);
  if (status == 0) BeregnPrisfaktorer(r);
  // Two-digit years are taken as 19xx: 31 becomes 1931, while 1931 stays.
  if (r.STARTAAR < 1900) r.STARTAAR += 1900;
  return status;
}

// PUkeFakt serves first as the sum over all series and last as the factor, so d and Prisavsn must
// be taken from it before the factor step overwrites it. NSIM x NSCEN must be at least 1, as the
// means divide by it; LesPrisdata checks this first.
void BeregnPrisfaktorer(PrisRekke& r) {
  const std::int32_t P = r.NPENM, W = r.JSLUTT;
  const float n = static_cast<float>(r.NSIM * r.NSCEN);
  std::vector<float> h(static_cast<std::size_t>(std::max(P, 0)));
  for (std::int32_t k = 1; k <= P; ++k) h[static_cast<std::size_t>(k - 1)] = static_cast<float>(r.Ntimen(k)) / 168.0F;

  r.PUkeFakt.allocate_extents({P, W});
  // The loop adds to what is there, so the table must start at zero after allocation.
  for (std::int32_t s = 1; s <= r.NSCEN; ++s)
    for (std::int32_t y = 1; y <= r.NSIM; ++y)
      for (std::int32_t w = 1; w <= W; ++w)
        for (std::int32_t k = 1; k <= P; ++k) r.PUkeFakt(k, w) = r.PUkeFakt(k, w) + r.Val(k, w, s, y);

  std::vector<float> d(static_cast<std::size_t>(std::max(W, 0)), 0.0F);
  for (std::int32_t w = std::max(r.JSTART, 1); w <= W; ++w) {
    float sum = 0.0F;
    for (std::int32_t k = 1; k <= P; ++k) sum = sum + r.PUkeFakt(k, w) * h[static_cast<std::size_t>(k - 1)];
    d[static_cast<std::size_t>(w - 1)] = sum;
  }

  r.Prisavsn.allocate_extents({P, W});
  for (std::int32_t w = 1; w <= W; ++w)
    for (std::int32_t k = 1; k <= P; ++k) r.Prisavsn(k, w) = r.PUkeFakt(k, w) / n;

  if (P == 1) {
    for (float& v : r.PUkeFakt) v = 1.0F;
  } else {
    for (std::int32_t w = std::max(r.JSTART, 1); w <= W; ++w) {
      const float dw = d[static_cast<std::size_t>(w - 1)];
      // Both terms are sums over the series, so their number cancels. Periods of 56 and 112 hours
      // with sums 60 and 30 give dw = 20 + 20 = 40 and factors 1.5 and 0.75. The limit 0.01
      // applies to the sum, not to the mean.
      for (std::int32_t k = 1; k <= P; ++k)
        r.PUkeFakt(k, w) = dw >= 0.01F ? r.PUkeFakt(k, w) / dw : 1.0F;  // NaN fails the test too
    }
  }

  r.UkeV.allocate_extents({W, r.NSCEN, r.NSIM});
  for (std::int32_t y = 1; y <= r.NSIM; ++y)
    for (std::int32_t s = 1; s <= r.NSCEN; ++s)
      for (std::int32_t w = 1; w <= W; ++w) {
        float sum = 0.0F;
        for (std::int32_t k = 1; k <= P; ++k) sum = sum + r.Val(k, w, s, y) * h[static_cast<std::size_t>(k - 1)];
        r.UkeV(w, s, y) = sum;
      }

  if (P == 1) {
    r.UkeM_storage.release();
    // With one period Prisavsn has a single row, so element w - 1 is week w. The view holds only
    // until Prisavsn is allocated again, which is why each call sets it anew.
    r.UkeM = std::span<float>(r.Prisavsn.data(), static_cast<std::size_t>(std::max(W, 0)));
  } else {
    r.UkeM_storage.allocate_extents({W});
    for (std::int32_t w = 1; w <= W; ++w) r.UkeM_storage(w) = d[static_cast<std::size_t>(w - 1)] / n;
    r.UkeM = std::span<float>(r.UkeM_storage.data(), static_cast<std::size_t>(std::max(W, 0)));
  }
}

}  // namespace vardolin
