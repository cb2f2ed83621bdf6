// The futures store as the program installs it, with every later module's
// calls recorded, for the tests of the handlers, drains and lookups.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "ctp/Ctphosts.h"
#include "ctp/Ctpstore.h"
#include "ctp/Install.h"

namespace qm::ctptest {

// Every call the store makes upward, as one line each.
class RecordingCtpHosts final : public TCtpSessionHost,
                                public TCtpAccountHost,
                                public TCtpSpreadHost,
                                public TCtpLoginBoxHost,
                                public TCtpMultiMsgHost {
  public:
    // Oldest call first, so a test can compare the order as well as the content. NextRequestId,
    // ShowReturnError, QueueHeldRates and ForgetPositions are not overridden here and leave no
    // line.
    std::vector<std::string> calls;
    // The answer to PriceSourceOf whatever the code; 1 is the own trading system, and a test sets
    // 2 to have its legs treated as futures.
    int priceSource = 1;

    int ReqUserLogin() override { return Note("ReqUserLogin"), 0; }
    int ReqQryInvestor() override { return Note("ReqQryInvestor"), 0; }
    void ShowStatus(const std::string& text) override { Note("Status " + text); }
    // Answers without leaving a line, so a question about the source never shows up among the
    // calls.
    int PriceSourceOf(const char*) override { return priceSource; }
    void SubscribeLegPrice(const char* code, int source) override
    {
        // A leg X with source 2 is recorded as Subscribe X 2.
        Note("Subscribe " + std::string(code) + " " + std::to_string(source));
    }
    void ReleaseLegPrice(const char* code, int source) override
    {
        Note("Release " + std::string(code) + " " + std::to_string(source));
    }
    void ReinsertAfterCancel(const CThostFtdcOrderField& order) override
    {
        Note("Reinsert " + std::to_string(order.BrokerOrderSeq));
    }
    void RebuildPositions(const TCTPAccPosDetail& detail) override
    {
        Note("Positions " + std::string(detail.TradeID));
    }
    void PositionCommission(TCTPAccPos& position) override
    {
        Note("Commission " + std::string(position.Code));
    }
    void NewPrice(const char* code) override { Note("NewPrice " + std::string(code)); }
    void InstrumentsLoaded() override { Note("InstrumentsLoaded"); }
    void OnCtpOrder(const CThostFtdcOrderField& order) override
    {
        Note("Spread " + std::to_string(order.BrokerOrderSeq));
    }
    void SetStatusText(const std::string& text) override { Note("LoginBox " + text); }
    void EnableLogin() override { Note("EnableLogin"); }
    void AddCtpMessage(const std::string& text, const std::string& title, int32_t number, char kind) override
    {
        // Text rejected, title Order, number 7 and kind E are recorded as Message 7 E Order:
        // rejected.
        Note("Message " + std::to_string(number) + " " + kind + " " + title + ": " + text);
    }

    // The calls since the last Take.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

  private:
    void Note(const std::string& call) { calls.push_back(call); }
};

// The order inserts and cancels the session sends, recorded in place of the
// trader API; every cancel is a delete.
struct RecordedSends {
    std::vector<CThostFtdcInputOrderField> inserts;
    std::vector<char> openCloses;
    std::vector<std::string> cancels; // the orders' exchange ids

    // Both senders capture this object's address, so it must stay in place and outlive their use
    // by the data link. Each returns 0 after recording.
    void RecordFrom(TCtpDataLink& data)
    {
        data.SendOrderInsert = [this](const CThostFtdcInputOrderField& order, char openClose) {
            inserts.push_back(order);
            openCloses.push_back(openClose);
            return 0;
        };
        data.SendOrderAction = [this](const CThostFtdcInputOrderActionField& action) {
            cancels.push_back(action.OrderSysID);
            // An EXPECT, because a fatal ASSERT cannot be used in a function that returns a value.
            EXPECT_EQ(action.ActionFlag, '0');
            return 0;
        };
    }
};

// Makes the store's lists anew for each test and frees them afterwards; tests reach the futures
// data through data_ and the recorded calls through hosts_.
class CtpStoreTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // InstallCtp also fills the session, account and spread hosts with the real
        // implementations, so the recorder is installed after it.
        InstallCtp(program_);
        program_.Install(CtpSessionHost, hosts_);
        program_.Install(CtpAccountHost, hosts_);
        program_.Install(CtpSpreadHost, hosts_);
        program_.Install(CtpLoginBoxHost, hosts_);
        program_.Install(CtpMultiMsgHost, hosts_);
        // A failure here ends SetUp, and the test body does not run without its lists.
        ASSERT_EQ(CtpDataInit(), 0);
        data_ = CtpData();
    }
    void TearDown() override { CtpDataFree(); }

    // An instrument of the exchange's product and class in the store's list.
    void AddInstrument(const char* code, const char* exchange, const char* product, char productClass)
    {
        TCtpInstCodeData record{};
        qm::ctpapi::SetText(record.Code, code);
        qm::ctpapi::SetText(record.Instrument.InstrumentID, code);
        qm::ctpapi::SetText(record.Instrument.ExchangeID, exchange);
        qm::ctpapi::SetText(record.Instrument.ProductID, product);
        record.Instrument.ProductClass = productClass;
        // A negative answer means that the list did not take the record. The assertion leaves only
        // this helper, so the calling test runs on, marked as failed.
        ASSERT_GE(data_->InstrumentList->AddRecord(record), 0);
    }

    qm::Installation program_;
    RecordingCtpHosts hosts_;
    // Borrowed from the store: set in SetUp and not to be used after TearDown.
    TCtpDataLink* data_ = nullptr;
};

} // namespace qm::ctptest
