// Loads arbitrary bytes as the futures broker directory and settings file
// and runs every listing and lookup over them, then a few edits and a save.
// A document that loaded saves to bytes that load again to the same save.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/xml/Xmldoc.h"
#include "ctp/Ctpbrokers.h"
#include "ctp/Ctpconfig.h"
#include "ctp/Install.h"
#include "fuzz/Fuzzkit.h"
#include "tests/support/Keptinstallation.h"

namespace {

// Ends the process through abort rather than assert, so a failed check stops the run even where
// NDEBUG is defined.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// A choice list held in memory, where -1 means nothing is selected. Clear drops the selection
// along with the items, so no index outlives the text it pointed to.
class FuzzChoiceList final : public TCtpChoiceList {
  public:
    void Clear() override { items_.clear(), selected_ = -1; }
    void Add(const std::string& text) override { items_.push_back(text); }
    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Item(int index) const override { return items_.at(static_cast<size_t>(index)); }
    int Selected() const override { return selected_; }
    void Select(int index) override
    {
        // With three items, -1 to 2 pass and 3 aborts; with an empty list only -1 passes.
        Check(index >= -1 && index < Count());
        selected_ = index;
    }

  private:
    std::vector<std::string> items_;
    int selected_ = -1;
};

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before a loader opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string& home = qm::fuzz::FuzzHome("ctpconfig");
    static const bool installed = [] {
        InstallCtp(qm::testsupport::KeptInstallation());
        return true;
    }();
    (void)installed;
    TCtpConfig* config = CtpConfig();
    Check(config != nullptr);
    config->Folder = home;

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    qm::xml::Document doc;
    if (doc.Load(bytes)) {
        const std::string saved = doc.Save();
        qm::xml::Document again;
        Check(again.Load(saved));
        // The second save is compared with the first, not with the input, so saving may change the
        // layout of the bytes once but must then be stable.
        Check(again.Save() == saved);
    }

    // Both files get the same bytes, so one input reaches both readers.
    WriteFile(CtpConfigPath(kCtpBrokerFile), data, size);
    WriteFile(CtpConfigPath(kCtpSettingsFile), data, size);
    if (LoadCtpConfig() != 0)
        return 0;
    FuzzChoiceList brokers, groups, proxyBrokers, proxyGroups;
    LoadLoginBrokerLists(brokers, groups);
    ReadCtpSettings();
    FillBrokerCombo(proxyBrokers);
    for (int i = 0; i < proxyBrokers.Count(); ++i) {
        const std::string text = proxyBrokers.Item(i);
        FillServerGroupCombo(text);
        // The lookup's result is ignored: if it sets nothing, the empty text is what gets
        // selected.
        std::string network;
        (void)GetBrokerLoginDefaults(BrokerIdOfText(text), network);
        SelectServerGroup(network);
        // Emptied for each broker, so that the first item below cannot be a group left from the
        // broker before.
        proxyGroups.Clear();
        LoadBrokerGroups(proxyGroups, BrokerIdOfText(text), true);
        // Item(0) would throw on an empty list.
        if (proxyGroups.Count() > 0) {
            const std::string group = proxyGroups.Item(0);
            (void)EditFrontAddress(1, BrokerIdOfText(text), group, "1,tcp://127.0.0.1:1", "");
            (void)EditFrontAddress(3, BrokerIdOfText(text), group, "2,tcp://127.0.0.1:2",
                                   "tcp://127.0.0.1:1");
            (void)EditServerGroup(2, group, text);
        }
        (void)EditServerGroup(1, "fuzz", text);
    }
    (void)EditBroker(1, "fuzz", "fuzz", "", "", "");
    (void)EditBroker(3, "fuzz2", "fuzz", "fuzz(fuzz)", "", "");
    (void)SaveBrokersAndSettings();
    FreeCtpConfig();
    return 0;
}
