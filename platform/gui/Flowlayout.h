// A row of controls that goes on in a further row when the width runs short:
// a tool row keeps every control whole in a narrow window and takes one more
// row of height instead. Rows are left-aligned; hidden controls take no room.
#pragma once

#include <QLayout>
#include <QList>

namespace qm::gui {

class FlowLayout : public QLayout {
  public:
    explicit FlowLayout(QWidget* parent);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // The widest control: below that nothing is shown whole.
    QSize minimumSize() const override;
    // Every control in one row.
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

  private:
    // Lays the controls out in `rect` (placing them when `place`) and
    // returns the height the rows take, margins included.
    int Arrange(const QRect& rect, bool place) const;
    int HorizontalSpacing() const;
    int VerticalSpacing() const;

    QList<QLayoutItem*> items_;
};

} // namespace qm::gui
