#include "shell/ui/Sessionhooks.h"

#include <cstring>
#include <string>

#include "core/Commonio.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "shell/Userkey.h"
#include "shell/ui/Mainwin.h"

namespace {

// A 16-character fixed field, not terminated when full.
std::string FixedField(const char (&field)[16])
{
    return std::string(field, strnlen(field, sizeof field));
}

void RefreshTitleAndEntries()
{
    if (!frmMain)
        return;
    frmMain->UpdateTitle();
    frmMain->ApplyMenuRights();
}

} // namespace

void InstallSessionHooks()
{
    LoginReqHooks.refreshTitleAndEntries = RefreshTitleAndEntries;
    LoginReqHooks.setUserRegistryName = SetUserKey;
    LoginReqHooks.isShuttingDown = [] { return MainFormClosing != 0; };

    TMainWindowHooks main = MainWindowHooks();
    main.userId = [] { return std::string(LoginSession.userId, strnlen(LoginSession.userId, 16)); };
    SetMainWindowHooks(main);
}

std::string CurrentAccountNumber()
{
    return CliIsAccLoggedIn() ? FixedField(ClientAcc.AccNo) : std::string();
}
