// Test kit: a chart port that loads over the HTTP worker from a given
// address (the sim's chart data service) with every product known and
// enabled at two decimals, and keeps the popups it was given; and one with
// nothing behind it, for charts whose bars are put in directly.
#pragma once

#include "charts/Chartport.h"
#include "core/Clock.h"

#include <string>
#include <vector>

namespace qm::test {

struct ChartPortState {
    std::string base;
    int64_t extraMs = 0; // added to the clock, to run out a timer
    std::vector<std::string> popups;
};

class HttpChartPort final : public TChartPort {
  public:
    explicit HttpChartPort(ChartPortState& s) : s_(s) {}
    std::string ChartDataUrl() override { return s_.base; }
    std::string SignQuery(const std::string& url) override { return url + "&sso_token=secret"; }
    bool IsProductKnown(const std::string&) override { return true; }
    bool IsProductEnabled(const std::string&) override { return true; }
    bool ProductInfo(const std::string&, int32_t& decimals, int32_t& tick, int32_t& mode) override
    {
        decimals = 2;
        tick = 5;
        mode = -1;
        return true;
    }
    void Subscribe(const std::string&) override {}
    void Release(const std::string&) override {}
    int StartHttp(const std::string& url, DoneFn done, ErrorFn error) override
    {
        return http_.Start(url, std::move(done), std::move(error));
    }
    void AbortHttp() override { http_.Abort(); }
    void DeliverHttp() override { http_.Deliver(); }
    void QueuePopup(const std::string& text, const std::string&) override { s_.popups.push_back(text); }
    int64_t NowMs() override { return qm::NowMilliseconds() + s_.extraMs; }

  private:
    ChartPortState& s_;
    TChartHttpWorker http_;
};

class NoChartPort final : public TChartPort {
  public:
    std::string ChartDataUrl() override { return {}; }
    std::string SignQuery(const std::string& url) override { return url; }
    bool IsProductKnown(const std::string&) override { return false; }
    bool IsProductEnabled(const std::string&) override { return false; }
    bool ProductInfo(const std::string&, int32_t&, int32_t&, int32_t&) override { return false; }
    void Subscribe(const std::string&) override {}
    void Release(const std::string&) override {}
    int StartHttp(const std::string&, DoneFn, ErrorFn) override { return -1; }
    void AbortHttp() override {}
    void DeliverHttp() override {}
    void QueuePopup(const std::string&, const std::string&) override {}
    int64_t NowMs() override { return 0; }
};

} // namespace qm::test
