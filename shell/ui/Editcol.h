// "Edit Columns": the one column chooser of every grid. Shown modally with
// the column titles, the shown ids, the key column and the lock count; on OK
// the request holds the new order and lock count, on Cancel nothing changes.
#pragma once

#include "core/ui/Basetbl.h"
#include "platform/gui/Form.h"
#include "shell/Editcol.h"

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

class TfrmEditCol : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmEditCol(QWidget* owner = nullptr);

    // 1 on OK (the request's shown ids and lock count rewritten), 2 on Cancel.
    int Setup(TEditColumnsRequest& request);

    QListWidget* tblSelected;
    QListWidget* tblHidden;
    QLabel* lblShown;
    QLabel* lblHidden;
    QPushButton* btnAdd;
    QPushButton* btnRemove;
    QToolButton* btnUp;
    QToolButton* btnDown;
    QPushButton* btnDefault;
    QPushButton* btnOK;
    QPushButton* btnCancel;

  private:
    void Redraw(int selectedRow);
    void LockChanged(int row);

    std::unique_ptr<TEditColState> state_;
    bool redrawing_ = false;
};

// Installs the dialog as the grids' column chooser (one form, made on first use).
void InstallEditColumnsDialog();
