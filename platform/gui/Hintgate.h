// A holder that lets a control whose text keeps changing take its place in a
// layout without laying out the window on each change. A label that takes a
// new text asks its parent's layout to run again, which asks its own parent,
// up to the window's MDI frame, even when the new text needs exactly the room
// the old one had: the layouts place everything where it stood, and the frame
// elides its title again. Held in a gate, the control asks the gate alone,
// and the gate passes the request on only when the control's size hints or
// limits changed, so a layout that runs still places it exactly as before.
#pragma once

#include <QFont>
#include <QMargins>
#include <QSize>
#include <QSizePolicy>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <utility>

class QLabel;

namespace qm::gui {

class HintGate : public QWidget {
  public:
    // Takes `control` out of its parent into a gate in that parent; the
    // caller adds the gate to the layout where the control would go. The
    // gate shows and hides with the control.
    explicit HintGate(QWidget* control);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // What a layout reads of the control.
    struct Hints {
        QSize size;
        QSize least;
        QSize minimum;
        QSize maximum;
        QSizePolicy policy;
        bool heightForWidth = false;
        bool operator==(const Hints&) const = default;
    };
    Hints HintsNow();
    // Takes the control's limits and policy as the gate's own.
    void Follow(const Hints& hints);

    // What a label's size hints follow besides its text.
    struct LabelLook {
        QFont font;
        QMargins contents;
        QSize maximum;
        QSizePolicy policy;
        int margin = 0;
        int indent = 0;
        int alignment = 0;
        int format = 0;
        int direction = 0;
        bool wordWrap = false;
        bool picture = false;
        bool buddy = false;
        bool operator==(const LabelLook&) const = default;
    };
    static LabelLook LookOf(const QLabel& label);
    // The control's size hint and least size hint. A label's are kept for
    // the texts it showed lately in the same look: a live figure keeps coming
    // back to the same few texts, and a label works its hints out by laying
    // its text out three times.
    std::pair<QSize, QSize> SizeHints();

    struct KnownHints {
        QString text;
        QSize size;
        QSize least;
    };
    static constexpr std::size_t kKnownTexts = 16;

    QWidget* control_;
    Hints shown_;
    LabelLook knownLook_;
    std::array<KnownHints, kKnownTexts> known_;
    std::size_t knownCount_ = 0;
    std::size_t nextKnown_ = 0;
};

} // namespace qm::gui
