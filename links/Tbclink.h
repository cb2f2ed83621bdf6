// TTbcLink: the connection to the trade-blotter server, which streams every
// order record a dealer or AE may see. The link set makes one; the login
// state machine (session/) connects it after the trade login and sends its
// login (7101). Once accepted, the link asks for the whole blotter (7103);
// the server answers with single records (3291) or zlib-packed runs of them
// (7888), then 7103 (complete), then live 3291 pushes. A 7104 resets the
// blotter and the cycle starts again. Records go to the trade blotter store
// (accounts/) through TTbcHooks; the link acknowledges each single record
// and each packed message with the number of the last record applied.
//
// The login carries the single-sign-on token (655). It goes out only on a
// TLS connection, or where the user allowed unencrypted links.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "links/Clientacc.h"
#include "links/Serverlink.h"

class TMsgData;

enum : uint16_t {
    kMsgBlotterRecord = 3291,
    kMsgBlotterLogin = 7101,
    kMsgBlotterLogout = 7102,
    kMsgBlotterRequest = 7103,
    kMsgBlotterReset = 7104,
    kMsgBlotterPacked = 7888,
};

// One blotter record as the server sends it (3291, and each record in 7888).
struct TBlotterRecord {
    int32_t blotterId;  // 39
    char accNo[16];     // 3, zero-padded
    int32_t version;    // 611
    int32_t updateTime; // 67
    char aeNo[16];      // 98, zero-padded
    TAccOrder order;    // the order fields
};

// The blotter login (7101); the values of the trade login.
struct TBlotterLoginRequest {
    const char* userId;
    int16_t appId;
    double version;
    double release;
    double build;
    int8_t language;
    const uint32_t* rights;
    int rightsCount;
    const char* serverText; // tag 556 of the trade login reply
    const char* systemId;
    int32_t loginTime; // tag 529 of the trade login reply
    // Fills the clear single-sign-on token (NUL-terminated); false when
    // none is stored. The link wipes the buffer once the body is written.
    std::function<bool(char* token, int size)> readSsoToken;
};

// What the link needs of the modules above it. Unset entries are skipped.
struct TTbcHooks {
    // The trade blotter store (TradeBlotterAddOrUpdate, TradeBlotterReset).
    std::function<void(const TBlotterRecord& record, bool notify)> addOrUpdate;
    std::function<void()> resetStore;
    // What the open trade-blotter windows are told.
    std::function<void()> bulkLoadStarts;
    std::function<void()> blotterComplete;
    std::function<void()> blotterReset;
    // A general message for the pop-up window (never acknowledged).
    std::function<void(const char* text)> queueGeneralMessage;
    // Right bits 97 or 98: the user gets no general-message pop-ups.
    std::function<bool()> isQuietUser;
};

// The one hook set of the blotter link; each folder fills its own entries.
TTbcHooks& TbcHooks();

class TTbcLink : public TServerLink {
  public:
    // The largest packed message after inflating.
    static constexpr uint32_t kMaxInflated = 500000;

    TTbcLink();

    [[nodiscard]] int32_t SendLogin(const TBlotterLoginRequest& request);
    [[nodiscard]] int32_t SendLogout();
    [[nodiscard]] int32_t SendBlotterReq();
    [[nodiscard]] int32_t AckBlotterRecord(int32_t blotterId);

    void OnMessage(uint16_t id, uint8_t msgClass, const uint8_t* body, uint16_t length) override;

    // One frame of a packed message: fields 1, 3 and 2 in that order. The
    // bytes the frame used, or -1 when a field is missing or incomplete.
    static int32_t DecodeBlotterHeader(const uint8_t* bytes, uint32_t length, uint16_t& id, uint8_t& msgClass,
                                       const uint8_t*& payload, uint32_t& payloadLength);
    static void DecodeBlotterRecord(const TMsgData& body, TBlotterRecord& record);

    double ServerVersion = 0;
    double ServerRelease = 0;
    // The last record number of a packed message, kept across messages.
    int32_t LastPackedId = 0;
    int32_t PackedCount = 0;

  private:
    void OnLoginReply(const uint8_t* body, uint16_t length);
    void OnBlotterRecord(const uint8_t* body, uint16_t length);
    void OnBlotterPacked(const uint8_t* body, uint16_t length);
    void OnBlotterReset();
    void OnGeneralMessage(const uint8_t* body, uint16_t length);
    void ApplyPackedFrames(const uint8_t* bytes, uint32_t length);

    std::vector<uint8_t> inflated_; // the inflated packed message
};
