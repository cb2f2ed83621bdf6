// The position book's P/L table: the book of one underlying valued at 41
// prices (rows) on each day up to the underlying's expiry (columns). One
// dialog serves the whole program run, shown modally and on top.
#pragma once

#include "accounts/Posbookpl.h"
#include "base/seam/Installation.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"

class TfrmBookPLBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmBookPLBox(QWidget* owner = nullptr);
    // Lays the table out for the underlying and shows the dialog modally.
    int ShowFor(const char* underlying);
    // Lays the table out without running the dialog.
    void Prepare(const char* underlying);
    const TBookPLTbl& Table() const { return table_; }

    qm::gui::Grid* tblBookPL = nullptr;

  protected:
    void FormShow() override;

  private:
    void SetupGrid();
    void ApplyColors();
    void SetCaption();

    TBookPLTbl table_;
};

// The P/L table and chart dialogs behind the shared dialog entry points,
// each made on its first use and kept.
void InstallBookPLDialogs(qm::Installation& program);
