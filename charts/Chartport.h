// The chart controller's port onto the terminal: the product list and price
// subscriptions of the price link, the signed web query, the HTTP worker and
// the popup message queue.
#pragma once

#include "base/seam/Seam.h"
#include "charts/Newvqchart.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Where the chart data service is and who asks: the login answers them. By
// default neither is known.
class TChartLinkHost {
  public:
    virtual ~TChartLinkHost() = default;
    // The base address, empty while not known.
    virtual std::string ChartDataUrl() { return {}; }
    virtual std::string UserId() { return {}; }
};
inline qm::Seam<TChartLinkHost> ChartLinkHost{"ChartLinkHost"};

// The chart windows' failed loads. The windows handed one product fail
// alike, and the user hears of it once: a failure is told the first time
// after the product was asked for. By default every failure is told.
class TChartFailureNotices {
  public:
    virtual ~TChartFailureNotices() = default;
    // A chart asks for `code`: its failure is news again.
    virtual void Asked(const std::string& /*code*/) {}
    // A chart's load of `code` failed: true when the user is to be told.
    virtual bool Tell(const std::string& /*code*/) { return true; }
};
inline qm::Seam<TChartFailureNotices> ChartFailureNotices{"ChartFailureNotices"};

// The HTTP part of a chart port over the HTTP worker: one transfer at a
// time, always verified, its result taken at the owner's poll.
class TChartHttpWorker {
  public:
    TChartHttpWorker();
    ~TChartHttpWorker();
    int Start(const std::string& url, TChartPort::DoneFn done, TChartPort::ErrorFn error);
    void Abort();
    void Deliver();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// `handOver` takes the prices picked on the chart to the order-entry windows.
using TChartPriceHandOver = std::function<void(const std::string& code, int32_t scaledPrice)>;
std::unique_ptr<TChartPort> MakeTerminalChartPort(TChartPriceHandOver handOver);
