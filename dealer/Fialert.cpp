/*
 * Holds the alert nodes and decides when one fires. FIAlertPoll asks for the margin of watched
 * accounts that have no record, and FIAlertCheckAcc takes the replies: it updates a copy of a
 * node, settles whether to rearm or alert, and stores the copy back by its key. FIAlertCreate has
 * to run first; without a list the other functions do nothing or return -1. The options and the
 * numbering live beside the list in the store and outlast it.
 */
#include "dealer/Fialert.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "core/Vcltimer.h"
#include "dealer/Accmgndata.h"
#include "dealer/Accmgntbl.h"
#include "links/Clicall.h"
#include "links/Mcclink.h"
#include "links/Replymsg.h"

namespace {

constexpr char kFISection[] = "FinaInspector";

// The index is the node's place in the list, not its number: place 0 is kept under
// "FinaInspector\AlertNode0".
std::string FINodeSection(int index)
{
    return std::string(kFISection) + "\\AlertNode" + std::to_string(index);
}

// At most 15 characters are copied over a zeroed field, so its last byte stays 0 and it can be
// read as a C string.
void CopyFIAccount(char (&field)[16], const char* account)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, account, strnlen(account, sizeof field - 1));
}

bool HasAccMargin(const char* account)
{
    if (!AccMgnList)
        return false;
    // The key is padded with zeros to 16 bytes, so nothing behind the end of a short account gets
    // into the lookup.
    char key[16] = {};
    std::memcpy(key, account, strnlen(account, sizeof key));
    return AccMgnList->FindRecord(key) != nullptr;
}

void RequestFIMargin(const char* account)
{
    if (MccLink)
        (void)MccLink->SendAccMarginSubscribe(account, 0); // the next pass asks again
}

std::string FIAlertText(const TFIAlertData& node)
{
    // Nine texts of at most 100 characters and 12 characters between them make 912, so the message
    // fits uncut. The first three follow each other without a space.
    char text[1001];
    std::snprintf(text, sizeof text, "%.100s%.100s%.100s\n %.100s: %.100s\n %.100s: %.100s\n %.100s: %.100s",
                  GetLangText(txt::Nav), GetLangText(txt::BelowOrEqual), GetLangText(txt::AlertValue),
                  GetLangText(txt::Acc), node.AccNo, GetLangText(txt::AlertValue),
                  MgnMoneyText(node.AlertNAV).c_str(), GetLangText(txt::Nav), MgnMoneyText(node.NAV).c_str());
    return text;
}

// Marks the node as alerted, then gives the signs the options ask for. With both options off the
// node still counts as alerted. Setting Rearm to 0 is what keeps it silent afterwards, because
// FIAlertCheckAcc lifts an alert only while Rearm is 1.
void RaiseFIAlert(TFIAlertData& node)
{
    const std::string text = FIAlertText(node);
    node.AlertStatus = 1;
    node.Rearm = 0;
    (void)FIAlertList()->ReplaceByKey(&node.FinanInspectorNo, node);
    // The confirmation sound, whether or not order confirmations sound.
    if (FIAlertStore->sound)
        ReplyMsgHost->PlaySound(sndConfirm);
    if (FIAlertStore->msg)
        QueuePopupMsg(text.c_str(), GetLangText(txt::FinancialInspector));
}

// The alert value as written: general form, up to 15 significant digits.
std::string FIValueText(double value)
{
    // 2500000.25 is written as it stands, while 1e15 needs a sixteenth digit and becomes "1e+15";
    // ReadFIValue takes both forms.
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// False for an empty text or one that is not wholly a number.
bool ReadFIValue(const std::string& text, double& value)
{
    // strtod converts nothing in an empty text and leaves `end` on its terminator, which the test
    // below would accept as a complete number 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // "5e3" passes as 5000. "12x" fails on the rest left over, and "inf", "nan" or an overflowing
    // "1e999" fail because they are not finite. `value` may have been overwritten even when the
    // result is false.
    return end && *end == '\0' && std::isfinite(value);
}

} // namespace

int FIAlertCreate()
{
    const auto store = FIAlertStore.Hold();
    store->list = std::make_unique<TFIAlertList>(kFIAlertCapacity, 0);
    // A list with too little room is dropped again, so that FIAlertList stays null and the rest of
    // the functions see no list.
    if (store->list->Capacity() < kFIAlertCapacity) {
        store->list.reset();
        return -1;
    }
    store->requestTimer.Start(1.0);
    // Makes the first poll due at once instead of a second after start-up.
    store->requestTimer.Expire();
    return 0;
}

void FIAlertFree()
{
    FIAlertStore->list.reset();
}

void FIAlertPoll()
{
    if (!FIAlertList() || !FIAlertStore->requestTimer.CheckDue())
        return;
    // An account is asked for again on each due pass until the margin list has a record of it. Two
    // nodes on the same account send two requests.
    for (int32_t i = 0; i < FIAlertList()->Count(); ++i) {
        const TFIAlertData* node = FIAlertList()->At(i);
        if (node && !HasAccMargin(node->AccNo))
            RequestFIMargin(node->AccNo);
    }
}

int FIAlertAdd(const char* account, double alertNAV)
{
    if (!FIAlertList() || FIAlertList()->Count() >= kFIAlertCapacity)
        return -1;
    // An account may have several nodes with different values, as no duplicate is looked for. A
    // null account is stored as an empty one.
    TFIAlertData node{};
    node.FinanInspectorNo = FIAlertStore->nextNo;
    CopyFIAccount(node.AccNo, account ? account : "");
    node.AlertNAV = alertNAV;
    node.Rearm = 1;
    if (FIAlertList()->AddRecord(node) != 0)
        return -1;
    // The number is used up only once the node is in the list, so a failed add leaves no gap.
    ++FIAlertStore->nextNo;
    return 0;
}

int FIAlertChange(int32_t number, double alertNAV)
{
    if (!FIAlertList() || number < 0)
        return -1;
    TFIAlertData* node = FIAlertList()->FindRecord(&number);
    if (!node)
        return -1;
    // Rearm stays as it was: clearing AlertStatus is enough for one more alert. The new value is
    // not compared here with the NAV already held; the next reply decides.
    TFIAlertData changed = *node;
    changed.AlertNAV = alertNAV;
    changed.AlertStatus = 0;
    return FIAlertList()->ReplaceByKey(&number, changed) == 0 ? 0 : -1;
}

int FIAlertDelete(int32_t number)
{
    if (!FIAlertList())
        return -1;
    return FIAlertList()->DeleteByKey(&number) == 0 ? 0 : -1;
}

int FIAlertFindAcc(const char* account)
{
    if (!FIAlertList() || !account)
        return -1;
    for (int32_t i = 0; i < FIAlertList()->Count(); ++i)
        if (std::strncmp(FIAlertList()->At(i)->AccNo, account, 16) == 0)
            return 0;
    return -1;
}

void FIAlertCheckAcc(const TAccMgnData& record)
{
    if (!FIAlertList())
        return;
    // A record's account may fill all 16 bytes without a terminator, hence the seventeenth byte.
    char account[17] = {};
    std::memcpy(account, record.AccNo, strnlen(record.AccNo, 16));
    for (int32_t i = 0; i < FIAlertList()->Count(); ++i) {
        TFIAlertData node = *FIAlertList()->At(i);
        // The loop goes on after a match, since further nodes may watch the same account.
        if (std::strncmp(node.AccNo, account, 16) != 0)
            continue;
        node.NAV = record.NetAssetValue;
        node.UpdateTime = record.UpdateTime;
        // Only a node loaded as alerted can get here, because raising an alert sets Rearm to 0.
        // The NAV must be strictly above the value, so the alert condition below cannot hold in
        // the same pass.
        if (node.Rearm == 1 && node.AlertStatus == 1 && node.NAV > node.AlertNAV) {
            node.Rearm = 0;
            node.AlertStatus = 0;
        }
        // An UpdateTime of 0 holds the alert back, or the NAV of 0 in a record not yet computed
        // would set it off. RaiseFIAlert stores the node itself; the other branch stores it for
        // the new NAV and time.
        if (node.NAV <= node.AlertNAV && node.AlertStatus == 0 && node.UpdateTime != 0)
            RaiseFIAlert(node);
        else
            (void)FIAlertList()->ReplaceByKey(&node.FinanInspectorNo, node);
    }
}

void FIAlertSave()
{
    if (!FIAlertList())
        return;
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    ini->EraseSection(kFISection);
    // FIAlertLoad reads no further than this count, so a node section left from a longer list is
    // not picked up.
    ini->WriteInteger(kFISection, "Count", FIAlertList()->Count());
    ini->WriteInteger(kFISection, "FISound", FIAlertStore->sound ? 1 : 0);
    ini->WriteInteger(kFISection, "FIMsg", FIAlertStore->msg ? 1 : 0);
    for (int32_t i = 0; i < FIAlertList()->Count(); ++i) {
        const TFIAlertData& node = *FIAlertList()->At(i);
        const std::string section = FINodeSection(i);
        // The number is written but not read back, and Rearm is not written: loading assigns both
        // anew.
        ini->WriteInteger(section, "FinanInspectorNo", node.FinanInspectorNo);
        ini->WriteString(section, "AccNo", node.AccNo);
        ini->WriteString(section, "AlertNAV", FIValueText(node.AlertNAV));
        ini->WriteInteger(section, "AlertStatus", node.AlertStatus);
    }
    if (!CloseIni(std::move(ini)))
        WriteLog("Account value alerts not saved");
}

void FIAlertLoad()
{
    if (!FIAlertList())
        return;
    (void)FIAlertList()->ClearList();
    const TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    const int32_t count = ini->ReadInteger(kFISection, "Count", 0);
    FIAlertStore->sound = ini->ReadInteger(kFISection, "FISound", 1) != 0;
    FIAlertStore->msg = ini->ReadInteger(kFISection, "FIMsg", 1) != 0;
    // Skipped entries take no place, so the list's own count is tested against the capacity,
    // beside the count from the settings.
    for (int32_t i = 0; i < count && FIAlertList()->Count() < kFIAlertCapacity; ++i) {
        const std::string section = FINodeSection(i);
        const std::string account = ini->ReadString(section, "AccNo", "");
        double alertNAV = 0;
        // A missing section reads as an empty account too, so a count that is too high does no
        // more than pass over the surplus.
        if (account.empty())
            continue;
        // A value that is no number would watch for a NAV of 0: the entry goes.
        if (!ReadFIValue(ini->ReadString(section, "AlertNAV", "0"), alertNAV)) {
            WriteLog("Account value alert of %.16s skipped: its value is not a number", account.c_str());
            continue;
        }
        TFIAlertData node{};
        // Numbers go on from the last one used, so a number remembered from before the load
        // matches no loaded node.
        node.FinanInspectorNo = FIAlertStore->nextNo++;
        CopyFIAccount(node.AccNo, account.c_str());
        node.AlertNAV = alertNAV;
        node.AlertStatus = ini->ReadInteger(section, "AlertStatus", 0) != 0 ? 1 : 0;
        node.Rearm = 1;
        (void)FIAlertList()->AddRecord(node);
    }
}
