// The control record Styrefilpost of the file "STYREFIL-PB027.YRK": the 16
// items that carry the answers of one run into the next, their byte layout
// in record 1, the reader every process calls at start and the master's
// rewrite at a normal ending.
//
// Record 1 of the direct-access file (2048-byte records), little-endian:
//   offset   0 NMOD            4 NPUMP           8 DynForskyvning
//           12 (reserved int) 16 AntSimAar      20 EnmagFil (60 chars)
//           80 (reserved, 60 chars)             140 Vassdragsnavn (20 chars)
//          160 (reserved int) 164 (reserved, 20 chars)
//          184 (reserved int) 188 Rente (4-byte real)
//          192 ForsteSimAar   196 (reserved int)  200 KalenderAar
//          204 (reserved logical)
// The 1840 bytes behind offset 208 are not used. Texts are blank-padded
// without terminator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vardolin {

// Bytes of the 16 items at the start of record 1.
inline constexpr std::size_t kStyrefilpostBytes = 208;

// Status of a control-file step that could not open the file.
inline constexpr int kStyrefilIkkeApnet = 200;
// Status of a read that found no whole record 1 (the record is then cleared).
inline constexpr int kStyrefilIkkeLest = 1;

// The control record (Norwegian: control-file record). Texts are kept
// without padding; they are padded or cut at the file boundary.
struct Styrefilpost {
  std::int32_t NMOD = 0;            // hydro modules
  std::int32_t NPUMP = 0;           // pumps
  std::int32_t DynForskyvning = 0;  // record offset of the DYNMODELL blocks
  std::int32_t Reservert4 = 0;      // not used; written back as read
  std::int32_t AntSimAar = 0;       // simulated inflow years
  std::string EnmagFil;             // one-reservoir data file (60)
  std::string Reservert7;           // not used (60)
  std::string Vassdragsnavn;        // area and watercourse name (20)
  std::int32_t Reservert9 = 0;
  std::string Reservert10;          // not used (20)
  std::int32_t Reservert11 = 0;
  float Rente = 0.0f;               // interest rate, per cent per year
  std::int32_t ForsteSimAar = 0;    // first simulated inflow year
  std::int32_t Reservert14 = 0;     // handed to the driver, not used
  std::int32_t KalenderAar = 0;     // calendar start year (0: current year)
  std::int32_t Reservert16 = 0;     // logical, not used
};

// The file name "STYREFIL-PB027.YRK" (blank directory: the working folder).
std::string styrefil_navn();

// The 208 bytes of the 16 items in their record layout.
std::array<std::byte, kStyrefilpostBytes> kod_styrefilpost(const Styrefilpost& post);
// The record from its 208 bytes (texts with their trailing blanks dropped).
Styrefilpost dekod_styrefilpost(const std::array<std::byte, kStyrefilpostBytes>& bytes);

// Reads record 1 of the control file `name` into `post`.
// Returns 0 when read; kStyrefilIkkeApnet when the file cannot be opened
// (post unchanged); kStyrefilIkkeLest when the file is shorter than the 16
// items (post then holds blank texts and every number 0).
[[nodiscard]] int LesStyrefil(std::string_view name, Styrefilpost& post);

// Rewrites the 16 items of record 1 of the existing control file `name`;
// every other byte of the file stays as it was. The new file is written
// under a temporary name in the same folder, flushed to disk and renamed
// over the old one, so a failure leaves the old file whole.
// Returns 0, or kStyrefilIkkeApnet when the file does not exist or cannot
// be read or replaced.
[[nodiscard]] int SkrivStyrefil(std::string_view name, const Styrefilpost& post);

}  // namespace vardolin
