/*
 * Shows spread orders in two grids, working and completed, and turns button and menu clicks into
 * run, pause and delete calls on the working table. TArbOrderGrids joins each grid to a view and a
 * model, and the windows forward their events to it. The grids need Setup first, then one full
 * Fill; after that the data-change poll brings in changes through RefreshAll. In
 * TfrmCtpArbOrderBox the Fill is reached through UpdateLanguage, so a language change refills both
 * grids as well. The function at the end restores a saved place for other spread windows too.
 */
#include "ctp/ui/Ctparborderbox.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "base/registry/Reginifile.h"
#include "core/Desktopprop.h"
#include "core/Textids.h"
#include "ctp/ui/Ctparbshared.h"
#include "ctp/ui/Ctpgridcontrol.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "services/Webopeners.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

using qm::gui::LangText;
using namespace qm::wm;

namespace {

constexpr const char* kSpreaderHelp = "help=15010000";

// The button joins the end of the row, so the order of the calls is the order on screen. Its text
// is left to the caller.
QPushButton* NewButton(QWidget* parent, const char* name, QHBoxLayout* row)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    row->addWidget(button);
    return button;
}

// The item starts without text, because its caption depends on the language and is set later. The
// menu is both owner and context, so the item and its handler go when the menu goes.
QAction* NewItem(QMenu* menu, const char* name, std::function<void()> run)
{
    QAction* item = menu->addAction(QString(), menu, std::move(run));
    item->setObjectName(name);
    return item;
}

} // namespace

// --- The two grids ---------------------------------------------------------

void ShowErrorRowsRed(qm::gui::Grid* grid, TCtpArbOrderTbl& table)
{
    // The column is ignored, so the whole row turns red; rows without an error keep the style they
    // came with.
    grid->OnGetCellColor = [&table](int, int row, qm::gui::CellStyle& style) {
        if (table.RowInError(row))
            style.fontColor = qm::gui::clRed;
    };
}

// Each model takes its view by reference, so the views must be built first. The order of the
// fields in the class secures this and also destroys the models before the views; moving the
// fields would break both.
TArbOrderGrids::TArbOrderGrids(qm::gui::Grid* working, qm::gui::Grid* completed)
    : workingView_(std::make_unique<TCtpGridControl>(working)),
      completedView_(std::make_unique<TCtpGridControl>(completed)),
      working_(std::make_unique<TCtpArbOrderTbl>(*workingView_, TArbOrderGridMode::Working)),
      completed_(std::make_unique<TCtpArbOrderTbl>(*completedView_, TArbOrderGridMode::Completed))
{
    workingView_->ApplyColors(DesktopColors.orderGrid);
    completedView_->ApplyColors(DesktopColors.tradeGrid);
    ShowErrorRowsRed(working, *working_);
    ShowErrorRowsRed(completed, *completed_);
}

// The grids are widgets of the window and outlive this object, while their colour events refer to
// the models. A repaint after the models are gone would read freed memory, so both events are
// emptied while the views can still reach their grids.
TArbOrderGrids::~TArbOrderGrids()
{
    workingView_->Control()->OnGetCellColor = nullptr;
    completedView_->Control()->OnGetCellColor = nullptr;
}

void TArbOrderGrids::Setup()
{
    for (TCtpGridControl* view : {workingView_.get(), completedView_.get()}) {
        view->SetupList();
        view->Control()->SetGridLineWidth(0);
    }
    working_->Setup();
    completed_->Setup();
}

void TArbOrderGrids::UpdateLanguage()
{
    working_->UpdateLanguage();
    completed_->UpdateLanguage();
}

void TArbOrderGrids::Fill()
{
    working_->Refresh();
    completed_->Refresh();
}

void TArbOrderGrids::RefreshAll()
{
    working_->RefreshChanged();
    completed_->RefreshChanged();
}

// --- Spreader Info ---------------------------------------------------------

void TfrmCtpArbOrderBox::Register()
{
    // The static_cast is unchecked: it relies on setUp being handed a window of the class
    // registered here.
    RegisterWindowClass<TfrmCtpArbOrderBox>(
        {.needsLogin = false, .instances = Instances::Restore, .setUp = [](qm::gui::Form& window) {
             static_cast<TfrmCtpArbOrderBox&>(window).Setup();
         }});
    Answer<PollDataChgEvent, TfrmCtpArbOrderBox>(
        [](TfrmCtpArbOrderBox& w, PollDataChgEvent&) { w.RefreshAll(); });
    Answer<LanguageEvent, TfrmCtpArbOrderBox>(
        [](TfrmCtpArbOrderBox& w, LanguageEvent&) { w.UpdateLanguage(); });
    AnswerDesktop<TfrmCtpArbOrderBox>();
}

TfrmCtpArbOrderBox::TfrmCtpArbOrderBox(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    setObjectName("frmCtpArbOrderBox");
    auto* layout = NewArbColumn(this, 0);
    auto* caption = new QWidget(this);
    auto* buttons = new QHBoxLayout(caption);
    buttons->setContentsMargins(2, 2, 2, 2);
    btnStart = NewButton(caption, "btnStart", buttons);
    btnStop = NewButton(caption, "btnStop", buttons);
    btnPauseAll = NewButton(caption, "btnPauseAll", buttons);
    btnDeleteOrder = NewButton(caption, "btnDeleteOrder", buttons);
    btnDeleteAllOrder = NewButton(caption, "btnDeleteAllOrder", buttons);
    buttons->addStretch(1);
    auto* help = new qm::gui::CaptionButtons(caption);
    help->Add("?", QString());
    help->OnClick = [](int, bool) { OpenWebHelp(kSpreaderHelp); };
    buttons->addWidget(help);
    layout->addWidget(caption);

    splArbOrder = new QSplitter(Qt::Vertical, this);
    tblArbOrder = new qm::gui::Grid(splArbOrder);
    tblArbOrder->setObjectName("tblArbOrder");
    tblArbComTrade = new qm::gui::Grid(splArbOrder);
    tblArbComTrade->setObjectName("tblArbComTrade");
    layout->addWidget(splArbOrder, 1);
    // Both grids must exist by now, since the views are built on them.
    grids_ = std::make_unique<TArbOrderGrids>(tblArbOrder, tblArbComTrade);

    // The lambdas capture the model itself, not this local name, so they stay valid after the
    // constructor returns. They do depend on grids_ not being replaced while the window lives.
    TCtpArbOrderTbl& orders = grids_->Working();
    mnuArbOrder = new QMenu(this);
    mnuArbOrder->setObjectName("mnuArbOrder");
    // UpdateLanguage names these items by position, so their order here and the order of its id
    // list must change together.
    NewItem(mnuArbOrder, "mnuStart", [&orders] { orders.RunSelected(); });
    NewItem(mnuArbOrder, "mnuStop", [&orders] { orders.PauseSelected(); });
    NewItem(mnuArbOrder, "mnuPauseAll", [&orders] { orders.PauseAll(); });
    NewItem(mnuArbOrder, "mnuDelete", [&orders] { orders.DeleteSelected(); });
    NewItem(mnuArbOrder, "mnuDeleteAll", [&orders] { orders.DeleteAll(); });
    tblArbOrder->SetPopupMenu(mnuArbOrder);
    // The buttons repeat the menu's five commands, so a change to what a command does has to be
    // made in both places.
    connect(btnStart, &QPushButton::clicked, this, [&orders] { orders.RunSelected(); });
    connect(btnStop, &QPushButton::clicked, this, [&orders] { orders.PauseSelected(); });
    connect(btnPauseAll, &QPushButton::clicked, this, [&orders] { orders.PauseAll(); });
    connect(btnDeleteOrder, &QPushButton::clicked, this, [&orders] { orders.DeleteSelected(); });
    connect(btnDeleteAllOrder, &QPushButton::clicked, this, [&orders] { orders.DeleteAll(); });
    // This size also stands in when a saved place has no width or height.
    resize(900, 380);
}

// grids_ is destroyed before the base class deletes the child widgets, so ~TArbOrderGrids still
// finds live grids to detach from.
TfrmCtpArbOrderBox::~TfrmCtpArbOrderBox() = default;

void TfrmCtpArbOrderBox::Setup()
{
    grids_->Setup();
    // Supplies the texts and also does the first Fill, so it has to follow the Setup of the grids.
    UpdateLanguage();
}

void TfrmCtpArbOrderBox::UpdateLanguage()
{
    SetCaption(LangText(txt::SpreaderInfo));
    btnDeleteOrder->setText(LangText(txt::SpreaderInfoDelete));
    btnDeleteAllOrder->setText(LangText(txt::SpreaderInfoDeleteAll));
    btnStart->setText(LangText(txt::ArbStart));
    btnStop->setText(LangText(txt::ArbStop));
    btnPauseAll->setText(LangText(txt::ArbStopAll));
    // Entry i belongs to the i-th item added in the constructor: actions[3] is mnuDelete and takes
    // ArbMenuDelete. The loop runs to the number of actions, so a new menu item needs its id at
    // the same place here, or the read goes past the array.
    const TextId items[] = {txt::ArbStart, txt::ArbStop, txt::ArbStopAll, txt::ArbMenuDelete,
                            txt::ArbMenuDeleteAll};
    const QList<QAction*> actions = mnuArbOrder->actions();
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setText(LangText(items[i]));
    grids_->UpdateLanguage();
    grids_->Fill();
}

void TfrmCtpArbOrderBox::RefreshAll()
{
    grids_->RefreshAll();
}

void TfrmCtpArbOrderBox::SaveDesktop(TRegIniFile& ini, const std::string& section)
{
    SaveFormBounds(*this, ini, section);
}

void TfrmCtpArbOrderBox::LoadDesktop(const TRegIniFile& ini, const std::string& section)
{
    LoadArbWindowPlace(*this, ini, section);
}

void TfrmCtpArbOrderBox::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

void OpenCtpArbOrderBox()
{
    (void)OpenWindow<TfrmCtpArbOrderBox>();
}

// --- The window nothing opens ------------------------------------------------

void TfrmOrderTrade::Register()
{
    // With no setUp and no answer to a language change, the constructor has to leave this window
    // complete, texts and rows included.
    RegisterWindowClass<TfrmOrderTrade>({.needsLogin = false, .instances = Instances::Restore});
    Answer<PollDataChgEvent, TfrmOrderTrade>([](TfrmOrderTrade& w, PollDataChgEvent&) { w.RefreshAll(); });
}

TfrmOrderTrade::TfrmOrderTrade(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    setObjectName("frmOrderTrade");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    btnDeleteOrder = NewButton(this, "btnDeleteOrder", row);
    btnDeleteAllOrder = NewButton(this, "btnDeleteAllOrder", row);
    row->addStretch(1);
    layout->addLayout(row);
    tblArbOrder = new qm::gui::Grid(this);
    tblArbComTrade = new qm::gui::Grid(this);
    layout->addWidget(tblArbOrder, 1);
    layout->addWidget(tblArbComTrade, 1);
    grids_ = std::make_unique<TArbOrderGrids>(tblArbOrder, tblArbComTrade);
    TCtpArbOrderTbl& orders = grids_->Working();
    connect(btnDeleteOrder, &QPushButton::clicked, this, [&orders] { orders.DeleteSelected(); });
    connect(btnDeleteAllOrder, &QPushButton::clicked, this, [&orders] { orders.DeleteAll(); });
    btnDeleteOrder->setText(LangText(txt::SpreaderInfoDelete));
    btnDeleteAllOrder->setText(LangText(txt::SpreaderInfoDeleteAll));
    // Setup prepares the grids before Fill puts rows in them. Later polls only go through
    // RefreshAll.
    grids_->Setup();
    grids_->Fill();
}

TfrmOrderTrade::~TfrmOrderTrade() = default;

void TfrmOrderTrade::RefreshAll()
{
    grids_->RefreshAll();
}

// --- Places ------------------------------------------------------------------

void LoadArbWindowPlace(qm::gui::Form& form, const TRegIniFile& ini, const std::string& section)
{
    // A value missing from the section falls back to what the form has now. With only Width
    // stored, as 700, a 900 by 380 window becomes 700 by 380 and stays where it is.
    form.SetBounds(ini.ReadInteger(section, "Left", form.Left()), ini.ReadInteger(section, "Top", form.Top()),
                   ini.ReadInteger(section, "Width", form.Width()),
                   ini.ReadInteger(section, "Height", form.Height()));
    // The state comes after the bounds, so the restored place is set before a stored state takes
    // over. Without a stored value the form's present state is set again.
    form.SetWindowState(ini.ReadInteger(section, "WindowState", form.WindowState()));
}
