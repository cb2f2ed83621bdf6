// The login key that lets the trade server see a genuine terminal, and the
// reply proof that lets the terminal see a genuine server: masked MD5 digests
// of a shared fixed text, the user id and a time.
#pragma once

#include <cstdint>

// Digest of "%.100s%.16s%.16s%d" (fixed text, second text, user id, time),
// each byte XORed with the proof mask, as 32 upper-case hex digits. Callers
// pass a 100-character output. 0, or -1 (output untouched) on failure.
int LoginKeyDigest(const char* fixed_text, const char* second_text, const char* user_id, int32_t time,
                   char* output, int output_size);

// The key sent with the user login: the client text, no second text.
int LoginKey(const char* user_id, int32_t time, char* output, int output_size);

// The proof expected in the login reply: the server text and the system id.
int ReplyProof(const char* system_id, const char* user_id, int32_t time, char* output, int output_size);

// True when the proof could be computed and equals `received` in its first
// 100 characters.
bool CheckReplyProof(const char* system_id, const char* user_id, int32_t time, const char* received);
