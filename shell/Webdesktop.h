// The desktop kept on the broker's web: the window layout saved as a desktop
// file and posted to the broker's desktop page for the current account, and
// read back from it into the user's settings, which then reopen the windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/seam/Seam.h"

enum : int32_t {
    kWebDesktopIdle = 0,
    kWebDesktopSaving = 1,
    kWebDesktopLoading = 2,
};

// "<desktop address>/desktop.php?action=<action>&acc_no=<account>" and the
// signed query for `userId`; empty when the desktop address is not known.
std::string WebDesktopUrl(const std::string& base, const char* action, const char* account,
                          const char* userId);

// The posted form: "desktop=" and the desktop file's lines, each cut to 1000
// characters without its trailing blanks and ended by " \r\n", encoded as
// form data.
std::string WebDesktopForm(std::string_view fileText);

// The page's answer "length:status:text:", the length counting the whole
// answer and the status 0. The text runs to the last colon, as a saved
// desktop has colons of its own. False for any other answer.
bool ParseWebDesktopReply(std::string_view body, std::string& text);

// The windows the desktop comes from and goes to; by default there are none
// and nothing is shown.
class TWebDesktopHost {
  public:
    virtual ~TWebDesktopHost() = default;
    // Writes the open windows into the user's desktop settings.
    virtual void SaveOpenWindows() {}
    // Reads the desktop fonts and colours and opens the saved windows.
    virtual void OpenSavedWindows() {}
    virtual void ShowMessage(const std::string& /*text*/) {}
};
// The host answering for the windows; none installed means the defaults.
inline qm::Seam<TWebDesktopHost> WebDesktopHost{"WebDesktopHost"};

// 0 when the request was started, -1 when the desktop file could not be
// written (save) or a request is still running.
int SaveDesktopToWeb();
int LoadDesktopFromWeb();
int32_t WebDesktopOperation();
// Takes the answer on the calling thread.
void PollWebDesktop();
// The file the desktop passes through: "VqTempDesktop.sdt" in the data folder.
std::string WebDesktopTempFile();
