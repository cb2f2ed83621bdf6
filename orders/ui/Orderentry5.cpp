/*
 * Puts one shared font on the inland ticket. Register keeps the TTicket5Font store alive in its
 * window factory, the constructor takes the font from Fresh, and ApplyDisplayStep draws it. Open
 * tickets hold the same font object, so a change made through one shows on the others at their
 * next ApplyDisplayStep.
 */
#include "orders/ui/Orderentry5.h"

#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "shell/ui/Windowfactory.h"

namespace {

constexpr int32_t kTicket5FontSize = 8;

} // namespace

std::shared_ptr<qm::gui::VclFont> TTicket5Font::Fresh()
{
    // The weak pointer yields nothing once the last ticket is gone. A font still in use is reset
    // in place, for the open tickets too.
    std::shared_ptr<qm::gui::VclFont> font = font_.lock();
    if (!font) {
        font = std::make_shared<qm::gui::VclFont>();
        font_ = font;
    }
    *font = qm::gui::VclFont{};
    font->size = kTicket5FontSize;
    return font;
}

void TfrmOrderEntry5::Register()
{
    using namespace qm::wm;
    // The registration owns the font store, as long as the class is known.
    auto fonts = std::make_shared<TTicket5Font>();
    RegisterWindowClass(*ClassOf<TfrmOrderEntry5>(),
                        [fonts](QWidget* owner) { return new TfrmOrderEntry5(owner, *fonts); },
                        {.setUp = [](qm::gui::Form& form) {
                            auto& ticket = static_cast<TfrmOrderEntry5&>(form);
                            ticket.UpdateControls();
                            ticket.ApplyDisplayStep();
                        }});
}

TfrmOrderEntry5::TfrmOrderEntry5(QWidget* owner, TTicket5Font& fonts)
    : TfrmOrderEntry4(owner), font_(fonts.Fresh())
{
    mnuFont = qm::gui::AddMenuItem(popForm, QStringLiteral("Font"), [this] { ChooseFont(); });
}

void TfrmOrderEntry5::ApplyDisplayStep()
{
    ApplyColors();
    setFont(qm::gui::ToQFont(*font_));
}

void TfrmOrderEntry5::ChooseFont()
{
    // Edits a copy, so Cancel leaves the shared font as it was.
    qm::gui::VclFont chosen = *font_;
    if (!qm::gui::FontDialog(chosen))
        return;
    *font_ = chosen;
    ApplyDisplayStep();
}
