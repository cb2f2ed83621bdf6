/*
 * Runs one libcurl transfer at a time on a worker thread and hands its result to the owner's poll.
 * Start copies the public settings into the run fields and launches Transfer, which works from
 * those copies, fills the result fields and sets finished_ as its last step. Deliver waits for
 * that flag, joins the worker and only then reads the results, so the plain fields need no lock.
 * The owner reaches a running worker only through the atomic abort_, and follows it through the
 * two atomic counters. busy_ and answers_ belong to the owner's thread; the worker doesn't touch
 * them.
 */
#include "session/Curlrequest.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>

#include "core/Commonio.h"
#include "core/Kvtsslsock.h"

namespace qm {
namespace {

struct CurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Borrows its pointers: the buffer and the flag belong to the CurlRequest, which joins the worker
// before it goes away.
struct WriteTarget {
    std::string* buffer;
    const std::atomic<bool>* abort;
    size_t limit; // 0: unbounded
};

size_t Append(char* data, size_t size, size_t count, void* user)
{
    auto* target = static_cast<WriteTarget*>(user);
    if (*target->abort)
        return 0; // a count other than offered ends the transfer
    // The subtraction can't wrap, because the buffer starts empty and no block is added that would
    // pass the limit. With a limit of 65536 and 65000 bytes held, a block of 536 still fits, while
    // 537 ends the transfer with libcurl's write error.
    if (target->limit != 0 && size * count > target->limit - target->buffer->size())
        return 0;
    target->buffer->append(data, size * count);
    return size * count;
}

struct ProgressTarget {
    const std::atomic<bool>* abort;
    std::atomic<int64_t>* received;
    std::atomic<int64_t>* total;
};

// Called by libcurl about once a second and on every block: publishes the
// counts for the owner's poll and ends the transfer once cancelled.
int ReportProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t)
{
    auto* target = static_cast<ProgressTarget*>(user);
    target->received->store(downloaded);
    target->total->store(downloadTotal);
    // A nonzero return makes curl_easy_perform stop with code 42, the kCurlAborted value before
    // negation.
    return *target->abort ? 1 : 0;
}

struct CaTarget {
    const std::string* file;
    // A plain bool is enough: the worker sets it and Deliver reads it after the join.
    bool* failed;
};

// Trusts the system store as the program's links do (its bundle read once
// a run, not at every request) and the broker's CA besides.
CURLcode TrustSystemAndBrokerCa(CURL*, void* sslCtx, void* user)
{
    auto* target = static_cast<CaTarget*>(user);
    auto* ctx = static_cast<SSL_CTX*>(sslCtx);
    // Without the system store the connection fails here, whereas a broker CA that can't be loaded
    // is only noted.
    if (!SslTrustSystemStore(ctx))
        return CURLE_SSL_CACERT_BADFILE;
    if (target->file->empty())
        return CURLE_OK;
    // The context keeps ownership of the store, so it must not be freed here.
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    if (!store || X509_STORE_load_file(store, target->file->c_str()) != 1)
        *target->failed = true; // the handshake goes on with the system store
    return CURLE_OK;
}

// The prefix must be given in lower case, since only the text is folded: 'H' (0x48) becomes 'h'
// (0x68), and ':' (0x3A) already has that bit and stays as it is.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if ((text[i] | 0x20) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

CurlRequest::CurlRequest()
{
    body_.reserve(500);
}

CurlRequest::~CurlRequest()
{
    // A std::thread destroyed while joinable ends the program. Cancel joins a busy request's
    // worker, and an idle one has been joined already.
    Cancel();
}

int CurlRequest::Start(CurlAnswers answers)
{
    if (busy_)
        return -2;
    // Both refusals come before any field is changed, so a running transfer or the last result
    // stays intact.
    if (hasPostBody && postBody.size() > (postForm ? kCurlFormBodyMax : kCurlPostBodyMax))
        return -3;
    Join();
    // The worker reads only these copies, so the owner may change the public fields while the
    // transfer runs.
    runUrl_ = url;
    runPost_ = hasPostBody;
    runForm_ = postForm;
    runBody_ = hasPostBody ? postBody : std::string();
    runTimeout_ = timeout;
    runMaxBody_ = maxBody;
    brokerCaFile_ = GetBrokerCaFile();
    // The flags are set before the thread exists: clearing finished_ afterwards could wipe out the
    // end of a very short transfer, and its answer would never be delivered.
    busy_ = true;
    abort_ = false;
    finished_ = false;
    received_ = 0;
    total_ = 0;
    try {
        thread_ = std::thread([this] { Transfer(); });
    } catch (const std::system_error&) {
        busy_ = false;
        return -1;
    }
    // May follow the launch, because only Deliver and Cancel use answers_, on the owner's thread.
    // When no thread could be made, the answers are dropped without being called.
    answers_ = std::move(answers);
    return 0;
}

int CurlRequest::Cancel()
{
    if (!busy_)
        return -1;
    // The worker sees the flag at its next write or progress callback, so the join can block for a
    // moment. A transfer that has ended but was not delivered is dropped the same way.
    abort_ = true;
    Join();
    busy_ = false;
    // Cleared after the join, because the worker sets it as it ends and would undo an earlier
    // reset.
    finished_ = false;
    answers_ = {};
    return 0;
}

void CurlRequest::Join()
{
    if (thread_.joinable())
        thread_.join();
}

bool CurlRequest::Deliver()
{
    if (!busy_ || !finished_)
        return false;
    Join();
    finished_ = false;
    if (caFailed_)
        WriteLog("[CURL] error adding certificate");
    // Moved to a local so that the functions stay alive while they run, whatever they do to this
    // request.
    const CurlAnswers answers = std::move(answers_);
    answers_ = {};
    try {
        if (curlCode_ == 0) {
            if (answers.done)
                answers.done(body_.c_str(), body_.size());
        } else if (answers.error) {
            // Code 28 arrives as -28 (kCurlTimedOut), and a 404 as -22 with 404 as the status.
            answers.error(-static_cast<int>(curlCode_), responseCode_);
        }
    } catch (const std::exception& e) {
        WriteLog("CurlRequest::processResult Exception: %s", e.what());
    }
    // Cleared last: a Start from inside an answer gets -2, which keeps body_ unchanged while the
    // answer still reads it.
    busy_ = false;
    return true;
}

void CurlRequest::Transfer()
{
    body_.clear();
    curlCode_ = 0;
    responseCode_ = 0;
    caFailed_ = false;
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) {
        // Stored as 2 and negated again by Deliver, so the owner sees kCurlFailedInit.
        curlCode_ = static_cast<uint8_t>(-kCurlFailedInit); // reported, never an empty success
        finished_ = true;
        return;
    }
    CURL* h = curl.get();
    // This target and the two others are locals whose addresses libcurl keeps, so they must live
    // until curl_easy_perform returns.
    WriteTarget bodyTarget{&body_, &abort_, runMaxBody_};
    CaTarget caTarget{&brokerCaFile_, &caFailed_};
    const char* protocols = StartsWithNoCase(runUrl_, "http:") ? "http,https" : "https";
    curl_easy_setopt(h, CURLOPT_URL, runUrl_.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &bodyTarget);
    // A status of 400 or above becomes an error (code 22), so an error page never reaches `done`
    // as a body.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(runTimeout_));
    // Keeps libcurl from using signals for its timeouts, which would not be fit for a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // The trust comes from the context's callback, not from files libcurl reads itself.
    curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, TrustSystemAndBrokerCa);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &caTarget);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Sets the lowest version accepted; TLS 1.3 can still be agreed on.
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    ProgressTarget progressTarget{&abort_, &received_, &total_};
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, ReportProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &progressTarget);
    // Progress reports are off by default; without this line ReportProgress would not run, and a
    // stalled transfer would not notice a cancel.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_HEADER, 0L);
    // libcurl doesn't copy the list, so it is held here until the transfer is over.
    std::unique_ptr<curl_slist, SlistFree> headers;
    if (runPost_) {
        headers.reset(curl_slist_append(nullptr, runForm_ ? "Content-Type:application/x-www-form-urlencoded"
                                                          : "Content-Type:application/json"));
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        // The explicit size lets the body contain NUL bytes. libcurl doesn't copy the body either:
        // runBody_ must stay unchanged during the transfer.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(runBody_.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, runBody_.c_str());
    }
    curlCode_ = static_cast<uint8_t>(curl_easy_perform(h));
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &responseCode_);
    // Must stay the last statement, since from here on Deliver may take the results.
    finished_ = true;
}

// Copies the text piece by piece: "sso_token=abc&x=1" becomes "sso_token=***&x=1". The name is
// matched in lower case only, and a text without it comes back unchanged.
std::string RedactToken(std::string_view text)
{
    static constexpr std::string_view kName = "sso_token";
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    for (size_t at = text.find(kName); at != std::string_view::npos; at = text.find(kName, i)) {
        size_t value = at + kName.size();
        // A query item "sso_token=..." or a JSON member "sso_token": "...".
        if (value < text.size() && text[value] == '"')
            ++value;
        while (value < text.size() && (text[value] == ' ' || text[value] == ':' || text[value] == '='))
            ++value;
        const bool quoted = value < text.size() && text[value] == '"';
        if (quoted)
            ++value;
        size_t end = value;
        // A comma ends only an unquoted value; inside quotes it belongs to the token and is hidden
        // with it.
        while (end < text.size() && text[end] != '&' && text[end] != '"' && (quoted || text[end] != ','))
            ++end;
        // Copies everything up to the value, including the name, separators and opening quote; an
        // empty value then gets no stars.
        out.append(text.substr(i, value - i));
        if (end > value)
            out += "***";
        i = end;
    }
    out.append(text.substr(i));
    return out;
}

} // namespace qm
