#include "shell/ui/Sessionhooks.h"

#include <cstring>
#include <string>

#include "core/Commonio.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "shell/Userkey.h"
#include "shell/ui/Mainwin.h"

namespace {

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
    LoginMainHooks.refreshTitleAndEntries = RefreshTitleAndEntries;
    LoginMainHooks.setUserRegistryName = SetUserKey;
    LoginMainHooks.isShuttingDown = [] { return MainFormClosing != 0; };

    TMainWindowHooks main = MainWindowHooks();
    main.userId = [] { return std::string(LoginSession.userId, strnlen(LoginSession.userId, 16)); };
    SetMainWindowHooks(main);
}
