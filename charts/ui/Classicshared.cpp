/*
 * Keeps the bar number and the three dialogs that the classic chart windows share in one object
 * behind two interfaces. A dialog is created at its first request, owned by the main form, and
 * handed out again afterwards.
 */
#include "charts/ui/Classicshared.h"

#include "base/seam/Installation.h"
#include "charts/Classictools.h"
#include "charts/ui/Classicchartform.h"
#include "charts/ui/Classiccnlsform.h"
#include "charts/ui/Classicindprowin.h"
#include "charts/ui/Classicshapedialog.h"

#include <QPointer>

namespace {

class TClassicShared final : public TClassicMouseBar, public TClassicChartDialogs {
  public:
    // The main form may have destroyed its dialogs already; the QPointers are then null and
    // deleting null does nothing.
    ~TClassicShared() override
    {
        delete shapeDialog_.data();
        delete candleSearch_.data();
        delete indicatorDialog_.data();
    }
    int32_t Bar() override { return bar_; }
    void SetBar(int32_t bar) override { bar_ = bar; }
    TSLWin* ShapeDialog() override
    {
        // Also true after the dialog was destroyed, so the next request makes a fresh one.
        if (!shapeDialog_)
            shapeDialog_ = new TSLWin(qm::gui::MainForm());
        return shapeDialog_;
    }
    TCnlsForm* CandleSearch() override
    {
        if (!candleSearch_)
            candleSearch_ = new TCnlsForm(qm::gui::MainForm());
        return candleSearch_;
    }
    // Creates nothing: the result is null while no search window exists.
    TCnlsForm* OpenCandleSearch() override { return candleSearch_; }
    TIndProWin* IndicatorDialog() override
    {
        if (!indicatorDialog_)
            indicatorDialog_ = new TIndProWin(qm::gui::MainForm());
        return indicatorDialog_;
    }

  private:
    int32_t bar_ = 0;
    QPointer<TSLWin> shapeDialog_;
    QPointer<TCnlsForm> candleSearch_;
    QPointer<TIndProWin> indicatorDialog_;
};

} // namespace

void InstallClassicChartShared(qm::Installation& program)
{
    // Both seams get the same object, each through its own base class.
    auto& shared = program.Make<TClassicShared>();
    TClassicMouseBar& mouseBar = shared;
    TClassicChartDialogs& dialogs = shared;
    program.Install(ClassicMouseBar, mouseBar);
    program.Install(ClassicChartDialogs, dialogs);
}
