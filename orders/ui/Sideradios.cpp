/*
 * Puts two radio buttons in one exclusive group under the ids 0 and 1, so that the group's checked
 * id, -1 when none is checked, serves directly as the item index.
 */
#include "orders/ui/Sideradios.h"

#include "platform/gui/Guard.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

TSideRadios::TSideRadios(QWidget* parent)
    : QWidget(parent), buy(new QRadioButton(this)), sell(new QRadioButton(this)),
      group_(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(buy);
    row->addWidget(sell);
    group_->addButton(buy, 0);
    group_->addButton(sell, 1);
    // idClicked comes from user clicks and not from setChecked(), so SetItemIndex() does not run
    // OnClick.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (OnClick)
            qm::gui::RunGuarded([this, id] { OnClick(id); });
    });
}

int32_t TSideRadios::ItemIndex() const
{
    return group_->checkedId();
}

void TSideRadios::SetItemIndex(int32_t index)
{
    // An exclusive group never lets its last checked button go by itself.
    group_->setExclusive(false);
    buy->setChecked(index == 0);
    sell->setChecked(index == 1);
    group_->setExclusive(true);
}

void TSideRadios::SetCaptions(const QString& buyText, const QString& sellText)
{
    buy->setText(buyText);
    sell->setText(sellText);
}
