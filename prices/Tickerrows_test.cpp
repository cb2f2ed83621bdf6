/*
 * Checks the one-product trade list and the cell, file name and file texts made from its records.
 * The cases build records through Tick and fixed local times through LocalTime, so expected
 * strings can be written out in full. The list tests follow a record from Add through SyncRows to
 * TrimRows, an order that matters because records leave the front only at the trim. The text tests
 * compare whole strings, spaces and line ends included.
 */
#include "prices/Tickerrows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

namespace {

TTickerData Tick(const char* code, int32_t price, time_t time = 1700000000, char mark = 0)
{
    // Value-initialised, so fields that no argument sets, such as OwnTrade, start at zero.
    TTickerData tick{};
    // strncpy pads a short code with zeros and writes no terminator when the code fills the field.
    std::strncpy(tick.ProdCode, code, sizeof tick.ProdCode);
    tick.Price = price;
    tick.Qty = 5;
    tick.Time = static_cast<int32_t>(time);
    tick.TickerType = 1;
    tick.Code640[0] = mark;
    return tick;
}

time_t LocalTime(int hour, int minute, int second)
{
    std::tm parts{};
    parts.tm_year = 2026 - 1900;
    // tm_mon counts from 0, so 11 is December and the expected file names carry 20261214.
    parts.tm_mon = 11;
    parts.tm_mday = 14;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // -1 lets mktime work out daylight saving itself, so the hour asked for is the hour shown.
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

TEST(TickerRows, ListsOnlyEnabledRecordsOfItsProduct)
{
    struct Case {
        const char* name;
        const char* product;
        const char* tickCode;
        bool enabled;
        bool listed;
    };
    // Each case gets a fresh list, and the result of Add must agree with the count: a refused
    // record leaves nothing behind.
    const Case cases[] = {
        {"own product", "HSIZ6", "HSIZ6", true, true},
        {"another product", "HSIZ6", "HSIF7", true, false},
        {"trade class disabled", "HSIZ6", "HSIZ6", false, false},
        {"no product yet", "", "HSIZ6", true, false},
        {"16-character code kept whole", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", true, true},
    };
    for (const Case& c : cases) {
        TTickerRows rows;
        rows.SetProduct(c.product);
        EXPECT_EQ(rows.Add(Tick(c.tickCode, 100), c.enabled), c.listed) << c.name;
        EXPECT_EQ(rows.Count(), c.listed ? 1 : 0) << c.name;
    }
}

TEST(TickerRows, ProductChangeRestartsEmptyButTheSameProductKeepsTheList)
{
    TTickerRows rows;
    ASSERT_TRUE(rows.SetProduct("HSIZ6"));
    rows.Add(Tick("HSIZ6", 100), true);
    EXPECT_FALSE(rows.SetProduct("HSIZ6"));
    EXPECT_EQ(rows.Count(), 1);
    EXPECT_TRUE(rows.SetProduct("HSIF7"));
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(rows.ShownCount(), 0);
}

TEST(TickerRows, AThousandRecordsLeave999RowsWithTheNewestLast)
{
    TTickerRows rows;
    rows.SetProduct("HSIZ6");
    rows.Add(Tick("HSIZ6", 1), true);
    EXPECT_EQ(rows.SyncRows(), 1);
    EXPECT_EQ(rows.SyncRows(), std::nullopt); // nothing new
    for (int32_t price = 2; price <= 1000; ++price)
        rows.Add(Tick("HSIZ6", price), true);
    // The list holds 1000 records here, as Add drops none of them, yet the step reports the cap.
    EXPECT_EQ(rows.SyncRows(), kTickerMaxRows); // 999 new at once
    // 1000 - 999 = 1 record goes, the one priced 1, so price 2 becomes index 0.
    EXPECT_EQ(rows.TrimRows(), 1);
    EXPECT_EQ(rows.Count(), kTickerMaxRows);
    EXPECT_EQ(rows.At(0).Price, 2);
    EXPECT_EQ(rows.At(kTickerMaxRows - 1).Price, 1000);
    EXPECT_EQ(rows.TrimRows(), 0);
}

TEST(TickerRows, CellTexts)
{
    TTickerData own = Tick("HSIZ6", 20001, LocalTime(9, 15, 7), 'B');
    own.OwnTrade = 1;
    own.TickerType = 5;
    const TTickerData plain = Tick("HSIZ6", 20001, LocalTime(0, 0, 0));
    struct Case {
        const char* name;
        const TTickerData& tick;
        int32_t column;
        std::optional<int32_t> rowNumber;
        const char* text;
    };
    // The price text keeps two spaces before the mark; without a mark it ends in four spaces. Type
    // 5 gives INT as the source, type 1 gives nothing.
    const Case cases[] = {
        {"own trade mark", own, tcOwnTrade, std::nullopt, "*"},
        {"row number with the test menu", own, tcOwnTrade, 7, "7"},
        {"not an own trade", plain, tcOwnTrade, std::nullopt, ""},
        {"price with side mark", own, tcPrice, std::nullopt, "20001  B"},
        {"price without side mark", plain, tcPrice, std::nullopt, "20001    "},
        {"log time", own, tcLogTime, std::nullopt, "09:15:07"},
        {"midnight shows no time", plain, tcLogTime, std::nullopt, ""},
        {"deal source", own, tcDealSrc, std::nullopt, "INT"},
        {"normal deal has no source", plain, tcDealSrc, std::nullopt, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TickerCellText(c.tick, c.column, c.rowNumber), c.text) << c.name;
}

TEST(TickerFile, NamesAndPaths)
{
    EXPECT_EQ(TickerFileName("Ticker", "HSIZ6", LocalTime(10, 0, 0), false), "Ticker_HSIZ6_20261214");
    EXPECT_EQ(TickerFileName("Ticker", "HSIZ6", LocalTime(10, 0, 0), true), "Ticker_HSIZ6_20261214_GMT");
    // The dot in the folder my.data must survive while both .old and .txt are cut from the name.
    EXPECT_EQ(TickerSavePath("/home/u/my.data/Ticker_HSIZ6.old.txt", true),
              "/home/u/my.data/Ticker_HSIZ6.csv");
    EXPECT_EQ(TickerSavePath("/home/u/my.data/Ticker", false), "/home/u/my.data/Ticker.txt");
}

TEST(TickerFile, TextKeepsFullTimesAndAnEmptyMarkColumn)
{
    const std::vector<std::string> headers = {"Log Time", "Product", "Price", "Buy/Sell", "Qty", "Deal Src"};
    const std::vector<TTickerData> ticks = {Tick("HSIZ6", 20001, LocalTime(0, 0, 0)),
                                            Tick("HSIZ6", 20002, LocalTime(9, 30, 0), 'S')};
    // Midnight is written in full here although its grid cell is blank, and a missing mark becomes
    // one space.
    EXPECT_EQ(TickerFileText(ticks, headers, false, true), "Log Time,Product,Price,Buy/Sell,Qty,Deal Src\r\n"
                                                           "2026/12/14 00:00:00,HSIZ6,20001, ,5,\r\n"
                                                           "2026/12/14 09:30:00,HSIZ6,20002,S,5,\r\n");
    // The expected 01:30 for 09:30 local time holds where the local zone is eight hours ahead of
    // UTC.
    const std::string gmt = TickerFileText({ticks[1]}, headers, true, false);
    EXPECT_NE(gmt.find("2026/12/14 01:30:00;HSIZ6;20002;S;5;\r\n"), std::string::npos) << gmt;
}

} // namespace
