// The Order Trade Message window: the entries of the order/trade log as they
// arrive, one row each, newest at the bottom.
#pragma once

#include "accounts/Otlog.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"

#include <cstdint>
#include <string>
#include <vector>

class TRegIniFile;

// The rows of the window; the count of entries is kept apart from the grid,
// so an entry whose first cell is empty is never taken for the empty row.
class TOrderTradeLogTbl {
  public:
    explicit TOrderTradeLogTbl(qm::gui::Grid* grid);
    void ApplyColors();
    void SetupGrid();
    void UpdateLanguage();
    void AddEntry(const TOrdTradeLogData& entry);
    void ClearData();
    int32_t EntryCount() const { return static_cast<int32_t>(rows_.size()); }

  private:
    void ShowRowCount();

    qm::gui::Grid* grid_;
    std::vector<std::array<std::string, kOrdTradeLogColumns>> rows_;
    std::vector<std::string> titles_;
};

class TfrmOrderTradeLog : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmOrderTradeLog(QWidget* owner = nullptr);
    ~TfrmOrderTradeLog() override;
    static void Register();

    void UpdateLanguage();
    void AddEntry(const TOrdTradeLogData& entry) { table_.AddEntry(entry); }
    void ClearData() { table_.ClearData(); }
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);
    TOrderTradeLogTbl& Table() { return table_; }

    qm::gui::Grid* tblOrderTradeLog = nullptr;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    TOrderTradeLogTbl table_;
};
