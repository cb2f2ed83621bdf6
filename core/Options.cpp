/*
 * Moves the program's settings between global structs and the stored ini sections through one list
 * of rows. Each row ties a set, section and key to a member's address and its default, and may add
 * a gate; ForEachOptionRow walks the built-in rows and then the registered tables, and reading,
 * saving and resetting are visits over that walk. The machine set is read from the root ini, the
 * user and chart-trading sets from the user ini. Values that a row cannot express are worked out
 * after the rows are read, in ReadMachineSpecials and ReadUserSpecials. OptionHooks lets other
 * code supply values and actions; an unset hook is skipped or counts as false or empty.
 */
#include "core/Options.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Regini.h"
#include "core/Rights.h"

TMachineOptions MachineOptions;
// A lone integer with a row of its own. It needs kClientAtsModeDefault because a row points at its
// default, and here there is no struct of defaults to point into.
int32_t ClientAtsMode = 0;
TWebPageOptions WebPages;
TTraderApiOptions TraderApi;
TOrderRequestOptions OrderRequest;
TLongPriceDepthOptions LongPriceDepth;
TAlertOptions Alerts;
TWindowOptions WindowOptions;
TOrderKeyOptions OrderKeys;
TDownloadStamps DownloadStamps;
// Bound to no built-in row: SaveUpdateActionTime writes it under the profile's own section, and 0
// means there is nothing to write.
int32_t UpdateActionTime = 0;

const char* const kUpgradeInfoUrl = "http://upgrade.quelmont.example/autoupgrade/vq/quelmont_upgrade.inf";
// ReadMachineSpecials passes the count 5 as a literal, so a change of the array's size has to be
// made there too.
const char* const kCloudProfileServers[5] = {
    "https://profile1.quelmont.example", "https://profile2.quelmont.example",
    "https://profile3.quelmont.example", "https://profile4.quelmont.example",
    "https://profile5.quelmont.example",
};

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kOrderRequest = "OrderRequest";
constexpr const char* kLongPriceDepth = "LongPriceDepth";
// Only read, as the fallback for Level1 and Level2; saving writes to kLongPriceDepth.
constexpr const char* kLongPriceQueue = "LongPriceQueue";
constexpr const char* kTraderApi = "TraderAPI";

// The defaults the fixed rows restore and a reset puts back.
const TMachineOptions kMachineDefaults{};
const int32_t kClientAtsModeDefault = 0;
const TWebPageOptions kWebPageDefaults{};
const TTraderApiOptions kTraderApiDefaults{};
const TOrderRequestOptions kOrderRequestDefaults{};
const TLongPriceDepthOptions kLongPriceDepthDefaults{};
const TAlertOptions kAlertDefaults{};
const TWindowOptions kWindowDefaults{};
const TOrderKeyOptions kOrderKeyDefaults{};
const TDownloadStamps kDownloadStampDefaults{};

// An unset hook counts as false: without isSingleWindow the layout is not single-window, and
// without hasProfile there is no cloud profile.
bool HookTrue(const std::function<bool()>& hook)
{
    return hook && hook();
}

void RunHook(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

// The gates of the rows: the user's rights, and the layout.
bool MaxOrderValueAllowed()
{
    return HasRight(Right::OrderValueLimit);
}
bool MarketOrdersAllowed()
{
    return HasRight(Right::ClientMarketOrder);
}
bool QuickCloseAllowed()
{
    // Both rights are needed; the quick-close right alone leaves the gate shut.
    return HasRight(Right::ClientMarketOrder) && HasRight(Right::QuickClose);
}
bool NotSingleWindow()
{
    return !HookTrue(OptionHooks().isSingleWindow);
}
bool OneKeyCloseAllowed()
{
    // When this gate is shut NewOneKeyClose falls to its default, while NewOneKeyTicks, gated by
    // the layout alone, is still read.
    return HasRight(Right::OneKeyClose) && NotSingleWindow();
}

using enum TOptionDefault;
using enum TGateMiss;
using enum TOptionUse;

// Machine rows in the order they are read.
template <typename T>
constexpr TOptionRow MachineRow(const char* name, T& member, const T& defaultValue,
                                TOptionDefault kind = Carried)
{
    // The row keeps addresses of the member and of the default, not copies, so both must live as
    // long as the row does.
    return OptionRow(TOptionSet::Machine, kGeneral, name, member, defaultValue, kind);
}
template <typename T> constexpr TOptionRow Page(const char* name, T& member, const T& defaultValue)
{
    // Pages are fixed: a page missing from the ini returns to its default instead of keeping the
    // value read before.
    return OptionRow(TOptionSet::Machine, kGeneral, name, member, defaultValue, Fixed);
}
template <typename T>
constexpr TOptionRow General(const char* name, T& member, const T& defaultValue,
                             TOptionDefault kind = Carried, bool (*gate)() = nullptr, TGateMiss miss = Keep,
                             TOptionUse use = ReadAndSave)
{
    // The section has the same name as that of the machine rows. The set keeps them apart, as user
    // rows go through the user ini and machine rows through the root ini.
    return OptionRow(TOptionSet::User, kGeneral, name, member, defaultValue, kind, gate, miss, use);
}
template <typename T>
constexpr TOptionRow Order(const char* name, T& member, const T& defaultValue, TOptionDefault kind = Carried,
                           bool (*gate)() = nullptr, TGateMiss miss = Keep)
{
    return OptionRow(TOptionSet::User, kOrderRequest, name, member, defaultValue, kind, gate, miss);
}

// The member's name is also the stored key, so renaming a member loses the values already saved
// under the old name. __VA_OPT__ drops the comma when no more arguments follow, which lets the
// function's own defaults apply: QM_MACHINE(GUID, Fixed) passes a kind, QM_MACHINE(HelpLink) stays
// Carried.
#define QM_MACHINE(name, ...)                                                                                \
    MachineRow(#name, MachineOptions.name, kMachineDefaults.name __VA_OPT__(, ) __VA_ARGS__)
#define QM_PAGE(name) Page(#name, WebPages.name, kWebPageDefaults.name)
#define QM_ORDER(name, ...)                                                                                  \
    Order(#name, OrderRequest.name, kOrderRequestDefaults.name __VA_OPT__(, ) __VA_ARGS__)
#define QM_ALERT(name, ...) General(#name, Alerts.name, kAlertDefaults.name __VA_OPT__(, ) __VA_ARGS__)
#define QM_WINDOW(name, ...)                                                                                 \
    General(#name, WindowOptions.name, kWindowDefaults.name __VA_OPT__(, ) __VA_ARGS__)
#define QM_KEY(name, ...) General(#name, OrderKeys.name, kOrderKeyDefaults.name __VA_OPT__(, ) __VA_ARGS__)
// The key is passed apart from the member because the file names sit in an array. The rows are
// read-only, so SaveUserOptions leaves the stored file names alone.
#define QM_SOUND(name, index)                                                                                \
    General(name, Alerts.SoundSettings[index].fileName, kAlertDefaults.SoundSettings[index].fileName, Fixed, \
            nullptr, Keep, ReadOnly)
// Read with the user rows but written by SaveLogoutSettings, which spells the same keys by hand;
// the two must agree.
#define QM_STAMP(name)                                                                                       \
    General(#name, DownloadStamps.name, kDownloadStampDefaults.name, Fixed, nullptr, Keep, ReadOnly)

// The use of a row tells who else handles its value: the SaveOnly rows here are filled by
// ReadUserSpecials after the read, and ReadOnly rows are passed over by SaveOptionRows. A gated
// row also needs a fitting miss: Default resets the member when the gate is shut, Keep leaves it
// as it is, and ReadAnyway reads it regardless, so that the gate only holds back the save.
const TOptionRow kBuiltinRows[] = {
    // Machine set, section "General" unless named.
    QM_MACHINE(EnableChartOrder),
    QM_MACHINE(EnableChartOrder2),
    QM_MACHINE(EnableChartOrder3),
    QM_MACHINE(EnableTestMenu),
    QM_MACHINE(EnableTestSinicism),
    QM_MACHINE(EnableChartFullFunctions),
    QM_MACHINE(EnableFileTicker),
    QM_MACHINE(MarginMode),
    QM_MACHINE(NewPriceTree),
    QM_MACHINE(AllowChangeOrderAddQty),
    QM_MACHINE(DisableSimpleStyle),
    QM_MACHINE(SpeedTestLink),
    QM_MACHINE(GUID, Fixed),
    OptionRow(TOptionSet::Machine, "Login", "ExternalLocalIP", MachineOptions.ExternalLocalIP,
              kMachineDefaults.ExternalLocalIP),
    QM_MACHINE(CataLogReqMD5, Fixed),
    QM_MACHINE(HelpLink),
    QM_PAGE(SingleOrderLogPage),
    QM_PAGE(AllOrderLogPage),
    QM_PAGE(ApprovalLogPage),
    QM_PAGE(AccSrchPage),
    QM_PAGE(CustInfoPage),
    QM_PAGE(PosDistPage),
    QM_PAGE(ReportOrderPage),
    QM_PAGE(TradeReportPage),
    QM_PAGE(MarginCallPage),
    QM_PAGE(WhatIfCallPage),
    QM_PAGE(MarginCutPage),
    QM_PAGE(OpenTradeReport),
    QM_MACHINE(AutoOddLotOrder),
    QM_MACHINE(MainTopmost),
    MachineRow("ClientAtsMode", ClientAtsMode, kClientAtsModeDefault),
    QM_MACHINE(TradeTableUpdateInterval),
    QM_MACHINE(SplitOrderMaxLots),
    QM_MACHINE(SplitOrderGatewayType),
    QM_MACHINE(AutoSize),
    QM_MACHINE(ClientAutoOpenClose),
    QM_MACHINE(InternalDdePrice),
    OptionRow(TOptionSet::Machine, kTraderApi, "OrderAddress", TraderApi.OrderAddress,
              kTraderApiDefaults.OrderAddress),
    OptionRow(TOptionSet::Machine, kTraderApi, "OrderPort", TraderApi.OrderPort,
              kTraderApiDefaults.OrderPort),
    OptionRow(TOptionSet::Machine, kTraderApi, "PriceAddress", TraderApi.PriceAddress,
              kTraderApiDefaults.PriceAddress),
    OptionRow(TOptionSet::Machine, kTraderApi, "PricePort", TraderApi.PricePort,
              kTraderApiDefaults.PricePort),
    QM_MACHINE(AutoRelogin),

    // User set: order requests and the depth bands.
    QM_ORDER(MaxQty, Fixed),
    QM_ORDER(MaxSnapQty, Fixed),
    QM_ORDER(ManOrMinValRange, Fixed),
    QM_ORDER(MaxOrderValue, Fixed, MaxOrderValueAllowed, Default),
    QM_ORDER(PriceDev, Fixed),
    QM_ORDER(SnapQtyByMax),
    QM_ORDER(ResetAfterSend),
    QM_ORDER(ResetAccNoAfterSend),
    // Level1 and Level2 fall back to an older section when read (see below).
    OptionRow(TOptionSet::User, kLongPriceDepth, "Level1", LongPriceDepth.Level1,
              kLongPriceDepthDefaults.Level1, Fixed, nullptr, Keep, SaveOnly),
    OptionRow(TOptionSet::User, kLongPriceDepth, "Level2", LongPriceDepth.Level2,
              kLongPriceDepthDefaults.Level2, Fixed, nullptr, Keep, SaveOnly),
    OptionRow(TOptionSet::User, kLongPriceDepth, "MaxDepth", LongPriceDepth.MaxDepth,
              kLongPriceDepthDefaults.MaxDepth),

    // Alerts and sounds.
    QM_ALERT(RequestDoneAlert),
    QM_ALERT(RequestErrorAlert),
    QM_ALERT(TradeAlert),
    QM_ALERT(AETradeAlert, Carried, nullptr, Keep, SaveOnly),
    QM_ALERT(InitiatorTradeAlert, Carried, nullptr, Keep, SaveOnly),
    QM_ALERT(TradeSaveMsg),
    QM_ALERT(AETradeSaveMsg, Carried, nullptr, Keep, SaveOnly),
    QM_ALERT(InitiatorTradeSaveMsg, Carried, nullptr, Keep, SaveOnly),
    QM_ALERT(TradeSound),
    QM_ALERT(AETradeSound, Carried, nullptr, Keep, SaveOnly),
    QM_ALERT(InitiatorTradeSound, Carried, nullptr, Keep, SaveOnly),
    QM_ALERT(ErrorSound),
    QM_ALERT(ConfirmSound),
    QM_ALERT(AcceptedSound),
    QM_ALERT(ProfitSound),
    QM_ALERT(LossSound),
    QM_ALERT(MgnAlertSound1, Carried, nullptr, Keep, ReadOnly),
    QM_ALERT(MgnAlertSound2, Carried, nullptr, Keep, ReadOnly),
    QM_ALERT(NewApprovalSound),
    QM_SOUND("TradeSoundFile", sndTrade),
    QM_SOUND("AETradeSoundFile", sndAETrade),
    QM_SOUND("InitiatorTradeSoundFile", sndInitiatorTrade),
    QM_SOUND("ErrorSoundFile", sndError),
    QM_SOUND("ConfirmSoundFile", sndConfirm),
    QM_SOUND("AcceptedSoundFile", sndAccepted),
    QM_SOUND("ProfitSoundFile", sndProfit),
    QM_SOUND("LossSoundFile", sndLoss),
    QM_SOUND("MgnAlertSoundFile1", sndMgnAlert1),
    QM_SOUND("MgnAlertSoundFile2", sndMgnAlert2),
    QM_SOUND("NewApprovalSoundFile", sndNewApproval),

    // Windows, grids and order behaviour.
    QM_WINDOW(BuySellHotKey),
    QM_WINDOW(CursorActivateOrderBox),
    QM_WINDOW(WebPriceNewWin),
    QM_WINDOW(ClickMethod),
    QM_WINDOW(OrderConfirm),
    QM_WINDOW(AutoColumnPadding, Carried, nullptr, Keep, ReadOnly),
    QM_WINDOW(AutoRowPadding, Carried, nullptr, Keep, ReadOnly),
    QM_WINDOW(ReloginIntv),
    QM_WINDOW(CheckIdle),
    QM_WINDOW(IdleTimeMin),
    QM_WINDOW(NetPosColMode, Carried, nullptr, Keep, ReadOnly),
    QM_WINDOW(MaxAccNoLookup, Carried, nullptr, Keep, ReadOnly),
    QM_WINDOW(AccNoLookupFile, Fixed, nullptr, Keep, ReadOnly),
    QM_WINDOW(EnableAlertSystemTime),
    QM_WINDOW(AddLinkedCodeToPrice, Carried, nullptr, Keep, ReadOnly),
    QM_WINDOW(EnablePriceWheel),
    QM_WINDOW(HideStockAveragePrice),
    QM_WINDOW(EnableCheckSync),
    QM_WINDOW(EditColumnOff),
    QM_WINDOW(FocusRowOff),
    QM_WINDOW(TableColorOff),
    QM_WINDOW(ApprovalNotPopup, Fixed, nullptr, Keep, ReadOnly),
    QM_WINDOW(ApprovalAutoFollow, Fixed, nullptr, Keep, ReadOnly),
    QM_WINDOW(ShortSellAlert),
    QM_WINDOW(CrossOrderAlert),
    QM_WINDOW(ClosePMarketPrice),
    QM_WINDOW(ChangOrderSAllPrice),
    QM_WINDOW(PosPasteNetQty),
    QM_WINDOW(ShowProductExpDate),
    QM_WINDOW(NewOneKeyClose, Carried, OneKeyCloseAllowed, Default),
    QM_WINDOW(NewOneKeyTicks, Carried, NotSingleWindow, ReadAnyway),

    // Order hot keys, download stamps and the simulated market orders.
    QM_KEY(OrderHKDelBuy),
    QM_KEY(OrderHKDelSell),
    QM_KEY(OrderHKDelAll),
    QM_KEY(OrderHKDelLast),
    QM_KEY(OrderHKFollowBid),
    QM_KEY(OrderHKFollowSell),
    QM_KEY(OrderHKFollowBuy),
    QM_KEY(OrderHKFollowAsk),
    QM_KEY(OrderHKQClosePos),
    QM_KEY(OrderHKReverse),
    QM_STAMP(CataMenuLastUpdate),
    QM_STAMP(BrokerLastUpdate),
    QM_STAMP(NewProfileLastUpdate),
    QM_KEY(EnableClientMarketOrder, Carried, MarketOrdersAllowed, Default),
    QM_KEY(ClientMarketOrderTicks, Carried, MarketOrdersAllowed, Keep),
    QM_KEY(EnableQuickClose, Carried, QuickCloseAllowed, Default),
};

#undef QM_MACHINE
#undef QM_PAGE
#undef QM_ORDER
#undef QM_ALERT
#undef QM_WINDOW
#undef QM_KEY
#undef QM_SOUND
#undef QM_STAMP

// A folder's table of rows and how many installations registered it.
struct TRegisteredRows {
    // Only a view: the array behind it must outlive the registration.
    std::span<const TOptionRow> rows;
    // Starts at 1 with the first installation; the table is dropped when it comes back to 0.
    int registrations = 0;
};

std::vector<TRegisteredRows>& RegisteredTables()
{
    // Built on the first call, so a registration made during static initialisation finds it ready.
    static std::vector<TRegisteredRows> tables;
    return tables;
}

// Two tables are the same when they start at the same address and have the same length; equal rows
// in another array make a second table. The iterator holds only until a table is added or removed.
std::vector<TRegisteredRows>::iterator FindRegistered(std::span<const TOptionRow> rows)
{
    std::vector<TRegisteredRows>& tables = RegisteredTables();
    return std::find_if(tables.begin(), tables.end(), [rows](const TRegisteredRows& table) {
        return table.rows.data() == rows.data() && table.rows.size() == rows.size();
    });
}

// Longer text is cut to N - 1 characters so that the terminator fits: in a buffer of 4, "abcdef"
// becomes "abc".
template <size_t N> void CopyText(char (&buffer)[N], std::string_view text)
{
    const size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// The same cut for a buffer whose size is known only at run time, as a Buffer row carries it. The
// size must be at least 1, because size - 1 is unsigned.
void CopyText(char* buffer, size_t size, std::string_view text)
{
    const size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// Doubles are kept as decimal text, independent of the user's locale.
std::string DoubleText(double value)
{
    // to_chars writes the shortest text that reads back as the same double, 0.1 as "0.1", in fewer
    // than 64 characters. It adds no terminator, so the string is built up to result.ptr.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The leading number of the text, 0 when it has none (C conversion rules).
double TextToDouble(std::string_view text)
{
    // from_chars accepts neither leading blanks nor a plus sign, so both are removed first: "
    // +1.5x" gives 1.5, and the rest is ignored.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    // Text without a number and a number beyond the range of double both end here.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return 0;
    return value;
}

// The cast is unchecked, so T must be the type that the row's Kind stands for. ApplyDefault,
// ReadRow and SaveRow each keep that pairing in their switch, and a new Kind needs a case in all
// three.
template <typename T> T& As(void* address)
{
    return *static_cast<T*>(address);
}
template <typename T> const T& As(const void* address)
{
    return *static_cast<const T*>(address);
}

// Copies the default into the member.
void ApplyDefault(const TOptionRow& row)
{
    const TOptionField& field = row.member;
    switch (field.kind) {
    case TOptionField::Kind::Flag:
        As<bool>(field.address) = As<bool>(row.defaultValue);
        break;
    case TOptionField::Kind::Int:
        As<int32_t>(field.address) = As<int32_t>(row.defaultValue);
        break;
    case TOptionField::Kind::Word:
        As<uint16_t>(field.address) = As<uint16_t>(row.defaultValue);
        break;
    case TOptionField::Kind::Byte:
        As<uint8_t>(field.address) = As<uint8_t>(row.defaultValue);
        break;
    case TOptionField::Kind::Double:
        As<double>(field.address) = As<double>(row.defaultValue);
        break;
    case TOptionField::Kind::Text:
        As<std::string>(field.address) = As<std::string>(row.defaultValue);
        break;
    case TOptionField::Kind::Buffer:
        // An array cannot be assigned, so the text is copied, cut to the member's size; the
        // default must be a terminated string.
        CopyText(static_cast<char*>(field.address), field.size, static_cast<const char*>(row.defaultValue));
        break;
    }
}

// A missing value reads as the member's current value (carried) or its
// default (fixed).
void ReadRow(const TOptionRow& row, const TRegIniFile& ini)
{
    // Putting the default in first lets the code below treat both kinds alike, with the member's
    // present value as the fallback. With 5 in the member, a default of 0 and no stored key, a
    // fixed row gives 0 and a carried row keeps 5, even if that 5 came from an earlier read.
    if (row.defaultKind == Fixed)
        ApplyDefault(row);
    const TOptionField& field = row.member;
    switch (field.kind) {
    case TOptionField::Kind::Flag:
        As<bool>(field.address) = ini.ReadBool(row.section, row.name, As<bool>(field.address));
        break;
    case TOptionField::Kind::Int:
        As<int32_t>(field.address) = ini.ReadInteger(row.section, row.name, As<int32_t>(field.address));
        break;
    case TOptionField::Kind::Word:
        As<uint16_t>(field.address) =
            static_cast<uint16_t>(ini.ReadInteger(row.section, row.name, As<uint16_t>(field.address)));
        break;
    case TOptionField::Kind::Byte:
        As<uint8_t>(field.address) =
            static_cast<uint8_t>(ini.ReadInteger(row.section, row.name, As<uint8_t>(field.address)));
        break;
    case TOptionField::Kind::Double:
        // The value is stored as text, so the fallback is turned into text too and comes back as
        // the same number.
        As<double>(field.address) =
            TextToDouble(ini.ReadString(row.section, row.name, DoubleText(As<double>(field.address))));
        break;
    case TOptionField::Kind::Text:
        As<std::string>(field.address) =
            ini.ReadString(row.section, row.name, As<std::string>(field.address));
        break;
    case TOptionField::Kind::Buffer: {
        char* buffer = static_cast<char*>(field.address);
        CopyText(buffer, field.size, ini.ReadString(row.section, row.name, buffer));
        break;
    }
    }
}

void SaveRow(const TOptionRow& row, TRegIniFile& ini)
{
    const TOptionField& field = row.member;
    switch (field.kind) {
    case TOptionField::Kind::Flag:
        ini.WriteBool(row.section, row.name, As<bool>(field.address));
        break;
    case TOptionField::Kind::Int:
        ini.WriteInteger(row.section, row.name, As<int32_t>(field.address));
        break;
    case TOptionField::Kind::Word:
        ini.WriteInteger(row.section, row.name, As<uint16_t>(field.address));
        break;
    case TOptionField::Kind::Byte:
        ini.WriteInteger(row.section, row.name, As<uint8_t>(field.address));
        break;
    case TOptionField::Kind::Double:
        ini.WriteString(row.section, row.name, DoubleText(As<double>(field.address)));
        break;
    case TOptionField::Kind::Text:
        ini.WriteString(row.section, row.name, As<std::string>(field.address));
        break;
    case TOptionField::Kind::Buffer:
        ini.WriteString(row.section, row.name, static_cast<const char*>(field.address));
        break;
    }
}

// Page names log nothing; the speed-test address is shown on the Debug window.
void ReadMachineSpecials()
{
    DebugPrint("Last_myip:%s", MachineOptions.SpeedTestLink);
    // These hooks run after the machine rows are read, since applyMainTopmost is handed the value
    // just loaded.
    const TOptionHooks& hooks = OptionHooks();
    if (hooks.applyMainTopmost)
        hooks.applyMainTopmost(MachineOptions.MainTopmost);
    RunHook(hooks.requestProfileProbe);
    if (hooks.setCloudProfileServers)
        hooks.setCloudProfileServers(kCloudProfileServers, 5);
}

// Must follow ReadOptionRows for the user set: it derives values from members which that pass has
// filled, and sets those whose rows are SaveOnly.
void ReadUserSpecials(const TRegIniFile& ini)
{
    // Older installations kept the band limits in "LongPriceQueue".
    LongPriceDepth.Level1 =
        ini.ReadInteger(kLongPriceDepth, "Level1",
                        ini.ReadInteger(kLongPriceQueue, "Level1", kLongPriceDepthDefaults.Level1));
    // The inner read is the fallback of the outer one: the new section wins, then the old one,
    // then the default. With 3 in LongPriceQueue alone the result is 3, and the next save puts it
    // in LongPriceDepth.
    LongPriceDepth.Level2 =
        ini.ReadInteger(kLongPriceDepth, "Level2",
                        ini.ReadInteger(kLongPriceQueue, "Level2", kLongPriceDepthDefaults.Level2));

    // The AE and initiator trades follow the trade settings.
    Alerts.AETradeAlert = Alerts.InitiatorTradeAlert = Alerts.TradeAlert;
    Alerts.AETradeSaveMsg = Alerts.InitiatorTradeSaveMsg = Alerts.TradeSaveMsg;
    Alerts.AETradeSound = Alerts.InitiatorTradeSound = Alerts.TradeSound;
    // SoundSettings is indexed by the snd values, so this list must stand in their order; a new
    // sound needs its switch at the matching place.
    const bool enabled[kSoundCount] = {Alerts.TradeSound,     Alerts.TradeSound,      Alerts.TradeSound,
                                       Alerts.ErrorSound,     Alerts.ConfirmSound,    Alerts.AcceptedSound,
                                       Alerts.ProfitSound,    Alerts.LossSound,       Alerts.MgnAlertSound1,
                                       Alerts.MgnAlertSound2, Alerts.NewApprovalSound};
    for (int sound = 0; sound < kSoundCount; ++sound)
        Alerts.SoundSettings[sound].enabled = enabled[sound];

    // Without a cloud profile the next downloads start afresh.
    if (!HookTrue(OptionHooks().hasProfile))
        DownloadStamps = {};
    // Filled after the stamps may have been cleared, as the clearing would wipe it. Without a
    // stored domain the present one is taken, so the last domain then equals the current one.
    const std::string domain = OptionHooks().chartWebDomain ? OptionHooks().chartWebDomain() : std::string();
    CopyText(DownloadStamps.ChartWebDomain_Last, ini.ReadString(kGeneral, "ChartWebDomain_Last", domain));
}

// The role's preset desktop for a user key that has none yet.
void ImportRoleDesktop()
{
    if (!OptionHooks().importRoleDesktop)
        return;
    // The first match decides: a user with both Derivatives and Securities gets 'f'. With none of
    // these rights it stays 0 and the hook is not called.
    char role = 0;
    if (HasRight(Right::Derivatives))
        role = 'f';
    else if (HasRight(Right::OptionTrading) || HasRight(Right::OptionPositions))
        role = 'o';
    else if (HasRight(Right::Securities))
        role = 's';
    if (role != 0)
        OptionHooks().importRoleDesktop(role);
}

} // namespace

void RegisterOptionRows(qm::Installation& program, std::span<const TOptionRow> rows)
{
    // A table that is registered again is counted, not added, or its rows would be visited twice.
    // Two installations bring the count to 2, and the table stays until both are uninstalled.
    const auto found = FindRegistered(rows);
    if (found != RegisteredTables().end())
        ++found->registrations;
    else
        RegisteredTables().push_back({rows, 1});
    program.OnUninstall([rows] {
        // Looked up afresh, since an iterator kept from the registration may no longer be valid
        // once other tables have come or gone.
        const auto table = FindRegistered(rows);
        if (table != RegisteredTables().end() && --table->registrations == 0)
            RegisteredTables().erase(table);
    });
}

// The built-in rows come first, then the tables in the order of their entries. The visitor must
// not register or remove a table, as that would change the vector being walked.
void ForEachOptionRow(const std::function<void(const TOptionRow&)>& visit)
{
    for (const TOptionRow& row : kBuiltinRows)
        visit(row);
    for (const TRegisteredRows& table : RegisteredTables())
        for (const TOptionRow& row : table.rows)
            visit(row);
}

void ReadOptionRows(TOptionSet set, const TRegIniFile& ini)
{
    ForEachOptionRow([&](const TOptionRow& row) {
        if (row.set != set || row.use == SaveOnly)
            return;
        // ReadAnyway skips the gate. Otherwise a shut gate leaves the stored value unread: without
        // the right MaxOrderValue returns to its default, while ClientMarketOrderTicks keeps what
        // it has.
        if (row.gate && row.miss != ReadAnyway && !row.gate()) {
            if (row.miss == Default)
                ApplyDefault(row);
            return;
        }
        ReadRow(row, ini);
    });
}

void SaveOptionRows(TOptionSet set, TRegIniFile& ini)
{
    ForEachOptionRow([&](const TOptionRow& row) {
        // A shut gate leaves the stored value untouched, whatever the row's miss says, so the old
        // setting is still there when a right comes back.
        if (row.set == set && row.use != ReadOnly && (!row.gate || row.gate()))
            SaveRow(row, ini);
    });
}

void ResetOptionRows()
{
    // Set, use and gate are not looked at: carried, read-only and gated rows return to their
    // defaults too.
    ForEachOptionRow(ApplyDefault);
}

// One shared object handed out by reference; hooks are set by assigning to its members, before the
// read or save that is to use them.
TOptionHooks& OptionHooks()
{
    static TOptionHooks hooks;
    return hooks;
}

void ReadGeneralSettings()
{
    SetRegRoot("quelmont");
    TRegIniPtr ini = OpenRootIni();
    if (!ini)
        return;
    // The upgrade component is a Windows installer; this build has none to
    // hand kUpgradeInfoUrl to.
    if (OptionHooks().mainTopmost)
        MachineOptions.MainTopmost = OptionHooks().mainTopmost();
    // MainTopmost has to be taken from the hook before this read: its row is carried, so an ini
    // without the key keeps the hook's value, and a stored key overrides it.
    ReadOptionRows(TOptionSet::Machine, *ini);
    ReadMachineSpecials();
    (void)CloseIni(std::move(ini)); // only read: nothing to save
}

void ReadUserOptions()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    ReadOptionRows(TOptionSet::User, *ini);
    ReadUserSpecials(*ini);
    // Removes the section on each read, so unlike ReadChartTradingSettings this function changes
    // the ini it has opened.
    ini->EraseSection("Catagory");
    (void)CloseIni(std::move(ini)); // a failed save is in the program log

    // The user ini is closed by now, and ReadChartTradingSettings opens it anew. The hooks that
    // follow run with the user's options already in place.
    ImportRoleDesktop();
    const TOptionHooks& hooks = OptionHooks();
    RunHook(hooks.resetDesktopProperties);
    RunHook(hooks.loadBrokerColors);
    RunHook(hooks.prodDevLoad);
    RunHook(hooks.fiAlertLoad);
    ReadChartTradingSettings();
}

void SaveUserOptions()
{
    TRegIniPtr ini = OpenUserIni();
    if (ini) {
        SaveOptionRows(TOptionSet::User, *ini);
        (void)CloseIni(std::move(ini)); // a failed save is in the program log
    }
    // Stands outside the block because the action time goes to the root ini; it is saved even when
    // the user ini does not open.
    SaveUpdateActionTime();
}

void ReadChartTradingSettings()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    // No built-in row belongs to this set. Its rows come from registered tables, and with none
    // registered nothing is read.
    ReadOptionRows(TOptionSet::ChartTrading, *ini);
    (void)CloseIni(std::move(ini)); // only read: nothing to save
}

void SaveChartTradingSettings()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    // Writes this set alone, leaving the user's other options as they are stored.
    SaveOptionRows(TOptionSet::ChartTrading, *ini);
    (void)CloseIni(std::move(ini)); // a failed save is in the program log
}

void SaveLogoutSettings()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    // Stored for ReadUserSpecials, which loads it as ChartWebDomain_Last at the next read; without
    // the hook the stored text is empty.
    const std::string domain = OptionHooks().chartWebDomain ? OptionHooks().chartWebDomain() : std::string();
    ini->WriteString(kGeneral, "ChartWebDomain_Last", domain);
    ini->WriteInteger(kGeneral, "CataMenuLastUpdate", DownloadStamps.CataMenuLastUpdate);
    ini->WriteInteger(kGeneral, "BrokerLastUpdate", DownloadStamps.BrokerLastUpdate);
    ini->WriteInteger(kGeneral, "NewProfileLastUpdate", DownloadStamps.NewProfileLastUpdate);
    (void)CloseIni(std::move(ini)); // a failed save is in the program log
    SaveUpdateActionTime();
    RunHook(OptionHooks().fiAlertSave);
}

void SaveAutoRelogin()
{
    TRegIniPtr ini = OpenRootIni();
    if (!ini)
        return;
    // Writes the single key, so the other machine settings stay as stored even if their members
    // have changed since the read.
    ini->WriteBool(kGeneral, "AutoRelogin", MachineOptions.AutoRelogin);
    (void)CloseIni(std::move(ini)); // a failed save is in the program log
}

void SaveUpdateActionTime()
{
    if (UpdateActionTime == 0)
        return;
    TRegIniPtr ini = OpenRootIni();
    if (!ini)
        return;
    const std::string systemId =
        OptionHooks().profileSystemId ? OptionHooks().profileSystemId() : std::string();
    char section[128];
    // The id is held to 100 characters, so with the 8 of the prefix and the terminator the section
    // takes at most 109 of the 128 bytes.
    snprintf(section, sizeof section, "Profile\\%.100s", SafeRegKeyName(systemId, 100).c_str());
    ini->WriteInteger(section, "UpdateActionTime", UpdateActionTime);
    (void)CloseIni(std::move(ini)); // a failed save is in the program log
}

namespace qm::testing {

void ResetOptions()
{
    // Whole structs are assigned because some members have no built-in row, such as
    // ChartWebDomain_Last and the enabled flags of SoundSettings, and a reset of the rows would
    // miss them. The objects stay where they are, so the addresses held by the rows remain valid.
    MachineOptions = {};
    ClientAtsMode = 0;
    WebPages = {};
    TraderApi = {};
    OrderRequest = {};
    LongPriceDepth = {};
    Alerts = {};
    WindowOptions = {};
    OrderKeys = {};
    DownloadStamps = {};
    UpdateActionTime = 0;
    ResetOptionRows(); // the rows of other folders
    // Empties the hooks but not the registered tables, which go with the installations that
    // brought them.
    OptionHooks() = {};
}

} // namespace qm::testing
