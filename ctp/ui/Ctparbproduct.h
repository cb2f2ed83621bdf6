// "Spreader Product": the spread pair list with its live price differences.
// The user adds, changes and deletes pairs (through the pair edit box) and
// makes a pair the current one by a double click; the current pair goes to
// the click-trade windows and every second spread entry window. The window
// holds the pair list while it is open and keeps it in the "ArbProduct"
// store of the user's settings.
#pragma once

#include <memory>
#include <string>

#include "ctp/Ctparbtbl.h"
#include "platform/gui/Form.h"

class QMenu;
class TRegIniFile;
class TCtpGridControl;

namespace qm::gui {
class Grid;
}

class TfrmCtpArbProductEntry : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmCtpArbProductEntry(QWidget* owner = nullptr);
    ~TfrmCtpArbProductEntry() override;
    static void Register();

    void Setup();
    void UpdateLanguage();
    void RefreshAll();
    void SaveDesktop(TRegIniFile& ini, const std::string& section);
    void LoadDesktop(const TRegIniFile& ini, const std::string& section);
    // From the pair edit box, through the window manager.
    void AddPair(const TCTPArbPrice& pair);
    void ChangePair(const TCTPArbPrice& pair);
    // The pair becomes the current pair of every spread window.
    void OnPairChosen(const TCTPArbPrice& pair);

    void mnuAddClick();
    void mnuChangeClick();
    void mnuDeleteClick();
    void mnuEditColumnClick();

    TCtpArbPriceTbl& Table() { return *table_; }

    qm::gui::Grid* tblArbitrage;
    QMenu* popArbProduct;
    QMenu* popArbEditColumn;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    std::unique_ptr<TCtpGridControl> view_;
    std::unique_ptr<TCtpArbPriceTbl> table_;
    bool holdsList_ = false;
};

void OpenCtpArbProductEntry();
