/*
 * Shows a tree of TPriceNode objects, owned by root_, in a QTreeWidget and hands the picked code
 * back to the product prompt. The widget items are a throwaway copy of the nodes: they carry a raw
 * node pointer, and child items are made when a node is first opened. With NewPriceTree on, a
 * trade class may have to be requested first; its node then stays closed until TradeClassLoaded
 * fills and opens it. syncing_ is raised while the code itself changes the items, so that the
 * expand handler ignores those changes.
 */
#include "prices/ui/Pricetreedlg.h"

#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "platform/gui/Controls.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Sharedwindows.h"
#include "shell/ui/Smalldlgs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

using namespace qm::gui;

namespace {

// The item data slot that holds the address of the item's TPriceNode.
constexpr int kTreeNodeRole = Qt::UserRole + 1;

} // namespace

void TfrmPriceTree::Register()
{
    qm::wm::Answer<qm::wm::TradeClassLoadedEvent, TfrmPriceTree>(
        [](TfrmPriceTree& dialog, qm::wm::TradeClassLoadedEvent& event) {
            if (event.tradeClass)
                dialog.TradeClassLoaded(qm::CodeText(event.tradeClass->InstrumentCode));
        });
}

TfrmPriceTree::TfrmPriceTree(QWidget* owner)
    : Form({.style = FormStyle::Dialog, .position = FormPosition::OwnerFormCenter}, owner),
      root_(std::make_unique<TPriceNode>())
{
    SetCaption(QStringLiteral("Select Product"));
    auto* layout = new QVBoxLayout(this);
    tvwPrice = new QTreeWidget(this);
    tvwPrice->setHeaderHidden(true);
    layout->addWidget(tvwPrice);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    SetButtonResult(btnCancel, mrCancel);
    SetDefaultButton(btnOK);
    SetCancelButton(btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { Choose(); });
    connect(tvwPrice, &QTreeWidget::itemDoubleClicked, this, [this] { Choose(); });
    // ExpandItem says whether the item may stay open. When it has nothing to show yet, the item is
    // folded again at once.
    connect(tvwPrice, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!syncing_ && !ExpandItem(item)) {
            syncing_ = true;
            item->setExpanded(false);
            syncing_ = false;
        }
    });
    SetBounds(0, 0, 260, 400);
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void TfrmPriceTree::FormShow()
{
    SetCaption(qm::gui::LangText(txt::SelectId));
    btnOK->setText(qm::gui::LangText(txt::Ok));
    btnCancel->setText(qm::gui::LangText(txt::Cancel));
    // Runs at each showing, so instruments or trade classes that came in since the last one
    // appear. With no trade classes loaded, the tree stays as it is.
    if (!MachineOptions.NewPriceTree) {
        BuildInstrumentTree(*root_);
        SyncTopLevel();
    } else if (TradeClassList && TradeClassList->Count() > 0) {
        // Nodes of an earlier showing keep their children.
        BuildTradeClassTree(*root_, false, "", true);
        SyncTopLevel();
    }
    tvwPrice->setFocus();
}

// A pick left from an earlier showing is dropped before the dialog opens. The code is written just
// once a node is known, so the caller's buffer survives a cancel.
int32_t TfrmPriceTree::SelectProduct(char (&code)[16])
{
    tvwPrice->setCurrentItem(nullptr);
    if (ShowModal() != mrOk)
        return -1;
    const TPriceNode* node = NodeOf(tvwPrice->currentItem());
    if (!node)
        return -1;
    qm::CopyCode(code, node->text.c_str());
    return 0;
}

// Only a product (a node without children) closes the dialog.
void TfrmPriceTree::Choose()
{
    const TPriceNode* node = NodeOf(tvwPrice->currentItem());
    if (node && !node->hasChildren)
        SetModalResult(mrOk);
}

// Finds the node by code, then its item by comparing node pointers. A code that is not in the tree
// changes nothing.
void TfrmPriceTree::TradeClassLoaded(const std::string& code)
{
    TPriceNode* node = FindTreeNode(*root_, code);
    QTreeWidgetItemIterator it(tvwPrice);
    while (*it && NodeOf(*it) != node)
        ++it;
    if (!node || !*it)
        return;
    BuildNodeChildren(*node, TPriceTreeStyle::Selection);
    SyncChildren(*it, *node);
    // Opening the item emits itemExpanded; without the flag, the handler would run ExpandItem for
    // a node that was just filled.
    syncing_ = true;
    (*it)->setExpanded(true);
    syncing_ = false;
    // Takes away the silver background that ExpandItem set while waiting.
    tvwPrice->setStyleSheet(QString());
}

// Returns true when the item may stay open, false when the caller must fold it.
bool TfrmPriceTree::ExpandItem(QTreeWidgetItem* item)
{
    TPriceNode* node = NodeOf(item);
    if (!node)
        return false;
    if (!node->children.empty())
        return true;
    // A false from the request means the products are not at hand: the tree turns silver as a
    // waiting sign.
    if (MachineOptions.NewPriceTree && node->Level() == 0 && node->hasChildren &&
        !RequestTradeClassProducts(node->text.c_str())) {
        tvwPrice->setStyleSheet(QStringLiteral("QTreeWidget { background: silver; }"));
        return false;
    }
    BuildNodeChildren(*node, TPriceTreeStyle::Selection);
    SyncChildren(item, *node);
    return true;
}

// Null for no item and for an item without a stored pointer. The pointer is good as long as root_
// keeps that node.
TPriceNode* TfrmPriceTree::NodeOf(QTreeWidgetItem* item) const
{
    return item ? reinterpret_cast<TPriceNode*>(item->data(0, kTreeNodeRole).value<quintptr>()) : nullptr;
}

void TfrmPriceTree::SyncChildren(QTreeWidgetItem* item, TPriceNode& node)
{
    syncing_ = true;
    qDeleteAll(item->takeChildren());
    for (const auto& child : node.children) {
        auto* childItem = new QTreeWidgetItem(item, {QString::fromUtf8(child->text.c_str())});
        childItem->setData(0, kTreeNodeRole, QVariant::fromValue(quintptr(child.get())));
        // The arrow follows hasChildren, because a group's child items do not exist before it is
        // opened and Qt would otherwise show it as a leaf.
        childItem->setChildIndicatorPolicy(child->hasChildren ? QTreeWidgetItem::ShowIndicator
                                                              : QTreeWidgetItem::DontShowIndicator);
    }
    syncing_ = false;
}

// Must follow a rebuild of root_: clear() removes the items that still hold pointers to the former
// nodes.
void TfrmPriceTree::SyncTopLevel()
{
    syncing_ = true;
    tvwPrice->clear();
    for (const auto& node : root_->children) {
        auto* item = new QTreeWidgetItem(tvwPrice, {QString::fromUtf8(node->text.c_str())});
        item->setData(0, kTreeNodeRole, QVariant::fromValue(quintptr(node.get())));
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    syncing_ = false;
}

void InstallPriceTreeDialog()
{
    TfrmPriceTree::Register();
    TfrmInputProduct::SetPickProduct([](char(&code)[16]) -> int32_t {
        // The shared windows keep the one tree, made when first asked for.
        auto* dialog = dynamic_cast<TfrmPriceTree*>(qm::wm::SharedWindow("PriceTree"));
        // The cast gives null both when no window is kept under this name and when it is of
        // another type.
        if (!dialog) {
            dialog = new TfrmPriceTree;
            qm::wm::SetSharedWindow("PriceTree", dialog);
        }
        return dialog->SelectProduct(code);
    });
}
