// The ticker window: the trades of one product as they arrive, newest at the
// bottom, at most 999 rows, in a light traditional or a dark classic look,
// savable as a text or CSV file in local or universal time. Every open is a
// new window; opened for a product it is locked on it.
#pragma once

#include "core/ui/Basetbl.h"
#include "platform/gui/Form.h"
#include "prices/Tickerrows.h"

#include <chrono>
#include <memory>
#include <string>

class QAction;
class QMenu;
class TRegIniFile;

namespace qm::gui {
class CaptionButtons;
class Grid;
} // namespace qm::gui

// The ticker grid's model: its product's ticker subscription and records,
// the rows the grid shows of them, their colours and the column sizing.
class TTicker2Tbl : public TBaseTbl {
  public:
    explicit TTicker2Tbl(qm::gui::Grid* grid);
    ~TTicker2Tbl() override;

    void SetupGrid();
    void SetHeaders();
    void ApplyColours();
    void SetProduct(const std::string& code);
    void AddTicker(const TTickerData& tick);
    // The data-change step: rows caught up, sizing when due, oldest rows dropped.
    void SyncRows();
    void TimerStep();
    void TrimRows();
    void AutoSize(bool rows);
    void SetShowId(bool on);
    void SetAutoSize(bool on);
    void SetMode(bool classic);
    void SetLinkState(bool up);
    // 0 when written.
    int SaveToFile(const std::string& path, bool universalTime, bool csv) const;

    std::optional<std::string> CellText(int32_t col, int32_t row) override;
    void CellStyle(int32_t col, int32_t row, TCellColors& colors) override;

    const TTickerRows& Rows() const { return rows_; }
    bool ShowId() const { return showId_; }
    bool Traditional() const { return traditional_; }
    bool LinkUp() const { return linkUp_; }

  private:
    bool LinkShownUp() const;

    TTickerRows rows_;
    bool autoSizePending_ = false;
    bool autoSized_ = false;
    bool autoSizeOn_ = true;
    bool showId_ = true;
    bool linkUp_ = true;
    bool traditional_ = true;
    std::chrono::steady_clock::time_point lastSizing_{};
};

class TfrmTicker2 : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmTicker2(QWidget* owner = nullptr);
    ~TfrmTicker2() override;
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void Init();
    void OpenFor(const std::string& product);
    void ShowProduct(const std::string& product);
    void OnTicker(const TTickerData& tick);
    void RefreshData();
    void PriceReadyUpdate();
    void UpdateLanguage();
    void ApplyDisplaySettings();
    void SetLinkState(bool up);
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    // Also lists the product's trades of today that the ticker tape still holds
    // (read back from the day file after a restart when the file is kept).
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    // --- Commands ------------------------------------------------------------------
    void ChangeProduct(const std::string& product);
    void SetShowTool(bool on);
    void SetMode(int32_t mode);
    void InputProduct();
    void SaveRecords(bool universalTime);

    const std::string& ProdCode() const { return prodCode_; }
    bool LockId() const { return lockId_; }
    TTicker2Tbl& Table() { return *table_; }

    qm::gui::Grid* tblTicker;
    qm::gui::CaptionButtons* captionButtons;
    QMenu* PopupMenu1;
    QAction* mnuShowId;
    QAction* mnuLockproduct;
    QAction* mnuAutoSize;
    QAction* mnuSave;
    QAction* mnuSaveIntern;
    QAction* mnuTrddition;
    QAction* mnuClassics;
    QAction* mnuShowTool;
    QAction* mnuHelp;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void BuildMenu();
    void ApplyTexts();
    void UpdateCaption();
    void RetitleIfUnknown();
    void ListTapeRecords();

    std::unique_ptr<TTicker2Tbl> table_;
    std::string prodCode_;
    bool lockId_ = false;
    bool isAutoSize_ = true;
    bool prodUnknown_ = false;
    bool titleToolBar_ = true;
    int32_t isTrdditionOrClassice_ = 0;
};

// Opens a ticker window locked on the product.
TfrmTicker2* OpenTicker2For(const std::string& product);
