// "CheckCNIP": whether the terminal's external address, and any address the
// user types, is a mainland China address by the ranges of cn.csv (read from
// the working folder each time the window opens).
#pragma once

#include "platform/gui/Form.h"
#include "session/Mainlandip.h"

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmCheckCNIP : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmCheckCNIP(QWidget* owner = nullptr);

    void UpdateLanguage();
    void btnCheckClick();

    QLabel* Label1;
    QLineEdit* txtIP;
    QPushButton* btnCheck;
    QLabel* lblIP;

  protected:
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Free; }

  private:
    QString Answer(const QString& address) const;

    std::vector<qm::TIPListData> table_;
};
