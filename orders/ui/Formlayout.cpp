/*
 * Builds and paints the small pieces that order forms share, and turns their fields into values
 * for order checks. An edit made by NewEditWithArrows sits with its arrows in a box of its own,
 * and EnableEditWithArrows relies on that nesting. The date helpers give local times as seconds
 * since the epoch.
 */
#include "orders/ui/Formlayout.h"

#include "core/Desktopprop.h"
#include "orders/Orderchecks.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Guard.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QWidget* NewEditWithArrows(QWidget* parent, QLineEdit*& edit, std::function<void(int32_t)> step)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit = new QLineEdit(box);
    edit->setAutoFillBackground(true);
    row->addWidget(edit);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    for (const auto& [arrow, direction] :
         {std::pair{Qt::UpArrow, kStepUp}, std::pair{Qt::DownArrow, kStepDown}}) {
        auto* button = new QToolButton(box);
        button->setArrowType(arrow);
        button->setFixedSize(16, 11);
        button->setFocusPolicy(Qt::NoFocus);
        // Each button keeps its own copies of the callback and the direction, since both outlive
        // the loop and this call. The box is the connection's context, so the connection ends with
        // it.
        QObject::connect(button, &QToolButton::clicked, box,
                         [step, direction = direction] { qm::gui::RunGuarded([&] { step(direction); }); });
        arrows->addWidget(button);
    }
    row->addLayout(arrows);
    return box;
}

void Paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    // Setting a role without naming a colour group changes it for the active, inactive and
    // disabled states alike, so a disabled control shows the colour too.
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void BoldInColour(QPushButton* button, qm::gui::TColor colour)
{
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    Paint(button, QPalette::ButtonText, qm::gui::ToQColor(colour));
}

void PaintSideFields(QLineEdit* price, QLineEdit* qty, char side)
{
    const qm::gui::TColor colour = side == 'B'   ? DesktopColors.buyBackground
                                   : side == 'S' ? DesktopColors.sellBackground
                                                 : qm::gui::clWindow;
    for (QLineEdit* edit : {price, qty})
        Paint(edit, QPalette::Base, qm::gui::ToQColor(colour));
}

void EnableEditWithArrows(QLineEdit* edit, bool on)
{
    edit->setEnabled(on);
    // The parent is taken to be the box that holds just this edit and its arrows. An edit placed
    // directly on a form would switch the whole form.
    edit->parentWidget()->setEnabled(on);
}

TFieldText FieldOf(const QLineEdit* edit)
{
    // isEnabled is also false when a parent widget is disabled, so a field inside a disabled group
    // counts as taking no input.
    return {edit->isEnabled(), edit->text().toStdString()};
}

time_t LocalMidnight(const QDate& date)
{
    return static_cast<time_t>(QDateTime(date, QTime(0, 0)).toSecsSinceEpoch());
}

time_t LocalMinute(const QDate& date, const QTime& time)
{
    // Seconds are left out: 09:30:45 becomes 09:30:00.
    return static_cast<time_t>(QDateTime(date, QTime(time.hour(), time.minute())).toSecsSinceEpoch());
}
