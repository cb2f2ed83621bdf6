/*
 * Publishes product prices to other programs through a DDE service. LinkPriceList and AddProduct
 * put codes in codes_ and give each usable one a record and an empty item in every topic. Poll and
 * RefreshAll then walk the records, find the product's row in the linked window and write all
 * twelve values, so nothing goes out until a window is linked. The free functions at the end
 * forward to a single instance, which DdePrcSvrInit must create first; without it they do nothing.
 */
#include "prices/Ddeprcsvr.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Ddeservice.h"
#include "core/Debuglines.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

// The position here is the topic number, so the order must match the cases of DdeTopicValue.
// Number 0, "price", has no case there: PublishProduct composes its text.
const char* const kDdeTopics[kDdeTopicCount] = {"price",   "last", "lastsize", "bid", "bidsize", "ask",
                                                "asksize", "open", "high",     "low", "volume",  "close"};

namespace {

// Empty tokens are dropped, so "..X..Y" split at "." yields just X and Y.
std::vector<std::string> Tokens(const std::string& text, char separator)
{
    std::vector<std::string> tokens;
    size_t at = 0;
    while (at <= text.size()) {
        // When no separator is left, find returns npos; min turns that into the text's end, and
        // the step past it ends the loop.
        const size_t end = std::min(text.find(separator, at), text.size());
        if (end > at)
            tokens.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return tokens;
}

std::string JoinFirstTwo(const std::vector<std::string>& tokens)
{
    std::string text;
    // Each token gives at most 30 characters, which also bounds the length of an item name.
    for (size_t i = 0; i < tokens.size() && i < 2; ++i)
        text += tokens[i].substr(0, 30);
    return text;
}

std::string Price(int32_t price, const TProduct& product)
{
    return PriceStrEx(price, product.Decimals, GetProductTick(product)).substr(0, 100);
}

std::string Clock()
{
    const time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

bool SameCode(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A position change counts as well as a price change, because the "price" topic carries the net
// position.
bool Changed(const std::string& code)
{
    char key[kCodeSize] = {};
    qm::CopyCode(key, code.c_str());
    if (PriceList && PriceList->IsUpdatedByKey(key) > 0)
        return true;
    return ClientAcc.AccPosList && ClientAcc.AccPosList->IsUpdatedByKey(key) > 0;
}

// Holds a reference to the DDE service, so the service must outlive it.
std::unique_ptr<TDdePrcSvr> gServer;

} // namespace

// HSIZ4/HSIF5 has no ".", so the first pass gives "vqHSIZ4/HSIF5" and the second joins its two
// halves. A name without "/" is a single token in the second pass and so is cut to 30 characters,
// "vq" included.
std::string DdeItemName(const std::string& code)
{
    const std::vector<std::string> dotted = Tokens(code, '.');
    // Tested before the prefix goes on: a code that is empty or all dots gets no name rather than
    // a bare "vq", and AddItems skips it.
    const std::string joined = dotted.empty() ? "" : "vq" + JoinFirstTwo(dotted);
    return JoinFirstTwo(Tokens(joined, '/'));
}

std::string DdeTopicValue(int32_t topic, const TProduct* product)
{
    if (product == nullptr)
        return "";
    const TProduct& p = *product;
    switch (topic) {
    case 1:
        return Price(p.TradePrice[0], p);
    case 2:
        return std::to_string(p.TradeQty[0]);
    case 3:
        return Price(p.BidPrice[0], p);
    case 4:
        return std::to_string(p.BidQty[0]);
    case 5:
        return Price(p.AskPrice[0], p);
    case 6:
        return std::to_string(p.AskQty[0]);
    case 7:
        return Price(p.OpenPrice, p);
    case 8:
        return Price(p.HighPrice, p);
    case 9:
        return Price(p.LowPrice, p);
    case 10:
        return std::to_string(p.Volume);
    case 11:
        // The "close" topic carries the previous close.
        return Price(p.PrevClose, p);
    default:
        return "";
    }
}

std::string DdePositionText(const std::string& code)
{
    if (!ClientAcc.AccPosList)
        return "0\t0";
    char key[kCodeSize] = {};
    qm::CopyCode(key, code.c_str());
    const TAccPos* position = ClientAcc.AccPosList->FindRecord(key);
    if (position == nullptr)
        return "0\t0";
    char side = 'B';
    int64_t quantity = 0;
    int64_t amount = 0;
    GetNetPosition(*position, &side, &quantity, &amount);
    // Large enough: at most 20 characters of quantity, a TAB, 100 of amount and the end mark make
    // 122.
    char text[160];
    std::snprintf(text, sizeof text, "%lld\t%.100s",
                  static_cast<long long>(side == 'S' ? -quantity : quantity),
                  FormatOrderInt64Price(amount, position->DecInPrice).c_str());
    return text;
}

TDdePrcSvr::TDdePrcSvr(qm::dde::Server& server) : server_(server)
{
    for (const char* topic : kDdeTopics)
        server_.AddTopic(topic);
}

void TDdePrcSvr::LinkPriceList(TDdeRowSource* window, const std::vector<std::string>& codes)
{
    // The window is not owned. Link null before it is destroyed, or the next publish calls through
    // a dead pointer.
    window_ = window;
    if (window == nullptr) {
        codes_.clear();
        records_.clear();
        return;
    }
    for (const std::string& code : codes)
        if (!code.empty() && static_cast<int32_t>(codes_.size()) < kDdeMaxProducts)
            codes_.push_back(code);
    for (const std::string& code : codes_)
        AddItems(code);
}

void TDdePrcSvr::AddProduct(const std::string& code)
{
    if (code.empty() || static_cast<int32_t>(codes_.size()) >= kDdeMaxProducts)
        return;
    if (std::any_of(codes_.begin(), codes_.end(),
                    [&](const std::string& listed) { return SameCode(listed, code); }))
        return;
    codes_.push_back(code);
    AddItems(code);
}

void TDdePrcSvr::RemoveProduct(const std::string& code)
{
    const auto listed = std::find_if(codes_.begin(), codes_.end(),
                                     [&](const std::string& entry) { return SameCode(entry, code); });
    if (listed != codes_.end())
        codes_.erase(listed);
    // Publish walks records_, not codes_, so erasing the record is what stops the updates.
    const auto record = std::find_if(records_.begin(), records_.end(),
                                     [&](const TItemRecord& entry) { return entry.code == code; });
    if (record != records_.end())
        records_.erase(record);
}

void TDdePrcSvr::AddItems(const std::string& code)
{
    const std::string name = DdeItemName(code);
    if (name.empty())
        return;
    // An item left from an earlier removal is not blanked: it shows its last value until the next
    // publish.
    for (const char* topic : kDdeTopics)
        if (!server_.HasItem(topic, name))
            server_.SetItem(topic, name, "");
    if (static_cast<int32_t>(records_.size()) < kDdeMaxProducts)
        records_.push_back({nextSequence_++, code});
}

void TDdePrcSvr::Poll()
{
    Publish(true);
}

void TDdePrcSvr::RefreshAll()
{
    Publish(false);
}

void TDdePrcSvr::Publish(bool changedOnly)
{
    if (window_ == nullptr)
        return;
    for (const TItemRecord& record : records_) {
        const int32_t row = window_->FindProductRow(record.code);
        // A product without a row in the window is passed over, even by RefreshAll, and its items
        // keep their old values.
        if (row <= 0 || (changedOnly && !Changed(record.code)))
            continue;
        PublishProduct(record.code, row);
    }
}

void TDdePrcSvr::PublishProduct(const std::string& code, int32_t row)
{
    const std::string name = DdeItemName(code);
    char key[kCodeSize] = {};
    qm::CopyCode(key, code.c_str());
    // A product missing from the store still has topics 1 to 11 written, as empty texts, so no
    // stale price remains.
    const TProduct* product = PriceList ? PriceList->FindRecord(key) : nullptr;
    std::string rowText;
    std::string price;
    if (window_->DdeRowText(row, rowText) == 0) {
        const std::string position = DdePositionText(code);
        // The three capped parts, two TABs and the end mark need at most 2103 bytes. A full value
        // reads like "09:30:00", net quantity, net amount, then the row's cells, all separated by
        // TABs.
        char text[2300];
        std::snprintf(text, sizeof text, "%.100s\t%.1000s\t%.1000s", Clock().c_str(), position.c_str(),
                      rowText.c_str());
        price = text;
    }
    for (int32_t topic = 0; topic < kDdeTopicCount; ++topic)
        SetTopicItem(topic, code, name, topic == 0 ? price : DdeTopicValue(topic, product));
}

void TDdePrcSvr::SetTopicItem(int32_t topic, const std::string& code, const std::string& name,
                              const std::string& value)
{
    server_.SetItem(kDdeTopics[topic], name, value);
    // Twelve lines a product a poll: formatted only while someone reads them.
    if (DebugLines().IsVisible())
        DebugPrint("DDE_%d[%d]: code:%s, name:%s, buf:%s, ", topic, server_.ItemCount(kDdeTopics[topic]),
                   code.c_str(), name.c_str(), value.c_str());
}

void TDdePrcSvr::Close()
{
    window_ = nullptr;
    codes_.clear();
    records_.clear();
    // Only its own topics: the service carries other owners' too.
    for (const char* topic : kDdeTopics) {
        // Taking the topic out drops its items; adding it back at once keeps it on offer, empty.
        server_.RemoveTopic(topic);
        server_.AddTopic(topic);
    }
}

// --- The program's one server ------------------------------------------------------

bool DdePrcSvrEnabled()
{
    // Asked anew on each call, so a changed setting or right takes effect at the next poll without
    // another init.
    return MachineOptions.InternalDdePrice || HasRight(Right::DdePrice) || HasRight(Right::DdePrice2);
}

int DdePrcSvrInit()
{
    qm::dde::Server* service = DdeService();
    if (service == nullptr)
        return -1;
    // Created even while serving is disabled, so enabling it later needs no init. A repeated call
    // replaces the instance, and the new one starts with no window and no codes.
    gServer = std::make_unique<TDdePrcSvr>(*service);
    return 0;
}

void DdePrcSvrClose()
{
    if (gServer && DdePrcSvrEnabled())
        gServer->Close();
}

void DdePrcSvrFree()
{
    gServer.reset();
}

void DdePrcSvrPoll()
{
    if (!gServer)
        return;
    if (DdePrcSvrEnabled())
        gServer->Poll();
}

void DdePrcSvrRefreshAll()
{
    if (gServer && DdePrcSvrEnabled())
        gServer->RefreshAll();
}

void DdePrcSvrLinkPriceList(TDdeRowSource* window, const std::vector<std::string>& codes)
{
    if (gServer && DdePrcSvrEnabled())
        gServer->LinkPriceList(window, codes);
}

void DdePrcSvrAddProduct(const std::string& code)
{
    if (gServer && DdePrcSvrEnabled())
        gServer->AddProduct(code);
}

void DdePrcSvrRemoveProduct(const std::string& code)
{
    if (gServer && DdePrcSvrEnabled())
        gServer->RemoveProduct(code);
}

TDdePrcSvr* DdePriceServer()
{
    // Borrowed pointer, handed out even while serving is disabled; it dies with DdePrcSvrFree or a
    // repeated init.
    return gServer.get();
}
