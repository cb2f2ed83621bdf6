// Test helpers for the trade link's data side: a link whose sends are kept
// instead of written to a socket, bodies built byte by byte (apart from the
// codec), and a fixture with a loaded current account, the sent-order list
// and the order request queue.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "links/Ccyrate.h"
#include "links/Clientacc.h"
#include "links/Multireq.h"
#include "links/Pricetestkit.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"

namespace qm::test {

struct SentFrame {
    uint16_t id;
    uint8_t msgClass;
    std::string body;
};

// Keeps every message instead of sending it; a send answers `result`.
class RecordingTccLink : public TTccLink {
  public:
    RecordingTccLink()
    {
        AllowUnencryptedPassword(true);
        SetPasswordReader([](char(&password)[16]) { std::memcpy(password, "pw", 2); });
    }
    int32_t result = 0;
    std::vector<SentFrame> sent;

    // Hands a received message to the dispatcher.
    void Receive(uint16_t id, uint8_t msgClass, const std::string& body)
    {
        OnMessage(0, id, msgClass, reinterpret_cast<const uint8_t*>(body.data()),
                  static_cast<uint16_t>(body.size()));
    }

  protected:
    int32_t Transmit(uint16_t id, uint8_t msgClass, const void* payload, int32_t length) override
    {
        if (result == 0)
            sent.push_back({id, msgClass, std::string(static_cast<const char*>(payload), length)});
        return result;
    }
};

// A binary body written by hand: {uint16 tag, uint16 length, bytes}, little-endian.
class Wire {
  public:
    Wire& Raw(uint16_t tag, const void* data, size_t length)
    {
        const uint8_t header[4] = {static_cast<uint8_t>(tag), static_cast<uint8_t>(tag >> 8),
                                   static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
        bytes_.append(reinterpret_cast<const char*>(header), 4);
        bytes_.append(static_cast<const char*>(data), length);
        return *this;
    }
    template <typename T> Wire& Num(uint16_t tag, T value) { return Raw(tag, &value, sizeof(value)); }
    Wire& I8(uint16_t tag, int8_t v) { return Num(tag, v); }
    Wire& U8(uint16_t tag, uint8_t v) { return Num(tag, v); }
    Wire& U16(uint16_t tag, uint16_t v) { return Num(tag, v); }
    Wire& I32(uint16_t tag, int32_t v) { return Num(tag, v); }
    Wire& U32(uint16_t tag, uint32_t v) { return Num(tag, v); }
    Wire& I64(uint16_t tag, int64_t v) { return Num(tag, v); }
    Wire& F32(uint16_t tag, float v) { return Num(tag, v); }
    Wire& Dbl(uint16_t tag, double v) { return Num(tag, v); }
    Wire& Fixed(uint16_t tag, const char* text, size_t width)
    {
        std::string field(width, '\0');
        std::memcpy(field.data(), text, strnlen(text, width));
        return Raw(tag, field.data(), width);
    }
    Wire& Text(uint16_t tag, const std::string& text) { return Raw(tag, text.data(), text.size()); }
    operator const std::string&() const { return bytes_; }
    const std::string& Bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

inline TAccOrder MakeOrder(const char* product, char side, int32_t qty, int32_t price, int32_t orderNo = 0)
{
    TAccOrder order{};
    qm::CopyCode(order.ProdCode, product);
    order.BuySell = side;
    order.Qty = qty;
    order.Price = price;
    order.OrderNo = orderNo;
    return order;
}

// The account "ACC1" accessed and loaded (empty), the sent-order list, the
// queue sending on a recording link, and the rate list.
class AccountTest : public PriceStoreTest {
  protected:
    qm::SeamToken updateAccToken_;
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        ASSERT_EQ(ClientAcc.CreateLists(10, 10, 50), 0);
        std::memset(ClientAcc.AccNo, 0, sizeof(ClientAcc.AccNo));
        std::memcpy(ClientAcc.AccNo, "ACC1", 4);
        AccLoginStatus = AccStatus::Accessed;
        ASSERT_EQ(InitUpdateAcc(), 0);
        ASSERT_EQ(InitMultiReq(), 0);
        ASSERT_EQ(InitCcyRates(), 0);
        SetOrderLink(&tcc_);
        AccLoadFlags = {};
    }
    void TearDown() override
    {
        SetOrderLink(nullptr);
        updateAccToken_.Release();
        FreeCcyRates();
        FreeMultiReq();
        FreeUpdateAcc();
        ClientAcc.FreeLists();
        std::memset(ClientAcc.AccNo, 0, sizeof(ClientAcc.AccNo));
        AccLoginStatus = AccStatus::Released;
        PriceStoreTest::TearDown();
    }

    RecordingTccLink tcc_;
};

} // namespace qm::test
