/*
 * Keeps a grid of spread pairs up to date and passes the user's choice on to the other spread
 * windows. A double click goes from the grid to the table, which reports the pair through its
 * OnPairChosen hook; a pair restored from the desktop enters at the same method. The menu commands
 * work on the table or open the edit box, whose result comes back later through AddPair or
 * ChangePair. The shared pair list is held from construction until the window closes or is
 * destroyed.
 */
#include "ctp/ui/Ctparbproduct.h"

#include <QMenu>
#include <QVBoxLayout>

#include "base/registry/Reginifile.h"
#include "core/Desktopprop.h"
#include "core/Textids.h"
#include "ctp/Ctparbpairs.h"
#include "ctp/Ctphosts.h"
#include "ctp/ui/Ctparbeditbox.h"
#include "ctp/ui/Ctparbevents.h"
#include "ctp/ui/Ctparborderbox.h"
#include "ctp/ui/Ctparbshared.h"
#include "ctp/ui/Ctpgridcontrol.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "shell/ui/Desktopanswers.h"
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
    AnswerDesktop<TfrmCtpArbProductEntry>();
    AnswerArbPairToWindows<TfrmCtpArbProductEntry>();
}

TfrmCtpArbProductEntry::TfrmCtpArbProductEntry(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    setObjectName("frmCtpArbProductEntry");
    auto* layout = NewArbColumn(this, 0);
    auto* help = NewArbHelpButton(this);
    layout->addWidget(help, 0, Qt::AlignRight);
    tblArbitrage = new qm::gui::Grid(this);
    tblArbitrage->setObjectName("tblArbitrage");
    layout->addWidget(tblArbitrage, 1);

    // The table takes the view by reference, so the view is made first and, being declared first,
    // is destroyed last.
    view_ = std::make_unique<TCtpGridControl>(tblArbitrage);
    view_->ApplyColors(DesktopColors.priceGrid);
    view_->GrowColumnsToTexts();
    table_ = std::make_unique<TCtpArbPriceTbl>(*view_);
    table_->OnPairChosen = [this](const TCTPArbPrice& pair) { OnPairChosen(pair); };

    const TArbPairMenus menus = BuildArbPairMenus(this, tblArbitrage,
                                                  {.add = [this] { mnuAddClick(); },
                                                   .remove = [this] { mnuDeleteClick(); },
                                                   .change = [this] { mnuChangeClick(); },
                                                   .editColumns = [this] { mnuEditColumnClick(); }});
    popArbProduct = menus.rows;
    popArbEditColumn = menus.columns;
    tblArbitrage->OnDblClickCell = [this](int, int row) { table_->DoubleClickRow(row); };

    HoldArbPairList(kArbProductStore);
    // Marks one hold as outstanding. FormClose and the destructor both test it, so the list is let
    // go once for this hold.
    holdsList_ = true;
    resize(520, 300);
}

TfrmCtpArbProductEntry::~TfrmCtpArbProductEntry()
{
    // The flag is still set here only when the window is destroyed without passing through
    // FormClose, for example together with its owner.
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
    NameArbPairMenus({popArbProduct, popArbEditColumn});
    table_->UpdateLanguage();
}

void TfrmCtpArbProductEntry::RefreshAll()
{
    table_->RefreshChanged();
    // Follows the refresh, so a resize works on the rows as just updated. The poll asks each time
    // and the table decides whether one is due.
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
    // Both legs need a product code. A pair with X code "A" and an empty Y code stops here, before
    // the click-trade host or the current pair is touched.
    if (!CtpArbData() || pair.XProdCode[0] == '\0' || pair.YProdCode[0] == '\0')
        return;
    // The host gets the products even if ChooseArbPair then returns false. The other windows are
    // told only when it returns true, and they receive the current pair as it stands after the
    // choice, not the argument.
    CtpClickTradeHost->SetProducts(pair.XProdCode, pair.YProdCode);
    if (ChooseArbPair(pair))
        SelectSpreadPair(CurrentArbPair());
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
    EditArbPriceColumns(*table_);
}

void TfrmCtpArbProductEntry::SaveDesktop(TRegIniFile& ini, const std::string& section)
{
    SaveFormBounds(*this, ini, section);
    // The pair written is the shared current one, which need not be the row selected in this grid.
    WriteArbPairDesktop(ini, section, CurrentArbPair());
}

void TfrmCtpArbProductEntry::LoadDesktop(const TRegIniFile& ini, const std::string& section)
{
    LoadArbWindowPlace(*this, ini, section);
    TCTPArbPrice pair{};
    // Restoring goes through the full choice, so loading a desktop can change the pair in the
    // other spread windows too. If no pair is read, the current one stays.
    if (ReadArbPairDesktop(ini, section, pair))
        OnPairChosen(pair);
}

void TfrmCtpArbProductEntry::FormClose(qm::gui::CloseAction& action)
{
    // The current pair's references stay with the pair: other windows trade it.
    if (holdsList_) {
        LetGoArbPairList(kArbProductStore);
        // Keeps the destructor, which follows once the window is freed, from letting the list go a
        // second time.
        holdsList_ = false;
    }
    action = qm::gui::CloseAction::Free;
}

void OpenCtpArbProductEntry()
{
    (void)OpenWindow<TfrmCtpArbProductEntry>();
}
