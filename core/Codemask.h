// Display forms of product codes and account numbers, the business-date check
// of report texts, and the hex helpers of stored registrations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "base/seam/Seam.h"

// Optional sign, then 1 to 9 digits. Stands in for the price-text helper of
// the same name until price texts are built.
bool IsIntegerText(const char* text);

// The code cut to 16 characters; an integer text becomes "%04d.HK" of its
// value. Written into 16 characters, not terminated when full.
void NormalizeProdCode(char code_out[16], const char* code);

// The broker's account mask: prefix, suffix and a zero-padded length.
struct TAccountMask {
    std::string prefix; // at most 99 characters
    std::string suffix; // at most 99 characters
    int length = 0;     // cut to 16
};
void SetAccountMask(const TAccountMask& mask);
// The masked account, written into 16 characters (not terminated when full).
void ApplyAccountMask(char account_out[16], const char* account);

// The trade server's business date as yyyymmdd; 0 before login.
int32_t BusinessDateInt();

// True when the text without "-" equals the business date's year and month
// (6 characters) or year, month and day (8 characters); false before login.
bool IsBusinessDateText(const char* text);

// The currency of the current account's first account-information record,
// in 4 characters; 0, or -1 without an account-information list, or the
// list's error.
int GetAccountCcy(char currency_out[4]);

// The upper-case hex digit of 0-15 ("0" outside).
char HexDigitChar(int value);

// The scrambler of registrations stored by older terminals. Each input byte
// (two hex digits with `hex`, one raw byte without) is XORed with a running
// byte that starts at the program's start byte; with `chain` the input byte
// becomes the next running byte. Output in the input's form, terminated:
// `output` must hold `length` + 1 bytes. Without `chain` it undoes itself.
void HexChainScramble(char* output, const char* input, size_t length, bool chain, bool hex);

namespace qm {

// Session values these helpers read; by default there are none.
class TCodemaskHost {
  public:
    virtual ~TCodemaskHost() = default;
    // The trade server's business date (local midnight; 0 before login).
    virtual time_t BusinessDate() { return 0; }
    // As GetAccountCcy, from the current client account.
    virtual int AccountCurrency(char /*currency_out*/[4]) { return -1; }
};
inline qm::Seam<TCodemaskHost> CodemaskHost{"CodemaskHost"};

} // namespace qm
