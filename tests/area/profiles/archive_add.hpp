// Appending a profile to an archive in memory, shared by the archive and
// lookup tests.
#pragma once

#include "area/profiles/profile_archive.hpp"

#include <utility>

namespace vardolin::test {

// Puts `p` as the archive's next profile, growing the table when full.
inline void add(Profilarkiv& a, Profil p) {
  if (a.AntallProfiler >= a.Kapasitet) UtvidProfilarkiv(a);
  a.AntallProfiler += 1;
  a.profil(a.AntallProfiler) = std::move(p);
}

}  // namespace vardolin::test
