/*
 * Answers small questions about a futures code from the futures store and about a product from the
 * own price store, and turns errors, prices and times into display text. The futures lookups fetch
 * the store through CtpData() and give a neutral answer (null, 0, -1, "0" or the code itself) when
 * the store or a list is absent. CtpMappedCodeOf turns an exchange id into the terminal's code,
 * which then keys the instrument list; the futures tick size and decimals both come from the
 * instrument record found that way.
 */
#include "ctp/Ctplookup.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdio>
#include <cstring>

#include "core/Kvttimer.h"
#include "core/Langconv.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctphosts.h"
#include "ctp/Ctpstore.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"

namespace {

// clang-format off
constexpr TextId kCtpErrorTexts[64] = {
    txt::CtpErrInvalidDataSyncStatus, txt::CtpErrInconsistentInformation, txt::CtpErrInvalidLogin, txt::CtpErrUserNotActive, txt::CtpErrDuplicateLogin, txt::CtpErrNotLoginYet, txt::CtpErrNotInited, txt::CtpErrFrontNotActive, txt::CtpErrNoPrivilege, txt::CtpErrChangeOtherPassword, txt::CtpErrUserNotFound, txt::CtpErrBrokerNotFound, txt::CtpErrInvestorNotFound, txt::CtpErrOldPasswordMismatch, txt::CtpErrBadField, txt::CtpErrInstrumentNotFound, txt::CtpErrInstrumentNotTrading, txt::CtpErrNotExchangeParticipant, txt::CtpErrInvestorNotActive, txt::CtpErrNotExchangeClient, txt::CtpErrNoValidTraderAvailable, txt::CtpErrDuplicateOrderError, txt::CtpErrBadOrderActionField, txt::CtpErrDuplicateDeleteOrder, txt::CtpErrOrderNotFound, txt::CtpErrInsuitableOrderStatus, txt::CtpErrUnsupportedFight, txt::CtpErrNoTradingRight, txt::CtpErrCloseOnly, txt::CtpErrOverClosePosition, txt::CtpErrInsufficientMoney, txt::CtpErrDuplicatePrimaryKey, txt::CtpErrCannotFindPrimaryKey, txt::CtpErrCanNotInactiveBroker, txt::CtpErrBrokerSynchronizing, txt::CtpErrBrokerSynchronized, txt::CtpErrCannotShortSell, txt::CtpErrInvalidSettlementRef, txt::CtpErrExchangeNetworkError, txt::CtpErrExchangeOverRequset, txt::CtpErrExchangeOverRequestPerSecond, txt::CtpErrSettlementInfoNotConfirmed, txt::CtpErrDepositNotFound, txt::CtpErrExchangeTrading, txt::CtpErrParkedOrderNotFount, txt::CtpErrParkedOrderHassended, txt::CtpErrParkedOrderHasdelete, txt::CtpErrInvalidInvestorOrPassword, txt::CtpErrInvalidLoginIPAddress, txt::CtpErrOverCloseTodayPosition, txt::CtpErrOverCloseYesterDayPosition, txt::CtpErrBrokerNotEnoughCondOrder, txt::CtpErrInvestorNotEnoughConditionalOrder, txt::CtpErrBrokerNotSupporConditionalOrder, txt::CtpErrResendOrderBrokerInvestorNotMatch, txt::CtpErrSyncDynamicPasswordFailed, txt::CtpErrDynamicPasswordMismatch, txt::CtpErrDynamicPasswordParameterNotFound, txt::CtpErrUnsupportedOtpType, txt::CtpErrSingleUserSessionExceedLimit, txt::CtpErrExchangeUnsupportedArbitrage, txt::CtpErrNoConditionalOrderRight, txt::CtpErrClientAuthenticationFailed, txt::CtpErrNotAuthentic, 
};
// clang-format on

// A code as a key of the futures lists: 31 bytes, zero-filled.
struct TCtpKey {
    char text[kCtpCodeSize] = {};
    explicit TCtpKey(const char* code) { qm::ctpapi::SetText(text, code); }
};

// Takes the terminal's code as it stands: no id is mapped here, so the exchange id of a mapped
// combination has to be translated first.
const TCtpInstCodeData* FindInstrument(const char* code)
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->InstrumentList || !code)
        return nullptr;
    const TCtpKey key(code);
    return data->InstrumentList->FindRecord(key.text);
}

// The pointer to member picks which price of the live record is read, so bid and ask share one
// rule for a missing record and for the largest double, which stands for no price. Negative prices
// pass through unchanged, as a spread can have them.
double LivePrice(const char* code, double CThostFtdcDepthMarketDataField::*price)
{
    const TCtpProduct* product = CtpPriceRecordOf(code);
    if (!product)
        return 0;
    const double value = product->Depth.*price;
    return value >= DBL_MAX ? 0 : value;
}

} // namespace

const TCtpProduct* CtpPriceRecordOf(const char* code)
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->PriceList || !code)
        return nullptr;
    const TCtpKey key(code);
    return data->PriceList->FindRecord(key.text);
}

std::string CtpInstrumentCode(const char* instrumentId, char productClass)
{
    std::string code = instrumentId ? instrumentId : "";
    if (productClass == '3') {
        // With "SP a2401&a2405" the blank is at 2, so three characters go and "a2401&a2405" is
        // left; its '&' at 5 then becomes '/'. Other classes keep blanks and '&' as they are.
        const size_t blank = code.find(' ');
        if (blank != std::string::npos)
            code.erase(0, blank + 1);
        const size_t amp = code.find('&');
        if (amp != std::string::npos)
            code[amp] = '/';
    }
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return code;
}

std::string CtpCodeKey(const std::string& code)
{
    std::string key = code.substr(0, 16);
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// An unmapped id is not upper-cased: "cu2601" comes back as "cu2601". On -1 `code` is not written,
// so a caller must fill it or give up before reading it.
int32_t CtpMappedCodeOf(const char* instrumentId, char (&code)[31])
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->InstCodeMappingList)
        return -1;
    const TCtpKey key(instrumentId);
    const TCtpInstCodeMap* map = data->InstCodeMappingList->FindRecord(key.text);
    qm::ctpapi::SetText(code, map ? map->Code : key.text);
    return 0;
}

std::string CtpInstrumentIdOf(const char* code)
{
    const TCtpInstCodeData* instrument = FindInstrument(code);
    return instrument ? instrument->Instrument.InstrumentID : (code ? code : "");
}

// Takes an exchange id or the terminal's code, because a code without a mapping passes through
// CtpMappedCodeOf unchanged and then serves as the key. `instrument` is written on success only.
int32_t CtpInstrumentFieldOf(const char* code, CThostFtdcInstrumentField& instrument)
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->InstrumentList)
        return -1;
    char mapped[31];
    const int32_t mapResult = CtpMappedCodeOf(code, mapped);
    if (mapResult != 0)
        return mapResult;
    TCtpInstCodeData record;
    const int result = data->InstrumentList->GetByKey(mapped, record);
    if (result < 0)
        return result;
    instrument = record.Instrument;
    return 0;
}

// A tick of 0.05 gives 2 decimals. An unknown code gives 0, the same answer as a whole-number
// tick.
int32_t CtpPriceDecimals(const char* code)
{
    CThostFtdcInstrumentField instrument;
    return CtpInstrumentFieldOf(code, instrument) == 0 ? CtpDecimalsOf(instrument.PriceTick) : 0;
}

double CtpTickSizeOf(const char* code)
{
    CThostFtdcInstrumentField instrument;
    return CtpInstrumentFieldOf(code, instrument) == 0 ? instrument.PriceTick : 0;
}

double OwnTickSizeOf(const char* code)
{
    if (!PriceList || !code)
        return 0;
    char key[kCodeSize] = {};
    std::strncpy(key, code, sizeof key - 1);
    const TProduct* product = PriceList->FindRecord(key);
    if (!product)
        return 0;
    return IntToPrice(product->TickSize == 0 ? 1 : product->TickSize, product->Decimals, false);
}

double TickSizeOf(const char* code, int32_t source)
{
    switch (source) {
    case 0: {
        // A resolved source of 0 ends the lookup here; passing it on would make the function call
        // itself without end.
        const int32_t resolved = CtpSessionHost->PriceSourceOf(code);
        return resolved == 0 ? 0 : TickSizeOf(code, resolved);
    }
    case 1:
        return OwnTickSizeOf(code);
    case 2:
        return CtpTickSizeOf(code);
    default:
        return 0;
    }
}

// The X leg is looked up in the own store, the Y leg in whatever source the session gives. A leg
// with no known tick size counts as 0 and so makes the result 0.
double MinLegTickSize(const char* xCode, const char* yCode)
{
    return std::min(OwnTickSizeOf(xCode), TickSizeOf(yCode, 0));
}

double CtpBidPriceOf(const char* code)
{
    return LivePrice(code, &CThostFtdcDepthMarketDataField::BidPrice1);
}

double CtpAskPriceOf(const char* code)
{
    return LivePrice(code, &CThostFtdcDepthMarketDataField::AskPrice1);
}

std::string FormatByDecimals(double value, int32_t decimals)
{
    if (decimals < 0 || decimals > 6)
        return "0";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string CtpTextToDisplay(const char* gbText)
{
    if (!gbText)
        return {};
    // Always GB, whatever the system's or the user's language; Traditional
    // characters for a Traditional Chinese user.
    return qm::ServerTextToUtf8(std::string_view(gbText, std::strlen(gbText)), 2);
}

std::string CtpErrorText(int32_t errorId)
{
    if (errorId < 1 || errorId > 64)
        return GetLangText(txt::CtpErrorNotFound);
    // Ids start at 1 and the table at 0, so error 48 reads entry 47.
    return GetLangText(kCtpErrorTexts[errorId - 1]);
}

std::string CtpOrderTextOf(int32_t number)
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->AccOrderList)
        return "0";
    // The first match in list order wins, and its message is returned as stored, not passed
    // through CtpTextToDisplay.
    for (int32_t i = 0; i < data->AccOrderList->Count(); ++i) {
        const TCtpAccOrder* order = data->AccOrderList->At(i);
        if (order->Order.RequestID == number)
            return order->Order.StatusMsg;
    }
    return "0";
}

void ShowCtpMultiMsg(int32_t number, const std::string& text, const std::string& title, char kind)
{
    CtpMultiMsgHost->AddCtpMessage(text, title, number, kind);
}

std::string TimeOfDayText(int64_t t)
{
    if (t == 0)
        return {};
    char text[kTimeTextSize];
    return FormatTime(static_cast<time_t>(t), text, sizeof text);
}

std::string FormatTradingTimes(const TCtpTradingPeriod (&periods)[4])
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        // A skipped period keeps its number: with only the second and fourth filled, the text
        // starts with (2) and goes on with (4).
        if (periods[i].open <= 0 || periods[i].close <= 0)
            continue;
        char entry[96];
        // Each time is capped at 30 characters, so an entry is at most 3 + 30 + 1 + 30 + 1 = 65
        // characters and fits the 96 bytes. The temporary strings live until the call returns.
        std::snprintf(entry, sizeof entry, "(%d)%.30s~%.30s ", i + 1, TimeOfDayText(periods[i].open).c_str(),
                      TimeOfDayText(periods[i].close).c_str());
        text += entry;
    }
    return text;
}
