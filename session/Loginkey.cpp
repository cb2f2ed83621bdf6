#include "session/Loginkey.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>

#include "core/Proofconst.h"

namespace {

constexpr int kTextSize = 100;
constexpr int kProofCompareLength = 100;

// MD5 over the text with every byte XORed with the shared mask, written as
// upper-case hex pairs while they fit (always terminated).
int MaskedMd5Hex(const char* text, size_t length, char* output, int output_size) {
    unsigned char masked[kTextSize];
    const uint8_t mask = qm::GetProofConstants().digest_mask;
    for (size_t i = 0; i < length; ++i) masked[i] = static_cast<unsigned char>(text[i]) ^ mask;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_length = 0;
    int ok = EVP_Digest(masked, length, digest, &digest_length, EVP_md5(), nullptr);
    OPENSSL_cleanse(masked, sizeof masked);
    if (ok != 1 || output_size < 1) return -1;
    int written = 0;
    for (unsigned int i = 0; i < digest_length && written + 2 < output_size; ++i, written += 2)
        snprintf(output + written, 3, "%02X", digest[i]);
    output[written] = '\0';
    return 0;
}

}  // namespace

int LoginKeyDigest(const char* fixed_text, const char* second_text, const char* user_id,
                   int32_t time, char* output, int output_size) {
    if (output == nullptr || fixed_text == nullptr || second_text == nullptr || user_id == nullptr)
        return -1;
    char text[kTextSize];
    int length = snprintf(text, sizeof text, "%.100s%.16s%.16s%d", fixed_text, second_text,
                          user_id, time);
    if (length < 0) return -1;
    if (length >= kTextSize) length = kTextSize - 1;
    int result = MaskedMd5Hex(text, static_cast<size_t>(length), output, output_size);
    OPENSSL_cleanse(text, sizeof text);
    return result;
}

int LoginKey(const char* user_id, int32_t time, char* output, int output_size) {
    return LoginKeyDigest(qm::GetProofConstants().client_text.c_str(), "", user_id, time, output,
                          output_size);
}

int ReplyProof(const char* system_id, const char* user_id, int32_t time, char* output,
               int output_size) {
    return LoginKeyDigest(qm::GetProofConstants().server_text.c_str(), system_id, user_id, time,
                          output, output_size);
}

bool CheckReplyProof(const char* system_id, const char* user_id, int32_t time,
                     const char* received) {
    char expected[kTextSize];
    if (received == nullptr || ReplyProof(system_id, user_id, time, expected, sizeof expected) != 0)
        return false;
    return strncmp(expected, received, kProofCompareLength) == 0;
}
