// Raw bytes of water-value files for the tests, built without the writers:
// record 1 (L, points, price, snow, inflow states, first and last week, the
// real parameter) and week records of floats, each record padded to L.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vardolin::test {

class RaVannverdifil {
 public:
  // L must be at least 32 (record 1 holds 8 items).
  RaVannverdifil(std::int32_t L, std::int32_t punkt, std::int32_t pris, std::int32_t sno, std::int32_t tilsig,
                 std::int32_t forste, std::int32_t siste, float real = 0.0f)
      : L_(L) {
    post(1);
    const std::int32_t ord[7] = {L, punkt, pris, sno, tilsig, forste, siste};
    std::memcpy(bytes_.data(), ord, sizeof ord);
    std::memcpy(bytes_.data() + 28, &real, 4);
  }
  // Record w + 2 holding the values.
  void uke(std::int32_t w, const std::vector<float>& verdier) {
    post(w + 2);
    std::memcpy(bytes_.data() + static_cast<std::size_t>(w + 1) * L_, verdier.data(), 4 * verdier.size());
  }
  const std::string& bytes() const { return bytes_; }

 private:
  void post(std::int32_t r) {
    const std::size_t slutt = static_cast<std::size_t>(r) * static_cast<std::size_t>(L_);
    if (bytes_.size() < slutt) bytes_.resize(slutt, '\0');
  }
  std::int32_t L_;
  std::string bytes_;
};

}  // namespace vardolin::test
