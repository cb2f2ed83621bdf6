/*
 * Closes the open working windows in two passes, first the MDI children and then the shared
 * windows according to their closeWithAll rule, and passes a refresh event to the web help
 * windows.
 */
#include "shell/ui/Windowclose.h"

#include <string_view>
#include <vector>

#include "platform/gui/Registry.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"

void CloseAllWindows(bool keepTickers)
{
    for (int index = 0, count = qm::gui::MdiChildCount(); index < count; ++index) {
        qm::gui::Form* window = qm::gui::MdiChildAt(index);
        // The ticker is recognised by its exact class name, so a renamed or derived class would be
        // closed too.
        if (!window || (keepTickers && std::string_view(window->metaObject()->className()) == "TfrmTicker2"))
            continue;
        window->Close();
    }
    // The shared windows that go with the others, then those that go when they show.
    const std::vector<qm::wm::TSharedWindowEntry> shared = qm::wm::SharedWindows();
    // The entries are held in a local list, so closing a window cannot disturb the two loops over
    // it.
    for (const auto& entry : shared)
        if (entry.window && entry.spec.closeWithAll == qm::wm::TCloseWithAll::Always)
            entry.window->Close();
    for (const auto& entry : shared)
        if (entry.window && entry.spec.closeWithAll == qm::wm::TCloseWithAll::WhenVisible &&
            entry.window->Visible())
            entry.window->Close();
}

void RefreshWebHelpGeneralWindows()
{
    qm::wm::Walk(qm::wm::RefreshWebHelpGeneralEvent{});
}
