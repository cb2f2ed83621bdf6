#include "platform/gui/Form.h"

#include "core/Modalcheck.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>

namespace qm::gui {
namespace {

QPointer<QWidget>& MainFormRef()
{
    static QPointer<QWidget> form;
    return form;
}

QPointer<QMdiArea>& MdiAreaRef()
{
    static QPointer<QMdiArea> area;
    return area;
}

Form* FormOf(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (auto* form = qobject_cast<Form*>(widget))
            return form;
    return nullptr;
}

// Every input reaches its top-level QWindow first, whatever widget it is
// for, so input is counted once there.
void NoteUserInput(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        if (watched->isWindowType() && !UserActions().Empty())
            RunGuarded([] { UserActions().Emit(); });
        break;
    default:
        break;
    }
}

// Gives each form the first look at the keys of its controls (the class
// library's key preview). One filter on the application serves every form.
// An ignored key travels up the parent chain as the same event object; it is
// previewed only at the first widget that receives it. Qt builds every key
// event in the same place, so the address alone does not tell a new key from
// one on its way up; the key's release comes between two presses and ends
// the match.
class InputFilter : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        NoteUserInput(watched, event);
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* target = qobject_cast<QWidget*>(watched);
        if (!target)
            return false;
        if (event == lastEvent_ && event->type() == lastType_ && lastTarget_ && target != lastTarget_ &&
            target->isAncestorOf(lastTarget_))
            return false;
        const QEvent::Type type = event->type();
        lastEvent_ = event;
        lastType_ = type;
        lastTarget_ = target;
        Form* form = FormOf(target);
        const bool taken = form && form->PreviewKey(event, target);
        // A handler that opened a dialog ran its keys through here meanwhile;
        // the key left unspent goes on up from this target, and must match.
        lastEvent_ = event;
        lastType_ = type;
        lastTarget_ = target;
        return taken;
    }

  private:
    const QEvent* lastEvent_ = nullptr;
    QEvent::Type lastType_ = QEvent::None;
    QPointer<QWidget> lastTarget_;
};

void InstallInputFilter()
{
    static InputFilter* filter = nullptr;
    if (!filter && qApp) {
        filter = new InputFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

QPoint CentreOn(const QRect& outer, const QSize& size)
{
    return QPoint(outer.x() + (outer.width() - size.width()) / 2,
                  outer.y() + (outer.height() - size.height()) / 2);
}

constexpr const char* kCascadedProperty = "qmCascaded";

// A child without a place of its own opens one title bar down and right of
// the newest open child so placed, as the desktop's MDI client cascades
// them; one that would reach past the area starts again at its corner.
QPoint CascadePoint(QMdiSubWindow* frame, QMdiArea& area)
{
    const QRect room = area.viewport()->rect();
    const int step = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
    QPoint at = room.topLeft();
    const QList<QMdiSubWindow*> children = area.subWindowList(QMdiArea::CreationOrder);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (*it != frame && (*it)->isVisible() && (*it)->property(kCascadedProperty).toBool()) {
            at = (*it)->pos() + QPoint(step, step);
            break;
        }
    if (at.x() + frame->width() > room.right() + 1 || at.y() + frame->height() > room.bottom() + 1)
        at = room.topLeft();
    frame->setProperty(kCascadedProperty, true);
    return at;
}

// Where the program last centred a window's frame, kept on the frame; none
// once the window was given a place of its own.
constexpr const char* kProgramPlaceProperty = "qmProgramPlace";

void NoteProgramPlace(QWidget& frame)
{
    frame.setProperty(kProgramPlaceProperty, frame.pos());
}

void ForgetProgramPlace(QWidget& frame)
{
    frame.setProperty(kProgramPlaceProperty, QVariant());
}

// True while the frame stands where the program centred it: nobody moved it
// since, and the program gave it no place of its own.
bool AtProgramPlace(const QWidget& frame)
{
    const QVariant place = frame.property(kProgramPlaceProperty);
    return place.isValid() && place.toPoint() == frame.pos();
}

// The top-left corner that keeps `frame` inside `area`, or as much of it as
// fits, the title bar first.
QPoint InsidePoint(const QRect& frame, const QRect& area)
{
    const int left = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int top = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    return QPoint(left, top);
}

// Keeps the MDI area's scroll bars still while its children relayout. A
// child whose size hint may have changed (a label in one of its layouts took
// a new text) asks its parent, up to the area's viewport, to lay out again;
// the viewport passes that to the scroll area, which places its scroll bars
// again and raises them, and a raise repaints them even where they stand.
// The area places its children itself, and its scroll bars follow their
// geometry and the area's size through events of their own, so a child's
// request has nothing to change there.
class ChildLayoutFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::LayoutRequest; }
};

} // namespace

qm::Signal<void()>& UserActions()
{
    static qm::Signal<void()> actions;
    return actions;
}

void SetMainForm(QWidget* form)
{
    MainFormRef() = form;
}
QWidget* MainForm()
{
    return MainFormRef();
}

void SetMdiArea(QMdiArea* area)
{
    MdiAreaRef() = area;
    if (!area)
        return;
    area->viewport()->installEventFilter(new ChildLayoutFilter(area));
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [](QMdiSubWindow* window) {
        if (auto* form = window ? qobject_cast<Form*>(window->widget()) : nullptr)
            detail::ChildActivated(form);
    });
}

QMdiArea* MdiArea()
{
    return MdiAreaRef();
}

Form::Form(const FormOptions& options, QWidget* owner) : options_(options)
{
    InstallInputFilter();
    if (options_.style == FormStyle::MdiChild) {
        detail::RegisterChild(this);
        if (QMdiArea* area = MdiArea()) {
            subWindow_ = new QMdiSubWindow;
            subWindow_->setWidget(this);
            area->addSubWindow(subWindow_);
            // A child deleted directly must not leave an empty frame behind.
            connect(this, &QObject::destroyed, subWindow_, &QObject::deleteLater);
        }
    } else if (QWidget* parent = owner ? owner : MainForm()) {
        setParent(parent);
    }
    ApplyWindowFlags();
    SetColor(color_);
}

Form::~Form()
{
    if (options_.style == FormStyle::MdiChild)
        detail::UnregisterChild(this);
    // Freed while ShowModal waits (its owner went): the loop must end, or it
    // would wait for a result that no window can give any more.
    if (modalLoop_)
        modalLoop_->quit();
}

void Form::ApplyWindowFlags()
{
    Qt::WindowFlags flags;
    if (options_.style == FormStyle::MdiChild && subWindow_)
        flags = Qt::SubWindow;
    else
        flags = options_.style == FormStyle::Dialog ? Qt::Dialog : Qt::Window;
    if (options_.style == FormStyle::StayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (options_.systemMenuOnly)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
    if (options_.border == BorderStyle::None || !captionBar_)
        flags |= Qt::FramelessWindowHint;
    if (options_.border == BorderStyle::Single)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    const bool wasVisible = Frame()->isVisible();
    Frame()->setWindowFlags(flags);
    if (wasVisible)
        Frame()->show();
}

QWidget* Form::Frame() const
{
    return subWindow_ ? static_cast<QWidget*>(subWindow_) : const_cast<Form*>(this);
}

void Form::SetCaption(const QString& caption)
{
    Frame()->setWindowTitle(caption);
    WidenToCaption();
}

// The title bar is the window manager's; its room for the caption is taken
// as the style's title bar of the same width and buttons leaves it, the
// caption measured in the window's font.
void Form::WidenToCaption()
{
    QWidget* frame = Frame();
    if (subWindow_ || !captionBar_ || options_.border == BorderStyle::None || frame->windowTitle().isEmpty())
        return;
    QStyleOptionTitleBar bar;
    bar.initFrom(frame);
    bar.text = frame->windowTitle();
    bar.titleBarFlags = frame->windowFlags();
    bar.rect =
        QRect(0, 0, frame->width(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, frame));
    const int room =
        frame->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, frame).width();
    const int needed = QFontMetrics(frame->font()).horizontalAdvance(bar.text);
    if (room >= needed)
        return;
    int width = frame->width() + needed - room;
    if (const QScreen* screen = frame->screen())
        width = std::min(width, screen->availableGeometry().width());
    frame->resize(std::max(width, frame->width()), frame->height());
}
QString Form::Caption() const
{
    return Frame()->windowTitle();
}

void Form::SetColor(TColor color)
{
    color_ = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    setPalette(palette);
    setAutoFillBackground(true);
}

int Form::Left() const
{
    return subWindow_ ? subWindow_->x() : frameGeometry().x();
}
int Form::Top() const
{
    return subWindow_ ? subWindow_->y() : frameGeometry().y();
}
int Form::Width() const
{
    return subWindow_ ? subWindow_->width() : frameGeometry().width();
}
int Form::Height() const
{
    return subWindow_ ? subWindow_->height() : frameGeometry().height();
}

void Form::SetLeft(int left)
{
    SetBounds(left, Top(), Width(), Height());
}
void Form::SetTop(int top)
{
    SetBounds(Left(), top, Width(), Height());
}
void Form::SetWidth(int width)
{
    SetBounds(Left(), Top(), width, Height());
}
void Form::SetHeight(int height)
{
    SetBounds(Left(), Top(), Width(), height);
}

void Form::SetBounds(int left, int top, int width, int height)
{
    // A place of its own wins over the show's placement, now and at every
    // later show; a new size alone (a constructor sizing the form where it
    // stands) keeps it.
    if (left != Left() || top != Top()) {
        placed_ = true;
        ForgetProgramPlace(*Frame());
    }
    sized_ = true;
    QWidget* frame = Frame();
    const int extraWidth = Width() - ClientWidth();
    const int extraHeight = Height() - ClientHeight();
    frame->move(left, top);
    if (subWindow_)
        subWindow_->resize(std::max(width, 0), std::max(height, 0));
    else
        resize(std::max(width - extraWidth, 0), std::max(height - extraHeight, 0));
}

// A child window sizes its form in its constructor, after the MDI frame was
// made around it; the frame must take that size before its first show, or it
// opens as a bare title bar.
void Form::FitFrameToForm()
{
    if (!subWindow_)
        return;
    subWindow_->ensurePolished();
    subWindow_->resize(size().grownBy(subWindow_->contentsMargins()));
}

void Form::SetClientSize(int width, int height)
{
    const int extraWidth = Width() - ClientWidth();
    const int extraHeight = Height() - ClientHeight();
    if (subWindow_)
        subWindow_->resize(width + extraWidth, height + extraHeight);
    else
        resize(width, height);
}

int32_t Form::WindowState() const
{
    if (Frame()->isMinimized())
        return wsMinimized;
    return Frame()->isMaximized() ? wsMaximized : wsNormal;
}

void Form::SetWindowState(int32_t state)
{
    QWidget* frame = Frame();
    switch (state) {
    case wsMinimized:
        frame->showMinimized();
        break;
    case wsMaximized:
        frame->showMaximized();
        break;
    default:
        frame->showNormal();
        break;
    }
}

void Form::SetCaptionBarVisible(bool visible)
{
    if (captionBar_ == visible)
        return;
    captionBar_ = visible;
    ApplyWindowFlags();
}

void Form::Show()
{
    if (subWindow_) {
        if (!sized_ && !subWindow_->isVisible())
            FitFrameToForm();
        subWindow_->show();
    }
    show();
    BringToFront();
}

void Form::Hide()
{
    HideFrame();
}

void Form::HideFrame()
{
    hiddenByProgram_ = true;
    Frame()->hide();
}

void Form::setVisible(bool visible)
{
    // A minimised MDI child's contents are hidden by its frame, not by the program.
    if (!visible && !(subWindow_ && subWindow_->isMinimized()))
        hiddenByProgram_ = true;
    QWidget::setVisible(visible);
}

bool Form::Visible() const
{
    return Frame()->isVisible();
}

void Form::BringToFront()
{
    Frame()->raise();
    if (subWindow_ && MdiArea())
        MdiArea()->setActiveSubWindow(subWindow_);
}

void Form::SetFocus()
{
    BringToFront();
    activateWindow();
    setFocus();
}

bool Form::Close()
{
    if (closing_)
        return true;
    closeRefused_ = false;
    Frame()->close();
    return !closeRefused_;
}

void Form::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    bool canClose = true;
    RunGuarded([&] { canClose = FormCloseQuery(); });
    CloseAction action =
        modal_ || options_.style == FormStyle::Dialog ? CloseAction::Hide : CloseAction::Free;
    if (canClose)
        RunGuarded([&] { FormClose(action); });
    if (!canClose || action == CloseAction::None) {
        closeRefused_ = true;
        event->ignore();
        return;
    }
    if (modal_)
        EndModal(modalResult_ != mrNone ? modalResult_ : mrCancel);
    if (action == CloseAction::Hide) {
        // Ignored so that an MDI sub-window stays; the frame just hides.
        event->ignore();
        HideFrame();
        return;
    }
    closing_ = true;
    event->accept();
    HideFrame();
    Frame()->deleteLater();
}

int Form::ShowModal()
{
    CheckModalBoxAllowed();
    // A form waiting for its answer cannot wait for a second one: the
    // second answer would end the first wait too, and leave its caller
    // waiting with no box to answer. The second question is refused.
    if (modal_)
        return mrCancel;
    modal_ = true;
    modalResult_ = mrNone;
    // Modality takes hold as a window shows: a form already on show (a
    // notice's box now asking) would stay modeless, blocked by any modal
    // dialog opened before it and answering no click or key.
    if (Frame()->isVisible())
        HideFrame();
    setWindowModality(Qt::ApplicationModal);
    Show();
    const QPointer<Form> self(this);
    if (const auto& answer = CurrentDialogAnswers().modalForm) {
        int result = mrNone;
        RunGuarded([&] { result = answer(*this); });
        if (!self)
            return mrCancel;
        if (modal_ && modalResult_ == mrNone)
            SetModalResult(result != mrNone ? result : mrCancel);
    } else if (modal_) {
        QEventLoop loop;
        modalLoop_ = &loop;
        loop.exec();
        if (!self)
            return mrCancel;
        modalLoop_ = nullptr;
    }
    modal_ = false;
    HideFrame();
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

// As in the class library, a modal result closes the form: FormCloseQuery
// may refuse (the form stays open with no result), FormClose runs.
void Form::SetModalResult(int result)
{
    modalResult_ = result;
    if (!modal_ || result == mrNone)
        return;
    if (!Close())
        modalResult_ = mrNone;
}

void Form::EndModal(int result)
{
    modalResult_ = result;
    modal_ = false;
    if (modalLoop_)
        modalLoop_->quit();
}

void Form::SetButtonResult(QAbstractButton* button, int result)
{
    connect(button, &QAbstractButton::clicked, this, [this, result] { SetModalResult(result); });
}

void Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A kept window shown again where the program centred it is centred
    // again on what it stands on now: the main window may have moved or grown
    // since, leaving the old place over its menu bar. One the user moved, or
    // the program placed on purpose, keeps its place.
    const bool centredAgain = shownOnce_ && hiddenByProgram_ && AtProgramPlace(*Frame());
    if (centredAgain)
        placed_ = false;
    if (!placed_)
        ApplyPosition();
    // The MDI area hides and shows a child again as it is maximised,
    // restored or minimised: the show handler, where windows reset their
    // fields, runs as the window comes to show, not again for those.
    const bool coming = !shownOnce_ || hiddenByProgram_ || !subWindow_;
    hiddenByProgram_ = false;
    if (!shownOnce_ || centredAgain) {
        shownOnce_ = true;
        KeepInsideArea();
    }
    if (coming)
        RunGuarded([this] { FormShow(); });
}

// Whatever placed the window (its own bounds, a saved desktop, a centre on a
// smaller owner), it opens inside the main window's client area or the screen.
// One larger than the area (a small screen) is fitted to it, down to the
// least size its layout allows, so the user sees all of it, laid out to the
// smaller size.
void Form::KeepInsideArea()
{
    QRect area;
    if (subWindow_) {
        if (MdiArea() && MdiArea()->isVisible())
            area = MdiArea()->viewport()->rect();
    } else if (isWindow() && screen()) {
        area = screen()->availableGeometry();
    }
    if (area.isEmpty())
        return;
    QWidget* frame = Frame();
    QRect outer = subWindow_ ? frame->geometry() : frame->frameGeometry();
    const QSize decoration = outer.size() - frame->size();
    const QSize fitted = outer.size()
                             .boundedTo(area.size())
                             .expandedTo(frame->minimumSizeHint() + decoration)
                             .boundedTo(outer.size());
    if (fitted != outer.size()) {
        frame->resize(fitted - decoration);
        outer.setSize(fitted);
    }
    const QPoint inside = InsidePoint(outer, area);
    if (inside == outer.topLeft())
        return;
    // Kept inside, the program's place is still the program's.
    const bool atProgramPlace = AtProgramPlace(*frame);
    frame->move(inside);
    if (atProgramPlace)
        NoteProgramPlace(*frame);
}

bool Form::event(QEvent* event)
{
    // Told before the base class handles the event: a deferred delete frees
    // the window there, and nothing of it may be read afterwards.
    const bool layoutRequest = event->type() == QEvent::LayoutRequest;
    const bool handled = QWidget::event(event);
    if (layoutRequest && options_.widensToLayout && layout()) {
        const int leastWidth = layout()->minimumSize().width();
        if (ClientWidth() < leastWidth)
            SetClientSize(leastWidth, ClientHeight());
    }
    return handled;
}

void Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RunGuarded([this] { FormResize(); });
}

// The frame of a window on screen to centre on; none for a hidden one, whose
// place means nothing yet.
static QRect ShownFrame(const QWidget* window)
{
    return window && window->isVisible() ? window->frameGeometry() : QRect();
}

void Form::ApplyPosition()
{
    QRect outer;
    switch (options_.position) {
    case FormPosition::Default:
        if (subWindow_ && MdiArea()) {
            placed_ = true;
            subWindow_->move(CascadePoint(subWindow_, *MdiArea()));
            return;
        }
        // A window the program left unplaced (or at the screen's corner,
        // where it would cover the main menu) opens on the main window.
        if (MainForm() != this &&
            (!testAttribute(Qt::WA_Moved) || Frame()->pos().isNull() || AtProgramPlace(*Frame())))
            outer = ShownFrame(MainForm());
        break;
    case FormPosition::MainFormCenter:
        if (subWindow_ && MdiArea())
            outer = MdiArea()->viewport()->rect();
        else
            outer = ShownFrame(MainForm());
        break;
    case FormPosition::OwnerFormCenter:
        if (!subWindow_ && parentWidget())
            outer = ShownFrame(parentWidget()->window());
        break;
    case FormPosition::ScreenCenter:
        if (QScreen* screen = QGuiApplication::primaryScreen())
            outer = screen->availableGeometry();
        break;
    }
    // With nothing yet to stand on (a kept window first shown before the
    // main window was), it is placed at its next show.
    placed_ = outer.isValid();
    if (placed_) {
        Frame()->move(CentreOn(outer, QSize(Width(), Height())));
        NoteProgramPlace(*Frame());
    }
}

bool Form::PreviewKey(QEvent* event, QWidget* target)
{
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyRelease) {
        const KeyCode key = KeyFromEvent(*keyEvent);
        if (key.code != 0)
            RunGuarded([&] { FormKeyUp(key); });
        return false;
    }
    KeyCode key = KeyFromEvent(*keyEvent);
    if (key.code != 0) {
        bool taken = false;
        RunGuarded([&] { taken = actions_.Offer(key); });
        if (taken)
            return true;
        RunGuarded([&] { FormKeyDown(key); });
        if (key.code == 0)
            return true;
    }
    if (!keyEvent->text().isEmpty()) {
        char16_t ch = keyEvent->text().at(0).unicode();
        RunGuarded([&] { FormKeyPress(ch); });
        if (ch == 0)
            return true;
    }
    if (key.code == vk::Return && key.shift == 0) {
        // A push button with the focus answers Enter itself, as on the
        // desktop; from any other control Enter goes to the default button.
        auto* focused = qobject_cast<QPushButton*>(target);
        QAbstractButton* answering = focused ? focused : defaultButton_.data();
        if (answering && answering->isEnabled() && answering->isVisible()) {
            answering->click();
            return true;
        }
    }
    if (key.code == vk::Escape && key.shift == 0 && cancelButton_ && cancelButton_->isEnabled()) {
        cancelButton_->click();
        return true;
    }
    return false;
}

} // namespace qm::gui
