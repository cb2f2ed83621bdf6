// The small up and down buttons beside an edit of the futures and spread
// dialogs, which step the edit's value while held.
#pragma once

class QLineEdit;
class QToolButton;
class QWidget;

QToolButton* NewCtpStepButton(const char* sign, QWidget* parent);
// An edit with its two step buttons beside it.
QWidget* WithCtpSteps(QLineEdit* edit, QToolButton* up, QToolButton* down, QWidget* parent);
