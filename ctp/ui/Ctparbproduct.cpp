#include "ctp/ui/Ctparbproduct.h"

#include <QMenu>
#include <QVBoxLayout>

#include "base/registry/Reginifile.h"
#include "core/Desktopprop.h"
#include "core/Textids.h"
#include "core/ui/Basetbl.h"
#include "ctp/Ctparbpairs.h"
#include "ctp/Ctphosts.h"
#include "ctp/ui/Ctparbeditbox.h"
#include "ctp/ui/Ctparbevents.h"
#include "ctp/ui/Ctparborderbox.h"
#include "ctp/ui/Ctpgridcontrol.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"
#include "services/Webopeners.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

using qm::gui::LangText;
using namespace qm::wm;

void TfrmCtpArbProductEntry::Register()
{
    RegisterWindowClass<TfrmCtpArbProductEntry>(
        {.instances = Instances::Restore,
         .setUp = [](qm::gui::Form& window) { static_cast<TfrmCtpArbProductEntry&>(window).Setup(); }});
    Answer<PollDataChgEvent, TfrmCtpArbProductEntry>(
        [](TfrmCtpArbProductEntry& w, PollDataChgEvent&) { w.RefreshAll(); });
    Answer<LanguageEvent, TfrmCtpArbProductEntry>(
        [](TfrmCtpArbProductEntry& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<SaveDesktopEvent, TfrmCtpArbProductEntry>(
        [](TfrmCtpArbProductEntry& w, SaveDesktopEvent& e) { w.SaveDesktop(*e.file, e.section); });
    Answer<LoadDesktopEvent, TfrmCtpArbProductEntry>(
        [](TfrmCtpArbProductEntry& w, LoadDesktopEvent& e) { w.LoadDesktop(*e.file, e.section); });
    Answer<ArbPairToWindowsEvent, TfrmCtpArbProductEntry>(
        [](TfrmCtpArbProductEntry& w, ArbPairToWindowsEvent& e) {
            if (e.mode == kArbPairAdd)
                w.AddPair(e.pair);
            else
                w.ChangePair(e.pair);
            e.stop = true;
        });
}

TfrmCtpArbProductEntry::TfrmCtpArbProductEntry(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    setObjectName("frmCtpArbProductEntry");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* help = new qm::gui::CaptionButtons(this);
    help->Add("?", QString());
    help->OnClick = [](int, bool) { OpenWebHelp("help=15010000"); };
    layout->addWidget(help, 0, Qt::AlignRight);
    tblArbitrage = new qm::gui::Grid(this);
    tblArbitrage->setObjectName("tblArbitrage");
    layout->addWidget(tblArbitrage, 1);

    view_ = std::make_unique<TCtpGridControl>(tblArbitrage);
    view_->ApplyColors(DesktopColors.priceGrid);
    table_ = std::make_unique<TCtpArbPriceTbl>(*view_);
    table_->OnPairChosen = [this](const TCTPArbPrice& pair) { OnPairChosen(pair); };

    popArbProduct = new QMenu(this);
    popArbProduct->setObjectName("popArbProduct");
    popArbProduct->addAction(QString(), this, [this] { mnuAddClick(); })->setObjectName("mnuAdd");
    popArbProduct->addAction(QString(), this, [this] { mnuDeleteClick(); })->setObjectName("mnuDelete");
    popArbProduct->addAction(QString(), this, [this] { mnuChangeClick(); })->setObjectName("mnuChange");
    popArbEditColumn = new QMenu(this);
    popArbEditColumn->setObjectName("popArbEditColumn");
    popArbEditColumn->addAction(QString(), this, [this] { mnuEditColumnClick(); })
        ->setObjectName("mnuEditColumn");
    tblArbitrage->SetPopupMenu(popArbProduct);
    tblArbitrage->OnRightClickCell = [this](int col, int row) {
        if (row >= 1) {
            tblArbitrage->SetRow(row);
            tblArbitrage->SetCol(col);
        }
        tblArbitrage->SetPopupMenu(row >= 1 ? popArbProduct : popArbEditColumn);
    };
    tblArbitrage->OnDblClickCell = [this](int, int row) { table_->DoubleClickRow(row); };

    HoldArbPairList(kArbProductStore);
    holdsList_ = true;
    resize(520, 300);
}

TfrmCtpArbProductEntry::~TfrmCtpArbProductEntry()
{
    if (holdsList_)
        LetGoArbPairList(kArbProductStore);
}

void TfrmCtpArbProductEntry::Setup()
{
    view_->SetupList();
    tblArbitrage->SetGridLineWidth(0);
    table_->Setup();
    UpdateLanguage();
}

void TfrmCtpArbProductEntry::UpdateLanguage()
{
    SetCaption(LangText(txt::SpreaderProduct));
    const QList<QAction*> items = popArbProduct->actions();
    items[0]->setText(LangText(txt::AddSpreaderProduct));
    items[1]->setText(LangText(txt::DelSpreaderProduct));
    items[2]->setText(LangText(txt::ChangeSpreaderProduct));
    popArbEditColumn->actions()[0]->setText(LangText(txt::EditColumns));
    table_->UpdateLanguage();
}

void TfrmCtpArbProductEntry::RefreshAll()
{
    table_->RefreshChanged();
    table_->AutoSizeIfDue();
}

void TfrmCtpArbProductEntry::AddPair(const TCTPArbPrice& pair)
{
    table_->AddPair(pair);
}

void TfrmCtpArbProductEntry::ChangePair(const TCTPArbPrice& pair)
{
    table_->ChangePair(pair);
}

void TfrmCtpArbProductEntry::OnPairChosen(const TCTPArbPrice& pair)
{
    if (!CtpArbData() || pair.XProdCode[0] == '\0' || pair.YProdCode[0] == '\0')
        return;
    CtpClickTradeHost->SetProducts(pair.XProdCode, pair.YProdCode);
    if (ChooseArbPair(pair))
        BroadcastArbPair(CurrentArbPair());
}

void TfrmCtpArbProductEntry::mnuAddClick()
{
    OpenArbEditBoxToAdd();
}

void TfrmCtpArbProductEntry::mnuChangeClick()
{
    OpenArbEditBoxToChange(table_->SelectedPair());
}

void TfrmCtpArbProductEntry::mnuDeleteClick()
{
    table_->DeleteSelected();
}

void TfrmCtpArbProductEntry::mnuEditColumnClick()
{
    TEditColumnsRequest request;
    request.titles = table_->AllColumnTitles();
    request.shownIds = table_->Columns();
    request.maxShown = kArbPriceColumnCount;
    request.lockCount = 0;
    request.defaultIds = ArbPriceDefaultColumns();
    if (RunEditColumnsDialog(request) == 1)
        table_->SetColumns(request.shownIds);
}

void TfrmCtpArbProductEntry::SaveDesktop(TRegIniFile& ini, const std::string& section)
{
    SaveArbWindowPlace(*this, ini, section);
    WriteArbPairDesktop(ini, section, CurrentArbPair());
}

void TfrmCtpArbProductEntry::LoadDesktop(const TRegIniFile& ini, const std::string& section)
{
    LoadArbWindowPlace(*this, ini, section);
    TCTPArbPrice pair{};
    if (ReadArbPairDesktop(ini, section, pair))
        OnPairChosen(pair);
}

void TfrmCtpArbProductEntry::FormClose(qm::gui::CloseAction& action)
{
    // The current pair's references stay with the pair: other windows trade it.
    if (holdsList_) {
        LetGoArbPairList(kArbProductStore);
        holdsList_ = false;
    }
    action = qm::gui::CloseAction::Free;
}

void OpenCtpArbProductEntry()
{
    (void)OpenWindow<TfrmCtpArbProductEntry>();
}
