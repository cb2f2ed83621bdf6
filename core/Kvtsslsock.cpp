#include "core/Kvtsslsock.h"

#include "core/Regini.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <memory>

#include <openssl/err.h>
#include <openssl/x509v3.h>

namespace {

std::string& BrokerCaFile()
{
    static std::string path;
    return path;
}

int CopySslText(const char* text, char* buffer, int size)
{
    if (text == nullptr || buffer == nullptr || size <= 0)
        return -1;
    snprintf(buffer, static_cast<size_t>(size), "%s", text);
    return 0;
}

bool IsIpLiteral(const char* name)
{
    unsigned char scratch[16];
    return inet_pton(AF_INET, name, scratch) == 1 || inet_pton(AF_INET6, name, scratch) == 1;
}

// Settings every context shares: no protocol older than TLS 1.2, partial
// writes accepted (the send queue keeps the rest), a repeated write may come
// from the sender's private copy of the bytes rather than the queue, and a
// peer that drops the connection without close_notify reads as a close, not
// as a TLS failure.
bool ApplyCommonSettings(SSL_CTX* ctx)
{
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
    return SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) == 1;
}

struct X509StackFree {
    void operator()(STACK_OF(X509) * certs) const { sk_X509_pop_free(certs, X509_free); }
};
using TX509StackPtr = std::unique_ptr<STACK_OF(X509), X509StackFree>;

// The certificates of the system's CA bundle (SSL_CERT_FILE, else OpenSSL's
// default file); none when it cannot be read, as OpenSSL's own default paths
// take it.
TX509StackPtr ReadSystemBundle()
{
    X509_STORE* scratch = X509_STORE_new();
    if (scratch == nullptr)
        return nullptr;
    // A missing bundle is no fault: the certificate directory may hold them.
    X509_LOOKUP* file = X509_STORE_add_lookup(scratch, X509_LOOKUP_file());
    if (file != nullptr)
        (void)X509_LOOKUP_load_file(file, nullptr, X509_FILETYPE_DEFAULT);
    TX509StackPtr certs(X509_STORE_get1_all_certs(scratch));
    X509_STORE_free(scratch);
    ERR_clear_error();
    return certs;
}

// Parsing the bundle takes tens of milliseconds of CPU and every link of a
// login makes a client context, so it is read once; a bundle changed while
// the program runs is read at its next start.
const STACK_OF(X509) * SystemBundle()
{
    static const TX509StackPtr certs = ReadSystemBundle();
    return certs.get();
}

} // namespace

bool SslTrustSystemStore(SSL_CTX* ctx)
{
    X509_STORE* store = ctx != nullptr ? SSL_CTX_get_cert_store(ctx) : nullptr;
    if (store == nullptr)
        return false;
    if (const STACK_OF(X509)* bundle = SystemBundle()) {
        for (int i = 0; i < sk_X509_num(bundle); ++i) {
            if (X509_STORE_add_cert(store, sk_X509_value(bundle, i)) != 1)
                return false;
        }
    }
    X509_LOOKUP* directory = X509_STORE_add_lookup(store, X509_LOOKUP_hash_dir());
    X509_LOOKUP* defaultStore = X509_STORE_add_lookup(store, X509_LOOKUP_store());
    if (directory == nullptr || defaultStore == nullptr)
        return false;
    (void)X509_LOOKUP_add_dir(directory, nullptr, X509_FILETYPE_DEFAULT); // a missing directory finds nothing
    (void)X509_LOOKUP_add_store(defaultStore, nullptr);                   // as a missing store does
    ERR_clear_error();
    return true;
}

void SetBrokerCaFile(const char* path)
{
    BrokerCaFile() = path ? path : "";
    if (TRegIniPtr ini = OpenRootIni()) {
        ini->WriteString(kBrokerCaSection, kBrokerCaFileSetting, BrokerCaFile());
        (void)CloseIni(std::move(ini)); // a failed save is in the program log
    }
}

std::string GetBrokerCaFile()
{
    TRegIniPtr ini = OpenRootIni();
    if (!ini)
        return BrokerCaFile();
    std::string path = ini->ReadString(kBrokerCaSection, kBrokerCaFileSetting, BrokerCaFile());
    (void)CloseIni(std::move(ini)); // only read: nothing to save
    return path;
}

SSL_CTX* SslNewClientCtx()
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (ctx == nullptr)
        return nullptr;
    bool ok = ApplyCommonSettings(ctx) && SslTrustSystemStore(ctx);
    const std::string caFile = GetBrokerCaFile();
    if (ok && !caFile.empty())
        ok = SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr) == 1;
    if (!ok) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    return ctx;
}

SSL_CTX* SslNewServerCtx()
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (ctx != nullptr && !ApplyCommonSettings(ctx)) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

void SslFreeCtx(SSL_CTX* ctx)
{
    SSL_CTX_free(ctx);
}

int SslCtxUseCertificateFile(SSL_CTX* ctx, const char* path)
{
    return SSL_CTX_use_certificate_chain_file(ctx, path) == 1 ? 0 : -1;
}

int SslCtxUsePrivateKeyFile(SSL_CTX* ctx, const char* path)
{
    return SSL_CTX_use_PrivateKey_file(ctx, path, SSL_FILETYPE_PEM) == 1 &&
                   SSL_CTX_check_private_key(ctx) == 1
               ? 0
               : -1;
}

SSL* SslNewOnSocket(SSL_CTX* ctx, int sock)
{
    if (ctx == nullptr)
        return nullptr;
    SSL* ssl = SSL_new(ctx);
    if (ssl != nullptr && SSL_set_fd(ssl, sock) != 1) {
        SSL_free(ssl);
        return nullptr;
    }
    if (ssl != nullptr)
        SSL_set_read_ahead(ssl, 1);
    return ssl;
}

void SslFree(SSL* ssl)
{
    SSL_free(ssl);
}

int SslSetPeerName(SSL* ssl, const char* name)
{
    if (ssl == nullptr || name == nullptr || name[0] == '\0')
        return -1;
    if (IsIpLiteral(name))
        return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), name) == 1 ? 0 : -1;
    if (SSL_set_tlsext_host_name(ssl, name) != 1 || SSL_set1_host(ssl, name) != 1)
        return -1;
    return 0;
}

long SslCtxSetMode(SSL_CTX* ctx, long mode)
{
    return SSL_CTX_set_mode(ctx, mode);
}

uint64_t SslCtxSetOptions(SSL_CTX* ctx, uint64_t options)
{
    return SSL_CTX_set_options(ctx, options);
}

uint64_t SslCtxClearOptions(SSL_CTX* ctx, uint64_t options)
{
    return SSL_CTX_clear_options(ctx, options);
}

// A stale error left on this thread's OpenSSL queue would make the next
// SSL_get_error misread a harmless "want read" as a failure; every I/O call
// starts from an empty queue.
int SslConnect(SSL* ssl)
{
    ERR_clear_error();
    return SSL_connect(ssl) == 1 ? 0 : -1;
}

int SslAccept(SSL* ssl)
{
    ERR_clear_error();
    return SSL_accept(ssl) == 1 ? 0 : -1;
}

int SslWriteBytes(SSL* ssl, const void* bytes, int length)
{
    ERR_clear_error();
    return SSL_write(ssl, bytes, length);
}

int SslReadBytes(SSL* ssl, void* bytes, int length)
{
    ERR_clear_error();
    return SSL_read(ssl, bytes, length);
}

int SslPeekBytes(SSL* ssl, void* bytes, int length)
{
    ERR_clear_error();
    return SSL_peek(ssl, bytes, length);
}

int SslPending(const SSL* ssl)
{
    return SSL_pending(ssl);
}

bool SslHasBuffered(const SSL* ssl)
{
    return SSL_has_pending(ssl) == 1;
}

int SslWant(const SSL* ssl)
{
    return SSL_want(ssl);
}

int SslGetError(const SSL* ssl, int result)
{
    return SSL_get_error(ssl, result);
}

const char* SslVerifyResultText(const SSL* ssl)
{
    return X509_verify_cert_error_string(SSL_get_verify_result(ssl));
}

int SslPeerCertField(SSL* ssl, int nid, char* buffer, int size)
{
    if (ssl == nullptr || buffer == nullptr || size <= 0)
        return -1;
    X509* cert = SSL_get1_peer_certificate(ssl);
    if (cert == nullptr)
        return -1;
    int length = X509_NAME_get_text_by_NID(X509_get_subject_name(cert), nid, buffer, size);
    X509_free(cert);
    return length < 0 ? -1 : 0;
}

int SslCipherName(const SSL* ssl, char* buffer, int size)
{
    const SSL_CIPHER* cipher = SSL_get_current_cipher(ssl);
    return cipher ? CopySslText(SSL_CIPHER_get_name(cipher), buffer, size) : -1;
}

int SslCipherBits(const SSL* ssl)
{
    const SSL_CIPHER* cipher = SSL_get_current_cipher(ssl);
    return cipher ? SSL_CIPHER_get_bits(cipher, nullptr) : 0;
}

int SslVersionName(const SSL* ssl, char* buffer, int size)
{
    return ssl ? CopySslText(SSL_get_version(ssl), buffer, size) : -1;
}
