// The caption-button strip: the small title-bar buttons of the windows ("?",
// "D", "T", "0".."3" ...) drawn as a thin strip that the window places at its
// top edge. Each button has a sign, a hint, Visible, and optionally a down
// state that stays until code or a click releases it.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QColor;
class QHBoxLayout;
class QToolButton;

namespace qm::gui {

class CaptionButtons : public QWidget {
    Q_OBJECT

  public:
    explicit CaptionButtons(QWidget* parent = nullptr);

    // Adds a button at the right end of the strip and returns its index.
    int Add(const QString& sign, const QString& hint, bool pressButton = false);
    int Count() const { return static_cast<int>(buttons_.size()); }
    void SetVisible(int index, bool visible);
    bool IsVisible(int index) const;
    void SetHint(int index, const QString& hint);
    void SetDown(int index, bool down);
    bool IsDown(int index) const;
    // The button's face colour.
    void SetColor(int index, const QColor& color);
    // Runs the button's click as a user click would (down state toggled first).
    void Click(int index);
    QToolButton* Button(int index) const;

    // (index, down state after the click)
    std::function<void(int index, bool down)> OnClick;

  private:
    QHBoxLayout* layout_;
    std::vector<QToolButton*> buttons_;
};

} // namespace qm::gui
