/*
 * Shows the strategies as a table window and turns clicks on its cells and menu into work on their
 * charts, script windows, runs, back-tests and files. The table object tbl_ and the shared
 * StrategyList describe the same nodes; Poll redraws the rows when the list reports a change.
 * Charts and script windows are found by strategy number, not held by pointer, so that number is
 * all that ties them to a node. The whole list is written to the user's settings on close and on
 * desktop save and read back by LoadStrategies. A single strategy passes through the same settings
 * on its way to or from a file.
 */
#include "strategy/ui/Strategymanager.h"

#include "core/Clock.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricereq.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Formplace.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"
#include "strategy/Strategybacktest.h"
#include "strategy/Strategychart.h"
#include "strategy/Strategyfile.h"
#include "strategy/ui/Addstrategybox.h"
#include "strategy/ui/Btreportbox.h"
#include "strategy/ui/Riskmanagerbox.h"
#include "strategy/ui/Scripterbox.h"

#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr char kManagerSection[] = "StrategyManager";
// Shortest time, in milliseconds, between two looks at the list by Poll.
constexpr int64_t kRefreshMs = 500;
// SubscribePrice and ReleasePrice are both given this kind, so that a release matches its
// subscription; change it for both or for neither.
constexpr int kSubscribeKind = 5;

// Nodes count from 1, so the first strategy is kept under StrategyManager\StrategyNode1. The
// number is the place in the list when saved, not the StrategyNo.
std::string NodeSection(int32_t i)
{
    char section[1100];
    std::snprintf(section, sizeof section, "%.1000s\\StrategyNode%d", kManagerSection, i);
    return section;
}

// Puts a companion window's settings below its node: StrategyManager\StrategyNode2 with
// TheStrategyChart gives StrategyManager\StrategyNode2\TheStrategyChart. Saving and loading must
// build the same path, or the window comes back without its settings.
std::string SubSection(const std::string& node, const char* name)
{
    char section[1100];
    std::snprintf(section, sizeof section, "%.1000s\\%s", node.c_str(), name);
    return section;
}

// The length stops at the first zero or at the end of the array, so a code that fills ProdCode
// completely, with no closing zero, is still read within bounds.
std::string ProdOf(const TStrategyNode& node)
{
    return std::string(node.ProdCode, strnlen(node.ProdCode, sizeof node.ProdCode));
}

// Returns the button the user chose. Only the Yes/No/Cancel question in DeleteStrategy uses it;
// the other callers just inform.
int Tell(const char* text, const char* caption, uint32_t flags = qm::gui::MB_OK)
{
    return qm::gui::MessageBox(QString::fromUtf8(text), QString::fromUtf8(caption), flags);
}

} // namespace

void TfrmStrategyManager::Register()
{
    using namespace qm::wm;
    // The list is loaded as the factory's set-up step and not in the constructor, so a manager
    // built directly stays empty until LoadStrategies is called.
    RegisterWindowClass<TfrmStrategyManager>(
        {.instances = Instances::Restore,
         .setUp = [](qm::gui::Form& form) { static_cast<TfrmStrategyManager&>(form).LoadStrategies(); }});
    Answer<PollDataChgEvent, TfrmStrategyManager>(
        [](TfrmStrategyManager& w, PollDataChgEvent&) { w.Poll(); });
    Answer<LanguageEvent, TfrmStrategyManager>(
        [](TfrmStrategyManager& w, LanguageEvent&) { w.UpdateLanguage(); });
    // The event is changed only on a refusal: running tells the asker why, and stop is set with
    // it. MayClose has already told the user by then, so the asker need not.
    Answer<StrategyCloseQueryEvent, TfrmStrategyManager>(
        [](TfrmStrategyManager& w, StrategyCloseQueryEvent& e) {
            if (!w.MayClose()) {
                e.running = true;
                e.stop = true;
            }
        });
    AnswerDesktop<TfrmStrategyManager>();
}

// The back-testing right is asked for once, here, and its answer is handed to tbl_ for the life of
// the window.
TfrmStrategyManager::TfrmStrategyManager(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner), tblStrategyManager(new QTableWidget(this)),
      mnuStrategyManager(new QMenu(this)), tbl_(HasRight(Right::Backtesting))
{
    setObjectName(QStringLiteral("frmStrategyManager"));
    tblStrategyManager->setObjectName(QStringLiteral("tblStrategyManager"));
    mnuStrategyManager->setObjectName(QStringLiteral("mnuStrategyManager"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tblStrategyManager);
    // Row 0 of the grid is drawn from tbl_ and the strategies start at row 1, so Qt's own headers
    // stay hidden.
    tblStrategyManager->horizontalHeader()->hide();
    tblStrategyManager->verticalHeader()->hide();
    tblStrategyManager->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblStrategyManager->setSelectionMode(QAbstractItemView::SingleSelection);
    tblStrategyManager->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt reports the point relative to the viewport, so the viewport has to
    // do the mapping; mapping from the table itself could shift the menu.
    connect(tblStrategyManager, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        mnuStrategyManager->popup(tblStrategyManager->viewport()->mapToGlobal(at));
    });
    // One line per menu entry: object name, caption and handler. The loop below wires them, so a
    // new entry needs only a line here and its method.
    const struct {
        const char* name;
        const char* caption;
        void (TfrmStrategyManager::*handler)();
    } items[] = {
        {"mnuAdd", "Add", &TfrmStrategyManager::mnuAddClick},
        {"mnuDelete", "Delete", &TfrmStrategyManager::mnuDeleteClick},
        {"mnuSave", "Save", &TfrmStrategyManager::mnuSaveClick},
        {"mnuLoad", "Load", &TfrmStrategyManager::mnuLoadClick},
    };
    for (const auto& item : items) {
        QAction* action = mnuStrategyManager->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromUtf8(item.name));
        connect(action, &QAction::triggered, this, item.handler);
    }
    // cellChanged is raised for items set by the program as well as for typing. NameEdited uses
    // drawing_ to tell the two apart.
    connect(tblStrategyManager, &QTableWidget::cellChanged, this,
            [this](int row, int col) { NameEdited(row, col); });
    SetClientSize(760, 200);
}

TfrmStrategyManager::~TfrmStrategyManager() = default;

void TfrmStrategyManager::FormShow()
{
    ResetAllSlots();
    UpdateLanguage();
    tblStrategyManager->setColumnCount(tbl_.ColumnCount());
    for (int32_t col = 0; col < tbl_.ColumnCount(); ++col)
        tblStrategyManager->setColumnWidth(col, tbl_.ColumnKind(col) == TStrategyColumn::LastMsg ? 250 : 65);
    // The rows are drawn right after this, so Poll need not look at the list before one full
    // interval has passed.
    nextRefreshMs_ = qm::NowMilliseconds() + kRefreshMs;
    DrawRows();
}

void TfrmStrategyManager::UpdateLanguage()
{
    SetCaption(qm::gui::LangText(txt::StrategyManager));
}

// Runs on each data-change event, so it leaves early in most cases. With the next refresh due at
// 10000, a poll at 10100 looks at the list and moves the time to 10600; polls at 10200 or 10500
// return at once.
void TfrmStrategyManager::Poll()
{
    const int64_t now = qm::NowMilliseconds();
    if (now < nextRefreshMs_ || !StrategyList)
        return;
    // The time moves on even if nothing changed, so the list is asked at most once per interval.
    nextRefreshMs_ = now + kRefreshMs;
    if (!StrategyList->IsChanged())
        return;
    DrawRows();
    // Only this path clears the mark. A redraw made directly by another method leaves it as it
    // was, so the next due poll may draw the same rows once more.
    StrategyList->ClearChanged();
}

void TfrmStrategyManager::DrawRows()
{
    // Held during the whole redraw, because each setItem raises cellChanged; without it every
    // drawn name would be handled as an edit by the user.
    drawing_ = true;
    tblStrategyManager->setColumnCount(tbl_.ColumnCount());
    tblStrategyManager->setRowCount(tbl_.RowCount());
    tblStrategyManager->setShowGrid(StrategyList && StrategyList->Count() > 0);
    for (int32_t row = 0; row < tbl_.RowCount(); ++row)
        DrawRow(row);
    drawing_ = false;
}

// Fills one row from tbl_. Button cells keep their QPushButton from one redraw to the next and
// only get new text, so a redraw started by a click does not destroy the button whose signal is
// still being handled. Other cells get a new item each time.
void TfrmStrategyManager::DrawRow(int32_t row)
{
    for (int32_t col = 0; col < tbl_.ColumnCount(); ++col) {
        const TStrategyColumn kind = tbl_.ColumnKind(col);
        const QString text = QString::fromStdString(tbl_.CellText(row, col));
        // The heading row, and a row with no node behind it, get plain text even in a button
        // column.
        if (row > 0 && tbl_.NodeOfRow(row) != nullptr && TStrategyTbl::IsButton(kind)) {
            auto* button = qobject_cast<QPushButton*>(tblStrategyManager->cellWidget(row, col));
            if (button == nullptr) {
                button = new QPushButton(tblStrategyManager);
                tblStrategyManager->setCellWidget(row, col, button);
                connect(button, &QPushButton::clicked, this, [this, button, kind] {
                    // The row is worked out from where the button stands at the time of the click,
                    // not stored with it. A cell's button is a child of the viewport, so its
                    // position is already in the coordinates indexAt expects.
                    const int32_t at = tblStrategyManager->indexAt(button->pos()).row();
                    switch (kind) {
                    case TStrategyColumn::Setting:
                        return OpenSettings(at);
                    case TStrategyColumn::Chart:
                        return ShowOrCreateChart(at);
                    case TStrategyColumn::Strategy:
                        return ShowOrCreateScriptWindow(at);
                    case TStrategyColumn::Run:
                        return ToggleRun(at);
                    case TStrategyColumn::Backtesting:
                        return RunBacktest(at);
                    case TStrategyColumn::Report:
                        return ShowReport(at);
                    default:
                        return;
                    }
                });
            }
            button->setText(text);
            if (const auto slot = tbl_.CellColorSlot(row, col)) {
                const uint32_t rgb = TStrategyTbl::SlotColor(*slot);
                // Padded to six hex digits, since a style sheet reads a shorter number
                // differently: the value 255 becomes #0000ff and not #ff.
                button->setStyleSheet(QStringLiteral("color: #%1").arg(rgb, 6, 16, QLatin1Char('0')));
            }
            continue;
        }
        // A button left from an earlier redraw would cover the text, so it goes before the item is
        // set.
        tblStrategyManager->removeCellWidget(row, col);
        auto* item = new QTableWidgetItem(text);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Only the name of a real strategy can be typed over; this is the one kind of edit
        // NameEdited accepts.
        if (row > 0 && kind == TStrategyColumn::Name && tbl_.NodeOfRow(row) != nullptr)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        // The table owns the item from here on and deletes the one it replaces.
        tblStrategyManager->setItem(row, col, item);
    }
}

// Passes a typed name to tbl_, whose Rename answers with an empty text when it accepts. Either way
// the row is drawn again from tbl_, so the cell ends up showing the name the table holds and not
// simply what was typed.
void TfrmStrategyManager::NameEdited(int32_t row, int32_t col)
{
    if (drawing_ || row < 1 || tbl_.ColumnKind(col) != TStrategyColumn::Name)
        return;
    const std::string refusal = tbl_.Rename(row, tblStrategyManager->item(row, col)->text().toStdString());
    if (!refusal.empty())
        Tell(refusal.c_str(), "Error");
    // DrawRow sets the name item again, which raises cellChanged; the flag keeps that from coming
    // back in here.
    drawing_ = true;
    DrawRow(row);
    drawing_ = false;
}

bool TfrmStrategyManager::FormCloseQuery()
{
    return MayClose();
}

bool TfrmStrategyManager::MayClose()
{
    if (!tbl_.AnyRunning())
        return true;
    Tell(kStopAllFirst, "Warning!");
    return false;
}

// Saving comes first, because the steps after it close the windows whose settings are saved and
// then empty the list.
void TfrmStrategyManager::FormClose(qm::gui::CloseAction& action)
{
    SaveStrategies();
    if (StrategyList) {
        for (int32_t i = StrategyList->Count() - 1; i >= 0; --i) {
            // A copy, so that the price release after CloseCompanions does not read through a
            // pointer into the list.
            const TStrategyNode node = *StrategyList->At(i);
            CloseCompanions(node.StrategyNo);
            ReleasePrice(node.ProdCode, kSubscribeKind);
        }
    }
    tbl_.Clear();
    action = qm::gui::CloseAction::Free;
}

// The window's place goes to the desktop's section, but the strategies go to the user's settings,
// so they are not kept per desktop.
void TfrmStrategyManager::SaveDesktop(TRegIniFile& ini, const std::string& section)
{
    SaveFormBounds(*this, ini, section);
    SaveStrategies();
}

void TfrmStrategyManager::LoadDesktop(TRegIniFile& ini, const std::string& section)
{
    // The present bounds serve as defaults, so a missing key leaves that side as it is. The
    // strategies are not read here; the factory's set-up step does that.
    SetBounds(ini.ReadInteger(section, "Left", Left()), ini.ReadInteger(section, "Top", Top()),
              ini.ReadInteger(section, "Width", Width()), ini.ReadInteger(section, "Height", Height()));
    SetWindowState(ini.ReadInteger(section, "WindowState", WindowState()));
}

void TfrmStrategyManager::SaveStrategies()
{
    if (!StrategyList)
        return;
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    // The section is written afresh on each save. StrategyCount then tells LoadStrategies how many
    // numbered nodes to read.
    ini->EraseSection(kManagerSection);
    ini->WriteInteger(kManagerSection, "StrategyCount", StrategyList->Count());
    for (int32_t i = 0; i < StrategyList->Count(); ++i) {
        const TStrategyNode& node = *StrategyList->At(i);
        const std::string section = NodeSection(i + 1);
        ini->WriteString(section, "ProdCode", ProdOf(node));
        ini->WriteBool(section, "ScripterExist", node.ScripterExists != 0);
        ini->WriteBool(section, "ScriptChartExist", node.ChartExists != 0);
        ini->WriteString(section, "Ref", node.SgyName);
        // The flags above come from the node, while the settings need an open script window. With
        // none found, ScripterExist may be written without settings to go with it.
        if (TfrmScripter* window = ScriptWindow(node.StrategyNo))
            window->SaveSingleModeSettings(*ini, SubSection(section, "TheStrategyScripter"));
        if (node.ChartExists)
            StrategyChartWindows->Save(node.StrategyNo, *ini, SubSection(section, "TheStrategyChart"));
    }
}

// Rebuilds the list from the user's settings, starting from an empty table. For each stored node
// it appends the strategy, reopens the chart and script window whose flags are set, and subscribes
// to the price.
void TfrmStrategyManager::LoadStrategies()
{
    if (!StrategyList)
        return;
    tbl_.Clear();
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return DrawRows();
    const int32_t count = ini->ReadInteger(kManagerSection, "StrategyCount", 0);
    // Ends as soon as the table is full, whatever count is stored; a missing count reads as 0 and
    // loads nothing.
    for (int32_t i = 1; i <= count && !tbl_.Full(); ++i) {
        const std::string section = NodeSection(i);
        const int32_t no = tbl_.AppendStrategy(ini->ReadString(section, "ProdCode", ""),
                                               ini->ReadString(section, "Ref", ""));
        // The node is looked up by the number AppendStrategy gave it, which need not equal i. If
        // there is no such record, the loop goes on with the next entry.
        TStrategyNode* node = StrategyList->FindRecord(&no);
        if (node == nullptr)
            continue;
        const std::string prod = ProdOf(*node);
        if (ini->ReadBool(section, "ScriptChartExist", false)) {
            // Made without a product, because Load is given the product along with the stored
            // settings.
            CreateChart(*node, false);
            StrategyChartWindows->Load(no, *ini, SubSection(section, "TheStrategyChart"), prod);
            node->ChartExists = 1;
        }
        if (ini->ReadBool(section, "ScripterExist", false)) {
            if (TfrmScripter* window = CreateScriptWindow(*node, false))
                window->LoadSingleModeSettings(*ini, SubSection(section, "TheStrategyScripter"));
            node->ScripterExists = 1;
        }
        // Paired with the ReleasePrice in DeleteStrategy and FormClose; each node added here needs
        // its own release there.
        SubscribePrice(node->ProdCode, kSubscribeKind);
    }
    DrawRows();
}

// Searches the open child windows for the script window of this strategy. One that is already
// closing is passed over, so callers do not get a window on its way out, and so is one that stands
// alone, even if its number matches.
TfrmScripter* TfrmStrategyManager::ScriptWindow(int32_t no)
{
    for (const QPointer<qm::gui::Form>& child : qm::gui::MdiChildren())
        if (auto* window = qobject_cast<TfrmScripter*>(child.data());
            window && !window->Closing() && !window->StandAlone() && window->StrategyNo == no)
            return window;
    return nullptr;
}

// The product is left empty on both loading paths, which hand it to Load afterwards; only a chart
// newly made from the row button gets it here.
void TfrmStrategyManager::CreateChart(const TStrategyNode& node, bool withProduct)
{
    StrategyChartWindows->Create(node.StrategyNo, node.SgyName, withProduct ? ProdOf(node) : std::string(),
                                 node.ColorSlot);
}

// The product and name are set before SetUp, so they are in place when it runs. For a new script
// the settings dialog opens last; it may change the list, so node must not be read after it.
TfrmScripter* TfrmStrategyManager::CreateScriptWindow(const TStrategyNode& node, bool isNew)
{
    auto* window = new TfrmScripter(nullptr, node.StrategyNo);
    window->ProdCode = ProdOf(node);
    window->ScriptName = node.SgyName;
    window->SetUp();
    window->ShowStrategyButton(node.ColorSlot);
    window->Show();
    if (isNew)
        window->btnSettingClick();
    return window;
}

void TfrmStrategyManager::CloseCompanions(int32_t no)
{
    StrategyChartWindows->Close(no);
    if (TfrmScripter* window = ScriptWindow(no)) {
        // Set before Close, so the window can tell this close from one the user asked for.
        window->CloseAllowed = true;
        window->Close();
    }
}

void TfrmStrategyManager::mnuAddClick()
{
    if (tbl_.Full()) {
        Tell(kLimitReached, "Tips");
        return;
    }
    TfrmAddStrategy dialog(this);
    const int32_t no = dialog.AddStrategy(tbl_);
    // A negative number means the dialog added nothing, so there is no price to subscribe to.
    if (const TStrategyNode* node = no >= 0 ? StrategyList->FindRecord(&no) : nullptr)
        SubscribePrice(node->ProdCode, kSubscribeKind);
    DrawRows();
}

// Settings can be opened only for a stopped strategy with a script window; without the window the
// click does nothing.
void TfrmStrategyManager::OpenSettings(int32_t row)
{
    const TStrategyNode* node = tbl_.NodeOfRow(row);
    if (node == nullptr)
        return;
    if (node->Running) {
        Tell("Please stop the strategy first!", "Warning");
        return;
    }
    if (TfrmScripter* window = ScriptWindow(node->StrategyNo))
        window->btnSettingClick();
}

void TfrmStrategyManager::ShowOrCreateChart(int32_t row)
{
    TStrategyNode* node = tbl_.NodeOfRow(row);
    // Show returns true when it has brought up an existing chart. The running check comes after
    // it, so a running strategy's chart can still be brought to view, but a new one cannot be
    // made.
    if (node == nullptr || StrategyChartWindows->Show(node->StrategyNo))
        return;
    if (node->Running) {
        Tell("Please stop the strategy first!", "Warning");
        return;
    }
    CreateChart(*node, true);
    node->ChartExists = 1;
    DrawRow(row);
}

// Brings up the existing script window, even during a run, or makes a new one if the strategy is
// stopped.
void TfrmStrategyManager::ShowOrCreateScriptWindow(int32_t row)
{
    TStrategyNode* node = tbl_.NodeOfRow(row);
    if (node == nullptr)
        return;
    if (TfrmScripter* window = ScriptWindow(node->StrategyNo)) {
        if (window->WindowState() == qm::gui::wsMinimized)
            window->SetWindowState(qm::gui::wsNormal);
        window->Show();
        window->SetFocus();
        return;
    }
    if (node->Running) {
        Tell("Please stop the strategy first!", "Warning");
        return;
    }
    // Kept by value, since node may no longer point to the record once the window has been
    // created.
    const int32_t no = node->StrategyNo;
    CreateScriptWindow(*node, true);
    // The settings dialog may have changed the list.
    if (TStrategyNode* created = StrategyList->FindRecord(&no))
        created->ScripterExists = 1;
    DrawRows();
}

// The script window does the starting and stopping, so a row without one ignores the click. The
// rows are redrawn at once instead of waiting for Poll.
void TfrmStrategyManager::ToggleRun(int32_t row)
{
    const TStrategyNode* node = tbl_.NodeOfRow(row);
    TfrmScripter* window = node ? ScriptWindow(node->StrategyNo) : nullptr;
    if (window == nullptr)
        return;
    if (node->Running)
        window->StopStrategy();
    else
        window->StartStrategy();
    DrawRows();
}

// Compiles the script in its window, then runs the back-test on the strategy's script order
// record. A script that does not compile ends it before any record is touched.
void TfrmStrategyManager::RunBacktest(int32_t row)
{
    const TStrategyNode* node = tbl_.NodeOfRow(row);
    if (node == nullptr || !ScriptOrderList)
        return;
    const int32_t no = node->StrategyNo;
    TfrmScripter* window = ScriptWindow(no);
    if (window == nullptr) {
        Tell("Please write a strategy first!", "Tips");
        return;
    }
    if (!window->Compile())
        return;
    TScriptOrder* record = FindScriptOrder(no);
    if (record == nullptr)
        return;
    // Marks the record for the length of the run only.
    record->Backtesting = 1;
    ::RunBacktest(*record);
    // Looked up again by number, so the mark is cleared only on a record that still exists after
    // the run.
    if (TScriptOrder* after = FindScriptOrder(no))
        after->Backtesting = 0;
}

void TfrmStrategyManager::ShowReport(int32_t row)
{
    const TStrategyNode* node = tbl_.NodeOfRow(row);
    if (node != nullptr)
        OpenBacktestReport(node->StrategyNo);
}

void TfrmStrategyManager::mnuDeleteClick()
{
    // With no current row Qt gives -1; the row is checked by NodeOfRow in DeleteStrategy.
    DeleteStrategy(tblStrategyManager->currentRow());
}

void TfrmStrategyManager::DeleteStrategy(int32_t row)
{
    const TStrategyNode* found = tbl_.NodeOfRow(row);
    if (found == nullptr)
        return;
    // Copied, because the question, the save dialog and the closing windows all run before the
    // last use, and the removal ends the record itself.
    const TStrategyNode node = *found;
    if (node.Running) {
        Tell("please stop the strategy first!", "Warning");
        return;
    }
    if (node.ChartExists || node.ScripterExists) {
        // Cancel leaves everything as it was, Yes offers to save first, and No goes straight on.
        // Saving must come before CloseCompanions, because the source is taken from the open
        // script window.
        const int answer = Tell("Deleting strategy will close the matched chart and scripter,save strategy?",
                                "", qm::gui::MB_YESNOCANCEL);
        if (answer == qm::gui::mrCancel)
            return;
        if (answer == qm::gui::mrYes)
            mnuSaveClick();
    }
    CloseCompanions(node.StrategyNo);
    ReleasePrice(node.ProdCode, kSubscribeKind);
    tbl_.RemoveStrategy(node.StrategyNo);
    DrawRows();
}

void TfrmStrategyManager::mnuSaveClick()
{
    const int32_t row = tblStrategyManager->currentRow();
    const TStrategyNode* node = tbl_.NodeOfRow(row);
    if (node == nullptr)
        return;
    if (node->Running) {
        Tell("please stop the strategy first!", "Warning");
        return;
    }
    qm::gui::FileRequest request;
    request.save = true;
    request.filter = QStringLiteral("vqs|*.vqs");
    // Proposes the strategy's name as the file name: a strategy named Trend gives Trend.vqs.
    request.fileName = QString::fromUtf8(node->SgyName) + QStringLiteral(".vqs");
    if (qm::gui::FileDialog(request))
        SaveStrategyFile(row, request.fileName);
}

// Uses the user's settings as a staging area: the strategy's sections are written there and then
// exported as one text, which becomes the file.
void TfrmStrategyManager::SaveStrategyFile(int32_t row, const QString& fileName)
{
    const TStrategyNode* node = tbl_.NodeOfRow(row);
    if (node == nullptr)
        return;
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    // Clears what an earlier save or load left behind; otherwise a strategy without a chart would
    // be exported with the chart section of another one.
    EraseStrategySections(*ini);
    ini->WriteString("StrategyInfo", "SgyProdCode", ProdOf(*node));
    ini->WriteString("StrategyInfo", "SgyName", node->SgyName);
    if (node->ChartExists) {
        ini->WriteBool("ScriptChartForms", "ScriptChartExist", true);
        StrategyChartWindows->Save(node->StrategyNo, *ini, "ScriptChartForms");
    }
    if (TfrmScripter* window = ScriptWindow(node->StrategyNo)) {
        window->SaveSource(*ini, "ScriptSourceCode");
        ini->WriteBool("ScripterSettings", "ScripterExist", true);
        window->SaveSettings(*ini, "ScripterSettings");
    }
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return;
    const std::string text = ExportStrategySections(*ini);
    file.write(text.data(), static_cast<qint64>(text.size()));
}

void TfrmStrategyManager::mnuLoadClick()
{
    // Checked before the file dialog, so the user does not pick a file in vain. LoadStrategyFile
    // checks again, as it can be called on its own.
    if (tbl_.Full()) {
        Tell(kLimitReached, "Tips");
        return;
    }
    qm::gui::FileRequest request;
    request.filter = QStringLiteral("vqs|*.vqs");
    if (qm::gui::FileDialog(request))
        LoadStrategyFile(request.fileName);
}

void TfrmStrategyManager::LoadStrategyFile(const QString& fileName)
{
    if (tbl_.Full()) {
        Tell(kLimitReached, "Tips");
        return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        DrawRows();
        return;
    }
    // A file beyond what the import may take is refused whole, and so is
    // one without a product: the settings are written only after the checks.
    const QByteArray bytes =
        file.read(static_cast<qint64>(kStrategyFileMaxValues * kStrategyFileLineLength * 4));
    // Only a view into bytes, which must stay alive until the import below is done.
    const std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
    std::vector<TStrategyFileValue> values;
    // The read above is capped, so atEnd is false for a longer file, and that file is refused
    // instead of being loaded in part.
    const bool valid = file.atEnd() && ParseStrategyFile(text, values) &&
                       std::ranges::any_of(values, [](const TStrategyFileValue& v) {
                           return v.section == "StrategyInfo" && v.name == "SgyProdCode" && !v.value.empty();
                       });
    TRegIniPtr ini = OpenUserIni();
    if (!ini) {
        DrawRows();
        return;
    }
    // The import runs only if the checks passed, because || stops at the first true side.
    if (!valid || !ImportStrategySections(text, *ini)) {
        Tell("The file is not valid!", "Tips");
        return;
    }
    const std::string product = ini->ReadString("StrategyInfo", "SgyProdCode", "");
    const std::string name = ini->ReadString("StrategyInfo", "SgyName", "");
    // The name is read back from the imported settings, so a clash is found only after the import,
    // but still before a node is added.
    if (tbl_.NameTaken(name, -1)) {
        Tell("The same strategy exists,please delete the existing strategy first or change the existing "
             "strategy's "
             "name!",
             "Tips");
        return;
    }
    const int32_t no = tbl_.AppendStrategy(product, name);
    TStrategyNode* node = StrategyList->FindRecord(&no);
    if (node == nullptr)
        return;
    if (ini->ReadBool("ScriptChartForms", "ScriptChartExist", false)) {
        CreateChart(*node, false);
        StrategyChartWindows->Load(no, *ini, "ScriptChartForms", product);
        node->ChartExists = 1;
    }
    if (ini->ReadBool("ScripterSettings", "ScripterExist", false)) {
        if (TfrmScripter* window = CreateScriptWindow(*node, false)) {
            window->LoadSource(*ini, "ScriptSourceCode");
            window->LoadSettings(*ini, "ScripterSettings", product);
        }
        // Creating and loading the script window runs other code, so the node is looked up again
        // before it is written to.
        if (TStrategyNode* again = StrategyList->FindRecord(&no))
            again->ScripterExists = 1;
    }
    // Uses the local product and not node, which may be out of date by now.
    SubscribePrice(product.c_str(), kSubscribeKind);
    DrawRows();
}
