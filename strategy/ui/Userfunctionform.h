// "User Defined Signal": the editor of one user-defined signal of a strategy's
// classic chart. Compiling and trial runs use the box's own engine; only
// Confirm/Save copies the source into the chart's signal.
#pragma once

#include "platform/gui/Form.h"
#include "strategy/Functionscripter.h"

#include <cstdint>
#include <string>

class QComboBox;
class QListWidget;
class QPushButton;
namespace qm::basicui {
class ScriptEditor;
}

class TUserFunctionBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TUserFunctionBox(QWidget* owner = nullptr);
    static void Register();

    // Opened for the slot of the strategy's chart.
    void Open(int32_t no, int32_t slot, const std::string& name, bool isNew);
    void InitView();
    void UpdateLanguage();
    bool Compile();
    void btnConfirmClick();
    void btnRunClick();
    void cbxSelectScriptChange(int index);

    QPushButton* btnConfirm;
    QPushButton* btnCancel;
    QPushButton* btnRun;
    QComboBox* cbxSelectScript;
    qm::basicui::ScriptEditor* mmoSource;
    QListWidget* lbxError;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    UserDefinedFunction* ChartSignals() const;
    void SaveSignal();

    TVQScripter script_;
    int32_t strategyNo_ = -1;
    int32_t slot_ = -1;
    bool isNew_ = false;
};
