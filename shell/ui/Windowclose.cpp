#include "shell/ui/Windowclose.h"

#include <string_view>

#include "platform/gui/Registry.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"

void CloseAllWindows(bool keepTickers)
{
    for (int index = 0, count = qm::gui::MdiChildCount(); index < count; ++index) {
        qm::gui::Form* window = qm::gui::MdiChildAt(index);
        if (!window || (keepTickers && std::string_view(window->metaObject()->className()) == "TfrmTicker2"))
            continue;
        window->Close();
    }
    for (TSharedWindow which :
         {TSharedWindow::ReqApiSvrCtrl, TSharedWindow::ReqApiCliCtrl, TSharedWindow::MarginCallList,
          TSharedWindow::LoanCallMVList, TSharedWindow::LoanCallMRList})
        if (qm::gui::Form* window = SharedWindow(which))
            window->Close();
    for (TSharedWindow which : {TSharedWindow::FinanInspector, TSharedWindow::ToolKit})
        if (qm::gui::Form* window = SharedWindow(which); window && window->Visible())
            window->Close();
}

void RefreshWebHelpGeneralWindows()
{
    qm::wm::Walk(qm::wm::RefreshWebHelpGeneralEvent{});
}
