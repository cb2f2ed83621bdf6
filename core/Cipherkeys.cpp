#include "core/Cipherkeys.h"

namespace qm {
namespace {

CipherKeys& Current() {
    static CipherKeys keys = DefaultCipherKeys();
    return keys;
}

}  // namespace

CipherKeys DefaultCipherKeys() {
    CipherKeys keys;
    keys.program_key = "3E07B1C64A9D5F28E6C0A74B19D3F582";
    keys.program_iv = "D41A9C3E07B5F2A6";
    keys.device_salt = std::string("\x7b\x21\xe0\xf9\x5a\x3c\x6d\x48", 8);
    keys.web_key_salt = "QmWebKey#8.8";
    keys.web_hash_salt = "QmWebHash#8.8";
    keys.log_scramble_key = "QmLog#88";
    keys.scramble_start = 0xA5;
    return keys;
}

const CipherKeys& GetCipherKeys() { return Current(); }

void SetCipherKeys(const CipherKeys& keys) { Current() = keys; }

}  // namespace qm
