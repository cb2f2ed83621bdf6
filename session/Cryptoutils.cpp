/*
 * Turns texts and device data into cipher text, base64 or digests, and the first two back again,
 * with OpenSSL doing the ciphers and digests. Both the base64 pair and the device hex pair end in
 * one AES routine, which reports failure by throwing AESException. The base64 pair lets that
 * exception pass to the caller, while the device pair catches it and answers -1. Keys and working
 * buffers of the device cipher sit in buffers that are wiped on every way out. The device salt and
 * the digest salts come from shared constants, not from the caller.
 */
#include "session/Cryptoutils.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/os/Hexdigits.h"
#include "core/Cipherkeys.h"
#include "core/Proofconst.h"

namespace VQCryptoUtils {
namespace {

// Bounds both directions: a plain text of up to 984 bytes pads to at most 992, and 1000 cipher
// bytes are 2000 hex digits.
constexpr int kDeviceBufferSize = 1000;
constexpr int kDeviceRounds = 5;
constexpr size_t kMaxDeviceHex = 2 * kDeviceBufferSize;

// Reads OpenSSL's queued errors into one text and empties the queue.
std::string OpenSslErrorText()
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio) {
        ERR_clear_error();
        return "out of memory";
    }
    ERR_print_errors(bio.get());
    char* data = nullptr;
    long length = BIO_get_mem_data(bio.get(), &data);
    std::string text = length > 0 ? std::string(data, static_cast<size_t>(length)) : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.empty() ? "OpenSSL call failed" : text;
}

// Takes the error text first, then frees ctx, so callers need no cleanup of their own. A null ctx
// is allowed, since EVP_CIPHER_CTX_free ignores it.
[[noreturn]] void ThrowAesError(EVP_CIPHER_CTX* ctx)
{
    std::string text = OpenSslErrorText();
    EVP_CIPHER_CTX_free(ctx);
    throw AESException(text);
}

// The cipher gets bare pointers and reads 32 and 16 bytes from them whatever the views hold, so
// shorter ones must stop here. Longer ones pass and their tail is ignored.
void CheckKeyLengths(std::string_view key, std::string_view iv)
{
    if (key.size() < 32 || iv.size() < 16)
        throw AESException("AES key needs 32 bytes and IV 16 bytes");
}

// Runs AES-256-CBC one way over the whole input into `output`.
int AesCrypt(bool encrypt, const unsigned char* bytes, int length, const unsigned char* key,
             const unsigned char* iv, unsigned char* output)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr)
        ThrowAesError(nullptr);
    if (EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1)
        ThrowAesError(ctx);
    int update_length = 0;
    if (EVP_CipherUpdate(ctx, output, &update_length, bytes, length) != 1)
        ThrowAesError(ctx);
    int final_length = 0;
    // Encrypting writes the padded last block here; decrypting checks and strips the padding.
    // Twenty plain bytes give 16 from the update and 16 from this call, 32 in all; on the way back
    // it is 16 and 4. Decrypting fails here when the length is not a multiple of 16.
    if (EVP_CipherFinal_ex(ctx, output + update_length, &final_length) != 1)
        ThrowAesError(ctx);
    EVP_CIPHER_CTX_free(ctx);
    return update_length + final_length;
}

// A buffer that is wiped over its whole size when it goes.
struct WipedBuffer {
    // The vector must keep this size: growing it could free the old block unwiped.
    explicit WipedBuffer(size_t size) : bytes(size) {}
    ~WipedBuffer() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    unsigned char* data() { return bytes.data(); }
    std::vector<unsigned char> bytes;
};

// Key and IV of the device cipher from a password; false when the derivation
// does not give a full AES-256 key.
bool DeriveDeviceKey(const char* password, unsigned char* key, unsigned char* iv)
{
    const std::string& salt = qm::GetCipherKeys().device_salt;
    // EVP_BytesToKey reads exactly eight salt bytes and takes no length for them.
    if (password == nullptr || salt.size() != 8)
        return false;
    // Digest, rounds and salt all shape the key; changing one makes texts encrypted earlier
    // unreadable.
    int key_length =
        EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha512(), reinterpret_cast<const unsigned char*>(salt.data()),
                       reinterpret_cast<const unsigned char*>(password), static_cast<int>(strlen(password)),
                       kDeviceRounds, key, iv);
    return key_length == 32;
}

bool IsBase64Char(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Meant only for characters IsBase64Char accepts; anything else would come out as 63, like "/".
int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : 63;
}

} // namespace

int AesEncryptBytes(const unsigned char* bytes, int length, const unsigned char* key, const unsigned char* iv,
                    unsigned char* output)
{
    return AesCrypt(true, bytes, length, key, iv, output);
}

int AesDecryptBytes(const unsigned char* bytes, int length, const unsigned char* key, const unsigned char* iv,
                    unsigned char* output)
{
    return AesCrypt(false, bytes, length, key, iv, output);
}

std::string AesEncryptToBase64(std::string_view plain, std::string_view key, std::string_view iv)
{
    CheckKeyLengths(key, iv);
    // Padding adds 1 to 16 bytes, so 20 bytes need 32, and exactly 16 need 32 as well.
    WipedBuffer cipher(plain.size() / 16 * 16 + 16);
    int length =
        AesEncryptBytes(reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()),
                        reinterpret_cast<const unsigned char*>(key.data()),
                        reinterpret_cast<const unsigned char*>(iv.data()), cipher.data());
    return Base64EncodeString(cipher.data(), static_cast<size_t>(length));
}

std::string AesDecryptFromBase64(std::string_view base64, std::string_view key, std::string_view iv)
{
    CheckKeyLengths(key, iv);
    // Decoding reports no error: it stops at the first foreign character, and a cipher text cut to
    // a bad length is then refused by the decryption.
    std::string cipher = Base64Decode(base64.data(), base64.size());
    WipedBuffer plain(cipher.size() + 16);
    int length =
        AesDecryptBytes(reinterpret_cast<const unsigned char*>(cipher.data()),
                        static_cast<int>(cipher.size()), reinterpret_cast<const unsigned char*>(key.data()),
                        reinterpret_cast<const unsigned char*>(iv.data()), plain.data());
    return std::string(reinterpret_cast<const char*>(plain.data()), static_cast<size_t>(length));
}

std::string Base64EncodeString(const void* bytes, size_t length)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* in = static_cast<const unsigned char*>(bytes);
    std::string text;
    text.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        // Three bytes fill 24 bits, read as four 6-bit indexes. The single byte 0x4D gives
        // 0x4D0000, indexes 19 and 16, and so "TQ==".
        uint32_t group = uint32_t(in[i]) << 16;
        if (i + 1 < length)
            group |= uint32_t(in[i + 1]) << 8;
        if (i + 2 < length)
            group |= in[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += i + 1 < length ? kAlphabet[(group >> 6) & 63] : '=';
        text += i + 2 < length ? kAlphabet[group & 63] : '=';
    }
    return text;
}

std::string Base64Decode(const char* text, size_t length)
{
    std::string bytes;
    if (text == nullptr)
        return bytes;
    bytes.reserve(length / 4 * 3 + 2);
    uint32_t group = 0;
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!IsBase64Char(c))
            break;
        group = group << 6 | uint32_t(Base64Value(c));
        if (++count == 4) {
            bytes += char(group >> 16);
            bytes += char(group >> 8);
            bytes += char(group);
            group = 0;
            count = 0;
        }
    }
    // Two leftover characters carry 12 bits, the low 4 of them filler: "TQ" is 19 * 64 + 16 =
    // 1232, and 1232 >> 4 is 0x4D. Three carry 18 bits with 2 of filler. One alone has 6 bits,
    // less than a byte, and is dropped.
    if (count == 2) {
        bytes += char(group >> 4);
    } else if (count == 3) {
        bytes += char(group >> 10);
        bytes += char(group >> 2);
    }
    return bytes;
}

std::string Sha512Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &digest_length, EVP_sha512(), nullptr) != 1)
        throw AESException(OpenSslErrorText());
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(digest_length * 2);
    for (unsigned int i = 0; i < digest_length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string RegistrationCode(std::string_view code, std::string_view device_id, int32_t time)
{
    std::string input;
    // The order of the parts and the decimal form of the time both enter the digest, so changing
    // either gives a different code.
    input.append(code).append(device_id).append(qm::GetProofConstants().challenge_salt_a);
    input.append(std::to_string(time));
    std::string result = Sha512Hex(input);
    OPENSSL_cleanse(input.data(), input.size());
    return result;
}

std::string ChallengeResponse(std::string_view registration_code, std::string_view device_id,
                              int32_t challenge_time, int32_t login_time)
{
    std::string input;
    input.append(registration_code).append(device_id);
    input.append(qm::GetProofConstants().challenge_salt_b);
    input.append(std::to_string(challenge_time)).append(std::to_string(login_time));
    std::string result = Sha512Hex(input);
    OPENSSL_cleanse(input.data(), input.size());
    return result;
}

int DeviceEncryptHex(const char* password, char* output, int output_size, const void* plain, int plain_length)
{
    if (output == nullptr || plain_length < 0 || plain_length + 16 > kDeviceBufferSize)
        return -1;
    // Key and IV share one wiped buffer sized by OpenSSL's maxima, with the IV behind the key's
    // full room.
    WipedBuffer key(EVP_MAX_KEY_LENGTH + EVP_MAX_IV_LENGTH);
    unsigned char* iv = key.data() + EVP_MAX_KEY_LENGTH;
    if (!DeriveDeviceKey(password, key.data(), iv))
        return -1;
    WipedBuffer cipher(kDeviceBufferSize);
    int cipher_length = 0;
    try {
        cipher_length = AesEncryptBytes(static_cast<const unsigned char*>(plain), plain_length, key.data(),
                                        iv, cipher.data());
    } catch (const AESException&) {
        return -1;
    }
    // Checked before the first write, so output stays untouched on -1. Twenty plain bytes make 32
    // cipher bytes and need 65 characters.
    if (output_size < 2 * cipher_length + 1)
        return -1;
    // Each snprintf also writes a NUL that the next pair overwrites; the last one lands where the
    // terminator goes.
    for (int i = 0; i < cipher_length; ++i)
        snprintf(output + 2 * i, 3, "%02X", cipher.data()[i]);
    output[2 * cipher_length] = '\0';
    return 2 * cipher_length;
}

int HexToBytes(std::string_view hex, unsigned char* output, int output_size)
{
    // The sign test comes before the cast, which would turn a negative size into a huge one. Empty
    // text passes and gives 0.
    if (hex.size() % 2 != 0 || output_size < 0 || hex.size() / 2 > size_t(output_size))
        return -1;
    for (size_t i = 0; i < hex.size(); i += 2)
        output[i / 2] = qm::os::HexPairOrZero(hex[i], hex[i + 1]);
    return static_cast<int>(hex.size() / 2);
}

int DeviceDecryptHex(const char* password, void* output, int output_size, const char* hex)
{
    if (output == nullptr || hex == nullptr || output_size < 0)
        return -1;
    std::string_view hex_text(hex);
    if (hex_text.size() > kMaxDeviceHex)
        return -1;
    WipedBuffer cipher(kDeviceBufferSize);
    int cipher_length = HexToBytes(hex_text, cipher.data(), kDeviceBufferSize);
    if (cipher_length < 0)
        return -1;
    WipedBuffer key(EVP_MAX_KEY_LENGTH + EVP_MAX_IV_LENGTH);
    unsigned char* iv = key.data() + EVP_MAX_KEY_LENGTH;
    if (!DeriveDeviceKey(password, key.data(), iv))
        return -1;
    WipedBuffer plain(kDeviceBufferSize + 16);
    int plain_length = 0;
    try {
        plain_length = AesDecryptBytes(cipher.data(), cipher_length, key.data(), iv, plain.data());
    } catch (const AESException&) {
        return -1;
    }
    // The text was decrypted into a private buffer first, so on -1 the caller's output is
    // unchanged.
    if (plain_length > output_size)
        return -1;
    memcpy(output, plain.data(), size_t(plain_length));
    // A plain text that fills output exactly leaves no zero byte after it, so callers must go by
    // the returned length.
    memset(static_cast<char*>(output) + plain_length, 0, size_t(output_size - plain_length));
    return plain_length;
}

} // namespace VQCryptoUtils
