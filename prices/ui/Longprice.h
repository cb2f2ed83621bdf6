// The Long Price Depth window: the whole order book of one product from the
// long-price link, order by order or in price levels with quantity bands,
// averages and accumulated quantities.
#pragma once

#include "platform/gui/Form.h"
#include "prices/Longpricegrid.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class TRegIniFile;

namespace qm::gui {
class CaptionButtons;
class Grid;
} // namespace qm::gui

// The grid model: one long-price subscription for its product and the rows
// rebuilt from the book on every refresh.
class TLongPriceTbl {
  public:
    explicit TLongPriceTbl(qm::gui::Grid* grid);
    ~TLongPriceTbl();
    TLongPriceTbl(const TLongPriceTbl&) = delete;
    TLongPriceTbl& operator=(const TLongPriceTbl&) = delete;

    void Setup();
    void ApplyColors();
    // Ignored while the store has no book for the code.
    void SetProduct(const std::string& code);
    void SetLevelGroups(int32_t first, int32_t second);
    void SetViewMode(int32_t mode);
    void SetManualMode(bool on) { manual_ = on; }
    void SetLinkState(bool up);
    void Refresh();
    void PollDataChg();
    // A click on data row `row` (grid row), real column `col`.
    void HandleClick(int32_t col, int32_t row);
    QString Hint(int32_t col, int32_t row) const;

    const std::string& Product() const { return product_; }
    int32_t ViewMode() const { return viewMode_; }
    bool ManualMode() const { return manual_; }

  private:
    void WriteHeaders();
    void ApplyColumns();
    void AutoSize();

    qm::gui::Grid* grid_;
    std::string product_;
    int32_t limit1_ = 0;
    int32_t limit2_ = 0;
    bool linkUp_ = true;
    int32_t viewMode_ = 1;
    bool manual_ = false;
    TLongPriceRows rows_;
};

class TfrmLongPrice : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmLongPrice(QWidget* owner = nullptr);
    ~TfrmLongPrice() override;
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void Setup();
    void SetLevelGroups(int32_t first, int32_t second);
    void LoadProductList();
    void PollDataChg();
    void LongPriceReady();
    void UpdateLanguage();
    void ApplyDisplaySettings();
    void LongPriceLinkState(bool up);
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    // --- Commands -------------------------------------------------------------------
    void SelectProduct(const std::string& code);
    void ChooseProduct(int32_t index);
    void SetViewMode(int32_t mode);
    void SetManualMode(bool on);

    const std::vector<std::string>& Products() const { return products_; }
    int32_t ProductIndex() const { return productIndex_; }
    TLongPriceTbl& Table() { return *table_; }

    // Form controls.
    qm::gui::Grid* tblLongPrice;
    qm::gui::CaptionButtons* captionButtons;
    QMenu* popLongPrice;
    std::array<QAction*, kLongPriceProducts> mnuProduct{};
    std::array<QAction*, 4> mnuViewMode{};
    QAction* mnuUpdateMode;
    QAction* mnuHelp;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void UpdateCaption();
    void ApplyCaptions();
    void UpdateViewButtons(int32_t mode);

    std::unique_ptr<TLongPriceTbl> table_;
    std::vector<std::string> products_;
    std::string product_;
    int32_t productIndex_ = 0;
    bool shown_ = false;
};
