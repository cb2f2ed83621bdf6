// "Approval Request Reason": asks why a queued order needs approval before
// the request goes to the trade server. Saved reasons live in "reason.txt"
// in the working directory, one a line, so frequent reasons can be picked
// again. The captions are fixed English texts.
#pragma once

#include "platform/gui/Form.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

class TfrmApprReqReason : public qm::gui::Form {
    Q_OBJECT

  public:
    static constexpr char kReasonFile[] = "reason.txt";
    // The saved reasons' file in the data folder (moved there once from the
    // working directory), readable by the owner only.
    static QString ReasonFilePath();

    explicit TfrmApprReqReason(QWidget* owner = nullptr);

    // True with the reason (at most 999 characters and a terminator) when
    // the user sends the request; false when the request is cancelled.
    bool AskReason(char (&reason)[1000]);

    QLabel* Label1;
    QComboBox* cboReason;
    QPushButton* btnOK;
    QPushButton* btnAbort;
    QPushButton* btnSaveReason;
    QPushButton* btnRemoveReason;

  private:
    void LoadReasons();
    void SaveReasons();
    void btnOKClick();
    void btnAbortClick();
    void btnSaveReasonClick();
    void btnRemoveReasonClick();

    // The list item the reason was picked from; -1 once the user types.
    int picked_ = -1;
};
