// "Switch System": the user's trading systems, one row each with its user id
// and whether it is the one in use; a double click on another row switches
// to it (session/Switchsystemtbl.h holds the grid's texts and looks).
#pragma once

#include "platform/gui/Form.h"
#include "session/Switchsystemtbl.h"

namespace qm::gui {
class Grid;
}

class TfrmSwitchSystem : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmSwitchSystem(QWidget* owner = nullptr);
    // Re-titles the columns and refills the rows (language change, new list).
    void Refresh();
    // A double click on a grid row (the title row is row 0).
    void tblSwitchSystemDblClickCell(int row);
    const TSwitchSystemTbl& Table() const { return table_; }

    qm::gui::Grid* tblSwitchSystem;

  protected:
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Free; }

  private:
    TSwitchSystemTbl table_;
};
