#pragma once
// The keys of a chart window's product box and cursor box.

#include <QtCore/QObject>

#include <functional>
#include <string>

class QLineEdit;

class TChartProductKeys : public QObject {
  public:
    // `onCursorTyped` follows a character typed into the cursor box with the
    // product box's new text.
    TChartProductKeys(QLineEdit& productBox, QLineEdit& cursorBox,
                      std::function<void(const std::string&)> onCursorTyped);

    // A letter, a digit or a keypad digit: the keys that start a product code.
    static bool StartsACode(int key);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool ProductBoxKey(int key) const;
    bool CursorBoxKey(int key);

    QLineEdit& productBox_;
    QLineEdit& cursorBox_;
    std::function<void(const std::string&)> onCursorTyped_;
};
