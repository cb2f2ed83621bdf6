// "Market Maker Enter Order": five bid and five ask levels around a mid
// price in one product, each kept as one order of the current account, and
// below them the quote requests the trade server passed on for the product.
// Any number may be open; closing one frees it (its orders stay).
#pragma once

#include "links/Quotereqtbl.h"
#include "orders/Mmquote.h"
#include "platform/gui/Form.h"

#include <array>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TRegIniFile;

namespace qm::gui {
class CaptionButtons;
class Grid;
} // namespace qm::gui

class TfrmOrderEntryMM2 : public qm::gui::Form {
    Q_OBJECT

  public:
    using Edits = std::array<QLineEdit*, qm::mmquote::kLevels>;
    using Labels = std::array<QLabel*, qm::mmquote::kLevels>;

    explicit TfrmOrderEntryMM2(QWidget* owner = nullptr);
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void SetProduct(const std::string& code);
    void PollDataChg();
    void PriceReadyUpdate();
    void ApplyDisplaySettings();
    void UpdateLanguage();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    // What the edits hold.
    qm::mmquote::Quote CurrentQuote() const;
    // The level's label and its popup items; side 'B' or 'S', level from 1.
    QLabel* LevelLabel(char side, int level) const;
    void ReplaceLevelFromMenu(char side, int level);
    void ClearLevelFromMenu(char side, int level);
    // One up-down step of an edit (the arrows and the mouse wheel).
    void StepMid(int32_t direction);
    void StepSpread(char side, int level, int32_t direction);
    void StepQty(char side, int level, int32_t direction);

    qm::gui::CaptionButtons* captionButtons;
    QLineEdit* txtMidPrice;
    QLabel* lblProdCode;
    Edits txtBidSpread{};
    Edits txtBidQty{};
    Edits txtAskSpread{};
    Edits txtAskQty{};
    Labels lblBid{};
    Labels lblAsk{};
    QMenu* popOrder;
    QAction* mnuReplace;
    QAction* mnuClear;
    QPushButton* btnReplaceAll;
    QPushButton* btnClearAll;
    QPushButton* btnClearBid;
    QPushButton* btnClearAsk;
    QAction* actReplaceAll;
    QAction* actClearAll;
    qm::gui::Grid* tblQuoteReq;

  protected:
    void FormShow() override;

  private:
    void BuildLevels(class QGridLayout* layout);
    void ColourEdit(QLineEdit* edit, qm::mmquote::EditKind kind);
    void ColourAllEdits();
    void UpdateLevel(char side, int level, bool withText);
    void UpdateLevels();
    void RecolourLevels();
    void FillQuoteRequests();
    TCheckPrompt Prompt() const;
    Edits& SpreadEdits(char side) { return side == 'B' ? txtBidSpread : txtAskSpread; }
    Edits& QtyEdits(char side) { return side == 'B' ? txtBidQty : txtAskQty; }

    std::string product_;
    TQuoteReqTbl quoteReqs_;
    char menuSide_ = 'B';
    int menuLevel_ = 1;
};
