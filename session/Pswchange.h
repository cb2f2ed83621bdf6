// Changing the login password on the trade server: the checks of the typed
// values, the request (3161) and its reply. The new password waits, encrypted,
// until the server accepts it; only then does it replace the stored login
// password that the next relogin sends.
#pragma once

#include "core/Langtext.h"

#include <cstdint>
#include <string_view>

#include "base/seam/Seam.h"

class TTccLink;

// What the reply needs of the password dialog; none installed: nothing is shown.
class TPswChangeHost {
  public:
    virtual ~TPswChangeHost() = default;
    // A refused change.
    virtual void ShowPasswordResult(int32_t /*code*/, const char* /*text*/) {}
    // An accepted change.
    virtual void ClosePasswordChange() {}
};
inline qm::Seam<TPswChangeHost> PswChangeHost{"PswChangeHost"};

constexpr size_t kPswMaxLength = 16;

// txt::NoText when the typed values may be sent, else the text saying why
// (checked in the order the dialog reports them).
TextId CheckPswChangeInput(std::string_view oldPassword, std::string_view newPassword,
                           std::string_view confirmation);
// The dialog's password state line for the login reply's password flag bits.
TextId PswStateTextId(uint32_t flags);
// Sends 3161 for the logged-in user with the two passwords and keeps the new
// one pending. The sender's result; -1 without a usable trade link.
int32_t SendPswChange(const char* oldPassword, const char* newPassword);
// The 3161 reply: ignored unless it names the logged-in user.
void OnPswChangeReply(const char* userId, int32_t code, const char* text);
// Routes the trade link's 3161 replies here.
void AttachPswChange(TTccLink& link);
