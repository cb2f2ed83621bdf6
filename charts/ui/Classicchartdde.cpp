/*
 * Keeps a chart window's value table, mirrors it into a grid and offers it to the one chart DDE
 * server of the program. A refresh runs in a chain: the subwindows' lines are registered in the
 * list, the table is filled from the chart's data, and the server publishes it. The grid is not
 * written by those steps; it follows the table through the table's change callback. Several
 * windows may be in DDE mode while the server holds a single bound table, so publishing, unbinding
 * and item changes first compare that table with this object's own.
 */
#include "charts/ui/Classicchartdde.h"

#include "charts/Chartddesvr.h"
#include "charts/Classicchart.h"
#include "core/Desktopprop.h"
#include "core/Regini.h"
#include "platform/gui/Grid.h"

#include <QtWidgets/QVBoxLayout>

namespace {

TChartDdeSvr* ChartDdeServer()
{
    return ChartDdeHost->Server();
}

// Takes a number of the user's counter; 0 (never bound) when the counter
// could not be kept, so that no number is handed out twice.
int32_t TakeIndicatorNo()
{
    TRegIniPtr ini = OpenUserIni();
    const int32_t number = NextIndicatorNo(ini.get());
    // The close decides whether the number counts: if CloseIni answers false, the number taken
    // above is dropped. Without an ini the answer of NextIndicatorNo is passed on as it is.
    if (ini && !CloseIni(std::move(ini)))
        return 0;
    return number;
}

} // namespace

TClassicChartDde::TClassicChartDde(TClassicChart& chart, QWidget* page) : chart_(chart)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    tblChartDde = new qm::gui::Grid(page);
    tblChartDde->setObjectName(QStringLiteral("tblChartDde"));
    layout->addWidget(tblChartDde);
    list_.nextNumber = TakeIndicatorNo;
    // Only the window the server is bound to changes its items.
    list_.bindIndicator = [this](int32_t number) {
        if (TChartDdeSvr* server = ChartDdeServer(); server != nullptr && server->BoundTable() == &table_)
            server->BindIndicator(number);
    };
    list_.unbindIndicator = [this](int32_t number) {
        if (TChartDdeSvr* server = ChartDdeServer(); server != nullptr && server->BoundTable() == &table_)
            server->UnbindIndicator(number);
    };
    table_.onChanged = [this] { ShowCells(); };
    ApplyColours();
}

TClassicChartDde::~TClassicChartDde()
{
    // Asks the server and not link_, because SetLink(false) clears the flag without unbinding. A
    // table still bound at this point is released here.
    TChartDdeSvr* server = ChartDdeServer();
    if (server != nullptr && server->BoundTable() == &table_)
        server->Bind(nullptr, &list_);
}

void TClassicChartDde::ApplyColours()
{
    const TGridScheme& scheme = DesktopColors.priceGrid;
    const TColor text = DesktopColors.foreground;
    const TColor background = DesktopColors.background;
    tblChartDde->SetFontColor(text);
    tblChartDde->SetColor(background);
    tblChartDde->SetFixedFontColor(scheme.colors[3]);
    tblChartDde->SetFixedColor(scheme.colors[4]);
    // No visible selection.
    tblChartDde->SetSelectionColors(background, text);
    tblChartDde->SetBands(true, background, DesktopColors.background2);
}

void TClassicChartDde::Setup()
{
    tblChartDde->SetFixedCols(0);
    tblChartDde->SetFixedRows(TChartDdeTbl::kFixedRows);
    tblChartDde->SetGridLineWidth(0);
    tblChartDde->SetColumnSizing(true);
    tblChartDde->SetRangeSelect(false);
    tblChartDde->SetRowSelect(false);
    tblChartDde->SetColCount(TChartDdeTbl::kCols);
    table_.SetRowCount(0);
    UpdateLanguage();
}

void TClassicChartDde::UpdateLanguage()
{
    table_.SetCaptions();
    tblChartDde->SetColWidth(0, 20);
    tblChartDde->AutoSizeColumns(true, 4);
}

void TClassicChartDde::ShowCells()
{
    bool wider = false;
    // The row count is matched first, so that the loop below writes into rows that exist. A new
    // count also forces the columns to be sized again.
    if (tblChartDde->RowCount() != table_.RowCount()) {
        tblChartDde->SetRowCount(table_.RowCount());
        tblChartDde->SetGridLineWidth(table_.RowCount() > TChartDdeTbl::kFixedRows + 1 ? 1 : 0);
        wider = true;
    }
    for (int32_t row = 0; row < table_.RowCount(); ++row)
        for (int32_t col = 0; col < TChartDdeTbl::kCols; ++col) {
            const QString text = QString::fromStdString(table_.Cell(col, row));
            if (tblChartDde->Cell(col, row) == text)
                continue;
            // Must come before SetCell, as it compares with the old text. From "99.5" to "100.5"
            // grows from 4 to 5 characters and widens; the way back leaves the widths alone.
            wider = wider || text.size() > tblChartDde->Cell(col, row).size();
            tblChartDde->SetCell(col, row, text);
        }
    // Values are read whole: the columns grow with a longer text.
    if (wider)
        tblChartDde->AutoSizeColumns(true, 4);
}

void TClassicChartDde::SetLink(bool on)
{
    link_ = on;
    Setup();
}

// Takes the server over from whichever window held it; that window's PublishDde then finds another
// table bound and does nothing.
void TClassicChartDde::BindDde()
{
    if (!link_)
        return;
    if (TChartDdeSvr* server = ChartDdeServer())
        server->Bind(&table_, &list_);
    PublishDde();
}

void TClassicChartDde::PublishDde()
{
    if (!link_ || !chart_.ChartReady() || chart_.BarCount() <= 0)
        return;
    TChartDdeSvr* server = ChartDdeServer();
    // Only the window that bound the server last is published.
    if (server != nullptr && server->BoundTable() == &table_)
        server->Publish();
}

void TClassicChartDde::UnbindDde()
{
    if (!link_)
        return;
    TChartDdeSvr* server = ChartDdeServer();
    if (server != nullptr && server->BoundTable() == &table_)
        server->Bind(nullptr, &list_);
    // Cleared last; from here on the refresh, publish and remove steps return at once.
    link_ = false;
}

void TClassicChartDde::RegisterDdeIndicators()
{
    if (!link_)
        return;
    const TClassicChartData& data = chart_.Data();
    // Bounded twice: a subwinCount above kClassicSubwins does not carry the loop past that limit.
    for (int32_t s = 0; s < data.graph.subwinCount && s < kClassicSubwins; ++s)
        list_.Register(data.settings.chartnum, s, data.graph.subwins[s].charts.count, link_);
}

void TClassicChartDde::RefreshDdeTable()
{
    if (!link_ || !chart_.ChartReady() || chart_.BarCount() <= 0)
        return;
    FillChartDdeTable(chart_.Data(), list_, table_);
}

void TClassicChartDde::RemoveDdeIndicators(int32_t subwin, int32_t kind)
{
    if (link_)
        list_.RemoveKind(subwin, kind, link_);
}

// The order matters: lines need their numbers before the table is filled, and the table must be
// filled before it is published. Registering does not wait for the chart to be ready, while the
// other two steps do.
void TClassicChartDde::RefreshDde()
{
    if (!link_)
        return;
    RegisterDdeIndicators();
    RefreshDdeTable();
    PublishDde();
}
