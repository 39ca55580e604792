// The control record Styrefilpost: the 16 items of record 1 of the control
// file "STYREFIL-PB027.YRK" (direct access, 2048-byte records) that carry the
// answers of one run into the next. Every process reads it at start; the
// master writes it back at a normal end, through a temporary file, so that a
// failed write leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string>

namespace vardolin {

// Control record (Norwegian: control-file record). Texts hold their whole
// field width as read, so the items that are only carried are written back
// byte for byte; a shorter text is blank-padded, a longer one cut, on write.
struct Styrefilpost {
  std::int32_t NMOD = 0;            // 1, offset 0: number of hydro modules
  std::int32_t NPUMP = 0;           // 2, offset 4: number of pumps
  std::int32_t DynForskyvning = 0;  // 3, offset 8: record offset of the restriction table
  std::int32_t reservert4 = 0;      // 4, offset 12: carried
  std::int32_t AntSimAar = 0;       // 5, offset 16: number of simulated inflow years
  std::string EnmagFil;             // 6, offset 20, 60 characters: one-reservoir data file
  std::string reservert7;           // 7, offset 80, 60 characters: carried
  std::string Vassdragsnavn;        // 8, offset 140, 20 characters: area and watercourse name
  std::int32_t reservert9 = 0;      // 9, offset 160: carried
  std::string reservert10;          // 10, offset 164, 20 characters: carried
  std::int32_t reservert11 = 0;     // 11, offset 184: carried
  float Rente = 0.0F;               // 12, offset 188: interest rate, per cent per year
  std::int32_t ForsteSimAar = 0;    // 13, offset 192: first simulated inflow year
  std::int32_t reservert14 = 0;     // 14, offset 196: handed to the driver, carried
  std::int32_t KalenderAar = 0;     // 15, offset 200: calendar start year (0 = this year)
  std::int32_t reservert16 = 0;     // 16, offset 204: a logical, carried
};

// Bytes of record 1 that the 16 items use.
inline constexpr int kStyrefilpostBytes = 208;

// Statuses of the control-record routines.
inline constexpr int kStyrefilOk = 0;
inline constexpr int kStyrefilApning = 1;    // the file cannot be opened (the caller records error 200)
inline constexpr int kStyrefilLesing = 2;    // record 1 cannot be read; the run goes on
inline constexpr int kStyrefilSkriving = 3;  // the record cannot be written; the old file is kept

// "STYREFIL-PB027.YRK": the control file's name in the working directory.
std::string styrefil_navn();

// Reads record 1 of the control file into `post` (closing first any unit on
// which the file is open). 0 on success. 1 when the file cannot be opened:
// `post` is all zero and blank, nothing is printed (the caller records error
// 200 with the name and ends the run). 2 when record 1 cannot be read (an
// empty or short file): every item is 0, every text blank, and the
// list-directed line "Process ", `prosess_nr`, " feil ved lesing av
// styrefil" goes to standard output; the caller goes on.
[[nodiscard]] int LesStyrefilpost(Styrefilpost& post, std::int32_t prosess_nr);

// Writes the 16 items into record 1 of the existing control file, each at
// its offset; the rest of record 1 and every other record keep their bytes.
// The file is rebuilt under "STYREFIL-PB027.YRK.tmp", forced to disk and
// renamed over the old one. 0 on success; 1 when the file does not exist or
// cannot be opened (the caller records error 200); 3 when a write, the sync
// or the rename fails. After 1 or 3 the old file is untouched and no
// temporary file is left. Prints nothing.
[[nodiscard]] int SkrivStyrefilpost(const Styrefilpost& post);

}  // namespace vardolin
