// Curve, grouping and topology operations on the watercourse data.
#include "hydro/operations/watercourse_operations.hpp"

#include <algorithm>
#include <cstddef>

#include "restrictions/revision/revision_data.hpp"

namespace vardolin {

namespace {

constexpr float kMinSteg = 0.01f;   // smallest rise between two curve points
constexpr float kMinTopp = 0.1f;    // smallest top value of a cleaned curve
constexpr float kTom = 1e-8f;       // a member value below this counts as nothing

// Positions are 1-based, so 0 would wrap to the largest size_t value; code that takes an index
// from a caller tests it for at least 1 before it gets here.
std::size_t at(std::int32_t position) { return static_cast<std::size_t>(position - 1); }

// Removes point i (1-based) of the first n points of both columns.
void fjern_punkt(std::int32_t& n, std::span<float> X, std::span<float> Y, std::int32_t i) {
  // Entry n keeps its old value after the shift and only falls outside the curve through the
  // smaller n, so the caller must test position i again: it now holds the next point.
  for (std::int32_t j = i; j < n; ++j) {
    X[at(j)] = X[at(j + 1)];
    Y[at(j)] = Y[at(j + 1)];
  }
  --n;
}

// Moves `count` entries starting at `from` down to `to` (to <= from).
void flytt_ned(std::span<std::int32_t> M, std::size_t from, std::size_t count, std::size_t to) {
  // Copying upwards from the lowest index is what makes overlapping ranges work: with to below
  // from, each entry is read before a later step overwrites it.
  for (std::size_t j = 0; j < count && to != from; ++j) M[to + j] = M[from + j];
}

}  // namespace

// Works in place in two passes, Y first and then X. A curve of 0 or 1 points passes through both
// loops untouched, and status 1 is returned before any change.
int RyddPunktkurve(std::int32_t& n, std::span<float> X, std::span<float> Y, float topp) {
  if (n < 0 || static_cast<std::size_t>(n) > X.size() || static_cast<std::size_t>(n) > Y.size()) return 1;
  // A top value of 0 or less becomes 0.1 here, and both passes use this raised value.
  const float top = std::max(topp, kMinTopp);
  auto x = [&](std::int32_t i) -> float& { return X[at(i)]; };
  auto y = [&](std::int32_t i) -> float& { return Y[at(i)]; };

  bool y_pass_ended = false;
  for (std::int32_t i = 2; i <= n && !y_pass_ended; ++i) {
    // Stays on the same i after a removal, because the next point has moved into it and must be
    // compared with the same neighbour. Y values 0, 0.5, 0.5, 1 lose the third point, and then 1
    // is tested against 0.5.
    while (i <= n && y(i) - y(i - 1) < kMinSteg) {
      if (i == n) {
        if (y(i - 1) < top) {
          // Taken before x(i) is changed, since both the X repair and the extra Y lift depend on
          // the original distance.
          const bool x_rises = x(i) - x(i - 1) >= kMinSteg;
          y(i) = top;
          if (!x_rises) x(i) = x(i - 1) + kMinSteg;
          // With y(i-1) = 0.995 and top = 1 the last point would rise by only 0.005, so it ends at
          // 1.005, slightly above the top value.
          if (x_rises && top - y(i - 1) < kMinSteg) y(i) = y(i - 1) + kMinSteg;
        } else {
          --n;
        }
        y_pass_ended = true;
        break;
      }
      fjern_punkt(n, X, Y, i);
    }
  }

  // Runs on the points the Y pass left. Dropping an inner point here only widens the Y distance
  // between its neighbours.
  for (std::int32_t i = 2; i <= n; ++i) {
    while (i <= n && x(i) - x(i - 1) < kMinSteg) {
      if (i == n) {
        if (!(top > y(i - 1))) {
          --n;
        } else {
          y(i) = top;
          x(i) = x(i - 1) + kMinSteg;
        }
        return 0;
      }
      fjern_punkt(n, X, Y, i);
    }
  }
  return 0;
}

int GruppeUkevinduer(std::span<const std::int32_t> F, std::span<const std::int32_t> L,
                     std::span<const Medlemsgruppe> grupper, std::int32_t d, std::int32_t lengde,
                     std::span<std::int32_t> A, std::span<std::int32_t> B) {
  if (A.size() < grupper.size() || B.size() < grupper.size()) return 1;
  // All members of all groups are checked before the first write, so a bad index in the last group
  // still leaves A and B as they were.
  for (const Medlemsgruppe& g : grupper) {
    for (const Medlemsliste& liste : g) {
      if (liste.Antall < 0 || static_cast<std::size_t>(liste.Antall) > liste.Medlem.size()) return 1;
      for (std::int32_t k = 0; k < liste.Antall; ++k) {
        const std::int32_t e = liste.Medlem[static_cast<std::size_t>(k)];
        if (e < 1 || static_cast<std::size_t>(e) > F.size() || static_cast<std::size_t>(e) > L.size()) return 1;
      }
    }
  }
  for (std::size_t g = 0; g < grupper.size(); ++g) {
    // The window starts as the default weeks and can only widen. With d = 10 and lengde = 4 it is
    // 10..13; a member with weeks 8..12 makes it 8..13, and a group without members keeps 10..13.
    A[g] = d;
    B[g] = d + lengde - 1;
    for (const Medlemsliste& liste : grupper[g]) {
      for (std::int32_t k = 0; k < liste.Antall; ++k) {
        const std::int32_t e = liste.Medlem[static_cast<std::size_t>(k)];
        A[g] = std::min(A[g], F[at(e)]);
        B[g] = std::max(B[g], L[at(e)]);
      }
    }
  }
  return 0;
}

int LeggTilOppstromsmodul(std::int32_t n, std::int32_t D, std::int32_t k, std::span<const std::int32_t> lenke,
                          std::span<Oppstromslister> moduler) {
  if (k < 1 || k > 6 || D < 1 || n < 0 || static_cast<std::size_t>(n) > lenke.size()) return 1;
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t t = lenke[at(i)];
    if (t < 0 || static_cast<std::size_t>(t) > moduler.size()) return 1;
    // This value is the divisor in the growth step below. With D = 10, module 10 gives 1 and is
    // accepted, while module 11 gives 0 and is refused.
    if (t > 0 && D - t + 1 <= 0) return 1;
  }
  const std::size_t kind = at(k);
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t t = lenke[at(i)];
    if (t <= 0) continue;
    std::vector<std::int32_t>& liste = moduler[at(t)].Element[kind];
    std::int32_t& antall = moduler[at(t)].Antall[kind];
    // The room is estimated from the elements still to come: n = 20, i = 3 and D = 10 give 17 / 10
    // + 1 = 2 entries. The zeros are spare room, not members.
    if (antall == 0 && liste.empty()) liste.assign(static_cast<std::size_t>((n - i) / D + 1), 0);
    const auto first = liste.begin();
    // Searches the counted entries and not the spare room, so calling the routine again with the
    // same links adds nothing. The iterator must be taken after the assign above, which replaces
    // the storage.
    if (std::find(first, first + antall, i) != first + antall) continue;
    ++antall;
    // A separate copy is handed to the call, so the stored count stays as it is. The list must
    // hold at least antall entries afterwards, since the next line writes at that position.
    std::int32_t onsket = antall;
    UtvidHeltallsliste(liste, onsket, (n - i) / (D - t + 1) + 1);
    liste[at(antall)] = i;
  }
  return 0;
}

int ByggOppstromslister(std::int32_t n, std::int32_t D, const Lenkesett& lenker, std::span<Oppstromslister> moduler) {
  // Position in the caller's record of the list of kind k (kinds stored as
  // 1, 2, 4, 3, 6, 5).
  constexpr std::array<std::size_t, 6> kPlass = {0, 1, 3, 2, 5, 4};
  for (std::int32_t k = 1; k <= 6; ++k) {
    // Kinds 3 and 4, and 5 and 6, are swapped in the record: k = 3 reads lenker[3] and k = 4 reads
    // lenker[2]. The result is stored under k itself.
    if (LeggTilOppstromsmodul(n, D, k, lenker[kPlass[at(k)]], moduler) != 0) return 1;
  }
  return 0;
}

int SlaSammenGrupper(std::int32_t n, std::int32_t& a, std::int32_t b, std::span<std::int32_t> merke,
                     std::span<std::int32_t> antall) {
  const auto inside = [&](std::int32_t g) { return g >= 1 && static_cast<std::size_t>(g) <= antall.size(); };
  if (!inside(a) || !inside(b) || n < 0 || static_cast<std::size_t>(n) > merke.size()) return 1;
  // Without this return the count would be doubled and then set to 0 by the lines below.
  if (a == b) return 0;  // a group merged into itself keeps its members and count
  for (std::int32_t i = 0; i < n; ++i) {
    if (merke[static_cast<std::size_t>(i)] == a) merke[static_cast<std::size_t>(i)] = b;
  }
  // The old a is needed until both counts are updated, so it is redirected to b last. Merging
  // group 2 with 3 members into group 5 with 4 leaves counts 0 and 7, and a = 5.
  antall[at(b)] += antall[at(a)];
  antall[at(a)] = 0;
  a = b;
  return 0;
}

// Searches backwards from h: each module linking directly to h starts a breadth-first walk over
// the modules that lead to it, until o turns up or the queues run out. With h equal to o the
// answer is 1 only when links lead from the module back to itself.
int ErOppstroms(std::int32_t rader, std::int32_t m, std::span<const std::int32_t> lenker, std::int32_t h,
                std::int32_t o, std::int32_t& flagg) {
  // The tests on m and rader come first, so a negative rader is refused before it is converted to
  // an unsigned size.
  if (m < 0 || rader < m || lenker.size() < 3 * static_cast<std::size_t>(rader) || h < 1 || h > m || o < 1 ||
      o > m) {
    return 1;
  }
  const auto lenke = [&](std::int32_t w, std::int32_t k) {
    // The column stride is rader, not m, because the table may have more rows than modules in use.
    // With rader = 5, row 3 of column 2 is element 7.
    return lenker[static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(rader) + at(w)];
  };
  const auto leder_til = [&](std::int32_t x, std::int32_t b) {
    return lenke(x, 1) == b || lenke(x, 2) == b || lenke(x, 3) == b;
  };
  flagg = 0;
  // Marks starting modules whose whole upstream was searched without finding o, so one that links
  // to h in several columns is not searched again.
  std::vector<char> sokt(static_cast<std::size_t>(m), 0);
  // Keeps each module in the queue at most once per walk, which is what ends the walk when the
  // links form a cycle.
  std::vector<char> i_ko(static_cast<std::size_t>(m), 0);
  std::vector<std::int32_t> ko;
  ko.reserve(static_cast<std::size_t>(m));
  for (std::int32_t k = 1; k <= 3; ++k) {
    for (std::int32_t w = 1; w <= m; ++w) {
      if (lenke(w, k) != h) continue;
      if (w == o) {
        flagg = 1;
        return 0;
      }
      if (sokt[at(w)]) continue;
      ko.assign(1, w);
      std::fill(i_ko.begin(), i_ko.end(), 0);
      i_ko[at(w)] = 1;
      // The queue grows while it is read, so it is walked by index against its current size.
      for (std::size_t q = 0; q < ko.size(); ++q) {
        const std::int32_t b = ko[q];
        for (std::int32_t x = 1; x <= m; ++x) {
          if (!leder_til(x, b)) continue;
          if (x == o) {
            flagg = 1;
            return 0;
          }
          if (!i_ko[at(x)]) {
            i_ko[at(x)] = 1;
            ko.push_back(x);
          }
        }
      }
      sokt[at(w)] = 1;
    }
  }
  return 0;
}

int FjernTommeGrupper(std::int32_t T1, std::int32_t T2, std::span<const float> V1, std::span<const float> V2,
                      std::int32_t& grupper, std::span<std::int32_t> C1, std::span<std::int32_t> C2,
                      std::span<std::int32_t> M1, std::span<std::int32_t> M2, std::int32_t& T1ut, std::int32_t& T2ut) {
  if (grupper < 0 || static_cast<std::size_t>(grupper) > C1.size() || static_cast<std::size_t>(grupper) > C2.size()) {
    return 1;
  }
  // Summed in 64 bits so that many large 32-bit counts cannot overflow before they are compared
  // with the list sizes.
  std::int64_t sum1 = 0;
  std::int64_t sum2 = 0;
  for (std::int32_t g = 0; g < grupper; ++g) {
    if (C1[static_cast<std::size_t>(g)] < 0 || C2[static_cast<std::size_t>(g)] < 0) return 1;
    sum1 += C1[static_cast<std::size_t>(g)];
    sum2 += C2[static_cast<std::size_t>(g)];
  }
  if (sum1 > static_cast<std::int64_t>(M1.size()) || sum2 > static_cast<std::int64_t>(M2.size())) return 1;
  const auto members_inside = [](std::span<const std::int32_t> M, std::int64_t count, std::span<const float> V) {
    for (std::int64_t j = 0; j < count; ++j) {
      const std::int32_t k = M[static_cast<std::size_t>(j)];
      if (k < 1 || static_cast<std::size_t>(k) > V.size()) return false;
    }
    return true;
  };
  if (!members_inside(M1, sum1, V1) || !members_inside(M2, sum2, V2)) return 1;

  const auto all_empty = [](std::span<const std::int32_t> members, std::span<const float> V) {
    // True for an empty range as well, so a group without any members is removed too.
    return std::all_of(members.begin(), members.end(), [&](std::int32_t k) { return V[at(k)] < kTom; });
  };
  // The write positions never pass the read positions, and kept never passes g, so compacting in
  // place does not overwrite entries still to be read.
  std::size_t p1 = 0, p2 = 0, q1 = 0, q2 = 0;  // read and write positions in M1, M2
  std::int32_t kept = 0;
  std::int32_t removed1 = 0, removed2 = 0;
  for (std::int32_t g = 0; g < grupper; ++g) {
    const auto c1 = static_cast<std::size_t>(C1[static_cast<std::size_t>(g)]);
    const auto c2 = static_cast<std::size_t>(C2[static_cast<std::size_t>(g)]);
    const bool empty = all_empty(M1.subspan(p1, c1), V1) && all_empty(M2.subspan(p2, c2), V2);
    if (empty) {
      removed1 += static_cast<std::int32_t>(c1);
      removed2 += static_cast<std::int32_t>(c2);
    } else {
      flytt_ned(M1, p1, c1, q1);
      flytt_ned(M2, p2, c2, q2);
      C1[static_cast<std::size_t>(kept)] = static_cast<std::int32_t>(c1);
      C2[static_cast<std::size_t>(kept)] = static_cast<std::int32_t>(c2);
      q1 += c1;
      q2 += c2;
      ++kept;
    }
    p1 += c1;
    p2 += c2;
  }
  // Entries after the groups' members move down too.
  flytt_ned(M1, p1, M1.size() - p1, q1);
  flytt_ned(M2, p2, M2.size() - p2, q2);
  grupper = kept;
  T1ut = T1 - removed1;
  T2ut = T2 - removed2;
  return 0;
}

int KomprimerNummerering(std::int32_t n, std::array<std::span<std::int32_t>, 5> lenker,
                         std::span<const std::int32_t> valgte, std::int32_t& M, std::vector<std::string>& navn) {
  if (n < 0 || static_cast<std::size_t>(n) > valgte.size() || M < 0 || navn.size() < static_cast<std::size_t>(M)) {
    return 1;
  }
  for (const auto& l : lenker) {
    if (static_cast<std::size_t>(n) > l.size()) return 1;
  }
  // One mark per module, set when a selected element names it in any of its five links. This loop
  // also does the checking, so nothing is changed before all selected links have passed.
  std::vector<char> merket(static_cast<std::size_t>(M), 0);
  for (std::int32_t s = 0; s < n; ++s) {
    const std::int32_t e = valgte[static_cast<std::size_t>(s)];
    for (std::size_t j = 0; j < lenker.size(); ++j) {
      if (e < 1 || static_cast<std::size_t>(e) > lenker[j].size()) return 1;
      const std::int32_t t = lenker[j][at(e)];
      const std::int32_t lowest = j < 2 ? 1 : 0;
      if (t < lowest || t > M) return 1;
      if (t > 0) merket[at(t)] = 1;
    }
  }
  if (std::all_of(merket.begin(), merket.end(), [](char c) { return c != 0; })) return 0;

  // Entry 0 stays 0, so the lookup at the end maps the link value 0 to 0 without a special case.
  // With M = 4 and modules 2 and 4 in use, the entries 0..4 are 0, 0, 1, 0, 2.
  std::vector<std::int32_t> ny(static_cast<std::size_t>(M) + 1, 0);  // new number of each old module
  std::int32_t antall = 0;
  for (std::int32_t t = 1; t <= M; ++t) {
    if (!merket[at(t)]) continue;
    ny[static_cast<std::size_t>(t)] = ++antall;
    std::string name = navn[at(t)];
    // Leading blanks are stripped as the name moves, and a name of blanks alone becomes empty. The
    // new position is never above the old one, so no name still to be read is overwritten.
    name.erase(0, name.find_first_not_of(' ') == std::string::npos ? name.size() : name.find_first_not_of(' '));
    navn[at(antall)] = std::move(name);
  }
  M = antall;

  // The selected elements' old links, kept before entries 1..n are reset.
  std::vector<std::array<std::int32_t, 5>> gamle(static_cast<std::size_t>(n));
  // Selected elements may themselves lie in 1..n, where the reset below would wipe their links
  // before they were translated.
  for (std::int32_t s = 0; s < n; ++s) {
    for (std::size_t j = 0; j < 5; ++j) gamle[static_cast<std::size_t>(s)][j] = lenker[j][at(valgte[at(s + 1)])];
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::size_t j = 0; j < 5; ++j) lenker[j][at(i)] = j < 2 ? 1 : 0;
  }
  for (std::int32_t s = 0; s < n; ++s) {
    const std::int32_t e = valgte[static_cast<std::size_t>(s)];
    // Reads the saved links rather than the lists, so an element selected twice gets the same
    // result both times. With valgte = 2, 5 and n = 2, entry 1 keeps the reset values while
    // entries 2 and 5 get translated links.
    for (std::size_t j = 0; j < 5; ++j) lenker[j][at(e)] = ny[static_cast<std::size_t>(gamle[static_cast<std::size_t>(s)][j])];
  }
  return 0;
}

}  // namespace vardolin
