// The forms created at program start, owned by the main window. The program
// entry calls CreateAutoForms right after creating the main window; the GUI
// tests do the same.
#pragma once

#include <QPointer>

class QWidget;
class TfrmDebug;
class TfrmInput;
class TfrmInputProduct;
class TfrmMain;
class TfrmPopupMsg;

extern QPointer<TfrmPopupMsg> frmPopupMsg;
extern QPointer<TfrmInput> frmInput;

// Creates the auto-created forms that exist, in their start-up order, owned
// by the main window.
void CreateAutoForms(TfrmMain* main);
// The main window's product input box and Debug window; null before
// CreateAutoForms and after the main window goes.
TfrmInputProduct* InputProductBox();
TfrmDebug* DebugBox();
