#include "session/Challenge.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/Commonio.h"
#include "core/Regini.h"
#include "links/Clicall.h"
#include "links/Tcclink.h"
#include "session/Cryptoutils.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Pswcipher.h"
#include "session/Secretstore.h"

namespace {

// The challenge at hand and the answer given to it.
struct TChallengeAtHand {
    TUserChallenge asked;
    // The registration code derived in the dialog, kept until the server approves.
    std::string pendingRegistration;
    // The last answer was derived from a typed code (so approval stores it).
    bool answeredHere = false;
};
TChallengeAtHand Challenge;

void WipeText(std::string& text)
{
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

// A stored value in clear text. Sealed values open with the installation's
// store; older ones were kept with the device cipher and still open with it.
std::string OpenStored(const std::string& stored)
{
    if (stored.empty())
        return {};
    char plain[1001] = {};
    int length = -1;
    if (qm::SecretStore::IsSealed(stored))
        length = DecryptPassword(plain, sizeof plain, stored.c_str());
    else
        length = VQCryptoUtils::DeviceDecryptHex(LoginDeviceId(), plain, sizeof plain - 1, stored.c_str());
    std::string value = length > 0 ? std::string(plain, std::strlen(plain)) : std::string();
    OPENSSL_cleanse(plain, sizeof plain);
    return value;
}

// The sealed form; empty when no secret store is open.
std::string Sealed(const std::string& plain)
{
    char sealed[1024];
    if (SealPassword(plain.c_str(), sealed, sizeof sealed) < 0)
        return {};
    return sealed;
}

int32_t SendProof(const std::string& registration)
{
    const std::string response = VQCryptoUtils::ChallengeResponse(
        registration, LoginDeviceId(), Challenge.asked.challengeTime, LoginSession.serverLoginTime);
    if (!IsCliCallEnabled() || TccLink == nullptr)
        return -1;
    return TccLink->AckChallenge(Challenge.asked.requestNo,
                                 static_cast<int8_t>(Challenge.asked.challengeType), response.c_str(),
                                 static_cast<int8_t>(Challenge.asked.challengeMode));
}

} // namespace

const TUserChallenge& CurrentChallenge()
{
    return Challenge.asked;
}

int ReadDeviceRegistration(std::string& code, uint32_t& time)
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return -1;
    code = OpenStored(ini->ReadString("General", "RC", ""));
    std::string timeText = OpenStored(ini->ReadString("General", "RT", ""));
    time = static_cast<uint32_t>(std::strtoul(timeText.c_str(), nullptr, 10));
    (void)CloseIni(std::move(ini)); // nothing was changed
    return 0;
}

int SaveDeviceRegistration(const std::string& code, uint32_t time)
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return -1;
    char timeText[16];
    std::snprintf(timeText, sizeof timeText, "%u", time);
    const std::string sealedCode = Sealed(code);
    const std::string sealedTime = Sealed(timeText);
    if (sealedCode.empty() || sealedTime.empty()) {
        WriteLog("SaveDeviceRegistration: not saved (no secret store)");
        (void)CloseIni(std::move(ini));
        return -1;
    }
    ini->WriteString("General", "RC", sealedCode);
    ini->WriteString("General", "RT", sealedTime);
    return CloseIni(std::move(ini)) ? 0 : -1;
}

void OnUserChallenge(int32_t time, int32_t requestNo, uint8_t type, const char* question, uint8_t mode,
                     uint8_t flags)
{
    if (type != 2 || mode != 1)
        return;
    std::string registration;
    uint32_t registeredTime = 0;
    if (ReadDeviceRegistration(registration, registeredTime) != 0)
        return;
    if (registration.empty() || registeredTime != static_cast<uint32_t>(time) || (flags & 1u) != 0) {
        WipeText(registration);
        PrepareUserChallenge(time, requestNo, type, question, mode);
        return;
    }
    Challenge.asked = {time, requestNo, type, mode};
    Challenge.answeredHere = false;
    (void)SendProof(registration); // a failed send is in the link's log; the server asks again
    WipeText(registration);
    ChallengeNote->Authenticating();
}

void PrepareUserChallenge(int32_t time, int32_t requestNo, uint8_t type, const char* question, uint8_t mode)
{
    if (type > 2 || mode != 1)
        return;
    Challenge.asked = {time, requestNo, type, mode};
    ChallengeDialog->Prepare(question);
}

int32_t SubmitChallenge(const char* code)
{
    char typed[101] = {};
    std::snprintf(typed, sizeof typed, "%s", code);
    int32_t result = -1;
    if (Challenge.asked.challengeType == 0) {
        if (IsCliCallEnabled() && TccLink != nullptr)
            result = TccLink->SendChallengeAnswer(Challenge.asked.challengeTime, typed);
    } else if (Challenge.asked.challengeMode == 1) {
        WipeText(Challenge.pendingRegistration);
        Challenge.pendingRegistration =
            VQCryptoUtils::RegistrationCode(typed, LoginDeviceId(), Challenge.asked.challengeTime);
        Challenge.answeredHere = true;
        result = SendProof(Challenge.pendingRegistration);
    }
    OPENSSL_cleanse(typed, sizeof typed);
    return result;
}

int32_t RenewChallenge()
{
    if (!IsCliCallEnabled() || TccLink == nullptr)
        return -1;
    return TccLink->SendChallengeRenew(static_cast<int8_t>(Challenge.asked.challengeType));
}

void ShowUserChallenge(int32_t /*requestNo*/, int32_t code, const char* text)
{
    if (code != 0) {
        ChallengeDialog->ShowError(code, text);
        return;
    }
    if (Challenge.answeredHere &&
        SaveDeviceRegistration(Challenge.pendingRegistration,
                               static_cast<uint32_t>(Challenge.asked.challengeTime)) != 0)
        WriteLog("ShowUserChallenge: the device registration could not be kept");
    Challenge.answeredHere = false;
    WipeText(Challenge.pendingRegistration);
    ChallengeDialog->Approved();
}

void GiveUpChallenge()
{
    WipeText(Challenge.pendingRegistration);
    Challenge.answeredHere = false;
    if (CliIsUserLoggedIn()) {
        (void)CliLogout(); // a send failure is in the log; the session ends anyway
        if (LoginMainHooks.refreshTitleAndEntries)
            LoginMainHooks.refreshTitleAndEntries();
    }
    // Not shown at once: the logout is still on its way, and a login dialog
    // asked for now would find the user logged in. Once the login state is
    // idle, the main poll shows it; a new challenge forgets the mark.
    Challenge.asked.givenUp = true;
}

bool TakeChallengeClosed()
{
    return std::exchange(Challenge.asked.givenUp, false);
}

void AttachChallenge(TTccLink& link)
{
    TTccDataHooks& data = link.Data();
    data.userChallenge = OnUserChallenge;
    data.challengeAnswerReply = [] { ChallengeDialog->ResetAnswer(); };
    data.challengeResult = ShowUserChallenge;
}
