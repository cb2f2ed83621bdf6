/*
 * Creates the start-up forms under the main window and finds two of them again. CreateAutoForms
 * has to run first, because it sets frmMain, where both finders look.
 */
#include "shell/ui/Autoforms.h"

#include "core/Commondata.h"
#include "core/ui/Debugwin.h"
#include "platform/gui/Keptdialog.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Popupmsg.h"
#include "shell/ui/Smalldlgs.h"

#include <QCoreApplication>
#include <QEventLoop>

// A QPointer turns null by itself when the form it points to is deleted.
QPointer<TfrmPopupMsg> frmPopupMsg;
QPointer<TfrmInput> frmInput;

void CreateAutoForms(TfrmMain* main)
{
    frmMain = main;
    frmPopupMsg = new TfrmPopupMsg(main);
    (void)qm::gui::KeptDialog<TfrmInputProduct>(main);
    (void)qm::gui::KeptDialog<TfrmEditHost>(main);
    (void)qm::gui::KeptDialog<TfrmDebug>(main);
    frmInput = new TfrmInput(main);
}

TfrmInputProduct* InputProductBox()
{
    return qm::gui::FindKeptDialog<TfrmInputProduct>(frmMain);
}

TfrmDebug* DebugBox()
{
    return qm::gui::FindKeptDialog<TfrmDebug>(frmMain);
}
