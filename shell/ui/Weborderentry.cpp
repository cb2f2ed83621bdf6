/*
 * Shows the program's order page above a grid of the orders it has handed over, and sends or
 * deletes the selected ones. A title change in the page is parsed as a command whose JSON is
 * loaded into the shared web order list; the grid is then redrawn from that list. The grid is also
 * the way back: the buttons read order numbers from the key column of the selected rows, act on
 * the list and refresh. The window keeps no orders itself, so whatever changes the list must be
 * followed by Refresh.
 */
#include "shell/ui/Weborderentry.h"

#include "base/registry/Reginifile.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Guard.h"
#include "platform/web/Webbrowser.h"
#include "shell/Pagetitle.h"
#include "shell/Weborder.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

using namespace qm::gui;

namespace {

constexpr int kPageHeight = 417;
constexpr int kToolBarHeight = 33;
constexpr int kRowHeight = 21;
constexpr int kAutoSizePadding = 8;

} // namespace

std::string WebOrderPageAddress(int32_t language)
{
    // No separator is added, so GetExePath must end with one. Language 1 gives an address ending
    // in web_enter_order.html?lang=1.
    return "file://" + GetExePath() + kWebOrderPageFile + "?lang=" + std::to_string(language);
}

void TfrmWebOrderEntry::Register()
{
    using namespace qm::wm;
    // With Restore, an open window is brought forward instead of making a second one. Start is the
    // setUp hook, so it runs for a new window but not for one brought forward.
    RegisterWindowClass<TfrmWebOrderEntry>(
        {.required = {Right::WebOrderEntry}, .instances = Instances::Restore, .setUp = [](Form& form) {
             static_cast<TfrmWebOrderEntry&>(form).Start();
         }});
    Answer<PollDataChgEvent, TfrmWebOrderEntry>(
        [](TfrmWebOrderEntry& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<LanguageEvent, TfrmWebOrderEntry>(
        [](TfrmWebOrderEntry& w, LanguageEvent&) { w.UpdateLanguage(); });
    AnswerDesktop<TfrmWebOrderEntry>();
}

TfrmWebOrderEntry::TfrmWebOrderEntry(QWidget* owner)
    : Form({.style = FormStyle::MdiChild, .position = FormPosition::ScreenCenter}, owner)
{
    SetClientSize(760, 647);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter);
    CppWebBrowser1 = new qm::web::TCppWebBrowser(splitter);
    CppWebBrowser1->setMinimumHeight(100);
    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* toolBar = new QWidget(lower);
    toolBar->setFixedHeight(kToolBarHeight);
    auto* toolLayout = new QHBoxLayout(toolBar);
    toolLayout->setContentsMargins(4, 2, 4, 2);
    btnAdd = new QPushButton(toolBar);
    btnDel = new QPushButton(toolBar);
    btnDelAll = new QPushButton(toolBar);
    for (QPushButton* button : {btnAdd, btnDel, btnDelAll})
        toolLayout->addWidget(button);
    toolLayout->addStretch();
    tblWebOrder = new Grid(lower);
    lowerLayout->addWidget(toolBar);
    lowerLayout->addWidget(tblWebOrder);
    // The page gets 417 of the 647 pixels of client height, which leaves 230 for the tool bar and
    // the grid.
    splitter->setSizes({kPageHeight, 647 - kPageHeight});

    tblWebOrder->SetFixedCols(0);
    tblWebOrder->SetFixedRows(1);
    tblWebOrder->SetColCount(kWebOrderColumns);
    tblWebOrder->SetRowSelect(true);
    tblWebOrder->SetRangeSelect(true);
    tblWebOrder->SetHintsForLongTexts(true);
    tblWebOrder->SetDefaultRowHeight(kRowHeight);

    // The page's commands arrive through its document title; the event text
    // is not used, the whole title is read from the document.
    CppWebBrowser1->OnTitleChange = [this](const std::string&) {
        RunGuarded([this] { HandleTitle(CppWebBrowser1->DocumentTitle()); });
    };
    connect(btnAdd, &QPushButton::clicked, this, [this] { RunGuarded([this] { SendSelected(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { RunGuarded([this] { DeleteSelected(); }); });
    connect(btnDelAll, &QPushButton::clicked, this, [this] { RunGuarded([this] { DeleteAll(); }); });
    UpdateLanguage();
}

void TfrmWebOrderEntry::Start()
{
    // The rows are filled before the columns are sized, so the widths can follow the orders left
    // from an earlier window. The page is loaded last, when the grid is ready for its first
    // command.
    ResubscribeWebOrders();
    Refresh();
    tblWebOrder->AutoSizeColumns(true, kAutoSizePadding);
    CppWebBrowser1->Navigate(WebOrderPageAddress(CurrentLanguage()));
}

void TfrmWebOrderEntry::HandleTitle(const std::string& title)
{
    TWebOrderTitle command;
    // Ordinary page titles fail to parse and end here without touching the list.
    if (!ParseWebOrderTitle(title, command))
        return;
    DebugPrint("%s", command.json.c_str());
    if (LoadWebOrderJson(command.json.c_str(), command.time) > 0)
        Refresh();
}

void TfrmWebOrderEntry::PollDataChg()
{
    TWebOrderList& list = WebOrderList();
    // Kept as a statement of its own so that it runs on each poll; placed after IsChanged in the
    // condition, it would be skipped whenever the list had already changed.
    const bool completed = CompleteWaitingWebOrders();
    if (completed || list.IsChanged())
        Refresh();
}

void TfrmWebOrderEntry::Refresh()
{
    TWebOrderList& list = WebOrderList();
    // One blank row stays below the header when the list is empty: 0 orders give 2 grid rows, 1
    // order also gives 2, and 3 orders give 4. List index i is shown in grid row i + 1.
    const int rows = std::max(1, int(list.Count()));
    tblWebOrder->SetRowCount(rows + 1);
    tblWebOrder->ClearRows(1, rows);
    for (int32_t i = 0; i < list.Count(); ++i)
        for (int32_t col = 0; col < kWebOrderColumns; ++col)
            tblWebOrder->SetCell(col, i + 1, QString::fromStdString(WebOrderCellText(*list.At(i), col)));
    // Without orders the lines are hidden, so the blank row does not look like an entry.
    tblWebOrder->SetGridLineWidth(list.Count() > 0 ? 1 : 0);
}

std::vector<int32_t> TfrmWebOrderEntry::SelectedNumbers() const
{
    std::vector<int> rows = tblWebOrder->SelectedRows();
    // Sorting through reverse iterators gives descending order: rows 2, 5, 3 become 5, 3, 2.
    std::sort(rows.rbegin(), rows.rend());
    std::vector<int32_t> numbers;
    for (int row : rows) {
        // The header row can be part of a selection but holds no order.
        if (row < tblWebOrder->FixedRows())
            continue;
        bool ok = false;
        const int32_t number = tblWebOrder->Cell(kWebOrderKeyColumn, row).toInt(&ok);
        // A key cell that is not a number, such as that of the blank row, yields 0 rather than
        // being dropped, so the result still has one number per selected body row.
        numbers.push_back(ok ? number : 0);
    }
    return numbers;
}

void TfrmWebOrderEntry::SendSelected()
{
    // The blank row of an empty list would otherwise be sent as order number 0.
    if (WebOrderList().Count() == 0)
        return;
    const TCheckPrompt prompt{Caption().toStdString(), false};
    // The numbers are collected once before the loop, so changes to the list while sending do not
    // shift the selection. The first result other than Sent ends the batch; orders sent before it
    // stay sent, and the Refresh below shows what is left.
    for (int32_t number : SelectedNumbers()) {
        const TWebSendResult result = SendWebOrder(prompt, number);
        if (result == TWebSendResult::Missing)
            QueuePopupMsg(GetLangText(txt::WebOrderReadError), GetLangText(txt::WebOrderAddError));
        if (result != TWebSendResult::Sent)
            break;
    }
    Refresh();
}

void TfrmWebOrderEntry::DeleteSelected()
{
    // The first deletion that fails or is declined ends the loop, and the rows after it stay.
    for (int32_t number : SelectedNumbers())
        if (!DeleteWebOrder(number))
            break;
    Refresh();
}

void TfrmWebOrderEntry::DeleteAll()
{
    DeleteAllWebOrders();
    Refresh();
}

void TfrmWebOrderEntry::UpdateLanguage()
{
    SetCaption(qm::gui::LangText(txt::WebEnterOrder));
    btnAdd->setText(qm::gui::LangText(txt::SendOrder));
    btnDel->setText(qm::gui::LangText(txt::WebOrderDel));
    btnDelAll->setText(qm::gui::LangText(txt::DelAll));
    // The page changes its texts in place: what the user typed there stays.
    CppWebBrowser1->RunScript("if (window.showLanguage) showLanguage(" + std::to_string(CurrentLanguage()) +
                              ");");
    // The rows first: a header cell set before the grid has its rows is lost.
    Refresh();
    for (int32_t col = 0; col < kWebOrderColumns; ++col)
        tblWebOrder->SetCell(col, 0, qm::gui::LangText(WebOrderHeaderTextId(col)));
    tblWebOrder->AutoSizeColumns(true, kAutoSizePadding);
}

void TfrmWebOrderEntry::FormClose(CloseAction& action)
{
    // The counterpart of the resubscription in Start: the list outlives the window, so its price
    // requests have to be given up here.
    ReleaseWebOrderPrices();
    action = CloseAction::Free;
}

void TfrmWebOrderEntry::SaveDesktop(TRegIniFile& file, std::string_view section)
{
    SaveFormBounds(*this, file, section);
}

void TfrmWebOrderEntry::LoadDesktop(TRegIniFile& file, std::string_view section)
{
    LoadFormBounds(*this, file, section);
}
