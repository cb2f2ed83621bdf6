// "Spreader Info": the working spread orders above the completed ones, with
// the buttons and the menu that start, stop and delete them. The spread
// orders belong to the engine; closing the window frees it and the orders
// keep running. TfrmOrderTrade is the older window of the same family,
// which nothing opens.
#pragma once

#include <memory>
#include <string>

#include "ctp/Ctparbtbl.h"
#include "platform/gui/Form.h"

class QMenu;
class QPushButton;
class QSplitter;
class TRegIniFile;
class TCtpGridControl;

namespace qm::gui {
class Grid;
}

// Draws the rows of `grid` whose orders stopped on an error in red, as long
// as the grid and `table` live (the owner clears the grid's colour event
// before `table` goes).
void ShowErrorRowsRed(qm::gui::Grid* grid, TCtpArbOrderTbl& table);

// The two spread order grids of a window with their models.
class TArbOrderGrids {
  public:
    TArbOrderGrids(qm::gui::Grid* working, qm::gui::Grid* completed);
    ~TArbOrderGrids();
    TArbOrderGrids(const TArbOrderGrids&) = delete;
    TArbOrderGrids& operator=(const TArbOrderGrids&) = delete;

    void Setup();
    void UpdateLanguage();
    // The first fill: every order and every completed order.
    void Fill();
    // The data-change poll.
    void RefreshAll();
    TCtpArbOrderTbl& Working() { return *working_; }
    TCtpArbOrderTbl& Completed() { return *completed_; }

  private:
    std::unique_ptr<TCtpGridControl> workingView_;
    std::unique_ptr<TCtpGridControl> completedView_;
    std::unique_ptr<TCtpArbOrderTbl> working_;
    std::unique_ptr<TCtpArbOrderTbl> completed_;
};

class TfrmCtpArbOrderBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmCtpArbOrderBox(QWidget* owner = nullptr);
    ~TfrmCtpArbOrderBox() override;
    static void Register();

    void Setup();
    void UpdateLanguage();
    void RefreshAll();
    void SaveDesktop(TRegIniFile& ini, const std::string& section);
    void LoadDesktop(const TRegIniFile& ini, const std::string& section);

    TArbOrderGrids& Grids() { return *grids_; }

    qm::gui::Grid* tblArbOrder;
    qm::gui::Grid* tblArbComTrade;
    QSplitter* splArbOrder;
    QPushButton* btnDeleteOrder;
    QPushButton* btnDeleteAllOrder;
    QPushButton* btnStart;
    QPushButton* btnStop;
    QPushButton* btnPauseAll;
    QMenu* mnuArbOrder;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    std::unique_ptr<TArbOrderGrids> grids_;
};

class TfrmOrderTrade : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmOrderTrade(QWidget* owner = nullptr);
    ~TfrmOrderTrade() override;
    static void Register();

    void RefreshAll();

    qm::gui::Grid* tblArbOrder;
    qm::gui::Grid* tblArbComTrade;
    QPushButton* btnDeleteOrder;
    QPushButton* btnDeleteAllOrder;

  private:
    std::unique_ptr<TArbOrderGrids> grids_;
};

// Opens Spreader Info, or brings the open one forward.
void OpenCtpArbOrderBox();
// Reads back the place a spread window keeps (SaveFormBounds), its bounds set
// in one move.
void LoadArbWindowPlace(qm::gui::Form& form, const TRegIniFile& ini, const std::string& section);
