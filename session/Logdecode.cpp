/*
 * Reads a log line by line and writes a readable copy next to it. Both decoders hand DecodeLines a
 * function that turns one line into its clear form, or returns false to drop the line; DecodeLines
 * does the opening, cutting and writing. Dated lines skip the decoding in both. The copy is opened
 * for appending, so decoding the same file twice leaves both results in it, one after the other.
 */
#include "session/Logdecode.h"

#include <fstream>

#include "core/Cipherkeys.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "session/Cryptoutils.h"

namespace {

// Longest line kept, in bytes, for scrambled logs; the excess is dropped, not moved to a next
// line.
constexpr size_t kOldLineMax = 1000;
constexpr size_t kLogLineMax = 200000;
constexpr char kDecryptLogError[] = "Decrypt Error(log), Please Contact Broker(provide log)!";

// A line written by the log itself: "yyyy/mm/dd hh:..." needs no decoding.
bool IsDatedLine(const std::string& line)
{
    // The size comes first because index 13 is read: "2026/01/05 09:30" has its slashes at 4 and 7
    // and the colon at 13. The digits are not checked.
    return line.size() >= 14 && line[4] == '/' && line[7] == '/' && line[13] == ':';
}

// Reads the file line by line (newline removed, cut to `max_length`) and
// appends what `decode` makes of each line to the decoded copy.
template <typename Decode>
void DecodeLines(const char* file_name, bool log_extension_first, size_t max_length, Decode decode)
{
    std::ifstream input(file_name ? file_name : "", std::ios::binary);
    if (!input) {
        AppMessageBox(GetLangText(txt::LoadDesktopFromCloudFailed), "", kMbOk);
        return;
    }
    // Opened only after the input has opened, so a missing log leaves no empty copy behind.
    std::ofstream output(qm::DecodedFileName(file_name, log_extension_first),
                         std::ios::binary | std::ios::app);
    std::string line;
    while (std::getline(input, line)) {
        // getline removes just the newline, so the carriage return of a "\r\n" ending is still
        // there.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > max_length)
            line.resize(max_length);
        std::string decoded;
        if (decode(line, &decoded))
            output << decoded << '\n';
    }
}

} // namespace

std::string ScrambleLogText(std::string_view text, std::string_view key)
{
    std::string result(text);
    // An empty key would make the modulo below divide by zero.
    if (key.empty())
        return result;
    for (size_t i = 0; i < result.size(); ++i) {
        const char mixed = static_cast<char>(result[i] ^ key[i % key.size()]);
        if (mixed != '\0' && mixed != '\n')
            result[i] = mixed;
    }
    return result;
}

void DecodeOldLog(const char* file_name)
{
    const std::string key = qm::GetCipherKeys().log_scramble_key;
    int count = 0;
    // Returning true throughout keeps empty lines in the copy, unlike DecodeLogFile.
    DecodeLines(file_name, false, kOldLineMax, [&](const std::string& line, std::string* decoded) {
        if (IsDatedLine(line)) {
            DebugPrint("%s", line.c_str());
            *decoded = line;
        } else {
            *decoded = ScrambleLogText(line, key);
            DebugPrint("%d:%s", ++count, decoded->c_str());
        }
        return true;
    });
}

void DecodeLogFile(const char* file_name)
{
    const qm::CipherKeys& keys = qm::GetCipherKeys();
    bool error_shown = false;
    int count = 0;
    DecodeLines(file_name, true, kLogLineMax, [&](const std::string& line, std::string* decoded) {
        if (line.empty())
            return false;
        if (IsDatedLine(line)) {
            DebugPrint("%s", line.c_str());
            *decoded = line;
            return true;
        }
        try {
            *decoded = VQCryptoUtils::AesDecryptFromBase64(line, keys.program_key, keys.program_iv);
        } catch (const VQCryptoUtils::AESException&) {
            // One box per file: a damaged file must not bury the user in boxes.
            if (!error_shown)
                AppMessageBox(kDecryptLogError, "", kMbOk);
            // Set outside the line function and captured by reference, so it lasts for the whole
            // file and starts afresh with the next.
            error_shown = true;
            *decoded = line; // kept as it was, so nothing of the file is lost
        }
        // Lines that failed to decrypt are numbered too; dated ones are not.
        DebugPrint("%d:%s", ++count, decoded->c_str());
        return true;
    });
}

namespace qm {

std::string DecodedFileName(const std::string& file_name, bool log_extension_first)
{
    // The search starts after the last slash, so a ".log" in a folder name is not taken for the
    // extension.
    const size_t slash = file_name.find_last_of('/');
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    size_t at = std::string::npos;
    if (log_extension_first)
        at = file_name.find(".log", name_start);
    if (at == std::string::npos)
        at = file_name.find(".txt", name_start);
    if (at == std::string::npos)
        at = name_start;
    // For "old.txt" `at` is 3, giving "old" + "_decode" + ".txt"; with no extension found it is
    // the start of the name.
    return file_name.substr(0, at) + "_decode" + file_name.substr(at);
}

} // namespace qm
