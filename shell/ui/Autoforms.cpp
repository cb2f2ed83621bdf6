#include "shell/ui/Autoforms.h"

#include "core/Commondata.h"
#include "core/ui/Debugwin.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Popupmsg.h"
#include "shell/ui/Smalldlgs.h"

#include <QCoreApplication>
#include <QEventLoop>

QPointer<TfrmPopupMsg> frmPopupMsg;
QPointer<TfrmInputProduct> frmInputProduct;
QPointer<TfrmEditHost> frmEditHost;
QPointer<TfrmDebug> frmDebug;
QPointer<TfrmInput> frmInput;

void CreateAutoForms(TfrmMain* main)
{
    frmMain = main;
    frmPopupMsg = new TfrmPopupMsg(main);
    frmInputProduct = new TfrmInputProduct(main);
    frmEditHost = new TfrmEditHost(main);
    frmDebug = new TfrmDebug(main);
    frmInput = new TfrmInput(main);
}
