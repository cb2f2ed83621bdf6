/*
 * Presents the global StrategyList as a text grid and carries out the adds, renames and removals
 * behind it. Rows are looked up in the list on each call; the table's own state is the back-test
 * right and the colour slots in use. An add passes AddStrategy's checks and goes on to
 * AppendStrategy, which gives the record a number and a slot; RemoveStrategy and Clear hand slots
 * back. A list that does not exist counts as empty.
 */
#include "strategy/Strategymanagertbl.h"

#include "core/Langtext.h"
#include "core/Textids.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

std::string Cut16(const std::string& text)
{
    return text.substr(0, 16);
}

int32_t StrategyCount()
{
    return StrategyList ? StrategyList->Count() : 0;
}

} // namespace

// Without the back-test right, columns 0 to 6 still match the enum, and column 7 jumps past
// Backtesting and Report to LastMsg, whose value is 9.
TStrategyColumn TStrategyTbl::ColumnKind(int32_t col) const
{
    if (!mayBacktest_ && col == 7)
        return TStrategyColumn::LastMsg;
    return static_cast<TStrategyColumn>(col);
}

std::string TStrategyTbl::HeaderText(TStrategyColumn kind)
{
    switch (kind) {
    case TStrategyColumn::No:
        return GetLangText(txt::SgyNo);
    case TStrategyColumn::ProdCode:
        return GetLangText(txt::SgyProdCode);
    case TStrategyColumn::Name:
        return GetLangText(txt::SgyName);
    case TStrategyColumn::Setting:
        return GetLangText(txt::SgySetting);
    case TStrategyColumn::Chart:
        return GetLangText(txt::SgyChart);
    case TStrategyColumn::Strategy:
        return GetLangText(txt::SgyStrategy);
    case TStrategyColumn::Run:
        return GetLangText(txt::StrategyRun);
    case TStrategyColumn::Backtesting:
        return "BackTesting";
    case TStrategyColumn::Report:
        return "Report";
    case TStrategyColumn::LastMsg:
        return GetLangText(txt::SgyLastMsg);
    }
    return {};
}

// Relies on the enum order: Setting to Report, 3 to 8, form one unbroken run, so a kind inserted
// among them becomes a button too.
bool TStrategyTbl::IsButton(TStrategyColumn kind)
{
    return kind >= TStrategyColumn::Setting && kind <= TStrategyColumn::Report;
}

int32_t TStrategyTbl::RowCount() const
{
    return 1 + std::max(1, StrategyCount());
}

TStrategyNode* TStrategyTbl::NodeOfRow(int32_t row) const
{
    // Without a list the count is 0, so this returns before the list is touched. Row 1 is list
    // index 0.
    if (row < 1 || row > StrategyCount())
        return nullptr;
    return StrategyList->At(row - 1);
}

std::string TStrategyTbl::CellText(int32_t row, int32_t col) const
{
    const TStrategyColumn kind = ColumnKind(col);
    if (row == 0)
        return HeaderText(kind);
    const TStrategyNode* node = NodeOfRow(row);
    if (node == nullptr)
        return {};
    switch (kind) {
    case TStrategyColumn::No:
        return std::to_string(node->StrategyNo);
    case TStrategyColumn::ProdCode:
        // AppendStrategy's strncpy writes no terminator when the code fills the field, so the
        // length is bounded by the field size.
        return std::string(node->ProdCode, strnlen(node->ProdCode, sizeof node->ProdCode));
    case TStrategyColumn::Name:
        return node->SgyName;
    case TStrategyColumn::Setting:
        return "Setting";
    case TStrategyColumn::Chart:
        return node->ChartExists ? "On" : "Off";
    case TStrategyColumn::Strategy:
        return node->ScripterExists ? "On" : "Off";
    case TStrategyColumn::Run:
        return node->Running ? "Running" : "Stop";
    case TStrategyColumn::Backtesting:
        return "Backtesting";
    case TStrategyColumn::Report:
        return "Report";
    case TStrategyColumn::LastMsg:
        return node->LastMsg;
    }
    return {};
}

std::optional<int32_t> TStrategyTbl::CellColorSlot(int32_t row, int32_t col) const
{
    const TStrategyColumn kind = ColumnKind(col);
    const TStrategyNode* node = NodeOfRow(row);
    if (node == nullptr || (kind != TStrategyColumn::Chart && kind != TStrategyColumn::Strategy))
        return std::nullopt;
    return node->ColorSlot;
}

bool TStrategyTbl::NameTaken(const std::string& name, int32_t exceptNo) const
{
    // Rename and AppendStrategy store names cut, so the candidate is cut before comparing:
    // "A2345678901234567" has 17 characters and clashes with a stored "A234567890123456".
    const std::string cut = Cut16(name);
    for (int32_t i = 0; i < StrategyCount(); ++i) {
        const TStrategyNode* node = StrategyList->At(i);
        // Skipping exceptNo lets a strategy be renamed to the name it already has; an add has no
        // number yet and passes -1.
        if (node->StrategyNo != exceptNo && cut == node->SgyName)
            return true;
    }
    return false;
}

std::string TStrategyTbl::Rename(int32_t row, const std::string& text)
{
    TStrategyNode* node = NodeOfRow(row);
    if (node == nullptr)
        return {};
    if (NameTaken(text, node->StrategyNo))
        return kNameExists;
    std::snprintf(node->SgyName, sizeof node->SgyName, "%s", Cut16(text).c_str());
    // The node was edited in place, so the list has to be told of the change by key.
    StrategyList->MarkUpdatedByKey(&node->StrategyNo);
    return {};
}

std::string TStrategyTbl::AddStrategy(const std::string& prodCode, const std::string& name, int32_t* no)
{
    // The first failing check decides the text: a full table reports the limit even when product
    // and name are empty too. *no is written only on success.
    if (Full())
        return kLimitReached;
    if (prodCode.empty())
        return kNoProduct;
    if (name.empty())
        return kNoName;
    if (NameTaken(name, -1))
        return kNameExists;
    const int32_t added = AppendStrategy(prodCode, name);
    if (added < 0)
        return kLimitReached;
    *no = added;
    return {};
}

int32_t TStrategyTbl::AppendStrategy(const std::string& prodCode, const std::string& name)
{
    if (!StrategyList || Full())
        return -1;
    TStrategyNode node{};
    node.StrategyNo = NextStrategyNo();
    std::strncpy(node.ProdCode, prodCode.c_str(), sizeof node.ProdCode);
    std::snprintf(node.SgyName, sizeof node.SgyName, "%s", Cut16(name).c_str());
    node.ColorSlot = TakeColorSlot();
    // The slot was taken before the record went in, so a failed add has to give it back, or it
    // would stay marked without a strategy.
    if (StrategyList->AddRecord(node) != 0) {
        FreeColorSlot(node.ColorSlot);
        return -1;
    }
    return node.StrategyNo;
}

void TStrategyTbl::RemoveStrategy(int32_t no)
{
    if (!StrategyList)
        return;
    if (const TStrategyNode* node = StrategyList->FindRecord(&no)) {
        // The slot number lives in the record, so it is read before the record is deleted.
        FreeColorSlot(node->ColorSlot);
        StrategyList->DeleteByKey(&no);
    }
}

void TStrategyTbl::Clear()
{
    if (StrategyList)
        StrategyList->Clear();
    for (bool& taken : slotTaken_)
        taken = false;
}

int32_t TStrategyTbl::TakeColorSlot()
{
    // With slots 0 and 2 taken this returns 1. The 0 returned when none is free may already colour
    // another strategy.
    for (int32_t slot = 0; slot < kColorSlots; ++slot)
        if (!slotTaken_[slot]) {
            slotTaken_[slot] = true;
            return slot;
        }
    return 0;
}

void TStrategyTbl::FreeColorSlot(int32_t slot)
{
    if (slot >= 0 && slot < kColorSlots)
        slotTaken_[slot] = false;
}

uint32_t TStrategyTbl::SlotColor(int32_t slot)
{
    static constexpr uint32_t kColors[kColorSlots] = {0x0000FF, 0x008000, 0xFF0000, 0xFFFF00, 0x903000};
    return slot >= 0 && slot < kColorSlots ? kColors[slot] : kColors[0];
}

bool TStrategyTbl::AnyRunning() const
{
    for (int32_t i = 0; i < StrategyCount(); ++i)
        if (StrategyList->At(i)->Running)
            return true;
    return false;
}

bool TStrategyTbl::Full() const
{
    // Tests for "at least", so a list already past the limit still counts as full.
    return StrategyCount() >= kMaxStrategies;
}
