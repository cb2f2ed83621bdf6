#include "shell/ui/Fanout.h"

#include "core/Langtext.h"
#include "links/Clicall.h"
#include "platform/gui/Registry.h"
#include "shell/ui/Clockwin.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowkinds.h"

void BroadcastLanguage()
{
    if (frmMain)
        frmMain->UpdateLanguage();
    // The count is read once: a window that an entry point closes stays
    // listed (closing) until the event loop deletes it.
    const int count = qm::gui::MdiChildCount();
    for (int index = 0; index < count; ++index) {
        qm::gui::Form* window = qm::gui::MdiChildAt(index);
        if (!window || window->Closing())
            continue;
        if (window->Kind() == wkClock)
            static_cast<TfrmClock*>(window)->UpdateLanguage();
    }
    SendLanguageToServer();
}

void SendLanguageToServer()
{
    CliChangeLanguage(CurrentLanguage());
}
