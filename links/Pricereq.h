// Reference-counted price subscriptions. A window that shows a product calls
// SubscribePrice, and ReleasePrice when it stops; the main poll sends one
// subscribe (4107) when the first reference is taken and one release (4108)
// after the last one goes, only while price slot 1 is logged in. A failed
// send leaves the entry as it was, so the next poll tries again.
#pragma once

#include <cstdint>
#include <string>

#include "base/seam/Seam.h"

// The only subscription kind the store keeps; the others are ignored.
constexpr int32_t kPriceKindFull = 5;
// Feeds of the price requests: which price server a request is meant for.
enum : int32_t { kFeedPrice = 0, kFeedLongPrice = 1, kFeedInformation = 2 };

// Price slot 1 as the store uses it. The price link installs itself with
// SetPriceLink while it exists; a send answers 0 when the message went out.
class TPriceLinkPort {
  public:
    virtual ~TPriceLinkPort() = default;
    virtual bool IsConnected() const = 0;
    // The server lists the products of a trade class on request (4123).
    virtual bool ListsTradeClasses() const = 0;
    virtual int SendPriceRequest(const char* code, int32_t kind, int32_t feed) = 0;      // 4107
    virtual int SendPriceRelease(const char* code, int32_t kind, int32_t feed) = 0;      // 4108
    virtual int SendSnapshotRequest(const char* code, int32_t kind, int32_t feed) = 0;   // 4106
    virtual int SendListRequest(const char* instrument, int32_t kind, int32_t feed) = 0; // 4123
};
// Null: price slot 1 does not exist.
void SetPriceLink(TPriceLinkPort* link);
TPriceLinkPort* PriceLink();

// Where the store shows a refused subscription or release (the futures
// message window); without one the error is only kept for PriceRefusalText.
class TPriceRequestErrorSink {
  public:
    virtual ~TPriceRequestErrorSink() = default;
    virtual void ShowError(const std::string& /*title*/, const std::string& /*text*/) {}
};
inline qm::Seam<TPriceRequestErrorSink> PriceRequestErrorSink{"PriceRequestErrorSink"};

void SubscribePrice(const char* code, int32_t kind);
void ReleasePrice(const char* code, int32_t kind);
void ReleaseUnderlyingPrice(const char* code);
void ResetPriceRequests();
void SendPriceRequests();
void SetPriceRequestResult(const char* code, int32_t kind, int32_t replyCode);
// 0 when sent; -1 without a price link.
int RequestPriceSnapshot(const char* code);
// replyType: 0 snapshot, 1 subscribe, 2 release.
void ShowPriceRequestError(const char* message, const char* replyProduct, int32_t replyType,
                           int32_t returnCode);
void DumpPriceRequestList();
// The text (at most 16 characters) the price server sent with the last
// refused subscription that carried one; empty until then.
std::string PriceRefusalText();
// Reference count of a code; 0 when it has no entry.
int32_t PriceRefCount(const char* code);

// Trade-class product lists (4123 on price slot 1).
bool PriceServerListsClasses();
void SendTradeClassListRequest(const char* instrument);
