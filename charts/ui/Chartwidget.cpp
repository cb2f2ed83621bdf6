/*
 * Hosts one chart controller in a Qt widget: a timer steps the controller, and the controller's
 * callbacks come back here for repaints, dialogs and saved pictures. OnRefresh marks the
 * off-screen image stale and asks Qt for a paint; paintEvent then repaints the chart only if the
 * image is stale, so several requests between two paints cost one Render. Mouse presses and moves
 * hand the controller a surface over that same image, so they do nothing until it exists. The
 * chart and the scroll bar move each other, and syncing_ breaks the loop.
 */
#include "charts/ui/Chartwidget.h"

#include "charts/ui/Chartenginedialogs.h"
#include "charts/ui/Chartsettingbox.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/chart/Qtsurface.h"

#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollBar>

namespace {

constexpr int kPollMs = 100;

} // namespace

TChartWidget::TChartWidget(std::unique_ptr<TChartPort> port, QWidget* parent, int32_t capacity)
    : QWidget(parent), chart_(std::make_unique<TNewVQChart>(std::move(port), capacity))
{
    // Without tracking, Qt reports moves only while a button is held, and the hint could not
    // follow a bare pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt skips erasing the background, since the picture and the scroll bar cover the widget
    // between them.
    setAttribute(Qt::WA_OpaquePaintEvent);
    scrollBar_ = new QScrollBar(Qt::Horizontal, this);
    priceLabel_ = new QLabel(this);
    priceLabel_->hide();
    statusLabel_ = new QLabel(this);
    progressBar_ = new QProgressBar(this);
    progressBar_->setRange(0, 0); // the answer's size is not known ahead
    progressBar_->setTextVisible(false);
    progressBar_->hide();
    chart_->Init();
    chart_->OnRefresh = [this](bool full) { OnRefresh(full); };
    chart_->Graph->OnAskRemark = [this](std::string& text) {
        return AskText(QString::fromUtf8(GetLangText(txt::InputRemark)),
                       QString::fromUtf8(GetLangText(txt::Content)), text);
    };
    chart_->Graph->OnAskOrderVolume = [this](std::string& text) {
        return AskText(QStringLiteral("VQChart"), QString::fromUtf8(GetLangText(txt::InputOrderVolume)),
                       text);
    };
    chart_->OnSavePicture = [this](const std::string& path) { return SavePicture(path); };
    chart_->OnLastPriceLineSettings = [this] { return ChartEngineDialogs->ShowOtherSetting(this, 0); };
    chart_->OnExecuteIndicator = [this](int32_t id, bool isNew, int32_t priceField) {
        return ChartSettingDialog().ExecuteIndicator(chart_.get(), id, isNew, priceField);
    };
    chart_->OnExecuteObject = [this](int32_t kind) {
        return ChartSettingDialog().ExecuteObject(chart_.get(), kind);
    };
    // valueChanged also fires when SyncScrollBar sets the bar from code; only a move made by the
    // user may scroll the chart.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (!syncing_)
            chart_->ScrollTo(value);
    });
    pollTimer_ = new QTimer(this);
    connect(pollTimer_, &QTimer::timeout, this, &TChartWidget::PollChart);
    pollTimer_->start(kPollMs);
}

// The callbacks capture this, so they are detached before Close; nothing raised while the chart
// closes can then enter a widget being torn down. The controller itself is freed after this body,
// the child widgets later by QWidget.
TChartWidget::~TChartWidget()
{
    OnRefreshed = nullptr;
    chart_->OnRefresh = nullptr;
    chart_->Graph->OnAskRemark = nullptr;
    chart_->Graph->OnAskOrderVolume = nullptr;
    chart_->OnSavePicture = nullptr;
    chart_->OnLastPriceLineSettings = nullptr;
    chart_->OnExecuteIndicator = nullptr;
    chart_->OnExecuteObject = nullptr;
    chart_->Close();
}

void TChartWidget::PollChart()
{
    PollLoad();
    PollTradeMarks();
}

// The state is taken before the step and compared after it, so the labels are rewritten on a
// change of state and not at every tick.
void TChartWidget::PollLoad()
{
    const ChartLoadState state = chart_->LoadState;
    chart_->Poll();
    if (state != chart_->LoadState)
        ShowLabels();
}

// A moved log position means entries were read in this step; the repaint is a light one that
// leaves the scroll bar alone.
void TChartWidget::PollTradeMarks()
{
    const int32_t scanned = chart_->TradeLogPos;
    chart_->PollTradeLog();
    if (scanned != chart_->TradeLogPos)
        OnRefresh(false); // a trade may have been marked
}

void TChartWidget::StopOwnPoll()
{
    pollTimer_->stop();
}

// OnRefreshed comes last, so a listener finds the labels and, after a full refresh, the scroll bar
// already up to date.
void TChartWidget::OnRefresh(bool full)
{
    dirty_ = true;
    if (full)
        SyncScrollBar();
    ShowLabels();
    update();
    if (OnRefreshed)
        OnRefreshed(full);
}

// The menus stay the window's own. QPointer turns null when a menu is destroyed, and a right click
// then opens nothing.
void TChartWidget::SetPopupMenus(QMenu* style, QMenu* property)
{
    stylePopup_ = style;
    propertyPopup_ = property;
}

void TChartWidget::ShowLabels()
{
    progressBar_->setVisible(chart_->IsDownloading());
    statusLabel_->setText(QString::fromStdString(chart_->StatusText));
    statusLabel_->adjustSize();
    const std::string price = chart_->Graph->LastPriceLabel();
    priceLabel_->setText(QString::fromStdString(price));
    priceLabel_->adjustSize();
    priceLabel_->setVisible(chart_->Graph->ShowTickLabel && !price.empty());
}

void TChartWidget::SyncScrollBar()
{
    const TNewVQChart::ScrollRange range = chart_->ScrollBarRange();
    if (!range.valid)
        return;
    // Shrinking the range can itself move the value: with the bar at 500 and a new maximum of 300,
    // setRange emits valueChanged(300), which would scroll the chart before setValue brings the
    // real position.
    syncing_ = true;
    scrollBar_->setRange(range.minimum, range.maximum);
    scrollBar_->setPageStep(range.page);
    scrollBar_->setValue(range.position);
    syncing_ = false;
}

// The picture leaves out the scroll bar's strip but stays at least one pixel high: a height of 600
// with a bar of 16 gives 584, a height of 10 gives 1.
void TChartWidget::Render()
{
    const QSize size(width(), std::max(1, height() - scrollBar_->sizeHint().height()));
    if (picture_.size() != size) {
        picture_ = QImage(size, QImage::Format_RGB32);
        // A fixed density of 3780 × 0.0254, about 96 dots per inch, keeps text sized in points
        // independent of the screen's own density.
        picture_.setDotsPerMeterX(3780);
        picture_.setDotsPerMeterY(3780);
    }
    picture_.fill(Qt::black);
    qm::QtImageSurface surface(picture_);
    chart_->Paint(&surface);
    dirty_ = false;
}

// Renders even when the picture is not stale; the next paintEvent can reuse the result, as Render
// clears dirty_.
bool TChartWidget::SavePicture(const std::string& path)
{
    Render();
    return picture_.save(QString::fromStdString(path), "PNG");
}

void TChartWidget::paintEvent(QPaintEvent*)
{
    if (dirty_ || picture_.isNull())
        Render();
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

// At 800 by 600 with a bar of 16, the progress bar lands at x 676, y 568, and the chart is told
// 800 by 584, the size Render uses, so pointer positions match the picture.
void TChartWidget::resizeEvent(QResizeEvent*)
{
    const int bar = scrollBar_->sizeHint().height();
    scrollBar_->setGeometry(0, height() - bar, width(), bar);
    statusLabel_->move(4, height() - bar - statusLabel_->height());
    progressBar_->setGeometry(width() - 124, height() - bar - 16, 120, 14);
    priceLabel_->move(width() - priceLabel_->width() - 4, 4);
    chart_->Resize(width(), std::max(1, height() - bar));
    SyncScrollBar();
}

void TChartWidget::mousePressEvent(QMouseEvent* event)
{
    if (picture_.isNull())
        return;
    qm::QtImageSurface surface(picture_);
    chart_->OnMouseDown(&surface, event->position().x(), event->position().y());
    if (event->button() != Qt::RightButton)
        return;
    // Asked after OnMouseDown, so the choice of menu reflects what this press did to the chart.
    const int32_t popup = chart_->PopupMenuFor();
    QMenu* menu = popup == kPopupStyle      ? stylePopup_.data()
                  : popup == kPopupProperty ? propertyPopup_.data()
                                            : nullptr;
    if (menu)
        menu->popup(event->globalPosition().toPoint());
}

void TChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (picture_.isNull())
        return;
    qm::QtImageSurface surface(picture_);
    chart_->OnMouseMove(&surface, event->position().x(), event->position().y());
    if (showHint_) {
        // Read after OnMouseMove has seen the new position; a negative bar clears the hint.
        const int32_t bar = chart_->Graph->HoverBar();
        setToolTip(bar < 0 ? QString() : QString::fromStdString(chart_->Graph->HeaderText(bar)));
    }
}

void TChartWidget::SetShowHint(bool shown)
{
    showHint_ = shown;
    if (!shown)
        setToolTip({});
}

int32_t TChartWidget::CrossHairDirection(int key)
{
    switch (key) {
    case Qt::Key_Right:
        return 0;
    case Qt::Key_Left:
        return 1;
    case Qt::Key_Up:
        return 2;
    case Qt::Key_Down:
        return 3;
    default:
        return -1;
    }
}

bool TChartWidget::MoveCrossHair(int32_t direction)
{
    if (chart_->MoveCrossHair(direction) != 0)
        return false;
    // The picture is drawn at the widget's origin, so chart coordinates map to the screen as
    // widget ones.
    QCursor::setPos(mapToGlobal(QPoint(chart_->Graph->CrossX(), chart_->Graph->CrossY())));
    return true;
}

void TChartWidget::mouseReleaseEvent(QMouseEvent* event)
{
    chart_->OnMouseUp(event->button() == Qt::LeftButton);
}

void TChartWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    chart_->OnImageDblClick();
}

// On cancel text stays untouched; an empty entry confirmed with OK counts as an answer and empties
// it.
bool TChartWidget::AskText(const QString& caption, const QString& prompt, std::string& text)
{
    bool ok = false;
    const QString entered = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return false;
    text = entered.toStdString();
    return true;
}

void TChartWidget::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().y() > 0)
        chart_->ZoomIn();
    else if (event->angleDelta().y() < 0)
        chart_->ZoomOut();
    SyncScrollBar();
}

void TChartWidget::keyPressEvent(QKeyEvent* event)
{
    // With the cross-hair on, the arrows carry it.
    if (const int32_t direction = CrossHairDirection(event->key());
        direction >= 0 && chart_->CrossHairShown()) {
        (void)MoveCrossHair(direction);
        // Returns even when the cross-hair could not move, so an arrow key never zooms or scrolls
        // while it is shown.
        return;
    }
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Up:
        chart_->ZoomIn();
        break;
    case Qt::Key_Minus:
    case Qt::Key_Down:
        chart_->ZoomOut();
        break;
    case Qt::Key_Left:
        chart_->Graph->ScrollBars(-1);
        // The scroll goes straight to the graph, so the repaint is requested here; the scroll bar
        // follows after the switch.
        OnRefresh(false);
        break;
    case Qt::Key_Right:
        chart_->Graph->ScrollBars(1);
        OnRefresh(false);
        break;
    case Qt::Key_Delete:
        chart_->EraseSelected();
        break;
    default:
        // The base class ignores the event, which lets the parent widget have the key.
        QWidget::keyPressEvent(event);
        return;
    }
    SyncScrollBar();
}
