// "Strategy Manager": up to five strategies, each a row with its product,
// name, settings, bound chart window, script window, run state, back-test
// and report; the list is kept in the user's settings, and a strategy can
// be saved to and loaded from a strategy file. The window does not close
// while a strategy runs.
#pragma once

#include "platform/gui/Form.h"
#include "strategy/Strategymanagertbl.h"

#include <cstdint>
#include <string>

class QMenu;
class QTableWidget;
class TRegIniFile;
class TfrmScripter;

class TfrmStrategyManager : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmStrategyManager(QWidget* owner = nullptr);
    ~TfrmStrategyManager() override;
    static void Register();

    TStrategyTbl& Table() { return tbl_; }
    void LoadStrategies();
    void SaveStrategies();
    void UpdateLanguage();
    void Poll();
    void DrawRows();
    // False, and the user told, while a strategy runs (the manager's close
    // and the terminal's close, logout and system switch ask).
    bool MayClose();
    void SaveDesktop(TRegIniFile& ini, const std::string& section);
    void LoadDesktop(TRegIniFile& ini, const std::string& section);

    void mnuAddClick();
    void mnuDeleteClick();
    void mnuSaveClick();
    void mnuLoadClick();

    // The row buttons (row >= 1).
    void OpenSettings(int32_t row);
    void ShowOrCreateChart(int32_t row);
    void ShowOrCreateScriptWindow(int32_t row);
    void ToggleRun(int32_t row);
    void RunBacktest(int32_t row);
    void ShowReport(int32_t row);
    void DeleteStrategy(int32_t row);
    void SaveStrategyFile(int32_t row, const QString& fileName);
    void LoadStrategyFile(const QString& fileName);

    // The strategy's script window, or null.
    static TfrmScripter* ScriptWindow(int32_t no);

    QTableWidget* tblStrategyManager;
    QMenu* mnuStrategyManager;

  protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void DrawRow(int32_t row);
    void NameEdited(int32_t row, int32_t col);
    TfrmScripter* CreateScriptWindow(const TStrategyNode& node, bool isNew);
    void CreateChart(const TStrategyNode& node, bool withProduct);
    void CloseCompanions(int32_t no);

    TStrategyTbl tbl_;
    int64_t nextRefreshMs_ = 0;
    bool drawing_ = false;
};
