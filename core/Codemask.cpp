/*
 * Builds 16-character fields for product codes and account numbers, compares report dates with the
 * business date and scrambles stored bytes. The account mask is shared state: until SetAccountMask
 * has run, ApplyAccountMask only cuts the account to 16 characters. Business date and account
 * currency come from the host, the scrambler's start byte from the cipher keys in force.
 */
#include "core/Codemask.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/os/Hexdigits.h"
#include "core/Cipherkeys.h"
#include "core/Kvttimer.h"

namespace {

TAccountMask& Mask()
{
    static TAccountMask mask;
    return mask;
}

// Copies into a 16-character field, zero-padded, not terminated when full.
void CopyField16(char field[16], const std::string& text)
{
    memset(field, 0, 16);
    memcpy(field, text.data(), text.size() < 16 ? text.size() : 16);
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // Strictly shorter: a text that is nothing but the prefix does not count as having it.
    return prefix.size() < text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return suffix.size() < text.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

bool IsIntegerText(const char* text)
{
    if (text == nullptr)
        return false;
    if (*text == '+' || *text == '-')
        ++text;
    size_t digits = 0;
    for (; text[digits] != '\0'; ++digits)
        if (!isdigit(static_cast<unsigned char>(text[digits])))
            return false;
    // At most nine digits keep atoi in range: 999999999 fits a 32-bit int, ten digits might not.
    return digits > 0 && digits < 10;
}

void NormalizeProdCode(char code_out[16], const char* code)
{
    // A full 16-character field has no terminator: never look past it.
    std::string cut(code ? code : "", code ? strnlen(code, 16) : 0);
    if (IsIntegerText(cut.c_str())) {
        char text[24];
        // The value is printed, not the text: "700" gives "0700.HK", "00005" gives "0005.HK" and
        // "12345" gives "12345.HK".
        snprintf(text, sizeof text, "%04d.HK", atoi(cut.c_str()));
        cut = text;
    }
    CopyField16(code_out, cut);
}

void SetAccountMask(const TAccountMask& mask)
{
    Mask().prefix = mask.prefix.substr(0, 99);
    Mask().suffix = mask.suffix.substr(0, 99);
    Mask().length = mask.length < 0 ? 0 : (mask.length > 16 ? 16 : mask.length);
}

void ApplyAccountMask(char account_out[16], const char* account)
{
    const TAccountMask& mask = Mask();
    const std::string original(account ? account : "");
    // Both tests use the account as given, before the cut and the padding below can change its
    // ends.
    const bool has_prefix = StartsWith(original, mask.prefix);
    const bool has_suffix = EndsWith(original, mask.suffix);
    std::string masked = original.substr(0, 16);
    // Accounts longer than the mask length are not padded. With prefix "A" and length 6, "123"
    // becomes "000123", then "A000123"; "A123" is no integer and has its prefix, so it stays.
    if (mask.length != 0 && original.size() <= size_t(mask.length)) {
        if (IsIntegerText(masked.c_str())) {
            char text[40];
            snprintf(text, sizeof text, "%0*d", mask.length, atoi(masked.c_str()));
            masked = text;
        } else {
            masked = masked.substr(0, size_t(mask.length));
        }
    }
    if (!mask.prefix.empty() && !has_prefix)
        masked = mask.prefix + masked;
    if (!mask.suffix.empty() && !has_suffix)
        masked += mask.suffix;
    // The cut to 16 comes last, so an overlong result loses its end, suffix included.
    CopyField16(account_out, masked);
}

int32_t BusinessDateInt()
{
    const time_t date = qm::CodemaskHost->BusinessDate();
    return date > 0 ? DateToInt(date) : 0;
}

bool IsBusinessDateText(const char* text)
{
    const time_t business = qm::CodemaskHost->BusinessDate();
    if (text == nullptr || business <= 0)
        return false;
    std::string digits;
    for (const char* p = text; *p; ++p)
        if (*p != '-')
            digits += *p;
    char date[16];
    snprintf(date, sizeof date, "%08d", DateToInt(business));
    // Six digits count as yyyymm: for 2026-12-11, "2026-12" matches and "261211" does not.
    if (digits.size() == 6)
        return digits.compare(0, 6, date, 6) == 0;
    if (digits.size() == 8)
        return digits == date;
    return false;
}

int GetAccountCcy(char currency_out[4])
{
    return qm::CodemaskHost->AccountCurrency(currency_out);
}

char HexDigitChar(int value)
{
    return value >= 0 && value <= 15 ? "0123456789ABCDEF"[value] : '0';
}

void HexChainScramble(char* output, const char* input, size_t length, bool chain, bool hex)
{
    uint8_t running = qm::GetCipherKeys().scramble_start;
    const size_t step = hex ? 2 : 1;
    size_t out = 0;
    // With `hex`, an odd last character is left out.
    for (size_t i = 0; i + step <= length; i += step) {
        const uint8_t in = hex ? qm::os::HexPairOrZero(input[i], input[i + 1]) : uint8_t(input[i]);
        const uint8_t mixed = in ^ running;
        if (hex) {
            output[out++] = HexDigitChar(mixed >> 4);
            output[out++] = HexDigitChar(mixed & 15);
        } else {
            output[out++] = static_cast<char>(mixed);
        }
        // Chains on the input byte, not on the result. From a start byte of 0x11, hex "0F0F" gives
        // "1E00" with `chain` and "1E1E" without.
        if (chain)
            running = in;
    }
    output[out] = '\0';
}

namespace qm {

} // namespace qm
