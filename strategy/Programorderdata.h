// Program orders: one order of the current account driven by three cells of
// a spreadsheet (price, quantity and the position the order is meant for),
// their bounded list, their stored form in the user's settings and the
// evaluation that the program-order engine runs on each of them. No Qt.
#pragma once

#include "core/Vcltimer.h"
#include "links/Clientacc.h"

#include <cstdint>
#include <string>
#include <vector>

enum TProgramOrderState : uint8_t { kPoStop = 0, kPoTesting = 1, kPoRunning = 2, kPoPaused = 3 };
enum TProgramOrderAction : uint8_t { kPoNothing = 0, kPoPlace = 1, kPoDelete = 2 };
enum TPriceTrend : int32_t { kTrendNone = -1, kTrendEqual = 0, kTrendBelow = 1, kTrendAbove = 2 };

struct TProgramOrder {
    int32_t ProgOrderNo;
    char ProdCode[16]; // zero-padded, not terminated when full
    char PriceLink[50];
    char PriceValue[30];
    char QtyLink[50];
    char QtyValue[20];
    char PosLink[50];
    char PosValue[20];
    char LastError[100];
    double PriceMax; // price units; 0 = no bound
    double PriceMin;
    int32_t QtyMax;
    int32_t QtyMin;
    int32_t PosMax; // exclusive
    int32_t PosMin; // exclusive
    int32_t LastRetCode;
    char BuySell;
    char Validity; // 0 Today, 1 FaK, 2 FoK
    int32_t OrderPrice;
    int32_t PriceTrend;
    uint8_t RequestSent;
    uint8_t UpdateQtyRequest;
    uint8_t State;
    uint8_t Action;
    int32_t DdePrice;
    int32_t DdeQty;
    int32_t OrderQty;
    uint8_t OrderStatus;
    uint8_t ValuesValid;
    uint8_t HasOrder;
    uint8_t Eligible;
    uint8_t QtyCommand;
    int32_t WaitOrderNo;
    int32_t ErrorTimeout; // seconds; 0 = no time-out
    TVclIntervalTimer WaitTimer;
    int32_t WaitPosition;
    uint32_t OrderFlags; // only the T+1 flag is set here
    uint8_t PositionUnchanged;
    uint8_t Waiting;
};
static_assert(sizeof(TProgramOrder) == 456);

constexpr int32_t kProgramOrderCapacity = 50;
// The order reference holds numbers up to four digits whole.
constexpr int32_t kMaxProgramOrderNo = 9999;

// The program orders in the order they were added; unique numbers, at most 50.
class TProgramOrderList {
  public:
    int32_t Count() const { return static_cast<int32_t>(orders_.size()); }
    TProgramOrder* At(int32_t index);
    const TProgramOrder* At(int32_t index) const;
    // The list index of the number, or -1.
    int32_t IndexOf(int32_t progOrderNo) const;
    TProgramOrder* Find(int32_t progOrderNo);
    // 0; -2 when full, -3 for a number already listed.
    int Append(const TProgramOrder& order);
    void RemoveAt(int32_t index);
    void Clear() { orders_.clear(); }
    // The highest number a program order holds; 0 for an empty list.
    int32_t HighestNo() const;

  private:
    std::vector<TProgramOrder> orders_;
};

const char* ProgramOrderStateName(uint8_t state);

// "@ProgramOrd_<n>" as it fits the 16 characters of an order's Ref.
void MakeProgramOrderRef(int32_t progOrderNo, char (&ref)[16]);
bool IsProgramOrderRef(int32_t progOrderNo, const char* ref16);
// The number of a reference of that form; false for any other.
bool ParseProgramOrderRef(const char* ref16, int32_t& progOrderNo);

// The account's orders (the current account).
int FindProgramOrderOrder(int32_t progOrderNo, TAccOrder& out);
bool HasProgramOrderOrder(int32_t progOrderNo);
bool IsDeletableStatus(uint8_t status);
bool IsOrderDeletable(const TAccOrder& order);

// The signed net position of the product; 0 with the list error (-1 without
// a position list) when the account holds none.
int GetProgramOrderPosition(const TProgramOrder& po, int32_t& position);
bool ProgramOrderPositionMatches(const TProgramOrder& po);
int CheckWaitPosition(TProgramOrder& po);

bool IsDelCommand(const TProgramOrder& po);
bool IsRunCommand(const TProgramOrder& po);
bool IsQtyCommand(const TProgramOrder& po);

bool ParseProgramOrderValues(const TProgramOrder& po, int32_t& price, int32_t& qty);
void UpdateProgramOrderInfo(TProgramOrder& po);
int CheckOppositeOrders(const TProgramOrder& po);
bool CheckOtherProgramOrders(const TProgramOrderList& list, const TProgramOrder& po, int32_t index);
bool NeedsOrderChange(const TProgramOrder& po, bool updateQty);

// A text cut into a field with its terminator.
template <size_t N> void CopyField(char (&field)[N], const std::string& text)
{
    const size_t length = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, length);
    field[length] = '\0';
    for (size_t i = length + 1; i < N; ++i)
        field[i] = '\0';
}
template <size_t N> std::string FieldText(const char (&field)[N])
{
    size_t length = 0;
    while (length < N && field[length] != '\0')
        ++length;
    return std::string(field, length);
}

// The window's settings beside the program orders (section "ProgramOrder").
struct TProgramOrderSettings {
    std::string service;
    std::string topic;
    int32_t errorTimer = 5;
    bool autoQtyMode = false;
    bool useErrorTimer = false;
    bool checkDoneTrade = true;
    bool checkPosition = true;
};

// Empties the list and reads the settings and the stored program orders
// (state Stop); entries with an empty side, duplicate numbers, numbers out
// of 1..9999 and those beyond 50 are skipped. False when the user key
// cannot be opened (nothing changed then).
bool LoadProgramOrders(TProgramOrderList& list, TProgramOrderSettings& settings);
bool SaveProgramOrders(const TProgramOrderList& list, const TProgramOrderSettings& settings);
// A new program order's number: the user's "NextProgramOrderNo" (section
// "ProgramOrder", default 1), written back one higher at once, so that a
// deleted order's number never comes again and a sheet that names
// "programorder_<n>" never reads another order. Never a number the list
// holds (orders stored before the counter). 0 when the user key cannot be
// opened or the numbers up to 9999 are used up.
int32_t NextProgramOrderNo(const TProgramOrderList& list);
