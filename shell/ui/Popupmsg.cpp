/*
 * Shows queued notices one at a time in a box that also serves as question, plain notice and
 * two-factor wait. Queued notices lie in three parallel vectors until ShowNextMessage lays one out
 * and keeps a copy of it; closing the box acknowledges it and lets the next one through. A
 * question first calls TakeForQuestion, which puts that copy back at the head of the queue. The
 * forms share one window, so each entry point hides the panels and buttons of the others before it
 * shows its own.
 */
#include "shell/ui/Popupmsg.h"

#include "core/Langconv.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Guard.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace qm::gui;

namespace {

constexpr int kLabelLeft = 16;
constexpr int kLabelTop = 16;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kAuthenticatingMs = 2000;

// Two consecutive bytes with the high bit set: a CJK character.
bool HasDoubleByteChar(const QString& text)
{
    // In UTF-8 a character outside ASCII takes at least two bytes, each with the high bit set, so
    // "é" (C3 A9) counts as well as Chinese. Empty or one-byte text skips the loop.
    const QByteArray bytes = text.toUtf8();
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        if ((bytes[i] & 0x80) && (bytes[i + 1] & 0x80))
            return true;
    return false;
}

} // namespace

TfrmPopupMsg::TfrmPopupMsg(QWidget* owner)
    : Form({.style = FormStyle::StayOnTop,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    SetCaption(QStringLiteral("Message Box"));
    SetClientSize(244, 93);
    // Read before any message colours the box; a colour of 0 later goes back to this value.
    defaultColour_ = Color();

    lblText = NewPlainLabel(QString(), this);
    lblText->move(kLabelLeft, kLabelTop);
    btnYes = new QPushButton(QStringLiteral("Yes"), this);
    btnNo = new QPushButton(QStringLiteral("No"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    for (QPushButton* button : {btnYes, btnNo, btnOK})
        button->resize(kButtonWidth, kButtonHeight);
    SetButtonResult(btnYes, mrYes);
    SetButtonResult(btnNo, mrNo);
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOKClick(); }); });

    pnl2FAMsg = new QWidget(this);
    auto* twoFactor = new QVBoxLayout(pnl2FAMsg);
    lblspkey = NewPlainLabel(QStringLiteral("VQ Key"), pnl2FAMsg);
    lblspkey->setAlignment(Qt::AlignCenter);
    lblOK = NewPlainLabel(QStringLiteral("Authenticating..."), pnl2FAMsg);
    lblOK->setAlignment(Qt::AlignCenter);
    trlOk = new QPushButton(QStringLiteral("确认"), pnl2FAMsg);
    trlOk->setFlat(true);
    connect(trlOk, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOKClick(); }); });
    twoFactor->addStretch(1);
    twoFactor->addWidget(lblspkey);
    twoFactor->addWidget(lblOK);
    twoFactor->addWidget(trlOk);
    pnl2FAMsg->hide();

    pnlLogout = new QWidget(this);
    auto* logout = new QVBoxLayout(pnlLogout);
    lblMsg = NewPlainLabel(QStringLiteral("确认离开？"), pnlLogout);
    lblMsg->setAlignment(Qt::AlignCenter);
    auto* logoutButtons = new QHBoxLayout;
    btnLogoutYes = new QPushButton(QStringLiteral("Yes"), pnlLogout);
    btnLogoutNo = new QPushButton(QStringLiteral("No"), pnlLogout);
    SetButtonResult(btnLogoutYes, mrYes);
    SetButtonResult(btnLogoutNo, mrNo);
    logoutButtons->addWidget(btnLogoutYes);
    logoutButtons->addWidget(btnLogoutNo);
    logout->addWidget(lblMsg);
    logout->addLayout(logoutButtons);
    pnlLogout->hide();

    Timer1 = new Timer(this, kAuthenticatingMs);
    Timer1->OnTimer = [this] { Timer1Timer(); };
}

void TfrmPopupMsg::QueueMessage(std::string_view text, std::string_view caption, int32_t colour,
                                int32_t textLanguage, int32_t ackNumber)
{
    // The three vectors move in step: index i in each belongs to the same notice, so every insert
    // and erase must touch all three. The text is copied as raw bytes and converted only when
    // shown.
    textQueue_.emplace_back(text);
    captionQueue_.emplace_back(caption);
    argQueue_.push_back(TMsgArg{colour, textLanguage, ackNumber, 0, {}});
}

void TfrmPopupMsg::QueueSessionNotice(std::string_view text, std::string_view caption)
{
    // Language -1 shows the text as it is, and number 0 means that closing the notice acknowledges
    // nothing.
    QueueMessage(text, caption, 0, -1, 0);
    argQueue_.back().sessionNotice = 1;
}

void TfrmPopupMsg::CloseSessionNotices()
{
    // Runs from the back, so an erase shifts only entries already checked: with flags 1, 0, 1 it
    // drops index 2, keeps 1, drops 0. The test comes before the decrement, so an empty queue ends
    // at once.
    for (size_t i = argQueue_.size(); i-- > 0;) {
        if (argQueue_[i].sessionNotice == 0)
            continue;
        textQueue_.erase(textQueue_.begin() + static_cast<std::ptrdiff_t>(i));
        captionQueue_.erase(captionQueue_.begin() + static_cast<std::ptrdiff_t>(i));
        argQueue_.erase(argQueue_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The notice on show has already left the vectors, so it is checked through its copy.
    if (queueShowing_ && shownArg_.sessionNotice != 0)
        Close();
}

void TfrmPopupMsg::ShowNextMessage()
{
    // The box is also the one of the questions: a notice waits for their answer.
    if (queueShowing_ || IsModal() || textQueue_.empty())
        return;
    // A copy, while the text below is a reference into the queue; the entries may be erased only
    // after their last use.
    const TMsgArg arg = argQueue_.front();
    const std::string& text = textQueue_.front();
    const QString shown = arg.textLanguage == -1
                              ? FromUtf8(text)
                              : QString::fromStdString(qm::ServerTextToUtf8(text, arg.textLanguage));
    ShowButtons(true, false);
    LayoutMessage(shown, FromUtf8(captionQueue_.front()), arg.colour);
    ackNumber_ = arg.ackNumber;
    queueShowing_ = true;
    // The unconverted bytes are kept, so a notice put back by TakeForQuestion goes through the
    // language conversion afresh when it is shown again.
    shownText_ = text;
    shownCaption_ = captionQueue_.front();
    shownArg_ = arg;
    Show();
    textQueue_.erase(textQueue_.begin());
    captionQueue_.erase(captionQueue_.begin());
    argQueue_.erase(argQueue_.begin());
}

void TfrmPopupMsg::CloseAndClearQueue()
{
    // Closing comes first, because FormClose resets the flag tested next. Notices still waiting
    // are dropped without being acknowledged.
    Close();
    if (!textQueue_.empty() && !queueShowing_) {
        textQueue_.clear();
        captionQueue_.clear();
        argQueue_.clear();
    }
}

bool TfrmPopupMsg::TakeForQuestion()
{
    if (IsModal())
        return false;
    if (queueShowing_) {
        // The copy goes to the front, ahead of later notices, so arrival order holds. Its
        // acknowledge number travels in shownArg_.
        textQueue_.insert(textQueue_.begin(), shownText_);
        captionQueue_.insert(captionQueue_.begin(), shownCaption_);
        argQueue_.insert(argQueue_.begin(), shownArg_);
        queueShowing_ = false;
    }
    // Without this, closing the question would acknowledge the interrupted notice. One with number
    // 41 returns to the queue with 41 and is acknowledged when it is closed after its next
    // showing.
    ackNumber_ = 0;
    return true;
}

int32_t TfrmPopupMsg::ShowYesNo(std::string_view text, std::string_view caption, int32_t colour)
{
    if (!TakeForQuestion())
        return mrCancel;
    ShowButtons(false, true);
    LayoutMessage(FromUtf8(text), FromUtf8(caption), colour);
    return ShowModal();
}

int32_t TfrmPopupMsg::ShowYesNoCaptions(std::string_view text, std::string_view caption,
                                        const char* yesCaption, const char* noCaption)
{
    if (!TakeForQuestion())
        return mrCancel;
    ShowButtons(false, true);
    LayoutMessage(FromUtf8(text), FromUtf8(caption), 0);
    // Must follow LayoutMessage, which sets both captions to the language's own words; that also
    // keeps a replaced caption from reaching the next question.
    if (yesCaption)
        btnYes->setText(QString::fromUtf8(yesCaption));
    if (noCaption)
        btnNo->setText(QString::fromUtf8(noCaption));
    return ShowModal();
}

int32_t TfrmPopupMsg::ShowLogoutConfirm(std::string_view text, std::string_view caption)
{
    if (!TakeForQuestion())
        return mrCancel;
    // The other layouts switch the caption bar on again themselves.
    SetCaptionBarVisible(false);
    pnl2FAMsg->hide();
    // This also makes the hidden btnYes the default button, so the default for the exit panel has
    // to be set afterwards.
    ShowButtons(false, false);
    // The panel is drawn over the message label: the last notice must not show through.
    lblText->clear();
    SetColor(defaultColour_);
    SetClientSize(260, 100);
    ApplyPosition();
    pnlLogout->setGeometry(0, 0, 260, 100);
    pnlLogout->show();
    lblMsg->setText(FromUtf8(text));
    SetCaption(FromUtf8(caption));
    btnLogoutYes->setText(LangText(txt::Yes));
    btnLogoutNo->setText(LangText(txt::No));
    SetDefaultButton(btnLogoutYes);
    return ShowModal();
}

int32_t TfrmPopupMsg::ShowPlain(std::string_view text)
{
    ShowButtons(false, false);
    pnl2FAMsg->hide();
    pnlLogout->hide();
    SetCaptionBarVisible(true);
    lblText->setText(FromUtf8(text));
    lblText->adjustSize();
    SetCaption(QStringLiteral("Quelmont"));
    SetColor(defaultColour_);
    SetClientSize(lblText->width() + 2 * kLabelLeft, lblText->height() + 4 * kLabelTop + btnOK->height());
    ApplyPosition();
    Show();
    return 0;
}

void TfrmPopupMsg::ShowAuthenticating()
{
    pnlLogout->hide();
    SetCaptionBarVisible(true);
    SetClientSize(210, 300);
    ApplyPosition();
    pnl2FAMsg->setGeometry(0, 0, 210, 300);
    pnl2FAMsg->show();
    SetCaption(LangText(txt::TwoFactorAuthentication));
    lblOK->setText(LangText(txt::Authenticating));
    trlOk->setText(LangText(txt::Confirm));
    ShowButtons(false, false);
    lblText->clear();
    // Timer1Timer switches the timer off at its first tick with the panel up, so each showing has
    // to enable it again.
    Timer1->SetInterval(kAuthenticatingMs);
    Timer1->SetEnabled(true);
    Show();
}

void TfrmPopupMsg::LayoutMessage(const QString& text, const QString& caption, int32_t colour)
{
    // The panels of the exit and two-factor boxes would cover the message.
    pnl2FAMsg->hide();
    pnlLogout->hide();
    SetCaptionBarVisible(true);

    QFont font = lblText->font();
    font.setPointSize(12);
    lblText->setFont(font);
    lblText->clear();
    btnOK->setText(LangText(txt::Ok));
    btnYes->setText(LangText(txt::Yes));
    btnNo->setText(LangText(txt::No));
    lblText->setText(text);
    SetCaption(caption);
    // The resulting colour is read back below, so the default background gets a matching text
    // colour too.
    SetColor(colour != 0 ? colour : defaultColour_);
    // The side colours are strong (pure blue for a buy): the text takes
    // black or white, whichever reads on the box's colour.
    const QColor background = ToQColor(Color(), palette());
    const QColor textColour = ReadableTextOn(background);
    QPalette labelPalette = lblText->palette();
    labelPalette.setColor(QPalette::WindowText, textColour);
    lblText->setPalette(labelPalette);
    for (QPushButton* button : {btnYes, btnNo, btnOK}) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, background);
        palette.setColor(QPalette::ButtonText, textColour);
        button->setPalette(palette);
    }

    lblText->adjustSize();
    const int labelWidth = lblText->width() + 35;
    const int labelHeight = lblText->height();
    // The width and height were taken above at size 12 and are kept, so the smaller text has room
    // to spare.
    if (CurrentLanguage() == LANG_ENGLISH && colour == 0 && HasDoubleByteChar(text)) {
        // Chinese in an English session: a smaller font in the box measured at 12.
        font.setPointSize(10);
        lblText->setFont(font);
    }
    lblText->resize(labelWidth, labelHeight);

    // The box is at least as wide as it is high, and wide enough for its buttons. A 30 by 20 label
    // gives width 65 + 32 = 97 and height 20 + 64 + 25 = 109, so the width becomes 109; Yes and No
    // need 16 + 2 * 91 = 198, which wins.
    int width = labelWidth + 2 * kLabelLeft;
    const int height = labelHeight + 4 * kLabelTop + btnOK->height();
    width = std::max(width, height);
    int buttonsWidth = kLabelLeft;
    // isHidden tells a button's own setting even while the box is not yet on screen, where
    // isVisible would be false for all. ShowButtons must therefore run before the layout.
    for (QPushButton* button : {btnOK, btnYes, btnNo})
        if (!button->isHidden())
            buttonsWidth += button->width() + kLabelLeft;
    width = std::max(width, buttonsWidth);
    SetClientSize(width, height);
    // Needs the final client size, from which the buttons are centred.
    PlaceButtons();
    ApplyPosition();
}

void TfrmPopupMsg::ShowButtons(bool ok, bool yesNo)
{
    btnOK->setVisible(ok);
    btnYes->setVisible(yesNo);
    btnNo->setVisible(yesNo);
    SetDefaultButton(ok ? btnOK : btnYes);
}

// The buttons sit side by side, centred, at the bottom edge.
void TfrmPopupMsg::PlaceButtons()
{
    std::vector<QPushButton*> shown;
    for (QPushButton* button : {btnOK, btnYes, btnNo})
        if (!button->isHidden())
            shown.push_back(button);
    // The last gap is taken off: two buttons span 2 * 91 - 16 = 166, so in a box 198 wide they
    // start at 16 and 107.
    const int total = static_cast<int>(shown.size()) * (kButtonWidth + kLabelLeft) - kLabelLeft;
    int x = (ClientWidth() - total) / 2;
    for (QPushButton* button : shown) {
        button->move(x, ClientHeight() - kButtonHeight - kLabelTop / 2);
        x += kButtonWidth + kLabelLeft;
    }
}

void TfrmPopupMsg::FormClose(CloseAction& action)
{
    action = CloseAction::Hide;
    // Closing by any route acknowledges the notice, not just OK. The number is cleared at once so
    // that a second close sends nothing.
    if (ackNumber_ != 0) {
        PopupMsgHost->AckGeneralMessage(ackNumber_);
        ackNumber_ = 0;
    }
    // From here ShowNextMessage may take the next notice.
    queueShowing_ = false;
}

void TfrmPopupMsg::btnOKClick()
{
    // Only a press of OK or of the two-factor button is noted; the timer and the end of a session
    // close the box without it.
    PopupMsgHost->NoteUserAction();
    Close();
}

void TfrmPopupMsg::Timer1Timer()
{
    // A tick that arrives after another message has taken over the box finds the panel hidden and
    // leaves that message open.
    if (!pnl2FAMsg->isHidden()) {
        Timer1->SetEnabled(false);
        Close();
    }
}

void TfrmPopupMsg::paintEvent(QPaintEvent* event)
{
    Form::paintEvent(event);
    // The buttons are drawn on the box, so a pressed button's repaint paints
    // the box too. The focus stays with the pressed button then: taken back
    // to Yes it would cancel the press, and No would never answer.
    for (const QPushButton* button : {btnYes, btnNo, btnOK})
        if (button->isDown())
            return;
    // Each repaint gives the focus back to Yes, or to OK when there is no Yes. In the exit panel
    // both are hidden, so the focus is left alone.
    if (!btnYes->isHidden())
        btnYes->setFocus();
    else if (!btnOK->isHidden())
        btnOK->setFocus();
}
