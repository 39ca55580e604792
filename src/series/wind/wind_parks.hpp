// The wind-park records of the area data set as the wind readers use them:
// one park (name, share, factor periods) and the parks of one area. The area
// data layer reads and fills them; this layer only declares and resets them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vardolin {

// Width of a wind-park name in files and records.
inline constexpr std::size_t kParkNameWidth = 60;

// Factor periods of a wind park (Norwegian: wind factors): period i covers
// the weeks after the end week of period i - 1 (from week 1) up to
// Sluttuke[i - 1], scaled by Faktor[i - 1].
struct VindFaktorer {
  std::int32_t Antall = 0;             // number of periods C
  std::vector<std::int32_t> Sluttuke;  // end week of each period
  std::vector<float> Faktor;           // factor of each period
};

// One wind park (Norwegian: wind park). A copy has its own factor table.
struct Vindpark {
  std::string Navn;                       // name (60), without trailing blanks
  std::unique_ptr<VindFaktorer> Faktorer;  // absent when the park has none
  float Andel = 1.0F;                     // share; a percentage for the area wind sums

  Vindpark() = default;
  Vindpark(const Vindpark& other)
      : Navn(other.Navn),
        Faktorer(other.Faktorer ? std::make_unique<VindFaktorer>(*other.Faktorer) : nullptr),
        Andel(other.Andel) {}
  Vindpark& operator=(const Vindpark& other) {
    if (this != &other) *this = Vindpark(other);
    return *this;
  }
  Vindpark(Vindpark&&) noexcept = default;
  Vindpark& operator=(Vindpark&&) noexcept = default;
  ~Vindpark() = default;
};

// The wind parks of one area (Norwegian: wind-park list).
struct Vindparkliste {
  bool Lest = false;            // a wind-park block was read into the list
  std::int32_t AntParker = 0;   // number of parks
  std::vector<Vindpark> Parker;  // the parks, in file order
};

// Resets the parks of the list: every park's name blanked and share 1.0;
// a factor table gets count 1 and is released with its arrays; then the
// park array is released. The read flag and the count stay.
void NullstillVindparker(Vindparkliste& list);

}  // namespace vardolin
