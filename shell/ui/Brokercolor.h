// "Change Broker Color": the colours with which the price detail window's
// broker queue marks the user's own broker and the brokers of a list. The
// edits go straight into the colour store; closing the box in any way lets
// the price detail windows repaint and writes the colours to the user's key.
#pragma once

#include "platform/gui/Form.h"

class QPushButton;
class QTableWidget;

class TfrmEditBrokerColor : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmEditBrokerColor(QWidget* owner = nullptr);

    // Captions and grid afresh, then the box modally.
    int Execute();
    void RebuildGrid();
    void btnAddClick();
    void btnDeleteClick();
    // The colour choice of a grid row (the own broker or a listed one).
    void EditRowColour(int row);

    QTableWidget* Tbl;
    QPushButton* btnAdd;
    QPushButton* btnDelete;
    QPushButton* btnExit;
};

// Runs the editor, tells the price detail windows and writes the colours;
// the write's result (0, or -1 when the user's key could not be written).
int EditBrokerColors();
