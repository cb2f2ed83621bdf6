// The Price Details window: everything the market-data store knows about one
// product. A statistics table, the bid/ask levels, the latest trades, the
// exchange broker queue and the linked securities, a price source line and
// the general server messages. Each window holds one price subscription for
// the product it shows.
#pragma once

#include "platform/gui/Form.h"
#include "prices/Detailgrids.h"

#include <array>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QWidget;
class TRegIniFile;

namespace qm::gui {
class CaptionButtons;
class Grid;
} // namespace qm::gui

// One of the five grids: its kind, font size and cell texts copied in.
class TDetailGridView {
  public:
    TDetailGridView(qm::gui::Grid* grid, TDetailGrid kind);
    void Setup();
    void ApplyColors();
    // Writes the texts, growing or shrinking the grid to their size.
    void Show(const TCellTexts& texts);
    void SetFontSize(int32_t size);
    int32_t FontSize() const { return fontSize_; }
    TGridNatural Natural() const;
    // Whether the caption column of the detail grid shows its texts whole.
    bool CaptionsFit() const;
    // Spreads the columns over the grid's width (and the rows over its height).
    void SpreadColumns(bool withRows);

    qm::gui::Grid* grid;
    TDetailGrid kind;

  private:
    int CaptionWidth() const;

    int32_t fontSize_ = kDefaultGridFont;
};

class TfrmPriceDetail : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmPriceDetail(QWidget* owner = nullptr);
    ~TfrmPriceDetail() override;
    static void Register();

    // --- Entry points --------------------------------------------------------
    void SetProduct(const std::string& code);
    void ShowProduct(const std::string& code); // unless locked
    void PollDataChg();
    void PriceReadyUpdate();
    void UpdateLanguage();
    void ApplyDisplaySettings();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    // --- Commands --------------------------------------------------------------
    void EnterCode(const std::string& typed);
    void SetNewPriceMode(bool on);
    void ToggleRight();
    void ToggleBottom();
    void SetGridFontSize(TDetailGridView& view, int32_t size);
    void ZoomGrid(TDetailGridView& view, int32_t step);
    void ResetFontSizes(int32_t size);
    void LinkedDoubleClick(int32_t col, int32_t row);
    void BidAskClick(int32_t col, int32_t row);

    const std::string& Product() const { return product_; }
    bool Locked() const { return lockId_; }
    bool NewPriceMode() const { return newPriceMode_; }
    bool HideRight() const { return hideRight_; }
    bool HideBottom() const { return hideBottom_; }
    TDetailGridView& View(TDetailGrid kind) { return *views_[size_t(kind)]; }

    // Form controls.
    qm::gui::CaptionButtons* captionButtons;
    qm::gui::Grid* tblDetail;
    qm::gui::Grid* tblBidAsk;
    qm::gui::Grid* tblLast;
    qm::gui::Grid* tblOrderQ;
    qm::gui::Grid* tblRelatedLink;
    QLineEdit* txtCode;
    QPushButton* btnInsert;
    QPushButton* btnQuote;
    QPushButton* btnDisclaimer;
    QLabel* lblPrcSrcDese;
    QLabel* lblUptime;
    QWidget* pnlNews;
    QListWidget* lbNewsMsg;
    QAction* mnuNewPriceMode;
    QAction* mnuChangeBrokerColor;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void BuildGridMenu(TDetailGridView& view);
    void RefreshGrids();
    void RefreshGrid(TDetailGrid kind);
    void UpdateCaption();
    void UpdateSourceLine();
    void ApplyCaptions();
    void ApplyVisibility();
    void FitToGrids();
    void ShowCodeInEdit();
    void LoadNews(bool updatedOnly);

    std::array<std::unique_ptr<TDetailGridView>, 5> views_;
    std::array<QMenu*, 5> menus_{};
    std::string product_;
    bool lockId_ = false;
    bool captionIncomplete_ = false;
    bool newPriceMode_ = false;
    bool hideRight_ = false;
    bool hideBottom_ = false;
    bool shown_ = false;
};

// Writes the texts of `shown` into the view of its kind; the detail grid
// shows its titles beside the values.
void ShowDetailGrid(TDetailGridView& view, const TShownProduct& shown, bool newPriceMode);
// Merges the header cells of the last-trade, broker-queue and linked grids.
void MergeDetailGridHeads(qm::gui::Grid* last, qm::gui::Grid* orderQ, qm::gui::Grid* related);
// Adds the news messages (all, or those updated since the last poll) as
// lines "time text" and selects the last line added.
void AppendNewsLines(QListWidget* list, bool updatedOnly);

// Opens a new Price Details window on the product.
TfrmPriceDetail* OpenPriceDetailFor(const std::string& code);
