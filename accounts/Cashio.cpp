/*
 * Holds the rules of the cash dialog as functions on plain text and numbers. While typing,
 * CashKeyAccepted and CashAmountDisplay limit and regroup the amount; CashExistingText reads the
 * account's figure from the global balance list. CashInputError is meant to pass before
 * CashRequestOf builds the request, which checks nothing itself. Both look at the In text first,
 * so a filled In amount makes them ignore Out.
 */
#include "accounts/Cashio.h"

#include "core/Textids.h"
#include "links/Ccyrate.h"
#include "links/Clientacc.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstring>

namespace {

double CashAmountOf(const std::string& text)
{
    int32_t decimals = -1;
    return ParseDecimalText(text, &decimals);
}

// A negative amount fails in all modes; 0 passes for a withdrawal only.
bool CashAmountValid(const std::string& text, int8_t mode)
{
    const double amount = CashAmountOf(text);
    return amount >= 0 && (amount != 0 || mode == cmWithdrawal);
}

} // namespace

std::string CashAmountDisplay(const std::string& typed)
{
    if (typed.empty())
        return typed;
    int32_t decimals = -1;
    const double value = ParseDecimalText(typed, &decimals);
    // Formatting the value loses a bare point or zeros after it, so the tail puts them back:
    // "1234.0" becomes "1,234" plus ".0". A count outside 0 to 2 adds nothing.
    static const char* const kTails[] = {".", ".0", ".00"};
    return AmountStr2(value) + (decimals >= 0 && decimals <= 2 ? kTails[decimals] : "");
}

bool CashKeyAccepted(const std::string& text, bool backspace)
{
    const size_t point = text.find('.');
    // "1,234.0" has 7 - 5 - 1 = 1 character after the point, so one more key is taken; "1,234.05"
    // has 2.
    return backspace || point == std::string::npos || text.size() - point - 1 < 2;
}

std::vector<std::string> CashCurrencies()
{
    std::vector<std::string> currencies;
    if (!CcyRateList)
        return currencies;
    // The code may fill its field without a terminator, so its length is bounded by the field
    // size.
    for (int32_t i = 0; i < CcyRateList->Count(); ++i)
        if (const TCcyRate* rate = CcyRateList->At(i))
            currencies.emplace_back(rate->Ccy, strnlen(rate->Ccy, sizeof rate->Ccy));
    std::sort(currencies.begin(), currencies.end());
    return currencies;
}

std::string CashExistingText(int8_t mode, const std::string& currency)
{
    const std::vector<std::string> currencies = CashCurrencies();
    if (std::find(currencies.begin(), currencies.end(), currency) == currencies.end())
        return "";
    // The key is padded with zeros to the 4 characters FindRecord is given.
    char key[4] = {};
    std::memcpy(key, currency.data(), std::min<size_t>(currency.size(), sizeof key));
    const TAccBal* balance = ClientAcc.AccBalList ? ClientAcc.AccBalList->FindRecord(key) : nullptr;
    double amount = 0;
    // A withdrawal request is shown negated: 40 stored reads "-40".
    if (balance != nullptr)
        amount = mode == cmCash          ? GetBalanceValue(*balance)
                 : mode == cmUnpresented ? balance->Unpresented
                                         : -balance->WithdrawalReq;
    return AmountStr2(amount);
}

TextId CashInputError(const TCashInput& input, const std::vector<std::string>& currencies)
{
    // The order decides which text the user sees when several checks fail.
    if (std::find(currencies.begin(), currencies.end(), input.currency) == currencies.end())
        return txt::InvalidCurrency;
    if (!input.typeSelected)
        return txt::InvalidCashType;
    if (!input.inText.empty())
        return CashAmountValid(input.inText, input.mode) ? txt::NoText : txt::InvalidCashInAmount;
    if (!input.outText.empty())
        return CashAmountValid(input.outText, input.mode) ? txt::NoText : txt::InvalidCashOutAmount;
    return txt::AmountIsEmpty;
}

TCashRequest CashRequestOf(const TCashInput& input)
{
    TCashRequest request;
    const bool in = !input.inText.empty();
    // With both texts filled this is a buy of the In amount. The two amounts that do not belong to
    // the mode stay 0.
    request.side = in ? 'B' : 'S';
    const double amount = CashAmountOf(in ? input.inText : input.outText);
    request.kind = input.mode;
    if (input.mode == cmUnpresented)
        request.unpresented = amount;
    else if (input.mode == cmWithdrawal)
        request.withdrawal = amount;
    else
        request.cash = amount;
    return request;
}
