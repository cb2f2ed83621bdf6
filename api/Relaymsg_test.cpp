/*
 * Pins the relay bodies down to tag, width and order, then checks that the readers undo the
 * writers. Layout walks a body's raw fields, so the expected lists are compared with the written
 * form itself and not with what the readers make of it. SampleEvent supplies one filled-in order
 * to both the layout test and the round trip. The remaining tests cover cut texts, the version
 * fields and bodies with nothing readable in them.
 */
#include "api/Relaymsg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Msgdata.h"

namespace {

// Every field of a binary body as (tag, length), in writing order.
std::vector<std::pair<uint16_t, uint32_t>> Layout(const TMsgData& body)
{
    std::vector<std::pair<uint16_t, uint32_t>> fields;
    // The walk ends at a null pointer, so a body without fields gives an empty list.
    for (const uint8_t* f = body.FirstField(); f != nullptr; f = body.NextField(f)) {
        uint16_t tag = 0;
        uint16_t length = 0;
        // A field starts with a two-byte tag followed by a two-byte length. memcpy reads them at
        // any address, so the fields need not be aligned.
        std::memcpy(&tag, f, 2);
        std::memcpy(&length, f + 2, 2);
        fields.emplace_back(tag, length);
    }
    return fields;
}

TRelayedOrder SampleEvent()
{
    TRelayedOrder e;
    e.serverName = "trade.example";
    e.account = "ACC1";
    e.instrument = "HSI";
    e.requestType = 2;
    TAccOrder& o = e.order;
    std::strcpy(o.ProdCode, "HSIZ6");
    o.BuySell = 'S';
    o.Qty = 3;
    o.Price = 19998;
    o.OrderNo = 4711;
    // Too large for 32 bits, so a narrowed write or read would show up in the round trip.
    o.ExtOrderNo = 1234567890123LL;
    o.Flags = 1;
    o.Status = 2;
    o.DecInPrice = 0;
    o.Byte80 = 1;
    o.OpenClose = 'O';
    o.CondType = 1;
    // Negative, so that a lost sign would be noticed.
    o.UpLevel = -5;
    std::strcpy(o.Ref, "REF");
    std::strcpy(o.Ref2, "REF2");
    return e;
}

// One writer call and the exact (tag, length) list it must produce; the name labels a failure.
// std::function lets lambdas with and without captures share one array.
struct Golden {
    const char* name;
    std::function<int(TMsgData&)> write;
    std::vector<std::pair<uint16_t, uint32_t>> fields;
};

TEST(RelayMessages, WritersPutEveryFieldInItsOrderAndWidth)
{
    const TRelayedOrder event = SampleEvent();
    // There are 28 entries here and 27 in the trade list, which lacks {2, 1}, the request type,
    // and has 27, 28 and 40 ahead of 25. The 13 for tag 505 is the length of "trade.example", so
    // changing the sample name changes both lists.
    const std::vector<std::pair<uint16_t, uint32_t>> orderFields = {
        {505, 13}, {3, 16},  {145, 16}, {2, 1},  {17, 1}, {16, 16}, {18, 4},  {19, 4},  {77, 4},  {15, 8},
        {25, 1},   {20, 4},  {78, 1},   {23, 1}, {24, 4}, {515, 1}, {509, 4}, {510, 4}, {511, 4}, {512, 4},
        {514, 4},  {27, 16}, {28, 16},  {40, 1}, {29, 1}, {624, 4}, {80, 1},  {584, 1}};
    const std::vector<std::pair<uint16_t, uint32_t>> tradeFields = {
        {505, 13}, {3, 16},  {145, 16}, {17, 1},  {16, 16}, {18, 4}, {19, 4},  {77, 4}, {15, 8},
        {27, 16},  {28, 16}, {40, 1},   {25, 1},  {20, 4},  {78, 1}, {23, 1},  {24, 4}, {515, 1},
        {509, 4},  {510, 4}, {511, 4},  {512, 4}, {514, 4}, {29, 1}, {624, 4}, {80, 1}, {584, 1}};
    const Golden cases[] = {
        {"login request",
         [](TMsgData& b) {
             return WriteRelayLogin(b, {"DEMO2", "ACC1", "trade.example"});
         },
         {{30, 16}, {3, 16}, {505, 13}, {501, 2}, {502, 8}, {503, 8}}},
        {"login reply",
         [](TMsgData& b) { return WriteRelayLoginReply(b, "DEMO2", kRelayRefused); },
         {{30, 16}, {501, 2}, {502, 8}, {503, 8}, {32, 4}}},
        {"logout reply",
         [](TMsgData& b) { return WriteRelayLogoutReply(b, "DEMO2", 0); },
         {{30, 16}, {32, 4}}},
        {"account request", [](TMsgData& b) { return WriteRelayAccount(b, "ACC1"); }, {{3, 16}}},
        {"account reply",
         [](TMsgData& b) { return WriteRelayAccountReply(b, "ACC1", 0); },
         {{3, 16}, {32, 4}}},
        {"order event", [&](TMsgData& b) { return WriteRelayOrder(b, event); }, orderFields},
        {"trade", [&](TMsgData& b) { return WriteRelayTrade(b, event); }, tradeFields},
    };
    for (const Golden& c : cases) {
        // Each case needs a fresh body: writers add to what they are given, and Layout would list
        // the earlier fields too.
        TMsgData body;
        ASSERT_EQ(c.write(body), 0) << c.name;
        EXPECT_EQ(Layout(body), c.fields) << c.name;
    }
}

TEST(RelayMessages, LoginRequestCarriesTheProgramVersionAndFixedTexts)
{
    TMsgData body;
    // The account has 22 characters and must be cut to 16; the server name has 150 and must be cut
    // to 100.
    ASSERT_EQ(WriteRelayLogin(body, {"DEMO2", "ACCOUNT-LONGER-THAN-16", std::string(150, 'n')}), 0);
    int16_t app = 0;
    double version = 0, release = 0;
    // Tags and values are spelled out as literals, so a changed constant fails here instead of
    // being followed silently.
    ASSERT_EQ(body.GetInt16(501, &app), 0);
    ASSERT_EQ(body.GetDouble(502, &version), 0);
    ASSERT_EQ(body.GetDouble(503, &release), 0);
    EXPECT_EQ(app, 3);
    EXPECT_EQ(version, 1.0);
    EXPECT_EQ(release, 8.8);
    const TRelayLogin login = ReadRelayLogin(body);
    EXPECT_EQ(login.userId, "DEMO2");
    // A full 16-byte field has no NUL, so this also checks that the reader stops at the field
    // width.
    EXPECT_EQ(login.account, "ACCOUNT-LONGER-T");
    EXPECT_EQ(login.serverName, std::string(100, 'n'));
}

TEST(RelayMessages, PushesReadBackAndWhatTheMasterNeverSendsStaysZero)
{
    const TRelayedOrder sent = SampleEvent();
    for (const bool trade : {false, true}) {
        TMsgData body;
        ASSERT_EQ(trade ? WriteRelayTrade(body, sent) : WriteRelayOrder(body, sent), 0);
        // Both passes send an event whose request type is 2, but the trade writer omits it and the
        // flag is false for a trade, so it must read back as 0.
        const TRelayedOrder read = ReadRelayedOrder(body, !trade);
        EXPECT_EQ(read.serverName, sent.serverName);
        EXPECT_EQ(read.account, "ACC1");
        EXPECT_EQ(read.instrument, "HSI");
        EXPECT_EQ(read.requestType, trade ? 0 : 2);
        const TAccOrder& o = read.order;
        EXPECT_STREQ(o.ProdCode, "HSIZ6");
        EXPECT_EQ(o.BuySell, 'S');
        EXPECT_EQ(o.Qty, 3);
        EXPECT_EQ(o.Price, 19998);
        EXPECT_EQ(o.OrderNo, 4711);
        EXPECT_EQ(o.ExtOrderNo, 1234567890123LL);
        EXPECT_EQ(o.UpLevel, -5);
        EXPECT_EQ(o.Flags, 1u);
        EXPECT_EQ(o.OpenClose, 'O');
        EXPECT_STREQ(o.Ref2, "REF2");
        // No writer puts these last three fields, so they must come back as the reader's zeros.
        EXPECT_EQ(o.Initiator[0], '\0');
        EXPECT_EQ(o.TimeStamp, 0.0);
        EXPECT_EQ(o.TradedQty, 0);
    }
}

TEST(RelayMessages, GarbageAndEmptyBodiesReadAsZeroRecords)
{
    // Two inputs share this pointer: seven bytes that no writer here produces, and the same
    // address with size 0 for an empty body.
    const uint8_t garbage[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
    for (const auto& [bytes, size] : {std::pair<const uint8_t*, uint32_t>{garbage, sizeof garbage},
                                      std::pair<const uint8_t*, uint32_t>{garbage, 0}}) {
        const TMsgData body(bytes, size);
        // The readers return plain records with no error code, so zero and empty values are what a
        // caller sees for an unreadable body.
        const TRelayedOrder read = ReadRelayedOrder(body, true);
        EXPECT_TRUE(read.account.empty());
        EXPECT_EQ(read.order.Qty, 0);
        EXPECT_EQ(read.order.ProdCode[0], '\0');
        EXPECT_EQ(ReadRelayResult(body).result, 0);
    }
}

} // namespace
