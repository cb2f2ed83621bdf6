/*
 * Shows one catalogue level in a list and acts on double clicks. lines_ holds the level's lines,
 * and each list item carries the index of its line. BrowserDoubleClick turns that line into a
 * step: Show refills the list at once, while Request asks the catalogue and leaves the old level
 * on screen.
 */
#include "charts/ui/Chartcataloguebrowser.h"

#include <QListWidget>

#include <utility>

#include "charts/Chartcatalogue.h"
#include "core/Langtext.h"
#include "core/Textids.h"

TChartCatalogueBrowser::TChartCatalogueBrowser(QListWidget& list, TChartCatalogue& catalogue, Actions actions)
    : list_(list), catalogue_(catalogue), actions_(std::move(actions))
{
    connect(&list_, &QListWidget::itemDoubleClicked, this, [this] { lbCustomDblClick(); });
}

TNodeProducts TChartCatalogueBrowser::Products() const
{
    // The returned function holds this, so it must not be called after the browser is gone.
    return [this](const std::string& id) { return catalogue_.NodeProducts(id); };
}

void TChartCatalogueBrowser::ShowCatalogNode(const std::string& kind, const std::string& id,
                                             const std::string& backId)
{
    lines_ = CatalogNodeLines(kind, id, backId, Products(),
                              {GetLangText(txt::CatalogueBack), GetLangText(txt::ReplaceToMarketPrice)});
    list_.clear();
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(lines_[i].text), &list_);
        // Item 0 carries 0, item 1 carries 1, and so on; lines_ and the list must therefore be
        // replaced together.
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
}

void TChartCatalogueBrowser::lbCustomDblClick()
{
    const QListWidgetItem* item = list_.currentItem();
    if (!item)
        return;
    const int index = item->data(Qt::UserRole).toInt();
    if (index < 0 || size_t(index) >= lines_.size())
        return;
    const TBrowserStep step = BrowserDoubleClick(lines_[size_t(index)], Products());
    switch (step.kind) {
    case TBrowserStep::Nothing:
        return;
    case TBrowserStep::AddProduct:
        if (actions_.addProduct)
            actions_.addProduct(step.product);
        return;
    case TBrowserStep::Show:
        ShowCatalogNode(step.nodeKind, step.id, step.backId);
        return;
    case TBrowserStep::Request:
        // The catalogue's node event shows the level once it has arrived.
        catalogue_.RequestCustomAction(step.id, step.nodeKind, step.backId);
        return;
    case TBrowserStep::Replace:
        // A null result means there are no products to offer, and the current list then stays as
        // it is.
        if (const std::vector<std::string>* lines = catalogue_.NodeProducts(step.id);
            lines && actions_.replaceList)
            actions_.replaceList(step.id, *lines);
        return;
    }
}
