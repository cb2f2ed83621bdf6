/*
 * Carries a password change from the typed values to the server's answer. After the checks,
 * SendPswChange sends both passwords and keeps the new one encrypted in PendingPassword.
 * OnPswChangeReply then moves it into the login session or drops it, so the session keeps the old
 * password until the server accepts.
 */
#include "session/Pswchange.h"

#include <openssl/crypto.h>

#include <cstring>
#include <string>

#include "core/Commonio.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Replymsg.h"
#include "links/Tcclink.h"
#include "session/Loginreq.h"
#include "session/Pswcipher.h"

namespace {

// The new password, encrypted, until the server's answer.
std::string PendingPassword;

void WipePending()
{
    // The bytes are overwritten first, because clear only resets the length.
    OPENSSL_cleanse(PendingPassword.data(), PendingPassword.size());
    PendingPassword.clear();
}

// A password in its 16-byte field, zero-padded.
void ToField(const char* password, char (&field)[16])
{
    std::memset(field, 0, sizeof field);
    // A password of the full 16 characters fills the field and leaves no terminating zero.
    std::memcpy(field, password, strnlen(password, sizeof field));
}

} // namespace

TextId CheckPswChangeInput(std::string_view oldPassword, std::string_view newPassword,
                           std::string_view confirmation)
{
    if (oldPassword.empty() || oldPassword.size() > kPswMaxLength)
        return txt::InvalidOldPassword;
    if (newPassword.empty())
        return txt::InvalidNewPassword;
    if (newPassword.size() > kPswMaxLength)
        return txt::NewPasswordTooLong;
    if (confirmation.empty())
        return txt::InvalidConfirmPassword;
    if (confirmation.size() > kPswMaxLength)
        return txt::ConfirmPasswordTooLong;
    if (confirmation != newPassword)
        return txt::ConfirmPasswordIncorrect;
    return txt::NoText;
}

TextId PswStateTextId(uint32_t flags)
{
    // The first bit wins when both are set: flags 3 gives the no-trading text.
    if (flags & 1u)
        return txt::NoTradingUntilPasswordRenewed;
    if (flags & 2u)
        return txt::PasswordExpiresSoon;
    return txt::ChangePasswordPeriodically;
}

int32_t SendPswChange(const char* oldPassword, const char* newPassword)
{
    if (!IsCliCallEnabled() || TccLink == nullptr)
        return -1;
    char oldField[16];
    char newField[16];
    ToField(oldPassword, oldField);
    ToField(newPassword, newField);
    const int32_t sent = TccLink->SendPasswordChange(LoginSession.userId, oldField, newField, 0);
    OPENSSL_cleanse(oldField, sizeof oldField);
    OPENSSL_cleanse(newField, sizeof newField);
    if (sent != 0)
        return sent;
    WriteLog("Encrypt, Chg Psw.");
    char sealed[512];
    // Drops an older pending password first, so that if encryption fails nothing is pending and an
    // accepted reply leaves the session's password alone.
    WipePending();
    if (EncryptPassword(newPassword, sealed, sizeof sealed) >= 0)
        PendingPassword = sealed;
    OPENSSL_cleanse(sealed, sizeof sealed);
    return 0;
}

void OnPswChangeReply(const char* userId, int32_t code, const char* text)
{
    // Compares at most 16 characters; a reply for another user changes nothing, not even the
    // pending password.
    if (std::strncmp(userId, LoginSession.userId, 16) != 0)
        return;
    // Any code but 0 is a refusal: the pending password goes and the session keeps its old one.
    if (code != 0) {
        WipePending();
        PswChangeHost->ShowPasswordResult(code, text);
        return;
    }
    // Neither password form goes to the log: the program cipher's form opens
    // with the program alone.
    WriteLog("PswChangeReply: the new password is in force");
    if (!PendingPassword.empty()) {
        // The old value is overwritten before the assignment can release or reuse its buffer.
        OPENSSL_cleanse(LoginSession.password.data(), LoginSession.password.size());
        LoginSession.password = PendingPassword;
    }
    WipePending();
    PswChangeHost->ClosePasswordChange();
    ShowPswChangeReply(code, text);
}

void AttachPswChange(TTccLink& link)
{
    link.Data().pswChangeReply = OnPswChangeReply;
}
