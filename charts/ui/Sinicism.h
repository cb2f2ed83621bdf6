// The trading panel form that chart window 3 stands on: the account and
// order panel below the chart. Empty and hidden until the panel is built.
#pragma once

#include "platform/gui/Form.h"

class QWidget;

class TfrmNewSinicism : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmNewSinicism(QWidget* owner = nullptr);

    QWidget* AccountPanel() const { return pnlSinicismMain_; }

  private:
    QWidget* pnlSinicismMain_ = nullptr;
};
