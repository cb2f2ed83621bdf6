/*
 * Checks an entered password against the one stored encrypted in the login session and runs the
 * loop that keeps the desktop locked. LockDesktop holds the host for its whole run, works the
 * windows through it and passes each confirmed entry to IsLoginPassword, until one matches or the
 * allowed failures are used up.
 */
#include "shell/Screenlock.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>

#include "core/Langtext.h"
#include "core/Textids.h"
#include "session/Loginreq.h"
#include "session/Pswcipher.h"

namespace {

// Clears a buffer when it goes out of scope.
template <size_t N> struct Wiped {
    char text[N] = {};
    ~Wiped() { OPENSSL_cleanse(text, N); }
};

} // namespace

bool IsLoginPassword(const char* entered)
{
    Wiped<512> stored;
    if (LoginSession.password.empty() ||
        DecryptPassword(stored.text, sizeof stored.text, LoginSession.password.c_str()) < 0)
        return false;
    const size_t storedLength = std::strlen(stored.text);
    // Reads at most 17 bytes, the size of the prompt's buffer, even if that buffer holds no
    // terminator.
    const size_t enteredLength = strnlen(entered, kLockPasswordLength + 1);
    // A stored password that could not be read never opens the lock.
    if (storedLength == 0 || storedLength != enteredLength)
        return false;
    return CRYPTO_memcmp(stored.text, entered, storedLength) == 0;
}

std::string LockPrompt(int32_t failures)
{
    if (failures <= 0)
        return GetLangText(txt::LockPassword);
    char prompt[256];
    std::snprintf(prompt, sizeof prompt, "%s (%d/%d)", GetLangText(txt::LockPassword), failures,
                  kLockAttempts);
    return prompt;
}

void LockDesktop()
{
    if (!ScreenLockHost.Installed())
        return; // no way to unlock: never lock
    const auto host = ScreenLockHost.Hold();
    host->SaveDesktopWithoutTickers();
    host->CloseWindowsKeepingTickers();
    host->ShowLockForm();
    int32_t failures = 0;
    for (;;) {
        // Each try gets its own zeroed buffer, wiped after a cancel too, so nothing typed carries
        // over.
        Wiped<kLockPasswordLength + 1> password;
        if (!host->AskPassword(GetLangText(txt::LockDesktopTitle), LockPrompt(failures), password.text))
            continue; // a cancelled prompt comes back
        if (IsLoginPassword(password.text)) {
            host->CloseLockForm();
            host->ReopenDesktopKeepingTickers();
            return;
        }
        // Tested before counting: wrong entries one to five raise failures to 5 and ask again, and
        // the sixth finds 5 and ends the process.
        if (failures >= kLockAttempts) {
            host->Terminate();
            return;
        }
        ++failures;
        host->ShowMessage(GetLangText(txt::WrongPassword));
    }
}
