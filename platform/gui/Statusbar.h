// A status bar of fixed-width text panels (the last one takes the rest), as
// the windows use it; texts are plain text.
#pragma once

#include <QStatusBar>

#include <vector>

class QLabel;

namespace qm::gui {

class StatusBar : public QStatusBar {
    Q_OBJECT

  public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Width 0 or less: the panel stretches.
    int AddPanel(int width);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    void SetPanelText(int index, const QString& text);
    QString PanelText(int index) const;
    void SetPanelWidth(int index, int width);

  private:
    QLabel* Panel(int index) const;
    std::vector<QLabel*> panels_;
};

} // namespace qm::gui
