// Turns old log files back into readable text for the broker's support
// staff: lines scrambled by older versions, or encrypted with the program
// cipher, are decoded; dated lines are copied as they are. The copy is
// written beside the file with "_decode" in its name.
#pragma once

#include <string>
#include <string_view>

// XORs each character with the key character at the same position modulo
// the key length, leaving it as it was where the result would be NUL or a
// newline. Applying it twice gives the text back.
std::string ScrambleLogText(std::string_view text, std::string_view key);

// Old scrambled logs: "_decode" goes before ".txt" in the file name (at the
// start of the name when it has none).
void DecodeOldLog(const char* file_name);

// Encrypted logs: "_decode" goes before ".log", else before ".txt" (at the
// start of the name when it has neither). Empty lines are skipped.
void DecodeLogFile(const char* file_name);

namespace qm {

// The output file name for `file_name`, "_decode" inserted as above.
std::string DecodedFileName(const std::string& file_name, bool log_extension_first);

} // namespace qm
