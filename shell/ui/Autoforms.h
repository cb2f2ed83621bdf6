// The forms created at program start, each reached through its global
// variable, and the hooks through which the logic reaches the main window
// and the pop-up box. The program entry calls CreateAutoForms right after
// creating the main window; the GUI tests do the same.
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
// by the main window, and installs the shell's hooks: status text, pop-up
// queue, message boxes, the language broadcast, and the reply-message step
// of the main poll, which shows the queued pop-ups one per poll.
void CreateAutoForms(TfrmMain* main);
