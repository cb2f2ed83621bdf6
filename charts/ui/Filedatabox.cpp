/*
 * Lets the user name a bar file and loads it into a chart window. ShowModalFor stores the target
 * window before the modal loop starts; the Choose button splits the picked path between folder_
 * and the text field, FilePath joins them again, and OK reads that file and passes its bars to the
 * chart. A failed read shows a message and leaves the box open.
 */
#include "charts/ui/Filedatabox.h"

#include "charts/Barfile.h"
#include "charts/ui/Chartboxkit.h"
#include "charts/ui/Chartwidget.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The bar set read from a file, freed with the click.
struct OwnedBars : fmBars {
    // Value-initialises the base, since the destructor runs fmFreeBars even after a failed read.
    OwnedBars() : fmBars{} {}
    // A copy would hold the same pointers and free them a second time.
    OwnedBars(const OwnedBars&) = delete;
    OwnedBars& operator=(const OwnedBars&) = delete;
    ~OwnedBars() { fmFreeBars(this); }
};

} // namespace

TFileDataBox::TFileDataBox(QWidget* owner) : Form(kChartBoxOptions, owner)
{
    setObjectName(QStringLiteral("FileDataBox"));
    auto* layout = new QVBoxLayout(this);
    auto* pathRow = new QHBoxLayout;
    lblPath = new QLabel(this);
    txtPath = new QLineEdit(this);
    btnChoose = new QPushButton(this);
    pathRow->addWidget(lblPath);
    pathRow->addWidget(txtPath, 1);
    pathRow->addWidget(btnChoose);
    layout->addLayout(pathRow);
    AddOkCancelRow(this, layout, btnOK, btnCancel);
    resize(460, 110);

    connect(btnChoose, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { btnChooseClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { qm::gui::RunGuarded([this] { btnOKClick(); }); });
}

TFileDataBox::~TFileDataBox() = default;

int TFileDataBox::ShowModalFor(TChartWidget* window)
{
    window_ = window;
    UpdateLanguage();
    return ShowModal();
}

void TFileDataBox::UpdateLanguage()
{
    SetCaption(qm::gui::LangText(txt::UserDefineDataBox));
    lblPath->setText(qm::gui::LangText(txt::FilePath));
    btnChoose->setText(qm::gui::LangText(txt::Choose));
    btnOK->setText(qm::gui::LangText(txt::Ok));
    btnCancel->setText(qm::gui::LangText(txt::Cancel));
}

std::filesystem::path TFileDataBox::FilePath() const
{
    // An absolute path typed by the user replaces folder_: with folder_ "/data", "a.csv" gives
    // "/data/a.csv" but "/tmp/b.csv" stays as typed.
    return folder_ / txtPath->text().toStdString();
}

void TFileDataBox::btnChooseClick()
{
    qm::gui::FileRequest request;
    request.filter = QStringLiteral("Excel Files (*.CSV)|*.CSV|(*.TXT)|*.TXT");
    request.fileName = QString::fromStdString(FilePath().string());
    // Cancelling keeps the earlier folder and file name.
    if (!qm::gui::FileDialog(request))
        return;
    const std::filesystem::path chosen = request.fileName.toStdString();
    folder_ = chosen.parent_path();
    txtPath->setText(QString::fromStdString(chosen.filename().string()));
}

void TFileDataBox::btnOKClick()
{
    OwnedBars bars;
    std::string error;
    const int32_t rc = ReadBarFile(FilePath(), bars, error);
    if (rc != 0) {
        if (!error.empty())
            qm::gui::MessageBox(QString::fromStdString(error), Caption(),
                                qm::gui::MB_OK | qm::gui::MB_ICONERROR);
        else
            fmErrMessageBox(rc, "Error in fmReSizeBars");
        return;
    }
    // The bars are freed when this method returns. Without a window they are dropped, and the box
    // still closes with mrOk.
    if (window_)
        window_->Chart().SetBars(bars);
    SetModalResult(qm::gui::mrOk);
}
