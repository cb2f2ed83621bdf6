// Constants that the terminal and the broker's trade server must both know:
// the mask of the login-key digest, the client and server texts of the login
// key and reply proof, the salts of the second-factor challenge digests, and
// the seed of the price login's field scrambler.
// The terminal, the loopback broker and the tests all read them from here; a
// test build or the broker replaces them with SetProofConstants.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

struct ProofConstants {
    uint8_t digest_mask = 0;      // XORed into every byte before the digest
    std::string client_text;      // 12 characters, login key only
    std::string server_text;      // 12 characters, reply proof only
    std::string challenge_salt_a; // 128 hex characters, registration code
    std::string challenge_salt_b; // 128 hex characters, challenge response
    uint8_t price_login_seed = 0; // XorEncodeField seed of the price login's 702/703
};

ProofConstants DefaultProofConstants();

// The values in force: the defaults until SetProofConstants replaces them.
const ProofConstants& GetProofConstants();
void SetProofConstants(const ProofConstants& constants);

} // namespace qm
