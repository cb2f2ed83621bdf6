/*
 * Builds the masked digests that the two sides of a login show each other. LoginKey and ReplyProof
 * differ in the fixed and second texts they hand to LoginKeyDigest, which joins the parts, hashes
 * them and wipes the joined text. CheckReplyProof computes the proof again and compares it.
 */
#include "session/Loginkey.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>

#include "core/Getdigest.h"
#include "core/Proofconst.h"

namespace {

constexpr int kTextSize = 100;
constexpr int kProofCompareLength = 100;

} // namespace

int LoginKeyDigest(const char* fixed_text, const char* second_text, const char* user_id, int32_t time,
                   char* output, int output_size)
{
    if (output == nullptr || output_size <= 0 || fixed_text == nullptr || second_text == nullptr ||
        user_id == nullptr)
        return -1;
    char text[kTextSize];
    int length = snprintf(text, sizeof text, "%.100s%.16s%.16s%d", fixed_text, second_text, user_id, time);
    if (length < 0)
        return -1;
    // snprintf returns the length the full text would have had: parts of 80, 16, 16 and 10 give
    // 122, but the buffer holds 99.
    if (length >= kTextSize)
        length = kTextSize - 1;
    int result =
        MaskedDigestHex("md5", text, static_cast<size_t>(length), output, static_cast<size_t>(output_size));
    // A plain memset of a buffer about to go out of scope could be optimised away.
    OPENSSL_cleanse(text, sizeof text);
    return result;
}

int LoginKey(const char* user_id, int32_t time, char* output, int output_size)
{
    return LoginKeyDigest(qm::GetProofConstants().client_text.c_str(), "", user_id, time, output,
                          output_size);
}

int ReplyProof(const char* system_id, const char* user_id, int32_t time, char* output, int output_size)
{
    return LoginKeyDigest(qm::GetProofConstants().server_text.c_str(), system_id, user_id, time, output,
                          output_size);
}

bool CheckReplyProof(const char* system_id, const char* user_id, int32_t time, const char* received)
{
    char expected[kTextSize];
    if (received == nullptr || ReplyProof(system_id, user_id, time, expected, sizeof expected) != 0)
        return false;
    // The comparison ends at the terminator, so a shorter proof or other letter case fails.
    return strncmp(expected, received, kProofCompareLength) == 0;
}
