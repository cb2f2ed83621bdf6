// TLS calls of the socket classes, one OpenSSL call each, and the trust
// settings every client context is made with: the server chain is verified
// against the system store and the broker's CA file, at TLS 1.2 or newer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <openssl/ssl.h>

// TLS error kinds (SSL_get_error) that the socket classes test.
constexpr int kSslWantRead = SSL_ERROR_WANT_READ;
constexpr int kSslWantWrite = SSL_ERROR_WANT_WRITE;
constexpr int kSslSyscall = SSL_ERROR_SYSCALL;
constexpr int kSslZeroReturn = SSL_ERROR_ZERO_RETURN;

// The setting (under the root settings key) that holds the path of the
// broker's CA file (PEM).
constexpr const char* kBrokerCaSection = "Login";
constexpr const char* kBrokerCaFileSetting = "BrokerCaFile";
// The broker CA file that new client contexts trust besides the system
// store; empty for the system store only. Read from the setting above once
// the settings root is known; before that, from the value last set here.
void SetBrokerCaFile(const char* path);
std::string GetBrokerCaFile();

// Makes a context trust what OpenSSL's default verify paths give: the
// system bundle's certificates (read once a run: parsing it takes tens of
// milliseconds), and the system's certificate directory and default store,
// looked up by subject when a chain is checked. False when it cannot.
bool SslTrustSystemStore(SSL_CTX* ctx);
// A client context that verifies the server: system store plus the broker
// CA file, TLS 1.2 at least, a peer EOF read as a close. None when the
// broker CA file is set but cannot be loaded.
SSL_CTX* SslNewClientCtx();
// A server context (TLS 1.2 at least); its certificate and key are loaded
// by `SslCtxUseCertificateFile` / `SslCtxUsePrivateKeyFile`.
SSL_CTX* SslNewServerCtx();
void SslFreeCtx(SSL_CTX* ctx);
// 0 when loaded (PEM files), -1 otherwise.
int SslCtxUseCertificateFile(SSL_CTX* ctx, const char* path);
int SslCtxUsePrivateKeyFile(SSL_CTX* ctx, const char* path);

// The connection reads ahead: one read of the socket takes every record that
// has arrived (up to the TLS buffer), not one record in two reads.
SSL* SslNewOnSocket(SSL_CTX* ctx, int sock);
void SslFree(SSL* ssl);

// Owners of a context and of a connection's TLS object, freed with them.
struct SslCtxFree {
    void operator()(SSL_CTX* ctx) const { SslFreeCtx(ctx); }
};
struct SslFreeOne {
    void operator()(SSL* ssl) const { SslFree(ssl); }
};
using TSslCtxPtr = std::unique_ptr<SSL_CTX, SslCtxFree>;
using TSslPtr = std::unique_ptr<SSL, SslFreeOne>;
// The name the server must prove: a DNS name (also sent as SNI) or a
// literal IPv4/IPv6 address, checked against the certificate. 0 or -1.
int SslSetPeerName(SSL* ssl, const char* name);

long SslCtxSetMode(SSL_CTX* ctx, long mode);
uint64_t SslCtxSetOptions(SSL_CTX* ctx, uint64_t options);
uint64_t SslCtxClearOptions(SSL_CTX* ctx, uint64_t options);

// 0 when the handshake is complete, -1 otherwise (ask `SslGetError`).
int SslConnect(SSL* ssl);
int SslAccept(SSL* ssl);
int SslWriteBytes(SSL* ssl, const void* bytes, int length);
int SslReadBytes(SSL* ssl, void* bytes, int length);
int SslPeekBytes(SSL* ssl, void* bytes, int length);
int SslPending(const SSL* ssl);
// Bytes taken off the socket and not read yet: decrypted ones, or records
// (whole or in part) that the next read decrypts.
bool SslHasBuffered(const SSL* ssl);
int SslWant(const SSL* ssl);
// The TLS error kind of a failed call whose result was `result`.
int SslGetError(const SSL* ssl, int result);
// Why the peer's certificate was not accepted ("ok" when it was).
const char* SslVerifyResultText(const SSL* ssl);

// Copies one subject field (by NID) of the peer certificate; 0, or -1 when
// there is no peer certificate or no such field.
int SslPeerCertField(SSL* ssl, int nid, char* buffer, int size);
int SslCipherName(const SSL* ssl, char* buffer, int size);
int SslCipherBits(const SSL* ssl);
int SslVersionName(const SSL* ssl, char* buffer, int size);
