#include "session/ui/Install.h"

#include "session/Loginhooks.h"
#include "session/ui/Loginbox.h"

void InstallSessionUi()
{
    RegisterLoginBox();
    LoginStatusSink = frmLoginBox.data();
}
