// The typed prompt routines through which the rest of the system asks its
// questions, the change list, the paged module list and the user-file list.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Integers (item type 1). `count`: in the capacity, out the number of values
// read when the question format gives a count. Returns the IVFLEX code.
[[nodiscard]] int FLEX_INT(std::span<int> values, std::string_view prompt, std::string_view format, int& count,
                           int low, int high);
// Reals (item type 3).
[[nodiscard]] int FLEX_REAL(std::span<float> values, std::string_view prompt, std::string_view format, int& count,
                            float low, float high);
// Reals shown with a unit text after the current values.
[[nodiscard]] int FLEX_REALS(std::string_view unit, std::span<float> values, std::string_view prompt,
                             std::string_view format, int& count, float low, float high);
// Texts of at most `text_length` characters (blank or comma separated).
[[nodiscard]] int FLEX_TEXT(std::span<std::string> texts, std::string_view prompt, std::string_view format,
                            int& count, int text_length);
// Whole lines (blanks kept; comma separated).
[[nodiscard]] int FLEX_LINE(std::span<std::string> texts, std::string_view prompt, std::string_view format,
                            int& count, int text_length);
// One keyword of the question format; `answer` holds the current choice and receives the
// full keyword. Codes above NKW+1 are lowered by one.
[[nodiscard]] int FLEX_YESNO(std::string& answer, std::string_view prompt, std::string_view format, int force);
// One menu code at level 1..20; the codes of earlier levels are shown first.
[[nodiscard]] int FLEX_CODE(int level, std::string_view prompt, std::string_view format, int force);
// Yes/no: 1 for JA, YES or a skipped question, 2 for N, NEI, NO, 3 for escape.
[[nodiscard]] int ASK_YESNO(std::string_view prompt);

// Picks one entry (index out, first..last, 1-based) of a numbered and named
// list by number or (abbreviated) name, or one of the caller's keywords.
[[nodiscard]] int FLEX_CHANGE(int& index, std::span<const int> numbers, std::span<const std::string> names,
                              std::string_view prompt, std::string_view keyword_format, int keyword_count,
                              int help_mode, int first, int last);

// Paged three-column list of entries first..last (1-based). Returns 1 for an
// escape, 2 after the last page, 3 when a typed answer was put back for the
// caller's own question (modes above 0).
[[nodiscard]] int MODULE_MENU(std::span<const int> numbers, std::span<const std::string> names, int first,
                              int last, int mode, std::string& answer, std::span<const int> order);

// Copies the entries with a positive number into the compact arrays.
void COMPACT_MODULE_LIST(int count, std::span<const int> numbers, std::span<const std::string> names,
                         int capacity, std::span<int> compact_numbers, std::span<std::string> compact_names,
                         std::span<int> positions);

// Lists the data files of a type ("*.<type>") in the folder named by a user
// name typed at a prompt (the working folder for an empty answer). The folder
// is read directly; nothing typed is ever handed to a command interpreter.
void LIST_USER_FILES(std::string_view file_type);

}  // namespace vardolin
