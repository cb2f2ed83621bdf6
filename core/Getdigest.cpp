/*
 * Computes OpenSSL digests by name and writes them as upper-case hex. DigestByName does the
 * hashing, DigestHex joins it to BytesToHex, and the MD5 and masked forms both go through
 * DigestHex. The masked form XORs a copy of the input first, so the caller's bytes stay unchanged.
 */
#include "core/Getdigest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/Proofconst.h"

const uint8_t* DigestByName(const char* digestName, const void* bytes, size_t length, unsigned* digestLength)
{
    // One buffer per thread: the result needs no freeing but is overwritten by the next call on
    // the same thread.
    thread_local uint8_t digest[EVP_MAX_MD_SIZE];
    const EVP_MD* md = digestName ? EVP_get_digestbyname(digestName) : nullptr;
    if (!md)
        return nullptr;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned n = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), bytes, length) != 1 || EVP_DigestFinal_ex(ctx.get(), digest, &n) != 1)
        return nullptr;
    *digestLength = n;
    return digest;
}

void BytesToHex(const void* bytes, size_t count, char* buffer, size_t size)
{
    if (size == 0)
        return;
    const auto* in = static_cast<const uint8_t*>(bytes);
    size_t written = 0;
    // Writes whole pairs and keeps a byte for the terminator: a size of 4 takes one input byte,
    // and the 16 bytes of an MD5 need 33.
    for (size_t i = 0; i < count && written + 2 <= size - 1; ++i, written += 2)
        std::snprintf(buffer + written, 3, "%02X", in[i]);
    buffer[written] = 0;
}

namespace {

int DigestHex(const char* digestName, const void* bytes, size_t length, char* buffer, size_t size)
{
    unsigned digestLength = 0;
    const uint8_t* digest = DigestByName(digestName, bytes, length, &digestLength);
    if (!digest)
        return -1;
    BytesToHex(digest, digestLength, buffer, size);
    return 0;
}

} // namespace

int Md5Hex(const void* bytes, size_t length, char* buffer, size_t size)
{
    return DigestHex("md5", bytes, length, buffer, size);
}

void XorMaskBytes(uint8_t* bytes, size_t length, uint8_t mask)
{
    for (size_t i = 0; i < length; ++i)
        bytes[i] ^= mask;
}

int MaskedDigestHex(const char* digestName, const void* bytes, size_t length, char* buffer, size_t size)
{
    // A cut input would give a digest the server cannot match: refuse instead.
    if (length > kMaxMaskedDigestData)
        return -1;
    uint8_t masked[kMaxMaskedDigestData];
    // With length 0 the pointer is not read, so it may be null here.
    if (length > 0)
        std::memcpy(masked, bytes, length);
    XorMaskBytes(masked, length, qm::GetProofConstants().digest_mask);
    // Held in a variable so that the wipe runs before returning.
    const int result = DigestHex(digestName, masked, length, buffer, size);
    // The input is a login secret; its masked copy must not outlive the call.
    OPENSSL_cleanse(masked, sizeof masked);
    return result;
}
