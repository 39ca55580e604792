// Test fixture writer of the restriction file DYNMODELL.
#include "support/dynmodell_writer.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace vardolin::test {
namespace {

// One record's bytes, appended item by item (little-endian host assumed,
// as the file's layout is the machine's own).
struct Bytes {
  std::string b;
  void i4(std::int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
  void r4(float v) { b.append(reinterpret_cast<const char*>(&v), 4); }
  // Fixed-width field without a terminator: longer text is cut, shorter text is filled with
  // blanks, so "Modul 1" at width 20 gets 13 of them.
  void text(const std::string& t, std::size_t width) {
    std::string f = t.substr(0, width);
    f.resize(width, ' ');
    b += f;
  }
  void ints(const std::vector<std::int32_t>& v) { for (auto x : v) i4(x); }
  void reals(const std::vector<float>& v) { for (auto x : v) r4(x); }
  void texts(const std::vector<std::string>& v, std::size_t width) { for (const auto& t : v) text(t, width); }
};

// Builds the unpadded records in file order: header, one record per week, then r1 to r9, so 52
// weeks give 62 records. The order is the layout, since nothing in a record tells which one it is.
std::vector<std::string> records(const DynModellInnhold& d) {
  std::vector<std::string> out;
  Bytes h;
  // Holds the four bytes open, so that the sizes dynmodell_min_length measures already include
  // them.
  h.i4(0);  // record length, filled in by the writer
  h.i4(d.unused);
  h.i4(d.nmod);
  h.i4(d.npump);
  h.i4(d.nuker);
  h.i4(static_cast<std::int32_t>(d.texts.size()));
  h.texts(d.texts, 40);
  h.i4(d.eflagg ? -1 : 0);
  h.i4(static_cast<std::int32_t>(d.header_list.size()));
  h.ints(d.header_list);
  for (int i = 0; i < 9; ++i) h.i4(i);
  out.push_back(h.b);

  // Three modules and one pump give 8 x 3 + 2 x 1 = 26 values a week.
  const std::size_t per_week = static_cast<std::size_t>(8 * d.nmod + 2 * d.npump);
  for (std::int32_t w = 0; w < d.nuker; ++w) {
    Bytes r;
    // d.weeks is one flat run, week after week, and must hold at least nuker x per_week values;
    // the index is not checked.
    for (std::size_t i = 0; i < per_week; ++i) r.r4(d.weeks[static_cast<std::size_t>(w) * per_week + i]);
    out.push_back(r.b);
  }
  Bytes r1;
  r1.ints(d.numbers);
  r1.texts(d.names, 20);
  r1.i4(static_cast<std::int32_t>(d.k_list.size()));
  // One count serves two lists of equal length, both filled from k_list.
  r1.ints(d.k_list);
  r1.ints(d.k_list);
  out.push_back(r1.b);
  Bytes r2;
  r2.texts(d.names2, 20);
  r2.reals(d.real1);
  out.push_back(r2.b);
  Bytes r3;
  for (const auto& s : d.series) r3.ints(s);
  out.push_back(r3.b);
  Bytes r4;
  // List by list, not module by module: every outlet comes before the first nominal head.
  for (const auto* v : {&d.outlet, &d.nominal_head, &d.max_volume, &d.real3, &d.real4, &d.limit}) r4.reals(*v);
  out.push_back(r4.b);
  Bytes r5;
  r5.ints(d.unused5);
  r5.reals(d.energy);
  r5.ints(d.code1);
  r5.ints(d.code2);
  r5.reals(d.real7);
  out.push_back(r5.b);
  Bytes r6;
  r6.ints(d.topology);
  r6.ints(d.coupling);
  r6.reals(d.real6);
  out.push_back(r6.b);
  Bytes r7;
  r7.reals(d.regulation);
  r7.ints(d.regulated);
  out.push_back(r7.b);
  Bytes r8;
  r8.ints(d.pump_modules);
  r8.reals(d.pump_capacity);
  r8.texts(d.pump_names, 20);
  r8.reals(d.pump_unused);
  out.push_back(r8.b);
  Bytes r9;
  r9.i4(static_cast<std::int32_t>(d.head_modules.size()));
  r9.ints(d.head_modules);
  // Each entry of head_modules needs ten values in both axis lists, written as ten heads and then
  // ten flows. Without entries the record is just the count 0.
  for (std::size_t c = 0; c < d.head_modules.size(); ++c) {
    for (std::size_t i = 0; i < 10; ++i) r9.r4(d.head_axis[c * 10 + i]);
    for (std::size_t i = 0; i < 10; ++i) r9.r4(d.flow_axis[c * 10 + i]);
  }
  out.push_back(r9.b);
  return out;
}

}  // namespace

// Gives most lists their own base plus the module number, so a value read from the wrong place
// shows: nominal_head of module 2 is 4102, max_volume 4202.
DynModellInnhold standard_dynmodell(std::int32_t nmod, std::int32_t npump, std::int32_t nuker) {
  DynModellInnhold d;
  d.nmod = nmod;
  d.npump = npump;
  d.nuker = nuker;
  d.texts = {"Fixture text one", "Fixture text two"};
  d.header_list = {3, 4, 5};
  const std::int32_t per_week = 8 * nmod + 2 * npump;
  // Week 3, position 7 holds 300007. Whole numbers up to 2^24 are exact in a float, so tests can
  // compare these for equality.
  for (std::int32_t w = 1; w <= nuker; ++w)
    for (std::int32_t p = 1; p <= per_week; ++p) d.weeks.push_back(static_cast<float>(w * 100000 + p));
  d.k_list = {11, 12};
  for (std::int32_t m = 1; m <= nmod; ++m) {
    const float fm = static_cast<float>(m);
    d.numbers.push_back(100 + m);
    d.names.push_back("Modul " + std::to_string(m));
    d.names2.push_back("Navn2 " + std::to_string(m));
    d.real1.push_back(1000 + fm);
    for (std::int32_t s = 0; s < 6; ++s) d.series[static_cast<std::size_t>(s)].push_back((s + 1) * 10000 + m);
    d.outlet.push_back(4000 + fm);
    d.nominal_head.push_back(4100 + fm);
    d.max_volume.push_back(4200 + fm);
    d.real3.push_back(4300 + fm);
    d.real4.push_back(4400 + fm);
    d.limit.push_back(4500 + fm);
    d.unused5.push_back(0);
    d.energy.push_back(5000 + fm);
    // Cycles through 1, 2, 0, so three modules cover all three codes.
    d.code1.push_back(m % 3);
    d.code2.push_back(2);
    d.real7.push_back(0.0f);
    d.real6.push_back(6000 + fm);
    d.regulation.push_back(7000 + fm);
    d.regulated.push_back(m % 2);
  }
  // The link kind is the outer loop, so three modules give the topology 2, 3, 0, then 0, 0, 0,
  // then 2, 3, 0.
  for (std::int32_t c = 1; c <= 3; ++c)
    for (std::int32_t m = 1; m <= nmod; ++m) {
      // Discharge and spill down a chain to the last module, no bypass.
      d.topology.push_back(c == 2 || m == nmod ? 0 : m + 1);
      d.coupling.push_back(c * 20000 + m);
    }
  for (std::int32_t p = 1; p <= npump; ++p) {
    for (std::int32_t i = 1; i <= 3; ++i) {
      // Wraps round the modules to stay within 1..nmod: with two modules pump 1 gets 1, 2, 1 and
      // pump 2 gets 2, 1, 2. The max avoids a division by zero when there are no modules.
      d.pump_modules.push_back(((p - 1) * 3 + i - 1) % std::max(nmod, 1) + 1);
      d.pump_capacity.push_back(static_cast<float>(810 * i + p));
    }
    d.pump_names.push_back("Pumpe " + std::to_string(p));
    d.pump_unused.push_back(0.0f);
  }
  return d;
}

std::int32_t dynmodell_min_length(const DynModellInnhold& d) {
  std::size_t longest = 0;
  for (const std::string& r : records(d)) longest = std::max(longest, r.size());
  // Rounds up to whole four-byte words: 130 bytes become 132.
  return static_cast<std::int32_t>((longest + 3) / 4 * 4);
}

void write_dynmodell(const std::filesystem::path& file, const DynModellInnhold& d) {
  std::vector<std::string> recs = records(d);
  // A record_length of zero or less selects the shortest length that fits.
  const std::int32_t length = d.record_length > 0 ? d.record_length : dynmodell_min_length(d);
  // Must precede the writing loop, as the header goes out first.
  std::memcpy(recs[0].data(), &length, 4);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + file.string());
  for (std::string& r : recs) {
    if (r.size() > static_cast<std::size_t>(length)) throw std::runtime_error("record longer than the length");
    // Zero padding gives all records the same size, so record n, counted from 0, starts at byte n
    // x length.
    r.resize(static_cast<std::size_t>(length), '\0');
    out.write(r.data(), static_cast<std::streamsize>(r.size()));
  }
}

}  // namespace vardolin::test
