// The Price Depth window: the best bid and ask levels of one product, in one
// band or as four columns, live from the price link. A click on a level hands
// its price (and quantity) to the order tickets, or in enter-order mode opens
// the market order entry on the other side.
#pragma once

#include "core/Gridattr.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "prices/Depthladder.h"

#include <memory>
#include <string>

class QAction;
class QMenu;
class QTimer;
class TRegIniFile;

namespace qm::gui {
class CaptionButtons;
} // namespace qm::gui

// The depth grid's model: its layout, one price subscription for its product
// and the cells refreshed from the market-data store.
class TPriceDepthTbl {
  public:
    explicit TPriceDepthTbl(qm::gui::Grid* grid);
    ~TPriceDepthTbl();
    TPriceDepthTbl(const TPriceDepthTbl&) = delete;
    TPriceDepthTbl& operator=(const TPriceDepthTbl&) = delete;

    void Setup();
    void ApplyColors();
    void SetProduct(const std::string& code);
    void SetVertical(bool vertical);
    void Refresh();
    void PollDataChg();
    void FitCells();
    void SetLinkState(bool up);
    void SetEnterOrderMode(bool on) { enterOrderMode_ = on; }
    void SetLevelSetting(int32_t setting) { levelSetting_ = setting; }

    bool Vertical() const { return layout_.vertical; }
    bool EnterOrderMode() const { return enterOrderMode_; }
    int32_t LevelSetting() const { return levelSetting_; }
    int32_t LevelCount() const { return layout_.levels; }
    bool LinkUp() const { return linkUp_; }
    // Acts on a click of a data cell (the grid's current cell).
    void HandleClick(int32_t col, int32_t row);

  private:
    void SetupLayout();
    void WriteHeaders();
    void CellColor(int col, int row, qm::gui::CellStyle& style) const;
    Qt::Alignment CellAlignment(int col, int row) const;

    qm::gui::Grid* grid_;
    TGridAttr attr_;
    TDepthLayout layout_;
    std::string product_;
    bool linkUp_ = true;
    bool enterOrderMode_ = false;
    int32_t levelSetting_ = 0;
};

class TfrmPriceDepth : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmPriceDepth(QWidget* owner = nullptr);
    ~TfrmPriceDepth() override;
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void OpenOnProduct(const std::string& code);
    void FollowProduct(const std::string& code);
    void PollDataChg();
    void PriceReadyUpdate();
    void UpdateLanguage();
    void ApplyDisplaySettings();
    void PriceLinkState(bool up);
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    // --- Commands ------------------------------------------------------------------
    void SetProduct(const std::string& code);
    void ToggleVerticalView();
    void SetDepthLevel(int32_t setting);
    void ToggleEnterOrderMode();
    void InputProduct();
    // A quote request for the product (quantity 1, no side); the button
    // rests for two seconds.
    void RequestQuote();

    const std::string& Product() const { return product_; }
    bool Locked() const { return locked_; }
    TPriceDepthTbl& Table() { return *table_; }

    // Form controls.
    qm::gui::Grid* tblDepth;
    qm::gui::CaptionButtons* captionButtons;
    QMenu* popMenu;
    QAction* mnuInputProduct;
    QAction* mnuVerticalView;
    QAction* mnuEnterOrderMode;
    QMenu* mnuDepthLevel;
    QAction* mnuAutoDepth;
    QAction* mnu5LevelDepth;
    QAction* mnu10LevelDepth;
    QAction* mnuQuickQuoteRequest;
    QAction* mnuHelp;
    QTimer* tmrQuoteRequestDelay;

  protected:
    void FormShow() override;
    void FormResize() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void UpdateCaption();
    void ApplyCaptions();
    void UpdateButtons();

    std::unique_ptr<TPriceDepthTbl> table_;
    std::string product_;
    bool locked_ = false;
    bool nameMissing_ = false;
    bool shown_ = false;
};

// Opens a Price Depth window locked on the product.
TfrmPriceDepth* OpenPriceDepthFor(const std::string& code);
