/*
 * Answers a chart's requests from the program's shared lists and hosts: products, done trades and
 * ticks are looked up afresh on each call, while chart data comes through an HTTP worker that
 * belongs to the port. A load begins with StartHttp, and its outcome reaches the callbacks through
 * DeliverHttp, which the owner has to poll. Subscribe and LoadFailedNotice share the failure
 * notices, which decide whether a failed load is shown to the user.
 */
#include "charts/Chartport.h"

#include "core/Clock.h"
#include "core/Codemask.h"
#include "core/Commonio.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetick.h"
#include "session/Curlrequest.h"
#include "session/Webquery.h"

#include <strings.h>

#include <cstring>
#include <utility>

namespace {

// A chart answer is text of at most some tens of thousands of lines.
constexpr size_t kChartBodyMax = 16 * 1024 * 1024;

class TerminalChartPort final : public TChartPort {
  public:
    explicit TerminalChartPort(TChartPriceHandOver handOver) : handOver_(std::move(handOver)) {}

    std::string ChartDataUrl() override { return ChartLinkHost->ChartDataUrl().substr(0, 255); }

    std::string SignQuery(const std::string& url) override
    {
        // BuildWebQuery fills both buffers, each kWebQuerySize long; only the full address goes
        // back to the caller.
        char full[kWebQuerySize] = {};
        char query[kWebQuerySize] = {};
        const std::string user = ChartLinkHost->UserId().substr(0, 16);
        BuildWebQuery(url.c_str(), full, query, user.c_str(), false, true, false, false);
        return full;
    }

    bool IsProductKnown(const std::string& code) override { return FindProduct(code.c_str()) != nullptr; }
    bool IsProductEnabled(const std::string& code) override { return ::IsProductEnabled(code.c_str()); }

    bool ProductInfo(const std::string& code, int32_t& decimals, int32_t& tick, int32_t& priceMode) override
    {
        const TProduct* product = FindProduct(code.c_str());
        // Set before the lookup, so it is -1 for an unknown product too. `decimals` and `tick` are
        // written only when the product is found, so the caller must look at the result first.
        priceMode = -1;
        if (!product)
            return false;
        decimals = product->Decimals;
        tick = GetProductTick(*product);
        return true;
    }

    // The product's prices and its trades, which keep the chart live.
    void Subscribe(const std::string& code) override
    {
        ChartFailureNotices->Asked(code);
        SubscribeTicker(code.c_str());
    }
    void Release(const std::string& code) override { ReleaseTicker(code.c_str()); }

    int StartHttp(const std::string& url, DoneFn done, ErrorFn error) override
    {
        return http_.Start(url, std::move(done), std::move(error));
    }
    void AbortHttp() override { http_.Abort(); }
    void DeliverHttp() override { http_.Deliver(); }
    void QueuePopup(const std::string& text, const std::string& title) override
    {
        QueuePopupMsg(text.c_str(), title.c_str());
    }
    void LoadFailedNotice(const std::string& code, const std::string& text, const std::string& title) override
    {
        // The notices answer for the product, not for the window, so windows failing alike can
        // share one popup.
        if (ChartFailureNotices->Tell(code))
            QueuePopupMsg(text.c_str(), title.c_str());
    }
    int64_t NowMs() override { return qm::NowMilliseconds(); }
    int32_t BusinessDate() override { return BusinessDateInt(); }
    void SendPriceToOrderWindows(const std::string& code, int32_t scaledPrice) override
    {
        // Calling an empty std::function throws, so a port made without a hand-over drops the
        // picked price.
        if (handOver_)
            handOver_(code, scaledPrice);
    }

    int32_t DoneTradeCount() override { return TradeLogList ? TradeLogList->Count() : 0; }
    bool DoneTradesChanged() override { return TradeLogList && TradeLogList->IsChanged(); }
    bool DoneTrade(int32_t index, TChartDoneTrade& trade) override
    {
        // The list may be null and the index may lie outside it; both end in false with `trade`
        // untouched.
        const TTradeLogData* record =
            TradeLogList && index >= 0 && index < TradeLogList->Count() ? TradeLogList->At(index) : nullptr;
        if (!record)
            return false;
        trade.time = record->Time;
        // The code is a fixed array that may be full without a closing zero, so its length is
        // bounded by its size.
        trade.code.assign(record->Order.ProdCode,
                          strnlen(record->Order.ProdCode, sizeof record->Order.ProdCode));
        trade.side = record->Order.BuySell;
        trade.quantity = record->Order.Qty;
        return true;
    }

    std::vector<TChartTick> Ticks(const std::string& code) override
    {
        std::vector<TChartTick> ticks;
        if (!TickerList)
            return ticks;
        for (int32_t i = 0; i < TickerList->Count(); ++i) {
            const auto* record = static_cast<const TTickerData*>(TickerList->At(i));
            if (strncmp(record->ProdCode, code.c_str(), sizeof record->ProdCode) != 0)
                continue;
            // Ticks keep the order of the ticker list, with the stored integer price converted by
            // the product's own scale.
            ticks.push_back({record->Time, IntToPriceForProduct(record->Price, code.c_str()), record->Qty});
        }
        return ticks;
    }

  private:
    TChartPriceHandOver handOver_;
    TChartHttpWorker http_;
};

} // namespace

struct TChartHttpWorker::Impl {
    qm::CurlRequest request;
};

TChartHttpWorker::TChartHttpWorker() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
TChartHttpWorker::~TChartHttpWorker() = default;

int TChartHttpWorker::Start(const std::string& url, TChartPort::DoneFn done, TChartPort::ErrorFn error)
{
    qm::CurlRequest& request = impl_->request;
    // One request object serves every load, so a transfer still under way is cancelled before the
    // address and the limit change.
    request.Cancel();
    request.url = url;
    request.maxBody = kChartBodyMax;
    // The body comes as a pointer and a length; the copy gives the callback a string of its own.
    auto delivered = [done](const char* body, size_t length) { done(std::string(body, length)); };
    auto failed = [error](int code, long status) {
        // The error callback takes no arguments, so the two codes are kept in the log alone.
        WriteLog("Chart HTTP error %d (HTTP %ld)", code, status);
        error();
    };
    return request.Start({.done = delivered, .error = failed}) == 0 ? 0 : -1;
}

void TChartHttpWorker::Abort()
{
    impl_->request.Cancel();
}

void TChartHttpWorker::Deliver()
{
    impl_->request.Deliver();
}

std::unique_ptr<TChartPort> MakeTerminalChartPort(TChartPriceHandOver handOver)
{
    return std::make_unique<TerminalChartPort>(std::move(handOver));
}
