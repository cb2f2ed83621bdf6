// Test kit of the classic chart: a port that records the chart's requests
// and subscriptions, and the chart data service's answer of n one-minute
// bars.
#pragma once

#include "charts/Classicchart.h"

#include <ctime>
#include <set>
#include <string>
#include <vector>

inline constexpr time_t kModelTen = 1767232800; // 2026-01-01 10:00:00 in Hong Kong

// Kept apart from the port because the chart owns the port; a test can go on changing and reading
// the record here. Entry i of urls, done and failed belongs to the same request.
struct PortRecord {
    std::string link = "https://127.0.0.1:9/chart";
    std::vector<std::string> urls;
    std::vector<TClassicChartPort::DoneFn> done;
    std::vector<TClassicChartPort::ErrorFn> failed;
    std::vector<std::string> calls;
    // Two sets, so that a test can have a product that is known but has no trade class.
    std::set<std::string> products{"HSIZ6", "HHIZ6"};
    std::set<std::string> tradeClasses{"HSIZ6", "HHIZ6"};
};

class RecordingClassicPort final : public TClassicChartPort {
  public:
    // Holds a reference, so the record has to outlive the chart that owns this port.
    explicit RecordingClassicPort(PortRecord& r) : r_(r) {}
    std::string ChartLink() override { return r_.link; }
    TClassicQuery SessionQuery() override
    {
        TClassicQuery q;
        q.key = "KEY";
        q.ssoToken = "TOKEN";
        return q;
    }
    // Sends nothing and calls nothing back. A load stays open until the test calls one of the
    // stored callbacks, which lets answers come late or out of order.
    int StartHttp(const std::string& url, DoneFn done, ErrorFn error) override
    {
        r_.urls.push_back(url);
        r_.done.push_back(std::move(done));
        r_.failed.push_back(std::move(error));
        return 0;
    }
    void SubscribePrice(const std::string& code) override { r_.calls.push_back("+price " + code); }
    void ReleasePrice(const std::string& code) override { r_.calls.push_back("-price " + code); }
    void SubscribeTicker(const std::string& code) override { r_.calls.push_back("+ticker " + code); }
    void ReleaseTicker(const std::string& code) override { r_.calls.push_back("-ticker " + code); }
    bool ProductKnown(const std::string& code) override { return r_.products.count(code) > 0; }
    bool TradeClassKnown(const std::string& code) override { return r_.tradeClasses.count(code) > 0; }
    bool ProductInfo(const std::string& code, int32_t& decimals, int32_t& tick, std::string& name) override
    {
        if (!r_.products.count(code))
            return false;
        decimals = 0;
        tick = 1;
        name = "Index Future";
        return true;
    }

  private:
    PortRecord& r_;
};

// The answer's head: its own byte count in front of the rest.
inline std::string WithAnswerHead(const std::string& rest)
{
    // The count includes its own digits and the colon, so it starts from the shortest head and
    // grows until it fits. For 98 bytes: 100 gives a head of 4 and a total of 102, and 102 then
    // agrees with itself.
    size_t total = rest.size() + 2;
    for (;;) {
        const std::string head = std::to_string(total) + ":";
        if (head.size() + rest.size() == total)
            return head + rest;
        total = head.size() + rest.size();
    }
}

inline std::string ModelAnswer(int bars, int64_t firstTime = kModelTen - 60 * 10)
{
    std::string rest = "0:0:1:";
    // Fields are open, high, low, close, volume and time. The open rises by one with each bar, so
    // 20003 identifies bar 3. With the default start, ten bars run from 09:50 to 09:59.
    for (int i = 0; i < bars; ++i)
        rest += (i ? "\n" : "") + std::to_string(20000 + i) + ",20010,19990,20005,100," +
                std::to_string(firstTime + 60 * i);
    return WithAnswerHead(rest);
}
