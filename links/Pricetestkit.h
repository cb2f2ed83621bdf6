// Test helpers for the market-data store: a store made and freed per test,
// products added as static data would add them, and a price link double
// that records what the store sends.
#pragma once

#include "core/Commondata.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// A zero-padded 16-character key, as the lists compare them.
struct Key {
    explicit Key(const char* code) { CopyCode(text, code); }
    operator const char*() const { return text; }
    char text[kCodeSize];
};

inline TProduct MakeProduct(const char* code, uint8_t decimals = 3, int32_t tick = 1, const char* name = "")
{
    TProduct p{};
    CopyCode(p.ProductCode, code);
    std::memcpy(p.ProductName, name, strnlen(name, sizeof p.ProductName));
    DeriveShortName(p);
    p.Decimals = decimals;
    p.TickSize = tick;
    p.LotSize = 1;
    p.StaticLoaded = 1;
    return p;
}

// Records every send; a send answers `result` (0: sent).
class RecordingPriceLink : public TPriceLinkPort {
  public:
    bool connected = true;
    bool listsClasses = true;
    int result = 0;
    std::vector<std::string> sent; // "4107 CODE", "4108 CODE", ...

    bool IsConnected() const override { return connected; }
    bool ListsTradeClasses() const override { return listsClasses; }
    int SendPriceRequest(const char* code, int32_t, int32_t) override { return Record("4107", code); }
    int SendPriceRelease(const char* code, int32_t, int32_t) override { return Record("4108", code); }
    int SendSnapshotRequest(const char* code, int32_t, int32_t) override { return Record("4106", code); }
    int SendListRequest(const char* instrument, int32_t, int32_t) override
    {
        return Record("4123", instrument);
    }
    std::vector<std::string> Take() { return std::exchange(sent, {}); }

  private:
    int Record(const char* id, const char* code)
    {
        sent.push_back(std::string(id) + " " + code);
        return result;
    }
};

// A fresh store, no rights, price slot 1 logged in on the recording link.
class PriceStoreTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        InitPriceData();
        UserRights.Clear();
        SetPriceLink(&link_);
        LinkLoginStatus[kLinkPrice] = LinkStatus::LoggedIn;
    }
    void TearDown() override
    {
        LinkLoginStatus[kLinkPrice] = LinkStatus::Idle;
        SendPriceRequests(); // forgets the logged-in state for the next test
        SetPriceLink(nullptr);
        UserRights.Clear();
        FreePriceData();
    }
    static TProduct& Add(const TProduct& p)
    {
        EXPECT_EQ(PriceList->AddRecord(p), 0);
        return *PriceList->FindRecord(p.ProductCode);
    }

    RecordingPriceLink link_;
};

} // namespace qm::test
