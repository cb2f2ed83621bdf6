/*
 * Builds the bodies of the simulated price server's messages from plain quote, product, book and
 * tick values. Each encoder creates one SimBody, appends its fields through chained calls and
 * returns the written bytes with Take; a field that does not fit throws, so no partial body comes
 * out. Depth goes out either as packed groups, where prices become 16-bit steps from a base and
 * quantities are compressed, or as legacy fields with 32-bit values for each level. Both forms end
 * with the same statistics block, and no state is kept between calls.
 */
#include "sim/Priceenc.h"

#include <climits>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "core/Msgdata.h"
#include "core/Wiretags.h"

namespace qm::sim {

namespace {

constexpr uint32_t kBodySize = 8192;
// The two ends of the 16-bit step range are taken by the auction prices INT32_MAX and INT32_MIN,
// which leaves -32767 to 32766 for steps of ordinary prices.
constexpr int32_t kAuctionUp = 32767;
constexpr int32_t kAuctionDown = -32768;

// A body being written; a field that does not fit is a fault of the sim.
// The market's trades are normal deals (an auction trade would be 20).
constexpr int16_t kSimDealSourceNormal = 1;

// Writes through body_ into a buffer of its own. The put methods return the same object so that
// calls chain, and their results pass through Check, which turns a nonzero code into an exception.
class SimBody {
  public:
    explicit SimBody(uint8_t encoding) : buffer_(kBodySize), body_(encoding, buffer_.data(), kBodySize) {}
    SimBody& Text(uint16_t tag, const std::string& text)
    {
        return Check(body_.PutField(tag, text.data(), static_cast<uint32_t>(text.size())));
    }
    SimBody& Bytes(uint16_t tag, const void* data, size_t size)
    {
        return Check(body_.PutField(tag, data, static_cast<uint32_t>(size)));
    }
    // An array of 16-bit numbers: one field of raw entries in binary; in
    // text, where a field holds no NUL byte, the tag once per entry with
    // its decimal text.
    template <typename T> SimBody& Array16(uint16_t tag, const T* values, size_t count)
    {
        static_assert(sizeof(T) == 2);
        if (body_.Encoding() != TMsgData::kText)
            return Bytes(tag, values, count * sizeof(T));
        // The signedness of T picks the call: an int16_t of -2 is written as -2, while a uint16_t
        // of 60001 stays positive.
        for (size_t i = 0; i < count; ++i)
            Check(std::is_signed_v<T> ? body_.PutInt16(tag, static_cast<int16_t>(values[i]))
                                      : body_.PutUInt16(tag, static_cast<uint16_t>(values[i])));
        return *this;
    }
    SimBody& U8(uint16_t tag, uint8_t value) { return Check(body_.PutUInt8(tag, value)); }
    SimBody& I16(uint16_t tag, int16_t value) { return Check(body_.PutInt16(tag, value)); }
    SimBody& I32(uint16_t tag, int32_t value) { return Check(body_.PutInt32(tag, value)); }
    SimBody& I64(uint16_t tag, int64_t value) { return Check(body_.PutInt64(tag, value)); }
    SimBody& F32(uint16_t tag, float value)
    {
        if (body_.Encoding() == TMsgData::kText)
            return Check(body_.PutDouble(tag, value));
        return Bytes(tag, &value, sizeof value);
    }
    // 4 bytes when the value fits, else 8 (volume and turnover).
    SimBody& Wide(uint16_t tag, int64_t value)
    {
        // A volume of 5000000000 is above INT32_MAX and takes 8 bytes; a turnover of 123456 takes
        // 4. The width under one tag can therefore change between messages.
        return value >= INT32_MIN && value <= INT32_MAX ? I32(tag, static_cast<int32_t>(value))
                                                        : I64(tag, value);
    }
    // Zero counts as not set and leaves the field out, so this suits only values for which a zero
    // need not reach the receiver.
    SimBody& I32IfSet(uint16_t tag, int32_t value) { return value ? I32(tag, value) : *this; }
    // Copies only the bytes written so far, not the whole buffer.
    std::vector<uint8_t> Take() const { return {buffer_.begin(), buffer_.begin() + body_.WritePos()}; }

  private:
    SimBody& Check(int result)
    {
        if (result != 0)
            throw std::length_error("sim price body overflow");
        return *this;
    }
    // Must be declared before body_, which is constructed on this buffer's storage; it must not be
    // resized afterwards, because body_ writes there.
    std::vector<uint8_t> buffer_;
    TMsgData body_;
};

// Turns a price into its 16-bit distance from the base, after mapping the two auction prices to
// their reserved steps. With base 20000, 19998 gives -2 and INT32_MAX gives 32767.
int16_t StepOf(int32_t price, int32_t base)
{
    if (price == INT32_MAX)
        return kAuctionUp;
    if (price == INT32_MIN)
        return kAuctionDown;
    return static_cast<int16_t>(price - base);
}

// Tells whether each ordinary price can be sent as a step from this base without touching the two
// reserved values. Auction prices are skipped since they do not depend on the base; an empty list
// fits.
bool StepsFit(const std::vector<SimLevel>& levels, int32_t base)
{
    for (const SimLevel& level : levels) {
        if (level.price == INT32_MAX || level.price == INT32_MIN)
            continue;
        // Widened before subtracting, since the difference of two 32-bit prices may not fit in 32
        // bits.
        const int64_t step = int64_t{level.price} - base;
        if (step <= kAuctionDown || step >= kAuctionUp)
            return false;
    }
    return true;
}

// An auction price cannot serve as a base, so the first ordinary price is taken. 0 means that
// there is none, in which case the steps are reserved values only and the base does not matter.
int32_t FirstPrice(const std::vector<SimLevel>& levels)
{
    for (const SimLevel& level : levels)
        if (level.price != INT32_MAX && level.price != INT32_MIN)
            return level.price;
    return 0;
}

// One packed group: count, base (unless reused), steps, quantities, and the
// third array when any entry has one.
void PutGroup(SimBody& body, uint16_t firstTag, const std::vector<SimLevel>& levels, int32_t base,
              bool sendBase, bool compressThird)
{
    const size_t count = std::min<size_t>(levels.size(), 20);
    std::vector<int16_t> steps;
    std::vector<uint16_t> quantities;
    std::vector<int16_t> thirds;
    bool anyThird = false;
    for (size_t i = 0; i < count; ++i) {
        steps.push_back(StepOf(levels[i].price, base));
        quantities.push_back(CompressNumber(levels[i].quantity));
        // Order counts are compressed like quantities, but a trade's time must stay as it is: 930
        // would otherwise become 10093.
        thirds.push_back(compressThird ? static_cast<int16_t>(CompressNumber(levels[i].third))
                                       : static_cast<int16_t>(levels[i].third));
        // One nonzero entry is enough to send the whole array, zeros included, so that its entries
        // stay aligned with the steps and quantities.
        anyThird = anyThird || levels[i].third != 0;
    }
    body.I16(firstTag, static_cast<int16_t>(count));
    if (sendBase)
        body.I32(static_cast<uint16_t>(firstTag + 1), base);
    body.Array16(static_cast<uint16_t>(firstTag + 2), steps.data(), steps.size());
    body.Array16(static_cast<uint16_t>(firstTag + 3), quantities.data(), quantities.size());
    if (anyThird)
        body.Array16(static_cast<uint16_t>(firstTag + 4), thirds.data(), thirds.size());
}

// Writes the fields that the packed and legacy updates share. Most are left out at zero or when
// empty, so an update carries only what the quote has set.
void PutStatistics(SimBody& body, const SimQuote& quote)
{
    if (quote.volume)
        body.Wide(tag::Volume, quote.volume);
    if (quote.turnover)
        body.Wide(tag::Turnover, quote.turnover);
    body.I32IfSet(tag::OpenPrice, quote.open)
        .I32IfSet(tag::HighPrice, quote.high)
        .I32IfSet(tag::LowPrice, quote.low);
    body.I32IfSet(tag::PrevClose, quote.prevClose).I32IfSet(tag::SessionCode, quote.session);
    // The count is taken after the cut to 40 entries, so that it agrees with the entries that
    // follow. An empty queue sends neither field.
    const auto queue = [&body](uint16_t countTag, uint16_t entriesTag, const std::vector<int16_t>& brokers) {
        if (brokers.empty())
            return;
        const size_t count = std::min<size_t>(brokers.size(), 40);
        body.I16(countTag, static_cast<int16_t>(count));
        body.Array16(entriesTag, brokers.data(), count);
    };
    queue(tag::BidBrokerCount, tag::BidBrokerQueue, quote.bidBrokers);
    queue(tag::AskBrokerCount, tag::AskBrokerQueue, quote.askBrokers);
    if (quote.showNote)
        body.U8(tag::ShowNote, 1);
    // Unlike the figures above, 0 is a real value here and is sent; only a negative number leaves
    // the field out.
    if (quote.remaining >= 0)
        body.I32(tag::RemainingValue, quote.remaining);
}

// One legacy group: up to five levels, each field's level 1 at its tag and
// the next levels at the tags after it.
void PutLegacyGroup(SimBody& body, uint16_t priceTag, uint16_t quantityTag, uint16_t thirdTag,
                    const std::vector<SimLevel>& levels)
{
    // Level i is addressed by adding i to each tag, so each field needs five consecutive tags.
    // Auction prices go out unchanged as INT32_MAX or INT32_MIN, and a zero third value is omitted
    // for that level alone.
    for (size_t i = 0; i < std::min<size_t>(levels.size(), 5); ++i) {
        body.I32(static_cast<uint16_t>(priceTag + i), levels[i].price);
        body.I32(static_cast<uint16_t>(quantityTag + i), levels[i].quantity);
        body.I32IfSet(static_cast<uint16_t>(thirdTag + i), levels[i].third);
    }
}

} // namespace

// Zero and negative values give 0. Otherwise the result holds a mantissa below 10000 plus 10000
// times the exponent.
uint16_t CompressNumber(int32_t value)
{
    if (value <= 0)
        return 0;
    static constexpr int32_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    // Searching from the top makes the largest exact exponent win: 10 becomes 10001, not 10, and
    // 123400 becomes 21234. With e = 6 the mantissa is at most 2147, so the result still fits in
    // 16 bits.
    for (int e = 6; e >= 0; --e)
        if (value % kScale[e] == 0 && value / kScale[e] < 10000)
            return static_cast<uint16_t>(value / kScale[e] + 10000 * e);
    // No exact form exists, so the smallest exponent that brings the mantissa below 10000 keeps
    // the most digits: 12345678 becomes 41234, dropping 5678.
    for (int e = 0; e <= 5; ++e)
        if (value / kScale[e] < 10000)
            return static_cast<uint16_t>(value / kScale[e] + 10000 * e);
    // Reached by inexact values from 1000000000 up, which are capped at 9999 x 10^5.
    return 59999;
}

std::vector<uint8_t> EncodePackedUpdate(const SimQuote& quote)
{
    SimBody body(TMsgData::kBinary);
    body.Text(tag::ProdCode, quote.code).I32(tag::UpdateSequence, quote.sequence);
    const int32_t bidBase = FirstPrice(quote.bids);
    PutGroup(body, tag::BidGroup, quote.bids, bidBase, true, true);
    // Without bids the base would be only FirstPrice's fallback of 0, so the asks then bring their
    // own. With bids at 20000 and asks at 20001 and INT32_MAX, the ask steps are 1 and 32767 and
    // the base field is left out.
    const bool reuse = !quote.bids.empty() && StepsFit(quote.asks, bidBase);
    PutGroup(body, tag::AskGroup, quote.asks, reuse ? bidBase : FirstPrice(quote.asks), !reuse, true);
    if (!quote.trades.empty())
        PutGroup(body, tag::TradeGroup, quote.trades, FirstPrice(quote.trades), true, false);
    PutStatistics(body, quote);
    return body.Take();
}

// Works in either encoding because prices and quantities are separate numeric fields and Array16
// adapts the broker queues to text.
std::vector<uint8_t> EncodeLegacyUpdate(const SimQuote& quote, uint8_t encoding)
{
    SimBody body(encoding);
    body.Text(tag::ProdCode, quote.code).I32(tag::UpdateSequence, quote.sequence);
    PutLegacyGroup(body, tag::LegacyBidPrice, tag::LegacyBidQty, tag::LegacyBidOrders, quote.bids);
    PutLegacyGroup(body, tag::LegacyAskPrice, tag::LegacyAskQty, tag::LegacyAskOrders, quote.asks);
    PutLegacyGroup(body, tag::LegacyTradePrice, tag::LegacyTradeQty, tag::LegacyTradeTime, quote.trades);
    PutStatistics(body, quote);
    return body.Take();
}

// The two flags come first and only on request; optional product fields are left out when empty or
// zero, so their absence means not set.
std::vector<uint8_t> EncodeStatic(const SimProduct& p, bool begin, bool end, bool withFlags, uint8_t encoding)
{
    SimBody body(encoding);
    if (withFlags)
        body.U8(tag::Begin, begin).U8(tag::End, end);
    body.Text(tag::ProdCode, p.code)
        .Text(tag::ProductName, p.name)
        .U8(tag::ProductType, static_cast<uint8_t>(p.type))
        .Text(tag::InstrumentCode, p.instrument);
    body.Text(tag::MarketCode, p.market)
        .U8(tag::Decimals, static_cast<uint8_t>(p.decimals))
        .I32(tag::LotSize, p.lot);
    body.I32IfSet(tag::TickSize, p.tick)
        .I32IfSet(tag::ExpiryTime, p.expiry)
        .I32IfSet(tag::StrikePrice, p.strike)
        .I32IfSet(tag::ContractSizeInt, p.contractSize);
    if (!p.currency.empty())
        body.Text(tag::Currency, p.currency);
    if (!p.tickTable.empty())
        body.Text(tag::TickTableId, p.tickTable);
    if (!p.underlying.empty())
        body.Text(tag::UnderlyingCode, p.underlying);
    if (p.callPut)
        body.U8(tag::CallPut, static_cast<uint8_t>(p.callPut));
    if (!p.notice.empty())
        body.Text(tag::StatusText, p.notice);
    if (!p.note.empty())
        body.Text(tag::NoteText, p.note);
    // Mode 0 is a value to send; a negative one means none.
    if (p.priceMode >= 0)
        body.U8(tag::Mode614, static_cast<uint8_t>(p.priceMode));
    return body.Take();
}

std::vector<uint8_t> EncodeBook(const std::string& code, const std::vector<SimBookEntry>& entries,
                                bool relative, int32_t base, uint8_t encoding)
{
    const size_t count = std::min<size_t>(entries.size(), 250);
    std::vector<uint8_t> wire;
    for (size_t i = 0; i < count; ++i) {
        // For absolute prices the base is 0, so the step is the price itself in 16 bits.
        const int16_t step = StepOf(entries[i].price, relative ? base : 0);
        const auto quantity = static_cast<int16_t>(entries[i].quantity);
        // Six bytes per entry, low byte first whatever the host's byte order. With base 10000, a
        // price of 10001 and a quantity of -200 give 01 00 38 FF 00 00; the sign of the quantity
        // carries the side.
        const uint8_t entry[6] = {static_cast<uint8_t>(step),
                                  static_cast<uint8_t>(step >> 8),
                                  static_cast<uint8_t>(quantity),
                                  static_cast<uint8_t>(quantity >> 8),
                                  entries[i].marked ? uint8_t{1} : uint8_t{0},
                                  0};
        wire.insert(wire.end(), entry, entry + 6);
    }
    SimBody body(encoding);
    body.Text(tag::ProdCode, code).I16(tag::Count, static_cast<int16_t>(count));
    if (relative)
        body.I32(tag::PackedBase, base);
    body.Bytes(tag::PackedEntries, wire.data(), wire.size());
    return body.Take();
}

// Sends the begin and end flags unconditionally, unlike EncodeStatic, and nothing of the product
// but its code and decimals.
std::vector<uint8_t> EncodeLongPriceProduct(const SimProduct& product, bool begin, bool end, uint8_t encoding)
{
    SimBody body(encoding);
    body.Text(tag::ProdCode, product.code)
        .U8(tag::Decimals, static_cast<uint8_t>(product.decimals))
        .U8(tag::Begin, begin)
        .U8(tag::End, end);
    return body.Take();
}

// Each field is written even when zero, so the layout of a tick does not vary with its values.
std::vector<uint8_t> EncodeTick(const std::string& code, int32_t time, int32_t price, int32_t quantity,
                                uint8_t decimals, uint8_t type, uint8_t encoding)
{
    SimBody body(encoding);
    body.I32(tag::Time, time)
        .Text(tag::ProdCode, code)
        .I32(tag::Price, price)
        .I32(tag::Qty, quantity)
        .U8(tag::Decimals, decimals)
        .U8(tag::TickerType, type)
        .I16(tag::Value94, kSimDealSourceNormal);
    return body.Take();
}

// The limit of 80 counts bytes of the string; shorter text goes out whole.
std::vector<uint8_t> EncodeServerMessage(int32_t time, int16_t type, const std::string& text,
                                         uint8_t encoding)
{
    SimBody body(encoding);
    body.I32(tag::Time, time).I16(tag::Type, type).Text(tag::MessageText, text.substr(0, 80));
    return body.Take();
}

} // namespace qm::sim
