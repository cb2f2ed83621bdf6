/*
 * Edits the rows of the account lookup file, each a pair of short code and account number. `Load`
 * reads the file into `rows_`, and the grid keeps no text of its own but asks for each cell
 * through a callback. Adding and deleting change `rows_` alone and must be followed by `ShowRows`
 * to reach the screen. Only `SaveFile`, run by OK, writes the rows back.
 */
#include "accounts/ui/Advaccbox.h"

#include "accounts/Accpref.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAdvAccList::TfrmAdvAccList(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    auto* layout = new QVBoxLayout(this);
    auto* add = new QHBoxLayout;
    lblHotKey_ = new QLabel(this);
    txtHotKey = new QLineEdit(this);
    lblClientAcc_ = new QLabel(this);
    txtAccNo = new QLineEdit(this);
    btnAddAccToList = new QPushButton(this);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblHotKey_, txtHotKey, lblClientAcc_, txtAccNo, btnAddAccToList})
        add->addWidget(w);
    layout->addLayout(add);
    gdClientList = new qm::gui::Grid(this);
    // One heading row sits above the data, so grid row n shows `rows_[n - 1]` throughout.
    gdClientList->SetFixedRows(1);
    gdClientList->SetColCount(2);
    gdClientList->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        if (row == 0)
            return qm::gui::LangText(col == 0 ? txt::ShortCut : txt::AccountNo);
        // Covers a grid with more rows than entries, for instance before `ShowRows` has set the
        // count: with two entries, rows 1 and 2 have text and row 3 is blank.
        if (row > static_cast<int>(rows_.size()))
            return QString();
        const auto& [code, account] = rows_[row - 1];
        return QString::fromStdString(col == 0 ? code : account);
    };
    layout->addWidget(gdClientList, 1);
    auto* buttons = new QHBoxLayout;
    btnDelItem = new QPushButton(this);
    btnOk = new QPushButton(this);
    btnCancel = new QPushButton(this);
    buttons->addWidget(btnDelItem);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    SetCancelButton(btnCancel);
    SetButtonResult(btnCancel, qm::gui::mrCancel);
    connect(btnAddAccToList, &QPushButton::clicked, this, [this] { AddRow(); });
    connect(btnDelItem, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        SaveFile();
        SetModalResult(qm::gui::mrOk);
    });
}

// Returns 0 without opening a window when no file is named; otherwise the result is that of the
// modal showing.
int TfrmAdvAccList::ShowFor(const std::string& fileName)
{
    if (fileName.empty())
        return 0;
    Load(fileName);
    return ShowModal();
}

void TfrmAdvAccList::Load(const std::string& fileName)
{
    // A name is cut to its first 1000 characters, and the cut name is used for both reading and
    // writing, so the two go to the same path.
    fileName_ = fileName.substr(0, 1000);
    rows_ = ReadAcMapRows(AcMapPath(fileName_));
    LoadCaptions();
    ShowRows();
}

void TfrmAdvAccList::LoadCaptions()
{
    SetCaption(qm::gui::LangText(txt::AccAdvSettings));
    btnAddAccToList->setText(qm::gui::LangText(txt::AdvancedAccountAdd));
    lblClientAcc_->setText(qm::gui::LangText(txt::AccountNo));
    lblHotKey_->setText(qm::gui::LangText(txt::ShortCut));
    btnCancel->setText(qm::gui::LangText(txt::Cancel));
    btnOk->setText(qm::gui::LangText(txt::Ok));
    btnDelItem->setText(qm::gui::LangText(txt::AdvancedAccountDelete));
}

void TfrmAdvAccList::ShowRows()
{
    // The extra row is the heading. The repaint is needed because a change in `rows_` can leave
    // the row count as it was, and the grid would not know that its texts differ.
    gdClientList->SetRowCount(static_cast<int>(rows_.size()) + 1);
    gdClientList->RepaintAll();
    gdClientList->AutoSizeColumns(true, 4);
}

// The pair is appended as typed, empty or repeated codes included, and both edits are cleared for
// the next one.
void TfrmAdvAccList::AddRow()
{
    rows_.emplace_back(txtHotKey->text().toStdString(), txtAccNo->text().toStdString());
    txtHotKey->clear();
    txtAccNo->clear();
    ShowRows();
}

void TfrmAdvAccList::DeleteSelected()
{
    const int row = gdClientList->Row();
    // Row 0 is the heading, and a row beyond the entries has nothing to delete. With three
    // entries, rows 1 to 3 pass, and row 3 erases index 2.
    if (row < 1 || row > static_cast<int>(rows_.size()))
        return;
    rows_.erase(rows_.begin() + (row - 1));
    ShowRows();
}

// Writes all rows in one go and returns false on failure, after logging at most 200 characters of
// the file name.
bool TfrmAdvAccList::SaveFile()
{
    if (WriteAcMapRows(AcMapPath(fileName_), rows_))
        return true;
    WriteLog("Account lookup file not written: %.200s", fileName_.c_str());
    return false;
}
