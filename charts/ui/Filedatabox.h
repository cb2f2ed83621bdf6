// "User Define Data Box": replaces the bars of a chart with bars read from a
// text file in the chart's own export form (";" between the fields). The
// user chooses the file (or types its name, taken in the folder of the last
// choice); OK reads it and hands its bars to the chart. One modal dialog for
// the whole program keeps the folder and the name between uses.
#pragma once

#include "platform/gui/Form.h"

#include <QPointer>

#include <filesystem>

class QLabel;
class QLineEdit;
class QPushButton;
class TChartWidget;

class TFileDataBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TFileDataBox(QWidget* owner = nullptr);
    ~TFileDataBox() override;

    // Shows the dialog for `window` modally; mrOk once its bars were replaced.
    int ShowModalFor(TChartWidget* window);
    // The file OK reads: the folder of the last choice and the typed name.
    std::filesystem::path FilePath() const;

    QLabel* lblPath;
    QLineEdit* txtPath;
    QPushButton* btnChoose;
    QPushButton* btnOK;
    QPushButton* btnCancel;

  private:
    void UpdateLanguage();
    void btnChooseClick();
    void btnOKClick();

    QPointer<TChartWidget> window_;
    std::filesystem::path folder_;
};
