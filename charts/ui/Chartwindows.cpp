#include "charts/ui/Chartwindows.h"

#include "charts/ui/Chartcategorypanel.h"
#include "charts/ui/Chartcommandset.h"
#include "charts/ui/Charttrading.h"
#include "links/Clientlog.h"
#include "platform/gui/Registry.h"
#include "shell/Singlemode.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Singleview.h"
#include "shell/ui/Windowfactory.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QSplitter>

#include <algorithm>
#include <type_traits>

namespace {

constexpr TChartFrameTraits kProTraits{
    .kind = TChartWindowKind::Pro, .pollsAccountPanel = false, .titleShowsUniqueNo = true};

constexpr TChartFrameTraits kPlainTraits{
    .kind = TChartWindowKind::Plain,
    .hasOrderTable = false,
    .lastPanelWidth = 439,
    .opensOnCategory = false,
    .resetsTablesOnHook = false,
    .foldRule = TickerFoldRule::DropTimeless,
    .titleNameWidth = 50,
    .pollsTradeLog = false,
    .pollsAccountInfo = false,
    .pollsAccountPanel = false,
    .barStepFatal = false,
    .statusSkipsDerivatives = true,
    .showsProductInfo = false,
    .cursorTakesChartClicks = false,
};

constexpr TChartFrameTraits kTradingTraits{};

// Narrower than this, window 3 of the single window leaves the room beside
// the catalogue to the catalogue.
constexpr int kNarrowSingleWidth = 1120;

// Window 3's chart above its account panel: the panel keeps its least
// height and the chart takes the rest, as the window opens and grows, as
// the panel comes and as its texts change with the language (a splitter
// alone shares a change out in proportion to the sizes it has, so the panel
// took most of a tall window). A split the user made with the handle stands.
class TChartPanelSplit : public QSplitter {
  public:
    explicit TChartPanelSplit(QWidget* parent) : QSplitter(Qt::Vertical, parent)
    {
        setObjectName(QStringLiteral("splChartPanel"));
        setChildrenCollapsible(false);
        connect(this, &QSplitter::splitterMoved, this, [this] { movedByUser_ = true; });
    }

  protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QSplitter::resizeEvent(event);
        GiveChartTheRest();
    }
    bool event(QEvent* event) override
    {
        const bool handled = QSplitter::event(event);
        if (event->type() == QEvent::LayoutRequest)
            GiveChartTheRest();
        return handled;
    }

  private:
    void GiveChartTheRest()
    {
        if (movedByUser_ || count() < 2 || widget(1)->isHidden())
            return;
        const int across = height() - handleWidth();
        const int panel = std::max(widget(1)->minimumSizeHint().height(), widget(1)->minimumHeight());
        if (sizes() != QList<int>{across - panel, panel})
            setSizes({std::max(across - panel, 0), panel});
    }

    bool movedByUser_ = false;
};

// The opener's steps after the window is made: the category panel or the
// chart, the chart's events, the table font, the number.
template <class W> void SetUpOpened(qm::gui::Form& form)
{
    TChartFrame& frame = static_cast<W&>(form).Frame();
    frame.ShowCategoryPanel(frame.Traits().opensOnCategory);
    frame.HookChartEvents();
    frame.Category()->LoadCataGory();
    frame.ApplyFont();
    frame.SetWindowNumber(NextChartWindowNumber(&form));
    // Window 3 of the single window: placed once it shows in the desktop.
    if constexpr (std::is_same_v<W, TfrmNewVQChart3>)
        if (SingleWindowModeOn()) {
            static_cast<W&>(form).HideTitleBar();
            static_cast<W&>(form).FitSingleWindowArea();
        }
}

// The entry points every chart window answers.
template <class W> void AnswerChartEvents()
{
    using namespace qm::wm;
    RegisterWindowClass<W>({.setUp = SetUpOpened<W>});
    Answer<PollDataChgEvent, W>([](W& w, PollDataChgEvent&) { w.Frame().Poll(); });
    Answer<TickerEvent, W>([](W& w, TickerEvent& e) {
        if (e.ticker)
            w.Frame().AddTicker2InfoBox(*e.ticker);
    });
    Answer<ApplyPreferencesEvent, W>([](W& w, ApplyPreferencesEvent&) { w.Frame().ApplyPreferences(); });
    Answer<AccountLoadedEvent, W>([](W& w, AccountLoadedEvent&) { w.Frame().OnAccountLoaded(); });
    Answer<PriceReadyEvent, W>([](W& w, PriceReadyEvent&) { w.Frame().OnPriceReady(); });
    Answer<ChartWebReadyEvent, W>([](W& w, ChartWebReadyEvent&) { w.Frame().ChartWebReadyUpdate(); });
    Answer<LanguageEvent, W>([](W& w, LanguageEvent&) {
        w.Frame().SetLanguage();
        w.Frame().Category()->SetLanguage();
        w.Frame().Category()->LoadCataGory();
    });
    Answer<CatalogLoadedEvent, W>([](W& w, CatalogLoadedEvent&) { w.Frame().Category()->LoadCataGory(); });
    Answer<UserLoginEvent, W>([](W& w, UserLoginEvent&) { w.Frame().Category()->UpdateCategoryMenus(); });
    Answer<ShowProductEvent, W>(
        [](W& w, ShowProductEvent& e) { w.Frame().ShowProduct(e.product.Text(), true); });
    Answer<ChartOrderUpdateEvent, W>([](W& w, ChartOrderUpdateEvent& e) {
        if (TChartTrading* trading = w.Frame().Trading(); trading && e.order)
            trading->OnOrderUpdate(e.change, *e.order);
    });
    Answer<ResetChartMarkersEvent, W>([](W& w, ResetChartMarkersEvent&) {
        if (TChartTrading* trading = w.Frame().Trading())
            trading->ResetMarkers();
    });
    Answer<SaveDesktopEvent, W>([](W& w, SaveDesktopEvent& e) {
        if (e.file)
            w.Frame().SaveDesktop(*e.file, e.section);
    });
    Answer<LoadDesktopEvent, W>([](W& w, LoadDesktopEvent& e) {
        if (e.file)
            w.Frame().LoadDesktop(*e.file, e.section);
    });
    Answer<InsertProductEvent, W>([](W& w, InsertProductEvent& e) {
        w.Frame().Category()->InsertProductIntoPriceList(e.product.Text(), e.secondProduct.Text());
    });
    Answer<PasteCategoryProductEvent, W>(
        [](W& w, PasteCategoryProductEvent& e) { w.Frame().PasteCataProduct(e.product.Text(), e.mode); });
}

} // namespace

TChartFrame* ChartFrameOf(qm::gui::Form* window)
{
    if (auto* pro = qobject_cast<TfrmNewVQChart*>(window))
        return &pro->Frame();
    if (auto* plain = qobject_cast<TfrmNewVQChart2*>(window))
        return &plain->Frame();
    if (auto* trading = qobject_cast<TfrmNewVQChart3*>(window))
        return &trading->Frame();
    return nullptr;
}

int32_t NextChartWindowNumber(const qm::gui::Form* opened)
{
    int32_t highest = 0;
    for (int i = 0; i < qm::gui::MdiChildCount(); ++i) {
        qm::gui::Form* window = qm::gui::MdiChildAt(i);
        if (window == opened || !window || window->Closing())
            continue;
        if (const TChartFrame* frame = ChartFrameOf(window); frame && frame->IsUserMode())
            highest = std::max(highest, frame->WindowNumber());
    }
    return highest + 1;
}

namespace {

constexpr qm::gui::FormOptions kChartForm{.style = qm::gui::FormStyle::MdiChild,
                                          .border = qm::gui::BorderStyle::Sizeable};

} // namespace

TfrmNewVQChart::TfrmNewVQChart(QWidget* owner, bool userMode)
    : TChartWindow(kProTraits, userMode, kChartForm, owner)
{
    setObjectName(QStringLiteral("frmNewVQChart"));
}

void TfrmNewVQChart::Register()
{
    AnswerChartEvents<TfrmNewVQChart>();
    qm::wm::Answer<qm::wm::OpenForProductEvent, TfrmNewVQChart>(
        [](TfrmNewVQChart& w, qm::wm::OpenForProductEvent& e) { w.Frame().SetProduct(e.product.Text()); });
    qm::wm::Answer<qm::wm::LoadPlacementEvent, TfrmNewVQChart>(
        [](TfrmNewVQChart& w, qm::wm::LoadPlacementEvent& e) {
            if (e.file)
                w.Frame().LoadPlacement(*e.file, e.section);
        });
}

TfrmNewVQChart2::TfrmNewVQChart2(QWidget* owner, bool userMode)
    : TChartWindow(kPlainTraits, userMode, kChartForm, owner)
{
    setObjectName(QStringLiteral("frmNewVQChart2"));
}

void TfrmNewVQChart2::Register()
{
    AnswerChartEvents<TfrmNewVQChart2>();
}

TfrmNewVQChart3::TfrmNewVQChart3(QWidget* owner, bool userMode)
    : TChartWindow(kTradingTraits, userMode, owner)
{
    setObjectName(QStringLiteral("frmNewVQChart3"));
    // The account and order panel lies under the chart, each keeping its
    // least height and the chart taking what the window has beyond. A
    // splitter holds them: a box layout would take the chart's height for
    // its width (its command row flows) as its least and halve a low window.
    auto* split = new TChartPanelSplit(this);
    delete layout()->replaceWidget(&Frame(), split);
    split->addWidget(&Frame());
    split->addWidget(AccountPanel());
    Frame().Parts.accountPanelPoll = [this] {
        if (!AccountPanel()->isHidden())
            SinicismPoll();
    };
    if (auto* esc = Frame().findChild<QAction*>(QStringLiteral("actEsc")))
        connect(esc, &QAction::triggered, this, [this] { EscPressed(); });
    OnAccountLoaded(false);
    ApplySingleModePanels();
}

void TfrmNewVQChart3::Register()
{
    AnswerChartEvents<TfrmNewVQChart3>();
    AnswerPanelEvents();
    qm::wm::Answer<qm::wm::SingleWindowResizeEvent, TfrmNewVQChart3>(
        [](TfrmNewVQChart3& w, qm::wm::SingleWindowResizeEvent&) { w.FitSingleWindowArea(); });
}

void TfrmNewVQChart3::HideTitleBar()
{
    if (QAction* item = Frame().Commands().Item("pmnTitleBar"))
        item->setChecked(false);
    if (auto* title = Frame().findChild<QLabel*>(QStringLiteral("pnlTitle")))
        title->setVisible(SingleWindowModeOn());
    Frame().SetTitleBarVisible(false);
    SetWidth(ClientWidth());
    update();
}

void TfrmNewVQChart3::FitSingleWindowArea()
{
    if (const auto place =
            SingleWindowPlace(metaObject()->className(), MainClientWidth, MainClientHeight, Width()))
        SetBounds(place->left.value_or(Left()), place->top.value_or(Top()), place->width.value_or(Width()),
                  place->height.value_or(Height()));
    TChartFrame& frame = Frame();
    frame.ShowInfoPanel(!(frame.CategoryShown() && Width() < kNarrowSingleWidth));
    update();
}
