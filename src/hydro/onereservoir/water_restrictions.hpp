// Time-limited water restrictions of single modules ("VANNRESTRIKSJON.DATA")
// and the six weekly breakpoint curves per module that the one-reservoir
// limits are built from: the staging records the file is read into, the
// curve tables, and the merge that lays the staged entries over the curves.
//
// File: text, only the first 60 characters of a line count, values in free
// form. Blocks of a header line (module number, type 1-5, entry count
// 1..1300, flag 1 or 2, label) and that many entry lines (first week, last
// week, value), ended by a line whose first value is negative (or a blank
// line where a header should stand).
//
// Types and kinds: 1 maximum reservoir, 2 minimum reservoir, 3 maximum
// station discharge, 4 minimum station discharge, 5 imposed bypass; kind 6
// of the curves is the reference curve, which the file never touches.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vardolin {

// Number of restriction types of the file and of curve kinds per module.
inline constexpr std::int32_t kVannrestriksjonTyper = 5;
inline constexpr std::int32_t kRestriksjonskurveTyper = 6;
// Largest entry count of one block.
inline constexpr std::int32_t kMaksVannrestriksjoner = 1300;

// One staged table of entries (Norwegian: restriction table).
struct Restriksjonstabell {
  std::int32_t Antall = 0;              // entries; 0 when empty
  std::vector<std::int32_t> Startuker;  // first week of each entry
  std::vector<std::int32_t> Sluttuker;  // last week of each entry (inclusive)
  std::vector<float> Verdier;           // value of each entry
};

// The staged restrictions of one module (Norwegian: water restriction).
struct Vannrestriksjon {
  std::int32_t Modulnr = 0;
  bool HarRestriksjoner = false;        // a block for the module was read
  std::int32_t MaksMagasinFlagg = 0;    // flag of the type 1 block
  std::int32_t MinMagasinFlagg = 0;     // flag of the type 2 block
  Restriksjonstabell MaksMagasinTabell;      // type 1
  Restriksjonstabell MinMagasinTabell;       // type 2
  Restriksjonstabell MaksVannforingTabell;   // type 3
  Restriksjonstabell MinVannforingTabell;    // type 4
  Restriksjonstabell MinForbitappingTabell;  // type 5

  // The table of type 1..5.
  Restriksjonstabell& tabell(std::int32_t type);
  const Restriksjonstabell& tabell(std::int32_t type) const;
};

// Reads "VANNRESTRIKSJON.DATA" of the working folder into one record per
// module (records in the order of `modulnummer`; the caller allocates them
// at their initial values). Values are checked against the module's limit
// (types 1 and 2 `maks_volum`, 3 and 4 `maks_vannforing`, 5
// `maks_forbitapping`; types 1-4 allow 0..limit, type 5 above 0 up to the
// limit) and week ranges must not be reversed; faults are reported on
// standard output and the values are stored as read. With
// `Vannrestriksjonsbryter` off, or when the file cannot be opened, nothing
// is read and nothing reported. Ends with a summary line when the file was
// read. Returns 0, or -1 after a read error, a count out of range, a value
// out of range or a reversed week range. `uker` (weeks of the data cycle) is
// not used by the reader.
[[nodiscard]] int LesVannrestriksjoner(std::int32_t antall_moduler, std::span<const std::int32_t> modulnummer,
                                       std::int32_t uker, std::span<Vannrestriksjon> poster,
                                       std::span<const float> maks_volum, std::span<const float> maks_vannforing,
                                       std::span<const float> maks_forbitapping);

// The six weekly breakpoint curves of every module (Norwegian: restriction
// curves): point count per module and kind, weeks and values per point,
// module and kind, `Kapasitet` points per curve. Kinds as above. The points
// of one curve are contiguous, so a curve is handed to UkekurveVerdi as two
// spans of the full capacity.
struct Restriksjonskurver {
  std::int32_t AntModuler = 0;
  std::int32_t Kapasitet = 0;
  std::vector<std::int32_t> antpkt;  // (m, k)
  std::vector<std::int32_t> uker;    // (p, m, k)
  std::vector<float> verdier;        // (p, m, k)

  // Allocates every table for `moduler` modules and `kapasitet` points per
  // curve, all zero.
  void tildel(std::int32_t moduler, std::int32_t kapasitet);
  void frigi();
  bool tildelt() const { return !antpkt.empty(); }

  std::int32_t& AntPkt(std::int32_t m, std::int32_t k) { return antpkt[indeks(m, k)]; }
  std::int32_t AntPkt(std::int32_t m, std::int32_t k) const { return antpkt[indeks(m, k)]; }
  std::int32_t& Uker(std::int32_t p, std::int32_t m, std::int32_t k) { return uker[punkt(p, m, k)]; }
  float& Verdier(std::int32_t p, std::int32_t m, std::int32_t k) { return verdier[punkt(p, m, k)]; }
  float Verdier(std::int32_t p, std::int32_t m, std::int32_t k) const { return verdier[punkt(p, m, k)]; }
  // The whole point capacity of one curve.
  std::span<std::int32_t> ukeliste(std::int32_t m, std::int32_t k) {
    return {uker.data() + punkt(1, m, k), static_cast<std::size_t>(Kapasitet)};
  }
  std::span<float> verdiliste(std::int32_t m, std::int32_t k) {
    return {verdier.data() + punkt(1, m, k), static_cast<std::size_t>(Kapasitet)};
  }
  std::span<const std::int32_t> ukeliste(std::int32_t m, std::int32_t k) const {
    return {uker.data() + punkt(1, m, k), static_cast<std::size_t>(Kapasitet)};
  }
  std::span<const float> verdiliste(std::int32_t m, std::int32_t k) const {
    return {verdier.data() + punkt(1, m, k), static_cast<std::size_t>(Kapasitet)};
  }
  // Value of curve (m, k) at week `uke` over a cycle of `syklus` weeks.
  float verdi(std::int32_t uke, std::int32_t m, std::int32_t k, std::int32_t syklus) const;

 private:
  std::size_t indeks(std::int32_t m, std::int32_t k) const {
    return static_cast<std::size_t>((k - 1) * AntModuler + (m - 1));
  }
  std::size_t punkt(std::int32_t p, std::int32_t m, std::int32_t k) const {
    return indeks(m, k) * static_cast<std::size_t>(Kapasitet) + static_cast<std::size_t>(p - 1);
  }
};

// Most breakpoints a merged curve of a W-week cycle can need (a value that
// changes every other week gives W + 2).
inline constexpr std::int32_t flett_kapasitet(std::int32_t W) { return W + 2; }

// Lays the staged entries of every record with restrictions over its
// curves (types 1..5 in order, onto kinds 1..5) and releases the records'
// tables and the list. Curves must have room for W + 2 points; a curve with
// less room keeps its first `Kapasitet` points. Entries with weeks outside
// 1..W touch only the weeks inside. Cannot fail.
void FlettRestriksjoner(std::int32_t antall_moduler, std::int32_t W, std::vector<Vannrestriksjon>& poster,
                        Restriksjonskurver& kurver);

// Rebuilds curve (m, t) from its weekly values with the entries of `tabell`
// laid over them: the first two points are both (1, x(1)), then each change
// of value between week k - 1 and k gives the points (k - 1, old) when the
// old run lasted more than one week and (k, new), and last (W, value).
void FlettRestriksjonstabell(std::int32_t antall_moduler, std::int32_t W, const Restriksjonstabell& tabell,
                             std::int32_t m, std::int32_t t, Restriksjonskurver& kurver);

// Releases every table of the records and then the list (nothing when the
// list is already empty).
void FrigiVannrestriksjoner(std::int32_t antall_moduler, std::vector<Vannrestriksjon>& poster);

// Releases the three lists of one table; Antall becomes 0.
void FrigiRestriksjonstabell(Restriksjonstabell& tabell);

// Week table of the staged entries: for record i with restrictions, the
// three out-lists get its type 1 and 2 flags and its type 3 count, and slot
// t (1..5) of module q(i) takes each entry's value over its weeks (q the
// inverse of the permutation p). Table layout: module by module, week by
// week, six slots per week ((m - 1) * W + w - 1) * 6 + t - 1. Weeks outside
// 1..W and permutation entries outside 1..n are left alone. The record list
// (not the tables) is released.
void RestriksjonerTilUketabell(std::int32_t n, std::vector<Vannrestriksjon>& poster, std::int32_t W,
                               std::span<std::int32_t> maks_flagg, std::span<std::int32_t> min_flagg,
                               std::span<std::int32_t> antall_maks_vannforing, std::span<float> uketabell,
                               std::span<const std::int32_t> p);

}  // namespace vardolin
