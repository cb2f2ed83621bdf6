// "Switch System": the user's trading systems, one row each with its user id
// and whether it is the one in use; a double click on another row switches
// to it (session/Switchsystem.h).
#pragma once

#include <vector>

#include "platform/gui/Form.h"
#include "session/Switchsystem.h"

class QTableWidget;

class TfrmSwitchSystem : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmSwitchSystem(QWidget* owner = nullptr);
    // Re-titles the columns and refills the rows (language change, new list).
    void Refresh();
    void tblSwitchSystemDblClickCell(int row);
    const std::vector<TSwitchSystemRow>& Rows() const { return rows_; }

    QTableWidget* tblSwitchSystem;

  protected:
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Free; }

  private:
    std::vector<TSwitchSystemRow> rows_;
};
