// The dialog in which an administrator changes one money limit of the
// current client account: the credit granted, the maximum margin, the
// maximum loan limit or the trading limit. It shows the existing limit,
// takes the new one as a re-formatted amount (or "Unlimited" where 0 stands
// for no limit), sends it with Change or Ctrl+Enter and closes, or closes
// unchanged with Cancel or Esc; the server's answer comes as a reply pop-up.
// A send the link refuses keeps it open.
#pragma once

#include "platform/gui/Form.h"

struct TLimitKind;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLimitChange : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmLimitChange(QWidget* owner = nullptr);

    // Shows the dialog modally for a kind letter ('C', 'M', 'L' or 'G');
    // mrCancel without showing for any other letter.
    int ShowModalFor(char kind);
    // Fills the dialog for the kind as showing does (tests call it alone);
    // false for an unknown letter.
    bool Prepare(char kind);
    // Checks the new limit and sends it; false when the check failed (its
    // message shown) or the link refused, the dialog then kept open.
    bool Change();

    QLineEdit* txtAccNo = nullptr;
    QLabel* txtAccName = nullptr;
    QLineEdit* txtBaseCcy = nullptr;
    QGroupBox* grpLimit = nullptr;
    QLineEdit* txtExistingLimit = nullptr;
    QLineEdit* txtNewLimit = nullptr;
    QCheckBox* chkNoLimit = nullptr;
    QPushButton* btnChange = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

  private:
    void SetTexts();
    void NewLimitEdited();
    void NoLimitClicked();

    const TLimitKind* kind_ = nullptr;
    QLabel* lblAccNo_ = nullptr;
    QLabel* lblBaseCcy_ = nullptr;
    QLabel* lblExisting_ = nullptr;
    QLabel* lblNewLimit_ = nullptr;
};
