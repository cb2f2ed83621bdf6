// The HTTP worker against the sim's web service: results come at a later
// poll on the polling thread, failures are failures, and no transfer is made
// without a verified certificate or moved off https by a redirect. The
// sim's command file switches the service's answers as the worker sees them.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/Kvtsslsock.h"
#include "session/Curlrequest.h"
#include "session/Jsonhelp.h"
#include "sim/Simcommand.h"
#include "sim/Simcontrol.h"
#include "sim/Simweb.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Testpki.h"

namespace {

using qm::CurlRequest;
using qm::sim::SimWebServer;

// Each fixture test gets its own https service on loopback, with a certificate issued by a test
// PKI whose CA file is set as the broker's. Run() starts a transfer, then takes turns polling the
// service and calling Deliver() on the test's own thread until a callback has filled an Outcome,
// and the tests compare that Outcome with what the path should give. Switches on the service
// change a path's answer between transfers, and its record of received requests shows what reached
// it. The token redaction test at the end works on plain text and needs no service.
constexpr int kCurlrequestWaitSeconds = 30;

// What one transfer came to. The default, not done and code 0, is what Run() returns when no
// callback came within the wait.
struct Outcome {
    bool done = false;
    std::string body;
    size_t length = 0;
    int code = 0;
    long status = 0;
    // Sampled inside the callback, because the flag has dropped again by the time Deliver()
    // returns.
    bool busyInCallback = false;
    std::thread::id thread;
};

// Answers that count how often either of them ran.
qm::CurlAnswers Counting(int& count)
{
    // Both callbacks raise the same counter, so a count of 0 proves that neither ran. The counter
    // is held by reference and has to outlive the transfer.
    return {.done = [&count](const char*, size_t) { ++count; }, .error = [&count](int, long) { ++count; }};
}

class CurlRequestTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // This setting is global and not part of the fixture, so it has to be in place before the
        // first transfer checks a certificate, and TearDown() has to set it again.
        SetBrokerCaFile(pki_.CaFile().c_str());
        otherName_.subject.commonName = "elsewhere.test";
        otherName_.dnsNames = {"elsewhere.test"};
        // A certificate that is not self-signed but names another host, so that a refusal after
        // the switch comes from the name alone.
        otherNameCert_ = pki_.Issue("elsewhere", otherName_);
        server_ = Serve(pki_.IssueLoopbackServer(), &otherNameCert_);
    }

    void TearDown() override { SetBrokerCaFile(""); }

    // The service with `cert`, and `otherName` for its host-name switch.
    std::unique_ptr<SimWebServer> Serve(const qm::testsupport::TestCert& cert,
                                        const qm::testsupport::TestCert* otherName = nullptr)
    {
        auto server = std::make_unique<SimWebServer>();
        qm::sim::SimWebOptions options;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        if (otherName) {
            options.otherNameCertFile = otherName->certFile;
            options.otherNameKeyFile = otherName->keyFile;
        }
        // Start() returns its error text, and "" means success. EXPECT is used because an ASSERT
        // cannot stand in a function that returns a value.
        EXPECT_EQ(server->Start(options), "");
        return server;
    }

    // Runs one transfer to its delivery and reports what the callbacks saw.
    Outcome Run(CurlRequest& request, SimWebServer& server)
    {
        // Empty until one of the callbacks runs, which tells "no answer yet" from a failure.
        std::optional<Outcome> outcome;
        auto done = [&](const char* body, size_t length) {
            // The body is read as a C string while the length is the one reported, so comparing
            // both also shows that the text ends where the length says.
            outcome = Outcome{true, body, length, 0, 0, request.Busy(), std::this_thread::get_id()};
        };
        auto failed = [&](int code, long status) {
            outcome = Outcome{false, "", 0, code, status, request.Busy(), std::this_thread::get_id()};
        };
        EXPECT_EQ(request.Start({.done = done, .error = failed}), 0);
        // The service is polled on this thread too, so a wait that only called Deliver() would
        // leave it without its turn to answer. The callbacks refer to locals of this call.
        const bool delivered = qm::testsupport::PollUntil([&] { return outcome.has_value(); },
                                                          [&] {
                                                              server.Poll();
                                                              request.Deliver();
                                                          },
                                                          kCurlrequestWaitSeconds);
        EXPECT_TRUE(delivered) << request.url;
        // Busy() is still true inside the callback and must be false once Deliver() has returned.
        EXPECT_FALSE(request.Busy());
        return outcome.value_or(Outcome{});
    }

    // Uses a new request object for each call, so nothing carries over from one path to the next.
    Outcome Get(const std::string& path)
    {
        CurlRequest request;
        request.url = server_->Base() + path;
        return Run(request, *server_);
    }

    qm::testsupport::TestPki pki_;
    qm::testsupport::LeafSpec otherName_;
    qm::testsupport::TestCert otherNameCert_;
    std::unique_ptr<SimWebServer> server_;
};

TEST_F(CurlRequestTest, AnswersReachTheRightCallback)
{
    struct Case {
        const char* path;
        bool done;
        const char* body;
        int code;
        long status;
    };
    // An HTTP failure gives kCurlHttpError with the status, while a failure of curl itself gives
    // the negated curl code. The refused redirect is of the second kind, yet it keeps the 302 of
    // the answer that asked for it.
    const Case cases[] = {
        {"/ok", true, "ok", 0, 0},
        {"/empty", true, "", 0, 0}, // an empty 200 is a success of length 0
        {"/404", false, "", qm::kCurlHttpError, 404},
        {"/redirect", true, "ok", 0, 0},
        // A redirect may not leave https.
        {"/redirect-http", false, "", -CURLE_UNSUPPORTED_PROTOCOL, 302},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Get(c.path);
        EXPECT_EQ(outcome.done, c.done) << c.path;
        EXPECT_EQ(outcome.body, c.body) << c.path;
        EXPECT_EQ(outcome.length, std::string(c.body).size()) << c.path;
        EXPECT_EQ(outcome.code, c.code) << c.path;
        EXPECT_EQ(outcome.status, c.status) << c.path;
    }
}

TEST_F(CurlRequestTest, CallbacksRunOnThePollingThreadWhileStillBusy)
{
    const Outcome outcome = Get("/ok");
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    EXPECT_TRUE(outcome.busyInCallback); // an owner cannot restart from inside
}

TEST_F(CurlRequestTest, PostCarriesItsJsonTypeAndAClearedFlagGoesBackToGet)
{
    CurlRequest request;
    request.url = server_->Base() + "/echo";
    request.postBody = R"({"a": 1})";
    request.hasPostBody = true;
    // The echo path answers with the method, the content type and the body, each on its own line.
    EXPECT_EQ(Run(request, *server_).body, "POST\napplication/json\n{\"a\": 1}");
    // The body stays filled in; the flag alone decides between POST and GET.
    request.hasPostBody = false;
    EXPECT_EQ(Run(request, *server_).body.rfind("GET\n", 0), 0u);

    // One byte past the bound is refused by Start() itself, so no transfer begins and the request
    // does not become busy.
    request.postBody.assign(qm::kCurlPostBodyMax + 1, 'x');
    request.hasPostBody = true;
    EXPECT_EQ(request.Start({}), -3);
    EXPECT_FALSE(request.Busy());
}

TEST_F(CurlRequestTest, AStartRefusedWhileBusyLeavesTheRunningTransferItsOwnAnswers)
{
    CurlRequest request;
    request.url = server_->Base() + "/ok";
    int first = 0;
    int refused = 0;
    ASSERT_EQ(request.Start(Counting(first)), 0);
    // Had the refused call put its own answers in place, the running transfer would report to the
    // wrong counter and the wait below would run out.
    EXPECT_EQ(request.Start(Counting(refused)), -2);
    EXPECT_TRUE(qm::testsupport::PollUntil([&] { return first > 0; },
                                           [&] {
                                               server_->Poll();
                                               request.Deliver();
                                           },
                                           kCurlrequestWaitSeconds));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(refused, 0);
}

TEST_F(CurlRequestTest, StartWhileBusyIsRefusedAndCancelDropsTheTransfer)
{
    // The answer is held back so that the transfer is still open when it is cancelled.
    server_->SetSwitch("/ok", qm::sim::SlowAnswer(5000));
    CurlRequest request;
    request.url = server_->Base() + "/ok";
    int calls = 0;
    ASSERT_EQ(request.Start(Counting(calls)), 0);
    EXPECT_EQ(request.Start(Counting(calls)), -2);
    // Waits until the service has the request, so that Cancel() meets a transfer under way.
    // Deliver() is left out of this loop on purpose, as it could hand over a result.
    qm::testsupport::PollUntil([&] { return !server_->Received().empty(); }, [&] { server_->Poll(); },
                               kCurlrequestWaitSeconds);
    EXPECT_EQ(request.Cancel(), 0);
    EXPECT_FALSE(request.Busy());
    // After a cancel there is nothing left to deliver, and a second Cancel() returns -1 because no
    // transfer is running.
    EXPECT_FALSE(request.Deliver());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(request.Cancel(), -1);
}

TEST_F(CurlRequestTest, SlowServerEndsInATimeOut)
{
    server_->SetSwitch("/ok", qm::sim::SlowAnswer(4000));
    CurlRequest request;
    request.url = server_->Base() + "/ok";
    // Well below the service's delay, so the request's own limit ends the transfer and not the
    // test's wait.
    request.timeout = 1;
    EXPECT_EQ(Run(request, *server_).code, qm::kCurlTimedOut);
}

TEST_F(CurlRequestTest, BodyPastItsBoundEndsTheTransfer)
{
    server_->SetSwitch("/ok", qm::sim::TextAnswer(std::string(5000, 'x')));
    CurlRequest request;
    request.url = server_->Base() + "/ok";
    // The bound is inclusive: a body of 5000 bytes fails against 4999 and passes against 5000. The
    // second run also shows that the object can be used again after a failure.
    request.maxBody = 4999;
    EXPECT_EQ(Run(request, *server_).code, qm::kCurlWriteError);
    request.maxBody = 5000;
    EXPECT_EQ(Run(request, *server_).length, 5000u);
}

TEST_F(CurlRequestTest, UntrustedServersFailAndAreNeverAskedWithoutVerification)
{
    qm::testsupport::LeafSpec selfSigned;
    // The address is right here, so the missing CA signature is the only reason to refuse it; the
    // second certificate has the opposite problem, a wrong name.
    selfSigned.subject.commonName = "127.0.0.1";
    selfSigned.ipAddresses = {"127.0.0.1"};
    selfSigned.selfSigned = true;
    qm::testsupport::LeafSpec otherName;
    otherName.subject.commonName = "elsewhere.test";
    otherName.dnsNames = {"elsewhere.test"};
    for (const auto& [name, spec] : {std::pair{"self", selfSigned}, std::pair{"other", otherName}}) {
        auto server = Serve(pki_.Issue(name, spec));
        CurlRequest request;
        request.url = server->Base() + "/ok";
        EXPECT_EQ(Run(request, *server).code, qm::kCurlPeerFailedVerification) << name;
        // The same object asked again is verified again.
        EXPECT_EQ(Run(request, *server).code, qm::kCurlPeerFailedVerification) << name;
        // Nothing received means the connection ended at the certificate check, before a request
        // was sent.
        EXPECT_EQ(server->Received().size(), 0u) << name;
    }
}

// The error of one command-file line, or "" once the web service has it.
std::string WebCommand(qm::sim::SimControls& controls, const std::string& line)
{
    qm::sim::SimControl control;
    std::string error;
    // False means the line is no control command at all. A command with bad arguments is still
    // recognised and sets the error, and only an error-free one is applied.
    if (!qm::sim::ParseControlCommand(line, control, error))
        return "not a control";
    return error.empty() ? controls.Apply(control) : error;
}

TEST_F(CurlRequestTest, TheSimsWebCommandsSwitchAPathsAnswerAndTheCertificate)
{
    qm::sim::SimControls controls;
    controls.AddWebServer(*server_);
    struct Case {
        const char* line;
        int code;
        const char* body; // null: no JSON
    };
    // The rows run in order on one service, and a switch lasts until a later row changes it. The
    // slow row answers "ok" again because it replaces the nojson switch before it.
    const Case cases[] = {
        {"web /ok refuse 7 account \"A1\" locked", 0,
         R"({"result_code":7,"result_msg":"account \"A1\" locked"})"},
        {"web /ok nojson", 0, nullptr},
        {"web /ok slow 200", 0, "ok"},
        {"web /ok off", 0, "ok"},
        {"web untrusted on", qm::kCurlPeerFailedVerification, ""},
        {"web untrusted off", 0, "ok"},
        {"web /ok empty", 0, ""},
        {"web /ok status 404", qm::kCurlHttpError, ""},
        {"web /ok off", 0, "ok"},
        {"web othername on", qm::kCurlPeerFailedVerification, ""},
        {"web othername off", 0, "ok"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(WebCommand(controls, c.line), "") << c.line;
        const Outcome outcome = Get("/ok");
        EXPECT_EQ(outcome.code, c.code) << c.line;
        if (c.body)
            EXPECT_EQ(outcome.body, c.body) << c.line;
        else
            EXPECT_FALSE(qm::ParseJson(outcome.body)) << c.line << ": " << outcome.body;
    }
    // Each of these lines must come back with the usage text, which begins with "web <path>";
    // rfind from position 0 tests for that prefix.
    for (const char* line :
         {"web ok nojson", "web /ok refuse", "web /ok refuse x msg", "web /ok slow -1", "web /ok fast",
          "web untrusted maybe", "web /ok status 99", "web othername", "web"})
        EXPECT_EQ(WebCommand(controls, line).rfind("web <path>", 0), 0u) << line;
    qm::sim::SimControls noWeb;
    EXPECT_EQ(WebCommand(noWeb, "web /ok off"), "no web service");
    qm::sim::SimControls withoutOtherName;
    // This service was started without a second certificate, so the host-name switch has nothing
    // to change to and must report an error.
    auto plain = Serve(pki_.IssueLoopbackServer("plain"));
    withoutOtherName.AddWebServer(*plain);
    EXPECT_NE(WebCommand(withoutOtherName, "web othername on"), "");
}

TEST(RedactTokenTest, TokensNeverReachALine)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    // In a URL the value ends at the next & or at the end of the text, and an empty value is left
    // as it is. In JSON it runs to the closing quote, so the comma in "SE,CRET" does not end it,
    // and a repeated key is hidden each time, even with a space before its colon.
    const Case cases[] = {
        {"https://h/a?user_id=U&sso_token=SECRET&app_id=3", "https://h/a?user_id=U&sso_token=***&app_id=3"},
        {"https://h/a?sso_token=SECRET", "https://h/a?sso_token=***"},
        {"https://h/a?sso_token=&x=1", "https://h/a?sso_token=&x=1"},
        {R"({"user_id": "U", "sso_token":"SE,CRET","sso_time":"1"})",
         R"({"user_id": "U", "sso_token":"***","sso_time":"1"})"},
        {R"({"sso_token": "A", "x": 1, "sso_token" : "B"})",
         R"({"sso_token": "***", "x": 1, "sso_token" : "***"})"},
        {"no token here", "no token here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qm::RedactToken(c.text), c.shown) << c.text;
}

} // namespace
