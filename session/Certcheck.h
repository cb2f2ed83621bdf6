// Pinning of the trade server's TLS certificate: its SHA-256 fingerprint must
// equal the token stored with the login profile, and it must chain to the
// broker's CA certificate. Both run on the trade link's TLS session before the
// user login is sent.
#pragma once

#include <cstddef>

typedef struct ssl_st SSL;
typedef struct x509_st X509;

// Fingerprint text of a certificate: the 32 SHA-256 bytes as upper-case hex
// pairs joined by ":" (95 characters). False when the digest fails or the
// output is smaller than 96 bytes.
bool CertFingerprintText(X509* certificate, char* output, size_t output_size);

// 1 when the peer certificate's fingerprint text equals `expected` exactly
// (case-sensitive), 0 when it differs, -1 without a peer certificate or when
// the digest fails.
int CheckCertFingerprint(SSL* session, const char* expected);

// Verifies the certificate against the one CA certificate in `ca_pem` alone
// (no other chain certificates, no system store): 1 verified, 0 not
// verified, -1 when the PEM cannot be read, there is no certificate or the
// verification cannot run.
int CheckCertChain(const char* ca_pem, X509* certificate);

// As above, for the session's peer certificate.
int CheckCertChain(const char* ca_pem, SSL* session);

// CheckCertChain against the broker CA file of the settings; -1 when no CA
// file is set or it cannot be read.
int CheckCertChainWithBrokerCa(X509* certificate);
int CheckCertChainWithBrokerCa(SSL* session);
