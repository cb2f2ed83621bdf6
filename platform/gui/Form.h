// The form base of every window of the terminal.
//
// A window is a class derived from `Form`. The style given at construction
// decides what it is: an MDI child inside the main window, a plain or
// stay-on-top top-level window, or a dialog shown modally with a result.
// The virtual handlers (FormShow, FormCloseQuery, FormClose, FormResize,
// FormKeyDown, FormKeyPress, FormKeyUp) are called where the class library
// called its events, so a window's code reads like its description:
//
//     class TfrmClock : public qm::gui::Form {
//         Q_OBJECT
//     public:
//         explicit TfrmClock(QWidget* owner = nullptr)
//             : Form({.style = FormStyle::MdiChild}, owner) { ... }
//     protected:
//         void FormClose(CloseAction& action) override { action = CloseAction::Free; }
//     };
//
// tests/gui/Example_test.cpp shows a whole list window and its test.
//
// Geometry follows the class library: Left/Top/Width/Height are the outer
// frame (for an MDI child relative to the MDI client area), ClientWidth and
// ClientHeight the form's own area. MDI children are listed by the window
// registry (Registry.h) from construction until they are destroyed.
#pragma once

#include "core/Signal.h"
#include "platform/gui/Actions.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Vcltypes.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QEventLoop;
class QMdiArea;
class QMdiSubWindow;

namespace qm::gui {

enum class FormStyle {
    MdiChild,  // inside the main window's MDI area; listed by the registry
    TopLevel,  // a window of its own, owned by the main form
    StayOnTop, // a top-level window that stays above the others
    Dialog,    // top-level, shown with ShowModal
};

enum class BorderStyle { Sizeable, Single, None };

// Where the form is placed when it is shown for the first time.
enum class FormPosition { Default, MainFormCenter, OwnerFormCenter, ScreenCenter };

// What closing does, decided by FormClose.
enum class CloseAction {
    None, // the close is refused
    Hide, // the window stays and can be shown again (keep-one windows, dialogs)
    Free, // the window is deleted once the event loop is back (never inside a walk)
};

enum WindowStateValue : int32_t { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

struct FormOptions {
    FormStyle style = FormStyle::MdiChild;
    BorderStyle border = BorderStyle::Sizeable;
    FormPosition position = FormPosition::Default;
    // Only the close box, no minimise or maximise (the class library's "system menu only").
    bool systemMenuOnly = false;
    // The window widens itself to its layout's least width whenever the layout
    // is redone (new texts, controls shown or hidden), rather than squeeze its
    // controls' texts: an MDI child takes no minimum from its layout.
    bool widensToLayout = false;
};

class Form : public QWidget {
    Q_OBJECT

  public:
    // `owner` is the parent for top-level styles (defaults to the main form);
    // MDI children always live in the MDI area set with SetMdiArea.
    explicit Form(const FormOptions& options, QWidget* owner = nullptr);
    ~Form() override;

    FormStyle Style() const { return options_.style; }
    // True from the moment a close frees the window until it is deleted.
    bool Closing() const { return closing_; }

    // A window of its own (not an MDI child) widens to show the caption
    // whole in its title bar, beside the bar's icon and buttons.
    void SetCaption(const QString& caption);
    QString Caption() const;
    void SetColor(TColor color);
    TColor Color() const { return color_; }

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetBounds(int left, int top, int width, int height);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetClientSize(int width, int height);
    int32_t WindowState() const;
    void SetWindowState(int32_t state);
    // Shows or removes the title bar (single-window mode, caption-less boxes).
    void SetCaptionBarVisible(bool visible);
    bool CaptionBarVisible() const { return captionBar_; }

    void Show();
    void Hide();
    bool Visible() const;
    void BringToFront();
    void SetFocus();
    // Asks FormCloseQuery, then does what FormClose decides. Returns false
    // when the close was refused.
    bool Close();

    // Shows the form modally and returns its modal result (ModalResult).
    // The main loop's timers keep running in the nested event loop. Tests
    // answer modal forms through DialogAnswers::modalForm (Dialogs.h). A
    // form freed while it waits (with its owner) ends it with mrCancel.
    int ShowModal();
    bool IsModal() const { return modal_; }
    // Setting a non-zero result ends a running ShowModal.
    void SetModalResult(int result);
    int ModalResult() const { return modalResult_; }

    // Buttons with a modal result end ShowModal with it when clicked; the
    // default button answers Enter (a push button with the focus answers it
    // itself), the cancel button Escape.
    void SetButtonResult(QAbstractButton* button, int result);
    void SetDefaultButton(QAbstractButton* button) { defaultButton_ = button; }
    void SetCancelButton(QAbstractButton* button) { cancelButton_ = button; }

    // Places the form again as its FormPosition says (a box that changed its
    // size keeps itself centred); the first Show does this by itself. A child
    // of the default position takes the next place of the cascade. On its
    // first showing a window is kept inside the main window's client area
    // (a child) or the screen's available area.
    void ApplyPosition();

    // The widget that carries the frame: the MDI sub-window of a child, else the form.
    QWidget* Frame() const;

    // The form's actions: each key goes to them before FormKeyDown.
    ActionList& Actions() { return actions_; }

    // Called from the layer's key filter (see Form.cpp); not for windows' use.
    bool PreviewKey(QEvent* event, QWidget* target);

  protected:
    virtual void FormShow() {}
    // Return false to refuse the close.
    virtual bool FormCloseQuery() { return true; }
    // `action` comes in as Hide for dialogs and Free otherwise.
    virtual void FormClose(CloseAction& action) {}
    virtual void FormResize() {}
    // A form that sizes itself to its contents makes the MDI frame around it
    // follow, so that nothing is cut at its edges; a top-level form has no
    // frame of its own to follow.
    void FitFrameToForm();
    // Key preview: the form sees every key of its controls first. Setting
    // key.code to 0 swallows the key.
    virtual void FormKeyDown(KeyCode& key) {}
    // Characters typed; setting ch to 0 swallows it. Enter arrives as 13.
    virtual void FormKeyPress(char16_t& ch) {}
    virtual void FormKeyUp(const KeyCode& key) {}

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  public:
    // Moves the window inside the main window's client area or the screen,
    // as its first showing does; a desktop restore calls it after placing.
    void KeepInsideArea();
    void setVisible(bool visible) override;

  private:
    void ApplyWindowFlags();
    void WidenToCaption();
    void HideFrame();
    void EndModal(int result);

    FormOptions options_;
    ActionList actions_;
    QPointer<QMdiSubWindow> subWindow_;
    QPointer<QAbstractButton> defaultButton_;
    QPointer<QAbstractButton> cancelButton_;
    TColor color_ = clBtnFace;
    QEventLoop* modalLoop_ = nullptr;
    bool closing_ = false;
    bool closeRefused_ = false;
    bool modal_ = false;
    bool placed_ = false;
    bool sized_ = false; // given bounds: the frame has its size
    bool shownOnce_ = false;
    // Hidden by the program (Hide, a close, hide()), not by the MDI area.
    bool hiddenByProgram_ = false;
    bool captionBar_ = true;
    int modalResult_ = mrNone;
};

// The exact class test: true when `form` is a W and not of a class derived
// from W. W must declare Q_OBJECT, or it would share its base's identity.
template <class W> bool IsExactly(const Form* form)
{
    static_assert(QtPrivate::HasQ_OBJECT_Macro<W>::Value, "a window class declares Q_OBJECT");
    return form && form->metaObject() == &W::staticMetaObject;
}

// The main form (owner of top-level windows, centre of MainFormCenter) and
// the MDI area of the main window. The main window sets both at start.
void SetMainForm(QWidget* form);
QWidget* MainForm();
void SetMdiArea(QMdiArea* area);
QMdiArea* MdiArea();
// Emitted on every key press, mouse move, click and wheel turn in any window
// of the program (the inactivity tracker's "user action"), once a form exists.
qm::Signal<void()>& UserActions();

} // namespace qm::gui
