/*
 * Keeps one set of the chart engine's dialogs and passes each call from a chart window on to the
 * right one. InstallChartEngineDialogs puts the host behind the ChartEngineDialogs seam. Building
 * the host builds all six dialogs under the main form, so that form must exist by then. The
 * members are QPointers: each turns null when the main form frees its dialog, and every call tests
 * for that before it uses one.
 */
#include "charts/ui/Chartenginedialogs.h"

#include "charts/ui/Chartautosave.h"
#include "charts/ui/Chartcnls.h"
#include "charts/ui/Chartcombination.h"
#include "charts/ui/Chartothersetting.h"
#include "charts/ui/Chartuserdefine.h"
#include "charts/ui/Chartwidget.h"
#include "charts/ui/Filedatabox.h"
#include "platform/gui/Form.h"

#include <QPointer>

namespace {

// The dialogs belong to the main form, which may free them first at the
// program's end; the host frees whatever is left when it is uninstalled.
class TChartEngineDialogsHost : public TChartEngineDialogs {
  public:
    TChartEngineDialogsHost()
        : cnls_(new TfrmChartCnls(qm::gui::MainForm())), fileData_(new TFileDataBox(qm::gui::MainForm())),
          userDefine_(new TNewVQChartUserDefine(qm::gui::MainForm())),
          combination_(new TfrmCombinationShape(qm::gui::MainForm())),
          otherSetting_(new TfrmVQChartOtherSetting(qm::gui::MainForm())),
          autoSave_(new TfrmNewVQChartSetting(qm::gui::MainForm()))
    {
    }
    ~TChartEngineDialogsHost() override
    {
        // Deleting through a QPointer that has gone null does nothing, so dialogs the main form
        // freed first are not freed twice.
        delete cnls_.data();
        delete fileData_.data();
        delete userDefine_.data();
        delete combination_.data();
        delete otherSetting_.data();
        delete autoSave_.data();
    }
    TChartEngineDialogsHost(const TChartEngineDialogsHost&) = delete;
    TChartEngineDialogsHost& operator=(const TChartEngineDialogsHost&) = delete;

    void ShowCandleFinder(TChartWidget* window) override
    {
        if (cnls_)
            cnls_->ShowFor(window);
    }
    int ShowFileData(TChartWidget* window) override
    {
        // With the dialog already freed the answer is mrCancel, so a caller that acts only on mrOk
        // does nothing.
        return fileData_ ? fileData_->ShowModalFor(window) : qm::gui::mrCancel;
    }
    int ShowUserDefine(TChartWidget* window) override
    {
        return userDefine_ ? userDefine_->ShowModalFor(window) : qm::gui::mrCancel;
    }
    int ShowCombinationShape(TChartWidget* window) override
    {
        return combination_ ? combination_->ShowModalFor(window) : qm::gui::mrCancel;
    }
    int ShowOtherSetting(TChartWidget* window, int32_t mode) override
    {
        return otherSetting_ ? otherSetting_->ShowModalFor(window, mode) : qm::gui::mrCancel;
    }
    bool AskAutoSave(bool current, bool& choice) override
    {
        // `choice` is written only after OK; on a cancel, or with the dialog gone, the caller's
        // value stays as it was.
        if (!autoSave_ || autoSave_->Execute(0, current) != qm::gui::mrOk)
            return false;
        choice = autoSave_->AutoSave;
        return true;
    }

  private:
    QPointer<TfrmChartCnls> cnls_;
    QPointer<TFileDataBox> fileData_;
    QPointer<TNewVQChartUserDefine> userDefine_;
    QPointer<TfrmCombinationShape> combination_;
    QPointer<TfrmVQChartOtherSetting> otherSetting_;
    QPointer<TfrmNewVQChartSetting> autoSave_;
};

} // namespace

void InstallChartEngineDialogs(qm::Installation& program)
{
    program.Install<TChartEngineDialogsHost>(ChartEngineDialogs);
}
