/*
 * Keeps one set of proof constants in a function-local static that is built from the defaults on
 * the first call. Reading and replacing go through the same reference, so one kept from
 * GetProofConstants shows the texts and salts set later.
 */
#include "core/Proofconst.h"

namespace qm {
namespace {

ProofConstants& CurrentConstants()
{
    static ProofConstants constants = DefaultProofConstants();
    constants.price_login_seed = 0xA7;
    return constants;
}

} // namespace

ProofConstants DefaultProofConstants()
{
    ProofConstants constants;
    constants.digest_mask = 0x5A;
    constants.client_text = "QMCLIENT8806";
    constants.server_text = "QMSERVER8806";
    // The two adjacent literals join into one string, 64 + 64 = 128 characters.
    constants.challenge_salt_a = "9F3B27D1C0E84A6B5D72F19E08C3A4B6E1D05F7C28A9B3E4D6C71F0A5B82E9D3"
                                 "4C6A1E8F20B7D95C3A04E6F18B2D7C93E5A10F4B6D28C7E9A3F15B0D4C6E8A27";
    constants.challenge_salt_b = "E27C94A1B05D3F68C2E9170A4D8B6F35C1A7E02D9B4F6C83A5E10D7B2F49C6E8"
                                 "0B3D5F71A9C2E48D6B1F0A37C5E92D4B8F16A0C3E7D5B29F4A61C8E0D3B7F52A";
    return constants;
}

const ProofConstants& GetProofConstants()
{
    return CurrentConstants();
}

void SetProofConstants(const ProofConstants& constants)
{
    CurrentConstants() = constants;
}

} // namespace qm
