/*
 * Checks the encoders in two ways: whole bodies are compared byte for byte with shared fixtures,
 * so a change in field order fails as well as a wrong value, and other bodies are read back
 * through TMsgData to look at single fields. The compression of quantities is tested directly with
 * a table of values.
 */
#include "sim/Priceenc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "tests/support/Pricefixtures.h"

namespace {

using qm::sim::SimLevel;
using qm::sim::SimQuote;

TEST(SimPriceEncoder, PackedUpdateMatchesTheFixture)
{
    SimQuote quote;
    quote.code = "HSIZ6";
    quote.sequence = 7;
    // The quantities exercise three exponents: they become 21234, 9999 and 60001. The order count
    // 30 is compressed too, to 10003.
    quote.bids = {{20000, 123400, 1}, {19999, 9999, 2}, {19998, 1000000, 30}};
    // Both asks fit the bid base 20000, so the ask group goes without a base; with no order counts
    // it also goes without its third array.
    quote.asks = {{20001, 5, 0}, {INT32_MAX, 10, 0}};
    quote.trades = {{20001, 2, 930}};
    // Too large for 32 bits, so this takes the 8-byte form, while the turnover below takes 4
    // bytes.
    quote.volume = 5000000000LL;
    quote.turnover = 123456;
    quote.open = 19950;
    quote.session = 5;
    EXPECT_EQ(qm::sim::EncodePackedUpdate(quote), qm::testsupport::kPackedUpdate);
}

TEST(SimPriceEncoder, LegacyTextUpdateMatchesTheFixture)
{
    SimQuote quote;
    quote.code = "HSIZ6";
    quote.sequence = 8;
    // The second level's order count of 0 must produce no field, and the empty asks and trades
    // none at all.
    quote.bids = {{20010, 40, 3}, {20009, 7, 0}};
    EXPECT_EQ(qm::sim::EncodeLegacyUpdate(quote, TMsgData::kText), qm::testsupport::kLegacyTextUpdate);
}

TEST(SimPriceEncoder, StaticDataAndBooksMatchTheFixtures)
{
    qm::sim::SimProduct stock;
    stock.code = "00005";
    stock.name = "Demo Bank";
    stock.type = 4;
    stock.instrument = "HK";
    stock.market = "SEHK";
    stock.decimals = 3;
    stock.lot = 500;
    EXPECT_EQ(qm::sim::EncodeStatic(stock, true, true, true, TMsgData::kBinary),
              qm::testsupport::kStaticStock);
    // Around the base 10000 these give the steps -1, 0 and 1, and they cover a bid, a marked entry
    // and an ask with its negative quantity.
    const std::vector<qm::sim::SimBookEntry> entries = {
        {9999, 300, false}, {10000, 500, true}, {10001, -200, false}};
    EXPECT_EQ(qm::sim::EncodeBook("HSIZ6", entries, true, 10000, TMsgData::kBinary),
              qm::testsupport::kRelativeBook);
}

// Money figures need the product's currency and contract size; a product
// without them is described as before.
TEST(SimPriceEncoder, StaticDataCarriesCurrencyAndContractSizeWhenSet)
{
    qm::sim::SimProduct future;
    future.code = "HSIZ6";
    future.currency = "HKD";
    future.contractSize = 50;
    const std::vector<uint8_t> wire = qm::sim::EncodeStatic(future, true, true, true, TMsgData::kBinary);
    const TMsgData body(static_cast<const void*>(wire.data()), static_cast<uint32_t>(wire.size()));
    char currency[5] = {};
    uint32_t length = 0;
    const void* field = body.FindField(tag::Currency, &length);
    // Stops the test here on a missing field, since the copy below would read through a null
    // pointer.
    ASSERT_NE(field, nullptr);
    // At most 4 of the 5 zeroed bytes are filled, which keeps the string terminated.
    std::memcpy(currency, field, std::min<uint32_t>(length, 4));
    EXPECT_STREQ(currency, "HKD");
    int32_t size = 0;
    EXPECT_EQ(body.GetInt32(tag::ContractSizeInt, &size), 0);
    EXPECT_EQ(size, 50);

    // The same product with both values unset: the fields must be absent, not present with an
    // empty or zero value.
    future.currency.clear();
    future.contractSize = 0;
    const std::vector<uint8_t> plain = qm::sim::EncodeStatic(future, true, true, true, TMsgData::kBinary);
    const TMsgData without(static_cast<const void*>(plain.data()), static_cast<uint32_t>(plain.size()));
    EXPECT_EQ(without.FindField(tag::Currency, &length), nullptr);
    EXPECT_EQ(without.FindField(tag::ContractSizeInt, &length), nullptr);
}

TEST(SimPriceEncoder, CompressedQuantitiesTakeTheLargestExactPower)
{
    // 10 must prefer the higher exponent to a plain 10, and 12345678 has no exact form, so it is
    // cut to 1234 x 10^4.
    const struct {
        int32_t value;
        uint16_t wire;
    } cases[] = {{0, 0},          {7, 7},           {9999, 9999},     {10, 10001},
                 {123400, 21234}, {1000000, 60001}, {12345678, 41234}};
    for (const auto& c : cases)
        EXPECT_EQ(qm::sim::CompressNumber(c.value), c.wire) << c.value;
}

} // namespace

// A text payload holds no NUL byte: a stock's broker queues go out in a
// text body as their tag once per entry, each entry's decimal text.
TEST(SimPriceEncoder, TextUpdateCarriesBrokerQueuesAsDecimalEntries)
{
    SimQuote quote;
    quote.code = "00005";
    quote.bids = {{6500, 400, 2}};
    // -2 needs the signed path, and 0 must appear as the digit rather than as a NUL byte or a
    // dropped entry.
    quote.bidBrokers = {1234, -2, 0};
    quote.askBrokers = {4321};
    const std::vector<uint8_t> body = qm::sim::EncodeLegacyUpdate(quote, TMsgData::kText);
    EXPECT_EQ(std::count(body.begin(), body.end(), uint8_t{0}), 0);
    const TMsgData reader(TMsgData::kText, static_cast<const void*>(body.data()),
                          static_cast<uint32_t>(body.size()));
    std::vector<std::string> bids;
    std::vector<std::string> asks;
    const uint8_t* at = body.data();
    uint32_t remaining = static_cast<uint32_t>(body.size());
    uint16_t tag = 0;
    uint32_t size = 0;
    // Walks the body field by field because a queue repeats its tag. The loop steps over the data
    // only; the remaining size is passed by address so that the parser can account for what
    // precedes the data. A null result ends the walk.
    while (const uint8_t* data = reader.ParseTextField(at, &remaining, &tag, &size)) {
        const std::string text(reinterpret_cast<const char*>(data), size);
        if (tag == tag::BidBrokerQueue)
            bids.push_back(text);
        else if (tag == tag::AskBrokerQueue)
            asks.push_back(text);
        at = data + size;
        remaining -= size;
    }
    EXPECT_EQ(bids, (std::vector<std::string>{"1234", "-2", "0"}));
    EXPECT_EQ(asks, std::vector<std::string>{"4321"});
    // The count field must agree with the three entries found.
    EXPECT_EQ(reader.IntValue(tag::BidBrokerCount), 3);
}
