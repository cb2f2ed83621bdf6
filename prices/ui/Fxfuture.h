// The FX future windows: nine fixed currency futures side by side, one
// that follows the product other windows pick, and the panel the price grids
// pop up beside a hovered price cell, each drawn as a seven-row
// spot-equivalent quote.
#pragma once

#include "platform/gui/Form.h"
#include "prices/Fxfuture.h"

#include <array>
#include <memory>
#include <string>

class TRegIniFile;

namespace qm::gui {
class Grid;
} // namespace qm::gui

// The grid model of one quote: one price subscription for its product.
class TFXFutTbl {
  public:
    explicit TFXFutTbl(qm::gui::Grid* grid);
    ~TFXFutTbl();
    TFXFutTbl(const TFXFutTbl&) = delete;
    TFXFutTbl& operator=(const TFXFutTbl&) = delete;

    void Setup();
    void FitCells();
    void SetProduct(const std::string& code);
    void Refresh();
    void PollDataChg();
    void ClearCells();
    const std::string& Product() const { return product_; }
    int32_t ChangeColor() const { return rateColor_.Color(); }

  private:
    void DoubleClick(int col);
    QString Hint(int col, int row) const;

    qm::gui::Grid* grid_;
    std::string product_;
    bool inverted_ = false;
    TFxRateColor rateColor_;
};

class TfrmFXFut : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmFXFut(QWidget* owner = nullptr);
    ~TfrmFXFut() override;
    static void Register();

    void PollDataChg();
    void Refresh();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);
    TFXFutTbl& Table(size_t index) { return *tables_[index]; }

    std::array<qm::gui::Grid*, kFxFixedProducts.size()> tblFXFut{};

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    std::array<std::unique_ptr<TFXFutTbl>, kFxFixedProducts.size()> tables_;
};

class TfrmFXFutChild : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmFXFutChild(QWidget* owner = nullptr);
    ~TfrmFXFutChild() override;
    static void Register();

    // Refuses products outside the currency instruments.
    void OpenOnProduct(const std::string& code);
    void SetLocked(bool locked) { locked_ = locked; }
    void ShowProduct(const std::string& code);
    void PollDataChg();
    void Refresh();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    bool Locked() const { return locked_; }
    TFXFutTbl& Table() { return *table_; }
    qm::gui::Grid* tblFXFut;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    std::unique_ptr<TFXFutTbl> table_;
    bool locked_ = false;
};

// Opens an FX Future window locked on the product; null when the product
// is not a currency future.
TfrmFXFutChild* OpenFXFutChildFor(const std::string& code);

// The borderless stay-on-top panel: one for the whole program, only hidden
// and shown again, reached through its shared-window reference.
class TfrmFXFutHint : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmFXFutHint(QWidget* owner = nullptr);
    ~TfrmFXFutHint() override;
    static void Register();

    // Hides the panel for a product outside the currency futures; else shows
    // the product's quote with the panel's top-left corner at the screen point.
    void ShowAt(const std::string& code, int x, int y);
    void PollDataChg();
    void Refresh();

    TFXFutTbl& Table() { return *table_; }
    qm::gui::Grid* tblFXFut;

  private:
    std::unique_ptr<TFXFutTbl> table_;
};

// Makes the panel unless it exists, and sets its shared-window reference.
void CreateFXFutHint();
// The hint event of the price grids: the panel, when it exists, for the
// product at the screen point.
void ShowFXFutHintAt(const std::string& code, int x, int y);
void HideFXFutHint();
