// Test helpers of the order checks: a market-data store with products, the
// current account, and a recorder of every message and question the checks
// raise, answering the questions from a script.
#pragma once

#include "core/Commonio.h"
#include "core/Options.h"
#include "links/Clientacc.h"
#include "links/Multireq.h"
#include "links/Pricetestkit.h"
#include "links/Updateacc.h"
#include "orders/Proddevdata.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

namespace qm::test {

// "popup: ...", "error: ..." or "ask: ..." per message, in order; questions
// take the next scripted answer, Yes when the script is empty.
class PromptRecorder final : public TCommonioHost {
  public:
    qm::SeamToken commonioToken_;
    PromptRecorder() { commonioToken_ = CommonioHost.Install(*this); }
    ~PromptRecorder() override { commonioToken_.Release(); }
    PromptRecorder(const PromptRecorder&) = delete;
    PromptRecorder& operator=(const PromptRecorder&) = delete;

    void QueuePopup(const std::string& text, const std::string&) override
    {
        seen.push_back("popup: " + text);
    }
    int MessageBox(const std::string& text, const std::string&, int flags) override
    {
        if (flags != kMbYesNo) {
            seen.push_back("error: " + text);
            return 0;
        }
        seen.push_back("ask: " + text);
        const bool yes = answers.empty() || answers.front();
        if (!answers.empty())
            answers.pop_front();
        return yes ? kIdYes : kIdNo;
    }

    int AskYesNoPopup(const std::string& text, const std::string&) override
    {
        seen.push_back("ask popup: " + text);
        const bool yes = answers.empty() || answers.front();
        if (!answers.empty())
            answers.pop_front();
        return yes ? kIdYes : kIdNo;
    }

    std::vector<std::string> seen;
    std::deque<bool> answers;
};

// A store with the price-deviation table, options at their defaults and a
// current account "ACC1" with empty lists.
class OrderCheckTest : public PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        qm::testing::ResetOptions();
        ProdDevCreate();
        ClientAcc.CreateLists(10, 10, 10);
        CopyCode(ClientAcc.AccNo, "ACC1");
        InitUpdateAcc();
    }
    void TearDown() override
    {
        FreeUpdateAcc();
        ClientAcc.FreeLists();
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        ProdDevFree();
        qm::testing::ResetOptions();
        PriceStoreTest::TearDown();
    }

    // A product of 2 decimals and tick 0.05 with a market of 10.00 / 10.10.
    static TProduct& AddStock(const char* code = "HK1", int32_t lot = 100)
    {
        TProduct p = MakeProduct(code, 2, 5);
        p.LotSize = lot;
        p.ProductType = 4;
        p.ContractSize = 1;
        CopyCode(p.InstrumentCode, "HKSTK");
        p.BidPrice[0] = 1000;
        p.AskPrice[0] = 1010;
        p.BidQty[0] = p.AskQty[0] = 100;
        return Add(p);
    }

    PromptRecorder prompts_;
};

// One request of the order queue as the tests compare them.
struct Queued {
    uint8_t type;
    int32_t orderNo;
    int32_t qty;
    int32_t price;
    int32_t qtyDiff;
    bool operator==(const Queued&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Queued& q)
{
    return out << "{type " << int(q.type) << " #" << q.orderNo << " qty " << q.qty << " price " << q.price
               << " qtyDiff " << q.qtyDiff << "}";
}

// The queued requests, in order; the queue is emptied.
inline std::vector<Queued> TakeQueue()
{
    std::vector<Queued> out;
    for (int32_t i = 0; i < MRList->Count(); ++i) {
        const TOrderReqData& r = *MRList->At(i);
        out.push_back({r.RequestType, r.Order.OrderNo, r.Order.Qty, r.Order.Price, r.QtyDiff});
    }
    ClearMRList();
    return out;
}

} // namespace qm::test
