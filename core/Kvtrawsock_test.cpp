/*
 * Tests the error numbers and texts, the polled socket sets, the name helpers and the TLS context
 * calls, using real sockets and the machine's own resolver and certificate store. Values that
 * depend on the machine are measured rather than fixed: the port is read back after binding, and
 * certificates are counted against a reference context. The broker CA file is a setting outside
 * any one context, so tests that change it set it back.
 */
#include "core/Kvtrawsock.h"

#include <cerrno>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "core/Kvtsslsock.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Testpki.h"

namespace {

TEST(SockErrorTextTest, TableRowsAndTheGeneralText)
{
    struct Case {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, "No Error"},
        {-54, "Remote Disconnected"},
        {-61, "Connection Refused"},
        {-5001, "SSL System Error"},
        {-5007, "SSL Blocking (Connect)"},
        {kSockWouldBlock, "General Socket Error"},
        {kSockPeerClosed, "General Socket Error"},
        {-40, "General Socket Error"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(SockErrorText(c.code), c.text) << c.code;
}

// Goes through both steps, as callers do: EAGAIN becomes 10035 and then 10000 - 10035 = -35.
TEST(SockErrorCodeTest, ErrnoMapsToWinsockNumbers)
{
    struct Case {
        int err;
        int32_t code;
    } cases[] = {
        {0, 0},       {EAGAIN, -35},   {EINPROGRESS, -35}, {ECONNREFUSED, -61}, {ECONNRESET, -54},
        {EPIPE, -54}, {ENOTCONN, -57}, {ETIMEDOUT, -60},   {EHOSTUNREACH, -65}, {EADDRINUSE, -48},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SockResultCode(ErrnoToWsa(c.err)), c.code) << c.err;
}

TEST(SockFdSetsTest, HoldsSixtyFourDistinctSockets)
{
    TSockFdSets sets;
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(sets.Add(100 + i), 0);
    EXPECT_EQ(sets.Add(500), -1);
    EXPECT_EQ(sets.Add(100), -1);
    EXPECT_EQ(sets.count, 64);

    // In the full set above, adding 100 again would fail for lack of room anyway. A nearly empty
    // set shows that a duplicate is refused for its own sake.
    TSockFdSets small;
    EXPECT_EQ(small.Add(7), 0);
    EXPECT_EQ(small.Add(7), -1);
    EXPECT_EQ(small.count, 1);
}

TEST(RawSockTest, SelectOneLeavesTheFlagsAloneWhenNothingIsReady)
{
    int sock = KvtRawSock::TcpSocket();
    ASSERT_GE(sock, 0);
    ASSERT_EQ(KvtRawSock::Bind(sock, 0x7F000001, 0), 0);
    ASSERT_EQ(KvtRawSock::Listen(sock, 1), 0);
    // The flags start out true so that any write to them would show. A listening socket with no
    // client waiting has no event to report.
    bool readable = true, writable = true, error = true;
    EXPECT_EQ(KvtRawSock::SelectOne(sock, &readable, &writable, &error), 0);
    EXPECT_TRUE(readable && writable && error);
    uint16_t port = 0;
    // Also covers the null address pointer; the port is non-zero because binding to port 0 made
    // the system pick one.
    EXPECT_EQ(KvtRawSock::GetSockName(sock, nullptr, &port), 0);
    EXPECT_NE(port, 0);
    KvtRawSock::Close(sock);
}

TEST(HostHelpersTest, DottedTextNeedsNoLookup)
{
    EXPECT_EQ(TextToIp("10.1.2.3"), 0x0A010203u);
    EXPECT_EQ(HostToIp("192.168.0.1"), 0xC0A80001u);
    EXPECT_EQ(TextToIp("not an address"), kNoAddress);
    EXPECT_EQ(IpToText(0x7F000001), "127.0.0.1");
    // Names under .invalid are reserved never to exist, so the lookup has to fail.
    EXPECT_EQ(HostToIp("no-such-host.invalid"), kNoAddress);
}

TEST(HostHelpersTest, AsyncLookupAnswersAtALaterLook)
{
    qm::AsyncHostLookup lookup;
    EXPECT_EQ(lookup.Poll(), qm::AsyncHostLookup::Status::Idle);
    lookup.Start("localhost");
    // Waits for any end of the lookup, not only Done, so that a failure shows up in the assertion
    // below instead of using up the wait.
    qm::testsupport::PollUntil([&] { return lookup.Poll() != qm::AsyncHostLookup::Status::Pending; }, [] {},
                               5);
    ASSERT_EQ(lookup.Poll(), qm::AsyncHostLookup::Status::Done);
    EXPECT_EQ(lookup.Address(), 0x7F000001u);
}

// Without a handshake the connection has neither a peer certificate nor a cipher, and both getters
// must say so with -1.
TEST(SslCallsTest, NoPeerCertificateAnswersMinusOne)
{
    SSL_CTX* ctx = SslNewClientCtx();
    ASSERT_NE(ctx, nullptr);
    SSL* ssl = SSL_new(ctx);
    char text[64];
    EXPECT_EQ(SslPeerCertField(ssl, NID_commonName, text, sizeof text), -1);
    EXPECT_EQ(SslCipherName(ssl, text, sizeof text), -1);
    SslFree(ssl);
    SslFreeCtx(ctx);
}

TEST(SslCallsTest, UnreadableBrokerCaFileMakesNoContext)
{
    SetBrokerCaFile("/nonexistent/broker-ca.pem");
    EXPECT_EQ(SslNewClientCtx(), nullptr);
    // SslNewClientCtx takes no file argument, so the name set above would go on applying to
    // contexts made later.
    SetBrokerCaFile("");
    SSL_CTX* ctx = SslNewClientCtx();
    EXPECT_NE(ctx, nullptr);
    SslFreeCtx(ctx);
}

// How many certificates a client context's store holds; the certificate
// directory and the default store add none until a chain is looked up.
size_t TrustedCount(SSL_CTX* ctx)
{
    STACK_OF(X509)* certs = X509_STORE_get1_all_certs(SSL_CTX_get_cert_store(ctx));
    // The count of a null stack is -1, which would turn into a huge size_t; freeing a null stack
    // does nothing.
    const size_t count = certs ? static_cast<size_t>(sk_X509_num(certs)) : 0;
    // The get1 call hands out a new stack with its own references, so both the certificates and
    // the stack must be released.
    sk_X509_pop_free(certs, X509_free);
    return count;
}

// The system bundle is read once for every context, so what one context
// adds to its store must stay its own.
TEST(SslCallsTest, EachClientContextTrustsTheSystemBundleAndOnlyItsOwnBrokerCa)
{
    // A plain OpenSSL context gives the baseline, because the number of system certificates
    // differs between machines.
    SSL_CTX* reference = SSL_CTX_new(TLS_client_method());
    ASSERT_EQ(SSL_CTX_set_default_verify_paths(reference), 1);
    const size_t systemCount = TrustedCount(reference);
    SSL_CTX_free(reference);

    qm::testsupport::TestPki pki;
    // The order matters: the last case, again without a file, would count one too many if the
    // broker CA had leaked into shared state. With 140 system certificates the counts must be 140,
    // 141, 140.
    const std::string cases[] = {"", pki.CaFile(), ""};
    for (const std::string& caFile : cases) {
        SetBrokerCaFile(caFile.c_str());
        TSslCtxPtr ctx(SslNewClientCtx());
        ASSERT_NE(ctx, nullptr) << caFile;
        EXPECT_EQ(TrustedCount(ctx.get()), systemCount + (caFile.empty() ? 0 : 1)) << caFile;
        EXPECT_EQ(SSL_CTX_get_verify_mode(ctx.get()), SSL_VERIFY_PEER);
    }
}

} // namespace
