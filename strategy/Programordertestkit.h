// Tests of the program orders: the current account "ACC1" with HSIZ6 (no
// decimals, tick 1) and HK1 (2 decimals) in the store, the order queue,
// settings of their own and a fake clock at 2026-01-01 09:15:02 in Hong
// Kong.
#pragma once

#include "base/registry/Regtestdir.h"
#include "core/Clock.h"
#include "core/Regini.h"
#include "links/Loginstate.h"
#include "links/Tccdata.h"
#include "orders/Ordertestkit.h"
#include "strategy/Programorderdata.h"

#include <cstring>
#include <string>

namespace qm::test {

class ProgramOrderTest : public OrderCheckTest {
  protected:
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        ASSERT_EQ(InitMultiReq(), 0);
        AccLoginStatus = AccStatus::Accessed;
        AccLoadFlags.orders = true;
        WindowOptions.OrderConfirm = false;
        SetRegRoot("quelmont");
        SetRegUser("alice@tradesrv");
        TProduct future = MakeProduct("HSIZ6", 0, 1);
        future.ProductType = kProdFuture;
        future.ContractSize = 50;
        Add(future);
        AddStock("HK1");
        qm::SetClockSource(&clock_);
    }
    void TearDown() override
    {
        qm::SetClockSource(nullptr);
        SetRegUser("");
        FreeMultiReq();
        AccLoginStatus = AccStatus::Released;
        AccLoadFlags = {};
        OrderCheckTest::TearDown();
    }

    static TProgramOrder Program(int32_t no, const char* code = "HSIZ6", char side = 'B')
    {
        TProgramOrder po{};
        po.ProgOrderNo = no;
        qm::CopyCode(po.ProdCode, code);
        po.BuySell = side;
        CopyField(po.PriceLink, "R1C1");
        CopyField(po.QtyLink, "R1C2");
        CopyField(po.PosLink, "R1C3");
        po.PriceTrend = kTrendNone;
        return po;
    }
    // An order of the account; its reference is program order `no`'s when
    // `no` is above 0.
    static TAccOrder& AccountOrder(int32_t orderNo, char side, int32_t price, int32_t qty, int32_t no = 0,
                                   uint8_t status = 1, const char* code = "HSIZ6")
    {
        TAccOrder order{};
        order.OrderNo = orderNo;
        qm::CopyCode(order.ProdCode, code);
        order.BuySell = side;
        order.Price = price;
        order.Qty = qty;
        order.Status = status;
        if (no > 0)
            MakeProgramOrderRef(no, order.Ref);
        EXPECT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
        return *ClientAcc.AccOrderList->FindRecord(&orderNo);
    }
    // A net position of `net` in the product (negative: short).
    static void Position(const char* code, int32_t net)
    {
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, code);
        pos.PrevQty = net;
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
    }

    qm::testing::TempSettingsDir settings_;
    qm::FakeClock clock_{1767225600 + 3600 + 15 * 60 + 2}; // 01:15:02 UTC
};

} // namespace qm::test
