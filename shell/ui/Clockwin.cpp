/*
 * Shows the local time in a label that fills an MDI child window. A timer looks at the clock ten
 * times a second and rewrites the text only when the second has changed, while a resize chooses
 * the font anew. Register ties the class to the window factory and routes the language and desktop
 * events to its methods. A query set from outside decides whether a restored clock keeps its saved
 * position or takes the fixed one of single-window mode.
 */
#include "shell/ui/Clockwin.h"

#include "base/registry/Reginifile.h"
#include "core/Kvttimer.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Formplace.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>
#include <string>

using namespace qm::gui;

namespace {

// Looking more often than once a second keeps the display close to the real change; a timer of
// 1000 ms could drift and skip a second.
constexpr int kTickMs = 100;
// Where a restored clock sits in single-window mode, from the lower right.
constexpr int kSingleModeRight = 350;
constexpr int kSingleModeBottom = 180;

std::function<bool()>& SingleWindowMode()
{
    // Empty until SetSingleWindowModeQuery runs, so LoadDesktop tests it before the call.
    static std::function<bool()> query;
    return query;
}

} // namespace

void OpenClock()
{
    qm::wm::OpenWindow<TfrmClock>();
}

void TfrmClock::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmClock>({.needsLogin = false});
    Answer<LanguageEvent, TfrmClock>([](TfrmClock& clock, LanguageEvent&) { clock.UpdateLanguage(); });
    Answer<SaveDesktopEvent, TfrmClock>(
        [](TfrmClock& clock, SaveDesktopEvent& event) { clock.SaveDesktop(*event.file, event.section); });
    Answer<LoadDesktopEvent, TfrmClock>(
        [](TfrmClock& clock, LoadDesktopEvent& event) { clock.LoadDesktop(*event.file, event.section); });
}

void TfrmClock::SetSingleWindowModeQuery(std::function<bool()> query)
{
    SingleWindowMode() = std::move(query);
}

TfrmClock::TfrmClock(QWidget* owner) : Form({.style = FormStyle::MdiChild, .systemMenuOnly = true}, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lblClock = new QLabel(this);
    lblClock->setTextFormat(Qt::PlainText);
    lblClock->setAlignment(Qt::AlignCenter);
    lblClock->setAutoFillBackground(true);
    QPalette palette = lblClock->palette();
    palette.setColor(QPalette::Window, Qt::white);
    lblClock->setPalette(palette);
    // The label takes the window's size; its text never widens it.
    lblClock->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(lblClock);
    tmrClock = new Timer(this, kTickMs);
    tmrClock->OnTimer = [this] { tmrClockTimer(); };
    SetBounds(Left(), Top(), 159, 79);
    FormResize();
    UpdateLanguage();
    tmrClock->SetEnabled(true);
}

// The font is the client height less 5, unless the time would then be
// wider than the window: it shrinks until the whole time fits.
void TfrmClock::FormResize()
{
    VclFont font;
    font.name = "Arial";
    // The lower limit keeps the height positive in a window less than 6 pixels high.
    font.height = std::max(ClientHeight() - 5, 1);
    QFont shown = ToQFont(font);
    const int room = ClientWidth(); // the label fills the window
    const QString widest = QStringLiteral("00:00:00");
    const int wide = QFontMetrics(shown).horizontalAdvance(widest);
    if (wide > room && room > 0) {
        // Scales by the room over the needed width, then steps down pixel by pixel, as glyph
        // widths do not scale exactly. At pixel size 74, a time 300 wide in a room of 159 restarts
        // at 74 * 159 / 300 = 39.
        shown.setPixelSize(std::max(shown.pixelSize() * room / wide, 1));
        while (shown.pixelSize() > 1 && QFontMetrics(shown).horizontalAdvance(widest) > room)
            shown.setPixelSize(shown.pixelSize() - 1);
    }
    lblClock->setFont(shown);
}

void TfrmClock::tmrClockTimer()
{
    const time_t now = GetNow();
    // lastShown_ starts at 0, so the first tick writes the time. Testing for a difference also
    // catches a computer clock that is set back.
    if (now == lastShown_)
        return;
    lastShown_ = now;
    struct tm local = {};
    localtime_r(&now, &local);
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    lblClock->setText(QString::fromLatin1(text));
}

void TfrmClock::UpdateLanguage()
{
    SetCaption(LangText(txt::ComputerClockTitle));
}

void TfrmClock::SaveDesktop(TRegIniFile& file, std::string_view section)
{
    SaveFormBounds(*this, file, section);
}

void TfrmClock::LoadDesktop(TRegIniFile& file, std::string_view section)
{
    SetLeft(file.ReadInteger(section, "Left", Left()));
    SetTop(file.ReadInteger(section, "Top", Top()));
    SetWidth(file.ReadInteger(section, "Width", Width()));
    SetHeight(file.ReadInteger(section, "Height", Height()));
    if (SingleWindowMode() && SingleWindowMode()()) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect desktop = screen->availableGeometry();
            // Replaces the saved position but not the saved size. A work area of 1920 by 1040 puts
            // the clock at 1570, 860.
            SetLeft(desktop.width() - kSingleModeRight);
            SetTop(desktop.height() - kSingleModeBottom);
        }
    }
    SetWindowState(file.ReadInteger(section, "WindowState", WindowState()));
}
