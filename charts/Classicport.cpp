/*
 * Connects the classic chart to the running terminal by passing each call on to the session, the
 * subscription functions, the product lookup or an HTTP worker. The worker is the only member, so
 * starting, delivering and aborting act on the same one. Product questions look the code up anew
 * each time and keep no pointer between calls.
 */
#include "charts/Classicport.h"

#include "charts/Chartport.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "session/Pswcipher.h"
#include "session/Webquery.h"

#include <openssl/crypto.h>

#include <cstring>

namespace {

// The price subscription kind of a chart.
constexpr int32_t kChartPriceKind = 5;

// Bounded by the array size, as a fixed-size field may be filled to its last byte with no
// terminator.
std::string Field(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}

class TerminalClassicPort final : public TClassicChartPort {
  public:
    std::string ChartLink() override { return ChartLinkHost->ChartDataUrl(); }

    TClassicQuery SessionQuery() override
    {
        // Held until the method returns, so the session values below are read under one hold.
        const auto session = qm::WebQueryHost.Hold();
        TClassicQuery query;
        query.language = session->Language();
        query.version = session->Version();
        query.release = session->Release();
        char key[128] = {};
        // One call writes both the time and the key. The key is copied only on a result of 0.
        if (MakeWebKey(&query.time, key, sizeof key) == 0)
            query.key = key;
        // A plain memset of a buffer that is not read again may be optimised away; this call is
        // not. The copy in the query lives on.
        OPENSSL_cleanse(key, sizeof key);
        query.userId = ChartLinkHost->UserId();
        query.systemId = session->SystemId();
        query.ssoToken = DecryptPSW();
        query.ssoTime = session->SsoTime();
        return query;
    }

    int StartHttp(const std::string& url, DoneFn done, ErrorFn error) override
    {
        return http_.Start(url, std::move(done), std::move(error));
    }
    void AbortHttp() override { http_.Abort(); }
    void DeliverHttp() override { http_.Deliver(); }

    // The leading :: is needed: without it the name would find this method and not the global
    // function.
    void SubscribePrice(const std::string& code) override { ::SubscribePrice(code.c_str(), kChartPriceKind); }
    void ReleasePrice(const std::string& code) override { ::ReleasePrice(code.c_str(), kChartPriceKind); }
    void SubscribeTicker(const std::string& code) override { ::SubscribeTicker(code.c_str()); }
    void ReleaseTicker(const std::string& code) override { ::ReleaseTicker(code.c_str()); }

    bool ProductKnown(const std::string& code) override { return FindProduct(code.c_str()) != nullptr; }

    bool TradeClassKnown(const std::string& code) override
    {
        const TProduct* product = FindProduct(code.c_str());
        // An unknown product, an absent class list and a missing record all answer false.
        return product && TradeClassList && TradeClassList->FindRecord(product->InstrumentCode) != nullptr;
    }

    bool ProductInfo(const std::string& code, int32_t& decimals, int32_t& tick, std::string& name) override
    {
        // For an unknown code the three outputs keep the caller's values.
        const TProduct* product = FindProduct(code.c_str());
        if (!product)
            return false;
        decimals = product->Decimals;
        tick = GetProductTick(*product);
        name = Field(product->ProductName, sizeof product->ProductName);
        return true;
    }

  private:
    TChartHttpWorker http_;
};

} // namespace

std::unique_ptr<TClassicChartPort> MakeTerminalClassicPort()
{
    return std::make_unique<TerminalClassicPort>();
}
