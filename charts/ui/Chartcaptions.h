// Sets a window's fixed texts from its caption table in the current language.
#pragma once

#include "charts/Chartwindowcommands.h"

#include <QtCore/QString>

#include <functional>
#include <span>

class QWidget;

// Each row's text goes to the control of its name under `root`: a menu item
// or a control its caption or hint, a page its tab text; `panel1` takes the
// status bar's first panel. Controls the window does not have are passed by.
void ApplyCaptionRows(QWidget& root, std::span<const TCaptionRow> rows,
                      const std::function<void(const QString&)>& panel1);
