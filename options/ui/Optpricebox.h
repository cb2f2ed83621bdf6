// The deziva devevo window: an option series chosen by market, instrument
// and month, shown by the option price table, with the column-mode buttons,
// the at-the-money and enter-order switches, the product lock, the quote
// buttons and the manual underlying price. Its lists come from the
// market-data store, or in web mode (fixed at login) from the option menu
// of the broker's product service, driven by the data-change poll.
#pragma once

#include "options/data/Optmenu.h"
#include "options/data/Optpricetbl.h"
#include "platform/gui/Form.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QStackedWidget;
class QTimer;
class TRegIniFile;

namespace qm {
class CurlRequest;
}
namespace qm::gui {
class Grid;
}

class TfrmOptPrice : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmOptPrice(QWidget* owner = nullptr);
    ~TfrmOptPrice() override;
    static void Register();

    // --- Entry points ---------------------------------------------------------
    void PriceReadyUpdate();
    // The account changed: the table reloads 200 ms after the last such event.
    void AccountLoaded();
    // Display settings changed: rights and the table's colours again.
    void ApplyColours();
    // The products of a trade class arrived: its months when it is chosen.
    void TradeClassLoaded(const std::string& tradeClass);
    void PollDataChg();
    void UpdateLanguage();
    // Selects the series of an option product, even when locked.
    void OpenOptPrice(const std::string& product);
    // A product handed over by a linked window: options only, not while locked.
    void SelectProduct(const std::string& product, bool optionsOnly, bool force);
    void SaveSettings(TRegIniFile& file, std::string_view section);
    void LoadSettings(TRegIniFile& file, std::string_view section);

    // --- Commands --------------------------------------------------------------
    // The lists again (level 0 or 1: from the markets, 2 the instruments and
    // months, 3 the months); in web mode then one cascade step.
    void OnAccountLoaded(int level);
    void SetColumnMode(int mode);
    // Stores the typed underlying price as the manual one (empty clears it).
    void InputUnderlying();
    // Shows the series of the three boxes (Reload).
    void ShowBoxSeries();
    // The series selector on the table's series; its choice is shown.
    void SelectSeriesFromDialog();
    void ShowChosenSeries(const std::string& instrument, const std::string& month);
    void SetLocked(bool locked);
    bool Locked() const { return locked_; }
    // The quote request dialog, or a quote request at once, for the product
    // of the current cell; both quote buttons rest 2 s after either.
    void QuoteRequest(bool direct);
    void SetBlackStyle(bool on);
    // The selected cell's product, with the series' underlying, into the
    // price lists.
    void AddProductToPriceLists();
    // The table menu for the cell (col, row) (-1: none): its product items
    // act on the cell's product and are enabled only with one.
    void PrepareTableMenu(int col, int row);
    // The items and buttons the user's rights and the window mode allow.
    void ApplyRights();

    bool WebMode() const { return webMode_; }
    TOptMenu& Menu() { return menu_; }
    TOptPriceTbl& Table() { return *table_; }

    QComboBox* cboMarketCode;
    QComboBox* cboInstrument;
    QComboBox* cboMonth;
    QPushButton* btnConfirm;
    QPushButton* btnSelectSeries;
    QLabel* txtOptSeries;
    QLabel* pnlLoading;
    QPushButton* btnPriceMode;
    QPushButton* btnOptParmMode;
    QPushButton* btnPosParmMode;
    QPushButton* btnEasyMode;
    QCheckBox* chkATM;
    QCheckBox* chkEnterOrder;
    QPushButton* btnLock;
    QPushButton* btnQuoteReq;
    QPushButton* btnQuoteQuest;
    QLineEdit* txtInputUL;
    QPushButton* btnInputUL;
    QPushButton* btnHelp;
    QLabel* lblOptProdCode;
    QLabel* lblDetail;
    qm::gui::Grid* tblOptPrice;
    QMenu* popTbl;
    QAction* mnuLock;
    QAction* mnuSetBackColor;
    QAction* mnuAutoSizeCol;
    QAction* mnuPriceDepth;
    QAction* mnuPriceChart;
    QAction* mnuTickerChart;
    QAction* mnuPriceChartPro;
    QAction* mnuWebChart;
    QAction* mnuInsertPrice;
    QAction* mnuUpdateOptParam;
    QAction* mnuProductDesc;
    QMenu* mnuWindowMode;
    QAction* mnuEButton;
    QAction* mnu0Button;
    QAction* mnu1Button;
    QAction* mnu2Button;
    QAction* mnu3Button;
    QPushButton* btnAddProdCode;
    QTimer* Timer1;

  private:
    class GridCells;
    // Lists of the market-data store (the month step also serves web mode,
    // where it only asks for the trade class's products).
    void FillStoreMarkets();
    void FillStoreInstruments();
    void MonthStep(const std::string& instrument);
    // Puts a series into the boxes, with its market and the lists it needs.
    void PutStoreSeries(const std::string& instrument, const std::string& month);
    // An empty market box with items takes the first exchange market's.
    void PreselectMarket();
    void ClearSeries();
    void SetCaptionText();
    // The header blocks and the summary cell span their columns.
    void MergeHeaders();
    void AutoSize();

    // Web mode.
    // The profile's option menu link, else the web-API base; "" until settled.
    static std::string ServiceAddress();
    std::string CachePath() const;
    void LoadOptionsMenu();
    void RequestOptionsProduct(const std::string& instrument, const std::string& month);
    void StartOptionsRequest(const std::string& url);
    void OnCurlDone(const char* body, size_t length);
    void OnCurlError(int code, long responseCode);
    void AfterSeriesParsed();
    void FillWebMarkets();
    void FillWebInstruments();
    void FillWebMonths();
    void MarketChanged(bool user);
    void InstrumentChanged(bool user);
    void MonthChanged(bool user);
    void CascadeStep();
    std::string ItemText(const std::string& code, const std::string (&names)[3]) const;
    void SetBoxText(QComboBox* box, const QString& text);

    QStackedWidget* confirmPlace_; // Reload, or "Loading..." over it
    std::unique_ptr<GridCells> cells_;
    std::unique_ptr<TOptPriceTbl> table_;
    bool filling_ = false; // the program is changing the combo boxes
    TVclIntervalTimer autoSizeTimer_;
    std::vector<std::pair<int, int>> merged_;

    bool webMode_ = false;
    TOptMenu menu_;
    std::unique_ptr<qm::CurlRequest> request_;
    bool menuNeeded_ = false;
    bool autoAdvance_ = false;
    bool confirmEnabled_ = false;
    bool seriesPending_ = false;
    std::string pendingInstrument_, pendingMonth_;
    bool locked_ = true;
    bool blackStyle_ = false;
    std::string menuProduct_;     // the right-clicked cell's product
    bool captionPending_ = false; // the series' underlying is not in the store yet
    bool handingOver_ = false;    // this window's own hand-over reaches it too
    bool accountReloadWaiting_ = false;
    TVclIntervalTimer accountReloadTimer_;
};
