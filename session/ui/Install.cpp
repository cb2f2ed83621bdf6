#include "session/ui/Install.h"

#include "platform/gui/Form.h"
#include "session/Linkcheck.h"
#include "session/Loginhooks.h"
#include "session/Servernav.h"
#include "session/ui/Loginbox.h"
#include "session/ui/Relogin.h"

void InstallSessionUi()
{
    RegisterLoginBox();
    LoginStatusSink = frmLoginBox.data();
    LoginMainHooks.writeManualServers = [] {
        if (frmLoginBox)
            frmLoginBox->WriteManualServers();
    };
    ServerNavHooks.writeManualServers = LoginMainHooks.writeManualServers;
    LinkCheckHooks.loginDialogExists = [] { return !frmLoginBox.isNull(); };
    LinkCheckHooks.isLoginDialogVisible = [] { return frmLoginBox && frmLoginBox->isVisible(); };
    LinkCheckHooks.askRelogin = [] {
        TfrmRelogin dialog(qm::gui::MainForm());
        return dialog.AskRelogin();
    };
}
