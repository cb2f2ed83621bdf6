// "Remove Account Access Right": the devices holding an access right to the
// user's account, one line each and a last line for all of them. A double
// click removes the chosen right after a Yes; removing this device's or all
// rights logs the user out.
#pragma once

#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "platform/gui/Form.h"
#include "session/Devicelist.h"

class QLabel;
class QListWidget;

class TfrmDeviceList : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmDeviceList(QWidget* owner = nullptr);

    // Shows the window empty and asks the server for the list.
    void RequestDeviceList();
    void ShowDevices(const std::vector<TDeviceEntry>& devices);
    // The caption and the list shown, in the language in use.
    void UpdateLanguage();

    QListWidget* lbDeviceList;
    QLabel* sbBottom;

    void lbDeviceListDblClick();

  private:
    bool AskRemove(const std::string& what);

    std::vector<TDeviceEntry> devices_;
};

// The window of the program receives the server's lists.
void InstallDeviceList(qm::Installation& program);
