/*
 * Builds the caption and address of each help and report page. A builder takes a base link from
 * the broker's web links or the profile, and WithHelpQuery has BuildWebQuery join the user's query
 * to it; page parameters go into the base beforehand or are appended afterwards. HelpReport and
 * FixedHelpReport share the work for pages under the report base and answer a missing base with an
 * empty address, which builders must check before appending anything. The login session, current
 * account, rights and links are read at each call and nothing is kept here between calls.
 */
#include "services/Webhelp.h"

#include "core/Cipherkeys.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Getdigest.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "services/Profile.h"
#include "services/Weblinks.h"
#include "services/Websession.h"
#include "session/Cryptoutils.h"
#include "session/Loginreq.h"
#include "session/Webquery.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Page names of the report base, as the registry names them.
constexpr int32_t kSingleOrderLogPageLink = 5;
constexpr int32_t kPosDistPageLink = 7;
constexpr int32_t kMarginCallPageLink = 11;
constexpr int32_t kWhatIfCallPageLink = 12;
constexpr int32_t kMarginCutPageLink = 13;
constexpr int32_t kTradeReportPageLink = 14;
constexpr int32_t kAllOrderLogPageLink = 15;
constexpr int32_t kCustInfoPageLink = 16;
constexpr int32_t kApprovalLogPageLink = 17;
// Unlike the page names above, this link is used as the whole base, without the report base in
// front of it.
constexpr int32_t kOnlineQueryPageLink = 19;
// The default width for HelpField, which cuts longer user ids, accounts and product codes to 16
// characters.
constexpr size_t kHelpUserSize = 16;
constexpr size_t kHelpCurrencySize = 4;

// Names for three neighbouring bool arguments of BuildWebQuery, so that a caller can write {.key =
// true}. HelpPage fills them by position, so the order of the fields matters.
struct THelpQueryFlags {
    bool aeId = false;
    bool key = false;
    bool hash = false;
};

// A fixed-size field as text: up to its size, without its padding zeros.
std::string HelpField(const char* text, size_t size = kHelpUserSize)
{
    // A field that uses all its bytes has no terminating zero, so strnlen has to stop at the size.
    // A null pointer reads as empty text.
    return text ? std::string(text, strnlen(text, size)) : std::string();
}

// The attribute lets the compiler check the arguments against the format. It stands on a separate
// declaration because GCC does not accept it in this place on a definition.
std::string HelpFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string HelpFormat(const char* format, ...)
{
    char text[kWebQuerySize];
    va_list args;
    va_start(args, format);
    // Output longer than the buffer is cut and still ends in a zero, so a very long value loses
    // its tail.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The base followed by the user's signed query.
std::string WithHelpQuery(const std::string& base, const char* user, THelpQueryFlags flags = {})
{
    char full[kWebQuerySize] = {};
    char query[kWebQuerySize] = {};
    const std::string id = HelpField(user);
    // An empty user id is passed as null, not as "". The call fills full with the base and the
    // query, and query with the query alone; only the first is needed here, while MarginDistPage
    // uses the second.
    BuildWebQuery(base.c_str(), full, query, id.empty() ? nullptr : id.c_str(), flags.aeId, flags.key,
                  flags.hash, false);
    return full;
}

std::string HelpLoggedInUser()
{
    return HelpField(LoginSession.userId);
}

std::string HelpCaption(TextId textId, const char* suffix)
{
    std::string caption = GetLangText(textId);
    // The suffix appears only when it holds text: "Title" with "U1" gives "Title - U1", and a null
    // or blank one leaves "Title".
    if (const std::string extra = HelpField(suffix); !extra.empty())
        caption += " - " + extra;
    return caption;
}

// "&name=value" with the field's text when it is set.
std::string HelpOptional(const char* name, const char* value, size_t size = kHelpUserSize)
{
    const std::string text = HelpField(value, size);
    // An empty value drops the whole parameter: "ccy" with "HKD" gives "&ccy=HKD", with ""
    // nothing. Builders that write "&acc_no=" themselves send the name even when the account is
    // empty.
    return text.empty() ? std::string() : std::string("&") + name + "=" + UrlEncode(text);
}

const std::string& ReportBase()
{
    return WebLink(kWebReportBase);
}

// A report of the report base (web link 9) and its page name.
TWebHelpPage HelpReport(int32_t pageLink, const char* user, THelpQueryFlags flags, std::string caption,
                        const char* debugLabel)
{
    // Without this check the address would be a bare page name with a query, and callers could not
    // tell from an empty address that the page is unavailable.
    if (ReportBase().empty())
        return {std::move(caption), "", debugLabel};
    return {std::move(caption), WithHelpQuery(ReportBase() + WebLink(pageLink), user, flags), debugLabel};
}

// A page of the report base named by the program.
TWebHelpPage FixedHelpReport(const char* page, const char* user, std::string caption, const char* debugLabel)
{
    if (ReportBase().empty())
        return {std::move(caption), "", debugLabel};
    return {std::move(caption), WithHelpQuery(ReportBase() + page, user, {.key = true}), debugLabel};
}

std::string HelpBaseCurrency()
{
    // The first entry of the list supplies the currency. A missing list, an empty one or a null
    // entry gives "".
    if (!ClientAcc.AccInfoList || ClientAcc.AccInfoList->Count() < 1)
        return "";
    const auto* info = static_cast<const TAccInfo*>(ClientAcc.AccInfoList->At(0));
    return info ? HelpField(info->BaseCcy, kHelpCurrencySize) : std::string();
}

std::string HelpMd5Hex(const std::string& text)
{
    // An MD5 digest takes 32 hex digits and a terminating zero. A result other than 0 means
    // failure and becomes "", which MakeOnlineQueryKey tests for.
    char hex[40] = {};
    return Md5Hex(text.data(), text.size(), hex, sizeof hex) == 0 ? std::string(hex) : std::string();
}

} // namespace

TWebHelpPage HelpPage(const char* helpId, const char* loggedInUser)
{
    const std::string& link = WebLink(kWebHelpLink);
    if (link.empty())
        return {GetLangText(txt::WebHelpHelp), "", "Help:"};
    // The help id is already a name=value pair, so it goes in unencoded: "help=06010000" gives
    // "&action=vqhelp&help=06010000". It is cut at 1000 characters.
    const std::string action = HelpFormat("&action=vqhelp&%.1000s", helpId ? helpId : "");
    return {GetLangText(txt::WebHelpHelp), WithHelpQuery(link, loggedInUser, {true, true, true}) + action,
            "Help:"};
}

std::optional<TWebHelpPage> ProductInfoPage(const char* market, const char* instrument, const char* product)
{
    const std::string& link = WebLink(kWebProductInfoPage);
    const std::string instrumentCode = HelpField(instrument);
    // A given instrument wins, and the product argument is then not looked at. No user id is
    // passed to the query in either branch.
    if (!instrumentCode.empty()) {
        return TWebHelpPage{
            HelpFormat("%.100s - %s", GetLangText(txt::ProductInformation), instrumentCode.c_str()),
            WithHelpQuery(link, nullptr) + "&market_code=" + UrlEncode(HelpField(market)) +
                "&instmnt_code=" + UrlEncode(instrumentCode),
            "Product Info:"};
    }
    const TProduct* found = FindProduct(HelpField(product).c_str());
    if (found == nullptr)
        return std::nullopt;
    // From here the codes come from the product that was found; the caller's market argument plays
    // no part.
    const std::string code = HelpField(found->ProductCode);
    return TWebHelpPage{HelpFormat("%.100s - %s", GetLangText(txt::ProductInformation), code.c_str()),
                        WithHelpQuery(link, nullptr) +
                            "&market_code=" + UrlEncode(HelpField(found->MarketCode)) +
                            "&instmnt_code=" + UrlEncode(HelpField(found->InstrumentCode)) +
                            HelpFormat("&prod_type=%d", found->ProductType) + "&prod_code=" + UrlEncode(code),
                        "Product Info:"};
}

TWebHelpPage SingleOrderLogPage(const char* user, const char* account, int32_t orderNumber)
{
    const std::string accountText = HelpField(account);
    std::string caption =
        HelpFormat("%.100s - %s:%d", GetLangText(txt::WebHelpOrderLog), accountText.c_str(), orderNumber);
    if (ReportBase().empty())
        return {std::move(caption), "", "Single OrderLog:"};
    // The account and order number are part of the base before BuildWebQuery sees it, whereas
    // AllOrderLogPage appends its account after the query.
    const std::string page = ReportBase() + WebLink(kSingleOrderLogPageLink) +
                             "?acc_no=" + UrlEncode(accountText) +
                             HelpFormat("&acc_order_no=%d", orderNumber);
    return {std::move(caption), WithHelpQuery(page, user, {.key = true}), "Single OrderLog:"};
}

TWebHelpPage AllOrderLogPage(const char* user, const char* account)
{
    TWebHelpPage page = HelpReport(kAllOrderLogPageLink, user, {.key = true},
                                   GetLangText(txt::WebHelpAllOrderLog), "All OrderLog:");
    if (!page.address.empty())
        page.address += HelpOptional("acc_no", account);
    return page;
}

TWebHelpPage ApprovalLogPage(const char* user, char requestType)
{
    TWebHelpPage page =
        HelpReport(kApprovalLogPageLink, user, {.key = true}, GetLangText(txt::ApprovalLog), "ApprovalLog:");
    // The type is a single character; it is made a string so that UrlEncode can escape it if it is
    // reserved in an address.
    if (!page.address.empty())
        page.address += "&req_type=" + UrlEncode(std::string(1, requestType));
    return page;
}

TWebHelpPage AccInfoPage(const char* user, const char* account)
{
    std::string caption = HelpCaption(txt::AccountInformation, user);
    const std::string accountQuery = "&acc_no=" + UrlEncode(HelpField(account));
    TWebHelpPage page;
    // The profile's jump link is preferred, and the customer page of the report base is the
    // fallback. The caption is moved in one branch or the other, so it must not be used after
    // them.
    if (const std::string& jumpBase = ProfileLinks.jumpBase; !jumpBase.empty()) {
        page = {std::move(caption),
                WithHelpQuery(jumpBase, user, {.key = true}) + accountQuery +
                    "&jumpAction=accountInformation",
                "Acc Info:"};
    } else {
        page = HelpReport(kCustInfoPageLink, user, {.key = true}, std::move(caption), "Acc Info:");
        if (!page.address.empty())
            page.address += accountQuery;
    }
    // Both branches assign a whole page, which would overwrite the kind, so it is set last. It is
    // set even when the address is empty.
    page.kind = kWebHelpPickAccount;
    return page;
}

TWebHelpPage OrderDistPage(const char* user)
{
    TWebHelpPage page =
        FixedHelpReport("order_rpt.php", user, HelpCaption(txt::OrderDistributionTitle, user), "Order Dist:");
    page.kind = kWebHelpSwitchAccount;
    return page;
}

TWebHelpPage PosDistPage(const char* user, const char* aeId)
{
    // The AE id only extends the caption; the query is built for the user, with the aeId flag on.
    return HelpReport(kPosDistPageLink, user, {.aeId = true, .key = true},
                      HelpCaption(txt::PortfolioDistributionTitle, aeId), "Pos Dist:");
}

TWebHelpPage TradeReportPage(const char* user)
{
    return HelpReport(kTradeReportPageLink, user, {.key = true}, GetLangText(txt::DoneTradeReportTitle),
                      "Trade HelpReport:");
}

TWebHelpPage MarginCallPage(const char* user)
{
    return HelpReport(kMarginCallPageLink, user, {.key = true}, HelpCaption(txt::MarginCallReportTitle, user),
                      "Margin Call:");
}

TWebHelpPage WhatIfCallPage(const char* user)
{
    return HelpReport(kWhatIfCallPageLink, user, {.key = true},
                      HelpCaption(txt::WhatIfMarginCallReportTitle, user), "WhatIfCall:");
}

TWebHelpPage MarginCutPage(const char* user, double cutLevel, double loanCutLevel)
{
    TWebHelpPage page = HelpReport(kMarginCutPageLink, user, {.key = true},
                                   HelpCaption(txt::CutMarginReport, user), "MarginCut:");
    if (page.address.empty())
        return page;
    // Each level is sent only with its own alert right, so the address may carry both, one or
    // neither. %g keeps six significant digits: 0.8 stays "0.8", but 1234567 becomes
    // "1.23457e+06".
    if (HasRight(Right::MarginAlert))
        page.address += HelpFormat("&cut_level=%g", cutLevel);
    if (HasRight(Right::LoanAlert))
        page.address += HelpFormat("&loan_cut_level=%g", loanCutLevel);
    return page;
}

TWebHelpPage AccReportPage(const char* address)
{
    // The caller's address is used as it stands, without the user's query; null becomes an empty
    // address.
    return {GetLangText(txt::AccountStatusReport), address ? address : "", "AccReport:"};
}

TWebHelpPage WebOnlineQueryPage(const char* account)
{
    const std::string user = HelpLoggedInUser();
    const std::string& link = WebLink(kOnlineQueryPageLink);
    if (link.empty())
        return {GetLangText(txt::OnlineQuery), "", "WebOnlineQuery:"};
    // The clock is read once because the key is a hash over the same number that is sent as
    // "time". Two readings could fall in different seconds and no longer match.
    const auto now = static_cast<int32_t>(qm::NowSeconds());
    return {GetLangText(txt::OnlineQuery),
            WithHelpQuery(link, user.c_str()) +
                HelpFormat("&time=%d&key=%.100s", now, MakeOnlineQueryKey(user.c_str(), now).c_str()) +
                HelpOptional("acc_no", account),
            "WebOnlineQuery:"};
}

TWebHelpPage OpenTradeReportHelpPage(const char* account, const char* product, const char* currency)
{
    std::string caption = GetLangText(txt::PreviousPositionReportTitle);
    // Blank parts are skipped together with their dash: account "ACC1", no product and currency
    // "HKD" extend the title by " - ACC1 - HKD".
    for (const std::string& part :
         {HelpField(account), HelpField(product), HelpField(currency, kHelpCurrencySize)})
        if (!part.empty())
            caption += " - " + part;
    if (ReportBase().empty())
        return {std::move(caption), "", "OpenTradeReport:"};
    const std::string user = HelpLoggedInUser();
    return {std::move(caption),
            WithHelpQuery(ReportBase() + WebLink(kOpenTradeReportLink), user.c_str(), {.key = true}) +
                HelpOptional("acc_no", account) + HelpOptional("prod_code", product) +
                HelpOptional("ccy", currency, kHelpCurrencySize),
            "OpenTradeReport:"};
}

TWebHelpPage TradeConfirmReportPage(const char* user, const char* account, int64_t tradeNumber,
                                    int32_t orderNumber)
{
    TWebHelpPage page =
        FixedHelpReport("reallocate_trade.php", user, "Trade Reallocation", "TradeConfirmReport:");
    if (page.address.empty())
        return page;
    page.address += HelpOptional("acc_no", account);
    // Zero stands for "no number given" here and for the order below, and the parameter is then
    // left out. PRId64 supplies the printf length that fits int64_t on the platform.
    if (tradeNumber != 0)
        page.address += HelpFormat("&trade_no=%" PRId64, tradeNumber);
    if (orderNumber != 0)
        page.address += HelpFormat("&order_no=%d", orderNumber);
    return page;
}

std::optional<TWebHelpPage> BrokerPage(const char* user)
{
    // Callers meet two kinds of refusal: no page at all without the right, and a page with an
    // empty address when the right is there but the report base is missing.
    if (!HasRight(Right::BrokerPage))
        return std::nullopt;
    return FixedHelpReport("broker.php", user, HelpCaption(txt::BrokerOnline, user), "Broker:");
}

std::optional<TWebHelpPage> CashChangePage(const char* user, const char* account, const char* currency,
                                           bool withdrawal, bool unpresented)
{
    if (!HasRight(Right::WebCashChange))
        return std::nullopt;
    TWebHelpPage page =
        FixedHelpReport("settlement.php", user, GetLangText(txt::CashInOutTitle), "CashChange:");
    if (page.address.empty())
        return page;
    // The currency is cut to four characters, and the account's base currency steps in when it is
    // empty. If that is empty too, "&ccy=" is still sent, without a value.
    std::string ccy = HelpField(currency, kHelpCurrencySize);
    if (ccy.empty())
        ccy = HelpBaseCurrency();
    page.address += "&acc_no=" + UrlEncode(HelpField(account));
    // The flags appear only when set: a withdrawal for ACC1 in HKD appends
    // "&acc_no=ACC1&withdrawal=1&ccy=HKD".
    if (withdrawal)
        page.address += "&withdrawal=1";
    if (unpresented)
        page.address += "&unpresented=1";
    page.address += "&ccy=" + UrlEncode(ccy);
    return page;
}

TWebHelpPage OnlineTeachingPage(const char* user, int32_t appTheme)
{
    const std::string& base = ProfileLinks.eLearningPage;
    if (base.empty())
        return {GetLangText(txt::ELearning), "", "OnlineTeaching:"};
    // The theme starts the query string inside the base, and the user's query is joined after it.
    return {GetLangText(txt::ELearning),
            WithHelpQuery(base + HelpFormat("?app_theme=%d&help=0", appTheme), user), "OnlineTeaching:"};
}

TWebHelpPage CustomerOpinionPage()
{
    return {GetLangText(txt::CustomerOpinionMenu), ProfileLinks.opinionPage, "CustomerOpinion:"};
}

TWebHelpPage AdminJumperPage(const char* user, const char* account)
{
    const std::string& base = ProfileLinks.jumpBase;
    TWebHelpPage page{GetLangText(txt::ClearTrade), "", "AdminJumper :"};
    // The size applies with or without a jump link; only the address depends on the link.
    page.sizeToMain = true;
    if (!base.empty())
        page.address =
            WithHelpQuery(base + "?acc_no=" + UrlEncode(HelpField(account)) +
                              HelpFormat("&time=%d&jumpAction=doneTrade", int32_t(qm::NowSeconds())),
                          user);
    return page;
}

TWebHelpPage JumpActionPage(const char* caption, const char* jumpAction)
{
    const std::string& base = ProfileLinks.jumpBase;
    TWebHelpPage page{caption ? caption : "", "", ""};
    page.sizeToMain = true;
    if (base.empty())
        return page;
    // This page writes its query by hand and does not go through WithHelpQuery. The language,
    // program, versions, user and sign-on time come from this one set of session values.
    const TWebSessionValues session = WebSessionValues();
    page.address =
        base + HelpFormat("?langid=%d&appid=%d&ver=%g&rel=%g&build_no=%g&system_id=%s&user_id=%s",
                          session.language, session.applicationId, session.version, session.release,
                          session.buildNumber, session.systemId.c_str(), UrlEncode(session.userId).c_str());
    // The token is appended directly, so the fixed buffer of HelpFormat cannot cut it.
    page.address += "&sso_token=" + EncodedSsoToken();
    // The action name may be up to 100 characters, so the usual 16-character limit is overridden.
    page.address += HelpFormat("&sso_time=%d&jumpAction=%s", session.ssoTime,
                               UrlEncode(HelpField(jumpAction, 100)).c_str());
    return page;
}

std::optional<TWebHelpPage> MarginDistPage(const char* user, const char* account)
{
    if (ReportBase().empty())
        return std::nullopt;
    char full[kWebQuerySize] = {};
    char query[kWebQuerySize] = {};
    const std::string id = HelpField(user);
    // The base is empty because only the query part is wanted: it goes inside the scrambled
    // parameter, not after the page name. This is the one call here with the last argument set to
    // true.
    BuildWebQuery("", full, query, id.empty() ? nullptr : id.c_str(), false, false, false, true);
    // The query carries the single-sign-on token: no copy of it stays behind.
    std::string param = std::string(query) + "&acc_no=" + UrlEncode(HelpField(account)) +
                        HelpFormat("&time=%d", static_cast<int32_t>(qm::NowSeconds()));
    // The buffers may be cleared only once param holds its copy, and param in turn only after
    // ScrambleParam has read it.
    std::fill(std::begin(full), std::end(full), '\0');
    std::fill(std::begin(query), std::end(query), '\0');
    TWebHelpPage page{GetLangText(txt::AccountMarginDistribution),
                      ReportBase() + "acc_margin_dist.php?param=" + ScrambleParam(param),
                      "Acc Margin Dist :"};
    std::fill(param.begin(), param.end(), '\0');
    page.sizeToMain = true;
    return page;
}

std::string AccountLogoAddress(const char* user)
{
    if (ProfileLinks.logoPage.empty())
        return "";
    return WithHelpQuery(ProfileLinks.logoPage, user, {.aeId = true}) + "&app_theme=0";
}

std::string CustomerServiceAddress(const std::string& portal, const char* user, const char* account)
{
    if (portal.empty())
        return "";
    // The language and program numbers come from the session values and join the time and account
    // in the base, ahead of the user's query.
    const TWebSessionValues session = WebSessionValues();
    return WithHelpQuery(portal + HelpFormat("?time=%d", static_cast<int32_t>(qm::NowSeconds())) +
                             "&acc_no=" + UrlEncode(HelpField(account)) +
                             HelpFormat("&langid=%d&appid=%d", session.language, session.applicationId),
                         user);
}

std::string ScrambleParam(const std::string& query)
{
    // The work is done on a copy, so the caller's query stays unchanged. With key bytes 0x01 and
    // 0x02, for example, a byte 0x41 becomes 0x40 and then 0x42. Exclusive-or undoes itself, so
    // the receiver decodes the Base64 and applies the same key bytes again.
    std::string bytes = query;
    for (char& byte : bytes)
        for (const char key : qm::GetCipherKeys().margin_dist_key)
            byte = static_cast<char>(byte ^ key);
    // The length is passed explicitly because a scrambled byte may be zero, which would end a C
    // string early.
    std::string encoded = VQCryptoUtils::Base64EncodeString(bytes.data(), bytes.size());
    std::fill(bytes.begin(), bytes.end(), '\0');
    return encoded;
}

std::string MakeOnlineQueryKey(const char* user, int32_t time)
{
    // The time is added to the hex text of the first digest, not to its raw bytes: the second hash
    // covers 32 hex digits followed by, say, "1700000000". If the first hash fails, the key is
    // empty.
    const std::string first = HelpMd5Hex(HelpField(user) + qm::GetCipherKeys().online_query_salt);
    return first.empty() ? std::string() : HelpMd5Hex(first + std::to_string(time));
}

bool WebHelpClosesOnLogout(const std::string& address)
{
    // Both are plain, case-sensitive searches over the whole address, so either text anywhere in
    // it keeps the window open. An empty address contains neither and gives true.
    return address.find("faq") == std::string::npos && address.find("is_login=0") == std::string::npos;
}
