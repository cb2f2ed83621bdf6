// What the Cash In/Out dialog decides apart from its widgets: the amount as
// it is typed and shown, the amount the account holds in a currency, the
// checks before a cash-change request and the request itself.
#pragma once

#include "core/Langtext.h"

#include <cstdint>
#include <string>
#include <vector>

// The dialog's modes: cash in or out, an unpresented change, a client
// withdrawal request. The mode is also the request's field kind.
enum TCashMode : int8_t { cmCash = 1, cmUnpresented = 2, cmWithdrawal = 4 };

// The typed amount shown again as "#,##0.##", keeping a trailing ".",
// ".0" or ".00"; empty stays empty.
std::string CashAmountDisplay(const std::string& typed);
// Once two characters follow the first ".", only Backspace is taken.
bool CashKeyAccepted(const std::string& text, bool backspace);

// The currencies of the rate list, sorted.
std::vector<std::string> CashCurrencies();
// What the current account holds in the currency for the mode ("#,##0.##");
// empty for a currency the rate list does not hold, 0 without a balance.
std::string CashExistingText(int8_t mode, const std::string& currency);

struct TCashInput {
    int8_t mode = cmCash;
    std::string currency;
    std::string inText;
    std::string outText;
    bool typeSelected = true;
};
// The text of the first failing check, txt::NoText when the request may go.
TextId CashInputError(const TCashInput& input, const std::vector<std::string>& currencies);

struct TCashRequest {
    char side = 'B';
    double cash = 0;
    double unpresented = 0;
    double withdrawal = 0;
    int8_t kind = cmCash;
};
// In is a buy ('B') of the In amount, else Out a sell ('S'); the amount
// goes to the mode's field.
TCashRequest CashRequestOf(const TCashInput& input);
