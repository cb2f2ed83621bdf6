/*
 * Holds the user's right bits, the list of general messages and the idle tracker for the whole
 * program. Rights arrive as 32-bit words and are stored as bytes, from which single bits or whole
 * words are read back. Messages are dropped unless the list exists, between InitGenMsg and
 * FreeGenMsg. The tracker needs Init and then Start; afterwards user input, polling and the idle
 * popup lead to ReportIdle, which sends through IdleHost and clears the pending mark.
 */
#include "core/Commondata.h"

#include "core/Clock.h"
#include "core/Commonio.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

TUserRights UserRights{};
uint32_t UserOptionBits = 0;
TIdleTime IdleTime;

namespace {

std::unique_ptr<TGenMsgList> g_genMsgList;

} // namespace

void TUserRights::Set(int bit, bool on)
{
    // A bit out of range is ignored, which keeps the write inside the 32 bytes. Bit 97, for
    // example, is mask 0x02 in byte 12.
    if (bit < 0 || bit >= 256)
        return;
    uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    bytes[bit / 8] = on ? (bytes[bit / 8] | mask) : (bytes[bit / 8] & ~mask);
}

void TUserRights::Clear()
{
    memset(bytes, 0, sizeof bytes);
}

void TUserRights::SetWords(const uint32_t* words, int count)
{
    for (int w = 0; w < count && w < 8; ++w)
        for (int b = 0; b < 4; ++b)
            bytes[w * 4 + b] = static_cast<uint8_t>(words[w] >> (8 * b));
}

uint32_t TUserRights::Word(int index) const
{
    // The index is not checked and must be 0 to 7. Each byte is widened to unsigned first, so that
    // a shift by 24 cannot reach an int's sign bit.
    uint32_t word = 0;
    for (int b = 0; b < 4; ++b)
        word |= uint32_t(bytes[index * 4 + b]) << (8 * b);
    return word;
}

void DumpOptions()
{
    DebugPrint("Options:");
    for (int group = 0; group < 8; ++group) {
        if (UserRights.Word(group) == 0)
            continue;
        std::string line;
        for (int bit = group * 32; bit < group * 32 + 32; ++bit) {
            if (!UserRights.Has(bit))
                continue;
            char number[16];
            snprintf(number, sizeof number, "%d ", bit);
            line += number;
        }
        DebugPrint("%s", line.c_str());
    }
}

int InitGenMsg()
{
    try {
        g_genMsgList = std::make_unique<TGenMsgList>(kGenMsgCapacity, 1);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return g_genMsgList->Capacity() == kGenMsgCapacity ? 0 : -1;
}

void FreeGenMsg()
{
    g_genMsgList.reset();
}

TGenMsgList* GenMsgList()
{
    return g_genMsgList.get();
}

void AddGenMsg(int32_t time, int16_t type, const char* text, uint8_t flag, int32_t value)
{
    if (!g_genMsgList)
        return;
    TGenMsgData message;
    memset(&message, 0, sizeof message); // records compare as bytes, padding included
    message.value = value;
    message.time = time;
    message.type = type;
    message.flag = flag;
    snprintf(message.text, sizeof message.text, "%s", text ? text : "");
    if (g_genMsgList->AddRecord(message) != kListOk) {
        WriteLog("GenMsg Add Exception !");
        return;
    }
    if (type == 8)
        WriteLog("Server Msg: %s", message.text);
}

void TIdleTime::Init()
{
    enabled_ = limitReached_ = actionPending_ = popupShown_ = false;
    // With 0 here, the NoteAction in Start sees a very long pause and reports at once, given a
    // clock reading of 300 or more.
    lastAction_ = 0;
    reportTimer_.Init();
    reportTimer_.Set(kReportInterval, false);
}

void TIdleTime::Start()
{
    enabled_ = true;
    limitReached_ = false;
    NoteAction();
}

void TIdleTime::NoteAction()
{
    int64_t now = qm::NowSeconds();
    int64_t previous = lastAction_;
    // The new time is stored before ReportIdle runs, so a report made from here sends 0 and not
    // the length of the pause.
    lastAction_ = now;
    actionPending_ = true;
    // After a pause of 299 s the action stays pending for Poll; from 300 s on, or after a popup,
    // it is reported now.
    if (!popupShown_ && now - previous < kReportInterval)
        return;
    ReportIdle();
    popupShown_ = false;
}

bool TIdleTime::IsIdleLimitReached()
{
    // limitReached_ holds until Init or Start clears it; NoteAction leaves it set.
    if (!IdleHost->CheckIdle() || !enabled_ || limitReached_)
        return false;
    int32_t minutes = IdleHost->IdleTimeMin();
    // The limit must be exceeded: with 30 minutes, 1800 s is not enough and 1801 s is. Widening
    // before the multiplication prevents overflow.
    if (qm::NowSeconds() <= lastAction_ + int64_t(minutes) * 60)
        return false;
    limitReached_ = true;
    return true;
}

void TIdleTime::Poll()
{
    // CheckDue comes last because a true answer starts the next interval; asked with nothing
    // pending, it would use up a due report.
    if (enabled_ && actionPending_ && reportTimer_.CheckDue())
        ReportIdle();
}

void TIdleTime::ReportIdle()
{
    int64_t idle = qm::NowSeconds() - lastAction_;
    // A clock that was set back would give a negative idle time.
    if (idle < 0)
        idle = 0;
    IdleHost->SendIdleTime(static_cast<int32_t>(std::min<int64_t>(idle, INT32_MAX)));
    actionPending_ = false;
}

void TIdleTime::ShowIdle(bool show, const char* text)
{
    if (!show) {
        ReportIdle();
        return;
    }
    popupShown_ = true;
    QueuePopupMsg(text, "IdleTime");
}

void NoteUserAction()
{
    IdleTime.NoteAction();
}
