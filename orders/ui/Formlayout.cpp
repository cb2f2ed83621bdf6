#include "orders/ui/Formlayout.h"

#include "orders/Orderchecks.h"
#include "platform/gui/Guard.h"

#include <QHBoxLayout>
#include <QLineEdit>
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
        QObject::connect(button, &QToolButton::clicked, box,
                         [step, direction = direction] { qm::gui::RunGuarded([&] { step(direction); }); });
        arrows->addWidget(button);
    }
    row->addLayout(arrows);
    return box;
}
