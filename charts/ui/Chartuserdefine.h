// "User Define Function Box": the user picks a plug-in library for a chart
// and OK runs it there. The grid of functions with their colours and lines,
// the sub-window choice and the two check boxes are shown and edited but
// read by nothing. One modal dialog for the whole program keeps the chosen
// library from one opening to the next; everything else starts from its
// defaults at every opening.
#pragma once

#include "platform/gui/Form.h"

#include <QPointer>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TChartWidget;

class TNewVQChartUserDefine : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TNewVQChartUserDefine(QWidget* owner = nullptr);
    ~TNewVQChartUserDefine() override;

    // Shows the dialog for `window`'s chart modally; mrOk after OK.
    int ShowModalFor(TChartWidget* window);
    // The library OK runs: the user's last choice, empty before the first.
    const std::string& DllPath() const { return dllPath_; }

    QLabel* lblSubwin;
    QComboBox* cbxSetSubwinPos;
    QLabel* lblDll;
    QLineEdit* txtDllName;
    QPushButton* btnChooseDll;
    QPushButton* btnAddNewChart;
    QPushButton* btnRemoveRow;
    QCheckBox* cbTrader;
    QCheckBox* OnlyTrade;
    // Columns: function, colour, line width, line type.
    QTableWidget* CustomGrid;
    QPushButton* btnOK;
    QPushButton* btnCancel;

  private:
    void UpdateLanguage();
    void FillGrid();
    void btnOKClick();
    void btnChooseDllClick();
    void btnAddNewChartClick();
    void btnRemoveRowClick();
    void CustomGridDblClickCell(int row, int column);
    void ShowColor(int row, int32_t color);
    void ShowPicture(int row, int column, int32_t picture);

    QPointer<TChartWidget> window_;
    std::string dllPath_;
};
