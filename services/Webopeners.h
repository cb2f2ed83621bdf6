// The openers of the broker's web pages: help texts, reports, order logs and
// the administrative pages. Buttons and menu items of every folder call
// these; the web windows answer them through TWebPageHost, installed by the
// program. Openers marked "admin" do nothing without the administrator right
// (right byte 100 bit 2). All run on the GUI thread and report nothing.
#pragma once

#include "services/Webhelp.h"

#include <cstdint>
#include <functional>
#include <string>

#include "base/seam/Seam.h"

class TWebPageHost {
  public:
    virtual ~TWebPageHost() = default;
    // A new help window showing the page.
    virtual void ShowHelpPage(const TWebHelpPage& /*page*/) {}
    // The general web window's admin and customer-service pages.
    virtual void OpenAdminPage(const char* /*user*/, const char* /*account*/) {}
    virtual void OpenCustomerServicePage(const char* /*user*/, const char* /*account*/) {}
    // An http or https address in the desktop's browser.
    virtual void OpenOutsideBrowser(const std::string& /*address*/) {}
    // The single-window quote pages.
    virtual void OpenSingleQuotePage() {}
    virtual void OpenSingleWebPricePage() {}
};

// The host answering for the web windows; none installed means no windows.
inline qm::Seam<TWebPageHost> WebPageHost{"WebPageHost"};

void OpenWebHelp(const char* helpId);
void OpenProductInfoPage(const char* market, const char* instrument, const char* product);
void OpenSingleOrderLog(const char* user, const char* account, int32_t orderNumber); // admin
void OpenAllOrderLog(const char* user, const char* account);
void OpenTradeConfirmReport(const char* user, const char* account, int64_t tradeNumber,
                            int32_t orderNumber);                               // admin
void OpenApprovalLog(const char* user, char requestType);                       // admin
void OpenAccInfoPage(const char* user, const char* account);                    // admin
void OpenOrderDistPage(const char* user);                                       // admin
void OpenPosDistPage(const char* user, const char* aeId);                       // admin
void OpenTradeReportPage(const char* user);                                     // admin
void OpenMarginCallReport(const char* user);                                    // admin
void OpenWhatIfCallReport(const char* user);                                    // admin
void OpenMarginCutPage(const char* user, double cutLevel, double loanCutLevel); // admin
void OpenBrokerPage(const char* user);                                          // admin
void OpenAdminJumperPage(const char* user, const char* account);
void OpenMarginDistPage(const char* user, const char* account);
void OpenJumpActionPage(const char* caption, const char* jumpAction);
void OpenOnlineTeaching(const char* user, int32_t appTheme);
void OpenCustomerOpinion();
void OpenAccReport(const char* address);
void OpenWebOnlineQuery(const char* account);
void OpenOpenTradeReport(const char* account, const char* product, const char* currency);
void OpenCashChangePage(const char* user, const char* account, const char* currency, bool withdrawal,
                        bool unpresented);
void OpenAdminPage(const char* user, const char* account);
void OpenCustomerServicePage(const char* user, const char* account);
// The customer-service page of the broker's portal in the desktop's browser;
// nothing without a portal link.
void OpenCustomerServiceOutside(const char* user, const char* account);
void OpenSingleQuotePage();
void OpenSingleWebPricePage();

// The account-pick slot: a window that lets the user pick an account on the
// account information page fills it before it opens that page. The page's
// pick hands the text (at most 99 characters) to it once; closing a help
// window empties it too.
using TAccountPickHandler = std::function<void(const std::string& picked)>;
void SetAccountPickHandler(TAccountPickHandler handler);
// Calls the handler, if any, and empties the slot.
void TakeAccountPick(const std::string& picked);
void ClearAccountPickHandler();
