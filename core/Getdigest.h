// Message digests (OpenSSL, by digest name) as upper-case hex text.
#pragma once

#include <cstddef>
#include <cstdint>

// Digests the bytes with the named OpenSSL digest ("md5", "sha256", ...).
// The result lives in a buffer shared by the calls of one thread and stays
// valid until that thread's next call; nullptr when the name is unknown or
// the digest fails.
const uint8_t* DigestByName(const char* digestName, const void* bytes, size_t length, unsigned* digestLength);

// The bytes as "%02X" pairs, cut at a whole byte so that the text (always
// terminated) fits the buffer.
void BytesToHex(const void* bytes, size_t count, char* buffer, size_t size);

// Hex of the MD5 digest; 0, or -1 on failure.
int Md5Hex(const void* bytes, size_t length, char* buffer, size_t size);

constexpr size_t kMaxMaskedDigestData = 1000;

// XORs every byte with the mask, in place.
void XorMaskBytes(uint8_t* bytes, size_t length, uint8_t mask);

// Hex of the named digest over the bytes, each XORed first with the proof
// mask that the broker's servers use too. 0, or -1 when the name is unknown
// or the data exceed 1000 bytes.
int MaskedDigestHex(const char* digestName, const void* bytes, size_t length, char* buffer, size_t size);
