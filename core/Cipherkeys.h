// The program's fixed cipher values. They are read from the settings at start
// so that an installation can replace them; the defaults are the values that
// stored data, the broker's support tools and the web services already use.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

struct CipherKeys {
    // Program cipher: the characters themselves are the 32 key and 16 IV
    // bytes (they are not hex-decoded).
    std::string program_key;
    std::string program_iv;
    // Device cipher salt: 8 bytes as they are.
    std::string device_salt;
    // Salt words of the web login key and of the web query hash.
    std::string web_key_salt;
    std::string web_hash_salt;
    // Salt word of the web online query's key (eight lower-case letters).
    std::string online_query_salt;
    // Key of the margin distribution page's parameter (ten lower-case
    // letters and four digits).
    std::string margin_dist_key;
    // Key of the scramble that old log files were written with.
    std::string log_scramble_key;
    // Start byte of the hex-chain scrambler of stored registrations.
    uint8_t scramble_start = 0;
};

CipherKeys DefaultCipherKeys();

// Reads section "Crypto" of the root settings key (ProgramKey, ProgramIv,
// DeviceSalt as 16 hex digits, WebKeySalt, WebHashSalt, OnlineQuerySalt,
// MarginDistKey, LogScrambleKey,
// ScrambleStart as a number) over the defaults and puts the result in
// force. A value of the wrong size keeps its default; false then.
bool LoadCipherKeys();

// The values in force: the defaults until they are loaded or set.
const CipherKeys& GetCipherKeys();
void SetCipherKeys(const CipherKeys& keys);

} // namespace qm
