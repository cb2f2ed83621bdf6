/*
 * Connects the session's logic to its windows at program start. It creates the login dialog, then
 * fills the hook objects and installs the hosts through which code without access to the widgets
 * reaches them. The hooks that use the login dialog test frmLoginBox at each call, since the
 * dialog may be gone by then.
 */
#include "session/ui/Install.h"

#include "base/ini/Inifile.h"
#include "platform/gui/Form.h"
#include "session/Linkcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginsettings.h"
#include "session/Servernav.h"
#include "session/Switchsystem.h"
#include "session/ui/Challengebox.h"
#include "session/ui/Devicelistbox.h"
#include "session/ui/Loginbox.h"
#include "session/ui/Logininfo.h"
#include "session/ui/Loginprofile.h"
#include "session/ui/Pswchangebox.h"
#include "session/ui/Relogin.h"

namespace {

// The "Host" of the first profile whose name in any language is `name`.
std::string ProfileHostOfName(const std::string& name)
{
    // Sections are searched in file order and the first match ends the search. The host is cut to
    // 100 bytes; without a match the result is empty.
    const TIniFile ini(LoginProfilePath(LoginSettings.loginProfileIni));
    for (const std::string& section : ini.ReadSections())
        for (const char* key : {"Name", "TChineseName", "SChineseName"})
            if (ini.ReadString(section, key, "") == name)
                return ini.ReadString(section, "Host", "").substr(0, 100);
    return {};
}

// The login dialog writes the manual groups into the chosen login profile.
class TLoginBoxManualServers final : public TServerNavProfile {
  public:
    void WriteManualServers() override
    {
        if (frmLoginBox)
            frmLoginBox->WriteManualServers();
    }
};

class TLoginProfileHosts final : public TSwitchProfileHosts {
  public:
    std::string HostOfName(const std::string& name) override { return ProfileHostOfName(name); }
};

} // namespace

void InstallSessionUi(qm::Installation& program)
{
    // This has to come first: the next line takes the dialog's address for the status sink, which
    // would be null before the dialog exists.
    RegisterLoginBox();
    LoginStatusSink = frmLoginBox.data();
    LoginMainHooks.showLoginInfo = ShowLoginInfo;
    LoginMainHooks.writeManualServers = [] {
        if (frmLoginBox)
            frmLoginBox->WriteManualServers();
    };
    program.Install<TLoginBoxManualServers>(ServerNavProfile);
    program.Install<TLoginProfileHosts>(SwitchProfileHosts);
    LinkCheckHooks.loginDialogExists = [] { return !frmLoginBox.isNull(); };
    LinkCheckHooks.isLoginDialogVisible = [] { return frmLoginBox && frmLoginBox->isVisible(); };
    InstallPswChange(program);
    InstallUserChallenge(program);
    InstallDeviceList(program);
    LinkCheckHooks.showPasswordChange = ShowPswChange;
    LinkCheckHooks.isPasswordChangeVisible = IsPswChangeVisible;
    LinkCheckHooks.askRelogin = [] {
        // The dialog lives only for this call, so each question starts with a new one and its
        // answer is returned by value.
        TfrmRelogin dialog(qm::gui::MainForm());
        return dialog.AskRelogin();
    };
}
