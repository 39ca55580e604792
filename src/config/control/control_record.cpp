// Reading and writing back the control record of the control file.
#include "config/control/control_record.hpp"

#include "util/control/control_file.hpp"
#include "util/files/files.hpp"
#include "util/files/record_file.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

// The items lie end to end, the last at 204 + 4 = 208 = kStyrefilpostBytes. Offsets and widths
// must stay the same as in unpack, or values would move between runs. Only these bytes are set, so
// the image may be longer than the items.
void pack(const Styrefilpost& p, RecordImage& r) {
  r.put_i32(0, p.NMOD);
  r.put_i32(4, p.NPUMP);
  r.put_i32(8, p.DynForskyvning);
  r.put_i32(12, p.reservert4);
  r.put_i32(16, p.AntSimAar);
  r.put_text(20, 60, p.EnmagFil);
  r.put_text(80, 60, p.reservert7);
  r.put_text(140, 20, p.Vassdragsnavn);
  r.put_i32(160, p.reservert9);
  r.put_text(164, 20, p.reservert10);
  r.put_i32(184, p.reservert11);
  r.put_f32(188, p.Rente);
  r.put_i32(192, p.ForsteSimAar);
  r.put_i32(196, p.reservert14);
  r.put_i32(200, p.KalenderAar);
  r.put_i32(204, p.reservert16);
}

Styrefilpost unpack(const RecordImage& r) {
  Styrefilpost p;
  p.NMOD = r.i32(0);
  p.NPUMP = r.i32(4);
  p.DynForskyvning = r.i32(8);
  p.reservert4 = r.i32(12);
  p.AntSimAar = r.i32(16);
  p.EnmagFil = r.text(20, 60);
  p.reservert7 = r.text(80, 60);
  p.Vassdragsnavn = r.text(140, 20);
  p.reservert9 = r.i32(160);
  p.reservert10 = r.text(164, 20);
  p.reservert11 = r.i32(184);
  p.Rente = r.f32(188);
  p.ForsteSimAar = r.i32(192);
  p.reservert14 = r.i32(196);
  p.KalenderAar = r.i32(200);
  p.reservert16 = r.i32(204);
  return p;
}

// Every item 0, every text blank at its width.
Styrefilpost blank_record() {
  // Going through an image gives the texts their full field width; a plain Styrefilpost{} would
  // hold empty strings.
  RecordImage r(kStyrefilpostBytes);
  pack(Styrefilpost{}, r);
  return unpack(r);
}

}  // namespace

std::string styrefil_navn() {
  std::string name(kControlFileName);
  BUILD_FILENAME(name, "", kControlFileExtension);
  return name;
}

int LesStyrefilpost(Styrefilpost& post, std::int32_t prosess_nr) {
  // Blanked before anything can fail, so both error returns hand back a record without old values.
  post = blank_record();
  DirectFileReader file;
  if (file.open(styrefil_navn(), kControlRecordBytes) != 0) return kStyrefilApning;
  RecordImage record(kStyrefilpostBytes);
  if (file.read(1, record) != 0) {
    (void)write_line(6, list_line("Process ", prosess_nr, " feil ved lesing av styrefil"));
    return kStyrefilLesing;
  }
  post = unpack(record);
  return kStyrefilOk;
}

int SkrivStyrefilpost(const Styrefilpost& post) {
  const std::string name = styrefil_navn();
  // The old record 1 as far as the file holds it, so that its unused tail
  // is written back unchanged.
  RecordImage record(kControlRecordBytes);
  {
    // The inner block ends the old file's reader before the writer is begun on the same name.
    DirectFileReader old;
    if (old.open(name, kControlRecordBytes) != 0) return kStyrefilApning;
    // Read into a separate image and taken over only on success, so a failed read puts nothing
    // into the record that is written back.
    RecordImage whole(kControlRecordBytes);
    if (old.read(1, whole) == 0) record = whole;
  }
  // Packed after the old bytes are in place; the other order would overwrite the new items with
  // the old ones.
  pack(post, record);
  DirectFileWriter out;
  const int st = out.begin(name, kControlRecordBytes, true);
  // Only a missing file counts as an opening error here; other failures to begin are reported as
  // write errors.
  if (st == kIoMissing) return kStyrefilApning;
  if (st != 0) return kStyrefilSkriving;
  if (out.write(1, record) != 0) return kStyrefilSkriving;
  // The new contents count as written only when the commit succeeds; the returns above leave
  // without it.
  if (out.commit() != 0) return kStyrefilSkriving;
  return kStyrefilOk;
}

}  // namespace vardolin
