/*
 * Loads, creates and saves the XML files for brokers, settings and trading times, all through the
 * one TCtpConfig that CtpConfig returns. LoadCtpConfig has to run before ReadCtpSettings, which
 * only copies the loaded settings document into Values; WriteCtpSettings copies them back into the
 * document, and SaveBrokersAndSettings puts it on disk. Trading times have their own pair,
 * OpenTradingTimeFile and then LoadTradingTimes. The proxy password is plain text in Values and is
 * sealed before it is written to the settings document.
 */
#include "ctp/Ctpconfig.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/os/Atomicfile.h"
#include "base/registry/Regstore.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "ctp/Ctpbrokers.h"
#include "ctp/Ctphosts.h"
#include "session/Pswcipher.h"
#include "session/Secretstore.h"

namespace {

// One of these two replaces the first line of the broker file on loading, so the encoding follows
// the language and not what the file says.
constexpr const char* kGbDeclaration = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
constexpr const char* kBig5Declaration = "<?xml version=\"1.0\" encoding=\"big5\"?>";

// The declaration needs a line of its own, because ReadBrokerText drops the first line whole.
constexpr const char* kBrokerSkeleton = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
                                        "<root><Brokers defid=\"\" defsvr=\"\"></Brokers></root>";
// Reading and writing settings only visit elements that exist and never add one, so a new setting
// needs its element here.
constexpr const char* kSettingsSkeleton =
    "<?xml version=\"1.0\" "
    "encoding=\"GB2312\"?><root><LoginUserID></LoginUserID><ProxyChecked></ProxyChecked>"
    "<ProxyUseProxy></ProxyUseProxy><ProxyUseType></ProxyUseType><ProxyIP></ProxyIP><ProxyPort></ProxyPort>"
    "<ProxyUsername></ProxyUsername><ProxyPassword></ProxyPassword></root>";
constexpr const char* kTradingTimeSkeleton =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?><root><TradingTime></TradingTime></root>";

bool FileExists(const std::string& path)
{
    std::error_code ignored;
    // The error_code overload does not throw; a path that cannot be examined counts as missing.
    return std::filesystem::exists(path, ignored);
}

// The kind and the name must belong together: the name is only tested for, while
// CreateConfigSkeleton picks its file by the kind.
void CreateWhenMissing(int kind, const char* name)
{
    if (!FileExists(CtpConfigPath(name)))
        CreateConfigSkeleton(kind);
}

// A document with a root that has children: what every step reads.
qm::xml::Node* FilledRoot(const qm::xml::Document& doc)
{
    qm::xml::Node* root = doc.Root();
    // Callers may take the first child of the result without a null check.
    return root && root->HasChildren() ? root : nullptr;
}

// The broker file as lines, its first replaced by `declaration`, joined
// with CR LF.
bool ReadBrokerText(const std::string& path, const char* declaration, std::string& text)
{
    // Binary mode keeps the bytes as they are, since the encoding is settled only by the
    // declaration put in front.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Removing the CR lets files with LF and with CR LF line ends come out the same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        // Bounds the memory an oversized file can take; the text is left unset and the load fails.
        if (lines.size() > qm::xml::Document::kMaxNodes)
            return false;
    }
    // Dropped whatever it holds, so root content on the first line would be lost. An empty file
    // yields the declaration alone.
    if (!lines.empty())
        lines.erase(lines.begin());
    text = declaration;
    for (const std::string& rest : lines)
        text += "\r\n" + rest;
    return true;
}

const char* BrokerDeclaration()
{
    switch (CurrentLanguage()) {
    case LANG_TRADITIONAL:
        return kBig5Declaration;
    case LANG_SIMPLIFIED:
        return kGbDeclaration;
    default:
        // For other languages the system locale decides: 2052, Simplified Chinese, takes GB2312
        // and everything else Big5.
        return CtpSystemDefaultLcid() == 2052 ? kGbDeclaration : kBig5Declaration;
    }
}

// These serve both as element names and as keys of ValueOf. ReadCtpSettings dereferences the
// result unchecked, so a new name needs its branch there as well.
constexpr const char* kSettingNames[] = {"ProxyIP",       "ProxyPort",   "ProxyUseProxy", "ProxyUsername",
                                         "ProxyPassword", "LoginUserID", "ProxyUseType"};

std::string* ValueOf(TCtpConfigValues& values, std::string_view name)
{
    if (name == "ProxyIP")
        return &values.ProxyIP;
    if (name == "ProxyPort")
        return &values.ProxyPort;
    if (name == "ProxyUseProxy")
        return &values.ProxyUseProxy;
    if (name == "ProxyUsername")
        return &values.ProxyUsername;
    if (name == "ProxyPassword")
        return &values.ProxyPassword;
    if (name == "LoginUserID")
        return &values.LoginUserID;
    if (name == "ProxyUseType")
        return &values.ProxyUseType;
    return nullptr;
}

// The stored password as plain text: sealed values are opened, a plain one
// is taken as it stands (and marked to be sealed).
std::string OpenStoredPassword(const std::string& stored, bool& plainFound)
{
    plainFound = false;
    if (!qm::SecretStore::IsSealed(stored)) {
        // An empty password is not marked, as there is nothing to seal.
        plainFound = !stored.empty();
        return stored;
    }
    char plain[256];
    // A sealed value that cannot be opened gives an empty password, not an error.
    const std::string password = DecryptPassword(plain, sizeof plain, stored.c_str()) < 0 ? "" : plain;
    // Wiped only after the copy into password. OPENSSL_cleanse is used because a plain memset
    // before the return may be optimized away.
    OPENSSL_cleanse(plain, sizeof plain);
    return password;
}

// The sealed form of the password, "" for an empty one; false when it cannot
// be sealed (no secret store), so that nothing is written in the clear.
bool SealedPassword(const std::string& password, std::string& sealed)
{
    // Cleared first, so a failure leaves no earlier value behind.
    sealed.clear();
    if (password.empty())
        return true;
    char buffer[512];
    if (SealPassword(password.c_str(), buffer, sizeof buffer) < 0) {
        WriteLog("WriteCtpSettings: proxy password not saved (no secret store)");
        return false;
    }
    sealed = buffer;
    return true;
}

bool SaveDocument(const qm::xml::Document& doc, const char* name)
{
    const std::string path = CtpConfigPath(name);
    if (doc.SaveFile(path))
        return true;
    WriteLog("CTP config: cannot save %s: %s", path.c_str(), std::strerror(errno));
    return false;
}

// Decimal text read as a number, a fraction allowed, truncated towards zero.
bool ReadTimeValue(const std::string& text, int32_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The range is checked before the cast because converting a double that does not fit is
    // undefined. Written as a negation, the test refuses NaN too. "930.7" gives 930 and "-1.5"
    // gives -1.
    if (end == text.c_str() || *end != '\0' || !(number > -2147483648.0 && number < 2147483648.0))
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

} // namespace

TCtpConfig* CtpConfig()
{
    // CtpStore must exist before anything here is called. The config itself may be null, and the
    // callers in these functions test for that.
    return CtpStore->Config();
}

std::string CtpConfigPath(const char* name)
{
    TCtpConfig* config = CtpConfig();
    // A folder set in the config wins over the registry folder.
    const std::string folder = config && !config->Folder.empty() ? config->Folder : qm::RegistryFolder();
    return folder + "/" + name;
}

int CtpSystemDefaultLcid()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        // The first variable that is set and not empty decides, even when it is not Chinese:
        // LC_ALL=en_US with LANG=zh_CN gives 1033. Comparing five characters lets a suffix such as
        // ".UTF-8" pass.
        return std::strncmp(value, "zh_CN", 5) == 0 || std::strncmp(value, "zh_SG", 5) == 0 ? 2052 : 1033;
    }
    return 1033;
}

const char* CtpConfigSkeleton(int kind)
{
    switch (kind) {
    case 1:
        return kBrokerSkeleton;
    case 2:
        return kSettingsSkeleton;
    // Any kind but 1 and 2 means trading times. CreateConfigSkeleton chooses the file name by the
    // same rule, and the two must stay in step.
    default:
        return kTradingTimeSkeleton;
    }
}

void CreateConfigSkeleton(int kind)
{
    const char* name = kind == 1 ? kCtpBrokerFile : kind == 2 ? kCtpSettingsFile : kCtpTradingTimeFile;
    const std::string path = CtpConfigPath(name);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // Errors are not reported here: the load that follows fails instead.
    if (!qm::os::ReplaceFile(path, CtpConfigSkeleton(kind), 0600))
        WriteLog("CTP config: cannot create %s", path.c_str());
}

// Returns 0 only when both documents are loaded. The broker file comes first; if it fails, the
// settings document stays empty and ReadCtpSettings then returns without touching Values.
int LoadCtpConfig()
{
    TCtpConfig* config = CtpConfig();
    if (!config)
        return -1;
    // Emptied before loading, so a failed load does not leave the previous contents in use.
    config->GroupAddressLines.clear();
    config->BrokerIdSeen.clear();
    config->BrokerDoc.Clear();
    config->SettingsDoc.Clear();
    CreateWhenMissing(1, kCtpBrokerFile);
    std::string text;
    std::string error;
    if (!ReadBrokerText(CtpConfigPath(kCtpBrokerFile), BrokerDeclaration(), text) ||
        !config->BrokerDoc.Load(text, &error)) {
        WriteLog("CTP config: %s not loaded %s", kCtpBrokerFile, error.c_str());
        return -1;
    }
    CreateWhenMissing(2, kCtpSettingsFile);
    if (!config->SettingsDoc.LoadFile(CtpConfigPath(kCtpSettingsFile), &error)) {
        WriteLog("CTP config: %s not loaded %s", kCtpSettingsFile, error.c_str());
        return -1;
    }
    return 0;
}

void ReadCtpSettings()
{
    TCtpConfig* config = CtpConfig();
    qm::xml::Node* root = config ? FilledRoot(config->SettingsDoc) : nullptr;
    if (!root)
        return;
    for (const char* name : kSettingNames) {
        const qm::xml::Node* element = root->FirstElement(name);
        // A missing element keeps the value already in Values.
        if (!element)
            continue;
        // The password takes its own path, as the stored text may be sealed and must be opened
        // first.
        if (std::strcmp(name, "ProxyPassword") == 0) {
            bool plainFound = false;
            config->Values.ProxyPassword = OpenStoredPassword(element->Text(), plainFound);
            config->PasswordNeedsSealing = plainFound;
        } else {
            *ValueOf(config->Values, name) = element->Text();
        }
    }
    // A password kept in the clear by hand or by an older version is sealed
    // in the file at once.
    if (config->PasswordNeedsSealing) {
        std::string sealed;
        qm::xml::Node* element = root->FirstElement("ProxyPassword");
        // If sealing fails, the element and the file keep what they had; the opened password still
        // stands in Values.
        if (SealedPassword(config->Values.ProxyPassword, sealed) && !sealed.empty()) {
            element->SetText(sealed);
            // The mark is dropped only once the sealed text has reached the file.
            if (SaveDocument(config->SettingsDoc, kCtpSettingsFile))
                config->PasswordNeedsSealing = false;
        }
    }
}

// Changes the document in memory only; the caller has to save it.
void WriteCtpSettings()
{
    TCtpConfig* config = CtpConfig();
    qm::xml::Node* root = config ? FilledRoot(config->SettingsDoc) : nullptr;
    if (!root)
        return;
    // LoginUserID is left out, because SaveLoginDefaults writes it.
    for (const char* name :
         {"ProxyIP", "ProxyPort", "ProxyUseProxy", "ProxyUsername", "ProxyPassword", "ProxyUseType"}) {
        qm::xml::Node* element = root->FirstElement(name);
        if (!element)
            continue;
        if (std::strcmp(name, "ProxyPassword") != 0) {
            element->SetText(*ValueOf(config->Values, name));
            continue;
        }
        std::string sealed;
        // When sealing fails the element keeps its old text, so the other settings can still be
        // saved.
        if (SealedPassword(config->Values.ProxyPassword, sealed)) {
            element->SetText(sealed);
            config->PasswordNeedsSealing = false;
        }
    }
}

bool SaveBrokersAndSettings()
{
    TCtpConfig* config = CtpConfig();
    // The broker file is saved first, and a failure there leaves the settings unwritten.
    if (!config || !SaveDocument(config->BrokerDoc, kCtpBrokerFile))
        return false;
    // The lists are refilled only while both combos are set; FreeCtpConfig resets the pointers to
    // null.
    if (config->LoginBrokerCombo && config->LoginGroupCombo)
        LoadLoginBrokerLists(*config->LoginBrokerCombo, *config->LoginGroupCombo);
    WriteCtpSettings();
    return SaveDocument(config->SettingsDoc, kCtpSettingsFile);
}

void SaveLoginDefaults(const std::string& defid, const std::string& defsvr, const std::string& userId)
{
    TCtpConfig* config = CtpConfig();
    qm::xml::Node* root = config ? FilledRoot(config->BrokerDoc) : nullptr;
    if (!root)
        return;
    // Taken by position, not by name, so the Brokers element has to stay the first child of the
    // root. FilledRoot guarantees that there is one.
    qm::xml::Node* brokers = root->FirstChild();
    brokers->SetAttribute("defid", defid);
    brokers->SetAttribute("defsvr", defsvr);
    // The user id is stored only after the broker defaults were saved.
    if (!SaveDocument(config->BrokerDoc, kCtpBrokerFile))
        return;
    qm::xml::Node* settings = FilledRoot(config->SettingsDoc);
    if (!settings)
        return;
    if (qm::xml::Node* user = settings->FirstElement("LoginUserID")) {
        user->SetText(userId);
        SaveDocument(config->SettingsDoc, kCtpSettingsFile);
    }
}

void FreeCtpConfig()
{
    TCtpConfig* config = CtpConfig();
    if (!config)
        return;
    config->GroupAddressLines.clear();
    config->BrokerIdSeen.clear();
    config->SettingsDoc.Clear();
    config->BrokerDoc.Clear();
    // The controls are not owned here, so the pointers are dropped without deleting anything. The
    // trading-time document and its flag stay as they are.
    config->LoginBrokerCombo = nullptr;
    config->LoginGroupCombo = nullptr;
    config->ProxyBrokerCombo = nullptr;
    config->ProxyGroupList = nullptr;
}

int OpenTradingTimeFile()
{
    TCtpConfig* config = CtpConfig();
    if (!config)
        return -1;
    if (config->TradingTimeDocMade)
        return 0;
    // Set before the load, so the file is tried just once. A later call returns 0 even after a
    // failure, meaning only that the load was attempted.
    config->TradingTimeDocMade = true;
    CreateWhenMissing(3, kCtpTradingTimeFile);
    std::string error;
    if (!config->TradingTimeDoc.LoadFile(CtpConfigPath(kCtpTradingTimeFile), &error)) {
        WriteLog("CTP config: %s not loaded %s", kCtpTradingTimeFile, error.c_str());
        return -1;
    }
    return 0;
}

std::vector<TCTPTraTime> LoadTradingTimes()
{
    std::vector<TCTPTraTime> times;
    TCtpConfig* config = CtpConfig();
    // Reads the document filled by OpenTradingTimeFile, which must have run before; otherwise the
    // list is empty.
    qm::xml::Node* root = config ? FilledRoot(config->TradingTimeDoc) : nullptr;
    const qm::xml::Node* table = root ? root->FirstElement("TradingTime") : nullptr;
    if (!table)
        return times;
    for (size_t i = 0; i < table->ChildCount(); ++i) {
        const qm::xml::Node* item = table->Child(i);
        if (item->Name() != "item")
            continue;
        // Zeroed, so an opening or closing time without an element stays 0.
        TCTPTraTime record{};
        // Counts every child, skipped ones included: with an item, another element and an item,
        // the records get 1 and 3.
        record.No = static_cast<int32_t>(i + 1);
        if (const qm::xml::Node* product = item->FirstElement("TraTimeProd"))
            std::snprintf(record.TraTimeProd, sizeof record.TraTimeProd, "%.9s", product->Text().c_str());
        // Builds the names OpenTime1 to OpenTime4 and CloseTime1 to CloseTime4, so index k holds
        // the pair numbered k + 1.
        for (int k = 0; k < 4; ++k) {
            const std::string suffix = std::to_string(k + 1);
            for (auto [name, target] : {std::pair{"OpenTime" + suffix, &record.OpenTime[k]},
                                        std::pair{"CloseTime" + suffix, &record.CloseTime[k]}}) {
                const qm::xml::Node* element = item->FirstElement(name);
                if (element && !ReadTimeValue(element->Text(), *target)) {
                    WriteLog("CTP config: %s holds a time that is not a number", kCtpTradingTimeFile);
                    // An unreadable time ends the whole read: the items before it are returned,
                    // this one and those after it are not.
                    return times;
                }
            }
        }
        times.push_back(record);
    }
    return times;
}
