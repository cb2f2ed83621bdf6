// The single window: a whole trading desk in one window, built on the
// Advance Order ticket, whose controls, tabs, keys and sending it keeps. Its
// tool bar's "ShortKey" opens the hot-key setting box on the ticket's own
// hot-key table; what the box stores is in force at once.
#pragma once

#include "orders/ui/Neworderentry.h"

class TfrmNewSingleWin : public TfrmNewOrderEntry {
    Q_OBJECT

  public:
    explicit TfrmNewSingleWin(QWidget* owner = nullptr);

    QPushButton* btnKeySettings;
};
