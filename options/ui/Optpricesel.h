// The series selector of the deziva devevo: a modal dialog, one for the
// program (the shared window "OptPriceSel"), in which the user picks a
// market, an instrument and a delivery month of the market-data store.
#pragma once

#include "base/seam/Installation.h"
#include "platform/gui/Form.h"

#include <QString>

#include <string>

class QComboBox;
class QLabel;
class QPushButton;

class TfrmOptPriceSel : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmOptPriceSel(QWidget* owner = nullptr);
    static void Register();
    // The shared window and the broadcasts that reach it, until `program` goes.
    static void InstallSharedWindow(qm::Installation& program);
    // The dialog, created on first use.
    static TfrmOptPriceSel* Instance();

    // Runs the dialog from the instrument and month given (in-out, at most
    // 100 characters each); 0 when the user confirmed, -1 otherwise.
    int SelectSeries(std::string& instrument, std::string& month);
    // The lists as the dialog opens with them (everything but showing it).
    void Prepare(const std::string& instrument, const std::string& month);
    void ReloadLists();
    // The months again when the products of the chosen instrument arrived.
    void OnTradeClassLoaded(const std::string& instrument);
    // Refuses an instrument or a month that is not listed, with a message.
    bool Validate();

    QComboBox* cboMarketCode;
    QComboBox* cboInstCode;
    QComboBox* cboMonth;
    QLabel* lblMarketCode;
    QLabel* lblInstCode;
    QLabel* lblMonth;
    QPushButton* btnOK;

  private:
    void FillInstruments();
    void FillMonths();
    void SetCaptions();

    QString listedMarket_, listedInstrument_; // what the lists below them were filled for
};
