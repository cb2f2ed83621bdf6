/*
 * Checks a TLS peer's certificate in two independent ways, by its fingerprint text and by its
 * chain to a single CA. The chain overloads narrow down to the one taking PEM text and a
 * certificate: the session forms fetch the peer certificate, the broker forms load the CA file
 * first. Results have three states, so a caller must compare with 1; as a plain condition, -1
 * would count as true.
 */
#include "session/Certcheck.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/Kvtsslsock.h"

namespace {

constexpr size_t kFingerprintSize = 32 * 3; // 95 characters and the terminator

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using CertPtr = std::unique_ptr<X509, X509Free>;

} // namespace

bool CertFingerprintText(X509* certificate, char* output, size_t output_size)
{
    if (certificate == nullptr || output == nullptr || output_size < kFingerprintSize)
        return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_length = 0;
    if (X509_digest(certificate, EVP_sha256(), digest, &digest_length) != 1 || digest_length != 32)
        return false;
    // Each pass writes at 3 * i, and its first character overwrites the terminator of the pass
    // before. The last byte, i = 31, has no colon: it fills 93 and 94, with the terminator at 95.
    for (unsigned int i = 0; i < digest_length; ++i)
        snprintf(output + 3 * i, 4, i + 1 < digest_length ? "%02X:" : "%02X", digest[i]);
    return true;
}

int CheckCertFingerprint(SSL* session, const char* expected)
{
    if (session == nullptr || expected == nullptr)
        return -1;
    // The call returns a reference of its own, which CertPtr gives back. Without a peer
    // certificate it is null, and the fingerprint function then fails.
    CertPtr peer(SSL_get1_peer_certificate(session));
    char fingerprint[kFingerprintSize];
    if (!CertFingerprintText(peer.get(), fingerprint, sizeof fingerprint))
        return -1;
    return strcmp(fingerprint, expected) == 0 ? 1 : 0;
}

int CheckCertChain(const char* ca_pem, X509* certificate)
{
    if (ca_pem == nullptr || certificate == nullptr)
        return -1;
    std::unique_ptr<BIO, decltype(&BIO_free)> source(BIO_new_mem_buf(ca_pem, -1), BIO_free);
    if (!source)
        return -1;
    // Reads the first certificate of the text only; further ones in the same PEM are not added to
    // the store.
    CertPtr ca(PEM_read_bio_X509(source.get(), nullptr, nullptr, nullptr));
    if (!ca)
        return -1;
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    if (!store || X509_STORE_add_cert(store.get(), ca.get()) != 1)
        return -1;
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(),
                                                                            X509_STORE_CTX_free);
    // The last argument would be the extra chain certificates. With none given, a certificate
    // issued through an intermediate does not verify.
    if (!context || X509_STORE_CTX_init(context.get(), store.get(), certificate, nullptr) != 1)
        return -1;
    return X509_verify_cert(context.get());
}

int CheckCertChain(const char* ca_pem, SSL* session)
{
    if (session == nullptr)
        return -1;
    CertPtr peer(SSL_get1_peer_certificate(session));
    return CheckCertChain(ca_pem, peer.get());
}

int CheckCertChainWithBrokerCa(X509* certificate)
{
    const std::string path = GetBrokerCaFile();
    if (path.empty())
        return -1;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return -1;
    std::ostringstream pem;
    pem << file.rdbuf();
    // The temporary string lives until the call returns, which is long enough for the PEM reader
    // that works directly on its bytes.
    return CheckCertChain(pem.str().c_str(), certificate);
}

int CheckCertChainWithBrokerCa(SSL* session)
{
    if (session == nullptr)
        return -1;
    CertPtr peer(SSL_get1_peer_certificate(session));
    return CheckCertChainWithBrokerCa(peer.get());
}
