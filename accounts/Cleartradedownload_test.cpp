/*
 * Checks the page reader and the address builder on made-up text, without any network request.
 * TradeLine makes a record whose values reveal their position and ClearTradePage puts a header
 * with a matching length around it, so the tests can break one thing at a time. They cover field
 * placement, the status field of each page, refused pages and the order part of the address.
 */
#include "accounts/Cleartradedownload.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One trade in the page's field order: every field carries its own number
// where the reader takes it, so a field read from the wrong place shows.
std::string TradeLine(const char* status15 = "15", const char* status24 = "24")
{
    std::vector<std::string> f(58);
    // Index i holds i + 1, so a numeric field read from f[15] must come out as 16.
    for (int i = 0; i < 58; ++i)
        f[i] = std::to_string(i + 1);
    f[2] = "ACC1";
    // Too large for 32 bits and with a fraction, to show that the reader keeps the wide number and
    // drops the .7.
    f[4] = "900000000005.7";
    f[5] = "HSIZ6";
    f[6] = "S";
    f[9] = "7000000000010";
    f[14] = status15;
    f[23] = status24;
    f[26] = "TRADER27";
    f[29] = "AMS-TEXT30";
    f[32] = "GW33";
    f[34] = "1765432100.5";
    f[38] = "REF39";
    f[39] = "REF40";
    f[40] = "C";
    f[44] = "C45";
    std::string line = f[0];
    for (int i = 1; i < 58; ++i)
        line += "," + f[i];
    return line;
}

std::string ClearTradePage(const std::string& records, const char* status = "0")
{
    const std::string tail = std::string(":") + status + ":x:" + records;
    size_t length = tail.size();
    // The length counts its own digits, so it is recomputed until it agrees with itself. For a
    // tail of 98 characters it goes 98, 100, 101 and stops, as 3 digits and 98 characters make
    // 101.
    while (std::to_string(length).size() + tail.size() != length)
        length = std::to_string(length).size() + tail.size();
    return std::to_string(length) + tail;
}

std::string ClearTradeText(const char* field, size_t size)
{
    // A code may fill its whole array without an end mark, so the scan stops at the given size.
    return std::string(field, strnlen(field, size));
}

TEST(ClearTradeDownload, EveryFieldGoesToItsPlace)
{
    std::vector<TTradeLogData> trades;
    ASSERT_TRUE(ParseClearTradeDownload(ClearTradePage(TradeLine()), TClearTradePage::AllTrades, trades));
    ASSERT_EQ(trades.size(), 1u);
    const TTradeLogData& t = trades[0];
    const TAccOrder& o = t.Order;
    EXPECT_EQ(t.Sequence, 1);
    EXPECT_EQ(t.Time, 2);
    EXPECT_EQ(ClearTradeText(t.AccNo, 16), "ACC1");
    EXPECT_EQ(o.OrderNo, 4);
    EXPECT_EQ(o.ExtOrderNo, 900000000005);
    EXPECT_EQ(ClearTradeText(o.ProdCode, 16), "HSIZ6");
    EXPECT_EQ(o.BuySell, 'S');
    EXPECT_EQ(o.Qty, 8);
    EXPECT_EQ(o.Price, 9);
    EXPECT_EQ(t.TradeNo, 7000000000010);
    EXPECT_EQ(t.Value94, 16);
    EXPECT_EQ(ClearTradeText(o.Initiator, 16), "TRADER27");
    EXPECT_EQ(ClearTradeText(t.TradeText, 40), "AMS-TEXT30");
    EXPECT_EQ(ClearTradeText(o.Code548, 16), "GW33");
    EXPECT_EQ(t.Value551, 34);
    EXPECT_EQ(o.TimeStamp, 1765432100.5);
    EXPECT_EQ(o.OrderType, 36);
    EXPECT_EQ(o.ValidType, 37);
    EXPECT_EQ(o.SpecTime, 38);
    EXPECT_EQ(ClearTradeText(o.Ref, 16), "REF39");
    EXPECT_EQ(ClearTradeText(o.Ref2, 16), "REF40");
    EXPECT_EQ(o.OpenClose, 'C');
    EXPECT_EQ(ClearTradeText(t.Code582, 16), "C45");
    EXPECT_EQ(t.Value583, 46);
    EXPECT_EQ(o.DecInPrice, 54);
    EXPECT_EQ(o.TradedQty, 57);
    // No page field feeds this one, so it must keep the zero of a fresh record.
    EXPECT_EQ(t.RunningPos, 0);
}

TEST(ClearTradeDownload, EachPageTakesTheStatusFromItsOwnField)
{
    std::vector<TTradeLogData> trades;
    ASSERT_TRUE(
        ParseClearTradeDownload(ClearTradePage(TradeLine("9", "5")), TClearTradePage::AllTrades, trades));
    EXPECT_EQ(trades.at(0).Order.Status, 9);
    ASSERT_TRUE(
        ParseClearTradeDownload(ClearTradePage(TradeLine("9", "5")), TClearTradePage::OneOrder, trades));
    // The same vector is passed again, and finding 5 at index 0 shows that a reading replaces the
    // old trades instead of adding to them.
    EXPECT_EQ(trades.at(0).Order.Status, 5);
}

TEST(ClearTradeDownload, AShortTradeEndsTheReadingAndABadHeaderRefusesThePage)
{
    const std::string good = TradeLine();
    // Cutting from the last comma leaves 57 fields, one too few.
    const std::string shortLine = good.substr(0, good.rfind(','));
    std::vector<TTradeLogData> trades;
    ASSERT_TRUE(ParseClearTradeDownload(ClearTradePage(good + "\r\n" + good + "\n" + shortLine + "\n" + good),
                                        TClearTradePage::AllTrades, trades));
    // Both line endings are accepted. The third trade is short, so the good fourth one is not
    // reached and two remain.
    EXPECT_EQ(trades.size(), 2u);

    const struct {
        const char* name;
        std::string text;
    } refused[] = {
        {"status not 0", ClearTradePage(good, "1")},
        {"length off by one", "1" + ClearTradePage(good)},
        {"Access Denied", "Access Denied"},
        {"empty", ""},
    };
    for (const auto& c : refused) {
        // One old trade is put in first, so that the empty check proves a refusal clears the
        // vector.
        trades.assign(1, TTradeLogData{});
        EXPECT_FALSE(ParseClearTradeDownload(c.text, TClearTradePage::AllTrades, trades)) << c.name;
        EXPECT_TRUE(trades.empty()) << c.name;
    }
}

TEST(ClearTradeDownload, TheAddressCarriesTheAccountAndTheOrderOnlyAboveZero)
{
    EXPECT_EQ(ClearTradeDownloadUrl("", "ACC1", -1, "U1"), "");
    const struct {
        int32_t orderNo;
        bool withOrder;
    } cases[] = {{-1, false}, {0, false}, {17, true}};
    for (const auto& c : cases) {
        const std::string url = ClearTradeDownloadUrl("https://web.example", "AC C&1", c.orderNo, "U1");
        // A search from position 0 backwards can only match at the start, so this tests the
        // prefix; the space and the ampersand of the account must arrive escaped.
        EXPECT_EQ(url.rfind("https://web.example/load_cleartrade.php?acc_no=AC%20C%261&httpzip=1&lang=", 0),
                  0u)
            << url;
        EXPECT_NE(url.find("&user_id=U1"), std::string::npos) << url;
        const size_t order = url.find("&acc_order_no=17");
        EXPECT_EQ(order != std::string::npos, c.withOrder) << url;
        if (c.withOrder) {
            // The order number must be the very end of the address, with nothing behind it.
            EXPECT_EQ(order + std::strlen("&acc_order_no=17"), url.size()) << url;
        }
    }
}

} // namespace
