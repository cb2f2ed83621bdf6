// Feeds arbitrary text to the decoders of stored and received secrets:
// base64, hex, the device cipher and the password cipher (both its program
// cipher form and the sealed form). Decoders must stay inside their output,
// say no more than they wrote, and give back what the matching encoder
// took in.
//
// Input: byte 0 picks the output size, the rest up to the first NUL is the
// password of the device cipher, the rest after it is the text to decode.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "session/Cryptoutils.h"
#include "session/Pswcipher.h"
#include "session/Secretstore.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr size_t kMaxText = 4096;

std::string UpperHex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

bool IsHexText(std::string_view text)
{
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

void FuzzBase64(const std::string& text)
{
    // A heap copy of exactly the text, so that a read past it is caught.
    std::vector<char> copy(text.begin(), text.end());
    const std::string bytes = VQCryptoUtils::Base64Decode(copy.data(), copy.size());
    Check(bytes.size() <= text.size() / 4 * 3 + 2);
    const std::string again = VQCryptoUtils::Base64EncodeString(bytes.data(), bytes.size());
    Check(VQCryptoUtils::Base64Decode(again.data(), again.size()) == bytes);
    // Any bytes survive the encoder and decoder unchanged.
    const std::string encoded = VQCryptoUtils::Base64EncodeString(copy.data(), copy.size());
    Check(encoded.size() == (text.size() + 2) / 3 * 4);
    Check(VQCryptoUtils::Base64Decode(encoded.data(), encoded.size()) == text);
}

void FuzzHex(const std::string& text, int outputSize)
{
    std::vector<unsigned char> output(static_cast<size_t>(outputSize));
    const int length = VQCryptoUtils::HexToBytes(text, output.data(), outputSize);
    if (text.size() % 2 != 0 || text.size() / 2 > static_cast<size_t>(outputSize)) {
        Check(length == -1);
        return;
    }
    Check(length == static_cast<int>(text.size() / 2));
    if (!IsHexText(text))
        return;
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Check(UpperHex(std::string(output.begin(), output.begin() + length)) == upper);
}

void FuzzDeviceCipher(const std::string& password, const std::string& text, int outputSize)
{
    std::vector<char> output(static_cast<size_t>(outputSize));
    const int length =
        VQCryptoUtils::DeviceDecryptHex(password.c_str(), output.data(), outputSize, text.c_str());
    Check(length >= -1 && length <= outputSize);
    if (length >= 0)
        for (int i = length; i < outputSize; ++i)
            Check(output[static_cast<size_t>(i)] == 0);

    // The text as plain data: what is encrypted comes back.
    const std::string plain = text.substr(0, 984);
    std::vector<char> hex(2 * (plain.size() + 16) + 1);
    const int hexLength =
        VQCryptoUtils::DeviceEncryptHex(password.c_str(), hex.data(), static_cast<int>(hex.size()),
                                        plain.data(), static_cast<int>(plain.size()));
    Check(hexLength > 0 && hexLength == static_cast<int>(std::strlen(hex.data())));
    std::vector<char> back(plain.size() + 1);
    Check(VQCryptoUtils::DeviceDecryptHex(password.c_str(), back.data(), static_cast<int>(back.size()),
                                          hex.data()) == static_cast<int>(plain.size()));
    Check(std::memcmp(back.data(), plain.data(), plain.size()) == 0);
}

// What a decrypt wrote must be a terminated text no longer than its answer.
void CheckDecrypted(const std::vector<char>& output, int length)
{
    Check(length >= -1);
    const size_t written = strnlen(output.data(), output.size());
    Check(written < output.size());
    if (length <= 0)
        Check(written == 0);
    else
        Check(written <= static_cast<size_t>(length));
}

void FuzzPassword(const std::string& text, int outputSize)
{
    std::vector<char> output(static_cast<size_t>(outputSize));
    CheckDecrypted(output, DecryptPassword(output.data(), outputSize, text.c_str()));

    // Both stored forms of a plain text without NULs open to it again.
    const std::string plain = text.substr(0, 200);
    std::vector<char> cipher(4 * plain.size() + 64);
    std::vector<char> back(plain.size() + 1);
    Check(EncryptPassword(plain.c_str(), cipher.data(), static_cast<int>(cipher.size())) >= 0);
    Check(DecryptPassword(back.data(), static_cast<int>(back.size()), cipher.data()) ==
          static_cast<int>(plain.size()));
    Check(plain == back.data());
    Check(SealPassword(plain.c_str(), cipher.data(), static_cast<int>(cipher.size())) > 0);
    Check(DecryptPassword(back.data(), static_cast<int>(back.size()), cipher.data()) ==
          static_cast<int>(plain.size()));
    Check(plain == back.data());
    // The sealed prefix with the text behind it: a sealed value that was changed.
    const std::string changed = std::string("QS1:") + text;
    CheckDecrypted(output, DecryptPassword(output.data(), outputSize, changed.c_str()));
}

// The installation key lives in a folder of this run, removed at exit.
std::filesystem::path g_keyFolder;
qm::SecretStore g_store;

void RemoveKeyFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_keyFolder, ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-fuzz-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr);
    g_keyFolder = pattern;
    std::atexit(RemoveKeyFolder);
    std::string error;
    Check(g_store.Open((g_keyFolder / "key").string(), &error));
    qm::SetPasswordSecretStore(&g_store);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kMaxText)
        return 0;
    const int outputSize = data[0] + 1;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t nul = rest.find('\0');
    const std::string password = nul == std::string::npos ? std::string() : rest.substr(0, nul);
    const std::string text = nul == std::string::npos ? rest : rest.substr(nul + 1);
    const std::string cText = text.substr(0, text.find('\0'));

    FuzzBase64(text);
    FuzzHex(text, outputSize);
    FuzzDeviceCipher(password, cText, outputSize);
    FuzzPassword(cText, outputSize);
    return 0;
}
