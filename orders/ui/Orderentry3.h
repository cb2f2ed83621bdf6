// "Enter Order": the full order entry window. The user picks an account, a
// product, a price stepped by the product's tick, a quantity stepped by its
// lot, a condition and a validity, and sends with Buy or Sell; every field
// goes through the order checks before the order reaches the request queue.
#pragma once

#include "orders/Orderbuild.h"
#include "orders/ui/Accountlist.h"
#include "orders/ui/Ordercustom3.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;
class TEntryDepthTbl;
class TSideRadios;
class TRegIniFile;
class TfrmOrderChart;
namespace qm::gui {
class CaptionButtons;
class Grid;
class PopupMenu;
} // namespace qm::gui

class TfrmOrderEntry3 : public TfrmOrderCustom3 {
    Q_OBJECT

  public:
    explicit TfrmOrderEntry3(QWidget* owner = nullptr);
    ~TfrmOrderEntry3() override;
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void UpdateControls();
    void LockOnProduct(const std::string& code);
    void FillFromClick(const std::string& code, int32_t price, int32_t quantity, char side);
    void AccountLoaded();
    // The product store has the product's data: its name completes the caption.
    void PriceReadyUpdate();
    void UpdateLanguage();

    // --- Operations -------------------------------------------------------------
    void SetProduct(const std::string& code);
    void NormalizeProduct();
    void SendOrder(char side);
    void AfterSend();
    void ClearPriceLabel();
    // Back to a plain order: today's validity, no stop, no auction, market
    // or inactive order.
    void ClearOrderKind();
    void ResetFields();
    void SelectSide(char side);
    void ClearSide();
    // The largest quantity the account's funds buy at the typed price.
    void PollDataChg();
    void ApplyDisplaySettings();
    // Simple mode: a narrow form without its panels. Entering it without
    // keeping the fields starts them over, all but a locked account and product.
    void SetSimpleMode(bool simple, bool keepFields) override;
    bool SimpleMode() const override;
    // The dealer's saved accounts with the account mask, and the client's own accounts.
    void LoadAccountList();
    void FillClientAccounts();
    void SwitchToTypedAccount();
    // Desktop values of the window, its quantity keys among them.
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    // --- The order chart's link ------------------------------------------------
    // The chart shows the order this form would send as its What-If marker.
    void LinkChart(TfrmOrderChart* chart);
    // The chart went: the form closes.
    void UnlinkChart();
    // The What-If marker was dragged: the form takes its prices.
    void TakeChartOrder(const TAccOrder& order);
    TfrmOrderChart* LinkedChart() const;
    // What the controls hold, as the checks and the order builder read them.
    TOrderEntryValues Values() const;
    const std::string& CurrentProduct() const { return product_; }
    char Side() const { return side_; }
    const TConditionTable& Conditions() const { return conditions_; }

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;
    void FormKeyDown(qm::gui::KeyCode& key) override;

  private:
    // The window came forward: its typed account becomes the current one.
    void FormActivate();
    // A wheel turn steps the focused price, else the focused quantity.
    void WheelStep(int32_t direction);
    // A double click in the price selects its last two digits to retype.
    bool eventFilter(QObject* watched, QEvent* event) override;

    void ConnectHandlers();
    // The first field the user types into: the account, else the product,
    // the price or the quantity, as locks and enabling allow.
    void FocusFirstField();
    // A trade booking paints the form lime; anything else takes the order
    // entry colour, or the linked chart's colour.
    void SetFormColor(bool normal);
    void UpdateCaption();
    void UpdateOrderValue();
    void UpdateSideButtons();
    bool HasProduct() const;
    int32_t SelectedCondition() const;
    void ConnectConditionHandlers();
    void UpdateConditionControls(bool product, int32_t code);
    void ResetConditionFields();
    // After a click on another product: the condition's own fields start over.
    void ClearConditionForProduct(bool keepAll);
    // The enhanced stop's limit follows its level and tolerance (or, with
    // `deriveTolerance`, the tolerance follows the typed limit); the OCO's
    // derived prices follow its level and tolerance.
    void ApplyCondition(bool deriveTolerance);
    void UpdateEnhancedStopPrice(bool deriveTolerance);
    // Bull and bear at the market: the price follows the other side's price.
    void UpdateBBMarketPrice();
    void RefreshPreview(bool deriveTolerance);
    // A step of a condition edit's arrows.
    void StepConditionEdit(QLineEdit* edit, int32_t direction) override;
    void PickPrice(const std::string& code, int32_t price, int32_t qty, char side) override;
    // A locked account or product shows grey; a usable account the window colour.
    void PaintLockedFields(bool accountOpen);
    // The stop list: its drop-down is wide enough for its items, and picking
    // a stop type fills an empty stop price from the limit price.
    void SetUpStopList();
    void TakeStopPriceFromPrice();
    // The stock options start over only for users who have them.
    void ResetStockFields();
    // Each data poll: a changed record of the product refreshes what waits on it.
    void RefreshMarketPrices();

    TConditionTable conditions_;
    char side_ = 0;
    bool shown_ = false;
    bool refreshPending_ = false; // the product's next data change runs UpdateControls
    bool nameMissing_ = false;    // the caption shows the bare code of an unknown product
    static constexpr int kSimpleWidth = 175;
    int normalWidth_ = 0; // the width when first shown; a narrower form is in simple mode

  private:
    void SendWhatIf();

    QPointer<TfrmOrderChart> chart_;
    TAccountRefusalWatch refusalWatch_{*this};
};
