// The futures front in-process with a small data set, and callback objects
// that record every callback (its record as JSON, its rsp info, the thread
// it ran on) for the tests of the API objects and of the bridge.
#pragma once

#include <cJSON.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/ctpapi/Ctpapi.h"
#include "base/ctpapi/Ctpframe.h"
#include "sim/Simctpfront.h"
#include "sim/Simdata.h"

namespace qm::testsupport {

inline constexpr const char* kCtpTestData = R"(
[ctp]
broker_id = 7777
trading_day = 20260105
confirmed = no
statement = 交易结算单 Settlement statement for the futures test account, first line of many
statement = 客户号 Client TRADER1, a line long enough that the statement needs several chunks
statement = 期初结存 Balance brought forward 10000000.00 and more words to make it longer
statement = 持仓 Positions IF2601 buy 2 at 3500, carried from the day before the trading day
statement = 平仓盈亏 Close profit 0.00, commission 0.00, and the rest of a long statement line
statement = 出入金 Deposits and withdrawals none; margin occupied as of the close of trading
statement = 风险度 Risk degree 4.2 percent, within the limits the broker sets for the account
price_rate = 0
[ctp_user TRADER1]
password = pass1
investor_name = 测试投资者
cash = 10000000
position = IF2601 buy 20260102 2 3500 3510
[ctp_user EMPTY1]
password = pass2
[ctp_user BARRED1]
password = pass3
refuse = 19
[ctp_instrument IF2601]
exchange = CFFEX
product = IF
name = 沪深300指数2601
tick = 0.2
multiplier = 300
margin = 0.12, 0.11
commission = 0.000023, 0.000024, 0.00069
prices = 3510
)";

// The test data's futures part.
inline sim::SimCtpData CtpTestData()
{
    sim::SimData data;
    const std::string error = sim::ParseSimData(kCtpTestData, data);
    EXPECT_EQ(error, "");
    return data.ctp;
}

inline std::string CtpFrontText(uint16_t port)
{
    return "tcp://127.0.0.1:" + std::to_string(port);
}

struct CtpEvent {
    std::string name;
    ctpapi::Json record; // null: no record
    int errorId = -1;    // -1: no rsp info
    int requestId = 0;
    bool isLast = false;
    int value = 0; // of the (int) callbacks
    std::thread::id thread;

    // A field of the record as text ("" when absent or no record).
    std::string Field(const char* name) const
    {
        const cJSON* item = cJSON_GetObjectItemCaseSensitive(record.get(), name);
        if (cJSON_IsString(item))
            return item->valuestring;
        if (cJSON_IsNumber(item)) {
            char text[64];
            std::snprintf(text, sizeof text, "%.10g", item->valuedouble);
            return text;
        }
        return "";
    }
};

// The callbacks an object received, waited for by name.
class CtpRecorder {
  public:
    // Runs on the delivery thread after each callback was recorded.
    std::function<void(const CtpEvent&)> onEvent;

    // The index of the first event named `name` at or after `from`, waiting
    // for it up to `seconds`; -1 when none came.
    int WaitFor(const std::string& name, size_t from = 0, int seconds = 20)
    {
        std::unique_lock lock(mutex_);
        int found = -1;
        changed_.wait_for(lock, std::chrono::seconds(seconds), [&] {
            for (size_t i = from; i < events_.size(); ++i) {
                if (events_[i].name == name) {
                    found = static_cast<int>(i);
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // Waits for `count` events named `name` in all; whether they came.
    bool WaitForCount(const std::string& name, size_t count, int seconds = 20)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(seconds),
                                 [&] { return CountLocked(name) >= count; });
    }
    size_t Count(const std::string& name)
    {
        std::lock_guard lock(mutex_);
        return CountLocked(name);
    }
    size_t Size()
    {
        std::lock_guard lock(mutex_);
        return events_.size();
    }
    // A copy of the event's name, fields and flags (the record stays shared).
    const CtpEvent& At(size_t index)
    {
        std::lock_guard lock(mutex_);
        return events_.at(index);
    }
    std::vector<std::string> Names(size_t from = 0)
    {
        std::lock_guard lock(mutex_);
        std::vector<std::string> names;
        for (size_t i = from; i < events_.size(); ++i)
            names.push_back(events_[i].name);
        return names;
    }

  protected:
    template <class Record>
    void Add(const char* name, const Record* record, const CThostFtdcRspInfoField* info, int requestId,
             bool isLast, int value = 0)
    {
        CtpEvent event;
        event.name = name;
        if (record) {
            // Kept as the wire would carry it: printed and read back.
            ctpapi::Json json(ctpapi::RecordToJson(*record));
            std::unique_ptr<char, decltype(&cJSON_free)> text(cJSON_PrintUnformatted(json.get()), cJSON_free);
            event.record.reset(cJSON_Parse(text.get()));
        }
        event.errorId = info ? info->ErrorID : -1;
        event.requestId = requestId;
        event.isLast = isLast;
        event.value = value;
        event.thread = std::this_thread::get_id();
        {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
        }
        changed_.notify_all();
        if (onEvent) {
            // Only this thread appends, and a deque's elements stay where they are.
            const CtpEvent* added = nullptr;
            {
                std::lock_guard lock(mutex_);
                added = &events_.back();
            }
            onEvent(*added);
        }
    }

  private:
    size_t CountLocked(const std::string& name) const
    {
        size_t count = 0;
        for (const CtpEvent& event : events_)
            count += event.name == name;
        return count;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<CtpEvent> events_;
};

// clang-format off
#define QM_CTP_RECORD_Conn(name, record) \
    void On##name() override { Add(#name, static_cast<CThostFtdcRspInfoField*>(nullptr), nullptr, 0, true); }
#define QM_CTP_RECORD_Int(name, record) \
    void On##name(int value) override { \
        Add(#name, static_cast<CThostFtdcRspInfoField*>(nullptr), nullptr, 0, true, value); }
#define QM_CTP_RECORD_Rsp(name, record) \
    void On##name(CThostFtdc##record##Field* data, CThostFtdcRspInfoField* info, int id, bool last) override { \
        Add(#name, data, info, id, last); }
#define QM_CTP_RECORD_Err(name, record) \
    void On##name(CThostFtdcRspInfoField* info, int id, bool last) override { \
        Add(#name, static_cast<CThostFtdcRspInfoField*>(nullptr), info, id, last); }
#define QM_CTP_RECORD_Rtn(name, record) \
    void On##name(CThostFtdc##record##Field* data) override { Add(#name, data, nullptr, 0, true); }
#define QM_CTP_RECORD_ErrRtn(name, record) \
    void On##name(CThostFtdc##record##Field* data, CThostFtdcRspInfoField* info) override { \
        Add(#name, data, info, 0, true); }
#define QM_CTP_RECORD(fwd, name, shape, record) QM_CTP_RECORD_##shape(name, record)
// clang-format on

class RecordingTraderSpi : public CThostFtdcTraderSpi, public CtpRecorder {
  public:
    ~RecordingTraderSpi() override = default;
    QM_CTP_TRADER_CALLBACKS(QM_CTP_RECORD)
};

class RecordingMdSpi : public CThostFtdcMdSpi, public CtpRecorder {
  public:
    ~RecordingMdSpi() override = default;
    QM_CTP_MD_CALLBACKS(QM_CTP_RECORD)
};

#undef QM_CTP_RECORD

inline CThostFtdcReqUserLoginField CtpLogin(const char* user, const char* password,
                                            const char* broker = "7777")
{
    CThostFtdcReqUserLoginField login{};
    ctpapi::SetText(login.BrokerID, broker);
    ctpapi::SetText(login.UserID, user);
    ctpapi::SetText(login.Password, password);
    return login;
}

// A limit order to open (or close) `volume` of the test instrument.
inline CThostFtdcInputOrderField CtpLimitOrder(const char* user, char direction, double price, int volume,
                                               char offset = '0', int requestId = 0)
{
    CThostFtdcInputOrderField order{};
    ctpapi::SetText(order.BrokerID, "7777");
    ctpapi::SetText(order.InvestorID, user);
    ctpapi::SetText(order.UserID, user);
    ctpapi::SetText(order.InstrumentID, "IF2601");
    ctpapi::SetText(order.OrderRef, "1");
    order.OrderPriceType = '2';
    order.Direction = direction;
    order.CombOffsetFlag[0] = offset;
    order.CombHedgeFlag[0] = '1';
    order.LimitPrice = price;
    order.VolumeTotalOriginal = volume;
    order.TimeCondition = '3';
    order.VolumeCondition = '1';
    order.MinVolume = 1;
    order.ContingentCondition = '1';
    order.ForceCloseReason = '0';
    order.RequestID = requestId;
    return order;
}

} // namespace qm::testsupport
