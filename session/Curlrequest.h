// The terminal's one HTTP(S) client. Each Start runs one transfer on a worker
// thread of its own; the owner's poll takes the result later with `Deliver`,
// which runs the answers given with Start on the calling (GUI) thread, so no
// poll ever waits on the network.
//
// Every transfer verifies the server: the chain against the system store and
// the broker CA setting, and the host name. There is no way to turn that off
// or to retry without it. Redirects stay on https (http only when the first
// URL was http), so a request that carries a token cannot be downgraded.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace qm {

// libcurl result codes the owners tell apart (negated in `CurlAnswers::error`).
constexpr int kCurlFailedInit = -2;
constexpr int kCurlHttpError = -22;
constexpr int kCurlWriteError = -23;
constexpr int kCurlTimedOut = -28;
constexpr int kCurlAborted = -42;
constexpr int kCurlPeerFailedVerification = -60;

// Largest JSON body a POST carries.
constexpr size_t kCurlPostBodyMax = 1024;
// Largest form body a POST carries (a desktop saved on the broker's web).
constexpr size_t kCurlFormBodyMax = 1024 * 1024;

// Where one transfer's answer goes, given with the Start that begins it:
// `done` with the body (terminated by a NUL byte that `length` does not
// count), or `error` with the libcurl result negated and the HTTP status (0
// when no response came). Either may be empty.
struct CurlAnswers {
    std::function<void(const char* body, size_t length)> done;
    std::function<void(int code, long responseCode)> error;
};

class CurlRequest {
  public:
    CurlRequest();
    ~CurlRequest();
    CurlRequest(const CurlRequest&) = delete;
    CurlRequest& operator=(const CurlRequest&) = delete;

    // Written by the owner while the request is idle.
    std::string url;
    int32_t timeout = 20; // seconds for the whole transfer
    // A body growing past this many bytes ends the transfer with
    // kCurlWriteError; 0 leaves it unbounded.
    size_t maxBody = 0;
    // Sent as a POST with "Content-Type:application/json" while `hasPostBody`
    // is set; a body longer than kCurlPostBodyMax is refused by Start.
    std::string postBody;
    bool hasPostBody = false;
    // The POST body is form data ("application/x-www-form-urlencoded", up to
    // kCurlFormBodyMax) instead of JSON.
    bool postForm = false;

    // Begins a transfer whose answer goes to `answers` (kept until it is
    // delivered or cancelled). -2 while busy (the running transfer goes on
    // and keeps its own answers), -3 when the POST body is too long, -1 when
    // no thread could be made, else 0.
    int Start(CurlAnswers answers);
    // Stops a running transfer and waits for its worker; its result is
    // dropped. -1 when idle, else 0.
    int Cancel();
    // When the transfer has ended: runs its `done` or `error` answer on
    // the calling thread and clears busy after them. Whether one was delivered.
    bool Deliver();

    bool Busy() const { return busy_; }
    // Bytes of the body received so far and its announced size (0 while
    // unknown), as last reported by the running or ended transfer.
    int64_t Received() const { return received_; }
    int64_t Total() const { return total_; }
    uint8_t CurlCode() const { return curlCode_; }
    long ResponseCode() const { return responseCode_; }
    const std::string& Body() const { return body_; }

  private:
    void Transfer();
    void Join();

    // Copied at Start for the worker.
    std::string runUrl_;
    std::string runBody_;
    bool runPost_ = false;
    bool runForm_ = false;
    int32_t runTimeout_ = 0;
    size_t runMaxBody_ = 0;
    std::string brokerCaFile_;
    CurlAnswers answers_;

    bool busy_ = false;
    std::atomic<bool> abort_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int64_t> received_{0};
    std::atomic<int64_t> total_{0};
    std::thread thread_;
    uint8_t curlCode_ = 0;
    long responseCode_ = 0;
    bool caFailed_ = false;
    std::string body_;
};

// The text with every sso_token value (in a query or a JSON body) replaced
// by "***", for the log and the Debug window.
std::string RedactToken(std::string_view text);

} // namespace qm
