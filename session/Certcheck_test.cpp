/*
 * Tests the fingerprint and chain checks with certificates made at run time and TLS handshakes run
 * in memory, without a network. MakeIdentity builds a key and certificate, TlsSession presents
 * that certificate to a client, and the checks run on the client's end. The fixture shares three
 * CA identities among its tests. One fixed certificate ties the fingerprint format to text
 * produced outside this code.
 */
#include "session/Certcheck.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/Kvtsslsock.h"

namespace {

// A fixed certificate whose fingerprint was taken with
//   openssl x509 -noout -fingerprint -sha256 -in fp.pem
const char kFixedPem[] = "-----BEGIN CERTIFICATE-----\n"
                         "MIIBjDCCATOgAwIBAgIUA5Qf8oF8fcvqwYAZFsGqy4gXlBEwCgYIKoZIzj0EAwIw\n"
                         "GzEZMBcGA1UEAwwQRmluZ2VycHJpbnQgVGVzdDAgFw0yNjEyMTMxMzUyNDVaGA8y\n"
                         "MTI2MTExOTEzNTI0NVowGzEZMBcGA1UEAwwQRmluZ2VycHJpbnQgVGVzdDBZMBMG\n"
                         "ByqGSM49AgEGCCqGSM49AwEHA0IABNCa6qMwuNK1rtkRdssL5Ry0Q8WcS6+q0BtY\n"
                         "WXIDew57MKs+eb59d4VTpufWnVmBvhY2qfq2Kd6ErtcxXgffqa2jUzBRMB0GA1Ud\n"
                         "DgQWBBT0zwJ4Z8F7nEB9Wsz7+EBJGPAgdzAfBgNVHSMEGDAWgBT0zwJ4Z8F7nEB9\n"
                         "Wsz7+EBJGPAgdzAPBgNVHRMBAf8EBTADAQH/MAoGCCqGSM49BAMCA0cAMEQCIDRc\n"
                         "K5x0f7sImF1xRh0T6sKWLQDsCaonm2L6TrDJVJDBAiATKgKn6eujQVofWJKEcpIj\n"
                         "kY8V8SErIk8a/WYxV/dbow==\n"
                         "-----END CERTIFICATE-----\n";
// The two literals join into one text of 95 characters; the colon ending the first half belongs to
// it.
const char kFixedFingerprint[] = "20:E6:80:8D:11:83:BB:07:60:C3:45:E8:1D:E9:56:C2:"
                                 "BD:C4:11:A6:75:7B:75:80:76:2F:8B:41:03:D9:36:F2";

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// The private key stays with its certificate because an identity may later sign others or serve a
// handshake.
struct Identity {
    KeyPtr key;
    CertPtr cert;
};

void AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    // This assertion returns from the helper alone, so MakeIdentity carries on after a failure,
    // which the test still reports.
    ASSERT_NE(extension, nullptr);
    // Adds a copy at the end of the list, so the original still has to be freed here.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for `name`, signed by `issuer` (self-signed when null).
Identity MakeIdentity(const char* name, const Identity* issuer, bool is_ca)
{
    // Counts on over the whole run, so no two certificates share a serial number, even with the
    // same name and issuer.
    static long serial = 1;
    Identity id;
    id.key.reset(EVP_EC_gen("P-256"));
    id.cert.reset(X509_new());
    X509* cert = id.cert.get();
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    // Valid from an hour ago until a day ahead, so a certificate can be verified as soon as it is
    // made.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    // A self-signed certificate is its own issuer. Its subject name must already be set at this
    // point, because the next step copies it as the issuer name.
    X509* issuer_cert = issuer ? issuer->cert.get() : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(issuer_cert));
    X509_set_pubkey(cert, id.key.get());
    AddExtension(cert, issuer_cert, NID_basic_constraints, is_ca ? "critical,CA:TRUE" : "CA:FALSE");
    if (is_ca)
        AddExtension(cert, issuer_cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Signing comes last because the signature covers the fields and extensions above; a later
    // change would invalidate it.
    X509_sign(cert, issuer ? issuer->key.get() : id.key.get(), EVP_sha256());
    return id;
}

std::string ToPem(X509* cert)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(bio.get(), cert);
    char* data = nullptr;
    long length = BIO_get_mem_data(bio.get(), &data);
    // The data belongs to the BIO and has no terminator, so it is copied by length before the BIO
    // is freed.
    return std::string(data, static_cast<size_t>(length));
}

// An independent fingerprint: SHA-256 over the DER form, formatted here.
std::string DerFingerprint(X509* cert)
{
    unsigned char* der = nullptr;
    // Given a null pointer, the encoder allocates the buffer itself, which is why it is freed
    // below.
    int length = i2d_X509(cert, &der);
    unsigned char digest[32];
    EVP_Digest(der, static_cast<size_t>(length), digest, nullptr, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    std::string text;
    const char hex[] = "0123456789ABCDEF";
    for (int i = 0; i < 32; ++i) {
        if (i)
            text += ':';
        // The high four bits come first: byte 0x2F gives "2" and then "F".
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

// A client TLS session whose handshake with a server presenting `server`
// ran in memory over a BIO pair.
class TlsSession {
  public:
    explicit TlsSession(const Identity& server)
    {
        // A client context does not verify the server by default, so the handshake also completes
        // for a certificate from a foreign CA, leaving the verdict to the checks under test.
        client_ctx_ = SSL_CTX_new(TLS_client_method());
        server_ctx_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(server_ctx_, server.cert.get());
        SSL_CTX_use_PrivateKey(server_ctx_, server.key.get());
        client_ = SSL_new(client_ctx_);
        server_ = SSL_new(server_ctx_);
        BIO* client_bio = nullptr;
        BIO* server_bio = nullptr;
        // What one end writes, the other end reads; size 0 selects the default buffer size.
        BIO_new_bio_pair(&client_bio, 0, &server_bio, 0);
        // The same BIO serves for reading and writing, and the session takes it over, so the
        // destructor frees no BIO separately.
        SSL_set_bio(client_, client_bio, client_bio);
        SSL_set_bio(server_, server_bio, server_bio);
        SSL_set_connect_state(client_);
        SSL_set_accept_state(server_);
        // Each call goes as far as the bytes at hand allow, so stopping to wait for the other side
        // is normal and the results are ignored. The limit of 20 rounds ends a handshake that
        // cannot finish; Connected() then returns false.
        for (int i = 0; i < 20 && !(SSL_is_init_finished(client_) && SSL_is_init_finished(server_)); ++i) {
            SSL_do_handshake(client_);
            SSL_do_handshake(server_);
        }
    }
    ~TlsSession()
    {
        SSL_free(client_);
        SSL_free(server_);
        SSL_CTX_free(client_ctx_);
        SSL_CTX_free(server_ctx_);
    }
    bool Connected() const { return SSL_is_init_finished(client_); }
    // The session stays owned by this object and must not be used after it.
    SSL* client() const { return client_; }

  private:
    SSL_CTX* client_ctx_;
    SSL_CTX* server_ctx_;
    SSL* client_;
    SSL* server_;
};

// Holds the CA identities, made once for the suite and only read by the tests. The intermediate is
// signed by ca_ and so has to be made after it.
class CertCheckTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        ca_ = new Identity(MakeIdentity("Test Broker CA", nullptr, true));
        other_ca_ = new Identity(MakeIdentity("Other CA", nullptr, true));
        intermediate_ = new Identity(MakeIdentity("Test Intermediate", ca_, true));
    }
    static void TearDownTestSuite()
    {
        delete ca_;
        delete other_ca_;
        delete intermediate_;
    }
    static Identity* ca_;
    static Identity* other_ca_;
    static Identity* intermediate_;
};
Identity* CertCheckTest::ca_;
Identity* CertCheckTest::other_ca_;
Identity* CertCheckTest::intermediate_;

TEST(CertFingerprintText, MatchesOpensslCommandLine)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(kFixedPem, -1), BIO_free);
    CertPtr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(cert);
    char text[96];
    ASSERT_TRUE(CertFingerprintText(cert.get(), text, sizeof text));
    EXPECT_STREQ(text, kFixedFingerprint);
    EXPECT_EQ(strlen(text), 95u);
    // The output size must include the terminator: 96 bytes are enough, 95 are refused although
    // the text has 95 characters.
    EXPECT_FALSE(CertFingerprintText(cert.get(), text, 95));
    EXPECT_FALSE(CertFingerprintText(nullptr, text, sizeof text));
}

TEST_F(CertCheckTest, FingerprintPin)
{
    Identity server = MakeIdentity("trade.example", ca_, false);
    TlsSession session(server);
    ASSERT_TRUE(session.Connected());
    // The expected pin comes from the separate DER formatting, so a mistake in CertFingerprintText
    // can't confirm itself.
    std::string pin = DerFingerprint(server.cert.get());
    EXPECT_EQ(CheckCertFingerprint(session.client(), pin.c_str()), 1);

    std::string lower = pin;
    for (char& c : lower)
        c = static_cast<char>(tolower(c));
    std::string wrong = pin;
    // Picks a digit that differs from the present one, so the pin changes whatever it starts with.
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
    // Near misses in order: lower case, one wrong digit, one character short, one too many, empty,
    // and the fingerprint of the issuing CA. Each is a mismatch, 0, and not an error.
    const std::string rejected[] = {lower,     wrong, pin.substr(0, 94),
                                    pin + ":", "",    DerFingerprint(ca_->cert.get())};
    for (const std::string& expected : rejected)
        EXPECT_EQ(CheckCertFingerprint(session.client(), expected.c_str()), 0) << expected;
}

TEST_F(CertCheckTest, NoPeerCertificateIsAnError)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL* plain = SSL_new(ctx);
    // This session never ran a handshake and so has no peer certificate; that must give -1,
    // distinct from the 0 of a wrong pin.
    EXPECT_EQ(CheckCertFingerprint(plain, kFixedFingerprint), -1);
    EXPECT_EQ(CheckCertChain(ToPem(ca_->cert.get()).c_str(), plain), -1);
    EXPECT_EQ(CheckCertFingerprint(nullptr, kFixedFingerprint), -1);
    SSL_free(plain);
    SSL_CTX_free(ctx);
}

TEST_F(CertCheckTest, ChainToTheOneCa)
{
    std::string ca_pem = ToPem(ca_->cert.get());
    // The third server does lead to the CA through the intermediate, but neither the server nor
    // the check supplies that certificate, so the expected result is 0.
    struct Case {
        const char* name;
        const Identity* issuer;
        int expected;
    } cases[] = {
        {"issued by the CA", ca_, 1},
        {"issued by another CA", other_ca_, 0},
        {"issued by an intermediate not in the store", intermediate_, 0},
    };
    for (const Case& c : cases) {
        Identity server = MakeIdentity("trade.example", c.issuer, false);
        TlsSession session(server);
        ASSERT_TRUE(session.Connected()) << c.name;
        EXPECT_EQ(CheckCertChain(ca_pem.c_str(), session.client()), c.expected) << c.name;
        // The certificate form must agree with the session form for the same server.
        EXPECT_EQ(CheckCertChain(ca_pem.c_str(), server.cert.get()), c.expected) << c.name;
    }
    // The cast chooses the overload; a bare nullptr would fit both the certificate and the session
    // form.
    EXPECT_EQ(CheckCertChain(ca_pem.c_str(), static_cast<X509*>(nullptr)), -1);
}

TEST_F(CertCheckTest, UnreadableCaPem)
{
    Identity server = MakeIdentity("trade.example", ca_, false);
    TlsSession session(server);
    ASSERT_TRUE(session.Connected());
    // The three inputs fail at different steps: the first two hold no PEM block to read, while
    // null is refused before any reading. The result is -1 for each.
    EXPECT_EQ(CheckCertChain("not a certificate", session.client()), -1);
    EXPECT_EQ(CheckCertChain("", session.client()), -1);
    EXPECT_EQ(CheckCertChain(nullptr, session.client()), -1);
}

TEST_F(CertCheckTest, ChainAgainstTheBrokerCaSetting)
{
    // A writable array, because mkstemp puts the real name in place of the X characters.
    char path[] = "/tmp/qm_brokerca_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string pem = ToPem(ca_->cert.get());
    ASSERT_EQ(write(fd, pem.data(), pem.size()), static_cast<ssize_t>(pem.size()));
    close(fd);
    // Both servers carry the same name, so the differing results come from the issuer alone.
    Identity server = MakeIdentity("trade.example", ca_, false);
    Identity stranger = MakeIdentity("trade.example", other_ca_, false);
    TlsSession good(server);
    TlsSession bad(stranger);
    ASSERT_TRUE(good.Connected() && bad.Connected());

    SetBrokerCaFile(path);
    EXPECT_EQ(CheckCertChainWithBrokerCa(good.client()), 1);
    EXPECT_EQ(CheckCertChainWithBrokerCa(bad.client()), 0);
    EXPECT_EQ(CheckCertChainWithBrokerCa(server.cert.get()), 1);
    EXPECT_EQ(CheckCertChainWithBrokerCa(stranger.cert.get()), 0);
    remove(path);
    // The setting still names the deleted file. The -1 shows that the file is read again at each
    // check and that the earlier success is not remembered.
    EXPECT_EQ(CheckCertChainWithBrokerCa(good.client()), -1);
    // An empty path counts as no CA file, and it also clears the setting for tests that run later.
    SetBrokerCaFile("");
    EXPECT_EQ(CheckCertChainWithBrokerCa(good.client()), -1);
}

} // namespace
