// The shared part of the full order forms: which order conditions the user
// may pick, and the validation of every typed field of a form, in a fixed
// order, before an order is built. The form hands over what its controls
// hold; nothing here touches a control.
#pragma once

#include "orders/Orderchecks.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

// Order condition codes of the full order forms.
enum TOrderCondition : int32_t {
    ocNormal = 0,
    ocHigherToSend = 1,
    ocLowerToSend = 2,
    ocTimeToSend = 3,
    ocBullBear = 4,
    ocOco = 5,
    ocTradeBooking = 6,
    ocStock = 7,
    ocManualTrade = 8,
    ocEnhancedStop = 9,
    ocIceberg = 10,
};

// The conditions offered to the logged-in user, in the order of the list.
struct TConditionTable {
    std::array<int32_t, 11> codes{};
    int32_t count = 0;

    // -1 for an index outside the table.
    int32_t ConditionOfIndex(int32_t index) const;
    // -1 for a code outside 0 to 10 or not offered.
    int32_t IndexOfCondition(int32_t code) const;
};

// Built from the user's rights.
TConditionTable BuildConditionTable();
// The name of a condition code; "" for an unknown code.
std::string ConditionCodeName(int32_t code);
// 5 with the rights to GTC and Date validities, else 3.
int32_t ValidityItemCount();

// An edit that a condition may switch off.
struct TFieldText {
    bool enabled = false;
    std::string text;
};

// A radio group or list that may be switched off; -1 is no selection.
struct TFieldChoice {
    bool enabled = false;
    int32_t index = -1;
};

// What the form's controls hold when it checks them.
struct TOrderFieldValues {
    bool accountGiven = false;
    std::string accNo;
    int32_t condition = -1;
    std::string prodCode;
    // Normal orders.
    TFieldChoice validity;
    time_t specDate = 0; // local midnight of the validity date
    bool stopOrderChecked = false;
    int32_t stopOrderIndex = -1;
    std::string stopPrice;
    TFieldText price;
    std::string qty;
    // Stop conditions.
    TFieldChoice stopSide;
    TFieldText stopLevel;
    TFieldText stopTol;
    TFieldText trailStep;
    // Bull and bear.
    TFieldChoice bbValidity;
    TFieldText profit;
    TFieldText loss;
    TFieldText lossTol;
    TFieldText openTol;
    // OCO.
    TFieldChoice ocoSide;
    TFieldText ocoLevel;
    TFieldText ocoTol;
    // Trade booking.
    TFieldText execBrokerId;
    TFieldText clearBrokerId;
    std::string ref;
};

// Every field in the forms' order of checks; stops at the first refusal or
// No. `checkRef` refuses a reference that starts with '_'.
bool CheckOrderFields(const TCheckPrompt& prompt, const TOrderFieldValues& fields, bool checkRef);

// The order value (quantity x price x contract size in the account's
// currency) for securities, or false when it is not shown.
bool OrderValue(const std::string& prodCode, const TFieldText& price, const std::string& qty, double* value);
// The quantity rewritten in the product's display unit; false (text kept)
// when it does not parse.
bool NormalizeQtyText(const std::string& prodCode, std::string& qty);
