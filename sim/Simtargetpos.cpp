/*
 * Parses a target-position request and builds the frames that answer it, leaving the trading
 * itself to the worker passed in. A request has to pass two gates, its form and its account, and
 * failing either gives one refusal reply plus a reason for the record. A request that is taken
 * gives the reply, the worker's pushes and the closing update, in that order. No state is kept
 * between calls.
 */
#include "sim/Simtargetpos.h"

#include "core/Wiretags.h"
#include "sim/Simservice.h"

namespace qm::sim {

namespace {

constexpr int32_t kRefusedAccount = -15214001;
constexpr int32_t kRefusedMalformed = -15214002;

// Also echoes a request that failed to parse: fields not reached by then still hold their
// defaults, so the number may be 0 and the texts empty.
SimFrame TargetPosReply(const SimTargetPos& r, int32_t code, const std::string& text)
{
    return Body()
        .Int32(tag::RequestNo, r.reqNo)
        .Text(tag::Account, r.account)
        .Text(tag::ProdCode, r.product)
        .Int32(tag::ReturnCode, code)
        .Text(tag::ResultText, text)
        .Frame(kSimTargetPos);
}

SimFrame TargetPosUpdate(const SimTargetPos& r, uint8_t state, const std::string& text)
{
    return Body()
        .Int32(tag::RequestNo, r.reqNo)
        .Text(tag::Account, r.account)
        .Text(tag::ProdCode, r.product)
        .UInt8(tag::RequestState, state)
        .Int32(tag::ReturnCode, 0)
        .Text(tag::ResultText, text)
        .Push(kSimTargetPosUpdate);
}

} // namespace

bool ParseTargetPos(const TMsgData& body, SimTargetPos& r, std::string& refusal)
{
    int8_t side = 0;
    // The checks stop at the first failure, with the earlier fields already stored in r. Account
    // and product are tested for their fixed 16-byte width before their text is read.
    if (body.GetInt32(tag::RequestNo, &r.reqNo) != 0 || !HasWidth(body, tag::Account, 16) ||
        !GetText(body, tag::Account, 16, r.account) || !HasWidth(body, tag::ProdCode, 16) ||
        !GetText(body, tag::ProdCode, 16, r.product) || body.GetInt8(tag::InOutSide, &side) != 0 ||
        body.GetInt32(tag::Qty, &r.qty) != 0 || body.GetDouble(tag::TargetPrice, &r.price) != 0 ||
        body.GetInt8(tag::OrderType, &r.orderType) != 0) {
        refusal = "malformed target position request";
        return false;
    }
    r.side = static_cast<char>(side);
    return true;
}

void OnTargetPos(const std::string& sessionAccount, const TMsgData& body, std::string& refusal,
                 std::vector<SimFrame>& out, const SimTargetWorker& work)
{
    SimTargetPos request;
    if (!ParseTargetPos(body, request, refusal)) {
        out.push_back(TargetPosReply(request, kRefusedMalformed, "Malformed target position request"));
        return;
    }
    if (request.account != sessionAccount) {
        refusal = "target position for another account";
        out.push_back(TargetPosReply(request, kRefusedAccount, "Account not accessed"));
        return;
    }
    // Queued before the worker runs, so the terminal sees the acceptance ahead of the order
    // pushes.
    out.push_back(TargetPosReply(request, 0, "Accepted"));
    std::vector<SimFrame> pushes;
    const bool reached = work(request, pushes);
    out.insert(out.end(), pushes.begin(), pushes.end());
    out.push_back(reached ? TargetPosUpdate(request, kSimTargetReached, "Target reached")
                          : TargetPosUpdate(request, kSimTargetWorking, "Working"));
}

void OnTargetPosCancel(const TMsgData& body, int64_t now, std::string& refusal, std::vector<SimFrame>& out)
{
    int8_t kind = 0;
    // A missing kind, or one other than 1 and 2, leaves out untouched: the sender gets no refusal
    // frame and the reason is found only in refusal.
    if (body.GetInt8(tag::TargetPosCancelKind, &kind) != 0 || (kind != 1 && kind != 2)) {
        refusal = "malformed close position command";
        return;
    }
    const std::string what =
        kind == 1 ? "Close all account all position" : "Rescan account to close position";
    const auto time = static_cast<int32_t>(now);
    out.push_back(GeneralMessagePush(0, time, kSimClosePosMessageType, what + " started"));
    out.push_back(GeneralMessagePush(0, time, kSimClosePosMessageType, what + " done"));
}

} // namespace qm::sim
