// Numbered message system: SkrivMelding writes one block per message to the
// message file "Message_" + program name + "." + program type.
//
// The file exists only after a code 1000 was sent while the first four
// characters of the environment variable ID are exactly "USED" or "used";
// until then (and after a code 1000 without ID set) every call returns at
// once and leaves the record untouched. Codes 2000..2999 close the file.
//
// Class by code: below 3000 "INFORMATION", 3000..3999 "WARNING",
// 4000..4999 "ERROR", 5000 and above "IMPORTANT".
//
// Block: "+++"; the code in 4 positions, a blank, the class left-aligned in
// 11, a blank, DD.MM.YYYY, a blank, hh:mm:ss.sss (system clock); the
// catalogue lines of the code (each beginning with one blank; values in 5
// positions, names in 20, texts in 40, long texts in 80) or the fallback
// block for a code without an entry; then "---" unless held back.
//
// After a written message the record is reset (code -1, values 0, names and
// texts blank, program name and type kept) and its unit names the message
// unit, on which the caller may write further lines (util/files unit table)
// and then end the block with SkrivMeldingSlutt.
#pragma once

#include <string>
#include <string_view>

#include "util/trace/message_record.hpp"

namespace vardolin {

// Class text of a code ("INFORMATION", "WARNING", "ERROR", "IMPORTANT").
std::string_view message_class(std::int32_t code);

// Writes the message described by the record (see above); never fails: open,
// write and close statuses are stored (message_status()) and nothing else
// happens.
void SkrivMelding(Meldingspost& record);
// The same with the end line held back (the value of hold_end is not used:
// giving it at all holds the end line back).
void SkrivMelding(Meldingspost& record, int hold_end);

// Writes the end line "---" on the unit (nothing when the unit is not open).
void SkrivMeldingSlutt(std::int32_t unit);

// flag = first four characters of ID are "USED" or "used".
void MeldingAktiv(bool& flag);

// Resets the record as SkrivMelding does after a message, with unit -1.
void NullstillMelding(Meldingspost& record);

// Turns trailing characters with codes up to 32 into blanks in every name,
// text and long text of the record.
void RensMelding(Meldingspost& record);

// The state of the message system: the active flag, the message unit (0
// when none was taken) and the status of the last open, write or close.
bool message_system_active();
std::int32_t message_unit();
int message_status();

// Tests: back to the start state (off, no unit; an open message file is
// closed).
void reset_message_system();

}  // namespace vardolin
