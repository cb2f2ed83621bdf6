/*
 * Holds the lists of the market-data store and gives the program its lookups, type tests, text
 * helpers and two queues of codes whose product is still awaited. InitPriceData has to run first;
 * before it, and again after FreePriceData, the lists are null and lookups answer their defaults.
 * Codes become zero-padded 16-character keys before a search, so short and over-long texts go the
 * same way. One poll function sends price requests; the other recomputes option underlyings, then
 * walks the queues, whose settled codes are announced through the hooks.
 */
#include "links/Pricedata.h"

#include "core/Commondata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Vcltimer.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Optioncache.h"
#include "links/Pricereq.h"
#include "links/Pricetick.h"
#include "links/Pricewatch.h"
#include "links/Updateacc.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

std::unique_ptr<TMarketList> MarketList;
std::unique_ptr<TInstList> InstList;
std::unique_ptr<TPriceList> PriceList;
std::unique_ptr<TOptionList> OptionList;
std::unique_ptr<TLinkedCodeList> LinkedCodeList;
std::unique_ptr<TPriceReqList> PriceReqList;
std::unique_ptr<TTradeClassList> TradeClassList;
std::unique_ptr<TTickSizeTableList> TickSizeTableList;
std::unique_ptr<TCataGroupDataList> CataGroupDataList;
std::unique_ptr<TCataLogDataList> CataLogDataList;
std::unique_ptr<TCatagoryDataList> CatagoryDataList;

uint8_t MarketsLoaded;
uint8_t InstrumentsLoaded;
uint8_t ProductDataComplete;
int32_t RemainingValue;
char LastReplyProduct[kCodeSize];

namespace {

constexpr double kDeferredInterval = 0.3;

TPriceDataHooks& PriceHooks()
{
    static TPriceDataHooks hooks;
    return hooks;
}

// A queue of product codes walked on its own timer.
struct TDeferredQueue {
    std::vector<std::string> codes;
    TVclIntervalTimer timer;

    void Add(const char* code)
    {
        const std::string text = qm::CodeText(code);
        if (!text.empty() && std::find(codes.begin(), codes.end(), text) == codes.end())
            codes.push_back(text);
    }
    // Walks from the last code to the first and drops the empty ones and
    // those `settled` answers true for.
    template <class Settled> void Walk(Settled settled)
    {
        // Going down keeps the indexes still to be visited right after an erase: with three codes,
        // dropping index 1 moves index 2 to 1 and leaves index 0 alone. A code queued during the
        // call lands at the end, past i, so it waits for the next walk and the erase still hits
        // the code just tested.
        for (size_t i = codes.size(); i-- > 0;) {
            // A copy: what `settled` runs may queue further codes.
            const std::string code = codes[i];
            if (code.empty() || settled(code))
                codes.erase(codes.begin() + static_cast<ptrdiff_t>(i));
        }
    }
};

std::unique_ptr<TDeferredQueue> Deferred1;
std::unique_ptr<TDeferredQueue> Deferred2;

TTradeClassData* FindTradeClass(const char* instrument)
{
    if (!TradeClassList || instrument == nullptr)
        return nullptr;
    char key[kCodeSize];
    qm::CopyCode(key, instrument);
    return TradeClassList->FindRecord(key);
}

} // namespace

namespace qm {

// Clearing the field first gives the zero padding that a fixed-width key needs, and makes a null
// code an empty field. A code of 16 characters leaves no terminator. The text must not lie inside
// the field itself, since it would be wiped before it is copied.
void CopyCode(char (&field)[kCodeSize], const char* code)
{
    std::memset(field, 0, sizeof field);
    if (code != nullptr)
        std::memcpy(field, code, strnlen(code, sizeof field));
}

std::string CodeText(const char* field, size_t size)
{
    return field == nullptr ? std::string() : std::string(field, strnlen(field, size));
}

} // namespace qm

TPriceDataHooks& PriceDataHooks()
{
    return PriceHooks();
}

int InitPriceData()
{
    MarketList = std::make_unique<TMarketList>(100, 0);
    InstList = std::make_unique<TInstList>(1000, 0);
    PriceList = std::make_unique<TPriceList>(10000);
    // With a step of 5000 the list goes from 10000 to 15000 records when the 10001st arrives; a
    // list made without a step refuses the record instead.
    PriceList->SetGrowable(1, 5000);
    OptionList = std::make_unique<TOptionList>(10000);
    OptionList->SetGrowable(1, 5000);
    LinkedCodeList = std::make_unique<TLinkedCodeList>(10000, 0);
    PriceReqList = std::make_unique<TPriceReqList>(10000, 0);
    PriceReqList->SetGrowable(1, 5000);
    TradeClassList = std::make_unique<TTradeClassList>(1000, 0);
    TickSizeTableList = std::make_unique<TTickSizeTableList>(10, 0);
    CataGroupDataList = std::make_unique<TCataGroupDataList>(100, 0);
    CataLogDataList = std::make_unique<TCataLogDataList>(1000, 0);
    CatagoryDataList = std::make_unique<TCatagoryDataList>(10000, 0);
    CatagoryDataList->SetGrowable(1, 5000);
    InitTickSizeTables();
    Deferred1 = std::make_unique<TDeferredQueue>();
    Deferred2 = std::make_unique<TDeferredQueue>();
    Deferred1->timer.Start(kDeferredInterval);
    Deferred2->timer.Start(kDeferredInterval);
    std::memset(LastReplyProduct, 0, sizeof LastReplyProduct);
    MarketsLoaded = InstrumentsLoaded = ProductDataComplete = 0;
    RemainingValue = 0;
    return 0;
}

// Only the lists and queues go; the loaded flags, RemainingValue and LastReplyProduct keep their
// last values until the next InitPriceData.
void FreePriceData()
{
    Deferred1.reset();
    Deferred2.reset();
    TickSizeTableList.reset();
    TradeClassList.reset();
    PriceReqList.reset();
    LinkedCodeList.reset();
    OptionList.reset();
    PriceList.reset();
    InstList.reset();
    MarketList.reset();
    CataGroupDataList.reset();
    CataLogDataList.reset();
    CatagoryDataList.reset();
}

void PollPriceData()
{
    SendPriceRequests();
}

void PollPriceDataRefresh()
{
    RecomputeOptionUnderlyingsIfDirty();
    LoadDeferredProducts();
    LoadDeferredProducts2();
}

void RecomputeAllOptionUnderlyings()
{
    UpdateOptionUnderlyingPrices(true);
    if (MachineOptions.NewPriceTree)
        FlushDeferredTradeClasses();
}

TProduct* FindProduct(const char* code)
{
    if (!PriceList || code == nullptr)
        return nullptr;
    char key[kCodeSize];
    qm::CopyCode(key, code);
    return PriceList->FindRecord(key);
}

bool ProductUpdated(const std::string& code)
{
    if (!PriceList || code.empty() || !PriceList->IsChanged())
        return false;
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    return PriceList->IsUpdatedByKey(key) > 0;
}

uint8_t GetProductType(const char* code)
{
    const TProduct* product = FindProduct(code);
    return product ? product->ProductType : 0;
}

uint8_t GetProductDecimals(const char* code)
{
    const TProduct* product = FindProduct(code);
    return product ? product->Decimals : 0;
}

int32_t GetLotSize(const char* code)
{
    const TProduct* product = FindProduct(code);
    return product && product->LotSize != 0 ? product->LotSize : 1;
}

int32_t GetProductTick(const TProduct& product)
{
    return product.TickSize != 0 ? product.TickSize : 1;
}

// Unlike a stored tick of 0, which reads as 1, an unknown product gives 0, so callers can tell the
// two apart.
int32_t GetProductTickByCode(const char* code)
{
    const TProduct* product = FindProduct(code);
    return product ? GetProductTick(*product) : 0;
}

void GetProductShortName(char* name40, const TProduct& product)
{
    std::memcpy(name40, product.ShortName, sizeof product.ShortName);
}

void DeriveShortName(TProduct& product)
{
    const char* name = product.ProductName;
    const size_t length = strnlen(name, sizeof product.ProductName);
    const char* slash = static_cast<const char*>(std::memchr(name, '/', length));
    std::memset(product.ShortName, 0, sizeof product.ShortName);
    if (product.Mode614 != kModeWholeName && product.Mode614 != kModeAbsent && slash != nullptr) {
        // For "HSI/HSI Dec 26" the length is 14 and the slash is at 3, so rest is 14 - 4 = 10 and
        // "HSI Dec 26" is copied. A name that ends in its first slash gives a rest of 0 and an
        // empty short name.
        const size_t rest = length - static_cast<size_t>(slash + 1 - name);
        std::memcpy(product.ShortName, slash + 1, rest);
    } else {
        std::memcpy(product.ShortName, name, length);
    }
}

double GetTradeClassMultiplier(const TProduct& product)
{
    const TTradeClassData* tradeClass = FindTradeClass(product.InstrumentCode);
    return tradeClass && (tradeClass->Flags & kClassMultiplierValid) ? tradeClass->Multiplier : 0.0;
}

double GetTradeClassMultiplierByCode(const char* code)
{
    const TProduct* product = FindProduct(code);
    return product ? GetTradeClassMultiplier(*product) : 0.0;
}

// The class must be in the list whatever the rights are. Types 4 and 6 to 10 then need the
// securities right, types 2 and 5 the option right, and the remaining types, such as futures and
// spreads, need no more than the class.
bool IsTradeClassEnabled(const char* instrument, uint8_t productType)
{
    if (FindTradeClass(instrument) == nullptr)
        return false;
    if (IsSecuritiesType(productType) && !HasRight(Right::SecuritiesPrices))
        return false;
    return !IsOptionType(productType) || HasRight(Right::OptionPrices);
}

bool IsProductEnabled(const char* code)
{
    const TProduct* product = FindProduct(code);
    return product && IsTradeClassEnabled(product->InstrumentCode, product->ProductType);
}

bool IsOptionType(uint8_t type)
{
    return type == kProdOption || type == kProdOption5;
}

bool IsSpreadType(uint8_t type)
{
    return type == kProdSpread || type == kProdOptCombo || type == kProdTmc;
}

bool IsDerivativeType(uint8_t type)
{
    return type == kProdFuture || IsOptionType(type) || IsSpreadType(type);
}

bool IsSecuritiesType(uint8_t type)
{
    // Two tests are needed because type 5, an option, sits between stock (4) and warrant (6). The
    // range leans on the enum order and covers 6 to 10.
    return type == kProdStock || (type >= kProdWarrant && type <= kProdSpot);
}

bool IsAuctionSession(int32_t sessionCode)
{
    return sessionCode == 1 || sessionCode == 2 || sessionCode == 3 || sessionCode == 7;
}

int ClearProductPrices(const char* code)
{
    if (!PriceList)
        return kListNoBuffer;
    char key[kCodeSize];
    qm::CopyCode(key, code);
    TProduct* product = PriceList->FindRecordForUpdate(key);
    if (product == nullptr)
        return PriceList->LastError();
    // Clears by layout: the fields from BidPrice up to, but not including, TickSize go, which is
    // 764 bytes. A field added to TProduct before TickSize will be wiped here, one added after it
    // will be kept. SessionCode lies behind TickSize and so is cleared by itself.
    std::memset(product, 0, offsetof(TProduct, TickSize));
    product->SessionCode = 0;
    if (OptionList) {
        if (TOptionData* option = OptionList->FindRecordForUpdate(key)) {
            auto* from = reinterpret_cast<uint8_t*>(&option->UlBid);
            // The option record is cleared by layout too: from UlBid up to Expiry, 172 bytes, so
            // expiry, strike, ratio and style stay. A product without an option record is no
            // error.
            std::memset(from, 0, offsetof(TOptionData, Expiry) - offsetof(TOptionData, UlBid));
            std::memset(option->Changed, 0, sizeof option->Changed);
            option->HoldsUnderlying = 0;
        }
    }
    return 0;
}

int AppendProductCodeAndName(std::string& text, const char* code)
{
    const TProduct* product = FindProduct(code);
    if (product == nullptr || product->ProductName[0] == 0)
        return -1;
    text += qm::CodeText(product->ProductCode);
    text += "(" + qm::CodeText(product->ProductName, sizeof product->ProductName) + ")";
    return 0;
}

int AppendProductNameAndCode(std::string& text, const char* code)
{
    const TProduct* product = FindProduct(code);
    if (product == nullptr) {
        text += qm::CodeText(code);
        return -1;
    }
    text += qm::CodeText(product->ProductName, sizeof product->ProductName) + "(" +
            qm::CodeText(product->ProductCode) + ")";
    return 0;
}

int FillOrderProductNames(bool all, const char* code)
{
    int misses = 0;
    // A null or empty code means the same as all. Testing this first also keeps a null code out of
    // strncasecmp below.
    const bool every = all || code == nullptr || code[0] == 0;
    if (TAccOrderList* orders = ClientAcc.AccOrderList.get()) {
        for (int32_t i = 0; i < orders->Count(); ++i) {
            TAccOrder* order = orders->At(i);
            if (every || strncasecmp(order->ProdCode, code, kCodeSize) == 0) {
                misses += FillOrderProductName(*order);
                orders->MarkUpdated(i);
            }
        }
    }
    return misses + ::FillSentOrderProductNames(all, code);
}

int FillTradeProductNames(bool all, const char* code)
{
    return FillTradeLogNames(all, code);
}

int FillCompanyTradeProductNames(bool all, const char* code)
{
    return FillCompanyTradeNames(all, code);
}

int FillAllProductNames(bool all, const char* code)
{
    const int orders = FillOrderProductNames(all, code);
    const int trades = FillTradeProductNames(all, code);
    return orders + trades + FillCompanyTradeProductNames(all, code);
}

void DeferProduct(const char* code)
{
    if (Deferred1)
        Deferred1->Add(code);
}

void DeferTradeProduct(const char* code)
{
    if (Deferred2)
        Deferred2->Add(code);
}

std::vector<std::string> DeferredProducts()
{
    return Deferred1 ? Deferred1->codes : std::vector<std::string>();
}

std::vector<std::string> DeferredProducts2()
{
    return Deferred2 ? Deferred2->codes : std::vector<std::string>();
}

void LoadDeferredProducts()
{
    if (!Deferred1 || !Deferred1->timer.CheckDue())
        return;
    Deferred1->Walk([](const std::string& code) {
        const TProduct* product = FindProduct(code.c_str());
        if (product == nullptr || product->ProductName[0] == 0)
            return false;
        // The names are filled before the broadcast, so listeners that read them find them in
        // place. The code is still queued at this point, so queuing it again meanwhile adds
        // nothing.
        FillAllProductNames(false, code.c_str());
        PriceHooks().broadcastProductLoaded.Emit(code);
        return true;
    });
}

void LoadDeferredProducts2()
{
    if (!Deferred2 || !Deferred2->timer.CheckDue() || !TradeClassList)
        return;
    Deferred2->Walk([](const std::string& code) {
        const TProduct* product = FindProduct(code.c_str());
        // Here the trade class decides, not the name: a product with a name stays queued while its
        // class is unknown.
        if (product == nullptr || FindTradeClass(product->InstrumentCode) == nullptr)
            return false;
        PriceHooks().broadcastAETradeProductLoaded.Emit(code);
        return true;
    });
}

// Sends without asking PriceServerListsClasses and without setting Requested, so
// FlushDeferredTradeClasses does not announce a class on account of this call.
void RequestAllTradeClassProducts()
{
    if (!TradeClassList)
        return;
    for (int32_t i = 0; i < TradeClassList->Count(); ++i)
        SendTradeClassListRequest(TradeClassList->At(i)->InstrumentCode);
}

// True means there is nothing to wait for: the server lists no classes, the class is unknown or
// its products are loaded. False means a request is open, and broadcastTradeClassLoaded will tell
// when the class is flushed. Requested keeps a second call from sending again.
bool RequestTradeClassProducts(const char* instrument)
{
    TTradeClassData* tradeClass = FindTradeClass(instrument);
    if (!PriceServerListsClasses() || tradeClass == nullptr)
        return true;
    if (tradeClass->Requested)
        return false;
    if (tradeClass->Loaded)
        return true;
    SendTradeClassListRequest(tradeClass->InstrumentCode);
    tradeClass->Requested = 1;
    return false;
}

void ClearTradeClassLoaded(const char* instrument)
{
    if (TTradeClassData* tradeClass = FindTradeClass(instrument))
        tradeClass->Loaded = 0;
}

void FlushDeferredTradeClasses()
{
    if (!TradeClassList)
        return;
    for (int32_t i = 0; i < TradeClassList->Count(); ++i) {
        TTradeClassData* tradeClass = TradeClassList->At(i);
        if (!tradeClass->Requested)
            continue;
        // Requested is still 1 during the broadcast, so a listener that asks for the class again
        // sends nothing. Listeners must not add or delete trade classes, since tradeClass is used
        // again after the call.
        PriceHooks().broadcastTradeClassLoaded.Emit(qm::CodeText(tradeClass->InstrumentCode));
        tradeClass->Requested = 0;
        tradeClass->Loaded = 1;
    }
}
