/*
 * Feeds hand-made trades, pushes and ticks to the trade and ticker logs and checks the global
 * lists, the pop-ups and the link traffic that result. The base fixture creates the lists for
 * account C1 and installs itself and a recording host behind the seams, so what the module asks of
 * its surroundings lands in plain test members. Further fixtures add a day file in a temporary
 * folder, a recording information link, and an order under the watchdog. Time passes only when a
 * test moves the fake clock, and the polling functions are called by hand.
 */
#include "links/Clientlog.h"

#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Pricetestkit.h"
#include "links/Replymsg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Builds an own trade that can pair with a push from MakePush: both derive the external order
// number as 5000 + orderNo, so the default order 7 gives 5007 on either side. The account is
// copied without its terminator, which works because the record starts zeroed and the name is
// shorter than the field.
TTradeLogData MakeTrade(int32_t sequence, int64_t tradeNo, char side, int32_t qty, int32_t price = 100,
                        const char* code = "HSIZ6", int32_t orderNo = 7, const char* account = "C1")
{
    TTradeLogData t{};
    t.Sequence = sequence;
    // Sequence 1 gives 1001, the fixed time of MakePush; the pop-up test relies on these values
    // when it moves AccountLoadTime.
    t.Time = 1000 + sequence;
    t.TradeNo = tradeNo;
    std::memcpy(t.AccNo, account, std::strlen(account));
    t.Order.OrderNo = orderNo;
    t.Order.ExtOrderNo = 5000 + orderNo;
    t.Order.BuySell = side;
    t.Order.Qty = qty;
    t.Order.Price = price;
    qm::CopyCode(t.Order.ProdCode, code);
    return t;
}

// The counterpart of MakeTrade without sequence or trade number: a push is paired by order id and
// price, and its quantity may cover just a part of the own trade.
TCompanyTradeData MakePush(int32_t qty, int32_t price = 100, int32_t orderNo = 7)
{
    TCompanyTradeData c{};
    c.Time = 1001;
    std::memcpy(c.AccNo, "C1", 2);
    c.Order.ExtOrderNo = 5000 + orderNo;
    c.Order.Price = price;
    c.Order.Qty = qty;
    c.Order.BuySell = 'B';
    qm::CopyCode(c.Order.ProdCode, "HSIZ6");
    return c;
}

// Records the pop-ups' and the questions' texts; questions get the
// fixture's answer.
class ClientLogIoHost final : public qm::TCommonioHost {
  public:
    // Keeps references, not copies, so a test can change the answer after the host is installed
    // and the next question already gets it.
    ClientLogIoHost(std::vector<std::string>& popups, int& answer) : popups_(popups), answer_(answer) {}
    void QueuePopup(const std::string& text, const std::string&) override { popups_.push_back(text); }
    int AskYesNoPopup(const std::string& text, const std::string&) override
    {
        // Questions go into the same vector as plain pop-ups, so a test that expects no pop-up
        // also catches an unexpected question.
        popups_.push_back(text);
        return answer_;
    }

  private:
    std::vector<std::string>& popups_;
    int& answer_;
};

// A fresh set of lists for the current account "C1", pop-ups and questions
// recorded; the fixture is the shell, with a clock the test moves.
class ClientLog : public qm::test::PriceStoreTest, public TClientLogHost, public TReplyMsgHost {
  protected:
    // Each token keeps one seam pointed at this fixture or its host until TearDown releases it.
    qm::SeamToken replyMsgToken_;
    qm::SeamToken clientLogToken_;
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        // The lists are null until this succeeds; ASSERT stops the set-up here, before a test
        // could dereference them.
        ASSERT_EQ(InitClientLogData(), 0);
        // The account is a global, so the field is cleared whole before the two characters go in;
        // that also leaves them terminated.
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        std::memcpy(ClientAcc.AccNo, "C1", 2);
        AccountLoadTime = 0;
        clientLogToken_ = ClientLogHost.Install(*this);
        commonioToken_ = qm::CommonioHost.Install(io_);
        replyMsgToken_ = ReplyMsgHost.Install(*this);
    }
    void TearDown() override
    {
        // The seams are released in reverse order of installation and before the lists are freed,
        // so the module no longer points at a fixture about to be destroyed.
        replyMsgToken_.Release();
        commonioToken_.Release();
        clientLogToken_.Release();
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        AccountLoadTime = 0;
        // The option is global and TickerFile turns it on; left set, it would make later tests
        // write ticks to a day file.
        MachineOptions.EnableFileTicker = false;
        FreeClientLogData();
        PriceStoreTest::TearDown();
    }
    // Returns copies, so the result stays valid when the list is changed or cleared afterwards.
    static std::vector<TCompanyTradeData> CompanyTrades()
    {
        std::vector<TCompanyTradeData> all;
        for (int32_t i = 0; i < CompanyTradeList->Count(); ++i)
            all.push_back(*CompanyTradeList->At(i));
        return all;
    }

    uint32_t NowMs() override { return nowMs; }
    void ReloadCurrentAccount() override { ++reloads; }
    void TraderApiAeDoneTrade(const TTradeLogData& trade) override
    {
        aeTradesForwarded.push_back(trade.TradeNo);
    }
    // Trade pop-ups arrive through the reply message host and are kept apart from the watchdog's
    // texts in popups, so each kind can be counted alone.
    void QueueMessage(std::string_view text, std::string_view, int32_t, int32_t, int32_t) override
    {
        tradePopups.emplace_back(text);
    }

    uint32_t nowMs = 100000;
    int reloads = 0;
    int answer = kIdNo;
    std::vector<std::string> popups;
    // Declared after popups and answer, to which it holds references, so it is destroyed before
    // them.
    ClientLogIoHost io_{popups, answer};
    std::vector<std::string> tradePopups;
    std::vector<int64_t> aeTradesForwarded;
};

// The running position is kept per product: HSIZ6 goes 5, then 5 - 8 = -3, while the MHIZ6 trade
// in between stands at its own 9.
TEST_F(ClientLog, OwnTradesKeepARunningPositionAndDropRepeats)
{
    AddClearTrade(MakeTrade(1, 11, 'B', 5));
    AddClearTrade(MakeTrade(2, 12, 'B', 9, 100, "MHIZ6"));
    AddClearTrade(MakeTrade(3, 13, 'S', 8));
    AddClearTrade(MakeTrade(3, 13, 'S', 8));                           // pushed again
    AddClearTrade(MakeTrade(4, 14, 'B', 1, 100, "HSIZ6", 7, "OTHER")); // not the current account
    ASSERT_EQ(TradeLogList->Count(), 3);
    EXPECT_EQ(TradeLogList->At(0)->RunningPos, 5);
    EXPECT_EQ(TradeLogList->At(1)->RunningPos, 9);
    EXPECT_EQ(TradeLogList->At(2)->RunningPos, -3);

    TTradeLogData changed = MakeTrade(3, 13, 'S', 8);
    std::memcpy(changed.TradeText, "corrected", 9);
    EXPECT_EQ(UpdateClearTrade(changed), 0);
    EXPECT_STREQ(TradeLogList->At(2)->TradeText, "corrected");
    // Sequence 3 is listed, but with trade number 13; the differing number 99 is enough for the
    // update to find nothing.
    EXPECT_EQ(UpdateClearTrade(MakeTrade(3, 99, 'S', 8)), -1);
}

// An own trade first uses up the pushes with its order id and price, and only the uncovered rest
// becomes an entry of its own. With a push of 4 and an own trade of 10, the 4 ends with source O
// and the remaining 6 is added with source L.
TEST_F(ClientLog, CompanyTradesMatchPushesAndOwnTradesByQuantity)
{
    struct Case {
        const char* name;
        std::vector<int32_t> pushesFirst; // then an own trade of 10
        // Quantity and Source of each company trade, in list order.
        std::vector<std::pair<int32_t, char>> expected;
    };
    const Case cases[] = {
        {"push of 10 first", {10}, {{10, 'O'}}},
        {"push of 4 first", {4}, {{4, 'O'}, {6, 'L'}}},
        {"pushes of 4 and 6", {4, 6}, {{4, 'O'}, {6, 'O'}}},
        {"no push", {}, {{10, 'L'}}},
    };
    for (const Case& c : cases) {
        // Both lists must be emptied for each case: every case adds the same own trade, which
        // would be dropped as a repeat if the former one were still listed.
        CompanyTradeList->ClearList();
        TradeLogList->ClearList();
        for (int32_t qty : c.pushesFirst)
            AddCompanyTrade(MakePush(qty));
        AddClearTrade(MakeTrade(1, 11, 'B', 10));
        const auto all = CompanyTrades();
        ASSERT_EQ(all.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].Order.Qty, c.expected[i].first) << c.name;
            EXPECT_EQ(all[i].Source, c.expected[i].second) << c.name;
        }
    }
    // A push after the own trade is matched by it; at another price it is not.
    CompanyTradeList->ClearList();
    TradeLogList->ClearList();
    AddClearTrade(MakeTrade(1, 11, 'B', 10));
    // The own trade has already entered its 10 as a company trade, so this push adds nothing.
    // Together with the unmatched push at 101 that makes the two entries.
    AddCompanyTrade(MakePush(10));
    AddCompanyTrade(MakePush(3, 101));
    ASSERT_EQ(CompanyTradeList->Count(), 2);
    EXPECT_EQ(CompanyTradeList->At(1)->Order.Price, 101);
}

TEST_F(ClientLog, TradePopUpsFollowTheAccountLoad)
{
    AddCompanyTrade(MakePush(2)); // before any account load: shown
    EXPECT_EQ(tradePopups.size(), 1u);
    // The trade below has time 1000 + 1 = 1001, equal to the load time, so the bound is inclusive:
    // only earlier trades count as part of the load.
    AccountLoadTime = 1001;
    AddClearTrade(MakeTrade(1, 11, 'B', 5)); // its own company trade, at the load time: shown
    EXPECT_EQ(tradePopups.size(), 2u);
    // Trade 2 has time 1002, before 5000, so it stays silent.
    AccountLoadTime = 5000;
    AddClearTrade(MakeTrade(2, 12, 'B', 5)); // from the initial load
    // With the load time back at 1, trade 3 at 1003 would pop up by its time; the flag alone holds
    // it back.
    SuppressTradePopups = true;
    AccountLoadTime = 1;
    AddClearTrade(MakeTrade(3, 13, 'B', 5));
    SuppressTradePopups = false;
    EXPECT_EQ(tradePopups.size(), 2u);
}

// A confirmation is identified by sequence, side and gateway code together. The second identical
// record is dropped, while the same sequence on the sell side is a new entry, which gives two.
TEST_F(ClientLog, ConfirmationsAreKeptOnceAndTakeStatusUpdates)
{
    TTradeRepLogData r{};
    r.Sequence = 4;
    r.BuySell = 'B';
    std::memcpy(r.Code548, "GW", 2);
    AddConfNewTrade(r);
    AddConfNewTrade(r);
    r.BuySell = 'S';
    AddConfNewTrade(r);
    ASSERT_EQ(ConfTradeList->Count(), 2);
    // Status 20 sets Remarked and status 9 below takes it back, so the mark follows the latest
    // status instead of sticking.
    EXPECT_EQ(UpdateTradeLogStatus(4, 0, 'B', "GW", 20), 0);
    EXPECT_EQ(ConfTradeList->At(0)->Status, 20);
    EXPECT_EQ(ConfTradeList->At(0)->Remarked, 1);
    EXPECT_EQ(UpdateTradeLogStatus(4, 0, 'B', "GW", 9), 0);
    EXPECT_EQ(ConfTradeList->At(0)->Remarked, 0);
    EXPECT_EQ(UpdateTradeLogStatus(4, 0, 'B', "XX", 9), -1);
}

// Each download of the done-trade report replaces the list whole and tells
// its viewers so, even when both downloads are empty.
TEST_F(ClientLog, TradeReportsAreReplacedByEachDownload)
{
    const auto report = [](int32_t recNo, char side, uint8_t status) {
        TTradeRepLogData r{};
        r.Sequence = recNo;
        r.BuySell = side;
        r.Status = status;
        std::memcpy(r.Code548, "GW", 2);
        return r;
    };
    TConfTradeList reports(kTradeListCapacity, 0);
    // The third record repeats the first in number, side and code, so the list ends with two
    // entries and the first goes from status 0 to 20.
    ReplaceTradeReports(reports, {report(1, 'B', 0), report(2, 'S', 0), report(1, 'B', 20)});
    ASSERT_EQ(reports.Count(), 2) << "the repeated trade only took its new status";
    EXPECT_EQ(reports.At(0)->Status, 20);
    EXPECT_EQ(reports.At(0)->Remarked, 1);
    reports.ClearAllFlags();
    ReplaceTradeReports(reports, {report(3, 'B', 9)});
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.At(0)->Sequence, 3);
    EXPECT_TRUE(reports.IsChanged());
    // The first empty download removes record 3. The flags are then cleared, so only the second
    // one, which goes from empty to empty, can have raised them again.
    ReplaceTradeReports(reports, {});
    reports.ClearAllFlags();
    ReplaceTradeReports(reports, {});
    EXPECT_TRUE(reports.IsChanged());
    EXPECT_TRUE(reports.IsStructureChanged());
}

TEST_F(ClientLog, AeTradesAreKeptOnceAndTakeASecondAccount)
{
    TTccDataHooks link;
    // The pushes go through the hooks as the trade link would deliver them, which tests the
    // attachment as well as the list.
    AttachClientLogData(link);
    TTradeLogData t = MakeTrade(1, 11, 'B', 5, 100, "HSIZ6", 7, "A9");
    link.addTradeRepLog(t);
    link.addTradeRepLog(t);
    ASSERT_EQ(AeTradeList->Count(), 1);
    // The Trader API hears every push, the repeated one too.
    EXPECT_EQ(aeTradesForwarded, (std::vector<int64_t>{t.TradeNo, t.TradeNo}));
    t.Order.Qty = 4;
    // The update finds the entry by the unchanged trade, takes the new quantity, replaces account
    // A9 with the second account and sets the order number from 7 to 0.
    UpdateTradeRepLog(t, "B7");
    EXPECT_EQ(AeTradeList->At(0)->Order.Qty, 4);
    EXPECT_STREQ(AeTradeList->At(0)->AccNo, "B7");
    EXPECT_EQ(AeTradeList->At(0)->Order.OrderNo, 0);
}

TTickerData MakeTick(int32_t time, int32_t price, const char* code = "HSIZ6")
{
    TTickerData k{};
    k.Time = time;
    k.Price = price;
    k.Qty = 3;
    qm::CopyCode(k.ProdCode, code);
    return k;
}

// Ticks with times 0 to 1000 are one more than the tape holds, so time 0 falls off the front and
// time 1 becomes the oldest. Own trades are matched by product, time and price but not by
// quantity: the ticks carry 3 and the push 2.
TEST_F(ClientLog, TickerTapeKeepsTheNewestThousandAndMarksOwnTrades)
{
    for (int32_t i = 0; i < kTickerCapacity + 1; ++i)
        AddTicker(MakeTick(i, 100));
    ASSERT_EQ(TickerList->Count(), kTickerCapacity);
    EXPECT_EQ(static_cast<TTickerData*>(TickerList->At(0))->Time, 1);

    // The tape is full from here on, so each added tick moves the others down one index and the
    // newest is always at kTickerCapacity - 1.
    const auto own = [](int32_t index) { return static_cast<TTickerData*>(TickerList->At(index))->OwnTrade; };
    AddTicker(MakeTick(1001, 100));
    EXPECT_EQ(own(kTickerCapacity - 1), 0);
    AddCompanyTrade(MakePush(2, 100)); // at 1001 for 100: the tick already there becomes own
    EXPECT_EQ(own(kTickerCapacity - 1), 1);
    AddTicker(MakeTick(1001, 100)); // a later tick finds the company trade
    AddTicker(MakeTick(1001, 101));
    EXPECT_EQ(own(kTickerCapacity - 2), 1);
    EXPECT_EQ(own(kTickerCapacity - 1), 0);
}

// The day file in a data folder of its own.
class TickerFile : public ClientLog {
  protected:
    void SetUp() override
    {
        ClientLog::SetUp();
        // The process id keeps test processes running side by side out of each other's day file.
        dir_ = std::filesystem::temp_directory_path() / ("tickerfile_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        SetDataFolder(dir_.string());
        MachineOptions.EnableFileTicker = true;
        // One hour into the current day, so that the loader does not discard the records as an
        // earlier day's.
        today_ = static_cast<int32_t>(Today()) + 3600;
    }
    void TearDown() override
    {
        // The data folder setting is dropped before the directory goes. Tests of one process share
        // the directory name, so removing it also gives the next test an empty start.
        SetDataFolder("");
        std::filesystem::remove_all(dir_);
        ClientLog::TearDown();
    }
    static std::vector<int32_t> TapeTimes()
    {
        std::vector<int32_t> times;
        for (int32_t i = 0; i < TickerList->Count(); ++i)
            times.push_back(static_cast<TTickerData*>(TickerList->At(i))->Time);
        return times;
    }
    static void AppendBytes(const std::string& bytes)
    {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before a load reads it.
        std::ofstream(TickerFilePath(), std::ios::binary | std::ios::app) << bytes;
    }

    std::filesystem::path dir_;
    int32_t today_ = 0;
};

// Pins the byte offsets, since files already written must stay readable. After the 4 header bytes
// come three 4-byte integers and the 16-byte code, which puts OwnTrade at 12 + 16 = 28 within the
// tick. The negative values check the sign and the byte order: -2 is FE FF FF FF and -3 in two
// bytes is FD FF.
TEST_F(TickerFile, RecordLayoutIsFixedByteForByte)
{
    TTickerData k = MakeTick(0x01020304, -2, "700");
    k.Qty = 0x0A0B;
    k.OwnTrade = 1;
    k.DecInPrice = 3;
    k.Value94 = -3;
    k.TickerType = 20;
    std::memcpy(k.Code640, "X", 1);
    std::memcpy(k.Code641, "YZ", 2);
    uint8_t record[kTickerFileRecordSize];
    EncodeTickerRecord(k, record);
    const uint8_t head[] = {0,    0,    0,    0,    0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF,
                            0xFF, 0xFF, 0x0B, 0x0A, 0,    0,    '7',  '0',  '0'};
    // Computed here independently of the encoder, over bytes 4 to 75; the header itself is not
    // part of the sum.
    uint8_t sum = 0;
    for (int i = 4; i < kTickerFileRecordSize; ++i)
        sum ^= record[i];
    EXPECT_EQ(record[1], sum);
    // Zeroed so the header can be compared with the literal bytes above, and put back before
    // decoding, which would otherwise reject the record.
    record[1] = 0;
    EXPECT_EQ(std::memcmp(record, head, sizeof head), 0);
    EXPECT_EQ(record[4 + 28], 1);
    EXPECT_EQ(record[4 + 29], 3);
    EXPECT_EQ(record[4 + 30], 0xFD);
    EXPECT_EQ(record[4 + 31], 0xFF);
    EXPECT_EQ(record[4 + 32], 20);
    EXPECT_EQ(record[4 + 33], 'X');
    EXPECT_EQ(record[4 + 49], 'Y');
    EXPECT_EQ(record[4 + 50], 'Z');
    record[1] = sum;
    TTickerData back{};
    ASSERT_TRUE(DecodeTickerRecord(record, back));
    // Comparing raw memory is sound because the fields fill all 72 bytes without padding and both
    // ticks start zeroed, the reserved bytes included.
    EXPECT_EQ(std::memcmp(&back, &k, sizeof k), 0);
}

// Loading stops at the first damaged record: the intact record at t + 3 behind a bad one is not
// taken either, because the expected tape ends at t + 1.
TEST_F(TickerFile, LoadKeepsTheGoodRecordsBeforeADamagedTail)
{
    struct Case {
        const char* name;
        std::function<std::string()> tail;
    };
    const auto record = [](int32_t time, uint8_t flag, uint8_t checksumFlip) {
        uint8_t r[kTickerFileRecordSize];
        EncodeTickerRecord(MakeTick(time, 100), r);
        // The checksum does not cover the flag byte, so changing it leaves the sum correct and the
        // record is refused for its flag alone.
        r[0] = flag;
        r[1] ^= checksumFlip;
        return std::string(reinterpret_cast<const char*>(r), sizeof r);
    };
    const int32_t t = static_cast<int32_t>(Today()) + 3600;
    const Case cases[] = {
        {"short record", [&] { return record(t + 2, 0, 0).substr(0, 30); }},
        {"bad checksum", [&] { return record(t + 2, 0, 0x40) + record(t + 3, 0, 0); }},
        {"flag byte", [&] { return record(t + 2, 1, 0) + record(t + 3, 0, 0); }},
    };
    for (const Case& c : cases) {
        // Each case writes its own file; the tape is not cleared, so the exact result also shows
        // that a load replaces the tape instead of adding to it.
        std::filesystem::remove(TickerFilePath());
        // With the file option on, AddTicker writes the tick to the day file as well as to the
        // tape.
        AddTicker(MakeTick(t, 100));
        AddTicker(MakeTick(t + 1, 100));
        AppendBytes(c.tail());
        LoadTickerFile();
        EXPECT_EQ(TapeTimes(), (std::vector<int32_t>{t, t + 1})) << c.name;
    }
}

// The file holds 1005 whole records and 7 stray bytes. The loader must count back from the last
// whole record, not from the end of the file, to skip exactly the first 5 and stay aligned to the
// 76-byte records.
TEST_F(TickerFile, LoadTakesTheLastThousandWholeRecords)
{
    for (int32_t i = 0; i < kTickerCapacity + 5; ++i)
        AppendTickerFile(MakeTick(today_ + i, 100));
    AppendBytes("partial");
    LoadTickerFile();
    const auto times = TapeTimes();
    ASSERT_EQ(times.size(), size_t(kTickerCapacity));
    EXPECT_EQ(times.front(), today_ + 5);
    EXPECT_EQ(times.back(), today_ + kTickerCapacity + 4);
}

TEST_F(TickerFile, YesterdaysFileIsDeletedAndTheTapeStartsEmpty)
{
    // A minute before today began; the old record at the front condemns the whole file, including
    // today's records behind it.
    AppendTickerFile(MakeTick(static_cast<int32_t>(Today()) - 60, 100));
    AppendTickerFile(MakeTick(today_, 100));
    AddTicker(MakeTick(today_, 100)); // left from before: the load starts afresh
    LoadClientLogData();
    EXPECT_TRUE(TapeTimes().empty());
    EXPECT_FALSE(std::filesystem::exists(TickerFilePath()));
}

class RecordingTickerLink : public TTickerLinkPort {
  public:
    bool connected = true;
    int result = 0;
    std::vector<std::string> sent;
    bool IsConnected() const override { return connected; }
    int SendTickerSubscribe(const char* code) override { return Record("+", code); }
    int SendTickerRelease(const char* code) override { return Record("-", code); }

  private:
    // Notes the attempt before returning the result, so failed sends are visible too. The length
    // is capped at 16 because a code that fills its field has no terminator.
    int Record(const char* what, const char* code)
    {
        sent.push_back(what + std::string(code, strnlen(code, 16)));
        return result;
    }
};

class TickerRequests : public ClientLog {
  protected:
    void SetUp() override
    {
        ClientLog::SetUp();
        tickerLinkToken_ = TickerLink.Install(link);
        // Requests are sent only while the link is logged in; the status is global, so TearDown
        // sets it back to idle.
        LinkLoginStatus[kLinkInformation] = LinkStatus::LoggedIn;
    }
    void TearDown() override
    {
        LinkLoginStatus[kLinkInformation] = LinkStatus::Idle;
        tickerLinkToken_.Release();
        ClientLog::TearDown();
    }
    RecordingTickerLink link;
    qm::SeamToken tickerLinkToken_;
};

// Codes differing only in case share one entry with a count of 2, sent once in its first spelling.
// The first release lowers the count to 1 and sends nothing; the second reaches 0 and sends the
// release. The extra third one must not push the count below 0, or a later subscription would
// start from a wrong count.
TEST_F(TickerRequests, OneSubscriptionPerCodeWhileReferenced)
{
    SubscribeTicker("HSIZ6");
    SubscribeTicker("hsiz6");
    SendTickerRequests();
    SendTickerRequests();
    EXPECT_EQ(link.sent, (std::vector<std::string>{"+HSIZ6"}));
    ReleaseTicker("HSIZ6");
    SendTickerRequests();
    EXPECT_EQ(link.sent.size(), 1u);
    ReleaseTicker("HSIZ6");
    ReleaseTicker("HSIZ6"); // never below 0
    SendTickerRequests();
    EXPECT_EQ(link.sent, (std::vector<std::string>{"+HSIZ6", "-HSIZ6"}));
    SendTickerRequests();
    EXPECT_EQ(TickerReqList->Count(), 0);
}

TEST_F(TickerRequests, FailedSendsAndLinkStatesRetryLater)
{
    LinkLoginStatus[kLinkInformation] = LinkStatus::Idle;
    SubscribeTicker("700");
    SendTickerRequests();
    EXPECT_TRUE(link.sent.empty());
    LinkLoginStatus[kLinkInformation] = LinkStatus::LoggedIn;
    // A failed subscription is not marked as sent, so the next round tries it again; that explains
    // the two identical entries.
    link.result = -1;
    SendTickerRequests();
    link.result = 0;
    SendTickerRequests();
    EXPECT_EQ(link.sent, (std::vector<std::string>{"+700", "+700"}));
    ResetTickerRequests(); // the information link came back: subscribe again
    SendTickerRequests();
    EXPECT_EQ(link.sent.size(), 3u);
    ReleaseTicker("700");
    link.connected = false; // a broken link forgets unreferenced entries without a release
    SendTickerRequests();
    EXPECT_EQ(TickerReqList->Count(), 0);
    EXPECT_EQ(link.sent.size(), 3u);
}

// The watchdog for an order of traded quantity 10 on the fake clock.
class TradeWatchdog : public ClientLog {
  protected:
    void SetUp() override
    {
        ClientLog::SetUp();
        // Rights are global and one of them keeps orders from being watched, so they must be
        // cleared before the order is added.
        UserRights.Clear();
        order.OrderNo = 7;
        order.BuySell = 'B';
        order.TradedQty = 10;
        order.Status = 9;
        AddCheckTradeComeBack("C1", order);
    }
    // Polls every 100 ms until `ms` have passed.
    void RunFor(uint32_t ms)
    {
        // The clock moves before each poll, so the last poll happens exactly at `ms`: 2000 means
        // 20 polls.
        for (uint32_t t = 0; t < ms; t += 100) {
            nowMs += 100;
            CheckTradesComeBack();
        }
    }
    TAccOrder order{};
};

// The buys of 6 and 4 add up to the traded 10 after 4000 ms, so the entry is gone by 5100 ms, when
// the alarm would otherwise have been raised.
TEST_F(TradeWatchdog, TradesArrivingInTimeRaiseNoAlarm)
{
    RunFor(2000);
    AddClearTrade(MakeTrade(1, 11, 'B', 6));
    RunFor(2000);
    AddClearTrade(MakeTrade(2, 12, 'B', 4));
    RunFor(1100);
    EXPECT_EQ(CheckTradeList->Count(), 0);
    RunFor(10000);
    EXPECT_TRUE(popups.empty());
}

// Only the 6 bought count towards the 10; if the 4 sold counted too, the sum would be complete and
// no alarm would come. The polls at 4900 and 5100 ms enclose the moment of the fifth check.
TEST_F(TradeWatchdog, MissingTradesRaiseTheAlarmAfterFiveChecks)
{
    AddClearTrade(MakeTrade(1, 11, 'B', 6));
    AddClearTrade(MakeTrade(2, 12, 'S', 4)); // the other side does not count
    RunFor(4900);
    EXPECT_TRUE(popups.empty());
    RunFor(200);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], "The trade did not come back yet, please relogin!");
    RunFor(10000); // once
    EXPECT_EQ(popups.size(), 1u);
}

TEST_F(TradeWatchdog, AnAeIsAskedToReloadTheAccount)
{
    // This right turns the plain notice into a yes/no question, and the answer yes leads to
    // exactly one reload.
    SetRight(Right::Administrator, true);
    answer = kIdYes;
    RunFor(5100);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], "The trade did not come back yet, reload the trade list?");
    EXPECT_EQ(reloads, 1);
}

TEST_F(TradeWatchdog, TheRightSwitchesItOff)
{
    // SetUp has already queued the order without the right, so the list is emptied first;
    // otherwise that entry would hide whether the second call added one.
    CheckTradeList->ClearList();
    SetRight(Right::NoTradeWatchdog, true);
    AddCheckTradeComeBack("C1", order);
    EXPECT_EQ(CheckTradeList->Count(), 0);
}

// Type 1 is known but has no text, whereas unknown types such as 0 and 36 show their number in
// brackets. 32 and 35 carry a name together with the number, and 36 lies just outside them.
TEST(TickerTypes, Texts)
{
    const std::pair<uint8_t, const char*> cases[] = {{1, ""},      {5, "INT"},     {7, "STDC"},
                                                     {20, "AUC"},  {32, "BB(32)"}, {35, "BB(35)"},
                                                     {36, "(36)"}, {0, "(0)"}};
    // The type is printed as an int on failure, since a uint8_t would be streamed as a character.
    for (const auto& [type, text] : cases)
        EXPECT_EQ(TickerTypeText(type), text) << int(type);
}

} // namespace
