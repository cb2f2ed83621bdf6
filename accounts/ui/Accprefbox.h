// "Account Preference": the account list offered in the account boxes, the
// account mask that completes a typed account and the name of the account
// lookup file, read from the user's settings on every showing and written
// on OK.
#pragma once

#include "platform/gui/Form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmAccList : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmAccList(QWidget* owner = nullptr);

    int ShowModalPrepared();
    // Captions, empty fields, then the stored settings.
    void Prepare();
    void Add();
    void DeleteSelected();
    void SaveSettings();

    QGroupBox* grpAccList = nullptr;
    QGroupBox* grpAccMask = nullptr;
    QGroupBox* grpAccNoLookup = nullptr;
    QLineEdit* txtNewAccNo = nullptr;
    QListWidget* lbAccList = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QLineEdit* txtAccMaskPrefix = nullptr;
    QLineEdit* txtAccMaskLength = nullptr;
    QLineEdit* txtAccMaskSuffix = nullptr;
    QLineEdit* txtAccNoLookupFile = nullptr;
    QPushButton* btnLookupFile = nullptr;
    QPushButton* btnAdvSettings = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void LoadCaptions();

  private:
    void PickLookupFile();

    QLabel* lblAccMask_ = nullptr;
    QLabel* lblAccList_ = nullptr;
    QLabel* lblNewAccNo_ = nullptr;
    QLabel* lblPrefix_ = nullptr;
    QLabel* lblLength_ = nullptr;
    QLabel* lblSuffix_ = nullptr;
    QLabel* lblFile_ = nullptr;
};
