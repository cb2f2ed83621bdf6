#include "accounts/ui/Install.h"

#include "accounts/ui/Posbox.h"

void InstallAccountsUi()
{
    static const bool registered = [] {
        TfrmPos::Register();
        return true;
    }();
    (void)registered;
}
