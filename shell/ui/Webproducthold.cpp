/*
 * Passes a product and its price to the order entries, at once if the product is known and
 * otherwise after its first price update. Take subscribes and stores an unknown product, Poll
 * waits for its update, and Release ends the subscription; an empty product_ means nothing is
 * held.
 */
#include "shell/ui/Webproducthold.h"

#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetick.h"
#include "shell/ui/Fanout.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kWebPageRequester = kPriceKindFull;

void HandOver(const std::string& product, double price)
{
    FillOrderEntries(product.c_str(), PriceToIntForProduct(price, product.c_str()), 0, 0, false);
}

} // namespace

void TWebProductHold::Take(const TProductHandOver& handOver)
{
    Release();
    if (FindProduct(handOver.product.c_str()) != nullptr) {
        HandOver(handOver.product, handOver.price);
        return;
    }
    SubscribePrice(handOver.product.c_str(), kWebPageRequester);
    product_ = handOver.product;
    price_ = handOver.price;
}

void TWebProductHold::Poll()
{
    if (product_.empty() || !PriceList)
        return;
    char key[16] = {};
    // At most 16 bytes are copied into a zeroed key, so shorter names are zero-padded and longer
    // ones are cut.
    std::memcpy(key, product_.data(), std::min(product_.size(), sizeof key));
    if (!PriceList->IsUpdatedByKey(key))
        return;
    // Copied first because Release clears product_. Releasing before the hand-over leaves the hold
    // empty while the order entries are filled.
    const std::string product = product_;
    const double price = price_;
    Release();
    HandOver(product, price);
}

void TWebProductHold::Release()
{
    if (product_.empty())
        return;
    ReleasePrice(product_.c_str(), kWebPageRequester);
    product_.clear();
}
