// A small watch list, the sample of how a price window stands on the window
// manager: one grid row per watched product, filled from a shared quote list
// whose change flags say which rows to repaint. It registers its class and
// entry points from this folder only (Install.cpp).
#pragma once

#include "core/Keylist.h"
#include "platform/gui/Form.h"
#include "shell/ui/Fanoutevents.h"

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace qm::gui {
class Grid;
}

struct TWatchQuote {
    char code[16];
    int32_t last;
    int32_t volume;
    int64_t changedNs; // when the quote changed (for latency measurements)
};
static_assert(sizeof(TWatchQuote) == 32);

// A plain array of quotes; viewer 0 flags tell what changed.
using TWatchQuoteList = __TSingleKeyList<TWatchQuote, 32, TWatchQuote, 32, 0, 0, 1>;

class TfrmWatchList : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmWatchList(QWidget* owner = nullptr);
    static void Register();
    // The quote list every watch list reads.
    static void SetQuotes(TWatchQuoteList* quotes);

    // The records of the quote list shown, one row each.
    void Watch(std::vector<int32_t> records);
    qm::gui::Grid* Grid() const { return grid_; }

    // Entry points.
    void PollDataChg();
    void SetProductPrice(const qm::wm::ProductCode& product, int32_t price, int32_t quantity, char side);
    void UpdateLanguage();

    // What the window was handed and how it repainted.
    qm::wm::FillOrderEntryEvent lastClick{};
    int languageUpdates = 0;
    int frames = 0;
    std::vector<int> repaintedRows; // of the last frame
    // Called for each data row as it is painted.
    std::function<void(int row, const TWatchQuote& quote)> onRowPainted;

  protected:
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Free; }

  private:
    void Flush();

    qm::gui::Grid* grid_;
    std::vector<int32_t> records_;
    std::set<int> dirtyRows_;
    bool repaintAll_ = false;
};
