// A combo box or list box as the broker directory fills and reads it.
#pragma once

#include <QComboBox>
#include <QListWidget>

#include "ctp/Ctpconfig.h"
#include "platform/gui/Controls.h"

// Adapters that let code written against TCtpChoiceList fill and read a Qt combo box or list box.
// Both hold a plain pointer they do not own, so the widget must outlive its use through them.
// Texts cross as UTF-8, and Selected gives -1 when nothing is selected.
class TCtpComboChoices final : public TCtpChoiceList {
  public:
    explicit TCtpComboChoices(QComboBox* combo) : combo_(combo) {}
    void Clear() override { combo_->clear(); }
    void Add(const std::string& text) override { combo_->addItem(qm::gui::FromUtf8(text)); }
    int Count() const override { return combo_->count(); }
    std::string Item(int index) const override { return combo_->itemText(index).toStdString(); }
    int Selected() const override { return combo_->currentIndex(); }
    void Select(int index) override { combo_->setCurrentIndex(index); }

  private:
    QComboBox* combo_;
};

// Unlike a combo box, a list does not select its first added item. Item needs an index from 0 to
// Count() - 1, because the item pointer is used unchecked.
class TCtpListChoices final : public TCtpChoiceList {
  public:
    explicit TCtpListChoices(QListWidget* list) : list_(list) {}
    void Clear() override { list_->clear(); }
    void Add(const std::string& text) override { list_->addItem(qm::gui::FromUtf8(text)); }
    int Count() const override { return list_->count(); }
    std::string Item(int index) const override { return list_->item(index)->text().toStdString(); }
    int Selected() const override { return list_->currentRow(); }
    void Select(int index) override { list_->setCurrentRow(index); }

  private:
    QListWidget* list_;
};
