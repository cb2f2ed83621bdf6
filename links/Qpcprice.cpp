/*
 * Decodes the bodies of static product data and of price updates into the product list, and fills
 * the market, instrument and option lists along the way. Each body is indexed once by a tag table
 * and then read field by field onto a copy of the stored record, which goes back whole at the end,
 * so a message dropped on the way leaves its product as it was. Most absent fields keep the stored
 * value; the exceptions are noted where they occur. Updates lean on what static data left in the
 * record: the product type selects the statistics, and the decimals and the fraction flag select
 * the price formula. Either message may be the first to create a product.
 */
#include "links/Qpcprice.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Wiretags.h"
#include "links/Linklog.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "links/Qpcfields.h"
#include "links/Qpchooks.h"

using qm::qpc::MakeTagTable;
using qm::qpc::TFieldIndex;
using qm::qpc::TTagTable;

namespace {

constexpr uint16_t kGroupFields = 5; // a packed group's count, base, steps, quantities and third
constexpr uint16_t kLegacyLevels = 5;
constexpr uint16_t kOptionValues = 5;

// Holds each tag that the static data code below reads; a newly read field needs its entry here as
// well.
constexpr TTagTable kStaticTags = MakeTagTable({tag::Begin,           tag::End,
                                                tag::ProdCode,        tag::ProductName,
                                                tag::InstrumentCode,  tag::MarketCode,
                                                tag::Code150,         tag::UnderlyingCode,
                                                tag::Currency,        tag::ProductType,
                                                tag::LotSize,         tag::ContractSize,
                                                tag::ContractSizeInt, tag::Decimals,
                                                tag::Flag147,         tag::ExpiryTime,
                                                tag::StrikePrice,     tag::CallPut,
                                                tag::TickSize,        tag::UpperBandPrice,
                                                tag::UpperBandTick,   tag::LowerBandPrice,
                                                tag::LowerBandTick,   tag::UnitTickUpFrom,
                                                tag::UnitTickDownTo,  tag::ExpiryDate,
                                                tag::ExpiryMonth,     tag::Ratio,
                                                tag::OptionStyle,     tag::GatewayType,
                                                tag::StockFigure221,  tag::StockFigure222,
                                                tag::StockNumber223,  tag::Coupon,
                                                tag::FaceValue,       tag::NetAssetValue,
                                                tag::NavDate,         tag::TickTableId,
                                                tag::NoteText,        tag::StatusText,
                                                tag::Mode614,         tag::MarketSuffix});

// An entry with a number stands for a run of consecutive tags: BidGroup with 5 covers BidGroup to
// BidGroup + 4, which GroupTags and the loops over the legacy levels and option values reach by
// adding to the first tag.
constexpr TTagTable kUpdateTags = MakeTagTable({
    tag::ProdCode,
    tag::RemainingValue,
    tag::ShowNote,
    tag::UpdateSequence,
    tag::PackedUnit,
    tag::BidLevels,
    tag::AskLevels,
    {tag::BidGroup, kGroupFields},
    {tag::AskGroup, kGroupFields},
    {tag::TradeGroup, kGroupFields},
    {tag::LegacyBidPrice, kLegacyLevels},
    {tag::LegacyBidQty, kLegacyLevels},
    {tag::LegacyBidOrders, kLegacyLevels},
    {tag::LegacyAskPrice, kLegacyLevels},
    {tag::LegacyAskQty, kLegacyLevels},
    {tag::LegacyAskOrders, kLegacyLevels},
    {tag::LegacyTradePrice, kLegacyLevels},
    {tag::LegacyTradeQty, kLegacyLevels},
    {tag::LegacyTradeTime, kLegacyLevels},
    tag::EqPrice,
    tag::EqVolume,
    tag::OpenPrice,
    tag::HighPrice,
    tag::LowPrice,
    tag::PrevClose,
    tag::DayClose,
    tag::NominalPrice,
    tag::Stat135,
    tag::OpenInterest,
    tag::Volume,
    tag::Turnover,
    tag::Value627,
    tag::SessionCode,
    tag::Decimals,
    tag::Flag244,
    tag::StockPrice224,
    tag::WarrantPremium,
    tag::UnderlyingValue,
    tag::WarrantGearing,
    tag::ImpliedVol,
    tag::UnderlyingIndex,
    tag::Flag235,
    tag::AccruedInterest,
    tag::Yield,
    tag::YieldToMaturity,
    tag::BidBrokerCount,
    tag::BidBrokerQueue,
    tag::AskBrokerCount,
    tag::AskBrokerQueue,
    tag::Figure672,
    tag::Figure673,
    tag::Figure674,
    tag::Figure675,
    tag::Figure679,
    tag::Figure680,
    tag::Flag676,
    {tag::OptionFigure, kOptionValues},
    {tag::OptionNumber, kOptionValues},
});

// The two ends of the 16-bit step range are markers, not distances from the base; StepPrice turns
// them into INT32_MAX and INT32_MIN.
constexpr int32_t kPackedAuctionUp = 32767;
constexpr int32_t kPackedAuctionDown = -32768;

bool IsSehk(const char* market)
{
    // Bounded by the field size, because a code that fills its array has no NUL. The whole code
    // must match, so a longer one that merely starts with SEHK does not count.
    return std::strncmp(market, "SEHK", kCodeSize) == 0;
}

// The types that have a record in OptionList beside the one in PriceList. Static data and price
// updates both ask here, so they agree on which products these are.
bool IsOptionRecordType(uint8_t type)
{
    return type == kProdOption || type == kProdOption5 || type == kProdWarrant ||
           type == kProdBullBearWarrant;
}

// The clock time of an hhmm value on the base day, as MakeTimeOfDay gives
// it; every trade of every update carries one, so the day is looked up once.
int32_t TimeOfDayFromHhmm(int16_t hhmm)
{
    static const int64_t baseDay = MakeTimeOfDay(0, 0, 0);
    // 1430 gives 14 * 3600 + 30 * 60 = 52200 seconds after the base day's start.
    return static_cast<int32_t>(baseDay + (hhmm / 100) * 3600 + (hhmm % 100) * 60);
}

// The fixed tags of one side of the depth or of the trades.
struct TGroupTags {
    uint16_t count, base, steps, quantities, third;    // packed form
    uint16_t legacyPrice, legacyQuantity, legacyThird; // level 1's; the next levels follow
};

// The packed form's fields follow its first tag, the level count.
constexpr TGroupTags GroupTags(uint16_t group, uint16_t legacyPrice, uint16_t legacyQuantity,
                               uint16_t legacyThird)
{
    return {group,
            static_cast<uint16_t>(group + 1),
            static_cast<uint16_t>(group + 2),
            static_cast<uint16_t>(group + 3),
            static_cast<uint16_t>(group + 4),
            legacyPrice,
            legacyQuantity,
            legacyThird};
}
constexpr TGroupTags kBidTags =
    GroupTags(tag::BidGroup, tag::LegacyBidPrice, tag::LegacyBidQty, tag::LegacyBidOrders);
constexpr TGroupTags kAskTags =
    GroupTags(tag::AskGroup, tag::LegacyAskPrice, tag::LegacyAskQty, tag::LegacyAskOrders);
constexpr TGroupTags kTradeTags =
    GroupTags(tag::TradeGroup, tag::LegacyTradePrice, tag::LegacyTradeQty, tag::LegacyTradeTime);

// Points into the product being decoded. Each array must hold kDepthLevels values, since Group
// writes the full depth.
struct TGroupTarget {
    int32_t* price;
    int32_t* quantity;
    int32_t* third; // orders, or trade times
};

// Decodes the bid, ask and trade groups of one update. One object must serve all three in the
// order they are sent, because a group without its own base uses the one before it. It keeps
// references to the fields and the product, so both must outlive it.
class TUpdateDecoder {
  public:
    TUpdateDecoder(const TFieldIndex& fields, TProduct& product) : f_(fields), p_(product)
    {
        // The price distance of one step; without the field a step is one price unit.
        unit_ = f_.Value<int32_t>(tag::PackedUnit, 1);
        fraction_ = p_.FractionTick != 0;
    }

    // The presence of the level count decides the form: with it the group is packed and replaces
    // all levels, without it the group is looked for in the older one-tag-per-level form.
    void Group(const TGroupTags& tags, TGroupTarget target, bool isTrade)
    {
        if (!f_.Has<int16_t>(tags.count)) {
            Legacy(tags, target);
            return;
        }
        // Brought into 0 to kDepthLevels before it is used as an array bound. A count of -3
        // becomes 0, which clears the whole group.
        const int32_t count =
            std::min<int32_t>(std::max<int32_t>(f_.Value<int16_t>(tags.count, 0), 0), kDepthLevels);
        f_.Get(tags.base, &base_); // absent: the previous group's base
        int16_t steps[kDepthLevels] = {};
        uint16_t quantities[kDepthLevels] = {};
        int16_t thirds[kDepthLevels] = {};
        // Each array reads as far as its own field goes; the rest reads as 0.
        f_.Array(tags.steps, steps, kDepthLevels);
        f_.Array(tags.quantities, quantities, kDepthLevels);
        const bool hasThirds = f_.Array(tags.third, thirds, kDepthLevels);
        // Without this test a missing time array, read as zeros, would show as midnight of the
        // base day; a trade without a time gets 0 instead.
        const bool hasTimes = isTrade && hasThirds;
        for (int32_t i = 0; i < count; ++i) {
            target.price[i] = StepPrice(steps[i]);
            target.quantity[i] = DecompressNumber(quantities[i]);
            if (isTrade)
                target.third[i] = hasTimes ? TimeOfDayFromHhmm(thirds[i]) : 0;
            else
                target.third[i] = DecompressNumber(static_cast<uint16_t>(thirds[i]));
        }
        // Clears the levels below the count, or those of an earlier, deeper update would stay
        // visible.
        for (int32_t i = count; i < kDepthLevels; ++i)
            target.price[i] = target.quantity[i] = target.third[i] = 0;
    }

  private:
    // Reads levels 1 to 5, each from its own three tags, until a price is missing. That level and
    // the deeper ones then keep their stored values, so an update that carries nothing for this
    // group changes nothing in it. A level whose price came but not its quantity keeps the old
    // quantity.
    void Legacy(const TGroupTags& tags, TGroupTarget target)
    {
        for (int i = 0; i < kLegacyLevels; ++i) {
            if (!f_.Get(static_cast<uint16_t>(tags.legacyPrice + i), &target.price[i]))
                return;
            f_.Get(static_cast<uint16_t>(tags.legacyQuantity + i), &target.quantity[i]);
            f_.Get(static_cast<uint16_t>(tags.legacyThird + i), &target.third[i]);
        }
        // Reached only when all five prices came; the message then describes the whole group, and
        // what an earlier packed update left below level 5 goes.
        for (int i = kLegacyLevels; i < kDepthLevels; ++i)
            target.price[i] = target.quantity[i] = target.third[i] = 0;
    }

    // The price lies a signed number of units from the base: base 20000, unit 5 and step -3 give
    // 19985.
    int32_t StepPrice(int16_t step) const
    {
        // The markers must be caught before the arithmetic, which would otherwise turn them into
        // ordinary looking prices, such as 52767 for base 20000 and unit 1.
        if (step == kPackedAuctionUp)
            return INT32_MAX;
        if (step == kPackedAuctionDown)
            return INT32_MIN;
        // For fraction ticks the step is scaled by a divisor made from the unit and the decimals,
        // and the base is adjusted for quarter ticks. The sum is rounded once, at the end.
        if (fraction_)
            return RoundToInt(GetTickDivisor(unit_, p_.Decimals) * step +
                              AdjustQuarterTick(base_, p_.Decimals, false));
        // A hostile base or unit wraps instead of overflowing.
        return static_cast<int32_t>(static_cast<int64_t>(base_) + static_cast<int64_t>(unit_) * step);
    }

    const TFieldIndex& f_;
    TProduct& p_;
    int32_t unit_ = 1;
    int32_t base_ = 0;
    bool fraction_ = false;
};

// A level count above the depth is the depth; a negative one is kept (the
// windows show no level for it).
int16_t CapLevels(int16_t levels)
{
    return std::min<int16_t>(levels, kDepthLevels);
}

// Copies a broker queue when the message carries it whole, or, for older
// servers, clears it when either part is missing.
void ReadBrokerQueue(const TFieldIndex& f, uint16_t countTag, uint16_t entriesTag, bool resets,
                     int16_t (&queue)[kBrokerQueueSize])
{
    // Starts as zeros, so that an entries field shorter than the announced count fills up with 0.
    int16_t entries[kBrokerQueueSize] = {};
    const bool both = f.Has<int16_t>(countTag) && f.Array(entriesTag, entries, kBrokerQueueSize);
    if (!both && !resets)
        return;
    // Limits the copy below to the queue's size. When the count is missing and the server resets
    // queues, this is 0 and the queue ends up empty.
    const int32_t count =
        std::min<int32_t>(std::max<int32_t>(f.Value<int16_t>(countTag, 0), 0), kBrokerQueueSize);
    // Clearing first keeps the tail of a longer, older queue from showing behind a shorter one:
    // with a count of 3 only the first three places are filled.
    std::memset(queue, 0, sizeof queue);
    std::memcpy(queue, entries, sizeof(int16_t) * static_cast<size_t>(count));
}

// Overwrites just the figures the update carries. The type that selects the special fields is the
// stored one, since updates do not carry a type.
void ReadStatistics(const TFieldIndex& f, TProduct& p)
{
    f.Get(tag::EqPrice, &p.EqPrice);
    f.Get(tag::EqVolume, &p.EqVolume);
    f.Get(tag::OpenPrice, &p.OpenPrice);
    f.Get(tag::HighPrice, &p.HighPrice);
    f.Get(tag::LowPrice, &p.LowPrice);
    f.Get(tag::PrevClose, &p.PrevClose);
    f.Get(tag::DayClose, &p.DayClose);
    f.Get(tag::NominalPrice, &p.NominalPrice);
    f.Get(tag::Stat135, &p.Stat135);
    f.Get(tag::OpenInterest, &p.OpenInterest);
    f.GetWide(tag::Volume, &p.Volume);
    f.GetWide(tag::Turnover, &p.Turnover);
    f.Get(tag::Value627, &p.Value627);
    f.Get(tag::SessionCode, &p.SessionCode);
    f.Get(tag::Decimals, &p.Decimals);
    f.Get(tag::Flag244, &p.Flag244);
    switch (p.ProductType) {
    case kProdStock:
        f.Get(tag::StockPrice224, &p.StockPrice224);
        break;
    // Bull/bear warrants take four fields of their own and then fall through to the two they share
    // with plain warrants.
    case kProdBullBearWarrant:
        f.Get(tag::WarrantGearing, &p.WarrantGearing);
        f.Get(tag::ImpliedVol, &p.ImpliedVol);
        f.Get(tag::UnderlyingIndex, &p.UnderlyingIndex);
        f.Get(tag::Flag235, &p.Flag235);
        [[fallthrough]];
    case kProdWarrant:
        f.Get(tag::WarrantPremium, &p.WarrantPremium);
        f.Get(tag::UnderlyingValue, &p.UnderlyingValue);
        break;
    case kProdBond:
        f.Get(tag::AccruedInterest, &p.AccruedInterest);
        f.Get(tag::Yield, &p.Yield);
        f.Get(tag::YieldToMaturity, &p.YieldToMaturity);
        f.Get(tag::Flag235, &p.Flag235);
        break;
    default:
        break;
    }
    f.Get(tag::Figure672, &p.Figure672);
    f.Get(tag::Figure673, &p.Figure673);
    f.Get(tag::Figure674, &p.Figure674);
    f.Get(tag::Figure675, &p.Figure675);
    f.Get(tag::Figure679, &p.Figure679);
    f.Get(tag::Figure680, &p.Figure680);
    f.Get(tag::Flag676, &p.Flag676);
}

// Zero counts as missing. Only the best bid and ask and the latest trade are looked at, not the
// deeper levels.
bool MissesAPrice(const TProduct& p)
{
    return p.BidPrice[0] == 0 || p.AskPrice[0] == 0 || p.TradePrice[0] == 0 || p.OpenPrice == 0 ||
           p.HighPrice == 0 || p.LowPrice == 0 || p.PrevClose == 0;
}

// Stores a record in an indexed list: appended when new, else replaced
// (which marks it updated for the windows).
template <class List, class Record> void StoreRecord(List& list, const Record& record, bool isNew)
{
    // The caller must have looked the record up in the same list and pass the outcome. A failure
    // is only logged, so the message handlers still report success.
    const int result = isNew ? list.AddRecord(record) : list.ReplaceByKey(record.ProductCode, record);
    if (result != 0)
        LinkLog("Qpc Store %.16s Failed (%d)", record.ProductCode, result);
}

// Returns a copy to change and store again. Static data and price updates each fill their own part
// of an option record, so starting from the stored one keeps either from wiping the other's part.
TOptionData LoadOption(const char* code, bool* isNew)
{
    TOptionData option{};
    const TOptionData* stored = OptionList->FindRecord(code);
    *isNew = stored == nullptr;
    if (stored)
        option = *stored;
    else
        std::memcpy(option.ProductCode, code, kCodeSize);
    return option;
}

// Called for a new, zeroed record only, so an absent field ends up as 0 here.
void ReadInstrumentFields(const TFieldIndex& f, TInstrument& inst)
{
    f.Bytes(tag::MarketCode, inst.MarketCode, kCodeSize);
    f.Bytes(tag::Currency, inst.Currency, sizeof inst.Currency);
    f.Bytes(tag::Code150, inst.Code150, kCodeSize);
    if (!f.Get(tag::ContractSize, &inst.ContractSize))
        inst.ContractSize = static_cast<float>(f.Value<int32_t>(tag::ContractSizeInt, 0));
    f.Get(tag::Decimals, &inst.Decimals);
    f.Get(tag::Flag147, &inst.Flag147);
}

// Lays the message over the stored product, or over a zeroed one. Defaults are applied after
// reading and only where the value is still 0, so they do not replace a value known from an
// earlier message.
void ReadStaticFields(const TFieldIndex& f, TProduct& p)
{
    f.Bytes(tag::ProductName, p.ProductName, sizeof p.ProductName);
    f.Bytes(tag::InstrumentCode, p.InstrumentCode, kCodeSize);
    f.Bytes(tag::MarketCode, p.MarketCode, kCodeSize);
    f.Bytes(tag::Code150, p.Code150, kCodeSize);
    f.Bytes(tag::UnderlyingCode, p.UnderlyingCode, kCodeSize);
    f.Bytes(tag::Currency, p.Currency, sizeof p.Currency);
    f.Get(tag::ProductType, &p.ProductType);
    f.Get(tag::LotSize, &p.LotSize);
    if (p.LotSize == 0)
        p.LotSize = 1;
    // The integer form is a fallback for the float one. Unlike in ReadInstrumentFields, its
    // presence is checked first, so that a message with neither keeps the stored size.
    if (!f.Get(tag::ContractSize, &p.ContractSize) && f.Has<int32_t>(tag::ContractSizeInt))
        p.ContractSize = static_cast<float>(f.Value<int32_t>(tag::ContractSizeInt, 0));
    f.Get(tag::Decimals, &p.Decimals);
    f.Get(tag::Flag147, &p.Flag147);
    f.Get(tag::ExpiryTime, &p.ExpiryTime);
    f.Get(tag::StrikePrice, &p.StrikePrice);
    f.Get(tag::CallPut, &p.CallPut);
    f.Get(tag::TickSize, &p.TickSize);
    if (p.TickSize == 0)
        p.TickSize = 1;
    f.Get(tag::UpperBandPrice, &p.UpperBandPrice);
    f.Get(tag::UpperBandTick, &p.UpperBandTick);
    f.Get(tag::LowerBandPrice, &p.LowerBandPrice);
    f.Get(tag::LowerBandTick, &p.LowerBandTick);
    f.Get(tag::UnitTickUpFrom, &p.UnitTickUpFrom);
    f.Get(tag::UnitTickDownTo, &p.UnitTickDownTo);
    f.Get(tag::ExpiryDate, &p.ExpiryDate);
    f.Get(tag::ExpiryMonth, &p.ExpiryMonth);
    // Date and month are derived from the expiry time only where neither this message nor the
    // stored record supplies them.
    if (p.ExpiryTime != 0) {
        if (p.ExpiryDate == 0)
            p.ExpiryDate = DateToInt(p.ExpiryTime);
        if (p.ExpiryMonth == 0)
            p.ExpiryMonth = MonthToInt(p.ExpiryTime);
    }
    f.Get(tag::Ratio, &p.Ratio);
    if (p.Ratio == 0)
        p.Ratio = 1.0f;
    f.Get(tag::OptionStyle, &p.OptionStyle);
    if (p.OptionStyle == 0)
        p.OptionStyle = 'E';
    f.Get(tag::GatewayType, &p.GatewayType);
    // Tested on the merged market code, so it also holds for a message that leaves the market out
    // of a known product.
    const bool sehk = IsSehk(p.MarketCode);
    if (p.GatewayType == 0 && sehk)
        p.GatewayType = 1;
    switch (p.ProductType) {
    case kProdStock:
        f.Get(tag::StockFigure221, &p.StockFigure221);
        f.Get(tag::StockFigure222, &p.StockFigure222);
        f.Get(tag::StockNumber223, &p.StockNumber223);
        break;
    case kProdBond:
        f.Get(tag::Coupon, &p.Coupon);
        f.Get(tag::FaceValue, &p.FaceValue);
        break;
    case kProdTrust:
        f.Get(tag::NetAssetValue, &p.Nav);
        f.Get(tag::NavDate, &p.NavDate);
        break;
    default:
        break;
    }
    // A Hong Kong product whose message names no tick table gets the one of its type: 01 for
    // stocks and both kinds of warrants, 03 for bonds, 05 for trusts. Other types keep what the
    // record had.
    if (!f.Bytes(tag::TickTableId, p.TickTableId, sizeof p.TickTableId) && sehk) {
        const char* table = nullptr;
        if (p.ProductType == kProdStock || p.ProductType == kProdWarrant ||
            p.ProductType == kProdBullBearWarrant)
            table = "01";
        else if (p.ProductType == kProdBond)
            table = "03";
        else if (p.ProductType == kProdTrust)
            table = "05";
        // The literals are three bytes long with their NUL, so a TickTableId larger than that
        // would make this read past them.
        if (table)
            std::memcpy(p.TickTableId, table, sizeof p.TickTableId);
    }
    // The two texts are not kept when absent: static data without them means the product has no
    // note or status any more.
    if (!f.Bytes(tag::NoteText, p.NoteText, sizeof p.NoteText))
        std::memset(p.NoteText, 0, sizeof p.NoteText);
    if (!f.Bytes(tag::StatusText, p.StatusText, sizeof p.StatusText))
        std::memset(p.StatusText, 0, sizeof p.StatusText);
    // An absent mode is recorded as such and does not keep the stored one; price updates compare
    // this value to decide whether to read the remaining value.
    p.Mode614 = f.Value<uint8_t>(tag::Mode614, kModeAbsent);
    if (p.BidLevels == 0)
        p.BidLevels = 5;
    if (p.AskLevels == 0)
        p.AskLevels = 5;
    DeriveShortName(p);
    // Needs the final decimals and tick size, including the default of 1 set above. TUpdateDecoder
    // chooses its price formula by this flag.
    p.FractionTick = IsFractionTick(p.Decimals, p.TickSize) ? 1 : 0;
    p.StaticTime = static_cast<int32_t>(qm::NowSeconds());
}

// Tells whether a product is left out of the lists. Servers without trade classes have nothing
// left out. With them, a product whose class is unknown is skipped, as is everything while there
// is no class list, and a flagged class loses only its options.
bool SkipsStatic(const TQpcServerGen& server, const char* instrument, uint8_t type)
{
    if (!server.UsesTradeClasses())
        return false;
    const TTradeClassData* tradeClass = TradeClassList ? TradeClassList->FindRecord(instrument) : nullptr;
    if (!tradeClass)
        return true;
    return (tradeClass->Flags & kClassNoStaticOptions) && (type == kProdOption || type == kProdOption5);
}

} // namespace

// Unpacks a decimal float: the last four digits are the number, the digit above them is the power
// of ten. 31234 is 1234 * 1000 = 1234000. The highest input, 65535, has power 6, so the index
// stays inside the table; its 5535 millions are pinned to INT32_MAX.
int32_t DecompressNumber(uint16_t value)
{
    static constexpr int64_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    // From 2148 millions up the power 6 passes what the 32-bit fields hold: a
    // server's number is never that large, so such a value is pinned, not wrapped.
    const int64_t number = static_cast<int64_t>(value % 10000) * kScale[value / 10000];
    return static_cast<int32_t>(std::min<int64_t>(number, INT32_MAX));
}

// Handles one product of a static load, or a single product when withFlags is false and the begin
// and end marks are ignored. Market and instrument are added on first sight, then the product is
// stored, then its option record. A skipped product still returns 0; -1 means no list or no
// product code.
int OnProductStaticBody(const uint8_t* body, uint32_t length, uint8_t encoding, bool withFlags,
                        const TQpcServerGen& server)
{
    if (!PriceList)
        return -1;
    const TFieldIndex f(kStaticTags, body, length, encoding);
    const uint8_t begin = withFlags ? f.Value<uint8_t>(tag::Begin, 0) : 0;
    const uint8_t end = withFlags ? f.Value<uint8_t>(tag::End, 0) : 0;
    char code[kCodeSize] = {};
    char instrument[kCodeSize] = {};
    char market[kCodeSize] = {};
    f.Bytes(tag::ProdCode, code, kCodeSize);
    f.Bytes(tag::InstrumentCode, instrument, kCodeSize);
    f.Bytes(tag::MarketCode, market, kCodeSize);
    const uint8_t type = f.Value<uint8_t>(tag::ProductType, 0);
    // A message without a code is not left at once, because its begin or end mark must still clear
    // the list or complete the load.
    const bool named = code[0] != 0;
    if (!named)
        LinkLog("Qpc Static Data without Product Dropped");
    const bool skip = !named || SkipsStatic(server, instrument, type);

    if (!skip && type != 0 && MarketList && !MarketList->Exists(market)) {
        TMarket record{};
        std::memcpy(record.MarketCode, market, kCodeSize);
        f.Bytes(tag::MarketSuffix, record.Suffix, kCodeSize);
        // The record is zeroed, so the three copied characters stay terminated.
        if (record.Suffix[0] == 0 && IsSehk(market))
            std::memcpy(record.Suffix, ".HK", 3);
        MarketList->AddRecord(record); // a full list keeps the product all the same
    }
    // Set even when the product itself is skipped, or a load whose last product is left out would
    // not finish.
    if (end)
        MarketsLoaded = 1;
    if (!skip && type != 0 && InstList && !InstList->Exists(instrument)) {
        TInstrument record{};
        std::memcpy(record.InstrumentCode, instrument, kCodeSize);
        ReadInstrumentFields(f, record);
        InstList->AddRecord(record);
    }
    if (end)
        InstrumentsLoaded = 1;

    TProduct product{};
    // The record is copied out before a begin mark empties the list, as the pointer must not be
    // used afterwards. The first product of a reload thereby keeps its prices, while the following
    // ones are no longer found and start from zero.
    const TProduct* stored = named ? PriceList->FindRecord(code) : nullptr;
    bool isNew = stored == nullptr;
    if (stored)
        product = *stored;
    else
        std::memcpy(product.ProductCode, code, kCodeSize);
    ReadStaticFields(f, product);
    if (begin) {
        ProductDataComplete = 0;
        PriceList->ClearList();
        // The list is empty now, so the product has to be appended even if it was found above.
        isNew = true;
    }
    if (!skip) {
        product.StaticLoaded = 1;
        StoreRecord(*PriceList, product, isNew);
        if (begin)
            DebugPrint("Stat Price:%.16s", code);
        // Copies the merged product values and not the message's fields, so the option record
        // matches the product even where the message left something out.
        if (IsOptionRecordType(product.ProductType) && OptionList) {
            bool optionIsNew = false;
            TOptionData option = LoadOption(code, &optionIsNew);
            std::memcpy(option.UnderlyingCode, product.UnderlyingCode, kCodeSize);
            option.Expiry = product.ExpiryTime;
            option.Strike = product.StrikePrice;
            option.CallPut = product.CallPut;
            option.Decimals = product.Decimals;
            option.Ratio = product.Ratio;
            option.Style = product.OptionStyle;
            option.ProductType = product.ProductType;
            StoreRecord(*OptionList, option, optionIsNew);
        }
    }
    // Comes after the store, so that whoever reacts to PriceReady finds the last product in the
    // list.
    if (end) {
        ProductDataComplete = 1;
        QpcBroadcasts->PriceReady();
    }
    return named ? 0 : -1;
}

// Applies one price update. Returns 0 when it was applied, 1 when it is older than the stored one
// and ignored, and -1 without a price list or product code.
int OnPriceUpdateBody(const uint8_t* body, uint32_t length, uint8_t encoding, const TQpcServerGen& server)
{
    if (!PriceList)
        return -1;
    const TFieldIndex f(kUpdateTags, body, length, encoding);
    char code[kCodeSize] = {};
    if (!f.Bytes(tag::ProdCode, code, kCodeSize) || code[0] == 0) {
        LinkLog("Qpc Price Update without Product Dropped");
        return -1;
    }
    TProduct product;
    const TProduct* stored = PriceList->FindRecord(code);
    const bool isNew = stored == nullptr;
    if (stored) {
        product = *stored;
        // Judged on the record as it stood before this update.
        product.Incomplete = MissesAPrice(product) ? 1 : 0;
    } else {
        // An update may arrive before the static data. The product then gets a record with just
        // its code and prices, which OnProductStaticBody later finds and completes.
        std::memset(&product, 0, sizeof product);
        std::memcpy(product.ProductCode, code, kCodeSize);
        product.Incomplete = 1;
    }
    if (product.Mode614 == kModeRemaining)
        RemainingValue = f.Value<int32_t>(tag::RemainingValue, 0);
    product.ShowNote = f.Value<uint8_t>(tag::ShowNote, 0);
    int32_t sequence = 0;
    // Only a lower number is stale; an equal one is applied again. With 120 stored, 119 is dropped
    // and 120 taken. An update without a number is applied and stores 0, so a following numbered
    // one starts afresh.
    if (f.Get(tag::UpdateSequence, &sequence) && sequence < product.UpdateSeq)
        return 1;
    product.UpdateSeq = sequence;

    f.Get(tag::BidLevels, &product.BidLevels);
    if (product.BidLevels == 0)
        product.BidLevels = 5;
    product.BidLevels = CapLevels(product.BidLevels);
    // One decoder for all three groups: asks and trades sent without a base continue from the
    // bid's.
    TUpdateDecoder groups(f, product);
    groups.Group(kBidTags, {product.BidPrice, product.BidQty, product.BidOrders}, false);
    if (!f.Get(tag::AskLevels, &product.AskLevels) && product.AskLevels == 0)
        product.AskLevels = 5;
    product.AskLevels = CapLevels(product.AskLevels);
    groups.Group(kAskTags, {product.AskPrice, product.AskQty, product.AskOrders}, false);
    groups.Group(kTradeTags, {product.TradePrice, product.TradeQty, product.TradeTime}, true);
    ReadStatistics(f, product);
    // The server generation decides what a missing queue means: cleared for servers that reset
    // queues, unchanged for the others.
    ReadBrokerQueue(f, tag::BidBrokerCount, tag::BidBrokerQueue, server.ResetsBrokerQueues(),
                    product.BidBrokerQueue);
    ReadBrokerQueue(f, tag::AskBrokerCount, tag::AskBrokerQueue, server.ResetsBrokerQueues(),
                    product.AskBrokerQueue);
    StoreRecord(*PriceList, product, isNew);

    if (IsOptionRecordType(product.ProductType) && OptionList) {
        bool optionIsNew = false;
        TOptionData option = LoadOption(code, &optionIsNew);
        // Only these two rows of figures change here; strike, expiry and the other terms stay as
        // static data set them.
        for (uint16_t i = 0; i < kOptionValues; ++i) {
            f.Get(static_cast<uint16_t>(tag::OptionFigure + i), &option.Figure163[i]);
            f.Get(static_cast<uint16_t>(tag::OptionNumber + i), &option.Number173[i]);
        }
        StoreRecord(*OptionList, option, optionIsNew);
    }
    return 0;
}
