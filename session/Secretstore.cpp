/*
 * Seals secrets with AES-256-GCM under a key kept in a file, and turns them back only when they
 * are unchanged. Open has to succeed first: it creates the key file if missing, checks its owner,
 * mode and size and loads key_; Seal and Unseal refuse to work until open_ is set. Seal packs
 * nonce, cipher text and tag into one base64 text behind a prefix, and Unseal takes the same
 * layout apart. The working buffers for the key and the recovered text are wiped after use.
 */
#include "session/Secretstore.h"

#include "base/os/Atomicfile.h"
#include "base/os/Uniquefd.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "base/registry/Regstore.h"
#include "session/Cryptoutils.h"

namespace qm {
namespace {

constexpr char kPrefix[] = "QS1:";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr size_t kKeySize = 32;

std::string ErrnoText(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + strerror(errno);
}

// Reads until the buffer is full or the file ends, since one read may deliver less and a signal
// may interrupt it. An early end still returns true; the caller has to compare read_size.
bool ReadAll(int fd, unsigned char* buffer, size_t size, size_t* read_size)
{
    *read_size = 0;
    while (*read_size < size) {
        ssize_t n = read(fd, buffer + *read_size, size - *read_size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        *read_size += size_t(n);
    }
    return true;
}

// Writes a new random key under a temporary name and links it into place, so
// that two instances starting together end up with the same key.
bool CreateKeyFile(const std::string& path, std::string* error)
{
    // Missing folders are made for this user only.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
    std::string temp = path + ".new." + std::to_string(getpid());
    // O_EXCL refuses an existing temporary file, and the mode keeps the key private from the first
    // byte.
    os::UniqueFd fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        *error = ErrnoText("cannot create", temp);
        return false;
    }
    unsigned char key[kKeySize];
    bool ok = RAND_bytes(key, sizeof key) == 1 &&
              os::WriteSyncClose(fd, std::string_view(reinterpret_cast<const char*>(key), sizeof key));
    OPENSSL_cleanse(key, sizeof key);
    // link never replaces an existing file. If another instance was first, EEXIST counts as
    // success, its key stays, and Open then reads that one rather than the key made here.
    if (ok && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        *error = ErrnoText("cannot store", path);
        ok = false;
    } else if (!ok) {
        *error = ErrnoText("cannot write", temp);
    }
    unlink(temp.c_str());
    return ok;
}

} // namespace

SecretStore::~SecretStore()
{
    OPENSSL_cleanse(key_, sizeof key_);
}

bool SecretStore::Open(const std::string& key_path, std::string* error)
{
    std::string ignored;
    if (error == nullptr)
        error = &ignored;
    // A failed reopen thus leaves the store closed, even if it was open before.
    open_ = false;
    // O_NOFOLLOW makes a symbolic link at the end of the path fail with an error other than
    // ENOENT, so no key is created for it.
    os::UniqueFd fd(open(key_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid() && errno == ENOENT) {
        if (!CreateKeyFile(key_path, error))
            return false;
        fd.reset(open(key_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    }
    if (!fd.valid()) {
        *error = ErrnoText("cannot open", key_path);
        return false;
    }
    struct stat info {};
    // Checked on the open descriptor, so the file tested is the one read. Mode 0644 gives 044
    // under the mask and is refused; 0600 gives 0.
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0) {
        *error = "key file " + key_path + " must be a file of this user that only the user can read";
        return false;
    }
    // The spare byte exposes a file that is too long: it reads as 33 bytes, not 32.
    unsigned char buffer[kKeySize + 1];
    size_t size = 0;
    bool ok = ReadAll(fd.get(), buffer, sizeof buffer, &size);
    fd.reset();
    if (!ok || size != kKeySize) {
        OPENSSL_cleanse(buffer, sizeof buffer);
        *error = "key file " + key_path + " is damaged";
        return false;
    }
    memcpy(key_, buffer, kKeySize);
    OPENSSL_cleanse(buffer, sizeof buffer);
    open_ = true;
    return true;
}

std::string SecretStore::Seal(std::string_view plain) const
{
    if (!open_)
        return "";
    // For "pass1234" this is 12 + 8 + 16 = 36 bytes, before base64.
    std::vector<unsigned char> sealed(kNonceSize + plain.size() + kTagSize);
    unsigned char* nonce = sealed.data();
    unsigned char* cipher = nonce + kNonceSize;
    unsigned char* tag = cipher + plain.size();
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return "";
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int length = 0;
    int final_length = 0;
    bool ok = ctx != nullptr && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key_, nonce) == 1 &&
              EVP_EncryptUpdate(ctx, cipher, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx, cipher + length, &final_length) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return "";
    return kPrefix + VQCryptoUtils::Base64EncodeString(sealed.data(), sealed.size());
}

bool SecretStore::Unseal(std::string_view sealed, std::string* plain) const
{
    if (!open_ || plain == nullptr || !IsSealed(sealed))
        return false;
    sealed.remove_prefix(kPrefixLength);
    std::string bytes = VQCryptoUtils::Base64Decode(sealed.data(), sealed.size());
    // Nonce and tag alone take 28 bytes; with exactly 28 the secret is the empty text.
    if (bytes.size() < size_t(kNonceSize + kTagSize))
        return false;
    const auto* nonce = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* cipher = nonce + kNonceSize;
    const int cipher_length = static_cast<int>(bytes.size()) - kNonceSize - kTagSize;
    unsigned char tag[kTagSize];
    memcpy(tag, cipher + cipher_length, kTagSize);
    // The extra byte keeps the buffer non-empty for an empty secret.
    std::vector<unsigned char> out(size_t(cipher_length) + 1);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int length = 0;
    int final_length = 0;
    // The final step checks the tag, so nothing in out may be used before it succeeds; plain is
    // left as it was on failure.
    bool ok = ctx != nullptr && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key_, nonce) == 1 &&
              EVP_DecryptUpdate(ctx, out.data(), &length, cipher, cipher_length) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
              EVP_DecryptFinal_ex(ctx, out.data() + length, &final_length) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (ok)
        plain->assign(reinterpret_cast<const char*>(out.data()), size_t(length + final_length));
    OPENSSL_cleanse(out.data(), out.size());
    return ok;
}

bool SecretStore::IsSealed(std::string_view text)
{
    return text.substr(0, kPrefixLength) == kPrefix;
}

std::string DefaultSecretKeyPath()
{
    return RegistryFolder() + "/secret.key";
}

} // namespace qm
