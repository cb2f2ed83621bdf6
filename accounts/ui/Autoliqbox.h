// The Auto Liquidation window: the dealer's control panel of the cut-margin
// process. It edits the ordered rule list in the rule editor, chooses the
// mode (ask, auto, test) and how far a cut goes, starts and stops the process
// and shows its log. Every change is saved at once in the user's settings,
// from which the process's lists are loaded.
#pragma once

#include "dealer/Cutrules.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"

#include <cstdint>
#include <string>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

class TfrmEditCutRule : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmEditCutRule(QWidget* owner = nullptr);

    // Each runs the editor modally: 0 when the user confirmed (the rule then
    // holds the edited values), -1 otherwise.
    int AddRule(TCutMarginRule& rule);
    int ChangeRule(TCutMarginRule& rule);
    int DeleteRule(TCutMarginRule& rule);

    // The OK button: closes as confirmed when the input makes a rule.
    void Confirm();
    void DeleteMarginClass();
    void FillProducts();

    QComboBox* cboMarginClass = nullptr;
    QPushButton* btnDeleteMarginClass = nullptr;
    QLabel* lblMarket = nullptr;
    QComboBox* cboMarketCode = nullptr;
    QComboBox* cboInstCode = nullptr;
    QTimeEdit* dtpPeriodFrom = nullptr;
    QTimeEdit* dtpPeriodTo = nullptr;
    QLineEdit* txtCutMarginLevel = nullptr;
    QLineEdit* txtMarginValue = nullptr;
    QPushButton* btnOK = nullptr;

  private:
    enum class Mode { Add, Change, Delete };
    int Run(Mode mode, TCutMarginRule& rule);
    void FillClasses();
    void FillMarkets();

    TCutMarginRule edited_{};
};

class TfrmCutMargin : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmCutMargin(QWidget* owner = nullptr);
    ~TfrmCutMargin() override;
    static void Register();

    void Open();
    // A line of the process's log, after the local time.
    void AddLog(const std::string& text);
    void Start();
    void Stop();
    void AddRule();
    void ChangeRule();
    void DeleteRule();
    void MoveRule(int32_t delta);
    void SetMode(int32_t mode);
    void SetCutToLevel(int32_t choice);
    // The selected rule's index; -1 when none.
    int32_t SelectedRule() const;

    qm::gui::Grid* tblRule = nullptr;
    QPushButton* btnRuleMoveUp = nullptr;
    QPushButton* btnRuleMoveDown = nullptr;
    QPushButton* btnAddRule = nullptr;
    QPushButton* btnChangeRule = nullptr;
    QPushButton* btnDeleteRule = nullptr;
    QButtonGroup* rgpAutoMode = nullptr;
    QButtonGroup* rgpCutToLevel = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnStop = nullptr;
    QPlainTextEdit* mmoLog = nullptr;
    TfrmEditCutRule* editor = nullptr;

  protected:
    bool FormCloseQuery() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void UpdateLanguage();
    void ShowRuleTitles();
    void FillGrid();
    void UpdateButtons();
    void SaveRules();
};
