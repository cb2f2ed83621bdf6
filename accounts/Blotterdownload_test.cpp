/*
 * Checks the blotter download without a network: pages are built as text and given to the parser,
 * and the status mode and page address are compared with expected values. Page wraps records in a
 * header with a matching length, so a case fails for the reason it names and not for a bad header.
 * The two sample records complement each other, the second filling fields that are 0 in the first.
 * The address test changes the global user rights and clears them again.
 */
#include "accounts/Blotterdownload.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Rights.h"

namespace {

// Two records in the page's field order; the first follows the header on
// the first line.
constexpr const char* kFirst = "ACC1,1001,900000001,HSIZ6,B,2,20050,1765432100,9,0,0,0,0,U,x,2,REF1,REF2,O,3,"
                               "TRADER1,11,12,13,14,515,8,GW1,AE01,0,5000001,3,1765432199";
// Its time stamp has a fraction, its external number is 0 and its references are empty, which the
// first record does not cover.
constexpr const char* kSecond = "ACC2,1002,0,00005,S,400,62500,1765432200.5,1,6,4,20261231,62000,D,x,0,,,C,0,"
                                "TRADER2,0,0,0,0,0,0,,AE02,3,5000002,1,1765432299";

// The page as the broker writes it: the announced length counts the whole text.
std::string Page(const std::string& records, const char* status = "0")
{
    // The length counts its own digits, so it is raised until it agrees with itself. For no
    // records the tail ":0:x:" has 5 characters: 5 becomes 1 + 5 = 6, which holds, and the page is
    // "6:0:x:".
    const std::string tail = std::string(":") + status + ":x:" + records;
    size_t length = tail.size();
    while (std::to_string(length).size() + tail.size() != length)
        length = std::to_string(length).size() + tail.size();
    return std::to_string(length) + tail;
}

// Stops at 16 characters because a full field has no terminator; the array reference accepts
// fields of exactly that size.
std::string Text(const char (&field)[16])
{
    return std::string(field, strnlen(field, sizeof field));
}

TEST(TradeBlotterDownload, EveryFieldGoesToItsPlace)
{
    std::vector<TTradeBlotter> entries;
    // The mixed line ends are deliberate input: the "\r" must not stay in the last field, and the
    // final newline must not add a third record.
    ASSERT_TRUE(ParseTradeBlotterDownload(Page(std::string(kFirst) + "\r\n" + kSecond + "\n"), entries));
    ASSERT_EQ(entries.size(), 2u);
    const TTradeBlotter& a = entries[0];
    const TAccOrder& o = a.Order;
    EXPECT_EQ(Text(a.AccNo), "ACC1");
    EXPECT_EQ(Text(a.AENo), "AE01");
    EXPECT_EQ(a.BlotterId, 5000001);
    EXPECT_EQ(a.Version, 3);
    EXPECT_EQ(a.UpdateTime, 1765432199);
    EXPECT_EQ(o.OrderNo, 1001);
    EXPECT_EQ(o.ExtOrderNo, 900000001);
    EXPECT_EQ(Text(o.ProdCode), "HSIZ6");
    EXPECT_EQ(o.BuySell, 'B');
    EXPECT_EQ(o.Qty, 2);
    EXPECT_EQ(o.Price, 20050);
    EXPECT_EQ(o.TimeStamp, 1765432100);
    EXPECT_EQ(o.Status, 9);
    EXPECT_EQ(o.StopType, 'U');
    EXPECT_EQ(o.TradedQty, 2);
    EXPECT_EQ(Text(o.Ref), "REF1");
    EXPECT_EQ(Text(o.Ref2), "REF2");
    EXPECT_EQ(o.OpenClose, 'O');
    EXPECT_EQ(o.Byte80, 3);
    EXPECT_EQ(Text(o.Initiator), "TRADER1");
    EXPECT_EQ(o.UpLevel, 11);
    EXPECT_EQ(o.UpPrice, 12);
    EXPECT_EQ(o.DownLevel, 13);
    EXPECT_EQ(o.DownPrice, 14);
    EXPECT_EQ(o.SchedTime, 515);
    EXPECT_EQ(o.CondType, 8);
    EXPECT_EQ(Text(o.Code548), "GW1");
    const TAccOrder& b = entries[1].Order;
    EXPECT_EQ(b.TimeStamp, 1765432200.5);
    EXPECT_EQ(b.OrderType, 6);
    EXPECT_EQ(b.ValidType, 4);
    EXPECT_EQ(b.SpecTime, 20261231);
    EXPECT_EQ(b.StopPrice, 62000);
    EXPECT_EQ(b.DecInPrice, 3);
    EXPECT_EQ(Text(entries[1].AENo), "AE02");
}

TEST(TradeBlotterDownload, HeaderAndShortRecords)
{
    // Records are separated by a bare newline here and the last one has none, which must read the
    // same.
    const std::string good = Page(std::string(kFirst) + "\n" + kSecond);
    std::string longer = good;
    longer.insert(longer.find(':'), "0"); // announces ten times the length
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
        size_t entries;
    } cases[] = {
        {"both records", good, true, 2},
        {"an empty blotter", Page(""), true, 0},
        {"a refusing status", Page(kFirst, "1"), false, 0},
        {"a wrong length", longer, false, 0},
        {"no header", kFirst, false, 0},
        {"a short record ends the reading", Page(std::string(kFirst) + "\nACC2,1002,0\n" + kSecond), true, 1},
        {"a short first record", Page(std::string("ACC1,1001\n") + kSecond), true, 0},
    };
    for (const Case& c : cases) {
        // Three stale entries go in, so the count also shows that the parser empties the list,
        // even when it refuses the header. A short line keeps the page accepted but hides the
        // complete record behind it.
        std::vector<TTradeBlotter> entries(3);
        EXPECT_EQ(ParseTradeBlotterDownload(c.text, entries), c.accepted) << c.name;
        EXPECT_EQ(entries.size(), c.entries) << c.name;
    }
}

TEST(TradeBlotterDownload, StatusModeAndPageAddress)
{
    // Rights are global and may be left over from another test, hence the clearing before the
    // first check.
    UserRights.Clear();
    EXPECT_EQ(TradeBlotterStatusMode(), 15) << "deleted orders too";
    SetRight(Right::BlotterBaseStatusOnly, true);
    EXPECT_EQ(TradeBlotterStatusMode(), 7);
    UserRights.Clear();
    EXPECT_EQ(TradeBlotterDownloadUrl("", 7, "DEALER1"), "");
    const std::string url = TradeBlotterDownloadUrl("https://data.example", 15, "DEALER1");
    // rfind from position 0 matches at the start only, so this is a prefix test: the page's own
    // parameters come before those added by BuildWebQuery.
    EXPECT_EQ(url.rfind("https://data.example/load_tradeblotter.php?statmode=15&httpzip=1&lang=", 0), 0u)
        << url;
    EXPECT_NE(url.find("&user_id=DEALER1"), std::string::npos) << url;
    EXPECT_NE(url.find("&time="), std::string::npos) << "signed with the web key: " << url;
}

} // namespace
