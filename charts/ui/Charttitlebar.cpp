/*
 * Stands in for the caption of a form's frame and keeps in step with it by listening to the frame.
 * The title arrives by signal, the window state through an event filter, and activity from the MDI
 * sub-window's state signal. The buttons and the mouse handlers only ask the form for a new state
 * or move its frame; the look of the maximise button then follows from the state change that comes
 * back, so changes made elsewhere show too.
 */
#include "charts/ui/Charttitlebar.h"

#include "platform/gui/Form.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QToolButton>

namespace {

QToolButton* NewWindowButton(QWidget* parent, const char* name, const QString& sign, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setText(sign);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TChartTitleBar::TChartTitleBar(qm::gui::Form& form, QWidget* parent)
    : QWidget(parent), form_(form), frame_(form.Frame())
{
    setObjectName(QStringLiteral("pnlTitleBar"));
    setAutoFillBackground(true);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 1, 1);
    row->setSpacing(0);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("lblTitleBarCaption"));
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    caption_->setText(form_.Caption());
    row->addWidget(caption_, 1);
    captionButtons_ = new QHBoxLayout;
    captionButtons_->setSpacing(0);
    row->addLayout(captionButtons_);
    row->addSpacing(6);
    btnMin_ = NewWindowButton(this, "btnTitleMinimise", QStringLiteral("_"), QStringLiteral("Minimize"));
    // Sign and hint stay empty here; FollowWindowState at the end of the constructor fills them in
    // from the window's state.
    btnMax_ = NewWindowButton(this, "btnTitleMaximise", QString(), QString());
    btnClose_ = NewWindowButton(this, "btnTitleClose", QStringLiteral("X"), QStringLiteral("Close"));
    for (QToolButton* button : {btnMin_, btnMax_, btnClose_})
        row->addWidget(button);
    connect(btnMin_, &QToolButton::clicked, this, [this] { form_.SetWindowState(qm::gui::wsMinimized); });
    connect(btnMax_, &QToolButton::clicked, this, [this] { ToggleMaximised(); });
    connect(btnClose_, &QToolButton::clicked, this, [this] { (void)form_.Close(); });

    QWidget* frame = form_.Frame();
    connect(frame, &QWidget::windowTitleChanged, caption_, &QLabel::setText);
    frame->installEventFilter(this);
    // The bar starts greyed. Only an MDI sub-window reports its activity below, so in any other
    // frame it stays so.
    ShowActive(false);
    if (auto* child = qobject_cast<QMdiSubWindow*>(frame))
        connect(child, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates, Qt::WindowStates now) { ShowActive(now & Qt::WindowActive); });
    form_.SetCaptionBarVisible(false);
    FollowWindowState();
}

void TChartTitleBar::AddCaptionButton(QWidget* button)
{
    captionButtons_->addWidget(button);
}

QString TChartTitleBar::Caption() const
{
    return caption_->text();
}

bool TChartTitleBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && watched == frame_)
        // The frame's caption changes its window flags: not from inside the
        // state change that is being delivered.
        QTimer::singleShot(0, this, [this] { FollowWindowState(); });
    // The event is only watched, not consumed, so the frame still handles it.
    return QWidget::eventFilter(watched, event);
}

void TChartTitleBar::FollowWindowState()
{
    const int32_t state = form_.WindowState();
    // Without a caption a minimised window would be nothing to click.
    form_.SetCaptionBarVisible(state == qm::gui::wsMinimized);
    const bool maximised = state == qm::gui::wsMaximized;
    btnMax_->setText(maximised ? QStringLiteral("[=]") : QStringLiteral("[ ]"));
    btnMax_->setToolTip(maximised ? QStringLiteral("Restore") : QStringLiteral("Maximize"));
}

// The active window's bar in the highlight colours, the others greyed.
void TChartTitleBar::ShowActive(bool active)
{
    // The colours come from the application's palette, not from the bar's own, which an earlier
    // call has already changed.
    const QPalette standard = QApplication::palette();
    QPalette colours = palette();
    const QColor back = standard.color(active ? QPalette::Highlight : QPalette::Mid);
    const QColor text = standard.color(active ? QPalette::HighlightedText : QPalette::Light);
    colours.setColor(QPalette::Window, back);
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::ButtonText, text);
    setPalette(colours);
}

void TChartTitleBar::ToggleMaximised()
{
    // Every state but maximised leads to maximised, a minimised window included.
    form_.SetWindowState(form_.WindowState() == qm::gui::wsMaximized ? qm::gui::wsNormal
                                                                     : qm::gui::wsMaximized);
}

void TChartTitleBar::mousePressEvent(QMouseEvent* event)
{
    // A drag starts only with the left button on a window in its normal state; a maximised one
    // stays in place.
    if (event->button() != Qt::LeftButton || form_.WindowState() != qm::gui::wsNormal) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    // The grip is the pointer's global position less the frame's position. Pressed at (500, 300)
    // with the frame at (120, 80) it is (380, 220); a move to (510, 305) then puts the frame at
    // (130, 85).
    grip_ = event->globalPosition().toPoint() - form_.Frame()->pos();
    form_.BringToFront();
}

void TChartTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        form_.Frame()->move(event->globalPosition().toPoint() - grip_);
    else
        QWidget::mouseMoveEvent(event);
}

void TChartTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The release of any button ends the drag.
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

void TChartTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The left double click does not reach QWidget's handler, which would treat it as another
    // press and start a drag.
    if (event->button() == Qt::LeftButton)
        ToggleMaximised();
    else
        QWidget::mouseDoubleClickEvent(event);
}
