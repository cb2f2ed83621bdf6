// Small cryptographic helpers over OpenSSL: the program cipher (AES-256-CBC
// to and from base64 with a caller's key and IV), base64, SHA-512 as hex, the
// second-factor challenge digests and the device cipher that protects the
// remembered device registration.
//
// Byte strings are std::string: they may hold any byte, NUL included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Vqexception.h"

namespace VQCryptoUtils {

// Carries OpenSSL's error text of the call that failed.
class AESException : public VQException {
  public:
    using VQException::VQException;
};

// AES-256-CBC with PKCS#7 padding. `key` must hold at least 32 bytes and `iv`
// at least 16; their first 32 and 16 bytes are used as they are (the program
// cipher's texts are not hex-decoded).
std::string AesEncryptToBase64(std::string_view plain, std::string_view key, std::string_view iv);
std::string AesDecryptFromBase64(std::string_view base64, std::string_view key, std::string_view iv);

// Raw forms: `output` must hold length + 16 bytes. Return the bytes written.
int AesEncryptBytes(const unsigned char* bytes, int length, const unsigned char* key, const unsigned char* iv,
                    unsigned char* output);
int AesDecryptBytes(const unsigned char* bytes, int length, const unsigned char* key, const unsigned char* iv,
                    unsigned char* output);

// RFC 4648 base64, "=" padded, no line breaks.
std::string Base64EncodeString(const void* bytes, size_t length);
// Decodes up to `length` characters; stops at "=" or at any character outside
// the alphabet. A final partial group of two or three characters still counts.
std::string Base64Decode(const char* text, size_t length);

// 128 upper-case hex digits of SHA-512.
std::string Sha512Hex(std::string_view bytes);

// Second-factor challenge digests; the salts are the shared proof constants.
std::string RegistrationCode(std::string_view code, std::string_view device_id, int32_t time);
std::string ChallengeResponse(std::string_view registration_code, std::string_view device_id,
                              int32_t challenge_time, int32_t login_time);

// Device cipher: AES-256-CBC keyed by EVP_BytesToKey(SHA-512, 5 rounds) from
// the password and the device salt, cipher text as upper-case hex.
// Encrypt: hex length, or -1 (key derivation, plain over 984 bytes, output
// smaller than twice the cipher length + 1).
int DeviceEncryptHex(const char* password, char* output, int output_size, const void* plain,
                     int plain_length);
// Decrypt: plain length, or -1 for bad hex (odd length, over 2000
// characters), a failed derivation, a wrong password (bad padding) or a plain
// text longer than `output_size`. The rest of `output` is zero-filled.
int DeviceDecryptHex(const char* password, void* output, int output_size, const char* hex);

// Hex text to bytes: byte count, or -1 for an odd length or an output shorter
// than half the text. A character that is not a hex digit counts as 0, as
// stored registrations were always read that way.
int HexToBytes(std::string_view hex, unsigned char* output, int output_size);

} // namespace VQCryptoUtils
