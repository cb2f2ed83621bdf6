/*
 * Turns passwords and tokens into their two stored forms and back. EncryptPassword uses the
 * program's AES key, SealPassword the secret store, and DecryptPassword tells the forms apart by
 * the text itself. The store is a shared pointer that must be set before anything can be sealed or
 * unsealed.
 */
#include "session/Pswcipher.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>

#include "core/Cipherkeys.h"
#include "core/Commonio.h"
#include "core/Modalcheck.h"
#include "session/Cryptoutils.h"
#include "session/Loginreq.h"
#include "session/Secretstore.h"

namespace {

// Borrowed, not owned: the store must outlive its use here or be replaced by null first.
const qm::SecretStore* g_secretStore = nullptr;

constexpr char kEncryptError[] = "Encryption Error(password), Please Contact Broker(provide log)!";
constexpr char kDecryptError[] = "Decrypt Error(password), Please Contact Broker(provide log)!";
constexpr int kSsoTokenSize = 100;

void Wipe(std::string* text)
{
    OPENSSL_cleanse(text->data(), text->size());
}

void CopyCut(const std::string& text, char* output, int size)
{
    // Writes at most size - 1 characters and a terminating zero; size must be positive, which the
    // callers check beforehand.
    snprintf(output, static_cast<size_t>(size), "%.*s", static_cast<int>(text.size()), text.c_str());
}

// Plain text of either stored form; false with `error` set on failure.
bool Open(const char* cipher, std::string* plain, std::string* error)
{
    // A sealed text is never tried with the program key, so without a store it fails at once.
    if (qm::SecretStore::IsSealed(cipher)) {
        if (g_secretStore != nullptr && g_secretStore->Unseal(cipher, plain))
            return true;
        *error = g_secretStore ? "sealed value does not open" : "no secret store";
        return false;
    }
    try {
        const qm::CipherKeys& keys = qm::GetCipherKeys();
        *plain = VQCryptoUtils::AesDecryptFromBase64(cipher, keys.program_key, keys.program_iv);
        return true;
    } catch (const VQCryptoUtils::AESException& e) {
        *error = e.what();
        return false;
    }
}

} // namespace

int EncryptPassword(const char* plain, char* output, int size)
{
    if (output == nullptr || size <= 0)
        return -1;
    // Emptied before anything can fail, so no error path leaves old text in the caller's buffer.
    output[0] = '\0';
    if (plain == nullptr || plain[0] == '\0')
        return 0;
    WriteLog("EncryptPassword");
    std::string cipher;
    try {
        const qm::CipherKeys& keys = qm::GetCipherKeys();
        cipher = VQCryptoUtils::AesEncryptToBase64(plain, keys.program_key, keys.program_iv);
    } catch (const VQCryptoUtils::AESException& e) {
        WriteLog("EncryptPassword:%s", e.what());
        qm::ModalInPollScope listed(qm::TModalInPoll::PasswordCipherFailure);
        AppMessageBox(kEncryptError, "", kMbOk);
        return -1;
    }
    CopyCut(cipher, output, size);
    // Counts what was written, not what was produced: a cipher of 24 characters in a 16-byte
    // buffer gives 15.
    return static_cast<int>(strlen(output));
}

int DecryptPassword(char* output, int size, const char* cipher)
{
    if (output == nullptr || size <= 0)
        return -1;
    output[0] = '\0';
    if (cipher == nullptr || cipher[0] == '\0')
        return 0;
    std::string plain;
    std::string error;
    if (!Open(cipher, &plain, &error)) {
        // Only the length of the stored text and the reason are logged, not the text itself.
        WriteLog("DecryptPassword:%zu,%s", strlen(cipher), error.c_str());
        qm::ModalInPollScope listed(qm::TModalInPoll::PasswordCipherFailure);
        AppMessageBox(kDecryptError, "", kMbOk);
        return -1;
    }
    CopyCut(plain, output, size);
    if (plain.size() > size_t(size) - 1)
        WriteLog("DecryptPassword: dec_len > dec_psw_size");
    // The full length tells the caller about a cut: 20 characters into a 16-byte buffer leave 15
    // there but return 20.
    const int length = static_cast<int>(plain.size());
    Wipe(&plain);
    return length;
}

int SealPassword(const char* plain, char* output, int size)
{
    if (output == nullptr || size <= 0)
        return -1;
    output[0] = '\0';
    if (g_secretStore == nullptr || plain == nullptr)
        return -1;
    std::string sealed = g_secretStore->Seal(plain);
    // Refused rather than cut, since a shortened sealed text could not be opened again; the 1 is
    // room for the terminating zero.
    if (sealed.empty() || sealed.size() > size_t(size) - 1)
        return -1;
    CopyCut(sealed, output, size);
    return static_cast<int>(sealed.size());
}

std::string DecryptPSW()
{
    const std::string& stored = LoginSession.sessionPassword;
    if (stored.empty()) {
        WriteLog("DecryptPSW: DecryptSsoToken. SsoToken=0");
        return "";
    }
    char token[kSsoTokenSize];
    std::string result;
    // Both an empty token (0) and a failure (-1) leave the result empty.
    if (DecryptPassword(token, sizeof token, stored.c_str()) > 0)
        result = token;
    // The stack copy is wiped here; the returned string is left to the caller.
    OPENSSL_cleanse(token, sizeof token);
    return result;
}

namespace qm {

void SetPasswordSecretStore(const SecretStore* store)
{
    g_secretStore = store;
}

} // namespace qm
