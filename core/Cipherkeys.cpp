/*
 * Holds the one set of cipher values that the process reads. The set begins as the built-in
 * defaults; a load makes a fresh copy of them, lays the accepted settings over it and then puts
 * the whole copy in force. Readers get a reference to the live set, so a later change shows
 * through it, and loading belongs before other threads start to read.
 */
#include "core/Cipherkeys.h"

#include <cstdlib>

#include "core/Regini.h"

namespace qm {
namespace {

CipherKeys& CurrentKeys()
{
    // Built on the first call, so it is ready even for static initialisers elsewhere.
    static CipherKeys keys = DefaultCipherKeys();
    return keys;
}

} // namespace

CipherKeys DefaultCipherKeys()
{
    CipherKeys keys;
    keys.program_key = "3E07B1C64A9D5F28E6C0A74B19D3F582";
    keys.program_iv = "D41A9C3E07B5F2A6";
    keys.device_salt = std::string("\x7b\x21\xe0\xf9\x5a\x3c\x6d\x48", 8);
    keys.web_key_salt = "QmWebKey#8.8";
    keys.web_hash_salt = "QmWebHash#8.8";
    keys.online_query_salt = "qmonline";
    keys.margin_dist_key = "qmmargindt2026";
    keys.log_scramble_key = "QmLog#88";
    keys.scramble_start = 0xA5;
    return keys;
}

const CipherKeys& GetCipherKeys()
{
    return CurrentKeys();
}

void SetCipherKeys(const CipherKeys& keys)
{
    CurrentKeys() = keys;
}

namespace {

bool HexToSalt(const std::string& hex, std::string* salt)
{
    // `salt` is written only after all eight pairs have parsed, so a bad text leaves the default
    // whole.
    if (hex.size() != 16)
        return false;
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = hex.substr(i, 2);
        long value = strtol(pair.c_str(), &end, 16);
        // strtol must use up both characters: "zz" stops it at once, "1z" after one.
        if (end != pair.c_str() + 2)
            return false;
        bytes += static_cast<char>(value);
    }
    *salt = bytes;
    return true;
}

// Takes `value` when it is not empty and its size is allowed.
bool TakeText(const std::string& value, size_t min_size, size_t max_size, std::string* field)
{
    // An absent setting reads as empty; the field keeps its default and that is no failure.
    if (value.empty())
        return true;
    if (value.size() < min_size || value.size() > max_size)
        return false;
    *field = value;
    return true;
}

} // namespace

bool LoadCipherKeys()
{
    CipherKeys keys = DefaultCipherKeys();
    TRegIniPtr ini = OpenRootIni();
    if (!ini)
        return false;
    auto read = [&ini](const char* name) { return ini->ReadString("Crypto", name, ""); };
    bool ok = TakeText(read("ProgramKey"), 32, 32, &keys.program_key);
    // `&& ok` stands last so that the remaining values are still read after one has failed.
    ok = TakeText(read("ProgramIv"), 16, 16, &keys.program_iv) && ok;
    ok = TakeText(read("WebKeySalt"), 1, 100, &keys.web_key_salt) && ok;
    ok = TakeText(read("WebHashSalt"), 1, 100, &keys.web_hash_salt) && ok;
    ok = TakeText(read("OnlineQuerySalt"), 8, 8, &keys.online_query_salt) && ok;
    ok = TakeText(read("MarginDistKey"), 14, 14, &keys.margin_dist_key) && ok;
    ok = TakeText(read("LogScrambleKey"), 1, 100, &keys.log_scramble_key) && ok;
    const std::string salt = read("DeviceSalt");
    if (!salt.empty())
        ok = HexToSalt(salt, &keys.device_salt) && ok;
    const int32_t start = ini->ReadInteger("Crypto", "ScrambleStart", keys.scramble_start);
    if (start >= 0 && start <= 255)
        keys.scramble_start = static_cast<uint8_t>(start);
    else
        ok = false;
    (void)CloseIni(std::move(ini)); // only read: nothing to save
    // Reached with `ok` false too: good values take effect beside the defaults kept for bad ones.
    SetCipherKeys(keys);
    return ok;
}

} // namespace qm
