// Certificates for TLS tests, made at test start with the OpenSSL API so that
// nothing expires and no private key lives in the repository: a test CA and
// server certificates signed by it (or self-signed), with DNS and IP subject
// alternative names, written as PEM files into a temporary folder that goes
// away with the object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace qm::testsupport {

struct X509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Subject fields; empty ones are left out of the name.
struct CertSubject {
    std::string commonName;
    std::string country;
    std::string stateOrProvince;
    std::string locality;
    std::string organization;
    std::string organizationalUnit;
    std::string email;
};

struct LeafSpec {
    CertSubject subject;
    std::vector<std::string> dnsNames;    // subjectAltName DNS entries
    std::vector<std::string> ipAddresses; // subjectAltName IP entries (dotted text)
    bool selfSigned = false;              // not chained to the test CA
    int validFromDays = -1;               // relative to now
    int validToDays = 365;
};

struct TestCert {
    X509Ptr cert;
    PkeyPtr key;
    std::string certFile; // PEM certificate
    std::string keyFile;  // PEM private key, unencrypted
    // SHA-256 of the DER certificate as upper-case hex.
    std::string Sha256Hex() const;
};

class TestPki {
  public:
    // Makes the temporary folder and the CA ("Quelmont Test CA").
    TestPki();
    ~TestPki();
    TestPki(const TestPki&) = delete;
    TestPki& operator=(const TestPki&) = delete;

    const TestCert& Ca() const { return ca_; }
    const std::string& CaFile() const { return ca_.certFile; }
    const std::string& Folder() const { return folder_; }

    // A server certificate per `spec`, files named after `name`.
    TestCert Issue(const std::string& name, const LeafSpec& spec);
    // The usual loopback server: CN "tradesrv.test", all seven subject
    // fields, SAN DNS:localhost and IP:127.0.0.1.
    TestCert IssueLoopbackServer(const std::string& name = "server");

  private:
    std::string folder_;
    TestCert ca_;
    long serial_ = 1;
};

} // namespace qm::testsupport
