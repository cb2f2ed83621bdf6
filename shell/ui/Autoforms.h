// The forms created at program start, each reached through its global
// variable. The program entry calls CreateAutoForms right after creating the
// main window; the GUI tests do the same.
#pragma once

#include <QPointer>

class QWidget;
class TfrmDebug;
class TfrmEditHost;
class TfrmInput;
class TfrmInputProduct;
class TfrmMain;
class TfrmPopupMsg;

extern QPointer<TfrmPopupMsg> frmPopupMsg;
extern QPointer<TfrmInputProduct> frmInputProduct;
extern QPointer<TfrmEditHost> frmEditHost;
extern QPointer<TfrmDebug> frmDebug;
extern QPointer<TfrmInput> frmInput;

// Creates the auto-created forms that exist, in their start-up order, owned
// by the main window.
void CreateAutoForms(TfrmMain* main);
