/*
 * Serves a dialog that changes one limit of an account, driven by a table with one row per kind.
 * The caller picks a row with LimitKindOf, shows ExistingLimitText, passes the typed text to
 * LimitInputError and, once that gives txt::NoText, hands LimitValueOf's number to
 * SendLimitChange. The row's letter decides both which account field is read and which request
 * goes out.
 */
#include "dealer/Limitchange.h"

#include <cmath>
#include <cstring>

#include "core/Commonio.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Tcclink.h"
#include "links/Valuetext.h"

namespace {

// The rows live as long as the program, so pointers from LimitKindOf stay valid. A new letter also
// needs a case in CurrentLimit and SendLimitChange, whose default branches would treat it as 'G'.
const TLimitKind kLimitKinds[] = {
    {'C', txt::ChangeCreditGrantedTitle, false, "help=07030000"},
    {'M', txt::ChangeMaximumMarginTitle, true, "help=07040000"},
    {'L', txt::ChangeMaxLoanLimitTitle, true, "help=07050000"},
    {'G', txt::ChangeTradingLimitTitle, false, "help=07030000"},
};

double CurrentLimit(char letter, const TAccInfo& info)
{
    switch (letter) {
    case 'C':
        return info.CreditGranted;
    case 'M':
        return info.MaxMargin;
    case 'L':
        return info.MaxLoanLimit;
    default:
        return info.TradingLimit;
    }
}

double TypedLimit(const std::string& typed)
{
    int32_t decimals = -1;
    return ParseDecimalText(typed, &decimals);
}

} // namespace

const TLimitKind* LimitKindOf(char letter)
{
    for (const TLimitKind& kind : kLimitKinds)
        if (kind.letter == letter)
            return &kind;
    return nullptr;
}

std::string ExistingLimitText(const TLimitKind& kind, const TAccInfo& info)
{
    const double limit = CurrentLimit(kind.letter, info);
    if (kind.unlimitedBox && limit == 0)
        return GetLangText(txt::Unlimited);
    return AmountStr2(limit);
}

TextId LimitInputError(const TLimitKind& kind, const std::string& typed, bool unlimited)
{
    if (typed.empty())
        return txt::InvalidAmount;
    // A ticked box wins over the text, which is then not parsed; the empty check above still comes
    // first.
    if (kind.unlimitedBox && unlimited)
        return txt::NoText;
    // For 'M' and 'L' a typed 0 is refused, as it would be sent as no limit; 'C' and 'G' take 0
    // and negative amounts.
    const double value = TypedLimit(typed);
    // strtod reads "inf" and "nan" too: no limit of the server is either.
    if (!std::isfinite(value) || (kind.unlimitedBox && value < 1))
        return txt::InvalidAmount;
    return txt::NoText;
}

double LimitValueOf(const TLimitKind& kind, const std::string& typed, bool unlimited)
{
    return kind.unlimitedBox && unlimited ? 0 : TypedLimit(typed);
}

bool SendLimitChange(const TLimitKind& kind, const char* account, double value, const char* caption)
{
    // Seventeen zeroed bytes, so that a full 16-character account still ends in a NUL.
    char field[17] = {};
    std::memcpy(field, account, strnlen(account, 16));
    // Stays negative when there is no link, so that case ends in the same message as a refused
    // send.
    int32_t result = -1;
    if (TccLink != nullptr) {
        switch (kind.letter) {
        case 'C':
            result = TccLink->SendCreditLimit(field, value);
            break;
        case 'M':
            result = TccLink->SendMaxMargin(field, value);
            break;
        case 'L':
            result = TccLink->SendMaxLoan(field, value);
            break;
        default:
            result = TccLink->SendTradingLimit(field, value);
            break;
        }
    }
    if (result >= 0)
        return true;
    AppMessageBox(GetLangText(txt::NotSentLinkDown), caption, kMbOk);
    return false;
}
