// The run dialog's contract-table reader and key-file look-up.
#include "hydro/dialog/run_dialog_support.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {

namespace {

static_assert(std::endian::native == std::endian::little, "the record readers assume a little-endian host");

constexpr std::size_t kWidth = 20;        // length of keys, texts and values
constexpr int kMaxEntries = 10000;         // entries searched for one key

std::int32_t word_i32(const std::vector<std::byte>& b, std::size_t word) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + 4 * word, 4);
  return v;
}

float word_f32(const std::vector<std::byte>& b, std::size_t word) {
  float v = 0.0f;
  std::memcpy(&v, b.data() + 4 * word, 4);
  return v;
}

// Reads the first `words` 32-bit words of `record` into `b`; false when the
// record cannot hold them or the read fails.
bool read_words(int unit, std::int64_t record, std::int64_t words, std::vector<std::byte>& b) {
  const std::int64_t bytes = 4 * words;
  if (record < 1 || record > INT32_MAX || bytes > UNIT_RECL_TABLE(unit)) return false;
  b.assign(static_cast<std::size_t>(bytes), std::byte{0});
  return read_record_num(unit, static_cast<int>(record), b, static_cast<int>(bytes)) == 0;
}

std::string upper_trimmed(std::string_view text) {
  std::string s(text.substr(0, std::min(text.size(), kWidth)));
  UPCASE(s);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

void LesAvtaletabell(int unit, std::int32_t W, std::int32_t base, Avtaletabell& t) {
  t = Avtaletabell{};
  t.Periodekapasitet = W;
  const std::int64_t head = static_cast<std::int64_t>(base) + 12;
  std::vector<std::byte> b;
  if (W < 1 || !read_words(unit, head, 1, b)) return;
  const std::int32_t N = word_i32(b, 0);
  if (N <= 0) return;
  // The record must at least hold N, the period counts and the numbers;
  // a count it cannot hold is refused before anything is allocated.
  if (4 * (1 + 2 * static_cast<std::int64_t>(N)) > UNIT_RECL_TABLE(unit)) return;

  const auto n = static_cast<std::size_t>(N);
  const std::size_t cells = n * static_cast<std::size_t>(W);
  t.AntPerioder.assign(n, 0);
  t.Avtalenummer.assign(n, 0);
  t.Kolonne1.assign(cells, 0);
  t.Kolonne2.assign(cells, 0);
  t.Kolonne3.assign(cells, 0);
  t.Kolonne4.assign(cells, 0.0f);

  if (!read_words(unit, head, 1 + static_cast<std::int64_t>(N), b)) return;
  std::int64_t total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t p = word_i32(b, 1 + i);
    if (p < 1 || p > W) return;
    t.AntPerioder[i] = p;
    total += p;
  }

  if (!read_words(unit, head, 1 + 2 * static_cast<std::int64_t>(N) + total, b)) return;
  std::size_t w = 1 + n;
  for (std::size_t i = 0; i < n; ++i) t.Avtalenummer[i] = word_i32(b, w++);
  for (std::int32_t i = 1; i <= N; ++i) {
    for (std::int32_t p = 1; p <= t.AntPerioder[i - 1]; ++p) Avtaletabell::ved(t.Kolonne1, W, p, i) = word_i32(b, w++);
  }

  if (!read_words(unit, head + 1, 3 * total, b)) return;
  w = 0;
  for (auto* kolonne : {&t.Kolonne2, &t.Kolonne3}) {
    for (std::int32_t i = 1; i <= N; ++i) {
      for (std::int32_t p = 1; p <= t.AntPerioder[i - 1]; ++p) Avtaletabell::ved(*kolonne, W, p, i) = word_i32(b, w++);
    }
  }
  for (std::int32_t i = 1; i <= N; ++i) {
    for (std::int32_t p = 1; p <= t.AntPerioder[i - 1]; ++p) Avtaletabell::ved(t.Kolonne4, W, p, i) = word_f32(b, w++);
  }
  t.AntAvtaler = N;
}

void LesNokkelverdi(std::string_view file_name, std::string_view key, std::string& value, int& status) {
  status = 0;
  value.clear();
  const int unit = FREE_UNIT();
  if (opeseq(unit, file_name, "OLD", "READ") != 0) {
    status = 1;
    (void)CLOSE_UNIT(unit);
    return;
  }
  const std::string wanted = upper_trimmed(key);
  ListReader reader(unit_lines(unit), std::string(file_name));
  for (int entry = 1; entry <= kMaxEntries; ++entry) {
    std::string k;
    std::string text;
    const int st = reader.read(k, text);
    if (st == kIoEnd) break;  // end of file: the key is not there
    if (st != 0) {
      status = 1;
      break;
    }
    if (upper_trimmed(k) != wanted) {
      if (entry == kMaxEntries) status = 1;
      continue;
    }
    // The value is the first word of the text read once more in free form.
    text.resize(std::min(text.size(), kWidth));
    std::string word;
    ListReader again(lines_of(text), std::string(file_name));
    const int st2 = again.read(word);
    if (st2 != 0 && st2 != kIoEnd) {
      status = 1;
    } else {
      const std::size_t cut = word.find_first_of(" ,/");
      value = word.substr(0, cut == std::string::npos ? word.size() : cut);
    }
    break;
  }
  (void)CLOSE_UNIT(unit);
}

}  // namespace vardolin
