// The spread lists of a test on the futures store as the program installs
// it, with the own price store and a recording price link, so that the
// price references the spread windows take can be counted.
#pragma once

#include <gtest/gtest.h>

#include "ctp/Ctparb.h"
#include "ctp/Ctptestkit.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetestkit.h"

namespace qm::ctptest {

// A spread order on two own-system legs, M and ER 1, trading the whole
// day, one lot a leg, buying the spread.
inline TCTPArbOrder TestArbOrder(const char* x, const char* y, int32_t orderNo, int8_t state)
{
    TCTPArbOrder o{};
    qm::ctpapi::SetText(o.Pair.XProdCode, x);
    qm::ctpapi::SetText(o.Pair.YProdCode, y);
    o.Pair.XCodeType = kArbSourceOwn;
    o.Pair.YCodeType = kArbSourceOwn;
    o.Pair.MValue = 1;
    o.Pair.ExchangeRate = 1;
    o.Pair.TimeZone[0][0] = o.Pair.TimeZone[0][1] = kArbWholeDay;
    o.Pair.XQty = o.Pair.YQty = 1;
    o.OrderNo = orderNo;
    o.State = state;
    o.Side = '0';
    return o;
}

class ArbStoreOf final : public TCtpSpreadHost {
  public:
    TCtpArbStore store;
    TCtpArbStore* ArbStore() override { return &store; }
};

class ArbListsTest : public CtpStoreTest {
  protected:
    void SetUp() override
    {
        CtpStoreTest::SetUp();
        spreadToken_ = CtpSpreadHost.Install(arb_);
        ASSERT_EQ(CtpArbDataInit(arb_.store), 0);
        ASSERT_EQ(InitPriceData(), 0);
        SetPriceLink(&priceLink_);
    }
    void TearDown() override
    {
        SetPriceLink(nullptr);
        FreePriceData();
        CtpStoreTest::TearDown();
    }

    // A pair of codes with M and ER 1, trading the whole day.
    static TCTPArbPrice WholeDayPair(const char* x, const char* y)
    {
        TCTPArbPrice pair{};
        qm::ctpapi::SetText(pair.XProdCode, x);
        qm::ctpapi::SetText(pair.YProdCode, y);
        pair.MValue = 1;
        pair.ExchangeRate = 1;
        pair.TimeZone[0][0] = pair.TimeZone[0][1] = kArbWholeDay;
        return pair;
    }

    ArbStoreOf arb_;
    qm::test::RecordingPriceLink priceLink_;
    qm::SeamToken spreadToken_;
};

} // namespace qm::ctptest
