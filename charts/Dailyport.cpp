/*
 * Connects the chart model to the terminal's global state and HTTP client. The chart builds its
 * address from the link and the web query, StartHttp hands it to the one request object, and
 * DeliverHttp lets that object report back through the chart's callbacks. Products and trades are
 * copied out, so the chart keeps no pointers into the terminal's lists.
 */
#include "charts/Dailyport.h"

#include "charts/Chartport.h"
#include "core/Commondata.h"
#include "core/Kvttimer.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetick.h"
#include "session/Curlrequest.h"
#include "session/Webquery.h"

#include <cstring>

namespace {

// Seconds the bar query may take.
constexpr int32_t kDailyQueryTimeout = 10;
// Largest answer taken: 10,000 bars of about 80 characters.
constexpr size_t kDailyBodyMax = 4 * 1024 * 1024;

class TerminalDailyPort final : public TDailyChartPort {
  public:
    bool HasFullChartRight() override { return HasRight(Right::PriceCharts); }
    bool HasSecondChartRight() override { return HasRight(Right::PriceChartsSecond); }
    std::string ChartLink() override { return ChartLinkHost->ChartDataUrl(); }

    std::string WebQuery() override
    {
        // The sizeof below must measure an array. If AccNo became a pointer, its size would be 4
        // or 8 and the build would stop here.
        static_assert(sizeof ClientAcc.AccNo >= 16);
        const std::string account(ClientAcc.AccNo, strnlen(ClientAcc.AccNo, sizeof ClientAcc.AccNo));
        std::string full(kWebQuerySize, '\0');
        std::string query(kWebQuerySize, '\0');
        BuildWebQuery("?", full.data(), query.data(), account.c_str(), false, true, false, false);
        // Cuts the buffer at the first zero; otherwise the padding would end up inside the
        // address.
        query.resize(strnlen(query.c_str(), query.size()));
        return query;
    }

    int StartHttp(const std::string& url, DoneFn done, ErrorFn error) override
    {
        // The request object is reused, so a running transfer is dropped before its fields change.
        request_.Cancel();
        request_.url = url;
        request_.timeout = kDailyQueryTimeout;
        // 10,000 bars of 80 characters are 800,000 bytes, about a fifth of this limit.
        request_.maxBody = kDailyBodyMax;
        return request_.Start(
            {.done = [done](const char* body, size_t length) { done(std::string(body, length)); },
             .error = [error](int code, long) { error(code); }});
    }
    void AbortHttp() override { request_.Cancel(); }
    void DeliverHttp() override { request_.Deliver(); }

    // The leading :: matters: without it the method would call itself, as the C string converts
    // back to std::string.
    void SubscribeTicker(const std::string& code) override { ::SubscribeTicker(code.c_str()); }
    void ReleaseTicker(const std::string& code) override { ::ReleaseTicker(code.c_str()); }

    bool FindProduct(const std::string& code, Product& product) override
    {
        const TProduct* found = ::FindProduct(code.c_str());
        if (!found)
            return false;
        product.decimals = found->Decimals;
        product.priceMode = -1;
        product.lastPrice = IntToPrice(found->TradePrice[0], found->Decimals, false);
        product.lastQuantity = found->TradeQty[0];
        return true;
    }

    std::vector<TTickerData> TickerTrades() override
    {
        std::vector<TTickerData> trades;
        // No list yet gives an empty result, and null entries are skipped.
        if (!TickerList)
            return trades;
        for (int32_t i = 0; i < TickerList->Count(); ++i)
            if (const auto* trade = static_cast<const TTickerData*>(TickerList->At(i)))
                trades.push_back(*trade);
        return trades;
    }

    time_t Today() override { return ::Today(); }

  private:
    qm::CurlRequest request_;
};

} // namespace

std::unique_ptr<TDailyChartPort> MakeTerminalDailyPort()
{
    return std::make_unique<TerminalDailyPort>();
}
