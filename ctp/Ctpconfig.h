// The futures gateway's three small XML files in the settings folder: the
// broker directory "ctpbrokers.xml" (brokers, their server groups and each
// group's trade and price fronts), the login and proxy settings
// "ctpconfig.xml" and the trading-time table "ctpsettratime.xml". Each is
// loaded whole into a document, edited there and saved whole. A missing file
// is written from its skeleton first. GUI thread.
#pragma once

#include <string>
#include <vector>

#include "base/xml/Xmldoc.h"
#include "ctp/Ctpstore.h"

// A drop-down list or list box of a futures window, as the broker directory
// fills and reads it. Item texts are UTF-8.
class TCtpChoiceList {
  public:
    virtual ~TCtpChoiceList() = default;
    virtual void Clear() = 0;
    virtual void Add(const std::string& text) = 0;
    virtual int Count() const = 0;
    virtual std::string Item(int index) const = 0;
    // -1 when nothing is selected.
    virtual int Selected() const = 0;
    // -1 selects nothing.
    virtual void Select(int index) = 0;
};

// The nine values, in their order. `defid` and `defsvr` mirror the
// directory's Brokers attributes as last listed; the rest mirror the
// settings file. ProxyPassword is the plain password (sealed in the file).
struct TCtpConfigValues {
    std::string defid;
    std::string defsvr;
    std::string LoginUserID;
    std::string ProxyUseProxy;
    std::string ProxyUseType;
    std::string ProxyPort;
    std::string ProxyIP;
    std::string ProxyUsername;
    std::string ProxyPassword;
};

// The documents and work lists, one per program (held by the futures
// session object).
struct TCtpConfig {
    // The folder of the three files; the settings folder when empty.
    std::string Folder;
    qm::xml::Document BrokerDoc;
    qm::xml::Document SettingsDoc;
    // Created at the first opening of the trading-time window.
    bool TradingTimeDocMade = false;
    qm::xml::Document TradingTimeDoc;
    TCtpConfigValues Values;
    // A plain proxy password was read: the settings file is sealed again.
    bool PasswordNeedsSealing = false;
    std::vector<std::string> BrokerIdSeen;
    std::vector<std::string> GroupAddressLines;
    // The lists the directory last filled: the login box's broker and
    // server-group lists, the proxy window's broker list and group list.
    TCtpChoiceList* LoginBrokerCombo = nullptr;
    TCtpChoiceList* LoginGroupCombo = nullptr;
    TCtpChoiceList* ProxyBrokerCombo = nullptr;
    TCtpChoiceList* ProxyGroupList = nullptr;
};

// The program's configuration (held with the session object), or null.
TCtpConfig* CtpConfig();

inline constexpr const char* kCtpBrokerFile = "ctpbrokers.xml";
inline constexpr const char* kCtpSettingsFile = "ctpconfig.xml";
inline constexpr const char* kCtpTradingTimeFile = "ctpsettratime.xml";
// The proxy password's marker in the settings file is the sealed form's own.

// The full path of one of the three files.
std::string CtpConfigPath(const char* name);

// 0 when the broker and the settings file were loaded (each written from its
// skeleton when missing), -1 otherwise. The broker file's first line is
// replaced by the declaration of the current language (1 big5, 2 GB2312,
// otherwise GB2312 on a Simplified Chinese system, big5 elsewhere).
int LoadCtpConfig();
// The settings document's values into the configuration values; a missing
// element keeps the value's old text. A proxy password found in the clear is
// sealed in the file at once.
void ReadCtpSettings();
// Six proxy values into the settings document (not saved); a missing element
// is not made. The password is stored sealed, or left as it was when it
// cannot be sealed.
void WriteCtpSettings();
// Saves the broker file, re-lists the login box's lists, writes and saves the
// settings file. false when a save failed (the later steps are not done).
bool SaveBrokersAndSettings();
// After a successful login: the Brokers element's defid and defsvr, and the
// settings' LoginUserID, each file saved. Nothing without a broker document.
void SaveLoginDefaults(const std::string& defid, const std::string& defsvr, const std::string& userId);
// When the login box goes: the work lists emptied, the broker and settings
// documents dropped unsaved.
void FreeCtpConfig();
// kind 1 the broker file, 2 the settings file, any other the trading-time
// file: its skeleton, byte for byte.
void CreateConfigSkeleton(int kind);
// The skeleton text of a kind.
const char* CtpConfigSkeleton(int kind);
// The trading-time document, read once per program run: 0, or -1 when the
// file cannot be loaded (later calls return 0).
int OpenTradingTimeFile();
// The trading-time document's items, in file order; empty without one. A
// time that is not a number ends the reading.
std::vector<TCTPTraTime> LoadTradingTimes();

// The system's default locale as a language id: 2052 for Simplified Chinese
// (LC_ALL, LC_MESSAGES, LANG naming zh_CN or zh_SG), else 1033.
int CtpSystemDefaultLcid();
