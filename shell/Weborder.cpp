/*
 * Takes a batch of web orders as JSON, keeps them in a list, and sends or deletes them one by one.
 * LoadWebOrderJson reads each element into a record, with doubles for the prices, and
 * CompleteRecord scales these to integers once the product is known. A record whose product is
 * unknown waits with a price subscription until CompleteWaitingWebOrders finishes it. SendWebOrder
 * runs the order checks and the confirmation before it passes the order on. ProdState tells
 * whether a record holds a subscription, so each way out of the list goes through
 * ReleaseHeldPrice.
 */
#include "shell/Weborder.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Replymsg.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Orderconfirm.h"
#include "orders/Ordertexts.h"

#include <cJSON.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// This is INT32_MAX as a double. A double holds it exactly, so ScaledPrice can test for it with
// ==.
constexpr double kAuctionMark = 2147483647.0;

// Frees the whole parsed tree on every return from LoadWebOrderJson. Item pointers and their
// strings are valid only until then, so the records copy what they keep.
struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};

// Copies a string member into a field of `N` characters; a full field has
// no terminator, as the order record's text fields.
template <size_t N> void CopyString(const cJSON* object, const char* name, char (&field)[N])
{
    // A member that is missing or no string leaves the field as it was. A short text is padded
    // with zeros to the end of the field. The lookup ignores the case of the member name.
    const cJSON* item = cJSON_GetObjectItem(object, name);
    if (cJSON_IsString(item))
        std::strncpy(field, item->valuestring, N);
}

// A missing member and a number in quotes both count as 0, so callers cannot tell them from a real
// 0.
double Number(const cJSON* object, const char* name)
{
    const cJSON* item = cJSON_GetObjectItem(object, name);
    return cJSON_IsNumber(item) ? item->valuedouble : 0;
}

// An integer member; a number outside the 32-bit range counts as 0.
int32_t Integer(const cJSON* object, const char* name)
{
    const double value = Number(object, name);
    return value >= INT32_MIN && value <= INT32_MAX ? int32_t(value) : 0;
}

// Accepts a text of exactly one character from `allowed`: with "BS", "B" gives 'B' while "BUY" and
// "b" give 0. The length test must come first, because strchr also finds the terminator and would
// accept an empty text.
char Letter(const cJSON* object, const char* name, const char* allowed)
{
    const cJSON* item = cJSON_GetObjectItem(object, name);
    if (!cJSON_IsString(item) || std::strlen(item->valuestring) != 1 ||
        std::strchr(allowed, item->valuestring[0]) == nullptr)
        return 0;
    return item->valuestring[0];
}

// yyyymmdd as local midnight; 0 for a date that is no date.
int32_t LocalDate(int32_t yyyymmdd)
{
    if (yyyymmdd <= 0)
        return 0;
    // 20240315 splits into 2024, 3 and 15.
    return int32_t(MakeTime(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100, 0, 0, 0));
}

// StopType becomes 0 when the letter is missing or is not L, U or D. ReadCondition uses that 0 to
// reject stop orders.
void ReadStop(const cJSON* element, TWebOrderData& record)
{
    record.StopPrice = Number(element, "stopPriceInDec");
    record.Order.StopType = Letter(element, "stopType", "LUD");
}

void ReadUpLevels(const cJSON* element, TWebOrderData& record)
{
    record.UpLevel = Number(element, "upLevelInDec");
    record.UpPrice = Number(element, "upPriceInDec");
}

void ReadDownLevels(const cJSON* element, TWebOrderData& record)
{
    record.DownLevel = Number(element, "downLevelInDec");
    record.DownPrice = Number(element, "downPriceInDec");
}

// The fields that depend on the condition; the rejection text or "".
const char* ReadCondition(const cJSON* element, TWebOrderData& record)
{
    TAccOrder& order = record.Order;
    const bool buy = order.BuySell == 'B';
    switch (order.CondType) {
    case kCondNone:
        // Only validity 4 carries a date. For the others SpecTime keeps the zero the record
        // started with.
        if (order.ValidType == 4)
            order.SpecTime = LocalDate(Integer(element, "validDate"));
        // The order type overrides the price that was sent: an auction order gets the mark and a
        // market order gets 0.
        if (order.OrderType == kOrderTypeAuction)
            record.Price = kAuctionMark;
        else if (order.OrderType == kOrderTypeMarket)
            record.Price = 0;
        if (order.ValidType == 0) {
            ReadUpLevels(element, record);
            ReadDownLevels(element, record);
        }
        // The stop members are read here only to prove that they are absent. An order without a
        // condition that still names a stop is contradictory and is rejected.
        ReadStop(element, record);
        if (record.StopPrice != 0 || order.StopType != 0)
            return "Resolve Data Error: CondType=NONE, StopType and StopPrice Error!";
        return "";
    case kCondStop:
        ReadStop(element, record);
        // A missing stop price reads as 0 and is rejected here too.
        if (record.StopPrice == 0)
            return "Resolve Data Error: CondType=NONE:STOP, StopPrice=0 Error!";
        if (order.StopType == 0)
            return "Resolve Data Error: CondType=NONE:STOP, StopType Error!";
        if (order.ValidType == 1 || order.ValidType == 2)
            return "Resolve Data Error: CondType=NONE:STOP, ValidType =(Fak Fok) Error!";
        if (order.ValidType == 4)
            order.SpecTime = LocalDate(Integer(element, "validDate"));
        if (order.StopType == 'L' && order.OrderType == kOrderTypeMarket)
            record.Price = 0;
        return "";
    case kCondTrailingStop:
        ReadStop(element, record);
        if (order.StopType == 0)
            return "Resolve Data Error: CondType=TRAILSTOP, StopType Error!";
        if (order.ValidType == 4)
            order.SpecTime = LocalDate(Integer(element, "validDate"));
        // Levels are read for stop type L only. A buy takes the upper level with its price and
        // only the level on the lower side, and a sell is the mirror image. The price of the
        // opposite side is set to 0.
        if (order.StopType == 'L') {
            if (buy) {
                ReadUpLevels(element, record);
                record.DownLevel = Number(element, "downLevelInDec");
                record.DownPrice = 0;
            } else {
                ReadDownLevels(element, record);
                record.UpLevel = Number(element, "upLevelInDec");
                record.UpPrice = 0;
            }
        }
        return "";
    case kCondTime:
        record.SchedTime = Number(element, "schedTime");
        return "";
    case kCondOco:
        if (buy)
            ReadUpLevels(element, record);
        else
            ReadDownLevels(element, record);
        return "";
    default:
        return "";
    }
}

// The record from one element of the batch; the rejection text or "".
const char* ReadElement(const cJSON* element, TWebOrderData& record)
{
    TAccOrder& order = record.Order;
    CopyString(element, "ref", order.Ref);
    CopyString(element, "ref2", order.Ref2);
    CopyString(element, "clOrderId", record.ClOrderId);
    CopyString(element, "prodCode", order.ProdCode);
    const cJSON* account = cJSON_GetObjectItem(element, "accNo");
    // Only an account of the wrong type is rejected here. An order without one is still listed,
    // and PassesChecks refuses it when it is sent.
    if (account != nullptr && !cJSON_IsString(account))
        return "Resolve Data Error: No Acc No!";
    CopyString(element, "accNo", record.AccNo);
    record.Price = Number(element, "priceInDec");
    order.Qty = Integer(element, "qty");
    order.Flags = uint32_t(Integer(element, "options"));
    // Status 2 marks an order to be added as inactive, and any other value becomes 0. SendWebOrder
    // chooses the request type by it.
    record.Status = Integer(element, "status") == 2 ? 2 : 0;
    const cJSON* side = cJSON_GetObjectItem(element, "buySell");
    // A missing side is let through and leaves BuySell at 0, but a side that is present must be B
    // or S. It has to be read before ReadCondition, which chooses levels by it.
    if (side != nullptr) {
        order.BuySell = Letter(element, "buySell", "BS");
        if (order.BuySell == 0)
            return "Resolve Data Error: BuySell Error";
    }
    order.OpenClose = Letter(element, "openClose", "OCM");
    order.CondType = char(Integer(element, "condType") & 0xFF);
    order.ValidType = char(Integer(element, "validType") & 0xFF);
    order.OrderType = char(Integer(element, "orderType") & 0xFF);
    if (order.OrderType < 0 || order.OrderType > 7)
        return "Resolve Data Error: Order Type Error";
    return ReadCondition(element, record);
}

// The auction mark has to bypass the scaling and become INT32_MAX, the value that PassesChecks
// leaves out of the price check.
int32_t ScaledPrice(double value, const char* code)
{
    return value == kAuctionMark ? INT32_MAX : PriceToIntForProduct(value, code);
}

// Product name, decimals, scaled prices and the scheduled time.
void CompleteRecord(TWebOrderData& record)
{
    TAccOrder& order = record.Order;
    FillOrderProductName(order);
    // The decimals and the scaling depend on the product, so this runs only after ProductKnown.
    // The scaled values go into Order, and the doubles in the record stay as they were received.
    order.DecInPrice = GetProductDecimals(order.ProdCode);
    order.Price = ScaledPrice(record.Price, order.ProdCode);
    order.StopPrice = ScaledPrice(record.StopPrice, order.ProdCode);
    order.UpLevel = ScaledPrice(record.UpLevel, order.ProdCode);
    order.UpPrice = ScaledPrice(record.UpPrice, order.ProdCode);
    order.DownLevel = ScaledPrice(record.DownLevel, order.ProdCode);
    order.DownPrice = ScaledPrice(record.DownPrice, order.ProdCode);
    if (record.SchedTime > 0) {
        const auto date = int32_t(record.SchedTime);
        const auto time = int32_t((record.SchedTime - date) * 1000000);
        order.SchedTime = int32_t(
            MakeTime(date / 10000, date / 100 % 100, date % 100, time / 10000, time / 100 % 100, time % 100));
    }
}

bool ProductKnown(const TAccOrder& order)
{
    return FindProduct(order.ProdCode) != nullptr;
}

// A record whose product was known on arrival never subscribed, so it has nothing to release. The
// waiting and completed states both still hold the subscription made in LoadWebOrderJson.
void ReleaseHeldPrice(const TWebOrderData& record)
{
    if (record.ProdState != kWebProdKnown)
        ReleasePrice(record.Order.ProdCode, kWebOrderPriceRequester);
}

std::string UserId()
{
    return WebOrderHost->LoggedInUserId();
}

void Reject(const char* text)
{
    WriteWebOrderLog("%s", text);
    WebOrderHost->ShowError(text, GetLangText(txt::WebEnterOrderDataError));
}

// Refuses `text` through the prompt: always false.
bool Refuse(const TCheckPrompt& prompt, TextId textId)
{
    return prompt.Refuse(GetLangText(textId));
}

// The checks of the order forms, in their order: quantity, price, then the
// checks of the send itself.
bool PassesChecks(const TCheckPrompt& prompt, const TWebOrderData& record, uint8_t requestType)
{
    const TAccOrder& order = record.Order;
    // Without an account or a completed product the later checks cannot work. A waiting record is
    // refused even if its product has arrived since, because its scaled prices are not filled in
    // yet.
    if (record.AccNo[0] == 0)
        return Refuse(prompt, txt::WebOrderNoAccountNumber);
    const TProduct* product = FindProduct(order.ProdCode);
    if (product == nullptr || record.ProdState == kWebProdWaiting)
        return Refuse(prompt, txt::ProductWebOrderKnownYet);
    if (!CheckOrderQty(prompt, ScaledQtyStr(order.Qty, GetTradeClassMultiplier(*product)), *product, false))
        return false;
    // Auction and market orders have no price of their own to check.
    const bool priced = order.OrderType != kOrderTypeAuction && order.OrderType != kOrderTypeMarket &&
                        order.Price != INT32_MAX;
    if (priced && !CheckOrderPrice(prompt, FormatPrice(order.Price, product->Decimals, 0), *product, false))
        return false;
    bool mayTrigger = false;
    // The extra byte stays zero and ends an account that fills its whole field.
    char account[17] = {};
    std::memcpy(account, record.AccNo, sizeof record.AccNo);
    // The order matters because evaluation stops at the first failure: the confirmation is asked
    // only after the cross-trade and condition checks have passed. The cross-trade check runs only
    // for users with that right. CheckCrossTrade and CheckShortSell refuse by returning true, the
    // other two by returning false.
    return !(HasRight(Right::CrossCheck) && CheckCrossTrade(order)) &&
           CheckCondOrder(prompt, order, &mayTrigger) && ConfirmRequest(requestType, account, order) &&
           !CheckShortSell(order);
}

} // namespace

// The one list shared by all functions here, created at the first call. Records are found by their
// number.
TWebOrderList& WebOrderList()
{
    static TWebOrderList list(kWebOrderCapacity, 0);
    return list;
}

int32_t LoadWebOrderJson(const char* json, int32_t arrivalTime)
{
    const std::unique_ptr<cJSON, JsonDeleter> root(cJSON_Parse(json));
    const cJSON* batch = cJSON_GetObjectItem(root.get(), "weborderlist");
    // Text that does not parse gives a null root, which also fails this test. The old list is
    // deleted only after it, so a bad message leaves the current orders in place.
    if (!cJSON_IsObject(root.get()) || !cJSON_IsArray(batch))
        return -1;
    DeleteAllWebOrders();
    TWebOrderList& list = WebOrderList();
    const std::string user = UserId();
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, batch)
    {
        TWebOrderData record{};
        // Rejected elements use up no number: if the second of three is rejected, the third
        // becomes No 2.
        record.No = list.Count() + 1;
        record.ATime = arrivalTime;
        std::strncpy(record.Order.Initiator, user.c_str(), sizeof record.Order.Initiator);
        if (const char* rejection = ReadElement(element, record); *rejection != 0) {
            // One bad element is logged and shown, and the rest of the batch is still read.
            Reject(rejection);
            continue;
        }
        if (ProductKnown(record.Order)) {
            CompleteRecord(record);
            record.ProdState = kWebProdKnown;
        } else {
            // The record is listed without scaled prices. The subscription is held under the web
            // order requester until the record leaves the list.
            SubscribePrice(record.Order.ProdCode, kWebOrderPriceRequester);
            record.ProdState = kWebProdWaiting;
        }
        if (list.AddRecord(record) != 0) {
            WriteWebOrderLog("Receive: No#%d list full", record.No);
            // The record did not get into the list, so no later delete could release its
            // subscription.
            ReleaseHeldPrice(record);
            continue;
        }
        WriteWebOrderLog("Receive: No#%d ATime %d  %.*s(%s):%.*s %c %dx%d(%d)", record.No, record.ATime, 16,
                         record.AccNo, user.c_str(), 16, record.Order.ProdCode,
                         record.Order.BuySell ? record.Order.BuySell : ' ', record.Order.Price,
                         record.Order.Qty, record.Order.ValidType);
    }
    // This is the size of the batch as received. Rejected elements and those that found the list
    // full are counted as well.
    return cJSON_GetArraySize(batch);
}

bool CompleteWaitingWebOrders()
{
    TWebOrderList& list = WebOrderList();
    bool completed = false;
    for (int32_t i = 0; i < list.Count(); ++i) {
        // The row is changed in a copy and written back with Replace at the same index, so its
        // number and place stay the same.
        TWebOrderData record = *list.At(i);
        if (record.ProdState != kWebProdWaiting || !ProductKnown(record.Order))
            continue;
        CompleteRecord(record);
        // The state becomes completed and not known, because the record still holds its
        // subscription and ReleaseHeldPrice must see that.
        record.ProdState = kWebProdCompleted;
        list.Replace(i, record);
        completed = true;
    }
    return completed;
}

// The order leaves the list only after AddReq has accepted it. When it is refused or the request
// fails, the record and its subscription stay, so the user can try again or delete it.
TWebSendResult SendWebOrder(const TCheckPrompt& prompt, int32_t number)
{
    TWebOrderList& list = WebOrderList();
    TWebOrderData record{};
    if (list.GetByKey(&number, record) != 0)
        return TWebSendResult::Missing;
    const uint8_t requestType = record.Status == 2 ? kReqAddInactive : kReqAddOrder;
    if (!PassesChecks(prompt, record, requestType))
        return TWebSendResult::Refused;
    char account[17] = {};
    std::memcpy(account, record.AccNo, sizeof record.AccNo);
    if (AddReq(requestType, account, record.Order, 0, 0, nullptr, 0) != 0) {
        WriteWebOrderLog("Send: No#%d AddReq failed", record.No);
        return TWebSendResult::SendFailed;
    }
    WriteWebOrderLog("Send: No#%d", record.No);
    ReleaseHeldPrice(record);
    list.DeleteByKey(&number);
    return TWebSendResult::Sent;
}

bool DeleteWebOrder(int32_t number)
{
    TWebOrderList& list = WebOrderList();
    TWebOrderData record{};
    // An unknown number returns false and changes nothing.
    if (list.GetByKey(&number, record) != 0)
        return false;
    ReleaseHeldPrice(record);
    WriteWebOrderLog("Delete: %d(%d)", record.ATime, record.No);
    list.DeleteByKey(&number);
    return true;
}

void DeleteAllWebOrders()
{
    TWebOrderList& list = WebOrderList();
    if (list.Count() == 0)
        return;
    // The subscriptions must be released before Clear, while the product codes and states can
    // still be read.
    for (int32_t i = 0; i < list.Count(); ++i)
        ReleaseHeldPrice(*list.At(i));
    list.Clear();
    WriteWebOrderLog("Del All!");
}

void ClearWebOrders()
{
    DeleteAllWebOrders();
}

// Subscribes again for the same rows that ReleaseWebOrderPrices releases. Neither function changes
// ProdState, so the choice of rows stays the same between them.
void ResubscribeWebOrders()
{
    TWebOrderList& list = WebOrderList();
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.At(i)->ProdState != kWebProdKnown)
            SubscribePrice(list.At(i)->Order.ProdCode, kWebOrderPriceRequester);
}

void ReleaseWebOrderPrices()
{
    TWebOrderList& list = WebOrderList();
    for (int32_t i = 0; i < list.Count(); ++i)
        ReleaseHeldPrice(*list.At(i));
}

// The order of this table must match the column cases in WebOrderCellText. A column outside the
// range gives NoText.
TextId WebOrderHeaderTextId(int32_t column)
{
    static constexpr TextId kHeaders[kWebOrderColumns] = {
        txt::WebOrderNo,   txt::ProdCode,      txt::ProdName,      txt::AccNo,        txt::WebOrderBQty,
        txt::WebOrderSQty, txt::WebOrderPrice, txt::WebOrderValid, txt::WebOrderCond, txt::WebOrderStatus,
        txt::ClOrderId,    txt::WebOrderRef,   txt::ReceiveTime};
    return column >= 0 && column < kWebOrderColumns ? kHeaders[column] : txt::NoText;
}

std::string WebOrderCellText(const TWebOrderData& record, int32_t column)
{
    const TAccOrder& order = record.Order;
    // These fields have no terminator when they are full, so the length is bounded by the field
    // size.
    const auto field = [](const char* text, size_t size) { return std::string(text, strnlen(text, size)); };
    switch (column) {
    case 0:
        return std::to_string(record.No);
    case 1:
        return field(order.ProdCode, sizeof order.ProdCode);
    case 2:
        return field(order.ProdName, sizeof order.ProdName);
    case 3:
        return field(record.AccNo, sizeof record.AccNo);
    case 4:
    case 5: {
        // The quantity shows only in the column of its own side. An order without a side leaves
        // both columns empty.
        if (order.BuySell != (column == 4 ? 'B' : 'S'))
            return "";
        const TProduct* product = FindProduct(order.ProdCode);
        // Until the product is known the multiplier is taken as 1, and the price column below uses
        // a tick of 0.
        return ScaledQtyStr(order.Qty, product ? GetTradeClassMultiplier(*product) : 1);
    }
    case 6: {
        const TProduct* product = FindProduct(order.ProdCode);
        return FormatOrderPriceByTypeTick(order.Price, order.DecInPrice,
                                          product ? GetProductTick(*product) : 0, order.OrderType);
    }
    case 7:
        return ValidityText(order.ValidType, order.SpecTime, order.Flags);
    case 8:
        return ConditionText(order);
    case 9:
        return record.Status == 2 ? GetLangText(txt::InactiveShort) : "";
    case 10:
        return field(record.ClOrderId, sizeof record.ClOrderId);
    case 11:
        return field(order.Ref, sizeof order.Ref) + field(order.Ref2, sizeof order.Ref2);
    case 12: {
        // An arrival time of 0 stands for none and gives an empty cell instead of the epoch date.
        if (record.ATime == 0)
            return "";
        const time_t when = record.ATime;
        struct tm local {};
        if (!localtime_r(&when, &local))
            return "";
        char text[80]; // room for six ints of any size, as the compiler counts
        std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        return text;
    }
    default:
        return "";
    }
}
